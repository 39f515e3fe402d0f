// The gamepad, through the browser's Gamepad API: its left stick and four buttons
// (south, east and the shoulders, in the standard mapping) go to the program's
// pointer as the desktop's game controller does. The browser gives no events for a
// pad's changes, so a plugged-in pad is looked at once a frame, and only then.
import { putPadEvent } from './program_input.js';

// The standard mapping's buttons the pointer takes, by what the program calls them.
const BUTTONS = [[0, 2], [1, 3], [4, 4], [5, 5]];
let padIndex = -1, looking = false;
let axes = [0, 0];
let pressed = [false, false, false, false];

const axisValue = (v) => Math.max(-32767, Math.min(32767, Math.round((v || 0) * 32767)));

function look() {
  const pad = padIndex >= 0 ? navigator.getGamepads()[padIndex] : null;
  if (!pad) {
    looking = false;
    return;
  }
  for (let a = 0; a < 2; ++a) {
    const v = axisValue(pad.axes[a]);
    if (v !== axes[a]) {
      axes[a] = v;
      putPadEvent(a, v);
    }
  }
  BUTTONS.forEach(([index, what], i) => {
    const down = Boolean(pad.buttons[index] && pad.buttons[index].pressed);
    if (down !== pressed[i]) {
      pressed[i] = down;
      putPadEvent(what, down ? 1 : 0);
    }
  });
  requestAnimationFrame(look);
}

// A pad taken away lets go of everything it held.
function letGo() {
  if (axes[0] !== 0) putPadEvent(0, 0);
  if (axes[1] !== 0) putPadEvent(1, 0);
  BUTTONS.forEach(([, what], i) => {
    if (pressed[i]) putPadEvent(what, 0);
  });
  axes = [0, 0];
  pressed = [false, false, false, false];
}

export function startGamepad() {
  if (!navigator.getGamepads) return;
  window.addEventListener('gamepadconnected', (e) => {
    if (padIndex >= 0) return;
    padIndex = e.gamepad.index;
    if (!looking) {
      looking = true;
      requestAnimationFrame(look);
    }
  });
  window.addEventListener('gamepaddisconnected', (e) => {
    if (e.gamepad.index !== padIndex) return;
    padIndex = -1;
    letGo();
  });
}

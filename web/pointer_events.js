// The canvas's pointer events (mouse, finger and pen), kept for the program's pointer
// interpreter, which makes them the kit's point and buttons; and the bar's "Right
// button" toggle, which the program says is armed or not.
import { W, H, canvas } from './canvas.js';
import { takeFocus } from './keyboard_field.js';
import { KIND, PHASE, armRightButton, noteInput, putPointerEvent } from './program_input.js';

const rightButton = document.getElementById('right');
let rightArmed = false;

const kindOf = (e) => (e.pointerType === 'touch' ? KIND.finger
                       : e.pointerType === 'pen' ? KIND.pen : KIND.mouse);

// Keeps event e for the program as at page pixel (x, y): the canvas's own events,
// and those of the magnified copies, which map to a point of the canvas.
export function keepAt(e, phase, x, y) {
  // A finger's up comes with no buttons, as it should; a pen's and mouse's say
  // which of theirs are still held.
  putPointerEvent(phase, kindOf(e), e.pointerId, Math.min(Math.max(x, 0), W - 1),
                  Math.min(Math.max(y, 0), H - 1), e.buttons & 7);
  noteInput(true);
}

function keep(e, phase) {
  const r = canvas.getBoundingClientRect();
  if (r.width <= 0 || r.height <= 0) return;
  keepAt(e, phase, Math.floor((e.clientX - r.left) * W / r.width),
         Math.floor((e.clientY - r.top) * H / r.height));
}

// The program shows through the bar whether the next press is the right button.
export function showRightArmed(on) {
  rightArmed = on;
  rightButton.setAttribute('aria-pressed', on ? 'true' : 'false');
}

export function startPointerEvents() {
  canvas.addEventListener('pointerdown', (e) => {
    takeFocus();
    canvas.setPointerCapture(e.pointerId);
    keep(e, PHASE.down);
    e.preventDefault();
  });
  canvas.addEventListener('pointermove', (e) => keep(e, PHASE.move));
  canvas.addEventListener('pointerup', (e) => keep(e, PHASE.up));
  // The browser took the pointer (a gesture of its own, a lost touch): every button
  // is let go.
  canvas.addEventListener('pointercancel', (e) => keep(e, PHASE.cancel));
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  canvas.addEventListener('auxclick', (e) => e.preventDefault());
  // Nothing of the browser's own on a touch: no selection, no call-out, no zoom.
  canvas.addEventListener('touchstart', (e) => e.preventDefault(), { passive: false });
  canvas.addEventListener('dblclick', (e) => e.preventDefault());
  window.addEventListener('blur', () => {
    putPointerEvent(PHASE.release, 0, 0, 0, 0, 0);
    noteInput();
  });
  rightButton.addEventListener('click', () => {
    const on = !rightArmed;
    armRightButton(on);
    showRightArmed(on);
    takeFocus();
  });
}

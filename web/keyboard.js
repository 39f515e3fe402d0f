// The physical keyboard: keys typed while the canvas has focus go to the program,
// whose own mapping (devices/web_keys.h) decides what each gives, and which keys move
// its pointer; F11 and Alt+Enter switch full screen, as in the desktop window.
import { canvas } from './canvas.js';
import { toggleFullScreen } from './layout.js';
import { putKey } from './program_input.js';

// Bits beside the modifiers: a key let go, a key's repeat (devices/web_keys.h).
const RELEASE = 16, REPEAT = 32;

const tabWalksStrip = (back) =>
  Boolean(window.Module && Module._duvo_tab_walks_strip && Module._duvo_tab_walks_strip(back ? 1 : 0));

const isFullScreenKey = (e) => e.key === 'F11' || (e.key === 'Enter' && e.altKey);

// A key pressed where the program takes keys (the canvas, or the keyboard field):
// kept for the program, and kept from the browser, unless it is a shortcut of the
// browser's. Returns whether the program took it.
export function takeKeyDown(e) {
  // Tab and Shift+Tab walk the page's controls, so the focus is never held in the
  // canvas: only while the keys drive the program's pointer, and a button of the strip
  // lies further on, does Tab go to it instead.
  if (isFullScreenKey(e) || e.isComposing || (e.key === 'Tab' && !tabWalksStrip(e.shiftKey))) {
    return false;
  }
  const ctrl = e.ctrlKey, alt = e.altKey, meta = e.metaKey;
  const undoRedo = ctrl && !alt && !meta && /^[zZyY]$/.test(e.key);
  // Browser shortcuts (Ctrl+R, Ctrl+W, ...) stay the browser's.
  if ((ctrl || alt || meta) && !undoRedo && !(ctrl && alt)) return false;
  e.preventDefault();
  putKey(e.key, (ctrl ? 1 : 0) | (e.shiftKey ? 2 : 0) | (alt ? 4 : 0) | (meta ? 8 : 0) |
                (e.repeat ? REPEAT : 0));
  return true;
}

// A key let go where the program takes keys: the program's pointer lets go of a key
// it holds (an arrow, Space or Enter as the left button). Keys it does not hold give
// nothing.
export function takeKeyUp(e) {
  if (isFullScreenKey(e) || e.isComposing) return;
  putKey(e.key, (e.shiftKey ? 2 : 0) | RELEASE);
}

export function startKeyboard() {
  document.addEventListener('keydown', (e) => {
    if (isFullScreenKey(e)) {
      e.preventDefault();
      if (!e.repeat) toggleFullScreen();
    }
  });
  canvas.addEventListener('keydown', takeKeyDown);
  canvas.addEventListener('keyup', takeKeyUp);
}

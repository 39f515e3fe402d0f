// The physical keyboard: keys typed while the canvas has focus go to the program,
// whose own mapping (devices/web_keys.h) decides what each gives; F11 and Alt+Enter
// switch full screen, as in the desktop window.
import { canvas } from './canvas.js';
import { toggleFullScreen } from './layout.js';
import { putKey } from './program_input.js';

const isFullScreenKey = (e) => e.key === 'F11' || (e.key === 'Enter' && e.altKey);

// A key pressed where the program takes keys (the canvas, or the keyboard field):
// kept for the program, and kept from the browser, unless it is a shortcut of the
// browser's. Returns whether the program took it.
export function takeKeyDown(e) {
  // Tab and Shift+Tab walk the page's controls: the focus is never held in the canvas.
  if (isFullScreenKey(e) || e.isComposing || e.key === 'Tab') return false;
  const ctrl = e.ctrlKey, alt = e.altKey, meta = e.metaKey;
  const undoRedo = ctrl && !alt && !meta && /^[zZyY]$/.test(e.key);
  // Browser shortcuts (Ctrl+R, Ctrl+W, ...) stay the browser's.
  if ((ctrl || alt || meta) && !undoRedo && !(ctrl && alt)) return false;
  e.preventDefault();
  putKey(e.key, (ctrl ? 1 : 0) | (e.shiftKey ? 2 : 0) | (alt ? 4 : 0) | (meta ? 8 : 0));
  return true;
}

export function startKeyboard() {
  document.addEventListener('keydown', (e) => {
    if (isFullScreenKey(e)) {
      e.preventDefault();
      if (!e.repeat) toggleFullScreen();
    }
  });
  canvas.addEventListener('keydown', takeKeyDown);
}

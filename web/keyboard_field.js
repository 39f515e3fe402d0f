// The keyboard field: while the program waits for a typed name, an off-screen text
// field has the focus, which brings up a phone's on-screen keyboard. What is typed
// there reaches the program as the keys a physical keyboard gives: a key with a name
// is taken as it is pressed (and so never types into the field as well); text that
// comes with no key (an on-screen keyboard, an input method) is taken from the
// field's input events, a character at a time, and a deletion backwards as
// Backspace. When the prompt ends the field lets go and the keyboard leaves.
import { canvas } from './canvas.js';
import { takeKeyDown, takeKeyUp } from './keyboard.js';
import { putKey } from './program_input.js';

const field = document.getElementById('typing');
let typing = false;

// Each character of text, as the key of that name.
function putText(text) {
  for (const c of text || '') putKey(c, 0);
}

// The field, while a name is typed; the canvas otherwise. A press on the canvas
// calls it, so a phone that kept its keyboard down until a touch brings it up then.
export function takeFocus() {
  (typing ? field : canvas).focus({ preventScroll: true });
}

// The program's word: a name is waited for (on) or no longer.
export function textEntry(on) {
  typing = on;
  field.value = '';
  if (on) {
    field.focus({ preventScroll: true });
  } else {
    field.blur();
    canvas.focus({ preventScroll: true });
  }
}

export function startKeyboardField() {
  field.addEventListener('keydown', (e) => {
    // An on-screen keyboard's keys come unnamed ("Unidentified", key code 229):
    // their text follows as input.
    if (e.key === 'Unidentified' || e.keyCode === 229) return;
    takeKeyDown(e);
  });
  // A key held since before the prompt (the Enter that picked SAVE) is let go here.
  field.addEventListener('keyup', takeKeyUp);
  field.addEventListener('input', (e) => {
    if (e.isComposing) return;
    switch (e.inputType) {
      case 'insertText':
      case 'insertReplacementText':
        putText(e.data);
        break;
      case 'deleteContentBackward':
        putKey('Backspace', 0);
        break;
      case 'insertLineBreak':
      case 'insertParagraph':
        putKey('Enter', 0);
        break;
      default:
        break;
    }
  });
  // The text of an input method, once it is chosen.
  field.addEventListener('compositionend', (e) => putText(e.data));
  // Focus taken away (another control, another window) while a name is waited for
  // is taken back at the next press on the canvas (takeFocus).
}

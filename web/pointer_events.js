// The canvas's pointer events, turned into the program's pointer and button mask.
import { W, H, canvas } from './canvas.js';
import { noteInput, placePointer, setButtons } from './program_input.js';

function pagePoint(e) {
  const r = canvas.getBoundingClientRect();
  if (r.width <= 0 || r.height <= 0) return;
  placePointer(Math.floor((e.clientX - r.left) * W / r.width),
               Math.floor((e.clientY - r.top) * H / r.height));
}

export function startPointerEvents() {
  canvas.addEventListener('pointerdown', (e) => {
    canvas.focus();
    canvas.setPointerCapture(e.pointerId);
    pagePoint(e);
    setButtons(e.buttons);
    e.preventDefault();
    noteInput(true);
  });
  for (const type of ['pointermove', 'pointerup', 'pointercancel']) {
    canvas.addEventListener(type, (e) => {
      pagePoint(e);
      setButtons(e.buttons);
      noteInput(true);
    });
  }
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  canvas.addEventListener('auxclick', (e) => e.preventDefault());
  window.addEventListener('blur', () => {
    setButtons(0);
    noteInput();
  });
}

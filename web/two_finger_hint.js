// On a touch screen's first visits a line in the bar says that two fingers tapped
// are the right button (the way back); once a two-finger tap has been used twice, it
// is not shown again.
import { canvas } from './canvas.js';

const USES = 'duvo-two-finger-uses';
const ENOUGH = 2;
const hint = document.getElementById('hint');
const down = new Set();
let uses = 0;

function readUses() {
  try {
    return Number(localStorage.getItem(USES)) || 0;
  } catch (e) {
    return 0;
  }
}

function show() {
  if (uses < ENOUGH) {
    hint.hidden = false;
  } else if (!hint.hidden) {
    hint.dataset.gone = '';
    hint.setAttribute('aria-hidden', 'true');
  }
}

function used() {
  uses += 1;
  try {
    localStorage.setItem(USES, String(uses));
  } catch (e) {
    // Not kept: the hint comes again next time.
  }
  show();
}

export function startTwoFingerHint() {
  uses = readUses();
  hint.textContent = 'Tip: tap with two fingers to go back (the right button).';
  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) show();
  canvas.addEventListener('pointerdown', (e) => {
    if (e.pointerType !== 'touch') return;
    // A second finger while one is down is the right button.
    if (down.size === 1) used();
    down.add(e.pointerId);
    if (down.size === 1) show();
  });
  const lift = (e) => down.delete(e.pointerId);
  canvas.addEventListener('pointerup', lift);
  canvas.addEventListener('pointercancel', lift);
}

// The sheet: the lists of pictures (saved, kept) and the offer of a kept canvas,
// opened over the page from the bar's "Pictures" and never moving the canvas. It
// holds no focus captive: Tab walks out of it, Escape or Close shuts it and gives
// the focus back to where it came from. Another list goes in as one more heading and
// list in index.html's #sheet.
import { canvas } from './canvas.js';

const sheet = document.getElementById('sheet');
const opener = document.getElementById('lists');
// Opened for the offer alone: it closes again once the offer is answered.
let forOffer = false;

export function openSheet(offer = false) {
  if (!sheet.hidden) return;
  forOffer = offer;
  sheet.hidden = false;
  opener.setAttribute('aria-expanded', 'true');
  if (!offer) (sheet.querySelector('#sheet-close')).focus({ preventScroll: true });
}

export function closeSheet(focusCanvas = true) {
  if (sheet.hidden) return;
  sheet.hidden = true;
  forOffer = false;
  opener.setAttribute('aria-expanded', 'false');
  if (focusCanvas) canvas.focus({ preventScroll: true });
}

// The offer answered: a sheet opened for it alone goes.
export function offerAnswered() {
  if (forOffer) closeSheet();
}

export function startSheet() {
  opener.addEventListener('click', () => (sheet.hidden ? openSheet() : closeSheet(false)));
  document.getElementById('sheet-close').addEventListener('click', () => {
    closeSheet(false);
    opener.focus({ preventScroll: true });
  });
  sheet.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape') return;
    e.preventDefault();
    closeSheet(false);
    opener.focus({ preventScroll: true });
  });
}

// The bar's aids for a pointer without a mouse: sticky press (a click starts a press
// and the next ends it), dwell (the pointer resting clicks there, its countdown shown
// here) and one-switch scanning (Space picks where the pointer steps to). The program
// takes them at its next look; they hold for the rest of the visit.
import { putAids } from './program_input.js';

const sticky = document.getElementById('sticky');
const dwell = document.getElementById('dwell');
const scan = document.getElementById('scan');
const dwellLeft = document.getElementById('dwell-left');

function tell() {
  putAids(sticky.getAttribute('aria-pressed') === 'true', Number(dwell.value),
          Number(scan.value));
}

// How much of a dwell is left (0..1000), or none (-1): a bar that shrinks.
export function showDwell(permille) {
  if (!dwellLeft) return;
  dwellLeft.hidden = permille < 0;
  dwellLeft.style.setProperty('--left', `${Math.max(0, permille) / 10}%`);
}

export function startPointerAids() {
  if (!sticky || !dwell || !scan) return;
  sticky.addEventListener('click', () => {
    const on = sticky.getAttribute('aria-pressed') !== 'true';
    sticky.setAttribute('aria-pressed', on ? 'true' : 'false');
    tell();
  });
  dwell.addEventListener('change', tell);
  scan.addEventListener('change', tell);
  // The program starts with the bar as it stands.
  tell();
}

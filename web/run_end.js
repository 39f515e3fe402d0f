// The end of the run: the page says so over the canvas and offers to start again;
// closing or reloading the tab asks the program to end.
import { requestClose } from './program_input.js';
import { persist } from './saved_pictures.js';
import { closeSheet } from './sheet.js';

// What the program wrote to its error stream, shown when it ends with a failure.
const ERROR_LINES = 20;
const errors = [];
let ended = false;

export function noteError(text) {
  if (errors.length < ERROR_LINES) errors.push(text);
}

export function hasEnded() {
  return ended;
}

function showEnd(detail) {
  if (ended) return;
  ended = true;
  persist();
  document.getElementById('ended-detail').textContent = detail;
  document.getElementById('ended').hidden = false;
  // The end is what is shown now: a sheet left open (an offer never answered) would
  // cover Start again. An offer not answered is made again at the next visit.
  closeSheet(false);
  document.getElementById('again').focus();
}

// The program's exit status: 0 ends quietly, anything else with its errors.
export function endRun(code) {
  showEnd(code === 0 ? '' : errors.join('\n'));
}

export function abortRun(what) {
  showEnd('duvo stopped: ' + what);
}

export function startRunEnd() {
  document.getElementById('again').addEventListener('click', () => location.reload());
  // Whatever the program writes on its way out is kept as far as the browser lets.
  window.addEventListener('pagehide', requestClose);
}

// The bar's Time-lapse button: the run so far rendered as an animated GIF in a worker
// (timelapse_worker.js, a second instance of the program), then downloaded as
// duvo-timelapse.gif; the bar's status says what happened, or why not. Share takes
// the same GIF from timelapseGif.
import { say } from './bar_status.js';
import { sessionSoFar } from './program.js';
import { hasEnded } from './run_end.js';
import { offerDownload } from './saved_pictures.js';

export const TIMELAPSE_NAME = 'duvo-timelapse.gif';
let busy = false;

// The run so far as a GIF: resolves with { gif, frames } (frames 0 when the program
// did not say), or rejects with why not, in words for the bar.
export function timelapseGif() {
  if (busy) return Promise.reject(new Error('a time-lapse is being made already'));
  let run = null;
  try {
    run = sessionSoFar();
  } catch (e) {
    run = null;
  }
  if (run === null) {
    return Promise.reject(new Error(hasEnded() ? 'duvo stopped and left no record of its run'
                                               : 'this run is not recorded'));
  }
  timelapseOf(run, button);
}

// Renders the session of run (its path and the files the worker needs, as
// sessionSoFar gives them) and downloads the GIF; button rests meanwhile. One at a
// time: the bar says so when one is being made.
export function timelapseOf(run, button) {
  if (busy) {
    say('A time-lapse is being made already.');
    return;
  }
  busy = true;
  const button = document.getElementById('timelapse');
  button.disabled = true;
  const worker = new Worker('timelapse_worker.js');
  return new Promise((resolve, reject) => {
    worker.onmessage = ({ data }) => (data.gif ? resolve(data) : reject(new Error(data.error)));
    worker.onerror = (e) => reject(new Error(e.message || 'the worker failed'));
    worker.postMessage(run, run.files.map((f) => f.bytes.buffer));
  }).finally(() => {
    worker.terminate();
    busy = false;
    button.disabled = false;
  });
}

function makeTimelapse() {
  if (busy) return;
  const made = timelapseGif();
  // Refused at once (no record): the bar says so without "Making" first.
  if (busy) say('Making the time-lapse…');
  made.then((data) => {
    offerDownload(data.gif, TIMELAPSE_NAME, 'image/gif');
    const frames = data.frames === 1 ? '1 frame' : `${data.frames} frames`;
    say(`Time-lapse downloaded as ${TIMELAPSE_NAME}` + (data.frames ? ` (${frames}).` : '.'));
  }, (e) => say('No time-lapse: ' + e.message));
}

export function startTimelapse() {
  document.getElementById('timelapse').addEventListener('click', makeTimelapse);
}

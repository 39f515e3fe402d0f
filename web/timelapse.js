// The bar's Time-lapse button: the run so far rendered as an animated GIF in a worker
// (timelapse_worker.js, a second instance of the program), then downloaded as
// duvo-timelapse.gif; the bar's status says what happened, or why not. Share takes
// the same GIF from timelapseGif, and the sessions' list any session's from
// timelapseOf.
import { say } from './bar_status.js';
import { sessionSoFar } from './program.js';
import { hasEnded } from './run_end.js';
import { offerDownload } from './saved_pictures.js';

export const TIMELAPSE_NAME = 'duvo-timelapse.gif';
let busy = false;

// The GIF of run (its path and the files the worker needs, as sessionSoFar gives
// them): resolves with { gif, frames } (frames 0 when the program did not say), or
// rejects with why not, in words for the bar. button rests meanwhile; one at a time.
function gifOf(run, button) {
  if (busy) return Promise.reject(new Error('a time-lapse is being made already'));
  busy = true;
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

// The run so far, or why there is none.
function runSoFar() {
  let run = null;
  try {
    run = sessionSoFar();
  } catch (e) {
    run = null;
  }
  if (run === null) {
    throw new Error(hasEnded() ? 'duvo stopped and left no record of its run'
                               : 'this run is not recorded');
  }
  return run;
}

// The run so far as a GIF, as gifOf gives it.
export function timelapseGif() {
  try {
    return gifOf(runSoFar(), document.getElementById('timelapse'));
  } catch (e) {
    return Promise.reject(e);
  }
}

// Renders run and downloads the GIF, the bar saying how it went.
export function timelapseOf(run, button) {
  if (busy) {
    say('A time-lapse is being made already.');
    return;
  }
  say('Making the time-lapse…');
  gifOf(run, button).then((data) => {
    offerDownload(data.gif, TIMELAPSE_NAME, 'image/gif');
    const frames = data.frames === 1 ? '1 frame' : `${data.frames} frames`;
    say(`Time-lapse downloaded as ${TIMELAPSE_NAME}` + (data.frames ? ` (${frames}).` : '.'));
  }, (e) => say('No time-lapse: ' + e.message));
}

function makeTimelapse(button) {
  if (busy) return;
  let run;
  try {
    run = runSoFar();
  } catch (e) {
    // Refused at once (no record): the bar says so without "Making" first.
    say('No time-lapse: ' + e.message + '.');
    return;
  }
  timelapseOf(run, button);
}

export function startTimelapse() {
  const button = document.getElementById('timelapse');
  button.addEventListener('click', () => makeTimelapse(button));
}

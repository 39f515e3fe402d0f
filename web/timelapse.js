// The bar's Time-lapse button: the run so far rendered as an animated GIF in a worker
// (timelapse_worker.js, a second instance of the program), then downloaded as
// duvo-timelapse.gif; the bar's status says what happened, or why not.
import { say } from './bar_status.js';
import { sessionSoFar } from './program.js';
import { hasEnded } from './run_end.js';
import { offerDownload } from './saved_pictures.js';

const NAME = 'duvo-timelapse.gif';
let busy = false;

function makeTimelapse(button) {
  if (busy) return;
  let run = null;
  try {
    run = sessionSoFar();
  } catch (e) {
    run = null;
  }
  if (run === null) {
    say(hasEnded() ? 'No time-lapse: duvo stopped and left no record of its run.'
                   : 'No time-lapse: this run is not recorded.');
    return;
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
  button.disabled = true;
  say('Making the time-lapse…');
  const worker = new Worker('timelapse_worker.js');
  const end = (text) => {
    worker.terminate();
    busy = false;
    button.disabled = false;
    say(text);
  };
  worker.onmessage = ({ data }) => {
    if (data.gif) {
      offerDownload(data.gif, NAME, 'image/gif');
      const frames = data.frames === 1 ? '1 frame' : `${data.frames} frames`;
      end(`Time-lapse downloaded as ${NAME}` + (data.frames ? ` (${frames}).` : '.'));
    } else {
      end('No time-lapse: ' + data.error);
    }
  };
  worker.onerror = (e) => end('No time-lapse: ' + (e.message || 'the worker failed'));
  worker.postMessage(run, run.files.map((f) => f.bytes.buffer));
}

export function startTimelapse() {
  const button = document.getElementById('timelapse');
  button.addEventListener('click', () => makeTimelapse(button));
}

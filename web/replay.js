// A session replayed in the page's own canvas: a second instance of the program in
// replay_worker.js plays it, and each frame is drawn on a canvas laid exactly over the
// page's, so the running program's canvas is never touched. Meanwhile the person's
// input is held back from the running program, which sleeps; keys and taps go to the
// replay. The bar's controls give way to the replay's (Pause, slower, faster, End)
// until it ends, and then everything is as it was.
import { W, H, canvas, stage } from './canvas.js';
import { say } from './bar_status.js';
import { holdInput } from './program_input.js';
import { closeSheet } from './sheet.js';
import { CUT_SHORT, looksLikeSession, notASession, plainly as plainlyOfFile } from './session_file.js';

const overlay = document.getElementById('replay-screen');
const drawing = overlay.getContext('2d', { alpha: false });
const controls = document.getElementById('replaying');
const time = document.getElementById('replay-time');
const pauseButton = document.getElementById('replay-pause');

let worker = null;
let focusBack = null;
let ownRun = false;
let ending = '';

export function replaying() {
  return worker !== null;
}

// Over the page's canvas, at its place and size, whatever the layout did since.
function place() {
  const at = canvas.getBoundingClientRect();
  const within = stage.getBoundingClientRect();
  overlay.style.left = (at.left - within.left - stage.clientLeft) + 'px';
  overlay.style.top = (at.top - within.top - stage.clientTop) + 'px';
  overlay.style.width = at.width + 'px';
  overlay.style.height = at.height + 'px';
}

// The bar's own controls rest while the replay's are out.
function barAtRest(on) {
  for (const child of document.getElementById('controls').children) {
    if (child !== controls) child.inert = on;
  }
  controls.hidden = !on;
}

// The program's words on its error stream, as the bar says them; null for the rest.
// The running run's own session stops where its record has got to.
function plainly(text) {
  const said = plainlyOfFile(text);
  return said === CUT_SHORT && ownRun ? 'The replay has reached what this run has recorded so far.' : said;
}

function heard({ data }) {
  if (data.frame) {
    const image = new ImageData(new Uint8ClampedArray(data.frame), W, H);
    requestAnimationFrame(() => {
      if (worker === null) return;
      drawing.putImageData(image, 0, 0);
      place();
      worker.postMessage({ drawn: true });
    });
  }
  if (data.title) {
    const shown = data.title.replace(/ - duvo replay$/, '');
    time.textContent = shown;
    const paused = /, paused/.test(shown);
    pauseButton.setAttribute('aria-pressed', paused ? 'true' : 'false');
    pauseButton.querySelector('.label').textContent = paused ? 'Play' : 'Pause';
    if (/, (ended|cut short here)/.test(shown) && ending === '') {
      say(ownRun ? 'The replay has reached what this run has recorded so far; End goes back to painting.'
                 : 'The replay has ended; End goes back to painting.');
    }
  }
  if (data.said) {
    const text = plainly(data.said);
    if (text !== null) {
      ending = text;
      say(text);
    }
  }
  if (data.ended !== undefined) endReplay(data.ended === 0 ? '' : ending || 'The session could not be played.');
}

// Ends the replay (if one is playing): the overlay goes and the page is as it was.
export function endReplay(text = '') {
  if (worker === null) return;
  worker.terminate();
  worker = null;
  overlay.hidden = true;
  barAtRest(false);
  holdInput(false);
  if (text !== '') say(text);
  const back = focusBack && focusBack.isConnected ? focusBack : canvas;
  focusBack = null;
  back.focus({ preventScroll: true });
}

// Plays the session bytes (named name for what the bar says); own: the running run's,
// whose record stops at what it has written so far.
export function startReplay(bytes, name, own = false) {
  if (!looksLikeSession(bytes)) {
    say(notASession(name));
    return;
  }
  if (worker !== null) endReplay();
  ownRun = own;
  ending = '';
  // The focus goes back where it was (the prompt's keyboard field, say), or to the
  // canvas when it was in the sheet, which the replay closes.
  const was = document.activeElement;
  focusBack = was && was !== document.body && !was.closest('#sheet, #replaying') ? was : canvas;
  closeSheet(false);
  holdInput(true);
  // The page's canvas as it is, until the replay's first frame.
  drawing.drawImage(canvas, 0, 0);
  place();
  overlay.hidden = false;
  barAtRest(true);
  time.textContent = '';
  say('Replaying ' + name + '.');
  overlay.focus({ preventScroll: true });
  worker = new Worker('replay_worker.js');
  worker.onmessage = heard;
  worker.onerror = (e) => endReplay('The replay stopped: ' + (e.message || 'its worker failed') + '.');
  // Handed over, not copied, when the bytes are their buffer's own.
  const whole = bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength;
  const session = whole ? bytes : bytes.slice();
  worker.postMessage({ session }, [session.buffer]);
}

function toReplay(key) {
  if (worker !== null) worker.postMessage({ key });
}

export function startReplayControls() {
  const buttons = { 'replay-pause': ' ', 'replay-slower': '-', 'replay-faster': '+' };
  for (const [id, key] of Object.entries(buttons)) {
    document.getElementById(id).addEventListener('click', () => {
      toReplay(key);
      overlay.focus({ preventScroll: true });
    });
  }
  document.getElementById('replay-end').addEventListener('click', () => endReplay());
  window.addEventListener('resize', place);
  // Every key goes to the replay, never on to the page or the running program.
  overlay.addEventListener('keydown', (e) => {
    if (e.key === 'F11' || (e.altKey && e.key === 'Enter')) return;
    e.preventDefault();
    e.stopPropagation();
    if (e.key === 'Escape' || e.key === 'End') {
      endReplay();
    } else if ([' ', '+', '=', '-', 'ArrowLeft', 'ArrowRight', 'Home'].includes(e.key)) {
      toReplay(e.key);
    }
  });
  overlay.addEventListener('keyup', (e) => {
    e.preventDefault();
    e.stopPropagation();
  });
  // A tap on the replay (a finger that barely moved) pauses or plays it.
  let down = null;
  overlay.addEventListener('pointerdown', (e) => {
    down = { id: e.pointerId, x: e.clientX, y: e.clientY };
  });
  overlay.addEventListener('pointerup', (e) => {
    if (down !== null && down.id === e.pointerId &&
        Math.hypot(e.clientX - down.x, e.clientY - down.y) < 16) {
      toReplay(' ');
    }
    down = null;
  });
  overlay.addEventListener('pointercancel', () => { down = null; });
  overlay.addEventListener('contextmenu', (e) => e.preventDefault());
  overlay.addEventListener('touchstart', (e) => e.preventDefault(), { passive: false });
}

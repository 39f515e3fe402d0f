// The player: a page of its own that plays a session file in a canvas, with the
// program's own replay (duvo --replay, as the desktop's window plays it): the
// session named by ?session=URL (of the same site), or a file chosen or dropped.
// Its buttons are the replay's keys; the program's title says where it is, and the
// seek bar shows it over the session's length and seeks where it is dragged or tapped.
import { looksLikeSession, notASession, plainly } from './session_file.js';

const W = 320, H = 240;
const DATA_DIR = '@DUVO_WEB_DATA_DIR@';
const PICTURES = ['duvo01.chk', 'duvo02.chk'];
const SESSION = '/session.duvo';

const canvas = document.getElementById('screen');
const context = canvas.getContext('2d', { alpha: false });
const said = document.getElementById('said');
const time = document.getElementById('time');
const seek = document.getElementById('seek');
const keys = [];
let frameView = null, wake = null, wakeTimer = 0, wakeOnInput = false;
let started = false;
// The seek bar held by a finger or the mouse, and the furthest the replay has been
// (the bar's length while a record cut short does not know its own).
let dragging = false, furthest = 0;
// A seek asked since the program last looked: it ends a wait for input, as a key does.
// The moment asked is shown until the replay is past it (a seek lands at the wait
// that reaches it, a little before), so the bar's keys count on from there.
let seekSeen = false, asked = null;

// The largest whole scale that fits the window, the seek bar as wide below it and
// the buttons under that.
function fit() {
  const room = Math.max(1, Math.min(Math.floor(innerWidth / W),
                                    Math.floor((innerHeight - 160) / H)));
  canvas.style.width = W * room + 'px';
  canvas.style.height = H * room + 'px';
  document.getElementById('seekbar').style.width = W * room + 'px';
}
addEventListener('resize', fit);
fit();

function wakeProgram() {
  clearTimeout(wakeTimer);
  const w = wake;
  wake = null;
  w();
}

function key(name) {
  keys.push({ name, mods: 0 });
  asked = null;
  if (wake && wakeOnInput) wakeProgram();
}

function clock(ms) {
  const s = Math.floor(ms / 1000);
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}

// The bar kept to where the replay stands, as the program tells it at each sleep
// (a seek is taken before the program next sleeps), except while it is held.
function showPosition() {
  if (!Module._duvo_replay_at_ms) return;
  const at = Module._duvo_replay_at_ms();
  if (at < 0) return;
  const length = Module._duvo_replay_length_ms();
  furthest = Math.max(furthest, at);
  const all = length > 0 ? length : furthest;
  if (Number(seek.max) !== all) seek.max = String(all);
  if (asked !== null && at >= asked) asked = null;
  if (!dragging) seek.value = String(asked !== null ? asked : at);
  seek.setAttribute('aria-valuetext', `${clock(Number(seek.value))} of ${clock(all)}`);
}

// A seek to ms from the start: the program takes the last one asked as it wakes.
function seekTo(ms) {
  if (!started || !Module._duvo_replay_seek) return;
  asked = Math.max(0, ms);
  Module._duvo_replay_seek(asked);
  seekSeen = true;
  if (wake) wakeProgram();
}
seek.addEventListener('input', () => seekTo(Number(seek.value)));
seek.addEventListener('pointerdown', () => { dragging = true; });
for (const end of ['pointerup', 'pointercancel']) {
  addEventListener(end, () => {
    if (!dragging) return;
    dragging = false;
    showPosition();
  });
}
// The keys move the bar a second, or ten with Page Up and Page Down, as it stands.
seek.addEventListener('keydown', (e) => {
  const steps = { ArrowLeft: -1000, ArrowDown: -1000, ArrowRight: 1000, ArrowUp: 1000,
                  PageDown: -10000, PageUp: 10000 };
  let to = null;
  if (e.key in steps) to = Number(seek.value) + steps[e.key];
  else if (e.key === 'Home') to = 0;
  else if (e.key === 'End') to = Number(seek.max);
  if (to === null) return;
  e.preventDefault();
  to = Math.min(Number(seek.max), Math.max(0, to));
  seek.value = String(to);
  seekTo(to);
});
const buttons = { start: 'Home', back: 'ArrowLeft', play: ' ', on: 'ArrowRight', end: 'End',
                  slower: '-', faster: '+' };
for (const [id, name] of Object.entries(buttons)) {
  document.getElementById(id).addEventListener('click', () => key(name));
}
canvas.addEventListener('keydown', (e) => {
  if ([' ', 'ArrowLeft', 'ArrowRight', 'Home', 'End', '+', '-', '='].includes(e.key)) {
    e.preventDefault();
    key(e.key);
  }
});
// The program names its window with the replay's time; the player shows it.
new MutationObserver(() => {
  time.textContent = document.title.replace(/ - duvo replay$/, '');
}).observe(document.querySelector('title'), { childList: true, characterData: true, subtree: true });

const calls = {
  closeRequested: false,
  open(frame) {
    frameView = new ImageData(new Uint8ClampedArray(Module.HEAPU8.buffer, frame, W * H * 4), W, H);
    canvas.focus();
    // Every file of this visit has come: the site's offline worker keeps them all,
    // so the player works without the network once seen (its page does the same).
    if ('serviceWorker' in navigator && window.isSecureContext) {
      navigator.serviceWorker.register('offline_worker.js', { updateViaCache: 'none' })
        .catch((e) => console.warn('duvo: no offline worker: ' + e));
    }
    return true;
  },
  close() {},
  ended(status) {
    if (status !== 0 && said.textContent === '') said.textContent = 'The session could not be played.';
  },
  show(x, y, w, h) {
    context.putImageData(frameView, 0, 0, x, y, w, h);
  },
  // The player takes no pointer, gamepad or aids: the replay answers for the run.
  takePointerEvents: () => [],
  takePadEvents: () => [],
  takeAids: () => null,
  showDwell() {},
  showRightArmed() {},
  textEntry() {},
  showStatus() {},
  takeKey: () => (keys.length > 0 ? keys.shift() : null),
  takeInputSeen: () => {
    const seen = keys.length > 0 || seekSeen;
    seekSeen = false;
    return seen;
  },
  takeDroppedFile: () => null,
  takeCopyRequest: () => null,
  keepFile() {},
  storageBudgets() {},
  sleep(ms, resume, inputWakes) {
    showPosition();
    wake = resume;
    wakeOnInput = inputWakes;
    wakeTimer = setTimeout(() => {
      wake = null;
      resume();
    }, Math.max(0, ms));
  },
  wakeDueIn: () => -1,
};
// Any other call the page's device makes (what the bar offers the painting) has
// nothing to do in a replay.
const web = new Proxy(calls, { get: (o, name) => (name in o ? o[name] : () => null) });

// Says plainly why a file is not played, or where its record stops.
function say(text) {
  said.textContent = text.replace(/^duvo: /, '').replace(/: \/session\.duvo$/, '');
}

function play(bytes, name) {
  if (started) {
    // One program a page: a second session is played by a fresh page.
    location.reload();
    return;
  }
  if (!looksLikeSession(bytes)) {
    say(notASession(name));
    return;
  }
  started = true;
  document.getElementById('pick').hidden = true;
  document.getElementById('controls').hidden = false;
  document.getElementById('seekbar').hidden = false;
  const pictures = PICTURES.map((p) => fetch(p).then((r) => (r.ok ? r.arrayBuffer() : null), () => null));
  window.Module = {
    duvoWeb: web,
    arguments: ['--replay', SESSION],
    print: () => {},
    printErr: (text) => {
      const plain = plainly(text);
      if (plain !== null) say(plain);
    },
    preRun: [() => {
      Module.FS.writeFile(SESSION, bytes);
      Module.addRunDependency('duvo-pictures');
      Promise.all(pictures).then((buffers) => {
        Module.FS.mkdirTree(DATA_DIR);
        buffers.forEach((b, i) => {
          if (b !== null) Module.FS.writeFile(DATA_DIR + '/' + PICTURES[i], new Uint8Array(b));
        });
        Module.removeRunDependency('duvo-pictures');
      });
    }],
  };
  const script = document.createElement('script');
  script.src = 'duvo.js';
  document.body.appendChild(script);
}

function playFile(file) {
  if (file) file.arrayBuffer().then((b) => play(new Uint8Array(b), file.name));
}
document.getElementById('file').addEventListener('change', (e) => playFile(e.target.files[0]));
addEventListener('dragover', (e) => e.preventDefault());
addEventListener('drop', (e) => {
  e.preventDefault();
  playFile(e.dataTransfer.files[0]);
});

const named = new URLSearchParams(location.search).get('session');
if (named !== null) {
  const url = new URL(named, location.href);
  if (url.origin !== location.origin) {
    say('The player plays sessions of its own site only.');
  } else {
    fetch(url).then((r) => {
      if (!r.ok) throw new Error(`${r.status} ${r.statusText}`);
      return r.arrayBuffer();
    }).then((b) => play(new Uint8Array(b), url.pathname.split('/').pop()),
            (e) => say(`The session ${named} could not be fetched: ${e.message}.`));
  }
}

// The page's replay: a second instance of the program (duvo.js and duvo.wasm, the
// site's own files, and the two pictures fetched as the page fetches them) given a
// copy of a session, run as
// `duvo --replay /session.duvo`. Each frame it presents is copied out and posted to
// the page (the buffer transferred), one at a time: the next goes once the page has
// drawn the last, so a fast replay never piles frames up. The page's keys come as
// messages; the window's title (the replay's time and state) goes back as one.
'use strict';

const W = 320, H = 240;
const SESSION = '/session.duvo';
// Where the program finds its two pictures (its installed data directory).
const DATA_DIR = '@DUVO_WEB_DATA_DIR@';
const PICTURES = ['duvo01.chk', 'duvo02.chk'];

let frameAt = 0, posting = false, pending = false;
const keys = [];
let wake = null, wakeTimer = 0, wakeOnInput = false;

function postFrame() {
  if (posting) {
    pending = true;
    return;
  }
  posting = true;
  pending = false;
  const frame = self.Module.HEAPU8.slice(frameAt, frameAt + W * H * 4);
  self.postMessage({ frame: frame.buffer }, [frame.buffer]);
}

function takeMessage({ data }) {
  if (data.drawn) {
    posting = false;
    if (pending) postFrame();
  } else if (data.key) {
    keys.push({ name: data.key, mods: 0 });
    if (wake !== null && wakeOnInput) {
      clearTimeout(wakeTimer);
      const resume = wake;
      wake = null;
      resume();
    }
  }
}

function start({ session }) {
  const pictures = PICTURES.map((name) =>
    fetch(name).then((r) => (r.ok ? r.arrayBuffer() : null), () => null));
  self.onmessage = takeMessage;
  let done = false;
  // The program names its window: here the page is told instead.
  self.document = { set title(text) { self.postMessage({ title: text }); } };
  const calls = {
    closeRequested: false,
    open(frame) {
      frameAt = frame;
      return true;
    },
    close() {},
    ended(status) {
      if (done) return;
      done = true;
      self.postMessage({ ended: status });
    },
    show() {
      postFrame();
    },
    // Only the replay's keys come in: the replay answers for the run's own input.
    takePointerEvents: () => [],
    takePadEvents: () => [],
    takeAids: () => null,
    takeKey: () => (keys.length > 0 ? keys.shift() : null),
    takeInputSeen: () => keys.length > 0,
    takeDroppedFile: () => null,
    takeCopyRequest: () => null,
    keepFile() {},
    storageBudgets() {},
    sleep(ms, resume, inputWakes) {
      wake = resume;
      wakeOnInput = inputWakes;
      wakeTimer = setTimeout(() => {
        wake = null;
        resume();
      }, Math.max(0, ms));
    },
    wakeDueIn: () => -1,
  };
  // Whatever else the page's device asks for (the bar's status, the dwell's
  // countdown) has nothing to show in a replay.
  self.Module = {
    arguments: ['--replay', SESSION],
    duvoWeb: new Proxy(calls, { get: (o, name) => (name in o ? o[name] : () => null) }),
    print: () => {},
    printErr: (text) => self.postMessage({ said: text }),
    preRun: [() => {
      const FS = self.Module.FS;
      FS.writeFile(SESSION, session);
      self.Module.addRunDependency('duvo-pictures');
      Promise.all(pictures).then((buffers) => {
        FS.mkdirTree(DATA_DIR);
        // A picture that did not come is left missing: the program says which.
        buffers.forEach((b, i) => {
          if (b !== null) FS.writeFile(DATA_DIR + '/' + PICTURES[i], new Uint8Array(b));
        });
        self.Module.removeRunDependency('duvo-pictures');
      });
    }],
    onExit: (status) => calls.ended(status),
    onAbort: (what) => {
      if (done) return;
      done = true;
      self.postMessage({ said: 'the program stopped: ' + what, ended: 1 });
    },
  };
  try {
    importScripts('duvo.js');
  } catch (e) {
    self.postMessage({ said: 'the program could not be loaded: ' + e.message, ended: 1 });
  }
}

self.onmessage = (event) => start(event.data);

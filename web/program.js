// The program's side: what devices/web_device.cpp calls through Module.duvoWeb, the
// Module the program's script starts with, and the two pictures it needs, fetched
// while it loads.
import { W, H, canvas, context } from './canvas.js';
import * as input from './program_input.js';
import { showStatus } from './bar_status.js';
import { textEntry } from './keyboard_field.js';
import { promptOpen } from './prompt_name.js';
import { showRightArmed } from './pointer_events.js';
import { showDwell } from './pointer_aids.js';
import { mountStorage, storedNames } from './saved_pictures.js';
import { copyWritten, takeCopyRequest } from './clipboard.js';
import { KEPT_DIR, keepFile, keptNames, offerKept, startArguments } from './kept_canvases.js';
import { rescueKept } from './kept_rescue.js';
import { noteShown, startCanvasCopy, writeCopySoon } from './canvas_copy.js';
import { noteMagnified } from './magnifier.js';
import { noteLoupe } from './loupe.js';
import { takeLaunchedFile } from './launch_files.js';
import { offlineVersion, registerOfflineWorker } from './offline_worker_registration.js';
import { setStorageBudgets, storageFull, watchStorageRoom } from './storage_room.js';
import { abortRun, endRun, hasEnded, noteError } from './run_end.js';

// Where the program finds its two pictures (its installed data directory).
const DATA_DIR = '@DUVO_WEB_DATA_DIR@';
const PICTURES = ['duvo01.chk', 'duvo02.chk'];

let frameView = null, shownAt = 0, paletteAt = 0;
// The session of a run that has ended, whole in the program's files ('' when none).
let endedSession = '';
// Whether the program has started (its window opened): its exports are then safe.
let opened = false;

const web = {
  get closeRequested() {
    return input.closeRequested();
  },
  open(frame, indices, palette) {
    frameView = new ImageData(new Uint8ClampedArray(Module.HEAPU8.buffer, frame, W * H * 4),
                              W, H);
    shownAt = indices;
    paletteAt = palette;
    opened = true;
    canvas.focus();
    registerOfflineWorker();
    startCanvasCopy();
    return true;
  },
  close() {},
  ended(status, session) {
    endedSession = session || '';
    endRun(status);
  },
  show(x, y, w, h) {
    context.putImageData(frameView, 0, 0, x, y, w, h);
    noteShown();
    noteMagnified();
    noteLoupe();
  },
  takePointerEvents: input.takePointerEvents,
  showRightArmed,
  textEntry(on) {
    textEntry(on);
    promptOpen(on);
  },
  showStatus,
  takeKey: input.takeKey,
  takePadEvents: input.takePadEvents,
  takeAids: input.takeAids,
  showDwell,
  takeInputSeen: input.takeInputSeen,
  takeDroppedFile: () => input.takeDroppedFile() ?? takeLaunchedFile(),
  takeCopyRequest,
  // A file the program wrote or removed: a copy asked for, or its kept canvas.
  keepFile(path, ms) {
    if (copyWritten(path)) return;
    keepFile(path, ms);
    // A step's canvas kept: the page's own copy follows it, so it is never the older.
    if (path.startsWith(KEPT_DIR + '/unsaved-')) writeCopySoon();
  },
  storageBudgets: setStorageBudgets,
  sleep: input.sleep,
  wakeDueIn: input.wakeDueIn,
  sleepsBegun: input.sleepsBegun,
};

// What a time-lapse of the run so far needs, copied out of the program's files: its
// session (written out up to now, or whole once the run has ended: the files outlive
// the program) and the two pictures; null when the run records nothing, or stopped
// without saying where its record is.
export function sessionSoFar() {
  if (!window.Module) return null;
  let path = endedSession;
  if (!hasEnded() && Module._duvo_session_so_far) {
    path = Module.UTF8ToString(Module._duvo_session_so_far());
  }
  if (path === '') return null;
  return runFiles(path);
}

// What a second instance of the program needs to play the session at path: its bytes
// and the two pictures, copied out of the program's files.
export function runFiles(path) {
  const files = [{ path, bytes: Module.FS.readFile(path) }];
  for (const name of PICTURES) {
    try {
      files.push({ path: DATA_DIR + '/' + name, bytes: Module.FS.readFile(DATA_DIR + '/' + name) });
    } catch (e) {
      // Missing here, missing there: the worker's program says which.
    }
  }
  return { session: path, files };
}

// The running run's session file ('' when it records nothing); its record so far is
// written out first. Called while the program sleeps.
export function ownSessionPath() {
  if (!opened) return '';
  if (hasEnded() || !Module._duvo_session_so_far) return endedSession;
  return Module.UTF8ToString(Module._duvo_session_so_far());
}

// The kept sessions as the program reads them, newest first: name, kind (1 a session,
// 0 not one, 2 empty), start (Unix seconds), length (ms), whether its end is
// recorded, and the pictures it saved; [] before the program has started.
export function sessionList() {
  if (!opened || !Module._duvo_session_list) return [];
  let text = '';
  try {
    text = Module.UTF8ToString(Module._duvo_session_list());
  } catch (e) {
    return [];
  }
  return text.split('\n').filter((line) => line !== '').map((line) => {
    const [name, kind, start, length, ended, saved] = line.split('\t');
    return { name, kind: Number(kind), start: Number(start), lengthMs: Number(length),
             ended: ended === '1', saved: Number(saved) };
  });
}

// Sets up the Module and then loads the program's script, which takes it up.
export function startProgram() {
  const args = startArguments();
  const fetched = PICTURES.map((name) =>
    fetch(name).then((r) => (r.ok ? r.arrayBuffer() : null), () => null));

  window.Module = {
    duvoWeb: web,
    arguments: args,
    print: (text) => console.log(text),
    printErr: (text) => {
      noteError(text);
      console.warn(text);
    },
    // A browser test asks for every frame's hash by an array of its own, set before
    // the page loads; nothing is noted otherwise.
    onRuntimeInitialized: () => {
      if (!Array.isArray(window.duvoFrameHashes)) return;
      Module.duvoFrames = window.duvoFrameHashes;
      Module._duvo_watch_frames();
    },
    preRun: [() => {
      mountStorage(Module, () => {
        watchStorageRoom();
        rescueKept();
        offerKept(args.length > 0);
      });
      Module.addRunDependency('duvo-pictures');
      Promise.all(fetched).then((buffers) => {
        Module.FS.mkdirTree(DATA_DIR);
        // A picture that did not come is left missing: the program says which.
        buffers.forEach((b, i) => {
          if (b !== null) Module.FS.writeFile(DATA_DIR + '/' + PICTURES[i], new Uint8Array(b));
        });
        Module.removeRunDependency('duvo-pictures');
      });
    }],
    onExit: endRun,
    onAbort: abortRun,
  };

  // A read-only view for tests and the curious: the page shown, as colour indices,
  // and the palette in force (6-bit components).
  window.duvo = {
    pixels: () => (shownAt ? Module.HEAPU8.slice(shownAt, shownAt + W * H) : null),
    palette: () => (paletteAt ? Module.HEAPU8.slice(paletteAt, paletteAt + 768) : null),
    ended: hasEnded,
    pictures: () => storedNames(),
    kept: () => keptNames(),
    storageFull,
    offlineVersion,
  };

  // The program's script must find the Module above, so it is loaded only now (the
  // page preloads it meanwhile).
  const script = document.createElement('script');
  script.src = 'duvo.js';
  document.body.appendChild(script);
}

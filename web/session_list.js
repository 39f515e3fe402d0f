// The page's sessions in the sheet: every run the program recorded into the browser's
// storage, the running one among them, as the program's own reader finds them (the
// date it started, its length, the pictures it saved), each with Replay, Time-lapse,
// Download and Remove. The running run's own is never removed.
import { canvas } from './canvas.js';
import { say } from './bar_status.js';
import { KEPT_DIR } from './kept_canvases.js';
import { ownSessionPath, runFiles, sessionList } from './program.js';
import { startReplay } from './replay.js';
import { fileSystem, offerDownload, persist } from './saved_pictures.js';
import { timelapseOf } from './timelapse.js';

// Where the program keeps its sessions, under its state directory.
export const SESSIONS_DIR = KEPT_DIR + '/sessions';

const list = document.getElementById('sessions');
const label = document.getElementById('sessions-label');
const sheet = document.getElementById('sheet');

function two(n) {
  return String(n).padStart(2, '0');
}

function when(start) {
  return new Date(start * 1000).toLocaleString(undefined, {
    month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' });
}

function span(ms) {
  const s = Math.floor(ms / 1000);
  const hours = Math.floor(s / 3600);
  return (hours > 0 ? hours + ':' + two(Math.floor(s / 60) % 60) : String(Math.floor(s / 60))) +
         ':' + two(s % 60);
}

// The download's name: the session's date, and its number within that second.
export function downloadName(entry) {
  if (entry.kind !== 1) return 'duvo-' + entry.name;
  const d = new Date(entry.start * 1000);
  const again = /-(\d+)\.duvo$/.exec(entry.name.replace(/^session-\d{8}-\d{6}/, ''));
  return `duvo-${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}-` +
         `${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}` +
         (again ? '-' + again[1] : '') + '.duvo';
}

function button(text, title, act) {
  const b = document.createElement('button');
  b.type = 'button';
  b.textContent = text;
  b.title = title;
  b.addEventListener('click', () => act(b));
  return b;
}

// Removes the session file at path, and from the browser's storage: if the storage
// does not take the change the file is put back, so nothing is left half removed.
function removeSession(path, name) {
  const FS = fileSystem();
  let bytes = null;
  try {
    bytes = FS.readFile(path);
    FS.unlink(path);
  } catch (e) {
    say('The session ' + name + ' could not be removed.');
    showSessions();
    return;
  }
  showSessions();
  persist(() => say('Removed the session of ' + name + '.'), () => {
    try {
      FS.writeFile(path, bytes);
    } catch (e) {
      // Still in the storage, as it was: the next visit lists it again.
    }
    say('The session of ' + name + ' could not be removed: the browser\'s storage did not take the change.');
    showSessions();
  });
}

function describe(entry, own) {
  if (entry.kind !== 1) {
    return entry.name + (entry.kind === 2 ? ': empty, no run recorded' : ': not a session file');
  }
  const saved = entry.saved === 0 ? 'no pictures saved'
                                  : entry.saved === 1 ? '1 picture saved' : `${entry.saved} pictures saved`;
  const length = own ? span(Math.max(0, Date.now() - entry.start * 1000)) + ' so far'
                     : span(entry.lengthMs) + (entry.ended ? '' : ', cut short');
  return `${when(entry.start)}, ${length}, ${saved}` + (own ? ' (this run)' : '');
}

export function showSessions() {
  const own = ownSessionPath();
  const entries = sessionList();
  label.hidden = entries.length === 0;
  list.replaceChildren(...entries.map((entry) => {
    const path = SESSIONS_DIR + '/' + entry.name;
    const isOwn = path === own;
    const item = document.createElement('li');
    item.dataset.name = entry.name;
    const text = document.createElement('span');
    text.textContent = describe(entry, isOwn);
    item.append(text);
    const of = entry.kind === 1 ? when(entry.start) : entry.name;
    if (entry.kind === 1) {
      item.append(button('Replay', 'Replay the run of ' + of + ' in the canvas', () => {
        // The running run's record is written out up to now first.
        if (isOwn) ownSessionPath();
        startReplay(fileSystem().readFile(path), of, isOwn);
      }));
      item.append(button('Time-lapse', 'Download the run of ' + of + ' as an animated GIF', (b) => {
        if (isOwn) ownSessionPath();
        timelapseOf(runFiles(path), b);
      }));
    }
    item.append(button('Download', 'Download the session file of ' + of, () => {
      if (isOwn) ownSessionPath();
      offerDownload(fileSystem().readFile(path), downloadName(entry), 'application/x-duvo-session');
      canvas.focus({ preventScroll: true });
    }));
    const remove = button('Remove', isOwn ? 'The running run\'s session stays while it runs'
                                          : 'Remove the session of ' + of, () => removeSession(path, of));
    remove.disabled = isOwn;
    item.append(remove);
    return item;
  }));
}

export function startSessionList() {
  // Read afresh each time the bar's "Pictures" opens the sheet (the running run's
  // record grows); the sheet opened for a kept canvas's offer alone stays as small.
  document.getElementById('lists').addEventListener('click', () => {
    if (!sheet.hidden) showSessions();
  });
}

// Room in the browser's storage: the page asks the browser to keep its storage
// (navigator.storage.persist), and once the storage has too little room left, or a
// write to it failed for want of room, a save is refused ("not saved...") and the
// bar says why, rather than the picture seeming saved and then being lost.
import { say } from './bar_status.js';
import { STORE, fileSystem } from './store.js';

// The program's budgets (state/budgets.h), given when its display opens.
let reserve = 1 << 20, fileLimit = 8 << 20;
let full = false;
// The file system's own code for a device with no room left.
const ENOSPC = 51;

export function setStorageBudgets(reserveBytes, fileLimitBytes) {
  reserve = reserveBytes;
  fileLimit = fileLimitBytes;
  checkRoom();
}

export function fileLimitBytes() {
  return fileLimit;
}

export function storageFull() {
  return full;
}

function kib(bytes) {
  return Math.max(0, Math.floor(bytes / 1024)) + ' KiB';
}

function becomeFull(why) {
  // Said as the storage fills, not again at every write out while it stays full (a
  // run's record goes out every two seconds), so what the bar said since stays.
  if (full) return;
  full = true;
  say('The browser\'s storage is full (' + why + '): pictures cannot be saved here ' +
      'until room is made (remove pictures or other sites\' data in the browser\'s ' +
      'settings).');
}

// Asks the browser how much room is left; a failed write says so too (noteFailure).
export function checkRoom() {
  if (!navigator.storage || !navigator.storage.estimate) return Promise.resolve();
  return navigator.storage.estimate().then(({ usage, quota }) => {
    const left = quota - usage;
    if (left < reserve) {
      becomeFull(kib(left) + ' left of ' + kib(quota));
    } else if (full) {
      full = false;
      say('The browser\'s storage has room again.');
    }
  }, () => {});
}

// A write out to IndexedDB that failed: for want of room, saving stops.
export function noteFailure(error) {
  const text = String(error && (error.name || error.message || error));
  if (/quota/i.test(text) || /quota/i.test(String(error))) becomeFull('a write was refused');
}

// Once full, a write into the user's pictures (a save, a file brought in) fails as
// it would on a full disk; the program's kept canvases, which replace each other,
// still go through.
function guardWrites(FS) {
  const write = FS.write;
  FS.write = function (stream) {
    const path = stream && stream.path;
    if (full && typeof path === 'string' && path.startsWith(STORE + '/') &&
        path.indexOf('/', STORE.length + 1) < 0) {
      throw new FS.ErrnoError(ENOSPC);
    }
    return write.apply(this, arguments);
  };
}

export function startStorageRoom() {
  if (navigator.storage && navigator.storage.persist) {
    navigator.storage.persisted().then((already) => already || navigator.storage.persist())
      .catch(() => {});
  }
}

// Once the program's file system exists (after the storage is read in).
export function watchStorageRoom() {
  const FS = fileSystem();
  if (FS !== null) guardWrites(FS);
  checkRoom();
}

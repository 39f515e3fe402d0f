// The user's pictures, kept in the browser's storage (IndexedDB under the program's
// file system): the directory the program runs in, written out after each save, and
// listed in the bar with a download link each.
import { canvas } from './canvas.js';
import { say } from './bar_status.js';
import { checkRoom, noteFailure } from './storage_room.js';
import { STORE, fileSystem, setFileSystem } from './store.js';

export { STORE, fileSystem };

const savedList = document.getElementById('saved');
let FS = null;

export function storedNames() {
  if (FS === null) return [];
  let names = [];
  try {
    names = FS.readdir(STORE);
  } catch (e) {
    return [];
  }
  return names.filter((n) => !n.startsWith('.') && FS.isFile(FS.stat(STORE + '/' + n).mode))
      .sort();
}

// Offers bytes to the browser as a download called name.
export function offerDownload(bytes, name, type = 'application/octet-stream') {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

function download(name) {
  offerDownload(FS.readFile(STORE + '/' + name), name);
}

export function showList() {
  savedList.replaceChildren(...storedNames().map((name) => {
    const item = document.createElement('li');
    const link = document.createElement('a');
    link.href = '#';
    link.textContent = name;
    link.title = 'Download ' + name;
    link.addEventListener('click', (e) => {
      e.preventDefault();
      download(name);
      canvas.focus();
    });
    item.appendChild(link);
    return item;
  }));
}

// Writes the storage out to IndexedDB; writes asked for meanwhile follow it. kept,
// when given, is called once a write that began after the call has succeeded, and
// failed, when given, once such a write has failed.
let syncing = false, syncAgain = false;
let waiting = [];
export function persist(kept = null, failed = null) {
  if (FS === null) return;
  if (kept !== null || failed !== null) waiting.push({ kept, failed });
  if (syncing) {
    syncAgain = true;
    return;
  }
  syncing = true;
  const these = waiting;
  waiting = [];
  FS.syncfs(false, (error) => {
    syncing = false;
    if (error) {
      say('The browser did not keep the pictures: ' + error);
      noteFailure(error);
      for (const { failed } of these) if (failed !== null) failed();
    } else {
      checkRoom();
      for (const { kept } of these) if (kept !== null) kept();
    }
    if (syncAgain) {
      syncAgain = false;
      persist();
    }
  });
}

// A save ends in a rename over its name (the temporary file and rename of every
// save): that is when a picture is whole, so it is kept and offered then.
function watchSaves() {
  const rename = FS.rename;
  FS.rename = function (from, to) {
    const result = rename.apply(this, arguments);
    const slash = to.lastIndexOf('/');
    const dir = slash > 0 ? to.slice(0, slash) : (slash === 0 ? '/' : FS.cwd());
    const name = to.slice(slash + 1);
    setTimeout(() => {
      // The program's own files (its kept canvases) are written out when it says.
      if (dir === STORE) persist();
      showList();
      if (dir === STORE && !name.startsWith('.')) {
        say('Saved ' + name + '.');
        download(name);
      }
    }, 0);
    return result;
  };
}

// Before the program's main: mounts the storage and reads it in, then sets the
// program's home inside it and calls read. module is the program's Module, holding
// a run dependency until the storage is read.
export function mountStorage(module, read = () => {}) {
  FS = module.FS;
  setFileSystem(FS);
  FS.mkdir(STORE);
  FS.mount(FS.filesystems.IDBFS, {}, STORE);
  module.addRunDependency('duvo-store');
  FS.syncfs(true, (error) => {
    if (error) say('The browser\'s storage could not be read: ' + error);
    FS.chdir(STORE);
    // Files the program keeps of its own go under the same directory.
    module.ENV.HOME = STORE;
    module.ENV.XDG_STATE_HOME = STORE + '/.state';
    watchSaves();
    showList();
    read();
    module.removeRunDependency('duvo-store');
  });
}

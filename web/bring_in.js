// Files brought into the page, with the bar's "Open" or dropped onto the canvas:
// copied into storage and handed to the program, which loads each as the load
// command would; a session file (known by its first bytes) is replayed instead.
import { canvas } from './canvas.js';
import { say } from './bar_status.js';
import { putDroppedFile } from './program_input.js';
import { replaying, startReplay } from './replay.js';
import { looksLikeSession, notASession } from './session_file.js';
import { STORE, fileSystem, persist, showList } from './saved_pictures.js';
import { fileLimitBytes, storageFull } from './storage_room.js';

// A name for a file brought in: its base name, without anything a path would
// take apart; another file of that name already kept is never written over.
function storageName(FS, name, bytes) {
  let base = name.replace(/^.*[\\/]/, '').replace(/[\u0000-\u001f]/g, '');
  if (base === '' || base === '.' || base === '..' || base.startsWith('.')) {
    base = 'picture' + base.replace(/^\.+/, '.');
  }
  const dot = base.lastIndexOf('.');
  const stem = dot > 0 ? base.slice(0, dot) : base;
  const ext = dot > 0 ? base.slice(dot) : '';
  for (let n = 1; ; ++n) {
    const candidate = n === 1 ? base : stem + '-' + n + ext;
    const path = STORE + '/' + candidate;
    let old = null;
    try {
      old = FS.readFile(path);
    } catch (e) {
      return candidate;
    }
    if (old.length === bytes.length && old.every((b, i) => b === bytes[i])) {
      return candidate;
    }
  }
}

// Copies the bytes of a file called name into storage, under a name of their own;
// the path, or null (and the bar says why) when storage has no room.
export function storeFile(name, bytes) {
  const FS = fileSystem();
  const kept = storageName(FS, name, bytes);
  const path = STORE + '/' + kept;
  // The same bytes kept already under that name are not written again.
  if (!FS.analyzePath(path).exists) {
    try {
      FS.writeFile(path, bytes);
    } catch (e) {
      try {
        FS.unlink(path);
      } catch (gone) {
        // Nothing of it was made.
      }
      if (!storageFull()) say(name + ' could not be kept; not opened.');
      return null;
    }
  }
  persist();
  showList();
  return path;
}

// A session (or a file named like one) is replayed, or the bar says why not; a
// picture is opened, except during a replay. True when it is for the program.
export function takenAsSession(name, bytes) {
  if (looksLikeSession(bytes)) {
    startReplay(bytes, name);
    return false;
  }
  if (/\.duvo$/i.test(name)) {
    say(notASession(name));
    return false;
  }
  if (replaying()) {
    say(name + ' is not opened during a replay: End it first.');
    return false;
  }
  return true;
}

// Copies file (a File or Blob with a name) into storage and has the program open it.
export function bringIn(file) {
  const FS = fileSystem();
  if (!file || FS === null) return;
  if (file.size > fileLimitBytes()) {
    say(file.name + ' is larger than ' + (fileLimitBytes() >> 20) + ' MiB; not opened.');
    return;
  }
  file.arrayBuffer().then((buffer) => {
    const bytes = new Uint8Array(buffer);
    if (!takenAsSession(file.name, bytes)) return;
    const path = storeFile(file.name, bytes);
    if (path === null) return;
    const name = path.slice(STORE.length + 1);
    if (!putDroppedFile(path)) {
      say(name + ' is kept, but too many files wait to be opened.');
      return;
    }
    say('Opening ' + name + '.');
  }, () => say(file.name + ' could not be read; not opened.'));
}

export function startBringIn() {
  const chooser = document.getElementById('chooser');
  document.getElementById('open').addEventListener('click', () => chooser.click());
  chooser.addEventListener('change', () => {
    bringIn(chooser.files[0]);
    chooser.value = '';
    canvas.focus();
  });
  // The replay's canvas lies over the page's while a session plays.
  for (const target of [canvas, document.getElementById('replay-screen')]) {
    target.addEventListener('dragover', (e) => {
      e.preventDefault();
      e.dataTransfer.dropEffect = 'copy';
    });
    target.addEventListener('drop', (e) => {
      e.preventDefault();
      if (target === canvas) canvas.focus();
      bringIn(e.dataTransfer.files[0]);
    });
  }
}

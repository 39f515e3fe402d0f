// At start, before anything is offered: what an earlier visit left half done is made
// whole or removed. The temporary file of a keep cut short (the program's
// .unsaved-PID.pcx, or a kept canvas's NAME.XXXXXX while it was written over) becomes
// the kept canvas it was to be when its picture is whole, and goes when it is not;
// the page's own copy of a canvas painted inside a tool (canvas_copy.js) becomes
// that run's kept canvas (or a new one), unless a kept canvas already holds it.
import { decodePcx } from './pcx.js';
import { KEPT_DIR, keptNameFor } from './kept_canvases.js';
import { allowCopies, readCopy, removeCopy } from './canvas_copy.js';
import { fileSystem, persist } from './saved_pictures.js';

// A new kept canvas's temporary name, and a kept canvas's own temporary when it is
// written over (the atomic writer's six characters after its name).
const STAGED = /^\.unsaved-\d+\.pcx(?:\.[A-Za-z0-9]{6})?$/;
const REWRITE = /^(unsaved-\d{8}-\d{6}(?:-[1-9]\d{0,2})?\.pcx)\.[A-Za-z0-9]{6}$/;

function read(FS, path) {
  try {
    return FS.readFile(path);
  } catch (e) {
    return null;
  }
}

function samePicture(a, b) {
  return a !== null && b !== null && a.pixels.every((v, i) => v === b.pixels[i]) &&
    a.palette.every((v, i) => v === b.palette[i]);
}

function rescueTemporaries(FS) {
  let names = [];
  try {
    names = FS.readdir(KEPT_DIR);
  } catch (e) {
    return false;
  }
  let changed = false;
  for (const name of names) {
    const staged = STAGED.test(name), rewrite = REWRITE.exec(name);
    if (!staged && !rewrite) continue;
    const path = KEPT_DIR + '/' + name;
    const bytes = read(FS, path);
    changed = true;
    if (bytes === null || decodePcx(bytes) === null) {
      FS.unlink(path);
      continue;
    }
    const when = new Date(FS.stat(path).mtime);
    FS.rename(path, KEPT_DIR + '/' + (rewrite ? rewrite[1] : keptNameFor(FS, when)));
  }
  return changed;
}

function base64Bytes(text) {
  return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
}

// Whether a kept canvas was written after the moment at (ms since 1970).
function keptSince(FS, at) {
  let names = [];
  try {
    names = FS.readdir(KEPT_DIR);
  } catch (e) {
    return false;
  }
  return names.some((name) => /^unsaved-.*\.pcx$/.test(name) &&
    new Date(FS.stat(KEPT_DIR + '/' + name).mtime).getTime() > at);
}

// The copy made a kept canvas; false when there was none to take in.
function rescueCopy(FS, copy) {
  if (copy === null || typeof copy.pcx !== 'string') return false;
  let bytes = null;
  try {
    bytes = base64Bytes(copy.pcx);
  } catch (e) {
    return true;
  }
  const picture = decodePcx(bytes);
  if (picture === null) return true;
  const own = typeof copy.path === 'string' && copy.path.startsWith(KEPT_DIR + '/unsaved-') &&
    read(FS, copy.path) !== null ? copy.path : null;
  if (own !== null && samePicture(decodePcx(read(FS, own)), picture)) return true;
  // A canvas kept after the copy was made holds the later work: the copy goes.
  if (keptSince(FS, copy.at)) return true;
  FS.mkdirTree(KEPT_DIR);
  FS.writeFile(own ?? KEPT_DIR + '/' + keptNameFor(FS, new Date(copy.at)), bytes);
  return true;
}

// Once the storage is read in. The copy leaves localStorage only once IndexedDB
// holds what was made of it.
export function rescueKept() {
  const FS = fileSystem();
  if (FS === null) return;
  const copy = readCopy();
  let changed = false;
  try {
    changed = rescueTemporaries(FS);
    changed = rescueCopy(FS, copy) || changed;
  } catch (e) {
    // Left as it is, to try again at the next visit; this visit copies nothing over it.
    return;
  }
  if (!changed) {
    allowCopies();
    return;
  }
  persist(() => {
    if (copy !== null) removeCopy(copy);
    allowCopies();
  });
}

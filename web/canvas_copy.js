// The page's own copy of a canvas painted inside a tool, where no step has ended to
// keep it: the canvas as it stands and its palette, as a PCX, written synchronously
// to localStorage when the tab is hidden, frozen or closed (IndexedDB's writes may
// not finish then), and every few seconds while it is painted on. The next visit
// makes it a kept canvas (kept_rescue.js).
import { W, H } from './canvas.js';
import { encodePcx } from './pcx.js';
import { ownKeptPath } from './kept_canvases.js';
import { hasEnded } from './run_end.js';

export const COPY_KEY = 'duvo-canvas-copy';

// Copies start once the program runs and an earlier visit's copy is kept in
// IndexedDB, so none is written over or removed before then.
let started = false, allowed = false;
let shownSince = false;
let lastWritten = null;

function base64(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 8192) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return btoa(text);
}

// The copy as stored: when it was made, this run's kept canvas then (null before
// its first step), and the picture's bytes.
export function readCopy() {
  try {
    const text = localStorage.getItem(COPY_KEY);
    return text === null ? null : JSON.parse(text);
  } catch (e) {
    return null;
  }
}

export function removeCopy(copy) {
  try {
    const now = readCopy();
    if (now !== null && now.at === copy.at && now.pcx === copy.pcx) localStorage.removeItem(COPY_KEY);
  } catch (e) {
    // Taken in already; the next visit finds it again and finds it kept.
  }
}

// Writes the canvas as it stands, or removes this run's copy once no unsaved work is
// on it (a save, the title). Called while the program sleeps.
export function writeCopy() {
  shownSince = false;
  if (!started || !allowed || hasEnded() || !window.Module || !Module._duvo_canvas_copy) return;
  const at = Module._duvo_canvas_copy();
  try {
    if (at === 0) {
      if (lastWritten !== null && lastWritten !== '') localStorage.removeItem(COPY_KEY);
      lastWritten = '';
      return;
    }
    const pixels = Module.HEAPU8.subarray(at, at + W * H);
    const palette = Module.HEAPU8.subarray(at + W * H, at + W * H + 768);
    const path = ownKeptPath();
    const pcx = base64(encodePcx(pixels, palette));
    if (lastWritten === path + pcx) return;
    localStorage.setItem(COPY_KEY, JSON.stringify({ at: Date.now(), path, pcx }));
    lastWritten = path + pcx;
  } catch (e) {
    // No local storage, or no room in it: the keep after each step still stands.
  }
}

// Writes the copy once the program next sleeps (it is running now).
export function writeCopySoon() {
  setTimeout(writeCopy, 0);
}

// The program presented something: the canvas may have changed.
export function noteShown() {
  shownSince = true;
}

// Once what an earlier visit left is kept (kept_rescue.js).
export function allowCopies() {
  allowed = true;
}

// Once the program's script is running.
export function startCanvasCopy() {
  if (started) return;
  started = true;
  const every = Module._duvo_canvas_copy_ms ? Module._duvo_canvas_copy_ms() : 3000;
  setInterval(() => {
    if (shownSince) writeCopy();
  }, every);
}

export function watchPageEnd() {
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') writeCopy();
  });
  document.addEventListener('freeze', writeCopy);
  window.addEventListener('pagehide', writeCopy);
}

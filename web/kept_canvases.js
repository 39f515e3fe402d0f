// Canvases the program kept with unsaved work, in its state directory inside the
// page's storage: written out to IndexedDB soon after every step, offered again on
// the next visit ("Open it" starts the program with that canvas, as --recover
// does), and listed in the bar, each to open (as a dropped file) or download.
import { canvas } from './canvas.js';
import { say } from './bar_status.js';
import { closeSheet, offerAnswered, openSheet } from './sheet.js';
import { putDroppedFile } from './program_input.js';
import { STORE, fileSystem, offerDownload, persist } from './saved_pictures.js';

export const KEPT_DIR = STORE + '/.state/duvo';
const KEPT_NAME = /^unsaved-(\d{4})(\d\d)(\d\d)-(\d\d)(\d\d)(\d\d)(?:-([1-9]\d{0,2}))?\.pcx$/;
// The newest kept canvas already offered and answered (localStorage), and the one
// the next run is to open (sessionStorage, read once as the run starts).
const ANSWERED = 'duvo-kept-answered';
const OPEN_NEXT = 'duvo-kept-open';

// This run's own kept canvas, once the program names it: not one of earlier runs.
let ownPath = null;
let syncTimer = 0, lastSync = -Infinity;

function order(name) {
  const m = KEPT_NAME.exec(name);
  if (!m) return null;
  return m.slice(1, 7).join('') + String(m[7] ? Number(m[7]) : 1).padStart(3, '0');
}

export function keptDate(name) {
  const m = KEPT_NAME.exec(name).slice(1, 7).map(Number);
  return new Date(m[0], m[1] - 1, m[2], m[3], m[4], m[5]);
}

// The kept canvases of earlier runs, newest first.
export function keptNames() {
  const FS = fileSystem();
  if (FS === null) return [];
  let names = [];
  try {
    names = FS.readdir(KEPT_DIR);
  } catch (e) {
    return [];
  }
  return names.filter((n) => order(n) !== null && KEPT_DIR + '/' + n !== ownPath)
      .sort((a, b) => (order(a) < order(b) ? 1 : -1));
}

// This run's own kept canvas, or null before its first step.
export function ownKeptPath() {
  return ownPath;
}

// A free kept canvas's name for a canvas of date, as the program names them.
export function keptNameFor(FS, date) {
  const two = (n) => String(n).padStart(2, '0');
  const stamp = String(date.getFullYear()) + two(date.getMonth() + 1) + two(date.getDate()) + '-' +
    two(date.getHours()) + two(date.getMinutes()) + two(date.getSeconds());
  for (let n = 1; n < 1000; ++n) {
    const name = 'unsaved-' + stamp + (n === 1 ? '' : '-' + n) + '.pcx';
    if (!FS.analyzePath(KEPT_DIR + '/' + name).exists) return name;
  }
  return 'unsaved-' + stamp + '-999.pcx';
}

function when(name) {
  return keptDate(name).toLocaleString(undefined, {
    month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' });
}

export function showKept() {
  const list = document.getElementById('kept');
  const names = keptNames();
  document.getElementById('kept-label').hidden = names.length === 0;
  list.replaceChildren(...names.map((name) => {
    const path = KEPT_DIR + '/' + name;
    const item = document.createElement('li');
    const open = document.createElement('button');
    open.type = 'button';
    open.textContent = when(name);
    open.title = 'Open the canvas kept on ' + when(name) + ' (one step to undo)';
    open.dataset.name = name;
    open.addEventListener('click', () => {
      closeSheet();
      if (!putDroppedFile(path)) say('Too many files wait to be opened.');
    });
    const link = document.createElement('a');
    link.href = '#';
    link.textContent = '↓';
    link.title = 'Download ' + name;
    link.addEventListener('click', (e) => {
      e.preventDefault();
      offerDownload(fileSystem().readFile(path), name);
      canvas.focus();
    });
    item.append(open, link);
    return item;
  }));
}

// The program kept (or removed) the file at path: IndexedDB gets it within ms, and
// steps that come quicker share one write.
export function keepFile(path, ms) {
  if (path.startsWith(KEPT_DIR + '/')) {
    let there = true;
    try {
      fileSystem().stat(path);
    } catch (e) {
      there = false;
    }
    ownPath = there ? path : null;
  }
  if (syncTimer) return;
  const delay = Math.max(0, lastSync + ms - performance.now());
  syncTimer = setTimeout(() => {
    syncTimer = 0;
    lastSync = performance.now();
    persist();
  }, delay);
}

// The arguments the program starts with: the kept canvas "Open it" asked for.
export function startArguments() {
  let path = null;
  try {
    path = sessionStorage.getItem(OPEN_NEXT);
    sessionStorage.removeItem(OPEN_NEXT);
  } catch (e) {
    return [];
  }
  return path ? ['--', path] : [];
}

function answer(name) {
  try {
    localStorage.setItem(ANSWERED, name);
  } catch (e) {
    // Without local storage the offer comes again next time; nothing is lost.
  }
  document.getElementById('offer').hidden = true;
  offerAnswered();
}

// Once the storage is read in, before the program starts: offers the newest canvas
// kept by an earlier run, unless it was offered and answered already.
export function offerKept(openingOne) {
  showKept();
  const newest = keptNames()[0];
  let answered = null;
  try {
    answered = localStorage.getItem(ANSWERED);
  } catch (e) {
    answered = null;
  }
  if (openingOne || newest === undefined || (answered !== null && order(answered) !== null &&
                                              order(newest) <= order(answered))) {
    if (newest !== undefined) answer(newest);
    return;
  }
  document.getElementById('offer-text').textContent =
      'The picture you were painting on ' + when(newest) + ' was kept:';
  const offer = document.getElementById('offer');
  offer.dataset.name = newest;
  offer.hidden = false;
  openSheet(true);
  document.getElementById('offer-open').onclick = () => {
    answer(newest);
    try {
      sessionStorage.setItem(OPEN_NEXT, KEPT_DIR + '/' + newest);
    } catch (e) {
      say('The browser does not let the page open it; use the kept canvases in the bar.');
      return;
    }
    location.reload();
  };
  document.getElementById('offer-away').onclick = () => {
    answer(newest);
    canvas.focus();
  };
}

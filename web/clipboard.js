// Copy and paste. Paste (Ctrl+V over the page, or the bar's Paste) brings an image
// in as a dropped file: a PNG as it is, any other image the browser decodes first
// made a PNG here, so the program's own PNG reader puts it in the nearest colours.
// Copy asks the program for the canvas as painted (devices/web_device.cpp's copy
// request): as its own PNG where the page's build reads and writes PNG, else as a
// PCX that is made a PNG here. Where the browser refuses, the bar says so.
import { W, H, canvas } from './canvas.js';
import { say } from './bar_status.js';
import { bringIn } from './bring_in.js';
import { decodePcx } from './pcx.js';
import { noteInput } from './program_input.js';
import { fileSystem } from './saved_pictures.js';

// Outside the user's pictures: a copy is never kept in storage.
const COPY_PNG = '/tmp/duvo-copy.png', COPY_PCX = '/tmp/duvo-copy.pcx';
// How long a copy may wait for a menu to take it (a tool may be running).
const COPY_WAIT_MS = 10000;

let copyAsked = null;  // the path waiting for the program to take
let copyDone = null;   // resolves the copy with the file's bytes, or null

function refused(what, e) {
  const why = String(e && e.message ? e.message : e).replace(/[.\s]+$/, '');
  say('The browser refused ' + what + ': ' + why + '.');
}

// --- Paste -----------------------------------------------------------------------
function asPng(blob) {
  if (blob.type === 'image/png') return Promise.resolve(blob);
  return createImageBitmap(blob).then((bitmap) => {
    const work = new OffscreenCanvas(bitmap.width, bitmap.height);
    work.getContext('2d').drawImage(bitmap, 0, 0);
    bitmap.close();
    return work.convertToBlob({ type: 'image/png' });
  });
}

export function pasteBlob(blob) {
  asPng(blob).then((png) => {
    bringIn(new File([png], 'pasted.png', { type: 'image/png' }));
  }, () => say('The clipboard\'s image could not be read; nothing pasted.'));
}

function pasteFromClipboard() {
  if (!navigator.clipboard || !navigator.clipboard.read) {
    say('This browser lets the page read no image from the clipboard; use Ctrl+V.');
    return;
  }
  navigator.clipboard.read().then((items) => {
    for (const item of items) {
      const type = item.types.find((t) => t.startsWith('image/'));
      if (type) return item.getType(type).then(pasteBlob);
    }
    say('The clipboard holds no image; nothing pasted.');
  }, (e) => refused('to let the page read the clipboard', e));
}

function onPaste(e) {
  const files = Array.from((e.clipboardData && e.clipboardData.files) || []);
  const image = files.find((f) => f.type.startsWith('image/'));
  if (!image) {
    if (document.activeElement === canvas) say('The clipboard holds no image; nothing pasted.');
    return;
  }
  e.preventDefault();
  canvas.focus();
  pasteBlob(image);
}

// --- Copy ------------------------------------------------------------------------
// The program's answer: the file it wrote, or none when it could not.
function readCopy(path) {
  const FS = fileSystem();
  try {
    const bytes = FS.readFile(path);
    FS.unlink(path);
    return bytes;
  } catch (e) {
    return null;
  }
}

function pcxToPng(bytes) {
  const picture = decodePcx(bytes);
  if (picture === null) return Promise.reject(new Error('the canvas could not be read back'));
  const image = new ImageData(W, H);
  const to8 = (c) => Math.floor(c * 255 / 63);
  picture.pixels.forEach((v, i) => {
    const p = picture.palette.subarray(3 * v, 3 * v + 3);
    image.data.set([to8(p[0]), to8(p[1]), to8(p[2]), 255], 4 * i);
  });
  const work = new OffscreenCanvas(W, H);
  work.getContext('2d').putImageData(image, 0, 0);
  return work.convertToBlob({ type: 'image/png' });
}

function askProgram(path) {
  return new Promise((resolve) => {
    copyAsked = path;
    copyDone = resolve;
    noteInput();
  });
}

// The canvas as a PNG: the program's own when it writes PNG, else its PCX made one.
// Share takes it too.
export function canvasPng() {
  const timeout = new Promise((resolve, reject) => setTimeout(
    () => reject(new Error('no menu took the picture; leave the tool and try again')), COPY_WAIT_MS));
  const made = askProgram(COPY_PNG).then((png) => {
    if (png !== null && png[0] === 0x89 && png[1] === 0x50) return new Blob([png], { type: 'image/png' });
    return askProgram(COPY_PCX).then((pcx) => {
      if (pcx === null) throw new Error('the canvas could not be written');
      return pcxToPng(pcx);
    });
  });
  return Promise.race([made, timeout]).finally(() => {
    copyAsked = null;
    copyDone = null;
  });
}

function copy() {
  canvas.focus();
  if (!navigator.clipboard || !navigator.clipboard.write || !window.ClipboardItem) {
    say('This browser lets the page put no image on the clipboard.');
    return;
  }
  const png = canvasPng();
  // The item is handed over at once, within the click, with the picture to come.
  navigator.clipboard.write([new ClipboardItem({ 'image/png': png })])
    .then(() => say('The canvas is on the clipboard.'),
          (e) => png.then(() => refused('to let the page write to the clipboard', e),
                          (why) => say('Not copied: ' + why.message + '.')));
}

// The program's side: the path to write the copy to, then the file written there.
export function takeCopyRequest() {
  const path = copyAsked;
  copyAsked = null;
  return path;
}

export function copyWritten(path) {
  if ((path !== COPY_PNG && path !== COPY_PCX) || copyDone === null) return false;
  copyDone(readCopy(path));
  return true;
}

export function startClipboard() {
  document.getElementById('copy').addEventListener('click', copy);
  document.getElementById('paste').addEventListener('click', () => {
    canvas.focus();
    pasteFromClipboard();
  });
  document.addEventListener('paste', onPaste);
}

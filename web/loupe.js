// The loupe: while a finger is down on the canvas, the pixels under it, magnified,
// show above it with the point marked, so a person sees where the stroke starts and
// goes, which the finger itself hides.
import { W, H, canvas } from './canvas.js';

// Page pixels across the loupe, and CSS pixels a page pixel takes in it (at least 4
// times the canvas's own scale).
const SPAN = 15, LEAST = 6;
// How far above the finger's point it stands, CSS pixels.
const ABOVE = 48;

const loupe = document.getElementById('loupe');
const g = loupe.getContext('2d');
let finger = null;  // { id, x, y } in page pixels, with the client point
let due = false;

function render() {
  due = false;
  if (finger === null) return;
  const box = canvas.getBoundingClientRect();
  const scale = Math.max(LEAST, 4 * box.width / W);
  const size = SPAN * scale;
  const ratio = window.devicePixelRatio || 1;
  if (loupe.width !== Math.round(size * ratio)) {
    loupe.width = loupe.height = Math.round(size * ratio);
    loupe.style.width = loupe.style.height = size + 'px';
  }
  const left = Math.min(Math.max(finger.clientX - size / 2, 0), innerWidth - size);
  const over = finger.clientY - ABOVE - size;
  // Above the finger, or beside it when the screen's top is too near.
  loupe.style.left = (over >= 0 ? left : (finger.clientX + ABOVE + size <= innerWidth
    ? finger.clientX + ABOVE : finger.clientX - ABOVE - size)) + 'px';
  loupe.style.top = Math.max(0, over) + 'px';
  loupe.hidden = false;
  const k = loupe.width / SPAN, half = (SPAN - 1) / 2;
  g.imageSmoothingEnabled = false;
  g.fillStyle = '#000';
  g.fillRect(0, 0, loupe.width, loupe.height);
  const x0 = finger.x - half, y0 = finger.y - half;
  const sx = Math.max(0, x0), sy = Math.max(0, y0);
  const sw = Math.min(W, x0 + SPAN) - sx, sh = Math.min(H, y0 + SPAN) - sy;
  g.drawImage(canvas, sx, sy, sw, sh, (sx - x0) * k, (sy - y0) * k, sw * k, sh * k);
  // The point: its pixel framed in black and white.
  g.lineWidth = Math.max(1, k / 6);
  g.strokeStyle = '#000';
  g.strokeRect(half * k, half * k, k, k);
  g.strokeStyle = '#fff';
  g.strokeRect(half * k - g.lineWidth, half * k - g.lineWidth, k + 2 * g.lineWidth, k + 2 * g.lineWidth);
}

export function noteLoupe() {
  if (finger === null || due) return;
  due = true;
  requestAnimationFrame(render);
}

function follow(e) {
  if (e.pointerType !== 'touch') return;
  if (finger !== null && finger.id !== e.pointerId) return;
  const r = canvas.getBoundingClientRect();
  finger = {
    id: e.pointerId, clientX: e.clientX, clientY: e.clientY,
    x: Math.min(Math.max(Math.floor((e.clientX - r.left) * W / r.width), 0), W - 1),
    y: Math.min(Math.max(Math.floor((e.clientY - r.top) * H / r.height), 0), H - 1),
  };
  noteLoupe();
}

function lift(e) {
  if (finger === null || finger.id !== e.pointerId) return;
  finger = null;
  loupe.hidden = true;
}

export function startLoupe() {
  canvas.addEventListener('pointerdown', follow);
  canvas.addEventListener('pointermove', follow);
  canvas.addEventListener('pointerup', lift);
  canvas.addEventListener('pointercancel', lift);
}

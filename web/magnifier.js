// Targets a finger can hit: on a touch screen, while a menu strip is open (rows
// 201..211) or the palette panel is shown (the colour picker's, the prompt's), a
// magnified copy of it, the program's own pixels, lies across the stage beside the
// canvas, cut into as many bands as it takes for a strip's row to be 44 CSS pixels
// tall (a palette cell 8 wide). A finger on the copy is a finger at the matching
// point of the canvas. The canvas never moves for it: the copy goes where the stage
// has room, else over the part of the canvas away from what it copies.
import { W, canvas, stage } from './canvas.js';
import { takeFocus } from './keyboard_field.js';
import { keepAt } from './pointer_events.js';
import { PHASE } from './program_input.js';
import { hasEnded } from './run_end.js';

// What is copied, in page pixels, and the least CSS pixels a page pixel takes.
const REGIONS = {
  1: { x0: 0, y0: 201, w: W, h: 11, least: 44 / 11, near: 'bottom' },
  2: { x0: 3, y0: 1, w: 313, h: 36, least: 8 / 4, near: 'top' },
};

const zoom = document.getElementById('zoom');
const g = zoom.getContext('2d');
let touchSeen = false, due = false;
// The copy as laid out: its region, bands, band width in page pixels and scale.
let shown = null;

const coarse = () => window.matchMedia && window.matchMedia('(pointer: coarse)').matches;

function targets() {
  if (hasEnded() || !window.Module || !Module._duvo_shown_targets) return 0;
  return Module._duvo_shown_targets();
}

// The bands of region r across a stage width wide: the fewest that give each page
// pixel its least size.
export function bandsOf(r, wide) {
  const bands = Math.max(1, Math.ceil(r.w * r.least / wide));
  const bandW = Math.ceil(r.w / bands);
  return { bands, bandW, scale: wide / bandW };
}

function hide() {
  if (shown === null) return;
  shown = null;
  zoom.hidden = true;
}

function render() {
  due = false;
  const which = (touchSeen || coarse()) ? targets() : 0;
  if (which === 0) {
    hide();
    return;
  }
  const r = REGIONS[which];
  const area = stage.getBoundingClientRect();
  const box = canvas.getBoundingClientRect();
  const { bands, bandW, scale } = bandsOf(r, area.width);
  const height = bands * r.h * scale;
  // Beside the canvas where the stage has room, else over the canvas's far side.
  let top;
  if (r.near === 'bottom') top = box.top - area.top >= height ? box.top - area.top - height : 0;
  else top = area.bottom - box.bottom >= height ? box.bottom - area.top : area.height - height;
  const ratio = window.devicePixelRatio || 1;
  const layout = `${which} ${area.width} ${top}`;
  if (shown === null || shown.layout !== layout) {
    zoom.width = Math.round(area.width * ratio);
    zoom.height = Math.round(height * ratio);
    zoom.style.width = area.width + 'px';
    zoom.style.height = height + 'px';
    zoom.style.top = top + 'px';
    zoom.hidden = false;
    zoom.dataset.bands = String(bands);
    zoom.dataset.bandWidth = String(bandW);
    zoom.dataset.region = `${r.x0} ${r.y0} ${r.w} ${r.h}`;
  }
  shown = { layout, r, bandW, scale };
  g.imageSmoothingEnabled = false;
  g.fillStyle = '#000';
  g.fillRect(0, 0, zoom.width, zoom.height);
  const k = zoom.width / bandW;
  for (let b = 0; b < bands; ++b) {
    const x = r.x0 + b * bandW, w = Math.min(bandW, r.x0 + r.w - x);
    g.drawImage(canvas, x, r.y0, w, r.h, 0, Math.round(b * r.h * k), Math.round(w * k), Math.round(r.h * k));
  }
}

// The program presented, or the layout changed: the copy follows at the next frame.
export function noteMagnified() {
  if (due) return;
  due = true;
  requestAnimationFrame(render);
}

// A point of the copy as the page pixel it shows.
function pagePoint(e) {
  const q = zoom.getBoundingClientRect();
  const { r, bandW, scale } = shown;
  const band = Math.min(Math.floor((e.clientY - q.top) / (r.h * scale)), Math.ceil(r.w / bandW) - 1);
  const x = r.x0 + band * bandW + Math.floor((e.clientX - q.left) / scale);
  const y = r.y0 + Math.floor((e.clientY - q.top - band * r.h * scale) / scale);
  return [Math.min(x, r.x0 + r.w - 1), Math.min(Math.max(y, r.y0), r.y0 + r.h - 1)];
}

export function startMagnifier() {
  const seen = (e) => {
    const touch = e.pointerType === 'touch';
    if (touch !== touchSeen) {
      touchSeen = touch;
      noteMagnified();
    }
  };
  canvas.addEventListener('pointerdown', seen);
  const on = (type, phase) => zoom.addEventListener(type, (e) => {
    if (shown === null) return;
    if (type === 'pointerdown') {
      seen(e);
      zoom.setPointerCapture(e.pointerId);
      takeFocus();
      e.preventDefault();
    }
    keepAt(e, phase, ...pagePoint(e));
  });
  on('pointerdown', PHASE.down);
  on('pointermove', PHASE.move);
  on('pointerup', PHASE.up);
  on('pointercancel', PHASE.cancel);
  zoom.addEventListener('contextmenu', (e) => e.preventDefault());
  zoom.addEventListener('touchstart', (e) => e.preventDefault(), { passive: false });
  window.addEventListener('resize', noteMagnified);
}

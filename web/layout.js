// The canvas at the largest whole scale of device pixels that fits what the bar
// leaves, and full screen.
import { W, H, stage, canvas } from './canvas.js';

function layout() {
  const ratio = window.devicePixelRatio || 1;
  const area = stage.getBoundingClientRect();
  const scale = Math.max(1, Math.floor(Math.min(area.width * ratio / W,
                                                area.height * ratio / H)));
  canvas.style.width = (W * scale / ratio) + 'px';
  canvas.style.height = (H * scale / ratio) + 'px';
}

export function toggleFullScreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else if (document.documentElement.requestFullscreen) {
    // The whole page, so the bar and its controls stay.
    document.documentElement.requestFullscreen().catch(() => {});
  }
  canvas.focus();
}

export function startLayout() {
  window.addEventListener('resize', layout);
  // The bar may take more or less room (it wraps on a small screen) with no resize.
  if (window.ResizeObserver) new ResizeObserver(layout).observe(stage);
  document.addEventListener('fullscreenchange', layout);
  layout();
  document.getElementById('full').addEventListener('click', toggleFullScreen);
}

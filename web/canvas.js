// The canvas the program presents on, and the size of the program's page in pixels.
export const W = 320, H = 240;

export const stage = document.getElementById('stage');
export const canvas = document.getElementById('screen');
// Desynchronized: what the program presents reaches the screen without a new frame
// of the whole page (its paint and commit), most of the tab's work while painting.
export const context = canvas.getContext('2d', { alpha: false, desynchronized: true });

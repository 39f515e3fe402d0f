// The bar's status line: what the page has to tell the user, outside the canvas.
const status = document.getElementById('status');

export function say(text) {
  status.textContent = text;
}

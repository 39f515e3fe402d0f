// The bar's status: what the page has to tell the user, outside the canvas, and
// what the program says is in use: the colour, as a swatch with its number, and the
// name of the tool in use or of the strip button under the pointer.
const status = document.getElementById('status');
const swatch = document.getElementById('colour');
const swatchNumber = document.getElementById('colour-number');
const toolName = document.getElementById('tool');

export function say(text) {
  status.textContent = text;
  // A line cut short shows the whole of it when pointed at.
  status.title = text;
}

// What the bar says now.
export function saying() {
  return status.textContent;
}

// colour: its number 0..255; rgb: 0xRRGGBB in the palette in force.
export function showStatus(colour, rgb, name) {
  swatch.hidden = false;
  swatch.style.setProperty('--swatch', '#' + rgb.toString(16).padStart(6, '0'));
  swatchNumber.textContent = String(colour);
  swatch.title = 'The colour in use: ' + colour;
  toolName.textContent = name;
}

// Copy and paste: where the browser refuses the clipboard the bar says so; with it
// granted, a PNG pasted (the bar's Paste, Ctrl+V) loads as the same file dropped
// does, and Copy gives a PNG that decodes to the canvas.
const W = 320, H = 240;

async function status(page) {
  return page.locator('#status').textContent();
}

async function refusedCase(t) {
  const s = t.s;
  await s.page.evaluate(() => { document.getElementById('status').textContent = ''; });
  await s.page.click('#paste');
  await s.page.waitForFunction(() => document.getElementById('status').textContent !== '', null, { timeout: 8000 });
  const said = await status(s.page);
  t.check(/refused/.test(said), `with the clipboard refused the bar says "${said}"`);
  await s.page.focus('#screen');
}

// A small PNG of the browser's making in colours of the palette in force, as base64.
async function makePng(page) {
  return page.evaluate(async () => {
    const palette = window.duvo.palette();
    const work = new OffscreenCanvas(64, 48);
    const g = work.getContext('2d');
    for (let i = 0; i < 12; ++i) {
      const c = 16 + 7 * i;
      const [r, gr, b] = [0, 1, 2].map((k) => Math.floor(palette[3 * c + k] * 255 / 63));
      g.fillStyle = `rgb(${r}, ${gr}, ${b})`;
      g.fillRect((i % 4) * 16, Math.floor(i / 4) * 16, 16, 16);
    }
    const bytes = new Uint8Array(await (await work.convertToBlob({ type: 'image/png' })).arrayBuffer());
    let text = '';
    for (const b of bytes) text += String.fromCharCode(b);
    return btoa(text);
  });
}

async function putOnClipboard(page, png) {
  await page.bringToFront();
  await page.evaluate(async (b64) => {
    const blob = new Blob([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], { type: 'image/png' });
    await navigator.clipboard.write([new ClipboardItem({ 'image/png': blob })]);
  }, png);
}

// Waits for the page to say it opens a file, then for the menu to take it: the
// canvas it then shows, with the rows under the open strip as they were (the
// pictures brought in here are smaller than the strip's top).
const STRIP_TOP = 201, STRIP_BOTTOM = 211;
export async function opened(t, s, what) {
  await s.page.waitForFunction(() => /^Opening /.test(document.getElementById('status').textContent),
    null, { timeout: 8000 });
  await t.sleep(800);
  const shown = await s.pixels();
  t.check(shown !== null, `no canvas after ${what}`);
  const canvas = Uint8Array.from(s.canvas);
  for (let y = 0; y < H; ++y) {
    if (y >= STRIP_TOP && y <= STRIP_BOTTOM) continue;
    for (let x = 0; x < W; ++x) canvas[y * W + x] = shown[y * W + x];
  }
  return canvas;
}

export async function undoBackTo(t, s, canvas, now) {
  if (now.every((v, i) => v === canvas[i])) return;
  await s.page.focus('#screen');
  await s.page.keyboard.press('Control+z');
  s.canvas.set(canvas);
  await s.waitMenu(s.menu, 'the paste undone');
}

async function pasteCase(t) {
  const s = t.s;
  await t.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: t.url });
  const png = await makePng(s.page);
  await s.press(47, 4);
  const before = await s.wholeCanvas();
  const clear = () => s.page.evaluate(() => { document.getElementById('status').textContent = ''; });

  await putOnClipboard(s.page, png);
  await clear();
  await s.page.click('#paste');
  const pasted = await opened(t, s, 'the Paste button');
  t.check(pasted.some((v, i) => v !== before[i]), 'the pasted PNG left the canvas as it was');
  s.canvas.set(pasted);
  // The browser may encode a clipboard's image anew: the file kept is what came,
  // the same picture.
  const [kept, same] = await s.page.evaluate(async (b64) => {
    const file = window.Module.FS.readFile('/duvo/pasted.png');
    const rgba = async (bytes) => {
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const g = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
      g.drawImage(bitmap, 0, 0);
      return Array.from(g.getImageData(0, 0, bitmap.width, bitmap.height).data).join();
    };
    const original = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    let text = '';
    for (const b of file) text += String.fromCharCode(b);
    return [btoa(text), (await rgba(file)) === (await rgba(original))];
  }, png);
  t.check(same, 'the pasted picture kept is not the one put on the clipboard');
  await undoBackTo(t, s, before, pasted);

  // The same file dropped.
  const transfer = await s.page.evaluateHandle((b64) => {
    const d = new DataTransfer();
    d.items.add(new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], 'dropped.png', { type: 'image/png' }));
    return d;
  }, kept);
  await clear();
  await s.page.dispatchEvent('#screen', 'drop', { dataTransfer: transfer });
  const dropped = await opened(t, s, 'the drop');
  t.check(dropped.every((v, i) => v === pasted[i]), 'the pasted PNG and the same file dropped give different canvases');
  s.canvas.set(dropped);
  await undoBackTo(t, s, before, dropped);

  // Ctrl+V over the page.
  await putOnClipboard(s.page, png);
  await clear();
  await s.page.focus('#screen');
  await s.page.keyboard.press('Control+v');
  const keyed = await opened(t, s, 'Ctrl+V');
  t.check(keyed.every((v, i) => v === pasted[i]), 'Ctrl+V gives another canvas than the Paste button');
  s.canvas.set(keyed);
  await undoBackTo(t, s, before, keyed);
  await s.press(t.RIGHT, t.MAIN);
}

async function copyCase(t) {
  const s = t.s;
  await s.press(47, 4);
  const canvas = await s.wholeCanvas();
  await s.page.bringToFront();
  await s.page.evaluate(() => { document.getElementById('status').textContent = ''; });
  await s.page.click('#copy');
  await s.page.waitForFunction(() => document.getElementById('status').textContent !== '', null, { timeout: 12000 });
  const said = await status(s.page);
  t.check(/on the clipboard/.test(said), `after Copy the bar says "${said}"`);
  const [type, signature, rgba, palette] = await s.page.evaluate(async () => {
    const items = await navigator.clipboard.read();
    const blob = await items[0].getType('image/png');
    const head = Array.from(new Uint8Array(await blob.slice(0, 8).arrayBuffer()));
    const bitmap = await createImageBitmap(blob);
    const work = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = work.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const data = g.getImageData(0, 0, bitmap.width, bitmap.height);
    return [blob.type, head, bitmap.width === 320 && bitmap.height === 240 ? Array.from(data.data) : null,
            Array.from(window.duvo.palette())];
  });
  t.check(type === 'image/png' && signature[0] === 0x89 && signature[1] === 0x50, 'the clipboard holds no PNG');
  t.check(rgba !== null, 'the copied PNG is not 320 x 240');
  const bad = [];
  for (let i = 0; i < W * H && bad.length < 3; ++i) {
    for (let k = 0; k < 3; ++k) {
      if (rgba[4 * i + k] !== Math.floor(palette[3 * canvas[i] + k] * 255 / 63)) {
        bad.push([i % W, Math.floor(i / W), canvas[i]]);
        break;
      }
    }
  }
  t.check(bad.length === 0, `the copied PNG differs from the canvas at (x, y, index) ${JSON.stringify(bad)}`);
  await s.press(t.RIGHT, t.MAIN);
}

export function clipboardCases(t) {
  return [
    ['the clipboard refused: the bar says so', () => refusedCase(t)],
    ['paste: a PNG from the Paste button or Ctrl+V loads as the same file dropped', () => pasteCase(t)],
    ['copy: a PNG that decodes to the canvas', () => copyCase(t)],
  ];
}

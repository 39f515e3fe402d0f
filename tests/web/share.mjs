// The bar's Share. With the browser's share (stubbed before the page loads) the file
// handed over is exactly the choice: the PNG decodes to the canvas's pixels, the GIF
// is a GIF ending on the canvas, the session replays on the desktop to the canvas; a
// cancel leaves the bar as it was, another refusal is said. Without it each choice
// downloads, under its name, with the same bytes. Pressed at the title, mid-stroke
// (the picture waits for the tool to be left, then is offered for one more press)
// and with the prompt open. Each case has a browser context of its own.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { lastFrameDiffers, readGif, strokeFromMain } from './timelapse.mjs';

const W = 320, H = 240;
const TOOLS = 4, BRUSH = 39, LOAD = 39;
const PICTURE = 0, TIMELAPSE = 1, SESSION = 2;

// Stands in for the browser's share: records each file handed over, then answers as
// window.shareAnswer says ('ok', 'abort', 'fail'); refuses outside a press as
// Chromium does.
function stubShare() {
  window.shared = [];
  window.shareAnswer = 'ok';
  Object.defineProperty(navigator, 'canShare', { value: (d) => !!(d && d.files && d.files.length) });
  Object.defineProperty(navigator, 'share', {
    value: async (d) => {
      if (!navigator.userActivation.isActive) throw new DOMException('not within a press', 'NotAllowedError');
      const f = d.files[0];
      const bytes = new Uint8Array(await f.arrayBuffer());
      let text = '';
      for (const b of bytes) text += String.fromCharCode(b);
      window.shared.push({ name: f.name, type: f.type, b64: btoa(text) });
      if (window.shareAnswer === 'abort') throw new DOMException('Share canceled', 'AbortError');
      if (window.shareAnswer === 'fail') throw new DOMException('the file is too big', 'DataError');
    },
  });
}

function noShare() {
  delete Navigator.prototype.share;
  delete Navigator.prototype.canShare;
}

async function withPage(t, init, body) {
  const context = await t.browser.newContext({ viewport: { width: 1024, height: 768 }, acceptDownloads: true });
  try {
    await context.addInitScript(init);
    const page = await context.newPage();
    t.watchErrors(page);
    await page.goto(t.url);
    await body(t.session(page));
  } finally {
    await context.close();
  }
}

const status = (s) => s.page.evaluate(() => document.getElementById('status').textContent);

// Opens the menu with a click (or the keyboard) and picks one; the menu's targets are
// checked to be a finger's size.
async function choose(t, s, which, byKeyboard = false) {
  if (byKeyboard) {
    await s.page.focus('#share');
    await s.page.keyboard.press('Enter');
  } else {
    await s.page.click('#share');
  }
  await s.page.waitForSelector('#share-menu:not([hidden])', { timeout: 4000 });
  const sizes = await s.page.$$eval('#share-menu button', (all) => all.map((b) => {
    const r = b.getBoundingClientRect();
    return [r.width, r.height, b.textContent];
  }));
  t.check(sizes.length === 3 && sizes.every(([w, h]) => w >= 44 && h >= 44),
          `Share's menu: ${JSON.stringify(sizes)}`);
  if (byKeyboard) {
    t.check(await s.page.evaluate(() => document.activeElement.textContent) === sizes[0][2],
            'the menu opened by a key does not take the focus');
    for (let i = 0; i < which; ++i) await s.page.keyboard.press('ArrowDown');
    await s.page.keyboard.press('Enter');
  } else {
    await s.page.click(`#share-menu button:nth-child(${which + 1})`);
  }
}

// The next file handed to the stub (pressing the offer of one more press when it came
// too late for the first), as a Buffer with its name and type.
async function handedOver(t, s, count, what) {
  const deadline = Date.now() + 60000;
  for (;;) {
    const [n, offer] = await s.page.evaluate(() => [window.shared.length,
      document.getElementById('share-menu').hidden ? '' : document.getElementById('share-menu').textContent]);
    if (n > count) break;
    if (offer.startsWith('Share ')) await s.page.click('#share-menu button');
    t.check(Date.now() < deadline, `${what}: nothing handed over; the bar says "${await status(s)}"`);
    await t.sleep(100);
  }
  const f = await s.page.evaluate((i) => window.shared[i], count);
  return { name: f.name, type: f.type, bytes: Buffer.from(f.b64, 'base64') };
}

// Where a PNG's pixels differ from the canvas's indices in the palette in force.
async function pngDiffers(s, bytes, canvas) {
  return s.page.evaluate(async ([b64, canvas]) => {
    const blob = new Blob([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], { type: 'image/png' });
    const bitmap = await createImageBitmap(blob);
    if (bitmap.width !== 320 || bitmap.height !== 240) return [`${bitmap.width} x ${bitmap.height}`];
    const g = new OffscreenCanvas(320, 240).getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const rgba = g.getImageData(0, 0, 320, 240).data, palette = window.duvo.palette(), bad = [];
    for (let i = 0; i < 320 * 240 && bad.length < 3; ++i) {
      for (let k = 0; k < 3; ++k) {
        if (rgba[4 * i + k] !== Math.floor(palette[3 * canvas[i] + k] * 255 / 63)) {
          bad.push([i % 320, Math.floor(i / 320), canvas[i]]);
          break;
        }
      }
    }
    return bad;
  }, [bytes.toString('base64'), Array.from(canvas)]);
}

// A GIF: its signature, and its last frame the canvas.
function gifEndsOn(t, s, bytes, canvas, label) {
  t.check(bytes.subarray(0, 6).toString('latin1') === 'GIF89a', `${label}: not a GIF`);
  const file = path.join(t.artefacts, `share-${label.replace(/\W+/g, '-')}.gif`);
  fs.writeFileSync(file, bytes);
  const bad = lastFrameDiffers(readGif(file), canvas, s.sheet.palette);
  t.check(bad.length === 0, `${label}: the GIF's last frame differs at ${JSON.stringify(bad)}`);
}

// A session: the desktop's duvo makes its time-lapse, which ends on the canvas.
function sessionEndsOn(t, s, duvo, bytes, canvas, label) {
  const file = path.join(t.artefacts, `share-${label.replace(/\W+/g, '-')}.duvo`);
  const gif = file.replace(/\.duvo$/, '.gif');
  fs.writeFileSync(file, bytes);
  try {
    execFileSync(duvo, ['--timelapse', file, gif], { stdio: ['ignore', 'pipe', 'pipe'] });
  } catch (e) {
    t.check(false, `${label}: the desktop does not replay the session: ${e.stderr}`);
  }
  const bad = lastFrameDiffers(readGif(gif), canvas, s.sheet.palette);
  t.check(bad.length === 0, `${label}: the session replays to another canvas, at ${JSON.stringify(bad)}`);
}

// A move of the held button at a person's pace, a pointer event every 30 ms.
async function moveHeld(s, x, y) {
  await s.move(x, y);
  await new Promise((r) => setTimeout(r, 30));
}

async function withShare(t, duvo) {
  await withPage(t, stubShare, async (s) => {
    const tt = { ...t, s };
    let count = 0;
    // At the title: the session so far, which the desktop replays.
    await s.waitScreen(Int16Array.from(s.sheet.title), 'the title');
    await choose(t, s, SESSION);
    const atTitle = await handedOver(t, s, count++, 'at the title');
    t.check(/\.duvo$/.test(atTitle.name) && atTitle.type === 'application/x-duvo-session',
            `at the title the session is handed over as ${atTitle.name} (${atTitle.type})`);
    t.check(/^Shared /.test(await status(s)), `after a share the bar says "${await status(s)}"`);
    await s.titleAndKey();

    const canvas = await strokeFromMain(tt, Array.from({ length: 12 }, (_, i) => [40 + 12 * i, 60 + 6 * i]));
    await s.press(t.RIGHT, t.MAIN);
    // With the prompt open: handed over, and the prompt still takes keys.
    await s.press(39, t.FILE_MENU);
    await s.press(LOAD);
    await s.promptShown('the load prompt');
    await choose(t, s, SESSION);
    sessionEndsOn(t, s, duvo, (await handedOver(t, s, count++, 'at the prompt')).bytes, canvas, 'at the prompt');
    await s.promptShown('the prompt after a share');
    await s.page.keyboard.press('Escape');
    await s.waitMenu(t.FILE_MENU, 'Escape at the prompt after a share');
    await s.press(t.RIGHT, t.MAIN);
    await s.press(47, TOOLS);
    await choose(t, s, TIMELAPSE);
    const gif = await handedOver(t, s, count++, 'the time-lapse');
    t.check(gif.name === 'duvo-timelapse.gif' && gif.type === 'image/gif', `the GIF is ${gif.name} (${gif.type})`);
    gifEndsOn(t, s, gif.bytes, canvas, 'shared');
    await choose(t, s, SESSION);
    sessionEndsOn(t, s, duvo, (await handedOver(t, s, count++, 'the session')).bytes, canvas, 'shared');

    // Cancelled: the bar as it was. Refused otherwise: the bar says why.
    await s.page.evaluate(() => {
      document.getElementById('status').textContent = 'as it was';
      window.shareAnswer = 'abort';
    });
    await choose(t, s, SESSION);
    await handedOver(t, s, count++, 'the cancelled share');
    await t.sleep(300);
    t.check(await status(s) === 'as it was', `after a cancelled share the bar says "${await status(s)}"`);
    await s.page.evaluate(() => { window.shareAnswer = 'fail'; });
    await choose(t, s, SESSION);
    await handedOver(t, s, count++, 'the refused share');
    await s.page.waitForFunction(() => /^Not shared/.test(document.getElementById('status').textContent),
                                 null, { timeout: 4000 }).catch(() => {});
    t.check(/^Not shared: the file is too big\.$/.test(await status(s)),
            `after a refused share the bar says "${await status(s)}"`);
    await s.page.evaluate(() => { window.shareAnswer = 'ok'; });
    await choose(t, s, PICTURE, true);
    const png = await handedOver(t, s, count++, 'the picture');
    t.check(png.name === 'duvo-picture.png' && png.type === 'image/png', `the picture is ${png.name} (${png.type})`);
    const bad = await pngDiffers(s, png.bytes, canvas);
    t.check(bad.length === 0, `the shared PNG differs from the canvas at ${JSON.stringify(bad)}`);

    // Mid-stroke, by the keyboard as the button is held: the picture waits for the
    // tool to be left, then asks for one more press, and is the canvas the stroke left.
    await s.press(BRUSH);
    await t.sleep(500);
    await s.move(60, 150);
    await s.page.mouse.down();
    for (let i = 0; i < 6; ++i) await moveHeld(s, 60 + 15 * i, 150 - 5 * i);
    await choose(t, s, PICTURE, true);
    for (let i = 6; i < 12; ++i) await moveHeld(s, 60 + 15 * i, 150 - 5 * i);
    await s.page.mouse.up();
    await t.sleep(300);
    const stroked = await s.waitFor((p) => {
      for (let x = 0; x < W; ++x) if (p[201 * W + x] !== s.canvas[201 * W + x]) return 'a strip is still shown';
      return true;
    }, 'the canvas in the brush after the stroke');
    t.check(stroked.some((v, i) => v !== canvas[i]), 'the stroke with the menu open painted nothing');
    s.canvas.set(stroked);
    await s.press(t.RIGHT, TOOLS);
    const later = await handedOver(t, s, count++, 'the picture asked for mid-stroke');
    const off = await pngDiffers(s, later.bytes, stroked);
    t.check(off.length === 0, `the picture asked for mid-stroke differs from the canvas at ${JSON.stringify(off)}`);
    // The pictures asked for are no steps of the run: its session still replays to
    // the canvas, the stroke after a copy whole.
    await choose(t, s, SESSION);
    sessionEndsOn(t, s, duvo, (await handedOver(t, s, count++, 'after the pictures')).bytes, stroked,
                  'after the pictures');
    await s.press(t.RIGHT, t.MAIN);
  });
}

async function withoutShare(t, duvo) {
  await withPage(t, noShare, async (s) => {
    await s.titleAndKey();
    const canvas = await strokeFromMain({ ...t, s }, Array.from({ length: 10 }, (_, i) => [60 + 20 * i, 150 - 8 * i]));
    // Escape closes the menu, the focus back on the button.
    await s.page.click('#share');
    await s.page.keyboard.press('Escape');
    t.check(await s.page.evaluate(() => document.getElementById('share-menu').hidden &&
                                         document.activeElement.id === 'share'),
            'Escape leaves the menu open or the focus elsewhere');
    const got = async (which, timeout) => {
      const download = s.page.waitForEvent('download', { timeout });
      download.catch(() => {});
      await choose(t, s, which);
      const file = await download;
      const saved = path.join(t.artefacts, 'share-download-' + file.suggestedFilename());
      await file.saveAs(saved);
      t.check(/^Downloaded /.test(await status(s)), `after a download the bar says "${await status(s)}"`);
      return { name: file.suggestedFilename(), bytes: fs.readFileSync(saved) };
    };
    const png = await got(PICTURE, 12000);
    t.check(png.name === 'duvo-picture.png', `the picture downloads as ${png.name}`);
    const bad = await pngDiffers(s, png.bytes, canvas);
    t.check(bad.length === 0, `the downloaded PNG differs from the canvas at ${JSON.stringify(bad)}`);
    const gif = await got(TIMELAPSE, 60000);
    t.check(gif.name === 'duvo-timelapse.gif', `the time-lapse downloads as ${gif.name}`);
    gifEndsOn(t, s, gif.bytes, canvas, 'downloaded');
    const session = await got(SESSION, 8000);
    const kept = await s.page.evaluate(() => {
      const where = window.Module.UTF8ToString(window.Module._duvo_session_so_far());
      return [where.slice(where.lastIndexOf('/') + 1), Array.from(window.Module.FS.readFile(where))];
    });
    t.check(session.name === kept[0], `the session downloads as ${session.name}, not ${kept[0]}`);
    t.check(Buffer.from(kept[1]).subarray(0, session.bytes.length).equals(session.bytes),
            'the downloaded session is not the start of the one the page records');
    sessionEndsOn(t, s, duvo, session.bytes, canvas, 'downloaded');
  });
}

export function shareCases(t, duvo) {
  return [
    ['Share hands the browser the PNG, the GIF and the session; a cancel is quiet; at the title, mid-stroke, at the prompt',
     () => withShare(t, duvo)],
    ['Share without the browser\'s share downloads each, with the same bytes', () => withoutShare(t, duvo)],
  ];
}

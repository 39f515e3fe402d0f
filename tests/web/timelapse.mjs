// The bar's Time-lapse in the page: a picture opened with "Open picture…" (its canvas
// is in the record: the worker has no copy of the file), a stroke painted over it,
// the button pressed while the tool runs (no strip shown), the download read by
// Pillow: more than one frame, and the last one the page's canvas index for index.
// The run goes on after it. Then the button pressed where a person stops: in a tool's
// menu after a stroke, at the LOAD prompt, in the main menu after the LOAD and after
// an undo, and once the quit has ended the run; each GIF ends on the canvas of that
// moment.
//
// run.mjs adds these cases to its own; each starts and ends at the main menu.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const W = 320, H = 240;
const TOOLS = 4;
// The main menu's tools button; the tools menu's first brush.
const TOOLS_BUTTON = 47, BRUSH = 39;
// The file menu's LOAD, SAVE and quit buttons.
const LOAD = 39, SAVE = 47, QUIT = 42;

// The GIF's frame count and its last frame as Pillow shows it, drawn over the frames
// before it (each codes only what changed, the rest transparent): RGB bytes.
export function readGif(file) {
  const script = String.raw`
import base64, json, sys
from PIL import GifImagePlugin, Image
GifImagePlugin.LOADING_STRATEGY = GifImagePlugin.LoadingStrategy.RGB_ALWAYS
with Image.open(sys.argv[1]) as im:
    n = im.n_frames
    im.seek(n - 1)
    last = im.convert("RGB").tobytes()
    print(json.dumps({"frames": n, "size": im.size,
                      "last": base64.b64encode(last).decode()}))
`;
  const python = fs.existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';
  return JSON.parse(execFileSync(python, ['-c', script, file], { encoding: 'utf8' }));
}

// Presses Time-lapse and waits for the bar's answer; the GIF as Pillow reads it, and
// what the bar said.
async function timelapseNow(t, label) {
  const { s, check } = t;
  const download = s.page.waitForEvent('download', { timeout: 60000 });
  download.catch(() => {});
  await s.page.click('#timelapse');
  await s.page.waitForFunction(() => /Time-lapse downloaded|No time-lapse/.test(
    document.getElementById('status').textContent), null, { timeout: 60000 });
  const said = await s.page.evaluate(() => document.getElementById('status').textContent);
  check(/^Time-lapse downloaded/.test(said), `${label}: the bar says "${said}"`);
  const saved = path.join(t.artefacts, `duvo-timelapse-${label.replace(/\W+/g, '-')}.gif`);
  await (await download).saveAs(saved);
  return { gif: readGif(saved), said };
}

// Where the GIF's last frame differs from the canvas's indices in the palette of
// 6-bit components (at most three places: x, y, the GIF's colour, the page's).
export function lastFrameDiffers(gif, canvas, palette) {
  const last = new Uint8Array(Buffer.from(gif.last, 'base64'));
  const bad = [];
  for (let i = 0; i < W * H && bad.length < 3; ++i) {
    const gifColour = Array.from(last.subarray(3 * i, 3 * i + 3));
    const pageColour = [0, 1, 2].map((c) => Math.floor((palette[3 * canvas[i] + c] & 63) * 255 / 63));
    if (gifColour.join() !== pageColour.join()) bad.push([i % W, Math.floor(i / W), gifColour, pageColour]);
  }
  return bad;
}

// The GIF's last frame against the canvas, in the sheet's colours.
function endsOn(t, gif, canvas, label) {
  const bad = lastFrameDiffers(gif, canvas, t.s.sheet.palette);
  t.check(gif.frames > 1, `${label}: the GIF has ${gif.frames} frame(s)`);
  t.check(bad.length === 0, `${label}: the last frame differs from the canvas at (x, y, gif, page) ${JSON.stringify(bad)}`);
}

// A stroke with the tools menu's first brush from the main menu, back at the main
// menu; the whole canvas it left, read in the brush where no strip is shown.
export async function strokeFromMain(t, points) {
  const { s, sleep, MAIN, RIGHT } = t;
  await s.press(TOOLS_BUTTON, TOOLS);
  await s.press(BRUSH);
  await sleep(500);
  await s.drag(points);
  await sleep(300);
  const canvas = await s.waitFor((p) => {
    for (let x = 0; x < W; ++x) if (p[201 * W + x] !== s.canvas[201 * W + x]) return 'a strip is still shown';
    return true;
  }, 'the canvas in the brush, no strip shown');
  s.canvas.set(canvas);
  await s.press(RIGHT, TOOLS);
  return canvas;
}

// The file menu's SAVE or LOAD of name, from the main menu and back to it; a LOAD
// leaves the canvas loaded. atPrompt is called while the prompt waits.
export async function byName(t, button, name, loaded = null, atPrompt = async () => {}) {
  const { s, FILE_MENU, MAIN, RIGHT } = t;
  await s.press(39, FILE_MENU);
  await s.press(button);
  await s.promptShown(button === SAVE ? 'the save prompt' : 'the load prompt');
  await atPrompt();
  const download = button === SAVE ? s.page.waitForEvent('download', { timeout: 8000 }) : null;
  await s.page.keyboard.type(name);
  await s.page.keyboard.press('Enter');
  if (loaded) s.canvas.set(loaded);
  await s.waitMenu(FILE_MENU, `after ${button === SAVE ? 'saving' : 'loading'} ${name}`);
  if (download) await download;
  await s.press(RIGHT, MAIN);
}

export function timelapseCases(t) {
  const { s, check, sleep, MAIN, RIGHT } = t;
  const status = () => s.page.evaluate(() => document.getElementById('status').textContent);
  return [
    ['Time-lapse downloads the run so far as a GIF ending on the canvas', async () => {
      const picture = Uint8Array.from({ length: W * H }, (_, i) => 16 + ((i % W >> 3) + (Math.floor(i / W) >> 3)) % 13);
      const chosen = path.join(t.artefacts, 'timelapse.pcx');
      fs.writeFileSync(chosen, t.encodePcx(picture, s.sheet.palette));
      const chooser = s.page.waitForEvent('filechooser');
      await s.page.click('#open');
      await (await chooser).setFiles(chosen);
      s.canvas.set(picture);
      await s.waitMenu(MAIN, 'the chosen picture under the main menu');
      await s.page.focus('#screen');
      await s.press(TOOLS_BUTTON, TOOLS);
      await s.press(BRUSH);
      await sleep(500);
      await s.drag(Array.from({ length: 12 }, (_, i) => [40 + 12 * i, 60 + 6 * i]));
      await sleep(300);
      const canvas = await s.waitFor((p) => {
        for (let x = 0; x < W; ++x) if (p[201 * W + x] !== s.canvas[201 * W + x]) return 'a strip is still shown';
        return true;
      }, 'the canvas in the brush, no strip shown');
      const download = s.page.waitForEvent('download', { timeout: 60000 });
      download.catch(() => {});
      await s.page.click('#timelapse');
      // The bar says what came of it, the download or why not.
      await s.page.waitForFunction(() => /Time-lapse downloaded|No time-lapse/.test(
        document.getElementById('status').textContent), null, { timeout: 60000 });
      const said = await status();
      check(/^Time-lapse downloaded/.test(said), `the bar says "${said}"`);
      const file = await download;
      check(file.suggestedFilename() === 'duvo-timelapse.gif',
            `the time-lapse downloads as ${file.suggestedFilename()}`);
      const saved = path.join(t.artefacts, 'duvo-timelapse.gif');
      await file.saveAs(saved);
      const gif = readGif(saved);
      check(gif.size[0] === W && gif.size[1] === H, `the GIF is ${gif.size}, not ${W} x ${H}`);
      check(gif.frames > 1, `the GIF has ${gif.frames} frame(s)`);
      const bad = lastFrameDiffers(gif, canvas, s.sheet.palette);
      check(bad.length === 0, `the last frame differs from the canvas at (x, y, gif, page) ${JSON.stringify(bad)}`);
      check(!(await s.page.evaluate(() => document.getElementById('timelapse').disabled)),
            'the button stays disabled');
      check(/\d+ frames/.test(said), `the bar says "${said}", not how many frames`);
      // A second press makes another.
      await s.page.evaluate(() => { document.getElementById('status').textContent = ''; });
      const again = s.page.waitForEvent('download', { timeout: 60000 });
      again.catch(() => {});
      await s.page.click('#timelapse');
      check(/^Making the time-lapse/.test(await status()), `at a second press the bar says "${await status()}"`);
      await s.page.waitForFunction(() => /Time-lapse downloaded|No time-lapse/.test(
        document.getElementById('status').textContent), null, { timeout: 60000 });
      check(/^Time-lapse downloaded/.test(await status()), `after a second press the bar says "${await status()}"`);
      await again;
      // The run goes on: the brush still paints, and the right button leaves it.
      s.canvas.set(canvas.subarray(0, 201 * W));
      await s.press(RIGHT, TOOLS);
      await s.press(RIGHT, MAIN);
    }],
    ['Time-lapse from a menu, at the prompt, after a load, after an undo and after the quit', async () => {
      const picture = Uint8Array.from({ length: W * H }, (_, i) => 16 + ((i % W >> 4) + (Math.floor(i / W) >> 4)) % 11);
      const chosen = path.join(t.artefacts, 'timelapse-menus.pcx');
      fs.writeFileSync(chosen, t.encodePcx(picture, s.sheet.palette));
      const chooser = s.page.waitForEvent('filechooser');
      await s.page.click('#open');
      await (await chooser).setFiles(chosen);
      s.canvas.set(picture);
      await s.waitMenu(MAIN, 'the chosen picture under the main menu');
      await s.page.focus('#screen');

      // In the tools menu, a stroke just ended: the step is over, the strip shown.
      const first = await strokeFromMain(t, Array.from({ length: 12 }, (_, i) => [40 + 12 * i, 60 + 6 * i]));
      endsOn(t, (await timelapseNow(t, 'a tool menu')).gif, first, 'from the tools menu after a stroke');
      await s.press(RIGHT, MAIN);

      await byName(t, SAVE, 'tl.pcx');
      const second = await strokeFromMain(t, Array.from({ length: 10 }, (_, i) => [60 + 20 * i, 150 - 8 * i]));
      await s.press(RIGHT, MAIN);
      check(second.some((v, i) => v !== first[i]), 'the second stroke painted nothing');
      // At the LOAD prompt, as it waits for a name, and in the main menu after the LOAD
      // that put the first stroke's canvas back.
      await byName(t, LOAD, 'tl.pcx', first, async () => {
        endsOn(t, (await timelapseNow(t, 'at the prompt')).gif, second, 'at the prompt');
        await s.page.focus('#screen');
      });
      endsOn(t, (await timelapseNow(t, 'after a load')).gif, first, 'from the main menu after a load');

      // After an undo of that load.
      await s.page.focus('#screen');
      await s.page.keyboard.press('Control+z');
      s.canvas.set(second);
      await s.waitMenu(MAIN, 'the load undone');
      endsOn(t, (await timelapseNow(t, 'after an undo')).gif, second, 'after an undo');

      // Once the quit has ended the run: the whole run, its end recorded.
      await s.press(39, t.FILE_MENU);
      await s.press(QUIT);
      await s.page.waitForSelector('#ended:not([hidden])', { timeout: 8000 });
      const ended = await timelapseNow(t, 'after the quit');
      endsOn(t, ended.gif, second, 'after the quit');
      check(/\(\d+ frames?\)/.test(ended.said), `after the quit the bar says "${ended.said}", not how many frames`);
      await s.startAgain();
      s.canvas.fill(t.CANVAS_COLOR);
      await s.titleAndKey();
    }],
  ];
}

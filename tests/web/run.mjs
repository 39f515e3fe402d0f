// duvo's page in headless Chromium: real mouse and keyboard events on the canvas,
// checked against the colour indices the page shows (window.duvo.pixels()).
//
//     node run.mjs --site DIR --expected EXE --probe EXE --artefacts DIR [--duvo EXE]
//                  --session-check EXE --session-check-web JS --data DIR
//
// --expected is the desktop build's web_expected_canvas, which paints the same input
// on the scripted device (web_replay_frame beside it gives the frame the desktop's
// replay shows at a moment, for the player's seek bar); --probe its png_probe, which loads and saves PNGs as the
// desktop does (png_case.mjs); --duvo the desktop program, which reads back the
// session a failing run of the monkey (monkey.mjs) keeps; --session-check and
// --session-check-web the session checker of each build, --data the two pictures
// (session_builds.mjs). The monkey runs last, once
// with its fixed seed and once with a fresh one. Chromium comes from DUVO_CHROMIUM or `chromium` on PATH.
// Ends on one line in the form of CTest's summary.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { decodePcx } from './pcx.mjs';
import { launchChromium, serve } from './serve.mjs';
import { clipboardCases } from './clipboard.mjs';
import { keptCanvasCases } from './kept_canvas.mjs';
import { canvasCopyCases } from './canvas_copy.mjs';
import { pageLookCases } from './page_look.mjs';
import { offlineCase } from './offline.mjs';
import { pngCases } from './png_case.mjs';
import { barCases } from './bar.mjs';
import { keyboardFieldCases } from './keyboard_field.mjs';
import { touchCases } from './touch.mjs';
import { heldFingerCases } from './held_finger.mjs';
import { MONKEY_SEED, freshSeed, runMonkey } from './monkey.mjs';
import { timelapseCases } from './timelapse.mjs';
import { sleepCases } from './sleeps.mjs';
import { storageKeysPasteCases } from './storage_keys_paste.mjs';
import { sessionBuildsCases } from './session_builds.mjs';
import { keptSessionCases } from './kept_sessions.mjs';
import { playerCases } from './player.mjs';
import { pageReplayCases } from './page_replay.mjs';
import { noMouseCases } from './no_mouse.mjs';
import { shareCases } from './share.mjs';
import { pageFramesCases } from './page_frames.mjs';

import { CANVAS_COLOR, FILE_MENU, Failure, H, HITMAP_TOP, MAIN, NEXT, PREVIOUS, RIGHT, RING_NEXT, RING_PREVIOUS, SETTLE,
         STRIP_TOP, Session, Sheet, W,
         check, sleep } from './page_driver.mjs';

function args() {
  const out = {};
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) out[argv[i].replace(/^--/, '')] = argv[i + 1];
  for (const need of ['site', 'expected', 'artefacts']) {
    if (!out[need]) throw new Error(`run.mjs needs --${need}`);
  }
  return out;
}


// --- The cases ----------------------------------------------------------------------------

async function titleCase(s) {
  check(await s.page.title() === 'duvo', 'the tab is not called duvo');
  await s.waitScreen(Int16Array.from(s.sheet.title), 'the title');
  const palette = await s.page.evaluate(() => Array.from(window.duvo.palette()));
  check(palette.every((c, i) => c === s.sheet.palette[i]), 'the palette in force is not the sheet\'s');
  await sleep(1200);
  // Keys reach the program only while the canvas has focus.
  await s.page.focus('#full');
  await s.page.keyboard.press('a');
  await sleep(500);
  await s.waitScreen(Int16Array.from(s.sheet.title), 'the title after a key typed elsewhere');
  await s.page.focus('#screen');
  await s.page.keyboard.press('Space');
  await s.waitMenu(MAIN, 'after the key at the title');
  await s.shot('main-menu');
}

async function menusCase(s) {
  await s.press(RIGHT, MAIN, false);
  await s.press(47, 4);
  for (const [name, ring, code] of [['next', RING_NEXT, NEXT], ['previous', RING_PREVIOUS, PREVIOUS]]) {
    const start = s.menu;
    for (let i = 0; i < 4; ++i) await s.press(code, ring[s.menu]);
    check(s.menu === start, `${name} four times did not come back`);
  }
  await s.press(RIGHT, MAIN);
  await s.press(39, FILE_MENU);
  await s.shot('file-menu');
  await s.press(RIGHT, MAIN);
}

// The same input as the desktop build is given in expectedCanvas: each point held for
// several polls, so every one is polled.
const FREEHAND = [[40, 40], [90, 52], [130, 30], [131, 75], [60, 90], [62, 91]];
const DISC = [220, 110];

async function exactPixelsCase(s, expectedExe) {
  // The desktop's canvas after the freehand line alone, and after the disc too.
  const freehand = ['freehand', ...FREEHAND.map(([x, y]) => `mouse ${x} ${y} 1 4`),
                    `mouse ${FREEHAND.at(-1)[0]} ${FREEHAND.at(-1)[1]} 0 2`];
  const disc = ['disc 15', `mouse ${DISC[0]} ${DISC[1]} 1 4`, `mouse ${DISC[0]} ${DISC[1]} 0 2`];
  const desktop = (lines, name) => {
    const out = path.join(s.artefacts, name);
    execFileSync(expectedExe, [out], { input: lines.join('\n') + '\n' });
    const canvas = new Uint8Array(fs.readFileSync(out));
    check(canvas.length === W * H, 'the desktop helper wrote no canvas');
    return canvas;
  };
  const afterLine = desktop(freehand, 'expected-line.bin');
  const afterDisc = desktop([...freehand, ...disc], 'expected-line-and-disc.bin');
  check(afterLine.some((v) => v !== CANVAS_COLOR), 'the desktop painted no line');

  // Back in the menu, the strip hides part of the canvas; the rest must match.
  await s.press(47, 4);
  await s.press(NEXT, 6);
  await s.press(39);
  await sleep(500);
  await s.drag(FREEHAND, 110);
  await sleep(100);
  s.canvas.set(afterLine);
  await s.press(RIGHT, 6, true);
  await s.press(NEXT, 3);
  await s.press(39);
  await sleep(500);
  await s.drag([DISC], 110);
  await sleep(100);
  s.canvas.set(afterDisc);
  await s.press(RIGHT, 3);
  const line = await s.wholeCanvas();
  const bad = [];
  for (let i = 0; i < W * H && bad.length < 3; ++i) {
    if (line[i] !== afterDisc[i]) bad.push([i % W, Math.floor(i / W), line[i], afterDisc[i]]);
  }
  check(bad.length === 0, `the whole canvas differs from the desktop's at (x, y, seen, wanted) ${JSON.stringify(bad)}`);
  await s.shot('exact-pixels');
  await s.press(RIGHT, MAIN);
}

function pickerView(s, swatch) {
  const view = Int16Array.from(s.canvas);
  for (let y = 1; y < 37; ++y) for (let x = 3; x < 316; ++x) view[y * W + x] = s.sheet.at(x + 4, y + 104);
  for (let y = 7; y < 15; ++y) for (let x = 156; x < 308; ++x) view[y * W + x] = swatch;
  return view;
}

async function pickerCase(s) {
  await s.press(79);
  await s.waitScreen(pickerView(s, 1), 'picker with swatch colour 1');
  await s.click(150, 120);
  await s.waitScreen(pickerView(s, CANVAS_COLOR), 'colour taken from the picture');
  let choice = null;
  for (let y = 3; y < 35 && !choice; ++y) {
    for (let x = 5; x < 314 && !choice; ++x) {
      if (x >= 150 && y >= 5 && y <= 16) continue;
      const c = s.sheet.at(x + 4, y + 104);
      if ([0, 1, CANVAS_COLOR, 254].includes(c)) continue;
      let patch = true;
      for (let yy = y - 2; yy <= y + 2; ++yy) for (let xx = x - 2; xx <= x + 2; ++xx) patch &&= s.sheet.at(xx + 4, yy + 104) === c;
      if (patch) choice = [x, y, c];
    }
  }
  check(choice, 'the palette panel offers no colour to pick');
  await s.click(choice[0], choice[1]);
  await s.waitScreen(pickerView(s, choice[2]), `colour ${choice[2]} taken from the panel`);
  await s.shot('picked');
  await s.press(RIGHT, MAIN);
  return choice[2];
}

function toolTable(cc) {
  const ramp = Array.from({ length: 13 }, (_, i) => 16 + i);
  return [
    [4, 39, [cc]], [4, 47, [cc]], [4, 79, [cc]],
    [6, 39, [cc]], [6, 47, [cc]], [6, 79, null], [6, 158, [cc]], [6, 33, [cc, ...ramp]],
    [3, 39, [cc]], [3, 47, null], [3, 79, null], [3, 158, [254]], [3, 33, ramp], [3, 176, null],
    [1, 39, [cc]], [1, 47, null], [1, 79, null], [1, 158, [92, 31, 68]], [1, 33, null],
  ];
}

async function everyToolCase(s, cc) {
  await s.press(47, 4);
  const table = toolTable(cc);
  for (let n = 0; n < table.length; ++n) {
    const [menu, code, colours] = table[n];
    while (s.menu !== menu) await s.press(NEXT, RING_NEXT[s.menu], true);
    // Each stroke on a part of the canvas of its own, clear of the strip area.
    const cx = 32 + 64 * (n % 5), cy = 18 + 37 * Math.floor(n / 5);
    const before = await s.pixels();
    await s.press(code);
    await sleep(500);
    const stroke = Array.from({ length: 9 }, (_, i) => [cx - 20 + 5 * i, cy]);
    await s.drag(stroke);
    await sleep(100);
    await s.press(RIGHT);
    // The menu is back over a canvas that is still to be judged.
    await s.waitMenu(menu, `after the stroke with button ${code} of menu ${menu}`, false);
    const after = await s.pixels();
    const what = `button ${code} of menu ${menu}`;
    const changed = [];
    for (let i = 0; i < STRIP_TOP * W; ++i) if (before[i] !== after[i]) changed.push(i);
    check(changed.length > 0, `${what}: the stroke painted nothing`);
    const far = changed.filter((i) => Math.abs(i % W - cx) > 80 || Math.abs(Math.floor(i / W) - cy) > 70);
    check(far.length === 0, `${what}: painted far from the stroke`);
    if (colours) {
      const wrong = changed.filter((i) => !colours.includes(after[i]));
      check(wrong.length === 0, `${what}: painted colours other than ${colours}: ${wrong.slice(0, 3).map((i) => after[i])}`);
    }
    s.canvas.set(after.subarray(0, STRIP_TOP * W));
  }
  await s.shot('every-tool');
  await s.press(RIGHT, MAIN);
}

async function saveName(s, name) {
  await s.press(39, FILE_MENU);
  await s.press(47);
  await s.promptShown('the save prompt');
  const download = s.page.waitForEvent('download', { timeout: SETTLE });
  await s.page.keyboard.type(name);
  await s.page.keyboard.press('Enter');
  await s.waitMenu(FILE_MENU, 'after the save');
  return download;
}

async function saveReloadLoadCase(s) {
  await s.press(47, 4);
  const canvas = await s.wholeCanvas();
  s.canvas.set(canvas);
  await s.press(RIGHT, MAIN);
  const download = await (await saveName(s, 'web.pcx'));
  check(download.suggestedFilename() === 'web.pcx', `the download is called ${download.suggestedFilename()}`);
  const file = decodePcx(new Uint8Array(fs.readFileSync(await download.path())));
  check(file.header.version === 5 && file.width === W && file.height === H, 'the download is not a 320 x 240 PCX of version 5');
  check(file.pixels.every((v, i) => v === canvas[i]), 'the downloaded picture differs from the canvas');
  check(file.palette && file.palette.every((c, i) => c === s.sheet.palette[i]), 'the downloaded palette is not the one in force');
  const listed = await s.page.locator('#saved a').allTextContents();
  check(listed.includes('web.pcx'), `the bar lists ${JSON.stringify(listed)}, not web.pcx`);

  // A fresh run in the same browser: the picture is still there to load.
  await s.page.reload();
  s.canvas.fill(CANVAS_COLOR);
  await s.titleAndKey();
  await s.press(39, FILE_MENU);
  await s.press(39);
  await s.promptShown('the load prompt');
  await s.page.keyboard.type('web.pcx');
  await s.page.keyboard.press('Enter');
  s.canvas.set(file.pixels);
  await s.waitMenu(FILE_MENU, 'after loading web.pcx in the reloaded page');
  await s.press(RIGHT, MAIN);
  await s.press(47, 4);
  const loaded = await s.wholeCanvas();
  check(loaded.every((v, i) => v === file.pixels[i]), 'the loaded canvas differs from the saved one');
  await s.press(RIGHT, MAIN);
}

async function promptKeysCase(s) {
  // Backspace takes back a letter, an arrow key types nothing, Enter saves.
  await s.press(39, FILE_MENU);
  await s.press(47);
  await s.promptShown('the save prompt');
  const download = s.page.waitForEvent('download', { timeout: SETTLE });
  await s.page.keyboard.type('abcd');
  await s.page.keyboard.press('Backspace');
  await s.page.keyboard.press('ArrowLeft');
  await s.page.keyboard.type('x.pcx');
  await s.page.keyboard.press('Enter');
  await s.waitMenu(FILE_MENU, 'after the save');
  const name = (await download).suggestedFilename();
  check(name === 'abcx.pcx', `Backspace and an arrow gave the name ${name}, not abcx.pcx`);
  // Escape cancels: nothing is saved.
  await s.press(47);
  await s.promptShown('the save prompt');
  await s.page.keyboard.type('zz');
  await s.page.keyboard.press('Escape');
  await s.waitMenu(FILE_MENU, 'after Escape');
  const kept = await s.page.evaluate(() => window.duvo.pictures());
  check(!kept.some((n) => n.includes('zz')), `Escape saved a file: ${kept}`);
  await s.press(RIGHT, MAIN);
}

// A 320 x 240 PCX of the tests' own making: every pixel a run of one, then the
// palette (8-bit components).
function encodePcx(pixels, palette) {
  const header = new Uint8Array(128);
  const word = (at, v) => { header[at] = v & 255; header[at + 1] = v >> 8; };
  header.set([10, 5, 1, 8]);
  word(8, W - 1);
  word(10, H - 1);
  header[65] = 1;
  word(66, W);
  word(68, 1);
  const body = new Uint8Array(2 * W * H);
  pixels.forEach((v, i) => body.set([0xc1, v], 2 * i));
  return Buffer.concat([header, body, Buffer.from([12]), Buffer.from(palette.map((c) => c << 2))]);
}

async function openPictureCase(s, artefacts) {
  // A picture chosen with "Open picture…" is copied into the browser's storage,
  // under a name of its own when another picture already has its name, and is
  // then on the canvas as a load would put it there.
  const picture = Uint8Array.from({ length: W * H }, (_, i) => 16 + ((i % W >> 4) + (Math.floor(i / W) >> 4)) % 13);
  const accepted = (await s.page.getAttribute('#chooser', 'accept')).split(',');
  check(['image/x-pcx', 'image/png', 'image/gif', '.gif'].every((t) => accepted.includes(t)),
        `the chooser accepts ${accepted}`);
  const chosen = path.join(artefacts, 'web.pcx');
  const choose = async (pixels, name) => {
    fs.writeFileSync(chosen, encodePcx(pixels, s.sheet.palette));
    const chooser = s.page.waitForEvent('filechooser');
    await s.page.click('#open');
    await (await chooser).setFiles(chosen);
    await s.page.waitForFunction((n) => window.duvo.pictures().includes(n), name, { timeout: SETTLE });
  };
  // The save case before this one leaves another web.pcx; run alone, this case
  // keeps one first.
  if (!(await s.page.evaluate(() => window.duvo.pictures())).includes('web.pcx')) {
    const first = picture.map((v) => 16 + (v - 16 + 1) % 13);
    await choose(first, 'web.pcx');
    s.canvas.set(first);
    await s.waitMenu(MAIN, 'the first chosen picture under the menu that was open');
  }
  await choose(picture, 'web-2.pcx');
  const kept = await s.page.evaluate(() => window.duvo.pictures());
  check(kept.includes('web.pcx') && kept.includes('web-2.pcx'), `storage holds ${kept}`);
  s.canvas.set(picture);
  await s.waitMenu(MAIN, 'the chosen picture under the menu that was open');
  await s.page.focus('#screen');
  await s.press(47, 4);
  const canvas = await s.wholeCanvas();
  check(canvas.every((v, i) => v === picture[i]), 'the canvas is not the chosen picture');
  await s.shot('opened');

  // A picture dropped onto the canvas while a tool menu waits.
  const dropped = picture.map((v) => 16 + (v - 16 + 5) % 13);
  const bytes = encodePcx(dropped, s.sheet.palette).toString('base64');
  const transfer = await s.page.evaluateHandle((b64) => {
    const t = new DataTransfer();
    t.items.add(new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], 'dropped.pcx'));
    return t;
  }, bytes);
  await s.page.dispatchEvent('#screen', 'drop', { dataTransfer: transfer });
  s.canvas.set(dropped);
  await s.waitMenu(s.menu, 'the dropped picture under the same menu');
  check((await s.page.evaluate(() => window.duvo.pictures())).includes('dropped.pcx'), 'the dropped picture is not kept');
  await s.press(RIGHT, MAIN);
}

async function quitCase(s) {
  await s.press(39, FILE_MENU);
  await s.press(42);
  await s.page.waitForSelector('#ended:not([hidden])', { timeout: SETTLE });
  check(await s.page.evaluate(() => window.duvo.ended()), 'the page does not know the run ended');
  await s.shot('ended');
  await s.startAgain();
  await s.waitScreen(Int16Array.from(s.sheet.title), 'the title after starting again');
}

// The page's script alone (the program's script is not served): which input ends the
// program's sleep. A wait for input ends at any input; a timed wait (a paced poll)
// only at a pointer move once the cursor may follow it, and a move before then
// brings its end forward to that moment.
async function wakeRuleCase(s, url) {
  const page = await s.page.context().newPage();
  try {
    await page.route('**/duvo.js', (route) => route.abort());
    await page.goto(url);
    const rows = [
      // [input ends it, ms until the cursor may follow (-1: no cursor), event, ends at once]
      [true, -1, 'pointermove', true],
      [true, -1, 'keydown', true],
      [false, -1, 'pointermove', false],
      [false, -1, 'keydown', false],
      [false, 0, 'pointermove', true],
      [false, 0, 'keydown', false],
      [false, 60000, 'pointermove', false],
    ];
    for (const [inputWakes, followMs, type, wanted] of rows) {
      const [woke, seen] = await page.evaluate(([inputWakes, followMs, type]) => {
        const web = window.Module.duvoWeb, canvas = document.getElementById('screen');
        web.takeInputSeen();
        let woke = false;
        web.sleep(600000, () => { woke = true; }, inputWakes, followMs);
        canvas.dispatchEvent(type === 'keydown'
          ? new KeyboardEvent('keydown', { key: 'a', bubbles: true })
          : new PointerEvent('pointermove', { clientX: 5, clientY: 5, bubbles: true }));
        return [woke, web.takeInputSeen()];
      }, [inputWakes, followMs, type]);
      check(woke === wanted, `a ${type} in a sleep (input ends it: ${inputWakes}, cursor follows in ` +
            `${followMs} ms) ${woke ? 'ended' : 'did not end'} it`);
      check(seen, `a ${type} was not noted as input`);
    }
    // A move before the cursor may follow: the sleep of ten minutes is to end at that
    // moment. Read from the sleep's deadline, not from a timer a loaded machine delays.
    const [dueBefore, dueAfter] = await page.evaluate(() => {
      const web = window.Module.duvoWeb;
      web.sleep(600000, () => {}, false, 50);
      const before = web.wakeDueIn();
      document.getElementById('screen').dispatchEvent(
        new PointerEvent('pointermove', { clientX: 9, clientY: 9, bubbles: true }));
      return [before, web.wakeDueIn()];
    });
    check(dueBefore > 500000 && dueAfter >= 0 && dueAfter <= 50,
          `a move before the cursor may follow left the sleep's end ${dueAfter} ms away ` +
          `(${dueBefore} ms before it)`);
  } finally {
    await page.close();
  }
}

// --- The run ---------------------------------------------------------------------------------

async function main() {
  const a = args();
  fs.mkdirSync(a.artefacts, { recursive: true });
  const server = await serve(a.site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launchChromium();
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, acceptDownloads: true });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  // DUVO_WEB_TRACE=1 shows what the page writes to its console.
  if (process.env.DUVO_WEB_TRACE) {
    page.on('console', (m) => console.error(`page: ${m.text()}`));
    page.on('pageerror', (e) => console.error(`page error: ${e.stack}`));
  }
  const sheet = new Sheet(a.site);
  const s = new Session(page, sheet, a.artefacts);

  // What the cases in files of their own are given: the run's browser, server and
  // helpers, and the menus' numbers.
  const t = {
    browser, context, site: a.site, artefacts: a.artefacts, url, serve, check, sleep,
    session: (p) => new Session(p, sheet, a.artefacts),
    watchErrors: (p) => p.on('pageerror', (e) => errors.push(e.message)),
    MAIN, FILE_MENU, NEXT, RIGHT, CANVAS_COLOR, s,
  };
  const touchThings = { browser, url, sheet, artefacts: a.artefacts, expected: a.expected, Session, check,
                        sleep, W, H, CANVAS_COLOR, MAIN, FILE_MENU, NEXT, RIGHT, RING_NEXT };
  // DUVO_WEB_MONKEY_SECONDS sets how long each of the monkey's runs goes on.
  const monkeySeconds = Number(process.env.DUVO_WEB_MONKEY_SECONDS || 60);
  let cc = 1;
  const cases = [
    ['title and its key', () => titleCase(s)],
    ...sessionBuildsCases({ native: a['session-check'], web: a['session-check-web'], data: a.data }),
    ...pageFramesCases(t, a['session-check'], a.data),
    ['every menu and the ring', () => menusCase(s)],
    ...barCases({ s, check, sleep, sheet, MAIN, RIGHT, SETTLE }),
    ['freehand line and disc stamp: the desktop\'s pixels', () => exactPixelsCase(s, a.expected)],
    ['colour picker', async () => { cc = await pickerCase(s); }],
    ['a stroke with each of the 19 tool buttons', () => everyToolCase(s, cc)],
    ['save, reload, load: the same canvas, downloaded whole', () => saveReloadLoadCase(s)],
    ['Escape, Backspace and an arrow in the prompt', () => promptKeysCase(s)],
    ...keyboardFieldCases({ s, check, sleep, FILE_MENU, MAIN, RIGHT, SETTLE }),
    ['Open picture… copies into storage and loads', () => openPictureCase(s, a.artefacts)],
    ...clipboardCases(t),
    ...keptCanvasCases(t),
    ...keptSessionCases(t, a.duvo),
    ...playerCases(t, a['session-check'], path.join(path.dirname(a.expected), 'web_replay_frame'), a.data),
    ...pageReplayCases(t),
    ...canvasCopyCases({ ...touchThings, session: t.session, encodePcx }),
    ...storageKeysPasteCases({ ...t, saveName, encodePcx }),
    ['offline: a reload with the network off paints, saves and loads; a half-done build is not served, a new build is taken whole', () => offlineCase(t)],
    ...pngCases(s, a, { check, encodePcx, saveName }),
    ...timelapseCases({ ...t, encodePcx }),
    ...shareCases(t, a.duvo),
    ...sleepCases(t),
    ...noMouseCases({ s, check, sleep, sheet, MAIN, FILE_MENU, SETTLE, W, HITMAP_TOP, CANVAS_COLOR }),
    ['quit shows the end of the run', () => quitCase(s)],
    ['a move ends a timed wait only when the cursor may follow it', () => wakeRuleCase(s, url)],
    ...pageLookCases({ ...touchThings, site: a.site, session: t.session }),
    ...touchCases(touchThings),
    ...heldFingerCases(touchThings),
    ...[MONKEY_SEED, freshSeed()].map((seed, i) => [
      `the monkey, ${i === 0 ? 'its fixed seed' : 'a fresh seed'} ${seed}, for ${monkeySeconds} s`, async () => {
        const out = await runMonkey({ browser, url, site: a.site, artefacts: a.artefacts, seed, seconds: monkeySeconds,
                                      duvo: a.duvo });
        check(out.failure === null, out.message);
      }]),
  ];
  let failed = 0;
  await page.goto(url);
  // DUVO_WEB_ONLY=REGEX runs the title's case and the cases whose names match.
  const only = process.env.DUVO_WEB_ONLY ? new RegExp(process.env.DUVO_WEB_ONLY) : null;
  if (only) cases.splice(0, cases.length, ...cases.filter(([name], i) => i === 0 || only.test(name)));
  for (const [name, run] of cases) {
    const started = Date.now();
    try {
      await run();
      check(errors.length === 0, `page errors: ${errors.join('; ')}`);
      console.log(`ok     ${name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
    } catch (e) {
      failed += 1;
      console.log(`FAILED ${name}: ${e instanceof Failure ? e.message : e.stack}`);
      errors.length = 0;
      // The next case starts from a fresh run at the main menu.
      try {
        await s.page.reload();
        s.canvas.fill(CANVAS_COLOR);
        await s.titleAndKey();
      } catch (again) {
        console.log(`       (no fresh start: ${again.message})`);
      }
    }
  }
  await browser.close();
  server.close();
  const total = cases.length;
  console.log(`${Math.round(100 * (total - failed) / total)}% tests passed, ${failed} tests failed out of ${total}`);
  process.exitCode = failed === 0 ? 0 : 1;
}

main().catch((e) => {
  console.log(`web tests could not run: ${e.stack}`);
  console.log('0% tests passed, 1 tests failed out of 1');
  // The browser and the server may still be up: nothing else is left to do.
  process.exit(1);
});

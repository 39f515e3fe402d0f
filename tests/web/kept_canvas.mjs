// Nothing lost in the page: a tab killed a moment after a step offers that canvas on
// the next visit and opens it after the title, and is not offered again once answered;
// a full storage refuses a save.
import { decodePcx } from './pcx.mjs';

const W = 320;
const STRIP_TOP = 201;

async function keptBytes(page, name) {
  return Uint8Array.from(await page.evaluate((n) =>
    Array.from(window.Module.FS.readFile('/duvo/.state/duvo/' + n)), name));
}

// A freehand stroke in menu 6, one step: the canvas after it (the stroke over the
// rows the strip now hides).
async function strokeStep(t, s, points, under) {
  await s.press(39);
  await t.sleep(500);
  await s.drag(points, 60);
  await t.sleep(100);
  await s.press(t.RIGHT);
  await s.waitMenu(6, 'after the stroke', false);
  const after = Uint8Array.from(under);
  after.set((await s.pixels()).subarray(0, STRIP_TOP * W));
  t.check(after.some((v, i) => v !== under[i]), 'the stroke painted nothing');
  s.canvas.set(after);
  return after;
}

// Undo or redo by key, waiting for the canvas it gives.
async function undoKey(t, s, key, canvas) {
  await s.page.keyboard.press(key);
  s.canvas.set(canvas);
  await s.waitMenu(s.menu, `after ${key}`);
}

async function killedTabCase(t) {
  const s = t.s;
  // An earlier run's canvas, kept long ago: the newest is the one offered.
  await s.page.evaluate(() => {
    const dir = '/duvo/.state/duvo';
    for (const d of ['/duvo/.state', dir]) if (!window.Module.FS.analyzePath(d).exists) window.Module.FS.mkdir(d);
    window.Module.FS.writeFile(dir + '/unsaved-20200101-120000.pcx', new Uint8Array(128));
  });
  await s.press(47, 4);
  const before = await s.wholeCanvas();
  await s.press(t.NEXT, 6);
  const first = await strokeStep(t, s, [[40, 160], [120, 120], [200, 170]], before);
  const expected = await strokeStep(t, s, [[20, 20], [150, 80], [290, 30], [160, 150]], first);
  // The last step an undo and a redo by key, and a moment later the tab is killed
  // with no close (as a phone ends one in the background).
  await undoKey(t, s, 'Control+z', first);
  await undoKey(t, s, 'Control+y', expected);
  await t.sleep(500);
  const cdp = await s.page.context().newCDPSession(s.page);
  const crashed = s.page.waitForEvent('crash');
  cdp.send('Page.crash').catch(() => {});
  await crashed;
  await s.page.close();

  const page = await t.context.newPage();
  t.watchErrors(page);
  s.page = page;
  await page.goto(t.url);
  await page.waitForSelector('#offer:not([hidden])', { timeout: 8000 });
  const text = await page.locator('#offer-text').textContent();
  t.check(/^The picture you were painting on .+ was kept:$/.test(text), `the offer says "${text}"`);
  const name = await page.locator('#offer').getAttribute('data-name');
  const kept = decodePcx(await keptBytes(page, name));
  const bad = [];
  for (let i = 0; i < expected.length && bad.length < 3; ++i) {
    if (kept.pixels[i] !== expected[i]) bad.push([i % W, Math.floor(i / W), kept.pixels[i], expected[i]]);
  }
  t.check(bad.length === 0, `the kept canvas is not the last step's at (x, y, kept, wanted) ${JSON.stringify(bad)}`);
  // The bar lists it with a download link.
  const listed = await page.locator('#kept button').evaluateAll((b) => b.map((x) => x.dataset.name));
  t.check(listed.includes(name), `the bar lists the kept canvases ${JSON.stringify(listed)}, not ${name}`);
  const download = page.waitForEvent('download', { timeout: 8000 });
  await page.locator('#kept li', { has: page.locator(`button[data-name="${name}"]`) }).locator('a').click();
  t.check((await download).suggestedFilename() === name, 'the kept canvas\'s link downloads another file');

  // Open it: the title, then that canvas.
  await page.click('#offer-open');
  await page.waitForLoadState('load');
  await s.waitScreen(Int16Array.from(s.sheet.title), 'the title before the kept canvas');
  await t.sleep(1200);
  await page.focus('#screen');
  await page.keyboard.press('Space');
  s.canvas.set(expected);
  await s.waitMenu(t.MAIN, 'the kept canvas opened after the title');
  t.check(await page.locator('#offer').isHidden(), 'the offer is still shown after opening it');
  await s.press(47, 4);
  const opened = await s.wholeCanvas();
  t.check(opened.every((v, i) => v === expected[i]), 'the canvas opened is not the one kept');
  await s.press(t.RIGHT, t.MAIN);
  await s.shot('kept-canvas-opened');

  // Opened from the bar over a cleared canvas: it loads as a dropped file does, one
  // step that Ctrl+Z takes back.
  await s.press(39, t.FILE_MENU);
  await s.press(79);
  await t.sleep(800);
  const cleared = await s.pixels();
  t.check(cleared.subarray(0, STRIP_TOP * W).every((v) => v === cleared[0]), 'the clear left the canvas unevenly');
  s.canvas.fill(cleared[0]);
  await s.waitMenu(t.FILE_MENU, 'after the clear');
  // The kept canvases are listed in the sheet the bar's Pictures opens.
  await page.click('#lists');
  await page.click(`#kept button[data-name="${name}"]`);
  s.canvas.set(expected);
  await s.waitMenu(t.FILE_MENU, 'the kept canvas opened from the bar');
  await page.focus('#screen');
  await page.keyboard.press('Control+z');
  s.canvas.fill(cleared[0]);
  await s.waitMenu(t.FILE_MENU, 'the kept canvas opened from the bar, undone');
  await s.press(t.RIGHT, t.MAIN);

  // This run's canvas is offered at the next visit; once answered "not now", not
  // at the one after.
  await page.reload();
  await page.waitForSelector('#offer:not([hidden])', { timeout: 8000 });
  await page.click('#offer-away');
  await page.reload();
  s.canvas.fill(t.CANVAS_COLOR);
  await s.titleAndKey();
  t.check(await page.locator('#offer').isHidden(), 'the canvas answered "not now" is offered again');
}

async function fullStorageCase(t) {
  const s = t.s;
  // The browser's own quota cannot be lowered for a test context (the protocol's
  // override does not reach it), so its estimate is made to say 4 KiB are left.
  await s.page.addInitScript(() => {
    if (sessionStorage.getItem('duvo-test-full') === null) return;
    const estimate = navigator.storage.estimate.bind(navigator.storage);
    navigator.storage.estimate = () => estimate().then((e) => ({ usage: e.usage, quota: e.usage + 4096 }));
  });
  await s.page.evaluate(() => sessionStorage.setItem('duvo-test-full', '1'));
  try {
    await s.page.reload();
    s.canvas.fill(t.CANVAS_COLOR);
    await s.titleAndKey();
    await s.page.waitForFunction(() => window.duvo.storageFull(), null, { timeout: 8000 });
    const status = await s.page.locator('#status').textContent();
    t.check(/storage is full/.test(status), `the bar says "${status}"`);
    await s.press(39, t.FILE_MENU);
    await s.press(47);
    await s.promptShown('the save prompt');
    await s.page.keyboard.type('full.pcx');
    await s.page.keyboard.press('Enter');
    // Refused, the prompt asks again with the message in its field.
    await t.sleep(800);
    await s.promptShown('the prompt after a save refused');
    // Said where a screen reader hears it: the bar's line, a live region.
    await s.page.waitForFunction(() => /^Not saved: the field says "not saved\.\.\."/.test(
      document.getElementById('status').textContent), null, { timeout: 4000 })
      .catch(async () => t.check(false, `the bar says "${await s.page.locator('#status').textContent()}" after a refused save`));
    await s.page.keyboard.press('Escape');
    await s.waitMenu(t.FILE_MENU, 'after Escape');
    const pictures = await s.page.evaluate(() => window.duvo.pictures());
    t.check(!pictures.includes('full.pcx'), 'a save went through with the storage full');
    await s.press(t.RIGHT, t.MAIN);
  } finally {
    await s.page.evaluate(() => sessionStorage.removeItem('duvo-test-full'));
  }
  await s.page.reload();
  s.canvas.fill(t.CANVAS_COLOR);
  await s.titleAndKey();
}

export function keptCanvasCases(t) {
  return [
    ['nothing lost: a tab killed a moment after a step offers that canvas, which opens after the title; not offered again once answered', () => killedTabCase(t)],
    ['a full storage: SAVE gives "not saved..." and the bar says why', () => fullStorageCase(t)],
  ];
}

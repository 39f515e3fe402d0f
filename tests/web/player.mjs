// The player, player.html: a session named in its address plays in its canvas to
// its end, which it holds, its time shown; its seek bar, dragged, tapped or moved by
// its keys, lands on the frame the desktop's replay shows at that moment and a paused
// replay stays paused there; keys typed while it plays are its controls; it plays a
// file chosen or dropped, offline once seen; a file that is no session, and a record
// cut short, are said plainly; it plays inside an iframe of another page too. The
// sessions are the session checker's, recorded by the desktop's build. Taps and drags
// are a person's, from a fixed seed.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const W = 320, H = 240;
// The kit's cursor, an arrow of black and white in a square of this side.
const CURSOR_SIZE = 16;
const SEED = 26;

function random(seed) {
  let s = seed;
  return () => {
    s = (s * 1103515245 + 12345) % 2147483648;
    return s / 2147483648;
  };
}

// The sessions of the session checker: a whole one, the same without its last block
// (as a crash leaves it), and a text file.
function sessionFiles(check) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'duvo-player-'));
  try {
    execFileSync(check, ['record', path.resolve('data'), dir], { stdio: 'ignore' });
    const whole = fs.readFileSync(path.join(dir, 'tools_1.duvo'));
    const ends = [];
    for (let at = 20; at + 8 <= whole.length; at += 8 + whole.readUInt32LE(at)) ends.push(at);
    return { 'whole.duvo': whole, 'cut.duvo': whole.subarray(0, ends[ends.length - 1]),
             'text.duvo': Buffer.from('not a session\n') };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

async function playerPage(t, files) {
  // A context of its own: no offline worker of the page's stands between.
  const context = await t.browser.newContext({ viewport: { width: 800, height: 700 } });
  await context.route((url) => url.pathname.startsWith('/test/'), (route) => {
    const name = new URL(route.request().url()).pathname.split('/').pop();
    if (files[name]) route.fulfill({ status: 200, body: files[name], contentType: 'application/octet-stream' });
    else route.fulfill({ status: 404, body: 'no such file' });
  });
  const page = await context.newPage();
  t.watchErrors(page);
  return { context, page };
}

async function waitTitle(t, page, part, what) {
  try {
    await page.waitForFunction((p) => document.title.includes(p), part, { timeout: 60000 });
  } catch (e) {
    t.check(false, `${what}: the title is "${await page.title()}", not one with "${part}"`);
  }
}

async function waitSaid(t, page, pattern, what) {
  try {
    await page.waitForFunction((p) => new RegExp(p).test(document.getElementById('said').textContent),
      pattern.source, { timeout: 30000 });
  } catch (e) {
    t.check(false, `${what}: the player says "${await page.locator('#said').textContent()}"`);
  }
}

// A finger's or the mouse's tap on an element: down a little off its middle, held
// 60 to 250 ms.
async function tap(page, target, rnd) {
  const box = await target.boundingBox();
  await page.mouse.move(box.x + box.width * (0.3 + 0.4 * rnd()), box.y + box.height * (0.3 + 0.4 * rnd()));
  await page.mouse.down();
  await page.waitForTimeout(60 + 190 * rnd());
  await page.mouse.up();
}

// Until the replay has started: its seek bar knows the session's length.
async function playing(page) {
  await page.waitForFunction(() => Number(document.getElementById('seek').max) > 0, null, { timeout: 30000 });
}

// Counts the program's sleeps and notes each seek it is asked, so a case can wait
// until the last seek has been taken and landed (two sleeps after it).
async function watchSeeks(page) {
  await playing(page);
  await page.evaluate(() => {
    const web = Module.duvoWeb;
    const sleep = web.sleep;
    window.duvoSleeps = 0;
    web.sleep = (...args) => {
      window.duvoSleeps += 1;
      return sleep(...args);
    };
    // The program's export binds itself at its first call, writing the property
    // over: the wrapper stays in front of whatever it writes.
    let seek = Module._duvo_replay_seek;
    Object.defineProperty(Module, '_duvo_replay_seek', {
      configurable: true,
      get: () => (ms) => {
        window.duvoAsked = { ms, sleeps: window.duvoSleeps };
        seek(ms);
      },
      set: (f) => { seek = f; },
    });
  });
}

async function landed(page) {
  await page.waitForFunction(() => window.duvoAsked && window.duvoSleeps >= window.duvoAsked.sleeps + 2,
    null, { timeout: 30000 });
  return page.evaluate(() => window.duvoAsked.ms);
}

async function canvasColours(page) {
  return Uint8Array.from(await page.evaluate(() => Array.from(
    document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 240).data)));
}

// The frame the desktop's replay shows at ms, as RGBA the way the page turns the
// palette's 6-bit components into colours.
function desktopFrame(helper, data, session, ms) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'duvo-frame-'));
  try {
    fs.writeFileSync(path.join(dir, 'session.duvo'), session);
    execFileSync(helper, [data, path.join(dir, 'session.duvo'), String(ms), path.join(dir, 'frame')],
      { stdio: ['ignore', 'ignore', 'pipe'] });
    const bytes = fs.readFileSync(path.join(dir, 'frame'));
    const palette = bytes.subarray(W * H);
    const rgba = new Uint8Array(W * H * 4);
    for (let i = 0; i < W * H; ++i) {
      for (let k = 0; k < 3; ++k) rgba[i * 4 + k] = Math.floor((palette[bytes[i] * 3 + k] & 63) * 255 / 63);
      rgba[i * 4 + 3] = 255;
    }
    return rgba;
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Where the canvas differs from the desktop's frame, the cursor aside: the player
// draws the kit's arrow where the record puts the pointer, which the desktop's frame
// (the page alone) lacks. Differences that all lie in one cursor's square and are all
// the arrow's black or white are the cursor.
function differences(shown, wanted) {
  const bad = [];
  for (let y = 0; y < H; ++y) {
    for (let x = 0; x < W; ++x) {
      const i = (y * W + x) * 4;
      if (shown[i] !== wanted[i] || shown[i + 1] !== wanted[i + 1] || shown[i + 2] !== wanted[i + 2]) {
        bad.push([x, y]);
      }
    }
  }
  if (bad.length === 0) return bad;
  const xs = bad.map(([x]) => x), ys = bad.map(([, y]) => y);
  const inSquare = Math.max(...xs) - Math.min(...xs) < CURSOR_SIZE && Math.max(...ys) - Math.min(...ys) < CURSOR_SIZE;
  const arrow = bad.every(([x, y]) => {
    const i = (y * W + x) * 4, v = shown[i];
    return (v === 0 || v === 255) && shown[i + 1] === v && shown[i + 2] === v;
  });
  return inSquare && arrow ? [] : bad;
}

// The canvas, once the last seek has landed, is the desktop's frame at that moment.
async function checkLanded(t, page, frames, what) {
  const ms = await landed(page);
  const bad = differences(await canvasColours(page), frames(ms));
  t.check(bad.length === 0, `${what}: sought to ${ms} ms, the canvas differs from the desktop's frame at ` +
          `${bad.length} pixels, first ${JSON.stringify(bad.slice(0, 4))}`);
  return ms;
}

async function seekCase(t, files, frameHelper, data) {
  const rnd = random(SEED);
  const frames = (ms) => desktopFrame(frameHelper, data, files['whole.duvo'], ms);
  const { context, page } = await playerPage(t, files);
  try {
    await page.goto(t.url + 'player.html?session=test/whole.duvo');
    await watchSeeks(page);
    const seek = page.locator('#seek');
    const all = Number(await seek.getAttribute('max'));
    t.check(all > 10000, `the seek bar is ${all} ms long`);
    // Keys typed on the canvas while it plays: twice as fast, then paused, then back to
    // the record's speed while paused.
    await page.focus('#screen');
    for (const key of ['+', ' ', '-']) {
      await page.keyboard.press(key === ' ' ? 'Space' : key, { delay: 40 + 120 * rnd() });
      await page.waitForTimeout(100 + 300 * rnd());
    }
    await waitTitle(t, page, ', paused', 'Space typed while it plays');
    t.check(!/x\d/.test(await page.title()), `after + and -: "${await page.title()}"`);

    // A drag at uneven speed, on past three quarters and back to under half: a seek
    // back, replayed from the start, that stays paused where it lands.
    const box = await seek.boundingBox();
    const y = box.y + box.height / 2;
    const xAt = (f) => box.x + 8 + (box.width - 16) * f;
    await page.mouse.move(xAt(0.05), y);
    await page.mouse.down();
    for (let f = 0.05; f < 0.8; f += 0.02 + 0.08 * rnd()) {
      await page.mouse.move(xAt(f), y + 3 * (rnd() - 0.5));
      await page.waitForTimeout(5 + 70 * rnd());
    }
    for (let f = 0.8; f > 0.45; f -= 0.03 + 0.05 * rnd()) {
      await page.mouse.move(xAt(f), y + 3 * (rnd() - 0.5));
      await page.waitForTimeout(5 + 70 * rnd());
    }
    await page.mouse.up();
    const dragged = await checkLanded(t, page, frames, 'a drag on the seek bar');
    await page.waitForTimeout(600);
    t.check((await page.title()).includes(', paused'), `after the drag: "${await page.title()}"`);
    const still = differences(await canvasColours(page), frames(dragged));
    t.check(still.length === 0, 'the paused replay went on after the drag');

    // A tap further on: a seek forward.
    await tap(page, seek, () => 0.7 + 0.2 * rnd());
    const tapped = await checkLanded(t, page, frames, 'a tap on the seek bar');
    t.check(tapped > dragged, `the tap sought to ${tapped} ms, not past ${dragged}`);

    // The bar's keys: Home, then three seconds on, typed.
    await seek.focus();
    for (const key of ['Home', 'ArrowRight', 'ArrowRight', 'ArrowRight']) {
      await page.keyboard.press(key, { delay: 30 + 100 * rnd() });
      await page.waitForTimeout(50 + 200 * rnd());
    }
    const typed = await checkLanded(t, page, frames, 'Home and three Right keys on the seek bar');
    t.check(typed === 3000, `Home and three Right keys sought to ${typed} ms`);
    t.check(/of 0:\d\d/.test(await seek.getAttribute('aria-valuetext')),
            `the seek bar tells "${await seek.getAttribute('aria-valuetext')}"`);

    // End: the held end, the frame the whole play ends on.
    await page.keyboard.press('End', { delay: 80 });
    await checkLanded(t, page, frames, 'End on the seek bar');
    await waitTitle(t, page, 'ended (Escape closes)', 'End on the seek bar');
    const end = await canvasColours(page);

    // From the held end, the start button and play from there, twice as fast twice,
    // tapped: an unseeked play ends on the same frame.
    for (const id of ['start', 'faster', 'faster']) {
      await tap(page, page.locator('#' + id), rnd);
      await page.waitForTimeout(100 + 200 * rnd());
    }
    await page.waitForFunction(() => !document.title.includes('ended'), null, { timeout: 10000 });
    await waitTitle(t, page, 'ended (Escape closes)', 'a play from the start');
    const again = await canvasColours(page);
    const bad = differences(again, end);
    t.check(bad.length === 0, `the play from the start ends elsewhere than the seek to the end: ${bad.length} pixels`);
    await page.screenshot({ path: path.join(t.artefacts, 'player-seek.png') });
  } finally {
    await context.close();
  }
}

// Once seen, offline: the player comes from its worker, says why the session named
// cannot come, and plays a file chosen through its input to the frame the desktop
// ends on.
async function offlineCase(t, files, frameHelper, data) {
  const rnd = random(SEED + 1);
  // A server of its own, the session beside the site: an origin of its own, and no
  // route in the way of the offline worker.
  const server = await t.serve(t.site, { 'whole.duvo': files['whole.duvo'] });
  const url = `http://127.0.0.1:${server.address().port}/`;
  const context = await t.browser.newContext({ viewport: { width: 800, height: 700 } });
  try {
    const page = await context.newPage();
    t.watchErrors(page);
    await page.goto(url + 'player.html?session=whole.duvo');
    await playing(page);
    // Until the worker controls the player and keeps every file it names.
    for (let tries = 0; ; ++tries) {
      const whole = await page.evaluate(async () => {
        if (!navigator.serviceWorker.controller) return false;
        const names = await caches.keys();
        if (names.length !== 1) return false;
        const worker = await (await fetch('offline_worker.js')).text();
        const named = (worker.match(/\['[^']*', '[0-9a-f]{64}'\]/g) || []).length;
        return named > 0 && (await (await caches.open(names[0])).keys()).length === named;
      });
      if (whole) break;
      t.check(tries < 150, 'the player\'s first visit left no offline worker keeping the site');
      await page.waitForTimeout(200);
    }
    // Offline, the session named is not kept (only the site is): said, and a file
    // chosen plays.
    await context.setOffline(true);
    await page.reload();
    await waitSaid(t, page, /could not be fetched/, 'a named session offline');
    await page.locator('#file').setInputFiles({ name: 'whole.duvo', mimeType: 'application/octet-stream',
                                                buffer: files['whole.duvo'] });
    await playing(page);
    for (const id of ['faster', 'faster', 'faster']) {
      await tap(page, page.locator('#' + id), rnd);
      await page.waitForTimeout(60 + 150 * rnd());
    }
    await waitTitle(t, page, 'ended (Escape closes)', 'a chosen file, offline');
    const bad = differences(await canvasColours(page), desktopFrame(frameHelper, data, files['whole.duvo'], 1e9));
    t.check(bad.length === 0, `the chosen file ends elsewhere than the desktop's replay: ${bad.length} pixels`);
  } finally {
    await context.setOffline(false);
    await context.close();
    server.close();
  }
}

async function drop(page, name, bytes) {
  const transfer = await page.evaluateHandle(([n, b64]) => {
    const t = new DataTransfer();
    t.items.add(new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], n));
    return t;
  }, [name, bytes.toString('base64')]);
  await page.dispatchEvent('body', 'drop', { dataTransfer: transfer });
}

async function playerCase(t, files) {
  const rnd = random(SEED + 2);
  const { context, page } = await playerPage(t, files);
  try {
    const faster = async (times) => {
      await playing(page);
      for (let i = 0; i < times; ++i) await tap(page, page.locator('#faster'), rnd);
    };
    await page.goto(t.url + 'player.html?session=test/whole.duvo');
    // Twice as fast, twice again: the run's length in the title, then its end held.
    await faster(2);
    await waitTitle(t, page, 'ended (Escape closes)', 'a whole session');
    const shown = await page.locator('#time').textContent();
    t.check(/^\d+:\d\d \/ \d+:\d\d x4, ended/.test(shown), `the player shows "${shown}"`);
    const seek = page.locator('#seek');
    t.check(await seek.getAttribute('max') === await seek.inputValue(), 'the seek bar is not at its end');
    // The canvas as shown (the program's pages are erased on its way out).
    const colours = await page.evaluate(() => {
      const c = document.getElementById('screen');
      const d = c.getContext('2d').getImageData(0, 0, 320, 200).data;
      const seen = new Set();
      for (let i = 0; i < d.length; i += 4) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
      return seen.size;
    });
    t.check(colours > 2, `the canvas shows ${colours} colours at the end, no painting`);
    const box = await page.locator('#screen').boundingBox();
    const bar = await seek.boundingBox();
    t.check(box.width % 320 === 0 && box.width / 320 === Math.floor(Math.min(800 / 320, (700 - 160) / 240)),
            `the canvas is ${box.width} wide, not the largest whole scale`);
    t.check(Math.abs(bar.width - box.width) < 2, `the seek bar is ${bar.width} wide beside the canvas's ${box.width}`);

    await page.goto(t.url + 'player.html?session=test/cut.duvo');
    await faster(3);
    await waitTitle(t, page, 'cut short here', 'a session cut short');
    await waitSaid(t, page, /cut short/, 'a session cut short');
    // Its length is what it has played.
    t.check(Number(await seek.getAttribute('max')) > 0, 'a record cut short leaves the seek bar without a length');

    await page.goto(t.url + 'player.html?session=test/text.duvo');
    await waitSaid(t, page, /is not a duvo session/, 'a named text file');
    await page.goto(t.url + 'player.html?session=test/missing.duvo');
    await waitSaid(t, page, /could not be fetched: 404/, 'a missing session');

    // Dropped files: a text file is said to be none, then a record cut short plays.
    await page.goto(t.url + 'player.html');
    await drop(page, 'notes.duvo', files['text.duvo']);
    await waitSaid(t, page, /notes\.duvo is not a duvo session/, 'a dropped text file');
    await drop(page, 'cut.duvo', files['cut.duvo']);
    await faster(4);
    await waitTitle(t, page, 'cut short here', 'a dropped session cut short');
    await waitSaid(t, page, /cut short/, 'a dropped session cut short');

    // Inside another page's iframe (a page of the same host: the browser keeps a
    // page it takes for the open web from framing a local server).
    await context.route((u) => u.pathname === '/host.html', (route) => route.fulfill({
      status: 200, contentType: 'text/html',
      body: '<!doctype html><title>host</title><p>A painting:</p><iframe id="f" width="700" height="600" ' +
            'src="player.html?session=test/whole.duvo"></iframe>' }));
    await page.goto(t.url + 'host.html');
    const frame = page.frameLocator('#f');
    await frame.locator('#seek').waitFor();
    const inner = page.frames().find((f) => f.url().includes('player.html'));
    await playing(inner);
    await tap(page, frame.locator('#faster'), rnd);
    await tap(page, frame.locator('#faster'), rnd);
    await inner.waitForFunction(() => document.title.includes('ended (Escape closes)'), null, { timeout: 60000 });
  } finally {
    await context.close();
  }
}

export function playerCases(t, sessionCheck, frameHelper, data) {
  let files = null;
  const sessions = () => (files = files || sessionFiles(sessionCheck));
  return [
    ['player.html plays a session named in its address to its held end, says why a file named or dropped is none or cut short, and plays in an iframe',
     () => playerCase(t, sessions())],
    ['player.html\'s seek bar, dragged, tapped and keyed, lands on the desktop\'s frame at that moment and stays paused; keys typed while it plays',
     () => seekCase(t, sessions(), frameHelper, data)],
    ['player.html offline once seen: a chosen file plays to the desktop\'s end',
     () => offlineCase(t, sessions(), frameHelper, data)],
  ];
}

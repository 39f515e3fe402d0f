// The player, player.html: a session named in its address plays in its canvas to
// its end, which it holds, its time shown; a file that is no session, and a record
// cut short, are said plainly; it plays inside an iframe of another page too. The
// sessions are the session checker's, recorded by the desktop's build.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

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

async function playerCase(t, check) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'duvo-player-'));
  execFileSync(check, ['record', path.resolve('data'), dir], { stdio: 'ignore' });
  const whole = fs.readFileSync(path.join(dir, 'tools_4.duvo'));
  // Without its last block, as a crash leaves a record: it breaks off there.
  const ends = [];
  for (let at = 20; at + 8 <= whole.length; at += 8 + whole.readUInt32LE(at)) ends.push(at);
  const files = { 'whole.duvo': whole, 'cut.duvo': whole.subarray(0, ends[ends.length - 1]),
                  'text.duvo': Buffer.from('not a session\n') };
  const { context, page } = await playerPage(t, files);
  try {
    await page.goto(t.url + 'player.html?session=test/whole.duvo');
    // Twice as fast, twice again: the run's length in the title, then its end held.
    await page.click('#faster');
    await page.click('#faster');
    await waitTitle(t, page, 'ended (Escape closes)', 'a whole session');
    const shown = await page.locator('#time').textContent();
    t.check(/^\d+:\d\d \/ \d+:\d\d x4, ended/.test(shown), `the player shows "${shown}"`);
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
    t.check(box.width % 320 === 0 && box.width / 320 === Math.floor(Math.min(800 / 320, (700 - 120) / 240)),
            `the canvas is ${box.width} wide, not the largest whole scale`);

    await page.goto(t.url + 'player.html?session=test/cut.duvo');
    await waitTitle(t, page, 'cut short here', 'a session cut short');
    await page.waitForFunction(() => /cut short/.test(document.getElementById('said').textContent));

    await page.goto(t.url + 'player.html?session=test/text.duvo');
    await page.waitForFunction(() => /is not a duvo session/.test(document.getElementById('said').textContent));
    await page.goto(t.url + 'player.html?session=test/missing.duvo');
    await page.waitForFunction(() => /could not be fetched: 404/.test(document.getElementById('said').textContent));

    // Inside another page's iframe (a page of the same host: the browser keeps a
    // page it takes for the open web from framing a local server).
    await context.route((u) => u.pathname === '/host.html', (route) => route.fulfill({
      status: 200, contentType: 'text/html',
      body: '<!doctype html><title>host</title><iframe id="f" width="700" height="600" ' +
            'src="player.html?session=test/whole.duvo"></iframe>' }));
    await page.goto(t.url + 'host.html');
    const frame = page.frameLocator('#f');
    await frame.locator('#faster').click();
    await frame.locator('#faster').click();
    const inner = page.frames().find((f) => f.url().includes('player.html'));
    await inner.waitForFunction(() => document.title.includes('ended (Escape closes)'), null, { timeout: 60000 });
  } finally {
    await context.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

export function playerCases(t, sessionCheck) {
  return [['player.html plays a session named in its address to its held end, says why a file is none or cut short, and plays in an iframe',
           () => playerCase(t, sessionCheck)]];
}

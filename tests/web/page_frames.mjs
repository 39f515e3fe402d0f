// A run painted in the page in Chromium as a person paints (the colour picker, two
// tools, a Copy, an undo and a redo, a save and a load, the quit), the page noting the hash
// of every frame it shows (duvo_watch_frames of main.cpp, asked for before the page
// loads); then the desktop's session checker replays the session the page recorded
// and compares every frame's hash with the page's.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { byName, strokeFromMain } from './timelapse.mjs';

const W = 320;
const SESSIONS = '/duvo/.state/duvo/sessions';
const TOOLS = 4, LINES = 6, PICKER = 79, LINE = 39, QUIT = 42;
const SAVE = 47, LOAD = 39;

async function paintedRun(t, sessionCheck, data) {
  const context = await t.browser.newContext({ viewport: { width: 1024, height: 768 }, acceptDownloads: true });
  try {
    await context.addInitScript(() => { window.duvoFrameHashes = []; });
    const page = await context.newPage();
    t.watchErrors(page);
    await page.goto(t.url);
    const s = t.session(page);
    const tt = { ...t, s };
    await s.titleAndKey();

    // A colour from the picker's panel, then a brush stroke in it.
    await s.press(PICKER);
    await t.sleep(700);
    await s.click(60, 20);
    await t.sleep(400);
    await s.press(t.RIGHT, t.MAIN);
    const first = await strokeFromMain(tt, Array.from({ length: 14 }, (_, i) => [30 + 14 * i, 50 + (i * i) % 23]));
    // Copy, as a person copies between strokes: the program writes the canvas out.
    await page.evaluate(() => { document.getElementById('status').textContent = ''; });
    await page.click('#copy');
    await page.waitForFunction(() => document.getElementById('status').textContent !== '', null, { timeout: 12000 });
    await page.focus('#screen');

    // The line tool's stroke, at an uneven pace, then undone and done again.
    await s.press(t.NEXT, LINES);
    await s.press(LINE);
    await t.sleep(400);
    await s.move(40, 170);
    await page.mouse.down();
    for (let i = 1; i < 10; ++i) {
      await s.move(40 + 25 * i, 170 - 12 * i + (i % 3) * 4);
      await t.sleep(15 + (i * 37) % 90);
    }
    await page.mouse.up();
    await t.sleep(300);
    const lined = await s.waitFor((p) => {
      for (let x = 0; x < W; ++x) if (p[201 * W + x] !== s.canvas[201 * W + x]) return 'a strip is still shown';
      return true;
    }, 'the canvas in the line tool');
    t.check(lined.some((v, i) => v !== first[i]), 'the line tool painted nothing');
    s.canvas.set(lined);
    await s.press(t.RIGHT, LINES);
    await s.press(t.RIGHT, t.MAIN);
    await page.focus('#screen');
    await page.keyboard.press('Control+z');
    s.canvas.set(first);
    await s.waitMenu(t.MAIN, 'the line undone');
    await page.keyboard.press('Control+y');
    s.canvas.set(lined);
    await s.waitMenu(t.MAIN, 'the line done again');

    // Saved, painted over, loaded back; then the quit.
    await byName(tt, SAVE, 'frames.pcx');
    await strokeFromMain(tt, Array.from({ length: 8 }, (_, i) => [200 - 15 * i, 30 + 10 * i]));
    await s.press(t.RIGHT, t.MAIN);
    await byName(tt, LOAD, 'frames.pcx', lined);
    await s.press(39, t.FILE_MENU);
    await s.press(QUIT);
    await page.waitForSelector('#ended:not([hidden])', { timeout: 8000 });

    const [session, frames] = await page.evaluate((dir) => {
      const FS = window.Module.FS;
      const names = FS.readdir(dir).filter((n) => n.endsWith('.duvo')).sort();
      return [names.length === 1 ? Array.from(FS.readFile(dir + '/' + names[0])) : null, window.duvoFrameHashes];
    }, SESSIONS);
    t.check(session !== null, 'the page did not keep one session of its run');
    t.check(frames.length > 50, `the page noted ${frames.length} frames`);
    const dir = path.join(t.artefacts, 'page-frames');
    fs.rmSync(dir, { recursive: true, force: true });
    fs.mkdirSync(dir, { recursive: true });
    fs.writeFileSync(path.join(dir, 'page.duvo'), Buffer.from(session));
    fs.writeFileSync(path.join(dir, 'page.frames'), frames.join('\n') + '\n');
    let said;
    try {
      said = execFileSync(sessionCheck, ['replay-one', path.join(dir, 'page.duvo'), path.join(dir, 'page.frames'),
                                          path.resolve(data), dir],
                          { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
    } catch (e) {
      said = `${e.stdout}${e.stderr}`;
    }
    t.check(/, alike$/m.test(said), `the desktop's replay of the page's session: ${said.trim()} (${dir})`);
  } finally {
    await context.close();
  }
}

export function pageFramesCases(t, sessionCheck, data) {
  return [['a run painted in the page replays on the desktop to the same frames, hash for hash',
           () => paintedRun(t, sessionCheck, data)]];
}

// Nothing lost inside a tool: a stroke painted and never ended (no finger lifted, no
// right button), then the tab closed, the page hidden and killed, or the whole
// browser killed; the next visit offers that canvas, whose file and whose opening
// are the painting's exact pixels, and no temporary name is left in the storage. And
// temporaries an earlier visit left: a whole one becomes a kept canvas, the rest go.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

import { decodePcx } from './pcx.mjs';
import { touchDriver } from './touch.mjs';

const KEPT_DIR = '/duvo/.state/duvo';
// The page copies a canvas painted on at most this often (web_canvas_copy_ms), and
// Chromium commits local storage to its disk within a few seconds more.
const COPY_MS = 3000, COMMIT_MS = 7000;
const STROKE = [[30, 30], [60, 70], [110, 40], [170, 120], [230, 60], [280, 180], [150, 220]];

// What the kept-canvas directory holds that is no kept canvas.
async function strayNames(page) {
  return page.evaluate((dir) => {
    let names = [];
    try {
      names = window.Module.FS.readdir(dir);
    } catch (e) {
      return [];
    }
    // The kept canvases, and the folder of the kept sessions beside them.
    return names.filter((n) => n !== '.' && n !== '..' && n !== 'sessions' &&
                               !/^unsaved-\d{8}-\d{6}(-\d+)?\.pcx$/.test(n));
  }, KEPT_DIR);
}

async function keptFile(page, name) {
  return decodePcx(Uint8Array.from(await page.evaluate((p) => Array.from(window.Module.FS.readFile(p)),
                                                      KEPT_DIR + '/' + name)));
}

function firstDifferences(seen, wanted) {
  const bad = [];
  for (let i = 0; i < wanted.length && bad.length < 3; ++i) {
    if (seen[i] !== wanted[i]) bad.push([i % 320, Math.floor(i / 320), seen[i], wanted[i]]);
  }
  return bad;
}

export function canvasCopyCases(t) {
  const { check, sleep, url, MAIN, NEXT } = t;
  const { touchSession } = touchDriver(t);

  async function intoFreehand(s) {
    await s.press(47, 4);
    await s.press(NEXT, 6);
    await s.press(39);
    await sleep(500);
  }

  // A finger put down and moved through STROKE at a finger's pace, never lifted; the
  // canvas it painted (in a tool the page shown is the canvas alone).
  async function unendedFingerStroke(s) {
    await s.touch('touchStart', [[...STROKE[0], 1]]);
    for (const p of STROKE.slice(1)) {
      for (let k = 0; k < 4; ++k) {
        await sleep(16);
        await s.touch('touchMove', [[p[0] + k, p[1], 1]]);
      }
    }
    await sleep(400);
    const painted = await s.pixels();
    check(painted.some((v) => v !== t.CANVAS_COLOR), 'the unended stroke painted nothing');
    return painted;
  }

  // The next visit: the canvas offered, its file the painting's pixels, no
  // temporary left, the copy taken out of local storage once kept; "Open it" gives
  // the same pixels after the title. s's page is the new visit's.
  async function offeredAndOpened(s, painted, what) {
    await s.page.goto(url);
    await s.page.waitForSelector('#offer:not([hidden])', { timeout: 8000 });
    const name = await s.page.locator('#offer').getAttribute('data-name');
    const kept = await keptFile(s.page, name);
    check(kept !== null, `${what}: the offered ${name} is no whole picture`);
    const bad = firstDifferences(kept.pixels, painted);
    check(bad.length === 0, `${what}: the kept canvas differs from the painting at (x, y, kept, painted) ${JSON.stringify(bad)}`);
    await s.page.waitForFunction(() => localStorage.getItem('duvo-canvas-copy') === null, null, { timeout: 8000 })
      .catch(() => check(false, `${what}: the page's copy is still in local storage once kept`));
    const stray = await strayNames(s.page);
    check(stray.length === 0, `${what}: temporaries left in storage: ${stray}`);
    await s.page.click('#offer-open');
    await s.page.waitForLoadState('load');
    await s.waitScreen(Int16Array.from(s.sheet.title), `${what}: the title before the kept canvas`);
    await sleep(1200);
    await s.page.focus('#screen');
    await s.page.keyboard.press('Space');
    s.canvas.set(painted);
    await s.waitMenu(MAIN, `${what}: the kept canvas opened after the title`);
  }

  return [
    ['nothing lost in a tool: a phone\'s tab closed mid-stroke offers the painting, exact, no temporary left', async () => {
      const s = await touchSession({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true });
      try {
        await s.start();
        await intoFreehand(s);
        const painted = await unendedFingerStroke(s);
        // Closed as a person closes a tab: the page is told it goes (pagehide).
        const old = s.page;
        s.page = await old.context().newPage();
        s.cdp = await old.context().newCDPSession(s.page);
        await old.close();
        await offeredAndOpened(s, painted, 'a closed tab');
        check(s.errors.length === 0, `page errors: ${s.errors.join('; ')}`);
      } finally {
        await s.page.context().close();
      }
    }],
    ['nothing lost in a tool: a tablet\'s page hidden mid-stroke, then killed, offers the painting, exact', async () => {
      const s = await touchSession({ viewport: { width: 820, height: 1180 }, deviceScaleFactor: 2, isMobile: true });
      try {
        await s.start();
        await intoFreehand(s);
        const painted = await unendedFingerStroke(s);
        // Hidden (another app brought up), then killed with no close, as a phone
        // ends a tab in the background.
        await s.page.evaluate(() => {
          Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
          document.dispatchEvent(new Event('visibilitychange'));
        });
        const crashed = s.page.waitForEvent('crash');
        s.cdp.send('Page.crash').catch(() => {});
        await crashed;
        const old = s.page;
        s.page = await old.context().newPage();
        s.cdp = await old.context().newCDPSession(s.page);
        await old.close();
        await offeredAndOpened(s, painted, 'a hidden page killed');
      } finally {
        await s.page.context().close();
      }
    }],
    ['nothing lost in a tool: a phone\'s page frozen mid-stroke, then killed, offers the painting, exact', async () => {
      const s = await touchSession({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true });
      try {
        await s.start();
        await intoFreehand(s);
        const painted = await unendedFingerStroke(s);
        // Frozen (a tab in the background; the protocol's own freezing does nothing
        // to a page a headless browser shows, so its event is sent), then killed.
        await s.page.evaluate(() => document.dispatchEvent(new Event('freeze')));
        const crashed = s.page.waitForEvent('crash');
        s.cdp.send('Page.crash').catch(() => {});
        await crashed;
        const old = s.page;
        s.page = await old.context().newPage();
        s.cdp = await old.context().newCDPSession(s.page);
        await old.close();
        await offeredAndOpened(s, painted, 'a frozen page killed');
      } finally {
        await s.page.context().close();
      }
    }],
    ['nothing lost in a tool: the browser\'s process killed mid-stroke offers the painting, exact', async () => {
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'duvo-killed-'));
      const launch = async () => {
        const executable = process.env.DUVO_CHROMIUM || 'chromium';
        const flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                       '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
                       '--remote-debugging-port=0', '--window-size=1024,768', 'about:blank'];
        if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
        const child = spawn(executable, flags, { detached: true, stdio: ['ignore', 'ignore', 'pipe'] });
        const ws = await new Promise((resolve, reject) => {
          let text = '';
          const timer = setTimeout(() => reject(new Error('chromium gave no DevTools address')), 20000);
          child.stderr.on('data', (d) => {
            text += d;
            const m = /DevTools listening on (ws:\S+)/.exec(text);
            if (m) {
              clearTimeout(timer);
              resolve(m[1]);
            }
          });
        });
        const browser = await chromium.connectOverCDP(ws);
        return { child, browser, context: browser.contexts()[0] };
      };
      const kill = (child) => new Promise((resolve) => {
        child.on('exit', resolve);
        process.kill(-child.pid, 'SIGKILL');
      });
      let run = await launch();
      try {
        const page = await run.context.newPage();
        await page.setViewportSize({ width: 1024, height: 768 });
        const s = t.session(page);
        await page.goto(url);
        await s.titleAndKey();
        await intoFreehand(s);
        // A mouse stroke, its button never let go.
        await s.move(...STROKE[0]);
        await page.mouse.down();
        for (const p of STROKE.slice(1)) {
          await sleep(40);
          await s.move(...p);
        }
        await sleep(400);
        const painted = await s.pixels();
        check(painted.some((v) => v !== t.CANVAS_COLOR), 'the stroke painted nothing');
        // The page's copy every few seconds of painting, then the disk's commit.
        await sleep(COPY_MS + COMMIT_MS);
        await kill(run.child);
        run = await launch();
        const again = await run.context.newPage();
        await again.setViewportSize({ width: 1024, height: 768 });
        s.page = again;
        await offeredAndOpened(s, painted, 'a killed browser');
      } finally {
        await kill(run.child).catch(() => {});
        fs.rmSync(profile, { recursive: true, force: true });
      }
    }],
    ['a copy older than the step kept after it gives way: the kept canvas stays the later work', async () => {
      const context = await t.browser.newContext({ viewport: { width: 1024, height: 768 } });
      const page = await context.newPage();
      try {
        const s = t.session(page);
        await page.goto(url);
        await s.titleAndKey();
        // The run's own kept canvas holds a later step than the page's copy of a minute
        // before (a tab killed between the keep and the copy that follows it).
        const own = KEPT_DIR + '/unsaved-20200101-120000.pcx';
        const older = Uint8Array.from({ length: 320 * 240 }, (_, i) => 16 + (i % 320 >> 4) % 7);
        const later = Uint8Array.from({ length: 320 * 240 }, (_, i) => 40 + (i / 320 >> 4) % 9);
        await page.evaluate(([path, laterPcx, olderPcx]) => new Promise((resolve) => {
          const FS = window.Module.FS;
          FS.mkdirTree('/duvo/.state/duvo');
          FS.writeFile(path, Uint8Array.from(atob(laterPcx), (c) => c.charCodeAt(0)));
          localStorage.setItem('duvo-canvas-copy', JSON.stringify({ at: Date.now() - 60000, path, pcx: olderPcx }));
          FS.syncfs(false, resolve);
        }), [own, Buffer.from(t.encodePcx(later, s.sheet.palette)).toString('base64'),
             Buffer.from(t.encodePcx(older, s.sheet.palette)).toString('base64')]);
        await page.reload();
        await page.waitForSelector('#offer:not([hidden])', { timeout: 8000 });
        const kept = await keptFile(page, own.slice(KEPT_DIR.length + 1));
        check(kept !== null && firstDifferences(kept.pixels, later).length === 0,
              'the older copy was written over the step kept after it');
        await page.waitForFunction(() => localStorage.getItem('duvo-canvas-copy') === null, null, { timeout: 8000 })
          .catch(() => check(false, 'the older copy is still in local storage'));
      } finally {
        await context.close();
      }
    }],
    ['temporaries of a keep cut short: a whole one becomes the kept canvas offered, the rest are removed', async () => {
      const context = await t.browser.newContext({ viewport: { width: 1024, height: 768 } });
      const page = await context.newPage();
      try {
        const s = t.session(page);
        await page.goto(url);
        await s.titleAndKey();
        const picture = Uint8Array.from({ length: 320 * 240 }, (_, i) => 16 + ((i % 320 >> 3) + (i / 320 >> 3)) % 13);
        const whole = t.encodePcx(picture, s.sheet.palette);
        const files = {
          '.unsaved-42.pcx.Ab12Cd': whole,
          '.unsaved-43.pcx': whole.subarray(0, 5000),
          'unsaved-20200101-101010.pcx.Zz99Yy': whole.subarray(0, whole.length - 100),
        };
        await page.evaluate((list) => new Promise((resolve) => {
          const FS = window.Module.FS;
          FS.mkdirTree('/duvo/.state/duvo');
          for (const [name, b64] of Object.entries(list)) {
            FS.writeFile('/duvo/.state/duvo/' + name, Uint8Array.from(atob(b64), (c) => c.charCodeAt(0)));
          }
          FS.syncfs(false, resolve);
        }), Object.fromEntries(Object.entries(files).map(([n, b]) => [n, Buffer.from(b).toString('base64')])));
        await page.reload();
        await page.waitForSelector('#offer:not([hidden])', { timeout: 8000 });
        const name = await page.locator('#offer').getAttribute('data-name');
        const kept = await keptFile(page, name);
        check(kept !== null && firstDifferences(kept.pixels, picture).length === 0,
              `the whole temporary did not become the kept canvas offered (${name})`);
        check((await strayNames(page)).length === 0, `temporaries left: ${await strayNames(page)}`);
        // Removed from the browser's storage too, not only from the page's memory.
        await sleep(1000);
        await page.reload();
        await page.waitForFunction(() => window.duvo && window.duvo.kept().length > 0, null, { timeout: 8000 });
        check((await strayNames(page)).length === 0, `temporaries back after a reload: ${await strayNames(page)}`);
      } finally {
        await context.close();
      }
    }],
  ];
}

// The page's look and its reach: on a phone upright and on its side and on a tablet,
// the canvas's share of the screen, every control at least 44 CSS pixels, and the
// canvas never moved by a control, a message or the sheet, with a screenshot of each
// state kept; axe-core finds nothing at the title, in a menu, at the prompt and with
// the kept-canvas offer shown; the prompt's line names what Enter will use; the
// two-finger hint goes after two uses; the page's modules import no loop.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

import { touchDriver } from './touch.mjs';

const require = createRequire(import.meta.url);
const AXE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// The modules a module of the site imports, by file name.
function imports(site, name) {
  const text = fs.readFileSync(path.join(site, name), 'utf8');
  return [...text.matchAll(/^\s*import\s[^;]*?from\s+'\.\/([\w.]+)'/gm)].map((m) => m[1]);
}

// A loop among the site's modules, as a list of names, or null when there is none.
export function importLoop(site) {
  const modules = fs.readdirSync(site).filter((n) => n.endsWith('.js') && n !== 'duvo.js');
  const state = new Map();
  const trail = [];
  const visit = (name) => {
    if (state.get(name) === 'done') return null;
    if (state.get(name) === 'open') return [...trail.slice(trail.indexOf(name)), name];
    state.set(name, 'open');
    trail.push(name);
    for (const next of imports(site, name)) {
      const loop = visit(next);
      if (loop) return loop;
    }
    trail.pop();
    state.set(name, 'done');
    return null;
  };
  for (const name of modules) {
    const loop = visit(name);
    if (loop) return loop;
  }
  return null;
}

async function axeViolations(page) {
  await page.addScriptTag({ content: AXE });
  const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  return result.violations.map((v) => `${v.id} (${v.nodes.map((n) => n.target.join(' ')).slice(0, 3).join(', ')})`);
}

// Where the canvas and the visible controls are, and the view's size.
function layoutOf(page) {
  return page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    const controls = [...document.querySelectorAll('#bar button, #sheet button, #sheet a')]
      .filter((b) => b.offsetParent !== null)
      .map((b) => { const q = b.getBoundingClientRect(); return [b.id || b.textContent, q.width, q.height]; });
    return { canvas: [r.left, r.top, r.width, r.height], width: innerWidth, height: innerHeight, controls };
  });
}

export function pageLookCases(t) {
  const { check, sleep, url, site, artefacts, MAIN, FILE_MENU, RIGHT } = t;
  const { touchSession } = touchDriver(t);

  // A view's states, each screenshot kept, the canvas's place the same in each.
  async function views(label, viewport, scale, wanted) {
    const s = await touchSession({ viewport, deviceScaleFactor: scale, isMobile: true });
    const shot = (state) => s.page.screenshot({ path: path.join(artefacts, `look-${label}-${state}.png`) });
    try {
      await s.page.goto(url);
      await s.waitScreen(Int16Array.from(s.sheet.title), 'the title');
      const first = await layoutOf(s.page);
      const [, , w, h] = first.canvas;
      const device = (w * scale) / 320;
      check(Math.abs(device - Math.round(device)) < 0.01, `${label}: the canvas is at ${device} device pixels a pixel`);
      const share = wanted === 'width' ? w / first.width : h / first.height;
      const least = wanted === 'width' ? 0.8 : 0.75;
      check(share >= least, `${label}: the canvas takes ${Math.round(share * 100)} % of the ${wanted}, under ${least * 100} %`);
      await shot('title');
      const same = async (state) => {
        const now = await layoutOf(s.page);
        check(JSON.stringify(now.canvas) === JSON.stringify(first.canvas),
              `${label}: ${state} moved the canvas from ${first.canvas} to ${now.canvas}`);
        for (const [name, cw, ch] of now.controls) {
          check(cw >= 44 && ch >= 44, `${label}: ${state}: the control "${name}" is ${cw} x ${ch} CSS pixels`);
        }
        await shot(state);
      };
      await same('title');
      await sleep(1200);
      await s.tap(160, 205);
      s.canvas.fill(t.CANVAS_COLOR);
      await s.waitMenu(MAIN, 'after a tap at the title');
      await same('menu');
      await s.press(79);
      await sleep(600);
      await same('picker');
      await s.press(RIGHT, MAIN);
      await s.press(39, FILE_MENU);
      await s.press(47);
      await s.promptShown('the save prompt');
      await same('prompt');
      await s.page.keyboard.press('Escape');
      await s.waitMenu(FILE_MENU, 'after Escape');
      await s.page.evaluate(() => document.getElementById('status').textContent =
        'A message long enough to run past the end of the bar\'s line on any phone, to be cut with an ellipsis.');
      await same('long-message');
      await s.tapControl('#lists');
      await s.page.waitForSelector('#sheet:not([hidden])', { timeout: 4000 });
      await same('sheet');
      check(s.errors.length === 0, `page errors: ${s.errors.join('; ')}`);
    } finally {
      await s.page.context().close();
    }
  }

  return [
    ['the page\'s modules import no loop', async () => {
      const loop = importLoop(site);
      check(loop === null, `the page's modules import in a loop: ${loop && loop.join(' -> ')}`);
    }],
    ['the look: a phone upright, the canvas across its width, nothing moving it, every control 44 px', () =>
      views('phone-upright', { width: 390, height: 844 }, 3, 'width')],
    ['the look: a phone on its side, the canvas three quarters of its height, nothing moving it', () =>
      views('phone-side', { width: 844, height: 390 }, 3, 'height')],
    ['the look: a tablet, the canvas across its width, nothing moving it', () =>
      views('tablet', { width: 820, height: 1180 }, 2, 'width')],
    ['a screen reader: axe-core finds nothing at the title, in a menu, at the prompt and with the offer shown', async () => {
      const context = await t.browser.newContext({ viewport: { width: 1024, height: 768 } });
      const page = await context.newPage();
      try {
        const s = t.session(page);
        const none = async (state) => {
          const found = await axeViolations(page);
          check(found.length === 0, `axe-core at ${state}: ${found.join('; ')}`);
        };
        await page.goto(url);
        await s.waitScreen(Int16Array.from(s.sheet.title), 'the title');
        await none('the title');
        await sleep(1200);
        await page.focus('#screen');
        await page.keyboard.press('Space');
        await s.waitMenu(MAIN, 'after the key at the title');
        await none('the main menu');
        await s.press(39, FILE_MENU);
        await s.press(47);
        await s.promptShown('the save prompt');
        await none('the prompt');
        // The field's name, as Enter will take it: up to the first blank.
        await page.keyboard.type('my first pai');
        await page.waitForFunction(() => document.getElementById('status').textContent ===
          'Enter saves "my", a new picture.', null, { timeout: 4000 }).catch(async () => check(false,
          `the bar says "${await page.locator('#status').textContent()}" at the prompt`));
        await page.keyboard.press('Escape');
        await s.waitMenu(FILE_MENU, 'after Escape');
        // A stroke in a tool, the tab closed: the next visit offers it.
        await s.press(RIGHT, MAIN);
        await s.press(47, 4);
        await s.press(79);
        await sleep(500);
        await s.drag([[60, 60], [120, 90], [200, 60]]);
        await sleep(300);
        const next = await context.newPage();
        await page.close();
        await next.goto(url);
        await next.waitForSelector('#offer:not([hidden])', { timeout: 8000 });
        const said = await next.evaluate(() => document.getElementById('offer').getAttribute('role'));
        check(said === 'alert', `the offer is announced as "${said}"`);
        s.page = next;
        const found = await axeViolations(next);
        check(found.length === 0, `axe-core with the offer shown: ${found.join('; ')}`);
        await next.screenshot({ path: path.join(artefacts, 'look-desktop-offer.png') });
      } finally {
        await context.close();
      }
    }],
    ['touch: the two-finger hint shows on a touch screen and goes after two uses', async () => {
      const s = await touchSession({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true });
      try {
        await s.start();
        const shown = () => s.page.locator('#hint').isVisible();
        check(await shown(), 'no two-finger hint on a touch screen\'s first visit');
        await s.press(47, 4);
        await s.press(RIGHT, MAIN);
        check(await shown(), 'the hint went after one use');
        await s.press(47, 4);
        await s.press(RIGHT, MAIN);
        check(!(await shown()), 'the hint is still shown after two uses');
        await s.page.reload();
        await s.waitScreen(Int16Array.from(s.sheet.title), 'the title again');
        check(!(await shown()), 'the hint came back at the next visit');
      } finally {
        await s.page.context().close();
      }
    }],
  ];
}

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

// The magnified copy as laid out: its place, bands and the page region it copies.
function zoomOf(page) {
  return page.evaluate(() => {
    const e = document.getElementById('zoom');
    if (e.hidden) return null;
    const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, bands: Number(e.dataset.bands),
             bandW: Number(e.dataset.bandWidth), region: e.dataset.region.split(' ').map(Number) };
  });
}

// The client point of the copy that shows page pixel (x, y).
function zoomPoint(z, x, y) {
  const [x0, y0, , h] = z.region;
  const scale = z.width / z.bandW;
  const band = Math.floor((x - x0) / z.bandW);
  return [z.left + (x - x0 - band * z.bandW + 0.5) * scale, z.top + (band * h + y - y0 + 0.5) * scale];
}

export function pageLookCases(t) {
  const { check, sleep, url, site, artefacts, MAIN, FILE_MENU, RIGHT } = t;
  const { touchSession } = touchDriver(t);

  // A finger's tap at a client point (the copy's), a tap's length.
  async function tapAt(s, [x, y]) {
    await s.send('touchStart', [{ x, y, id: 7 }]);
    await sleep(120);
    await s.send('touchEnd', []);
  }

  // The copy of the open strip: each row 44 CSS pixels or more, and each button of
  // the menu shown where the copy shows it, the canvas's own colour there.
  async function stripCopied(s, label, menu) {
    await sleep(300);
    const z = await zoomOf(s.page);
    check(z !== null, `${label}: no magnified strip while menu ${menu} is open`);
    const [, y0, , h] = z.region;
    check(y0 === 201 && h === 11, `${label}: the copy is of rows ${y0}.. ${y0 + h - 1}, not the strip's`);
    const rowHeight = z.height / z.bands;
    check(rowHeight >= 44, `${label}: the magnified strip is ${rowHeight} CSS pixels tall a band`);
    const points = [...s.sheet.buttons(menu)].map(([code, [x, y]]) => [code, x, y, ...zoomPoint(z, x, y)]);
    const wrong = await s.page.evaluate((list) => {
      const zoom = document.getElementById('zoom'), r = zoom.getBoundingClientRect();
      const zg = zoom.getContext('2d'), cg = document.getElementById('screen').getContext('2d');
      const k = zoom.width / r.width;
      return list.filter(([, x, y, cx, cy]) => {
        const a = zg.getImageData(Math.floor((cx - r.left) * k), Math.floor((cy - r.top) * k), 1, 1).data;
        const b = cg.getImageData(x, y, 1, 1).data;
        return a[0] !== b[0] || a[1] !== b[1] || a[2] !== b[2];
      }).map(([code]) => code);
    }, points);
    check(wrong.length === 0, `${label}: the copy shows buttons ${wrong} of menu ${menu} elsewhere than the strip`);
    return z;
  }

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
      // The magnified strip: a finger on its Tools opens the tools, on its arrow the
      // next tool menu.
      let z = await stripCopied(s, label, MAIN);
      await sleep(600);
      await tapAt(s, zoomPoint(z, ...s.sheet.buttons(MAIN).get(47)));
      await s.waitMenu(4, `${label}: after Tools tapped on the magnified strip`);
      z = await stripCopied(s, label, 4);
      await sleep(600);
      await tapAt(s, zoomPoint(z, ...s.sheet.buttons(4).get(t.NEXT)));
      await s.waitMenu(6, `${label}: after the arrow tapped on the magnified strip`);
      await s.press(RIGHT, MAIN);
      await s.press(79);
      await sleep(600);
      await same('picker');
      // The magnified palette panel: a cell 8 CSS pixels or more; a finger on a
      // colour there takes that colour.
      z = await zoomOf(s.page);
      check(z !== null && z.region[1] === 1, `${label}: no magnified palette panel in the picker`);
      check(z.width / z.bandW * 4 >= 8, `${label}: a palette cell is ${z.width / z.bandW * 4} CSS pixels wide in the copy`);
      const [px, py] = [40, 20];
      const colour = s.sheet.at(px + 4, py + 104);
      await tapAt(s, zoomPoint(z, px, py));
      await s.waitFor((p) => p[10 * 320 + 200] === colour || `the swatch shows ${p[10 * 320 + 200]}`,
                      `${label}: colour ${colour} tapped on the magnified panel`);
      await s.press(RIGHT, MAIN);
      await s.press(39, FILE_MENU);
      await s.press(47);
      await s.promptShown('the save prompt');
      await same('prompt');
      const panel = await zoomOf(s.page);
      check(panel !== null && panel.region[1] === 1, `${label}: no magnified panel at the prompt`);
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
        // A desktop with a mouse keeps its canvas at the largest whole scale under a
        // one-line bar, and no magnified copy.
        await s.move(160, 100);
        const desk = await layoutOf(page);
        check(desk.canvas[2] === 960 && desk.canvas[3] === 720, `the desktop's canvas is ${desk.canvas[2]} x ${desk.canvas[3]}, not 960 x 720`);
        check(await zoomOf(page) === null, 'a magnified strip is shown on a desktop with a mouse');
        // Tab leaves the canvas for the bar, and the control reached shows it has
        // the focus.
        await page.focus('#screen');
        await page.keyboard.press('Tab');
        const reached = await page.evaluate(() => {
          const e = document.activeElement;
          return { id: e.id, outline: getComputedStyle(e).outlineStyle, width: getComputedStyle(e).outlineWidth };
        });
        check(reached.id !== 'screen', 'Tab left the focus in the canvas');
        check(reached.outline !== 'none' && reached.width !== '0px',
              `the control Tab reached (${reached.id}) shows no focus (${reached.outline} ${reached.width})`);
        await page.keyboard.press('Shift+Tab');
        check(await page.evaluate(() => document.activeElement.id) === 'screen', 'Shift+Tab did not come back to the canvas');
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
    ['touch: a finger down on the canvas shows the loupe above it, magnified, and it goes as the finger lifts', async () => {
      const s = await touchSession({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true });
      try {
        await s.start();
        await s.press(47, 4);
        await s.press(t.NEXT, 6);
        await s.press(39);
        await sleep(500);
        const box = await s.page.locator('#screen').boundingBox();
        const at = { x: box.x + 100.5 * box.width / 320, y: box.y + 150.5 * box.height / 240, id: 3 };
        await s.send('touchStart', [at]);
        await sleep(300);
        const seen = await s.page.evaluate(() => {
          const e = document.getElementById('loupe');
          const r = e.getBoundingClientRect();
          return { hidden: e.hidden, bottom: r.bottom, width: r.width, left: r.left };
        });
        check(!seen.hidden, 'no loupe while a finger is down on the canvas');
        check(seen.bottom < at.y, `the loupe's bottom ${seen.bottom} is not above the finger at ${at.y}`);
        check(seen.width / 15 >= 4 * box.width / 320, `the loupe magnifies ${seen.width / 15 / (box.width / 320)} times`);
        await s.send('touchEnd', []);
        await sleep(200);
        check(await s.page.locator('#loupe').isHidden(), 'the loupe stays after the finger lifts');
        await s.press(RIGHT, 6);
      } finally {
        await s.page.context().close();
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

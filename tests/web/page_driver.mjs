// The browser tests' driver of one page of duvo: the menu sheet read from the
// site's picture file, and a Session that gives the page mouse and keyboard input and
// waits until it shows what it should (window.duvo.pixels()).
import fs from 'node:fs';
import path from 'node:path';

import { decodePcx } from './pcx.mjs';

export const W = 320, H = 240;
export const STRIP_TOP = 201, STRIP_BOTTOM = 211;
export const CANVAS_COLOR = 28;
// Sheet rows of each menu's hit map and strip picture, by menu id.
export const HITMAP_TOP = { 1: 17, 2: 30, 3: 43, 4: 58, 5: 71, 6: 87 };
export const MAIN = 2, FILE_MENU = 5;
export const NEXT = 113, PREVIOUS = 89, RIGHT = 999;
// The main menu's UNDO and REDO, shown dimmed or not as the history allows.
export const UNDO = 52, REDO = 53;
export const RING_NEXT = { 4: 6, 6: 3, 3: 1, 1: 4 };
export const RING_PREVIOUS = { 6: 4, 3: 6, 1: 3, 4: 1 };
// The menu's waits: 4 ticks before it reads the mouse, 6 after a click.
export const MENU_WAIT = 4 / 18.2 + 0.1, CLICK_WAIT = 6 / 18.2;
export const SETTLE = 8000;

export class Failure extends Error {}
export function check(condition, message) {
  if (!condition) throw new Failure(message);
}
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// --- The menu sheet, read here from the picture file ---------------------------------
export class Sheet {
  constructor(site) {
    const sheet = decodePcx(fs.readFileSync(path.join(site, 'duvo01.chk')));
    check(sheet.width === W && sheet.height === H, 'the menu sheet is not 320 x 240');
    this.pixels = sheet.pixels;
    this.palette = sheet.palette;
    this.title = decodePcx(fs.readFileSync(path.join(site, 'duvo02.chk'))).pixels;
  }
  at(x, y) { return this.pixels[y * W + x]; }
  // The strip picture rows of a menu, 11 x 320 indices, 0 see-through.
  strip(menu) {
    const top = HITMAP_TOP[menu] + 139;
    return this.pixels.subarray(top * W, (top + 11) * W);
  }
  // Each button code of a menu's hit map and a page pixel deep inside it.
  buttons(menu) {
    const top = HITMAP_TOP[menu];
    const code = (k, x) => this.at(x, top + k);
    const best = new Map();
    for (let k = 0; k < 11; ++k) {
      for (let x = 0; x < W; ++x) {
        const c = code(k, x);
        if (c === 0) continue;
        let depth = 0;
        while (depth < 5) {
          const d = depth + 1;
          let all = true;
          for (let kk = k - d; kk <= k + d && all; ++kk) {
            for (let xx = x - d; xx <= x + d && all; ++xx) {
              all = kk >= 0 && kk < 11 && xx >= 0 && xx < W && code(kk, xx) === c;
            }
          }
          if (!all) break;
          depth = d;
        }
        if (!best.has(c) || depth > best.get(c)[0]) best.set(c, [depth, x, STRIP_TOP + k]);
      }
    }
    return new Map([...best].map(([c, [, x, y]]) => [c, [x, y]]));
  }
}

// --- One page of duvo and what it should show ----------------------------------------
export class Session {
  constructor(page, sheet, artefacts) {
    this.page = page;
    this.sheet = sheet;
    this.artefacts = artefacts;
    this.canvas = new Uint8Array(W * H).fill(CANVAS_COLOR);
    this.menu = null;
    this.ready = 0;
    this.shots = 0;
  }

  async pixels() {
    const b64 = await this.page.evaluate(() => {
      // The page's modules may not have run yet (a reload).
      const p = window.duvo ? window.duvo.pixels() : null;
      if (!p) return null;
      let s = '';
      for (let i = 0; i < p.length; i += 8192) s += String.fromCharCode.apply(null, p.subarray(i, i + 8192));
      return btoa(s);
    });
    return b64 === null ? null : new Uint8Array(Buffer.from(b64, 'base64'));
  }

  async shot(label) {
    this.shots += 1;
    await this.page.screenshot({
      path: path.join(this.artefacts, `${String(this.shots).padStart(2, '0')}-${label}.png`) });
  }

  // Waits until the page shows what predicate accepts; the last pixels on success.
  async waitFor(predicate, what, timeout = SETTLE) {
    const end = Date.now() + timeout;
    let last = null, why = 'nothing shown';
    for (;;) {
      last = await this.pixels();
      if (last !== null) {
        const verdict = predicate(last);
        if (verdict === true) return last;
        why = verdict || why;
      }
      if (Date.now() > end) {
        await this.shot('unexpected');
        throw new Failure(`${what}: ${why}`);
      }
      await sleep(40);
    }
  }

  // Expected indices (-1: anything) against the page.
  async waitScreen(expected, what) {
    return this.waitFor((p) => {
      const bad = [];
      for (let i = 0; i < W * H && bad.length < 3; ++i) {
        if (expected[i] >= 0 && p[i] !== expected[i]) bad.push([i % W, Math.floor(i / W), p[i], expected[i]]);
      }
      return bad.length === 0 || `differs at (x, y, seen, wanted) ${JSON.stringify(bad)}`;
    }, what);
  }

  expected(menu, canvas = true) {
    const screen = canvas ? Int16Array.from(this.canvas) : new Int16Array(W * H).fill(-1);
    if (menu !== null) {
      const strip = this.sheet.strip(menu);
      for (let i = 0; i < strip.length; ++i) if (strip[i]) screen[STRIP_TOP * W + i] = strip[i];
      if (menu === MAIN) {
        const top = HITMAP_TOP[MAIN];
        for (let i = 0; i < strip.length; ++i) {
          const code = this.sheet.pixels[top * W + i];
          if (code === UNDO || code === REDO) screen[STRIP_TOP * W + i] = -1;
        }
      }
    }
    return screen;
  }

  async waitMenu(menu, what, canvas = true, fresh = true) {
    await this.waitScreen(this.expected(menu, canvas), `${what}: menu ${menu}`);
    if (fresh) this.ready = Date.now() + MENU_WAIT * 1000;
    this.menu = menu;
  }

  // --- input, at the centre of page pixels ---------------------------------------------
  async client(x, y) {
    const box = await this.page.locator('#screen').boundingBox();
    return [box.x + (x + 0.5) * box.width / W, box.y + (y + 0.5) * box.height / H];
  }
  async move(x, y) {
    const [cx, cy] = await this.client(x, y);
    await this.page.mouse.move(cx, cy);
    this.pointer = [x, y];
  }
  async click(x, y, button = 'left') {
    await this.move(x, y);
    await this.page.mouse.down({ button });
    await sleep(20);
    await this.page.mouse.up({ button });
  }
  async drag(points, hold = 30) {
    await this.move(...points[0]);
    await this.page.mouse.down();
    for (const p of points.slice(1)) {
      await sleep(hold);
      await this.move(...p);
    }
    await sleep(hold);
    await this.page.mouse.up();
  }

  // Clicks a button of the open menu (RIGHT: the right button where the pointer is)
  // and, when thenMenu is given, waits for that menu.
  async press(code, thenMenu = null, fresh = true) {
    await sleep(Math.max(0, this.ready - Date.now()));
    this.ready = Date.now() + (CLICK_WAIT + MENU_WAIT + 0.2) * 1000;
    if (code === RIGHT) {
      const [x, y] = this.pointer || [160, 120];
      await this.click(x, y, 'right');
    } else {
      const buttons = this.sheet.buttons(this.menu);
      check(buttons.has(code), `menu ${this.menu} has no button ${code}`);
      await this.click(...buttons.get(code));
    }
    if (thenMenu !== null) await this.waitMenu(thenMenu, `after button ${code} of menu ${this.menu}`, true, fresh);
  }

  // Start again after the run's end: reachable whatever the visit began with (the
  // offer of a canvas an earlier case left kept opens a sheet over the page).
  async startAgain() {
    await this.page.click('#again');
  }

  async titleAndKey() {
    await this.waitScreen(Int16Array.from(this.sheet.title), 'the title');
    await sleep(1200);
    await this.page.focus('#screen');
    await this.page.keyboard.press('Space');
    this.canvas.fill(CANVAS_COLOR);
    await this.waitMenu(MAIN, 'after the key at the title');
  }

  // The whole canvas, strip area too: in a tool no strip is shown. From a tool menu,
  // the freehand line of menu 6 is entered and left without a stroke.
  async wholeCanvas() {
    const back = this.menu;
    while (this.menu !== 6) await this.press(NEXT, RING_NEXT[this.menu], true);
    await this.press(39);
    const canvas = await this.waitFor((p) => {
      for (let x = 0; x < W; ++x) if (p[STRIP_TOP * W + x] !== this.canvas[STRIP_TOP * W + x]) return 'a strip is still shown';
      return true;
    }, 'the canvas without a strip');
    await this.press(RIGHT, 6);
    while (this.menu !== back) await this.press(NEXT, RING_NEXT[this.menu], true);
    return canvas;
  }

  async promptShown(what) {
    return this.waitFor((p) => (p[6 * W + 10] === 29 && p[12 * W + 52] === 254 && p[27 * W + 300] === 29) ||
      'no prompt', what);
  }
}


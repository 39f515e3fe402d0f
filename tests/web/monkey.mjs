// The page's monkey: a seeded run of random input shaped as a person's (human.mjs) on
// duvo's page in headless Chromium, for a set time: taps, long presses, strokes,
// two-finger taps, the bar's Right button, keys and text at the prompt, pastes, drops
// of the project's own picture files, reloads, and a tab closed and opened again.
// Throughout, the page must answer a script within ANSWER_MS, show no page or console
// error, keep its record within SESSION_GROWTH_BYTES_PER_S, save nothing it was not
// asked to, and offer the kept canvas after each reload. A failure prints the seed
// and keeps the run's session (and the monkey's log) in the artefacts folder.
//
//     node monkey.mjs --site DIR --artefacts DIR [--seconds N] [--seed N] [--duvo EXE]
//                     [--leave-out REGEX]
//
// --duvo is the desktop program, which checks that a kept session reads back;
// --leave-out names picture files (paths from the project's top) never dropped. The
// browser tests (run.mjs) run it too, as two of their cases.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { ANSWER_MS } from './held_finger.mjs';
import { HUMAN, random } from './human.mjs';
import { CANVAS_COLOR, FILE_MENU, Failure, H, HITMAP_TOP, MAIN, NEXT, RIGHT, RING_NEXT, STRIP_TOP, Session, Sheet,
         UNDO, REDO, W, check, sleep } from './page_driver.mjs';
import { sessionBytes } from './page_session.mjs';
import { launchChromium, serve } from './serve.mjs';
import { touchDriver } from './touch.mjs';

export const MONKEY_SEED = 23;
// How fast a page's record may grow, averaged over each minute: a hand resting costs
// at most record_resting_bytes_a_second (state/budgets.h, 400), painting a little more.
export const SESSION_GROWTH_BYTES_PER_S = 4096;
// A picture brought in (a drop, a paste, a load, a kept canvas opened) records the
// canvas it left: at most a whole page's change code and a long name, beside the rate.
const PICTURE_RECORD_BYTES = W * H + Math.floor(W * H / 4096) + 8 + 4096 + 64;
const MINUTE_MS = 60000;
const SAVE_BUTTON = 47;
const KEPT_DIR = '/duvo/.state/duvo';
const KEPT_NAME = /^unsaved-(\d{8})-(\d{6})(?:-([1-9]\d{0,2}))?\.pcx$/;
// The canvas is kept within a second of a step: a reload waits this long first.
const KEPT_SETTLE_MS = 1500;
// No step of the monkey's takes near this long on a page that is alive.
const STEP_MS = 60000;

// The project's own picture files, to drop: the two the program reads, its icons,
// the screenshot and the fuzzing corpora (broken pictures among them).
function pictureFiles(root) {
  const out = [];
  const take = (dir, test) => {
    const full = path.join(root, dir);
    if (!fs.existsSync(full)) return;
    for (const name of fs.readdirSync(full).sort()) {
      const file = path.join(full, name);
      if (test(name) && fs.statSync(file).isFile() && fs.statSync(file).size <= 2 << 20) out.push(file);
    }
  };
  take('data', (n) => /\.(chk|png)$/.test(n));
  take('data/icons', (n) => /\.png$/.test(n));
  take('docs', (n) => /\.png$/.test(n));
  for (const corpus of ['corpus', 'png_corpus', 'gif_corpus']) take(path.join('tests/fuzz', corpus), () => true);
  return out;
}

const keptOrder = (name) => {
  const m = KEPT_NAME.exec(name);
  return m ? m[1] + m[2] + String(m[3] ? Number(m[3]) : 1).padStart(3, '0') : null;
};

class Fault extends Error {}

class Monkey {
  constructor(o) {
    this.o = o;
    this.seed = o.seed;
    this.r = random(o.seed);
    this.sheet = new Sheet(o.site);
    // A picture left out (--leave-out) is one whose fault is known and waits for its
    // mend, so a long run can look past it.
    this.pictures = pictureFiles(o.root).filter((f) => !(o.leaveOut && o.leaveOut.test(path.relative(o.root, f))));
    this.logFile = path.join(o.artefacts, `monkey-${o.seed}.log`);
    fs.writeFileSync(this.logFile, '');
    this.faults = [];
    this.actions = 0;
    this.allowed = new Set();
    this.typed = new Set();
    this.lastCopy = null;
    this.mark = null;
    this.brought = 0;
    this.t0 = Date.now();
    this.buttons = new Map(Object.keys(HITMAP_TOP).map((m) => [Number(m), [...this.sheet.buttons(Number(m))]]));
  }

  note(text) {
    fs.appendFileSync(this.logFile, `${((Date.now() - this.t0) / 1000).toFixed(1)} ${text}\n`);
  }
  fault(why) {
    if (this.faults.length === 0) this.faults.push(why);
  }
  checkFaults() {
    if (this.faults.length > 0) throw new Fault(this.faults[0]);
  }

  // --- the tab --------------------------------------------------------------------------
  async newContext() {
    const phone = this.r.chance(0.5);
    this.view = phone ? 'a phone' : 'a desktop with a touch screen';
    this.context = await this.o.browser.newContext(phone
      ? { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true, acceptDownloads: true }
      : { viewport: { width: 1024, height: 768 }, hasTouch: true, acceptDownloads: true });
    await this.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: this.o.url });
    this.note(`context: ${this.view}`);
  }

  async openTab() {
    const page = await this.context.newPage();
    page.on('pageerror', (e) => this.fault(`page error: ${e.message}`));
    page.on('console', (m) => { if (m.type() === 'error') this.fault(`console error: ${m.text()}`); });
    page.on('download', (d) => {
      const name = d.suggestedFilename();
      if (!this.allowedName(name)) this.fault(`a download the run did not ask for: ${name}`);
      this.allowed.add(name);
      d.delete().catch(() => {});
    });
    const { TouchSession } = this.driver;
    this.s = new TouchSession(page, await this.context.newCDPSession(page));
    this.page = page;
    await this.load(() => page.goto(this.o.url));
  }

  // A navigation, then the title: the watch is off meanwhile (the program starts).
  async load(go) {
    this.live = false;
    this.mark = null;
    await go();
    try {
      await this.s.waitScreen(Int16Array.from(this.sheet.title), 'the title after a load');
    } catch (e) {
      // A program that could not start says why on the page.
      const ended = await this.page.evaluate(() => window.duvo && window.duvo.ended()).catch(() => false);
      if (ended) {
        throw new Fault(`the program ended as it started: ${(await this.page.locator('#ended-detail').textContent()).trim()}`);
      }
      throw e;
    }
    this.live = true;
    this.pictureNames = new Set(await this.page.evaluate(() => window.duvo.pictures()));
  }

  // The page is asked for a trivial script every 100 ms while it runs.
  watch() {
    this.watching = (async () => {
      while (!this.stopWatch) {
        if (this.live && this.page) {
          const page = this.page;
          const answered = await Promise.race([page.evaluate(() => 1).then(() => true, () => true),
                                               sleep(ANSWER_MS).then(() => false)]);
          if (!answered && this.live && page === this.page) {
            this.fault(`the page did not answer a script within ${ANSWER_MS} ms`);
            this.frozen = true;
          }
        }
        await sleep(100);
      }
    })();
  }

  // --- what the page shows -------------------------------------------------------------
  async sense() {
    const p = await this.s.pixels();
    if (p === null) return { state: 'loading' };
    if (await this.page.evaluate(() => window.duvo.ended())) return { state: 'ended' };
    let title = 0;
    for (let i = 0; i < W * H; i += 7) if (p[i] === this.sheet.title[i]) title += 1;
    if (title > 0.97 * W * H / 7) return { state: 'title' };
    if (p[6 * W + 10] === 29 && p[12 * W + 52] === 254 && p[27 * W + 300] === 29) return { state: 'prompt' };
    for (const m of this.buttons.keys()) {
      const strip = this.sheet.strip(m), top = HITMAP_TOP[m];
      let bad = 0;
      for (let i = 0; i < strip.length && bad < 40; ++i) {
        if (!strip[i]) continue;
        const code = this.sheet.pixels[top * W + i];
        if (m === MAIN && (code === UNDO || code === REDO)) continue;
        if (p[STRIP_TOP * W + i] !== strip[i]) bad += 1;
      }
      if (bad < 40) return { state: 'menu', menu: m };
    }
    return { state: 'busy' };
  }

  // --- the checks --------------------------------------------------------------------------
  // A name the run asked for: one it brought a file in under (or that file's name
  // of its own beside another of that name), or one it typed at a prompt over the
  // name the field held (the field is typed over from its first character, so what
  // was left of the old name may follow).
  allowedName(name) {
    if (this.allowed.has(name)) return true;
    const m = /^(.*)-\d+(\.[^.]*)?$/.exec(name);
    if (m !== null && this.allowed.has(m[1] + (m[2] || ''))) return true;
    for (const typed of this.typed) if (name.startsWith(typed)) return true;
    return false;
  }

  async checkSaved() {
    const names = await this.page.evaluate(() => window.duvo.pictures());
    for (const n of names) {
      if (this.pictureNames.has(n)) continue;
      if (!this.allowedName(n)) this.fault(`a picture the run did not ask for was saved: ${n}`);
      // Saved under it once, the field may offer it again.
      this.allowed.add(n);
    }
    this.pictureNames = new Set(names);
  }

  // Once a minute of a run: its record's growth since the last mark.
  async checkGrowth(force = false) {
    if (!this.live) return;
    const now = Date.now();
    if (!force && this.mark && now - this.mark.at < MINUTE_MS) return;
    const bytes = await sessionBytes(this.page);
    if (bytes === null) {
      this.mark = null;
      return;
    }
    const where = await this.page.evaluate(() => window.Module.UTF8ToString(window.Module._duvo_session_so_far()));
    this.lastCopy = bytes;
    if (this.mark && this.mark.where === where && now - this.mark.at >= MINUTE_MS / 2) {
      const seconds = (now - this.mark.at) / 1000;
      const grown = bytes.length - this.mark.size;
      const bound = SESSION_GROWTH_BYTES_PER_S * seconds + this.brought * PICTURE_RECORD_BYTES;
      this.note(`record: ${grown} bytes in ${seconds.toFixed(0)} s (${this.brought} pictures in; bound ${Math.round(bound)})`);
      if (grown > bound) {
        this.fault(`the record grew ${grown} bytes in ${seconds.toFixed(0)} s, more than ${SESSION_GROWTH_BYTES_PER_S} ` +
                   `bytes a second and ${this.brought} pictures brought in allow`);
      }
    }
    if (!this.mark || this.mark.where !== where || now - this.mark.at >= MINUTE_MS / 2) {
      this.mark = { where, size: bytes.length, at: now };
      this.brought = 0;
    }
  }

  // What the next visit must offer: the newest kept canvas unless it was answered.
  async keptToOffer() {
    return this.page.evaluate(({ dir }) => {
      let names = [];
      try {
        names = window.Module.FS.readdir(dir);
      } catch (e) {
        names = [];
      }
      let answered = null;
      try {
        answered = localStorage.getItem('duvo-kept-answered');
      } catch (e) {
        answered = null;
      }
      return { names, answered };
    }, { dir: KEPT_DIR }).then(({ names, answered }) => {
      const kept = names.filter((n) => keptOrder(n) !== null).sort((a, b) => (keptOrder(a) < keptOrder(b) ? 1 : -1));
      const newest = kept[0];
      if (newest === undefined) return null;
      if (answered !== null && keptOrder(answered) !== null && keptOrder(newest) <= keptOrder(answered)) return null;
      return newest;
    });
  }

  // The offer after a load: the kept canvas wanted, or one newer (the way out of the
  // run before may have kept its canvas too).
  async checkOffer(wanted, how) {
    if (wanted === null) {
      if (await this.page.locator('#offer').isHidden()) return;
      wanted = await this.page.getAttribute('#offer', 'data-name');
    }
    await this.page.waitForSelector('#offer:not([hidden])', { timeout: 8000 }).catch(() => {
      this.fault(`after ${how} the kept canvas ${wanted} is not offered`);
    });
    this.checkFaults();
    const offered = await this.page.getAttribute('#offer', 'data-name');
    if (keptOrder(offered || '') === null || keptOrder(offered) < keptOrder(wanted)) {
      this.fault(`after ${how} the offer is ${offered}, not the kept ${wanted}`);
    }
    this.checkFaults();
    if (this.r.chance(0.3)) {
      this.note(`offer: open ${wanted}`);
      this.brought += 1;
      await this.load(() => Promise.all([this.page.waitForEvent('load'), this.page.click('#offer-open')]));
    } else {
      this.note('offer: put away');
      await this.page.click('#offer-away');
    }
  }

  // --- the input -----------------------------------------------------------------------------
  anywhere() {
    return [this.r.int(0, W - 1), this.r.int(0, H - 1)];
  }
  onCanvas() {
    return [this.r.int(2, W - 3), this.r.int(2, STRIP_TOP - 3)];
  }
  strokePoints() {
    const n = this.r.int(2, 5);
    return Array.from({ length: n }, () => this.onCanvas());
  }
  name() {
    const letters = 'abcdefghijklmnopqrstuvwxyz0123456789';
    const stem = Array.from({ length: this.r.int(1, 8) }, () => this.r.pick(letters)).join('');
    return stem + this.r.pick(['', '.pcx', '.png', '.gif', '.pcx']);
  }

  async tap(x, y, what) {
    this.note(`tap ${what || ''} at ${x} ${y}`);
    const [lx, ly] = await this.s.hand.tap(x, y);
    // The file menu's button it fell on, if any: a prompt after LOAD may bring a
    // picture in, one after SAVE does not.
    if (this.menu === FILE_MENU && ly >= STRIP_TOP && ly < STRIP_TOP + 11) {
      this.fileButton = this.sheet.at(lx, HITMAP_TOP[FILE_MENU] + ly - STRIP_TOP);
    }
  }
  async longPress(x, y) {
    this.note(`long press at ${x} ${y}`);
    await this.s.hand.longPress(x, y);
  }
  async stroke() {
    const points = this.strokePoints();
    this.note(`stroke through ${JSON.stringify(points)}`);
    await this.s.hand.stroke(this.s.hand.strokePlan(points, { wobble: 1 }));
  }
  async twoFingers() {
    const [x, y] = this.onCanvas();
    this.note(`two-finger tap at ${x} ${y}`);
    await this.s.hand.twoFingerTap(x, y);
  }
  async rightButton() {
    this.note('the bar\'s Right button');
    await this.s.tapControl('#right');
    if (this.r.chance(0.8)) await this.tap(...this.onCanvas(), 'after the Right button');
  }
  async key() {
    const key = this.r.pick(['Control+z', 'Control+y', 'Control+Shift+Z', 'a', 'Enter', 'Escape', 'Space',
                             'Backspace', 'ArrowLeft', '1']);
    this.note(`key ${key}`);
    await this.page.focus('#screen');
    await this.page.keyboard.press(key);
  }
  async drop() {
    const file = this.r.pick(this.pictures);
    const name = path.basename(file);
    this.note(`drop ${path.relative(this.o.root, file)}`);
    this.allowed.add(name);
    this.brought += 1;
    const transfer = await this.page.evaluateHandle(([b64, n]) => {
      const t = new DataTransfer();
      t.items.add(new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], n));
      return t;
    }, [fs.readFileSync(file).toString('base64'), name]);
    await this.page.dispatchEvent('#screen', 'drop', { dataTransfer: transfer });
    await transfer.dispose();
  }
  async paste() {
    const pngs = this.pictures.filter((f) => f.endsWith('.png'));
    const file = this.r.pick(pngs);
    this.note(`paste ${path.relative(this.o.root, file)}`);
    this.allowed.add('pasted.png');
    this.brought += 1;
    await this.page.bringToFront();
    const put = await this.page.evaluate(async (b64) => {
      try {
        const blob = new Blob([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], { type: 'image/png' });
        await navigator.clipboard.write([new ClipboardItem({ 'image/png': blob })]);
        return true;
      } catch (e) {
        return false;
      }
    }, fs.readFileSync(file).toString('base64'));
    if (!put) {
      this.note('paste: the clipboard took nothing');
      return;
    }
    if (this.r.chance(0.5)) {
      await this.s.tapControl('#paste');
    } else {
      await this.page.focus('#screen');
      await this.page.keyboard.press('Control+v');
    }
  }
  async atPrompt() {
    const roll = this.r.next();
    if (roll < 0.1) {
      const [x, y] = this.anywhere();
      return this.r.chance(0.5) ? this.tap(x, y, 'at the prompt') : this.longPress(x, y);
    }
    const name = this.name();
    const end = this.r.chance(0.65) ? 'Enter' : 'Escape';
    this.note(`prompt: type ${name}, then ${end}`);
    await this.page.focus('#typing').catch(() => {});
    if (this.r.chance(0.3)) {
      // As a phone's keyboard gives it: text with no keys.
      await this.s.cdp.send('Input.insertText', { text: name });
    } else {
      for (const c of name) {
        await this.page.keyboard.type(c);
        await sleep(this.r.between(40, 220));
      }
    }
    if (this.r.chance(0.2)) {
      await this.page.keyboard.press('Backspace');
      await this.page.keyboard.type(name.at(-1));
    }
    await sleep(this.r.between(100, 600));
    if (end === 'Enter') {
      this.typed.add(name.slice(0, 12));
      if (this.fileButton !== SAVE_BUTTON) this.brought += 1;
    }
    await this.page.keyboard.press(end);
  }
  async inMenu(menu) {
    const roll = this.r.next();
    const buttons = this.buttons.get(menu);
    if (roll < 0.62) {
      // Quitting ends the run: rarely.
      let choice = this.r.pick(buttons);
      if (menu === FILE_MENU && choice[0] === 42 && this.r.chance(0.85)) choice = this.r.pick(buttons);
      const [code, [x, y]] = choice;
      await this.tap(x, y, `button ${code} of menu ${menu}`);
    } else if (roll < 0.7) {
      await this.tap(...this.anywhere(), 'anywhere');
    } else if (roll < 0.78) {
      await this.twoFingers();
    } else if (roll < 0.83) {
      const [code, [x, y]] = this.r.pick(buttons);
      this.note(`long press on button ${code} of menu ${menu}`);
      if (menu === FILE_MENU) this.fileButton = code;
      await this.s.hand.longPress(x, y);
    } else if (roll < 0.88) {
      await this.rightButton();
    } else if (roll < 0.94) {
      await this.key();
    } else if (roll < 0.97) {
      await this.drop();
    } else {
      await this.paste();
    }
  }
  async inTool() {
    const roll = this.r.next();
    if (roll < 0.45) await this.stroke();
    else if (roll < 0.6) await this.tap(...this.onCanvas(), 'in a tool');
    else if (roll < 0.7) await this.longPress(...this.onCanvas());
    else if (roll < 0.85) await this.twoFingers();
    else if (roll < 0.92) await this.rightButton();
    else if (roll < 0.96) await this.key();
    else await this.drop();
  }

  async reload() {
    this.note('reload');
    await sleep(KEPT_SETTLE_MS);
    const wanted = await this.keptToOffer();
    await this.checkGrowth(true);
    await this.load(() => this.page.reload());
    await this.checkOffer(wanted, 'a reload');
  }
  async closeAndReopen() {
    // Now and then mid-stroke, as a tab is closed with the finger still down.
    const midStroke = this.r.chance(0.3);
    this.note(`close the tab${midStroke ? ' mid-stroke' : ''} and open it again`);
    await sleep(KEPT_SETTLE_MS);
    const wanted = await this.keptToOffer();
    await this.checkGrowth(true);
    if (midStroke) await this.s.touch('touchStart', [[...this.onCanvas(), 1]]);
    this.live = false;
    await this.page.close();
    await this.openTab();
    await this.checkOffer(wanted, 'the tab closed and opened again');
  }

  async step() {
    const seen = await this.sense();
    this.checkFaults();
    this.menu = seen.menu ?? null;
    const roll = this.r.next();
    // About once in a minute and a half, a reload or a tab closed and opened again.
    if (roll < 0.006) return this.reload();
    if (roll < 0.01) return this.closeAndReopen();
    switch (seen.state) {
      case 'loading':
        await sleep(200);
        return undefined;
      case 'ended': {
        this.note('ended: start again');
        await sleep(KEPT_SETTLE_MS);
        const wanted = await this.keptToOffer();
        await this.load(() => Promise.all([this.page.waitForEvent('load'), this.page.click('#again')]));
        return this.checkOffer(wanted, 'starting again');
      }
      case 'title': {
        await sleep(this.r.between(300, 1500));
        const r = this.r.next();
        if (r < 0.45) return this.tap(...this.anywhere(), 'at the title');
        if (r < 0.65) return this.longPress(...this.anywhere());
        if (r < 0.8) return this.stroke();
        return this.key();
      }
      case 'prompt':
        return this.atPrompt();
      case 'menu':
        return this.inMenu(seen.menu);
      default:
        return this.inTool();
    }
  }

  // A copy of the run's session for a replay, however the page is: asked for it, or
  // read from the program's files with the page stopped in the debugger, or the
  // last copy taken.
  async keepSession() {
    const file = path.join(this.o.artefacts, `monkey-${this.seed}.duvo`);
    let bytes = null, how = 'as it was at the last minute\'s mark';
    if (this.page && !this.frozen) {
      bytes = await Promise.race([sessionBytes(this.page).catch(() => null), sleep(3000).then(() => null)]);
      how = 'at the failure';
    }
    if (bytes === null && this.page && this.frozen) {
      bytes = await this.readStopped().catch((e) => { this.note(`the stopped page gave no session: ${e.message}`); return null; });
      how = 'read with the page stopped at the failure';
    }
    if (bytes === null) bytes = this.lastCopy;
    if (bytes === null) return null;
    fs.writeFileSync(file, bytes);
    return { file, how };
  }

  // The program's spin is ended from outside (its script's execution terminated);
  // its files are still in the page's memory, so the record up to then reads out.
  async readStopped() {
    await Promise.race([this.s.cdp.send('Runtime.terminateExecution'), sleep(5000)]);
    return Promise.race([this.page.evaluate(() => {
      const FS = window.Module.FS, dir = '/duvo/.state/duvo/sessions';
      const names = FS.readdir(dir).filter((n) => n.endsWith('.duvo')).sort();
      const bytes = FS.readFile(dir + '/' + names[names.length - 1]);
      let s = '';
      for (let i = 0; i < bytes.length; i += 8192) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      return btoa(s);
    }).then((b64) => Buffer.from(b64, 'base64')), sleep(10000).then(() => null)]);
  }

  async run() {
    this.driver = touchDriver({ browser: this.o.browser, sheet: this.sheet, artefacts: this.o.artefacts, Session,
                                sleep, url: this.o.url, MAIN, W, H, check, CANVAS_COLOR, seed: this.seed });
    await this.newContext();
    this.watch();
    const end = this.t0 + this.o.seconds * 1000;
    let failure = null;
    try {
      await this.openTab();
      while (Date.now() < end) {
        // A step that never ends is a page that took no input or never drew.
        let timer;
        await Promise.race([this.step().finally(() => clearTimeout(timer)), new Promise((_, reject) => {
          timer = setTimeout(() => reject(new Fault(`a step took more than ${STEP_MS / 1000} s`)), STEP_MS);
        })]);
        this.actions += 1;
        await sleep(this.r.between(80, 700));
        this.checkFaults();
        if (this.live) {
          await this.checkSaved();
          await this.checkGrowth();
        }
        this.checkFaults();
      }
      if (this.live) await this.checkGrowth(true);
      this.checkFaults();
    } catch (e) {
      failure = this.faults[0] || (e instanceof Failure || e instanceof Fault ? e.message : e.stack);
      this.note(`FAILED: ${failure}`);
    }
    this.stopWatch = true;
    let kept = null;
    if (failure !== null) kept = await this.keepSession().catch((e) => { this.note(`no session kept: ${e.message}`); return null; });
    await Promise.race([this.context.close(), sleep(10000)]).catch(() => {});
    await Promise.race([this.watching, sleep(2000)]);
    return { failure, kept, actions: this.actions, seconds: (Date.now() - this.t0) / 1000, log: this.logFile };
  }
}

// Runs the monkey; a failure's message names the seed, the kept session and whether
// the desktop program reads it back.
export async function runMonkey(o) {
  const m = new Monkey({ root: path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..'), ...o });
  const out = await m.run();
  if (out.failure === null) return out;
  let replay = 'no session could be kept';
  if (out.kept) {
    replay = `its session, ${out.kept.how}, is kept in ${out.kept.file} (duvo --replay ${out.kept.file})`;
    if (o.duvo && fs.existsSync(o.duvo)) {
      const said = spawnSync(o.duvo, ['--timelapse', out.kept.file, path.join(o.artefacts, `monkey-${o.seed}.gif`),
                                      '--seconds', '3'], { encoding: 'utf8', timeout: 120000 });
      const lines = `${said.stdout || ''}${said.stderr || ''}`.trim().split('\n').filter((l) => l !== '');
      replay += said.status === 0 ? `; the desktop reads it back: ${lines.at(-1)}`
                                  : `; the desktop does not read it back: ${lines.join(' ') || said.error}`;
    }
  }
  out.message = `the monkey, seed ${o.seed}, failed after ${out.seconds.toFixed(0)} s and ${out.actions} actions: ` +
                `${out.failure}; ${replay}; its log is ${out.log}`;
  return out;
}

// A seed of its own for each run that asks for none.
export function freshSeed() {
  return (Date.now() ^ (process.pid << 16)) >>> 0;
}

async function main() {
  const a = { seconds: '120', seed: String(freshSeed()) };
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) a[argv[i].replace(/^--/, '')] = argv[i + 1];
  let leaveOut = null;
  try {
    leaveOut = a['leave-out'] ? new RegExp(a['leave-out']) : null;
  } catch (e) {
    leaveOut = undefined;
  }
  if (!a.site || !a.artefacts || !(Number(a.seconds) > 0) || !Number.isInteger(Number(a.seed)) || leaveOut === undefined) {
    console.log('usage: node monkey.mjs --site DIR --artefacts DIR [--seconds N] [--seed N] [--duvo EXE] [--leave-out REGEX]');
    process.exit(2);
  }
  fs.mkdirSync(a.artefacts, { recursive: true });
  const server = await serve(a.site);
  const browser = await launchChromium();
  const seed = Number(a.seed) >>> 0;
  console.log(`monkey: seed ${seed}, ${a.seconds} s`);
  const out = await runMonkey({ browser, url: `http://127.0.0.1:${server.address().port}/`, site: a.site,
                                artefacts: a.artefacts, seed, seconds: Number(a.seconds), duvo: a.duvo, leaveOut });
  await browser.close();
  server.close();
  if (out.failure === null) {
    console.log(`monkey: seed ${seed} ran ${out.seconds.toFixed(0)} s, ${out.actions} actions, no failure (log ${out.log})`);
    console.log('monkey: 1 passed, 0 failed');
  } else {
    console.log(`monkey: ${out.message}`);
    console.log('monkey: 0 passed, 1 failed');
  }
  process.exitCode = out.failure === null ? 0 : 1;
}

if (process.argv[1] && import.meta.url === pathToFileURL(path.resolve(process.argv[1])).href) {
  main().catch((e) => {
    console.log(`monkey could not run: ${e.stack}`);
    console.log('monkey: 0 passed, 1 failed');
    process.exit(1);
  });
}

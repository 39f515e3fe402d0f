// Touch cases of the browser tests: fingers through the DevTools Protocol's touch
// events (Input.dispatchTouchEvent), on a page of a context with a touch screen,
// pressing as people press (human.mjs).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { HUMAN, Hand, random } from './human.mjs';
import { sessionBytes } from './page_session.mjs';

// A fixed seed for the suite's touches, so a run's taps and strokes come again;
// DUVO_WEB_TOUCH_SEED gives another.
export const TOUCH_SEED = Number(process.env.DUVO_WEB_TOUCH_SEED || 23);
// How long a touch event may take to reach a page that is alive.
const TOUCH_EVENT_MS = 2000;

// The Session of page_driver.mjs driven by a person's finger (human.mjs): a click is a tap,
// the right button a two-finger tap, a drag a finger stroke. Shared by the cases
// that touch.
export function touchDriver(t) {
  const { browser, sheet, artefacts, Session, sleep, url, MAIN } = t;
  const r = random(t.seed ?? TOUCH_SEED);

  class TouchSession extends Session {
    constructor(page, cdp) {
      super(page, sheet, artefacts);
      this.cdp = cdp;
      this.box = null;
      this.hand = new Hand((type, points) => this.touch(type, points), r);
    }
    // One touch event of points [x, y, id] in page pixels; the canvas's place is
    // looked up at each landing, so a stroke's events go out at a finger's rate.
    async touch(type, points) {
      if (this.box === null || type === 'touchStart') this.box = await this.page.locator('#screen').boundingBox();
      const b = this.box;
      await this.send(type, points.map(([x, y, id]) => ({
        x: b.x + (x + 0.5) * b.width / t.W, y: b.y + (y + 0.5) * b.height / t.H, id })));
    }
    // A page that never yields takes no event: a bound, so a case fails, not hangs.
    async send(type, touchPoints) {
      let timer;
      const taken = await Promise.race([
        this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints }).then(() => true),
        new Promise((resolve) => { timer = setTimeout(() => resolve(false), TOUCH_EVENT_MS); }),
      ]);
      clearTimeout(timer);
      t.check(taken, `the page took no ${type} within ${TOUCH_EVENT_MS} ms`);
    }
    async tap(x, y) {
      await this.hand.tap(x, y);
      this.pointer = [x, y];
    }
    async twoFingerTap(x, y) {
      await this.hand.twoFingerTap(x, y);
      this.pointer = [x, y];
    }
    async click(x, y, button = 'left') {
      if (button === 'right') await this.twoFingerTap(x, y);
      else await this.tap(x, y);
    }
    // A finger stroke through the points, at a finger's pace.
    async drag(points) {
      await this.hand.stroke(this.hand.strokePlan(points));
      this.pointer = points.at(-1);
    }
    // A fresh run, its title ended by a tap.
    async start() {
      await this.page.goto(url);
      await this.waitScreen(Int16Array.from(this.sheet.title), 'the title');
      await sleep(1200);
      await this.tap(160, 205);
      this.canvas.fill(t.CANVAS_COLOR);
      await this.waitMenu(MAIN, 'after a tap at the title');
    }
    // The bar's control of that id, tapped with a finger a few pixels off its middle.
    async tapControl(selector) {
      const box = await this.page.locator(selector).boundingBox();
      const off = (size) => r.between(-1, 1) * Math.min(HUMAN.landOff, size / 4);
      const at = { x: box.x + box.width / 2 + off(box.width), y: box.y + box.height / 2 + off(box.height), id: 9 };
      await this.send('touchStart', [at]);
      await sleep(r.between(HUMAN.tapMs));
      await this.send('touchEnd', []);
    }
  }

  async function touchSession(options) {
    const context = await browser.newContext({ hasTouch: true, acceptDownloads: true, ...options });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    if (process.env.DUVO_WEB_TRACE) page.on('console', (m) => console.error(`touch page: ${m.text()}`));
    const s = new TouchSession(page, await context.newCDPSession(page));
    s.errors = errors;
    return s;
  }
  return { TouchSession, touchSession, random: r };
}

// The finger's stroke and press; the mouse's case in run.mjs paints the same points.
const FREEHAND = [[40, 40], [90, 52], [130, 30], [131, 75], [60, 90], [62, 91]];
const DISC = [220, 110];
const STRIP_TOP = 201;

// What run.mjs gives: its Session, its checks and the cases that take any session.
export function touchCases(t) {
  const { artefacts, check, sleep, W, MAIN, NEXT, RIGHT } = t;
  const { touchSession } = touchDriver(t);

  let desk = null;
  const desktopTouch = async () => {
    desk ||= await touchSession({ viewport: { width: 1024, height: 768 } });
    await desk.start();
    return desk;
  };
  const finish = async (s) => {
    check(s.errors.length === 0, `page errors: ${s.errors.join('; ')}`);
  };

  // The page's record so far, copied out, and the pointer answers it holds: [x, y,
  // buttons] for each change.
  async function sessionPolls(s, name) {
    const bytes = await sessionBytes(s.page);
    check(bytes !== null, 'the page records nothing');
    const file = path.join(artefacts, `${name}.duvo`);
    fs.writeFileSync(file, bytes);
    return execFileSync(t.expected, ['--polls', file], { encoding: 'utf8' }).trim().split('\n')
      .map((l) => l.split(' ').map(Number));
  }

  // The freehand line of menu 6, entered from the main menu.
  async function freehand(s) {
    await s.press(47, 4);
    await s.press(NEXT, 6);
    await s.press(39);
    await sleep(500);
  }

  return [
    ['touch: a tap passes the title', async () => {
      const s = await desktopTouch();
      // The tap that ended the title is no click in the menu it opened (it fell on
      // a button of the strip).
      await sleep(800);
      await s.waitMenu(MAIN, 'the main menu a while after the tap');
      await finish(s);
    }],
    ['touch: a finger stroke with the freehand line and a finger\'s press with a disc stamp, the desktop\'s pixels', async () => {
      const s = await desktopTouch();
      await freehand(s);
      const went = await s.hand.stroke(s.hand.strokePlan(FREEHAND));
      await sleep(100);
      // The menus come back over a canvas judged at the end.
      await s.press(RIGHT);
      await s.waitMenu(6, 'after the finger\'s stroke', false);
      s.canvas.set((await s.pixels()).subarray(0, STRIP_TOP * W));
      await s.press(NEXT, 3);
      await s.press(39);
      await sleep(500);
      const landed = s.hand.land(...DISC);
      await s.hand.hold(landed, s.hand.r.between(HUMAN.tapMs[1], 2 * HUMAN.tapMs[1]));
      await sleep(100);
      await s.press(RIGHT);
      await s.waitMenu(3, 'after the finger\'s press', false);
      s.canvas.set((await s.pixels()).subarray(0, STRIP_TOP * W));
      // The page's polls, as its record has them: each press begins where its finger
      // landed and reads only points the finger went through.
      const polls = await sessionPolls(s, 'touch-exact');
      const run = (near) => {
        const i = polls.findIndex(([x, y, b]) => b === 1 && x === near[0] && y === near[1]);
        check(i >= 0, `no press at ${near} in the page's polls`);
        const out = [];
        for (let k = i; k < polls.length && polls[k][2] === 1; ++k) out.push(polls[k]);
        return out;
      };
      const line = run(went[0]);
      const stamp = run(landed);
      const through = new Set(went.map(([x, y]) => `${x} ${y}`));
      const strays = line.filter(([x, y]) => !through.has(`${x} ${y}`));
      check(strays.length === 0, `the stroke's polls read points the finger never touched: ${JSON.stringify(strays.slice(0, 3))}`);
      check(new Set(line.map(([x, y]) => `${x} ${y}`)).size >= 4, `the stroke was polled at only ${line.length} points`);
      check(stamp.every(([x, y]) => Math.abs(x - landed[0]) <= HUMAN.slip && Math.abs(y - landed[1]) <= HUMAN.slip),
            `the press's polls wandered from where it landed: ${JSON.stringify(stamp.slice(0, 4))}`);
      // The desktop's canvas for the same polls.
      const steps = (points) => points.map(([x, y]) => `mouse ${x} ${y} 1 4`).concat(`mouse ${points.at(-1)[0]} ${points.at(-1)[1]} 0 2`);
      const out = path.join(artefacts, 'expected-touch.bin');
      execFileSync(t.expected, [out], { input: ['freehand', ...steps(line), 'disc 15', ...steps(stamp)].join('\n') + '\n' });
      const desktop = new Uint8Array(fs.readFileSync(out));
      check(desktop.length === W * t.H && desktop.some((v) => v !== t.CANVAS_COLOR), 'the desktop helper painted nothing');
      s.canvas.set(desktop);
      const page = await s.wholeCanvas();
      const bad = [];
      for (let i = 0; i < W * t.H && bad.length < 3; ++i) {
        if (page[i] !== desktop[i]) bad.push([i % W, Math.floor(i / W), page[i], desktop[i]]);
      }
      check(bad.length === 0, `the whole canvas differs from the desktop's at (x, y, seen, wanted) ${JSON.stringify(bad)}`);
      await s.shot('touch-exact-pixels');
      await s.press(RIGHT, MAIN);
      await finish(s);
    }],
    ['touch: a finger held still with the airbrush keeps adding dots until lifted, cancelled or the window is left', async () => {
      const s = await desktopTouch();
      // The airbrush of menu 4.
      await s.press(47, 4);
      await s.press(79);
      await sleep(500);
      const before = await s.pixels();
      const changed = (p) => p.reduce((n, v, i) => n + (v !== before[i] ? 1 : 0), 0);
      // A finger laid down, resting as fingers rest: slipping a pixel, never lifted.
      const lay = async (x, y, ms) => {
        const at = s.hand.land(x, y);
        await s.touch('touchStart', [[...at, 1]]);
        await s.hand.rest(at, ms);
        return at;
      };
      const at = await lay(120, 100, 700);
      const early = changed(await s.pixels());
      await s.hand.rest(at, 1500);
      const late = changed(await s.pixels());
      await s.touch('touchEnd', []);
      check(early > 0, 'the held finger sprayed nothing');
      check(late > early, `the held finger stopped spraying (${early} then ${late} pixels)`);
      // A touch the browser takes back (a pointercancel) lets go as a lift does.
      await sleep(100);
      await lay(200, 60, 700);
      await s.touch('touchCancel', []);
      await sleep(100);
      const cancelled = changed(await s.pixels());
      await sleep(800);
      const still = changed(await s.pixels());
      check(cancelled > late, 'the second held finger sprayed nothing');
      check(still === cancelled, `a cancelled touch goes on spraying (${cancelled} then ${still} pixels)`);
      // So does the window losing the focus with the finger down.
      await lay(60, 150, 700);
      await s.page.evaluate(() => window.dispatchEvent(new Event('blur')));
      await sleep(100);
      const blurred = changed(await s.pixels());
      await sleep(800);
      const after = changed(await s.pixels());
      await s.touch('touchEnd', []);
      check(blurred > still, 'the third held finger sprayed nothing');
      check(after === blurred, `a touch held as the window lost the focus goes on spraying (${blurred} then ${after} pixels)`);
      await sleep(100);
      s.canvas.set(await s.pixels());
      await s.press(RIGHT, 4);
      await finish(s);
    }],
    ['touch: a two-finger tap and the Right button each give one right click', async () => {
      const s = await desktopTouch();
      await freehand(s);
      await s.twoFingerTap(200, 100);
      // One click: the tool ends and its menu shows; a second would leave the menu.
      await s.waitMenu(6, 'after a two-finger tap in the freehand line', false);
      await sleep(1200);
      await s.waitMenu(6, 'a while after the two-finger tap', false);
      const afterTap = await s.pixels();
      check(afterTap.subarray(0, 200 * W).every((v) => v === t.CANVAS_COLOR), 'the two-finger tap painted');
      await s.press(39);
      await sleep(500);
      await s.tapControl('#right');
      check(await s.page.getAttribute('#right', 'aria-pressed') === 'true', 'the Right button does not show it is on');
      await s.tap(200, 100);
      await s.waitMenu(6, 'after the Right button and a tap', false);
      await sleep(1200);
      await s.waitMenu(6, 'a while after the Right button\'s tap', false);
      check((await s.pixels()).subarray(0, 200 * W).every((v) => v === t.CANVAS_COLOR), 'the Right button\'s tap painted');
      check(await s.page.getAttribute('#right', 'aria-pressed') === 'false', 'the Right button stays on after its press');
      await s.press(RIGHT, MAIN);
      await finish(s);
    }],
    ['pen: its tip paints, its barrel button is the right button', async () => {
      const s = await desktopTouch();
      await freehand(s);
      const pen = async (type, x, y, button, buttons) => {
        const [cx, cy] = await s.client(x, y);
        await s.cdp.send('Input.dispatchMouseEvent', { type, x: cx, y: cy, button, buttons, pointerType: 'pen',
                                                        clickCount: type === 'mouseMoved' ? 0 : 1 });
      };
      // The pen's stroke moves as a finger's does; its tip lands off the point.
      const plan = s.hand.strokePlan([[60, 60], [140, 100]]);
      await pen('mouseMoved', plan[0][0], plan[0][1], 'none', 0);
      await sleep(s.hand.eventGap());
      await pen('mousePressed', plan[0][0], plan[0][1], 'left', 1);
      for (const [x, y, before] of plan.slice(1)) {
        await sleep(before);
        await pen('mouseMoved', x, y, 'left', 1);
      }
      await sleep(s.hand.eventGap());
      await pen('mouseReleased', ...plan.at(-1).slice(0, 2), 'left', 0);
      await sleep(200);
      const painted = await s.pixels();
      check(painted.subarray(0, 200 * W).some((v) => v !== t.CANVAS_COLOR), 'the pen\'s stroke painted nothing');
      s.canvas.set(painted);
      // The barrel button is held as the right button is: a click let go before the
      // tool's menu has waited its first 4 ticks (0.22 s) ends the tool alone; one
      // held longer is that menu's right click too, which opens the main menu.
      const barrel = async (ms) => {
        const at = s.hand.land(200, 60);
        await pen('mousePressed', ...at, 'right', 2);
        await sleep(ms);
        await pen('mouseReleased', ...at, 'right', 0);
      };
      await barrel(s.hand.r.between(HUMAN.tapMs[0], 180));
      await s.waitMenu(6, 'after the pen\'s barrel button in the freehand line', false);
      await sleep(1200);
      await s.waitMenu(6, 'a while after the barrel button', false);
      await s.press(39);
      await sleep(500);
      await barrel(s.hand.r.between(HUMAN.longPressMs[0], 700));
      await s.waitMenu(MAIN, 'after the pen\'s barrel button held in the freehand line', false);
      await finish(s);
    }],
    ['touch: a phone held upright shows the whole canvas and bar; a stroke neither scrolls nor zooms', async () => {
      const s = await touchSession({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true });
      try {
        await s.start();
        const view = () => s.page.evaluate(() => {
          const box = (id) => { const r = document.getElementById(id).getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
          return { scroll: [scrollX, scrollY], scale: visualViewport.scale, offset: [visualViewport.offsetLeft, visualViewport.offsetTop],
                   canvas: box('screen'), bar: box('bar'), width: innerWidth, height: innerHeight,
                   ratio: devicePixelRatio, controls: [...document.querySelectorAll('#bar button, #bar a')]
                     .filter((b) => b.offsetParent !== null).map((b) => [b.id || b.textContent, b.getBoundingClientRect().height]) };
        });
        const first = await view();
        const inside = ([l, tp, r, b]) => l >= 0 && tp >= 0 && r <= first.width + 0.5 && b <= first.height + 0.5;
        check(inside(first.canvas), `the canvas ${first.canvas} is not inside the view ${first.width} x ${first.height}`);
        check(inside(first.bar), `the bar ${first.bar} is not inside the view ${first.width} x ${first.height}`);
        const scale = (first.canvas[2] - first.canvas[0]) * first.ratio / W;
        check(Math.abs(scale - Math.round(scale)) < 0.01 && scale >= 1, `the canvas is at ${scale} device pixels a pixel`);
        for (const [name, height] of first.controls) check(height >= 44, `the bar's ${name} is ${height} px tall`);
        await s.page.screenshot({ path: path.join(artefacts, 'phone-upright.png') });
        // A stroke, a double tap and a pinch over the canvas: the page stays put.
        await s.press(47, 4);
        await s.press(NEXT, 6);
        await s.press(39);
        await sleep(500);
        await s.drag([[40, 40], [60, 120], [200, 180], [300, 20]]);
        await s.tap(150, 150);
        await sleep(s.hand.r.between(HUMAN.doubleTapGapMs));
        await s.tap(150, 150);
        // The pinch's fingers spread at a finger's event rate, in uneven steps.
        await s.touch('touchStart', [[150, 120, 1], [170, 120, 2]]);
        let spread = 0;
        while (spread < 90) {
          await sleep(s.hand.eventGap());
          spread = Math.min(90, spread + 8 * s.hand.r.between(HUMAN.stepFactor));
          await s.touch('touchMove', [[150 - spread, 120, 1], [170 + spread, 120, 2]]);
        }
        await s.touch('touchEnd', []);
        await sleep(300);
        const after = await view();
        check(JSON.stringify(after.scroll) === JSON.stringify(first.scroll), `the page scrolled to ${after.scroll}`);
        check(after.scale === first.scale && JSON.stringify(after.offset) === JSON.stringify(first.offset),
              `the page zoomed to ${after.scale} at ${after.offset}`);
        check(JSON.stringify(after.canvas) === JSON.stringify(first.canvas), `the canvas moved from ${first.canvas} to ${after.canvas}`);
        await s.page.screenshot({ path: path.join(artefacts, 'phone-after-stroke.png') });
        await finish(s);
      } finally {
        await s.page.context().close();
      }
    }],
  ];
}

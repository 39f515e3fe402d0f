// Touch cases of the browser tests: fingers through the DevTools Protocol's touch
// events (Input.dispatchTouchEvent), on a page of a context with a touch screen. The
// Session of run.mjs is driven by taps and finger strokes instead of the mouse: a
// click is a tap, the right button a two-finger tap, a drag a finger stroke.
import path from 'node:path';

// What run.mjs gives: its Session, its checks and the cases that take any session.
export function touchCases(t) {
  const { browser, url, sheet, artefacts, Session, check, sleep, W, H, MAIN, NEXT, RIGHT,
          RING_NEXT } = t;

  class TouchSession extends Session {
    constructor(page, cdp) {
      super(page, sheet, artefacts);
      this.cdp = cdp;
    }
    async touch(type, points) {
      const touchPoints = [];
      for (const [x, y, id] of points) {
        const [cx, cy] = await this.client(x, y);
        touchPoints.push({ x: cx, y: cy, id });
      }
      await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
    }
    async tap(x, y) {
      await this.touch('touchStart', [[x, y, 1]]);
      await sleep(20);
      await this.touch('touchEnd', []);
      this.pointer = [x, y];
    }
    // A second finger lands beside the first, and both are lifted.
    async twoFingerTap(x, y) {
      const x2 = x < W / 2 ? x + 60 : x - 60;
      await this.touch('touchStart', [[x, y, 1]]);
      await sleep(15);
      await this.touch('touchStart', [[x, y, 1], [x2, y, 2]]);
      await sleep(40);
      await this.touch('touchEnd', []);
      this.pointer = [x, y];
    }
    async click(x, y, button = 'left') {
      if (button === 'right') await this.twoFingerTap(x, y);
      else await this.tap(x, y);
    }
    async drag(points, hold = 30) {
      await this.touch('touchStart', [[...points[0], 1]]);
      for (const p of points.slice(1)) {
        await sleep(hold);
        await this.touch('touchMove', [[...p, 1]]);
      }
      await sleep(hold);
      await this.touch('touchEnd', []);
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
    // The bar's control of that id, tapped with a finger.
    async tapControl(selector) {
      const box = await this.page.locator(selector).boundingBox();
      await this.cdp.send('Input.dispatchTouchEvent', {
        type: 'touchStart', touchPoints: [{ x: box.x + box.width / 2, y: box.y + box.height / 2, id: 9 }] });
      await sleep(20);
      await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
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

  let desk = null;
  const desktopTouch = async () => {
    desk ||= await touchSession({ viewport: { width: 1024, height: 768 } });
    await desk.start();
    return desk;
  };
  const finish = async (s) => {
    check(s.errors.length === 0, `page errors: ${s.errors.join('; ')}`);
  };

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
    ['touch: a finger stroke with the freehand line and a disc stamp, the desktop\'s pixels', async () => {
      const s = await desktopTouch();
      await t.exactPixelsCase(s, t.expected);
      await finish(s);
    }],
    ['touch: a finger held still with the airbrush keeps adding dots', async () => {
      const s = await desktopTouch();
      // The airbrush of menu 4.
      await s.press(47, 4);
      await s.press(79);
      await sleep(500);
      const before = await s.pixels();
      const changed = (p) => p.reduce((n, v, i) => n + (v !== before[i] ? 1 : 0), 0);
      await s.touch('touchStart', [[120, 100, 1]]);
      await sleep(700);
      const early = changed(await s.pixels());
      await sleep(1500);
      const late = changed(await s.pixels());
      await s.touch('touchEnd', []);
      check(early > 0, 'the held finger sprayed nothing');
      check(late > early, `the held finger stopped spraying (${early} then ${late} pixels)`);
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
  ];
}

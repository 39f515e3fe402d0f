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
    ['touch: a finger held still with the airbrush keeps adding dots until lifted, cancelled or the window is left', async () => {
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
      // A touch the browser takes back (a pointercancel) lets go as a lift does.
      await sleep(100);
      await s.touch('touchStart', [[200, 60, 1]]);
      await sleep(700);
      await s.touch('touchCancel', []);
      await sleep(100);
      const cancelled = changed(await s.pixels());
      await sleep(800);
      const still = changed(await s.pixels());
      check(cancelled > late, 'the second held finger sprayed nothing');
      check(still === cancelled, `a cancelled touch goes on spraying (${cancelled} then ${still} pixels)`);
      // So does the window losing the focus with the finger down.
      await s.touch('touchStart', [[60, 150, 1]]);
      await sleep(700);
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
      await pen('mouseMoved', 60, 60, 'none', 0);
      await pen('mousePressed', 60, 60, 'left', 1);
      for (let i = 1; i <= 8; ++i) {
        await sleep(30);
        await pen('mouseMoved', 60 + 10 * i, 60 + 5 * i, 'left', 1);
      }
      await sleep(30);
      await pen('mouseReleased', 140, 100, 'left', 0);
      await sleep(200);
      const painted = await s.pixels();
      check(painted.subarray(0, 200 * W).some((v) => v !== t.CANVAS_COLOR), 'the pen\'s stroke painted nothing');
      s.canvas.set(painted);
      await pen('mousePressed', 200, 60, 'right', 2);
      await sleep(40);
      await pen('mouseReleased', 200, 60, 'right', 0);
      await s.waitMenu(6, 'after the pen\'s barrel button in the freehand line', false);
      await sleep(1200);
      await s.waitMenu(6, 'a while after the barrel button', false);
      await s.press(RIGHT, MAIN);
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
        await s.drag([[40, 40], [60, 120], [200, 180], [300, 20]], 40);
        await s.tap(150, 150);
        await sleep(40);
        await s.tap(150, 150);
        await s.touch('touchStart', [[150, 120, 1], [170, 120, 2]]);
        for (let d = 1; d <= 6; ++d) {
          await sleep(30);
          await s.touch('touchMove', [[150 - 15 * d, 120, 1], [170 + 15 * d, 120, 2]]);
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

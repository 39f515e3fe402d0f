// A finger laid on the page where nothing reads the pointer (the title, the file-name
// prompt) and held as people hold one, past the interpreter's hold time, then lifted:
// the page must go on answering its script all the while, and the title must end at
// the lift as at a key. A page that spins never answers again, so every wait here is
// bounded and the case fails rather than hangs.
import { touchDriver } from './touch.mjs';

// How long the page may take to answer a trivial script.
export const ANSWER_MS = 200;
const HOLDS_MS = [120, 300, 1000];
// A bound on one whole case: far past what it takes, short of a hang.
const CASE_MS = 30000;

// Runs p, or fails (through check) after ms with what it was.
function within(check, ms, p, what) {
  let timer;
  return Promise.race([
    p.finally(() => clearTimeout(timer)),
    new Promise((resolve) => { timer = setTimeout(resolve, ms); }).then(() => check(false, `${what}: no answer in ${ms} ms`)),
  ]);
}

// Asks the page for a trivial script every few tens of ms until stopped; the first
// answer slower than ANSWER_MS is kept.
export function watchAnswers(page, sleep) {
  const w = { stalled: null, worst: 0, asked: 0, stop: false };
  w.done = (async () => {
    while (!w.stop && w.stalled === null) {
      const started = Date.now();
      const answered = await Promise.race([page.evaluate(() => 1).then(() => true, () => true),
                                           sleep(ANSWER_MS).then(() => false)]);
      const took = Date.now() - started;
      w.asked += 1;
      w.worst = Math.max(w.worst, took);
      if (!answered) w.stalled = `the page did not answer a script within ${ANSWER_MS} ms (ask ${w.asked})`;
      await sleep(30);
    }
  })();
  return w;
}

export function heldFingerCases(t) {
  const { check, sleep, MAIN, FILE_MENU } = t;
  const { touchSession } = touchDriver(t);

  // A finger laid near (x, y), resting as a finger rests (slipping a pixel, within
  // the slop) for ms, then lifted, with the page watched throughout and a while after.
  async function holdWatched(s, x, y, ms) {
    const w = watchAnswers(s.page, sleep);
    let fault = null;
    try {
      const at = s.hand.land(x, y);
      await s.touch('touchStart', [[...at, 1]]);
      await s.hand.rest(at, ms);
      await s.touch('touchEnd', []);
      await sleep(600);
    } catch (e) {
      fault = e;
    }
    w.stop = true;
    await within(check, ANSWER_MS * 5, w.done, 'the watch');
    // The page's silence says more than the touch it then could not take.
    check(w.stalled === null, `a finger held ${ms} ms: ${w.stalled}`);
    if (fault) throw fault;
    check(w.asked >= 3, `the page was asked only ${w.asked} times`);
  }

  // A fresh phone-sized page, closed whatever happens (a page that spins too).
  async function onPhone(run) {
    const s = await touchSession({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true });
    try {
      await within(check, CASE_MS, run(s), 'the case');
    } finally {
      await within(check, 10000, s.page.context().close(), 'closing the page').catch(() => {});
    }
    check(s.errors.length === 0, `page errors: ${s.errors.join('; ')}`);
  }

  const rows = [];
  for (const ms of HOLDS_MS) {
    rows.push([`touch: a finger held ${ms / 1000} s at the title, then lifted: the page answers throughout and the title ends`,
      () => onPhone(async (s) => {
        await s.page.goto(t.url);
        await s.waitScreen(Int16Array.from(s.sheet.title), 'the title');
        await sleep(1200);
        await holdWatched(s, 160, 120, ms);
        s.canvas.fill(t.CANVAS_COLOR);
        await s.waitMenu(MAIN, `after a finger held ${ms} ms at the title`);
      })]);
    rows.push([`touch: a finger held ${ms / 1000} s at the file-name prompt, then lifted: the page answers throughout and the prompt goes on`,
      () => onPhone(async (s) => {
        // Past the title by a key, so only the prompt meets the held finger.
        await s.page.goto(t.url);
        await s.waitScreen(Int16Array.from(s.sheet.title), 'the title');
        await sleep(1200);
        await s.page.focus('#screen');
        await s.page.keyboard.press('Space');
        s.canvas.fill(t.CANVAS_COLOR);
        await s.waitMenu(MAIN, 'after the key at the title');
        await s.press(39, FILE_MENU);
        await s.press(47);
        await s.promptShown('the save prompt');
        await holdWatched(s, 160, 120, ms);
        await s.promptShown('the save prompt after the finger');
        // The prompt still takes its keys: Escape ends it, saving nothing.
        await s.page.keyboard.type('held');
        await s.page.keyboard.press('Escape');
        await s.waitMenu(FILE_MENU, 'after Escape at the prompt');
        const kept = await s.page.evaluate(() => window.duvo.pictures());
        check(!kept.some((n) => n.includes('held')), `Escape after the finger saved ${kept}`);
      })]);
  }
  return rows;
}

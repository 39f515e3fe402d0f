// The page's program sleeps once a paced poll: a wait whose time is not a whole number
// of milliseconds away rounds up, never down to a sleep of nothing and another after
// it (each a resume of the program, a spin in small).
import { STRIP_TOP, W, sleep } from './page_driver.mjs';

const TOOLS = 4, TOOLS_BUTTON = 47, BRUSH = 39;
// The program's polls a second; two seconds of a button held still in a tool.
const POLL_RATE = 60, HELD_MS = 2000;

export function sleepCases(t) {
  return [
    ['a tool with the button held still sleeps once a poll', async () => {
      // A browser context of its own: what this case paints is kept in its storage,
      // never offered to the cases after it.
      const context = await t.browser.newContext({ viewport: { width: 1024, height: 768 } });
      try {
        const page = await context.newPage();
        t.watchErrors(page);
        await page.goto(t.url);
        const s = t.session(page);
        await s.titleAndKey();
        await s.press(TOOLS_BUTTON, TOOLS);
        await s.press(BRUSH);
        // The brush has begun once no strip is shown.
        await s.waitFor((p) => {
          for (let x = 0; x < W; ++x) if (p[STRIP_TOP * W + x] !== s.canvas[STRIP_TOP * W + x]) return 'a strip is still shown';
          return true;
        }, 'the brush, no strip shown');
        await s.move(150, 100);
        await page.mouse.down();
        const count = () => page.evaluate(() => window.Module.duvoWeb.sleepsBegun());
        const before = await count();
        const started = Date.now();
        await sleep(HELD_MS);
        const after = await count(), took = Date.now() - started;
        await page.mouse.up();
        const polls = took / 1000 * POLL_RATE;
        t.check(after - before <= 1.3 * polls + 5,
                `${after - before} sleeps in ${took} ms, for at most ${Math.round(polls)} polls`);
      } finally {
        await context.close();
      }
    }],
  ];
}

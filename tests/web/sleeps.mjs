// The page's program sleeps once a paced poll: a wait whose time is not a whole number
// of milliseconds away rounds up, never down to a sleep of nothing and another after
// it (each a resume of the program, a spin in small).
import { STRIP_TOP, W, sleep } from './page_driver.mjs';

const TOOLS = 4, TOOLS_BUTTON = 47, BRUSH = 39;
// The program's polls a second; two seconds of a button held still in a tool.
const POLL_RATE = 60, HELD_MS = 2000;

export function sleepCases({ s, check, MAIN, RIGHT }) {
  return [
    ['a tool with the button held still sleeps once a poll', async () => {
      await s.press(TOOLS_BUTTON, TOOLS);
      await s.press(BRUSH);
      // The brush has begun once no strip is shown.
      const noStrip = (p) => {
        for (let x = 0; x < W; ++x) if (p[STRIP_TOP * W + x] !== s.canvas[STRIP_TOP * W + x]) return 'a strip is still shown';
        return true;
      };
      await s.waitFor(noStrip, 'the brush, no strip shown');
      await s.move(150, 100);
      await s.page.mouse.down();
      const before = await s.page.evaluate(() => window.Module.duvoWeb.sleepsBegun());
      const started = Date.now();
      await sleep(HELD_MS);
      const [after, took] = await s.page.evaluate(() => window.Module.duvoWeb.sleepsBegun())
        .then((n) => [n, Date.now() - started]);
      await s.page.mouse.up();
      await sleep(300);
      s.canvas.set(await s.waitFor(noStrip, 'the canvas in the brush, no strip shown'));
      const polls = took / 1000 * POLL_RATE;
      check(after - before <= 1.3 * polls + 5,
            `${after - before} sleeps in ${took} ms, for at most ${Math.round(polls)} polls`);
      await s.press(RIGHT, TOOLS);
      await s.press(RIGHT, MAIN);
    }],
  ];
}

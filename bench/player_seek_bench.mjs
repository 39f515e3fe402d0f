// The player's seek in headless Chromium, as a person's seek bar asks it: the
// benchmarks' ten-minute session (duvo_seek_bench keeps it) played by player.html,
// sought to its end and then back to a moment, each a replay from the start without
// showing, in the page's own program. The time is the program's work from the wake
// that takes the seek to its next sleep, where it has landed. Each round is a fresh
// browser context; the files the first round's player fetched until it played are
// listed too (the session aside). Prints one JSON object.
//
//     node bench/player_seek_bench.mjs SITE_DIR SESSION.duvo [ROUNDS]
import fs from 'node:fs';
import path from 'node:path';

const site = path.resolve(process.argv[2] || 'build-web/site');
const session = fs.readFileSync(process.argv[3]);
const rounds = Number(process.argv[4] || 5);

const { serve, launchChromium } = await import(new URL('../tests/web/serve.mjs', import.meta.url));
const server = await serve(site, { 'ten.duvo': session });
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await launchChromium();

// The program's work for a seek to ms: from the wake that takes it to the sleep at
// which the replay stands within two seconds of it.
async function timedSeek(page, ms) {
  return page.evaluate(async (to) => {
    const seek = document.getElementById('seek');
    const web = Module.duvoWeb;
    const sleep = web.sleep;
    let wokeAt = null, asked = false;
    const done = new Promise((landed) => {
      web.sleep = (wait, resume, ...rest) => {
        const now = performance.now();
        const at = Module._duvo_replay_at_ms();
        if (asked && wokeAt !== null && Math.abs(at - Math.min(to, Number(seek.max))) < 2000) {
          web.sleep = sleep;
          landed(now - wokeAt);
        }
        return sleep(wait, () => { wokeAt = performance.now(); resume(); }, ...rest);
      };
    });
    // The seek wakes the sleep the program is in (whose resume an earlier round may
    // have wrapped): its work starts now, or at the wake of a sleep it takes first.
    asked = true;
    wokeAt = performance.now();
    seek.value = String(to);
    seek.dispatchEvent(new Event('input'));
    return done;
  }, ms);
}

const playing = [], seeks = { end: [], late: [], half: [] };
let length = 0;
for (let r = 0; r < rounds; ++r) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const tab = await context.newPage();
  const fetched = new Set();
  tab.on('request', (r) => fetched.add(new URL(r.url()).pathname));
  await tab.goto(url + 'player.html?session=ten.duvo');
  await tab.waitForFunction(() => Number(document.getElementById('seek').max) > 0);
  playing.push([...fetched].filter((n) => n !== '/ten.duvo'));
  length = await tab.evaluate(() => Number(document.getElementById('seek').max));
  seeks.end.push(await timedSeek(tab, length));
  seeks.late.push(await timedSeek(tab, length - 20000));
  await timedSeek(tab, length);
  seeks.half.push(await timedSeek(tab, length / 2));
  await context.close();
}
await browser.close();
server.close();
const stats = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return { median: s[Math.floor(s.length / 2)], min: s[0], max: s[s.length - 1] };
};
console.log(JSON.stringify({
  rounds, length_s: length / 1000, session_bytes: session.length,
  seek_ms: Object.fromEntries(Object.entries(seeks).map(([k, v]) => [k, stats(v)])),
  player_before_play: playing[0],
}));

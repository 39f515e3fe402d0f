// The web build in headless Chromium: transfer size, page load to the title, CPU
// while idle in a menu and during a spray drag (mouse, and a finger on a touch
// screen), and the program's polls a second.
//
//     node bench/web_bench.mjs SITE_DIR      (bench/web.sh builds and runs it)
//
// CPU is the renderer's task time over wall time (Chrome DevTools Protocol,
// Performance.getMetrics TaskDuration), so it counts the page's script, the
// WebAssembly and the canvas work together; beside it, the run time of every thread
// of every Chromium process (their ids from SystemInfo.getProcessInfo, their time
// from /proc/ID/task/*/schedstat), so work moved off the page's thread is still
// counted. Prints one JSON object.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const W = 320, H = 240;
const site = path.resolve(process.argv[2] || 'build-web/site');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The same reader as the tests', for the title and the hit maps.
const { decodePcx } = await import(new URL('../tests/web/pcx.mjs', import.meta.url));
const sheet = decodePcx(fs.readFileSync(path.join(site, 'duvo01.chk'))).pixels;
const title = decodePcx(fs.readFileSync(path.join(site, 'duvo02.chk'))).pixels;

// The middle of a button of a menu's hit map (its middle row), in page pixels.
function button(hitmapTop, code) {
  const row = hitmapTop + 5;
  const xs = [];
  for (let x = 0; x < W; ++x) if (sheet[row * W + x] === code) xs.push(x);
  if (xs.length === 0) throw new Error(`no button ${code} at hit map row ${hitmapTop}`);
  return [xs[Math.floor(xs.length / 2)], 201 + 5];
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.png': 'image/png' };
// Every byte the page loads, counted as the server sends it (nothing is compressed).
let transfer = 0;
const server = http.createServer((req, res) => {
  const name = new URL(req.url, 'http://x').pathname;
  const file = path.join(site, name === '/' ? 'index.html' : path.normalize(name));
  if (!file.startsWith(site + path.sep) || !fs.statSync(file, { throwIfNoEntry: false })?.isFile()) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  const body = fs.readFileSync(file);
  transfer += body.length;
  res.end(body);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const url = `http://127.0.0.1:${server.address().port}/`;

const flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync'];
if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: process.env.DUVO_CHROMIUM || '/usr/bin/chromium', args: flags });
const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
const page = await context.newPage();
const cdp = await context.newCDPSession(page);
await cdp.send('Performance.enable', { timeDomain: 'timeTicks' });
const browserCdp = await browser.newBrowserCDPSession();

// Nanoseconds run by all threads of all the browser's processes so far.
async function browserRunNs() {
  const { processInfo } = await browserCdp.send('SystemInfo.getProcessInfo');
  let ns = 0;
  for (const { id } of processInfo) {
    const dir = `/proc/${id}/task`;
    for (const task of fs.readdirSync(dir, { throwIfNoEntry: false }) || []) {
      try {
        ns += Number(fs.readFileSync(`${dir}/${task}/schedstat`, 'utf8').split(' ')[0]);
      } catch { /* a thread that ended meanwhile */ }
    }
  }
  return ns;
}


// The moment the title is first on the canvas, seen from inside the page: each
// drawing to the canvas compares what is shown with the title.
await page.addInitScript((titleBytes) => {
  const want = Uint8Array.from(atob(titleBytes), (c) => c.charCodeAt(0));
  window.duvoBench = { titleAt: null };
  for (const kind of [CanvasRenderingContext2D, OffscreenCanvasRenderingContext2D]) {
    const put = kind.prototype.putImageData;
    kind.prototype.putImageData = function (...a) {
      const r = put.apply(this, a);
      if (window.duvoBench.titleAt === null && window.duvo) {
        const p = window.duvo.pixels();
        if (p && p.every((v, i) => v === want[i])) window.duvoBench.titleAt = performance.now();
      }
      return r;
    };
  }
}, Buffer.from(title).toString('base64'));

async function cpu(ms, during = null, session = cdp) {
  const metric = async () => {
    const m = (await session.send('Performance.getMetrics')).metrics;
    return Object.fromEntries(m.map((x) => [x.name, x.value]));
  };
  const a = await metric(), ns0 = await browserRunNs();
  const t0 = Date.now();
  if (during) await during(ms); else await sleep(ms);
  const b = await metric(), ns1 = await browserRunNs();
  const wall = (Date.now() - t0) / 1000;
  return [100 * (b.TaskDuration - a.TaskDuration) / wall, 100 * (ns1 - ns0) / 1e9 / wall];
}

// The canvas's box is asked once: asking the page at every step would be counted
// as the page's own work.
let box = null;
async function client(x, y) {
  box ||= await page.locator('#screen').boundingBox();
  return [box.x + (x + 0.5) * box.width / W, box.y + (y + 0.5) * box.height / H];
}
async function click(x, y) {
  await page.mouse.move(...await client(x, y));
  await page.mouse.down();
  await sleep(30);
  await page.mouse.up();
}

await page.goto(url, { waitUntil: 'load' });
await page.waitForFunction(() => window.duvoBench.titleAt !== null, null, { timeout: 10000 });
const titleMs = await page.evaluate(() => window.duvoBench.titleAt);
await sleep(1500);
await page.focus('#screen');
await page.keyboard.press('Space');
await sleep(1500);
const [idleTitleless, idleAll] = await cpu(5000);

// The polls the program makes: each one takes the pointer events with poll = true.
await page.evaluate(() => {
  const web = Module.duvoWeb, take = web.takePointerEvents;
  window.duvoBench.polls = 0;
  web.takePointerEvents = (poll) => {
    if (poll) window.duvoBench.polls += 1;
    return take(poll);
  };
});

// Menu 4 from the main menu (button 47), then its first spray (button 39).
await click(...button(30, 47));
await sleep(800);
await click(...button(58, 39));
await sleep(800);
// A drag round a circle, a move every 16 ms, through Playwright's mouse (which,
// with a button held, also runs a script in the page at each move to notice an
// HTML drag and drop) or through the DevTools protocol's Input domain alone, as a
// real mouse arrives: one event a move and nothing else in the page.
async function drag(ms, raw, onDown = async () => {}) {
  const send = (type, x, y, buttons) => cdp.send('Input.dispatchMouseEvent',
      { type, x, y, button: 'left', buttons, clickCount: type === 'mouseMoved' ? 0 : 1 });
  const [cx, cy] = await client(160, 100);
  if (raw) {
    await send('mouseMoved', cx, cy, 0);
    await send('mousePressed', cx, cy, 1);
  } else {
    await page.mouse.move(cx, cy);
    await page.mouse.down();
  }
  await onDown();
  const t0 = Date.now();
  for (let i = 0; Date.now() - t0 < ms; ++i) {
    const a = i / 30;
    const [x, y] = await client(160 + 60 * Math.cos(a), 100 + 50 * Math.sin(a));
    if (raw) await send('mouseMoved', x, y, 1); else await page.mouse.move(x, y);
    await sleep(16);
  }
}
async function release(raw) {
  if (!raw) return page.mouse.up();
  const [cx, cy] = await client(160, 100);
  return cdp.send('Input.dispatchMouseEvent',
                  { type: 'mouseReleased', x: cx, y: cy, button: 'left', buttons: 0, clickCount: 1 });
}

let polls0 = 0;
const pollsNow = () => page.evaluate(() => window.duvoBench.polls);
const startCount = async () => { polls0 = await pollsNow(); };
const [dragCpu, dragAll] = await cpu(5000, (ms) => drag(ms, false, startCount));
const polls = await pollsNow() - polls0;
// The same spray with the pointer still: the page's work without the input events.
const [still, stillAll] = await cpu(5000);
await release(false);
await sleep(500);
const [rawDrag, rawDragAll] = await cpu(5000, (ms) => drag(ms, true, startCount));
const rawPolls = await pollsNow() - polls0;
await release(true);
await sleep(500);

// The same two drags over a page with nothing but a canvas of the same size: the
// browser's own cost of taking the events.
await page.setContent('<body style="margin:0;background:#000"><canvas id="screen" ' +
                      'width="320" height="240" style="width:960px;height:720px"></canvas></body>');
box = null;
const [bare] = await cpu(5000, (ms) => drag(ms, false));
await release(false);
await sleep(500);
const [rawBare] = await cpu(5000, (ms) => drag(ms, true));
await release(true);

// The first visit's bytes: the touch page below loads the site again.
const firstVisit = transfer;

// A finger on a page of a context with a touch screen: the title ended by a tap, the
// main menu idle, then the same spray under a finger going round the same circle,
// a touch move every 16 ms through the protocol's Input.dispatchTouchEvent.
const touchContext = await browser.newContext({ viewport: { width: 1024, height: 768 }, hasTouch: true });
const touchPage = await touchContext.newPage();
const touchCdp = await touchContext.newCDPSession(touchPage);
await touchCdp.send('Performance.enable', { timeDomain: 'timeTicks' });
await touchPage.goto(url);
await touchPage.waitForFunction(() => window.duvo && window.duvo.pixels() !== null, null, { timeout: 10000 });
await sleep(1500);
const touchBox = await touchPage.locator('#screen').boundingBox();
const touchAt = (x, y) => ({ x: touchBox.x + (x + 0.5) * touchBox.width / W,
                             y: touchBox.y + (y + 0.5) * touchBox.height / H, id: 1 });
const touch = (type, points) => touchCdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
const tap = async (x, y) => {
  await touch('touchStart', [touchAt(x, y)]);
  await sleep(30);
  await touch('touchEnd', []);
};
await tap(160, 100);
await sleep(1500);
const [touchIdle] = await cpu(5000, null, touchCdp);
await touchPage.evaluate(() => {
  const web = Module.duvoWeb, take = web.takePointerEvents;
  window.duvoBench = { polls: 0 };
  web.takePointerEvents = (poll) => {
    if (poll) window.duvoBench.polls += 1;
    return take(poll);
  };
});
await tap(...button(30, 47));
await sleep(800);
await tap(...button(58, 39));
await sleep(800);
let touchPolls0 = 0;
const touchPollsNow = () => touchPage.evaluate(() => window.duvoBench.polls);
const [touchDrag, touchDragAll] = await cpu(5000, async (ms) => {
  await touch('touchStart', [touchAt(160, 100)]);
  touchPolls0 = await touchPollsNow();
  const t0 = Date.now();
  for (let i = 0; Date.now() - t0 < ms; ++i) {
    const a = i / 30;
    await touch('touchMove', [touchAt(160 + 60 * Math.cos(a), 100 + 50 * Math.sin(a))]);
    await sleep(16);
  }
}, touchCdp);
const touchPolls = await touchPollsNow() - touchPolls0;
await touch('touchEnd', []);
await touchContext.close();

console.log(JSON.stringify({
  transfer_kb: +(firstVisit / 1024).toFixed(1),
  title_ms: +titleMs.toFixed(0),
  idle_cpu_percent: +idleTitleless.toFixed(2),
  spray_drag_cpu_percent: +dragCpu.toFixed(2),
  spray_drag_polls_per_second: +(polls / 5).toFixed(1),
  spray_still_cpu_percent: +still.toFixed(2),
  spray_raw_drag_cpu_percent: +rawDrag.toFixed(2),
  spray_raw_drag_polls_per_second: +(rawPolls / 5).toFixed(1),
  bare_canvas_drag_cpu_percent: +bare.toFixed(2),
  bare_canvas_raw_drag_cpu_percent: +rawBare.toFixed(2),
  browser_idle_cpu_percent: +idleAll.toFixed(2),
  browser_spray_drag_cpu_percent: +dragAll.toFixed(2),
  browser_spray_still_cpu_percent: +stillAll.toFixed(2),
  browser_spray_raw_drag_cpu_percent: +rawDragAll.toFixed(2),
  touch_idle_cpu_percent: +touchIdle.toFixed(2),
  touch_drag_cpu_percent: +touchDrag.toFixed(2),
  touch_drag_polls_per_second: +(touchPolls / 5).toFixed(1),
  browser_touch_drag_cpu_percent: +touchDragAll.toFixed(2),
}));
await browser.close();
server.close();

// The web build in headless Chromium: transfer size, page load to the title, CPU
// while idle in a menu and during a spray drag, and the program's polls a second.
//
//     node bench/web_bench.mjs SITE_DIR      (bench/web.sh builds and runs it)
//
// CPU is the renderer's task time over wall time (Chrome DevTools Protocol,
// Performance.getMetrics TaskDuration), so it counts the page's script, the
// WebAssembly and the canvas work together. Prints one JSON object.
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


// The moment the title is first on the canvas, seen from inside the page: each
// drawing to the canvas compares what is shown with the title.
await page.addInitScript((titleBytes) => {
  const want = Uint8Array.from(atob(titleBytes), (c) => c.charCodeAt(0));
  const put = CanvasRenderingContext2D.prototype.putImageData;
  window.duvoBench = { titleAt: null };
  CanvasRenderingContext2D.prototype.putImageData = function (...a) {
    const r = put.apply(this, a);
    if (window.duvoBench.titleAt === null && window.duvo) {
      const p = window.duvo.pixels();
      if (p && p.every((v, i) => v === want[i])) window.duvoBench.titleAt = performance.now();
    }
    return r;
  };
}, Buffer.from(title).toString('base64'));

async function cpu(ms, during = null) {
  const metric = async () => {
    const m = (await cdp.send('Performance.getMetrics')).metrics;
    return Object.fromEntries(m.map((x) => [x.name, x.value]));
  };
  const a = await metric();
  const t0 = Date.now();
  if (during) await during(ms); else await sleep(ms);
  const b = await metric();
  const wall = (Date.now() - t0) / 1000;
  return 100 * (b.TaskDuration - a.TaskDuration) / wall;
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
const idleTitleless = await cpu(5000);

// The polls the program makes: each one takes the pointer with take = 1.
await page.evaluate(() => {
  const web = Module.duvoWeb, pointer = web.pointer;
  window.duvoBench.polls = 0;
  web.pointer = (take) => {
    if (take) window.duvoBench.polls += 1;
    return pointer(take);
  };
});

// Menu 4 from the main menu (button 47), then its first spray (button 39).
await click(...button(30, 47));
await sleep(800);
await click(...button(58, 39));
await sleep(800);
let polls0 = 0;
const drag = await cpu(5000, async (ms) => {
  const [cx, cy] = await client(160, 100);
  await page.mouse.move(cx, cy);
  await page.mouse.down();
  polls0 = await page.evaluate(() => window.duvoBench.polls);
  const t0 = Date.now();
  for (let i = 0; Date.now() - t0 < ms; ++i) {
    const a = i / 30;
    const [x, y] = await client(160 + 60 * Math.cos(a), 100 + 50 * Math.sin(a));
    await page.mouse.move(x, y);
    await sleep(16);
  }
});
const polls = await page.evaluate(() => window.duvoBench.polls) - polls0;
// The same spray with the pointer still: the page's work without the input events.
const still = await cpu(5000);
await page.mouse.up();

console.log(JSON.stringify({
  transfer_kb: +(transfer / 1024).toFixed(1),
  title_ms: +titleMs.toFixed(0),
  idle_cpu_percent: +idleTitleless.toFixed(2),
  spray_drag_cpu_percent: +drag.toFixed(2),
  spray_drag_polls_per_second: +(polls / 5).toFixed(1),
  spray_still_cpu_percent: +still.toFixed(2),
}));
await browser.close();
server.close();

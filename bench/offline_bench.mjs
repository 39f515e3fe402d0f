// The page's load to the title on a first visit (everything from the network) and on
// a reload served by the offline worker, in headless Chromium: several rounds, each
// a fresh browser context (a first visit, then a reload once the worker keeps the
// site), so the two are interleaved. Prints one JSON object with every run's figures.
//
//     node bench/offline_bench.mjs SITE_DIR [ROUNDS]     (bench/offline.sh runs it)
//
// Load to the title: performance.now() (from the start of the navigation) at the
// first drawing into the canvas after which the canvas shows the title picture, as
// bench/web_bench.mjs measures it.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(new URL('../tests/web/package.json', import.meta.url));
const { chromium } = require('playwright-core');
const { decodePcx } = await import(new URL('../tests/web/pcx.mjs', import.meta.url));

const site = path.resolve(process.argv[2] || 'build-web/site');
const rounds = Number(process.argv[3] || 7);
const title = decodePcx(fs.readFileSync(path.join(site, 'duvo02.chk'))).pixels;

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.png': 'image/png',
                '.webmanifest': 'application/manifest+json' };
let requests = 0;
const server = http.createServer((req, res) => {
  const name = new URL(req.url, 'http://x').pathname;
  const file = path.join(site, name === '/' ? 'index.html' : path.normalize(name));
  if (!file.startsWith(site + path.sep) || !fs.statSync(file, { throwIfNoEntry: false })?.isFile()) {
    res.writeHead(404).end();
    return;
  }
  requests += 1;
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  res.end(fs.readFileSync(file));
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const url = `http://127.0.0.1:${server.address().port}/`;

const flags = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync'];
if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: process.env.DUVO_CHROMIUM || '/usr/bin/chromium', args: flags });

async function toTitle(page) {
  await page.waitForFunction(() => window.duvoBench.titleAt !== null, null, { timeout: 20000 });
  return page.evaluate(() => window.duvoBench.titleAt);
}

const first = [], reload = [], reloadRequests = [];
for (let round = 0; round < rounds; ++round) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const page = await context.newPage();
  await page.addInitScript((titleBytes) => {
    const want = Uint8Array.from(atob(titleBytes), (c) => c.charCodeAt(0));
    window.duvoBench = { titleAt: null };
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...a) {
      const r = put.apply(this, a);
      if (window.duvoBench.titleAt === null && window.duvo) {
        const p = window.duvo.pixels();
        if (p && p.every((v, i) => v === want[i])) window.duvoBench.titleAt = performance.now();
      }
      return r;
    };
  }, Buffer.from(title).toString('base64'));
  await page.goto(url);
  first.push(await toTitle(page));
  // Once the worker controls the page and keeps the site, a reload is its alone.
  await page.waitForFunction(async () => navigator.serviceWorker.controller !== null &&
    (await caches.keys()).length === 1, null, { timeout: 20000, polling: 100 });
  await new Promise((r) => setTimeout(r, 500));
  const before = requests;
  await page.reload();
  reload.push(await toTitle(page));
  reloadRequests.push(requests - before);
  await context.close();
}
await browser.close();
server.close();

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const round1 = (v) => Math.round(v * 10) / 10;
console.log(JSON.stringify({
  rounds,
  first_visit_ms: { median: round1(median(first)), min: round1(Math.min(...first)), max: round1(Math.max(...first)), runs: first.map(round1) },
  worker_reload_ms: { median: round1(median(reload)), min: round1(Math.min(...reload)), max: round1(Math.max(...reload)), runs: reload.map(round1) },
  requests_reaching_the_server_on_reload: reloadRequests,
}));

// The page offline: after one visit the offline worker serves every file, so with the
// network off a reload still paints, saves and loads; a build whose files are not
// the ones its worker names is not served; a rebuilt site (one file
// changed) is taken whole at the next visit and no file of the old build stays.
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { decodePcx } from './pcx.mjs';

const SOURCE = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// Writes the site's offline worker again, as the build does after any change, for
// the same release as before: only the files can make the version another.
export function restampSite(site) {
  const old = siteVersion(site);
  const release = old.includes('-') ? old.slice(0, old.lastIndexOf('-')) : '';
  execFileSync('cmake', [`-DSITE=${path.resolve(site)}`, `-DTEMPLATE=${SOURCE}/web/offline_worker.js`,
                         ...(release ? [`-DRELEASE=${release}`] : []), '-P', `${SOURCE}/web/site_version.cmake`]);
}

// The version and the files the site's worker keeps.
export function siteVersion(site) {
  const worker = fs.readFileSync(path.join(site, 'offline_worker.js'), 'utf8');
  return worker.match(/const VERSION = '([^']+)'/)[1];
}

// What the page's worker has kept: for each cache, each file's URL path and the
// SHA-256 of its bytes.
async function cached(page) {
  return page.evaluate(async () => {
    const out = {};
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      out[name] = {};
      for (const request of await cache.keys()) {
        const bytes = await (await cache.match(request)).arrayBuffer();
        const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
        out[name][new URL(request.url).pathname] = Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
      }
    }
    return out;
  });
}

function siteDigests(site) {
  const out = {};
  for (const name of fs.readdirSync(site)) {
    if (name === 'offline_worker.js') continue;
    const bytes = fs.readFileSync(path.join(site, name));
    out['/' + name] = createHash('sha256').update(bytes).digest('hex');
  }
  out['/'] = out['/index.html'];
  return out;
}

// Waits until the worker of version controls the page and keeps every file of site.
async function waitKept(t, page, site, what) {
  const version = siteVersion(site);
  const wanted = siteDigests(site);
  const end = Date.now() + 20000;
  let last = null;
  for (;;) {
    const controlled = await page.evaluate(() => navigator.serviceWorker.controller !== null);
    last = await cached(page);
    const names = Object.keys(last);
    const whole = names.length === 1 && names[0] === 'duvo-' + version &&
      Object.keys(wanted).every((f) => last[names[0]][f] === wanted[f]) &&
      Object.keys(last[names[0]]).length === Object.keys(wanted).length;
    if (controlled && whole) return;
    if (Date.now() > end) {
      t.check(false, `${what}: the worker keeps ${JSON.stringify(Object.fromEntries(
        Object.entries(last).map(([k, v]) => [k, Object.keys(v).length])))}, not version ${version} whole` +
        (controlled ? '' : ' (the page is not controlled)'));
    }
    await t.sleep(200);
  }
}

async function saveAs(s, t, name) {
  await s.press(39, t.FILE_MENU);
  await s.press(47);
  await s.promptShown('the save prompt');
  await s.page.keyboard.type(name);
  await s.page.keyboard.press('Enter');
  await s.waitMenu(t.FILE_MENU, `after saving ${name}`);
  await s.press(t.RIGHT, t.MAIN);
}

async function loadName(s, t, name) {
  await s.press(39, t.FILE_MENU);
  await s.press(39);
  await s.promptShown('the load prompt');
  await s.page.keyboard.type(name);
  await s.page.keyboard.press('Enter');
}

export async function offlineCase(t) {
  // A copy of the site on a server of its own: its own origin, worker and storage.
  const site = path.join(t.artefacts, 'offline-site');
  fs.rmSync(site, { recursive: true, force: true });
  fs.cpSync(t.site, site, { recursive: true });
  const server = await t.serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const context = await t.browser.newContext({ viewport: { width: 1024, height: 768 }, acceptDownloads: true });
  try {
    const page = await context.newPage();
    t.watchErrors(page);
    const s = t.session(page);
    await page.goto(url);
    await s.titleAndKey();
    await waitKept(t, page, site, 'after the first visit');
    await manifestChecks(t, page);

    // The network off: the reload comes from the worker whole.
    await context.setOffline(true);
    await page.reload();
    await s.titleAndKey();
    await s.press(47, 4);
    await s.press(t.NEXT, 6);
    await s.press(39);
    await t.sleep(500);
    await s.drag([[30, 30], [120, 60], [200, 40], [250, 150]], 60);
    await t.sleep(100);
    await s.press(t.RIGHT);
  await s.waitMenu(6, 'after the stroke', false);
    s.canvas.set((await s.pixels()).subarray(0, 201 * 320));
    const painted = await s.wholeCanvas();
    check(t, painted.some((v) => v !== t.CANVAS_COLOR), 'the stroke painted nothing offline');
    s.canvas.set(painted);
    await s.press(t.RIGHT, t.MAIN);
    await saveAs(s, t, 'off.pcx');
    const saved = decodePcx(Uint8Array.from(await page.evaluate(() => Array.from(window.Module.FS.readFile('/duvo/off.pcx')))));
    check(t, saved.pixels.every((v, i) => v === painted[i]), 'the picture saved offline is not the canvas');
    await page.reload();
    s.canvas.fill(t.CANVAS_COLOR);
    await s.titleAndKey();
    await loadName(s, t, 'off.pcx');
    s.canvas.set(painted);
    await s.waitMenu(t.FILE_MENU, 'after loading off.pcx offline');
    await s.press(t.RIGHT, t.MAIN);
    await s.press(47, 4);
    const loaded = await s.wholeCanvas();
    check(t, loaded.every((v, i) => v === painted[i]), 'the picture loaded offline differs from the one saved');
    await s.press(t.RIGHT, t.MAIN);
    await s.shot('offline');

    // A build whose files are not the ones its worker names (a deploy half done):
    // the page is still served the files of its own build, none of the server's.
    await context.setOffline(false);
    const cssPath = path.join(site, 'page.css');
    const ownCss = fs.readFileSync(cssPath, 'utf8');
    fs.appendFileSync(cssPath, '\n/* stamped */\n');
    restampSite(site);
    fs.appendFileSync(cssPath, '\n/* changed after the stamp */\n');
    await page.goto(url);
    s.canvas.fill(t.CANVAS_COLOR);
    await s.titleAndKey();
    const served = await page.evaluate(() => fetch('page.css').then((r) => r.text()));
    check(t, served === ownCss, 'with a half-done build on the server the page was served the server\'s page.css');
    fs.writeFileSync(cssPath, ownCss);
    restampSite(site);

    // A new build: one file changed, the worker stamped anew, the network back.
    const oldVersion = siteVersion(site);
    fs.appendFileSync(path.join(site, 'page.css'), '\n/* a rebuilt site */\n');
    restampSite(site);
    check(t, siteVersion(site) !== oldVersion, 'a changed file did not change the version');
    await context.setOffline(false);
    await page.goto(url);
    await page.waitForFunction(() => /new version of duvo has been taken/.test(
      document.getElementById('status').textContent), null, { timeout: 20000 });
    await waitKept(t, page, site, 'after the rebuilt site was visited');
    // The next visit is the new build, served by the worker, whole.
    await context.setOffline(true);
    await page.reload();
    s.canvas.fill(t.CANVAS_COLOR);
    await s.titleAndKey();
    const css = await page.evaluate(() => fetch('page.css').then((r) => r.text()));
    check(t, css.includes('a rebuilt site'), 'the next visit did not get the changed file');
    check(t, await page.evaluate(() => window.duvo.pictures().includes('off.pcx')),
      'the picture saved before the new build is gone');
    await context.setOffline(false);
  } finally {
    await context.close();
    server.close();
  }
}

// The manifest the page links: installable in a window of its own, its icons of the
// sizes it names (a maskable one among them), the picture files it opens.
async function manifestChecks(t, page) {
  const m = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    const manifest = await (await fetch(link.href)).json();
    const sizes = [];
    for (const icon of manifest.icons) {
      const bitmap = await createImageBitmap(await (await fetch(icon.src)).blob());
      sizes.push([icon.sizes, `${bitmap.width}x${bitmap.height}`, icon.purpose]);
    }
    return { manifest, sizes, bar: getComputedStyle(document.getElementById('bar')).backgroundColor };
  });
  const { manifest, sizes } = m;
  check(t, manifest.name === 'duvo' && manifest.short_name === 'duvo' && manifest.display === 'standalone',
    `the manifest names ${manifest.name}/${manifest.short_name}, display ${manifest.display}`);
  check(t, sizes.every(([named, real]) => named === real), `icons of other sizes than named: ${JSON.stringify(sizes)}`);
  for (const want of ['192x192', '512x512']) {
    check(t, sizes.some(([named]) => named === want), `no icon of ${want}`);
  }
  check(t, sizes.some(([, , purpose]) => purpose === 'maskable'), 'no maskable icon');
  const hex = (rgb) => '#' + rgb.match(/\d+/g).slice(0, 3).map((v) => Number(v).toString(16).padStart(2, '0')).join('');
  check(t, manifest.theme_color === hex(m.bar), `the theme colour ${manifest.theme_color} is not the bar's ${hex(m.bar)}`);
  const accepted = Object.values(manifest.file_handlers[0].accept).flat();
  for (const ext of ['.pcx', '.png', '.gif']) check(t, accepted.includes(ext), `the manifest opens no ${ext}`);
}

function check(t, condition, message) {
  t.check(condition, message);
}

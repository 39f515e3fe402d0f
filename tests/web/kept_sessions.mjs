// The page's sessions in the browser's storage: a tab killed a few seconds after its
// pointer last moved keeps its run's record in IndexedDB up to its last block, and
// that record replays on the desktop (its time-lapse made by the desktop program).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const SESSIONS = '/duvo/.state/duvo/sessions';

async function newestSession(page) {
  return page.evaluate((dir) => {
    const FS = window.Module.FS;
    if (!FS.analyzePath(dir).exists) return null;
    const names = FS.readdir(dir).filter((n) => n.endsWith('.duvo')).sort();
    if (names.length === 0) return null;
    const bytes = FS.readFile(dir + '/' + names[names.length - 1]);
    return { name: names[names.length - 1], bytes: Array.from(bytes) };
  }, SESSIONS);
}

async function killedTabKeepsItsSession(t, duvo) {
  const s = t.s;
  t.check(duvo, 'run.mjs needs --duvo, the desktop program');
  await s.press(47, 4);
  await s.press(t.NEXT, 6);
  await s.press(39);
  await t.sleep(500);
  await s.drag([[40, 40], [120, 90], [200, 50], [280, 120]], 60);
  await t.sleep(100);
  await s.press(t.RIGHT);
  // The step's kept canvas carries the storage out once; then the pointer wanders
  // over the menu for three seconds, no step at all, so only the record's own blocks
  // (at least every two seconds, each carried out within a second) keep that part.
  await t.sleep(1500);
  for (let i = 0; i < 60; ++i) {
    await s.move(20 + (i * 37) % 280, 20 + (i * 23) % 170);
    await t.sleep(50);
  }
  const before = await newestSession(s.page);
  await t.sleep(3500);
  t.check(before !== null, 'the running page keeps no session in its storage');
  const cdp = await s.page.context().newCDPSession(s.page);
  const crashed = s.page.waitForEvent('crash');
  cdp.send('Page.crash').catch(() => {});
  await crashed;
  await s.page.close();

  const page = await t.context.newPage();
  t.watchErrors(page);
  s.page = page;
  await page.goto(t.url);
  await s.titleAndKey();
  // The new run's own session is newer: the killed run's is the one named before.
  const kept = await page.evaluate((where) => {
    const FS = window.Module.FS;
    return FS.analyzePath(where).exists ? Array.from(FS.readFile(where)) : null;
  }, `${SESSIONS}/${before.name}`);
  t.check(kept !== null, `the killed tab's session ${before.name} is not in the storage`);
  t.check(kept.length >= before.bytes.length,
          `the storage kept ${kept.length} bytes of the session, the tab had ${before.bytes.length}`);
  const file = path.join(t.artefacts, 'killed-tab.duvo');
  fs.writeFileSync(file, Buffer.from(kept));
  const gif = path.join(t.artefacts, 'killed-tab.gif');
  let said;
  try {
    said = execFileSync(duvo, ['--timelapse', file, gif], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  } catch (e) {
    t.check(false, `the desktop cannot make the kept session's time-lapse: ${e.stderr}`);
  }
  t.check(fs.statSync(gif).size > 0, `no time-lapse of the kept session ${said}`);
  if (await page.locator('#offer').isVisible()) await page.click('#offer-away');
}

export function keptSessionCases(t, duvo) {
  return [['a tab killed seconds after a stroke keeps its session in the storage, which the desktop replays',
           () => killedTabKeepsItsSession(t, duvo)]];
}

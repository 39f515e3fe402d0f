// The page's own sessions and their replay in its canvas: the sheet lists them (the
// running run's too), each replays over the canvas (paused, faster, ended) while the
// running program gets nothing of the person's keys and taps and is found afterwards
// exactly as it was; a session outlives its tab, downloads as stored and is removed;
// a session file dropped or opened replays, and one that is none, or cut short, is
// said so. The bar's replay pressed in the middle of a stroke and at the prompt.
//
// run.mjs adds these cases to its own; each starts and ends at the main menu.
import fs from 'node:fs';
import path from 'node:path';

import { decodePcx } from './pcx.mjs';
import { HUMAN, random } from './human.mjs';

const W = 320, H = 240;
const STRIP_TOP = 201;
const TOOLS = 4, TOOLS_BUTTON = 47, BRUSH = 39, SAVE = 47;
const KEPT = '/duvo/.state/duvo';
const SESSIONS = KEPT + '/sessions';
// A seeded hand: a failure's taps and pauses come again with the same seed.
const SEED = 2601;

function hash(bytes) {
  let h = 2166136261;
  for (const b of bytes) h = Math.imul(h ^ b, 16777619) >>> 0;
  return h;
}

// The replay's canvas (or the page's own) as it shows now: a hash of its pixels.
async function overlayHash(page, id = 'replay-screen') {
  return page.evaluate((which) => {
    const d = document.getElementById(which).getContext('2d').getImageData(0, 0, 320, 240).data;
    let h = 2166136261;
    for (let i = 0; i < d.length; i += 4) h = Math.imul(h ^ (d[i] | d[i + 1] << 8 | d[i + 2] << 16), 16777619) >>> 0;
    return h;
  }, id);
}

const said = (page) => page.evaluate(() => document.getElementById('status').textContent);
const replayTime = (page) => page.evaluate(() => document.getElementById('replay-time').textContent);
const replayShown = (page) => page.evaluate(() => !document.getElementById('replay-screen').hidden);

// What the sheet lists of the sessions: name, its line, whether Remove is offered.
async function listed(page) {
  await openSheet(page);
  return page.locator('#sessions li').evaluateAll((items) => items.map((li) => ({
    name: li.dataset.name, text: li.querySelector('span').textContent,
    removable: !li.querySelector('button:last-child').disabled })));
}

async function openSheet(page) {
  if (await page.locator('#sheet').isHidden()) await page.click('#lists');
  await page.waitForSelector('#sheet:not([hidden])');
}

async function closeSheet(page) {
  if (await page.locator('#sheet').isVisible()) await page.click('#sheet-close');
}

async function sessionButton(page, name, label) {
  await openSheet(page);
  return page.locator(`#sessions li[data-name="${name}"] button`, { hasText: new RegExp(`^${label}$`) });
}

async function ownSession(t, page) {
  const entries = await listed(page);
  const own = entries.filter((e) => / \(this run\)$/.test(e.text));
  t.check(own.length === 1, `the sheet lists the running run's session ${own.length} times: ${JSON.stringify(entries)}`);
  return own[0];
}

// Waits until the replay has drawn a frame of its own and its time has come.
async function framesShown(t, page, what) {
  const seen = new Set();
  const end = Date.now() + 20000;
  while (seen.size < 2 && Date.now() < end) {
    seen.add(await overlayHash(page));
    await t.sleep(50);
  }
  t.check(seen.size >= 2, `${what}: the replay showed ${seen.size} frame(s)`);
  await page.waitForFunction(() => /^\d+:\d\d/.test(document.getElementById('replay-time').textContent), null,
                             { timeout: 8000 }).catch(() => {});
  t.check(/^\d+:\d\d/.test(await replayTime(page)), `${what}: the replay's time shows "${await replayTime(page)}"`);
  return seen;
}

async function endReplay(t, page, how = 'button') {
  if (how === 'button') await page.click('#replay-end');
  else await page.keyboard.press(how);
  await page.waitForFunction(() => document.getElementById('replay-screen').hidden, null, { timeout: 4000 })
    .catch(() => {});
  t.check(!(await replayShown(page)), `${how} did not end the replay`);
  t.check(await page.locator('#replaying').isHidden(), 'the replay\'s controls stay after its end');
}

// A stroke with the first brush from the main menu, back at the main menu: the whole
// canvas it left, read in the brush (no strip shown).
async function stroke(t, s, points) {
  await s.press(TOOLS_BUTTON, TOOLS);
  await s.press(BRUSH);
  await t.sleep(400);
  await s.drag(points, 40);
  await t.sleep(300);
  const canvas = await wholeInTool(s);
  s.canvas.set(canvas);
  await s.press(t.RIGHT, TOOLS);
  await s.press(t.RIGHT, t.MAIN);
  return canvas;
}

async function wholeInTool(s) {
  return s.waitFor((p) => {
    for (let x = 0; x < W; ++x) if (p[STRIP_TOP * W + x] !== s.canvas[STRIP_TOP * W + x]) return 'a strip is still shown';
    return true;
  }, 'the canvas in the brush, no strip shown');
}

async function newestKept(page) {
  return page.evaluate((dir) => {
    const FS = window.Module.FS;
    const names = FS.readdir(dir).filter((n) => /^unsaved-.*\.pcx$/.test(n)).sort();
    return names.length ? Array.from(FS.readFile(dir + '/' + names[names.length - 1])) : null;
  }, KEPT);
}

function differs(a, b) {
  const bad = [];
  for (let i = 0; i < W * H && bad.length < 3; ++i) if (a[i] !== b[i]) bad.push([i % W, Math.floor(i / W), a[i], b[i]]);
  return bad;
}

// Person-like input on the replay's canvas: taps of a person's length, a drag, keys.
async function pokeReplay(t, page, r) {
  const box = await page.locator('#replay-screen').boundingBox();
  const at = (x, y) => [box.x + x * box.width / W, box.y + y * box.height / H];
  // Two taps (each pauses or plays: an even number leaves it playing).
  for (let i = 0; i < 2; ++i) {
    await page.mouse.move(...at(r.int(20, 300), r.int(20, 180)));
    await page.mouse.down();
    await t.sleep(r.between(HUMAN.tapMs));
    await page.mouse.up();
    await t.sleep(r.between(80, 300));
  }
  await page.mouse.move(...at(30, 30));
  await page.mouse.down();
  for (let i = 1; i <= 8; ++i) {
    await t.sleep(r.between(15, 60));
    await page.mouse.move(...at(30 + 30 * i, 30 + 15 * i));
  }
  await page.mouse.up();
  for (const key of ['a', 'Enter', 'Backspace', '1', 'ArrowDown', 'Control+z', 'Tab']) {
    await page.keyboard.press(key, { delay: r.between(HUMAN.tapMs) });
  }
  // Tab walked the focus out of the replay: the keys there go nowhere either.
  await page.focus('#replay-screen');
}

async function replayFromTheList(t) {
  const { s, check, sleep } = t;
  const page = s.page;
  const r = random(SEED);
  await page.focus('#screen');
  // A stroke, a save and a second stroke: a run with a picture saved.
  await stroke(t, s, Array.from({ length: 14 }, (_, i) => [30 + 16 * i, 40 + 7 * i]));
  await s.press(39, t.FILE_MENU);
  await s.press(SAVE);
  await s.promptShown('the save prompt');
  const saved = page.waitForEvent('download', { timeout: 8000 });
  await page.keyboard.type('replayed.pcx', { delay: 30 });
  await page.keyboard.press('Enter');
  await s.waitMenu(t.FILE_MENU, 'after the save');
  await saved;
  await s.press(t.RIGHT, t.MAIN);
  await stroke(t, s, Array.from({ length: 10 }, (_, i) => [280 - 20 * i, 60 + 9 * i]));
  await sleep(300);
  const before = await s.pixels();
  const shownBefore = await overlayHash(page, 'screen');
  const paletteBefore = await page.evaluate(() => Array.from(window.duvo.palette()));

  const own = await ownSession(t, page);
  check(/1 picture saved \(this run\)$/.test(own.text), `the running run's session is listed as "${own.text}"`);
  check(!own.removable, 'the running run\'s session may be removed');
  await (await sessionButton(page, own.name, 'Replay')).click();
  check(await replayShown(page), 'Replay shows no replay');
  check(await page.locator('#sheet').isHidden(), 'the sheet stays over the replay');
  const boxes = await page.evaluate(() => ['screen', 'replay-screen'].map((id) => {
    const b = document.getElementById(id).getBoundingClientRect();
    return [b.x, b.y, b.width, b.height].join();
  }));
  check(boxes[0] === boxes[1], `the replay lies at ${boxes[1]}, the canvas at ${boxes[0]}`);
  await framesShown(t, page, 'the own run replayed');

  // Twice as fast, three times over.
  for (let i = 0; i < 3; ++i) await page.keyboard.press('+', { delay: r.between(HUMAN.tapMs) });
  await page.waitForFunction(() => / x8/.test(document.getElementById('replay-time').textContent), null, { timeout: 4000 })
    .catch(() => {});
  check(/ x8/.test(await replayTime(page)), `after + three times the replay shows "${await replayTime(page)}"`);
  await page.click('#replay-slower');
  await page.waitForFunction(() => / x4/.test(document.getElementById('replay-time').textContent), null, { timeout: 4000 })
    .catch(() => {});
  check(/ x4/.test(await replayTime(page)), `after ½× the replay shows "${await replayTime(page)}"`);

  // The person's taps, a drag and keys on it go to the replay alone.
  await pokeReplay(t, page, r);

  // Paused: the frame and the time hold.
  await page.click('#replay-pause');
  await page.waitForFunction(() => /paused/.test(document.getElementById('replay-time').textContent), null, { timeout: 4000 })
    .catch(() => {});
  check(/paused/.test(await replayTime(page)), `Pause: the replay shows "${await replayTime(page)}"`);
  const held = [await overlayHash(page), await replayTime(page)];
  await sleep(1500);
  check(await overlayHash(page) === held[0] && await replayTime(page) === held[1], 'a paused replay goes on');
  await page.keyboard.press('Space');
  await page.waitForFunction(() => !/paused/.test(document.getElementById('replay-time').textContent), null, { timeout: 4000 })
    .catch(() => {});
  check(!/paused/.test(await replayTime(page)), 'Space does not play the paused replay again');
  // To its end (the record so far), which it holds until End.
  await page.waitForFunction(() => /cut short here|ended/.test(document.getElementById('replay-time').textContent), null,
                             { timeout: 60000 }).catch(() => {});
  check(/cut short here|ended/.test(await replayTime(page)), `the replay never reached its end: "${await replayTime(page)}"`);
  const end = await overlayHash(page);
  await endReplay(t, page);

  // The running program as it was: its canvas, palette and menu; it paints on.
  const after = await s.pixels();
  check(differs(before, after).length === 0, `the canvas after the replay differs at ${JSON.stringify(differs(before, after))}`);
  check(await overlayHash(page, 'screen') === shownBefore, 'the page\'s canvas shows another picture after the replay');
  check((await page.evaluate(() => Array.from(window.duvo.palette()))).every((v, i) => v === paletteBefore[i]),
        'the palette in force changed');
  check(end !== 0, 'the replay showed nothing at its end');
  await s.waitMenu(t.MAIN, 'the main menu after the replay');
  const painted = await stroke(t, s, Array.from({ length: 8 }, (_, i) => [60 + 25 * i, 170 - 12 * i]));
  check(differs(painted, before).length > 0, 'a stroke after the replay painted nothing');
  const kept = await newestKept(page);
  check(kept !== null, 'no canvas kept after the stroke');
  const bad = differs(decodePcx(Uint8Array.from(kept)).pixels, painted);
  check(bad.length === 0, `the kept canvas after the replay differs from the canvas at ${JSON.stringify(bad)}`);
}

async function keptAcrossVisits(t) {
  const { s, check } = t;
  let page = s.page;
  const own = await ownSession(t, page);
  await closeSheet(page);
  // The tab closed: the next visit lists the run.
  await page.close();
  page = await t.context.newPage();
  t.watchErrors(page);
  s.page = page;
  await page.goto(t.url);
  await s.titleAndKey();
  if (await page.locator('#offer').isVisible()) await page.click('#offer-away');
  const entries = await listed(page);
  const old = entries.find((e) => e.name === own.name);
  check(old !== undefined, `the closed tab's session ${own.name} is not listed: ${JSON.stringify(entries)}`);
  check(!/this run/.test(old.text) && old.removable, `the closed tab's session is listed as "${old.text}"`);
  check(/^\w+ \d+|^\d+ \w+/.test(old.text) && /\d+:\d\d/.test(old.text) && /picture/.test(old.text),
        `the closed tab's session's line "${old.text}" gives no date, length and pictures`);

  // Download: the stored bytes, named by its date.
  const download = page.waitForEvent('download', { timeout: 8000 });
  await (await sessionButton(page, own.name, 'Download')).click();
  const file = await download;
  check(/^duvo-\d{4}-\d\d-\d\d-\d{6}(-\d+)?\.duvo$/.test(file.suggestedFilename()),
        `the session downloads as ${file.suggestedFilename()}`);
  const got = path.join(t.artefacts, 'listed-session.duvo');
  await file.saveAs(got);
  const stored = await page.evaluate((p) => Array.from(window.Module.FS.readFile(p)), `${SESSIONS}/${own.name}`);
  check(hash(fs.readFileSync(got)) === hash(stored) && fs.statSync(got).size === stored.length,
        'the download is not the stored session');

  // Replayed by Escape's end too.
  await (await sessionButton(page, own.name, 'Replay')).click();
  await framesShown(t, page, 'the closed tab\'s session replayed');
  await endReplay(t, page, 'Escape');
  await s.waitMenu(t.MAIN, 'the main menu after an Escape from the replay');

  // Removed: from the list, the files and the storage (gone at the next visit).
  await (await sessionButton(page, own.name, 'Remove')).click();
  await page.waitForFunction(() => /Removed the session/.test(document.getElementById('status').textContent), null,
                             { timeout: 8000 }).catch(() => {});
  check(/Removed the session/.test(await said(page)), `Remove: the bar says "${await said(page)}"`);
  check(!(await listed(page)).some((e) => e.name === own.name), 'a removed session is still listed');
  await closeSheet(page);
  await page.reload();
  await s.titleAndKey();
  if (await page.locator('#offer').isVisible()) await page.click('#offer-away');
  check(!(await listed(page)).some((e) => e.name === own.name), 'a removed session is back at the next visit');
  await closeSheet(page);
  return stored;
}

// A file of bytes brought in: dropped on the canvas (or the replay over it), or chosen
// with Open.
async function bringIn(t, page, name, bytes, how) {
  if (how === 'drop') {
    const transfer = await page.evaluateHandle(([n, b64]) => {
      const d = new DataTransfer();
      d.items.add(new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], n));
      return d;
    }, [name, Buffer.from(bytes).toString('base64')]);
    const target = (await replayShown(page)) ? '#replay-screen' : '#screen';
    await page.dispatchEvent(target, 'drop', { dataTransfer: transfer });
  } else {
    const file = path.join(t.artefacts, name);
    fs.writeFileSync(file, Buffer.from(bytes));
    const chooser = page.waitForEvent('filechooser');
    await page.click('#open');
    await (await chooser).setFiles(file);
  }
}

// The session without its last block (as a crash leaves it: its end never written),
// and with half of it (a write broken off: no session at all).
function cutShort(bytes, half = false) {
  const b = Buffer.from(bytes);
  const ends = [];
  for (let at = 20; at + 8 <= b.length; at += 8 + b.readUInt32LE(at)) ends.push(at);
  const last = ends[ends.length - 1];
  return b.subarray(0, half ? last + Math.floor((b.length - last) / 2) : last);
}

async function filesBroughtIn(t, stored) {
  const { s, check, sleep } = t;
  const page = s.page;
  const before = await s.pixels();
  const pictures = async () => page.evaluate(() => window.duvo.pictures());
  const picturesBefore = await pictures();
  const cases = [
    // name, how, what it is, what the bar says at its end (null: a whole replay)
    ['dropped.duvo', 'drop', stored, null],
    ['opened.duvo', 'open', stored, null],
    // Known by its first bytes, whatever its name.
    ['session-named.pcx', 'drop', stored, null],
    ['cut.duvo', 'open', cutShort(stored), /^The record is cut short here: the run was not recorded to its end\.$/],
    ['broken.duvo', 'drop', cutShort(stored, true), /^not a session file$/],
    ['text.duvo', 'drop', Buffer.from('not a session\n'), /^text\.duvo is not a duvo session: a session file begins with duvo's own mark\.$/],
    ['header.duvo', 'open', Buffer.from(stored).subarray(0, 20), /^empty session file, no run recorded in it$/],
  ];
  for (const [name, how, bytes, end] of cases) {
    await bringIn(t, page, name, bytes, how);
    await sleep(200);
    if (end === null || /cut short/.test(String(end))) {
      await page.waitForFunction(() => !document.getElementById('replay-screen').hidden, null, { timeout: 4000 })
        .catch(() => {});
      check(await replayShown(page), `${name} (${how}) is not replayed`);
      // As fast as it goes, to its end.
      for (let i = 0; i < 6; ++i) await page.keyboard.press('+');
    }
    if (end === null) {
      await framesShown(t, page, `${name} (${how})`);
      await endReplay(t, page);
    } else {
      await page.waitForFunction((re) => new RegExp(re).test(document.getElementById('status').textContent),
                                 end.source, { timeout: 30000 }).catch(() => {});
      check(end.test(await said(page)), `${name} (${how}): the bar says "${await said(page)}"`);
      if (await replayShown(page)) await endReplay(t, page);
    }
  }
  // Nothing of it went to the program: no picture kept, the canvas as it was.
  check(JSON.stringify(await pictures()) === JSON.stringify(picturesBefore),
        `the files brought in were kept as pictures: ${JSON.stringify(await pictures())}`);
  const after = await s.pixels();
  check(differs(before, after).length === 0, `the canvas after the files differs at ${JSON.stringify(differs(before, after))}`);
  await s.waitMenu(t.MAIN, 'the main menu after the files brought in');
}

async function buttonsFromOtherStates(t, stored) {
  const { s, check, sleep } = t;
  const page = s.page;
  // In the middle of a stroke: the finger (here the mouse) still down as the bar's
  // Replay is pressed with the keyboard; it lets go during the replay.
  await s.press(TOOLS_BUTTON, TOOLS);
  await s.press(BRUSH);
  await sleep(400);
  const unpainted = await s.pixels();
  await s.move(40, 40);
  await page.mouse.down();
  for (let i = 1; i <= 6; ++i) {
    await sleep(40);
    await s.move(40 + 20 * i, 40 + 10 * i);
  }
  // The sheet opened from the keyboard, the button held down on the canvas.
  await page.focus('#lists');
  await page.keyboard.press('Enter');
  const own = await ownSession(t, page);
  await (await sessionButton(page, own.name, 'Replay')).focus();
  await page.keyboard.press('Enter');
  check(await replayShown(page), 'Replay pressed in a stroke shows no replay');
  await sleep(300);
  const atReplay = await s.pixels();
  check(differs(unpainted, atReplay).length > 0, 'the stroke before the replay painted nothing');
  const box = await page.locator('#replay-screen').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 3);
  await page.mouse.up();
  await framesShown(t, page, 'a replay begun in a stroke');
  const whileReplaying = await s.pixels();
  check(differs(atReplay, whileReplaying).length === 0,
        `the stroke went on painting during the replay at ${JSON.stringify(differs(atReplay, whileReplaying))}`);
  await endReplay(t, page);
  // The stroke ended where it was: the pointer moved now paints nothing.
  for (let i = 0; i < 6; ++i) {
    await s.move(200 - 15 * i, 150 - 5 * i);
    await sleep(40);
  }
  await sleep(300);
  const moved = await s.pixels();
  check(differs(whileReplaying, moved).length === 0,
        `after a replay begun in a stroke the pointer still paints at ${JSON.stringify(differs(whileReplaying, moved))}`);
  s.canvas.set(moved);
  await s.press(t.RIGHT, TOOLS);
  await s.press(t.RIGHT, t.MAIN);

  // With the prompt open, a name half typed: the replay's keys never reach it.
  await s.press(39, t.FILE_MENU);
  await s.press(SAVE);
  await s.promptShown('the save prompt');
  await page.keyboard.type('half', { delay: 40 });
  await sleep(200);
  const prompt = await s.pixels();
  await page.focus('#lists');
  await page.keyboard.press('Enter');
  await (await sessionButton(page, own.name, 'Replay')).click();
  await framesShown(t, page, 'a replay begun at the prompt');
  await page.keyboard.type('xyz', { delay: 60 });
  await page.keyboard.press('Backspace');
  // The bar's own controls rest during a replay: Open brings no chooser up.
  let chooser = false;
  page.once('filechooser', () => { chooser = true; });
  await page.click('#open', { force: true, timeout: 2000 }).catch(() => {});
  // A picture dropped on the replay is not opened; a session dropped replaces it.
  await bringIn(t, page, 'picture.pcx', Buffer.from([10, 5, 1, 8]), 'drop');
  await sleep(200);
  check(/not opened during a replay/.test(await said(page)), `a picture dropped on a replay: the bar says "${await said(page)}"`);
  await bringIn(t, page, 'another.duvo', stored, 'drop');
  await sleep(300);
  check(/^Replaying another\.duvo|cut short|has ended/.test(await said(page)),
        `a session dropped on a replay: the bar says "${await said(page)}"`);
  await framesShown(t, page, 'a session dropped on a replay');
  check(!chooser, 'Open brought the file chooser up during a replay');
  await endReplay(t, page, 'Escape');
  await sleep(300);
  const back = await s.pixels();
  check(differs(prompt, back).length === 0, `the prompt after the replay differs at ${JSON.stringify(differs(prompt, back))}`);
  // The focus came back to where the name is typed: the name goes on.
  await page.keyboard.type('.pcx', { delay: 40 });
  const saved = page.waitForEvent('download', { timeout: 8000 });
  await page.keyboard.press('Enter');
  check((await saved).suggestedFilename() === 'half.pcx', 'the name typed around the replay is not half.pcx');
  await s.waitMenu(t.FILE_MENU, 'after the save around the replay');
  await s.press(t.RIGHT, t.MAIN);
}

export function pageReplayCases(t) {
  let stored = null;
  const session = async () => {
    if (stored === null) {
      stored = await t.s.page.evaluate((dir) => {
        const FS = window.Module.FS;
        // This run's record written out so far, when it is the only one.
        window.Module._duvo_session_so_far();
        const names = FS.readdir(dir).filter((n) => n.endsWith('.duvo')).sort();
        return Array.from(FS.readFile(dir + '/' + names[0]));
      }, SESSIONS);
    }
    return stored;
  };
  return [
    ['a run replayed from the sheet: frames, speed, pause, its end; keys and taps reach only the replay; the program as it was',
     () => replayFromTheList(t)],
    ['a session outlives its tab: listed, downloaded as stored, replayed, removed for good',
     async () => { stored = await keptAcrossVisits(t); }],
    ['session files dropped and opened replay; one that is none, or cut short, is said so',
     async () => filesBroughtIn(t, await session())],
    ['Replay pressed in a stroke and at the prompt; the bar and drops during a replay',
     async () => buttonsFromOtherStates(t, await session())],
  ];
}

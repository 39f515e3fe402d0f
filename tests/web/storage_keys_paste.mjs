// The page's storage, keys and clipboard where they meet the browser's own timing:
// a file brought in while the storage is being written out survives the tab
// killed; an input method's composing key reaches no one but the input method; a
// JPEG or WebP pasted is made a PNG before the program sees it.
import { opened, undoBackTo } from './clipboard.mjs';

// Every write-out of the storage that the page asks for takes slowMs to say it is
// done (the state it writes is taken at once, as the file system's sync takes it),
// so that what the page writes meanwhile finds a write-out under way. The program's
// own syncs (each save's) are left alone.
async function slowSyncs(page, slowMs) {
  await page.evaluate((ms) => {
    const FS = window.Module.FS;
    const sync = FS.syncfs;
    const seen = { started: 0, written: 0, answered: 0 };
    window.duvoTestSyncs = seen;
    FS.syncfs = function (populate, done) {
      if (populate) return sync.call(this, populate, done);
      ++seen.started;
      return sync.call(this, populate, (error) => {
        ++seen.written;
        setTimeout(() => {
          ++seen.answered;
          done(error);
        }, ms);
      });
    };
  }, slowMs);
}

// A save's own syncs write the storage out before the program goes on; what only the
// page writes (a file brought in) is written out by the page, after the write-out under
// way when one is. Here a picture dropped at the prompt, which the program then lets
// go, is kept in storage only by the page.
async function broughtInDuringSyncCase(t) {
  const s = t.s;
  await slowSyncs(s.page, 6000);
  // Twelve characters: the whole field, whatever name it held.
  await t.saveName(s, 'storage1.pcx');
  await s.press(47);
  await s.promptShown('the second save prompt');
  const picture = Buffer.from(t.encodePcx(new Uint8Array(320 * 240).fill(40), s.sheet.palette))
    .toString('base64');
  const transfer = await s.page.evaluateHandle((b64) => {
    const d = new DataTransfer();
    d.items.add(new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], 'dropped.pcx'));
    return d;
  }, picture);
  await s.page.dispatchEvent('#screen', 'drop', { dataTransfer: transfer });
  await s.page.waitForFunction(() => window.duvo.pictures().includes('dropped.pcx'), null, { timeout: 8000 });
  await s.page.keyboard.press('Escape');
  await s.waitMenu(t.FILE_MENU, 'after Escape at the prompt');
  const seen = await s.page.evaluate(() => ({ ...window.duvoTestSyncs }));
  t.check(seen.answered === 0, `the page's write-outs were not slow: ${JSON.stringify(seen)}`);
  // Once the first write-out has answered, whatever it started next is written too.
  await s.page.waitForFunction(() => {
    const n = window.duvoTestSyncs;
    return n.answered >= 1 && n.written === n.started;
  }, null, { timeout: 20000 });
  const cdp = await s.page.context().newCDPSession(s.page);
  const crashed = s.page.waitForEvent('crash');
  cdp.send('Page.crash').catch(() => {});
  await crashed;
  await s.page.close();
  const page = await t.context.newPage();
  t.watchErrors(page);
  s.page = page;
  await page.goto(t.url);
  await page.waitForFunction(() => window.duvo && window.duvo.pictures().length > 0, null, { timeout: 8000 });
  const kept = await page.evaluate(() => window.duvo.pictures());
  t.check(kept.includes('storage1.pcx') && kept.includes('dropped.pcx'),
          `after the tab was killed the storage holds ${JSON.stringify(kept)}`);
  // An earlier run's canvas may be offered; this run starts without it.
  if (await page.locator('#offer').isVisible()) await page.click('#offer-away');
  s.canvas.fill(t.CANVAS_COLOR);
  await s.titleAndKey();
}

// The keys the program takes, by name, and whether a composing key's press was
// kept from the browser.
async function watchKeys(page) {
  await page.evaluate(() => {
    const web = window.Module.duvoWeb;
    const take = web.takeKey;
    window.duvoTestKeys = [];
    web.takeKey = () => {
      const key = take();
      if (key !== null) window.duvoTestKeys.push(key.name);
      return key;
    };
    window.duvoTestComposingPrevented = [];
    window.addEventListener('keydown', (e) => {
      if (e.keyCode === 229) window.duvoTestComposingPrevented.push(e.defaultPrevented);
    });
  });
}

async function composingKeyCase(t) {
  const s = t.s;
  await watchKeys(s.page);
  const cdp = await s.page.context().newCDPSession(s.page);
  try {
    await s.press(39, t.FILE_MENU);
    await s.press(47);
    await s.promptShown('the save prompt');
    await s.page.waitForFunction(() => document.activeElement.id === 'typing', null, { timeout: 8000 });
    const download = s.page.waitForEvent('download', { timeout: 8000 });
    // An input method composes "kana" from four presses, each one its "Process" key,
    // then gives the text chosen; the rest of the name's twelve characters (the whole
    // field, whatever name it held) are typed.
    let text = '';
    for (const letter of 'kana') {
      const code = 'Key' + letter.toUpperCase();
      await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Process', code,
                                                 windowsVirtualKeyCode: 229, nativeVirtualKeyCode: 229 });
      text += letter;
      await cdp.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: letter, code,
                                                 windowsVirtualKeyCode: letter.toUpperCase().charCodeAt(0) });
    }
    await cdp.send('Input.insertText', { text });
    await s.page.keyboard.type('name.pcx');
    await t.sleep(100);
    await s.page.keyboard.press('Enter');
    await s.waitMenu(t.FILE_MENU, 'after the save');
    const name = (await download).suggestedFilename();
    const [keys, prevented] = await s.page.evaluate(() =>
      [window.duvoTestKeys, window.duvoTestComposingPrevented]);
    t.check(prevented.length === 4, `${prevented.length} of the 4 composing presses reached the page`);
    t.check(prevented.every((p) => !p), 'a composing press was kept from the input method');
    t.check(!keys.includes('Process'), `the program was given the keys ${JSON.stringify(keys)}`);
    t.check(name === 'kananame.pcx', `the composed name saved as ${name}, not kananame.pcx`);
    await s.press(t.RIGHT, t.MAIN);
  } finally {
    await cdp.detach();
  }
}

// A picture of twelve colours of the palette in force, encoded by the browser as type.
async function encoded(page, type) {
  return page.evaluate(async (kind) => {
    const palette = window.duvo.palette();
    const work = new OffscreenCanvas(64, 48);
    const g = work.getContext('2d');
    for (let i = 0; i < 12; ++i) {
      const c = 16 + 7 * i;
      const [r, gr, b] = [0, 1, 2].map((k) => Math.floor(palette[3 * c + k] * 255 / 63));
      g.fillStyle = `rgb(${r}, ${gr}, ${b})`;
      g.fillRect((i % 4) * 16, Math.floor(i / 4) * 16, 16, 16);
    }
    const blob = await work.convertToBlob({ type: kind, quality: 1 });
    const bytes = new Uint8Array(await blob.arrayBuffer());
    let text = '';
    for (const b of bytes) text += String.fromCharCode(b);
    return { type: blob.type, b64: btoa(text) };
  }, type);
}

async function pasteOtherTypesCase(t) {
  const s = t.s;
  await s.press(47, 4);
  const before = await s.wholeCanvas();
  for (const type of ['image/jpeg', 'image/webp']) {
    const picture = await encoded(s.page, type);
    t.check(picture.type === type, `the browser encodes no ${type} here (it gave ${picture.type})`);
    await s.page.evaluate(() => { document.getElementById('status').textContent = ''; });
    await s.page.focus('#screen');
    // Pasted as a file of that type, as a copied file or a screenshot tool gives one.
    await s.page.evaluate(({ type: kind, b64 }) => {
      const data = new DataTransfer();
      data.items.add(new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], 'picture',
                              { type: kind }));
      document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true }));
    }, picture);
    const pasted = await opened(t, s, `a ${type} pasted`);
    const said = await s.page.locator('#status').textContent();
    const kept = /^Opening (.*)\.$/.exec(said)[1];
    t.check(pasted.some((v, i) => v !== before[i]), `the pasted ${type} left the canvas as it was (the bar: "${said}")`);
    // What the program read is a PNG of the same picture as the browser decodes it.
    const [png, same] = await s.page.evaluate(async ({ name, b64 }) => {
      const file = window.Module.FS.readFile('/duvo/' + name);
      const rgba = async (blob) => {
        const bitmap = await createImageBitmap(blob);
        const g = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
        g.drawImage(bitmap, 0, 0);
        return Array.from(g.getImageData(0, 0, bitmap.width, bitmap.height).data).join();
      };
      const original = new Blob([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))]);
      return [file[0] === 0x89 && file[1] === 0x50 && file[2] === 0x4e && file[3] === 0x47,
              (await rgba(new Blob([file], { type: 'image/png' }))) === (await rgba(original))];
    }, { name: kept, b64: picture.b64 });
    t.check(png, `the pasted ${type} was kept as ${kept} without being made a PNG`);
    t.check(same, `the PNG made of the pasted ${type} is another picture`);
    s.canvas.set(pasted);
    await undoBackTo(t, s, before, pasted);
  }
  await s.press(t.RIGHT, t.MAIN);
}

export function storageKeysPasteCases(t) {
  return [
    ['a picture dropped while the storage is written out survives the tab killed', () => broughtInDuringSyncCase(t)],
    ['an input method\'s composing keys reach the program as no key and compose the name', () => composingKeyCase(t)],
    ['paste: a JPEG and a WebP are made PNGs and load', () => pasteOtherTypesCase(t)],
  ];
}

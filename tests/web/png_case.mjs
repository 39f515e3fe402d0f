// PNG in the page, against the desktop build's own PNG code (the PNG tests' probe,
// tests/formats/png/png_probe.cpp): the page's save of a canvas is the desktop's
// file byte for byte; the desktop PNG tests' table of pictures (every colour type
// and depth, interlaced, with transparency), the fuzzing corpus's picture in the
// palette in force, each loads in the page to the desktop's canvas, by a drop, by
// "Open picture…" and by LOAD; their hostile files leave the canvas as it was and
// put "not a PNG..." in the file-name field. GIF goes through the same probe: the
// page's save is the desktop's, and loads back.
//
// run.mjs adds these cases to its own; they start and end at the main menu.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const W = 320, H = 240;
const MAIN = 2, FILE_MENU = 5, TOOLS = 4;
// The main menu's file and tool buttons; the file menu's LOAD.
const FILE_BUTTON = 39, TOOLS_BUTTON = 47, LOAD = 39, RIGHT = 999;
const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');

// The PNG tests' canvas: every pixel differs from its neighbours.
function knownCanvas() {
  const c = new Uint8Array(W * H);
  for (let y = 0; y < H; ++y) {
    for (let x = 0; x < W; ++x) c[y * W + x] = (x * 7 + y * 13 + Math.floor((x * y) / 5)) % 256;
  }
  return c;
}

// The desktop PNG tests' own pictures, written by their Python (Pillow and a small
// encoder): [{ name, path }] for the table, with the widest picture the program
// takes and one whose text would fill the page's memory, and, given a good file,
// the hostile ones.
function desktopPictures(work, good) {
  const script = String.raw`
import json, sys
sys.path.insert(0, ${JSON.stringify(path.join(root, 'tests/formats/png'))})
import png_pictures_tests as t
table = [{"name": n, "path": p} for n, p, _ in t.make_table(sys.argv[1])]
# The widest picture there may be, in the widest pixels and interlaced: the most
# memory libpng takes for its rows.
widest = sys.argv[1] + "/widest.png"
t.encode_png(widest, 65535, 2, 6, 16, lambda x, y: (x * 997 % 65536, y * 30000, 40000, 65535),
             interlace=True)
table.append({"name": "widest", "path": widest})
# Two hundred text chunks of a megabyte each, squeezed into a file of 200 KB: the
# page's fixed memory holds nothing like that, so they must be skipped, not kept.
import struct, zlib
texts = sys.argv[1] + "/texts.png"
rows = b"".join(b"\0" + bytes((x * 9 + y * 31) % 256 for x in range(16)) for y in range(12))
with open(texts, "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + t.chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 12, 8, 0, 0, 0, 0))
            + t.chunk(b"zTXt", b"note\0\0" + zlib.compress(b"a" * 1000000, 9)) * 200
            + t.chunk(b"IDAT", zlib.compress(rows)) + t.chunk(b"IEND", b""))
table.append({"name": "texts", "path": texts})
hostile = [{"name": n, "path": p, "result": r} for n, p, r in t.hostile_files(sys.argv[1], sys.argv[2])]
print(json.dumps({"table": table, "hostile": hostile}))
`;
  // Debian's Python, which has Pillow, as the desktop PNG tests use.
  const python = fs.existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';
  return JSON.parse(execFileSync(python, ['-c', script, work, good], { encoding: 'utf8' }));
}

class Desktop {
  constructor(probe, sheet, work) {
    this.probe = probe;
    this.sheet = sheet;
    this.work = work;
  }
  canvasFile(canvas) {
    const file = path.join(this.work, 'canvas.raw');
    fs.writeFileSync(file, canvas);
    return file;
  }
  // The canvas the desktop shows after loading picture over canvas, and the result.
  load(picture, canvas) {
    const out = path.join(this.work, 'out.raw');
    execFileSync(this.probe, ['load', this.sheet, this.canvasFile(canvas), picture, out]);
    const data = fs.readFileSync(out);
    return { result: data[0], pixels: new Uint8Array(data.subarray(1, 1 + W * H)) };
  }
  save(picture, canvas) {
    execFileSync(this.probe, ['save', this.sheet, this.canvasFile(canvas), picture]);
    return fs.readFileSync(picture);
  }
}

// Drops a file onto the canvas and waits until the program has taken it.
async function drop(s, name, bytes) {
  const before = await s.page.evaluate(() => {
    const web = window.Module.duvoWeb;
    if (!web.pngCaseTaken) {
      const take = web.takeDroppedFile;
      web.pngCaseTaken = 0;
      web.takeDroppedFile = function () {
        const name = take.call(this);
        if (name !== null) web.pngCaseTaken += 1;
        return name;
      };
    }
    return web.pngCaseTaken;
  });
  const transfer = await s.page.evaluateHandle(([name, b64]) => {
    const t = new DataTransfer();
    t.items.add(new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], name));
    return t;
  }, [name, Buffer.from(bytes).toString('base64')]);
  await s.page.dispatchEvent('#screen', 'drop', { dataTransfer: transfer });
  await s.page.waitForFunction((n) => window.Module.duvoWeb.pngCaseTaken > n, before, { timeout: 8000 });
}

function firstDifference(seen, wanted) {
  for (let i = 0; i < W * H; ++i) {
    if (seen[i] !== wanted[i]) return `(${i % W}, ${Math.floor(i / W)}) shows ${seen[i]}, not ${wanted[i]}`;
  }
  return null;
}

export function pngCases(s, a, { check, encodePcx, saveName }) {
  const work = path.join(a.artefacts, 'png');
  const sheetFile = path.join(a.site, 'duvo01.chk');
  const desktop = new Desktop(a.probe, sheetFile, work);
  const known = knownCanvas();
  const desktopSaved = path.join(work, 'desktop.png');
  let pictures = null;

  // The desktop's pictures, once: the table and the hostile files.
  function ready() {
    check(a.probe && fs.existsSync(a.probe), 'run.mjs needs --probe, the desktop build\'s png_probe');
    fs.mkdirSync(work, { recursive: true });
    if (!fs.existsSync(desktopSaved)) desktop.save(desktopSaved, known);
    if (pictures === null) pictures = desktopPictures(work, desktopSaved);
  }

  // Puts the known canvas on the page (a PCX dropped in the sheet's palette).
  async function knownOnPage() {
    await drop(s, 'known.pcx', encodePcx(known, s.sheet.palette));
    s.canvas.set(known);
    await s.waitMenu(s.menu, 'the known canvas dropped');
  }

  async function saveCase() {
    ready();
    await knownOnPage();
    const wanted = fs.readFileSync(desktopSaved);
    // The field holds the dropped picture's longer name: a Space ends the name typed over it.
    const download = await saveName(s, 'web.png ');
    check(download.suggestedFilename() === 'web.png', `the download is called ${download.suggestedFilename()}`);
    const bytes = fs.readFileSync(await download.path());
    fs.writeFileSync(path.join(a.artefacts, 'web.png'), bytes);
    let at = 0;
    while (at < Math.min(bytes.length, wanted.length) && bytes[at] === wanted[at]) ++at;
    check(bytes.equals(wanted), `the page's PNG (${bytes.length} bytes) differs from the desktop's ` +
          `(${wanted.length} bytes) from byte ${at}`);
    const listed = await s.page.locator('#saved a').allTextContents();
    check(listed.includes('web.png'), `the bar lists ${JSON.stringify(listed)}, not web.png`);
    await s.press(RIGHT, MAIN);
  }

  async function tableCase() {
    ready();
    const table = [...pictures.table];
    table.push({ name: 'palette_in_force',
                          path: path.join(root, 'tests/fuzz/png_corpus/palette_in_force.png') });
    await s.press(TOOLS_BUTTON, TOOLS);
    await knownOnPage();
    let canvas = known;
    for (const { name, path: file } of table) {
      const { result, pixels } = desktop.load(file, canvas);
      check(result === 0, `the desktop does not load ${name}`);
      if (name === 'rgb_16') {
        // One through "Open picture…": copied into storage, then loaded.
        const chooser = s.page.waitForEvent('filechooser');
        await s.page.click('#open');
        await (await chooser).setFiles(file);
        await s.page.focus('#screen');
      } else {
        await drop(s, `${name}.png`, fs.readFileSync(file));
      }
      s.canvas.set(pixels);
      await s.waitMenu(s.menu, `${name} loaded over the canvas`);
      canvas = pixels;
    }
    // The strip area too, which the menu covered: the last, bigger picture reaches it.
    const whole = await s.wholeCanvas();
    const wrong = firstDifference(whole, canvas);
    check(wrong === null, `after the table the whole canvas differs from the desktop's: ${wrong}`);
    await s.shot('png-table');
    await s.press(RIGHT, MAIN);

    // LOAD by name, of a picture kept in storage by its drop.
    const again = pictures.table.find((p) => p.name === 'grey_8');
    const { pixels } = desktop.load(again.path, known.map((v) => v ^ 1));
    await s.press(TOOLS_BUTTON, TOOLS);
    await drop(s, 'flipped.pcx', encodePcx(known.map((v) => v ^ 1), s.sheet.palette));
    s.canvas.set(known.map((v) => v ^ 1));
    await s.waitMenu(s.menu, 'a second canvas dropped');
    await s.press(RIGHT, MAIN);
    await s.press(FILE_BUTTON, FILE_MENU);
    await s.press(LOAD);
    await s.promptShown('the load prompt');
    await s.page.keyboard.type('grey_8.png ');
    await s.page.keyboard.press('Enter');
    s.canvas.set(pixels);
    await s.waitMenu(FILE_MENU, 'grey_8.png loaded by name');
    await s.press(RIGHT, MAIN);
  }

  async function hostileCase() {
    ready();
    // The field as the desktop's prompt draws it with the message.
    const fieldFile = path.join(work, 'field.raw');
    execFileSync(a.expected, [fieldFile], { input: 'field not a PNG...\n' });
    const field = new Uint8Array(fs.readFileSync(fieldFile));
    await s.press(TOOLS_BUTTON, TOOLS);
    await knownOnPage();
    await s.press(RIGHT, MAIN);
    await s.press(FILE_BUTTON, FILE_MENU);
    // A file that cannot be dropped (none, a folder) is the desktop's business alone.
    const droppable = pictures.hostile.filter((h) => fs.statSync(h.path, { throwIfNoEntry: false })?.isFile());
    check(droppable.length >= 10, `only ${droppable.length} hostile files`);
    for (const { name, path: file, result } of droppable) {
      const loaded = desktop.load(file, known);
      check(loaded.result === result && firstDifference(loaded.pixels, known) === null,
            `the desktop's result for ${name} is not ${result} with the canvas untouched`);
      await drop(s, `${name}.png`, fs.readFileSync(file));
      await s.press(LOAD);
      await s.promptShown(`the load prompt after ${name}`);
      await s.waitFor((p) => {
        for (let y = 10; y <= 25; ++y) {
          for (let x = 50; x <= 307; ++x) {
            if (p[y * W + x] !== field[y * W + x]) return `the field differs at (${x}, ${y})`;
          }
        }
        return true;
      }, `"not a PNG..." in the field after ${name}`);
      await s.page.keyboard.press('Escape');
      await s.waitMenu(FILE_MENU, `the canvas untouched by ${name}`);
    }
    await s.shot('png-hostile');
    await s.press(RIGHT, MAIN);
  }

  // GIF through the same giflib: the page saves the desktop's bytes, and its save,
  // dropped over another canvas, gives the canvas back index for index.
  async function gifCase() {
    ready();
    const desktopGif = path.join(work, 'desktop.gif');
    const wanted = desktop.save(desktopGif, known);
    await knownOnPage();
    const download = await saveName(s, 'web.gif ');
    const bytes = fs.readFileSync(await download.path());
    fs.writeFileSync(path.join(a.artefacts, 'web.gif'), bytes);
    check(bytes.equals(wanted), `the page's GIF (${bytes.length} bytes) differs from the desktop's ` +
          `(${wanted.length} bytes)`);
    await s.press(RIGHT, MAIN);
    await s.press(TOOLS_BUTTON, TOOLS);
    const flipped = known.map((v) => v ^ 1);
    await drop(s, 'flipped.pcx', encodePcx(flipped, s.sheet.palette));
    s.canvas.set(flipped);
    await s.waitMenu(s.menu, 'a second canvas dropped');
    await drop(s, 'web.gif', bytes);
    s.canvas.set(known);
    await s.waitMenu(s.menu, 'the saved GIF loaded back');
    await s.press(RIGHT, MAIN);
  }

  return [
    ['PNG: the page saves the desktop\'s bytes', saveCase],
    ['GIF: the page saves the desktop\'s bytes, and loads them back', gifCase],
    ['PNG: every colour type and depth loads as on the desktop (drop, Open picture, LOAD)', tableCase],
    ['PNG: broken files give "not a PNG..." and leave the canvas', hostileCase],
  ];
}

// duvo without a mouse in the page: keys alone take the program from the main menu
// through a tool's stroke, a colour picked, a save by name and a load to the quit,
// and the same with the bar's sticky press, dwell and scanning. No mouse event is
// sent to the canvas in any of them.
export function noMouseCases(t) {
  const { s, check, sleep, sheet, MAIN, FILE_MENU, SETTLE, W, HITMAP_TOP, CANVAS_COLOR } = t;
  const DWELL_MS = 1000, SCAN_MS = 1500;

  // A strip's buttons left to right, as the program tells them to its pointer.
  const order = (menu) => {
    const left = new Map();
    for (let k = 0; k < 11; ++k) {
      for (let x = 0; x < W; ++x) {
        const c = sheet.at(x, HITMAP_TOP[menu] + k);
        if (c && (!left.has(c) || x < left.get(c))) left.set(c, x);
      }
    }
    return [...left.keys()].sort((a, b) => left.get(a) - left.get(b));
  };
  const hold = async (key, ms) => {
    await s.page.keyboard.down(key);
    await sleep(ms);
    await s.page.keyboard.up(key);
  };
  const tap = (key) => hold(key, 80);
  let shownAt = 0;
  const waitMenu = async (menu, what) => {
    await s.waitMenu(menu, what, false);
    shownAt = Date.now();
    await sleep(400);
  };

  // Each way's pick of button code in the strip shown, its click where the pointer
  // is, its right click and its stroke.
  const ways = {
    keys: {
      async pick(code) {
        await s.page.keyboard.down('Shift');
        await hold('ArrowLeft', 1200);
        await s.page.keyboard.up('Shift');
        for (let i = 0; i <= order(s.menu).indexOf(code); ++i) await tap('Tab');
        await tap('Enter');
      },
      click: () => tap(' '),
      back: () => tap('Escape'),
      async stroke() {
        await hold('ArrowUp', 1200);
        await s.page.keyboard.down(' ');
        await hold('ArrowRight', 800);
        await s.page.keyboard.up(' ');
      },
    },
  };
  ways.sticky = { ...ways.keys,
    async stroke() {
      await hold('ArrowUp', 1200);
      await tap(' ');
      await hold('ArrowRight', 800);
      await tap(' ');
    } };
  ways.dwell = { ...ways.keys,
    async pick(code) {
      await s.page.keyboard.down('Shift');
      await hold('ArrowLeft', 1200);
      await s.page.keyboard.up('Shift');
      for (let i = 0; i <= order(s.menu).indexOf(code); ++i) await tap('Tab');
      await sleep(DWELL_MS + 500);
    },
    click: () => sleep(DWELL_MS + 500),
    async stroke() {
      await hold('ArrowUp', 1200);
      await sleep(DWELL_MS + 500);
      await hold('ArrowRight', 400);
      await sleep(DWELL_MS + 500);
    } };
  ways.scan = {
    async pick(code) {
      const n = order(s.menu).indexOf(code);
      await sleep(Math.max(0, shownAt + (n + 0.5) * SCAN_MS - Date.now()));
      await tap(' ');
    },
    // A coarse cell, then its first fine point.
    async click() {
      await sleep(SCAN_MS / 2);
      await tap(' ');
      await sleep(SCAN_MS / 4);
      await tap(' ');
    },
    back: () => hold(' ', 1300),
    stroke() { return this.click(); },
  };

  const setAids = (sticky, dwell, scan) => s.page.evaluate(([st, dw, sc]) => {
    const b = document.getElementById('sticky');
    if ((b.getAttribute('aria-pressed') === 'true') !== st) b.click();
    for (const [id, v] of [['dwell', dw], ['scan', sc]]) {
      const select = document.getElementById(id);
      select.value = String(v);
      select.dispatchEvent(new Event('change'));
    }
  }, [sticky, dwell, scan]);

  const painted = async () => {
    const p = await s.pixels();
    let n = 0;
    for (let i = 0; i < (201 - 20) * W; ++i) if (p[i] !== CANVAS_COLOR) ++n;
    return n;
  };

  const whole = (name, sticky, dwell, scan) => [`without a mouse: ${name} from the main menu to the quit`, async () => {
    const way = ways[name];
    await setAids(sticky, dwell, scan);
    await s.page.focus('#screen');
    await sleep(300);
    // The pointer's aids reach the program at its next look; a strip opened then
    // begins the scan.
    await way.back();
    await waitMenu(MAIN, 'the main menu again');
    await way.pick(47);
    await waitMenu(4, 'tool menu 4');
    await way.pick(39);
    await sleep(600);
    await way.stroke();
    await sleep(300);
    await way.back();
    await waitMenu(4, 'tool menu 4 after the stroke');
    check(await painted() > 5, 'keys painted nothing');
    await s.shot(`no-mouse-${name}-painted`);
    await way.back();
    await waitMenu(MAIN, 'the main menu');
    await way.pick(79);
    await sleep(600);
    if (name !== 'scan') await hold('ArrowUp', 2000);
    await way.click();
    await sleep(300);
    await way.back();
    await waitMenu(MAIN, 'the main menu after the picker');
    await way.pick(39);
    await waitMenu(FILE_MENU, 'the file menu');
    await way.pick(47);
    await sleep(800);
    // Typed over whatever name the field holds, and cut there by Space.
    await s.page.keyboard.type(`${name}.pcx `, { delay: 40 });
    await tap('Enter');
    await waitMenu(FILE_MENU, 'the file menu after the save');
    const saved = await s.page.evaluate(() => window.duvo.pictures());
    check(saved.includes(`${name}.pcx`), `no ${name}.pcx saved, only ${saved}`);
    await way.pick(39);
    await sleep(800);
    await tap('Enter');
    await waitMenu(FILE_MENU, 'the file menu after the load');
    await way.pick(42);
    await s.page.waitForSelector('#ended:not([hidden])', { timeout: SETTLE });
    await setAids(false, 0, 0);
    await s.startAgain();
    s.canvas.fill(CANVAS_COLOR);
    await s.titleAndKey();
  }];

  return [
    whole('keys', false, 0, 0),
    whole('sticky', true, 0, 0),
    whole('dwell', false, DWELL_MS, 0),
    whole('scan', false, 0, SCAN_MS),
  ];
}

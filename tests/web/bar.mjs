// The bar's status case of the browser tests: the colour in use as a swatch with its
// number, and the name of the strip button under the pointer or of the tool in use.
export function barCases(t) {
  const { s, check, sleep, sheet, MAIN, RIGHT, SETTLE } = t;
  const bar = () => s.page.evaluate(() => ({
    tool: document.getElementById('tool').textContent,
    number: document.getElementById('colour-number').textContent,
    swatch: getComputedStyle(document.querySelector('#colour .swatch')).backgroundColor,
  }));
  const waitTool = (name) => s.page.waitForFunction((n) => document.getElementById('tool').textContent === n,
                                                   name, { timeout: SETTLE });
  return [
    ['the bar names the button pointed at and the tool in use, beside the colour', async () => {
      await s.move(160, 100);
      await waitTool('Main menu');
      const [x, y] = sheet.buttons(MAIN).get(47);
      await s.move(x, y);
      await waitTool('Tools');
      const shown = await bar();
      const p = sheet.palette.slice(3, 6).map((c) => Math.floor(c * 255 / 63));
      check(shown.number === '1', `the bar's colour is ${shown.number}, not 1`);
      check(shown.swatch === `rgb(${p.join(', ')})`, `the swatch is ${shown.swatch}, not colour 1's rgb(${p})`);
      await s.press(47, 4);
      await s.press(79);
      await waitTool('Airbrush');
      await sleep(300);
      await s.press(RIGHT, 4);
      await s.press(RIGHT, MAIN);
    }],
  ];
}

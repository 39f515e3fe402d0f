// The keyboard field's case of the browser tests: at the prompt, text that comes
// with no key codes (the protocol's Input.insertText, as a phone's keyboard gives
// it), an input method's composition and a deletion backwards reach the prompt as
// keys do, beside
// the physical keyboard's keys, none of them twice.
export function keyboardFieldCases(t) {
  const { s, check, sleep, FILE_MENU, MAIN, RIGHT, SETTLE } = t;
  const focused = () => s.page.evaluate(() => document.activeElement && document.activeElement.id);
  return [
    ['the keyboard field: inserted text, a backward delete, an input method\'s text and Enter save by that name; a press on the canvas focuses the field only at the prompt', async () => {
      const cdp = await s.page.context().newCDPSession(s.page);
      try {
        await s.press(39, FILE_MENU);
        await s.press(47);
        await s.promptShown('the save prompt');
        await s.page.waitForFunction(() => document.activeElement.id === 'typing', null, { timeout: SETTLE });
        // The focus taken elsewhere comes back to the field at a press on the canvas.
        await s.page.focus('#full');
        await s.click(160, 100);
        check(await focused() === 'typing', `a press on the canvas at the prompt gave the focus to ${await focused()}`);
        const download = s.page.waitForEvent('download', { timeout: SETTLE });
        // Physical keys, then text with no key, a deletion backwards, more text.
        await s.page.keyboard.type('ab');
        await cdp.send('Input.insertText', { text: 'cdx' });
        await s.page.evaluate(() => document.execCommand('delete'));
        // An input method's text: composed, then chosen, and taken once, as chosen.
        await cdp.send('Input.imeSetComposition', { text: 'e', selectionStart: 1, selectionEnd: 1 });
        await cdp.send('Input.imeSetComposition', { text: 'ef', selectionStart: 2, selectionEnd: 2 });
        await cdp.send('Input.insertText', { text: 'ef' });
        await cdp.send('Input.insertText', { text: '.pcx' });
        await sleep(100);
        await s.page.keyboard.press('Enter');
        await s.waitMenu(FILE_MENU, 'after the save');
        const name = (await download).suggestedFilename();
        check(name === 'abcdef.pcx', `the keys and the field's text gave the name ${name}, not abcdef.pcx`);
        check(await focused() === 'screen', `after the prompt the focus is on ${await focused()}, not the canvas`);
        await s.click(160, 100);
        check(await focused() === 'screen', `a press on the canvas after the prompt gave the focus to ${await focused()}`);
        await s.press(RIGHT, MAIN);
      } finally {
        await cdp.detach();
      }
    }],
  ];
}

// The page's record of its run, copied out of the program's files: the session so
// far (flushed, as the bar's Time-lapse takes it), or its size alone.
export async function sessionBytes(page) {
  const b64 = await page.evaluate(() => {
    const M = window.Module;
    if (!M || !M._duvo_session_so_far || (window.duvo && window.duvo.ended())) return null;
    const where = M.UTF8ToString(M._duvo_session_so_far());
    if (where === '') return null;
    const bytes = M.FS.readFile(where);
    let s = '';
    for (let i = 0; i < bytes.length; i += 8192) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return btoa(s);
  });
  return b64 === null ? null : Buffer.from(b64, 'base64');
}

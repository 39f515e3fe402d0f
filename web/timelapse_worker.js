// The time-lapse's worker: a second instance of the program (duvo.js and duvo.wasm,
// the site's own files), given a copy of the run's session and the two pictures, run
// as `duvo --timelapse SESSION out.gif`; it posts back the GIF's bytes, or the
// program's errors. The running page's program is left alone: its kit is its own.
'use strict';

const OUT = '/duvo-timelapse.gif';

self.onmessage = (event) => {
  const { session, files } = event.data;
  const errors = [];
  let done = false;
  const finish = (status) => {
    if (done) return;
    done = true;
    let gif = null;
    // A program that failed has said why: there is no GIF to read back.
    if (status === 0) {
      try {
        // No window opened, so the tab's umask was never set: the file has mode 0.
        self.Module.FS.chmod(OUT, 0o644);
        gif = self.Module.FS.readFile(OUT);
      } catch (e) {
        errors.push('the GIF cannot be read back: ' + e);
      }
    }
    const said = errors.filter((line) => !line.includes('cut short'));
    if (status === 0 && gif !== null && gif.length > 0) {
      const frames = /(\d+) frames?\b/.exec(errors.join('\n'));
      self.postMessage({ gif, frames: frames ? Number(frames[1]) : 0 }, [gif.buffer]);
    } else {
      self.postMessage({ error: said.join(' ') + ' (status ' + status + ')' });
    }
  };
  self.Module = {
    arguments: ['--timelapse', session, OUT],
    // The calls the program makes of a page: a time-lapse shows nothing and reads no
    // input, so only its end is heard.
    duvoWeb: { ended: finish, keepFile() {}, storageBudgets() {} },
    print: () => {},
    printErr: (text) => errors.push(text),
    preRun: [() => {
      for (const { path, bytes } of files) {
        self.Module.FS.mkdirTree(path.slice(0, path.lastIndexOf('/')) || '/');
        self.Module.FS.writeFile(path, bytes);
      }
    }],
    onExit: finish,
    onAbort: (what) => {
      if (done) return;
      done = true;
      self.postMessage({ error: 'the program stopped: ' + what });
    },
  };
  try {
    importScripts('duvo.js');
  } catch (e) {
    self.postMessage({ error: 'the program could not be loaded: ' + e.message });
  }
};

// duvo's page: the canvas, the bar under it, the user's pictures in the browser's
// storage, and the input the program polls (devices/web_device.cpp asks for it
// through Module.duvoWeb). Nothing here draws by itself: the program presents.
'use strict';

(function () {
  const W = 320, H = 240;
  // The user's pictures, kept in IndexedDB; the program runs in this directory.
  const STORE = '/duvo';
  // Where the program finds its two pictures (its installed data directory).
  const DATA_DIR = '@DUVO_WEB_DATA_DIR@';
  const PICTURES = ['duvo01.chk', 'duvo02.chk'];
  // Budgets: keys and dropped files waiting for the program, and the largest file
  // taken into storage.
  const KEY_CAPACITY = 64;
  const DROP_CAPACITY = 4;
  const FILE_LIMIT = 8 << 20;

  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  // Desynchronized: what the program presents reaches the screen without a new frame
  // of the whole page (its paint and commit), most of the tab's work while painting.
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
  const status = document.getElementById('status');
  const savedList = document.getElementById('saved');
  const chooser = document.getElementById('chooser');

  // --- Input kept between the program's polls ------------------------------------
  let pointerX = W / 2, pointerY = H / 2, buttons = 0, pressedSincePoll = 0;
  let inputSeen = false;
  const keys = [];
  const drops = [];
  // The program's sleep: how it ends (its resume), its timer and deadline, whether
  // any input ends it, and from when a pointer move does (the cursor following).
  let wakeProgram = null, wakeTimer = 0, wakeAt = 0, wakeOnInput = true, followAt = Infinity;

  function wake() {
    if (wakeProgram === null) return;
    const resume = wakeProgram;
    wakeProgram = null;
    clearTimeout(wakeTimer);
    resume();
  }

  // A timed sleep (a paced poll) is not ended by input: the next poll takes it. A
  // move brings the end forward only to when the cursor may follow it.
  function noteInput(moved = false) {
    inputSeen = true;
    if (wakeProgram === null) return;
    if (wakeOnInput) {
      wake();
      return;
    }
    if (!moved || followAt >= wakeAt) return;
    const now = performance.now();
    if (followAt <= now) {
      wake();
      return;
    }
    clearTimeout(wakeTimer);
    wakeAt = followAt;
    wakeTimer = setTimeout(wake, followAt - now);
  }

  function pagePoint(e) {
    const r = canvas.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return;
    const x = Math.floor((e.clientX - r.left) * W / r.width);
    const y = Math.floor((e.clientY - r.top) * H / r.height);
    pointerX = Math.min(Math.max(x, 0), W - 1);
    pointerY = Math.min(Math.max(y, 0), H - 1);
  }

  // The browser's button mask is the program's: 1 left, 2 right, 4 middle. A press
  // quicker than a poll still reaches the program, as the button held for one poll.
  function takeButtons(e) {
    const now = e.buttons & 7;
    pressedSincePoll |= now & ~buttons;
    buttons = now;
  }

  canvas.addEventListener('pointerdown', (e) => {
    canvas.focus();
    canvas.setPointerCapture(e.pointerId);
    pagePoint(e);
    takeButtons(e);
    e.preventDefault();
    noteInput(true);
  });
  for (const type of ['pointermove', 'pointerup', 'pointercancel']) {
    canvas.addEventListener(type, (e) => {
      pagePoint(e);
      takeButtons(e);
      noteInput(true);
    });
  }
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  canvas.addEventListener('auxclick', (e) => e.preventDefault());
  window.addEventListener('blur', () => {
    buttons = 0;
    noteInput();
  });

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    }
    canvas.focus();
  }

  // F11 and Alt+Enter switch full screen, as in the desktop window.
  document.addEventListener('keydown', (e) => {
    if (e.key === 'F11' || (e.key === 'Enter' && e.altKey)) {
      e.preventDefault();
      if (!e.repeat) toggleFullScreen();
    }
  });

  // Keys reach the program only while the canvas has focus; the program's own
  // mapping (devices/web_keys.h) decides what each gives.
  canvas.addEventListener('keydown', (e) => {
    if (e.key === 'F11' || (e.key === 'Enter' && e.altKey) || e.isComposing) return;
    const ctrl = e.ctrlKey, alt = e.altKey, meta = e.metaKey;
    const undoRedo = ctrl && !alt && !meta && /^[zZyY]$/.test(e.key);
    // Browser shortcuts (Ctrl+R, Ctrl+W, ...) stay the browser's.
    if ((ctrl || alt || meta) && !undoRedo && !(ctrl && alt)) return;
    e.preventDefault();
    const mods = (ctrl ? 1 : 0) | (e.shiftKey ? 2 : 0) | (alt ? 4 : 0) | (meta ? 8 : 0);
    // When the queue is full a new key is dropped, never an old one.
    if (keys.length < KEY_CAPACITY) keys.push({ name: e.key, mods });
    noteInput();
  });

  // --- The canvas at the largest whole scale that fits --------------------------
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const area = stage.getBoundingClientRect();
    const scale = Math.max(1, Math.floor(Math.min(area.width * ratio / W,
                                                  area.height * ratio / H)));
    canvas.style.width = (W * scale / ratio) + 'px';
    canvas.style.height = (H * scale / ratio) + 'px';
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  layout();
  document.getElementById('full').addEventListener('click', toggleFullScreen);

  // --- The user's pictures -------------------------------------------------------
  let FS = null;

  function say(text) {
    status.textContent = text;
  }

  function storedNames() {
    if (FS === null) return [];
    let names = [];
    try {
      names = FS.readdir(STORE);
    } catch (e) {
      return [];
    }
    return names.filter((n) => !n.startsWith('.') && FS.isFile(FS.stat(STORE + '/' + n).mode))
        .sort();
  }

  function download(name) {
    const data = FS.readFile(STORE + '/' + name);
    const url = URL.createObjectURL(new Blob([data], { type: 'application/octet-stream' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  function showList() {
    savedList.replaceChildren(...storedNames().map((name) => {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.href = '#';
      link.textContent = name;
      link.title = 'Download ' + name;
      link.addEventListener('click', (e) => {
        e.preventDefault();
        download(name);
        canvas.focus();
      });
      item.appendChild(link);
      return item;
    }));
  }

  // Writes the storage out to IndexedDB; writes asked for meanwhile follow it.
  let syncing = false, syncAgain = false;
  function persist() {
    if (FS === null) return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, (error) => {
      syncing = false;
      if (error) say('The browser did not keep the pictures: ' + error);
      if (syncAgain) {
        syncAgain = false;
        persist();
      }
    });
  }

  // A save ends in a rename over its name (the temporary file and rename of every
  // save): that is when a picture is whole, so it is kept and offered then.
  function watchSaves() {
    const rename = FS.rename;
    FS.rename = function (from, to) {
      const result = rename.apply(this, arguments);
      const slash = to.lastIndexOf('/');
      const dir = slash > 0 ? to.slice(0, slash) : (slash === 0 ? '/' : FS.cwd());
      const name = to.slice(slash + 1);
      setTimeout(() => {
        persist();
        showList();
        if (dir === STORE && !name.startsWith('.')) {
          say('Saved ' + name + '.');
          download(name);
        }
      }, 0);
      return result;
    };
  }

  // A name for a file brought in: its base name, without anything a path would
  // take apart; another file of that name already kept is never written over.
  function storageName(name, bytes) {
    let base = name.replace(/^.*[\\/]/, '').replace(/[\u0000-\u001f]/g, '');
    if (base === '' || base === '.' || base === '..' || base.startsWith('.')) {
      base = 'picture' + base.replace(/^\.+/, '.');
    }
    const dot = base.lastIndexOf('.');
    const stem = dot > 0 ? base.slice(0, dot) : base;
    const ext = dot > 0 ? base.slice(dot) : '';
    for (let n = 1; ; ++n) {
      const candidate = n === 1 ? base : stem + '-' + n + ext;
      const path = STORE + '/' + candidate;
      let old = null;
      try {
        old = FS.readFile(path);
      } catch (e) {
        return candidate;
      }
      if (old.length === bytes.length && old.every((b, i) => b === bytes[i])) {
        return candidate;
      }
    }
  }

  // Copies a chosen or dropped file into storage and hands its path to the program,
  // which loads it as the load command would.
  function bringIn(file) {
    if (!file || FS === null) return;
    if (file.size > FILE_LIMIT) {
      say(file.name + ' is larger than ' + (FILE_LIMIT >> 20) + ' MiB; not opened.');
      return;
    }
    file.arrayBuffer().then((buffer) => {
      const bytes = new Uint8Array(buffer);
      const name = storageName(file.name, bytes);
      FS.writeFile(STORE + '/' + name, bytes);
      persist();
      showList();
      if (drops.length >= DROP_CAPACITY) {
        say(name + ' is kept, but too many files wait to be opened.');
        return;
      }
      drops.push(STORE + '/' + name);
      say('Opening ' + name + '.');
      noteInput();
    }, () => say(file.name + ' could not be read; not opened.'));
  }

  document.getElementById('open').addEventListener('click', () => chooser.click());
  chooser.addEventListener('change', () => {
    bringIn(chooser.files[0]);
    chooser.value = '';
    canvas.focus();
  });
  canvas.addEventListener('dragover', (e) => {
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
  });
  canvas.addEventListener('drop', (e) => {
    e.preventDefault();
    canvas.focus();
    bringIn(e.dataTransfer.files[0]);
  });

  // --- The end of the run ---------------------------------------------------------
  const errors = [];
  let ended = false;
  function showEnd(detail) {
    if (ended) return;
    ended = true;
    persist();
    document.getElementById('ended-detail').textContent = detail;
    document.getElementById('ended').hidden = false;
    document.getElementById('again').focus();
  }
  document.getElementById('again').addEventListener('click', () => location.reload());

  // Closing or reloading the tab asks the program to end, as the window's close
  // button does; whatever it writes on the way is kept as far as the browser lets.
  window.addEventListener('pagehide', () => {
    web.closeRequested = true;
    wake();
  });

  // --- The program's side ---------------------------------------------------------
  let frameView = null, shownAt = 0, paletteAt = 0;
  const web = {
    closeRequested: false,
    open(frame, indices, palette) {
      frameView = new ImageData(new Uint8ClampedArray(Module.HEAPU8.buffer, frame, W * H * 4),
                                W, H);
      shownAt = indices;
      paletteAt = palette;
      canvas.focus();
      return true;
    },
    close() {},
    ended(code) {
      showEnd(code === 0 ? '' : errors.join('\n'));
    },
    show(x, y, w, h) {
      context.putImageData(frameView, 0, 0, x, y, w, h);
    },
    pointer(take) {
      const b = buttons | pressedSincePoll;
      if (take) pressedSincePoll = 0;
      return pointerX | (pointerY << 9) | (b << 18);
    },
    placePointer(x, y) {
      pointerX = x;
      pointerY = y;
    },
    takeKey() {
      return keys.length > 0 ? keys.shift() : null;
    },
    takeInputSeen() {
      const seen = inputSeen;
      inputSeen = false;
      return seen;
    },
    // A file kept for the program (its canvas after a step): written out to IndexedDB.
    keepFile() {
      persist();
    },
    storageBudgets() {},
    takeDroppedFile() {
      return drops.length > 0 ? drops.shift() : null;
    },
    sleep(ms, resume, inputWakes, followMs) {
      const now = performance.now();
      wakeProgram = resume;
      wakeOnInput = inputWakes;
      wakeAt = now + Math.max(0, ms);
      followAt = followMs < 0 ? Infinity : now + followMs;
      wakeTimer = setTimeout(wake, Math.max(0, ms));
    },
  };

  // Pictures are fetched while the program itself loads.
  const fetched = PICTURES.map((name) =>
    fetch(name).then((r) => (r.ok ? r.arrayBuffer() : null), () => null));

  window.Module = {
    duvoWeb: web,
    print: (text) => console.log(text),
    printErr: (text) => {
      if (errors.length < 20) errors.push(text);
      console.warn(text);
    },
    preRun: [() => {
      FS = Module.FS;
      FS.mkdir(STORE);
      FS.mount(FS.filesystems.IDBFS, {}, STORE);
      Module.addRunDependency('duvo-store');
      FS.syncfs(true, (error) => {
        if (error) say('The browser\'s storage could not be read: ' + error);
        FS.chdir(STORE);
        // Files the program keeps of its own go under the same directory.
        Module.ENV.HOME = STORE;
        Module.ENV.XDG_STATE_HOME = STORE + '/.state';
        watchSaves();
        showList();
        Module.removeRunDependency('duvo-store');
      });
      Module.addRunDependency('duvo-pictures');
      Promise.all(fetched).then((buffers) => {
        FS.mkdirTree(DATA_DIR);
        // A picture that did not come is left missing: the program says which.
        buffers.forEach((b, i) => {
          if (b !== null) FS.writeFile(DATA_DIR + '/' + PICTURES[i], new Uint8Array(b));
        });
        Module.removeRunDependency('duvo-pictures');
      });
    }],
    onExit: (code) => showEnd(code === 0 ? '' : errors.join('\n')),
    onAbort: (what) => showEnd('duvo stopped: ' + what),
  };

  // A read-only view for tests and the curious: the page shown, as colour indices,
  // and the palette in force (6-bit components).
  window.duvo = {
    pixels: () => (shownAt ? Module.HEAPU8.slice(shownAt, shownAt + W * H) : null),
    palette: () => (paletteAt ? Module.HEAPU8.slice(paletteAt, paletteAt + 768) : null),
    ended: () => ended,
    pictures: () => storedNames(),
  };
})();

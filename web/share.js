// The bar's Share: a small menu of what to send (the picture as a PNG, the
// time-lapse GIF, the session so far), handed to the browser's share where it takes
// files, else downloaded. A share the person cancels is quiet; any other failure is
// said in the bar. The menu is the page's own, so it stays clear of the sheet.
import { canvas } from './canvas.js';
import { canvasPng } from './clipboard.js';
import { say, saying } from './bar_status.js';
import { sessionSoFar } from './program.js';
import { hasEnded } from './run_end.js';
import { offerDownload } from './saved_pictures.js';
import { TIMELAPSE_NAME, timelapseGif } from './timelapse.js';

const PICTURE_NAME = 'duvo-picture.png';
const SESSION_TYPE = 'application/x-duvo-session';

const button = document.getElementById('share');
const menu = document.createElement('div');
let busy = false;

// What can be sent: its label, and how it is made (a promise of a File).
const CHOICES = [
  ['Picture (PNG)', 'Making the picture…',
   () => canvasPng().then((png) => new File([png], PICTURE_NAME, { type: 'image/png' }))],
  ['Time-lapse (GIF)', 'Making the time-lapse…',
   () => timelapseGif().then(({ gif }) => new File([gif], TIMELAPSE_NAME, { type: 'image/gif' }))],
  ['Session (.duvo)', '', () => {
    const run = sessionSoFar();
    if (run === null) {
      throw new Error(hasEnded() ? 'duvo stopped and left no record of its run' : 'this run is not recorded');
    }
    const name = run.session.slice(run.session.lastIndexOf('/') + 1);
    return new File([run.files[0].bytes], name, { type: SESSION_TYPE });
  }],
];

function canShareFile(file) {
  try {
    return typeof navigator.share === 'function' && typeof navigator.canShare === 'function' &&
           navigator.canShare({ files: [file] });
  } catch (e) {
    return false;
  }
}

// --- The menu --------------------------------------------------------------------
function items() {
  return Array.from(menu.querySelectorAll('button'));
}

// items: [label, action]; the first takes the focus.
function openMenu(entries) {
  menu.replaceChildren(...entries.map(([label, action]) => {
    const item = document.createElement('button');
    item.type = 'button';
    item.setAttribute('role', 'menuitem');
    item.textContent = label;
    item.addEventListener('click', () => {
      closeMenu(false);
      action();
    });
    return item;
  }));
  menu.hidden = false;
  // Over the bar, beside the button, wherever the bar is.
  const at = button.getBoundingClientRect();
  menu.style.left = Math.max(0, Math.min(at.left, window.innerWidth - menu.offsetWidth)) + 'px';
  menu.style.bottom = Math.max(0, window.innerHeight - at.top + 4) + 'px';
  button.setAttribute('aria-expanded', 'true');
  items()[0].focus({ preventScroll: true });
}

// Focus back to the canvas (keys go on reaching the program) or to the button.
function closeMenu(toButton) {
  if (menu.hidden) return;
  menu.hidden = true;
  button.setAttribute('aria-expanded', 'false');
  (toButton ? button : canvas).focus({ preventScroll: true });
}

function onMenuKey(e) {
  const all = items(), at = all.indexOf(document.activeElement);
  const to = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: all.length - 1 }[e.key];
  if (e.key === 'Escape') {
    e.preventDefault();
    closeMenu(true);
  } else if (to !== undefined) {
    e.preventDefault();
    all[(to + all.length) % all.length].focus();
  } else if (e.key === 'Tab') {
    closeMenu(false);
  }
}

// --- Sending ---------------------------------------------------------------------
function failed(e) {
  const why = String(e && e.message ? e.message : e).replace(/[.\s]+$/, '');
  say('Not shared: ' + why + '.');
}

function shareFile(file, before) {
  return navigator.share({ files: [file], title: file.name }).then(
    () => say('Shared ' + file.name + '.'),
    (e) => {
      if (e && e.name === 'AbortError') {
        say(before);
      } else if (e && e.name === 'NotAllowedError' && navigator.userActivation &&
                 !navigator.userActivation.isActive) {
        offerReady(file, before);
      } else {
        failed(e);
      }
    });
}

// Made too slowly for the press that asked for it: the browser shares only within a
// press, so the file waits for one more.
function offerReady(file, before) {
  say(file.name + ' is ready to share.');
  openMenu([['Share ' + file.name, () => shareFile(file, before)]]);
}

function send([, making, make]) {
  if (busy) return;
  busy = true;
  const before = saying();
  if (making) say(making);
  let made;
  try {
    made = Promise.resolve(make());
  } catch (e) {
    made = Promise.reject(e);
  }
  made.then((file) => {
    if (!canShareFile(file)) {
      offerDownload(file, file.name, file.type);
      say('Downloaded ' + file.name + '.');
      return null;
    }
    if (navigator.userActivation && !navigator.userActivation.isActive) return offerReady(file, before);
    return shareFile(file, before);
  }).catch(failed).finally(() => {
    busy = false;
  });
}

export function startShare() {
  menu.id = 'share-menu';
  menu.setAttribute('role', 'menu');
  menu.setAttribute('aria-label', 'Share');
  menu.hidden = true;
  menu.addEventListener('keydown', onMenuKey);
  document.body.appendChild(menu);
  button.addEventListener('click', () => {
    if (!menu.hidden) {
      closeMenu(true);
      return;
    }
    if (busy) {
      say('Still making the last one to share.');
      return;
    }
    openMenu(CHOICES.map((choice) => [choice[0], () => send(choice)]));
  });
  // A press anywhere else closes it.
  document.addEventListener('pointerdown', (e) => {
    if (!menu.hidden && !menu.contains(e.target) && !button.contains(e.target)) closeMenu(false);
  }, true);
}

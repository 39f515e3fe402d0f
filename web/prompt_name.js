// While the SAVE or LOAD prompt waits for a name, the bar says what Enter will do:
// the name it will use (the field's text up to its first blank, as the program
// takes it) and whether a picture of that name is in the storage; after a refused
// load or save, the field's message. The line is a live region, so a screen reader
// says it too.
import { say, saying } from './bar_status.js';
import { fileSystem } from './saved_pictures.js';

const LOOK_MS = 150;
// The messages a refused load or save leaves in the field (formats/messages.h);
// once typed over, the field is a name again.
const MESSAGES = ['not found...', 'not a PCX...', 'not a PNG...', 'not a GIF...', 'not saved...'];
let timer = 0;
let told = null;

// The prompt's title and the name in its field up to the first blank, from the
// program's memory (duvo_prompt_field).
function field() {
  if (!window.Module || !Module._duvo_prompt_field) return null;
  const at = Module._duvo_prompt_field();
  const text = (from, n) => {
    let s = '';
    for (let i = 0; i < n && Module.HEAPU8[at + from + i] !== 0; ++i) s += String.fromCharCode(Module.HEAPU8[at + from + i]);
    return s;
  };
  return { title: text(0, 4), text: text(4, 12) };
}

function exists(name) {
  const FS = fileSystem();
  if (FS === null) return false;
  try {
    return FS.isFile(FS.stat(name).mode);
  } catch (e) {
    return false;
  }
}

// The line for the prompt as it stands.
export function promptLine(title, text) {
  const saving = title === 'SAVE';
  if (MESSAGES.includes(text)) {
    return `${saving ? 'Not saved' : 'Not loaded'}: the field says "${text}"; type a new name.`;
  }
  // The field's blanks are the ends of the name (a Space ends it there).
  const name = text;
  if (name === '') return `${title}: type a name.`;
  const there = exists(name);
  if (saving) return `Enter saves "${name}"` + (there ? ', over the picture of that name.' : ', a new picture.');
  return `Enter loads "${name}"` + (there ? '.' : ': no picture of that name is here.');
}

function look() {
  const f = field();
  if (f === null) return;
  const line = promptLine(f.title, f.text);
  if (line === told) return;
  told = line;
  say(line);
}

// The program's word that a name is waited for (on) or no longer.
export function promptOpen(on) {
  clearInterval(timer);
  timer = 0;
  if (on) {
    told = null;
    look();
    timer = setInterval(look, LOOK_MS);
  } else if (told !== null) {
    if (saying() === told) say('');
    told = null;
  }
}

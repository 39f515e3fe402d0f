// Input kept between the program's polls (devices/web_device.cpp asks for it through
// Module.duvoWeb), and the program's sleep, which input may end.
import { W, H } from './canvas.js';

// Budgets: keys and dropped files waiting for the program.
const KEY_CAPACITY = 64;
const DROP_CAPACITY = 4;

let pointerX = W / 2, pointerY = H / 2, buttons = 0, pressedSincePoll = 0;
let inputSeen = false;
let closeWanted = false;
const keys = [];
const drops = [];
// The program's sleep: how it ends (its resume), its timer and deadline, whether
// any input ends it, and from when a pointer move does (the cursor following).
let wakeProgram = null, wakeTimer = 0, wakeAt = 0, wakeOnInput = true, followAt = Infinity;

export function wake() {
  if (wakeProgram === null) return;
  const resume = wakeProgram;
  wakeProgram = null;
  clearTimeout(wakeTimer);
  resume();
}

// A timed sleep (a paced poll) is not ended by input: the next poll takes it. A
// move brings the end forward only to when the cursor may follow it.
export function noteInput(moved = false) {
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

// The pointer at page pixel (x, y), clamped to the page.
export function placePointer(x, y) {
  pointerX = Math.min(Math.max(x, 0), W - 1);
  pointerY = Math.min(Math.max(y, 0), H - 1);
}

// The program's button mask: 1 left, 2 right, 4 middle. A press quicker than a poll
// still reaches the program, as the button held for one poll.
export function setButtons(mask) {
  const now = mask & 7;
  pressedSincePoll |= now & ~buttons;
  buttons = now;
}

// The pointer packed for the program: x | y << 9 | buttons << 18. A poll (take)
// also takes the presses quicker than a poll; a look leaves them.
export function pointer(take) {
  const b = buttons | pressedSincePoll;
  if (take) pressedSincePoll = 0;
  return pointerX | (pointerY << 9) | (b << 18);
}

// When the queue is full a new key is dropped, never an old one.
export function putKey(name, mods) {
  if (keys.length < KEY_CAPACITY) keys.push({ name, mods });
  noteInput();
}

export function takeKey() {
  return keys.length > 0 ? keys.shift() : null;
}

// False when too many files already wait to be opened.
export function putDroppedFile(path) {
  if (drops.length >= DROP_CAPACITY) return false;
  drops.push(path);
  noteInput();
  return true;
}

export function takeDroppedFile() {
  return drops.length > 0 ? drops.shift() : null;
}

export function takeInputSeen() {
  const seen = inputSeen;
  inputSeen = false;
  return seen;
}

// Closing or reloading the tab asks the program to end, as the window's close
// button does.
export function requestClose() {
  closeWanted = true;
  wake();
}

export function closeRequested() {
  return closeWanted;
}

export function sleep(ms, resume, inputWakes, followMs) {
  const now = performance.now();
  wakeProgram = resume;
  wakeOnInput = inputWakes;
  wakeAt = now + Math.max(0, ms);
  followAt = followMs < 0 ? Infinity : now + followMs;
  wakeTimer = setTimeout(wake, Math.max(0, ms));
}

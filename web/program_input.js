// Input kept between the program's polls (devices/web_device.cpp asks for it through
// Module.duvoWeb), and the program's sleep, which input may end.
// Budgets: keys and dropped files waiting for the program, and pointer events (as
// many as the program takes at a time: web_pointer_event_capacity).
const KEY_CAPACITY = 64;
const DROP_CAPACITY = 4;
const POINTER_CAPACITY = 64;
// The gamepad's changes kept for the program (as many as it takes at a time).
const PAD_CAPACITY = 32;

// The pointer events, in the order they came, seven numbers each: phase, kind, id,
// x, y, buttons, time. The program's pointer interpreter reads them.
export const PHASE = { down: 0, move: 1, up: 2, cancel: 3, release: 4, arm: 5 };
export const KIND = { mouse: 0, finger: 1, pen: 2 };
const FIELDS = 7;
let pointerEvents = [];
let inputSeen = false;
let closeWanted = false;
const keys = [];
const drops = [];
let padEvents = [];
// The bar's sticky press, dwell and scanning, until the program takes them.
let aids = null;
// The program's sleep: how it ends (its resume), its timer and deadline, whether
// any input ends it, and from when a pointer move does (the cursor following).
let wakeProgram = null, wakeTimer = 0, wakeAt = 0, wakeOnInput = true, followAt = Infinity;
// While the page replays a session, nothing of the person's reaches the program,
// which sleeps as it does without input.
let held = false;

// Holds the person's input back from the program, or lets it through again. Held
// from the middle of a stroke, every button is let go first (none stays held that
// is not), and the program wakes to take that and whatever came before.
export function holdInput(on) {
  if (on && !held) {
    putPointerEvent(PHASE.release, 0, 0, 0, 0, 0);
    noteInput();
  }
  held = on;
}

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
  if (held) return;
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

// Keeps a pointer event for the program: x, y in page pixels; buttons the browser's
// mask (1 left or a pen's tip, 2 right or its barrel, 4 middle). A move right after
// a move of the same pointer with the same buttons replaces it. When the queue is
// full, every button is let go instead: never a button held that is not.
export function putPointerEvent(phase, kind, id, x, y, buttons) {
  if (held) return;
  const time = performance.now();
  const n = pointerEvents.length;
  const last = n - FIELDS;
  if (phase === PHASE.move && n > 0 && pointerEvents[last] === PHASE.move &&
      pointerEvents[last + 2] === id && pointerEvents[last + 5] === buttons) {
    pointerEvents[last + 3] = x;
    pointerEvents[last + 4] = y;
    pointerEvents[last + 6] = time;
    return;
  }
  if (n >= POINTER_CAPACITY * FIELDS) {
    pointerEvents = [PHASE.release, 0, 0, 0, 0, 0, time];
    return;
  }
  pointerEvents.push(phase, kind, id, x, y, buttons, time);
}

// The program takes every event kept so far. poll: it polls the pointer now (else it
// only looks, for the cursor); the benchmarks count the polls here.
export function takePointerEvents(poll) {
  const events = pointerEvents;
  pointerEvents = [];
  return events;
}

// When the queue is full a new key is dropped, never an old one.
export function putKey(name, mods) {
  if (held) return;
  if (keys.length < KEY_CAPACITY) keys.push({ name, mods });
  noteInput();
}

// One change of the gamepad: what (0 the stick's x, 1 its y, 2 south, 3 east, 4 the
// left shoulder, 5 the right) and its value. A stick's move right after another of
// the same axis replaces it; a full queue keeps its oldest.
export function putPadEvent(what, value) {
  if (held) return;
  const n = padEvents.length;
  if (what < 2 && n > 0 && padEvents[n - 2] === what) {
    padEvents[n - 1] = value;
  } else if (n < PAD_CAPACITY * 2) {
    padEvents.push(what, value);
  }
  noteInput();
}

export function takePadEvents() {
  const events = padEvents;
  padEvents = [];
  return events;
}

// The bar's aids changed: the program takes them at its next look.
export function putAids(sticky, dwell, scan) {
  if (held) return;
  aids = { sticky, dwell, scan };
  noteInput();
}

export function takeAids() {
  const taken = aids;
  aids = null;
  return taken;
}

export function takeKey() {
  return keys.length > 0 ? keys.shift() : null;
}

// False when too many files already wait to be opened.
export function putDroppedFile(path) {
  if (held || drops.length >= DROP_CAPACITY) return false;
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

// Arms or disarms the bar's "Right button": the next press is then the right button.
export function armRightButton(on) {
  putPointerEvent(PHASE.arm, 0, 0, 0, 0, on ? 1 : 0);
  noteInput();
}

// Milliseconds until the program's sleep ends as things stand (-1: none), so a test
// can see a move bring the end forward without timing a browser's timers.
export function wakeDueIn() {
  return wakeProgram === null ? -1 : Math.max(0, wakeAt - performance.now());
}

// How many sleeps the program has begun, so a test can see a wait sleep once a poll.
let sleeps = 0;
export function sleepsBegun() {
  return sleeps;
}

export function sleep(ms, resume, inputWakes, followMs) {
  sleeps += 1;
  const now = performance.now();
  wakeProgram = resume;
  wakeOnInput = inputWakes;
  wakeAt = now + Math.max(0, ms);
  followAt = followMs < 0 ? Infinity : now + followMs;
  wakeTimer = setTimeout(wake, Math.max(0, ms));
}

// How people touch, as one table that every touch case and the monkey draw from: taps
// that last what taps last, fingers that land a little off the point and slip before
// they lift, strokes at a phone's event rate with uneven steps, a finger that rests
// before it moves. Seeded, so a run's every touch comes again with its seed.

// The pointer interpreter's rules a person's tap must pass within: a finger that
// moves more than this many page pixels from where it came down is a press at once
// (touch_slop), and one that stays down this long becomes the left button
// (touch_hold_us): a tap longer than that is still a click.
export const TOUCH_SLOP = 3;
export const TOUCH_HOLD_MS = 100;

export const HUMAN = {
  // A tap, from the finger's landing to its lifting.
  tapMs: [60, 250],
  // How far from the point aimed at a finger lands, in page pixels, each axis; never
  // further than the room the caller gives (a button's half size, say).
  landOff: 3,
  // How far a finger resting on a tap slips before it lifts, in page pixels, from
  // where it landed: within the slop, so the tap stays a click where it came down.
  slip: TOUCH_SLOP - 1,
  // A long press: a finger laid down and left there.
  longPressMs: [400, 1200],
  // A stroke's events a second (a phone gives 60 to 120), and how uneven its steps
  // are: each step's length is the mean times a factor in this range.
  strokeHz: [60, 120],
  stepFactor: [0.4, 1.7],
  // How fast a finger travels in a stroke, page pixels a second.
  strokeSpeed: [120, 480],
  // How often a finger rests where it landed before it moves, and for how long.
  restChance: 0.35,
  restMs: [150, 600],
  // Two fingers tapped together: the second lands this much after the first, and
  // the pair stays down for a tap's time.
  secondFingerMs: [5, 60],
  secondFingerApart: [30, 80],
  // The gap between the two taps of a double tap.
  doubleTapGapMs: [60, 200],
};

// A small seeded generator (mulberry32): the same seed gives the same touches.
export function random(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const r = {
    next,
    // A number in [lo, hi), or of a [lo, hi] pair.
    between: (lo, hi) => (Array.isArray(lo) ? lo[0] + next() * (lo[1] - lo[0]) : lo + next() * (hi - lo)),
    int: (lo, hi) => lo + Math.floor(next() * (hi - lo + 1)),
    chance: (p) => next() < p,
    pick: (list) => list[Math.floor(next() * list.length)],
  };
  return r;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const clampTo = (v, lo, hi) => Math.min(Math.max(v, lo), hi);

// A person's touches on a page, through a feed(type, points) that sends one touch
// event of points [x, y, id] (page pixels, fractions kept) and the generator r.
export class Hand {
  constructor(feed, r, bounds = { w: 320, h: 240 }) {
    this.feed = feed;
    this.r = r;
    this.bounds = bounds;
  }

  // Where a finger aimed at (x, y) lands: up to room pixels off, each axis.
  land(x, y, room = HUMAN.landOff) {
    const off = Math.min(room, HUMAN.landOff);
    return [clampTo(Math.round(x + this.r.int(-off, off)), 0, this.bounds.w - 1),
            clampTo(Math.round(y + this.r.int(-off, off)), 0, this.bounds.h - 1)];
  }

  // A slip of a pixel or two from where the finger landed, within the slop.
  slipFrom([x, y]) {
    const dx = this.r.int(-HUMAN.slip, HUMAN.slip), dy = this.r.int(-HUMAN.slip, HUMAN.slip);
    return [clampTo(x + dx, 0, this.bounds.w - 1), clampTo(y + dy, 0, this.bounds.h - 1)];
  }

  // A finger already down at a landing point rests there for ms, slipping once or
  // twice within the slop: the point it rests at last.
  async rest(at, ms, id = 1) {
    const slips = this.r.int(0, 2);
    let spent = 0, p = at;
    for (let i = 0; i < slips; ++i) {
      const wait = this.r.between(0.2, 0.8) * (ms - spent) / (slips - i);
      await sleep(wait);
      spent += wait;
      p = this.slipFrom(at);
      await this.feed('touchMove', [[...p, id]]);
    }
    await sleep(Math.max(0, ms - spent));
    return p;
  }

  // A finger laid at a landing point for ms, resting, then lifted: where it lifted.
  async hold(at, ms, id = 1) {
    await this.feed('touchStart', [[...at, id]]);
    const p = await this.rest(at, ms, id);
    await this.feed('touchEnd', []);
    return p;
  }

  // The gap between two events of a moving finger.
  eventGap() {
    return 1000 / this.r.between(HUMAN.strokeHz) * this.r.between(0.75, 1.3);
  }

  // A tap aimed at (x, y): its landing point.
  async tap(x, y, room = HUMAN.landOff) {
    const at = this.land(x, y, room);
    await this.hold(at, this.r.between(HUMAN.tapMs));
    return at;
  }

  async longPress(x, y, room = HUMAN.landOff) {
    const at = this.land(x, y, room);
    await this.hold(at, this.r.between(HUMAN.longPressMs));
    return at;
  }

  // Two fingers tapped together, the first aimed at (x, y).
  async twoFingerTap(x, y, room = HUMAN.landOff) {
    const at = this.land(x, y, room);
    const apart = this.r.between(HUMAN.secondFingerApart);
    const second = [clampTo(at[0] < this.bounds.w / 2 ? at[0] + apart : at[0] - apart, 0, this.bounds.w - 1),
                    clampTo(at[1] + this.r.int(-8, 8), 0, this.bounds.h - 1)];
    const lag = this.r.between(HUMAN.secondFingerMs);
    await this.feed('touchStart', [[...at, 1]]);
    await sleep(lag);
    await this.feed('touchStart', [[...at, 1], [...second, 2]]);
    await sleep(Math.max(0, this.r.between(HUMAN.tapMs) - lag));
    await this.feed('touchEnd', []);
    return at;
  }

  // The points and gaps of a finger stroke through the given points: steps of
  // uneven length at 60 to 120 events a second, through each point given, maybe a
  // rest where it landed. [[x, y, msBefore], ...], the first the landing.
  strokePlan(points, { wobble = 0 } = {}) {
    const hz = this.r.between(HUMAN.strokeHz);
    const speed = this.r.between(HUMAN.strokeSpeed);
    // The finger lands a little off the first point, and makes for the next.
    const plan = [[...this.land(...points[0]), 0]];
    if (this.r.chance(HUMAN.restChance)) plan.push([plan[0][0], plan[0][1], this.r.between(HUMAN.restMs)]);
    for (let i = 1; i < points.length; ++i) {
      const [ax, ay] = i === 1 ? plan[0] : points[i - 1], [bx, by] = points[i];
      const length = Math.hypot(bx - ax, by - ay);
      let done = 0;
      for (;;) {
        const gap = 1000 / hz * this.r.between(0.75, 1.3);
        done += speed * gap / 1000 * this.r.between(HUMAN.stepFactor);
        if (done >= length) break;
        const f = done / length;
        const w = () => (wobble ? this.r.int(-wobble, wobble) : 0);
        plan.push([Math.round(ax + (bx - ax) * f) + w(), Math.round(ay + (by - ay) * f) + w(), gap]);
      }
      plan.push([bx, by, 1000 / hz * this.r.between(0.75, 1.3)]);
    }
    return plan;
  }

  // Plays a plan: the finger lands, moves, and lifts at its last point after
  // liftMs more. The points it went through.
  async stroke(plan, liftMs = this.r.between(20, 120), id = 1) {
    const seen = [];
    for (const [x, y, before] of plan) {
      const p = [clampTo(x, 0, this.bounds.w - 1), clampTo(y, 0, this.bounds.h - 1)];
      if (before > 0) await sleep(before);
      await this.feed(seen.length === 0 ? 'touchStart' : 'touchMove', [[...p, id]]);
      seen.push(p);
    }
    await sleep(liftMs);
    await this.feed('touchEnd', []);
    return seen;
  }
}

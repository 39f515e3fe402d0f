// The replayer: each answer decoded from its stream as the program asks for it, the
// next block read once every stream of the last is spent; in a window, the waits
// paced to the record's clock, with Space and Escape for the user.
#include "sessions/replayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "devices/real_device.h"
#include "formats/change_codec.h"
#include "kit/kit.h"
#include "sessions/replay_window.h"

namespace duvo::session {
namespace {

// Keeps the state of one replay and gives the program's questions their recorded answers.
// start_replay has the record checked, resets the state and loads the first block; after that a
// call first uses up what an earlier entry left over, then asks entry_of for a new one. When a
// stream runs dry, entry_of moves on only if the rest of the block is used up too, so a run that
// asks differently from its record is noticed there. From then on ended stays set and the calls
// give fallback answers until finish_replay.
bool active = false;
bool ended = false;
replay_options options;
summary found;
char name[4096] = {};

clock_guess guess;
bool clock_started = false;
bool menu_wait = false;
std::uint64_t active_us = 0;
// No step of the time-lapse's clock is longer than this.
constexpr std::uint64_t active_step_cap_us = 500000;

pointer last_pointer;
// Polls still to be answered with last_pointer before another entry is read.
std::uint64_t pointer_run = 0;
long polls = 0;
// One entry answers many questions: these count the noes still to give before the matching ready
// flag's yes is due.
std::uint64_t key_misses = 0, close_noes = 0, drop_misses = 0, tap_misses = 0;
bool tap_ready = false;
bool key_ready = false, close_ready = false, close_given = false, drop_ready = false;
std::uint8_t key_byte = 0;
char drop_path[name_limit] = {};
int saves = 0;

void (*frame_watch)() = nullptr;

// Once ended is set no later reason is printed, so the user sees the first one; a null why ends
// the replay without a word.
void stop_with(const char* why) {
  if (!ended && why != nullptr && !options.quiet) {
    std::fprintf(stderr, "duvo: %s: %s\n", why, name);
  }
  ended = true;
}

// The record and the run part ways: stop there and say so.
void out_of_step() { stop_with("the replayed run left its record here"); }

// A record that ended at its way out had no more questions to answer, so a program still asking
// has left the record.
void out_of_record() {
  if (!found.ended) {
    stop_with("the record is cut short here; the replay stops");
  } else if (found.end_why == ended_at_size_limit) {
    stop_with("the record stops here, where it reached its size limit");
  } else {
    out_of_step();
  }
}

// The end event counts as spent but stays in the stream, so an event asked for at that point sends
// entry_of on to the next block.
bool events_spent() {
  const cursor& c = reader_stream(event_stream);
  return c.done() || *c.at == event_end;
}

// Stream s with an entry to read, reading the next block when the last is spent;
// nullptr when the replay cannot go on.
cursor* entry_of(stream s) {
  if (ended) return nullptr;
  for (;;) {
    cursor& c = reader_stream(s);
    if (!(s == event_stream ? events_spent() : c.done())) return &c;
    // Answers decoded but not yet given count as unspent: after key entry 7 the key stream may be
    // empty while three misses and a key are still due.
    const bool spent = pointer_run == 0 && key_misses == 0 && !key_ready &&
                       close_noes == 0 && drop_misses == 0 && !drop_ready &&
                       tap_misses == 0 && !tap_ready && events_spent();
    // The event stream is left out here because an unread end event would make done() false;
    // events_spent covers it.
    for (int t = 0; t < event_stream; ++t) {
      if (t != s && !reader_stream(static_cast<stream>(t)).done()) {
        out_of_step();
        return nullptr;
      }
    }
    if (!spent) {
      out_of_step();
      return nullptr;
    }
    if (!reader_next_block()) {
      out_of_record();
      return nullptr;
    }
  }
}

// Sleeps until the real clock stands where the record's stood at t; the user may end
// the replay meanwhile, or seek back.
void pace_until(std::uint64_t t) {
  if (!clock_started || options.headless) return;
  if (!pace_to(t, guess.last)) stop_with(nullptr);
}

// The next clock reading, when this block holds it.
std::uint64_t peek_clock() {
  // Reads from a copy of the cursor, so replay_clock still finds the entry; in a spent block it
  // gives the last reading, a time already reached.
  cursor c = reader_stream(clock_stream);
  if (c.done()) return guess.last;
  const std::int64_t step = unzigzag(c.varint());
  return c.ok ? guess.expected() + static_cast<std::uint64_t>(step) : guess.last;
}

}  // namespace

bool start_replay(const char* path, const replay_options& asked) {
  // Ends any earlier replay before the record is opened, so a failed open leaves none active.
  finish_replay();
  if (!reader_open(path, &found)) return false;
  std::snprintf(name, sizeof name, "%s", path);
  options = asked;
  if (options.speed < 1) options.speed = 1;
  active = true;
  ended = false;
  guess = {};
  clock_started = menu_wait = false;
  active_us = 0;
  if (!options.headless) pace_begin(options.speed, found.length_us, options.skip_to_us);
  // Leftovers of an earlier run, such as a close already given, would otherwise answer this run's
  // first questions.
  last_pointer = {};
  pointer_run = key_misses = close_noes = drop_misses = tap_misses = 0;
  key_ready = close_ready = close_given = drop_ready = tap_ready = false;
  polls = 0;
  saves = 0;
  if (!reader_next_block()) ended = true;
  return true;
}

bool replaying() { return active; }
bool replay_ended() { return ended; }
bool replay_headless() { return active && options.headless; }

// Leaves found, active_us and polls as they are, so they can still be read afterwards.
void finish_replay() {
  active = false;
  ended = false;
  reader_close();
}

const summary& replay_summary() { return found; }

// Adds a signed step to the expected reading. With the last reading at 1000 and a timed wait until
// 17000, entry 10 means +5 and gives 17005. After the first reading, one earlier than the last
// stops the replay.
std::uint64_t replay_clock() {
  cursor* c = entry_of(clock_stream);
  if (c == nullptr) return guess.last;
  const std::uint64_t now =
      guess.expected() + static_cast<std::uint64_t>(unzigzag(c->varint()));
  if (!c->ok || (clock_started && now < guess.last)) {
    out_of_step();
    return guess.last;
  }
  if (!clock_started) {
    clock_started = true;
    if (!options.headless) pace_started(now);
  } else if (!menu_wait) {
    // Time since the last reading counts only when no input wait came between, and up to the cap:
    // 16005 counts whole, 3000000 counts as 500000.
    active_us += std::min(now - guess.last, active_step_cap_us);
  }
  menu_wait = false;
  guess.read(now);
  return now;
}

void replay_wait(std::uint64_t until, bool input_wakes) {
  if (ended) return;
  // Must come before the headless return, since the recorded step is taken from this wait's end
  // whether or not time is really spent.
  if (!input_wakes) guess.timed_wait(until);
  if (input_wakes) menu_wait = true;
  if (options.headless) return;
  // Input may have ended the recorded wait early; the next clock reading shows when it was over.
  pace_until(input_wakes ? std::min(until, peek_clock()) : until);
}

pointer replay_pointer() {
  ++polls;
  if (pointer_run > 0) {
    --pointer_run;
    return last_pointer;
  }
  cursor* c = entry_of(pointer_stream);
  if (c == nullptr) return last_pointer;
  const std::uint8_t tag = c->byte();
  if (tag < pointer_step) {
    // This poll is the first of the run: tag 0x05 answers it and five more.
    pointer_run = tag & 0x3f;
  } else if (tag < pointer_jump) {
    // Three bits hold a move of -4 to 3: tag 0x65 has x field 4 and y field 5, so x stays and y
    // grows by 1.
    last_pointer.x = static_cast<std::int16_t>(last_pointer.x + ((tag >> 3) & 7) - 4);
    last_pointer.y = static_cast<std::int16_t>(last_pointer.y + (tag & 7) - 4);
  } else if (tag == pointer_long_repeat) {
    // This poll comes on top of the run: a varint of 35 leaves 99 more, 100 polls in all.
    pointer_run = c->varint() + short_repeat_limit;
  } else {
    last_pointer.buttons = tag & 7;
    last_pointer.x = static_cast<std::int16_t>(last_pointer.x + unzigzag(c->varint()));
    last_pointer.y = static_cast<std::int16_t>(last_pointer.y + unzigzag(c->varint()));
  }
  return last_pointer;
}

bool replay_key(std::uint8_t* byte) {
  for (;;) {
    if (key_misses > 0) {
      --key_misses;
      return false;
    }
    if (key_ready) {
      key_ready = false;
      *byte = key_byte;
      return true;
    }
    cursor* c = entry_of(key_stream);
    if (c == nullptr) return false;
    // Entry 7 is three misses, then a key. The byte is read ahead of its turn and waits in
    // key_byte; an even entry holds misses alone.
    const std::uint64_t v = c->varint();
    key_misses = v >> 1;
    key_ready = (v & 1) != 0;
    if (key_ready) key_byte = c->byte();
  }
}

bool replay_tap() {
  for (;;) {
    if (tap_misses > 0) {
      --tap_misses;
      return false;
    }
    if (tap_ready) {
      tap_ready = false;
      return true;
    }
    cursor* c = entry_of(tap_stream);
    if (c == nullptr) return false;
    const std::uint64_t v = c->varint();
    tap_misses = v >> 1;
    tap_ready = (v & 1) != 0;
  }
}

bool replay_close() {
  for (;;) {
    // An ended replay answers yes, so a program that asks is told to close.
    if (close_given || ended) return true;
    if (close_noes > 0) {
      --close_noes;
      return false;
    }
    if (close_ready) {
      close_given = true;
      return true;
    }
    cursor* c = entry_of(close_stream);
    if (c == nullptr) return true;
    const std::uint64_t v = c->varint();
    close_noes = v >> 1;
    close_ready = (v & 1) != 0;
  }
}

bool replay_drop(char* path, std::size_t size) {
  for (;;) {
    if (drop_misses > 0) {
      --drop_misses;
      return false;
    }
    if (drop_ready) {
      drop_ready = false;
      const std::size_t length = std::strlen(drop_path);
      // A path that does not fit is answered no, and the drop is used up all the same.
      if (path == nullptr || length >= size) return false;
      std::memcpy(path, drop_path, length + 1);
      return true;
    }
    cursor* c = entry_of(drop_stream);
    if (c == nullptr) return false;
    const std::uint64_t v = c->varint();
    drop_misses = v >> 1;
    drop_ready = (v & 1) != 0;
    if (drop_ready) {
      const std::uint64_t length = c->varint();
      const std::uint8_t* bytes = c->take(length);
      if (bytes == nullptr || length >= sizeof drop_path) return false;
      std::memcpy(drop_path, bytes, length);
      drop_path[length] = '\0';
    }
  }
}

namespace {

// The next event, which must be of kind tag; nullptr (the replay stopped) if not.
cursor* event_of(std::uint8_t tag) {
  cursor* c = entry_of(event_stream);
  if (c == nullptr) return nullptr;
  // The tag is consumed here, so the caller reads on from the entry's first field. Events share
  // one stream and must be asked for in their recorded order.
  if (c->byte() != tag) {
    out_of_step();
    return nullptr;
  }
  return c;
}

// Skips a noted name; whether it could be read.
bool skip_name(cursor& c) {
  const std::uint64_t length = c.varint();
  return c.take(length) != nullptr || length == 0;
}

}  // namespace

bool replay_mouse() {
  // A replay ended early still ends as a run with a mouse does.
  if (ended) return true;
  cursor* c = event_of(event_mouse);
  return c != nullptr && c->byte() == 1;
}

bool replay_picture(char* picture) {
  cursor* c = event_of(event_picture);
  if (c == nullptr) return false;
  const bool named = c->byte() == 1;
  // The name is read even when the flag says there was none, which leaves the stream at the next
  // event.
  const std::uint64_t length = c->varint();
  const std::uint8_t* bytes = c->take(length);
  if (!named || bytes == nullptr || length > name_limit) return false;
  std::memcpy(picture, bytes, length);
  picture[length] = '\0';
  return true;
}

std::uint32_t replay_seed(std::uint32_t seed) {
  cursor* c = event_of(event_seed);
  return c != nullptr ? static_cast<std::uint32_t>(c->varint()) : seed;
}

// Returns true on every path; *result stays 1 unless the whole entry decodes and its changes
// apply. A size of 0 leaves the canvas as it was.
bool replay_load(std::int16_t* result, std::uint8_t* canvas) {
  *result = 1;
  cursor* c = event_of(event_load);
  if (c == nullptr || !skip_name(*c)) return true;
  const std::int64_t recorded = unzigzag(c->varint());
  const std::uint64_t size = c->varint();
  const std::uint8_t* code = c->take(size);
  if (!c->ok || code == nullptr) return true;
  if (size > 0 && !apply_changes(code, size, canvas, page_size)) {
    out_of_step();
    return true;
  }
  *result = static_cast<std::int16_t>(recorded);
  return true;
}

bool replay_save(std::int16_t* result) {
  *result = 1;
  cursor* c = event_of(event_save);
  if (c == nullptr || !skip_name(*c)) return true;
  const std::int64_t recorded = unzigzag(c->varint());
  // Steps over the hash, which is not compared here.
  if (c->take(8) == nullptr) return true;
  *result = static_cast<std::int16_t>(recorded);
  // Failed saves count too, as they do for the reader's save_found. Setting ended directly prints
  // nothing, and a limit of 0 is never met because saves is at least 1 here.
  if (++saves == options.stop_after_save) ended = true;
  return true;
}

bool replay_shows_frames() {
  return active && !options.headless && !ended && !pace_skipping();
}

void replay_hold_frame(const std::uint8_t* pixels, const std::uint8_t* palette,
                       bool cursor) {
  // After the end no frame is kept, so later ones cannot replace the last one held.
  if (active && !options.headless && !ended) pace_hold_frame(pixels, palette, cursor);
}

void replay_hold_end() {
  // A record stopped at its size limit is reported as cut short too, not only one without an end
  // event.
  if (active && !options.headless)
    pace_hold_end(!found.ended || found.end_why != ended_at_way_out, guess.last);
}

bool replay_restart(std::uint64_t* to_us, int* speed) {
  return active && !options.headless && pace_restart(to_us, speed);
}

void set_frame_watch(void (*fn)()) { frame_watch = fn; }
std::uint64_t replay_active_us() { return active_us; }
long replay_polls() { return polls; }

void watch_frame() {
  // With no replay active every frame is passed on; a replay stops passing them once it has ended.
  if (frame_watch != nullptr && !(active && ended)) frame_watch();
}

}  // namespace duvo::session

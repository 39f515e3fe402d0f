// The replay in a window: the record's clock mapped onto the real one from an anchor
// (moved at each seek, speed change and pause), the user's keys looked at in short
// sleeps, and the window's title kept to the replay's time.
#include "sessions/replay_window.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "devices/real_device.h"
#include "kit/key_codes.h"
#include "kit/kit.h"

namespace duvo::session {
namespace {

int speed = 1;
std::uint64_t length = 0;
// The record's time at its start, and the real and record times of the anchor.
std::uint64_t record_start = 0, anchor_real = 0, anchor_record = 0;
bool started = false, paused = false, user_ended = false;
// Unseen up to this record time (from the start); no_skip when shown.
constexpr std::uint64_t no_skip = ~std::uint64_t{0};
std::uint64_t skip_until = no_skip, skip_asked = 0;
bool restart = false;
std::uint64_t restart_to = 0;
// A seek bar's seek not yet taken, a pause kept across the replay's start again, and
// whether the record's end is held (its length then known, should it be cut short).
bool seek_asked = false, resume_paused = false, end_held = false;
std::uint64_t seek_to = 0;
// The record's time now, as the last pace_to saw it.
std::uint64_t record_now = 0;
// The last frame presented while unseen, copied: the pages change as the run goes.
std::array<std::uint8_t, page_size> held_pixels;
std::array<std::uint8_t, 768> held_palette;
bool held_cursor = false, frame_held = false;
long shown_second = -1;

constexpr std::uint64_t seek_step_us = 10000000;
// How often a paced wait looks at the user's keys.
constexpr std::uint64_t user_look_us = 40000;

std::uint64_t at() { return record_now > record_start ? record_now - record_start : 0; }

void set_title(const char* state) {
  const unsigned long s = static_cast<unsigned long>(at() / 1000000);
  const unsigned long all = static_cast<unsigned long>(length / 1000000);
  char faster[16] = "";
  if (speed > 1) std::snprintf(faster, sizeof faster, " x%d", speed);
  // A record cut short does not know its length.
  char of[24] = "";
  if (length > 0) std::snprintf(of, sizeof of, " / %lu:%02lu", all / 60, all % 60);
  char title[128];
  std::snprintf(title, sizeof title, "%lu:%02lu%s%s%s - duvo replay", s / 60, s % 60,
                of, faster, state);
  real::device_set_title(title);
}

// The title, once a second and at every change of state.
void keep_title(bool changed) {
  const long second = static_cast<long>(at() / 1000000);
  if (!changed && second == shown_second) return;
  shown_second = second;
  set_title(paused ? ", paused" : "");
}

void anchor() {
  anchor_real = real::device_now_us();
  anchor_record = record_now;
}

void seek_back(std::uint64_t to) {
  restart = true;
  restart_to = to;
}

// The seek bar's seek, as the keys' are: a moment passed replays from the start.
void take_seek(bool held_end) {
  if (!seek_asked) return;
  seek_asked = false;
  if (seek_to < at()) {
    seek_back(seek_to);
    resume_paused = paused && !held_end;
  } else if (!held_end && seek_to > at()) {
    // The record's length (to the millisecond the bar knows) or past it is its end,
    // as End goes there.
    skip_until = length > 0 && seek_to / 1000 >= length / 1000
                     ? no_skip - 1
                     : record_start + std::min(seek_to, no_skip - 1 - record_start);
  }
}

// Space, Escape, the seek and speed keys and the close button; nothing else the
// user does reaches the replayed program.
void look_at_user(bool at_end) {
  std::uint8_t byte = 0;
  while (real::device_poll_key(&byte)) {
    if (byte == 0) {
      if (!real::device_poll_key(&byte)) break;
      if (byte == key_codes::left) {
        seek_back(at() > seek_step_us ? at() - seek_step_us : 0);
      } else if (byte == key_codes::home) {
        seek_back(0);
      } else if (!at_end && byte == key_codes::right) {
        skip_until = std::min(record_now + seek_step_us, no_skip - 1);
      } else if (!at_end && byte == key_codes::end) {
        skip_until = no_skip - 1;
      }
    } else if (byte == ' ' && !at_end) {
      paused = !paused;
      anchor();
      keep_title(true);
    } else if (byte == key_codes::escape) {
      user_ended = true;
    } else if ((byte == '+' || byte == '=' || byte == '-') && !at_end) {
      speed = byte == '-' ? std::max(1, speed / 2) : std::min(64, speed * 2);
      anchor();
      keep_title(true);
    }
  }
  // After the keys, so a pause typed with it is kept where the seek lands.
  take_seek(at_end);
  char path[256];
  while (real::device_take_dropped_file(path, sizeof path)) {
  }
  while (real::device_take_tap()) {
  }
  if (real::device_close_requested()) user_ended = true;
}

}  // namespace

void pace_begin(int asked_speed, std::uint64_t length_us, std::uint64_t skip_to_us) {
  speed = std::clamp(asked_speed, 1, 64);
  length = length_us;
  started = user_ended = restart = end_held = false;
  paused = resume_paused;
  resume_paused = false;
  record_start = anchor_real = anchor_record = record_now = 0;
  skip_asked = skip_to_us;
  // Unseen from the first frame when it is to skip (a seek back), not only once the
  // record's clock is read.
  skip_until = skip_to_us > 0 ? no_skip - 1 : no_skip;
  frame_held = false;
  shown_second = -1;
}

void pace_started(std::uint64_t start) {
  started = true;
  record_start = record_now = start;
  if (skip_asked > 0) skip_until = start + skip_asked;
  anchor();
  keep_title(true);
}

bool pace_skipping() { return skip_until != no_skip; }

void pace_hold_frame(const std::uint8_t* pixels, const std::uint8_t* palette,
                     bool cursor) {
  std::memcpy(held_pixels.data(), pixels, held_pixels.size());
  std::memcpy(held_palette.data(), palette, held_palette.size());
  held_cursor = cursor;
  frame_held = true;
}

// Shows the frame kept while unseen.
void show_held_frame() {
  if (frame_held)
    real::device_present(held_pixels.data(), held_palette.data(), held_cursor);
  frame_held = false;
}

bool pace_to(std::uint64_t t, std::uint64_t now) {
  if (!started) return true;
  record_now = now;
  for (;;) {
    if (pace_skipping()) {
      if (t < skip_until) return true;
      // The seek has come (here, wherever it was asked): show where it is and go on.
      skip_until = no_skip;
      show_held_frame();
      anchor();
      keep_title(true);
    }
    look_at_user(false);
    if (user_ended || restart) return false;
    if (pace_skipping()) continue;
    keep_title(false);
    const std::uint64_t now_real = real::device_now_us();
    const std::uint64_t ahead = t > anchor_record ? (t - anchor_record) / speed : 0;
    const std::uint64_t due = anchor_real + ahead;
    if (paused) {
      real::device_wait(now_real + user_look_us, false);
      continue;
    }
    if (now_real >= due) return true;
    // In short sleeps, so the user's keys are looked at often.
    real::device_wait(std::min(due, now_real + user_look_us), false);
  }
}

void pace_hold_end(bool cut_short, std::uint64_t now) {
  if (user_ended || restart) return;
  record_now = now;
  end_held = true;
  if (pace_skipping()) show_held_frame();
  skip_until = no_skip;
  set_title(cut_short ? ", cut short here (Escape closes)" : ", ended (Escape closes)");
  // Asleep until the user does something.
  constexpr std::uint64_t held_look_us = 1000000;
  for (;;) {
    // The pointer is read as any wait for the user reads it (a script that has run
    // out then asks to close); it moves nothing here.
    std::int16_t x = 0, y = 0, buttons = 0;
    real::device_pointer(&x, &y, &buttons);
    look_at_user(true);
    if (user_ended || restart) return;
    real::device_wait(real::device_now_us() + held_look_us, true);
  }
}

bool pace_restart(std::uint64_t* to_us, int* speed_now) {
  *to_us = restart_to;
  *speed_now = speed;
  return restart;
}

bool pace_user_ended() { return user_ended; }

void pace_seek(std::uint64_t to_us) {
  seek_asked = true;
  seek_to = to_us;
}

bool pace_seeking() { return seek_asked || pace_skipping(); }

bool pace_position(std::uint64_t* at_us, std::uint64_t* length_us) {
  *at_us = at();
  // A record cut short is as long as it has been played once it is at its end.
  *length_us = length > 0 ? length : end_held ? at() : 0;
  return started;
}

}  // namespace duvo::session

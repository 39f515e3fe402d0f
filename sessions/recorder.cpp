// The recorder's entries: each answer encoded into its stream, blocks written as
// they fill, the file synced at each save and finished at the way out.
#include "sessions/recorder.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "formats/change_codec.h"
#include "kit/device.h"
#include "kit/kit.h"
#include "sessions/session_store.h"
#include "sessions/session_writer.h"

namespace duvo::session {
namespace {

bool on = false;
// The file is made once the display has opened and a block is due: a run that never
// showed a window leaves no session behind.
bool file_made = false;
bool display_seen = false;
char dir_of_run[store_path_size] = {};
std::time_t run_start = 0;
bool paused = false;
// A close seen while paused, to be recorded when the load or save is over.
bool close_in_pause = false;
volatile std::sig_atomic_t signal_came = 0;
char path[store_path_size] = {};

clock_guess guess;
bool clock_started = false;
std::uint64_t first_now = 0, last_block_now = 0;
// A block is written at the first clock reading once the window shows, and then at
// least this often, so a crash loses at most the last two seconds.
constexpr std::uint64_t block_period_us = 2000000;

pointer last_pointer;
std::uint64_t pointer_run = 0;
std::uint64_t key_misses = 0, close_noes = 0, drop_misses = 0, tap_misses = 0;
bool close_told = false;

std::array<std::uint8_t, page_size> changes;
std::array<std::uint8_t, max_encoded_changes(page_size)> change_code;

// Room beyond an entry for the counts that end a block.
constexpr std::size_t block_end_room = 32;

void put(stream s, const std::uint8_t* bytes, std::size_t size) {
  writer_put(s, bytes, size);
}
void put_byte(stream s, std::uint8_t b) { put(s, &b, 1); }
void put_number(stream s, std::uint64_t v) {
  std::uint8_t out[10];
  put(s, out, put_varint(out, v));
}

void put_pointer_run() {
  while (pointer_run > 0) {
    if (pointer_run <= short_repeat_limit) {
      put_byte(pointer_stream,
               static_cast<std::uint8_t>(pointer_repeat | (pointer_run - 1)));
      pointer_run = 0;
    } else {
      const std::uint64_t n = pointer_run < count_limit ? pointer_run : count_limit - 1;
      put_byte(pointer_stream, pointer_long_repeat);
      put_number(pointer_stream, n - (short_repeat_limit + 1));
      pointer_run -= n;
    }
  }
}

void stop(end_reason why);

// Makes the session file, keeping what was gathered; says so once when it cannot.
bool make_file() {
  file_made = true;
  const int error = new_session_file(dir_of_run, run_start, path);
  if (error != 0) {
    std::fprintf(stderr, "duvo: this run is not recorded: cannot write to %s: %s\n",
                 dir_of_run, std::strerror(error));
    path[0] = '\0';
    on = false;
    return false;
  }
  prune_sessions(dir_of_run, path);
  return true;
}

// A write or sync that failed (a full disk, a failing one) ends the record, said once
// with the file and the reason; the painting goes on.
void give_up() {
  std::fprintf(stderr, "duvo: this run is recorded no further: cannot write %s: %s\n",
               path, std::strerror(writer_error()));
  writer_close();
  on = false;
}

// Writes the gathered block, with the counts still running, once the file would
// stay within its limit; else ends the record there.
void write_block() {
  put_pointer_run();
  if (key_misses > 0) put_number(key_stream, key_misses * 2);
  if (!close_told && close_noes > 0) put_number(close_stream, close_noes * 2);
  if (drop_misses > 0) put_number(drop_stream, drop_misses * 2);
  if (tap_misses > 0) put_number(tap_stream, tap_misses * 2);
  key_misses = close_noes = drop_misses = tap_misses = 0;
  if (!file_made && !make_file()) return;
  if (!writer_flush()) {
    give_up();
    return;
  }
  // A device whose files live in memory (the page) carries the block to its lasting
  // storage too, so a closed tab keeps the run up to here.
  device_keep_file(path);
}

// Makes room in stream s for an entry of size bytes, writing a block first if need be.
bool room_for(stream s, std::size_t size) {
  if (!on) return false;
  if (!writer_room(s, size + block_end_room)) write_block();
  if (on && writer_size() + session_block_bytes > session_bytes_limit) {
    stop(ended_at_size_limit);
  }
  return on;
}

void put_end(end_reason why) {
  put_byte(event_stream, event_end);
  put_number(event_stream, clock_started ? guess.last - first_now : 0);
  put_byte(event_stream, why);
}

void stop(end_reason why) {
  // The end always fits: every stream keeps room for it.
  put_end(why);
  write_block();
  if (on && !writer_sync()) give_up();
  writer_close();
  on = false;
  if (why == ended_at_size_limit) {
    std::fprintf(stderr,
                 "duvo: this run's record reached its limit of %llu MiB; painting goes "
                 "on unrecorded\n",
                 static_cast<unsigned long long>(session_bytes_limit >> 20));
  }
}

// A signal's close is recorded by the first answer after it.
bool active() {
  if (!on || paused) return false;
  if (signal_came != 0 && !close_told && room_for(close_stream, 10)) {
    put_number(close_stream, close_noes * 2 + 1);
    close_noes = 0;
    close_told = true;
  }
  return on;
}

void put_name(const char* name) {
  const std::size_t length = name == nullptr ? 0 : std::strlen(name);
  const std::size_t kept = length < name_limit ? length : name_limit;
  put_number(event_stream, kept);
  put(event_stream, reinterpret_cast<const std::uint8_t*>(name), kept);
}

}  // namespace

void start_recording(const char* dir) {
  finish_recording();
  paused = close_in_pause = close_told = clock_started = false;
  file_made = display_seen = false;
  signal_came = 0;
  guess = {};
  last_pointer = {};
  pointer_run = key_misses = close_noes = drop_misses = tap_misses = 0;
  path[0] = '\0';
  writer_discard();
  run_start = std::time(nullptr);
  on = std::snprintf(dir_of_run, sizeof dir_of_run, "%s", dir) <
       static_cast<int>(sizeof dir_of_run);
}

void record_display_opened() { display_seen = true; }

void finish_recording() {
  if (!on) {
    writer_close();
    return;
  }
  paused = false;
  if (!display_seen && !file_made) {
    // Nothing was shown: nothing is kept.
    on = false;
    writer_discard();
    return;
  }
  active();
  if (!room_for(event_stream, 32)) return;
  stop(ended_at_way_out);
}

bool recording() { return on; }
const char* recording_path() { return path; }

void record_flush() {
  if (!active() || (!display_seen && !file_made)) return;
  write_block();
}

void record_clock(std::uint64_t now) {
  if (!active() || !room_for(clock_stream, 10)) return;
  if (!clock_started) {
    clock_started = true;
    first_now = last_block_now = now;
  }
  put_number(clock_stream, zigzag(static_cast<std::int64_t>(now - guess.expected())));
  guess.read(now);
  if (!file_made && display_seen) {
    last_block_now = now;
    write_block();
  } else if (file_made && now - last_block_now >= block_period_us) {
    last_block_now = now;
    write_block();
  }
}

void record_wait(std::uint64_t until, bool input_wakes) {
  if (!active()) return;
  if (!input_wakes) guess.timed_wait(until);
}

void record_pointer(const pointer& p) {
  if (!active()) return;
  if (p == last_pointer && pointer_run + 1 < count_limit) {
    ++pointer_run;
    return;
  }
  if (!room_for(pointer_stream, 32)) return;
  put_pointer_run();
  const int dx = p.x - last_pointer.x, dy = p.y - last_pointer.y;
  if (p.buttons == last_pointer.buttons && dx >= -4 && dx <= 3 && dy >= -4 && dy <= 3) {
    put_byte(pointer_stream,
             static_cast<std::uint8_t>(pointer_step | (dx + 4) << 3 | (dy + 4)));
  } else {
    put_byte(pointer_stream, static_cast<std::uint8_t>(pointer_jump | (p.buttons & 7)));
    put_number(pointer_stream, zigzag(dx));
    put_number(pointer_stream, zigzag(dy));
  }
  last_pointer = p;
}

void record_key(bool taken, std::uint8_t byte) {
  if (!active()) return;
  if (!taken) {
    ++key_misses;
    return;
  }
  if (!room_for(key_stream, 12)) return;
  put_number(key_stream, key_misses * 2 + 1);
  put_byte(key_stream, byte);
  key_misses = 0;
}

void record_tap(bool tapped) {
  if (!active()) return;
  if (!tapped) {
    ++tap_misses;
    return;
  }
  if (!room_for(tap_stream, 10)) return;
  put_number(tap_stream, tap_misses * 2 + 1);
  tap_misses = 0;
}

bool record_close(bool yes) {
  if (paused) {
    close_in_pause = close_in_pause || yes;
    return yes;
  }
  const bool signalled = signal_came != 0;
  if (!active() || close_told) return yes || signalled;
  if (!yes) {
    ++close_noes;
    return false;
  }
  if (room_for(close_stream, 10)) {
    put_number(close_stream, close_noes * 2 + 1);
    close_noes = 0;
    close_told = true;
  }
  return true;
}

void record_drop(bool taken, const char* dropped) {
  if (!active()) return;
  if (!taken) {
    ++drop_misses;
    return;
  }
  const std::size_t length = std::strlen(dropped);
  if (length >= name_limit || !room_for(drop_stream, length + 24)) return;
  put_number(drop_stream, drop_misses * 2 + 1);
  put_number(drop_stream, length);
  put(drop_stream, reinterpret_cast<const std::uint8_t*>(dropped), length);
  drop_misses = 0;
}

void record_mouse(bool present) {
  if (!active() || !room_for(event_stream, 2)) return;
  put_byte(event_stream, event_mouse);
  put_byte(event_stream, present ? 1 : 0);
}

void record_seed(std::uint32_t seed) {
  if (!active() || !room_for(event_stream, 12)) return;
  put_byte(event_stream, event_seed);
  put_number(event_stream, seed);
}

void record_picture(const char* name) {
  if (!active() || !room_for(event_stream, name_limit + 16)) return;
  put_byte(event_stream, event_picture);
  put_byte(event_stream, name != nullptr ? 1 : 0);
  put_name(name);
}

void record_pause() {
  if (on) paused = true;
}

// The pause is over; a close seen meanwhile is asked for by the next question.
void end_pause() {
  paused = false;
  if (close_in_pause && active() && !close_told && room_for(close_stream, 10)) {
    put_number(close_stream, close_noes * 2 + 1);
    close_noes = 0;
    close_told = true;
  }
  close_in_pause = false;
}

void record_load(const char* name, std::int16_t result, const std::uint8_t* before,
                 const std::uint8_t* after) {
  end_pause();
  if (!active()) return;
  for (int i = 0; i < page_size; ++i) changes[i] = before[i] ^ after[i];
  const std::size_t size =
      encode_changes(changes.data(), page_size, change_code.data(), change_code.size());
  if (!room_for(event_stream, size + name_limit + 32)) return;
  put_byte(event_stream, event_load);
  put_name(name);
  put_number(event_stream, zigzag(result));
  put_number(event_stream, size);
  put(event_stream, change_code.data(), size);
}

void record_save(const char* name, std::int16_t result, std::uint64_t hash) {
  end_pause();
  if (!active() || !room_for(event_stream, name_limit + 32)) return;
  put_byte(event_stream, event_save);
  put_name(name);
  put_number(event_stream, zigzag(result));
  std::uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(hash >> (8 * i));
  put(event_stream, bytes, 8);
  // A save is a moment worth keeping: what led to it reaches the disk now.
  write_block();
  if (on && !writer_sync()) give_up();
}

void record_signal() { signal_came = 1; }

}  // namespace duvo::session

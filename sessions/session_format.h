// The session file, as the writer writes it and the reader reads it (the man page
// describes it for other programs):
//
//   header   8 bytes magic, u16 version, u16 flags (0), u64 start (Unix seconds),
//            all little-endian;
//   blocks   u32 payload size, u32 check (the low half of byte_hash of the payload),
//            then the payload: seven varint stream sizes, then the seven streams.
//
// Each stream holds one kind of answer in the order the program asked for it, so a
// replay takes each from its own stream; a block holds every answer of one stretch of
// the run. Numbers are LEB128 varints, signed ones zigzagged.
//
// One file replays alike in every build (the desktop's and the page's, whose
// WebAssembly has 32-bit longs and pointers): the program's parts compute in
// fixed-width integers (std::int16_t, std::uint32_t and so on), never in long or
// size_t beyond counts that stay small; the one random generator is the program's own
// 32-bit one, seeded from the record; the only floating-point sums (the sprays'
// offsets) are of halves and quarters of small integers, exact in a double, with no
// library maths and no fused multiply-add (-ffp-contract=off); and the order of
// events is the program's own, since each kind of answer is taken from its stream
// as the program asks, however a device delivered it. Each build's own answers (the
// page's pointer events, its clock) are recorded as answers, never worked out again.
// Only the run's own steps are in the record: a copy of the canvas the page asks for
// (its Copy and Share) is written outside it, so a replay, asked for none, meets
// the same saves and pauses in the same order.
// tests/sessions/cross_build/ records a table of runs with one build and replays it
// with the other, frame for frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "state/budgets.h"

namespace duvo::session {

constexpr std::array<std::uint8_t, 8> magic = {0x7f, 'D', 'U', 'V', 'O', 'R', 'E', 'C'};
constexpr std::uint16_t version = 1;
constexpr std::size_t header_bytes = 20;
constexpr std::size_t block_header_bytes = 8;

// The streams, in their order in a block.
enum stream : int {
  // Each clock reading, as the difference from the one expected: the last reading,
  // or the end of a timed wait made since.
  clock_stream,
  // Pointer polls: runs of unchanged ones counted, small moves in one byte.
  pointer_stream,
  // Key reads (taken or glanced at): varint(misses * 2 + 1) then the byte, or
  // varint(misses * 2) for misses that end a block.
  key_stream,
  // Close questions: varint(noes * 2 + 1) at the first yes, varint(noes * 2) ending
  // a block; after a yes every answer is yes.
  close_stream,
  // Dropped-file questions: as keys, with varint length and the path for a yes.
  drop_stream,
  // Tap questions (a finger or pen lifted): varint(misses * 2 + 1) at each tap,
  // varint(misses * 2) ending a block.
  tap_stream,
  // Everything else, tagged: the seed, the mouse, each load and save, the end.
  event_stream,
  stream_count
};

// What each stream may hold in one block: room for its largest entry many times
// over, the events for one load of a whole page changed and a long name.
constexpr std::array<std::size_t, stream_count> stream_capacity = {
    32 * 1024, 16 * 1024, 4 * 1024, 1024, 9 * 1024, 1024, 100 * 1024};
constexpr std::size_t largest_payload = stream_count * 10 + 32 * 1024 + 16 * 1024 +
                                        4 * 1024 + 1024 + 9 * 1024 + 1024 + 100 * 1024;
static_assert(largest_payload + block_header_bytes <= session_block_bytes);

// Pointer entries, by their first byte.
constexpr std::uint8_t pointer_repeat = 0x00;       // 00nnnnnn: n + 1 more of the last
constexpr std::uint8_t pointer_step = 0x40;         // 01xxxyyy: moved by x - 4, y - 4
constexpr std::uint8_t pointer_jump = 0x80;         // 10000bbb: buttons, then dx, dy
constexpr std::uint8_t pointer_long_repeat = 0xc0;  // then varint (n - 65)
constexpr int short_repeat_limit = 64;

// Event tags.
enum event : std::uint8_t {
  event_seed = 1,     // varint seed
  event_mouse = 2,    // one byte: whether there is a mouse
  event_load = 3,     // name, zigzag result, varint size, the change code
  event_save = 4,     // name, zigzag result, u64 hash
  event_end = 5,      // varint length of the run in µs, one byte why (end_reason)
  event_picture = 6,  // the picture named at start: one byte whether, then its name
};

enum end_reason : std::uint8_t { ended_at_way_out = 0, ended_at_size_limit = 1 };

// The longest name a load or save notes, and a dropped path.
constexpr std::size_t name_limit = 4096;
// No honest count or clock step comes near these.
constexpr std::uint64_t count_limit = std::uint64_t{1} << 40;
constexpr std::uint64_t clock_step_limit = std::uint64_t{1} << 42;

constexpr std::uint64_t zigzag(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
constexpr std::int64_t unzigzag(std::uint64_t v) {
  return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

// Bytes that know where they end: a read past the end, or a varint longer than ten
// bytes, reads 0 and marks the cursor bad, so nothing is ever read beyond.
struct cursor {
  const std::uint8_t* at = nullptr;
  const std::uint8_t* end = nullptr;
  bool ok = true;

  bool done() const { return at == end; }
  std::size_t left() const { return static_cast<std::size_t>(end - at); }
  std::uint8_t byte() {
    if (at == end) {
      ok = false;
      return 0;
    }
    return *at++;
  }
  std::uint64_t varint() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 70; shift += 7) {
      const std::uint8_t b = byte();
      if (!ok) return 0;
      if (shift == 63 && b > 1) break;
      v |= std::uint64_t{b & 0x7fu} << shift;
      if ((b & 0x80) == 0) return v;
    }
    ok = false;
    return 0;
  }
  // size bytes from here, or nullptr (and the cursor bad) when fewer are left.
  const std::uint8_t* take(std::size_t size) {
    if (size > left()) {
      ok = false;
      return nullptr;
    }
    const std::uint8_t* p = at;
    at += size;
    return p;
  }
};

// Appends a varint to out (room for ten bytes); returns the bytes written.
inline std::size_t put_varint(std::uint8_t* out, std::uint64_t v) {
  std::size_t n = 0;
  while (v >= 0x80) {
    out[n++] = static_cast<std::uint8_t>(v | 0x80);
    v >>= 7;
  }
  out[n++] = static_cast<std::uint8_t>(v);
  return n;
}

// The clock reading a replay expects next, kept alike by recorder and replayer.
struct clock_guess {
  std::uint64_t last = 0;
  std::uint64_t wait_end = 0;
  bool waited = false;

  std::uint64_t expected() const { return waited && wait_end > last ? wait_end : last; }
  void timed_wait(std::uint64_t until) {
    waited = true;
    wait_end = until;
  }
  void read(std::uint64_t now) {
    last = now;
    waited = false;
  }
};

// A pointer answer.
struct pointer {
  std::int16_t x = 0, y = 0, buttons = 0;
  bool operator==(const pointer&) const = default;
};

}  // namespace duvo::session

// The session file's reader: every size checked against what the file and the
// budgets allow before it is used, every entry checked once before a replay starts.
#include "sessions/session_reader.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "formats/byte_hash.h"
#include "formats/change_codec.h"
#include "formats/regular_file.h"
#include "kit/kit.h"

namespace duvo::session {
namespace {

// Reads a session file one block at a time into a single buffer, with one cursor per stream
// pointing into it. reader_open runs through the whole file first, checking each entry and filling
// the summary, then goes back to the first block. reader_next_block reads the same blocks again
// for the replay, repeating the size and hash checks but not those of the entries. Each read
// overwrites the buffer, so pointers taken from one block must not be used after the next is read.
std::FILE* file = nullptr;
long first_block_at = 0;
std::array<std::uint8_t, session_block_bytes> payload;
std::array<cursor, stream_count> streams;
// A page to try each load's changes on.
std::array<std::uint8_t, page_size> scratch;

// Starts at the highest byte: 34 12 (hex) gives 0x12, then 0x1234.
std::uint64_t get_le(const std::uint8_t* at, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | at[i];
  return v;
}

// Reads the next block; 1 read, 0 no more, -1 a block cut short or nonsense.
int read_block() {
  std::array<std::uint8_t, block_header_bytes> head;
  const std::size_t got = std::fread(head.data(), 1, head.size(), file);
  // Only an end of file exactly between blocks is a proper end; one to seven header bytes make a
  // broken block.
  if (got == 0 && std::feof(file)) return 0;
  if (got != head.size()) return -1;
  const std::uint64_t size = get_le(head.data(), 4);
  // Must come before the read into payload, whose room is fixed. Size 0 is refused because even a
  // block of empty streams has its seven sizes.
  if (size == 0 || size > largest_payload) return -1;
  if (std::fread(payload.data(), 1, size, file) != size) return -1;
  if (static_cast<std::uint32_t>(byte_hash(byte_hash_start, payload.data(), size)) !=
      get_le(head.data() + 4, 4)) {
    return -1;
  }
  cursor whole{payload.data(), payload.data() + size};
  std::array<std::uint64_t, stream_count> sizes;
  std::uint64_t total = 0;
  for (int s = 0; s < stream_count; ++s) {
    sizes[s] = whole.varint();
    if (!whole.ok || sizes[s] > stream_capacity[s]) return -1;
    total += sizes[s];
  }
  // The streams must fill the rest exactly: sizes 3, 0, 2, 0, 0, 0, 10 take seven bytes and leave
  // 15, so the payload must be 22 bytes. The cap on each size keeps the sum small.
  if (total != whole.left()) return -1;
  for (int s = 0; s < stream_count; ++s) {
    const std::uint8_t* at = whole.take(sizes[s]);
    streams[s] = {at, at + sizes[s]};
  }
  return 1;
}

void append_name(char* list, std::size_t size, const std::uint8_t* name,
                 std::size_t n) {
  std::size_t used = std::strlen(list);
  if (used >= size - 4 && std::strcmp(list + used - 3, "...") == 0) return;
  // A name after the first also needs two bytes for its separator.
  const std::size_t need = n + (used > 0 ? 2 : 0);
  if (used + need + 4 >= size) {
    std::snprintf(list + used, size - used, "%s", used > 0 ? ", ..." : "...");
    return;
  }
  if (used > 0) {
    std::memcpy(list + used, ", ", 2);
    used += 2;
  }
  // Each byte replaced becomes one question mark, so the length reckoned in need still holds.
  // Bytes from 0x80 up pass unchanged, which keeps UTF-8 names readable.
  for (std::size_t i = 0; i < n; ++i) {
    // Only what a terminal shows plainly goes into the list.
    list[used++] =
        name[i] >= 0x20 && name[i] != 0x7f ? static_cast<char>(name[i]) : '?';
  }
  list[used] = '\0';
}

// The state a check carries from block to block.
struct check_state {
  // Followed from block to block, because steps and jumps are relative; it starts at 0, 0 as the
  // replayer's last_pointer does.
  pointer at;
  bool close_told = false;
  bool ended = false;
};

// Checks the key, close and drop streams, which share the count of noes with the yes in the low
// bit. What follows a yes differs: nothing for a close, a length and path for a drop, one byte for
// a key.
bool check_counted(cursor& c, check_state& st, bool close, bool drop) {
  while (!c.done()) {
    // Nothing may follow a yes, in this block or a later one: the replayer reads no close entry
    // after it, so one left over would stop the replay as out of step.
    if (close && st.close_told) return false;
    const std::uint64_t v = c.varint();
    if (!c.ok || (v >> 1) >= count_limit) return false;
    if ((v & 1) == 0) continue;
    if (close) {
      st.close_told = true;
    } else if (drop) {
      const std::uint64_t length = c.varint();
      // A length equal to name_limit is refused, as replay_drop needs a byte for the terminator.
      if (!c.ok || length >= name_limit || c.take(length) == nullptr) return false;
    } else {
      c.byte();
    }
    if (!c.ok) return false;
  }
  return true;
}

// Decodes as replay_pointer does and follows the position, so that a replay's pointer stays on the
// screen. At x = 2, a step of -4 would give -2 and the record is refused.
bool check_pointers(cursor& c, check_state& st) {
  while (!c.done()) {
    const std::uint8_t tag = c.byte();
    int dx = 0, dy = 0;
    if (tag < pointer_step) continue;
    if (tag < pointer_jump) {
      dx = ((tag >> 3) & 7) - 4;
      dy = (tag & 7) - 4;
    } else if ((tag & 0xf8) == pointer_jump) {
      const std::int64_t jx = unzigzag(c.varint()), jy = unzigzag(c.varint());
      // Bounded before the narrowing to int, so a huge jump cannot wrap round to a position on the
      // screen.
      if (!c.ok || jx < -screen_width || jx > screen_width || jy < -screen_height ||
          jy > screen_height) {
        return false;
      }
      dx = static_cast<int>(jx);
      dy = static_cast<int>(jy);
      st.at.buttons = tag & 7;
    } else if (tag == pointer_long_repeat) {
      if (c.varint() >= count_limit || !c.ok) return false;
      continue;
    } else {
      return false;
    }
    const int x = st.at.x + dx, y = st.at.y + dy;
    if (x < 0 || x >= screen_width || y < 0 || y >= screen_height) return false;
    st.at.x = static_cast<std::int16_t>(x);
    st.at.y = static_cast<std::int16_t>(y);
  }
  return true;
}

bool check_events(cursor& c, check_state& st, summary& out, bool look,
                  std::uint64_t hash) {
  while (!c.done()) {
    // The end event must be the last: an event after it makes the record bad.
    if (st.ended) return false;
    switch (c.byte()) {
      case event_seed:
        if (c.varint() > 0xffffffffu) return false;
        break;
      case event_mouse:
        if (c.byte() > 1) return false;
        break;
      case event_picture: {
        if (c.byte() > 1) return false;
        const std::uint64_t length = c.varint();
        if (!c.ok || length > name_limit || c.take(length) == nullptr) return false;
        break;
      }
      case event_load:
      case event_save: {
        // The tag has just been consumed, so it is the byte before the cursor.
        const bool load = c.at[-1] == event_load;
        const std::uint64_t length = c.varint();
        if (!c.ok || length > name_limit) return false;
        const std::uint8_t* name = c.take(length);
        const std::int64_t result = unzigzag(c.varint());
        if (!c.ok || result < 0 || result > 2) return false;
        if (load) {
          const std::uint64_t size = c.varint();
          if (!c.ok || size > max_encoded_changes(page_size)) return false;
          const std::uint8_t* code = c.take(size);
          // Tried on the scratch page just to learn whether the code applies, so that a bad one is
          // refused before a replay touches the canvas.
          if (code == nullptr || (size > 0 && !apply_changes(code, size, scratch.data(),
                                                             scratch.size()))) {
            return false;
          }
          ++out.loads;
          if (result == 0) append_name(out.loaded, sizeof out.loaded, name, length);
        } else {
          const std::uint8_t* bytes = c.take(8);
          if (bytes == nullptr) return false;
          ++out.saves;
          if (result == 0) {
            ++out.pictures_saved;
            append_name(out.saved, sizeof out.saved, name, length);
            // The number counts failed saves as well, which is how replay_save counts towards
            // stop_after_save. If several saves match, the last one stands.
            if (look && get_le(bytes, 8) == hash) out.save_found = out.saves;
          }
        }
        break;
      }
      case event_end:
        out.length_us = c.varint();
        out.end_why = c.byte();
        if (out.end_why > ended_at_size_limit) return false;
        st.ended = out.ended = true;
        break;
      default:
        return false;
    }
    // A field missing at the stream's end reads as 0 and may pass the range checks above; this
    // catches it.
    if (!c.ok) return false;
  }
  return true;
}

// A tap has no data after its count, so the number is all there is to check.
bool check_taps(cursor& c) {
  while (!c.done()) {
    if (c.varint() >> 1 >= count_limit || !c.ok) return false;
  }
  return true;
}

bool check_clock(cursor& c) {
  while (!c.done()) {
    const std::uint64_t v = c.varint();
    // Zigzag doubles a step, hence twice the limit: steps from -2^42 to 2^42 - 1 pass, about 50
    // days in microseconds. Whether the clock runs backwards is left to replay_clock, which knows
    // the waits.
    if (!c.ok || v >= 2 * clock_step_limit) return false;
  }
  return true;
}

}  // namespace

// Looks at the magic alone, so reader_open may still refuse the file for its version or its
// blocks.
bool starts_a_session(const char* path) {
  std::int16_t opened = 0;
  std::FILE* head_file = open_regular_stream(path, &opened);
  if (head_file == nullptr) return false;
  std::uint8_t head[magic.size()];
  const bool session = std::fread(head, 1, sizeof head, head_file) == sizeof head &&
                       std::memcmp(head, magic.data(), sizeof head) == 0;
  std::fclose(head_file);
  return session;
}

bool reader_open(const char* path, summary* found, bool look_for_hash,
                 std::uint64_t wanted_hash) {
  reader_close();
  *found = summary{};
  // Only a regular file, opened without waiting: a FIFO named on the command line,
  // or lying among the kept sessions, never holds a replay or the list.
  std::int16_t opened = 0;
  // Cleared so that an older error is not reported as this one's; EIO is given when the open sets
  // none.
  errno = 0;
  file = open_regular_stream(path, &opened);
  if (file == nullptr) {
    found->refused = opened == 2 ? not_regular : cannot_open;
    found->open_error = errno != 0 ? errno : EIO;
    return false;
  }
  // Set ahead of the checks, so the failures below report it unless a later line changes it.
  found->refused = not_session;
  std::array<std::uint8_t, header_bytes> header;
  if (std::fread(header.data(), 1, header.size(), file) != header.size() ||
      std::memcmp(header.data(), magic.data(), magic.size()) != 0 ||
      get_le(header.data() + 8, 2) != version || get_le(header.data() + 10, 2) != 0) {
    reader_close();
    return false;
  }
  found->start = static_cast<std::int64_t>(get_le(header.data() + 12, 8));
  first_block_at = static_cast<long>(header.size());
  check_state st;
  for (;;) {
    const int read = read_block();
    if (read == 0) break;
    // The checks use up the cursors as they go. A block after the end event, or one broken
    // partway, refuses the whole file; a file that stops between blocks without an end event is
    // accepted, with found->ended false.
    const bool good =
        read > 0 && !st.ended && check_clock(streams[clock_stream]) &&
        check_pointers(streams[pointer_stream], st) &&
        check_counted(streams[key_stream], st, false, false) &&
        check_counted(streams[close_stream], st, true, false) &&
        check_counted(streams[drop_stream], st, false, true) &&
        check_taps(streams[tap_stream]) &&
        check_events(streams[event_stream], st, *found, look_for_hash, wanted_hash);
    if (!good) {
      reader_close();
      return false;
    }
    ++found->blocks;
  }
  // A run that recorded nothing has nothing to replay.
  if (found->blocks == 0) found->refused = empty_session;
  // Going back also clears the end-of-file mark. The cursors still belong to the last block, so
  // the caller must call reader_next_block before taking an answer.
  if (found->blocks == 0 || std::fseek(file, first_block_at, SEEK_SET) != 0) {
    reader_close();
    return false;
  }
  found->refused = accepted;
  return true;
}

bool reader_next_block() {
  if (file == nullptr) return false;
  if (read_block() == 1) return true;
  // A failed read may have overwritten part of the payload, so the cursors into it are emptied.
  for (cursor& c : streams) c = {};
  return false;
}

// Hands out the shared cursor itself: reading through it moves the stream on for the next caller,
// and a look ahead needs a copy.
cursor& reader_stream(stream s) { return streams[s]; }

// May be called with no file open, as reader_open does at its start.
void reader_close() {
  if (file != nullptr) std::fclose(file);
  file = nullptr;
  for (cursor& c : streams) c = {};
}

}  // namespace duvo::session

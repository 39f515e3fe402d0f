// The history is a ring of step records over a ring of bytes. Each step keeps the
// XOR of its rectangle before and after, so one code serves undo and redo; a step
// is written whole where it fits, the oldest steps giving way.
#include "shell/undo_history.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "kit/kit.h"
#include "formats/change_codec.h"

namespace duvo {
namespace {

struct step_record {
  std::size_t offset, size;  // its code in the byte ring
  std::int16_t minx, maxy;   // the rectangle's lower-left pixel, as blocks place it
  std::int16_t width, height;
};

// The largest code one step can need: a whole page of changes.
constexpr std::size_t largest_code = max_encoded_changes(page_size);
static_assert(largest_code <= undo_budget_bytes);

std::array<std::uint8_t, undo_budget_bytes> codes;
std::size_t budget = undo_budget_bytes;

std::array<step_record, undo_depth> steps;
int oldest = 0;  // ring index of the oldest step
int kept = 0;    // steps kept
int done = 0;    // of those, the steps the canvas has taken (the rest are undone)

// The canvas at begin_step, and room for a page or a rectangle of it, both in the
// layout of the kit's block operations.
std::array<std::uint8_t, page_size> before;
std::array<std::uint8_t, page_size> work;
bool step_begun = false;

step_record& step_at(int i) { return steps[(oldest + i) % undo_depth]; }

void drop_oldest() {
  oldest = (oldest + 1) % undo_depth;
  --kept;
  done = std::max(done - 1, 0);
}

bool overlaps(const step_record& r, std::size_t from, std::size_t to) {
  return r.offset < to && r.offset + r.size > from;
}

// Where a new code of up to need bytes goes: after the newest step, or at the start
// of the ring when it does not fit before the end, or when the start is free (so
// the memory touched stays near what the kept steps take). Every step in the way is
// older than the rest, so the oldest go first.
std::size_t make_room(std::size_t need) {
  std::size_t at = kept > 0 ? step_at(kept - 1).offset + step_at(kept - 1).size : 0;
  const bool start_free = kept > 0 && step_at(0).offset <= step_at(kept - 1).offset &&
                          step_at(0).offset >= need;
  const bool wraps = at + need > budget || start_free;
  while (kept > 0) {
    const step_record& r = step_at(0);
    const bool in_way = wraps ? overlaps(r, at, budget) || overlaps(r, 0, need)
                              : overlaps(r, at, at + need);
    if (!in_way) break;
    drop_oldest();
  }
  return wraps ? 0 : at;
}

// XORs the step's code into its rectangle of the canvas.
bool apply(const step_record& r) {
  const auto n = static_cast<std::size_t>(r.width) * r.height;
  move_to(r.minx, r.maxy);
  get_block(work.data(), r.width, r.height);
  if (!apply_changes(codes.data() + r.offset, r.size, work.data(), n)) return false;
  put_block(work.data(), r.width, r.height);
  return true;
}

}  // namespace

void begin_step() {
  move_to(0, screen_height - 1);
  get_block(before.data(), screen_width, screen_height);
  step_begun = true;
}

bool end_step() {
  if (!step_begun) return false;
  step_begun = false;
  move_to(0, screen_height - 1);
  get_block(work.data(), screen_width, screen_height);

  // The rectangle of changed pixels, in rows of the block layout (bottom row first).
  int top = -1, bottom = -1, left = screen_width, right = -1;
  for (int r = 0; r < screen_height; ++r) {
    const std::uint8_t* now = work.data() + r * screen_width;
    const std::uint8_t* was = before.data() + r * screen_width;
    if (std::memcmp(now, was, screen_width) == 0) continue;
    int first = 0, last = screen_width - 1;
    while (now[first] == was[first]) ++first;
    while (now[last] == was[last]) --last;
    if (top < 0) top = r;
    bottom = r;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (top < 0) return false;

  // The changes, row after row of the rectangle, packed at the front of work: each
  // is written no later than it is read.
  const int width = right - left + 1, height = bottom - top + 1;
  std::size_t n = 0;
  for (int r = top; r <= bottom; ++r) {
    for (int x = left; x <= right; ++x) {
      const std::size_t i = static_cast<std::size_t>(r) * screen_width + x;
      work[n++] = static_cast<std::uint8_t>(work[i] ^ before[i]);
    }
  }

  kept = done;  // a new step: what could have been redone is gone
  if (kept == undo_depth) drop_oldest();
  const std::size_t need = max_encoded_changes(n);
  const std::size_t at = make_room(need);
  const std::size_t size = encode_changes(work.data(), n, codes.data() + at, need);
  if (size == 0) {
    // Cannot happen by max_encoded_changes; without this step, no older one could
    // be undone exactly either.
    clear_undo_history();
    return false;
  }
  step_at(kept) = {at,
                   size,
                   static_cast<std::int16_t>(left),
                   static_cast<std::int16_t>(screen_height - 1 - top),
                   static_cast<std::int16_t>(width),
                   static_cast<std::int16_t>(height)};
  ++kept;
  done = kept;
  return true;
}

bool undo_step() {
  if (done == 0) return false;
  if (!apply(step_at(done - 1))) {
    clear_undo_history();
    return false;
  }
  --done;
  return true;
}

bool redo_step() {
  if (done == kept) return false;
  if (!apply(step_at(done))) {
    clear_undo_history();
    return false;
  }
  ++done;
  return true;
}

bool can_undo() { return done > 0; }
bool can_redo() { return done < kept; }

void clear_undo_history() {
  oldest = kept = done = 0;
  step_begun = false;
}

int undo_steps_kept() { return kept; }

std::size_t undo_history_bytes() {
  std::size_t total = 0;
  for (int i = 0; i < kept; ++i) total += step_at(i).size;
  return total;
}

void limit_undo_budget(std::size_t bytes) {
  budget = std::clamp(bytes, largest_code, undo_budget_bytes);
  clear_undo_history();
}

}  // namespace duvo

// The time-lapse's animated GIF, written record by record into the atomic writer.
// Each frame is cut to the rectangle where the canvas shown so far differs from the
// page, then coded in the smallest of a few ways: opaque or with the unchanged
// pixels transparent (their gaps in a run of one colour filled, across the ends of
// rows, or not), in the global colour table (the run's colours, the most drawn
// first) or in a local one of the colours the frame uses; the LZW encoder counts
// each way's bytes before one is written.
#include "formats/gif_animation.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "formats/atomic_file.h"
#include "formats/gif_lzw.h"
#include "formats/gif_records.h"
#include "kit/kit.h"
#include "state/budgets.h"

namespace duvo {
namespace {

bool open = false;
// The global table's size in bits once the header is out; 0 before. Given the
// counts of the colours the run draws, it holds those and the first frame's, the
// most used first, so that most frames code in the narrow codes of a few low
// entries; else the palette up to the largest index of the first frame's page. A
// frame that needs a colour it lacks brings a table of its own.
int global_bits = 0;
// Each palette index's entry in the global table, -1 where it has none.
std::array<std::int16_t, 256> global_of;
std::array<std::uint32_t, 256> last_counts;  // how much the run draws each, if given
bool ordered = false;
int zoom = 1;
std::array<std::uint8_t, 768> first_palette;  // the run's first, 6-bit
std::array<std::uint8_t, 768> first_table;    // the first palette's table, 8-bit
std::array<std::uint8_t, 768> global_table;   // the global colour table, as written
// What a viewer shows once the frames so far are drawn: each pixel's index, and in
// the high byte the era of the palette it was drawn in (a new era at each change of
// palette), so a pixel counts as unchanged only in the colours it shows; 0 is
// nothing drawn yet.
std::array<std::uint16_t, page_size> shown;
std::array<std::uint8_t, 768> shown_palette;
int era = 0;
// The page pixel v as it would stand in shown once drawn in this frame.
std::uint16_t in_era(std::uint8_t v) {
  return static_cast<std::uint16_t>(era << 8 | v);
}

// One scaled row.
constexpr int largest_scale = 4;
std::array<std::uint8_t, screen_width * largest_scale> row;

bool to_file(void*, const std::uint8_t* bytes, std::size_t size) {
  return atomic_file_write(nullptr, bytes, size);
}

// A way of coding kept in memory while the others are weighed, so the one chosen
// need not be coded again; one too long for it is only counted.
constexpr std::size_t kept_bytes = gif_kept_frame_bytes;
struct kept_code {
  std::array<std::uint8_t, kept_bytes> bytes;
  std::size_t used;
  bool whole;
};
std::array<kept_code, 2> kept;

bool to_kept(void* context, const std::uint8_t* bytes, std::size_t size) {
  auto* k = static_cast<kept_code*>(context);
  if (k->whole && size <= kept_bytes - k->used) {
    std::memcpy(k->bytes.data() + k->used, bytes, size);
    k->used += size;
  } else {
    k->whole = false;
  }
  return true;
}

struct rect {
  int left, top, width, height;
};

// A way of coding the frame: the table and which pixels are transparent.
struct coding {
  bool transparent;  // unchanged pixels may be the transparent index
  int table_bits;    // 0: the full table (global or the frame's own); 1..8 local
  int transparent_index;
  int code_bits;  // the minimum code size: no wider than the largest index needs
  int gap;        // the widest gap of unchanged pixels filled (0: none)
  int filled;     // how many pixels its gaps took, once coded
  int like;       // the way it is, but for its gaps (-1: none)
  bool mapped;    // index is not the identity: opaque pixels are looked up
  std::array<std::uint8_t, 256> index;  // page index -> coded index
  std::array<std::uint8_t, 768> table;  // a local table's colours
  std::size_t bytes;                    // what it costs, table included
};

// The colours a frame uses (every pixel, and the changed ones alone), and which of
// its pixels show already what they must (row by row of its rectangle).
std::array<bool, 256> used_all, used_changed;
std::array<std::uint8_t, page_size> unchanged_at;

// Where page and shown differ inside r; width 0 when nowhere.
rect changed_in(const std::uint8_t* page, rect r) {
  int x0 = r.left + r.width, x1 = r.left - 1, y0 = r.top + r.height, y1 = r.top - 1;
  for (int y = r.top; y < r.top + r.height; ++y) {
    const std::uint8_t* p = page + y * screen_width;
    const std::uint16_t* s = shown.data() + y * screen_width;
    int l = r.left, e = r.left + r.width - 1;
    while (l <= e && in_era(p[l]) == s[l]) ++l;
    if (l > e) continue;
    while (in_era(p[e]) == s[e]) --e;
    if (y < y0) y0 = y;
    y1 = y;
    if (l < x0) x0 = l;
    if (e > x1) x1 = e;
  }
  if (y1 < y0) return {r.left, r.top, 0, 0};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// An unchanged pixel is transparent, unless (where the way of coding fills gaps) it
// lies in a gap of at most this many pixels between two of one colour that it shows
// too: then it keeps that colour, and the run goes on unbroken, which often codes
// shorter than a run cut by a hole.
constexpr int widest_gap = 32;

// Over width pixels (a whole frame's, row after row, as the coder reads them);
// returns how many pixels it filled.
int fill_gaps(std::uint8_t* coded, const std::uint8_t* own, int width, int transparent,
              int widest) {
  int filled = 0;
  for (int x = 0; x < width;) {
    if (coded[x] != transparent) {
      ++x;
      continue;
    }
    int end = x;
    while (end < width && coded[end] == transparent) ++end;
    if (x > 0 && end < width && end - x <= widest && coded[x - 1] == coded[end]) {
      int k = x;
      while (k < end && own[k] == coded[end]) ++k;
      if (k == end) {
        std::memset(coded + x, coded[end], static_cast<std::size_t>(end - x));
        filled += end - x;
      }
    }
    x = end;
  }
  return filled;
}

// Codes the rectangle of page the way c says into sink. The transparent ways are
// coded into one buffer first, so their gaps are filled across the ends of rows,
// as the LZW coder reads them: one stream.
// With base_kept, c is the way coded just before but for its gaps, none filled
// here: its pixels before the filling are kept from then.
bool code_frame(const std::uint8_t* page, rect r, coding& c, lzw_sink sink,
                void* context, std::size_t* bytes, bool base_kept = false) {
  c.filled = 0;
  lzw_encoder lzw;
  lzw_begin(&lzw, c.code_bits, sink, context);
  static std::array<std::uint8_t, page_size> coded, own, base;
  const std::size_t n = static_cast<std::size_t>(r.width) * r.height;
  if (c.transparent && base_kept) {
    std::memcpy(coded.data(), base.data(), n);
  } else if (c.transparent) {
    const auto t = static_cast<std::uint8_t>(c.transparent_index);
    for (int y = r.top; y < r.top + r.height; ++y) {
      const std::uint8_t* p = page + y * screen_width + r.left;
      const int at = (y - r.top) * r.width;
      const std::uint8_t* same = unchanged_at.data() + at;
      for (int x = 0; x < r.width; ++x) coded[at + x] = same[x] ? t : c.index[p[x]];
      // Its own colour only where the table holds it.
      if (c.gap > 0)
        for (int x = 0; x < r.width; ++x)
          own[at + x] = c.table_bits == 0 || used_changed[p[x]] ? c.index[p[x]] : t;
    }
    if (c.gap > 0) {
      std::memcpy(base.data(), coded.data(), n);
      c.filled = fill_gaps(coded.data(), own.data(), r.width * r.height, t, c.gap);
    }
  }
  static std::array<std::uint8_t, screen_width> mapped;
  for (int y = r.top; y < r.top + r.height; ++y) {
    const std::uint8_t* p = page + y * screen_width + r.left;
    const std::uint8_t* line = p;
    if (c.transparent) {
      line = coded.data() + (y - r.top) * r.width;
    } else if (c.mapped) {
      for (int x = 0; x < r.width; ++x) mapped[x] = c.index[p[x]];
      line = mapped.data();
    }
    if (zoom > 1) {
      for (int x = 0; x < r.width; ++x)
        std::memset(row.data() + x * zoom, line[x], static_cast<std::size_t>(zoom));
      line = row.data();
    }
    for (int k = 0; k < zoom; ++k)
      lzw_add(&lzw, line, static_cast<std::size_t>(r.width * zoom));
  }
  const bool ok = lzw_end(&lzw);
  *bytes = lzw_size(lzw);
  return ok;
}

// The smallest table that holds count entries: its bits (1..8).
int bits_for(int count) {
  int bits = 1;
  while ((1 << bits) < count) ++bits;
  return bits;
}

// A local table of the colours used (and a transparent entry after them), false
// when they do not fit in 256 entries.
bool make_local(coding* c, const std::array<bool, 256>& used, bool transparent,
                const std::uint8_t* colours) {
  int n = 0;
  c->table.fill(0);
  for (int i = 0; i < 256; ++i) {
    c->index[i] = static_cast<std::uint8_t>(used[i] ? n : 0);
    if (!used[i]) continue;
    std::memcpy(c->table.data() + 3 * n, colours + 3 * i, 3);
    ++n;
  }
  if (n + (transparent ? 1 : 0) > 256) return false;
  c->transparent = transparent;
  c->transparent_index = transparent ? n : -1;
  c->table_bits = bits_for(n + (transparent ? 1 : 0));
  c->code_bits = c->table_bits;
  c->gap = widest_gap;
  c->like = -1;
  c->mapped = true;
  return true;
}

// The global table at the first frame's page: its colours and those the run draws,
// the most used first (without counts, the palette up to the page's largest index).
int order_global_table(const std::uint8_t* page) {
  global_of.fill(-1);
  global_table = first_table;
  if (!ordered) {
    std::uint8_t top_index = 0;
    for (int i = 0; i < page_size; ++i) top_index = std::max(top_index, page[i]);
    const int bits = gif_index_bits(top_index);
    for (int i = 0; i < 1 << bits; ++i) global_of[i] = static_cast<std::int16_t>(i);
    return bits;
  }
  std::array<std::uint32_t, 256> counts = last_counts;
  for (int i = 0; i < page_size; ++i) ++counts[page[i]];
  std::array<std::uint8_t, 256> order;
  int n = 0;
  for (int i = 0; i < 256; ++i)
    if (counts[i] > 0) order[n++] = static_cast<std::uint8_t>(i);
  // Ties in the order of the indices, as a stable sort would leave them; std::sort
  // takes no buffer from the heap.
  std::sort(order.begin(), order.begin() + n, [&](std::uint8_t a, std::uint8_t b) {
    return counts[a] != counts[b] ? counts[a] > counts[b] : a < b;
  });
  // Entries past the colours used repeat the first, so the table holds only the
  // run's colours.
  for (int k = 0; k < 256; ++k) {
    const int i = order[k < n ? k : 0];
    if (k < n) global_of[i] = static_cast<std::int16_t>(k);
    std::memcpy(global_table.data() + 3 * k, first_table.data() + 3 * i, 3);
  }
  return bits_for(n);
}

bool put_header(int bits) {
  global_bits = bits;
  return gif_put_screen(to_file, nullptr, true, screen_width * zoom,
                        screen_height * zoom, global_table.data(), bits) &&
         gif_put_loop(to_file, nullptr);
}

}  // namespace

bool gif_animation_begin(const char* name, int scale, const std::uint8_t* palette,
                         const std::uint32_t* colour_counts) {
  gif_animation_abandon();
  if (scale < 1 || scale > largest_scale || !atomic_file_begin(name)) return false;
  zoom = scale;
  open = true;
  shown.fill(0);
  era = 0;
  gif_colour_table(palette, first_table.data());
  std::memcpy(first_palette.data(), palette, 768);
  std::memcpy(shown_palette.data(), palette, 768);
  // The header waits for the first frame, which says how much of the table is used.
  global_bits = 0;
  ordered = colour_counts != nullptr;
  last_counts.fill(0);
  if (ordered) std::copy(colour_counts, colour_counts + 256, last_counts.begin());
  return true;
}

bool gif_animation_frame(const std::uint8_t* page, int left, int top, int width,
                         int height, int delay_cs, const std::uint8_t* palette) {
  if (!open || left < 0 || top < 0 || width < 1 || height < 1 ||
      left + width > screen_width || top + height > screen_height) {
    return false;
  }
  if (global_bits == 0 && !put_header(order_global_table(page))) return false;
  static std::array<std::uint8_t, 768> frame_palette, frame_table;
  std::memcpy(frame_palette.data(), palette != nullptr ? palette : first_palette.data(),
              768);
  gif_colour_table(frame_palette.data(), frame_table.data());
  const bool own_table = std::memcmp(frame_table.data(), first_table.data(), 768) != 0;
  // Unchanged pixels can be left to show through only in the colours they show in.
  if (era == 0 || std::memcmp(frame_palette.data(), shown_palette.data(), 768) != 0) {
    // A new era; after the last, every pixel is taken as drawn in another.
    if (++era == 256) {
      shown.fill(0);
      era = 1;
    }
  }
  rect r = changed_in(page, {left, top, width, height});
  // Nothing changed: one pixel as it is, for the frame's time.
  if (r.width == 0) r = {left, top, 1, 1};
  used_all.fill(false);
  used_changed.fill(false);
  // How many pixels show already what they must: only those can be transparent.
  int unchanged = 0;
  for (int y = r.top; y < r.top + r.height; ++y) {
    const std::uint8_t* p = page + y * screen_width;
    const std::uint16_t* s = shown.data() + y * screen_width;
    std::uint8_t* same = unchanged_at.data() + (y - r.top) * r.width;
    for (int x = r.left; x < r.left + r.width; ++x) {
      used_all[p[x]] = true;
      same[x - r.left] = in_era(p[x]) == s[x];
      if (same[x - r.left] == 0)
        used_changed[p[x]] = true;
      else
        ++unchanged;
    }
  }
  // The ways to weigh: a local table of the colours used, opaque or with a
  // transparent entry of its own; the full table, opaque or with an index no changed
  // pixel uses transparent, where its codes are no wider (the indices used are low),
  // or the frame small.
  static std::array<coding, 8> ways;
  int count = 0;
  const int local_opaque = count;
  if (make_local(&ways[count], used_all, false, frame_table.data())) ++count;
  const int local_clear = count;
  if (unchanged > 0 && make_local(&ways[count], used_changed, true, frame_table.data()))
    ++count;
  const bool small = r.width * r.height * zoom * zoom < 4096;
  // The full table: the frame's own in palette order, or the global one, which may
  // lack some colours. Its entry for each colour used, the largest coded opaque and
  // transparent (where only changed pixels, and gaps of their colours, keep an entry
  // of their own), and the lowest entry no changed pixel takes, for transparency.
  const auto entry = [&](int i) { return own_table ? i : global_of[i]; };
  const int full_bits = own_table ? 8 : global_bits;
  int largest = 0, largest_changed = 0, free_index = -1;
  bool all_held = true, changed_held = true;
  std::array<bool, 256> taken{};
  for (int i = 0; i < 256; ++i) {
    const int e = entry(i);
    if (used_all[i]) {
      if (e < 0) all_held = false;
      largest = std::max(largest, e);
    }
    if (used_changed[i]) {
      if (e < 0) changed_held = false;
      largest_changed = std::max(largest_changed, e);
      if (e >= 0) taken[e] = true;
    }
  }
  for (int e = 0; e < 1 << full_bits && unchanged > 0; ++e) {
    if (!taken[e]) {
      free_index = e;
      break;
    }
  }
  const auto worth = [&](int bits, int local) {
    return small || local >= count || bits <= ways[local].code_bits + 1;
  };
  coding full{};
  full.table_bits = 0;
  full.transparent_index = -1;
  // A colour the table lacks is never coded opaque; transparent, it is the
  // transparent entry, so no gap is filled with it.
  for (int i = 0; i < 256; ++i)
    full.index[i] = static_cast<std::uint8_t>(entry(i) >= 0 ? entry(i) : free_index);
  full.code_bits = gif_index_bits(largest);
  full.gap = widest_gap;
  full.like = -1;
  full.mapped = ordered && !own_table;
  const int clear_bits = gif_index_bits(std::max(largest_changed, free_index));
  const bool full_opaque =
      all_held && full.code_bits <= full_bits && worth(full.code_bits, local_opaque);
  const bool full_clear = changed_held && free_index >= 0 && clear_bits <= full_bits &&
                          worth(clear_bits, local_clear);
  if (full_opaque) ways[count++] = full;
  if (full_clear) {
    coding& t = ways[count++];
    t = full;
    t.transparent = true;
    t.transparent_index = free_index;
    t.code_bits = clear_bits;
  }
  // On a large frame, ways that cannot win are not coded at all: opaque ones where
  // most pixels could be transparent, and a local table that codes no narrower
  // than the global one.
  if (!small) {
    const bool mostly_unchanged = 2 * unchanged > r.width * r.height;
    int kept_ways = 0;
    for (int i = 0; i < count; ++i) {
      const coding& c = ways[i];
      const bool has_clear = local_clear < count || full_clear;
      if (!c.transparent && mostly_unchanged && has_clear) continue;
      // Codes are never narrower than 3 bits (a minimum code size of 2).
      if (c.transparent && c.table_bits > 0 && full_clear && !own_table &&
          std::max(clear_bits, 2) <= std::max(c.code_bits, 2))
        continue;
      ways[kept_ways++] = c;
    }
    count = kept_ways;
  }
  // Each transparent way once more with no gap filled, just after it (which shares
  // its pixels before the filling): which codes shorter depends on the frame.
  static std::array<coding, 8> weighed;
  int weighed_count = 0;
  for (int i = 0; i < count; ++i) {
    weighed[weighed_count++] = ways[i];
    if (!ways[i].transparent) continue;
    coding& bare = weighed[weighed_count];
    bare = ways[i];
    bare.like = weighed_count++ - 1;
    bare.gap = 0;
  }
  ways = weighed;
  count = weighed_count;
  // The best so far stays in one kept buffer; the next is coded into the other.
  int best = -1, best_kept = 0;
  for (int i = 0; i < count; ++i) {
    coding& c = ways[i];
    // With no gap filled, the way it is but for its gaps codes the same.
    if (c.like >= 0 && ways[c.like].filled == 0) continue;
    const int into = best < 0 ? 0 : 1 - best_kept;
    kept[into].used = 0;
    kept[into].whole = true;
    std::size_t data = 0;
    code_frame(page, r, c, to_kept, &kept[into], &data, c.like >= 0 && c.like == i - 1);
    c.bytes = data + (c.table_bits > 0 ? std::size_t{3} << c.table_bits
                                       : (own_table ? 768 : 0));
    if (best < 0 || c.bytes < ways[best].bytes) {
      best = i;
      best_kept = into;
    }
  }
  coding& c = ways[best];
  int table_bits = c.table_bits;
  const std::uint8_t* table = c.table.data();
  if (table_bits == 0 && own_table) {
    table = frame_table.data();
    table_bits = 8;
  }
  std::size_t written = 0;
  const kept_code& k = kept[best_kept];
  if (!gif_put_control(to_file, nullptr, delay_cs, c.transparent_index) ||
      !gif_put_frame(to_file, nullptr, r.left * zoom, r.top * zoom, r.width * zoom,
                     r.height * zoom, table_bits, table) ||
      !(k.whole ? to_file(nullptr, k.bytes.data(), k.used)
                : code_frame(page, r, c, to_file, nullptr, &written))) {
    return false;
  }
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x)
      shown[y * screen_width + x] = in_era(page[y * screen_width + x]);
  }
  std::memcpy(shown_palette.data(), frame_palette.data(), 768);
  return true;
}

bool gif_animation_end() {
  if (!open) return false;
  open = false;
  if ((global_bits == 0 && !put_header(8)) || !gif_put_trailer(to_file, nullptr)) {
    atomic_file_abandon();
    return false;
  }
  return atomic_file_commit();
}

void gif_animation_abandon() {
  open = false;
  atomic_file_abandon();
}

}  // namespace duvo

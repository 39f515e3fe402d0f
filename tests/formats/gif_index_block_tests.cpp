// A GIF saved with only the colours it uses: never larger than the palette's own
// table, each pixel in giflib's decode the exact colour of its canvas index, and
// loaded back as the same indices even where palette entries share a colour (so the
// nearest colour would name another). Hostile index blocks: each file loads exactly
// as it does with the block taken out.
#include <gtest/gtest.h>

#if __has_include(<gif_lib.h>)
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "devices/scripted.h"
#include "formats/byte_hash.h"
#include "formats/gif_index_block.h"
#include "formats/gif_lzw.h"
#include "formats/gif_reader.h"
#include "formats/gif_records.h"
#include "formats/gif_writer.h"
#include "kit/kit.h"
#include "kit/palette_bits.h"
#include "tests/formats/gif_memory.h"

namespace duvo {
namespace {

using gif_memory::bytes;
using gif_memory::from_memory;
using gif_memory::memory_source;
using gif_memory::to_memory;

// Entry i is grey (i % 16) * 4: every colour is 16 entries' colour, and the nearest
// colour of any is the lowest of them.
const std::uint8_t* shared_palette() {
  static std::uint8_t p[768];
  for (int i = 0; i < 768; ++i) p[i] = static_cast<std::uint8_t>(i / 3 % 16 * 4);
  return p;
}

bytes encode(const bytes& page) {
  bytes file;
  EXPECT_TRUE(gif_encode(page.data(), screen_width, screen_height, shared_palette(),
                         to_memory, &file));
  return file;
}

// The file the palette's own table up to the largest index would make.
std::size_t plain_size(const bytes& page) {
  const int bits = gif_index_bits(*std::max_element(page.begin(), page.end()));
  lzw_encoder counter;
  lzw_begin(&counter, bits, nullptr, nullptr);
  lzw_add(&counter, page.data(), page.size());
  lzw_end(&counter);
  return 13 + (std::size_t{3} << bits) + 10 + lzw_size(counter) + 1;
}

struct load_result {
  int result;
  bytes page;
};

// The load onto a page of index 7 in the shared palette.
load_result load(const bytes& file) {
  script::reset();
  set_video_mode(graphics_mode);
  set_palette(shared_palette());
  set_color(7);
  fill_rect(0, screen_width - 1, 0, screen_height - 1);
  const int result = show_gif_bytes(file.data(), file.size());
  const std::uint8_t* px = page_pixels(0);
  load_result out{result, bytes(px, px + page_size)};
  set_video_mode(text_mode);
  return out;
}

// Whether giflib, which knows nothing of the block, shows each pixel in exactly the
// colour of its canvas index.
bool giflib_shows(const bytes& file, const bytes& page) {
  memory_source source{&file, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, from_memory, &error);
  if (gif == nullptr) return false;
  bool same = DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1 && gif->SColorMap;
  for (std::size_t i = 0; same && i < page.size(); ++i) {
    const GifColorType& c = gif->SColorMap->Colors[gif->SavedImages[0].RasterBits[i]];
    const std::uint8_t* want = shared_palette() + 3 * page[i];
    same = c.Red == component_to_8_bits(want[0]) &&
           c.Green == component_to_8_bits(want[1]) &&
           c.Blue == component_to_8_bits(want[2]);
  }
  DGifCloseFile(gif, &error);
  return same;
}

// Where the block begins (just after the global table) and its length; 0 for none.
std::size_t table_end(const bytes& file) {
  return 13 + (std::size_t{3} << ((file[10] & 7) + 1));
}

std::size_t block_length(const bytes& file) {
  const std::size_t at = table_end(file);
  if (file[at] != 0x21 || file[at + 1] != 0xff) return 0;
  std::size_t end = at + 2;
  while (file[end] != 0) end += file[end] + 1u;
  return end + 1 - at;
}

bytes page_of(const std::vector<int>& indices) {
  bytes page(page_size);
  for (int i = 0; i < page_size; ++i) {
    const int x = i % screen_width, y = i / screen_width;
    page[i] = static_cast<std::uint8_t>(indices[(x / 24 + y / 16) % indices.size()]);
  }
  return page;
}

TEST(GifIndexBlock, SavesNoLargerAndLoadsBackTheIndices) {
  struct picture {
    const char* name;
    std::vector<int> indices;
    bool dense;  // written with only its colours and the block
  };
  const picture pictures[] = {
      {"flat 28", {28}, true},
      {"two colours at high indices", {200, 250}, true},
      {"a sparse set", {0, 3, 17, 28, 64, 99, 130, 201, 255}, true},
      // The dense table would save 18 bytes and its narrower codes a few; the block
      // takes 22.
      {"flat 5", {5}, false},
      {"flat 1", {1}, false},
      {"the first five indices", {0, 1, 2, 3, 4}, false},
  };
  for (const picture& p : pictures) {
    SCOPED_TRACE(p.name);
    const bytes page = page_of(p.indices);
    const bytes file = encode(page);
    EXPECT_LE(file.size(), plain_size(page));
    EXPECT_EQ(block_length(file) > 0, p.dense);
    EXPECT_TRUE(giflib_shows(file, page));
    const load_result back = load(file);
    EXPECT_EQ(back.result, 0);
    EXPECT_EQ(back.page, page);
  }
  // Every flat canvas, and every pair of colours, the second at the top: where the
  // block just pays or just does not, the choice is still never the larger file.
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    for (const bytes& page :
         {bytes(page_size, static_cast<std::uint8_t>(c)), page_of({c, 255})}) {
      const bytes file = encode(page);
      EXPECT_LE(file.size(), plain_size(page));
      EXPECT_EQ(load(file).page, page);
    }
  }
  bytes noise(page_size);
  std::uint32_t state = 1;
  for (auto& v : noise)
    v = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 16);
  const bytes file = encode(noise);
  EXPECT_EQ(block_length(file), 0u);
  EXPECT_EQ(file.size(), plain_size(noise));
}

TEST(GifIndexBlock, BlockSizeAndReadingMatchWhatIsWritten) {
  for (const int count : {1, 128, 250, 251, 256}) {
    SCOPED_TRACE(count);
    std::uint8_t indices[256];
    for (int i = 0; i < count; ++i)
      indices[i] = static_cast<std::uint8_t>(256 - count + i);
    std::uint8_t out[gif_index_block_most];
    std::uint8_t table[768] = {};
    table[5] = 9;
    const std::size_t n =
        gif_put_index_block(out, indices, count, gif_table_check(table, sizeof table));
    ASSERT_EQ(n, gif_index_block_size(count));
    ASSERT_LE(n, sizeof out);
    ASSERT_TRUE(gif_index_block_named(out + 2));
    gif_index_reader r;
    gif_index_reader_begin(&r);
    r.blocks = 1;
    for (std::size_t at = 14; out[at] != 0; at += out[at] + 1u)
      gif_index_reader_add(&r, out + at + 1, out[at]);
    std::uint8_t got[256];
    ASSERT_EQ(gif_index_map(r, table, 256, got), count);
    EXPECT_TRUE(std::equal(indices, indices + count, got));
    table[5] = 10;
    EXPECT_EQ(gif_index_map(r, table, 256, got), 0);
  }
}

// A block by hand: the name's sub-block, then data as the sub-blocks given.
bytes block(const std::vector<bytes>& data, const char* name = "DUVOINDX1.0") {
  bytes b = {0x21, 0xff, static_cast<std::uint8_t>(std::strlen(name))};
  for (const char* c = name; *c != '\0'; ++c)
    b.push_back(static_cast<std::uint8_t>(*c));
  for (const bytes& d : data) {
    b.push_back(static_cast<std::uint8_t>(d.size()));
    b.insert(b.end(), d.begin(), d.end());
  }
  b.push_back(0);
  return b;
}

bytes block_data(std::uint32_t check, int count_less_one, const bytes& indices) {
  bytes d = {static_cast<std::uint8_t>(check), static_cast<std::uint8_t>(check >> 8),
             static_cast<std::uint8_t>(check >> 16),
             static_cast<std::uint8_t>(check >> 24),
             static_cast<std::uint8_t>(count_less_one)};
  d.insert(d.end(), indices.begin(), indices.end());
  return d;
}

TEST(GifIndexBlock, HostileBlocksLoadAsTheFileWithoutThem) {
  // Three indices whose nearest entries are others (40 -> 8, 56 -> 8, 201 -> 9), the
  // first two of one colour: a block taken wrongly or ignored wrongly shows.
  const bytes page = page_of({40, 56, 201});
  const bytes saved = encode(page);
  ASSERT_GT(block_length(saved), 0u);
  const std::size_t at = table_end(saved);
  const bytes head(saved.begin(), saved.begin() + static_cast<long>(at));
  const bytes rest(saved.begin() + static_cast<long>(at + block_length(saved)),
                   saved.end());
  const std::uint32_t check = static_cast<std::uint32_t>(
      byte_hash(byte_hash_start, head.data() + 13, head.size() - 13));
  bytes other_table = head;
  other_table[13 + 3 * 3] ^= 4;  // a padding entry: the colours used stay
  struct hostile {
    const char* name;
    bytes head, block, rest;
  };
  const bytes good = block({block_data(check, 2, {40, 56, 201})});
  const bytes cut_lzw(rest.begin(), rest.begin() + static_cast<long>(rest.size() / 2));
  const hostile cases[] = {
      {"the table changed, the block kept", other_table, good, rest},
      {"a wrong check", head, block({block_data(check ^ 1, 2, {40, 56, 201})}), rest},
      {"a count beyond its data", head, block({block_data(check, 3, {40, 56, 201})}),
       rest},
      {"a count short of its data", head, block({block_data(check, 1, {40, 56, 201})}),
       rest},
      {"a count beyond the table", head,
       block({block_data(check, 4, {40, 56, 201, 202, 203})}), rest},
      {"pixels beyond the count", head, block({block_data(check, 1, {40, 56})}), rest},
      {"duplicate indices", head, block({block_data(check, 2, {40, 40, 201})}), rest},
      {"indices falling", head, block({block_data(check, 2, {56, 40, 201})}), rest},
      {"an index of another colour", head, block({block_data(check, 2, {41, 56, 201})}),
       rest},
      {"short: the check cut", head, block({bytes{1, 2, 3}}), rest},
      {"no data", head, block({}), rest},
      {"over-long", head, block({block_data(check, 2, {40, 56, 201}), bytes(255, 7)}),
       rest},
      {"twice", head,
       [&] {
         bytes two = good;
         two.insert(two.end(), good.begin(), good.end());
         return two;
       }(),
       rest},
      {"another name", head,
       block({block_data(check, 2, {40, 56, 201})}, "DUVOINDX1.1"), rest},
      {"a short name", head, block({block_data(check, 2, {40, 56, 201})}, "DUVOINDX1."),
       rest},
      {"whole, but the frame's data cut", head, good, cut_lzw},
  };
  for (const hostile& h : cases) {
    SCOPED_TRACE(h.name);
    bytes with = h.head, without = h.head;
    with.insert(with.end(), h.block.begin(), h.block.end());
    with.insert(with.end(), h.rest.begin(), h.rest.end());
    without.insert(without.end(), h.rest.begin(), h.rest.end());
    const load_result a = load(with), b = load(without);
    EXPECT_EQ(a.result, b.result);
    EXPECT_EQ(a.page, b.page);
  }
  // The good block, by hand as the writer lays it, is what tells the indices apart.
  bytes with = head;
  with.insert(with.end(), good.begin(), good.end());
  with.insert(with.end(), rest.begin(), rest.end());
  EXPECT_EQ(with, saved);
  bytes without = head;
  without.insert(without.end(), rest.begin(), rest.end());
  EXPECT_EQ(load(with).page, page);
  EXPECT_NE(load(without).page, page);
  // With file index 1 transparent, its pixels keep the page's 7 and the others
  // still come back as the block names them.
  bytes see_through = head;
  const bytes control = {0x21, 0xf9, 4, 1, 0, 0, 1, 0};
  see_through.insert(see_through.end(), control.begin(), control.end());
  see_through.insert(see_through.end(), good.begin(), good.end());
  see_through.insert(see_through.end(), rest.begin(), rest.end());
  bytes want = page;
  std::replace(want.begin(), want.end(), std::uint8_t{56}, std::uint8_t{7});
  EXPECT_EQ(load(see_through).page, want);
}

}  // namespace
}  // namespace duvo
#endif

// The PCX codec on bytes: the header and rows it writes, and the reading rules
// shown on small files, each named after the fault it would reveal.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "formats/pcx_codec.h"
#include "kit/kit.h"

namespace duvo {
namespace {

using bytes = std::vector<std::uint8_t>;

int word_at(const bytes& b, int offset) { return b[offset] | (b[offset + 1] << 8); }

// A file of the header's fields, then data.
struct picture {
  int xmin, ymin, xmax, ymax, planes, bytes_per_line;
};
bytes pcx_file(const picture& p, const bytes& data, int version = 5) {
  bytes f(pcx_header_size);
  pcx_header h = pcx_picture_header(0, 0, 0, 0);
  h.version = static_cast<std::uint8_t>(version);
  h.xmin = static_cast<std::uint16_t>(p.xmin);
  h.ymin = static_cast<std::uint16_t>(p.ymin);
  h.xmax = static_cast<std::uint16_t>(p.xmax);
  h.ymax = static_cast<std::uint16_t>(p.ymax);
  h.planes = static_cast<std::uint8_t>(p.planes);
  h.bytes_per_line = static_cast<std::uint16_t>(p.bytes_per_line);
  pcx_write_header(h, f.data());
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

bytes repeat(const bytes& part, int times) {
  bytes out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// --- Writing -------------------------------------------------------------------

TEST(PcxWrite, HeaderFieldByField) {
  bytes h(pcx_header_size, 0xAA);
  pcx_write_header(pcx_picture_header(0, 319, 0, 239), h.data());
  struct field {
    const char* name;
    int offset, size, value;
  };
  const field fields[] = {{"manufacturer", 0, 1, 10},
                          {"version", 1, 1, 5},
                          {"encoding", 2, 1, 1},
                          {"bits per pixel", 3, 1, 8},
                          {"xmin", 4, 2, 0},
                          {"ymin", 6, 2, 0},
                          {"xmax", 8, 2, 319},
                          {"ymax", 10, 2, 239},
                          {"hres", 12, 2, 320},
                          {"vres", 14, 2, 240},
                          {"reserved", 64, 1, 0},
                          {"planes", 65, 1, 1},
                          {"bytes per line", 66, 2, 320},
                          {"palette info", 68, 2, 1},
                          {"screen width", 70, 2, 320},
                          {"screen height", 72, 2, 240}};
  for (const field& f : fields)
    EXPECT_EQ(f.size == 1 ? h[f.offset] : word_at(h, f.offset), f.value) << f.name;
  for (int i = 16; i < 64; ++i) EXPECT_EQ(h[i], 0) << "colour map byte " << i;
  for (int i = 74; i < 128; ++i) EXPECT_EQ(h[i], 0) << "filler byte " << i;

  pcx_write_header(pcx_picture_header(3, 7, 10, 20), h.data());
  EXPECT_EQ(word_at(h, 4), 3);
  EXPECT_EQ(word_at(h, 6), 10);
  EXPECT_EQ(word_at(h, 66), 6);  // a width of 5 rounded up to even
}

TEST(PcxWrite, RowsAreRunLengthEncodedOnTheirOwn) {
  struct row_case {
    const char* name;
    bytes pixels, encoded;
  };
  const row_case cases[] = {
      {"one colour, 320 wide: five runs of 63 and one of 5",
       bytes(320, 28),
       {255, 28, 255, 28, 255, 28, 255, 28, 255, 28, 197, 28}},
      {"lone low bytes stand for themselves", {1, 2, 3, 191}, {1, 2, 3, 191}},
      {"a lone byte of 192 or more takes a count",
       {192, 7, 255, 7},
       {193, 192, 7, 193, 255, 7}},
      {"a run of two", {9, 9, 4, 4}, {194, 9, 194, 4}},
      {"64 equal bytes: 63, then one alone", bytes(64, 200), {255, 200, 193, 200}},
      {"odd width padded with 0", {5, 5, 5}, {195, 5, 0}},
      {"the pad joins a run of 0", {6, 0, 0}, {6, 195, 0}},
  };
  for (const row_case& c : cases) {
    bytes out(pcx_encoded_row_limit(c.pixels.size() + 1));
    out.resize(pcx_encode_row(c.pixels.data(), c.pixels.size(), out.data()));
    EXPECT_EQ(out, c.encoded) << c.name;
  }
}

// The run-length rule one byte at a time, to hold the row encoder's word-wide
// scans to: runs of at most 63, a lone byte of 192 or more as 193 v, the pad after
// an odd row's last pixel.
bytes encode_byte_by_byte(bytes row) {
  if (row.size() % 2 != 0) row.push_back(0);
  bytes out;
  for (std::size_t i = 0; i < row.size();) {
    std::size_t run = 1;
    while (run < 63 && i + run < row.size() && row[i + run] == row[i]) ++run;
    if (run != 1 || row[i] >= 192) out.push_back(static_cast<std::uint8_t>(192 + run));
    out.push_back(row[i]);
    i += run;
  }
  return out;
}

bytes encoded(const bytes& pixels) {
  bytes out(pcx_encoded_row_limit(pixels.size() + 1));
  out.resize(pcx_encode_row(pixels.data(), pixels.size(), out.data()));
  return out;
}

TEST(PcxWrite, RunsAroundWordBoundariesCodeAsOneByteAtATime) {
  // A run of every length near 8 and 63, after and before 0..9 lone bytes (some of
  // 192 or more), so it starts and ends at every place in an 8-byte word and at
  // the row's end, where an odd row's pad may join a run of 0.
  const int lengths[] = {1, 2, 7, 8, 9, 16, 62, 63, 64};
  const std::uint8_t values[] = {0, 191, 192, 255};
  for (int before = 0; before <= 9; ++before)
    for (int length : lengths)
      for (std::uint8_t v : values)
        for (int after = 0; after <= 9; ++after) {
          bytes row;
          for (int k = 0; k < before; ++k) row.push_back(k % 2 ? 7 : 200);
          row.insert(row.end(), length, v);
          for (int k = 0; k < after; ++k) row.push_back(k % 2 ? 200 : 7);
          ASSERT_EQ(encoded(row), encode_byte_by_byte(row))
              << before << " lone, " << length << " x " << int(v) << ", " << after
              << " lone";
        }
  // Rows of every width to 80 from a few values, mixing runs and lone bytes at random.
  std::uint32_t seed = 1;
  for (std::size_t width = 0; width <= 80; ++width)
    for (int trial = 0; trial < 20; ++trial) {
      bytes row(width);
      for (std::uint8_t& b : row) {
        seed = seed * 1103515245u + 12345u;
        b = std::array<std::uint8_t, 4>{0, 5, 192, 255}[(seed >> 16) % 4];
      }
      ASSERT_EQ(encoded(row), encode_byte_by_byte(row)) << "width " << width;
    }
  // Wide rows of runs of random lengths (1 to 150, so runs cross the 64 pixels the
  // encoder compares at once and split at 63), odd and even widths to 700.
  for (std::size_t width = 1; width <= 700; width += 3)
    for (int trial = 0; trial < 4; ++trial) {
      bytes row;
      while (row.size() < width) {
        seed = seed * 1103515245u + 12345u;
        const std::size_t length = 1 + (seed >> 8) % ((seed >> 28) < 8 ? 150 : 3);
        const std::uint8_t v =
            std::array<std::uint8_t, 4>{0, 5, 192, 255}[(seed >> 16) % 4];
        row.insert(row.end(), std::min(length, width - row.size()), v);
      }
      ASSERT_EQ(encoded(row), encode_byte_by_byte(row)) << "width " << width;
    }
}

TEST(PcxWrite, PaletteIsScaledToEightBitsAndReadsBackUnchanged) {
  std::array<std::uint8_t, 768> six;
  for (int i = 0; i < 768; ++i) six[i] = static_cast<std::uint8_t>(i % 64);
  bytes tail(pcx_palette_size);
  pcx_write_palette(six.data(), tail.data());
  EXPECT_EQ(tail[0], 12);
  EXPECT_EQ(tail[1 + 0], 0);
  EXPECT_EQ(tail[1 + 32], 129);
  EXPECT_EQ(tail[1 + 63], 255);
  std::array<std::uint8_t, 768> back{};
  ASSERT_TRUE(pcx_read_palette(tail.data(), back.data()));
  EXPECT_EQ(back, six);
}

bool collect(void* context, const std::uint8_t* b, std::size_t n) {
  static_cast<bytes*>(context)->insert(static_cast<bytes*>(context)->end(), b, b + n);
  return true;
}
bool refuse(void*, const std::uint8_t*, std::size_t) { return false; }

TEST(PcxWrite, EncodedRectangleDecodesToTheSamePixels) {
  static std::array<std::uint8_t, page_size> page, shown;
  for (int i = 0; i < page_size; ++i)
    page[i] = static_cast<std::uint8_t>((i / 7) % 3 == 0 ? 200 : i * 17 % 256);
  std::array<std::uint8_t, 768> palette, loaded{};
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>(i * 5 % 64);
  bytes file;
  // An odd width at an odd column.
  ASSERT_TRUE(pcx_encode(page.data(), 3, 103, 5, 200, palette.data(), collect, &file));
  shown.fill(0);
  bool complete = false;
  ASSERT_EQ(pcx_show(file.data(), file.size(), shown.data(), loaded.data(), &complete),
            0);
  EXPECT_TRUE(complete);
  EXPECT_EQ(loaded, palette);
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x) {
      const bool inside = x >= 3 && x <= 103 && y >= 5 && y <= 200;
      ASSERT_EQ(shown[y * screen_width + x], inside ? page[y * screen_width + x] : 0)
          << x << "," << y;
    }

  // A whole page of one colour: header, 12 bytes a row, palette.
  page.fill(28);
  file.clear();
  ASSERT_TRUE(pcx_encode(page.data(), 0, 319, 0, 239, palette.data(), collect, &file));
  EXPECT_EQ(file.size(), 128u + 240 * 12 + 769);

  EXPECT_FALSE(
      pcx_encode(page.data(), 0, 319, 0, 239, palette.data(), refuse, nullptr));
  EXPECT_FALSE(pcx_encode(page.data(), 0, 320, 0, 239, palette.data(), collect, &file));
  EXPECT_FALSE(pcx_encode(page.data(), 5, 4, 0, 0, palette.data(), collect, &file));
}

// --- Reading -------------------------------------------------------------------

TEST(PcxRead, HeaderThatCannotBeReadIsNotAPcx) {
  static std::array<std::uint8_t, page_size> page;
  bytes good = pcx_file({0, 0, 0, 0, 1, 2}, {1, 0});
  bytes not_ten = good;
  not_ten[0] = 'P';
  const bytes short_header(good.begin(), good.begin() + 127);
  EXPECT_EQ(pcx_show(not_ten.data(), not_ten.size(), page.data(), nullptr, nullptr), 2);
  EXPECT_EQ(
      pcx_show(short_header.data(), short_header.size(), page.data(), nullptr, nullptr),
      2);
  EXPECT_EQ(pcx_show(nullptr, 0, page.data(), nullptr, nullptr), 2);
  pcx_header h;
  EXPECT_FALSE(pcx_read_header(short_header.data(), short_header.size(), &h));
  ASSERT_TRUE(pcx_read_header(good.data(), good.size(), &h));
  EXPECT_EQ(h.bytes_per_line, 2);
  EXPECT_EQ(pcx_show(good.data(), good.size(), page.data(), nullptr, nullptr), 0);
}

// What a case expects to see: rectangles of one colour; the rest keeps the background.
struct rect {
  int x0, x1, y0, y1, v;
};
struct read_case {
  const char* name;
  picture pic;
  bytes data;
  std::vector<rect> drawn;
  bool complete;
};

const read_case read_cases[] = {
    {"runs cross row ends", {0, 0, 1, 1, 1, 2}, {0xC4, 5}, {{0, 1, 0, 1, 5}}, true},
    {"early end stops drawing",
     {0, 0, 1, 2, 1, 2},
     {1, 2},
     {{0, 0, 0, 0, 1}, {1, 1, 0, 0, 2}},
     false},
    {"count byte at the very end",
     {0, 0, 1, 0, 1, 2},
     {1, 0xC2},
     {{0, 0, 0, 0, 1}},
     false},
    {"values of 192 and more through counts",
     {0, 0, 1, 0, 1, 2},
     {0xC1, 200, 0xC1, 192},
     {{0, 0, 0, 0, 200}, {1, 1, 0, 0, 192}},
     true},
    {"a count of 0 places nothing",
     {0, 0, 1, 0, 1, 2},
     {0xC0, 7, 1, 2},
     {{0, 0, 0, 0, 1}, {1, 1, 0, 0, 2}},
     true},
    {"clipped at column 319 and row 239",
     {318, 238, 321, 241, 1, 4},
     {0xC8, 3},
     {{318, 319, 238, 239, 3}},
     true},
    {"odd xmin placed exactly", {3, 5, 3, 5, 1, 2}, {4, 0}, {{3, 3, 5, 5, 4}}, true},
    {"pad bytes skipped",
     {10, 10, 12, 11, 1, 4},
     {1, 2, 3, 99, 4, 5, 6, 99},
     {{10, 10, 10, 10, 1},
      {11, 11, 10, 10, 2},
      {12, 12, 10, 10, 3},
      {10, 10, 11, 11, 4},
      {11, 11, 11, 11, 5},
      {12, 12, 11, 11, 6}},
     true},
    {"rows of planes x bytes per line",
     {0, 0, 1, 1, 2, 2},
     {1, 2, 98, 99, 3, 4, 98, 99},
     {{0, 0, 0, 0, 1}, {1, 1, 0, 0, 2}, {0, 0, 1, 1, 3}, {1, 1, 1, 1, 4}},
     true},
    {"odd bytes per line",
     {0, 0, 2, 1, 1, 3},
     {1, 2, 3, 4, 5, 6},
     {{0, 0, 0, 0, 1},
      {1, 1, 0, 0, 2},
      {2, 2, 0, 0, 3},
      {0, 0, 1, 1, 4},
      {1, 1, 1, 1, 5},
      {2, 2, 1, 1, 6}},
     true},
    {"xmax below xmin", {5, 0, 4, 0, 1, 2}, {1, 2}, {}, true},
    {"ymax below ymin", {0, 5, 1, 4, 1, 2}, {1, 2}, {}, true},
    {"no planes", {0, 0, 1, 1, 0, 2}, {1, 2}, {}, true},
    {"no bytes per line", {0, 0, 1, 1, 1, 0}, {1, 2}, {}, true},
    {"65535 wide",
     {0, 0, 65535, 0, 1, 65535},
     repeat({0xFF, 1}, 10),
     {{0, 319, 0, 0, 1}},
     false},
    {"200 planes", {0, 0, 1, 0, 200, 2}, repeat({0xFF, 9}, 7), {{0, 1, 0, 0, 9}}, true},
    {"ymin far below the page", {0, 65535, 1, 65535, 1, 2}, {1, 2}, {}, true},
    {"xmin far right of the page", {65535, 0, 65535, 0, 1, 2}, {1, 2}, {}, true},
};

TEST(PcxRead, SmallFilesDrawByTheReadingRules) {
  static std::array<std::uint8_t, page_size> page, want, fed;
  for (const read_case& c : read_cases) {
    const bytes file = pcx_file(c.pic, c.data);
    want.fill(9);
    for (const rect& r : c.drawn)
      for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x)
          want[y * screen_width + x] = static_cast<std::uint8_t>(r.v);
    page.fill(9);
    bool complete = !c.complete;
    ASSERT_EQ(pcx_show(file.data(), file.size(), page.data(), nullptr, &complete), 0)
        << c.name;
    EXPECT_EQ(complete, c.complete) << c.name;
    EXPECT_TRUE(page == want) << c.name;

    // Fed one byte at a time, the decoder keeps its place between chunks.
    pcx_header h;
    ASSERT_TRUE(pcx_read_header(file.data(), file.size(), &h));
    pcx_decoder d;
    pcx_decode_start(&d, h);
    fed.fill(9);
    for (std::size_t i = pcx_header_size; i < file.size(); ++i)
      pcx_decode(&d, file.data() + i, 1, fed.data());
    EXPECT_TRUE(fed == want) << c.name << ", fed byte by byte";
    EXPECT_EQ(d.done, c.complete) << c.name << ", fed byte by byte";
  }
}

TEST(PcxRead, EverySplitIntoTwoChunksDrawsTheSameClippedPicture) {
  // 45 x 6 at (left, 3), left 270..300 so that every byte of a row meets column 319
  // once: runs of 1 to 20 cross it, cross row ends and, at some split, the end of the
  // first chunk; the odd width adds a pad byte to each row.
  constexpr int top = 3, width = 45, height = 6;
  std::array<bytes, height> rows;
  std::uint32_t seed = 7;
  bytes data;
  for (bytes& row : rows) {
    while (row.size() < width) {
      seed = seed * 1103515245u + 12345u;
      const int run = std::array<int, 7>{1, 1, 2, 3, 8, 9, 20}[(seed >> 16) % 7];
      const std::uint8_t v =
          std::array<std::uint8_t, 5>{0, 7, 191, 192, 250}[(seed >> 8) % 5];
      row.insert(row.end(), std::min<std::size_t>(run, width - row.size()), v);
    }
    const bytes e = encoded(row);
    data.insert(data.end(), e.begin(), e.end());
  }
  static std::array<std::uint8_t, page_size> page, want;
  for (int left = 270; left <= 300; ++left) {
    const bytes file =
        pcx_file({left, top, left + width - 1, top + height - 1, 1, width + 1}, data);
    want.fill(9);
    for (int y = 0; y < height; ++y)
      for (int x = left; x < std::min(left + width, screen_width); ++x)
        want[(top + y) * screen_width + x] = rows[y][x - left];
    pcx_header h;
    ASSERT_TRUE(pcx_read_header(file.data(), file.size(), &h));
    for (std::size_t split = 0; split <= data.size(); ++split) {
      page.fill(9);
      pcx_decoder d;
      pcx_decode_start(&d, h);
      const std::uint8_t* start = file.data() + pcx_header_size;
      pcx_decode(&d, start, split, page.data());
      EXPECT_TRUE(pcx_decode(&d, start + split, data.size() - split, page.data()));
      ASSERT_TRUE(page == want) << "left " << left << ", split after " << split;
    }
  }
}

// Rows far longer than their pixels (three planes): the bytes after the pixels are
// taken many at a time while none is a count, and whatever their mix of lone bytes
// and counts (values 0..191, 192, 255), every row still starts where it should: the
// page and the bytes taken are those of the decoder fed one byte at a time.
TEST(PcxRead, LongRowsBeyondThePixelsDecodeAsByteByByte) {
  constexpr int width = 10, planes = 3, per_plane = 30, height = 20;
  std::uint32_t seed = 11;
  const auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  bytes data;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      data.push_back(static_cast<std::uint8_t>(y * 9 + x));
    // Pad tokens until the row is full: mostly lone bytes, now and then a count.
    for (int column = width; column < planes * per_plane;) {
      if (next(6) == 0) {
        const int n = std::min<int>(1 + next(5), planes * per_plane - column);
        data.push_back(static_cast<std::uint8_t>(192 + n));
        data.push_back(std::array<std::uint8_t, 3>{0, 192, 255}[next(3)]);
        column += n;
      } else {
        data.push_back(static_cast<std::uint8_t>(next(192)));
        ++column;
      }
    }
  }
  for (int left : {0, 316}) {  // all of each row on the page, and cut at column 319
    SCOPED_TRACE(left);
    const bytes file =
        pcx_file({left, 0, left + width - 1, height + 5, planes, per_plane}, data);
    pcx_header h;
    ASSERT_TRUE(pcx_read_header(file.data(), file.size(), &h));
    static std::array<std::uint8_t, page_size> whole, fed;
    whole.fill(3);
    fed.fill(3);
    pcx_decoder a, b;
    pcx_decode_start(&a, h);
    pcx_decode_start(&b, h);
    pcx_decode(&a, file.data() + pcx_header_size, data.size(), whole.data());
    for (std::size_t i = 0; i < data.size(); ++i)
      pcx_decode(&b, file.data() + pcx_header_size + i, 1, fed.data());
    EXPECT_TRUE(whole == fed);
    EXPECT_EQ(a.row, height);
    EXPECT_EQ(a.row, b.row);
    EXPECT_EQ(a.column, b.column);
    for (int y = 0; y < height; ++y)
      ASSERT_EQ(whole[y * screen_width + left + 3], y * 9 + 3) << "row " << y;
  }
}

TEST(PcxRead, DecodingStopsAfterTheLastRowOnThePage) {
  // 300 rows of 2 bytes: the decoder is done after the 240th and takes no more.
  const bytes file = pcx_file({0, 0, 1, 299, 1, 2}, bytes(600, 5));
  pcx_header h;
  ASSERT_TRUE(pcx_read_header(file.data(), file.size(), &h));
  pcx_decoder d;
  pcx_decode_start(&d, h);
  static std::array<std::uint8_t, page_size> page;
  std::size_t taken = 0;
  while (!pcx_decode(&d, file.data() + pcx_header_size + taken, 1, page.data()))
    ++taken;
  EXPECT_EQ(taken + 1, 480u);
}

TEST(PcxRead, PaletteLoadedOnlyFromAVersion5FileThatEndsWithIt) {
  std::array<std::uint8_t, 768> file_palette;
  for (int i = 0; i < 768; ++i) file_palette[i] = static_cast<std::uint8_t>(i % 64);
  bytes tail(pcx_palette_size);
  pcx_write_palette(file_palette.data(), tail.data());
  bytes no_marker = tail;
  no_marker[0] = 11;
  const bytes row = {0xC2, 1};
  struct palette_case {
    const char* name;
    bytes file;
    bool loaded;
  };
  auto with = [&](const bytes& end, int version) {
    bytes f = pcx_file({0, 0, 1, 0, 1, 2}, row, version);
    f.insert(f.end(), end.begin(), end.end());
    return f;
  };
  // 800 bytes whose byte 800 - 769 = 31, inside the header's colour map, is 12.
  bytes overlapping = pcx_file({0, 0, 1, 0, 1, 2}, bytes(800 - pcx_header_size, 1));
  overlapping[31] = 12;
  const palette_case cases[] = {
      {"version 5 with the palette", with(tail, 5), true},
      {"palette marker missing", with(no_marker, 5), false},
      {"version 4 with a palette", with(tail, 4), false},
      {"a palette reaching back into the header", overlapping, false},
  };
  static std::array<std::uint8_t, page_size> page;
  for (const palette_case& c : cases) {
    std::array<std::uint8_t, 768> palette, untouched;
    palette.fill(40);
    untouched.fill(40);
    ASSERT_EQ(
        pcx_show(c.file.data(), c.file.size(), page.data(), palette.data(), nullptr),
        0);
    EXPECT_EQ(palette, c.loaded ? file_palette : untouched) << c.name;
  }
}

}  // namespace
}  // namespace duvo

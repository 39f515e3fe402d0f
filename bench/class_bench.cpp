// Each codec on each class of canvas: flat, stripes, a real painting (the four
// stages of bench/fixtures, a different one each time round, so no one file trains
// the branch predictor), noise and the mixed test picture; beside PCX, the plain
// loop anyone would write first, as its floor. In memory, one canvas a time round;
// bench/codec_classes.py runs these beside Pillow's, round by round.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/test_picture.h"
#include "devices/scripted.h"
#include "formats/gif_reader.h"
#include "formats/gif_writer.h"
#include "formats/pcx_codec.h"
#include "formats/png_reader.h"
#include "formats/png_writer.h"
#include "kit/kit.h"

namespace duvo::bench {
namespace {

using bytes = std::vector<std::uint8_t>;

// The values serve both as the benchmark argument and as the index into the table in canvases. A
// new class goes before class_count, which sizes that table and ends each registered range, and it
// needs at least one canvas there, since run reads the first one unconditionally.
enum picture_class { flat, stripes, painting, noise, mixed, class_count };
// Each number completes a fixture's file name, so 6 stands for painting-6.pcx.
constexpr int painting_stages[] = {6, 13, 26, 51};

const std::uint8_t* test_palette() {
  static std::uint8_t p[768];
  for (int i = 0; i < 768; ++i) p[i] = static_cast<std::uint8_t>(i % 64);
  return p;
}

// Gives an empty vector instead of a partly drawn page when pcx_show returns nonzero.
bytes painting_stage(int stage) {
  const std::string name = std::string(DUVO_SOURCE_DIR) + "/bench/fixtures/painting-" +
                           std::to_string(stage) + ".pcx";
  std::ifstream in(name, std::ios::binary);
  const bytes file((std::istreambuf_iterator<char>(in)), {});
  bytes page(page_size);
  if (pcx_show(file.data(), file.size(), page.data(), nullptr, nullptr) != 0)
    page.clear();
  return page;
}

// The canvases of a class: one, or the painting's four stages.
const std::vector<bytes>& canvases(int c) {
  // Built once, on the first call, so every benchmark shares the same canvases and the references
  // handed out stay valid.
  static const auto all = [] {
    std::array<std::vector<bytes>, class_count> out;
    out[flat].push_back(bytes(page_size, 28));
    bytes s(page_size);
    // Bands eight pixels wide, the same in each row: columns 0 to 7 get 16, columns 8 to 15 get
    // 21, and so on in steps of 5.
    for (int i = 0; i < page_size; ++i)
      s[i] = static_cast<std::uint8_t>(((i % screen_width) / 8 * 5 + 16) % 256);
    out[stripes].push_back(s);
    for (const int stage : painting_stages)
      out[painting].push_back(painting_stage(stage));
    picture_random r;
    bytes n(page_size);
    for (auto& v : n) v = static_cast<std::uint8_t>(r.next() % 256);
    out[noise].push_back(n);
    out[mixed].push_back(make_test_picture(screen_width, screen_height));
    return out;
  }();
  return all[c];
}

// The sink appends and never clears, so a caller that reuses its vector must empty it before each
// encode.
bool to_memory(void* context, const std::uint8_t* data, std::size_t size) {
  auto& v = *static_cast<bytes*>(context);
  v.insert(v.end(), data, data + size);
  return true;
}

// The plain PCX loops: a run found byte by byte, a token read byte by byte, the
// bound tested before each read and write.
std::size_t plain_pcx_encode(const std::uint8_t* page, std::uint8_t* out) {
  std::size_t n = 0;
  for (int y = 0; y < screen_height; ++y) {
    const std::uint8_t* row = page + y * screen_width;
    for (int x = 0; x < screen_width;) {
      const std::uint8_t v = row[x];
      // A run stops at the row's end and at 63, because 192 + 63 = 255 is the largest count a byte
      // can hold.
      int run = 1;
      while (x + run < screen_width && row[x + run] == v && run < 63) ++run;
      // Values from 192 up would read back as counts, so even a lone one gets a count byte: five
      // 28s become 197, 28; a single 200 becomes 193, 200; a single 28 stays one byte. The worst
      // case is therefore two bytes a pixel.
      if (run > 1 || v >= 192) out[n++] = static_cast<std::uint8_t>(192 + run);
      out[n++] = v;
      x += run;
    }
  }
  return n;
}

void plain_pcx_decode(const std::uint8_t* data, std::size_t size, std::uint8_t* page) {
  std::size_t i = 0, at = 0;
  while (at < page_size && i < size) {
    std::uint8_t v = data[i++];
    int run = 1;
    if (v >= 192) {
      // A count byte with no value after it ends the decoding, leaving the rest of the page as it
      // was.
      if (i == size) break;
      run = v - 192;
      v = data[i++];
    }
    while (run-- > 0 && at < page_size) page[at++] = v;
  }
}

enum op {
  gif_encode_op,
  gif_decode_op,
  png_encode_op,
  png_decode_op,
  pcx_encode_op,
  pcx_decode_op,
  plain_encode_op,
  plain_decode_op
};

// Prepares the input of a decoding op. An encoding op gets an empty vector, so the list of files
// still matches the list of pictures index for index. The plain decoder reads the same file as the
// PCX codec.
bytes encoded(int o, const bytes& canvas) {
  bytes f;
  if (o == gif_decode_op)
    gif_encode(canvas.data(), screen_width, screen_height, test_palette(), to_memory,
               &f);
  if (o == png_decode_op)
    png_encode(canvas.data(), screen_width, screen_height, test_palette(), to_memory,
               &f);
  if (o == pcx_decode_op || o == plain_decode_op)
    pcx_encode(canvas.data(), 0, screen_width - 1, 0, screen_height - 1, test_palette(),
               to_memory, &f);
  return f;
}

void run(benchmark::State& state, int o) {
  const auto& pictures = canvases(static_cast<int>(state.range(0)));
  std::vector<bytes> files;
  for (const auto& p : pictures) files.push_back(encoded(o, p));
  // The GIF and PNG decoders draw on the device rather than into a buffer, so graphics mode and
  // the palette the files were written with must be in place before the loop.
  script::reset();
  set_video_mode(graphics_mode);
  set_palette(test_palette());
  static std::array<std::uint8_t, page_size> page;
  // Room for the plain encoder's worst case of two bytes a pixel; it tests no bound on its output.
  static std::array<std::uint8_t, 2 * page_size + pcx_header_size + pcx_palette_size>
      out;
  bytes f;
  // Reserved before timing starts, and clear keeps the capacity, so the encoders' appends seldom
  // or never have to reallocate inside the loop.
  f.reserve(2 * page_size);
  std::size_t k = 0;
  for (auto _ : state) {
    const bytes& canvas = pictures[k];
    const bytes& file = files[k];
    // Steps to the next picture and wraps: the painting goes 0, 1, 2, 3, 0, while a class with one
    // canvas stays at 0.
    k = k + 1 == pictures.size() ? 0 : k + 1;
    f.clear();
    bool ok = true;
    switch (o) {
      case gif_encode_op:
        ok = gif_encode(canvas.data(), screen_width, screen_height, test_palette(),
                        to_memory, &f);
        break;
      case gif_decode_op:
        ok = show_gif_bytes(file.data(), file.size()) == 0;
        break;
      case png_encode_op:
        ok = png_encode(canvas.data(), screen_width, screen_height, test_palette(),
                        to_memory, &f);
        break;
      case png_decode_op:
        ok = show_png_bytes(file.data(), file.size()) == 0;
        break;
      case pcx_encode_op:
        ok = pcx_encode(canvas.data(), 0, screen_width - 1, 0, screen_height - 1,
                        test_palette(), to_memory, &f);
        break;
      case pcx_decode_op:
        ok = pcx_show(file.data(), file.size(), page.data(), nullptr, nullptr) == 0;
        break;
      case plain_encode_op:
        benchmark::DoNotOptimize(plain_pcx_encode(canvas.data(), out.data()));
        break;
      case plain_decode_op:
        // The plain decoder knows only tokens, so the header in front and the palette behind are
        // cut off here.
        plain_pcx_decode(file.data() + pcx_header_size,
                         file.size() - pcx_header_size - pcx_palette_size, page.data());
        break;
    }
    if (!ok) state.SkipWithError("coding failed");
    benchmark::DoNotOptimize(page.data());
    benchmark::DoNotOptimize(f.data());
    benchmark::ClobberMemory();
  }
  set_video_mode(text_mode);
  // Counts pixels, not file bytes, so encoders and decoders of every format are measured on the
  // same scale.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page_size));
  // The mean size of the class's files (the four stages' for the painting).
  double file_bytes = 0;
  // Encoded again outside the timing, since f holds only the last picture coded. Decoding ops and
  // the plain encoder leave f empty and so report 0.
  for (const auto& p : pictures) {
    f.clear();
    if (o == gif_encode_op)
      gif_encode(p.data(), screen_width, screen_height, test_palette(), to_memory, &f);
    if (o == png_encode_op)
      png_encode(p.data(), screen_width, screen_height, test_palette(), to_memory, &f);
    if (o == pcx_encode_op)
      pcx_encode(p.data(), 0, screen_width - 1, 0, screen_height - 1, test_palette(),
                 to_memory, &f);
    file_bytes += static_cast<double>(f.size()) / static_cast<double>(pictures.size());
  }
  state.counters["file_bytes"] = file_bytes;
  std::uint32_t crc = 0;
  // Folds the checksums of the class's canvases into one number that does not depend on their
  // order, so equal values suggest that two runs coded the same pictures.
  for (const auto& p : pictures) crc ^= picture_crc(p);
  state.counters["crc"] = crc;
}

void BM_class_gif_encode(benchmark::State& s) { run(s, gif_encode_op); }
void BM_class_gif_decode(benchmark::State& s) { run(s, gif_decode_op); }
void BM_class_png_encode(benchmark::State& s) { run(s, png_encode_op); }
void BM_class_png_decode(benchmark::State& s) { run(s, png_decode_op); }
void BM_class_pcx_encode(benchmark::State& s) { run(s, pcx_encode_op); }
void BM_class_pcx_decode(benchmark::State& s) { run(s, pcx_decode_op); }
void BM_class_plain_pcx_encode(benchmark::State& s) { run(s, plain_encode_op); }
void BM_class_plain_pcx_decode(benchmark::State& s) { run(s, plain_decode_op); }

// DenseRange includes its upper end, hence class_count - 1: each benchmark runs for arguments 0 to
// 4, which run reads back as the picture class.
BENCHMARK(BM_class_gif_encode)->DenseRange(0, class_count - 1);
BENCHMARK(BM_class_gif_decode)->DenseRange(0, class_count - 1);
BENCHMARK(BM_class_png_encode)->DenseRange(0, class_count - 1);
BENCHMARK(BM_class_png_decode)->DenseRange(0, class_count - 1);
BENCHMARK(BM_class_pcx_encode)->DenseRange(0, class_count - 1);
BENCHMARK(BM_class_pcx_decode)->DenseRange(0, class_count - 1);
BENCHMARK(BM_class_plain_pcx_encode)->DenseRange(0, class_count - 1);
BENCHMARK(BM_class_plain_pcx_decode)->DenseRange(0, class_count - 1);

}  // namespace
}  // namespace duvo::bench

// PNG encoding and decoding in memory, of the canvas and of a 4096 x 4096 picture,
// and the nearest-colour mapping of a picture of 20,000 distinct colours; PNG
// figures in MB of pixels a second (bytes_per_second). bench/pillow_png.py runs
// these beside Pillow's, round by round.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/test_picture.h"
#include "devices/scripted.h"
#include "formats/nearest_colour.h"
#include "formats/png_reader.h"
#include "formats/png_writer.h"
#include "kit/kit.h"

namespace duvo::bench {
namespace {

constexpr int big_side = 4096;

struct memory_file {
  std::vector<std::uint8_t> bytes;
};

bool to_memory(void* context, const std::uint8_t* bytes, std::size_t size) {
  auto& v = static_cast<memory_file*>(context)->bytes;
  v.insert(v.end(), bytes, bytes + size);
  return true;
}

// The palette the PCX benchmarks use: any will do for coding.
const std::uint8_t* test_palette() {
  static std::uint8_t p[768];
  for (int i = 0; i < 768; ++i) p[i] = static_cast<std::uint8_t>(i % 64);
  return p;
}

const std::vector<std::uint8_t>& picture(int w) {
  static const auto small = make_test_picture(screen_width, screen_height);
  static const auto big = make_test_picture(big_side, big_side);
  return w == big_side ? big : small;
}

memory_file encoded(int w, int h) {
  memory_file f;
  png_encode(picture(w).data(), w, h, test_palette(), to_memory, &f);
  return f;
}

void encode(benchmark::State& state, int w, int h) {
  const auto& p = picture(w);
  memory_file f;
  f.bytes.reserve(p.size() + 4096);
  for (auto _ : state) {
    f.bytes.clear();
    if (!png_encode(p.data(), w, h, test_palette(), to_memory, &f))
      state.SkipWithError("encode failed");
    benchmark::DoNotOptimize(f.bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(p.size()));
  state.counters["file_bytes"] = static_cast<double>(f.bytes.size());
  state.counters["crc"] = picture_crc(p);
}

// The decode that loads draw: every row decoded and checked, the part on the canvas
// mapped to the palette in force (here the file's own, so index for index) and
// drawn. Of a 4096 x 4096 picture only the top-left 320 x 240 is stored.
void decode(benchmark::State& state, int w, int h) {
  script::reset();
  set_video_mode(graphics_mode);
  set_palette(test_palette());
  const memory_file f = encoded(w, h);
  for (auto _ : state) {
    if (show_png_bytes(f.bytes.data(), f.bytes.size()) != 0)
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(page_pixels(0));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(w) * h);
  set_video_mode(text_mode);
}

void BM_png_encode_320x240(benchmark::State& s) {
  encode(s, screen_width, screen_height);
}
void BM_png_decode_320x240(benchmark::State& s) {
  decode(s, screen_width, screen_height);
}
void BM_png_encode_4096x4096(benchmark::State& s) { encode(s, big_side, big_side); }
void BM_png_decode_4096x4096(benchmark::State& s) { decode(s, big_side, big_side); }
BENCHMARK(BM_png_encode_320x240);
BENCHMARK(BM_png_decode_320x240);
BENCHMARK(BM_png_encode_4096x4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_png_decode_4096x4096)->Unit(benchmark::kMillisecond);

// A photograph-like 320 x 240 picture of exactly 20,000 distinct colours: smooth
// shading through a 40 x 25 x 20 grid of the colour cube, each colour a neighbour
// of the last, each used three or four times (bench/pillow_png.py makes the same).
std::vector<std::uint8_t> photograph() {
  std::vector<std::uint8_t> rgb(std::size_t{page_size} * 3);
  for (int i = 0; i < page_size; ++i) {
    const int k = static_cast<int>(std::int64_t{i} * 20000 / page_size);
    int a = k % 40, b = k / 40 % 25;
    const int c = k / 1000;
    if (b % 2 == 1) a = 39 - a;
    if (c % 2 == 1) b = 24 - b;
    rgb[3 * i] = static_cast<std::uint8_t>(10 + a * 6);
    rgb[3 * i + 1] = static_cast<std::uint8_t>(b * 10);
    rgb[3 * i + 2] = static_cast<std::uint8_t>(5 + c * 12);
  }
  return rgb;
}

// Every pixel of the picture to the nearest of a palette of 256 spread colours,
// from a cold cache each time, as one load does; the palette (6-bit i * 37 % 64)
// is the same in bench/pillow_png.py.
void BM_nearest_colours_20000(benchmark::State& state) {
  static const auto rgb = photograph();
  std::uint8_t palette[768];
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>(i * 37 % 64);
  std::vector<std::uint8_t> out(page_size);
  for (auto _ : state) {
    begin_nearest_colours(palette);
    for (int i = 0; i < page_size; ++i)
      out[i] = nearest_colour(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_nearest_colours_20000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace duvo::bench

// GIF encoding and decoding of the canvas in memory, in MB of pixels a second
// (bytes_per_second). bench/pillow_gif.py runs these beside Pillow's, round by round.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/test_picture.h"
#include "devices/scripted.h"
#include "formats/gif_reader.h"
#include "formats/gif_writer.h"
#include "kit/kit.h"

namespace duvo::bench {
namespace {

bool to_memory(void* context, const std::uint8_t* bytes, std::size_t size) {
  auto& v = *static_cast<std::vector<std::uint8_t>*>(context);
  v.insert(v.end(), bytes, bytes + size);
  return true;
}

// The palette the PNG benchmarks use (6-bit i % 64): any will do for coding.
const std::uint8_t* test_palette() {
  static std::uint8_t p[768];
  for (int i = 0; i < 768; ++i) p[i] = static_cast<std::uint8_t>(i % 64);
  return p;
}

const std::vector<std::uint8_t>& canvas_picture() {
  static const auto p = make_test_picture(screen_width, screen_height);
  return p;
}

void BM_gif_encode_320x240(benchmark::State& state) {
  const auto& p = canvas_picture();
  std::vector<std::uint8_t> file;
  file.reserve(p.size() * 2);
  for (auto _ : state) {
    file.clear();
    if (!gif_encode(p.data(), screen_width, screen_height, test_palette(), to_memory,
                    &file))
      state.SkipWithError("encode failed");
    benchmark::DoNotOptimize(file.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(p.size()));
  state.counters["file_bytes"] = static_cast<double>(file.size());
  state.counters["crc"] = picture_crc(p);
}

// The decode that loads draw: the whole frame decoded, mapped to the palette in force
// (here the file's own, so index for index) and drawn.
void BM_gif_decode_320x240(benchmark::State& state) {
  script::reset();
  set_video_mode(graphics_mode);
  set_palette(test_palette());
  const auto& p = canvas_picture();
  std::vector<std::uint8_t> file;
  gif_encode(p.data(), screen_width, screen_height, test_palette(), to_memory, &file);
  for (auto _ : state) {
    if (show_gif_bytes(file.data(), file.size()) != 0)
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(page_pixels(0));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page_size));
  set_video_mode(text_mode);
}

BENCHMARK(BM_gif_encode_320x240);
BENCHMARK(BM_gif_decode_320x240);

}  // namespace
}  // namespace duvo::bench

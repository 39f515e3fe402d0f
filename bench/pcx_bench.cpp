// PCX decoding and encoding of realistic pictures in memory, beside a plain memory
// copy of the same pixel bytes; all in MB of pixels a second (bytes_per_second).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/test_picture.h"
#include "formats/pcx_codec.h"
#include "kit/kit.h"

namespace duvo::bench {
namespace {

constexpr int big_side = 4096;

// A file in memory, as the encoder's sink fills it.
struct memory_file {
  std::vector<std::uint8_t> bytes;
  std::size_t used = 0;
};

bool to_memory(void* context, const std::uint8_t* bytes, std::size_t size) {
  auto* f = static_cast<memory_file*>(context);
  if (f->used + size > f->bytes.size()) f->bytes.resize(f->used + size);
  std::memcpy(f->bytes.data() + f->used, bytes, size);
  f->used += size;
  return true;
}

// Any palette will do: the codec only scales it.
const std::uint8_t* test_palette() {
  static std::uint8_t p[768];
  for (int i = 0; i < 768; ++i) p[i] = static_cast<std::uint8_t>(i % 64);
  return p;
}

const std::vector<std::uint8_t>& small_picture() {
  static const auto p = make_test_picture(screen_width, screen_height);
  return p;
}

const std::vector<std::uint8_t>& big_picture() {
  static const auto p = make_test_picture(big_side, big_side);
  return p;
}

// The 4096 x 4096 file, coded row by row with the codec's own row encoder, since the
// whole-file encoder takes its rows from a 320 x 240 page. out must be empty or sized.
void encode_big(const std::vector<std::uint8_t>& pixels, memory_file* out) {
  static std::uint8_t header[pcx_header_size];
  static std::uint8_t row[pcx_encoded_row_limit(big_side)];
  static std::uint8_t tail[pcx_palette_size];
  pcx_header h = pcx_picture_header(0, 0, 0, 0);
  h.xmax = big_side - 1;
  h.ymax = big_side - 1;
  h.bytes_per_line = big_side;
  pcx_write_header(h, header);
  to_memory(out, header, sizeof header);
  for (int y = 0; y < big_side; ++y) {
    const std::size_t n = pcx_encode_row(
        pixels.data() + static_cast<std::size_t>(y) * big_side, big_side, row);
    to_memory(out, row, n);
  }
  pcx_write_palette(test_palette(), tail);
  to_memory(out, tail, sizeof tail);
}

void report(benchmark::State& state, std::size_t pixels, std::size_t file_size,
            const std::vector<std::uint8_t>& picture) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pixels));
  state.counters["file_bytes"] = static_cast<double>(file_size);
  state.counters["picture_crc"] = static_cast<double>(picture_crc(picture));
}

void BM_pcx_encode_320x240(benchmark::State& state) {
  static std::uint8_t page[page_size];
  std::memcpy(page, small_picture().data(), page_size);
  memory_file f;
  for (auto _ : state) {
    f.used = 0;
    pcx_encode(page, 0, screen_width - 1, 0, screen_height - 1, test_palette(),
               to_memory, &f);
    benchmark::DoNotOptimize(f.bytes.data());
  }
  report(state, page_size, f.used, small_picture());
}
BENCHMARK(BM_pcx_encode_320x240);

void BM_pcx_decode_320x240(benchmark::State& state) {
  static std::uint8_t page[page_size];
  static std::uint8_t palette[768];
  std::memcpy(page, small_picture().data(), page_size);
  memory_file f;
  pcx_encode(page, 0, screen_width - 1, 0, screen_height - 1, test_palette(), to_memory,
             &f);
  bool complete = false;
  for (auto _ : state) {
    pcx_show(f.bytes.data(), f.used, page, palette, &complete);
    benchmark::DoNotOptimize(page);
  }
  if (!complete || std::memcmp(page, small_picture().data(), page_size) != 0)
    state.SkipWithError("decoded picture differs");
  report(state, page_size, f.used, small_picture());
}
BENCHMARK(BM_pcx_decode_320x240);

void BM_pcx_encode_4096x4096(benchmark::State& state) {
  const auto& pixels = big_picture();
  memory_file f;
  for (auto _ : state) {
    f.used = 0;
    encode_big(pixels, &f);
    benchmark::DoNotOptimize(f.bytes.data());
  }
  report(state, pixels.size(), f.used, pixels);
}
BENCHMARK(BM_pcx_encode_4096x4096)->Unit(benchmark::kMillisecond);

// The decoder draws only onto a 320 x 240 page, so the big picture is decoded with
// no page: every row's runs are read and counted, but no pixel is stored. The row
// limit is lifted to the picture's last row for that (no page, so nothing is
// written off it).
void BM_pcx_decode_4096x4096_no_stores(benchmark::State& state) {
  const auto& pixels = big_picture();
  memory_file f;
  encode_big(pixels, &f);
  pcx_header h;
  pcx_read_header(f.bytes.data(), f.used, &h);
  pcx_decoder d;
  for (auto _ : state) {
    pcx_decode_start(&d, h);
    d.last_row = big_side - 1;
    pcx_decode(&d, f.bytes.data() + pcx_header_size, f.used - pcx_header_size, nullptr);
    benchmark::DoNotOptimize(d.row);
  }
  if (d.row != big_side) state.SkipWithError("not every row was decoded");
  report(state, pixels.size(), f.used, pixels);
}
BENCHMARK(BM_pcx_decode_4096x4096_no_stores)->Unit(benchmark::kMillisecond);

// The floor: copying the pixel bytes once, as a decoder or encoder must at least.
void BM_memcpy(benchmark::State& state) {
  const auto& src = state.range(0) == big_side ? big_picture() : small_picture();
  std::vector<std::uint8_t> dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  report(state, src.size(), src.size(), src);
}
BENCHMARK(BM_memcpy)->Arg(screen_width)->Arg(big_side);

}  // namespace
}  // namespace duvo::bench

// A probe for the PNG and GIF tests: puts a canvas of known pixels on the page in
// the menu sheet's palette, then loads or saves a picture as the file commands do,
// and writes what the page holds afterwards.
//   png_probe load SHEET CANVAS PICTURE OUT   (OUT: result byte, 76800 pixels,
//                                              768 bytes of 6-bit palette, and the
//                                              load's 12-character message, or 12
//                                              zeros when it drew)
//   png_probe save SHEET CANVAS PICTURE       (exit status: the result)
// With DUVO_PROBE_PEAK set, a load also prints the process's peak resident memory
// (the kernel's VmHWM line) on stderr, for bench/pillow_png.py.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/picture_formats.h"
#include "kit/kit.h"

namespace {

std::uint8_t canvas[duvo::page_size];
std::uint8_t block[duvo::page_size];

bool read_canvas(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  const bool whole = std::fread(canvas, 1, sizeof canvas, f) == sizeof canvas;
  std::fclose(f);
  return whole;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace duvo;
  const bool load = argc == 6 && std::strcmp(argv[1], "load") == 0;
  const bool save = argc == 5 && std::strcmp(argv[1], "save") == 0;
  if (!load && !save) {
    std::fprintf(stderr, "usage: png_probe load|save SHEET CANVAS PICTURE [OUT]\n");
    return 64;
  }
  set_video_mode(graphics_mode);
  // The sheet's palette, as at start-up.
  if (show_pcx(argv[2], 0) != 0 || !read_canvas(argv[3])) {
    std::fprintf(stderr, "png_probe: cannot read %s or %s\n", argv[2], argv[3]);
    return 65;
  }
  for (int y = 0; y < screen_height; ++y)
    std::memcpy(block + (screen_height - 1 - y) * screen_width,
                canvas + y * screen_width, screen_width);
  move_to(0, screen_height - 1);
  put_block(block, screen_width, screen_height);
  if (save) return write_picture(argv[4]);

  const std::uint8_t result = static_cast<std::uint8_t>(read_picture(argv[4]));
  std::FILE* out = std::fopen(argv[5], "wb");
  if (out == nullptr) return 66;
  std::fwrite(&result, 1, 1, out);
  std::fwrite(page_pixels(0), 1, page_size, out);
  std::fwrite(palette_in_force(), 1, 768, out);
  char message[12] = {};
  if (result != 0) std::memcpy(message, read_failure_message(argv[4], result), 12);
  std::fwrite(message, 1, sizeof message, out);
  if (std::getenv("DUVO_PROBE_PEAK") != nullptr) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[128];
    while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr)
      if (std::strncmp(line, "VmHWM:", 6) == 0) std::fputs(line, stderr);
    if (status != nullptr) std::fclose(status);
  }
  return std::fclose(out) == 0 ? 0 : 66;
}

// show_pcx, make_pcx and inspect_pcx: the PCX codec on files, streamed through fixed
// static buffers, and a save that replaces the old file only once the new one is whole.
#include "formats/pcx_file.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/canvas_file.h"
#include "formats/regular_file.h"
#include "kit/kit.h"
#include "state/budgets.h"

namespace duvo {

namespace {

constexpr std::size_t chunk_size = file_read_buffer_bytes;
std::array<std::uint8_t, chunk_size> chunk;

// Reads up to size bytes at the file's position; fewer only at its end or on an error.
std::size_t read_fully(int fd, std::uint8_t* buf, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, buf + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

// A close request is looked for after this many chunks, so a picture that declares
// huge rows cannot hold the program for long (a few hundred kilobytes between looks).
constexpr int chunks_between_quit_checks = 16;

// Draws the file onto page (nullptr: only reads it); with palette not nullptr, loads
// the file's palette into it first when the file has one. A close request ends the
// drawing where it stands, as the end of the file would.
std::int16_t read_pcx(int fd, std::uint8_t* page, std::uint8_t* palette,
                      pcx_header* header, bool* complete) {
  const std::size_t got = read_fully(fd, chunk.data(), pcx_header_size);
  if (!pcx_read_header(chunk.data(), got, header)) return 2;
  *complete = false;
  if (palette != nullptr) {
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end >= 0 && pcx_palette_expected(*header, static_cast<std::uint64_t>(end)) &&
        ::lseek(fd, end - static_cast<off_t>(pcx_palette_size), SEEK_SET) >= 0 &&
        read_fully(fd, chunk.data(), pcx_palette_size) == pcx_palette_size)
      pcx_read_palette(chunk.data(), palette);
    // Without the way back to the rows, the file ends before its data.
    if (::lseek(fd, static_cast<off_t>(pcx_header_size), SEEK_SET) < 0) return 0;
  }
  pcx_decoder d;
  pcx_decode_start(&d, *header);
  for (int chunks = 1; !d.done; ++chunks) {
    if (chunks % chunks_between_quit_checks == 0 && quit_requested()) break;
    const std::size_t n = read_fully(fd, chunk.data(), chunk.size());
    if (n == 0) break;
    pcx_decode(&d, chunk.data(), n, page);
  }
  *complete = d.done;
  return 0;
}

// Anything that is there but is not a plain file is "not a PCX" (2).
std::int16_t open_and_read(const char* name, std::uint8_t* page, std::uint8_t* palette,
                           pcx_header* header, bool* complete) {
  int fd;
  const std::int16_t opened = open_regular_file(name, &fd);
  if (opened != 0) return opened;
  const std::int16_t result = read_pcx(fd, page, palette, header, complete);
  ::close(fd);
  return result;
}

}  // namespace

std::int16_t show_pcx(const char* name, std::int16_t flags) {
  static std::array<std::uint8_t, 768> loaded;
  std::memcpy(loaded.data(), palette_in_force(), loaded.size());
  pcx_header header;
  bool complete;
  const std::int16_t result =
      open_and_read(name, page_pixels_to_write(), flags == 0 ? loaded.data() : nullptr,
                    &header, &complete);
  if (result == 0 && flags == 0 &&
      std::memcmp(loaded.data(), palette_in_force(), loaded.size()) != 0) {
    set_palette(loaded.data());
  }
  return result;
}

std::int16_t inspect_pcx(const char* name, pcx_header* header, bool* complete) {
  pcx_header h;
  bool c = false;
  const std::int16_t result = open_and_read(name, nullptr, nullptr, &h, &c);
  if (result == 0) {
    *header = h;
    *complete = c;
  }
  return result;
}

bool pcx_canvas(const encoded_canvas& canvas, canvas_sink sink, void* context) {
  return pcx_encode(canvas.pixels, canvas.minx, canvas.maxx, canvas.miny, canvas.maxy,
                    canvas.palette, sink, context);
}

std::int16_t make_pcx(std::int16_t minx, std::int16_t maxx, std::int16_t miny,
                      std::int16_t maxy, const char* name) {
  if (name == nullptr || name[0] == '\0') return 1;
  // Only the part of the rectangle on the page can be written.
  const int x0 = std::max<int>(minx, 0), x1 = std::min<int>(maxx, screen_width - 1);
  const int y0 = std::max<int>(miny, 0), y1 = std::min<int>(maxy, screen_height - 1);
  if (x0 > x1 || y0 > y1) return 1;
  // The old file is replaced only once the new one is whole, so a failed save
  // leaves it as it was.
  const encoded_canvas canvas = {
      page_pixels(active_page()), palette_in_force(), x0, x1, y0, y1};
  return write_encoded_canvas(name, pcx_canvas, canvas) == 0 ? 0 : 1;
}

}  // namespace duvo

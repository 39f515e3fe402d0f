// The time-lapse's animated GIF, encoded by giflib into the atomic writer.
#include "formats/gif_animation.h"

#include <gif_lib.h>

#include <array>
#include <cstring>

#include "formats/atomic_file.h"
#include "kit/kit.h"
#include "kit/palette_bits.h"

namespace duvo {
namespace {

GifFileType* gif = nullptr;
int zoom = 1;
std::array<GifColorType, 256> first_colours;
// One scaled row: the widest page the largest scale makes.
constexpr int largest_scale = 4;
std::array<GifPixelType, screen_width * largest_scale> row;

int to_writer(GifFileType*, const GifByteType* bytes, int size) {
  return atomic_file_write(nullptr, bytes, static_cast<std::size_t>(size)) ? size : 0;
}

void colours_of(const std::uint8_t* palette, std::array<GifColorType, 256>& out) {
  for (int i = 0; i < 256; ++i) {
    out[i].Red = component_to_8_bits(palette[3 * i]);
    out[i].Green = component_to_8_bits(palette[3 * i + 1]);
    out[i].Blue = component_to_8_bits(palette[3 * i + 2]);
  }
}

// The loop-for-ever block that browsers and viewers read.
bool put_loop() {
  static const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A',
                                         'P', 'E', '2', '.', '0'};
  static const GifByteType forever[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof netscape, netscape) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof forever, forever) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
}

}  // namespace

bool gif_animation_begin(const char* name, int scale, const std::uint8_t* palette) {
  gif_animation_abandon();
  if (scale < 1 || scale > largest_scale || !atomic_file_begin(name)) return false;
  zoom = scale;
  int error = 0;
  gif = EGifOpen(nullptr, to_writer, &error);
  if (gif == nullptr) {
    atomic_file_abandon();
    return false;
  }
  EGifSetGifVersion(gif, true);
  colours_of(palette, first_colours);
  ColorMapObject* map = GifMakeMapObject(256, first_colours.data());
  const bool ok = map != nullptr &&
                  EGifPutScreenDesc(gif, screen_width * zoom, screen_height * zoom, 8,
                                    0, map) == GIF_OK &&
                  put_loop();
  GifFreeMapObject(map);
  if (!ok) gif_animation_abandon();
  return ok;
}

bool gif_animation_frame(const std::uint8_t* page, int left, int top, int width,
                         int height, int delay_cs, const std::uint8_t* palette) {
  if (gif == nullptr || left < 0 || top < 0 || width < 1 || height < 1 ||
      left + width > screen_width || top + height > screen_height) {
    return false;
  }
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = delay_cs < 1 ? 1 : (delay_cs > 65535 ? 65535 : delay_cs);
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const std::size_t length = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length),
                       extension) != GIF_OK) {
    return false;
  }
  ColorMapObject* map = nullptr;
  if (palette != nullptr) {
    static std::array<GifColorType, 256> colours;
    colours_of(palette, colours);
    if (std::memcmp(colours.data(), first_colours.data(), sizeof colours) != 0) {
      map = GifMakeMapObject(256, colours.data());
      if (map == nullptr) return false;
    }
  }
  // giflib keeps a copy of the last frame's own table and forgets it, unfreed, at a
  // frame without one.
  if (map == nullptr && gif->Image.ColorMap != nullptr) {
    GifFreeMapObject(gif->Image.ColorMap);
    gif->Image.ColorMap = nullptr;
  }
  const int ok = EGifPutImageDesc(gif, left * zoom, top * zoom, width * zoom,
                                  height * zoom, false, map);
  GifFreeMapObject(map);
  if (ok != GIF_OK) return false;
  for (int y = top; y < top + height; ++y) {
    const std::uint8_t* source = page + y * screen_width + left;
    for (int x = 0; x < width; ++x) {
      for (int k = 0; k < zoom; ++k) row[x * zoom + k] = source[x];
    }
    for (int k = 0; k < zoom; ++k) {
      if (EGifPutLine(gif, row.data(), width * zoom) != GIF_OK) return false;
    }
  }
  return true;
}

bool gif_animation_end() {
  if (gif == nullptr) return false;
  int error = 0;
  const bool closed = EGifCloseFile(gif, &error) == GIF_OK;
  gif = nullptr;
  if (!closed) {
    atomic_file_abandon();
    return false;
  }
  return atomic_file_commit();
}

void gif_animation_abandon() {
  if (gif != nullptr) {
    int error = 0;
    EGifCloseFile(gif, &error);
    gif = nullptr;
  }
  atomic_file_abandon();
}

}  // namespace duvo

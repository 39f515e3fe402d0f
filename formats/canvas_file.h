// A canvas written to a file whole or not at all, in an encoding a save writes: the
// file begun, the canvas encoded into it, then committed, or abandoned when the
// encoding fails. The PCX, PNG and GIF saves and the kept canvases write through it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/kit.h"

namespace duvo {

// A 320 x 240 page of colour indices in a palette, and the rectangle of it that a
// PCX holds (a PNG or a GIF holds the whole page); the rectangle lies on the page.
struct encoded_canvas {
  const std::uint8_t* pixels = nullptr;
  const std::uint8_t* palette = nullptr;
  int minx = 0, maxx = screen_width - 1, miny = 0, maxy = screen_height - 1;
};

// Where encoded bytes go (the encoders' sink shape); false stops the encoding.
using canvas_sink = bool (*)(void* context, const std::uint8_t* bytes,
                             std::size_t size);
// Encodes canvas into sink in one format; false when the sink refused bytes or the
// encoding failed.
using canvas_encoder = bool (*)(const encoded_canvas& canvas, canvas_sink sink,
                                void* context);
// The formats' canvas encoders, each beside its format's encoder (a build without
// giflib has a GIF one that always fails).
bool pcx_canvas(const encoded_canvas& canvas, canvas_sink sink, void* context);
bool png_canvas(const encoded_canvas& canvas, canvas_sink sink, void* context);
bool gif_canvas(const encoded_canvas& canvas, canvas_sink sink, void* context);

// Writes canvas at name through encode, replacing the old file (atomic_file.h) only
// once the new one is whole. 0, or an errno value (EIO where the failure gave none).
int write_encoded_canvas(const char* name, canvas_encoder encode,
                         const encoded_canvas& canvas);

}  // namespace duvo

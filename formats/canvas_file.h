// A canvas written to a file whole or not at all, in an encoding a save writes: the
// file begun, the canvas encoded into it, then committed, or abandoned when the
// encoding fails. The PCX, PNG and GIF saves and the kept canvases write through it.
#pragma once

#include <cstdint>

#include "kit/kit.h"

namespace duvo {

enum class canvas_encoding { pcx, png, gif };

// A 320 x 240 page of colour indices in a palette, and the rectangle of it that a
// PCX holds (a PNG or a GIF holds the whole page); the rectangle lies on the page.
struct encoded_canvas {
  const std::uint8_t* pixels = nullptr;
  const std::uint8_t* palette = nullptr;
  int minx = 0, maxx = screen_width - 1, miny = 0, maxy = screen_height - 1;
};

// Writes canvas at name in encoding, replacing the old file (atomic_file.h) only
// once the new one is whole. 0, or an errno value (EIO where the failure gave none).
int write_encoded_canvas(const char* name, canvas_encoding encoding,
                         const encoded_canvas& canvas);

}  // namespace duvo

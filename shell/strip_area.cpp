// The strip's buffers and whether it is open, shared by the strips and by every
// reader of the canvas under them.
#include "shell/strip_area.h"

namespace duvo {

std::array<std::uint8_t, strip_width * strip_height> strip_save{};
std::array<std::uint8_t, strip_width * strip_height> strip_image{};

namespace {
bool strip_open = false;
}  // namespace

bool strip_is_open() { return strip_open; }

void note_strip_open(bool open) { strip_open = open; }

}  // namespace duvo

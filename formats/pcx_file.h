// PCX files on disk, read without drawing: for checks of pictures and for tools.
#pragma once

#include <cstdint>

#include "formats/pcx_codec.h"

namespace duvo {

// Reads the file as show_pcx would, without drawing: results 0, 1, 2 as show_pcx;
// on 0, *header holds its header and *complete says whether the data held every row
// that can be seen (min(ymax, 239) - ymin + 1 rows, none cut short).
std::int16_t inspect_pcx(const char* name, pcx_header* header, bool* complete);

}  // namespace duvo

// The messages the load and save commands put in the file-name field. Each is 12
// characters and fills file_name with its NUL.
#pragma once

namespace duvo {

constexpr char message_not_found[] = "not found...";
constexpr char message_not_pcx[] = "not a PCX...";
constexpr char message_not_png[] = "not a PNG...";
constexpr char message_not_gif[] = "not a GIF...";
constexpr char message_not_saved[] = "not saved...";
static_assert(sizeof message_not_found == 13 && sizeof message_not_pcx == 13 &&
              sizeof message_not_png == 13 && sizeof message_not_gif == 13 &&
              sizeof message_not_saved == 13);

}  // namespace duvo

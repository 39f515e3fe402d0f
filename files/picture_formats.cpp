// Picture files by format: PCX.
#include "files/picture_formats.h"

#include "files/messages.h"
#include "platform/kit.h"

namespace duvo {

std::int16_t read_picture(const char* name) {
  // Flags 1: the picture's own palette is not used; the sheet's stays in force.
  return show_pcx(name, 1);
}

const char* read_failure_message(const char*, std::int16_t result) {
  return result == 1 ? message_not_found : message_not_pcx;
}

std::int16_t write_picture(const char* name) { return make_pcx(0, 319, 0, 239, name); }

}  // namespace duvo

// Picture files by format: a name ending in ".png" (any case) is a PNG, one ending
// in ".gif" a GIF, every other name a PCX.
#include "formats/picture_formats.h"

#include <strings.h>

#include <cstring>

#include "formats/gif_reader.h"
#include "formats/gif_writer.h"
#include "formats/messages.h"
#include "formats/picture_record.h"
#include "formats/png_reader.h"
#include "formats/png_writer.h"
#include "kit/kit.h"

namespace duvo {

namespace {

bool ends_in(const char* name, const char* extension) {
  if (name == nullptr) return false;
  const std::size_t length = std::strlen(name);
  return length >= 4 && strcasecmp(name + length - 4, extension) == 0;
}

bool names_png(const char* name) { return ends_in(name, ".png"); }
bool names_gif(const char* name) { return ends_in(name, ".gif"); }

std::int16_t read_by_format(const char* name) {
  if (names_png(name)) return show_png(name);
  if (names_gif(name)) return show_gif(name);
  // Flags 1: the picture's own palette is not used; the sheet's stays in force.
  return show_pcx(name, 1);
}

std::int16_t write_by_format(const char* name) {
  if (names_png(name)) return make_png(name);
  if (names_gif(name)) return make_gif(name);
  return make_pcx(0, 319, 0, 239, name);
}

}  // namespace

// Through the record of the run, which a replay answers from.
std::int16_t read_picture(const char* name) {
  return recorded_read(name, read_by_format);
}

const char* read_failure_message(const char* name, std::int16_t result) {
  if (result == 1) return message_not_found;
  if (names_png(name)) return message_not_png;
  return names_gif(name) ? message_not_gif : message_not_pcx;
}

std::int16_t write_picture(const char* name) {
  return recorded_write(name, write_by_format);
}

std::int16_t write_picture_unrecorded(const char* name) {
  return write_by_format(name);
}

}  // namespace duvo

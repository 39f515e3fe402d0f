// The window's title, from the picture's name and the saved state.
#include "shell/window_title.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "kit/kit.h"
#include "shell/saved_state.h"

namespace duvo {
namespace {

std::array<char, 256> picture_name{};
std::array<char, 300> title_shown{};
bool title_known = false;

}  // namespace

void name_picture(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* base = slash != nullptr ? slash + 1 : path;
  std::size_t n = std::min(std::strlen(base), picture_name.size() - 1);
  // A long name is cut at a character's start, never inside one (UTF-8).
  if (n < std::strlen(base)) {
    while (n > 0 && (static_cast<unsigned char>(base[n]) & 0xc0) == 0x80) --n;
  }
  std::memcpy(picture_name.data(), base, n);
  picture_name[n] = '\0';
}

void forget_picture_name() {
  picture_name[0] = '\0';
  title_known = false;
}

void show_window_title() {
  std::array<char, 300> title{};
  const bool unsaved = canvas_unsaved();
  if (!unsaved && picture_name[0] == '\0') {
    std::snprintf(title.data(), title.size(), "duvo");
  } else {
    std::snprintf(title.data(), title.size(), "%s%s \xe2\x80\x93 duvo",
                  unsaved ? "*" : "",
                  picture_name[0] != '\0' ? picture_name.data() : "untitled");
  }
  if (title_known && title == title_shown) return;
  set_window_title(title.data());
  title_shown = title;
  title_known = true;
}

}  // namespace duvo

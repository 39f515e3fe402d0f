// duvo_art [DIR]: draws the menu sheet and the title and writes duvo01.chk and
// duvo02.chk into DIR, by default the data directory of the source tree.
#include <cstdio>
#include <cstring>

#include "art/artwork.h"
#include "kit/kit.h"

namespace {

// The source tree's data directory, found from where this file lies (art/main.cpp).
const char* default_directory() {
  static char directory[4096];
  const char* self = __FILE__;
  const char* art = std::strstr(self, "art/main.cpp");
  const std::size_t root = art ? static_cast<std::size_t>(art - self) : 0;
  if (root + 5 > sizeof directory) return "data";
  std::memcpy(directory, self, root);
  std::memcpy(directory + root, "data", 5);
  return directory;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: duvo_art [DIR]\n");
    return 2;
  }
  const char* directory = argc == 2 ? argv[1] : default_directory();
  duvo::set_video_mode(duvo::graphics_mode);
  if (duvo::display_failed()) {
    std::fprintf(stderr, "duvo_art: the kit could not open its pages\n");
    return 1;
  }
  const bool written = duvo::write_artwork(directory);
  duvo::set_video_mode(duvo::text_mode);
  if (!written) {
    std::fprintf(stderr, "duvo_art: cannot write the pictures into %s\n", directory);
    return 1;
  }
  std::printf("wrote %s/duvo01.chk and %s/duvo02.chk\n", directory, directory);
  return 0;
}

// Finding the title picture and the menu sheet, and checking them before use.
#include "shell/picture_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/pcx_file.h"

#ifndef DUVO_INSTALLED_DATA_DIR
#define DUVO_INSTALLED_DATA_DIR "/usr/local/share/duvo"
#endif

namespace duvo {
namespace {

bool is_file(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// Writes dir + "/" + name into path; false when it does not fit.
bool join_path(const char* dir, std::size_t dir_length, const char* name,
               char (&path)[picture_path_size]) {
  int written = std::snprintf(path, sizeof path, "%.*s/%s",
                              static_cast<int>(dir_length), dir, name);
  return written > 0 && static_cast<std::size_t>(written) < sizeof path;
}

// Set only by tests.
const char* search_dir_for_tests = nullptr;

}  // namespace

void set_picture_search_dir(const char* dir) { search_dir_for_tests = dir; }

bool find_picture_file(const char* name, char (&path)[picture_path_size]) {
  if (is_file(name)) {
    std::snprintf(path, sizeof path, "%s", name);
    return true;
  }
  if (search_dir_for_tests != nullptr) {
    if (join_path(search_dir_for_tests, std::strlen(search_dir_for_tests), name, path) &&
        is_file(path)) {
      return true;
    }
    std::snprintf(path, sizeof path, "%s", name);
    return false;
  }

  // Beside the built program (the build copies data/ next to it), then where an
  // install under any prefix puts them: <prefix>/bin/duvo reads <prefix>/share/duvo/.
  static char program[picture_path_size];
  ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
  const char* slash = nullptr;
  if (length > 0) {
    program[length] = '\0';
    slash = std::strrchr(program, '/');
  }
  static constexpr const char* beside_program[] = {"data", "../share/duvo"};
  for (const char* relative : beside_program) {
    static char dir[picture_path_size];
    if (slash != nullptr &&
        std::snprintf(dir, sizeof dir, "%.*s/%s", static_cast<int>(slash - program),
                      program, relative) < static_cast<int>(sizeof dir) &&
        join_path(dir, std::strlen(dir), name, path) && is_file(path)) {
      return true;
    }
  }

  const char* installed = DUVO_INSTALLED_DATA_DIR;
  if (join_path(installed, std::strlen(installed), name, path) && is_file(path)) {
    return true;
  }

  std::snprintf(path, sizeof path, "%s", name);
  return false;
}

const char* check_picture_file(const char* path, bool menu_sheet) {
  pcx_header header{};
  bool complete = false;
  switch (inspect_pcx(path, &header, &complete)) {
    case 0:
      break;
    case 1:
      return is_file(path) || access(path, F_OK) == 0 ? "cannot be read" : "not found";
    default:
      return "not a PCX picture";
  }
  if (!complete) {
    return "truncated";
  }
  if (menu_sheet && (header.xmin != 0 || header.ymin != 0 || header.xmax != 319 ||
                     header.ymax != 239)) {
    return "not a 320 x 240 picture at (0, 0)";
  }
  return nullptr;
}

}  // namespace duvo

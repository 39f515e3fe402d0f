// Finding the title picture and the menu sheet, and checking them before use.
#include "shell/picture_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "formats/atomic_file.h"
#include "formats/pcx_file.h"
#include "kit/kit.h"

#ifndef DUVO_INSTALLED_DATA_DIR
#define DUVO_INSTALLED_DATA_DIR "/usr/local/share/duvo"
#endif

namespace duvo {
namespace {

bool is_file(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// Whether anything at all is at path: a file, a directory, a FIFO, even a dangling
// link. Something there that cannot be used is an error, never passed over.
bool is_there(const char* path) {
  struct stat info;
  return lstat(path, &info) == 0;
}

// Writes dir + "/" + name into path; false when it does not fit.
bool join_path(const char* dir, std::size_t dir_length, const char* name,
               char (&path)[picture_path_size]) {
  int written = std::snprintf(path, sizeof path, "%.*s/%s",
                              static_cast<int>(dir_length), dir, name);
  return written > 0 && static_cast<std::size_t>(written) < sizeof path;
}

// Whether either picture file is in dir, with name's path there written into path.
bool holds_pictures(const char* dir, const char* name,
                    char (&path)[picture_path_size]) {
  char other[picture_path_size];
  const std::size_t length = std::strlen(dir);
  return join_path(dir, length, name, path) &&
         (is_there(path) ||
          (join_path(dir, length, title_file, other) && is_there(other)) ||
          (join_path(dir, length, sheet_file, other) && is_there(other)));
}

// Set only by tests.
const char* search_dir_for_tests = nullptr;
bool from_working_dir = true;

}  // namespace

void set_picture_search_dir(const char* dir) { search_dir_for_tests = dir; }
void take_pictures_from_working_dir(bool on) { from_working_dir = on; }

bool find_picture_file(const char* name, char (&path)[picture_path_size]) {
  // Both pictures come from one directory, the first that holds either of them, so
  // a title and a sheet from different installs are never mixed.
  if (from_working_dir &&
      (is_there(name) || is_there(title_file) || is_there(sheet_file))) {
    std::snprintf(path, sizeof path, "%s", name);
    return is_file(path);
  }
  if (search_dir_for_tests != nullptr) {
    if (holds_pictures(search_dir_for_tests, name, path)) return is_file(path);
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
        holds_pictures(dir, name, path)) {
      return is_file(path);
    }
  }

  if (holds_pictures(DUVO_INSTALLED_DATA_DIR, name, path)) return is_file(path);

  std::snprintf(path, sizeof path, "%s", name);
  return false;
}

const char* check_picture_file(const char* path, bool menu_sheet) {
  // A run protects only what it found itself, never a file of a run before it.
  atomic_file_protect(menu_sheet ? 1 : 0, nullptr);
  // Looked at before it is opened: a FIFO or a device must not hold start-up.
  struct stat info;
  if (stat(path, &info) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? "not found" : "cannot be read";
  }
  if (!S_ISREG(info.st_mode)) {
    return "not a regular file";
  }
  pcx_header header{};
  bool complete = false;
  switch (inspect_pcx(path, &header, &complete)) {
    case 0:
      break;
    case 1:
      return "cannot be read";
    default:
      return "not a PCX picture";
  }
  // A close request cuts the check short: the program is ending, not the file.
  if (!complete && !quit_requested()) {
    return "truncated";
  }
  if (menu_sheet && (header.xmin != 0 || header.ymin != 0 || header.xmax != 319 ||
                     header.ymax != 239)) {
    return "not a 320 x 240 picture at (0, 0)";
  }
  // The run's own pictures: no save may replace them while it lasts.
  atomic_file_protect(menu_sheet ? 1 : 0, path);
  return nullptr;
}

}  // namespace duvo

// Finding the title picture and the menu sheet, and checking them before use.
#pragma once

#include <cstddef>

namespace duvo {

constexpr const char* title_file = "duvo02.chk";
constexpr const char* sheet_file = "duvo01.chk";
constexpr std::size_t picture_path_size = 4096;

// Fills path with where the picture file called name is. Both picture files come
// from the first directory that holds either of them (anything at all by that name):
// the current directory (path is then the bare name), else <directory of the
// program>/data, else <program>/../share/duvo, else the installed data directory. A
// file found nowhere keeps its bare name. Returns whether path is a regular file.
bool find_picture_file(const char* name, char (&path)[picture_path_size]);
// Where the working directory is the store of the user's own files (the page's):
// the picture files are never taken from it, so a picture dropped or saved there
// under their names cannot stand in for the program's own.
void take_pictures_from_working_dir(bool on);
// For tests: the one directory looked in after the current one, instead of the
// program's own and the installed ones, so that whatever is installed on the machine
// cannot stand in for a missing file; nullptr goes back to the usual places.
void set_picture_search_dir(const char* dir);
// Why the picture at path cannot be used, or nullptr when it can. Anything but a
// regular file is refused unopened; a menu sheet must also be a 320 x 240 picture
// placed at (0, 0). A picture that can be used is recorded, the title in slot 0 and
// the sheet in slot 1, as a file no save may replace (atomic_file_protect); one that
// cannot leaves its slot empty.
const char* check_picture_file(const char* path, bool menu_sheet);

}  // namespace duvo

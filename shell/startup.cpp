// Start-up in fifteen steps, the quit sequence and the no-mouse exit.
#include "shell/startup.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "kit/device.h"
#include "kit/kit.h"
#include "kit/random.h"
#include "shell/kept_canvas.h"
#include "shell/menu_tree.h"
#include "shell/open_picture.h"
#include "shell/picture_files.h"
#include "shell/reset_globals.h"
#include "state/globals.h"

namespace duvo {
namespace {

// Puts the starting mode back and names the picture file that cannot be used.
int fail_with_picture(const char* path, const char* reason) {
  set_video_mode(start_mode);
  reset_screen();
  std::fprintf(stderr, "duvo: %s: %s\n", path, reason);
  return exit_bad_picture;
}

}  // namespace

int run_program(const char* picture) {
  reset_globals();

  // 1..3: the generator, the mode to come back to, the 320 x 240 display.
  seed_random(device_seed(static_cast<std::uint32_t>(std::time(nullptr))));
  start_mode = get_video_mode();
  set_video_mode(graphics_mode);
  if (display_failed()) {
    std::fputs("duvo: cannot open a display\n", stderr);
    set_video_mode(start_mode);
    return exit_no_display;
  }

  // Both pictures are found and checked before either is shown, so a broken sheet
  // never leaves the user in menus that cannot be used.
  static char title_path[picture_path_size];
  static char sheet_path[picture_path_size];
  find_picture_file(title_file, title_path);
  find_picture_file(sheet_file, sheet_path);
  if (const char* reason = check_picture_file(title_path, false)) {
    return fail_with_picture(title_path, reason);
  }
  if (const char* reason = check_picture_file(sheet_path, true)) {
    return fail_with_picture(sheet_path, reason);
  }

  // 4..7: the title on the sheet page, copied to the canvas, then the sheet over it.
  set_page(1);
  show_pcx(title_path, 0);
  copy_page(1, 0);
  show_pcx(sheet_path, 0);

  // 8..9: a key pressed before the pause ends is discarded by wait_key.
  wait_ticks(12);
  wait_key();

  // 10..12: the blank canvas and the first tool settings.
  set_page(0);
  set_color(28);
  fill_rect(0, 319, 0, 239);
  brush_radius = 10;
  spray_density = 20;
  current_color = 1;
  set_color(1);

  // A picture named at start goes onto the blank canvas before the cursor shows;
  // what stands there when the menus start is the saved state. One that cannot be
  // read is said at once, as LOAD says it in the field (a replay has said it).
  if (picture != nullptr && !open_named_picture(picture) && !device_replaying()) {
    std::fprintf(stderr, "duvo: cannot open %s: %.*s; starting blank\n", picture,
                 static_cast<int>(std::strcspn(file_name, ".")), file_name);
  }

  // 13: pages are not erased and the mouse is not released on this path.
  if (mouse_init() < 0) {
    set_video_mode(start_mode);
    reset_screen();
    std::fputs("Mouse not detected!\n", stdout);
    std::fflush(stdout);
    return exit_no_mouse;
  }

  // 14..15.
  mouse_visible(1);
  run_menu_tree();
  quit_program();
  return exit_quit;
}

void quit_program() {
  // Before anything is erased; it never stops the rest of the way out. A replay
  // keeps nothing: its canvas is the record's.
  if (!device_replaying()) keep_unsaved_canvas();
  mouse_release();
  erase_page();
  set_page(1);
  erase_page();
  set_page(2);
  erase_page();
  set_video_mode(start_mode);
  reset_screen();
}

}  // namespace duvo

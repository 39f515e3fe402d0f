// The bar's status, told to the device only when it changes.
#include "shell/bar_status.h"

#include "kit/kit.h"
#include "shell/button_names.h"
#include "shell/strip_area.h"
#include "state/globals.h"

namespace duvo {
namespace {

// What the device was last told; names are the tables' own strings.
std::int16_t shown_color = -1;
const char* shown_name = nullptr;

void show(const char* name) {
  if (current_color == shown_color && name == shown_name) return;
  shown_color = current_color;
  shown_name = name;
  show_status(current_color, name != nullptr ? name : "");
}

}  // namespace

void show_pointed_status(std::int16_t m) {
  const char* name = nullptr;
  // The hit map of the open strip is on the overlay page, over the strip area.
  if (mouse_y >= strip_first_row && mouse_y <= strip_last_row) {
    set_page(2);
    name = button_name(m, read_pixel(mouse_x, mouse_y));
    set_page(0);
  }
  show(name != nullptr ? name : menu_name(m));
}

void forget_bar_status() {
  shown_color = -1;
  shown_name = nullptr;
}

void show_button_status(std::int16_t m, std::int16_t code) {
  const char* name = button_name(m, code);
  if (name != nullptr) show(name);
}

}  // namespace duvo

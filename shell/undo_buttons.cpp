// Dimmed UNDO and REDO buttons, found by their codes in the main menu's hit map, so
// their place on the strip is the sheet's alone.
#include "shell/undo_buttons.h"

#include <array>

#include "kit/kit.h"
#include "shell/strip_area.h"
#include "shell/undo_history.h"
#include "state/globals.h"

namespace duvo {

void show_undo_buttons() {
  if (current_menu != main_menu) return;
  const bool dim_undo = !can_undo(), dim_redo = !can_redo();
  if (!dim_undo && !dim_redo) return;

  // All three in the block layout, so they match byte for byte.
  static std::array<std::uint8_t, strip_width * strip_height> hit, dimmed, shown;
  set_page(1);
  move_to(0, static_cast<std::int16_t>(hitmap_top_row[main_menu] + strip_height - 1));
  get_block(hit.data(), strip_width, strip_height);
  move_to(0, dimmed_buttons_bottom_row);
  get_block(dimmed.data(), strip_width, strip_height);
  set_page(0);
  move_to(0, strip_last_row);
  get_block(shown.data(), strip_width, strip_height);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const bool dim =
        (hit[i] == undo_button && dim_undo) || (hit[i] == redo_button && dim_redo);
    // Colour 0 in the copy is see-through, as in the strip itself.
    if (dim && dimmed[i] != 0) shown[i] = dimmed[i];
  }
  put_block(shown.data(), strip_width, strip_height);
}

}  // namespace duvo

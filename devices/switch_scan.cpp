// The scan's order over a strip's buttons and over the canvas.
#include "devices/switch_scan.h"

#include "kit/kit.h"

namespace duvo {
namespace {

constexpr int cell_w = screen_width / scan_columns, cell_h = screen_height / scan_rows;
constexpr int coarse_count = scan_columns * scan_rows,
              fine_count = scan_fine * scan_fine;

void place(hands_free_pointer& h, int x, int y) {
  h.x = static_cast<std::int16_t>(x);
  h.y = static_cast<std::int16_t>(y);
  h.leads = true;
}

// Puts the pointer where the scan stands now.
void show_step(hands_free_pointer& h) {
  if (h.scene == free_scene::strip) {
    if (h.button_count > 0)
      place(h, h.button_x[h.scan_index], h.button_y[h.scan_index]);
    return;
  }
  const int cx = h.scan_cell % scan_columns * cell_w,
            cy = h.scan_cell / scan_columns * cell_h;
  if (!h.scan_on_fine) {
    place(h, cx + cell_w / 2, cy + cell_h / 2);
    return;
  }
  const int fx = cell_w / scan_fine, fy = cell_h / scan_fine;
  place(h, cx + fx / 2 + h.scan_index % scan_fine * fx,
        cy + fy / 2 + h.scan_index / scan_fine * fy);
}

bool scanning(const hands_free_pointer& h) {
  return h.settings.scan_ms != 0 && h.scene != free_scene::keys && !h.text_entry;
}

}  // namespace

void start_scan(hands_free_pointer& h, std::uint64_t now_us) {
  h.scan_on_fine = false;
  h.scan_index = 0;
  h.scan_cell = 0;
  h.next_scan_us = 0;
  if (!scanning(h) || (h.scene == free_scene::strip && h.button_count == 0)) return;
  h.next_scan_us = now_us + std::uint64_t{h.settings.scan_ms} * 1000;
  show_step(h);
}

bool step_scan(hands_free_pointer& h, std::uint64_t now_us) {
  if (!scanning(h) || h.next_scan_us == 0 || now_us < h.next_scan_us) return false;
  const std::uint64_t period = std::uint64_t{h.settings.scan_ms} * 1000;
  // Steps a stall let pass are skipped: the scan goes one step on, from now.
  h.next_scan_us = now_us + period;
  if (h.scene == free_scene::strip) {
    if (h.button_count == 0) return false;
    h.scan_index = (h.scan_index + 1) % h.button_count;
  } else if (h.scan_on_fine) {
    // A fine round with no pick goes back to the coarse grid, at the next cell.
    if (++h.scan_index == fine_count) {
      h.scan_on_fine = false;
      h.scan_index = 0;
      h.scan_cell = (h.scan_cell + 1) % coarse_count;
    }
  } else {
    h.scan_cell = (h.scan_cell + 1) % coarse_count;
  }
  show_step(h);
  return true;
}

bool scan_pick(hands_free_pointer& h, std::uint64_t now_us) {
  if (!scanning(h)) return false;
  h.next_scan_us = now_us + std::uint64_t{h.settings.scan_ms} * 1000;
  if (h.scene == free_scene::strip) return h.button_count > 0;
  if (h.scan_on_fine) {
    // After the pick the coarse grid goes on from the cell picked.
    h.scan_on_fine = false;
    h.scan_index = 0;
    return true;
  }
  h.scan_on_fine = true;
  h.scan_index = 0;
  show_step(h);
  return false;
}

}  // namespace duvo

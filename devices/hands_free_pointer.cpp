// The hands-free pointer's rules: keys, the pad, sticky press and dwell.
#include "devices/hands_free_pointer.h"

#include <algorithm>
#include <cstdlib>

#include "devices/switch_scan.h"
#include "kit/key_codes.h"
#include "kit/kit.h"

namespace duvo {
namespace {

constexpr int left_button = 1, right_button = 2;
constexpr int space_press = 1, enter_press = 2, pad_press = 4;
constexpr int arrow_left = 1, arrow_right = 2, arrow_up = 4, arrow_down = 8;
// A clock stalled this long lets a held arrow or the stick catch up no further.
constexpr int most_catch_up_steps = 256;

bool keys_only(const hands_free_pointer& h) {
  return h.scene == free_scene::keys || h.text_entry;
}

void place(hands_free_pointer& h, int x, int y) {
  h.x = static_cast<std::int16_t>(std::clamp(x, 0, screen_width - 1));
  h.y = static_cast<std::int16_t>(std::clamp(y, 0, screen_height - 1));
  h.leads = true;
}

// The pointer moved: a move beyond the dwell's slop begins a new rest there.
void note_rest(hands_free_pointer& h, std::uint64_t now_us) {
  if (std::abs(h.x - h.rest_x) <= dwell_slop &&
      std::abs(h.y - h.rest_y) <= dwell_slop) {
    return;
  }
  h.rest_x = h.x;
  h.rest_y = h.y;
  h.rest_since_us = now_us;
  h.rest_spent = false;
}

bool sticky_here(const hands_free_pointer& h) {
  return h.settings.sticky && h.scene == free_scene::tool;
}

// A click of the left button: with sticky press in a tool it starts or ends a
// press, elsewhere it is seen by one poll.
void click(hands_free_pointer& h) {
  if (sticky_here(h)) {
    h.latched = !h.latched;
    if (h.latched) h.pressed |= left_button;
  } else {
    h.pressed |= left_button;
  }
}

// One right-button click, seen by the next poll; it ends a sticky press, so the
// right button is alone, as a tool and a menu need it.
void right_click(hands_free_pointer& h) {
  h.latched = false;
  h.pressed = (h.pressed & ~left_button) | right_button;
}

void press_down(hands_free_pointer& h, int holder) {
  const bool first = h.presses == 0;
  h.presses |= holder;
  if (!first) return;
  if (sticky_here(h)) {
    click(h);
  } else {
    h.pressed |= left_button;
  }
}

void press_up(hands_free_pointer& h, int holder) { h.presses &= ~holder; }

int held_buttons(const hands_free_pointer& h) {
  if (h.latched) return left_button;
  return h.presses != 0 && !sticky_here(h) ? left_button : 0;
}

// The middle of the next (or previous) button of the strip from the pointer.
void jump_button(hands_free_pointer& h, bool next) {
  if (h.scene != free_scene::strip || h.button_count == 0) return;
  int to = next ? 0 : h.button_count - 1;
  for (int i = 0; i < h.button_count; ++i) {
    const int k = next ? i : h.button_count - 1 - i;
    if (next ? h.button_x[k] > h.x : h.button_x[k] < h.x) {
      to = k;
      break;
    }
  }
  place(h, h.button_x[to], h.button_y[to]);
}

void step_arrows(hands_free_pointer& h, int size) {
  const int dx = ((h.arrows & arrow_right) ? 1 : 0) - ((h.arrows & arrow_left) ? 1 : 0);
  const int dy = ((h.arrows & arrow_down) ? 1 : 0) - ((h.arrows & arrow_up) ? 1 : 0);
  place(h, h.x + dx * size, h.y + dy * size);
}

int arrow_size(const hands_free_pointer& h, int k) {
  return h.shift ? std::min(8 * arrow_step(k), shifted_step_cap) : arrow_step(k);
}

int arrow_bit(int key) {
  switch (key - extended_key) {
    case key_codes::left:
      return arrow_left;
    case key_codes::right:
      return arrow_right;
    case key_codes::up:
      return arrow_up;
    case key_codes::down:
      return arrow_down;
    default:
      return 0;
  }
}

bool scanning(const hands_free_pointer& h) { return h.settings.scan_ms != 0; }

bool is_switch(const hands_free_pointer& h, int key) {
  return scanning(h) && key == h.settings.switch_key;
}

int taken_index(const hands_free_pointer& h, int key) {
  for (int i = 0; i < h.taken_count; ++i) {
    if (h.taken[i] == key) return i;
  }
  return -1;
}

void forget_taken(hands_free_pointer& h, int key) {
  const int i = taken_index(h, key);
  if (i >= 0) h.taken[i] = h.taken[--h.taken_count];
}

// A key's press or release, once the source has it.
void key_down(hands_free_pointer& h, int key, std::uint64_t now_us) {
  if (is_switch(h, key)) {
    h.switch_down = true;
    h.switch_spent = false;
    h.switch_down_us = now_us;
    return;
  }
  if (const int bit = arrow_bit(key); bit != 0) {
    if (h.arrows == 0) {
      h.arrow_steps = 0;
      h.next_arrow_us = now_us + arrow_delay_us;
    }
    h.arrows |= bit;
    const int before = h.arrows;
    h.arrows = bit;  // the first step goes the new arrow's way alone
    step_arrows(h, arrow_size(h, 0));
    h.arrows = before;
    return;
  }
  switch (key) {
    case ' ':
      press_down(h, space_press);
      break;
    case key_codes::enter:
      press_down(h, enter_press);
      break;
    case key_codes::escape:
      right_click(h);
      break;
    default:
      break;
  }
}

void key_up(hands_free_pointer& h, int key, std::uint64_t now_us) {
  if (is_switch(h, key)) {
    if (h.switch_down && !h.switch_spent && scan_pick(h, now_us)) click(h);
    h.switch_down = false;
    return;
  }
  if (const int bit = arrow_bit(key); bit != 0) {
    h.arrows &= ~bit;
    return;
  }
  if (key == ' ') press_up(h, space_press);
  if (key == key_codes::enter) press_up(h, enter_press);
}

// Whether a key that the source has not taken yet is one of its own in this scene.
bool wants_key(const hands_free_pointer& h, int key, bool other_mods) {
  if (keys_only(h) || other_mods) return false;
  if (is_switch(h, key) || arrow_bit(key) != 0) return true;
  if (key == key_codes::tab) return h.scene == free_scene::strip;
  return key == ' ' || key == key_codes::enter || key == key_codes::escape;
}

bool step_held(hands_free_pointer& h, std::uint64_t now_us) {
  bool moved = false;
  for (int n = 0; h.arrows != 0 && now_us >= h.next_arrow_us; ++n) {
    if (n == most_catch_up_steps) {
      h.next_arrow_us = now_us + arrow_period_us;
      break;
    }
    step_arrows(h, arrow_size(h, h.arrow_steps++));
    h.next_arrow_us += arrow_period_us;
    moved = true;
  }
  const bool deflected = h.stick_x != 0 || h.stick_y != 0;
  for (int n = 0; deflected && now_us >= h.next_stick_us; ++n) {
    if (n == most_catch_up_steps) {
      h.next_stick_us = now_us + stick_period_us;
      break;
    }
    // 1/256 pixel a step, by the square of the push beyond the dead zone.
    const auto share = [](int v) {
      const int beyond = std::max(std::abs(v) - stick_dead_zone, 0);
      const std::int64_t full = 32767 - stick_dead_zone;
      const std::int64_t most =
          std::int64_t{stick_fastest} * 256 * stick_period_us / 1000000;
      const std::int64_t d = most * beyond * beyond / (full * full);
      return static_cast<int>(v < 0 ? -d : d);
    };
    h.stick_rest_x += share(h.stick_x);
    h.stick_rest_y += share(h.stick_y);
    const int dx = h.stick_rest_x / 256, dy = h.stick_rest_y / 256;
    h.stick_rest_x -= dx * 256;
    h.stick_rest_y -= dy * 256;
    if (dx != 0 || dy != 0) {
      place(h, h.x + dx, h.y + dy);
      moved = true;
    }
    h.next_stick_us += stick_period_us;
  }
  return moved;
}

bool dwelling(const hands_free_pointer& h) {
  return h.settings.dwell_ms != 0 && !keys_only(h) && !h.rest_spent;
}

std::uint64_t dwell_end_us(const hands_free_pointer& h) {
  return h.rest_since_us + std::uint64_t{h.settings.dwell_ms} * 1000;
}

}  // namespace

void reset_hands_free(hands_free_pointer& h, std::int16_t x, std::int16_t y,
                      const free_settings& settings) {
  h = hands_free_pointer{};
  h.settings = settings;
  h.x = h.rest_x = x;
  h.y = h.rest_y = y;
}

void set_free_scene(hands_free_pointer& h, free_scene scene, const std::int16_t* xs,
                    const std::int16_t* ys, int count, std::uint64_t now_us) {
  h.scene = scene;
  h.button_count =
      scene == free_scene::strip ? std::clamp(count, 0, strip_buttons_told) : 0;
  for (int i = 0; i < h.button_count; ++i) {
    h.button_x[i] = xs[i];
    h.button_y[i] = ys[i];
  }
  // A press begun in one scene ends with it: a tool's stroke never reaches a menu.
  h.latched = false;
  start_scan(h, now_us);
  // The rest begins again in the new scene, unless the pointer has not moved since a
  // dwell's click (the click that opened it).
  if (!h.rest_spent) h.rest_since_us = now_us;
}

void set_free_text_entry(hands_free_pointer& h, bool on) { h.text_entry = on; }

bool feed_free_key(hands_free_pointer& h, int key, bool down, bool repeat, bool shift,
                   bool other_mods, std::uint64_t now_us) {
  if (key >= 'A' && key <= 'Z') key = key - 'A' + 'a';
  h.shift = shift;
  if (taken_index(h, key) >= 0) {
    // A key the source took stays its own until let go: its repeats are nothing (a
    // held arrow steps by the source's own clock).
    if (!down) {
      forget_taken(h, key);
      key_up(h, key, now_us);
    }
    return true;
  }
  // A repeat of a key held since it was a key (held from the prompt into a menu)
  // stays a key: only a fresh press is the pointer's.
  if (!down || repeat || !wants_key(h, key, other_mods)) return false;
  // A key whose release could not be known stays a key (many held at once).
  if (h.taken_count == static_cast<int>(h.taken.size())) return false;
  h.taken[h.taken_count++] = key;
  if (key == key_codes::tab) {
    jump_button(h, !shift);
  } else {
    key_down(h, key, now_us);
  }
  note_rest(h, now_us);
  return true;
}

void feed_pad_button(hands_free_pointer& h, pad_button b, bool down,
                     std::uint64_t now_us) {
  if (keys_only(h)) {
    if (!down && b == pad_button::south) press_up(h, pad_press);
    return;
  }
  switch (b) {
    case pad_button::south:
      if (down) {
        press_down(h, pad_press);
      } else {
        press_up(h, pad_press);
      }
      break;
    case pad_button::east:
      if (down) right_click(h);
      break;
    case pad_button::left_shoulder:
    case pad_button::right_shoulder:
      if (down) jump_button(h, b == pad_button::right_shoulder);
      break;
  }
  note_rest(h, now_us);
}

void feed_pad_axis(hands_free_pointer& h, pad_axis a, int value, std::uint64_t now_us) {
  const bool was = h.stick_x != 0 || h.stick_y != 0;
  const int v =
      std::abs(value) <= stick_dead_zone ? 0 : std::clamp(value, -32767, 32767);
  (a == pad_axis::x ? h.stick_x : h.stick_y) = keys_only(h) ? 0 : v;
  const bool now = h.stick_x != 0 || h.stick_y != 0;
  if (!was && now) h.next_stick_us = now_us + stick_period_us;
  if (!now) h.stick_rest_x = h.stick_rest_y = 0;
}

void follow_pointer(hands_free_pointer& h, std::int16_t x, std::int16_t y,
                    std::uint64_t now_us) {
  h.x = x;
  h.y = y;
  h.leads = false;
  note_rest(h, now_us);
}

bool advance_hands_free(hands_free_pointer& h, std::uint64_t now_us) {
  bool changed = step_held(h, now_us);
  if (h.switch_down && !h.switch_spent && now_us >= h.switch_down_us + switch_hold_us) {
    h.switch_spent = true;
    if (!keys_only(h)) {
      right_click(h);
      changed = true;
    }
  }
  if (step_scan(h, now_us)) changed = true;
  if (changed) note_rest(h, now_us);
  if (dwelling(h) && now_us >= dwell_end_us(h)) {
    h.rest_spent = true;
    click(h);
    changed = true;
  }
  return changed;
}

std::uint64_t hands_free_due_us(const hands_free_pointer& h) {
  std::uint64_t due = 0;
  const auto sooner = [&due](std::uint64_t t) {
    if (t != 0 && (due == 0 || t < due)) due = t;
  };
  if (h.arrows != 0) sooner(h.next_arrow_us);
  if (h.stick_x != 0 || h.stick_y != 0) sooner(h.next_stick_us);
  if (h.switch_down && !h.switch_spent) sooner(h.switch_down_us + switch_hold_us);
  if (h.settings.scan_ms != 0 && !keys_only(h)) sooner(h.next_scan_us);
  if (dwelling(h)) sooner(dwell_end_us(h));
  return due;
}

pointer_reading read_hands_free(hands_free_pointer& h, std::uint64_t now_us,
                                bool take) {
  advance_hands_free(h, now_us);
  const pointer_reading r{h.x, h.y,
                          static_cast<std::int16_t>(held_buttons(h) | h.pressed)};
  if (take) h.pressed = 0;
  return r;
}

bool tab_walks_strip(const hands_free_pointer& h, bool back) {
  if (keys_only(h) || h.scene != free_scene::strip || !h.leads) return false;
  for (int i = 0; i < h.button_count; ++i) {
    if (back ? h.button_x[i] < h.x : h.button_x[i] > h.x) return true;
  }
  return false;
}

int dwell_left_permille(const hands_free_pointer& h, std::uint64_t now_us) {
  if (!dwelling(h)) return -1;
  const std::uint64_t end = dwell_end_us(h);
  if (now_us >= end) return 0;
  return static_cast<int>((end - now_us) * 1000 /
                          (std::uint64_t{h.settings.dwell_ms} * 1000));
}

}  // namespace duvo

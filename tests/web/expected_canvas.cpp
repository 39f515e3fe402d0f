// What the desktop build paints for a given input: runs brushes on the scripted
// device over a fresh canvas (colour 28, painting colour 1, as after the title) and
// writes the canvas page, 320 x 240 colour indices, to a file. The browser tests
// compare the page's canvas with it.
//
//     web_expected_canvas OUT < script
//
// The script has one step a line: "freehand" or "disc R" starts that brush on the
// mouse states that follow, each "mouse X Y BUTTONS POLLS". "field TEXT" draws, after
// the brushes, the prompt's file-name field holding TEXT, as the prompt draws it.
//
//     web_expected_canvas --polls SESSION
//
// prints the pointer answers a session recorded, "X Y BUTTONS" a line, once for each
// change: what the page's polls saw of a finger, to paint the same on the desktop.
#include <cstdio>
#include <cstring>

#include "devices/scripted.h"
#include "kit/kit.h"
#include "sessions/session_reader.h"
#include "state/globals.h"
#include "tools/tools.h"

namespace {

// Brushes run one after another, each on its own part of the script.
constexpr int brush_capacity = 8;
struct brush_run {
  bool disc;
  int radius;
  int first_step, steps;
};
brush_run runs[brush_capacity];
struct step {
  int x, y, buttons, polls;
};
constexpr int step_capacity = 4096;
step steps[step_capacity];
// The file-name field's text: 12 characters and the NUL after them.
char field_text[13];
bool field = false;

// The pointer stream of each block, decoded as the replay decodes it.
int print_polls(const char* path) {
  using namespace duvo::session;
  summary found;
  if (!reader_open(path, &found)) {
    std::fprintf(stderr, "web_expected_canvas: not a session file: %s\n", path);
    return 2;
  }
  pointer last{};
  bool shown = false;
  while (reader_next_block()) {
    cursor& c = reader_stream(pointer_stream);
    while (c.ok && !c.done()) {
      const std::uint8_t tag = c.byte();
      if (tag < pointer_step) continue;  // a run of the same answer
      if (tag < pointer_jump) {
        last.x = static_cast<std::int16_t>(last.x + ((tag >> 3) & 7) - 4);
        last.y = static_cast<std::int16_t>(last.y + (tag & 7) - 4);
      } else if (tag == pointer_long_repeat) {
        c.varint();
        continue;
      } else {
        last.buttons = tag & 7;
        last.x = static_cast<std::int16_t>(last.x + unzigzag(c.varint()));
        last.y = static_cast<std::int16_t>(last.y + unzigzag(c.varint()));
      }
      shown = true;
      std::printf("%d %d %d\n", last.x, last.y, last.buttons);
    }
  }
  reader_close();
  return shown ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--polls") == 0) return print_polls(argv[2]);
  if (argc != 2) {
    std::fputs(
        "usage: web_expected_canvas OUT < script\n"
        "       web_expected_canvas --polls SESSION\n",
        stderr);
    return 2;
  }
  int run_count = 0, step_count = 0;
  char line[128];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    step s{};
    int radius = 0;
    if (std::strncmp(line, "freehand", 8) == 0 ||
        std::sscanf(line, "disc %d", &radius) == 1) {
      if (run_count == brush_capacity) return 2;
      runs[run_count++] = {line[0] == 'd', radius, step_count, 0};
    } else if (std::sscanf(line, "mouse %d %d %d %d", &s.x, &s.y, &s.buttons,
                           &s.polls) == 4) {
      if (run_count == 0 || step_count == step_capacity) return 2;
      steps[step_count++] = s;
      ++runs[run_count - 1].steps;
    } else if (std::strncmp(line, "field ", 6) == 0) {
      field = true;
      for (int i = 0; i < 12 && line[6 + i] != '\n' && line[6 + i] != '\0'; ++i)
        field_text[i] = line[6 + i];
    } else if (line[0] != '\n') {
      std::fprintf(stderr, "web_expected_canvas: cannot read the line: %s", line);
      return 2;
    }
  }

  using namespace duvo;
  script::reset();
  set_video_mode(graphics_mode);
  set_page(0);
  set_color(28);
  fill_rect(0, 319, 0, 239);
  current_color = 1;
  set_color(1);
  mouse_init();
  mouse_visible(1);
  for (int r = 0; r < run_count; ++r) {
    // Each brush ends on the right button, as the page's strokes do.
    for (int i = 0; i < runs[r].steps; ++i) {
      const step& s = steps[runs[r].first_step + i];
      script::mouse(static_cast<std::int16_t>(s.x), static_cast<std::int16_t>(s.y),
                    static_cast<std::int16_t>(s.buttons), s.polls);
    }
    script::mouse(0, 0, 2, 1);
    if (runs[r].disc) {
      brush_radius = static_cast<std::int16_t>(runs[r].radius);
      disc_stamp();
    } else {
      freehand_line();
    }
  }

  if (field) {
    set_color(254);
    fill_rect(50, 307, 10, 25);
    set_color(49);
    locate_text(2, 8);
    draw_text(field_text, 13);
  }

  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  const bool ok = std::fwrite(page_pixels(0), 1, page_size, out) == page_size;
  return std::fclose(out) == 0 && ok ? 0 : 1;
}

// The benchmarks' ten-minute session: stretches of about ten seconds each, a tool
// picked from the menus, a stroke, a hold, a rest, scripted on the scripted device
// from the menu sheet's hit maps (load the sheet into `sheet` first).
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "devices/scripted.h"
#include "kit/kit.h"
#include "runs/session_runs.h"
#include "sessions/recorder.h"
#include "shell/menu_strip.h"
#include "shell/startup.h"
#include "shell/state_dir.h"

namespace duvo {

inline std::array<std::uint8_t, page_size> sheet;

// The middle of the button with this code in the menu's hit map, on the strip.
inline std::pair<std::int16_t, std::int16_t> button(int menu, int code) {
  const int top = hitmap_top_row[menu];
  long sx = 0, sy = 0, n = 0;
  for (int k = 0; k < strip_height; ++k) {
    for (int x = 0; x < screen_width; ++x) {
      if (sheet[(top + k) * screen_width + x] == code) {
        sx += x;
        sy += k;
        ++n;
      }
    }
  }
  if (n == 0) return {300, 205};
  return {static_cast<std::int16_t>(sx / n), static_cast<std::int16_t>(201 + sy / n)};
}

inline void click(int menu, int code) {
  const auto [x, y] = button(menu, code);
  script::mouse(x, y, 0, 15);  // the menu's wait, the pointer on its way
  script::mouse(x, y, 1);
  script::mouse(x, y, 0, 25);
}

// One stretch of about ten seconds: a tool from the menus, a stroke, a hold, a rest.
inline void stretch(int n) {
  const int menu = n % 2 == 0 ? 4 : 6;
  click(2, 47);
  if (menu == 6) click(4, 113);
  const int codes4[] = {39, 47, 79};
  const int codes6[] = {39, 47, 79, 158, 33};
  click(menu, menu == 4 ? codes4[n % 3] : codes6[n % 5]);
  for (int i = 0; i < 150; ++i) {
    script::mouse(static_cast<std::int16_t>(20 + (i * 7 + n * 13) % 280),
                  static_cast<std::int16_t>(20 + (i * 3 + n * 17) % 170), 1);
  }
  script::mouse(static_cast<std::int16_t>(40 + n * 9 % 240), 100, 1, 200);
  script::mouse(200, 100, 2);
  script::mouse(200, 100, 0, 20);
  script::mouse(200, 100, 2);
  script::mouse(250, 150, 0, 120);
}

// A fresh folder under /tmp named for the bench, made the working directory, with the
// two pictures from data and the state directory inside; the menu sheet read.
inline std::filesystem::path bench_folder(const char* name, const char* data) {
  namespace fs = std::filesystem;
  std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
  const fs::path dir = mkdtemp(pattern.data());
  for (const char* file : {"duvo01.chk", "duvo02.chk"}) {
    fs::copy_file(fs::path(data) / file, dir / file);
  }
  fs::current_path(dir);
  setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  script::reset();
  set_video_mode(graphics_mode);
  set_page(1);
  show_pcx("duvo01.chk", 0);
  std::copy(page_pixels(1), page_pixels(1) + page_size, sheet.begin());
  set_video_mode(text_mode);
  return dir;
}

// Ten minutes of the scripted device's clock, recorded through the session device;
// the session's path, and the polls the run made in *polls.
inline std::string record_ten_minutes(long* polls) {
  script::reset();
  script::key(' ');
  for (int n = 0; n < 51; ++n) stretch(n);
  char sessions[session::store_path_size];
  find_sessions_dir(sessions);
  make_state_dir(sessions);
  session::start_recording(sessions);
  session::record_picture(nullptr);
  run_program(nullptr);
  *polls = script::polls();
  session::finish_recording();
  return session::recording_path();
}

// A JSON object of the median, the least and the most of v, to decimals places.
inline std::string stats(std::vector<double> v, int decimals) {
  std::sort(v.begin(), v.end());
  char text[128];
  std::snprintf(text, sizeof text, "{\"median\": %.*f, \"min\": %.*f, \"max\": %.*f}",
                decimals, v[v.size() / 2], decimals, v.front(), decimals, v.back());
  return text;
}

}  // namespace duvo

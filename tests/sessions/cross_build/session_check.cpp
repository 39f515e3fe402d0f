// One session file, every build: a table of scripted runs (every tool, the colour
// picker, undo and redo, a save and a load of each picture format, the prompt, a drop
// and a paste) recorded by one build of the program and replayed by another, the
// desktop's and the page's (built by emcc and run under node).
//
//   session_check record DATA DIR   records each run as DIR/NAME.duvo, with the hash
//                                   of every frame it showed (NAME.frames) and its
//                                   time-lapse (NAME.gif)
//   session_check replay DIR        replays each DIR/NAME.duvo without a window,
//                                   comparing every frame's hash and the time-lapse
//                                   with what the recording build noted
//   session_check replay-one SESSION FRAMES DATA DIR
//                                   replays one session (the page's, recorded in a
//                                   browser) in DIR/work against the frame hashes
//                                   FRAMES lists, one in hex a line
//
// DATA holds the menu sheet and the title. Prints a line for each run and each
// difference; exits 0 when every run replays to the same frames and time-lapse.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "runs/session_runs.h"
#include "runs/timelapse.h"
#include "sessions/frame_hash.h"
#include "sessions/recorder.h"
#include "sessions/replayer.h"
#include "shell/picture_files.h"
#include "shell/startup.h"
#include "tests/fixtures/strip_buttons.h"

namespace duvo::testing {
namespace {

std::vector<std::uint64_t> frames;

session::frame_notes notes;

void note_frame() {
  std::uint64_t h = 0;
  if (notes.changed(&h)) frames.push_back(h);
}

// A stroke of n polls with the left button, at uneven steps.
void stroke(int x0, int y0, int n) {
  for (int i = 0; i < n; ++i) {
    script::mouse(static_cast<std::int16_t>((x0 + i * 3 + (i * i) % 5) % 320),
                  static_cast<std::int16_t>((y0 + (i * 7) % 41) % 190), 1);
  }
}

// Each tool of a menu picked, painted with and ended; back at the main menu.
void every_tool_of(const sheet_pixels& sheet, std::int16_t menu,
                   std::initializer_list<int> codes) {
  int n = 0;
  for (const int code : codes) {
    go_to_menu(sheet, menu);
    click_button(sheet, menu, code);
    stroke(20 + 40 * n, 20 + 13 * n, 40);
    // A rest with the button held, where the sprays go on filling.
    script::mouse(200, 100, 1, 25);
    right_click();
    right_click();
    ++n;
  }
}

void type_name(const char* name) {
  script::type(name);
  script::key(13);
  script::mouse(300, 150, 0, 3);
}

// The file menu's save (47) or load (39) of name; back at the main menu.
void file_command(const sheet_pixels& sheet, int code, const char* name) {
  go_to_menu(sheet, file_menu);
  click_button(sheet, file_menu, code);
  type_name(name);
  right_click();
}

void paint_something(const sheet_pixels& sheet) {
  every_tool_of(sheet, tool_menu_6, {39});
}

void tools_4(const sheet_pixels& s) { every_tool_of(s, tool_menu_4, {39, 47, 79}); }
void tools_6(const sheet_pixels& s) {
  every_tool_of(s, tool_menu_6, {39, 47, 79, 158, 33});
}
void tools_3(const sheet_pixels& s) {
  every_tool_of(s, tool_menu_3, {39, 47, 79, 158, 33, 176});
}
void tools_1(const sheet_pixels& s) {
  every_tool_of(s, tool_menu_1, {39, 47, 79, 158, 33});
}

// The picker over the palette panel and over the picture, then a stroke in the colour.
void picker(const sheet_pixels& sheet) {
  paint_something(sheet);
  click_button(sheet, main_menu, 79);
  stroke(10, 10, 30);
  script::mouse(150, 120, 1, 10);
  right_click();
  paint_something(sheet);
}

void undo_redo(const sheet_pixels& sheet) {
  paint_something(sheet);
  every_tool_of(sheet, tool_menu_4, {79});
  click_button(sheet, main_menu, undo_button);
  click_button(sheet, main_menu, undo_button);
  click_button(sheet, main_menu, redo_button);
  script::mouse(300, 100, 0, 3);
  // Ctrl+Z and Ctrl+Y while the menu waits.
  script::key_during(26);
  script::mouse(300, 100, 0, 3);
  script::key_during(25);
  script::mouse(300, 100, 0, 3);
}

// A save and a load back of each format, with a clear between.
void formats(const sheet_pixels& sheet) {
  paint_something(sheet);
  for (const char* name : {"a.pcx", "b.png", "c.gif"}) {
    file_command(sheet, 47, name);
    go_to_menu(sheet, file_menu);
    click_button(sheet, file_menu, 79);
    right_click();
    file_command(sheet, 39, name);
    every_tool_of(sheet, tool_menu_4, {47});
  }
}

// The prompt: typing over the name, Backspace, Space, Escape, a name not found.
void prompt(const sheet_pixels& sheet) {
  paint_something(sheet);
  go_to_menu(sheet, file_menu);
  click_button(sheet, file_menu, 47);
  script::type("abcdefghijklmnop");
  script::key(8);
  script::key(8);
  script::key(27);
  script::mouse(300, 150, 0, 3);
  click_button(sheet, file_menu, 39);
  type_name("missing.pcx");
  script::type("x y");
  script::key(13);
  script::mouse(300, 150, 0, 3);
  right_click();
}

std::string work_dir;

// A drop of a picture saved just before, and a paste, which the page brings in as
// a drop of the PNG it makes of the clipboard's image.
void drop_and_paste(const sheet_pixels& sheet) {
  paint_something(sheet);
  file_command(sheet, 47, "d.gif");
  file_command(sheet, 47, "pasted.png");
  go_to_menu(sheet, file_menu);
  click_button(sheet, file_menu, 79);
  right_click();
  script::mouse(300, 100, 0, 2);
  script::drop((work_dir + "/d.gif").c_str());
  script::mouse(300, 100, 0, 3);
  every_tool_of(sheet, tool_menu_4, {39});
  script::drop((work_dir + "/pasted.png").c_str());
  script::mouse(300, 100, 0, 3);
}

struct run_case {
  const char* name;
  void (*script)(const sheet_pixels&);
};
constexpr run_case cases[] = {
    {"tools_4", tools_4}, {"tools_6", tools_6}, {"tools_3", tools_3},
    {"tools_1", tools_1}, {"picker", picker},   {"undo_redo", undo_redo},
    {"formats", formats}, {"prompt", prompt},   {"drop_and_paste", drop_and_paste},
};

bool copy_file(const std::string& from, const std::string& to) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  if (in == nullptr) return false;
  std::FILE* out = std::fopen(to.c_str(), "wb");
  bool ok = out != nullptr;
  char buffer[65536];
  for (std::size_t got; ok && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
    ok = std::fwrite(buffer, 1, got, out) == got;
  }
  std::fclose(in);
  if (out != nullptr) ok = std::fclose(out) == 0 && ok;
  return ok;
}

std::vector<char> file_bytes(const std::string& path) {
  std::vector<char> bytes;
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return bytes;
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  std::fclose(in);
  return bytes;
}

// A directory of its own for the runs, with the two pictures and a state directory.
bool enter_work_dir(const std::string& dir, const std::string& data_named) {
  char found[4096];
  const std::string data =
      data_named.empty() || realpath(data_named.c_str(), found) == nullptr ? data_named
                                                                           : found;
  work_dir = dir + "/work";
  mkdir(work_dir.c_str(), 0700);
  if (chdir(work_dir.c_str()) != 0) return false;
  char here[4096];
  if (getcwd(here, sizeof here) != nullptr) work_dir = here;
  setenv("XDG_STATE_HOME", (work_dir + "/state").c_str(), 1);
  setenv("HOME", work_dir.c_str(), 1);
  set_picture_search_dir(work_dir.c_str());
  if (data.empty()) return true;
  return copy_file(data + "/" + sheet_file, sheet_file) &&
         copy_file(data + "/" + title_file, title_file);
}

int record(const std::string& data, const std::string& dir) {
  if (!enter_work_dir(dir, data)) {
    std::fprintf(stderr, "session_check: cannot work in %s/work\n", dir.c_str());
    return 2;
  }
  const sheet_pixels sheet = load_sheet();
  char sessions[session::store_path_size];
  if (!find_sessions_dir(sessions)) return 2;
  int failed = 0;
  for (const run_case& c : cases) {
    script::reset();
    script::key(' ');
    c.script(sheet);
    script::mouse(300, 100, 0, 3);
    mkdir((work_dir + "/state").c_str(), 0700);
    mkdir((work_dir + "/state/duvo").c_str(), 0700);
    mkdir(sessions, 0700);
    session::start_recording(sessions);
    session::record_picture(nullptr);
    frames.clear();
    notes = {};
    session::set_frame_watch(note_frame);
    run_program(nullptr);
    session::set_frame_watch(nullptr);
    session::finish_recording();
    const std::string base = dir + "/" + c.name;
    const bool kept =
        std::rename(session::recording_path(), (base + ".duvo").c_str()) == 0;
    std::FILE* out = std::fopen((base + ".frames").c_str(), "w");
    for (const std::uint64_t h : frames) std::fprintf(out, "%016" PRIx64 "\n", h);
    std::fclose(out);
    const int made =
        kept ? run_timelapse((base + ".duvo").c_str(), (base + ".gif").c_str(), 20, 1)
             : 2;
    std::printf("recorded %s: %zu frames%s\n", c.name, frames.size(),
                made == 0 ? "" : ", no time-lapse");
    if (!kept || made != 0) ++failed;
  }
  return failed == 0 ? 0 : 1;
}

// The frame hashes noted in a file, one in hex a line.
std::vector<std::uint64_t> read_frames(const std::string& file) {
  std::vector<std::uint64_t> noted;
  if (std::FILE* in = std::fopen(file.c_str(), "r")) {
    for (std::uint64_t h; std::fscanf(in, "%" SCNx64, &h) == 1;) noted.push_back(h);
    std::fclose(in);
  }
  return noted;
}

// Replays the session without a window, noting each frame's hash; false when it
// cannot be replayed.
bool replay_frames(const std::string& session_file) {
  script::reset();
  session::replay_options options;
  options.headless = true;
  if (!session::start_replay(session_file.c_str(), options)) return false;
  static char picture[session::name_limit + 1];
  const bool named = session::replay_picture(picture);
  frames.clear();
  notes = {};
  session::set_frame_watch(note_frame);
  run_program(named ? picture : nullptr);
  session::set_frame_watch(nullptr);
  session::finish_replay();
  return true;
}

// Where the replayed frames first part from the noted ones (their count when alike).
std::size_t first_apart(const std::vector<std::uint64_t>& noted) {
  std::size_t i = 0;
  while (i < frames.size() && i < noted.size() && frames[i] == noted[i]) ++i;
  return i;
}

int replay(const std::string& dir) {
  if (!enter_work_dir(dir, "")) return 2;
  int failed = 0;
  for (const run_case& c : cases) {
    const std::string base = dir + "/" + c.name;
    const std::vector<std::uint64_t> noted = read_frames(base + ".frames");
    if (!replay_frames(base + ".duvo")) {
      std::printf("%s: not replayed\n", c.name);
      ++failed;
      continue;
    }
    const std::size_t apart = first_apart(noted);
    const bool frames_alike = noted.size() == frames.size() && apart == frames.size();
    const std::string gif = work_dir + "/" + c.name + ".gif";
    const bool gif_alike =
        run_timelapse((base + ".duvo").c_str(), gif.c_str(), 20, 1) == 0 &&
        file_bytes(gif) == file_bytes(base + ".gif");
    std::printf("%s: %zu frames noted, %zu replayed", c.name, noted.size(),
                frames.size());
    if (!frames_alike) std::printf("; frame %zu differs", apart);
    if (!gif_alike) std::printf("; the time-lapse differs");
    std::printf("%s\n", frames_alike && gif_alike ? ", alike" : "");
    if (!frames_alike || !gif_alike || noted.empty()) ++failed;
  }
  return failed == 0 ? 0 : 1;
}

// One session recorded elsewhere (the page in a browser), with the frames its
// recorder noted, replayed in DIR/work.
int replay_one(const std::string& session_file, const std::string& frames_file,
               const std::string& data, const std::string& dir) {
  const std::vector<std::uint64_t> noted = read_frames(frames_file);
  if (noted.empty()) {
    std::fprintf(stderr, "session_check: no frame hashes in %s\n", frames_file.c_str());
    return 2;
  }
  char found[4096];
  const std::string session =
      realpath(session_file.c_str(), found) == nullptr ? session_file : found;
  if (!enter_work_dir(dir, data)) return 2;
  if (!replay_frames(session)) {
    std::printf("%s: not replayed\n", session_file.c_str());
    return 1;
  }
  const std::size_t apart = first_apart(noted);
  const bool alike = noted.size() == frames.size() && apart == frames.size();
  std::printf("%zu frames noted, %zu replayed", noted.size(), frames.size());
  if (!alike) std::printf("; frame %zu differs", apart);
  std::printf("%s\n", alike ? ", alike" : "");
  return alike ? 0 : 1;
}

}  // namespace
}  // namespace duvo::testing

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "record") == 0) {
    return duvo::testing::record(argv[2], argv[3]);
  }
  if (argc == 3 && std::strcmp(argv[1], "replay") == 0) {
    return duvo::testing::replay(argv[2]);
  }
  if (argc == 6 && std::strcmp(argv[1], "replay-one") == 0) {
    return duvo::testing::replay_one(argv[2], argv[3], argv[4], argv[5]);
  }
  std::fputs(
      "Usage: session_check record DATA DIR | replay DIR | replay-one SESSION FRAMES "
      "DIR\n",
      stderr);
  return 2;
}

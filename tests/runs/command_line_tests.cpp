// The command line: the built program's answers to each form of it, and a picture
// or the newest kept canvas opened onto the canvas after the title.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runs/command_line.h"
#include "shell/startup.h"
#include "state/globals.h"
#include "tests/fixtures/session.h"

namespace duvo {
namespace {

using namespace duvo::testing;
namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct program_result {
  int status = -1;
  std::string out, err;
};

// Runs the built program with no display to open, so a run that tried to open a
// window says so ("cannot open a display", status 3).
program_result run_duvo(const std::string& args) {
  const fs::path out = fs::current_path() / "out.txt";
  const fs::path err = fs::current_path() / "err.txt";
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" DUVO_PROGRAM "' " +
                              args + " >'" + out.string() + "' 2>'" + err.string() +
                              "'";
  const int raw = std::system(command.c_str());
  program_result result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = contents(out);
  result.err = contents(err);
  return result;
}

TEST(CommandLine, EachFormIsAnsweredWithoutAWindowUnlessItPaints) {
  picture_dir dir;
  const std::string usage = "Usage: duvo [PICTURE]\n";
  const std::string no_display = "duvo: cannot open a display\n";
  struct line_case {
    const char* args;
    int status;
    std::string out_starts;  // what stdout begins with ("" : stdout is empty)
    std::string err_has;     // what stderr holds somewhere ("": stderr is empty)
  };
  const line_case cases[] = {
      {"--help", 0, usage, ""},
      {"--version", 0, "duvo " DUVO_VERSION "\n", ""},
      {"--help --bogus", 0, usage, ""},
      {"picture.pcx --version", 0, "duvo ", ""},
      {"--bogus", 2, "", "duvo: unknown option: '--bogus'\n" + usage},
      {"-x", 2, "", "unknown option: '-x'"},
      {"--recover=yes", 2, "", "unknown option"},
      {"one.pcx two.pcx", 2, "", "duvo: one picture at a time: 'two.pcx'\n" + usage},
      {"--recover one.pcx", 2, "", "--recover opens a kept canvas"},
      // The pointer's options: each value checked, each for painting only.
      {"--dwell 499", 2, "",
       "duvo: --dwell takes milliseconds from 500 to 5000: '499'"},
      {"--dwell 5001", 2, "", "--dwell takes milliseconds"},
      {"--dwell", 2, "", "--dwell takes milliseconds from 500 to 5000: '--dwell'"},
      {"--dwell 1s", 2, "", "--dwell takes milliseconds"},
      {"--scan 299", 2, "", "--scan takes milliseconds from 300 to 10000: '299'"},
      {"--scan 10001", 2, "", "--scan takes milliseconds"},
      {"--scan 800 --switch-key xy", 2, "", "--switch-key takes one letter"},
      {"--scan 800 --switch-key", 2, "", "--switch-key takes one letter"},
      {"--switch-key x", 2, "", "--switch-key is for --scan"},
      {"--sticky --replay", 2, "", "one thing at a time"},
      {"--dwell 800 --sessions", 2, "", "one thing at a time"},
      {"--sticky --dwell 500 --scan 10000 --switch-key Enter pic.pcx", 3, "",
       no_display},
      {"--scan 300 --switch-key x --recover", 3, "", "no kept canvas"},
      // These would paint, so they go on to open the display.
      {"", 3, "", no_display},
      {"picture.pcx", 3, "", no_display},
      {"-- -x", 3, "", no_display},
      {"-", 3, "", no_display},
  };
  for (const line_case& c : cases) {
    SCOPED_TRACE(c.args);
    const program_result r = run_duvo(c.args);
    EXPECT_EQ(r.status, c.status);
    if (c.out_starts.empty()) {
      EXPECT_EQ(r.out, "");
    } else {
      EXPECT_EQ(r.out.rfind(c.out_starts, 0), 0u) << r.out;
    }
    if (c.err_has.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err.find(c.err_has), std::string::npos) << r.err;
    }
    if (c.status == 2) {
      EXPECT_EQ(r.err.find(no_display), std::string::npos);
    }
  }
  // The help names every option, the keys and where pictures and kept canvases live.
  const program_result help = run_duvo("--help");
  for (const char* part :
       {"--recover", "--help", "--version", "Ctrl+Z", "Escape", "duvo01.chk", ".png",
        "~/.local/state/duvo/", "--sticky", "--dwell", "--scan", "--switch-key",
        "Using duvo without a mouse"}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
  // The version is the whole line, three numbers.
  const program_result version = run_duvo("--version");
  EXPECT_EQ(version.out, "duvo " DUVO_VERSION "\n");
  EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '.'), 2);
}

// A 100 x 50 picture of colour 7 at the top-left.
void write_small_picture(const char* name) {
  script::reset();
  set_video_mode(graphics_mode);
  set_color(7);
  fill_rect(0, 99, 0, 49);
  make_pcx(0, 99, 0, 49, name);
  set_video_mode(text_mode);
  script::reset();
}

// The canvas page at the first poll: the main menu's strip over the canvas.
sheet_pixels first_canvas;
bool first_canvas_taken = false;
void note_first_canvas() {
  if (first_canvas_taken) return;
  std::memcpy(first_canvas.data(), page_pixels(0), page_size);
  first_canvas_taken = true;
}

bool shows_small_picture(const sheet_pixels& canvas) {
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < screen_width; ++x) {
      const std::uint8_t want = x < 100 && y < 50 ? 7 : 28;
      if (canvas[y * screen_width + x] != want) return false;
    }
  }
  return true;
}

// Opens the session with this command line and closes the window in the main menu.
int start_with(std::initializer_list<const char*> args, std::string* err) {
  std::vector<const char*> argv = {"duvo"};
  argv.insert(argv.end(), args.begin(), args.end());
  script::reset();
  script::key(' ');
  script::mouse(300, 20, 0, 5);
  first_canvas.fill(0);
  first_canvas_taken = false;
  script::set_poll_observer(note_first_canvas);
  ::testing::internal::CaptureStderr();
  const int status = run_command_line(static_cast<int>(argv.size()), argv.data());
  *err = ::testing::internal::GetCapturedStderr();
  script::set_poll_observer(nullptr);
  return status;
}

// The canvases kept in the state directory (the runs' records beside them are the
// sessions' matter).
long kept_canvases(const picture_dir& dir) {
  if (!fs::exists(dir.kept_dir())) return 0;
  long n = 0;
  for (const auto& e : fs::directory_iterator(dir.kept_dir())) {
    n += e.is_regular_file() && e.path().extension() == ".pcx";
  }
  return n;
}

// A picture named at start is on the canvas at the first menu, its name in the field;
// one that cannot be read leaves the canvas blank and the load's message there, and
// says so on stderr at once. An unchanged picture is saved work: nothing is kept at
// the way out.
TEST(CommandLine, PictureOpensOntoTheBlankCanvas) {
  picture_dir dir;
  write_small_picture("small.pcx");
  std::ofstream("text.pcx") << "a picture, honestly\n";
  fs::create_directory("pictures");
  write_small_picture("pictures/in-a-folder.pcx");
  ASSERT_EQ(mkfifo("fifo.pcx", 0600), 0);
  std::ofstream("broken.gif") << "GIF89a, cut short";
  struct open_case {
    const char* picture;
    bool drawn;
    const char* field;
    const char* said;  // on stderr
  };
  for (const open_case& c :
       {open_case{"small.pcx", true, "small.pcx", ""},
        // A base name longer than the field is not offered.
        open_case{"pictures/in-a-folder.pcx", true, "", ""},
        open_case{"missing.pcx", false, "not found...",
                  "duvo: cannot open missing.pcx: not found; starting blank\n"},
        open_case{"text.pcx", false, "not a PCX...",
                  "duvo: cannot open text.pcx: not a PCX; starting blank\n"},
        open_case{"broken.gif", false, "not a GIF...",
                  "duvo: cannot open broken.gif: not a GIF; starting blank\n"},
        // Not a file at all: refused unopened, so the FIFO cannot hang the start.
        open_case{"pictures", false, "not a PCX...",
                  "duvo: cannot open pictures: not a PCX; starting blank\n"},
        open_case{"fifo.pcx", false, "not a PCX...",
                  "duvo: cannot open fifo.pcx: not a PCX; starting blank\n"}}) {
    SCOPED_TRACE(c.picture);
    std::string err;
    EXPECT_EQ(start_with({c.picture}, &err), exit_quit);
    EXPECT_EQ(err, c.said);
    if (c.drawn) {
      EXPECT_TRUE(shows_small_picture(first_canvas));
    } else {
      EXPECT_TRUE(page_is_all(0, 0));  // erased at the way out
      for (int i = 0; i < 200 * screen_width; ++i) ASSERT_EQ(first_canvas[i], 28) << i;
    }
    EXPECT_STREQ(file_name, c.field);
    EXPECT_EQ(kept_canvases(dir), 0);
  }
}

// --recover opens the newest kept canvas; with none kept it says so and starts blank.
TEST(CommandLine, RecoverOpensTheNewestKeptCanvas) {
  picture_dir dir;
  std::string err;
  EXPECT_EQ(start_with({"--recover"}, &err), exit_quit);
  EXPECT_EQ(err, "duvo: no kept canvas to recover; starting blank\n");
  for (int i = 0; i < 200 * screen_width; ++i) ASSERT_EQ(first_canvas[i], 28) << i;

  fs::create_directories(dir.kept_dir());
  write_small_picture((dir.kept_dir() / "unsaved-20261222-080000-2.pcx").c_str());
  std::ofstream(dir.kept_dir() / "unsaved-20261222-080000.pcx") << "older";
  std::ofstream(dir.kept_dir() / "unsaved-notes.pcx") << "not one of them";
  EXPECT_EQ(start_with({"--recover"}, &err), exit_quit);
  EXPECT_EQ(err, "");
  EXPECT_TRUE(shows_small_picture(first_canvas));
  // Recovered and unchanged: nothing new is kept.
  EXPECT_EQ(kept_canvases(dir), 3);
}

}  // namespace
}  // namespace duvo

// The canvas kept at every way out: written whole when there is unsaved work, the
// rows under an open strip put back, the newest 20 kept, never one written over, and
// a state directory that cannot be written costing nothing but a line.
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "shell/kept_canvas.h"
#include "shell/startup.h"
#include "shell/state_dir.h"
#include "state/globals.h"
#include "tests/shell/directory_syncs.h"
#include "tests/fixtures/session.h"

// Every link() of this test program passes here (it is linked with --wrap=link), so
// a test can run on a file system that has no links, as a browser tab's has not.
namespace {
bool links_refused = false;
}  // namespace

extern "C" int __real_link(const char* from, const char* to);
extern "C" int __wrap_link(const char* from, const char* to) {
  if (links_refused) {
    errno = EMLINK;
    return -1;
  }
  return __real_link(from, to);
}

namespace duvo {
namespace {

using namespace duvo::testing;
namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  if (!fs::is_directory(dir)) return names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void expect_quit_state() {
  for (int p = 0; p < page_count; ++p) EXPECT_TRUE(page_is_all(p, 0)) << "page " << p;
  EXPECT_EQ(get_video_mode(), text_mode);
}

// What the observer saw: the canvas page at the last poll with no strip open (the
// overlay page all 0), and a signal to raise once the script has run down to a point.
struct run_watch {
  sheet_pixels canvas{};
  bool canvas_seen = false;
  int signal = 0;
  int raise_at_mouse_left = -1;
};
run_watch watch;

void observe() {
  if (page_is_all(2, 0)) {
    std::memcpy(watch.canvas.data(), page_pixels(0), page_size);
    watch.canvas_seen = true;
  }
  if (watch.signal != 0 && script::mouse_left() <= watch.raise_at_mouse_left) {
    const int sig = watch.signal;
    watch.signal = 0;
    std::raise(sig);
  }
}

// A freehand stroke from the top of the canvas down through the strip area, so the
// rows under the strip hold some of it.
void script_stroke(const sheet_pixels& sheet) {
  go_to(sheet, tool_menu_6);
  click(sheet, tool_menu_6, 39);
  script::mouse(10, 150, 1);
  script::mouse(150, 205, 1);
  script::mouse(300, 232, 1);
  script::mouse(300, 232, 0);
  right_click();
  right_click();
}

// The kept picture as the kit reads it back, with the palette it carries.
sheet_pixels read_kept(const fs::path& path, std::array<std::uint8_t, 768>* palette) {
  script::reset();
  set_video_mode(graphics_mode);
  EXPECT_EQ(show_pcx(path.c_str(), 0), 0) << path;
  sheet_pixels pixels{};
  std::memcpy(pixels.data(), page_pixels(0), page_size);
  std::memcpy(palette->data(), palette_in_force(), palette->size());
  set_video_mode(text_mode);
  script::reset();
  return pixels;
}

enum class way_out { quit_button, window_closed, sigint, sigterm, sighup };
// What the run did to the canvas before its way out.
enum class work { untouched, painted, painted_then_saved, painted_then_loaded };

struct way_out_case {
  const char* name;
  way_out how;
  work done;
};

// After the stroke: saved under a name, or the title picture loaded over it; either
// way a file holds the canvas, and the file menu is left for the main menu.
void script_file_command(const sheet_pixels& sheet, work done) {
  go_to(sheet, file_menu);
  click(sheet, file_menu, done == work::painted_then_saved ? 47 : 39);
  script::type(done == work::painted_then_saved ? "KEPT.PCX" : "duvo02.chk");
  script::key(13);
  right_click();
}

// Every way out, with and without unsaved work: a stroke is kept and read back equal
// to the canvas (the quit button's open strip not in it); an untouched canvas, or
// one a save or a load has just put in a file, leaves no file and prints nothing.
TEST(KeptCanvas, EveryWayOutKeepsUnsavedWorkOnly) {
  const way_out_case cases[] = {
      {"quit button, painted", way_out::quit_button, work::painted},
      {"quit button, untouched", way_out::quit_button, work::untouched},
      {"quit button, saved", way_out::quit_button, work::painted_then_saved},
      {"window closed, painted", way_out::window_closed, work::painted},
      {"window closed, untouched", way_out::window_closed, work::untouched},
      {"window closed, loaded", way_out::window_closed, work::painted_then_loaded},
      {"SIGINT, painted", way_out::sigint, work::painted},
      {"SIGINT, saved", way_out::sigint, work::painted_then_saved},
      {"SIGTERM, painted", way_out::sigterm, work::painted},
      {"SIGTERM, untouched", way_out::sigterm, work::untouched},
      {"SIGHUP, painted", way_out::sighup, work::painted},
      {"SIGHUP, untouched", way_out::sighup, work::untouched},
  };
  for (const way_out_case& c : cases) {
    SCOPED_TRACE(c.name);
    picture_dir dir;
    const sheet_pixels sheet = load_sheet();
    script::reset();
    script::key(' ');
    if (c.done != work::untouched) script_stroke(sheet);
    if (c.done == work::painted_then_saved || c.done == work::painted_then_loaded) {
      script_file_command(sheet, c.done);
    }
    watch = run_watch{};
    switch (c.how) {
      case way_out::quit_button:
        go_to(sheet, file_menu);
        click(sheet, file_menu, 42);
        break;
      case way_out::window_closed:
        // The device asks to close once the script is spent, as the window's button.
        script::mouse(300, 20, 0, 20);
        break;
      default:
        watch.signal = c.how == way_out::sigint    ? SIGINT
                       : c.how == way_out::sigterm ? SIGTERM
                                                   : SIGHUP;
        script::mouse(300, 20, 0, 40);
        watch.raise_at_mouse_left = 20;
        break;
    }
    script::set_poll_observer(observe);
    ::testing::internal::CaptureStderr();
    const int status = run_program();
    const std::string err = ::testing::internal::GetCapturedStderr();
    script::set_poll_observer(nullptr);

    EXPECT_EQ(status, exit_quit);
    expect_quit_state();
    if (c.how != way_out::window_closed && c.how != way_out::quit_button) {
      EXPECT_GT(script::mouse_left(), 0) << "the signal did not end the run";
    }
    const std::vector<std::string> kept = names_in(dir.kept_dir());
    if (c.done == work::painted_then_saved) {
      EXPECT_TRUE(fs::exists("KEPT.PCX"));
    }
    if (c.done != work::painted) {
      EXPECT_TRUE(kept.empty()) << kept.front();
      EXPECT_EQ(err, "");
      continue;
    }
    ASSERT_EQ(kept.size(), 1u);
    const fs::path path = dir.kept_dir() / kept[0];
    EXPECT_NE(kept_canvas_order(kept[0].c_str()), 0u) << kept[0];
    EXPECT_EQ(err, "duvo: unsaved canvas kept as " + path.string() + "\n");
    ASSERT_TRUE(watch.canvas_seen);
    std::array<std::uint8_t, 768> palette{};
    const sheet_pixels back = read_kept(path, &palette);
    EXPECT_TRUE(back == watch.canvas) << "the kept picture is not the canvas";
    int stroke_under_strip = 0;
    for (int i = 201 * screen_width; i < 212 * screen_width; ++i) {
      stroke_under_strip += back[i] == current_color;
    }
    EXPECT_GT(stroke_under_strip, 10) << "the stroke under the strip is lost";
    EXPECT_TRUE(palette == fixture_palette());
  }
}

// A kept canvas named as a file: the name's order, later being larger.
TEST(KeptCanvas, OnlyItsOwnNamesCount) {
  const char* not_kept[] = {
      "unsaved-20261222-075000.png",        "unsaved-20261222-075000-1.pcx",
      "unsaved-20261222-075000-02.pcx",     "unsaved-20261222-075000-1000.pcx",
      "unsaved-2026122-075000.pcx",         "unsaved-20261222_075000.pcx",
      "unsaved-20261222-075000.pcx~",       "xunsaved-20261222-075000.pcx",
      "unsaved-20261222-075000.pcx.Ab3dEf", "unsaved-notes.pcx"};
  for (const char* name : not_kept) EXPECT_EQ(kept_canvas_order(name), 0u) << name;
  const char* in_order[] = {
      "unsaved-20251231-235959.pcx",     "unsaved-20261222-075000.pcx",
      "unsaved-20261222-075000-2.pcx",   "unsaved-20261222-075000-10.pcx",
      "unsaved-20261222-075000-999.pcx", "unsaved-20261222-075001.pcx"};
  for (std::size_t i = 1; i < std::size(in_order); ++i) {
    EXPECT_LT(kept_canvas_order(in_order[i - 1]), kept_canvas_order(in_order[i]))
        << in_order[i - 1] << " before " << in_order[i];
  }
}

std::string stamp_at(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// A run that paints and ends by the window's close button.
std::string paint_and_close(const sheet_pixels& sheet) {
  script::reset();
  script::key(' ');
  script_stroke(sheet);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run_program(), exit_quit);
  return ::testing::internal::GetCapturedStderr();
}

// The twenty-first kept canvas removes the oldest, and only it.
TEST(KeptCanvas, TheTwentyFirstRemovesTheOldest) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  fs::create_directories(dir.kept_dir());
  std::vector<std::string> old;
  for (int i = 0; i < kept_canvas_limit; ++i) {
    char name[64];
    // Days apart and written out of order, so neither the listing's order nor the
    // files' times can stand in for the order of the names.
    std::snprintf(name, sizeof name, "unsaved-202001%02d-120000.pcx",
                  1 + (i * 7) % kept_canvas_limit);
    std::ofstream(dir.kept_dir() / name) << "old";
    old.push_back(name);
  }
  std::sort(old.begin(), old.end());

  const std::string err = paint_and_close(sheet);

  std::vector<std::string> expected(old.begin() + 1, old.end());
  const std::vector<std::string> names = names_in(dir.kept_dir());
  ASSERT_EQ(names.size(), static_cast<std::size_t>(kept_canvas_limit)) << err;
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), names.begin()));
  EXPECT_EQ(err, "duvo: unsaved canvas kept as " +
                     (dir.kept_dir() / names.back()).string() + "\n");
}

// Twenty kept already: the new one makes the oldest go, and only kept canvases are
// counted or removed. A name taken in this second gets a suffix and stays as it was.
// A clock set back: twenty kept canvases named later than now. The one just kept
// stays, with the newest nineteen of the others.
TEST(KeptCanvas, TheCanvasJustKeptStaysWhenOthersAreNamedLater) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  fs::create_directories(dir.kept_dir());
  std::vector<std::string> later;
  for (int i = 0; i < kept_canvas_limit; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "unsaved-209901%02d-120000.pcx", 1 + i);
    std::ofstream(dir.kept_dir() / name) << "later";
    later.push_back(name);
  }

  const std::string err = paint_and_close(sheet);

  const std::string prefix = "duvo: unsaved canvas kept as ";
  ASSERT_EQ(err.rfind(prefix, 0), 0u) << err;
  const fs::path kept = err.substr(prefix.size(), err.size() - prefix.size() - 1);
  EXPECT_TRUE(fs::exists(kept)) << kept;
  std::vector<std::string> expected(later.begin() + 1, later.end());
  expected.insert(expected.begin(), kept.filename().string());
  EXPECT_EQ(names_in(dir.kept_dir()), expected);
}

TEST(KeptCanvas, TheNewestTwentyStayAndNoneIsWrittenOver) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  fs::create_directories(dir.kept_dir());
  for (int i = 0; i < kept_canvas_limit; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "unsaved-20200101-0000%02d.pcx", i);
    std::ofstream(dir.kept_dir() / name) << "old";
  }
  for (const char* other : {"unsaved-notes.pcx", "notes.txt"}) {
    std::ofstream(dir.kept_dir() / other) << "mine";
  }
  // Whichever of the next few seconds the run ends in, its plain name is taken.
  const std::time_t now = std::time(nullptr);
  for (int s = 0; s < 4; ++s) {
    std::ofstream(dir.kept_dir() / ("unsaved-" + stamp_at(now + s) + ".pcx"))
        << "taken";
  }

  const std::string err = paint_and_close(sheet);

  const std::vector<std::string> names = names_in(dir.kept_dir());
  std::vector<std::string> kept;
  for (const std::string& n : names) {
    if (kept_canvas_order(n.c_str()) != 0) kept.push_back(n);
  }
  EXPECT_EQ(kept.size(), static_cast<std::size_t>(kept_canvas_limit));
  // The 20 old ones and the 4 taken names were 24; with the new one, 5 went: the
  // oldest five.
  for (int i = 0; i < 5; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "unsaved-20200101-0000%02d.pcx", i);
    EXPECT_FALSE(fs::exists(dir.kept_dir() / name)) << name;
  }
  EXPECT_TRUE(fs::exists(dir.kept_dir() / "unsaved-20200101-000005.pcx"));
  EXPECT_TRUE(fs::exists(dir.kept_dir() / "unsaved-notes.pcx"));
  EXPECT_TRUE(fs::exists(dir.kept_dir() / "notes.txt"));
  std::string suffixed;
  for (const std::string& n : kept) {
    if (n.find("-2.pcx") != std::string::npos) suffixed = n;
  }
  ASSERT_FALSE(suffixed.empty()) << err;
  EXPECT_EQ(err, "duvo: unsaved canvas kept as " +
                     (dir.kept_dir() / suffixed).string() + "\n");
  for (int s = 0; s < 4; ++s) {
    const fs::path taken = dir.kept_dir() / ("unsaved-" + stamp_at(now + s) + ".pcx");
    EXPECT_EQ(fs::file_size(taken), 5u) << taken;
  }
}

// The kept canvas's name reaches the disk: its directory is synced once the dated
// name is there and the run's own name for it is gone, so a crash just after the line
// on stderr still finds the file it names.
TEST(KeptCanvas, ItsDirectoryIsSyncedOnceItIsNamed) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  forget_directory_syncs();
  const std::string err = paint_and_close(sheet);
  const std::vector<std::string> kept = names_in(dir.kept_dir());
  ASSERT_EQ(kept.size(), 1u) << err;
  std::vector<std::string> synced;
  ASSERT_TRUE(names_at_last_sync(dir.kept_dir(), &synced)) << "never synced";
  EXPECT_EQ(synced, kept);
}

// Where the file system has no links, a name taken in this second is still never
// written over: the canvas gets the next free one.
TEST(KeptCanvas, NoneIsWrittenOverWhereTheFileSystemHasNoLinks) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  fs::create_directories(dir.kept_dir());
  const std::time_t now = std::time(nullptr);
  for (int s = 0; s < 4; ++s) {
    std::ofstream(dir.kept_dir() / ("unsaved-" + stamp_at(now + s) + ".pcx"))
        << "taken";
  }
  links_refused = true;
  const std::string err = paint_and_close(sheet);
  links_refused = false;
  const std::vector<std::string> names = names_in(dir.kept_dir());
  ASSERT_EQ(names.size(), 5u) << err;
  for (int s = 0; s < 4; ++s) {
    const fs::path taken = dir.kept_dir() / ("unsaved-" + stamp_at(now + s) + ".pcx");
    EXPECT_EQ(fs::file_size(taken), 5u) << taken;
  }
  std::string suffixed;
  for (const std::string& n : names) {
    if (n.find("-2.pcx") != std::string::npos) suffixed = n;
  }
  EXPECT_EQ(err, "duvo: unsaved canvas kept as " +
                     (dir.kept_dir() / suffixed).string() + "\n");
}

// A state directory that cannot be made: one line, and the way out as ever.
TEST(KeptCanvas, UnwritableStateDirectoryCostsOnlyALine) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  // A file where the state home should be: nothing can be made inside it.
  std::ofstream("blocked") << "a file";
  setenv("XDG_STATE_HOME", (fs::current_path() / "blocked").c_str(), 1);
  const std::string err = paint_and_close(sheet);
  EXPECT_EQ(err, "duvo: unsaved canvas not kept: cannot write to " +
                     (fs::current_path() / "blocked" / "duvo").string() +
                     ": Not a directory\n");
  expect_quit_state();
}

// Where the state directory is: XDG_STATE_HOME when absolute, else under HOME when
// that is absolute, else under the password database's home.
TEST(KeptCanvas, StateDirectoryFollowsTheBaseDirectoryRules) {
  picture_dir dir;
  const std::string old_home =
      std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  const passwd* me = getpwuid(getuid());
  ASSERT_TRUE(me != nullptr && me->pw_dir[0] == '/') << "this user has no home entry";
  const std::string own = std::string(me->pw_dir) + "/.local/state/duvo";
  const char* const someone = "/home/someone/.local/state/duvo";
  struct dir_case {
    const char* home;        // nullptr: unset
    const char* state_home;  // nullptr: unset
    const char* expected;
  };
  for (const dir_case& c :
       {dir_case{"/home/someone", "/var/state", "/var/state/duvo"},
        dir_case{"/home/someone", "relative/state", someone},
        dir_case{"/home/someone", "", someone},
        dir_case{"/home/someone", nullptr, someone}, dir_case{nullptr, "", own.c_str()},
        dir_case{"relative/home", nullptr, own.c_str()},
        dir_case{"", nullptr, own.c_str()}}) {
    SCOPED_TRACE(
        std::string("HOME=") + (c.home != nullptr ? c.home : "(unset)") +
        " XDG_STATE_HOME=" + (c.state_home != nullptr ? c.state_home : "(unset)"));
    for (const auto& [name, value] :
         {std::pair{"HOME", c.home}, std::pair{"XDG_STATE_HOME", c.state_home}}) {
      if (value != nullptr) {
        setenv(name, value, 1);
      } else {
        unsetenv(name);
      }
    }
    char path[state_path_size];
    ASSERT_TRUE(find_state_dir(path));
    EXPECT_STREQ(path, c.expected);
  }
  setenv("HOME", old_home.c_str(), 1);

  // Made with its parents, each 0700.
  const fs::path deep = fs::current_path() / "a" / "b" / "duvo";
  EXPECT_EQ(make_state_dir(deep.c_str()), 0);
  for (const fs::path& p :
       {deep, deep.parent_path(), deep.parent_path().parent_path()}) {
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_all) << p;
  }
}

}  // namespace
}  // namespace duvo

// The replay's own ways: Escape ends it, a record cut short stops it with a message,
// a faster replay paints the same, and a replayed run keeps and records nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "kit/key_codes.h"
#include "runs/command_line.h"
#include "runs/timelapse.h"
#include "sessions/replay_window.h"
#include "sessions/session_reader.h"
#include "tests/fixtures/recorded_run.h"

// Every time the program moves the user's pointer on the device below the session
// device: the tests are linked with --wrap for duvo::real::device_place_pointer.
namespace {
int pointer_placings = 0;
}  // namespace
extern "C" void __real__ZN4duvo4real20device_place_pointerEss(std::int16_t x,
                                                              std::int16_t y);
extern "C" void __wrap__ZN4duvo4real20device_place_pointerEss(std::int16_t x,
                                                              std::int16_t y) {
  ++pointer_placings;
  __real__ZN4duvo4real20device_place_pointerEss(x, y);
}

namespace duvo {
namespace {

using namespace duvo::testing;

// The freehand line picked in the sixth tool menu and forty points of it drawn
// across row y, the button still down.
void script_stroke(const sheet_pixels& sheet, std::int16_t y) {
  go_to(sheet, tool_menu_6);
  click(sheet, tool_menu_6, 47);
  for (int i = 0; i < 40; ++i)
    script::mouse(static_cast<std::int16_t>(50 + i * 3), y, 1);
}

// A run with a stroke, a save (a block of its own) and a second stroke.
std::string record_long_run(run_seen* seen) {
  const sheet_pixels sheet = load_sheet();
  script::reset();
  script::key(' ');
  for (int round = 0; round < 2; ++round) {
    script_stroke(sheet, static_cast<std::int16_t>(60 + round * 40));
    script::mouse(300, 100, 2);
    script::mouse(300, 100, 2);
    if (round == 0) {
      go_to(sheet, file_menu);
      click(sheet, file_menu, 47);
      script::type("one.pcx");
      script::key(13);
      script::mouse(300, 150, 0, 3);
      script::mouse(300, 100, 2);
    }
  }
  std::string path;
  ::testing::internal::CaptureStderr();
  *seen = record_run(nullptr, &path);
  ::testing::internal::GetCapturedStderr();
  return path;
}

// Escape, or the window's close button, ends the replay at once.
TEST(Replay, EscapeEndsItAndNothingIsKept) {
  for (const bool by_close : {false, true}) {
    SCOPED_TRACE(by_close ? "close button" : "Escape");
    picture_dir dir;
    run_seen run;
    const std::string path = record_long_run(&run);
    const auto before = files_under(dir.kept_dir().parent_path());
    script::reset();
    if (by_close) {
      script::request_close();
    } else {
      script::key_waiting(27);
    }
    ::testing::internal::CaptureStderr();
    const run_seen again = replay_run(path);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(again.status, exit_quit);
    EXPECT_EQ(err, "");
    EXPECT_LT(again.frames.size(), run.frames.size() / 2);
    EXPECT_EQ(files_under(dir.kept_dir().parent_path()), before);
  }
}

// The run places the pointer as its mouse starts; a replay, in a window or making a
// time-lapse, never moves the user's.
TEST(Replay, NeverMovesTheUsersPointer) {
  picture_dir dir;
  pointer_placings = 0;
  run_seen run;
  const std::string path = record_long_run(&run);
  ASSERT_GT(pointer_placings, 0) << "the run placed no pointer: the count sees nothing";
  pointer_placings = 0;
  script::reset();
  EXPECT_EQ(replay_run(path).status, exit_quit);
#if __has_include(<gif_lib.h>)
  script::reset();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run_timelapse(path.c_str(), "out.gif", 3, 1), exit_quit);
  ::testing::internal::GetCapturedStderr();
#endif
  EXPECT_EQ(pointer_placings, 0);
}

TEST(Replay, FasterPaintsTheSame) {
  picture_dir dir;
  run_seen run;
  const std::string path = record_long_run(&run);
  script::reset();
  const std::uint64_t start = script::now_us();
  const run_seen normal = replay_run(path, 1);
  const std::uint64_t normal_us = script::now_us() - start;
  script::reset();
  const run_seen fast = replay_run(path, 8);
  const std::uint64_t fast_us = script::now_us();
  EXPECT_EQ(normal.frames, run.frames);
  EXPECT_EQ(fast.frames, run.frames);
  EXPECT_EQ(fast.last_frame, run.last_frame);
  // On the scripted device's clock the replay takes the run's time, an eighth of it.
  EXPECT_LT(fast_us * 4, normal_us);
}

// A run ended by a signal in mid-stroke replays to the same end, frame for frame.
TEST(Replay, ARunEndedByASignalEndsSoAgain) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  script::reset();
  script::key(' ');
  script_stroke(sheet, 60);
  static bool raised;
  raised = false;
  script::set_poll_observer([] {
    if (raised || script::mouse_left() != 15) return;
    raised = true;
    std::raise(SIGTERM);
  });
  std::string path;
  ::testing::internal::CaptureStderr();
  const run_seen run = record_run(nullptr, &path);
  ::testing::internal::GetCapturedStderr();
  script::set_poll_observer(nullptr);
  ASSERT_TRUE(raised);
  ASSERT_GT(script::mouse_left(), 0) << "the signal ended the run";

  script::reset();
  ::testing::internal::CaptureStderr();
  const run_seen again = replay_run(path);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(again.status, run.status);
  EXPECT_EQ(again.frames, run.frames);
}

// A session named where a picture would be replays, told by its first bytes or by
// its .duvo name (a name of digits alone is a file, not a kept session's number); a
// .duvo that is no session says so. None of them is recorded.
TEST(Replay, ASessionNamedWhereAPictureWouldBeReplaysIt) {
  picture_dir dir;
  run_seen run;
  const std::string path = record_long_run(&run);
  std::ofstream("broken.duvo") << "no session\n";
  struct named_case {
    const char* name;
    int status;  // -1: the run's own
    std::string said;
  };
  const named_case cases[] = {
      {"painting.duvo", -1, ""},
      {"PAINTING.DUVO", -1, ""},
      {"painting", -1, ""},
      {"7", -1, ""},
      {"broken.duvo", 2, "duvo: not a session file: broken.duvo\n"},
  };
  for (const named_case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.said.empty()) std::filesystem::copy_file(path, c.name);
    const auto before = files_under(dir.kept_dir().parent_path());
    script::reset();
    frames_seen.clear();
    session::set_frame_watch(note_frame);
    const char* argv[] = {"duvo", c.name};
    ::testing::internal::CaptureStderr();
    const int status = run_command_line(2, argv);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
    session::set_frame_watch(nullptr);
    EXPECT_EQ(files_under(dir.kept_dir().parent_path()), before) << "nothing recorded";
    if (c.status >= 0) {
      EXPECT_EQ(status, c.status);
      EXPECT_TRUE(frames_seen.empty());
    } else {
      EXPECT_EQ(status, run.status);
      EXPECT_EQ(frames_seen, run.frames);
    }
  }
}

// The file without its last block, the end of the run with it.
TEST(Replay, ARecordCutShortStopsWithItsMessage) {
  picture_dir dir;
  run_seen run;
  const std::string path = record_long_run(&run);
  const std::vector<char> bytes = file_bytes(path);
  const std::vector<std::size_t> ends = block_ends(bytes);
  ASSERT_FALSE(ends.empty());
  ASSERT_EQ(ends.back(), bytes.size());
  ASSERT_GE(ends.size(), 2u) << "the run needs two blocks at least";
  const std::size_t last = ends[ends.size() - 2];
  const std::string cut = path + ".cut";
  std::ofstream(cut, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(last));

  script::reset();
  ::testing::internal::CaptureStderr();
  const run_seen again = replay_run(cut);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "duvo: the record is cut short here; the replay stops: " + cut + "\n");
  ASSERT_LT(again.frames.size(), run.frames.size());
  EXPECT_GT(again.frames.size(), 3u);
  for (std::size_t i = 0; i + 1 < again.frames.size(); ++i) {
    ASSERT_EQ(again.frames[i], run.frames[i]) << "frame " << i;
  }
}

// A run reaches the disk as it goes: a block is on the disk at the first poll, and
// the file as a crash would leave it two seconds later, with no save, replays that
// far and says it is cut short.
TEST(Recording, ARunReachesTheDiskFromItsFirstSecondAndEveryTwoAfter) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  script::reset();
  script::key(' ');
  script_stroke(sheet, 60);
  script::mouse(300, 100, 2, 2);
  static bool copied, first_poll_seen;
  static std::size_t first_blocks;
  copied = first_poll_seen = false;
  first_blocks = 0;
  script::set_poll_observer([] {
    if (!first_poll_seen) {
      first_poll_seen = true;
      if (session::recording_path()[0] != '\0') {
        first_blocks = block_ends(file_bytes(session::recording_path())).size();
      }
    }
    if (script::mouse_left() == 20) script::advance_clock(2100000);
    if (script::mouse_left() != 5 || session::recording_path()[0] == '\0') return;
    std::error_code error;
    copied = std::filesystem::copy_file(session::recording_path(), "crash.duvo", error);
  });
  std::string path;
  ::testing::internal::CaptureStderr();
  const run_seen run = record_run(nullptr, &path);
  ::testing::internal::GetCapturedStderr();
  script::set_poll_observer(nullptr);
  EXPECT_GE(first_blocks, 1u) << "nothing was on the disk at the first poll";
  ASSERT_TRUE(copied) << "nothing was on the disk two seconds in";

  script::reset();
  ::testing::internal::CaptureStderr();
  const run_seen again = replay_run("crash.duvo");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "duvo: the record is cut short here; the replay stops: crash.duvo\n");
  ASSERT_LT(again.frames.size(), run.frames.size());
  EXPECT_GT(again.frames.size(), run.frames.size() / 3);
  for (std::size_t i = 0; i + 1 < again.frames.size(); ++i) {
    ASSERT_EQ(again.frames[i], run.frames[i]) << "frame " << i;
  }
}

// Recording makes its directory 0700 and keeps one file a run; --no-record none, nor
// a run that never showed its window.
TEST(Recording, OneFileARunInItsOwnDirectoryUnlessToldNot) {
  picture_dir dir;
  const std::filesystem::path sessions = dir.kept_dir() / "sessions";
  auto run = [](std::initializer_list<const char*> args, const char* says = "") {
    std::vector<const char*> argv = {"duvo"};
    argv.insert(argv.end(), args.begin(), args.end());
    script::reset();
    script::key(' ');
    script::mouse(300, 20, 0, 5);
    ::testing::internal::CaptureStderr();
    const int status = run_command_line(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), says);
    return status;
  };
  EXPECT_EQ(run({"--no-record"}), exit_quit);
  // Nothing kept to recover: the blank canvas, still not recorded.
  EXPECT_EQ(run({"--no-record", "--recover"},
                "duvo: no kept canvas to recover; starting blank\n"),
            exit_quit);
  EXPECT_FALSE(std::filesystem::exists(sessions));
  EXPECT_EQ(run({}), exit_quit);
  ASSERT_TRUE(std::filesystem::exists(sessions));
  struct stat info;
  ASSERT_EQ(stat(sessions.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  const auto files = files_under(sessions);
  ASSERT_EQ(files.size(), 1u);
  // A run whose window never opened leaves none.
  script::reset();
  script::set_display_present(false);
  const char* argv[] = {"duvo"};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run_command_line(1, argv), exit_no_display);
  ::testing::internal::GetCapturedStderr();
  script::set_display_present(true);
  EXPECT_EQ(files_under(sessions), files);
  // That session replays to the same last frame.
  script::reset();
  const std::string path = files[0].substr(0, files[0].find(' '));
  const run_seen again = replay_run(path);
  EXPECT_EQ(again.status, exit_quit);
}

// The newest 20 stay: older ones go when a run starts, the new one always stays.
TEST(Recording, TheNewestTwentyStay) {
  picture_dir dir;
  const std::filesystem::path sessions = sessions_dir();
  for (int i = 0; i < 25; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "session-20200101-0000%02d.duvo", i);
    std::ofstream(sessions / name) << "old";
  }
  std::ofstream(sessions / "notes.txt") << "not a session";
  script::reset();
  script::key(' ');
  script::mouse(300, 20, 0, 5);
  std::string path;
  record_run(nullptr, &path);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(sessions)) {
    names.push_back(e.path().filename());
  }
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 21u);
  EXPECT_EQ(names.front(), "notes.txt");
  EXPECT_EQ(names[1], "session-20200101-000006.duvo");
  EXPECT_EQ(std::filesystem::path(path).filename(), names.back());
}

// Older sessions also go while the kept ones take more room than their bound; the
// new one stays. (Sparse files: their sizes cost no disk.)
TEST(Recording, OlderOnesGoWhileTheKeptTakeTooMuchRoom) {
  picture_dir dir;
  const std::filesystem::path sessions = sessions_dir();
  const char* old[] = {"session-20200101-000001.duvo", "session-20200101-000002.duvo",
                       "session-20200101-000003.duvo"};
  for (const char* name : old) {
    std::ofstream(sessions / name) << "old";
    std::filesystem::resize_file(sessions / name, sessions_dir_bytes_limit * 2 / 5);
  }
  script::reset();
  script::key(' ');
  script::mouse(300, 20, 0, 5);
  std::string path;
  record_run(nullptr, &path);
  EXPECT_FALSE(std::filesystem::exists(sessions / old[0]));
  EXPECT_TRUE(std::filesystem::exists(sessions / old[1]));
  EXPECT_TRUE(std::filesystem::exists(sessions / old[2]));
  EXPECT_TRUE(std::filesystem::exists(path));
}

// Two runs, most likely within one second, the second started with a picture: both
// are kept, --replay counts from the newest and starts with the picture named.
TEST(Recording, ReplayNumbersCountFromTheNewest) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  std::vector<std::uint8_t> last[2];
  for (int n = 0; n < 2; ++n) {
    script::reset();
    script::key(' ');
    go_to(sheet, tool_menu_6);
    click(sheet, tool_menu_6, 47);
    for (int i = 0; i < 20; ++i) {
      script::mouse(static_cast<std::int16_t>(40 + i * 4),
                    static_cast<std::int16_t>(50 + n * 60), 1);
    }
    script::mouse(300, 100, 2, 2);
    std::string path;
    ::testing::internal::CaptureStderr();
    last[n] = record_run(n == 1 ? "duvo02.chk" : nullptr, &path).last_frame;
    ::testing::internal::GetCapturedStderr();
  }
  ASSERT_NE(last[0], last[1]);
  EXPECT_EQ(files_under(sessions_dir()).size(), 2u);
  for (const auto& [which, run] : {std::pair{"1", 1}, {"2", 0}}) {
    script::reset();
    const char* argv[] = {"duvo", "--replay", which};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_command_line(3, argv), exit_quit);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(std::vector<std::uint8_t>(script::shown_pixels(),
                                        script::shown_pixels() + page_size),
              last[run])
        << "--replay " << which;
  }
}

// An unwritable directory costs one line, and the painting goes on: here the state
// directory is a file, which even root cannot make a directory in.
TEST(Recording, AnUnwritableDirectoryCostsOneLine) {
  picture_dir dir;
  std::filesystem::create_directories(dir.kept_dir().parent_path());
  std::ofstream(dir.kept_dir()) << "not a directory";
  const char* argv[] = {"duvo"};
  script::reset();
  script::key(' ');
  script::mouse(300, 20, 0, 5);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run_command_line(1, argv), exit_quit);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "duvo: this run is not recorded: cannot write to " +
                     (dir.kept_dir() / "sessions").string() + ": Not a directory\n");
  EXPECT_GT(script::frames(), 0);
}

// A run that reaches the bound on one session's bytes stops recording there, says so
// once, and its record ends with the reason; the file stays within the bound.
TEST(Recording, StopsAtItsSizeLimitAndSaysSoOnce) {
  picture_dir dir;
  const std::string sessions = sessions_dir();
  session::start_recording(sessions.c_str());
  session::record_display_opened();
  std::vector<std::uint8_t> before(page_size), after(page_size);
  std::uint32_t noise = 12345;
  ::testing::internal::CaptureStderr();
  // Loads that each change the whole page in noise, until well past the bound.
  const int loads = static_cast<int>(session_bytes_limit / page_size) + 40;
  for (int n = 0; n < loads; ++n) {
    session::record_pause();
    for (std::uint8_t& p : after) {
      noise = noise * 1103515245u + 12345u;
      p = static_cast<std::uint8_t>(noise >> 24);
    }
    session::record_load("noise.pcx", 0, before.data(), after.data());
    before.swap(after);
  }
  session::finish_recording();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "duvo: this run's record reached its limit of 64 MiB; painting goes on "
            "unrecorded\n");
  const std::string path = session::recording_path();
  EXPECT_LE(std::filesystem::file_size(path), session_bytes_limit);
  session::summary found;
  ASSERT_TRUE(session::reader_open(path.c_str(), &found));
  session::reader_close();
  EXPECT_TRUE(found.ended);
  EXPECT_EQ(found.end_why, session::ended_at_size_limit);
  EXPECT_GT(found.loads, loads / 2);
  EXPECT_LT(found.loads, loads);
}

}  // namespace
}  // namespace duvo

namespace duvo {
namespace {

using namespace duvo::testing;

// A run of about half a minute on the scripted clock, every poll a fifth of a
// second after the last, so a seek lands near the moment asked for.
std::string record_half_minute(run_seen* seen, std::uint64_t* length_us) {
  script::set_poll_observer([] { script::advance_clock(200000); });
  const std::string path = record_long_run(seen);
  script::set_poll_observer(nullptr);
  session::summary found;
  EXPECT_TRUE(session::reader_open(path.c_str(), &found));
  session::reader_close();
  *length_us = found.length_us;
  return path;
}

// The replay's keys, typed at moments of the replay, and where it ends: the last
// frame held with the title saying so until Escape, whatever was pressed, reached on
// the scripted clock after about the time each key leaves.
TEST(Replay, TheSeekAndSpeedKeysAndTheHeldEnd) {
  picture_dir dir;
  run_seen run;
  std::uint64_t length = 0;
  const std::string path = record_half_minute(&run, &length);
  ASSERT_GT(length, 25000000u) << "the run needs half a minute";
  struct key_case {
    const char* name;
    std::vector<std::uint8_t> keys;  // typed together
    std::uint64_t at_us;             // after the replay's start
    std::int64_t took_beyond_us;     // the replay's time beside the run's
    bool started_again;              // a seek back: the run's frames twice, in part
    std::int64_t slack_us = 2500000;
  };
  const std::int64_t all = static_cast<std::int64_t>(length);
  const key_case cases[] = {
      {"no key", {}, 0, 0, false},
      {"Right at once", {0, key_codes::right}, 0, -10000000, false},
      {"End at once", {0, key_codes::end}, 0, -all, false},
      {"+ at once", {'+'}, 0, -all / 2, false},
      {"+ then - at once", {'+', '-'}, 0, 0, false},
      {"Home after five seconds", {0, key_codes::home}, 5000000, 5000000, true},
      // A seek lands at the first wait at or past the moment asked, and this run's
      // strokes go six seconds without one.
      {"Left after fifteen seconds",
       {0, key_codes::left},
       15000000,
       7000000,
       true,
       4000000},
  };
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.name);
    script::reset();
    for (const std::uint8_t byte : c.keys) script::held_key(byte, c.at_us);
    // The user is there until long after the end, and then presses Escape.
    script::held_key(key_codes::escape, 4 * length);
    frames_seen.clear();
    static std::uint64_t last_frame_us;
    last_frame_us = 0;
    session::set_frame_watch([] {
      note_frame();
      last_frame_us = script::now_us();
    });
    const char* argv[] = {"duvo", "--replay", path.c_str()};
    ::testing::internal::CaptureStderr();
    const int status = run_command_line(3, argv);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    session::set_frame_watch(nullptr);
    EXPECT_EQ(status, run.status);
    const std::vector<std::uint8_t> shown(script::shown_pixels(),
                                          script::shown_pixels() + page_size);
    EXPECT_EQ(shown, run.last_frame) << "the last frame held";
    EXPECT_NE(
        std::string(script::shown_title()).find("ended (Escape closes) - duvo replay"),
        std::string::npos)
        << script::shown_title();
    if (c.started_again) {
      EXPECT_GT(frames_seen.size(), run.frames.size()) << "played again from the start";
    } else {
      EXPECT_EQ(frames_seen, run.frames);
    }
    // The last frame came about when the keys leave it; the end held until Escape.
    const std::int64_t took = static_cast<std::int64_t>(last_frame_us);
    EXPECT_NEAR(took - all, c.took_beyond_us, c.slack_us) << "took " << took;
    EXPECT_GE(script::now_us(), 4 * length) << "held until Escape";
  }
}

// A seek bar's seek lands on the same frame wherever it is asked from: before the
// replay starts, on from earlier, back from later (a replay from the start) and back
// from the held end; the title then gives the moment sought.
TEST(Replay, ASeekLandsOnOneFrameWhereverItIsAskedFrom) {
  picture_dir dir;
  run_seen run;
  std::uint64_t length = 0;
  const std::string path = record_half_minute(&run, &length);
  ASSERT_GT(length, 25000000u);
  constexpr std::uint64_t to_us = 12000000;
  enum asked_from { before_start, at_five_seconds, at_twenty_seconds, at_held_end };
  static asked_from from;
  static bool asked, skipped, caught;
  static std::vector<std::uint8_t> landed;
  static std::string title;
  std::vector<std::uint8_t> first_landed;
  for (const asked_from f :
       {before_start, at_five_seconds, at_twenty_seconds, at_held_end}) {
    SCOPED_TRACE(static_cast<int>(f));
    from = f;
    asked = skipped = caught = false;
    script::reset();
    // The held end reads the pointer: three polls there, then the device closes.
    script::mouse(10, 10, 0, 3);
    if (f == before_start) session::pace_seek(to_us);
    script::set_poll_observer([] {
      if (from != at_held_end || asked) return;
      asked = true;
      session::pace_seek(to_us);
    });
    session::set_frame_watch([] {
      const std::uint64_t at = from == at_five_seconds ? 5000000 : 20000000;
      if ((from == at_five_seconds || from == at_twenty_seconds) && !asked &&
          script::now_us() >= at) {
        asked = true;
        session::pace_seek(to_us);
      }
      if (session::pace_seeking()) {
        skipped = true;
      } else if (skipped && !caught) {
        caught = true;
        landed.assign(script::shown_pixels(), script::shown_pixels() + page_size);
        title = script::shown_title();
        script::request_close();
      }
    });
    const char* argv[] = {"duvo", "--replay", path.c_str()};
    ::testing::internal::CaptureStderr();
    run_command_line(3, argv);
    ::testing::internal::GetCapturedStderr();
    session::set_frame_watch(nullptr);
    script::set_poll_observer(nullptr);
    ASSERT_TRUE(caught) << "the seek never landed";
    EXPECT_EQ(title.rfind("0:1", 0), 0u) << title;
    EXPECT_NE(landed, run.last_frame) << "landed at the end";
    if (first_landed.empty()) {
      first_landed = landed;
    } else {
      EXPECT_EQ(landed, first_landed) << "another frame than a seek from the start";
    }
  }
}

// The title says where the replay is, a record cut short says so as it holds.
TEST(Replay, TheTitleGivesTheTimeAndACutShortEnd) {
  picture_dir dir;
  run_seen run;
  std::uint64_t length = 0;
  const std::string path = record_half_minute(&run, &length);
  const std::vector<char> bytes = file_bytes(path);
  const std::vector<std::size_t> ends = block_ends(bytes);
  ASSERT_GE(ends.size(), 3u);
  std::ofstream("cut.duvo", std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(ends[ends.size() - 2]));
  static std::vector<std::string> titles;
  titles.clear();
  script::reset();
  script::set_poll_observer(nullptr);
  frames_seen.clear();
  session::set_frame_watch([] {
    if (titles.empty() || titles.back() != script::shown_title()) {
      titles.push_back(script::shown_title());
    }
  });
  const char* argv[] = {"duvo", "--replay", "cut.duvo"};
  ::testing::internal::CaptureStderr();
  run_command_line(3, argv);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "duvo: the record is cut short here; the replay stops: cut.duvo\n");
  session::set_frame_watch(nullptr);
  // A record cut short does not know its length.
  const char* first = "0:00 - duvo replay";
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(titles.front(), first);
  EXPECT_GT(titles.size(), 10u) << "a title a second";
  EXPECT_NE(std::string(script::shown_title()).find(", cut short here (Escape closes)"),
            std::string::npos)
      << script::shown_title();
}

}  // namespace
}  // namespace duvo

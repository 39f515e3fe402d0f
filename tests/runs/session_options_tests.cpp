// The sessions' options on the command line: each misuse is a usage error (status 2)
// naming what is wrong, before anything is shown or recorded; each number is taken
// to the ends of its range.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runs/command_line.h"
#include "tests/bounded_child.h"
#include "tests/fixtures/recorded_run.h"

namespace duvo {
namespace {

using namespace duvo::testing;

TEST(SessionOptions, MisusesAreUsageErrors) {
  picture_dir dir;
  struct misuse {
    std::vector<const char*> args;
    const char* says;
  };
  const misuse cases[] = {
      {{"--speed", "3"}, "--speed is for --replay"},
      {{"--replay", "--speed", "0"}, "--speed takes a number from 1 to 64"},
      {{"--replay", "--speed", "65"}, "--speed takes a number from 1 to 64"},
      {{"--replay", "--speed"}, "--speed takes a number from 1 to 64"},
      {{"--replay", "--speed", "2x"}, "--speed takes a number from 1 to 64"},
      {{"--seconds", "30"}, "--seconds and --scale are for --timelapse"},
      {{"--timelapse", "a.duvo", "b.gif", "--scale", "5"},
       "--scale takes a number from 1 to 4"},
      {{"--timelapse", "a.duvo", "b.gif", "--scale", "0"},
       "--scale takes a number from 1 to 4"},
      {{"--timelapse", "a.duvo", "b.gif", "--seconds", "2"},
       "--seconds takes a number from 3 to 3600"},
      {{"--timelapse", "a.duvo", "b.gif", "--seconds", "3601"},
       "--seconds takes a number from 3 to 3600"},
      {{"--timelapse", "a.duvo"}, "--timelapse needs SOURCE and OUT.gif"},
      {{"--replay", "--recover"}, "one thing at a time"},
      {{"--sessions", "picture.pcx"}, "one thing at a time"},
      {{"--replay", "--sessions"}, "one thing at a time"},
      {{"--no-record", "--timelapse", "a", "b.gif"}, "one thing at a time"},
  };
  for (const misuse& c : cases) {
    std::vector<const char*> argv = {"duvo"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.says);
    script::reset();
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(run_command_line(static_cast<int>(argv.size()), argv.data()), 2);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(err.rfind(std::string("duvo: ") + c.says, 0), 0u) << err;
    EXPECT_EQ(script::frames(), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.kept_dir()));
}

// Each number is taken at both ends of its range and goes where it belongs; one not
// given keeps its default.
TEST(SessionOptions, NumbersAreTakenToTheEndsOfTheirRanges) {
  struct taken {
    std::vector<const char*> args;
    start_request request;
    const char* session;
    int speed, seconds, scale;
  };
  const taken cases[] = {
      {{"--replay"}, start_request::replay, nullptr, 1, 20, 1},
      {{"--replay", "3", "--speed", "64"}, start_request::replay, "3", 64, 20, 1},
      {{"--speed", "2", "--replay"}, start_request::replay, nullptr, 2, 20, 1},
      {{"--timelapse", "a.duvo", "b.gif"}, start_request::timelapse, nullptr, 1, 20, 1},
      {{"--timelapse", "a.duvo", "b.gif", "--seconds", "3", "--scale", "4"},
       start_request::timelapse,
       nullptr,
       1,
       3,
       4},
      {{"--scale", "1", "--seconds", "3600", "--timelapse", "a.duvo", "b.gif"},
       start_request::timelapse,
       nullptr,
       1,
       3600,
       1},
  };
  for (const taken& c : cases) {
    std::vector<const char*> argv = {"duvo"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const command_line line =
        parse_command_line(static_cast<int>(argv.size()), argv.data());
    std::string said;
    for (const char* arg : c.args) said += std::string(arg) + " ";
    SCOPED_TRACE(said);
    EXPECT_EQ(line.request, c.request) << (line.fault != nullptr ? line.fault : "");
    EXPECT_STREQ(line.session, c.session);
    EXPECT_EQ(line.speed, c.speed);
    EXPECT_EQ(line.seconds, c.seconds);
    EXPECT_EQ(line.scale, c.scale);
  }
}

// With no session kept, a replay and a time-lapse say so; the list says none.
TEST(SessionOptions, NothingKept) {
  picture_dir dir;
  auto run = [](std::vector<const char*> args, std::string* out) {
    args.insert(args.begin(), "duvo");
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    const int status = run_command_line(static_cast<int>(args.size()), args.data());
    *out = ::testing::internal::GetCapturedStdout() +
           ::testing::internal::GetCapturedStderr();
    return status;
  };
  std::string said;
  EXPECT_EQ(run({"--replay"}, &said), 2);
  EXPECT_EQ(said, "duvo: no session kept to replay\n");
  EXPECT_EQ(run({"--replay", "3"}, &said), 2);
  EXPECT_EQ(said, "duvo: no such session: 3\n");
  EXPECT_EQ(run({"--sessions"}, &said), 0);
  EXPECT_EQ(said, "No sessions kept.\n");
  EXPECT_EQ(run({"--timelapse", "missing.pcx", "out.gif"}, &said), 2);
  EXPECT_EQ(said, "duvo: cannot read missing.pcx: No such file or directory\n");
  EXPECT_FALSE(std::filesystem::exists("out.gif"));
}

// A number names a kept session as --sessions shows it, for a replay and a
// time-lapse alike, whatever file has that name; ./2 is the file.
TEST(SessionOptions, ANumberIsAKeptSessionWhateverFileHasItsName) {
  picture_dir dir;
  script::reset();
  script::key(' ');
  script::mouse(300, 20, 0, 5);
  std::string kept;
  record_run(nullptr, &kept);
  std::filesystem::copy_file(kept, "2");
  struct named_case {
    std::vector<const char*> args;
    int status;
    const char* said;  // the start of it
  };
  const named_case cases[] = {
      {{"--replay", "2"}, 2, "duvo: no such session: 2\n"},
      {{"--timelapse", "2", "out.gif"}, 2, "duvo: no such session: 2\n"},
      {{"--replay", "./2"}, 0, ""},
      {{"--timelapse", "./2", "out.gif"}, 0, "duvo: time-lapse written to out.gif"},
      {{"--replay", "1"}, 0, ""},
      {{"--timelapse", "1", "out.gif"}, 0, "duvo: time-lapse written to out.gif"},
  };
  for (const named_case& c : cases) {
    std::vector<const char*> argv = {"duvo"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(std::string(c.args[0]) + " " + c.args[1]);
    std::filesystem::remove("out.gif");
    script::reset();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_command_line(static_cast<int>(argv.size()), argv.data()), c.status);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
    EXPECT_EQ(std::filesystem::exists("out.gif"), c.status == 0 && c.args.size() == 3);
  }
}

// A FIFO named as a session, or lying among the kept ones, is no session: each use
// says so at once and never waits for a writer. Each run is bounded.
TEST(SessionOptions, AFifoIsNoSessionAndIsNeverWaitedOn) {
  picture_dir dir;
  ASSERT_EQ(mkfifo("fifo.duvo", 0600), 0);
  std::ofstream("pic.pcx") << "a picture no session saved\n";
  const std::string kept_fifo = sessions_dir() + "/session-20990101-000000.duvo";
  struct fifo_case {
    std::vector<const char*> args;
    bool fifo_kept;  // the newest kept session is a FIFO
    int status;
    std::string said;
  };
  const fifo_case cases[] = {
      {{"--replay", "fifo.duvo"}, false, 2, "duvo: not a session file: fifo.duvo\n"},
      {{"fifo.duvo"}, false, 2, "duvo: not a session file: fifo.duvo\n"},
      {{"--timelapse", "fifo.duvo", "out.gif"},
       false,
       2,
       "duvo: cannot read fifo.duvo: not a regular file\n"},
      {{"--replay"}, true, 2, "duvo: not a session file: " + kept_fifo + "\n"},
      {{"--sessions"},
       true,
       0,
       "No.  Started             Length    Pictures\n"
       "1    session-20990101-000000.duvo: not a session file\n"},
      {{"--timelapse", "pic.pcx", "out.gif"},
       true,
       2,
       "duvo: pic.pcx is neither a session file nor a picture that a kept session "
       "saved\n"},
  };
  for (const fifo_case& c : cases) {
    std::vector<const char*> argv = {"duvo"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.said);
    std::filesystem::remove(kept_fifo);
    if (c.fifo_kept) {
      ASSERT_EQ(mkfifo(kept_fifo.c_str(), 0600), 0);
    }
    const int status = bounded_child([&] {
      script::reset();
      ::testing::internal::CaptureStderr();
      ::testing::internal::CaptureStdout();
      const int ended = run_command_line(static_cast<int>(argv.size()), argv.data());
      const std::string said = ::testing::internal::GetCapturedStdout() +
                               ::testing::internal::GetCapturedStderr();
      if (said != c.said) std::fprintf(stderr, "said %s", said.c_str());
      return ended == c.status && said == c.said ? 0 : 1;
    });
    ASSERT_NE(status, ended_by_timer) << "waited on the FIFO";
    EXPECT_EQ(status, 0);
  }
  EXPECT_FALSE(std::filesystem::exists("out.gif"));
}

// The bytes this process has read through read() so far; -1 where the kernel does
// not tell.
long long bytes_read_so_far() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

// Each source a replay or a time-lapse refuses says why, with status 2, and writes
// no GIF: a file that is not there, a session of its header alone (a run that
// recorded nothing), and huge files that are no session and no picture a save wrote,
// refused by their first bytes and size before anything reads far.
TEST(SessionOptions, RefusedSourcesSayWhyAtOnce) {
  picture_dir dir;
  {
    // The header of a session, as the recorder writes it, and nothing after.
    std::array<std::uint8_t, session::header_bytes> header{};
    std::memcpy(header.data(), session::magic.data(), session::magic.size());
    header[8] = session::version;
    std::ofstream("header.duvo", std::ios::binary)
        .write(reinterpret_cast<const char*>(header.data()), header.size());
    // 4 GiB of nothing, and the same after a PCX's first byte: sparse, no disk taken.
    std::ofstream("huge.duvo");
    std::ofstream("huge.pcx") << '\x0a';
    std::filesystem::resize_file("huge.duvo", std::uintmax_t{4} << 30);
    std::filesystem::resize_file("huge.pcx", std::uintmax_t{4} << 30);
  }
  const std::string empty =
      "duvo: empty session file, no run recorded in it: header.duvo\n";
  struct refusal_case {
    std::vector<const char*> args;
    std::string said;
  };
  const refusal_case cases[] = {
      {{"--replay", "/nonexistent.duvo"},
       "duvo: cannot read /nonexistent.duvo: No such file or directory\n"},
      {{"--timelapse", "/nonexistent.duvo", "out.gif"},
       "duvo: cannot read /nonexistent.duvo: No such file or directory\n"},
      {{"--replay", "header.duvo"}, empty},
      {{"--timelapse", "header.duvo", "out.gif"}, empty},
      {{"--replay", "huge.duvo"}, "duvo: not a session file: huge.duvo\n"},
      {{"--timelapse", "huge.duvo", "out.gif"},
       "duvo: huge.duvo is neither a session file nor a picture that a kept session "
       "saved\n"},
      {{"--timelapse", "huge.pcx", "out.gif"},
       "duvo: huge.pcx is neither a session file nor a picture that a kept session "
       "saved\n"},
  };
  for (const refusal_case& c : cases) {
    std::vector<const char*> argv = {"duvo"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.said);
    script::reset();
    const long long before = bytes_read_so_far();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_command_line(static_cast<int>(argv.size()), argv.data()), 2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
    if (before >= 0) {
      EXPECT_LT(bytes_read_so_far() - before, 1 << 20);
    }
    EXPECT_EQ(script::frames(), 0);
    EXPECT_FALSE(std::filesystem::exists("out.gif"));
  }
  // Kept, the empty session is listed as such.
  std::filesystem::copy_file("header.duvo",
                             sessions_dir() + "/session-20990101-000000.duvo");
  const char* list[] = {"duvo", "--sessions"};
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(run_command_line(2, list), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "No.  Started             Length    Pictures\n"
            "1    session-20990101-000000.duvo: empty, no run recorded\n");
}

// The list: the newest first, each with its length from its own first clock reading
// (here an hour into the device's clock), the pictures it loaded (not those it
// failed to, and only what a terminal shows plainly) and saved, and a record cut
// short as such.
TEST(SessionOptions, TheListShowsEachRunsLengthAndSaves) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  script::reset();
  script::advance_clock(3600000000);
  script::key(' ');
  go_to(sheet, file_menu);
  click(sheet, file_menu, 47);
  script::type("out.pcx");
  script::key(13);
  script::mouse(300, 150, 0, 3);
  // A long rest after the save: an hour and two minutes, then the run's own seconds.
  static bool rested;
  rested = false;
  script::set_poll_observer([] {
    if (rested || script::keys_left() > 0) return;
    script::advance_clock(3720000000);
    rested = true;
  });
  script::mouse(300, 150, 0, 3);
  // A picture whose name would move a terminal's cursor, and one that is missing.
  right_click();
  const auto odd = std::filesystem::current_path() / "odd\x1b[2J.pcx";
  std::filesystem::copy_file("duvo02.chk", odd);
  script::drop(odd.c_str());
  script::mouse(300, 150, 0, 10);
  script::drop((std::filesystem::current_path() / "missing.pcx").c_str());
  script::mouse(300, 150, 0, 10);
  std::string path;
  ::testing::internal::CaptureStderr();
  record_run(nullptr, &path);
  ::testing::internal::GetCapturedStderr();
  script::set_poll_observer(nullptr);

  // The same record without its last block, as a session started earlier.
  const std::vector<char> bytes = file_bytes(path);
  const std::vector<std::size_t> ends = block_ends(bytes);
  ASSERT_GE(ends.size(), 2u) << "the save ends a block of its own";
  std::ofstream(
      std::filesystem::path(path).parent_path() / "session-20200101-000000.duvo",
      std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(ends[ends.size() - 2]));

  const char* argv[] = {"duvo", "--sessions"};
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(run_command_line(2, argv), 0);
  std::istringstream listed(::testing::internal::GetCapturedStdout());
  std::vector<std::string> lines;
  for (std::string line; std::getline(listed, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].substr(0, 5), "1    ");
  EXPECT_EQ(lines[1].substr(25, 6), "1:02:0") << lines[1];
  EXPECT_EQ(lines[1].substr(32),
            "   loaded " + (std::filesystem::current_path() / "odd?[2J.pcx").string() +
                "; saved out.pcx")
      << lines[1];
  EXPECT_EQ(lines[2].substr(0, 5), "2    ");
  EXPECT_EQ(lines[2].substr(25), "cut short saved out.pcx") << lines[2];
}

}  // namespace
}  // namespace duvo

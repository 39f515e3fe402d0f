// The session file on a disk that fails: a block's write or a sync that fails ends
// the record with one line naming the file and the reason while the painting goes
// on, every save's record reaches the disk before the run goes on, a file that
// cannot be made says its real reason at once, and the file is its owner's alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "sessions/session_reader.h"
#include "tests/fixtures/recorded_run.h"
#include "tests/sessions/session_file_faults.h"

namespace duvo {
namespace {

using namespace duvo::testing;

// A stroke, a save of a.pcx, another stroke, then the way out: the file is made at
// the save's block, synced there and at the end. The strokes are freehand lines, so
// that runs in different seconds (their seeds from the clock) paint alike.
void script_stroke_save_stroke() {
  const sheet_pixels sheet = load_sheet();
  script::reset();
  script::key(' ');
  for (int n = 0; n < 2; ++n) {
    go_to(sheet, tool_menu_6);
    click(sheet, tool_menu_6, 39);
    for (int i = 0; i < 60; ++i) {
      script::mouse(static_cast<std::int16_t>(30 + i * 4),
                    static_cast<std::int16_t>(40 + 60 * n + i % 9), 1);
    }
    right_click();
    right_click();
    if (n == 0) {
      go_to(sheet, file_menu);
      click(sheet, file_menu, 47);
      script::type("a.pcx");
      script::key(13);
      script::mouse(300, 150, 0, 3);
      right_click();
    }
  }
}

struct recorded {
  run_seen seen;
  std::string path;
  std::vector<char> file;
  std::vector<char> picture;              // a.pcx as the run saved it
  bool recording_after_save = false;      // at the first poll after the save
  std::vector<std::string> record_lines;  // what stderr said of the record
};

recorded record_with(const session_file_faults& faults) {
  script_stroke_save_stroke();
  session_faults() = faults;
  static bool noted;
  static bool recording_then;
  noted = recording_then = false;
  script::set_poll_observer([] {
    if (noted || !std::filesystem::exists("a.pcx")) return;
    noted = true;
    recording_then = session::recording();
  });
  recorded r;
  ::testing::internal::CaptureStderr();
  r.seen = record_run(nullptr, &r.path);
  std::istringstream said(::testing::internal::GetCapturedStderr());
  script::set_poll_observer(nullptr);
  for (std::string line; std::getline(said, line);) {
    if (line.find("record") != std::string::npos) r.record_lines.push_back(line);
  }
  r.recording_after_save = recording_then;
  if (!r.path.empty()) r.file = file_bytes(r.path);
  r.picture = file_bytes("a.pcx");
  return r;
}

recorded plain_run() {
  picture_dir dir;
  return record_with({});
}

TEST(SessionFile, AWriteOrSyncThatFailsEndsTheRecordAndThePaintingGoesOn) {
  const recorded plain = plain_run();
  // Blocks: the first as the window shows, those written every two seconds, the
  // save's (the first synced) and the last.
  const std::vector<std::size_t> ends = block_ends(plain.file);
  ASSERT_GE(ends.size(), 3u) << "the first block, the save's and the last";
  ASSERT_EQ(ends.back(), plain.file.size());
  EXPECT_EQ(plain.record_lines, std::vector<std::string>{});
  EXPECT_TRUE(plain.recording_after_save);
  ASSERT_EQ(session_faults().synced_sizes.size(), 2u);
  const std::size_t save = static_cast<std::size_t>(
      std::find(ends.begin(), ends.end(),
                static_cast<std::size_t>(session_faults().synced_sizes[0])) -
      ends.begin());
  const std::size_t last = ends.size() - 1;
  ASSERT_GT(save, 0u) << "the save's block comes after the first";
  ASSERT_LT(save, last) << "the save's block reached the disk before the run went on";
  EXPECT_EQ(session_faults().synced_sizes[1], static_cast<off_t>(ends[last]));

  struct fault_case {
    const char* name;
    session_file_faults faults;
    int error;
    std::size_t kept;  // the bytes the file holds after
    bool recording_after_save;
  };
  // The header is the file's first write, block i its write i + 1.
  const auto block_fails = [](std::size_t block, int error) {
    session_file_faults f;
    f.writes_before_failure = static_cast<int>(block) + 1;
    f.write_error = error;
    return f;
  };
  const auto syncs_fail = [](int before, int error) {
    session_file_faults f;
    f.syncs_before_failure = before;
    f.sync_error = error;
    return f;
  };
  const fault_case cases[] = {
      {"the first block on a full disk", block_fails(0, ENOSPC), ENOSPC,
       session::header_bytes, false},
      {"the save's block on a full disk", block_fails(save, ENOSPC), ENOSPC,
       ends[save - 1], false},
      {"the last block on a full disk", block_fails(last, ENOSPC), ENOSPC,
       ends[last - 1], true},
      {"the save's sync", syncs_fail(0, EIO), EIO, ends[save], false},
      {"the last sync", syncs_fail(1, EIO), EIO, ends[last], true},
  };
  for (const fault_case& c : cases) {
    SCOPED_TRACE(c.name);
    picture_dir dir;
    const recorded r = record_with(c.faults);
    EXPECT_EQ(r.record_lines,
              std::vector<std::string>{
                  "duvo: this run is recorded no further: cannot write " + r.path +
                  ": " + std::strerror(c.error)});
    EXPECT_EQ(r.recording_after_save, c.recording_after_save) << "it stops at once";
    EXPECT_EQ(r.file.size(), c.kept);
    EXPECT_EQ(r.seen.status, plain.seen.status);
    EXPECT_EQ(r.seen.frames, plain.seen.frames) << "the painting goes on as it would";
    EXPECT_EQ(r.picture, plain.picture);
  }
}

// A name already taken is passed over for the next; any other failure is said at
// once with its own reason, and leaves nothing behind.
TEST(SessionFile, AFileThatCannotBeMadeSaysItsRealReasonAtOnce) {
  const recorded plain = plain_run();
  struct create_case {
    const char* name;
    int failing_creates, error;
    int writes_before_failure;
    int creates;         // the names tried
    const char* reason;  // nullptr: recorded
  };
  const create_case cases[] = {
      {"a name taken", 1, EEXIST, -1, 2, nullptr},
      {"every name of the second taken", 999, EEXIST, -1, 999, "File exists"},
      {"a full disk", 1, ENOSPC, -1, 1, "No space left on device"},
      {"a read-only file system", 1, EROFS, -1, 1, "Read-only file system"},
      {"a directory not ours", 1, EACCES, -1, 1, "Permission denied"},
      {"a header that cannot be written", 0, 0, 0, 1, "No space left on device"},
  };
  for (const create_case& c : cases) {
    SCOPED_TRACE(c.name);
    picture_dir dir;
    session_file_faults faults;
    faults.failing_creates = c.failing_creates;
    faults.create_error = c.error;
    faults.writes_before_failure = c.writes_before_failure;
    faults.write_error = ENOSPC;
    const recorded r = record_with(faults);
    EXPECT_EQ(session_faults().creates, c.creates);
    EXPECT_EQ(r.seen.frames, plain.seen.frames) << "the painting goes on as it would";
    EXPECT_EQ(r.picture, plain.picture);
    std::vector<std::string> kept;
    for (const auto& e : std::filesystem::directory_iterator(sessions_dir())) {
      kept.push_back(e.path().filename());
    }
    if (c.reason == nullptr) {
      EXPECT_EQ(r.record_lines, std::vector<std::string>{});
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_NE(kept[0].find("-2.duvo"), std::string::npos) << kept[0];
      session::summary s;
      EXPECT_TRUE(session::reader_open(r.path.c_str(), &s));
      session::reader_close();
      continue;
    }
    EXPECT_EQ(r.record_lines, std::vector<std::string>{
                                  "duvo: this run is not recorded: cannot write to " +
                                  sessions_dir() + ": " + c.reason});
    EXPECT_EQ(kept, std::vector<std::string>{}) << "nothing is left behind";
  }
}

// However open the umask, the session file is its owner's alone (0600), in a
// directory that is too (0700).
TEST(SessionFile, IsItsOwnersAlone) {
  picture_dir dir;
  const mode_t old = umask(0);
  const recorded r = record_with({});
  umask(old);
  struct stat file, folder;
  ASSERT_EQ(stat(r.path.c_str(), &file), 0);
  ASSERT_EQ(stat(sessions_dir().c_str(), &folder), 0);
  EXPECT_EQ(file.st_mode & 07777, 0600u);
  EXPECT_EQ(folder.st_mode & 07777, 0700u);
}

}  // namespace
}  // namespace duvo

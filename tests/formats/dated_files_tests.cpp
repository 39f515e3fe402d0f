// Dated files in a private directory: their names' order, the newest-first list, the
// first free name of a second and the pruning of the oldest.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/dated_files.h"
#include "tests/formats/private_dir.h"

namespace duvo {
namespace {

namespace fs = std::filesystem;

constexpr dated_kind kind = {"run-", ".rec"};

class DatedFiles : public ::testing::Test {
 protected:
  void make(const std::string& name, std::uintmax_t size = 3) const {
    std::ofstream(dir / name) << "old";
    if (size != 3) fs::resize_file(dir / name, size);
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
      names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The name of day d (1..) of 2020 at second s.
  static std::string day(int d, int s = 0, int suffix = 1) {
    char name[64];
    if (suffix == 1) {
      std::snprintf(name, sizeof name, "run-2020%02d%02d-0000%02d.rec", 1 + d / 28,
                    1 + d % 28, s);
    } else {
      std::snprintf(name, sizeof name, "run-2020%02d%02d-0000%02d-%d.rec", 1 + d / 28,
                    1 + d % 28, s, suffix);
    }
    return name;
  }

  testing::private_dir own;
  const fs::path& dir = own.path;
};

TEST_F(DatedFiles, OnlyNamesOfItsKindCountInTheirOrder) {
  const char* others[] = {"run-20261222-075000.pcx",     "run-20261222-075000-1.rec",
                          "run-20261222-075000-02.rec",  "run-20261222-075000-1000.rec",
                          "run-2026122-075000.rec",      "run-20261222_075000.rec",
                          "run-20261222-075000.rec~",    "xrun-20261222-075000.rec",
                          "run-20261222-075000.rec.tmp", "run-notes.rec",
                          "unsaved-20261222-075000.rec", ""};
  for (const char* name : others) EXPECT_EQ(dated_order(kind, name), 0u) << name;
  const char* in_order[] = {"run-20251231-235959.rec",     "run-20261222-075000.rec",
                            "run-20261222-075000-2.rec",   "run-20261222-075000-10.rec",
                            "run-20261222-075000-999.rec", "run-20261222-075001.rec"};
  for (std::size_t i = 1; i < std::size(in_order); ++i) {
    EXPECT_LT(dated_order(kind, in_order[i - 1]), dated_order(kind, in_order[i]))
        << in_order[i - 1] << " before " << in_order[i];
  }
}

// Written out of order among other files: the newest are listed first, as many as
// fit, and every one of the kind is counted.
TEST_F(DatedFiles, TheNewestAreListedFirst) {
  const int made = dated_files_seen + 5;
  for (int i = 0; i < made; ++i) make(day((i * 37) % made));
  make("notes.txt");
  make(day(3, 0, 2));
  static dated_list list;
  ASSERT_TRUE(list_dated(dir.c_str(), kind, list));
  EXPECT_EQ(list.matching, made + 1);
  ASSERT_EQ(list.found, dated_files_seen);
  EXPECT_EQ(list.names[0], day(made - 1));
  for (int i = 1; i < list.found; ++i) {
    EXPECT_GT(dated_order(kind, list.names[i - 1]), dated_order(kind, list.names[i]))
        << list.names[i - 1] << " before " << list.names[i];
  }
  EXPECT_FALSE(list_dated((dir / "missing").c_str(), kind, list));
  EXPECT_EQ(list.found, 0);
}

// Creates the file, as a session's is made: a name in use is passed over.
int tries = 0;
int create(const char* path, const void*) {
  ++tries;
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return errno;
  close(fd);
  return 0;
}

int refuse(const char*, const void*) { return EACCES; }

TEST_F(DatedFiles, TheFirstFreeNameOfTheSecondIsTaken) {
  // Noon, local time, so the name's date is the day asked for wherever the test runs.
  std::tm noon{};
  noon.tm_year = 2020 - 1900;
  noon.tm_mon = 0;
  noon.tm_mday = 2;
  noon.tm_hour = 12;
  noon.tm_isdst = -1;
  const std::time_t when = std::mktime(&noon);
  make("run-20200102-120000.rec");
  make("run-20200102-120000-2.rec");
  char path[4096];
  tries = 0;
  ASSERT_EQ(
      take_dated_name(dir.c_str(), kind, when, create, nullptr, path, sizeof path), 0);
  EXPECT_EQ(path, (dir / "run-20200102-120000-3.rec").string());
  EXPECT_EQ(tries, 3);
  // Every name of the second taken: the last said is that they are.
  for (int n = 4; n <= 999; ++n)
    make("run-20200102-120000-" + std::to_string(n) + ".rec");
  EXPECT_EQ(
      take_dated_name(dir.c_str(), kind, when, create, nullptr, path, sizeof path),
      EEXIST);
  // Any other refusal ends the search at once; a name that does not fit is said.
  EXPECT_EQ(
      take_dated_name(dir.c_str(), kind, when + 1, refuse, nullptr, path, sizeof path),
      EACCES);
  char small[16];
  EXPECT_EQ(take_dated_name(dir.c_str(), kind, when + 1, create, nullptr, small,
                            sizeof small),
            ENAMETOOLONG);
}

// What stays: the one kept, whatever its date, and the newest others within the
// count and the bytes; other files of the directory are never touched.
TEST_F(DatedFiles, PruningLeavesTheNewestAndTheOneKept) {
  struct prune_case {
    const char* what;
    int files;                          // days 0.. files-1, the newest last
    std::vector<std::uintmax_t> sizes;  // of the newest first, where not 3
    int keep;                           // the day kept
    int count;
    std::uint64_t bytes;
    std::vector<int> stay;  // the days left
  };
  const prune_case cases[] = {
      {"the count", 6, {}, 5, 3, 0, {5, 4, 3}},
      {"the one kept named oldest", 6, {}, 0, 3, 0, {5, 4, 0}},
      {"too few to prune", 2, {}, 1, 3, 0, {1, 0}},
      {"the bytes, a large one passed over",
       5,
       {3, 100, 3, 3, 3},
       4,
       10,
       50,
       {4, 2, 1, 0}},
      {"the bytes, the one kept counted", 3, {60, 3, 3}, 2, 10, 64, {2, 1}},
      {"beyond the list",
       dated_files_seen + 4,
       {},
       1,
       3,
       0,
       {dated_files_seen + 3, dated_files_seen + 2, 1}},
  };
  for (const prune_case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (int d = 0; d < c.files; ++d) {
      const std::size_t newest_first = static_cast<std::size_t>(c.files - 1 - d);
      make(day(d), newest_first < c.sizes.size() ? c.sizes[newest_first] : 3);
    }
    make("notes.txt");
    prune_dated(dir.c_str(), kind, day(c.keep).c_str(), c.count, c.bytes);
    std::vector<std::string> expected = {"notes.txt"};
    for (int d : c.stay) expected.push_back(day(d));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(), expected);
  }
}

}  // namespace
}  // namespace duvo

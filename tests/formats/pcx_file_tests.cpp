// show_pcx, make_pcx and inspect_pcx on real files in a private directory.
#include "formats/pcx_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/kit_state.h"

namespace duvo {
namespace {

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

// Every test gets an empty directory of its own, so entries() can state exactly which files a call
// left behind. The kit's pages and palette are globals shared by all tests, which is why SetUp
// resets them first.
class PcxFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::reset_pages();
    // mkdtemp overwrites the six X's in place, so the string must be writable, and it holds the
    // real directory name only after the call.
    std::string pattern = (fs::temp_directory_path() / "duvo-pcx-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string path(const char* name) const { return (dir / name).string(); }
  // Directory order is unspecified, so the names are sorted before a test compares them.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static bytes contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), {});
  }
  // The unnamed stream is destroyed at the end of the statement, which closes the file, so the
  // next line of a test can read it back. An existing file is truncated first.
  static void write(const std::string& name, const bytes& b) {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()),
               static_cast<std::streamsize>(b.size()));
  }
  // Even rows step by 7 and odd rows cycle through 248 to 250, so no two neighbours in a row are
  // equal. Values of 192 and up look like run counts in PCX, so each pixel of an odd row needs a
  // count byte of its own.
  static void paint_canvas() {
    for (int i = 0; i < page_size; ++i)
      kit::pages[0][i] = static_cast<std::uint8_t>(i % 640 < 320 ? i * 7 : 250 - i % 3);
    std::array<std::uint8_t, 768> rgb;
    // Components stay within 0 to 63, the six-bit range of a VGA palette; for example i = 6 gives
    // 66 % 64 = 2.
    for (int i = 0; i < 768; ++i) rgb[i] = static_cast<std::uint8_t>(i * 11 % 64);
    set_palette(rgb.data());
  }

  fs::path dir;
};

TEST_F(PcxFileTest, SavedCanvasLoadsBackUnchanged) {
  paint_canvas();
  const kit::page canvas = kit::pages[0];
  const auto palette = kit::palette;
  const std::string name = path("pic.pcx");
  ASSERT_EQ(make_pcx(0, 319, 0, 239, name.c_str()), 0);
  EXPECT_EQ(entries(), std::vector<std::string>{"pic.pcx"});  // no temporary left

  kit::reset_pages();
  ASSERT_EQ(show_pcx(name.c_str(), 1), 0);
  EXPECT_EQ(kit::pages[0], canvas);
  EXPECT_NE(kit::palette, palette);  // flags 1 leaves the palette
  ASSERT_EQ(show_pcx(name.c_str(), 0), 0);
  EXPECT_EQ(kit::palette, palette);

  pcx_header h;
  bool complete = false;
  ASSERT_EQ(inspect_pcx(name.c_str(), &h, &complete), 0);
  EXPECT_TRUE(complete);
  EXPECT_EQ(h.xmax, 319);
  EXPECT_EQ(h.ymax, 239);
  EXPECT_EQ(h.bytes_per_line, 320);

  // A file cut short draws what it holds and says so.
  bytes cut = contents(name);
  // 2000 bytes keep the 128-byte header whole but end within the first few rows, so inspect_pcx
  // still returns 0 and only the complete flag changes.
  cut.resize(2000);
  write(name, cut);
  ASSERT_EQ(inspect_pcx(name.c_str(), &h, &complete), 0);
  EXPECT_FALSE(complete);
}

TEST_F(PcxFileTest, OneColourCanvasGivesTwelveBytesARow) {
  kit::pages[0].fill(28);
  const std::string name = path("flat.pcx");
  ASSERT_EQ(make_pcx(0, 319, 0, 239, name.c_str()), 0);
  const bytes f = contents(name);
  // A 128-byte header, 240 rows of 12 bytes, then a marker byte and 768 palette bytes: 3777 in
  // all.
  ASSERT_EQ(f.size(), 128u + 240 * 12 + 769);
  // A count byte is 192 plus the run length, at most 63. Five runs of 63 (255) cover 315 pixels
  // and one of 5 (197) the rest of the 320; runs start afresh on each row.
  const bytes row = {255, 28, 255, 28, 255, 28, 255, 28, 255, 28, 197, 28};
  for (int r = 0; r < 240; ++r)
    ASSERT_EQ(bytes(f.begin() + 128 + 12 * r, f.begin() + 128 + 12 * (r + 1)), row)
        << r;
  EXPECT_EQ(f[f.size() - 769], 12);
}

TEST_F(PcxFileTest, ShowReportsFilesItCannotUse) {
  write(path("text.txt"), {'h', 'e', 'l', 'l', 'o'});
  write(path("empty"), {});
  // A known fill lets the loop below prove that no refused file drew anything.
  kit::pages[0].fill(3);
  EXPECT_EQ(show_pcx(path("missing.pcx").c_str(), 1), 1);
  // Anything there that is not a regular file is not a PCX, and is never waited on.
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  EXPECT_EQ(show_pcx(dir.string().c_str(), 1), 2);
  EXPECT_EQ(show_pcx(path("fifo").c_str(), 1), 2);
  EXPECT_EQ(show_pcx("/dev/null", 0), 2);
  EXPECT_EQ(show_pcx(path("text.txt").c_str(), 1), 2);
  EXPECT_EQ(show_pcx(path("empty").c_str(), 0), 2);
  for (int i = 0; i < page_size; ++i) ASSERT_EQ(kit::pages[0][i], 3);
  pcx_header h;
  bool complete;
  EXPECT_EQ(inspect_pcx(path("missing.pcx").c_str(), &h, &complete), 1);
  EXPECT_EQ(inspect_pcx(path("text.txt").c_str(), &h, &complete), 2);
  EXPECT_EQ(inspect_pcx(path("fifo").c_str(), &h, &complete), 2);
}

// A FIFO or a terminal is refused even when it holds a whole picture to read, and a
// terminal with nothing typed is never waited on.
TEST_F(PcxFileTest, OnlyARegularFileIsRead) {
  kit::pages[0].fill(5);
  ASSERT_EQ(make_pcx(0, 9, 0, 9, path("pic.pcx").c_str()), 0);
  const bytes picture = contents(path("pic.pcx"));
  kit::pages[0].fill(3);
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  // Held open for reading and writing here, so the picture waits in the FIFO.
  const int fifo = open(path("fifo").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(fifo, 0);
  // The global write is named explicitly because the fixture's own write hides it. The 10 by 10
  // picture is small enough to fit in the FIFO in one go.
  ASSERT_EQ(::write(fifo, picture.data(), picture.size()),
            static_cast<ssize_t>(picture.size()));
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  // grantpt and unlockpt must both come before the other end of the terminal can be opened by
  // name.
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const std::string terminal_name = ptsname(terminal);
  for (const std::string& name : {path("fifo"), terminal_name}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(show_pcx(name.c_str(), 1), 2);
    pcx_header h;
    bool complete;
    EXPECT_EQ(inspect_pcx(name.c_str(), &h, &complete), 2);
  }
  // Both descriptors stay open until here; closing the FIFO's last one earlier would discard the
  // picture waiting in it.
  close(terminal);
  close(fifo);
  for (int i = 0; i < page_size; ++i) ASSERT_EQ(kit::pages[0][i], 3);
  // The same bytes load from a regular file, so the refusals above came from the kind of file, not
  // its contents.
  ASSERT_EQ(show_pcx(path("pic.pcx").c_str(), 1), 0);
  EXPECT_EQ(kit::pages[0][0], 5);
}

TEST_F(PcxFileTest, SavingAgainReplacesTheFileAndKeepsItsMode) {
  const std::string name = path("twice.pcx");
  kit::pages[0].fill(1);
  ASSERT_EQ(make_pcx(0, 319, 0, 239, name.c_str()), 0);
  // umask can only be read by setting it, so the old mask is put back at once. With a mask of 022
  // the new file should be 0644.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(fs::status(name).permissions(), static_cast<fs::perms>(0666 & ~mask));

  chmod(name.c_str(), 0640);
  kit::pages[0].fill(2);
  ASSERT_EQ(make_pcx(0, 319, 0, 239, name.c_str()), 0);
  EXPECT_EQ(fs::status(name).permissions(), static_cast<fs::perms>(0640));
  kit::pages[0].fill(0);
  ASSERT_EQ(show_pcx(name.c_str(), 1), 0);
  EXPECT_EQ(kit::pages[0][12345], 2);
  EXPECT_EQ(entries(), std::vector<std::string>{"twice.pcx"});
}

// What make_pcx decides itself; what a name leads to is the writer's (its tests).
TEST_F(PcxFileTest, SaveWithNothingToWriteLeavesTheOldFile) {
  const std::string name = path("keep.pcx");
  const bytes old = {'o', 'l', 'd'};
  write(name, old);
  paint_canvas();
  EXPECT_EQ(make_pcx(0, 319, 0, 239, ""), 1);
  EXPECT_EQ(make_pcx(0, 319, 0, 239, nullptr), 1);
  // Columns 400 to 500 lie wholly right of the last column, 319.
  EXPECT_EQ(make_pcx(400, 500, 0, 239, name.c_str()), 1);  // nothing on the page
  EXPECT_EQ(contents(name), old);
  EXPECT_EQ(entries(), std::vector<std::string>{"keep.pcx"});
}

TEST_F(PcxFileTest, RectangleSavedAtItsPlace) {
  paint_canvas();
  const kit::page canvas = kit::pages[0];
  const std::string name = path("part.pcx");
  ASSERT_EQ(make_pcx(5, 17, 100, 130, name.c_str()), 0);
  kit::pages[0].fill(0);
  ASSERT_EQ(show_pcx(name.c_str(), 1), 0);
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x) {
      // Both corners are inclusive: 5 to 17 is 13 columns and 100 to 130 is 31 rows.
      const bool inside = x >= 5 && x <= 17 && y >= 100 && y <= 130;
      ASSERT_EQ(kit::pages[0][y * screen_width + x],
                inside ? canvas[y * screen_width + x] : 0);
    }
}

}  // namespace
}  // namespace duvo

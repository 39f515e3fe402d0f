// The time-lapse of a scripted run, read back with giflib: its frames drawn one over
// another end on the canvas the run had at the end, or at the save of the picture
// asked for, in that picture's colours; the GIF keeps to its length, its frame
// rate and its last frame's hold, is --scale times the canvas, and leaves out the
// rests in menus.
#include <gtest/gtest.h>

#if __has_include(<gif_lib.h>)
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/picture_formats.h"
#include "kit/palette_bits.h"
#include "runs/timelapse.h"
#include "shell/kept_canvas.h"
#include "tests/fixtures/recorded_run.h"

namespace duvo {
namespace {

using namespace duvo::testing;

struct animation {
  int width = 0, height = 0, frames = 0;
  std::vector<int> delays_cs;
  // Every frame drawn in turn as a viewer draws it: its table's colours (its own,
  // else the screen's), its transparent pixels leaving what was there; red, green,
  // blue a pixel.
  std::vector<std::uint8_t> last;
  bool first_whole = false;  // the first frame is the whole screen, in one colour
  std::vector<std::uint8_t> colours;  // the screen's colour table, as bytes
  // The colours each frame draws, and the screen once it is drawn.
  std::vector<std::vector<std::uint8_t>> frame_colours, after_frame;
  int loops = -1;  // the loop block's count (0: for ever); -1 when there is none
};

std::vector<std::uint8_t> table_bytes(const ColorMapObject* map) {
  if (map == nullptr) return {};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(map->Colors);
  return {bytes, bytes + 3 * map->ColorCount};
}

// The count of the loop block ("NETSCAPE2.0", then 1 and the count) among blocks.
int loop_count(const ExtensionBlock* blocks, int count) {
  for (int i = 0; i + 1 < count; ++i) {
    const ExtensionBlock& b = blocks[i];
    const ExtensionBlock& next = blocks[i + 1];
    if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
        std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 &&
        next.Function == CONTINUE_EXT_FUNC_CODE && next.ByteCount == 3 &&
        next.Bytes[0] == 1) {
      return next.Bytes[1] | next.Bytes[2] << 8;
    }
  }
  return -1;
}

animation read_animation(const char* path) {
  animation a;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path, &error);
  if (gif == nullptr) return a;
  if (DGifSlurp(gif) == GIF_OK) {
    a.width = gif->SWidth;
    a.height = gif->SHeight;
    a.frames = gif->ImageCount;
    a.last.assign(static_cast<std::size_t>(a.width) * a.height * 3, 0);
    a.colours = table_bytes(gif->SColorMap);
    a.loops = loop_count(gif->ExtensionBlocks, gif->ExtensionBlockCount);
    if (a.loops < 0 && a.frames > 0) {
      a.loops = loop_count(gif->SavedImages[0].ExtensionBlocks,
                           gif->SavedImages[0].ExtensionBlockCount);
    }
    if (a.frames > 0) {
      const SavedImage& first = gif->SavedImages[0];
      const std::size_t size = static_cast<std::size_t>(a.width) * a.height;
      a.first_whole =
          first.ImageDesc.Width == a.width && first.ImageDesc.Height == a.height &&
          std::count(first.RasterBits, first.RasterBits + size, first.RasterBits[0]) ==
              static_cast<long>(size);
    }
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      const GifImageDesc& d = image.ImageDesc;
      GraphicsControlBlock control{};
      DGifSavedExtensionToGCB(gif, i, &control);
      a.delays_cs.push_back(control.DelayTime);
      const std::vector<std::uint8_t> table =
          d.ColorMap != nullptr ? table_bytes(d.ColorMap) : a.colours;
      std::vector<std::uint8_t> drawn;
      for (int y = 0; y < d.Height; ++y) {
        for (int x = 0; x < d.Width; ++x) {
          const int v = image.RasterBits[y * d.Width + x];
          if (v == control.TransparentColor) continue;
          const std::size_t at = ((d.Top + y) * a.width + d.Left + x) * std::size_t{3};
          std::memcpy(a.last.data() + at, table.data() + 3 * v, 3);
          drawn.insert(drawn.end(), table.data() + 3 * v, table.data() + 3 * v + 3);
        }
      }
      a.frame_colours.push_back(drawn);
      a.after_frame.push_back(a.last);
    }
  }
  DGifCloseFile(gif, &error);
  return a;
}

// Pixels as red, green, blue in a colour table of 8-bit bytes.
std::vector<std::uint8_t> shown_in(const std::vector<std::uint8_t>& pixels,
                                   const std::vector<std::uint8_t>& table) {
  std::vector<std::uint8_t> out(pixels.size() * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    std::memcpy(out.data() + 3 * i, table.data() + 3 * pixels[i], 3);
  return out;
}

// Whether every entry of the screen's table is one of the palette's colours (its
// order is the writer's: the colours used most first).
bool in_colours(const std::vector<std::uint8_t>& palette,
                const std::vector<std::uint8_t>& table) {
  if (table.empty()) return false;
  for (std::size_t k = 0; k + 3 <= table.size(); k += 3) {
    bool found = false;
    for (std::size_t c = 0; c + 3 <= palette.size() && !found; c += 3)
      found = std::equal(table.begin() + k, table.begin() + k + 3, palette.begin() + c);
    if (!found) return false;
  }
  return true;
}

// A PCX file's palette, as 8-bit bytes.
std::vector<std::uint8_t> palette_of(const char* name) {
  std::ifstream file(name, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
  return bytes.size() < 768 ? std::vector<std::uint8_t>(768)
                            : std::vector<std::uint8_t>(bytes.end() - 768, bytes.end());
}

// The picture file's pixels, as a load puts them on the canvas.
std::vector<std::uint8_t> pixels_of(const char* name) {
  script::reset();
  set_video_mode(graphics_mode);
  EXPECT_EQ(read_picture(name), 0) << name;
  std::vector<std::uint8_t> pixels(page_pixels(0), page_pixels(0) + page_size);
  set_video_mode(text_mode);
  script::reset();
  return pixels;
}

void long_stroke(std::int16_t y) {
  for (int i = 0; i < 120; ++i) {
    script::mouse(static_cast<std::int16_t>(20 + (i * 7) % 280),
                  static_cast<std::int16_t>(y + (i * 3) % 40), 1);
  }
  right_click();
  right_click();
}

void save_as(const sheet_pixels& sheet, const char* name) {
  go_to(sheet, file_menu);
  click(sheet, file_menu, 47);
  script::type(name);
  script::key(13);
  script::mouse(300, 150, 0, 3);
  right_click();
}

// Scripts n pointer states at (x, y), pressed or not, and gives where they stand
// among the states scripted so far: [first, end).
std::pair<long, long> rest(int n, std::int16_t x, std::int16_t y,
                           std::int16_t buttons) {
  const long first = script::mouse_left();
  script::mouse(x, y, buttons, n);
  return {first, script::mouse_left()};
}

// A stroke and a save of a.pcx, a stroke and a save of b.pcx, a last stroke, then
// the way out; with rests, twenty polls in the menus after the first stroke and
// three at the start of the second, each finding the clock a minute on: a user who
// rests, a machine that stalls.
std::string record_three_strokes(bool rests = false) {
  const sheet_pixels sheet = load_sheet();
  script::reset();
  script::key(' ');
  static std::pair<long, long> resting[2];
  resting[0] = resting[1] = {0, 0};
  for (int n = 0; n < 3; ++n) {
    go_to(sheet, tool_menu_6);
    click(sheet, tool_menu_6, 47);
    if (rests && n == 1) resting[1] = rest(3, 20, 80, 1);  // where the stroke starts
    long_stroke(static_cast<std::int16_t>(30 + 50 * n));
    if (rests && n == 0) resting[0] = rest(20, 300, 150, 0);
    if (n < 2) save_as(sheet, n == 0 ? "a.pcx" : "b.pcx");
  }
  // A poll that takes the k-th state leaves total - k - 1 of them.
  static long total;
  total = script::mouse_left();
  script::set_poll_observer([] {
    const long taken = total - script::mouse_left() - 1;
    for (const auto& [first, end] : resting) {
      if (taken >= first && taken < end) script::advance_clock(60000000);
    }
  });
  std::string path;
  ::testing::internal::CaptureStderr();
  record_run(nullptr, &path);
  ::testing::internal::GetCapturedStderr();
  script::set_poll_observer(nullptr);
  return path;
}

int total_cs(const animation& a) {
  int total = 0;
  for (const int d : a.delays_cs) total += d;
  return total;
}

int timelapse(const std::string& source, const char* out, int seconds, int scale) {
  script::reset();
  ::testing::internal::CaptureStderr();
  const int status = run_timelapse(source.c_str(), out, seconds, scale);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("time-lapse written to"), std::string::npos) << said;
  return status;
}

TEST(Timelapse, EndsOnThePictureAskedForWithinItsLength) {
  picture_dir dir;
  const std::string session = record_three_strokes();
  const auto a = pixels_of("a.pcx"), b = pixels_of("b.pcx");
  ASSERT_NE(a, b);
  for (const auto& [picture, pixels] : {std::pair{"a.pcx", &a}, {"b.pcx", &b}}) {
    SCOPED_TRACE(picture);
    ASSERT_EQ(timelapse(picture, "out.gif", 3, 1), exit_quit);
    const animation gif = read_animation("out.gif");
    ASSERT_EQ(gif.width, screen_width);
    ASSERT_EQ(gif.height, screen_height);
    EXPECT_TRUE(gif.first_whole) << "it starts on the empty canvas, not the title";
    // In the picture's colours, as its file holds them.
    std::ifstream file(picture, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    ASSERT_GT(bytes.size(), 768u);
    const std::vector<std::uint8_t> palette(bytes.end() - 768, bytes.end());
    EXPECT_TRUE(in_colours(palette, gif.colours));
    EXPECT_EQ(gif.last, shown_in(*pixels, palette));
    EXPECT_LE(gif.frames, 3 * 25 + 2);
    EXPECT_GE(total_cs(gif), 200 + 50);
    EXPECT_LE(total_cs(gif), 300 + 10);
    EXPECT_GE(gif.delays_cs.back(), 200) << "the last frame is held two seconds";
  }
  // The whole session, at twice the size, is the same.
  ASSERT_EQ(timelapse(session, "whole.gif", 20, 2), exit_quit);
  const animation whole = read_animation("whole.gif");
  ASSERT_EQ(whole.width, 2 * screen_width);
  ASSERT_EQ(whole.height, 2 * screen_height);
  const animation once = [&] {
    EXPECT_EQ(timelapse(session, "once.gif", 20, 1), exit_quit);
    return read_animation("once.gif");
  }();
  ASSERT_EQ(once.last.size(), 3 * page_size);
  std::vector<std::uint8_t> doubled(3 * 4 * page_size);
  for (int y = 0; y < 2 * screen_height; ++y) {
    for (int x = 0; x < 2 * screen_width; ++x) {
      std::memcpy(doubled.data() + 3 * (y * 2 * screen_width + x),
                  once.last.data() + 3 * ((y / 2) * screen_width + x / 2), 3);
    }
  }
  EXPECT_EQ(whole.last, doubled);
  EXPECT_NE(once.last, shown_in(b, palette_of("b.pcx")))
      << "the last stroke, after the last save, is in it";
  EXPECT_LT(total_cs(once), 20 * 100 - 100) << "short enough not to be squeezed";

  // The same run with twenty minutes' rest in the menus and three minutes' stall
  // in a stroke: the rest is left out, the stall shortened to a moment.
  ASSERT_EQ(timelapse(session, "long.gif", 60, 1), exit_quit);
  const int plain_cs = total_cs(read_animation("long.gif"));
  picture_dir other;
  const std::string rested = record_three_strokes(true);
  ASSERT_EQ(timelapse(rested, "rested.gif", 60, 1), exit_quit);
  const animation with_rest = read_animation("rested.gif");
  EXPECT_NEAR(total_cs(with_rest), plain_cs, 300);
}

// Squeezed into a few seconds, so each frame stands for many polls, the time-lapse
// still ends on the canvas the run ended on: the one kept at the way out, whose
// last stroke ran to the end of the painting.
TEST(Timelapse, EndsOnTheCanvasTheRunEndedOnWhenSqueezed) {
  picture_dir dir;
  const std::string session = record_three_strokes();
  std::string kept;
  for (const auto& e : std::filesystem::directory_iterator(dir.kept_dir())) {
    if (e.path().extension() == ".pcx") kept = e.path();
  }
  ASSERT_NE(kept, "") << "the last stroke was never saved";
  ASSERT_EQ(timelapse(session, "short.gif", 3, 1), exit_quit);
  const animation gif = read_animation("short.gif");
  EXPECT_EQ(gif.last, shown_in(pixels_of(kept.c_str()), palette_of(kept.c_str())));
}

// A run that loads a picture of other colours (it loads in the sheet's): every frame
// of its time-lapse, not only the last, is in the colours the run showed, and the GIF
// plays in a loop for ever.
TEST(Timelapse, EveryFrameInTheRunsColoursLoopingForEver) {
  picture_dir dir;
  // The picture, in the kit's first palette.
  script::reset();
  set_video_mode(graphics_mode);
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 70; ++x) {
      set_color(static_cast<std::int16_t>(3 + (x / 5 + y / 7) % 9));
      plot_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
    }
  }
  ASSERT_EQ(make_pcx(0, 69, 0, 49, "other.pcx"), 0);
  set_video_mode(text_mode);
  std::vector<std::uint8_t> sheet_colours(768);
  const auto sheet_palette = fixture_palette();
  for (int i = 0; i < 768; ++i)
    sheet_colours[i] = component_to_8_bits(sheet_palette[i]);
  const std::vector<char> picture = file_bytes("other.pcx");
  ASSERT_NE(std::vector<std::uint8_t>(picture.end() - 768, picture.end()),
            sheet_colours);

  const sheet_pixels sheet = load_sheet();
  script::reset();
  script::key(' ');
  go_to(sheet, tool_menu_6);
  click(sheet, tool_menu_6, 47);
  long_stroke(90);
  go_to(sheet, file_menu);
  click(sheet, file_menu, 39);
  script::type("other.pcx");
  script::key(13);
  script::mouse(300, 150, 0, 3);
  right_click();
  go_to(sheet, tool_menu_6);
  click(sheet, tool_menu_6, 47);
  long_stroke(150);
  std::string session;
  ::testing::internal::CaptureStderr();
  record_run(nullptr, &session);
  ::testing::internal::GetCapturedStderr();

  ASSERT_EQ(timelapse(session, "out.gif", 20, 1), exit_quit);
  const animation gif = read_animation("out.gif");
  EXPECT_EQ(gif.loops, 0) << "it plays once or a few times, not for ever";
  ASSERT_GT(gif.frames, 3);
  EXPECT_TRUE(in_colours(sheet_colours, gif.colours));
  for (int i = 0; i < gif.frames; ++i) {
    const auto& drawn = gif.frame_colours[i];
    for (std::size_t k = 0; k < drawn.size(); k += 3) {
      bool found = false;
      for (std::size_t c = 0; c < 768 && !found; c += 3)
        found = std::equal(drawn.begin() + k, drawn.begin() + k + 3, &sheet_colours[c]);
      ASSERT_TRUE(found) << "frame " << i << " draws a colour not the run's";
    }
  }
  // The picture came in on the way, index for index.
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 70; ++x) {
      const int v = 3 + (x / 5 + y / 7) % 9;
      ASSERT_TRUE(std::equal(&sheet_colours[3 * v], &sheet_colours[3 * v + 3],
                             &gif.last[3 * (y * screen_width + x)]))
          << x << "," << y;
    }
  }
}

// A picture whose bytes were saved twice (saved, painted on and undone, saved again)
// is the run up to the last of those saves: the stroke undone between them is in its
// time-lapse.
TEST(Timelapse, APictureSavedTwiceEndsAtTheLastSave) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  script::reset();
  script::key(' ');
  go_to(sheet, tool_menu_6);
  click(sheet, tool_menu_6, 47);
  long_stroke(30);
  save_as(sheet, "a.pcx");
  go_to(sheet, tool_menu_6);
  click(sheet, tool_menu_6, 47);
  long_stroke(150);
  script::key_during(26);  // Ctrl+Z in the main menu
  script::mouse(300, 150, 0, 5);
  save_as(sheet, "b.pcx");
  go_to(sheet, tool_menu_6);
  click(sheet, tool_menu_6, 47);
  long_stroke(90);
  std::string session;
  ::testing::internal::CaptureStderr();
  record_run(nullptr, &session);
  ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(file_bytes("a.pcx"), file_bytes("b.pcx")) << "the stroke was not undone";

  ASSERT_EQ(timelapse("a.pcx", "out.gif", 20, 1), exit_quit);
  const animation gif = read_animation("out.gif");
  EXPECT_EQ(gif.last, shown_in(pixels_of("a.pcx"), palette_of("a.pcx")));
  // Below the first stroke, where only the undone one painted.
  bool undone_stroke_shown = false;
  for (const auto& screen : gif.after_frame) {
    for (int i = 3 * 140 * screen_width; i < 3 * 200 * screen_width; ++i) {
      undone_stroke_shown = undone_stroke_shown || screen[i] != gif.last[i];
    }
  }
  EXPECT_TRUE(undone_stroke_shown) << "the time-lapse ends at the first save";
}

// What the time-lapse says: a record cut short once (not once a pass), a GIF that
// cannot be written with the reason, and its frames counted in good English.
TEST(Timelapse, SaysOnceWhatItWroteOrWhyNot) {
  picture_dir dir;
  const std::string whole = record_three_strokes();
  const std::vector<char> bytes = file_bytes(whole);
  const std::vector<std::size_t> ends = block_ends(bytes);
  ASSERT_GE(ends.size(), 2u);
  std::ofstream("cut.duvo", std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(ends[ends.size() - 2]));
  // A run that only passes the title: its one frame is the blank canvas.
  script::reset();
  script::key(' ');
  std::string still;
  ::testing::internal::CaptureStderr();
  record_run(nullptr, &still);
  ::testing::internal::GetCapturedStderr();
  const auto said_by = [](const std::string& source, const char* out, int* status) {
    script::reset();
    ::testing::internal::CaptureStderr();
    *status = run_timelapse(source.c_str(), out, 20, 1);
    return ::testing::internal::GetCapturedStderr();
  };
  int status = -1;
  std::string said = said_by("cut.duvo", "cut.gif", &status);
  EXPECT_EQ(status, exit_quit) << said;
  const std::string cut =
      "duvo: the record is cut short here; the replay stops: cut.duvo\n";
  EXPECT_EQ(said, cut + "duvo: time-lapse written to cut.gif: " +
                      std::to_string(read_animation("cut.gif").frames) + " frames\n");

  said = said_by(whole, "/nonexistent/out.gif", &status);
  EXPECT_EQ(status, exit_usage);
  EXPECT_EQ(said,
            "duvo: cannot write /nonexistent/out.gif: No such file or directory\n");

  said = said_by(still, "still.gif", &status);
  EXPECT_EQ(status, exit_quit);
  ASSERT_EQ(read_animation("still.gif").frames, 1) << said;
  EXPECT_EQ(said, "duvo: time-lapse written to still.gif: 1 frame\n");
}

// A time-lapse never writes over what the user would lose, by any of its names: its
// source, a session file or kept canvas, the menu sheet or the title. Each is refused
// with one line and status 2 before anything is replayed, and nothing is written.
TEST(Timelapse, NeverWritesOverWhatItWouldLose) {
  picture_dir dir;
  const std::string session = record_three_strokes();
  std::string kept_canvas;
  for (const auto& e : std::filesystem::directory_iterator(dir.kept_dir())) {
    if (e.path().extension() == ".pcx") kept_canvas = e.path();
  }
  ASSERT_NE(kept_canvas, "") << "the last stroke was never saved";
  namespace fs = std::filesystem;
  fs::create_symlink("a.pcx", "link.pcx");
  fs::create_hard_link("a.pcx", "hard.pcx");
  fs::create_symlink(kept_canvas, "canvas.gif");
  fs::create_hard_link(session, "hard.duvo");
  fs::copy_file(session, "copy.duvo");
  fs::create_hard_link("duvo01.chk", "sheet.gif");
  std::ofstream("old.gif") << "an old file that may go\n";
  struct target {
    std::string source, out;
    const char* lost;  // nullptr: written
  };
  const target cases[] = {
      {"a.pcx", "a.pcx", "the time-lapse's source"},
      {"a.pcx", "link.pcx", "the time-lapse's source"},
      {"a.pcx", "hard.pcx", "the time-lapse's source"},
      {"link.pcx", "./a.pcx", "the time-lapse's source"},
      {session, session, "the time-lapse's source"},
      {"1", "hard.duvo", "the time-lapse's source"},
      {"a.pcx", session, "a kept session"},
      {"b.pcx", "hard.duvo", "a kept session"},
      {"a.pcx", "copy.duvo", "a session file"},
      {"a.pcx", kept_canvas, "a kept canvas"},
      {session, "canvas.gif", "a kept canvas"},
      {"a.pcx", "duvo01.chk", "the menu sheet"},
      {"a.pcx", "sheet.gif", "the menu sheet"},
      {"b.pcx", "duvo02.chk", "the title picture"},
      {"a.pcx", "old.gif", nullptr},
  };
  for (const target& c : cases) {
    SCOPED_TRACE(c.source + " -> " + c.out);
    const auto before = files_under(fs::current_path());
    script::reset();
    ::testing::internal::CaptureStderr();
    const int status = run_timelapse(c.source.c_str(), c.out.c_str(), 3, 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    if (c.lost == nullptr) {
      EXPECT_EQ(status, exit_quit) << said;
      EXPECT_GT(read_animation(c.out.c_str()).frames, 1);
      continue;
    }
    EXPECT_EQ(status, exit_usage);
    EXPECT_EQ(said, "duvo: will not write over " + c.out + ": it is " + c.lost + "\n");
    EXPECT_EQ(script::frames(), 0) << "nothing is replayed";
    EXPECT_EQ(files_under(fs::current_path()), before);
  }
  // The picture asked about is still the one its session saved.
  EXPECT_EQ(timelapse("a.pcx", "after.gif", 3, 1), exit_quit);
}

// The page keeps its canvas at every step, and its time-lapse runs the same program:
// the replay's steps (a stroke ended, an undo, a load) keep nothing, so they never
// take the writer from the GIF half-written, and the run's own kept canvases stay.
TEST(Timelapse, KeepingAtEveryStepLeavesTheReplayAlone) {
  picture_dir dir;
  const std::string session = record_three_strokes();
  const auto kept = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.kept_dir())) {
      if (e.path().extension() == ".pcx") names.push_back(e.path().filename());
    }
    return names;
  };
  const std::vector<std::string> before = kept();
  keep_canvas_at_every_step(true);
  const int status = timelapse(session, "out.gif", 20, 1);
  keep_canvas_at_every_step(false);
  EXPECT_EQ(status, exit_quit);
  EXPECT_GT(read_animation("out.gif").frames, 1);
  EXPECT_EQ(kept(), before);
}

}  // namespace
}  // namespace duvo
#endif

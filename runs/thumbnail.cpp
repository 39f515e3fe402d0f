// The thumbnail: the input told by its first bytes before anything reads further; a
// picture drawn on the canvas page as a load draws it, a session replayed without a
// window to its end; then the canvas scaled down by sampling (the palette's own
// indices, never a blend) and written whole or not at all.
#include "runs/thumbnail.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "formats/atomic_file.h"
#include "formats/gif_reader.h"
#include "formats/png_reader.h"
#include "formats/png_writer.h"
#include "formats/regular_file.h"
#include "kit/kit.h"
#include "runs/session_runs.h"
#include "sessions/replayer.h"
#include "sessions/session_format.h"
#include "sessions/session_reader.h"
#include "shell/picture_files.h"
#include "shell/startup.h"
#include "shell/strip_canvas.h"

namespace duvo {
namespace {

enum class kind { unreadable, not_regular, session, pcx, png, gif, neither };

// The canvas and palette the thumbnail is made of, and the thumbnail itself.
std::array<std::uint8_t, page_size> canvas;
std::array<std::uint8_t, 768> colours;
std::array<std::uint8_t, page_size> small;

kind look_at(const char* input) {
  std::int16_t opened = 0;
  errno = 0;
  std::FILE* file = open_regular_stream(input, &opened);
  if (file == nullptr) {
    if (errno == 0) errno = EIO;
    return opened == 2 ? kind::not_regular : kind::unreadable;
  }
  std::uint8_t head[8] = {};
  const std::size_t got = std::fread(head, 1, sizeof head, file);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  static constexpr std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (failed) return kind::unreadable;
  if (got == sizeof head && std::memcmp(head, session::magic.data(), got) == 0) {
    return kind::session;
  }
  if (got == sizeof png && std::memcmp(head, png, sizeof png) == 0) return kind::png;
  if (got >= 6 &&
      (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0)) {
    return kind::gif;
  }
  if (got >= 1 && head[0] == 10) return kind::pcx;
  return kind::neither;
}

// The canvas as painted, under any open strip, at each frame of the replay: the
// last is the run's end.
void take_frame() {
  take_canvas(canvas);
  std::memcpy(colours.data(), palette_in_force(), colours.size());
}

bool replay_to_end(const char* input) {
  session::replay_options options;
  options.headless = true;
  options.quiet = true;
  if (!session::start_replay(input, options)) return false;
  canvas.fill(0);
  std::memcpy(colours.data(), palette_in_force(), colours.size());
  session::set_frame_watch(take_frame);
  static char picture[session::name_limit + 1];
  const bool named = session::replay_picture(picture);
  reset_kit();
  run_program(named ? picture : nullptr);
  session::set_frame_watch(nullptr);
  session::finish_replay();
  return true;
}

// A picture drawn on a blank canvas as a load draws it; a PNG or GIF in the menu
// sheet's colours, as duvo shows it.
std::int16_t draw_picture(const char* input, kind k) {
  set_page(0);
  set_color(0);
  erase_page();
  static char sheet[picture_path_size];
  if (k != kind::pcx && find_picture_file(sheet_file, sheet)) {
    set_page(1);
    show_pcx(sheet, 0);
    set_page(0);
  }
  const std::int16_t result = k == kind::pcx   ? show_pcx(input, 0)
                              : k == kind::png ? show_png(input)
                                               : show_gif(input);
  std::memcpy(canvas.data(), page_pixels(0), page_size);
  std::memcpy(colours.data(), palette_in_force(), colours.size());
  return result;
}

bool same_file(const char* a, const char* b) {
  struct stat sa, sb;
  return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

int run_thumbnail(const char* input, const char* out, int size) {
  const kind k = look_at(input);
  if (k == kind::unreadable || k == kind::not_regular) {
    std::fprintf(stderr, "duvo: cannot read %s: %s\n", input,
                 k == kind::not_regular ? "not a regular file" : std::strerror(errno));
    return exit_usage;
  }
  if (k == kind::neither) {
    std::fprintf(stderr,
                 "duvo: %s is neither a session file nor a PCX, PNG or GIF picture\n",
                 input);
    return exit_usage;
  }
  // What would be lost is never written over.
  if (same_file(out, input) || session::starts_a_session(out)) {
    std::fprintf(stderr, "duvo: will not write over %s: it is %s\n", out,
                 same_file(out, input) ? "the thumbnail's input" : "a session file");
    return exit_usage;
  }
  if (k == kind::session) {
    if (!replay_to_end(input)) return refuse_session(input);
  } else if (const std::int16_t drawn = draw_picture(input, k); drawn != 0) {
    std::fprintf(stderr, "duvo: cannot make a thumbnail of %s: %s\n", input,
                 drawn == 1       ? "it cannot be read"
                 : k == kind::pcx ? "not a PCX picture"
                 : k == kind::png ? "not a PNG picture"
                                  : "not a GIF picture");
    return exit_usage;
  }
  // Each thumbnail pixel samples the middle of the canvas pixels it stands for.
  const int width = size < screen_width ? size : screen_width;
  const int height = (screen_height * width + screen_width / 2) / screen_width;
  for (int y = 0; y < height; ++y) {
    const int sy = (2 * y + 1) * screen_height / (2 * height);
    for (int x = 0; x < width; ++x) {
      const int sx = (2 * x + 1) * screen_width / (2 * width);
      small[y * width + x] = canvas[sy * screen_width + sx];
    }
  }
  errno = 0;
  const bool written = atomic_file_begin(out) &&
                       png_encode(small.data(), static_cast<std::uint32_t>(width),
                                  static_cast<std::uint32_t>(height), colours.data(),
                                  atomic_file_write, nullptr) &&
                       atomic_file_commit();
  if (!written) {
    const int error = errno != 0 ? errno : EIO;
    atomic_file_abandon();
    std::fprintf(stderr, "duvo: cannot write %s: %s\n", out, std::strerror(error));
    return exit_usage;
  }
  return exit_quit;
}

}  // namespace duvo

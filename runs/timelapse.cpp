// The time-lapse: the run replayed at full speed, twice: once to learn how long its
// painting took, once to write the frames, each the changed rectangle of the canvas
// (under any strip, as the canvas kept at the way out is) at most every few
// hundredths of a second of the GIF, the last held two seconds.
#include "runs/timelapse.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "formats/gif_animation.h"
#include "kit/kit.h"
#include "runs/session_runs.h"
#include "runs/timelapse_out.h"
#include "sessions/replayer.h"
#include "shell/startup.h"
#include "shell/strip_canvas.h"
#include "state/budgets.h"

namespace duvo {
namespace {

// The shortest time a frame is shown, in hundredths of a second, and the last.
constexpr int frame_cs = 4;
constexpr int hold_cs = 200;

std::array<std::uint8_t, page_size> canvas;    // the canvas now
std::array<std::uint8_t, page_size> pending;   // the frame not yet written
std::array<std::uint8_t, page_size> previous;  // the frame written before it
std::array<std::uint8_t, 768> pending_palette;
std::array<std::uint8_t, 768> latest_palette;
struct rect {
  int left = 0, top = 0, width = 0, height = 0;
};
rect pending_rect;
bool have_pending = false;
bool writing = false;
bool failed = false;
// Why the GIF could not be written (an errno value), 0 when nothing said.
int write_error = 0;
int frames = 0;
// The GIF's clock: the painting's time, squeezed by this much (in 1/1000).
std::uint64_t squeeze_permille = 1000;
std::uint64_t pending_cs = 0;
std::uint64_t last_active_us = 0;
// The first pass's canvas once two seconds of painting, and how much of each colour
// those canvases held in all (every fourth pixel counted): the colours the frames
// will draw, the most used first in the GIF's colour table.
std::array<std::uint8_t, page_size> sampled;
std::array<std::uint32_t, 256> drawn;
std::uint64_t sampled_us = 0;

// Every fourth pixel of the canvas counted, into four counts a colour in turn, so
// that a run of one colour does not wait on the one count: a colour's share is all
// the table's order needs.
void count_drawn() {
  static std::array<std::array<std::uint32_t, 256>, 4> part;
  for (auto& p : part) p.fill(0);
  for (int i = 0; i < page_size; i += 16) {
    ++part[0][sampled[i]];
    ++part[1][sampled[i + 4]];
    ++part[2][sampled[i + 8]];
    ++part[3][sampled[i + 12]];
  }
  for (int v = 0; v < 256; ++v)
    drawn[v] += part[0][v] + part[1][v] + part[2][v] + part[3][v];
}

// The frames shown in this pass so far, and in all of the first pass.
int watches = 0;
int first_pass_watches = 0;

// The rectangle where a and b differ; width 0 when nowhere.
rect changed(const std::uint8_t* a, const std::uint8_t* b) {
  int x0 = screen_width, x1 = -1, y0 = screen_height, y1 = -1;
  for (int y = 0; y < screen_height; ++y) {
    const std::uint8_t* ra = a + y * screen_width;
    const std::uint8_t* rb = b + y * screen_width;
    if (std::memcmp(ra, rb, screen_width) == 0) continue;
    if (y < y0) y0 = y;
    y1 = y;
    int l = 0, r = screen_width - 1;
    while (ra[l] == rb[l]) ++l;
    while (ra[r] == rb[r]) --r;
    if (l < x0) x0 = l;
    if (r > x1) x1 = r;
  }
  if (y1 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

std::uint64_t gif_cs(std::uint64_t active_us) {
  return active_us * squeeze_permille / 1000 / 10000;
}

void write_pending(std::uint64_t until_cs) {
  if (!have_pending || failed) return;
  const int delay = static_cast<int>(until_cs > pending_cs ? until_cs - pending_cs : 1);
  errno = 0;
  if (!gif_animation_frame(pending.data(), pending_rect.left, pending_rect.top,
                           pending_rect.width, pending_rect.height, delay,
                           pending_palette.data())) {
    failed = true;
    write_error = errno;
  }
  ++frames;
  previous = pending;
  have_pending = false;
}

// At each frame the replayed program presents, once its menus have started.
void watch() {
  if (session::replay_polls() == 0) return;
  last_active_us = session::replay_active_us();
  std::memcpy(latest_palette.data(), palette_in_force(), 768);
  // The first pass counts the canvas's colours once two seconds of painting.
  if (!writing && last_active_us >= sampled_us + 2000000) {
    take_canvas(sampled);
    sampled_us = last_active_us;
    count_drawn();
  }
  ++watches;
  if (!writing || failed) return;
  // The canvas as it stands when a frame may be due, and at the last 64 frames
  // shown (the first pass counted them: the replay is the same), the last of which
  // ends the GIF; a copy at every frame shown would cost more than the coding.
  const std::uint64_t now_cs = gif_cs(last_active_us);
  const bool due = !have_pending || now_cs >= pending_cs + frame_cs;
  const bool last_few = watches + 64 >= first_pass_watches;
  if (!due && !last_few) return;
  // A canvas as it was (a rest) is found by a compare alone, with no copy.
  const auto& shown_last = have_pending ? pending : previous;
  const bool first = frames == 0 && !have_pending;
  if (!first && !last_few && canvas_is(shown_last)) return;
  take_canvas(canvas);
  if (!due) return;
  rect r = changed(canvas.data(), shown_last.data());
  if (frames == 0 && !have_pending) r = {0, 0, screen_width, screen_height};
  if (r.width == 0) return;
  write_pending(now_cs);
  pending = canvas;
  std::memcpy(pending_palette.data(), palette_in_force(), 768);
  pending_rect = r;
  pending_cs = now_cs;
  have_pending = true;
}

bool replay_once(const char* path, int stop_after_save, bool quiet) {
  session::replay_options options;
  options.headless = true;
  options.stop_after_save = stop_after_save;
  options.quiet = quiet;
  if (!session::start_replay(path, options)) return false;
  session::set_frame_watch(watch);
  static char picture[session::name_limit + 1];
  const bool named = session::replay_picture(picture);
  // Each pass starts the program as it starts in a process of its own.
  reset_kit();
  run_program(named ? picture : nullptr);
  session::set_frame_watch(nullptr);
  return true;
}

}  // namespace

int run_timelapse(const char* source, const char* out, int seconds, int scale) {
  static char path[session::store_path_size];
  int stop_after_save = 0;
  write_error = 0;
  if (!find_named_session(source, true, path, &stop_after_save)) return exit_usage;
  // A picture names the session that saved it; what must not be lost is the picture.
  if (const char* lost =
          timelapse_out_refusal(out, stop_after_save > 0 ? source : path)) {
    std::fprintf(stderr, "duvo: will not write over %s: it is %s\n", out, lost);
    return exit_usage;
  }
  // The first pass finds how long the painting took.
  writing = failed = have_pending = false;
  frames = 0;
  last_active_us = 0;
  sampled_us = 0;
  drawn.fill(0);
  watches = 0;
  if (!replay_once(path, stop_after_save, false)) return refuse_session(path);
  session::finish_replay();
  first_pass_watches = watches;
  watches = 0;
  const std::uint64_t painting_cs = last_active_us / 10000;
  const std::uint64_t room_cs = static_cast<std::uint64_t>(seconds) * 100 - hold_cs;
  squeeze_permille = painting_cs > room_cs ? room_cs * 1000 / painting_cs : 1000;

  // The second writes it.
  writing = true;
  previous.fill(0);
  // The GIF's colours are the palette in force at the end of the painting; a frame
  // shown in another carries its own.
  canvas.fill(0);
  errno = 0;
  const bool begun =
      gif_animation_begin(out, scale, latest_palette.data(), drawn.data());
  if (!begun) write_error = errno;
  // Where the record stops early was said by the first pass.
  if (begun) replay_once(path, stop_after_save, true);
  if (begun && !failed) {
    // The canvas as the replay left it, then held.
    const std::uint64_t end_cs = gif_cs(last_active_us);
    const rect r =
        changed(canvas.data(), have_pending ? pending.data() : previous.data());
    if (r.width > 0 || !have_pending) {
      write_pending(end_cs > pending_cs ? end_cs : pending_cs + 1);
      pending = canvas;
      pending_palette = latest_palette;
      pending_rect = r.width > 0 ? r : rect{0, 0, screen_width, screen_height};
      pending_cs = end_cs;
      have_pending = true;
    }
    write_pending(pending_cs + hold_cs +
                  (end_cs > pending_cs ? end_cs - pending_cs : 0));
  }
  session::finish_replay();
  writing = false;
  if (begun && !failed) {
    errno = 0;
    if (!gif_animation_end()) {
      failed = true;
      write_error = errno;
    }
  }
  if (!begun || failed) {
    gif_animation_abandon();
    // Not every refusal has an errno: the writer replaces only a regular file.
    std::fprintf(stderr, "duvo: cannot write %s: %s\n", out,
                 write_error != 0 ? std::strerror(write_error) : "not a regular file");
    return exit_usage;
  }
  std::fprintf(stderr, "duvo: time-lapse written to %s: %d frame%s\n", out, frames,
               frames == 1 ? "" : "s");
  return exit_quit;
}

}  // namespace duvo

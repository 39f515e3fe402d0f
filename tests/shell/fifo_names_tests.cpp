// A picture name that is a FIFO, by every way a picture comes in (the command line, a
// drop, the load prompt) and in every format: refused as not a picture, never waited
// on for a writer that will not come, nor read when a writer holds a picture there.
// Also when the name turns into a FIFO between the look at it and its opening. Each
// run is bounded, so a wait fails in seconds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "formats/picture_formats.h"
#include "runs/command_line.h"
#include "shell/startup.h"
#include "state/globals.h"
#include "tests/bounded_child.h"
#include "tests/fixtures/session.h"

// Every open() of this test program passes here (it is linked with --wrap=open): the
// name armed is made a FIFO just before it is opened, as another program could, and
// with a picture given, one that holds its bytes with a writer there.
namespace {
std::string turn_into_fifo;
bool with_picture = false;
}  // namespace

extern "C" int __real_open(const char* path, int flags, ...);
extern "C" int __wrap_open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  if (!turn_into_fifo.empty() && turn_into_fifo == path) {
    turn_into_fifo.clear();
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    unlink(path);
    mkfifo(path, 0600);
    if (with_picture) {
      // Left open for the process's life: the writer that keeps the bytes there.
      const int writer = __real_open(path, O_RDWR | O_NONBLOCK, 0);
      if (writer < 0 || write(writer, bytes.data(), bytes.size()) !=
                            static_cast<ssize_t>(bytes.size())) {
        return -1;
      }
    }
  }
  return __real_open(path, flags, mode);
}

namespace duvo {
namespace {

using namespace duvo::testing;

enum class way_in { command_line, drop, prompt };

// A FIFO from the start, or a picture file until the moment it is opened, then a
// FIFO: empty, or holding the picture's bytes.
enum class when { from_the_start, at_the_open, holding_a_picture };

struct fifo_case {
  const char* name;
  way_in way;
  when made;
};

TEST(FifoNames, AreRefusedAndNeverWaitedOn) {
  const fifo_case ways[] = {
      {"on the command line", way_in::command_line, when::from_the_start},
      {"dropped", way_in::drop, when::from_the_start},
      {"typed at the load prompt", way_in::prompt, when::from_the_start},
      {"on the command line, made at the open", way_in::command_line,
       when::at_the_open},
      {"dropped, made at the open", way_in::drop, when::at_the_open},
      {"typed at the load prompt, made at the open", way_in::prompt, when::at_the_open},
      {"on the command line, made at the open holding the picture",
       way_in::command_line, when::holding_a_picture},
      {"dropped, made at the open holding the picture", way_in::drop,
       when::holding_a_picture},
      {"typed at the load prompt, made at the open holding the picture", way_in::prompt,
       when::holding_a_picture},
  };
  struct format {
    const char* name;
    const char* message;
  };
  const format formats[] = {{"fifo.pcx", "not a PCX..."},
                            {"fifo.png", "not a PNG..."},
                            {"fifo.gif", "not a GIF..."}};
  for (const fifo_case& c : ways) {
    for (const format& f : formats) {
      SCOPED_TRACE(std::string(c.name) + ": " + f.name);
      picture_dir dir;
      const sheet_pixels sheet = load_sheet();
      if (c.made == when::from_the_start) {
        ASSERT_EQ(mkfifo(f.name, 0600), 0);
      } else {
        // A picture the load would take, were it read.
        script::reset();
        set_video_mode(graphics_mode);
        set_color(7);
        fill_rect(0, 99, 0, 49);
        ASSERT_EQ(write_picture(f.name), 0);
        set_video_mode(text_mode);
      }
      script::reset();
      script::key(' ');
      if (c.way == way_in::drop) {
        script::drop(f.name);
        script::mouse(5, 5, 0, 3);
      } else if (c.way == way_in::prompt) {
        go_to(sheet, file_menu);
        click(sheet, file_menu, 39);
        script::type(f.name);
        script::key(13);
        script::key(27);
      }
      // 0: ended as ever, the load's message in the field, the whole script run.
      const int status = bounded_child([&] {
        turn_into_fifo = c.made != when::from_the_start ? f.name : "";
        with_picture = c.made == when::holding_a_picture;
        const char* argv[] = {"duvo", f.name};
        const int ended =
            c.way == way_in::command_line ? run_command_line(2, argv) : run_program();
        if (ended != exit_quit) return 1;
        if (std::memcmp(file_name, f.message, sizeof file_name) != 0) return 2;
        return script::mouse_left() == 0 && script::keys_left() == 0 ? 0 : 3;
      });
      ASSERT_NE(status, ended_by_timer) << "waited on the FIFO";
      EXPECT_EQ(status, 0) << "1: its end, 2: the field, 3: the script not run out";
      struct stat st;
      EXPECT_TRUE(stat(f.name, &st) == 0 && S_ISFIFO(st.st_mode));
    }
  }
}

}  // namespace
}  // namespace duvo

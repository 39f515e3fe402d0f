// The command line: parsed in one pass, answered before any window opens.
#include "runs/command_line.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kit/key_codes.h"
#include "kit/kit.h"
#include "runs/session_runs.h"
#include "runs/thumbnail.h"
#include "runs/timelapse.h"
#include "sessions/session_reader.h"
#include "shell/kept_canvas.h"
#include "shell/startup.h"

#ifndef DUVO_VERSION
// Used when the build defines no version. It must stay a string literal, because the --version
// answer joins it to the text around it at compile time.
#define DUVO_VERSION "0.0.0"
#endif
#ifndef DUVO_INSTALLED_DATA_DIR
// Also a string literal by need: help_text pastes it into the middle of its paragraph on files.
#define DUVO_INSTALLED_DATA_DIR "/usr/local/share/duvo"
#endif

namespace duvo {
namespace {

// Printed on its own to stderr after a fault, and to stdout ahead of help_text for --help. The
// blank line between the two comes from the newline that help_text begins with.
constexpr char usage_text[] =
    "Usage: duvo [PICTURE]\n"
    "       duvo --recover\n"
    "       duvo --no-record [PICTURE | --recover]\n"
    "       duvo --replay [SESSION] [--speed N]\n"
    "       duvo --sessions\n"
    "       duvo --timelapse SOURCE OUT.gif [--seconds N] [--scale K]\n"
    "       duvo --thumbnail INPUT OUT.png SIZE\n"
    "       duvo --help | --version\n"
    "with any of the first three, for a pointer without a mouse:\n"
    "       [--sticky] [--dwell MS] [--scan MS [--switch-key KEY]]\n";

// The ranges quoted here are written by hand and stand again in parse_command_line, both in the
// number_in calls and in the fault messages. A changed limit has to be changed in all three
// places.
constexpr char help_text[] =
    "\n"
    "A small paint program: a 320 x 240 canvas of 256 colours, fifteen brushes,\n"
    "and menus at the bottom of the canvas, driven by the mouse.\n"
    "\n"
    "  PICTURE     open this picture (PCX, or PNG or GIF by its extension) after\n"
    "              the title; a session file (or a name ending in .duvo) is\n"
    "              replayed as --replay replays it\n"
    "  --recover   open the newest canvas kept with unsaved work\n"
    "  --no-record paint without recording the run\n"
    "  --sticky    sticky press: in a tool a click starts a press, the next ends it\n"
    "  --dwell MS  the pointer resting MS milliseconds (500 to 5000) clicks there\n"
    "  --scan MS   one-switch scanning: the pointer steps every MS milliseconds\n"
    "              (300 to 10000) over the strip's buttons, or over the canvas\n"
    "  --switch-key KEY\n"
    "              the scanning switch (default space): a letter, digit or sign,\n"
    "              or space, enter, tab, backspace\n"
    "  --replay [SESSION]\n"
    "              play a recorded run again in the window (the newest, or SESSION:\n"
    "              a number --sessions shows, or a path); Space pauses, Escape ends,\n"
    "              Left and Right jump ten seconds, Home and End to the start and\n"
    "              the end, + and - double and halve the speed; the end is held\n"
    "              until Escape\n"
    "  --speed N   replay N times faster (1 to 64)\n"
    "  --sessions  list the recorded runs kept\n"
    "  --timelapse SOURCE OUT.gif\n"
    "              write the painting of a recorded run as an animated GIF, without\n"
    "              a window; SOURCE is a session, or a picture a kept session saved\n"
    "  --seconds N the time-lapse's length in seconds (3 to 3600, default 20)\n"
    "  --scale K   the time-lapse K times bigger than the canvas (1 to 4)\n"
    "  --thumbnail INPUT OUT.png SIZE\n"
    "              write a PNG of a picture (PCX, PNG or GIF) or of a session's\n"
    "              last frame, at most SIZE pixels wide (8 to 4096), for file\n"
    "              managers\n"
    "  --help      show this help and end\n"
    "  --version   show the version and end\n"
    "  --          end of options: a PICTURE after it may begin with '-'\n"
    "\n"
    "Keys: any key ends the title. Ctrl+Z undoes, Ctrl+Y or Ctrl+Shift+Z redoes\n"
    "(as do the UNDO and REDO buttons of the main menu). F11 or Alt+Enter toggles\n"
    "full screen. In the file-name prompt type a name of up to 12 characters;\n"
    "Backspace or Space cut it, Enter accepts, Escape cancels. The mouse does the\n"
    "rest: the left button picks and paints, the right button ends a tool and\n"
    "goes back to the main menu.\n"
    "\n"
    "Using duvo without a mouse: outside the title and the file-name prompt the\n"
    "arrow keys move the pointer a pixel (with Shift eight, faster while held);\n"
    "Space or Enter is the left button while held, Escape one right click; Tab\n"
    "and Shift+Tab go to the next or previous button of the strip shown. A\n"
    "gamepad's left stick moves the pointer, its south button is the left button,\n"
    "its east button a right click, its shoulder buttons go from button to button.\n"
    "With --scan the switch picks the button the pointer steps to; in a tool it\n"
    "picks a cell of a coarse grid, then a point of a fine one, and clicks there;\n"
    "held a second it is one right click.\n"
    "\n"
    "Files: the menu sheet and the title, duvo01.chk and duvo02.chk, are read from\n"
    "the current directory, else from the program's data directory,\n"
    "  " DUVO_INSTALLED_DATA_DIR
    " when installed.\n"
    "Pictures are loaded and saved by the name typed, in the current directory;\n"
    "a name ending in .png is a PNG picture, one in .gif a GIF picture, any other\n"
    "a PCX picture.\n"
    "A canvas with unsaved work is kept at every way out (the quit button, closing\n"
    "the window, SIGINT, SIGTERM, SIGHUP) as $XDG_STATE_HOME/duvo/unsaved-*.pcx\n"
    "(by default ~/.local/state/duvo/); the newest 20 are kept. Every run is\n"
    "recorded in sessions/ there, the newest 20 kept, unless --no-record.\n"
    "\n"
    "Exit status: 0 after a quit, 1 no mouse, 2 a bad picture file or command\n"
    "line, 3 no display.\n";

// Only the whole word matches, so "--speed=4" or a shortened "--rec" is no option here and ends as
// an unknown one.
bool is(const char* arg, const char* option) { return std::strcmp(arg, option) == 0; }

// A whole number from low to high, else -1.
int number_in(const char* text, int low, int high) {
  // A null text is a value missing at the end of the line. Asking for a digit first turns away the
  // spaces and signs that strtol would skip, and at most six characters keep the number at 999999
  // or below, so neither strtol nor the cast to int can overflow.
  if (text == nullptr || *text < '0' || *text > '9' || std::strlen(text) > 6) return -1;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  // The end must be the terminator: "20x" stops strtol at the x and gives -1. No accepted number
  // can be -1, since a minus sign was refused above.
  return *end == '\0' && n >= low && n <= high ? static_cast<int>(n) : -1;
}

// A session named where a picture would be: a file that begins as a session does,
// or a name ending in .duvo, whose replay then says why it is none.
bool names_a_session(const char* name) {
  // A length above 5 keeps the suffix pointer inside the name and asks for something before the
  // dot: "a.DUVO" has 6 characters and matches in any case, while ".duvo" alone has 5 and counts
  // only if its contents begin as a session.
  const std::size_t length = std::strlen(name);
  return session::starts_a_session(name) ||
         (length > 5 && strcasecmp(name + length - 5, ".duvo") == 0);
}

// Starts from a fresh command_line, so nothing parsed before the fault is carried along. Only the
// pointers are kept, so both texts must outlive the result; callers pass literals or entries of
// argv.
command_line usage_error(const char* fault, const char* argument) {
  command_line line;
  line.request = start_request::usage_error;
  line.fault = fault;
  line.argument = argument;
  return line;
}

}  // namespace

// Goes through the arguments from left to right and leaves the checks of what goes with what until
// after the loop, so "--speed 4 --replay" is as good as the other order. The first fault, --help
// or --version ends the parse at once: "--help --bogus" shows the help, "--bogus --help" is a
// usage error.
command_line parse_command_line(int argc, const char* const* argv) {
  command_line line;
  bool options_ended = false;
  bool replay = false, sessions = false, timelapse = false, thumbnail = false;
  // Whether each option was typed is kept apart from its value, because a typed value may equal
  // the default, as "--seconds 20" does, and must still be refused without --timelapse.
  bool speed_given = false, seconds_given = false, scale_given = false;
  bool switch_key_given = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // A lone "-" is a picture's name: duvo reads no picture from its input.
    if (!options_ended && arg[0] == '-' && arg[1] != '\0') {
      // From here on each argument is a picture's name, even "--help" or a second "--".
      if (is(arg, "--")) {
        options_ended = true;
      } else if (is(arg, "--help")) {
        line.request = start_request::help;
        return line;
      } else if (is(arg, "--version")) {
        line.request = start_request::version;
        return line;
      } else if (is(arg, "--recover")) {
        line.recover = true;
      } else if (is(arg, "--no-record")) {
        line.no_record = true;
      } else if (is(arg, "--sticky")) {
        line.sticky = true;
      } else if (is(arg, "--dwell") || is(arg, "--scan")) {
        const bool dwell = is(arg, "--dwell");
        const int n = dwell
                          ? number_in(i + 1 < argc ? argv[i + 1] : nullptr, 500, 5000)
                          : number_in(i + 1 < argc ? argv[i + 1] : nullptr, 300, 10000);
        // The index has not moved yet, so the fault can name the bad value, or the option itself
        // when nothing follows it.
        if (n < 0) {
          return usage_error(dwell ? "--dwell takes milliseconds from 500 to 5000"
                                   : "--scan takes milliseconds from 300 to 10000",
                             i + 1 < argc ? argv[i + 1] : arg);
        }
        // Steps over the value, which the loop would otherwise take for a picture. An option given
        // twice keeps its last value.
        ++i;
        (dwell ? line.dwell_ms : line.scan_ms) = n;
      } else if (is(arg, "--switch-key")) {
        // The next argument is not tested for a leading '-', so a sign such as '-' gets as far as
        // key_named.
        const int key = key_codes::key_named(i + 1 < argc ? argv[i + 1] : nullptr);
        if (key < 0) {
          return usage_error(
              "--switch-key takes one letter, digit or sign, or space, enter, tab or "
              "backspace",
              i + 1 < argc ? argv[i + 1] : arg);
        }
        ++i;
        line.switch_key = key;
        switch_key_given = true;
      } else if (is(arg, "--sessions")) {
        sessions = true;
      } else if (is(arg, "--replay")) {
        // A session whose path begins with '-' has to be written with a directory, as "./-run".
        // Without a name, line.session is left as it was.
        replay = true;
        // The session is the next argument, unless it is an option.
        if (i + 1 < argc && argv[i + 1][0] != '-') line.session = argv[++i];
      } else if (is(arg, "--timelapse")) {
        // For "duvo --timelapse a b", i is 1 and argc is 4, so i + 2 is 3 and the last valid
        // index. Both arguments are taken whatever they begin with.
        if (i + 2 >= argc)
          return usage_error("--timelapse needs SOURCE and OUT.gif", arg);
        timelapse = true;
        line.source = argv[++i];
        line.out = argv[++i];
      } else if (is(arg, "--thumbnail")) {
        if (i + 3 >= argc)
          return usage_error("--thumbnail needs INPUT, OUT.png and SIZE", arg);
        thumbnail = true;
        // The same two fields serve --timelapse. They cannot be mixed up, because both options
        // together are refused after the loop.
        line.source = argv[++i];
        line.out = argv[++i];
        line.size = number_in(argv[++i], thumbnail_size_least, thumbnail_size_limit);
        // Here the index already stands on SIZE, so argv[i] is the value to name.
        if (line.size < 0) {
          return usage_error("--thumbnail's SIZE is a number from 8 to 4096", argv[i]);
        }
      } else if (is(arg, "--speed") || is(arg, "--seconds") || is(arg, "--scale")) {
        // Neither flag set means --scale. Its limits then come out as 1 and 4, those of --speed as
        // 1 and 64, those of --seconds as 3 and 3600.
        const bool speed = is(arg, "--speed"), seconds = is(arg, "--seconds");
        const int n = number_in(i + 1 < argc ? argv[i + 1] : nullptr, seconds ? 3 : 1,
                                speed ? 64 : (seconds ? 3600 : 4));
        if (n < 0) {
          return usage_error(speed     ? "--speed takes a number from 1 to 64"
                             : seconds ? "--seconds takes a number from 3 to 3600"
                                       : "--scale takes a number from 1 to 4",
                             i + 1 < argc ? argv[i + 1] : arg);
        }
        ++i;
        (speed ? line.speed : seconds ? line.seconds : line.scale) = n;
        (speed ? speed_given : seconds ? seconds_given : scale_given) = true;
      } else {
        return usage_error("unknown option", arg);
      }
      continue;
    }
    // Reached by plain names, a lone "-" and whatever follows "--". The fault names the second
    // picture, not the first.
    if (line.picture != nullptr) return usage_error("one picture at a time", arg);
    line.picture = arg;
  }
  if (line.recover && line.picture != nullptr) {
    return usage_error("--recover opens a kept canvas, not a picture", line.picture);
  }
  // A replay, the list and the time-lapse each stand alone.
  const int alone =
      (replay ? 1 : 0) + (sessions ? 1 : 0) + (timelapse ? 1 : 0) + (thumbnail ? 1 : 0);
  // Zero stands for an option not given, which works because the smallest values accepted are 500
  // for --dwell and 300 for --scan.
  const bool painting = line.picture != nullptr || line.recover || line.no_record ||
                        line.sticky || line.dwell_ms != 0 || line.scan_ms != 0;
  if (alone > 1 || (alone == 1 && painting)) {
    // The option named follows this fixed order and not the order typed: "--sessions --replay"
    // reports --replay.
    return usage_error("one thing at a time", replay      ? "--replay"
                                              : sessions  ? "--sessions"
                                              : timelapse ? "--timelapse"
                                                          : "--thumbnail");
  }
  if (speed_given && !replay) return usage_error("--speed is for --replay", "--speed");
  if ((scale_given || seconds_given) && !timelapse) {
    return usage_error("--seconds and --scale are for --timelapse",
                       scale_given ? "--scale" : "--seconds");
  }
  if (switch_key_given && line.scan_ms == 0) {
    return usage_error("--switch-key is for --scan", "--switch-key");
  }
  // At most one of the four is true by now, so the order of these lines does not matter. With
  // none, the request keeps the value a new command_line starts with.
  if (replay) line.request = start_request::replay;
  if (sessions) line.request = start_request::sessions;
  if (timelapse) line.request = start_request::timelapse;
  if (thumbnail) line.request = start_request::thumbnail;
  return line;
}

// Returns the exit status. Every request but painting is answered inside the switch; painting
// falls out of it and goes on to choose between a replay, a named picture, a kept canvas and a
// blank start.
int run_command_line(int argc, const char* const* argv) {
  const command_line line = parse_command_line(argc, argv);
  switch (line.request) {
    case start_request::help:
      std::fputs(usage_text, stdout);
      std::fputs(help_text, stdout);
      return exit_quit;
    case start_request::version:
      std::fputs("duvo " DUVO_VERSION "\n", stdout);
      return exit_quit;
    case start_request::usage_error:
      // Both strings are set whenever the request is usage_error, since usage_error() is what
      // makes such a line. An example is: duvo: unknown option: '--bogus'.
      std::fprintf(stderr, "duvo: %s: '%s'\n", line.fault, line.argument);
      std::fputs(usage_text, stderr);
      std::fputs("Try 'duvo --help' for more.\n", stderr);
      return exit_usage;
    case start_request::replay:
      return run_replay(line.session, line.speed);
    case start_request::sessions:
      return list_kept_sessions();
    case start_request::timelapse:
      return run_timelapse(line.source, line.out, line.seconds, line.scale);
    case start_request::thumbnail:
      return run_thumbnail(line.source, line.out, line.size);
    case start_request::paint:
      break;
  }
  // The casts cannot turn a -1 into a huge delay, because the parser returns a fault before it
  // stores one.
  set_pointer_aids(line.sticky, static_cast<std::uint32_t>(line.dwell_ms),
                   static_cast<std::uint32_t>(line.scan_ms), line.switch_key);
  const bool record = !line.no_record;
  // A name of digits alone would be taken for a kept session's number.
  if (line.picture != nullptr && names_a_session(line.picture)) {
    static char named[session::store_path_size];
    // True when the leading digits reach the end of the name. "12" then becomes "./12", which can
    // only be read as a path.
    const bool digits =
        std::strspn(line.picture, "0123456789") == std::strlen(line.picture);
    // snprintf returns the length the whole name needs, so a result of the buffer's size or more
    // means it was cut. A cut name could belong to another file and is not replayed.
    if (std::snprintf(named, sizeof named, "%s%s", digits ? "./" : "", line.picture) >=
        static_cast<int>(sizeof named)) {
      std::fprintf(stderr, "duvo: no such session: %s\n", line.picture);
      return exit_usage;
    }
    // The speed is always 1 here, as --speed without --replay was refused by the parser.
    return run_replay(named, 1);
  }
  // The picture may be null, when none was named. With --recover it is certainly null, so the
  // session test above was passed over.
  if (!line.recover) return run_recorded(line.picture, record);
  static char kept[state_path_size];
  // Finding no kept canvas is not a failure: the user is told on stderr and painting starts
  // without a picture.
  if (!find_newest_kept_canvas(kept)) {
    std::fputs("duvo: no kept canvas to recover; starting blank\n", stderr);
    return run_recorded(nullptr, record);
  }
  // The kept canvas takes the place of a typed picture name, and --no-record holds for it in the
  // same way.
  return run_recorded(kept, record);
}

}  // namespace duvo

// The command line: parsed in one pass, answered before any window opens.
#include "shell/command_line.h"

#include <cstdio>
#include <cstring>

#include "shell/kept_canvas.h"
#include "shell/startup.h"

#ifndef DUVO_VERSION
// Turns the arguments into a command_line value, then acts on it. Parsing prints nothing and
// touches no file; run_command_line does the printing, picks the exit status and starts the
// program. The parsed value holds pointers into argv and to string literals, not copies, so argv
// must outlive its use. Help, version and usage errors return before run_program is reached.
#define DUVO_VERSION "0.0.0"
#endif
#ifndef DUVO_INSTALLED_DATA_DIR
// The help text joins this to its neighbouring string literals, so a definition given by the build
// must be a quoted literal too.
#define DUVO_INSTALLED_DATA_DIR "/usr/local/share/duvo"
#endif

namespace duvo {
namespace {

constexpr char usage_text[] =
    "Usage: duvo [PICTURE]\n"
    "       duvo --recover\n"
    "       duvo --help | --version\n";

// Starts with a blank line because it is printed straight after usage_text, which ends with the
// last usage line.
constexpr char help_text[] =
    "\n"
    "A small paint program: a 320 x 240 canvas of 256 colours, fifteen brushes,\n"
    "and menus at the bottom of the canvas, driven by the mouse.\n"
    "\n"
    "  PICTURE     open this picture (PCX, or PNG or GIF by its extension) after\n"
    "              the title\n"
    "  --recover   open the newest canvas kept with unsaved work\n"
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
    "Files: the menu sheet and the title, duvo01.chk and duvo02.chk, are read from\n"
    "the current directory, else from the program's data directory,\n"
    "  " DUVO_INSTALLED_DATA_DIR
    " when installed.\n"
    "Pictures are loaded and saved by the name typed, in the current directory;\n"
    "a name ending in .png is a PNG picture, one in .gif a GIF picture, any other\n"
    "a PCX picture.\n"
    "A canvas with unsaved work is kept at every way out (the quit button, closing\n"
    "the window, SIGINT, SIGTERM, SIGHUP) as $XDG_STATE_HOME/duvo/unsaved-*.pcx\n"
    "(by default ~/.local/state/duvo/); the newest 20 are kept.\n"
    "\n"
    "Exit status: 0 after a quit, 1 no mouse, 2 a bad picture file or command\n"
    "line, 3 no display.\n";

bool is(const char* arg, const char* option) { return std::strcmp(arg, option) == 0; }

command_line usage_error(const char* fault, const char* argument) {
  command_line line;
  line.request = start_request::usage_error;
  line.fault = fault;
  line.argument = argument;
  return line;
}

}  // namespace

// The first deciding argument wins: --help after an unknown option is not reached, while --help
// after a picture and --recover still gives help, since that conflict is only checked after the
// loop.
command_line parse_command_line(int argc, const char* const* argv) {
  command_line line;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // A lone "-" is a picture's name: duvo reads no picture from its input.
    if (!options_ended && arg[0] == '-' && arg[1] != '\0') {
      if (is(arg, "--")) {
        // From here on every argument is taken as a picture, so "-- --help" opens a picture named
        // --help, and a second "--" is a picture's name as well.
        options_ended = true;
      } else if (is(arg, "--help")) {
        line.request = start_request::help;
        return line;
      } else if (is(arg, "--version")) {
        line.request = start_request::version;
        return line;
      } else if (is(arg, "--recover")) {
        line.recover = true;
      } else {
        return usage_error("unknown option", arg);
      }
      continue;
    }
    // An empty argument also lands here and counts as a picture, because only null means that none
    // was given.
    if (line.picture != nullptr) return usage_error("one picture at a time", arg);
    line.picture = arg;
  }
  // Checked once all arguments are read, so "--recover a.pcx" and "a.pcx --recover" are refused
  // alike.
  if (line.recover && line.picture != nullptr) {
    return usage_error("--recover opens a kept canvas, not a picture", line.picture);
  }
  return line;
}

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
      std::fprintf(stderr, "duvo: %s: '%s'\n", line.fault, line.argument);
      std::fputs(usage_text, stderr);
      std::fputs("Try 'duvo --help' for more.\n", stderr);
      return exit_usage;
    // The only request that leaves the switch; the others have returned their exit status by now.
    case start_request::paint:
      break;
  }
  if (!line.recover) return run_program(line.picture);
  static char kept[state_path_size];
  // Having nothing to recover is not a failure: a note goes to stderr, the run starts on a blank
  // canvas, and the exit status is whatever run_program returns.
  if (!find_newest_kept_canvas(kept)) {
    std::fputs("duvo: no kept canvas to recover; starting blank\n", stderr);
    return run_program(nullptr);
  }
  return run_program(kept);
}

}  // namespace duvo

// The command line: a picture to open, --recover, --help and --version; the
// sessions' --no-record, --replay, --speed, --sessions and --timelapse; the
// pointer's --sticky, --dwell, --scan and --switch-key.
#pragma once

#include <cstdint>

namespace duvo {

enum class start_request : std::uint8_t {
  paint,
  help,
  version,
  usage_error,
  replay,
  sessions,
  timelapse,
  thumbnail
};

struct command_line {
  start_request request = start_request::paint;
  // The picture to open after the title (nullptr: the blank canvas).
  const char* picture = nullptr;
  // Open the newest kept canvas instead.
  bool recover = false;
  // Paint without recording the run.
  bool no_record = false;
  // A pointer without a mouse: sticky press, a dwell's time and a scan's step in ms
  // (0: none), and the switch that scanning listens to (a key's ASCII, lower case).
  bool sticky = false;
  int dwell_ms = 0;
  int scan_ms = 0;
  int switch_key = ' ';
  // The session to replay (nullptr: the newest), and how many times faster.
  const char* session = nullptr;
  int speed = 1;
  // The time-lapse: its source (a session or a picture), the GIF it writes, how long
  // it lasts and how much bigger than the canvas it is.
  const char* source = nullptr;
  const char* out = nullptr;
  int seconds = 20;
  int scale = 1;
  // The thumbnail: the picture or session it shows (source), the PNG it writes (out)
  // and its widest.
  int size = 0;
  // For a usage error: what was wrong, and the argument at fault.
  const char* fault = nullptr;
  const char* argument = nullptr;
};

// Reads the arguments after the program's name. Options end at "--"; --help and
// --version answer at once, so what follows them is not read.
command_line parse_command_line(int argc, const char* const* argv);
// Carries out the command line: help and version on stdout, a usage error on
// stderr (status 2) without opening a window, else the program itself.
int run_command_line(int argc, const char* const* argv);

}  // namespace duvo

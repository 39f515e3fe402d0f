// The command line: a picture to open, --recover, --help and --version.
#pragma once

#include <cstdint>

namespace duvo {

enum class start_request : std::uint8_t { paint, help, version, usage_error };

struct command_line {
  start_request request = start_request::paint;
  // The picture to open after the title (nullptr: the blank canvas).
  const char* picture = nullptr;
  // Open the newest kept canvas instead.
  bool recover = false;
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

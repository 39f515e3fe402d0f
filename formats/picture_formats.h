// Picture files by format: the load and save commands, a picture named at start and
// a dropped file all read and write through these, so each format is chosen once.
#pragma once

#include <cstdint>

namespace duvo {

// Draws the named picture onto the canvas page in the palette in force, as the load
// command does. Results: 0 drawn, 1 not found or unreadable, 2 not a picture of its
// format; on a failure the canvas is as it was.
std::int16_t read_picture(const char* name);
// The 12-character message for a failed read_picture of name (result 1 or 2).
const char* read_failure_message(const char* name, std::int16_t result);
// Writes the whole canvas page under name, replacing the old file only once the new
// one is whole. Results: 0 written, 1 not.
std::int16_t write_picture(const char* name);
// The canvas written as a picture that is no step of the run (a copy the page asked
// for): kept out of the record, as a replay is asked for no copy and must not meet one.
std::int16_t write_picture_unrecorded(const char* name);

}  // namespace duvo

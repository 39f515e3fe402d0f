// The recorder: every answer the real device gives the kit, and the seed, the loads
// and the saves, written to the session file as the run goes. The session device
// calls the record_ procedures with each answer; they do nothing unless recording.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sessions/session_format.h"

namespace duvo::session {

// Starts recording the run into a new file in dir (made beforehand), removing the
// oldest sessions beyond the limits; the file is made once the display has opened,
// at the first block. Says why on one stderr line when it cannot.
void start_recording(const char* dir);
// The display opened: the run is worth keeping.
void record_display_opened();
// Writes the last block with the run's end, syncs and closes the file.
void finish_recording();
bool recording();
// The file being written ("" when none yet).
const char* recording_path();
// Writes the block gathered so far, so that the file holds the run up to now (for a
// time-lapse of a run still going); between answers only, never during a load or save.
void record_flush();

void record_clock(std::uint64_t now);
void record_wait(std::uint64_t until, bool input_wakes);
void record_pointer(const pointer& p);
void record_key(bool taken, std::uint8_t byte);
void record_tap(bool tapped);
// Returns the answer to give: yes as well once a signal has come.
bool record_close(bool yes);
void record_drop(bool taken, const char* path);
void record_mouse(bool present);
void record_seed(std::uint32_t seed);
// The picture the run opens at start (nullptr: none).
void record_picture(const char* name);
// A load or a save is under way: what the device answers meanwhile is its own
// business (a replay reads and writes no file), so it is not recorded.
void record_pause();
void record_load(const char* name, std::int16_t result, const std::uint8_t* before,
                 const std::uint8_t* after);
void record_save(const char* name, std::int16_t result, std::uint64_t hash);
// From the signal handler: the run is to end (async-signal-safe).
void record_signal();

}  // namespace duvo::session

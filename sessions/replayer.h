// The replayer: answers every question the program asks of its device from a
// session's record, so the run goes again exactly as it went. The session device
// calls the replay_ procedures while replaying().
#pragma once

#include <cstddef>
#include <cstdint>

#include "sessions/session_format.h"
#include "sessions/session_reader.h"

namespace duvo::session {

struct replay_options {
  // Waits are this many times shorter.
  int speed = 1;
  // No window: the frames go to the frame watch and waits take no time.
  bool headless = false;
  // The replay ends just after this save (counted from 1); 0 runs to the end.
  int stop_after_save = 0;
  // Where the replay stops early is not said (a pass that has been said already).
  bool quiet = false;
  // In a window: replayed unseen up to this far from the start, then shown (a seek
  // back replays from the start).
  std::uint64_t skip_to_us = 0;
};

// Reads the record at path through and makes ready to replay it; false (nothing
// else done, replay_summary saying why) when it is not a session file or an empty
// one.
bool start_replay(const char* path, const replay_options& options);
// Whether a replay was started and not yet finished (true after it ended, too).
bool replaying();
// Whether the replayed program has nothing more from the record: the user ended it,
// the record ran out, or the save asked for was reached.
bool replay_ended();
bool replay_headless();
// Ends the replay and closes the record.
void finish_replay();
// What the record's check found.
const summary& replay_summary();

std::uint64_t replay_clock();
void replay_wait(std::uint64_t until, bool input_wakes);
pointer replay_pointer();
bool replay_key(std::uint8_t* byte);
bool replay_tap();
bool replay_close();
bool replay_drop(char* path, std::size_t size);
bool replay_mouse();
// The picture the run opened at start, into name (name_limit + 1 bytes); false: none.
bool replay_picture(char* name);
std::uint32_t replay_seed(std::uint32_t seed);
bool replay_load(std::int16_t* result, std::uint8_t* canvas);
bool replay_save(std::int16_t* result);

// In a window: whether the frame the program presents now is shown (not while a
// seek runs unseen, nor after the record's end); one that is not is kept by
// replay_hold_frame, to be shown where the seek ends.
bool replay_shows_frames();
void replay_hold_frame(const std::uint8_t* pixels, const std::uint8_t* palette,
                       bool cursor);
// In a window, as the replayed program closes its display: at the record's end the
// last frame is held, the title saying so, until Escape, the close button or a seek.
void replay_hold_end();
// Whether the user asked for a seek back: the replay is to start again, unseen up to
// *to_us from its start, in the same window, at *speed.
bool replay_restart(std::uint64_t* to_us, int* speed);

// For the time-lapse and tests: fn is called at each frame presented, recording or
// replaying (while the replay runs); nullptr stops it.
void set_frame_watch(void (*fn)());
// Called by the session device at each frame presented.
void watch_frame();
// The run's time so far with its waits for input (in menus, at the prompt) left out.
std::uint64_t replay_active_us();
// Pointer polls answered so far: the menus have started once there is one.
long replay_polls();

}  // namespace duvo::session

// The replay in a window: paced to the record's clock, with the user's keys (Space
// pauses, Escape or the close button ends, Left and Right jump ten seconds, Home and
// End to the start and the end, + and - double and halve the speed) and the time in
// the window's title; at the record's end it holds the last frame. The replayer calls
// it; the session device asks whether a frame is to be shown.
#pragma once

#include <cstdint>

namespace duvo::session {

// A replay begins: at speed (1 to 64), the record lasting length_us, first run
// unseen up to skip_to_us from its start (a seek back replays from the start).
void pace_begin(int speed, std::uint64_t length_us, std::uint64_t skip_to_us);
// The record's clock read for the first time: its start.
void pace_started(std::uint64_t record_start);
// Sleeps until the real clock stands where the record's stood at t, the record being
// at now, looking at the user's keys meanwhile; false once the user ended the replay
// or asked for a seek back (pace_restart).
bool pace_to(std::uint64_t t, std::uint64_t now);
// Whether the replay runs on unseen (a seek forward), its frames kept, not shown.
bool pace_skipping();
// The frame the program presented while unseen, shown where the seek ends.
void pace_hold_frame(const std::uint8_t* pixels, const std::uint8_t* palette,
                     bool cursor);
// At the record's end (at now; cut_short when the record breaks off there): holds
// the last frame, the title saying so, until Escape, the close button or a seek back.
void pace_hold_end(bool cut_short, std::uint64_t now);
// Whether the user asked for a seek back; *to_us the moment to replay to, unseen,
// and *speed the speed the user had set.
bool pace_restart(std::uint64_t* to_us, int* speed);
// Whether the user ended the replay (Escape, the close button).
bool pace_user_ended();
// A seek to to_us from the start asked by a seek bar beside the window (the page's
// player), taken at the replay's next look at the user as its keys are: back from the
// start unseen, on unseen from here, to the end (as End) at the length or past it; a
// paused replay stays paused where it lands.
void pace_seek(std::uint64_t to_us);
// Whether a seek asked by pace_seek or the keys has yet to land.
bool pace_seeking();
// Where the replay stands, for a seek bar: *at_us from its start and the record's
// *length_us (0 for a record cut short, until its end is reached); false before the
// record's clock was first read.
bool pace_position(std::uint64_t* at_us, std::uint64_t* length_us);

}  // namespace duvo::session

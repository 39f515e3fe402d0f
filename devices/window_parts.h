// What the window device's files share, and no other file: the SDL window and its
// X display, what it shows, the fingers, and the calls its files make of one
// another. window_device.cpp opens the window and reads the pointer,
// window_events.cpp takes its events, window_render.cpp draws, window_wait.cpp sleeps,
// window_full_screen.cpp and window_title.cpp speak to the X display for what SDL does
// not do there, window_pad_watch.cpp starts the gamepad reader when a pad comes.
#pragma once

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdint>

#include "devices/hands_free_pointer.h"
#include "devices/pointer_interpreter.h"
#include "devices/shown_page.h"

namespace duvo::desk {

extern SDL_Window* window;
// The X display under the window, when there is one: waits poll its connection
// themselves, beside the signal pipe, so a signal ends a wait at once.
extern Display* x_display;
// The X window and its connection, for naming it (none on another window system).
extern Display* title_display;
extern Window title_window;
extern bool close_requested;
// Some input arrived since the pointer was last read: a wait for input ends.
extern bool input_seen;
// A touch screen's fingers, as the page's are read; the mouse keeps SDL's own state.
extern pointer_interpreter touch;
// The keys and a gamepad as the pointer, with the aids asked for at start.
extern hands_free_pointer hands_free;
extern free_settings aids;
// The gamepad, when one is plugged in. SDL reads it on its own, so a wait, which it
// cannot wake, looks at it again every pad_check_us.
extern SDL_GameController* pad;
constexpr std::uint64_t pad_check_us = 1000000 / 60;
// SDL's gamepad reader, started at opening only when a pad seems plugged in, else
// once the input devices change (window_pad_watch.cpp): until then its pages stay
// untouched. The watch's descriptor wakes a wait (-1 when there is none).
void start_pad_watch();
int pad_watch_fd();
void take_pad_watch(std::uint64_t now);
// A change was seen a moment ago and no pad is open yet: a wait looks again every
// pad_check_us, since SDL hears of the pad a little after its node appears.
bool pad_watch_looks_again(std::uint64_t now);
void stop_pad_watch();
// What the window shows: the last page presented, its palette as ARGB8888, the
// cursor. The page is drawn straight into the window's own surface, scaled, and
// only the parts that changed are sent to the window system, so a stroke costs
// little.
extern shown_page shown;
// During a replay the cursor stands where the record's pointer was.
extern bool pointer_shown_at;
extern std::int16_t shown_at_x, shown_at_y;

std::uint64_t now_us();
// The window's size in pixels, which differs from its size in points on
// high-density screens.
void output_size(int* w, int* h);
// The pointer in page pixels and SDL's mouse buttons: the mouse's point, or after a
// touch the finger's (finger_x, finger_y) until the mouse moves, or after a key or
// the pad moved it the hands-free pointer's.
void pointer_now(std::int16_t finger_x, std::int16_t finger_y, std::int16_t* x,
                 std::int16_t* y, std::uint32_t* state);
// The events' state as at opening: no press, key or drop waiting.
void reset_events();
// The mouse buttons pressed since the last poll (SDL's masks), taken: a click
// quicker than a poll period still reaches the program, held for that one poll.
std::uint32_t take_pressed_since_poll();
// Handles one event; returns whether the window must be drawn again.
bool handle(const SDL_Event& e);
// Handles every event already waiting, drawing again at most once.
void pump();
// Brings the window up to date: the page where it changed, and the cursor where the
// pointer is now.
void render();
// Makes the pipe through which a signal wakes a wait, once; false when it cannot,
// and waits then leave the X connection to SDL.
bool open_signal_pipe();
// Full screen and back, by the window manager or, with none, by hand.
void toggle_full_screen();
// The window is open again: not full screen by hand.
void reset_full_screen();

}  // namespace duvo::desk

// The window's waits: on the X connection and the signal pipe together, so a
// signal or an event ends a sleep at once, and never a spin.
#include <SDL.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "devices/real_device.h"
#include "devices/wait_rule.h"
#include "devices/window_parts.h"

namespace duvo {

namespace desk {

namespace {

// Written by the signal handler, read by waits. Made once, kept for the run.
int signal_pipe[2] = {-1, -1};

// Sleeps until the window system has something for us, a signal arrives, or ms
// milliseconds pass. Returns false when a signal ended it.
bool wait_for_events(int ms) {
  if (x_display == nullptr) {
    // SDL's own wait goes on through a signal, so it waits a second at a time.
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, std::min(ms, 1000)) != 0 && handle(e)) render();
    if (shown.cursor_pending && cursor_due_in_us(shown, now_us()) == 0) render();
    return true;
  }
  // Events the display library has already read need no waiting for.
  if (XEventsQueued(x_display, QueuedAlready) > 0) return true;
  // A new input device wakes it too: it may be a gamepad.
  pollfd fds[3] = {{ConnectionNumber(x_display), POLLIN, 0},
                   {signal_pipe[0], POLLIN, 0},
                   {pad_watch_fd(), POLLIN, 0}};
  if (poll(fds, 3, ms) > 0 && (fds[1].revents & POLLIN) != 0) {
    char drained[16];
    while (read(signal_pipe[0], drained, sizeof drained) > 0) {
    }
    return false;
  }
  return true;
}

}  // namespace

bool open_signal_pipe() {
  if (signal_pipe[0] >= 0) return true;
  if (pipe2(signal_pipe, O_NONBLOCK | O_CLOEXEC) == 0) return true;
  signal_pipe[0] = signal_pipe[1] = -1;
  return false;
}

}  // namespace desk

using namespace desk;

void real::device_wait(std::uint64_t until_us, bool input_wakes) {
  for (;;) {
    pump();
    if (close_requested) return;
    // Input ends the wait once: the next wait sleeps until more of it comes.
    const std::uint64_t now = now_us();
    const std::int16_t was_x = hands_free.x, was_y = hands_free.y;
    const wait_step step =
        next_wait_step(touch, hands_free, input_seen, now, until_us, input_wakes);
    if (hands_free.x != was_x || hands_free.y != was_y) cursor_moved(shown);
    // The countdown in the cursor's corner shrinks as the dwell runs.
    set_cursor_countdown(shown, dwell_left_permille(hands_free, now));
    if (step.ends) return;
    // Whole milliseconds, rounded up, so the wait never ends early and spins; no
    // later than the cursor is due to follow the pointer.
    std::uint64_t ms = (step.until - now + 999) / 1000;
    if (shown.cursor_pending) {
      ms = std::min(ms, (cursor_due_in_us(shown, now_us()) + 999) / 1000);
    }
    // A gamepad cannot wake the wait, nor can a dwell's countdown as it shrinks by a
    // fifth: the wait looks again then.
    if (pad != nullptr || pad_watch_looks_again(now_us())) {
      ms = std::min<std::uint64_t>(ms, (pad_check_us + 999) / 1000);
    }
    if (shown.cursor_on && shown.countdown >= 0) {
      ms = std::min<std::uint64_t>(ms, std::max<std::uint32_t>(aids.dwell_ms / 5, 1));
    }
    if (window == nullptr) {
      std::this_thread::sleep_for(std::chrono::microseconds(step.until - now));
      return;
    }
    if (!wait_for_events(static_cast<int>(ms))) return;
  }
}

void real::device_wake_from_signal() {
  if (signal_pipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(signal_pipe[1], &byte, 1);
  }
}

}  // namespace duvo

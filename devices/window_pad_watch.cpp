// The gamepad reader starts only once a pad may be there: SDL's start loads the
// device database's library and parses its table of pads, pages that a run
// without a pad never needs.
#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

#include "devices/window_parts.h"

namespace duvo::desk {

namespace {

constexpr const char* input_dir = "/dev/input";
// A change among the input devices is looked at again for this long: SDL hears of
// a new pad from the device database a moment after its node appears.
constexpr std::uint64_t look_again_for_us = 3000000;

int watch_fd = -1;
bool pads_started = false;
std::uint64_t look_again_until_us = 0;

// A pad's node, by its name: the joystick driver's jsN, or the device database's
// links for it (by-id and by-path names end in "joystick").
bool names_a_pad(const char* name, bool links) {
  if (!links)
    return std::strncmp(name, "js", 2) == 0 && name[2] >= '0' && name[2] <= '9';
  const std::size_t n = std::strlen(name);
  return n >= 8 && std::strcmp(name + n - 8, "joystick") == 0;
}

bool folder_names_a_pad(const char* folder, bool links) {
  const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  alignas(8) char entries[2048];
  bool found = false;
  for (ssize_t got; !found && (got = getdents64(fd, entries, sizeof entries)) > 0;) {
    for (ssize_t at = 0; at < got && !found;) {
      std::uint16_t length;
      std::memcpy(&length, entries + at + 16, sizeof length);
      found = names_a_pad(entries + at + 19, links);
      at += length;
    }
  }
  close(fd);
  return found;
}

bool a_pad_may_be_there() {
  return folder_names_a_pad(input_dir, false) ||
         folder_names_a_pad("/dev/input/by-id", true) ||
         folder_names_a_pad("/dev/input/by-path", true);
}

void start_pads() {
  if (!pads_started) pads_started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

}  // namespace

void start_pad_watch() {
  pads_started = false;
  look_again_until_us = 0;
  if (watch_fd < 0) watch_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch_fd >= 0 &&
      inotify_add_watch(watch_fd, input_dir, IN_CREATE | IN_ATTRIB) < 0) {
    close(watch_fd);
    watch_fd = -1;
  }
  if (a_pad_may_be_there()) start_pads();
}

int pad_watch_fd() { return watch_fd; }

void take_pad_watch(std::uint64_t now) {
  if (watch_fd < 0) return;
  alignas(inotify_event) char drained[1024];
  bool changed = false;
  while (read(watch_fd, drained, sizeof drained) > 0) changed = true;
  if (!changed) return;
  // Any new input device may be a pad that names itself only later; SDL tells.
  start_pads();
  look_again_until_us = now + look_again_for_us;
}

bool pad_watch_looks_again(std::uint64_t now) {
  return pad == nullptr && pads_started && now < look_again_until_us;
}

void stop_pad_watch() {
  if (watch_fd >= 0) close(watch_fd);
  watch_fd = -1;
  pads_started = false;
}

}  // namespace duvo::desk

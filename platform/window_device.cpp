// The window device: an SDL2 window that shows the page scaled and letterboxed,
// draws the kit's arrow cursor, and feeds the kit the pointer and the keys.
#include <SDL.h>

#include <array>
#include <chrono>
#include <thread>

#include "platform/device.h"
#include "platform/kit.h"
#include "platform/window_keys.h"
#include "platform/window_layout.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// The display's libraries keep a little memory from setting up until the process
// ends; the kit allocates nothing, so their setup is left out of the leak check.
#define DUVO_OUTSIDE_LEAK_CHECK __lsan::ScopedDisabler outside_leak_check
#else
#define DUVO_OUTSIDE_LEAK_CHECK
#endif

namespace duvo {

namespace {

constexpr int cursor_size = 16;
// The arrow, hot spot at its tip: X black outline, o white fill.
constexpr std::array<const char*, cursor_size> arrow = {
    "X               ",  //
    "XX              ",  //
    "XoX             ",  //
    "XooX            ",  //
    "XoooX           ",  //
    "XooooX          ",  //
    "XoooooX         ",  //
    "XooooooX        ",  //
    "XoooooooX       ",  //
    "XooooooooX      ",  //
    "XoooooXXXXX     ",  //
    "XooXooX         ",  //
    "XoX XooX        ",  //
    "XX  XooX        ",  //
    "X    XooX       ",  //
    "     XXXX       ",  //
};
constexpr std::uint32_t black = 0xff000000u, white = 0xffffffffu;

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
bool close_requested = false;
// Some input arrived since the pointer was last read: a wait for input ends.
bool input_seen = false;
// Buttons pressed since the last poll: a click quicker than a poll period still
// reaches the program, as the button held for that one poll.
std::uint32_t pressed_since_poll = 0;
bool cursor_on = false;

// The last page presented, converted to colours, and the same with the cursor.
std::array<std::uint32_t, page_size> frame;
std::array<std::uint32_t, page_size> composed;

// Key bytes not yet read. When it is full a new key is dropped, never an old one.
constexpr int key_capacity = 64;
std::array<std::uint8_t, key_capacity> keys;
int key_head = 0, key_count = 0;

void push_keys(const std::uint8_t* bytes, int n) {
  // An extended key's two bytes go in together or not at all.
  if (key_count + n > key_capacity) return;
  for (int i = 0; i < n; ++i) keys[(key_head + key_count++) % key_capacity] = bytes[i];
}

page_layout output_layout() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  return fit_page(w, h);
}

// The pointer in page pixels. Window coordinates are scaled to the renderer's
// output first, which differs from the window's size on high-density screens.
void pointer_now(std::int16_t* x, std::int16_t* y, std::uint32_t* state) {
  int wx = 0, wy = 0, ww = 1, wh = 1, ow = 1, oh = 1;
  *state = SDL_GetMouseState(&wx, &wy);
  SDL_GetWindowSize(window, &ww, &wh);
  SDL_GetRendererOutputSize(renderer, &ow, &oh);
  if (ww > 0 && wh > 0) {
    wx = wx * ow / ww;
    wy = wy * oh / wh;
  }
  window_to_page(fit_page(ow, oh), wx, wy, x, y);
}

void draw_cursor(int px, int py) {
  for (int r = 0; r < cursor_size; ++r) {
    for (int c = 0; c < cursor_size; ++c) {
      const char cell = arrow[r][c];
      const int x = px + c, y = py + r;
      if (cell == ' ' || x >= screen_width || y >= screen_height) continue;
      composed[y * screen_width + x] = cell == 'X' ? black : white;
    }
  }
}

// Puts the last frame on the screen, with the cursor where the pointer is now.
void render() {
  if (renderer == nullptr) return;
  composed = frame;
  if (cursor_on) {
    std::int16_t x = 0, y = 0;
    std::uint32_t state = 0;
    pointer_now(&x, &y, &state);
    draw_cursor(x, y);
  }
  SDL_UpdateTexture(texture, nullptr, composed.data(),
                    screen_width * static_cast<int>(sizeof(std::uint32_t)));
  const page_layout layout = output_layout();
  const SDL_Rect target = {layout.x, layout.y, screen_width * layout.scale,
                           screen_height * layout.scale};
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, &target);
  SDL_RenderPresent(renderer);
}

void toggle_full_screen() {
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void take_key_down(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  if (toggles_full_screen(sym, key.keysym.mod)) {
    if (key.repeat == 0) toggle_full_screen();
    return;
  }
  const int control = control_key_byte(sym);
  if (control >= 0) {
    const std::uint8_t byte = static_cast<std::uint8_t>(control);
    push_keys(&byte, 1);
    return;
  }
  const int code = extended_scan_code(sym);
  if (code >= 0) {
    const std::uint8_t bytes[2] = {0, static_cast<std::uint8_t>(code)};
    push_keys(bytes, 2);
  }
}

void take_text(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (is_typed_byte(c)) push_keys(&c, 1);
  }
}

// Handles one event; returns whether the window must be drawn again.
bool handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      close_requested = true;
      return false;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          close_requested = true;
          return false;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          return true;
        case SDL_WINDOWEVENT_LEAVE:
        case SDL_WINDOWEVENT_ENTER:
          input_seen = true;
          return cursor_on;
        default:
          return false;
      }
    case SDL_MOUSEMOTION:
      input_seen = true;
      return cursor_on;
    case SDL_MOUSEBUTTONDOWN:
      pressed_since_poll |= SDL_BUTTON(e.button.button);
      input_seen = true;
      return false;
    case SDL_MOUSEBUTTONUP:
      input_seen = true;
      return false;
    case SDL_KEYDOWN:
      input_seen = true;
      take_key_down(e.key);
      return false;
    case SDL_TEXTINPUT:
      input_seen = true;
      take_text(e.text.text);
      return false;
    default:
      return false;
  }
}

// Handles every event already waiting, drawing again at most once.
void pump() {
  if (window == nullptr) return;
  bool redraw = false;
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) redraw = handle(e) || redraw;
  if (redraw) render();
}

}  // namespace

bool device_open() {
  if (window != nullptr) return true;
  DUVO_OUTSIDE_LEAK_CHECK;
  pressed_since_poll = 0;
  // The kit catches SIGINT and SIGTERM itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    SDL_Quit();
    return false;
  }
  SDL_Rect desktop = {0, 0, screen_width, screen_height};
  if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) {
    desktop = {0, 0, screen_width * 5 / 4, screen_height * 5 / 4};
  }
  const int scale = starting_scale(desktop.w, desktop.h);
  window = SDL_CreateWindow("duvo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            screen_width * scale, screen_height * scale,
                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window != nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer != nullptr) {
    texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                          SDL_TEXTUREACCESS_STREAMING, screen_width, screen_height);
  }
  if (texture == nullptr) {
    device_close();
    return false;
  }
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  close_requested = false;
  input_seen = false;
  cursor_on = false;
  key_head = key_count = 0;
  frame.fill(black);
  render();
  return true;
}

void device_close() {
  DUVO_OUTSIDE_LEAK_CHECK;
  if (texture != nullptr) SDL_DestroyTexture(texture);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (window != nullptr) SDL_DestroyWindow(window);
  texture = nullptr;
  renderer = nullptr;
  window = nullptr;
  // SDL serves only the display, so all of it goes.
  SDL_Quit();
}

bool device_has_mouse() { return window != nullptr; }

void device_present(const std::uint8_t* pixels, const std::uint8_t* palette,
                    bool cursor_shown) {
  std::array<std::uint32_t, 256> colors;
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t r = (palette[3 * i] & 63u) * 255 / 63;
    const std::uint32_t g = (palette[3 * i + 1] & 63u) * 255 / 63;
    const std::uint32_t b = (palette[3 * i + 2] & 63u) * 255 / 63;
    colors[i] = 0xff000000u | r << 16 | g << 8 | b;
  }
  for (int i = 0; i < page_size; ++i) frame[i] = colors[pixels[i]];
  cursor_on = cursor_shown;
  render();
}

void device_pointer(std::int16_t* x, std::int16_t* y, std::int16_t* buttons) {
  *x = screen_width / 2;
  *y = screen_height / 2;
  *buttons = 0;
  if (window == nullptr) return;
  // Events first, so the state read is the pointer now.
  pump();
  std::uint32_t state = 0;
  pointer_now(x, y, &state);
  state |= pressed_since_poll;
  pressed_since_poll = 0;
  *buttons = static_cast<std::int16_t>(((state & SDL_BUTTON_LMASK) ? 1 : 0) |
                                       ((state & SDL_BUTTON_RMASK) ? 2 : 0) |
                                       ((state & SDL_BUTTON_MMASK) ? 4 : 0));
  input_seen = false;
}

void device_place_pointer(std::int16_t x, std::int16_t y) {
  // Moving the pointer of a window the user is not in would be rude (and fails).
  if (window == nullptr || (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) == 0) {
    return;
  }
  int ow = 1, oh = 1, ww = 1, wh = 1, wx = 0, wy = 0;
  SDL_GetRendererOutputSize(renderer, &ow, &oh);
  SDL_GetWindowSize(window, &ww, &wh);
  page_to_window(fit_page(ow, oh), x, y, &wx, &wy);
  if (ow > 0 && oh > 0) SDL_WarpMouseInWindow(window, wx * ww / ow, wy * wh / oh);
}

bool device_take_key(std::uint8_t* byte) {
  pump();
  if (key_count == 0) return false;
  *byte = keys[key_head];
  key_head = (key_head + 1) % key_capacity;
  --key_count;
  return true;
}

std::uint64_t device_now_us() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void device_wait(std::uint64_t until_us, bool input_wakes) {
  for (;;) {
    pump();
    if (close_requested || (input_wakes && input_seen)) return;
    const std::uint64_t now = device_now_us();
    if (now >= until_us) return;
    // Whole milliseconds, rounded up, so the wait never ends early and spins.
    const std::uint64_t ms = (until_us - now + 999) / 1000;
    if (window == nullptr) {
      std::this_thread::sleep_for(std::chrono::microseconds(until_us - now));
      return;
    }
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(ms)) != 0 && handle(e)) render();
  }
}

bool device_close_requested() { return close_requested; }

}  // namespace duvo

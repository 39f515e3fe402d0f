// The graphics kit: video modes, three 320 x 240 pages of colour indices, drawing,
// block copies, text, PCX pictures, mouse, clock, keyboard and console.
// Every operation acts on the active page unless it names pages; none ever reads or
// writes memory off its page, whatever its arguments (a "not clipped" operation
// clips silently). Arguments and results are 16-bit integers, as the program expects.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duvo {

constexpr int screen_width = 320;
constexpr int screen_height = 240;
constexpr int page_size = screen_width * screen_height;
constexpr int page_count = 3;
// The mode the program paints in, and the text mode found in force at start.
constexpr std::int16_t graphics_mode = 22;
constexpr std::int16_t text_mode = 3;
// The system clock ticks 18.2 times a second.
constexpr double ticks_per_second = 18.2;

// --- Video modes ---------------------------------------------------------------
// Number of the video mode in force (text_mode before the window opens).
std::int16_t get_video_mode();
// Mode 22 opens the display: pages all 0, page 0 active and shown, colour 0, cursors
// at (0, 0) and cell (0, 0), the default palette; any other mode closes the display.
void set_video_mode(std::int16_t mode);
// After a text mode is restored: leaves the terminal tidy.
void reset_screen();
// True when mode 22 was asked for but no display could be opened.
bool display_failed();

// --- Pages ---------------------------------------------------------------------
// Active page := p (0..2; other values are ignored).
void set_page(std::int16_t p);
// Shown page := p (0..2; other values are ignored); the active page is unchanged.
void set_visual_page(std::int16_t p);
// Every pixel of page src onto page dst.
void copy_page(std::int16_t src, std::int16_t dst);
// Copies the rectangle of page src to page dst with its lower-left pixel (minx, maxy)
// at (newx, newy), colour 0 included, placed exactly at any column; clipped silently.
void transfer_block(std::int16_t minx, std::int16_t maxx, std::int16_t miny,
                    std::int16_t maxy, std::int16_t newx, std::int16_t newy,
                    std::int16_t src, std::int16_t dst);
// Every pixel of the active page := 0.
void erase_page();

// --- Drawing -------------------------------------------------------------------
// Drawing colour := the low 8 bits of c (-2 gives 254).
void set_color(std::int16_t c);
// Graphics cursor := (x, y); draws nothing.
void move_to(std::int16_t x, std::int16_t y);
// Line from the graphics cursor to (x, y), both ends in, clipped; cursor := (x, y).
void draw_to(std::int16_t x, std::int16_t y);
// Pixel (x, y) := drawing colour when it lies on the page; else nothing.
void plot_point(std::int16_t x, std::int16_t y);
// Filled rectangle, bounds inclusive; meant to lie on the page, clipped silently.
void fill_rect(std::int16_t minx, std::int16_t maxx, std::int16_t miny,
               std::int16_t maxy);
// Filled disc of radius r around the graphics cursor (midpoint spans); r <= 0 paints
// nothing; clipped; the cursor is unchanged.
void fill_circle(std::int16_t r);
// Colour index of pixel (x, y) of the active page; 0 for a point off the page.
std::int16_t read_pixel(std::int16_t x, std::int16_t y);

// --- Blocks --------------------------------------------------------------------
// Copies the w x h block whose lower-left pixel is the graphics cursor into buf
// (w * h bytes, bottom row first, each row left to right); off-page pixels read 0.
void get_block(std::uint8_t* buf, std::int16_t w, std::int16_t h);
// Writes such a buffer back with its lower-left pixel at the graphics cursor, every
// pixel, colour 0 included; meant to lie on the page, clipped silently.
void put_block(const std::uint8_t* buf, std::int16_t w, std::int16_t h);
// As put_block, clipped, and pixels of colour 0 are not written (transparent).
void put_block_clipped(const std::uint8_t* buf, std::int16_t w, std::int16_t h);
// Writes w x h pixels of buf (top row first, rows stride bytes apart) from (x, y) at
// the top left, where mask (same layout) is not 0 or mask is nullptr; clipped.
void put_rows(const std::uint8_t* buf, const std::uint8_t* mask, int stride,
              std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h);

// --- Text ----------------------------------------------------------------------
// Text cursor := cell (row, col); cell (r, c) covers x 8c..8c+7, y 8r..8r+7.
void locate_text(std::int16_t row, std::int16_t col);
// Draws exactly n bytes of str from the text cursor in the kit's 8 x 8 font, glyph
// pixels only, in the drawing colour (a NUL is a blank cell); the cursor moves on
// n cells; clipped silently.
void draw_text(const char* str, std::int16_t n);

// --- PCX pictures --------------------------------------------------------------
// Reads a PCX file onto the active page at its xmin, ymin (flags 0 also loads its
// palette). Results: 0 drawn, 1 file cannot be opened, 2 not a PCX (not a regular
// file, header unreadable, or first byte not 10). Never blocks on a FIFO or device;
// a close request ends the drawing early, as a short file does. The file is closed
// in every case.
std::int16_t show_pcx(const char* name, std::int16_t flags);
// Writes the rectangle of the active page, with the palette in force, as a PCX file
// (version 5, 8 bits, one plane, run-length rows, 256-colour palette). The file that
// was there is replaced only once the new one is wholly written; a link is written
// through; only a regular file that is not protected is replaced (atomic_file.h).
// Results: 0 written, 1 cannot create or write.
std::int16_t make_pcx(std::int16_t minx, std::int16_t maxx, std::int16_t miny,
                      std::int16_t maxy, const char* name);

// --- Palette -------------------------------------------------------------------
// Sets all 256 entries from 768 bytes of 6-bit red, green, blue (each masked to 0..63).
void set_palette(const std::uint8_t* rgb);

// --- Mouse ---------------------------------------------------------------------
// Negative when there is no mouse; otherwise the button count. The pointer then
// ranges over 0..319 x 0..239, stands at (160, 120), and the cursor is hidden.
std::int16_t mouse_init();
// 1 shows, 0 hides the cursor; asking for the current state does nothing.
void mouse_visible(std::int16_t on);
// Stores the pointer position and the button mask (1 left, 2 right, 4 middle). Polls
// are paced at poll_rate a second; after a close request it reports the right button.
void mouse_state(std::int16_t* x, std::int16_t* y, std::int16_t* buttons);
// Detaches the cursor from the mouse; the cursor is no longer shown.
void mouse_release();
// Polls a second that mouse_state sustains, whatever the machine's speed.
constexpr int poll_rate = 60;

// --- Clock ---------------------------------------------------------------------
// Waits, sleeping, until n ticks of the 18.2 Hz clock have passed; n <= 0 returns at
// once; returns at once after a close request.
void wait_ticks(std::int16_t n);
// Discards keys and taps already waiting, then waits for one key, or a tap of a
// finger or pen, and discards it; returns at once after a close request.
void wait_key();

// --- Console -------------------------------------------------------------------
// One byte 0..255 of keyboard input, without echo: Enter 13, Escape 27, Backspace 8,
// printable characters as typed, an extended key as 0 then its PC scan code. After a
// close request it gives Escape.
std::int16_t read_key();
// The next key byte typed and not yet read, as read_key gives it, or -1 when none is
// waiting; never waits.
std::int16_t poll_key();
// Drops every key byte typed and not yet read.
void discard_keys();

// --- Window --------------------------------------------------------------------
// Names the window (UTF-8); where there is no window, nothing happens.
void set_window_title(const char* title);
// Tells a bar beside the screen the colour in use (0..255) and a short name (UTF-8)
// of what is in use or pointed at; where there is no such bar, nothing happens.
void show_status(std::int16_t color, const char* name);
// Says that typed text is waited for (on 1) or no longer (0): an on-screen keyboard
// comes up and goes; keys arrive as always.
void set_text_entry(std::int16_t on);
// The path of a file dropped onto the window since the last call, NUL-terminated
// in size bytes; false when none is waiting or its path does not fit.
bool take_dropped_file(char* path, std::size_t size);
// The path the user asked the canvas to be copied to since the last call (the web
// page's Copy), NUL-terminated in size bytes; false when none is waiting or it does
// not fit.
bool take_copy_request(char* path, std::size_t size);

// --- A pointer without a mouse -------------------------------------------------
// Tells the device the buttons of the strip shown, their middles (xs[i], ys[i]) left
// to right (count 0: no strip, as in a tool), for the keys, switch or pad that walk
// them; at most strip_buttons_told are told.
void show_pointer_targets(const std::int16_t* xs, const std::int16_t* ys, int count);
// Asks the device for sticky press, a dwell of dwell_ms (0 none) and scanning every
// scan_ms (0 none) with switch_key as the switch (a plain key's ASCII, lower case).
void set_pointer_aids(bool sticky, std::uint32_t dwell_ms, std::uint32_t scan_ms,
                      int switch_key);

// --- Files that outlast the run ------------------------------------------------
// Tells the device that the file at path was just written or removed, so a device
// whose files live in memory (a browser tab) carries that to lasting storage soon;
// elsewhere nothing happens.
void keep_file(const char* path);

// --- Ending from outside -------------------------------------------------------
// True once the window was closed or SIGINT, SIGTERM or SIGHUP arrived; from then on
// the mouse reports the right button, keys read Escape and waits return at once, so
// every loop of the program unwinds to the menu tree, which then quits.
bool quit_requested();

// --- The pages and the palette as bytes ------------------------------------------
// For whatever reads or writes a whole page at once: the picture formats, the
// shell's kept canvas and time-lapse, the artwork program and the tests.
// The page's pixels, row-major from the top-left, page_size bytes (p clamped to 0..2).
const std::uint8_t* page_pixels(int p);
// The active page's pixels to write, laid out as page_pixels, for a picture reader
// that draws a whole picture at once; the next wait shows what it wrote.
std::uint8_t* page_pixels_to_write();
// The palette in force: 768 bytes of 6-bit red, green, blue.
const std::uint8_t* palette_in_force();
// The kit's drawing state: the active and shown pages, the drawing colour, and
// whether the mouse cursor is shown.
int active_page();
int visual_page();
std::uint8_t drawing_color();
bool cursor_shown();

// --- Running again in the same process -----------------------------------------
// The video mode, the mouse, its pacing and the close request as at program start
// (the text mode, display closed); the pages are left alone. For a process that
// runs the program more than once: each pass of a replay, each test.
void reset_kit();

}  // namespace duvo

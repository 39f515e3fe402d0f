// The program's memory, in one place: every buffer whose size is a choice rather
// than a fact of the screen is sized here, so nothing grows past what is named.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duvo {

// Undo and redo keep at most undo_depth steps in at most undo_budget_bytes of
// static storage; when either is reached, the oldest steps go first.
constexpr int undo_depth = 100;
constexpr std::size_t undo_budget_bytes = std::size_t{32} << 20;

// A PNG of at most png_widest x png_tallest pixels is read a row at a time into a
// row buffer of png_widest pixels; libpng may hold at most png_chunk_bytes for any
// one chunk and png_chunks_kept chunks besides the picture's own. Larger is refused.
constexpr std::uint32_t png_widest = 65535;
constexpr std::uint32_t png_tallest = 65535;
constexpr std::size_t png_chunk_bytes = 1024 * 1024;
constexpr std::uint32_t png_chunks_kept = 256;
// A PNG is written with libpng's and zlib's memory in one static arena: zlib's
// window, hash and pending output with the 64 KiB chunk buffer and libpng's own
// structures take about 460 KiB, the rows of a picture png_widest wide 64 KiB more.
constexpr std::size_t png_write_arena_bytes = 768 * 1024;

// A GIF's first frame of at most gif_widest x gif_tallest pixels (its screen too) is
// read a row at a time into a row buffer of gif_widest indices, from a read buffer
// of file_read_buffer_bytes; giflib holds only its fixed decoder, the screen's and
// the frame's colour tables and one extension block (at most 255 bytes) at a time,
// and the reader the data of duvo's index block (gif_index_block_most at most).
// At most gif_records_before_frame records (extensions) may come before the first
// frame. Larger is refused.
constexpr std::uint32_t gif_widest = 65535;
constexpr std::uint32_t gif_tallest = 65535;
constexpr std::uint32_t gif_records_before_frame = 4096;
// A first frame of up to gif_whole_frame_pixels is decoded whole into a buffer of
// that many indices (duvo's own LZW decoder copies each string from where it came
// out), a larger one a row at a time as above.
constexpr std::size_t gif_whole_frame_pixels = 128 * 1024;
// The time-lapse keeps the best way of coding a frame found so far, and the one
// being weighed, in two buffers of this many bytes; a longer one is coded again.
constexpr std::size_t gif_kept_frame_bytes = 64 * 1024;
// A GIF saved with a table of only the colours used is coded from its indices so
// renumbered, this many pixels at a time.
constexpr std::size_t gif_dense_chunk_pixels = 4096;

// Distinct colours remembered by the nearest-colour search (a power of two).
constexpr std::uint32_t colour_cache_slots = 1u << 17;

// Canvases kept at the way out: the newest kept_canvas_limit stay in the state
// directory, older ones are removed; finding them holds that many names' orders.
constexpr int kept_canvas_limit = 20;

// In the web page the canvas is also kept after every step; the page writes it on to
// the browser's storage within kept_canvas_sync_ms of the step, steps that come
// quicker sharing one write.
constexpr int kept_canvas_sync_ms = 1000;
// Inside a tool no step ends, so the page itself copies the canvas as it stands to
// a synchronous store at most every web_canvas_copy_ms while it is painted on, and
// whenever the tab is hidden, frozen or closed.
constexpr int web_canvas_copy_ms = 3000;
// The page refuses a save (and a file brought in) once the browser's storage has
// less room left than web_storage_reserve_bytes (the largest PCX of the canvas,
// with room to spare), or once a write to it has failed for want of room; a file
// brought into the page is at most web_file_limit_bytes.
constexpr std::size_t web_storage_reserve_bytes = std::size_t{1} << 20;
constexpr std::size_t web_file_limit_bytes = std::size_t{8} << 20;

// The record of each run (a session): written and read a block at a time, a block
// at most session_block_bytes; one run records at most session_bytes_limit, then
// stops recording (the painting goes on); the newest session_limit stay, and older
// ones go while the sessions together take more than sessions_dir_bytes_limit.
constexpr std::size_t session_block_bytes = 192 * 1024;
constexpr std::uint64_t session_bytes_limit = std::uint64_t{64} << 20;
constexpr int session_limit = 20;
// A hand resting (a finger, a pen or a button held still) adds at most this many
// bytes a second to the record: it grows with input and time, never with how often
// a wait is asked.
constexpr std::uint64_t record_resting_bytes_a_second = 400;
constexpr std::uint64_t sessions_dir_bytes_limit = std::uint64_t{256} << 20;
// Dated files (kept canvases, sessions) listed in one look at their directory, the
// newest first: their limits and a few runs over them.
constexpr int dated_files_seen = 4 * session_limit;
static_assert(dated_files_seen >= kept_canvas_limit &&
                  dated_files_seen >= session_limit,
              "every dated file kept is seen");

// The PCX writer gathers its header, rows and palette in a buffer of this many
// bytes, handed to its sink when the next row might not fit.
constexpr std::size_t pcx_encode_buffer_bytes = 8 * 1024;

// Picture files are read and written through buffers of this many bytes.
constexpr std::size_t file_read_buffer_bytes = 16 * 1024;
constexpr std::size_t file_write_buffer_bytes = 16 * 1024;

// A finger's press waits this long before it is the left button, so that a second
// finger landing with it makes a right-button click with no paint; a finger held
// still is the left button once it has passed, and goes on painting. A finger that
// moves more than touch_slop page pixels first is the left button at once, from
// where it came down.
constexpr std::uint64_t touch_hold_us = 100000;
constexpr int touch_slop = 3;

// Pointer events the page keeps between two looks of the program (moves of one
// pointer in a row are merged); past it the page lets go of every button instead.
constexpr int web_pointer_event_capacity = 64;

// The buttons of the strip shown that the program tells a device (whose keys, switch
// or pad walk them): at most this many, left to right.
constexpr int strip_buttons_told = 32;

}  // namespace duvo

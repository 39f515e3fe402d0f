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

// Distinct colours remembered by the nearest-colour search (a power of two).
constexpr std::uint32_t colour_cache_slots = 1u << 17;

// Canvases kept at the way out: the newest kept_canvas_limit stay in the state
// directory, older ones are removed; finding them holds that many names' orders.
constexpr int kept_canvas_limit = 20;

// The record of each run (a session): written and read a block at a time, a block
// at most session_block_bytes; one run records at most session_bytes_limit, then
// stops recording (the painting goes on); the newest session_limit stay, and older
// ones go while the sessions together take more than sessions_dir_bytes_limit.
constexpr std::size_t session_block_bytes = 192 * 1024;
constexpr std::uint64_t session_bytes_limit = std::uint64_t{64} << 20;
constexpr int session_limit = 20;
constexpr std::uint64_t sessions_dir_bytes_limit = std::uint64_t{256} << 20;

// Picture files are read and written through buffers of this many bytes.
constexpr std::size_t file_read_buffer_bytes = 16 * 1024;
constexpr std::size_t file_write_buffer_bytes = 16 * 1024;

}  // namespace duvo

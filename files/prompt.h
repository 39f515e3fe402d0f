// The file-name prompt: an overtype editor of file_name over the canvas.
#pragma once

namespace duvo {

// Shows a panel titled prompt_title on the overlay page and edits file_name until
// Enter with a non-empty name or Escape (prompt_cancelled := 1). Expects the cursor
// hidden and prompt_cancelled 0; leaves the canvas shown, the overlay page all 0 and
// the drawing colour current_color.
void prompt_file_name();

}  // namespace duvo

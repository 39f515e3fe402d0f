// The file menu's load, save and clear commands.
#pragma once

namespace duvo {

// Prompts for a name and draws that PCX picture on the canvas in the palette in
// force; on a failure the message stands in the name field and the prompt returns.
void load_picture();
// Prompts for a name and writes the canvas as a PCX picture; on a failure
// "not saved..." stands in the name field and the prompt returns.
void save_picture();
// Fills the whole canvas with current_color.
void clear_canvas();

}  // namespace duvo

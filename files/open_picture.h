// Opening a picture named outside the prompt: on the command line or dropped onto
// the window.
#pragma once

namespace duvo {

// Draws the picture at path onto the canvas as the load command would; the name
// field then holds the path's last component when it fits its 12 characters, or
// the load's failure message. True when the picture was drawn, which is then the
// saved state.
bool open_named_picture(const char* path);

}  // namespace duvo

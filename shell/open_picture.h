// Opening a picture named outside the prompt: on the command line or dropped onto
// the window.
#pragma once

namespace duvo {

// Draws the picture at path onto the canvas as the load command would; the name
// field then holds the path's last component when it fits its 12 characters, or
// the load's failure message. A picture drawn counts as saved and names the window.
// True when the picture was drawn.
bool open_named_picture(const char* path);

}  // namespace duvo

// The window's title says what is in hand: "duvo" at start, "NAME – duvo" once a
// picture is loaded or saved, and a "*" in front while there are unsaved changes
// ("*untitled – duvo" before any name).
#pragma once

namespace duvo {

// The picture now in hand came from, or went to, the file at path; its last
// component names the window.
void name_picture(const char* path);
// No picture named: the window is untitled again.
void forget_picture_name();
// Names the window for the canvas as it stands, when that differs from the title
// last shown.
void show_window_title();

}  // namespace duvo

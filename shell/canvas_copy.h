// A copy of the canvas asked for from outside (the web page's Copy): the picture as
// painted, written to the path asked for in the format its name gives.
#pragma once

namespace duvo {

// Writes the canvas, with the rows under an open strip put back, to path as a save
// would (PNG by its name, else PCX), without naming it the picture's file, then
// tells the device (keep_file) whether or not it was written; nothing of the saved
// state or the undo steps changes. Expects a menu waiting.
void copy_canvas(const char* path);

}  // namespace duvo

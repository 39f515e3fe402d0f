// The colour picker: the painting colour is picked from the palette panel or from
// any pixel of the picture.
#pragma once

namespace duvo {

// Shows the canvas with the palette panel and a swatch on the overlay page; while
// the left button is held, the pixel under the pointer becomes current_color. Returns
// on the right button with the canvas shown and the overlay page all 0.
void pick_color();

}  // namespace duvo

// Everything a run starts from, put back: for a new run in the same process (the
// page starting again, each test).
#pragma once

namespace duvo {

// Puts every global back to its value at program start, and forgets what the
// program keeps beside them: the open strip, the undo steps, the picture's name.
void reset_globals();

}  // namespace duvo

// What a time-lapse must never write its GIF over: its own source, any session file
// or kept canvas, and the program's two picture files.
#pragma once

namespace duvo {

// Why the time-lapse of source may not be written at out, as the end of "will not
// write over OUT: it is ..."; nullptr when it may. A file is the same through any of
// its names, symbolic or hard links: it is known by its device and inode.
const char* timelapse_out_refusal(const char* out, const char* source);

}  // namespace duvo

// What a device's wait does next, once it has taken the input that came: the rule
// the window, the page and the scripted device share, so none of them can spin.
#pragma once

#include <cstdint>

#include "devices/hands_free_pointer.h"
#include "devices/pointer_interpreter.h"

namespace duvo {

struct wait_step {
  bool ends;            // the wait returns now
  bool by_input;        // it ends on input that came, not on its time
  std::uint64_t until;  // else it sleeps until then, or until new input comes
};

// One round of a wait for until_us at now_us: a finger whose hold time has come is
// new input once (and the left button from then on); input ends a wait that input
// wakes, and the time ends any. Otherwise the wait sleeps until its time, or until
// the waiting finger's hold time when input wakes it. input_seen is the device's
// "input came since the last wait ended", taken when it ends the wait.
wait_step next_wait_step(pointer_interpreter& p, bool& input_seen, std::uint64_t now_us,
                         std::uint64_t until_us, bool input_wakes);
// The same with the hands-free pointer beside the fingers: what it has come due (a
// held arrow's step, a dwell's click, a scan's step) is input once, and a wait that
// input wakes sleeps no later than its next due time.
wait_step next_wait_step(pointer_interpreter& p, hands_free_pointer& h,
                         bool& input_seen, std::uint64_t now_us, std::uint64_t until_us,
                         bool input_wakes);

}  // namespace duvo

// The devices' shared wait rule.
#include "devices/wait_rule.h"

#include <algorithm>

namespace duvo {

wait_step next_wait_step(pointer_interpreter& p, bool& input_seen, std::uint64_t now_us,
                         std::uint64_t until_us, bool input_wakes) {
  if (settle_pointer(p, now_us)) input_seen = true;
  if (input_wakes && input_seen) {
    input_seen = false;
    return {true, true, now_us};
  }
  if (now_us >= until_us) return {true, false, now_us};
  // Settled above, a finger still waiting is due later than now: never a spin.
  const std::uint64_t due = pointer_due_us(p);
  if (input_wakes && due > now_us) return {false, false, std::min(until_us, due)};
  return {false, false, until_us};
}

wait_step next_wait_step(pointer_interpreter& p, hands_free_pointer& h,
                         bool& input_seen, std::uint64_t now_us, std::uint64_t until_us,
                         bool input_wakes) {
  if (advance_hands_free(h, now_us)) input_seen = true;
  wait_step step = next_wait_step(p, input_seen, now_us, until_us, input_wakes);
  // Advanced above, what the source has due is later than now: never a spin.
  const std::uint64_t due = hands_free_due_us(h);
  if (!step.ends && input_wakes && due > now_us) step.until = std::min(step.until, due);
  return step;
}

}  // namespace duvo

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

}  // namespace duvo

// Undo and redo: every step the canvas took, kept as what it changed (the changed
// rectangle, compressed) in a fixed budget of static storage.
#pragma once

#include <cstddef>

#include "state/budgets.h"

namespace duvo {

// The steps kept: at most undo_depth, in at most undo_budget_bytes
// (state/budgets.h); when either is reached, the oldest steps go first.

// The canvas as it stands is where the next step starts. Expects the canvas page
// active and no strip over it.
void begin_step();
// Records what changed on the canvas since begin_step as one step, and drops the
// steps that could have been redone. A canvas that did not change records nothing.
// True when a step was recorded.
bool end_step();

// Puts the canvas back as it was before the last step done, or gives back what the
// next undone step made. Expect the canvas page active, the cursor hidden and no
// strip over the canvas; false (and nothing changed) when there is no such step.
bool undo_step();
bool redo_step();
bool can_undo();
bool can_redo();

// Forgets every step.
void clear_undo_history();
// The steps kept, and the bytes their changes take.
int undo_steps_kept();
std::size_t undo_history_bytes();
// For tests and benchmarks: keeps the steps within the first bytes of the budget
// (never less than one whole-page step needs), and forgets every step.
void limit_undo_budget(std::size_t bytes);

}  // namespace duvo

// The host's own mapping of a pad snapshot to one poll's input, for when no
// pad-to-game hook is installed. The records themselves live with the
// runtime, which copies them into its context.
#pragma once

#include "runtime/input_state.h"

namespace velora::runtime {

// The mapping used when the host has no pad-to-game hook: builds the state
// from the snapshot alone. `mode` is the current game mode.
void default_input_state(const PadSnapshot& snapshot, unsigned mode, bool pad_present, bool host_failed,
                         platform::NativeInputState& state);

}  // namespace velora::runtime

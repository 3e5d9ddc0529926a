// The input configuration screen (init 0x4D7E00, control 0x4D7FB0, display
// 0x4D6A60, leave 0x4D6E50), which lives inside the title widgets: the
// frontend installs the runner as the widgets' configuration service.
#pragma once

#include <cstdint>

namespace velora::platform {

class FrontendTitleWidgets;

// Runs screen routine `routine` with the context (`context`, a
// NativeRuntimeContext) as user data; true when handled, with the routine's
// eax in `result`. The screen's bodies are not built yet: every routine is
// reported as a missing service and answered false with `result` 0, so the
// caller records the routine as not ported.
bool native_pc_input_config_runner(void* context, unsigned routine, FrontendTitleWidgets& widgets,
                                   unsigned& result);

}  // namespace velora::platform

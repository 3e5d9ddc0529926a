#include "input/pc_input_config.h"

#include "runtime/service_hole.h"

namespace velora::platform {

bool native_pc_input_config_runner(void*, unsigned, FrontendTitleWidgets&, unsigned& result) {
    result = 0;
    driving::service_hole("native_pc_input_config_runner", "input configuration screen");
    return false;
}

}  // namespace velora::platform

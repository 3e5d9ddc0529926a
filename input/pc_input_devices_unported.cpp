// The input devices are not built yet: each entry point reports itself once
// and answers as an unported routine does (nothing done, zero answers).
#include "input/pc_input_devices.h"

#include "runtime/service_hole.h"

namespace velora::platform {

std::uint8_t* native_pc_input_record(NativeRuntimeContext&) {
    driving::service_hole("native_pc_input_record", "native rewrite");
    return nullptr;
}

void native_pc_input_set_pad(NativeRuntimeContext&, const PcDirectInputPad&) {
    driving::service_hole("native_pc_input_set_pad", "native rewrite");
}

NativePcInputStats native_pc_input_stats() { return {}; }

std::uint32_t native_pc_input_update_406fa0(NativeRuntimeContext&, PcInputDevice&) {
    driving::service_hole("native_pc_input_update_406fa0", "native rewrite");
    return 0;
}

}  // namespace velora::platform

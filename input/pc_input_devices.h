// The emulated input devices as the frame's input step reaches them.
// Declarations of what the runtime uses; the input subsystem fills them in.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/input_state.h"

namespace velora::platform {

struct NativeRuntimeContext;

// The emulated input device's record (with the word at 0x1D0 that the input
// step tests, kPcInputRecordBytes long), or null while the device does not
// exist.
std::uint8_t* native_pc_input_record(NativeRuntimeContext& context);

void native_pc_input_set_pad(NativeRuntimeContext& context, const PcDirectInputPad& pad);

NativePcInputStats native_pc_input_stats();

// Fills the device record; 1 when the device state changed.
std::uint32_t native_pc_input_update_406fa0(NativeRuntimeContext& context, PcInputDevice& device);

}  // namespace velora::platform

// The emulated input devices as the frame's input step reaches them.
// Declarations of what the runtime uses; the input subsystem fills them in.
#pragma once

#include <cstdint>
#include <string>

#include "app/input_state.h"

namespace velora::platform {

struct NativeRuntimeContext;

// The emulated input device's record (with the word at 0x1D0 that the input
// step tests), or null while the device does not exist.
std::uint8_t* native_pc_input_record(NativeRuntimeContext& context);
// Size of that record in bytes.
inline constexpr std::size_t kPcInputRecordBytes = 0x1D4;

void native_pc_input_set_pad(NativeRuntimeContext& context, const PcDirectInputPad& pad);

struct NativePcInputStats {
    std::uint64_t updates = 0;
    std::string text;
};
NativePcInputStats native_pc_input_stats();

// Fills the device record; 1 when the device state changed.
std::uint32_t native_pc_input_update_406fa0(NativeRuntimeContext& context, PcInputDevice& device);

}  // namespace velora::platform

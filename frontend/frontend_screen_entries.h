// The native virtual entries of the car select, transmission select, music
// select and showroom: slot 0, 4, 8, 12, 16, or the screen's constructor
// address. Each works over the context's records of its screen.
#pragma once

#include <cstdint>

namespace velora::platform {

struct NativeRuntimeContext;

// Constructor 0x4C8DE0; default refusal 0x4C9290.
std::uint32_t native_car_select_virtual(NativeRuntimeContext& context, unsigned slot);
// Constructor 0x4DD410; default refusal 0x4DD4A0.
std::uint32_t native_transmission_virtual(NativeRuntimeContext& context, unsigned slot);
// Constructor 0x4C9A90; default refusal 0x4C9C20.
std::uint32_t native_music_virtual(NativeRuntimeContext& context, unsigned slot);
// Constructor 0x4D4230; default refusal 0x4D5880.
std::uint32_t native_showroom_virtual(NativeRuntimeContext& context, unsigned slot);

}  // namespace velora::platform

// The native virtual entries of the car select, transmission select, music
// select and showroom: slot 0, 4, 8, 12, 16, or the screen's constructor
// address. Each works over the context's records of its screen, catches a
// standard error from its screen and answers it as a failed slot.
//
// Also the external calls those screens make by x86 address: the vehicle
// menu's (`menu_external`), the showroom's (`showroom_external`) and the
// vehicle preview's (`preview_call`). Each takes the context as user data
// and answers true when it answered the routine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/bytes.h"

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

// The vehicle menu's calls: 0x48B130, 0x48B150, 0x48B190 (the start-owned
// calls), 0x48CA30 (window suspend on `view`, at least 4,784 bytes),
// 0x4C50D0, 0x4C50F0, 0x4C5100 and 0x4C5110 (the float transition).
bool menu_external(void* user, std::uint32_t x86, const std::uint32_t* args, std::size_t count,
                   driving::Bytes view);
// The showroom's calls: the transition's four as above, 0x42E020, 0x401000
// and 0x401030 (music), 0x416420 (save the active licence).
bool showroom_external(void* user, std::uint32_t x86, const std::uint32_t* args, std::size_t count);
// The vehicle preview's calls: 0x40EC60, 0x440110, 0x4401D0, 0x440330,
// 0x44A1A0, 0x44C3D0, 0x4F2210, 0x49A650, 0x44C0D0 and 0x44C0A0.
bool preview_call(void* user, std::uint32_t x86, const std::uint32_t* args, std::size_t count);

}  // namespace velora::platform

// What the native runtime uses of the race end: the race-end mode work and
// its state. Declarations; the race-end subsystem fills them in.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "bridge/pc_matrix_stack.h"
#include "runtime/mode_state.h"

namespace velora::platform {

struct NativeRuntimeContext;

// The race end's state as the runtime reaches it.
class NativeRaceEnd {
public:
    std::uint32_t result = 0;       // written for the game routine 0x4EDCE0
    std::uint32_t selection[2] = {};
    std::uint32_t showroom = 0;
    std::uint32_t start_word = 0;
    std::uint8_t start_byte = 0;
    // The showroom's price table in miles, one per item: 10 x i for item i
    // until the miles file's PRICES records replace entries.
    std::array<std::uint32_t, 207> prices = default_prices();

    static constexpr std::array<std::uint32_t, 207> default_prices() {
        std::array<std::uint32_t, 207> p{};
        for (std::uint32_t i = 0; i < p.size(); ++i) p[i] = 10 * i;
        return p;
    }
};
// Created on first use.
NativeRaceEnd& native_race_end(NativeRuntimeContext& context);

// True for the race and result modes: 1 to 5, 7 to 12, 19 to 31 and 33 to 36.
bool native_race_end_mode_active(std::uint32_t mode);

// The race-end module's work for one phase of a race-end mode.
void native_race_end_mode(NativeRuntimeContext& context, std::uint32_t mode, std::uint32_t routine,
                          NativeModePhase phase);

// One status text of the race end; empty until the race end keeps one.
std::string native_race_end_status(const NativeRuntimeContext& context);

// Initialises the race end's distance records.
void native_race_end_miles_init(NativeRuntimeContext& context);

// The race-end camera (0x4874A0).
void native_race_end_camera_4874a0(NativeRuntimeContext& context, driving::PcMatrixStack& stack);

}  // namespace velora::platform

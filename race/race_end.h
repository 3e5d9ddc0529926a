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
    // The race end's state word; game routine 0x45AEE0 compares it with 2.
    std::uint32_t state = 0;
    // The showroom's price table in miles, one per item: 10 x i for item i
    // until the miles file's PRICES records replace entries.
    std::array<std::uint32_t, 207> prices = default_prices();

    static constexpr std::array<std::uint32_t, 207> default_prices() {
        std::array<std::uint32_t, 207> p{};
        for (std::uint32_t i = 0; i < p.size(); ++i) p[i] = 10 * i;
        return p;
    }
    // The 32-bit entries that 0x452DB0 and 0x452E30 copy into the selection
    // words; zero until the race end fills them.
    static constexpr std::uint32_t kSelectionEntries = 2832;
    std::array<std::uint32_t, kSelectionEntries> selection_table{};
    // The race end's 384-byte state block at guest 0x638DF0, which the race
    // effects map; zero until the race end fills it.
    std::array<std::uint8_t, 384> block_638df0{};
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

// What the race start sets in the race end. The start word is the network
// player count byte the start's enter hands over; the arcade vehicle init
// reads it with the start byte, which the start's loading step (step 2)
// clears so that no flag of an earlier race reaches the new one.
void native_race_end_set_start(NativeRuntimeContext& context, std::uint32_t start_word);
void native_race_end_clear_start_byte(NativeRuntimeContext& context);

// Selection word `which` (0 or 1) := entry `index` of the selection table;
// false, and nothing changed, when the index lies outside the table or
// `which` names no selection word.
bool native_race_end_select(NativeRuntimeContext& context, std::uint32_t which, std::uint32_t index);

// The race-start camera (0x4871A0) of kind 10 to 14.
void native_race_start_camera_4871a0(NativeRuntimeContext& context, std::uint32_t kind);

// Binds a sprite-animation bank to the frontend sprites; false, with
// `error` (when given) set, when it could not.
bool native_sprani_bind_bank(NativeRuntimeContext& context, std::uint32_t bank, std::string* error);

// The race-end camera (0x4874A0).
void native_race_end_camera_4874a0(NativeRuntimeContext& context, driving::PcMatrixStack& stack);

}  // namespace velora::platform

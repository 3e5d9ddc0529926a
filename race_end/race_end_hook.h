// The race end's call hook: every game routine a race-end rewrite, or
// translated code reached from it, calls by address. Its rows answer about
// 350 addresses; the rest go to the race manager, the guest C runtime and
// the bulk translation set, and are refused when none has them.
#pragma once

#include <cstdint>
#include <span>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"

namespace velora::platform {

struct NativeRuntimeContext;
class NativeRaceEnd;

// What one run's hook reaches, all owned elsewhere.
struct RaceEndHookFrame {
    NativeRuntimeContext* context = nullptr;
    NativeRaceEnd* end = nullptr;
    PcRaceMemory* memory = nullptr;
    driving::PcMatrixStack* stack = nullptr;
    const PcCallService* service = nullptr;
    PcRaceContext* race = nullptr;
    bool lan = false;
};

// Answers one call: its row, else the fallbacks in order, else EndUnported
// "race end: PC service not ported" at the callee.
std::uint32_t race_end_hook(RaceEndHookFrame& frame, const PcRaceCall& call);

// The addresses the rows answer, ascending, each once.
std::span<const std::uint32_t> race_end_hook_addresses();
// Whether the row of `x86` is a stand-in for a rewrite not built yet.
bool race_end_hook_row_is_standin(std::uint32_t x86);

// The volume of 0x427AA0 as a float: 0.9, or the race-sound volume when the
// two low bits of the sound flags are 2, plus the sound's offset, clamped to
// 0..1.
float race_end_volume_427aa0(std::uint8_t sound_flags, float race_volume, std::uint32_t sound);

// The LAN start-up unpack (0x457A60) over the run's memory.
void lan_startup_unpack_457a60(RaceEndHookFrame& frame);

}  // namespace velora::platform

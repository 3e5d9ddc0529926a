// What the race end's call service asks, in order, for a game routine its
// call hook does not answer: the race manager, the guest C runtime on the
// traffic runtime's heap, the bulk translation set. Held in one record so a
// test can stand fakes in for them.
#pragma once

#include <cstdint>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"

namespace velora::platform {

struct NativeRuntimeContext;

struct RaceEndFallbacks {
    bool (*manager)(NativeRuntimeContext& context, const PcRaceCall& call, std::uint32_t& out) = nullptr;
    bool (*crt)(NativeRuntimeContext& context, PcRaceMemory& memory, const PcRaceCall& call,
                std::uint32_t& out) = nullptr;
    bool (*bulk_has)(std::uint32_t x86) = nullptr;
    std::uint32_t (*bulk_run)(PcRaceMemory& memory, const PcCallService& service, const PcRaceCall& call,
                              driving::PcMatrixStack* stack, std::uint32_t* seed,
                              const TranslatedModule* next) = nullptr;
};

// The process's fallbacks, the real ones until a test replaces them.
RaceEndFallbacks& race_end_fallbacks();

}  // namespace velora::platform

// The title widgets' pause service (native_title_pause_service, declared
// with the frontend glue): the game routines the title menus reach while
// they pause, leave or rate, answered by x86 address over the frontend
// state and its attached context.
#pragma once

#include <cstdint>

namespace velora::platform {

struct NativeRuntimeContext;
struct NativeEventFunction36State;

// The neighbours the pause service reaches: the frontend owner call, the
// network play's routines and memory, the race manager and the race end's
// copy of the LAN records. A null member refuses the routine that needs it.
struct TitlePauseCalls {
    unsigned (*owner_call)(NativeRuntimeContext& context, unsigned routine, unsigned self, const unsigned* args,
                           unsigned long count, unsigned& out) = nullptr;
    unsigned (*network_invoke)(NativeRuntimeContext& context, std::uint32_t routine, std::uint32_t self,
                               const std::uint32_t* args, unsigned long count, std::uint32_t& out) = nullptr;
    std::uint32_t (*network_u32)(std::uint32_t address) = nullptr;
    std::uint8_t (*network_u8)(std::uint32_t address) = nullptr;
    void (*network_put32)(std::uint32_t address, std::uint32_t value) = nullptr;
    unsigned (*race_manager_call)(NativeRuntimeContext& context, std::uint32_t routine, const std::uint32_t* args,
                                  unsigned long count, std::uint32_t& out, bool mapped) = nullptr;
    bool (*race_end_byte)(NativeRuntimeContext& context, std::uint32_t address, std::uint8_t& out) = nullptr;
};

// The program's own neighbours.
TitlePauseCalls title_pause_calls();

// native_title_pause_service over the given neighbours: 1 when served, with
// the routine's answer in `out` (0 on entry). A null state answers 0.
unsigned title_pause_service(NativeEventFunction36State* state, unsigned routine, unsigned index, unsigned value,
                             unsigned& out, const TitlePauseCalls& calls);

}  // namespace velora::platform

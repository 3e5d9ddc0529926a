// What the native runtime uses of the race area; the race manager's record
// is held by the context (runtime/race_records.h). Declarations; the race
// subsystems fill them in.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "runtime/race_records.h"

namespace velora::platform {

struct NativeRuntimeContext;

// The race area's runtime; the native runtime reads its sets of loaded and
// failed resource ids.
class NativeRaceAreaRuntime {
public:
    std::set<std::uint32_t> loaded_resources;
    std::set<std::uint32_t> failed_resources;
    // The race area's guest memory map; made by native_race_area_memory.
    PcRaceMemory memory;
    bool memory_mapped = false;
    // The three road blocks (lent at 0x804480, 0x800DA8, 0x80A670): the
    // main road's six lane tables, the middle block, the branch road's
    // twelve. Zero (no lane table) until the race area loads them.
    std::array<std::vector<std::uint8_t>, 3> road_blocks{std::vector<std::uint8_t>(24864),
                                                         std::vector<std::uint8_t>(8288),
                                                         std::vector<std::uint8_t>(21648)};
    // Two words of each of the three road descriptors, in guest order
    // (lent at 0x84D6C0), and the block lent at 0x6A5DC4.
    std::array<std::uint32_t, 6> road_words{};
    std::array<std::uint8_t, 24> block_6a5dc4{};
};
// The race area runtime, created on first use.
NativeRaceAreaRuntime& native_race_area(NativeRuntimeContext& context);

// The race area's guest memory map (the host reads guest 0x799D18 through
// it and writes the goal course through it). Until the race area is built
// it maps the context's own guest blocks only.
PcRaceMemory& native_race_area_memory(NativeRuntimeContext& context);

// The race area's resource sets: whether `id` is loaded, and admitting it
// (loaded from now on, no longer failed).
bool native_race_area_resource_loaded(NativeRuntimeContext& context, std::uint32_t id);
void native_race_area_resource_admit(NativeRuntimeContext& context, std::uint32_t id);

// The race area's time table of a kind (0x44C020).
void race_time_table_44c020(NativeRuntimeContext& context, std::uint32_t kind);

// The road-table loader: its reset (0x46FC30) and one step of it (0x46FE50),
// which may throw.
std::uint32_t native_race_road_tables_46fc30(NativeRuntimeContext& context, std::uint32_t a);
std::uint32_t native_race_road_tables_46fe50(NativeRuntimeContext& context, std::uint32_t a, std::uint32_t b);

// One status line each of the race area and the race manager; empty until
// those modules are built.
std::string native_race_area_status(const NativeRuntimeContext& context);
std::string native_race_manager_status(const NativeRuntimeContext& context);

}  // namespace velora::platform

// What the native runtime uses of the race area and the race manager.
// Declarations; the race subsystems fill them in.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>

namespace velora::platform {

struct NativeRuntimeContext;

// The race area's runtime; the native runtime reads its sets of loaded and
// failed resource ids.
class NativeRaceAreaRuntime {
public:
    std::set<std::uint32_t> loaded_resources;
    std::set<std::uint32_t> failed_resources;
};
// The race area runtime, created on first use.
NativeRaceAreaRuntime& native_race_area(NativeRuntimeContext& context);

// The race manager; its first 944 bytes are the game's race-manager block at
// guest 0x7D3650.
struct NativeRaceManager {
    std::array<std::uint8_t, 944> block_7d3650{};
};

}  // namespace velora::platform

// What the native runtime uses of the robots: the robots' state held in the
// context and the character-data load of the title mode. Declarations; the
// robots subsystem fills them in.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "race/race_ghosts.h"

namespace velora::platform {

struct NativeRuntimeContext;

struct PcRaceRobotState {
    std::vector<std::uint8_t> blocks[4];  // 1,284, 1,328, 3,248 and 1,688 bytes once constructed
};

// The robots' four guest heap bases.
struct RobotHeap {
    std::array<std::uint32_t, 4> bases{};  // 0x70000000, 0x71000000, 0x72000000, 0x73900000
};

struct NativeRobMotionTables {};

struct NativeRaceRobots {
    PcRaceMemory memory;
    RobotHeap heap;
    NativeRobMotionTables motion;
    PcRaceRobotState robots;
    PcGhostState ghosts;
    std::array<float, 2> extent{};  // 2608.0 and -2608.0 in a fresh context
    std::uint32_t selected = 0;     // 0xFFFFFFFF in a fresh context
    std::uint32_t chr_load_count = 0;
};

// Loads the robot character data (game routine 0x488B80) and counts the load.
void native_rob_chr_load_488b80(NativeRuntimeContext& context);

}  // namespace velora::platform

// The race modules' records that the context holds in place and maps at
// the game's addresses. They live with the context, below the race
// folder, so the context can hold them without reaching up; the race
// modules include them through their own headers and fill them in.
#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bridge/pc_race_memory.h"

namespace velora::platform {

// The race manager; its first 944 bytes are the game's race-manager block at
// guest 0x7D3650.
struct NativeRaceManager {
    std::array<std::uint8_t, 944> block_7d3650{};
};

// The game's car world; its first member is the 8,192-byte car block that
// the game keeps at guest 0x7DE418.
struct RaceCarWorld {
    std::array<std::uint8_t, 8192> car_block_7de418{};
    std::string name;
    std::map<std::uint32_t, std::uint32_t> cars;
};

// The race sound's state, with its work buffer (99,728 bytes once built).
struct NativeRaceSound {
    std::vector<std::uint8_t> buffer;
    // Installed by the host: whether its audio output is open; plays a
    // sound command (true when the id, the low 11 bits, is at most 576 and
    // its effect buffer holds samples; false when the host cannot pump its
    // audio); stops the menu sound effects.
    std::function<bool()> audio_ready;
    std::function<bool(std::uint32_t command)> play;
    std::function<void()> clear_all;
};

struct NativeRaceEffectsState {
    std::uint32_t selected = 0;  // 0xFFFFFFFF in a fresh context
    std::uint8_t enabled = 0;    // 1 in a fresh context
};

// The particle state, constructed in place in the context.
struct PcParticleState {};

// The ghost state held in place in the robots' part of the context.
struct PcGhostState {
    std::vector<std::uint8_t> blocks[2];  // 13,496 and 52 bytes once constructed
};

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

// The race modules' runtimes, created on first use by their accessors in
// the race folder; the context holds them by pointer only.
class NativeRaceAreaRuntime;
class NativeSprite2d;
class NativeRaceHudRuntime;
class NativeGhostRuntime;
class NativeRaceEnd;
class NativeRaceTraffic;

}  // namespace velora::platform

// The robots' swing chains: strings of point masses hanging from a bone,
// built from the character's swing data, settled in their rest pose and
// stepped once a frame; every joint then gets a matrix along its link.
#pragma once

#include <cstdint>

#include "bridge/translated_bridge.h"
#include "runtime/race_records.h"

namespace velora::platform {

inline constexpr std::uint32_t kRobotChainRecords = 0x85A7B8;  // 16 x 32 bytes per robot slot
inline constexpr std::uint32_t kRobotJointMatrices = 0x858710;  // 2,048 bytes per robot slot

// x86 0x514E80: clears the robot's 16 chain records and frees their joints.
void rob_dangle_reset_514e80(PcRaceMemory& memory, RobotHeap& heap, std::uint32_t work);
// x86 0x514F60: builds the robot's chains from its swing data and settles
// them. A joint block the robot heap cannot give raises "rob dangle: 580253
// returned NULL (the PC writes through it)".
void rob_dangle_init_514f60(PcRaceContext& ctx, RobotHeap& heap, std::uint32_t work, std::uint32_t motion);
// x86 0x515040: one step of every chain of the robot whose bone exists.
void rob_dangle_ctrl_515040(PcRaceContext& ctx, std::uint32_t work, std::uint32_t motion);
// x86 0x522620: one step of the chain record at `chain`, the chain bone's
// matrix current.
void rob_dangle_step_522620(PcRaceContext& ctx, std::uint32_t chain);
// x86 0x401790: pulls the point at guest `point` back to at most `length`
// from the point at guest `anchor`.
void pc_limit_401790(PcRaceMemory& memory, std::uint32_t point, std::uint32_t anchor, float length);

}  // namespace velora::platform

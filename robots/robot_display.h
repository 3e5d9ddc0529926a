// The robot display: one display record per robot (face morph, face
// parts, hands), and the draw of a robot's skinned body, rigid parts,
// hands, ground disc and extra object through the scene renderer's
// routines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "runtime/race_records.h"

namespace velora::platform {

inline constexpr std::uint32_t kRobDispState = 0x8573D0, kRobDispStateBytes = 1328;
inline constexpr std::uint32_t kRobDispRecords = 0x8577D8, kRobDispRecordBytes = 96;
inline constexpr std::uint32_t kRobDispScratch = 0x7FFE0000, kRobDispScratchBytes = 1376;
inline constexpr std::uint32_t kRobDispRdata = 0x5E62F0, kRobDispRdataBytes = 2128;
inline constexpr std::uint32_t kRobChrPaths = 0x5C09C0, kRobChrPathsBytes = 448;
inline constexpr std::uint32_t kRobDangleData = 0x7134E0, kRobDangleDataBytes = 712;
inline constexpr std::uint32_t kRobJointMatrices = 0x858710;

// The display state block (0x8573D0) over the bytes the robots module owns.
struct PcRobDispState {
    std::vector<std::uint8_t>& bytes;
    // Records 0 to 2 from the read-only data, their models looked up in
    // `db` (empty when the robots module first maps).
    void construct_595430(PcObjectDb& db);
};

// A hand table row: flags bit 0 set means left and right are addresses of
// model names, else model handles.
struct HandEntry {
    std::uint32_t flags, left, right;
};
// Closed and open hands of kinds 5 to 19.
extern const HandEntry HandsGu513a30[15];
extern const HandEntry HandsPa513ba0[15];

// A name of the display's read-only data.
std::string rdata_string(std::uint32_t address);
// Maps RobDispRdata, RobChrPaths and RobDangleData read-only.
void rob_disp_map_rdata(PcRaceMemory& memory);

void rob_disp_init_514bf0(PcRaceContext& ctx, std::uint32_t work);
void rob_disp_disp_514e60(PcRaceContext& ctx, std::uint32_t work);
void rob_disp_ctrl_5147d0(PcRaceMemory& memory, std::uint32_t work);
void rob_disp_word_514800(PcRaceMemory& memory, std::uint32_t work, std::uint32_t value, std::uint32_t flag);
void rob_disp_vector_514880(PcRaceMemory& memory, std::uint32_t work, std::uint32_t address, std::uint32_t flag);
std::uint32_t rob_disp_model_514830(PcRaceContext& ctx, std::uint32_t work, std::uint32_t model,
                                    std::uint32_t count);
void rob_disp_hand_gu_5148d0(PcRaceContext& ctx, std::uint32_t work);
void rob_disp_hand_pa_5148f0(PcRaceContext& ctx, std::uint32_t work);

// x86 0x513840: the default hands of `kind` into display record `record`.
void rob_disp_hands_513840(PcRaceContext& ctx, std::uint32_t record, std::uint32_t kind);
// x86 0x514680: mesh flags of every part of character data `data`; the
// skinned part count.
std::uint32_t rob_disp_mesh_flags_514680(PcRaceContext& ctx, std::uint32_t data);
// Closed or open hands of the robot by its kind.
void hands(PcRaceContext& ctx, std::uint32_t work, const HandEntry* table);

}  // namespace velora::platform

// The renderer's records as they lie in guest memory, as named offsets: the
// render-state save record, the PMT model records the walks read, the render
// descriptor and the depth-sort list. Each layout is checked here, at
// compile time, against the sizes the game's code uses.
#pragma once

#include "bridge/vlrx86_cpu.h"

namespace vlrx86::body::render_records {

// The render-state save record (its address at 0x893D20; 0x8606F0 after
// the renderer's set-up): saved values, then one flag byte per value.
namespace save {
inline constexpr u32 kRenderStates = 210, kStages = 4, kStageTypes = 33, kSamplers = 4, kSamplerTypes = 14;
inline constexpr u32 kRenderValue = 0;
inline constexpr u32 kStageValue = kRenderValue + 4 * kRenderStates;
inline constexpr u32 kSamplerValue = kStageValue + 4 * kStages * kStageTypes;
inline constexpr u32 kRenderFlag = kSamplerValue + 4 * kSamplers * kSamplerTypes;
inline constexpr u32 kStageFlag = kRenderFlag + kRenderStates;
inline constexpr u32 kSamplerFlag = kStageFlag + kStages * kStageTypes;
inline constexpr u32 kSize = kSamplerFlag + kSamplers * kSamplerTypes + 2;  // two bytes of padding
static_assert(kStageValue == 840 && kSamplerValue == 1368 && kRenderFlag == 1592);
static_assert(kStageFlag == 1802 && kSamplerFlag == 1934 && kSize == 1992);
static_assert(kRenderFlag / 4 == kSamplerFlag + kSamplers * kSamplerTypes - kRenderFlag, "a flag for every value");
static_assert(kSamplerFlag + kSamplers * kSamplerTypes - kRenderFlag == 398);

constexpr u32 stage_value(u32 stage, u32 type) { return kStageValue + 4 * (kStageTypes * stage + type); }
constexpr u32 stage_flag(u32 stage, u32 type) { return kStageFlag + kStageTypes * stage + type; }
constexpr u32 sampler_value(u32 sampler, u32 type) { return kSamplerValue + 4 * (kSamplerTypes * sampler + type); }
constexpr u32 sampler_flag(u32 sampler, u32 type) { return kSamplerFlag + kSamplerTypes * sampler + type; }
static_assert(stage_value(3, 32) + 4 == kSamplerValue && sampler_value(3, 13) + 4 == kRenderFlag);
static_assert(stage_flag(3, 32) + 1 == kSamplerFlag && sampler_flag(3, 13) + 1 + 2 == kSize);
}  // namespace save

// The PMT object record and the records it links to.
namespace pmt {
inline constexpr u32 kObjectSize = 60;
inline constexpr u32 kNodeMatrices = 16, kGeometryData = 20, kNodes = 28, kDrawEntries = 32, kMeshes = 36;
inline constexpr u32 kGroups = 40, kPrimitives = 44, kGeometries = 48;
static_assert(kGeometries + 4 <= kObjectSize);

inline constexpr u32 kNodeSize = 56, kNodeFlags = 0, kNodeMatrix = 28, kNodeChild = 32, kNodeSibling = 36;
static_assert(kNodeSibling + 4 <= kNodeSize);

inline constexpr u32 kDrawSize = 8, kDrawFirstMesh = 0, kDrawMeshes = 4;

inline constexpr u32 kMeshSize = 20, kMeshGeometry = 0, kMeshFirstGroup = 4, kMeshGroupCount = 12;  // + 4 x level
static_assert(kMeshGroupCount + 4 + 4 == kMeshSize, "two detail levels of first group and count");

inline constexpr u32 kGroupSize = 32, kGroupBaseVertex = 0, kGroupFirstPrimitive = 8, kGroupPrimitives = 12;
inline constexpr u32 kPrimitiveSize = 16, kPrimitiveType = 0, kPrimitiveFirstIndex = 4, kPrimitiveCount = 8;
inline constexpr u32 kGeometrySize = 44, kGeometryIndices = 4, kGeometryVertices = 8, kGeometryStride = 36;
inline constexpr u32 kGeometryGroupType = 40;
static_assert(kGroupPrimitives + 4 <= kGroupSize && kPrimitiveCount + 4 <= kPrimitiveSize);
static_assert(kGeometryGroupType + 4 == kGeometrySize);
}  // namespace pmt

// The render descriptor of one object draw (a render-queue entry is a copy
// of its first 60 bytes).
namespace descriptor {
inline constexpr u32 kSize = 72, kQueueEntry = 60;
inline constexpr u32 kObject = 20, kDraw = 28, kLevel = 32, kRoots = 68;
static_assert(kLevel + 4 <= kQueueEntry && kRoots + 4 == kSize, "the depth sort reads a queue entry too");
}  // namespace descriptor

// The depth-sort list: {depth, mesh record, material group} entries.
namespace depth_list {
inline constexpr u32 kAt = 0x864F18, kCount = 0x8999B4;
inline constexpr u32 kEntrySize = 12, kDepth = 0, kMesh = 4, kGroup = 8;
inline constexpr u32 kTakenWhileAtMost = 128, kEntries = kTakenWhileAtMost + 1;
static_assert(kEntries * kEntrySize == 1548);
}  // namespace depth_list

}  // namespace vlrx86::body::render_records

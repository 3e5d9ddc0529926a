// Loading the game data into the context before the runtime starts: the
// event metadata pack ("VLREVT1" or "VLREVT2": 410 event descriptors, 128
// routine descriptors and, in version 2, the 37-entry mode table) and the
// attachment of the installation's data packs, each accepted only when it
// has the shape the runtime relies on. Attached packs are borrowed: the host
// keeps them alive longer than the context.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/native_runtime_context.h"

namespace velora::platform {

inline constexpr std::size_t kEventMetadataV1Size = 12424;
inline constexpr std::size_t kEventMetadataV2Size = 13016;

// On failure the context is unchanged and `error` (when given) holds one of
// "event metadata size mismatch", "event metadata magic mismatch" or
// "event metadata header mismatch".
bool parse_event_metadata(const std::uint8_t* data, std::size_t size, NativeRuntimeContext& context,
                          std::string* error);
// Adds "null event metadata path" and "cannot open event metadata file".
bool load_event_metadata_file(const char* path, NativeRuntimeContext& context, std::string* error);

// Each yields true when the pack is accepted and kept; a refused pack leaves
// the context unchanged.
bool native_runtime_attach_loader_assets(NativeRuntimeContext& context, const LoaderAssetPack& pack);
bool native_runtime_attach_retail_assets(NativeRuntimeContext& context, RetailAssetStore& store);
bool native_runtime_attach_course_assets(NativeRuntimeContext& context, const CourseAssetPack& pack);
bool native_runtime_attach_stage17_assets(NativeRuntimeContext& context, const Stage17AssetPack& pack);
bool native_runtime_attach_race_assets(NativeRuntimeContext& context, const RaceAssetPack& pack);
bool native_runtime_attach_race_assignment(NativeRuntimeContext& context, const RaceAssignmentPack& pack);
bool native_runtime_attach_world_source(NativeRuntimeContext& context, const WorldSourcePack& pack);
// Proves the driving data usable by configuring a scratch vehicle control
// for car 5 of table 0; a configuration that throws (a column without a
// usable mass) fails with the exception's text in `error`.
bool native_runtime_attach_gameplay_assets(NativeRuntimeContext& context, const CourseWorldRuntime& world,
                                           const DrivingDataPack& data, std::string* error = nullptr);

// Tables copied out of the game image when it is installed.
extern std::array<std::uint8_t, 480> VehicleColourUnlocks;       // from 0x68EAC8
extern std::array<std::uint8_t, 96> RatingThresholds4eee60;      // from 0x5CED30
extern std::array<float, 9> HandicapControlWeights;              // from 0x5A9098

}  // namespace velora::platform

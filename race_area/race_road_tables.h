// The race area's road tables: the arena the road table loader fills, and
// the file service that reads the installation's tables into it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vehicle/road_tables.h"

namespace velora::platform {

struct NativeRuntimeContext;
class NativeRaceAreaRuntime;

// The three road blocks of the context's race area runtime.
driving::PcRoadTableArena native_race_road_tables(NativeRuntimeContext& context);

// Copies one table's payload into its block (region 0 the first, 1 the
// second, any other the third) at `offset` and returns the request's
// handle (2 for the first). A payload past its block's end throws
// "road table <name> (<length> bytes) overruns its region" and copies
// nothing.
std::uint32_t race_road_table_copy(NativeRaceAreaRuntime& runtime, const std::string& name,
                                   const std::uint8_t* payload, std::uint64_t length, std::uint8_t region,
                                   std::uint32_t offset);
// The same over the three blocks and the two counters themselves.
std::uint32_t race_road_table_copy(std::array<std::vector<std::uint8_t>, 3>& blocks, std::uint32_t& requests,
                                   std::uint32_t& bytes, const std::string& name, const std::uint8_t* payload,
                                   std::uint64_t length, std::uint8_t region, std::uint32_t offset);

// The file service's submit: reads the request's file from the
// installation, makes its loader image and copies the payload.
std::uint32_t race_road_table_submit(NativeRuntimeContext& context, const driving::PcRoadTableRequest& request);

}  // namespace velora::platform

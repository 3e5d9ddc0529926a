// Stage records, stage numbers and properties, and the route words with
// their packing: the vehicle code's view of the race's course stages and
// the branch chosen at the end of each.
#pragma once

#include "bridge/bytes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velora::driving {

inline constexpr std::uint32_t kRouteStages = 14;
inline constexpr std::uint32_t kRouteUndecided = 2;

struct PcStageViews {
    Bytes records;  // 120-byte stage records: key at 4, property at 8
    std::uint32_t count = 0;
    std::vector<Bytes> descriptors;  // one per record, the stage number at 0
    Bytes default_descriptor;
};

struct PcStageMatch {
    std::uint32_t index = 0;
    bool found = false;
};

PcStageMatch pc_find_stage_record(const PcStageViews& views, std::uint32_t key);
std::uint32_t pc_stage_number(const PcStageViews& views, std::uint32_t key);
// Game routine 0x44C940 for the player car; `cache` holds key and property.
std::uint32_t pc_stage_property(const PcStageViews& views, std::uint32_t key, Bytes cache);

std::uint32_t pc_pack_route(Bytes words);
void pc_unpack_route(Bytes words, std::uint32_t packed);
// Game routine 0x456D20.
void pc_save_route_progress(Bytes records, std::uint8_t slot, std::uint32_t packed, std::uint32_t progress);

struct PcRouteContext {
    Bytes words;    // 14 route words
    Bytes links;    // the stage's two successors at 44 and 48
    Bytes records;  // 8 route records of 108 bytes, the shared packed route at 868
    std::uint8_t slot = 0;
    std::uint32_t race_kind = 0;  // 4: a LAN race
    std::uint32_t progress = 0;
    std::array<std::uint8_t, 3> automatic{};
};

// The vehicle code's forms of 0x451140 and 0x451350.
void pc_set_route_choice(PcRouteContext& context, int stage, std::uint32_t choice);
std::uint32_t pc_get_route_choice(PcRouteContext& context, int stage);

}  // namespace velora::driving

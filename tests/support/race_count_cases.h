// The cases of 0x495930, the number of races carrying the key of a selector
// entry. One table for every entry of the routine: the race pack's count
// takes the key (where the case has one), the runtime's race category record,
// the race set-up commit and the network row take the selector entry, and
// the network set's translation takes the races laid out as the guest's
// race category (the cases that hold there).
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "install/race_asset_packs.h"
#include "tests/support/pack_fields.h"
#include "tests/support/pack_writers_world.h"

namespace velora::test_support {

// Entry i holds key 1000 + i % 32 (the default races give keys 1000 to
// 1030 three races each and key 1031 one), but for entry 7, whose key no
// race carries.
inline std::array<std::uint32_t, 40> race_count_keys() {
    std::array<std::uint32_t, 40> keys{};
    for (std::uint32_t i = 0; i < keys.size(); ++i) keys[i] = 1000 + i % 32;
    keys[7] = 5;
    return keys;
}

struct RaceCountCase {
    const char* name;
    std::uint32_t index;  // the selector entry
    std::uint32_t count;
    void (*spoil)(platform::RaceAssetPack&) = nullptr;  // a change to the default races
    bool loaded = true;                                  // false: no race data at all
    bool selector = true;                                // false: no selector table
    std::uint32_t state = 3;                             // the race category record's state
    // false: the case is the pack's own refusal (its count, its bounds, its
    // container), which races laid out as a guest category do not carry.
    bool guest = true;
};

inline const RaceCountCase kRaceCountCases[] = {
    {.name = "a key three races carry", .index = 0, .count = 3},
    {.name = "the last race's key", .index = 31, .count = 1},
    {.name = "a key no race carries", .index = 7, .count = 0},
    {.name = "the last selector entry", .index = 39, .count = 3},
    {.name = "a key two races carry",
     .index = 0,
     .count = 2,
     .spoil = [](platform::RaceAssetPack& p) { pack_put32(p.bytes, p.records_offset + 2 * 68, 1031); }},
    {.name = "a key a race moved to",
     .index = 31,
     .count = 2,
     .spoil = [](platform::RaceAssetPack& p) { pack_put32(p.bytes, p.records_offset + 2 * 68, 1031); }},
    {.name = "past the selector table", .index = 40, .count = 0},
    {.name = "far past the selector table", .index = 0xFFFFFFFF, .count = 0},
    {.name = "state 2 answers 0 over loaded races", .index = 0, .count = 0, .state = 2},
    {.name = "no selector table", .index = 0, .count = 0, .selector = false},
    {.name = "race data not loaded", .index = 0, .count = 0, .loaded = false},
    {.name = "93 records", .index = 0, .count = 0, .spoil = [](platform::RaceAssetPack& p) { p.count = 93; }, .guest = false},
    {.name = "records past the end",
     .index = 0,
     .count = 0,
     .spoil = [](platform::RaceAssetPack& p) { p.records_offset = p.bytes.size() - 6391; },
     .guest = false},
    {.name = "no bytes", .index = 0, .count = 0, .spoil = [](platform::RaceAssetPack& p) { p.bytes.clear(); }, .guest = false},
    {.name = "not a container",
     .index = 0,
     .count = 0,
     .spoil = [](platform::RaceAssetPack& p) { pack_put32(p.bytes, 0, 0x7FFFFFFF); },
     .guest = false},
};

// The race data of a case; an empty pack when none is loaded.
inline platform::RaceAssetPack race_count_pack(const RaceCountCase& c) {
    platform::RaceAssetPack pack;
    if (!c.loaded) return pack;
    const auto bytes = write_races(default_races_plan());
    std::string error;
    if (!platform::parse_race_asset_pack(bytes.data(), bytes.size(), pack, &error))
        throw std::logic_error("default races refused: " + error);
    if (c.spoil != nullptr) c.spoil(pack);
    return pack;
}

// The key the case's selector entry chooses, when the race category record
// is in state 3 and the entry is inside its table: what the pack's count is
// asked for.
inline bool race_count_key(const RaceCountCase& c, std::uint32_t& key) {
    const auto keys = race_count_keys();
    if (c.state != 3 || !c.selector || c.index >= keys.size()) return false;
    key = keys[c.index];
    return true;
}

}  // namespace velora::test_support

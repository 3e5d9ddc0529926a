// The ranking tables the game files a finished race into (score tables in
// groups of the record-table object, time tables per stage and for the long
// runs), and the readers of the selected Races.bin record that the grade and
// unlock rows use.
#pragma once

#include <cstdint>

#include "bridge/pc_race_memory.h"
#include "install/race_asset_packs.h"

namespace velora::platform {

// Where the game keeps the current player's name (zero-terminated), the
// player byte, the grade table (one byte per Races entry, 7 = none) and the
// change flags; and the bonus byte the inserts set for a second place.
inline constexpr std::uint32_t kPlayerName = 0x7C23E0;
inline constexpr std::uint32_t kPlayerByte = 0x7C23FC;
inline constexpr std::uint32_t kGradeTable = 0x7C25B7;
inline constexpr std::uint32_t kProfileChanges = 0x7C27D4;
inline constexpr std::uint32_t kBonusByte = 0x84BCFC;
inline constexpr std::uint32_t kRecordTables = 0x7B17F8;

// x86 0x447750: inserts a score into table t of the group at `group_offset`
// from `table_base` (ten 32-byte entries after the group's first word);
// 1 when it ranked, 0 when entry 9 beats it. An equal score ranks above
// the older entries.
std::uint32_t record_insert_447750(PcRaceMemory& memory, std::uint32_t table_base, std::uint32_t group_offset,
                                   std::uint32_t t, std::uint32_t score, std::uint32_t value, std::uint32_t flag0,
                                   std::uint32_t flag1, std::uint32_t flag_value, std::uint32_t extra);

// The time tables' insert: ten entries of `entry_size` bytes at `table`,
// lower totals first, `lap_count` lap times from byte 24, the flags byte at
// `flags_offset`. 1 when it ranked, else 0.
std::uint32_t record_insert_time(PcRaceMemory& memory, std::uint32_t table, std::uint32_t entry_size,
                                 std::uint32_t total, const std::uint32_t* laps, std::uint32_t lap_count,
                                 std::uint32_t flag0, std::uint32_t flag1, std::uint32_t flag_value,
                                 std::uint32_t flags_offset);

// The selected record's index: `selected` when it names a record of the
// loaded pack, else -1.
std::int32_t races_selected_index(const RaceAssetPack* pack, std::uint32_t selected);
// The word at byte `offset` of the selected record. EndUnported at 0x83637C
// without a selected record, at 0x4F1A90 when the word lies outside the file.
std::uint32_t races_selected_word(const RaceAssetPack* pack, std::int32_t index, std::uint32_t offset);
// The number of records whose word 0 is `group`. EndUnported at 0x4F1A90
// without Races.bin or for a record outside the file.
std::uint32_t races_count_group(const RaceAssetPack* pack, std::uint32_t group);
// Whether a record has words 0 and 1 equal to `group` and `entry`.
bool races_has_entry(const RaceAssetPack* pack, std::uint32_t group, std::uint32_t entry);

}  // namespace velora::platform

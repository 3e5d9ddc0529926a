// Small lookups of the navigation code's quest file that other elements use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/pc_race_memory.h"

namespace velora::platform {

// 0x47FBD0: the value of `section` in reference record `slot` of the stage
// at `level`, from the loaded best records, or in race variant 7 from the
// variant's own words; 0 when there is none.
std::uint32_t navi_record_47fbd0(const PcRaceMemory& memory, std::uint32_t level, std::uint32_t section,
                                 std::uint32_t slot);

}  // namespace velora::platform

namespace velora::platform {

struct NaviPubServices;

namespace navi {

// 0x44C940: the level (ordinal) of a stage id through the game's one-entry
// cache at 0x635F2C.
std::uint32_t level_44c940(PcRaceMemory& memory, std::uint32_t stage);
// 0x44DC50: the course value of a stage (the race area's body).
std::uint32_t unique_44dc50(PcRaceMemory& memory, std::uint32_t stage);
// 0x45C2C0: decides the quest class of the stage's level, stores it and
// the quest number in the level's quest record, and returns the number.
std::uint32_t special_quest_45c2c0(PcRaceMemory& memory, std::uint32_t stage);
// The quest number of the stage's level: decided by 0x45C2C0 while the
// level's class is open, else derived from the class; stored in the level's
// quest record either way.
std::uint32_t quest_number(PcRaceMemory& memory, std::uint32_t stage);
// 0x45C470: the quest object record's guest address, or 0.
std::uint32_t quest_object_45c470(PcRaceMemory& memory, std::uint32_t stage);
// 0x45C7E0: the quest kind 0-3.
std::uint32_t quest_kind_45c7e0(PcRaceMemory& memory, std::uint32_t stage);

// 0x45A2B0: the race rank of car `car`. Outside state 16 of LAN variants 3
// and 4 the game's body answers; there the services' rank callback does,
// and without an answer 0x45A2D6 is latched and the result is false.
bool rank_45a2b0(NaviPubServices& services, PcRaceMemory& memory, std::uint8_t car, std::uint32_t& rank);

}  // namespace navi

// 0x45C470 for the scene owner: false with 0x45C470 in `missing` without a
// map, or with the address of an unmapped read in `unmapped`.
bool navi_quest_object_45c470(NaviPubServices& services, std::uint32_t stage, std::uint32_t& result);

// The quest routines other modules ask the HUD for (0x45C470, 0x45C7E0,
// 0x45DFB0, 0x45E000, 0x47FBD0). Every refusal names the asked address in
// `missing`.
bool navi_service(NaviPubServices& services, std::uint32_t x86, const std::uint32_t* args, std::size_t count,
                  std::uint32_t& result);

}  // namespace velora::platform

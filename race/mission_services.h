// The services records through which the mission manager (the race HUD's
// mission logic) and the racer set-up (the race core's rival table) reach
// the rest of the game. The native runtime's mission events fill them for
// each call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bridge/bytes.h"
#include "install/race_asset_packs.h"
#include "runtime/exe_view.h"

namespace velora::platform {

struct MissionManagerServices {
    const RaceAssetPack* pack = nullptr;  // the race records; may be null
    driving::Bytes licence;               // the active licence record (1,036 bytes)
    std::uint32_t category = 0;           // the chosen mission's category (race key)
    std::uint32_t index = 0;              // its number within the category (sub-key)
    std::uint32_t mode = 0;               // the race mode word (guest 0x780258); 4 is a LAN race
    // Applies the selection's course data ("Race_Courses") to the race.
    std::function<bool(RaceCourseSelection& selection, bool flag)> course_apply;
    // Prepares the chosen record's racers for the race.
    std::function<bool(std::uint32_t record)> record_start;
    // A LAN race's mission record.
    std::uint8_t lan_present = 0;  // bit 0: a LAN mission record was found
    std::uint32_t lan_index = 0;
    std::uint32_t lan_kind = 0;
    std::int32_t lan_time_kind = 0;
    std::int32_t lan_divisor = 0;
    std::uint32_t lan_words[2] = {};  // carried on, not read by the manager
    // Loads a named course data set (group, name).
    std::function<bool(const char* group, const char* name)> goal_loader;
    // Writes the mission scene word the start sequence reads.
    std::function<void(std::uint32_t value)> preset_setter;
    std::uint32_t fault = 0;  // the game routine of the first failure; 0 while none
};

// One fixed racer: racer j takes entry j while there is one.
struct RacerSetupFixedRacer {
    std::uint8_t model = 0;
    std::uint8_t colour = 0;
    std::uint16_t level = 0;
};

struct RacerSetupServices {
    // Every record and table is read through it: the caller's game data at
    // its guest base, then the executable image.
    const PcAddressView* records = nullptr;
    std::uint8_t player_flag = 0;    // 1: the player's values below are given
    std::uint8_t player_model = 0;   // the player car work's byte +17
    std::uint16_t player_value = 0;  // added to the reference value
    std::uint32_t base_value = 0;    // added to the reference value
    // The reference value when the player's values are not used: the
    // argument is the record's divisor word.
    std::function<bool(std::int32_t argument, std::uint32_t& value)> reference;
    std::vector<RacerSetupFixedRacer> fixed_racers;
    std::uint8_t flag_byte = 0;
    std::uint32_t record_type = 0;
    std::uint32_t mission_word = 0;
    std::string name_prefix;  // placed before the racer number in racer names
    std::uint32_t stop_address = 0;  // out: where the run stopped (0x47CF40 when it did not run)
};

}  // namespace velora::platform

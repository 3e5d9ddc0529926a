// The mission manager's per-frame control: the race-side inputs it reads,
// and the control with its grade, marker and projection steps.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "bridge/bytes.h"
#include "hud/navi_voice.h"
#include "race/race_hud_missions.h"

namespace velora::driving {
struct PcMatrixStack;
}

namespace velora::platform {

struct FrontendUiResources;

// The mission's entrants as the race keeps them (guest words in brackets).
struct MissionEntrants {
    driving::Bytes records;            // 160-byte entrant records (0x80FB00)
    std::uint32_t record_count = 0;    // (0x80FB04)
    driving::Bytes index;              // 20-byte index entries (0x80FB1C)
    std::uint32_t count = 0;           // entrants in the race (0x80FB2C)
    std::int32_t player = -1;          // the player's entrant; negative: from the index entries (0x64E190)
    std::int32_t rival = -1;           // the rival's entrant; negative: none (0x64E194)
};

struct MissionRaceServices {
    FrontendUiResources* ui = nullptr;
    driving::Bytes car;                // the player's car work (4,336 bytes)
    float speed_reference = 0.0f;      // the score rule's reference
    driving::Bytes camera;             // the race camera work (1,024 bytes)
    driving::PcMatrixStack* matrix_stack = nullptr;
    std::array<float, 3> model_offset{};  // the marker's point in the car's frame
    MissionEntrants* entrants = nullptr;
    driving::Bytes* licence = nullptr;    // the active licence record (1,036 bytes)
    NaviVoiceQueue* voice = nullptr;
    NaviVoiceServices voice_services;
    std::uint32_t race_state = 0;      // guest 0x78026C
    std::uint32_t over = 0;            // the race manager's over word (0x7D38F0), in and out
    std::int16_t hold = 0;             // the mission runs only while below 1
    std::vector<std::uint32_t>* sounds = nullptr;
    void* user = nullptr;
    // Runs the race score routine 0x4763D0 for an entrant's object id.
    bool (*score_call)(void* user, std::uint32_t id) = nullptr;
    std::uint32_t fault = 0;           // the game routine of the first failure
};

// 0x496A30: one frame of the mission.
bool mission_manager_control_496a30(MissionManagerState& state, MissionManagerServices& services,
                                    MissionRaceServices& race);
// 0x495C20: the grade reached so far, into the state's `grade`.
bool mission_rank_495c20(MissionManagerState& state, const MissionManagerServices& services,
                         MissionRaceServices& race);
// 0x495E90: the marker over the player's car.
bool mission_marker_495e90(MissionManagerState& state, const MissionManagerServices& services,
                           MissionRaceServices& race);
// 0x495D90: the screen position of the marker's point (left: 0.7 further
// left); false with 0x495DF7 without a matrix stack.
bool mission_project_495d90(MissionRaceServices& race, bool left, float& x, float& y);

}  // namespace velora::platform

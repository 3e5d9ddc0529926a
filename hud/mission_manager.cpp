// The mission manager's routines that do not run per frame: init, destroy
// and the chosen mission's time.
#include <cstring>
#include <vector>

#include "bridge/checked_convert.h"
#include "race/race_hud_missions.h"

namespace velora::platform {
namespace {

constexpr std::uint64_t kRecordBytes = 68;

// The chosen record's 68 bytes, when `selected` names one that lies wholly
// inside the pack's data (the sum taken in 64 bits), else null.
const std::uint8_t* chosen_record(const MissionManagerState& state, const MissionManagerServices& services) {
    const RaceAssetPack* pack = services.pack;
    if (pack == nullptr || state.selected < 0 || static_cast<std::uint32_t>(state.selected) >= pack->count)
        return nullptr;
    const std::uint64_t at = pack->records_offset + kRecordBytes * static_cast<std::uint64_t>(state.selected);
    if (at > pack->bytes.size() || pack->bytes.size() - at < kRecordBytes) return nullptr;
    return pack->bytes.data() + at;
}

}  // namespace

void mission_manager_init_495b90(MissionManagerState& s) {
    s.word0 = 0;
    s.word1 = 1;
    s.word2 = 0;
    s.phase = 0;
    s.time = 0;
    s.gauge = 0;
    s.banner_countdown = 360;
    s.rival_countdown = 0;
    s.marked_time = 0;
    s.last_second = 0;
    s.byte0 = 0;
    s.ended = 0;
    s.warning_armed = 1;
    s.grade = 0;
    s.rival_tag = -1;
    s.word3 = 0;
}

void mission_manager_destroy_4964d0(MissionManagerState& s) {
    s.entrant_update = 1;
    s.word0 = 0;
    s.phase = 0;
    s.selected = -1;
    s.word1 = 1;
    s.selection.race_index = 0;
    s.selection.kind = 0;
    s.selection.count = 0;
    std::vector<std::uint8_t>().swap(s.selection.records);
}

bool mission_manager_time_4961f0(const MissionManagerState& state, const MissionManagerServices& services,
                                 std::int32_t& time) {
    const std::uint8_t* record = chosen_record(state, services);
    if (record == nullptr) return false;
    float limit;
    std::memcpy(&limit, record + 40, 4);
    // The product is exact in a double, as on the x87 stack.
    time = driving::truncate_or(static_cast<double>(limit) * 60.0);
    return true;
}

}  // namespace velora::platform

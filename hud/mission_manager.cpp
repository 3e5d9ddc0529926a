// The mission manager's routines that do not run per frame: init, destroy,
// the chosen mission's time, the selection of its record and course, its UI
// objects, and the course length its services hand on.
#include "hud/mission_manager.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "bridge/checked_convert.h"
#include "frontend/frontend_ui_resources.h"
#include "race/race_hud_missions.h"

namespace velora::platform {
namespace {

constexpr std::uint64_t kRecordBytes = 68;

std::uint32_t le32(const std::uint8_t* p) { return driving::Bytes::load32(p); }

float time_limit(const std::uint8_t* record) {
    float limit;
    std::memcpy(&limit, record + 40, 4);
    return limit;
}

// The time limit in frames; the product is exact in a double, as on the x87
// stack, and a value outside the 32-bit range gives 0x80000000.
std::int32_t frames_of(const std::uint8_t* record) {
    return driving::truncate_or(static_cast<double>(time_limit(record)) * 60.0);
}

bool fail(MissionManagerServices& s, std::uint32_t routine) {
    if (s.fault == 0) s.fault = routine;
    return false;
}

// Phase 0 of an ordinary race: the first record of the chosen category and
// number. A record that does not lie wholly inside the data ends the search.
bool choose_record(MissionManagerState& state, MissionManagerServices& s) {
    const RaceAssetPack* pack = s.pack;
    if (pack == nullptr || pack->count == 0) return fail(s, 0x4F12A0);
    for (std::uint32_t j = 0; j < pack->count; ++j) {
        const std::uint64_t at = pack->records_offset + kRecordBytes * j;
        if (at > pack->bytes.size() || pack->bytes.size() - at < kRecordBytes) return true;
        const std::uint8_t* r = pack->bytes.data() + at;
        if (le32(r) != s.category || le32(r + 4) != s.index) continue;
        state.selected = static_cast<std::int32_t>(j);
        if (le32(r + 4) == 1) state.flag_word = 0;
        const std::uint32_t kind = le32(r + 32);
        if (kind == 6 || kind == 1) state.time = frames_of(r);
        state.phase = 3;
        return true;
    }
    return true;
}

// Phase 3 of an ordinary race: the course applied, the stored grade read,
// the record's racers prepared.
bool prepare_record(MissionManagerState& state, MissionManagerServices& s, bool& ready) {
    const std::uint8_t* r = mission_chosen_record(state, s);
    if (r == nullptr) return fail(s, 0x4968B1);
    if (state.selection.records.empty() &&
        !race_course_select_4965a0(*s.pack, le32(r), le32(r + 4), state.selection))
        return fail(s, 0x4F1210);
    if (!s.course_apply) return fail(s, 0x44D720);
    // A refused apply is tried again next frame.
    if (!s.course_apply(state.selection, le32(r + 20) == 4)) return true;
    if (s.licence.data == nullptr || s.licence.size == 0) return fail(s, 0x7C25B7);
    // In 64 bits, so a wrapped sum never reaches a saved licence byte.
    const std::uint64_t p = std::uint64_t{s.index} + 5 * std::uint64_t{s.category} + 471;
    if (p >= 1036 || p >= s.licence.size) return fail(s, 0x496923);
    state.stored_grade = s.licence.data[p];
    if (le32(r + 32) != 4) {
        if (!s.record_start) return fail(s, 0x47CF40);
        if (!s.record_start(static_cast<std::uint32_t>(state.selected))) return false;
    }
    state.phase = 4;
    ready = true;
    return true;
}

struct GoalSet {
    const char* group;
    const char* name;
    std::uint32_t preset;
};

bool select_lan(MissionManagerState& state, MissionManagerServices& s, bool& ready) {
    if (state.phase == 0) state.phase = 3;
    if (state.phase == 4) {
        ready = true;
        return true;
    }
    if (state.phase != 3) return true;
    if ((s.lan_present & 1) == 0) return fail(s, 0x4965E7);
    static constexpr const char* kGoalNames[5] = {"GOAL_A", "GOAL_B", "GOAL_C", "GOAL_D", "GOAL_E"};
    static constexpr GoalSet kReversed[4] = {{"csc_data_2_ren", "csc_data_2_ren_course", 3},
                                             {"csc_data_cvt_ren", "csc_data_cvt_ren_course", 2},
                                             {"csc_data_2_ren", "csc_data_2_reverse_ren_course", 3},
                                             {"csc_data_cvt_ren", "csc_data_cvt_reverse_ren_course", 2}};
    static constexpr GoalSet kGoalGroups[4] = {
        {"VLR_goals", nullptr, 1}, {"SP_goals", nullptr, 0}, {"VLR_reverse_goals", nullptr, 1}, {"SP_reverse_goals", nullptr, 0}};
    GoalSet set{};
    switch (s.lan_kind) {
        case 0:
            set = s.lan_index == 0 ? GoalSet{"csc_data_2", "csc_data_2_course", 1}
                                   : GoalSet{"csc_data_cvt", "csc_data_cvt_course", 0};
            break;
        case 3:
            if (s.lan_index > 3) return true;
            set = kReversed[s.lan_index];
            break;
        case 5:
            if (s.lan_index > 19) return fail(s, 0x496673);
            set = kGoalGroups[s.lan_index / 5];
            set.name = kGoalNames[s.lan_index % 5];
            break;
        default:
            return true;
    }
    if (!s.goal_loader || !s.preset_setter) return fail(s, 0x44D720);
    const bool loaded = s.goal_loader(set.group, set.name);
    s.preset_setter(set.preset);
    // A failed load is tried again next frame.
    if (!loaded) return true;
    if (s.lan_time_kind == 6 || s.lan_time_kind == 1) {
        if (s.lan_divisor == 0) return fail(s, 0x49685B);
        state.time = static_cast<std::int32_t>(300u / static_cast<std::uint32_t>(s.lan_divisor) * 60u);
        state.marked_time = state.time;
    }
    state.phase = 4;
    ready = true;
    return true;
}

// The length of each secondary by its position among the course words.
constexpr std::array<std::uint16_t, 77> kSecondaryLengths = [] {
    std::array<std::uint16_t, 77> l{};
    for (std::size_t h = 0; h < l.size(); ++h) l[h] = (h >= 60 && h <= 64) || h == 75 ? 0 : 241;
    return l;
}();

constexpr std::uint64_t kCourseRecord = 120;
// The stage length a descriptor gives, as the road code reads it.
constexpr std::uint64_t kDescriptorLength = 126;

// The s16 length of the descriptor with the record's id; false for id 0 or
// none.
bool descriptor_length(const driving::PcCourseDescriptorPackR078& pack, std::uint32_t id, std::int16_t& length) {
    if (id == 0) return false;
    const std::uint64_t n = std::min<std::uint64_t>(pack.descriptor_count, pack.entries.size());
    for (std::uint64_t i = 0; i < n; ++i) {
        const driving::PcCourseDescriptor44d720& e = pack.entries[i];
        if (e.id != id) continue;
        if (e.image == nullptr || e.length < kDescriptorLength + 2) return false;
        length = static_cast<std::int16_t>(e.image[kDescriptorLength] | e.image[kDescriptorLength + 1] << 8);
        return true;
    }
    return false;
}

// The position of the record's secondary id among the first course words.
bool secondary_position(const driving::PcCourseDescriptorPackR078& pack, std::uint32_t id, std::size_t& h) {
    if (id == 0) return false;
    const std::uint64_t n = std::min<std::uint64_t>(pack.word_count, kSecondaryLengths.size());
    for (std::uint64_t i = 0; i < n; ++i)
        if (pack.words[i] == id) {
            h = i;
            return true;
        }
    return false;
}

bool last_record(driving::Bytes r) { return r.i32(44) == -1 && r.i32(48) == -1; }

}  // namespace

const std::uint8_t* mission_chosen_record(const MissionManagerState& state, const MissionManagerServices& services) {
    const RaceAssetPack* pack = services.pack;
    if (pack == nullptr || state.selected < 0 || static_cast<std::uint32_t>(state.selected) >= pack->count)
        return nullptr;
    // The sum in 64 bits: the record lies wholly inside the pack's data.
    const std::uint64_t at = pack->records_offset + kRecordBytes * static_cast<std::uint64_t>(state.selected);
    if (at > pack->bytes.size() || pack->bytes.size() - at < kRecordBytes) return nullptr;
    return pack->bytes.data() + at;
}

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
    const std::uint8_t* record = mission_chosen_record(state, services);
    if (record == nullptr) return false;
    time = frames_of(record);
    return true;
}

bool mission_manager_select_4965a0(MissionManagerState& state, MissionManagerServices& services, bool& ready) {
    if (services.mode == 4) return select_lan(state, services, ready);
    switch (state.phase) {
        case 0:
            return choose_record(state, services);
        case 3:
            return prepare_record(state, services, ready);
        case 4:
            ready = true;
            return true;
        default:
            return true;
    }
}

bool mission_manager_construct_ui_465160(MissionManagerState& state, FrontendUiResources& ui) {
    bool result = false;
    for (std::array<std::uint8_t, 160>* object :
         {&state.banner_object, &state.caption_object, &state.marker_object, &state.grade_object}) {
        std::uint32_t out = 0;
        result = ui.call(0x465160, driving::Bytes(object->data(), object->size()), nullptr, 0, out);
    }
    return result;
}

bool course_length_44b820(driving::Bytes record, driving::Bytes records,
                          const driving::PcCourseDescriptorPackR078& pack, std::int32_t count, std::uint32_t& out) {
    if (!record.fits(0, kCourseRecord)) return false;
    std::int16_t length = 0;
    std::size_t h = 0;
    if (count >= 1) {
        if (!descriptor_length(pack, record.u32(20), length)) return false;
        if (!secondary_position(pack, record.u32(24), h)) return false;
        const auto stage = static_cast<std::uint16_t>(static_cast<std::uint16_t>(length) + kSecondaryLengths[h]);
        out = static_cast<std::uint32_t>(count) * (std::uint32_t{stage} + 2);
        return true;
    }
    if (pack.descriptor_count == 0) return false;
    if (pack.word_count == 0) {
        if (!last_record(record) || !descriptor_length(pack, record.u32(20), length)) return false;
        out = static_cast<std::uint16_t>(static_cast<std::uint16_t>(length) + 1);
        return true;
    }
    // A walk of at most the list's records and two more; a loop ends there.
    const std::uint64_t steps = records.size / kCourseRecord + 2;
    std::uint32_t total = 0;
    driving::Bytes r = record;
    for (std::uint64_t step = 0; step < steps; ++step) {
        if (!descriptor_length(pack, r.u32(20), length)) return false;
        total += static_cast<std::uint16_t>(static_cast<std::uint16_t>(length) + 1);
        if (last_record(r)) {
            out = total;
            return true;
        }
        if (!secondary_position(pack, r.u32(24), h)) return false;
        const std::uint64_t next = r.i32(44) == -1 ? r.u32(40) : r.u32(36);
        if (next * kCourseRecord + kCourseRecord > records.size) return false;
        total += static_cast<std::uint16_t>(kSecondaryLengths[h] + 1);
        r = driving::Bytes(records.data + next * kCourseRecord, kCourseRecord);
    }
    return false;
}

}  // namespace velora::platform

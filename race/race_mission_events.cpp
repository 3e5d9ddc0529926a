/*
 * Runs an event routine chosen by its x86 address, with its state kept in the context so that it
 * carries over from one event to the next. The control event builds a set of services from the
 * current race choice and hands it to the mission manager, which can call back to load a named
 * course, store a scene word, apply a course selection or set up a racer. Racer set-up reads the
 * race pack through an address view built on first use, and offers a course-length callback in
 * turn. That length needs the course pack, the manager's selection records and the current
 * course's first index, so those must be in place before it is asked for.
 */
#include "race/race_mission_events.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"
#include "frontend/frontend_text.h"
#include "install/native_runtime_platform.h"
#include "race/race_core.h"
#include "race/race_hud_missions.h"
#include "runtime/course_data.h"
#include "runtime/course_loading.h"
#include "runtime/native_runtime_context.h"
#include "runtime/race_services.h"

namespace velora::platform {
namespace {

using driving::Bytes;
using u8 = std::uint8_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

// Guest address the race pack is relocated to. The view and the racer address sum must both use
// it, or lookups miss the mapped bytes.
constexpr u32 kRacesBase = 0x30000000;
constexpr u32 kRacerWord = 0x1C;          // the racer record's address in a 68-byte races record
constexpr u64 kRaceRecordBytes = 68;
constexpr u64 kCourseRecordBytes = 120;
constexpr u32 kRacerNameText = 983;
// Byte offsets into the block at 0x7804B0: 17 is 0x11, giving 0x7804C1, and 606 is 0x25E, giving
// 0x78070E.
constexpr std::size_t kPlayerModel = 17;   // guest 0x7804C1
constexpr std::size_t kPlayerValue = 606;  // guest 0x78070E
// A LAN race's network record lies in the LAN records block; the four words
// the mission manager takes sit before it.
constexpr u32 kNetworkRecordFirst = 0x84A1DC;
constexpr u32 kNetworkRecordLast = 0x84A9D4;
// Distances back from the record's address, in the order index, kind, time kind, divisor. For the
// first record, 0x84A1DC, the index is read at 0x84A1AC.
constexpr u32 kLanWordOffsets[4] = {48, 28, 16, 8};
constexpr u32 kLanRace = 4;

Bytes view_of(u8* data, std::size_t size) { return Bytes(data, size); }

// The word the race end mirrors at a guest address, byte by byte; a byte
// it keeps no copy of reads as 0.
u32 race_end_guest_word(NativeRuntimeContext& context, u32 address) {
    // Assembled low byte first, as x86 stores it: bytes 78 56 34 12 give 0x12345678.
    u32 word = 0;
    for (u32 i = 0; i < 4; ++i) {
        u8 byte = 0;
        if (!native_race_end_guest_byte(context, address + i, byte)) byte = 0;
        word |= static_cast<u32>(byte) << (8 * i);
    }
    return word;
}

// Fills the LAN fields only when the record address lies in the block, both ends included, and the
// race end exists. Otherwise it returns before touching them, and they keep their defaults.
void fill_network_record(NativeRuntimeContext& context, MissionManagerServices& services) {
    const u32 record = context.mission_events.network_record;
    if (record < kNetworkRecordFirst || record > kNetworkRecordLast || !context.race_end) return;
    services.lan_present = 1;
    const u32 words[4] = {
        race_end_guest_word(context, record - kLanWordOffsets[0]),
        race_end_guest_word(context, record - kLanWordOffsets[1]),
        race_end_guest_word(context, record - kLanWordOffsets[2]),
        race_end_guest_word(context, record - kLanWordOffsets[3]),
    };
    services.lan_index = words[0];
    services.lan_kind = words[1];
    services.lan_time_kind = static_cast<std::int32_t>(words[2]);
    services.lan_divisor = static_cast<std::int32_t>(words[3]);
    services.lan_words[0] = context.race.car_world.car_block_7de418[0];  // the network player count
}

// The race records relocated to 0x30000000, then the executable image; built
// once and kept for the run.
bool ensure_race_view(NativeRuntimeContext& context) {
    // A finished view is returned before the pack is looked at, so a pack set later does not
    // replace the one already relocated.
    NativeMissionEventState& m = context.mission_events;
    if (m.race_view_built != 0) return true;
    const RaceAssetPack* pack = context.start.race_pack;
    if (pack == nullptr) return false;
    // Relocated into a local first, so a failure leaves the context as it was and a later call
    // tries again.
    std::vector<u8> relocated;
    if (!pc_relocate_blob(pack->bytes, kRacesBase, relocated)) return false;
    // The bytes move to their lasting owner before the view is given their address. They must not
    // be resized or replaced while the view is in use.
    m.relocated_races = std::move(relocated);
    m.race_view = PcAddressView{};
    m.race_view.add(kRacesBase, m.relocated_races.data(), m.relocated_races.size());
    m.race_view.add_exe();
    // Set last, so the flag stands only for a view with both ranges added.
    m.race_view_built = 1;
    return true;
}

}  // namespace

// True means the routine was recognised, not that its work succeeded: results such as the mission
// manager's are not passed on.
bool native_mission_event_invoke(NativeRuntimeContext& context, std::uint32_t routine) {
    NativeMissionEventState& m = context.mission_events;
    NativeGoalCourseWords& goal = context.start.goal;
    switch (routine) {
        case 0x4866D0: race_camera_override_init_4866d0(m.camera_override); return true;
        case 0x48B8F0:
            m.goal_byte = 1;
            goal.goal_mode = 0;
            goal.goal_record = 0;
            goal.status = 1;
            return true;
        case 0x48B920: {
            m.goal_byte = 0;
            // The tables and their built marks are cleared together; a mark left standing would
            // vouch for a table that is now empty.
            NativeEventFunction36State& frontend = context.frontend;
            for (FrontendCourseTable& table : frontend.course_tables) table = FrontendCourseTable{};
            frontend.loader.course_table_built = {};
            goal.goal_record = 0;
            goal.status = 1;
            goal.goal_mode = 0;
            return true;
        }
        case 0x48B950:
            native_goal_course_48b550(context, guest_word(context.start.g_656234), m.goal_flag);
            return true;
        case 0x4964C0:
            mission_manager_init_495b90(m.manager);
            ++m.counters.inits;
            return true;
        case 0x4964D0:
            mission_manager_destroy_4964d0(m.manager);
            // Outlives the manager: the next racer set-up passes this byte on as its flag byte.
            context.scene_world.start_words.mission_byte = 1;
            ++m.counters.destroys;
            return true;
        case 0x4970E0: {
            ++m.counters.controls;
            // Built afresh for each control event, so the race choice, mode and LAN words are
            // those of this moment.
            MissionManagerServices services = mission_services(context);
            if (context.mode.current == 16) ++m.counters.race_controls;
            native_race_hud_mission_control(context, services);
            return true;
        }
        case 0x49ACE0: race_frame_counter_init_49ace0(view_of(context.race.g_8367f4.data(), 4)); return true;
        case 0x49ACF0:
            race_frame_counter_control_49acf0(view_of(context.race.g_8367f4.data(), 4));
            ++m.counters.frame_counter_controls;
            return true;
        case 0x4AF420:
            race_clock_init_4af420(view_of(context.race.g_84210c.data(), context.race.g_84210c.size()));
            return true;
        case 0x4AF4A0:
            race_clock_control_4af4a0(view_of(context.race.g_84210c.data(), context.race.g_84210c.size()));
            ++m.counters.clock_controls;
            return true;
        // No case matched and nothing was changed.
        default: return false;
    }
}

MissionManagerServices mission_services(NativeRuntimeContext& context) {
    MissionManagerServices services;
    services.pack = context.start.race_pack;
    services.licence = view_of(context.frontend.g_7c23e0.data(), context.frontend.g_7c23e0.size());
    services.category = context.words.chosen_race[0];
    services.index = context.words.chosen_race[1];
    services.mode = context.frontend.event.race_variant;
    // Must follow the mode assignment above, since only mode 4 takes LAN words.
    if (services.mode == kLanRace) fill_network_record(context, services);
    // The callbacks copy this pointer, so the context must outlive the services object.
    NativeRuntimeContext* const c = &context;
    services.goal_loader = [c](const char* group, const char* name) {
        return mission_load_named_course(*c, group, name);
    };
    services.preset_setter = [c](std::uint32_t value) { mission_set_scene_word(*c, value); };
    services.course_apply = [c](RaceCourseSelection& selection, bool flag) {
        return mission_apply_course_selection(*c, selection, flag);
    };
    services.record_start = [c](std::uint32_t racer) { return mission_setup_racer(*c, racer); };
    return services;
}

bool mission_load_named_course(NativeRuntimeContext& context, const char* category, const char* record) {
    return native_course_load_named(context, category, record, -1, 0);
}

void mission_set_scene_word(NativeRuntimeContext& context, std::uint32_t value) {
    context.mission_events.mission_scene = value;
}

// Applies records already held by the selection. The request only points at them, so the selection
// must stay unchanged until the call returns.
bool mission_apply_course_selection(NativeRuntimeContext& context, RaceCourseSelection& selection, bool flag) {
    const CourseAssetPack* pack = context.game_mode.course_pack;
    if (pack == nullptr) return false;
    driving::PcCourseApplyRequest44d720 request;
    request.course_file = "Race_Courses";
    request.category = "";
    request.mode = 1;
    request.level = 3;
    request.goal_id = 0;
    request.goal_mode = 0;
    request.read_a = 0;
    request.shuffle = flag ? 1 : 0;
    // Length is in bytes, while count is the selection's own number of records. An empty list is
    // passed as null explicitly, because data() of an empty vector need not be null.
    request.records = selection.records.empty() ? nullptr : selection.records.data();
    request.length = selection.records.size();
    request.count = static_cast<std::int32_t>(selection.count);
    std::array<u8, NativeCourseLoadWords::kMatrixAreaSize>& area = context.game_mode.loading.matrix_area;
    // The stack works directly in the context's matrix area and allocates nothing of its own.
    driving::PcMatrixStack stack{area.data(), area.size(), 0, 0, 2};
    const driving::PcCourseRuntimeServices44d720 services{};
    try {
        return driving::runtime_apply_course_data_44d720(request, driving::course_descriptor_tables_r078(pack->descriptors),
                                                         context.game_mode.course, stack, services) != 0;
    } catch (const std::exception&) {
        // An exception becomes the same false as a zero answer, so the mission manager's callback
        // does not throw it onward.
        return false;
    }
}

bool mission_course_length(NativeRuntimeContext& context, std::int32_t argument, std::uint32_t& result) {
    const CourseAssetPack* pack = context.game_mode.course_pack;
    std::vector<u8>& records = context.mission_events.manager.selection.records;
    if (pack == nullptr || records.empty()) return false;
    // In 64 bits: a first-record index near 2^32 / 120 must not wrap its
    // offset back inside the list.
    driving::PcCourseRuntimeState44d720& course = context.game_mode.course;
    // Index 3 gives offset 360, which a list of three records (360 bytes) refuses below. In 32
    // bits, index 35791395 would wrap to offset 104 and pass.
    const u64 offset = u64{course.first_index} * kCourseRecordBytes;
    if (offset >= records.size()) return false;
    return course_length_44b820(Bytes(course.first_copy, sizeof course.first_copy),
                                Bytes(records.data() + offset, records.size() - offset), pack->descriptors, argument,
                                result);
}

bool mission_setup_racer(NativeRuntimeContext& context, std::uint32_t racer) {
    NativeMissionEventState& m = context.mission_events;
    if (!ensure_race_view(context)) return false;
    const RaceAssetPack* pack = context.start.race_pack;
    if (pack == nullptr) return false;
    // With records_offset 0x100 and racer 2, the record starts 0x188 into the pack and its racer
    // word is read at 0x300001A4.
    const u64 address = kRacesBase + kRacerWord + pack->records_offset + kRaceRecordBytes * racer;
    u32 record = 0;
    // The range test comes before the narrowing cast, which would otherwise turn a too-large
    // address into a low one. The word read is itself an address, followed through the same view.
    if (address > 0xFFFFFFFFull || !m.race_view.u32(static_cast<u32>(address), record)) return false;

    const auto& car = context.frontend.g_7804b0;
    RacerSetupServices services;
    services.records = &m.race_view;
    services.player_flag = 1;
    services.player_model = car[kPlayerModel];
    // Two bytes joined low first: 34 12 gives 0x1234.
    services.player_value = static_cast<std::uint16_t>(car[kPlayerValue] | (car[kPlayerValue + 1] << 8));
    services.base_value = 0xFFFFFFFF;
    NativeRuntimeContext* const c = &context;
    // Runs only if the set-up asks for the reference value, so a missing course matters only then.
    services.reference = [c](std::int32_t argument, std::uint32_t& value) {
        return mission_course_length(*c, argument, value);
    };
    services.flag_byte = context.scene_world.start_words.mission_byte;
    u32 type = 0;
    // A race without a record type is set up as type 0 rather than refused.
    if (!race_record_type(*pack, context.words.chosen_race[0], context.words.chosen_race[1], type)) type = 0;
    services.record_type = type;
    // The time lookup gets a services object holding just the pack; with no mission chosen the
    // time falls back to 0.
    MissionManagerServices records_only;
    records_only.pack = pack;
    std::int32_t time = 0;
    if (!mission_manager_time_4961f0(m.manager, records_only, time)) time = 0;
    services.mission_word = static_cast<u32>(time);
    if (const FrontendTextTable* texts = context.session.text_table) {
        if (const char* name = texts->get(kRacerNameText)) services.name_prefix = name;
    }

    // Success stores the result and failure stores the address where the set-up stopped. Each
    // leaves the other field as it was, so the return value decides which one is current.
    const bool ok = racer_setup_47cf40(m.racer_setup, services, record, false);
    if (ok)
        m.racer_setup_result = static_cast<std::int32_t>(m.racer_setup.result());
    else
        m.failed_service = services.stop_address;
    return ok;
}

}  // namespace velora::platform

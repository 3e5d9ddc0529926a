// The race HUD's event entry: the publishers' init, control and destroy
// callbacks, the guest map every navigation call runs on, the services the
// navigation code is handed, and the two texts that report the module.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"
#include "hud/hud_local.h"
#include "hud/navi_quest.h"
#include "hud/race_hud_runtime.h"
#include "hud/race_hud_display.h"
#include "install/embedded_exe_ranges.h"
#include "network/network_map_shared.h"
#include "race/race_area_manager.h"
#include "race/race_end.h"
#include "race/race_ghosts.h"
#include "race/race_hud_sprites.h"
#include "race/race_traffic.h"
#include "render/pc_scene_renderer.h"
#include "runtime/native_runtime_context.h"
#include "vehicle/course_surface.h"

namespace velora::platform {
namespace {

using hud_local::hex;

// Guest addresses of the callbacks served here. native_race_hud_event_invoke matches its callback
// argument against them, and a failed call is noted under the same number, so they also turn up as
// keys in the report.
constexpr std::uint32_t kGadInit = 0x4970F0, kGadClear = 0x497210, kGadControl = 0x498590;
constexpr std::uint32_t kNaviInit = 0x4BC9E0, kNaviControl = 0x4BCC40, kNaviDestroy = 0x4B8DF0;
// Guest base at which rebuild maps the course table when there is one.
constexpr std::uint32_t kRecordTableBase = 0x41000000;
// Guest base of the race records. Both the mapping in rebuild and the address of the selected
// record are built on it, so the two have to move together.
constexpr std::uint32_t kRaceRecordsBase = 0x30000000;

// The region points at the word's own storage: a guest store lands in the host state directly,
// with no copy back after the call.
void map_word(PcRaceMemory& m, std::uint32_t guest, GuestWord& word) { m.map(guest, word.data(), word.size()); }
template <std::size_t N>
void map_block(PcRaceMemory& m, std::uint32_t guest, GuestBytes<N>& block) {
    m.map(guest, block.data(), block.size());
}
// Maps the integer's own bytes, so guest code sees it in host byte order and a guest store changes
// the host value in place.
void map_u32(PcRaceMemory& m, std::uint32_t guest, std::uint32_t& word) {
    m.map(guest, reinterpret_cast<std::uint8_t*>(&word), 4);
}
// Read-only form, used for the mirror words that guest code may read but not change.
void map_const_u32(PcRaceMemory& m, std::uint32_t guest, const std::uint32_t& word) {
    m.map_const(guest, reinterpret_cast<const std::uint8_t*>(&word), 4);
}

// The 60-byte guest record of an event slot, as the race area mirrors it.
void store_event(std::uint8_t* out, const driving::PcEventSlot& s) {
    // The array order is the record layout: word i lies at byte 4 * i, which puts argument at
    // offset 8 and routine_index at 48. Thirteen words fill 52 bytes and the memset clears the
    // last 8 of the 60.
    const std::uint32_t words[13] = {s.event_id, s.slot_number, s.argument, s.display_scene, s.init,
                                     s.control,  s.display,     s.shadow,   s.destructor,    s.work_end,
                                     s.pausable, s.resident,    s.routine_index};
    for (int i = 0; i < 13; ++i) driving::Bytes::store32(out + 4 * i, words[i]);
    std::memset(out + 52, 0, 8);
}

// The GAD control's LAN step: the word at 0x83670C goes through the race
// end's results routine and back.
struct GadStepUser {
    // Both pointers are borrowed for the length of one GAD control call.
    NativeRuntimeContext* context;
    GadPubState* gad;
};

// Callback handed to gad_pub_control_498590. The results routine takes its word by reference, so
// the word is read into a local, passed, and stored back whatever the result is.
std::int32_t gad_lan_step(void* user) {
    GadStepUser& u = *static_cast<GadStepUser*>(user);
    unsigned done = u.gad->u32(0x83670C);
    const unsigned result = native_race_end_lan_results_4985e4(*u.context, done);
    u.gad->put32(0x83670C, done);
    return static_cast<std::int32_t>(result);
}

// The rank query of the services record: the network car's 0x45A2B0 on a
// scratch stack of one zeroed matrix.
bool network_rank(void* user, std::uint8_t car, unsigned& rank) {
    // The user pointer is the context itself, as fill_navi_services sets rank_user, not a wrapper
    // record like the other two callbacks get.
    NativeRuntimeContext& context = *static_cast<NativeRuntimeContext*>(user);
    std::array<std::uint8_t, 64> matrix{};
    // One 64-byte slot, at offset 0 and depth 0. The caller's matrix stack is not touched by the
    // query.
    driving::PcMatrixStack stack{matrix.data(), matrix.size(), 0, 0, 1};
    return native_race_network_call(context, stack, 0x45A2B0, {car}, rank, 0, nullptr);
}

// Runs one navigation callback from start to end: rebuild the map, empty the draw lists, fill the
// services, dispatch, then note a failure and put the matrix stack back.
void navigation_call(NativeRuntimeContext& context, NativeRaceHudRuntime& hud, std::uint32_t callback,
                     driving::PcMatrixStack& stack, PcSceneRenderer* renderer) {
    // Must come before the services are used: they point at hud.memory, whose regions refer to
    // host buffers that may have been resized since the previous call.
    rebuild(context, hud);
    hud.draws.clear();
    hud.sprani_draws.clear();
    const PcSprite2dState& sprite = native_sprite2d(context).sprite_state;
    // Rotation and scales are copied before dispatch, because the services hand this saved
    // transform to the navigation code by pointer.
    hud.saved_2d_transform = {sprite.rotation, sprite.scale_x, sprite.scale_y};
    // These three records point at one another and at this frame, so they have to stay in scope
    // until the callback has returned.
    NaviPubServices services;
    GroundUser ground;
    ThrillRunUser thrill;
    fill_navi_services(context, hud, stack, services, ground, thrill, renderer);
    // Remembered so that a callback which fails between a push and its pop does not leave the
    // caller's stack unbalanced.
    const std::int64_t offset = stack.offset;
    const std::int32_t depth = stack.depth;
    bool ok = false;
    switch (callback) {
        case kNaviControl:
            ++hud.navi_controls;
            ok = navi_pub_control_4bcc40(services);
            break;
        case kNaviInit:
            ++hud.navi_inits;
            ok = navi_pub_init_4bc9e0(services);
            // Init sets the two flags as a pair, so a later successful init also clears an earlier
            // failure. native_race_hud_event_invoke reads them to decide whether control and
            // destroy may run.
            hud.navi_ready = ok ? 1 : 0;
            hud.navi_failed = ok ? 0 : 1;
            break;
        // Reached for kNaviDestroy alone, since the caller handles the GAD callbacks itself and
        // refuses unknown ones.
        default:
            ++hud.navi_destroys;
            ok = navi_pub_destroy_4b8df0(services);
            // Cleared even when destroy reports failure, so control is refused until the next
            // successful init.
            hud.navi_ready = 0;
            break;
    }
    // The services name the routine that could not be run in missing; when that is 0 the
    // callback's own address is noted instead. An unmapped guest address is counted separately.
    if (!ok) {
        note(hud, services.missing != 0 ? services.missing : callback);
        if (services.unmapped != 0) ++hud.unmapped_reads[services.unmapped];
        stack.offset = offset;
        stack.depth = depth;
    }
    // These three routines must not draw.
    if (!hud.draws.empty()) note(hud, 0x42D710);
}

}  // namespace

// Throws the guest map away and appends it again from the current host state. Most regions alias
// live host storage, so guest writes take effect at once; the words first copied into hud are
// snapshots that stay fixed until the next rebuild.
void rebuild(NativeRuntimeContext& c, NativeRaceHudRuntime& hud) {
    PcRaceMemory& m = hud.memory;
    // Starting from no regions keeps pointers from the last call out of the map, as vectors mapped
    // below may have been reallocated or emptied meanwhile.
    m.truncate(0);  // 1
    // Constant data of the executable goes in read-only; a range without bytes is passed over.
    for (const EmbeddedExeRange& r : EmbeddedExeRanges)  // 2
        if (r.bytes != nullptr) m.map_const(r.address, r.bytes, static_cast<std::size_t>(r.length));
    if (c.race_area) {  // 3
        // Each region of the race area keeps its own write permission when it is copied over.
        for (const PcRaceMemory::Region& r : native_race_area_memory(c, nullptr, true).regions()) {
            if (r.writable)
                m.map(r.base, r.host, static_cast<std::size_t>(r.length));
            else
                m.map_const(r.base, r.host, static_cast<std::size_t>(r.length));
        }
    }
    // With ghosts present they map themselves. Otherwise reads of the two blocks find zeros
    // instead of an unmapped address, the first covering 816 bytes, 0x810120 to 0x81044F.
    if (c.ghosts) {  // 4
        c.ghosts->map(m);
    } else {
        m.map_const(0x810120, hud.ghost_stand_in.data(), hud.ghost_stand_in.size());
        m.map_const(0x813738, hud.ghost_stand_in_tail.data(), hud.ghost_stand_in_tail.size());
    }
    NativeRaceAreaRuntime& area = native_race_area(c);  // 5
    m.map(PcRaceAreaState::kGlobalsBase, area.area.globals.data(), area.area.globals.size());
    m.map(PcRaceAreaState::kImageBase, area.area.image.data(), area.area.image.size());
    // The course state is scattered over the guest address space, so each member is mapped alone.
    // All of them are writable and alias the live course.
    driving::PcCourseRuntimeState44d720& course = c.game_mode.course;  // 6
    map_u32(m, 0x635F2C, course.word_a);
    map_u32(m, 0x635F30, course.word_b);
    m.map(0x7D2DA0, course.identity_a, sizeof course.identity_a);
    m.map(0x7D3130, course.identity_b, sizeof course.identity_b);
    m.map(0x7D3190, course.placement, sizeof course.placement);
    m.map(0x7D2DE0, course.second_copy, sizeof course.second_copy);
    m.map(0x7D30A8, course.first_copy, sizeof course.first_copy);
    m.map(0x7D33D8, course.inline_record, sizeof course.inline_record);
    m.map(0x7D3124, course.cleared_a, sizeof course.cleared_a);
    m.map(0x7D3178, course.cleared_b, sizeof course.cleared_b);
    map_u32(m, 0x7D33B0, course.link_flag);
    map_u32(m, 0x7D33C0, course.depth);
    map_u32(m, 0x7D33C4, course.record_count);
    map_word(m, 0x7D2E80, c.race.g_7d2e80);
    map_word(m, 0x7D2E88, c.race.g_7d2e88);
    // A course without a table adds no region at kRecordTableBase.
    if (area.course_table.data != nullptr && area.course_table.size != 0)  // 7
        m.map(kRecordTableBase, area.course_table.data, static_cast<std::size_t>(area.course_table.size));

    // The values are copied into 32-bit members of hud because the regions need storage that
    // outlives this function. A change in the context shows up at the next rebuild.
    hud.preset_word = c.mission_events.mission_scene;  // 8
    hud.variant_word = c.frontend.event.race_variant;
    hud.race_state_word = c.mode.current;
    // Guest addresses given to the two racer buffers. They lie 0x100000 bytes apart, so the first
    // may grow to 1 MiB before it would run into the second.
    hud.racer_buffers = {0x44000000, 0x44100000};
    const MissionManagerState& manager = c.mission_events.manager;
    const RaceAssetPack* pack = c.start.race_pack;
    // Records are 68 bytes long. With selected = 3 the address is kRaceRecordsBase +
    // records_offset + 204; a negative selection or a missing pack gives 0.
    hud.race_record_address =
        manager.selected >= 0 && pack != nullptr
            ? static_cast<std::uint32_t>(kRaceRecordsBase + pack->records_offset +
                                         68u * static_cast<std::uint64_t>(manager.selected))
            : 0;
    hud.mission_end_flag = c.scene_world.start_words.mission_byte;
    map_const_u32(m, 0x78024C, hud.preset_word);
    map_const_u32(m, 0x780258, hud.variant_word);
    map_const_u32(m, 0x78026C, hud.race_state_word);
    map_block(m, 0x780248, c.start.g_780248);

    // The slots are flattened into the guest layout of 410 records of 60 bytes and 410 flag bytes.
    // The loop runs to kEventSlotCount, which therefore must not exceed 410.
    const driving::Bytes records(hud.event_records.data(), hud.event_records.size());  // 9
    records.require(410 * 60);
    const driving::Bytes flags(hud.event_flags.data(), hud.event_flags.size());
    flags.require(410);
    for (std::size_t i = 0; i < driving::kEventSlotCount; ++i) {
        // Slot 8, for example, goes to byte 480, guest address 0x799D10, with its argument at
        // 0x799D18.
        store_event(records.data + 60 * i, c.events.slots[i]);
        flags.data[i] = c.events.slots[i].flags;
    }
    // The 24600 bytes of records end exactly at 0x79FB48, where the flags begin.
    m.map_const(0x799B30, records.data, 410 * 60);
    m.map_const(0x79FB48, flags.data, 410);

    // The argument of slot 8 is taken as the guest address of the car's block, and 0 means there
    // is none. The parameter view is mapped only together with a car, and only if it has an
    // address.
    if (const std::uint32_t car = c.events.slots[8].argument; car != 0) {  // 10
        m.map(car, c.frontend.g_7804b0.data(), c.frontend.g_7804b0.size());
        if (c.race.parameter_view_address != 0)
            m.map(c.race.parameter_view_address, c.car_events.vehicle_data.data(), c.car_events.vehicle_data.size());
    }
    // Slot 385 does the same for the camera block: its argument decides where the host bytes
    // appear.
    if (const std::uint32_t camera = c.events.slots[385].argument; camera != 0)  // 11
        m.map(camera, c.frontend.g_79fe10.data(), c.frontend.g_79fe10.size());
    std::vector<std::uint8_t>& cars = c.race.manager.car_works;  // 12
    if (!cars.empty()) m.map(0x7815A0, cars.data(), cars.size());
    // Uses the addresses chosen above, which must match the pointer words mapped next.
    for (std::size_t i = 0; i < 2; ++i) {  // 13
        std::vector<std::uint8_t>& buffer = c.race.racer_buffers[i];
        if (!buffer.empty()) m.map(hud.racer_buffers[i], buffer.data(), buffer.size());
    }
    NativeMissionState& mission = c.mission;
    // This word and the one at 0x80FB1C hold the guest addresses of the racer buffers, so code
    // that follows them reaches the regions just mapped. They are read-only, so guest code cannot
    // redirect them.
    map_const_u32(m, 0x80FB00, hud.racer_buffers[0]);  // 14
    map_word(m, 0x80FB04, mission.g_80fb04);
    map_word(m, 0x80FB0C, mission.g_80fb0c);
    map_word(m, 0x80FB14, c.race.g_80fb14);
    map_const_u32(m, 0x80FB1C, hud.racer_buffers[1]);
    map_word(m, 0x80FB2C, mission.g_80fb2c);
    map_word(m, 0x64E190, mission.g_64e190);  // 15
    map_word(m, 0x64E194, mission.g_64e194);
    map_word(m, 0x680AD4, mission.g_680ad4);
    map_word(m, 0x803710, mission.g_803710);
    map_block(m, 0x804388, mission.g_804388);
    // The relocated copy wins over the pack, and both go to the same base. The selected record's
    // address uses the pack's records_offset, so the copy has to keep the pack's layout.
    const std::vector<std::uint8_t>& races = c.mission_events.relocated_races;  // 16
    if (!races.empty())
        m.map_const(kRaceRecordsBase, races.data(), races.size());
    else if (pack != nullptr && !pack->bytes.empty())
        m.map_const(kRaceRecordsBase, pack->bytes.data(), pack->bytes.size());
    native_race_attack_map(c, m);  // 17
    map_const_u32(m, 0x83637C, hud.race_record_address);  // 18
    m.map_const(0x836374, &hud.mission_end_flag, 1);
    // Maps the mission manager's live time rather than a mirror, so a guest store changes the
    // manager itself.
    m.map(0x836388, reinterpret_cast<std::uint8_t*>(&c.mission_events.manager.time), 4);
    map_block(m, 0x7C23E0, c.frontend.profiles.active);  // 19
    m.map(RaceManagerState::kBase, c.race.manager.state.bytes.data(), RaceManagerState::kBytes);
    map_block(m, 0x83036D, c.start.g_83036d);
    map_block(m, 0x8361B4, c.start.g_8361b4);
    map_block(m, 0x830394, c.start.g_830394);
    map_block(m, 0x7D2698, native_race_end(c).word_7d2698);  // 20
    map_u32(m, 0x95AF0C, c.frame.presented);  // 21
    map_word(m, 0x656234, c.start.g_656234);
    // Only the first four bytes of the sprite animation globals, the colour, are visible to guest
    // code.
    m.map(0x7551B4, reinterpret_cast<std::uint8_t*>(&hud.sprani.colour), 4);
    map_word(m, 0x95B214, c.frontend.g_95b214);
    map_block(m, 0x84210C, c.race.g_84210c);
    m.map(0x956BB4, hud.network_pad.data(), hud.network_pad.size());
    // The NAVI blocks live in hud, not in the context, and so keep their contents from one rebuild
    // to the next.
    hud.navi.map(m);  // 22
    std::array<std::uint8_t, 8192>& car_records = c.race.car_world.car_block_7de418;  // 23
    m.map(0x7DE418, car_records.data(), car_records.size());
    native_network_map_shared(c, m);  // 24
    map_word(m, 0x7F1938, c.race.g_7f1938);  // 25
    map_word(m, 0x7F2428, c.race.g_7f2428);
    map_word(m, 0x7F8ABC, c.race.g_7f8abc);
    map_word(m, 0x7F94C0, c.start.g_7f94c0);
    map_u32(m, 0x7F95A8, course.mode);
    // The voice queue is one host object spread over four guest places. Guest code and the host
    // voice functions work on the same indices and entries.
    NaviVoiceQueue& voice = hud.voice;  // 26
    m.map(0x7F1994, reinterpret_cast<std::uint8_t*>(&voice.write), sizeof voice.write);
    m.map(0x7F1998, voice.entries.data(), voice.entries.size());
    m.map(0x7F1C64, reinterpret_cast<std::uint8_t*>(&voice.read), sizeof voice.read);
    m.map(0x7F8B40, reinterpret_cast<std::uint8_t*>(&voice.start), sizeof voice.start);
}

// Ground query callback of the navigation services. It returns false without touching probe or
// hint for other kinds or a missing pointer; true says only that the query ran.
bool ground_43eb60(void* user, unsigned kind, driving::CourseProbe& probe, unsigned& hint) {
    const GroundUser& u = *static_cast<const GroundUser*>(user);
    if (kind != 0x100 || u.renderer == nullptr || u.context == nullptr) return false;
    NativeRuntimeContext& c = *u.context;
    const driving::CourseWorldTables tables = c.game_mode.world.tables_or_empty();
    NativeRaceAreaInputs& in = c.race_area_inputs;
    driving::EasyLctPredictionState prediction;
    // The prediction state survives between calls as 18 words in course_query: 16 slots, then
    // index, then predicted. It is loaded here and must be stored back in the same order after the
    // query.
    std::copy_n(in.course_query.begin(), 16, prediction.slots.begin());
    prediction.index = in.course_query[16];
    prediction.predicted = in.course_query[17];
    driving::CourseWorldQuery query{tables, u.renderer->matrix_stack, prediction};
    // hint works both ways: it goes in as the mask and comes back as the query left it, ready for
    // the caller's next probe.
    std::uint32_t mask = hint;
    driving::get_y_position_prog(query, 0x100, probe, nullptr, nullptr, &mask);
    hint = mask;
    std::copy_n(prediction.slots.begin(), 16, in.course_query.begin());
    in.course_query[16] = prediction.index;
    in.course_query[17] = prediction.predicted;
    return true;
}

void fill_navi_services(NativeRuntimeContext& context, NativeRaceHudRuntime& hud, driving::PcMatrixStack& stack,
                        NaviPubServices& s, GroundUser& ground, ThrillRunUser& thrill, PcSceneRenderer* renderer) {
    s.memory = &hud.memory;
    s.text_table = context.session.text_table;
    s.sprites = &context.frontend.sprites;
    // Taken by value, so this option is fixed when the record is filled, unlike the members passed
    // by pointer.
    s.sprite_option = guest_word(context.frontend.g_95b214);
    s.matrix_stack = &stack;
    s.draws = &hud.draws;
    s.sprani_draws = &hud.sprani_draws;
    s.sprani_globals = &hud.sprani;
    s.sprani_transform = &hud.saved_2d_transform;
    s.sounds = &hud.sound_requests;
    ground = GroundUser{&context, renderer};
    s.ground_user = &ground;
    s.ground = &ground_43eb60;
    // thrill keeps a pointer to s while s points back at thrill. Copying or moving the filled
    // record would leave the runner with the old one.
    thrill = ThrillRunUser{&context, &hud, &stack, &s, renderer};
    s.call_user = &thrill;
    s.call = &thrill_run;
    s.rank_user = &context;
    s.rank = &network_rank;
    // Cleared so that what navigation_call reads after a failure belongs to this call and not to
    // an earlier one.
    s.missing = 0;
    s.unmapped = 0;
}

bool race_hud_navi_services(NativeRuntimeContext& context, NativeRaceHudRuntime& hud, PcSceneRenderer& renderer,
                            bool with_call, NaviPubServices& services) {
    // Differs from navigation_call in that the draw lists and the saved 2D transform are left as
    // they stand; the caller looks after them.
    rebuild(context, hud);
    // Uses the user records stored in hud, because the filled services are used after this
    // function returns.
    fill_navi_services(context, hud, renderer.matrix_stack, services, hud.display_ground, hud.display_thrill,
                       &renderer);
    // Without the runner, both its function and its user pointer are null.
    if (!with_call) {
        services.call_user = nullptr;
        services.call = nullptr;
    }
    return true;
}

bool native_race_hud_event_invoke(NativeRuntimeContext& context, std::uint32_t callback, std::uint32_t,
                                  std::uint32_t, driving::PcMatrixStack& stack, PcSceneRenderer* renderer) {
    // Filters before the runtime is fetched, so a foreign callback returns false and changes
    // nothing.
    switch (callback) {
        case kGadInit:
        case kGadClear:
        case kGadControl:
        case kNaviInit:
        case kNaviControl:
        case kNaviDestroy: break;
        default: return false;
    }
    NativeRaceHudRuntime& hud = native_race_hud(context);
    // Has to be set before anything can fail, since note files each address under hud.frame.
    hud.frame = context.frame_number;
    native_sprite2d(context).sprite_state.queue_lock = guest_word(context.frontend.g_8a8cdc);
    try {
        switch (callback) {
            case kGadInit:
                gad_pub_init_4970f0(hud.gad);
                ++hud.gad_inits;
                break;
            case kGadClear:
                // Works on the frontend's sprites, the same object GAD control and the navigation
                // services use.
                context.frontend.sprites.clear_allocations();
                ++hud.gad_clears;
                break;
            case kGadControl: {
                GadStepUser user{&context, &hud.gad};
                std::uint32_t fault = 0;
                // The step callback and its user record are needed only during this call, so a
                // local is enough. On failure fault names the address to note, and 0 is ignored.
                if (!gad_pub_control_498590(hud.gad, context.frontend.sprites, context.mode.current,
                                            context.frontend.event.race_variant, hud.gad_level, fault, &gad_lan_step,
                                            &user))
                    note(hud, fault);
                ++hud.gad_controls;
                break;
            }
            default:
                // Init may run at any time; control and destroy need an init that succeeded. A
                // second destroy in a row is therefore noted and not run, because the first
                // cleared navi_ready.
                if (callback != kNaviInit && (hud.navi_ready != 1 || hud.navi_failed == 1)) {
                    note(hud, callback);
                    break;
                }
                navigation_call(context, hud, callback, stack, renderer);
                break;
        }
    } catch (const std::exception& e) {
        // Holds the latest exception only; the notes keep the full tally.
        hud.fault = hex(callback) + ": " + e.what();
        note(hud, callback);
    }
    // Placed after the try block so that sounds requested before an exception still reach the
    // ring.
    drain_sounds(context, hud);
    // True means the callback belongs to this module, even if it failed; failures are visible in
    // the notes.
    return true;
}

// Reads through the const context, so asking for the status of a context without a HUD creates
// none.
std::string native_race_hud_status(const NativeRuntimeContext& context) {
    if (!context.race_hud) return "hud: no owner";
    const NativeRaceHudRuntime& hud = *context.race_hud;
    const auto n = [](std::uint64_t v) { return std::to_string(v); };
    std::string s = "hud variant=" + n(context.frontend.event.race_variant) +
                    " preset=" + n(context.mission_events.mission_scene);
    s += " sprani " + n(hud.sprani_counts[0]) + "/" + n(hud.sprani_counts[1]) + "/" + n(hud.sprani_counts[2]);
    s += " draws=" + n(hud.sprani_pool.size());
    s += " gad " + n(hud.gad_inits) + "/" + n(hud.gad_controls) + "/" + n(hud.gad_displays);
    s += " navi " + n(hud.navi_inits) + "/" + n(hud.navi_controls) + "/" + n(hud.navi_displays);
    if (hud.navi_failed != 0) s += "(init failed)";
    s += " navi_draws=" + n(hud.draws.size()) + " scene=" + n(hud.sprani_draws.size()) +
         " mission=" + n(hud.mission_controls);
    // note empties the per-frame map only when something fails in a later frame, so the frame
    // check keeps old entries out of the line.
    if (hud.missing_frame == hud.frame && !hud.missing_this_frame.empty()) {
        s += " missing@" + n(hud.frame) + ":";
        for (const auto& [address, count] : hud.missing_this_frame) s += " " + hex(address) + "x" + n(count);
    }
    if (!hud.fault.empty()) s += " last=" + hud.fault;
    return s;
}

std::string native_race_hud_report(const NativeRuntimeContext& context) {
    if (!context.race_hud) return "hud: no owner\n";
    const NativeRaceHudRuntime& hud = *context.race_hud;
    // Prints address and count pairs in ascending key order, as std::map iterates.
    const auto counts = [](std::string& s, const std::map<std::uint32_t, std::uint32_t>& map) {
        for (const auto& [key, count] : map) s += " " + hex(key) + "x" + std::to_string(count);
    };
    std::string s = native_race_hud_status(context);
    s += "\n  missing (first frame):";
    // Each record packs the frame in the high 32 bits and the address in the low 32. Frame 12 with
    // 0x46C530 is 0x0000000C0046C530; the cast keeps the address and the shift gives back 12.
    for (const std::uint64_t record : hud.first_frame) {
        const std::uint32_t address = static_cast<std::uint32_t>(record);
        // The count covers the whole run, while the list order is that of first failure.
        const auto it = hud.missing.find(address);
        s += " " + hex(address) + "@" + std::to_string(record >> 32) + "x" +
             std::to_string(it != hud.missing.end() ? it->second : 0);
    }
    s += "\n  unmapped NAVI reads:";
    counts(s, hud.unmapped_reads);
    s += "\n  HUD draws executed:";
    counts(s, hud.draws_executed);
    s += "\n  SPRANI scenes rendered:";
    counts(s, hud.scenes_rendered);
    // Every drained request is either enqueued or dropped, so the two totals add up to the counts
    // per sound listed after them.
    s += "\n  sounds 424940 (requests, enqueued " + std::to_string(hud.sounds_enqueued) + ", dropped by the 9563E8 gate " +
         std::to_string(hud.sounds_dropped) + "):";
    counts(s, hud.sound_counts);
    s += "\n";
    return s;
}

}  // namespace velora::platform

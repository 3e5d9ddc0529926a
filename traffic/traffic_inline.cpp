// Kept whole: one dispatch, Run::inline_service, and the helpers its cases call.
// The game routines the traffic router answers itself: event control,
// values the runtime keeps, small game routines written out, the sprite
// table, the C runtime's seed and array loops, and the request files and
// category tables.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

#include "bridge/guest_string.h"
#include "bridge/sound_ring.h"
#include "effects/scene_effects.h"
#include "frontend/frontend_sprite_calls.h"
#include "frontend/frontend_text.h"
#include "render/pc_flush.h"
#include "render/pc_scene_pass_entries.h"
#include "render/pc_scene_renderer.h"
#include "runtime/native_runtime_context.h"
#include "runtime/scene_world.h"
#include "traffic/request_files.h"
#include "race_core/car_display.h"
#include "race_core/car_frame.h"
#include "race_core/driving_routines.h"
#include "race_core/exe_tables.h"
#include "race_core/pas_save.h"
#include "race_core/player_car_runner.h"
#include "race_core/road_lanes.h"
#include "race_core/stage_progress.h"
#include "runtime/display_rate.h"
#include "runtime/frontend_resources.h"
#include "vehicle/car_event_invoke.h"
#include "vehicle/crash_keys.h"
#include "vehicle/display_matrix.h"
#include "vehicle/race_state.h"
#include "vehicle/road_tables.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_wrappers.h"
#include "race/lan_local_player.h"
#include "race/player_car_input.h"
#include "race/race_area_manager.h"
#include "race/race_area_record.h"
#include "race_area/race_area_leaves.h"
#include "vehicle/course_surface.h"
#include "vehicle/crash_entry.h"
#include "vehicle/driving_steps.h"
#include "vehicle/ground_contact.h"
#include "vehicle/road_info.h"
#include "vehicle/race_state.h"
#include "vehicle/stage_routes.h"
#include "vehicle/vehicle_body_setup.h"
#include "vehicle/wall_contact.h"
#include "vehicle/vehicle_construction.h"

namespace velora::platform::traffic_module {

namespace {

using driving::Bytes;
namespace VLR_UNITY_ID {

constexpr u32 kArenaBase = 0x5F000000;
constexpr u32 kArenaSlotBytes = 1280;
constexpr u32 kSeeds = 0x6A4E2C;
constexpr u32 kRequestFileLimit = 0x800000;

u32 flag(bool b) { return b ? 1u : 0u; }

// The car services the event-open and event-close routines call for car
// events' init and destroy callbacks.
struct CarServices {
    Run* run;
    static void call(void* user, u32 routine, u32 argument, u32) {
        Run& r = *static_cast<CarServices*>(user)->run;
        switch (routine) {
        case 0x4704A0:
        case 0x4AD280:
        case 0x4AD310:
            ++r.traffic->car_inits;
            traffic_car_init(*r.race, routine, argument);
            return;
        case 0x470560:
            ++r.traffic->car_destroys;
            r.race->memory.put32(argument + 0x10D0, 0xFFFFFFFF);
            return;
        default:
            throw TrafficUnported(routine, "traffic event callback outside the car function 0x55");
        }
    }
};

u32 file_load_4f12a0(Run& run, const PcRaceCall& c) {
    PcRaceMemory& m = run.race->memory;
    const u32 record = c.args[1];
    if (record == 0 || m.u32(record + 8) != 1) return 0;
    std::string path = guest_string(m, c.args[0]);
    std::size_t skip = 0;
    while (skip < path.size() && (path[skip] == '\\' || path[skip] == '/')) ++skip;
    path.erase(0, skip);
    std::replace(path.begin(), path.end(), '\\', '/');
    NativeRaceTraffic& t = *run.traffic;
    if (!t.request_heap) {
        ensure_request_heap(t);
        t.request_heap->map(m);
    }
    if (const u32 old = m.u32(record + 4); old != 0) {
        t.request_heap->free(old);
        m.put32(record + 4, 0);
    }
    std::vector<u8> bytes;
    RetailAssetStore* store = run.context->game_mode.retail_store;
    const bool read = store != nullptr && retail_asset_read_relative(*store, path, bytes, kRequestFileLimit);
    if (read && bytes.size() >= 8) {
        const std::uint64_t size = bytes.size();
        const std::uint64_t n = driving::Bytes::load32(bytes.data() + 4);
        // The table itself must lie in the file before any entry is read;
        // the pairs are applied to a host copy, so a fault half-way leaves
        // nothing allocated or written.
        if (8 + 8 * n > size) run.missing(0x4F12A0, path + ": relocation outside the file");
        const u32 p = t.request_heap->alloc(static_cast<u32>(size));
        if (p == 0) run.missing(0x4F12A0, "request manager heap full (" + path + ")");
        if (!request_file_relocate(bytes, p)) {
            t.request_heap->free(p);
            run.missing(0x4F12A0, path + ": relocation outside the file");
        }
        std::memcpy(m.at(p, size, true), bytes.data(), size);
        m.put32(record + 4, p);
        m.put32(record, static_cast<u32>(p + 8 + 8 * n));
        m.put32(record + 8, 3);
        // The file's byte count in the record's fourth word: the extent of
        // the block its records lie in, which the script step bounds them by.
        m.put32(record + 12, static_cast<u32>(size));
        return 1;
    }
    if (c.args[2] != 0) return 0;
    m.put32(record, 0);
    m.put32(record + 4, 0);
    m.put32(record + 8, 3);
    m.put32(record + 12, 0);
    return 1;
}

// 0x4F1A90 and 0x4F1BA0; false when the table record is absent (the call
// goes down the order uncounted). The loaded file is searched as the
// category file it is, within the byte count its loader recorded.
bool category_lookup(Run& run, const PcRaceCall& c, u32& result) {
    PcRaceMemory& m = run.race->memory;
    const u32 rec = c.args[1];
    if (rec == 0) return false;
    if (m.u32(rec) == 0 || m.u32(rec + 4) == 0) return false;
    run.routed(c.address);
    const std::string name = guest_string(m, c.args[0]);
    try {
        result = request_category_answer(m, c.address, rec, name.c_str());
    } catch (const PcRaceUnmapped&) {
        throw;
    } catch (const std::out_of_range&) {
        run.missing(c.address, name + ": category record offset past the file");
    }
    return true;
}

// 0x5816BD (forward) and 0x58165D (backward): the whole array must lie in
// one mapping before the first element's routine runs.
u32 array_loop(Run& run, const PcRaceCall& c) {
    const u32 base = c.args[0], size = c.args[1], count = c.args[2], routine = c.args[3];
    const std::uint64_t bytes = std::uint64_t{size} * count;
    const bool fits = size == 0 ? count == 0
                                : std::uint64_t{base} + bytes <= 0x100000000ull &&
                                      run.race->memory.find(base, static_cast<std::size_t>(bytes)) != nullptr;
    if (count != 0 && !fits) run.missing(c.address, "array outside the guest map");
    if (c.address == 0x5816BD) {
        for (u32 i = 0; i < count; ++i) run.nested(routine, {}, base + size * i);
    } else {
        for (u32 i = count; i-- > 0;) run.nested(routine, {}, base + size * i);
    }
    return 0;
}

void queue_pending(Run& run, const RaceHudDraw& d) {
    if (run.traffic->pending_draws.size() < NativeRaceTraffic::kPendingDrawLimit) run.traffic->pending_draws.push_back(d);
}

void record_draw(Run& run, const PcRaceCall& c) {
    RaceHudDraw d;
    d.kind = c.address;
    std::copy_n(c.args, std::min<u32>(c.count, 7), d.params);
    const u32 matrix = c.address == 0x4289E0 ? c.args[2] : c.address == 0x428AC0 ? c.args[1] : 0;
    if (matrix != 0) {
        for (u32 i = 0; i < 16; ++i) d.matrix[i] = run.race->memory.f32(matrix + 4 * i);
    }
    NativeThrillBinding* b = run.binding;
    if (b != nullptr && b->hud_draws != nullptr &&
        (c.address == 0x4289E0 || (c.address == 0x429530 && b->display))) {
        b->hud_draws->push_back(d);
        return;
    }
    queue_pending(run, d);
}

// The text layer's calls join the pending draws in call order, as the HUD's
// draw execution plays them; the formatted print carries its text in the
// words after the format (24 bytes at most: a longer text is refused).
void record_text(Run& run, const PcRaceCall& c) {
    RaceHudDraw d;
    d.kind = c.address;
    std::copy_n(c.args, std::min<u32>(c.count, 7), d.params);
    if (c.address == 0x42CCE0) {
        u32 next = 1;
        std::string text;
        try {
            text = guest_format(run.race->memory, c.args[0],
                                [&] { return next < std::min<u32>(c.count, 12) ? c.args[next++] : 0u; });
        } catch (const GuestFormatRefused& e) {
            run.missing(0x42CCE0, e.what());
        }
        constexpr std::size_t kRoom = sizeof d.params - sizeof d.params[0];
        if (text.size() > kRoom) run.missing(0x42CCE0, "42CCE0 text longer than 24 characters");
        std::memset(&d.params[1], 0, kRoom);
        std::memcpy(&d.params[1], text.data(), text.size());
    }
    queue_pending(run, d);
}

u32 thrill_submission(Run& run, const PcRaceCall& c) {
    NativeThrillBinding* b = run.binding;
    const bool display = b != nullptr && b->display && b->hud_draws != nullptr;
    // Outside a Thrill Chase display the HUD text and the 3D sprites join the
    // pending draws, which the HUD display plays.
    RaceHudDraw d;
    d.kind = c.address;
    if (c.address == 0x4295D0) {
        // The scene, then the words after the position's address; the point's
        // three floats and the last word in the matrix words, as the players
        // of the record read them.
        if (c.count < 9) run.missing(0x4295D0, "4295D0 with fewer than nine arguments");
        d.params[0] = c.args[0];
        std::copy_n(c.args + 2, 6, d.params + 1);
        for (u32 i = 0; i < 3; ++i) d.matrix[i] = run.race->memory.f32(c.args[1] + 4 * i);
        d.matrix[3] = std::bit_cast<float>(c.args[8]);
    } else {
        std::copy_n(c.args, std::min<u32>(c.count, 7), d.params);
        u32 n = 0;
        for (; n < 16; ++n) {
            const u8 ch = run.race->memory.u8(c.args[3] + n);
            if (ch == 0) break;
            d.data[n < 15 ? n : 15] = ch;
        }
        if (n >= 16) run.missing(0x4BC990, "4BC990 text longer than 15 characters");
        d.data[n < 16 ? n : 15] = 0;
    }
    if (display)
        b->hud_draws->push_back(d);
    else
        queue_pending(run, d);
    return 0;
}

u32 history_4a20f0(Run& run, u32 address, u32 key) {
    const auto& h = run.context->race_mode.stage_progress;
    if (h.size() > 30) run.missing(address, "stage progress history count past 30");
    if (address == 0x4A2120) {
        if (h.empty()) run.missing(address, "stage progress word 841B4E (before the history)");
        return h.back()[1];
    }
    const u32 low = key & 0xFFFF;
    for (std::size_t i = 0; i < h.size(); ++i) {
        if (h[i][0] > low) {
            if (i == 0) run.missing(address, "stage progress word 841B4E (before the history)");
            return h[i - 1][1];
        }
    }
    return 0xFFFFFFFF;
}

// The optional in/out words of the ground queries: read before the query
// (their default when the address is 0), written back after.
struct GroundWords {
    PcRaceMemory& m;
    u32 at[3];
    u32 value[3];
    GroundWords(PcRaceMemory& memory, u32 a, u32 b, u32 c) : m(memory), at{a, b, c}, value{0xFFFFFFFF, 0, 1} {
        for (u32 i = 0; i < 3; ++i)
            if (at[i] != 0) value[i] = m.u32(at[i]);
    }
    void write_back() const {
        for (u32 i = 0; i < 3; ++i)
            if (at[i] != 0) m.put32(at[i], value[i]);
    }
};

driving::CourseProbe read_probe(PcRaceMemory& m, u32 at) { return {m.f32(at), m.f32(at + 4), m.f32(at + 8)}; }

void write_probe(PcRaceMemory& m, u32 at, const driving::CourseProbe& p) {
    m.putf(at, p.x);
    m.putf(at + 4, p.y);
    m.putf(at + 8, p.z);
}

u32 course_type(Run& run, u32 address, u32 type) {
    if (type > 3) run.missing(address, "course type outside 0..3");
    return type;
}

}  // namespace VLR_UNITY_ID
}  // namespace

void Run::car_row(u32 x86, u32 work) {
    RaceCarWorld& world = context->race.car_world;
    Frame frame(*context, world, *matrices);
    build_frame(frame, ev(work));
    if (x86 == 0x4A2130) {
        driving::PcStageProgressInputs in;
        in.length_a = driving::pc_course_end_position(frame.ends[0]);
        in.length_b = driving::pc_course_end_position(frame.ends[1]);
        in.record_a = race->memory.u32(0x80FB14) != 0 ? 1 : 0;
        in.record_b = world.progress_record;
        driving::PcStageProgressHistory history;
        static_assert(sizeof(history) == sizeof(world.progress_history));
        std::memcpy(&history, world.progress_history.data(), sizeof(history));
        driving::car_calc_current_stage_progress_4a2130(frame.car, in, history);
        std::memcpy(world.progress_history.data(), &history, sizeof(history));
        return;
    }
    driving::PcLaneOffsetInputs in;
    const u32 selector = driving::pc_ofs_left_lane_selector_4a45f9(frame.car);
    if (selector == 0xFFFFFFFFu) return driving::calc_ofs_left_lane_4a45f0(frame.car, in);
    const u32 lane = frame.car.u32(0x5C);
    if (lane > 3) missing(0x4A45F0, "course type outside the tables");
    in.selector = static_cast<std::int32_t>(selector);
    const Bytes section = frame.coli_section(lane, 48, 4);
    const std::array<float, 4> rates =
        driving::pc_lane_rates_43d130(static_cast<int>(selector), section.size != 0 ? &section : nullptr);
    for (std::size_t k = 0; k < 4; ++k) in.values[k] = rates[k];
    const Bytes table = frame.tables.lanes[lane].polygon_table;
    const std::uint64_t entry = std::uint64_t{selector} * 64;
    if (!table.fits(entry, 64)) missing(0x43D1D0, "polygon corners outside the course");
    const Bytes matrix = lane == 0 ? frame.tables.transform0 : frame.tables.transform1;
    if (matrix.size < 64) return;
    const Bytes corners = table.sub(static_cast<std::size_t>(entry), 64);
    driving::pc_matrix_push_load(*matrices, matrix);
    for (std::size_t k = 0; k < 4; ++k) {
        const driving::CourseProbe p = driving::pc_matrix_point(
            *matrices, {corners.f32(12 * k), corners.f32(12 * k + 4), corners.f32(12 * k + 8)});
        in.points[k][0] = p.x;
        in.points[k][1] = p.y;
        in.points[k][2] = p.z;
    }
    driving::pc_matrix_pop(*matrices);
    driving::calc_ofs_left_lane_4a45f0(frame.car, in);
}

bool Run::inline_service(const PcRaceCall& c, u32& result) {
    using namespace VLR_UNITY_ID;
    const u32 y = c.address;
    const u32* a = c.args;
    PcRaceMemory& m = race->memory;
    driving::PcEventControlState& events = context->events;
    const u32 network = guest_word(context->start.g_7f94c0);
    const u32 variant = context->frontend.event.race_variant;
    result = 0;
    auto mirror = [&] {
        mirror_events(*context, *traffic);
        result = 0;
    };

    switch (y) {
    // The tick's previous values of a car the remote car control carries
    // (the car in eax).
    case 0x4755C0:
        routed(y);
        pas_save_4755c0(m, c.eax);
        return true;
    // The traffic car restart's hitch point: translate by three floats, and
    // the current matrix's origin as three floats.
    case 0x40A290:
        routed(y);
        driving::pc_matrix_translate_vector(
            *matrices, {std::bit_cast<float>(a[0]), std::bit_cast<float>(a[1]), std::bit_cast<float>(a[2])});
        return true;
    case 0x40A250: {
        routed(y);
        std::array<std::uint8_t, 64> current{};
        driving::pc_matrix_get(*matrices, driving::Bytes(current.data(), current.size()));
        for (u32 o = 0; o < 12; o += 4) m.put32(a[0] + o, driving::Bytes(current.data(), 64).u32(48 + o));
        return true;
    }
    // Event control.
    case 0x440110:
        routed(y);
        driving::event_setup_440110(events, a[0], a[1], context->event_descriptors, context->routine_descriptors);
        mirror();
        return true;
    case 0x440180:
    case 0x440200: {
        routed(y);
        CarServices user{this};
        driving::PcEventServices services{&user, &CarServices::call, nullptr};
        if (y == 0x440180)
            driving::event_open_static_440180(events, a[0], a[1], context->event_descriptors,
                                              context->routine_descriptors, services);
        else
            driving::event_close_immediate_440200(events, a[0], services);
        mirror();
        return true;
    }
    // The close leaves the slot in ECX, as the game's does, for a translated
    // caller.
    case 0x4401D0:
        routed(y);
        driving::event_close_4401d0(events, a[0]);
        pc_answer_ecx(c, a[0]);
        mirror();
        return true;
    case 0x440370:
        routed(y);
        result = m.u8(0x79FB48 + a[0]) & 4u;
        return true;
    case 0x440A60: {
        routed(y);
        const u32 s = events.current;
        // Tested in 64 bits: a size near 2^32 must not wrap below the limit.
        if (s > 409 || std::uint64_t{a[0]} + 8 > kArenaSlotBytes)
            missing(y, "440A60 work of event " + std::to_string(s) + " size " + std::to_string(a[0]));
        const u32 work = kArenaBase + s * kArenaSlotBytes;
        events.slots[s].argument = work;
        events.slots[s].work_end = work + a[0];
        mirror();
        result = work;
        return true;
    }
    case 0x440B20:
        routed(y);
        if (events.current <= 409) events.slots[events.current].work_end = 0;
        mirror();
        return true;
    case 0x440B80:
        routed(y);
        result = driving::get_now_event_id_440b80(events);
        return true;
    case 0x440B90:
        routed(y);
        driving::change_ctrl_func_440bb0(events, events.current, a[0]);
        mirror();
        return true;
    case 0x440BB0:
        routed(y);
        driving::change_ctrl_func_440bb0(events, a[0], a[1]);
        mirror();
        return true;
    case 0x440BD0:
        routed(y);
        driving::change_disp_scene_440bd0(events, a[0], a[1]);
        mirror();
        return true;

    // Counted answers of 0.
    case 0x417F70:
    case 0x49A650:
    case 0x440D30:
    case 0x440D50:
    case 0x440D70:
        routed(y);
        return true;
    case 0x45AFF0:
    case 0x45B510:
    case 0x45B810:
    case 0x45D820:
        routed(y);
        if (network != 0) missing(y, "network session globals");
        return true;
    case 0x46C500:
        if (network != 0) return false;
        routed(y);
        return true;

    // Race area, stage and race values.
    case 0x43F940:
        routed(y);
        context->frontend.event.race_variant = a[0];
        return true;
    case 0x43F960:
        routed(y);
        result = flag(race_preset_43f960(m.u32(0x78024C)));
        return true;
    case 0x44C8D0:
        routed(y);
        result = race_area_record_44c8d0(m, a[0]);
        return true;
    // Race variant 9's last rank and rival speed share.
    case 0x4B00F0:
    case 0x4B01A0:
        routed(y);
        result = native_race_attack_value(*context, y, a, c.count);
        return true;
    case 0x44DDC0:
        routed(y);
        result = static_cast<u32>(driving::road_stage_window_44ddc0(static_cast<std::int32_t>(a[0]),
                                                                    static_cast<std::uint16_t>(a[1]),
                                                                    m.u16(m.u32(0x6A55C8) + 126)));
        return true;
    case 0x4A2130:
    case 0x4A45F0:
        routed(y);
        car_row(y, a[0]);
        return true;
    case 0x4A25F0: {
        routed(y);
        const std::uint8_t flags = m.u8(m.u32(0x79F5EC));
        const u32 current = m.u32(0x7D3188);
        const u32 lighting = current != 0 ? m.u32(m.u32(current + 20) + 60) : 0;
        driving::check_night_and_tunnel_4a25f0(ev(a[0]), {static_cast<std::uint8_t>((flags >> 3) & 1),
                                                          static_cast<std::uint8_t>((flags >> 4) & 1),
                                                          static_cast<std::uint8_t>(lighting)});
        return true;
    }
    case 0x4A2400: {
        routed(y);
        const Bytes car = ev(a[0]);
        driving::pc_advance_crash_state(car, race_crash_tables());
        return true;
    }
    // The blend weight and the display matrix both read the override word,
    // and neither answers while the automatic scene runs.
    case 0x4493E0: {
        routed(y);
        if ((context->events.slots[6].flags & 3u) == 2) missing(0x4B5FD0, "4B5FD0 needs the active AUTOSCENE work 799CA0");
        const u32 word = Bytes::load32(context->mission_events.camera_override.bytes.data() + 24);
        const float t = tick_blend_4493e0(word, context->events.slots[6].flags);
        result = std::bit_cast<u32>(t);
        pc_answer_st0(c, t);
        return true;
    }
    case 0x4A2650: {
        routed(y);
        if ((context->events.slots[6].flags & 3u) == 2) missing(0x4B5FD0, "4B5FD0 needs the active AUTOSCENE work 799CA0");
        const std::uint8_t* camera = context->mission_events.camera_override.bytes.data();
        const u32 word = Bytes::load32(camera + 24);
        const std::uint8_t selector = camera[20];
        const Bytes car = ev(a[0]);
        driving::PcDispMatrixContext display{matrices, player_camera_blend(word, context->events.slots[6].flags),
                                             selector};
        driving::pc_calc_disp_matrix(car, display);
        NativeRuntimeContext* c = context;
        enhancements::display_note_car(
            car,
            [c] {
                const std::uint8_t state = c->events.slots[6].flags;
                return (state & 3u) == 2
                           ? 1.0f
                           : player_camera_blend(Bytes::load32(c->mission_events.camera_override.bytes.data() + 24), state);
            },
            selector);
        return true;
    }
    case 0x4A5830: {
        routed(y);
        const DrivingDataPack* pack = context->game_mode.driving_data;
        if (pack == nullptr) missing(y, "driving data pack not loaded");
        VehicleParameterChoice choice;
        const Bytes history(context->car_events.parameter_choice.data(), context->car_events.parameter_choice.size());
        if (!vehicle_construct_4a5830(ev(a[0]), creation_queue(*context), *pack,
                                      native_vehicle_parameter_selection(*context), history, &choice))
            missing(y, "4A5830 rejected its queue / data");
        return true;
    }
    case 0x43FA00:
        routed(y);
        result = context->words.word_43fa00;
        return true;
    case 0x44B750: {
        routed(y);
        const u32 at = kSeeds + 4 * a[0];
        const u32 next = ((m.u32(at) & 0xFFFF) * 1509 + 41) & 0xFFFF;
        m.put32(at, next);
        result = next;
        return true;
    }
    case 0x44B7B0:
        routed(y);
        if (m.u8(0x7D33D0) == 0 || a[0] != 0) {
            const u32 p = m.u32(0x7D3188);
            if (!(m.u32(p + 44) == 0xFFFFFFFF && m.u32(p + 48) == 0xFFFFFFFF && a[0] == 0)) return true;
            m.put8(0x7D33D0, 1);
        }
        result = 1;
        return true;
    case 0x44BDD0: {
        routed(y);
        const u32 p = m.u32(0x7D3188);
        if (p != 0) {
            if (m.u32(0x7D2E80) > 8) {
                result = m.u32(p + 4);
                return true;
            }
            const u32 q = m.u32(0x7D31DC);
            if (q != 0) {
                result = m.u32(q + 4);
                return true;
            }
        }
        result = m.u32(0x7D30AC);
        return true;
    }
    case 0x44BE00:
        routed(y);
        result = m.u32(0x7D33AC);
        return true;
    case 0x44BE10: {
        routed(y);
        const u32 q = m.u32(0x7D31DC);
        result = q == 0 ? 15 : m.u32(q + 4);
        return true;
    }
    case 0x44BE30:
        routed(y);
        result = flag(m.i32(0x7D2E80) > 17);
        return true;
    case 0x44BE50:
        routed(y);
        result = driving::course_type_gate_44be50(a[0] != 0, m.i32(0x7D2E80), m.i32(0x7D2E88));
        return true;
    case 0x44BEA0:
        routed(y);
        result = 0x7D2DA0;
        return true;
    case 0x44BEC0:
        routed(y);
        result = 0x7D3190;
        return true;
    case 0x44BED0:
        routed(y);
        result = a[0] != 0 ? 0x7D3190 : 0x7D2DA0;
        return true;
    case 0x4278C0:  // the request manager's bank unload
        routed(y);
        context->race_area_inputs.unloaded_sound_banks.push_back(a[0]);
        context->sound.unload_4278d0((a[0] >> 8) & 0xFF);
        return true;
    case 0x448990:  // the request manager's release of its frontend resource
        routed(y);
        resource_release(context, a[0]);
        return true;
    case 0x44BF10:  // the request manager's release
        routed(y);
        driving::course_clear_service_state_44bf10(context->race.course_service);
        return true;
    case 0x44C520:
        routed(y);
        result = m.u32(0x7D31D4);
        return true;
    case 0x44C940:
        routed(y);
        result = race_area_value_44c940(m, a[0]);
        return true;
    case 0x44C990:
        routed(y);
        result = (a[0] & 0xFFFF0000u) | m.u16(m.u32(0x6A54E0 + 4 * a[0]) + 126);
        return true;
    case 0x44F0F0:
        routed(y);
        result = flag(driving::pc_road_stage_gate_44f0f0(static_cast<int>(a[0]), static_cast<u16>(a[1]),
                                                         m.u16(m.u32(0x6A55C8) + 126)));
        return true;
    case 0x450250: {
        routed(y);
        if ((m.u32(0x78024C) & 0xFFFE) == 2) {
            result = a[0] + 1;
            return true;
        }
        const u32 r = nested(0x44C940, {a[0]});
        if (r == 0)
            result = a[1] == 1 ? 2 : 1;
        else if (r >= 1 && r <= 3 && r + a[0] != 0xFFFFFFFE)
            result = r + a[0] + 1 + (a[1] == 1 ? 1 : 0);
        else
            result = 0xFFFFFFFF;
        return true;
    }
    case 0x455670: {
        routed(y);
        const std::array<u8, 8192>& lan = context->race.car_world.car_block_7de418;
        result = Bytes::load32(lan.data() + (0x7DF1A4 - 0x7DE418));
        return true;
    }
    case 0x455C10: {
        routed(y);
        result = lan_local_player_455c10(*context);
        return true;
    }
    case 0x456D60:
        routed(y);
        // The LAN race block is lent in LAN races only; elsewhere it holds
        // no entries.
        result = m.find(0x7DE418, 1) != nullptr ? m.u8(0x7DE418) : 0;
        return true;
    case 0x45C440:
        routed(y);
        result = guest_word(context->race.g_7f2428);
        return true;
    case 0x45C450:
    case 0x45C460: {
        routed(y);
        const u32 p = m.u32(0x7F2430);
        result = (p & 0xFFFF0000u) | m.u16(y == 0x45C450 ? p : p + 2);
        return true;
    }
    case 0x495800:
        routed(y);
        result = guest_word(context->mission.g_836388);
        return true;
    case 0x495880:
        routed(y);
        result = race_selected() ? record_u32(0x34) : 0;
        return true;
    case 0x4957F0:
        routed(y);
        // The mission-active byte the game keeps at 0x836374.
        result = context->race.manager.g_836374[0];
        return true;
    case 0x495B00:
        routed(y);
        result = flag(variant == 4);
        return true;
    case 0x495B20:
        routed(y);
        result = race_selected() ? record_u32(0x20) : 0;
        return true;
    case 0x4962A0:
        routed(y);
        result = flag(native_mission_type4_4962a0(*context));
        return true;
    case 0x496390:
        routed(y);
        result = variant != 4 && race_selected() ? record_u32(0x08) : 0;
        return true;
    case 0x4963B0:
        routed(y);
        result = variant == 4 && race_selected() ? flag(record_u32(0x0C) != 0) : 1;
        return true;
    case 0x499BA0:
        routed(y);
        result = m.u8(0x8367C0 + static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int8_t>(a[0]))));
        return true;
    case 0x4A20F0:
    case 0x4A2120:
        routed(y);
        result = history_4a20f0(*this, y, a[0]);
        return true;
    case 0x4B00D0:
    case 0x4B00E0: {
        const std::optional<bool> answer = y == 0x4B00D0 ? race_attack_on_4b00d0(context->race.manager)
                                                         : race_attack_running_4b00e0(context->race.manager);
        if (!answer) missing(y, "8421C0 unknown");
        routed(y);
        result = *answer ? 1 : 0;
        return true;
    }
    case 0x55A930:
        routed(y);
        result = network;
        return true;

    // Car works.
    case 0x483E90: {
        routed(y);
        const u32 w = traffic->slot385_work;
        for (u32 i = 0; i < 3; ++i) m.put32(a[0] + 4 * i, m.u32(w + 248 + 4 * i));
        return true;
    }
    case 0x4874F0:
        routed(y);
        if (!vehicle_clear_4874f0(ev(a[0]), a[1] != 0)) missing(y, "4874F0 car work view");
        return true;
    case 0x487570:
        routed(y);
        if (!vehicle_gear_thresholds_487570(ev(a[0]), params(a[0]))) missing(y, "487570 gear count above 6");
        return true;
    case 0x5051D0: {
        routed(y);
        const DrivingDataPack* pack = context->game_mode.driving_data;
        if (pack == nullptr) missing(y, "driving data pack not loaded");
        VehicleParameterChoice choice;
        if (!vehicle_parameter_choice_5051d0(*pack, a[1] & 0xFF, native_vehicle_parameter_selection(*context), choice))
            missing(y, "model outside the parameter maps");
        ev(a[0]).put32(0x2B4, choice.window);
        return true;
    }
    case 0x4F6E40: {
        routed(y);
        const Bytes car = ev(a[0]);
        // The model's record is the image's, lent read-only: read, not viewed.
        const u32 at = 0x5E8A88 + 60 * u32{car.data[17]};
        std::array<u8, 60> record{};
        for (u32 i = 0; i < record.size(); ++i) record[i] = m.u8(at + i);
        vehicle_collision_init_4f6e40(car, Bytes(record.data(), record.size()));
        return true;
    }
    case 0x502E20: {
        routed(y);
        const std::array<Bytes, 4> points{m.bytes(a[2], 12), m.bytes(a[3], 12), m.bytes(a[4], 12), m.bytes(a[5], 12)};
        float x, z;
        std::memcpy(&x, &a[0], 4);
        std::memcpy(&z, &a[1], 4);
        driving::calc_coli_wall_face(x, z, points);
        return true;
    }
    case 0x502420:
        routed(y);
        driving::auto_transmission(ev(a[0]), params(a[0]));
        return true;

    // Course queries on the course world's tables (the empty record before
    // the world is loaded).
    case 0x43D440: {
        routed(y);
        if (a[0] > 3) missing(y, "course type outside 0..3");
        const driving::CourseWorldTables tables = context->game_mode.world.tables_or_empty();
        const Bytes polygons = tables.lanes[a[0]].polygon_table;
        if (polygons.data == nullptr || polygons.size == 0)
            result = a[0] & 0xFFFF0000u;
        else if (a[1] == 0xFFFFFFFF)
            result = 0xFFFF0000u;
        else
            result = ((a[1] >> 10) << 16) |
                     static_cast<u16>(polygons.i16(static_cast<std::size_t>(std::uint64_t{a[1]} * 64 + 60)));
        return true;
    }
    case 0x43E3B0: {
        routed(y);
        const driving::CourseWorldTables tables = context->game_mode.world.tables_or_empty();
        driving::PcRoadInfoContext road{&tables, matrices, 0.0f, 0.0f};
        result = static_cast<u32>(
            driving::pc_get_cs_road_info_by_cs_len(m.bytes(a[0], 100), m.bytes(a[1], 16), static_cast<int>(a[2]), road));
        return true;
    }
    case 0x43D1D0: {
        routed(y);
        const u32 type = course_type(*this, y, a[1]);
        const driving::CourseWorldTables tables = context->game_mode.world.tables_or_empty();
        driving::cop_coli_point(tables, a[0], type, *matrices,
                                {m.bytes(a[2], 12), m.bytes(a[3], 12), m.bytes(a[4], 12), m.bytes(a[5], 12)});
        return true;
    }
    case 0x43D390: {
        routed(y);
        const u32 type = course_type(*this, y, a[1]);
        const driving::CourseWorldTables tables = context->game_mode.world.tables_or_empty();
        const driving::CourseVec3 n = driving::course_collision_world_normal(
            tables.lanes[type], static_cast<int>(a[0]), *matrices, type == 0 ? tables.transform0 : tables.transform1);
        write_probe(m, a[2], {n.x, n.y, n.z});
        return true;
    }
    case 0x43D470: {
        routed(y);
        const u32 type = course_type(*this, y, a[0]);
        const driving::CourseWorldTables tables = context->game_mode.world.tables_or_empty();
        const driving::CourseCollisionTables& lane = tables.lanes[type];
        result = driving::pc_course_end_position({lane.header, lane.run_flag_b == 1, lane.length_table});
        return true;
    }
    case 0x43E570:
    case 0x43E6C0: {
        routed(y);
        const u32 type = course_type(*this, y, m.u32(a[1]));
        const driving::CourseWorldTables tables = context->game_mode.world.tables_or_empty();
        const Bytes selector = m.bytes(a[1], 12);
        const Bytes run = m.bytes(a[0], 88);
        const int hint = static_cast<int>(a[2]);
        result = static_cast<u32>(y == 0x43E570 ? driving::course_run_geometry_43e570(tables.lanes[type], selector, run, hint)
                                                : driving::course_run_length_43e6c0(tables.lanes[type], selector, run, hint));
        return true;
    }
    case 0x43EB60:
    case 0x43ED20:
    case 0x43F110: {
        routed(y);
        u32 key = 0;
        if (y == 0x43F110) key = nested(0x451350, {nested(0x44C940, {nested(0x450380, {8})})});
        const u32 at = y == 0x43EB60 ? a[1] : a[2];
        const u32* words = y == 0x43EB60 ? a + 2 : a + 3;
        const driving::CourseWorldTables tables = context->game_mode.world.tables_or_empty();
        driving::CourseWorldQuery query{tables, *matrices, prediction};
        driving::CourseProbe probe = read_probe(m, at);
        GroundWords w(m, words[0], words[1], words[2]);
        if (y == 0x43EB60)
            result = driving::get_y_position_prog(query, a[0], probe, &w.value[0], &w.value[1], &w.value[2]);
        else if (y == 0x43ED20)
            result = driving::get_y_position_43ed20(query, a[0], a[1], probe, &w.value[0], &w.value[1], &w.value[2],
                                                    m.f32(0x599440));
        else
            result = driving::get_y_position_branch_43f110(query, key, a[1], probe, &w.value[0], &w.value[1],
                                                           &w.value[2]);
        if (y == 0x43EB60)
            write_probe(m, at, probe);
        else
            m.putf(at + 4, probe.y);
        w.write_back();
        return true;
    }
    case 0x4A3F80: {
        routed(y);
        const Bytes car = ev(a[0]);
        const std::int32_t cached = car.i32(0x10D0);
        if (cached >= 0 && static_cast<u32>(cached) == a[1] && car.u32(0x5C) == car.u32(0x10C0) &&
            car.u16(0x64) == car.u16(0x10C8) && car.u32(0x68) == car.u32(0x10CC)) {
            result = 1;
            return true;
        }
        if (cached >= 0) car.put32(0x10D0, 0xFFFFFFFF);
        const driving::CourseWorldTables tables = context->game_mode.world.tables_or_empty();
        driving::PcRoadInfoContext road{&tables, matrices, 0.0f, 0.0f};
        if (driving::pc_get_cs_road_info_by_cs_len(car.sub(0x105C, 100), car.sub(0x5C, 16), static_cast<int>(a[1]),
                                                   road) == 0)
            return true;
        car.put32(0x10D0, a[1]);
        for (u32 i = 0; i < 4; ++i) car.put32(0x10C0 + 4 * i, car.u32(0x5C + 4 * i));
        result = 1;
        return true;
    }
    case 0x4A2270:
    case 0x4A6EA0: {
        routed(y);
        std::memcpy(feedback_head, m.at(m.u32(0x64DEEC), 12, false), 12);
        std::memcpy(feedback_body, m.at(m.u32(0x64DEF0), 80, false), 80);
        const driving::PcImpactFeedback feedback{Bytes(feedback_head, 12), Bytes(feedback_body, 80),
                                                 m.u32(0x80FB14) != 0};
        std::string error;
        if (!race_car_crash_entry(*context, *matrices, ev(a[0]), y, a[1], a[2], a[3] != 0, std::bit_cast<float>(a[4]),
                                  feedback, error))
            missing(y, error);
        return true;
    }
    case 0x5041B0: {
        routed(y);
        // The wall work and the probe records are the caller's guest blocks.
        std::string error;
        if (!race_car_cbw_coli_wall_5041b0(*context, *matrices, ev(a[0]), m.bytes(a[1], 2304), params(a[0]),
                                           m.bytes(a[2], 64), error))
            missing(y, error);
        return true;
    }
    case 0x46C780: {
        routed(y);
        // The feedback tables are copied out of guest memory first, as the
        // game's caller hands copies.
        std::memcpy(feedback_head, m.at(m.u32(0x64DEEC), 12, false), 12);
        std::memcpy(feedback_body, m.at(m.u32(0x64DEF0), 80, false), 80);
        driving::PcImpactFeedback feedback{Bytes(feedback_head, 12), Bytes(feedback_body, 80),
                                           m.u32(0x80FB14) != 0};
        float amount;
        std::memcpy(&amount, &a[2], 4);
        driving::pc_add_impact_feedback(ev(a[0]), a[1], amount, feedback);
        return true;
    }
    case 0x4A2EE0:
        routed(y);
        driving::set_old_param_buffer_4a2ee0(ev(a[0]));
        return true;
    case 0x4A2910: {
        routed(y);
        const Bytes car = ev(a[0]);
        driving::PcCheckReverseInputs inputs;
        const u32 words = 0x650520 + 68 * u32{car.data[17]};
        for (u32 i = 0; i < 4; ++i) inputs.words[i] = m.u32(words + 4 * i);
        inputs.random = car.u32(0x1F4) > 100 ? nested(0x580F40, {}) : 0;
        inputs.reverse_word = context->mode.current;
        driving::check_reverse_car_4a2910(car, inputs, *matrices);
        return true;
    }
    case 0x4A4010: {
        routed(y);
        std::string error;
        if (!native_get_road_ofs_4a4010(*context, m, ev(a[0]), *matrices, m.u32(0x80FB14) != 0, error))
            missing(0x479D90, "47B890 route width: " + error);
        return true;
    }

    // Scene and lights.
    case 0x406630: {
        routed(y);
        PcSceneRenderer* renderer = context->car_events.scene_renderer;
        if (renderer == nullptr || renderer->texture_swap_406630(a[0], a[1]) == 0) ++traffic->swaps_not_applied;
        return true;
    }
    case 0x4082B0:
        routed(y);
        if (display == nullptr) missing(y, "4082B0 outside a display");
        result = scene_light_address_4082b0(a[0], a[1], a[2]);
        return true;

    case 0x410740:
    case 0x4107A0:
        routed(y);
        if (display == nullptr || !display->flush_context)
            missing(y, y == 0x410740 ? "410740 outside a display" : "4107A0 outside a display");
        if (y == 0x410740)
            render_lights_reset_410740(*display->flush_context);
        else
            render_light_add_4107a0(*display->flush_context, m.bytes(a[0], 148));
        return true;
    case 0x414040: {
        routed(y);
        // Without a scene renderer there is no cube to set up: the context's
        // own word is the texture.
        PcSceneRenderer* renderer = context->car_events.scene_renderer;
        if (renderer == nullptr) {
            result = context->car_events.reflection_texture;
            return true;
        }
        native_car_reflection_init(*renderer);
        result = renderer->globals.w(0x8A89F4);
        return true;
    }
    case 0x424940: {
        routed(y);
        NativeRaceSound& sound = context->race.sound;
        driving::PcSoundQueue queue{Bytes(sound.ring.data(), sound.ring.size()),
                                    Bytes(sound.ring_indices.data(), sound.ring_indices.size()), sound.ring_gate};
        driving::pc_enqueue_sound(queue, a[0]);
        return true;
    }

    // Frontend sprites and HUD draws.
    case 0x428320:
    case 0x428460:
    case 0x4285A0:
    case 0x428770:
    case 0x4287B0:
    case 0x428800:
    case 0x428880:
    case 0x428940:
    case 0x4294C0:
    case 0x429780: {
        routed(y);
        const FrontendSpriteAnswer answer =
            frontend_sprite_call(context->frontend.sprites, y, a, std::min<u32>(c.count, 12), 0, m, result);
        if (answer == FrontendSpriteAnswer::missing_arguments || answer == FrontendSpriteAnswer::unknown_routine)
            missing(y, "sprite call arguments");
        return true;
    }
    case 0x4289E0:
    case 0x428AC0:
    case 0x429530:
        routed(y);
        record_draw(*this, c);
        return true;
    case 0x4295D0:
    case 0x4BC990:
        routed(y);
        result = thrill_submission(*this, c);
        return true;
    case 0x42CA60:
    case 0x42CC00:
    case 0x42CC60:
    case 0x42CCB0:
    case 0x42CCE0:
        routed(y);
        record_text(*this, c);
        return true;

    // C runtime and files.
    case 0x580F33:
        routed(y);
        context->frontend.random_seed = a[0];
        return true;
    case 0x580F40:
        routed(y);
        result = frontend_crt_random_580f40(context->frontend.random_seed);
        return true;
    case 0x5816BD:
    case 0x58165D:
        routed(y);
        result = array_loop(*this, c);
        return true;
    case 0x4F12A0:
        routed(y);
        result = file_load_4f12a0(*this, c);
        return true;
    case 0x4F1A90:
    case 0x4F1BA0:
        return category_lookup(*this, c, result);
    default:
        return library_row(c, result);
    }
}

}  // namespace velora::platform::traffic_module

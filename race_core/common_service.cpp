// The children of the player car's common step (0x4A8100), answered on the
// frame of the running entry point.
#include <array>
#include <exception>
#include <stdexcept>
#include <string>

#include "frontend/frontend_text.h"
#include "network/pc_network_services.h"
#include "race/player_car_input.h"
#include "race/race_area_manager.h"
#include "race/race_ghosts.h"
#include "race/race_traffic.h"
#include "race_core/car_display.h"
#include "race_core/car_math.h"
#include "race_core/driver_assists.h"
#include "race_core/exe_tables.h"
#include "race_core/race_core_local.h"
#include "race_core/road_lanes.h"
#include "race_core/player_car_runner.h"
#include "runtime/display_rate.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"
#include "vehicle/body_pass.h"
#include "vehicle/car_collision_step.h"
#include "vehicle/course_surface.h"
#include "vehicle/crash_keys.h"
#include "vehicle/display_matrix.h"
#include "vehicle/driving_steps.h"
#include "vehicle/force_work.h"
#include "vehicle/stage_routes.h"
#include "vehicle/race_state.h"
#include "vehicle/road_info.h"
#include "vehicle/road_tables.h"
#include "vehicle/vehicle_construction.h"
#include "vehicle/wrecker.h"

namespace velora::platform {
namespace {

using driving::Bytes;
using u32 = std::uint32_t;
namespace VLR_UNITY_ID {
using race_core_local::frame_of;
using race_core_local::race_state_word;
using race_core_local::kPlayerWork;

// One set of values serves both the tire load and the suspension force, so a change here reaches
// both steps.
constexpr driving::SuspensionTuning kTuning{5.0f, 60.2f, 6.6666665f, 0.4f, 19228.988f, 0.7368476f, 0.10197162f};

u32 network_count_byte(const Frame& f) { return f.world.car_block_7de418[0]; }

std::array<Bytes, 4> wheel_array(const Frame& f) { return {f.wheels[0], f.wheels[1], f.wheels[2], f.wheels[3]}; }

// Only the low two bits of the flags hold the state; the value 2 counts as active and higher bits
// are ignored.
bool slot_active(const NativeRuntimeContext& c, std::size_t slot) { return (c.events.slots[slot].flags & 3u) == 2; }

// The camera blend of the display matrix: slot 6's state, the camera-blend
// word and the display blend of the moment it is asked for.
float camera_blend(const NativeRuntimeContext& c) {
    return player_camera_blend(Bytes::load32(c.mission_events.camera_override.bytes.data() + 24),
                               c.events.slots[6].flags);
}

void display_matrix_4a2650(Frame& f) {
    NativeRuntimeContext& c = f.context;
    // With slot 6 active the frame is latched and no matrix is computed, so the car's earlier
    // matrix stays as it was.
    if (slot_active(c, 6)) {
        latch(f, 0x4A2650, "4B5FD0 needs the active AUTOSCENE work 799CA0");
        return;
    }
    const std::uint8_t selector = c.mission_events.camera_override.bytes[20];
    driving::PcDispMatrixContext display{&f.stack, camera_blend(c), selector};
    driving::pc_calc_disp_matrix(f.car, display);
    // Asked after the run: it reads the context, never the frame.
    NativeRuntimeContext* context = &c;
    // The selector is copied now, but the blend is worked out each time the callback runs. Slot 6
    // may have become active by then, which the callback answers with 1.0.
    enhancements::display_note_car(
        f.car, [context] { return slot_active(*context, 6) ? 1.0f : camera_blend(*context); }, selector);
}

void reverse_car_4a2910(Frame& f) {
    NativeRuntimeContext& c = f.context;
    const u32 model = driving::car_math::u8(f.car, 17);
    // The model number indexes the constructor records below, so anything above 29 has to stop
    // here.
    if (model > 29) {
        latch(f, 0x4A2910, "4866C0 model outside the constructor table");
        return;
    }
    const std::array<u32, 20>& record = vehicle_constructor_data().records[model];
    driving::PcCheckReverseInputs in;
    // The check takes the last four of the record's twenty words, 16 to 19.
    for (int k = 0; k < 4; ++k) in.words[k] = record[16 + k];
    // A random number is drawn only when the car word at 500 is above 100. Drawing it
    // unconditionally would use the shared seed more often and shift the numbers its other users
    // get.
    in.random = f.car.u32(500) > 100 ? frontend_crt_random_580f40(c.frontend.random_seed) : 0;
    in.reverse_word = race_state_word(c);
    driving::check_reverse_car_4a2910(f.car, in, f.stack);
}

void road_offset_4a4010(Frame& f) {
    NativeRuntimeContext& c = f.context;
    std::string message;
    // Two different failures: a false result is noted as a miss of 0x479D90, while an exception is
    // noted as a miss of 0x4A4010 with its text kept in the world. Because it is caught here, the
    // exception does not reach common_service, which would latch the frame.
    try {
        PcRaceMemory& memory = native_race_area_memory(c);
        if (!native_get_road_ofs_4a4010(c, memory, f.car, f.stack, guest_word(c.race.g_80fb14) != 0, message))
            f.miss(0x479D90);
    } catch (const std::exception& e) {
        f.miss(0x4A4010);
        f.world.fault_address = 0x4A4010;
        f.world.fault_message = e.what();
    }
}

u32 service_stage_property(Frame& f) {
    NativeRuntimeContext& c = f.context;
    // The property lookup works on an eight-byte cache, whereas the course state keeps it as two
    // words. They are packed before the call and unpacked after it, so an update made by the
    // lookup is kept for the next one.
    std::array<std::uint8_t, 8> cache{};
    Bytes::store32(cache.data(), c.game_mode.course.word_a);
    Bytes::store32(cache.data() + 4, c.game_mode.course.word_b);
    const u32 property = driving::pc_stage_property(f.stages, f.car.u32(104), Bytes(cache.data(), 8));
    c.game_mode.course.word_a = Bytes::load32(cache.data());
    c.game_mode.course.word_b = Bytes::load32(cache.data() + 4);
    return property;
}

void handicap_458e40(Frame& f) {
    NativeRuntimeContext& c = f.context;
    driving::PcHandicapInputs in;
    // The index is written as a guest address minus the address of the block's start, which comes
    // to byte 3319 of the block.
    in.players = f.world.car_block_7de418[0x7DF10F - 0x7DE418];
    in.player_id = c.race.g_7dd138[0];
    in.flags = race_ready_4963e0(c) ? 1 : 0;
    in.leader_progress = reference_position_456bb0(f.world, guest_word(c.race.g_7f1938));
    in.gain_index = static_cast<std::uint8_t>(network_count_byte(f));
    in.stage_key = service_stage_property(f);
    in.leader_stage_key = c.game_mode.course.depth;
    // Both course ends are supplied, the main length from entry 0 and the alternative from entry
    // 1.
    in.length = driving::pc_course_end_position(f.ends[0]);
    in.alternative_length = driving::pc_course_end_position(f.ends[1]);
    driving::handicap_control_458e40(f.car, in);
}

void night_tunnel_4a25f0(Frame& f) {
    NativeRuntimeContext& c = f.context;
    // Only one argument value of slot 387 is handled. Any other is noted as a miss, and the car is
    // left unchanged.
    if (c.events.slots[387].argument != 0x780280) {
        f.miss(0x4AFB60);
        return;
    }
    const PcRaceMemory& memory = native_race_area_memory(c);
    u32 lighting = 0;
    // Follows two guest pointers: the word at 0x7D3188, then the one 0x14 bytes into what it
    // points to, with the value at 0x3C there. A zero first pointer leaves the lighting at 0.
    if (const u32 current = memory.u32(0x7D3188); current != 0) lighting = memory.u32(memory.u32(current + 0x14) + 0x3C);
    // Bits 3 and 4 of the flags become two separate 0 or 1 values, so 0x18 sets both. Only the low
    // byte of the lighting word is passed on.
    const std::uint8_t flags = f.world.night_flags;
    driving::check_night_and_tunnel_4a25f0(f.car, {static_cast<std::uint8_t>((flags >> 3) & 1),
                                                   static_cast<std::uint8_t>((flags >> 4) & 1),
                                                   static_cast<std::uint8_t>(lighting)});
}

// What the second body pass and the car-to-car collision share: the route
// data, the road and course-advance records, the course query and the
// display at full blend, over the frame's tables and stack.
struct BodySurroundings {
    // The query is given a reference to `prediction`, which is therefore declared before it:
    // members are constructed in declaration order, whatever the order in this list.
    explicit BodySurroundings(Frame& f) : frame(f), query{f.tables, f.stack, prediction} {
        NativeRuntimeContext& c = f.context;
        const driving::PcCourseRuntimeState44d720& course = c.game_mode.course;
        // The two cache words are taken over for the object's lifetime and written back by the
        // destructor. Code that runs in between must not change them in the course state, because
        // the destructor would overwrite the change.
        Bytes::store32(cache.data(), course.word_a);
        Bytes::store32(cache.data() + 4, course.word_b);
        route.words = native_race_route_words(c);
        route.links = Bytes(f.current_stage.data(), f.current_stage.size());
        // The route records begin four bytes into the block, after the slot byte's word, and the
        // view covers 868 bytes.
        route.records = Bytes(f.world.car_block_7de418.data() + 4, 8 * 108 + 4);
        route.slot = f.world.car_block_7de418[0];
        route.race_kind = c.frontend.event.race_variant;
        // The casts serve only to form a byte view for reading; the float at offset 4 of each
        // cleared block is copied into the road context.
        road = {&f.tables, &f.stack, Bytes(const_cast<std::uint8_t*>(course.cleared_a), 12).f32(4),
                Bytes(const_cast<std::uint8_t*>(course.cleared_b), 12).f32(4)};
        // From here on the contexts point at each other and at members of this object, so they are
        // valid only while it lives and stays in place.
        advance.ends = &f.ends;
        advance.stages = &f.stages;
        advance.property_cache = Bytes(cache.data(), cache.size());
        advance.route = &route;
        advance.current_stage = f.car.u32(104);
        display = {&f.stack, 1.0f, c.mission_events.camera_override.bytes[20]};
        wrecker = {&advance, &road, &query, &display};
    }
    // A copy would hold pointers into the object it was copied from, and two destructors would
    // each write the cache back.
    BodySurroundings(const BodySurroundings&) = delete;
    BodySurroundings& operator=(const BodySurroundings&) = delete;
    // The stage-property cache goes back to its mirror.
    ~BodySurroundings() {
        // Being in the destructor, the write-back also happens when the body pass or collision
        // step throws.
        frame.context.game_mode.course.word_a = Bytes::load32(cache.data());
        frame.context.game_mode.course.word_b = Bytes::load32(cache.data() + 4);
    }

    Frame& frame;
    std::array<std::uint8_t, 8> cache{};
    driving::PcRouteContext route;
    driving::PcRoadInfoContext road;
    driving::PcCourseAdvanceContext advance;
    driving::EasyLctPredictionState prediction;
    driving::CourseWorldQuery query;
    driving::PcDispMatrixContext display;
    driving::PcPlWreckerContext wrecker;
};

// The second body pass, with the look-ahead gates of the two course words.
void body_2nd_4a7ec0(Frame& f) {
    NativeRuntimeContext& c = f.context;
    // Declared before the contexts below because they keep pointers into it.
    BodySurroundings around(f);
    driving::PcAssCompulsiveMoveContext compulsive;
    compulsive.advance = &around.advance;
    compulsive.road = &around.road;
    // The gates differ in kind: the main one opens for any value above 9, the branch one only for
    // exactly 20.
    compulsive.main_gate = guest_word(c.race.g_7d2e80) > 9 ? 1 : 0;
    compulsive.branch_gate = guest_word(c.race.g_7d2e88) == 20 ? 1 : 0;
    driving::PcCalcPlBody2Context context{&compulsive, &around.road, &f.stages, &around.wrecker};
    driving::calc_pl_body_2nd_4a7ec0(f.car, f.physical, f.params, wheel_array(f), f.physical.sub(600, 976), context);
}

// The car against the course: set down on the ground, suspension, then the
// body against the walls with the wall controller's surroundings.
void coli_car_519830(Frame& f) {
    const ExeTables& tables = exe_tables();
    // Both surroundings live on this function's stack, and the contexts below only point at them,
    // so nothing may keep those pointers after the return.
    WallSurroundings walls(f, tables);
    BodySurroundings around(f);
    driving::GroundCollisionContext ground{around.query};
    driving::PcBodyWallContext body;
    body.query = &around.query;
    body.wall = &walls.wall;
    body.parameters = f.params;
    // The same 976 bytes, starting at 600 in the physical block, that the second body pass
    // receives as its wheel data.
    body.wheel_block = f.physical.sub(600, 976);
    body.wrecker = &around.wrecker;
    driving::PcColiCarContext context{&ground, &body, f.params, wheel_array(f)};
    driving::coli_car(f.car, f.physical, context);
    // The carry value is copied back to the world because the wall surroundings end with this
    // function. If the collision step throws, this line is skipped and the world keeps its former
    // value.
    f.world.coli_carry = walls.wall.coli_carry;
}

// The left-lane offset: the lane's rates from its section, then the four
// corners of the selected polygon through the lane's matrix. The entry
// offset is taken in 64 bits: a selector near 2^26 does not wrap it.
void left_lane_4a45f0(Frame& f) {
    const u32 selector = driving::pc_ofs_left_lane_selector_4a45f9(f.car);
    driving::PcLaneOffsetInputs in;
    // A selector with all bits set means that no polygon was chosen. The offset is still
    // calculated, from default inputs, without touching the tables.
    if (selector == 0xFFFFFFFFu) {
        driving::calc_ofs_left_lane_4a45f0(f.car, in);
        return;
    }
    const u32 lane = f.car.u32(0x5C);
    // The lane indexes the four lane tables; a larger number is noted as a miss and the car is
    // left unchanged.
    if (lane > 3) {
        f.miss(0x4A45F0);
        return;
    }
    in.selector = static_cast<std::int32_t>(selector);
    const Bytes section = f.coli_section(lane, 48, 4);
    // An empty section is no table: the rates stay 1.0.
    const std::array<float, 4> rates =
        driving::pc_lane_rates_43d130(static_cast<int>(selector), section.size != 0 ? &section : nullptr);
    for (std::size_t k = 0; k < 4; ++k) in.values[k] = rates[k];
    const Bytes table = f.tables.lanes[lane].polygon_table;
    const std::uint64_t entry = std::uint64_t{selector} * 64;
    // Entries are 64 bytes, so selector 5 starts at byte 320. One that does not fit whole inside
    // the table is a miss.
    if (!table.fits(entry, 64)) {
        f.miss(0x43D1D0);
        return;
    }
    // Lane 0 has its own transform and lanes 1 to 3 share the other. A matrix shorter than 64
    // bytes ends the step before anything is pushed, with no miss noted and no offset calculated.
    const Bytes matrix = lane == 0 ? f.tables.transform0 : f.tables.transform1;
    if (matrix.size < 64) return;
    // Paired with the pop after the loop. An early return between the two would leave an extra
    // matrix on the stack shared by the frame's other steps.
    driving::pc_matrix_push_load(f.stack, matrix);
    const Bytes corners = table.sub(static_cast<std::size_t>(entry), 64);
    // Four corners of three floats take the first 48 bytes of the entry; the remaining 16 are not
    // read here.
    for (std::size_t k = 0; k < 4; ++k) {
        const driving::CourseProbe p = driving::pc_matrix_point(
            f.stack, {corners.f32(12 * k), corners.f32(12 * k + 4), corners.f32(12 * k + 8)});
        in.points[k][0] = p.x;
        in.points[k][1] = p.y;
        in.points[k][2] = p.z;
    }
    driving::pc_matrix_pop(f.stack);
    driving::calc_ofs_left_lane_4a45f0(f.car, in);
}

// The chicken-driver check: the car's run and the runs 8 sections ahead
// and behind, each asked only when the one before was found; with all
// three, their direction offsets along the route.
void chicken_driver_4a4900(Frame& f) {
    const u32 lane = f.car.u32(92);
    if (lane > 3) {
        f.miss(0x4A4900);
        return;
    }
    // Three copies of one 16-byte query: the lane, then twelve bytes of the car from offset 96.
    // Bytes 8 and 9 of a query are thus the car's 16-bit section at offset 100, and only those
    // differ between the copies.
    std::array<std::array<std::uint8_t, 16>, 3> queries{};
    for (auto& q : queries) {
        Bytes::store32(q.data(), lane);
        for (std::size_t k = 0; k < 12; ++k) q[4 + k] = f.car.data[96 + k];
    }
    const std::int32_t section = static_cast<std::uint16_t>(queries[0][8] | queries[0][9] << 8);
    const std::int32_t end = driving::pc_course_end_position(f.ends[lane]);
    // The look-ahead stops at the course end, but never falls behind the car itself. With the end
    // at 105, section 100 gives 105, and section 110, already past it, stays 110. Looking behind,
    // section 5 gives 0.
    const std::int32_t ahead = section + 8 > end ? (section > end ? section : end) : section + 8;
    const std::int32_t behind = section - 8 < 0 ? 0 : section - 8;  // the section is a u16: never below 0
    for (auto [q, value] : {std::pair{1, ahead}, std::pair{2, behind}}) {
        queries[q][8] = static_cast<std::uint8_t>(value);
        queries[q][9] = static_cast<std::uint8_t>(value >> 8);
    }
    driving::PcChickenInputs in;
    std::array<int, 3> first{};
    const int hint = f.car.i32(448);
    for (std::size_t k = 0; k < 3; ++k) {
        // Stops at the first run not found, leaving later entries at their initial values; the
        // order is the car, ahead, then behind.
        if (k > 0 && in.found[k - 1] <= 0) break;
        int last = 0;
        in.found[k] = driving::find_selected_course_run(f.tables, Bytes(queries[k].data(), 16), hint, first[k], last);
    }
    // The angles are computed only with all three runs found, as each uses the first index its own
    // search returned. Otherwise they keep their initial values, and the check below runs all the
    // same.
    if (in.found[0] > 0 && in.found[1] > 0 && in.found[2] > 0) {
        const driving::PcCourseRuntimeState44d720& course = f.context.game_mode.course;
        // Lane 0 reads the first cleared block and the other lanes the second, at the same offset
        // BodySurroundings uses.
        const float x = Bytes(const_cast<std::uint8_t*>(lane == 0 ? course.cleared_a : course.cleared_b), 12).f32(4);
        for (std::size_t k = 0; k < 3; ++k)
            in.angle[k] = driving::course_collision_offset_direction(f.tables.lanes[lane].polygon_table,
                                                                     static_cast<unsigned>(first[k]), x,
                                                                     f.ends[lane].present);
    }
    in.accelerator = static_cast<std::int32_t>(f.world.input.analog.current.accel);
    driving::check_chicken_driver_4a4900(f.car, in);
}

void common_child(Frame& f, u32 address) {
    NativeRuntimeContext& c = f.context;
    const RaceInputState& input = f.world.input;
    // The guest address of each child selects its native routine. The frame supplies the car,
    // physical block, wheels and matrix stack, so results pass from one child to the next through
    // these shared blocks.
    switch (address) {
    // These two addresses are accepted and do nothing; without the cases they would fall to the
    // default and latch the frame.
    case 0x4962A0:
    case 0x49B2D0:
        return;
    case 0x4671D0:
        // A false result is recorded as a miss under the child's own address and does not throw,
        // so the step can go on.
        if (!native_ghost_record_4671d0(c, f.stack)) f.miss(0x4671D0);
        return;
    case 0x46EB40:
        driving::calc_disp_steering_angle_46eb40(f.car);
        return;
    case 0x479670:
        if (!native_race_traffic_car_service(c, 0x479670, kPlayerWork, f.stack)) f.miss(0x479670);
        return;
    case 0x47F780:
        if (!native_records_player_47f780(c, f.stack)) f.miss(0x47F780);
        return;
    case 0x4A0000:
        driving::make_force_work_tire_4a0000(f.car, f.physical, f.params, wheel_array(f), f.stack);
        return;
    case 0x4A1140: {
        const Bytes wheels[4] = {f.wheels[0], f.wheels[1], f.wheels[2], f.wheels[3]};
        driving::copy_car_work_4a1140(f.car, f.physical, f.params, wheels, f.stack);
        return;
    }
    case 0x4A1680:
        driving::set_car_camera_4a1680(f.car, f.physical, f.stack);
        return;
    case 0x4A1A90:
        driving::tire_load(f.car, f.physical, f.params, kTuning, f.stack);
        return;
    case 0x4A1B70:
        driving::suspension_force(f.physical, f.params, kTuning);
        return;
    case 0x4A2400:
        driving::pc_advance_crash_state(f.car, race_crash_tables());
        return;
    case 0x4A2650:
        display_matrix_4a2650(f);
        return;
    case 0x4A2910:
        reverse_car_4a2910(f);
        return;
    case 0x4A2D70:
        driving::calc_vibrate_matrix_4a2d70(f.car, Bytes(f.world.vibration_table.data(), f.world.vibration_table.size()));
        return;
    // Four values of one type follow: accelerator and brake of the current frame, then the same
    // pair of the previous one. Swapping them would compile without complaint.
    case 0x4A2FA0:
        (void)driving::rear_grip_ctrl(f.car, f.physical, f.params,
                                      {static_cast<std::int32_t>(input.analog.current.accel),
                                       static_cast<std::int32_t>(input.analog.current.brake),
                                       static_cast<std::int32_t>(input.analog.previous.accel),
                                       static_cast<std::int32_t>(input.analog.previous.brake)});
        return;
    case 0x4A3310:
        driving::slip_angle_ctrl(f.car, f.physical, f.params, {guest_word(c.start.g_7f94c0), f.world.slip_input});
        return;
    case 0x4A3950:
        driving::cornering_ctrl(f.car, f.physical, f.params, f.stack);
        return;
    case 0x4A3D40:
        driving::calc_light_rate_4a3d40(f.car, f.stack);
        return;
    case 0x4A4010:
        road_offset_4a4010(f);
        return;
    case 0x4A4710: {
        // A view of the first 48 bytes of the camera block, from which the recorder gets the word
        // at 44 and the signed 16-bit value at 12.
        const Bytes camera(c.mission_events.camera_override.bytes.data(), 48);
        driving::record_ghost_car_4a4710(f.car, Bytes(c.race.g_83db30.data(), c.race.g_83db30.size()),
                                         {camera.u32(44), static_cast<std::int16_t>(camera.u16(12)),
                                          race_state_word(c)});
        return;
    }
    case 0x4A4BA0:
        driving::assist_chicken_driver_4a4ba0(
            f.car, {static_cast<std::uint8_t>(network_count_byte(f)),
                    static_cast<std::int32_t>(input.analog.current.accel),
                    static_cast<std::int32_t>(input.analog.current.brake)});
        return;
    case 0x4A61F0:
        driving::make_force_work(f.car, f.physical, f.params, wheel_array(f), f.stack);
        return;
    case 0x4A63C0:
        driving::contact_matrix(f.physical);
        return;
    case 0x4A65C0:
        (void)driving::maximum_velocity_check(f.physical);
        return;
    case 0x517410:
        driving::action_force2(f.physical.sub(240, 496), f.car.f32(3516), f.stack);
        return;
    case 0x458E40:
        handicap_458e40(f);
        return;
    case 0x4A25F0:
        night_tunnel_4a25f0(f);
        return;
    case 0x4A4830: {
        // Fetched before the call because the lookup may also update the course's two cache words.
        const u32 property = service_stage_property(f);
        driving::check_driving_skill_4a4830(
            f.car, {static_cast<std::int32_t>(property), static_cast<std::uint8_t>(network_count_byte(f))});
        return;
    }
    case 0x4A4900:
        chicken_driver_4a4900(f);
        return;
    case 0x4A45F0:
        left_lane_4a45f0(f);
        return;
    case 0x4A7EC0:
        body_2nd_4a7ec0(f);
        return;
    case 0x519830:
        coli_car_519830(f);
        return;
    default:
        // An unlisted address latches the frame, so a child that has no answer stops the step
        // visibly instead of being passed over.
        latch(f, address, "unknown CommonPlCar child");
        return;
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace

// The entry through which the step asks for each child; `user` identifies the frame, and the last
// argument is not used.
void common_service(std::uint64_t user, u32 address, u32) {
    using namespace VLR_UNITY_ID;
    Frame& f = frame_of(user);
    // After a latch, further requests on this frame return at once, so no child works on a
    // half-finished state.
    if (f.latched) return;
    // A standard exception from a child becomes a latch with the child's address and the
    // exception's text, and does not travel on into the code that asked.
    try {
        common_child(f, address);
    } catch (const std::exception& e) {
        latch(f, address, e.what());
    }
}

}  // namespace velora::platform

/*
 * Runs the player car's control for one frame by answering, through switches on x86 addresses, the
 * child calls that the driving routines make. A run builds a Frame over the car world and passes
 * its address as an opaque user word, which the service callbacks turn back into the Frame to read
 * state and leave results. Order matters between some children: the stage property feeds the
 * route, and a transformed point feeds later translations. The first fault latches the frame, and
 * the entry points then return false with the matrix stack put back. The passenger-mode run nests
 * the ordinary control as one of its children.
 */
#include "race_core/player_car_runner.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "race/player_car_input.h"
#include "race/race_core.h"
#include "race/race_end.h"
#include "race/race_robots.h"
#include "race/race_traffic.h"
#include "race_core/car_math.h"
#include "race_core/driver_assists.h"
#include "race_core/pas_save.h"
#include "race_core/race_accessors.h"
#include "race_core/race_core_local.h"
#include "race_core/stage_progress.h"
#include "runtime/dev_hooks.h"
#include "runtime/native_runtime_context.h"
#include "runtime/scene_world.h"
#include "vehicle/course_surface.h"
#include "vehicle/driving_steps.h"
#include "vehicle/stage_routes.h"

namespace velora::platform {
namespace {

using driving::Bytes;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
namespace VLR_UNITY_ID {
using race_core_local::frame_of;
using race_core_local::race_state_word;
using driving::car_math::put16;
using race_core_local::kPlayerWork;
// Guest address of traffic record 0; record i lies at kTrafficWorks + kCarBytes * i, and
// slipstream_4a4d20 checks event slots against that.
constexpr u32 kTrafficWorks = 0x7815A0;
constexpr u32 kCarBytes = 4336;
// Byte offset inside car_block_7de418; the rank provider gets the 256 bytes from 3328 to 3583.
constexpr std::size_t kRankTable = 3328;
// Byte offset in the same block; the 2304 bytes from 3896 to 6199 go to the 0x455F50 child.
constexpr std::size_t kNetworkBlock2304 = 3896;

u32 mode_word(const NativeRuntimeContext& c) { return c.frontend.event.race_variant; }
// The 8 bytes mirroring guest 0x635F2C, the stage-property cache.
std::array<std::uint8_t, 8> property_source(const NativeRuntimeContext& c) {
    std::array<std::uint8_t, 8> out{};
    Bytes::store32(out.data(), c.game_mode.course.word_a);
    Bytes::store32(out.data() + 4, c.game_mode.course.word_b);
    return out;
}

// Writes the cache back: the property query may refill it.
void store_property_source(NativeRuntimeContext& c, const std::array<std::uint8_t, 8>& cache) {
    c.game_mode.course.word_a = Bytes::load32(cache.data());
    c.game_mode.course.word_b = Bytes::load32(cache.data() + 4);
}

// The key is the car's word at 104. The query works on a local copy of the cache, so the store
// after it is what carries a refill over to the next query; if the query throws, the context keeps
// its old words.
u32 stage_property(Frame& f) {
    std::array<std::uint8_t, 8> cache = property_source(f.context);
    const u32 property = driving::pc_stage_property(f.stages, f.car.u32(104), Bytes(cache.data(), cache.size()));
    store_property_source(f.context, cache);
    return property;
}

// Gathers the traffic cars into a compact input block, runs the check on the player car, then
// copies one halfword per active record back. Event slot 9 + i describes traffic record i. A bad
// slot is reported as a miss before the check has run, so neither the player car nor the traffic
// has changed by then.
void slipstream_4a4d20(Frame& f) {
    NativeRuntimeContext& c = f.context;
    driving::PcCheckSlipStreamInputs inputs;
    std::vector<std::uint8_t>& works = c.race.manager.car_works;
    std::array<u32, driving::PcCheckSlipStreamInputs::kRecords> active{};
    for (u32 i = 0; i < driving::PcCheckSlipStreamInputs::kRecords; ++i) {
        const driving::PcEventSlot& slot = c.events.slots[9 + i];
        const u32 state = slot.flags & 3u;
        Bytes record = inputs.record(i);
        // Written before the skip, so the check also sees the state (0, 1 or 3) of records whose
        // other fields are not filled.
        record.put32(0, state);
        if (state != 2) continue;
        const u64 offset = u64{kCarBytes} * i;
        // The slot must point at this very record and the vector must hold it whole: for i = 1 the
        // offset is 4336, so works needs at least 8672 bytes.
        if (slot.argument != kTrafficWorks + offset || works.size() < offset + kCarBytes) {
            f.miss(0x4A4D20);
            return;
        }
        Bytes car(works.data() + offset, kCarBytes);
        // Remembers which records passed the size check, as the copy back below indexes works
        // without checking again.
        active[i] = 1;
        record.put32(4, car.u32(4));
        record.put32(8, car.u32(3348));
        // Moved as raw words, which keeps float bit patterns exact. The words from 0x14 land at
        // 12, 16 and 20, those from 0x20 at 24, 28 and 32, right up to the field at 36.
        for (std::size_t k = 0; k < 12; k += 4) record.put32(12 + k, car.u32(0x14 + k));
        for (std::size_t k = 0; k < 12; k += 4) record.put32(24 + k, car.u32(0x20 + k));
        record.put32(36, car.u32(452));
        put16(record, 40, car.u16(2930));
    }
    driving::check_slipstream_4a4d20(f.car, inputs);
    for (u32 i = 0; i < driving::PcCheckSlipStreamInputs::kRecords; ++i) {
        if (active[i] == 0) continue;
        put16(Bytes(works.data() + u64{kCarBytes} * i, kCarBytes), 2930, inputs.record(i).u16(40));
    }
}

// Without a driving data pack the frame latches and the car stays as it was. The drivetrain tables
// are handed over as views, not copies, so the pack must stay in place during the call.
void driving_control_502c90(Frame& f) {
    const DrivingDataPack* data = f.context.game_mode.driving_data;
    if (data == nullptr) {
        latch(f, 0x502C90, "no driving data");
        return;
    }
    auto view = [](const std::vector<std::uint8_t>& v) {
        return Bytes(const_cast<std::uint8_t*>(v.data()), v.size());
    };
    const driving::Tables tables{{view(data->drivetrain_a), view(data->drivetrain_b), view(data->drivetrain_c)}};
    const RaceInputState& input = f.world.input;
    driving::DrivingControlInputs in;
    // The field called toe_factor carries the current accelerator value.
    in.toe_factor = static_cast<std::int32_t>(input.analog.current.accel);
    in.manual_shift_hold = f.context.frontend.event.pause_byte != 0;
    // Bit 7 of the pressed word shifts up and bit 6 shifts down; if both are set, both go to the
    // control, which has to settle it.
    in.shift_up = ((input.switches.pressed >> 7) & 1) != 0;
    in.shift_down = ((input.switches.pressed >> 6) & 1) != 0;
    // The race flag's byte and the 16 zero bytes after it hold no lookup:
    // the road friction comes from the built-in table.
    in.running_resistance = {{0.0225f, 0.2f, 1.0f, 0.9f, 0.175f, 0.175f}};
    in.copy_scale = f.params.f32(8360);
    driving::driving_control(f.car, f.physical, f.params, tables, in);
}

// Picks one of two sources for the rank. In race state 16 with variant 3 or 4 the network call
// answers; in other cases the local provider reads the rank table. If the network call fails, the
// frame latches and the old rank stays in parent_inputs.
void rank_45a2b0(Frame& f) {
    NativeRuntimeContext& c = f.context;
    const std::uint8_t entry = driving::car_math::u8(f.car, 16);
    const u32 mode = mode_word(c);
    if (race_state_word(c) == 16 && (mode == 3 || mode == 4)) {
        const u32 args[1] = {entry};
        u32 result = 0;
        std::string error;
        if (!native_race_network_call(c, f.stack, 0x45A2B0, args, 1, result, error)) {
            latch(f, 0x45A2B0, "45A2B0 LAN rank (race traffic latched)");
            return;
        }
        // Only the low byte survives: a result of 0x102 would be stored as 2.
        f.parent_inputs.rank = static_cast<std::uint8_t>(result);
        return;
    }
    driving::PcRankProviderServices services;
    // Here mode is the race state and kind the race variant, whereas parent_inputs.mode holds the
    // variant. Swapping the two compiles without complaint.
    services.mode = race_state_word(c);
    services.kind = mode;
    services.table = Bytes(f.world.car_block_7de418.data() + kRankTable, 256);
    f.parent_inputs.rank = driving::rank_provider_gateway_45a2b0(entry, services);
}

// The history has to outlive the Frame, which exists for one run, so the world keeps it as raw
// bytes that are copied in, advanced and copied out. If the calculation throws, the world still
// has the old history.
void stage_progress_4a2130(Frame& f) {
    driving::PcStageProgressInputs in;
    in.length_a = driving::pc_course_end_position(f.ends[0]);
    in.length_b = driving::pc_course_end_position(f.ends[1]);
    in.record_a = guest_word(f.context.race.g_80fb14) != 0 ? 1 : 0;
    in.record_b = f.world.progress_record;
    driving::PcStageProgressHistory history;
    // The raw copies below are right only while both sizes agree; a change to either type stops
    // the build here.
    static_assert(sizeof(history) == sizeof(f.world.progress_history));
    std::memcpy(&history, f.world.progress_history.data(), sizeof(history));
    driving::car_calc_current_stage_progress_4a2130(f.car, in, history);
    std::memcpy(f.world.progress_history.data(), &history, sizeof(history));
}

// Answers one child of the control, either by acting on the records at once or by leaving a value
// in the frame for the parent to read. What it throws is caught in game_service and latched under
// the child's address.
void game_child(Frame& f, u32 address) {
    NativeRuntimeContext& c = f.context;
    switch (address) {
    case 0x409EF0:
        driving::pc_matrix_push(f.stack);
        return;
    case 0x40A010:
        driving::pc_matrix_pop(f.stack);
        return;
    case 0x40A0D0:
        driving::pc_matrix_get(f.stack, f.physical.sub(16, 64));
        return;
    case 0x40A270: {
        // The count tells the translation calls of a run apart. The first uses the car's position
        // at 0x14, 0x18 and 0x1C; later ones use f.point, so a 0x40A7D0 call has to come before
        // them.
        const driving::CourseProbe t =
            f.translation_count == 0 ? driving::CourseProbe{f.car.f32(0x14), f.car.f32(0x18), f.car.f32(0x1C)}
                                     : f.point;
        driving::pc_matrix_set_translation(f.stack, t);
        ++f.translation_count;
        return;
    }
    case 0x40A7D0:
        // Takes the point at physical 0x220 through the current top matrix, so the result depends
        // on the pushes and loads made before this call.
        f.point = driving::pc_matrix_point(
            f.stack, {f.physical.f32(0x220), f.physical.f32(0x224), f.physical.f32(0x228)});
        return;
    case 0x43CC20: {
        // Resets the selector words that pas_ground_43eb60 uses as prediction state. With lane 1,
        // words 0 to 14 and word 17 become 1, word 16 (the index) becomes 0, and word 15 keeps its
        // value.
        const u32 lane = f.car.u32(0x5C);
        std::array<u32, 18>& selectors = f.world.lane_selectors;
        for (std::size_t k = 0; k < selectors.size(); ++k) {
            if (k == 15) continue;
            selectors[k] = k == 16 ? 0 : lane;
        }
        // Bit 23 of car word 4 decides whether the physical work is saved. restore_wheel_words
        // takes the wheel words from this copy after the run.
        f.snapshot_flag = static_cast<std::uint8_t>((f.car.u32(4) >> 23) & 1);
        if (f.snapshot_flag != 0) std::memcpy(f.snapshot.data(), f.physical.data, f.snapshot.size());
        return;
    }
    case 0x43D470:
        f.parent_inputs.course_end = driving::pc_course_end_position(f.ends[0]);
        return;
    case 0x43F9C0:
        f.parent_inputs.second_flag = f.world.second_flag;
        return;
    case 0x43F9F0:
        f.parent_inputs.paused = c.frontend.event.pause_byte;
        return;
    case 0x44C940:
        // Kept in the frame because the 0x451350 child turns it into the route; asked in the other
        // order, the route would come from an unset or older property.
        f.stage_property = stage_property(f);
        return;
    case 0x44FF10:
        // Accepted with nothing to answer. Without this case the address would reach the default
        // and latch the frame.
        return;
    case 0x451350:
        f.parent_inputs.route = native_race_route_451350(c, static_cast<std::int32_t>(f.stage_property));
        return;
    case 0x455F50:
        driving::car_calc_total_cs_len_455f50(
            f.car, Bytes(f.world.car_block_7de418.data() + kNetworkBlock2304, 2304), guest_word(c.race.g_7f1938));
        return;
    case 0x457770: {
        // The call's result is dropped; only its failure matters, and that latches the frame.
        u32 result = 0;
        std::string error;
        if (!native_race_network_call(c, f.stack, 0x457770, nullptr, 0, result, error))
            latch(f, 0x457770, "457770 LAN progress (race traffic latched)");
        return;
    }
    case 0x45A2B0:
        rank_45a2b0(f);
        return;
    case 0x45C440:
        f.parent_inputs.thrill_mode = guest_word(c.race.g_7f2428);
        return;
    case 0x46C390:
        // The miss is filed under 0x4FB870, not under the address the control asked for.
        f.miss(0x4FB870);
        return;
    case 0x487740:
        driving::pc_matrix_load_rotation(f.stack, f.car.sub(0x70, 64));
        return;
    case 0x49FAD0: {
        // The velocity sits in the parent's state until this child copies it to physical 0x5C,
        // 0x60 and 0x64.
        for (std::size_t k = 0; k < 3; ++k) f.physical.putf(0x5C + 4 * k, f.parent_state.velocity[k]);
        const PcInputAnalog::Values& a = f.world.input.analog.current;
        driving::operation_input_49fad0(f.car, {race_state_word(c), a.steer, static_cast<std::int32_t>(a.accel),
                                                static_cast<std::int32_t>(a.brake)});
        return;
    }
    case 0x49FB70:
        driving::control_timeup_braking_49fb70(f.car, f.physical, f.params,
                                               static_cast<std::int32_t>(race_time_44fe40(c.race.manager.state)));
        return;
    case 0x4A2130:
        stage_progress_4a2130(f);
        return;
    case 0x4A2EE0:
        driving::set_old_param_buffer_4a2ee0(f.car);
        return;
    case 0x4A4D20:
        slipstream_4a4d20(f);
        return;
    case 0x4A50F0: {
        const PcInputAnalog::Values& a = f.world.input.analog.current;
        driving::check_shift_warning_4a50f0(f.car, f.params,
                                            {static_cast<std::int32_t>(a.accel), static_cast<std::int32_t>(a.brake)});
        return;
    }
    case 0x4A5260: {
        // The same query as stage_property, but the answer stays local, so f.stage_property is not
        // replaced between its own child and the route.
        std::array<std::uint8_t, 8> cache = property_source(c);
        const u32 property = driving::pc_stage_property(f.stages, f.car.u32(104), Bytes(cache.data(), 8));
        store_property_source(c, cache);
        driving::check_wanderer_4a5260(f.car, f.physical, {mode_word(c), property});
        return;
    }
    case 0x4A5650:
        driving::tcm_nos_set_speed_4a5650(f.car, f.physical, f.params,
                                          Bytes(c.race.g_7f8abc.data(), 4).f32(0));
        return;
    case 0x4A8100: {
        const Bytes wheels[4] = {f.wheels[0], f.wheels[1], f.wheels[2], f.wheels[3]};
        driving::PcCommonPlCarParentInputs in;
        in.mode = race_state_word(c);
        // The clutch hold's counter: the 16-bit word 0x49B2D0 answers.
        in.frame_counter = static_cast<std::int16_t>(c.race_area_inputs.word_49b2d0);
        in.record_mode = mode_word(c);
        in.record_kind = native_mission_type4_4962a0(c) ? 1 : 0;
        // The common step gets the same Frame but a different callback: its children go to
        // common_service, not back through this switch.
        driving::common_pl_car_4a8100(f.car, f.physical, f.params, wheels, in,
                                      {reinterpret_cast<std::uintptr_t>(&f), common_service});
        return;
    }
    case 0x502C90:
        driving_control_502c90(f);
        return;
    case 0x55A930:
        f.parent_inputs.race_flag = guest_word(c.start.g_7f94c0) != 0 ? 1 : 0;
        return;
    default:
        latch(f, address, "unknown GamePlCar child");
        return;
    }
}

// The matrix stack is the renderer's own: a control that stops part-way
// leaves it where it was found, so the frame's drawing does not start from
// a push the stopped control never popped.
struct StackMark {
    // A reference to the live stack, while offset and depth are copies taken at construction. The
    // mark must therefore be made before the run's first push.
    driving::PcMatrixStack& stack;
    std::int64_t offset;
    std::int32_t depth;
    explicit StackMark(driving::PcMatrixStack& s) : stack(s), offset(s.offset), depth(s.depth) {}
    // Hands ok straight back so that callers can return it. Only the offset and depth are rewound;
    // matrices written in the meantime stay in the stack's storage.
    bool kept_unless_stopped(bool ok) {
        if (!ok) {
            stack.offset = offset;
            stack.depth = depth;
        }
        return ok;
    }
};

}  // namespace VLR_UNITY_ID
}  // namespace

// The first fault wins: a later call on the same frame returns before it touches the world. If a
// child latches its own address and the control then throws, the outer catch cannot replace the
// more exact report.
void latch(Frame& frame, u32 address, const char* message) {
    if (frame.latched) return;
    frame.latched = true;
    frame.world.fault_address = address;
    frame.world.fault_message = message;
}

void game_service(std::uint64_t user, u32 address, u32) {
    using namespace VLR_UNITY_ID;
    Frame& f = frame_of(user);
    // The control is not told of a latch and runs on, so its further children must go unanswered;
    // the entry point looks at latched at the end.
    if (f.latched) return;
    try {
        game_child(f, address);
    } catch (const std::exception& e) {
        latch(f, address, e.what());
    }
}

// Marks the stack, builds the frame, fills the parent's inputs, runs the control and copies the
// results back. run_count goes up on failure as well as on success.
bool race_player_car_control_4a8330(NativeRuntimeContext& context, driving::PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    RaceCarWorld& world = context.race.car_world;
    StackMark mark(stack);
    Frame frame(context, world, stack);
    try {
        // Has a try of its own because the control must not run on a half-built frame; this path
        // returns before the course end word or the wheels are touched.
        build_frame(frame, {}, true);
    } catch (const std::exception& e) {
        latch(frame, 0x4A8330, e.what());
        ++world.run_count;
        return mark.kept_unless_stopped(false);
    }
    frame.services = {reinterpret_cast<std::uintptr_t>(&frame), game_service};
    frame.parent_inputs.mode = mode_word(context);
    // The course end word travels from run to run through the world: it goes in here and comes
    // back from stage_length after the control, even when the run latched.
    frame.parent_inputs.course_end_word = static_cast<std::int32_t>(world.course_end_word);
    try {
        driving::game_pl_car_ctrl_4a8330(frame.car, frame.parent_inputs, frame.parent_state, frame.services);
    } catch (const std::exception& e) {
        latch(frame, 0x4A8330, e.what());
    }
    world.course_end_word = frame.parent_state.stage_length;
    if (!frame.latched) restore_wheel_words(frame);
    ++world.run_count;
    return mark.kept_unless_stopped(!frame.latched);
}

// Lays guest addresses over live storage. A write through kPlayerWork or 0x82E7F0 changes the
// frame's own car or physical work, and scratch is seen both through the map and directly, so the
// frame must outlive this object.
PasRun::PasRun(Frame& f) : frame(f) {
    using namespace VLR_UNITY_ID;
    race_robots_map_tables(map);
    // Guest word 0x799D18 holds the car work's guest address, so a routine that follows it through
    // the map lands on f.car.
    Bytes::store32(player_word.data(), kPlayerWork);
    map.map(0x799D18, player_word.data(), player_word.size());
    map.map(kPlayerWork, f.car.data, f.car.size);
    map.map(0x82E7F0, f.physical.data, f.physical.size);
    map.map_const(0x82E7D4, f.context.mission_events.camera_override.bytes.data() + 20, 1);
    map.map(kScratch, scratch.data(), scratch.size());
    Bytes(scratch.data(), scratch.size()).put32(0x30, kPlayerWork);  // the ground status starts as the car
}

namespace {
namespace VLR_UNITY_ID {

// Wheel k's record in the physical work, where the control's wheel views lie.
u32 pas_wheel(u32 k) { return 0x82E7F0 + 600 + 244 * k; }

// Does one step of placing wheel k. The steps build on each other: 0x40A7D0 leaves the probe in
// scratch, 0x43EB60 moves it and updates the polygon hint, and 0x43D390 reads that hint for the
// normal.
void pas_wheel_child(PasRun& run, u32 address, u32 k) {
    Frame& f = run.frame;
    // The inputs record is 196 bytes, 4 plus four groups of 48, so a fifth wheel would fall past
    // its end.
    if (k > 3) throw std::runtime_error("unknown PasPlCar child");
    const Bytes in(run.inputs.data(), run.inputs.size());
    const Bytes scratch(run.scratch.data(), run.scratch.size());
    // Start of wheel k's group in the inputs, such as 100 for wheel 2.
    const std::size_t g = 4 + 48 * k;
    const u32 wheel = pas_wheel(k);
    switch (address) {
    case 0x40A7D0: {  // the wheel's car-space point in the world, twice, and where its hint lies
        const driving::CourseProbe p = driving::pc_matrix_point(
            f.stack, {f.car.f32(304 + 12 * k), f.car.f32(308 + 12 * k), f.car.f32(312 + 12 * k)});
        // The ground query writes back to the copy at 0x14, so the one at 0x20 keeps the point as
        // it was before the query.
        for (std::size_t at : {std::size_t{0x14}, std::size_t{0x20}}) {
            scratch.putf(at, p.x);
            scratch.putf(at + 4, p.y);
            scratch.putf(at + 8, p.z);
        }
        scratch.put32(0x10, wheel + 16);
        in.putf(g, p.x);
        in.putf(g + 4, p.y);
        in.putf(g + 8, p.z);
        return;
    }
    case 0x43EB60:
        pas_ground_43eb60(run, {driving::kRoadModeSpline, PasRun::kScratch + 0x14, wheel + 16, 0, PasRun::kScratch + 0x30});
        // The query has rewritten the probe, so 0x18 now holds the height it left, not the one
        // from 0x40A7D0.
        in.putf(g + 12, scratch.f32(0x18));
        in.put32(g + 16, run.map.u32(wheel + 16));
        in.put32(g + 20, scratch.u32(0x30));
        return;
    case 0x46BBF0: {  // the radius of wheel k in the car model's layout record
        // The model byte is signed: 0xFF means -1 and gives an address four bytes below the table
        // base.
        const auto model = static_cast<std::int8_t>(driving::car_math::u8(f.car, 17));
        // Two steps: the table holds a guest pointer to the model's record, and the radius lies in
        // that record at 156 + 32 * k, so at 252 for wheel 3.
        const u32 record = run.map.u32(static_cast<u32>(0x5B2F68 + 4 * static_cast<std::int32_t>(model)));
        in.putf(g + 28, run.map.f32(record + 156 + 32 * k));
        return;
    }
    case 0x43D390:
        pas_ground_normal_43d390(run, run.map.u32(wheel + 16), f.car.u32(92), wheel + 112);
        for (u32 n = 0; n < 3; ++n) in.put32(g + 36 + 4 * n, run.map.u32(wheel + 112 + 4 * n));
        return;
    default: throw std::runtime_error("unknown PasPlCar child");
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Takes guest addresses, and the probe, polygon and status are each read first and written back
// afterwards. If the query throws, this wrapper has written none of them, nor the selector words.
void pas_ground_43eb60(PasRun& run, const u32 (&a)[5]) {
    Frame& f = run.frame;
    if (a[3] != 0) throw std::runtime_error("43EB60 special output");
    driving::CourseProbe probe{run.map.f32(a[1]), run.map.f32(a[1] + 4), run.map.f32(a[1] + 8)};
    u32 polygon = run.map.u32(a[2]);
    u32 status = run.map.u32(a[4]);
    // The world's 18 selector words are the query's prediction slots, its
    // index and its predicted polygon.
    std::array<u32, 18>& words = f.world.lane_selectors;
    driving::EasyLctPredictionState prediction;
    std::copy(words.begin(), words.begin() + 16, prediction.slots.begin());
    prediction.index = words[16];
    prediction.predicted = words[17];
    driving::CourseWorldQuery query{f.tables, f.stack, prediction};
    driving::get_y_position_prog(query, a[0], probe, &polygon, nullptr, &status);
    // The prediction is a local copy, so without this step the next query would start from the old
    // slots.
    std::copy(prediction.slots.begin(), prediction.slots.end(), words.begin());
    words[16] = prediction.index;
    words[17] = prediction.predicted;
    run.map.putf(a[1], probe.x);
    run.map.putf(a[1] + 4, probe.y);
    run.map.putf(a[1] + 8, probe.z);
    run.map.put32(a[2], polygon);
    run.map.put32(a[4], status);
}

// Lanes 0 to 3 are accepted. Lane 0 goes through transform0, the other three through transform1.
void pas_ground_normal_43d390(PasRun& run, u32 hint, u32 lane, u32 out) {
    Frame& f = run.frame;
    if (lane > 3) throw std::runtime_error("43D390 course type");
    const driving::CourseVec3 n = driving::course_collision_world_normal(
        f.tables.lanes[lane], static_cast<int>(hint), f.stack, lane == 0 ? f.tables.transform0 : f.tables.transform1);
    run.map.putf(out, n.x);
    run.map.putf(out + 4, n.y);
    run.map.putf(out + 8, n.z);
}

// Puts back the halfword at 48 in all four wheel records, and the one at 50 for wheels 0 and 1
// only. Wheel 1's record starts at 844, so its words lie at 892 and 894.
void restore_wheel_words(Frame& frame) {
    using namespace VLR_UNITY_ID;
    // Tests the bit as it stands after the run, not snapshot_flag, which was taken during it.
    if (((frame.car.u32(4) >> 23) & 1) == 0) return;
    const Bytes snapshot(frame.snapshot.data(), frame.snapshot.size());
    for (std::size_t k = 0; k < 4; ++k) {
        const std::size_t w = 600 + 244 * k;
        put16(frame.physical, w + 48, snapshot.u16(w + 48));
        if (k < 2) put16(frame.physical, w + 50, snapshot.u16(w + 50));
    }
}

// Unlike game_service it catches nothing: a throw leaves the driving routine and is latched by
// race_player_car_pas_475720. It also does not test for a latch, so its own cases are still
// answered after the nested control has failed.
void pas_service(std::uint64_t user, u32 address, u32 argument) {
    using namespace VLR_UNITY_ID;
    PasRun& run = *reinterpret_cast<PasRun*>(static_cast<std::uintptr_t>(user));
    Frame& f = run.frame;
    switch (address) {
    case 0x4755C0:
        pas_save_4755c0(run.map, kPlayerWork);
        return;
    case 0x4872F0:  // the goal script number decides between the control and the goal pose
        run.inputs[0] = run.map.u8(0x82E7D4);
        return;
    case 0x4A2EE0:
        driving::set_old_param_buffer_4a2ee0(f.car);
        return;
    case 0x4A8330:
        if (!race_player_car_control_4a8330(f.context, f.stack)) {
            // Static, so a fault that repeats frame after frame is logged once, until its text
            // changes.
            static std::string last_logged;
            if (dev_hooks().log == 1 && f.world.fault_message != last_logged) {
                dev_log("4a8330: %06X %s", f.world.fault_address, f.world.fault_message.c_str());
                last_logged = f.world.fault_message;
            }
            // The nested control latched a Frame of its own, so this one has to be latched too.
            // That overwrites the address and text in the world, which is why the inner fault is
            // logged first.
            latch(f, 0x4A8330, "GamePlCar_Ctrl under PasPlCar");
        }
        return;
    case 0x4A2650:
    case 0x4A4710:
        // common_service expects the Frame as its user word, not the PasRun that this callback
        // receives.
        common_service(reinterpret_cast<std::uintptr_t>(&f), address, 0);
        return;
    case 0x409F30:  // the goal pose: an identity matrix into the car's second matrix
        driving::pc_matrix_push_unit(f.stack);
        return;
    case 0x40A0D0:
        driving::pc_matrix_get(f.stack, f.car.sub(240, 64));
        return;
    case 0x40A010:
        driving::pc_matrix_pop(f.stack);
        return;
    case 0x409F90:  // the wheels are placed under the car's body matrix
        driving::pc_matrix_push_load(f.stack, f.car.sub(176, 64));
        return;
    case 0x40A7D0:
    case 0x43EB60:
    case 0x46BBF0:
    case 0x43D390:
        pas_wheel_child(run, address, argument);
        return;
    default:
        throw std::runtime_error("unknown PasPlCar child");
    }
}

bool race_player_car_pas_475720(NativeRuntimeContext& context, driving::PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    RaceCarWorld& world = context.race.car_world;
    StackMark mark(stack);
    Frame frame(context, world, stack);
    try {
        build_frame(frame, {}, true);
        // Built after the frame, whose records it maps, and kept alive through the call below, as
        // its address is the service's user word.
        PasRun run(frame);
        const Bytes wheels[4] = {frame.wheels[0].sub(0, 240), frame.wheels[1].sub(0, 240), frame.wheels[2].sub(0, 240),
                                 frame.wheels[3].sub(0, 240)};
        driving::pas_pl_car_ctrl_475720(frame.car, wheels, Bytes(run.inputs.data(), run.inputs.size()),
                                        {reinterpret_cast<std::uintptr_t>(&run), pas_service});
    } catch (const std::exception& e) {
        latch(frame, 0x475720, e.what());
    }
    // A nested control has already added one to the same world's count, so a passenger-mode run
    // that reached it counts twice.
    ++world.run_count;
    return mark.kept_unless_stopped(!frame.latched);
}

// Puts the car at a fixed spot, asks the traffic routines and then runs three common children. A
// refused question returns false before the run is counted; exceptions are left to the caller.
bool arcade_475670_body(NativeRuntimeContext& context, driving::PcMatrixStack& stack, TrafficCarCall traffic) {
    using namespace VLR_UNITY_ID;
    if (traffic == nullptr) traffic = native_race_traffic_car_call;
    RaceCarWorld& world = context.race.car_world;
    Frame frame(context, world, stack);
    build_frame(frame);
    Bytes car = frame.car;
    car.putf(0x14, 0.0f);
    car.putf(0x18, 2.5f);
    car.putf(0x1C, -11.0f);
    car.putf(0x16C, 0.0f);
    car.putf(0x170, 2.5f);
    car.putf(0x174, -11.0f);
    const std::uint16_t angle = car.u16(0x2E);
    // The old angle is saved at 0x17E before 0x2E moves on by 100. The sum wraps at 16 bits, so
    // 65500 becomes 64.
    put16(car, 0x17E, angle);
    put16(car, 0x2E, static_cast<std::uint16_t>(angle + 100));
    car.put32(4, car.u32(4) & ~(1u << 17));

    auto ask = [&](u32 x86, u32& out) {
        std::string message;
        if (traffic(context, x86, kPlayerWork, stack, out, message)) return true;
        latch(frame, x86, message.c_str());
        return false;
    };
    u32 result = 0;
    if (!ask(0x504E70, result)) return false;
    bool skip = false;
    // 0x46E4B0 is asked only when car word 0x5C is 0, and not when 0x300 is below -100 while 0x320
    // is above 1. With -150 and 2 it is passed over, skip stays false and 0x46E740 is asked.
    if (car.u32(0x5C) == 0 && !(car.f32(0x300) < -100.0f && car.u32(0x320) > 1)) {
        if (!ask(0x46E4B0, result)) return false;
        skip = result != 0;
    }
    if (!skip && !ask(0x46E740, result)) return false;

    // A latch in one of these does not end the loop; it shows in the value returned below.
    for (u32 child : {0x4A2650u, 0x4A2910u, 0x4A4710u}) common_service(reinterpret_cast<std::uintptr_t>(&frame), child, 0);
    ++world.run_count;
    return !frame.latched;
}

bool race_player_car_arcade_475670(NativeRuntimeContext& context, driving::PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    StackMark mark(stack);
    try {
        return mark.kept_unless_stopped(arcade_475670_body(context, stack));
    } catch (const std::exception& e) {
        // The body's Frame is gone once the exception arrives here, so the fault is written
        // straight to the world instead of through latch.
        mark.kept_unless_stopped(false);
        RaceCarWorld& world = context.race.car_world;
        world.fault_address = 0x475670;
        world.fault_message = e.what();
        dev_log("475670: %s", e.what());
        return false;
    }
}

}  // namespace velora::platform

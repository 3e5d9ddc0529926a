// The robots module's entries and its runner: every run rebuilds the guest
// map, installs the call hook, runs one rewrite and latches the first fault
// of its robot slot (or of AUTOSCENE); no exception leaves an entry.
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "bridge/pc_matrix_stack.h"
#include "install/embedded_exe_ranges.h"
#include "race/lan_local_player.h"
#include "race/race_area_manager.h"
#include "race/race_end.h"
#include "race/race_ghosts.h"
#include "race/race_robots.h"
#include "render/pc_render_queue.h"
#include "render/pc_scene_display_entries.h"
#include "render/pc_scene_renderer.h"
#include "render/pc_vehicle_draw.h"
#include "robots/robot_chars.h"
#include "robots/robot_display.h"
#include "robots/robot_work.h"
#include "robots/robots_module.h"
#include "runtime/native_runtime_context.h"
#include "vehicle/race_state.h"

namespace velora::platform {
namespace robots_detail {
namespace {

using u32 = std::uint32_t;

// The end is exclusive: eight works of 144 bytes are 0x480 bytes, so the last work starts at
// 0x7A05D0 and 0x7A0660 itself is refused as a token.
constexpr u32 kWorksEnd = kRobotWorks + 8 * kRobotWorkBytes;  // 0x7A0660

// The map receives the address of the host word, so callers pass members of the robots' state and
// not locals. The value is stored afresh at each mapping.
void map_word(PcRaceMemory& m, u32 guest, u32& word, u32 value) {
    word = value;
    m.map(guest, reinterpret_cast<std::uint8_t*>(&word), 4);
}

// Copying the bytes avoids any alignment demand on the pointer; the value is taken in the host's
// byte order.
u32 read_u32(const std::uint8_t* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

// Ties guest addresses to the host storage that stands behind them at this moment. Vectors such as
// the car works and heap blocks can move between runs, so an earlier map cannot be reused. The two
// race-end blocks are mapped only when with_race_end asks for them.
void map_memory(NativeRuntimeContext& c, NativeRaceRobots& r, bool with_race_end) {
    PcRaceMemory& m = r.memory;
    m.truncate(0);  // 1
    for (const EmbeddedExeRange& e : EmbeddedExeRanges)  // 2
        if (e.bytes != nullptr) m.map_const(e.address, e.bytes, static_cast<std::size_t>(e.length));
    m.map(PcRaceRobotState::kGlobals, r.robot.globals.data(), r.robot.globals.size());  // 3
    m.map(PcRaceRobotState::kWorks, r.robot.works.data(), r.robot.works.size());
    m.map(PcRaceRobotState::kData, r.robot.data.data(), r.robot.data.size());
    race_robots_map_tables(m);
    // The arguments of slots 8 and 385 are themselves guest addresses of work blocks. Zero means
    // there is no such work: the word is still mapped, but the block behind it is skipped in steps
    // 7 and 9.
    const u32 player = c.events.slots[8].argument;  // 4
    const u32 camera = c.events.slots[385].argument;
    map_word(m, 0x799D18, r.snapshot[0], player);
    map_word(m, 0x79F574, r.snapshot[1], camera);
    map_word(m, 0x7F94C0, r.snapshot[2], 0);
    // The context keeps no course-set word: the run sees 0.
    map_word(m, 0x78024C, r.snapshot[3], 0);
    map_word(m, 0x780258, r.snapshot[4], c.frontend.event.race_variant);
    map_word(m, 0x78026C, r.snapshot[5], c.mode.current);
    // The run sees a copy of the slots' flags, which the next map fills again from the slots.
    for (std::size_t i = 0; i < r.slot_bytes.size(); ++i) r.slot_bytes[i] = c.events.slots[i].flags;  // 5
    m.map(0x79FB48, r.slot_bytes.data(), r.slot_bytes.size());
    m.map(0x7C23E0, c.frontend.profiles.active.data(), c.frontend.profiles.active.size());  // 6
    if (player != 0) m.map(player, c.frontend.g_7804b0.data(), c.frontend.g_7804b0.size());  // 7
    std::vector<std::uint8_t>& cars = c.race.manager.car_works;  // 8
    // An empty vector has no storage to offer, so the car works' addresses stay unmapped until
    // there are some.
    if (!cars.empty()) m.map(0x7815A0, cars.data(), cars.size());
    // The usual length is 1024 bytes. A camera at 0x79FE10 lies 0x3D0 below the robot works and
    // gets 976 bytes, while one at 0x79FDE0 fits its 1024 exactly, which is why the shortened
    // range begins at 0x79FDE1.
    if (camera != 0) {  // 9
        // A camera work just below the robot works stops where they start.
        const std::size_t length = camera >= 0x79FDE1 && camera < kRobotWorks ? kRobotWorks - camera : 1024;
        m.map(camera, c.frontend.g_79fe10.data(), length);
    }
    m.map(RaceManagerState::kBase, c.race.manager.state.bytes.data(), RaceManagerState::kBytes);  // 10
    if (r.motion.loaded) {  // 11
        m.map(NativeRobMotionTables::kTables, r.motion.tables.data(), r.motion.tables.size());
        for (RobFileHeapBlock& b : r.motion.heap) m.map(b.address, b.bytes.data(), b.bytes.size());
    }
    r.heap.map(m);  // 12
    for (RobFileHeapBlock& b : r.character_heap) m.map(b.address, b.bytes.data(), b.bytes.size());
    if (!r.display_built) {  // 13
        // Set before the construction, so one that throws is not tried again at the next map.
        r.display_built = true;
        // Built once, from the object table as it is now (empty at the first
        // map); a name outside the read-only data leaves the block zero and
        // says so, as no run is under way to latch it.
        try {
            PcRobDispState{r.display_state}.construct_595430(c.object_table);
        } catch (const std::exception& e) {
            r.fault_text = e.what();
        }
    }
    m.map(0x8573D0, r.display_state.data(), r.display_state.size());
    for (std::size_t i = 0; i < r.display_blocks.size(); ++i)  // 14
        m.map(NativeRaceRobots::kDisplayBlockAddresses[i], r.display_blocks[i].data(), r.display_blocks[i].size());
    r.renderer = c.renderer_links.renderer;  // 15
    // The size is tested first because exactly 2400 bytes are mapped; a smaller environment, or no
    // renderer, leaves the range unmapped.
    if (r.renderer != nullptr && r.renderer->environment.bytes.size() >= 2400)
        m.map(0x899B98, r.renderer->environment.bytes.data(), 2400);
    // Offset 8 into the block that starts at 0x84210C gives the guest address 0x842114 used here.
    map_word(m, 0x842114, r.frame_step, read_u32(c.race.g_84210c.data() + 8));  // 16
    map_word(m, 0x799CA0, r.current_work, c.events.slots[6].argument);
    // Slot arguments lie 60 bytes apart, at 0x799B38 + 60 * slot. Slot 362 gives 0x79F010, and the
    // same rule gives the words mapped singly above: 0x799CA0 for slot 6, 0x799D18 for slot 8 and
    // 0x79F574 for slot 385.
    for (u32 k = 0; k < 22; ++k) map_word(m, 0x79F010 + 60 * k, r.event_work[k], c.events.slots[362 + k].argument);  // 17
    m.map(kAutosceneWork, r.autoscene_work.data(), r.autoscene_work.size());  // 18
    for (RobFileHeapBlock& b : r.script_heap) m.map(b.address, b.bytes.data(), b.bytes.size());
    if (with_race_end) {  // 19
        NativeRaceEnd& end = native_race_end(c);
        m.map(0x7D3A74, end.block_7d3a74.data(), end.block_7d3a74.size());
        m.map(0x842288, end.block_842288.data(), end.block_842288.size());
    }
}

// Plays the draw list that a display run has collected. A latch set here stops later AUTOSCENE
// runs just as a fault inside a run does.
void autoscene_draw(NativeRuntimeContext& c, PcSceneRenderer& renderer, const std::vector<PcVehicleDrawCall>& draws) {
    NativeRaceRobots& r = c.race.robots;
    // Outside the runner. Every path pops what it pushed and no error
    // leaves here: a failed draw latches AUTOSCENE as a run would.
    PcRenderContext& rc = *renderer.render_context;
    driving::PcMatrixStack& rs = *rc.matrix_stack;
    // A throw jumps over the pop at the end of the try block, so the saved offset and depth are
    // what bring the stack back in that case.
    const std::int64_t offset = rs.offset;
    const std::int32_t depth = rs.depth;
    try {
        driving::pc_matrix_push(rs);
        for (const PcVehicleDrawCall& d : draws) {
            // Only this one draw routine is handled. Another address becomes the latch value and
            // ends the list, but the break still reaches the pop.
            if (d.routine != 0x405360) {
                r.autoscene_latch = d.routine;
                r.autoscene_text = "AUTOSCENE leaf not handled";
                break;
            }
            const u32 object = d.args[0];
            // An object of all ones draws nothing and is no fault.
            if (object == 0xFFFFFFFF) continue;
            // The upper 16 bits of an object number name its bank: 0x01230045 needs bank 0x123. If
            // the bank cannot be provided the draw is passed over without a latch. Objects above
            // 0x222FFFF go to the draw without this test.
            if (object <= 0x222FFFF && !native_race_bank_ensure(c, renderer, object >> 16)) continue;
            // Each draw loads its matrix over the pushed entry, so one push and one pop serve the
            // whole list.
            driving::pc_matrix_load(rs, driving::Bytes(const_cast<float*>(d.matrix.data()), 64));
            render_object_405360(rc, object, static_cast<std::int32_t>(d.args[1]), driving::Bytes(), d.args[3],
                                 static_cast<std::int32_t>(d.args[4]), static_cast<std::int32_t>(d.args[5]));
            r.autoscene_draws += 1;
        }
        driving::pc_matrix_pop(rs);
    } catch (const PcRaceUnmapped& e) {
        r.unmapped[e.address] += 1;
        // The latch holds the guest address that had no mapping, which the status line then prints
        // as the fault.
        r.autoscene_latch = e.address;
        r.fault_text = e.what();
    } catch (const std::exception& e) {
        // All ones stands for a fault that has no guest address to report.
        r.autoscene_latch = 0xFFFFFFFF;
        r.fault_text = e.what();
    }
    // A text already present is kept, so the message of an unhandled leaf is not replaced by an
    // older general fault text.
    if (r.autoscene_latch != 0 && r.autoscene_text.empty()) r.autoscene_text = r.fault_text;
    rs.offset = offset;
    rs.depth = depth;
}

namespace {

// The robot slot of a work token, or -1 (AUTOSCENE), or -2 (refused: the
// refusal text set and the skip counted).
int slot_of(NativeRaceRobots& r, u32 token) {
    if (token == kAutosceneWork) return -1;
    // The remainder test refuses an address inside a work. 0x7A0300 is 288 bytes in and gives slot
    // 2, while 0x7A0301 leaves a remainder of 1 and is refused.
    if (token < kRobotWorks || token >= kWorksEnd || (token - kRobotWorks) % kRobotWorkBytes != 0) {
        r.fault_text = "robot work token outside 7A01E0..7A0660";
        r.skipped += 1;
        return -2;
    }
    return static_cast<int>((token - kRobotWorks) / kRobotWorkBytes);
}

// Runs a robot callback for its token under the slot's latch.
template <class F>
void run_robot(NativeRuntimeContext& c, u32 token, driving::PcMatrixStack& stack, F&& body) {
    NativeRaceRobots& r = c.race.robots;
    const int slot = slot_of(r, token);
    if (slot == -2) return;
    // The sign test keeps the -1 of AUTOSCENE from being used as an index. A latched slot stays
    // idle while the other slots go on running.
    if (slot >= 0 && r.latches[static_cast<std::size_t>(slot)] != 0) {
        r.skipped += 1;
        return;
    }
    run(c, slot, stack, [&](PcRaceContext& ctx) { body(ctx, token); }, nullptr);
}

// The character callbacks of the driver, the passenger and the flagman.
void character_callback(PcRaceContext& ctx, u32 callback, u32 w) {
    switch (callback) {
    case 0x487980: race_robot_driver_destroy_487980(ctx, w); break;
    case 0x487A00: race_robot_flagman_destroy_487a00(ctx, w); break;
    case 0x4884D0: race_robot_driver_init_4884d0(ctx, w); break;
    case 0x4885A0: race_robot_passenger_init_4885a0(ctx, w); break;
    case 0x488710: race_robot_flagman_init_488710(ctx, w); break;
    case 0x488820: race_robot_flagman_control_488820(ctx, w); break;
    case 0x488DD0: race_robot_driver_control_488dd0(ctx, w); break;
    case 0x489850: race_robot_driver_control_489850(ctx, w); break;
    case 0x489A90: race_robot_passenger_control_489a90(ctx, w); break;
    default: race_robot_passenger_control_48ad60(ctx, w); break;
    }
}

// The robots init callback's reset of the robot globals (no runner).
void reset_globals_488340(NativeRuntimeContext& c) {
    NativeRaceRobots& r = c.race.robots;
    map_memory(c, r, false);
    PcRaceMemory& m = r.memory;
    const u32 local = lan_local_player_455c10(c);
    // The word is 0 for local player values 1 and 4 and 1 for every other value.
    m.put32(0x82F248, local != 1 && local != 4 ? 1 : 0);
    m.put32(0x82F24C, 0);
    m.put32(0x82F348, 0);
    // Eight entries of 32 bytes, from 0x82F120 to 0x82F21F. The word at offset 16 is set to all
    // ones instead of zero, and bytes 8 to 15 of each entry keep what they held.
    for (u32 i = 0; i < 8; ++i) {
        const u32 e = 0x82F120 + 32 * i;
        m.put32(e, 0);
        m.put32(e + 4, 0);
        m.put32(e + 16, 0xFFFFFFFF);
        m.put32(e + 20, 0);
        m.put16(e + 24, 0);
        m.put32(e + 28, 0);
    }
    m.put32(0x82F254, 0xFFFFFFFF);
    for (u32 a : {0x82F250u, 0x82F224u, 0x82F110u, 0x82F5C8u, 0x82F5C4u}) m.put32(a, 0);
    m.put16(0x82F230, 0);
    m.put16(0x82F22C, 0);
    m.put8(0x82F118, 0);
    m.put16(0x82F2F0, 0);
    m.put16(0x82F260, 0);
    for (u32 a : {0x82F5D0u, 0x82F25Cu, 0x82F220u}) m.put32(a, 0);
    m.put32(0x82F338, 600);
    m.put32(0x82F114, 0);
    // One word per car is cleared, none if the count is zero. Eight cars fill 0x82F0F0 to
    // 0x82F10F, ending just below the word at 0x82F110 cleared earlier.
    const u32 cars = guest_word(c.mission.g_680ad4);
    for (u32 i = 0; i < cars; ++i) m.put32(0x82F0F0 + 4 * i, 0);
    m.putf(0x82F33C, 300.0f);
    m.put32(0x82F244, 0);
    m.put32(0x82F370, 0);
    m.putf(0x82F340, -10.0f);
}

}  // namespace
}  // namespace robots_detail



// Returns false only for an address that is not one of the robots' callbacks. True means the call
// was taken, even if it was skipped, refused or ended in a fault. The counters rise before any
// latch is looked at, so they count calls and not completed runs.
bool native_race_robots_invoke(NativeRuntimeContext& c, std::uint32_t callback, driving::PcMatrixStack& stack) {
    using namespace robots_detail;
    NativeRaceRobots& r = c.race.robots;
    switch (callback) {
    case 0x487980: case 0x487A00: r.destroys += 1; break;
    case 0x488340: break;
    case 0x488450: case 0x488820: case 0x488DD0: case 0x489850: case 0x489A90: case 0x48AD60:
        r.controls += 1;
        break;
    case 0x4884D0: case 0x4885A0: case 0x488710: r.inits += 1; break;
    case 0x4B5150: case 0x4B6CD0: case 0x4B6690: break;
    default: return false;
    }
    if (callback == 0x488340) {
        // Only the race modes reset the robots' globals; a fault of the reset
        // is the robots' text and latches nothing.
        const u32 mode = c.frontend.event.race_variant;
        if (mode == 3 || mode == 4) {
            try {
                reset_globals_488340(c);
            } catch (const std::exception& e) {
                r.fault_text = e.what();
            }
        }
        return true;
    }
    if (callback == 0x4B5150) {
        r.autoscene_calls += 1;
        // After a fault further AUTOSCENE callbacks are only counted, so the first fault's address
        // stays in the latch.
        if (r.autoscene_latch != 0) {
            r.autoscene_skipped += 1;
            return true;
        }
        run(c, -1, stack, [](PcRaceContext& ctx) { autoscene_init_4b5150(ctx); }, nullptr);
        return true;
    }
    if (callback == 0x4B6CD0 || callback == 0x4B6690) {
        const u32 work = c.events.slots[6].argument;
        // Control and destroy take their work from event slot 6. If the slot holds something else
        // the call is refused and counted as skipped, without raising the call counter or setting
        // the latch.
        if (work != kAutosceneWork) {
            r.autoscene_text = "event 6 work " + std::to_string(work) + " is not the AUTOSCENE work";
            r.autoscene_skipped += 1;
            return true;
        }
        r.autoscene_calls += 1;
        if (r.autoscene_latch != 0) {
            r.autoscene_skipped += 1;
            return true;
        }
        if (callback == 0x4B6CD0)
            run(c, -1, stack, [](PcRaceContext& ctx) { autoscene_control_4b6cd0(ctx, kAutosceneWork); }, nullptr);
        else
            run(c, -1, stack, [](PcRaceContext& ctx) { autoscene_dest_4b6690(ctx, kAutosceneWork); }, nullptr);
        return true;
    }
    const u32 current = c.events.current;
    // Slots up to 409 are accepted. The test must come before the slot's argument is read, since
    // the current number serves as the index.
    if (current > 409) {
        r.fault_text = "robot callback outside an event slot";
        r.skipped += 1;
        return true;
    }
    const u32 token = c.events.slots[current].argument;
    switch (callback) {
    case 0x488450:
        run_robot(c, token, stack, [](PcRaceContext& ctx, u32 w) { race_robot_control_488450(ctx, w); });
        break;
    default:
        run_robot(c, token, stack, [callback](PcRaceContext& ctx, u32 w) { character_callback(ctx, callback, w); });
        break;
    }
    return true;
}

// Unlike the event callbacks, the displays get their work from the caller and not from the current
// slot. The return value has the same meaning as in native_race_robots_invoke.
bool native_race_robots_display(NativeRuntimeContext& c, std::uint32_t callback, std::uint32_t work,
                                driving::PcMatrixStack& stack) {
    using namespace robots_detail;
    NativeRaceRobots& r = c.race.robots;
    switch (callback) {
    case 0x487880:
        r.displays += 1;
        run_robot(c, work, stack, [](PcRaceContext& ctx, u32 w) { race_robot_display_487880(ctx, w); });
        return true;
    case 0x4879B0:
        r.displays += 1;
        run_robot(c, work, stack, [](PcRaceContext& ctx, u32 w) { race_robot_driver_display_4879b0(ctx, w); });
        return true;
    case 0x4879D0:
        r.displays += 1;
        run_robot(c, work, stack, [](PcRaceContext& ctx, u32 w) { race_robot_flagman_display_4879d0(ctx, w); });
        return true;
    case 0x4B6A30:
        break;
    default:
        return false;
    }
    PcSceneRenderer* renderer = c.renderer_links.renderer;
    // The renderer is required before the run starts because the list the run collects can only be
    // drawn with it.
    if (work != kAutosceneWork || renderer == nullptr) {  // 1
        r.autoscene_text = "AUTOSCENE display without its work or a renderer";
        r.autoscene_skipped += 1;
        return true;
    }
    r.autoscene_calls += 1;  // 2
    if (r.autoscene_latch != 0) {
        r.autoscene_skipped += 1;
        return true;
    }
    std::vector<PcVehicleDrawCall> draws;  // 3
    // The run only gathers draw calls. They are issued after it has ended, and a run that latched
    // a fault has its list dropped unseen.
    run(c, -1, stack, [](PcRaceContext& ctx) { autoscene_display_4b6a30(ctx, kAutosceneWork); }, &draws);
    if (r.autoscene_latch != 0) return true;
    robots_detail::autoscene_draw(c, *renderer, draws);  // 4
    return true;
}

// False means an unknown routine, a latch already set or a fault in this very run. The result is
// zero except where the state is answered directly from the event slot.
bool native_autoscene_call(NativeRuntimeContext& c, std::uint32_t routine, std::uint32_t argument,
                           std::uint32_t& result) {
    using namespace robots_detail;
    NativeRaceRobots& r = c.race.robots;
    result = 0;
    if (routine != 0x4B5F60 && routine != 0x4B5FC0 && routine != 0x4B5FD0) return false;
    r.autoscene_calls += 1;
    if (r.autoscene_latch != 0) {
        r.autoscene_skipped += 1;
        return false;
    }
    // While event slot 6 is not running the scene (its state bits not 2)
    // the state answers 0 without the scene's work, which need not exist
    // then; only a running scene's state word, which the scene's start and
    // control write, needs the callback.
    if (routine == 0x4B5FD0 && (c.events.slots[6].flags & 3) != 2) {
        result = static_cast<std::uint32_t>(driving::pc_owner_mode_4b5fd0(c.events.slots[6].flags, 0));
        return true;
    }
    // The services take no matrix stack from their caller: a small one of
    // their own. The frame and state answer nothing until their scene
    // routines do, so the result stays 0.
    std::array<std::uint8_t, 64 * 16> arena{};
    // Sixteen matrices of 64 bytes fill the 1024-byte arena. Both live in this call's frame, so
    // nothing may keep the stack after the return.
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    switch (routine) {
    case 0x4B5F60:
        run(c, -1, stack, [argument](PcRaceContext& ctx) { autoscene_start_4b5f60(ctx, argument); }, nullptr);
        break;
    case 0x4B5FC0:
        run(c, -1, stack, [](PcRaceContext& ctx) { autoscene_frame_4b5fc0(ctx); }, nullptr);
        break;
    default:
        run(c, -1, stack, [](PcRaceContext& ctx) { autoscene_state_4b5fd0(ctx); }, nullptr);
        break;
    }
    // The latch was zero on entry, so a value here can only come from this run.
    return r.autoscene_latch == 0;
}

// Multiplies the bone's matrix into the robot's own and returns the translation of the product. It
// works outside the runner: errors go to the caller and set no latch.
bool native_robot_bone_position_487be0(NativeRuntimeContext& c, std::uint32_t work, std::uint32_t bone,
                                       driving::PcMatrixStack& stack, driving::CourseProbe& out) {
    NativeRaceRobots& r = c.race.robots;
    robots_detail::map_memory(c, r, false);
    PcRaceMemory& m = r.memory;
    const std::uint32_t motion = kRobotMotionWorks + kRobotMotionWorkBytes * m.u32(work);
    // Only the low 16 bits are used, read as signed: 0x8000 to 0xFFFF are refused, and 0x10003
    // means bone 3.
    if (static_cast<std::int16_t>(bone) < 0) return false;
    const std::uint32_t index = bone & 0x7FFF;
    if (index >= m.u16(motion + 104)) return false;
    const std::uint32_t bones = m.u32(motion + 116);
    // The push stands before the try, so the handler's pop answers a push that has gone through.
    // The robot's matrix lies at byte 16 of its work.
    driving::pc_matrix_push_load(stack, m.bytes(work + 16, 64));
    try {
        // Bones lie 848 bytes apart with the matrix in the first 64, so bone 2 starts at byte
        // 1696.
        driving::pc_matrix_multiply_current(stack, m.bytes(bones + 848 * index, 64));
    } catch (...) {
        driving::pc_matrix_pop(stack);
        throw;
    }
    // Must be read before the pop, which gives up the product.
    out = driving::pc_matrix_translation(stack);
    driving::pc_matrix_pop(stack);
    return true;
}

}  // namespace velora::platform

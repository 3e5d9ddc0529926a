// The road placement of a course position 0x4FB090 over one course world in
// the runtime context, for the course differential target: the native body
// reads the context's course world itself, the bulk set's routine asks the
// traffic router for the run's geometry (0x43E570, answered from the same
// world) and the vector, unit and angle rows it calls. What the caller reads
// is compared: the point and the three angles written.
//
// The world is one primary lane written as a collision block from the
// input and admitted into the context's course world, its group transform
// the identity: byte 1 the run count (1 to 6), byte 2 the quads across (1
// to 3), then per run five bytes from 8: its kind (a run kind, or the byte
// itself now and then), its length (1 to 16 in quarters), its rise (signed,
// in eighths), its key step (0 to 2) and its polygon flags; per polygon a
// lift of its first and third corners (signed bytes in sixteenths, from
// 40). The position (s16 at 3) and the hint (byte 5: -1 where bit 7 is set,
// else a polygon index up to two past the last).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "bridge/translated_bridge.h"
#include "fuzz/twins/course/twins_course_constants.h"
#include "fuzz/twins/shared/twins_scene_renderer.h"
#include "d3d9/pc_soft_device.h"
#include "hud/race_hud_display.h"
#include "hud/race_hud_runtime.h"
#include "race/race_hud_sprites.h"
#include "race_core/car_frame.h"
#include "race_core/player_car_runner.h"
#include "race_core/race_variants.h"
#include "support/course_builder.h"
#include "support/pack_writers_world.h"
#include "support/scene_render_words.h"
#include "support/synthetic_image.h"
#include "support/twin_rulings_course.h"
#include "support/twin_rulings_traffic.h"
#include "traffic/traffic_rig.h"
#include "race/race_traffic.h"
#include "render/embedded_shader_data.h"
#include "render/pc_scene_renderer.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_wrappers.h"
#include "vehicle/road_info.h"
#include "translated/bulk/bulk_set.h"
#include "translated/network/network_set.h"
#include "translated/network_cars/network_cars_set.h"
#include "fuzz/twins/shared/twins_st0_driver.h"

namespace twins_course_placement {

using u8 = std::uint8_t;
using u32 = std::uint32_t;

inline constexpr u32 kOut = 0x0C000000, kPoint = kOut, kAngles = kOut + 0x10, kUnwritten = 0xEEEEEEEEu;

inline u32 word_of(const u8* data, std::size_t size, std::size_t at) {
    u32 v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        if (at + i < size) v |= u32{data[at + i]} << (8 * i);
    return v;
}

// The lane the input describes, or nothing where the builder refuses it.
inline bool lay_lane(const u8* data, std::size_t size, std::vector<u8>& block) {
    const auto byte = [&](std::size_t at) -> u8 { return at < size ? data[at] : 0; };
    velora::test_support::CourseLanePlan plan;
    plan.left_x = -6.0f;
    plan.start_z = 0.0f;
    plan.start_y = 0.0f;
    plan.quad_width = 4.0f;
    const int runs = 1 + byte(1) % 6, quads = 1 + byte(2) % 3;
    constexpr u8 kKinds[] = {1, 20, 21, 22, 23, 1, 20};
    for (int r = 0; r < runs; ++r) {
        const std::size_t at = 8 + 5 * static_cast<std::size_t>(r);
        velora::test_support::CourseRunPlan run;
        run.kind = byte(at) % 8 == 7 ? byte(at) : kKinds[byte(at) % 7];
        run.quads = quads;
        run.length = 0.25f * static_cast<float>(4 + byte(at + 1) % 61);
        run.rise = 0.125f * static_cast<float>(static_cast<std::int8_t>(byte(at + 2)));
        run.key_step = byte(at + 3) % 3;
        run.flags = byte(at + 4);
        plan.runs.push_back(run);
    }
    try {
        velora::test_support::BuiltCourseLane built = velora::test_support::build_course_lane(plan);
        for (std::size_t p = 0; p < built.plan.polygons.size(); ++p) {
            const float lift0 = static_cast<float>(static_cast<std::int8_t>(byte(40 + 2 * p))) / 16.0f;
            const float lift2 = static_cast<float>(static_cast<std::int8_t>(byte(41 + 2 * p))) / 16.0f;
            built.plan.polygons[p].vertices[1] += lift0;
            built.plan.polygons[p].vertices[7] += lift2;
        }
        velora::test_support::fill_vertex_normals(built.plan);
        block = velora::test_support::write_coli0200(built.plan);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

struct Placed {
    bool refused = false;
    std::string why;
    std::array<u32, 6> words{};  // the point, then the angles
};

[[noreturn]] inline void report(const char* what, const Placed& n, const Placed& t, std::int16_t position, u32 hint) {
    std::fprintf(stderr,
                 "twins_course: %s differs: native %s %s, translation %s %s; position %d hint %d\n"
                 "  native     %08x %08x %08x | %08x %08x %08x\n  translated %08x %08x %08x | %08x %08x %08x\n",
                 what, n.refused ? "refused" : "ran", n.why.c_str(), t.refused ? "refused" : "ran", t.why.c_str(),
                 position, static_cast<int>(hint), n.words[0], n.words[1], n.words[2], n.words[3], n.words[4],
                 n.words[5], t.words[0], t.words[1], t.words[2], t.words[3], t.words[4], t.words[5]);
    __builtin_trap();
}

// The router's rig both rows run in, with the guest blocks the game's
// routines use mapped where the runtime context maps nothing: the guest
// stack, the out words, the lanes' guest tables and the course globals, the
// race area's matrices and angles, the matrix-stack record and its slots.
inline constexpr u32 kGuestLanes = 0x0E000000, kSlots = 0x0D000000, kRecord = 0x89B564;
inline constexpr u32 kModels = 0x5B2F68, kLayout = 0x0C480000;
inline velora::test_support::TrafficRig& rig() {
    static velora::test_support::TrafficRig r;
    static const bool mapped = [] {
        velora::platform::PcRaceMemory& m = r.memory();
        const auto map = [&](u32 at, u32 n) {
            if (m.find(at, n) == nullptr) r.block(at, n);
        };
        map(velora::platform::kGuestStackBase, velora::platform::kGuestStackSize);
        map(kOut, 0x100);
        map(kGuestLanes, 4 * velora::test_support::kGuestCourseLaneBytes);
        map(0x780100, 0x160);
        map(0x7D2D00, 0x600);
        map(0x89B560, 0x20);
        map(kSlots, 64 * 64);
        map(0x7DD000, 0x200);
        map(0x7DE400, 0x400);
        // The game image's constants the network-car set's routines read, at
        // the game's values (the word at 0x619A34, no run's progress, is 0).
        map(0x628000, 0x400);
        map(0x619000, 0x1000);
        // The ground queries' constants: the grid's half width, the corner
        // tolerances and the height of no road, at the game's values.
        map(0x599000, 0x1000);
        twins_course_constants::put_ground(m);
        // The spline's tangent scales, as the course world runtime holds
        // them for the native queries.
        map(0x67D000, 0x1000);
        m.putf(0x67D94C, 1.0f);
        m.putf(0x67D950, 1.0f);
        // And the constants the spline mode's surface patch reads.
        map(0x5A2000, 0x1000);
        map(0x5C1000, 0x1000);
        m.putf(0x5A29E0, 0.0001f);
        m.putf(0x5C1D40, -3.0f);
        twins_course_constants::put_patch(m);
        // The car models' layout table and one layout record, which the
        // wheel input lays (its copies in the passenger-mode map beside).
        r.block(kModels, 4 * 30);
        map(kLayout, 0x100);
        m.putf(0x628064, 0.5f);
        m.putf(0x62806C, 1.0f);
        m.putf(0x6281E8, 0.5f);
        m.putf(0x6281F0, 1.1920929e-7f);
        m.putf(0x628254, 9.58738e-5f);
        m.putf(0x6282C0, 10430.378f);
        const double floor = 0.0001;
        m.put32(0x6282A8, static_cast<u32>(std::bit_cast<std::uint64_t>(floor)));
        m.put32(0x6282AC, static_cast<u32>(std::bit_cast<std::uint64_t>(floor) >> 32));
        return true;
    }();
    (void)mapped;
    return r;
}

// The collision block last admitted.
inline std::vector<u8>& laid_block() {
    static std::vector<u8> block;
    return block;
}

// The lane the input describes admitted into the context's course world,
// again only where its bytes changed; false where the builder or the world
// refuses it. Bit 0 of byte 7 admits the same block as lane 2 too, a
// branch lane beside the course (its group transform the identity).
inline bool admit(const u8* data, std::size_t size) {
    const auto byte = [&](std::size_t at) -> u8 { return at < size ? data[at] : 0; };
    static std::vector<u8> laid_key;
    static bool laid = false;
    std::vector<u8> key{byte(1), byte(2), static_cast<u8>(byte(7) & 1)};
    for (std::size_t at = 8; at < 40 + 2 * 18; ++at) key.push_back(byte(at));
    velora::platform::CourseWorldRuntime& world = rig().context.game_mode.world;
    if (key != laid_key) {
        laid_key = key;
        std::vector<u8>& block = laid_block();
        block.clear();
        world.reset();
        laid = lay_lane(data, size, block) &&
               world.admit_lane(0, block.data(), block.size(), velora::platform::CourseWorldSourceIdentity{}) &&
               world.set_transform(0, velora::platform::course_world_identity_transform());
        if (laid && (byte(7) & 1) != 0)
            laid = world.admit_lane(2, block.data(), block.size(), velora::platform::CourseWorldSourceIdentity{}) &&
                   world.set_transform(1, velora::platform::course_world_identity_transform());
    }
    return laid;
}

// The router's matrix stack as a run starts it: a body refused midway
// leaves its pushes, which the next input must not inherit.
inline void fresh_stack(velora::test_support::TrafficRig& rig) {
    rig.stack = velora::driving::PcMatrixStack{rig.arena.data(), rig.arena.size(), 0, 0, 16};
}

// The network cars set the translations run in, without its code bytes.
inline const velora::platform::TranslatedModule& cars_module() {
    static const velora::platform::TranslatedModule cars = [] {
        velora::platform::TranslatedModule c = velora::platform::network_cars_module(nullptr, nullptr);
        c.code_data = nullptr;
        return c;
    }();
    return cars;
}

// A translation's calls out, answered as the router answers them in a race.
inline velora::platform::PcCallService rig_service(velora::test_support::TrafficRig& rig) {
    return [&rig](const velora::platform::PcRaceCall& call) { return rig.run(call); };
}

inline int placement_input(const u8* data, std::size_t size) {
    velora::test_support::TrafficRig& rig = twins_course_placement::rig();
    fresh_stack(rig);
    const auto byte = [&](std::size_t at) -> u8 { return at < size ? data[at] : 0; };
    if (!admit(data, size)) return 0;
    velora::platform::CourseWorldRuntime& world = rig.context.game_mode.world;
    const std::int16_t position = static_cast<std::int16_t>(byte(3) | byte(4) << 8);
    const u32 polygons = world.tables().lanes[0].header.u32(8);
    const u32 hint = (byte(5) & 0x80) != 0 ? 0xFFFFFFFFu : byte(5) % (polygons + 3);

    Placed n, t;
    try {
        velora::driving::CourseProbe point{};
        std::array<float, 3> angles{};
        velora::platform::road_place_4fb090(rig.context, position, hint, point, angles);
        const float values[6] = {point.x, point.y, point.z, angles[0], angles[1], angles[2]};
        for (u32 i = 0; i < 6; ++i) n.words[i] = std::bit_cast<u32>(values[i]);
    } catch (const std::exception& e) {
        n.refused = true;
        n.why = e.what();
    }
    velora::platform::PcRaceMemory& m = rig.memory();
    fresh_stack(rig);
    for (u32 o = 0; o < 0x100; o += 4) m.put32(kOut + o, kUnwritten);
    static const velora::platform::TranslatedModule bulk{velora::platform::bulk_functions,
                                                         velora::platform::bulk_pops_table()};
    const velora::platform::PcCallService service = rig_service(rig);
    try {
        const u32 args[5] = {static_cast<u32>(static_cast<std::uint16_t>(position)), 0, kPoint, kAngles, hint};
        velora::platform::translated_call_list(m, service, bulk, 0x4FB090, {}, args);
        for (u32 i = 0; i < 3; ++i) t.words[i] = m.u32(kPoint + 4 * i), t.words[3 + i] = m.u32(kAngles + 4 * i);
    } catch (const std::exception& e) {
        t.refused = true;
        t.why = e.what();
    }
    if (n.refused != t.refused) report("0x4FB090 refusal", n, t, position, hint);
    if (n.refused) return 0;
    // No run at the position: the point agrees, the angles are each
    // body's own (the course family's ruling).
    if (velora::test_support::course_rulings::placement_without_a_run(world.tables().lanes[0], position, hint)) {
        if (!std::equal(n.words.begin(), n.words.begin() + 3, t.words.begin())) report("0x4FB090 point", n, t, position, hint);
        return 0;
    }
    // Words that differ only where both hold a NaN are kept (the traffic
    // family's ruling: which NaN comes out follows each body's operand order).
    if (n.words != t.words &&
        !velora::test_support::traffic_rulings::nan_words_only(reinterpret_cast<const u8*>(n.words.data()),
                                                               reinterpret_cast<const u8*>(t.words.data()), 24))
        report("0x4FB090 point or angles", n, t, position, hint);
    return 0;
}

// The route progress 0x457480 of a car work on the same course, and the
// local player's 0x457770 stored in its race record. The native twin asks
// the router for the road info over the context's world; the network-car
// set's routine runs its own road info over the lanes' guest tables, laid
// from the same world (the lane matrices the identity, as the world's
// transform). The car work: its position (three floats at 76), its
// placement's route (byte 88: 0, 100, 101 or the byte) and length index
// (s16 at 89), its course position (u16 at 91); the own entry's index (byte
// 93, 0 to 5). The caller reads the progress in ST0 (0x457480) or the race
// record's word and EAX (0x457770). The placement's lane: the branch lane
// where bit 0 of byte 94 is set and the world holds it, else lane 0.
inline constexpr u32 kWork = 0x0C000100, kLocalCarWord = 0x799D18, kOwnIndex = 0x7DD138;

// The ST0 driver (twins_st0_driver.h).
using twins_st0::g_st0;
using twins_st0::kSt0Driver;
using twins_st0::st0_driver;

inline int progress_input(const u8* data, std::size_t size, bool local) {
    velora::test_support::TrafficRig& rig = twins_course_placement::rig();
    fresh_stack(rig);
    if (!admit(data, size)) return 0;
    const auto byte = [&](std::size_t at) -> u8 { return at < size ? data[at] : 0; };
    velora::platform::PcRaceMemory& m = rig.memory();
    static const bool arena = (rig.block(kWork, 0x400), true);
    (void)arena;
    const velora::driving::CourseWorldTables tables = rig.context.game_mode.world.tables();
    velora::test_support::lay_course_in_guest(tables, m, kGuestLanes);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (u32 i = 0; i < 16; ++i) m.putf(0x7D2DA0 + 4 * i, identity[i]), m.putf(0x7D3190 + 4 * i, identity[i]);
    m.put32(kRecord, kSlots), m.put32(kRecord + 4, 0), m.put32(kRecord + 8, 64);
    for (u32 o = 0; o < 0x400; o += 4) m.put32(kWork + o, 0);
    for (u32 i = 0; i < 3; ++i) m.put32(kWork + 20 + 4 * i, word_of(data, size, 76 + 4 * i));
    const u8 route = byte(88);
    m.put32(kWork + 92, (byte(94) & 1) != 0 && (byte(7) & 1) != 0 ? 2 : 0);
    m.put32(kWork + 96, route % 4 == 0 ? 0u : route % 4 == 1 ? 100u : route % 4 == 2 ? 101u : route);
    m.put16(kWork + 100, static_cast<std::uint16_t>(byte(89) | byte(90) << 8));
    m.put16(kWork + 608, static_cast<std::uint16_t>(byte(91) | byte(92) << 8));
    const u32 own = byte(93) % 6;
    m.put32(kLocalCarWord, kWork);
    m.put8(kOwnIndex, static_cast<u8>(own));
    for (u32 o = 0; o < 0x400; o += 4) m.put32(0x7DE400 + o, kUnwritten);
    // Each block read whole through one view (a byte at a time, the reads
    // cost more than the bodies).
    const auto block_of = [&](u32 at) {
        const u8* p = m.at(at, 0x400, false);
        return std::vector<u8>(p, p + 0x400);
    };
    const std::vector<u8> laid_work = block_of(kWork);
    const auto records = [&] { return block_of(0x7DE400); };

    Placed n, t;
    std::vector<u8> native_records;
    try {
        if (local) {
            u32 result = 0;
            if (!velora::platform::traffic_network_call(*rig.race, 0x457770, 0, nullptr, 0, result))
                throw std::runtime_error("no native row");
            n.words[0] = result;
        } else {
            velora::platform::traffic_module::T body(*rig.race);
            n.words[0] = std::bit_cast<u32>(static_cast<float>(body.progress_457480(kWork).value));
        }
    } catch (const std::exception& e) {
        n.refused = true;
        n.why = e.what();
    }
    native_records = records();
    fresh_stack(rig);
    for (u32 o = 0; o < 0x400; ++o) m.put8(kWork + o, laid_work[o]);
    for (u32 o = 0; o < 0x400; o += 4) m.put32(0x7DE400 + o, kUnwritten);
    m.put32(kRecord, kSlots), m.put32(kRecord + 4, 0);
    const velora::platform::TranslatedModule& cars = cars_module();
    const velora::platform::PcCallService service = rig_service(rig);
    try {
        velora::platform::TranslatedRegisters regs;
        regs.edi = kWork;
        if (local) {
            t.words[0] = velora::platform::translated_call_list(m, service, cars, 0x457770, regs, {});
        } else {
            static const std::vector<velora::platform::TranslatedFunction> table = [&cars] {
                std::vector<velora::platform::TranslatedFunction> d{{kSt0Driver, &st0_driver}};
                for (const velora::platform::TranslatedFunction* f = cars.functions; f->routine != nullptr; ++f)
                    d.push_back(*f);
                d.push_back({0, nullptr});
                return d;
            }();
            velora::platform::TranslatedModule outer = cars;
            outer.functions = table.data();
            g_st0 = {0x457480, 0};
            velora::platform::translated_call_list(m, service, outer, kSt0Driver, regs, {});
            t.words[0] = std::bit_cast<u32>(static_cast<float>(g_st0.st0));
        }
    } catch (const std::exception& e) {
        t.refused = true;
        t.why = e.what();
    }
    const std::int16_t length = static_cast<std::int16_t>(byte(89) | byte(90) << 8);
    if (n.refused != t.refused) report(local ? "0x457770 refusal" : "0x457480 refusal", n, t, length, 0);
    if (n.refused) return 0;
    // Where a run lies under the car the progress follows each twin's own
    // precision rule (the traffic family's ruling): the rest must agree.
    std::array<u8, 100> info{};
    fresh_stack(rig);
    const velora::driving::PcRoadInfoContext road_context{&tables, &rig.stack, 0.0f, 0.0f};
    bool found = false;
    try {
        velora::driving::PcRoadInfoContext road = road_context;
        std::array<u8, 16> place{};
        for (u32 i = 0; i < 16; ++i) place[i] = laid_work[92 + i];
        found = velora::driving::pc_get_cs_road_info_by_cs_len(velora::driving::Bytes(info.data(), info.size()),
                                                               velora::driving::Bytes(place.data(), place.size()), -1,
                                                               road) == 1;
    } catch (const std::exception&) {
    }
    if (velora::test_support::traffic_rulings::route_progress_precision(local ? 0x457770 : 0x457480, found)) {
        // The two rules stay within the bound their roundings allow over
        // the run found (infinity where either quotient may be any value):
        // a car far from its run too, whose two large distances leave the
        // run's length as their sum.
        if (!local) {
            const double a = std::bit_cast<float>(n.words[0]), b = std::bit_cast<float>(t.words[0]);
            float car[3];
            for (u32 i = 0; i < 3; ++i) car[i] = std::bit_cast<float>(word_of(data, size, 76 + 4 * i));
            const double bound = velora::test_support::traffic_rulings::route_progress_bound(
                info.data(), car, static_cast<u32>(byte(91) | byte(92) << 8));
            // On a branch lane by the plain route the run itself is each
            // twin's own (the plain branch run's end, the course family's
            // ruling), and the progress along it with it.
            const bool plain_ruled = velora::test_support::course_rulings::plain_branch_run_end_differs(m, kWork + 92);
            if (!plain_ruled && std::isfinite(a) && std::isfinite(bound) && !(std::fabs(a - b) <= bound))
                report("0x457480 progress past the rules' rounding", n, t, length, 0);
        }
        if (local) {
            const u32 at = 0x7DE480 + 108 * own - 0x7DE400;
            std::vector<u8> nr = native_records, tr = records();
            for (u32 i = 0; i < 4; ++i) nr[at + i] = tr[at + i] = 0;
            if (n.words[0] != t.words[0] || nr != tr) report("0x457770 beside the progress", n, t, length, 0);
        }
        return 0;
    }
    // The progress as its callers store it (a float), or EAX.
    const bool nan = !local && std::isnan(std::bit_cast<float>(n.words[0])) && std::isnan(std::bit_cast<float>(t.words[0]));
    if (n.words[0] != t.words[0] && !nan)
        report(local ? "0x457770 eax" : "0x457480 progress", n, t, length, 0);
    if (local && native_records != records()) {
        const std::vector<u8> tr = records();
        if (!velora::test_support::traffic_rulings::nan_words_only(native_records.data(), tr.data(), tr.size()))
            report("0x457770 race record", n, t, length, 0);
    }
    return 0;
}

// The ground queries as the race's translated callers reach them: the
// traffic router's rows for 0x43EB60, 0x43ED20 and 0x43F110 over the
// context's course world (the row reads the call's words and routes them
// to the native body), their translations over the same world laid in
// guest memory, their calls out answered by the same router. 0x43F110 on
// the route choice 2 the router gives here is the ground query by the
// predicted lane, so the network set's 0x43EB60 is its twin. What a caller
// reads is compared: the answer, the probe and the three words, and the
// lane prediction each side keeps (the router's, the course globals').
//
// Bit 6 of byte 6 asks 0x43EB60 as the race HUD's navigation sight does:
// through the ground row of the services the HUD's navigation fill binds
// (the context and a scene renderer), kind 256 and the hint word alone, the
// lane prediction the context's course query words. The row keeps no
// answer of the query (the sight reads the probe's height and the hint),
// so the answer is not compared there.
//
// Input as the placement's for the world, then: the mode (byte 3: 0 the
// callers' 256, 1 the spline mode, else the byte), the first course type
// of 0x43ED20 (byte 4, low two bits), which of the three words the caller
// leaves out (byte 5, bits 0 to 2: the address 0), the prediction's history
// slot and predicted lane (byte 6, low four bits and bits 4 and 5), the
// probe (three floats at 76), the polygon word (byte 88: -1 where bit 7 is
// set, else a polygon up to two past the last), the run polygon and flags
// words (at 89 and 93) and the slots' lanes (bits of the u16 at 97: lane 1
// where set).
inline constexpr u32 kGroundProbe = kOut + 0x40, kGroundWords = kOut + 0x50;

inline void put_guest_prediction(velora::platform::PcRaceMemory& m, const velora::driving::EasyLctPredictionState& p) {
    for (u32 i = 0; i < 16; ++i) m.put32(0x7801A8 + 4 * i, p.slots[i]);
    m.put32(0x780240, p.index);
    m.put32(0x78023C, p.predicted);
}
inline velora::driving::EasyLctPredictionState guest_prediction(const velora::platform::PcRaceMemory& m) {
    velora::driving::EasyLctPredictionState p;
    for (u32 i = 0; i < 16; ++i) p.slots[i] = m.u32(0x7801A8 + 4 * i);
    p.index = m.u32(0x780240);
    p.predicted = m.u32(0x78023C);
    return p;
}

struct Ground {
    bool refused = false;
    std::string why;
    u32 answer = 0;
    std::array<u32, 6> words{};  // the probe, then the three words
    velora::driving::EasyLctPredictionState prediction;
};

[[noreturn]] inline void report_ground(const char* what, u32 x86, const Ground& n, const Ground& t) {
    std::fprintf(stderr,
                 "twins_course: 0x%X through the router differs (%s): native %s %s answer %u, translation %s %s "
                 "answer %u\n  native     %08x %08x %08x | %08x %08x %08x; prediction %u %u\n"
                 "  translated %08x %08x %08x | %08x %08x %08x; prediction %u %u\n",
                 x86, what, n.refused ? "refused" : "ran", n.why.c_str(), n.answer, t.refused ? "refused" : "ran",
                 t.why.c_str(), t.answer, n.words[0], n.words[1], n.words[2], n.words[3], n.words[4], n.words[5],
                 n.prediction.index, n.prediction.predicted, t.words[0], t.words[1], t.words[2], t.words[3], t.words[4],
                 t.words[5], t.prediction.index, t.prediction.predicted);
    __builtin_trap();
}

// The scene renderer the navigation sight's ground row is given; the row
// uses only its matrix stack.
inline velora::platform::PcSceneRenderer& sight_renderer() {
    static velora::platform::PcSoftD3D9Device device(64, 48);
    static velora::platform::PcSceneRenderer* built = velora::fuzz::renderer_over_the_synthetic_image(device);
    return *built;
}

// Whether the plain branch run's end differs for a length index of a lane
// other than 0 that one of its polygons holds, or one either side of it
// (the neighbour lookups ask those), over the guest's tables.
inline bool branch_lane_ruled(velora::platform::PcRaceMemory& m, u32 lane) {
    namespace cr = velora::test_support::course_rulings;
    constexpr u32 kRuledPlace = kOut + 0xE0;
    if (lane == 0 || lane > 3) return false;
    const u32 header = m.u32(cr::kHeaders + 4 * lane);
    if (header == 0 || m.find(header + 8, 4) == nullptr) return false;
    const u32 polygons = std::min<u32>(m.u32(header + 8), 64);
    for (u32 p = 0; p < polygons; ++p)
        if (cr::plain_branch_run_end_differs_near(m, lane, p, kRuledPlace)) return true;
    return false;
}

inline int ground_input(const u8* data, std::size_t size, u32 x86) {
    velora::test_support::TrafficRig& rig = twins_course_placement::rig();
    fresh_stack(rig);
    if (!admit(data, size)) return 0;
    const auto byte = [&](std::size_t at) -> u8 { return at < size ? data[at] : 0; };
    velora::platform::PcRaceMemory& m = rig.memory();
    const velora::driving::CourseWorldTables tables = rig.context.game_mode.world.tables();
    velora::test_support::lay_course_in_guest(tables, m, kGuestLanes);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (u32 i = 0; i < 16; ++i) m.putf(0x7D2DA0 + 4 * i, identity[i]), m.putf(0x7D3190 + 4 * i, identity[i]);
    m.put32(kRecord, kSlots), m.put32(kRecord + 4, 0), m.put32(kRecord + 8, 64);

    const bool sight = x86 == 0x43EB60 && (byte(6) & 0x40) != 0;
    const u32 mode = sight || byte(3) == 0 ? 0x100u : byte(3) == 1 ? velora::driving::kRoadModeSpline : byte(3);
    const u32 first = byte(4) & 3;
    const u32 polygons = tables.lanes[0].header.u32(8);
    const u32 laid_words[3] = {(byte(88) & 0x80) != 0 ? 0xFFFFFFFFu : byte(88) % (polygons + 3), word_of(data, size, 89),
                               word_of(data, size, 93)};
    u32 at[3];
    for (u32 i = 0; i < 3; ++i) at[i] = (sight ? i < 2 : (byte(5) >> i & 1) != 0) ? 0 : kGroundWords + 4 * i;
    velora::driving::EasyLctPredictionState laid;
    laid.index = byte(6) & 15;
    laid.predicted = (byte(6) >> 4) & 3;
    const u32 slots = (word_of(data, size, 97) & 0xFFFF);
    for (u32 i = 0; i < 16; ++i) laid.slots[i] = slots >> i & 1;
    const auto lay_call = [&] {
        for (u32 i = 0; i < 3; ++i) m.put32(kGroundProbe + 4 * i, word_of(data, size, 76 + 4 * i));
        for (u32 i = 0; i < 3; ++i) m.put32(kGroundWords + 4 * i, laid_words[i]);
    };
    const auto taken = [&](Ground& g) {
        for (u32 i = 0; i < 3; ++i) g.words[i] = m.u32(kGroundProbe + 4 * i), g.words[3 + i] = m.u32(kGroundWords + 4 * i);
    };

    Ground n, t;
    lay_call();
    rig.run.prediction = laid;
    put_guest_prediction(m, laid);
    // The router's stage cache as the other inputs find it, after.
    std::array<u32, 2> cache{};
    struct Restore {
        velora::platform::PcRaceMemory& m;
        const std::array<u32, 2>& words;
        bool armed = false;
        ~Restore() {
            if (armed) m.put32(0x635F2C, words[0]), m.put32(0x635F30, words[1]);
        }
    } restore{m, cache, x86 == 0x43F110};
    if (x86 == 0x43F110) {
        // The player's car work in event slot 8, as a race holds it, on a
        // stage whose level (the course record's value, here the router's
        // cached one) lies past the route choices: the choice is 2, the
        // ordinary road. Another choice has no twin among the sets.
        rig.context.events.slots[8].argument = 0x7804B0;
        const u32 stage = rig.call(0x450380, {8});
        cache = {m.u32(0x635F2C), m.u32(0x635F30)};
        m.put32(0x635F2C, stage), m.put32(0x635F30, 14);
        if (rig.call(0x451350, {rig.call(0x44C940, {stage})}) != 2) return 0;
    }
    static velora::platform::PcSceneRenderer& renderer = sight_renderer();
    std::array<u32, 18>& course_query = rig.context.race_area_inputs.course_query;
    try {
        if (sight) {
            std::copy(laid.slots.begin(), laid.slots.end(), course_query.begin());
            course_query[16] = laid.index, course_query[17] = laid.predicted;
            velora::platform::NaviPubServices services;
            if (!velora::platform::race_hud_navi_services(rig.context, velora::platform::native_race_hud(rig.context),
                                                          renderer, false, services))
                throw std::runtime_error("no navigation services");
            velora::driving::CourseProbe probe{m.f32(kGroundProbe), m.f32(kGroundProbe + 4), m.f32(kGroundProbe + 8)};
            unsigned hint = laid_words[2];
            if (!services.ground(services.ground_user, 0x100, probe, hint))
                throw std::runtime_error("the HUD's ground row answered nothing");
            m.putf(kGroundProbe, probe.x), m.putf(kGroundProbe + 4, probe.y), m.putf(kGroundProbe + 8, probe.z);
            m.put32(kGroundWords + 8, hint);
        } else if (x86 == 0x43EB60)
            n.answer = rig.call(x86, {mode, kGroundProbe, at[0], at[1], at[2]});
        else if (x86 == 0x43ED20)
            n.answer = rig.call(x86, {first, mode, kGroundProbe, at[0], at[1], at[2]});
        else
            n.answer = rig.call(x86, {1, mode, kGroundProbe, at[0], at[1], at[2]});
        taken(n);
    } catch (const std::exception& e) {
        n.refused = true;
        n.why = e.what();
    }
    n.prediction = rig.run.prediction;
    bool stack_kept = rig.stack.depth == 0 && rig.stack.offset == 0;
    if (sight) {
        std::copy_n(course_query.begin(), 16, n.prediction.slots.begin());
        n.prediction.index = course_query[16], n.prediction.predicted = course_query[17];
        stack_kept = renderer.matrix_stack.depth == 0 && renderer.matrix_stack.offset == 0;
        renderer.matrix_stack.depth = 0, renderer.matrix_stack.offset = 0;
    }

    fresh_stack(rig);
    lay_call();
    put_guest_prediction(m, laid);
    static const velora::platform::TranslatedModule network{velora::platform::network_functions,
                                                            velora::platform::network_pops_table()};
    const velora::platform::TranslatedModule& cars = cars_module();
    const velora::platform::PcCallService service = rig_service(rig);
    try {
        if (x86 == 0x43ED20) {
            const u32 args[6] = {first, mode, kGroundProbe, at[0], at[1], at[2]};
            t.answer = velora::platform::translated_call_list(m, service, cars, 0x43ED20, {}, args);
        } else {
            const u32 args[5] = {mode, kGroundProbe, at[0], at[1], at[2]};
            t.answer = velora::platform::translated_call_list(m, service, network, 0x43EB60, {}, args);
        }
        taken(t);
    } catch (const std::exception& e) {
        t.refused = true;
        t.why = e.what();
    }
    t.prediction = guest_prediction(m);
    if (n.refused != t.refused) report_ground("refusal", x86, n, t);
    if (n.refused) return 0;
    if (!stack_kept) report_ground("the router's matrix stack", x86, n, t);
    if (!sight && n.answer != t.answer) report_ground("answer", x86, n, t);
    // The plain branch run's end (the course family's ruling,
    // course_rulings::plain_branch_run_end_differs): in spline mode the
    // height's neighbours on a lane other than 0 are found over each twin's
    // own branch runs, and the probe's height with them, as in the surface
    // query's spline height. Only the height may differ then.
    const bool height_only = n.answer == t.answer && n.words[0] == t.words[0] &&
                             std::equal(n.words.begin() + 2, n.words.end(), t.words.begin() + 2);
    if (n.words != t.words &&
        !(height_only && mode == velora::driving::kRoadModeSpline && branch_lane_ruled(m, n.answer)) &&
        !velora::test_support::traffic_rulings::nan_words_only(reinterpret_cast<const u8*>(n.words.data()),
                                                               reinterpret_cast<const u8*>(t.words.data()), 24))
        report_ground("probe or words", x86, n, t);
    if (n.prediction.slots != t.prediction.slots || n.prediction.index != t.prediction.index ||
        n.prediction.predicted != t.prediction.predicted)
        report_ground("prediction", x86, n, t);
    return 0;
}

// A wheel's ground as the passenger-mode control asks for it (0x475720):
// through its call service, the body matrix pushed (0x409F90), the wheel's
// point placed in the world (0x40A7D0), the ground under it (the service's
// 0x43EB60 row, in spline mode, the polygon word the wheel's, no run word,
// the status word the run's scratch), the wheel's radius in the car model's
// layout (0x46BBF0), the wheel's normal (0x43D390), the matrix popped; the
// network set's 0x43EB60 over the same world in guest memory, given the
// probe, the polygon and the status the native row read, and the set's
// 0x46BBF0 over the same layout. Compared: the height, polygon and status
// the control reads, the lane prediction (the car world's selector words,
// the course globals') and the radius.
//
// Input as the placement's for the world, then: the wheel (byte 3, low two
// bits), the car's lane (byte 4, low two bits), the prediction (byte 6 as
// the ground's), the body's place (three floats at 76), the polygon word
// (byte 88 as the ground's), the wheel's point in the car (three floats
// at 89), the slots' lanes (the u16 at 101), the car's model (byte 103, 0
// to 29) and the four wheels' radii in its layout (floats at 104).
inline int wheel_input(const u8* data, std::size_t size) {
    using velora::platform::PasRun;
    velora::test_support::TrafficRig& rig = twins_course_placement::rig();
    fresh_stack(rig);
    if (!admit(data, size)) return 0;
    const auto byte = [&](std::size_t at) -> u8 { return at < size ? data[at] : 0; };
    velora::platform::NativeRuntimeContext& c = rig.context;
    const velora::driving::CourseWorldTables tables = c.game_mode.world.tables();
    const u32 k = byte(3) & 3, wheel = 0x82E7F0 + 600 + 244 * k;
    velora::driving::Bytes car(c.frontend.g_7804b0.data(), c.frontend.g_7804b0.size());
    velora::driving::Bytes physical(c.frontend.g_82e7f0.data(), c.frontend.g_82e7f0.size());
    car.put32(92, byte(4) & 3);
    const float body[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (u32 i = 0; i < 16; ++i) car.putf(176 + 4 * i, body[i]);
    for (u32 i = 0; i < 3; ++i) car.put32(176 + 48 + 4 * i, word_of(data, size, 76 + 4 * i));
    for (u32 i = 0; i < 3; ++i) car.put32(304 + 12 * k + 4 * i, word_of(data, size, 89 + 4 * i));
    const u32 polygons = tables.lanes[0].header.u32(8);
    physical.put32(600 + 244 * k + 16, (byte(88) & 0x80) != 0 ? 0xFFFFFFFFu : byte(88) % (polygons + 3));
    velora::driving::EasyLctPredictionState laid;
    laid.index = byte(6) & 15;
    laid.predicted = (byte(6) >> 4) & 3;
    const u32 slots = word_of(data, size, 101) & 0xFFFF;
    for (u32 i = 0; i < 16; ++i) laid.slots[i] = slots >> i & 1;
    // Every model's layout the one record, each wheel's radius (+156 of
    // its 32 bytes) from the input.
    const u32 model = byte(103) % 30;
    c.frontend.g_7804b0[17] = static_cast<u8>(model);
    std::array<u8, 4 * 30> models{};
    std::array<u8, 0x100> layout{};
    for (u32 i = 0; i < 30; ++i) velora::driving::Bytes::store32(models.data() + 4 * i, kLayout);
    for (u32 w = 0; w < 4; ++w) velora::driving::Bytes::store32(layout.data() + 156 + 32 * w, word_of(data, size, 104 + 4 * w));
    std::array<u32, 18>& selectors = c.race.car_world.lane_selectors;
    std::copy(laid.slots.begin(), laid.slots.end(), selectors.begin());
    selectors[16] = laid.index, selectors[17] = laid.predicted;

    Ground n, t;
    u32 probe[3] = {}, polygon = 0, status = 0;
    // How far the control's steps went: the point placed, the ground given.
    enum { kNone, kPlaced, kGrounded, kSized } reached = kNone;
    try {
        velora::platform::Frame frame(c, c.race.car_world, rig.stack);
        velora::platform::build_frame(frame, {}, true);
        PasRun run(frame);
        run.map.map(kModels, models.data(), models.size());
        run.map.map(kLayout, layout.data(), layout.size());
        const std::uint64_t user = reinterpret_cast<std::uintptr_t>(&run);
        velora::platform::pas_service(user, 0x409F90, 0);
        velora::platform::pas_service(user, 0x40A7D0, k);
        for (u32 i = 0; i < 3; ++i) probe[i] = run.map.u32(PasRun::kScratch + 0x14 + 4 * i);
        polygon = run.map.u32(wheel + 16);
        status = run.map.u32(PasRun::kScratch + 0x30);
        reached = kPlaced;
        velora::platform::pas_service(user, 0x43EB60, k);
        const velora::driving::Bytes in(run.inputs.data(), run.inputs.size());
        n.words = {in.u32(4 + 48 * k + 12), in.u32(4 + 48 * k + 16), in.u32(4 + 48 * k + 20), 0, 0, 0};
        std::copy(selectors.begin(), selectors.begin() + 16, n.prediction.slots.begin());
        n.prediction.index = selectors[16];
        n.prediction.predicted = selectors[17];
        reached = kGrounded;
        velora::platform::pas_service(user, 0x46BBF0, k);
        n.words[3] = in.u32(4 + 48 * k + 28);
        reached = kSized;
        velora::platform::pas_service(user, 0x43D390, k);
        velora::platform::pas_service(user, 0x40A010, 0);
    } catch (const std::exception& e) {
        // A refusal past the ground (the radius, the normal of a lane not
        // loaded) leaves what the ground gave, compared still.
        n.refused = reached == kPlaced;
        n.why = e.what();
    }
    const bool sized = reached == kSized;
    // Nothing asked of the ground: no twin ran.
    if (reached == kNone) return 0;

    fresh_stack(rig);
    velora::platform::PcRaceMemory& m = rig.memory();
    velora::test_support::lay_course_in_guest(tables, m, kGuestLanes);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (u32 i = 0; i < 16; ++i) m.putf(0x7D2DA0 + 4 * i, identity[i]), m.putf(0x7D3190 + 4 * i, identity[i]);
    m.put32(kRecord, kSlots), m.put32(kRecord + 4, 0), m.put32(kRecord + 8, 64);
    for (u32 i = 0; i < 3; ++i) m.put32(kGroundProbe + 4 * i, probe[i]);
    m.put32(kGroundWords, polygon), m.put32(kGroundWords + 8, status);
    put_guest_prediction(m, laid);
    static const velora::platform::TranslatedModule network{velora::platform::network_functions,
                                                            velora::platform::network_pops_table()};
    const velora::platform::PcCallService service = rig_service(rig);
    try {
        const u32 args[5] = {velora::driving::kRoadModeSpline, kGroundProbe, kGroundWords, 0, kGroundWords + 8};
        velora::platform::translated_call_list(m, service, network, 0x43EB60, {}, args);
        t.words = {m.u32(kGroundProbe + 4), m.u32(kGroundWords), m.u32(kGroundWords + 8), 0, 0, 0};
    } catch (const std::exception& e) {
        t.refused = true;
        t.why = e.what();
    }
    // The radius where the native went past the ground: the set's routine
    // answers the wheel's record, whose +4 the control reads.
    bool translated_sized = false;
    if (!t.refused && reached >= kGrounded) {
        for (u32 i = 0; i < 4 * 30; ++i) m.put8(kModels + i, models[i]);
        for (u32 i = 0; i < layout.size(); ++i) m.put8(kLayout + i, layout[i]);
        constexpr u32 kCar = kOut + 0x80;
        m.put8(kCar + 17, static_cast<u8>(model));
        const velora::platform::TranslatedModule& cars = cars_module();
        try {
            const u32 args[2] = {kCar, k};
            const u32 record = velora::platform::translated_call_list(m, service, cars, 0x46BBF0, {}, args);
            t.words[3] = m.u32(record + 4);
            translated_sized = true;
        } catch (const std::exception&) {
        }
        if (sized != translated_sized) report_ground("the radius refused one way", 0x475720, n, t);
    }
    t.prediction = guest_prediction(m);
    if (n.refused != t.refused) report_ground("refusal", 0x475720, n, t);
    if (n.refused) return 0;
    if (n.words != t.words &&
        !velora::test_support::traffic_rulings::nan_words_only(reinterpret_cast<const u8*>(n.words.data()),
                                                               reinterpret_cast<const u8*>(t.words.data()), 24))
        report_ground("height, polygon or status", 0x475720, n, t);
    if (n.prediction.slots != t.prediction.slots || n.prediction.index != t.prediction.index ||
        n.prediction.predicted != t.prediction.predicted)
        report_ground("prediction", 0x475720, n, t);
    return 0;
}

// The local player's progress 0x457770 as the player car's control asks
// for it: through its call service's row (game_service), which runs the
// LAN progress in a traffic run of the race's own (native_race_network_call)
// over a second context holding the same course and the same car work; the
// network-car set's routine as the progress input runs it. Compared: whether
// either refuses (the row latches the frame), the own entry's progress word
// (within the bound of the two precision rules where a run lies under the
// car, as for 0x457480) and the own entry's other words. Input as the
// progress's.
inline int control_input(const u8* data, std::size_t size) {
    if (!admit(data, size)) return 0;
    const auto byte = [&](std::size_t at) -> u8 { return at < size ? data[at] : 0; };
    static std::unique_ptr<velora::platform::NativeRuntimeContext> owned =
        std::make_unique<velora::platform::NativeRuntimeContext>();
    velora::platform::NativeRuntimeContext& c = *owned;
    // The block and whether it is the branch lane too, as last admitted.
    static std::vector<u8> admitted;
    const bool branch = (byte(7) & 1) != 0;
    std::vector<u8> key = laid_block();
    key.push_back(branch ? 1 : 0);
    if (admitted != key) {
        admitted.clear();
        const std::vector<u8>& block = laid_block();
        velora::platform::CourseWorldRuntime& world = c.game_mode.world;
        world.reset();
        const bool ok = world.admit_lane(0, block.data(), block.size(), {}) &&
                        world.set_transform(0, velora::platform::course_world_identity_transform()) &&
                        (!branch || (world.admit_lane(2, block.data(), block.size(), {}) &&
                                     world.set_transform(1, velora::platform::course_world_identity_transform())));
        if (!ok) return 0;
        admitted = key;
    }
    // The car work the progress reads, as the progress input lays it.
    constexpr u32 kCarWork = 0x0C000100;
    c.events.slots[8].argument = kCarWork;
    c.race.work.assign(4336, 0);
    velora::driving::Bytes work(c.race.work.data(), c.race.work.size());
    for (u32 i = 0; i < 3; ++i) work.put32(20 + 4 * i, word_of(data, size, 76 + 4 * i));
    const u8 route = byte(88);
    work.put32(92, (byte(94) & 1) != 0 && (byte(7) & 1) != 0 ? 2 : 0);
    work.put32(96, route % 4 == 0 ? 0u : route % 4 == 1 ? 100u : route % 4 == 2 ? 101u : route);
    for (const auto& [at, from] : {std::pair<u32, std::size_t>{100, 89}, {608, 91}})
        c.race.work[at] = byte(from), c.race.work[at + 1] = byte(from + 1);
    const u32 own = byte(93) % 6;
    c.race.g_7dd138[0] = static_cast<u8>(own);
    std::array<u8, 8192>& records = c.race.car_world.car_block_7de418;
    std::fill(records.begin(), records.end(), 0);
    velora::platform::NativeRaceTraffic& traffic = velora::platform::native_race_traffic(c);
    traffic.traffic.latched = false;
    std::array<u8, 64 * 16> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    Placed n, t;
    {
        velora::platform::Frame frame(c, c.race.car_world, stack);
        velora::platform::build_frame(frame);
        // The control's last two children in a LAN race: the old parameter
        // buffer (its step 15), then the progress.
        velora::platform::game_service(reinterpret_cast<std::uintptr_t>(&frame), 0x4A2EE0, 0);
        velora::platform::game_service(reinterpret_cast<std::uintptr_t>(&frame), 0x457770, 0);
        n.refused = frame.latched;
        n.why = frame.world.fault_message;
    }
    const u32 entry = 0x7DE480 + 108 * own - 0x7DE418;
    std::array<u8, 108> native_entry{};
    std::copy_n(records.begin() + (entry - 100), 108, native_entry.begin());

    // The translation over the router's rig, as the progress input runs it.
    velora::test_support::TrafficRig& rig = twins_course_placement::rig();
    fresh_stack(rig);
    velora::platform::PcRaceMemory& m = rig.memory();
    static const bool arena_mapped = (m.find(kWork, 0x400) == nullptr ? (rig.block(kWork, 0x400), true) : true);
    (void)arena_mapped;
    const velora::driving::CourseWorldTables tables = rig.context.game_mode.world.tables();
    velora::test_support::lay_course_in_guest(tables, m, kGuestLanes);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (u32 i = 0; i < 16; ++i) m.putf(0x7D2DA0 + 4 * i, identity[i]), m.putf(0x7D3190 + 4 * i, identity[i]);
    m.put32(kRecord, kSlots), m.put32(kRecord + 4, 0), m.put32(kRecord + 8, 64);
    for (u32 o = 0; o < 0x400; ++o) m.put8(kWork + o, c.race.work[o]);
    m.put32(kLocalCarWord, kWork);
    m.put8(kOwnIndex, static_cast<u8>(own));
    for (u32 o = 0; o < 0x400; o += 4) m.put32(0x7DE400 + o, 0);
    const velora::platform::TranslatedModule& cars = cars_module();
    const velora::platform::PcCallService service = rig_service(rig);
    try {
        velora::platform::TranslatedRegisters regs;
        regs.edi = kWork;
        velora::platform::translated_call_list(m, service, cars, 0x457770, regs, {});
    } catch (const std::exception& e) {
        t.refused = true;
        t.why = e.what();
    }
    std::array<u8, 108> translated_entry{};
    for (u32 i = 0; i < 108; ++i) translated_entry[i] = m.u8(0x7DE480 + 108 * own - 100 + i);
    const std::int16_t length = static_cast<std::int16_t>(byte(89) | byte(90) << 8);
    n.words[0] = velora::driving::Bytes::load32(native_entry.data() + 100);
    t.words[0] = velora::driving::Bytes::load32(translated_entry.data() + 100);
    if (n.refused != t.refused) report("0x457770 through the control's service: refusal", n, t, length, 0);
    if (n.refused) return 0;
    // The road info of the car's placement, as the progress input finds it.
    std::array<u8, 100> info{};
    fresh_stack(rig);
    bool found = false;
    try {
        velora::driving::PcRoadInfoContext road{&tables, &rig.stack, 0.0f, 0.0f};
        std::array<u8, 16> place{};
        for (u32 i = 0; i < 16; ++i) place[i] = c.race.work[92 + i];
        found = velora::driving::pc_get_cs_road_info_by_cs_len(velora::driving::Bytes(info.data(), info.size()),
                                                               velora::driving::Bytes(place.data(), place.size()), -1,
                                                               road) == 1;
    } catch (const std::exception&) {
    }
    const float a = std::bit_cast<float>(n.words[0]), b = std::bit_cast<float>(t.words[0]);
    if (velora::test_support::traffic_rulings::route_progress_precision(0x457770, found)) {
        float car[3];
        for (u32 i = 0; i < 3; ++i) car[i] = std::bit_cast<float>(word_of(data, size, 76 + 4 * i));
        const double bound = velora::test_support::traffic_rulings::route_progress_bound(
            info.data(), car, static_cast<u32>(byte(91) | byte(92) << 8));
        // The plain branch run's end (as for 0x457480): the progress along
        // each twin's own run.
        const bool plain_ruled = velora::test_support::course_rulings::plain_branch_run_end_differs(m, kWork + 92);
        if (!plain_ruled && std::isfinite(a) && std::isfinite(bound) &&
            !(std::fabs(static_cast<double>(a) - b) <= bound))
            report("0x457770 through the control's service: progress past the rules' rounding", n, t, length, 0);
    } else if (n.words[0] != t.words[0] && !(std::isnan(a) && std::isnan(b))) {
        report("0x457770 through the control's service: progress", n, t, length, 0);
    }
    std::fill_n(native_entry.begin() + 100, 4, 0);
    std::fill_n(translated_entry.begin() + 100, 4, 0);
    if (native_entry != translated_entry) report("0x457770 through the control's service: the entry", n, t, length, 0);
    return 0;
}

}  // namespace twins_course_placement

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
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "bridge/translated_bridge.h"
#include "race_core/race_variants.h"
#include "support/course_builder.h"
#include "support/pack_writers_world.h"
#include "support/twin_rulings_course.h"
#include "support/twin_rulings_traffic.h"
#include "traffic/traffic_rig.h"
#include "translated/bulk/bulk_set.h"

namespace twins_course_placement {

using u8 = std::uint8_t;
using u32 = std::uint32_t;

inline constexpr u32 kOut = 0x0C000000, kPoint = kOut, kAngles = kOut + 0x10, kUnwritten = 0xEEEEEEEEu;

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
                 "twins_course: 0x4FB090 differs (%s): native %s %s, translation %s %s; position %d hint %d\n"
                 "  native     %08x %08x %08x | %08x %08x %08x\n  translated %08x %08x %08x | %08x %08x %08x\n",
                 what, n.refused ? "refused" : "ran", n.why.c_str(), t.refused ? "refused" : "ran", t.why.c_str(),
                 position, static_cast<int>(hint), n.words[0], n.words[1], n.words[2], n.words[3], n.words[4],
                 n.words[5], t.words[0], t.words[1], t.words[2], t.words[3], t.words[4], t.words[5]);
    __builtin_trap();
}

inline int placement_input(const u8* data, std::size_t size) {
    static velora::test_support::TrafficRig rig;
    static const bool mapped = (rig.block(velora::platform::kGuestStackBase, velora::platform::kGuestStackSize),
                                rig.block(kOut, 0x100), true);
    (void)mapped;
    const auto byte = [&](std::size_t at) -> u8 { return at < size ? data[at] : 0; };
    // The lane's bytes; the world is written and admitted again only when
    // they change (the run's other bytes pick the position and hint).
    static std::vector<u8> laid_key;
    static bool laid = false;
    std::vector<u8> key{byte(1), byte(2)};
    for (std::size_t at = 8; at < 40 + 2 * 18; ++at) key.push_back(byte(at));
    velora::platform::CourseWorldRuntime& world = rig.context.game_mode.world;
    if (key != laid_key) {
        laid_key = key;
        std::vector<u8> block;
        world.reset();
        laid = lay_lane(data, size, block) &&
               world.admit_lane(0, block.data(), block.size(), velora::platform::CourseWorldSourceIdentity{}) &&
               world.set_transform(0, velora::platform::course_world_identity_transform());
    }
    if (!laid) return 0;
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
    for (u32 o = 0; o < 0x100; o += 4) m.put32(kOut + o, kUnwritten);
    static const velora::platform::TranslatedModule bulk{velora::platform::bulk_functions,
                                                         velora::platform::bulk_pops_table()};
    // The set's calls out, answered as the router answers them in a race.
    const velora::platform::PcCallService service = [](const velora::platform::PcRaceCall& call) { return rig.run(call); };
    try {
        const u32 args[5] = {static_cast<u32>(static_cast<std::uint16_t>(position)), 0, kPoint, kAngles, hint};
        velora::platform::translated_call_list(m, service, bulk, 0x4FB090, {}, args);
        for (u32 i = 0; i < 3; ++i) t.words[i] = m.u32(kPoint + 4 * i), t.words[3 + i] = m.u32(kAngles + 4 * i);
    } catch (const std::exception& e) {
        t.refused = true;
        t.why = e.what();
    }
    if (n.refused != t.refused) report("refusal", n, t, position, hint);
    if (n.refused) return 0;
    // No run at the position: the point agrees, the angles are each
    // body's own (the course family's ruling).
    if (velora::test_support::course_rulings::placement_without_a_run(world.tables().lanes[0], position, hint)) {
        if (!std::equal(n.words.begin(), n.words.begin() + 3, t.words.begin())) report("point", n, t, position, hint);
        return 0;
    }
    // Words that differ only where both hold a NaN are kept (the traffic
    // family's ruling: which NaN comes out follows each body's operand order).
    if (n.words != t.words &&
        !velora::test_support::traffic_rulings::nan_words_only(reinterpret_cast<const u8*>(n.words.data()),
                                                               reinterpret_cast<const u8*>(t.words.data()), 24))
        report("point or angles", n, t, position, hint);
    return 0;
}

}  // namespace twins_course_placement

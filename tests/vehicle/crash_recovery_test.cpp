// A wall hit at speed on the builder's course crushes the car, the crash
// runs its four frames, and the wrecker puts the car back on the road
// centre facing along the road.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/support/course_builder.h"
#include "tests/vehicle/course_contexts.h"
#include "vehicle/crash_entry.h"
#include "vehicle/display_matrix.h"
#include "vehicle/road_info.h"
#include "vehicle/wall_controller.h"
#include "vehicle/wall_response.h"
#include "vehicle/wrecker.h"

namespace velora::test_vehicle {
namespace {

using namespace driving;

struct RecoveryScene : CourseContexts {
    PcPlWreckerContext wreck{&advance, &road, &query, &display};
    Buffer car{kCarWorkBytes}, physical{2048}, parameters{5628}, wheels{976};

    std::array<std::uint8_t, 160> durations{};
    std::array<std::uint8_t, 240> recoveries{};
    std::array<float, 4> key{0.0f, 0.75f, 0.0f, 0.0f};
    PcCrashTables crash;
    std::array<std::int16_t, 32> no_zones{};
    std::array<float, 3> thresholds{0.25f, 0.5f, 0.75f};
    std::array<float, 3> factors{0.1f, 0.1f, 0.1f};
    PcCrashWreckerInputs wrecker{this, &RecoveryScene::start_wrecker};
    PcCrashEntryContext entry;
    WallResponseContext wall;
    std::array<std::uint32_t, 32> ids{};
    PcCrushSelection selection;
    std::array<std::uint32_t, 8> masks{};
    PcMaterialSounds materials;
    std::array<std::uint32_t, 32> slots{};
    std::array<std::uint32_t, 2> indices{5, 6};
    PcSoundQueue queue;
    std::array<std::uint8_t, 16> hits{};

    static void start_wrecker(void* user, Bytes car, std::int32_t frames) {
        auto* s = static_cast<RecoveryScene*>(user);
        pc_pl_wrecker(car, s->physical.view(), s->parameters.view(), s->wheels.view(), frames, s->wreck);
    }

    RecoveryScene() {
        admit(test_support::flat_and_sloped_lane(), 100);
        parameters.view().putf(2888, 0.4f);
        parameters.view().putf(2964, 0.5f);

        const float seconds = 0.05f, recovery = 1.0f;
        for (std::uint32_t k = 0; k < 20; ++k) {
            std::memcpy(durations.data() + k * 8 + 4, &seconds, 4);
            std::memcpy(recoveries.data() + k * 12, &recovery, 4);
        }
        crash.durations = Bytes(durations.data(), durations.size());
        crash.recoveries = Bytes(recoveries.data(), recoveries.size());
        crash.poses.resize(20);
        for (PcCrashPoseSet& set : crash.poses) set.fill(PcCrashChannel{1, Bytes(key.data(), 16)});
        no_zones.fill(-1);
        entry = {&crash, &stages, Bytes(no_zones.data(), 64),
                 {Bytes(thresholds.data(), 12), Bytes(factors.data(), 12), true}, &wrecker, {}, {}, {}};
        wall = {&stages, Bytes(no_zones.data(), 64), Bytes(no_zones.data(), 64), 1, 0, 0};
        selection = {{0, 0, 10.0f, 0, 0, 0.5f}, Bytes(ids.data(), 128)};
        materials.masks = Bytes(masks.data(), 32);
        for (Bytes& s : materials.sounds) s = Bytes(ids.data(), 128);
        slots.fill(0xFFFFFFFFu);
        queue = {Bytes(slots.data(), 128), Bytes(indices.data(), 8), 2};

        Bytes c = car.view();
        c.put32(4, 1);            // may call the wrecker
        c.putf(3684, 10.0f);      // g = 30, h = 80
        c.put32(500, 200);        // a hit well above both: kind 1
        c.putf(452, 1.0f);
        c.putf(20, 3.0f);
        c.putf(28, -9.0f);
    }
};

// The crash runs its four frames (the pose sampled in the first three,
// cleared with the recovery time set in the fourth) and the wrecker puts the
// car back on the road centre, facing along the road.
void expect_crash_then_recovery(RecoveryScene& s) {
    Bytes car = s.car.view();
    EXPECT_EQ((car.u32(752) >> 2) & 31u, 1u);
    for (int frame = 1; frame <= 4; ++frame) {
        SCOPED_TRACE(frame);
        pc_advance_crash_state(car, s.crash);
        wrec_pl_body_4a0c70(car, s.physical.view(), s.parameters.view(), s.wheels.view(), s.wreck);
        EXPECT_EQ(car.f32(712) > 0.0f, frame < 4);
        EXPECT_EQ(car.f32(728), frame < 4 ? 0.75f : 0.0f);
    }
    EXPECT_EQ(car.f32(760), 1.0f);
    for (int frame = 0; frame < 8 && car.i16(3432) > 0; ++frame)
        wrec_pl_body_4a0c70(car, s.physical.view(), s.parameters.view(), s.wheels.view(), s.wreck);
    EXPECT_EQ(car.i16(3432), 0);
    EXPECT_EQ(car.f32(20), 0.0f);   // on the road centre
    EXPECT_EQ(car.i16(46), 0);      // facing along the road
    EXPECT_NE(car.f32(28), -9.0f) << car.f32(28);
}

TEST(CrashRecovery, CrushCrashesAndRecoversOnTheRoad) {
    RecoveryScene s;
    ASSERT_TRUE(pc_cw_crush_status(s.car.view(), s.physical.view(), 0.0f, Bytes(s.hits.data(), 16), s.entry,
                                   s.wall, s.selection, s.materials, s.queue, s.ends, 0.0f));
    expect_crash_then_recovery(s);
}

// The same course with a wall beside the road (x = 6, z -10 to -2, its face
// towards +x) and the body at the origin with one hit point behind the wall.
struct WallScene : RecoveryScene {
    std::array<std::uint8_t, 64> attributes{};
    std::array<std::uint8_t, 16> face_materials{};
    std::array<std::uint8_t, 8> property_cache{};
    PcWallControllerContext context;

    WallScene() {
        test_support::CourseLanePlan layout = test_support::flat_and_sloped_lane();
        test_support::ColiPolygon wall;
        wall.vertices = {6, 0, -10, 6, 0, -2, 6, 3, -6, 6, 3, -6};
        wall.centre_x = 6;
        wall.centre_z = -6;
        layout.extra.push_back(wall);
        const auto& built = f.admit(0, layout);
        const std::size_t polygon = built.plan.polygons.size() - 1;
        tables = f.tables();
        attributes.at(polygon) = 0x03;
        face_materials[3] = 0x12;  // a special face, corners as stored

        context.tables = &tables;
        for (Bytes& a : context.attributes) a = Bytes(attributes.data(), attributes.size());
        context.materials = Bytes(face_materials.data(), face_materials.size());
        context.response = {wall_context(), Bytes(property_cache.data(), 8), route, queue};
        context.property_cache = Bytes(property_cache.data(), 8);
        context.sound = &queue;
        context.crash = &entry;
        context.crush = &selection;
        context.material_sounds = &materials;
        context.course_ends = ends;

        Bytes p = physical.view();
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        for (int k = 0; k < 16; ++k) p.putf(16 + 4 * k, identity[k]);
        p.putf(1580, 1.0f);  // flat ground
        p.put32(1676, 1);
        p.putf(1680, -1.0f);
        p.putf(1684, 0.5f);
        p.putf(1688, -6.0f);
        Bytes contact(contacts.data(), contacts.size());
        contact.put32(0, static_cast<std::uint32_t>(polygon));
        contact.put32(8, 0x40);
        car.view().put32(680, 0x20);  // touching a wall: the response is chosen
    }
    WallResponseContext wall_context() const { return wall; }
    void stage_property(std::uint32_t value) {
        car.view().put32(104, 7);
        Bytes c(property_cache.data(), 8);
        c.put32(0, 7);
        c.put32(4, value);
    }
    void velocity(float x, float z) {
        physical.view().putf(92, x);
        physical.view().putf(100, z);
    }
    void hit() {
        cbw_coli_wall(car.view(), physical.view(), Bytes(contacts.data(), contacts.size()), f.stack, context);
    }
    std::array<std::uint8_t, 16> contacts{};
};

TEST(CrashRecovery, WallHitThroughTheControllerCrashesAndRecovers) {
    WallScene s;
    s.velocity(20.0f, 0.0f);  // square into the wall
    s.hit();
    EXPECT_EQ(s.physical.view().f32(64), 7.0f);  // pushed out first
    EXPECT_EQ(s.car.view().data[644], 36);         // rebound...
    EXPECT_GT(s.car.view().f32(712), 0.0f);        // ...then the crush
    expect_crash_then_recovery(s);
}

// The velocity along the wall (z) and across it (x) whose impact angle,
// taken as a float, is `target` exactly: z steps through nearby floats until
// a bisection on x lands on it.
std::array<float, 2> velocity_at_angle(float target, const PcMatrixStack& stack) {
    const auto angle = [&](float x, float z) {
        return calc_wall_impact_angle_x87({x, 0.0f, z}, {1.0f, 0.0f, 0.0f}, stack, 0).stored();
    };
    float z = -10.0f;
    for (int attempt = 0; attempt < 4096; ++attempt, z = std::nextafter(z, -20.0f)) {
        std::uint32_t lo = 0, hi = std::bit_cast<std::uint32_t>(1000.0f);
        while (lo < hi) {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            if (angle(std::bit_cast<float>(mid), z) < target)
                lo = mid + 1;
            else
                hi = mid;
        }
        const float x = std::bit_cast<float>(lo);
        if (angle(x, z) == target) return {x, z};
    }
    ADD_FAILURE() << "no velocity meets " << target;
    return {0.0f, 0.0f};
}

// Rebound, crush or friction from the impact angle against the two
// thresholds, an angle equal to a threshold counting as reaching it.
TEST(CrashRecovery, WallResponseFollowsTheImpactAngle) {
    constexpr float k5 = 0.08726647f, k10 = 0.17453294f, k18 = 0.31415927f, k25 = 0.43633232f,
                    k45 = 0.7853982f;
    struct Case {
        const char* what;
        std::uint32_t speed, flags;
        std::uint8_t level;      // car +642: a raised impact level takes the 25 degree first threshold
        std::int16_t gap;        // road heading change
        float lateral;           // car +620
        std::uint32_t property;  // of the car's stage: picks 25/18 degrees over 45 as the second
        float angle;
        bool short_by_one;  // one float below the angle instead of on it
        bool rebound, crush, friction;
    };
    const Case cases[] = {
        {"5: reached", 200, 1, 0, 0, 0.0f, 0, k5, false, true, false, false},
        {"5: short", 200, 1, 0, 0, 0.0f, 0, k5, true, false, false, true},
        {"10 against the lateral offset: reached", 200, 1, 0, 1025, -1.0f, 0, k10, false, true, false, false},
        {"10: short, past 5", 200, 1, 0, 1025, -1.0f, 0, k10, true, false, false, true},
        {"45 after the rebound: reached", 200, 1, 0, 0, 0.0f, 0, k45, false, true, true, false},
        {"45: short", 200, 1, 0, 0, 0.0f, 0, k45, true, true, false, false},
        {"25 both: reached", 200, 1, 1, 0, 0.0f, 1, k25, false, true, true, false},
        {"18 under the first: crush, then rebound", 200, 1, 1, 3641, 0.0f, 1, k18, false, true, true, false},
        {"18: short", 200, 1, 1, 3641, 0.0f, 1, k18, true, false, false, true},
        {"18 but too slow to crush: friction", 20, 1, 0, 3641, 0.0f, 1, k18, false, false, false, true},
        {"car flags not 1: friction at any angle", 200, 2, 0, 0, 0.0f, 0, k45, false, false, false, true},
    };
    for (const Case& c : cases) {
        WallScene s;
        Bytes car = s.car.view();
        car.put32(500, c.speed);
        car.put32(4, c.flags);
        car.data[642] = c.level;
        car.put32(3404, static_cast<std::uint32_t>(static_cast<std::uint16_t>(c.gap)) << 16);
        car.putf(620, c.lateral);
        s.stage_property(c.property);
        auto [x, z] = velocity_at_angle(c.angle, s.f.stack);
        if (c.short_by_one) x = std::nextafter(x, 0.0f);
        s.velocity(x, z);
        s.hit();
        EXPECT_EQ(car.data[644] == 36, c.rebound) << c.what;
        EXPECT_EQ(car.f32(712) > 0.0f, c.crush) << c.what;
        EXPECT_EQ((s.physical.view().u32(580) & 0x08) != 0, c.friction) << c.what;
    }
}

}  // namespace
}  // namespace velora::test_vehicle

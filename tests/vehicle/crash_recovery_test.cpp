// A wall hit at speed on the builder's course crushes the car, the crash
// runs its four frames, and the wrecker puts the car back on the road
// centre facing along the road.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/support/course_builder.h"
#include "vehicle/crash_entry.h"
#include "vehicle/display_matrix.h"
#include "vehicle/road_info.h"
#include "vehicle/wrecker.h"

namespace velora::test_vehicle {
namespace {

using namespace driving;

struct Block {
    std::vector<std::uint8_t> bytes;
    explicit Block(std::size_t n) : bytes(n, 0) {}
    Bytes view() { return Bytes(bytes.data(), bytes.size()); }
};

struct RecoveryScene {
    test_support::CourseWorldFixture f;
    CourseWorldTables tables;
    EasyLctPredictionState prediction;
    CourseWorldQuery query{tables, f.stack, prediction};
    PcRoadInfoContext road{&tables, &f.stack, 0.0f, 0.0f};
    PcDispMatrixContext display{&f.stack, 1.0f, 0};
    Block header{16}, keys{2}, cache{8}, fallback{4};
    std::array<PcCourseEndView, 4> ends;
    PcStageViews stages;
    Block words{56}, links{52}, records{872};
    PcRouteContext route{words.view(), links.view(), records.view(), 0, 0, 0, {0, 0, 0}};
    PcCourseAdvanceContext advance;
    PcPlWreckerContext wreck{&advance, &road, &query, &display};
    Block car{kCarWorkBytes}, physical{2048}, parameters{5628}, wheels{976};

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
        f.admit(0, test_support::flat_and_sloped_lane());
        tables = f.tables();
        header.view().puti(12, 1);
        keys.view().data[0] = 100;
        for (PcCourseEndView& e : ends) e = PcCourseEndView{header.view(), true, keys.view()};
        stages.default_descriptor = fallback.view();
        advance = PcCourseAdvanceContext{&ends, &stages, cache.view(), &route, 0, 0, 0};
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
                 {Bytes(thresholds.data(), 12), Bytes(factors.data(), 12), true}, &wrecker};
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

TEST(CrashRecovery, WallHitCrushesCrashesAndRecoversOnTheRoad) {
    RecoveryScene s;
    Bytes car = s.car.view();
    ASSERT_TRUE(pc_cw_crush_status(car, s.physical.view(), 0.0f, Bytes(s.hits.data(), 16), s.entry, s.wall,
                                   s.selection, s.materials, s.queue, s.ends, 0.0f));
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

}  // namespace
}  // namespace velora::test_vehicle

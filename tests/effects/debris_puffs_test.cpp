// Gravel, grass and water spray, and the course-side puffs.
#include "race_rig.h"
#include "support/guest_ranges.h"

#include <bit>
#include <cmath>
#include <set>
#include <utility>

namespace velora::test_support {
namespace {

namespace pd = platform::particles_detail;
using driving::X87;
using pd::P;

constexpr std::uint32_t kGravel = 0x8A8D9C, kGrass = 0x8A8E20, kWater = 0x8A8FAC, kPuffs = 0x8A9030;

struct Debris : RaceRig {
    void SetUp() override {
        RaceRig::SetUp();
        P p(*pc);
        pd::gravel_init_41de20(p);
        pd::grass_init_41e360(p);
        pd::water_init_41e910(p);
        pd::misc_init_41ee40(p);
        for (std::uint32_t e : {kGravel, kGrass, kWater, kPuffs}) w(e + em::kThreshold, 0x7FFF);
    }
    std::uint32_t alive(std::uint32_t array, std::uint32_t count, std::uint32_t stride) {
        std::uint32_t n = 0;
        for (std::uint32_t i = 0; i < count; ++i) n += m().u32(array + stride * i + 28) != 0 ? 1 : 0;
        return n;
    }
    // Every wheel moved by `moved` along z on flat ground with `flags`.
    void wheels(float moved, std::uint32_t flags) {
        for (std::uint32_t k = 0; k < 4; ++k) {
            const std::uint32_t W = wheel(k);
            f(W, moved);
            vec(W + 4, static_cast<float>(k), 0.0f, moved);
            vec(W + 16, 0.0f, 1.0f, 0.0f);
            vec(W + 28, static_cast<float>(k), 0.0f, 0.0f);
            w(W + 64, flags);
        }
    }
};

TEST_F(Debris, GravelFliesFromTheRearWheelsGrassFromAll) {
    wheels(0.5f, 0x10 | 0x4);
    P p(*pc);
    pd::gravel_req_41df00(p);
    pd::grass_req_41e440(p);
    EXPECT_EQ(alive(0x8FA340, 256, 80), 2u);
    EXPECT_EQ(alive(0x90EB10, 256, 80), 4u);
    std::set<int> gravel_x;
    for (std::uint32_t i = 0; i < 256; ++i) {
        const std::uint32_t q = 0x8FA340 + 80 * i;
        if (m().u32(q + 28) == 0) continue;
        gravel_x.insert(static_cast<int>(std::lround(m().f32(q + 4))));
        EXPECT_EQ(m().u32(q + 28), 0x41E230u);
        EXPECT_GE(m().i32(q + 32), 50);
        EXPECT_LE(m().i32(q + 32), 80);
        const float u = m().f32(q + 72), v = m().f32(q + 76);
        EXPECT_EQ(m().f32(q + 64), u + 0.25f);
        EXPECT_EQ(m().f32(q + 68), v + 0.25f);
        EXPECT_EQ(std::fmod(u, 0.25f), 0.0f);
    }
    EXPECT_EQ(gravel_x, (std::set<int>{2, 3}));
    EXPECT_EQ(m().u32(kGravel + em::kAux), wheel(3));
    // 0.01 is the least movement that throws gravel.
    wheels(0.01f, 0x10);
    pd::gravel_req_41df00(p);
    EXPECT_EQ(alive(0x8FA340, 256, 80), 4u);
}

// Grass flies higher off a rough surface: bit 1 of the car's surface word
// and the surface number (bits 2 to 6) one of the rough ones (2, 5, 12, 13,
// 15, 17, 18, 19); otherwise its lift grows with the wheel's movement.
TEST_F(Debris, GrassLiftIsTheRoughOneOnlyOnARoughSurfaceNumber) {
    w(0x74FFC0, std::bit_cast<std::uint32_t>(0.75f));
    w(0x74FFB8, std::bit_cast<std::uint32_t>(0.125f));
    w(0x74FFBC, std::bit_cast<std::uint32_t>(0.0625f));
    struct Row {
        std::uint32_t surface;
        float lift;
    };
    const Row rows[] = {
        {2u | 2u << 2, 0.75f},          {0xFFFFFF80u | 2u | 2u << 2, 0.75f}, {2u | 19u << 2, 0.75f},
        {2u | 3u << 2, 0.125f},         {2u | 20u << 2, 0.125f},             {2u << 2, 0.125f},
        {0xFFFFFF80u | 1u | 2u << 2, 0.125f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.surface);
        wheels(0.5f, 0x4);
        w(kWork + 752, row.surface);
        P p(*pc);
        pd::grass_req_41e440(p);
        EXPECT_EQ(m().f32(kGrass + em::kBase + 16), row.lift);
    }
}

TEST_F(Debris, AStationaryWheelThrowsNothingAndItsSprayWaits) {
    wheels(0.005f, 0x10 | 0x4 | 0x80);
    P p(*pc);
    // Gravel and grass write nothing at all; water only its frames, its
    // colour and its road plane (car 0's wheel 2).
    {
        const auto diff = GuestDiff::writable(m());
        pd::gravel_req_41df00(p);
        EXPECT_TRUE(diff.wrote({}));
    }
    {
        const auto diff = GuestDiff::writable(m());
        pd::grass_req_41e440(p);
        EXPECT_TRUE(diff.wrote({}));
    }
    {
        const auto diff = GuestDiff::writable(m());
        pd::water_req_41e9f0(p);
        GuestWrites w;
        for (std::uint32_t k = 0; k < 4; ++k) w.u32(0x9154C8 + 4 * k, 30);
        w.u32(kWater + em::kColour, 0x80C0E0FFu).u32(kWater + 92, wheel(2));
        EXPECT_TRUE(diff.wrote(w));
    }
    EXPECT_EQ(alive(0x8FA340, 256, 80), 0u);
    EXPECT_EQ(alive(0x90EB10, 256, 80), 0u);
    EXPECT_EQ(alive(0x92E848, 256, 92), 0u);
    for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(m().u32(0x9154C8 + 4 * k), 30u) << k;
    // Water sets the frames, a moving rear wheel sprays and counts down.
    wheels(0.5f, 0);
    pd::water_req_41e9f0(p);
    EXPECT_EQ(alive(0x92E848, 256, 92), 4u);  // two drops a rear wheel
    EXPECT_EQ(m().u32(0x9154C8), 30u);
    EXPECT_EQ(m().u32(0x9154C8 + 8), 29u);
    EXPECT_EQ(m().u32(kWater + em::kColour), 0x80C0E0FFu);
    // Spray frames of 0 stay 0.
    for (std::uint32_t k = 0; k < 4; ++k) w(0x9154C8 + 4 * k, 0);
    pd::water_req_41e9f0(p);
    EXPECT_EQ(m().i32(0x9154C8 + 8), 0);
    EXPECT_EQ(alive(0x92E848, 256, 92), 4u);
    // A frame word with a low bit set sprays nothing.
    for (std::uint32_t k = 0; k < 4; ++k) w(0x9154C8 + 4 * k, 5);
    w(0x95AF0C, 1);
    pd::water_req_41e9f0(p);
    EXPECT_EQ(alive(0x92E848, 256, 92), 4u);
    EXPECT_EQ(m().u32(0x9154C8 + 8), 5u);
}

TEST_F(Debris, SprayGoesSidewaysOffTheRearWheels) {
    wheels(0.5f, 0x80);
    P p(*pc);
    pd::water_req_41e9f0(p);
    // Moving along +z on flat ground: d x n points along -x; wheel 3 keeps
    // it, wheel 2 turns it.
    bool left = false, right = false;
    for (std::uint32_t i = 0; i < 256; ++i) {
        const std::uint32_t q = 0x92E848 + 92 * i;
        if (m().u32(q + 28) == 0) continue;
        const float vx = m().f32(q + 16);
        left = left || vx < -0.03f;
        right = right || vx > 0.03f;
        EXPECT_EQ(m().u32(q + 36), 0xFFA0C0E0u);
        EXPECT_EQ(m().f32(q + 32), 0.2f);
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
}

TEST_F(Debris, GrassBladesHaveNoLifeLimit) {
    P p(*pc);
    const std::uint32_t q = 0x90EB10;
    const std::uint32_t W = wheel(0);
    vec(W + 4, 0.0f, -1.0f, 0.0f);
    vec(W + 16, 0.0f, 1.0f, 0.0f);
    w(kGrass + em::kAux, W);
    pd::grass_born_41e780(p, q, kGrass);
    EXPECT_GE(m().i32(q + 32), 90);
    EXPECT_LE(m().i32(q + 32), 120);
    vec(q + 4, 1.0f, 0.5f, 1.0f);
    vec(q + 16, 0.0f, 0.0f, 0.0f);
    f(kWork + 24, 0.4f);  // the blade stays above the car's height: it floats
    for (int n = 0; n < 500; ++n) pd::grass_ctrl_41e820(p, q, kGrass);
    EXPECT_NE(m().u32(q + 28), 0u);
    // Beyond 10 from the car it goes.
    vec(q + 4, 11.0f, 0.5f, 0.0f);
    pd::grass_ctrl_41e820(p, q, kGrass);
    EXPECT_EQ(m().u32(q + 28), 0u);
}

TEST_F(Debris, GravelBouncesAndDiesByTimeOrDistance) {
    P p(*pc);
    const std::uint32_t q = 0x8FA340;
    const std::uint32_t W = wheel(2);
    vec(W + 4, 0.0f, 0.0f, 0.0f);
    vec(W + 16, 0.0f, 1.0f, 0.0f);
    w(kGravel + em::kAux, W);
    m().put32(q, 0x80000000u);
    w(q + 28, 0x41E230);
    vec(q + 4, 0.0f, 0.05f, 0.0f);
    vec(q + 16, 0.0f, -0.1f, 0.0f);
    w(q + 32, 3);
    pd::gravel_ctrl_41e230(p, q, kGravel);
    EXPECT_GT(m().f32(q + 20), 0.0f);
    pd::gravel_ctrl_41e230(p, q, kGravel);
    EXPECT_NE(m().u32(q + 28), 0u);
    pd::gravel_ctrl_41e230(p, q, kGravel);
    EXPECT_EQ(m().u32(q + 28), 0u);
    m().put32(q, 0x80000000u);
    w(q + 28, 0x41E230);
    vec(q + 4, 16.0f, 1.0f, 0.0f);
    w(q + 32, 50);
    pd::gravel_ctrl_41e230(p, q, kGravel);
    EXPECT_EQ(m().u32(q + 28), 0u);
}

// Course-side puffs, with a road service that answers 0x43E3B0 by placing
// course index i at (0, 0, -i), ahead of the camera.
struct Puffs : Debris {
    std::vector<std::uint8_t> course = std::vector<std::uint8_t>(64);
    std::vector<std::uint16_t> indices;  // the course index of each road call
    bool refuse = false;
    void SetUp() override {
        Debris::SetUp();
        platform::native_race_area_memory(*c).map(0x7FF80000, course.data(), course.size());
        build();
        run->service = [this](const PcRaceCall& call) -> std::uint32_t {
            calls.push_back(call);
            if (refuse) throw std::runtime_error("road refused");
            if (call.address == 0x43E3B0) {
                indices.push_back(m().u16(call.args[1] + 8));
                const float i = static_cast<float>(m().u16(call.args[1] + 8));
                vec(call.args[0] + 8, 0.0f, 0.0f, -i);
            }
            return 0;
        };
        platform::particles_source_ctrl_418540(*pc, 0x913B10, kPuffs);
        // Area kind 7, position 20 of a course whose last index is 100.
        w(0x7D2DF4, 7);
        m().put16(kWork + 100, 20);
        w(0x780140, 0x7FF80000);
        w(0x7FF80000 + 12, 3);
        w(0x780228, 0x7FF80010);
        m().put16(0x7FF80010 + 4, 100);
    }
    std::uint32_t puffs() { return alive(0x913B10, 64, 92); }
    void request() {
        P p(*pc);
        pd::misc_req_41ef00(p);
    }
};

TEST_F(Puffs, APuffRisesAheadAtTheCourseInterval) {
    request();
    ASSERT_EQ(puffs(), 1u);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args[0], 0x7FFF1060u);
    EXPECT_EQ(calls[0].args[1], 0x7FFF1044u);
    EXPECT_EQ(m().find(0x7FFF1000, 4), nullptr);
    // The road's point at the index and the one before it span the surface
    // whose normal the scatter follows.
    EXPECT_EQ(indices, (std::vector<std::uint16_t>{25, 24}));
    // Born at course index 25, one above the road, scattered across it
    // (along x, the normal of a road running down z).
    const std::uint32_t q = 0x913B10;
    EXPECT_EQ(m().u32(q + 28), 0x41F2F0u);
    EXPECT_NEAR(m().f32(q + 8), 1.0f, 0.05f);
    EXPECT_NEAR(m().f32(q + 12), -25.0f, 0.05f);
    EXPECT_LE(std::fabs(m().f32(q + 4)), 2.05f);
    EXPECT_GT(std::fabs(m().f32(q + 4)), 0.01f);
}

TEST_F(Puffs, TheTestsThatHoldItBack) {
    struct Case {
        const char* name;
        std::uint32_t kind, position, car92, guard, interval, last;
        bool emits;
    };
    const Case cases[] = {
        {"all pass", 7, 20, 0, 0, 10, 100, true},     {"car word +92", 7, 20, 1, 0, 10, 100, false},
        {"other kind", 6, 20, 0, 0, 10, 100, false},  {"off interval", 7, 21, 0, 0, 10, 100, false},
        {"interval 0", 7, 20, 0, 0, 0, 100, false},   {"not past +18C", 7, 20, 0, 20, 10, 100, false},
        {"index at last", 7, 20, 0, 0, 10, 25, false}, {"index below last", 7, 20, 0, 0, 10, 26, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (std::uint32_t i = 0; i < 64; ++i) w(0x913B10 + 92 * i + 28, 0);
        platform::particles_source_ctrl_418540(*pc, 0x913B10, kPuffs);
        w(0x7D2DF4, k.kind);
        m().put16(kWork + 100, static_cast<std::uint16_t>(k.position));
        w(kWork + 92, k.car92);
        m().put16(kWork + 0x18C, static_cast<std::uint16_t>(k.guard));
        w(0x750038, k.interval);
        m().put16(0x7FF80010 + 4, static_cast<std::uint16_t>(k.last));
        request();
        EXPECT_EQ(puffs(), k.emits ? 1u : 0u);
    }
    // Unscattered, straight ahead of the camera's point at 25: born at a
    // range of 25, not at one just short of it.
    f(0x75003C, 0.0f);
    w(0x7D2DF4, 7);
    m().put16(kWork + 100, 20);
    w(kWork + 92, 0);
    m().put16(kWork + 0x18C, 0);
    w(0x750038, 10);
    m().put16(0x7FF80010 + 4, 100);
    vec(m().u32(0x79F574) + 212, 0.0f, 1.0f, 0.0f);
    for (const auto& [range, emits] : {std::pair{25.0f, true}, std::pair{24.999998f, false}}) {
        SCOPED_TRACE(range);
        for (std::uint32_t i = 0; i < 64; ++i) w(0x913B10 + 92 * i + 28, 0);
        platform::particles_source_ctrl_418540(*pc, 0x913B10, kPuffs);
        f(0x75002C, range);
        request();
        EXPECT_EQ(puffs(), emits ? 1u : 0u);
    }
}

TEST_F(Puffs, AFullEmitterOrARefusingServiceLeavesNothingBehind) {
    for (std::uint32_t i = 0; i < 64; ++i) w(0x913B10 + 92 * i + 28, 0x41F2F0);
    w(kPuffs + em::kRoutine, 0);
    const std::uint32_t seed = c->frontend.random_seed;
    w(0x95AF50, 0);  // the last selected emitter: the search names the puffs'
    const auto full = GuestDiff::writable(m());
    request();
    // Nothing but the search's emitter word: no slot, so no birth.
    EXPECT_TRUE(full.wrote(GuestWrites().u32(0x95AF50, kPuffs)));
    EXPECT_NE(c->frontend.random_seed, seed);  // every test passed and the scatter was drawn
    EXPECT_EQ(m().u32(kPuffs + em::kRoutine), 0u);  // no slot: no birth was set up
    EXPECT_EQ(puffs(), 64u);
    const std::size_t regions = m().count();
    refuse = true;
    const auto refused = GuestDiff::writable(m());
    EXPECT_THROW(request(), std::runtime_error);
    EXPECT_TRUE(refused.wrote({}));
    EXPECT_EQ(m().count(), regions);
    EXPECT_EQ(m().find(0x7FFF1000, 4), nullptr);
}

TEST_F(Puffs, APuffBornNearTheEyeStartsFaintAndBrightens) {
    P p(*pc);
    const std::uint32_t q = 0x913B10;
    m().put32(q, 0x80000000u);
    vec(q + 4, 0.0f, 3.0f, 8.0f);  // 2 from the eye at (0, 3, 10), in front of it
    vec(q + 16, 0.0f, 0.0f, 0.0f);
    pd::misc_born_41f180(p, q, kPuffs);
    EXPECT_EQ(m().f32(q + 76), 2.0f);
    EXPECT_EQ(m().u32(q + 36) >> 24, 0xFFu);
    EXPECT_EQ(m().u32(q + 36) & 0xFFFFFFu, 0xD0D0D0u);
    pd::misc_ctrl_41f2f0(p, q, kPuffs);
    const std::uint32_t near = m().u32(q + 36) >> 24;
    EXPECT_EQ(near, static_cast<std::uint32_t>(((X87(2.0f) / X87(5.0f)) * X87(255.0f)).value));
    vec(q + 4, 0.0f, 3.0f, 6.0f);  // 4 from the eye: brighter
    pd::misc_ctrl_41f2f0(p, q, kPuffs);
    EXPECT_GT(m().u32(q + 36) >> 24, near);
    vec(q + 4, 0.0f, 3.0f, 5.0f);  // 5 from the eye: (d0 - d)/(d0 - near) with d0 2 is 1, limited to 0.8
    pd::misc_ctrl_41f2f0(p, q, kPuffs);
    EXPECT_EQ(m().u32(q + 36) >> 24, static_cast<std::uint32_t>((X87(0.8f) * X87(255.0f)).value));
    vec(q + 4, 0.0f, 3.0f, 11.0f);  // behind the eye
    pd::misc_ctrl_41f2f0(p, q, kPuffs);
    EXPECT_EQ(m().u32(q + 28), 0u);

    // In front of the eye: more than 200 from the camera point dies with
    // frames to spare, and so does a near puff on its last frame.
    const struct {
        float z;
        std::int32_t frames;
        bool lives;
    } cases[] = {{-199.0f, 10, true}, {-201.0f, 10, false}, {2.0f, 1, false}, {2.0f, 2, true}};
    for (const auto& c : cases) {
        m().put32(q, 0x80000000u);
        w(q + 28, 0x41F2F0);
        vec(q + 4, 0.0f, 0.0f, c.z);
        vec(q + 16, 0.0f, 0.0f, 0.0f);
        w(q + 68, static_cast<std::uint32_t>(c.frames));
        f(q + 76, 2.0f);
        pd::misc_ctrl_41f2f0(p, q, kPuffs);
        EXPECT_EQ(m().u32(q + 28) != 0, c.lives) << c.z << " " << c.frames;
    }
}

TEST(CourseNormal, TheUnitNormalOfThreePoints) {
    const driving::CourseProbe n = pd::normal_40f2c0({0, 1, 0}, {0, 0, 0}, {0, 1, -1});
    EXPECT_EQ(n.x, -1.0f);
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_EQ(n.z, 0.0f);
    const driving::CourseProbe flat = pd::normal_40f2c0({1, 1, 1}, {1, 1, 1}, {2, 2, 2});
    EXPECT_EQ(flat.x, 0.0f);
    EXPECT_EQ(flat.y, 0.0f);
    EXPECT_EQ(flat.z, 0.0f);
    const driving::CourseProbe scaled = pd::normal_40f2c0({0, 3, 0}, {0, 0, 0}, {4, 3, 0});
    EXPECT_EQ(scaled.z, -1.0f);
}

}  // namespace
}  // namespace velora::test_support

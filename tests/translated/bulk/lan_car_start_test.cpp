// The bulk set's LAN car run from its owner's track data: the start on the
// racer's slot (mirrored by the start side, the fixed point outside a LAN
// race), the tick that keeps the previous tick and turns the wheels, and the
// course following's snap onto the tracks when the car cannot be placed.
#include <bit>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <vector>

#include "guest_course.h"
#include "race_setup_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using u32 = std::uint32_t;

constexpr u32 kCars = 0x0C400000, kModels = 0x650500, kTracks = 0x7DD140, kClock = 0x7F1938;
constexpr u32 kPos = 20, kVel = 32, kPlace = 92, kSpeed = 452, kLanIndex = 4180;
constexpr u32 kBuild = 0x4A5830, kBodies = 0x4F6E40, kLanGrid = 0x4963B0, kGround = 0x43EB60, kOldParams = 0x4A2EE0,
              kAreaKey = 0x44BDD0, kStageCourse = 0x44C2C0, kAdd = 0x40EF10,
              kLength = 0x40F0E0, kAnglesOf = 0x449800, kIntToFloat = 0x4493A0, kPushUnit = 0x409F30,
              kTurnY = 0x40A410, kTurnX = 0x40A3E0, kTurnZ = 0x40A440, kStore = 0x40A0D0, kPop = 0x40A010,
              kPrintf = 0x580F92, kSubtract = 0x40EFA0;
const std::vector<u32> kTickCallees = {0x4A4010, 0x504E70, 0x4A2400, 0x4A2650, 0x4A2910, kOldParams};

u32 fbits(float v) { return std::bit_cast<u32>(v); }
u32 track(u32 car, u32 which) { return kTracks + 780 * car + 260 * which; }

class LanCarStartTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kCars, 0x1200 * 2);
        f.block(0x780100, 0x300);
        f.block(0x680A00, 0x200);
        f.block(0x7DD100, 0x14F00);
        f.block(0x650000, 0x1000);
        std::vector<u32> page(0xD0, 0);
        const auto at = [&](u32 a, float v) { page[(a - 0x628000) / 4] = fbits(v); };
        at(0x628064, 0.5f), at(0x62806C, 1.0f), at(0x6282C0, 10430.378f), at(0x628254, 9.58738e-5f);
        f.image32(0x628000, page);
        f.image32(0x5B005C, {fbits(1.5f)});
        f.image32(0x599440, {fbits(-123.5f)});  // the height of no road
        // Start slots 0 .. 7 at 0x5C2500, then the point outside LAN races.
        std::vector<u32> starts;
        for (u32 s = 0; s < 8; ++s)
            for (const float v : {s == 6 ? 0.0f : 10.0f + static_cast<float>(s), 1.0f, 100.0f + static_cast<float>(s)})
                starts.push_back(fbits(v));
        for (const float v : {-7.0f, 2.0f, 70.0f}) starts.push_back(fbits(v));
        f.image32(0x5C2500, starts);
        f.put32(kModels + 68 * 2 + 8, fbits(0.25f));
        for (u32 s = 0; s < 64 * 6; ++s) f.put32(0x7EE240 + 36 * s, 0x7FFF);
        f.put32(kClock, 100);
        // Lane 0 under the LAN start points: a flat run of section 0x55, x
        // -20 to 20, z 107 to 97, at the ground's height 9.
        lay_road(-20.0f, 107.0f, 10, 10.0f);
        guest.stand_in_all();

        f.stand_in(kBuild, 0, [](TranslatedFixture& t, const PcRaceCall& c) {
            t.put32(c.esi + kLanIndex, 0xDEAD);  // the build does not keep the index
            return 0u;
        });
        f.stand_in(kLanGrid, 0, [this](TranslatedFixture&, const PcRaceCall&) { return grid; });
        f.stand_in(kGround, 0, [](TranslatedFixture& t, const PcRaceCall& c) {
            t.memory.putf(c.args[1] + 4, 9.0f);
            return 0u;
        });
        f.stand_in(kAreaKey, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x77u; });
        f.stand_in(kAdd, 0, [](TranslatedFixture& t, const PcRaceCall& c) {
            for (u32 o = 0; o < 12; o += 4) t.memory.putf(c.args[0] + o, t.memory.f32(c.args[0] + o) + t.memory.f32(c.args[1] + o));
            return c.args[0];
        });
        f.stand_in(kLength, 0, [](TranslatedFixture& t, const PcRaceCall& c) {
            const float x = t.memory.f32(c.args[0]), y = t.memory.f32(c.args[0] + 4), z = t.memory.f32(c.args[0] + 8);
            platform::pc_answer_st0(c, std::sqrt(static_cast<double>(x * x + y * y + z * z)));
            return 0u;
        });
        f.stand_in(kAnglesOf, 0, [](TranslatedFixture& t, const PcRaceCall& c) {
            t.memory.putf(c.args[0], 0.25f), t.memory.putf(c.args[0] + 4, -0.5f), t.memory.putf(c.args[0] + 8, 0.0f);
            return 0u;
        });
        f.stand_in(kIntToFloat, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, static_cast<double>(static_cast<std::int32_t>(c.ecx)));
            return 0u;
        });
        for (const u32 a : {kBodies, kStageCourse, kOldParams, kPushUnit, kTurnY, kTurnX, kTurnZ, kStore, kPop, kPrintf,
                            0x4A4010u, 0x504E70u, 0x4A2400u, 0x4A2650u, 0x4A2910u})
            f.stand_in(a, 0);
        f.stand_in(kSubtract, 0, [](TranslatedFixture& t, const PcRaceCall& c) {
            for (u32 o = 0; o < 12; o += 4)
                t.memory.putf(c.args[0] + o, t.memory.f32(c.args[1] + o) - t.memory.f32(c.args[2] + o));
            return c.args[1];
        });
    }
    void put_vec(u32 a, float x, float y, float z) { putf(a, x), putf(a + 4, y), putf(a + 8, z); }
    std::vector<float> vec(u32 a) const { return {fl(a), fl(a + 4), fl(a + 8)}; }
    std::vector<u32> addresses() const {
        std::vector<u32> v;
        for (const auto& c : f.calls) v.push_back(c.address);
        return v;
    }
    // A course of lane 0 laid into guest memory for the road height, which
    // runs within the set: flat at height 9, a run of section 0 before
    // (+z) the one of section 0x55 that starts at `start_z`.
    void lay_road(float left_x, float start_z, int quads, float length) {
        test_support::CourseWorldFixture course;
        test_support::CourseLanePlan lane;
        lane.left_x = left_x, lane.start_z = start_z + length, lane.start_y = 9.0f;
        lane.runs.push_back({1, quads, length});
        lane.runs.push_back({1, quads, length, 0.0f, 0, 0, 0x55});
        course.admit(0, lane);
        guest.place(course);
        f.put32(GuestCourse::kHeaders, 0);  // no road info: the road height does not read it
    }
    u32 grid = 1;
    GuestCourse guest{f};
};

TEST_F(LanCarStartTest, StartOnTheRacersSlot) {
    struct Case {
        u32 mode, grid, side;
        float x, z;
        bool placed;
    };
    // Racer 3 starts from slot 5 (its entry's grid slot).
    f.put32(0x7DE478 + 108 * 3, 5);
    for (const Case& c : std::vector<Case>{{4, 1, 0, -15.0f, 105.0f, true},
                                           {4, 1, 1, 15.0f, 105.0f, true},
                                           {4, 1, 2, -15.0f, 105.0f, true},
                                           {4, 1, 3, 15.0f, 105.0f, true},
                                           {4, 0, 1, 10.0f, 100.0f, true},
                                           {2, 1, 0, -7.0f, 70.0f, false}}) {
        const u32 w = kCars;
        f.write(w, std::vector<std::uint8_t>(0x1000, 0));
        f.put32(w + kLanIndex, 3);
        f.put32(0x780258, c.mode);
        f.put32(0x78024C, c.side);
        grid = c.grid;
        putf(w + 376, 5.0f), putf(w + kSpeed, 5.0f);
        clear_stack_top();
        f.calls.clear();
        EXPECT_EQ(f.run(0x4A5F10, 0, {w}).removed, 0u);
        const std::string what = std::to_string(c.mode) + " " + std::to_string(c.grid) + " " + std::to_string(c.side);
        EXPECT_EQ(f.u32(w + kLanIndex), 3u) << what << ": the index outlives the build";
        EXPECT_EQ(f.calls_to(kBuild).at(0).esi, w);
        EXPECT_EQ(vec(w + kPos), (std::vector<float>{c.x, 9.0f, c.z})) << what;
        EXPECT_EQ(vec(w + 3368), vec(w + kPos)) << what;
        EXPECT_EQ(fl(w + 3544), 1.5f);
        EXPECT_EQ(fl(w + 3548), 1.5f);
        EXPECT_EQ(fl(w + 376), 0.0f);
        EXPECT_EQ(fl(w + kSpeed), 0.0f);
        const auto ground = f.calls_to(kGround).at(0);
        EXPECT_EQ(std::vector<u32>(ground.args, ground.args + 5), (std::vector<u32>{256, w + kPos, 0, 0, 0}));
        EXPECT_EQ(f.calls_to(kLanGrid).size(), c.mode == 4 ? 1u : 0u) << what;
        EXPECT_EQ(f.calls_to(kOldParams).size(), c.placed ? 0u : 1u) << what;
        EXPECT_EQ(f.calls_to(GuestCourse::kLoad).size(), c.placed ? 1u : 0u) << what << ": lane 0 searched";
        if (c.placed) {
            EXPECT_EQ(f.u32(w + kPlace), 0u) << what << ": on lane 0";
            EXPECT_EQ(f.u32(w + kPlace + 12), 0x77u) << what << ": placed, the area's key";
            EXPECT_EQ(f.u16(w + 608), 0x55u) << what;
        } else {
            EXPECT_EQ(f.u32(w + kPlace + 12), 0u) << what;
        }
        // The racer's tracks pinned to the start.
        EXPECT_EQ(fl(track(3, 0) + 8), c.x) << what;
        EXPECT_EQ(fl(track(3, 1) + 8), c.z) << what;
        EXPECT_EQ(f.u32(track(3, 0)), 0u);
    }
    // A start x of 0.0 mirrored stays +0.0.
    f.put32(0x7DE478 + 108 * 3, 6);
    f.put32(0x780258, 4), f.put32(0x78024C, 0);
    f.write(kCars, std::vector<std::uint8_t>(0x1000, 0));
    f.put32(kCars + kLanIndex, 3);
    clear_stack_top();
    f.run(0x4A5F10, 0, {kCars});
    EXPECT_EQ(f.u32(kCars + kPos), 0u);
}

// The car cannot be placed: every tick it is snapped onto its tracks.
class LanCarFollowTest : public LanCarStartTest {
protected:
    u32 ready() {
        const u32 w = kCars + 0x1200;
        f.write(w, std::vector<std::uint8_t>(0x1200, 0));
        f.put32(w + kLanIndex, 2);
        f.put8(w + 17, 2);
        put_vec(w + kPos, 1.0f, 4.0f, 2.0f);
        put_vec(w + kVel, 0.0f, 0.5f, 0.0f);
        f.put32(w + kPlace, 0x11), f.put32(w + kPlace + 12, 0x12);
        f.put32(w + 8, 0x40);
        // x: 10 + 2 d, z: -3 - 1 d, both linear (count 0), stamped 90; the heading 70,000.
        const auto put_track = [&](u32 t, float value, float rate) {
            f.put32(t, 0), f.put32(t + 4, 90), putf(t + 8, value), putf(t + 12, rate), putf(t + 16, 99.0f);
        };
        put_track(track(2, 0), 10.0f, 2.0f);
        put_track(track(2, 1), -3.0f, -1.0f);
        put_track(track(2, 2), 70000.0f, 0.0f);
        putf(0x7DE480 + 108 * 2, 5.0f);
        f.calls.clear();
        guest.carried.clear();
        return w;
    }
};

TEST_F(LanCarFollowTest, SnappedOntoTheTracksWhenItCannotBePlaced) {
    for (const bool road_info : {false, true}) {
        const u32 w = ready();
        // With a place but no road info (no course header) the car is snapped
        // as well: the road laid under the predicted place (28, -12), its
        // header taken away.
        if (road_info) lay_road(20.0f, -8.0f, 4, 8.0f);
        const auto r = f.run(0x457DB0, 0, {w});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.eax, 0x41u) << "eax the flags word with the snap bit";
        EXPECT_EQ(f.u32(w + 8), 0x41u);
        // Clock 100, evaluated at 99: d = 9.
        EXPECT_EQ(vec(w + kPos), (std::vector<float>{28.0f, 4.0f, -12.0f})) << road_info;
        EXPECT_EQ(vec(w + kVel), (std::vector<float>{2.0f, 0.5f, -1.0f}));
        EXPECT_EQ(f.u16(w + 46), 4464u) << "70,000 taken modulo 65,536";
        EXPECT_EQ(fl(w + kSpeed), std::sqrt(4.0f + 0.25f + 1.0f));
        EXPECT_EQ(f.u16(w + 508), static_cast<u32>(static_cast<std::int32_t>(0.25f * 10430.378f)));
        EXPECT_EQ(static_cast<std::int16_t>(f.u16(w + 510)), static_cast<std::int32_t>(-0.5f * 10430.378f));
        EXPECT_EQ(f.u16(w + 354), static_cast<std::uint16_t>(f.u16(w + 510) - 4464));
        EXPECT_EQ(fl(0x7DE480 + 108 * 2), 0.0f) << "a snapped car publishes progress 0.0";
        EXPECT_EQ(f.u32(w + kPlace), 0x11u) << "the course place kept";
        // The road height found the road (carried the probe back out of
        // the area) only where it was laid.
        EXPECT_FALSE(guest.carried.empty());
        EXPECT_EQ(f.calls_to(GuestCourse::kOutOfArea).size(), road_info ? 1u : 0u) << road_info;
        EXPECT_TRUE(f.calls_to(kPrintf).empty());
        // The pose: heading, pitch, roll turned in this order, stored into
        // +112 (after the road height's own push and pop).
        std::vector<u32> matrix;
        bool posing = false;
        for (const u32 a : addresses()) {
            posing = posing || a == kPushUnit;
            if (posing && (a == kPushUnit || a == kTurnY || a == kTurnX || a == kTurnZ || a == kStore || a == kPop))
                matrix.push_back(a);
        }
        EXPECT_EQ(matrix, (std::vector<u32>{kPushUnit, kTurnY, kTurnX, kTurnZ, kStore, kPop}));
        EXPECT_EQ(f.calls_to(kTurnY).at(0).args[0], fbits(4464.0f * 9.58738e-5f));
        EXPECT_EQ(f.calls_to(kStore).at(0).args[0], w + 112);
    }
    // A heading beyond the 32-bit range stores 0.
    const u32 w = ready();
    putf(track(2, 2) + 8, 1e10f);
    f.run(0x457DB0, 0, {w});
    EXPECT_EQ(f.u16(w + 46), 0u);
}

TEST_F(LanCarFollowTest, TickKeepsThePreviousTickAndTurnsTheWheels) {
    const u32 w = ready();
    f.memory.put16(w + 44, 0x1234), f.memory.put16(w + 46, 0x2345), f.memory.put16(w + 48, 0x3456);
    for (u32 j = 0; j < 3; ++j) {
        f.put32(w + 728 + 4 * j, 0x700 + j);
        f.put32(w + 740 + 4 * j, 0x800 + j);
    }
    f.put32(w + kPlace + 4, 0x12), f.put32(w + kPlace + 8, 0x13), f.put32(w + kPlace + 12, 0x14);
    f.memory.put16(w + 64, 0xFFF0);
    f.run(0x4A60D0, 0, {w});
    EXPECT_EQ(vec(w + 364), (std::vector<float>{1.0f, 4.0f, 2.0f})) << "the position of the tick before";
    EXPECT_EQ(f.u16(w + 380), 0x1234u);
    EXPECT_EQ(f.u16(w + 382), 0x2345u);
    EXPECT_EQ(f.u16(w + 384), 0x3456u);
    for (u32 j = 0; j < 4; ++j) EXPECT_EQ(f.u32(w + 388 + 4 * j), 0x11u + j);
    for (u32 j = 0; j < 3; ++j) {
        EXPECT_EQ(f.u32(w + 4160 + 4 * j), 0x700 + j);
        EXPECT_EQ(f.u32(w + 4148 + 4 * j), 0x800 + j);
    }
    EXPECT_EQ(fl(w + kPos), 28.0f) << "moved along its tracks";
    // Speed sqrt(5.25) over the wheel divisor 0.25, in angle units, added twice with the wrap.
    const float spin = std::sqrt(4.0f + 0.25f + 1.0f) / 0.25f * 10430.378f;
    const u32 turn = static_cast<u32>(static_cast<std::int32_t>(spin)) & 0xFFFF;
    EXPECT_EQ(f.u16(w + 64), (0xFFF0u + turn) & 0xFFFF);
    EXPECT_EQ(f.u16(w + 68), turn);
    std::vector<u32> tail;
    for (const auto& c : f.calls)
        for (const u32 a : kTickCallees)
            if (c.address == a) {
                tail.push_back(a);
                EXPECT_EQ(c.args[0], w);
            }
    EXPECT_EQ(tail, kTickCallees);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test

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
#include "support/guest_ranges.h"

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
        u32 slot = 5;  // racer 3's entry's grid slot
    };
    // Slot 6's start x of 0.0 mirrored stays +0.0.
    for (const Case& c : std::vector<Case>{{4, 1, 0, -15.0f, 105.0f, true},
                                           {4, 1, 1, 15.0f, 105.0f, true},
                                           {4, 1, 2, -15.0f, 105.0f, true},
                                           {4, 1, 3, 15.0f, 105.0f, true},
                                           {4, 0, 1, 10.0f, 100.0f, true},
                                           {2, 1, 0, -7.0f, 70.0f, false},
                                           {4, 1, 0, 0.0f, 106.0f, true, 6}}) {
        f.put32(0x7DE478 + 108 * 3, c.slot);
        const u32 w = kCars;
        f.write(w, std::vector<std::uint8_t>(0x1000, 0));
        f.put32(w + kLanIndex, 3);
        f.put32(0x780258, c.mode);
        f.put32(0x78024C, c.side);
        grid = c.grid;
        putf(w + 376, 5.0f), putf(w + kSpeed, 5.0f);
        // Marks where the start writes, so that each write shows: the
        // position and its copy, the start gains, the course place past its
        // type, the section, the racer's tracks.
        for (const auto& [at, n] :
             std::vector<std::pair<u32, u32>>{{kPos, 12}, {3368, 12}, {3544, 8}, {kPlace + 4, 12}, {608, 4}})
            f.write(w + at, std::vector<std::uint8_t>(n, 0xA7));
        for (u32 t = 0; t < 3; ++t) f.write(track(3, t), std::vector<std::uint8_t>(20, 0xA7));
        clear_stack_top();
        f.calls.clear();
        const auto whole = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4A5F10, 0, {w}).removed, 0u);
        const std::string what = std::to_string(c.mode) + " " + std::to_string(c.grid) + " " + std::to_string(c.side) +
                                 " slot " + std::to_string(c.slot);
        // The start on the ground (the index outlives the build), its copy,
        // the gains, the speeds cleared; placed: the course place on lane 0
        // with the area's key, its section; the racer's tracks pinned to
        // the start.
        test_support::GuestWrites start;
        for (const u32 at : {w + kPos, w + 3368}) start.f32(at, c.x).f32(at + 4, 9.0f).f32(at + 8, c.z);
        start.f32(w + 3544, 1.5f).f32(w + 3548, 1.5f).f32(w + 376, 0.0f).f32(w + kSpeed, 0.0f);
        if (c.placed) start.u32(w + kPlace + 4, 0).u32(w + kPlace + 8, 0x55).u32(w + kPlace + 12, 0x77).u16(w + 608, 0x55);
        for (u32 t = 0; t < 3; ++t)
            start.u32(track(3, t), 0).u32(track(3, t) + 4, 0).f32(track(3, t) + 8, t == 0 ? c.x : t == 1 ? c.z : 0.0f)
                .u32(track(3, t) + 12, 0);
        EXPECT_TRUE(whole.wrote(start)) << what;
        EXPECT_EQ(f.calls_to(kBuild).at(0).esi, w);
        const auto ground = f.calls_to(kGround).at(0);
        EXPECT_EQ(std::vector<u32>(ground.args, ground.args + 5), (std::vector<u32>{256, w + kPos, 0, 0, 0}));
        EXPECT_EQ(f.calls_to(kLanGrid).size(), c.mode == 4 ? 1u : 0u) << what;
        EXPECT_EQ(f.calls_to(kOldParams).size(), c.placed ? 0u : 1u) << what;
        EXPECT_EQ(f.calls_to(GuestCourse::kLoad).size(), c.placed ? 1u : 0u) << what << ": lane 0 searched";
    }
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
    // What following the tracks writes in the ready car (clock 100,
    // evaluated at 99: d = 9): the snap bit, the x and z of the position and
    // of the velocity from the tracks, the heading 70,000 taken modulo
    // 65,536, the speed, the motion angles and the drift from the heading,
    // progress 0.0 published; y, the course place and the rest kept.
    static test_support::GuestWrites& followed(test_support::GuestWrites& out, u32 w) {
        const auto pitch = static_cast<std::uint16_t>(static_cast<std::int32_t>(0.25f * 10430.378f));
        const auto roll = static_cast<std::uint16_t>(static_cast<std::int32_t>(-0.5f * 10430.378f));
        return out.u32(w + 8, 0x41)
            .f32(w + kPos, 28.0f)
            .f32(w + kPos + 8, -12.0f)
            .f32(w + kVel, 2.0f)
            .f32(w + kVel + 8, -1.0f)
            .u16(w + 46, 4464)
            .f32(w + kSpeed, std::sqrt(4.0f + 0.25f + 1.0f))
            .u16(w + 508, pitch)
            .u16(w + 510, roll)
            .u16(w + 354, static_cast<std::uint16_t>(roll - 4464))
            .f32(0x7DE480 + 108 * 2, 0.0f);
    }
};

TEST_F(LanCarFollowTest, SnappedOntoTheTracksWhenItCannotBePlaced) {
    for (const bool road_info : {false, true}) {
        const u32 w = ready();
        // With a place but no road info (no course header) the car is snapped
        // as well: the road laid under the predicted place (28, -12), its
        // header taken away.
        if (road_info) lay_road(20.0f, -8.0f, 4, 8.0f);
        const auto whole = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x457DB0, 0, {w});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.eax, 0x41u) << "eax the flags word with the snap bit";
        test_support::GuestWrites snapped;
        EXPECT_TRUE(whole.wrote(followed(snapped, w))) << road_info;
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
    const auto whole = test_support::GuestDiff::writable(f.memory);
    f.run(0x4A60D0, 0, {w});
    // The tick before kept: position, angles, course place, the display
    // words; then the car moved along its tracks, and the wheels turned by
    // its speed sqrt(5.25) over the wheel divisor 0.25, in angle units,
    // added twice with the wrap.
    const float spin = std::sqrt(4.0f + 0.25f + 1.0f) / 0.25f * 10430.378f;
    const u32 turn = static_cast<u32>(static_cast<std::int32_t>(spin)) & 0xFFFF;
    test_support::GuestWrites tick;
    tick.f32(w + 364, 1.0f).f32(w + 368, 4.0f).f32(w + 372, 2.0f).u16(w + 380, 0x1234).u16(w + 382, 0x2345).u16(w + 384, 0x3456);
    for (u32 j = 0; j < 4; ++j) tick.u32(w + 388 + 4 * j, 0x11u + j);
    for (u32 j = 0; j < 3; ++j) tick.u32(w + 4160 + 4 * j, 0x700 + j).u32(w + 4148 + 4 * j, 0x800 + j);
    followed(tick, w).u16(w + 64, static_cast<std::uint16_t>(0xFFF0u + turn)).u16(w + 68, static_cast<std::uint16_t>(turn));
    EXPECT_TRUE(whole.wrote(tick));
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

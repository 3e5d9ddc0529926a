// Cars started and rebuilt: the grid car's start entry by rank and its tick
// (speed, travel angles, the limited display movement or the crash step),
// the recorded cars' set-ups with their builds, bindings, first frames and
// fast-forwards, the player car's rebuild at its start point, and the
// vector store.
#include <cmath>
#include <numbers>
#include <optional>

#include "car_fixture.h"
#include "guest_course.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace cars;

constexpr std::uint32_t kBuild = 0x4A5830, kCollisions = 0x4F6E40, kRacers = 0x456D60, kRank = 0x45A2B0;
constexpr std::uint32_t kAreaKey = 0x44BDD0, kRouteStep = 0x458810, kAnglesOf = 0x449800;
constexpr std::uint32_t kAreaMatrix = 0x44BEC0, kMatrixAngles = 0x449640, kCorrect = 0x49F860, kCrash = 0x4A2400;
constexpr std::uint32_t kDisplay = 0x4A2650, kWrongWay = 0x4A2910, kPrevious = 0x4A2EE0;

class GridCarTest : public CarTest {
protected:
    void SetUp() override {
        CarTest::SetUp();
        vector_library();
        quiet({kBuild, kCollisions, kCorrect, kCrash, kDisplay, kWrongWay, kPrevious, 0x409F90, 0x40A010});
        // Only the low byte is the answer; the 0x5A5A5A above it is junk. With four racers this
        // returns 0x5A5A5A04, so a routine that compared the whole register with 4 would miss the
        // four-racer case.
        f.stand_in(kRacers, 0, [this](TranslatedFixture&, const PcRaceCall&) { return 0x5A5A5A00u | racers; });
        f.stand_in(kRank, 0, [this](TranslatedFixture&, const PcRaceCall&) { return 0x5A5A5A00u | rank; });
        f.stand_in(kAnglesOf, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            put_vec(c.args[0], travel);
            return 0u;
        });
        // The pointer lies 0x90 into the block mapped at the end of SetUp. LimitedDisplayMovement
        // checks that this same pointer is passed on to both 0x409F90 and kMatrixAngles.
        f.stand_in(kAreaMatrix, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x7D3190u; });
        f.stand_in(kMatrixAngles, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            put_vec(c.args[0], area);
            return 0u;
        });
        // Plays the route step by writing its results into the car: the velocity at +32 and the
        // new display position at +728. The old display position is gone after this call, so the
        // tick has to take its previous-tick copies before it.
        f.stand_in(kRouteStep, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            put_vec(c.args[0] + 32, velocity);
            put_vec(c.args[0] + 728, moved_display);
            return 0u;
        });
        f.block(0x7D3100, 0x100);
    }
    std::uint32_t racers = 0, rank = 0;
    Vec travel = {0.1f, 0.2f, 0.0f}, area = {0.5f, -0.25f, 1.0f}, velocity = {0, 0, 0}, moved_display = {0, 0, 0};
};

// One table serves all kinds of race, with a different base for each. Six racers at rank 2 give 12
// + 2 - 6 = 8, and five at rank 5 give 12 + 5 - 5 = 12.
TEST_F(GridCarTest, StartEntryByRank) {
    // A course of lane 0 under the LAN start points: five flat runs at height
    // 200 toward -z from z 321, x 96 to 116; the road height runs within the
    // set over it.
    test_support::CourseWorldFixture course;
    test_support::CourseLanePlan lane;
    lane.left_x = 96, lane.start_z = 321, lane.start_y = 200;
    lane.runs.resize(5, test_support::CourseRunPlan{1, 5});
    course.admit(0, lane);
    GuestCourse guest{f};
    guest.place(course);
    guest.stand_in_all();
    f.stand_in(kAreaKey, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x5Au; });
    const struct {
        const char* what;
        std::uint32_t mode, racers, rank, entry;
        // The count is asked once for the comparison with four and again for the subtraction,
        // which is why kRacers stands twice in the lists of the LAN cases that do not have four
        // racers.
        std::vector<std::uint32_t> calls;  // besides the road height's own
        // The start points lie 11, 13 and 9 units from the lane's start at z 321; 9 and 11 fall in
        // section 2, 13 in section 3.
        std::uint32_t section;             // the run under the start point (z 310, 308, 312)
    } cases[] = {
        {"outside LAN races: entry r", 0, 9, 3, 3, {kBuild, kCollisions, kRank}, 0},
        {"four racers: entry 8 + r", 4, 4, 2, 10, {kBuild, kCollisions, kRacers, kRank, kAreaKey}, 2},
        {"six racers: entry 12 + r - count", 4, 6, 2, 8, {kBuild, kCollisions, kRacers, kRank, kRacers, kAreaKey}, 3},
        {"five racers at rank 5: just past the table", 4, 5, 5, 12,
         {kBuild, kCollisions, kRacers, kRank, kRacers, kAreaKey}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.calls.clear();
        guest.carried.clear();
        f.put32(kRaceMode, c.mode);
        racers = c.racers;
        rank = c.rank;
        // The two possible inputs to the rank question get distinct values, so the logged argument
        // tells which one was used. 0xC7 has its top bit set: a sign-extending read would pass
        // 0xFFFFFFC7 and fail.
        f.put32(kPlayer + 4180, 0x21);
        f.put8(kPlayer + 16, 0xC7);
        // The four place words get recognisable fillers, and the first is then replaced by the
        // lane hint 2. Outside mode 4 the filler at +96 must survive, which shows that the place
        // was left alone.
        for (std::uint32_t i = 0; i < 4; ++i) f.put32(kPlayer + 92 + 4 * i, 0x3F000000 + i);
        f.put32(kPlayer + 92, 2);
        const auto r = f.run(0x4A5B90, 0, {kPlayer});
        EXPECT_EQ(r.removed, 0u);
        // The road height's own calls are filtered out; what is left must match the case's list in
        // order, not just in number.
        std::vector<std::uint32_t> beside;
        for (const std::uint32_t a : addresses())
            if (!GuestCourse::asked_by_road_height(a)) beside.push_back(a);
        EXPECT_EQ(beside, c.calls);
        EXPECT_EQ(vec(kPlayer + 20), start_of(c.entry));
        EXPECT_EQ(fl(kPlayer + 3544), kGainStart);
        EXPECT_EQ(fl(kPlayer + 3548), kGainStart);
        EXPECT_EQ(f.calls.at(0).esi, kPlayer);
        EXPECT_EQ(f.calls.at(1).args[0], kPlayer);
        const PcRaceCall ranked = f.calls_to(kRank).at(0);
        EXPECT_EQ(ranked.args[0], c.mode == 4 ? 0x21u : 0xC7u);  // racer index, or the grid byte zero-extended
        if (c.mode == 4) {
            // Placed from the hint: lane 2 has no grid, so lane 0 is searched
            // with the probe at the start point; the place takes lane 0, the
            // run's section and the area's stage key.
            ASSERT_EQ(guest.carried.size(), 1u);
            EXPECT_EQ(guest.carried[0].p, start_of(c.entry));
            EXPECT_EQ(f.calls_to(GuestCourse::kLoad).at(0).args[0], guest.matrix_at(0));
            EXPECT_EQ(fl(guest.carried[0].at + 4), 200.0f) << "the probe on the road";
            EXPECT_EQ(guest.stack.size(), 1u);
            EXPECT_EQ(f.u32(kPlayer + 92), 0u);
            EXPECT_EQ(f.u32(kPlayer + 96), 0u);
            EXPECT_EQ(f.u16(kPlayer + 100), c.section);
            EXPECT_EQ(f.u32(kPlayer + 104), 0x5Au);
            // Without a road under it the place is cleared and the stage key
            // never asked.
            if (c.entry == 10) {
                // The same start with the course taken away. The log is cleared first because the
                // run before this one did ask for the stage key, and the hint is set again so that
                // clearing it shows.
                f.calls.clear();
                f.put32(GuestCourse::kGrids, 0);
                f.image32(0x599440, {std::bit_cast<std::uint32_t>(-123.5f)});
                f.put32(kPlayer + 92, 2);
                f.run(0x4A5B90, 0, {kPlayer});
                for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(f.u32(kPlayer + 92 + 4 * i), 0u);
                EXPECT_TRUE(f.calls_to(kAreaKey).empty());
                // Further LAN cases follow this one and need the course back in guest memory.
                guest.place(course);
            }
        } else {
            EXPECT_EQ(f.u32(kPlayer + 96), 0x3F000001u);
        }
    }
}

// Every flag below bit 23 is set, and bit 23, the one LimitedDisplayMovement sets, is clear. None
// of the lower bits may switch the limit on.
TEST_F(GridCarTest, TickWithoutTheLimitBit) {
    f.put32(kPlayer + 4, 0x7FFFFF);
    // The offsets stand group by group, in the order the copies are checked below: +20 holds 0x100
    // to 0x102, +92 holds 0x103 to 0x106, +740 holds 0x107 to 0x109 and +728 holds 0x10A to 0x10C.
    // With consecutive values, a swapped or shifted copy shows.
    const std::uint32_t words[] = {20, 24, 28, 92, 96, 100, 104, 740, 744, 748, 728, 732, 736};
    for (std::uint32_t i = 0; i < 13; ++i) f.put32(kPlayer + words[i], 0x100 + i);
    for (std::uint32_t i = 0; i < 3; ++i) f.memory.put16(kPlayer + 44 + 2 * i, 0x700 + i);
    velocity = {3, 4, 0};
    moved_display = {1, 2, 3};
    f.run(0x4A5C70, 0, {kPlayer});
    // This branch runs kCorrect and kCrash, which do not appear in the log of the limited branch.
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kRouteStep, 0x40F0E0, kAnglesOf, kCorrect, kCrash, kDisplay,
                                                       kWrongWay, kPrevious}));
    // The length and angle routines take vectors, so they are left out of the check that the car
    // is the first argument.
    for (const PcRaceCall& c : f.calls)
        if (c.address != 0x40F0E0 && c.address != kAnglesOf) {
            EXPECT_EQ(c.args[0], kPlayer) << std::hex << c.address;
        }
    // The previous-tick copies, taken before the route step.
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(f.u32(kPlayer + 364 + 4 * i), 0x100 + i);
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(f.u32(kPlayer + 388 + 4 * i), 0x103 + i);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(f.u32(kPlayer + 4148 + 4 * i), 0x107 + i);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(f.u32(kPlayer + 4160 + 4 * i), 0x10A + i);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(f.u16(kPlayer + 380 + 2 * i), 0x700 + i);
    // Speed of the reversed velocity, its integer speed, the travel angles.
    const PcRaceCall len = f.calls_to(0x40F0E0).at(0);
    EXPECT_EQ(vec(len.args[0]), Vec({-3, -4, 0.0f - 0.0f}));
    EXPECT_EQ(f.calls_to(kAnglesOf).at(0).args[1], len.args[0]);
    // The length of (-3, -4, 0) is 5, and the integer speed 18 is 5 x 3.6.
    EXPECT_EQ(fl(kPlayer + 452), 5.0f);
    EXPECT_EQ(f.u32(kPlayer + 500), 18u);
    // Radians become 16-bit angle units by truncation: 0.1 gives 1043 and 0.2 gives 2086.
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(f.u16(kPlayer + 508 + 2 * i),
                  static_cast<std::uint16_t>(static_cast<std::int32_t>(travel[i] * kToAngle)));
    EXPECT_EQ(vec(kPlayer + 728), moved_display);  // not limited
    EXPECT_EQ(f.u16(kPlayer + 44), 0x700u);

    // A standing car: speed 0.0 and integer speed 0.
    velocity = {0, 0, 0};
    f.run(0x4A5C70, 0, {kPlayer});
    // Compared as bits, so a negative zero would fail here.
    EXPECT_EQ(f.u32(kPlayer + 452), 0u);
    EXPECT_EQ(f.u32(kPlayer + 500), 0u);
}

// The display position starts each case at the origin, so the expected vector is both the new
// position and the step taken. A move of 10 at speed 5 keeps its direction and is cut to 5; a move
// of 2 stays 2.
TEST_F(GridCarTest, LimitedDisplayMovement) {
    const float pi = static_cast<float>(std::numbers::pi);
    const struct {
        const char* what;
        Vec moved;
        float yaw, speed;
        Vec want;
    } cases[] = {
        {"at most the speed", {10, 0, 0}, 0.0f, 5, {5, 0, 0}},
        {"a short move kept", {0, 2, 0}, 0.0f, 5, {0, 2, 0}},
        {"negative cosine: held at the previous place", {10, 0, 0}, pi, 5, {0, 0, 0}},
        {"not moved", {0, 0, 0}, 0.0f, 5, {0, 0, 0}},
    };
    // The case without a move still goes through the full run of calls. It must come out as 0: a
    // NaN from a zero length would fail the near comparison.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.calls.clear();
        // Bit 23 alone is enough to select the limited branch.
        f.put32(kPlayer + 4, 0x800000);
        put_vec(kPlayer + 728, {0, 0, 0});
        putf(kPlayer + 744, c.yaw);
        velocity = {0, c.speed, 0};
        moved_display = c.moved;
        f.run(0x4A5C70, 0, {kPlayer});
        EXPECT_EQ(addresses(),
                  (std::vector<std::uint32_t>{kRouteStep, 0x40F0E0, kAnglesOf, 0x40EFA0, 0x40F0E0, 0x449370, 0x40F080,
                                              0x40EF40, kAreaMatrix, 0x409F90, kMatrixAngles, 0x40A010, kDisplay,
                                              kWrongWay, kPrevious}));
        for (std::uint32_t i = 0; i < 3; ++i) EXPECT_NEAR(fl(kPlayer + 728 + 4 * i), c.want[i], 1e-6) << i;
        EXPECT_EQ(arg_f(f.calls_to(0x449370).at(0), 0), c.yaw);
        EXPECT_EQ(f.calls_to(0x409F90).at(0).args[0], 0x7D3190u);
        EXPECT_EQ(f.calls_to(kMatrixAngles).at(0).args[1], 0x7D3190u);
        // The call gets the display position together with the previous-tick copy at +4160, so the
        // step is laid from the old place and not from the one the route step left at +728.
        EXPECT_EQ(f.calls_to(0x40EF40).at(0).args[0], kPlayer + 728);
        EXPECT_EQ(f.calls_to(0x40EF40).at(0).args[1], kPlayer + 4160);
        // The area's angles end up in the car's words at +44: 0.5 gives 5215, and -0.25 gives
        // -2607, stored as 0xF5D1.
        for (std::uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(f.u16(kPlayer + 44 + 2 * i), static_cast<std::uint16_t>(static_cast<std::int32_t>(area[i] * kToAngle)));
    }
}

// ---- Recorded cars --------------------------------------------------------------

constexpr std::uint32_t kRunningEvent = 0x440B80, kEventOf = 0x440B30, kClearSlots = 0x47F1E0, kNothing = 0x49A650;
constexpr std::uint32_t kBind = 0x47F260, kBody = 0x4A69F0, kGround = 0x519300, kStage = 0x44C2C0, kPlay = 0x480220;
constexpr std::uint32_t kPlayAlt = 0x480990, kShadow = 0x46BA20, kEnvironment = 0x46BBC0, kRecordedInit = 0x4AD1F0;
constexpr std::uint32_t kCourseCar = 0x4704A0, kCountdown = 0x49B2D0, kPush = 0x409EF0;

// Event number n goes with slot n - 8, unless a routine takes the slot from the car's index byte
// at +16. The slot picks a record of 4052 bytes, a frame counter and a fast-forward count; event
// 11, for example, uses slot 3 and the record at kRecords + 12156.
class RecordedSetupTest : public CarTest {
protected:
    void SetUp() override {
        CarTest::SetUp();
        vector_library();
        f.block(0x716200, 0x100);
        f.block(0x89B500, 0x100);
        f.block(0x0C400000, 0x100);
        // A guest pointer to the block mapped just above; the two addresses have to agree.
        f.put32(0x89B564, 0x0C400000);
        f.put32(0x799D18, kPlayer);
        // Everything the recorded ticks call, quiet.
        quiet({kPush,    0x40A010, 0x4401D0, 0x40A410, 0x40A3E0, 0x40A440, 0x40A100, 0x487740, 0x40A270,
               0x40A7D0, 0x40A0D0, 0x502C90, 0x4A4010, 0x4A61F0, 0x5170D0, 0x519830, 0x4A1B70, 0x4A1A90,
               0x4A63C0, 0x4A65C0, 0x4A1140, 0x4A1680, 0x4A2400, 0x4A25F0, kDisplay,  kWrongWay, 0x4A45F0,
               0x4A4710, kPrevious, 0x40A060, 0x49EED0, kCountdown, kClearSlots, kNothing, kBind, kGround,
               kCollisions, kShadow, kEnvironment, kRecordedInit, kCourseCar, kAnglesOf});
        f.stand_in(0x4493A0, 0, [](TranslatedFixture&, const PcRaceCall& c) { return st0(c, 0.0); });
        f.stand_in(kRunningEvent, 0, [this](TranslatedFixture&, const PcRaceCall&) { return event; });
        f.stand_in(kEventOf, 0, [this](TranslatedFixture&, const PcRaceCall&) { return event; });
        f.stand_in(kStage, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x33u; });
        f.stand_in(kBuild, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            // Slot 4 differs from the slot the player's event number gives, 8 - 8 = 0, so a test
            // can tell which of the two a routine used.
            fx.put8(c.esi + 16, 4);  // the entry's recorded-car slot
            fx.put32(c.esi + 692, kParams);
            return 0u;
        });
        // The body set-up gives the physical work its wheels again.
        f.stand_in(kBody, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            // The player car's set-up zeroes the whole physical work before this call, so the
            // wheel pointers at +584 would otherwise stay zero for the steps after it.
            for (std::uint32_t w = 0; w < 4; ++w) fx.put32(c.eax + 584 + 4 * w, wheel(w));
            return 0u;
        });
        for (const std::uint32_t a : {kPlay, kPlayAlt})
            f.stand_in(a, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
                // Each playback puts the car at (1, 2, 3), which lets a test see whether the start
                // position was taken after the first frame.
                put_vec(c.args[0] + 20, {1, 2, 3});
                // Once two playbacks are logged, the pending count is rewritten in guest memory
                // while the routine is still looping over it. That reaches the case where 5 steps
                // are asked for and the count drops to 2.
                if (changed_count.has_value() && f.calls_to(kPlay).size() + f.calls_to(kPlayAlt).size() == 2)
                    fx.put32(kFastForward + 4 * ff_slot, *changed_count);
                return 1u;
            });
        f.put32(kPlayer + 692, kParams);
    }
    std::uint32_t ff_slot = 0;
    std::optional<std::uint32_t> changed_count;
    std::uint32_t event = 8;
};

// The counter is read as 41, passed to kPlay as the frame and left at 42, so this set-up goes on
// from where the record stands instead of starting it over.
TEST_F(RecordedSetupTest, PlayerCarOnRecordZero) {
    // 576 words are 2304 bytes, so the last filler is at +2300. The test reads that word at the
    // end to see that the clear covers the full length.
    for (std::uint32_t i = 0; i < 576; ++i) f.put32(kPhys + 4 * i, 0xEEEEEEEE);
    f.put32(kPlayer, 8);
    f.put32(0x841F70 + 4 * 8, 41);  // the same word as slot 0's counter
    f.put8(kPlayer + 19, 9);
    const auto r = f.run(0x4A75F0, 0, {kPlayer});
    EXPECT_EQ(r.removed, 0u);
    expect_log({{kBuild, kAnyEcx, {}},
                {kBody, kPlayer, {}},
                {kGround, kAnyEcx, {kPlayer, kPhys}},
                {kBind, kAnyEcx, {8, 0, 0, kRecords}},
                {kStage, kAnyEcx, {}},
                {kPlay, kAnyEcx, {kPlayer, 0, 41}},
                {kCollisions, kAnyEcx, {kPlayer}},
                {kShadow, kAnyEcx, {kPlayer}},
                {kEnvironment, kAnyEcx, {kPlayer}},
                {kPrevious, kAnyEcx, {kPlayer}}});
    const PcRaceCall build = f.calls.at(0);
    EXPECT_EQ(build.esi, kPlayer);
    EXPECT_EQ(build.edi, 0x82F0F0u);
    EXPECT_EQ(build.eax, 0u);
    EXPECT_EQ(build.ecx, 0u);
    EXPECT_EQ(f.calls.at(1).eax, kPhys);
    EXPECT_EQ(f.u32(kCounters), 42u);  // advanced, never reset
    EXPECT_EQ(f.u8(kPlayer + 19), 0u);
    EXPECT_EQ(f.u32(kPlayer + 104), 0x33u);
    // The start position equals what the first frame's playback wrote to +20, so it must be copied
    // after that call.
    EXPECT_EQ(vec(kPlayer + 3368), Vec({1, 2, 3}));
    EXPECT_EQ(f.u32(kPhys + 4), 0u);  // cleared
    EXPECT_EQ(f.u32(kPhys + 2300), 0u);
}

// The pending count is read again as the steps go. With 5 changed to 2 on the way, the routine
// stops after 2 steps and returns 2. Whatever the case, the count is 0 at the end.
TEST_F(RecordedSetupTest, FastForwardCounts) {
    const struct {
        std::uint32_t routine, event, count;
        std::optional<std::uint32_t> changed;
        std::uint32_t runs;
    } cases[] = {
        {0x4A7B40, 11, 0, {}, 0}, {0x4A7B40, 11, 1, {}, 1}, {0x4A7B40, 11, 5, {}, 5}, {0x4A7B40, 11, 5, 2u, 2},
        {0x4A8720, 8, 5, {}, 5},  {0x4A8720, 10, 5, {}, 5}, {0x4A8720, 10, 0, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.routine << " event " << std::dec << c.event << " count "
                                        << c.count);
        f.calls.clear();
        event = c.event;
        const std::uint32_t s = c.event - 8;
        const std::uint32_t car = work(c.event - 8);
        f.put32(car, c.event);
        f.put32(car + 692, kParams);
        f.put32(kFastForward + 4 * s, c.count);
        f.put32(kCounters + 4 * s, 77);
        // Written after the slot's own counter: for event 8 both lines hit the same word, which
        // then starts at 10 and not at 77.
        f.put32(kCounters, 10);
        ff_slot = s;
        changed_count = c.changed;
        // Neighbouring words with different values show which one is passed. 0x4A7B40 must pass
        // 0x1010 even for slot 3, while 0x4A8720 passes its slot's own word, 0x1416 for slot 2.
        f.put32(0x680C10, 0x1010);
        f.put32(0x680C14 + 4 * s, 0x1414 + s);
        const auto r = f.run(c.routine, 0, {car});
        EXPECT_EQ(r.eax, c.count == 0 ? 0u : c.changed.value_or(c.count));
        EXPECT_EQ(f.u32(kFastForward + 4 * s), 0u);
        const bool player = c.event == 8 || c.routine == 0x4A7B40;
        if (c.routine == 0x4A7B40) {
            // The running event's record and counter, bound to slot 0; the
            // fast-forward steps play on slot 0.
            expect_prefix({{kRunningEvent, kAnyEcx, {}},
                        {kClearSlots, kAnyEcx, {0}},
                        {kNothing, kAnyEcx, {kRecords + 4052 * s, 0x1010}},
                        {kBind, kAnyEcx, {8, 0, 0, kRecords + 4052 * s}}});
            EXPECT_EQ(f.calls_to(kPlay).at(0).args[1], 0u);
            EXPECT_EQ(f.calls_to(kPlay).at(0).args[2], 0u);  // slot s's counter reset, then played
            EXPECT_EQ(f.calls_to(kPush).size(), c.runs);
            // Call 0 is the first frame. The steps after it take slot 0's counter and not slot
            // 3's, so a count of 5 plays frames 10 to 14.
            for (std::size_t i = 1; i < f.calls_to(kPlay).size(); ++i) {
                EXPECT_EQ(f.calls_to(kPlay).at(i).args[1], 0u);
                EXPECT_EQ(f.calls_to(kPlay).at(i).args[2], 10u + (i - 1));
            }
            // The slot's counter went from 77 to 0, and only the first frame advanced it.
            EXPECT_EQ(f.u32(kCounters + 4 * s), 1u);
        } else if (player) {
            // Every step through the second playback.
            expect_prefix({{kEventOf, kAnyEcx, {car}},
                        {kNothing, kAnyEcx, {kRecords, 0x1414}},
                        {kBind, kAnyEcx, {8, 0, 0, kRecords}}});
            EXPECT_EQ(f.calls_to(kPlayAlt).size(), c.runs);
            EXPECT_EQ(f.calls_to(kPlay).size(), 1u);  // the first frame
        } else {
            expect_prefix({{kEventOf, kAnyEcx, {car}},
                        {kNothing, kAnyEcx, {kRecords + 4052 * s, 0x1414 + s}},
                        {kBind, kAnyEcx, {c.event, s, 0, kRecords + 4052 * s}},
                        {kRecordedInit, kAnyEcx, {car}}});
            EXPECT_EQ(f.calls_to(kPlay).size(), c.runs);  // the recorded tick's own playback
            EXPECT_EQ(f.calls_to(kBuild).size(), 0u);
            // The 77 was reset before the steps, so 5 steps leave 5 and a count of 0 leaves 0.
            EXPECT_EQ(f.u32(kCounters + 4 * s), c.runs);
        }
    }
}

// The slot comes from the byte at +16 and not from the event number: event 8 goes to slot 4 and
// event 12 to slot 6, where the numbers would give 0 and 4.
TEST_F(RecordedSetupTest, CarOnTheSlotOfItsIndexByte) {
    // The player car: built, its slot from the construction, played from
    // that slot and fast-forwarded with it in eax.
    event = 8;
    f.put32(kFastForward + 4 * 4, 2);
    f.run(0x4A8870, 0, {kPlayer});
    EXPECT_EQ(f.calls_to(kBind).at(0).args[0], 8u);
    EXPECT_EQ(f.calls_to(kBind).at(0).args[1], 4u);
    EXPECT_EQ(f.calls_to(kBind).at(0).args[3], kRecords + 4052 * 4);
    EXPECT_EQ(f.calls_to(kPlay).at(0).args[1], 4u);
    EXPECT_EQ(f.calls_to(kPlay).at(0).args[2], 0u);
    EXPECT_EQ(f.calls_to(kPush).size(), 2u);
    EXPECT_EQ(f.calls_to(kPlay).at(1).args[1], 4u);  // the tick on slot 4
    EXPECT_EQ(f.u32(kFastForward + 4 * 4), 0u);
    EXPECT_EQ(f.calls_to(kShadow).size(), 1u);

    // Another car: the next creation-queue entry, past the queue's count.
    f.calls.clear();
    event = 12;
    const std::uint32_t car = work(4);
    for (std::uint32_t i = 0; i < 576; ++i) f.put32(kPhys + 4 * i, 0xEEEEEEEE);
    // Queue entries are 16 bytes long. Their bytes do not land in the car in the same order: entry
    // +8 goes to car +17, +12 to +16 and +13 to +18.
    const std::uint32_t entry = kQueue + 16 * 15;
    f.put8(kQueueNext, 15);
    f.put32(entry, 12);
    f.put32(entry + 4, 0x1234);
    f.put8(entry + 8, 7);
    f.put8(entry + 12, 6);
    f.put8(entry + 13, 3);
    // The 1 at +804 must survive and become 5, while the 2 at +808 must be zeroed.
    f.put32(car + 804, 1);
    f.put8(car + 808, 2);
    f.put32(kFastForward + 4 * 6, 3);
    f.run(0x4A8870, 0, {car});
    EXPECT_EQ(f.u32(car), 12u);
    EXPECT_EQ(f.u32(car + 4), 0x1234u);
    EXPECT_EQ(f.u8(car + 16), 6u);
    EXPECT_EQ(f.u8(car + 17), 7u);
    EXPECT_EQ(f.u8(car + 18), 3u);
    EXPECT_EQ(f.u8(kQueueNext), 16u);
    EXPECT_EQ(f.u32(car + 804), 5u);
    EXPECT_EQ(f.u8(car + 808), 0u);
    expect_prefix({{kEventOf, kAnyEcx, {car}},
                {kCourseCar, kAnyEcx, {car}},
                {kBind, kAnyEcx, {12, 6, 0, kRecords + 4052 * 6}},
                {kCollisions, kAnyEcx, {car}},
                {kPlay, kAnyEcx, {car, 6, 0}}});
    // No physical clear, no first frame, no shadow or environment map.
    EXPECT_EQ(f.u32(kPhys + 4), 0xEEEEEEEEu);
    EXPECT_EQ(f.calls_to(kPlay).size(), 3u);
    EXPECT_EQ(f.calls_to(kShadow).size(), 0u);
    EXPECT_EQ(f.calls_to(kEnvironment).size(), 0u);
    EXPECT_EQ(f.u32(kFastForward + 4 * 6), 0u);
}

// ---- Player car rebuild -----------------------------------------------------------

class PlayerRebuildTest : public CarTest {
protected:
    void SetUp() override {
        CarTest::SetUp();
        f.stand_in(0x4A6ED0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 6; ++i) putf(c.args[0] + 728 + 4 * i, -1);
            put_vec(c.args[0] + 20, {7, 8, 9});
            f.memory.put16(kPhys + 650, 0x1111);
            return 0u;
        });
        f.stand_in(0x46F350, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            f.memory.put16(kPhys + 894, 0x2222);
            return 0u;
        });
        f.stand_in(0x49EED0, 0, [this](TranslatedFixture&, const PcRaceCall&) { return kind; });
        // Only the low byte is the flag. With flag 0 the register holds 0x12345600, so a test of
        // the whole register would take it as set.
        f.stand_in(0x49EEE0, 0, [this](TranslatedFixture&, const PcRaceCall&) { return 0x12345600u | flag; });
    }
    std::uint32_t kind = 0, flag = 0;
};

// In state 3 the kind is asked anew for 2, 3 and 4 until one matches, hence 1, 2 or 3 calls, and
// the flag is asked only after a match. A match with flag 0 keeps y 8 and z 9 from the set-up and
// zeroes x; without a match all three are zeroed.
TEST_F(PlayerRebuildTest, StartPointKeptValuesAndClearedState) {
    const struct {
        const char* what;
        std::uint32_t state, kind, flag;
        Vec position;
        std::size_t kind_calls, flag_calls;
    } cases[] = {
        {"state 3, kind 2, flag set", 3, 2, 1, {kFixedX, 0, kFixedZ}, 1, 1},
        {"state 3, kind 3, flag 0", 3, 3, 0, {0, 8, 9}, 2, 1},
        {"state 3, kind 4, flag 0", 3, 4, 0, {0, 8, 9}, 3, 1},
        {"state 3, kind 1", 3, 1, 1, {0, 0, 0}, 3, 0},
        {"state 5", 5, 3, 1, {0, 0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.calls.clear();
        f.put32(kRaceState, c.state);
        kind = c.kind;
        flag = c.flag;
        for (std::uint32_t i = 0; i < 6; ++i) putf(kPlayer + 728 + 4 * i, 0.5f + i);
        f.memory.put16(kPhys + 650, 0xAAAA);
        f.memory.put16(kPhys + 894, 0xBBBB);
        // Starting from all ones shows which flags the rebuild clears: 0xFFFFFFBD lacks bits 1 and
        // 6.
        f.put32(kPlayer + 4, 0xFFFFFFFF);
        for (const std::uint32_t o : {44u, 46u, 48u, 352u, 354u, 2914u, 2916u}) f.memory.put16(kPlayer + o, 0x5555);
        for (const std::uint32_t o : {3344u, 3348u, 3352u, 92u}) f.put32(kPlayer + o, 0x66666666);
        putf(kPlayer + 3364, 4.0f);
        // The words the rebuild sets hold others, so that each write shows,
        // and the word after the start position too.
        put_vec(kPlayer + 20, {-1, -1, -1});
        put_vec(kPlayer + 3368, {-1, -1, -1});
        f.put32(kPlayer + 3380, 0x77777777);
        f.put8(kPlayer + 102, 0x55);
        putf(kPlayer + 768, -1.0f);
        f.put8(kPlayer + 809, 0x55);
        // The snapshot has to come after the seeding and before the run, so that the comparison
        // covers the routine's writes alone.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4A7440, 0, {kPlayer});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(f.calls.at(0).address, 0x4A6ED0u);
        EXPECT_EQ(f.calls.at(1).address, 0x46F350u);
        EXPECT_EQ(f.calls.at(0).args[0], kPlayer);
        EXPECT_EQ(f.calls.at(1).args[0], kPlayer);
        EXPECT_EQ(f.calls_to(0x49EED0).size(), c.kind_calls);
        EXPECT_EQ(f.calls_to(0x49EEE0).size(), c.flag_calls);
        // The position and the start position; the flags, the pose and
        // state words cleared, the place, the clearance, the collision rank
        // and the inflation. The display vectors and front steer angles the
        // set-up overwrote are back as they were.
        test_support::GuestWrites wr;
        for (std::uint32_t i = 0; i < 3; ++i) wr.f32(kPlayer + 20 + 4 * i, c.position[i]).f32(kPlayer + 3368 + 4 * i, c.position[i]);
        wr.u32(kPlayer + 4, 0xFFFFFFBDu);
        for (const std::uint32_t o : {44u, 46u, 48u, 352u, 354u, 2914u, 2916u}) wr.u16(kPlayer + o, 0);
        for (const std::uint32_t o : {3344u, 3348u, 3352u, 92u}) wr.u32(kPlayer + o, 0);
        wr.u8(kPlayer + 102, 3).f32(kPlayer + 768, kClearanceStart).u8(kPlayer + 809, 255).u32(kPlayer + 3364, 0);
        EXPECT_TRUE(diff.wrote(wr));
    }
    // From 0x1C the rebuild adds the bits of 0xA1, which gives 0xBD. Both starts are needed: all
    // ones cannot show a bit being set, and 0x1C cannot show bits 1 and 6 being cleared.
    f.put32(kPlayer + 4, 0x1C);
    f.run(0x4A7440, 0, {kPlayer});
    EXPECT_EQ(f.u32(kPlayer + 4), 0xBDu);
}

// The routine stores three floats through the pointer and returns that pointer. The filler at +12
// and the comparison of all writable memory would catch a fourth word.
TEST_F(CarTest, VectorStore) {
    constexpr std::uint32_t kV = 0x780100;
    f.put32(kV + 12, 0x77777777);  // past the vector
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4A8E70, 0, {kV, bits(1.0f), bits(-2.0f), bits(3.5f)});
    EXPECT_EQ(r.eax, kV);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(kV, 1.0f).f32(kV + 4, -2.0f).f32(kV + 8, 3.5f)));
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test

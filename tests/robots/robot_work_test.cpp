// The robot work routines: defaults, set-character, the control step, the
// display's light, the hand pose test with the driver set-up's sort, the
// seat matrix and its display note, the grip points and the vector helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "robots/robot_work.h"
#include "robots_fixture.h"
#include "support/guest_ranges.h"
#include "runtime/display_rate.h"

namespace {

using namespace velora;
using namespace velora::robots_test;
using platform::kRobotWorks;
using u32 = std::uint32_t;

TEST(RobotWork, CommonInitFillsTheSlotsDefaults) {
    RobotsWorld w;
    const u32 work = kRobotWorks + 3 * 144;
    // A fill that is neither 0 nor 0xFF makes written defaults of either kind show up as changes.
    // Bytes the routine skips, such as +8 to +15 and +80 to +103, must still hold 0x5A.
    std::fill(w.works.begin(), w.works.end(), 0x5A);
    test_support::GuestWrites init;
    // The routine is given only the address, and the fill has wiped the slot's own number, so the
    // 3 has to match (work - kRobotWorks) / 144.
    init.u32(work, 3).u32(work + 4, 0x2800C);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (u32 i = 0; i < 16; ++i) init.f32(work + 16 + 4 * i, identity[i]);
    for (u32 o : {104u, 108u, 112u, 116u}) init.u32(work + o, 0xFFFFFFFF);
    for (u32 o : {120u, 124u, 128u}) init.u32(work + o, 0);
    init.u16(work + 132, 0);  // the tail from +134 is not touched
    init.f32(0x82F5F0 + 3 * 164 + 24, 1.0f);  // the motion work's speed
    const auto diff = test_support::GuestDiff::writable(w.memory);
    platform::race_robot_common_init_487810(*w.ctx, work);
    EXPECT_TRUE(diff.wrote(init));
    EXPECT_TRUE(w.calls.empty());
}

TEST(RobotWork, SetCharacterChoosesTheBoneSetByKind) {
    struct Case {
        u32 kind;
        u32 state;
        u32 offset;
    };
    // Only the low byte of the kind counts, read as signed: 0x103 becomes 3 and takes kind 3's
    // row, while 0xFF becomes -1 and gets offset 48.
    const Case cases[] = {{2, 0, 48},  {3, 1, 64},  {4, 1, 64},  {5, 0, 32},  {10, 0, 32},  {11, 0, 48},
                          {13, 0, 0},  {15, 0, 0},  {16, 0, 80}, {17, 0, 48}, {19, 0, 32},  {20, 0, 48},
                          {0xFF, 0, 48}, {0x103, 1, 64}};
    for (const Case& c : cases) {
        RobotsWorld w;
        const u32 work = kRobotWorks + 2 * 144;
        w.memory.put32(work, 2);
        // The base of the bone sets. The case's offset is added to it, so kind 16 with offset 80
        // must pass 0x70001050 as the first argument and the bare base as the second.
        w.memory.put32(0x84D974, 0x70001000);
        const u32 mw = 0x82F5F0 + 2 * 164;
        const auto diff = test_support::GuestDiff::writable(w.memory);
        EXPECT_EQ(platform::race_robot_set_chara_487c30(*w.ctx, work, c.kind), 1u);
        // The kind as a signed byte, the motion work's slot; the callees are
        // the test's and write nothing.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                   .u32(work + 8, static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int8_t>(c.kind))))
                                   .u32(mw, 2)))
            << c.kind;
        // The order is part of the check: 0x440D50 comes first with the state and 0x440D70 last,
        // around the three others. The assert also guards the indexing into w.calls below.
        ASSERT_EQ(w.callees(), (std::vector<u32>{0x440D50, 0x4F1CF0, 0x514BF0, 0x514F60, 0x440D70})) << c.kind;
        EXPECT_EQ(w.calls[0].args[0], c.state) << c.kind;
        EXPECT_EQ(w.calls[1].ecx, mw);
        EXPECT_EQ(w.calls[1].args[0], 0x70001000 + c.offset) << c.kind;
        EXPECT_EQ(w.calls[1].args[1], 0x70001000u);
        EXPECT_EQ(w.calls[3].args[1], mw);
    }
}

TEST(RobotWork, ModelFlagNamesTenModels) {
    std::vector<u32> flagged;
    // Going on to 39 also proves that numbers above the last flagged model, 24, give zero.
    for (u32 m = 0; m < 40; ++m)
        if (platform::race_robot_model_flag_45b380(m)) flagged.push_back(m);
    EXPECT_EQ(flagged, (std::vector<u32>{2, 3, 5, 8, 9, 12, 15, 17, 18, 24}));
}

TEST(RobotWork, MotionConnectFadesOverTenFramesThenLoops) {
    RobotsWorld w;
    const u32 work = kRobotWorks + 144;
    w.memory.put32(work, 1);
    platform::race_robot_motion_connect_487b70(*w.ctx, work, 0x30005, 0xFFFFFFFF);
    ASSERT_EQ(w.callees(), (std::vector<u32>{0x4F2320, 0x4F1E60}));
    EXPECT_EQ(w.calls[0].ecx, 0x82F5F0u + 164);
    EXPECT_EQ(w.calls[0].count, 3u);
    EXPECT_EQ(w.calls[0].args[0], 0x30005u);
    // Arguments are raw 32-bit words, so floats are compared by their bits: 10.0f is 0x41200000.
    EXPECT_EQ(w.calls[0].args[1], bits_of(0.0f));
    EXPECT_EQ(w.calls[0].args[2], bits_of(10.0f));
    EXPECT_EQ(w.calls[1].args[0], 0xFFFFFFFFu);
}

TEST(RobotWork, ControlStepsMotionChainsHistoryAndCounter) {
    struct Case {
        const char* what;
        u32 flags;
        u32 chains_off;  // word 0x85A714
        std::vector<u32> callees;
    };
    // 0x3800C is 0x2800C with 0x10000 added, and that bit alone stops the whole step. The word at
    // 0x85A714 only drops the call to 0x515040.
    const Case cases[] = {
        {"running", 0x2800C, 0, {0x4F2520, 0x515040, 0x5147D0}},
        {"chains off", 0x0800C, 1, {0x4F2520, 0x5147D0}},
        {"held", 0x3800C, 0, {}},
    };
    for (const Case& c : cases) {
        RobotsWorld w;
        const u32 work = kRobotWorks;
        w.memory.put32(work + 4, c.flags);
        w.memory.put32(0x85A714, c.chains_off);
        // Gives each field its own number: the matrix's translation at +64 holds 1, 2, 3, its last
        // element at +76 holds 4, and the previous position at +80 holds 5, 6, 7.
        for (u32 i = 0; i < 9; ++i) w.memory.putf(work + 64 + 4 * i, static_cast<float>(i + 1));
        w.memory.put32(work + 104, 0xA5A5A5A5);  // the word after the history
        const auto diff = test_support::GuestDiff::writable(w.memory);
        platform::race_robot_control_488450(*w.ctx, work);
        EXPECT_EQ(w.callees(), c.callees) << c.what;
        if (c.callees.empty()) {
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << c.what;  // held: nothing moves
            continue;
        }
        EXPECT_EQ(w.calls[0].ecx, 0x82F5F0u) << c.what;
        test_support::GuestWrites step;
        // The 0x20000 bit lasts for one step: 0x2800C becomes 0x800C, and a work without it keeps
        // its flags word unwritten.
        if ((c.flags & 0x20000u) != 0) step.u32(work + 4, c.flags & ~0x20000u);
        // Two frames back takes the old previous position, previous the current.
        for (u32 i = 0; i < 3; ++i) {
            // 5, 6, 7 move from +80 to +92 before 1, 2, 3 move from +64 to +80. In the other order
            // both places would end up with 1, 2, 3.
            step.f32(work + 92 + 4 * i, static_cast<float>(i + 5));
            step.f32(work + 80 + 4 * i, static_cast<float>(i + 1));
        }
        EXPECT_TRUE(diff.wrote(step)) << c.what;
    }
}

TEST(RobotWork, DisplayScalesTheLightAndPutsItBackBitForBit) {
    // A scale of 0 wipes the colours, so they can only come back from a saved copy, not by
    // dividing the scale out again.
    for (float scale : {0.5f, 0.0f, 3.0f}) {
        RobotsWorld w;
        // The NaN never compares equal to itself as a float, so the restored light is compared as
        // words, which also catches a changed payload.
        const u32 diffuse[4] = {bits_of(0.7f), bits_of(-0.3f), 0x7FC01234 /* a NaN with payload */, 0xDEADBEEF};
        for (u32 i = 0; i < 4; ++i) w.memory.put32(RobotsWorld::kLight + 8 + 4 * i, diffuse[i]);
        w.memory.putf(RobotsWorld::kCar + 88, scale);
        std::vector<float> seen;
        // The scaled light exists only while 0x514E60 runs, so it is sampled from inside that
        // call; afterwards memory looks as if nothing had happened.
        w.answers[0x514E60] = [&](const PcRaceCall&) {
            for (u32 i = 0; i < 3; ++i) seen.push_back(w.memory.f32(RobotsWorld::kLight + 8 + 4 * i));
            return 0u;
        };
        const auto diff = test_support::GuestDiff::writable(w.memory);
        platform::race_robot_display_487880(*w.ctx, kRobotWorks);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << scale;  // the light put back, nothing else
        EXPECT_EQ(w.callees(), (std::vector<u32>{0x4082B0, 0x40D840, 0x514E60, 0x40D840}));
        EXPECT_EQ(w.calls[0].args[0], 2u);
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0], 0.7f * scale);
        EXPECT_EQ(seen[1], -0.3f * scale);
        EXPECT_TRUE(std::isnan(seen[2]));
        for (u32 i = 0; i < 4; ++i) EXPECT_EQ(w.memory.u32(RobotsWorld::kLight + 8 + 4 * i), diffuse[i]) << scale;
    }
}

TEST(RobotWork, SortedHandTableFindsItsFirstAndLastEntries) {
    RobotsWorld w;
    std::mt19937 random(7);
    std::vector<u32> table(34);
    for (u32& v : table) v = random() % 0x80000;
    table[5] = 0xFFFFFFF0;  // above every signed comparison's reach
    for (u32 i = 0; i < 34; ++i) w.memory.put32(platform::kRobotHandTable + 4 * i, table[i]);
    w.memory.put32(platform::kRobotHandTable + 4 * 34, 0x12345678);  // the word past the table
    platform::pc_crt_qsort_580cb0(w.memory, platform::kRobotHandTable, 34, 4);
    // Sorting u32 values is unsigned, so 0xFFFFFFF0 must come last. A signed order would take it
    // as -16 and put it first.
    std::sort(table.begin(), table.end());
    for (u32 i = 0; i < 34; ++i) ASSERT_EQ(w.memory.u32(platform::kRobotHandTable + 4 * i), table[i]) << i;
    EXPECT_EQ(platform::race_robot_hand_motion_487940(w.memory, table.front()), 1u);
    EXPECT_EQ(platform::race_robot_hand_motion_487940(w.memory, table.back()), 1u);
    EXPECT_EQ(platform::race_robot_hand_motion_487940(w.memory, table[17]), 1u);
    // Three misses: 0x80001 is above the random entries but below 0xFFFFFFF0, 0x12345678 is the
    // word right after the table, and 0xFFFFFFFF is above the largest entry.
    EXPECT_EQ(platform::race_robot_hand_motion_487940(w.memory, 0x80001), 0u);
    EXPECT_EQ(platform::race_robot_hand_motion_487940(w.memory, 0x12345678), 0u);
    EXPECT_EQ(platform::race_robot_hand_motion_487940(w.memory, 0xFFFFFFFF), 0u);
}

TEST(RobotWork, GuestQuicksortAgreesWithStdSortOnKeys) {
    std::mt19937 random(11);
    for (u32 width : {4u, 8u, 12u, 20u}) {
        for (u32 count : {0u, 1u, 2u, 7u, 8u, 9u, 33u, 200u, 1000u}) {
            // The 4 spare bytes keep the buffer from being empty when count is 0.
            std::vector<std::uint8_t> bytes(width * count + 4);
            PcRaceMemory memory;
            memory.map(0x100000, bytes.data(), bytes.size());
            std::vector<u32> keys;
            for (u32 i = 0; i < count; ++i) {
                const u32 key = (i % 3 == 0) ? random() % 5 : random();  // many equal keys too
                keys.push_back(key);
                memory.put32(0x100000 + width * i, key);
                // The rest of an element is derived from its key, so it can be checked after the
                // sort without knowing where the element came from. Equal keys have equal bytes,
                // so their order among themselves does not matter.
                for (u32 b = 4; b < width; ++b) memory.put8(0x100000 + width * i + b, static_cast<std::uint8_t>(key + b));
            }
            platform::pc_crt_qsort_580cb0(memory, 0x100000, count, width);
            std::sort(keys.begin(), keys.end());
            for (u32 i = 0; i < count; ++i) {
                const u32 at = 0x100000 + width * i;
                ASSERT_EQ(memory.u32(at), keys[i]) << width << " " << count << " " << i;
                for (u32 b = 4; b < width; ++b)
                    ASSERT_EQ(memory.u8(at + b), static_cast<std::uint8_t>(keys[i] + b)) << "elements move whole";
            }
        }
    }
}

// The display rate outlives a single test, so the fixture sets 60 on both sides and a test that
// raises it to 144 does not affect the next one.
class SeatMatrix : public ::testing::Test {
protected:
    void SetUp() override { enhancements::set_display_rate(60); }
    void TearDown() override {
        enhancements::display_before_tick();
        enhancements::set_display_rate(60);
    }
};

TEST_F(SeatMatrix, PlacesTheOccupantOnItsSeatWithTheBounce) {
    struct Case {
        const char* what;
        u32 seat;
        u32 bounce_enabled;
        std::uint8_t car_flags;
        std::array<float, 3> expected;
    };
    // Car at (100, 5, -20), turned 90 degrees about y by its attitude; seat
    // positions (0.5, 0.8, -0.25) and (-0.5, 0.75, -0.25); counter 3.
    const Case cases[] = {
        {"driver", 0, 0, 1, {100.0f - 0.25f, 5.0f + 0.8f, -20.0f - 0.5f}},
        {"passenger", 1, 0, 1, {100.0f - 0.25f, 5.0f + 0.75f, -20.0f + 0.5f}},
        {"bounce", 0, 1, 1, {100.0f - 0.25f, 5.0f + (0.1f + 0.8f), -20.0f - 0.5f}},
        {"bounce without the flag", 0, 1, 0, {100.0f - 0.25f, 5.0f + 0.8f, -20.0f - 0.5f}},
    };
    for (const Case& c : cases) {
        RobotsWorld w;
        w.put_matrix(RobotsWorld::kCar + 176, translation(100, 5, -20));
        // Vectors multiply from the left: the driver's seat (0.5, 0.8, -0.25) turns into (-0.25,
        // 0.8, -0.5), and adding the car's position gives (99.75, 5.8, -20.5).
        w.put_matrix(RobotsWorld::kCar + 240, {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1});
        w.memory.put8(RobotsWorld::kCar + 17, 6);
        w.memory.put8(RobotsWorld::kCar + 4, c.car_flags);
        w.memory.put32(RobotsWorld::kCar + 3352, 3);
        // The bounce needs this word and the car's byte at +4 together. With both set, y is 5.9;
        // with the byte at 0 it stays 5.8.
        w.memory.put32(0x7F94C0, c.bounce_enabled);
        w.memory.putf(RobotsWorld::kModel + 264, 0.5f);
        w.memory.putf(RobotsWorld::kModel + 268, 0.8f);
        w.memory.putf(RobotsWorld::kModel + 272, -0.25f);
        // The second seat's position starts 16 bytes after the first, at +280.
        w.memory.putf(RobotsWorld::kModel + 280, -0.5f);
        w.memory.putf(RobotsWorld::kModel + 284, 0.75f);
        w.memory.putf(RobotsWorld::kModel + 288, -0.25f);
        const auto depth = w.stack.depth;
        platform::race_robot_driver_matrix_488af0(*w.ctx, kRobotWorks, c.seat, RobotsWorld::kCar);
        const auto m = w.matrix(kRobotWorks + 16);
        EXPECT_FLOAT_EQ(m[12], c.expected[0]) << c.what;
        EXPECT_FLOAT_EQ(m[13], c.expected[1]) << c.what;
        EXPECT_FLOAT_EQ(m[14], c.expected[2]) << c.what;
        EXPECT_EQ(m[2], -1.0f) << c.what;
        // Whatever the routine pushes on the matrix stack it must pop again.
        EXPECT_EQ(w.stack.depth, depth) << c.what;
    }
}

TEST_F(SeatMatrix, NotesTheDisplayOnlyAboveSixtyAndRestoresExactly) {
    for (unsigned rate : {60u, 144u}) {
        enhancements::set_display_rate(rate);
        RobotsWorld w;
        w.put_matrix(RobotsWorld::kCar + 176, translation(1, 2, 3));
        // A zero translation is the identity, so the car is not turned and the tick's matrix is
        // just a move to (1.5, 2, 3).
        w.put_matrix(RobotsWorld::kCar + 240, translation(0, 0, 0));
        w.memory.putf(RobotsWorld::kModel + 264, 0.5f);
        platform::race_robot_driver_matrix_488af0(*w.ctx, kRobotWorks, 0, RobotsWorld::kCar);
        const auto tick = w.matrix(kRobotWorks + 16);
        // The car moves before the display (its own note blends it); the
        // run's map is gone by then.
        w.put_matrix(RobotsWorld::kCar + 176, translation(11, 2, 3));
        w.memory = PcRaceMemory{};
        enhancements::display_after_ticks(0.5f, 1);
        std::array<float, 16> shown;
        // Read from the host bytes of slot 0, because w.memory has no ranges left to read through.
        std::memcpy(shown.data(), w.works.data() + 16, 64);
        if (rate <= 60) {
            EXPECT_EQ(shown, tick) << "no note at 60 Hz";
        } else {
            // The matrix is worked out again from the moved car, 11 + 0.5, and is not a halfway
            // blend of 1.5 and 11.5, which would give 6.5.
            EXPECT_EQ(shown, translation(11.5f, 2, 3));
        }
        // The shown matrix must not leak into the next tick, so this call brings back the tick's
        // own values, compared exactly.
        enhancements::display_before_tick();
        std::array<float, 16> after;
        std::memcpy(after.data(), w.works.data() + 16, 64);
        EXPECT_EQ(after, tick) << rate;
    }
}

TEST(RobotWork, GripPointsSitOnTheTurnedWheel) {
    struct Case {
        float angle;
        float tilt;
    };
    for (const Case& c : {Case{0.0f, 0.0f}, Case{1.5707964f, 0.0f}, Case{0.3f, 0.4f}}) {
        RobotsWorld w;
        w.memory.put8(RobotsWorld::kCar + 17, 0);
        w.memory.putf(RobotsWorld::kModel + 76, 0.3f);
        w.memory.putf(RobotsWorld::kModel + 80, 0.6f);
        w.memory.putf(RobotsWorld::kModel + 84, 0.2f);
        w.memory.putf(RobotsWorld::kModel + 88, c.tilt);
        w.memory.putf(RobotsWorld::kModel + 92, 0.16f);
        // Each result is three floats, 12 bytes, so the two outputs, 20 bytes apart, do not
        // overlap.
        const u32 left = RobotsWorld::kModel + 400, right = RobotsWorld::kModel + 420;
        platform::race_char_grip_46bc30(*w.ctx, RobotsWorld::kCar, c.angle, left, right);
        EXPECT_EQ(w.stack.depth, 0);
        // The wheel's points: radius 0.2 at 18 and 162 degrees, turned by the
        // angle about z, tilted about x, then moved to the wheel's centre.
        for (auto [at, base] : {std::pair{left, 0.31415927}, std::pair{right, 2.8274336}}) {
            const double t = 0.2, a = base + c.angle;
            // With no angle or tilt the left point is 0.2 * cos 18 = 0.190 across and 0.062 up,
            // which gives about (0.490, 0.662, 0.25). The angle is applied before the tilt, which
            // then splits the height between y and z.
            const double x = t * std::cos(a), y0 = t * std::sin(a);
            const double y = y0 * std::cos(c.tilt), z = y0 * std::sin(c.tilt);
            EXPECT_NEAR(w.memory.f32(at), 0.3 + x, 2e-6) << c.angle;
            EXPECT_NEAR(w.memory.f32(at + 4), 0.6 + y, 2e-6) << c.angle;
            EXPECT_NEAR(w.memory.f32(at + 8), 0.25 + z, 2e-6) << c.angle;
        }
    }
}

TEST(RobotWork, PortHelpersRoundEachStep) {
    using driving::CourseProbe;
    using platform::robots_detail::Port;
    EXPECT_EQ(Port::length({3, 4, 12}, {0, 0, 0}), 13.0f);
    EXPECT_EQ(Port::dot({1, 2, 3}, {4, 5, 6}), 32.0f);
    // 2^24 + 1 is not a single: the sum order decides where it rounds.
    EXPECT_EQ(Port::dot({1, 1, 16777216.0f}, {1, 1, 1}), 16777216.0f);
    // y and z are added first, then x. Here 1 + 1 = 2 joins 2^24 whole, while in the line above
    // each 1 meets 2^24 on its own and is rounded away.
    EXPECT_EQ(Port::dot({16777216.0f, 1, 1}, {1, 1, 1}), 16777216.0f + 2.0f);
    RobotsWorld w;
    // With no service set, a call must throw std::logic_error with this exact text; returning
    // normally counts as a failure.
    w.ctx->service = nullptr;
    try {
        Port::call(*w.ctx, 0x4F2520, {});
        ADD_FAILURE();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "race robots: no service for PC call");
    }
}

}  // namespace

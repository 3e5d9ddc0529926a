// The car work after the physics: the copy from the physical work, the car
// camera, the averages and histories, the body display matrix, the heading
// limit and the displayed steering. Values the x87 sequences decide are
// hex-float goldens.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "race_core/car_display.h"
#include "tests/race_core/car_records.h"
#include "tests/support/thrown.h"

namespace velora::test_race_core {
namespace {

using namespace driving;
using test_support::GuestWrites;
using test_support::thrown;

// Widening a float to double is exact and %a prints the value without decimal rounding, so
// comparing two of these strings compares the floats bit for bit. It also tells -0 from 0, which
// EXPECT_EQ on floats does not.
std::string hex(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%a", static_cast<double>(v));
    return text;
}

// Room for eight 64-byte matrices. The arena is declared first so that it is zeroed before the
// stack is built on it, and the stack is given a pointer into this same object, so the object has
// to stay in place while the stack is used.
struct Stack {
    std::array<std::uint8_t, 64 * 8> arena{};
    PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 8};
};

// The baseline for the copy tests: an unrotated body at (10, 2, -5), an offset of 0.5 up at +544
// and a speed factor of 1. A test changes the fields it is about and then calls run().
struct Copy {
    CarWork car;
    PhysicalWork physical;
    Parameters params;
    Stack s;
    Copy() {
        // Four rows of four floats from +16, the position in the last row. The offset's 0.5 comes
        // off the height, so the car ends at y = 2 - 0.5 = 1.5 while x and z pass through.
        const float body[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 2, -5, 1};
        for (int k = 0; k < 16; ++k) physical.putf(16 + 4 * k, body[k]);
        physical.vec(544, 0.0f, 0.5f, 0.0f);
        physical.vec(1576, 0.0f, 1.0f, 0.0f);
        params.putf(9272, 1.0f);
    }
    // The wheel views look into the physical record itself, so values a test puts through
    // physical.wheel(k) before the call are what the copy reads.
    void run() {
        const Bytes wheels[4] = {physical.wheel(0), physical.wheel(1), physical.wheel(2), physical.wheel(3)};
        copy_car_work_4a1140(car.view(), physical.view(), params.view(), wheels, s.stack);
    }
};

TEST(CopyCarWork, MovingCarTakesPositionAnglesAndSpeeds) {
    Copy c;
    c.physical.vec(92, 60.2f, 3.0f, 0.0f);  // the vertical part does not count as speed
    // The speed of the frame before. The copy moves it to +376, puts the new speed at +452 and the
    // difference at +456: 0.99999994 - 0.5 = 0.49999994.
    c.car.putf(452, 0.5f);
    c.car.putf(684, 1.0f);
    for (int k = 0; k < 4; ++k) {
        const Bytes w = c.physical.wheel(k);
        w.putf(8, 2.0f);
        // Wheel 3 alone has a small limit. Wheel 2 shows the uncapped travel, 0.5 + (2 - 1) = 1.5,
        // with the 1.0 from +1292; for wheel 3 the same difference of 1 is cut to 0.25, which
        // gives 0.75.
        w.putf(40, k == 3 ? 0.25f : 9.0f);
        w.put32(16, 0x100 + k);
        // A different bit for each wheel: the combined word at +580 is 1 + 2 + 4 + 8 = 15, so a
        // wheel left out or taken twice would show.
        w.put32(20, 1u << k);
    }
    c.params.putf(1216, 0.5f);
    c.params.putf(1292, 1.0f);
    c.run();
    EXPECT_EQ(c.car.f32(20), 10.0f);
    EXPECT_EQ(c.car.f32(24), 1.5f);
    EXPECT_EQ(c.car.f32(28), -5.0f);
    EXPECT_EQ(c.car.u16(44), 0);
    EXPECT_EQ(c.car.u16(46), 0);
    EXPECT_EQ(c.car.u16(48), 0);
    EXPECT_EQ(hex(c.car.f32(32)), "0x1.fffffep-1");  // 0.016611295 is just below 1 / 60.2
    EXPECT_EQ(hex(c.car.f32(452)), "0x1.fffffep-1");
    EXPECT_EQ(c.car.f32(376), 0.5f);
    EXPECT_EQ(hex(c.car.f32(456)), "0x1.fffffcp-2");
    // The whole number at +500 comes from the unscaled speed, 216.7 cut to 216. The float at +504
    // is the scaled one, 216.7 * 1.010101 = 218.9.
    EXPECT_EQ(c.car.u32(500), 216u);
    EXPECT_EQ(hex(c.car.f32(504)), "0x1.b5d172p+7");
    EXPECT_EQ(hex(c.car.f32(684)), "0x1.00418ap+0");
    EXPECT_EQ(c.car.u16(352), 0xC001);  // along +x: -16383.9997 truncated
    EXPECT_EQ(c.car.f32(308), 2.0f);    // 0.5 + (2 - 0.5)
    EXPECT_EQ(c.car.f32(308 + 24), 1.5f);
    EXPECT_EQ(c.car.f32(308 + 36), 0.75f);  // capped at the wheel's +40
    EXPECT_EQ(c.car.u32(580), 15u);
    EXPECT_EQ(c.car.u32(564 + 8), 0x102u);
    EXPECT_EQ(c.car.u32(588 + 12), 8u);
}

// The displayed speed of the car moving one unit a frame (216.7 km/h by
// the factor at +9272): scaled by 1.010101 below 300 unless +8360 is set,
// and kept within 0..300 after the scaling.
TEST(CopyCarWork, TheDisplayedSpeedIsScaledAndKeptWithin300) {
    struct Case {
        const char* what;
        float factor, flag;
        float low, high;  // the displayed speed lies within
    };
    // The factor 1.38 gives 299.1, which is below 300 and so is scaled to 302.1 and then cut to
    // 300. The factor 1.4 gives 303.4, which is not below 300, so neither the scaling nor the cap
    // touches it and the display may pass 300.
    const Case cases[] = {
        {"scaled", 1.0f, 0.0f, 218.8f, 219.0f},
        {"not scaled under +8360", 1.0f, 1.0f, 216.6f, 216.8f},
        {"a negative factor: 0", -1.0f, 0.0f, 0.0f, 0.0f},
        {"just below 300, scaled past it: 300", 1.38f, 0.0f, 300.0f, 300.0f},
        {"300 and more: as it is", 1.4f, 0.0f, 303.3f, 303.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Copy c;
        c.physical.vec(92, 60.2f, 0.0f, 0.0f);
        c.params.putf(9272, k.factor);
        c.params.putf(8360, k.flag);
        c.run();
        EXPECT_GE(c.car.f32(504), k.low);
        EXPECT_LE(c.car.f32(504), k.high);
    }
}

TEST(CopyCarWork, SlowCarHeadsAlongTheBodyAndHeldCarKeepsItsPose) {
    // The velocity points along +x, which gave the heading 0xC001 in the fast case. At this speed
    // the heading is 0 instead, so it was taken from the body and not from the velocity.
    Copy slow;
    slow.physical.vec(92, 0.6f, 0.0f, 0.0f);  // 0.00997 a frame
    slow.run();
    EXPECT_EQ(slow.car.u16(352), 0);  // the body's -z axis

    Copy held;
    // The value 8 at +4 holds the car: its own angles and position win over the physical ones, the
    // physical velocity is cleared, and the heading at +352 becomes the car's yaw from +46.
    held.car.put32(4, 8);
    held.car.put16(46, 0x4000);
    held.car.put16(44, 0x0100);
    held.car.put16(48, 0xFF00);
    held.physical.vec(92, 60.2f, 0.0f, 0.0f);
    held.car.vec(20, 7.0f, 7.0f, 7.0f);
    held.run();
    EXPECT_EQ(held.car.u16(46), 0x4000);
    EXPECT_EQ(held.car.u16(44), 0x0100);
    EXPECT_EQ(held.car.u16(48), 0xFF00);
    EXPECT_EQ(held.car.f32(20), 7.0f);  // the position stays
    EXPECT_EQ(held.physical.f32(92), 0.0f);
    EXPECT_EQ(held.car.f32(32), 0.0f);
    EXPECT_EQ(held.car.u16(352), 0x4000);
    // The matrix is rebuilt from the car's angles. 0x0100 is 1.40625 degrees, with sine 0.02454
    // and cosine 0.99970; after the quarter turn the first element is minus the sine squared,
    // -0.000602, and the third is minus the cosine.
    EXPECT_EQ(hex(held.car.f32(112)), "-0x1.3bc97p-11");  // turned a quarter about y
    EXPECT_EQ(hex(held.car.f32(120)), "-0x1.ffd886p-1");
}

TEST(CopyCarWork, ShortOrMissingViewsRaiseBeforeWriting) {
    Copy c;
    c.car.putf(452, 3.0f);
    // One byte short: the float at the wheel's +40 needs 44 bytes. It is the last wheel, so the
    // three before it are sound, and the 3.0 at +452 must still survive, since the sizes are
    // checked before the speed is stored.
    Record wheel(43);
    const Bytes wheels[4] = {c.physical.wheel(0), c.physical.wheel(1), c.physical.wheel(2), wheel.view()};
    EXPECT_THROW(copy_car_work_4a1140(c.car.view(), c.physical.view(), c.params.view(), wheels, c.s.stack),
                 std::out_of_range);
    EXPECT_EQ(thrown<std::invalid_argument>([&] {
                  copy_car_work_4a1140(c.car.view(), Bytes(), c.params.view(), wheels, c.s.stack);
              }),
              "null byte view");
    EXPECT_EQ(c.car.f32(452), 3.0f);
}

TEST(CarCamera, AtRestFollowsTheReferenceAndMovingOnlyTheVelocity) {
    const struct Row {
        const char* name;
        float vx;
        std::uint16_t yaw, roll, pitch;
    } rows[] = {
        {"at rest", 0.0f, 0x7FFF, 0, 0},
        {"|q| = 0.015", 0.015f, 0xA001, 0, 0},  // halfway to the reference
        {"fast", 1.0f, 0xA001, 0, 0},
    };
    for (const auto& r : rows) {
        CarWork car;
        PhysicalWork physical;
        Stack s;
        physical.vec(1576, 0.0f, 1.0f, 0.0f);
        car.vec(144, 0.0f, 0.0f, -1.0f);
        car.vec(32, r.vx, 0.0f, 0.0f);
        car.put16(352, 0x1000);
        car.put16(46, 0x3000);
        // The camera's angles hold a pattern, so their zeros show.
        for (std::uint32_t at = 508; at < 514; ++at) car.put8(at, 0xA5);
        // The watches are taken after the setup, so they report what the call alone changed. The
        // drift angle wraps in 16 bits: 0x1000 - 0x3000 = -0x2000, stored as 0xE000.
        const auto d = watch(car), dp = watch(physical);
        set_car_camera_4a1680(car.view(), physical.view(), s.stack);
        // The angles, and the drift angle 0x1000 - 0x3000.
        EXPECT_TRUE(d.wrote(GuestWrites().u16(510, r.yaw).u16(512, r.roll).u16(508, r.pitch).u16(354, 0xE000)))
            << r.name;
        EXPECT_TRUE(dp.wrote(GuestWrites())) << r.name;
    }
}

TEST(VibrationHistory, ShiftsAndAveragesThePlayersSlot) {
    // Three slots of 30 floats, 120 bytes each. Ids start at 8, so car 9 owns the bytes from 120
    // to 239.
    Record history(3 * 120);
    for (int k = 0; k < 30; ++k) history.putf(120 + 4 * k, static_cast<float>(k));
    CarWork car;
    car.put32(0, 9);
    car.put32(4, 1);
    // The change enters the history times 1000, as 30. The oldest entry, 29, drops out, so the sum
    // is 406 + 30 = 436 and the mean 436 / 30 = 14.533.
    car.putf(456, 0.03f);
    {
        const auto d = watch(car), dh = watch(history);
        calc_vibrate_matrix_4a2d70(car.view(), history.view());
        EXPECT_TRUE(d.wrote(GuestWrites().f32(460, 0x1.d11112p+3f)));  // (0 + ... + 28 + 30) / 30
        // Slot 1 (car 9): the newest entry 30, each other one place up;
        // the other slots untouched.
        GuestWrites entries;
        entries.f32(120, 30.0f);
        for (int k = 1; k < 30; ++k) entries.f32(120 + 4 * k, static_cast<float>(k - 1));
        EXPECT_TRUE(dh.wrote(entries));
    }

    CarWork seven;
    seven.put32(0, 7);
    seven.put32(4, 1);
    EXPECT_EQ(thrown<std::out_of_range>([&] { calc_vibrate_matrix_4a2d70(seven.view(), history.view()); }),
              "CalcVibrateMatrix car id below history base");
    CarWork far;
    far.put32(0, 11);  // slot 3 lies past the history
    far.put32(4, 1);
    EXPECT_THROW(calc_vibrate_matrix_4a2d70(far.view(), history.view()), std::out_of_range);
    // The same id 7 that raised above, but with bit 0 of +4 clear: the player test comes before
    // the id is turned into a slot, so nothing is raised.
    CarWork other;
    other.put32(0, 7);
    calc_vibrate_matrix_4a2d70(other.view(), history.view());  // not the player's: nothing
}

TEST(BodyDisplayMatrix, BouncePhasePitchAndRoll) {
    const struct Row {
        const char* name;
        std::int32_t speed;
        float phase;
        float mean_change;
        std::uint32_t flags, mode;
        float want_phase;
        std::string lift, m0, m5;
    } rows[] = {
        {"slow, no bounce", 100, 250.0f, 0.0f, 1, 0, 250.0f, "0x0p+0", "0x1p+0", "0x1p+0"},
        {"phase wraps to 0", 600, 254.0f, 0.0f, 1, 0, 0.0f, "0x1p+1", "0x1p+0", "0x1p+0"},
        {"phase below the wrap", 600, 250.0f, 0.0f, 1, 0, 254.0f, "0x1.d4834p-4", "0x1p+0", "0x1p+0"},
        {"NaN mean change", 200, 0.0f, std::nanf(""), 1, 0, 1.0f, "0x1.20a7d8p+1", "0x1p+0", "0x1.ffc84p-1"},
        {"other car rolls", 0, 0.0f, 0.0f, 0, 0, 0.0f, "0x0p+0", "0x1.c38b2ep-1", "0x1.c38b2ep-1"},
        {"player in body mode 3 rolls", 0, 0.0f, 0.0f, 1, 3, 0.0f, "0x0p+0", "0x1.c38b2ep-1", "0x1.c38b2ep-1"},
    };
    // The phase moves by 4 at speed 600 and by 1 at speed 200. 250 + 4 = 254 is kept, while 254 +
    // 4 = 258 restarts at 0 and not at the remainder 2. At phase 0 the lift is the full 2.0 from
    // +780.
    for (const auto& r : rows) {
        CarWork car;
        Stack s;
        car.put32(4, r.flags);
        car.put32(500, static_cast<std::uint32_t>(r.speed));
        car.putf(784, r.phase);
        car.putf(780, 2.0f);
        car.putf(460, r.mean_change);
        car.put16(3380, 0x1000);
        PcCheckReverseInputs in;
        const float words[4] = {-0.1f, 0.05f, 0.5f, 0.4f};
        // The words carry the floats' bit patterns, so they are copied as bytes; an assignment
        // could convert the values instead.
        for (int k = 0; k < 4; ++k) std::memcpy(&in.words[k], &words[k], 4);
        in.random = 0x4000;
        in.reverse_word = r.mode;
        check_reverse_car_4a2910(car.view(), in, s.stack);
        EXPECT_EQ(car.f32(784), r.want_phase) << r.name;
        EXPECT_EQ(hex(car.f32(240 + 52)), r.lift) << r.name;
        // Elements 0 and 5 tell the turns apart. A pitch lowers element 5 alone, as in the NaN
        // row; a roll lowers both alike, here to 0.8819, the cosine of 28.125 degrees.
        EXPECT_EQ(hex(car.f32(240)), r.m0) << r.name;
        EXPECT_EQ(hex(car.f32(240 + 20)), r.m5) << r.name;
    }
}

TEST(HeadingLimit, AtTheLimitNothingChangesAndBeyondTheVelocityTurns) {
    for (int beyond : {0, 1}) {
        CarWork car;
        Stack s;
        car.put16(3408, 5);
        car.put16(3404, 0);
        // The limit shrinks by 32 for each count at +3408: 0x3800 - 160 = 0x3760 with a count of
        // 5. A heading equal to it is still within; one unit more is beyond.
        const std::int32_t limit = 0x3800 - 32 * 5;
        car.put16(352, static_cast<std::uint16_t>(limit + beyond));
        car.put16(46, static_cast<std::uint16_t>(limit + 0x100));
        car.vec(32, -1.0f, 0.0f, 0.0f);
        const float unit[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
        for (int k = 0; k < 11; ++k) car.putf(112 + 4 * k, unit[k]);
        const auto d = watch(car);
        calc_light_rate_4a3d40(car.view(), s.stack);
        if (!beyond) {
            EXPECT_TRUE(d.wrote(GuestWrites().u16(3408, 0)));  // the counter alone
        } else {
            // The counter up, the velocity turned in the ground plane, and the
            // body turned back about y by 0x100: its rows' x and z parts.
            EXPECT_EQ(hex(car.f32(112)), "0x1.ffd886p-1");
            // A turn about y leaves the diagonal pair equal and the other pair opposite in sign.
            // The velocity keeps its length too: 0.99860 and 0.05290 squared add up to 1.
            EXPECT_EQ(car.f32(152), car.f32(112));
            EXPECT_EQ(car.f32(144), -car.f32(120));
            EXPECT_TRUE(d.wrote(GuestWrites()
                                    .u16(3408, 6)
                                    .f32(32, -0x1.ff487ep-1f)
                                    .f32(40, -0x1.b1565cp-5f)
                                    .f32(112, 0x1.ffd886p-1f)
                                    .f32(120, car.f32(120))
                                    .f32(144, car.f32(144))
                                    .f32(152, 0x1.ffd886p-1f)));
        }
    }
    CarWork wall;  // a wall contact resets the widening: the limit is 0x3800
    Stack s;
    // Had the count of 100 stayed in force, the limit would be 0x3800 - 3200 = 0x2B80, the heading
    // would lie beyond it and the count would rise to 101.
    wall.put16(3408, 100);
    wall.put8(643, 1);
    wall.put16(352, 0x3800);
    calc_light_rate_4a3d40(wall.view(), s.stack);
    EXPECT_EQ(wall.u16(3408), 0);
}

TEST(MeanDrift, TwentyOneFramesAndTheRearGripBit) {
    CarWork car;
    car.put32(4, 1);
    for (int k = 0; k < 22; ++k) car.put16(402 + 2 * k, 0x0800);
    car.put16(3116, 0x0100);
    car.put16(354, 0x0700);
    car.put8(3382, 3);
    {
        const auto d = watch(car);
        // The mean is 22 * 2048 / 21 = 2145.5, cut to 0x0861. The entry put in is 0x0100 + 0x0700
        // = 0x0800, equal to the rest.
        set_old_param_buffer_4a2ee0(car.view());
        // 22 entries over 21: the game's sum includes +402. The entries are
        // alike, so their shift leaves them as they were.
        EXPECT_TRUE(d.wrote(GuestWrites().u16(3380, 0x0861).u32(12, 1u << 20)));
    }

    CarWork shift;  // distinct entries: each moves one place up, +402 stays
    for (int k = 0; k < 22; ++k) shift.put16(402 + 2 * k, static_cast<std::uint16_t>(0x0100 + 0x11 * k));
    shift.put16(3116, 0x0100);
    shift.put16(354, 0x0700);
    {
        const auto d = watch(shift);
        set_old_param_buffer_4a2ee0(shift.view());
        GuestWrites w;
        w.u16(404, 0x0800);  // the drift offset plus the drift angle
        for (int k = 2; k < 22; ++k) w.u16(402 + 2 * k, static_cast<std::uint16_t>(0x0100 + 0x11 * (k - 1)));
        // The mean is taken from the result itself, so this line permits the write without
        // checking its value. The other blocks check the mean.
        w.u16(3380, shift.u16(3380));
        EXPECT_TRUE(d.wrote(w));
    }

    CarWork wrap;  // a mean beyond pi comes back by a turn
    for (int k = 0; k < 22; ++k) wrap.put16(402 + 2 * k, 0x7FF0);
    wrap.put16(354, 0x7FF0);
    wrap.put32(12, 1u << 20);
    set_old_param_buffer_4a2ee0(wrap.view());
    // The sum over 21 is 34311.6; less a turn of 65536 that is -31224.4, cut towards zero to
    // -31224. Cutting before the turn would give -31225.
    EXPECT_EQ(wrap.i16(3380), -31224);
    EXPECT_NE(wrap.u32(12) & (1u << 20), 0u);  // not the player's: the bit stays

    CarWork below;  // a mean below -pi comes back by a turn the other way
    below.put32(4, 1);
    for (int k = 0; k < 22; ++k) below.put16(402 + 2 * k, 0x8010);
    below.put16(354, 0x8010);
    below.put32(12, (1u << 20) | 1u);
    set_old_param_buffer_4a2ee0(below.view());
    EXPECT_EQ(below.i16(3380), 31224);
    EXPECT_EQ(below.u32(12), 1u);  // the player's, with no rear grip: the bit cleared
}

TEST(SteeringHistory, OverrideRecordModeAndScaledAngle) {
    const struct Row {
        const char* name;
        std::uint32_t override_switch;
        std::int16_t override_steering;
        std::uint32_t record_mode;
        std::int16_t newest;
    } rows[] = {
        {"override", 1, 100, 0, -600},
        {"override clamps", 1, 6000, 0, -32766},
        {"override most negative", 1, -32768, 0, 32766},
        {"record mode 16 takes the raw input", 0, 0, 16, 0x1234},
        {"front angle", 0, 0, 0, 300},
    };
    // The steering enters times -6: 100 gives -600, and -50 at +50 gives 300. 6000 would give
    // -36000 and stops at -32766; -32768 would give 196608 and stops at 32766. With 29 old entries
    // of 30, the first mean is (870 - 600) / 30 = 9.
    for (const auto& r : rows) {
        CarWork car;
        Record history(60);
        for (int k = 0; k < 30; ++k) history.put16(2 * k, 30);
        car.put16(514, 0x1234);
        car.put16(50, static_cast<std::uint16_t>(-50));
        record_ghost_car_4a4710(car.view(), history.view(), {r.override_switch, r.override_steering, r.record_mode});
        EXPECT_EQ(history.i16(0), r.newest) << r.name;
        EXPECT_EQ(history.i16(58), 30) << r.name;
        EXPECT_EQ(car.i16(516), (29 * 30 + r.newest) / 30) << r.name;
    }
}

TEST(DisplayedSteering, StepTowardsZeroCappedAtFive) {
    const struct Row {
        float value;
        std::uint32_t lock;
        std::uint8_t want;
    } rows[] = {{-7.9f, 0, 0xFF}, {23.0f, 0, 5}, {-24.0f, 0, 0xFA}, {std::nanf(""), 0, 0},
                {3e9f, 0, 0},     {-3e9f, 0, 0}, {200.0f, 0, 0xF2},  {1.0f, 1, 255},
                {24.0f, 0, 5},    {100.0f, 0, 5}};
    // The value is cut to a whole number, its low byte taken as signed, divided by 4 towards zero
    // and capped at 5. 23 gives 5, 24 gives 6 and so 5, and -24 gives -6, as the cap is on the
    // positive side. 200 is the byte -56, hence -14 or 0xF2. A nonzero lock gives 255 whatever the
    // value.
    for (const auto& r : rows) {
        CarWork car;
        car.putf(616, r.value);
        car.put32(636, r.lock);
        // A pattern that is none of the wanted results, so a row expecting 0 proves that the byte
        // was written.
        car.put8(640, 0x77);
        calc_disp_steering_angle_46eb40(car.view());
        EXPECT_EQ(car.u8(640), r.want) << r.value;
    }
}

TEST(NightAndTunnel, FlagByteFive) {
    CarWork car;
    // The second byte, 0xA7, starts with its three low bits set. The first call must leave them
    // set and the second must clear them to 0xA0, with the other bits of the word kept both times.
    car.put32(4, 0xA5A5A7A5);
    check_night_and_tunnel_4a25f0(car.view(), {1, 1, 8});
    EXPECT_EQ(car.u32(4), (0xA5A5A7A5u & 0xFFFFF8FFu) | 0x700u);
    check_night_and_tunnel_4a25f0(car.view(), {0, 0, 7});
    EXPECT_EQ(car.u32(4), 0xA5A5A0A5u);
}

}  // namespace
}  // namespace velora::test_race_core

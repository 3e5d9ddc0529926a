// The turning radius through three points, the radius kept in a car's work,
// the stage progress with its wraps and history, and the section samples.
#include <gtest/gtest.h>

#include <array>

#include <cmath>

#include "race_core/stage_progress.h"
#include "tests/race_core/car_records.h"

namespace velora::test_race_core {
namespace {

using namespace driving;
using test_support::GuestWrites;

TEST(TurningRadius, StraightRightAngleAndBound) {
    const CourseProbe a{10, 0, 0}, o{0, 0, 0}, b{0, 0, 10};
    EXPECT_FLOAT_EQ(othcar_calc_r_46f040(a, o, b), -7.0710678f);
    EXPECT_FLOAT_EQ(othcar_calc_r_46f040(b, o, a), 7.0710678f);
    EXPECT_FLOAT_EQ(othcar_calc_r_alt_46f190(a, o, b), -7.0710678f);
    const CourseProbe p0{0, 0, 0}, p1{5, 3, 0}, p2{10, -2, 0};  // collinear in x-z
    EXPECT_EQ(othcar_calc_r_46f040(p0, p1, p2), -100000.0f);
    EXPECT_EQ(othcar_calc_r_alt_46f190(p0, p1, p2), 100000.0f);
    // Nearly straight: a radius beyond the bound.
    const CourseProbe q0{-1000, 0, 0}, q1{0, 0, 0.02f}, q2{1000, 0, 0};
    EXPECT_LT(othcar_calc_r_46f040(q0, q1, q2), -100000.0f);
    EXPECT_EQ(othcar_calc_r_alt_46f190(q0, q1, q2), 100000.0f);
    float chord = 0;
    EXPECT_FLOAT_EQ(r043_othcar_ratio(a, o, b, chord), -1.0f);
    EXPECT_EQ(chord, 200.0f);
    EXPECT_FLOAT_EQ(r043_radius_from_ratio(200.0f, 1.0f), 7.0710678f);
    // Coincident points: 0 / 0 passes on as NaN, as the game's does.
    EXPECT_TRUE(std::isnan(othcar_calc_r_46f040(o, o, o)));
}

TEST(TurningRadius, KeptInTheCarWork) {
    PcOthcarGetRInputs in;
    in.last_section = 100;
    in.b2 = in.b44 = in.b46 = 1;
    in.b3 = in.b45 = in.b4 = 1;
    const float p0[3] = {10, 0, 0}, p2[3] = {0, 0, 10};
    std::memcpy(in.p0, p0, sizeof p0);
    std::memcpy(in.p2, p2, sizeof p2);
    CarWork car;
    car.put16(100, 50);
    {
        // The radius and the countdown byte alone.
        const auto d = watch(car);
        othcar_get_r_479670(car.view(), in);
        EXPECT_FLOAT_EQ(car.f32(2900), -7.0710678f);
        EXPECT_TRUE(d.wrote(GuestWrites().f32(2900, car.f32(2900)).u8(2898, 4)));
    }
    car.putf(2900, 1.0f);
    for (int k = 0; k < 4; ++k) othcar_get_r_479670(car.view(), in);  // the countdown skips four calls
    EXPECT_EQ(car.f32(2900), 1.0f);
    EXPECT_EQ(car.u8(2898), 0);
    othcar_get_r_479670(car.view(), in);
    EXPECT_FLOAT_EQ(car.f32(2900), -7.0710678f);

    const struct Row {
        const char* name;
        std::int16_t section;
        std::uint32_t kind;
        float want;
    } rows[] = {{"near the last section", 98, 0, 100000.0f},
                {"branch road outside 10..170", 9, 1, 100000.0f},
                {"branch road inside", 10, 1, -7.0710678f}};
    for (const auto& r : rows) {
        CarWork c;
        c.put16(100, static_cast<std::uint16_t>(r.section));
        c.put32(92, r.kind);
        othcar_get_r_479670(c.view(), in);
        EXPECT_FLOAT_EQ(c.f32(2900), r.want) << r.name;
    }
    // The branch road's upper end, on a longer stage.
    for (const auto& [section, want] : {std::pair<std::int16_t, float>{170, -7.0710678f}, {171, 100000.0f}}) {
        PcOthcarGetRInputs longer = in;
        longer.last_section = 300;
        CarWork c;
        c.put16(100, static_cast<std::uint16_t>(section));
        c.put32(92, 1);
        othcar_get_r_479670(c.view(), longer);
        EXPECT_FLOAT_EQ(c.f32(2900), want) << section;
    }
    CarWork bounded;  // flag bit 5 with byte +46 = 1: the bounded variant
    bounded.put32(4, 1u << 5);
    bounded.put16(100, 50);
    const float far[3] = {-1000, 0, 0}, mid[3] = {0, 0, 0.02f}, end[3] = {1000, 0, 0};
    std::memcpy(in.p0, far, sizeof far);
    std::memcpy(in.p1, mid, sizeof mid);
    std::memcpy(in.p2, end, sizeof end);
    othcar_get_r_479670(bounded.view(), in);
    EXPECT_EQ(bounded.f32(2900), 100000.0f);
    CarWork unselected;
    unselected.put16(100, 50);
    unselected.putf(2900, 3.0f);
    unselected.put8(2898, 0);
    in.b4 = 2;  // bit 0 clear
    {
        const auto d = watch(unselected);
        othcar_get_r_479670(unselected.view(), in);
        EXPECT_TRUE(d.wrote(GuestWrites()));
    }
    // Each of the other selection bytes alone leaves the radius too.
    const std::array<std::uint8_t PcOthcarGetRInputs::*, 4> bytes = {
        &PcOthcarGetRInputs::b2, &PcOthcarGetRInputs::b44, &PcOthcarGetRInputs::b3, &PcOthcarGetRInputs::b45};
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        PcOthcarGetRInputs one = in;
        one.b4 = 1;
        one.*bytes[k] = 2;  // not 1, and bit 0 clear
        CarWork c;
        c.put16(100, 50);
        c.putf(2900, 3.0f);
        const auto d = watch(c);
        othcar_get_r_479670(c.view(), one);
        EXPECT_TRUE(d.wrote(GuestWrites())) << k;
    }
}

TEST(StageProgress, WrapsBackwardAndForwardByCourseKind) {
    const struct Row {
        const char* name;
        std::uint32_t kind;
        std::uint16_t a, b, section, offset, progress;
        std::uint16_t want_offset, want_progress, want_previous;
        bool recorded;
    } rows[] = {
        {"back at the start, kind 0", 0, 500, 900, 2, 0, 900, 901, 903, 900, true},
        {"no wrap", 0, 500, 900, 40, 0, 39, 0, 40, 39, false},
        {"forward, kind 0", 0, 500, 900, 600, 0, 10, 0xFE0B, 99, 10, true},
        {"back at the start, kind 1 uses A", 1, 900, 500, 2, 0, 900, 901, 903, 900, true},
        {"other kind only copies", 2, 500, 900, 2, 7, 900, 7, 9, 900, false},
        // Each wrap's bound at its equality, then one past it.
        {"forward at half of A stays", 0, 500, 900, 300, 50, 100, 50, 350, 100, false},
        {"forward one past half of A", 0, 500, 900, 300, 50, 99, 0xFE3D, 0xFF69, 99, true},
        {"back at half of B stays", 0, 500, 900, 10, 40, 500, 40, 50, 500, false},
        {"back one past half of B", 0, 500, 900, 10, 40, 501, 941, 951, 501, true},
    };
    for (const auto& r : rows) {
        CarWork car;
        car.put32(4, 1);
        car.put32(92, r.kind);
        car.put16(100, r.section);
        car.put16(606, r.offset);
        car.put16(608, r.progress);
        car.put16(610, 0xA5A5);  // the previous progress: its store shows
        PcStageProgressHistory history;
        const auto d = watch(car);
        car_calc_current_stage_progress_4a2130(car.view(), {r.a, r.b, 1, 0}, history);
        // The offset where a wrap moves it, the progress, the previous one.
        GuestWrites want;
        if (r.want_offset != r.offset) want.u16(606, r.want_offset);
        want.u16(608, r.want_progress).u16(610, r.want_previous);
        EXPECT_TRUE(d.wrote(want)) << r.name;
        EXPECT_EQ(history.count, r.recorded ? 1u : 0u) << r.name;
        if (r.recorded) {
            EXPECT_EQ(static_cast<std::uint16_t>(history.offsets[0]), r.want_offset);
            EXPECT_EQ(static_cast<std::uint16_t>(history.progress[0]), r.want_progress);
        }
    }
    // A failed wrap test leaves everything unwritten.
    CarWork refused;
    refused.put16(100, 2);
    refused.put16(608, 200);  // backward, but (0 + 100 + 2 + 1) lies below 200
    refused.put16(610, 0x1234);
    PcStageProgressHistory history;
    {
        const auto d = watch(refused);
        car_calc_current_stage_progress_4a2130(refused.view(), {0, 100, 1, 1}, history);
        EXPECT_TRUE(d.wrote(GuestWrites()));
    }
    // Forward too: (600 + 0 - 500 - 1) lies below 200.
    CarWork ahead;
    ahead.put16(100, 600);
    ahead.put16(608, 200);
    ahead.put16(610, 0x1234);
    {
        const auto d = watch(ahead);
        car_calc_current_stage_progress_4a2130(ahead.view(), {500, 900, 1, 1}, history);
        EXPECT_TRUE(d.wrote(GuestWrites()));
    }
    // A wrap of another car, or of the player's with neither record bit,
    // is not kept in the history.
    for (const auto& [flags, record] : {std::pair<std::uint32_t, std::uint8_t>{0, 1}, {1, 0}}) {
        CarWork car;
        car.put32(4, flags);
        car.put16(100, 2);
        car.put16(608, 900);
        PcStageProgressHistory kept;
        car_calc_current_stage_progress_4a2130(car.view(), {500, 900, record, 0}, kept);
        EXPECT_EQ(car.u16(608), 903);
        EXPECT_EQ(kept.count, 0u) << flags << " " << int(record);
    }
    // A full history takes no more.
    CarWork full;
    full.put32(4, 1);
    full.put16(100, 2);
    full.put16(608, 900);
    history.count = 30;
    car_calc_current_stage_progress_4a2130(full.view(), {500, 900, 0, 1}, history);
    EXPECT_EQ(full.u16(608), 903);
    EXPECT_EQ(history.count, 30u);
}

TEST(SectionSamples, EntriesWrapAtSixtyFour) {
    CarWork car;
    Record table(2304);
    car.putf(20, 5.0f);
    car.putf(28, -3.0f);
    car.putf(364, 4.0f);
    car.putf(372, -1.0f);
    car.put16(46, 0xFFFF);
    car.put16(382, 0x0001);
    car.put32(4, 1u << 18);
    car.put8(16, 3);
    car.put16(608, 0x1234);
    car.put32(92, 1);
    table.put32(36 + 28, 0xFFFFFFFF);
    {
        // Sample 65 in entry 1 alone, every field of it: +28's byte and the
        // three zeros after it; nothing of the car.
        const auto d = watch(table), dc = watch(car);
        car_calc_total_cs_len_455f50(car.view(), table.view(), 65);
        EXPECT_TRUE(d.wrote(GuestWrites()
                                .u32(36, 65)
                                .f32(36 + 4, 5.0f)
                                .f32(36 + 8, -3.0f)
                                .f32(36 + 12, 1.0f)
                                .f32(36 + 16, -2.0f)
                                .f32(36 + 20, 65535.0f)
                                .f32(36 + 24, -2.0f)
                                .u32(36 + 28, 1)
                                .u8(36 + 32, 3)
                                .u16(36 + 33, 0x1234)
                                .u8(36 + 35, 64)));
        EXPECT_TRUE(dc.wrote(GuestWrites()));
    }
    Record small(2303);
    EXPECT_THROW(car_calc_total_cs_len_455f50(car.view(), small.view(), 0), std::out_of_range);
}

}  // namespace
}  // namespace velora::test_race_core

// What the race camera modes share: event lengths, view changes, the save,
// the cabin test and the car's display bits.
#include "vehicle/race_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::driving;

// Zero-filled camera, car and driver-table blocks, built afresh for each case so nothing carries
// over. A test sets only the offsets it cares about; everything else reads as 0. The Bytes
// accessors wrap the vectors' own storage, so writes through them show in the vectors, and a Work
// must outlive any Bytes taken from it.
struct Work {
    std::vector<std::uint8_t> camera = std::vector<std::uint8_t>(kCameraWorkBytes);
    std::vector<std::uint8_t> car = std::vector<std::uint8_t>(kCarWorkBytes);
    std::vector<std::uint8_t> drivers = std::vector<std::uint8_t>(kDriverTableBytes);
    Bytes cam() { return Bytes(camera.data(), camera.size()); }
    Bytes cw() { return Bytes(car.data(), car.size()); }
    Bytes dr() { return Bytes(drivers.data(), drivers.size()); }
    // The view is a signed byte, which lets a case start from a negative view such as -4.
    std::int8_t view() { return static_cast<std::int8_t>(camera[0x34A]); }
    void set_view(std::int8_t v) { camera[0x34A] = static_cast<std::uint8_t>(v); }
    // memcpy keeps the 16-bit write legal at any alignment. It does no bounds check, so the offset
    // must lie at least two bytes before the end of the block.
    void set16(Bytes b, std::size_t o, std::uint16_t v) { std::memcpy(b.data + o, &v, 2); }
};

TEST(RaceCameraModes, OnlyTheRaceModesPass) {
    // The range takes in negatives and 15, the gap between the accepted modes, so a plain 13 to 18
    // range check would fail here.
    for (int mode = -3; mode < 40; ++mode) {
        const bool race = mode == 13 || mode == 14 || mode == 16 || mode == 17 || mode == 18;
        EXPECT_EQ(race_camera_mode_48618d(mode), race) << mode;
    }
}

TEST(RaceCameraEvents, FramesBySecondsAndKindsPastTheTableLastOneFrame) {
    struct Case {
        unsigned kind;
        std::uint16_t frames;
    };
    // 1 - trunc(s x -60.2): 1.0 -> 61, 2.5 -> 151, 3.0 -> 181, 0 -> 1.
    const Case cases[] = {{0, 61}, {1, 151}, {11, 181}, {14, 1}, {19, 181}, {20, 1}, {25, 1}, {31, 1}};
    for (const Case& c : cases) EXPECT_EQ(race_camera_event_frames(c.kind), c.frames) << c.kind;
}

TEST(RaceCameraViews, RequestsCycleZeroTwoOneAndAHoldIgnoresThem) {
    struct Case {
        std::int8_t view;
        std::uint16_t hold;
        unsigned bits;
        unsigned char block;
        std::int8_t after;
    };
    // The first three rows walk the cycle 0, 2, 1, 0, and a negative view is treated like 0. The
    // last three keep view 2: a running hold, a nonzero block argument, and a bit other than
    // 0x40000.
    const Case cases[] = {
        {0, 0, 0x40000, 0, 2}, {2, 0, 0x40000, 0, 1}, {1, 0, 0x40000, 0, 0}, {-4, 0, 0x40000, 0, 2},
        {2, 5, 0x40000, 0, 2}, {2, 0, 0x40000, 1, 2}, {2, 0, 0x20000, 0, 2},
    };
    for (const Case& c : cases) {
        Work w;
        w.set_view(c.view);
        w.set16(w.cam(), 0x344, c.hold);
        race_camera_view_switch_484a40(w.cam(), c.bits, c.block);
        EXPECT_EQ(w.view(), c.after) << int(c.view);
        // The hold drops by one per call even while it swallows the request (5 becomes 4), and
        // stops at 0 instead of wrapping to 65535.
        EXPECT_EQ(w.cam().u16(0x344), c.hold ? c.hold - 1 : 0);
    }
}

TEST(RaceCameraViews, AnEventSequenceShowsItsViewThenReturns) {
    Work w;
    w.set_view(2);
    // Bit 0 marks the event as pending and the kind starts at bit 2, so kind 1 gives the word 5.
    w.cw().put32(0x2F0, 1u | (1u << 2));  // pending, kind 1
    race_camera_view_timers_4832f0(w.cam(), w.cw(), 0, 0);
    const std::uint16_t n = race_camera_event_frames(1);
    EXPECT_EQ(w.cam().u16(0x340), n);
    race_camera_view_switch_484a40(w.cam(), 0, 0);
    EXPECT_EQ(w.view(), 28);
    // The view to come back to is kept here when the sequence takes over.
    EXPECT_EQ(w.cam().data[0x34B], 2);
    // Kind 1 lasts 151 frames. One switch call is already done and this loop makes 149 more, so
    // view 28 must still show after 150. The 151st call, below, ends the sequence. The loop
    // requests a view change every time, yet the view returns to 2 and not to 1, so requests made
    // during a sequence have no effect.
    for (unsigned i = 1; i + 1 < n; ++i) race_camera_view_switch_484a40(w.cam(), 0x40000, 0);
    EXPECT_EQ(w.view(), 28);
    race_camera_view_switch_484a40(w.cam(), 0, 0);
    EXPECT_EQ(w.view(), 2);
    EXPECT_EQ(w.cam().u16(0x340), 0);

    // Kinds other than 1, 2 and 5 start no sequence; a watch starts index 0
    // with the 90-frame hold.
    Work other;
    other.cw().put32(0x2F0, 1u | (7u << 2));
    race_camera_view_timers_4832f0(other.cam(), other.cw(), 0, 1);
    EXPECT_EQ(other.cam().u16(0x340), 0);
    // For these kinds the event kind itself is stored as the sequence index, and the view hold
    // stays at 0, unlike a watch.
    for (const unsigned kind : {2u, 5u}) {
        Work w2;
        w2.cw().put32(0x2F0, 1u | (kind << 2));
        race_camera_view_timers_4832f0(w2.cam(), w2.cw(), 0, 0);
        EXPECT_EQ(w2.cam().data[0x360], kind);
        EXPECT_EQ(w2.cam().u16(0x340), race_camera_event_frames(kind)) << kind;
        EXPECT_EQ(w2.cam().u16(0x344), 0u) << kind;
    }
    // A running sequence of index 14 switches no view.
    for (const std::uint8_t index : {std::uint8_t{14}, std::uint8_t{2}}) {
        // The sequence is set up by hand, without the timers call, so that an index the timers do
        // not start from an event can be tried too.
        Work w2;
        w2.set_view(3);
        w2.set16(w2.cam(), 0x340, 5);
        w2.set16(w2.cam(), 0x342, 5);
        w2.cam().data[0x360] = index;
        race_camera_view_switch_484a40(w2.cam(), 0, 0);
        EXPECT_EQ(w2.view(), index == 14 ? 3 : 27) << int{index};
    }
    other.cw().puti(0xD18, 3);
    race_camera_view_timers_4832f0(other.cam(), other.cw(), 1, 1);
    // 61 is the length of index 0, one second by the frame table.
    EXPECT_EQ(other.cam().u16(0x340), 61);
    EXPECT_EQ(other.cam().u16(0x344), 90);
}

TEST(RaceCameraViews, EventLevelSetsTheTransitionEvenForKindsPastTheTable) {
    // None of these kinds starts a view sequence, yet the transition pair is still filled. Both
    // halves begin at the full length: 181 for kind 11 and 1 for the others.
    for (unsigned kind : {14u, 20u, 31u, 11u}) {
        Work w;
        w.cw().put32(0x2F0, 1u | (kind << 2));
        w.set16(w.cw(), 0xD68, 3);
        race_camera_view_timers_4832f0(w.cam(), w.cw(), 0, 0);
        EXPECT_EQ(w.cam().u16(0x348), race_camera_event_frames(kind)) << kind;
        EXPECT_EQ(w.cam().u16(0x346), race_camera_event_frames(kind)) << kind;
    }
}

TEST(RaceCameraSave, CounterCountsSavesDuringABlend) {
    Work w;
    w.set_view(5);
    w.cam().putf(0x0A4, 0.7f);
    race_camera_save_4833e0(w.cam(), 30);
    EXPECT_EQ(w.cam().u16(0x368), 0);
    EXPECT_EQ(w.cam().data[0x34B], 5);
    EXPECT_EQ(w.cam().f32(0x0A8), 0.7f);
    race_camera_save_4833e0(w.cam(), 30);
    // The save that passes 0 still brings the counter to 2, and the next one, passing 30, gives 0.
    // The reset therefore shows one call after the zero, so the order of these calls matters.
    race_camera_save_4833e0(w.cam(), 0);
    EXPECT_EQ(w.cam().u16(0x368), 2);
    race_camera_save_4833e0(w.cam(), 30);
    EXPECT_EQ(w.cam().u16(0x368), 0);
}

TEST(RaceCameraCabin, BoundaryCountsAsInsideAndNegativeKindsAreRefused) {
    struct Case {
        float ex, ey, ez;
        bool inside;
    };
    // Box from (-1, 0, -2) to (1, 2, 2); the eye's z is lowered by 1.
    const Case cases[] = {{1.0f, 2.0f, 3.0f, true},   {-1.0f, 0.0f, -1.0f, true}, {1.5f, 1.0f, 0.0f, false},
                          {0.0f, 1.0f, 3.5f, false},  {0.0f, 1.0f, -1.5f, false}, {0.0f, 2.5f, 0.0f, false},
                          {-1.5f, 1.0f, 0.0f, false}, {0.0f, -0.5f, 0.0f, false}};
    for (const Case& c : cases) {
        Work w;
        w.car[0x11] = 2;
        const float box[] = {1, 2, 2, -1, 0, -2};
        // Records are 36 bytes long with the box 12 bytes in, so kind 2 has its box at byte 84.
        // The upper corner comes first, then the lower one.
        for (int i = 0; i < 6; ++i) w.dr().putf(2 * 36 + 12 + i * 4, box[i]);
        w.cam().putf(0x0E0, c.ex);
        w.cam().putf(0x0E4, c.ey);
        w.cam().putf(0x0E8, c.ez);
        PcCameraControl control;
        control.car = w.cw();
        control.drivers = w.dr();
        camera_car_test_482e80(w.cam(), control);
        // The result goes to two places: bit 0x10 of the car's flag word, which the display bits
        // test below takes as input, and a 0 or 1 in the camera block.
        EXPECT_EQ((w.cw().u32(0x04) & 0x10u) != 0, c.inside) << c.ex << " " << c.ez;
        EXPECT_EQ(w.cam().u32(0x354), c.inside ? 1u : 0u);
    }
    // 0xFF and 0x80 are negative as signed bytes; 30 is positive but refused as well. The kind
    // picks the driver record, so a bad one must throw rather than index outside the table.
    for (std::uint8_t kind : {std::uint8_t{0xFF}, std::uint8_t{0x80}, std::uint8_t{30}}) {
        Work w;
        w.car[0x11] = kind;
        PcCameraControl control;
        control.car = w.cw();
        control.drivers = w.dr();
        EXPECT_THROW(camera_car_test_482e80(w.cam(), control), std::out_of_range) << int(kind);
    }
}

TEST(RaceCameraDisplayBits, BitsAndFadeByStateModeAndView) {
    struct Case {
        unsigned char state;
        int mode;
        std::int8_t view;
        std::int16_t blend;
        bool inside;
        std::int16_t fade_frames;
        std::uint8_t bits;        // bits 14 and 15, as the second byte's top two
        std::int16_t frames_after;
    };
    const Case cases[] = {
        {0, 16, 0, 0, false, 5, 0x40, 0},     // not state 2: plain bits, reset
        {2, 19, 0, 0, false, 5, 0x40, 0},     // other mode
        {2, 27, 1, 0, false, 5, 0x40, 0},     // mode 27 below view 2
        {2, 27, 2, 0, false, 5, 0x40, 0},     // mode 27 from view 2, other view: reset
        {2, 16, 1, 0, false, 5, 0x80, 0},     // driver's eye
        {2, 16, 0, 0, false, 5, 0x80, 4},     // fading out
        {2, 16, 0, 0, false, 0, 0x00, 0},     // no fade left
        {2, 16, 3, 4, false, 5, 0x40, 0},     // blending, outside, other view
        {2, 16, 0, 4, false, 0, 0x40, 4},     // blending outside in view 0: a fade step to 4
        {2, 16, 3, 4, true, 2, 0x80, 0},      // blending, inside, other view
        {2, 16, 0, 4, true, 0, 0x80, 3},      // blending inside view 0 with no saves: fading
    };
    for (const Case& c : cases) {
        Work w;
        w.set_view(c.view);
        w.set16(w.cam(), 0x33C, static_cast<std::uint16_t>(c.blend));
        // 0x3F00 fills the six bits below bits 14 and 15 in the same byte. The check on byte 0x05
        // then proves both that the top two bits are right and that their neighbours survive.
        w.cw().put32(0x04, (c.inside ? 0x10u : 0u) | 0x3F00u);
        w.set16(w.cw(), 0xEA0, static_cast<std::uint16_t>(c.fade_frames));
        w.cw().putf(0xE9C, 0.5f);
        camera_car_flags_4a2ba0(w.cw(), w.cam(), c.state, c.mode);
        EXPECT_EQ(w.car[0x05], 0x3F | c.bits) << int(c.state) << " " << c.mode << " " << int(c.view);
        EXPECT_EQ(w.cw().i16(0xEA0), c.frames_after) << int(c.state) << " " << c.mode << " " << int(c.view);
    }
}

TEST(RaceCameraYaw, SpeedBlendsBetweenHeadingAndCarYaw) {
    struct Case {
        float speed;
        float expected;  // radians
    };
    // Angles are 16-bit with 65536 units to a full turn, so 4096 is a sixteenth of a turn, about
    // 0.3927 radians. The car's yaw is left at zero.
    const float h = 4096 * 9.58738019107841e-05f, y = 0.0f;
    // From 0.009228498 up the heading is used alone, and from 0.004614249 down the car's yaw
    // alone. 0.0069213735 is the midpoint; its -1 is a marker, not an angle, and asks only for a
    // result strictly between the two.
    const Case cases[] = {{0.02f, h}, {0.0069213735f, -1.0f}, {0.009228498f, h}, {0.004614249f, y}, {0.0f, y}};
    for (const Case& c : cases) {
        Work w;
        w.set_view(5);
        w.set16(w.cw(), 0x1FE, 4096);
        w.cw().putf(0x1C4, c.speed);
        const float r = race_camera_yaw_483110(w.cam(), w.cw());
        if (c.expected >= 0.0f) { EXPECT_NEAR(r, c.expected, 1e-5f) << c.speed; }
        else EXPECT_TRUE(r > y && r < h) << r;
    }
    // A transition from the heading at its start: halfway between.
    Work w;
    w.set_view(5);
    w.set16(w.cw(), 0x346, 5);
    w.set16(w.cw(), 0x348, 10);
    w.set16(w.cam(), 0x346, 5);
    w.set16(w.cam(), 0x348, 10);
    // The transition starts from heading 8192 and, with speed, heading and yaw all zero, ends at
    // 0. At 5 of 10 frames that gives 4096 units. The 5 and 10 are set in both the car and the
    // camera block.
    w.set16(w.cw(), 0xD8C, 8192);
    EXPECT_FLOAT_EQ(race_camera_yaw_483110(w.cam(), w.cw()), 4096 * 9.58738019107841e-05f);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

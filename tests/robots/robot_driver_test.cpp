// The driver over a scripted call service: its set-up, the steering frame,
// the wait and the gesture cycle, reactions, requests, special areas, the
// record motion, the end sequence's phases and the end motions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "chars_world.h"
#include "robots/robot_chars.h"
#include "support/guest_ranges.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora;
using namespace velora::robots_test;
using u32 = std::uint32_t;
using i32 = std::int32_t;

constexpr u32 kWork = CharsWorld::kWork;
constexpr u32 kMotion = CharsWorld::kMotion;
constexpr u32 kState = 0x82F588;

struct Driver : ::testing::Test {
    CharsWorld w;
    void SetUp() override {
        w.model(2 - 2);  // model 0: no model flag
        w.memory.putf(0x5C1628, 100.0f);
        w.memory.putf(0x5C161C, 40.0f);  // band 40 < F < 60
        w.memory.putf(0x5C1618, 60.0f);
        w.memory.put32(0x5C0B80, 0x10001);  // base motion of model 0
        w.memory.put32(0x5C0BF8, 0x10002);  // plain base motion
        for (u32 i = 0; i < 4; ++i) w.memory.put32(0x5C0C70 + 4 * i, 0x20000 + i);  // gestures
        w.memory.put32(kWork + 104, 0xFFFFFFFF);
        w.memory.put32(RobotsWorld::kCar + 92, 1);  // racing
        w.answer(0x49B2D0, 200);
    }
    void state(i32 s) { w.memory.put32(kState, static_cast<u32>(s)); }
    i32 state() const { return w.memory.i32(kState); }
    void steer(std::int16_t s) { w.memory.put16(RobotsWorld::kCar + 516, static_cast<std::uint16_t>(s)); }
    void frame() {
        w.calls.clear();
        platform::race_robot_driver_control_488dd0(*w.ctx, kWork);
    }
};

TEST_F(Driver, InitFreezesTheBaseMotionAtFrame85) {
    w.memory.put32(0x78026C, 3);  // the character of race state 3
    w.memory.put32(kState, 5);
    w.memory.put16(0x82F58C, 7);
    w.memory.put16(0x82F58E, 9);
    w.memory.put32(0x82F59C, 1);
    w.memory.put8(0x82F2F8, 3);
    w.memory.put8(0x82F2F9, 4);
    w.memory.put32(kMotion, 0xA5A5A5A5);  // the motion work's slot word, which set-character stores
    for (u32 i = 0; i < 34; ++i) w.memory.put32(0x6546C0 + 4 * i, 1000 - 10 * i);
    // The robot's common init (its flags, identity matrix, no models, the
    // motion's speed), the character of race state 3, the state 8 wait,
    // the counter and the byte cleared, the hand table sorted.
    for (u32 o = 16; o < 80; o += 4) w.memory.put32(kWork + o, 0xA5A50000 + o);  // a stale matrix
    for (u32 o = 120; o < 136; o += 4) w.memory.put32(kWork + o, 0xA5A50000 + o);  // and the words after it
    test_support::GuestWrites init;
    init.u32(kWork + 4, 0x2800C).u32(kWork + 8, 12);
    for (const u32 o : {120u, 124u, 128u}) init.u32(kWork + o, 0);
    init.u16(kWork + 132, 0);  // +134 on is not the common init's
    for (u32 i = 0; i < 16; ++i) init.f32(kWork + 16 + 4 * i, (i % 5 == 0) ? 1.0f : 0.0f);
    for (const u32 o : {108u, 112u, 116u}) init.u32(kWork + o, 0xFFFFFFFF);  // +104 holds -1 already
    init.f32(kMotion + 24, 1.0f);
    init.u32(kMotion, 0);  // slot 0
    init.u32(kState, 8).u16(0x82F58C, 0).u16(0x82F58E, 0).u32(0x82F59C, 0).u8(0x82F2F8, 0).u8(0x82F2F9, 0);
    for (u32 i = 0; i < 34; ++i) init.u32(0x6546C0 + 4 * i, 1000 - 10 * (33 - i));
    const auto diff = test_support::GuestDiff::writable(w.memory);
    platform::race_robot_driver_init_4884d0(*w.ctx, kWork);
    EXPECT_TRUE(diff.wrote(init));
    const std::vector<u32> all = w.callees();
    ASSERT_GE(all.size(), 6u);
    const std::vector<u32> tail(all.end() - 6, all.end());
    EXPECT_EQ(tail, (std::vector<u32>{0x4F2280, 0x4F1D30, 0x4F2520, 0x4F1D30, 0x4F1E60, 0x5148F0}));
    EXPECT_EQ(w.args_of(0x4F2280), std::vector<u32>{0x10001});
    EXPECT_EQ(w.args_of(0x4F1D30), (std::vector<u32>{bits_of(0.0f), bits_of(85.0f)}));
}

TEST_F(Driver, CharacterByRaceStateAndLicenceSlot) {
    struct Case {
        u32 race_state, licence, slot;
        i32 kind;  // -1: refused
    };
    const Case cases[] = {{3, 1, 0, 12}, {0, 0, 0, 11}, {0, 1, 0, 70}, {0, 1, 3, 74}, {0, 1, 4, 73},
                          {0, 1, 5, 75}, {0, 1, 6, -1}};
    for (const Case& c : cases) {
        CharsWorld x;
        for (u32 i = 0; i < 6; ++i) x.memory.put32(0x6549B0 + 4 * i, 70 + i);
        x.memory.put32(0x78026C, c.race_state);
        x.memory.put32(0x7C2400, c.slot);
        x.answer(0x43F860, c.licence);
        if (c.kind < 0) {
            EXPECT_THROW(platform::race_robot_driver_chara_487ee0(*x.ctx), std::out_of_range);
            continue;
        }
        EXPECT_EQ(static_cast<i32>(platform::race_robot_driver_chara_487ee0(*x.ctx)), c.kind) << c.slot;
    }
}

TEST_F(Driver, SteeringFrameAtBothEnds) {
    state(8);
    w.answer(0x49B2D0, 120);  // exactly 120: the wait goes on
    const float scaled = static_cast<float>(65534.0 / 65535.0);
    const struct {
        std::int16_t s;
        float f;
    } cases[] = {{-32767, 0.0f}, {32767, static_cast<float>(100.0 * static_cast<double>(scaled))}};
    for (const auto& c : cases) {
        steer(c.s);
        frame();
        EXPECT_EQ(state(), 8);
        EXPECT_EQ(w.args_of(0x4F1D30), std::vector<u32>{bits_of(c.f)}) << c.s;
    }
    w.answer(0x49B2D0, 119);
    frame();
    EXPECT_EQ(state(), 1);
}

TEST_F(Driver, GestureCycleAfterLongStretchesNearTheCentre) {
    state(1);
    steer(0);  // F = 50: inside the band
    std::vector<i32> seen{state()};
    for (int f = 0; f < 600 && seen.size() < 5; ++f) {
        w.ended(state() == 2 || state() == 5);
        frame();
        if (state() != seen.back()) seen.push_back(state());
    }
    EXPECT_EQ(seen, (std::vector<i32>{1, 2, 4, 5, 1}));
    // Off the band the counter stands still.
    state(1);
    w.memory.put16(0x82F58C, 3);
    steer(-32767);
    frame();
    EXPECT_EQ(w.memory.u16(0x82F58C), 3u);
}

// The band counts only a frame strictly inside it: below it (F about 0) or
// above it (F about 100) the counter stands still.
TEST_F(Driver, TheBandCountsOnlyInsideIt) {
    for (const std::int16_t s : {std::int16_t{-32767}, std::int16_t{0}, std::int16_t{32767}}) {
        state(1);
        w.memory.put16(0x82F58C, 3);
        w.memory.put16(0x82F58E, 0xA5A5);  // the half word beside the counter
        steer(s);
        const auto diff = test_support::GuestDiff::writable(w.memory);
        frame();
        // In state 1 with the wait going on: only the band's counter, and
        // only inside the band.
        test_support::GuestWrites counted;
        if (s == 0) counted.u16(0x82F58C, 4);
        EXPECT_TRUE(diff.wrote(counted)) << s;
    }
}

// After more than 120 counted frames a model with a gesture (a motion word
// not negative) starts it; at 120, or with no gesture, the count goes on.
TEST_F(Driver, AGestureAfterMoreThan120CountedFrames) {
    struct Case {
        std::uint16_t band;
        i32 gesture;
        i32 state;
        std::uint16_t band_after;
        std::vector<u32> motions;
    };
    const Case cases[] = {
        {121, 0x20000, 2, 0, {0x20000}},
        {120, 0x20000, 1, 121, {}},
        {121, -1, 1, 122, {}},
    };
    for (const Case& c : cases) {
        state(1);
        w.memory.put32(0x5C0C70, static_cast<u32>(c.gesture));
        w.memory.put16(0x82F58C, c.band);
        w.memory.put16(0x82F58E, 0xA5A5);  // the half word beside the counter
        steer(0);
        const auto diff = test_support::GuestDiff::writable(w.memory);
        frame();
        // The state when the gesture starts, and the band's counter: nothing else.
        test_support::GuestWrites gesture;
        if (c.state != 1) gesture.u32(kState, static_cast<u32>(c.state));
        gesture.u16(0x82F58C, c.band_after);
        EXPECT_TRUE(diff.wrote(gesture)) << c.band << " " << c.gesture;
        EXPECT_EQ(w.motions(), c.motions) << c.band << " " << c.gesture;
    }
}

// In the end phase the race ends for the driver on the end flag (44FE70)
// or race-over state 4 (450240); with neither it drives on.
TEST_F(Driver, TheEndPhaseWithoutTheEndFlagOrRaceOverDrivesOn) {
    struct Case {
        u32 flag, over;
        i32 state;
    };
    const Case cases[] = {{1, 3, 10}, {0, 4, 10}, {0, 3, 1}, {0, 5, 1}};
    for (const Case& c : cases) {
        w.mode(1);
        w.memory.put8(0x79FCAF, 2);
        w.answer(0x44FF10, 0);
        w.answer(0x44FE70, c.flag);
        w.answer(0x450240, c.over);
        state(1);
        w.memory.put16(0x82F58C, 7);  // a band count off the band: it stays
        steer(-32767);
        const auto diff = test_support::GuestDiff::writable(w.memory);
        frame();
        // The end state when the race ends for the driver; else nothing.
        test_support::GuestWrites ended;
        if (c.state != 1) ended.u32(kState, static_cast<u32>(c.state));
        EXPECT_TRUE(diff.wrote(ended)) << c.flag << " " << c.over;
    }
}

// A special area's motion (state 13) plays to its end, or until the car
// stops racing, then the base motion returns; meanwhile a special area is
// not taken again.
TEST_F(Driver, ASpecialAreaMotionPlaysToItsEnd) {
    w.memory.put32(0x654688 + 8, 0x5C1000);
    w.memory.put32(0x5C1000, 0x40040);
    struct Case {
        const char* what;
        bool ended;
        u32 racing;
        i32 state;
        std::vector<u32> motions;
    };
    const Case cases[] = {
        {"playing", false, 1, 13, {}},
        {"ended", true, 1, 1, {0x10001}},
        {"no longer racing", false, 2, 1, {0x10001}},
    };
    for (const Case& c : cases) {
        state(13);
        w.mode(1);
        w.memory.put32(0x82F59C, 0);
        w.memory.put32(RobotsWorld::kCar + 92, c.racing);
        w.ended(c.ended);
        w.answer(0x44BCE0, 1);
        w.answer(0x44BD20, 2);
        w.memory.put16(0x82F58C, 7);  // a band count off the band: it stays
        steer(-32767);
        const auto diff = test_support::GuestDiff::writable(w.memory);
        frame();
        // Back to state 1 when the motion ends; the special-area latch stays 0.
        test_support::GuestWrites back;
        if (c.state != 13) back.u32(kState, static_cast<u32>(c.state));
        EXPECT_TRUE(diff.wrote(back)) << c.what;
        EXPECT_EQ(w.motions(), c.motions) << c.what;
    }
}

// The record motion is taken in modes 0 and 7 only, by a model without the
// model flag, with record bit 8 set, and not while one plays (state 12).
TEST_F(Driver, TheRecordMotionsConditions) {
    struct Case {
        const char* what;
        u32 mode;
        std::int8_t model;
        i32 state;
        u32 record_bits;
        i32 state_after;
        std::vector<u32> motions;
    };
    const Case cases[] = {
        {"mode 0", 0, 0, 1, 8, 12, {0x50002}},
        {"mode 7", 7, 0, 1, 8, 12, {0x50002}},
        {"mode 1", 1, 0, 1, 8, 1, {}},
        {"a model with the flag", 0, 2, 1, 8, 1, {}},
        {"every record bit but 8", 0, 0, 1, 0xFFFFFFF7, 1, {}},
        {"one already playing", 0, 0, 12, 8, 12, {}},
    };
    for (const Case& c : cases) {
        state(c.state);
        w.mode(c.mode);
        w.model(c.model);
        w.memory.put32(kWork + 104, 0xFFFFFFFF);
        w.memory.put32(0x7D39F0, c.record_bits);
        w.memory.put32(0x7D387C, 4);
        w.answer(0x47FBD0, 5);
        w.answer(0x580F40, 20000);
        w.memory.putf(0x5C1620, 0.0001f);
        for (u32 i = 0; i < 3; ++i) w.memory.put32(0x5C0E90 + 4 * i, 0x50000 + i);
        w.memory.put16(0x82F58C, 7);  // a band count off the band: it stays
        steer(-32767);
        const auto diff = test_support::GuestDiff::writable(w.memory);
        frame();
        // State 12 when the record motion is taken; else nothing.
        test_support::GuestWrites taken;
        if (c.state_after != c.state) taken.u32(kState, static_cast<u32>(c.state_after));
        EXPECT_TRUE(diff.wrote(taken)) << c.what;
        EXPECT_EQ(w.motions(), c.motions) << c.what;
    }
}

// The plain control draws the steering hand in states 1 and 4 only.
TEST_F(Driver, ThePlainControlDrawsTheHandInStates1And4) {
    for (const i32 s : {1, 2, 4, 12}) {
        state(s);
        steer(-32767);
        w.calls.clear();
        platform::race_robot_driver_control_489850(*w.ctx, kWork);
        EXPECT_EQ(state(), s);
        const std::vector<u32> callees = w.callees();
        const bool drawn = std::find(callees.begin(), callees.end(), 0x4F1D30u) != callees.end();
        EXPECT_EQ(drawn, s == 1 || s == 4) << s;
    }
}

TEST_F(Driver, ReactionKindsChooseState6Or7) {
    for (u32 k = 0; k < 32; ++k) {
        state(1);
        w.mode(1);
        w.memory.putf(RobotsWorld::kCar + 760, 1.0f);
        w.memory.put32(RobotsWorld::kCar + 752, k << 2);
        w.memory.put32(0x5C0E60, 0x30006);
        w.memory.put32(0x5C0E80, 0x30007);
        const auto diff = test_support::GuestDiff::writable(w.memory);
        frame();
        const bool seven = k == 1 || k == 3 || k == 4 || k == 6 || k == 7 || k == 15;
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kState, seven ? 7 : 6))) << k;
        EXPECT_EQ(w.motions(), std::vector<u32>{seven ? 0x30007u : 0x30006u}) << k;
        const auto again = test_support::GuestDiff::writable(w.memory);
        frame();  // already reacting: nothing new
        EXPECT_TRUE(again.wrote({})) << k;
        EXPECT_TRUE(w.motions().empty()) << k;
    }
}

TEST_F(Driver, RequestsSpecialAreaAndRecordMotion) {
    struct Case {
        const char* what;
        i32 request;
        bool ended;
        u32 area;       // 44BCE0
        i32 area_index;  // 44BD20
        i32 state;
        i32 request_after;
        std::vector<u32> motions;
        u32 area_latch;
    };
    w.memory.put32(0x654688 + 8, 0x5C1000);
    w.memory.put32(0x5C1000, 0x40040);
    const Case cases[] = {
        {"no request", 0, false, 0, 0, 1, 0, {}, 0},
        {"request 1", 1, false, 0, 0, 1, -2, {1}, 0},
        {"request -2 running", -2, false, 0, 0, 1, -2, {}, 0},
        {"request -2 done", -2, true, 0, 0, 1, -1, {}, 0},
        {"special area 2", -1, false, 1, 2, 13, -1, {0x40040}, 1},
        {"special area none", -1, false, 1, -1, 1, -1, {}, 0},
    };
    for (const Case& c : cases) {
        state(1);
        w.mode(1);
        w.memory.put32(0x82F59C, 0);
        w.memory.put32(kWork + 104, static_cast<u32>(c.request));
        w.ended(c.ended);
        w.answer(0x44BCE0, c.area);
        w.answer(0x44BD20, static_cast<u32>(c.area_index));
        w.memory.put16(0x82F58C, 7);  // a band count off the band: it stays
        steer(-32767);
        const auto diff = test_support::GuestDiff::writable(w.memory);
        frame();
        // The state, the request word and the special-area latch, each
        // where it moves: nothing else.
        test_support::GuestWrites moved;
        if (c.state != 1) moved.u32(kState, static_cast<u32>(c.state));
        if (c.request_after != c.request) moved.u32(kWork + 104, static_cast<u32>(c.request_after));
        if (c.area_latch != 0) moved.u32(0x82F59C, c.area_latch);
        EXPECT_TRUE(diff.wrote(moved)) << c.what;
        EXPECT_EQ(w.motions(), c.motions) << c.what;
    }
}

TEST_F(Driver, RecordMotionIndexFromTheRandomNumber) {
    struct Case {
        float scale;
        u32 random;
        u32 motion;
    };
    // Index 2 from 0.0001 x 20000; an out-of-range product gives index 0.
    const Case cases[] = {{0.0001f, 20000, 0x50002}, {1e30f, 30000, 0x50000}, {0.0f, 5, 0x50000}};
    for (const Case& c : cases) {
        state(1);
        w.mode(0);
        w.memory.put32(kWork + 104, 0xFFFFFFFF);
        w.memory.put32(0x7D39F0, 8);
        w.memory.put32(0x7D387C, 4);
        w.answer(0x47FBD0, 5);
        w.answer(0x580F40, c.random);
        w.memory.putf(0x5C1620, c.scale);
        for (u32 i = 0; i < 3; ++i) w.memory.put32(0x5C0E90 + 4 * i, 0x50000 + i);
        frame();
        EXPECT_EQ(state(), 12);
        EXPECT_EQ(w.motions(), std::vector<u32>{c.motion}) << c.scale;
    }
    // Not below the record value: no motion.
    state(1);
    w.memory.put32(0x7D387C, 5);
    frame();
    EXPECT_EQ(state(), 1);
    EXPECT_TRUE(w.motions().empty());
}

TEST_F(Driver, EndSequencePhases) {
    // Pair for e = 0, stage value 27: 0x5C0EBC -> lists at 0x5C1300, 0.
    w.memory.put32(0x5C0F00, 0);
    w.memory.put32(0x5C0EBC, 0x5C1300);
    w.memory.put32(0x5C0EC0, 0);
    w.memory.put32(0x5C1300, 0x70001);
    w.memory.put32(0x5C1304, 0x70002);
    w.memory.put32(0x5C1308, 0x70003);
    w.memory.put8(0x79FCAF, 2);
    w.answer(0x44FF10, 1);
    w.answer(0x44DC50, 27);
    state(1);
    std::vector<i32> phases;
    std::vector<u32> motions;
    for (int f = 0; f < 1000 && (phases.empty() || phases.back() != 8); ++f) {
        frame();
        for (u32 m : w.motions()) motions.push_back(m);
        const i32 p = w.memory.i32(0x82F590);
        if (phases.empty() || phases.back() != p) phases.push_back(p);
        w.ended(false);
    }
    EXPECT_EQ(state(), 9);
    EXPECT_EQ(phases, (std::vector<i32>{1, 2, 3, 4, 5, 8})) << "list 2 at 0 is skipped";
    EXPECT_EQ(motions, (std::vector<u32>{0x70001, 0x70003}));
    // A negative start: the timer is -1, so the next frame connects the loop.
    w.memory.put32(0x5C1300, 0xFFFFFFFF);
    w.memory.put32(0x82F590, 1);
    frame();
    EXPECT_EQ(w.memory.i32(0x82F594), -1);
    EXPECT_TRUE(w.motions().empty());
    frame();
    EXPECT_EQ(w.motions(), std::vector<u32>{0x70002});
    EXPECT_EQ(w.memory.i32(0x82F594), 240);
    EXPECT_EQ(w.memory.i32(0x82F590), 2);
}

TEST_F(Driver, EndSequenceSecondListAndItsEnd) {
    // Both lists: phases 5 to 8 play list 2's start, loop and end.
    w.memory.put32(0x5C0F00, 0);
    w.memory.put32(0x5C0E9C, 0);  // list 1 at 0: skipped
    w.memory.put32(0x5C0EA0, 0x5C1310);
    w.memory.put32(0x5C1310, 0x71001);
    w.memory.put32(0x5C1314, 0x71002);
    w.memory.put32(0x5C1318, 0x71003);
    w.memory.put8(0x79FCAF, 2);
    w.answer(0x44FF10, 1);
    w.answer(0x44DC50, 5);
    state(1);
    std::vector<i32> phases;
    std::vector<u32> motions;
    for (int f = 0; f < 1000 && (phases.empty() || phases.back() != 8); ++f) {
        // A motion ending in phase 4 moves on to list 2; list 2's start
        // ending in phase 6 brings its loop.
        w.ended(f == 12 || f == 20);
        frame();
        for (u32 m : w.motions()) motions.push_back(m);
        const i32 p = w.memory.i32(0x82F590);
        if (phases.empty() || phases.back() != p) phases.push_back(p);
    }
    EXPECT_EQ(phases, (std::vector<i32>{1, 4, 5, 6, 7, 8}));
    EXPECT_EQ(motions, (std::vector<u32>{0x71001, 0x71002, 0x71003}));
    frame();
    EXPECT_EQ(w.memory.i32(0x82F590), 8) << "phase 8 stays";
    EXPECT_TRUE(w.motions().empty());
}

TEST_F(Driver, EndSequencePairByStageValue) {
    const struct {
        u32 stage;
        u32 pair;
    } cases[] = {{27, 0x5C0EBC + 16}, {26, 0x5C0EDC + 16}, {28, 0x5C0EDC + 16}, {5, 0x5C0E9C + 16}};
    for (const auto& c : cases) {
        w.memory.put32(0x5C0F00, 2);
        w.memory.put8(0x79FCAF, 2);
        w.answer(0x44FF10, 1);
        w.answer(0x44DC50, c.stage);
        state(9);
        w.memory.put32(0x82F590, 0);
        w.memory.put32(0x82F598, 0xA5A5A5A5u);  // no pair chosen yet
        const auto diff = test_support::GuestDiff::writable(w.memory);
        frame();
        // The stage's pair and phase 1: nothing else.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(0x82F598, c.pair).u32(0x82F590, 1))) << c.stage;
    }
}

TEST_F(Driver, EndMotionsByModeAndRank) {
    struct Case {
        u32 mode;
        u32 rank;
        std::uint8_t results;
        std::int8_t model;
        std::vector<u32> motions;
    };
    for (u32 i = 0; i < 8; ++i) {
        w.memory.put32(0x5C1448 + 4 * i, 0x81000 + i);
        w.memory.put32(0x5C1468 + 4 * i, 0x82000 + i);
    }
    for (u32 i = 0; i < 4; ++i) w.memory.put32(0x5C1488 + 4 * i, 0x83000 + i);
    const Case cases[] = {
        {0, 0, 0, 0, {0x60044}}, {7, 0, 0, 0, {0x60044}}, {1, 0, 0, 0, {0x60000}}, {2, 0, 0, 0, {0x6003C}},
        {3, 0, 0, 0, {0x83000}}, {3, 0, 0, 2, {0x83002}}, {3, 2, 0, 0, {0x81002}}, {4, 9, 0, 0, {0x81003}}, {3, 1, 1, 0, {0x81005}},
        {4, 2, 3, 0, {0x81002}}, {3, 1, 0, 2, {0x82001}}, {5, 1, 0, 0, {}},
    };
    for (const Case& c : cases) {
        w.mode(c.mode);
        w.model(c.model);
        w.memory.put32(0x5C0B80 + 4 * static_cast<u32>(c.model), 0x10001);
        w.memory.put8(0x79FCAF, 2);
        w.memory.put8(0x7DF10B, c.results);
        w.answer(0x44FF10, 0);
        w.answer(0x44FE70, 1);
        w.answer(0x45A2B0, 0x100 | c.rank);
        state(1);
        frame();
        EXPECT_EQ(state(), 10) << c.mode << " " << c.rank;
        EXPECT_EQ(w.motions(), c.motions) << c.mode << " " << c.rank;
        frame();
        EXPECT_TRUE(w.motions().empty()) << "state 10 stays";
    }
    // Race-over state 4 ends the race as flag 0 does.
    w.answer(0x44FE70, 0);
    w.answer(0x450240, 4);
    w.mode(1);
    state(1);
    frame();
    EXPECT_EQ(state(), 10);
}

TEST_F(Driver, PlainControlDisplayAndDestroy) {
    state(8);
    platform::race_robot_driver_control_489850(*w.ctx, kWork);
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(w.callees().back(), 0x488450u);
    state(5);
    w.ended(true);
    w.calls.clear();
    platform::race_robot_driver_control_489850(*w.ctx, kWork);
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(w.motions(), std::vector<u32>{0x10002}) << "the plain base motion";
    for (u32 flags : {0x4000u, 0xC000u, 0x0u}) {
        w.memory.put32(RobotsWorld::kCar + 4, flags);
        w.calls.clear();
        platform::race_robot_driver_display_4879b0(*w.ctx, kWork);
        EXPECT_EQ(!w.calls.empty(), flags == 0x4000u) << flags;
    }
    w.calls.clear();
    platform::race_robot_driver_destroy_487980(*w.ctx, kWork);
    EXPECT_EQ(w.callees(), (std::vector<u32>{0x4F2260, 0x514E80}));
    EXPECT_EQ(w.calls[0].ecx, kMotion);
    EXPECT_EQ(w.calls[1].args[0], kWork);
}

// The reaction's motion: none of the tables outside modes 1 to 6 and 8
// (the plain reaction 0x6005A), the mode 2 tables or the others, their
// second halves for a model with the model flag, and the index byte of each
// kind.
TEST_F(Driver, ReactionMotionByModeModelFlagAndIndexByte) {
    struct Case {
        u32 mode;
        std::int8_t model;
        bool seven;
        std::uint8_t index;
        u32 motion;
    } cases[] = {
        {1, 0, false, 0, 0x5C0E60}, {1, 0, false, 1, 0x5C0E64}, {1, 0, true, 1, 0x5C0E84},
        {2, 0, false, 0, 0x5C0E50}, {2, 0, true, 0, 0x5C0E70}, {1, 2, false, 0, 0x5C0E68},
        {2, 2, true, 0, 0x5C0E78}, {0, 0, false, 0, 0x6005A},   {7, 0, true, 0, 0x6005A},
    };
    // Each table word holds its own address as the motion it names.
    for (u32 at = 0x5C0E50; at < 0x5C0E90; at += 4) w.memory.put32(at, at);
    for (const Case& c : cases) {
        state(1);
        w.mode(c.mode);
        w.model(c.model);
        w.memory.put8(c.seven ? 0x82F2F8 : 0x82F2F9, c.index);
        w.memory.put8(c.seven ? 0x82F2F9 : 0x82F2F8, 3);
        w.memory.putf(RobotsWorld::kCar + 760, 1.0f);
        w.memory.put32(RobotsWorld::kCar + 752, (c.seven ? 1u : 2u) << 2);
        frame();
        EXPECT_EQ(state(), c.seven ? 7 : 6) << c.mode << " " << int(c.model);
        EXPECT_EQ(w.motions(), std::vector<u32>{c.motion}) << c.mode << " " << int(c.model);
    }
}

// A special area in modes 0 and 7 takes the motions of the fixed table; a
// negative motion connects nothing but still spends the area.
TEST_F(Driver, SpecialAreaOfTheFixedTable) {
    w.memory.put32(0x5C1270, 0x40070);
    for (const u32 mode : {0u, 7u}) {
        for (const i32 motion : {0x40070, -1}) {
            state(1);
            w.mode(mode);
            w.memory.put32(0x5C1270, static_cast<u32>(motion));
            w.memory.put32(0x82F59C, 0);
            w.answer(0x44BCE0, 1);
            w.answer(0x44BD20, 5);
            steer(-32767);
            frame();
            EXPECT_EQ(state(), motion >= 0 ? 13 : 1) << mode << " " << motion;
            EXPECT_EQ(w.motions(), motion >= 0 ? std::vector<u32>{0x40070} : std::vector<u32>{}) << mode;
            EXPECT_EQ(w.memory.u32(0x82F59C), 1u) << mode << " " << motion;
        }
    }
    // Spent: the area is asked no more.
    state(1);
    w.mode(0);
    w.memory.put32(0x5C1270, 0x40070);
    frame();
    EXPECT_TRUE(w.motions().empty());
    // An area asked takes the frame even when it starts nothing: the
    // gesture band near the centre does not count it. Once spent, the
    // frame is the gesture cycle's again.
    const struct {
        i32 index;     // 44BD20
        u32 latch;     // 82F59C before
        u32 band;      // 82F58C after
        u32 latch_after;
    } frames[] = {{5, 0, 7, 1}, {-1, 0, 7, 0}, {5, 1, 8, 1}};
    for (const auto& f : frames) {
        state(1);
        w.mode(0);
        w.memory.put32(0x5C1270, 0xFFFFFFFF);
        w.memory.put32(0x82F59C, f.latch);
        w.memory.put16(0x82F58C, 7);
        w.answer(0x44BCE0, 1);
        w.answer(0x44BD20, static_cast<u32>(f.index));
        steer(0);  // F = 50: inside the band
        frame();
        EXPECT_EQ(state(), 1) << f.index << " " << f.latch;
        EXPECT_EQ(w.memory.u16(0x82F58C), f.band) << f.index << " " << f.latch;
        EXPECT_EQ(w.memory.u32(0x82F59C), f.latch_after) << f.index << " " << f.latch;
        EXPECT_TRUE(w.motions().empty());
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

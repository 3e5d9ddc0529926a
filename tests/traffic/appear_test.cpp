// Appear records near the player: the window, the wrap of a looping course,
// the push out of the window, the lane choice, the model class, the free
// slots, the racer pass, following, the wobbles, the hit and the radius.
#include <gtest/gtest.h>

#include <bit>
#include <stdexcept>
#include <vector>

#include "support/guest_ranges.h"
#include "support/traffic_course.h"

namespace {

using velora::platform::PcRaceCall;
using velora::test_support::GuestDiff;
using velora::test_support::GuestRanges;
using velora::test_support::GuestWrites;
using velora::test_support::LaneCourse;
using u32 = std::uint32_t;

// Every writable guest byte but the scratch stack's, whose words a call
// leaves behind as its temporaries.
GuestRanges appear_diff_ranges(const LaneCourse& c) {
    using namespace velora::platform::traffic_module;
    return velora::test_support::without(GuestRanges::writable(c.memory), kScratchFloor, kScratchTop - kScratchFloor);
}
GuestDiff appear_diff(const LaneCourse& c) { return GuestDiff(c.memory, appear_diff_ranges(c)); }
// The same but for the `n` bytes at `at` (a new car's work, which its
// set-up fills field by field and the opening rows read in part).
GuestDiff appear_diff_outside(const LaneCourse& c, u32 at, u32 n) {
    return GuestDiff(c.memory, velora::test_support::without(appear_diff_ranges(c), at, n));
}

constexpr u32 kPlayer = LaneCourse::kCarB, kSlotWorks = 0x110000, kRecords = 0x120000, kRanks = 0x121000;

// What a record's release writes: its ahead flag, the fade of 0.75, the
// car's words +3132 and +12, the record's car word cleared to -1, and both
// cooldowns to 0.
GuestWrites release_writes(u32 r, u32 car, u32 ahead) {
    return GuestWrites()
        .u32(r + 80, ahead)
        .f32(r + 32, 0.75f)
        .u32(car + 3132, 410)
        .u32(car + 12, 1u << 20)
        .u32(r + 76, 0xFFFFFFFFu)
        .u32(0x800D98, 0)
        .u32(0x80A5A0, 0);
}
constexpr u32 kSection = 0x106800, kSpeedRecord = 0x106900, kCourse = 0x106A00, kBlock = 0x106B00;
constexpr u32 kModel = 9, kCarWork = 4336;

struct AppearTest : ::testing::Test {
    LaneCourse c;
    AppearTest() {
        c.block(0x110000, 0x20000);  // slot works and records
        c.block(0x650000, 0x1000);
        c.block(0x799000, 0x8000);
        c.block(0x84C000, 0x1000);
        c.block(0x64D000, 0x2000);
        c.block(0x680000, 0x1000);
        c.block(0x6A4000, 0x1000);
        c.block(0x780000, 0x1000);
        c.block(0x5B0000, 0x1000);
        c.block(0x7F9000, 0x1000);
        for (u32 x86 : {0x4874F0u, 0x43EB60u, 0x4F6E40u, 0x440180u, 0x440200u, 0x4B00D0u, 0x5051D0u, 0x487570u,
                        0x4A2120u, 0x4A4010u, 0x4A20F0u, 0x49B2D0u, 0x55A930u, 0x45C440u, 0x4A6EA0u,
                        0x424940u, 0x44FE40u, 0x4957F0u})
            c.answer(x86, 0);
        c.answer(0x455C10, 1);
        c.answer(0x4EFB90, kSection);
        c.answers[0x43E570] = [this](const PcRaceCall& call) {
            c.memory.putf(call.args[0] + 84, 6.0f);  // six lanes on the main road
            return 1u;
        };
        c.memory.putf(0x628088, 1.0f);
        c.memory.putf(0x6282C0, 1000.0f);
        c.memory.putf(0x5A460C, 1.0f);
        c.memory.putf(0x5B43A4, 0.5f);
        c.memory.putf(0x6282A0, 0.9f);
        c.memory.putf(0x62813C, 0.1f);
        c.memory.put32(0x64DEEC, 0x64D100);
        c.memory.putf(0x64D100, 0.2f);
        c.memory.putf(0x64D104, 0.4f);
        c.memory.putf(0x64D108, 0.8f);
        c.memory.put32(0x650500 + 68 * kModel, 0x650F00);
        c.memory.put32(0x650F00, 0x650F10);
        c.memory.put32(0x650F10, 0x650C00);  // the geometry: three settle points at the origin
        for (u32 e = 0; e < 0x300; ++e) c.memory.put8(0x5B3C35 + 2 * e, 0xFF);
        c.memory.put8(0x5B3C34 + 1, kModel);
        c.memory.put32(0x84CC18, kSpeedRecord);
        c.memory.put16(kSpeedRecord + 38, 40);
        c.memory.put32(0x680AD4, 8);  // traffic slots 9..15
        for (u32 s = 8; s < 32; ++s) c.memory.put32(0x799B38 + 60 * s, kSlotWorks + 0x1000 * (s - 8));
        c.memory.put32(0x799D18, kPlayer);
        c.position(kPlayer + 92, 0, 0, 20, 2, c.piece);
        c.memory.put16(kPlayer + 608, 100);
        c.memory.put32(0x80FB00, kRecords);
    }
    u32 record(u32 i) const { return kRecords + 160 * i; }
    // An unbound, unranked record at whole position g.
    u32 place(u32 i, std::int32_t g, u32 ahead_flag) {
        const u32 r = record(i);
        c.memory.put32(r + 60, static_cast<u32>(g));
        c.memory.putf(r + 64, static_cast<float>(g));
        c.memory.put32(r + 76, 0xFFFFFFFFu);
        c.memory.put32(r + 80, ahead_flag);
        c.memory.put32(r + 84, 1);
        c.memory.put32(r + 108, 0);
        c.memory.putf(r, 1.0f);
        c.memory.put8(r + 114, kModel);
        return r;
    }
    bool opened(u32 r) const { return c.memory.u32(r + 76) != 0xFFFFFFFFu; }
};

TEST_F(AppearTest, WindowOpensAt59AheadAnd10Behind) {
    struct Case {
        std::int32_t g;
        u32 ahead;
        bool opens;
    } cases[] = {{159, 1, true}, {160, 1, false}, {90, 0, true}, {89, 0, false}};
    for (const Case& k : cases) {
        c.memory.put32(0x800D98, 0);
        c.memory.put32(0x80A5A0, 0);
        const u32 r = place(0, k.g, k.ahead);
        c.memory.put8(0x79FB48 + 9, 0);
        c.memory.put8(0x800D38, 0xA5);
        c.memory.put32(0x803748, 0xA5A5A5A5u);
        const GuestDiff whole = appear_diff(c), outside = appear_diff_outside(c, kSlotWorks + 0x1000, kCarWork);
        c.t.appear_47bc90(r, kPlayer, 1.0f, 1.0f);
        EXPECT_EQ(opened(r), k.opens) << k.g;
        if (!k.opens) {
            EXPECT_TRUE(whole.wrote(GuestWrites())) << k.g << ": left where it was";
            continue;
        }
        // Outside slot 9's car work: the record's slot, the cooldown of its
        // side, and the lane choice's position, the appearance step's course
        // position at +92 of its scratch block; ahead, the lane (2 outside
        // race state 16) also goes to the lane cursor.
        GuestWrites w;
        w.u32(r + 76, 9).u32(0x803748, velora::platform::traffic_module::kScratchTop - 112 + 92);
        if (k.ahead != 0) w.u32(0x800D98, 90).u8(0x800D38, 2);
        else w.u32(0x80A5A0, 90);
        EXPECT_TRUE(outside.wrote(w)) << k.g;
    }
    EXPECT_EQ(c.t.scratch, velora::platform::traffic_module::kScratchTop);
}

TEST_F(AppearTest, AReachPastTheRoadsEndOpensOnTheBranchByTheOverrun) {
    c.main_end = 70;  // the record's reach, 20 + 59, runs 9 past the main road's last index
    c.answer(0x44BEC0, LaneCourse::kBranchMatrix);
    const u32 r = place(0, 159, 1);
    c.memory.put32(0x803748, 0xA5A5A5A5u);
    const GuestDiff outside = appear_diff_outside(c, kSlotWorks + 0x1000, kCarWork);
    c.t.appear_47bc90(r, kPlayer, 1.0f, 1.0f);
    ASSERT_TRUE(opened(r));
    const u32 w = c.memory.u32(0x799B38 + 60 * c.memory.u32(r + 76));
    EXPECT_EQ(c.memory.u32(w + 92), 1u);
    EXPECT_EQ(c.memory.u16(w + 100), 8u);  // the last index counts as the first of the 9
    // Outside slot 9's car work: the record's slot, the lane cursor (lane 2
    // outside race state 16), the ahead cooldown, the branch lane choice's
    // count and its position.
    EXPECT_TRUE(outside.wrote(GuestWrites()
                                  .u32(r + 76, 9)
                                  .u8(0x800D38, 2)
                                  .u32(0x800D98, 90)
                                  .u8(0x803744, 1)
                                  .u32(0x803748, velora::platform::traffic_module::kScratchTop - 112 + 92)));
}

// Past the main road's end a racing record opens on the branch road when
// the stage is the limit's and the branch is long enough: in lane 1 for
// route 0, lane 4 for route 1, and for an open fork in the cursor's lane
// (folded onto 0..5), after which the fork is told the car's side. The lane
// goes to the lane cursor, which the lane choice then steps on.
TEST_F(AppearTest, AnOverrunOntoTheBranchTakesTheRoutesLane) {
    struct Case {
        const char* what;
        u32 route, limit, branch_end;
        std::uint8_t cursor;
        bool opens;
        std::uint8_t cursor_after;
        bool told;
    } cases[] = {
        {"route 1", 1, 3, 49, 0, true, 5, false},
        {"route 0", 0, 3, 49, 0, true, 2, false},
        {"open, a right lane", 2, 3, 49, 3, true, 4, true},
        {"open, a far left lane", 2, 3, 49, 7, true, 2, true},
        {"another stage than the limit's", 1, 2, 49, 0, false, 0, false},
        {"a branch shorter than the overrun", 1, 3, 5, 0, false, 0, false},
        {"no branch road", 1, 3, 0, 0, false, 0, false},
    };
    c.main_end = 70;
    c.answer(0x44BEC0, LaneCourse::kBranchMatrix);
    c.answer(0x451140, 0);
    c.memory.put32(0x78026C, 16);
    for (const Case& k : cases) {
        c.route = k.route;
        c.limit = k.limit;
        c.branch_end = k.branch_end;
        c.memory.put8(0x800D38, k.cursor);
        c.memory.put8(0x79FB48 + 9, 0);
        c.memory.put32(0x800D98, 0);
        c.calls.clear();
        const u32 r = place(0, 159, 1);
        c.memory.put32(0x803748, 0xA5A5A5A5u);
        c.memory.put8(0x803744, 0);
        const GuestDiff whole = appear_diff(c), outside = appear_diff_outside(c, kSlotWorks + 0x1000, kCarWork);
        c.t.appear_47bc90(r, kPlayer, 1.0f, 1.0f);
        ASSERT_EQ(opened(r), k.opens) << k.what;
        std::vector<u32> stages;
        for (const auto& call : c.calls)
            if (call.address == 0x451140) stages.push_back(call.args[0]);
        EXPECT_EQ(stages, k.told ? std::vector<u32>{3} : std::vector<u32>{}) << k.what;
        if (k.opens) {
            const u32 w = c.memory.u32(0x799B38 + 60 * c.memory.u32(r + 76));
            EXPECT_EQ(c.memory.u32(w + 92), 1u) << k.what;
            // Outside slot 9's car work: the record's slot, the lane cursor,
            // the ahead cooldown, the branch lane choice's count and its
            // position (the appearance step's, +92 of its scratch block).
            EXPECT_TRUE(outside.wrote(GuestWrites()
                                          .u32(r + 76, 9)
                                          .u8(0x800D38, k.cursor_after)
                                          .u32(0x800D98, 90)
                                          .u8(0x803744, 1)
                                          .u32(0x803748, velora::platform::traffic_module::kScratchTop - 112 + 92)))
                << k.what;
        } else {
            EXPECT_TRUE(whole.wrote(GuestWrites().f32(r + 64, 161.0f).u32(r + 60, 161)))
                << k.what << ": pushed just outside the window, nothing else";
        }
    }
}

TEST_F(AppearTest, AWrappingCourseMeasuresTheShortWayRound) {
    c.memory.put16(0x804388, 1000);
    c.memory.put16(kPlayer + 608, 10);
    const u32 r = place(0, 990, 1);
    {
        const GuestDiff diff = appear_diff(c);
        c.t.appear_47bc90(r, kPlayer, 1.0f, 1.0f);
        // 20 behind across the wrap: the ahead flag cleared, and beyond the
        // 10 behind that a car opens in, nothing more.
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(r + 80, 0)));
    }
    c.memory.put16(kPlayer + 608, 990);
    const u32 s = place(1, 10, 0);
    c.memory.put32(0x803748, 0xA5A5A5A5u);
    const GuestDiff outside = appear_diff_outside(c, kSlotWorks + 0x1000, kCarWork);
    c.t.appear_47bc90(s, kPlayer, 1.0f, 1.0f);
    // 20 ahead across the wrap: the ahead flag set and the car opened in
    // slot 9 (outside its work: the slot, the lane cursor, the ahead
    // cooldown and the lane choice's position).
    EXPECT_TRUE(outside.wrote(GuestWrites()
                                  .u32(s + 80, 1)
                                  .u32(s + 76, 9)
                                  .u8(0x800D38, 2)
                                  .u32(0x800D98, 90)
                                  .u32(0x803748, velora::platform::traffic_module::kScratchTop - 112 + 92)));
}

TEST_F(AppearTest, ARecordThatCannotAppearWaits61AheadNeverBackwards) {
    c.memory.put32(0x680AD4, 1);  // no free slot
    const u32 r = place(0, 120, 1);
    {
        const GuestDiff diff = appear_diff(c);
        c.t.appear_47bc90(r, kPlayer, 1.0f, 1.0f);
        EXPECT_TRUE(diff.wrote(GuestWrites().f32(r + 64, 161.0f).u32(r + 60, 161)));
    }
    c.memory.putf(r + 64, 300.0f);
    c.memory.put32(r + 60, 120);
    {
        const GuestDiff diff = appear_diff(c);
        c.t.appear_47bc90(r, kPlayer, 1.0f, 1.0f);
        EXPECT_TRUE(diff.wrote(GuestWrites())) << "never backwards";
    }

    // Behind without a slot: 11 behind the player.
    const u32 s = place(1, 95, 0);
    c.memory.putf(s + 64, 200.0f);
    const GuestDiff diff = appear_diff(c);
    c.t.appear_47bc90(s, kPlayer, 1.0f, 1.0f);
    EXPECT_TRUE(diff.wrote(GuestWrites().f32(s + 64, 89.0f).u32(s + 60, 89)));
}

// Past the branch road's end a record ahead opens on the main road of the
// next piece when the limit's stage lies below the piece's (or the course
// loops) and the main road holds the overrun; else it waits 61 ahead.
TEST_F(AppearTest, AnOverrunOffTheBranchOpensOnTheMainRoad) {
    struct Case {
        const char* what;
        u32 limit;
        std::int16_t wrap;
        u32 main_end;
        bool opens;
    } cases[] = {
        {"the limit's stage below", 2, 0, 99, true},
        {"a looping course", 3, 1000, 99, true},
        {"the stages agree", 3, 0, 99, false},
        {"no main road", 2, 0, 0, false},
        {"a main road just short", 2, 0, 7, false},
        {"a main road just long enough", 2, 0, 8, true},
    };
    c.branch_end = 70;  // the reach, 20 + 59, runs 9 past the branch's last index
    c.answer(0x44BEC0, LaneCourse::kMainMatrix);
    c.memory.put32(0x78026C, 16);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c.limit = k.limit;
        c.main_end = k.main_end;
        c.memory.put16(0x804388, static_cast<std::uint16_t>(k.wrap));
        c.position(kPlayer + 92, 1, 0, 20, 2, c.piece);
        c.memory.put8(0x79FB48 + 9, 0);
        c.memory.put32(0x800D98, 0);
        c.memory.put32(0x803748, 0xA5A5A5A5u);
        const u32 r = place(0, 159, 1);
        const GuestDiff whole = appear_diff(c), outside = appear_diff_outside(c, kSlotWorks + 0x1000, kCarWork);
        c.t.appear_47bc90(r, kPlayer, 1.0f, 1.0f);
        ASSERT_EQ(opened(r), k.opens);
        if (!k.opens) {
            EXPECT_TRUE(whole.wrote(GuestWrites().f32(r + 64, 161.0f).u32(r + 60, 161))) << "pushed ahead, nothing else";
            continue;
        }
        // Outside slot 9's car work: the record's slot, the ahead cooldown and
        // the main road lane choice's position (no lane cursor there).
        EXPECT_TRUE(outside.wrote(GuestWrites()
                                      .u32(r + 76, 9)
                                      .u32(0x800D98, 90)
                                      .u32(0x803748, velora::platform::traffic_module::kScratchTop - 112 + 92)));
        const u32 w = c.memory.u32(0x799B38 + 60 * c.memory.u32(r + 76));
        EXPECT_EQ(c.memory.u32(w + 92), 0u);
        EXPECT_EQ(c.memory.u16(w + 100), 8u);
        EXPECT_EQ(c.memory.u32(w + 104), c.piece);
    }
}

// Behind the player and before the start of the player's road piece, a
// record opens on the previous piece: from the main road back onto the
// branch road when the limit's stage is below the piece's (at the branch's
// end less the shortfall, on the piece 0x44BE10 names, in lane 4 for route
// 1 and 1 otherwise, stored to the lane cursor), from the branch road back onto the main road when the
// stages agree; a failed test pushes it 11 behind the player.
TEST_F(AppearTest, AnUnderrunOntoThePreviousPieceOpensThereOrWaitsBehind) {
    struct Case {
        const char* what;
        u32 branch;            // the player's road
        std::int16_t index;    // the player's position index
        std::int32_t g;        // the record, behind the player's 100
        u32 limit, main_end, branch_end, route;
        bool opens;
        std::uint16_t at;      // the new car's position index
    } cases[] = {
        {"main road onto the branch, route 1", 0, 5, 93, 2, 99, 49, 1, true, 48},
        {"main road onto the branch, route 0", 0, 5, 93, 2, 99, 49, 0, true, 48},
        {"main road, the stages agree", 0, 5, 93, 3, 99, 49, 1, false, 0},
        {"main road, no branch road", 0, 5, 93, 2, 99, 0, 1, false, 0},
        {"main road, a branch shorter than the shortfall", 0, 2, 90, 2, 99, 6, 1, false, 0},
        {"main road, a branch just long enough", 0, 2, 90, 2, 99, 7, 1, true, 0},
        {"branch road back onto the main road", 1, 5, 93, 3, 99, 49, 1, true, 98},
        {"branch road, the stages differ", 1, 5, 93, 2, 99, 49, 1, false, 0},
        {"branch road, no main road", 1, 5, 93, 3, 0, 49, 1, false, 0},
    };
    c.answer(0x44BE10, 0x300);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c.limit = k.limit;
        c.main_end = k.main_end;
        c.branch_end = k.branch_end;
        c.route = k.route;
        c.answer(0x44BEC0, k.branch == 0 ? LaneCourse::kBranchMatrix : LaneCourse::kMainMatrix);
        c.position(kPlayer + 92, k.branch, 0, k.index, 2, c.piece);
        c.memory.put8(0x79FB48 + 9, 0);
        c.memory.put32(0x80A5A0, 0);
        c.memory.put8(0x800D38, 0);
        c.memory.put8(0x803744, 0);
        c.memory.put32(0x803748, 0xA5A5A5A5u);
        const u32 r = place(0, k.g, 0);
        const GuestDiff whole = appear_diff(c), outside = appear_diff_outside(c, kSlotWorks + 0x1000, kCarWork);
        c.t.appear_47bc90(r, kPlayer, 1.0f, 1.0f);
        ASSERT_EQ(opened(r), k.opens);
        if (!k.opens) {
            EXPECT_TRUE(whole.wrote(GuestWrites().f32(r + 64, 89.0f).u32(r + 60, 89))) << "pushed behind, nothing else";
            continue;
        }
        // Outside slot 9's car work: the record's slot, the behind cooldown,
        // the lane choice's position; onto the branch road also the route's
        // lane stepped on in the cursor and the branch choice's count.
        GuestWrites out;
        out.u32(r + 76, 9).u32(0x80A5A0, 90).u32(0x803748, velora::platform::traffic_module::kScratchTop - 112 + 92);
        if (k.branch == 0) out.u8(0x800D38, k.route == 1 ? 5 : 2).u8(0x803744, 1);
        EXPECT_TRUE(outside.wrote(out));
        const u32 w = c.memory.u32(0x799B38 + 60 * c.memory.u32(r + 76));
        EXPECT_EQ(c.memory.u32(w + 92), 1u - k.branch);
        EXPECT_EQ(c.memory.u16(w + 100), k.at);
        EXPECT_EQ(c.memory.u32(w + 104), k.branch == 0 ? 0x300u : c.piece);
    }
}

// The push behind, 11 places behind x, only ever moves a record back, never
// to 0 or below, and on a looping course only by less than half a lap.
TEST_F(AppearTest, ThePushBehindStaysWithinHalfALap) {
    struct Case {
        const char* what;
        std::int16_t wrap;
        float at, x, after;
    } cases[] = {
        {"no loop", 0, 500.0f, 100.0f, 89.0f},
        {"a loop, less than half a lap", 1000, 500.0f, 100.0f, 89.0f},
        {"a loop, half a lap or more", 1000, 589.0f, 100.0f, 589.0f},
        {"a loop, just under half a lap", 1000, 588.5f, 100.0f, 89.0f},
        {"not backwards", 0, 80.0f, 100.0f, 80.0f},
        {"not to 0", 0, 80.0f, 11.0f, 80.0f},
    };
    for (const Case& k : cases) {
        const u32 r = place(0, 0, 0);
        c.memory.putf(r + 64, k.at);
        c.memory.put32(r + 60, 0xA5A5A5A5u);
        c.memory.put16(0x804388, static_cast<std::uint16_t>(k.wrap));
        const GuestDiff diff = appear_diff(c);
        c.t.catchup_4764d0(kPlayer, r, k.x);
        // A push stores the position and its whole part in the word's low half.
        GuestWrites w;
        if (k.after != k.at) w.f32(r + 64, k.after).u32(r + 60, static_cast<u32>(k.after));
        EXPECT_TRUE(diff.wrote(w)) << k.what;
    }
}

TEST_F(AppearTest, DistanceOfAFarRecordWrapsAsTheGameDoes) {
    // g - f across the integer range: the 32-bit difference wraps to a
    // large positive distance, so the record counts as ahead and, with its
    // ahead flag clear, is pushed to 61 ahead.
    const u32 r = place(0, 0, 0);
    c.memory.put32(r + 60, 0x80000000u);
    c.memory.putf(r + 64, 0.0f);
    {
        const GuestDiff diff = appear_diff(c);
        c.t.appear_47bc90(r, kPlayer, 1.0f, 1.0f);
        EXPECT_TRUE(diff.wrote(GuestWrites().f32(r + 64, 161.0f).u32(r + 60, 161)));
    }
    c.memory.put16(0x804388, 1000);
    c.memory.put32(r + 60, 0x80000000u);
    c.t.appear_47bc90(r, kPlayer, 1.0f, 1.0f);
    EXPECT_EQ(c.memory.u32(r + 80), 1u);
}

TEST_F(AppearTest, MainRoadLaneChoiceAvoidsTheBusiestClass) {
    const u32 counts[6] = {5, 0, 0, 0, 0, 3};
    for (u32 k = 0; k < 6; ++k) c.memory.put32(0x803718 + 4 * k, counts[k]);
    c.position(LaneCourse::kOut, 0, 0, 10, 0, c.piece);
    // The choice stores the lane and the position's address (both holding
    // other values first), and for each closed lane its class's weight.
    c.memory.put8(LaneCourse::kOut + 10, 0xA5);
    c.memory.put32(0x803748, 0xA5A5A5A5u);
    {
        const GuestDiff diff = appear_diff(c);
        EXPECT_EQ(c.t.lane_478640(kPlayer, LaneCourse::kOut, kSection), 1u);
        EXPECT_TRUE(diff.wrote(GuestWrites().u8(LaneCourse::kOut + 10, 2).u32(0x803748, LaneCourse::kOut)));
    }

    // Closed lanes weigh 42: only classes 4 and 5 stay candidates.
    c.memory.put8(kSection + 11, 0x0F);
    c.memory.put8(LaneCourse::kOut + 10, 0xA5);
    c.memory.put32(0x803748, 0xA5A5A5A5u);
    {
        const GuestDiff diff = appear_diff(c);
        EXPECT_EQ(c.t.lane_478640(kPlayer, LaneCourse::kOut, kSection), 1u);
        GuestWrites w;
        for (u32 k = 0; k < 4; ++k) w.u16(0x800D2C + 2 * k, 42);
        EXPECT_TRUE(diff.wrote(w.u8(LaneCourse::kOut + 10, 4).u32(0x803748, LaneCourse::kOut)));
    }

    // The road's lane count is held to 1..6. With class 0's lane busy,
    // six lanes leave classes 1..5, the busiest of them class 5, so class 1
    // is taken; on a single lane all six classes tie and class 0 is the
    // busiest, so class 2 is.
    const auto lanes = [&](float n) {
        c.answers[0x43E570] = [this, n](const PcRaceCall& call) {
            c.memory.putf(call.args[0] + 84, n);
            return 1u;
        };
        for (u32 k = 0; k < 6; ++k) c.memory.put16(0x800D2C + 2 * k, k == 0 ? 1 : 0);
        c.memory.put8(kSection + 11, 0);
        c.position(LaneCourse::kOut, 0, 0, 10, 0, c.piece);
        EXPECT_EQ(c.t.lane_478640(kPlayer, LaneCourse::kOut, kSection), 1u) << n;
        return c.memory.u8(LaneCourse::kOut + 10);
    };
    EXPECT_EQ(lanes(6.0f), 1u);
    EXPECT_EQ(lanes(9.0f), 1u);
    EXPECT_EQ(lanes(1.0f), 2u);
    EXPECT_EQ(lanes(0.5f), 2u);
}

TEST_F(AppearTest, LaneWalkTakesThePartnerOrGivesUp) {
    // Branch lane 3 missing: its partner 9.
    c.memory.put16(LaneCourse::branch_table(3), 0);
    c.memory.put8(0x800D38, 3);
    c.memory.put32(kPlayer + 92, 0);
    c.memory.put32(kPlayer + 96, 7);  // neither route: the lane is kept unless closed
    c.position(LaneCourse::kOut, 1, 100, 10, 0, c.piece);
    EXPECT_EQ(c.t.lane_478640(kPlayer, LaneCourse::kOut, kSection), 1u);
    EXPECT_EQ(c.memory.u8(LaneCourse::kOut + 10), 9u);
    EXPECT_EQ(c.memory.u8(0x800D38), 4u);
    // Both partners missing: back at the start, no lane.
    c.memory.put16(LaneCourse::branch_table(9), 0);
    c.memory.put8(0x800D38, 3);
    EXPECT_EQ(c.t.lane_478640(kPlayer, LaneCourse::kOut, kSection), 0u);
    EXPECT_EQ(c.memory.u8(LaneCourse::kOut + 10), 255u);

    // Lanes outside 0..11 (a corrupt cursor): from 200 the walk climbs to
    // lane 4 in 10 moves; with lanes 4 and 10 gone it circles for ever.
    c.block(0x811000, 0x6A000);  // what the branch road's lanes 12..255 read
    EXPECT_EQ(c.t.lane_walk_46cda0(1, 200), 4u);
    EXPECT_EQ(c.t.lane_walk_46cda0(0, 200), 4u);
    c.memory.put16(LaneCourse::branch_table(4), 0);
    c.memory.put16(LaneCourse::branch_table(10), 0);
    try {
        c.t.lane_walk_46cda0(1, 200);
        ADD_FAILURE() << "no refusal";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "46CDA0: endless lane walk (lane outside 0..11)");
    }
    // A table found in the memory an outside lane reads ends the walk there.
    c.memory.put16(LaneCourse::branch_table(218), 0x4F53);
    EXPECT_EQ(c.t.lane_walk_46cda0(1, 200), 218u);
}

// On the branch road the lane comes from the lane cursor, moved onto the
// side of the player's route (and onto the far lanes unless the pick is a
// rare one, every sixteenth), refused on a closed or unknown lane.
TEST_F(AppearTest, BranchRoadLaneFromTheCursorAndThePlayersRoute) {
    struct Case {
        const char* what;
        u32 route, player_road;
        std::uint8_t cursor, count, closed;
        std::uint8_t lane;
        std::uint8_t cursor_after;
    };
    const Case cases[] = {
        {"route 101: onto the right side and far", 101, 0, 1, 0, 0, 10, 2},
        {"route 101, rare: onto the right side", 101, 0, 1, 13, 0, 4, 2},
        {"route 101, rare, the other count", 101, 0, 1, 14, 0, 4, 2},
        {"route 101, the count after the rare ones", 101, 0, 1, 15, 0, 10, 2},
        {"route 101, a far left lane", 101, 0, 7, 13, 0, 10, 8},
        {"route 101, already right", 101, 0, 4, 0, 0, 10, 5},
        {"route 101, its lane closed", 101, 0, 4, 13, 0x02, 255, 5},
        {"route 101, a far lane closed", 101, 0, 4, 0, 0x10, 255, 5},
        {"route 100: onto the left side and far", 100, 0, 4, 0, 0, 7, 5},
        {"route 100, rare", 100, 0, 4, 13, 0, 1, 5},
        {"route 100, a far right lane", 100, 0, 10, 13, 0, 7, 11},
        {"route 100, its lane closed", 100, 0, 1, 13, 0x02, 255, 2},
        {"route 100, lane 0 by bit 2", 100, 0, 0, 13, 0x04, 255, 1},
        {"another route, the player on the branch", 7, 1, 3, 0, 0, 255, 4},
        {"another route, the lane kept", 7, 0, 3, 0, 0, 3, 4},
        {"another route, the lane closed", 7, 0, 3, 0, 0x08, 255, 4},
        {"a cursor of 11 restarts", 7, 0, 11, 0, 0, 11, 0},
        {"a cursor past the lanes", 7, 0, 12, 0, 0, 255, 0},
        {"a cursor of 127 steps on", 7, 0, 127, 0, 0, 255, 128},
    };
    for (u32 a = 0x803745; a < 0x803748; ++a) c.memory.put8(a, 0xA5);  // beside the one-byte count
    for (const Case& k : cases) {
        c.memory.put32(kPlayer + 92, k.player_road);
        c.memory.put32(kPlayer + 96, k.route);
        c.memory.put8(0x800D38, k.cursor);
        c.memory.put8(0x803744, k.count);
        c.memory.put8(kSection + 11, k.closed);
        c.position(LaneCourse::kOut, 1, 100, 10, 0, c.piece);
        c.memory.put8(LaneCourse::kOut + 10, 0xA5);
        c.memory.put32(0x803748, 0xA5A5A5A5u);
        const GuestDiff diff = appear_diff(c);
        EXPECT_EQ(c.t.lane_478640(kPlayer, LaneCourse::kOut, kSection), k.lane != 255 ? 1u : 0u) << k.what;
        // The branch road weighs no lanes: the lane, the cursor, the count and
        // the position's address alone.
        EXPECT_TRUE(diff.wrote(GuestWrites()
                                   .u8(LaneCourse::kOut + 10, k.lane)
                                   .u8(0x800D38, k.cursor_after)
                                   .u8(0x803744, static_cast<std::uint8_t>(k.count + 1))
                                   .u32(0x803748, LaneCourse::kOut)))
            << k.what;
    }
}

// The model of a class: classes 1 to 3 and 0 by the course set, class 4
// (or a class forced to it by the race variant) from the course's list.
TEST_F(AppearTest, ModelByClassVariantAndCourseSet) {
    struct Case {
        const char* what;
        u32 cls, variant, chase, course_set, list_key;
        std::uint8_t counter, counter4;
        u32 model;
        std::uint8_t counter_after, counter4_after;
        u32 cursor_after;
    };
    const Case cases[] = {
        {"class 3", 3, 0, 0, 0, 0, 5, 0, 31, 0, 0, 3},
        {"class 1, odd course set", 1, 0, 0, 1, 0, 0, 0, 40, 0, 0, 1},
        {"class 2, course set 3", 2, 0, 0, 3, 0, 0, 0, 40, 0, 0, 2},
        {"class 1, even course set", 1, 0, 0, 2, 0, 0, 0, 43, 0, 0, 1},
        {"class 0, a first car", 0, 0, 0, 0, 0, 0, 0, 41, 1, 0, 0},
        {"class 0, a later car", 0, 0, 0, 0, 0, 1, 0, 41, 0, 0, 0},
        {"class 0, the counter round to 0, odd set", 0, 0, 0, 1, 0, 255, 0, 39, 0, 0, 0},
        {"class 0, the counter round to 0, even set", 0, 0, 0, 0, 0, 255, 0, 43, 0, 0, 0},
        {"class 0 in the chase", 0, 2, 22, 0, 0, 0, 0, 41, 1, 0, 0},
        {"class 0 in variant 2 is class 4", 0, 2, 0, 0, 0, 0, 9, 502, 1, 2, 4},
        {"class 3 in variant 3 is class 4", 3, 3, 0, 0, 0, 0, 3, 503, 1, 3, 4},
        {"class 1 in variant 4 is class 4", 1, 4, 0, 0, 0, 0, 0, 500, 1, 0, 4},
        {"class 4 from the course's list", 4, 3, 0, 0, 0, 0, 8, 502, 2, 2, 4},
        {"class 4 from the longer list", 4, 0, 0, 0, 26, 0, 10, 602, 2, 2, 4},
        {"class 4, odd set: the fixed models", 4, 0, 0, 1, 0, 0, 4, 36, 5, 5, 4},
        {"class 4, odd set, past the fixed models", 4, 0, 0, 3, 0, 0, 5, 30, 6, 0, 4},
    };
    for (u32 n = 0; n < 7; ++n) c.memory.put32(0x64E198 + 4 * n, 500 + n);
    for (u32 n = 0; n < 9; ++n) c.memory.put32(0x64E1B4 + 4 * n, 600 + n);
    for (const Case& k : cases) {
        for (u32 b = 0; b < 5; ++b) {
            c.memory.put8(kSection + 6 + b, b == k.cls ? 100 : 0);
            c.memory.put8(0x80A668 + b, 0);
            c.memory.put8(0x800D3C + b, 0);
        }
        c.memory.put8(0x800D3C + k.cls, k.counter);
        c.memory.put8(0x800D40, k.counter4);  // class 4's own counter in its rows
        c.memory.put32(0x800D9C, k.cls);
        c.memory.put32(0x780258, k.variant);
        c.answer(0x45C440, k.chase);
        c.memory.put32(0x78024C, k.course_set);
        c.answer(0x44DC50, k.list_key);
        const GuestDiff diff = appear_diff(c);
        EXPECT_EQ(c.t.pick_model_46ce30(kSection), k.model) << k.what;
        // The class found at once steps its random state from 0 to 1; each
        // counter and the cursor stated where the pick changes them.
        GuestWrites w;
        w.u8(0x80A668 + k.cls, 1);
        if (k.cls != 4 && k.counter_after != k.counter) w.u8(0x800D3C + k.cls, k.counter_after);
        if (k.counter4_after != k.counter4) w.u8(0x800D40, k.counter4_after);
        if (k.cursor_after != k.cls) w.u32(0x800D9C, k.cursor_after);
        EXPECT_TRUE(diff.wrote(w)) << k.what;
    }
    // The cursor moves on from a class of weight 0, from class 4 to class 0;
    // a cursor past the classes starts at class 4.
    for (u32 b = 0; b < 5; ++b) {
        c.memory.put8(kSection + 6 + b, b == 0 ? 100 : 0);
        c.memory.put8(0x80A668 + b, 0);
    }
    c.memory.put32(0x780258, 0);
    c.memory.put32(0x800D9C, 4);
    c.t.pick_model_46ce30(kSection);
    EXPECT_EQ(c.memory.u32(0x800D9C), 0u);
    c.memory.put32(0x800D9C, 9);
    c.t.pick_model_46ce30(kSection);
    EXPECT_EQ(c.memory.u32(0x800D9C), 0u);
    EXPECT_EQ(c.memory.u8(0x80A668 + 4), 6u) << "class 4's state stepped from 1 to 6";
}

TEST_F(AppearTest, ModelClassAndFreeSlots) {
    c.memory.put32(0x78024C, 1);
    // All weights 0: class 4 without a draw; its counter, now 1, picks the
    // second model.
    {
        const GuestDiff diff = appear_diff(c);
        EXPECT_EQ(c.t.pick_model_46ce30(kSection), 32u);
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x800D9C, 4).u8(0x800D40, 1)));
    }
    EXPECT_EQ(c.t.pick_model_46ce30(kSection), 33u);
    // Weight 100 on class 1: the first draw of class 0's state lands above
    // its weight 0, so the cursor moves to 1, whose state is drawn too; class
    // 1's counter, stepped and reset, ends as it was.
    c.memory.put32(0x800D9C, 0);
    c.memory.put8(kSection + 7, 100);
    {
        const GuestDiff diff = appear_diff(c);
        EXPECT_EQ(c.t.pick_model_46ce30(kSection), 40u);
        EXPECT_TRUE(diff.wrote(GuestWrites().u8(0x80A668, 1).u8(0x80A668 + 1, 1).u32(0x800D9C, 1)));
    }
    // The free slot searches store nothing.
    using T = velora::platform::traffic_module::T;
    const auto search = [&](u32 (T::*free)()) {
        const GuestDiff diff = appear_diff(c);
        const u32 slot = (c.t.*free)();
        EXPECT_TRUE(diff.wrote(GuestWrites())) << slot;
        return slot;
    };
    c.memory.put32(0x680AD4, 1);
    EXPECT_EQ(search(&T::free_event_476350), 410u);
    c.memory.put32(0x680AD4, 4);
    c.memory.put8(0x79FB48 + 9, 2);
    EXPECT_EQ(search(&T::free_event_476350), 10u);
    c.memory.put8(0x79FB48 + 10, 1);
    c.memory.put8(0x79FB48 + 11, 2);
    EXPECT_EQ(search(&T::free_event_476350), 410u);
    c.answer(0x456D60, 1);
    EXPECT_EQ(search(&T::free_event_46ef40), 12u);
    c.memory.put32(0x680AD4, 24);
    EXPECT_EQ(search(&T::free_event_46ef40), 410u);
}

// Past race state 1 a free rival slot is taken only when its rival record's
// bit 0 is clear and its car has neither bit of 0x4001 in its flags D; in
// states 0 and 1 the first free slot is taken whatever they hold.
TEST_F(AppearTest, FreeRivalSlotPastRaceState1SkipsHeldRecordsAndCars) {
    c.block(0x7E1000, 0x4000);
    c.memory.put32(0x680AD4, 4);  // rival slots from 12
    const u32 work12 = kSlotWorks + 0x4000, work13 = kSlotWorks + 0x5000, work14 = kSlotWorks + 0x6000;
    struct Case {
        const char* why;
        u32 state;
        std::uint8_t record12, record13, record14;
        u32 flags12, flags13, flags14;
        u32 slot;
    } cases[] = {
        {"state 2, nothing held", 2, 0, 0, 0, 0, 0, 0, 12},
        {"state 2, record 0 held", 2, 1, 0, 0, 0, 0, 0, 13},
        {"state 2, record bit 1 only", 2, 2, 0, 0, 0, 0, 0, 12},
        {"state 2, car flag 0x4000 and car flag 1", 2, 0, 0, 0, 0x4000, 1, 0, 14},
        {"state 2, car flag 0x8000 only", 2, 0, 0, 0, 0x8000, 0, 0, 12},
        {"state 2, all three held", 2, 1, 1, 0, 0, 0, 0x4001, 410},
        {"state 1 takes the held slot", 1, 1, 0, 0, 0x4001, 0, 0, 12},
        {"state 0x102: its low byte is 2", 0x102, 1, 0, 0, 0, 0, 0, 13},
    };
    for (const Case& k : cases) {
        for (u32 s = 15; s <= 30; ++s) c.memory.put8(0x79FB48 + s, 1);  // the later slots taken
        for (u32 s = 12; s <= 14; ++s) c.memory.put8(0x79FB48 + s, 0);
        c.answer(0x456D60, k.state);
        c.memory.put8(0x7E16FC, k.record12);
        c.memory.put8(0x7E16FC + 2140, k.record13);
        c.memory.put8(0x7E16FC + 2 * 2140, k.record14);
        c.memory.put32(work12 + 3164, k.flags12);
        c.memory.put32(work13 + 3164, k.flags13);
        c.memory.put32(work14 + 3164, k.flags14);
        const GuestDiff diff = appear_diff(c);
        EXPECT_EQ(c.t.free_event_46ef40(), k.slot) << k.why;
        EXPECT_TRUE(diff.wrote(GuestWrites())) << k.why << ": the search stores nothing";
    }
    // With 23 racing the one slot after them, 31, is still examined.
    c.answer(0x456D60, 1);
    c.memory.put32(0x680AD4, 23);
    c.memory.put8(0x79FB48 + 31, 0);
    EXPECT_EQ(c.t.free_event_46ef40(), 31u);
    c.memory.put8(0x79FB48 + 31, 1);
    EXPECT_EQ(c.t.free_event_46ef40(), 410u);
}

TEST_F(AppearTest, ClearResetsTheSpawningState) {
    // Every byte in and around the cleared state holds a value of its own
    // (none 0, none a class state), so each cleared byte shows and so does a
    // write one byte too wide.
    for (const auto& [from, to] : {std::pair{0x800D30u, 0x800DA4u}, std::pair{0x803710u, 0x803734u},
                                    std::pair{0x804350u, 0x804390u}, std::pair{0x804448u, 0x804480u},
                                    std::pair{0x80A660u, 0x80A670u}})
        for (u32 a = from; a < to; ++a) c.memory.put8(a, static_cast<std::uint8_t>(0x80 | (a & 0x7F)));
    const GuestDiff diff = appear_diff(c);
    c.t.clear_46c950();
    GuestWrites cleared;
    for (u32 k = 0; k < 11; ++k) cleared.u32(0x804358 + 4 * k, 0).u32(0x804450 + 4 * k, 0);
    for (u32 k = 0; k < 6; ++k) cleared.u32(0x803718 + 4 * k, 0);  // the lane counters
    cleared.u16(0x800D50, 0).u32(0x800D9C, 0).u8(0x800D38, 0).u32(0x800D3C, 0).u8(0x800D40, 0);
    const std::uint8_t states[5] = {120, 103, 105, 94, 212};
    for (u32 k = 0; k < 5; ++k) cleared.u8(0x80A668 + k, states[k]);
    EXPECT_TRUE(diff.wrote(cleared));
}

// ---- Following, wobbles, hit, radius ----

TEST_F(AppearTest, RandomFromSeedZero) {
    c.memory.put32(0x6A4E2C, 0xA5A50000u);  // the seed is the low half; the whole word is stored back
    const GuestDiff diff = appear_diff(c);
    EXPECT_EQ(c.t.random_46c570(2.0f).value, 82.0 / 65536.0);
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x6A4E2C, 41)));
}

TEST_F(AppearTest, WobbleTimersGrowByHPlusHOrTwoOverH) {
    c.memory.put32(0x80FB0C, kCourse);
    c.memory.put32(kCourse + 68, kBlock);
    c.memory.put32(0x803710, 500);
    for (float h : {0.25f, 4.0f}) {
        const u32 r = place(0, 100, 0);
        c.memory.putf(kBlock, h);
        c.memory.putf(r + 36, 100.0f);
        c.memory.putf(r + 40, 1.0f);
        c.memory.put32(r + 100, 0);
        c.memory.put8(r + 113, 0xF1);
        const GuestDiff diff = appear_diff(c);
        c.t.wobble_476ca0(r);
        EXPECT_TRUE(diff.wrote(GuestWrites().f32(r + 40, 1.5f).u8(r + 113, 0xF0))) << h;
    }
    // Beyond the limit: the bit is cleared, nothing else.
    const u32 r = place(0, 501, 0);
    c.memory.put8(r + 113, 0x01);
    c.memory.putf(r + 40, 1.0f);
    {
        const GuestDiff diff = appear_diff(c);
        c.t.wobble_476ca0(r);
        EXPECT_TRUE(diff.wrote(GuestWrites().u8(r + 113, 0)));
    }
    // A course without a third-wobble block: the third does nothing at all.
    c.memory.put8(r + 113, 0x08);
    const GuestDiff diff = appear_diff(c);
    c.t.wobble_476f40(r);
    EXPECT_TRUE(diff.wrote(GuestWrites()));
}

// Each wobble's four steps, on its own state, timer and status bit; the third
// tests the first two's timer. Course block: first h 0.25 (grows 0.5), second
// h 1 (grows 2); third block l3 0.0625 (grows 0.125). Without a course record
// or block the image defaults rule: first h 0.375 (0.75), second and third 8
// (0.25). Turning off draws (random(l - m) + m) x 2 from seed 0.
TEST_F(AppearTest, WobbleStepsOnTheirOwnStateTimerAndBit) {
    enum Which { kFirst, kSecond, kThird };
    enum Course { kNone, kWithBlock, kNoBlock };
    struct Case {
        const char* what;
        Which which;
        Course course;
        bool bound;
        u32 state;
        float t40, t48;
        std::uint8_t status;
        u32 state_after;
        float t40_after, t48_after, threshold_after;
        std::uint8_t status_after;
    };
    // l - m = 2 for both: random gives 82 / 65536; m is 1 for the first, 3 for the second.
    constexpr float kDrawnFirst = (1.0f + 82.0f / 65536.0f) * 2.0f, kDrawnSecond = (3.0f + 82.0f / 65536.0f) * 2.0f;
    const Case cases[] = {
        {"first on, time left: counts down, shows", kFirst, kWithBlock, false, 1, 3.0f, 7.0f, 0xA0, 1, 1.0f, 7.0f, 9.0f, 0xA1},
        {"first on, time out: off, new threshold, grows", kFirst, kWithBlock, false, 1, -1.0f, 7.0f, 0xA1, 0, 0.5f, 7.0f, kDrawnFirst, 0xA0},
        {"first off, at the threshold: on, bit kept", kFirst, kWithBlock, false, 0, 9.0f, 7.0f, 0xA0, 1, 9.0f, 7.0f, 9.0f, 0xA0},
        {"first off, below: grows by h + h", kFirst, kWithBlock, false, 0, 1.0f, 7.0f, 0xA1, 0, 1.5f, 7.0f, 9.0f, 0xA0},
        {"first bound: only the bit clears", kFirst, kWithBlock, true, 0, 1.0f, 7.0f, 0xA1, 0, 1.0f, 7.0f, 9.0f, 0xA0},
        {"first, no course record: default h", kFirst, kNone, false, 0, 1.0f, 7.0f, 0xA1, 0, 1.75f, 7.0f, 9.0f, 0xA0},
        {"second on, time left: counts down, shows", kSecond, kWithBlock, false, 1, 3.0f, 7.0f, 0xA0, 1, 1.0f, 7.0f, 9.0f, 0xA2},
        {"second on, time out: off, new threshold, grows", kSecond, kWithBlock, false, 1, 0.0f, 7.0f, 0xA2, 0, 2.0f, 7.0f, kDrawnSecond, 0xA0},
        {"second off, below: grows by 2 / h", kSecond, kWithBlock, false, 0, 1.0f, 7.0f, 0xA3, 0, 3.0f, 7.0f, 9.0f, 0xA1},
        {"second, no course record: default h", kSecond, kNone, false, 0, 1.0f, 7.0f, 0xA2, 0, 1.25f, 7.0f, 9.0f, 0xA0},
        {"second bound: only the bit clears", kSecond, kWithBlock, true, 1, 3.0f, 7.0f, 0xA3, 1, 3.0f, 7.0f, 9.0f, 0xA1},
        {"third off, below: its own timer grows", kThird, kWithBlock, false, 0, 1.0f, 1.0f, 0xA8, 0, 1.0f, 1.125f, 9.0f, 0xA0},
        {"third off, own timer past, first two's not: grows", kThird, kWithBlock, false, 0, 1.0f, 20.0f, 0xA0, 0, 1.0f, 20.125f, 9.0f, 0xA0},
        {"third off, first two's timer at the threshold: on", kThird, kWithBlock, false, 0, 9.0f, 1.0f, 0xA0, 1, 9.0f, 1.0f, 9.0f, 0xA0},
        {"third on, time left: counts down, shows", kThird, kWithBlock, false, 1, 7.0f, 3.0f, 0xA0, 1, 7.0f, 1.0f, 9.0f, 0xA8},
        {"third, course without a block: default l3", kThird, kNoBlock, false, 0, 1.0f, 1.0f, 0xA8, 0, 1.0f, 1.25f, 9.0f, 0xA0},
        {"third bound: only its bit clears", kThird, kWithBlock, true, 0, 1.0f, 1.0f, 0xA9, 0, 1.0f, 1.0f, 9.0f, 0xA1},
    };
    constexpr u32 kThirdBlock = kBlock + 0x40;
    c.memory.putf(kBlock + 0, 0.25f);
    c.memory.putf(kBlock + 4, 1.0f);
    c.memory.putf(kBlock + 8, 3.0f);
    c.memory.putf(kBlock + 12, 5.0f);
    c.memory.putf(kThirdBlock + 0, 0.0625f);
    c.memory.putf(kThirdBlock + 4, 1.0f);
    c.memory.putf(kThirdBlock + 8, 3.0f);
    c.memory.putf(0x628194, 0.375f);
    c.memory.putf(0x5B0058, 8.0f);
    c.memory.putf(0x628134, 2.0f);
    c.memory.put32(0x803710, 500);
    for (const Case& k : cases) {
        const u32 r = place(0, 100, 0);
        c.memory.put32(0x6A4E2C, 0xA5A50000u);  // seed 0 in the low half
        c.memory.put32(0x80FB0C, k.course == kNone ? 0 : kCourse);
        c.memory.put32(kCourse + 68, k.course == kWithBlock ? kBlock : 0);
        c.memory.put32(kCourse + 72, kThirdBlock);
        if (k.bound) c.memory.put32(r + 76, 12);
        const u32 state_at = k.which == kThird ? r + 104 : r + 100;
        c.memory.put32(r + 100, 0);
        c.memory.put32(r + 104, 0);
        c.memory.put32(state_at, k.state);
        c.memory.putf(r + 36, 9.0f);
        c.memory.putf(r + 40, k.t40);
        c.memory.putf(r + 48, k.t48);
        c.memory.put8(r + 113, k.status);
        const GuestDiff diff = appear_diff(c);
        if (k.which == kFirst) c.t.wobble_476ca0(r);
        if (k.which == kSecond) c.t.wobble_476df0(r);
        if (k.which == kThird) c.t.wobble_476f40(r);
        // Each field stated where the step changes it; a new threshold is
        // drawn, and the seed moved, only when the wobble turns off.
        GuestWrites w;
        if (k.state_after != k.state) w.u32(state_at, k.state_after);
        if (k.t40_after != k.t40) w.f32(r + 40, k.t40_after);
        if (k.t48_after != k.t48) w.f32(r + 48, k.t48_after);
        if (k.threshold_after != 9.0f) w.f32(r + 36, k.threshold_after).u32(0x6A4E2C, 41);
        if (k.status_after != k.status) w.u8(r + 113, k.status_after);
        EXPECT_TRUE(diff.wrote(w)) << k.what;
    }
}

TEST_F(AppearTest, ReleasingAnUnboundSlotChangesNothing) {
    const u32 r = place(0, 100, 0), car = kSlotWorks + 0x4000;  // slot 12
    c.memory.put32(0x80FB04, 1);
    c.memory.put32(0x800D98, 7);
    c.memory.put32(0x80A5A0, 9);
    c.memory.put32(r + 32, 0xA5A5A5A5u);
    c.memory.put32(r + 80, 0xA5A5A5A5u);
    c.memory.putf(car + 3024, 0.75f);
    c.memory.put32(car + 12, (1u << 18) | (1u << 20));
    c.memory.put32(car + 3132, 7);
    {
        const GuestDiff diff = appear_diff(c);
        c.t.release_4763d0(12);
        EXPECT_TRUE(diff.wrote(GuestWrites())) << "not even the cooldowns";
        EXPECT_EQ(c.count(0x440200), 0u);
    }
    c.memory.put32(r + 76, 12);
    const GuestDiff diff = appear_diff(c);
    c.t.release_4763d0(12);
    EXPECT_TRUE(diff.wrote(release_writes(r, car, 0)));  // level with the player is not ahead
    EXPECT_EQ(c.count(0x440200), 1u);
}

TEST_F(AppearTest, HitOfKind17PlaysSound94) {
    std::vector<u32> sounds;
    c.answers[0x424940] = [&](const PcRaceCall& call) {
        sounds.push_back(call.args[0]);
        return 0u;
    };
    const u32 a = LaneCourse::kCarA, b = kSlotWorks;
    c.memory.putf(a + 620, 1.0f);
    c.memory.putf(a + 452, 10.0f);
    c.memory.putf(0x5B005C, 0.5f);
    // The hit fields and their neighbours hold 0xA5 and the hit count 4, so
    // every field the hit writes shows, and a write beside one.
    const auto fill = [&] {
        for (u32 o = 2896; o < 2932; ++o) c.memory.put8(b + o, 0xA5);
        for (u32 o = 448; o < 460; ++o) c.memory.put8(b + o, 0xA5);
        c.memory.putf(b + 452, 3.0f);
        c.memory.put8(b + 2925, 4);
        c.memory.put32(b + 3164, 0xA5A5A5A4u);
    };
    fill();
    const GuestDiff diff = appear_diff(c);
    c.t.hit_476040(a, b, 17);
    EXPECT_EQ(sounds, std::vector<u32>{94});
    const auto hit = [&] {
        return GuestWrites().u32(b + 2904, 11).u8(b + 2924, 1).u8(b + 2925, 5).f32(b + 452, 5.0f).u16(b + 2912, 120);
    };
    EXPECT_TRUE(diff.wrote(hit().u16(b + 2916, 120).u32(b + 3164, 0xA5A5A5A5u)));
    sounds.clear();
    c.answer(0x45C440, 20);  // the spin request: no holds
    c.answer(0x44FE40, 1);
    fill();
    const GuestDiff spin = appear_diff(c);
    c.t.hit_476040(a, b, 17);
    EXPECT_EQ(sounds, (std::vector<u32>{206, 208}));
    EXPECT_TRUE(spin.wrote(hit()));
}

// What a hit car does by the race it is in: the spin of the chase or of a
// cruising network car, the network's own hit, a car the network leaves
// alone, and the ordinary hit with its holds.
TEST_F(AppearTest, HitReactionByRace) {
    struct Row {
        const char* what;
        u32 mode = 0, session = 0, cruise = 0, net_hit = 0, state = 0, type = 0, flags = 0, spawned = 0, variant = 0;
        std::vector<std::vector<u32>> crashes;
        std::vector<u32> sounds;
        bool speed = true;
        std::uint16_t hold = 0;
        u32 leave = 0;
        u32 kind = 18;
    };
    const u32 a = LaneCourse::kCarA, b = kSlotWorks;
    const Row rows[] = {
        {"ordinary", 0, 0, 0, 0, 0, 0, 0, 0, 0, {{b, 18, 0, 0}}, {100}, true, 120, 1},
        {"ordinary, kind sound for 19", 0, 0, 0, 0, 0, 0, 0, 0, 0, {{b, 19, 0, 0}}, {101}, true, 120, 1, 19},
        {"ordinary, kind sound for 16", 0, 0, 0, 0, 0, 0, 0, 0, 0, {{b, 16, 0, 0}}, {79}, true, 120, 1, 16},
        {"ordinary, kind 20 plays none", 0, 0, 0, 0, 0, 0, 0, 0, 0, {{b, 20, 0, 0}}, {}, true, 120, 1, 20},
        {"ordinary, kind 15 plays none", 0, 0, 0, 0, 0, 0, 0, 0, 0, {{b, 15, 0, 0}}, {}, true, 120, 1, 15},
        {"a type-6 car keeps its speed", 0, 0, 0, 0, 0, 6, 0, 0, 0, {{b, 18, 0, 0}}, {100}, false, 120, 1},
        {"race variant 3: no leave bit", 0, 0, 0, 0, 0, 0, 0, 0, 3, {{b, 18, 0, 0}}, {100}, true, 120, 0},
        {"race variant 4: no leave bit", 0, 0, 0, 0, 0, 0, 0, 0, 4, {{b, 18, 0, 0}}, {100}, true, 120, 0},
        {"mode 14: no holds", 14, 0, 0, 0, 0, 0, 0, 0, 0, {{b, 18, 0, 0}}, {100}, true, 0, 0},
        {"a rival in a rival race: no holds", 0, 0, 0, 0, 0, 0, 0x20, 1, 0, {{b, 18, 0, 0}}, {100}, true, 0, 0},
        {"a rival outside a rival race", 0, 0, 0, 0, 0, 0, 0x20, 0, 0, {{b, 18, 0, 0}}, {100}, true, 120, 1},
        {"the chase spin", 20, 0, 0, 0, 0, 0, 0, 0, 0, {{b, 16, 0, 0}}, {206, 207}, true, 0, 0},
        {"a cruising network car in state 1 spins", 0, 1, 1, 0, 1, 0, 0, 0, 0, {{b, 16, 0, 0}}, {206, 207}, true, 0, 0},
        {"a cruising network car in state 2: nothing more", 0, 1, 1, 0, 2, 0, 0, 0, 0, {}, {}, true, 0, 0},
        {"a cruising network car with the network's hit", 0, 1, 1, 1, 0, 0, 0, 0, 0, {}, {}, false, 0, 0},
        {"a cruising network car: the kind", 0, 1, 1, 0, 0, 0, 0, 0, 0, {{b, 18, 0, 0}}, {100}, true, 0, 0},
        {"a network without cruise: ordinary", 0, 1, 0, 1, 1, 0, 0, 0, 0, {{b, 18, 0, 0}}, {100}, false, 120, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<u32> sounds;
        std::vector<std::vector<u32>> crashes;
        std::vector<u32> network_hit;
        c.answers[0x424940] = [&](const PcRaceCall& call) { sounds.push_back(call.args[0]); return 0u; };
        c.answers[0x4A6EA0] = [&](const PcRaceCall& call) {
            crashes.push_back({call.args[0], call.args[1], call.args[2], call.args[3]});
            return 0u;
        };
        c.answers[0x4A2270] = [&](const PcRaceCall& call) {
            network_hit = {call.args[0], call.args[1], call.args[2], call.args[3], call.args[4]};
            return 0u;
        };
        c.answer(0x45C440, r.mode);
        c.answer(0x55A930, r.session);
        c.memory.put32(0x7F95F4, r.cruise);
        c.memory.put32(0x7F95F8, r.net_hit);
        c.memory.put32(b + 3348, r.state);
        c.memory.put32(b + 804, r.type);
        c.memory.put32(b + 4, r.flags);
        c.memory.put32(0x80FB14, r.spawned);
        c.memory.put32(0x780258, r.variant);
        c.memory.putf(a + 620, -1.0f);
        c.memory.putf(a + 452, 10.0f);
        c.memory.putf(0x5B005C, 0.5f);
        // The hit fields and their neighbours hold 0xA5 (the hit count 4), so
        // each write shows, and one beside a field.
        for (u32 o = 2896; o < 2932; ++o) c.memory.put8(b + o, 0xA5);
        for (u32 o = 448; o < 460; ++o) c.memory.put8(b + o, 0xA5);
        c.memory.putf(b + 452, 3.0f);
        c.memory.put8(b + 2925, 4);
        c.memory.put32(b + 3164, 0xA5A5A5A4u);
        const GuestDiff diff = appear_diff(c);
        c.t.hit_476040(a, b, r.kind);
        EXPECT_EQ(crashes, r.crashes);
        EXPECT_EQ(sounds, r.sounds);
        EXPECT_EQ(network_hit.empty(), !(r.cruise && r.net_hit && r.session));
        if (!network_hit.empty()) {
            EXPECT_EQ(network_hit, (std::vector<u32>{b, 15, 0, 0, 0x3FC00000u}));
        }
        GuestWrites w;
        w.u32(b + 2904, 12).u8(b + 2924, 1).u8(b + 2925, 5);  // hit from a car moving left
        if (r.speed) w.f32(b + 452, 5.0f).u16(b + 2912, 120);
        if (r.hold != 0) w.u16(b + 2916, r.hold);
        if (r.leave != 0) w.u32(b + 3164, 0xA5A5A5A5u);
        EXPECT_TRUE(diff.wrote(w));
    }
}

TEST_F(AppearTest, RadiusRenewedEveryFifthTick) {
    const u32 car = kSlotWorks;
    c.position(car + 92, 0, 0, 20, 2, c.piece);
    c.answers[0x43E570] = [this](const PcRaceCall& call) {
        const float z = static_cast<float>(c.memory.i16(call.args[1] + 8));
        c.putv(call.args[0] + 8, z * z * 0.01f, 0.0f, z);
        return 1u;
    };
    for (int tick = 0; tick < 6; ++tick) c.t.radius_479670(car);
    EXPECT_EQ(c.count(0x43E570), 6u) << "two renewals of three samples";
    EXPECT_NE(c.fx(car + 2900), 0.0f);
    EXPECT_EQ(c.memory.u8(car + 2898), 4u);
}

// On the branch road a car within 10 of its start or past 170 is at an
// edge: its radius is the straight road's (100000) and nothing is sampled,
// the countdown left at 0; the main road knows no such edge.
TEST_F(AppearTest, RadiusAtABranchRoadsEdgesIsTheDefault) {
    const u32 car = kSlotWorks;
    c.branch_end = 300;
    c.answers[0x43E570] = [this](const PcRaceCall& call) {
        const float z = static_cast<float>(c.memory.i16(call.args[1] + 8));
        c.putv(call.args[0] + 8, z * z * 0.01f, 0.0f, z);
        return 1u;
    };
    struct Case {
        u32 type;
        std::int16_t index;
        bool edge;
    } cases[] = {{1, 5, true}, {1, 9, true}, {1, 171, true}, {1, 170, false}, {1, 10, false}, {0, 5, false}};
    for (const Case& k : cases) {
        c.position(car + 92, k.type, 0, k.index, 2, c.piece);
        for (u32 o = 2894; o < 2908; ++o) c.memory.put8(car + o, 0xA5);  // the neighbours of both fields
        c.memory.put8(car + 2898, 0);
        c.memory.putf(car + 2900, 0.0f);
        c.calls.clear();
        const GuestDiff diff = appear_diff(c);
        c.t.radius_479670(car);
        if (k.edge) {
            // The straight road's radius; the countdown stays at 0.
            EXPECT_TRUE(diff.wrote(GuestWrites().f32(car + 2900, 100000.0f))) << k.type << " " << k.index;
            EXPECT_EQ(c.count(0x43E570), 0u) << k.type << " " << k.index;
        } else {
            EXPECT_EQ(c.count(0x43E570), 3u) << k.type << " " << k.index;
            // The sampled radius (its value the radius rows' matter) and the
            // countdown: those two fields alone.
            EXPECT_TRUE(diff.wrote(GuestWrites().f32(car + 2900, c.fx(car + 2900)).u8(car + 2898, 4))) << k.type << " " << k.index;
        }
    }
}

// ---- The odd-tick racer pass ----

struct RacerPass : AppearTest {
    RacerPass() {
        c.memory.put32(0x80FB04, 4);
        c.memory.put32(0x80FB1C, kRanks);
        for (u32 e = 0; e <= 4; ++e) c.memory.put32(kRanks + 20 * e + 16, e);
        c.memory.put8(kPlayer + 3126, 2);  // entries 0, 1 ahead, 3, 4 behind
        c.memory.put32(0x64DF64, 0x64E000);
        c.memory.put8(0x80FB09, 1);
        c.memory.put32(0x80FB0C, kCourse);
        c.memory.put32(kCourse + 72, kBlock);
        c.memory.put32(0x803710, 1000);
        c.answer(0x44FDF0, 2000);
        for (u32 i = 0; i <= 4; ++i) {
            const u32 r = place(i, 100, 0);
            c.memory.put32(r + 108, 1);  // ranked: the appearance step only moves them
            c.memory.putf(r + 68, 1.0f);
            c.memory.putf(r + 36, 1000.0f);
        }
    }
};

TEST_F(RacerPass, FarModeStartsBeyond20BehindAnd80Ahead) {
    struct Case {
        std::int32_t behind, ahead;
        bool behind_far, ahead_far;
    } cases[] = {{-20, 80, false, false}, {-21, 81, true, true}};
    for (const Case& k : cases) {
        c.memory.put32(record(3) + 72, static_cast<u32>(k.behind));
        c.memory.put32(record(1) + 72, static_cast<u32>(k.ahead));
        c.memory.put32(0x800D98, 5);
        c.memory.put32(0x80A5A0, 3);
        const GuestDiff diff = appear_diff(c);
        c.t.appear_47ca40();
        // The appearance step outside race state 16 zeroes the cooldowns;
        // with every record far it never runs and the pass only counts down.
        // Far records (all but the player's entry 2) move by speed x 2 per
        // pass, their whole positions with them.
        GuestWrites w;
        if (k.behind_far && k.ahead_far) {
            w.u32(0x800D98, 4).u32(0x80A5A0, 2);
            for (u32 i : {0u, 1u, 3u, 4u}) w.f32(record(i) + 64, 102.0f).u32(record(i) + 60, 102);
        } else {
            w.u32(0x800D98, 0).u32(0x80A5A0, 0);
        }
        EXPECT_TRUE(diff.wrote(w)) << k.behind << " " << k.ahead;
        for (u32 i = 0; i <= 4; ++i) c.memory.putf(record(i) + 64, 100.0f);
    }
}

// The frame's dispatch: the racer pass while the course does not wrap
// (a wrap length below 1) and the rank list is filled, the rival advance
// otherwise; a wrap length of 1 already wraps.
TEST_F(RacerPass, TheFrameTakesTheRacerPassOnlyOnACourseThatDoesNotWrap) {
    const struct {
        std::int16_t wrap;
        std::uint8_t filled;
        bool racer_pass;
    } cases[] = {{0, 1, true}, {-1, 1, true}, {1, 1, false}, {1000, 1, false}, {0, 0, false}};
    for (const auto& k : cases) {
        c.memory.put32(record(3) + 72, static_cast<u32>(-21));
        c.memory.put32(record(1) + 72, 81);
        for (u32 i = 0; i <= 4; ++i) c.memory.putf(record(i) + 64, 100.0f);
        c.memory.put16(0x804388, static_cast<std::uint16_t>(k.wrap));
        c.memory.put8(0x80FB18, k.filled);
        c.t.appear_47cf00();
        // Only the racer pass moves the far records by speed x 2.
        EXPECT_EQ(c.fx(record(3) + 64) == 102.0f, k.racer_pass) << k.wrap << " " << int(k.filled);
    }
}

TEST_F(RacerPass, FrameZeroHoldsFarRacersAndTheThirdWobbleRunsAhead) {
    c.answer(0x44FDF0, 0);
    c.memory.putf(0x5B4460, 0.001f);
    c.memory.put32(record(3) + 72, static_cast<u32>(-30));
    c.memory.put32(record(1) + 72, 10);
    c.memory.put32(record(0) + 72, 10);
    c.memory.put8(record(1) + 113, 0x01);
    c.t.appear_47ca40();
    EXPECT_EQ(c.fx(record(3) + 64), 100.0f);
    EXPECT_EQ(c.fx(record(4) + 64), 100.0f);
    // Ranked records do not wobble: the third wobble clears bit 3 only.
    EXPECT_EQ(c.memory.u8(record(1) + 113), 0x01u) << "bit 3 clear in the flags: the first wobble leaves bit 0";
    c.memory.put32(record(1) + 108, 0);
    c.memory.put8(record(1) + 113, 0x01);
    c.memory.putf(0x5B0058, 0.25f);  // the third wobble's growth h
    c.t.appear_47ca40();
    EXPECT_NE(c.fx(record(1) + 48), 0.0f) << "the third wobble's timer grew";
    EXPECT_EQ(c.fx(record(3) + 48), 0.0f) << "behind it needs bit 3";
}

}  // namespace

namespace {

// The rival advance moves each unbound record by its speed times the pace:
// twice the lead tuning while a rival leads, else twice, or twice the slow
// tuning once the countdown has passed 1504 with the player below the slow
// speed; scaled by the start ramp up to frame 1504.
TEST_F(AppearTest, TheRivalAdvanceScalesByTheLeadAndTheStartRamp) {
    struct Case {
        const char* what;
        u32 lead, race_state;
        float player_speed;
        u32 frames;
        float advance;
        u32 clock = 0;
    } cases[] = {
        {"a rival leads", 1, 16, 10.0f, 2000, 6.0f},
        {"no lead, the player fast", 0, 16, 10.0f, 2000, 4.0f},
        {"no lead, the player slow", 0, 16, 1.0f, 2000, 2.0f},
        {"the player slow before 1504", 0, 16, 1.0f, 1504, 2.9375f},
        {"the ramp at 1024", 0, 16, 10.0f, 1024, 2.0f},
        {"a rival leads on the ramp", 1, 16, 10.0f, 1024, 3.0f},
        {"not racing", 0, 0, 10.0f, 2000, 0.0f},
        {"racing with the clock at 59", 0, 16, 10.0f, 2000, 4.0f, 59},
        {"racing with the clock past 59", 0, 16, 10.0f, 2000, 0.0f, 60},
    };
    c.memory.put32(0x64DF64, 0x64D200);
    c.memory.putf(0x64D200 + 16, 0.5f);
    c.memory.putf(0x64D200 + 20, 1.5f);
    c.memory.putf(0x5B4408, 5.0f);
    c.memory.putf(0x5B4460, 1.0f / 2048.0f);
    c.memory.put32(0x80FB04, 1);
    c.memory.put32(0x80FB0C, kCourse);  // no wobble bits
    c.memory.put32(kCourse + 72, kBlock);
    c.memory.put32(0x803710, 1000);
    for (const Case& k : cases) {
        const u32 r = place(0, 500, 1);
        c.memory.putf(r + 68, 2.0f);
        c.memory.putf(r + 36, 1000.0f);
        c.memory.put32(r + 156, 0);
        c.memory.put32(0x8037B8, k.lead);
        c.memory.put32(0x78026C, k.race_state);
        c.memory.putf(kPlayer + 452, k.player_speed);
        c.answer(0x44FDF0, k.frames);
        c.answer(0x49B2D0, k.clock);
        c.memory.put32(0x800D98, 3);
        c.memory.put32(0x80A5A0, 3);
        const GuestDiff diff = appear_diff(c);
        c.t.appear_47c8a0();
        // The cooldowns count down; a record that moves takes its new
        // position and its whole part, else the step zeroes the cooldowns.
        GuestWrites w;
        if (k.advance != 0.0f) {
            w.f32(r + 64, 500.0f + k.advance).u32(r + 60, static_cast<u32>(500.0f + k.advance));
            w.u32(0x800D98, 2).u32(0x80A5A0, 2);
        } else {
            w.u32(0x800D98, 0).u32(0x80A5A0, 0);
        }
        EXPECT_TRUE(diff.wrote(w)) << k.what << ": not opened";
    }
}

// The rival advance runs the first wobble only under the rival race's bit
// 3: its timer grows and its bit clears; without the bit both stay.
TEST_F(AppearTest, TheRivalAdvanceWobblesByTheRaceFlags) {
    c.memory.put32(0x80FB04, 1);
    c.memory.put32(0x80FB0C, kCourse);
    c.memory.put32(kCourse + 68, kBlock);
    c.memory.putf(kBlock, 0.25f);
    c.memory.put32(0x803710, 1000);
    c.memory.put32(0x78026C, 0);
    c.answer(0x44FDF0, 2000);
    for (const std::uint8_t flags : {0x00, 0x08}) {
        const u32 r = place(0, 500, 1);
        c.memory.put8(kCourse + 48, flags);
        c.memory.putf(r + 36, 100.0f);
        c.memory.putf(r + 40, 1.0f);
        c.memory.put32(r + 100, 0);
        c.memory.put8(r + 113, 0x01);
        const GuestDiff diff = appear_diff(c);
        c.t.appear_47c8a0();
        // Under bit 3 the first wobble's timer grows and its bit clears;
        // outside race state 16 the record stays; nothing else.
        GuestWrites w;
        if (flags != 0) w.f32(r + 40, 1.5f).u8(r + 113, 0);
        EXPECT_TRUE(diff.wrote(w)) << int(flags);
    }
}

// Far mode is allowed only in the racing state (16) while the clock query
// answers at most 59; otherwise the byte keeps its value.
TEST_F(AppearTest, FarModeAllowedOnlyRacingWithinTheClock) {
    struct Case {
        u32 race_state, clock;
        std::uint8_t allowed;
    } cases[] = {{16, 59, 1}, {16, 60, 0}, {16, 0xFFFF, 1}, {15, 0, 0}, {17, 0, 0}};
    c.memory.put32(0x80FB00, 0);  // the racer pass returns at once
    c.memory.put8(0x80FB18, 1);
    for (const Case& k : cases) {
        c.memory.put32(0x78026C, k.race_state);
        c.answer(0x49B2D0, k.clock);
        c.memory.put8(0x80FB09, 0);
        const GuestDiff diff = appear_diff(c);
        c.t.appear_47cf00();
        // The racer pass returns at once: the far-mode byte alone, when allowed.
        GuestWrites w;
        if (k.allowed != 0) w.u8(0x80FB09, k.allowed);
        EXPECT_TRUE(diff.wrote(w)) << k.race_state << " " << k.clock;
    }
}

TEST_F(AppearTest, FrameDispatchChoosesTheRacerPassOrTheRivalAdvance) {
    c.memory.put32(0x78026C, 16);
    c.memory.put32(0x80FB00, 0);  // the racer pass returns at once
    c.memory.put8(0x80FB18, 1);
    {
        const GuestDiff diff = appear_diff(c);
        c.t.appear_47cf00();
        EXPECT_TRUE(diff.wrote(GuestWrites().u8(0x80FB09, 1))) << "far mode allowed; the racer pass returns at once";
    }
    c.memory.put16(0x804388, 1000);  // a wrapping course: the rival advance, with no racers
    c.memory.put32(0x800D98, 3);
    c.memory.put8(0x80FB09, 0);
    const GuestDiff diff = appear_diff(c);
    EXPECT_NO_THROW(c.t.appear_47cf00());
    // No racer list: nothing counts down; only far mode is allowed again.
    EXPECT_TRUE(diff.wrote(GuestWrites().u8(0x80FB09, 1)));
}

}  // namespace

namespace {

TEST_F(RacerPass, AFarPositionKeepsTheLowSixteenBitsOfItsWhole) {
    c.memory.put32(record(3) + 72, static_cast<u32>(-30));
    c.memory.putf(record(3) + 64, 70000.0f);
    c.memory.putf(record(3) + 68, 0.25f);  // 0.25 x 2 per pass
    const GuestDiff diff = appear_diff(c);
    c.t.appear_47ca40();
    // The far record and the one behind it move; each whole position is
    // the low 16 bits of its position's whole (70000 - 65536 for the first).
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .f32(record(3) + 64, 70000.5f)
                               .u32(record(3) + 60, 4464)
                               .f32(record(4) + 64, 102.0f)
                               .u32(record(4) + 60, 102)));
}

}  // namespace

namespace {

// Far mode's pace: twice the lead tuning while a rival leads, twice the
// slow tuning past frame 1504 behind a slow player, the start ramp folded
// into the pace once by the walk behind and then taken again by the walk
// ahead; an inactive racer is passed over and far mode starts past it.
TEST_F(RacerPass, FarModesPaceByLeadSlowPlayerAndRamp) {
    struct Case {
        const char* what;
        u32 lead;
        float player_speed;
        u32 frames;
        std::int32_t behind;
        float behind_step, ahead_step;
    } cases[] = {
        {"a rival leads", 1, 10.0f, 2000, -21, 3.0f, 3.0f},
        {"the player slow past 1504", 0, 1.0f, 2000, -21, 1.0f, 1.0f},
        {"the player slow at 1504", 0, 1.0f, 1504, -21, 1.46875f, 1.07861328125f},
        {"the ramp ahead alone", 0, 10.0f, 1504, -20, -1.0f, 1.46875f},
    };
    c.memory.putf(0x64E000 + 16, 0.5f);
    c.memory.putf(0x64E000 + 20, 1.5f);
    c.memory.putf(0x5B4408, 5.0f);
    c.memory.putf(0x5B4460, 1.0f / 2048.0f);
    for (const Case& k : cases) {
        for (u32 i = 0; i <= 4; ++i) c.memory.putf(record(i) + 64, 100.0f);
        c.memory.put32(0x8037B8, k.lead);
        c.memory.putf(kPlayer + 452, k.player_speed);
        c.answer(0x44FDF0, k.frames);
        c.memory.put32(record(3) + 72, static_cast<u32>(k.behind));
        c.memory.put32(record(1) + 72, 81);
        c.t.appear_47ca40();
        if (k.behind_step >= 0.0f) {
            EXPECT_EQ(c.fx(record(3) + 64), 100.0f + k.behind_step) << k.what;
            EXPECT_EQ(c.fx(record(4) + 64), 100.0f + k.behind_step) << k.what;
        }
        EXPECT_EQ(c.fx(record(1) + 64), 100.0f + k.ahead_step) << k.what;
        EXPECT_EQ(c.fx(record(0) + 64), 100.0f + k.ahead_step) << k.what;
    }
}

TEST_F(RacerPass, AnInactiveRacerIsPassedOverAndFarModeStartsPastIt) {
    c.memory.put32(record(3) + 84, 0);
    c.memory.put32(record(3) + 72, static_cast<u32>(-30));
    c.memory.put32(record(4) + 72, static_cast<u32>(-21));
    c.memory.put32(record(1) + 84, 0);
    c.memory.put32(record(1) + 72, 90);
    c.memory.put32(record(0) + 72, 81);
    const GuestDiff diff = appear_diff(c);
    c.t.appear_47ca40();
    // Only the records past the inactive ones move, with their whole positions.
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .f32(record(4) + 64, 102.0f)
                               .u32(record(4) + 60, 102)
                               .f32(record(0) + 64, 102.0f)
                               .u32(record(0) + 60, 102)));
}

}  // namespace

namespace {

// A racer with a car follows it: the car's route position with the
// fraction of its course progress, never backwards; the car's lamp value;
// its three status flags in the record's low bits; in a mission the fourth
// bit from the mission's test of the car.
TEST_F(AppearTest, ARacerWithACarFollowsIt) {
    const u32 car = kSlotWorks + 0x2000;  // slot 10
    struct Case {
        const char* why;
        float before;
        u32 flags, mission, marked;
        float after;
        std::uint8_t status;
    } cases[] = {
        {"ahead of the record", 100.0f, 0, 0, 0, 120.25f, 0xF8},
        {"behind it: kept", 200.0f, 0, 0, 0, 200.0f, 0xF8},
        {"the three status flags", 100.0f, (1u << 18) | (1u << 20) | (1u << 25), 0, 0, 120.25f, 0xFF},
        {"one of them", 100.0f, 1u << 20, 0, 0, 120.25f, 0xFA},
        {"a mission clears bit 3", 100.0f, 0, 1, 0, 120.25f, 0xF0},
        {"a mission sets it", 100.0f, 0, 1, 1, 120.25f, 0xF8},
    };
    for (const Case& k : cases) {
        const u32 r = place(0, 100, 0);
        c.memory.putf(r + 64, k.before);
        c.memory.put32(r + 76, 10);
        c.memory.put32(r + 32, 0xA5A5A5A5u);
        c.memory.put32(r + 60, 0xA5A5A5A5u);  // the whole position, which only a move writes
        c.memory.put8(r + 113, 0xFD);  // bits 0 to 2 unlike any case's
        c.memory.put32(car + 8, 0);
        c.memory.put32(car + 12, k.flags);
        c.memory.put16(car + 608, 120);
        c.memory.putf(car + 3024, 0.5f);
        c.answer(0x4A6CF0, std::bit_cast<u32>(7.25f));
        c.answer(0x4957F0, k.mission);
        c.answer(0x4960A0, k.marked);
        const GuestDiff diff = appear_diff(c);
        c.t.follow_477090(r);
        GuestWrites w;
        if (k.after != k.before) w.f32(r + 64, k.after).u32(r + 60, 120);
        EXPECT_TRUE(diff.wrote(w.f32(r + 32, 0.5f).u8(r + 113, k.status))) << k.why;
    }
}

// A rival car in a rival race carries its light level: the group step times
// the signed difference of its group bytes, then the bump step while its
// bump count is positive, each clamped to 0..1; other cars keep theirs.
TEST_F(AppearTest, ARivalCarsLightLevelMovesByGroupAndBump) {
    const u32 car = kSlotWorks + 0x2000;  // slot 10
    c.memory.put32(0x64DEF0, 0x64D200);
    c.memory.putf(0x64D200 + 24, 0.375f);  // the group step
    c.memory.putf(0x64D200 + 28, 0.125f);  // the bump step
    struct Case {
        const char* why;
        u32 car_flags, rival_race;
        std::uint8_t g1, g2;
        std::int16_t bump;
        float level;
    } cases[] = {
        {"groups apart upward: held at 1", 0x20, 1, 5, 3, 0, 1.0f},
        {"groups apart downward: held at 0", 0x20, 1, 3, 5, 0, 0.0f},
        {"one group up", 0x20, 1, 4, 3, 0, 0.875f},
        {"one group up and a bump: exactly 1", 0x20, 1, 4, 3, 1, 1.0f},
        {"a bump alone", 0x20, 1, 3, 3, 2, 0.625f},
        {"a negative bump count", 0x20, 1, 3, 3, -1, 0.5f},
        {"outside a rival race", 0x20, 0, 5, 3, 1, 0.5f},
        {"not a rival car", 0x00, 1, 5, 3, 1, 0.5f},
    };
    for (const Case& k : cases) {
        const u32 r = place(0, 100, 0);
        c.memory.put32(r + 76, 10);
        c.memory.put32(car + 4, k.car_flags);
        c.memory.put32(car + 8, 0);
        c.memory.put32(car + 12, 0);
        c.memory.put16(car + 608, 120);
        c.memory.put8(car + 3126, k.g1);
        c.memory.put8(car + 3127, k.g2);
        c.memory.put16(car + 2930, static_cast<std::uint16_t>(k.bump));
        c.memory.putf(car + 3024, 0.5f);
        c.memory.put32(0x80FB14, k.rival_race);
        c.answer(0x4A6CF0, std::bit_cast<u32>(7.25f));
        c.t.follow_477090(r);
        EXPECT_EQ(c.memory.f32(car + 3024), k.level) << k.why;
        EXPECT_EQ(c.memory.f32(r + 32), k.level) << k.why << ": the record carries it";
    }
}

// A car marked for removal is released instead of followed: the record
// unbinds, notes it was ahead of the player, and the car loses flag 18.
TEST_F(AppearTest, ACarMarkedForRemovalIsReleasedNotFollowed) {
    const u32 car = kSlotWorks + 0x2000;  // slot 10
    const u32 r = place(0, 130, 0);
    c.memory.put32(0x80FB04, 1);  // one record in the table
    c.memory.put32(r + 76, 10);
    c.memory.put32(car + 0, 10);
    c.memory.put32(car + 8, 1);
    c.memory.put32(car + 12, (1u << 18) | (1u << 20));
    c.memory.put32(car + 3132, 7);
    c.memory.put16(car + 608, 150);
    c.memory.putf(car + 3024, 0.75f);
    c.memory.put32(0x800D98, 5);
    c.memory.put32(0x80A5A0, 6);
    c.memory.put32(r + 32, 0xA5A5A5A5u);
    c.memory.put8(r + 113, 0xA5);
    c.answer(0x4A6CF0, std::bit_cast<u32>(7.25f));
    const GuestDiff diff = appear_diff(c);
    c.t.follow_477090(r);
    // Not moved to the car and no status bits taken from it: the release alone.
    EXPECT_TRUE(diff.wrote(release_writes(r, car, 1)));  // 130 is ahead of the player's 100
    EXPECT_EQ(c.count(0x440200), 1u);
}

}  // namespace

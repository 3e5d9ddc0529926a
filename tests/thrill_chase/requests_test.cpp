// The request checks over planted player, object and mode words: the
// penalty events and the scores of the distance, hit, pickup, gate and
// pass-by requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "support/guest_ranges.h"
#include "thrill_fixture.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::ThrillScene;
using u32 = std::uint32_t;
using s32 = std::int32_t;

// The score's 32-bit sums wrap: the indefinite integer (0x80000000) less a
// penalty comes out just below 2^31.
constexpr s32 wrapped(u32 bits) { return static_cast<s32>(bits); }

// The word holds what a request is worth when its count just meets the required number. With the
// 1000 planted by Scene, 1 of 4 scores 250 and 4 of 4 scores 1000. A test may plant another value,
// as the gate test does with 31.
constexpr u32 kFull = 0x5AFD24;
constexpr float kF = 1000.0f;
constexpr u32 kTable = 0x5B0174;  // crash, contact, bit 17, bit 26, wheel, bits 20/22
// Four separate words: the player's total, the total as displayed, the penalty gathered during the
// request and the request's score. An event can move the total and the penalty together or the
// penalty alone, so tests check them apart. The score is a value less the penalty.
constexpr u32 kTotal = 0x7F23C4, kShown = 0x7F1C80, kPenalty = 0x7F24E8, kScore = 0x7F8AFC;
constexpr u32 kNoCountBits = 2;  // a wheel word bit that takes no wheel penalty

// A scene whose player drives clean: no wheel penalties unless a case asks.
struct Scene {
    // The scene must be declared before `p`: members are initialised in declaration order, and the
    // initialiser of `p` calls `s.player()`.
    ThrillScene s;
    u32 p = s.player();
    Scene() {
        // Each table entry gets its own amount, 1000 to 6000, so a loss tells which entry was
        // used: 1000 is a crash, 2000 a contact, 3000 bit 17, 4000 bit 26, 5000 a wheel and 6000
        // bits 20 or 22. Equal amounts would let a check read the wrong entry unnoticed.
        for (u32 k = 0; k < 6; ++k) s.f.memory.put32(kTable + 4 * k, 1000 * (k + 1));
        s.f.memory.putf(kFull, kF);
        // The four wheel words start at +0x24C. Each gets the bit that takes no wheel penalty, so
        // that a penalty in a test comes from what the test itself plants.
        for (u32 k = 0; k < 4; ++k) s.f.memory.put32(p + 0x24C + 4 * k, kNoCountBits);
        s.f.memory.put32(kTotal, 50000);
    }
    // Puts an object of the given type in a slot and returns the address of its work words, so
    // that the caller can plant the hit, state or position words that its request looks at. The
    // type lies at +0x5C.
    u32 object(u32 slot, u32 type) {
        const u32 w = s.car(slot);
        s.f.memory.put32(w + 0x5C, type);
        return w;
    }
    s32 score() const { return s.f.memory.i32(kScore); }
    // The score and the passenger's face words hold what no check stores,
    // so a check's score and a face it shows and clears show.
    void patterned_outputs() {
        s.f.memory.put32(kScore, 0xA5A5A5A5);
        for (u32 o : {0x70u, 0x78u, 0x7Cu}) s.f.memory.put32(ThrillScene::kRobotWork + o, 0xA5A5A5A5);
    }
    // Face `face` shown, then its flag cleared.
    static GuestWrites& face(GuestWrites& w, u32 face) {
        // Adds the three expected stores to the caller's list and hands the same list back, so the
        // call can wrap a store that precedes it or be followed by more.
        return w.u32(ThrillScene::kRobotWork + 0x70, face).u32(ThrillScene::kRobotWork + 0x78, 0)
            .u32(ThrillScene::kRobotWork + 0x7C, 0);
    }
};

// Takes the scene in as a base class, so a test body uses `s`, `p` and `object` directly. Tests
// whose rows must not influence each other build a fresh Scene for each row instead; tests that
// step through frames keep this one.
struct Requests : ::testing::Test, Scene {};

TEST_F(Requests, PenaltyEventsByHitClassAndFlags) {
    // One row is one frame's flags and hit word with everything it may change. `total_loss` and
    // `penalty` are apart because bit 17 adds to the penalty without touching the total, and
    // `result` is apart because a contact can return true and yet cost nothing.
    struct Case {
        const char* name;
        u32 flags, hit, partner;
        float mine, theirs;
        bool result;
        s32 total_loss, penalty;
        u32 voice;              // 0: none
        u32 mishaps[8];         // 0x7F24EC..0x7F2508
    };
    // The hit code sits from bit 2 of the hit word up, so `3u << 2` is code 3. It is looked at
    // when flag bit 19 or bit 0 of the word itself is set. Codes 1 and 2 crash. Code 3 costs the
    // faster car, and code 4 with bit 26 costs the slower one. Partner 410 means no partner: the
    // contact then returns true but counts no mishap.
    const Case cases[] = {
        {"crash code 1", 1u << 19, 1u << 2, 410, 0, 0, true, 1000, 1000, 333, {1, 0, 0, 0, 1, 0, 0, 0}},
        {"crash code 2 by hit bit", 0, 1 | (2u << 2), 410, 0, 0, true, 1000, 1000, 334, {1, 0, 0, 0, 1, 0, 0, 0}},
        {"contact faster", 1u << 19, 3u << 2, 9, 20, 10, true, 2000, 2000, 329, {1, 0, 0, 1, 0, 0, 0, 0}},
        {"contact slower", 1u << 19, 3u << 2, 9, 10, 20, true, 0, 0, 0, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"contact reversed slower", (1u << 19) | (1u << 26), 4u << 2, 9, 10, 20, true, 2000, 2000, 329,
         {1, 0, 0, 1, 0, 0, 0, 0}},
        {"contact without partner", 1u << 19, 3u << 2, 410, 20, 10, true, 0, 0, 0, {}},
        {"class 2", 1u << 19, 8u << 2, 410, 0, 0, false, 0, 0, 0, {}},
        {"code 0 outside", 1u << 19, 0, 410, 0, 0, false, 0, 0, 0, {}},
        {"code 15 outside", 1u << 19, 15u << 2, 410, 0, 0, false, 0, 0, 0, {}},
        {"reversed", 1u << 26, 0, 410, 0, 0, true, 4000, 4000, 0, {1, 0, 1, 0, 0, 0, 0, 0}},
        {"bit 20", 1u << 20, 0, 410, 0, 0, true, 6000, 6000, 0, {0, 0, 0, 0, 0, 0, 1, 0}},
        {"bit 22", 1u << 22, 0, 410, 0, 0, true, 6000, 6000, 0, {0, 0, 0, 0, 0, 0, 1, 0}},
        {"bit 17 penalty only", 1u << 17, 0, 410, 0, 0, false, 0, 3000, 0, {0, 0, 0, 0, 0, 0, 0, 1}},
        {"nothing", 0, 0, 410, 0, 0, false, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene r;
        r.s.car(9);
        r.s.f.memory.putf(ThrillScene::work(9) + 0x1C4, c.theirs);
        r.s.f.memory.putf(r.p + 0x1C4, c.mine);
        r.s.f.memory.put32(r.p + 0x4, c.flags);
        r.s.f.memory.put32(r.p + 0x2F0, c.hit);
        r.s.f.memory.put32(r.p + 0xDD4, c.partner);
        // The two queue words start out different, 3 and 6, so that emptying the queue, which
        // brings the first to the value of the second, shows up as a write of 6.
        r.s.f.memory.put32(0x7F1C64, 3);
        r.s.f.memory.put32(0x7F1994, 6);
        // A penalty of 7 beforehand tells adding from overwriting: a crash must leave 1007, not
        // 1000.
        r.s.f.memory.put32(kPenalty, 7);
        // The snapshot comes after all planting and just before the call, so what is compared
        // afterwards is the work of the call alone. Any planting placed after this line would
        // count as a write of the check.
        const auto diff = GuestDiff::writable(r.s.f.memory);
        EXPECT_EQ(r.s.f.t.events_45e2f0(kTable), c.result);
        // A loss from the total (its display jumping to the total before
        // it), the penalty, each mishap counted, and the voice queue emptied
        // before a voice; nothing else.
        GuestWrites want;
        // Only rows with a loss expect a store here, so a check that touched the total or its
        // display in a row without one would fail. A crash leaves a total of 49000 beside a
        // display of 50000.
        if (c.total_loss != 0) want.u32(kTotal, static_cast<u32>(50000 - c.total_loss)).u32(kShown, 50000);
        if (c.penalty != 0) want.u32(kPenalty, static_cast<u32>(7 + c.penalty));
        for (u32 k = 0; k < 8; ++k)
            if (c.mishaps[k] != 0) want.u32(0x7F24EC + 4 * k, c.mishaps[k]);
        if (c.voice != 0) want.u32(0x7F1C64, 6);  // the queue emptied first
        EXPECT_TRUE(diff.wrote(want));
        if (c.voice != 0) {
            ASSERT_EQ(r.s.voices.size(), 1u);
            EXPECT_EQ(r.s.voices[0][0], c.voice);
            EXPECT_EQ(r.s.voices[0][2], 5u);
        } else {
            EXPECT_TRUE(r.s.voices.empty());
        }
    }
}

TEST_F(Requests, WheelWordsAddToThePenaltyOnlyAndWrap) {
    s.f.memory.put32(p + 0x24C, 0x1);
    s.f.memory.put32(p + 0x254, 0x2F03F82u ^ 0x2u);  // still has counted bits
    s.f.memory.put32(p + 0x258, 0x4);
    // Two wheels count at 5000 each, so the penalty gains 10000: it starts 5000 below the largest
    // signed value and ends 5000 above it, which as a signed word is negative. The event function
    // still returns false, since wheels alone are no event.
    s.f.memory.put32(kPenalty, 0x7FFFFFFFu - 5000);
    const auto diff = GuestDiff::writable(s.f.memory);
    EXPECT_FALSE(s.f.t.events_45e2f0(kTable));
    // The penalty wraps as the game's word; the wheel mishaps counted; the
    // total untouched.
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(kPenalty, 0x7FFFFFFFu + 5000).u32(0x7F2500, 2)));
}

TEST_F(Requests, KindSixCrashThenDistance) {
    s.f.memory.put32(0x7F2428, 6);
    // This kind reads its own six penalties, planted a tenth the size of the shared table's. The
    // crash must therefore cost 100; a cost of 1000 would mean that the wrong table was read.
    for (u32 k = 0; k < 6; ++k) s.f.memory.put32(0x5B01C0 + 4 * k, 100 * (k + 1));
    s.f.memory.put16(0x7F23BC, 10);
    s.f.memory.put16(0x7F23BE, 50);
    // The stretch runs from 10 to 50 and the player is at 30, so the value is (30 - 10) / 40 *
    // 1000 = 500. The crash of the same frame takes 100 from it, which makes the score 400.
    s.f.memory.put16(p + 0x64, 30);
    s.f.memory.put32(p + 0x4, 1u << 19);
    s.f.memory.put32(p + 0x2F0, 1u << 2);
    s.run(0x45F540);
    // The order of the two voices matters: the crash line comes from the penalty events, which run
    // before the line of the request itself.
    ASSERT_EQ(s.voices.size(), 2u);
    EXPECT_EQ(s.voices[0][0], 333u);
    EXPECT_EQ(s.voices[1][0], 335u);
    EXPECT_EQ(s.voices[1][2], 6u);
    EXPECT_EQ(s.total(), 50000 - 100);
    EXPECT_EQ(s.f.memory.i32(0x7F23C0), 500);
    EXPECT_EQ(score(), 400);
    // Driving back keeps the best; a clean frame shows face 0 and clears the flag.
    s.f.memory.put32(p + 0x4, 0);
    s.f.memory.put32(p + 0x2F0, 0);
    // Position 12 is worth only (12 - 10) / 40 * 1000 = 50, less than the best of 500. The penalty
    // of 100 from the first frame still stands, so the score stays at 400 although this frame is
    // clean.
    s.f.memory.put16(p + 0x64, 12);
    s.f.memory.put32(ThrillScene::kRobotWork + 0x70, 9);
    s.run(0x45F540);
    EXPECT_EQ(score(), 400);
    EXPECT_EQ(s.f.memory.u32(ThrillScene::kRobotWork + 0x70), 0u);
    EXPECT_EQ(s.f.memory.u32(ThrillScene::kRobotWork + 0x7C), 0u);
    // A stretch of length 0: at its start the value is no number and never
    // beats the best; past it the value is infinite, beats it and converts to -2^31.
    s.f.memory.put16(0x7F23BE, 10);
    s.f.memory.put16(p + 0x64, 10);
    s.run(0x45F540);
    EXPECT_EQ(s.f.memory.i32(0x7F23C0), 500);
    s.f.memory.put16(p + 0x64, 11);
    s.run(0x45F540);
    EXPECT_EQ(s.f.memory.u32(0x7F23C0), 0x80000000u);
}

TEST_F(Requests, KindsSevenAndTwentyFourCountHits) {
    struct Case {
        u32 kind;
        s32 good, bad;   // planted hits of this frame
        std::int8_t slide;
        s32 required;
        s32 want_good, want_bad;
        s32 score;
    };
    // One of four scores 250, and the penalty of 30 comes off afterwards. A bad hit weighs more
    // than a good one: three good and one bad come to 0 rather than to part of the 1000, while
    // five good and one bad against a required two still reach 800000. With nothing required the
    // division gives minus infinity, which converts to 0x80000000, and taking 30 from that wraps.
    const Case cases[] = {
        {7, 5, 1, 0, 2, 5, 1, 800000 - 30},
        {7, 3, 1, 0, 2, 3, 1, 0 - 30},
        {7, 1, 0, 0, 4, 1, 0, 250 - 30},
        {24, 3, 0, 0, 4, 0, 0, 0 - 30},   // not sliding: wanted hits do not count
        {24, 3, 0, 5, 4, 3, 0, 750 - 30},
        {7, 0, 1, 0, 0, 0, 1, wrapped(0x80000000u - 30)},  // required 0: -inf
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " good " << c.good << " bad " << c.bad);
        Scene r;
        r.s.f.memory.put32(0x7F2428, c.kind);
        // This word holds the wanted type. Objects of type 12 are the good hits below and objects
        // of type 6 the bad ones; type 7 is neither and must not count.
        r.s.f.memory.put32(0x7F1C90, 12);
        r.s.f.memory.put16(0x7F1C8C, static_cast<std::uint16_t>(c.required));
        r.s.f.memory.put8(r.p + 0xD36, static_cast<std::uint8_t>(c.slide));
        r.s.f.memory.put32(kPenalty, 30);
        u32 slot = 40;
        // A hit counts when the tick at +0x3F8 is set and the hitter at +0x3FC is slot 8, the
        // player's. The extra objects after the loops each break one of these conditions, so a
        // check that skips one of them counts too many.
        auto plant = [&](u32 type, u32 by, u32 tick = 1) {
            const u32 w = r.object(slot++, type);
            r.s.f.memory.put32(w + 0x3F8, tick);
            r.s.f.memory.put32(w + 0x3FC, by);
        };
        for (s32 k = 0; k < c.good; ++k) plant(12, 8);
        for (s32 k = 0; k < c.bad; ++k) plant(6, 8);
        plant(12, 9);  // hit by another car
        plant(12, 8, 0);  // the player's last hitter word without a hit
        plant(6, 8, 0);
        plant(7, 8);   // neither wanted nor type 6
        // The last object meets every condition of a good hit except that its slot byte is 1. It
        // must not count, which shows that the slot's state is looked at as well as the object's
        // words. `slot` needs no step here, as nothing is planted after it.
        const u32 dead = r.object(slot, 12);
        r.s.f.memory.put32(dead + 0x3F8, 1);
        r.s.f.memory.put32(dead + 0x3FC, 8);
        r.s.f.memory.put8(0x79FB48 + slot, 1);
        r.patterned_outputs();
        const auto diff = GuestDiff::writable(r.s.f.memory);
        r.s.run(0x45E8A0);
        // The hit counts, the score and a good hit's face 3; no penalty
        // events in this kind, no hit object touched.
        GuestWrites want;
        // Expected stores are added only for counts above 0, since a count left at 0 is no change.
        // Face 3 goes with a good hit alone; a frame with only a bad hit leaves the patterned face
        // words as they are.
        if (c.want_good != 0) face(want.u8(0x7F1C8E, static_cast<std::uint8_t>(c.want_good)), 3);
        if (c.want_bad != 0) want.u8(0x7F1C8F, static_cast<std::uint8_t>(c.want_bad));
        EXPECT_TRUE(diff.wrote(want.u32(kScore, static_cast<u32>(c.score))));
    }
}

// The request adds up two pickup types that are counted in separate bytes, then scales the sum:
// one of type 10 and two of type 57 against a required four give 3 / 4 * 1000 = 750, less the
// penalty of 10.
TEST_F(Requests, KindFifteenCountsTouchedPickups) {
    struct Case {
        std::int8_t required;
        u32 tens, fifty_sevens, others;
        s32 score;
    };
    // The second row touches only a pickup of a third type: the face is shown but nothing counts,
    // so the score is just the penalty. In the last two rows nothing is required. The product is
    // then no number or infinite, both convert to 0x80000000, and the penalty wraps from there.
    const Case cases[] = {
        {4, 1, 2, 1, 750 - 10},
        {3, 0, 0, 1, 0 - 10},
        {0, 0, 0, 0, wrapped(0x80000000u - 10)},  // 1000 / 0 * 0: no number
        {0, 1, 0, 0, wrapped(0x80000000u - 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "required " << int{c.required});
        Scene r;
        r.s.f.memory.put32(0x7F2428, 15);
        r.s.f.memory.put8(0x7F1CA0, static_cast<std::uint8_t>(c.required));
        r.s.f.memory.put32(kPenalty, 10);
        u32 slot = 40;
        // The state word at +0x7C means a touch, and +0x80 names the slot that touched. Type 10
        // counts here with state 1 and type 57 with state 2, so the two types are planted with
        // different states.
        auto plant = [&](u32 type, u32 state, u32 by) {
            const u32 w = r.object(slot++, type);
            r.s.f.memory.put32(w + 0x7C, state);
            r.s.f.memory.put32(w + 0x80, by);
        };
        for (u32 k = 0; k < c.tens; ++k) plant(10, 1, 8);
        for (u32 k = 0; k < c.fifty_sevens; ++k) plant(57, 2, 8);
        for (u32 k = 0; k < c.others; ++k) plant(11, 1, 8);
        plant(10, 0, 8);  // untouched
        plant(57, 1, 3);  // touched by another car
        r.patterned_outputs();
        const auto diff = GuestDiff::writable(r.s.f.memory);
        r.s.run(0x4617A0);
        // Both counts, face 4 for any pickup the player touched, the score.
        GuestWrites want;
        if (c.tens != 0) want.u8(0x7F1CA3, static_cast<std::uint8_t>(c.tens));
        if (c.fifty_sevens != 0) want.u8(0x7F1CA1, static_cast<std::uint8_t>(c.fifty_sevens));
        if (c.tens + c.fifty_sevens + c.others != 0) face(want, 4);
        EXPECT_TRUE(diff.wrote(want.u32(kScore, static_cast<u32>(c.score))));
    }
}

TEST_F(Requests, KindSixteenAndTwentyFiveCountGatesEveryFrame) {
    // F / 7 * 7 falls just short of F = 31: the met count must give F itself.
    const float full = 31.0f;
    // Guards the premise of the first row. If this product reached 31 by itself, the row could no
    // longer tell a check that gives F for a met count from one that only multiplies.
    ASSERT_LT(full / 7.0f * 7.0f, full);
    struct Case {
        u32 kind;
        std::int8_t slide, required, before;
        u32 passed;
        std::int8_t count;
        s32 score;
    };
    // Five gates from before and two new ones meet the required seven: 31 less the penalty of 1 is
    // 30. One gate gives 31 / 7 - 1, about 3.43, cut to 3. Kind 25 counts only while sliding, so
    // its count of 1 stays. None required and none passed counts as met. The last row stays at the
    // smallest integer instead of wrapping, because here the penalty comes off before the
    // conversion.
    const Case cases[] = {
        {16, 0, 7, 5, 2, 7, 30},
        {16, 0, 7, 0, 1, 1, static_cast<s32>(full / 7.0f * 1.0f - 1.0f)},
        {25, 0, 7, 1, 2, 1, static_cast<s32>(full / 7.0f * 1.0f - 1.0f)},
        {25, 1, 7, 5, 2, 7, 30},
        {16, 0, 0, 0, 0, 0, 30},
        {16, 0, 0, 0, 1, 1, INT32_MIN},  // required 0: infinite
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " required " << int{c.required});
        Scene r;
        r.s.f.memory.putf(kFull, full);
        r.s.f.memory.put32(0x7F2428, c.kind);
        r.s.f.memory.put32(0x7F1C74, 20);
        r.s.f.memory.put8(0x7F1C70, static_cast<std::uint8_t>(c.required));
        r.s.f.memory.put8(0x7F1C71, static_cast<std::uint8_t>(c.before));
        r.s.f.memory.put8(r.p + 0xD36, static_cast<std::uint8_t>(c.slide));
        r.s.f.memory.put32(kPenalty, 1);
        u32 slot = 40;
        // State 3 at +0x7C is a passed gate. The two objects after this loop differ in one point
        // each, a gate of type 20 in state 2 and a passed object of type 21, and neither may
        // count.
        for (u32 k = 0; k < c.passed; ++k) r.s.f.memory.put32(r.object(slot++, 20) + 0x7C, 3);
        r.s.f.memory.put32(r.object(slot++, 20) + 0x7C, 2);
        r.s.f.memory.put32(r.object(slot++, 21) + 0x7C, 3);
        r.patterned_outputs();
        const auto diff = GuestDiff::writable(r.s.f.memory);
        r.s.run(0x461850);
        // The count and face 4 where a passage counted, and the score.
        GuestWrites want;
        // The comparison is with the count before the frame, not with 0: a row that starts at 1
        // and counts nothing must write neither the count nor the face.
        if (c.count != c.before) face(want.u8(0x7F1C71, static_cast<std::uint8_t>(c.count)), 4);
        EXPECT_TRUE(diff.wrote(want.u32(kScore, static_cast<u32>(c.score))));
    }
    // The same passed gate counts again next frame.
    s.f.memory.put32(0x7F2428, 16);
    s.f.memory.put32(0x7F1C74, 20);
    s.f.memory.put8(0x7F1C70, 5);
    // The check does not reset the gate's state, so this one object counts in both runs below and
    // the count reaches 2. The required 5 is above that, so the bonus plays no part.
    s.f.memory.put32(object(40, 20) + 0x7C, 3);
    s.run(0x461850);
    s.run(0x461850);
    EXPECT_EQ(s.f.memory.u8(0x7F1C71), 2u);
}

TEST_F(Requests, KindTwentyOnePassesObjectsAndCountsHitsPerFrame) {
    // The object's section is its x, through an identity lane table.
    constexpr u32 kLanes = 0x7F8E00;
    s.f.memory.put32(0x780228, kLanes);
    for (u32 k = 0; k < 100; ++k) s.f.memory.put16(kLanes + 2 * k, static_cast<std::uint16_t>(k));
    // Stands in for the game's section lookup: it takes the address of a position, reads the x
    // there and stores it as a whole number at the address given by the third argument. With the
    // identity table an object at x = 29 is therefore in section 29.
    s.f.answers[0x43EB60] = [this](const velora::platform::PcRaceCall& c) {
        s.f.memory.put32(c.args[2], static_cast<u32>(s.f.memory.f32(c.args[1])));
        return 0u;
    };
    s.f.memory.putf(0x5B0070, 800.0f);
    // The stretch is 10 to 40, the required count 4 and the player at 30. An object is passed from
    // section 10 up to, but not including, the player's own section. The value is scaled by the
    // 800 planted above, not by the usual 1000.
    s.f.memory.put16(0x7F8A68, 10);
    s.f.memory.put16(0x7F8A6A, 40);
    s.f.memory.put8(0x7F8A6C, 4);
    s.f.memory.put16(p + 0x64, 30);
    s.f.memory.put32(kPenalty, 12345);  // not subtracted in this kind
    struct Planted {
        u32 slot, type;
        float x;
        u32 hit;
    };
    const Planted objects[] = {
        {40, 5, 10, 0},   // at the start, passed
        {41, 5, 29, 1},   // passed and hit
        {42, 5, 30, 0},   // level with the player: not passed
        {43, 5, 41, 0},   // beyond the stretch
        {45, 5, 9, 1},    // before the stretch: neither passed nor hit
        {44, 6, 20, 1},   // another type
        {281, 5, 20, 0},  // the last slot looked at
        {282, 5, 20, 1},  // past the slots looked at
    };
    for (const Planted& o : objects) {
        const u32 w = object(o.slot, o.type);
        s.f.memory.putf(w + 0x40, o.x);
        s.f.memory.put32(w + 0x3F8, o.hit);
    }
    s.run(0x45D2A0);
    // Slots 40, 41 and 281 are passed, which makes three, and only slot 41 was also hit.
    EXPECT_EQ(s.f.memory.u8(0x7F8A6D), 3u);
    EXPECT_EQ(s.f.memory.u8(0x7F8A6E), 1u);
    EXPECT_EQ(score(), 400);  // (3 - 1) / 4 * 800
    s.run(0x45D2A0);
    // The passes are counted afresh in each frame and stay at 3, while the hits add up and go to 2
    // because the hit word still stands. The score falls accordingly to (3 - 2) / 4 * 800 = 200.
    EXPECT_EQ(s.f.memory.u8(0x7F8A6D), 3u);
    EXPECT_EQ(s.f.memory.u8(0x7F8A6E), 2u);
    EXPECT_EQ(score(), 200);
}

TEST_F(Requests, KindsTwoAndTwentyTwoCountPassesAndReact) {
    struct Case {
        u32 kind;
        u32 character, random;
        u32 frame_count;
        u32 penalty_table;
        std::vector<u32> sounds;
        u32 voice, animation;
    };
    // The chance: 0.5 <= 1/32768 * r takes the first animation from r = 16384.
    const Case cases[] = {
        {2, 4, 16384, 0, 0x5B0190, {80}, 198, 0x6003E},
        {2, 4, 16383, 7, 0x5B0190, {80}, 200, 0x6003F},
        {22, 4, 16383, 9, 0x5B01A8, {216, 80}, 202, 0x6003D},
        {22, 9, 16384, 1, 0x5B01A8, {216, 80}, 199, 0x6003D},  // character 9 has its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " r " << c.random);
        Scene r;
        auto& m = r.s.f.memory;
        m.putf(0x628064, 0.5f);
        m.putf(0x62827C, 1.0f / 32768.0f);
        r.s.f.answer(0x580F40, c.random);
        m.put32(0x7F2428, c.kind);
        m.put32(c.penalty_table, 111);  // crash
        m.put32(r.p + 0x4, 1u << 19);
        m.put32(r.p + 0x2F0, 5u << 2);
        m.put8(r.p + 0x11, static_cast<std::uint8_t>(c.character));
        // The passes are the sum of the two counters less the value at the start, in 32 bits: 1 +
        // 1 - 0xFFFFFFFE = 4. Against the required 8 that is 500, and the crash takes 111, so the
        // score is 389. A signed or wider calculation would not survive such a start value.
        m.put32(0x7F2988, 0xFFFFFFFEu);  // the counters wrapped since the start
        m.put32(0x84DF00, 1);
        m.put32(0x84DF0C, 1);
        m.put16(0x7F1C50, 8);
        m.put32(0x7F23DC, c.frame_count);
        const auto diff = GuestDiff::writable(m);
        r.s.run(0x45F3D0);
        // The crash's penalty events; progress 4 of 8 and the score; the
        // count seen, the result display, the animation; the frame counter.
        GuestWrites want;
        want.u32(kTotal, 50000 - 111).u32(kShown, 50000).u32(kPenalty, 111).u32(0x7F24EC, 1).u32(0x7F24FC, 1);
        want.u32(0x7F1C4C, 500).u32(kScore, 500 - 111).u32(0x7F8B38, 2).u32(0x7F8B30, 10);
        want.u32(ThrillScene::kRobotWork + 0x68, c.animation).u32(ThrillScene::kRobotWork + 0x78, 2);
        EXPECT_TRUE(diff.wrote(want.u32(0x7F23DC, c.frame_count + 1)));
        EXPECT_EQ(r.s.sounds, c.sounds);
        ASSERT_EQ(r.s.voices.size(), 2u);  // the crash, then the pass
        EXPECT_EQ(r.s.voices[1], (std::vector<u32>{c.voice, 60, 0}));
        EXPECT_EQ(m.u32(ThrillScene::kRobotWork + 0x68), c.animation);
        EXPECT_EQ(m.u32(0x7F23DC), c.frame_count + 1);
        // The same count next frame: no reaction, the counter still runs.
        m.put32(r.p + 0x4, 0);
        m.put32(r.p + 0x2F0, 0);
        const auto again = GuestDiff::writable(m);
        // The reaction depends on the sum of the counters differing from the sum last seen, which
        // the first run stored as 2. Clearing the crash flags keeps the second run free of a crash
        // voice, so any new voice would have to come from a repeated pass.
        r.s.run(0x45F3D0);
        EXPECT_EQ(r.s.voices.size(), 2u);
        EXPECT_EQ(r.s.sounds.size(), c.sounds.size());
        EXPECT_TRUE(again.wrote(GuestWrites().u32(0x7F23DC, c.frame_count + 2)));  // progress and score stored as they were
    }
}

TEST_F(Requests, KindsEightAndTwentyThreeCountSidewaysPositions) {
    auto& m = s.f.memory;
    m.putf(0x6280F0, 0.5f);
    m.put16(0x7F2530, 100);
    m.put16(0x7F2532, 120);   // 20 positions: the value is counted / 10 * F
    // The wanted side is minus one, left, and the last position starts as 0xFFFF, which means that
    // nothing is being counted yet. The rows below run on this one scene, so their order is part
    // of the test.
    m.put32(0x7F2538, 0xFFFFFFFFu);  // to the left
    m.put16(0x7F253C, 0xFFFF);
    struct Frame {
        u32 kind;
        float lateral_speed, left, right;
        std::int8_t slide;
        std::uint16_t position;
        std::uint16_t last;
        s32 counted, best;
    };
    // A start stores the position less one and then counts like any other frame, which is why
    // starting at 101 counts one. From 101 to 104 adds three. For position -32768 the position
    // less one wraps to 0x7FFF, which is ahead of it, so that start counts nothing. The best never
    // falls: four counted of ten is 400, five is 500.
    const Frame frames[] = {
        {8, -2, 1, -1, 0, 101, 101, 1, 100},     // starts: counts one
        {8, -2, 1, -1, 0, 104, 104, 4, 400},     // three further
        {8, -2, 1, -1, 0, 103, 104, 4, 400},     // backwards: nothing
        {8, 2, 1, -1, 0, 106, 0xFFFF, 4, 400},   // the wrong way: stops
        {8, -2, 1, 1, 0, 107, 0xFFFF, 4, 400},   // outside the references
        {23, -2, 1, -1, 0, 108, 0xFFFF, 4, 400}, // kind 23 not sliding
        {23, -2, 1, -1, 1, 108, 108, 5, 500},    // kind 23 sliding: a new start counts one
        {8, -2, 1, -1, 0, 0x8000, 108, 5, 500},  // a position of -32768 is behind
        {8, 2, 1, -1, 0, 0x8000, 0xFFFF, 5, 500},
        {8, -2, 1, -1, 0, 0x8000, 0x7FFF, 5, 500},  // from not counting: the position less one
        {8, -2, 1, -1, 0, 0x7FFF, 0x7FFF, 5, 500},
    };
    u32 n = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(++n);
        m.put32(0x7F2428, f.kind);
        m.putf(p + 0x26C, f.lateral_speed);
        m.putf(p + 0x268, f.left);
        m.putf(p + 0x264, f.right);
        m.put8(p + 0xD36, static_cast<std::uint8_t>(f.slide));
        m.put16(p + 0x64, f.position);
        // The face is set back to 0 before each frame, so a 5 afterwards was shown by this frame.
        // It must appear just when the last position is valid, that is, while counting runs.
        m.put32(ThrillScene::kRobotWork + 0x70, 0);
        s.run(0x45EEB0);
        EXPECT_EQ(m.u16(0x7F253C), f.last);
        EXPECT_EQ(m.i32(0x7F2540), f.counted);
        EXPECT_EQ(m.i32(0x7F2534), f.best);
        EXPECT_EQ(score(), f.best);
        EXPECT_EQ(m.u32(ThrillScene::kRobotWork + 0x70), f.last != 0xFFFF ? 5u : 0u);
    }
}

TEST_F(Requests, KindZeroRunsStartAndStopWithTheSlide) {
    auto& m = s.f.memory;
    m.putf(kFull, kF);
    // With the speed factor at 1, the speeds in the rows are the ones compared with the limits.
    m.putf(0x5B0170, 1.0f);
    m.put16(0x7F8AB4, 100);
    m.put16(0x7F8AB6, 200);  // 90 positions count as the whole stretch
    m.put32(p + 0x1F4, 77);
    struct Frame {
        std::int8_t countdown;
        std::int16_t position;
        float speed;
        s32 stop_before;  // -1: as left
        u32 state, frames;
        s32 stop, covered, best;
        u32 voice;  // 0: none
    };
    // State 2 is a running count and state 1 waiting. Nine positions of the 90 are 100 points,
    // eighteen are 200. Each frame without sliding adds 2 to the stop counter, from 0 to 2 to 4,
    // and the run stops when the counter is at 120. The frame that stops it does not add to the
    // frame count, which stays at 5. The rows build on each other.
    const Frame frames[] = {
        {1, 100, 100, -1, 2, 1, 0, 0, 0, 198},   // a run starts
        {1, 109, 250, -1, 2, 2, 0, 9, 100, 200}, // fast: a voice line by H mod 5
        {0, 118, 210, -1, 2, 3, 2, 18, 200, 0},
        {0, 110, 210, -1, 2, 4, 4, 18, 200, 0},  // backwards covers nothing
        {3, 111, 0, 0, 2, 5, 0, 18, 200, 0},     // below 1: stays 0
        {0, 112, 0, 120, 1, 5, 120, 18, 200, 0}, // too long without sliding: stops
        {0, 150, 0, -1, 1, 5, 120, 18, 200, 0},  // waiting: nothing counts
    };
    u32 n = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(++n);
        s.voices.clear();
        m.put8(p + 0xD36, static_cast<std::uint8_t>(f.countdown));
        m.put16(p + 0x64, static_cast<std::uint16_t>(f.position));
        m.putf(p + 0x1C4, f.speed);
        // A negative entry leaves the stop counter as the previous frame left it. Rows five and
        // six set it instead, to reach its lower end and its limit without running the frames in
        // between.
        if (f.stop_before >= 0) m.put32(0x7F8A9C, static_cast<u32>(f.stop_before));
        // The flag is raised before each frame, so that its clearing in the sixth, when the run
        // stops, can be seen.
        m.put32(ThrillScene::kRobotWork + 0x7C, 1);
        s.run(0x45E610);
        EXPECT_EQ(m.u32(0x7F8A90), f.state);
        EXPECT_EQ(m.u32(0x7F8A98), f.frames);
        EXPECT_EQ(m.i32(0x7F8A9C), f.stop);
        EXPECT_EQ(m.i32(0x7F8AB0), f.covered);
        EXPECT_EQ(m.i32(0x7F8AA0), f.best);
        EXPECT_EQ(score(), f.best);
        if (f.voice == 0) {
            EXPECT_TRUE(s.voices.empty());
        } else {
            ASSERT_EQ(s.voices.size(), 1u);
            EXPECT_EQ(s.voices[0], (std::vector<u32>{f.voice, 60, 0}));
        }
        if (n == 6) {
            EXPECT_EQ(m.u16(0x7F8AAC), 0u);
            EXPECT_EQ(m.u32(ThrillScene::kRobotWork + 0x7C), 0u);
        }
    }
    EXPECT_EQ(m.u32(0x7F8AA4), 77u);
}

TEST_F(Requests, KindZeroStartFaceAndSpeedVoices) {
    struct Face {
        s32 d;
        u32 face;
    };
    // The face goes by the best less the penalty: up to -80000 it is 4, then 0 up to 239999, 5 up
    // to 399999, 3 up to 479999 and 4 from 480000 on. Each pair of rows stands on both sides of
    // one limit.
    for (const Face& c : {Face{-80000, 4}, Face{-79999, 0}, Face{239999, 0}, Face{240000, 5}, Face{399999, 5},
                          Face{400000, 3}, Face{479999, 3}, Face{480000, 4}}) {
        SCOPED_TRACE(c.d);
        Scene r;
        // The best is planted 1000 higher and the same 1000 is put into the penalty, so a check
        // that forgot the penalty would land on the wrong side of a limit. For 239999 it would see
        // 240999 and show 5 instead of 0.
        r.s.f.memory.put32(0x7F8AA0, static_cast<u32>(c.d) + 1000);
        r.s.f.memory.put32(kPenalty, 1000);
        r.s.f.memory.put32(ThrillScene::kRobotWork + 0x70, 99);
        r.s.f.memory.put8(r.p + 0xD36, 1);
        r.s.run(0x45E610);
        EXPECT_EQ(r.s.f.memory.u32(ThrillScene::kRobotWork + 0x70), c.face);
    }
    // The speed through the 64-bit conversion, taken unsigned: negative
    // speeds are huge, NaN and values past 2^63 are 0.
    struct Voice {
        float speed;
        u32 frames_before;
        u32 voice;
    };
    // Above 240 the voice comes on the first frame. Above 200 it comes after 60 frames but not
    // after 61, and above 150 after 188 but not after 187 or 189. The limits themselves are not
    // enough. The line is 198 plus the new frame count modulo 5: 1 and 61 give 199, 189 gives 202.
    const Voice voices[] = {
        {241, 0, 199},       {240, 0, 0},   {201, 60, 199}, {201, 61, 0},       {151, 188, 202},
        {150, 188, 0},       {151, 187, 0}, {151, 189, 0},  {-1, 0, 199},       {NAN, 0, 0},
        {1.0e19f, 0, 0},     {-1.0e19f, 0, 0},
    };
    for (const Voice& c : voices) {
        SCOPED_TRACE(testing::Message() << c.speed << " after " << c.frames_before);
        Scene r;
        r.s.f.memory.putf(0x5B0170, 1.0f);
        // The run is already going, so the voice spoken when a run starts cannot be mistaken for
        // one that speed brings.
        r.s.f.memory.put32(0x7F8A90, 2);
        r.s.f.memory.put32(0x7F8A98, c.frames_before);
        r.s.f.memory.putf(r.p + 0x1C4, c.speed);
        r.s.run(0x45E610);
        if (c.voice == 0) {
            EXPECT_TRUE(r.s.voices.empty());
        } else {
            ASSERT_EQ(r.s.voices.size(), 1u);
            EXPECT_EQ(r.s.voices[0][0], c.voice);
        }
    }
}

// The quiet passengers: characters 2, 3, 5, 8, 9, 12, 15, 17, 18 and 24, a bit
// each from character 2 on, in the word at the code byte 0x41A4CB.
void plant_quiet_set(ThrillScene& s) {
    // The word begins at an odd address and spans 0x41A4CB to 0x41A4CE, which lies inside this
    // block of eight bytes. The block has to be there before the word is planted.
    s.f.block(0x41A4C8, 8);
    u32 word = 0;
    // Character c takes bit c - 2, so character 24 is bit 22 and 25 falls on a clear bit. For
    // character 1 the unsigned difference wraps far past the word, so a check must test the range
    // before it shifts.
    for (u32 c : {2u, 3u, 5u, 8u, 9u, 12u, 15u, 17u, 18u, 24u}) word |= 1u << (c - 2);
    s.f.memory.put32(0x41A4CB, word);
}

TEST_F(Requests, KindElevenTouchesShownMarkersInReach) {
    constexpr u32 kMarkers = 0x8037C8, kRequired = 0x7F1CB8, kTouched = 0x7F1CBA, kValue = 0x7F1CC0;
    struct Marker {
        // Each record of 92 bytes carries two markers. Side 0 has its position at +40 and its
        // shown word at +76; side 1 has them at +52 and +80.
        u32 record, side;
        float dx, dz;
    };
    struct Case {
        const char* name;
        std::int16_t required, touched_before;
        u32 character;
        std::vector<Marker> markers;
        std::int16_t touched;
        s32 value;
        u32 sounds;     // of 82
        bool animated;  // 0x260003
    };
    // The reach is 2, compared as a square: (1, 1) gives 2 and (0, 2) gives exactly 4, both in
    // reach, while (2, 0.1) gives 4.01 and is out. Sound 82 plays once for each marker above the
    // required count, so two above in one frame play it twice. A quiet passenger changes the
    // animation but not the count.
    const Case cases[] = {
        {"one in reach", 4, 0, 4, {{0, 0, 1.0f, 1.0f}}, 1, 250, 0, true},
        {"both sides of a record", 4, 0, 4, {{3, 0, 0, 0}, {3, 1, -1.9f, 0}}, 2, 500, 0, true},
        {"on the edge counts", 4, 0, 4, {{5, 1, 0, 2.0f}}, 1, 250, 0, true},
        {"just out of reach", 4, 0, 4, {{5, 1, 2.0f, 0.1f}}, 0, 0, 0, false},
        {"exactly the required count scores F", 4, 3, 4, {{31, 0, 0, 0}}, 4, 1000, 0, true},
        {"one above scores the bonus", 4, 4, 4, {{31, 0, 0, 0}}, 5, 800000, 1, true},
        {"two above in a frame sound twice", 1, 1, 4, {{1, 0, 0, 0}, {2, 1, 0, 0}}, 3, 800000, 2, true},
        {"quiet passenger counts without a reaction", 4, 0, 9, {{0, 0, 0, 0}}, 1, 250, 0, false},
        {"character 24 is quiet", 4, 0, 24, {{0, 0, 0, 0}}, 1, 250, 0, false},
        {"character 25 is outside the set", 4, 0, 25, {{0, 0, 0, 0}}, 1, 250, 0, true},
        {"character 1 wraps outside the set", 4, 0, 1, {{0, 0, 0, 0}}, 1, 250, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene r;
        auto& m = r.s.f.memory;
        plant_quiet_set(r.s);
        m.putf(0x5B018C, 4.0f);  // reach, squared
        m.put16(kRequired, static_cast<std::uint16_t>(c.required));
        m.put16(kTouched, static_cast<std::uint16_t>(c.touched_before));
        m.put8(r.p + 0x11, static_cast<std::uint8_t>(c.character));
        m.putf(r.p + 0x14, 100.0f);
        m.putf(r.p + 0x18, -50.0f);
        m.putf(r.p + 0x1C, 200.0f);
        m.put32(kPenalty, 0);
        // A free record with a shown marker on the player is never touched.
        m.put32(kMarkers + 92 * 7, 410);
        m.putf(kMarkers + 92 * 7 + 40, 100.0f);
        m.putf(kMarkers + 92 * 7 + 48, 200.0f);
        m.put32(kMarkers + 92 * 7 + 76, 1);
        // A hidden marker on the player stays hidden and uncounted.
        m.putf(kMarkers + 92 * 9 + 52, 100.0f);
        m.putf(kMarkers + 92 * 9 + 60, 200.0f);
        for (const Marker& k : c.markers) {
            const u32 rec = kMarkers + 92 * k.record;
            m.put32(rec, 12);
            m.putf(rec + 40 + 12 * k.side, 100.0f + k.dx);
            // The marker is nearly 5050 above the player, so a check that included the height
            // would find nothing in reach and fail every row that expects a touch.
            m.putf(rec + 44 + 12 * k.side, 5000.0f);  // height is not looked at
            m.putf(rec + 48 + 12 * k.side, 200.0f + k.dz);
            m.put32(rec + 76 + 4 * k.side, 1);
        }
        r.s.run(0x45F180);
        EXPECT_EQ(m.i16(kTouched), c.touched);
        EXPECT_EQ(m.i32(kValue), c.value);
        EXPECT_EQ(r.score(), c.value);
        EXPECT_EQ(static_cast<u32>(std::count(r.s.sounds.begin(), r.s.sounds.end(), 82u)), c.sounds);
        EXPECT_EQ(m.u32(ThrillScene::kRobotWork + 0x68), c.animated ? 0x260003u : 0u);
        EXPECT_EQ(m.u32(kMarkers + 92 * 7 + 76), 1u);
        for (const Marker& k : c.markers) {
            // One condition serves for all markers of a row, because the rows are built so that
            // either all of their markers are in reach or none is. A row that mixes both would
            // need its own expectation for each marker. A touched marker is hidden by clearing its
            // shown word, so it cannot count twice.
            const bool touched = c.touched > c.touched_before;
            EXPECT_EQ(m.u32(kMarkers + 92 * k.record + 76 + 4 * k.side), touched ? 0u : 1u);
        }
    }
}

TEST_F(Requests, KindElevenSubtractsThePenaltyAndZeroRequiredConvertsChecked) {
    plant_quiet_set(s);
    s.f.memory.put16(0x7F1CB8, 3);
    s.f.memory.put16(0x7F1CBA, 3);
    s.f.memory.put32(kPenalty, 0x80000000u);  // the subtraction wraps as the game's word
    // Three of three is worth 1000, and 1000 less 0x80000000 leaves 0x800003E8 in 32 bits. The
    // expected value is written in unsigned arithmetic, where this wrap is defined.
    s.run(0x45F180);
    EXPECT_EQ(s.f.memory.u32(kScore), 1000u - 0x80000000u);
    Scene r;
    r.s.f.memory.put16(0x7F1CB8, 0);
    r.s.f.memory.put16(0x7F1CBA, 0);  // 0 / 0: no number, converted to -2^31
    r.s.run(0x45F180);
    EXPECT_EQ(r.s.f.memory.i32(0x7F1CC0), std::numeric_limits<s32>::min());
}

TEST_F(Requests, KindTwentyCountsRecoveringCarsAndSoundsEverySixtyFrames) {
    constexpr u32 kSince = 0x7F1988, kCounted = 0x7F198C, kRequired = 0x7F198E;
    struct Car {
        u32 slot;
        std::int16_t ahead;  // positions ahead of the player
        bool bound;          // flag 0x80000
        std::uint8_t recovering;
        u32 word2f4;
    };
    struct Case {
        const char* name;
        s32 since;
        u32 r;  // remaining race time: picks the sound
        u32 character;
        bool reacts;
        std::vector<Car> cars;
        u32 since_after;
        std::int16_t counted;
        s32 score;   // 0xDEAD: kept
        u32 sound;   // 0: none
        u32 animation;
    };
    // A car exactly seven ahead brings a sound once 60 frames have gone by, and the frame counter
    // then restarts and ends at 1. The remaining time modulo 3 picks the sound: 4 gives the
    // second, 0x52, and 5 the third, 0x53. Recovering cars lower the score: one of four is 250, so
    // the score is -250 less the penalty of 12. Without a newly counted car the score word is not
    // written.
    const Case cases[] = {
        {"seven ahead after sixty frames", 60, 4, 4, true, {{9, 7, true, 0, 0}}, 1, 0, 0xDEAD, 0x52, 0x60025},
        {"seven ahead too soon", 59, 4, 4, true, {{9, 7, true, 0, 0}}, 60, 0, 0xDEAD, 0, 0},
        {"signed remainder reads before the table", 60, 0xFFFFFFFC, 4, false, {{9, 7, true, 0, 0}}, 1, 0, 0xDEAD,
         0, 0},
        {"eight ahead is not seven", 60, 4, 4, true, {{9, 8, true, 0, 0}}, 61, 0, 0xDEAD, 0, 0},
        {"quiet passenger hears the sound only", 60, 5, 9, true, {{9, 7, true, 0, 0}}, 1, 0, 0xDEAD, 0x53, 0},
        {"a recovering car counts", 3, 0, 4, true, {{12, -2, true, 1, 0}}, 4, 1, -12 - 250, 0, 0x260007},
        {"two recovering cars count twice", 3, 0, 4, true, {{12, 1, true, 1, 0}, {31, 2, true, 9, 0}}, 4, 2,
         -12 - 500, 0, 0x260007},
        {"quiet: the event falls to a passed car", 3, 0, 9, true,
         {{12, 1, true, 1, 0}, {13, -1, true, 0, 0}}, 4, 1, -12 - 250, 0, 0x250003},
        {"word 2f4 makes it a passed car", 3, 0, 4, true, {{12, -1, true, 1, 7}}, 4, 0, 0xDEAD, 0, 0x250003},
        {"passed car with a character without reactions", 3, 0, 4, false, {{12, -1, true, 0, 0}}, 4, 0, 0xDEAD, 0,
         0},
        {"cars without the flag and outside 9..31 are not looked at", 60, 4, 4, true,
         {{12, 7, false, 1, 0}, {32, 7, true, 1, 0}}, 61, 0, 0xDEAD, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene r;
        auto& m = r.s.f.memory;
        plant_quiet_set(r.s);
        r.s.f.block(0x82F5F8, 164 * 4);
        m.put32(ThrillScene::kRobotWork, 2);
        // The passenger's record is the one whose index is in its first work word, here 2. Its bit
        // 2 decides whether it reacts. The value for no reaction, 0xFB, has the other seven bits
        // of the low byte set, so a test of the wrong bit would show.
        m.put32(0x82F5F8 + 164 * 2, c.reacts ? 4u : 0xFBu);
        for (u32 k = 0; k < 3; ++k) m.put32(0x5B02E0 + 4 * k, 0x51 + k);
        m.putf(0x5B02DC, 1000.0f);
        r.s.f.answer(0x44FE40, c.r);
        m.put8(r.p + 0x11, static_cast<std::uint8_t>(c.character));
        m.put16(r.p + 0x64, 100);
        m.put32(kSince, static_cast<u32>(c.since));
        m.put16(kRequired, 4);
        m.put32(kPenalty, 12);
        m.put32(kScore, 0xDEAD);
        for (const Car& k : c.cars) {
            const u32 w = r.s.car(k.slot);
            m.put16(w + 0x64, static_cast<std::uint16_t>(100 + k.ahead));
            // Bit 0x40000 is set either way, so a check that tested the neighbouring bit, or just
            // for a word that is not 0, would also take in the cars without the flag.
            m.put32(w + 0xC5C, k.bound ? 0x80000u | 0x40000u : 0x40000u);
            m.put8(w + 0xB6C, k.recovering);
            m.put32(w + 0x2F4, k.word2f4);
        }
        r.s.run(0x4626E0);
        EXPECT_EQ(m.u32(kSince), c.since_after);
        EXPECT_EQ(m.i16(kCounted), c.counted);
        EXPECT_EQ(r.score(), c.score);
        // The row that reads before the table is recognised by the word "signed" in its name and
        // takes the last branch; renaming it must keep that word.
        if (c.sound == 0 && std::string(c.name).find("signed") == std::string::npos) {
            EXPECT_TRUE(r.s.sounds.empty());
        } else if (c.sound != 0) {
            EXPECT_EQ(r.s.sounds, std::vector<u32>{c.sound});
        } else {
            // -4 mod 3 is -1: the word before the table, the factor's bits.
            EXPECT_EQ(r.s.sounds, std::vector<u32>{0x447A0000u});
        }
        EXPECT_EQ(m.u32(ThrillScene::kRobotWork + 0x68), c.animation);
    }
}

// Kind 18's scene: fill 0.25 a frame up to 1, drain 0.25, scoring above 0.5,
// type-16 objects within 10 filling it.
struct Gauge : Scene {
    // The gauge itself is a float. The state byte is 0 for empty, 1 for filling, 2 for holding and
    // 3 for draining. This request keeps its own penalty in `kOwn`, apart from the one the other
    // requests share.
    static constexpr u32 kGauge = 0x7F8ABC, kValue = 0x7F8AC0, kOwn = 0x7F8AC4, kCounted = 0x7F8AC8,
                         kLastSeen = 0x7F8ACA, kStart = 0x7F8ACC, kEnd = 0x7F8ACE, kHold = 0x7F8AD0,
                         kState = 0x7F8AD2;
    Gauge() {
        auto& m = s.f.memory;
        s.f.block(0x7D6834, 4);
        // Steps of 0.25 are exact in binary, so after any number of frames the gauge can be
        // compared for equality without a tolerance.
        m.putf(0x62813C, 0.25f);
        m.putf(0x62806C, 1.0f);
        m.putf(0x6280EC, 0.25f);
        m.putf(0x628064, 0.5f);
        m.putf(0x6280B0, 10.0f);
        // This share of the stretch is enough for full value: for a stretch of 20 positions that
        // is 18, so 9 counted are worth half of the 1000 planted below.
        m.putf(0x62821C, 0.9f);
        m.putf(0x5B0070, 1000.0f);
        m.putf(p + 0x14, 100.0f);
        m.putf(p + 0x18, 0.0f);
        m.putf(p + 0x1C, 100.0f);
    }
    // Hides the scene's function of the same name and calls it by its qualified name. The object
    // stands straight above the player, who is at height 0, so the distance between them is
    // exactly the height given, and the reach has to be measured with the height included.
    void object(u32 slot, u32 type, float distance) {
        const u32 w = Scene::object(slot, type);
        s.f.memory.putf(w + 0x40, 100.0f);
        s.f.memory.putf(w + 0x44, distance);
        s.f.memory.putf(w + 0x48, 100.0f);
    }
};

TEST(GaugeRequest, StatesOfTheGauge) {
    struct Case {
        const char* name;
        std::uint8_t state;
        float gauge;
        std::int16_t hold;
        u32 flags, hit, word;
        float near;  // distance of the type-16 object in slot 40 (or 282 when negative)
        std::uint8_t state_after;
        float gauge_after;
        std::int16_t hold_after;
    };
    // A frame first moves the gauge and then looks at hits: filling from 0.25 with a hit still
    // reaches 0.5 before draining begins. A full gauge sets the hold to 120, even where a hit
    // sends it straight to draining. The hold runs out below 0: 5 becomes 4 and keeps holding, 0
    // becomes -1 and drains. A gauge that has drained empty starts filling again in the same frame
    // if an object is in reach.
    const Case cases[] = {
        {"empty, object out of reach", 0, 0.7f, 0, 0, 0, 0, 20, 0, 0, 0},
        {"empty, object in reach fills", 0, 0, 0, 0, 0, 0, 5, 1, 0, 0},
        {"empty, object in reach past slot 281", 0, 0, 0, 0, 0, 0, -5, 0, 0, 0},
        {"filling", 1, 0.25f, 0, 0, 0, 0, 20, 1, 0.5f, 0},
        {"filling up holds", 1, 0.75f, 0, 0, 0, 0, 20, 2, 1, 120},
        {"filling up with a hit drains", 1, 0.75f, 0, 1u << 19, 0, 0, 20, 3, 1, 120},
        {"filling with a hit drains", 1, 0.25f, 0, 0, 1, 0, 20, 3, 0.5f, 0},
        {"holding", 2, 1, 5, 0, 0, 0, 5, 2, 1, 4},
        {"holding runs out", 2, 1, 0, 0, 0, 0, 20, 3, 1, -1},
        {"hit while holding drains at once", 2, 1, 50, 0, 1, 0, 20, 3, 1, 49},
        {"the word 7D6834 while holding drains", 2, 1, 50, 0, 0, 1, 20, 3, 1, 49},
        {"draining", 3, 0.75f, 0, 0, 0, 0, 5, 3, 0.5f, 0},
        {"drained, then an object in reach fills", 3, 0.25f, 0, 0, 0, 0, 5, 1, 0, 0},
        {"drained, nothing in reach", 3, 0.25f, 0, 0, 0, 0, 20, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gauge g;
        auto& m = g.s.f.memory;
        m.put8(Gauge::kState, c.state);
        m.putf(Gauge::kGauge, c.gauge);
        m.put16(Gauge::kHold, static_cast<std::uint16_t>(c.hold));
        m.put32(g.p + 0x4, c.flags);
        m.put32(g.p + 0x2F0, c.hit);
        m.put32(0x7D6834, c.word);
        // A negative distance puts the object in slot 282, one past the last slot looked at, at
        // the same distance but positive. The row with -5 thus has an object well in reach that
        // must not be found.
        g.object(c.near < 0 ? 282 : 40, 16, c.near < 0 ? -c.near : c.near);
        g.object(41, 15, 0);  // another type in reach never fills
        g.s.run(0x462410);
        EXPECT_EQ(m.u8(Gauge::kState), c.state_after);
        EXPECT_EQ(m.f32(Gauge::kGauge), c.gauge_after);
        EXPECT_EQ(m.i16(Gauge::kHold), c.hold_after);
    }
}

TEST(GaugeRequest, ValueGrowsOnlyWhileTheGaugeIsAboveTheThreshold) {
    struct Case {
        const char* name;
        float gauge;
        std::int16_t counted, last_seen, position;
        s32 value;
        std::int16_t counted_after;
    };
    // The value uses the count from before the frame: 9 of 18 gives 500 although the count then
    // goes to 14. Moving back adds nothing, but the last seen position follows all the same, so
    // later progress is measured from there. Forty of 18 is capped at 1000. A gauge of exactly 0.5
    // is not above the threshold, so the old 321 stays.
    const Case cases[] = {
        {"up: value from the count before this frame", 1, 9, 100, 105, 500, 14},
        {"up, position behind the last seen", 1, 9, 100, 95, 500, 9},
        {"up, capped at the full gauge", 1, 40, 100, 101, 1000, 41},
        {"at the threshold the value stops", 0.5f, 9, 100, 105, 321, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gauge g;
        auto& m = g.s.f.memory;
        // Holding leaves the gauge as planted for this frame, so the row's value is the one
        // compared with the threshold. Filling or draining would move it by 0.25 first.
        m.put8(Gauge::kState, 2);
        m.put16(Gauge::kHold, 60);
        m.putf(Gauge::kGauge, c.gauge);
        m.put16(Gauge::kStart, 10);
        m.put16(Gauge::kEnd, 30);
        m.put16(Gauge::kCounted, static_cast<std::uint16_t>(c.counted));
        m.put16(Gauge::kLastSeen, static_cast<std::uint16_t>(c.last_seen));
        m.put16(g.p + 0x64, static_cast<std::uint16_t>(c.position));
        m.put32(Gauge::kValue, 321);
        m.put32(Gauge::kOwn, 21);
        g.s.run(0x462410);
        EXPECT_EQ(m.i32(Gauge::kValue), c.value);
        EXPECT_EQ(m.i16(Gauge::kCounted), c.counted_after);
        EXPECT_EQ(m.i16(Gauge::kLastSeen), c.position);
        EXPECT_EQ(g.score(), c.value - 21);
    }
}

TEST(GaugeRequest, PenaltiesOfTheFrame) {
    struct Case {
        const char* name;
        u32 flags, hit, partner;
        float mine, theirs;
        s32 penalty, total_loss;
        bool voice;
    };
    // At most one penalty is taken per frame, and the first row shows bit 17 winning over a hit
    // that would cost 100000. With bit 26 the slower car pays, without it the faster one. The
    // amounts are not those of the planted table. The reversed contact also takes 100000 from the
    // total, which ends at -50000.
    const Case cases[] = {
        {"bit 17 first", (1u << 17) | (1u << 19), 1, 9, 20, 10, 2500, 0, false},
        {"a hit by flag", 1u << 19, 0, 9, 20, 10, 100000, 0, false},
        {"a hit by the hit word", 0, 1, 9, 20, 10, 100000, 0, false},
        {"reversed and slower than the partner", 1u << 26, 0, 9, 10, 20, 30000, 100000, true},
        {"reversed and faster", 1u << 26, 0, 9, 20, 10, 0, 0, false},
        {"faster than the partner", 0, 0, 9, 20, 10, 3333, 0, false},
        {"slower than the partner", 0, 0, 9, 10, 20, 0, 0, false},
        {"no partner", 0, 0, 410, 20, 10, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gauge g;
        auto& m = g.s.f.memory;
        g.s.car(9);
        m.putf(ThrillScene::work(9) + 0x1C4, c.theirs);
        m.putf(g.p + 0x1C4, c.mine);
        m.put32(g.p + 0x4, c.flags);
        m.put32(g.p + 0x2F0, c.hit);
        m.put32(g.p + 0xDD4, c.partner);
        m.put32(Gauge::kValue, 5000);
        // Starting from -1, a penalty of 2500 leaves 2499 and the score is 5000 - 2499 = 2501. A
        // frame without a penalty leaves -1, and the score is then 5001.
        m.put32(Gauge::kOwn, 0xFFFFFFFFu);  // the total wraps as the game's word
        g.s.run(0x462410);
        EXPECT_EQ(m.u32(Gauge::kOwn), static_cast<u32>(c.penalty) - 1u);
        EXPECT_EQ(g.score(), static_cast<s32>(5000u - (static_cast<u32>(c.penalty) - 1u)));
        EXPECT_EQ(g.s.total(), 50000 - c.total_loss);
        EXPECT_EQ(m.i32(kPenalty), 0);  // the request's shared penalty is not touched
        if (c.voice) {
            ASSERT_EQ(g.s.voices.size(), 1u);
            EXPECT_EQ(g.s.voices[0][0], 330u);
            EXPECT_EQ(g.s.voices[0][2], 5u);
        } else {
            EXPECT_TRUE(g.s.voices.empty());
        }
    }
}

// The player's place is one, plus the lost escorts, plus the live ones ahead of it. Two lost and
// none live make place 3. The standings list, the first three places, the leader words and the
// score all follow from that place, so one row checks them together.
TEST(EscortRequest, PlacesHoldsAndLeaderWords) {
    constexpr u32 kEscorts = 0x7F89A8, kList = 0x7F89E8, kFirst = 0x7F8A14, kLost = 0x7F8A40, kValue = 0x7F8A44,
                  kCount = 0x7F8A54, kPlace = 0x7F8A56, kPrevious = 0x7F8A58, kRefresh = 0x7F8A5C,
                  kHold = 0x7F8A5E, kLeaders = 0x7F8B00, kSentinel = 0xEEEEEEEE;
    // An escort takes part if it has role 6. It is lost when it is not live or on another stage,
    // and a lost one counts as ahead of the player. One with another role is neither listed nor
    // lost. The index is its progress, compared with the player's 60.
    struct Escort {
        u32 slot;
        bool live;
        u32 role;
        bool same_stage;
        std::uint16_t index;
    };
    struct Case {
        const char* name;
        std::vector<Escort> escorts;
        std::int16_t place_before, hold, refresh;
        std::int16_t place, hold_after, refresh_after;
        u32 lost;
        std::vector<u32> list;
        u32 first[3];
        u32 leaders[6];  // work slots (0x100 + slot), offsets; 0 cleared; kSentinel kept
        bool sound;
        u32 animation;
    };
    const u32 S = kSentinel;
    // While the hold runs, the old place stays even if an escort is ahead: the player is then
    // written in at place 1 and again where the order puts it, so the list reads 8, 9, 8. A gained
    // place plays the sound and sets the hold to 15. The first three are copied only when the
    // refresh counter has run out, which then starts at 20; at 3 it just falls to 2 and they stay
    // 410.
    const Case cases[] = {
        {"no live escort: first behind the lost", {{50, false, 6, true, 0}, {51, false, 6, true, 0}}, 3, 0, 0,
         3, 0, 20, 2, {8}, {8, 410, 410}, {0, S, 0, S, S, S}, false, 0x220011},
        {"three lost hide every leader", {{50, false, 6, true, 0}, {51, false, 6, true, 0}, {52, false, 6, true, 0}},
         4, 0, 0, 4, 0, 20, 3, {8}, {8, 410, 410}, {0, S, S, S, S, S}, false, 0x220011},
        {"ahead of both", {{9, true, 6, true, 50}, {10, true, 6, true, 40}}, 1, 0, 0, 1, 0, 20, 0, {8, 9, 10},
         {8, 9, 10}, {0, S, 0x109, 1, 0x10A, 2}, false, 0},
        {"behind one", {{9, true, 6, true, 70}, {10, true, 6, true, 40}}, 2, 0, 0, 2, 0, 20, 0, {9, 8, 10},
         {9, 8, 10}, {0x109, 0, 0, S, 0x10A, 2}, false, 0x220011},
        {"another stage is lost", {{9, true, 6, false, 70}, {10, true, 6, true, 40}}, 2, 0, 0, 2, 0, 20, 1,
         {8, 10}, {8, 10, 410}, {0, S, 0x10A, 2, 0, S}, false, 0x220011},
        {"another role is neither listed nor lost", {{9, true, 5, true, 70}}, 1, 0, 0, 1, 0, 20, 0, {8}, {8, 410, 410},
         {0, S, 0, S, S, S}, false, 0},
        {"a held place puts the player in twice", {{9, true, 6, true, 70}, {10, true, 6, true, 40}}, 1, 5, 0, 1, 4,
         20, 0, {8, 9, 8}, {8, 9, 8}, {0, S, 0x109, 1, 0, S}, false, 0},
        {"a place gained sounds and holds", {{9, true, 6, true, 50}}, 2, 0, 3, 1, 15, 2, 0, {8, 9},
         {410, 410, 410}, {0, S, S, S, S, S}, true, 0x220003},
        {"two lost leave no second leader",
         {{50, false, 6, true, 0}, {51, false, 6, true, 0}, {9, true, 6, true, 50}, {10, true, 6, true, 40}}, 3, 0, 0,
         3, 0, 20, 2, {8, 9, 10}, {8, 9, 10}, {0, S, 0, S, S, S}, false, 0x220011},
        {"ahead of one: no third", {{9, true, 6, true, 50}}, 1, 0, 0, 1, 0, 20, 0, {8, 9}, {8, 9, 410},
         {0, S, 0x109, 1, 0, S}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene r;
        auto& m = r.s.f.memory;
        plant_quiet_set(r.s);
        r.s.f.block(0x82F5F8, 164 * 4);
        m.put32(ThrillScene::kRobotWork, 2);
        m.put32(0x82F5F8 + 164 * 2, 4);
        m.putf(0x628064, 0.5f);
        r.s.f.answer(0x580F40, 0);
        for (u32 k = 0; k < 6; ++k) m.put32(0x5B01D8 + 4 * k, 0);
        // The worth of a place comes from a table indexed by the place itself: place 2 reads 207,
        // and the penalty of 5 leaves a score of 202. The added 7 makes sure that a value computed
        // without the table does not match.
        for (u32 k = 0; k < 8; ++k) m.put32(0x5AFC70 + 4 * k, 100 * k + 7);
        m.put8(r.p + 0x11, 4);
        m.put32(r.p + 0x68, 3);
        m.put16(r.p + 0x260, 60);
        m.put32(kPenalty, 5);
        m.put16(kCount, static_cast<std::uint16_t>(c.escorts.size()));
        for (std::size_t i = 0; i < c.escorts.size(); ++i) {
            const Escort& e = c.escorts[i];
            m.put32(kEscorts + 4 * static_cast<u32>(i), e.slot);
            const u32 w = ThrillScene::work(e.slot);
            m.put32(0x799B38 + 60 * e.slot, w);
            // The slot is planted by hand because the rows need escorts that are not live: the
            // byte is 2 for a live one and 0 otherwise, while the work words are filled in both
            // cases.
            m.put8(0x79FB48 + e.slot, e.live ? 2 : 0);
            m.put32(w, e.slot);
            m.put32(w + 0x324, e.role);
            m.put32(w + 0x68, e.same_stage ? 3 : 4);
            m.put16(w + 0x260, e.index);
        }
        m.put16(kPlace, static_cast<std::uint16_t>(c.place_before));
        m.put16(kHold, static_cast<std::uint16_t>(c.hold));
        m.put16(kRefresh, static_cast<std::uint16_t>(c.refresh));
        for (u32 k = 0; k < 3; ++k) m.put32(kFirst + 4 * k, 410);
        // The sentinel fills all six leader words beforehand, so a word the check leaves alone can
        // be told from one it clears to 0.
        for (u32 k = 0; k < 6; ++k) m.put32(kLeaders + 4 * k, kSentinel);
        r.s.run(0x45F7F0);
        EXPECT_EQ(m.i16(kPrevious), c.place_before);
        EXPECT_EQ(m.i16(kPlace), c.place);
        EXPECT_EQ(m.i16(kHold), c.hold_after);
        EXPECT_EQ(m.i16(kRefresh), c.refresh_after);
        EXPECT_EQ(m.u32(kLost), c.lost);
        for (std::size_t i = 0; i < c.list.size(); ++i) EXPECT_EQ(m.u32(kList + 4 * static_cast<u32>(i)), c.list[i]) << i;
        for (u32 k = 0; k < 3; ++k) EXPECT_EQ(m.u32(kFirst + 4 * k), c.first[k]) << k;
        for (u32 k = 0; k < 6; ++k) {
            // In the even words, which hold addresses, a row entry of 0x100 or more stands for a
            // slot: 0x109 becomes the address of slot 9's work words. Cleared words, the sentinel
            // and the odd words, which hold offsets, are compared as they stand.
            const u32 want = (k % 2 == 0 && c.leaders[k] >= 0x100 && c.leaders[k] != kSentinel)
                                 ? ThrillScene::work(c.leaders[k] - 0x100)
                                 : c.leaders[k];
            EXPECT_EQ(m.u32(kLeaders + 4 * k), want) << k;
        }
        EXPECT_EQ(m.u32(kValue), 100u * static_cast<u32>(c.place) + 7);
        EXPECT_EQ(r.score(), 100 * c.place + 2);
        EXPECT_EQ(r.s.sounds, c.sound ? std::vector<u32>{92} : std::vector<u32>{});
        EXPECT_EQ(m.u32(ThrillScene::kRobotWork + 0x68), c.animation);
    }
}

TEST(GateRequest, PassesKnocksAndBanners) {
    constexpr u32 kPosts = 0x7F8A74, kPassed = 0x7F8A7C, kPostsHit = 0x7F8A7D, kLast = 0x7F8A84,
                  kGates = 0x7F1CC8;
    struct Case {
        const char* name;
        float line_z;        // gate 0's line runs from x -5 to 5 at this z
        u32 state;           // gate 0's state before
        u32 hit_a, hit_b;    // posts' hit ticks
        u32 hitter;          // of post A
        std::int32_t posts;
        u32 state_after;
        std::uint8_t passed;
        std::int8_t posts_hit;
        s32 score;
        bool hidden;         // banner moved away, its +0x74 cleared
        u32 extra = 0;       // the kind of an object the player hit, besides the gates' posts
    };
    // The car moves along z from 0 to 10 at x = 0, so a line at 5 is crossed and one at 20 is not.
    // A passed gate adds 1000 and each post the player hit takes 500. Passing wins over knocking
    // when both fall in one frame: the state becomes 2, not 1. The number of gates is half the
    // posts, rounded down, so three posts make one gate and four make two.
    const Case cases[] = {
        {"passed", 5, 0, 0, 0, 0, 2, 2, 1, 0, 1000, true},
        {"missed", 20, 0, 0, 0, 0, 2, 0, 0, 0, 0, false},
        {"passed and knocked in one frame counts as passed", 5, 0, 1, 0, 8, 2, 2, 1, 1, 500, true},
        {"knocked by another car", 20, 0, 0, 1, 9, 2, 1, 0, 0, 0, true},
        {"knocked by the player", 20, 0, 1, 0, 8, 2, 1, 0, 1, -500, true},
        {"a gate passed before is not passed again", 5, 2, 0, 0, 0, 2, 2, 0, 0, 0, true},
        {"three posts make one gate", 20, 0, 0, 0, 0, 3, 0, 0, 0, 0, false},
        {"four posts make two", 20, 0, 0, 0, 0, 4, 0, 1, 0, 1000, false},
        {"a lone post of kind 22 the player hit", 20, 0, 0, 0, 0, 2, 0, 0, 1, -500, false, 22},
        {"a lone post of kind 14 the player hit", 20, 0, 0, 0, 0, 2, 0, 0, 1, -500, false, 14},
        {"an object of kind 13 the player hit is no post", 20, 0, 0, 0, 0, 2, 0, 0, 0, 0, false, 13},
        {"nor one of kind 23", 20, 0, 0, 0, 0, 2, 0, 0, 0, 0, false, 23},
        {"nor one of kind 15", 20, 0, 0, 0, 0, 2, 0, 0, 0, 0, false, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene r;
        auto& m = r.s.f.memory;
        m.putf(0x628064, 0.5f);
        m.putf(0x5B0064, 1000.0f);
        m.putf(0x5B0060, -9999.0f);
        m.putf(0x5B005C, 2.0f);
        m.putf(0x628260, -1.0f);
        // The last position is planted at the origin and the player at z = 10; the check tests the
        // way between them. It then stores the player's position as the new last one, height
        // included, which the expectations at the end of the row verify.
        m.putf(kLast, 0.0f);
        m.putf(kLast + 8, 0.0f);
        m.putf(r.p + 0x14, 0.0f);
        m.putf(r.p + 0x18, 3.0f);
        m.putf(r.p + 0x1C, 10.0f);
        m.put32(kPosts, static_cast<u32>(c.posts));
        const u32 a = r.object(40, 14), b = r.object(41, 22);
        // The posts stand at (-5, 5) and (5, 7), so a banner that is shown must hang at their
        // midpoint, x = 0 and z = 6, at the planted height of 2. The different z values keep it
        // from matching either post.
        m.putf(a + 0x40, -5.0f);
        m.putf(a + 0x48, 5.0f);
        m.putf(b + 0x40, 5.0f);
        m.putf(b + 0x48, 7.0f);
        m.put32(a + 0x3F8, c.hit_a);
        m.put32(a + 0x3FC, c.hitter);
        m.put32(b + 0x3F8, c.hit_b);
        m.put32(b + 0x3FC, 9);
        m.put32(kGates, a);
        m.put32(kGates + 4, b);
        const float line[4] = {-5, c.line_z, 5, c.line_z};
        // A gate record takes 44 bytes: the two posts come first, the line's ends follow from +8,
        // and the state is at +40. The line is planted apart from the posts, so a row can move it
        // to z = 20 without moving the banner's midpoint.
        for (u32 k = 0; k < 4; ++k) m.putf(kGates + 8 + 4 * k, line[k]);
        m.putf(kGates + 28, 0.0f);
        m.putf(kGates + 32, 1.0f);  // with the game's -1: no turn
        m.put32(kGates + 40, c.state);
        // A second gate whose line the car crosses: only counted with four posts.
        m.put32(kGates + 44, a);
        m.put32(kGates + 48, b);
        for (u32 k = 0; k < 4; ++k) m.putf(kGates + 52 + 4 * k, k % 2 == 0 ? line[k] : 5.0f);
        const u32 banner = r.s.car(308);
        m.putf(banner + 0x74, 3.0f);
        u32 extra = 0;
        if (c.extra != 0) {
            extra = r.object(42, c.extra);
            // The extra object stands far from both gates, so it can only count through its own
            // kind and the player's hit, not as a post of a gate.
            m.putf(extra + 0x40, 50.0f);
            m.putf(extra + 0x48, 50.0f);
            m.put32(extra + 0x3F8, 1);
            m.put32(extra + 0x3FC, 8);
        }
        r.s.run(0x45CCA0);
        if (extra != 0) {
            EXPECT_EQ(m.u32(extra + 0x3F0), c.posts_hit != 0 ? 780u : 0u);
        }
        EXPECT_EQ(m.u32(kGates + 40), c.state_after);
        EXPECT_EQ(m.u8(kPassed), c.passed);
        EXPECT_EQ(static_cast<std::int8_t>(m.u8(kPostsHit)), c.posts_hit);
        EXPECT_EQ(r.score(), c.score);
        // A post the player hit gets 780 at +0x3F0, and one hit by another car does not. Hitter 8
        // appears only in rows that also set the hit tick of post A, so the hitter alone decides
        // the expected value.
        EXPECT_EQ(m.u32(a + 0x3F0), c.hitter == 8 ? 780u : 0u);
        EXPECT_EQ(m.u32(b + 0x3F0), 0u);
        EXPECT_EQ(m.f32(kLast), 0.0f);
        EXPECT_EQ(m.f32(kLast + 4), 3.0f);
        EXPECT_EQ(m.f32(kLast + 8), 10.0f);
        EXPECT_EQ(m.f32(banner), 1.0f);  // angle y plus the game's constant: no turn
        if (c.hidden) {
            for (u32 k = 0; k < 3; ++k) EXPECT_EQ(m.f32(banner + 48 + 4 * k), -9999.0f);
        } else {
            EXPECT_EQ(m.f32(banner + 48), 0.0f);
            EXPECT_EQ(m.f32(banner + 52), 2.0f);
            EXPECT_EQ(m.f32(banner + 56), 6.0f);
        }
        const bool changed = c.state_after != c.state;
        // The word at +0x74 is cleared when the gate changes state, not whenever the banner is
        // hidden: the gate that was passed before hides its banner yet keeps 3.
        EXPECT_EQ(m.f32(banner + 0x74), changed ? 0.0f : 3.0f);
    }
}

TEST(LinkRequest, LinksThroughTheCarsBoxBreak) {
    constexpr u32 kPairs = 0x800AF8, kRequired = 0x7F23D0, kBroken = 0x7F23D2, kValue = 0x7F23D8;
    struct Link {
        float px, pz, qx, qz;  // world, about the player at (100, 50)
    };
    struct Case {
        const char* name;
        Link link;
        float heading;  // +0x2E8
        bool breaks;
        float least = 1.0e-4f, above = 1.0e-4f;  // the extent bound and the sign bound (0x5E0AB8, 0x5E0ABC)
    };
    // The box: x from -1 to 1, z from -2 to 2.
    const Case cases[] = {
        {"through the right side", {3, 0, 0, 0}, 0, true},
        {"through the left side", {-3, 0.5f, 0, 0.5f}, 0, true},
        {"through the front", {0, 5, 0.5f, 0}, 0, true},
        {"through the back", {0, -5, 0, 0}, 0, true},
        {"wholly inside crosses no side", {0.5f, 0, -0.5f, 1}, 0, false},
        {"beside the box", {3, 5, -3, 5}, 0, false},
        {"short of the box", {3, 0, 2, 0}, 0, false},
        {"across the car", {1.5f, 0, -1.5f, 0}, 0, true},
        {"along the turned car, inside its length", {1.5f, 0, -1.5f, 0}, 1.57079637f, false},
        // Under a sign bound below the extent bound, an extent of exactly the
        // bound still crosses; one below it does not.
        {"a rising extent of exactly the bound", {-1.125f, 0.5f, -0.875f, 0.5f}, 0, true, 0.25f, 0.0f},
        {"a rising extent below the bound", {-1.0625f, 0.5f, -0.9375f, 0.5f}, 0, false, 0.25f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene r;
        auto& m = r.s.f.memory;
        m.putf(0x5E0AB8, c.least);
        m.putf(0x5E0ABC, c.above);
        m.putf(0x619A34, 0.0f);
        m.putf(0x62806C, 1.0f);
        m.putf(0x628254, 0.001f);
        m.putf(r.p + 0x344, -1.0f);
        m.putf(r.p + 0x338, 1.0f);
        m.putf(r.p + 0x34C, -2.0f);
        m.putf(r.p + 0x340, 2.0f);
        m.putf(r.p + 0x14, 100.0f);
        m.putf(r.p + 0x18, 7.0f);
        m.putf(r.p + 0x1C, 50.0f);
        m.putf(r.p + 0x2E8, c.heading);
        m.put8(r.p + 0x11, 9);
        m.put16(kRequired, 4);
        m.put16(kBroken, 0);
        m.put32(kValue, 0);
        m.put32(kPenalty, 5);
        // The ten pair records are 56 bytes apart, and 410 in a slot word marks it as free. All
        // are freed first, because a record left at 0 would read as a link belonging to slot 0.
        for (u32 k = 0; k < 10; ++k) m.put32(kPairs + 56 * k, 410);
        const u32 pair = kPairs + 56 * 6;
        const u32 car = r.s.car(9);
        m.put32(car + 0xC5C, 0x48000);
        m.put32(pair, 9);
        m.put32(pair + 4, 10);  // not live: its flags are not touched
        m.put32(ThrillScene::work(10) + 0xC5C, 0x8000);
        const float pts[6] = {100 + c.link.px, 7, 50 + c.link.pz, 100 + c.link.qx, 7, 50 + c.link.qz};
        for (u32 k = 0; k < 6; ++k) m.putf(pair + 8 + 4 * k, pts[k]);
        // A pair with a free second word is never looked at, even across the car.
        m.put32(kPairs, 11);
        m.put32(kPairs + 4, 410);
        const float across[6] = {103, 7, 50, 97, 7, 50};
        for (u32 k = 0; k < 6; ++k) m.putf(kPairs + 8 + 4 * k, across[k]);
        r.s.run(0x45EFB0);
        EXPECT_EQ(m.u32(pair), c.breaks ? 410u : 9u);
        EXPECT_EQ(m.u32(pair + 4), c.breaks ? 410u : 10u);
        // A break clears bit 0x8000 and sets bit 0x10000 in the flags of a live car; the 0x40000
        // beside them must survive. Both slot words of the pair go back to 410, which frees the
        // record.
        EXPECT_EQ(m.u32(car + 0xC5C), c.breaks ? 0x50000u : 0x48000u);
        EXPECT_EQ(m.u32(ThrillScene::work(10) + 0xC5C), 0x8000u);
        EXPECT_EQ(m.u32(kPairs), 11u);
        EXPECT_EQ(m.i16(kBroken), c.breaks ? 1 : 0);
        // One broken link of the required four is worth 250, and the penalty of 5 leaves 245.
        // Without a break the value is 0 and the score is the penalty alone, -5.
        EXPECT_EQ(m.i32(kValue), c.breaks ? 250 : 0);
        EXPECT_EQ(r.score(), c.breaks ? 245 : -5);
        EXPECT_EQ(m.u32(ThrillScene::kRobotWork + 0x68), c.breaks ? 0x6003Du : 0u);
    }
}

TEST(LinkRequest, PastTheRequiredCountScoresTheBonus) {
    constexpr u32 kPairs = 0x800AF8;
    struct Case {
        std::int16_t required, before;
        u32 character;
        s32 value;
        u32 sounds, animation;
    };
    // Both links break in one frame. Exactly two of two is worth 1000 without a sound. With one
    // from before, only the second break passes the required count, so it sounds once. With none
    // required both breaks are past it and it sounds twice, but the value is still a single
    // 800000.
    const Case cases[] = {{2, 0, 4, 1000, 0, 0x6003F}, {2, 1, 4, 800000, 1, 0x6003F}, {0, 0, 9, 800000, 2, 0x6003D}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.required * 10 + c.before);
        Scene r;
        auto& m = r.s.f.memory;
        m.putf(0x5E0AB8, 1.0e-4f);
        m.putf(0x5E0ABC, 1.0e-4f);
        m.putf(0x62806C, 1.0f);
        m.putf(0x628064, 0.5f);
        // A random answer of 0 stays below the planted 0.5, so character 4 takes the second of its
        // two animations. Character 9 shows its own instead.
        r.s.f.answer(0x580F40, 0);
        m.putf(r.p + 0x344, -1.0f);
        m.putf(r.p + 0x338, 1.0f);
        m.putf(r.p + 0x34C, -2.0f);
        m.putf(r.p + 0x340, 2.0f);
        m.put8(r.p + 0x11, static_cast<std::uint8_t>(c.character));
        m.put16(0x7F23D0, static_cast<std::uint16_t>(c.required));
        m.put16(0x7F23D2, static_cast<std::uint16_t>(c.before));
        m.put32(kPenalty, 0);
        for (u32 k = 0; k < 10; ++k) m.put32(kPairs + 56 * k, 410);
        // The player's position is left at the origin, so ends at x = 3 and x = -3 with the other
        // coordinates at 0 cross both long sides of the box.
        for (u32 k : {2u, 5u}) {  // two links across the car at the origin
            const u32 pair = kPairs + 56 * k;
            m.put32(pair, 20 + k);
            m.put32(pair + 4, 30 + k);
            m.putf(pair + 8, 3.0f);
            m.putf(pair + 20, -3.0f);
        }
        r.s.run(0x45EFB0);
        EXPECT_EQ(m.i16(0x7F23D2), c.before + 2);
        EXPECT_EQ(m.i32(0x7F23D8), c.value);
        EXPECT_EQ(r.score(), c.value);
        EXPECT_EQ(static_cast<u32>(std::count(r.s.sounds.begin(), r.s.sounds.end(), 82u)), c.sounds);
        EXPECT_EQ(m.u32(ThrillScene::kRobotWork + 0x68), c.animation);
    }
}

TEST_F(Requests, BuiltChecksNoLongerReportHoles) {
    s.f.memory.put8(0x7F1CA0, 1);
    s.f.memory.put8(0x7F1C70, 1);
    s.f.memory.put16(0x7F1C8C, 1);
    s.f.memory.put8(0x7F8A6C, 1);
    // The fifteen addresses run here and the fifteen names asked about below are the same checks
    // in the same order, so a new check goes into both lists. The required counts planted first
    // keep the counting requests from dividing by 0.
    for (u32 x86 : {0x45F540u, 0x45E8A0u, 0x4617A0u, 0x461850u, 0x45D2A0u, 0x45F3D0u, 0x45EEB0u, 0x45E610u,
                    0x45F180u, 0x4626E0u, 0x462410u, 0x45F7F0u, 0x45CCA0u, 0x45EFB0u, 0x461940u})
        s.run(x86);
    for (const char* name : {"T::request_45f540", "T::request_45e8a0", "T::request_4617a0", "T::request_461850",
                             "T::request_45d2a0", "T::request_45f3d0", "T::request_45eeb0",
                             "T::request_45e610", "T::request_45f180", "T::request_4626e0",
                             "T::request_462410", "T::request_45f7f0",
                             "T::request_45cca0", "T::request_45efb0",
                             "T::request_461940"})
        EXPECT_EQ(ThrillScene::holes(name), 0u) << name;
}

}  // namespace

namespace {

TEST(PairHeading, ClassesByTheSineOfTheTurnAndTheWrap) {
    ThrillScene s;
    auto& m = s.f.memory;
    s.f.block(0x5B4330, 0x20);
    m.putf(0x628254, 0.001f);  // angle unit: heading words in thousandths
    m.putf(0x6280C8, 3.14159274f);
    m.putf(0x5A29DC, 6.28318548f);
    m.putf(0x5A29D8, -3.14159274f);
    // The six limits do not lie in one ascending table; their addresses are listed in the order of
    // their values. The class counts down as the sine grows: below 0.1 it is 6, and from 0.9 on it
    // is 0.
    const u32 limits[6] = {0x5B4348, 0x5B4344, 0x5B4340, 0x628064, 0x5B433C, 0x6282C8};
    const float values[6] = {0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 0.9f};
    for (u32 k = 0; k < 6; ++k) m.putf(limits[k], values[k]);
    const u32 car = s.player(), angles = ThrillScene::kRobotWork + 0x80;
    struct Case {
        std::int16_t heading;  // thousandths
        float pair_angle;
        u32 cls;
    };
    // The turn is the heading less the pair's angle, and the size of its sine decides, so 150 and
    // -150 share class 5. A heading of 0 against 0.4 has a sine of about 0.39, between 0.3 and
    // 0.5, which is class 3. The wrap is done before the sine: 6.433 less 2 pi is 0.15, class 5.
    const Case cases[] = {
        {50, 0, 6},      {150, 0, 5},   {250, 0, 4},    {400, 0, 3},  {600, 0, 2},
        {800, 0, 1},     {1200, 0, 0},  {-150, 0, 5},   {0, 0.4f, 3},
        {6433, 0, 5},    // past pi: 2 pi back
        {-6533, 0, 4},   // below -pi: 2 pi on
        {3000, -3.0f, 4},  // 6.0 - 2 pi = -0.28
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.heading << " against " << c.pair_angle);
        m.put16(car + 352, static_cast<std::uint16_t>(c.heading));
        m.putf(angles + 4, c.pair_angle);
        EXPECT_EQ(s.f.t.heading_46d180(car, angles), c.cls);
    }
    // Angles single precision can no longer move by 2 pi end the wrap
    // instead of turning for ever.
    for (float far : {-std::numeric_limits<float>::infinity(), -1.0e30f, std::nanf("")}) {
        m.put16(car + 352, 0);
        m.putf(angles + 4, far);
        // For such angles the test asks only that the call returns and gives a valid class, 0 to
        // 6; which one it is depends on the sine of a value without useful precision.
        EXPECT_LE(s.f.t.heading_46d180(car, angles), 6u);
    }
    m.putf(angles + 4, -std::numeric_limits<float>::infinity());
    // A value that is no number compares false with each of the limits, so it falls through to the
    // same class as the largest turn.
    EXPECT_EQ(s.f.t.heading_46d180(car, angles), 0u);  // the sine of infinity is no number
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

// The reactions of two touching cars on the traffic course: thresholds by
// course set, impact sounds and their hold, the velocity exchanges, the
// boost, the crash kinds and the calls of a side hit in order.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>

#include "support/guest_ranges.h"
#include "support/traffic_contact.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::test_support::ContactCourse;
using velora::test_support::GuestDiff;
using velora::test_support::GuestRanges;
using velora::test_support::GuestWrites;
using velora::driving::X87;
using u32 = std::uint32_t;

// Every writable guest byte but the scratch stack's, whose words a call
// leaves behind as its temporaries.
GuestDiff react_diff(const ContactCourse& c) {
    // The range to leave out is given as a start and a length, hence the top minus the floor.
    return GuestDiff::writable_but(c.memory, velora::platform::traffic_module::kScratchFloor,
                               velora::platform::traffic_module::kScratchTop -
                                   velora::platform::traffic_module::kScratchFloor);
}

// Byte offsets from a car's base address. The velocity is three floats in a row, x, y and z, and
// the hold is a single byte. The hit word carries its code from bit 2 upwards, with flags in the
// two bits below: 0x1D is code 7 with bit 0, since 7 * 4 + 1 = 29. Of the flag bits, 0x400000
// marks a held car, 0x80000 a crash and 0x4000000 a velocity exchange.
constexpr u32 kVel = 0x20, kSpeed = 0x1C4, kFlags = 4, kHold = 0xD22, kHitWord = 0x2F0, kType = 0x324;

// GoogleTest builds a new fixture for each TEST_F, so tests share no guest memory. The rows within
// one test do share it, which is why the loops below put back the flags, holds and speeds that the
// row before has changed.
struct React : ::testing::Test {
    ContactCourse c;
    const u32 p = ContactCourse::kPlayer, a = ContactCourse::car(0), b = ContactCourse::car(1);
    React() {
        // With 0.5 the course's counts 20 and 8 become the speeds 10 and 4. Most closing speeds in
        // the tests are chosen around these two limits, so another unit here would move them into
        // other strength classes.
        c.memory.putf(0x5B43A4, 0.5f);  // the speed unit of the counts
        // This empties the corner words as well as the side records, so a contact found later is
        // one that the test placed itself.
        for (u32 w : {p, a, b}) c.clear_sides(w);
    }
    // Collects the first argument of the recorded calls to 0x424940 in call order. Comparing the
    // whole vector therefore checks which sounds were asked for, how many and in what order. A
    // sound id is 100 times the strength row plus a column.
    std::vector<u32> sounds() const {
        std::vector<u32> out;
        for (const auto& call : c.calls)
            if (call.address == 0x424940) out.push_back(call.args[0]);
        return out;
    }
    // Component i of a car's velocity: 0 is x, 1 is y and 2 is z.
    float v(u32 w, u32 i) const { return c.memory.f32(w + kVel + 4 * i); }
};

// The third row needs unsigned conversion: read as signed, 0xFFFFFFFF would be -1 and give -0.5.
// Its exact product is 2147483647.5, which single precision rounds up to 2147483648. In the same
// way 2147483647 * 0.5 = 1073741823.5 becomes 1073741824.
TEST_F(React, ThresholdsTakeTheColumnOfTheCourseSetAndConvertCountsAsUnsigned) {
    struct Row {
        u32 set, heavy, medium;
        double heavy_value, medium_value;
    } rows[] = {
        {2, 20, 8, 10.0, 4.0},                   // first column
        {3, 20, 8, 6.0, 2.0},                    // second column (12 and 4)
        {0, 0xFFFFFFFFu, 0x7FFFFFFFu, 2147483648.0, 1073741824.0},  // 2^32 x 0.5; the product rounded
    };
    for (const Row& r : rows) {
        c.memory.put32(0x78024C, r.set);
        // The first two rows read counts that the course already holds; set 0 writes its own
        // extreme ones.
        if (r.set == 0) {
            c.memory.put32(0x6AC89C, r.heavy);
            c.memory.put32(0x6AC898, r.medium);
        }
        // The comparison is exact on purpose: a product kept at a wider precision would still
        // carry its half and fail.
        EXPECT_EQ(c.t.thr_6ac89c().value, r.heavy_value) << r.set;
        EXPECT_EQ(c.t.thr_6ac898().value, r.medium_value) << r.set;
    }
    // Relies on the loop ending with set 0. The result is the medium count itself, before any
    // multiplication by the speed unit.
    EXPECT_EQ(c.t.base_4f65b0(), 0x7FFFFFFFu);
}

// The car's class word picks the column: 1 gives column 8, 2 gives column 4 and 0 gives column 0.
// At strength 1 these are the sounds 108, 104 and 100.
TEST_F(React, ImpactSoundWaitsForTheHoldAndPicksTheColumn) {
    struct Row {
        u32 cls;
        u32 sound;
    } rows[] = {{1, 108}, {2, 104}, {0, 100}};
    for (const Row& r : rows) {
        c.calls.clear();
        // The row before left the hold at 60, which would silence this one.
        c.memory.put8(a + kHold, 0);
        c.memory.put32(a + 0x31C, r.cls);
        {
            // The snapshot lives in its own scope, so the one taken below starts after the first
            // call. The second call is then judged alone, with the hold standing at 60.
            const GuestDiff diff = react_diff(c);
            c.t.impact_se_4f67a0(a, 1);
            EXPECT_TRUE(diff.wrote(GuestWrites().u8(a + kHold, 60)));
        }
        const GuestDiff diff = react_diff(c);
        c.t.impact_se_4f67a0(a, 1);
        EXPECT_TRUE(diff.wrote(GuestWrites())) << "held: not even the hold renewed";
        EXPECT_EQ(sounds(), std::vector<u32>{r.sound}) << "one sound, then the hold";
    }
    // The model's column for the other car's sound; a quiet car plays none.
    struct Model {
        // The models sit around the column limits: 39 and 43 share column 4, while 44 already
        // falls to column 0. At strength 3 the ids start at 300.
        std::uint8_t model;
        u32 sound;
    } models[] = {{31, 308}, {39, 304}, {43, 304}, {44, 300}};
    for (const Model& m : models) {
        c.calls.clear();
        c.memory.put8(a + kHold, 0);
        c.memory.put8(b + 0x11, m.model);
        // The two cars have different parts: the model is read from the first one, b, while the
        // hold is that of the second one, a. Swapping the arguments would test the wrong car's
        // hold.
        c.t.impact_se_4f65d0(b, a, 3);
        EXPECT_EQ(sounds(), std::vector<u32>{m.sound}) << int(m.model);
    }
    c.calls.clear();
    // With the hold at 0, the silence checked below can't come from an earlier sound.
    c.memory.put8(a + kHold, 0);
    c.memory.putf(0x628324, 2.0f);
    c.t.impact_se_4f67a0(a, 0);
    EXPECT_TRUE(sounds().empty());
}

// The skip depends on two things held by different cars: the held flag on b and b's index word
// stored in a at 0xDA0. The second half leaves the flag set and changes the stored index, which
// shows that the flag alone doesn't stop the exchange.
TEST_F(React, ExchangeWithTheHeldCarDoesNothing) {
    c.putv(a + 0x14, 0.0f, 0.0f, 0.0f);
    c.putv(b + 0x14, 2.0f, 0.0f, 0.0f);
    c.velocity(a, 3.0f, 0.0f, 0.0f);
    c.velocity(b, -3.0f, 0.0f, 0.0f);
    c.memory.put32(b + kFlags, 0x400000);
    // A car's index word is the first word of its block, so reading at b itself gives the value to
    // name it by.
    c.memory.put32(a + 0xDA0, c.memory.u32(b));
    {
        const GuestDiff diff = react_diff(c);
        c.t.exchange_4f8210(a, b);
        EXPECT_TRUE(diff.wrote(GuestWrites())) << "velocities, flags and speeds kept";
    }
    // Held with another car: the exchange runs (closing 6: medium factor 0.5).
    c.memory.put32(a + 0xDA0, 410);
    // Taken after the index was changed, so that the test's own store isn't counted among the
    // writes of the exchange.
    const GuestDiff diff = react_diff(c);
    c.t.exchange_4f8210(a, b);
    // Along x only; both cars marked as exchanged, both speeds renewed.
    const float va = 3.0f - 0.5f * (0.5f * 6.0f), vb = 0.5f * (0.5f * 6.0f) + -3.0f;
    // With these numbers a goes from 3 to 1.5 and b from -3 to -1.5, so both speeds become 1.5.
    // The y and z velocities are left out of the list, so a store that changed them would fail the
    // check.
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .f32(a + kVel, va)
                               .f32(b + kVel, vb)
                               .u32(a + kFlags, 0x4000000u)
                               .u32(b + kFlags, 0x400000u | 0x4000000u)
                               .f32(a + kSpeed, std::fabs(va))
                               .f32(b + kSpeed, std::fabs(vb))));
}

// At R 0.2 the cars end at 2.4 and -2.4. If b were worked out from a's new velocity, it would get
// 0.5 * (2.4 + 3) * 0.2 - 3 = -2.46 instead, so the symmetric result proves that both old
// velocities were read first.
TEST_F(React, RestitutionUsesBothVelocitiesAsTheyWereBeforeEitherChange) {
    c.putv(a + 0x14, 0.0f, 0.0f, 0.0f);
    c.putv(b + 0x14, 2.0f, 0.0f, 0.0f);
    struct Row {
        u32 set;
        float r;
    } rows[] = {{2, 0.2f}, {3, 0.5f}};
    for (const Row& row : rows) {
        c.memory.put32(0x78024C, row.set);
        // The exchange sets 0x4000000 in both flag words. Left over from the row before, the mark
        // would hide the store that the diff has to see.
        c.memory.put32(a + kFlags, 0);
        c.memory.put32(b + kFlags, 0);
        c.velocity(a, 3.0f, 0.0f, 0.0f);
        c.velocity(b, -3.0f, 0.0f, 0.0f);
        // A stored speed of 10 matches neither result, so the renewal of the speed shows up as a
        // write in both rows.
        c.memory.putf(a + kSpeed, 10.0f);
        c.memory.putf(b + kSpeed, 10.0f);
        const GuestDiff diff = react_diff(c);
        c.t.exchange_4f7bf0(a, b);
        // Closing 6 lies between the medium and heavy thresholds of either
        // column: each change is m (Vo - Vs) R with m 0.5, along x only; each
        // car marked as exchanged and its speed renewed.
        const float va = (0.5f * (-3.0f - 3.0f)) * row.r + 3.0f, vb = (0.5f * (3.0f - -3.0f)) * row.r + -3.0f;
        EXPECT_TRUE(diff.wrote(GuestWrites()
                                   .f32(a + kVel, va)
                                   .f32(b + kVel, vb)
                                   .u32(a + kFlags, 0x4000000u)
                                   .u32(b + kFlags, 0x4000000u)
                                   .f32(a + kSpeed, std::fabs(va))
                                   .f32(b + kSpeed, std::fabs(vb))))
            << row.set;
    }
}

// The boost keeps the direction in the x-z plane and replaces the length. For the velocity (18,
// 24) of length 30 the result is 0.6 k and 0.8 k.
TEST_F(React, BoostOnlyAboveItsLimitToTheFixedLength) {
    c.memory.put32(a + kFlags, 1);
    // Hit code 7 with bit 0 set, the combination that allows the boost.
    c.memory.put32(a + kHitWord, 0x1D);
    // The limit is compared as the game's x87 compare makes it: a NaN speed
    // is not at or below it, so that car is boosted too.
    struct Row {
        // The first and the last row have the same length, 10. The last one is boosted solely
        // because its stored speed is NaN, so a compare written as "speed > limit" would fail
        // here.
        float x, z;
        bool nan_speed, boosted;
    } rows[] = {{6.0f, 8.0f, false, false}, {18.0f, 24.0f, false, true}, {8.0f, 6.0f, true, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.x);
        c.velocity(a, r.x, 0.0f, r.z);
        // The boost decides by the stored speed, so this has to be brought up to date after the
        // velocity is set. The NaN goes in after it, or it would be overwritten.
        c.t.speed_1c4(a);
        if (r.nan_speed) c.memory.putf(a + kSpeed, std::nanf(""));
        const GuestDiff diff = react_diff(c);
        c.t.boost_4f6820(a);
        if (!r.boosted) {
            EXPECT_TRUE(diff.wrote(GuestWrites())) << "not boosted: nothing stored";
            continue;
        }
        // The length is written as its bit pattern, so no decimal conversion can shift it by a
        // unit in the last place.
        const float k = std::bit_cast<float>(0x3FB12FE9u), length = std::hypot(r.x, r.z);
        EXPECT_FLOAT_EQ(v(a, 0), r.x / length * k);
        EXPECT_FLOAT_EQ(v(a, 2), r.z / length * k);
        EXPECT_NEAR(c.memory.f32(a + kSpeed), k, 1e-6f);
        // The x and z velocities and the speed, as the x87 rounds them
        // (checked near above); y stays 0.
        EXPECT_TRUE(diff.wrote(
            GuestWrites().f32(a + kVel, v(a, 0)).f32(a + kVel + 8, v(a, 2)).f32(a + kSpeed, c.memory.f32(a + kSpeed))));
    }
    // Hit code 7 without bit 0 is not boosted.
    c.memory.put32(a + kHitWord, 0x1C);
    // The velocity is the one that was boosted above, so the cleared bit 0 is what makes the
    // difference.
    c.velocity(a, 18.0f, 0.0f, 24.0f);
    c.t.speed_1c4(a);
    c.t.boost_4f6820(a);
    EXPECT_EQ(v(a, 0), 18.0f);
}

// A set corner word decides the result by itself. Otherwise the first entry with a side counts:
// sides 2 and 0 give 1 and -1 in both of the first two bytes, while sides 1 and 3 give 1 and -1 in
// the first and 0 in the second. The third byte is 1 up to and including the fraction 0.5 and -1
// past it. With no contact the bytes are 1, 0, 1.
TEST_F(React, SideOfTheHitFromCornersThenTheFirstEntryWithASide) {
    constexpr u32 kOut = 0x5E0F00;  // o1, o2, o3
    struct Row {
        const char* what;
        int corner;  // -1: none
        u32 record, entry;
        // -1 stands for no entry, because 0 is a real side.
        std::int32_t id;
        float fraction;
        std::int8_t o1, o2, o3;
    } rows[] = {
        {"corner 0", 0, 0, 0, -1, 0.0f, -1, -1, 1},
        {"corner 1", 1, 0, 0, -1, 0.0f, -1, -1, -1},
        {"corner 2", 2, 0, 0, -1, 0.0f, 1, 1, -1},
        {"corner 3", 3, 0, 0, -1, 0.0f, 1, 1, 1},
        {"nothing", -1, 0, 0, -1, 0.0f, 1, 0, 1},
        {"side 2 in the first half", -1, 0, 1, 2, 0.25f, 1, 1, 1},
        {"side 2 at the half", -1, 0, 1, 2, 0.5f, 1, 1, 1},
        {"side 2 past the half", -1, 0, 1, 2, 0.75f, 1, 1, -1},
        {"side 0 past the half", -1, 0, 2, 0, 0.75f, -1, -1, -1},
        {"side 0 in the first half", -1, 0, 2, 0, 0.25f, -1, -1, 1},
        {"side 1 past the half", -1, 0, 3, 1, 0.75f, 1, 0, -1},
        {"side 3 in the first half", -1, 0, 0, 3, 0.25f, -1, 0, 1},
        {"record B is read after record A", -1, 1, 3, 2, 0.75f, 1, 1, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Needed in each round, since a corner or an entry left by the row before would win over
        // the one under test.
        c.clear_sides(a);
        if (r.corner >= 0) c.memory.put32(ContactCourse::part(a, 0) + 476 + 4 * r.corner, 1);
        if (r.id >= 0) c.side(ContactCourse::record(a, 0, r.record), r.entry, r.id, r.fraction);
        // A later entry never wins over the first one.
        if (r.id >= 0 && r.record == 0) c.side(ContactCourse::record(a, 0, 1), 0, r.id == 2 ? 0 : 2, 0.75f);
        // 0x55 differs from the three possible results 1, 0 and -1, so each store is visible to
        // the diff even when the result is 0.
        for (u32 i = 0; i < 4; ++i) c.memory.put8(kOut + i, 0x55);
        const GuestDiff diff = react_diff(c);
        c.t.side_4f6640(a, kOut, kOut + 1, kOut + 2);
        // The three side bytes alone: the byte after them keeps its 0x55.
        EXPECT_TRUE(diff.wrote(GuestWrites()
                                   .u8(kOut, static_cast<std::uint8_t>(r.o1))
                                   .u8(kOut + 1, static_cast<std::uint8_t>(r.o2))
                                   .u8(kOut + 2, static_cast<std::uint8_t>(r.o3))));
    }
}

// Both sound functions obey the same rule: states 2 and 3 silence the car while a session runs.
// Without a session the same states play, and within one the neighbouring states 1 and 4 play too.
TEST_F(React, ImpactSoundsAreSilentForACarInStates2And3OfASession) {
    struct Row {
        u32 session;
        std::int32_t state;
        bool plays;
    } rows[] = {{1, 2, false}, {1, 3, false}, {1, 1, true}, {1, 4, true}, {0, 2, true}, {0, 3, true}};
    for (const Row& r : rows) {
        c.session = r.session;
        c.memory.put32(a + 0xD14, static_cast<u32>(r.state));
        // The state and the hold are those of car a in either call, although a is the second
        // argument of the first function and the first argument of the other.
        for (int which = 0; which < 2; ++which) {
            c.calls.clear();
            c.memory.put8(a + kHold, 0);
            c.memory.put8(a + kHold + 1, 0x5A);  // beside the hold: a wider store shows
            const GuestDiff diff = react_diff(c);
            if (which == 0)
                c.t.impact_se_4f65d0(b, a, 1);
            else
                c.t.impact_se_4f67a0(a, 1);
            EXPECT_EQ(sounds().size(), r.plays ? 1u : 0u) << r.session << " " << r.state << " " << which;
            // A sound starts the hold; a silent car is left as it was.
            GuestWrites w;
            // A silent car must not get a hold, because that would also suppress its next sound.
            if (r.plays) w.u8(a + kHold, 60);
            EXPECT_TRUE(diff.wrote(w)) << r.session << " " << r.state << " " << which;
        }
    }
}

// The feedback level falls in number as the hit gets harder: closing 8 gives 3, closing 6 and 4
// give 4, and closing 3 gives 5. Nothing is sent when b's value at 0x2C8 is 0.5 or when the word
// at 0x80FB14 is 0, while 0.25 still lets it through.
TEST_F(React, RestitutionFeedbackForARivalHitByThePlayer) {
    // a (the player, flag bit 0) closes on the rival b along x at C.
    struct Row {
        float closing, crash;
        u32 spawned;
        u32 level;  // 0: no feedback
    } rows[] = {{8.0f, 0.0f, 1, 3}, {6.0f, 0.0f, 1, 4}, {4.0f, 0.0f, 1, 4}, {3.0f, 0.0f, 1, 5},
                {8.0f, 0.5f, 1, 0}, {8.0f, 0.25f, 1, 3}, {8.0f, 0.0f, 0, 0}};
    c.answer(0x46C780, 0);
    for (const Row& r : rows) {
        c.calls.clear();
        c.putv(a + 0x14, 0.0f, 0.0f, 0.0f);
        c.putv(b + 0x14, 2.0f, 0.0f, 0.0f);
        c.velocity(a, r.closing, 0.0f, 0.0f);
        c.velocity(b, 0.0f, 0.0f, 0.0f);
        c.memory.put32(a + kFlags, 1);
        // Bit 0x20 marks b as a rival. Both flag words are written anew because the exchange adds
        // its mark to them.
        c.memory.put32(b + kFlags, 0x20);
        c.memory.putf(b + 0x2C8, r.crash);
        c.memory.put32(0x80FB14, r.spawned);
        c.t.exchange_4f7bf0(a, b);
        // Stays empty if no feedback was asked for, which is how the rows of level 0 are told
        // apart. The third argument expected below, 0x3F800000, is 1.0 as a float.
        std::vector<u32> got;
        for (const auto& call : c.calls)
            if (call.address == 0x46C780) got = {call.args[0], call.args[1], call.args[2]};
        if (r.level == 0)
            EXPECT_TRUE(got.empty()) << r.closing << " " << r.crash;
        else
            EXPECT_EQ(got, (std::vector<u32>{b, r.level, 0x3F800000u})) << r.closing;
    }
}

// In the first row a is pushed by its own stored speed, from 1.5 to -0.5. The stored speed 6 of b
// is cut to 4, so it goes from -1.5 to 2.5. Without the cut b would end at 4.5.
TEST_F(React, LightRestitutionPushesEachCarApartAtItsSpeedUpToTheMedium) {
    // Closing 3, below the medium 4: each car is pushed along the other's
    // relative direction by its own speed, at most 4.
    c.putv(a + 0x14, 0.0f, 0.0f, 0.0f);
    c.putv(b + 0x14, 2.0f, 0.0f, 0.0f);
    struct Row {
        u32 held;  // flags of a
        float ax;
    } rows[] = {{0, 1.5f - 2.0f}, {0x400000, 1.5f}};
    for (const Row& r : rows) {
        c.velocity(a, 1.5f, 0.0f, 0.0f);
        c.velocity(b, -1.5f, 0.0f, 0.0f);
        c.memory.put32(a + kFlags, r.held);
        c.memory.put32(b + kFlags, 0);
        // The stored speeds deliberately differ from the length 1.5 of the velocities, so the
        // result shows that the push is taken from the stored speed.
        c.memory.putf(a + kSpeed, 2.0f);
        c.memory.putf(b + kSpeed, 6.0f);
        const GuestDiff diff = react_diff(c);
        c.t.exchange_4f7bf0(a, b);
        // Along x only (b's speed above the medium: pushed by the medium);
        // a held car is not pushed nor marked, but both speeds are renewed.
        GuestWrites w;
        // Being held protects a from the push and the mark, but b is still treated as in the first
        // row.
        if (!r.held) w.f32(a + kVel, r.ax).u32(a + kFlags, 0x4000000u);
        w.f32(a + kSpeed, std::fabs(r.ax));
        w.f32(b + kVel, -1.5f + 4.0f).u32(b + kFlags, 0x4000000u).f32(b + kSpeed, 2.5f);
        EXPECT_TRUE(diff.wrote(w)) << r.held;
    }
}

// The closing speeds 10 and 4 lie exactly on the limits and take the weaker class. At 10 the
// factor is 0.5, giving 7.5 and 2.5; at 4 it is 1.5, giving 1 and 3. Above the heavy limit little
// is exchanged: 12 gives 11.625 and 0.375.
TEST_F(React, LineOfCentresExchangeWeightByClosingSpeed) {
    // Factors: heavy 0.0625, medium 0.5, light 1.5; a's mass 0.5 (type 0).
    struct Row {
        float closing, w;
    } rows[] = {{12.0f, 0.0625f}, {10.0f, 0.5f}, {6.0f, 0.5f}, {4.0f, 1.5f}};
    for (const Row& r : rows) {
        c.putv(a + 0x14, 0.0f, 0.0f, 0.0f);
        c.putv(b + 0x14, 2.0f, 0.0f, 0.0f);
        c.velocity(a, r.closing, 0.0f, 0.0f);
        c.velocity(b, 0.0f, 0.0f, 0.0f);
        c.memory.put32(a + kFlags, 0);
        c.memory.put32(b + kFlags, 0);
        // 99 is none of the resulting speeds, so both renewals appear as writes.
        c.memory.putf(a + kSpeed, 99.0f);
        c.memory.putf(b + kSpeed, 99.0f);
        const GuestDiff diff = react_diff(c);
        c.t.exchange_4f8210(a, b);
        // Along x only; both cars marked as exchanged, both speeds renewed.
        const float va = r.closing - r.w * (0.5f * r.closing), vb = r.w * (0.5f * r.closing);
        EXPECT_TRUE(diff.wrote(GuestWrites()
                                   .f32(a + kVel, va)
                                   .f32(b + kVel, vb)
                                   .u32(a + kFlags, 0x4000000u)
                                   .u32(b + kFlags, 0x4000000u)
                                   .f32(a + kSpeed, std::fabs(va))
                                   .f32(b + kSpeed, std::fabs(vb))))
            << r.closing;
    }
}

// The base case is a heavy hit along z: 12 is above the limit of 10. The tests change one
// condition at a time and see which outcome takes its place.
struct Rival : React {
    // e = a hit by b (two traffic cars): b runs into e from behind at 12.
    Rival() {
        c.putv(a + 0x14, 0.0f, 0.0f, 10.0f);
        c.putv(b + 0x14, 0.0f, 0.0f, 5.0f);
        c.velocity(a, 0.0f, 0.0f, 0.0f);
        c.velocity(b, 0.0f, 0.0f, 12.0f);
        c.memory.put32(a + kFlags, 1);
        c.memory.put32(b + kFlags, 1);
        c.memory.put32(b + 0x5C, 2);  // neither branch word 0 nor 1: the closing speed counts
        c.memory.put32(a + 0xB4C, 0);
        c.memory.put32(a + kType, 0);
    }
    // The base class leaves TestBody pure virtual. This empty body lets a Rival be built as a
    // plain object, as the table test does for its rows.
    void TestBody() override {}
    // Gives a row's change this object's own course and cars, so that the rows themselves hold no
    // reference to any fixture.
    void r_set(const std::function<void(ContactCourse&, u32, u32)>& set) { set(c, a, b); }
};

// With bit 0 clear, even a closing speed of 12 ends at the light sound. Class 2 selects column 4
// of row 0, hence the sound 4 and not 0.
TEST_F(Rival, FlagBit0ClearPlaysOnlyTheLightSound) {
    c.memory.put32(a + kFlags, 0);
    c.memory.put32(a + 0x31C, 2);
    const GuestDiff diff = react_diff(c);
    c.t.react_4f76e0(a, b);
    EXPECT_EQ(c.count(0x4A6EA0), 0u);
    EXPECT_EQ(sounds(), std::vector<u32>{4});
    EXPECT_TRUE(diff.wrote(GuestWrites().u8(a + kHold, 60))) << "the sound's hold alone";
}

// Kind 14 in the course's heavy word suppresses the crash entry and the impact level, while the
// crash mark and the heavy sound remain.
TEST_F(Rival, HeavyHitStartsTheHeavyKindUnlessItIsKind14) {
    struct Row {
        u32 kind;
        std::size_t crashes;
    } rows[] = {{6, 1}, {14, 0}};
    for (const Row& r : rows) {
        c.calls.clear();
        c.memory.put8(a + kHold, 0);
        // The impact level only rises, so a 64 left by the row before would hide the store of this
        // one.
        c.memory.put8(a + 0x282, 0);
        c.memory.put32(0x6AC8D4, r.kind);
        c.memory.put32(a + kFlags, 1);
        const GuestDiff diff = react_diff(c);
        c.t.react_4f76e0(a, b);
        // The crash mark and the sound's hold either way; the impact level
        // only with the crash.
        GuestWrites w;
        w.u32(a + kFlags, 1u | 0x80000u).u8(a + kHold, 60);
        if (r.crashes) w.u8(a + 0x282, 64);
        EXPECT_TRUE(diff.wrote(w)) << r.kind;
        EXPECT_EQ(c.count(0x4A6EA0), r.crashes) << r.kind;
        EXPECT_EQ(sounds(), std::vector<u32>{300}) << "the heavy row";
        EXPECT_EQ(c.memory.u8(a + 0x282), r.crashes ? 64 : 0);
        // The crash entry is third from the end, with two calls recorded after it. The braces keep
        // the macro's own if and else apart from this one.
        if (r.crashes) { EXPECT_EQ(c.calls[c.calls.size() - 3].args[1], r.kind); }
    }
}

TEST_F(Rival, TheHitStrengthChoosesTheKindLevelAndSound) {
    // Base: b runs into e from behind at 12 (above the heavy 10). Kinds of
    // the course: light 1/2, medium 3/4, heavy 5/6, side 7/8 (types 3 and
    // above / 0..2). Sounds: row r column c is 100 r + c.
    struct Row {
        const char* what;
        std::function<void(ContactCourse&, u32 e, u32 b)> set;
        // The kind follows from the strength and from e's type word, compared as signed: types 0
        // to 2 take the even kind of a pair, while 3 and above and negative types take the odd
        // one. A heavy hit of type 2 is therefore kind 6, and one of type -1 is kind 5.
        u32 kind;  // 0: no crash entry
        // The third argument of the crash entry. In the heavy rows it is 0 for a hit on the left
        // and 1 otherwise; in the two rows of the side kind 8 a left corner gives 1 and no contact
        // gives 0.
        u32 f;
        std::vector<u32> sounds;
        std::uint8_t impact;
    } rows[] = {
        {"heavy", [](ContactCourse&, u32, u32) {}, 6, 1, {300}, 64},
        {"heavy for a special car", [](ContactCourse& c, u32 e, u32) { c.memory.put32(e + kType, 3); }, 5, 1, {300}, 64},
        {"heavy for type 2", [](ContactCourse& c, u32 e, u32) { c.memory.put32(e + kType, 2); }, 6, 1, {300}, 64},
        {"heavy for a negative type", [](ContactCourse& c, u32 e, u32) { c.memory.put32(e + kType, 0xFFFFFFFFu); }, 5, 1, {300}, 64},
        {"heavy from the left side", [](ContactCourse& c, u32 e, u32) { c.memory.put32(ContactCourse::part(e, 0) + 476, 1); }, 6, 0, {300}, 64},
        {"the level only rises", [](ContactCourse& c, u32 e, u32) { c.memory.put8(e + 0x282, 100); }, 6, 1, {300}, 100},
        {"medium", [](ContactCourse& c, u32, u32 b) { c.velocity(b, 0.0f, 0.0f, 6.0f); }, 4, 1, {100}, 32},
        {"medium by a car without its flag, near: heavy", [](ContactCourse& c, u32 e, u32 b) {
             // A closing speed of 6 is a medium hit. It is raised to heavy because b lacks bit 0
             // and the table value between e and the player is 2; with 3, in the next row, it
             // stays medium.
             c.velocity(b, 0.0f, 0.0f, 6.0f); c.memory.put32(b + kFlags, 0); c.table(e, ContactCourse::kPlayer, 2.0f); }, 6, 1, {300}, 64},
        {"medium by a car without its flag, far", [](ContactCourse& c, u32 e, u32 b) {
             c.velocity(b, 0.0f, 0.0f, 6.0f); c.memory.put32(b + kFlags, 0); c.table(e, ContactCourse::kPlayer, 3.0f); }, 4, 1, {100}, 32},
        {"light without contact: the light sound only", [](ContactCourse& c, u32, u32 b) { c.velocity(b, 0.0f, 0.0f, 2.0f); }, 0, 0, {0}, 0},
        {"light in contact", [](ContactCourse& c, u32 e, u32 b) {
             // The closing speed 2 is below 4, so without the contact timer this would end at the
             // light sound. With it running, the crash starts with a light kind but with the sound
             // of row 1.
             c.velocity(b, 0.0f, 0.0f, 2.0f); c.memory.put16(e + 0xB4C, 1); }, 2, 1, {100}, 32},
        {"light, timer running but no event", [](ContactCourse& c, u32 e, u32 b) {
             // The index 410 at 0xAE8 cancels what the running timer would have brought about in
             // the row above.
             c.velocity(b, 0.0f, 0.0f, 2.0f); c.memory.put16(e + 0xB4C, 1); c.memory.put32(e + 0xAE8, 410); }, 0, 0, {0}, 0},
        {"light on side 18", [](ContactCourse& c, u32 e, u32 b) {
             c.velocity(b, 0.0f, 0.0f, 2.0f); c.memory.put32(e + 0xB5C, 18); }, 8, 0, {100}, 32},
        {"light on side 18, one side byte -1", [](ContactCourse& c, u32 e, u32 b) {
             c.velocity(b, 0.0f, 0.0f, 2.0f); c.memory.put32(e + 0xB5C, 18); c.memory.put32(ContactCourse::part(e, 0) + 476, 1); }, 8, 1, {100}, 32},
        {"light by a crashing car, its code 3", [](ContactCourse& c, u32, u32 b) {
             c.velocity(b, 0.0f, 0.0f, 2.0f); c.memory.put32(b + kFlags, 0x80001); c.memory.put32(b + kHitWord, 3 << 2); }, 2, 1, {100}, 32},
        {"light by a crashing car, its code 6", [](ContactCourse& c, u32, u32 b) {
             c.velocity(b, 0.0f, 0.0f, 2.0f); c.memory.put32(b + kFlags, 0x80001); c.memory.put32(b + kHitWord, 6 << 2); }, 2, 1, {100}, 32},
        {"light by a crashing car, its code 4", [](ContactCourse& c, u32, u32 b) {
             // Code 4 of the crashing car passes on a medium kind, where the codes 3 and 6 gave
             // the light one. The sound and the impact level are the same in all three.
             c.velocity(b, 0.0f, 0.0f, 2.0f); c.memory.put32(b + kFlags, 0x80001); c.memory.put32(b + kHitWord, 4 << 2); }, 4, 1, {100}, 32},
        {"off the road: the light sound only", [](ContactCourse& c, u32 e, u32) { c.memory.put32(e + kFlags, 3); }, 0, 0, {0}, 0},
        {"at the far branch: the medium count less one", [](ContactCourse& c, u32 e, u32 b) {
             // The real closing speed of 12 is set aside here. The count 8 less one is 7, or a
             // speed of 3.5, which is just below the medium 4, so the hit is light and needs the
             // timer to start a crash.
             c.memory.put32(b + 0x5C, 1); c.memory.put16(e + 0xB4C, 1); }, 2, 1, {100}, 32},
        {"at the far branch with a medium count of 0: the count less one wraps to heavy", [](ContactCourse& c, u32, u32 b) {
             // 0 less one is 0xFFFFFFFF as an unsigned count, which makes a speed of about
             // 2147483648 and so a heavy hit.
             c.memory.put32(b + 0x5C, 1); c.memory.put32(0x6AC898, 0); }, 6, 1, {300}, 64},
        {"near the end of the main road", [](ContactCourse& c, u32 e, u32 b) {
             // On the main road 60 is the first position treated like the far branch. At 59, in
             // the next row, the closing speed of 12 counts again and the hit is heavy.
             c.memory.put32(b + 0x5C, 0); c.memory.put16(b + 0x64, 60); c.memory.put16(e + 0xB4C, 1); }, 2, 1, {100}, 32},
        {"40 short of the end of the main road", [](ContactCourse& c, u32 e, u32 b) {
             c.memory.put32(b + 0x5C, 0); c.memory.put16(b + 0x64, 59); c.memory.put16(e + 0xB4C, 1); }, 6, 1, {300}, 64},
        {"a negative position index is not near the end", [](ContactCourse& c, u32 e, u32 b) {
             // 0xFFF0 is -16 as a signed 16-bit value. Read as unsigned it would be 65520, far
             // beyond the limit, and the hit would turn light.
             c.memory.put32(b + 0x5C, 0); c.memory.put16(b + 0x64, 0xFFF0); c.memory.put16(e + 0xB4C, 1); }, 6, 1, {300}, 64},
        {"crashing with a kind of lower priority", [](ContactCourse& c, u32 e, u32) {
             // A crash under way with code 7 or 6 is not replaced by the new kind 6, while one
             // with code 5 is. The heavy sound and the crash mark come in all three cases.
             c.memory.putf(e + 0x2C8, 6.0f); c.memory.put32(e + kHitWord, 7 << 2); }, 0, 0, {300}, 0},
        {"crashing with a kind of equal priority", [](ContactCourse& c, u32 e, u32) {
             c.memory.putf(e + 0x2F8, 6.0f); c.memory.put32(e + kHitWord, 6 << 2); }, 0, 0, {300}, 0},
        {"crashing with a kind of higher priority", [](ContactCourse& c, u32 e, u32) {
             c.memory.putf(e + 0x2C8, 6.0f); c.memory.put32(e + kHitWord, 5 << 2); }, 6, 1, {300}, 64},
        {"touching sides: held, no reaction", [](ContactCourse& c, u32 e, u32) {
             // Entry 3 with side 2 counts as touching, so e is marked as held and the reaction
             // ends before any sound or crash.
             c.side(ContactCourse::record(e, 0, 0), 3, 2); }, 0, 0, {}, 0},
        {"the other's touching sides", [](ContactCourse& c, u32, u32 b) {
             c.side(ContactCourse::record(b, 0, 0), 1, 1); }, 0, 0, {}, 0},
        {"entry 0 on side 1 is not touching (and puts the hit on the left)", [](ContactCourse& c, u32 e, u32) {
             c.side(ContactCourse::record(e, 0, 0), 0, 1); }, 6, 0, {300}, 64},
        {"touching sides on side 18 react", [](ContactCourse& c, u32 e, u32) {
             c.side(ContactCourse::record(e, 0, 0), 3, 2); c.memory.put32(e + 0xB5C, 18); }, 6, 1, {300}, 64},
        {"touching sides with a car crashed by a car react", [](ContactCourse& c, u32 e, u32 b) {
             // The crash mark on b lifts the hold that the same entry brings on its own.
             c.side(ContactCourse::record(e, 0, 0), 3, 2); c.memory.put32(b + kFlags, 0x80001); }, 6, 1, {300}, 64},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row works on a course of its own, so the changes of one can't reach the next and
        // the order of the rows doesn't matter.
        Rival f;
        f.r_set(r.set);
        f.c.t.react_4f76e0(f.a, f.b);
        // Keeps the arguments of the last crash entry and stays empty if there was none.
        std::vector<u32> crash;
        for (const auto& call : f.c.calls)
            if (call.address == 0x4A6EA0) crash = {call.args[0], call.args[1], call.args[2], call.args[3]};
        if (r.kind == 0) {
            EXPECT_TRUE(crash.empty());
        } else {
            EXPECT_EQ(crash, (std::vector<u32>{f.a, r.kind, r.f, 0}));
        }
        EXPECT_EQ(f.sounds(), r.sounds);
        EXPECT_EQ(f.c.memory.u8(f.a + 0x282), r.impact);
        const u32 flags = f.c.bits(f.a + kFlags);
        // The rows without any sound are exactly the held ones, so the held flag can be derived
        // from the expected sounds.
        EXPECT_EQ(flags & 0x400000u, r.sounds.empty() ? 0x400000u : 0u);
        // The crash mark is missing for a held car and for one that got the light sound alone. It
        // is expected where a crash was refused but the heavy sound played.
        EXPECT_EQ(flags & 0x80000u, r.sounds.empty() || r.sounds == std::vector<u32>{0} ? 0u : 0x80000u);
    }
}

// 0x1A is code 6 with bit 1, as 6 * 4 + 2 = 26, and 0x1B adds bit 0, which doesn't matter. 0x18
// lacks bit 1 and 0x1E is code 7. 0x9A is 0x1A with bit 7 set, which shows that the higher bit
// isn't part of the code.
TEST_F(Rival, AHitWithCode6AndBit1NamesTheHitter) {
    struct Row {
        u32 word;
        bool named;
    } rows[] = {{0x1A, true}, {0x1B, true}, {0x18, false}, {0x1E, false}, {0x9A, true}};
    for (const Row& r : rows) {
        // Put back for each row, so that naming b shows as a change even after a row that already
        // named it.
        c.memory.put32(a + 0xC60, 410);
        c.memory.put32(a + kHitWord, r.word);
        c.memory.put8(a + kHold, 0);
        c.memory.put32(a + kFlags, 1);
        c.memory.put8(a + 0x282, 0);
        const GuestDiff diff = react_diff(c);
        c.t.react_4f76e0(a, b);
        // The heavy hit of every row: the crash mark, the impact level and
        // the sound's hold; the hitter named by its index word only for
        // code 6 with bit 1.
        GuestWrites w;
        w.u32(a + kFlags, 1u | 0x80000u).u8(a + 0x282, 64).u8(a + kHold, 60);
        if (r.named) w.u32(a + 0xC60, c.bits(b));
        EXPECT_TRUE(diff.wrote(w)) << r.word;
    }
}

TEST_F(React, PlayersSideHitCallsInOrder) {
    // The player's car at 10 runs into a traffic car standing 3 ahead.
    c.memory.put32(p + kFlags, 1);
    c.putv(p + 0x14, 0.0f, 0.0f, 0.0f);
    c.putv(a + 0x14, 0.0f, 0.0f, 3.0f);
    c.velocity(p, 0.0f, 0.0f, 10.0f);
    c.velocity(a, 0.0f, 0.0f, 0.0f);
    c.memory.put32(p + 0x5C, 0);
    c.t.react_4f6fe0(p, a);
    // The two crash entries stand at positions 2 and 5, the player's before the traffic car's. The
    // argument checks below use these positions, so a call added earlier in the sequence moves
    // them.
    const std::vector<u32> order = {0x55A930, 0x55A930, 0x4A6EA0, 0x55A930, 0x45C440, 0x4A6EA0,
                                    0x424940, 0x55A930, 0x424940, 0x43D470};
    EXPECT_EQ(c.since(0), order);
    EXPECT_EQ(c.calls[2].args[0], p);
    EXPECT_EQ(c.calls[2].args[1], 7u);
    EXPECT_EQ(c.calls[2].args[2], 1u);
    EXPECT_EQ(c.calls[5].args[0], a);
    EXPECT_EQ(c.calls[5].args[1], 19u) << "hard hit of a car of type 0";
    EXPECT_EQ(sounds(), (std::vector<u32>{101, 300}));
    EXPECT_EQ(c.bits(p + 0xDA0), 410u);
    EXPECT_EQ(c.bits(p + 0xDA8), c.bits(a));
    EXPECT_EQ(c.bits(p + 0xDAC), 19u);
    // One mask checks two bits: the crash mark has to be set and the held flag clear.
    EXPECT_EQ(c.bits(p + kFlags) & 0x480000u, 0x80000u);
}


// The player's car at 10 runs into a traffic car standing 3 ahead: the base
// case reaches the side hit. Each row changes what decides where the
// reaction ends. The hold counter starts at 7 and the held flag is set with
// no car named, so that a release shows.
struct PlayerCase {
    ContactCourse c;
    const u32 p = ContactCourse::kPlayer, a = ContactCourse::car(0);
    PlayerCase() {
        c.memory.putf(0x5B43A4, 0.5f);
        for (u32 w : {p, a}) c.clear_sides(w);
        c.memory.put32(p + kFlags, 1 | 0x400000);
        c.memory.put8(p + 0xDA4, 7);
        c.putv(p + 0x14, 0.0f, 0.0f, 0.0f);
        c.putv(a + 0x14, 0.0f, 0.0f, 3.0f);
        c.velocity(p, 0.0f, 0.0f, 10.0f);
        c.velocity(a, 0.0f, 0.0f, 0.0f);
        c.memory.put32(p + 0x5C, 0);
        // The stored speed is 2 although the velocity is 0, which lets a forced speed or a hold on
        // the speed be told from a recomputed one.
        c.memory.putf(a + kSpeed, 2.0f);
    }
    std::vector<u32> sounds() const {
        std::vector<u32> out;
        for (const auto& call : c.calls)
            if (call.address == 0x424940) out.push_back(call.args[0]);
        return out;
    }
    // Counts the crash entries of one car, because a side hit can start one for the traffic car as
    // well.
    std::size_t crashes_of(u32 w) const {
        std::size_t n = 0;
        for (const auto& call : c.calls) n += call.address == 0x4A6EA0 && call.args[0] == w;
        return n;
    }
};

TEST(PlayerReaction, EachGateEndsTheReactionWhereItShould) {
    // The ends are told apart by their traces. Untouched leaves the counter at 7, Held names the
    // car and sets 120, and the other five release the hold. Released is then silent, LightSound
    // plays sound 0, Forced and Ended leave a hit reaction on the traffic car, and SideHit reaches
    // the call to 0x43D470.
    enum End { Untouched, Held, Released, LightSound, Forced, Ended, SideHit };
    constexpr u32 kIndex0 = 8 + 1;  // car(0)'s index
    struct Row {
        const char* what;
        std::function<void(ContactCourse&, u32 p, u32 a)> set;
        End end;
        std::size_t crashes = 0;  // the player's own crash entries
        bool hit_recorded = false;
    } rows[] = {
        {"timer running outside the chase mode and a session", [](ContactCourse& c, u32 p, u32) { c.memory.put16(p + 0x1030, 1); }, Untouched},
        {"timer running, mode 20 outside the chase: the side hit stops at the timer",
         [](ContactCourse& c, u32 p, u32) { c.memory.put16(p + 0x1030, 1); c.mode = 20; }, Released},
        {"timer at 0 is not running", [](ContactCourse& c, u32 p, u32) { c.memory.put16(p + 0x1030, 0); }, SideHit, 1, true},
        {"already held with this car", [](ContactCourse& c, u32 p, u32 a) { c.memory.put32(p + 0xDA0, c.memory.u32(a)); c.memory.put8(p + 0xDA4, 1); }, Held},
        {"held with it but the hold ran out", [](ContactCourse& c, u32 p, u32 a) { c.memory.put32(p + 0xDA0, c.memory.u32(a)); c.memory.put8(p + 0xDA4, 0); }, SideHit, 1, true},
        {"corner flag 0", [](ContactCourse& c, u32 p, u32) { c.memory.put32(ContactCourse::part(p, 0) + 476, 1); }, Held},
        {"corner flag 3", [](ContactCourse& c, u32 p, u32) { c.memory.put32(ContactCourse::part(p, 0) + 476 + 12, 1); }, Held},
        {"corner flag 1 does not hold", [](ContactCourse& c, u32 p, u32) { c.memory.put32(ContactCourse::part(p, 0) + 480, 1); }, SideHit, 1, true},
        {"own entry 0 side 2", [](ContactCourse& c, u32 p, u32) { c.side(ContactCourse::record(p, 0, 0), 0, 2); }, Held},
        {"own entry 2 side 1", [](ContactCourse& c, u32 p, u32) { c.side(ContactCourse::record(p, 0, 0), 2, 1); }, Held},
        {"own entry 3 side 1 does not hold", [](ContactCourse& c, u32 p, u32) { c.side(ContactCourse::record(p, 0, 0), 3, 1); }, SideHit, 1, true},
        {"own entry side 3 ends at the release", [](ContactCourse& c, u32 p, u32) { c.side(ContactCourse::record(p, 0, 0), 0, 3); }, Released},
        {"own record B is read only as far as the other car's parts",
         [](ContactCourse& c, u32 p, u32) { c.side(ContactCourse::record(p, 0, 1), 1, 0); }, SideHit, 1, true},
        {"own record B with a second part of the other car",
         [](ContactCourse& c, u32 p, u32 a) { c.side(ContactCourse::record(p, 0, 1), 1, 0); c.memory.put8(a + 0x335, 2); }, Held},
        {"other's entry 3 side 0 far in", [](ContactCourse& c, u32, u32 a) { c.side(ContactCourse::record(a, 0, 0), 3, 0, 0.125f); }, Held},
        {"other's entry 3 side 0 short of the limit", [](ContactCourse& c, u32, u32 a) { c.side(ContactCourse::record(a, 0, 0), 3, 0, 0.1f); }, SideHit, 1, true},
        {"other's entry 1 side 1 at any fraction", [](ContactCourse& c, u32, u32 a) { c.side(ContactCourse::record(a, 0, 0), 1, 1); }, Held},
        {"other's entry 1 side 2 far in", [](ContactCourse& c, u32, u32 a) { c.side(ContactCourse::record(a, 0, 0), 1, 2, 0.5f); }, Held},
        {"the chase skips the side tests", [](ContactCourse& c, u32 p, u32) {
             // Corner flag 0 holds the player in the base case. Here the chase, which takes both
             // the word 2 and mode 20, lets the hit through.
             c.memory.put32(ContactCourse::part(p, 0) + 476, 1); c.memory.put32(0x780258, 2); c.mode = 20; }, SideHit, 1, true},
        {"behaviour 1, own side 1", [](ContactCourse& c, u32 p, u32 a) {
             // Entry 3 with side 1 doesn't hold by itself, as a row above shows; behaviour 1 of
             // the other car makes it do so.
             c.memory.put32(a + 0x320, 1); c.side(ContactCourse::record(p, 0, 0), 3, 1); }, Held},
        {"behaviour 1, other's side 3", [](ContactCourse& c, u32, u32 a) {
             c.memory.put32(a + 0x320, 1); c.side(ContactCourse::record(a, 0, 0), 2, 3); }, Held},
        {"behaviour 1, nothing in the records", [](ContactCourse& c, u32, u32 a) { c.memory.put32(a + 0x320, 1); }, SideHit, 1, true},
        {"player already crashing", [](ContactCourse& c, u32 p, u32) { c.memory.putf(p + 0x2F8, 6.0f); }, Released},
        {"other car off the road with its flag", [](ContactCourse& c, u32, u32 a) { c.memory.put32(a + kFlags, 3); }, LightSound},
        {"other car with bit 1 only", [](ContactCourse& c, u32, u32 a) { c.memory.put32(a + kFlags, 2); }, SideHit, 1, true},
        {"strong contact", [](ContactCourse& c, u32 p, u32) { c.memory.putf(p + 0xDB4, 0.75f); }, LightSound},
        {"contact strength at the half", [](ContactCourse& c, u32 p, u32) { c.memory.putf(p + 0xDB4, 0.5f); }, SideHit, 1, true},
        {"a session with its word: forced speed",
         [](ContactCourse& c, u32, u32) { c.session = 1; c.memory.put32(0x7F95F4, 1); }, Forced},
        {"a session without its word", [](ContactCourse& c, u32, u32) { c.session = 1; }, SideHit, 1, true},
        {"the chase with a special car: forced speed", [](ContactCourse& c, u32, u32 a) {
             // Outside a session the speed is forced only by the chase together with a special
             // type, here 3.
             c.memory.put32(0x780258, 2); c.mode = 20; c.memory.put32(a + kType, 3); }, Forced},
        {"other car crashing: the side hit passes", [](ContactCourse& c, u32, u32 a) { c.memory.putf(a + 0x2C8, 6.0f); }, Ended},
        {"other car's crash motion above 0", [](ContactCourse& c, u32, u32 a) { c.memory.putf(a + 0x2C8, 1.0f); }, Ended},
        {"the player with U set by the chase timer", [](ContactCourse& c, u32 p, u32) {
             // In the chase a running timer no longer leaves the player untouched: the hold is
             // released before the reaction ends.
             c.memory.put16(p + 0x1030, 1); c.memory.put32(0x780258, 2); c.mode = 20; }, Released},
        {"moving away: a crash but no hit", [](ContactCourse& c, u32 p, u32) { c.velocity(p, 0.0f, 0.0f, -10.0f); }, SideHit, 1, false},
        {"slow closing, slow car: a hit without a crash", [](ContactCourse& c, u32 p, u32) {
             // The closing speed alone is too low for a crash. The player's stored speed decides
             // between this row and the next: 6 gives none and 8 gives one, unless the other car
             // has behaviour 3.
             c.velocity(p, 0.0f, 0.0f, 6.0f); c.memory.putf(p + kSpeed, 6.0f); }, SideHit, 0, true},
        {"slow closing, fast car: still the crash", [](ContactCourse& c, u32 p, u32) {
             c.velocity(p, 0.0f, 0.0f, 6.0f); c.memory.putf(p + kSpeed, 8.0f); }, SideHit, 1, true},
        {"slow closing, fast car, behaviour 3", [](ContactCourse& c, u32 p, u32 a) {
             c.velocity(p, 0.0f, 0.0f, 6.0f); c.memory.putf(p + kSpeed, 8.0f); c.memory.put32(a + 0x320, 3); }, SideHit, 0, true},
        {"closing below the least hit", [](ContactCourse& c, u32 p, u32) {
             c.velocity(p, 0.0f, 0.0f, 0.5f); c.memory.putf(p + kSpeed, 0.5f); }, SideHit, 0, false},
        {"closing below the least hit, other car crashed by a car: raised to the next step",
         [](ContactCourse& c, u32 p, u32 a) {
             // The crash mark on the traffic car turns a closing speed that is too low for a hit
             // into a recorded one, still without a crash of the player.
             c.velocity(p, 0.0f, 0.0f, 0.5f); c.memory.putf(p + kSpeed, 0.5f); c.memory.put32(a + kFlags, 0x80000); }, SideHit, 0, true},
        {"other's side word 18: a spin, no hit", [](ContactCourse& c, u32 p, u32 a) {
             // The same speeds gave a hit without a crash above. The word 18 turns this round: the
             // player gets a crash entry and no hit is recorded.
             c.velocity(p, 0.0f, 0.0f, 6.0f); c.memory.putf(p + kSpeed, 6.0f); c.memory.put32(a + 0xB58, 18); }, SideHit, 1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        PlayerCase f;
        ContactCourse& c = f.c;
        const u32 pp = f.p, aa = f.a;
        r.set(c, pp, aa);
        // Saved before the reaction, because one row presets it and the silent ends must leave it
        // as it was, whatever it was.
        const u32 side_word = c.bits(aa + 0xB58);
        c.t.react_4f6fe0(pp, aa);
        const std::vector<u32> s = f.sounds();
        const bool held = (c.bits(pp + kFlags) & 0x400000u) != 0;
        switch (r.end) {
            case Untouched:
                EXPECT_TRUE(held);
                EXPECT_EQ(c.memory.u8(pp + 0xDA4), 7);
                EXPECT_EQ(c.bits(pp + 0xDA0), 410u);
                EXPECT_TRUE(s.empty());
                break;
            case Held:
                EXPECT_TRUE(held);
                EXPECT_EQ(c.bits(pp + 0xDA0), kIndex0);
                EXPECT_EQ(c.memory.u8(pp + 0xDA4), 120);
                EXPECT_TRUE(s.empty());
                break;
            // The remaining five ends have the release in common, so the counter must be 0 and the
            // index back at 410, even where the reaction goes on afterwards.
            default:
                EXPECT_FALSE(held);
                EXPECT_EQ(c.bits(pp + 0xDA0), 410u);
                EXPECT_EQ(c.memory.u8(pp + 0xDA4), 0);
                break;
        }
        EXPECT_EQ(f.crashes_of(pp), r.crashes);
        // The index at 0xDA8 is compared with the traffic car's 9, so this also checks that the
        // rows without a hit don't record that car.
        EXPECT_EQ(c.bits(pp + 0xDA8) == kIndex0, r.hit_recorded);
        // The values 11 and 12 in the side word are the two forms of the hit reaction.
        const bool hit_reaction = c.bits(aa + 0xB58) == 11 || c.bits(aa + 0xB58) == 12;
        EXPECT_EQ(c.count(0x43D470), r.end == SideHit ? 1u : 0u);
        switch (r.end) {
            case Untouched:
            case Held:
            case Released:
                EXPECT_TRUE(s.empty());
                EXPECT_EQ(c.bits(aa + 0xB58), side_word);
                break;
            case LightSound:
                EXPECT_EQ(s, std::vector<u32>{0});
                EXPECT_EQ(c.bits(aa + 0xB58), side_word);
                break;
            case Forced:
            case Ended:
                EXPECT_TRUE(hit_reaction);
                // The forced hold of 60 stays: in the chase and in a session
                // the hit reaction returns before it sets its own hold of 120.
                EXPECT_EQ(c.memory.u16(aa + 0xB64), r.end == Forced ? 60 : 120);
                break;
            case SideHit:
                // An ASSERT and not an EXPECT, because taking the last element of an empty vector
                // would be undefined.
                ASSERT_FALSE(s.empty());
                EXPECT_EQ(s.back(), 300u) << "the heavy row for the other car's model";
                EXPECT_EQ(hit_reaction, r.hit_recorded);
                break;
        }
    }
}

TEST(PlayerReaction, ForcedSpeedTakesTheSessionsFactorAndHold) {
    struct Row {
        u32 speed_word;
        std::uint16_t hold;
        float factor;
    } rows[] = {{0, 60, 1.5f}, {1, 90, 0.5f}};
    for (const Row& r : rows) {
        PlayerCase f;
        f.c.session = 1;
        f.c.memory.put32(0x7F95F4, 1);
        f.c.memory.put32(0x7F95F8, r.speed_word);
        f.c.answer(0x4A2270, 0);
        f.c.memory.putf(f.p + kSpeed, 12.0f);
        // Starting from 0x10 shows that bit 0 is added to the word and that the bit already there
        // is kept, for 0x11.
        f.c.memory.put32(f.a + 0xC5C, 0x10);
        // The hit reaction that follows leaves the speed of a car of
        // type 6 alone, so that the forced speed shows.
        f.c.memory.put32(f.a + kType, 6);
        f.c.t.react_4f6fe0(f.p, f.a);
        EXPECT_EQ(f.c.bits(f.a + 0xC5C), 0x11u) << r.speed_word;
        EXPECT_EQ(f.c.memory.u16(f.a + 0xB64), r.hold) << r.speed_word;
        EXPECT_EQ(f.c.memory.f32(f.a + kSpeed), 12.0f * r.factor) << r.speed_word;
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

// Two cars' boxes against each other on the traffic course: corners that
// enter through a side, the side chosen, clamping, the push apart and the
// return to the road.
#include <gtest/gtest.h>

#include <cmath>

#include "support/guest_ranges.h"
#include "support/traffic_contact.h"

namespace {

using velora::test_support::ContactCourse;
using velora::test_support::GuestDiff;
using velora::test_support::GuestRanges;
using velora::test_support::GuestWrites;
using u32 = std::uint32_t;

// Every writable guest byte but the scratch stack's, whose words a call
// leaves behind as its temporaries.
GuestDiff contact_diff(const ContactCourse& c) {
    return GuestDiff::writable_but(c.memory, velora::platform::traffic_module::kScratchFloor,
                               velora::platform::traffic_module::kScratchTop -
                                   velora::platform::traffic_module::kScratchFloor);
}

constexpr u32 kRecord = 0x84C000;  // a contact record of the test's own

struct Contact : ::testing::Test {
    ContactCourse c;
    const u32 a = ContactCourse::car(0), b = ContactCourse::car(1);

    Contact() {
        c.at(a, 0.0f, 0.0f, 0.0f, 0.0f);
        c.box(a, 0, 1.0f, 2.0f);
        c.box(b, 0, 1.0f, 2.0f);
    }
    u32 entry(u32 k) const { return ContactCourse::entry(kRecord, k); }
    std::int32_t side(u32 k) const { return c.memory.i32(entry(k) + 8); }
    u32 boxes() {
        c.t.rec_clear_4f6b90(kRecord);
        return c.t.boxes_4f9000(kRecord, a, b, 0, 0);
    }
};

TEST_F(Contact, ClearedRecordHasNoContactsAndNoSides) {
    for (u32 i = 0; i < 216; i += 4) c.memory.put32(kRecord + i, 0xABABABAB);  // and the word after it
    const GuestDiff diff = contact_diff(c);
    c.t.rec_clear_4f6b90(kRecord);
    // The first word and each contact's first three words; the fraction and
    // the rest of each contact are not cleared.
    GuestWrites w;
    w.u32(kRecord, 0);
    for (u32 k = 0; k < 4; ++k) w.u32(entry(k), 0).u32(entry(k) + 4, 0).u32(entry(k) + 8, 0xFFFFFFFFu);
    EXPECT_TRUE(diff.wrote(w));
}

TEST_F(Contact, CornerCrossingTheHighXSideCountsOnlyWhenItMovedEnough) {
    // b's corner 2 (x_min, z_min) goes from x 1.1 to 0.9 across a's x = 1.
    c.at(b, 2.1f, 0.5f, 1.9f, 0.5f);
    struct Row {
        float least;
        u32 contact;
    } rows[] = {{0.25f, 0}, {0.1f, 1}};
    for (const Row& r : rows) {
        c.memory.putf(0x5E0AB8, r.least);
        EXPECT_EQ(boxes(), r.contact) << r.least;
        EXPECT_EQ(c.bits(kRecord), r.contact);
        EXPECT_EQ(side(2), r.contact ? 0 : -1);
        EXPECT_EQ(side(3), -1) << "corner 3 lies beyond a's length";
    }
    // The crossing: (1, 0, -1.5) on the side, fraction (2 - -1.5) / 4, the
    // direction of the high x side (0, 0, -1), the corner where it is now.
    EXPECT_EQ(c.memory.f32(entry(2) + 28), 1.0f);
    EXPECT_EQ(c.memory.f32(entry(2) + 36), -1.5f);
    EXPECT_EQ(c.memory.f32(entry(2) + 12), 0.875f);
    EXPECT_EQ(c.memory.f32(entry(2) + 24), -1.0f);
    EXPECT_FLOAT_EQ(c.memory.f32(entry(2) + 40), 0.9f);
    EXPECT_EQ(c.bits(entry(2)), b);
    EXPECT_EQ(c.bits(ContactCourse::part(b, 0) + 476 + 8), 1u) << "b's corner flag 2";
    EXPECT_EQ(c.bits(ContactCourse::part(b, 0) + 476), 0u);
}

TEST_F(Contact, CornerInsideWithCrossingBehindItClampsTheCrossing) {
    // Corner 2 from (0.6, 1.9) to (0.3, 1.7): inside a's box; the high x
    // crossing lies behind it (F < 0) at z 2.1667, clamped to 2. The z
    // movement is below the least, so no z side is tried.
    c.memory.putf(0x5E0AB8, 0.25f);
    c.at(b, 1.6f, 3.9f, 1.3f, 3.7f);
    ASSERT_EQ(boxes(), 1u);
    EXPECT_EQ(side(2), 0);
    EXPECT_EQ(c.memory.f32(entry(2) + 36), 2.0f);
    EXPECT_EQ(c.memory.f32(entry(2) + 12), 0.0f);
    for (u32 k : {0u, 1u, 3u}) EXPECT_EQ(side(k), -1) << k;
}

TEST_F(Contact, EqualDistancesKeepTheEarlierSlot) {
    // Corner 2 runs diagonally through a's corner (1, 2): the high x side and
    // the high z side are crossed at the same point; the high x slot is tried
    // first and wins.
    c.at(b, 2.5f, 4.5f, 1.5f, 3.5f);
    ASSERT_EQ(boxes(), 1u);
    EXPECT_EQ(side(2), 0);
    EXPECT_EQ(c.memory.f32(entry(2) + 28), 1.0f);
    EXPECT_EQ(c.memory.f32(entry(2) + 36), 2.0f);
}

TEST_F(Contact, DiagonalPointingAwayNeverContactsThatSide) {
    // A corner runs from x 1.1 right through a's box to x -1.5, crossing the
    // high x side and then the low x side. The centred box's corner 2 has
    // its diagonal toward -x and takes the high x side; with the box from x
    // -3 to -1 it is corner 1 on that path, its diagonal toward +x: the high
    // x side is refused, and only the low x side (which it faces) is left.
    struct Row {
        float x_min, x_max;
        u32 corner;
        std::int32_t id;
    } rows[] = {{-1.0f, 1.0f, 2, 0}, {-3.0f, -1.0f, 1, 2}};
    for (const Row& r : rows) {
        const u32 p = ContactCourse::part(b, 0);
        c.memory.putf(p, r.x_max);
        c.memory.putf(p + 12, r.x_min);
        c.at(b, 2.1f, 0.5f, -0.5f, 0.5f);
        ASSERT_EQ(boxes(), 1u);
        EXPECT_EQ(side(r.corner), r.id) << r.x_min;
    }
}

TEST_F(Contact, DeepestContactTakesTheLongerPenetrationAndKeepsTheEarlierOnATie) {
    const u32 v = 0x84C300, d = 0x84C310;
    c.t.rec_clear_4f6b90(kRecord);
    EXPECT_EQ(c.t.longest_4f6ac0(kRecord, v, d), 0u);
    const auto put = [&](u32 k, float len, float dir) {
        c.side(kRecord, k, 0);
        c.putv(entry(k) + 28, len, 0.0f, 0.0f);
        c.putv(entry(k) + 40, 0.0f, 0.0f, 0.0f);
        c.putv(entry(k) + 16, dir, 0.0f, 0.0f);
    };
    put(0, 0.5f, 1.0f);
    put(1, 0.75f, 2.0f);
    put(3, 0.75f, 3.0f);
    EXPECT_EQ(c.t.longest_4f6ac0(kRecord, v, d), 1u);
    EXPECT_EQ(c.memory.f32(v), 0.75f);
    EXPECT_EQ(c.memory.f32(d), 2.0f) << "a tie keeps entry 1";
}

// Records for the separation: contacts of b's corners in a's box (ra) and
// of a's corners in b's box (rb).
constexpr u32 kRa = 0x84C400, kRb = 0x84C500;

struct Separate : Contact {
    Separate() {
        c.t.rec_clear_4f6b90(kRa);
        c.t.rec_clear_4f6b90(kRb);
        c.putv(a + 0x14, 10.0f, 0.0f, 20.0f);
        c.putv(b + 0x14, 12.0f, 0.0f, 20.0f);
    }
    void contact(u32 r, float x, float z, float nz) {
        const u32 e = ContactCourse::entry(r, 1);
        c.side(r, 1, 0);
        c.putv(e + 28, x, 0.0f, z);
        c.putv(e + 40, 0.0f, 0.0f, 0.0f);
        c.putv(e + 16, 0.0f, 0.0f, nz);
    }
};

TEST_F(Separate, OnlyBsCornersMovesBFirstThenAEachWithoutThePartAlongTheSide) {
    contact(kRa, 0.4f, 0.3f, -1.0f);
    std::vector<float> a_at_b_snap;
    c.answers[0x43EB60] = [&](const velora::platform::PcRaceCall& call) {
        if (a_at_b_snap.empty()) a_at_b_snap.push_back(c.memory.f32(a + 0x14));
        c.memory.putf(call.args[1] + 4, 5.0f);  // the ground lifts the car
        return 0u;
    };
    const std::size_t mark = c.calls.size();
    const GuestDiff diff = contact_diff(c);
    EXPECT_EQ(c.t.separate_4f8490(a, b, kRa, kRb, 0.25f), 1u);
    // b by g (1 - x) = (0.3, 0, 0.225) less its z part; a by -g x = (-0.1,
    // 0, -0.075) less its z part; each on the ground's height. Only x and y
    // of the two positions change (x as near as single steps give it).
    EXPECT_FLOAT_EQ(c.memory.f32(b + 0x14), 12.3f);
    EXPECT_FLOAT_EQ(c.memory.f32(a + 0x14), 9.9f);
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .f32(b + 0x14, c.memory.f32(b + 0x14))
                               .f32(b + 0x18, 5.0f)
                               .f32(a + 0x14, c.memory.f32(a + 0x14))
                               .f32(a + 0x18, 5.0f)));
    ASSERT_EQ(a_at_b_snap.size(), 1u);
    EXPECT_EQ(a_at_b_snap[0], 10.0f) << "a moves only after b is on the ground";
    const std::vector<u32> order = {0x43EB60, 0x4A2650, 0x43EB60, 0x4A2650};
    EXPECT_EQ(c.since(mark), order);
    EXPECT_EQ(c.calls[mark + 1].args[0], b);
    EXPECT_EQ(c.calls[mark + 3].args[0], a);
}

TEST_F(Separate, NoContactMovesNothingAndOnlyAsCornersPushTheOtherWay) {
    {
        const GuestDiff diff = contact_diff(c);
        EXPECT_EQ(c.t.separate_4f8490(a, b, kRa, kRb, 0.25f), 0u);
        EXPECT_TRUE(diff.wrote(GuestWrites()));
    }
    EXPECT_TRUE(c.calls.empty());
    // Only rb: g = V2 * -1 = (-0.4, 0, -0.3): b by g (1 - x) without z.
    contact(kRb, 0.4f, 0.3f, 1.0f);
    EXPECT_EQ(c.t.separate_4f8490(a, b, kRa, kRb, 0.25f), 1u);
    EXPECT_FLOAT_EQ(c.memory.f32(b + 0x14), 11.7f);
    EXPECT_FLOAT_EQ(c.memory.f32(a + 0x14), 10.1f);
}

TEST_F(Separate, WithBothRecordsTheDeeperContactPushesAndATieTakesBs) {
    // ra's contact is V1 (side direction -z), rb's is V2 (+z); x = 0.25.
    const struct {
        const char* name;
        float v1_x, v1_z, v2_x, v2_z;
        float b_x, a_x;
    } cases[] = {
        {"V1 deeper: g = V1", 0.4f, 0.3f, 0.2f, 0.1f, 12.3f, 9.9f},
        {"V2 deeper: g = -V2", 0.2f, 0.1f, 0.4f, 0.3f, 11.7f, 10.1f},
        {"equal lengths: g = -V2", 0.75f, 1.0f, 1.0f, 0.75f, 11.25f, 10.25f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        c.t.rec_clear_4f6b90(kRa);
        c.t.rec_clear_4f6b90(kRb);
        c.putv(a + 0x14, 10.0f, 0.0f, 20.0f);
        c.putv(b + 0x14, 12.0f, 0.0f, 20.0f);
        contact(kRa, k.v1_x, k.v1_z, -1.0f);
        contact(kRb, k.v2_x, k.v2_z, 1.0f);
        EXPECT_EQ(c.t.separate_4f8490(a, b, kRa, kRb, 0.25f), 1u);
        EXPECT_FLOAT_EQ(c.memory.f32(b + 0x14), k.b_x);
        EXPECT_FLOAT_EQ(c.memory.f32(a + 0x14), k.a_x);
        EXPECT_EQ(c.memory.f32(b + 0x1C), 20.0f);
        EXPECT_EQ(c.memory.f32(a + 0x1C), 20.0f);
    }
}

TEST_F(Separate, GroundTakenOrCarOffTheRoadKeepsThePosition) {
    c.ground_word = 1;
    c.answers[0x43EB60] = [&](const velora::platform::PcRaceCall& call) {
        c.memory.putf(call.args[1] + 4, 5.0f);
        c.memory.put32(call.args[4], 1);
        return 0u;
    };
    {
        const GuestDiff diff = contact_diff(c);
        c.t.snap_car(a);
        EXPECT_TRUE(diff.wrote(GuestWrites())) << "the ground taken: the height kept";
    }
    c.memory.put8(a + 4, 2);
    const std::size_t mark = c.calls.size();
    const GuestDiff diff = contact_diff(c);
    c.t.snap_car(a);
    c.t.replace_4f69f0(a);
    EXPECT_TRUE(diff.wrote(GuestWrites()));
    EXPECT_TRUE(c.since(mark).empty()) << "bit 1: neither snapped nor re-placed";
}

TEST_F(Separate, ReplaceTakesTheSectionsIndexAndHoldsOnlyForSide3BeyondEntry0) {
    const u32 table = 0x84C600;
    c.memory.put32(0x780228 + 4, table);
    c.memory.put16(table + 2 * 5, 77);
    c.memory.put32(a + 0x5C, 0);
    c.memory.put32(a + 0x60, 0);
    c.clear_sides(a);
    struct Row {
        u32 section, branch;
        std::uint16_t index;
        u32 route;
        u32 entry;
        std::uint16_t hold;
    } rows[] = {
        {0xFFFFFFFFu, 0, 0, 0, 0, 0},  // no section: index 0; side 3 in entry 0 holds nothing
        {5, 1, 77, 100, 1, 60},        // branch 1: its table; side 3 in entry 1 holds
    };
    for (const Row& r : rows) {
        c.memory.put16(a + 0x64, 1234);
        c.memory.put16(a + 0xB4E, 0);
        c.clear_sides(a);
        c.side(ContactCourse::record(a, 0, 0), r.entry, 3);
        c.section_word = r.section;
        c.ground_branch = r.branch;
        c.memory.put32(a + 560, 0xA5A5A5A5u);
        const GuestDiff diff = contact_diff(c);
        c.t.replace_4f69f0(a);
        // The ground's section word, the position index from it, the branch
        // and route where they change, the hold where side 3 lies beyond entry 0.
        GuestWrites w;
        w.u32(a + 560, r.section).u16(a + 0x64, r.index);
        if (r.branch != 0) w.u32(a + 0x5C, r.branch);
        if (r.route != 0) w.u32(a + 0x60, r.route);
        if (r.hold != 0) w.u16(a + 0xB4E, r.hold);
        EXPECT_TRUE(diff.wrote(w)) << r.entry;
    }
}

}  // namespace

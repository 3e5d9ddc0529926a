// The mission panel's badges, progress bars and score or time rows against
// the rival, and the lookup of the rival record.
#include <algorithm>

#include "navi_display_fixture.h"
#include "support/guest_ranges.h"

namespace {

using namespace navi_test;
using Strings = std::vector<std::string>;

// These tests build a mission block and a table of rival records in guest memory, then check what
// the mission panel draws and which record the rival lookup returns. The panel, mission_4bed13,
// takes its row type from the mission's kind and its rival from the lookup, rival_47da80. Setting
// the racer count to 1 is how the tests take the rival away, since the lookup needs at least two.
// Draws are compared as two lists, texts and the rest, each in drawing order.
constexpr u32 kMission = 0xAC0000, kRivals = 0xAD0000;

struct MissionRace : DisplayRace {
    // The panel reaches both blocks through pointers, at 0x83637C and 0x80FB00. 0x80FB2C is the
    // racer count, 0x64E190 the rival's index and 0x803710 the course length the bars are scaled
    // to.
    MissionRace() {
        block(kMission, 0x100);
        block(kRivals, 0x400);
        block(0x64E100, 0x100);
        memory.put8(0x836374, 1);
        memory.put32(0x83637C, kMission);
        memory.put32(0x80FB00, kRivals);
        memory.put32(0x80FB2C, 3);
        memory.put32(0x64E190, 1);  // rival record 1
        memory.put32(0x803710, 1000);
    }
    void kind(u32 k) { memory.put32(kMission + 0x20, k); }
};

// Records are 160 bytes apart, so index 3 is at 480. Zero is a valid index; only a negative one
// turns to the fallback, and a negative fallback gives record 0. Without a table, or with fewer
// than two racers, the result is 0.
TEST(NaviMission, TheRivalRecord) {
    const struct {
        const char* name;
        u32 table, count;
        s32 index, fallback;
        u32 want;
    } cases[] = {
        {"index 3", kRivals, 3, 3, 0, kRivals + 480},
        {"index 0 is a record of its own, not the fallback's", kRivals, 3, 0, 2, kRivals},
        {"two racers are enough", kRivals, 2, 1, 0, kRivals + 160},
        {"no table", 0, 3, 3, 0, 0},
        {"fewer than two racers", kRivals, 1, 3, 0, 0},
        {"a negative index takes the fallback record's", kRivals, 3, -1, 2, kRivals + 320},
        {"both negative: the first record", kRivals, 3, -1, -4, kRivals},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MissionRace r;
        r.memory.put32(0x80FB00, c.table);
        r.memory.put32(0x80FB2C, c.count);
        r.memory.put32(0x64E190, static_cast<u32>(c.index));
        // The fallback index comes from the word at offset 36 of the record that 0x80FB1C points
        // to. It is placed at 0x300, clear of the four records the cases can return.
        r.memory.put32(0x80FB1C, kRivals + 0x300);
        r.memory.put32(kRivals + 0x300 + 36, static_cast<u32>(c.fallback));
        N n = r.n();
        // A lookup: no guest byte changes.
        const auto diff = velora::test_support::GuestDiff::writable(r.memory);
        EXPECT_EQ(n.rival_47da80(), c.want);
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()));
    }
}

// Scores show seven digits and stop at 9999999, so 10000000 is cut to that. Times advance the last
// digit once every 6 units: 59 / 6 = 9.8 shows as 0010 and 119 / 6 = 19.8 as 0020. In a time row,
// style 13 is on the player's side until the rival's flag byte is set, then moves to the rival's.
TEST(NaviMission, ScoreAndTimeRowsAgainstTheRival) {
    const struct {
        const char* name;
        u32 kind, score, rival_score;
        std::uint8_t rival_flag;
        Strings texts;
        Strings others;
    } cases[] = {
        {"score", 2, 42, 10000000, 0, {"s1@73:0000042", "s1@103:9999999"},
         {"429530:2c004c", "429530:2c002f", "429530:2c011b", "429530:2c011c", "42d280:2c027b"}},
        {"time, the rival still running", 6, 59, 119, 0, {"s13@73:0010", "s1@103:0020"},
         {"429530:2c004c", "429530:2c002f", "429530:2c011b", "429530:2c011c", "42d280:2c019e", "42d280:2c019e",
          "42d280:2c027b"}},
        {"time, the rival flagged", 6, 59, 119, 1, {"s1@73:0010", "s13@103:0020"},
         {"429530:2c004c", "429530:2c002f", "429530:2c011b", "429530:2c011c", "42d280:2c019e", "42d280:2c019e",
          "42d280:2c027b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MissionRace r;
        r.kind(c.kind);
        r.memory.put32(0x836388, c.score);
        // The selected rival is record 1, hence the 160; within it 152 is the score or time, 116
        // the flag and 60 the distance.
        r.memory.put32(kRivals + 160 + 152, c.rival_score);
        r.memory.put8(kRivals + 160 + 116, c.rival_flag);
        r.memory.put32(kRivals + 160 + 60, 500);
        r.memory.put16(Race::car(0) + 0x260, 250);
        N n = r.n();
        // The panel ends with the rival labels: none in this race.
        EXPECT_TRUE(mission_4bed13(n, Race::car(0)));
        EXPECT_EQ(r.s.missing, 0u);
        EXPECT_EQ(texts(r.draws), c.texts);
        EXPECT_EQ(others(r.draws), c.others);
        EXPECT_EQ(r.draws[2].params[4], 90u);  // 500 of 1,000 on a 180-frame bar
        // The player's own bar follows the rival's: 250 of 1,000 gives 45.
        EXPECT_EQ(r.draws[3].params[4], 45u);
    }
}

// With no rival its bar is left out, so the player's moves up from draw 3 to draw 2. A course
// length of 0 doesn't suppress that bar: 250 divided by 0 has no integer value, and the x86
// conversion answers 0x80000000.
TEST(NaviMission, BadgesAndBarsWithoutARivalOrALength) {
    MissionRace r;
    r.kind(4);
    r.memory.put32(0x80FB2C, 1);     // no rival
    r.memory.put32(0x803710, 0);     // no course length
    r.memory.put32(0x7D33C0, 14);
    r.memory.put16(Race::car(0) + 0x260, 250);
    N n = r.n();
    mission_4bed13(n, Race::car(0));
    EXPECT_EQ(others(r.draws), (Strings{"429530:2c004c", "429530:2d0002", "429530:2c011c"}));
    EXPECT_EQ(r.draws[2].params[4], 0x80000000u);  // the conversion's indefinite
}

// The score row's style: marked (13) while the car's contact flags, its
// penalty count or its flag byte say so; the rows without a rival; the
// badge of each stage value.
TEST(NaviMission, ScoreStyleByTheCarsMarksAndRowsWithoutARival) {
    // Any one of the three marks is enough, and it changes the player's row alone; the rival's
    // keeps style 1. The penalty is a signed byte, so 0xFF is -1 and doesn't mark. 0x63 sets bits
    // 0, 1, 5 and 6, which the contact mask ignores, while 0x04 is in it.
    const struct {
        const char* name;
        u32 kind;
        std::uint8_t contact, penalty, flag;
        bool rival;
        Strings texts;
    } cases[] = {
        {"kind 3, unmarked", 3, 0, 0, 0, true, {"s1@73:0000042", "s1@103:0000007"}},
        {"a contact flag", 2, 0x04, 0, 0, true, {"s13@73:0000042", "s1@103:0000007"}},
        {"contact bits outside the mask", 2, 0x63, 0, 0, true, {"s1@73:0000042", "s1@103:0000007"}},
        {"a penalty", 2, 0, 1, 0, true, {"s13@73:0000042", "s1@103:0000007"}},
        {"a negative penalty", 2, 0, 0xFF, 0, true, {"s1@73:0000042", "s1@103:0000007"}},
        {"the flag byte", 3, 0, 0, 1, true, {"s13@73:0000042", "s1@103:0000007"}},
        {"score without a rival", 2, 0, 0, 0, false, {"s1@73:0000042"}},
        {"time without a rival", 6, 0, 0, 0, false, {"s1@73:0007"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MissionRace r;
        r.kind(c.kind);
        if (!c.rival) r.memory.put32(0x80FB2C, 1);
        r.memory.put32(0x836388, 42);
        r.memory.put32(kRivals + 160 + 152, 7);
        r.memory.put8(Race::car(0) + 0x244, c.contact);
        r.memory.put8(Race::car(0) + 0xDA4, c.penalty);
        r.memory.put8(Race::car(0) + 6, c.flag);
        N n = r.n();
        EXPECT_TRUE(mission_4bed13(n, Race::car(0)));
        EXPECT_EQ(texts(r.draws), c.texts);
    }
    // Under kind 4 the badge follows the stage value at 0x7D33C0. It is the second non-text draw,
    // right after 2c004c, hence the index 1 below.
    const std::pair<u32, const char*> badges[] = {
        {1, "429530:2c0118"}, {2, "429530:2c0119"}, {3, "429530:2c011a"}, {4, "429530:2d0001"}, {5, "429530:2c011c"}};
    for (const auto& [value, badge] : badges) {
        MissionRace r;
        r.kind(4);
        r.memory.put32(0x80FB2C, 1);
        r.memory.put32(0x7D33C0, value);
        N n = r.n();
        mission_4bed13(n, Race::car(0));
        ASSERT_GE(others(r.draws).size(), 2u);
        EXPECT_EQ(others(r.draws)[1], badge) << value;
    }
}

// Kinds 0 and 1 add the race position after the bars; kinds 4 and 5 show
// the bars alone.
TEST(NaviMission, ThePositionForKindsZeroAndOneOnly) {
    const auto drawn = [](u32 kind) {
        MissionRace r;
        r.kind(kind);
        r.memory.put32(0x80FB2C, 1);  // no rival
        N n = r.n();
        EXPECT_TRUE(mission_4bed13(n, Race::car(0))) << kind;
        Strings all = others(r.draws);
        // Texts go after the other draws whatever order the panel used, so the prefix comparison
        // below is over this combined list.
        for (const std::string& t : texts(r.draws)) all.push_back(t);
        return all;
    };
    const Strings bars = drawn(4);
    EXPECT_EQ(drawn(5), bars);
    for (const u32 kind : {0u, 1u}) {
        const Strings with = drawn(kind);
        // Shows that something was added, and also keeps std::equal in range: it reads as many
        // entries from with as bars holds.
        ASSERT_GT(with.size(), bars.size()) << kind;
        EXPECT_TRUE(std::equal(bars.begin(), bars.end(), with.begin())) << kind;
    }
}

}  // namespace

// Quest classes, numbers, objects and kinds over a hand-built course table
// and quest records, with the service dispatcher's rows and refusals.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "hud/navi_pub.h"
#include "hud/navi_quest.h"
#include "hud/navi_quest_rules.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using s8 = std::int8_t;

// Guest address of the course table. Records grow from its start at 120 bytes each and their value
// cells from +0x1000 at 16 bytes each, so 34 records fit (34 * 120 = 4080) before they would run
// into the cells.
constexpr std::uint32_t kTable = 0x900000;

struct Course {
    PcRaceMemory memory;
    // Backing storage for the mapped blocks. The map is handed raw pointers into the inner
    // vectors; growing the outer vector moves those vectors but leaves their heap buffers in
    // place, so earlier mappings stay valid. An inner vector must not be resized once mapped.
    std::vector<std::vector<std::uint8_t>> owned;
    std::uint32_t records = 0;
    void block(std::uint32_t guest, std::uint32_t length) {
        owned.emplace_back(length, 0);
        memory.map(guest, owned.back().data(), length);
    }
    Course() {
        block(0x635F00, 0x100);
        block(0x780000, 0x400);
        block(0x7D2D00, 0x800);
        block(0x7F1900, 0x1100);
        block(kTable, 0x2000);
        memory.put32(0x635F2C, 0xFFFFFFFF);  // nothing cached
        memory.put32(0x7D33BC, kTable);
        memory.put32(0x7D2DF4, 0x901F00);  // default slot: course value 99
        memory.put32(0x901F00, 99);
        for (std::uint32_t n = 0; n < 15; ++n) {
            // 0xFF and 41 are a class and a number that no case below expects, so a decision that
            // stores its result changes the record.
            memory.put8(record(n), 0xFF);
            memory.put32(record(n) + 4, 41);
        }
    }
    // Quest records are 68 bytes apart, one a level: the class byte at +0, the quest number at +4
    // and the signed result bytes from +0x38.
    static std::uint32_t record(std::uint32_t level) { return 0x7F2548 + 68 * level; }
    // A course record: stage id, its level and its course value.
    void stage(std::uint32_t id, std::uint32_t level, std::uint32_t value) {
        const std::uint32_t r = kTable + 120 * records;
        const std::uint32_t cell = kTable + 0x1000 + 16 * records;
        memory.put32(r + 4, id);
        memory.put32(r + 8, level);
        memory.put32(r + 20, cell);
        memory.put32(cell, value);
        // The count the lookups see is raised last, once the record and its cell are filled in.
        // Records are only appended, so a test can find its first record at kTable itself.
        memory.put32(0x7D33C4, ++records);
    }
    void results(std::uint32_t level, std::initializer_list<s8> bytes) {
        std::uint32_t i = 0;
        for (s8 b : bytes) memory.put8(record(level) + 0x38 + i++, static_cast<std::uint8_t>(b));
    }
};

// The rows show where each level looks: level 2 at record 1's results, level 3 at record 2's class
// and results, level 4 at record 3's. With clear results the class goes one above that record's
// class, and set bytes hold it back.
TEST(NaviQuest, ClassDecisionByLevel) {
    struct Case {
        const char* what;
        std::uint32_t level, stage;
        std::uint8_t r2_class, r3_class;
        std::array<s8, 5> r1, r2;
        // Five signed bytes matter in records 1 and 2, six in record 3. The sign counts: 1 + 2 in
        // the first five against -3 in the sixth still gives class 3, as six zeros do.
        std::array<s8, 6> r3;
        std::uint8_t want_class;
        std::uint32_t want_number;
    };
    // Course value 20 of every stage: u' = 5.
    const Case cases[] = {
        {"level 2, all zero", 2, 6, 0, 0, {}, {}, {}, 1, 18},
        {"level 2, record 1 set", 2, 6, 0, 0, {0, 0, 0, 0, 1}, {}, {}, 0, 5},
        {"level 3, record 2 class 0, clear", 3, 10, 0, 0, {}, {}, {}, 1, 26},
        {"level 3, record 2 class 0, a byte set", 3, 10, 0, 0, {}, {0, 0, 1, 0, 0}, {}, 0, 5},
        {"level 3, record 2 class 1, clear", 3, 10, 1, 0, {}, {}, {}, 2, 31},
        {"level 3, record 2 class 1, fifth byte set", 3, 10, 1, 0, {}, {0, 0, 0, 0, 1}, {}, 1, 26},
        {"level 4, class 2, sum 3 and -3", 4, 12, 0, 2, {}, {}, {1, 2, 0, 0, 0, -3}, 3, 38},
        {"level 4, class 2, sum 0, +3D 5", 4, 12, 0, 2, {}, {}, {0, 0, 0, 0, 0, 5}, 2, 33},
        {"level 4, class 2, sum 1, +3D 5", 4, 12, 0, 2, {}, {}, {0, 0, 0, 1, 0, 5}, 0, 5},
        {"level 4, class 1, sum 0", 4, 12, 0, 1, {}, {}, {}, 2, 33},
        {"level 4, class 1, fifth byte set", 4, 12, 0, 1, {}, {}, {0, 0, 0, 0, 1, 0}, 1, 28},
        {"level 4, class 0, clear", 4, 12, 0, 0, {}, {}, {}, 1, 28},
        {"level 4, class 0xFF is negative", 4, 12, 0, 0xFF, {}, {}, {}, 1, 28},
        {"level 5", 5, 12, 0, 0, {}, {}, {}, 0, 5},
        {"level 2, stage 2 of class 1", 2, 2, 0, 0, {}, {}, {}, 1, 5},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case, since a call leaves both a decided class and a cached
        // stage behind.
        Course k;
        k.stage(c.stage, c.level, 20);
        k.memory.put8(Course::record(2), c.r2_class);
        k.memory.put8(Course::record(3), c.r3_class);
        k.results(1, {c.r1[0], c.r1[1], c.r1[2], c.r1[3], c.r1[4]});
        k.results(2, {c.r2[0], c.r2[1], c.r2[2], c.r2[3], c.r2[4]});
        k.results(3, {c.r3[0], c.r3[1], c.r3[2], c.r3[3], c.r3[4], c.r3[5]});
        // These three bytes lie between the class byte and the number at +4. Filled with a
        // pattern, they reveal a class stored wider than one byte, because the expected writes
        // below name only the byte.
        for (std::uint32_t i = 1; i < 4; ++i) k.memory.put8(Course::record(c.level) + i, 0xA5);  // beside the class
        // The level's quest record takes the class and the number; the
        // level lookup caches the stage.
        velora::test_support::GuestWrites decided;
        // The comparison is by changed bytes, so storing a value already there must not be
        // expected. At level 2, for instance, record 2 already holds class 0 from the setup, and a
        // decision for class 0 leaves no trace.
        if (k.memory.u8(Course::record(c.level)) != c.want_class) decided.u8(Course::record(c.level), c.want_class);
        decided.u32(Course::record(c.level) + 4, c.want_number);
        decided.u32(0x635F2C, c.stage).u32(0x635F30, c.level);
        // Taken after all the setup and right before the call; otherwise the setup's own writes
        // would count as the function's.
        const auto diff = velora::test_support::GuestDiff::writable(k.memory);
        EXPECT_EQ(navi::special_quest_45c2c0(k.memory, c.stage), c.want_number) << c.what;
        EXPECT_TRUE(diff.wrote(decided)) << c.what;
    }
}

// A class's quest on a stage: class 1 on the low (3-5) and middle (6-9)
// stages, classes 1 and 2 on the middle and high (10-14) ones with their
// own offsets, class 3 on the high ones; elsewhere the course value (less
// 15 above 14). Each band tried at both its ends and just outside.
TEST(NaviQuest, TheQuestOfAClassByStageBand) {
    // Hides the fixture of the same name inside this test. The band rule asks its source for
    // nothing but course(stage), so a fixed value can stand in for the guest memory.
    struct Course {
        std::uint32_t value;
        std::uint32_t course(std::uint32_t) const { return value; }
    };
    // The offsets behind the numbers: class 1 gives stage + 12 up to stage 9 and stage + 16 from
    // 10 (9 gives 21, 10 gives 26); class 2 gives stage + 16, then stage + 21; class 3 gives stage
    // + 26, so 14 gives 40.
    const struct Row {
        std::uint32_t stage;
        std::uint32_t want[4];  // classes 0 to 3, over a course value of 42 (27 once less 15)
    } rows[] = {
        {2, {27, 27, 27, 27}},   {3, {27, 15, 27, 27}},   {5, {27, 17, 27, 27}},   {6, {27, 18, 22, 27}},
        {9, {27, 21, 25, 27}},   {10, {27, 26, 31, 36}},  {14, {27, 30, 35, 40}},  {15, {27, 27, 27, 27}},
    };
    Course k{42};
    for (const Row& r : rows)
        for (std::uint8_t cls = 0; cls < 4; ++cls)
            EXPECT_EQ(navi::quest_of_class_45c160(k, r.stage, cls), r.want[cls]) << r.stage << " " << int(cls);
    Course low{14};  // 14 is not above 14: kept
    EXPECT_EQ(navi::quest_of_class_45c160(low, 2, 1), 14u);
}

TEST(NaviQuest, ObjectsAndKindsByPresetAndCourseValue) {
    struct Case {
        const char* what;
        std::uint32_t stage, level, value, preset;
        std::uint32_t object, kind;
    };
    // The kind follows the quest number, not the class byte: at level 5 the class is 0, yet course
    // value 30 gives 30 - 15 = quest 15 and kind 1. An object may also come with kind 0, as course
    // value 16 (quest 1) shows.
    const Case cases[] = {
        {"quest 18, preset 0", 6, 2, 20, 0, 0x5B0018, 1},
        {"quest 18, preset 1", 6, 2, 20, 1, 0x5AFEE8, 1},
        {"level 5 with course value 16", 6, 5, 16, 0, 0x5AFDF8, 0},
        {"level 5 with course value 20", 6, 5, 20, 0, 0, 0},
        {"level 5 with course value 16, preset 2", 6, 5, 16, 2, 0, 0},
        {"course value 30 gives quest 15", 6, 5, 30, 0, 0x5B0028, 1},
        {"course value 14 keeps u' 14", 6, 5, 14, 0, 0, 0},
        {"quest 40 (class 3, stage 14)", 14, 4, 20, 0, 0x5AFF08, 3},
        {"quest 38 with preset 3 (shares table B's record)", 12, 4, 20, 3, 0x5AFE58, 3},
        {"u' of 50 is past every table", 6, 5, 65, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Course k;
        k.stage(c.stage, c.level, c.value);
        k.memory.put32(0x78024C, c.preset);
        // Class 3 then turns stage 14 into 26 + 14 = 40 and stage 12 into 38.
        if (c.level == 4) k.memory.put8(Course::record(3), 2);  // record 3 class 2, all clear: class 3
        EXPECT_EQ(navi::quest_object_45c470(k.memory, c.stage), c.object) << c.what;
        // Runs on the memory the object query has just changed, so it also covers a kind asked for
        // after the class is decided.
        EXPECT_EQ(navi::quest_kind_45c7e0(k.memory, c.stage), c.kind) << c.what;
    }
}

TEST(NaviQuest, LaterQueriesKeepTheClassAndTheCacheAndDefaultSlotServe) {
    Course k;
    k.stage(6, 2, 20);
    k.stage(7, 2, 20);
    // This first query decides level 2's class as 1; the rest of the test relies on that byte
    // staying. Quest 18 is stage 6 + 12.
    EXPECT_EQ(navi::quest_object_45c470(k.memory, 6), 0x5B0018u);
    // Result bytes that would decide class 0 now change nothing.
    k.results(0, {1});
    const auto later = velora::test_support::GuestDiff::writable(k.memory);
    EXPECT_EQ(navi::quest_kind_45c7e0(k.memory, 7), 1u);
    // The number of stage 7 in level 2's record, its class byte kept; the
    // cache takes stage 7 (its level, 2, the cached one already).
    EXPECT_TRUE(later.wrote(velora::test_support::GuestWrites().u32(Course::record(2) + 4, 19).u32(0x635F2C, 7)));
    // The cache answers before the table.
    k.memory.put32(0x635F30, 3);
    // The table still says level 2 for stage 7, so an answer of 3 can only come from the cached
    // pair.
    EXPECT_EQ(navi::level_44c940(k.memory, 7), 3u);
    // No records: level 0 and the default slot's course value.
    Course empty;
    EXPECT_EQ(navi::level_44c940(empty.memory, 5), 0u);
    EXPECT_EQ(navi::unique_44dc50(empty.memory, 5), 99u);
}

TEST(NaviService, RowsAndRefusals) {
    struct Case {
        const char* what;
        bool map;
        std::uint32_t x86;
        std::vector<std::uint32_t> args;
        std::uint32_t earlier;  // fault recorded before the call
        bool ok;
        std::uint32_t result, missing;
    };
    // Message results are a base plus the stage. The same service, 0x45E000, uses base 0x8426 for
    // stage 6 at level 2 and 0x841A for stage 9 at level 5, which is why both stages are set up
    // below.
    const Case cases[] = {
        {"object", true, 0x45C470, {6}, 0, true, 0x5B0018, 0},
        {"kind", true, 0x45C7E0, {6}, 0, true, 1, 0},
        {"message 45DFB0", true, 0x45DFB0, {6}, 0, true, 6 + 0x844F, 0},
        {"message 45E000", true, 0x45E000, {6}, 0, true, 6 + 0x8426, 0},
        {"message of an undecided stage", true, 0x45E000, {9}, 0, true, 9 + 0x841A, 0},
        {"record without best records", true, 0x47FBD0, {0, 0, 1}, 0, true, 0, 0},
        {"record with two arguments", true, 0x47FBD0, {0, 0}, 0, false, 0, 0x47FBD0},
        {"message without argument", true, 0x45DFB0, {}, 0, false, 0, 0x45DFB0},
        {"unknown address", true, 0x45C471, {6}, 0, false, 0, 0x45C471},
        {"refusal overwrites an earlier fault", true, 0x45C471, {6}, 0x4BA9F0, false, 0, 0x45C471},
        {"no map", false, 0x45C470, {6}, 0, false, 0, 0x45C470},
    };
    for (const Case& c : cases) {
        Course k;
        // The record service reads its base pointers here. Mapped but zero, they mean there are no
        // best records, which is a successful answer of 0 and not an unmapped read.
        k.block(0x813700, 0x100);
        k.stage(6, 2, 20);
        k.stage(9, 5, 20);
        NaviPubServices s;
        s.memory = c.map ? &k.memory : nullptr;
        // A refused call replaces this value with the address asked for, whereas a failed read,
        // tested next, leaves a nonzero one alone.
        s.missing = c.earlier;
        std::uint32_t result = 0;
        EXPECT_EQ(navi_service(s, c.x86, c.args.data(), c.args.size(), result), c.ok) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(s.missing, c.missing) << c.what;
    }
}

TEST(NaviService, UnmappedReadsRecordTheAddressAndKeepAnEarlierFault) {
    for (const std::uint32_t earlier : {0u, 0x4BA9F0u}) {
        Course k;
        k.stage(6, 2, 20);
        // Must follow stage(), which fills this pointer in the first record. No block covers the
        // new address, so the lookup finds the stage and fails only when it fetches the course
        // value.
        k.memory.put32(kTable + 20, 0xE0000000);  // the course value's slot points nowhere
        NaviPubServices s;
        s.memory = &k.memory;
        s.missing = earlier;
        // A value neither call should produce: it must still be 7 after both failures, so a failed
        // query leaves its output untouched.
        std::uint32_t result = 7;
        const std::uint32_t args[] = {6};
        EXPECT_FALSE(navi_service(s, 0x45C470, args, 1, result));
        EXPECT_EQ(s.unmapped, 0xE0000000u);
        EXPECT_EQ(s.missing, earlier == 0 ? 0x45C470u : earlier);
        // Both fields go back to their starting state, so that the direct wrapper has to record
        // the fault itself and cannot pass on what the dispatcher left.
        s.unmapped = 0;
        s.missing = earlier;
        EXPECT_FALSE(navi_quest_object_45c470(s, 6, result));
        EXPECT_EQ(s.unmapped, 0xE0000000u);
        EXPECT_EQ(s.missing, earlier == 0 ? 0x45C470u : earlier);
        EXPECT_EQ(result, 7u);
    }
    NaviPubServices none;
    none.missing = 0x4BA9F0;  // without a map the wrapper's own address overwrites
    std::uint32_t result = 0;
    EXPECT_FALSE(navi_quest_object_45c470(none, 6, result));
    EXPECT_EQ(none.missing, 0x45C470u);
}

}  // namespace

namespace {

TEST(NaviRank45a2b0, TableOutsideLanStateCallbackInsideIt) {
    struct Answer {
        bool ok;
        unsigned rank;
    };
    // Adds the car number to the rank, so the result proves that the right car was passed. It sets
    // the rank even when it reports failure, which lets the last case check that such a rank is
    // dropped.
    auto callback = [](void* user, std::uint8_t car, unsigned& rank) {
        const auto* a = static_cast<const Answer*>(user);
        rank = a->rank + car;
        return a->ok;
    };
    struct Case {
        const char* what;
        std::uint32_t state, variant;
        bool has_callback, callback_ok;
        bool ok;
        std::uint32_t rank, missing;
    };
    // The first row has a working callback and still expects the table's 0x44, so the state is
    // what selects the source. In state 16, variant 5 needs no callback, and for car 4 the
    // callback's 0x1F4 is cut to 0xF4.
    const Case cases[] = {
        {"state 13 reads the table", 13, 3, true, true, true, 0x44, 0},
        {"state 16, variant 5: rank 0", 16, 5, false, false, true, 0, 0},
        {"state 16, variant 3: the callback's low byte", 16, 3, true, true, true, (0x1F0 + 4) & 0xFF, 0},
        {"state 16, variant 4 without a callback", 16, 4, false, false, false, 0x77, 0x45A2D6},
        {"state 16, variant 3, the callback fails", 16, 3, true, false, false, 0x77, 0x45A2D6},
    };
    for (const Case& c : cases) {
        PcRaceMemory memory;
        std::vector<std::uint8_t> race(0x400, 0), ranks(0x10, 0);
        memory.map(0x780000, race.data(), race.size());
        memory.map(0x7DF118, ranks.data(), ranks.size());
        memory.put32(0x78026C, c.state);
        memory.put32(0x780258, c.variant);
        // One byte a car, and only car 4's is set; reading another car's entry would give 0.
        memory.put8(0x7DF118 + 4, 0x44);
        Answer answer{c.callback_ok, 0x1F0};
        NaviPubServices s;
        s.memory = &memory;
        if (c.has_callback) {
            s.rank = callback;
            // The callback gets this pointer back as its user argument, so the answer has to
            // outlive the call below.
            s.rank_user = &answer;
        }
        // Stays 0x77 when the query fails, whether the callback is absent or returns false; both
        // report the same missing address.
        std::uint32_t rank = 0x77;
        EXPECT_EQ(navi::rank_45a2b0(s, memory, 4, rank), c.ok) << c.what;
        EXPECT_EQ(rank, c.rank) << c.what;
        EXPECT_EQ(s.missing, c.missing) << c.what;
    }
}

}  // namespace

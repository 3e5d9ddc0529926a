// The course events' own steps: the traffic appearance block kept aside and
// put back, the record preparation, the placement lists and the held
// traffic cars, the booking into the course records, the voice lines and
// reactions, and the placement marks.
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <set>
#include <string>
#include <vector>

#include "request_frame_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace rf;
using rm::kManager;

// Routines of this file.
constexpr std::uint32_t kSave = 0x4EFDB0, kRestore = 0x4EFED0, kClearBlock = 0x4FF130, kPrepare = 0x5053A0,
                        kChain = 0x4FBB30, kClear = 0x4FBB80, kSpawn = 0x4FBBB0, kInstall = 0x4FBFC0,
                        kPass = 0x4FC0B0, kResample = 0x4FC240, kRelease = 0x4FC310, kCourseGrade = 0x4FF490,
                        kBookF = 0x4FFC40, kAnnounceF = 0x521420, kGradeVoice = 0x5217E0, kReaction = 0x521890,
                        kMarks = 0x521270;
// Services.
constexpr std::uint32_t kVoice = 0x45BD30, kDestructing = 0x440370, kSampler = 0x470240,
                        kRobotPrepare = 0x487DD0, kRobotAnimation = 0x487D60;
// Game words.
constexpr std::uint32_t kBlock = 0x84BD08, kBackup = 0x84C8E8, kSpecial = 0x6A5DC4, kSpecialDefault = 0x6A5DDC;
// The slot words are indexed by slot number, so the first slot's own data sits at base plus first
// index times the stride: one flag byte per slot, and a 60-byte work whose first word points to
// the car.
constexpr std::uint32_t kFirstSlot = 0x680AD4, kSlotCount = 0x680AD8, kSlotFlags = 0x79FB50, kSlotWorks = 0x799D18;
// Two positions in the voice line queue. Dropping the waiting lines means setting the read
// position to the write position, without touching the lines.
constexpr std::uint32_t kQueueWrite = 0x7F1994, kQueueRead = 0x7F1C64;
constexpr std::uint32_t kList = 0x00960000, kCars = 0x00970000;
// Offsets inside the manager object. They become guest addresses through rm::field, or are read
// and written with field and set_field.
constexpr std::uint32_t kPlacementBase = 0x7634, kPlacementIndex = 0x7638, kResampled = 0x7640, kPaired = 0x7654;

class CourseEventStepsTest : public RequestFrameTest {
protected:
    // State of the module's random generator. The module holds a pointer to this member, so a test
    // can read it afterwards to see how many numbers were drawn.
    std::uint32_t seed = 0x1234;
    void SetUp() override {
        RequestFrameTest::SetUp();
        for (const std::uint32_t a : {kBook, kPlacementClear, kPlacementInstall, kPlacementPass, kHeldSpeed,
                                      kHeldRelease, kAnnounce, kVoiceGrade, kReact, kPlacementMarks})
            f.drop_stand_in(a);
        // One block holds both the appearance block and its backup, so a save and a restore stay
        // inside mapped memory.
        f.block(0x84B000, 0x2000);
        f.block(0x6A5000, 0x1000);
        f.block(0x680A00, 0x100);
        f.block(0x799E00, 0x200);  // the slot works past the fixture's block
        f.block(0x85B300, 0x100);
        f.block(0x7F1900, 0x400);
        f.block(kList, 0x1000);
        // Room for eight cars of 0x1000 bytes, the stride that car() uses.
        f.block(kCars, 0x8000);
        f.module.rand_seed = &seed;
        for (const std::uint32_t a : {kVoice, kSampler, kRobotPrepare, kRobotAnimation}) f.stand_in(a, 0);
        f.stand_in(kDestructing, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            return destructing.count(c.args[0]) != 0 ? 1u : 0u;
        });
    }
    // The numbers are those passed to the service, which are the traffic slot index plus 8: slot 7
    // is asked about as 15.
    std::set<std::uint32_t> destructing;  // event slot numbers being destroyed

    // An entry is 20 bytes: the done word at 0, a signed 16-bit road point at 8, a flag byte at
    // 10, a mark byte at 12 and a mark word at 16.
    std::uint32_t entry(std::uint32_t j) const { return kList + 20 * j; }
    // Builds a list from road points. The done words start as 0xAAAA, so an install that failed to
    // clear one would show.
    void entries(const std::vector<std::int16_t>& points) {
        for (std::uint32_t j = 0; j < points.size(); ++j) {
            f.put32(entry(j), 0xAAAA);
            f.memory.put16(entry(j) + 8, static_cast<std::uint16_t>(points[j]));
        }
        // A road point of -1 ends the list. Without it a walk would go on into whatever the memory
        // after the last entry holds.
        f.memory.put16(entry(static_cast<std::uint32_t>(points.size())) + 8, 0xFFFF);
    }
    // Traffic slots from index 5 on; each a car of its own.
    std::uint32_t car(std::uint32_t i) const { return kCars + 0x1000 * i; }
    // Fills the slot tables in step: slot 5 + i gets the flag byte, a pointer to car(i), and the
    // second value as that car's flag word at 0xC5C.
    void slots(const std::vector<std::pair<std::uint8_t, std::uint32_t>>& flags_and_car_flags) {
        f.put32(kFirstSlot, 5);
        f.put32(kSlotCount, static_cast<std::uint32_t>(flags_and_car_flags.size()));
        for (std::uint32_t i = 0; i < flags_and_car_flags.size(); ++i) {
            f.put8(kSlotFlags + 5 + i, flags_and_car_flags[i].first);
            f.put32(kSlotWorks + 60 * (5 + i), car(i));
            f.put32(car(i) + 0xC5C, flags_and_car_flags[i].second);
        }
    }
    // The first argument of each voice call is the phrase number; the order is that of the calls.
    std::vector<std::uint32_t> voices() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls_to(kVoice)) out.push_back(c.args[0]);
        return out;
    }
};

// ---- Traffic appearance -----------------------------------------------------------

TEST_F(CourseEventStepsTest, AppearanceBlockKeptAsideAndPutBack) {
    // Distinct values per word, so a word copied to the wrong place or left out would be seen.
    for (std::uint32_t i = 0; i < 24; ++i) f.put32(kBlock + 4 * i, 0x100 + i);
    f.memory.put16(kBlock + 12, 0xFFFF);  // the end mark after one entry: the words after it are copied all the same
    // The removed count is the number of argument bytes the routine itself takes off the stack. 0
    // means the caller cleans up, as here; a routine that removes its own arguments reports 4 for
    // each.
    EXPECT_EQ(f.run(kSave, 0, {0}).removed, 0u);
    for (std::uint32_t i = 0; i < 24; ++i) f.put32(kBlock + 4 * i, 0xEE);  // the event's sections installed
    EXPECT_EQ(f.run(kRestore, 0, {0}).removed, 0u);
    // Word 3 is the one whose low half was overwritten at offset 12. Its high half was already 0,
    // so it reads 0xFFFF instead of 0x103.
    for (std::uint32_t i = 0; i < 24; ++i) EXPECT_EQ(f.u32(kBlock + 4 * i), i == 3 ? 0xFFFFu : 0x100 + i) << i;
    // The last of the 24 words, 0x100 + 23, shows that the copy into the backup ran to the end.
    EXPECT_EQ(f.u32(kBackup + 4 * 23), 0x117u);
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(CourseEventStepsTest, AppearanceFlagsOtherThanZero) {
    for (std::uint32_t i = 0; i < 6; ++i) f.put32(kSpecialDefault + 4 * i, 0x50 + i);
    f.put32(kBlock, 7);
    // The snapshot is compared with later memory, so an empty set of expected writes demands that
    // no writable byte changed. This also catches stray writes that single-word checks would miss.
    const auto saved = test_support::GuestDiff::writable(f.memory);
    f.run(kSave, 0, {1});
    EXPECT_TRUE(saved.wrote(test_support::GuestWrites())) << "a save with a flag changes nothing";
    // The backup now differs from the block, which still holds 7. If the restore with flag 2
    // copied the block as well, the 9 would appear as an unexpected write.
    f.put32(kBackup, 9);
    const auto restored = test_support::GuestDiff::writable(f.memory);
    f.run(kRestore, 0, {2});
    // The special words from their defaults; the section block is left.
    test_support::GuestWrites wr;
    for (std::uint32_t i = 0; i < 6; ++i) wr.u32(kSpecial + 4 * i, 0x50 + i);
    EXPECT_TRUE(restored.wrote(wr));
    f.run(kRestore, 0, {0});
    EXPECT_EQ(f.u32(kBlock), 9u) << "a restore without a save copies what the backup held";
}

// ---- Record preparation ---------------------------------------------------------------

TEST_F(CourseEventStepsTest, ResultBlockCleared) {
    const std::uint32_t r = kEvents;
    // The multiplier runs from 1 to 15, so none of the 29 words is zero and each cleared word
    // counts as a change.
    for (std::uint32_t i = 0; i < 29; ++i) f.put32(r + 4 * i, 0x11111111 * (i % 15 + 1));
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const TranslatedFixture::Result out = f.run(kClearBlock, 0, {r + 0x20, 1});
    EXPECT_EQ(out.removed, 8u);
    // The return value is a position 24 bytes into the block, although the clearing goes on to 56
    // bytes. The test pins it because a caller may see the register.
    EXPECT_EQ(out.eax, r + 0x20 + 24);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(r + 0x20, std::vector<std::uint8_t>(0x58 - 0x20, 0))));
}

// Adds the read-only data the preparation depends on: the case bytes that map a kind to a branch,
// and the float constants for the bands.
class RecordPreparationTest : public CourseEventStepsTest {
protected:
    void SetUp() override {
        CourseEventStepsTest::SetUp();
        // The kind cases of kinds 5..24 in the game's code: 0, 1, 2, 3, 4,
        // 5, 6, 0, 0, ...; kind 24's byte is bad data.
        std::vector<std::uint8_t> cases(0x100, 0);
        // The byte for kind k is at k - 5. Kinds 5 to 11 take cases 0 to 6 in turn and later ones
        // take case 0: kind 9 gives 4, kind 16 gives 0.
        for (std::uint32_t k = 5; k <= 24; ++k) cases[k - 5] = static_cast<std::uint8_t>(k <= 11 ? k - 5 : 0);
        cases[24 - 5] = 7;
        f.image(0x5054F8, cases);
        f.image32(0x628064, {f32(0.25f), 0, f32(1.0f)});
        f.image32(0x628088, {f32(0.4f)});
        f.image32(0x6282A0, {f32(0.8f)});
    }
};

TEST_F(RecordPreparationTest, BandsFlagsAndPenaltyRatesByKind) {
    // One row is one preparation. The float a is expected in the two words at 0x10 and 0x14, b in
    // those at 0x18 and 0x1C, and rates is the address stored in the kind record.
    struct Case {
        std::uint32_t kind, variant;
        std::uint32_t band;  // 0xFF: not written
        float a, b;
        std::uint32_t flag, rates;
    };
    const float z1 = 0.25f, z2 = 1.0f, z3 = 0.4f, z4 = 0.8f;
    // The rates address is 0x6AF9D0 plus 24 times an entry number. That number is twice the kind,
    // plus 1 for a nonzero variant in some kinds: kind 6 with variant 2 gives 13, but kind 16 with
    // variant 2 stays at 32. In the last row the product passes 32 bits, and unsigned arithmetic
    // leaves 0xF06AF9E8.
    const Case cases[] = {
        {2, 1, 0, 0.0f, 0.0f, 0, 0x6AFA30},                   // below 5: case 6; entry 4, not 5
        {5, 0, 2, 0.0f, z1, 0, 0x6AFAC0},                     // case 0
        {5, 3, 0xFF, 0, 0, 0, 0x6AFAC0},                      // case 0, another variant: the rates only
        {10, 1, 0xFF, 0, 0, 0, 0x6AF9D0 + 24 * 21},          // case 5: no band
        {6, 2, 0xFF, 0, 0, 1, 0x6AF9D0 + 24 * 13},            // case 1 with variant 2 raises the flag
        {6, 1, 0xFF, 0, 0, 0, 0x6AF9D0 + 24 * 13},            // case 1 otherwise
        {7, 3, 8, 0.0f, z2, 0, 0x6AF9D0 + 24 * 15},           // case 2; v = 1
        {8, 0, 0xFF, 0, 0, 1, 0x6AF9D0 + 24 * 16},            // case 3
        {9, 0, 9, 0.0f, z2, 0, 0x6AF9D0 + 24 * 18},           // case 4
        {11, 0, 0, 0.0f, 0.0f, 0, 0x6AF9D0 + 24 * 22},        // case 6
        {16, 2, 4, z3, z4, 0, 0x6AFCD0},                      // case 0, variant 2; kind 16: entry 32
        {25, 0, 0, 0.0f, 0.0f, 0, 0x6AF9D0 + 24 * 50},        // outside 5..24: case 6
        // The script's kind word past half the range: the entry wraps.
        {0x55000000, 1, 0, 0.0f, 0.0f, 0, 0x6AF9D0u + 24u * (2u * 0x55000000u + 1u)},
    };
    for (const Case& c : cases) {
        const std::uint32_t kr = kind_record(0, c.kind, c.variant);
        const std::uint32_t r = event(0, 100, 200, kr);
        // A pattern the routine would not produce, so words it leaves alone can be told from words
        // it sets to 0.
        for (std::uint32_t o = 0x0C; o < 0x20; o += 4) f.put32(r + o, 0xCDCDCDCD);
        // Cleared for each row, otherwise a flag raised by an earlier kind would carry over into
        // the next check.
        set_field(0xD8, 0);
        const TranslatedFixture::Result out = f.run(kPrepare, kManager, {r});
        const std::string at = "kind " + std::to_string(c.kind) + " variant " + std::to_string(c.variant);
        EXPECT_EQ(out.removed, 4u);
        EXPECT_EQ(f.u32(kr + 0x0C), c.rates) << at;
        EXPECT_EQ(field(0xD8), c.flag) << at;
        // Rows without a band must leave the five words from 0x0C to 0x1F untouched, though the
        // rates address and the flag were still checked above.
        if (c.band == 0xFF) {
            for (std::uint32_t o = 0x0C; o < 0x20; o += 4) EXPECT_EQ(f.u32(r + o), 0xCDCDCDCDu) << at;
            continue;
        }
        EXPECT_EQ(f.u32(r + 0x0C), c.band) << at;
        EXPECT_EQ(f.memory.f32(r + 0x10), c.a) << at;
        EXPECT_EQ(f.memory.f32(r + 0x14), c.a) << at;
        EXPECT_EQ(f.memory.f32(r + 0x18), c.b) << at;
        EXPECT_EQ(f.memory.f32(r + 0x1C), c.b) << at;
    }
    // Case 0's other variants and case 5.
    const std::uint32_t kr = kind_record(1, 5, 1), r = event(1, 0, 10, kr);
    f.run(kPrepare, kManager, {r});
    EXPECT_EQ(f.u32(r + 0x0C), 3u);
    EXPECT_EQ(f.memory.f32(r + 0x10), 0.25f);
    EXPECT_EQ(f.memory.f32(r + 0x18), 1.0f);
    // The variant is the second word of the kind record and the kind is the first, so the same
    // event can be prepared again after changing just one of them.
    f.put32(kr + 4, 2);
    f.run(kPrepare, kManager, {r});
    EXPECT_EQ(f.u32(r + 0x0C), 4u);
    EXPECT_EQ(f.memory.f32(r + 0x14), 0.4f);
    EXPECT_EQ(f.memory.f32(r + 0x1C), 0.8f);
    f.put32(kr, 10);
    f.put32(r + 0x0C, 0x77);
    f.run(kPrepare, kManager, {r});
    EXPECT_EQ(f.u32(r + 0x0C), 0x77u) << "case 5 writes no band";
}

TEST_F(RecordPreparationTest, NoKindRecordAndBadCaseByte) {
    // An event whose kind record pointer is 0 is left as it was, over its full 116 bytes.
    const std::uint32_t r = event(0, 1, 2, 0);
    const std::vector<std::uint8_t> before = f.read(r, 116);
    f.run(kPrepare, kManager, {r});
    EXPECT_EQ(f.read(r, 116), before);
    const std::uint32_t kr = kind_record(0, 24, 0);
    // Offset 0x58 of the event holds the kind record pointer, which is now nonzero and lets the
    // preparation reach the case lookup.
    f.put32(r + 0x58, kr);
    try {
        f.run(kPrepare, kManager, {r});
        FAIL() << "a case byte above 6 is bad game data";
    } catch (const std::exception& e) {
        // The message is checked too, so that another failure, such as an access to unmapped
        // memory, does not pass for the expected one.
        EXPECT_NE(std::string(e.what()).find("jump table index"), std::string::npos) << e.what();
    }
}

// ---- Placement lists and held cars ------------------------------------------------------

TEST_F(CourseEventStepsTest, InstallClearsDoneWordsToTheEnd) {
    entries({10, 20, 30});
    // 0x7F sets the seven lower bits and leaves the sign bit clear. The end test looks at the sign
    // of the byte, not at whether it is zero.
    f.put8(entry(1) + 10, 0x7F);  // other flag bits do not end the list
    set_field(kPlacementIndex, 7);
    set_field(kResampled, 1);
    // A guard value: if the flag were cleared with a write wider than one word, this word would
    // turn up in the comparison.
    set_field(kResampled + 4, 0x5A5A5A5A);  // the word after the flag
    const auto installed = test_support::GuestDiff::writable(f.memory);
    // The second argument is the road point base. It is -10 here, to show that a negative base is
    // stored unchanged.
    EXPECT_EQ(f.run(kInstall, kManager, {kList, 0xFFFFFFF6}).removed, 8u);
    // The list, its base, the index and the resampled flag; each entry's
    // done word up to the end: the entries' other words kept.
    test_support::GuestWrites wr;
    wr.u32(rm::field(kActivePlacements), kList).u32(rm::field(kPlacementBase), 0xFFFFFFF6u);
    wr.u32(rm::field(kPlacementIndex), 0).u32(rm::field(kResampled), 0);
    for (std::uint32_t j = 0; j < 3; ++j) wr.u32(entry(j), 0);
    EXPECT_TRUE(installed.wrote(wr));
    // 100 entries without an end: exactly 100 cleared.
    for (std::uint32_t j = 0; j < 101; ++j) {
        // Entries 0 to 100 are all live, so only the limit of 100 can stop the clearing. Entry 100
        // is the first that must keep its 5.
        f.put32(entry(j), 5);
        f.memory.put16(entry(j) + 8, 1);
        f.put8(entry(j) + 10, 0);
    }
    f.run(kInstall, kManager, {kList, 0});
    EXPECT_EQ(f.u32(entry(99)), 0u);
    EXPECT_EQ(f.u32(entry(100)), 5u);
    // An entry flagged 0x80 ends it.
    f.put8(entry(3) + 10, 0x80);
    f.put32(entry(3), 5);
    // Entry 4 is set again as well, because the walk has to stop at entry 3 and not merely skip
    // it.
    f.put32(entry(4), 5);
    f.run(kInstall, kManager, {kList, 0});
    EXPECT_EQ(f.u32(entry(3)), 5u);
    EXPECT_EQ(f.u32(entry(4)), 5u);
    // List 0: nothing in use, and the pass does nothing.
    f.run(kInstall, kManager, {0, 3});
    EXPECT_EQ(field(kActivePlacements), 0u);
    f.calls.clear();
    // The player is placed so that a pass has a road point to work from; the missing list alone
    // must be what stops it.
    car_at(0);
    f.run(kPass, kManager, {});
    EXPECT_TRUE(f.calls.empty());
    set_field(kPlacementIndex, 4);
    EXPECT_EQ(f.run(kClear, kManager, {}).eax, 0u);
    EXPECT_EQ(field(kPlacementIndex), 0u);
}

TEST_F(CourseEventStepsTest, PassSpawnsWithinThirtyToAHundredAhead) {
    std::vector<std::uint32_t> spawned;
    // The replacement removes 8 bytes, like the real routine. It answers 1 for a car that was
    // placed, and it does not touch the entry.
    f.stand_in(kSpawn, 8, [&](TranslatedFixture&, const PcRaceCall& c) {
        spawned.push_back(c.args[0]);
        EXPECT_EQ(c.ecx, kManager);
        return 1u;
    });
    // Base 50, player at road point 100: q = p + 29, 30, 100, 101.
    entries({79, 80, 150, 151});
    // The base is added to each road point, so the entries lie at 129, 130, 200 and 201. With the
    // player at 100 the window is 130 to 200, both ends included.
    f.run(kInstall, kManager, {kList, 50});
    car_at(100);
    set_field(kPlayerCar, kCar);
    f.run(kPass, kManager, {});
    EXPECT_EQ((std::vector<std::uint32_t>{entry(1), entry(2)}), spawned);
    EXPECT_EQ(f.u32(entry(0)), 1u) << "behind the window: done without a spawn";
    EXPECT_EQ(f.u32(entry(1)), 0u) << "a spawn does not mark the entry";
    // The index moved past the entry behind the window and the two spawned ones, then stopped at
    // the one too far ahead. The next pass begins there and does not look at earlier entries
    // again.
    EXPECT_EQ(field(kPlacementIndex), 3u);
    EXPECT_EQ(f.calls_to(kSpawn)[0].args[1], entry(0)) << "the previous entry";
    // A refused spawn leaves the entry to the next pass.
    spawned.clear();
    f.stand_in(kSpawn, 8, [&](TranslatedFixture&, const PcRaceCall& c) {
        spawned.push_back(c.args[0]);
        return 0u;
    });
    // The window becomes 150 to 220, so the entry at 201 is now inside. Each of the two passes
    // offers it once and stops, as the index advances only after a spawn that succeeds.
    car_at(120);
    f.run(kPass, kManager, {});
    f.run(kPass, kManager, {});
    EXPECT_EQ((std::vector<std::uint32_t>{entry(3), entry(3)}), spawned);
    EXPECT_EQ(field(kPlacementIndex), 3u);
}

TEST_F(CourseEventStepsTest, PassTheSetsOwnSpawnRefuses) {
    entries({40});
    // With base 0 and the player at 0, the entry lies at 40, inside the window, so the pass does
    // reach the spawn routine, which is not replaced in this test.
    f.run(kInstall, kManager, {kList, 0});
    set_field(kPlayerCar, kCar);
    car_at(0);
    const auto passed = test_support::GuestDiff::writable(f.memory);
    f.run(kPass, kManager, {});
    EXPECT_TRUE(passed.wrote(test_support::GuestWrites())) << "placement lists bring no traffic car: the entry waits";
    const auto diff = test_support::GuestDiff::writable(f.memory);
    // Called directly to see what the pass relies on: a result of 0 for a refusal, and both
    // arguments taken off the stack.
    const TranslatedFixture::Result spawn = f.run(kSpawn, kManager, {entry(0), kList});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the refusal writes nothing";
    EXPECT_EQ(spawn.eax, 0u);
    EXPECT_EQ(spawn.removed, 8u);
}

TEST_F(CourseEventStepsTest, PairedPassNeedsTwoFreeSlots) {
    std::vector<std::uint32_t> spawned;
    f.stand_in(kSpawn, 8, [&](TranslatedFixture&, const PcRaceCall& c) {
        spawned.push_back(c.args[0]);
        return 1u;
    });
    entries({10, 50, 51, 60});
    f.run(kInstall, kManager, {kList, 0});
    // Written after the install, which would have cleared it. It later shows that the pass steps
    // over the partner without marking it.
    f.put32(entry(1), 0xAAAA);
    set_field(kPaired, 1);
    set_field(kPlayerCar, kCar);
    car_at(0);
    // One free slot (the other free one is being destroyed): nothing.
    slots({{0, 0}, {2, 0}, {0, 0}});
    // Slots 5 and 7 have flag byte 0, but slot 7 is reported as being destroyed and does not count
    // as free. That leaves one slot, too few for a pair.
    destructing.insert(5 + 2 + 8);
    f.run(kPass, kManager, {});
    EXPECT_TRUE(spawned.empty());
    EXPECT_EQ(f.u32(entry(0)), 0u);
    EXPECT_EQ(field(kPlacementIndex), 0u);
    // Two free: entry 0 is behind (done, with its partner skipped), then
    // the pair 2 and 3 spawned (entry 1 was skipped as partner).
    destructing.clear();
    // Entries are taken two at a time and the first decides for both. Entry 0 at 10 is behind the
    // window that begins at 30, so entry 1 is passed over even though its 50 lies inside. Entries
    // 2 and 3, at 51 and 60, are spawned together.
    f.run(kPass, kManager, {});
    EXPECT_EQ(f.u32(entry(0)), 1u);
    EXPECT_EQ(f.u32(entry(1)), 0xAAAAu) << "the partner's done word stays";
    EXPECT_EQ((std::vector<std::uint32_t>{entry(2), entry(3)}), spawned);
    EXPECT_EQ(field(kPlacementIndex), 4u);
}

TEST_F(CourseEventStepsTest, PassWithoutAPlayerCarDoesNothing) {
    entries({40});
    f.run(kInstall, kManager, {kList, 0});
    set_field(kPlayerCar, 0);
    f.calls.clear();
    // A nonzero done word, so that clearing it would show as well as marking it.
    f.memory.put16(entry(0), 0x7777);  // a done word the pass would mark
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(kPass, kManager, {});
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

TEST_F(CourseEventStepsTest, HeldCarsResampledAndReleased) {
    f.image32(0x5A460C, {f32(3.6f)});
    // Four cars for the two conditions. Bit 0x40000 of the car's flag word means held, and low
    // bits equal to 2 in the slot's flag byte mean running. Cars 0 and 3 meet both; car 1 is not
    // held and car 2 is not running.
    slots({{2, 0x40000}, {2, 0x1}, {1, 0x40000}, {0x12, 0x40001}});
    // The fifth argument is the address the sampled speed is written to, so the replacement has to
    // fill it for the routine to have a value to use.
    f.stand_in(kSampler, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
        EXPECT_EQ(c.args[1], 0u) << "the f32 0.0";
        fx.memory.putf(c.args[4], 12.5f);
        return 1u;
    });
    EXPECT_EQ(f.run(kResample, kManager, {}).removed, 0u);
    ASSERT_EQ(f.calls_to(kSampler).size(), 2u);
    EXPECT_EQ(f.calls_to(kSampler)[0].args[0], car(0) + 0x5C);
    EXPECT_EQ(f.calls_to(kSampler)[1].args[0], car(3) + 0x5C);
    EXPECT_EQ(f.memory.f32(car(0) + 0x1C4), 12.5f);
    // 12.5 times 3.6 is 45. The f32 nearest to 3.6 is slightly smaller, so the exact product lies
    // just below 45 and cutting it off would give 44; the product has to be rounded to f32 before
    // it becomes an integer, or the conversion has to round.
    EXPECT_EQ(f.u32(car(0) + 0x1F4), 45u);
    EXPECT_EQ(f.memory.f32(car(1) + 0x1C4), 0.0f) << "not held";
    EXPECT_EQ(field(kResampled), 1u);
    f.put32(kSlotCount, 0);
    set_field(kResampled, 0);
    f.run(kResample, kManager, {});
    EXPECT_EQ(field(kResampled), 1u) << "also without slots";

    f.put32(kSlotCount, 4);
    set_field(kActivePlacements, kList);
    f.run(kRelease, kManager, {});
    // A released car gets a count of 60 in its wait word, loses the held bit and gains bit 0. Its
    // flag word goes from 0x40000 to 1.
    EXPECT_EQ(f.memory.u16(car(0) + 0xB64), 60u);
    EXPECT_EQ(f.u32(car(0) + 0xC5C), 1u);
    // Car 1 had this value from the start; its wait word, still 0, is what shows the release
    // passed it by.
    EXPECT_EQ(f.u32(car(1) + 0xC5C), 1u);
    EXPECT_EQ(f.memory.u16(car(1) + 0xB64), 0u);
    EXPECT_EQ(f.u32(car(2) + 0xC5C), 0x40000u) << "not running";
    // Slot flag byte 0x12 has another bit set above the low ones, so the running test must mask
    // the byte and not compare the whole of it.
    EXPECT_EQ(f.u32(car(3) + 0xC5C), 0x1u) << "running (low bits 2), held";
    EXPECT_EQ(field(kActivePlacements), 0u);
}

TEST_F(CourseEventStepsTest, ChainSearchFindsTheLastStayingCar) {
    set_field(kPlayerCar, kCar);
    // Each car's word at 0x314 points to the next, giving the player's car, then cars 0, 1 and 2.
    f.put32(kCar + 0x314, car(0));
    f.put32(car(0) + 0x314, car(1));
    f.put32(car(1) + 0x314, car(2));
    f.put32(car(1) + 0xC5C, 1);  // leaving
    f.memory.put16(car(2) + 0xB64, 3);  // waiting to leave
    TranslatedFixture::Result out = f.run(kChain, kManager, {});
    // Cars 1 and 2 are both ruled out, one by bit 0 of its flags and the other by its positive
    // wait word, so the answer falls back to car 0.
    EXPECT_EQ(out.eax, car(0));
    EXPECT_EQ(out.ecx, 0u);
    // As a signed 16-bit value this is -1, which does not count as waiting. Car 2 is found
    // although car 1 before it is still leaving, so a leaving car is stepped over and does not end
    // the search.
    f.memory.put16(car(2) + 0xB64, 0xFFFF);
    EXPECT_EQ(f.run(kChain, kManager, {}).eax, car(2));
    set_field(kPlayerCar, 0);
    EXPECT_EQ(f.run(kChain, kManager, {}).eax, 0u);
    // Car 2 now leads back to car 0. An unbounded walk would not return, so the search is expected
    // to throw once it has followed too many links.
    f.put32(car(2) + 0x314, car(0));  // a loop in guest memory
    set_field(kPlayerCar, kCar);
    try {
        f.run(kChain, kManager, {});
        ADD_FAILURE() << "a car chain that meets itself was walked";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("chain holds more nodes than its count"), std::string::npos) << e.what();
    }
}

// ---- Booking ------------------------------------------------------------------------------

class BookingTest : public CourseEventStepsTest {
protected:
    void SetUp() override {
        CourseEventStepsTest::SetUp();
        f.image32(0x62806C, {f32(1.0f)});
        for (std::uint32_t s = 0; s < 15; ++s) f.put32(rm::field(kStageCourses + 4 * s), 10 + s);
        f.put32(rm::field(0x13C), 40);  // the word after the table: stage 15's course
        // Resets all 66 course records. Afterwards the rank words hold 7, which stands for no rank
        // yet.
        for (std::uint32_t c = 0; c < 66; ++c) f.run(0x4FF030, kManager, {c, 1});
    }
    std::uint32_t record(std::uint32_t c) const { return rm::course_request(c); }
    // Builds event 0 as a finished one with the given grade and scores, and returns its address
    // for the booking.
    std::uint32_t finished(std::uint32_t grade, std::uint32_t base, std::uint32_t bonus) {
        const std::uint32_t r = event(0, 0, 10, kind_record(0, 1));
        f.put32(r + kCeGrade, grade);
        f.put32(r + kCeBaseScore, base);
        f.put32(r + kCeBonusScore, bonus);
        return r;
    }
    // Seven words from 0x50, one for each grade from 0 to 6, holding how many of the course's
    // events got that grade.
    std::vector<std::uint32_t> counts(std::uint32_t c) const {
        std::vector<std::uint32_t> out;
        for (std::uint32_t g = 0; g < 7; ++g) out.push_back(f.u32(record(c) + 0x50 + 4 * g));
        return out;
    }
};

TEST_F(BookingTest, FirstAndSecondEventOfACourse) {
    set_field(kStageIndex, 0);
    set_field(kLevel, 1);
    f.put32(record(10) + 8, 0);
    // Word 4 of the record is the number of attempts and word 8 is the index of the event being
    // booked, counted from 0.
    f.put32(record(10) + 4, 2);  // attempts: the rank waits for the second event
    EXPECT_EQ(f.run(kBookF, kManager, {finished(5, 1000, 200)}).removed, 4u);
    EXPECT_EQ(f.u32(record(10) + 0x14), 1200u);
    EXPECT_EQ(f.u32(record(10) + 0x3C), 5u);
    EXPECT_EQ(f.u32(record(10) + 0x0C), 1200u);
    EXPECT_EQ(counts(10), (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(f.u32(record(10) + 0x28), 5u);
    // The ranks start at 0x2C with one word per level, so level 1 is the second word.
    EXPECT_EQ(f.u32(record(10) + 0x2C + 4), 7u) << "attempts 2: no rank after the first event";
    EXPECT_EQ(field(kRatedStage), 0u);
    EXPECT_EQ(field(0x5808), 5u) << "run mean over one stage";

    // The test moves the index to the second event itself. The booking then takes the mean over
    // two grades, (5 + 2) / 2.
    f.put32(record(10) + 8, 1);
    f.run(kBookF, kManager, {finished(2, 30, 0)});
    EXPECT_EQ(f.u32(record(10) + 0x28), 3u) << "3.5 truncated";
    EXPECT_EQ(counts(10), (std::vector<std::uint32_t>{0, 0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(f.u32(record(10) + 0x2C + 4), 3u);
    EXPECT_EQ(f.u32(record(10) + 0x0C), 1230u);
    // A lower grade leaves the rank, an equal one too, a higher one replaces it.
    f.put32(record(10) + 0x3C + 4, 0);
    // Runs just the grade update, on the entries as they stand: (5 + 0) / 2 is 2.5 and gives 2,
    // which does not beat the rank of 3. With 3 in the second entry the mean is 4, and the rank
    // rises.
    f.run(kCourseGrade, kManager, {0});
    EXPECT_EQ(f.u32(record(10) + 0x28), 2u);
    EXPECT_EQ(f.u32(record(10) + 0x2C + 4), 3u);
    f.put32(record(10) + 0x3C + 4, 3);
    f.run(kCourseGrade, kManager, {0});
    EXPECT_EQ(f.u32(record(10) + 0x2C + 4), 4u);
}

TEST_F(BookingTest, RankSevenTakesAnyGradeAndTheRunMean) {
    set_field(kStageIndex, 2);
    set_field(kLevel, 0);
    // The course grades of the two earlier stages are put in directly, since the run mean reads
    // the stored course grades and not the single events.
    f.put32(record(10) + 0x28, 4);
    f.put32(record(11) + 0x28, 5);
    f.put32(record(12) + 8, 0);
    f.run(kBookF, kManager, {finished(6, 0, 0)});
    EXPECT_EQ(field(0x5808), 5u) << "(4 + 5 + 6) / (2 + 1.0)";
    f.put32(record(12) + 0x3C, 0);
    f.run(kCourseGrade, kManager, {2});
    EXPECT_EQ(f.u32(record(12) + 0x2C), 6u) << "6 stays: 0 is not above it";
    // The reset brings the rank back to 7. Compared as a plain number 7 would beat any grade, so
    // the update has to treat it as a special case.
    f.run(0x4FF030, kManager, {12, 0});
    f.run(kCourseGrade, kManager, {2});
    EXPECT_EQ(f.u32(record(12) + 0x2C), 0u) << "a rank of 7 takes grade 0";
}

TEST_F(BookingTest, StageAndIndexBounds) {
    // Stage 15 books into the course the word after the table names (the
    // booking's own bound is 16).
    set_field(kStageIndex, 15);
    f.put32(record(40) + 8, 0);
    f.run(kBookF, kManager, {finished(4, 10, 0)});
    EXPECT_EQ(f.u32(record(40) + 0x14), 10u);
    EXPECT_EQ(f.u32(record(40) + 0x3C), 4u);
    // Stage 16 books nothing; the course grade update runs all the same.
    set_field(kStageIndex, 16);
    set_field(kRatedStage, 0);
    // The grade update still looks up a course for stage 16, so the table word it reads must name
    // a valid record.
    f.put32(rm::field(kStageCourses + 64), 20);
    f.run(kBookF, kManager, {finished(4, 10, 0)});
    EXPECT_EQ(field(kRatedStage), 16u);
    // Event index 5 books points but writes no event entry and counts 0..4.
    set_field(kStageIndex, 1);
    f.put32(record(11) + 8, 5);
    // Five grades of 2 are already in place. The expected count of 5 shows that the counts are
    // made anew from the entries, at most five of them, and not raised by one per booking; the
    // booked 6 appears nowhere.
    for (std::uint32_t i = 0; i < 5; ++i) f.put32(record(11) + 0x3C + 4 * i, 2);
    f.run(kBookF, kManager, {finished(6, 7, 0)});
    EXPECT_EQ(f.u32(record(11) + 0x0C), 7u);
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(f.u32(record(11) + 0x14 + 4 * i), 0u) << i;
    EXPECT_EQ(counts(11), (std::vector<std::uint32_t>{0, 0, 5, 0, 0, 0, 0}));
    // Level 4 writes no rank.
    f.put32(record(11) + 8, 0);
    set_field(kLevel, 4);
    // The 32 bytes cover the four rank words and the first four event grades. A rank written for
    // level 4 would land on 0x3C, the first event's grade.
    const std::vector<std::uint8_t> before = f.read(record(11) + 0x2C, 32);
    f.run(kCourseGrade, kManager, {1});
    EXPECT_EQ(f.read(record(11) + 0x2C, 32), before);
}

// ---- Voices and reactions ------------------------------------------------------------------

TEST_F(CourseEventStepsTest, AnnouncementPhrases) {
    struct Case {
        std::uint32_t kind, variant, sub;
        std::uint32_t phrase;  // 0: none
    };
    // The sub-variant matters for kind 16 with variant 6, where 1 gives a phrase and 3 gives none.
    // Several kinds give no phrase whatever their record holds here, such as 0 and 25, which lie
    // at the ends of the range.
    const Case cases[] = {{1, 0, 0, 375},  {3, 1, 0, 396},  {3, 2, 0, 0},    {5, 0, 0, 234},  {17, 0, 0, 234},
                          {9, 0, 0, 0},    {0, 0, 0, 0},    {25, 0, 0, 0},   {16, 5, 0, 413}, {16, 6, 1, 457},
                          {16, 6, 3, 0},   {16, 7, 0, 0},   {11, 2, 0, 0},   {24, 0, 0, 421}, {20, 9, 0, 222}};
    for (const Case& c : cases) {
        f.calls.clear();
        // Four lines are waiting, between positions 2 and 6. They must be dropped even when the
        // new event has no phrase of its own.
        f.put32(kQueueWrite, 6);
        f.put32(kQueueRead, 2);
        const std::uint32_t kr = kind_record(0, c.kind, c.variant);
        f.put32(kr + 8, 0xFFFFFF00 | c.sub);  // the sub-variant is a byte
        EXPECT_EQ(f.run(kAnnounceF, 0, {kr}).removed, 4u);
        EXPECT_EQ(f.u32(kQueueRead), 6u) << "the waiting voice lines dropped always";
        if (c.phrase == 0) {
            EXPECT_TRUE(voices().empty()) << c.kind << "/" << c.variant;
            continue;
        }
        ASSERT_EQ(f.calls_to(kVoice).size(), 1u) << c.kind;
        const PcRaceCall v = f.calls_to(kVoice)[0];
        EXPECT_EQ((std::vector<std::uint32_t>{v.args[0], v.args[1], v.args[2]}),
                  (std::vector<std::uint32_t>{c.phrase, 60, 15}))
            << c.kind << "/" << c.variant;
    }
}

TEST_F(CourseEventStepsTest, GradePhrasesAlternateAndCycle) {
    std::vector<std::uint32_t> phrases;
    for (std::uint32_t i = 0; i < 14; ++i) phrases.push_back(1000 + i);
    f.image32(0x5EA280, phrases);
    // Each voice set has seven phrases in a row, so set 1 begins at the eighth.
    set_field(0xF4, 1);  // voice set 1: phrases 1007..1013
    // rand from the module's seed 0x1234.
    std::uint32_t s = 0x1234;
    // The same step as the C runtime's rand. From 0x1234 it gives the state 999831591, and the
    // upper bits yield 15256 as the start for both counters.
    s = s * 214013 + 2531011;
    const std::uint32_t r = (s >> 16) & 0x7FFF;
    std::vector<std::uint32_t> got, want;
    for (const std::uint32_t g : {0u, 1u, 0u, 0xFFFFFFFFu, 2u, 3u, 5u, 5u, 5u, 4u}) {
        f.calls.clear();
        EXPECT_EQ(f.run(kGradeVoice, kManager, {9, g}).removed, 8u);
        ASSERT_EQ(f.calls_to(kVoice).size(), 1u);
        got.push_back(f.calls_to(kVoice)[0].args[0]);
        EXPECT_EQ(f.calls_to(kVoice)[0].args[2], 10u);
    }
    EXPECT_EQ(seed, s) << "one draw, on the first call";
    // The expected phrases are worked out separately from the routine. Both counters start at
    // 15256 and go up before use: the first low grade gives 15257 & 1 = 1, phrase 1008, and the
    // first 5 gives 4 + 15257 % 3 = 6, phrase 1013.
    std::uint32_t low = r, high = r;
    for (const std::uint32_t g : {0u, 1u, 0u, 0xFFFFFFFFu, 2u, 3u, 5u, 5u, 5u, 4u}) {
        // The grade is compared as signed, so 0xFFFFFFFF is -1 and falls among the low grades that
        // alternate between two phrases.
        const auto gi = static_cast<std::int32_t>(g);
        std::uint32_t c;
        if (gi <= 1)
            c = ++low & 1;
        else if (gi <= 3)
            c = g;
        else
            c = 4 + ++high % 3;
        want.push_back(1007 + c);
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(f.u32(0x85B338), low);
    EXPECT_EQ(f.u32(0x85B33C), high);
    // The two low bits record that the counters have their starting values; without them each call
    // would draw again.
    EXPECT_EQ(f.u8(0x85B340) & 3, 3);
}

TEST_F(CourseEventStepsTest, ReactionTableByCharacterByte) {
    // Two tables of seven animations, one after the other. Reaction 4 gives 14 from the first and
    // 24 from the second.
    f.image32(0x5EA2F0, {10, 11, 12, 13, 14, 15, 16, 20, 21, 22, 23, 24, 25, 26});
    // Case bytes for characters 2..9 in the routine's own code: 0 for 3 and 7.
    std::vector<std::uint8_t> cases(0x100, 1);
    // The byte is found at the character minus 2. Case 0 selects the first table and case 1 the
    // second.
    cases[3 - 2] = 0;
    cases[7 - 2] = 0;
    cases[9 - 2] = 2;  // bad data
    f.image(0x5218FC, cases);
    f.put8(kCar + 0x11, 3);
    EXPECT_EQ(f.run(kReaction, 0, {4}).removed, 4u);
    EXPECT_EQ(f.u32(0x85B344), kCar) << "the car latched";
    ASSERT_EQ(f.calls.size(), 2u);
    EXPECT_EQ(f.calls[0].address, kRobotPrepare);
    EXPECT_EQ(f.calls[0].ecx, kCar);
    EXPECT_EQ(f.calls[0].args[0], 1u);
    EXPECT_EQ(f.calls[1].address, kRobotAnimation);
    EXPECT_EQ(f.calls[1].args[0], 1u);
    EXPECT_EQ(f.calls[1].args[1], 14u) << "first table";
    // Characters 1, 10 and 0xFE lie outside 2 to 9 and take the second table without reading a
    // case byte. Character 1 becomes negative after the subtraction, so the bound has to reject it
    // too.
    for (const auto& [character, animation] : std::vector<std::pair<std::uint8_t, std::uint32_t>>{
             {2, 24}, {7, 14}, {1, 24}, {10, 24}, {0xFE, 24}}) {
        f.calls.clear();
        f.put8(kCar + 0x11, character);
        f.run(kReaction, 0, {4});
        EXPECT_EQ(f.calls_to(kRobotAnimation)[0].args[1], animation) << int(character);
    }
    // Later reactions keep the latched car.
    f.put32(kPlayerCarWord, kCars);
    // The new car has character 3, which would give 10 from the first table, while the latched one
    // still has 0xFE. The result 20 therefore shows that the character is read from the latched
    // car as well.
    f.put8(kCars + 0x11, 3);
    f.calls.clear();
    f.run(kReaction, 0, {0});
    EXPECT_EQ(f.calls[0].ecx, kCar);
    EXPECT_EQ(f.calls_to(kRobotAnimation)[0].args[1], 20u);
    // Character 9 is within the bound, so its case byte 2 is read, and there is no branch for it.
    f.put8(kCar + 0x11, 9);
    EXPECT_THROW(f.run(kReaction, 0, {0}), std::exception);
}

// The marks, every byte they write: each entry up to the first that ends
// the list (a negative road point or flag byte), at most 100, has its mark
// byte set to the low byte of the mark and its whole mark word cleared; the
// entries' other fields and everything past the last marked stay.
TEST_F(CourseEventStepsTest, PlacementMarks) {
    struct Case {
        const char* name;
        std::uint32_t live;  // entries before the end
        bool end_by_flags;   // the end entry's flag byte negative, its road point not
        std::uint32_t mark, marked;
    };
    // The marks carry extra upper bits so that storing more than the low byte would show: 0x301
    // has to leave 0x01. In the last row the end entry is number 120, past the limit, so the limit
    // stops the walk.
    const Case cases[] = {
        {"three entries, a negative road point ends", 3, false, 0x301, 3},
        {"two entries, a negative flag byte ends", 2, true, 0xA5, 2},
        {"a first entry that ends the list", 0, false, 0x2FF, 0},
        {"120 entries: at most 100", 120, false, 0xFFFFFF00, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The entries are filled again for each row, because the previous row has changed marks
        // and placed an end.
        for (std::uint32_t j = 0; j <= 120; ++j) {
            std::vector<std::uint8_t> e(20);
            for (std::uint32_t b = 0; b < 20; ++b) e[b] = static_cast<std::uint8_t>(0x21 + 3 * j + b);
            f.write(entry(j), e);
            f.memory.put16(entry(j) + 8, static_cast<std::uint16_t>(0x7F00 - j));
            f.put8(entry(j) + 10, static_cast<std::uint8_t>(j == 1 ? 0x7F : 0x10 + j % 0x60));  // 0x7F: the largest that runs on
            // These bytes lie between 0xC0 and 0xEF, so none equals a mark used above, and each
            // marked entry shows a change.
            f.put8(entry(j) + 12, static_cast<std::uint8_t>(0xC0 + j % 0x30));
            f.put32(entry(j) + 0x10, 0xA1B2C3D4 + j);
        }
        // Just one of the two end conditions is set; the other field of that entry keeps a value
        // that would let the walk go on.
        if (c.end_by_flags)
            f.put8(entry(c.live) + 10, 0x80);
        else
            f.memory.put16(entry(c.live) + 8, 0x8000);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(kMarks, 0, {kList, c.mark}).removed, 0u);
        test_support::GuestWrites w;
        // With no marked entries the expected set stays empty, so a list that ends at once must
        // leave memory unchanged.
        for (std::uint32_t j = 0; j < c.marked; ++j)
            w.u8(entry(j) + 12, static_cast<std::uint8_t>(c.mark)).u32(entry(j) + 0x10, 0);
        EXPECT_TRUE(diff.wrote(w));
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test

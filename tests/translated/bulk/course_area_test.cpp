// The race area's small translated routines through the bulk set: the
// environment lanes and table, the fog records and work buffers, the
// course record table (with key 0 and no record of it), the race-area state
// words and sound cues, the seeded shuffle, the race kind word, its flag
// bytes and pool, and the camera accessors' register bits.
#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <string>

#include "race_setup_fixture.h"
#include "support/guest_ranges.h"
#include "support/time_mark_cases.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

// Tests that check exact writes compare writable memory before and after a run, so the words they
// expect to change have to be mapped before the snapshot is taken. Words outside this window, such
// as those at 0x656234 or 0x8303D0, are mapped by the tests that use them.
constexpr std::uint32_t kAreaGlobals = 0x7D2600, kAreaGlobalsSize = 0x1600;  // 0x7D2600..0x7D3BFF
constexpr std::uint32_t kScratch = 0x0C100000;

// Several tests start from words they have not written and count on them reading zero: the current
// record pointer, the held block and the buffer index are examples. A fixture that filled its
// blocks with a pattern would break them, so a new test that needs a non-zero start must write it.
class CourseAreaTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kAreaGlobals, kAreaGlobalsSize);
        f.block(kScratch, 0x4000);
    }
    // Nothing removed means the routine returns with its stack arguments still in place for the
    // caller to drop. An x87 top of 0 means no value was left on the floating-point stack; a
    // routine that returns a float ends with top 7 instead, because a push moves the top down from
    // 0, modulo 8.
    void expect_kept(const TranslatedFixture::Result& r) const {
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 0u);
    }
};

// ---- Environment lanes and table ----------------------------------------------

constexpr std::uint32_t kLaneState = 0x7D28CC, kLaneSlot = 0x7D2D68, kLaneData = 0x7D26B8, kLaneSize = 0x7D26C4;
constexpr std::uint32_t kSubmit = 0x44FD80, kFinished = 0x44F880, kTake = 0x44FC60;

// A lane goes from state 0 to 1 when its load is submitted and to 2 once the data is taken. The
// routine answers 1 while work is outstanding and 0 when the lane is ready, so a caller repeats it
// until it gets 0. The name is passed in ECX and the lane number in EDI.
TEST_F(CourseAreaTest, EnvironmentLaneLoadsOverSeveralSteps) {
    constexpr std::uint32_t kName = kScratch, kSlot = 0x7D34D0 + 48, kBytes = 0x0C200000;
    bool finished = false;
    f.stand_in(kSubmit, 0, [](TranslatedFixture&, const PcRaceCall&) { return kSlot; });
    f.stand_in(kFinished, 0, [&](TranslatedFixture&, const PcRaceCall&) { return finished ? 1u : 0u; });
    // The take returns its results through two of its pointers, the size through the second
    // argument and the data address through the fourth. Writing through them here is what puts
    // values in the lane's words, so the later memory check also proves that the right addresses
    // were passed.
    f.stand_in(kTake, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
        fx.put32(c.args[1], 0x2468);
        fx.put32(c.args[3], kBytes);
        return kBytes;
    });
    // Lane 2: a submit, polls while loading, the take, then nothing more.
    auto step = [&] { return f.run(0x44A0F0, kName, {}, 0).eax; };
    // Each lane array holds one 4-byte word per lane, so lane 2 is found 8 bytes past every base.
    // The register is set once and has to hold through all the steps below; it changes only for
    // the lane 0 case.
    f.registers.edi = 2;
    const auto submitted = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(step(), 1u);
    // The lane loading, its slot: nothing else.
    EXPECT_TRUE(submitted.wrote(test_support::GuestWrites().u32(kLaneState + 8, 1).u32(kLaneSlot + 8, kSlot)));
    ASSERT_EQ(f.calls_to(kSubmit).size(), 1u);
    EXPECT_EQ(f.calls_to(kSubmit)[0].args[0], kName);
    EXPECT_EQ(f.calls_to(kSubmit)[0].args[1], 7u);
    EXPECT_EQ(step(), 1u);
    EXPECT_EQ(f.calls_to(kTake).size(), 0u);
    finished = true;
    const auto taken = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(step(), 0u);
    ASSERT_EQ(f.calls_to(kTake).size(), 1u);
    const PcRaceCall take = f.calls_to(kTake)[0];
    EXPECT_EQ(take.args[0], kSlot);
    EXPECT_EQ(take.args[1], kLaneSize + 8);
    EXPECT_EQ(take.args[3], kLaneData + 8);
    // The take's data and size, the slot freed and the lane ready.
    EXPECT_TRUE(taken.wrote(test_support::GuestWrites()
                                .u32(kLaneData + 8, kBytes)
                                .u32(kLaneSize + 8, 0x2468)
                                .u32(kLaneSlot + 8, 0)
                                .u32(kLaneState + 8, 2)));
    // A ready lane must answer from its state word alone. An unchanged call count shows that it
    // neither polls nor submits again.
    const std::size_t calls = f.calls.size();
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(f.calls.size(), calls);
    // Lane 0 without a name: ready at once, its data left as it was.
    f.put32(kLaneData, 0x1234);
    // Lane 0 is still in state 0 here, since the earlier steps moved only lane 2. With no name the
    // routine goes straight to state 2 without a submit.
    f.registers.edi = 0;
    EXPECT_EQ(f.run(0x44A0F0, 0, {}).eax, 0u);
    EXPECT_EQ(f.u32(kLaneState), 2u);
    EXPECT_EQ(f.u32(kLaneData), 0x1234u);
    EXPECT_EQ(f.calls.size(), calls);
}

// The table is 264 words, read as one item of 1056 bytes. If the file cannot be opened the whole
// table must end as zeros, and neither the read nor the close may be called.
TEST_F(CourseAreaTest, EnvironmentTableLoadAndItsWorkingWords) {
    constexpr std::uint32_t kOpen = 0x4239C0, kRead = 0x423CB0, kClose = 0x423BD0, kTable = 0x7D2938;
    f.image(0x5A29F8, {'e', 'n', 'v', 0});
    f.image(0x62563C, {'r', 'b', 0});
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present);
        // The filler differs from both the loaded values and zero, so a word the routine failed to
        // write shows as a mismatch in either pass.
        for (std::uint32_t i = 0; i < 264; ++i) f.put32(kTable + 4 * i, 0xEEEE0000 + i);
        f.put32(kTable + 4 * 264, 0x5A5A5A5A);  // past the table
        f.calls.clear();
        f.stand_in(kOpen, 0, [&](TranslatedFixture&, const PcRaceCall&) { return present ? 0x51u : 0u; });
        f.stand_in(kRead, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 264; ++i) fx.put32(c.args[0] + 4 * i, 0x100 + i);
            return 1u;
        });
        f.stand_in(kClose, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x77u; });
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x44A630, 0, {});
        expect_kept(r);
        ASSERT_GE(f.calls.size(), 1u);
        EXPECT_EQ(f.calls[0].address, kOpen);
        EXPECT_EQ(f.calls[0].args[0], 0x5A29F8u);
        EXPECT_EQ(f.calls[0].args[1], 0x62563Cu);
        if (present) {
            // EAX is whatever the close returned, 0x77 here, and not a success flag. Without a
            // file it is the zero handle from the open.
            EXPECT_EQ(r.eax, 0x77u);
            const PcRaceCall read = f.calls_to(kRead).at(0);
            EXPECT_EQ(std::vector<std::uint32_t>(read.args, read.args + 4),
                      (std::vector<std::uint32_t>{kTable, 1056, 1, 0x51}));
            EXPECT_EQ(f.calls_to(kClose).at(0).args[0], 0x51u);
        } else {
            EXPECT_EQ(r.eax, 0u);
            EXPECT_EQ(f.calls.size(), 1u);
        }
        // The table, its working words 120 to 179 a copy of its first 60:
        // nothing past it.
        test_support::GuestWrites wr;
        for (std::uint32_t i = 0; i < 264; ++i) {
            const std::uint32_t loaded = present ? 0x100 + i : 0;
            // Word i is loaded as 0x100 + i, but words 120 to 179 take the value 120 places lower.
            // Word 150 therefore ends as 0x100 + 30 = 0x11E, while word 180 keeps its own 0x1B4.
            wr.u32(kTable + 4 * i, i >= 120 && i < 180 ? (present ? 0x100 + (i - 120) : 0) : loaded);
        }
        EXPECT_TRUE(diff.wrote(wr));
    }
}

TEST_F(CourseAreaTest, EnvironmentListWordsAndLaneDataAddress) {
    // All four words start non-zero so that clearing one is a visible change. If the fourth were
    // cleared too, the exact write check would fail.
    for (std::uint32_t i = 0; i < 4; ++i) f.put32(0x7D26A8 + 4 * i, 0xAB + i);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x449F80, 0, {}).eax, 0u);
    // The three list words; the lane data begins at the fourth.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(0x7D26A8, 0).u32(0x7D26AC, 0).u32(0x7D26B0, 0)));
    EXPECT_EQ(f.run(0x449FB0, 0, {}).eax, 0x7D26B4u);
    EXPECT_TRUE(f.calls.empty());
}

// ---- Fog records and work buffers ---------------------------------------------

TEST_F(CourseAreaTest, FogColourAndAddresses) {
    const auto diff = test_support::GuestDiff::writable(f.memory);
    // The arguments are the record index, then the three colours. 0xFF12, 0x34 and 0x7756 are cut
    // to 0x12, 0x34 and 0x56 and packed as 0x123456. The routine returns the record's address, and
    // the packed word lies 0x14 bytes into the record with the separate bytes from 0x18.
    const auto r = f.run(0x451840, 0, {1, 0xFF12, 0x34, 0x7756});  // each colour the low byte of its word
    EXPECT_EQ(r.eax, 0x7D3A2Cu);
    expect_kept(r);
    // The packed colour and its three bytes: nothing else of the three
    // records, nor past them.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(0x7D3A40, 0x00123456u).u8(0x7D3A44, 0x12).u8(0x7D3A45, 0x34).u8(0x7D3A46, 0x56)));
    // Records are 28 bytes apart: record 1 was at 0x7D3A2C, so record 2 is at 0x7D3A48.
    EXPECT_EQ(f.run(0x451880, 0, {2}).eax, 0x7D3A48u);
    EXPECT_EQ(f.run(0x451890, 0, {3}).eax, 0x7D3A0Cu);
}

// The routine allocates two buffers of 512000 bytes between a push and a pop of some state, inside
// an exception frame of its own. The frame is followed through the first word of the thread block,
// which is the head of the Windows exception handler chain; 0xFFFFFFFF marks its end.
TEST_F(CourseAreaTest, WorkBuffersAllocatedInTheirFrameThenAlternate) {
    constexpr std::uint32_t kPushState = 0x440D50, kPopState = 0x440D70, kMalloc = 0x580253;
    constexpr std::uint32_t kTib = 0x0C150000, kBlocks = 0x0D100000;
    f.image(0x6255D5, {'f', 'o', 'g', 0});
    f.block(0x89F600, 0x200);         // the tracked allocator's counters
    f.block(0x8A5400, 12 * 1000 + 0x100);  // and its table
    f.block(kTib, 0x100);
    f.module.tib = kTib;
    f.put32(kTib, 0xFFFFFFFF);
    std::uint32_t next = kBlocks;
    std::vector<std::uint32_t> chain_seen;
    f.stand_in(kPushState, 0);
    f.stand_in(kPopState, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x5A5Au; });
    // This hands out consecutive blocks, so the second buffer starts exactly 512000 bytes after
    // the first. It also notes the chain head at the moment of each call, because the frame is
    // already unlinked by the time the run returns.
    f.stand_in(kMalloc, 0, [&](TranslatedFixture& fx, const PcRaceCall& c) {
        chain_seen.push_back(fx.u32(kTib));
        next += c.args[0];
        return next - c.args[0];
    });
    const auto r = f.run(0x451970, 0, {});
    EXPECT_EQ(r.eax, 0x5A5Au);
    expect_kept(r);
    expect_log({{kPushState, kAnyEcx, {0}}, {kMalloc, kAnyEcx, {512000}}, {kMalloc, kAnyEcx, {512000}}, {kPopState, kAnyEcx, {}}});
    ASSERT_EQ(chain_seen.size(), 2u);
    EXPECT_NE(chain_seen[0], 0xFFFFFFFFu);  // allocated inside the routine's frame
    // The first word of a handler record points to the previous record. It must still hold the old
    // head, which is what allows the routine to restore the chain on the way out.
    EXPECT_EQ(f.u32(chain_seen[0]), 0xFFFFFFFFu);
    EXPECT_EQ(f.u32(kTib), 0xFFFFFFFFu);  // and the frame unlinked
    EXPECT_EQ(f.u32(0x7D3A6C), kBlocks);
    EXPECT_EQ(f.u32(0x7D3A70), kBlocks + 512000);
    EXPECT_EQ(f.u32(0x89F6FC), 2u * 512000);  // both tracked
    EXPECT_EQ(f.u32(0x7D3A68), 1u);
    // Each call returns the buffer that the index word selected on entry, then flips the word. The
    // index was left at 1, so the second buffer comes first, followed by the first and the second
    // again.
    EXPECT_EQ(f.run(0x451950, 0, {}).eax, kBlocks + 512000);
    EXPECT_EQ(f.u32(0x7D3A68), 0u);
    EXPECT_EQ(f.run(0x451950, 0, {}).eax, kBlocks);
    EXPECT_EQ(f.run(0x451950, 0, {}).eax, kBlocks + 512000);
}

// ---- Course record table ------------------------------------------------------

constexpr std::uint32_t kTableWord = 0x7D33BC, kCount = 0x7D33C4, kCurrent = 0x7D3188;
constexpr std::uint32_t kRecords = 0x0C110000;
constexpr std::uint32_t kModeFlag = 0x48B310, kBelow60 = 0x48B350, kRecordOf = 0x44C8D0;

// Four records of 120 bytes are laid out with kinds 10 to 13 and keys 0, 3, 6 and 9. A record's
// key is therefore not its index: key 6 belongs to record 2. The 66 descriptors are 152 bytes
// apart and are reached through a table of pointers.
class CourseRecordTableTest : public CourseAreaTest {
protected:
    void SetUp() override {
        CourseAreaTest::SetUp();
        f.block(kRecords, 120 * 8);
        f.put32(kTableWord, kRecords);
        f.put32(kCount, 4);
        for (std::uint32_t i = 0; i < 4; ++i) {
            f.put32(record(i), 10 + i);      // kind
            f.put32(record(i) + 4, 3 * i);  // stage key
        }
        std::vector<std::uint32_t> descriptors(66);
        for (std::uint32_t i = 0; i < 66; ++i) descriptors[i] = 0x0C120000 + 152 * i;
        f.image32(0x6A54E0, descriptors);
        f.block(0x0C120000, 152 * 66);
        // The search reads the count and keys from guest memory at each call, so a test can make a
        // key disappear by rewriting the record. A key that is not found gives 0.
        f.stand_in(kRecordOf, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < fx.u32(kCount); ++i)
                if (fx.u32(record(i) + 4) == c.args[0]) return record(i);
            return 0u;
        });
    }
    static std::uint32_t record(std::uint32_t i) { return kRecords + 120 * i; }
};

TEST_F(CourseRecordTableTest, RecordByIndexWithinTheSignedCount) {
    // The pair of count -2 and index 0 is the one that requires a signed comparison. Read as
    // unsigned, the count would be huge and record 0 would be returned.
    const struct {
        std::int32_t count, index;
        std::uint32_t eax;
    } cases[] = {{4, -1, 0}, {4, 4, 0}, {4, 3, record(3)}, {4, 0, record(0)}, {0, 0, 0}, {-2, 0, 0}};
    for (const auto& c : cases) {
        f.put32(kCount, static_cast<std::uint32_t>(c.count));
        const auto r = f.run(0x44C910, 0x0ECC0ECC, {static_cast<std::uint32_t>(c.index)});
        EXPECT_EQ(r.eax, c.eax) << c.count << " " << c.index;
        if (c.eax != 0) {
            EXPECT_EQ(r.ecx, kRecords);
        }
        expect_kept(r);
    }
    f.put32(0x7D33C0, 0xCAFE);
    // The count still holds -2 from the last case above, and this accessor returns it unchanged.
    EXPECT_EQ(f.run(0x44C930, 0, {}).eax, static_cast<std::uint32_t>(-2));
    EXPECT_EQ(f.run(0x44C980, 0, {}).eax, 0xCAFEu);
}

// The current record holds the indexes of the next two stages at 0x24 and 0x28, and 0xFFFFFFFF
// means there is none. The answer is the kind stored in the indexed record, so index 2 gives 12.
// With no stage the answer is 66, one past the last descriptor index.
TEST_F(CourseRecordTableTest, KindsOfTheFollowingStages) {
    f.put32(kCurrent, record(0));
    f.put32(record(0) + 0x24, 2);
    f.put32(record(0) + 0x28, 0xFFFFFFFF);
    std::uint32_t mode = 0, below = 0;
    // Both flag routines answer in the low byte only. The rubbish in the upper bytes makes a
    // routine that tests the whole register take a lowered flag for a raised one.
    f.stand_in(kModeFlag, 0, [&](TranslatedFixture&, const PcRaceCall&) { return 0xABCDEF00u | mode; });
    f.stand_in(kBelow60, 0, [&](TranslatedFixture&, const PcRaceCall&) { return 0x12345600u | below; });
    EXPECT_EQ(f.run(0x44C9A0, 0, {}).eax, 12u);
    EXPECT_EQ(f.run(0x44C9C0, 0, {}).eax, 66u);  // no second stage
    f.put32(record(0) + 0x28, 3);
    f.put32(record(0) + 0x24, 0xFFFFFFFF);
    EXPECT_EQ(f.run(0x44C9A0, 0, {}).eax, 66u);
    // The second flag is asked for only when the first is up, which the call counts pin down. The
    // stage is hidden as 66 only when both are up; either one alone leaves kind 13.
    const struct {
        std::uint32_t mode, below, eax;
        std::size_t below_calls;
    } gates[] = {{0, 1, 13, 0}, {1, 0, 13, 1}, {1, 1, 66, 1}};
    for (const auto& g : gates) {
        mode = g.mode;
        below = g.below;
        f.calls.clear();
        EXPECT_EQ(f.run(0x44C9C0, 0, {}).eax, g.eax) << g.mode << g.below;
        EXPECT_EQ(f.calls_to(kBelow60).size(), g.below_calls);
    }
    // Both flags up: the current record is not read at all.
    f.put32(kCurrent, 0x00000010);
    EXPECT_EQ(f.run(0x44C9C0, 0, {}).eax, 66u);
}

// The arguments are a key and a descriptor index. Key 6 finds record 2, which receives the index 9
// at 0x1C and the descriptor's address, 0x0C120000 + 1368, at 0x14. An unknown key other than zero
// returns 0 and leaves the area's words alone.
TEST_F(CourseRecordTableTest, AttachDescriptorToAKeyedRecord) {
    f.put32(0x7D30C4, 0x11);
    f.put32(0x7D2DFC, 0x22);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x44D6C0, 0, {6, 9});
    EXPECT_EQ(r.eax, record(2));
    // A non-zero key leaves the area's copies.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(record(2) + 0x1C, 9).u32(record(2) + 0x14, 0x0C120000u + 152 * 9)));
    const auto none = f.run(0x44D6C0, 0, {5, 9});
    EXPECT_EQ(none.eax, 0u);
    EXPECT_EQ(f.u32(0x7D30C4), 0x11u);
}

// Key 0 also copies the index and the descriptor address into two pairs of area words, and returns
// the index in EAX instead of the record's address.
TEST_F(CourseRecordTableTest, AttachDescriptorForKeyZero) {
    const std::uint32_t d = 0x0C120000u + 152 * 7;
    // With the record of key 0: everything from the index read back.
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x44D6C0, 0, {0, 7});
    EXPECT_EQ(r.eax, 7u);
    EXPECT_EQ(r.ecx, d);
    EXPECT_EQ(r.edx, d);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(record(0) + 0x1C, 7)
                               .u32(record(0) + 0x14, d)
                               .u32(0x7D30C4, 7)
                               .u32(0x7D2DFC, 7)
                               .u32(0x7D30BC, d)
                               .u32(0x7D2DF4, d)));
    // Without one: the index itself, where the game would read near 0.
    f.put32(record(0) + 4, 99);
    const std::uint32_t d2 = 0x0C120000u + 152 * 4;
    const auto m = f.run(0x44D6C0, 0, {0, 4});
    EXPECT_EQ(m.eax, 4u);
    EXPECT_EQ(m.ecx, d2);
    EXPECT_EQ(f.u32(0x7D30C4), 4u);
    EXPECT_EQ(f.u32(0x7D2DFC), 4u);
    EXPECT_EQ(f.u32(0x7D30BC), d2);
    EXPECT_EQ(f.u32(0x7D2DF4), d2);
    EXPECT_EQ(f.u32(record(0) + 0x1C), 7u);  // no record was touched
}

TEST_F(CourseRecordTableTest, CurrentDescriptorValueSignExtended) {
    EXPECT_EQ(f.run(0x44B780, 0, {}).eax, 0u);  // no current record: nothing read
    f.put32(kCurrent, record(1));
    f.put32(record(1) + 0x14, 0x0C120000 + 152);
    // The three values sit on either side of the sign bit: 0x7FFF stays as it is, 0x8000 becomes
    // 0xFFFF8000 and 0xFFFE becomes 0xFFFFFFFE.
    for (const std::uint16_t v : {0x7FFF, 0x8000, 0xFFFE}) {
        f.memory.put16(0x0C120000 + 152 + 124, v);
        EXPECT_EQ(f.run(0x44B780, 0, {}).eax, static_cast<std::uint32_t>(static_cast<std::int16_t>(v)));
    }
}

// ---- Race-area state words and sound cues -------------------------------------

constexpr std::uint32_t kSound = 0x4249F0, kCourseEnd = 0x43D470;

TEST_F(CourseAreaTest, TimeMarkCues) {
    f.stand_in(kSound, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.args[0]; });
    // The race area service's row runs the same table.
    for (const test_support::TimeMarkCase& c : test_support::time_mark_cases()) {
        // The call log builds up across runs, so it is cleared for each case. The comparison below
        // covers the order of the sounds as well as their numbers, and an empty list requires
        // silence.
        f.calls.clear();
        const auto r = f.run(0x44BC60, 0, {static_cast<std::uint32_t>(c.value)});
        std::vector<std::uint32_t> got;
        for (const PcRaceCall& call : f.calls_to(kSound)) got.push_back(call.args[0]);
        EXPECT_EQ(got, c.sounds) << c.value;
        EXPECT_EQ(r.removed, 0u);
    }
}

TEST_F(CourseAreaTest, ZeroCheckJumpsIntoTheSoundWithItsOwnWord) {
    f.stand_in(kSound, 0, [](TranslatedFixture&, const PcRaceCall& c) { return 0x1000 + c.args[0]; });
    EXPECT_EQ(f.run(0x44BC40, 0, {5}).eax, 5u);
    EXPECT_TRUE(f.calls.empty());
    // The argument word 0 is replaced by 133 before the jump, and the sound routine's result
    // becomes this routine's own: 0x1000 + 133. A non-zero argument is simply returned, with no
    // sound.
    EXPECT_EQ(f.run(0x44BC40, 0, {0}).eax, 0x1000u + 133);
    ASSERT_EQ(f.calls_to(kSound).size(), 1u);
}

TEST_F(CourseAreaTest, SectionOnTheMainCourse) {
    constexpr std::uint32_t kCar = 0x0C130000;
    f.block(kCar, 0x100);
    f.memory.put16(kCar + 0x64, 0x8123);
    f.stand_in(kCourseEnd, 0, [](TranslatedFixture&, const PcRaceCall& c) { return 0x700 + c.args[0]; });
    // Main course: the u16 over the upper half of the argument.
    EXPECT_EQ(f.run(0x44B8D0, 0, {kCar}).eax, (kCar & 0xFFFF0000u) | 0x8123);
    EXPECT_TRUE(f.calls.empty());
    f.put32(kCar + 0x5C, 2);
    EXPECT_EQ(f.run(0x44B8D0, 0, {kCar}).eax, 0x700u);  // the course end of type 0
    ASSERT_EQ(f.calls_to(kCourseEnd).size(), 1u);
    // This word overrides the car's course: the car is still on course 2, yet the answer is 0 and
    // the course end is not asked again.
    f.put32(0x7D3064, 1);
    EXPECT_EQ(f.run(0x44B8D0, 0, {kCar}).eax, 0u);
    EXPECT_EQ(f.calls_to(kCourseEnd).size(), 1u);
}

TEST_F(CourseAreaTest, RequestManagerReadiness) {
    constexpr std::uint32_t kModeWord = 0x55A930;
    f.block(0x7F9460, 0x200);
    std::uint32_t mode = 0;
    f.stand_in(kModeWord, 0, [&](TranslatedFixture&, const PcRaceCall&) { return mode; });
    // Both the mode and the manager's word have to be non-zero, and the answer is reduced to 1
    // even when the word is 7. The mode is asked exactly once in every case, with the manager in
    // ECX.
    const struct {
        std::uint32_t mode, pop, eax;
    } cases[] = {{0, 1, 0}, {3, 0, 0}, {3, 7, 1}};
    for (const auto& c : cases) {
        mode = c.mode;
        f.put32(0x7F95A8, c.pop);
        f.calls.clear();
        EXPECT_EQ(f.run(0x44B730, 0, {}).eax, c.eax);
        ASSERT_EQ(f.calls.size(), 1u);
        EXPECT_EQ(f.calls[0].ecx, 0x7F9460u);
    }
}

TEST_F(CourseAreaTest, SmallStateWords) {
    constexpr std::uint32_t kPopA = 0x440D30, kDelete = 0x580C38;
    f.stand_in(kPopA, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x31u; });
    EXPECT_EQ(f.run(0x44B720, 0, {}).eax, 0x31u);
    f.put8(0x7D33D0, 1);
    f.run(0x44B7A0, 0, {});
    EXPECT_EQ(f.u8(0x7D33D0), 0);
    EXPECT_EQ(f.run(0x44BEB0, 0, {}).eax, 0x7D3130u);
    f.memory.putf(0x7D3184, 0.375f);
    const auto fade = f.run(0x44C670, 0, {});
    EXPECT_EQ(fade.st0, 0.375);
    EXPECT_EQ(fade.fpu_top, 7u);  // one value left on the x87 stack
    // The held block: none, then one.
    f.stand_in(kDelete, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x44u; });
    f.calls.clear();
    // The flag is set whether or not a block is held, but the delete is called only for a non-zero
    // pointer. The flag is put back to 0 before the second run so that setting it can be seen
    // again.
    EXPECT_EQ(f.run(0x44BFF0, 0, {}).eax, 0u);
    EXPECT_EQ(f.u32(0x7D2D8C), 1u);
    EXPECT_TRUE(f.calls.empty());
    f.put32(0x7D2D88, 0x0D200000);
    f.put32(0x7D2D8C, 0);
    EXPECT_EQ(f.run(0x44BFF0, 0, {}).eax, 0x44u);
    expect_log({{kDelete, kAnyEcx, {0x0D200000}}});
    EXPECT_EQ(f.u32(0x7D2D88), 0u);
    EXPECT_EQ(f.u32(0x7D2D8C), 1u);
}

TEST_F(CourseAreaTest, AreaLoaderWordsReset) {
    // The four constants all differ, so the check shows which source goes to which word. They are
    // not copied in order: the third lands first, and the one from the separate address lands
    // second.
    f.image32(0x5A4568, {f32(1.5f), f32(2.5f), f32(3.5f)});
    f.image32(0x62814C, {f32(4.5f)});
    for (std::uint32_t a = 0x7D34A0; a < 0x7D3500; a += 4) f.put32(a, 0xDEAD0000 + a);  // and two words before
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x44F7D0, 0, {}).eax, 0u);
    // The load slots from 0x7D34CC stay.
    test_support::GuestWrites wr;
    for (const std::uint32_t a : {0x7D34A8u, 0x7D34ACu, 0x7D34C0u, 0x7D34C4u, 0x7D34C8u}) wr.u32(a, 0);
    wr.f32(0x7D34B0, 3.5f).f32(0x7D34B4, 4.5f).f32(0x7D34B8, 2.5f).f32(0x7D34BC, 1.5f);
    EXPECT_TRUE(diff.wrote(wr));
}

// ---- Seeded shuffle -----------------------------------------------------------

TEST_F(CourseAreaTest, SeededShuffle) {
    std::uint32_t seed = 0;
    // The routine seeds two generators: its own word at 0x6A4E34 and the C library's seed, which
    // is bound here to a local variable that must outlive the runs.
    f.module.rand_seed = &seed;
    f.block(0x6A4E00, 0x100);
    auto run = [&](std::vector<std::uint32_t> words, std::uint32_t n, std::uint32_t s) {
        for (std::uint32_t i = 0; i < words.size(); ++i) f.put32(kScratch + 4 * i, words[i]);
        f.run(0x44BF80, 0, {kScratch, n, s});
        std::vector<std::uint32_t> out(words.size());
        for (std::uint32_t i = 0; i < words.size(); ++i) out[i] = f.u32(kScratch + 4 * i);
        return out;
    };
    EXPECT_EQ(run({1, 2}, 2, 0), (std::vector<std::uint32_t>{1, 2}));  // 41 mod 2 = 1: in place
    EXPECT_EQ(f.u32(0x6A4E34), 41u);
    // The first step gives 41, and 41 mod 3 = 2 leaves the last word in place. The second gives 41
    // x 1509 + 41 = 61910, which is even, so words 1 and 0 are exchanged.
    EXPECT_EQ(run({1, 2, 3}, 3, 0), (std::vector<std::uint32_t>{2, 1, 3}));
    EXPECT_EQ(f.u32(0x6A4E34), 61910u);
    std::vector<std::uint32_t> ten(10);
    std::iota(ten.begin(), ten.end(), 100);
    // 0x10005 and 5 share their low 16 bits, and arithmetic modulo 65536 sees nothing else, so
    // both seeds must give the same order.
    const auto a = run(ten, 10, 0x10005);
    EXPECT_EQ(f.u32(0x6A4E34), 20506u);
    const auto b = run(ten, 10, 5);
    EXPECT_EQ(a, b);
    // Seed 5 worked by hand, s = (s x 1509 + 41) mod 65536 a step, word m - 1
    // exchanged with word s mod m:
    //   m  10: 7586 -> 6   9: 44051 -> 5   8: 19496 -> 0   7: 59377 -> 3
    //   m   6: 12222 -> 0  5: 27423 -> 3   4: 28132 -> 0   3: 49437 -> 0
    //   m   2: 20506 -> 0
    EXPECT_EQ(a, (std::vector<std::uint32_t>{101, 102, 104, 108, 109, 107, 103, 100, 105, 106}));
    EXPECT_EQ(f.u32(0x6A4E34), 20506u);
    // Fewer than two words: nothing moves, both generators seeded all the same.
    for (const std::int32_t n : {1, 0, -3}) {
        seed = 0x999;
        EXPECT_EQ(run({7, 8}, static_cast<std::uint32_t>(n), 0x2345), (std::vector<std::uint32_t>{7, 8}));
        EXPECT_EQ(f.u32(0x6A4E34), 0x2345u);
        EXPECT_EQ(seed, 0x2345u);
    }
}

// ---- Race kind word, flag bytes and pool ----------------------------------------

TEST_F(CourseAreaTest, RaceKindWordAndItsTest) {
    f.block(0x656200, 0x100);
    f.block(0x830300, 0x100);
    {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x48B2F0, 0, {0x12345}).eax, 0x12345u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(0x656234, 0x12345)));
    }
    // The kinds bracket each edge of the accepted set: 30 to 59, 70 to 79, and the two odd values
    // 81 and 83. Setting bit 1 turns both 81 and 83 into 83, but 80 and 82 into 82, which is why
    // one comparison is enough for the pair.
    const std::uint32_t kinds[] = {29, 30, 59, 60, 69, 70, 79, 80, 81, 82, 83, 84};
    const std::uint32_t want[] = {0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 1, 0};
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        f.put32(0x656234, 0x0300 + kinds[i]);  // upper bytes come through
        const std::uint32_t k = 0x0300 + kinds[i];
        // The whole word is compared, not its low byte. With 0x300 added no kind is in range: 30
        // becomes 0x31E, so the answer is 0x300 and not 0x301.
        const bool in = (k >= 30 && k <= 59) || (k >= 70 && k <= 79) || (k | 2) == 83;
        EXPECT_EQ(f.run(0x48B360, 0, {}).eax, 0x0300u | (in ? 1u : 0u));
        f.put32(0x656234, kinds[i]);
        EXPECT_EQ(f.run(0x48B360, 0, {}).eax, want[i]) << kinds[i];
    }
    f.put32(0x656234, static_cast<std::uint32_t>(-50));
    EXPECT_EQ(f.run(0x48B360, 0, {}).eax, 0xFFFFFF00u);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    // Only the low byte of 0x1FF is stored, and only the low byte of the register changes, so the
    // upper three bytes of 0xABCDEF12 survive.
    const auto flag = f.run(0x48B300, 0, {0x1FF}, 0xABCDEF12);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(0x830395, 0xFF)));
    EXPECT_EQ(flag.eax, 0xABCDEFFFu);
}

TEST_F(CourseAreaTest, LastEntryOfACountedArray) {
    constexpr std::uint32_t kArray = kScratch, kEntries = kScratch + 0x100;
    f.put32(kArray + 4, kEntries);
    const struct {
        std::uint32_t array;
        std::int32_t count;
        std::uint32_t eax, ecx;
    } cases[] = {{0, 0, 0, 0}, {kArray, 0, 0, kArray}, {kArray, -1, 0, kArray},
                 {kArray, 1, kEntries, kEntries}, {kArray, 3, kEntries + 72, kEntries}};
    for (const auto& c : cases) {
        f.put32(kArray, static_cast<std::uint32_t>(c.count));
        const auto r = f.run(0x48BD20, 0x0ECC0ECC, {c.array});
        EXPECT_EQ(r.eax, c.eax) << c.count;
        EXPECT_EQ(r.ecx, c.ecx) << c.count;
    }
}

TEST_F(CourseAreaTest, PoolTakenFourTimesAndAgainAfterARelease) {
    f.block(0x830300, 0x100);
    // Three pointers are each paired with an in-use byte from 0x8303D0. The lowest free slot is
    // taken first, and a full pool answers 0 without changing anything.
    for (std::uint32_t i = 0; i < 3; ++i) f.put32(0x8303D4 + 4 * i, 0xA0 + i);
    EXPECT_EQ(f.run(0x48BEA0, 0, {}).eax, 0xA0u);
    EXPECT_EQ(f.run(0x48BEA0, 0, {}).eax, 0xA1u);
    EXPECT_EQ(f.run(0x48BEA0, 0, {}).eax, 0xA2u);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x48BEA0, 0, {}).eax, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    f.put8(0x8303D1, 0);  // as 0x48BED0 releases slot 1
    EXPECT_EQ(f.run(0x48BEA0, 0, {}).eax, 0xA1u);
    EXPECT_EQ(f.u8(0x8303D1), 1);
}

TEST_F(CourseAreaTest, ObjectFirstWord) {
    f.put32(kScratch, 0x13572468);
    EXPECT_EQ(f.run(0x48C360, kScratch, {}).eax, 0x13572468u);
}

// ---- Camera accessors -------------------------------------------------------------

TEST_F(CourseAreaTest, CameraAccessorsWriteOnlyTheirBits) {
    constexpr std::uint32_t kCamera = 0x0C1402C0;
    f.block(0x79F500, 0x100);
    f.block(0x0C140000, 0x1000);
    f.block(0x82E700, 0x100);
    f.put32(0x79F574, kCamera);
    f.put8(kCamera + 0x34A, 30);
    // The byte 30 (0x1E) is loaded over the low byte of the camera's address, turning 0x0C1402C0
    // into 0x0C14021E. Nothing of the starting 0x99999999 is left.
    EXPECT_EQ(f.run(0x483EB0, 0, {}, 0x99999999).eax, 0x0C14021Eu);
    EXPECT_EQ(f.run(0x483EC0, 0, {}).eax, kCamera + 0x140);
    f.put32(0x79F574, 0);
    // The accessor adds its offset without testing the pointer, so with no camera it gives 0x140
    // and not 0. A caller cannot detect a missing camera by comparing the result with zero.
    EXPECT_EQ(f.run(0x483EC0, 0, {}).eax, 0x140u);
    // As a camera reset leaves the override record.
    f.put32(0x82E7C0, 1);
    f.put32(0x82E7C8, 0);
    f.memory.put16(0x82E7CC, 0);
    EXPECT_EQ(f.run(0x487480, 0, {}).eax, 1u);
    EXPECT_EQ(f.run(0x487300, 0, {}).eax, 0u);
    EXPECT_EQ(f.run(0x487490, 0, {}, 0xBEEF1234).eax, 0xBEEF0000u);
    f.memory.put16(0x82E7CC, 0x8001);
    f.put32(0x82E7C8, 0x77);
    // The 16-bit value replaces the low half and is not sign-extended: 0x8001 leaves the upper
    // half at 0x0001.
    EXPECT_EQ(f.run(0x487490, 0, {}, 0x00011234).eax, 0x00018001u);
    EXPECT_EQ(f.run(0x487300, 0, {}).eax, 0x77u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test

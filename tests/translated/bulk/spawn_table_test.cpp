// The shared spawn table: the single-record append, the run filler, the
// list walkers of the shuttle targets, the obstacles and the events, and the
// driver that opens and closes the entries' course events.
#include <bit>
#include <cstdint>
#include <vector>

#include "event_kinds_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace evk;

// Runs the spawn table routines by address over records, runs and table entries written straight
// into guest memory, then checks the entries, the count and the recorded calls. SpawnTableTest
// covers the routines that append: the lists hang off words in kData, the base position comes from
// kEvent, and new entries go in at the current count. SpawnDriverTest builds on it for the routine
// that moves an entry's slot from -1 (not opened) to a slot number and then to -2 (closed). Table,
// count and call log persist between runs within a test, so steps that need a fresh start reset
// them first.
constexpr std::uint32_t kAppend = 0x5219B0, kRunFill = 0x521A20, kDriver = 0x521AE0, kShuttleRuns = 0x50EE20,
                        kObstacleRuns = 0x50AFB0, kObstacleRecords = 0x5114F0, kEventRecords = 0x510F70,
                        kEventRuns = 0x510FC0;
constexpr std::uint32_t kRoadIndex = 0x43F370, kArm = 0x440110, kObjectLists = 0x84D6CC, kHolder = 0x84D800,
                        kObjectRecords = 0x84D840;
// Where the test's records and runs lie.
constexpr std::uint32_t kRecords = kList, kRuns = kList + 0x200;

// The checked part of a 44-byte guest entry, read from +0, +4, +12, +16, +20 and +24. The words at
// +8 and +32 are left out, so a test that cares about them reads guest memory itself.
struct Entry {
    float param;
    std::int32_t position, extra, kind, slot;
    std::uint32_t value;
    bool operator==(const Entry&) const = default;
};

// Sets up guest memory for the appending routines and gives helpers to write their input and read
// the table back. The placement's callees are replaced, because opening an entry would otherwise
// run into road code that has no data here.
class SpawnTableTest : public EventKindTest {
protected:
    std::map<std::uint32_t, std::uint32_t> object_index;  // work -> the road index 0x43F370 answers

    void SetUp() override {
        EventKindTest::SetUp();
        for (const std::uint32_t a : {kAppend, kRunFill, kDriver, kFillRuns, kFillSingles, kFillSingleList,
                                      kFillRunList})
            f.drop_stand_in(a);
        // Covers 0x84D600 to 0x84D9FF, which takes in kObjectLists, kHolder and kObjectRecords.
        f.block(0x84D600, 0x400);
        // The image words have to be set before place_image() is called below. The 32 here is why
        // the driver tests expect slot 32 as the first one tried.
        image_words[0x5DA050] = 32;  // race object table 0's first event slot
        image_words[0x5DA068 + 4 * 2] = 0x77;  // the descriptor of the code the placement gives kind 8
        // The placement's road and vector callees.
        for (const std::uint32_t a : {0x43E570u, 0x40F180u, 0x40EFF0u, 0x449640u, 0x40EF10u}) f.stand_in(a, 0);
        // The second argument is the number of argument bytes the callee pops: 8 for two words.
        f.stand_in(0x520C30, 8);
        // The caller takes a floating-point result from ST0, so 1.0 is answered there and EAX is
        // handed back unchanged.
        f.stand_in(0x40EEB0, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, 1.0);
            return c.eax;
        });
        f.stand_in(kArm, 0);
        // The routine is passed the work's address plus 0x40, so that offset is taken off before
        // the lookup. A work that no test registered answers index 0.
        f.stand_in(kRoadIndex, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const auto it = object_index.find(c.args[0] - 0x40);
            return it == object_index.end() ? 0u : it->second;
        });
        place_image();
        scene(23, 23, 2);
    }

    std::uint32_t count() const { return f.u32(kTableCount); }
    // Entries are 44 bytes apart. The index is not checked against the count, so a test can also
    // read an entry beyond it.
    Entry entry(std::uint32_t i) const {
        const std::uint32_t e = kTable + 44 * i;
        return {f.memory.f32(e), static_cast<std::int32_t>(f.u32(e + 4)), static_cast<std::int32_t>(f.u32(e + 12)),
                static_cast<std::int32_t>(f.u32(e + 16)), static_cast<std::int32_t>(f.u32(e + 20)), f.u32(e + 24)};
    }
    std::vector<std::int32_t> positions() const {
        std::vector<std::int32_t> out;
        for (std::uint32_t i = 0; i < count(); ++i) out.push_back(entry(i).position);
        return out;
    }
    // A single record at `at`.
    void record(std::uint32_t at, float param, std::int32_t position, std::uint32_t relative, std::uint32_t kind,
                std::uint32_t value) {
        // A single record shares the entry's layout and 44-byte stride, but its word at +8 says
        // whether the position is relative to the base. A position of -1 marks the end of a list.
        putf(at, param);
        f.put32(at + 4, static_cast<std::uint32_t>(position));
        f.put32(at + 8, relative);
        f.put32(at + 16, kind);
        f.put32(at + 24, value);
    }
    // A run record at `at`.
    void run_record(std::uint32_t at, std::int32_t n, std::int32_t first, std::int32_t last, float first_param = 0,
                    float last_param = 0, std::uint32_t relative = 0, std::uint32_t kind = 5,
                    std::uint32_t value = 0xAB) {
        // Run records are 32 bytes apart and start with the number of entries to make; -1 there
        // ends the list. The positions are integers at +16 and +20, the parameters floats at +24
        // and +28.
        f.put32(at, static_cast<std::uint32_t>(n));
        f.put32(at + 4, kind);
        f.put32(at + 8, value);
        f.put32(at + 12, relative);
        f.put32(at + 16, static_cast<std::uint32_t>(first));
        f.put32(at + 20, static_cast<std::uint32_t>(last));
        putf(at + 24, first_param);
        putf(at + 28, last_param);
    }
    // The base is a signed 16-bit word: -20 is stored as 0xFFEC and has to be sign-extended by the
    // routine that reads it.
    void base(std::int16_t b) { f.memory.put16(kEvent, static_cast<std::uint16_t>(b)); }
    // The walkers take the event's address as their one argument and pop it themselves, hence the
    // 4 bytes removed.
    void fill(std::uint32_t routine) { EXPECT_EQ(f.run(routine, 0, {kEvent}).removed, 4u); }
};

TEST_F(SpawnTableTest, AppendWritesTheEntryAndRefusesAFullTable) {
    // The table holds 250 entries, so index 249 is the last free one and this append fills it.
    f.put32(kTableCount, 249);
    const std::uint32_t e = kTable + 44 * 249;
    // Marks in three words the record does not supply: +12 must be cleared, while +8 and +32 must
    // survive.
    f.put32(e + 8, 0x1111);
    f.put32(e + 12, 0x2222);
    f.put32(e + 32, 0x3333);
    record(kRecords, 0.25f, 40, 1, 9, 0x3F800000);
    // The entry's parameter, position (the base added to a relative one),
    // +0x0C, kind, slot and value, and the count; +0x08 and `started` are
    // left, and nothing else changes.
    const auto appended = test_support::GuestDiff::writable(f.memory);
    // The second argument is the base: the relative position 40 with base -20 gives 20.
    const auto r = f.run(kAppend, 0, {kRecords, static_cast<std::uint32_t>(-20)});
    EXPECT_EQ(r.removed, 8u);
    EXPECT_TRUE(appended.wrote(test_support::GuestWrites()
                                   .f32(e, 0.25f)
                                   .u32(e + 4, 20)
                                   .u32(e + 12, 0)
                                   .u32(e + 16, 9)
                                   .u32(e + 20, 0xFFFFFFFF)
                                   .u32(e + 24, 0x3F800000)
                                   .u32(kTableCount, 250)));

    // A full table refuses with nothing written anywhere.
    const auto refused = test_support::GuestDiff::writable(f.memory);
    // Relies on the append above having brought the count to 250.
    f.run(kAppend, 0, {kRecords, 0});
    EXPECT_TRUE(refused.wrote(test_support::GuestWrites()));

    // An absolute record keeps its position whatever the base.
    f.put32(kTableCount, 0);
    record(kRecords, 0.5f, 40, 0, 8, 7);
    f.run(kAppend, 0, {kRecords, 1000});
    EXPECT_EQ(entry(0), (Entry{0.5f, 40, 0, 8, -1, 7}));
}

// Entry i lies at first + i * (last - first) / n, so last itself is never reached: 4 entries from
// 100 to 108 step by 2 and end at 106. A relative run adds the base first, so 10 to 20 with base
// -20 gives -10 and -5.
TEST_F(SpawnTableTest, RunFillerSpreadsTheRunEvenly) {
    struct Case {
        const char* what;
        std::int32_t n, first, last;
        std::uint32_t relative;
        std::int16_t base;
        std::uint32_t start_count;
        std::vector<std::int32_t> want;
    };
    const Case cases[] = {
        {"four from 100 to 108", 4, 100, 108, 0, 300, 0, {100, 102, 104, 106}},
        {"three from 0 to 10, truncated", 3, 0, 10, 0, 300, 0, {0, 3, 6}},
        {"relative, a negative base", 2, 10, 20, 1, -20, 0, {-10, -5}},
        {"absolute ignores the base", 2, 10, 20, 0, -20, 0, {10, 15}},
        {"count 0", 0, 10, 20, 0, 0, 0, {}},
        {"count -2", -2, 10, 20, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The filler appends at the current count, so without this reset each case would add to
        // the entries of the one before.
        f.put32(kTableCount, c.start_count);
        base(c.base);
        run_record(kRuns, c.n, c.first, c.last, 1.0f, 1.0f, c.relative);
        EXPECT_EQ(f.run(kRunFill, 0, {kRuns, kEvent}).removed, 8u);
        EXPECT_EQ(positions(), c.want);
        // A slot of -1 marks an entry that has not been opened yet.
        for (std::uint32_t i = 0; i < count(); ++i) EXPECT_EQ(entry(i).slot, -1);
    }
}

TEST_F(SpawnTableTest, RunFillerStepsTheParameterAndStopsAtTheTableEnd) {
    // The parameter is spread like the position: from 0 to 1 over 4 entries the step is 0.25.
    // These values are exact in binary, so comparing them with == is sound.
    run_record(kRuns, 4, 100, 108, 0.0f, 1.0f, 0, 9, 0x55);
    f.put32(kTable + 12, 0x99);  // the extra word is cleared
    f.run(kRunFill, 0, {kRuns, kEvent});
    ASSERT_EQ(count(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(entry(i), (Entry{0.25f * i, static_cast<std::int32_t>(100 + 2 * i), 0, 9, -1, 0x55}));

    // Two places are left for a run of five. With a step of 10 only positions 0 and 10 go in, and
    // the rest of the run is dropped.
    f.put32(kTableCount, 248);
    run_record(kRuns, 5, 0, 50);
    f.run(kRunFill, 0, {kRuns, kEvent});
    EXPECT_EQ(count(), 250u);
    EXPECT_EQ(entry(248).position, 0);
    EXPECT_EQ(entry(249).position, 10);
    f.run(kRunFill, 0, {kRuns, kEvent});
    EXPECT_EQ(count(), 250u);
}

TEST_F(SpawnTableTest, WalkersReadTheirOwnListsAndEndOnlyAtTheMark) {
    struct Walker {
        std::uint32_t routine, list_at;
        bool runs;
    };
    // Offset 0x78 serves both as a list of runs and as a list of single records, depending on the
    // walker, so the flag picks the record layout to write.
    const Walker walkers[] = {{kShuttleRuns, 0x70, true},
                              {kObstacleRuns, 0x78, true},
                              {kObstacleRecords, 0x7C, false},
                              {kEventRecords, 0x78, false},
                              {kEventRuns, 0x74, true}};
    base(100);
    for (const Walker& w : walkers) {
        SCOPED_TRACE(w.routine);
        // With the other list words at 0, a walker that read the wrong offset would find no list
        // and fail the position check.
        for (const std::uint32_t o : {0x70u, 0x74u, 0x78u, 0x7Cu}) f.put32(kData + o, 0);
        f.put32(kTableCount, 0);
        // No list, then an empty one.
        fill(w.routine);
        EXPECT_EQ(count(), 0u);
        f.put32(kData + w.list_at, w.runs ? kRuns : kRecords);
        if (w.runs) {
            // The end mark sits in a different word for each layout: the count of a run, the
            // position of a single record.
            run_record(kRuns, -1, 0, 0);
        } else {
            record(kRecords, 0, -1, 0, 0, 0);
        }
        fill(w.routine);
        EXPECT_EQ(count(), 0u);
        // Two records around one that makes nothing: only -1 ends the walk.
        if (w.runs) {
            run_record(kRuns, 1, 10, 20, 0, 0, 1);
            // A count of -2 adds nothing but must not stop the walk, or the run after it would be
            // lost.
            run_record(kRuns + 32, -2, 0, 10);
            run_record(kRuns + 64, 2, 30, 40);
            run_record(kRuns + 96, -1, 0, 0);
        } else {
            record(kRecords, 0, 10, 1, 1, 0);
            record(kRecords + 44, 0, 30, 0, 1, 0);
            record(kRecords + 88, 0, -1, 0, 0, 0);
        }
        fill(w.routine);
        // The relative entry at 10 gets the base 100 and becomes 110. The absolute run from 30 to
        // 40 in two entries gives 30 and 35.
        EXPECT_EQ(positions(), (w.runs ? std::vector<std::int32_t>{110, 30, 35} : std::vector<std::int32_t>{110, 30}));
    }
}

// The order follows from the two calls: each walker appends at the count it finds, so the one run
// first fills the lower entries.
TEST_F(SpawnTableTest, EventFillPutsSingleEntriesBeforeRuns) {
    f.put32(kData + 0x78, kRecords);
    f.put32(kData + 0x74, kRuns);
    record(kRecords, 0, 5, 0, 3, 0);
    record(kRecords + 44, 0, -1, 0, 0, 0);
    run_record(kRuns, 2, 60, 70);
    run_record(kRuns + 32, -1, 0, 0);
    fill(kEventRecords);
    fill(kEventRuns);
    EXPECT_EQ(positions(), (std::vector<std::int32_t>{5, 60, 65}));
    EXPECT_EQ(entry(0).kind, 3);
    EXPECT_EQ(entry(1).kind, 5);
}

// The driver: entries of the table, the player car at an index, race object
// table 0 with records.
class SpawnDriverTest : public SpawnTableTest {
protected:
    void SetUp() override {
        SpawnTableTest::SetUp();
        // Table 0's records are reached through two pointers, kObjectLists to kHolder to
        // kObjectRecords. A test can take the records away by zeroing the word at kHolder.
        f.put32(kObjectLists, kHolder);
        f.put32(kHolder, kObjectRecords);
    }
    void add(std::int32_t position, std::uint32_t kind, std::int32_t slot = -1) {
        const std::uint32_t n = count();
        const std::uint32_t e = kTable + 44 * n;
        f.put32(e + 4, static_cast<std::uint32_t>(position));
        f.put32(e + 16, kind);
        f.put32(e + 20, static_cast<std::uint32_t>(slot));
        // A nonzero mark, so that the driver's clearing of this word on opening can be seen.
        f.put32(e + 32, 9);
        f.put32(kTableCount, n + 1);
    }
    void player(std::int16_t index) { f.memory.put16(kCar + 0x64, static_cast<std::uint16_t>(index)); }
    // The driver takes an object in ECX and the event's address as its one stack argument.
    void drive() { EXPECT_EQ(f.run(kDriver, kObject, {kEvent}).removed, 4u); }
    // An opened object in `slot` whose road index is `index`.
    void opened(std::int32_t slot, std::uint32_t index) {
        // Event slots count from 32, so slot 40 uses the ninth work. The slot's 60-byte record
        // starts with a pointer to that work.
        const std::uint32_t w = kWorkCars + kWorkCarSize * static_cast<std::uint32_t>(slot - 32);
        f.put32(kWorks + 60 * static_cast<std::uint32_t>(slot), w);
        object_index[w] = index;
    }
    // Lists the slots passed to kClose in call order, over every drive since the call log was last
    // cleared.
    std::vector<std::uint32_t> closed() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls_to(kClose)) out.push_back(c.args[0]);
        return out;
    }
    std::vector<std::uint32_t> armed() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls_to(kArm)) out.push_back(c.args[0]);
        return out;
    }
};

TEST_F(SpawnDriverTest, OpensWithinEachKindsMarginInTheFirstFreeSlot) {
    add(200, 9);   // opens within 40
    add(200, 8);   // within 50
    add(200, 10);  // within 50
    f.put8(kOpen + 32, 2);  // slot 32 runs, 33 is free
    f.put8(kOpen + 34, 1);  // 34 is pending
    // At 160 the bound is strict for kind 9: 160 + 40 only equals 200, so that entry stays shut,
    // while 160 + 50 passes it for kinds 8 and 10.
    player(160);
    drive();
    EXPECT_EQ(entry(0).slot, -1);
    EXPECT_EQ(entry(1).slot, 33);
    EXPECT_EQ(entry(2).slot, 33);  // this test's slot states are not changed by the arming
    EXPECT_EQ(armed(), (std::vector<std::uint32_t>{33, 33}));
    EXPECT_EQ(f.u32(kTable + 44 + 32), 0u);  // `started` cleared on opening
    EXPECT_EQ(f.u32(kTable + 32), 9u);
    // The placement got record j of table 0.
    ASSERT_EQ(f.calls_to(0x520C30).size(), 2u);
    // The first placement is for entry 1, since entry 0 was still out of range.
    EXPECT_EQ(f.calls_to(0x520C30)[0].ecx, kTable + 44);
    EXPECT_EQ(f.calls_to(kArm)[0].args[1], 0x77u);  // the placed record's descriptor
    // One step further, 161 + 40 = 201 passes 200 and entry 0 opens too.
    player(161);
    drive();
    EXPECT_EQ(entry(0).slot, 33);
}

// An entry closes only when the player is past both bounds. Kinds 8 and 10 allow 30 past the
// object's index, kinds 5 and 9 allow 4. In the last case the object's bound is 104, yet the entry
// stays open at 204 because its own position 200 + 4 still holds it.
TEST_F(SpawnDriverTest, ClosesPastTheObjectsOwnIndexAndItsKindsMargin) {
    struct Case {
        std::uint32_t kind;
        std::uint32_t object_at;
        std::int16_t stays, closes;
    };
    const Case cases[] = {{8, 200, 230, 231}, {10, 200, 230, 231}, {9, 200, 204, 205}, {5, 200, 204, 205},
                          // The entry's own position + 4 is the first bound.
                          {5, 100, 204, 205}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        f.put32(kTableCount, 0);
        f.calls.clear();
        // The entry starts out in slot 40, so the driver goes straight to the closing check.
        add(200, c.kind, 40);
        opened(40, c.object_at);
        player(c.stays);
        drive();
        EXPECT_EQ(entry(0).slot, 40);
        player(c.closes);
        drive();
        // -2 is final, unlike -1: the entry is still in the table but is not opened again.
        EXPECT_EQ(entry(0).slot, -2);
        EXPECT_EQ(closed(), (std::vector<std::uint32_t>{40}));
        // Never opened again.
        player(c.closes + 1);
        drive();
        EXPECT_EQ(entry(0).slot, -2);
        EXPECT_TRUE(armed().empty());
    }
}

TEST_F(SpawnDriverTest, APassedEntryIsOpenedThenClosedOnALaterCall) {
    add(100, 5);
    // 300 is already beyond the closing bound of 104, but a call that opens an entry does not
    // close it as well.
    player(300);
    drive();
    EXPECT_EQ(entry(0).slot, 32);
    EXPECT_TRUE(closed().empty());
    opened(32, 100);
    drive();
    EXPECT_EQ(entry(0).slot, -2);
    EXPECT_EQ(closed(), (std::vector<std::uint32_t>{32}));
}

TEST_F(SpawnDriverTest, WaitsWithoutAFreeSlotOrWithoutRecords) {
    add(200, 5);
    player(190);
    // Marks slots 32 to 281 as running, which leaves the search no free slot.
    for (std::uint32_t j = 0; j < 250; ++j) f.put8(kOpen + 32 + j, 2);
    drive();
    EXPECT_EQ(entry(0).slot, -1);
    for (std::uint32_t j = 0; j < 250; ++j) f.put8(kOpen + 32 + j, 0);
    f.put32(kHolder, 0);  // table 0 has no records
    drive();
    // Neither obstacle uses the entry up: its slot stays -1, so a later call can try again.
    EXPECT_EQ(entry(0).slot, -1);
    EXPECT_TRUE(armed().empty());
    f.put32(kHolder, kObjectRecords);
    drive();
    EXPECT_EQ(entry(0).slot, 32);

    // An empty table reads nothing.
    f.put32(kTableCount, 0);
    f.calls.clear();
    f.put32(rm::field(0x7660), 0);
    drive();
    EXPECT_TRUE(f.calls.empty());
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test

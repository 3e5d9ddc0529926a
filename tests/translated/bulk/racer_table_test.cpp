// The racer table over a table of the test's own: the queries by index,
// race position and the marked racers, the per-race blocks from the guest
// heap (a heap that cannot supply one leaves the word 0), the model marks of
// the racers and of a model list; the start, the result snapshot and the
// release, whose rival values the native release keeps alike.
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "race_core/race_variants.h"
#include "race_setup_fixture.h"
#include "support/guest_ranges.h"
#include "support/thrown.h"
#include "runtime/native_runtime_context.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kMalloc = 0x580253;
// The 0x40000 bytes mapped from kRecords also cover kOrder, which starts 0x10000 later. With 160
// bytes to a racer, indexes up to 408 fit before it, so the records of 150 racers never run into
// the order entries.
constexpr std::uint32_t kRecords = 0x0C100000, kOrder = 0x0C110000, kHeap = 0x0C200000, kMarks = 0x0C120000,
                        kList = 0x0C121000, kQ = 0x0C122000;

// Each test starts with the table word at 0x80FB00 pointing to kRecords and with the allocator
// replaced, so a test sets only the counts and fields it needs and can read back the sizes asked
// for.
class RacerBlocksTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x80F000, 0x1000);
        f.block(0x64E000, 0x200);
        f.block(0x803000, 0x1000);
        f.block(kRecords, 0x40000);
        f.heap_next = f.block(kHeap, 0x10000);
        f.heap_end = kHeap + 0x10000;
        // The size is recorded before the answer is chosen, so a refused request is still listed.
        // heap_empty is read at call time through this, which lets a test drain the heap halfway
        // through.
        f.stand_in(kMalloc, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            sizes.push_back(c.args[0]);
            return heap_empty ? 0u : fx.bump(c.args[0]);
        });
        f.put32(0x80FB00, kRecords);
    }
    // Runs the routine at an address and returns its eax. The check on removed is an EXPECT
    // because a fatal ASSERT cannot be used in a function that returns a value.
    std::uint32_t run(std::uint32_t x86, const std::vector<std::uint32_t>& args = {}) {
        const auto r = f.run(x86, 0x0ECC0ECC, args);
        EXPECT_EQ(r.removed, 0u);
        last_ecx = r.ecx;
        return r.eax;
    }
    // Grows with each allocation; a test clears it before the call whose requests it compares.
    std::vector<std::uint32_t> sizes;
    bool heap_empty = false;
    std::uint32_t last_ecx = 0;
};

TEST_F(RacerBlocksTest, Queries) {
    f.put32(0x80FB04, 150);
    EXPECT_EQ(run(0x477320), 150u);
    // The last of 150 racers: 160 * 149 = 23840, so the answer is kRecords + 0x5D20. The query
    // also leaves the table base in ecx.
    EXPECT_EQ(run(0x477330, {149}), kRecords + 160 * 149);
    EXPECT_EQ(last_ecx, kRecords);
    EXPECT_EQ(run(0x477330, {400}), kRecords + 160 * 400) << "no range check";

    f.put32(0x80FB2C, 3);
    EXPECT_EQ(run(0x4774A0), 3u);
    f.put32(0x80FB1C, kOrder);
    const std::int32_t at[3] = {7, -1, 0};
    // An order entry is 20 bytes with the racer index in its word at 16; -1 there means that no
    // racer holds the position.
    for (std::uint32_t k = 0; k < 3; ++k) f.put32(kOrder + 20 * k + 16, static_cast<std::uint32_t>(at[k]));
    struct Case {
        std::uint32_t position;
        std::uint32_t want;
    };
    // Only the low byte of the position counts: 0x102 acts as 2 and finds racer 0. Position 1
    // holds -1, and 3 equals the count of 3, so both give 0, as does 0xFF.
    for (const Case& c : {Case{0, kRecords + 160 * 7}, Case{1, 0}, Case{2, kRecords}, Case{3, 0}, Case{0x102, kRecords},
                          Case{0xFF, 0}}) {
        EXPECT_EQ(run(0x477DC0, {c.position}), c.want) << c.position;
    }
    // The count is compared as signed. Taken as unsigned, 0xFFFFFFFF would admit position 0 and
    // the answer would be racer 7.
    f.put32(0x80FB2C, 0xFFFFFFFF);
    EXPECT_EQ(run(0x477DC0, {0}), 0u) << "a negative position count";

    // The word at 0x64E194 is an index with -1 for none; 5 gives the record at 160 * 5 = 800 bytes
    // into the table.
    f.put32(0x64E194, 0xFFFFFFFF);
    EXPECT_EQ(run(0x477350), 0u);
    f.put32(0x64E194, 5);
    EXPECT_EQ(run(0x477350), kRecords + 160 * 5);

    // Here the word is a pointer, not an index: 0 answers 0xFFFFFFFF, anything else is followed
    // and the word at 24 is returned.
    f.put32(0x80FB0C, 0);
    EXPECT_EQ(run(0x46C810), 0xFFFFFFFFu);
    f.put32(0x80FB0C, kRecords + 0x100);
    f.put32(kRecords + 0x100 + 24, 0x1234);
    EXPECT_EQ(run(0x46C810), 0x1234u);
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(RacerBlocksTest, PerRaceBlocks) {
    // Each block has one entry more than there are racers, so a count of 0 still allocates: 28
    // bytes for none, 28 * 4 + 28 = 140 for four.
    for (const std::uint32_t n : {0u, 4u}) {
        SCOPED_TRACE(n);
        sizes.clear();
        f.put32(0x80FB04, n);
        f.put8(0x80FB24, 9);
        run(0x476550);
        ASSERT_EQ(sizes, (std::vector<std::uint32_t>{28 * n + 28}));
        const std::uint32_t slots = f.u32(0x80FB20);
        ASSERT_NE(slots, 0u);
        // The bound is inclusive because the extra entry past the last racer must be set to 0xFF
        // too.
        for (std::uint32_t e = 0; e <= n; ++e) EXPECT_EQ(f.u8(slots + 16 + 28 * e), 0xFFu) << e;
        EXPECT_EQ(f.u8(0x80FB24), 0u);

        sizes.clear();
        // Nonzero values go in first so that the resets below can be told from words that were
        // merely 0 already.
        for (const std::uint32_t a : {0x64E190u, 0x64E194u, 0x80FB2Cu, 0x8037B8u}) f.put32(a, 7);
        f.put8(0x80FB18, 3);
        run(0x4774B0);
        // The order of the two requests is part of the check: for four racers 100 bytes come
        // first, then 40.
        EXPECT_EQ(sizes, (std::vector<std::uint32_t>{20 * n + 20, 8 * n + 8}));
        EXPECT_EQ(f.u32(0x64E190), 0xFFFFFFFFu);
        EXPECT_EQ(f.u32(0x64E194), 0xFFFFFFFFu);
        EXPECT_EQ(f.u32(0x80FB2C), 0u);
        EXPECT_EQ(f.u32(0x8037B8), 0u);
        EXPECT_NE(f.u32(0x80FB1C), 0u);
        EXPECT_NE(f.u32(0x80FB30), 0u);
        EXPECT_EQ(f.u8(0x80FB18), 0u);
        EXPECT_EQ(run(0x477350), 0u) << "no current racer after the order entries";
    }
    // An empty heap: the word 0, no entry written through it.
    heap_empty = true;
    f.put32(0x80FB04, 2);
    // The byte is set again to show that it is cleared even when the allocation fails.
    f.put8(0x80FB24, 9);
    EXPECT_NO_THROW(run(0x476550));
    EXPECT_EQ(f.u32(0x80FB20), 0u);
    EXPECT_EQ(f.u8(0x80FB24), 0u);
}

TEST_F(RacerBlocksTest, ModelMarks) {
    f.block(kMarks, 0x100);
    f.put32(0x80FB04, 4);
    struct Racer {
        std::uint32_t takes_part, excluded;
        std::uint8_t model;
    };
    // Only racers 0 and 3 count, and they share model 3, so one byte is marked. Racer 1 takes no
    // part and racer 2 is excluded, which keeps 5 and 7 unmarked.
    const Racer racers[4] = {{1, 0, 3}, {0, 0, 5}, {1, 1, 7}, {1, 0, 3}};
    for (std::uint32_t i = 0; i < 4; ++i) {
        f.put32(kRecords + 160 * i + 84, racers[i].takes_part);
        f.put32(kRecords + 160 * i + 92, racers[i].excluded);
        f.put8(kRecords + 160 * i + 114, racers[i].model);
    }
    run(0x477250, {kMarks});
    std::vector<std::uint8_t> want(16, 0);
    want[3] = 1;
    EXPECT_EQ(f.read(kMarks, 16), want);
    f.put32(0x80FB04, 0);
    // Model 9 would show up in the marks if record 0 were read despite the count of 0. The mark
    // for 3 also has to survive, since the routine adds marks and does not clear the array.
    f.put8(kRecords + 114, 9);
    run(0x477250, {kMarks});
    EXPECT_EQ(f.read(kMarks, 16), want) << "no racers: nothing read";

    // Model list 2: models 1, 4 and 4.
    f.block(kList, 0x100);
    f.block(kQ, 0x100);
    // The word at 36 selects the list. Each list has 8 bytes, a pointer and then a count, so list
    // 2 sits 16 bytes into the table.
    f.put32(kQ + 36, 2);
    f.put32(0x64E090 + 16, kList);
    f.put32(0x64E094 + 16, 3);
    f.write(kList, {1, 4, 4});
    // The answer is the length of the list, repeats included: 3 for models 1, 4 and 4, though only
    // two bytes are newly marked.
    EXPECT_EQ(run(0x477290, {kMarks, kQ}), 3u);
    want[1] = want[4] = 1;
    EXPECT_EQ(f.read(kMarks, 16), want);
    // A null second argument, a count of 0 and a negative count all answer 0 and leave the marks
    // as they were.
    EXPECT_EQ(run(0x477290, {kMarks, 0}), 0u);
    f.put32(0x64E094 + 16, 0);
    EXPECT_EQ(run(0x477290, {kMarks, kQ}), 0u);
    f.put32(0x64E094 + 16, 0xFFFFFFFF);
    EXPECT_EQ(run(0x477290, {kMarks, kQ}), 0u);
    EXPECT_EQ(f.read(kMarks, 16), want);

    // A list naming a model below 0 would mark the byte before the array:
    // refused before any model is marked.
    f.block(kMarks - 16, 16);
    f.put32(0x64E094 + 16, 3);
    // 0xFF is -1 as a signed byte. Valid model 2 stands before it, so marking while still checking
    // would leave byte 2 set and fail the comparison.
    f.write(kList, {2, 0xFF, 6});
    // The window begins 16 bytes before the marks so that a write at index -1 would be seen.
    const auto before = f.read(kMarks - 16, 32);
    EXPECT_NE(test_support::thrown<std::runtime_error>([&] { run(0x477290, {kMarks, kQ}); })
                  .find("a model list names a model below 0"),
              std::string::npos);
    EXPECT_EQ(f.read(kMarks - 16, 32), before);
}


// Adds the memory and replaced callees that the start, the snapshot and the release need. Calls to
// those callees are logged in f.calls, which is how the tests check their order.
class RacerStartTest : public RacerBlocksTest {
protected:
    void SetUp() override {
        RacerBlocksTest::SetUp();
        f.block(0x680A00, 0x100);
        f.block(0x799B00, 0x800);
        f.block(0x79FB00, 0x100);
        f.block(0x851400, 0x100);
        f.block(0x836100, 0x300);
        // The snapshot figures rest on this scale of 100: a racer value of 99.5 is kept as 9950.
        f.image32(0x628168, {std::bit_cast<std::uint32_t>(100.0f)});
        f.block(kWorks, 0x10000);
        for (const std::uint32_t a : {0x47CF40u, 0x477510u, 0x477C90u, 0x47C8A0u, 0x4763D0u, 0x580BC2u}) f.stand_in(a, 0);
        // Both answers are read when the call happens, so a test can change attack or mission
        // between runs without installing the callee again.
        f.stand_in(0x4B00D0, 0, [this](TranslatedFixture&, const PcRaceCall&) { return attack; });
        f.stand_in(0x4957F0, 0, [this](TranslatedFixture&, const PcRaceCall&) { return mission; });
        // The pointers to the car works lie 60 bytes apart; each work gets its own 0x1000 bytes,
        // so a write to the wrong car lands where the diff can see it.
        for (std::uint32_t i = 0; i < 8; ++i) f.put32(0x799D18 + 60 * i, kWorks + 0x1000 * i);
    }
    // Fills n racers that have no car (-1 at 76) and whose values are 0.5, 1.5, 2.5 and so on. The
    // fields at 96 and 118 are not touched, so a release test sets them itself.
    void racers(std::uint32_t n) {
        f.put32(0x80FB04, n);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t r = kRecords + 160 * i;
            f.put32(r + 76, 0xFFFFFFFF);
            f.put8(r + 114, static_cast<std::uint8_t>(i));
            f.put8(r + 115, static_cast<std::uint8_t>(i + 1));
            f.memory.putf(r + 32, 0.5f + static_cast<float>(i));
        }
    }
    std::vector<std::uint32_t> order() const {
        std::vector<std::uint32_t> a;
        for (const PcRaceCall& c : f.calls) a.push_back(c.address);
        return a;
    }
    static constexpr std::uint32_t kWorks = 0x0C300000;
    std::uint32_t attack = 0, mission = 0;
};

// The start, every byte it writes: for d of 2 or more each racing car
// (indexes 1 to d - 1, slots 9 on) whose state byte has low bits set gets
// its speeds cleared and, while the low byte of the attack answer is 0, its
// two words set; the table is marked started whatever d is.
TEST_F(RacerStartTest, StartClearsTheRacingCarsSpeeds) {
    struct Case {
        const char* name;
        std::uint32_t d, attack;
        std::vector<std::uint8_t> states;  // slots 9 on
        std::vector<bool> cleared;         // car indexes 1 on
    };
    // Only the two lowest state bits matter: 0xFC and 0x04 leave a car alone, while 0x81 clears
    // it. The count is signed, so 0xFFFFFFFF acts like 0 and reaches no car.
    const Case cases[] = {
        {"one racing car", 1, 0, {2, 2, 2}, {false, false, false}},
        {"two: car 1 only", 2, 0, {2, 2, 2}, {true, false, false}},
        {"three, slot 10 idle", 3, 0, {2, 0, 2}, {true, false, false}},
        {"four in the attack race", 4, 1, {1, 2, 3}, {true, true, true}},
        {"an attack answer whose low byte is 0", 3, 0x100, {1, 3, 3}, {true, true, false}},
        {"states with only high bits", 4, 0, {0xFC, 0x04, 0x81}, {false, false, true}},
        {"no racing car", 0, 0, {2, 2, 2}, {false, false, false}},
        {"a negative count", 0xFFFFFFFF, 0, {2, 2, 2}, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.put32(0x680AD4, c.d);
        for (std::uint32_t i = 0; i < c.states.size(); ++i) f.put8(0x79FB48 + 9 + i, c.states[i]);
        for (std::uint32_t i = 1; i <= 3; ++i) {
            f.memory.putf(kWorks + 0x1000 * i + 452, 9.0f);
            f.put32(kWorks + 0x1000 * i + 500, 0x12345678);
            // The old values have bits in the upper bytes, so storing 1 in just the low byte would
            // not pass for the full word write expected below.
            f.put32(kWorks + 0x1000 * i + 472, 0xAB00CD00);
            f.put32(kWorks + 0x1000 * i + 520, 0x00EF0011);
        }
        attack = c.attack;
        f.put32(0x80FB14, 0);
        f.calls.clear();
        // Taken after all the setup and right before the run, otherwise the test's own writes
        // would count as the routine's.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        run(0x47D950, {0x77});
        // The pair 0x477510, 0x477C90 runs three times, with 0x47C8A0 only after the first. The
        // attack question comes after these eight calls, so its number varies by case.
        const std::vector<std::uint32_t> head = {0x47CF40, 0x477510, 0x477C90, 0x47C8A0, 0x477510, 0x477C90,
                                                 0x477510, 0x477C90};
        const std::vector<std::uint32_t> got = order();
        ASSERT_GE(got.size(), head.size());
        EXPECT_EQ(std::vector<std::uint32_t>(got.begin(), got.begin() + 8), head);
        EXPECT_EQ(f.calls[0].args[0], 0x77u);
        EXPECT_EQ(f.calls[0].args[1], 1u);
        test_support::GuestWrites w;
        std::size_t asked = 0;
        for (std::uint32_t i = 1; i <= 3; ++i) {
            if (!c.cleared[i - 1]) continue;
            ++asked;
            const std::uint32_t work = kWorks + 0x1000 * i;
            w.f32(work + 452, 0.0f).u32(work + 500, 0);
            // An answer of 0x100 has a low byte of 0 and so counts as no, and both words become 1.
            if ((c.attack & 0xFF) == 0) w.u32(work + 520, 1).u32(work + 472, 1);
        }
        w.u32(0x80FB14, 1);
        EXPECT_TRUE(diff.wrote(w));
        // The question is put once for each cleared car, not once for the race; idle cars do not
        // ask it.
        EXPECT_EQ(f.calls_to(0x4B00D0).size(), asked);
    }
}

TEST_F(RacerStartTest, SnapshotKeepsAHundredAndTheLowSixteenBits) {
    racers(150);
    f.memory.putf(kRecords + 32, 700.0f);  // 70000: 4464 in 16 bits
    EXPECT_EQ(run(0x496320), 100u);
    EXPECT_EQ(f.u32(0x83639C), 100u);
    // A snapshot entry is 4 bytes: the racer's bytes at 114 and 115, then the scaled value in 16
    // bits.
    EXPECT_EQ(f.u8(0x8361C0), 0u);
    EXPECT_EQ(f.u8(0x8361C1), 1u);
    EXPECT_EQ(f.u16(0x8361C2), 4464u);
    EXPECT_EQ(f.u8(0x8361C0 + 4 * 99), 99u);
    // Racer 99 has the value 99.5, which gives 9950 and fits without being cut.
    EXPECT_EQ(f.u16(0x8361C2 + 4 * 99), 9950u);
    EXPECT_EQ(f.u8(0x8361C0 + 4 * 100), 0u) << "nothing past the hundredth";
    racers(3);
    EXPECT_EQ(run(0x496320), 3u);
    // Compared as unsigned, so the limit of 100 applies; the records left by the earlier fill of
    // 150 are what it reads.
    f.put32(0x80FB04, 0xFFFFFFFF);
    EXPECT_EQ(run(0x496320), 100u) << "a negative count is a large one";
}

// The release: blocks freed in order, the snapshot in a mission, the kept
// rival values (an index past the table skipped), the words cleared; the
// same racers through the native release give the same rival table.
TEST_F(RacerStartTest, ReleaseTwiceAndTheRivalValues) {
    racers(4);
    f.put32(kRecords + 160 * 1 + 76, 21);  // racer 1 has a car
    const std::uint8_t rivals[4] = {2, 0, 7, 5};
    // Racer 0 stores 0.5 at index 2 and racer 3 stores 3.5 at index 5. Racer 1 keeps nothing, so
    // index 0 stays as it was, and racer 2 names index 7, past the six words.
    const std::uint32_t keeps[4] = {1, 0, 1, 1};
    for (std::uint32_t i = 0; i < 4; ++i) {
        f.put8(kRecords + 160 * i + 118, rivals[i]);
        f.put32(kRecords + 160 * i + 96, keeps[i]);
    }
    // Three different addresses, so the free calls below show which block goes first.
    f.put32(0x80FB20, 0x5D000020), f.put32(0x80FB1C, 0x5D00001C), f.put32(0x80FB30, 0x5D000030);
    f.put32(0x80FB14, 1), f.put32(0x80FB0C, 0x1234), f.put32(0x80FB28, 9);
    for (std::uint32_t k = 0; k < 6; ++k) f.put32(0x8514A4 + 4 * k, 0xAAAA0000 + k);
    mission = 0x100;  // the low byte 0: no snapshot
    f.calls.clear();
    run(0x47DA40);
    // The records are freed last, after the mission question, because a snapshot still has to read
    // them. The single 0x4763D0 call is for racer 1, the only one with a car.
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{0x4763D0, 0x580BC2, 0x580BC2, 0x580BC2, 0x4957F0, 0x580BC2}));
    EXPECT_EQ(f.calls[0].args[0], 21u);
    EXPECT_EQ(f.calls[1].args[0], 0x5D000020u);
    EXPECT_EQ(f.calls[2].args[0], 0x5D00001Cu);
    EXPECT_EQ(f.calls[3].args[0], 0x5D000030u);
    EXPECT_EQ(f.calls[5].args[0], kRecords);
    std::vector<std::uint32_t> values(6);
    for (std::uint32_t k = 0; k < 6; ++k) values[k] = f.u32(0x8514A4 + 4 * k);
    EXPECT_EQ(values, (std::vector<std::uint32_t>{0xAAAA0000, 0xAAAA0001, std::bit_cast<std::uint32_t>(0.5f),
                                                  0xAAAA0003, 0xAAAA0004, std::bit_cast<std::uint32_t>(3.5f)}));
    for (const std::uint32_t a : {0x80FB00u, 0x80FB04u, 0x80FB0Cu, 0x80FB14u, 0x80FB1Cu, 0x80FB20u, 0x80FB28u, 0x80FB30u})
        EXPECT_EQ(f.u32(a), 0u) << std::hex << a;

    // Twice: nothing freed, no value stored.
    f.calls.clear();
    // The release has cleared every pointer and the racer count, so this second entry has nothing
    // to free and only asks about the mission.
    run(0x47D970);
    EXPECT_EQ(order(), (std::vector<std::uint32_t>{0x4957F0}));

    // The native release over the same racers (those with indexes in the table).
    auto context = std::make_unique<platform::NativeRuntimeContext>();
    platform::RacerSetupState& state = context->mission_events.racer_setup;
    state.racers.assign(platform::RacerSetupState::kRacerBytes * 4, 0);
    const float value[4] = {0.5f, 1.5f, 2.5f, 3.5f};
    for (std::uint32_t i = 0; i < 4; ++i) {
        std::uint8_t* r = state.racers.data() + platform::RacerSetupState::kRacerBytes * i;
        driving::Bytes::store32(r + 76, 0xFFFFFFFF);
        driving::Bytes::store32(r + 96, i == 2 ? 0 : keeps[i]);  // the native refuses index 7
        std::memcpy(r + 32, &value[i], 4);
        r[118] = rivals[i];
    }
    std::array<std::uint8_t, 64 * 4> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 4};
    platform::racers_release_47da40(*context, stack);
    const auto& table = platform::native_race_variants(*context).rival_table;
    std::uint32_t native5, native2;
    // The native table is plain bytes with 4 to an index. Both values are compared as bit patterns
    // with what the translated release stored.
    std::memcpy(&native5, table.data() + 4 * 5, 4);
    std::memcpy(&native2, table.data() + 4 * 2, 4);
    EXPECT_EQ(native5, values[5]);
    EXPECT_EQ(native2, values[2]);

    // A mission takes the snapshot while the records still exist.
    f.put32(0x80FB00, kRecords);
    racers(2);
    mission = 1;
    f.calls.clear();
    run(0x47D970);
    // A count of 2 shows that the snapshot ran before the racer count was cleared; afterwards it
    // would have been 0.
    EXPECT_EQ(f.u32(0x83639C), 2u);
    EXPECT_EQ(f.u8(0x8361C0 + 4), 1u);
}

TEST_F(RacerStartTest, RivalValueBitsUnchanged) {
    const std::uint32_t nan = 0x7F800001;  // a signalling NaN keeps its bits
    // The index comes back as the answer, and index 3 lands 12 bytes in. A copy through an x87
    // float load would quiet the NaN to 0x7FC00001, so the value has to move as an integer.
    EXPECT_EQ(run(0x505370, {3, nan}), 3u);
    EXPECT_EQ(f.u32(0x8514A4 + 12), nan);
}
}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test

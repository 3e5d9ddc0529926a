// The category registry's segmented arrays and the robots' motion loading,
// over a bump heap for operator new, stand-ins for the free, the vector
// constructor and destructor and the asynchronous file slots; the release of
// the registry runs the arrays' own destructors.
#include <map>

#include "race_setup_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

// The guest addresses of the runtime routines the arrays call: allocation, release, and the
// construction and destruction of a run of entries.
constexpr std::uint32_t kNew = 0x5802CF, kFree = 0x5801A7, kVectorBuild = 0x5816BD, kVectorEnd = 0x58165D;
constexpr std::uint32_t kHeap = 0x0C000000, kHeapBytes = 0x10000, kHeader = 0x84DA00;

// Gives the array routines a heap whose addresses are known in advance, and records each
// allocation and release so that order and sizes can be checked.
class CategoryArraysTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        // One block covers the registry's headers, the test header and the motion tables up to
        // 0x84E000.
        f.block(0x84D900, 0x700);
        f.block(kHeap, kHeapBytes);
        // What the heap gives: not zeros.
        f.write(kHeap, std::vector<std::uint8_t>(kHeapBytes, 0xCD));
        f.heap_next = kHeap;
        f.heap_end = kHeap + kHeapBytes;
        // Keeps each address handed out, so the tests can name the chunks by order of allocation.
        // The heap only moves forward and never reuses a chunk.
        f.stand_in(kNew, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            chunks.push_back(fx.bump(c.args[0]));
            return chunks.back();
        });
        // A release is only recorded. The memory keeps its content, which lets the tests check the
        // links of chunks already freed.
        f.stand_in(kFree, 0);
        // The number is the argument bytes the routine removes itself: five words here, four for
        // the destructor below. The entries are not really built, so they keep the heap's fill.
        f.stand_in(kVectorBuild, 20);
        f.stand_in(kVectorEnd, 16);
    }
    // A segmented array's header: the highest index used plus one, the first chunk, the chunk last
    // visited and that chunk's number. The last two let a later access continue from where the
    // previous one ended.
    struct Header {
        std::uint32_t count, first, cursor, number;
        bool operator==(const Header&) const = default;
    };
    Header header(std::uint32_t h = kHeader) const { return {f.u32(h), f.u32(h + 4), f.u32(h + 8), f.u32(h + 12)}; }
    // Calls an access routine with the header as its object and the index on the stack. The four
    // bytes removed confirm that the routine cleans up its own argument.
    std::uint32_t access(std::uint32_t routine, std::uint32_t index, std::uint32_t h = kHeader) {
        const auto r = f.run(routine, h, {index});
        EXPECT_EQ(r.removed, 4u);
        return r.eax;
    }
    std::vector<std::uint32_t> news() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls_to(kNew)) out.push_back(c.args[0]);
        return out;
    }
    std::vector<std::uint32_t> chunks;  // what operator new gave, in order
    std::vector<std::uint32_t> frees() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls_to(kFree)) out.push_back(c.args[0]);
        return out;
    }
};

// Follows one header through accesses forwards and backwards. A chunk holds 32 entries, so index
// 70 is entry 6 of chunk 2, and reaching it from chunk 0 creates chunks 1 and 2 on the way.
TEST_F(CategoryArraysTest, WordEntriesGrowChunkByChunk) {
    // (chunk number, entry), and the header as (count, first, cursor chunk, number).
    const struct {
        std::uint32_t index, chunk, entry, count, cursor;
        std::size_t chunks;
    } steps[] = {
        {0, 0, 0, 1, 0, 1},
        {70, 2, 6, 71, 2, 3},
        {5, 0, 5, 71, 0, 3},    // back from the first chunk; the count stays
        {40, 1, 8, 71, 1, 3},   // on from the cursor
        {95, 2, 31, 96, 2, 3},  // on from the cursor, the count raised
        {33, 1, 1, 96, 1, 3},   // 1 is below 2: from the first chunk
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.index);
        const std::uint32_t got = access(0x4F14C0, s.index);
        ASSERT_EQ(chunks.size(), s.chunks);
        // Chunks are looked up by order of allocation, which here is also their order in the
        // chain.
        EXPECT_EQ(got, chunks[s.chunk] + 4 * s.entry);
        EXPECT_EQ(header(), (Header{s.count, chunks[0], chunks[s.cursor], s.cursor}));
    }
    // Six accesses cause just three allocations. Each is 32 words of 4 bytes plus the link, 128 +
    // 4 = 132 bytes, which puts the link at 0x80.
    EXPECT_EQ(news(), (std::vector<std::uint32_t>{132, 132, 132}));
    EXPECT_EQ(f.u32(chunks[0] + 0x80), chunks[1]);
    EXPECT_EQ(f.u32(chunks[1] + 0x80), chunks[2]);
    // The heap's fill is not zero, so a zero here shows that the routine ended the chain itself.
    EXPECT_EQ(f.u32(chunks[2] + 0x80), 0u);
    EXPECT_EQ(f.u32(chunks[0] + 4), 0xCDCDCDCDu);  // a word entry is not cleared
    EXPECT_TRUE(f.calls_to(kVectorBuild).empty());
}

TEST_F(CategoryArraysTest, CategoryChunksAreBuiltByTheVectorConstructor) {
    // Index 33 on an empty array needs two chunks and is entry 1 of the second, 32 bytes into it.
    const std::uint32_t at = access(0x4F1730, 33);
    ASSERT_EQ(chunks.size(), 2u);
    const std::uint32_t c0 = chunks[0], c1 = chunks[1];
    EXPECT_EQ(at, c1 + 32);
    EXPECT_EQ(header(), (Header{34, c0, c1, 1}));
    // 32 entries of 32 bytes plus the link make 1024 + 4 = 1028, with the link at 0x400.
    EXPECT_EQ(news(), (std::vector<std::uint32_t>{1028, 1028}));
    const auto built = f.calls_to(kVectorBuild);
    ASSERT_EQ(built.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(std::vector<std::uint32_t>(built[i].args, built[i].args + 5),
                  (std::vector<std::uint32_t>{i == 0 ? c0 : c1, 32, 32, 0x4F15D0, 0x4F15F0}));
    EXPECT_EQ(f.u32(c0 + 0x400), c1);
    EXPECT_EQ(f.u32(c1 + 0x400), 0u);

    // The entry constructor empties the nested header alone.
    f.write(c0, std::vector<std::uint8_t>(0x40, 0xAB));  // the entry and the next
    const auto diff = test_support::GuestDiff::writable(f.memory);
    // The constructor returns its object and clears the 16 bytes at +0x10. The filled neighbour
    // entry would reveal a write that runs too far.
    EXPECT_EQ(f.run(0x4F15D0, c0, {}).eax, c0);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(c0 + 0x10, std::vector<std::uint8_t>(16, 0))));
}

// Four deleting destructors that differ in where the chunk keeps its link. Each must release the
// chain from the far end, because a chunk's link is needed to reach the chunks behind it.
TEST_F(CategoryArraysTest, ChunkDestructorsFreeTheRestOfTheChainFirst) {
    const std::uint32_t c[3] = {kHeap + 0x100, kHeap + 0x200, kHeap + 0x300};
    for (const auto& [routine, link] : {std::pair{0x4F1460u, 0x80u}, std::pair{0x4F1570u, 0x80u},
                                        std::pair{0x4F1490u, 0x100u}, std::pair{0x4F15A0u, 0x20u}}) {
        SCOPED_TRACE(::testing::Message() << std::hex << routine);
        // The chunks lie 0x100 apart, so even with the link at 0x100 the three link words are
        // distinct.
        f.put32(c[0] + link, c[1]);
        f.put32(c[1] + link, c[2]);
        f.put32(c[2] + link, 0);
        // The flag decides only whether the chunk itself is freed. The chunks behind it go in both
        // cases, as c[2] and then c[1].
        for (const std::uint32_t flags : {1u, 0u}) {
            f.calls.clear();
            const auto diff = test_support::GuestDiff::writable(f.memory);
            const auto r = f.run(routine, c[0], {flags});
            EXPECT_EQ(r.eax, c[0]);
            EXPECT_EQ(r.removed, 4u);
            EXPECT_EQ(frees(), flags ? (std::vector<std::uint32_t>{c[2], c[1], c[0]})
                                     : (std::vector<std::uint32_t>{c[2], c[1]}));
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the links stay as they were";
        }
    }
}

TEST_F(CategoryArraysTest, NestedArraysAndChainDestructors) {
    constexpr std::uint32_t kEntry = kHeap + 0x40;
    const std::uint32_t n0 = kHeap + 0x1000, n1 = kHeap + 0x1100;
    // A category entry's nested chunks: the second through its deleting
    // destructor, the first freed; the header words stay.
    f.put32(kEntry + 0x10, 40);
    f.put32(kEntry + 0x14, n0);
    f.put32(n0 + 0x20, n1);
    f.put32(n1 + 0x20, 0);
    f.put32(kEntry + 0x18, n1);  // the header's cursor
    f.put32(kEntry + 0x1C, 1);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4F15F0, kEntry, {});
    EXPECT_EQ(frees(), (std::vector<std::uint32_t>{n1, n0}));
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    // Nothing for an empty one; a 20-byte entry's nested words at +8, link +0x80.
    f.calls.clear();
    // The count still says 40 and the cursor still points to n1, so it is the first-chunk word
    // alone that makes the entry empty.
    f.put32(kEntry + 0x14, 0);
    f.run(0x4F15F0, kEntry, {});
    EXPECT_TRUE(f.calls.empty());
    // Here the header starts at +4 of the entry, which puts the first-chunk word at +8.
    f.put32(kEntry + 8, n0);
    f.put32(n0 + 0x80, 0);
    f.run(0x4F1620, kEntry, {});
    EXPECT_EQ(frees(), (std::vector<std::uint32_t>{n0}));

    // Chain destructors: the rest of the chain destroyed and freed, then
    // this chunk's entries; the chunk itself stays.
    for (const auto& [routine, size, link, entry_end] :
         {std::tuple{0x4F1650u, 32u, 0x400u, 0x4F15F0u}, std::tuple{0x4F16C0u, 20u, 0x280u, 0x4F1620u}}) {
        SCOPED_TRACE(::testing::Message() << std::hex << routine);
        const std::uint32_t c0 = kHeap + 0x2000, c1 = kHeap + 0x3000;
        f.put32(c0 + link, c1);
        f.put32(c1 + link, 0);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(routine, c0, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        std::vector<std::vector<std::uint32_t>> log;
        // Puts both kinds of call into one list so that their relative order is checked too. A
        // release is logged with its single argument, the others with four.
        for (const PcRaceCall& c : f.calls)
            log.push_back(c.address == kFree ? std::vector<std::uint32_t>{kFree, c.args[0]}
                                             : std::vector<std::uint32_t>{c.address, c.args[0], c.args[1], c.args[2],
                                                                          c.args[3]});
        // The second chunk's entries are destroyed before that chunk is freed, and only then come
        // the first chunk's entries. No release of c0 follows, as its storage belongs to the
        // caller.
        EXPECT_EQ(log, (std::vector<std::vector<std::uint32_t>>{{kVectorEnd, c1, size, 32, entry_end},
                                                                {kFree, c1},
                                                                {kVectorEnd, c0, size, 32, entry_end}}));
    }
}

TEST_F(CategoryArraysTest, TheRegistryReleaseFreesAThreeChunkChainLastFirst) {
    // Header A (blocks) holds three chunks and no counted entries.
    const std::uint32_t c0 = kHeap + 0x100, c1 = kHeap + 0x200, c2 = kHeap + 0x300;
    // The first of six headers that stand 16 bytes apart from 0x84D90C. Its count is left alone;
    // the chain is released through the chunk links.
    f.put32(0x84D90C + 4, c0);
    f.put32(c0 + 0x80, c1);
    f.put32(c1 + 0x80, c2);
    f.put32(c2 + 0x80, 0);
    f.put32(0x84D90C + 8, c2);
    f.put32(0x84D90C + 12, 2);
    // The five other headers hold no entries and no storage, their cursor
    // words something else than 0.
    for (std::uint32_t t = 1; t < 6; ++t) f.put32(0x84D90C + 16 * t + 8, 0x1000 + t), f.put32(0x84D90C + 16 * t + 12, t);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4F1860, 0, {});
    EXPECT_EQ(frees(), (std::vector<std::uint32_t>{c2, c1, c0}));
    // Every one of the six headers emptied; the chunks' links stay.
    test_support::GuestWrites wr;
    // Clearing is expected for the headers without storage too; their nonzero cursor words make it
    // visible in the comparison.
    for (std::uint32_t t = 0; t < 6; ++t) wr.bytes(0x84D90C + 16 * t, std::vector<std::uint8_t>(16, 0));
    EXPECT_TRUE(diff.wrote(wr));
}

// ---- Motion groups and works ------------------------------------------------------

constexpr std::uint32_t kGroups = 0x84D978, kData = 0x84DD68, kPath = 0x84DE78, kNames = 0x0C100000;
constexpr std::uint32_t kFormat = 0x5802DD, kSubmit = 0x44FD80, kFinished = 0x44F880, kTake = 0x44FC60;

// Adds the motion tables and a file service whose answers a test can change between steps.
class MotionLoadingTest : public CategoryArraysTest {
protected:
    void SetUp() override {
        CategoryArraysTest::SetUp();
        f.block(kNames, 0x1000);
        // The guest keeps a pointer to the name table and its length, 40, which is below the
        // number of groups; the tests use the difference.
        f.put32(0x84D970, kNames);
        f.put32(0x84DE70, 40);
        for (std::uint32_t g = 0; g < 40; ++g) f.put32(kNames + 16 * g, kNames + 0x800 + 16 * g);
        // Every group starts idle, in state 2, so a step acts only on the group a test has set up.
        for (std::uint32_t g = 0; g < 63; ++g) group(g, 2, 4);
        f.stand_in(kFormat, 0);
        // The answers are read from the members at the time of the call, so a test can make a slot
        // available or finish the read halfway through. A slot of 0 means none was free.
        f.stand_in(kSubmit, 0, [this](TranslatedFixture&, const PcRaceCall&) { return slot; });
        f.stand_in(kFinished, 0, [this](TranslatedFixture&, const PcRaceCall&) { return finished; });
        // Hands back three results through the pointers it is given, each with its own value so
        // that a mixed-up destination would show.
        f.stand_in(kTake, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.put32(c.args[1], 0x0C0D0000);
            fx.put32(c.args[2], 0x5C5C);
            fx.put32(c.args[3], 0x1D1D);
            return 0u;
        });
    }
    // Sets the state at +4 and the request parameter at +12. The words at +0 and +8, which a load
    // fills with a result and its slot, are not touched.
    void group(std::uint32_t g, std::uint32_t state, std::uint32_t parameter) {
        f.put32(kGroups + 16 * g + 4, state);
        f.put32(kGroups + 16 * g + 12, parameter);
    }
    std::uint32_t state(std::uint32_t g) const { return f.u32(kGroups + 16 * g + 4); }
    // Advances one group and returns the routine's answer: 1 while the load needs further steps, 0
    // when there is nothing left to do. The calls are cleared first, so they belong to this step
    // alone.
    std::uint32_t step(std::uint32_t g) {
        f.calls.clear();
        const auto r = f.run(0x4F2060, 0, {g});
        EXPECT_EQ(r.removed, 0u);
        return r.eax;
    }
    std::uint32_t slot = 0x7D3500, finished = 0;
};

// A request that cannot or need not be loaded goes straight to state 2 without touching the file
// service.
TEST_F(MotionLoadingTest, GroupsOutsideTheTableOrLoadedEndIdle) {
    group(62, 0, 9);
    EXPECT_EQ(step(62), 0u);
    EXPECT_EQ(state(62), 2u);
    EXPECT_TRUE(f.calls.empty());
    // The table holds 40: group 40 is the first outside it, 39 the last in.
    group(40, 0, 9);
    EXPECT_EQ(step(40), 0u);
    EXPECT_EQ(state(40), 2u);
    EXPECT_TRUE(f.calls.empty());
    group(39, 0, 9);
    EXPECT_EQ(step(39), 1u);
    EXPECT_EQ(f.calls_to(kSubmit).size(), 1u);
    group(3, 0, 9);
    // Offset 12 is group 3's data pointer, 4 * 3. Since it is already set, the request ends
    // without a second load.
    f.put32(kData + 12, 0x0C0E0000);
    EXPECT_EQ(step(3), 0u);
    EXPECT_EQ(state(3), 2u);
    EXPECT_TRUE(f.calls.empty());
    // Idle and unknown states change nothing.
    for (const std::uint32_t s : {2u, 3u, 0xFFFFFFFFu}) {
        group(4, s, 9);
        EXPECT_EQ(step(4), 0u);
        EXPECT_EQ(state(4), s);
        EXPECT_TRUE(f.calls.empty());
    }
}

// Takes a group from state 0 through 1 to 2: the first step submits the file, the second finds it
// unfinished, the third takes the result.
TEST_F(MotionLoadingTest, ALoadOverThreeSteps) {
    group(5, 0, 0x77);
    EXPECT_EQ(step(5), 1u);
    ASSERT_EQ(f.calls.size(), 2u);
    EXPECT_EQ(f.calls[0].address, kFormat);
    EXPECT_EQ(std::vector<std::uint32_t>(f.calls[0].args, f.calls[0].args + 3),
              (std::vector<std::uint32_t>{kPath, 0x5DA2DC, kNames + 0x800 + 16 * 5}));
    EXPECT_EQ(f.calls[1].address, kSubmit);
    // The submit gets the buffer the path was just formatted into, so the format call has to come
    // first. The 0x77 is the group's own parameter.
    EXPECT_EQ(std::vector<std::uint32_t>(f.calls[1].args, f.calls[1].args + 2),
              (std::vector<std::uint32_t>{kPath, 0x77}));
    EXPECT_EQ(state(5), 1u);
    EXPECT_EQ(f.u32(kGroups + 16 * 5 + 8), slot);

    EXPECT_EQ(step(5), 1u);  // still reading
    ASSERT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(f.calls[0].args[0], slot);
    EXPECT_EQ(state(5), 1u);

    finished = 1;
    EXPECT_EQ(step(5), 0u);
    // Once the read is finished, the data pointer goes to the group's place in kData and the third
    // result to the group's first word.
    ASSERT_EQ(f.calls_to(kTake).size(), 1u);
    const PcRaceCall take = f.calls_to(kTake)[0];
    EXPECT_EQ(take.args[0], slot);
    EXPECT_EQ(take.args[1], kData + 4 * 5);
    EXPECT_EQ(take.args[3], kGroups + 16 * 5);
    EXPECT_GE(take.args[2], platform::kGuestStackBase);  // a scratch word on the stack
    EXPECT_EQ(f.u32(kData + 4 * 5), 0x0C0D0000u);
    EXPECT_EQ(f.u32(kGroups + 16 * 5), 0x1D1Du);
    // The slot is forgotten once its result has been taken.
    EXPECT_EQ(f.u32(kGroups + 16 * 5 + 8), 0u);
    EXPECT_EQ(state(5), 2u);
}

// Without a free slot the group stays in state 0 and still reports 1, so the caller comes back and
// the next step submits again.
TEST_F(MotionLoadingTest, NoFreeSlotKeepsTheRequest) {
    group(6, 0, 4);
    slot = 0;
    EXPECT_EQ(step(6), 1u);
    EXPECT_EQ(state(6), 0u);
    EXPECT_EQ(f.u32(kGroups + 16 * 6 + 8), 0u);
    slot = 0x7D3530;
    EXPECT_EQ(step(6), 1u);
    EXPECT_EQ(state(6), 1u);
    EXPECT_EQ(f.u32(kGroups + 16 * 6 + 8), 0x7D3530u);
}

TEST_F(MotionLoadingTest, MotionWorkSetUp) {
    constexpr std::uint32_t kWork = kHeap + 0x4000;
    f.write(kWork, std::vector<std::uint8_t>(0x80, 0xEE));
    // All bits are set so that the cleared ones show: 0xFFFFFFFF becomes 0xFFFFFFC1, which is bits
    // 1 to 5 gone and the others kept.
    f.put32(kWork + 8, 0xFFFFFFFF);
    // The value that must arrive at +0x18 comes from this constant in the image, not from the
    // code.
    f.image32(0x62806C, {f32(1.5f)});
    EXPECT_EQ(f.run(0x4F1CA0, kWork, {}).eax, kWork);
    EXPECT_EQ(f.u32(kWork + 8), 0xFFFFFFC1u);
    for (const std::uint32_t o : {0xCu, 0x10u, 0x14u, 0x1Cu}) EXPECT_EQ(f.u32(kWork + o), 0u) << o;
    EXPECT_EQ(fl(kWork + 0x18), 1.5f);
    EXPECT_EQ(f.u32(kWork), 0u);
    EXPECT_EQ(f.u32(kWork + 0x54), 0u);
    // These words keep the 0xEE fill, which shows that the set-up initialises chosen fields and
    // not the whole block.
    for (const std::uint32_t o : {4u, 0x20u, 0x50u, 0x58u}) EXPECT_EQ(f.u32(kWork + o), 0xEEEEEEEEu) << o;
    // This routine only returns the address at +0x58; the fill there must still be intact
    // afterwards.
    EXPECT_EQ(f.run(0x4F1EF0, kWork, {}).eax, kWork + 0x58);
    EXPECT_EQ(f.u32(kWork + 0x58), 0xEEEEEEEEu);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test

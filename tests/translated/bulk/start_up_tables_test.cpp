// The game's start-up tables: the 2D bank tables, text state and draw-node
// pool, the save data defaults with the data file over them, the frontend
// resource request table and its pump, the frame pass words and the game
// state start values.
#include <cstring>
#include <vector>

#include "frontend/frontend_profiles.h"
#include "race_setup_fixture.h"

#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

// ---- 2D start-up, bank tables and draw-node pool -------------------------------

constexpr std::uint32_t kTables = 0x9565A0, kTablesEnd = 0x957A6C, kLoaderWords = 0x95B000, kHeap = 0x2000000;
// There are 75 banks, with a 44-byte sprite record, a 12-byte animation record, a mode word and a
// data word for each. The sprite records end at 0x956D88 + 75 * 44 = 0x957A6C, which is
// kTablesEnd.
constexpr std::uint32_t kSpriteBanks = 0x956D88, kAnimBanks = 0x9565B0, kAnimModes = 0x956A68, kAnimData = 0x956938;
constexpr std::uint32_t kPoolEnd = 0x956BEC, kPoolSize = 0x956BF0, kHanded = 0x956BF4, kLayers = 0x956C00,
                        kPoolFlag = 0x95B220, kSprite = 0x95B218, kDevice = 0x89BD60, kPoolBytes = 152320;
constexpr std::uint32_t kCreateSprite = 0x4393FA, kPushA = 0x440D10, kPushB = 0x440D50, kPopA = 0x440D30,
                        kPopB = 0x440D70, kMalloc = 0x580253, kEmpty = 0x49A650;

// Puts the tables, the loader words and a small heap in guest memory and stands in for the sprite,
// allocator and emptying calls, so a start-up routine can run whole or in pieces.
class StartUp2dTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kTables, kTablesEnd - kTables);
        f.block(kLoaderWords, 0x300);
        f.block(kDevice, 4);
        f.block(kHeap, 0x40000);
        // The first allocation lands at a known address, kHeap + 0x100, which the tests use as the
        // pool's start. The block must hold at least 0x100 + kPoolBytes + 8 bytes.
        f.heap_next = kHeap + 0x100;
        f.heap_end = kHeap + 0x40000;
        f.put32(kDevice, 0x0FE20000);
        // The tables start out as 0xA5 bytes, so a 0 found later was written by the code under
        // test, and a word still 0xA5A5A5A5 was left alone.
        f.write(kTables, std::vector<std::uint8_t>(kTablesEnd - kTables, 0xA5));
        for (std::uint32_t a : {kPushA, kPushB, kPopA, kPopB, kEmpty}) f.stand_in(a, 0);
        // The call hands back its object through the second argument, the address of kSprite, and
        // returns 0. The device word is expected as its first argument.
        f.stand_in(kCreateSprite, 8, [](TranslatedFixture& t, const PcRaceCall& c) {
            t.put32(c.args[1], 0x0FE30000);
            return 0u;
        });
        f.stand_in(kMalloc, 0, [](TranslatedFixture& t, const PcRaceCall& c) { return t.bump(c.args[0]); });
    }
    bool all(std::uint32_t a, std::uint32_t n, std::uint8_t v) const {
        for (std::uint8_t b : f.read(a, n))
            if (b != v) return false;
        return true;
    }
};

TEST_F(StartUp2dTest, StartUpSettlesTheBanksAndAllocatesThePool) {
    f.put32(kAnimBanks + 8, 0x12345678);  // a file block word, not touched
    const auto r = f.run(0x429B60, 0, {});
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.edx, kPoolBytes);
    EXPECT_EQ(r.removed, 0u);
    // The pool asks for kPoolBytes + 8 bytes. The 8 extra are an end record at e, holding the
    // pool's start address and the value 4; with p at 0x2000100, e is 0x2025400.
    const std::uint32_t p = kHeap + 0x100, e = p + kPoolBytes;
    // The order matters: both allocator states are pushed before the allocation and popped after
    // it, A before B each time. The last two calls both take the end record's address.
    expect_log({{kCreateSprite, kAnyEcx, {0x0FE20000, kSprite}},
                {kPushA, kAnyEcx, {0}},
                {kPushB, kAnyEcx, {1}},
                {kMalloc, kAnyEcx, {kPoolBytes + 8}},
                {kPopA, kAnyEcx, {}},
                {kPopB, kAnyEcx, {}},
                {kEmpty, kAnyEcx, {e}},
                {kEmpty, kAnyEcx, {e}}});
    EXPECT_EQ(f.u32(kSprite), 0x0FE30000u);
    for (std::uint32_t b = 0; b < 75; ++b) {
        EXPECT_EQ(f.u32(kSpriteBanks + 44 * b + 20), 3u) << b;
        EXPECT_EQ(f.u32(kSpriteBanks + 44 * b), 0u) << b;
        EXPECT_EQ(f.u32(kAnimBanks + 12 * b + 4), 2u) << b;
        EXPECT_EQ(f.u32(kAnimBanks + 12 * b), 0u) << b;
        EXPECT_EQ(f.u32(kAnimModes + 4 * b), 1u) << b;
        EXPECT_EQ(f.u32(kAnimData + 4 * b), 0u) << b;
        EXPECT_EQ(f.u32(0x956C58 + 4 * b), 0u) << b;
    }
    EXPECT_EQ(f.u32(kAnimBanks + 8), 0x12345678u);
    for (std::uint32_t n = 0; n < 21; ++n) EXPECT_EQ(f.u32(kLayers + 4 * n), 0u) << n;
    EXPECT_EQ(f.u32(0x956BBC), 0x00100010u);
    EXPECT_EQ(f.u32(0x956BCC), 0xFFC0C0C0u);
    EXPECT_EQ(f.u32(kPoolEnd), e);
    EXPECT_EQ(f.u32(e), p);
    EXPECT_EQ(f.u32(e + 4), 4u);
    EXPECT_EQ(f.u32(kPoolSize), kPoolBytes);
    EXPECT_EQ(f.u32(kHanded), 0u);
    EXPECT_TRUE(all(p, kPoolBytes, 0));
}

TEST_F(StartUp2dTest, PiecesOfTheStartUp) {
    // Register results of three pieces run alone. ecx goes in as 0x77 and comes back unchanged
    // from 0x42CA00, while the other two leave it 0.
    struct Case {
        std::uint32_t x86, eax, ecx, edx;
    } cases[] = {{0x42DE60, 0, 0, 0xD0D0D0D0}, {0x429820, 0, 0, kAnimData}, {0x42CA00, 16, 0x77, 0xD0D0D0D0}};
    for (const Case& c : cases) {
        const auto r = f.run(c.x86, 0x77, {});
        EXPECT_EQ(r.eax, c.eax) << std::hex << c.x86;
        EXPECT_EQ(r.ecx, c.ecx) << std::hex << c.x86;
        EXPECT_EQ(r.edx, c.edx) << std::hex << c.x86;
        EXPECT_EQ(r.removed, 0u);
    }
    EXPECT_TRUE(f.calls.empty());
    // The start-up test covers the words at offsets 0 and 20 of a sprite record. These 20 bytes
    // run from offset 24 to the record's end at 44, here for the first bank.
    EXPECT_TRUE(all(kSpriteBanks + 24, 20, 0)) << "the rest of a sprite record is zero";
    EXPECT_EQ(f.u32(0x956BBC), 0x00100010u);
    EXPECT_EQ(f.u32(0x956BC4), 0x3F800000u);
    EXPECT_EQ(f.u32(0x956BC8), 0x3F800000u);
    EXPECT_EQ(f.u32(0x956BCC), 0xFFC0C0C0u);
    EXPECT_EQ(f.u32(0x956BD0), 4u);
    EXPECT_EQ(f.u32(0x956BB4), 0u) << "origin";
    EXPECT_EQ(f.u32(0x956BB8), 0u) << "cursor";
    EXPECT_EQ(f.u32(0x956BEC), 0xA5A5A5A5u) << "the pool's words follow the text state";
}

TEST_F(StartUp2dTest, EmptyingThePool) {
    f.run(0x42DCC0, 0, {});
    const std::uint32_t p = kHeap + 0x100, e = p + kPoolBytes;
    // The pool, the counters and the layer words are all made nonzero first, since a fresh pool
    // would already hold zeros and the emptying would prove nothing.
    f.write(p, std::vector<std::uint8_t>(kPoolBytes, 0x3C));
    f.put32(kHanded, 37);
    f.put32(kPoolFlag, 9);
    for (std::uint32_t n = 0; n < 21; ++n) f.put32(kLayers + 4 * n, p + 272 * n);
    // Making the pool logged its own calls; they are dropped so that the empty log below speaks
    // for the emptying alone.
    f.calls.clear();
    const auto r = f.run(0x42CFA0, 0, {});
    EXPECT_EQ(r.eax, 0u);
    // The number of bytes cleared comes from the kPoolSize word, which is left in edx. It does not
    // count the 8 bytes of the end record, which is why that record survives.
    EXPECT_EQ(r.edx, kPoolBytes);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(all(p, kPoolBytes, 0));
    EXPECT_EQ(f.u32(e), p) << "the end record stays";
    EXPECT_EQ(f.u32(e + 4), 4u);
    EXPECT_EQ(f.u32(kPoolSize), kPoolBytes);
    EXPECT_EQ(f.u32(kHanded), 0u);
    EXPECT_EQ(f.u32(kPoolFlag), 0u);
    EXPECT_TRUE(all(kLayers, 84, 0));
    // A size word of 0 clears no pool byte, the words all the same.
    f.write(p, std::vector<std::uint8_t>(16, 0x3C));
    f.put32(kPoolSize, 0);
    f.put32(kHanded, 5), f.put32(kPoolFlag, 1), f.put32(kLayers + 80, 7);
    f.run(0x42CFA0, 0, {});
    EXPECT_TRUE(all(p, 16, 0x3C));
    // Joined by or, the three words give 0 only when all of them are 0. kLayers + 80 is the last
    // of the 21 layer words.
    EXPECT_EQ(f.u32(kHanded) | f.u32(kPoolFlag) | f.u32(kLayers + 80), 0u);
}

// When the allocation gives 0, the end word must be 0 as well, not 0 + kPoolBytes, and the states
// pushed before the allocation must still be popped. edx carries the pool size all the same.
TEST_F(StartUp2dTest, APoolTheHeapCannotSupply) {
    f.heap_next = 0;  // the heap answers 0
    f.put32(kHanded, 3);
    const auto r = f.run(0x42DCC0, 0, {});
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.edx, kPoolBytes);
    EXPECT_EQ(f.u32(kPoolEnd), 0u) << "no end record";
    EXPECT_EQ(f.calls_to(kPopA).size(), 1u) << "both allocator states popped";
    EXPECT_EQ(f.calls_to(kPopB).size(), 1u);
    EXPECT_EQ(f.calls_to(kEmpty)[0].args[0], 0u);
    EXPECT_EQ(f.u32(kHanded), 0u);
    // Emptying then clears only the words.
    f.put32(kHanded, 4), f.put32(kPoolFlag, 1), f.put32(kLayers, 0x1234);
    f.run(0x42CFA0, 0, {});
    EXPECT_EQ(f.u32(kHanded) | f.u32(kPoolFlag) | f.u32(kLayers), 0u);
}

// ---- Save data defaults at start-up -----------------------------------------------

constexpr std::uint32_t kCommon = 0x7B17F8, kCommonBytes = 68580, kActive = 0x7C23E0, kArea = 0x7B17F0,
                        kAreaBytes = 0x7C23E0 + 1036 - 0x7B17F0;
// The first two routines fill other parts of the save data and are stood in, so their call and
// place in the order are checked here, not their results.
constexpr std::uint32_t kLicenceDefault = 0x4471A0, kProfilesDefault = 0x4162D0, kOpen = 0x4239C0,
                        kFileSize = 0x423F10, kRead = 0x423CB0, kClose = 0x423BD0, kHandle = 0x00F11E00;

// Runs the save data defaults over a patterned area, with a host vector playing the data file. An
// expected block is built from the same pattern by the native body and compared with guest memory.
class SaveDefaultsTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        // The area holds two words, then the common block from offset 8. That block ends at
        // 0x7C23DC, one word short of kActive, and the 1036 bytes at kActive close the area.
        f.block(kArea, kAreaBytes);
        f.module.tib = 0x0E000000;
        f.block(0x0E000000, 64);
        // 0xFFFFFFFF marks the end of the exception record chain, whose head is the first word at
        // tib.
        f.put32(0x0E000000, 0xFFFFFFFF);
        f.image(0x59DCE4, {'d', 'a', 't', 'a', 0});
        f.image(0x62563C, {'r', 'b', 0});
        pattern.resize(kAreaBytes);
        // Steps of 7 modulo 256 give 256 different values before repeating (3, 10, 17 and so on),
        // so a byte that was kept can be told from one that was moved or cleared.
        for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i * 7 + 3);
        f.write(kArea, pattern);
        f.stand_in(kLicenceDefault, 0);
        f.stand_in(kProfilesDefault, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x600Du; });
        f.stand_in(kFileSize, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            return static_cast<std::uint32_t>(file.size());
        });
        f.stand_in(kRead, 0, [this](TranslatedFixture& t, const PcRaceCall& c) {
            // The product of two 32-bit arguments is taken in 64 bits so that it cannot wrap
            // before it is cut to the file's size.
            const std::uint64_t want = std::uint64_t{c.args[1]} * c.args[2];
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(want, file.size()));
            t.write(c.args[0], std::vector<std::uint8_t>(file.begin(), file.begin() + n));
            return c.args[2];
        });
        f.stand_in(kClose, 0);
    }
    // The common block's defaults as the native body gives them over the same bytes.
    std::vector<std::uint8_t> native_defaults() const {
        // Offset 8 is kCommon - kArea, so the native body starts from the very bytes the guest
        // block held. This matters because the defaults leave some of them as they were.
        std::vector<std::uint8_t> common(pattern.begin() + 8, pattern.begin() + 8 + kCommonBytes);
        platform::frontend_common_defaults_4485e0(driving::Bytes(common.data(), common.size()));
        return common;
    }
    std::vector<std::uint8_t> pattern, file;
};

TEST_F(SaveDefaultsTest, BothBodiesGiveTheSameDefaults) {
    const auto r = f.run(0x4485E0, kCommon, {});
    EXPECT_EQ(r.eax, kCommon);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(f.read(kCommon, kCommonBytes), native_defaults());
    EXPECT_EQ(f.u32(kCommon), 0xFFFFFFFFu);
    // These 192 bytes, offsets 67684 to 67875, are not touched by the defaults and still show the
    // pattern.
    EXPECT_EQ(f.read(kCommon + 67684, 192), std::vector<std::uint8_t>(pattern.begin() + 8 + 67684,
                                                                       pattern.begin() + 8 + 67876));
    // Eight pairs of words from offset 112 end at 112 + 8 * 8 = 176, and 68404 + 176 = 68580, so
    // the last pair closes the common block. Read as signed, a pair is -32767 and 32768.
    const std::uint32_t rec = kCommon + 68404;
    for (std::uint32_t k = 0; k < 8; ++k) {
        EXPECT_EQ(f.u32(rec + 112 + 8 * k), 0xFFFF8001u);
        EXPECT_EQ(f.u32(rec + 116 + 8 * k), 32768u);
    }
    const auto one = f.run(0x447100, rec, {});
    EXPECT_EQ(one.eax, 32768u);
    EXPECT_EQ(one.ecx, 0xFFFF8001u);
    EXPECT_EQ(one.edx, rec);
}

TEST_F(SaveDefaultsTest, TheDataFileOverTheDefaults) {
    // No file, a short file, and one as long as the whole block. The last is cut to 68576 bytes,
    // since the read starts 4 bytes into the block and must stop at its end.
    struct Case {
        bool exists;
        std::uint32_t size, read;
    } cases[] = {{false, 0, 0}, {true, 100, 100}, {true, 68580, 68576}};
    for (const Case& c : cases) {
        f.write(kArea, pattern);
        f.calls.clear();
        file.assign(c.size, 0);
        // The high bit keeps every file byte nonzero, and the run of 101 different values shows a
        // copy that starts at the wrong place.
        for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(0x80 | (i % 101));
        // Set again in each round because the answer depends on the case. The reference to c is
        // good for that round, in which the run takes place.
        f.stand_in(kOpen, 0, [&c](TranslatedFixture&, const PcRaceCall&) { return c.exists ? kHandle : 0u; });
        const std::uint32_t chain = f.u32(f.module.tib);
        const auto r = f.run(0x448730, 0, {});
        EXPECT_EQ(r.eax, 0x600Du) << c.size;
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(f.u32(f.module.tib), chain) << "the exception record unlinked";
        std::vector<Logged> want = {{kLicenceDefault, kActive, {}}, {kOpen, kAnyEcx, {0x59DCE4, 0x62563C}}};
        // Without a handle there is no size, read or close call, yet the profile defaults still
        // follow. Their answer, 0x600D, is what the routine returns.
        if (c.exists) {
            want.push_back({kFileSize, kAnyEcx, {kHandle}});
            want.push_back({kRead, kAnyEcx, {kCommon + 4, c.read, 1, kHandle}});
            want.push_back({kClose, kAnyEcx, {kHandle}});
        }
        want.push_back({kProfilesDefault, kAnyEcx, {}});
        expect_log(want);
        EXPECT_EQ(f.u32(kArea), 0u) << "0x7B17F0 cleared";
        EXPECT_EQ(f.read(kArea + 4, 4), std::vector<std::uint8_t>(pattern.begin() + 4, pattern.begin() + 8));
        auto expected = native_defaults();
        // The file goes over the defaults from offset 4, so the first word stays 0xFFFFFFFF even
        // under the longest file.
        std::copy(file.begin(), file.begin() + c.read, expected.begin() + 4);
        EXPECT_EQ(f.read(kCommon, kCommonBytes), expected) << c.size;
        EXPECT_EQ(f.read(kCommon + kCommonBytes, 4),
                  std::vector<std::uint8_t>(pattern.begin() + 8 + kCommonBytes, pattern.begin() + 12 + kCommonBytes))
            << "the words after the block are not overwritten";
    }
}

// ---- Frontend resource request table ------------------------------------------------

constexpr std::uint32_t kEntries = 0x7C2800, kPending = 0x7CC1D8, kCurrent = 0x633DE4, kWords = 0x633558,
                        kLoadLatch = 0x95B224, kLoad = 0x42E0D0;

class RequestTableTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        // The table is 547 entries of 72 bytes, and 0x7C2800 + 547 * 72 is kPending, the word
        // right behind it. In the same way the 547 words at kWords end at kCurrent.
        f.block(kEntries, kPending + 4 - kEntries);
        f.block(kWords, kCurrent + 4 - kWords);
        f.block(0x95B000, 0x300);
        // Each id gets its own word, 0x5000 + id, so loads() can check that a load was given the
        // word belonging to its id.
        for (std::uint32_t id = 0; id < 547; ++id) f.put32(kWords + 4 * id, 0x5000 + id);
        f.stand_in(kLoad, 0);
    }
    std::uint32_t state(std::uint32_t id) const { return f.u32(kEntries + 72 * id + 20); }
    void set_state(std::uint32_t id, std::uint32_t s) { f.put32(kEntries + 72 * id + 20, s); }
    std::vector<std::uint32_t> loads() const {
        std::vector<std::uint32_t> ids;
        for (const auto& c : f.calls_to(kLoad)) {
            EXPECT_EQ(c.args[0], 0x5000 + c.args[1]);
            ids.push_back(c.args[1]);
        }
        return ids;
    }
};

TEST_F(RequestTableTest, ResetLeavesEveryEntryIdle) {
    f.write(kEntries, std::vector<std::uint8_t>(547 * 72, 0xEE));
    f.put32(kPending, 1);
    f.put32(kCurrent, 12);
    // The snapshot has to follow the test's own writes, or they would count as writes of the
    // routine. It is taken anew before each later run for the same reason.
    auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4487D0, 0x99, {});
    EXPECT_EQ(r.ecx, 0u);
    EXPECT_EQ(r.edx, 0u);
    EXPECT_EQ(r.removed, 0u);
    // Every entry 0 but its state, 7 (idle); the current entry and the
    // pending flag left as they were.
    std::vector<std::uint8_t> entry(72, 0);
    // The state is the word at offset 20; its low byte comes first, so setting this one byte makes
    // the word 7.
    entry[20] = 7;
    test_support::GuestWrites w;
    for (std::uint32_t id = 0; id < 547; ++id) w.bytes(kEntries + 72 * id, entry);
    EXPECT_TRUE(diff.wrote(w));
    // The pump over the idle table drops the pending flag.
    f.put32(kCurrent, 0xFFFFFFFF);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4488A0, 0, {}).eax, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kPending, 0)));
    EXPECT_TRUE(f.calls.empty());
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4488A0, 0, {}).eax, 0u) << "no flag, nothing to do";
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

TEST_F(RequestTableTest, TheLowestEntryRunsUntilItLeavesItsStart) {
    f.run(0x4487D0, 0, {});
    f.put32(kCurrent, 0xFFFFFFFF);
    f.put32(kPending, 1);
    set_state(5, 0);
    set_state(9, 0);
    // The pump picks the lowest waiting entry, 5, moves it from state 0 to 1 and makes it current.
    // It answers 1 while there is work, and an entry in state 1 is loaded again on each call.
    EXPECT_EQ(f.run(0x4488A0, 0, {}).eax, 1u);
    EXPECT_EQ(state(5), 1u);
    EXPECT_EQ(f.u32(kCurrent), 5u);
    EXPECT_EQ(f.u32(kLoadLatch), 1u) << "the start strikes the load latch";
    EXPECT_EQ(f.run(0x4488A0, 0, {}).eax, 1u);
    EXPECT_EQ(f.run(0x4488A0, 0, {}).eax, 1u);
    EXPECT_EQ(loads(), (std::vector<std::uint32_t>{5, 5, 5}));
    EXPECT_EQ(state(9), 0u) << "9 waits";
    set_state(5, 7);
    // One call both lets go of the finished entry 5 and starts 9, so no pump call is lost between
    // two requests.
    EXPECT_EQ(f.run(0x4488A0, 0, {}).eax, 1u);
    EXPECT_EQ(loads(), (std::vector<std::uint32_t>{5, 5, 5, 9}));
    EXPECT_EQ(f.u32(kCurrent), 9u);
    set_state(9, 7);
    // With nothing left to serve, the pump clears the current entry and the pending flag itself
    // and answers 0.
    EXPECT_EQ(f.run(0x4488A0, 0, {}).eax, 0u);
    EXPECT_EQ(f.u32(kCurrent), 0xFFFFFFFFu);
    EXPECT_EQ(f.u32(kPending), 0u);
}

TEST_F(RequestTableTest, AHeldEntryHoldsThePumpAndAnIdleOneIsNotServed) {
    f.run(0x4487D0, 0, {});
    f.put32(kCurrent, 0xFFFFFFFF);
    f.put32(kPending, 1);
    // State 2 is a held entry. It is lower than 4, so the pump makes it current and answers 1
    // without loading, and entry 4 cannot start until it moves on.
    set_state(3, 2);
    set_state(4, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.run(0x4488A0, 0, {}).eax, 1u);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(f.u32(kCurrent), 3u);
    EXPECT_EQ(state(4), 0u);
    // The service routine alone: idle and held entries are refused, ecx kept.
    struct Case {
        // States 7 and 2 give 0 and no load. State 0 becomes 1 with a load, and state 1 stays 1
        // and loads again.
        std::uint32_t state, eax, after;
        std::size_t loads;
    } cases[] = {{7, 0, 7, 0}, {2, 0, 2, 0}, {0, 1, 1, 1}, {1, 1, 1, 1}};
    for (const Case& c : cases) {
        f.calls.clear();
        set_state(20, c.state);
        // Cleared beforehand so that a strike shows up as a change. State 1 loads without striking
        // it, and so its expected write list is empty.
        f.put32(kLoadLatch, 0);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x448850, 0xC0FFEE, {20});
        EXPECT_EQ(r.eax, c.eax) << c.state;
        EXPECT_EQ(r.ecx, 0xC0FFEEu);
        EXPECT_EQ(r.removed, 4u);
        test_support::GuestWrites w;
        // A start strikes the load latch.
        if (c.after != c.state) w.u32(kEntries + 72 * 20 + 20, c.after).u32(kLoadLatch, 1);
        EXPECT_TRUE(diff.wrote(w)) << c.state;
        EXPECT_EQ(f.calls_to(kLoad).size(), c.loads);
    }
}

// ---- Frame pass state and game state start values -----------------------------------

class StartValuesTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x7D25F0, 0x100);
        f.block(0x780240, 0x40);
        // The frame pass reset also empties the draw-node pool, whose words lie in the 2D tables
        // and, for kPoolFlag, among the loader words.
        f.block(kTables, kTablesEnd - kTables);
        f.block(kLoaderWords, 0x300);
    }
};

TEST_F(StartValuesTest, FramePassWords) {
    f.write(0x7D25F0, std::vector<std::uint8_t>(0x100, 0x5A));
    f.put32(0x7D25F0, 3);
    // A nonzero count makes the emptying visible in the diff. No pool was made in this test, so
    // its size word is 0 and no pool bytes are cleared.
    f.put32(kHanded, 9);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x448CE0, 0, {});
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.edx, 0u) << "the pool's size, as the emptying leaves it";
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(f.calls.empty());
    // The frame hold flag, the 27 words after it (not the word after
    // them), and the pool emptied.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(0x7D2614, 0)
                               .bytes(0x7D2618, std::vector<std::uint8_t>(27 * 4, 0))
                               .u32(kHanded, 0)));
    // 0x448DA0 answers the word at 0x7D25F0, which the reset above left at 3. A second value shows
    // that the answer follows the word.
    for (std::uint32_t pass : {3u, 5u}) {
        f.put32(0x7D25F0, pass);
        EXPECT_EQ(f.run(0x448DA0, 0, {}).eax, pass);
    }
}

TEST_F(StartValuesTest, GameStateWords) {
    // Filled with 0x77 so that both start values, 0 and 1, differ from what was there and a word
    // left alone can be seen.
    f.write(0x780240, std::vector<std::uint8_t>(0x40, 0x77));
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x43F880, 0, {});
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.ecx, 1u);
    EXPECT_EQ(r.removed, 0u);
    struct Word {
        std::uint32_t at, value;
    } words[] = {{0x780244, 0}, {0x78024C, 0}, {0x780258, 1}, {0x78025C, 0},
                 {0x780264, 0}, {0x780268, 0}, {0x78026C, 0}, {0x780274, 1}};
    // The byte flag's word (0x780248), 0x780260 and 0x780270 kept.
    test_support::GuestWrites w;
    for (const Word& word : words) w.u32(word.at, word.value);
    EXPECT_TRUE(diff.wrote(w));
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test

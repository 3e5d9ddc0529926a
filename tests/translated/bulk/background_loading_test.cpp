// The game's background loading: the file open with its loader thread,
// sector reads, the loader waits and cache slots, the asynchronous load
// slots with the per-frame loading step, and the language text table.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "race_setup_fixture.h"
#include "support/guest_ranges.h"
#include "support/thrown.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using test_support::thrown;

// The text of the fault a run raises, or a marker when it raises none.
#define EXPECT_THAT_THROWN(run, text) \
    EXPECT_NE(thrown<std::runtime_error>([&] { run; }).find(text), std::string::npos)

std::string text_at(const TranslatedFixture& t, std::uint32_t a) {
    std::string s;
    for (std::uint8_t b; (b = t.u8(a)) != 0; ++a) s.push_back(static_cast<char>(b));
    return s;
}

constexpr std::uint32_t kNames = 0x0C000000, kRecord = 0x0C001A00, kSystem = 0x95B000, kThreadWords = 0x955A00;
constexpr std::uint32_t kCompare = 0x58DD87, kPrint = 0x5802DD, kFind = 0x5810D0, kClock = 0x449DF0,
                        kCreateFile = 0x5960D4, kFileSize = 0x5960D8, kSuspend = 0x596120, kResume = 0x596124,
                        kDebug = 0x596138;
constexpr std::uint32_t kBusy = 0x95B004, kSlotName = 0x95B008, kHandle = 0x752FDC, kThread = 0x955AD8;

// Guest strings and the C runtime's string routines the open uses.
class LoaderTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kNames, 0x2000);
        f.block(kSystem, 0x300);
        f.block(kThreadWords, 0x100);
        f.block(0x752FDC, 4);
        f.image(0x625E4C, {'d', ':', 0});
        f.image(0x625E48, {'\\', '\\', 0});
        f.image(0x625E44, {'g', '%', 's', 0});
        f.image(0x625E28, {'s', 'l', 'o', 'w', 0});
        f.image32(0x628064, {std::bit_cast<std::uint32_t>(1.0f)});
        f.put32(kThread, 0x7EAD);
        f.stand_in(kCompare, 0, [](TranslatedFixture& t, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < c.args[2]; ++i) {
                const std::uint8_t a = t.u8(c.args[0] + i), b = t.u8(c.args[1] + i);
                if (a != b) return a < b ? 0xFFFFFFFFu : 1u;
                if (a == 0) break;
            }
            return 0u;
        });
        f.stand_in(kPrint, 0, [](TranslatedFixture& t, const PcRaceCall& c) {
            const std::string text = "g" + text_at(t, c.args[2]);
            t.write(c.args[0], std::vector<std::uint8_t>(text.begin(), text.end() + 1));
            return static_cast<std::uint32_t>(text.size());
        });
        f.stand_in(kFind, 0, [](TranslatedFixture& t, const PcRaceCall& c) {
            for (std::uint32_t a = c.args[0];; ++a) {
                if (t.u8(a) == (c.args[1] & 0xFF)) return a;
                if (t.u8(a) == 0) return 0u;
            }
        });
        f.stand_in(kClock, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, clock[clock_at++ % clock.size()]);
            return 0u;
        });
        f.stand_in(kCreateFile, 28, [this](TranslatedFixture& t, const PcRaceCall& c) {
            opened.push_back(text_at(t, c.args[0]));
            return opens.empty() ? 0x40u : next_open();
        });
        f.stand_in(kFileSize, 8, [](TranslatedFixture&, const PcRaceCall&) { return 4321u; });
        f.stand_in(kResume, 4);
        f.stand_in(kSuspend, 4);
        f.stand_in(kDebug, 4);
    }
    std::uint32_t name(const std::string& s, std::uint32_t at = 0) {
        f.write(kNames + at, std::vector<std::uint8_t>(s.begin(), s.end() + 1));
        return kNames + at;
    }
    // The record over a pattern, so that its handle and size words show and
    // the seek word between them, which the open leaves alone, too.
    void pattern_record() { f.write(kRecord, std::vector<std::uint8_t>(0x18, 0xA5)); }
    // An open's writes to the record: the handle and the file's size.
    static test_support::GuestWrites opened_record(std::uint32_t handle) {
        return test_support::GuestWrites().u32(kRecord, handle).u32(kRecord + 0x10, 4321);
    }
    std::uint32_t next_open() {
        const std::uint32_t h = opens.front();
        opens.erase(opens.begin());
        return h;
    }
    std::vector<double> clock = {0.0};
    std::size_t clock_at = 0;
    std::vector<std::uint32_t> opens;
    std::vector<std::string> opened;
};

TEST_F(LoaderTest, PathsAndModes) {
    struct Case {
        const char* name;
        const char* mode;
        std::string path;
        std::vector<std::uint32_t> open;  // access, sharing, disposition, flags
    } cases[] = {
        {"d:abc", "rb", "d:abc", {0x80000000, 1, 3, 0x60000000}},
        {"\\\\net\\x", "r", "\\\\net\\x", {0x80000000, 1, 3, 0x60000000}},
        {"menu.dat", "rb", "gmenu.dat", {0x80000000, 1, 3, 0x60000000}},
        {"save.bin", "wxb", "gsave.bin", {0x40000000, 0, 5, 0}},
    };
    for (const Case& c : cases) {
        f.calls.clear();
        opened.clear();
        const std::uint32_t mode = name(c.mode, 0x1000);
        const std::uint32_t nm = name(c.name);
        pattern_record();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x423150, 0, {nm, mode, kRecord});
        // The record's handle and size, nothing else: the path is built on
        // the stack.
        EXPECT_TRUE(diff.wrote(opened_record(0x40))) << c.name;
        EXPECT_EQ(r.eax, kRecord) << c.name;
        EXPECT_EQ(r.removed, 0u);
        ASSERT_EQ(opened, std::vector<std::string>{c.path}) << c.name;
        const auto open = f.calls_to(kCreateFile)[0];
        EXPECT_EQ((std::vector<std::uint32_t>{open.args[1], open.args[2], open.args[4], open.args[5]}), c.open);
        EXPECT_EQ(open.args[3] | open.args[6], 0u);
        EXPECT_EQ(f.calls_to(kFileSize)[0].args[0], 0x40u);
        EXPECT_EQ(f.calls_to(kClock).size(), c.open[0] == 0x80000000 ? 2u : 0u);
    }
}

TEST_F(LoaderTest, RefusalsAndFallbacks) {
    // The slot's name, handle and busy flag and the record over patterns,
    // so that a refusal writing any of them shows.
    pattern_record();
    f.put32(kHandle, 0x5A5A5A5A);
    f.put8(kBusy, 0x5A);
    // No record: nothing is built or touched.
    std::uint32_t n = name("d:x"), m = name("r", 0x1000);
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x423150, 0, {n, m, 0}).eax, 0u);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    // A write open of a missing file falls back to creating it.
    opens = {0xFFFFFFFF, 0x41};
    n = name("d:new"), m = name("w", 0x1000);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x423150, 0, {n, m, kRecord}).eax, kRecord);
    EXPECT_TRUE(diff.wrote(opened_record(0x41)));
    const auto writes = f.calls_to(kCreateFile);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].args[4], 5u);
    EXPECT_EQ(writes[1].args[4], 4u);
    // A failed read open leaves the record as it was.
    pattern_record();
    opens = {0xFFFFFFFF};
    n = name("d:gone"), m = name("r", 0x1000);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x423150, 0, {n, m, kRecord}).eax, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    // Names that would not fit the 512-byte path with its zero, either way.
    for (const std::string& text : {"d:" + std::string(598, 'a'), std::string(600, 'b'), std::string(511, 'c')}) {
        f.calls.clear();
        n = name(text), m = name("x", 0x1000);
        diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x423150, 0, {n, m, kRecord}).eax, 0u) << text.size();
        EXPECT_TRUE(f.calls_to(kCreateFile).empty());
        EXPECT_TRUE(f.calls_to(kPrint).empty());
        EXPECT_TRUE(f.calls_to(kResume).empty()) << "nothing posted";
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << text.size();
    }
    // 511 bytes fit, either way.
    const std::string longest = "d:" + std::string(509, 'e');
    n = name(longest), m = name("r", 0x1000);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x423150, 0, {n, m, kRecord}).eax, kRecord);
    EXPECT_TRUE(diff.wrote(opened_record(0x40)));
    EXPECT_EQ(opened.back(), longest);
    pattern_record();
    n = name(std::string(510, 'f')), m = name("r", 0x1000);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x423150, 0, {n, m, kRecord}).eax, kRecord);
    EXPECT_TRUE(diff.wrote(opened_record(0x40)));
    EXPECT_EQ(opened.back(), "g" + std::string(510, 'f'));
}

TEST_F(LoaderTest, ASlowReadOpenIsReported) {
    struct Case {
        std::vector<double> clock;
        std::size_t reports;
    } cases[] = {{{2.0, 3.5}, 1}, {{2.0, 3.0}, 0}, {{2.0, 2.5}, 0}};
    for (const Case& c : cases) {
        f.calls.clear();
        clock = c.clock;
        clock_at = 0;
        const std::uint32_t n = name("d:f"), m = name("r", 0x1000);
        pattern_record();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x423150, 0, {n, m, kRecord});
        EXPECT_EQ(r.fpu_top, 0u) << "both clock values popped";
        // Reported or not, the open fills the record alone.
        EXPECT_TRUE(diff.wrote(opened_record(0x40))) << c.clock[1];
        ASSERT_EQ(f.calls_to(kDebug).size(), c.reports) << c.clock[1];
        if (c.reports) {
            EXPECT_EQ(f.calls_to(kDebug)[0].args[0], 0x625E28u);
        }
    }
}

TEST_F(LoaderTest, ABackgroundOpenThroughTheLoaderThread) {
    const std::uint32_t file = name("d:big"), mode = name("x", 0x1000), other = name("d:other", 0x100);
    // The slot's name bytes past the one posted, its handle and busy flag
    // and the record over patterns, so that every write shows.
    f.write(kSlotName, std::vector<std::uint8_t>(16, 0x5A));
    f.put8(kSlotName, 0);
    f.put32(kHandle, 0x5A5A5A5A);
    f.put32(kBusy, 0x5A5A5A5A);  // the flag and the bytes up to the name
    pattern_record();
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x423150, 0, {file, mode, kRecord}).eax, 0u) << "the first call posts";
    // The handle marked pending, the path in the slot with its zero, busy.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kHandle, 0xFFFFFFFF).text(kSlotName, "d:big").u8(kBusy, 1)));
    ASSERT_EQ(f.calls_to(kResume).size(), 1u);
    EXPECT_EQ(f.calls_to(kResume)[0].args[0], 0x7EADu);
    EXPECT_TRUE(f.calls_to(kCreateFile).empty());
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x423150, 0, {file, mode, kRecord}).eax, 0u) << "still busy";
    EXPECT_EQ(f.run(0x423150, 0, {other, mode, kRecord}).eax, 0u) << "another name waits";
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "neither writes";
    // The thread's procedure serves the slot once and returns.
    opens = {0x77};
    diff = test_support::GuestDiff::writable(f.memory);
    const auto served = f.run(0x424090, 0, {0});
    EXPECT_EQ(served.eax, 0u);
    EXPECT_EQ(served.removed, 4u);
    // The handle and the busy flag; the thread leaves the name.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kHandle, 0x77).u8(kBusy, 0)));
    EXPECT_EQ(opened.back(), "d:big");
    const auto open = f.calls_to(kCreateFile).back();
    EXPECT_EQ(open.args[1], 0x80000000u);
    EXPECT_EQ(open.args[5], 0x60000000u);
    ASSERT_EQ(f.calls_to(kSuspend).size(), 1u);
    EXPECT_EQ(f.calls_to(kSuspend)[0].args[0], 0x7EADu);
    // The next call takes the handle and frees the slot (its first byte).
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x423150, 0, {file, mode, kRecord}).eax, kRecord);
    EXPECT_TRUE(diff.wrote(opened_record(0x77).u8(kSlotName, 0)));
    // A failed open through the thread is taken and answers 0.
    f.run(0x423150, 0, {file, mode, kRecord});
    opens = {0xFFFFFFFF};
    f.run(0x424090, 0, {0});
    pattern_record();
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x423150, 0, {file, mode, kRecord}).eax, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(kSlotName, 0))) << "the slot freed, the record kept";
    // With nothing posted the thread opens nothing.
    f.calls.clear();
    f.put8(kBusy, 1);
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x424090, 0, {0});
    EXPECT_TRUE(f.calls_to(kCreateFile).empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(kBusy, 0)));
}

// ---- Sector reads, loader waits and cache slots -----------------------------------

constexpr std::uint32_t kBlock = 0x955AC4, kSeek = 0x59612C, kReadFile = 0x5960E0, kLastError = 0x59610C,
                        kWait = 0x596114, kFinished = 0x423E30, kStreamStep = 0x423530, kStreamPass = 0x423670;

class SectorTest : public LoaderTest {
protected:
    void SetUp() override {
        LoaderTest::SetUp();
        f.put32(kRecord, 0xF11E);
        f.put32(kRecord + 8, 0x2345);
        f.stand_in(kSeek, 16);
        f.stand_in(kReadFile, 20, [this](TranslatedFixture& t, const PcRaceCall& c) {
            t.put32(c.args[3], stored);
            return at_once;
        });
        f.stand_in(kLastError, 0, [this](TranslatedFixture&, const PcRaceCall&) { return error; });
    }
    std::uint32_t stored = 0, at_once = 1, error = 0;
};

TEST_F(SectorTest, SectorReads) {
    f.put32(kBlock, 0x1111), f.put32(kBlock + 4, 0x2222), f.put32(kBlock + 0x10, 9);
    struct Case {
        std::uint32_t at_once, stored, error, eax;
    } cases[] = {{1, 4096, 0, 4096}, {0, 0, 997, 0}, {0, 12, 38, 12}};
    for (const Case& c : cases) {
        f.calls.clear();
        at_once = c.at_once, stored = c.stored, error = c.error;
        // The block's offset words and the one after them hold others.
        f.put32(kBlock + 8, 0x3333), f.put32(kBlock + 0xC, 0x4444), f.put32(kBlock + 0x10, 9), f.put32(kBlock + 0x14, 0x5555);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x423160, 0, {0x0C001800, 3, 2, kRecord});
        EXPECT_EQ(r.eax, c.eax);
        EXPECT_EQ(r.removed, 0u);
        // The offset of sector 3, its high word and the block's third word:
        // the status words, the event after them and the record only read
        // (the stored count goes to the routine's own argument slot).
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kBlock + 8, 6144).u32(kBlock + 0xC, 0).u32(kBlock + 0x10, 0)));
        const auto seek = f.calls_to(kSeek)[0];
        EXPECT_EQ((std::vector<std::uint32_t>(seek.args, seek.args + 4)),
                  (std::vector<std::uint32_t>{0xF11E, 0x2345, 0, 0}));
        const auto read = f.calls_to(kReadFile)[0];
        EXPECT_EQ(read.args[0], 0xF11Eu);
        EXPECT_EQ(read.args[1], 0x0C001800u);
        EXPECT_EQ(read.args[2], 4096u);
        EXPECT_EQ(read.args[4], kBlock);
        EXPECT_EQ(f.calls_to(kLastError).size(), c.at_once ? 0u : 1u);
    }
    f.calls.clear();
    f.put32(kBlock + 8, 0x3333);
    const auto refused = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x423160, 0, {0x0C001800, 3, 2, 0}).eax, 0u);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(refused.wrote(test_support::GuestWrites())) << "no record: nothing written";
    // The pending test.
    f.put32(kBlock, 259);
    EXPECT_EQ(f.run(0x423170, 0, {kRecord}).eax, 1u);
    EXPECT_EQ(f.run(0x423170, 0, {0}).eax, 0u) << "a null argument even while pending";
    f.put32(kBlock, 0);
    EXPECT_EQ(f.run(0x423170, 0, {kRecord}).eax, 0u);
}

TEST_F(SectorTest, WaitingForARead) {
    f.put32(0x955A5C, 0xBEEF);
    f.registers.esi = 0x80000000;
    const auto idle = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x423DF0, 0, {}, 0x1234).eax, 0x1234u) << "no request: eax as it came";
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(idle.wrote(test_support::GuestWrites()));
    int polls = 0;
    f.stand_in(kFinished, 0, [&polls](TranslatedFixture&, const PcRaceCall&) { return ++polls == 3 ? 6u : 0u; });
    f.registers.esi = 0x51;
    f.registers.edi = 0xF11E;
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x423DF0, 0, {});
    // The wait only polls and wakes: nothing written.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    EXPECT_EQ(r.eax, 6u);
    EXPECT_EQ(r.removed, 0u);
    const auto finished = f.calls_to(kFinished);
    ASSERT_EQ(finished.size(), 3u);
    EXPECT_EQ(finished[0].args[0], 0xF11Eu);
    EXPECT_EQ(finished[0].args[1], 0x51u);
    ASSERT_EQ(f.calls_to(kResume).size(), 2u);
    EXPECT_EQ(f.calls_to(kResume)[0].args[0], 0xBEEFu);
    // A read that never finishes ends the call instead of spinning.
    f.stand_in(kFinished, 0);
    EXPECT_THAT_THROWN(f.run(0x423DF0, 0, {}), "423DF0: a read request that does not finish");
}

TEST_F(SectorTest, WaitingForTheStreamingWork) {
    f.block(0x95AFF8, 0x8);
    f.put32(0x95AFFC, 0x5A5A5A5A);  // so a store past the flag shows
    f.put32(0x955AB4, 0xE7E7);
    struct Case {
        std::uint32_t flag;
        std::uint32_t signalled;  // the test wait's answer
        int drains_after;
        std::size_t steps, waits, passes;
    } cases[] = {{0, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 1, 1}, {1, 1, 2, 2, 4, 2}};
    for (const Case& c : cases) {
        f.calls.clear();
        f.put32(0x95AFF8, c.flag);
        int passes = 0;
        f.stand_in(kWait, 8, [&c](TranslatedFixture&, const PcRaceCall& call) {
            return call.args[1] == 0 ? c.signalled : 0u;
        });
        f.stand_in(kStreamStep, 0);
        f.stand_in(kStreamPass, 0, [&](TranslatedFixture& t, const PcRaceCall&) {
            if (++passes == c.drains_after) t.put32(0x95AFF8, 0);
            return 0u;
        });
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x423940, 0, {0});
        EXPECT_EQ(r.eax, 0u);
        EXPECT_EQ(r.removed, 4u);
        // The flag cleared (by the drain or the routine's own store), and
        // nothing else; a flag already 0 shows no change.
        test_support::GuestWrites writes;
        if (c.flag != 0) writes.u32(0x95AFF8, 0);
        EXPECT_TRUE(diff.wrote(writes)) << c.flag << c.signalled;
        EXPECT_EQ(f.calls_to(kStreamStep).size(), c.steps) << c.flag << c.signalled;
        EXPECT_EQ(f.calls_to(kWait).size(), c.waits);
        EXPECT_EQ(f.calls_to(kStreamPass).size(), c.passes);
        if (c.waits) {
            EXPECT_EQ(f.calls_to(kWait)[0].args[0], 0xE7E7u);
        }
    }
    f.put32(0x95AFF8, 1);
    f.stand_in(kStreamPass, 0);
    EXPECT_THAT_THROWN(f.run(0x423940, 0, {0}), "423940: streaming work that does not drain");
}

constexpr std::uint32_t kCache = 0x0C100000;

TEST_F(SectorTest, CacheSlots) {
    f.block(kCache, 0x100);
    f.block(0x955A98, 0xC);
    const std::uint32_t out = kNames + 0x1F00;
    // Each entry's unused word +4 holds a pattern, so that a write of it shows.
    auto entry = [&](std::uint32_t i, std::uint32_t k1, std::uint32_t k2, std::uint32_t refs) {
        f.put32(kCache + 16 * i, k1), f.put32(kCache + 16 * i + 8, k2), f.put32(kCache + 16 * i + 12, refs);
        f.put32(kCache + 16 * i + 4, 0x5A5A5A5A);
    };
    f.put32(0x955A98, kCache);
    f.put32(0x955AA0, 4);
    f.put32(0x955A9C, 3);
    entry(0, 1, 1, 0), entry(1, 7, 8, 2), entry(2, 9, 9, 1), entry(3, 5, 5, 1);
    f.registers.ebx = 7, f.registers.edi = 8;
    f.put32(out, 0xA5A5A5A5);
    auto diff = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x423400, 0, {out});
    EXPECT_EQ(r.eax, 1u);
    EXPECT_EQ(r.ecx, 3u) << "the new reference count";
    EXPECT_EQ(r.edx, 4u);
    EXPECT_EQ(r.removed, 0u);
    // The index out and the count raised; the cursor stays.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(out, 1).u32(kCache + 16 + 12, 3)));
    // Absent: the cursor's entry is referenced, so the search wraps to 0.
    f.registers.ebx = 0x21, f.registers.edi = 0x22;
    f.put32(out, 0xA5A5A5A5);
    diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x423400, 0, {out});
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.ecx, kCache);
    EXPECT_EQ(r.edx, 4u);
    // Entry 0 taken: the index, its keys and count, the cursor past it.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(out, 0)
                               .u32(kCache, 0x21)
                               .u32(kCache + 8, 0x22)
                               .u32(kCache + 12, 1)
                               .u32(0x955A9C, 1)));
    EXPECT_TRUE(f.calls.empty());
    // The last entry taken from a cursor on it: the cursor wraps to 0.
    entry(3, 5, 5, 0);
    f.put32(0x955A9C, 3);
    f.registers.ebx = 0x41, f.registers.edi = 0x42;
    diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x423400, 0, {out});
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.ecx, kCache + 48);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(out, 3)
                               .u32(kCache + 48, 0x41)
                               .u32(kCache + 48 + 8, 0x42)
                               .u32(kCache + 48 + 12, 1)
                               .u32(0x955A9C, 0)));
    // Every entry referenced, or no entries: the call ends.
    f.registers.ebx = 0x31;
    EXPECT_THAT_THROWN(f.run(0x423400, 0, {out}), "423400: the loader cache table has no unreferenced entry");
    for (std::uint32_t count : {0u, 0xFFFFFFFFu}) {
        f.put32(0x955AA0, count);
        EXPECT_THAT_THROWN(f.run(0x423400, 0, {out}), "423400: the loader cache table holds no entries");
    }
}

// ---- Asynchronous load slots and the per-frame loading step ------------------------

constexpr std::uint32_t kSlots = 0x7D34D0, kHeap = 0x0D000000, kRequest = kNames + 0x1E00;
constexpr std::uint32_t kLabel = 0x440D90, kOpen = 0x4239C0, kSize = 0x423F10, kStartRead = 0x423CF0,
                        kClose = 0x423BD0, kMalloc = 0x580253, kPushA = 0x440D10, kPushB = 0x440D50,
                        kPopA = 0x440D30, kPopB = 0x440D70, kFileService = 0x423F30, kAttractLoad = 0x45AE40;

class SlotsTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kNames, 0x2000);
        f.block(kSlots, 48 * 8 + 4);
        f.block(kHeap, 0x10000);
        f.heap_next = kHeap;
        f.heap_end = kHeap + 0x10000;
        f.image(0x5A4584, {'r', 'b', 0});
        f.image(0x5A457C, {'r', 0});
        for (std::uint32_t a : {kLabel, kClose, kPushA, kPushB, kPopA, kPopB, kFileService, kAttractLoad})
            f.stand_in(a, 0);
        f.stand_in(kOpen, 0, [this](TranslatedFixture&, const PcRaceCall&) { return open_handle; });
        f.stand_in(kSize, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x30u; });
        f.stand_in(kStartRead, 0, [this](TranslatedFixture& t, const PcRaceCall& c) {
            if (c.args[1] == 4) t.put32(c.args[0], 0x20);  // the size word
            else t.write(c.args[0], std::vector<std::uint8_t>(c.args[1], 0xDA));
            return ++token;
        });
        f.stand_in(kFinished, 0, [this](TranslatedFixture&, const PcRaceCall&) { return finished ? 1u : 0u; });
        f.stand_in(kMalloc, 0, [](TranslatedFixture& t, const PcRaceCall& c) { return t.bump(c.args[0]); });
    }
    std::uint32_t slot(std::uint32_t n) const { return kSlots + 48 * n; }
    std::uint32_t state(std::uint32_t n) const { return f.u32(slot(n) + 4); }
    void claim(std::uint32_t n, std::uint32_t st, std::uint32_t nm, std::uint32_t raw = 1, std::uint32_t kind = 0) {
        f.put32(slot(n), 1), f.put32(slot(n) + 4, st), f.put32(slot(n) + 0x10, nm);
        f.put32(slot(n) + 0x20, raw), f.put32(slot(n) + 0x2C, kind);
    }
    void request(std::uint32_t nm, std::uint32_t dest, std::uint32_t size, std::uint32_t raw, std::uint32_t kind) {
        const std::uint32_t w[7] = {nm, dest, 0xAAAA, size, 0xBBBB, raw, kind};
        for (std::uint32_t i = 0; i < 7; ++i) f.put32(kRequest + 4 * i, w[i]);
    }
    std::uint32_t name(const std::string& s, std::uint32_t at) {
        f.write(kNames + at, std::vector<std::uint8_t>(s.begin(), s.end() + 1));
        return kNames + at;
    }
    // A free slot over a pattern, so that every word its claim writes shows.
    void pattern_slot(std::uint32_t n) {
        f.write(slot(n), std::vector<std::uint8_t>(48, 0x99));
        f.put32(slot(n), 0);
    }
    // A slot's twelve words as a claim for a request fills them.
    void claimed_slot(test_support::GuestWrites& w, std::uint32_t n, const std::uint32_t (&words)[12]) const {
        for (std::uint32_t i = 0; i < 12; ++i) w.u32(slot(n) + 4 * i, words[i]);
    }
    // A raw file's slot read whole in one step into a block of its own at
    // `p` (over the heap's pattern): done, its size (the file's, 0x30), the
    // token of its read, the trailer and the destination; the block holds
    // the data read and its trailer names the block and the memory kind.
    // The file word goes to the handle and back to 0.
    void read_slot(test_support::GuestWrites& w, std::uint32_t n, std::uint32_t p, std::uint32_t read_token,
                   std::uint32_t kind) const {
        w.u32(slot(n) + 4, 4).u32(slot(n) + 0x0C, read_token).u32(slot(n) + 0x14, p + 0x30);
        w.u32(slot(n) + 0x1C, 0x30).u32(slot(n) + 0x24, p);
        w.bytes(p, std::vector<std::uint8_t>(0x30, 0xDA)).u32(p + 0x30, p).u32(p + 0x34, kind);
    }
    // Slot 0's file of 0x20 bytes read into a block at the heap's start:
    // done, the size word 0, the data's read token, the trailer and the
    // destination; the block holds the data read and its trailer names the
    // block and the memory kind.
    test_support::GuestWrites block_read_writes(std::uint32_t kind) const {
        return test_support::GuestWrites()
            .u32(slot(0) + 4, 4)
            .u32(slot(0) + 8, 0)
            .u32(slot(0) + 0x0C, 0x102)
            .u32(slot(0) + 0x14, kHeap + 0x20)
            .u32(slot(0) + 0x24, kHeap)
            .bytes(kHeap, std::vector<std::uint8_t>(0x20, 0xDA))
            .u32(kHeap + 0x20, kHeap)
            .u32(kHeap + 0x24, kind);
    }
    void pattern_heap() { f.write(kHeap, std::vector<std::uint8_t>(0x400, 0xCC)); }
    // The addresses of the calls made to any of `of`, in call order.
    std::vector<std::uint32_t> addresses_among(std::initializer_list<std::uint32_t> of) const {
        std::vector<std::uint32_t> out;
        for (const auto& c : f.calls)
            if (std::find(of.begin(), of.end(), c.address) != of.end()) out.push_back(c.address);
        return out;
    }
    std::uint32_t open_handle = 0x0F0, token = 0x100;
    bool finished = true;
};

TEST_F(SlotsTest, RequestsJoinOrClaim) {
    const std::uint32_t a = name("a.bin", 0), a2 = name("a.bin", 0x40), b = name("b.bin", 0x80);
    request(a, 0, 100, 1, 3);
    pattern_slot(0);
    pattern_slot(1);
    auto diff = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x44FD20, 0, {kRequest});
    EXPECT_EQ(r.eax, slot(0));
    EXPECT_EQ(r.removed, 0u);
    test_support::GuestWrites first;
    claimed_slot(first, 0, {1, 0, 0, 0, a, 0, 0xBBBB, 100, 1, 0, 0xAAAA, 3});
    EXPECT_TRUE(diff.wrote(first));
    // The same name elsewhere joins the slot, whatever else differs: nothing written.
    request(a2, 0x1234, 5, 0, 7);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x44FD20, 0, {kRequest}).eax, slot(0));
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    // A done slot is not joined; a state 3 slot is.
    f.put32(slot(0) + 4, 4);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x44FD20, 0, {kRequest}).eax, slot(1));
    test_support::GuestWrites second;
    claimed_slot(second, 1, {1, 0, 0, 0, a2, 0, 0xBBBB, 5, 0, 0x1234, 0xAAAA, 7});
    EXPECT_TRUE(diff.wrote(second));
    f.put32(slot(1) + 4, 3);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x44F8B0, 0, {a}).eax, slot(1));
    EXPECT_EQ(f.run(0x44F8B0, 0, {b}).eax, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "a search writes nothing";
    // The claim clears the whole slot.
    pattern_slot(2);
    diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x44F920, 0, {});
    EXPECT_EQ(r.eax, slot(2));
    EXPECT_EQ(r.edx, slot(2));
    EXPECT_EQ(r.ecx, 0u);
    std::vector<std::uint8_t> claimed(48, 0);
    claimed[0] = 1;
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(slot(2), claimed)));
    f.put32(slot(2) + 0x10, name("zz", 0xC0));
    for (std::uint32_t n = 3; n < 8; ++n) claim(n, 0, name("zz", 0xC0));
    request(b, 0, 1, 1, 0);
    diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x44F920, 0, {});
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.edx, 0x7D3650u);
    EXPECT_EQ(f.run(0x44FD20, 0, {kRequest}).eax, 0u) << "all eight in use";
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "no free slot: nothing written";
}

TEST_F(SlotsTest, OnlyTheLowestBusySlotMovesAndTheIdleTest) {
    claim(0, 0, name("zero", 0));
    claim(3, 0, name("three", 0x40));
    f.put32(slot(0) + 8, 0x5A5A5A5A);  // the file word, so that the failed open's 0 shows
    pattern_heap();
    open_handle = 0;
    auto diff = test_support::GuestDiff::writable(f.memory);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.run(0x44FB20, 0, {}).eax, 0u);
    // An open that fails is tried again: its file word 0, its state kept.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(slot(0) + 8, 0)));
    for (const auto& c : f.calls_to(kOpen)) EXPECT_EQ(c.args[0], kNames) << "slot 3 waits";
    diff = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x44FB60, 0, {});
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.ecx, slot(0));
    EXPECT_EQ(r.edx, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the idle test writes nothing";
    open_handle = 0x0F0;
    // A raw file read at once is done in one step; slot 3 waits.
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x44FB20, 0, {});
    test_support::GuestWrites zero;
    read_slot(zero, 0, kHeap, 0x101, 0);
    EXPECT_TRUE(diff.wrote(zero));
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x44FB20, 0, {});
    test_support::GuestWrites three;
    read_slot(three, 3, kHeap + 0x40, 0x102, 0);
    EXPECT_TRUE(diff.wrote(three));
    diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x44FB60, 0, {});
    EXPECT_EQ(r.eax, 1u);
    EXPECT_EQ(r.ecx, 0x7D3650u);
    f.put32(slot(5), 1), f.put32(slot(5) + 4, 3);
    EXPECT_EQ(f.run(0x44FB60, 0, {}).eax, 1u) << "state 3 is not busy";
    f.put32(slot(5) + 4, 2);
    r = f.run(0x44FB60, 0, {});
    EXPECT_EQ(r.eax, 0u) << "state 2, still to be read, is busy";
    EXPECT_EQ(r.ecx, slot(5));
    EXPECT_EQ(r.edx, 2u);
}

TEST_F(SlotsTest, AllocatorStatesByMemoryKind) {
    pattern_heap();
    for (std::uint32_t kind = 0; kind <= 11; ++kind) {
        f.calls.clear();
        f.write(kSlots, std::vector<std::uint8_t>(48, 0));
        claim(0, 0, name("k", 0), 1, kind);
        f.registers.esi = slot(0);
        const std::uint32_t p = f.heap_next;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x44F980, 0, {}, 0);
        // The slot read whole into its block, the kind in the block's trailer.
        test_support::GuestWrites read;
        read_slot(read, 0, p, 0x101 + kind, kind);
        EXPECT_TRUE(diff.wrote(read)) << kind;
        const bool a = kind == 2 || kind == 3;
        const bool b = kind == 1 || kind == 3 || kind == 4 || kind == 5 || kind == 7 || kind == 9;
        ASSERT_EQ(f.calls_to(kPushA).size(), 1u);
        EXPECT_EQ(f.calls_to(kPushA)[0].args[0], a ? 1u : 0u) << kind;
        EXPECT_EQ(f.calls_to(kPushB)[0].args[0], b ? 1u : 0u) << kind;
        EXPECT_EQ(addresses_among({kMalloc, kPushA, kPushB, kPopA, kPopB}),
                  (std::vector<std::uint32_t>{kPushA, kPushB, kMalloc, kPopA, kPopB}))
            << "pushed A then B, popped A then B, the buffer taken between";
    }
}

TEST_F(SlotsTest, SizedFilesDestinationsAndAHeapThatSaysNo) {
    // A file with a size word needs the size word's poll, then the data's.
    claim(0, 0, name("s.dat", 0), 0, 0);
    pattern_heap();
    f.registers.esi = slot(0);
    finished = false;
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x44F980, 0, {});
    // Opened, its size word's read started (the size word read into the
    // slot), state 1; nothing else.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(slot(0) + 4, 1)
                               .u32(slot(0) + 8, 0x0F0)
                               .u32(slot(0) + 0x0C, 0x101)
                               .u32(slot(0) + 0x1C, 0x20)));
    finished = true;
    f.heap_next = 0;  // the heap cannot supply the buffer
    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x44F980, 0, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "tried again later: nothing written";
    EXPECT_EQ(addresses_among({kPopA, kPopB}), (std::vector<std::uint32_t>{kPopA, kPopB}));
    EXPECT_TRUE(f.calls_to(kStartRead).empty());
    EXPECT_EQ(f.calls.back().address, kLabel);
    EXPECT_EQ(f.calls.back().args[0], 0u);
    f.heap_next = kHeap;
    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x44F980, 0, {});
    EXPECT_EQ(f.calls_to(kFinished).size(), 2u) << "the size word's poll, then the data's";
    // The block of the size word's 0x20 bytes with its trailer, the data's
    // read, done and closed.
    EXPECT_TRUE(diff.wrote(block_read_writes(0)));
    // A destination of the request's own skips the allocation; the size is the file's.
    const std::uint32_t dest = kNames + 0x1000;
    f.write(kSlots + 48, std::vector<std::uint8_t>(48, 0));
    claim(1, 0, name("r.dat", 0x40), 1, 0);
    f.put32(slot(1) + 0x24, dest);
    f.put32(slot(1) + 0x1C, 999);
    f.calls.clear();
    f.registers.esi = slot(1);
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x44F980, 0, {});
    EXPECT_TRUE(f.calls_to(kMalloc).empty());
    EXPECT_EQ(f.calls_to(kStartRead)[0].args[0], dest);
    EXPECT_EQ(f.calls_to(kStartRead)[0].args[1], 0x30u);
    // The file's size, the data read into the destination, done; no trailer.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(slot(1) + 4, 4)
                               .u32(slot(1) + 0x0C, 0x103)
                               .u32(slot(1) + 0x1C, 0x30)
                               .bytes(dest, std::vector<std::uint8_t>(0x30, 0xDA))));
}

TEST_F(SlotsTest, AFileThroughTheFrameStepToItsTrailer) {
    f.block(0x7CC1D8, 4);
    f.block(0x956D88, 44 * 75);
    f.block(0x9565B0, 12 * 75);
    f.block(0x84DE64, 4);
    f.block(0x7F1960, 0x10);
    for (std::uint32_t e = 0; e < 75; ++e) f.put32(0x956D88 + 44 * e + 20, 3), f.put32(0x9565B0 + 12 * e + 4, 2);
    f.put32(0x7F1960, 2);
    request(name("world.pak", 0), 0, 0, 0, 3);
    EXPECT_EQ(f.run(0x44FD20, 0, {kRequest}).eax, slot(0));
    pattern_heap();
    finished = false;
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x44FBA0, 0, {}).eax, 1u) << "never 0";
    // The slot's step: opened, its size word's read started, state 1; the
    // loaders after it have nothing to do.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(slot(0) + 4, 1)
                               .u32(slot(0) + 8, 0x0F0)
                               .u32(slot(0) + 0x0C, 0x101)
                               .u32(slot(0) + 0x1C, 0x20)));
    finished = true;
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x44FBA0, 0, {}).eax, 1u);
    EXPECT_EQ(f.calls_to(kFileService).size(), 2u);
    EXPECT_TRUE(f.calls_to(kAttractLoad).empty());
    // The block of the file's 0x20 bytes with its trailer (the block and
    // the memory kind), the data's read, done and closed.
    EXPECT_TRUE(diff.wrote(block_read_writes(3)));
    EXPECT_EQ(f.calls_to(kClose).size(), 1u);
    // The attract data loads when its state asks for it.
    f.put32(0x7F1960, 0), f.put32(0x7F196C, 0x5151);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x44FBA0, 0, {}).eax, 1u);
    ASSERT_EQ(f.calls_to(kAttractLoad).size(), 1u);
    EXPECT_EQ(f.calls_to(kAttractLoad)[0].args[0], 0x5151u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the load is the attract loader's";
    // A loader with work ends the turn before the attract data.
    f.calls.clear();
    f.put32(0x956D88 + 20, 2);  // a sprite bank waiting
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x44FBA0, 0, {}).eax, 1u);
    EXPECT_TRUE(f.calls_to(kAttractLoad).empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

// ---- Language text table -----------------------------------------------------------

constexpr std::uint32_t kTextWords = 0x7F8D70, kPaths = 0x64B91C, kLanguageQuery = 0x4493C0, kFree = 0x580BC2,
                        kRead = 0x423CB0, kTextHandle = 0x7E7;

// A text table file: the tag, the length, the offsets with their 0, then the strings.
std::vector<std::uint8_t> text_file(const std::vector<std::u16string>& strings) {
    std::vector<std::uint8_t> out(8 + 4 * (strings.size() + 1), 0);
    auto put32 = [&out](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(0, 0x74657874);
    for (std::size_t j = 0; j < strings.size(); ++j) {
        put32(8 + 4 * j, static_cast<std::uint32_t>(out.size()));
        for (char16_t u : strings[j]) out.push_back(u & 0xFF), out.push_back(u >> 8);
        out.push_back(0), out.push_back(0);
    }
    put32(4, static_cast<std::uint32_t>(out.size()));
    return out;
}

class TextTableTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kTextWords, 12);
        f.block(kHeap, 0x10000);
        f.heap_next = kHeap;
        f.heap_end = kHeap + 0x10000;
        f.image32(kPaths, {0x5A0000, 0x5A0010});
        f.image(0x62563C, {'r', 'b', 0});
        f.stand_in(kLanguageQuery, 0, [this](TranslatedFixture&, const PcRaceCall&) { return language; });
        f.stand_in(kOpen, 0, [this](TranslatedFixture&, const PcRaceCall&) { return opens ? kTextHandle : 0u; });
        f.stand_in(kSize, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            return static_cast<std::uint32_t>(file.size());
        });
        f.stand_in(kRead, 0, [this](TranslatedFixture& t, const PcRaceCall& c) {
            t.write(c.args[0], file);
            return c.args[2];
        });
        f.stand_in(kClose, 0);
        f.stand_in(kFree, 0);
        f.stand_in(kMalloc, 0, [](TranslatedFixture& t, const PcRaceCall& c) { return t.bump(c.args[0]); });
    }
    std::uint32_t count() const { return f.u32(kTextWords + 8); }
    // No buffer yet, the table's other words and the heap over patterns, so
    // that every word and byte a load writes shows, a narrowed string's zero too.
    void pattern_table() {
        f.put32(kTextWords, 0);
        for (std::uint32_t i = 1; i < 3; ++i) f.put32(kTextWords + 4 * i, 0x5A5A5A5A);
        f.write(kHeap, std::vector<std::uint8_t>(0x200, 0xCC));
    }
    // A load's writes: the buffer, the offsets' table in it, the count of
    // strings, and the file as read into the buffer at `b`.
    test_support::GuestWrites loaded(std::uint32_t b, std::uint32_t strings) const {
        test_support::GuestWrites w;
        w.u32(kTextWords, b).u32(kTextWords + 4, b + 8).u32(kTextWords + 8, strings).bytes(b, file);
        return w;
    }
    std::uint32_t language = 1;
    bool opens = true;
    std::vector<std::uint8_t> file;
};

TEST_F(TextTableTest, StringsNarrowedWhereTheyLie) {
    file = text_file({u"Go", u"", u"\u00e9\u3042z"});
    pattern_table();
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x465DF0, 0, {});
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.removed, 0u);
    expect_log({{kLanguageQuery, kAnyEcx, {}},
                {kOpen, kAnyEcx, {0x5A0010, 0x62563C}},
                {kSize, kAnyEcx, {kTextHandle}},
                {kMalloc, kAnyEcx, {static_cast<std::uint32_t>(file.size())}},
                {kRead, kAnyEcx, {kHeap, 1, static_cast<std::uint32_t>(file.size()), kTextHandle}},
                {kClose, kAnyEcx, {kTextHandle}}});
    // The whole difference: the table's words, and the file as read with
    // its offsets turned into addresses (the terminator kept) and each
    // string narrowed where it lies (an empty one is one 0 byte); the bytes
    // of the wide strings past the narrow ones stay as read.
    EXPECT_TRUE(diff.wrote(loaded(kHeap, 3)
                               .u32(kHeap + 8, kHeap + 24)
                               .u32(kHeap + 12, kHeap + 30)
                               .u32(kHeap + 16, kHeap + 32)
                               .bytes(kHeap + 24, {'G', 'o', 0})
                               .u8(kHeap + 30, 0)
                               .bytes(kHeap + 32, {0xE9, 0x42, 'z', 0})));
}

TEST_F(TextTableTest, ReloadsAndFailures) {
    file = text_file({u"one"});
    f.run(0x465DF0, 0, {});
    EXPECT_TRUE(f.calls_to(kFree).empty()) << "no buffer before the first load";
    file = text_file({u"two", u"x"});
    f.run(0x465DF0, 0, {});
    ASSERT_EQ(f.calls_to(kFree).size(), 1u);
    EXPECT_EQ(f.calls_to(kFree)[0].args[0], kHeap) << "the first buffer released";
    const std::uint32_t second = f.u32(kTextWords);
    EXPECT_EQ(count(), 2u);
    // A failed open keeps the buffer and table but leaves no strings.
    opens = false;
    f.calls.clear();
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x465DF0, 0, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kTextWords + 8, 0)));
    EXPECT_EQ(f.u32(kTextWords), second);
    EXPECT_TRUE(f.calls_to(kFree).empty());
    // A heap that cannot supply the buffer: the file closed, no buffer, no
    // table, the old buffer released.
    opens = true;
    f.heap_next = 0;
    f.calls.clear();
    f.put32(kTextWords + 8, 2);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x465DF0, 0, {}).eax, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kTextWords, 0).u32(kTextWords + 4, 0).u32(kTextWords + 8, 0)));
    EXPECT_EQ(f.calls_to(kClose).size(), 1u);
    EXPECT_TRUE(f.calls_to(kRead).empty());
}

TEST_F(TextTableTest, TablesThatCannotBeNarrowedLeaveNoStrings) {
    auto with = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        return bytes;
    };
    const auto good = text_file({u"ab", u"cd"});  // offsets 20 and 26, 32 bytes
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"first entry 0", with(good, 8, 0)},
        {"odd offset", with(good, 12, 27)},
        {"offset past the end", with(good, 12, 400)},
        {"offset at the end", with(good, 12, 32)},
        {"offset inside the offsets", with(good, 12, 8)},
        {"string without its 0", std::vector<std::uint8_t>(good.begin(), good.end() - 2)},
        {"no 0 entry", std::vector<std::uint8_t>(good.begin(), good.begin() + 16)},
        {"shorter than a header", std::vector<std::uint8_t>(good.begin(), good.begin() + 10)},
    };
    for (const Case& c : cases) {
        file = c.bytes;
        f.heap_next = kHeap;
        pattern_table();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x465DF0, 0, {});
        // The buffer and its table, no strings, the file as read: nothing narrowed.
        EXPECT_TRUE(diff.wrote(loaded(kHeap, 0))) << c.what;
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
#undef EXPECT_THAT_THROWN

// The library timer over the performance counter, the hash map constructor
// family, the pointer list, the key table, the byte pair write and the
// message over bytes, through the fixture: guest bytes before and after,
// the calls made and the bytes removed.
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "network_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

constexpr std::uint32_t kSystemThunks = 0xFA20000;

// The counter's value and the system imports called, for the test hook.
struct Clock {
    std::uint64_t now = 0;
    std::uint64_t frequency = 1000000;
    std::vector<std::uint32_t> imports;  // import numbers, in order
    std::vector<std::uint32_t> waits;    // the one-word call's arguments
};
Clock* g_clock = nullptr;

bool clock_imports(vlrx86::Cpu& cpu, std::uint32_t target) {
    if (target < kSystemThunks || target >= kSystemThunks + 328 || g_clock == nullptr) return false;
    const std::uint32_t n = (target - kSystemThunks) / 4;
    g_clock->imports.push_back(n);
    const std::uint32_t a = platform::translated_arg(cpu, 0);
    auto put64 = [&](std::uint64_t v) {
        vlrx86::wr32(cpu, a, static_cast<std::uint32_t>(v));
        vlrx86::wr32(cpu, a + 4, static_cast<std::uint32_t>(v >> 32));
    };
    switch (n) {
    case 63: put64(g_clock->now); break;
    case 65: put64(g_clock->frequency); break;
    case 64:
        g_clock->waits.push_back(a);
        cpu.edx = 0xED0E;
        platform::translated_return(cpu, 0x64, 4);
        return true;
    default: return false;
    }
    platform::translated_return(cpu, 1, 4);
    return true;
}

class StartupTest : public NetworkTest {
protected:
    StartupTest() = default;
    explicit StartupTest(NetSet set) : NetworkTest(set) {}
    Clock clock;
    void SetUp() override {
        NetworkTest::SetUp();
        g_clock = &clock;
        f.module.import_hook = &clock_imports;
        f.image32(0x5960FC, {kSystemThunks + 4 * 63, kSystemThunks + 4 * 64, kSystemThunks + 4 * 65});
        f.image32(0x619A34, {bits(0.0f)});
        f.image32(0x62806C, {bits(10.0f), bits(4294967296.0f)});
        f.module.tib = kNetTib;
        f.block(kNetTib, 64);
        f.put32(kNetTib, kNetEndOfChain);
    }
    void TearDown() override { g_clock = nullptr; }
    void put64(std::uint32_t a, std::uint64_t v) {
        f.put32(a, static_cast<std::uint32_t>(v));
        f.put32(a + 4, static_cast<std::uint32_t>(v >> 32));
    }
    std::uint64_t u64(std::uint32_t a) const { return f.u32(a) | std::uint64_t{f.u32(a + 4)} << 32; }
    std::uint32_t counter_reads() const {
        return static_cast<std::uint32_t>(std::count(clock.imports.begin(), clock.imports.end(), 63u));
    }
};

// ---- Library timer -----------------------------------------------------------

struct ElapsedCase {
    const char* what;
    std::uint64_t start, now;
    float seconds;
    std::uint32_t reads;
};

TEST_F(StartupTest, TimerElapsedCases) {
    f.image32(0x619A34, {bits(0.125f)});  // the not-started answer, read from the image
    const ElapsedCase cases[] = {
        {"not started", 0, 5000000, 0.125f, 0},
        {"one and a half seconds", 1000000, 2500000, 1.5f, 1},
        {"two and a half seconds", 1000000, 3500000, 2.5f, 1},
        {"a third, rounded to single", 1, 333334, 333333.0f / 1000000.0f, 1},
        {"older count: negative", 2000000, 500000, -1.5f, 1},
        {"a start of only a high word is started", 0x100000000ull, 0x100000000ull + 250000, 0.25f, 1},
    };
    for (const ElapsedCase& c : cases) {
        clock.imports.clear();
        const std::uint32_t timer = kNetObjects + 0x40;
        put64(timer, c.start);
        put64(timer + 8, 0x5555);
        clock.now = c.now;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x565B50, timer, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << c.what;
        EXPECT_EQ(static_cast<float>(r.st0), c.seconds) << c.what;
        EXPECT_EQ(r.removed, 0u) << c.what;
        EXPECT_EQ(counter_reads(), c.reads) << c.what;
        EXPECT_EQ(u64(timer), c.start) << c.what;
        EXPECT_EQ(u64(timer + 8), 0x5555u) << c.what;
    }
    // A third is the single-precision quotient, not the double one.
    put64(kNetObjects + 0x40, 1);
    clock.now = 333334;
    EXPECT_NE(f.run(0x565B50, kNetObjects + 0x40, {}).st0, 0.333333);
}

// The tables of the routines the bulk set holds too, over both sets.
class StartupSetsTest : public StartupTest, public ::testing::WithParamInterface<NetSet> {
protected:
    StartupSetsTest() : StartupTest(GetParam()) {}
};

TEST_P(StartupSetsTest, TimerConstructResetStartAndInterval) {
    const std::uint32_t timer = kNetObjects + 0x80;
    for (const std::uint32_t routine : {0x565B80u, 0x565B20u}) {
        for (std::uint32_t i = 0; i < 16; i += 4) f.put32(timer + i, 0xAAAA0000 + i);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(routine, timer, {});
        EXPECT_EQ(r.eax, routine == 0x565B80 ? timer : 0u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(timer, 0).u32(timer + 4, 0).u32(timer + 8, 0).u32(
            timer + 12, 0)))
            << std::hex << routine;
    }
    // Start twice: the second count replaces the first, and the start count
    // alone is written.
    clock.now = 0x0000000712345678ull;
    const auto first = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x565AF0, timer, {}).eax, 0x12345678u);
    EXPECT_TRUE(first.wrote(test_support::GuestWrites().u32(timer, 0x12345678).u32(timer + 4, 7)));
    clock.now = 0x0000000800000010ull;
    const auto second = test_support::GuestDiff::writable(f.memory);
    f.run(0x565AF0, timer, {});
    EXPECT_TRUE(second.wrote(test_support::GuestWrites().u32(timer, 0x10).u32(timer + 4, 8)));
    EXPECT_EQ(u64(timer), 0x0000000800000010ull);
    EXPECT_EQ(u64(timer + 8), 0u);
    clock.now += 500000;
    const auto read = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(static_cast<float>(f.run(0x565B50, timer, {}).st0), 0.5f);
    EXPECT_TRUE(read.wrote(test_support::GuestWrites()));

    // The interval from the start count to the second count.
    struct Interval {
        std::uint64_t start, second;
        float seconds;
    };
    for (const Interval c : {Interval{7, 7, 0.0f}, Interval{100, 1500100, 1.5f}, Interval{1500100, 100, -1.5f}}) {
        put64(timer, c.start);
        put64(timer + 8, c.second);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x565B30, timer, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        EXPECT_EQ(static_cast<float>(r.st0), c.seconds);
        EXPECT_EQ(r.removed, 0u);
    }
}

TEST_F(StartupTest, CounterSecondsAndTheOneWordCall) {
    clock.now = 0xFEDCBA9876543210ull;
    // None of the three writes guest memory: the counts stay in the frame.
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto count = f.run(0x534A90, 0, {});
    EXPECT_EQ(count.eax, 0x76543210u);
    EXPECT_EQ(count.edx, 0xFEDCBA98u);
    EXPECT_EQ(count.removed, 0u);
    // Both counts low word first; the frequency read on every call.
    clock.imports.clear();
    clock.frequency = 1000;
    const auto s = f.run(0x534AB0, 0, {0xFFFFFFFF, 0, 0x000002ED, 1});  // 2^32 - 1 to 2^32 + 749
    EXPECT_EQ(static_cast<float>(s.st0), 0.75f);
    EXPECT_EQ(s.removed, 0u);
    EXPECT_EQ(clock.imports, std::vector<std::uint32_t>{65});
    // The shutdown's wait: its argument through import 64, EAX and EDX as
    // the call leaves them, nothing removed.
    const auto w = f.run(0x534AF0, 0, {20});
    EXPECT_EQ(clock.waits, std::vector<std::uint32_t>{20});
    EXPECT_EQ(w.eax, 0x64u);
    EXPECT_EQ(w.edx, 0xED0Eu);
    EXPECT_EQ(w.removed, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

// ---- Hash map constructors ----------------------------------------------------

struct Member {
    std::uint32_t routine, place;
};
constexpr Member kMembers[] = {
    {0x52EC30, 0x5EC1F8}, {0x52FD20, 0x5EC4F8}, {0x5255A0, 0x5EAEC8}, {0x531C10, 0x5ECA88}};

struct FamilyCase {
    std::uint32_t wanted;
    float load;
    std::uint32_t buckets, threshold;
    float kept;
    bool logged;
};

TEST_F(StartupTest, HashMapConstructorFamily) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const FamilyCase cases[] = {
        {4, 0.75f, 4, 3, 0.75f, false},  {5, 0.75f, 8, 6, 0.75f, false},  {1, 0.75f, 1, 0, 0.75f, false},
        {0, 0.75f, 0, 0, 0.75f, false},  {4, 0.0f, 4, 3, 0.75f, true},    {4, -2.0f, 4, 3, 0.75f, true},
        {4, 10.0f, 4, 40, 10.0f, false}, {4, 10.5f, 4, 3, 0.75f, true},   {3, 0.5f, 4, 2, 0.5f, false},
        {0x80000000u, 0.25f, 0x80000000u, 0x20000000u, 0.25f, false},
    };
    for (const Member m : kMembers) {
        for (const FamilyCase& c : cases) {
            logs.clear();
            const std::uint32_t map = kNetObjects + 0x200;
            for (std::uint32_t i = 0; i < 20; i += 4) f.put32(map + i, 0xCCCCCCCC);
            if (c.buckets == 0x80000000u) {
                // 2^33 bytes of buckets: refused before anything is allocated.
                EXPECT_THROW(f.run(m.routine, map, {c.wanted, bits(c.load)}), std::runtime_error);
                continue;
            }
            const std::uint32_t next = f.heap_next;
            // The map's five words and its bucket heads, each cleared.
            fill_block_to_come(next, 4 * c.buckets);
            test_support::GuestWrites want;
            want.u32(map, 0).u32(map + 4, c.buckets).u32(map + 8, bits(c.kept)).u32(map + 12, c.threshold);
            want.u32(map + 16, next);
            for (std::uint32_t i = 0; i < c.buckets; ++i) want.u32(next + 4 * i, 0);
            const auto diff = test_support::GuestDiff::writable(f.memory);
            const auto r = f.run(m.routine, map, {c.wanted, bits(c.load)});
            EXPECT_TRUE(diff.wrote(want)) << std::hex << m.routine << " " << c.wanted << " " << c.load;
            EXPECT_EQ(r.removed, 8u);
            EXPECT_EQ(f.u32(map), 0u);
            EXPECT_EQ(f.u32(map + 4), c.buckets) << std::hex << m.routine << " " << c.wanted;
            EXPECT_EQ(f.u32(map + 8), bits(c.kept));
            EXPECT_EQ(f.u32(map + 12), c.threshold) << std::hex << m.routine << " " << c.load;
            const std::uint32_t heads = f.u32(map + 16);
            EXPECT_EQ(heads, next);
            for (std::uint32_t i = 0; i < c.buckets; ++i) EXPECT_EQ(f.u32(heads + 4 * i), 0u);
            ASSERT_EQ(logs.size(), c.logged ? 1u : 0u) << std::hex << m.routine << " " << c.load;
            if (c.logged) {
                EXPECT_EQ(logs[0].site[0], 0x5EAE9Cu);
                EXPECT_EQ(logs[0].site[1], m.place);
                EXPECT_EQ(logs[0].site[2], 476u);
                EXPECT_EQ(logs[0].site[3], 0x5EA6B8u);
                EXPECT_EQ(logs[0].text, 0x5EAF48u);
                EXPECT_EQ(logs[0].format, 0x5EAF50u);
            }
        }
        // A NaN is in range: kept, not reported; the threshold is the low
        // word of the conversion's integer indefinite.
        logs.clear();
        const std::uint32_t map = kNetObjects + 0x240;
        f.run(m.routine, map, {4, bits(nan)});
        EXPECT_TRUE(logs.empty());
        EXPECT_EQ(f.u32(map + 8), bits(nan));
        EXPECT_EQ(f.u32(map + 12), 0u);
    }
}

// ---- Pointer list -------------------------------------------------------------

TEST_F(StartupTest, PointerListPushAccessAndRefusal) {
    const std::uint32_t list = kNetObjects + 0x300;
    f.put32(list, 0x1111);
    f.put32(list + 4, 0x2222);
    f.put32(list + 8, 0x3333);
    EXPECT_EQ(f.run(0x534080, list, {}).eax, list);
    for (std::uint32_t i = 0; i < 12; i += 4) EXPECT_EQ(f.u32(list + i), 0u);
    // A full list moves to a block of twice the room holding every element;
    // one with room takes the element after the count.
    const std::uint32_t capacities[] = {1, 2, 4, 4, 8};
    std::uint32_t capacity = 0;
    for (std::uint32_t i = 0; i < 5; ++i) {
        const std::uint32_t block = f.heap_next, data = f.u32(list);
        fill_block_to_come(block, 4 * capacities[i]);
        const auto pushed = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x534090, list, {0xA0 + i});
        EXPECT_EQ(r.eax, 0xA0 + i);
        EXPECT_EQ(r.removed, 4u);
        test_support::GuestWrites want;
        want.u32(list + 8, i + 1);
        if (capacities[i] != capacity) {
            want.u32(list, block).u32(list + 4, capacities[i]);
            for (std::uint32_t j = 0; j <= i; ++j) want.u32(block + 4 * j, 0xA0 + j);
        } else {
            want.u32(data + 4 * i, 0xA0 + i);
        }
        EXPECT_TRUE(pushed.wrote(want)) << i;
        capacity = capacities[i];
    }
    const auto accessed = test_support::GuestDiff::writable(f.memory);
    for (std::uint32_t i = 0; i < 5; ++i) {
        const auto r = f.run(0x533F00, list, {i});
        EXPECT_EQ(r.eax, f.u32(list) + 4 * i);
        EXPECT_EQ(f.u32(r.eax), 0xA0 + i);
        EXPECT_EQ(r.removed, 4u);
    }
    EXPECT_TRUE(logs.empty());
    // An index at the count is reported with the list's place, then refused.
    EXPECT_THROW(f.run(0x533F00, list, {5}), std::runtime_error);
    EXPECT_TRUE(accessed.wrote(test_support::GuestWrites()));
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].site[0], 0x5EA364u);
    EXPECT_EQ(logs[0].site[1], 0x5ECE18u);
    EXPECT_EQ(logs[0].site[2], 80u);
    EXPECT_EQ(logs[0].text, 0x6255D5u);
    EXPECT_EQ(logs[0].format, 0x5EA3E8u);
}

struct RemoveCase {
    const char* what;
    std::vector<std::uint32_t> before;
    std::uint32_t capacity, value;
    std::vector<std::uint32_t> after;
    std::uint32_t capacity_after;
    // The old storage's words after the call (its room past the count holds
    // kRoom + index), then each reallocated block's words in turn.
    std::vector<std::uint32_t> moved;
    std::vector<std::vector<std::uint32_t>> copies;
};

constexpr std::uint32_t kRoom = 0xDA7A0000;
constexpr std::uint32_t room(std::uint32_t i) { return kRoom + i; }

// The words of `after` at `at` that differ from the memory's now: what a
// call that leaves these words there writes.
void state_words(test_support::GuestWrites& w, const TranslatedFixture& f, std::uint32_t at,
                 const std::vector<std::uint32_t>& after) {
    for (std::uint32_t i = 0; i < after.size(); ++i)
        if (f.u32(at + 4 * i) != after[i]) w.u32(at + 4 * i, after[i]);
}

TEST_F(StartupTest, PointerListRemoveCases) {
    std::vector<std::uint32_t> reallocs;
    f.stand_in(0x580340, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        const std::vector<std::uint8_t> bytes = x.read(c.args[1], c.args[2]);
        x.write(c.args[0], bytes);
        return c.args[0];
    });
    f.stand_in(0x523210, 0, [&reallocs](TranslatedFixture& x, const PcRaceCall& c) {
        reallocs.push_back(c.args[1]);
        const std::uint32_t block = x.bump(c.args[1]);
        x.write(block, x.read(c.args[0], c.args[1]));
        return block;
    });
    const RemoveCase cases[] = {
        {"every equal one, order kept", {1, 2, 1, 3}, 4, 1, {2, 3}, 4, {2, 3, 3, 3}, {}},
        {"below a quarter: halved", {1, 2}, 8, 1, {2}, 4,
         {2, 2, room(2), room(3), room(4), room(5), room(6), room(7)}, {{2, 2, room(2), room(3)}}},
        {"a quarter full: kept", {1, 2, 3}, 8, 1, {2, 3}, 8,
         {2, 3, 3, room(3), room(4), room(5), room(6), room(7)}, {}},
        {"odd capacity rounds its half down", {9}, 5, 9, {}, 3, {9, room(1), room(2), room(3), room(4)},
         {{9, room(1), room(2)}}},
        {"absent: unchanged", {1, 2, 3}, 4, 7, {1, 2, 3}, 4, {1, 2, 3, room(3)}, {}},
        {"empty", {}, 0, 7, {}, 0, {}, {}},
        {"all of them, halving each time", {5, 5, 5, 5}, 16, 5, {}, 2,
         {5, 5, 5, 5, room(4), room(5), room(6), room(7), room(8), room(9), room(10), room(11), room(12), room(13),
          room(14), room(15)},
         {{5, 5, 5, 5, room(4), room(5), room(6), room(7)}, {5, 5, 5, 5}, {5, 5}}},
        {"x, x, y, x: y left, halved once the count falls below a quarter", {7, 7, 8, 7}, 8, 7, {8}, 4,
         {8, 7, 7, 7, room(4), room(5), room(6), room(7)}, {{8, 7, 7, 7}}},
    };
    for (const RemoveCase& c : cases) {
        reallocs.clear();
        const std::uint32_t list = kNetObjects + 0x340;
        const std::uint32_t data = f.bump(4 * std::max<std::uint32_t>(c.capacity, 1));
        for (std::size_t i = 0; i < c.before.size(); ++i) f.put32(data + 4 * static_cast<std::uint32_t>(i), c.before[i]);
        f.put32(list, data);
        f.put32(list + 4, c.capacity);
        f.put32(list + 8, static_cast<std::uint32_t>(c.before.size()));
        for (std::uint32_t i = static_cast<std::uint32_t>(c.before.size()); i < c.capacity; ++i)
            f.put32(data + 4 * i, room(i));
        // The moves in the old storage, each reallocated block's copy (the
        // stand-in takes them from the heap in turn), the list's words.
        test_support::GuestWrites want;
        state_words(want, f, data, c.moved);
        std::uint32_t block = f.heap_next;
        for (const std::vector<std::uint32_t>& copy : c.copies) {
            state_words(want, f, block, copy);
            if (&copy == &c.copies.back()) want.u32(list, block);
            block += TranslatedFixture::block_size(4 * static_cast<std::uint32_t>(copy.size()));
        }
        if (c.capacity_after != c.capacity) want.u32(list + 4, c.capacity_after);
        if (c.after.size() != c.before.size()) want.u32(list + 8, static_cast<std::uint32_t>(c.after.size()));
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x5340C0, list, {c.value});
        EXPECT_TRUE(diff.wrote(want)) << c.what;
        EXPECT_EQ(r.eax, c.after.size()) << c.what;
        EXPECT_EQ(r.removed, 4u) << c.what;
        EXPECT_EQ(f.u32(list + 4), c.capacity_after) << c.what;
        EXPECT_EQ(f.u32(list + 8), c.after.size()) << c.what;
        for (std::size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(f.u32(f.u32(list) + 4 * static_cast<std::uint32_t>(i)), c.after[i]) << c.what;
        if (c.capacity_after != c.capacity) {
            EXPECT_EQ(reallocs.back(), 4 * c.capacity_after) << c.what;
        }
        if (c.capacity_after == c.capacity) {
            EXPECT_TRUE(reallocs.empty()) << c.what;
        }
    }
    // A halving the library refuses is a fault, not a list over no storage:
    // the element is gone and the halved capacity asked for.
    f.stand_in(0x523210, 0, [&reallocs](TranslatedFixture&, const PcRaceCall& c) {
        reallocs.push_back(c.args[1]);
        return 0u;
    });
    reallocs.clear();
    const std::uint32_t list = kNetObjects + 0x340, data = f.bump(32);
    f.put32(data, 0x0C0FFEE1);
    f.put32(data + 4, 0x0C0FFEE2);
    f.put32(list, data);
    f.put32(list + 4, 8);
    f.put32(list + 8, 2);
    std::string refused;
    const auto diff = test_support::GuestDiff::writable(f.memory);
    try {
        f.run(0x5340C0, list, {0x0C0FFEE1});
    } catch (const std::runtime_error& e) {
        refused = e.what();
    }
    EXPECT_NE(refused.find("allocation returned 0"), std::string::npos) << refused;
    EXPECT_EQ(reallocs, std::vector<std::uint32_t>{16u});
    EXPECT_EQ(f.u32(list + 8), 1u);
    EXPECT_EQ(f.u32(list + 4), 4u);
    EXPECT_EQ(f.u32(list), data) << "the storage word is not cleared";
    EXPECT_EQ(f.u32(data), 0x0C0FFEE2u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(data, 0x0C0FFEE2).u32(list + 4, 4).u32(list + 8, 1)));
}

// ---- Key table ----------------------------------------------------------------

constexpr std::uint32_t kSlotOne = 0x400300;

TEST_F(StartupTest, KeyTableFinderAndLookup) {
    std::vector<std::uint32_t> asked;
    f.stand_in(kSlotOne, 0, [&asked](TranslatedFixture&, const PcRaceCall& c) {
        asked.push_back(c.ecx);
        return 0x5100 + static_cast<std::uint32_t>(asked.size());
    });
    const std::uint32_t vtable = f.bump(8);
    f.put32(vtable + 4, kSlotOne);
    auto object = [&] {
        const std::uint32_t o = f.bump(8);
        f.put32(o, vtable);
        return o;
    };
    // Key 1 hashes to 31^3 = 29791: bucket 3 of 4, bucket 7 of 8.
    for (const std::uint32_t buckets : {4u, 8u}) {
        asked.clear();
        logs.clear();
        const std::uint32_t table = f.bump(24), heads = f.bump(4 * buckets);
        const std::uint32_t map = table + 4;
        const std::uint32_t bucket = 29791u & (buckets - 1);
        // Key 1 behind another key of its bucket (bytes 01 00 00 08); a key
        // of the same bucket whose word differs (01 00 00 10) is not it.
        const std::uint32_t other = 0x08000001u;
        const std::uint32_t first = f.bump(12), second = f.bump(12), one = object(), two = object();
        f.put32(first, two);
        f.put32(first + 4, other);
        f.put32(first + 8, second);
        f.put32(second, one);
        f.put32(second + 4, 1);
        f.put32(heads + 4 * bucket, first);
        f.put32(map, 2);
        f.put32(map + 4, buckets);
        f.put32(map + 16, heads);
        const std::uint32_t key = f.bump(4);
        struct Find {
            std::uint32_t key, node;
        };
        for (const Find c : {Find{1, second}, Find{other, first}, Find{0x10000001u, 0}, Find{2, 0}}) {
            f.put32(key, c.key);
            const auto diff = test_support::GuestDiff::writable(f.memory);
            const auto r = f.run(0x567AE0, map, {key});
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << buckets << " " << std::hex << c.key;
            EXPECT_EQ(r.eax, c.node) << buckets << " " << std::hex << c.key;
            EXPECT_EQ(r.removed, 4u);
        }
        // The lookup and its twin address ask the object's slot 1, and write
        // nothing, a missing key's report included.
        const auto looked = test_support::GuestDiff::writable(f.memory);
        for (const std::uint32_t routine : {0x52EF80u, 0x52EFE0u}) {
            const auto r = f.run(routine, table, {1});
            EXPECT_EQ(r.removed, 4u);
            EXPECT_EQ(r.eax, 0x5100 + static_cast<std::uint32_t>(asked.size()));
            EXPECT_EQ(asked.back(), one);
        }
        EXPECT_TRUE(logs.empty());
        // A missing key: one report, 0, no object asked.
        const std::size_t before = asked.size();
        EXPECT_EQ(f.run(0x52EF80, table, {5}).eax, 0u);
        EXPECT_TRUE(looked.wrote(test_support::GuestWrites()));
        EXPECT_EQ(asked.size(), before);
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].site[0], 0x5EC294u);
        EXPECT_EQ(logs[0].site[1], 0x5EC378u);
        EXPECT_EQ(logs[0].site[2], 54u);
        EXPECT_EQ(logs[0].site[3], 0x5EA6B8u);
        EXPECT_EQ(logs[0].text, 0x5EC338u);
        EXPECT_EQ(logs[0].format, 0x5EC3DCu);
        // A chain whose last node points back to the first: the look-up of a
        // key it lacks is refused with the kit's one text.
        f.put32(second + 8, first);
        f.put32(key, 0x10000001u);
        try {
            f.run(0x567AE0, map, {key});
            ADD_FAILURE() << "a chain that meets itself was walked";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("chain holds more nodes than its count"), std::string::npos)
                << e.what();
        }
        f.put32(second + 8, 0);
        // An empty map finds nothing, whatever its buckets hold.
        f.put32(map, 0);
        f.put32(key, 1);
        EXPECT_EQ(f.run(0x567AE0, map, {key}).eax, 0u);
    }
}

// ---- Byte pair write and the message over bytes -------------------------------

// The bits a stream holds from `from` on, least significant first.
std::string stream_bits(const TranslatedFixture& f, std::uint32_t stream, std::uint32_t from, std::uint32_t n) {
    std::string out;
    for (std::uint32_t k = from; k < from + n; ++k)
        out += ((f.u8(f.u32(stream + 8) + k / 8) >> (k % 8)) & 1) ? '1' : '0';
    return out;
}
std::string bits_of_value(std::uint32_t v, std::uint32_t n) {
    std::string out;
    for (std::uint32_t k = 0; k < n; ++k) out += ((v >> k) & 1) ? '1' : '0';
    return out;
}

// Bits, least significant first, packed into bytes.
std::vector<std::uint8_t> packed(const std::string& bits) {
    std::vector<std::uint8_t> out((bits.size() + 7) / 8, 0);
    for (std::size_t k = 0; k < bits.size(); ++k)
        if (bits[k] == '1') out[k / 8] = static_cast<std::uint8_t>(out[k / 8] | 1u << (k % 8));
    return out;
}

TEST_F(StartupTest, BytePairWriteCases) {
    // A typed stream of the set's own: each byte follows its 5-bit tag 3.
    struct Pair {
        std::uint32_t first, second, b0, b1;
        bool logged;
    };
    for (const Pair c : {Pair{5, 1, 5, 1, false}, Pair{256, 1, 0, 1, true}, Pair{255, 0xFFFF01, 255, 1, false}}) {
        logs.clear();
        const std::uint32_t stream = kNetObjects + 0x400;
        f.run(0x523A50, stream, {64, 1});
        ASSERT_EQ(f.u32(stream + 20), 1u);  // the flag bit alone
        // The bits after the flag bit, the byte count and both bit counts.
        const std::string bits =
            bits_of_value(3, 5) + bits_of_value(c.b0, 8) + bits_of_value(3, 5) + bits_of_value(c.b1, 8);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x52E480, 0, {stream, c.first, c.second});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                   .bytes(f.u32(stream + 8), packed("1" + bits))
                                   .u32(stream + 16, 4)
                                   .u32(stream + 20, 27)
                                   .u32(stream + 24, 27)));
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(f.u32(stream + 20), 1u + 2 * (5 + 8));
        EXPECT_EQ(stream_bits(f, stream, 1, 26),
                  bits_of_value(3, 5) + bits_of_value(c.b0, 8) + bits_of_value(3, 5) + bits_of_value(c.b1, 8));
        ASSERT_EQ(logs.size(), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_EQ(logs[0].site[0], 0x5EC06Cu);
            EXPECT_EQ(logs[0].site[1], 0x5EC0A0u);
            EXPECT_EQ(logs[0].site[2], 207u);
            EXPECT_EQ(logs[0].format, 0x5EC110u);
        }
    }
    // An untyped stream takes the two bytes with no tags.
    const std::uint32_t plain = kNetObjects + 0x440;
    f.run(0x523A50, plain, {64, 0});
    const auto untyped = test_support::GuestDiff::writable(f.memory);
    f.run(0x52E480, 0, {plain, 0xA5, 0x3C});
    EXPECT_TRUE(untyped.wrote(test_support::GuestWrites()
                                  .bytes(f.u32(plain + 8), packed("0" + bits_of_value(0xA5, 8) + bits_of_value(0x3C, 8)))
                                  .u32(plain + 16, 3)
                                  .u32(plain + 20, 17)
                                  .u32(plain + 24, 17)));
    EXPECT_EQ(f.u32(plain + 20), 17u);
    EXPECT_EQ(stream_bits(f, plain, 1, 16), bits_of_value(0xA5, 8) + bits_of_value(0x3C, 8));
}

// What the message makes of `bytes` of `pattern` as one stream at `at`
// (its 36-byte block, then its storage): whole, the bytes as they stand,
// their first bit the typed flag; otherwise an untyped flag bit in a
// storage of one byte, which the payload after it outgrows into storage of
// its own (the first keeps the flag byte). Answers the block after its
// storage.
std::uint32_t stream_made(test_support::GuestWrites& w, std::uint32_t at, const std::vector<std::uint8_t>& pattern,
                          std::uint32_t bytes, bool whole) {
    const bool as_they_stand = whole && bytes != 0;
    const std::uint32_t bits = as_they_stand ? 8 * bytes : 1 + 8 * bytes, size = (bits + 7) / 8;
    std::uint32_t data = at + TranslatedFixture::block_size(36);
    if (!as_they_stand && bytes != 0) {
        w.u8(data, 0);
        data += TranslatedFixture::block_size(1);
    }
    std::string payload = as_they_stand ? "" : "0";
    for (std::uint32_t i = 0; i < bytes; ++i) payload += bits_of_value(pattern[i], 8);
    w.u32(at, 0x5EA4E4).u32(at + 4, 1).u32(at + 8, data).u32(at + 12, size).u32(at + 16, size);
    w.u32(at + 20, bits).u32(at + 24, bits).u32(at + 28, 1).u8(at + 32, 0);
    w.u8(at + 33, as_they_stand ? pattern[0] & 1 : 0).bytes(data, packed(payload));
    return data + TranslatedFixture::block_size(size);
}

TEST_F(StartupTest, MessageOverBytesCases) {
    struct Case {
        std::uint32_t fails;  // the stream block that is refused (1-based), or 0
        std::uint32_t bytes1, whole1, bytes2;
    };
    const std::uint32_t data1 = 0x0B000600, data2 = 0x0B000700;
    std::vector<std::uint8_t> pattern1, pattern2;
    for (std::uint32_t i = 0; i < 8; ++i) {
        pattern1.push_back(static_cast<std::uint8_t>(0x81 + 0x26 * i));
        pattern2.push_back(static_cast<std::uint8_t>(0x5A ^ (0x11 * i)));
    }
    f.write(data1, pattern1);
    f.write(data2, pattern2);
    for (const Case c : {Case{0, 6, 1, 0}, Case{0, 3, 0, 4}, Case{1, 2, 1, 0}, Case{2, 2, 1, 0}}) {
        SCOPED_TRACE(c.fails * 100 + c.bytes1);
        std::uint32_t blocks = 0;
        // The 36-byte stream blocks are counted; the streams' byte storage
        // is always given.
        f.stand_in(kNetAlloc, 0, [&blocks, c](TranslatedFixture& x, const PcRaceCall& a) {
            if (a.args[0] == 36 && ++blocks == c.fails) return 0u;
            return x.bump(a.args[0]);
        });
        const std::uint32_t message = kNetObjects + 0x500;
        for (std::uint32_t i = 0; i < 20; i += 4) f.put32(message + i, 0xCCCCCCCC);
        const std::uint32_t second = c.bytes2 ? data2 : 0;
        // The message's words, then each stream made (its block, then its
        // storage) over the pattern the blocks to come hold.
        std::uint32_t at = f.heap_next;
        fill_block_to_come(at, 0x100);
        test_support::GuestWrites want;
        want.u32(message, 0x60822C).u32(message + 4, 0).u8(message + 8, 0x17);
        for (std::uint32_t slot = 0; slot < 2; ++slot) {
            if (c.fails == slot + 1) {
                want.u32(message + 12 + 4 * slot, 0);
                continue;
            }
            want.u32(message + 12 + 4 * slot, at);
            at = stream_made(want, at, slot == 0 ? pattern1 : pattern2, slot == 0 ? c.bytes1 : c.bytes2,
                             slot == 0 ? c.whole1 != 0 : true);
        }
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x55C790, message, {0x1A17, data1, c.bytes1, c.whole1, second, c.bytes2});
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_EQ(r.eax, message);
        EXPECT_EQ(r.removed, 24u);
        EXPECT_EQ(blocks, 2u);
        EXPECT_EQ(f.u32(message), 0x60822Cu);
        EXPECT_EQ(f.u32(message + 4), 0u);
        EXPECT_EQ(f.u8(message + 8), 0x17);
        for (std::uint32_t slot = 0; slot < 2; ++slot) {
            const std::uint32_t stream = f.u32(message + 12 + 4 * slot);
            if (c.fails == slot + 1) {
                EXPECT_EQ(stream, 0u);
                continue;
            }
            ASSERT_NE(stream, 0u);
            EXPECT_EQ(f.u32(stream), 0x5EA4E4u);
            EXPECT_EQ(f.u32(stream + 4), 1u);
            const std::uint32_t bytes = slot == 0 ? c.bytes1 : c.bytes2, bits = bytes * 8;
            const bool whole = slot == 0 ? c.whole1 != 0 : true;
            const std::vector<std::uint8_t>& pattern = slot == 0 ? pattern1 : pattern2;
            EXPECT_EQ(f.u32(stream + 28), 1u);  // the flag bit read or passed
            if (whole && bits != 0) {
                // The bytes as they stand, their first bit the typed flag.
                EXPECT_EQ(f.read(f.u32(stream + 8), f.u32(stream + 16)),
                          std::vector<std::uint8_t>(pattern.begin(), pattern.begin() + bytes));
                EXPECT_EQ(f.u32(stream + 20), bits);
                EXPECT_EQ(f.u32(stream + 24), bits);
                EXPECT_EQ(f.u8(stream + 33), pattern[0] & 1);
            } else {
                // A payload behind an untyped flag bit.
                EXPECT_EQ(f.u32(stream + 20), 1 + bits);
                EXPECT_EQ(f.u8(stream + 33), 0u);
                EXPECT_EQ(stream_bits(f, stream, 0, 1), "0");
                std::string wanted;
                for (std::uint32_t i = 0; i < bytes; ++i) wanted += bits_of_value(pattern[i], 8);
                EXPECT_EQ(stream_bits(f, stream, 1, bits), wanted);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, StartupSetsTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);

}  // namespace
}  // namespace velora::test

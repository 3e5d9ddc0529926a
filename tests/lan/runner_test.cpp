// The routine runner: the rows answered in the dispatch, the rows that wait
// for their rewrites, the bypass list, and the fault count.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "install/category_files.h"
#include "lan_rig.h"
#include "runtime/module_entries.h"
#include "tests/support/guest_ranges.h"
#include "tests/support/race_count_cases.h"

namespace {

using namespace velora::platform;
using lan_test::context;
using lan_test::started;
using lan_test::u32;
namespace tg = velora::test_support;

constexpr u32 kObj = 0x700000;       // an object in the private data image
constexpr u32 kSession = 0x701000;   // a session record
constexpr u32 kPtrs = 0x702000;      // pointers and records for the counter row

struct Put {
    u32 address;
    u32 width;  // 1, 2 or 4
    u32 value;
};

void put(PcRaceMemory& m, const Put& p) {
    if (p.width == 1) m.put8(p.address, static_cast<std::uint8_t>(p.value));
    if (p.width == 2) m.put16(p.address, static_cast<std::uint16_t>(p.value));
    if (p.width == 4) m.put32(p.address, p.value);
}
u32 get(const PcRaceMemory& m, const Put& p) {
    if (p.width == 1) return m.u8(p.address);
    if (p.width == 2) return m.u16(p.address);
    return m.u32(p.address);
}

// Where a ruling parts the translation's answer from the row's: its own
// answer, or none (a routine without a result, whose EAX nobody reads).
struct Ruled {
    bool differs = false;
    bool answers = true;
    u32 eax = 0;
};
constexpr Ruled translated_answers(u32 eax) { return {true, true, eax}; }
constexpr Ruled translated_answers_nothing() { return {true, false, 0}; }

struct Row {
    u32 address;
    u32 self;
    std::vector<u32> args;
    std::vector<Put> before;
    u32 eax;
    std::vector<Put> after;
    Ruled translated = {};
};

// Every row answered in the dispatch and the three forwards.
TEST(LanRunner, RowsAnsweredInTheDispatch) {
    lan::State& s = started();
    const std::vector<Row> rows = {
        {0x440DF0, kObj, {9}, {}, 9, {{kObj + 4, 4, 9}}},
        {0x4474E0, kObj, {10}, {{kObj + 41, 1, 0x04}}, 1, {}},
        {0x4474E0, kObj, {11}, {{kObj + 41, 1, 0x04}}, 0, {}},
        // The chain: the object's first link, then the lobby listener whose
        // word +4 is 1; it counts only while the session byte +5 is set.
        {0x453CA0, kObj, {}, {{kObj + 5, 1, 0}, {kObj + 12, 4, kObj + 0x200}, {kObj + 0x204, 4, 0}, {kObj + 0x210, 4, 0x830BEC}, {0x830BEC + 4, 4, 1}, {0x830BEC + 16, 4, 0}}, 0, {}},
        {0x453CA0, kObj, {}, {{kObj + 5, 1, 1}}, 1, {}},
        {0x453CA0, kObj, {}, {{kObj + 12, 4, 0}}, 0, {}},
        {0x4541F0, kObj, {1, 2}, {}, 0, {}},  // forwards to 0x4F5270, not built yet: 0
        {0x454220, 0, {0x1FF}, {}, 0x1FF, {{0x7D68D4, 1, 0xFF}}},
        {0x454230, 0, {}, {{0x7D68D4, 1, 0x42}}, 0x42, {}},
        {0x455AD0, 0, {}, {{0x7DD138, 1, 3}}, 3, {}},
        {0x455D30, 0, {17}, {}, 17, {{0x7F1938, 4, 17}}},
        {0x455D40, 0, {}, {{0x7F1938, 4, 21}}, 21, {}},
        {0x456CE0, 0, {}, {{0x7DE418, 4, 5}}, 0, {{0x7DE418, 4, 0}}},
        {0x4591C0, 0, {2}, {{0x7D68AC, 4, 0}, {0x7DE418 + 216 + 14, 1, 3}}, 0, {}},
        {0x4591C0, 0, {2}, {{0x7D68AC, 4, kSession}, {0x7DE418 + 216 + 14, 1, 0}}, 1, {}},
        {0x4591C0, 0, {2}, {{0x7DE418 + 216 + 14, 1, 12}}, 8, {}},
        {0x4591C0, 0, {2}, {{0x7DE418 + 216 + 14, 1, 3}}, 3, {}},
        {0x4591F0, 0, {1}, {{0x7DE418 + 108 + 13, 1, 0x77}}, 0x77, {}},
        {0x4591F0, 0, {1}, {{0x7D68AC, 4, 0}}, 0, {}},
        {0x47F110, kObj, {4}, {}, 0, {}},
        {0x48B130, 0, {}, {{0x655B59, 1, 9}}, 0, {{0x655B59, 1, 0}}},  // no argument: 0
        {0x48B130, 0, {5}, {}, 5, {{0x655B59, 1, 5}}},
        {0x48B140, 0, {}, {{0x655B59, 1, 6}}, 6, {}},
        {0x48B150, 0, {7}, {}, 7, {{0x655B5A, 1, 7}}},
        {0x48B160, 0, {}, {{0x655B5A, 1, 8}}, 8, {}},
        {0x48B170, 0, {2}, {}, 2, {{0x830374, 1, 2}}},
        {0x48B180, 0, {}, {{0x830374, 1, 3}}, 3, {}},
        {0x48B190, 0, {4}, {}, 4, {{0x83036D, 1, 4}}},
        {0x48B1D0, 0, {5}, {}, 5, {{0x830364, 1, 5}}},
        {0x48B1E0, 0, {}, {{0x830364, 1, 6}}, 6, {}},
        {0x48C360, kObj, {}, {{kObj, 4, 0xABCD}}, 0xABCD, {}},
        {0x48CA30, kObj, {}, {{kObj + 52, 1, 1}, {kObj + 65, 1, 1}, {kObj + 66, 1, 1}}, 0, {{kObj + 52, 1, 0}, {kObj + 65, 1, 0}, {kObj + 66, 1, 0}}},
        {0x48CA90, kObj, {}, {{kObj + 54, 2, 30}}, 0xFFFFFFF9, {}},
        {0x48CA90, kObj, {}, {{kObj + 54, 2, 0xFFFF}}, static_cast<u32>(-38), {}},
        {0x48E250, kObj, {4}, {}, 0, {{kObj + 32, 4, 4}}},
        {0x48E260, kObj, {4, 5}, {}, 0, {{kObj + 36, 4, 4}, {kObj + 40, 4, 5}}},
        {0x48E280, kObj, {4, 5}, {}, 0, {{kObj + 1116, 4, 4}, {kObj + 1120, 4, 5}}},
        {0x48E2A0, kObj, {6}, {}, 6, {{kObj + 44, 4, 6}}},
        {0x48E500, kObj, {}, {}, 0, {{kObj, 4, 0x5C18C8}}},
        {0x48E510, kObj, {1, 2}, {}, 0, {{kObj + 52, 4, 1}, {kObj + 56, 4, 2}}},
        {0x48E530, kObj, {3, 4}, {}, 0, {{kObj + 52, 4, 3}, {kObj + 56, 4, 4}}},
        {0x48E630, kObj, {}, {{kObj, 4, 0}}, 0, {{kObj, 4, 0x5C18C8}}},
        {0x48EE60, kObj, {}, {{kObj + 76, 1, 1}}, 0, {{kObj + 76, 1, 0}}},
        {0x48EF40, kObj, {9}, {}, 9, {{kObj + 1108, 4, 9}}},
        {0x491890, kObj, {}, {{kObj + 16, 4, 1}, {kObj + 8, 4, 1}}, 0, {{kObj + 16, 4, 0}, {kObj + 8, 4, 0}}},
        {0x494410, kObj, {}, {{0x98A6FC, 4, 0}}, 0, {}},
        {0x495930, 0, {5}, {}, 0, {}},  // no race data attached
        {0x49A650, kObj, {}, {}, 0, {}},
        {0x49B450, 0, {3}, {}, 3, {{0x8369C0, 4, 3}}},
        {0x4ED880, kObj, {3}, {}, 0, {{kObj + 28, 4, 3}}},
        {0x4ED8A0, kObj, {3, 4}, {}, 0, {{kObj + 32, 4, 3}, {kObj + 36, 4, 4}}},
        {0x4ED8C0, kObj, {3}, {}, 3, {{kObj + 40, 4, 3}}},
        {0x4EDCC0, kObj, {3, 4}, {}, 0, {{kObj + 4, 4, 3}, {kObj + 8, 4, 4}}},
        {0x4EDCE0, kObj, {3}, {}, 3, {{kObj + 20, 4, 3}}},
        {0x4EDDA0, kObj, {3}, {}, 3, {{kObj + 136, 4, 3}}},
        // Forwards to the UI resource reset at this + 1224 (the frontend's body).
        {0x4EE380, kObj, {}, {{kObj + 1224 + 8, 4, 0xFFFFFFFF}}, 0, {}},
        {0x4F1CE0, kObj, {5}, {}, 5, {{kObj, 4, 5}}},
        {0x4F1F00, kObj, {}, {{kObj + 160, 4, 8}}, 8, {}},
        {0x4F4580, kObj, {}, {}, 0, {{kObj + 660, 4, 0x80000000}}},
        {0x4F4680, 0, {kPtrs, kPtrs + 4}, {{kPtrs, 4, kPtrs + 16}, {kPtrs + 4, 4, kPtrs + 32}, {kPtrs + 16, 2, 3}, {kPtrs + 32, 2, 5}}, static_cast<u32>(-2), {}},
        {0x4F4680, 0, {kPtrs + 4, kPtrs}, {}, 2, {}},
        {0x4F5380, 0, {}, {{0x850B1C, 4, 77}}, 77, {}},
        {0x4F5390, 0, {}, {{0x7D68AC, 4, kSession}, {kSession + 20, 4, 12}}, 12, {}},
        {0x4F53A0, 0, {}, {{0x850B10, 4, 1}}, 1, {}},
        {0x4F53A0, 0, {}, {{0x850B10, 4, 2}}, 0, {}},
        {0x4F53B0, 0, {}, {{0x850B04, 1, 0}}, 0, {}},
        // The row answers whether the versus flag is set; the translation
        // gives the flag byte itself in AL (its callers test it against 0).
        {0x4F53B0, 0, {}, {{0x850B04, 1, 7}}, 1, {}, translated_answers(7)},
        // The pose block's ten words cleared, the word after them kept.
        {0x4F6250, 0, {kObj}, {{kObj, 4, 1}, {kObj + 36, 4, 1}, {kObj + 40, 4, 1}}, 0,
         {{kObj, 4, 0}, {kObj + 4, 4, 0}, {kObj + 8, 4, 0}, {kObj + 12, 4, 0}, {kObj + 16, 4, 0}, {kObj + 20, 4, 0},
          {kObj + 24, 4, 0}, {kObj + 28, 4, 0}, {kObj + 32, 4, 0}, {kObj + 36, 4, 0}, {kObj + 40, 4, 1}}},
        {0x51F560, kObj, {}, {{kObj + 48, 2, 0x0101}}, kObj, {{kObj + 48, 2, 0}}},
        // The release's row answers the bar; its translation has no result.
        {0x51F570, kObj, {}, {{kObj + 48, 2, 0x0101}}, kObj, {{kObj + 48, 2, 0}}, translated_answers_nothing()},
        // The row answers the argument word, the translation its low byte in AL.
        {0x51F6A0, kObj, {0x1AB}, {}, 0x1AB, {{kObj + 49, 1, 0xAB}}, translated_answers(0xAB)},
        {0x523170, 0, {0x11}, {}, 0x11, {{0x85DE8C, 4, 0x11}}},
        {0x523180, 0, {0x12}, {}, 0x12, {{0x85DE90, 4, 0x12}}},
        {0x523190, 0, {0x13}, {}, 0x13, {{0x85DE94, 4, 0x13}}},
        {0x5231A0, 0, {0x14}, {}, 0x14, {{0x85DE98, 4, 0x14}}},
        {0x5231B0, 0, {0x15}, {}, 0x15, {{0x85DE9C, 4, 0x15}}},
        {0x5231C0, 0, {0x16}, {}, 0x16, {{0x85DEA0, 4, 0x16}}},
        // The release hook runs the routine in its word with the argument.
        {0x523200, 0, {0x44}, {{0x85DE90, 4, 0x49B450}}, 0x44, {{0x8369C0, 4, 0x44}}},
        {0x523200, 0, {0x45}, {{0x85DE90, 4, 0}}, 0, {{0x8369C0, 4, 0x44}}},
        {0x523D50, kObj, {}, {{kObj, 4, kPtrs + 8}, {kPtrs, 4, 99}}, 99, {}},
        {0x524CF0, kObj, {}, {}, 0, {{kObj, 4, 0xDEADBEEF}}},
        {0x524E00, kObj, {7}, {}, kObj, {{kObj, 4, 7}}},
        {0x534080, kObj, {}, {{kObj, 4, 1}, {kObj + 8, 4, 1}}, kObj, {{kObj, 4, 0}, {kObj + 4, 4, 0}, {kObj + 8, 4, 0}}},
        {0x534A20, kObj, {}, {}, kObj, {{kObj, 4, 0xFF00FF00}}},
        {0x535EF0, kObj, {}, {}, kObj + 4, {}},
        {0x564C90, kObj, {}, {{kObj + 8, 4, 31}}, 31, {}},
        {0x56EE70, kObj, {}, {{kObj + 20, 4, 32}}, 32, {}},
        {0x570AC0, kObj, {}, {}, kObj, {}},
    };
    const u32 hooks[3] = {s.memory.u32(0x85DE8C), s.memory.u32(0x85DE90), s.memory.u32(0x85DE94)};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.address << " this " << row.self);
        for (const Put& p : row.before) put(s.memory, p);
        // The row's words and nothing else: a word that already held its
        // value shows no write, and is checked below.
        tg::GuestWrites writes;
        for (const Put& p : row.after) {
            if (get(s.memory, p) == p.value) continue;
            if (p.width == 1) writes.u8(p.address, static_cast<std::uint8_t>(p.value));
            if (p.width == 2) writes.u16(p.address, static_cast<std::uint16_t>(p.value));
            if (p.width == 4) writes.u32(p.address, p.value);
        }
        const auto diff = tg::GuestDiff::writable(s.memory);
        const auto [ran, eax] = lan_test::invoke(row.address, row.self, row.args);
        EXPECT_TRUE(diff.wrote(writes));
        ASSERT_TRUE(ran) << native_network_stats().last_fault;
        if (!lan_test::runs_translated(row.address) || !row.translated.differs) {
            EXPECT_EQ(eax, row.eax);
        } else if (row.translated.answers) {
            EXPECT_EQ(eax, row.translated.eax);
        }
        for (const Put& p : row.after) EXPECT_EQ(get(s.memory, p), p.value) << std::hex << p.address;
    }
    for (u32 i = 0; i < 3; ++i) s.memory.put32(0x85DE8C + 4 * i, hooks[i]);
    EXPECT_EQ(native_network_stats().faults, 0u);
}

// The runtime reaches the module through its entry table: the game loop's
// tick, and with no object of its own (self 0) a word read, a routine run
// with its answer, and a refused one answered false.
TEST(LanRunner, TheRuntimesEntriesReachTheModule) {
    lan::State& s = started();
    const NativeModuleEntries& e = native_module_entries();
    ASSERT_NE(e.network_tick_454670, nullptr);
    ASSERT_NE(e.network_u32, nullptr);
    ASSERT_NE(e.network_invoke, nullptr);
    const u32 ticks = native_network_stats().ticks;
    EXPECT_TRUE(e.network_tick_454670(context())) << native_network_stats().last_fault;
    EXPECT_EQ(native_network_stats().ticks, ticks + 1);
    s.memory.put32(0x7F1938, 21);
    EXPECT_EQ(e.network_u32(0x7F1938), 21u);
    const u32 arg = 17;
    u32 out = 0;
    {
        // The clock set and nothing else.
        const auto diff = tg::GuestDiff::writable(s.memory);
        EXPECT_TRUE(e.network_invoke(context(), 0x455D30, &arg, 1, out)) << native_network_stats().last_fault;
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(0x7F1938, 17)));
    }
    EXPECT_EQ(out, 17u);
    EXPECT_EQ(s.memory.u32(0x7F1938), 17u);
    {
        // Refused before it reads: nothing written.
        const auto diff = tg::GuestDiff::writable(s.memory);
        EXPECT_FALSE(e.network_invoke(context(), 0x48C360, nullptr, 0, out));  // reads its object at 0
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }
    EXPECT_EQ(out, 0u);
}

// The races of a case laid out as the game's race category holds them
// (0x836350: its index, keyed by the category name's hash, its data base of
// 68-byte race records and its state; 0x836370: the selector table), which
// the network set's race count reads.
void guest_race_category(lan::State& s, const RaceAssetPack& races, const std::array<u32, 40>& keys) {
    PcRaceMemory& m = s.memory;
    std::string name;
    for (u32 a = 0x5C1D6C; m.u8(a) != 0; ++a) name.push_back(static_cast<char>(m.u8(a)));
    const u32 index = s.heap->alloc(16), base = s.heap->alloc(0x40 + 68 * races.count);
    const u32 selectors = s.heap->alloc(8 * static_cast<u32>(keys.size()));
    for (u32 k = 0; k < keys.size(); ++k) m.put32(selectors + 8 * k, keys[k]);
    for (u32 i = 0; i < 68 * races.count; ++i) m.put8(base + 0x40 + i, races.bytes.at(races.records_offset + i));
    m.put32(index, velora::driving::runtime_category_hash_4f1260(name.c_str()));
    m.put32(index + 4, races.count);
    m.put32(index + 8, 0x40);
    m.put32(base, 1);
    m.put32(0x836350, index);
    m.put32(0x836354, base);
    m.put32(0x836358, 3);
    m.put32(0x836370, selectors);
}

// The race count over the frontend's race data, its selector table the
// menus' race keys, while the licence tables are not built (outside mode 32),
// and the same races as the guest's race category for the translation.
TEST(LanRunner, TheRaceCountOfEverySelectorCase) {
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    lan::map_state(c, s);
    c.frontend.event.progress = LicenseProgressTables{};
    const auto keys = velora::test_support::race_count_keys();
    const RaceAssignmentPack assignment{{keys.begin(), keys.end()}, static_cast<u32>(keys.size())};
    for (const auto& row : velora::test_support::kRaceCountCases) {
        if (row.state != 3) continue;  // the network row has no category state of its own
        SCOPED_TRACE(row.name);
        const RaceAssetPack races = velora::test_support::race_count_pack(row);
        c.frontend.race_pack = row.loaded ? &races : nullptr;
        c.frontend.assignment_pack = row.selector ? &assignment : nullptr;
        const bool guest = row.guest && row.loaded && row.selector && row.index < keys.size();
        std::pair<bool, u32> answer;
        if (guest) guest_race_category(s, races, keys);
        // A count reads the races and writes nothing.
        const auto diff = tg::GuestDiff::writable(s.memory);
        if (guest) {
            answer = lan_test::invoke(0x495930, 0, {row.index});
        } else {
            // The game trusts its selector index and its race data: a case
            // its race category cannot hold is the native row's alone.
            answer.second = 0xCDCDCDCD;
            answer.first = lan::network_native_row(c, s, 0x495930, 0, &row.index, 1, answer.second);
        }
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
        c.frontend.race_pack = nullptr;
        c.frontend.assignment_pack = nullptr;
        s.memory.put32(0x836358, 0);
        ASSERT_TRUE(answer.first) << native_network_stats().last_fault;
        EXPECT_EQ(answer.second, row.count);
    }
    EXPECT_EQ(native_network_stats().faults, 0u);
}

// Rows whose rewrites are built elsewhere: each answers natively, writes
// nothing and gives its fixed answer (0, 1, this, or a fixed address).
constexpr u32 kZero = 0, kOne = 1, kThis = 0xA5A5A5A0;
struct StandIn {
    u32 address;
    const char* rewrite;
    u32 answer;
};
const StandIn kStandIns[] = {
#include "dispatch_rows.inc"
};

TEST(LanRunner, RowsWaitingForTheirRewrites) {
    NativeRuntimeContext& c = context();
    testing::internal::CaptureStderr();
    lan::State& s = started();
    lan::map_state(c, s);
    const auto diff = tg::GuestDiff::writable(s.memory);
    const u32 args[3] = {0xE000000, 1, 2};
    // The rows themselves, whatever VLR_NET_TR says: a stand-in is the
    // dispatch's own answer, with no translation beside it.
    for (const StandIn& row : kStandIns) {
        u32 result = 0xCDCDCDCD;
        ASSERT_TRUE(lan::network_native_row(c, s, row.address, 0xA5A5A5A0, args, 3, result)) << std::hex << row.address;
        EXPECT_EQ(result, row.answer) << std::hex << row.address;
    }
    const std::string err = testing::internal::GetCapturedStderr();
    for (const StandIn& row : kStandIns) {
        const std::string line = std::string("[service] hole: ") + row.rewrite + " has no native rewrite";
        EXPECT_NE(err.find(line), std::string::npos) << line;
    }
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    // Of the dispatch's first 448 addresses, 75 and 33 answer in place, and
    // 99 rows of the session, service, lobby and library base, 72 of the
    // widgets and the race setup record and 79 of the LAN race are built
    // (0x454B00, 0x4946E0, 0x48FD90, 0x454240 and the race end's goal calls
    // joined the dispatch with them; the goal's own row waits), 35 of the
    // network screen base, the setup choices and the host list, 36 of the
    // rooms, 14 of the wait and error screens and the 4 licence grades.
    EXPECT_EQ(std::size(kStandIns) + 75 + 33 + 99 + 72 + 79 + 35 + 36 + 14 + 4, 448u);
    // Addresses beside the rows go on to translation.
    for (u32 address : {0x401000u, 0x4F5271u, 0x454671u, 0x433270u, 0x4545D0u, 0x580CB0u}) {
        u32 result = 7;
        EXPECT_FALSE(lan::network_native_row(c, s, address, 0, args, 3, result)) << std::hex << address;
    }
}

// A listener chain that loops back on itself in guest memory is a fault,
// not a host that never returns: the row and its translation bound the walk
// alike.
TEST(LanRunner, ALoopingListenerChainIsRefused) {
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    lan::map_state(c, s);
    s.memory.put32(kObj + 12, kObj + 0x200);
    s.memory.put32(kObj + 0x204, 0);
    s.memory.put32(kObj + 0x210, kObj + 0x200);  // its next link is itself
    const auto diff = tg::GuestDiff::writable(s.memory);
    try {
        lan::run(c, 0x453CA0, kObj, {});
        FAIL() << "the walk returned";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(diff.wrote(tg::GuestWrites())) << "a refused count writes nothing";
        // Each twin refuses with its own text: the row with the module's, the
        // translation with the one every bounded guest walk gives.
        EXPECT_STREQ(e.what(), lan_test::runs_translated(0x453CA0)
                                   ? "translated code at 453CA0: chain holds more nodes than its count"
                                   : "network: listener chain does not end");
    }
}

// The listeners' reset over chains of listeners whose reset (slot 1) clears
// their event record: a chain that ends is reset in its order; one that meets
// itself is refused before any listener is reset, by the row and by its
// translation alike.
TEST(LanRunner, AListenerResetRefusesALoopBeforeAnyReset) {
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    lan::map_state(c, s);
    constexpr u32 kTable = kObj + 0x400, kEnd = 0xFFFFFFFF;
    struct Case {
        const char* what;
        std::vector<u32> next;  // the listener each one links to, or kEnd
        bool refused;
    };
    const Case cases[] = {
        {"three listeners, each reset in chain order", {1, 2, kEnd}, false},
        {"a listener whose link is itself", {0}, true},
        {"two listeners linked back to the first", {1, 0}, true},
        {"a loop after the first listener", {1, 2, 1}, true},
    };
    const auto listener = [](u32 i) { return kObj + 0x200 + 0x40 * i; };
    s.memory.put32(kTable + 4, 0x48F900);
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        s.memory.put32(kObj + 12, listener(0));
        for (u32 i = 0; i < t.next.size(); ++i) {
            const u32 at = listener(i);
            s.memory.put32(at, kTable);
            s.memory.put32(at + 4, 7);
            s.memory.put32(at + 8, 9);
            s.memory.put32(at + 12, 5);
            s.memory.put32(at + 16, t.next[i] == kEnd ? 0 : listener(t.next[i]));
        }
        // Each listener's event record reset (0, 0, -1), its link kept; a
        // refused chain writes nothing at all.
        tg::GuestWrites writes;
        if (!t.refused)
            for (u32 i = 0; i < t.next.size(); ++i)
                writes.u32(listener(i) + 4, 0).u32(listener(i) + 8, 0).u32(listener(i) + 12, 0xFFFFFFFF);
        const auto diff = tg::GuestDiff::writable(s.memory);
        std::string error = "<no exception>";
        try {
            lan::run(c, 0x453C40, kObj, {});
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_TRUE(diff.wrote(writes));
        EXPECT_EQ(error, !t.refused                           ? "<no exception>"
                         : lan_test::runs_translated(0x453C40) ? "translated code at 453C40: chain holds more nodes than its count"
                                                               : "network: listener chain does not end");
        for (u32 i = 0; i < t.next.size(); ++i) {
            const u32 at = listener(i);
            const std::array<u32, 3> record = {s.memory.u32(at + 4), s.memory.u32(at + 8), s.memory.u32(at + 12)};
            EXPECT_EQ(record, t.refused ? (std::array<u32, 3>{7, 9, 5}) : (std::array<u32, 3>{0, 0, 0xFFFFFFFF}))
                << "listener " << i;
            EXPECT_EQ(s.memory.u32(at + 16), t.next[i] == kEnd ? 0 : listener(t.next[i])) << "listener " << i;
        }
    }
    s.memory.put32(kObj + 12, 0);
}

TEST(LanRunner, AWaitingRowReportsItsRewriteOnce) {
    started();
    testing::internal::CaptureStderr();
    const auto first = lan_test::invoke(0x457840, 0x1234);
    const auto second = lan_test::invoke(0x457840, 0x5678);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(first, std::make_pair(true, 0u));
    EXPECT_EQ(second, std::make_pair(true, 0u));
    const std::string line = "[service] hole: N::goal_457840 has no native rewrite";
    ASSERT_NE(err.find(line), std::string::npos) << err;
    EXPECT_EQ(err.find(line, err.find(line) + 1), std::string::npos) << err;
}

TEST(LanRunner, BypassList) {
    struct Case {
        const char* text;
        std::vector<u32> list;
    };
    const Case cases[] = {
        {nullptr, {}},
        {"", {}},
        {"all", {0xFFFFFFFF}},
        {"4f4ed0,4F4D80", {0x4F4ED0, 0x4F4D80}},
        {"0x4f4ed0,0X4F4D80", {0x4F4ED0, 0x4F4D80}},
        {"  4f4ed0;4f4d80;", {0x4F4ED0, 0x4F4D80}},
        {"4f4ed0,,4f4d80", {0x4F4ED0, 0, 0x4F4D80}},
        {"z", {0}},
        {"allx", {0xA, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(lan::parse_bypass(c.text), c.list) << (c.text ? c.text : "(unset)");
}

TEST(LanChild, BypassSendsListedRowsToTranslation) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    const u32 args[1] = {5};
    u32 result = 0;
    EXPECT_FALSE(lan::network_native(c, s, 0x4F4ED0, 0, args, 1, result));
    EXPECT_FALSE(lan::network_native(c, s, 0x4F4D80, 0, args, 1, result));
    EXPECT_TRUE(lan::network_native(c, s, 0x4F4B90, 0x7D6958, args, 1, result));
    EXPECT_TRUE(lan::network_native(c, s, 0x48B140, 0, args, 1, result));
}
TEST(LanChild, AllSendsEveryRowToTranslation) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    lan_test::with_image();
    NativeRuntimeContext& c = context();
    // What the set lacks (the start-up and the tick routine) runs natively;
    // the rows stay refused to the native callers that ask for them.
    EXPECT_TRUE(native_network_tick_454670(c));
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
    lan::State& s = lan::state(context());
    // A second core set-up runs translated and logs; the log call, which the
    // set lacks, is answered by its native row although `all` is set.
    EXPECT_EQ(s.memory.u8(0x85DEB4), 1u);
    EXPECT_NO_THROW(lan::run(c, 0x525340, 0, {1}));
    EXPECT_NE(s.memory.u32(0x85DEA8), 0u);
    u32 result = 0;
    for (u32 address : {0x48B140u, 0x570AC0u, 0x4F4ED0u, 0x441690u}) {
        EXPECT_FALSE(lan::network_native(c, s, address, 0, nullptr, 0, result)) << std::hex << address;
    }
}
TEST(LanFresh, Bypass) {
    auto r = lan_test::child("LanChild.BypassSendsListedRowsToTranslation", {"VLR_NET_TR=4f4ed0,0x4F4D80"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    r = lan_test::child("LanChild.AllSendsEveryRowToTranslation", {"VLR_NET_TR=all"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// Faults: each counted with its text; after the eighth the module is spent
// and every entry point answers 0 at once; the accessors go on working.
TEST(LanChild, FaultsThenSilence) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    lan::State& s = started();
    NativeNetworkStats& stats = native_network_stats();
    EXPECT_EQ(lan_test::invoke(0x48C360, 0x20000000), std::make_pair(false, 0u));
    EXPECT_EQ(stats.faults, 1u);
    EXPECT_EQ(stats.last_fault, "48C360: unmapped PC address 20000000");
    // With the library holder in place 0x494410 runs translated, and the set
    // has no routine there.
    s.memory.put32(0x98A6FC, 1);
    EXPECT_FALSE(lan_test::invoke(0x494410, 0x83612C).first);
    EXPECT_EQ(stats.faults, 2u);
    EXPECT_EQ(stats.last_fault.rfind("494410: ", 0), 0u) << stats.last_fault;
    s.memory.put32(0x98A6FC, 0);
    // A write into the read-only window.
    EXPECT_FALSE(lan_test::invoke(0x4F1CE0, 0x799C28, {1}).first);
    EXPECT_EQ(stats.last_fault.rfind("4F1CE0: ", 0), 0u) << stats.last_fault;
    EXPECT_NE(stats.last_fault.find("read-only"), std::string::npos) << stats.last_fault;
    EXPECT_EQ(s.depth, 0u);
    for (u32 i = 3; i < 8; ++i) EXPECT_FALSE(lan_test::invoke(0x48C360, 0x30000000 + i).first);
    EXPECT_EQ(stats.faults, 8u);
    EXPECT_EQ(stats.last_fault, "48C360: unmapped PC address 30000007");
    // Spent: nothing runs, nothing more is counted.
    EXPECT_FALSE(lan_test::invoke(0x48B140, 0).first);
    EXPECT_FALSE(lan_test::invoke(0x48C360, 0x20000000).first);
    EXPECT_EQ(stats.faults, 8u);
    EXPECT_EQ(stats.last_fault, "48C360: unmapped PC address 30000007");
    EXPECT_FALSE(native_network_tick_454670(context()));
    EXPECT_EQ(stats.ticks, 1u);
    EXPECT_FALSE(native_network_mapped());
    EXPECT_EQ(native_network_screen_create(context(), 0x441690), 0u);
    native_network_put32(0x700000, 0x99);
    EXPECT_EQ(native_network_u32(0x700000), 0x99u);
}
TEST(LanFresh, FaultsThenSilence) {
    const auto r = lan_test::child("LanChild.FaultsThenSilence", {"VLR_NET_DEBUG=1"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("[net] 48C360: unmapped PC address 20000000\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("[net] 48C360: unmapped PC address 30000007\n"), std::string::npos) << r.output;
    // Nothing is printed for calls refused after the eighth fault.
    EXPECT_EQ(r.output.find("[net] 48C360: unmapped PC address 20000000\n",
                            r.output.find("[net] 48C360: unmapped PC address 20000000\n") + 1),
              std::string::npos)
        << r.output;
}

// Without VLR_NET_DEBUG nothing is printed for a fault.
TEST(LanChild, QuietFault) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    started();
    EXPECT_FALSE(lan_test::invoke(0x48C360, 0x20000000).first);
}
TEST(LanFresh, QuietFault) {
    const auto r = lan_test::child("LanChild.QuietFault");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output.find("[net]"), std::string::npos) << r.output;
}

}  // namespace

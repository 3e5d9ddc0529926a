// The LAN differential rigs' refusal of a state a ruling names as no
// caller's where a body walks with no bound of its own: the rig decides from
// the ruling before it runs either twin, so that the fuzz targets compare in
// moments what they would otherwise wait on for hours.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "support/lan_race_twin_rig.h"
#include "support/lan_twin_rulings.h"
#include "support/network_twin_cases.h"
#include "support/twin_diff_rig.h"
#include "translated/network/lan_race_entry_cases.h"

namespace {

using velora::test_support::TwinBytes;
using velora::test_support::TwinCase;
using velora::test_support::TwinDiffRig;
using velora::test_support::twin;

// A mission stage's score (0x4E9FD0) reads its category count at 0x5CE954
// plus four times the position, fifteen positions of the table: a position
// past them whose count word lies in the scratch block, holding the most a
// word holds, which the translation would loop on some four thousand
// million times; and a position in the table, which both twins run and
// agree on.
TEST(TwinDiffRig, RunsNeitherTwinOverAStagePastTheTable) {
    TwinDiffRig rig;
    constexpr std::uint32_t kCounts = 0x5CE954, kCountAt = 0x40;
    const std::uint32_t past = (rig.base() + kCountAt - kCounts) / 4;
    ASSERT_EQ(kCounts + 4 * past, rig.base() + kCountAt) << "the count word is the scratch block's";
    struct Case {
        const char* name;
        std::uint32_t position;
        bool run;
    };
    for (const Case& c : {Case{"the table's last position", 14, true}, Case{"the first past it", 15, false},
                          Case{"a count word of the scratch block", past, false}}) {
        SCOPED_TRACE(c.name);
        TwinCase stage{"a stage score", 0x4E9FD0, 0, {c.position, 12, 0}, {}, {}, 0, 0xFFFFFFFF, 0, {}};
        stage.placed.push_back(TwinBytes::words(twin(kCountAt), {0xFFFFFFFFu}));
        const std::uint32_t words[] = {c.position, 12, 0};
        const bool ruled = (velora::test_support::lan_twin_ruled({0x4E9FD0, 0, words, 3, nullptr}) &
                            velora::test_support::kTwinRuledUnrun) != 0;
        EXPECT_EQ(ruled, !c.run);
        const std::size_t before = rig.unrun();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(rig.compare(stage, rig.lay(stage, nullptr, 0)), "");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(rig.unrun() - before, c.run ? 0u : 1u);
    }
}

// The names' marks (0x490810) over the LAN mode's flags, no name slot left
// unmarked and a guest with an unmarked entry: with the session the rig
// compares both twins and they agree; without one (a state the network
// update never calls it in) the native row walks no one and the
// translation faults on the session's count as the game would, a
// difference only the ruling lets through.
TEST(TwinDiffRig, ComparesTheNamesMarksWithASessionAndRulesThemWithout) {
    TwinDiffRig rig;
    const std::uint32_t session = twin(0x1000), own = twin(0x1C00), host = twin(0x1E00), guest = twin(0);
    for (const bool with_session : {true, false}) {
        SCOPED_TRACE(with_session ? "a session" : "no session");
        TwinCase names{"the names' marks", 0x490810, 0, {}, {}, {}, 0, 0, 0, {}};
        names.placed = {TwinBytes::words(0x659944, {1}), TwinBytes::words(0x7DD130, {0}),
                        TwinBytes::words(0x7D68AC, {with_session ? session : 0u}),
                        TwinBytes::words(session + 20, {3, own, host, guest}), TwinBytes::words(session + 88, {own, host}),
                        TwinBytes::words(guest + 8, {6}), TwinBytes::words(guest + 24, {1})};
        EXPECT_EQ(rig.compare(names, rig.lay(names, nullptr, 0)), "");
        // The ruling holds on the session word alone.
        std::array<std::uint8_t, 4> word{};
        for (int k = 0; k < 4; ++k) word[k] = static_cast<std::uint8_t>((with_session ? 0x0E001280u : 0u) >> (8 * k));
        velora::platform::PcRaceMemory m;
        m.map(0x7D68AC, word.data(), word.size());
        EXPECT_EQ(velora::test_support::lan_twin_ruled({0x490810, 0, nullptr, 0, &m}),
                  with_session ? 0u : velora::test_support::kTwinRuledRefusal);
    }
}

// The race rig with the bytes the rulings name over a case as laid.
struct NamingRig : velora::test_support::LanRaceTwinRig {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> named(const TwinCase& c, const Laid& l) {
        namespace lan = velora::platform::lan;
        lan::map_state(*context_, lan::state(*context_));
        place_bytes(l.placed, l.scratch);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        velora::test_support::lan_twin_ruled_bytes({c.routine, l.self, l.args.data(), 0, &memory()},
                                                   [&](std::uint32_t at, std::uint32_t n) { out.push_back({at, n}); });
        Outcome spent;
        restore_module(spent);
        return out;
    }
};

// The lost players' drop over a count word past the table's eight entries
// (no caller's: the table's builder counts six at most). The translation
// walks the count as the game does, and the memory after the table is the
// module's data image, mapped far on: each entry it finds joined, however
// far in, loses its joined byte and posts the lost notice, whose text is
// copied into the module's text ring; the native row stops at the eighth.
// A ninth entry joined, and a far count whose walk reaches the service's
// ready byte as an entry's joined byte (3,129 entries in), are ruled on
// those bytes and compared on every other; the table's own count is
// compared whole.
TEST(TwinDiffRig, RulesTheDropsWalkPastTheEighthEntryOnTheBytesItReaches) {
    namespace cases = velora::test::lan_race_entry_cases;
    NamingRig rig;
    const auto all = cases::cases();
    const auto found = std::find_if(all.begin(), all.end(), [](const TwinCase& c) {
        return c.routine == 0x459F60 && std::strcmp(c.name, "a peer in state 4 counts") == 0;
    });
    ASSERT_NE(found, all.end());
    constexpr std::uint32_t kReady = 0x830C30, kRing = 0xEF80000;
    const std::uint32_t far = (kReady - 8 - (cases::kTable + 4)) / 108;
    ASSERT_EQ(cases::entry(far) + 8, kReady) << "the ready byte is an entry's joined byte";
    struct Row {
        const char* name;
        std::uint32_t count;
        std::vector<TwinBytes> joined;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> named;
    };
    const Row rows[] = {
        {"the table's own count", 2, {}, {}},
        {"a ninth entry joined", 9, {TwinBytes::raw(cases::entry(8) + 8, {1})}, {{cases::entry(8) + 8, 1}, {kRing, 16384}}},
        {"a far count reaching the ready byte", far + 1, {TwinBytes::raw(kReady, {1})}, {{kReady, 1}, {kRing, 16384}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TwinCase drop = *found;
        drop.placed.push_back(TwinBytes::words(cases::kTable, {r.count}));
        for (const TwinBytes& b : r.joined) drop.placed.push_back(b);
        const auto laid = rig.lay(drop, nullptr, 0);
        const auto named = rig.named(drop, laid);
        for (const auto& bytes : r.named)
            EXPECT_EQ(std::count(named.begin(), named.end(), bytes), 1) << std::hex << bytes.first;
        if (r.named.empty()) {
            EXPECT_TRUE(named.empty());
        }
        EXPECT_EQ(rig.compare(drop, laid), "");
    }
}

}  // namespace

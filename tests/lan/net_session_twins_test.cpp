// The bulk set's and the network set's race-control reset, network
// start-up and name check beside lan/'s rows on the network module's own
// map: the same bytes from the same start. The bulk set's calls out go
// where the network set's go (the module's call service: its rows, the
// guest C runtime), so a run over the network set is what VLR_NET_TR=all
// runs: what the set holds translated, every other address native.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bridge/translated_bridge.h"
#include "lan/lan_state.h"
#include "lan/lan_widgets.h"
#include "lan_rig.h"
#include "support/guest_ranges.h"
#include "translated/bulk/bulk_set.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace velora::platform;
using lan_test::started;
using u32 = std::uint32_t;

constexpr u32 kBlockFirst = 0x7DE388, kBlockEnd = 0x7F1940;  // the race-control block, the poses within it

struct Twins {
    lan::State& s = started();
    PcRaceMemory& m = s.memory;
    TranslatedModule module;
    TranslatedModule network = lan::network_module(lan_test::context(), s);
    PcCallService service = [this](const PcRaceCall& c) -> u32 { return lan::network_external(lan_test::context(), s, c); };

    Twins() {
        lan::map_state(lan_test::context(), s);
        module.functions = bulk_functions;
        module.pops = bulk_pops_table();
        module.tib = lan::kThreadBlock;
    }
    u32 bulk(u32 address) {
        TranslatedRegisters registers;
        return translated_call_list(m, service, module, address, registers, {});
    }
    u32 net(u32 address, u32 ecx = 0, std::vector<u32> args = {}) {
        TranslatedRegisters registers;
        registers.ecx = ecx;
        return translated_call_list(m, service, network, address, registers, {args.data(), args.size()});
    }
    std::vector<std::uint8_t> bytes(u32 first, u32 end) const {
        std::vector<std::uint8_t> out;
        for (u32 a = first; a < end; ++a) out.push_back(m.u8(a));
        return out;
    }
    void put(u32 first, const std::vector<std::uint8_t>& b) {
        for (u32 i = 0; i < b.size(); ++i) m.put8(first + i, b[i]);
    }
    std::string text(u32 a) const {
        std::string out;
        while (m.u8(a) != 0) out.push_back(static_cast<char>(m.u8(a++)));
        return out;
    }
};

TEST(NetSessionTwins, RaceResetLeavesTheNativeBytes) {
    Twins t;
    lan::N n{lan_test::context(), t.s};
    const u32 session = t.s.heap->alloc(256), starts = t.s.heap->alloc(8 * 32);
    for (u32 i = 0; i < 256; ++i) t.m.put8(session + i, 0);
    for (u32 i = 0; i < 8; ++i) t.m.put32(starts + 32 * i, 0x100 + i);
    t.m.put32(lan::kSessionWord, session);
    t.m.put32(0x850B1C, starts);
    // No players: no session current at all, and the reset runs the same.
    for (const u32 players : {0u, 2u, 3u, 7u}) {
        SCOPED_TRACE(players);
        t.m.put32(lan::kSessionWord, players == 0 ? 0 : session);
        t.m.put32(session + 20, players);
        for (u32 a = kBlockFirst; a < kBlockEnd; ++a) t.m.put8(a, static_cast<std::uint8_t>(a * 7));
        const auto before = t.bytes(kBlockFirst, kBlockEnd);
        const auto diff = test_support::GuestDiff::writable(t.m);
        n.race_reset_459210();
        // The native reset writes within the race-control block alone (the
        // translations below leave its bytes as it does).
        u32 outside = 0;
        for (const auto& [at, v] : diff.changed())
            if (at < kBlockFirst || at >= kBlockEnd) ++outside;
        EXPECT_EQ(outside, 0u);
        const auto native = t.bytes(kBlockFirst, kBlockEnd);
        for (const bool over_network : {false, true}) {
            SCOPED_TRACE(over_network ? "network set" : "bulk set");
            t.put(kBlockFirst, before);
            if (over_network)
                t.net(0x459210);
            else
                t.bulk(0x459210);
            const auto translated = t.bytes(kBlockFirst, kBlockEnd);
            EXPECT_TRUE(translated == native);
            for (u32 a = kBlockFirst, i = 0; a < kBlockEnd && i < native.size(); ++a, ++i)
                if (translated[i] != native[i]) {
                    ADD_FAILURE() << std::hex << "first difference at " << a;
                    break;
                }
            EXPECT_EQ(t.m.u32(0x7EE010 + 4 * std::min(players, 6u)), 0u);
        }
    }
    // The player count without a session: 0 from both.
    t.m.put32(lan::kSessionWord, 0);
    EXPECT_EQ(t.bulk(0x4F5390), 0u);
    EXPECT_EQ(n.call(0x4F5390, {}), 0u);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

TEST(NetSessionTwins, StartUpAgainAsTheNativeRowDoes) {
    Twins t;
    lan::N n{lan_test::context(), t.s};
    // The module's first tick ran the start-up once; a second run by each
    // body adds one invalid address, refills the two names, keeps the client.
    const u32 d = 0x836100, client = t.m.u32(0x85DED0);
    ASSERT_NE(client, 0u);
    const u32 addresses = t.m.u32(d + 32);
    t.m.put32(0x7D68D8, 7);
    n.startup_45acb0();
    const struct {
        u32 names, addresses, client, lobby, step, event, seed;
        std::string first, second;
    } native{t.m.u32(d + 16), t.m.u32(d + 32), t.m.u32(0x85DED0), t.m.u32(0x7D68D8), t.m.u32(0x83612C + 20),
             t.m.u32(0x83612C + 4), t.m.u32(0x850B18), t.text(t.m.u32(t.m.u32(d + 8))),
             t.text(t.m.u32(t.m.u32(d + 8) + 4))};
    EXPECT_EQ(native.addresses, addresses + 1);
    // After each further run: one more invalid address, and everything else
    // as the native row left it.
    auto expect_as_native = [&](u32 more) {
        EXPECT_EQ(t.m.u32(d + 16), native.names);
        EXPECT_EQ(t.m.u32(d + 32), native.addresses + more);
        EXPECT_EQ(t.m.u32(t.m.u32(d + 24) + 4 * (native.addresses + more - 1)), 0xFF00FF00u);
        EXPECT_EQ(t.m.u32(0x85DED0), native.client);
        EXPECT_EQ(t.m.u32(0x7D68D8), native.lobby);
        EXPECT_EQ(t.m.u32(0x83612C + 20), native.step);
        EXPECT_EQ(t.m.u32(0x83612C + 4), native.event);
        EXPECT_EQ(t.m.u32(0x850B18), native.seed);
        EXPECT_EQ(t.text(t.m.u32(t.m.u32(d + 8))), native.first);
        EXPECT_EQ(t.text(t.m.u32(t.m.u32(d + 8) + 4)), native.second);
        EXPECT_EQ(t.m.u32(0x7DF34C), 0u);
    };
    t.m.put32(0x7D68D8, 7);
    t.m.put32(0x83612C + 20, 0);
    t.bulk(0x45ACB0);
    expect_as_native(1);
    // And over the network set: its element constructions and the
    // controller's start leave the set for the rows.
    t.m.put32(0x7D68D8, 7);
    t.m.put32(0x83612C + 20, 0);
    t.m.put32(0x7DF34C, 3);
    t.net(0x45ACB0);
    expect_as_native(2);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// The invalid address goes into its slot only when the slot's address is
// not 0, as the element construction has it: an address array whose data
// word and count put the next slot at 0 gets its count raised and nothing
// written, by each body alike.
TEST(NetSessionTwins, StartUpOverASlotAtZeroWritesNoAddress) {
    Twins t;
    lan::N n{lan_test::context(), t.s};
    const u32 d = 0x836100, array = d + 24;
    const u32 kept[3] = {t.m.u32(array), t.m.u32(array + 4), t.m.u32(array + 8)};
    const struct {
        u32 data, capacity, count;
    } rows[] = {{0, 0x110000, 0}, {0, 1, 0}, {0xFFFFFFFC, 5, 1}, {0xFFFFFFF8, 7, 2}};
    for (const auto& row : rows) {
        for (const int body : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << std::hex << row.data << " " << row.count << " body " << body);
            t.m.put32(array, row.data);
            t.m.put32(array + 4, row.capacity);
            t.m.put32(array + 8, row.count);
            if (body == 0)
                EXPECT_NO_THROW(n.startup_45acb0());
            else if (body == 1)
                t.bulk(0x45ACB0);
            else
                t.net(0x45ACB0);
            EXPECT_EQ(t.m.u32(array), row.data);
            EXPECT_EQ(t.m.u32(array + 4), row.capacity);
            EXPECT_EQ(t.m.u32(array + 8), row.count + 1);
        }
    }
    t.m.put32(array, kept[0]);
    t.m.put32(array + 4, kept[1]);
    t.m.put32(array + 8, kept[2]);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// The name checks, one table through lan/'s rows and the bulk set on the
// module's map: the mapped name (limit 17) and the check's answer over an
// empty word list and over a list of one word, where the bulk banned-word
// test reaches the C runtime's lower-case and search.
TEST(NetSessionTwins, NameChecksAnswerAsTheRows) {
    Twins t;
    const u32 map = t.s.heap->alloc(224), name = t.s.heap->alloc(64), out = t.s.heap->alloc(32),
              native_out = t.s.heap->alloc(32), list = 0x659890;
    for (u32 c = 32; c < 256; ++c)
        t.m.put8(map + c - 32, c == '!' ? 0x2E : c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32)
                                                                       : static_cast<std::uint8_t>(c));
    t.m.put32(0x659928, map);
    t.m.put32(list, 0);
    const std::string names[] = {"", "a  b   c", "!!!", "abcdefghijklmnopqrstuvwxyz", "x!y z"};
    for (const std::string& text : names) {
        SCOPED_TRACE(text);
        for (u32 i = 0; i <= text.size(); ++i) t.m.put8(name + i, i < text.size() ? text[i] : 0);
        u32 ignored = 0;
        const u32 args[] = {name, native_out};
        ASSERT_TRUE(lan::network_native_row(lan_test::context(), t.s, 0x48FD90, 0, args, 2, ignored));
        TranslatedRegisters registers;
        registers.ecx = name;
        registers.edi = out;
        const u32 limit = 17;
        const u32 count = translated_call_list(t.m, t.service, t.module, 0x48FD90, registers, {&limit, 1});
        EXPECT_EQ(t.text(out), t.text(native_out));
        EXPECT_EQ(count, t.text(native_out).size());
        u32 native_ok = 0;
        ASSERT_TRUE(lan::network_native_row(lan_test::context(), t.s, 0x48FEA0, 0, &name, 1, native_ok));
        EXPECT_EQ(translated_call_list(t.m, t.service, t.module, 0x48FEA0, {}, {&name, 1}) & 0xFF, native_ok & 0xFF);
    }
    // A list of one word, "c": the bulk test answers as the row, the names
    // holding it (in either case) refused and the others kept.
    const u32 word = t.s.heap->alloc(8);
    t.m.put8(word, 'c' + 1);
    t.m.put8(word + 1, 0);
    t.m.put32(list, word);
    t.m.put32(list + 4, 0);
    for (const std::string& text : names) {
        SCOPED_TRACE(text + " over the bulk test with a word");
        for (u32 i = 0; i <= text.size(); ++i) t.m.put8(name + i, i < text.size() ? text[i] : 0);
        u32 native_ok = 0;
        ASSERT_TRUE(lan::network_native_row(lan_test::context(), t.s, 0x48FEA0, 0, &name, 1, native_ok));
        EXPECT_EQ(native_ok & 0xFF, text.find('c') != std::string::npos ? 0u : 1u);
        EXPECT_EQ(translated_call_list(t.m, t.service, t.module, 0x48FEA0, {}, {&name, 1}) & 0xFF, native_ok & 0xFF);
    }
    // The network set's check maps and tests through the rows, the name map
    // handed the game's registers (source in ECX, destination in EDI): its
    // answers are the row's, over the one-word table at 0x659890 too.
    for (const u32 words : {0u, word}) {
        t.m.put32(list, words);
        t.m.put32(list + 4, 0);
        for (const std::string& text : names) {
            SCOPED_TRACE(text + (words != 0 ? " with a word" : ""));
            for (u32 i = 0; i <= text.size(); ++i) t.m.put8(name + i, i < text.size() ? text[i] : 0);
            u32 native_ok = 0;
            ASSERT_TRUE(lan::network_native_row(lan_test::context(), t.s, 0x48FEA0, 0, &name, 1, native_ok));
            EXPECT_EQ(t.net(0x48FEA0, 0x659930, {name}) & 0xFF, native_ok & 0xFF);
            if (words != 0 && text.find('c') != std::string::npos) {
                EXPECT_EQ(native_ok & 0xFF, 0u);
            }
        }
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// The name map at its limit, by lan/'s row and the bulk set's body from the
// same bytes: the first byte decides an empty name before the limit does,
// and each character is followed by a look at the next byte, so a source
// that ends in no mapping is refused by both wherever the walk meets it.
// The end of a small mapping of its own stands for the end of memory.
TEST(NetSessionTwins, TheNameMapAtItsLimit) {
    Twins t;
    lan::N n{lan_test::context(), t.s};
    const u32 map = t.s.heap->alloc(224), native_out = t.s.heap->alloc(32), out = t.s.heap->alloc(32);
    for (u32 c = 32; c < 256; ++c) t.m.put8(map + c - 32, c == '!' ? 0x2E : static_cast<std::uint8_t>(c));
    t.m.put32(0x659928, map);
    constexpr u32 kEdge = 0x0BFFF000;  // four bytes, then nothing
    static std::array<std::uint8_t, 4> edge{};
    if (t.m.find(kEdge, 4) == nullptr) t.m.map(kEdge, edge.data(), edge.size());
    ASSERT_EQ(t.m.find(kEdge + 4, 1), nullptr);
    constexpr u32 kNowhere = kEdge + 0x100;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> edge;  // the mapping's four bytes
        u32 source, limit;
        bool refused;
        std::string mapped;
    };
    const Case cases[] = {
        {"limit 0 over no mapping", {}, kNowhere, 0, true, ""},
        {"limit 0 over an empty name", {0, 'x', 'y', 0}, kEdge, 0, false, ""},
        {"limit 0 over a name", {'a', 'b', 0, 0}, kEdge, 0, false, ""},
        {"limit -1 over a name", {'a', 'b', 0, 0}, kEdge, 0xFFFFFFFF, false, ""},
        {"limit 2: the byte after the second is looked at", {'x', 'a', 'b', 'c'}, kEdge + 1, 2, false, "ab"},
        {"limit 3 reaching the end of memory", {'x', 'a', 'b', 'c'}, kEdge + 1, 3, true, ""},
        {"limit 2 with a dropped character reaching it", {'a', '!', 'b', 'c'}, kEdge, 2, false, "ab"},
        {"limit 3 with a dropped character reaching it", {'a', '!', 'b', 'c'}, kEdge, 3, true, ""},
        {"an unended name of control bytes", {1, 2, 3, 4}, kEdge, 17, true, ""},
        {"limit 4 over an ended name", {'a', 'b', 'c', 0}, kEdge, 4, false, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (u32 i = 0; i < 4; ++i) edge[i] = i < c.edge.size() ? c.edge[i] : 0;
        for (u32 i = 0; i < 8; ++i) t.m.put8(native_out + i, 0xEE), t.m.put8(out + i, 0xEE);
        u32 native_count = 0;
        bool native_refused = false;
        const auto diff = test_support::GuestDiff::writable(t.m);
        try {
            native_count = lan::name_map_48fd90(n, c.source, native_out, c.limit);
        } catch (const std::exception&) {
            native_refused = true;
        }
        // A name mapped whole: its characters and its end, nothing else.
        if (!c.refused) {
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites().text(native_out, c.mapped)));
        }
        TranslatedRegisters registers;
        registers.ecx = c.source;
        registers.edi = out;
        u32 count = 0;
        bool refused = false;
        try {
            count = translated_call_list(t.m, t.service, t.module, 0x48FD90, registers, {&c.limit, 1});
        } catch (const std::exception&) {
            refused = true;
        }
        EXPECT_EQ(native_refused, c.refused);
        EXPECT_EQ(refused, c.refused);
        if (c.refused) continue;
        EXPECT_EQ(t.text(native_out), c.mapped);
        EXPECT_EQ(t.text(out), c.mapped);
        EXPECT_EQ(native_count, c.mapped.size());
        EXPECT_EQ(count, c.mapped.size());
    }
}

// The name map writes each character as it maps it, so a destination that
// lies ahead of the source in the same bytes feeds the walk its own output:
// two bytes ahead, "abcdef" reads back "ab" over and over up to the limit.
// Each body runs over the bytes laid afresh, and each gives the same.
TEST(NetSessionTwins, TheNameMapWritesEachCharacterAsItMapsIt) {
    Twins t;
    lan::N n{lan_test::context(), t.s};
    const u32 map = t.s.heap->alloc(224), name = t.s.heap->alloc(64);
    for (u32 c = 32; c < 256; ++c) t.m.put8(map + c - 32, static_cast<std::uint8_t>(c));
    t.m.put32(0x659928, map);
    auto lay = [&] {
        const std::string text = "abcdef";
        for (u32 i = 0; i < 40; ++i) t.m.put8(name + i, i < text.size() ? text[i] : 0);
    };
    const std::string expected = "ababababababababa";
    lay();
    EXPECT_EQ(lan::name_map_48fd90(n, name, name + 2, 17), 17u);
    EXPECT_EQ(t.text(name + 2), expected);
    lay();
    TranslatedRegisters registers;
    registers.ecx = name;
    registers.edi = name + 2;
    const u32 limit = 17;
    EXPECT_EQ(translated_call_list(t.m, t.service, t.module, 0x48FD90, registers, {&limit, 1}), 17u);
    EXPECT_EQ(t.text(name + 2), expected);
}

// The start-up's pieces, each run by its row and by the bulk set from the
// same bytes: the services controller's start, the race start records'
// words, and the two accessors once their objects exist.
TEST(NetSessionTwins, StartUpPiecesAnswerAsTheRows) {
    Twins t;
    lan::N n{lan_test::context(), t.s};
    const u32 service = 0x83612C;
    const velora::test_support::GuestRanges watched{{{service, 40}, {0x7D68C4, 8}, {0x7D68D8, 4}, {0x850B04, 0x30}}};
    auto snapshot = [&] { return watched.take(t.m); };
    auto restore = [&](const std::vector<std::uint8_t>& all) { watched.put(t.m, all); };
    const struct {
        const char* what;
        std::function<void()> native;
        u32 routine, ecx;
        std::vector<u32> args;
    } cases[] = {
        {"controller start", [&] { n.service_start_494270(service); }, 0x494270, service, {0}},
        {"start records", [&] { n.race_start_init_4f52e0(6); }, 0x4F52E0, 0, {6, 0x400, 4, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [at, n_bytes] : watched.ranges)
            for (u32 k = 0; k < n_bytes; ++k) t.m.put8(at + k, static_cast<std::uint8_t>(0x5A + k));
        const auto before = snapshot();
        c.native();
        auto native = snapshot();
        restore(before);
        TranslatedRegisters registers;
        registers.ecx = c.ecx;
        translated_call_list(t.m, t.service, t.module, c.routine, registers, {c.args.data(), c.args.size()});
        auto translated = snapshot();
        // The start records' block is a new allocation in each run.
        if (c.routine == 0x4F52E0) {
            const std::size_t at = 40 + 8 + 4 + (0x850B1C - 0x850B04);
            for (std::size_t k = 0; k < 4; ++k) native[at + k] = translated[at + k] = 0;
        }
        EXPECT_EQ(translated, native);
    }
    // The accessors once built: the same objects.
    EXPECT_EQ(t.bulk(0x45AC10), n.client_45ac10());
    EXPECT_EQ(t.bulk(0x494730), n.service_list_494730());
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// Under VLR_NET_TR=all the first tick's start-up runs over the network
// set, and so do the reset and the name check asked for by address: what
// the set lacks (the element constructions, the pose records, the name map
// and the banned-word test) answers natively.
TEST(LanChild, StartUpResetAndNameCheckUnderAll) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    lan::State& s = started();
    PcRaceMemory& m = s.memory;
    ASSERT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
    const u32 d = 0x836100;
    // One address, which the service's first step has since made the local
    // one.
    ASSERT_EQ(m.u32(d + 32), 1u);
    EXPECT_EQ(m.u32(d + 16), 2u);
    EXPECT_NE(m.u32(0x85DED0), 0u);
    // The reset, for three players.
    const u32 session = s.heap->alloc(256), starts = s.heap->alloc(8 * 32);
    for (u32 i = 0; i < 256; ++i) m.put8(session + i, 0);
    for (u32 i = 0; i < 8; ++i) m.put32(starts + 32 * i, 0x200 + i);
    m.put32(session + 20, 3);
    m.put32(lan::kSessionWord, session);
    m.put32(0x850B1C, starts);
    for (u32 i = 0; i < 8; ++i) m.put32(0x7DFC58 + 816 * i + 8, 0);
    ASSERT_TRUE(lan_test::invoke(0x459210, 0).first) << native_network_stats().last_fault;
    for (u32 i = 0; i < 8; ++i) {
        EXPECT_EQ(m.u32(0x7DFC58 + 816 * i + 8), 0xFFFFFFFFu) << i;
        EXPECT_EQ(m.u32(0x7EE010 + 4 * i), i < 3 ? 0x200 + i : 0u) << i;
    }
    // The name check over no word list: every name passes.
    const u32 map = s.heap->alloc(224), name = s.heap->alloc(32);
    for (u32 c = 32; c < 256; ++c) m.put8(map + c - 32, static_cast<std::uint8_t>(c));
    m.put32(0x659928, map);
    m.put32(0x659890, 0);
    for (u32 i = 0; i < 6; ++i) m.put8(name + i, "Racer"[i]);
    const auto ok = lan_test::invoke(0x48FEA0, 0x659930, {name});
    ASSERT_TRUE(ok.first) << native_network_stats().last_fault;
    EXPECT_EQ(ok.second & 0xFF, 1u);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}
TEST(LanFresh, StartUpResetAndNameCheckRunTranslatedUnderAll) {
    const auto r = lan_test::child("LanChild.StartUpResetAndNameCheckUnderAll", {"VLR_NET_TR=all"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test

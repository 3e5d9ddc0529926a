// The race setup record driven by address through the network module's
// entry point: unpacking into the race option words (and refusing a record
// that does not lie whole in memory), packing with the course mask and the
// group rule, the random race, the course tests, the name checks and the
// message-box request.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lan/lan_widgets.h"
#include "lan_rig.h"
#include "support/guest_ranges.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

namespace vp = velora::platform;
namespace lan = vp::lan;
using lan_test::context;
using lan_test::invoke;
using lan_test::started;
using u32 = std::uint32_t;
namespace tg = velora::test_support;

constexpr u32 kRecord = lan::kSetupRecord;
constexpr u32 kOptionWords[] = {0x84B370, 0x84B374, 0x84B378, 0x84B37C, 0x84B380, 0x84B384, 0x84B388, 0x84B38C,
                                0x84B390, 0x84B394, 0x84B398, 0x84B39C};
constexpr u32 kProfileUnlocks = 0x7C23E0 + 40;

vp::PcRaceMemory& memory() { return started().memory; }

void put_text(u32 at, const std::string& text) {
    for (std::size_t i = 0; i <= text.size(); ++i) memory().put8(at + static_cast<u32>(i), i < text.size() ? text[i] : 0);
}
std::string text_at(u32 at, u32 most = 64) {
    std::string out;
    for (u32 i = 0; i < most && memory().u8(at + i) != 0; ++i) out.push_back(static_cast<char>(memory().u8(at + i)));
    return out;
}
void fill_option_words(u32 value) {
    for (u32 w : kOptionWords) memory().put32(w, value);
    for (u32 i = 0; i < 17; ++i) memory().put8(0x84B3A0 + i, 0x5A);
}

TEST(LanSetup, UnpackSignExtendsIntoTheOptionWords) {
    vp::PcRaceMemory& m = memory();
    fill_option_words(0x77777777);
    for (u32 i = 0; i < 36; ++i) m.put8(kRecord + i, static_cast<std::uint8_t>(0x10 + i));
    m.put8(kRecord + 4, 0xFF);
    m.put8(kRecord + 8, 0x80);
    put_text(kRecord + 20, "Room");
    // The unpack answers nothing: only whether it ran is asked.
    const auto diff = tg::GuestDiff::writable(m);
    ASSERT_TRUE(invoke(0x48F930, 0).first) << vp::native_network_stats().last_fault;
    struct Row {
        u32 word, value;
    };
    // The word between 0x84B374 and 0x84B37C is not the record's; the name
    // padded to its 16 bytes, the byte past them untouched.
    const Row rows[] = {{0x84B370, 0x10},       {0x84B374, 0x11}, {0x84B384, 0x12}, {0x84B37C, 0x13},
                        {0x84B388, 0xFFFFFFFF}, {0x84B38C, 0x15}, {0x84B394, 0x17}, {0x84B390, 0xFFFFFF80},
                        {0x84B398, 0x19},       {0x84B39C, 0x1B}, {0x84B380, 0x1E}};
    tg::GuestWrites writes;
    for (const Row& row : rows) writes.u32(row.word, row.value);
    std::vector<std::uint8_t> name(16, 0);
    std::memcpy(name.data(), "Room", 4);
    writes.bytes(0x84B3A0, name);
    EXPECT_TRUE(diff.wrote(writes));

    // A name of 16 characters fills the 16 bytes; the copy stops there.
    put_text(kRecord + 20, "ABCDEFGHIJKLMNOPQRS");
    const u32 other = started().heap->alloc(64);
    for (u32 i = 0; i < 36; ++i) m.put8(other + i, m.u8(kRecord + i));
    ASSERT_TRUE(invoke(0x490F50, other).first);
    EXPECT_EQ(text_at(0x84B3A0, 16), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(m.u8(0x84B3B0), 0x5A);
}

// The race configuration record from the ten option indices: each word by
// its own rule, a value past its rule's range leaving the word as it was,
// the course counted over the three course sets less the set's base.
TEST(LanSetup, RaceConfigurationFromTheOptionIndices) {
    vp::PcRaceMemory& m = memory();
    constexpr u32 kIndices = 0x8360D8, kConfig = 0x77FFEC;
    constexpr std::int32_t S = 0x100;  // every word before the call
    constexpr std::int32_t A = -1;     // any
    struct Row {
        const char* what;
        u32 index[10];
        std::int32_t word[13];  // +4 to +52
        u32 eax;
    };
    const Row rows[] = {
        {"nothing chosen", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {A, A, A, A, A, A, A, A, A, A, A, A, A}, 0},
        {"the last value of each range", {2, 25, 5, 6, 1, 2, 3, 5, 2, 2}, {1, 25, 5, 4, 0, 1, A, 4, 1, 1, A, 1, A}, 0},
        {"one past each range", {3, 26, 6, 7, 2, 20, 1, 6, 3, 3}, {S, S, S, S, 1, 19, A, S, S, S, A, S, A}, 1},
        {"the first values", {1, 1, 1, 1, 1, 1, 2, 1, 1, 1}, {0, 1, 0, 0, 0, 0, A, 0, 0, 0, A, 0, A}, 0},
        {"set 1 past its courses", {0, 0, 0, 0, 1, 3, 0, 0, 0, 7}, {A, A, A, A, 0, S, A, A, A, A, A, S, A}, 5},
        {"set 2 without a course", {0, 0, 0, 0, 2, 0, 0, 0, 0, 0}, {A, A, A, A, 1, -3, A, A, A, A, A, A, A}, 0},
        {"set 2 past its courses", {0, 0, 0, 0, 2, 21, 0, 0, 0, 0}, {A, A, A, A, 1, S - 2, A, A, A, A, A, A, A}, 0},
        {"set 3", {0, 0, 0, 0, 3, 4, 0, 0, 0, 0}, {A, A, A, A, 2, 3, A, A, A, A, A, A, A}, 0},
        {"set 3 without a course", {0, 0, 0, 0, 3, 0, 0, 0, 0, 0}, {A, A, A, A, 2, -23, A, A, A, A, A, A, A}, 0},
        {"set 3 past its courses", {0, 0, 0, 0, 3, 5, 0, 0, 0, 0}, {A, A, A, A, 2, S - 22, A, A, A, A, A, A, A}, 0},
        {"set 4", {0, 0, 0, 0, 4, 3, 0, 0, 0, 0}, {A, A, A, A, 3, 2, A, A, A, A, A, A, A}, 0},
        {"set 4 without a course", {0, 0, 0, 0, 4, 0, 0, 0, 0, 0}, {A, A, A, A, 3, -27, A, A, A, A, A, A, A}, 0},
        {"set 4 past its courses", {0, 0, 0, 0, 4, 4, 0, 0, 0, 0}, {A, A, A, A, 3, S - 26, A, A, A, A, A, A, A}, 0},
        {"no such set", {0, 0, 0, 0, 5, 1, 0, 0, 0, 0}, {A, A, A, A, S, S, A, A, A, A, A, A, A}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        m.put32(kConfig, 0);
        for (u32 w = 1; w <= 13; ++w) m.put32(kConfig + 4 * w, static_cast<u32>(S));
        for (u32 i = 0; i < 10; ++i) m.put32(kIndices + 4 * i, r.index[i]);
        const auto diff = tg::GuestDiff::writable(m);
        const auto [ran, eax] = invoke(0x48F950, 0);
        ASSERT_TRUE(ran) << vp::native_network_stats().last_fault;
        EXPECT_EQ(eax, r.eax);
        // The record's first word set, each word its rule changes, nothing
        // else (a word left as it was is not written over).
        tg::GuestWrites writes;
        writes.u32(kConfig, 1);
        for (u32 w = 1; w <= 13; ++w)
            if (r.word[w - 1] != S) writes.u32(kConfig + 4 * w, static_cast<u32>(r.word[w - 1]));
        EXPECT_TRUE(diff.wrote(writes));
    }
}

// A record whose 36 bytes run off their mapping is refused before a single
// option word changes; so is a message whose text does.
TEST(LanSetup, ADamagedRecordIsRefusedWithNothingLost) {
    vp::PcRaceMemory& m = memory();
    fill_option_words(0x01020304);
    const u32 edge = lan::kScratchTop - 20;
    for (u32 i = 0; i < 20; ++i) m.put8(edge + i, 0xEE);
    const u32 faults = vp::native_network_stats().faults;
    {
        const auto diff = tg::GuestDiff::writable(m);
        EXPECT_FALSE(invoke(0x490F50, edge).first);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }
    EXPECT_EQ(vp::native_network_stats().faults, faults + 1);

    m.put32(0x65D008, 0xAAAAAAAA);
    m.put8(0x65D00C, 0x41);
    m.put32(0x65E00C, 0xBBBBBBBB);
    const auto diff = tg::GuestDiff::writable(m);
    EXPECT_FALSE(invoke(0x492690, 0, {14, edge, 7, 10}).first);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
}

TEST(LanSetup, PackFillsTheRecordAndTheCourseMask) {
    vp::PcRaceMemory& m = memory();
    for (u32 i = 0; i < 12; ++i) m.put32(kOptionWords[i], 0x100 + i);
    m.put32(0x84B37C, 0x306);  // player-limit index 6
    m.put32(0x84B394, 0);      // no group level: the rule stops at once
    m.put8(0x659A54, 0x42);
    put_text(0x84B3A0, "Lan room");
    for (u32 i = 0; i < 4; ++i) m.put8(kProfileUnlocks + i, 0);
    // The record's bytes and the one after it hold 0xEE, so each byte
    // written shows and bytes 6, 10 and 15, which nothing transfers, keep
    // theirs.
    for (u32 i = 0; i < 37; ++i) m.put8(kRecord + i, 0xEE);
    m.put32(kRecord + 16, 0xFFFFFFFF);
    {
        const auto diff = tg::GuestDiff::writable(m);
        ASSERT_TRUE(invoke(0x48F940, 0).first) << vp::native_network_stats().last_fault;
        const u32 want[][2] = {{0, 0x00}, {1, 0x01}, {2, 0x05}, {3, 0x06}, {4, 0x06}, {5, 0x07}, {7, 0x00},
                               {8, 0x08}, {9, 0x0A}, {11, 0x0B}, {12, 0x42}, {13, 0x08}, {14, 0x04}};
        tg::GuestWrites writes;
        for (const auto& [offset, value] : want) writes.u8(kRecord + offset, static_cast<std::uint8_t>(value));
        // Only courses 1 and 4 open: every course bit clear; bits 0, 2, 30
        // and 31, which no course owns, keep what they held. The name padded
        // to its 16 bytes.
        writes.u32(kRecord + 16, 0xC0000005);
        std::vector<std::uint8_t> name(16, 0);
        std::memcpy(name.data(), "Lan room", 8);
        writes.bytes(kRecord + 20, name);
        EXPECT_TRUE(diff.wrote(writes));
    }

    // Course 15 (unlock bit 15) and course 0 (bit 0) open: mask bits 5 and 4.
    m.put8(kProfileUnlocks + 1, 0x80);
    m.put8(kProfileUnlocks, 0x01);
    m.put32(kRecord + 16, 0);
    ASSERT_TRUE(invoke(0x491370, kRecord).first);
    EXPECT_EQ(m.u32(kRecord + 16), (1u << 5) | (1u << 4));
    for (u32 c : {0u, 1u, 4u, 15u}) EXPECT_EQ(invoke(0x491090, kRecord, {c}).second, 1u) << c;
    for (u32 c : {2u, 3u, 16u, 29u, 30u, 0xFFFFFFFFu}) EXPECT_EQ(invoke(0x491090, kRecord, {c}).second, 0u) << c;
    // A course past the table is refused whatever the mask holds.
    m.put32(kRecord + 16, 0xFFFFFFFF);
    EXPECT_EQ(invoke(0x491090, kRecord, {30}).second, 0u);
    EXPECT_EQ(invoke(0x447520, 0x7C23E0, {15}).second, 1u);
    EXPECT_EQ(invoke(0x447520, 0x7C23E0, {7}).second, 0u);
    EXPECT_EQ(invoke(0x447520, 0x7C23E0, {4}).second, 1u);
    EXPECT_EQ(invoke(0x447520, 0x7C23E0, {30}).second, 0u);
}

// The synthetic image's course kinds (its words at 0x5E3104) are c + 3
// for course c: course 11 kind 14, 12 and 13 kinds 15 and 16, 14 kind 17.
// Mask bits: course 11 bit 14, 12 bit 16, 13 bit 18, 14 bit 20, course 0
// bit 4 (kind 3), course 15 bit 5 (second half).
// The level falls step by step, each step reading it again, while the
// enabled courses lack what it needs: one call can take it from 4 to 0. Both
// bodies answer alike (the translation in a process whose VLR_NET_TR lists
// the rule).
TEST(LanSetup, GroupRule) {
    for (u32 c = 0; c < 15; ++c) ASSERT_EQ(memory().u32(0x5E3104 + 4 * c), c + 3) << c;
    struct Case {
        const char* name;
        std::uint8_t level, skip;
        u32 mask;
        std::uint8_t want;
    };
    const Case cases[] = {
        {"4 to 0 in one pass without kind 14 to 18", 4, 0, 1u << 4, 0},
        {"4 to 2 in one pass with a kind 15 course only", 4, 0, 1u << 16, 2},
        {"byte 8 stops the rule", 4, 1, 1u << 4, 4},
        {"a second-half course keeps 4", 4, 0, 1u << 5, 4},
        {"a kind 17 course keeps 3", 3, 0, 1u << 20, 3},
        {"3 to 0 step by step", 3, 0, 0, 0},
        {"3 to 1 with a kind 14 course only", 3, 0, 1u << 14, 1},
        {"a kind 15 course keeps 2", 2, 0, 1u << 16, 2},
        {"a kind 16 course keeps 2", 2, 0, 1u << 18, 2},
        {"2 to 1", 2, 0, 1u << 14, 1},
        {"a kind 14 course keeps 1", 1, 0, 1u << 14, 1},
        {"1 to 0", 1, 0, 1u << 16, 0},
        {"level 0 stays", 0, 0, 0, 0},
        {"level 5 stays", 5, 0, 0, 5},
    };
    vp::PcRaceMemory& m = memory();
    for (const Case& c : cases) {
        m.put8(kRecord + 7, c.level);
        m.put8(kRecord + 8, c.skip);
        m.put32(kRecord + 16, c.mask);
        // The level byte alone, where it falls; the mask as it was.
        const auto diff = tg::GuestDiff::writable(m);
        ASSERT_TRUE(invoke(0x491280, kRecord).first) << c.name;
        tg::GuestWrites writes;
        if (c.want != c.level) writes.u8(kRecord + 7, c.want);
        EXPECT_TRUE(diff.wrote(writes)) << c.name;
    }
}

// Both bodies seed the generator from the start tick count at every call,
// as the game's routine does: the generator's word before the call plays no
// part, whether it holds the count or, last, another word.
TEST(LanSetup, RandomRaceDrawsInOrderFromTheSeed) {
    vp::PcRaceMemory& m = memory();
    // 100119's fourth draw and 100011's fifth are 49 modulo 100: each on-off
    // bound at its equality.
    for (u32 seed : {1u, 12345u, 0xDEADBEEFu, 7u, 99u, 100119u, 100011u}) {
        const bool apart = seed == 99u;
        context().frontend.random_seed = seed;
        m.put32(0x850B18, apart ? 5u : seed);
        u32 s = apart ? 5u : seed;
        auto rand = [&] {
            s = s * 214013u + 2531011u;
            return (s >> 16) & 0x7FFF;
        };
        const u32 r = rand() % 4;
        const u32 kind = r == 3 ? 0 : r;
        const u32 choice = rand() % (kind == 2 ? 4 : kind == 1 ? 20 : 2);
        const u32 b8 = rand() % 2;
        const u32 b9 = rand() % 100 > 49 ? 1 : 0;
        const u32 b11 = rand() % 100 > 49 ? 1 : 0;
        m.put8(kRecord + 7, 0x33);
        m.put32(kRecord + 16, 0x12345678);
        put_text(kRecord + 20, "kept");
        for (u32 b : {4u, 5u, 6u, 8u, 9u, 10u, 11u, 12u}) m.put8(kRecord + b, 0xEE);
        // The five drawn bytes; the level, the mask and the name kept.
        const auto diff = tg::GuestDiff::writable(m);
        ASSERT_TRUE(invoke(0x48F960, 0).first);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .u8(kRecord + 4, static_cast<std::uint8_t>(kind))
                                   .u8(kRecord + 5, static_cast<std::uint8_t>(choice))
                                   .u8(kRecord + 8, static_cast<std::uint8_t>(b8))
                                   .u8(kRecord + 9, static_cast<std::uint8_t>(b9))
                                   .u8(kRecord + 11, static_cast<std::uint8_t>(b11))))
            << seed;
        EXPECT_EQ(context().frontend.random_seed, s) << seed;
    }
}

// The name map: letters and spaces kept, 'x' mapped to '.', '#' to ' ',
// everything else to itself.
struct Names {
    u32 map = 0, table = 0, source = 0, destination = 0;
    Names() {
        lan::State& s = started();
        map = s.heap->alloc(224);
        for (u32 b = 32; b < 256; ++b) s.memory.put8(map + b - 32, static_cast<std::uint8_t>(b));
        s.memory.put8(map + 'x' - 32, '.');
        s.memory.put8(map + '#' - 32, ' ');
        s.memory.put32(0x659928, map);
        source = s.heap->alloc(256);
        destination = s.heap->alloc(64);
        table = 0x659890;  // the image's own table of word addresses
    }
    // Banned words stored one above each character.
    void ban(std::initializer_list<const char*> words) {
        lan::State& s = started();
        u32 slot = table;
        for (const char* w : words) {
            const u32 at = s.heap->alloc(32);
            std::string coded(w);
            for (char& c : coded)
                if (c != 0) c = static_cast<char>(c + 1);
            put_text(at, coded);
            s.memory.put32(slot, at);
            slot += 4;
        }
        s.memory.put32(slot, 0);
    }
};

TEST(LanSetup, NameMap) {
    Names names;
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"", ""},
        {"ab  c d", "ab cd"},
        {"abcdefghijklmnopqrstuvwyzabcd", "abcdefghijklmnopq"},
        {"a\x01\x1F" "b", "ab"},
        {"axb.c", "abc"},
        {"a#b c", "a bc"},
        {"100%", "100%"},
        {"\xF0\xFF", "\xF0\xFF"},
    };
    for (const Case& c : cases) {
        put_text(names.source, c.in);
        for (u32 i = 0; i < 20; ++i) memory().put8(names.destination + i, 0xCC);
        // The mapped name and its end, nothing after them.
        const auto diff = tg::GuestDiff::writable(memory());
        ASSERT_TRUE(invoke(0x48FD90, 0, {names.source, names.destination, 17}).first) << c.in;
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().text(names.destination, c.out))) << c.in;
    }
}

TEST(LanSetup, NameChecks) {
    Names names;
    memory().put32(0x659890, 0);
    put_text(names.source, "Cat");
    EXPECT_EQ(invoke(0x48FDF0, 0, {names.source}).second, 0u);
    EXPECT_EQ(invoke(0x48FEA0, 0, {names.source}).second, 1u);

    names.ban({"cat", "", "dog"});
    struct Case {
        std::string name;
        u32 banned;
    };
    const Case cases[] = {{"Cat", 1}, {"CONCATENATE", 1}, {"hotdog", 1}, {"cow", 0}, {"", 0}, {"c a t", 0},
                          {"c.a.t", 1}};
    for (const Case& c : cases) {
        put_text(names.source, c.name);
        EXPECT_EQ(invoke(0x48FEA0, 0, {names.source}).second, 1u - c.banned) << c.name;
    }
    // The name check tests the mapped name: dots and every later space go.
    put_text(names.source, "c.a.t");
    EXPECT_EQ(invoke(0x48FDF0, 0, {names.source}).second, 0u);
    put_text(names.source, "caxt");
    EXPECT_EQ(invoke(0x48FEA0, 0, {names.source}).second, 0u);
    // A text longer than the search's buffer is searched as its first 19
    // characters, as the bulk set's body searches it.
    names.ban({"tail"});
    put_text(names.source, "0123456789abcdefgtail");
    EXPECT_EQ(invoke(0x48FDF0, 0, {names.source}).second, 0u);
    put_text(names.source, "0123456789abcdetail");
    EXPECT_EQ(invoke(0x48FDF0, 0, {names.source}).second, 1u);

    // Each word is searched in the one text: a word across the text's end
    // and its start again ("b" then "a") is not in it.
    names.ban({"zz", "ba"});
    put_text(names.source, "ab");
    EXPECT_EQ(invoke(0x48FDF0, 0, {names.source}).second, 0u);
    put_text(names.source, "Cba");
    EXPECT_EQ(invoke(0x48FDF0, 0, {names.source}).second, 1u);

    // The text is read only once a word is there to search for it: a list
    // of empty words answers 0 for a text that is not there at all.
    names.ban({"", ""});
    EXPECT_EQ(invoke(0x48FDF0, 0, {0}), std::make_pair(true, 0u));
    // A word is read through to its stored terminator, past a stored 1 that
    // ends what is searched: one whose memory ends before the terminator
    // is refused, one ended within it is searched up to the 1.
    // The heap's last four bytes: nothing is mapped after them.
    constexpr u32 kEdge = lan::kHeapBase + lan::kHeapSize - 4;
    memory().put32(names.table, kEdge);
    memory().put32(names.table + 4, 0);
    put_text(names.source, "wxyz");
    for (const bool ended : {true, false}) {
        memory().put32(kEdge, ended ? 0x00017A79u : 0x71017A79u);  // "yz", the 1, then 0 or 'q'
        const auto [ran, answer] = invoke(0x48FDF0, 0, {names.source});
        EXPECT_EQ(ran, ended) << ended << " " << vp::native_network_stats().last_fault;
        if (ended) {
            EXPECT_EQ(answer, 1u);
        }
    }
    EXPECT_EQ(vp::native_network_stats().last_fault, "48FDF0: unmapped PC address 0E400000");

    // A word that decodes empty is found in every name.
    names.ban({"\x01" "x"});
    memory().put8(memory().u32(names.table), 1);
    put_text(names.source, "");
    EXPECT_EQ(invoke(0x48FEA0, 0, {names.source}).second, 0u);
    EXPECT_EQ(lan::N::sp, lan::kScratchTop);
}

TEST(LanSetup, MessageRequest) {
    vp::PcRaceMemory& m = memory();
    for (u32 i = 0; i < 4096; ++i) m.put8(0x65D00C + i, 0xAA);
    const u32 text = started().heap->alloc(32);
    put_text(text, "Host 100% gone");
    m.put32(0x65D008, 0x12121212);
    m.put32(0x65E00C, 0x34343434);
    m.put32(0x65E010, 0x56565656);
    // The id, the text padded to the buffer's 4,096 bytes, the kind and the
    // layer.
    const auto diff = tg::GuestDiff::writable(m);
    ASSERT_EQ(invoke(0x492690, 0, {14, text, 0xFFFFFFFF, 10}), std::make_pair(true, 1u));
    std::vector<std::uint8_t> buffer(4096, 0);
    std::memcpy(buffer.data(), "Host 100% gone", 14);
    EXPECT_TRUE(diff.wrote(
        tg::GuestWrites().u32(0x65D008, 0xFFFFFFFF).bytes(0x65D00C, buffer).u32(0x65E00C, 14).u32(0x65E010, 10)));
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

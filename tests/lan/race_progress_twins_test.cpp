// The race progress message through both of its bodies on the module's
// memory: LAN play's native packer and reader and the bulk set's
// translations. The same payloads leave the same entry, history, lag and
// slot bytes, a heading rate's 16 bits read unsigned by both; the packers
// write the same bytes. The entry
// table's connected tests, counts, status words, clock and finish messages
// and the history reset agree the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "bridge/translated_bridge.h"
#include "lan/lan_state.h"
#include "install/exe_image.h"
#include "lan_rig.h"
#include "support/guest_ranges.h"
#include "support/lan_twin_rulings.h"
#include "support/synthetic_image.h"
#include "translated/network/lan_race_progress_cases.h"
#include "translated/bulk/bulk_set.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace velora::platform;
using lan_test::started;
using u32 = std::uint32_t;

// Every writable byte but the two stacks' (the guest's and the native
// scratch stack, whose frames a native body leaves behind).
test_support::GuestDiff off_the_stacks(const PcRaceMemory& m) {
    return test_support::GuestDiff::writable_but(m, lan::kScratchBase, lan::kScratchTop - lan::kScratchBase);
}

constexpr u32 kTable = 0x7DE418, kClock = 0x7F1938, kOwnHistory = 0x7DF350, kOwnIndex = 0x7DD138,
              kHistories = 0x7EE240, kLags = 0x7DF334, kSlot = 0x7F1954;

struct Twins {
    lan::State& s = started();
    PcRaceMemory& m = s.memory;
    TranslatedModule module;
    PcCallService service = [](const PcRaceCall& c) -> u32 {
        throw std::runtime_error("call leaves the set at " + std::to_string(c.address));
    };
    u32 players = 0, buffer = 0;

    Twins() {
        lan::map_state(lan_test::context(), s);
        module.functions = bulk_functions;
        module.pops = bulk_pops_table();
        players = s.heap->alloc(3 * 16);
        buffer = s.heap->alloc(2 * 96);
        for (u32 i = 0; i < 3; ++i) {
            const u32 e = entry(i), p = players + 16 * i;
            for (u32 b = 0; b < 108; ++b) m.put8(e + b, 0);
            m.put32(p, 0x40 + i);
            m.put32(p + 8, 3);
            m.put32(e, p);
            m.put32(e + 4, 0x40 + i);
            m.put8(e + 8, 1);
        }
        m.put32(kTable, 3);
        m.put8(kOwnIndex, 0);
        m.put32(kSlot, 0);
    }
    static u32 entry(u32 i) { return kTable + 4 + 108 * i; }
    u32 translated(u32 address, std::initializer_list<u32> args, u32 ecx = 0) {
        TranslatedRegisters registers;
        registers.ecx = ecx;
        return translated_call_list(m, service, module, address, registers, {args.begin(), args.size()});
    }
    // Four own states (heading rate `rate`) and the own entry's blocks.
    void own(u32 clock, u32 status, u32 block2, u32 echo, float rate) {
        m.put32(kClock, clock);
        for (u32 j = 0; j < 4; ++j) {
            const u32 r = kOwnHistory + 36 * j;
            m.put32(r, clock - 4 + j);
            m.putf(r + 4, 300.0f + 2.5f * static_cast<float>(j));
            m.putf(r + 8, -75.25f - static_cast<float>(j));
            m.putf(r + 12, 2.5f);
            m.putf(r + 16, -1.0f - 0.125f * static_cast<float>(j));
            m.putf(r + 20, 4000.0f + 7.0f * static_cast<float>(j));
            m.putf(r + 24, rate);
            m.put32(r + 28, j & 1);
            m.put32(r + 32, 0x00ABCD00 + j);
        }
        m.putf(entry(0) + 100, 33.75f);
        m.put8(entry(0) + 96, 0x21);
        m.put32(entry(0) + 44, status);
        m.put32(entry(0) + 48, 0x0000A802);
        m.put32(entry(0) + 76, block2);
        m.put32(entry(0) + 68, 5);
        m.put32(entry(0) + 72, 6);
        m.put32(entry(1) + 36, clock - 9);
        m.put32(entry(1) + 40, echo);
    }
    std::vector<std::uint8_t> read(u32 a, u32 n) const {
        std::vector<std::uint8_t> v(n);
        for (u32 i = 0; i < n; ++i) v[i] = m.u8(a + i);
        return v;
    }
    void write(u32 a, const std::vector<std::uint8_t>& v) {
        for (u32 i = 0; i < v.size(); ++i) m.put8(a + i, v[i]);
    }
    struct Seen {
        std::vector<std::uint8_t> table, history, lags;
        u32 slot;
        bool operator==(const Seen&) const = default;
    };
    Seen seen() const { return {read(kTable, 888), read(kHistories + 2304 * 2, 2304), read(kLags, 24), m.u32(kSlot)}; }
};

TEST(RaceProgressTwins, PackersWriteTheSameBytes) {
    Twins t;
    lan::N n(lan_test::context(), t.s);
    const struct {
        u32 status, block2, echo, length;
    } cases[] = {{398, 398, 1, 60}, {298, 290, 300, 65}, {290, 298, 300, 63}, {350, 350, 300, 68}};
    for (const auto& c : cases) {
        t.own(400, c.status, c.block2, c.echo, 3.0f);
        EXPECT_EQ(t.translated(0x457600, {0x41, t.buffer, kOwnHistory}), c.length);
        // The native packer writes the message's bytes and nothing else: not
        // past its length, not in the entries or the histories it reads.
        for (u32 i = 0; i < 96; ++i) t.m.put8(t.buffer + 96 + i, 0xA5);
        const auto diff = off_the_stacks(t.m);
        EXPECT_EQ(n.race_state_body_457600(0x41, t.buffer + 96, kOwnHistory), c.length);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(t.buffer + 96, t.read(t.buffer, c.length))))
            << c.length;
    }
    EXPECT_EQ(t.translated(0x457600, {0x99, t.buffer, kOwnHistory}), 0u);
    // The peer's id is compared whole: one whose low half names the entry
    // is no peer of it, on either side; the native packer writes nothing.
    EXPECT_EQ(t.translated(0x457600, {0x10041, t.buffer, kOwnHistory}), 0u);
    const auto diff = off_the_stacks(t.m);
    EXPECT_EQ(n.race_state_body_457600(0x10041, t.buffer + 96, kOwnHistory), 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

TEST(RaceProgressTwins, ReadersLeaveTheSameState) {
    Twins t;
    lan::N n(lan_test::context(), t.s);
    const struct {
        u32 status, block2, echo;
        float rate;
        u32 peer_clock;
        int skew = 0;  // added to the length handed over
    } cases[] = {
        {398, 398, 1, 3.0f, 0},   {298, 290, 300, 3.0f, 0},   {290, 298, 300, 0.0f, 0},
        {350, 350, 300, 3.0f, 0}, {350, 350, 300, 3.0f, 400},  // stale: the history only
        {144, 145, 100, 3.0f, 0},                              // an age of 255 reads back -1
        // Heading rates on either side of the 16 bits' top bit, and -1 sent
        // as 0xFFFF: read back unsigned.
        {350, 350, 300, 32767.0f, 0}, {350, 350, 300, 32768.0f, 0}, {350, 350, 300, -1.0f, 0},
        // A length that disagrees with the flags byte: refused whole by both.
        {350, 350, 300, 3.0f, 0, -1}, {350, 350, 300, 3.0f, 0, 1}, {398, 398, 1, 3.0f, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << " rate " << c.rate << " skew " << c.skew);
        t.own(400, c.status, c.block2, c.echo, c.rate);
        const u32 length = t.translated(0x457600, {0x41, t.buffer, kOwnHistory}) + static_cast<u32>(c.skew);
        t.m.put32(Twins::entry(2) + 36, c.peer_clock);
        const auto table = t.read(kTable, 888), history = t.read(kHistories + 2304 * 2, 2304), lags = t.read(kLags, 24);
        const u32 slot = t.m.u32(kSlot);
        const auto diff = off_the_stacks(t.m);
        n.unpack_race_457210(t.buffer, length, 0x42);
        // A length the flags byte disagrees with is refused with nothing
        // written anywhere.
        if (c.skew != 0) {
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        }
        const Twins::Seen native = t.seen();
        t.write(kTable, table);
        t.write(kHistories + 2304 * 2, history);
        t.write(kLags, lags);
        t.m.put32(kSlot, slot);
        t.translated(0x457210, {t.buffer, length, 0x42});
        const Twins::Seen translated = t.seen();
        EXPECT_EQ(native.table, translated.table);
        EXPECT_EQ(native.lags, translated.lags);
        EXPECT_EQ(native.slot, translated.slot);
        EXPECT_EQ(native.history, translated.history);
        // No ruling stands between the two readers.
        const u32 words[] = {t.buffer, length, 0x42};
        EXPECT_EQ(test_support::lan_twin_ruled({0x457210, 0, words, 3, &t.m}), 0u);
        if (c.skew != 0) {
            EXPECT_EQ(translated.table, table);
            EXPECT_EQ(translated.history, history);
            EXPECT_EQ(translated.slot, slot);
            continue;
        }
        // Each of the four records holds the rate as its 16 bits unsigned.
        const float sent = static_cast<float>(static_cast<std::uint16_t>(static_cast<std::int64_t>(c.rate)));
        for (u32 j = 0; j < 4; ++j) {
            float rate;
            std::memcpy(&rate, native.history.data() + 36 * ((slot + j) & 63) + 24, 4);
            EXPECT_EQ(rate, sent) << j;
        }
    }
}

// The race entry table's twin cases (read by the race family's target and
// its seeds as well): each through LAN play's row and the bulk set's body,
// from the same scratch block and globals, to the bytes the case expects.
TEST(RaceProgressTwins, TheRaceEntryCasesThroughBothBodies) {
    Twins t;
    const u32 base = t.s.heap->alloc(test_support::kTwinScratchSize);
    ASSERT_NE(base, 0u);
    const auto cases = lan_race_progress_cases::race_entry_cases();
    ASSERT_FALSE(cases.empty());
    for (const bool translated : {false, true}) {
        for (const test_support::TwinCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (translated ? ", translated" : ", native"));
            for (u32 i = 0; i < test_support::kTwinScratchSize; ++i) t.m.put8(base + i, 0);
            auto call = [&](u32 routine, u32 self, const std::vector<u32>& args, u32& out) {
                if (translated) {
                    TranslatedRegisters registers;
                    registers.ecx = self;
                    out = translated_call_list(t.m, t.service, t.module, routine, registers, {args.data(), args.size()});
                    return true;
                }
                return native_network_invoke(lan_test::context(), routine, self, args.data(), args.size(), out) != 0;
            };
            std::vector<std::string> faults;
            test_support::run_twin_case(c, base, t.m, call, translated, faults);
            for (const std::string& f : faults) ADD_FAILURE() << f;
        }
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// A history slot off its steps (no race holds one): the native row keeps
// the sender's four records in its ring, the translation writes them from
// the slot onward; the ruling holds there alone and names the bytes that
// differ. On its last step both write the same.
TEST(RaceProgressTwins, AHistorySlotOffItsStepsIsRuledOnTheRingsItWrites) {
    Twins t;
    lan::N n(lan_test::context(), t.s);
    for (const u32 slot : {60u, 62u, 64u}) {
        SCOPED_TRACE(slot);
        t.own(400, 350, 350, 300, 3.0f);
        const u32 length = t.translated(0x457600, {0x41, t.buffer, kOwnHistory});
        t.m.put32(kSlot, slot);
        const u32 words[] = {t.buffer, length, 0x42};
        const test_support::TwinRulingInput in{0x457210, 0, words, 3, &t.m};
        const bool ruled = (test_support::lan_twin_ruled(in) & test_support::kTwinRuledRefusal) != 0;
        EXPECT_EQ(ruled, slot != 60);
        std::vector<std::pair<u32, u32>> named;
        test_support::lan_twin_ruled_bytes(in, [&named](u32 at, u32 n) { named.push_back({at, n}); });
        const auto rings = t.read(kHistories, 2304 * 6);
        const auto table = t.read(kTable, 888);
        n.unpack_race_457210(t.buffer, length, 0x42);
        const auto native = t.read(kHistories, 2304 * 6);
        t.write(kHistories, rings);
        t.write(kTable, table);
        t.m.put32(kSlot, slot);
        t.translated(0x457210, {t.buffer, length, 0x42});
        const auto translated = t.read(kHistories, 2304 * 6);
        EXPECT_EQ(t.m.u32(kSlot), (slot + 4) & 63);
        for (u32 i = 0; i < native.size(); ++i) {
            if (native[i] == translated[i]) continue;
            bool inside = false;
            for (const auto& [at, n] : named) inside = inside || (kHistories + i >= at && kHistories + i - at < n);
            EXPECT_TRUE(inside) << "byte " << kHistories + i;
        }
        EXPECT_EQ(native == translated, slot == 60);
    }
}

// A slot word far off its steps puts the slot's records anywhere, read-only
// memory among it: neither twin writes there (the translation is refused),
// so the ruling names only the bytes a twin can write, which the rigs put
// back once the native has run.
TEST(RaceProgressTwins, AHistorySlotOffItsStepsNamesNoReadOnlyByte) {
    Twins t;
    t.own(400, 350, 350, 300, 3.0f);
    const u32 length = t.translated(0x457600, {0x41, t.buffer, kOwnHistory});
    const u32 words[] = {t.buffer, length, 0x42};
    const test_support::TwinRulingInput in{0x457210, 0, words, 3, &t.m};
    t.m.put32(kSlot, 61);
    const std::int32_t sender = test_support::lan_twin_rulings_detail::ringed_sender(in);
    ASSERT_GE(sender, 0);
    // The slot that lays its records on a read-only block: 36 x slot over
    // the ring's start, by the inverse of 9 modulo 2^32.
    static const std::array<std::uint8_t, 256> kept{};
    constexpr u32 kReadOnly = 0x0BE00000;
    t.m.map_const(kReadOnly, kept.data(), kept.size());
    const u32 ring = 0x7EE240 + 2304 * static_cast<u32>(sender);
    u32 inverse = 9;
    for (int i = 0; i < 5; ++i) inverse *= 2 - 9 * inverse;
    const u32 slot = ((kReadOnly + 64 - ring) >> 2) * inverse;
    ASSERT_EQ(ring + 36 * slot, kReadOnly + 64);
    t.m.put32(kSlot, slot);
    ASSERT_TRUE(test_support::lan_twin_rulings_detail::history_slot_off_its_steps(in));
    std::vector<std::pair<u32, u32>> named;
    test_support::lan_twin_ruled_bytes(in, [&named](u32 at, u32 n) { named.push_back({at, n}); });
    bool ring_named = false;
    for (const auto& [at, n] : named) {
        ring_named = ring_named || (at == ring && n == 2304);
        for (u32 i = 0; i < n; ++i) {
            const platform::PcRaceMemory::Region* r = t.m.find(at + i, 1);
            EXPECT_TRUE(r == nullptr || r->writable) << "byte " << at + i;
        }
    }
    EXPECT_TRUE(ring_named);
}

// A race table whose count word is past eight: the translation's finders
// walk the count while the entries are mapped and write the entry of the
// first id they find, however far in (the unpack of a race state too);
// the ruling names that entry, and no later one that holds the id again.
TEST(RaceProgressTwins, AFinderPastTheEighthEntryIsRuledOnTheEntryItFinds) {
    constexpr u32 kNone = ~0u;
    struct Row {
        const char* what;
        u32 count, first, second;  // the count word; the entries holding the id (kNone: none)
        bool ruled;
        u32 named;    // the entry the walk writes, which must be named, or kNone
        u32 unnamed;  // an entry that must not be named, or kNone
    };
    const Row rows[] = {
        {"eight entries, the id in the last", 8, 7, kNone, false, kNone, kNone},
        {"nine entries, the id in the ninth", 9, 8, kNone, true, kNone, kNone},
        {"a count of 2^24, the id at entry 100", 0x01000000, 100, kNone, true, 100, kNone},
        {"a count that stops the walk at entry 100", 100, 100, kNone, true, kNone, 100},
        {"a count that lets it reach entry 100", 101, 100, kNone, true, 100, kNone},
        {"the id at entry 5 first, again at 100", 0x01000000, 5, 100, true, kNone, 100},
        {"the id at entry 20 first, again at 100", 0x01000000, 20, 100, true, 20, 100},
        {"the id at entry 70 first, again at 100", 0x01000000, 70, 100, true, 70, 100},
    };
    for (const Row& row : rows) {
        Twins t;
        for (u32 i = 0; i <= 100; ++i) t.m.put32(Twins::entry(i) + 4, 0x77);
        ASSERT_NE(t.m.find(Twins::entry(100), 108), nullptr);
        t.m.put32(kTable, row.count);
        for (u32 at : {row.first, row.second})
            if (at != kNone) t.m.put32(Twins::entry(at) + 4, 0x42);
        const u32 clock[] = {t.buffer, 0x42};
        const u32 result[] = {1, 2, 3, 0, 0x42, 5};
        const u32 finish[] = {1, 2, 0, 0x42, 5};
        const u32 unpack[] = {t.buffer, 60, 0x42};
        for (const auto& [routine, words, count] :
             {std::tuple{0x457410u, clock, 2u}, std::tuple{0x457790u, result, 6u}, std::tuple{0x4578D0u, finish, 5u},
              std::tuple{0x457210u, unpack, 3u}}) {
            SCOPED_TRACE(std::string(row.what) + ", routine " + std::to_string(routine));
            const test_support::TwinRulingInput in{routine, 0, words, count, &t.m};
            EXPECT_EQ(test_support::lan_twin_ruled(in) & test_support::kTwinRuledRefusal,
                      row.ruled ? test_support::kTwinRuledRefusal : 0u);
            std::vector<std::pair<u32, u32>> named;
            test_support::lan_twin_ruled_bytes(in, [&named](u32 at, u32 n) { named.push_back({at, n}); });
            auto covered = [&named](u32 e) {
                for (const auto& [at, n] : named)
                    if (at <= Twins::entry(e) && Twins::entry(e) + 108 - at <= n) return true;
                return false;
            };
            if (row.named != kNone) {
                EXPECT_TRUE(covered(row.named));
            }
            if (row.unnamed != kNone) {
                EXPECT_FALSE(covered(row.unnamed));
            }
        }
    }
}

// The connected test of one entry is ruled only for an index past the
// table's eight, which no caller hands it.
TEST(RaceProgressTwins, TheConnectedTestIsRuledPastTheEighthEntryOnly) {
    Twins t;
    for (const auto& [index, ruled] : {std::pair<u32, bool>{0, false}, {7, false}, {8, true}, {29, true}}) {
        SCOPED_TRACE(index);
        const u32 words[] = {index};
        const test_support::TwinRulingInput in{0x456AE0, 0x7DE418, words, 1, &t.m};
        EXPECT_EQ((test_support::lan_twin_ruled(in) & test_support::kTwinRuledRefusal) != 0, ruled);
    }
}

// The rank in a racing LAN race is ruled only where an entry it walks, or
// the player word of one, lies outside the windows the race's traffic
// runtime is lent: the session's player records, the race entry block and
// the heap are inside, the rest of the module's data image and the code
// outside; the count walks the table, the own entry is asked past it.
TEST(RaceProgressTwins, TheLanRankIsRuledOutsideTheRaceWindowsOnly) {
    constexpr u32 kState = 0x78026C, kMode = 0x780258, kSessionRecord = 0x7D6958 + 2160 * 3;
    constexpr u32 kAnyone = 0xFFFFFFFF;
    // The id at the bent entry's player word: as laid, the entry's own, one
    // another entry's, or the entry's own with the entry 255 frames silent
    // under the silence switch.
    enum Id { kLaid, kOwnId, kOtherId, kStaleId };
    struct Row {
        const char* what;
        u32 state, mode, count, own, bent, word;  // entry `bent`'s player word (kAnyone: none bent)
        bool ruled;
        Id id = kLaid;
    };
    const Row rows[] = {
        {"the fixture's heap records", 16, 3, 3, 1, kAnyone, 0, false},
        {"a session player record", 16, 4, 3, 1, 2, kSessionRecord, false},
        {"a record in the entry block", 16, 3, 3, 1, 2, 0x7DF418, false},
        {"no record", 16, 3, 3, 1, 2, 0, false},
        {"the last record word before the clock", 16, 3, 3, 1, 2, 0x7F1940 - 12, false},
        // A record whose id lies inside and its state word past the clock:
        // the runtime reads that word only for a recent entry of its id.
        {"a word reaching past the clock, the entry's id", 16, 3, 3, 1, 2, 0x7F1940 - 11, true, kOwnId},
        {"a word reaching past the clock, another id", 16, 3, 3, 1, 2, 0x7F1940 - 11, false, kOtherId},
        {"a word reaching past the clock, the entry's id gone stale", 16, 3, 3, 1, 2, 0x7F1940 - 11, false,
         kStaleId},
        {"a record whose id word reaches past the clock", 16, 3, 3, 1, 2, 0x7F1940 - 1, true, kOtherId},
        {"the module's data past the windows", 16, 3, 3, 1, 2, 0x8EF518, true},
        {"the data before the session", 16, 4, 3, 0, 0, 0x7D0018, true},
        {"the code", 16, 3, 3, 1, 1, 0x4110C0, true},
        {"the own entry past the count, its word outside", 16, 3, 2, 5, 5, 0x8EF518, true},
        {"an entry past the count, not the own one", 16, 3, 2, 1, 5, 0x8EF518, false},
        {"a count that walks past the clock", 16, 3, 800, 0, kAnyone, 0, true},
        {"a count that stays before it", 16, 3, 700, 0, kAnyone, 0, false},
        {"state 18 reads the rank table", 18, 3, 3, 1, 2, 0x8EF518, false},
        {"mode 1 asks no runtime", 16, 1, 3, 1, 2, 0x8EF518, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Twins t;
        const u32 kept_state = t.m.u32(kState), kept_mode = t.m.u32(kMode);
        for (u32 i = 3; i < 10; ++i) t.m.put32(Twins::entry(i), 0);
        t.m.put32(kTable, row.count);
        t.m.put32(kState, row.state);
        t.m.put32(kMode, row.mode);
        if (row.bent != kAnyone) t.m.put32(Twins::entry(row.bent), row.word);
        const u32 kept_switch = t.m.u8(0x850B04);
        if (row.id != kLaid) {
            const u32 e = Twins::entry(row.bent), id = t.m.u32(e + 4);
            if (row.word + 2 <= 0x7F1940) t.m.put16(row.word, static_cast<std::uint16_t>(row.id == kOtherId ? id + 1 : id));
            t.m.put8(0x850B04, row.id == kStaleId ? 1 : 0);
            t.m.put32(e + 84, t.m.u32(0x7F1938) - (row.id == kStaleId ? 255 : 0));
        }
        const u32 words[] = {row.own};
        const test_support::TwinRulingInput in{0x45A2B0, 0, words, 1, &t.m};
        EXPECT_EQ((test_support::lan_twin_ruled(in) & test_support::kTwinRuledRefusal) != 0, row.ruled);
        EXPECT_EQ(test_support::lan_twin_ruled(in) & test_support::kTwinRuledAnswer, 0u);
        t.m.put32(kState, kept_state);
        t.m.put32(kMode, kept_mode);
        t.m.put8(0x850B04, static_cast<std::uint8_t>(kept_switch));
    }
}

// The notice ticker's words are ruled past their ranges only (indices 0
// to 15, the count 0 to 16), for the append on its own ticker and the drop
// on the race's.
TEST(RaceProgressTwins, TheNoticeTickerIsRuledPastItsRangesOnly) {
    Twins t;
    const u32 ticker = t.s.heap->alloc(408);
    struct Row {
        u32 head, tail, count;
        bool ruled;
    };
    for (const Row& r : {Row{15, 15, 16, false}, Row{0, 0, 0, false}, Row{16, 0, 1, true}, Row{0, 16, 1, true},
                         Row{3, 4, 17, true}, Row{0xFFFFFFFF, 0, 0, true}}) {
        SCOPED_TRACE(testing::Message() << r.head << " " << r.tail << " " << r.count);
        for (const u32 q : {ticker, 0x7EE070u}) {
            t.m.put32(q + 384, r.head);
            t.m.put32(q + 388, r.tail);
            t.m.put32(q + 404, r.count);
        }
        const u32 words[] = {1153, ticker + 200};
        const unsigned append = test_support::lan_twin_ruled({0x459AA0, ticker, words, 2, &t.m});
        const unsigned drop = test_support::lan_twin_ruled({0x459F60, kTable, nullptr, 0, &t.m});
        EXPECT_EQ((append & test_support::kTwinRuledRefusal) != 0, r.ruled);
        EXPECT_EQ((drop & test_support::kTwinRuledRefusal) != 0, r.ruled);
    }
    // The ruled bytes name the ticker and the slot at its write index.
    t.m.put32(ticker + 388, 20);
    std::vector<std::pair<u32, u32>> bytes;
    test_support::lan_twin_ruled_bytes({0x459AA0, ticker, nullptr, 0, &t.m},
                                       [&](u32 at, u32 length) { bytes.push_back({at, length}); });
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), std::pair<u32, u32>{ticker, 408}), 1);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), std::pair<u32, u32>{ticker + 480, 24}), 1);
    for (const u32 q : {ticker, 0x7EE070u})
        for (const u32 o : {384u, 388u, 404u}) t.m.put32(q + o, 0);
}

// The entry table's tests and message writers through both bodies.
TEST(RaceEntryTwins, ConnectedTestsCountsClockAndResults) {
    Twins t;
    // The versus flag as the module answers it: the byte 0x850B04.
    t.service = [&t](const PcRaceCall& c) -> u32 {
        if (c.address != 0x4F53B0) throw std::runtime_error("call leaves the set at " + std::to_string(c.address));
        return t.m.u8(0x850B04) != 0 ? 1 : 0;
    };
    lan::N n(lan_test::context(), t.s);
    const struct {
        std::uint8_t versus;
        u32 age, state;
    } rows[] = {{0, 1000, 3}, {1, 254, 4}, {1, 255, 3}, {1, 0, 2}, {0, 0, 5}, {1, 3, 4}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.age);
        t.m.put8(0x850B04, r.versus);
        t.m.put32(kClock, 2000);
        for (u32 i = 0; i < 3; ++i) {
            t.m.put32(Twins::entry(i) + 84, 2000 - r.age * (i + 1) / 3);
            t.m.put32(t.players + 16 * i + 8, i == 1 ? r.state : 3);
        }
        for (u32 i = 0; i < 3; ++i)
            EXPECT_EQ(t.translated(0x456AE0, {i}, kTable) & 0xFF, n.connected_456ae0(kTable, i)) << i;
        EXPECT_EQ(t.translated(0x456B40, {}, kTable), n.connected_456b40(kTable));
        EXPECT_EQ(t.translated(0x4575B0, {0x41}), n.racing_4575b0(0x41));
    }
    // While the race runs, an entry heard after the clock (a negative age,
    // a peer heard in the countdown before the start set the clock back)
    // is connected in both, as is one heard at the clock: no ruling names
    // either.
    t.m.put8(0x850B04, 1);
    t.m.put32(kClock, 2000);
    for (u32 i = 0; i < 3; ++i) t.m.put32(t.players + 16 * i + 8, 3);
    for (const u32 heard : {2000u, 2001u, 2000u + 0x7FFFFFFFu}) {
        SCOPED_TRACE(heard);
        t.m.put32(Twins::entry(1) + 84, heard);
        const u32 index[] = {1};
        EXPECT_EQ(n.connected_456ae0(kTable, 1), 1u);
        EXPECT_EQ(t.translated(0x456AE0, {1}, kTable) & 0xFF, 1u);
        EXPECT_EQ(n.connected_456b40(kTable), t.translated(0x456B40, {}, kTable));
        EXPECT_EQ(n.connected_456b40(kTable), 3u);
        // The others done: entry 1 still races, in both.
        for (const u32 i : {0u, 2u}) t.m.put8(Twins::entry(i) + 88, 1);
        EXPECT_EQ(n.all_done_456870(kTable), 0u);
        for (const u32 i : {0u, 2u}) t.m.put8(Twins::entry(i) + 88, 0);
        for (const auto& [routine, self] : {std::pair{0x456AE0u, kTable}, std::pair{0x456B40u, kTable},
                                            std::pair{0x4575B0u, 0u}, std::pair{0x456870u, kTable}})
            EXPECT_EQ(test_support::lan_twin_ruled({routine, self, index, 1, &t.m}), 0u) << std::hex << routine;
    }
    // Heard 2^31 frames before the clock is silent for both: the silence
    // wraps to a negative difference only one frame further on.
    t.m.put32(Twins::entry(1) + 84, 2000u - 0x7FFFFFFFu);
    EXPECT_EQ(n.connected_456ae0(kTable, 1), 0u);
    EXPECT_EQ(t.translated(0x456AE0, {1}, kTable) & 0xFF, 0u);
    t.m.put32(Twins::entry(1) + 84, 2000);
    // A count word past the table's eight entries is walked whole by the
    // bulk set's readers only: the ruling names it.
    for (const u32 count : {3u, 9u}) {
        t.m.put32(kTable, count);
        t.m.put32(Twins::entry(8) + 4, 0x48);
        const auto before = t.read(kTable, 1024);
        {
            // The native body walks eight entries at most: no id found,
            // nothing written anywhere.
            const auto diff = off_the_stacks(t.m);
            n.clock_457410(t.buffer, 0x48);
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << count;
        }
        EXPECT_EQ(t.read(kTable, 1024), before);
        // Of the bytes, the entries past the eighth alone, where the walk
        // past the eighth finds the id and writes.
        const u32 words[] = {t.buffer, 0x48};
        std::vector<std::pair<u32, u32>> named;
        test_support::lan_twin_ruled_bytes({0x457410, 0, words, 2, &t.m},
                                           [&](u32 at, u32 length) { named.push_back({at, length}); });
        using Named = std::vector<std::pair<u32, u32>>;
        const Named ninth = {{Twins::entry(8), 108}};
        EXPECT_EQ(named, count > 8 ? ninth : Named{});
        {
            // Within the table's eight the translation finds no id either.
            const auto diff = off_the_stacks(t.m);
            t.translated(0x457410, {t.buffer, 0x48});
            if (count <= 8) { EXPECT_TRUE(diff.wrote(test_support::GuestWrites())); }
        }
        EXPECT_EQ(t.read(kTable, 1024) == before, count <= 8);
        auto translated = t.read(kTable, 1024);
        for (const auto& [at, length] : named)
            for (u32 b = 0; b < length; ++b)
                if (at + b >= kTable && at + b < kTable + 1024) translated[at + b - kTable] = before[at + b - kTable];
        EXPECT_EQ(translated, before) << "a byte that differs outside those named";
        EXPECT_EQ(test_support::lan_twin_ruled({0x457410, 0, words, 2, &t.m}) != 0, count > 8);
        t.write(kTable, before);
        t.m.put32(Twins::entry(8) + 4, 0);
    }
    // The drop of the lost players past the eighth entry says goodbye to the
    // player such an entry names: of the datagrams, those to that player
    // alone are named, and of the bytes its mark as left with the entries.
    {
        const u32 player = t.s.heap->alloc(0x86C);
        t.m.put16(player, 0x48);
        t.m.put32(player + 580, 0x0500000A);
        t.m.put16(player + 584, 41455);
        t.m.put32(Twins::entry(8), player);
        for (const u32 count : {8u, 9u}) {
            t.m.put32(kTable, count);
            std::vector<std::pair<u32, std::uint16_t>> to;
            std::vector<std::pair<u32, u32>> bytes;
            const test_support::TwinRulingInput in{0x459F60, kTable, nullptr, 0, &t.m};
            test_support::lan_twin_ruled_sent(in, [&](u32 address, std::uint16_t port) { to.push_back({address, port}); });
            test_support::lan_twin_ruled_bytes(in, [&](u32 at, u32 length) { bytes.push_back({at, length}); });
            const std::vector<std::pair<u32, std::uint16_t>> to_player = {{0x0500000A, 0xEFA1}};
            EXPECT_EQ(to, count > 8 ? to_player : decltype(to){}) ;
            EXPECT_EQ(std::count(bytes.begin(), bytes.end(), std::pair<u32, u32>{player + 8, 4}), count > 8 ? 1 : 0);
        }
        t.m.put32(Twins::entry(8), 0);
    }
    t.m.put32(kTable, 3);
    // A peer's status word, the clock message and a finish result leave the
    // same table.
    auto same = [&t](auto native_call, u32 address, std::initializer_list<u32> args, u32 ecx = 0) {
        const auto table = t.read(kTable, 888);
        native_call();
        const auto native = t.read(kTable, 888);
        t.write(kTable, table);
        t.translated(address, args, ecx);
        EXPECT_EQ(t.read(kTable, 888), native) << std::hex << address;
    };
    for (const auto& [word, stamp] : {std::pair{0x8u, 100u}, std::pair{0x2u, 99u}, std::pair{0x55555555u, 100u},
                                      std::pair{0x800u, 120u}})
        same([&, word = word, stamp = stamp] { n.packed_4567d0(kTable, 1, word, stamp); }, 0x4567D0, {1, word, stamp}, kTable);
    // An index past the table's eight entries names none: both leave the
    // table and what follows it as they were.
    for (const u32 index : {8u, 9u, 0x40000000u}) {
        const auto before = t.read(kTable, 2048);
        auto diff = off_the_stacks(t.m);
        n.packed_4567d0(kTable, index, 0x8, 100);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << index;
        EXPECT_EQ(t.read(kTable, 2048), before) << index;
        diff = off_the_stacks(t.m);
        t.translated(0x4567D0, {index, 0x8, 100}, kTable);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << index;
        EXPECT_EQ(t.read(kTable, 2048), before) << index;
    }
    t.m.put32(t.buffer, 0x1234);
    same([&] { n.clock_457410(t.buffer, 0x42); }, 0x457410, {t.buffer, 0x42});
    same([&] { n.clock_457410(t.buffer, 0x99); }, 0x457410, {t.buffer, 0x99});
    same([&] { n.result_4578d0(700, 45, 0x41, 400); }, 0x4578D0, {700, 45, 0, 0x41, 400});
    // The histories emptied.
    const auto histories = t.read(kHistories, 6 * 2304);
    n.histories_455ef0();
    const auto native = t.read(kHistories, 6 * 2304);
    const u32 clock = t.m.u32(kClock);
    t.write(kHistories, histories);
    t.m.put32(kClock, 77);
    t.translated(0x455EF0, {});
    EXPECT_EQ(t.read(kHistories, 6 * 2304), native);
    EXPECT_EQ(t.m.u32(kClock), clock);
}

// The table rebuilt from the race player slots (0x4566C0, each entry by
// 0x456560) and the race communication reset (0x456CB0) through both bodies.
// One row is named: a session whose player count is 0 names, in the bulk
// body, whatever its first player word holds (the native body none). A slot
// id above 16 bits names no player in either (the slot's word is compared
// whole with the players' ids), so its entry is built after the slot.
TEST(RaceEntryTwins, EntriesBuiltFromTheSlots) {
    Twins t;
    std::vector<u32> printed;
    t.service = [&](const PcRaceCall& c) -> u32 {
        if (c.address == 0x580F92) return printed.push_back(c.args[0]), 0;
        if (c.address == 0x4F53B0) return 0;
        throw std::runtime_error("call leaves the set at " + std::to_string(c.address));
    };
    lan::N n(lan_test::context(), t.s);
    constexpr u32 kSession = 0x7D68AC, kSlots = 0x850B1C, kSlotCount = 0x850B34;
    const u32 slots = t.s.heap->alloc(8 * 32), session = t.s.heap->alloc(24 + 4 * 4),
              people = t.s.heap->alloc(3 * 160);
    for (u32 i = 0; i < 3; ++i) {
        const u32 p = people + 160 * i;
        for (u32 b = 0; b < 160; ++b) t.m.put8(p + b, static_cast<std::uint8_t>(0x11 * (i + 1) + b));
        t.m.put32(p, 0x41 + i);
        t.m.put32(session + 24 + 4 * i, p);
    }
    const struct {
        const char* name;
        bool with_session;
        u32 players, slot_count, high_id;
        bool same;
        int wide_slot = -1;  // the one slot given the high bits (-1: every slot)
    } rows[] = {
        {"no session: the entries name no player", false, 0, 3, 0, true},
        {"players found, the rest named after the first", true, 3, 4, 0, true},
        {"at most six entries", true, 2, 8, 0, true},
        {"no slots", true, 3, 0, 0, true},
        {"named: a session of no players", true, 0, 2, 0, false},
        {"a slot id above 16 bits", true, 3, 2, 0x10000, true},
        {"the one slot id above 16 bits", true, 3, 3, 0x10000, true, 0},
        {"a slot id above 16 bits past the six built", true, 3, 8, 0x10000, true, 6},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        t.m.put32(kSession, r.with_session ? session : 0);
        t.m.put32(session + 20, r.players);
        t.m.put32(kSlots, slots);
        t.m.put32(kSlotCount, r.slot_count);
        t.m.put32(kClock, 0x321);
        for (u32 i = 0; i < 8; ++i) {
            const u32 s = slots + 32 * i;
            for (u32 b = 0; b < 32; ++b) t.m.put8(s + b, static_cast<std::uint8_t>(0xA0 + 3 * i + b));
            // Slots 0 and 2 carry a session player's id, the others none.
            const bool wide = r.wide_slot < 0 || r.wide_slot == static_cast<int>(i);
            t.m.put32(s, (i == 0 ? 0x41 : i == 2 ? 0x43 : 0x70 + i) + (wide ? r.high_id : 0));
        }
        t.m.put32(0x7EE1F0, 7), t.m.put32(0x7EE1F4, 8), t.m.put32(0x7EE1F8, 9), t.m.put32(0x7EE204, 10);
        const auto table = t.read(kTable, 888), shown = t.read(0x7EE1F0, 24);
        // The differential target's rulings name exactly the rows that
        // differ, and of their bytes only those that differ: the player
        // words, or the entry of the wide id.
        std::vector<std::pair<u32, u32>> named;
        test_support::lan_twin_ruled_bytes({0x456CB0, 0, nullptr, 0, &t.m},
                                           [&](u32 at, u32 length) { named.push_back({at, length}); });
        EXPECT_EQ(!named.empty(), !r.same);
        n.commrace_456cb0();
        const auto native = t.read(kTable, 888), native_shown = t.read(0x7EE1F0, 24);
        t.write(kTable, table);
        t.write(0x7EE1F0, shown);
        printed.clear();
        t.translated(0x456CB0, {});
        EXPECT_EQ(t.read(kTable, 888) == native, r.same);
        {
            auto translated = t.read(kTable, 888);
            for (const auto& [at, length] : named)
                for (u32 b = 0; b < length; ++b)
                    if (at + b >= kTable && at + b < kTable + 888) translated[at + b - kTable] = native[at + b - kTable];
            EXPECT_EQ(translated, native) << "a byte that differs outside those named";
        }
        EXPECT_EQ(t.read(0x7EE1F0, 24), native_shown);
        EXPECT_EQ(t.m.u32(kTable), std::min(r.slot_count, 6u));
        EXPECT_EQ(native_shown[8], 240u);
        EXPECT_EQ(printed.size(), std::min(r.slot_count, 6u)) << "one line a built entry";
        if (!r.same && r.players == 0) {
            // Only the player words differ: the bulk body's the session's
            // stale first word, the native body's none.
            auto translated = t.read(kTable, 888);
            for (u32 i = 0; i < r.slot_count; ++i) {
                EXPECT_EQ(t.m.u32(Twins::entry(i)), people);
                for (u32 b = 0; b < 4; ++b) translated[4 + 108 * i + b] = 0;
            }
            EXPECT_EQ(translated, native);
        }
        if (r.high_id != 0 && r.wide_slot <= 0) {
            // Slot 0's id holds the first player's low bits and more: the
            // slot names the entry's car in both, not that player; slot 2,
            // its id exact in the one-slot row, finds its player.
            EXPECT_NE(t.m.u8(people + 148), t.m.u8(slots + 24));
            EXPECT_EQ(native[4 + 9], t.m.u8(slots + 24));
            EXPECT_EQ(t.m.u8(Twins::entry(0) + 9), t.m.u8(slots + 24));
            if (r.wide_slot == 0) {
                EXPECT_EQ(native[4 + 2 * 108 + 9], t.m.u8(people + 2 * 160 + 148));
                EXPECT_EQ(t.m.u8(Twins::entry(2) + 9), t.m.u8(people + 2 * 160 + 148));
            }
        }
    }
}

// The answers lan/ gives in place (the clock, the table emptied), the
// finished-or-connected count, a shared string handle and a peer's goal
// result through both bodies.
TEST(RaceEntryTwins, InPlaceRowsCountsHandlesAndGoalResults) {
    Twins t;
    std::vector<u32> closed;
    t.service = [&](const PcRaceCall& c) -> u32 {
        if (c.address == 0x4F53B0) return t.m.u8(0x850B04) != 0 ? 1 : 0;
        if (c.address == 0x4401D0) {
            // The close leaves the slot in ECX, as every service answers it.
            closed.push_back(c.args[0]);
            pc_answer_ecx(c, c.args[0]);
            return 0u;
        }
        throw std::runtime_error("call leaves the set at " + std::to_string(c.address));
    };
    lan::N n(lan_test::context(), t.s);
    auto native_row = [&](u32 address, std::initializer_list<u32> args, u32 ecx = 0) {
        u32 out = 0;
        EXPECT_TRUE(lan::network_native_row(lan_test::context(), t.s, address, ecx, args.begin(),
                                            static_cast<u32>(args.size()), out))
            << std::hex << address;
        return out;
    };
    for (const u32 v : {0u, 77u, 0xFFFFFFFFu}) {
        EXPECT_EQ(native_row(0x455D30, {v}), v);
        EXPECT_EQ(t.m.u32(kClock), v);
        EXPECT_EQ(native_row(0x455D40, {}), t.translated(0x455D40, {}));
        EXPECT_EQ(t.translated(0x455D30, {v + 1}), v + 1);
        EXPECT_EQ(t.m.u32(kClock), v + 1);
        EXPECT_EQ(native_row(0x455D40, {}), v + 1);
    }
    const auto full = t.read(kTable, 888);
    {
        // The table emptied: its count alone, in both.
        const auto diff = off_the_stacks(t.m);
        native_row(0x456CE0, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kTable, 0)));
    }
    const auto emptied = t.read(kTable, 888);
    t.write(kTable, full);
    {
        const auto diff = off_the_stacks(t.m);
        t.translated(0x456CE0, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kTable, 0)));
    }
    EXPECT_EQ(t.read(kTable, 888), emptied);
    EXPECT_EQ(t.m.u32(kTable), 0u);
    t.m.put32(kTable, 3);

    // Finished or connected: the finish byte counts an entry whatever its age.
    t.m.put8(0x850B04, 1);
    t.m.put32(kClock, 5000);
    for (const auto& [finished, age] : {std::pair{0u, 10u}, std::pair{1u, 10u}, std::pair{1u, 400u},
                                        std::pair{0u, 400u}, std::pair{2u, 255u}}) {
        for (u32 i = 0; i < 3; ++i) {
            t.m.put8(Twins::entry(i) + 88, i == 1 ? finished : 0);
            t.m.put32(Twins::entry(i) + 84, 5000 - age * i);
        }
        EXPECT_EQ(t.translated(0x456C30, {}, kTable), native_row(0x456C30, {}, kTable)) << finished << " " << age;
    }

    // A handle sharing its source's block: both count one more holder.
    const u32 block = t.s.heap->alloc(32), cells = t.s.heap->alloc(8);
    t.m.put32(block, 1);
    t.m.put32(cells + 4, block + 12);
    // The handle takes its source's text and the block one more holder:
    // nothing else, in both.
    for (const bool translated : {false, true}) {
        t.m.put32(cells, 0);
        const u32 holders = t.m.u32(block);
        const auto diff = off_the_stacks(t.m);
        EXPECT_EQ(translated ? t.translated(0x523CF0, {cells + 4}, cells) : native_row(0x523CF0, {cells + 4}, cells),
                  cells);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(cells, block + 12).u32(block, holders + 1))) << translated;
    }
    EXPECT_EQ(t.m.u32(block), 3u);
    EXPECT_EQ(t.m.u32(cells), block + 12);

    // An address item constructed in place takes its source's word; one
    // that is its own source keeps the invalid address its reset stores.
    // The bulk body keeps its exception frame in the module's thread block.
    t.module.tib = lan::network_module(lan_test::context(), t.s).tib;
    for (const u32 from : {cells + 4, cells}) {
        t.m.put32(cells, 0x0A000002);
        t.m.put32(cells + 4, 0x0A000007);
        // The item's word alone, in both: its source's, or the reset's
        // invalid address.
        const test_support::GuestWrites item =
            test_support::GuestWrites().u32(cells, from == cells ? 0xFF00FF00u : 0x0A000007u);
        auto diff = off_the_stacks(t.m);
        EXPECT_EQ(native_row(0x4586A0, {cells, from}), cells);
        EXPECT_TRUE(diff.wrote(item));
        const u32 native = t.m.u32(cells);
        t.m.put32(cells, 0x0A000002);
        diff = off_the_stacks(t.m);
        EXPECT_EQ(t.translated(0x4586A0, {cells, from}), cells);
        EXPECT_TRUE(diff.wrote(item));
        EXPECT_EQ(t.m.u32(cells), native);
        EXPECT_EQ(native, from == cells ? 0xFF00FF00u : 0x0A000007u);
    }

    // Goal results: the entry of the id stamped, the goal flag set by a goal,
    // and the car playing the entry has its event closed; an unknown id
    // changes nothing.
    const u32 works = t.s.heap->alloc(3 * 4184);
    for (u32 c = 0; c < 3; ++c) {
        t.m.put32(0x799D18 + 60 * c, works + 4184 * c);
        t.m.put32(works + 4184 * c + 4180, (c + 1) % 3);  // car 0 plays entry 1, car 1 entry 2
    }
    const struct {
        u32 clock, goal, section, id, finish, car;
    } results[] = {{900, 880, 12, 0x41, 4321, 8}, {901, 0, 3, 0x42, 77, 9}, {902, 5, 4, 0x99, 1, 0}};
    for (const auto& r : results) {
        SCOPED_TRACE(r.id);
        t.m.put8(kTable + 876, 0);
        const auto table = t.read(kTable, 888);
        n.result_457790(r.clock, r.goal, r.section, r.id, r.finish);
        const auto native = t.read(kTable, 888);
        t.write(kTable, table);
        closed.clear();
        t.translated(0x457790, {r.clock, r.goal, r.section, 0, r.id, r.finish});
        EXPECT_EQ(t.read(kTable, 888), native);
        EXPECT_EQ(closed, r.car == 0 ? std::vector<u32>{} : std::vector<u32>{r.car});
        EXPECT_EQ(t.m.u8(kTable + 876), r.goal != 0 && r.id != 0x99 ? 1u : 0u);
    }
}

TEST(RaceProgressTwins, TheSyntheticImageHoldsWhatTheRaceStateReads) {
    const test_support::SyntheticImage image;
    auto f32 = [&image](u32 a) {
        float v;
        std::memcpy(&v, image.bytes.data() + (a - kExeImageBase), 4);
        return v;
    };
    auto text = [&image](u32 a) { return std::string(reinterpret_cast<const char*>(image.bytes.data() + (a - kExeImageBase))); };
    EXPECT_EQ(f32(0x5A9214) * f32(0x628130), 1.0f) << "the progress scales undo each other";
    EXPECT_EQ(f32(0x5A91BC), 1.0f / 30.0f);
    EXPECT_EQ(f32(0x5A91B8), 255.0f);
    EXPECT_EQ(f32(0x62806C), 1.0f);
    EXPECT_EQ(f32(0x628064), 0.5f);
    EXPECT_EQ(text(0x5A915C), "Traffic %d");
    EXPECT_EQ(text(0x5A91B0), "%s %s");
    EXPECT_EQ(text(0x626468), "%s");
    // Every status text and format ends before the next begins.
    const u32 texts[] = {0x5A90DC, 0x5A90F0, 0x5A9100, 0x5A9114, 0x5A9130, 0x5A9148, 0x5A915C, 0x5A916C,
                         0x5A917C, 0x5A9194, 0x5A91B0, 0x5A91B8, 0x5A91C0, 0x5A91E4, 0x5A9204, 0x5A9214};
    for (std::size_t i = 0; i + 1 < std::size(texts); ++i) {
        if (texts[i] == 0x5A91B8) continue;  // the fade constants
        EXPECT_FALSE(text(texts[i]).empty()) << std::hex << texts[i];
        EXPECT_LT(texts[i] + text(texts[i]).size(), texts[i + 1]) << std::hex << texts[i];
    }
    for (u32 g = 1; g < 24; ++g) EXPECT_LT(f32(0x5CED30 + 4 * (g - 1)), f32(0x5CED30 + 4 * g)) << "ascending";
    double base;
    std::memcpy(&base, image.bytes.data() + (0x5CEDE8 - kExeImageBase), 8);
    EXPECT_EQ(base, 10.0);
    EXPECT_LT(f32(0x5CEDF4), f32(0x5CEDF0));
    EXPECT_GT(f32(0x5B0424), f32(0x5B4440));
    EXPECT_GT(f32(0x5B4440), f32(0x5B018C));
    u32 x, y;
    std::memcpy(&x, image.bytes.data() + (0x63E0BC - kExeImageBase), 4);
    std::memcpy(&y, image.bytes.data() + (0x63E0C0 - kExeImageBase), 4);
    EXPECT_LE(x, 640u);
    EXPECT_LE(y, 480u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test

// The LAN race start and the host's update messages as translations: arming
// and the failed start, the start ask, echo and answer, the guest's clock
// from the echoes, the race begin, and the update builder with its writers
// and the line-up table.
#include "lan_session_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace lan_race_start_tests {

using namespace lan_session_fixture;

constexpr u32 kState = 0x850B10, kCountdown = 0x850B14, kTick = 0x850B18, kAverage = 0x850B20, kNewest = 0x850B28;
constexpr u32 kRace = 0x7D68A4;

class LanSessionRaceStartTest : public LanSessionTest {
protected:
    u32 s = 0x988DC8, own = player(0), host = player(1);
    void SetUp() override {
        LanSessionTest::SetUp();
        session(s, {own, host}, own, host);
    }
};

TEST_F(LanSessionRaceStartTest, ArmingAndTheFailedStart) {
    for (u32 state : {0u, 1u, 2u, 7u, 9u}) {
        f.put32(kState, state);
        f.put8(0x850B04, 1);
        const auto armed = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4F5360, 0, {}).eax, state) << "the state on entry";
        // Armed from state 0 only: the state 2 and its byte cleared.
        test_support::GuestWrites arming;
        if (state == 0) arming.u32(kState, 2).u8(0x850B04, 0);
        EXPECT_TRUE(armed.wrote(arming)) << state;
        f.put32(kState, state);
        const auto failed = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4F53A0, 0, {}).eax & 0xFF, state == 1 ? 1u : 0u);
        EXPECT_TRUE(failed.wrote(test_support::GuestWrites())) << state << ": a question only";
    }
}

TEST_F(LanSessionRaceStartTest, AskAndAnswerCarryTheirFields) {
    f.put32(kRace, 0x1234);
    f.put32(kTick, 0xA0B0C0D0);
    f.memory.put16(own + 72, 0x0104);
    const std::vector<std::uint8_t> ask = {24, 2, 0x34, 0x12, 0, 0, 0xD0, 0xC0, 0xB0, 0xA0}, answer = {22, 0x34, 0x04};
    // Each call's whole difference: its record queued to the host, nothing else.
    test_support::GuestWrites asked;
    packet_writes(asked, host, {ask});
    const auto asking = test_support::GuestDiff::writable(f.memory);
    f.run(0x4F55D0, 0, {});
    EXPECT_TRUE(asking.wrote(asked));
    test_support::GuestWrites answered;
    packet_writes(answered, host, {ask, answer});
    const auto answering = test_support::GuestDiff::writable(f.memory);
    f.run(0x516550, 0, {});
    EXPECT_TRUE(answering.wrote(answered));
    const std::vector<Queued> queued = this->queued();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].player, host);
    EXPECT_EQ(queued[0].bytes, (std::vector<std::uint8_t>{24, 2, 0x34, 0x12, 0, 0, 0xD0, 0xC0, 0xB0, 0xA0}));
    EXPECT_EQ(queued[1].player, host);
    EXPECT_EQ(queued[1].bytes, (std::vector<std::uint8_t>{22, 0x34, 0x04}));
}

TEST_F(LanSessionRaceStartTest, TheHostEchoesAsksOfItsRaceInState7) {
    f.put8(s + 7, 1);
    f.put32(kRace, 5);
    f.put32(kCountdown, 0x12345);
    const u32 pl = f.bump(16);
    f.put32(pl, 5);
    f.put32(pl + 4, 0x77);
    const u32 guest = player(2);
    const std::vector<std::uint8_t> echo = {24, 2, 5, 0, 0, 0, 0x77, 0, 0, 0, 0x45, 0x23};
    for (u32 state : {9u, 7u}) {
        f.put32(kState, state);
        // In state 7 the echo queued to the asking guest; in state 9 nothing.
        test_support::GuestWrites w;
        if (state == 7) packet_writes(w, guest, {echo});
        const auto heard = test_support::GuestDiff::writable(f.memory);
        f.run(0x4F53D0, 0, {pl, guest});
        EXPECT_TRUE(heard.wrote(w)) << state;
    }
    f.put32(pl, 6);
    const auto other = test_support::GuestDiff::writable(f.memory);
    f.run(0x4F53D0, 0, {pl, guest});
    EXPECT_TRUE(other.wrote(test_support::GuestWrites())) << "an ask of another race";
    const std::vector<Queued> queued = this->queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].player, guest);
    EXPECT_EQ(queued[0].bytes, (std::vector<std::uint8_t>{24, 2, 5, 0, 0, 0, 0x77, 0, 0, 0, 0x45, 0x23}));
}

TEST_F(LanSessionRaceStartTest, TheGuestKeepsItsCountdownInStepWithTheEchoes) {
    f.put32(kRace, 3);
    f.put32(kState, 9);
    f.put32(kAverage, 0xFFFFFFFF);
    f.put32(kNewest, 0);
    const u32 pl = f.bump(16);
    // The echo's whole difference: the clock's three words, or nothing.
    auto echo = [&](u32 stamp, u32 countdown, u32 from, const test_support::GuestWrites& writes) {
        f.put32(pl, 3);
        f.put32(pl + 4, stamp);
        f.memory.put16(pl + 8, static_cast<std::uint16_t>(countdown));
        const auto heard = test_support::GuestDiff::writable(f.memory);
        f.run(0x4F53D0, 0, {pl, from});
        EXPECT_TRUE(heard.wrote(writes)) << stamp << " " << countdown << " from " << std::hex << from;
    };
    f.put32(kTick, 104);
    echo(100, 100, host, test_support::GuestWrites().u32(kAverage, 4096).u32(kCountdown, 200704).u32(kNewest, 100));
    // The same stamp and an older one are stale; another sender is not the host.
    f.put32(kTick, 110);
    echo(100, 50, host, {});
    echo(99, 50, host, {});
    echo(105, 50, player(2), {});
    // The averages truncate toward zero: a sum of -3 halves to -1; the
    // countdown (1 + 0 + 1) / 2 stays 1.
    f.put32(kAverage, static_cast<u32>(-3 - ((110 - 108) << 10)));
    f.put32(kCountdown, 1);
    echo(108, 0, host, test_support::GuestWrites().u32(kAverage, static_cast<u32>(-1)).u32(kNewest, 108));
    EXPECT_EQ(static_cast<std::int32_t>(f.u32(kCountdown)), (1 + 0 + 1) / 2);
    EXPECT_TRUE(queued().empty());
    // Without a session nothing is read or written.
    f.put32(kCurrent, 0);
    f.put32(kNewest, 0);
    echo(200, 1, host, {});
}

TEST_F(LanSessionRaceStartTest, RaceBeginSetsUpTheNetworkRace) {
    f.put32(kRace, 17);
    f.put8(0x65A7A6, 0xFE);
    f.put32(0x7C24E8, bits(2.0f));
    f.image32(0x62806C, {bits(0.5f)});
    for (u32 a : {0x490290u, 0x456CB0u, 0x4F5320u, 0x49B450u, 0x4F5150u}) f.stand_in(a, 0);
    f.stand_in(0x4EDCE0, 4);
    const auto begun = test_support::GuestDiff::writable(f.memory);
    f.run(0x4F5270, 0, {});
    EXPECT_TRUE(begun.wrote(test_support::GuestWrites()
                                .u32(0x850B00, 0xFFFFFFFE)
                                .u32(0x7D68A8, 17)
                                .f32(0x7C24E8, 2.5f)
                                .u8(s + 8, 1)));
    EXPECT_EQ(calls_made(), (std::vector<u32>{0x490290, 0x456CB0, 0x4F5320, 0x4EDCE0, 0x49B450, 0x4F5150}));
    EXPECT_EQ(f.calls_to(0x4EDCE0)[0].ecx, 0x659930u);
    EXPECT_EQ(f.calls_to(0x4EDCE0)[0].args[0], 4u);
    EXPECT_EQ(f.calls_to(0x49B450)[0].args[0], 1u);
    f.calls.clear();
    f.put32(kCurrent, 0);
    const auto none = test_support::GuestDiff::writable(f.memory);
    f.run(0x4F5270, 0, {});
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(none.wrote(test_support::GuestWrites())) << "no session";
}

// ---- Host update messages ------------------------------------------------------------------

class LanSessionUpdatesTest : public LanSessionRaceStartTest {
protected:
    static constexpr u32 kBuffers = 0x63AFB0;
    u32 table = 0;
    void SetUp() override {
        LanSessionRaceStartTest::SetUp();
        for (u32 t = 0; t < 8; ++t) {
            const u32 b = kBuffers + 0x530 * t;
            f.put32(b, kTrackingClass);
            f.put32(b + 4, b + 24);
            f.put32(b + 12, 1304);
        }
        f.stand_in(0x491890, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.ecx + 8, 0);
            x.put32(c.ecx + 16, 0);
            return 0u;
        });
        f.stand_in(0x580F92, 0);
        table = f.bump(32 * 8);
        f.put32(0x850B1C, table);
        f.put32(s + 20, 2);
        f.put32(own + 8, 2);
        f.put32(host + 8, 3);
        f.memory.put16(own, 4);
        f.memory.put16(host, 8);
    }
    std::vector<std::uint8_t> content(u32 t) const {
        const u32 b = kBuffers + 0x530 * t;
        return f.read(f.u32(b + 4), f.u32(b + 8));
    }
    u32 sequence(u32 t) const { return f.u32(s + 104 + 4 * t); }
    void build(u32 t, u32 writer) {
        f.registers.ebx = t;
        EXPECT_EQ(f.run(0x5162F0, 0, {writer}).removed, 0u) << "the caller removes the writer";
    }
    // The builder's writes for type t whose payload comes out as `payload`
    // (stated before the call, as far as they differ from now): the previous
    // length saved; the record (type, sequence, payload) over the previous
    // content, its length; when a byte of it differs or the length does,
    // the sequence spent and written over, the changed flag left set, the
    // position after the sequence and every other player's pending flag;
    // else the flag cleared and the position at the end.
    test_support::GuestWrites build_writes(u32 t, const std::vector<std::uint8_t>& payload) const {
        const u32 ss = f.u32(kCurrent);
        const u32 b = kBuffers + 0x530 * t, data = f.u32(b + 4), held = f.u32(b + 8), seq = f.u32(ss + 104 + 4 * t);
        std::vector<std::uint8_t> record = {static_cast<std::uint8_t>(t)};
        for (std::uint8_t x : le(seq)) record.push_back(x);
        record.insert(record.end(), payload.begin(), payload.end());
        const bool spent = f.read(data, static_cast<u32>(record.size())) != record || record.size() != held;
        if (spent)
            for (u32 i = 0; i < 4; ++i) record[1 + i] = static_cast<std::uint8_t>((seq + 1) >> (8 * i));
        test_support::GuestWrites w;
        w.changes(f.memory, b + 20, le(held, 2));
        w.changes(f.memory, b + 22, {static_cast<std::uint8_t>(spent ? 1 : 0)});
        w.changes(f.memory, b + 8, le(static_cast<u32>(record.size())));
        w.changes(f.memory, b + 16, le(spent ? 5 : static_cast<u32>(record.size())));
        w.changes(f.memory, data, record);
        if (spent) {
            w.changes(f.memory, ss + 104 + 4 * t, le(seq + 1));
            const u32 count = f.u32(ss + 20);
            for (u32 i = 0; i < count; ++i)
                if (const u32 p = f.u32(ss + 24 + 4 * i); p != f.u32(ss + 88)) w.changes(f.memory, p + 600 + t, {1});
        }
        return w;
    }
    // A build whose whole difference is the builder's for `payload` and
    // `more` (the line-up table's).
    void build(u32 t, u32 writer, const std::vector<std::uint8_t>& payload, const char* what,
               const test_support::GuestWrites& more = {}) {
        test_support::GuestWrites w = build_writes(t, payload);
        for (const auto& [at, b] : more.entries()) w.bytes(at, b);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        build(t, writer);
        EXPECT_TRUE(diff.wrote(w)) << what;
    }
    // Line-up entry i as the refill writes it for player record p (+26 and
    // +27 not written).
    void entry_writes(test_support::GuestWrites& w, u32 i, u32 p) const {
        const u32 e = table + 32 * i;
        w.u32(e, f.u16(p)).u32(e + 4, i).bytes(e + 8, f.read(p + 32, 16));
        w.u8(e + 24, f.u8(p + 148)).u8(e + 25, f.u8(p + 152)).u32(e + 28, f.u32(p + 128));
    }
};

TEST_F(LanSessionUpdatesTest, ASequenceIsSpentOnlyOnAChange) {
    f.put32(s + 104 + 4, 41);
    const std::vector<std::uint8_t> settings(40, 0);
    build(1, 0x515EE0, settings, "the first build");
    EXPECT_EQ(sequence(1), 42u);
    EXPECT_EQ(f.u8(host + 601), 1);
    EXPECT_EQ(f.u8(own + 601), 0) << "not the own player";
    std::vector<std::uint8_t> want = {1, 42, 0, 0, 0};
    want.resize(45, 0);
    EXPECT_EQ(content(1), want);
    // Built again alike: nothing spent, nobody marked.
    f.put8(host + 601, 0);
    build(1, 0x515EE0, settings, "built again alike");
    EXPECT_EQ(sequence(1), 42u);
    EXPECT_EQ(f.u8(host + 601), 0);
    // One changed byte of the same length: spent, also for a player in state 0.
    f.put32(host + 8, 0);
    f.put8(0x65A7A4 + 39, 9);
    std::vector<std::uint8_t> changed(settings);
    changed[39] = 9;
    build(1, 0x515EE0, changed, "one byte changed");
    EXPECT_EQ(sequence(1), 43u);
    EXPECT_EQ(f.u8(host + 601), 1);
    EXPECT_EQ(content(1)[1], 43);
    EXPECT_EQ(content(1)[44], 9);
}

TEST_F(LanSessionUpdatesTest, WritersOfTypesZeroToThree) {
    std::vector<std::uint8_t> lobby_settings;
    for (u32 i = 0; i < 20; ++i) {
        f.put8(0x77FF90 + i, static_cast<std::uint8_t>(i + 1));
        lobby_settings.push_back(static_cast<std::uint8_t>(i + 1));
    }
    build(0, 0x515EC0, {}, "type 0, another session");
    EXPECT_EQ(content(0).size(), 5u) << "another session: the type and sequence only";
    build(3, 0x515F70, {}, "type 3, another session");
    EXPECT_EQ(content(3).size(), 5u);
    // The players of the list: the active ones with their state bytes.
    f.put32(host + 24, 1);
    f.put8(host + 75, 1);
    f.put32(host + 12, 0);
    build(2, 0x515EF0, {4, 0, 2 | 0x20, 8, 0, 3 | 0x10 | 0x20}, "type 2");
    EXPECT_EQ(content(2), (std::vector<std::uint8_t>{2, 1, 0, 0, 0, 4, 0, 2 | 0x20, 8, 0, 3 | 0x10 | 0x20}));
    // The game session: the settings and every slot's online id.
    session(kSession, {own, host}, own, host);
    f.put32(own + 24, 0);
    f.memory.put16(host + 72, 0x0109);
    f.put32(host + 88, 0xCAFE);
    build(0, 0x515EC0, lobby_settings, "type 0, the game session");
    EXPECT_EQ(content(0).size(), 25u);
    EXPECT_EQ(content(0)[5], 1);
    build(3, 0x515F70, {0x09, 0x01, 0xFE, 0xCA, 0, 0}, "type 3, the game session");
    EXPECT_EQ(content(3), (std::vector<std::uint8_t>{3, 1, 0, 0, 0, 0x09, 0x01, 0xFE, 0xCA, 0, 0}));
}

TEST_F(LanSessionUpdatesTest, TheLineUpKeepsItsTablePerRaceAndSixRecordsAPage) {
    f.put32(kRace, 7);
    f.put32(0x7D688C, 0x55);
    f.put32(0x850B30, 0);
    f.put32(s + 96, 7);
    // Six records in the table; the seventh would be the first player record.
    for (u32 i = 0; i < 6; ++i) f.memory.put16(0x7D68E0 + 20 * i, static_cast<std::uint16_t>(0x100 + i));
    for (u32 p : {own, host}) {
        for (u32 i = 0; i < 16; ++i) f.put8(p + 32 + i, static_cast<std::uint8_t>('a' + i));
        f.put32(p + 128, p == own ? 0x11 : 0x22);
        f.put32(p + 148, 0x1F3);
        f.put32(p + 152, 0x2F4);
    }
    // The table at a pattern, so that each entry's field shows and the two
    // bytes not written keep it.
    for (u32 i = 0; i < 32 * 8; ++i) f.put8(table + i, 0xCC);
    std::vector<std::uint8_t> line_up = {7, 0, 0, 0, 0x55, 0, 0, 0};
    line_up.resize(8 + 40, 0);
    line_up.push_back(6);
    for (u32 i = 0; i < 6; ++i) {
        line_up.push_back(static_cast<std::uint8_t>(i));
        line_up.push_back(1);
    }
    line_up.push_back(2);
    for (u32 i = 0; i < 2; ++i) {
        const u32 p = i == 0 ? own : host;
        for (std::uint8_t x : {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(f.u16(p)), std::uint8_t{0},
                               std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0xF3}, std::uint8_t{0xF4},
                               static_cast<std::uint8_t>(f.u32(p + 128)), std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0}})
            line_up.push_back(x);
        for (u32 k = 0; k < 16; ++k) line_up.push_back(static_cast<std::uint8_t>('a' + k));
    }
    // The table refilled for race 7: its race number, its count, its two
    // entries.
    test_support::GuestWrites refill;
    refill.u32(0x850B30, 7).u32(0x850B34, 2);
    entry_writes(refill, 0, own);
    entry_writes(refill, 1, host);
    build(4, 0x5162B0, line_up, "the line-up", refill);
    const std::vector<std::uint8_t> c = content(4);
    ASSERT_EQ(c.size(), 5u + 4 + 4 + 40 + 1 + 12 + 1 + 27 * 2);
    EXPECT_EQ(c[5], 7);
    EXPECT_EQ(c[9], 0x55);
    EXPECT_EQ(c[53], 6) << "page 0 carries six of the seven";
    EXPECT_EQ(c[54], 0x00);
    EXPECT_EQ(c[55], 0x01);
    EXPECT_EQ(c[64], 0x05);
    EXPECT_EQ(c[66], 2) << "two line-up entries";
    EXPECT_EQ(std::vector<std::uint8_t>(c.begin() + 67, c.begin() + 78),
              (std::vector<std::uint8_t>{0, 4, 0, 0, 0, 0xF3, 0xF4, 0x11, 0, 0, 0}));
    EXPECT_EQ(f.u32(0x850B30), 7u);
    EXPECT_EQ(f.u32(0x850B34), 2u);
    EXPECT_EQ(f.calls_to(0x580F92).size(), 2u);
    EXPECT_EQ(f.calls_to(0x580F92)[0].args[0], 0x5E6B60u);
    // A player joining under the same race number changes nothing in the table.
    f.put32(s + 20, 3);
    f.put32(s + 32, player(2));
    build(4, 0x5162B0, line_up, "the line-up again, the table kept");
    EXPECT_EQ(f.u32(0x850B34), 2u);
    EXPECT_EQ(f.calls_to(0x580F92).size(), 2u);
}

TEST_F(LanSessionUpdatesTest, TheLineUpTableTakesAtMostSixEntries) {
    std::vector<u32> players;
    for (u32 i = 0; i < 8; ++i) players.push_back(player(i % 10));
    session(s, players, own, host);
    f.put32(kRace, 2);
    f.put32(0x850B30, 0);
    const u32 beyond = table + 32 * 6;
    for (u32 i = 0; i < 32 * 8; ++i) f.put8(table + i, 0xCC);
    f.put32(beyond, 0xBEEF);
    // Six entries of the eight players, the seventh's place left; page 0
    // of no race record.
    test_support::GuestWrites refill;
    refill.u32(0x850B30, 2).u32(0x850B34, 6);
    std::vector<std::uint8_t> line_up = {2, 0, 0, 0, 0, 0, 0, 0};
    line_up.resize(8 + 40, 0);
    line_up.push_back(0);
    line_up.push_back(6);
    for (u32 i = 0; i < 6; ++i) {
        entry_writes(refill, i, players[i]);
        for (std::uint8_t x : {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(f.u16(players[i])),
                               static_cast<std::uint8_t>(f.u16(players[i]) >> 8), std::uint8_t{0}, std::uint8_t{0},
                               f.u8(players[i] + 148), f.u8(players[i] + 152)})
            line_up.push_back(x);
        for (std::uint8_t x : le(f.u32(players[i] + 128))) line_up.push_back(x);
        const auto name = f.read(players[i] + 32, 16);
        line_up.insert(line_up.end(), name.begin(), name.end());
    }
    build(4, 0x5162B0, line_up, "eight players", refill);
    EXPECT_EQ(f.u32(0x850B34), 6u);
    EXPECT_EQ(f.u32(beyond), 0xBEEFu);
}

TEST_F(LanSessionUpdatesTest, AllReadyIsUpdateSixWithTheRaceNumbersLowByte) {
    f.put32(kRace, 0x1234);
    f.registers.ebx = 0x5A5A;
    // Update 6 built as the builder builds it, and nothing else.
    const test_support::GuestWrites w = build_writes(6, {0x34});
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x516440, 0, {});
    EXPECT_TRUE(diff.wrote(w));
    EXPECT_EQ(content(6), (std::vector<std::uint8_t>{6, 1, 0, 0, 0, 0x34}));
    EXPECT_EQ(f.u8(host + 606), 1);
}

}  // namespace lan_race_start_tests
}  // namespace velora::test

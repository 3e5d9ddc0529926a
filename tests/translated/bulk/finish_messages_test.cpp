// The finish and leave messages: the bytes each builds in its packet buffer,
// who gets them (the finish's records queued in the set into each player's
// packet), and the player state the leave message leaves behind.
#include <algorithm>
#include <set>

#include "race_setup_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kSessionWord = 0x7D68AC, kSession = 0x0C100000, kPlayers = 0x0C200000;
constexpr std::uint32_t kVtable = 0x627C48, kAppend = 0x491900, kClock = 0x7F1938, kEntries = 0x7DE418, kVersus = 0x4F53B0,
                        kSend = 0x491B60;

// Records 2,160 bytes apart, as the session's are: the queue fills a
// player's packet at +0x298 and keeps its lengths up to +0x854.
constexpr std::uint32_t kRecordBytes = 0x870, kPacket = 0x298, kPacketData = 0x2AC, kPacketRoom = 1304;
std::uint32_t player(std::uint32_t i) { return kPlayers + kRecordBytes * i; }

struct Sent {
    std::uint32_t to;  // ecx of the queue (the player), or the send's address record
    std::uint32_t capacity;
    std::vector<std::uint8_t> bytes;
    bool operator==(const Sent&) const = default;
};

class FinishMessagesTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x7D68A0, 0x20);
        f.block(kSession, 0x100);
        f.block(kPlayers, kRecordBytes * 8);
        // Each player's empty packet, as the session's set-up leaves it.
        for (std::uint32_t i = 0; i < 8; ++i) {
            const std::uint32_t out = player(i) + kPacket;
            f.put32(out, kVtable);
            f.put32(out + 4, player(i) + kPacketData);
            f.put32(out + 12, kPacketRoom);
        }
        f.image32(kVtable, {kAppend});
        // The buffer's append as the packet buffer does it: the bytes at the
        // write position, the bytes held growing with it.
        f.stand_in(kAppend, 8, [](TranslatedFixture& fx, const PcRaceCall& c) {
            const std::uint32_t b = c.ecx, at = fx.u32(b + 16);
            EXPECT_LE(at + c.args[1], fx.u32(b + 12));
            fx.write(fx.u32(b + 4) + at, fx.read(c.args[0], c.args[1]));
            fx.put32(b + 16, at + c.args[1]);
            fx.put32(b + 8, std::max(fx.u32(b + 8), at + c.args[1]));
            return 0u;
        });
        // The race clock and the connected test run in the set: the clock
        // word, the race entries and the versus flag (off: age not counted).
        f.block(0x7F1900, 0x100);
        f.put32(kClock, 0x00ABCDEF);
        f.block(kEntries, 0x400);
        f.stand_in(kVersus, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0xFFFFFF00u; });
        f.stand_in(kSend, 12, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            EXPECT_EQ(c.args[1], 0u);
            EXPECT_EQ(c.args[2], 0u);
            sent.push_back(message(fx, c.args[0], c.ecx));
            return 1u;
        });
    }
    // The records the queue (in the set) put in each player's packet, in
    // player order: the packet as it stands, its two head bytes first.
    std::vector<Sent> queued() {
        std::vector<Sent> v;
        for (std::uint32_t i = 0; i < 8; ++i) {
            const std::uint32_t out = player(i) + kPacket, held = f.u32(out + 8);
            if (held != 0) v.push_back({player(i), f.u32(out + 12), f.read(player(i) + kPacketData, held)});
        }
        return v;
    }
    static Sent message(TranslatedFixture& fx, std::uint32_t to, std::uint32_t buffer) {
        EXPECT_EQ(fx.u32(buffer), kVtable);
        return {to, fx.u32(buffer + 12), fx.read(fx.u32(buffer + 4), fx.u32(buffer + 8))};
    }
    // A session of players with (state, id); the own record is player `own`.
    void session(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& players, std::uint32_t own) {
        f.put32(kSessionWord, kSession);
        f.put32(kSession + 20, static_cast<std::uint32_t>(players.size()));
        for (std::uint32_t i = 0; i < players.size(); ++i) {
            f.put32(kSession + 24 + 4 * i, player(i));
            f.put32(player(i), 0x55550000 | players[i].second);  // a 16-bit id, junk above
            f.put32(player(i) + 8, players[i].first);
        }
        f.put32(kSession + 88, player(own));
    }

    // A race entry for each connected id, naming the session's player with
    // that id (or a record of no player when the session has none).
    void race_entries(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& players) {
        std::uint32_t n = 0;
        for (const std::uint32_t id : connected) {
            std::uint32_t record = kPlayers + 0x400 * 7;
            for (std::uint32_t i = 0; i < players.size(); ++i)
                if (players[i].second == id) record = player(i);
            if (record == kPlayers + 0x400 * 7) f.put32(record, id), f.put32(record + 8, 3);
            const std::uint32_t e = kEntries + 4 + 108 * n++;
            f.put32(e, record);
            f.put32(e + 4, id);
        }
        f.put32(kEntries, n);
    }

    std::set<std::uint32_t> connected;
    std::vector<Sent> sent;
};

TEST_F(FinishMessagesTest, FinishGoesToEveryRacingConnectedPeerButTheOwnRecord) {
    // 0 own, 1 racing, 2 not racing, 3 racing but not connected, 4 racing.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> players = {
        {3, 0x100}, {3, 0x101}, {2, 0x102}, {3, 0x103}, {3, 0xBEEF}};
    session(players, 0);
    connected = {0x100, 0x101, 0x102, 0xBEEF};
    race_entries(players);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4F5F00, 0, {0xFFFF1234, 0x89ABCDEF, 0x01020304}, 0x77);
    EXPECT_EQ(r.eax, kSession);
    EXPECT_EQ(r.removed, 0u);
    // The queue runs in the set: each packet holds its head word and the
    // record, nothing is sent before a flush.
    const std::vector<std::uint8_t> bytes = {0,    0,    29,   0xEF, 0xCD, 0x34, 0x12, 0xEF,
                                             0xCD, 0xAB, 0x89, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(queued(), (std::vector<Sent>{{player(1), kPacketRoom, bytes}, {player(4), kPacketRoom, bytes}}));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(f.u32(player(1) + 0x7C4), 2u) << "the record is the packet's open one";
    // The connection is tested for racing players with an entry only: the
    // versus flag is asked once per entry tested (0x103 has none).
    EXPECT_EQ(f.calls_to(kVersus).size(), 3u);
    // The whole difference: in each receiver's packet the head word (put
    // through the buffer's append, which leaves its write position past
    // it) and the record copied after it, the bytes held, and the record
    // the open one; no player's state, nothing else.
    test_support::GuestWrites w;
    for (const std::uint32_t i : {1u, 4u}) {
        const std::uint32_t out = player(i) + kPacket;
        w.bytes(player(i) + kPacketData, bytes).u32(out + 8, 15).u32(out + 16, 2).u32(player(i) + 0x7C4, 2);
    }
    EXPECT_TRUE(diff.wrote(w));
}

TEST_F(FinishMessagesTest, NoSessionOrNoOtherRacerSendsNothing) {
    auto diff = test_support::GuestDiff::writable(f.memory);
    const auto none = f.run(0x4F5F00, 0, {1, 2, 3}, 0x77);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    EXPECT_EQ(none.eax, 0u);
    EXPECT_TRUE(f.calls.empty());

    const std::vector<std::pair<std::uint32_t, std::uint32_t>> players = {{3, 1}, {2, 2}, {7, 3}};
    session(players, 0);
    connected = {1, 2, 3};
    race_entries(players);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4F5F00, 0, {1, 2, 3}).eax, kSession);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "no packet, no player written";
}

TEST_F(FinishMessagesTest, LeaveSendsSixDatagramsAndMarksThePlayerLeft) {
    const struct {
        std::uint32_t reason;
        bool sends;
    } cases[] = {{0, true}, {4, true}, {0x1FF, true}, {5, false}, {0x105, false}, {0x205, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        sent.clear();
        f.calls.clear();
        const std::uint32_t p = player(2);
        f.put32(p + 8, 3);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4F4CD0, p, {c.reason});
        EXPECT_EQ(r.removed, 4u);
        // The player's state alone (the message is built on the stack).
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(p + 8, 7)));
        const std::vector<std::uint8_t> bytes = {0x02, 0x00, 0x11, static_cast<std::uint8_t>(c.reason)};
        EXPECT_EQ(sent, c.sends ? std::vector<Sent>(6, Sent{p + 580, 4, bytes}) : std::vector<Sent>{});
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test

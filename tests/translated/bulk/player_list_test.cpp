// The player list of the licence profile screens: the searches, one entry,
// the arrays, the display entries, the selection and the box answer.
#include <string>

#include "frontend_fixture.h"

#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kList = 0x830D48, kReceived = 0x989330, kCount = 0x98A5F0, kSessionPointer = 0x7D68AC;
constexpr std::uint32_t kGame = 0x98A650, kLobby = 0x988DC8, kSlotTable = 0x7DCBE0, kSlotCount = 0x7DD130;
constexpr std::uint32_t kPlayers = 0x0B000000, kEmpty = 0x6255D5;
constexpr std::uint32_t kRecvArray = kList + 18584, kPlayerArray = kList + 18984, kInfoArray = kList + 19384,
                        kKeys = kList + 19784, kListed = kList + 21384;

std::uint32_t player(std::uint32_t i) { return kPlayers + 2160 * i; }
std::uint32_t info(std::uint32_t p, std::uint32_t j) { return p + 32 + 136 * j; }
std::uint32_t received(std::uint32_t k) { return kReceived + 48 * k; }
std::uint32_t display(std::uint32_t k) { return kList + 184 + 184 * k; }

class PlayerListTest : public FrontendTest {
protected:
    void SetUp() override {
        f.block(0x830D40, 0x5400);
        f.block(0x7D68A0, 16);
        f.block(0x988D00, 0x1B00);
        f.block(kSlotTable, 0x560);
        f.block(0x659930, 0x20);
        f.block(kPlayers, 0x4000);
    }
    // A received entry with an identity pair and a name.
    void receive(std::uint32_t k, std::uint32_t id1, std::uint32_t id2, std::uint32_t first = 0) {
        f.put32(received(k), first);
        f.put32(received(k) + 16, id1);
        f.put32(received(k) + 20, id2);
        f.put32(received(k) + 24, id1 + 1);
        f.put32(received(k) + 28, id2 + 1);
    }
    // An information record with an identity pair and its flag byte.
    void identify(std::uint32_t s, std::uint32_t id1, std::uint32_t id2, std::uint8_t flag = 0) {
        f.put32(s + 24, id1);
        f.put32(s + 28, id2);
        f.put32(s + 32, id1 + 1);
        f.put32(s + 36, id2 + 1);
        f.put8(s + 43, flag);
    }
    // The game session, open, with players 0 to n - 1; player 1 is its own.
    void game_session(std::uint32_t n) {
        f.put32(kSessionPointer, kGame);
        f.put8(kGame + 5, 1);
        f.put32(kGame + 20, n);
        for (std::uint32_t i = 0; i < n; ++i) {
            f.put32(kGame + 24 + 4 * i, player(i));
            f.put32(player(i) + 8, 3);
        }
        f.put32(kGame + 88, player(1));
    }
};

TEST_F(PlayerListTest, ReceivedEntrySearchAndCount) {
    receive(0, 5, 6);
    receive(1, 7, 8);
    receive(2, 7, 8);
    const std::uint32_t out = kPlayers + 0x3F00;
    const struct {
        std::uint32_t count, id1, id2, found;
    } cases[] = {{3, 7, 8, received(1)}, {3, 5, 6, received(0)}, {3, 5, 8, 0}, {1, 7, 8, 0},
                 {0, 5, 6, 0},           {0xFFFFFFFF, 5, 6, 0}};
    for (const auto& c : cases) {
        f.put32(kCount, c.count);
        f.put32(out, 0xDDDDDDDD);
        auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x491F80, kList, {c.id1, c.id2, 0, 0, out});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(out, c.found)))
            << c.count << " " << c.id1 << "," << c.id2;
        EXPECT_EQ(r.removed, 20u);
        diff = test_support::GuestDiff::writable(f.memory);
        const auto n = f.run(0x4920D0, 0, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        EXPECT_EQ(n.eax, c.count);
        EXPECT_EQ(n.removed, 0u);
    }
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(PlayerListTest, SessionPlayerSearch) {
    game_session(3);
    f.put32(player(0) + 8, 7);  // out of play
    identify(info(player(0), 0), 1, 1);
    f.put32(player(0) + 24, 1);
    identify(info(player(1), 0), 2, 2);  // the own player
    f.put32(player(1) + 24, 1);
    identify(info(player(2), 0), 3, 3);
    identify(info(player(2), 1), 4, 4);
    f.put32(player(2) + 24, 2);
    identify(kSlotTable + 136, 5, 5);
    f.put32(kSlotCount, 2);
    const std::uint32_t out = kPlayers + 0x3F00;
    const struct {
        std::uint32_t session, id, player, info;
    } cases[] = {{kGame, 4, player(2), info(player(2), 1)}, {kGame, 3, player(2), info(player(2), 0)},
                 {kGame, 1, 0, 0},                          {kGame, 2, 0, 0},
                 {kGame, 5, 0, kSlotTable + 136},           {kGame, 9, 0, 0},
                 {kLobby, 4, 0, 0},                         {0, 5, 0, 0}};
    for (const auto& c : cases) {
        f.put32(kSessionPointer, c.session);
        f.put32(out, 0xDDDDDDDD);
        f.put32(out + 4, 0xDDDDDDDD);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x492410, kList, {c.id, c.id, 0, 0, out, out + 4});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(out, c.player).u32(out + 4, c.info)))
            << c.session << " " << c.id;
        EXPECT_EQ(r.removed, 24u);
    }
    // A closed game session finds nothing either.
    f.put32(kSessionPointer, kGame);
    f.put8(kGame + 5, 0);
    f.put32(out, 0xDDDDDDDD);
    f.put32(out + 4, 0xDDDDDDDD);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x492410, kList, {3, 3, 0, 0, out, out + 4});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(out, 0).u32(out + 4, 0)));
}

TEST_F(PlayerListTest, OneEntryFromItsSources) {
    const std::uint32_t entry = kPlayers + 0x3000, t = received(4), r = player(2), s = info(player(2), 0);
    f.put32(t, 1);
    f.put8(s + 43, 0x9C);
    const struct {
        std::uint32_t t, r, s, text;
        std::uint8_t flags[7];  // +40 to +46
    } cases[] = {
        {t, r, s, t + 32, {1, 0, 1, 0, 1, 0, 0x9C}}, {t, 0, s, t + 32, {1, 0, 0, 1, 1, 0, 0}},
        {0, 0, s, s, {0, 0, 0, 1, 0, 0, 0x9C}},      {0, r, 0, kEmpty, {0, 0, 1, 0, 0, 0, 0}},
        {0, 0, 0, kEmpty, {0, 0, 0, 0, 0, 0, 0}},    {received(5), 0, 0, received(5) + 32, {1, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        for (std::uint32_t o = 0; o < 184; ++o) f.put8(entry + o, 0xEE);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto res = f.run(0x491E70, entry, {c.t, c.r, c.s, 11, 12, 13, 14});
        EXPECT_EQ(res.removed, 28u);
        // The three sources, the text, the four words, the seven flag
        // bytes and nine zero bytes; +32 and everything from +56 kept.
        test_support::GuestWrites w;
        w.u32(entry, c.t).u32(entry + 4, c.r).u32(entry + 8, c.s).u32(entry + 12, c.text);
        for (std::uint32_t k = 0; k < 4; ++k) w.u32(entry + 16 + 4 * k, 11 + k);
        w.bytes(entry + 40, std::vector<std::uint8_t>(c.flags, c.flags + 7));
        w.bytes(entry + 47, std::vector<std::uint8_t>(9, 0));
        EXPECT_TRUE(diff.wrote(w)) << c.t;
    }
    EXPECT_TRUE(f.calls.empty());  // the no-answer method is a routine of the set
}

TEST_F(PlayerListTest, ArraysFromReceivedEntriesAndFromTheSessionList) {
    for (std::uint32_t k = 0; k < 3; ++k) receive(k, 100 + k, 200 + k);
    f.put32(kCount, 3);
    f.put32(kListed, 77);
    auto r = f.run(0x492520, kList, {0xFF01, 9});
    EXPECT_EQ(r.eax, 3u);
    EXPECT_EQ(r.removed, 8u);
    EXPECT_EQ(f.u32(kListed), 77u);
    for (std::uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(f.u32(kRecvArray + 4 * k), received(k));
        EXPECT_EQ(f.u32(kKeys + 16 * k), 100 + k);
        EXPECT_EQ(f.u32(kKeys + 16 * k + 12), 201 + k);
        EXPECT_EQ(f.u32(kPlayerArray + 4 * k), 0u);  // no open game session
        EXPECT_EQ(f.u32(kInfoArray + 4 * k), 0u);
    }
    EXPECT_TRUE(f.calls.empty());

    // From the session list, run in the set over a game session of three
    // (player 1 its own) and a slot table of one: flags 3 list every
    // player's record, flags 4 the others' and the slot. The third
    // player's record has a received entry.
    game_session(3);
    for (std::uint32_t i = 0; i < 3; ++i) f.put32(player(i) + 24, 1);
    identify(info(player(0), 0), 50, 60);
    identify(info(player(1), 0), 70, 80);
    identify(info(player(2), 0), 101, 201);
    identify(kSlotTable, 300, 400);
    f.put32(kSlotCount, 1);
    const struct {
        std::uint32_t kind;
        std::vector<std::uint32_t> infos, players, received_at, keys;
    } lists[] = {{0, {info(player(0), 0), info(player(1), 0), info(player(2), 0)}, {player(0), player(1), player(2)},
                  {0, 0, received(1)}, {50, 70, 101}},
                 {1, {info(player(0), 0), info(player(2), 0), kSlotTable}, {player(0), player(2), 0},
                  {0, received(1), 0}, {50, 101, 300}}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.kind);
        f.calls.clear();
        r = f.run(0x492520, kList, {0, l.kind});
        EXPECT_EQ(r.eax, 0u);
        expect_log({});
        EXPECT_EQ(f.u32(kListed), 3u);
        for (std::uint32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(f.u32(kInfoArray + 4 * k), l.infos[k]) << k;
            EXPECT_EQ(f.u32(kPlayerArray + 4 * k), l.players[k]) << k;
            EXPECT_EQ(f.u32(kRecvArray + 4 * k), l.received_at[k]) << k;
            EXPECT_EQ(f.u32(kKeys + 16 * k), l.keys[k]) << k;
            EXPECT_EQ(f.u32(kKeys + 16 * k + 8), l.keys[k] + 1) << k;
        }
    }
    // Without a session nothing is listed.
    f.calls.clear();
    f.put32(kSessionPointer, 0);
    f.run(0x492520, kList, {0, 1});
    EXPECT_EQ(f.u32(kListed), 0u);
    expect_log({});
}

TEST_F(PlayerListTest, DisplayEntries) {
    // Mode 2 with exactly 100 received entries fills every display entry.
    for (std::uint32_t k = 0; k < 100; ++k) {
        receive(k, 1000 + k, 1);
        f.put32(kRecvArray + 4 * k, received(k));
        f.put32(kKeys + 16 * k, 1000 + k);
    }
    f.put32(kCount, 100);
    auto r = f.run(0x4920E0, kList, {2});
    EXPECT_EQ(r.removed, 4u);
    for (std::uint32_t k = 0; k < 100; ++k) {
        ASSERT_EQ(f.u32(display(k)), received(k)) << k;
        ASSERT_EQ(f.u32(display(k) + 12), received(k) + 32) << k;
        ASSERT_EQ(f.u32(display(k) + 16), 1000 + k) << k;
    }
    EXPECT_TRUE(f.calls.empty());

    // Without a session, mode 1 empties entry 0 and stops.
    f.put8(display(0) + 44, 1);
    r = f.run(0x4920E0, kList, {1});
    EXPECT_EQ(f.u32(display(0) + 12), kEmpty);
    EXPECT_EQ(f.u8(display(0) + 40), 1);  // not among the bytes cleared
    for (std::uint32_t b = 41; b < 56; ++b) EXPECT_EQ(f.u8(display(0) + b), 0);
    EXPECT_EQ(f.u32(display(0)), received(0));
    EXPECT_EQ(f.u32(display(1) + 12), received(1) + 32);

    // Mode 0 with a session: one player with a received entry, one without.
    f.put32(kCount, 2);
    receive(0, 70, 71);
    // (the session list in the set: the own player 1 holds no record)
    game_session(3);
    f.put32(player(0) + 24, 1);
    f.put32(player(2) + 24, 1);
    identify(info(player(0), 0), 70, 71, 0x41);
    identify(info(player(2), 0), 90, 91, 0x42);
    f.calls.clear();
    r = f.run(0x4920E0, kList, {0});
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(f.u32(display(0)), received(0));
    EXPECT_EQ(f.u32(display(0) + 12), received(0) + 32);  // the received entry's name wins
    EXPECT_EQ(f.u8(display(0) + 46), 0x41);
    EXPECT_EQ(f.u32(display(1)), 0u);
    EXPECT_EQ(f.u32(display(1) + 12), info(player(2), 0));
    EXPECT_EQ(f.u8(display(1) + 46), 0x42);
    EXPECT_EQ(f.u32(display(2) + 12), kEmpty);
    EXPECT_EQ(f.u32(display(2)), received(2));  // the entry just past the last keeps its words
    EXPECT_EQ(f.u32(display(3) + 12), received(3) + 32);
}

TEST_F(PlayerListTest, Selection) {
    // Received-entry mode copies display entry l of received entry l.
    receive(0, 5, 6);
    receive(1, 7, 8);
    f.put32(kCount, 2);
    f.put32(kKeys + 16 * 3, 7);
    f.put32(kKeys + 16 * 3 + 4, 8);
    for (std::uint32_t o = 0; o < 184; o += 4) f.put32(display(1) + o, 0x51000000 + o);
    auto r = f.run(0x492280, kList, {3, 0, 2});
    EXPECT_EQ(r.removed, 12u);
    for (std::uint32_t o = 0; o < 184; o += 4) ASSERT_EQ(f.u32(kList + o), 0x51000000 + o) << o;
    // No match: the selection stays.
    f.put32(kKeys + 16 * 3 + 4, 9);
    f.put32(kList, 0xAB);
    f.run(0x492280, kList, {3, 0, 2});
    EXPECT_EQ(f.u32(kList), 0xABu);

    // Session-list mode: the listed record with the key's pair.
    game_session(4);
    f.put32(player(0) + 24, 1);
    f.put32(player(3) + 24, 1);
    identify(info(player(0), 0), 7, 8, 0x17);
    identify(info(player(3), 0), 7, 9);
    f.put32(kKeys + 16 * 3 + 4, 8);
    f.calls.clear();
    r = f.run(0x492280, kList, {3, 1, 1});
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(f.u32(kList), received(1));
    EXPECT_EQ(f.u32(kList + 4), player(0));
    EXPECT_EQ(f.u32(kList + 8), info(player(0), 0));
    EXPECT_EQ(f.u32(kList + 12), received(1) + 32);
    EXPECT_EQ(f.u8(kList + 46), 0x17);
    // Without a session it does nothing.
    f.put32(kSessionPointer, 0);
    f.put32(kList, 0xCD);
    f.calls.clear();
    f.run(0x492280, kList, {3, 1, 1});
    EXPECT_EQ(f.u32(kList), 0xCDu);
    expect_log({});
}

// The answers post the lobby query's requests, which run in the set: the
// query's kind (0x98A610), its target pair, its answer word and its event
// armed (cleared, then state 1). Answer 10 keeps the kind it had.
TEST_F(PlayerListTest, BoxAnswers) {
    game_session(3);
    const std::uint32_t s = info(player(2), 0), t = received(6);
    identify(s, 0x111, 0x222);
    receive(6, 0x333, 0x444);
    f.put32(kList + 8, s);
    f.put32(kList, t);
    f.put32(0x988F40 + 992, 0x555);  // the id the screens named
    f.put32(0x988F40 + 996, 0x666);
    constexpr std::uint32_t kKept = 0x5A5A5A5A, kNoAnswer = 0xFFFFFFFE;
    const struct {
        std::uint32_t answer;
        bool posted;
        std::uint32_t kind, low, high, answer_word;
    } cases[] = {
        {1, true, 1, 0x111, 0x222, kNoAnswer},   {4, true, 2, 0x333, 0x444, kNoAnswer},
        {2, true, 5, 0x333, 0x444, kNoAnswer},   {8, true, 4, 0x555, 0x666, 1},
        {9, true, 3, 0x555, 0x666, 0},           {10, true, kKept, 0x555, 0x666, 2},
        {3, false, kKept, 0, 0, kNoAnswer},      {5, false, kKept, 0, 0, kNoAnswer},
        {6, false, kKept, 0, 0, kNoAnswer},      {7, false, kKept, 0, 0, kNoAnswer},
        {11, false, kKept, 0, 0, kNoAnswer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        f.calls.clear();
        for (std::uint32_t a : {0x98A5F8u, 0x98A5FCu, 0x98A604u, 0x98A610u, 0x98A61Cu, 0x988F44u}) f.put32(a, kKept);
        f.put8(0x98A60D, 0x5A);
        const auto r = f.run(0x491FE0, kList, {c.answer, 0});
        EXPECT_EQ(r.removed, 8u);
        expect_log({});
        EXPECT_EQ(f.u32(0x98A610), c.kind);
        if (c.posted) {
            EXPECT_EQ(f.u32(0x98A5F8), c.low);
            EXPECT_EQ(f.u32(0x98A5FC), c.high);
            EXPECT_EQ(f.u8(0x98A60D), 0);
            EXPECT_EQ(f.u32(0x98A61C), 0u);
            EXPECT_EQ(f.u32(0x988F44), 1u);
            EXPECT_EQ(f.u32(0x988F48), 0u);
            EXPECT_EQ(f.u32(0x988F4C), 0xFFFFFFFFu);
            if (c.answer_word != kNoAnswer) {
                EXPECT_EQ(f.u32(0x98A604), c.answer_word);
            }
        } else {
            EXPECT_EQ(f.u32(0x988F44), kKept);
        }
    }
}

// Ids with the 16-bit id's top bit set are found too: the lookup gets the
// selected player's id as the 16 bits it is, so the player is found.
TEST_F(PlayerListTest, AnswerZeroMarksTheRoomsSelectedPlayerAsLeaving) {
    game_session(3);
    f.put32(0x659940, 2);
    for (std::uint32_t base : {40u, 0x7FFEu, 0x8028u, 0xFFF0u})
    for (std::uint32_t reason : {0u, 0x107u}) {
        SCOPED_TRACE(testing::Message() << "ids from " << base << ", reason " << reason);
        for (std::uint32_t i = 0; i < 3; ++i) f.put32(player(i), 0xFFFF0000 | (base + i));
        f.calls.clear();
        f.put8(player(2) + 620, 0);
        f.put8(player(2) + 621, 0xEE);
        f.run(0x491FE0, kList, {0, reason});
        // The player lookup runs in the set: nothing leaves it.
        expect_log({});
        EXPECT_EQ(f.u8(player(2) + 620), 1);
        EXPECT_EQ(f.u8(player(2) + 621), reason & 0xFF);
    }
    // Without a session: nothing.
    f.put32(kSessionPointer, 0);
    f.calls.clear();
    f.run(0x491FE0, kList, {0, 3});
    expect_log({});
}

// A selection outside the session's player list (at most ten) names no
// player: nothing is looked up or marked, and the call returns as always.
TEST_F(PlayerListTest, AnswerZeroWithASelectionOutsideThePlayerList) {
    const struct {
        std::uint32_t players, selected;
    } cases[] = {{3, 3}, {3, 0xFFFFFFFF}, {0, 0}, {0xFFFFFFFF, 0}, {12, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + " players, selected " + std::to_string(c.selected));
        game_session(3);
        f.put32(kGame + 20, c.players);
        f.put32(0x659940, c.selected);
        f.calls.clear();
        const auto r = f.run(0x491FE0, kList, {0, 1});
        EXPECT_EQ(r.removed, 8u);
        expect_log({});
        for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(f.u8(player(i) + 620), 0) << i;
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test

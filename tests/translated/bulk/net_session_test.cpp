// The bulk set's LAN session steps, one table per group of routines: the
// online requests' starts and idle tests, the sign-in and account
// requests, the session list and the sign-in steps, the LAN menu services,
// the network finish, the start-up, the race-control reset, the race
// communication start-up, the network car hook and the name checks.
#include <cstring>
#include <string>

#include "frontend_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kSessionWord = 0x7D68AC, kLobby = 0x988DC8, kGame = 0x98A650, kService = 0x98A6FC;
constexpr std::uint32_t kRecordRequest = 0x98A708, kDetail = 0x98AAA0, kStatus = 0x98AAE0, kSignIn = 0x98AB00,
                        kAccount = 0x98AB70;
constexpr std::uint32_t kRows = 0x65F0C0, kStoredNames = 0x7C205C, kNameBuffer = 0x659952;
constexpr std::uint32_t kLocalName = 0x830C10, kLocalName2 = 0x830C20, kSignedIn = 0x7D68BC, kLobbyState = 0x7D68D8;
constexpr std::uint32_t kSlotTable = 0x7DCBE0, kSlotCount = 0x7DD130, kController = 0x83612C;
constexpr std::uint32_t kPlayers = 0x0B000000, kScratch = 0x0B100000, kCode = 0x0B200000;
// A game routine that removes eight bytes stands for the sessions' slot 4.
constexpr std::uint32_t kSlot4 = 0x48E530;
// A listener's class table and its reset (slot 1), which leaves the set: the
// sessions' listener resets run in the set and reach it.
constexpr std::uint32_t kListenerTable = kCode + 0x40, kListenerReset = kCode + 0x80;
constexpr std::uint32_t kGameListener = kScratch + 0x600, kSecondListener = kScratch + 0x640;

std::uint32_t player(std::uint32_t i) { return kPlayers + 2160 * i; }
std::uint32_t info(std::uint32_t p, std::uint32_t j) { return p + 32 + 136 * j; }

class NetSessionTest : public FrontendTest {
protected:
    void SetUp() override {
        f.block(0x7D6800, 0x100);
        f.block(0x988D00, 0x1F00);
        f.block(0x65F000, 0x800);
        f.block(0x7C2000, 0x200);
        f.block(0x659900, 0x100);
        f.block(0x830C00, 0x100);
        f.block(0x836100, 0x100);
        f.block(0x63AA00, 0x100);
        f.block(0x7DCB00, 0x700);
        f.block(0x77FF00, 0x200);
        f.block(kPlayers, 0x8000);
        f.block(kScratch, 0x10000);
        f.block(kCode, 0x100);
        f.heap_next = kScratch + 0x8000;
        f.heap_end = kScratch + 0x10000;
        f.put32(kListenerTable + 4, kListenerReset);
        f.stand_in(kListenerReset, 0);
        listened(kGame, kGameListener);
    }
    // A session whose listener chain holds one listener.
    void listened(std::uint32_t session, std::uint32_t listener) {
        f.put32(session + 12, listener);
        f.put32(listener, kListenerTable);
        f.put32(listener + 16, 0);
    }
    // The resets the listener was given.
    std::size_t resets(std::uint32_t listener) const {
        std::size_t n = 0;
        for (const PcRaceCall& c : f.calls_to(kListenerReset)) n += c.ecx == listener ? 1 : 0;
        return n;
    }
    void text(std::uint32_t at, const std::string& t) {
        for (std::size_t i = 0; i <= t.size(); ++i) f.put8(at + static_cast<std::uint32_t>(i), i < t.size() ? t[i] : 0);
    }
    std::string text_at(std::uint32_t at, std::uint32_t most = 64) const {
        std::string s;
        for (std::uint32_t i = 0; i < most && f.u8(at + i) != 0; ++i) s.push_back(static_cast<char>(f.u8(at + i)));
        return s;
    }
    // A network service object with (or without) its library client.
    void service(bool client) {
        f.put32(kService, kScratch + 0x100);
        f.put32(kScratch + 0x108, client ? kScratch + 0x200 : 0);
    }
    std::uint32_t state(std::uint32_t object) const { return f.u32(object + 4); }
    std::uint32_t value(std::uint32_t object) const { return f.u32(object + 8); }
};

// ---- Record request and record detail ----------------------------------------------------------

TEST_F(NetSessionTest, RecordRequestIdleTest) {
    const struct {
        const char* what;
        std::uint32_t operation, handle_at;
        std::uint8_t idle;
    } cases[] = {{"reset", 9, 0, 1},       {"operation 1", 1, 0, 0},    {"operation 4", 4, 0, 0},
                 {"operation 6", 6, 0, 0}, {"handle +24", 9, 24, 0},    {"handle +36", 9, 36, 0},
                 {"handle +44", 9, 44, 0}, {"handle +40", 9, 40, 0},    {"+28 untested", 9, 28, 1},
                 {"+32 untested", 9, 32, 1}};
    for (const auto& c : cases) {
        for (std::uint32_t at = 24; at <= 44; at += 4) f.put32(kRecordRequest + at, 0);
        f.put32(kRecordRequest + 20, c.operation);
        if (c.handle_at != 0) f.put32(kRecordRequest + c.handle_at, kScratch);
        const auto r = f.run(0x436240, kRecordRequest, {});
        EXPECT_EQ(r.eax & 0xFF, c.idle) << c.what;
        EXPECT_EQ(r.removed, 0u);
    }
    const struct {
        const char* what;
        std::uint32_t state, handle_at;
        std::uint8_t idle;
    } details[] = {{"clear", 0, 0, 1}, {"running", 1, 0, 0}, {"failed", 2, 0, 1},
                   {"+32", 0, 32, 0},  {"+36", 2, 36, 0},   {"+40", 0, 40, 0}};
    for (const auto& c : details) {
        for (std::uint32_t at = 32; at <= 40; at += 4) f.put32(kDetail + at, 0);
        f.put32(kDetail + 4, c.state);
        if (c.handle_at != 0) f.put32(kDetail + c.handle_at, kScratch);
        EXPECT_EQ(f.run(0x437980, kDetail, {}).eax & 0xFF, c.idle) << c.what;
    }
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(NetSessionTest, RecordDetailForOneRow) {
    // Row 3 without a key: refused, nothing written.
    f.put32(kDetail + 52, 0);
    f.put32(kDetail + 4, 0);
    f.put32(kDetail + 8, 0x5A);  // the event's value and marker, which a start clears
    f.put32(kDetail + 12, 0x5B);
    auto diff = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x4378C0, kDetail, {3});
    EXPECT_EQ(r.eax & 0xFF, 0u);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(f.calls.empty());
    // Row 3 with a key while +36 holds a handle: released first.
    f.put32(kRows + 64 * 3 + 48, 0x11);
    f.put32(kRows + 64 * 3 + 52, 0x22);
    f.put32(kDetail + 36, kScratch + 0x40);
    f.put32(kScratch + 0x40, 7);
    f.put32(kDetail + 56, 9);
    diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x4378C0, kDetail, {3});
    EXPECT_EQ(r.eax & 0xFF, 1u);
    // The row marked, the handle released (the holder let go), the key
    // copied, +56 cleared, the event cleared and started.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(kDetail + 52, 1)
                               .u32(kDetail + 36, 0)
                               .u32(kScratch + 0x40, 0)
                               .u32(kDetail + 24, 0x11)
                               .u32(kDetail + 28, 0x22)
                               .u32(kDetail + 56, 0)
                               .u32(kDetail + 4, 1)
                               .u32(kDetail + 8, 0)
                               .u32(kDetail + 12, 0xFFFFFFFF)));
    // The ranking screens' thunk reaches it in the set with the row.
    f.put32(kDetail + 4, 0);
    diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x494030, 0, {3});
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kDetail + 4, 1)));
}

TEST_F(NetSessionTest, RecordRequestKeyLists) {
    f.put32(0x98AB20, 0xA0);
    f.put32(0x98AB24, 0xA1);
    for (std::uint32_t i = 0; i < 6; ++i) {
        f.put32(0x989340 + 48 * i, 0x10 + i);
        f.put32(0x989344 + 48 * i, 0x20 + i);
    }
    f.put32(0x98A5F0, 6);
    const struct {
        const char* what;
        std::uint32_t operation, start, count, pairs, count_after;
        std::vector<std::uint32_t> lows;
    } cases[] = {{"start 1, count 3", 4, 1, 3, 3, 2, {0xA0, 0x10, 0x11}},
                 {"start 5, count 4 of six", 4, 5, 4, 2, 4, {0x14, 0x15}},
                 {"count 0", 4, 3, 0, 0, 0, {}},
                 {"start 1, count 0", 4, 1, 0, 1, 0xFFFFFFFF, {0xA0}},
                 {"operation 1 keeps the list", 1, 1, 3, 77, 3, {}}};
    for (const auto& c : cases) {
        // Every word from the key pair to +908 filled (the handles stay 0,
        // so none is released), so that each word written shows.
        f.put32(kRecordRequest + 20, 0xA5A5A5A5);
        for (std::uint32_t at = 52; at <= 912; at += 4) f.put32(kRecordRequest + at, 0xA5A50000 + at);
        f.put32(kRecordRequest + 864, 77);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x437110, kRecordRequest, {c.operation, 5, 0x51, 0x52, c.start, c.count});
        EXPECT_EQ(r.removed, 24u) << c.what;
        // The operation, board, key, start and count, the key list's pairs
        // (the own pair 0xA0/0xA1, entry i's 0x10 + i/0x20 + i) and their
        // number, and +908.
        test_support::GuestWrites w;
        w.u32(kRecordRequest + 20, c.operation).u32(kRecordRequest + 868, 5);
        w.u32(kRecordRequest + 56, 0x51).u32(kRecordRequest + 60, 0x52);
        w.u32(kRecordRequest + 872, c.start).u32(kRecordRequest + 876, c.count_after);
        for (std::size_t k = 0; k < c.lows.size(); ++k) {
            const std::uint32_t at = kRecordRequest + 64 + 8 * static_cast<std::uint32_t>(k);
            w.u32(at, c.lows[k]).u32(at + 4, c.lows[k] == 0xA0 ? 0xA1 : c.lows[k] + 0x10);
        }
        if (c.pairs != 77) w.u32(kRecordRequest + 864, c.pairs);
        w.u32(kRecordRequest + 908, 0);
        EXPECT_TRUE(diff.wrote(w)) << c.what;
    }
}

TEST_F(NetSessionTest, StatusRequestStartAndRestart) {
    const struct {
        const char* what;
        bool object, client;
        std::uint32_t second;
        std::uint32_t state, code;
    } cases[] = {{"no service", false, false, 0, 2, 37},
                 {"no client", true, false, 0, 2, 37},
                 {"service up", true, true, 0, 1, 0},
                 {"second session reset", true, true, kScratch + 0x300, 1, 0}};
    for (const auto& c : cases) {
        f.calls.clear();
        f.put32(kService, 0);
        if (c.object) service(c.client);
        f.put32(0x7D68B0, c.second);
        if (c.second != 0) listened(c.second, kSecondListener);
        f.put8(kStatus + 20, 1);
        f.put8(kStatus + 21, 0x5A);
        f.put8(0x7D68BE, 1);
        f.put8(0x7D68BF, 0x5A);
        f.put32(kStatus + 24, 5);
        // The event as another frame left it.
        f.put32(kStatus + 4, 0x11);
        f.put32(kStatus + 8, 0x22);
        f.put32(kStatus + 12, 0x33);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x437F50, kStatus, {});
        EXPECT_EQ(r.removed, 0u);
        // Both bytes cleared; started: the session's byte raised, +24
        // cleared, the event started; failed: both session bytes lowered,
        // the event failed with its code; the event cleared either way.
        test_support::GuestWrites w;
        w.u8(kStatus + 20, 0).u8(kStatus + 21, 0);
        w.u32(kStatus + 4, c.state).u32(kStatus + 8, c.code).u32(kStatus + 12, 0xFFFFFFFF);
        if (c.state == 1)
            w.u8(0x7D68BF, 1).u32(kStatus + 24, 0);
        else
            w.u8(0x7D68BE, 0).u8(0x7D68BF, 0);
        EXPECT_TRUE(diff.wrote(w)) << c.what;
        EXPECT_EQ(resets(kSecondListener), c.second != 0 ? 1u : 0u) << c.what;
    }
}

// ---- Sign-in and account requests --------------------------------------------------------------

TEST_F(NetSessionTest, StoredNamesListed) {
    const struct {
        const char* what;
        std::vector<std::string> names;
        std::uint32_t count;
    } cases[] = {{"three and an empty one", {"ann", "bo", "cy", "", "late"}, 3},
                 {"eight", {"a1", "b2", "c3", "d4", "e5", "f6", "g7", "h8"}, 8},
                 {"none", {}, 0}};
    for (const auto& c : cases) {
        for (std::uint32_t i = 0; i < 8; ++i) text(kStoredNames + 16 * i, i < c.names.size() ? c.names[i] : "");
        for (std::uint32_t i = 0; i < 8; ++i) f.put8(kNameBuffer + 16 * i, 'x');
        const auto r = f.run(0x438900, kSignIn, {kNameBuffer});
        EXPECT_EQ(r.eax, c.count) << c.what;
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(f.u32(kSignIn + 24), c.count) << c.what;
        for (std::uint32_t i = 0; i < 8; ++i)
            EXPECT_EQ(text_at(kNameBuffer + 16 * i), i < c.count ? c.names[i] : "") << c.what << i;
    }
}

TEST_F(NetSessionTest, SignInByNameAndNumber) {
    const std::uint32_t name = kScratch + 0x400, second = kScratch + 0x440;
    text(name, "racer");
    text(second, "pass");
    // Without a service: failed at once, code 38, or 3 while the services
    // controller failed with 3.
    const struct {
        const char* what;
        bool up;
        std::uint32_t controller_state, controller_value, code;
    } failures[] = {{"no service", false, 0, 0, 38}, {"controller failed 3", false, 2, 3, 3},
                    {"controller failed 4", false, 2, 4, 38}};
    for (const auto& c : failures) {
        f.put32(kService, 0);
        f.put32(0x836130, c.controller_state);
        f.put32(0x836134, c.controller_value);
        f.put32(kSignIn + 28, 1);
        const auto r = f.run(0x438AF0, kSignIn, {name, second});
        EXPECT_EQ(r.removed, 8u);
        EXPECT_EQ(state(kSignIn), 2u) << c.what;
        EXPECT_EQ(value(kSignIn), c.code) << c.what;
        EXPECT_EQ(f.u32(kSignIn + 28), 0u) << c.what;
        EXPECT_EQ(f.u8(0x7D68BD), 1u) << c.what;
        EXPECT_EQ(f.u32(kSignIn + 88), 0xFFFFFFFFu) << c.what;
    }
    // The same name again sets +106; another name clears it.
    service(true);
    f.run(0x438AF0, kSignIn, {name, second});
    EXPECT_EQ(f.u8(kSignIn + 106), 1u);
    EXPECT_EQ(state(kSignIn), 1u);
    EXPECT_EQ(f.u32(kSignIn + 28), 1u);
    text(name, "other");
    f.run(0x438AF0, kSignIn, {name, second});
    EXPECT_EQ(f.u8(kSignIn + 106), 0u);
    // Texts longer than their fields are cut to them, NUL included.
    text(name, "abcdefghijklmnopqrstuvwxyz");
    text(second, "0123456789012345678901234");
    f.put8(kSignIn + 88, 0x55);
    f.run(0x438AF0, kSignIn, {name, second});
    EXPECT_EQ(text_at(kSignIn + 52, 17), "abcdefghijklmnop");
    EXPECT_EQ(f.u8(kSignIn + 68), 0u);
    EXPECT_EQ(text_at(kSignIn + 69, 19), "012345678901234567");
    EXPECT_EQ(f.u8(kSignIn + 87), 0u);
    EXPECT_EQ(f.u32(kSignIn + 88), 0xFFFFFFFFu);
    // By number: the same number twice sets +106; after a sign-in by name
    // (+88 = -1) a sign-in by number -1 does too.
    f.run(0x438A80, kSignIn, {2});
    EXPECT_EQ(f.u8(kSignIn + 106), 0u);
    f.run(0x438A80, kSignIn, {2});
    EXPECT_EQ(f.u8(kSignIn + 106), 1u);
    f.run(0x438AF0, kSignIn, {name, second});
    f.run(0x438A80, kSignIn, {0xFFFFFFFF});
    EXPECT_EQ(f.u8(kSignIn + 106), 1u);
    // A library code 716 gives 45 whatever the controller says.
    f.put32(0x836130, 2);
    f.put32(0x836134, 3);
    const auto r = f.run(0x438990, 0, {716}, kSignIn);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(value(kSignIn), 45u);
}

TEST_F(NetSessionTest, AccountRequestStart) {
    const std::uint32_t t1 = kScratch + 0x400, t2 = kScratch + 0x440, t3 = kScratch + 0x480;
    text(t1, "first");
    text(t2, "second-text-that-is-long");
    text(t3, "third");
    text(kAccount + 54, "kept");
    f.put32(kAccount + 76, 9);
    f.put8(kAccount + 84, 9);
    auto r = f.run(0x4390B0, kAccount, {12, t1, t2, 0});
    EXPECT_EQ(r.removed, 16u);
    EXPECT_EQ(f.u32(kAccount + 80), 12u);
    EXPECT_EQ(text_at(kAccount + 20, 17), "first");
    EXPECT_EQ(text_at(kAccount + 37, 17), "second-text-that");
    EXPECT_EQ(f.u8(kAccount + 53), 0u);
    EXPECT_EQ(text_at(kAccount + 54, 18), "kept");
    EXPECT_EQ(f.u32(kAccount + 76), 0u);
    EXPECT_EQ(f.u8(kAccount + 84), 0u);
    EXPECT_EQ(state(kAccount), 1u);
    r = f.run(0x4390B0, kAccount, {13, t1, t2, t3});
    EXPECT_EQ(text_at(kAccount + 54, 18), "third");
}

// ---- Session list ----------------------------------------------------------------------------------

class SessionListTest : public NetSessionTest {
protected:
    const std::uint32_t records = kScratch + 0x1000, players = kScratch + 0x1100;
    // The game session with n players, each with `infos[i]` information
    // records; player 0 is the own one.
    void game_session(const std::vector<std::uint32_t>& infos) {
        f.put32(kSessionWord, kGame);
        f.put32(kGame + 20, static_cast<std::uint32_t>(infos.size()));
        for (std::uint32_t i = 0; i < infos.size(); ++i) {
            f.put32(kGame + 24 + 4 * i, player(i));
            f.put32(player(i) + 8, 3);
            f.put32(player(i) + 24, infos[i]);
        }
        f.put32(kGame + 88, player(0));
    }
    std::uint32_t list(std::uint32_t flags, std::uint32_t compare = 0) {
        for (std::uint32_t i = 0; i < 17; ++i) {
            f.put32(records + 4 * i, 0xEEEEEEEE);
            f.put32(players + 4 * i, 0xEEEEEEEE);
        }
        const auto r = f.run(0x454800, kGame, {records, players, flags, compare});
        EXPECT_EQ(r.removed, 16u);
        return r.eax;
    }
};

TEST_F(SessionListTest, WhoIsListed) {
    for (std::uint32_t k = 0; k < 3; ++k) f.put8(kSlotTable + 136 * k + 42, k == 1 ? 1 : 0);
    f.put32(kSlotCount, 3);
    // The lobby current: only the slot table, with flags 4.
    f.put32(kSessionWord, kLobby);
    EXPECT_EQ(list(3), 0u);
    EXPECT_EQ(f.u32(records), 0xEEEEEEEEu);
    EXPECT_EQ(list(4), 2u);
    EXPECT_EQ(f.u32(records), kSlotTable);
    EXPECT_EQ(f.u32(records + 4), kSlotTable + 272);
    EXPECT_EQ(f.u32(players), 0u);
    EXPECT_EQ(list(5), 3u);
    // Remote players of 2, 4 and 1 records: flags 3 list the first six.
    game_session({1, 2, 4, 1});
    EXPECT_EQ(list(3), 6u);
    const std::uint32_t expected[] = {info(player(0), 0), info(player(1), 0), info(player(1), 1),
                                      info(player(2), 0), info(player(2), 1), info(player(2), 2)};
    for (std::uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(f.u32(records + 4 * i), expected[i]) << i;
        EXPECT_EQ(f.u32(players + 4 * i), i == 0 ? player(0) : i < 3 ? player(1) : player(2)) << i;
    }
    EXPECT_EQ(f.u32(records + 24), 0xEEEEEEEEu);
    // Without bit 1 the own player goes; a player in state 7 never shows; a
    // record with +42 only with bit 0.
    f.put32(player(2) + 8, 7);
    f.put8(info(player(1), 1) + 42, 1);
    EXPECT_EQ(list(0), 2u);
    EXPECT_EQ(f.u32(records), info(player(1), 0));
    EXPECT_EQ(f.u32(records + 4), info(player(3), 0));
    EXPECT_EQ(list(1), 3u);
    // A player in state 0 is not listed either, whatever the flags.
    f.put32(player(2) + 8, 3);
    f.put32(player(1) + 8, 0);
    EXPECT_EQ(list(1), 5u);
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_NE(f.u32(players + 4 * i), player(1)) << i;
    EXPECT_EQ(list(3), 6u);
    for (std::uint32_t i = 0; i < 6; ++i) EXPECT_NE(f.u32(players + 4 * i), player(1)) << i;
    f.put32(player(1) + 8, 3);
    // Flags 4: the session's players and the slots, up to 16.
    EXPECT_EQ(list(4), 8u);
    EXPECT_EQ(f.u32(records + 4 * 6), kSlotTable);
    EXPECT_EQ(f.u32(players + 4 * 6), 0u);
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(SessionListTest, SortsByTheCallersComparison) {
    game_session({1, 1, 1, 1});
    // Descending by address: entries must change places when k < k + 1.
    f.stand_in(kCode, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.args[0] < c.args[2] ? 1u : 0u; });
    EXPECT_EQ(list(2, kCode), 4u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(f.u32(records + 4 * i), info(player(3 - i), 0)) << i;
        EXPECT_EQ(f.u32(players + 4 * i), player(3 - i)) << i;
    }
    // Never: one pass and the order as found.
    f.calls.clear();
    f.stand_in(kCode, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    EXPECT_EQ(list(2, kCode), 4u);
    EXPECT_EQ(f.calls_to(kCode).size(), 3u);
    EXPECT_EQ(f.u32(records), info(player(0), 0));
    // Always: no strict order; the passes stop after n of them.
    f.calls.clear();
    f.stand_in(kCode, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0xFFFFFF01u; });
    EXPECT_EQ(list(2, kCode), 4u);
    EXPECT_EQ(f.calls_to(kCode).size(), 12u);
    // One entry: nothing to compare.
    f.calls.clear();
    game_session({1});
    EXPECT_EQ(list(2, kCode), 1u);
    EXPECT_TRUE(f.calls_to(kCode).empty());
}

// ---- Sign-in steps and status restart --------------------------------------------------------------

TEST_F(NetSessionTest, SignInByStoredName) {
    text(kStoredNames, "first");
    text(kStoredNames + 16, "0123456789ABCDEF");  // 16 characters, no room for the NUL
    text(kLocalName, "before");
    f.put32(kSignIn + 88, 0x77);
    // Signed in: the number waits, the status request restarts.
    f.put8(kSignedIn, 1);
    auto r = f.run(0x454B00, 0, {1, 0});
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(f.u32(0x63AA70), 1u);
    EXPECT_EQ(f.u32(kLobbyState), 10u);
    EXPECT_EQ(f.u8(0x7D68D4), 1u);
    EXPECT_EQ(f.u8(0x7D68BF), 0u);  // failed at once without a service
    EXPECT_EQ(state(kStatus), 2u);
    EXPECT_EQ(value(kStatus), 37u);
    EXPECT_EQ(text_at(kLocalName), "before");
    EXPECT_EQ(f.u8(kNameBuffer), 0u);
    EXPECT_EQ(f.u32(kSignIn + 88), 0x77u);
    EXPECT_EQ(resets(kGameListener), 0u);
    // Keep: the names listed and the listeners registered, nothing more.
    f.put8(kSignedIn, 0);
    r = f.run(0x454B00, 0, {1, 0x101});
    EXPECT_EQ(text_at(kNameBuffer), "first");
    // The game session registered: its listeners reset, its byte +4 cleared.
    EXPECT_EQ(resets(kGameListener), 1u);
    EXPECT_EQ(f.u8(kGame + 4), 0u);
    EXPECT_EQ(f.u32(0x7D68B0), kGame);  // the first session registered
    EXPECT_EQ(f.u8(0x830C38), 1u);
    EXPECT_EQ(f.u8(0x830C40), 1u);
    EXPECT_EQ(text_at(kLocalName), "before");
    EXPECT_EQ(f.u32(kSignIn + 88), 0x77u);
    // Taken: the name cut to 15 characters and its NUL, the sign-in by
    // number started (and failed without a service).
    r = f.run(0x454B00, 0, {1, 0});
    EXPECT_EQ(text_at(kLocalName, 16), "0123456789ABCDE");
    EXPECT_EQ(f.u8(kLocalName + 15), 0u);
    EXPECT_EQ(text_at(kLocalName2, 16), "0123456789ABCDE");
    EXPECT_EQ(f.u32(kSignIn + 88), 1u);
    EXPECT_EQ(state(kSignIn), 2u);
    EXPECT_EQ(value(kSignIn), 38u);
}

TEST_F(NetSessionTest, SignInByTypedNameAndStatusRestart) {
    const std::uint32_t name = kScratch + 0x400, second = kScratch + 0x440;
    text(name, "a-name-of-twenty-chars");
    text(second, "x");
    service(true);
    auto r = f.run(0x4540A0, 0, {name, second});
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(resets(kGameListener), 1u);
    EXPECT_EQ(text_at(kLocalName, 16), "a-name-of-twent");
    EXPECT_EQ(text_at(kLocalName2, 16), "a-name-of-twent");
    EXPECT_EQ(text_at(kSignIn + 52, 17), "a-name-of-twenty");
    EXPECT_EQ(state(kSignIn), 1u);
    // The status restart: gate up, the request started.
    f.put8(0x7D68BE, 1);
    f.put32(0x7D68B0, kScratch + 0x300);
    listened(kScratch + 0x300, kSecondListener);
    r = f.run(0x454A70, 0, {});
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(f.u8(0x7D68BE), 0u);
    EXPECT_EQ(f.u8(0x7D68D4), 1u);
    EXPECT_EQ(f.u8(0x7D68BF), 1u);
    EXPECT_EQ(state(kStatus), 1u);
    EXPECT_EQ(resets(kSecondListener), 1u);
}

// ---- Network finish ------------------------------------------------------------------------------

TEST_F(NetSessionTest, NetworkFinish) {
    const struct {
        const char* what;
        std::uint8_t signed_in;
        bool object;
        std::uint8_t al;
    } cases[] = {{"signed in", 1, true, 1}, {"not signed in, no service", 0, false, 0}};
    for (const auto& c : cases) {
        f.put32(kService, 0);
        if (c.object) service(true);
        f.put8(kSignedIn, c.signed_in);
        f.put32(kLobbyState, 2);
        f.put32(kController + 20, 6);
        f.put32(kController + 36, 9);
        f.put8(0x7D68CA, 1);
        f.put32(kController + 4, 1);
        f.put32(kStatus + 4, 0);
        const auto r = f.run(0x4946E0, kController, {});
        EXPECT_EQ(r.eax & 0xFF, c.al) << c.what;
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(f.u32(kController + 20), 0u) << c.what;
        EXPECT_EQ(f.u32(kController + 36), 0u) << c.what;
        EXPECT_EQ(f.u8(0x7D68CA), 0u) << c.what;
        EXPECT_EQ(f.u32(kController + 12), 0xFFFFFFFFu) << c.what;
        EXPECT_EQ(f.u32(kLobbyState), c.signed_in ? 10u : 2u) << c.what;
        EXPECT_EQ(f.u32(kService), c.object ? kScratch + 0x100 : 0u) << c.what;
        EXPECT_EQ(state(kStatus), c.signed_in ? 1u : 0u) << c.what;
    }
}

// ---- LAN menu services -------------------------------------------------------------------------------

TEST_F(NetSessionTest, LanMenuServices) {
    const std::uint32_t vtable = kScratch + 0x500, lobby_listener = kScratch + 0x680;
    const std::uint32_t settings = 0x77FF90, search = 0x988E8C;
    f.put32(kLobby, vtable);
    f.put32(vtable + 8, kCode + 8);
    f.put32(vtable + 12, kCode + 12);
    f.put32(vtable + 16, kSlot4);
    f.put32(kGame, vtable);
    listened(kLobby, lobby_listener);
    // The LAN race settings bytes and the room text the host open copies.
    f.block(0x65A700, 0x100);
    f.put8(0x65A7A4, 0xFE);
    f.put8(0x65A7B1, 4);
    f.put8(0x65A7B2, 5);
    text(0x65A7B8, "room");
    f.stand_in(0x581780, 0, [](TranslatedFixture& x, const PcRaceCall& a) {
        for (std::uint32_t i = 0; i < a.args[2]; ++i) {
            const std::uint8_t b = x.u8(a.args[1] + i);
            x.put8(a.args[0] + i, b);
            if (b == 0) break;
        }
        return a.args[0];
    });
    for (const std::uint32_t a : {kCode + 8, kCode + 12}) f.stand_in(a, 0);
    f.stand_in(kSlot4, 8);
    // Choices other than 0 and 1: nothing.
    for (const std::uint32_t address : {0x454100u, 0x454140u}) {
        const auto r = f.run(address, 0, {2, 5});
        EXPECT_EQ(r.removed, 0u);
    }
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(f.u32(kSessionWord), 0u);
    // 0x454100 choice 1: hosting opened with its flag 1, no defaults
    // written: the settings bytes widened, the private seats held below
    // the players, the publisher creating.
    f.put32(settings, 6);
    auto r = f.run(0x454100, 0, {1});
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(f.u32(kSessionWord), kGame);
    EXPECT_EQ(f.u32(settings), 4u);
    EXPECT_EQ(f.u32(settings + 4), 3u);
    EXPECT_EQ(f.u32(settings + 20), 0xFFFFFFFEu);
    EXPECT_EQ(text_at(settings + 72), "room");
    EXPECT_EQ(f.u32(0x988ED4 + 4), 1u);
    expect_log({{0x581780, kAnyEcx, {settings + 72, 0x65A7B8, 16}}});
    // Choice 0: back to the lobby (its listeners reset) and its slot 2.
    f.calls.clear();
    f.put8(0x988E74, 1);
    r = f.run(0x454100, 0, {0});
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(f.u8(0x988E74), 0u);
    EXPECT_EQ(f.u32(kSessionWord), kLobby);
    expect_log({{kListenerReset, lobby_listener, {}}, {kCode + 8, kLobby, {}}});
    // 0x454140 choice 1: the game session current, opened as guest through
    // its slot 3 with the value.
    f.calls.clear();
    f.put32(0x77FFEC, 0);
    r = f.run(0x454140, 0, {1, 33});
    EXPECT_EQ(f.u32(kSessionWord), kGame);
    EXPECT_EQ(f.u32(0x77FFEC), 1u);
    EXPECT_EQ(f.u32(0x77FFF0), 0xFFFFFFFFu);
    expect_log({{kCode + 12, kGame, {33}}});
    // Choice 0: the lobby, the broadcast target and a new search.
    f.calls.clear();
    f.put32(0x659930, 3);
    f.put32(search + 28, 0x0A000001);
    f.put32(search + 20, 0);
    f.put32(search + 4, 0);
    f.run(0x454140, 0, {0, 33});
    EXPECT_EQ(f.u32(kSessionWord), kLobby);
    EXPECT_EQ(f.u32(0x659930), 0u);
    EXPECT_EQ(f.u32(search + 20), 60u);
    EXPECT_EQ(f.u32(search + 4), 1u);
    EXPECT_EQ(f.u32(search + 28), 0u);
    expect_log({{kListenerReset, lobby_listener, {}}});
    // 0x454180 choice 1 with no host found and none chosen still asks slot 4
    // with -1; with another index it does nothing.
    f.calls.clear();
    f.put32(0x659930, 0);
    f.put32(0x659934, 0xFFFFFFFF);
    r = f.run(0x454180, 0, {1, 7});
    EXPECT_EQ(r.removed, 0u);
    expect_log({{kSlot4, kLobby, {0xFFFFFFFF, 7}}});
    f.calls.clear();
    f.put32(0x659934, 2);
    f.run(0x454180, 0, {1, 7});
    f.put32(0x659930, 0xFFFFFFFF);
    f.run(0x454180, 0, {1, 7});
    f.put32(0x659930, 0);
    f.run(0x454180, 0, {0, 7});
    EXPECT_TRUE(f.calls.empty());
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test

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
    // An object's event record as another frame left it, so that a clear
    // and a start or a failure show whole.
    void event_held(std::uint32_t object) {
        f.put32(object + 4, 0x11);
        f.put32(object + 8, 0x22);
        f.put32(object + 12, 0x33);
    }
    // The sign-in request's words a start or a failure writes, each holding
    // a value no start or failure leaves, and the session flag byte down.
    void sign_in_held() {
        event_held(kSignIn);
        f.put32(kSignIn + 28, 0xA5A5A5A5);
        f.put8(kSignIn + 40, 0xA5);
        f.put8(kSignIn + 41, 0xA5);
        f.put32(kSignIn + 92, 0xA5A5A5A5);
        f.put32(kSignIn + 96, 0xA5A5A5A5);
        f.put8(kSignIn + 106, 0xA5);
        f.put8(0x7D68BD, 0);
    }
    // The status request and the bytes its restart writes, as another frame
    // left them.
    void status_held() {
        event_held(kStatus);
        f.put8(kStatus + 20, 0xA5);
        f.put8(kStatus + 21, 0xA5);
        f.put32(kStatus + 24, 0xA5A5A5A5);
        f.put8(0x7D68BE, 1);
        f.put8(0x7D68BF, 0xA5);
        f.put8(0x7D68D4, 0);
    }
};

// An event record cleared and set: its state, value and the marker -1.
void event_set(test_support::GuestWrites& w, std::uint32_t object, std::uint32_t state, std::uint32_t value) {
    w.u32(object + 4, state).u32(object + 8, value).u32(object + 12, 0xFFFFFFFF);
}
// A sign-in's opening: the session flag up, the bytes +40 and +41 down and
// whether it names what the one before named.
void sign_in_opened(test_support::GuestWrites& w, bool same) {
    w.u8(0x7D68BD, 1).u8(kSignIn + 40, 0).u8(kSignIn + 41, 0).u8(kSignIn + 106, same ? 1 : 0);
}
// A sign-in started: its two words and its flag, the event running.
void sign_in_started(test_support::GuestWrites& w) {
    w.u32(kSignIn + 92, 0).u32(kSignIn + 96, 0).u32(kSignIn + 28, 1);
    event_set(w, kSignIn, 1, 0);
}
// A sign-in failed with a message code (no handle or counted object held).
void sign_in_failed(test_support::GuestWrites& w, std::uint32_t code) {
    w.u8(kSignIn + 40, 0).u32(kSignIn + 96, 0).u32(kSignIn + 28, 0);
    event_set(w, kSignIn, 2, code);
}
// The status restart over status_held(): the gate byte up and the status
// request restarted, started with the service up, else failed with 37.
void status_restarted(test_support::GuestWrites& w, bool started) {
    w.u8(0x7D68BE, 0).u8(0x7D68D4, 1).u8(kStatus + 20, 0).u8(kStatus + 21, 0);
    if (started) {
        w.u8(0x7D68BF, 1).u32(kStatus + 24, 0);
        event_set(w, kStatus, 1, 0);
    } else {
        w.u8(0x7D68BF, 0);
        event_set(w, kStatus, 2, 37);
    }
}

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
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x436240, kRecordRequest, {});
        EXPECT_EQ(r.eax & 0xFF, c.idle) << c.what;
        EXPECT_EQ(r.removed, 0u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << c.what;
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
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x437980, kDetail, {}).eax & 0xFF, c.idle) << c.what;
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << c.what;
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
        f.write(kNameBuffer, std::vector<std::uint8_t>(8 * 16, 'x'));
        f.put32(kSignIn + 24, 0xA5A5A5A5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x438900, kSignIn, {kNameBuffer});
        EXPECT_EQ(r.eax, c.count) << c.what;
        EXPECT_EQ(r.removed, 4u);
        // The count; each counted name with its NUL (the slot's tail kept),
        // each other slot's first byte 0.
        test_support::GuestWrites w;
        w.u32(kSignIn + 24, c.count);
        for (std::uint32_t i = 0; i < 8; ++i) {
            if (i < c.count)
                w.text(kNameBuffer + 16 * i, c.names[i]);
            else
                w.u8(kNameBuffer + 16 * i, 0);
        }
        EXPECT_TRUE(diff.wrote(w)) << c.what;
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
        sign_in_held();
        f.put32(kSignIn + 88, 0x77);
        f.write(kSignIn + 52, std::vector<std::uint8_t>(36, 0xA5));  // both texts' fields
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x438AF0, kSignIn, {name, second});
        EXPECT_EQ(r.removed, 8u);
        // Opened by name (number -1, both texts with their NULs), then
        // failed at once with the code.
        test_support::GuestWrites w;
        sign_in_opened(w, false);
        w.u32(kSignIn + 88, 0xFFFFFFFF).text(kSignIn + 52, "racer").text(kSignIn + 69, "pass");
        sign_in_failed(w, c.code);
        EXPECT_TRUE(diff.wrote(w)) << c.what;
    }
    // The same name again sets +106; another name clears it.
    service(true);
    sign_in_held();
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x438AF0, kSignIn, {name, second});
    // The texts as they were (the same name), the request started.
    test_support::GuestWrites w;
    sign_in_opened(w, true);
    sign_in_started(w);
    EXPECT_TRUE(diff.wrote(w));
    // Each further start over sign_in_held(): what it opens and starts.
    const auto start = [&](std::uint32_t routine, std::vector<std::uint32_t> args, const test_support::GuestWrites& want) {
        sign_in_held();
        const auto d = test_support::GuestDiff::writable(f.memory);
        f.run(routine, kSignIn, args);
        EXPECT_TRUE(d.wrote(want)) << std::hex << routine;
    };
    const auto opened_started = [](bool same) {
        test_support::GuestWrites w;
        sign_in_opened(w, same);
        sign_in_started(w);
        return w;
    };
    // Another name (the second text as it was).
    text(name, "other");
    start(0x438AF0, {name, second}, opened_started(false).text(kSignIn + 52, "other"));
    // Texts longer than their fields are cut to them, NUL included.
    text(name, "abcdefghijklmnopqrstuvwxyz");
    text(second, "0123456789012345678901234");
    f.put8(kSignIn + 88, 0x55);
    start(0x438AF0, {name, second},
          opened_started(false)
              .u32(kSignIn + 88, 0xFFFFFFFF)
              .text(kSignIn + 52, "abcdefghijklmnop")
              .text(kSignIn + 69, "012345678901234567"));
    // By number: the same number twice sets +106; after a sign-in by name
    // (+88 = -1) a sign-in by number -1 does too.
    start(0x438A80, {2}, opened_started(false).u32(kSignIn + 88, 2));
    start(0x438A80, {2}, opened_started(true));
    start(0x438AF0, {name, second}, opened_started(false).u32(kSignIn + 88, 0xFFFFFFFF));
    start(0x438A80, {0xFFFFFFFF}, opened_started(true));
    // A library code 716 gives 45 whatever the controller says.
    f.put32(0x836130, 2);
    f.put32(0x836134, 3);
    sign_in_held();
    diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x438990, 0, {716}, kSignIn);
    EXPECT_EQ(r.removed, 4u);
    w = test_support::GuestWrites();
    sign_in_failed(w, 45);
    EXPECT_TRUE(diff.wrote(w));
}

TEST_F(NetSessionTest, AccountRequestStart) {
    const std::uint32_t t1 = kScratch + 0x400, t2 = kScratch + 0x440, t3 = kScratch + 0x480;
    text(t1, "first");
    text(t2, "second-text-that-is-long");
    text(t3, "third");
    text(kAccount + 54, "kept");
    f.put32(kAccount + 76, 9);
    f.put8(kAccount + 84, 9);
    f.write(kAccount + 20, std::vector<std::uint8_t>(34, 0xA5));  // the first two texts' fields
    f.put32(kAccount + 72, 0x5A5A5A5A);                            // the word construction cleared
    event_held(kAccount);
    auto diff = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x4390B0, kAccount, {12, t1, t2, 0});
    EXPECT_EQ(r.removed, 16u);
    // The number, the first text and the second cut to its 16 characters and
    // NUL, the third kept, the two words cleared and the event started.
    test_support::GuestWrites w;
    w.u32(kAccount + 80, 12).text(kAccount + 20, "first").text(kAccount + 37, "second-text-that");
    w.u32(kAccount + 76, 0).u8(kAccount + 84, 0);
    event_set(w, kAccount, 1, 0);
    EXPECT_TRUE(diff.wrote(w));
    diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x4390B0, kAccount, {13, t1, t2, t3});
    // With a third text: that and the number; the rest as the first left it.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kAccount + 80, 13).text(kAccount + 54, "third")));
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
    // Lists into both arrays, filled 0xEE first, and states the call's whole
    // difference: the entries it names, record and player, and nothing else.
    std::uint32_t list(std::uint32_t flags, const std::vector<std::uint32_t>& want_records,
                       const std::vector<std::uint32_t>& want_players, std::uint32_t compare = 0) {
        for (std::uint32_t i = 0; i < 17; ++i) {
            f.put32(records + 4 * i, 0xEEEEEEEE);
            f.put32(players + 4 * i, 0xEEEEEEEE);
        }
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x454800, kGame, {records, players, flags, compare});
        EXPECT_EQ(r.removed, 16u);
        EXPECT_EQ(r.eax, want_records.size());
        test_support::GuestWrites w;
        for (std::uint32_t i = 0; i < want_records.size(); ++i)
            w.u32(records + 4 * i, want_records[i]).u32(players + 4 * i, want_players.at(i));
        EXPECT_TRUE(diff.wrote(w));
        return r.eax;
    }
};

TEST_F(SessionListTest, WhoIsListed) {
    for (std::uint32_t k = 0; k < 3; ++k) f.put8(kSlotTable + 136 * k + 42, k == 1 ? 1 : 0);
    f.put32(kSlotCount, 3);
    const std::uint32_t slot0 = kSlotTable, slot1 = kSlotTable + 136, slot2 = kSlotTable + 272;
    // The lobby current: only the slot table, with flags 4 (slot 1's +42
    // only with bit 0); the slots have no player.
    f.put32(kSessionWord, kLobby);
    EXPECT_EQ(list(3, {}, {}), 0u);
    EXPECT_EQ(list(4, {slot0, slot2}, {0, 0}), 2u);
    EXPECT_EQ(list(5, {slot0, slot1, slot2}, {0, 0, 0}), 3u);
    // Remote players of 2, 4 and 1 records: flags 3 list the first six.
    game_session({1, 2, 4, 1});
    const std::uint32_t p0 = player(0), p1 = player(1), p2 = player(2), p3 = player(3);
    EXPECT_EQ(list(3, {info(p0, 0), info(p1, 0), info(p1, 1), info(p2, 0), info(p2, 1), info(p2, 2)},
                   {p0, p1, p1, p2, p2, p2}),
              6u);
    // Without bit 1 the own player goes; a player in state 7 never shows; a
    // record with +42 only with bit 0.
    f.put32(p2 + 8, 7);
    f.put8(info(p1, 1) + 42, 1);
    EXPECT_EQ(list(0, {info(p1, 0), info(p3, 0)}, {p1, p3}), 2u);
    EXPECT_EQ(list(1, {info(p1, 0), info(p1, 1), info(p3, 0)}, {p1, p1, p3}), 3u);
    // A player in state 0 is not listed either, whatever the flags.
    f.put32(p2 + 8, 3);
    f.put32(p1 + 8, 0);
    EXPECT_EQ(list(1, {info(p2, 0), info(p2, 1), info(p2, 2), info(p2, 3), info(p3, 0)}, {p2, p2, p2, p2, p3}), 5u);
    EXPECT_EQ(list(3, {info(p0, 0), info(p2, 0), info(p2, 1), info(p2, 2), info(p2, 3), info(p3, 0)},
                   {p0, p2, p2, p2, p2, p3}),
              6u);
    f.put32(p1 + 8, 3);
    // Flags 4: the session's players and the slots, up to 16.
    EXPECT_EQ(list(4, {info(p1, 0), info(p2, 0), info(p2, 1), info(p2, 2), info(p2, 3), info(p3, 0), slot0, slot2},
                   {p1, p2, p2, p2, p2, p3, 0, 0}),
              8u);
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(SessionListTest, SortsByTheCallersComparison) {
    game_session({1, 1, 1, 1});
    const std::uint32_t p0 = player(0), p1 = player(1), p2 = player(2), p3 = player(3);
    // Descending by address: entries must change places when k < k + 1.
    f.stand_in(kCode, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.args[0] < c.args[2] ? 1u : 0u; });
    EXPECT_EQ(list(2, {info(p3, 0), info(p2, 0), info(p1, 0), info(p0, 0)}, {p3, p2, p1, p0}, kCode), 4u);
    // Never: one pass and the order as found.
    f.calls.clear();
    f.stand_in(kCode, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    EXPECT_EQ(list(2, {info(p0, 0), info(p1, 0), info(p2, 0), info(p3, 0)}, {p0, p1, p2, p3}, kCode), 4u);
    EXPECT_EQ(f.calls_to(kCode).size(), 3u);
    // Always: no strict order; the passes stop after n of them, each moving
    // the first entry to the end, so four of them leave the order as found.
    f.calls.clear();
    f.stand_in(kCode, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0xFFFFFF01u; });
    EXPECT_EQ(list(2, {info(p0, 0), info(p1, 0), info(p2, 0), info(p3, 0)}, {p0, p1, p2, p3}, kCode), 4u);
    EXPECT_EQ(f.calls_to(kCode).size(), 12u);
    // One entry: nothing to compare.
    f.calls.clear();
    game_session({1});
    EXPECT_EQ(list(2, {info(p0, 0)}, {p0}, kCode), 1u);
    EXPECT_TRUE(f.calls_to(kCode).empty());
}

// ---- Sign-in steps and status restart --------------------------------------------------------------

TEST_F(NetSessionTest, SignInByStoredName) {
    text(kStoredNames, "first");
    text(kStoredNames + 16, "0123456789ABCDEF");  // 16 characters, no room for the NUL
    text(kLocalName, "before");
    f.put32(kSignIn + 88, 0x77);
    // Signed in: the number waits, the status request restarts (and fails
    // at once without a service); no name is listed or taken.
    f.put8(kSignedIn, 1);
    f.put32(0x63AA70, 0xA5A5A5A5);
    status_held();
    auto diff = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x454B00, 0, {1, 0});
    EXPECT_EQ(r.removed, 0u);
    test_support::GuestWrites w;
    w.u32(0x63AA70, 1).u32(kLobbyState, 10);
    status_restarted(w, false);
    EXPECT_TRUE(diff.wrote(w));
    EXPECT_EQ(resets(kGameListener), 0u);
    // Keep: the names listed and the listeners registered, nothing more.
    f.put8(kSignedIn, 0);
    f.write(kNameBuffer, std::vector<std::uint8_t>(8 * 16, 'x'));
    f.put8(kGame + 4, 1);
    f.put8(0x7D68BD, 1);
    diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x454B00, 0, {1, 0x101});
    // Two names counted, the second cut to 15 characters and its NUL, the
    // other slots emptied; the game session registered as the first
    // session (its byte +4 and the session flag cleared); both bytes set.
    w = test_support::GuestWrites();
    w.u32(kSignIn + 24, 2).text(kNameBuffer, "first").text(kNameBuffer + 16, "0123456789ABCDE");
    for (std::uint32_t i = 2; i < 8; ++i) w.u8(kNameBuffer + 16 * i, 0);
    w.u32(0x7D68B0, kGame).u8(kGame + 4, 0).u8(0x7D68BD, 0).u8(0x830C38, 1).u8(0x830C40, 1);
    EXPECT_TRUE(diff.wrote(w));
    EXPECT_EQ(resets(kGameListener), 1u);
    // Taken: the name cut to 15 characters and its NUL into both local
    // names, the sign-in by number 1 opened and failed without a service.
    sign_in_held();
    diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x454B00, 0, {1, 0});
    w = test_support::GuestWrites();
    w.text(kLocalName, "0123456789ABCDE").text(kLocalName2, "0123456789ABCDE");
    sign_in_opened(w, false);
    w.u32(kSignIn + 88, 1);
    sign_in_failed(w, 38);
    EXPECT_TRUE(diff.wrote(w));
}

TEST_F(NetSessionTest, SignInByTypedNameAndStatusRestart) {
    const std::uint32_t name = kScratch + 0x400, second = kScratch + 0x440;
    text(name, "a-name-of-twenty-chars");
    text(second, "x");
    service(true);
    sign_in_held();
    f.put8(kGame + 4, 1);
    f.write(kLocalName, std::vector<std::uint8_t>(32, 0xA5));  // both local names
    auto diff = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x4540A0, 0, {name, second});
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(resets(kGameListener), 1u);
    // The game session registered, both bytes set, the name cut to 15
    // characters into both local names, and the sign-in by name opened
    // (its name cut to the field's 16) and started.
    test_support::GuestWrites w;
    w.u32(0x7D68B0, kGame).u8(kGame + 4, 0).u8(0x830C38, 1).u8(0x830C40, 1);
    w.text(kLocalName, "a-name-of-twent").text(kLocalName2, "a-name-of-twent");
    sign_in_opened(w, false);
    w.u32(kSignIn + 88, 0xFFFFFFFF).text(kSignIn + 52, "a-name-of-twenty").text(kSignIn + 69, "x");
    sign_in_started(w);
    EXPECT_TRUE(diff.wrote(w));
    // The status restart: gate up, the request started.
    f.put32(0x7D68B0, kScratch + 0x300);
    listened(kScratch + 0x300, kSecondListener);
    status_held();
    diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x454A70, 0, {});
    EXPECT_EQ(r.removed, 0u);
    w = test_support::GuestWrites();
    status_restarted(w, true);
    EXPECT_TRUE(diff.wrote(w)) << "the second session's listener reset by its own routine";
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
        event_held(kController);
        f.put32(kController + 24, 0x5A5A5A5A);  // the words beside the step, which the finish leaves
        f.put32(kController + 28, 0x5A5A5A5A);
        f.put32(kController + 32, 0x5A5A5A5A);
        status_held();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4946E0, kController, {});
        EXPECT_EQ(r.eax & 0xFF, c.al) << c.what;
        EXPECT_EQ(r.removed, 0u);
        // The controller's words, its event cleared and the service flag
        // down; signed in, lobby state 10 and the status restarted (the
        // service kept); else the close, with no connection object, nothing.
        test_support::GuestWrites w;
        w.u32(kController + 20, 0).u32(kController + 36, 0).u8(0x7D68CA, 0);
        w.u32(kController + 4, 0).u32(kController + 8, 0).u32(kController + 12, 0xFFFFFFFF);
        if (c.signed_in) {
            w.u32(kLobbyState, 10);
            status_restarted(w, true);
        }
        EXPECT_TRUE(diff.wrote(w)) << c.what;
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
    auto diff = test_support::GuestDiff::writable(f.memory);
    for (const std::uint32_t address : {0x454100u, 0x454140u}) {
        const auto r = f.run(address, 0, {2, 5});
        EXPECT_EQ(r.removed, 0u);
    }
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    // 0x454100 choice 1: hosting opened with its flag 1, no defaults
    // written: the settings bytes widened, the private seats held below
    // the players, the publisher creating.
    constexpr std::uint32_t kPublisher = 0x988ED4;
    f.write(settings, std::vector<std::uint8_t>(88, 0xA5));  // the whole host settings record
    event_held(kPublisher);
    f.put32(kPublisher + 32, 0xA5A5A5A5);
    diff = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x454100, 0, {1});
    EXPECT_EQ(r.removed, 0u);
    // The game session current; the record's players and seats, its two
    // words and byte cleared, the thirteen settings widened from their
    // bytes (the first -2), the room text as the copy left it; the
    // publisher's word +32 cleared and its event started.
    test_support::GuestWrites w;
    w.u32(kSessionWord, kGame).u32(settings, 4).u32(settings + 4, 3);
    w.u32(settings + 8, 0).u32(settings + 12, 0).u8(settings + 16, 0);
    for (std::uint32_t i = 0; i < 13; ++i) w.u32(settings + 20 + 4 * i, i == 0 ? 0xFFFFFFFE : 0);
    w.text(settings + 72, "room").u32(kPublisher + 32, 0);
    event_set(w, kPublisher, 1, 0);
    EXPECT_TRUE(diff.wrote(w));
    expect_log({{0x581780, kAnyEcx, {settings + 72, 0x65A7B8, 16}}});
    // Choice 0: back to the lobby (its listeners reset) and its slot 2.
    f.calls.clear();
    f.put8(0x988E74, 1);
    f.put8(kLobby + 4, 1);
    diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x454100, 0, {0});
    EXPECT_EQ(r.removed, 0u);
    // The lobby current with its byte +4 cleared, and the byte 0x988E74.
    EXPECT_TRUE(diff.wrote(
        test_support::GuestWrites().u32(kSessionWord, kLobby).u8(kLobby + 4, 0).u8(0x988E74, 0)));
    expect_log({{kListenerReset, lobby_listener, {}}, {kCode + 8, kLobby, {}}});
    // 0x454140 choice 1: the game session current, opened as guest through
    // its slot 3 with the value.
    f.calls.clear();
    f.put32(0x77FFEC, 0);
    for (std::uint32_t i = 0; i < 13; ++i) f.put32(0x77FFF0 + 4 * i, 0x5A5A5A5A);
    diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x454140, 0, {1, 33});
    // The game session current, the configuration record filled: its
    // thirteen values any (-1) with a join flag.
    w = test_support::GuestWrites();
    w.u32(kSessionWord, kGame).u32(0x77FFEC, 1);
    for (std::uint32_t i = 0; i < 13; ++i) w.u32(0x77FFF0 + 4 * i, 0xFFFFFFFF);
    EXPECT_TRUE(diff.wrote(w));
    expect_log({{kCode + 12, kGame, {33}}});
    // Choice 0: the lobby, the broadcast target and a new search.
    f.calls.clear();
    f.put32(0x659930, 3);
    f.put32(search + 28, 0x0A000001);
    f.put32(search + 20, 0);
    f.put8(search + 24, 1);
    event_held(search);
    f.put32(search + 32, 0x5A5A5A5A);  // the address record's port and second word
    f.put32(search + 36, 0x0A0B0C0D);  // its alternative address, which the target keeps
    f.put8(kLobby + 4, 1);
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x454140, 0, {0, 33});
    // The lobby current; the search target the broadcast address on port
    // 41455; the search started: its byte, the hosts found, 60 ticks and
    // its event.
    w = test_support::GuestWrites();
    w.u32(kSessionWord, kLobby).u8(kLobby + 4, 0);
    w.u32(search + 28, 0).u16(search + 32, 41455).u16(search + 34, 0);
    w.u8(search + 24, 0).u32(0x659930, 0).u32(search + 20, 60);
    event_set(w, search, 1, 0);
    EXPECT_TRUE(diff.wrote(w));
    expect_log({{kListenerReset, lobby_listener, {}}});
    // 0x454180 choice 1 with no host found and none chosen still asks slot 4
    // with -1; with another index it does nothing.
    f.calls.clear();
    f.put32(0x659930, 0);
    f.put32(0x659934, 0xFFFFFFFF);
    diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x454180, 0, {1, 7});
    EXPECT_EQ(r.removed, 0u);
    expect_log({{kSlot4, kLobby, {0xFFFFFFFF, 7}}});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the slot is asked, nothing stored";
    f.calls.clear();
    f.put32(0x659934, 2);
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x454180, 0, {1, 7});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    f.put32(0x659930, 0xFFFFFFFF);
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x454180, 0, {1, 7});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    f.put32(0x659930, 0);
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x454180, 0, {0, 7});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(f.calls.empty());
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test

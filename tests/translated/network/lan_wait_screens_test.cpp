// The network wait screen, the network error screen and the race network
// error screen through the fixture: the wait control's exits by step and by
// selector, its host scan and selection field, the error screen's bounded
// text, its confirmation and its results by lobby state, and the race error
// screen's phases, pause and race end. Every callee outside the set is a
// recorded stand-in.
#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "net_screens_fixture.h"
#include "support/guest_ranges.h"
#include "support/window_writes.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kScreen = kScreensRecords, kLobby = kScreensRecords + 0x2000;
constexpr std::uint32_t kGuestLobby = kScreensRecords + 0x2400, kLobbyTable = kScreensRecords + 0x2800;
constexpr std::uint32_t kScreenTable = kScreensRecords + 0x2900, kPanelTable = kScreensRecords + 0x2A00;
constexpr std::uint32_t kTexts = kScreensRecords + 0x3000, kOwner = 0xEF00000;
constexpr std::uint32_t kW = 0x7D68D8, kGateByte = 0x7D68D4, kSessionByte = 0x7D68D0, kErrorCode = 0x7D68CC;
constexpr std::uint32_t kPanelSlot2 = kSlotBare, kInputSlot = kSlotOne;
// The session layer's bytes and words the screens read and write.
constexpr std::uint32_t kLobbyWord = 0x7D68AC, kGuestLobbyWord = 0x7D68B0;
constexpr std::uint32_t kJoinDone = 0x7D68BC, kJoinOutcome = 0x7D68BD, kCloseReady = 0x7D68BE, kClosing = 0x7D68BF;
constexpr std::uint32_t kStarted = 0x7D68C7, kStartDone = 0x7D68C8, kStopped = 0x7D68C9, kStopDone = 0x7D68CA;
constexpr std::uint32_t kFinish = 0x7D68D1, kFinishQuiet = 0x7D68D2, kDropByte = 0x7D68D3, kBusyByte = 0x830C00;
constexpr std::uint32_t kParkedJoin = 0x63AA70, kEndReason = 0x63AA6C, kSettledByte = 0x98A5F4;
constexpr std::uint32_t kHostCount = 0x659930, kHostIndex = 0x659934, kSavedCount = 0x659938, kSavedIndex = 0x65993C;
// The message request the message box reads: its follow-on word, its kind
// and its layer.
constexpr std::uint32_t kMessageFollow = 0x65D008, kMessageKind = 0x65E00C, kMessageLayer = 0x65E010;
// The frontend base's follow-up word, in each of the three screen objects.
constexpr std::uint32_t kFollowUp = 4;

using test_support::GuestWrites;

// The wait screen object as a call writes it: its follow-up word and its
// shown flag (+0x34); nothing else of its 216 bytes is the control's.
GuestWrites& wait_screen(GuestWrites& w, std::optional<std::uint32_t> follow_up, std::optional<std::uint8_t> shown = {}) {
    if (follow_up) w.u32(kScreen + kFollowUp, *follow_up);
    if (shown) w.u8(kScreen + 0x34, *shown);
    return w;
}
// The error screen object: its follow-up word and its confirmed flag (+0x34).
GuestWrites& error_screen(GuestWrites& w, std::optional<std::uint32_t> follow_up,
                          std::optional<std::uint8_t> confirmed = {}) {
    if (follow_up) w.u32(kScreen + kFollowUp, *follow_up);
    if (confirmed) w.u8(kScreen + 0x34, *confirmed);
    return w;
}
// The race error screen object: its phase word (+0x34) and its pause-held
// flag (+0x12E8); it never writes its follow-up word.
GuestWrites& race_screen(GuestWrites& w, std::optional<std::uint32_t> phase, std::optional<std::uint8_t> held = {}) {
    if (phase) w.u32(kScreen + 0x34, *phase);
    if (held) w.u8(kScreen + 0x12E8, *held);
    return w;
}
// The same over a row's fresh writes.
GuestWrites race_screen(GuestWrites&& w, std::optional<std::uint32_t> phase, std::optional<std::uint8_t> held = {}) {
    return race_screen(w, phase, held);
}
// The message window of both error screens (the frontend window record at
// +0x38) as its destructor leaves it: the window's table, and each of its
// four text widgets ended through the text widget's table to the placed
// widget's. Over the bulk set (whose file includes this one) the frontend
// base's destructor is the set's own and stores the base table over each
// of them; over the network set it is a stand-in that writes nothing.
#ifndef VLR_SCREENS_BASE_END_IN_SET
#define VLR_SCREENS_BASE_END_IN_SET 0
#endif
GuestWrites& window_ended(GuestWrites& w, std::uint32_t window) {
    constexpr bool base_in_set = VLR_SCREENS_BASE_END_IN_SET != 0;
    constexpr std::uint32_t kBaseTable = 0x5C18C8, kWindowTable = 0x5C1838, kPlacedTable = 0x5C1888;
    return test_support::window_ended(w, window, base_in_set ? kBaseTable : kWindowTable,
                                      base_in_set ? kBaseTable : kPlacedTable);
}
// The message exit: text 496 looked up (the stand-in's text at kTexts), the
// message request stored for the message box (its copy of the text is the
// strncpy stand-in's, which copies nothing) and the box as the follow-up.
GuestWrites& message_exit(GuestWrites& w) {
    w.text(kTexts, "T496").u32(kMessageFollow, 0xFFFFFFFF).u32(kMessageKind, 20).u32(kMessageLayer, 10);
    return wait_screen(w, 46);
}

// The game's two result tables, as the executable holds them.
const std::vector<std::uint8_t> kSelectors = {0, 1,  2,  2, 2,  1,  1,  1,  1,  17, 3,  3, 17, 4, 17, 5,  6, 7,
                                              8, 8,  9,  9, 10, 11, 12, 1,  1,  1,  13, 14, 1, 17, 1, 15, 16};
const std::vector<std::uint8_t> kResults = {0, 9, 9, 1, 2, 3, 4, 5, 9, 9, 9, 5, 1, 6, 7,
                                            8, 9, 9, 9, 9, 9, 9, 9, 1, 9, 9, 1, 1, 1};

class NetWaitScreensTest : public NetScreensTest {
protected:
    // Answers by callee; a callee without one answers 0.
    std::map<std::uint32_t, std::function<std::uint32_t(const PcRaceCall&)>> answers;
    std::uint32_t ready = 0, child = 83, previous = 83, overlay = 0, busy_runtime = 0, input = 12;
    std::uint32_t listening_lobby = 0, panel_answer = 0;
    std::string text;

    static std::uint32_t pops_of(std::uint32_t x86) {
        for (const platform::TranslatedPops* p = pops_with_output(); p->x86 != 0; ++p)
            if (p->x86 == x86) return p->bytes;
        return 0;
    }
    void stand(std::uint32_t x86) {
        f.stand_in(x86, pops_of(x86), [this, x86](TranslatedFixture&, const PcRaceCall& c) {
            const auto it = answers.find(x86);
            return it == answers.end() ? 0u : it->second(c);
        });
    }

    void SetUp() override {
        NetScreensTest::SetUp();
        f.block(0x7D6800, 0x1000);
        f.block(0x63AA60, 0x20);
        f.block(0x830BE0, 0x40);
        f.block(0x659920, 0x40);
        f.block(0x7DB000, 0x2000);
        f.block(0x68C800, 0x40);
        f.block(0x672DE0, 0x20);
        f.block(0x98A5F0, 0x200);
        f.block(0x65D000, 0x1100);
        f.block(0x7C2400, 0x400);
        f.block(kOwner, 0x1000);
        f.image(0x4DCB9C, kSelectors);
        f.image(0x4DD168, kResults);
        f.image32(0x694DEC, {1, 2, 3, 4});
        f.image32(0x6961F4, {5, 6, 7, 8});
        f.put32(0x63AA70, 0xFFFFFFFF);
        for (const std::uint32_t a :
             {0x4035F0u, 0x4659F0u, 0x4652E0u, 0x465860u, 0x465970u, 0x465250u, 0x453CA0u, 0x454220u, 0x454230u,
              0x454100u, 0x454140u, 0x454B00u, 0x4946E0u, 0x443040u, 0x442EC0u, 0x442EF0u, 0x444B20u, 0x440E00u,
              0x465EB0u, 0x581780u, 0x440F70u, 0x441130u, 0x48F4D0u, 0x441300u, 0x48D0C0u, 0x48CBC0u, 0x4412F0u,
              0x435FF0u, 0x441260u, 0x48CEF0u, 0x440930u, 0x4409C0u, 0x440A10u, 0x450230u, 0x4505D0u, 0x4857C0u,
              0x43F860u, 0x43F8C0u, 0x580265u, kSlotOne, kSlotBare, kSlotSessionOne, kSlotSessionPair, kSlotTwo,
              kSlotPair})
            stand(a);
        answers[0x4035F0] = [](const PcRaceCall&) { return kOwner; };
        answers[0x4652E0] = [this](const PcRaceCall&) { return ready; };
        answers[0x453CA0] = [this](const PcRaceCall& c) { return c.ecx == listening_lobby ? 1u : 0u; };
        answers[0x454220] = [this](const PcRaceCall& c) { return f.put8(kGateByte, c.args[0] & 0xFF), c.args[0]; };
        answers[0x454230] = [this](const PcRaceCall&) { return std::uint32_t{f.u8(kGateByte)}; };
        answers[0x443040] = [this](const PcRaceCall&) { return child; };
        answers[0x442EF0] = [this](const PcRaceCall&) { return child; };
        answers[0x442EC0] = [this](const PcRaceCall&) { return previous; };
        answers[0x4412F0] = [this](const PcRaceCall&) { return overlay; };
        answers[0x441260] = [this](const PcRaceCall&) { return busy_runtime; };
        answers[0x465EB0] = [this](const PcRaceCall& c) {
            const std::string t = text.empty() ? "T" + std::to_string(c.args[0]) : text;
            for (std::size_t i = 0; i <= t.size(); ++i)
                f.put8(kTexts + static_cast<std::uint32_t>(i), i < t.size() ? t[i] : 0);
            return kTexts;
        };
        answers[kSlotOne] = [this](const PcRaceCall&) { return input; };
        answers[kSlotBare] = [this](const PcRaceCall&) { return panel_answer; };
        // The lobbies: slot 1 one word, slot 4 two, slot 6 none.
        f.put32(kLobbyTable + 4, kSlotSessionOne);
        f.put32(kLobbyTable + 16, kSlotSessionPair);
        f.put32(kLobbyTable + 24, kSlotBare);
        f.put32(kLobby, kLobbyTable);
        f.put32(kGuestLobby, kLobbyTable);
        // The game's LAN session object, made current by the record query.
        f.put32(0x98A650, kLobbyTable);
        // The screen: its input action in slot 5; the panel's slots 1 to 4.
        f.put32(kScreen, kScreenTable);
        f.put32(kScreenTable + 20, kInputSlot);
        f.put32(kScreen + 0x38, kPanelTable);
        for (std::uint32_t s = 1; s <= 4; ++s) f.put32(kPanelTable + 4 * s, kPanelSlot2);
    }
    std::size_t count(std::uint32_t x86) const { return f.calls_to(x86).size(); }
    // The message request and the looked-up text in a pattern, so that every
    // byte the message exit writes shows.
    void mark_message() {
        for (std::uint32_t i = 0; i < 8; ++i) f.put8(kTexts + i, 0xA5);
        for (const std::uint32_t a : {kMessageFollow, kMessageKind, kMessageLayer}) f.put32(a, 0xA5A5A5A5);
    }
    void lobby(std::uint8_t in_room, std::uint8_t hosting) {
        f.put32(0x7D68AC, kLobby);
        f.put8(kLobby + 5, in_room);
        f.put8(kLobby + 7, hosting);
    }
};

// ---- The wait control -------------------------------------------------------------

class NetWaitControlTest : public NetWaitScreensTest {
protected:
    void SetUp() override {
        NetWaitScreensTest::SetUp();
        f.put32(kScreen + 0x40, 7);  // a handle: the intro plays
        f.put8(kScreen + 0x34, 1);   // shown
    }
    std::uint32_t control() { return f.run(0x4DC1A0, kScreen, {}).eax; }
    std::uint32_t target() const { return f.u32(kScreen + 4); }
};

TEST_F(NetWaitControlTest, TheIntroHoldsEverythingBack) {
    f.put8(kScreen + 0x34, 0);
    f.put8(kJoinDone, 1), f.put8(kJoinOutcome, 1);
    f.put32(kW, 8);
    f.put8(kGateByte, 0x5A);
    {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(control(), 0u);
        EXPECT_TRUE(diff.wrote(GuestWrites())) << "no session byte is cleared";
    }
    EXPECT_EQ(count(0x465860), 0u);
    // A finished intro loops the animation and the same call goes on.
    ready = 1;
    {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(control(), 4u);
        GuestWrites w;
        EXPECT_TRUE(diff.wrote(wait_screen(w, 33, 1).u8(kJoinOutcome, 0)));
    }
    const auto c = f.calls_to(0x465860);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(std::vector<std::uint32_t>(c[0].args, c[0].args + 5), (std::vector<std::uint32_t>{0x2C00FE, 20, 80, 15, 0}));
    // No handle: looped too, the gate lowered before the state's selector.
    ready = 0;
    f.put32(kScreen + 0x40, 0xFFFFFFFF);
    f.put8(kScreen + 0x34, 0);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(control(), 2u);
    GuestWrites w;
    EXPECT_TRUE(diff.wrote(wait_screen(w, {}, 1).u8(kGateByte, 0)));
    EXPECT_EQ(count(0x465860), 2u);
}

TEST_F(NetWaitControlTest, AJoinThatEndedByState) {
    for (const auto& [w, key, result] : std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>{
             {6, 1, 1}, {7, 7, 1}, {8, 33, 4}, {9, 83, 2}}) {
        f.put32(kScreen + 4, 83);
        f.put8(kJoinDone, 1), f.put8(kJoinOutcome, 1);
        f.put32(kW, w);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(control(), result) << w;
        // The outcome byte alone cleared; the follow-up word only where a
        // screen follows.
        GuestWrites writes;
        wait_screen(writes, key != 83 ? std::optional<std::uint32_t>(key) : std::nullopt).u8(kJoinOutcome, 0);
        EXPECT_TRUE(diff.wrote(writes)) << w;
    }
}

// Step 3: the filter, the parked join, and the finish step's keys. Each
// row's whole difference: the session bytes the close clears, the parked
// join given up, the finish bytes, the gate byte as the call leaves it, the
// session byte where a selector clears it, and the lobby state and finish
// byte of state 19's shutdown.
TEST_F(NetWaitControlTest, ASessionClosing) {
    struct Row {
        const char* name;
        std::uint8_t ready_byte, busy;
        std::uint32_t w, parked;
        std::uint8_t finish, quiet;
        std::uint32_t child, previous;
        std::uint32_t result, target;
        bool cleared;
        int gate;              // the gate byte after, -1 untouched
        bool session_cleared;  // by the selector the call goes on to
    };
    const std::vector<Row> rows = {
        {"not ready, state 5 waits", 0, 0, 5, 0xFFFFFFFF, 0, 0, 83, 83, 0, 83, false, -1, false},
        {"not ready, state 10 goes on", 0, 0, 10, 0xFFFFFFFF, 0, 0, 83, 83, 2, 83, false, 0, true},
        {"busy, state 20 goes on to the busy exit", 1, 1, 20, 0xFFFFFFFF, 0, 0, 83, 83, 0, 83, false, 1, false},
        {"state 19 clears nothing", 1, 0, 19, 0xFFFFFFFF, 0, 0, 83, 83, 0, 83, false, 0, false},
        {"closed with a parked join", 1, 0, 5, 3, 0, 0, 83, 83, 2, 83, true, 0, false},
        {"finish to the network menu", 1, 0, 5, 0xFFFFFFFF, 1, 0, 12, 83, 3, 6, true, 0, false},
        {"finish from the licences over a room", 1, 0, 5, 0xFFFFFFFF, 1, 0, 21, 13, 3, 6, true, 0, false},
        {"finish from the licences over 14", 1, 0, 5, 0xFFFFFFFF, 1, 0, 21, 14, 3, 21, true, 0, false},
        {"finish without a child", 1, 0, 5, 0xFFFFFFFF, 1, 0, 0, 12, 3, 0, true, 0, false},
        {"quiet finish", 1, 0, 5, 0xFFFFFFFF, 1, 1, 12, 83, 0, 83, true, 0, false},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        f.calls.clear();
        f.put32(kScreen + 4, 83);
        // One join byte set in turn, so that the close's clearing of each
        // shows without the pair starting a join outcome.
        const std::uint32_t join_byte = i % 2 == 0 ? kJoinDone : kJoinOutcome;
        f.put8(kClosing, 1), f.put8(kCloseReady, r.ready_byte), f.put8(kJoinDone, 0), f.put8(kJoinOutcome, 0);
        f.put8(join_byte, 1);
        f.put8(kBusyByte, r.busy);
        f.put32(kW, r.w);
        f.put32(kParkedJoin, r.parked);
        f.put8(kFinish, r.finish), f.put8(kFinishQuiet, r.quiet);
        f.put8(kGateByte, 0x5A);
        f.put8(kSessionByte, 1);
        child = r.child, previous = r.previous;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(control(), r.result) << r.name;
        GuestWrites w;
        wait_screen(w, r.target != 83 ? std::optional<std::uint32_t>(r.target) : std::nullopt);
        if (r.cleared) w.u8(kClosing, 0).u8(join_byte, 0);
        if (r.cleared && r.parked != 0xFFFFFFFF) w.u32(kParkedJoin, 0xFFFFFFFF);
        if (r.cleared && r.finish) w.u8(kFinish, 0);
        if (r.cleared && r.quiet) w.u8(kFinishQuiet, 0);
        if (r.gate >= 0) w.u8(kGateByte, static_cast<std::uint8_t>(r.gate));
        if (r.session_cleared) w.u8(kSessionByte, 0);
        if (r.w == 19) w.u32(kW, 0).u8(kFinish, 1);
        EXPECT_TRUE(diff.wrote(w)) << r.name;
        EXPECT_EQ(count(0x454B00), r.parked != 0xFFFFFFFF ? 1u : 0u) << r.name;
        if (r.parked != 0xFFFFFFFF) {
            EXPECT_EQ(f.calls_to(0x454B00)[0].args[0], r.parked) << r.name;
        }
        EXPECT_EQ(count(0x442EC0), r.finish && !r.quiet && r.child != 0 ? 1u : 0u) << r.name;
    }
}

TEST_F(NetWaitControlTest, TheServiceStoppedOrStarted) {
    f.put8(kStopped, 1), f.put8(kStopDone, 1);
    f.put8(kGateByte, 0x5A);
    {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(control(), 2u);
        EXPECT_TRUE(diff.wrote(GuestWrites().u8(kStopped, 0))) << "the stop byte alone";
    }
    for (const auto& [w, result, w_after, gate] : std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, int>>{
             {2, 2, 2, -1}, {3, 0, 22, 1}, {4, 0, 22, -1}}) {
        f.calls.clear();
        f.put8(kStarted, 1), f.put8(kStartDone, 1);
        f.put32(kW, w);
        f.put8(kGateByte, 0x5A);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(control(), result) << w;
        GuestWrites writes;
        writes.u8(kStarted, 0);
        if (w_after != w) writes.u32(kW, w_after);
        if (gate >= 0) writes.u8(kGateByte, static_cast<std::uint8_t>(gate));
        EXPECT_TRUE(diff.wrote(writes)) << w;
        EXPECT_EQ(count(0x454100), w == 3 ? 1u : 0u);
        EXPECT_EQ(count(0x454140), w == 4 ? 1u : 0u);
        if (w == 4) {
            EXPECT_EQ(f.calls_to(0x454140)[0].args[1], 1u);
        }
    }
}

// Step 6: a listener with the gate down waits before the state is looked
// at; the gate up is lowered and the state dispatched.
TEST_F(NetWaitControlTest, TheBusyWaitOnTheGate) {
    for (const std::uint32_t who : {kLobby, kGuestLobby}) {
        f.put32(0x7D68AC, kLobby);
        f.put32(0x7D68B0, kGuestLobby);
        listening_lobby = who;
        f.put32(kW, 1);
        f.put8(kGateByte, 0);
        {
            const auto diff = test_support::GuestDiff::writable(f.memory);
            EXPECT_EQ(control(), 0u);
            EXPECT_TRUE(diff.wrote(GuestWrites())) << "the wait writes nothing";
        }
        f.put8(kGateByte, 1);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(control(), 2u);
        EXPECT_TRUE(diff.wrote(GuestWrites().u8(kGateByte, 0)));
    }
    // The busy byte alone does not wait here.
    listening_lobby = 0;
    f.put8(kBusyByte, 1);
    f.put8(kGateByte, 1);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(control(), 2u);
    EXPECT_TRUE(diff.wrote(GuestWrites().u8(kGateByte, 0)));
}

// Every lobby state with nothing pending and no lobby: the result, the
// follow-up, the state after and the gate byte.
TEST_F(NetWaitControlTest, TheSelectorTable) {
    struct Row {
        std::uint32_t w;
        std::uint8_t busy;
        std::uint32_t result, target, w_after;
        std::uint8_t gate;
    };
    std::vector<Row> rows;
    for (std::uint32_t w = 0; w <= 36; ++w) {
        const std::uint32_t sel = w <= 34 ? kSelectors[w] : 99;
        Row r{w, 0, 0, 83, w, 0};
        switch (sel) {
        case 1:
        case 2:
        case 3:
        case 9:
        case 10:
        case 11: r.result = 2; break;
        case 4: r.result = 1, r.target = 0; break;
        case 5: r.result = 3, r.target = 6; break;
        case 6: r.result = 3, r.target = 8; break;
        case 7: r.result = 3, r.target = 7; break;
        case 8: r.result = w == 19 ? 0 : 2; break;
        case 12: r.result = 0, r.w_after = 22; break;
        case 13: r.result = 2; break;
        case 14: r.result = 1, r.target = 10; break;
        case 15: r.result = 0, r.w_after = 22; break;
        case 16: r.result = 4, r.target = 46; break;
        default: break;
        }
        if (sel == 8 && w == 19) r.w_after = 0;
        if (sel == 11 || sel == 13 || sel == 16) r.w_after = 0;
        rows.push_back(r);
        // With the busy byte: the busy exit of 3, 8, 9, 12, 15 and 16.
        if (sel == 3 || sel == 8 || sel == 9 || sel == 12 || sel == 15 || sel == 16)
            rows.push_back({w, 1, 0, 83, w, 1});
    }
    answers[0x581780] = [](const PcRaceCall& c) { return c.args[0]; };
    for (const Row& r : rows) {
        f.put32(kLobbyWord, 0);
        f.put32(kScreen + 4, 83);
        f.put8(kBusyByte, r.busy);
        f.put8(kGateByte, 0x5A);  // lowered or raised, it shows
        f.put8(kSessionByte, 1);
        f.put8(kFinish, 0);
        f.put32(kHostCount, 5), f.put32(kHostIndex, 0x55);
        f.put32(kSavedCount, 3), f.put32(kSavedIndex, 2);
        mark_message();
        f.put32(kW, r.w);
        child = 7;
        const std::string at = std::to_string(r.w) + (r.busy ? " busy" : "");
        const std::uint32_t sel = r.w <= 34 ? kSelectors[r.w] : 99;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(control(), r.result) << at;
        GuestWrites w;
        wait_screen(w, r.target != 83 ? std::optional<std::uint32_t>(r.target) : std::nullopt);
        if (r.w_after != r.w) w.u32(kW, r.w_after);
        w.u8(kGateByte, r.gate);
        // The selectors that clear the session byte when they act.
        const bool clears = sel == 3 || sel == 5 || sel == 6 || sel == 7 || (sel == 8 && r.w != 19) || sel == 9 ||
                            sel == 15 || sel == 16;
        if (r.busy == 0 && clears) w.u8(kSessionByte, 0);
        if (r.busy == 0 && sel == 8 && r.w == 19) w.u8(kFinish, 1);
        // The record query's leave: no lobby, so the LAN session made current
        // and the selected host index reset before the join.
        if (r.busy == 0 && sel == 12) w.u32(kLobbyWord, 0x98A650).u32(kHostIndex, 0xFFFFFFFF);
        // The saved host count and index back, and the LAN session current.
        if (r.busy == 0 && sel == 15) w.u32(kHostCount, 3).u32(kHostIndex, 2).u32(kLobbyWord, 0x98A650);
        if (r.busy == 0 && sel == 16) message_exit(w);
        EXPECT_TRUE(diff.wrote(w)) << at;
    }
}

TEST_F(NetWaitControlTest, TheSessionByteAndTheReset) {
    // Selector 12 keeps the session byte; 5 and 8 clear it; 8 passes 0 to
    // the reset only when the state, read again, is 18. Each call's whole
    // difference: the gate lowered before the selector, then its own writes.
    f.put32(kHostIndex, 0x55);
    const auto step = [&](std::uint32_t w, std::uint32_t result, GuestWrites writes) {
        f.calls.clear();
        f.put8(kSessionByte, 1);
        f.put8(kGateByte, 0x5A);
        f.put32(kW, w);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(control(), result) << w;
        EXPECT_TRUE(diff.wrote(writes.u8(kGateByte, 0))) << w;
    };
    // 24 (selector 12): the session byte kept; the record query's leave
    // makes the LAN session current with no host selected.
    step(24, 0, GuestWrites().u32(kW, 22).u32(kLobbyWord, 0x98A650).u32(kHostIndex, 0xFFFFFFFF));
    // 15 (selector 5): cleared, the LAN session stopped, the network menu.
    step(15, 3, wait_screen(GuestWrites().u8(kSessionByte, 0), 6));
    EXPECT_EQ(count(kSlotBare), 1u) << "the lobby's slot 6";
    step(18, 2, GuestWrites().u8(kSessionByte, 0));
    ASSERT_EQ(count(0x444B20), 1u);
    EXPECT_EQ(f.calls_to(0x444B20)[0].args[0], 0u);
    // 19: the byte kept; the state 0 and the finish byte set for the
    // service's shutdown.
    step(19, 0, GuestWrites().u32(kW, 0).u8(kFinish, 1));
    EXPECT_EQ(count(0x4946E0), 1u);
    EXPECT_EQ(count(0x444B20), 0u);
    step(19 + 1, 2, GuestWrites().u8(kSessionByte, 0));  // selector 9
    EXPECT_EQ(count(0x444B20), 0u);
    step(27, 2, GuestWrites());  // selector 1: 2 with nothing else
}

// Selectors 10 and 11 with a lobby: in a room the room's key; out of one the
// host scan (10) or 2 (11).
TEST_F(NetWaitControlTest, TheRoomCheckAndTheHostScan) {
    answers[0x581780] = [](const PcRaceCall& c) { return c.args[0]; };
    struct Row {
        const char* name;
        std::uint32_t w;
        std::uint8_t in_room, hosting;
        std::uint32_t child, menu_word;
        std::int32_t hosts;
        std::vector<std::uint32_t> open;  // the open-places word of each entry
        std::uint32_t result, target, index, joins;
    };
    for (const Row& r : std::vector<Row>{
             {"a guest in a room", 22, 1, 0, 7, 0, 0, {}, 1, 13, 0x55, 0},
             {"a host in a room", 23, 1, 1, 7, 0, 0, {}, 1, 12, 0x55, 0},
             {"23 out of a room", 23, 0, 0, 7, 0, 0, {}, 2, 83, 0x55, 0},
             {"not over the network menu", 22, 0, 0, 8, 0, 3, {0, 1, 0}, 1, 11, 0x55, 0},
             {"the menu word set", 22, 0, 0, 7, 1, 3, {0, 1, 0}, 1, 11, 0x55, 0},
             {"no host", 22, 0, 0, 7, 0, 0, {}, 4, 46, 0x55, 0},
             {"three full hosts", 22, 0, 0, 7, 0, 3, {0, 0, 0}, 4, 46, 3, 0},
             {"entry 1 has a place", 22, 0, 0, 7, 0, 3, {0, 2, 5}, 0, 83, 1, 1},
             {"entry 30 is past the table", 22, 0, 0, 7, 0, 40, {}, 4, 46, 40, 0},
         }) {
        f.calls.clear();
        lobby(r.in_room, r.hosting);
        f.put32(kScreen + 4, 83);
        f.put32(kW, r.w);
        child = r.child;
        f.put32(0x68C81C, r.menu_word);
        f.put32(0x659930, static_cast<std::uint32_t>(r.hosts));
        f.put32(0x659934, 0x55);
        for (std::uint32_t i = 0; i < 31; ++i) f.put32(0x7DBDDC + 144 * i, i < r.open.size() ? r.open[i] : (i == 30 ? 1 : 0));
        f.put8(kGateByte, 0x5A);
        mark_message();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(control(), r.result) << r.name;
        // The gate lowered, the state 0 of selector 11, the selected host
        // index the scan leaves, and the follow-up word or the message exit.
        GuestWrites w;
        w.u8(kGateByte, 0);
        if (r.w == 23) w.u32(kW, 0);
        if (r.index != 0x55) w.u32(kHostIndex, r.index);
        if (r.target == 46) message_exit(w);
        else if (r.target != 83) wait_screen(w, r.target);
        EXPECT_TRUE(diff.wrote(w)) << r.name;
        EXPECT_EQ(f.calls_to(kSlotSessionPair).size(), r.joins) << r.name << ": the join through the lobby's slot 4";
    }
}

TEST_F(NetWaitControlTest, TheSelectionField) {
    struct Row {
        std::int32_t u;
        std::uint32_t low, field;
        bool bit11;
    };
    for (const Row& r : std::vector<Row>{{81, 0, 11, true},   {83, 1, 11, true}, {80, 0, 5, true},  {82, 1, 5, true},
                                         {45, 0, 30, false},  {45, 1, 15, false}, {65, 1, 0, true},  {65, 0, 5, true},
                                         {75, 1, 6, true},    {75, 0, 11, true},  {10, 0, 10, false}, {10, 2, 59, false},
                                         {-1, 0, 63, false},
                                         // Each edge between the columns, from both sides.
                                         {29, 1, 14, false}, {29, 0, 29, false}, {30, 1, 0, false},  {30, 0, 15, false},
                                         {59, 1, 29, false}, {59, 0, 44, false}, {60, 1, 59, true},  {60, 0, 0, true},
                                         {69, 1, 4, true},   {69, 0, 9, true},   {70, 1, 1, true},   {70, 0, 6, true},
                                         {79, 1, 10, true},  {79, 0, 15, true},  {80, 1, 5, true}}) {
        const std::uint32_t w = 0xFFF2A7FCu | r.low;
        f.put32(kOwner + 4 + 520, r.bit11 ? w : w | 0x800u);
        f.put32(0x672DF0, static_cast<std::uint32_t>(r.u));
        f.put32(kW, 29);
        f.put32(kScreen + 4, 83);
        f.put8(kGateByte, 0x5A);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(control(), 1u);
        // The runtime word's field and bit 11 (which the fixture starts the
        // other way), its other bits kept; the gate lowered; the follow-up 10.
        const std::uint32_t word = (w & ~0x3F800u) | (r.field << 12) | (r.bit11 ? 0x800u : 0u);
        GuestWrites writes;
        wait_screen(writes.u32(kOwner + 524, word).u8(kGateByte, 0), 10);
        EXPECT_TRUE(diff.wrote(writes)) << r.u << " low " << r.low;
    }
}

TEST_F(NetWaitControlTest, TheScreensLife) {
    f.put32(kScreen + 4, 0x1234);
    f.put8(kScreen + 0x34, 1);
    {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4DC140, kScreen, {}).eax & 0xFF, 1u);
        GuestWrites w;
        EXPECT_TRUE(diff.wrote(wait_screen(w, 83, 0))) << "hidden, no follow-up";
    }
    const auto t = f.calls_to(0x440F70);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(std::vector<std::uint32_t>(t[0].args, t[0].args + 3), (std::vector<std::uint32_t>{1, 30, 7}));
    const auto c = f.calls_to(0x465860);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(std::vector<std::uint32_t>(c[0].args, c[0].args + 5), (std::vector<std::uint32_t>{0x2C00FE, 0, 20, 15, 3}));
    // The reset before the intro's configure.
    const auto order = f.calls;
    const auto reset = std::find_if(order.begin(), order.end(), [](const PcRaceCall& x) { return x.address == 0x465250; });
    const auto configure = std::find_if(order.begin(), order.end(), [](const PcRaceCall& x) { return x.address == 0x465860; });
    EXPECT_LT(reset - order.begin(), configure - order.begin());

    f.put8(kScreen + 0x34, 1);
    {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4DCBC0, kScreen, {});
        GuestWrites w;
        EXPECT_TRUE(diff.wrote(wait_screen(w, {}, 0))) << "hidden";
    }
    EXPECT_EQ(count(0x441130), 1u);
    for (const std::uint32_t flags : {0u, 1u}) {
        f.calls.clear();
        std::uint32_t freed = 0;
        f.stand_in(0x5801A7, 0, [&](TranslatedFixture&, const PcRaceCall& x) { return freed = x.args[0], 0u; });
        // The class's own table back, hidden; the frontend base's destructor
        // (which would store its own table) is a stand-in.
        f.put32(kScreen, kScreenTable);
        f.put8(kScreen + 0x34, 1);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4DCBE0, kScreen, {flags});
        GuestWrites w;
        EXPECT_TRUE(diff.wrote(wait_screen(w.u32(kScreen, 0x5CD834), {}, 0))) << flags;
        EXPECT_EQ(r.eax, kScreen);
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(freed, flags ? kScreen : 0u);
        EXPECT_EQ(count(0x48F4D0), 1u);
    }
}

// ---- The error screen -------------------------------------------------------------

class NetErrorScreenTest : public NetWaitScreensTest {
protected:
    std::string body;
    void SetUp() override {
        NetWaitScreensTest::SetUp();
        answers[0x48D0C0] = [this](const PcRaceCall& c) {
            body.clear();
            for (std::uint32_t a = c.args[1]; f.u8(a) != 0 && body.size() < 1000; ++a) body.push_back(static_cast<char>(f.u8(a)));
            return 0u;
        };
        // The guest _vsnprintf, each word of its list read where the call
        // put the list: a word read outside the caller's frame is a fault.
        answers[0x580265] = [this](const PcRaceCall& c) {
            std::string out;
            std::uint32_t next = c.args[3];
            for (std::uint32_t a = c.args[2]; f.u8(a) != 0; ++a) {
                const char ch = static_cast<char>(f.u8(a));
                if (ch != '%') {
                    out.push_back(ch);
                    continue;
                }
                const char type = static_cast<char>(f.u8(++a));
                const std::uint32_t v = f.u32(next);
                EXPECT_EQ(v, 0u) << "a word the call did not place";
                next += 4;
                if (type == 'd') out += std::to_string(static_cast<std::int32_t>(v));
                if (type == 's' && v != 0) out += "?";
            }
            const std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(out.size()), c.args[1]);
            for (std::uint32_t i = 0; i < n; ++i) f.put8(c.args[0] + i, static_cast<std::uint8_t>(out[i]));
            if (out.size() < c.args[1]) f.put8(c.args[0] + n, 0);
            words_read = (next - c.args[3]) / 4;
            return 0u;
        };
    }
    std::uint32_t words_read = 0;
    std::uint32_t control() { return f.run(0x4DCD60, kScreen, {}).eax; }
};

TEST_F(NetErrorScreenTest, TheTextIsBoundedAndReadsOnlyItsOwnWords) {
    f.put32(kErrorCode, 3);
    for (const auto& [t, want] : std::vector<std::pair<std::string, std::string>>{
             {"Lost", "Lost"},
             {std::string(400, 'q'), std::string(255, 'q')},
             {"%s%d" + std::string(300, 'r'), "0" + std::string(254, 'r')},
         }) {
        text = t;
        f.put32(kScreen + 4, 0);
        f.put8(kScreen + 0x34, 1);  // the confirmed flag: init's to leave
        // The bounded copy is the frame's: outside the stack only the
        // follow-up word and the looked-up text (the stand-in's) change.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4DCCC0, kScreen, {}).eax & 0xFF, 1u);
        EXPECT_EQ(body, want);
        GuestWrites w;
        EXPECT_TRUE(diff.wrote(error_screen(w.text(kTexts, t), 6)));
    }
    EXPECT_EQ(words_read, 2u);
    EXPECT_EQ(f.calls_to(0x465EB0)[0].args[0], 571u);
    const auto w = f.calls_to(0x48D0C0).back();
    EXPECT_EQ(std::vector<std::uint32_t>(w.args + 2, w.args + 9), (std::vector<std::uint32_t>{1, 1, 2, 3, 4, 14, 0}));
    EXPECT_EQ(w.args[0], 0x6255D5u);
    EXPECT_EQ(f.calls_to(0x441300).back().args[0], 40u);
    EXPECT_EQ(f.calls_to(0x48CBC0).size(), 3u);
}

// A settled session: the gate lowered and the result of the lobby state.
TEST_F(NetErrorScreenTest, TheSettledResults) {
    struct Row {
        std::int32_t w;
        std::uint32_t result, target, reason;
    };
    for (const Row& r : std::vector<Row>{{2, 2, 6, 9},   {5, 2, 6, 9},   {6, 4, 22, 0},   {7, 4, 22, 1}, {8, 4, 22, 2},
                                         {9, 1, 0, 9},   {13, 1, 0, 9},  {15, 3, 6, 9},   {16, 2, 8, 9}, {17, 2, 7, 9},
                                         {14, 2, 6, 9},  {25, 2, 6, 9},  {30, 2, 6, 9},   {3, 3, 44, 9}, {31, 3, 44, 9},
                                         {-1, 3, 44, 9}, {1, 3, 44, 9}, {20, 3, 44, 9}}) {
        f.calls.clear();
        f.put32(kScreen + 4, 6);
        f.put32(0x63AA6C, 9);
        f.put32(kW, static_cast<std::uint32_t>(r.w));
        f.put8(kGateByte, 1);
        f.put8(kSettledByte, 1);  // kept: the screen was never confirmed
        child = 44;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(control(), r.result) << r.w;
        // The gate lowered; the follow-up word and the end reason only where
        // the state's action writes them.
        GuestWrites w;
        error_screen(w.u8(kGateByte, 0), r.target != 6 ? std::optional<std::uint32_t>(r.target) : std::nullopt);
        if (r.reason != 9) w.u32(kEndReason, r.reason);
        EXPECT_TRUE(diff.wrote(w)) << r.w;
        EXPECT_EQ(count(0x4946E0), r.w == 2 ? 1u : 0u) << r.w;
        EXPECT_EQ(count(0x444B20), r.w == 16 || r.w == 17 ? 1u : 0u) << r.w;
        EXPECT_EQ(count(kInputSlot), 0u) << "a settled session asks for no input";
    }
}

// The confirmation path: the outcome by lobby state and the runtime's keys.
TEST_F(NetErrorScreenTest, TheConfirmation) {
    struct Row {
        const char* name;
        std::uint32_t input, w, code;
        std::uint8_t drop;
        std::uint32_t overlay, child, mode;
        std::uint32_t w_after, target;
        std::uint8_t confirmed;
        std::size_t leaves;
    };
    for (const Row& r : std::vector<Row>{
             {"no input changes nothing", 12, 9, 0, 0, 0, 0, 0, 9, 6, 0, 0},
             {"state 2 resolves nothing", 0, 2, 0, 0, 0, 0, 0, 2, 6, 1, 1},
             {"the drop over an overlay", 0, 9, 0, 1, 1, 0, 0, 25, 6, 0, 0},
             {"the drop over child 44", 0, 9, 0, 1, 0, 44, 0, 25, 6, 0, 0},
             {"the drop without an overlay", 0, 9, 0, 1, 0, 3, 0, 25, 6, 0, 0},
             {"31 keeps its state", 0, 31, 0, 1, 0, 12, 0, 31, 6, 1, 1},
             {"31 with no child", 0, 31, 0, 0, 0, 83, 0, 31, 83, 1, 1},
             {"31 over the network screen 7", 0, 31, 0, 0, 0, 7, 0, 31, 6, 1, 1},
             {"31 over the network screen 11", 0, 31, 0, 0, 0, 11, 0, 31, 6, 1, 1},
             {"31 over the network screen 12", 0, 31, 0, 0, 0, 12, 0, 31, 6, 1, 1},
             {"31 over the network screen 13", 0, 31, 0, 0, 0, 13, 0, 31, 6, 1, 1},
             {"31 over the network screen 21", 0, 31, 0, 0, 0, 21, 0, 31, 6, 1, 1},
             {"31 over screen 22, past the last key", 0, 31, 0, 0, 0, 22, 0, 31, 22, 1, 1},
             {"31 over screen 8, a key of the other states only", 0, 31, 0, 0, 0, 8, 0, 31, 8, 1, 1},
             {"error 9 leaves once", 0, 9, 9, 0, 0, 1, 0, 14, 6, 0, 1},
             {"28 resets the request", 0, 28, 0, 0, 0, 1, 0, 28, 6, 0, 0},
             {"30 clears the flag", 0, 30, 0, 0, 0, 1, 0, 30, 6, 0, 0},
             {"child 0", 0, 9, 0, 0, 0, 0, 0, 6, 6, 1, 1},
             {"child 6", 0, 9, 0, 0, 0, 6, 0, 7, 6, 1, 1},
             {"child 7", 0, 9, 0, 0, 0, 7, 0, 17, 6, 1, 1},
             {"child 8", 0, 9, 0, 0, 0, 8, 0, 16, 6, 1, 1},
             {"child 13 in mode 1", 0, 9, 0, 0, 0, 13, 1, 17, 6, 1, 1},
             {"child 21 in mode 0", 0, 9, 0, 0, 0, 21, 0, 16, 6, 1, 1},
             {"child 5 keeps the state", 0, 9, 0, 0, 0, 5, 0, 9, 6, 1, 1},
         }) {
        f.calls.clear();
        lobby(0, 0);
        f.put8(kScreen + 0x34, 0);
        f.put32(kScreen + 4, 6);
        f.put8(kSessionByte, 1);
        f.put8(kGateByte, 0);
        f.put32(kW, r.w);
        f.put32(kErrorCode, r.code);
        f.put8(0x7D68D3, r.drop);
        f.put32(kOwner + 8, r.mode);
        input = r.input, overlay = r.overlay, child = r.child;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(control(), 0u) << r.name;
        // An accept: the confirmed flag as the outcome leaves it, the
        // follow-up word and the lobby state where the outcome moves them,
        // a drop's byte cleared, the session byte cleared and the gate up.
        // Any other input writes nothing.
        GuestWrites w;
        if (r.input == 0) {
            error_screen(w, r.target != 6 ? std::optional<std::uint32_t>(r.target) : std::nullopt,
                         r.confirmed != 0 ? std::optional<std::uint8_t>(1) : std::nullopt);
            if (r.w_after != r.w) w.u32(kW, r.w_after);
            if (r.drop != 0 && r.w != 31) w.u8(kDropByte, 0);
            w.u8(kSessionByte, 0).u8(kGateByte, 1);
        }
        EXPECT_TRUE(diff.wrote(w)) << r.name;
        EXPECT_EQ(f.calls_to(kSlotSessionOne).size(), r.leaves) << r.name;
        EXPECT_EQ(count(0x435FF0), r.w == 28 && r.input == 0 ? 1u : 0u) << r.name;
    }
    // A confirmation without a current lobby resets the guest lobby's
    // listeners: their slot 1 each.
    f.calls.clear();
    f.put32(0x7D68AC, 0);
    f.put32(0x7D68B0, kGuestLobby);
    f.put32(kGuestLobby + 12, 0);
    f.put8(kSessionByte, 1);
    f.put8(kScreen + 0x34, 0), f.put8(kGateByte, 0);
    f.put32(kW, 9), f.put32(kErrorCode, 0), f.put8(kDropByte, 0);
    input = 0, child = 5;
    {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        control();
        GuestWrites w;
        EXPECT_TRUE(diff.wrote(error_screen(w.u8(kSessionByte, 0).u8(kGateByte, 1), {}, 1)));
    }
    EXPECT_EQ(f.calls_to(kSlotSessionOne).size(), 0u);
    // The next settled call stops the lobby and clears the settled byte.
    f.put8(kSettledByte, 1);
    lobby(0, 0);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(control(), 1u);
    GuestWrites w;
    EXPECT_TRUE(diff.wrote(error_screen(w.u8(kGateByte, 0).u8(kSettledByte, 0), 0)));
    EXPECT_EQ(f.calls_to(kSlotBare).size(), 1u) << "the lobby's slot 6";
}

// The accept in state 31, every byte it writes: the next screen is the
// network menu (6) over each network screen and the top screen itself over
// any other, a set drop byte notwithstanding; the state stays 31, the
// accept flag stays set, the session byte is cleared and the gate set.
TEST_F(NetErrorScreenTest, StateThirtyOneAcceptWritesTheNextScreen) {
    const struct {
        std::uint32_t top, target;
    } rows[] = {{7, 6},  {11, 6}, {12, 6}, {13, 6},  {21, 6},  {0, 0},          {6, 6},
                {8, 8},  {20, 20}, {22, 22}, {44, 44}, {0x10007, 0x10007}, {0xFFFFFFFF, 0xFFFFFFFF}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.top);
        f.calls.clear();
        lobby(0, 0);
        f.put8(kScreen + 0x34, 0);
        f.put32(kScreen + 4, 0x99);
        f.put8(kSessionByte, 1);
        f.put8(kGateByte, 0);
        f.put32(kW, 31);
        f.put32(kErrorCode, 0);
        f.put8(0x7D68D3, 1);
        input = 0, overlay = 0, child = r.top;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(control(), 0u);
        test_support::GuestWrites w;
        w.u32(kScreen + 4, r.target).u8(kScreen + 0x34, 1).u8(kSessionByte, 0).u8(kGateByte, 1);
        EXPECT_TRUE(diff.wrote(w));
        EXPECT_EQ(f.calls_to(kSlotSessionOne).size(), 1u) << "the lobby told once";
    }
}

TEST_F(NetErrorScreenTest, DisplayAndSuspendAnswerThePanels) {
    panel_answer = 0x77;
    const auto shown = test_support::GuestDiff::writable(f.memory);
    const auto d = f.run(0x4DD190, kScreen, {});
    EXPECT_EQ(d.eax, 0x77u);
    EXPECT_EQ(f.calls_to(kSlotBare).size(), 2u) << "the panel's frame, then its draw";
    EXPECT_EQ(f.calls_to(kSlotBare)[1].ecx, kScreen + 0x38);
    panel_answer = 0x55;
    EXPECT_EQ(f.run(0x4DD1B0, kScreen, {}).eax, 0x55u);
    EXPECT_TRUE(shown.wrote(GuestWrites())) << "the display and the suspend are the panel's";
    std::uint32_t freed = 0;
    f.stand_in(0x5801A7, 0, [&](TranslatedFixture&, const PcRaceCall& x) { return freed = x.args[0], 0u; });
    f.stand_in(0x48C520, 0);
    for (const std::uint32_t flags : {0u, 1u}) {
        freed = 0;
        f.put32(kScreen, kScreenTable);
        // The window standing again: its table and its texts' words.
        f.put32(kScreen + 0x38, kPanelTable);
        for (const std::uint32_t text : {0x48u, 0x4D4u, 0x960u, 0xDECu}) f.put32(kScreen + 0x38 + text, 0);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4DD1C0, kScreen, {flags});
        GuestWrites w;
        EXPECT_TRUE(diff.wrote(window_ended(w.u32(kScreen, 0x5CD84C), kScreen + 0x38)))
            << "the class's table and the window taken down; the screen's base is a stand-in";
        EXPECT_EQ(r.eax, kScreen);
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(freed, flags ? kScreen : 0u);
    }
}

// ---- The race network error screen ------------------------------------------------

class RaceNetErrorTest : public NetWaitScreensTest {
protected:
    std::uint32_t game_flag = 0;
    void SetUp() override {
        NetWaitScreensTest::SetUp();
        answers[0x4505D0] = [](const PcRaceCall&) { return 0x20u; };
        answers[0x43F860] = [this](const PcRaceCall&) { return game_flag; };
        answers[kPanelSlot2] = [this](const PcRaceCall&) { return panel_answer; };
    }
    std::uint32_t control() { return f.run(0x4DE860, kScreen, {}).eax; }
    std::uint32_t phase() const { return f.u32(kScreen + 0x34); }
};

TEST_F(RaceNetErrorTest, TheReasonsText) {
    for (const auto& [reason, id] : std::vector<std::pair<std::int32_t, std::uint32_t>>{
             {5, 578}, {6, 574}, {7, 574}, {8, 576}, {9, 578}, {-1, 578}}) {
        f.calls.clear();
        f.put32(0x830BF4, static_cast<std::uint32_t>(reason));
        f.put32(kScreen + 0x34, 9);
        f.put8(kScreen + 0x12E8, 0);
        f.put32(kScreen + 4, 0x55);  // never written
        for (std::uint32_t i = 0; i < 8; ++i) f.put8(kTexts + i, 0xA5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4DE7B0, kScreen, {}).eax & 0xFF, 1u);
        EXPECT_EQ(f.calls_to(0x465EB0)[0].args[0], id) << reason;
        // Phase 0 and the pause held; the lookups' text (the stand-in's) last
        // the prompt's.
        GuestWrites writes;
        EXPECT_TRUE(diff.wrote(race_screen(writes.text(kTexts, "T528"), 0, 1))) << reason;
        EXPECT_EQ(count(0x440930), 1u);
        const auto fit = f.calls_to(0x48CEF0);
        ASSERT_EQ(fit.size(), 1u);
        EXPECT_EQ(fit[0].args[0], 1u);
        const auto w = f.calls_to(0x48D0C0)[0];
        EXPECT_EQ(std::vector<std::uint32_t>(w.args + 3, w.args + 9), (std::vector<std::uint32_t>{5, 6, 7, 8, 14, 0}));
    }
}

TEST_F(RaceNetErrorTest, ThePhases) {
    f.put32(kScreen + 0x34, 0);
    f.put8(kScreen + 0x12E8, 1);
    // One call's whole difference.
    const auto step = [&](std::uint32_t result, GuestWrites writes, const char* what) {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(control(), result) << what;
        EXPECT_TRUE(diff.wrote(writes)) << what;
    };
    panel_answer = 2;
    step(0, GuestWrites(), "an answer other than 1");
    panel_answer = 1;
    step(0, race_screen(GuestWrites(), 1), "the confirmation only moves the phase");
    EXPECT_EQ(count(0x444B20), 0u);
    panel_answer = 0;
    lobby(1, 0);
    f.put32(kW, 0xA5A5A5A5);
    step(0, race_screen(GuestWrites().u8(kGateByte, 1).u32(kW, 20), 2, 0), "confirmed: stopped, the pause given back");
    const auto reset = f.calls_to(0x444B20);
    ASSERT_EQ(reset.size(), 1u);
    EXPECT_EQ(std::vector<std::uint32_t>(reset[0].args, reset[0].args + 3), (std::vector<std::uint32_t>{0, 1, 0}));
    EXPECT_EQ(f.calls_to(kSlotSessionOne).size(), 1u);
    EXPECT_EQ(count(0x4409C0), 1u);
    const auto slots = f.calls_to(0x440A10);
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_EQ(slots[0].args[0], 8u);
    EXPECT_EQ(slots[0].args[1], 24u);
    // Phase 2: 0 while the session is busy, or the listener's byte is set;
    // phase 3 either way, and nothing writes the follow-up word.
    for (const auto& [byte, runtime, result] : std::vector<std::tuple<std::uint8_t, std::uint32_t, std::uint32_t>>{
             {1, 0, 0}, {0, 1, 0}, {0, 0x100, 2}, {0, 0, 2}}) {
        f.put32(kScreen + 0x34, 2);
        f.put8(kBusyByte, byte);
        busy_runtime = runtime;
        step(result, race_screen(GuestWrites(), 3), "phase 2");
    }
    step(0, GuestWrites(), "phase 3 stays");
    // No lobby in phase 1: nothing is called, the state is still set.
    f.calls.clear();
    f.put32(kLobbyWord, 0);
    f.put32(kW, 0);
    f.put8(kGateByte, 0);
    f.put32(kScreen + 0x34, 1);
    step(0, race_screen(GuestWrites().u8(kGateByte, 1).u32(kW, 20), 2), "no lobby");
    EXPECT_EQ(f.calls_to(kSlotSessionOne).size(), 0u);
    EXPECT_EQ(count(0x4409C0), 0u) << "no pause held";
}

TEST_F(RaceNetErrorTest, SuspendEndsTheRaceOnlyWhenDone) {
    for (std::uint32_t p = 0; p <= 3; ++p) {
        for (const std::uint32_t flag : {0u, 1u}) {
            f.calls.clear();
            f.put32(kScreen + 0x34, p);
            f.put8(kScreen + 0x12E8, p < 2 ? 1 : 0);
            f.put32(0x7C24EC, 0xFFFFFFF0);
            f.put8(0x7C27D4, 0x41);
            game_flag = flag;
            const auto diff = test_support::GuestDiff::writable(f.memory);
            f.run(0x4DE930, kScreen, {});
            EXPECT_EQ(count(0x4409C0), p < 2 ? 1u : 0u) << p;
            const bool ends = p == 3;
            // A held pause given back; once done the licence record's frames
            // (a 32-bit wrap) and its bit 1.
            GuestWrites w;
            race_screen(w, {}, p < 2 ? std::optional<std::uint8_t>(0) : std::nullopt);
            if (ends) w.u32(0x7C24EC, 0x10).u8(0x7C27D4, 0x43);
            EXPECT_TRUE(diff.wrote(w)) << p;
            EXPECT_EQ(count(0x450230), ends ? 1u : 0u) << p;
            if (ends) {
                EXPECT_EQ(f.calls_to(0x450230)[0].args[0], 7u);
                EXPECT_EQ(count(0x4857C0), 1u);
                EXPECT_EQ(f.calls_to(0x43F8C0)[0].args[0], flag ? 34u : 27u);
            }
        }
    }
    std::uint32_t freed = 0;
    f.stand_in(0x5801A7, 0, [&](TranslatedFixture&, const PcRaceCall& x) { return freed = x.args[0], 0u; });
    f.stand_in(0x48C520, 0);
    f.put32(kScreen, kScreenTable);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4DE9B0, kScreen, {1});
    EXPECT_EQ(r.eax, kScreen);
    EXPECT_EQ(freed, kScreen);
    GuestWrites w;
    EXPECT_TRUE(diff.wrote(window_ended(w.u32(kScreen, 0x5CDA30), kScreen + 0x38)))
        << "the class's table and the window taken down; the screen's base is a stand-in";
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test

// The host list's edge cases as one table of frame scripts, driven as the
// frontend drives the screen (factory, then its slots) over host records in
// network memory: the native rows in this process, and the translations in
// a child whose VLR_NET_TR names every routine of the screen, its control
// and input included. The screen's input query is the frontend base's, so
// that a translated control's call removes its argument as the game's does;
// a frame's action is this frame's pad. The bulk set's copies answer the
// same table on the module's memory and call service, the screen made by
// its constructor and driven through its class table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen_rig.h"
#include "support/lan_bulk_screens.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace lan_test;
using velora::platform::native_network_screen_create;
using velora::platform::native_network_screen_slot;
using velora::platform::native_network_stats;

constexpr u32 kState = 8696, kRefill = 8701, kChoices = 7552, kMenu = 7492;
constexpr u32 kJoinOnly = 0x84AA00, kJoined = 0x659934, kGate = 0x7D68D4;
constexpr u32 kAny = 0xFFFFFFFF;
// Actions, and the pad buttons the frontend base reads them from.
enum : u32 { kConfirm = 0, kCancel = 1, kUp = 2, kDown = 4, kSearch = 7, kSearchToo = 9, kNone = 12 };
// Test-only actions: the lobby's search ends (state word 0), or the
// search finds three hosts while it still runs, or frames without an action
// while the state stays (at most 200, each answered 0).
enum : u32 { kSearchEnds = 100, kFound = 101, kPlayOut = 102 };

u32 buttons_of(u32 action) {
    switch (action) {
    case kConfirm: return 0x1;
    case kCancel: return 0x8;
    case kUp: return 0x400;
    case kDown: return 0x800;
    case kSearch: return 0x20;
    case kSearchToo: return 0x4000;
    default: return 0;
    }
}

// One frame of a script: the action, then what the frame's control
// answers, the state after it, the list's row count and its selected row
// (kAny: not looked at).
struct Frame {
    u32 action;
    u32 answer = kAny, state = kAny, rows = kAny, selected = kAny;
};

struct Case {
    const char* name;
    std::int32_t hosts;
    bool join_only, session;
    std::vector<u32> below;  // the frontend's screen stack under the list, bottom first
    std::vector<Frame> frames;
    // After the script: the lobby state, the chosen host, the target kind,
    // the refill byte and the gate byte (kAny: not looked at).
    u32 lobby = kAny, joined = kAny, target = kAny, refill = kAny, gate = kAny;
    // Where the native row answers otherwise by a ruling: the row count the
    // native row gives after opening, and why.
    u32 native_rows = kAny;
    const char* ruling = nullptr;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"no host: one row, confirm asks", 0, false, false, {}, {{kNone, 0, 1, 1}, {kConfirm, 0, 2}, {kNone, 0, 3}}},
        {"no host, join only: confirm leaves, 2 answered once", 0, true, false, {},
         {{kNone, 0, 1, 1}, {kConfirm, 0, 5}, {kPlayOut, 0, 6}, {kNone, 2, 6}, {kNone, 0, 6}, {kNone, 0, 6}}},
        {"one host: confirm joins host 0", 1, false, false, {},
         {{kNone, 0, 1, 1, 0}, {kConfirm, 0, 1, 1}, {kNone, 0, 1}}, 22, 0, 13},
        {"three hosts: down wraps to the first", 3, false, true, {},
         {{kNone, 0, 1, 3, 0}, {kDown, 0, 1, 3, 1}, {kDown, 0, 1, 3, 2}, {kDown, 0, 1, 3, 0}}},
        {"three hosts: up wraps to the last", 3, false, true, {},
         {{kNone, 0, 1, 3, 0}, {kUp, 0, 1, 3, 2}, {kUp, 0, 1, 3, 1}}},
        {"three hosts without a session: down stays, up moves", 3, false, false, {},
         {{kNone, 0, 1, 3, 0}, {kDown, 0, 1, 3, 0}, {kUp, 0, 1, 3, 2}}},
        {"three hosts: confirm joins the host under the cursor", 3, false, false, {8, 11},
         {{kNone}, {kUp, 0, 1, 3, 2}, {kUp, 0, 1, 3, 1}, {kConfirm, 0, 1, 3, 1}}, 22, 1, 13},
        {"a negative count: no row, confirm asks", -1, false, false, {}, {{kNone, 0, 1, 0}, {kConfirm, 0, 2}},
         kAny, kAny, kAny, kAny, kAny, 1, "the twin adds one row for a negative count"},
        {"26 hosts: the table's 25 rows", 26, false, true, {}, {{kNone, 0, 1, 25, 0}, {kUp, 0, 1, 25, 24}}},
        {"search twice: the list waits for the search to end", 1, false, false, {},
         {{kNone, 0, 1, 1},
          {kSearch, 0, 1, 1},
          {kFound, 0, 1, 1},
          {kSearchToo, 0, 1, 1},
          {kNone, 0, 1, 1},
          {kSearchEnds, 0, 1, 3},
          {kNone, 0, 1, 3}},
         0, kAny, kAny, 0},
        {"the question: its second item and cancel go back", 0, false, false, {},
         {{kNone, 0, 1, 1},
          {kConfirm, 0, 2},
          {kNone, 0, 3},
          {kDown, 0, 3},
          {kConfirm, 0, 4},
          {kNone, 0, 1},
          {kConfirm, 0, 2},
          {kNone, 0, 3},
          {kCancel, 0, 4},
          {kNone, 0, 1}}},
        {"no rebuild while the question is up", 0, false, false, {},
         {{kNone, 0, 1, 1},
          {kSearch, 0, 1, 1},
          {kConfirm, 0, 2, 1},
          {kNone, 0, 3, 1},
          {kFound, 0, 3, 1},
          {kSearchEnds, 0, 3, 1},
          {kCancel, 0, 4, 1},
          {kNone, 0, 1, 1},
          {kNone, 0, 1, 3}},
         0, kAny, kAny, 0},
        {"cancel: 0 while the leave plays, 2 once", 2, false, false, {},
         {{kNone, 0, 1, 2}, {kCancel, 0, 5}, {kPlayOut, 0, 6}, {kNone, 2, 6}, {kNone, 0, 6}}},
        {"hosting above kind 8: the gate byte set", 0, false, false, {8, 11},
         {{kNone, 0, 1}, {kConfirm, 0, 2}, {kNone, 0, 3}, {kConfirm, 0, 5}, {kPlayOut, 0, 6}, {kNone, 2, 6}}, 22, kAny, kAny, kAny, 1},
        {"hosting above kind 3: the gate byte untouched", 0, false, false, {3, 11},
         {{kNone, 0, 1}, {kConfirm, 0, 2}, {kNone, 0, 3}, {kConfirm, 0, 5}, {kPlayOut, 0, 6}, {kNone, 2, 6}}, 22, kAny, kAny, kAny, 0x5A},
        {"hosting alone on the stack: the gate byte untouched", 0, false, false, {11},
         {{kNone, 0, 1}, {kConfirm, 0, 2}, {kNone, 0, 3}, {kConfirm, 0, 5}, {kPlayOut, 0, 6}, {kNone, 2, 6}}, 22, kAny, kAny, kAny, 0x5A},
    };
    return all;
}

struct Rig : ScreenRig {
    u32 screen = 0, table = 0;
    bool bulk = false;
    velora::test_support::LanBulkScreens copies{context()};

    std::string run(const Case& c, bool translated) {
        // Under a VLR_NET_TR that names the fill, the native half runs it
        // translated too: the ruling's rows are the translation's.
        translated = translated || lan::bypassed(0x4C6860);
        std::string faults;
        auto fault = [&](const std::string& what) { faults += std::string(c.name) + ": " + what + "\n"; };
        velora::platform::FrontendInputSnapshot& pad = context().frontend.event.input;
        const u32 count = static_cast<u32>(c.hosts);
        for (u32 i = 0; i < 25; ++i) host(i, ("host" + std::to_string(i)).c_str(), 1 + i, 4, i % 4, i);
        m.put32(kHostCount, count);
        m.put8(kJoinOnly, c.join_only ? 1 : 0);
        m.put8(kGate, 0x5A);
        m.put32(kJoined, 0xFFFFFFFF);
        m.put32(kLobbyState, 0);
        // The owner's word +8 at 2 keeps the lobby's search calls off the
        // network: the list's own steps are the subject.
        m.put32(lan::kOwnerWindow + 8, 2);
        if (!c.below.empty()) {
            if (c.below.size() == 2) owner_screens(m, {c.below[0], c.below[1]});
            else owner_screens(m, {c.below[0]});
        }
        // The lobby session's operations and its one listener's do nothing
        // here: hosting makes it current, resets its listeners and starts it.
        const u32 lobby_ops = block(64);
        for (u32 k = 0; k < 16; ++k) m.put32(lobby_ops + 4 * k, 0x49A650);
        // Its slot 4, the join, takes two words and removes them: a text
        // widget's position setter (the session's +52 and +56).
        m.put32(lobby_ops + 16, 0x48E530);
        m.put32(0x988DC8, lobby_ops);
        const u32 listener = block(32);
        m.put32(listener, lobby_ops);
        m.put32(0x988DC8 + 12, listener);
        // A current session (the cursor's next row asks for one); the cases
        // that join have none, so the join's lobby call makes none of its
        // own.
        if (c.session) {
            const u32 ops = block(32);
            for (u32 k = 0; k < 8; ++k) m.put32(ops + 4 * k, 0x49A650);
            m.put32(ops + 16, 0x48E530);
            const u32 object = block(64);
            m.put32(object, ops);
            m.put32(lan::kSessionWord, object);
        } else {
            m.put32(lan::kSessionWord, 0);
        }
        if (bulk) {
            screen = block(8704);
            if (copies.call(0x4C6300, screen) != screen) screen = 0;
        } else {
            screen = native_network_screen_create(context(), 0x441690);
        }
        if (screen == 0) {
            fault("no screen: " + native_network_stats().last_fault);
            return faults;
        }
        table = block(64) + 8;
        for (u32 i = 0; i < 11; ++i) m.put32(table + 4 * i, m.u32(0x5C97FC + 4 * i));
        pad = {};
        slot(4);
        m.put32(screen, table);
        for (u32 i = 0; i < 200 && m.u32(screen + kState) == 0; ++i) slot(8);
        const u32 opened = rows();
        const u32 want_open = !translated && c.ruling != nullptr ? c.native_rows : kAny;
        if (want_open != kAny && opened != want_open)
            fault("opened with " + std::to_string(opened) + " rows, the twin's " + std::to_string(want_open));
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            const Frame& step = c.frames[f];
            if (step.action == kSearchEnds) m.put32(kLobbyState, 0);
            if (step.action == kFound) {
                m.put32(kLobbyState, 23);
                m.put32(kHostCount, 3);
            }
            const std::string at = "frame " + std::to_string(f) + ": ";
            u32 answer = 0;
            if (step.action == kPlayOut) {
                const u32 from = m.u32(screen + kState);
                for (u32 i = 0; i < 200 && m.u32(screen + kState) == from; ++i) {
                    answer |= slot(8);
                    slot(12);
                }
            } else {
                pad = {};
                pad.buttons = buttons_of(step.action);
                answer = slot(8);
                slot(12);
                pad = {};
            }
            auto check = [&](const char* what, u32 want, u32 got) {
                if (want != kAny && want != got)
                    fault(at + what + " " + std::to_string(got) + ", expected " + std::to_string(want));
            };
            check("answer", step.answer, answer);
            check("state", step.state, m.u32(screen + kState));
            // A ruling's native row count is its own all through.
            check("rows", !translated && c.ruling != nullptr && step.rows != kAny ? c.native_rows : step.rows, rows());
            check("selected", step.selected, m.u32(screen + kChoices));
        }
        auto check_end = [&](const char* what, u32 want, u32 got) {
            if (want != kAny && want != got) fault(std::string(what) + " " + std::to_string(got) + ", expected " + std::to_string(want));
        };
        check_end("lobby state", c.lobby, m.u32(kLobbyState));
        check_end("chosen host", c.joined, m.u32(kJoined));
        check_end("target kind", c.target, m.u32(screen + 4));
        check_end("refill", c.refill, m.u8(screen + kRefill));
        check_end("gate byte", c.gate, m.u8(kGate));
        if (native_network_stats().faults != 0) fault("fault " + native_network_stats().last_fault);
        if (!copies.fault.empty()) fault("fault " + copies.fault);
        slot(16);
        slot(0);
        m.put32(lan::kSessionWord, 0);
        return faults;
    }
    u32 slot(u32 number) {
        if (bulk) return copies.slot(screen, number);
        u32 out = 0xCDCDCDCD;
        EXPECT_EQ(native_network_screen_slot(context(), screen, number, out), 1u) << native_network_stats().last_fault;
        return out;
    }
    u32 rows() { return m.u32(screen + kChoices + 4); }
};

// Every case on a fresh module of its own, as the module's state (owner
// stack, lobby session) outlives a screen.
void run_table(bool translated, bool bulk = false) {
    for (const Case& c : cases()) {
        {
            Rig rig;
            rig.bulk = bulk;
            const std::string faults = rig.run(c, translated || bulk);
            if (!faults.empty()) ADD_FAILURE() << faults;
        }
        delete context_holder();
        context_holder() = new velora::platform::NativeRuntimeContext();
    }
}

TEST(LanHostListCases, TheNativeRowsAnswerTheTable) { run_table(false); }

TEST(LanHostListCases, TheBulkSetAnswersTheTable) { run_table(false, true); }

TEST(LanChild, HostListCasesTranslated) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    run_table(true);
}

TEST(LanHostListCases, TheTranslationsAnswerTheTableInAChild) {
    const auto r = child("LanChild.HostListCasesTranslated",
                         {"VLR_NET_TR=4c6390,4c63f0,4c6440,4c6540,4c6610,4c6640,4c6660,4c6670,4c6700,4c67c0,4c6860,"
                          "4c69c0,4c6a90,4c6b40,4c6c90,4c6cb0"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

// The host list screen driven as the frontend drives it: made by its
// factory, then its slots (init, control, display, suspend, delete) over
// host records in network memory. The input query of a test's screen is
// the frontend base's (0x48F5F0): it answers the action a case holds on
// the pad.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bridge/guest_string.h"
#include "frontend/frontend_screen_lists.h"
#include "host_open_writes.h"
#include "runtime/object_ui.h"
#include "screen_rig.h"
#include "support/guest_ranges.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace lan_test;
using velora::platform::native_network_screen_create;
using velora::platform::native_network_screen_slot;
using velora::platform::native_network_stats;
using u8 = std::uint8_t;
namespace tg = velora::test_support;
namespace ur = velora::driving::ui_record;

constexpr u32 kState = 8696;
constexpr u32 kRefill = 8701;
constexpr u32 kHostList = 7552;
constexpr u32 kMenuFlag = 0x84AA00;
constexpr u32 kNone = 12;  // an action code the screen ignores
// A list item's next-item word and its text widget, whose class word a
// destroyed text is left holding.
constexpr u32 kNextItem = 1500;
constexpr u32 kItemText = 336;
constexpr u32 kBaseClass = 0x5C18C8;
enum : u32 { kDecide = 0, kCancel = 1, kUp = 2, kDown = 4, kSearch = 7 };

struct HostListRig : ScreenRig {
    u32 screen = 0;
    u32 table = 0;

    explicit HostListRig(u32 hosts = 0) {
        for (u32 i = 0; i < hosts; ++i) host(i, ("host" + std::to_string(i)).c_str(), 1 + i, 4, i % 4, i, 0, 1, 0);
        m.put32(kHostCount, hosts);
        m.put8(kMenuFlag, 0);
        screen = native_network_screen_create(context(), 0x441690);
        EXPECT_NE(screen, 0u) << native_network_stats().last_fault;
        table = block(64) + 8;
        for (u32 i = 0; i < 11; ++i) m.put32(table + 4 * i, m.u32(0x5C97FC + 4 * i));
    }
    u32 slot(u32 number) {
        u32 out = 0xCDCDCDCD;
        EXPECT_EQ(native_network_screen_slot(context(), screen, number, out), 1u) << native_network_stats().last_fault;
        return out;
    }
    u32 open() {
        const u32 answer = slot(4);
        m.put32(screen, table);
        return answer;
    }
    u32 control(u32 action) {
        hold_action(action);
        return slot(8);
    }
    u32 state() { return m.u32(screen + kState); }
    u32 rows() { return m.u32(screen + kHostList + 4); }
    // Controls with no action until the screen leaves `from` (at most 200 frames).
    void run_out_of(u32 from) {
        for (u32 i = 0; i < 200 && state() == from; ++i) control(kNone);
    }
    // Every writable byte but the stacks'.
    tg::GuestDiff diff() const { return tg::GuestDiff::writable_but(m, lan::kScratchBase, lan::kScratchTop - lan::kScratchBase); }
    // The writes of the list's clear: its first-item word emptied, and each
    // item (walked now, before it is freed) left with its text destroyed
    // down to the widget base's class word.
    void cleared_list(tg::GuestWrites& want) const {
        for (u32 item = m.u32(screen + kHostList + 8); item != 0; item = m.u32(item + kNextItem))
            want.u32(item + kItemText, kBaseClass);
        want.u32(screen + kHostList + 8, 0);
    }
    // The writes of the leave: the frames configured from 23 back to 0,
    // played once at the rate -1.0 (the rest of the configuration as the
    // opening left it), the list emptied, the result made ready and the
    // screen leaving.
    void left(tg::GuestWrites& want) const {
        const u32 image = screen + scr::kImage;
        want.u32(image + ur::kLast, 0).u32(image + ur::kPlayMode, 1).u32(image + ur::kSpeed, 0xBF800000u);
        cleared_list(want);
        want.u8(screen + scr::kDone, 1).u32(screen + kState, 5);
    }
};

// The init writes within the screen, the list's new rows, the slots of the
// allocation-state stack that bracket their allocations, the texts it looks
// up and the frontend owner alone: every byte it changes lies in those.
TEST(LanHostList, OpensAndBrowses) {
    HostListRig r;
    EXPECT_EQ(r.m.u32(r.screen + 8), 11u);
    // The three bytes the init clears, set, so that each clearing shows.
    for (const u32 at : {u32{scr::kDone}, u32{8700}, kRefill}) r.m.put8(r.screen + at, 1);
    const auto blocks_before = r.s.heap->books().allocated;
    const auto diff = r.diff();
    EXPECT_EQ(r.slot(4), 1u);
    const auto blocks_after = r.s.heap->books().allocated;
    const u32 owner_size = static_cast<u32>(context().frontend.object_arena.size());
    std::vector<u32> elsewhere;
    for (const auto& [at, value] : diff.changed()) {
        (void)value;
        const bool in_screen = at >= r.screen && at - r.screen < 8704;
        const bool in_ring = at >= lan::kTextRing && at - lan::kTextRing < lan::kTextRingSize;
        const bool in_owner = at >= lan::kOwnerWindow && at - lan::kOwnerWindow < owner_size;
        const bool in_stack = at >= 0x7B1194 && at - 0x7B1194 < 16;
        bool in_new_block = false;
        for (const auto& [block, size] : blocks_after)
            if (blocks_before.count(block) == 0 && at >= block && at - block < size) in_new_block = true;
        if (!in_screen && !in_ring && !in_owner && !in_stack && !in_new_block) elsewhere.push_back(at);
    }
    EXPECT_EQ(elsewhere, std::vector<u32>{});
    for (const u32 at : {u32{scr::kDone}, u32{8700}, kRefill}) EXPECT_EQ(r.m.u8(r.screen + at), 0u) << at;
    r.m.put32(r.screen, r.table);
    EXPECT_EQ(r.m.u32(r.screen + 4), 83u);
    EXPECT_EQ(r.state(), 0u);
    // Without hosts the list still has one row.
    EXPECT_EQ(r.rows(), 1u);
    r.run_out_of(0);
    EXPECT_EQ(r.state(), 1u);
    r.slot(12);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// The fill: one row per host, one row (UI text 495) without hosts, and no
// more rows than the search's 25 records however large the count word.
// By a ruling the twins part on a negative count and on the answer: the
// native row adds one row for a negative count and answers the rows it
// added, the translation adds none and answers the count word's rows before
// the table's bound (the count itself, for a negative one).
TEST(LanHostList, FillRows) {
    struct Case {
        std::int32_t count;
        u32 rows, answer;
        u32 translated_rows, translated_answer;
    };
    const Case cases[] = {{0, 1, 1, 1, 1},    {1, 1, 1, 1, 1},    {3, 3, 3, 3, 3},
                          {-4, 1, 1, 0, static_cast<u32>(-4)}, {25, 25, 25, 25, 25}, {40, 25, 25, 25, 40}};
    const bool translated = lan::bypassed(0x4C6860);
    HostListRig r;
    for (u32 i = 0; i < 25; ++i) r.host(i, "h", 1, 4, 0, 0);
    // The list's items, linked from its first-item word.
    const auto items = [&] {
        std::vector<u32> out;
        for (u32 item = r.m.u32(r.screen + kHostList + 8); item != 0 && out.size() < 64; item = r.m.u32(item + kNextItem))
            out.push_back(item);
        return out;
    };
    for (const Case& c : cases) {
        r.m.put32(kHostCount, static_cast<u32>(c.count));
        const std::vector<u32> old_items = items();
        const auto diff = r.diff();
        EXPECT_EQ(invoke(0x4C6860, r.screen).second, translated ? c.translated_answer : c.answer) << c.count;
        EXPECT_EQ(r.rows(), translated ? c.translated_rows : c.rows) << c.count;
        // The fill writes within the list (its 1,144 bytes), its old items
        // (destroyed) and its new ones (made), the allocation-state stack's
        // slots that bracket the items' allocations and the text ring (the
        // empty list's text): nothing else.
        std::vector<u32> rows = items();
        rows.insert(rows.end(), old_items.begin(), old_items.end());
        std::vector<u32> elsewhere;
        for (const auto& [at, value] : diff.changed()) {
            (void)value;
            bool inside = (at >= r.screen + kHostList && at - (r.screen + kHostList) < 1144) ||
                          (at >= 0x7B1194 && at - 0x7B1194 < 16) ||
                          (at >= lan::kTextRing && at - lan::kTextRing < lan::kTextRingSize);
            for (const u32 item : rows) inside = inside || (at >= item && at - item < 1504);
            if (!inside) elsewhere.push_back(at);
        }
        EXPECT_EQ(elsewhere, std::vector<u32>{}) << c.count;
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// Without hosts and with the LAN menu's flag set, decide leaves at once;
// the result 2 is answered exactly once.
TEST(LanHostList, DecideWithoutHostsLeavesWhenTheFlagIsSet) {
    HostListRig r;
    r.open();
    r.run_out_of(0);
    r.m.put8(kMenuFlag, 1);
    r.control(kNone);
    {
        // The leave with the result 2, and nothing else.
        tg::GuestWrites want;
        r.left(want);
        want.u32(r.screen + scr::kResult, 2);
        const auto diff = r.diff();
        EXPECT_EQ(r.control(kDecide), 0u);
        EXPECT_TRUE(diff.wrote(want));
    }
    r.run_out_of(5);
    EXPECT_EQ(r.state(), 6u);
    std::vector<u32> answers;
    for (u32 i = 0; i < 3; ++i) answers.push_back(r.control(kNone));
    EXPECT_EQ(answers, (std::vector<u32>{2, 0, 0}));
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// Cancel leaves the same way.
TEST(LanHostList, CancelLeaves) {
    HostListRig r(2);
    r.open();
    r.run_out_of(0);
    r.control(kNone);
    {
        tg::GuestWrites want;
        r.left(want);
        want.u32(r.screen + scr::kResult, 2);
        const auto diff = r.diff();
        r.control(kCancel);
        EXPECT_TRUE(diff.wrote(want));
    }
    r.run_out_of(5);
    EXPECT_EQ(r.control(kNone), 2u);
    EXPECT_EQ(r.control(kNone), 0u);
}

// The leave plays the frame animation backwards: -1.0 in the configure's
// rate word, the one the UI resource keeps (+60) and its playback reads.
TEST(LanHostList, LeavePlaysTheFramesBackwards) {
    HostListRig r(2);
    r.open();
    r.run_out_of(0);
    tg::GuestWrites want;
    r.left(want);
    const auto diff = r.diff();
    r.slot(40);
    EXPECT_TRUE(diff.wrote(want));
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// Without hosts and the flag clear, decide asks in a dialog; its second
// answer and cancel go back to browsing.
// The dialog's frames that move no panel or menu state beyond their own
// state their whole difference: the ask (the state 2 alone), a move in the
// menu (the panel's first update spent and its slide at rest, the menu's
// selection), the second item and cancel (the state 4; the first time the
// panel's input query runs out its four axis counters).
TEST(LanHostList, DialogWithoutHosts) {
    HostListRig r;
    r.open();
    r.run_out_of(0);
    constexpr u32 kPanel = 2708, kMenu = 7492;
    r.control(kNone);
    auto frame_writes = [&](u32 action, const tg::GuestWrites& want) {
        const auto diff = r.diff();
        r.control(action);
        EXPECT_TRUE(diff.wrote(want)) << action;
    };
    frame_writes(kDecide, tg::GuestWrites().u32(r.screen + kState, 2));
    r.control(kNone);
    EXPECT_EQ(r.state(), 3u);
    r.slot(12);
    const tg::GuestWrites first_update = tg::GuestWrites().u8(r.screen + kPanel + 64, 0).u8(r.screen + kPanel + 4772, 0);
    {
        tg::GuestWrites want = first_update;
        frame_writes(kDown, want.u32(r.screen + kMenu, 1));
    }
    {
        tg::GuestWrites want;
        for (u32 i = 0; i < 4; ++i)
            want.u32(r.screen + kPanel + velora::platform::frontend_base::kCounters + 4 * i, 0xFFFFFFFFu);
        frame_writes(kDecide, want.u32(r.screen + kState, 4));
    }
    r.control(kNone);
    EXPECT_EQ(r.state(), 1u);
    frame_writes(kDecide, tg::GuestWrites().u32(r.screen + kState, 2));
    r.control(kNone);
    EXPECT_EQ(r.state(), 3u);
    {
        tg::GuestWrites want = first_update;
        frame_writes(kCancel, want.u32(r.screen + kState, 4));
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// A new search keeps the old rows until the lobby state word leaves 23;
// the next browsing frame then rebuilds the list once.
TEST(LanHostList, RefillAfterTheSearch) {
    HostListRig r(1);
    // The owner's word +8 chooses the lobby's search call; 2 asks none of
    // the lobby here.
    const u32 kind = r.m.u32(0xEF00000 + 8);
    r.m.put32(0xEF00000 + 8, 2);
    r.open();
    r.run_out_of(0);
    EXPECT_EQ(r.rows(), 1u);
    // A frame to settle the labels; the search's frame then writes the
    // lobby state and the refill byte alone (the owner's kind 2 asks the
    // lobby nothing), the host to join (another index here) left alone.
    r.control(kNone);
    r.m.put32(0x659934, 0xFFFFFFFF);
    {
        const auto diff = r.diff();
        r.control(kSearch);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(kLobbyState, 23).u8(r.screen + kRefill, 1)));
    }
    r.host(1, "late", 2, 4, 1, 1);
    r.host(2, "later", 2, 4, 1, 1);
    r.m.put32(kHostCount, 3);
    r.m.put32(kLobbyState, 23);
    r.control(kNone);
    EXPECT_EQ(r.rows(), 1u);
    r.m.put32(kLobbyState, 0);
    r.control(kNone);
    EXPECT_EQ(r.rows(), 3u);
    EXPECT_EQ(r.m.u8(r.screen + kRefill), 0u);
    r.m.put32(0xEF00000 + 8, kind);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// The settings of the host under the cursor: the words change (and the
// changed byte is set) only when the host differs; the labels show them.
TEST(LanHostList, SettingsOfTheHostUnderTheCursor) {
    HostListRig r(2);
    r.host(0, "first", 3, 4, 1, 2, 1, 0, 1);
    r.host(1, "second", 2, 6, 2, 3, 0, 1, 0);
    r.open();
    r.run_out_of(0);
    r.control(kNone);
    const std::vector<std::string> first = {"T100", "T110", "T212", "T214", "T221", "3/6"};
    for (u32 i = 0; i < 6; ++i) EXPECT_EQ(r.label(r.screen, i), first[i]) << i;
    // The same host again: the words as they were, the changed byte
    // (set here so that its clearing shows) cleared.
    r.m.put8(r.screen + scr::kChanged, 1);
    {
        const auto diff = r.diff();
        EXPECT_EQ(invoke(0x4C6700, r.screen).second, 0u);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u8(r.screen + scr::kChanged, 0)));
    }
    // Up wraps to the last host; the next frame shows its settings.
    r.control(kUp);
    EXPECT_EQ(r.m.u32(r.screen + kHostList), 1u);
    r.control(kNone);
    const std::vector<std::string> second = {"T101", "T193", "T211", "T215", "T220", "2/8"};
    for (u32 i = 0; i < 6; ++i) EXPECT_EQ(r.label(r.screen, i), second[i]) << i;
    // The changed byte: set by a different host, clear for the same one.
    invoke(0x4C6700, r.screen);
    EXPECT_EQ(r.m.u8(r.screen + scr::kChanged), 0u);
    r.m.put32(r.screen + kHostList, 0);
    {
        // The first host's seven words over the second's, from its race
        // kind, kind choice, the three settings, its player count and its
        // limit index plus 2, each differing from the second's.
        const auto diff = r.diff();
        invoke(0x4C6700, r.screen);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .u32(r.screen + scr::kKind, 1)
                                   .u32(r.screen + scr::kChoice, 2)
                                   .u32(r.screen + scr::kOption8, 1)
                                   .u32(r.screen + scr::kOption9, 0)
                                   .u32(r.screen + scr::kOption11, 1)
                                   .u32(r.screen + scr::kPlayerLimit, 3)
                                   .u32(r.screen + scr::kSeventh, 4 + 2)
                                   .u8(r.screen + scr::kChanged, 1)));
    }
    r.m.put32(r.screen + kHostList, 1);
    // Down moves only while a session exists.
    r.control(kDown);
    EXPECT_EQ(r.m.u32(r.screen + kHostList), 1u);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// Decide with hosts asks the lobby to join the host under the cursor and
// names the guest room as the next screen; the screen's own state stays.
TEST(LanHostList, DecideWithHostsJoins) {
    HostListRig r(3);
    r.open();
    r.run_out_of(0);
    // A current session whose operations do nothing here but the join's
    // (slot 4), which takes the chosen host and a word and removes them: a
    // text widget's position setter, writing them to +52 and +56.
    const u32 table = r.block(32);
    for (u32 k = 0; k < 8; ++k) r.m.put32(table + 4 * k, 0x49A650);
    r.m.put32(table + 16, 0x48E530);
    const u32 session = r.block(64);
    r.m.put32(session, table);
    r.m.put32(session + 52, 0xDDDDDDDD);
    r.m.put32(session + 56, 0xDDDDDDDD);
    r.m.put32(lan::kSessionWord, session);
    r.control(kDown);
    r.control(kDown);
    EXPECT_EQ(r.m.u32(r.screen + kHostList), 2u);
    // A frame for the third host's labels, so that the decide's frame
    // writes only the join.
    r.control(kNone);
    r.m.put32(0x659934, 0xFFFFFFFF);
    {
        const auto diff = r.diff();
        EXPECT_EQ(r.control(kDecide), 0u);
        // No screen below the list: the join's first word 1 reaches the
        // session as the chosen host and 0. The screen's own state stays.
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .u32(0x659934, 2)
                                   .u32(session + 52, 2)
                                   .u32(session + 56, 0)
                                   .u32(kLobbyState, 22)
                                   .u32(r.screen + 4, 13)));
    }
    EXPECT_EQ(r.control(kNone), 0u);
    r.m.put32(lan::kSessionWord, 0);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// The dialog's first answer opens a game: the LAN session becomes current,
// and the screen leaves with the result 2.
TEST(LanHostList, DialogOpensAGame) {
    HostListRig r;
    r.open();
    r.run_out_of(0);
    r.control(kDecide);
    r.control(kNone);
    ASSERT_EQ(r.state(), 3u);
    // The host settings record and the host listener's word +32 in a
    // pattern, so that every word the hosting writes shows; the menu's rows
    // walked before the leave frees them.
    constexpr u32 kPanel = 2708, kMenu = 7492;
    tg::pattern_host_open(r.m);
    std::vector<u32> rows;
    for (u32 row = r.m.u32(r.screen + kMenu + 8); row != 0 && rows.size() < 4; row = r.m.u32(row + 372)) rows.push_back(row);
    EXPECT_EQ(rows.size(), 2u);
    tg::GuestWrites leave;
    r.left(leave);
    const auto diff = r.diff();
    EXPECT_EQ(r.control(kDecide), 0u);
    {
        tg::StatedWrites w(r.m, diff);
        // The lobby state 22 and the hosting.
        w.u32(kLobbyState, 22);
        tg::host_open_writes(w, r.m);
        // The panel's first update spent and its slide at rest, then the
        // leave: the result 2, the list emptied and the frames backwards,
        // the menu cleared (each row's link cut, the count and the first
        // row 0) and the panel closed.
        w.writes().u8(r.screen + kPanel + 64, 0).u8(r.screen + kPanel + 4772, 0);
        w.u32(r.screen + scr::kResult, 2);
        for (const auto& [at, bytes] : leave.entries()) w.writes().bytes(at, bytes);
        for (const u32 row : rows) w.u32(row + 372, 0);
        w.u32(r.screen + kMenu + 4, 0);
        w.u32(r.screen + kMenu + 8, 0);
        w.writes().u8(r.screen + kPanel + 52, 0);
        EXPECT_TRUE(diff.wrote(w.writes()));
    }
    r.run_out_of(5);
    EXPECT_EQ(r.control(kNone), 2u);
    r.m.put32(lan::kSessionWord, 0);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// A host's race kind from another copy that names no text of the table
// leaves that label empty; nothing is counted as a fault.
TEST(LanHostList, AHostsUnknownKindShowsAnEmptyLabel) {
    HostListRig r(1);
    r.host(0, "odd", 1, 4, 40, 0);
    r.open();
    r.run_out_of(0);
    r.control(kNone);
    EXPECT_EQ(r.label(r.screen, 0), "T139");
    std::vector<std::vector<std::uint16_t>> strings(130);
    for (std::size_t i = 0; i < strings.size(); ++i) strings[i] = {'S'};
    velora::platform::FrontendTextTable short_table;
    const std::vector<std::uint8_t> file = velora::test_support::write_text_table(strings);
    ASSERT_TRUE(short_table.parse(file.data(), file.size()));
    context().session.text_table = &short_table;
    r.m.put8(r.screen + scr::kChanged, 1);
    r.m.put32(r.screen + scr::kKind, 0);
    r.control(kNone);
    context().session.text_table = &r.screens.texts;
    EXPECT_EQ(r.label(r.screen, 0), "");
    EXPECT_EQ(r.label(r.screen, 1), "S");
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// More hosts than the list shows: the scroll arrows are queued for the 2D
// pass at whole positions on the screen, the down arrow below the window
// and, once the window has moved down, the up arrow above it.
TEST(LanHostList, ArrowsOfALongListStandOnScreen) {
    HostListRig r(9);
    r.open();
    r.run_out_of(0);
    struct Arrow {
        u32 frame;
        std::int32_t x, y;
    };
    auto draw = [&] {
        auto& images = velora::platform::native_frontend_lists(context()).images;
        images.clear();
        r.slot(12);
        std::vector<Arrow> out;
        for (const velora::platform::FrontendListImage& image : images)
            if (image.routine == 0x42D280 && image.args[1] == 0x3004B)
                out.push_back({image.args[5], static_cast<std::int32_t>(image.args[3]),
                               static_cast<std::int32_t>(image.args[4])});
        images.clear();
        return out;
    };
    auto on_screen = [](const Arrow& a) { return a.x >= 0 && a.x < 640 && a.y >= 0 && a.y < 480; };
    const std::vector<Arrow> first = draw();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].frame, 2u);
    EXPECT_TRUE(on_screen(first[0])) << first[0].x << ", " << first[0].y;
    // Up wraps to the last host; the window follows it one row a draw.
    r.control(kUp);
    EXPECT_EQ(r.m.u32(r.screen + kHostList), 8u);
    draw();
    const std::vector<Arrow> last = draw();
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].frame, 0u);
    EXPECT_TRUE(on_screen(last[0])) << last[0].x << ", " << last[0].y;
    EXPECT_EQ(last[0].x, first[0].x);
    EXPECT_LT(last[0].y, first[0].y);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// The same with the list's draw translated.
TEST(LanHostList, ArrowsOfALongListStandOnScreenTranslated) {
    const auto r = child("LanHostList.ArrowsOfALongListStandOnScreen", {"VLR_NET_TR=48dda0"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST(LanHostList, SuspendAndDelete) {
    HostListRig r(1);
    r.open();
    r.run_out_of(0);
    // The menu's flag, the result byte and the refill byte set, so that
    // the close's clearing of each shows.
    r.m.put8(kMenuFlag, 1);
    r.m.put8(r.screen + scr::kDone, 1);
    r.m.put8(r.screen + kRefill, 1);
    {
        tg::GuestWrites want;
        r.cleared_list(want);
        want.u8(kMenuFlag, 0).u8(r.screen + scr::kDone, 0).u8(r.screen + kRefill, 0);
        const auto diff = r.diff();
        r.slot(16);
        EXPECT_TRUE(diff.wrote(want));
    }
    r.volumes.clear();
    EXPECT_EQ(r.slot(0), r.screen);
    EXPECT_EQ(r.volumes, (std::vector<float>{1.0f}));
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

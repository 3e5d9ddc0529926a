// The network wait and error screens driven through their slots: the wait
// screen's verdict for every lobby state word W, the error screen's text,
// its wait for the player and its verdict by W, and the owner's field that
// the wait screen sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/guest_string.h"
#include "runtime/object_ui.h"
#include "screen_rig.h"
#include "support/guest_ranges.h"

namespace {

using namespace lan_test;
using velora::platform::native_network_screen_create;
using velora::platform::native_network_screen_slot;
using velora::platform::native_network_stats;
using u8 = std::uint8_t;
namespace tg = velora::test_support;
namespace ur = velora::driving::ui_record;

constexpr u32 kW = 0x7D68D8;
constexpr u32 kLatch = 0x7D68D4;
constexpr u32 kNotice = 0x7D68D0;
constexpr u32 kErrorNumber = 0x7D68CC;
constexpr u32 kEventBytes = 0x7D68BC;  // the event pairs, 0x7D68BC to 0x7D68CA

struct WaitRig : ScreenRig {
    u32 screen = 0;
    u32 table = 0;

    explicit WaitRig(u32 factory) {
        for (u32 a = kEventBytes; a <= 0x7D68D3; ++a) m.put8(a, 0);
        m.put32(kErrorNumber, 0);
        m.put32(0x7D68B0, 0);
        m.put8(0x830C00, 0);
        m.put32(0x63AA70, 0xFFFFFFFF);
        screen = native_network_screen_create(context(), factory);
        EXPECT_NE(screen, 0u) << native_network_stats().last_fault;
        table = block(48) + 8;
        const u32 image = factory == 0x441D50 ? 0x5CD834 : 0x5CD84C;
        for (u32 i = 0; i < 6; ++i) m.put32(table + 4 * i, m.u32(image + 4 * i));
    }
    u32 slot(u32 number) {
        u32 out = 0xCDCDCDCD;
        EXPECT_EQ(native_network_screen_slot(context(), screen, number, out), 1u) << native_network_stats().last_fault;
        return out;
    }
    void open() {
        EXPECT_EQ(slot(4), 1u);
        m.put32(screen, table);
    }
    u32 control(u32 action = 12) {
        hold_action(action);
        return slot(8);
    }
    // Every writable byte but the stacks'.
    tg::GuestDiff diff() const { return tg::GuestDiff::writable_but(m, lan::kScratchBase, lan::kScratchTop - lan::kScratchBase); }
    // A wait screen's first frame: its animation's resource configured for
    // the loop (frames 20 to 80, played on, no switch; its scene and layer
    // as the opening left them) and the screen made active.
    tg::GuestWrites looped() const {
        const u32 image = screen + 56;
        tg::GuestWrites w;
        w.u32(image + ur::kFirst, 20).u32(image + ur::kLast, 80).u32(image + ur::kPlayMode, 0).u32(image + ur::kSwitch, 0);
        w.u8(screen + 52, 1);
        return w;
    }
    // An error screen's first input query: the frontend base's four axis
    // repeat counters run out (-1), no axis being held.
    tg::GuestWrites input_read() const {
        tg::GuestWrites w;
        for (u32 i = 0; i < 4; ++i) w.u32(screen + velora::platform::frontend_base::kCounters + 4 * i, 0xFFFFFFFFu);
        return w;
    }
    // A current session whose operations store their first argument at
    // its word +4 (0x440DF0), with bytes +5 and +7 as given and no
    // listeners; its slot 4, the join, takes two words and removes them (a
    // text widget's position setter, writing them to +52 and +56).
    u32 session_with(u8 changed, u8 host) {
        const u32 t = block(32);
        for (u32 k = 0; k < 8; ++k) m.put32(t + 4 * k, 0x440DF0);
        m.put32(t + 16, 0x48E530);
        const u32 s = block(64);
        m.put32(s, t);
        m.put32(s + 4, 0xAB);
        m.put32(s + 52, 0xAB);
        m.put32(s + 56, 0xAB);
        m.put8(s + 5, changed);
        m.put8(s + 7, host);
        m.put32(lan::kSessionWord, s);
        return s;
    }
};

// Every W with nothing pending and no session: the verdict, the state
// word it leaves (83, the opening's, where none is set), W afterwards and
// whether the notice byte is cleared; the frame writes nothing else.
TEST(LanWaitScreen, VerdictByWaitWord) {
    struct Case {
        u32 w;
        u32 answer, state, w_after;
        bool notice_cleared;
    };
    const Case cases[] = {
        {0, 0, 83, 0, false},    {1, 2, 83, 1, false},    {2, 2, 83, 2, false},    {3, 2, 83, 3, false},
        {4, 2, 83, 4, false},    {5, 2, 83, 5, false},    {6, 2, 83, 6, false},    {7, 2, 83, 7, false},
        {8, 2, 83, 8, false},    {9, 0, 83, 9, false},    {10, 2, 83, 10, true},   {11, 2, 83, 11, true},
        {12, 0, 83, 12, false},  {13, 1, 0, 13, false},   {14, 0, 83, 14, false},  {15, 3, 6, 15, true},
        {16, 3, 8, 16, true},    {17, 3, 7, 17, true},    {20, 2, 83, 20, true},   {21, 2, 83, 21, true},
        {22, 2, 83, 22, false},  {23, 2, 83, 0, false},   {25, 2, 83, 25, false},  {26, 2, 83, 26, false},
        {27, 2, 83, 27, false},  {28, 2, 83, 0, false},   {29, 1, 10, 29, false},  {30, 2, 83, 30, false},
        {31, 0, 83, 31, false},  {32, 2, 83, 32, false},  {35, 0, 83, 35, false},  {200, 0, 83, 200, false},
    };
    for (const Case& c : cases) {
        WaitRig r(0x441D50);
        r.open();
        r.m.put32(kW, c.w);
        r.m.put8(kNotice, 1);
        const auto diff = r.diff();
        EXPECT_EQ(r.control(), c.answer) << c.w;
        tg::GuestWrites want = r.looped();
        if (c.state != 83) want.u32(r.screen + 4, c.state);
        if (c.w_after != c.w) want.u32(kW, c.w_after);
        if (c.notice_cleared) want.u8(kNotice, 0);
        EXPECT_TRUE(diff.wrote(want)) << c.w;
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// W 22 and 23 with a session: a changed session names the room the copy
// runs (12 host, 13 guest); otherwise the owner's object decides (11 here).
TEST(LanWaitScreen, JoinAndSearchWithASession) {
    struct Case {
        u32 w;
        u8 changed, host;
        u32 answer, state;
    };
    const Case cases[] = {{22, 1, 1, 1, 12}, {22, 1, 0, 1, 13}, {23, 1, 1, 1, 12}, {22, 0, 0, 1, 11}, {23, 0, 0, 2, 83}};
    for (const Case& c : cases) {
        WaitRig r(0x441D50);
        r.open();
        r.session_with(c.changed, c.host);
        r.m.put32(kW, c.w);
        const auto diff = r.diff();
        EXPECT_EQ(r.control(), c.answer) << c.w << int{c.changed};
        // W 23 is cleared first; the session is only read.
        tg::GuestWrites want = r.looped();
        if (c.state != 83) want.u32(r.screen + 4, c.state);
        if (c.w == 23) want.u32(kW, 0);
        EXPECT_TRUE(diff.wrote(want)) << c.w << int{c.changed};
        r.m.put32(lan::kSessionWord, 0);
    }
}

// W 22 on the owner's network menu (its top screen of class 7) with a
// session not yet changed: the first host with open places (its word
// 0x7DBDDC + 144i, which the search fills) is joined
// (the lobby's join through the session's slot 16); without one, or
// without hosts, the screen posts "no host" (UI text 496, kind 20, layer
// 10, no id) and asks for the message box (state 46, answer 4). The word
// 0x68C81C set, or another top class, names the host list instead (11).
TEST(LanWaitScreen, JoinWordOnTheNetworkMenu) {
    struct Case {
        const char* what;
        u32 top_class, busy_word, hosts, joinable;
        u32 answer, state, selected;
        bool posted;
    };
    constexpr u32 kNoHost = 0xFFFFFFFF;
    const Case cases[] = {
        {"no hosts", 7, 0, 0, kNoHost, 4, 46, 0xAB, true},
        {"hosts, none joinable", 7, 0, 3, kNoHost, 4, 46, 3, true},
        {"second host joinable", 7, 0, 3, 1, 0, 83, 1, false},
        {"word 0x68C81C set", 7, 1, 0, kNoHost, 1, 11, 0xAB, false},
        {"another top class", 12, 0, 0, kNoHost, 1, 11, 0xAB, false},
    };
    for (const Case& c : cases) {
        WaitRig r(0x441D50);
        r.open();
        owner_top_class(r.m, c.top_class);
        r.m.put32(0x68C81C, c.busy_word);
        for (u32 i = 0; i < c.hosts; ++i) {
            r.host(i, "h", 1, 4, 0, 0);
            // The word beside the entry's start is no join test: set it
            // on every host, so that only the open places can choose.
            r.m.put32(kHosts + 144 * i + 4, 1);
            r.m.put32(0x7DBDDC + 144 * i, i == c.joinable ? 1 : 0);
        }
        r.m.put32(kHostCount, c.hosts);
        r.m.put32(0x659934, 0xAB);
        // The message request's words cleared, so that each word a post
        // writes shows.
        for (u32 i = 0; i < 16; ++i) r.m.put8(0x65D00C + i, 0);
        r.m.put32(0x65E00C, 0);
        r.m.put32(0x65E010, 0);
        r.m.put32(0x65D008, 0);
        const u32 s = r.session_with(0, 0);
        r.m.put32(kW, 22);
        const u32 ring = lan::kTextRing + r.s.text_used;
        const auto diff = r.diff();
        EXPECT_EQ(r.control(), c.answer) << c.what;
        // W stays 22; the session's own word +4 is not touched.
        tg::GuestWrites want = r.looped();
        if (c.state != 83) want.u32(r.screen + 4, c.state);
        if (c.selected != 0xAB) want.u32(0x659934, c.selected);
        // The join reached the session's slot 16 with the chosen host and 0.
        if (c.answer == 0) want.u32(s + 52, c.joinable).u32(s + 56, 0);
        if (c.posted) {
            // UI text 496 looked up (into the text ring) and posted: no
            // id, kind 20, layer 10.
            want.text(ring, "T496");
            want.u32(0x65D008, 0xFFFFFFFFu).text(0x65D00C, "T496").u32(0x65E00C, 20).u32(0x65E010, 10);
        }
        EXPECT_TRUE(diff.wrote(want)) << c.what;
        r.m.put32(lan::kSessionWord, 0);
        r.m.put32(0x68C81C, 0);
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// Event pair A answers by W; pair D answers 2 and clears its first byte.
TEST(LanWaitScreen, EventPairs) {
    struct Case {
        u32 w;
        u32 answer, state;
    };
    for (const Case c : {Case{8, 4, 33}, Case{7, 1, 7}, Case{6, 1, 1}, Case{0, 2, 83}}) {
        WaitRig r(0x441D50);
        r.open();
        r.m.put32(kW, c.w);
        r.m.put8(0x7D68BC, 1);
        r.m.put8(0x7D68BD, 1);
        const auto diff = r.diff();
        EXPECT_EQ(r.control(), c.answer) << c.w;
        tg::GuestWrites want = r.looped();
        want.u8(0x7D68BD, 0);
        if (c.state != 83) want.u32(r.screen + 4, c.state);
        EXPECT_TRUE(diff.wrote(want)) << c.w;
    }
    WaitRig r(0x441D50);
    r.open();
    r.m.put32(kW, 0);
    r.m.put8(0x7D68C9, 1);
    r.m.put8(0x7D68CA, 1);
    {
        const auto diff = r.diff();
        EXPECT_EQ(r.control(), 2u);
        EXPECT_TRUE(diff.wrote(r.looped().u8(0x7D68C9, 0)));
    }
    // The next frame, the pair spent and the loop running, writes nothing.
    const auto diff = r.diff();
    EXPECT_EQ(r.control(), 0u);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
}

// Event pair B goes through (clearing the pairs and the latch) only when
// its first byte is set and nothing is busy: the busy byte or a busy
// session keeps it waiting, as a first byte of 0 does. Pair A's first byte
// is set alone (no pair A event), so that its clearing shows.
TEST(LanWaitScreen, EventPairBWaitsWhileAnythingIsBusy) {
    struct Case {
        const char* what;
        u8 first, busy;
        bool through;
    };
    const Case cases[] = {
        {"ready and idle", 1, 0, true},
        {"its first byte not set", 0, 0, false},
        {"the busy byte set", 1, 1, false},
        {"both", 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WaitRig r(0x441D50);
        r.open();
        r.m.put32(kW, 5);
        r.m.put8(0x7D68BE, c.first);
        r.m.put8(0x7D68BF, 1);
        r.m.put8(0x830C00, c.busy);
        r.m.put8(kLatch, 1);
        r.m.put8(0x7D68BC, 1);
        const auto diff = r.diff();
        const u32 answer = r.control();
        // Through, W 5 answers 2 as class 1 and writes nothing more.
        tg::GuestWrites want = r.looped();
        if (c.through) want.u8(0x7D68BF, 0).u8(0x7D68BC, 0).u8(kLatch, 0);
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_EQ(answer, c.through ? 2u : 0u);
    }
}

// Each event pair answers only with both its bytes set: with one of them
// the screen answers as it would without the pair (W 8 as class 1, W 9 as
// class 17, W 2 as class 2, which answers 0 for pair D's first byte, set
// for pair C's rows, or for pair C's own), leaving the bytes as they were.
TEST(LanWaitScreen, EachEventPairNeedsBothItsBytes) {
    struct Case {
        const char* what;
        u32 first, second;  // the pair's bytes, the first the one it tests second
        u8 set_first, set_second;
        u32 w;
        u32 answer, state, w_after;
        u8 first_after, second_after;
    };
    const Case cases[] = {
        {"A both", 0x7D68BC, 0x7D68BD, 1, 1, 8, 4, 33, 8, 1, 0},
        {"A's first only", 0x7D68BC, 0x7D68BD, 1, 0, 8, 2, 83, 8, 1, 0},
        {"A's second only", 0x7D68BC, 0x7D68BD, 0, 1, 8, 2, 83, 8, 0, 1},
        {"D both", 0x7D68C9, 0x7D68CA, 1, 1, 9, 2, 83, 9, 0, 1},
        {"D's first only", 0x7D68C9, 0x7D68CA, 1, 0, 9, 0, 83, 9, 1, 0},
        {"D's second only", 0x7D68C9, 0x7D68CA, 0, 1, 9, 0, 83, 9, 0, 1},
        {"C both", 0x7D68C7, 0x7D68C8, 1, 1, 2, 2, 83, 2, 0, 1},
        {"C's first only", 0x7D68C7, 0x7D68C8, 1, 0, 2, 0, 83, 2, 1, 0},
        {"C's second only", 0x7D68C7, 0x7D68C8, 0, 1, 2, 0, 83, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WaitRig r(0x441D50);
        r.open();
        r.m.put32(kW, c.w);
        r.m.put8(kNotice, 1);
        r.m.put8(c.first, c.set_first);
        r.m.put8(c.second, c.set_second);
        if (c.w == 2) r.m.put8(0x7D68C9, 1);
        const auto diff = r.diff();
        EXPECT_EQ(r.control(), c.answer);
        tg::GuestWrites want = r.looped();
        if (c.state != 83) want.u32(r.screen + 4, c.state);
        if (c.w_after != c.w) want.u32(kW, c.w_after);
        if (c.first_after != c.set_first) want.u8(c.first, c.first_after);
        if (c.second_after != c.set_second) want.u8(c.second, c.second_after);
        EXPECT_TRUE(diff.wrote(want));
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// Event pair B held back (its first byte clear, the busy byte set or the
// session busy) answers 0 at once, except on W 10, 11, 19 and 20, which
// go on to answer by W (W 19 the shutdown, which clears W; the others 2,
// as W 21 would without the pair).
TEST(LanWaitScreen, EventPairBHeldBackLetsFourWaitWordsThrough) {
    struct Case {
        const char* what;
        u8 first, busy, session_busy;
        u32 w;
        u32 answer, w_after;
        bool decided;  // W's class reached: the latch and (but W 19's) the notice cleared
    };
    const Case cases[] = {
        {"first clear, W 21", 0, 0, 0, 21, 0, 21, false}, {"first clear, W 10", 0, 0, 0, 10, 2, 10, true},
        {"first clear, W 11", 0, 0, 0, 11, 2, 11, true},  {"first clear, W 20", 0, 0, 0, 20, 2, 20, true},
        {"first clear, W 19", 0, 0, 0, 19, 0, 0, true},   {"first clear, W 12", 0, 0, 0, 12, 0, 12, false},
        {"busy byte, W 21", 1, 1, 0, 21, 0, 21, false},   {"busy byte, W 10", 1, 1, 0, 10, 0, 10, false},
        {"session busy, W 21", 1, 0, 1, 21, 0, 21, false}, {"no session, W 21", 1, 0, 0, 21, 2, 21, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WaitRig r(0x441D50);
        r.open();
        r.m.put32(kW, c.w);
        r.m.put8(kNotice, 1);
        r.m.put8(0x7D68BE, c.first);
        r.m.put8(0x7D68BF, 1);
        r.m.put8(0x830C00, c.busy);
        r.m.put8(kLatch, 1);
        if (c.session_busy) {
            // One listener holding a message makes the session busy (the
            // held pair answers before the session is asked for more).
            const u32 s = r.session_with(0, 0);
            const u32 node = r.block(32);
            r.m.put32(node + 4, 1);
            r.m.put32(s + 12, node);
        }
        const auto diff = r.diff();
        EXPECT_EQ(r.control(), c.answer);
        tg::GuestWrites want = r.looped();
        // Only a pair that goes through clears its second byte.
        const bool held = c.first == 0 || c.busy != 0 || c.session_busy != 0;
        if (!held) want.u8(0x7D68BF, 0);
        if (c.decided) want.u8(kLatch, 0);
        // W 19 is the shutdown: W cleared and the shutdown byte set; the
        // others clear the notice.
        if (c.decided && c.w == 19) want.u32(kW, 0).u8(0x7D68D1, 1);
        else if (c.decided) want.u8(kNotice, 0);
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_EQ(r.m.u32(kW), c.w_after);
        r.m.put32(lan::kSessionWord, 0);
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

TEST(LanWaitScreen, OwnerField) {
    struct Case {
        u32 w, u, want;
    };
    const Case cases[] = {
        {0, 35, 20u << 12},          {1, 35, 1 | (5u << 12)},           {0, 10, 10u << 12},
        {3, 10, 3 | (59u << 12)},    {0, 65, (69u << 12) % (64u << 12) | (1u << 11) | (5u << 12)},
        {0, 81, (1u << 11) | (11u << 12)}, {0, 83, (1u << 11) | (11u << 12)}, {0, 80, (1u << 11) | (5u << 12)},
        {0x800 | (7u << 12), 35, 20u << 12}, {0xF0000000, 81, 0xF0000000 | (1u << 11) | (11u << 12)},
        // A negative selection is below 30: its field modulo 64, bit 11 cleared.
        {0x800, 0xFFFFFFFF, 63u << 12},      {1 | 0x800, 0xFFFFFFFF, 1 | (48u << 12)},
        {0, static_cast<u32>(-40), 24u << 12}, {2, static_cast<u32>(-40), 2 | (9u << 12)},
        {0, 0x80000000u, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(lan::netwait_field(c.w, c.u), c.want) << c.w << " " << c.u;
}

// The text the error panel's message widget holds (the window's message
// at +0x4D4, its text at +0x4E of the widget).
std::string message(WaitRig& r) { return velora::platform::guest_string(r.m, r.screen + 56 + 0x4D4 + 0x4E); }

// The error text is UI text 568 + the error number, at most 255
// characters of it.
TEST(LanErrorScreen, TextBoundedAndByNumber) {
    WaitRig r(0x441DB0);
    std::vector<std::vector<std::uint16_t>> strings(600);
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const std::string t = "E" + std::to_string(i);
        strings[i].assign(t.begin(), t.end());
    }
    strings[570].assign(400, 'q');
    velora::platform::FrontendTextTable table;
    const std::vector<std::uint8_t> file = velora::test_support::write_text_table(strings);
    ASSERT_TRUE(table.parse(file.data(), file.size()));
    context().session.text_table = &table;
    r.m.put32(kErrorNumber, 2);
    r.open();
    EXPECT_EQ(r.m.u32(r.screen + 4), 6u);
    EXPECT_EQ(message(r), std::string(255, 'q'));
    // A text that holds conversions takes zeros of the copy's own frame.
    strings[571].assign({'%', 's', '%', 'd'});
    strings[571].insert(strings[571].end(), 300, 'r');
    ASSERT_TRUE(table.parse(velora::test_support::write_text_table(strings).data(),
                            velora::test_support::write_text_table(strings).size()));
    r.m.put32(kErrorNumber, 3);
    r.open();
    EXPECT_EQ(message(r), "0" + std::string(254, 'r'));
    r.m.put32(kErrorNumber, 1);
    r.open();
    EXPECT_EQ(message(r), "E569");
    context().session.text_table = &r.screens.texts;
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// Waiting for the player while the notice byte is set: decide confirms; the
// error number 9 leaves the session (its slot 4 with 0) at once.
TEST(LanErrorScreen, ConfirmAndError9) {
    for (u32 error : {1u, 9u}) {
        WaitRig r(0x441DB0);
        r.open();
        const u32 s = r.session_with(0, 0);
        r.m.put32(kErrorNumber, error);
        r.m.put32(kW, 5);
        r.m.put8(kNotice, 1);
        r.m.put8(kLatch, 0);
        {
            // Another action keeps waiting: only the input query's own words.
            const auto diff = r.diff();
            EXPECT_EQ(r.control(5), 0u);
            EXPECT_TRUE(diff.wrote(r.input_read())) << error;
        }
        const auto diff = r.diff();
        EXPECT_EQ(r.control(0), 0u);
        // The notice spent and the latch set; the session is left (the
        // operation's 0 lands on its word +4): with error 9 by the
        // confirmation itself, which then no longer stands. W 5 stays (the
        // owner's last state moves none).
        tg::GuestWrites want;
        want.u8(kNotice, 0).u8(kLatch, 1).u32(s + 4, 0);
        if (error != 9) want.u8(r.screen + 52, 1);
        EXPECT_TRUE(diff.wrote(want)) << error;
        r.m.put32(lan::kSessionWord, 0);
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// Not waiting: the verdict by W's class.
// The error screen's display runs the panel's update, then its draw, and
// answers what the draw answers: here rows that answer a known word.
TEST(LanErrorScreen, DisplayAnswersThePanelsDraw) {
    ScreenRig r;
    const u32 screen = r.block(4840);
    const u32 table = r.block(32);
    r.m.put32(table + 8, 0x47F110);   // the update: answers 0
    r.m.put32(table + 12, 0x455D40);  // the draw: answers the word at 0x7F1938
    r.m.put32(screen + 56, table);
    for (const u32 word : {0x1234u, 0u}) {
        r.m.put32(0x7F1938, word);
        const auto [ran, eax] = invoke(0x4DD190, screen);
        ASSERT_TRUE(ran) << native_network_stats().last_fault;
        EXPECT_EQ(eax, word);
    }
}

TEST(LanErrorScreen, VerdictByWaitWord) {
    struct Case {
        u32 w;
        u32 answer, state, follow_up;
    };
    // The state word 0xAB before the frame: a class that sets none leaves it.
    const Case cases[] = {{5, 2, 0xAB, 9}, {6, 4, 22, 0}, {7, 4, 22, 1}, {8, 4, 22, 2}, {9, 1, 0, 9},
                          {15, 3, 6, 9}, {14, 2, 0xAB, 9}, {30, 2, 0xAB, 9}};
    for (const Case& c : cases) {
        WaitRig r(0x441DB0);
        r.open();
        r.m.put32(r.screen + 4, 0xAB);
        r.m.put32(0x63AA6C, 9);
        r.m.put32(kW, c.w);
        const auto diff = r.diff();
        EXPECT_EQ(r.control(), c.answer) << c.w;
        // Not waiting: W, the latch and the notice stay.
        tg::GuestWrites want;
        if (c.state != 0xAB) want.u32(r.screen + 4, c.state);
        if (c.follow_up != 9) want.u32(0x63AA6C, c.follow_up);
        EXPECT_TRUE(diff.wrote(want)) << c.w;
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// The error screen's classes hold W 2 to 30: each bound at its equality,
// and a W outside them (0, 1, 31, one with its top bit set) answers 3 with
// the owner's top screen as the state (here 27).
TEST(LanErrorScreen, WaitWordsOutsideTheClassesTakeTheOwnersScreen) {
    struct Case {
        u32 w;
        u32 answer, state;
    };
    // The opening's state word 6 stays where the class sets none.
    const Case cases[] = {{0, 3, 27}, {1, 3, 27}, {2, 2, 6}, {5, 2, 6}, {30, 2, 6}, {31, 3, 27}, {0x80000005, 3, 27}};
    for (const Case& c : cases) {
        WaitRig r(0x441DB0);
        r.open();
        owner_top_class(r.m, 27);
        r.m.put32(kW, c.w);
        const auto diff = r.diff();
        EXPECT_EQ(r.control(), c.answer) << c.w;
        EXPECT_TRUE(diff.wrote(c.state != 6 ? tg::GuestWrites().u32(r.screen + 4, c.state) : tg::GuestWrites())) << c.w;
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// The owner calls a screen makes, in order: its fetches (0x4035F0) and the
// owner queries among `queries`, and nothing else.
struct OwnerCalls {
    lan::State& s;
    std::vector<u32> queries;
    std::vector<u32> seen;
    lan::CallWatch watch;
    OwnerCalls(lan::State& state, std::vector<u32> q) : s(state), queries(std::move(q)) {
        watch.seen = [](void* user, const velora::platform::PcRaceCall& c) {
            auto* self = static_cast<OwnerCalls*>(user);
            for (const u32 a : self->queries)
                if (c.address == a || c.address == 0x4035F0) {
                    self->seen.push_back(c.address);
                    return;
                }
        };
        watch.user = this;
        s.call_watch = &watch;
    }
    ~OwnerCalls() { s.call_watch = nullptr; }
    OwnerCalls(const OwnerCalls&) = delete;
    OwnerCalls& operator=(const OwnerCalls&) = delete;
};

// The error screen fetches the owner afresh before each of its queries:
// the handle and top-class pair, then the last state, and for a state that
// leaves the lobby once more for the question that picks W (the question
// itself answers inside the module).
TEST(LanErrorScreen, FetchesTheOwnerBeforeEachQuery) {
    constexpr u32 kGet = 0x4035F0;
    const std::vector<u32> last = {kGet, 0x4412F0, kGet, 0x442EF0, kGet, 0x443040};
    std::vector<u32> leaving = last;
    leaving.push_back(kGet);
    struct Case {
        u32 w, top;
        u32 state, w_after;
        std::vector<u32> calls;
    };
    const Case cases[] = {
        {31, 12, 6, 31, last},
        {31, 5, 5, 31, last},
        // W 31: each newest that left the lobby gives 6, its neighbours stand.
        {31, 7, 6, 31, last}, {31, 11, 6, 31, last}, {31, 13, 6, 31, last}, {31, 21, 6, 31, last},
        {31, 8, 8, 31, last}, {31, 10, 10, 31, last}, {31, 14, 14, 31, last}, {31, 20, 20, 31, last},
        {31, 22, 22, 31, last},
        {6, 12, 0xAB, 16, leaving},
        {6, 6, 0xAB, 7, last},
    };
    for (const Case& c : cases) {
        WaitRig r(0x441DB0);
        r.open();
        owner_screens(r.m, {3, c.top});
        r.m.put32(r.screen + 4, 0xAB);
        r.m.put32(0x63AA6C, 9);
        r.m.put32(kW, c.w);
        r.m.put8(kNotice, 1);
        r.m.put8(kLatch, 0);
        OwnerCalls calls(r.s, {0x4412F0, 0x442EF0, 0x443040});
        const auto diff = r.diff();
        EXPECT_EQ(r.control(0), 0u) << c.w << " " << c.top;
        r.s.call_watch = nullptr;
        EXPECT_EQ(calls.seen, c.calls) << c.w << " " << c.top;
        // Confirmed (no session to tell), the notice spent, the latch set,
        // and the state word or W the owner's screens pick.
        tg::GuestWrites want = r.input_read();
        want.u8(r.screen + 52, 1).u8(kNotice, 0).u8(kLatch, 1);
        if (c.state != 0xAB) want.u32(r.screen + 4, c.state);
        if (c.w_after != c.w) want.u32(kW, c.w_after);
        EXPECT_TRUE(diff.wrote(want)) << c.w << " " << c.top;
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// Error 9's leave may move W itself: the outcome is settled by W as the
// leave left it. The session sits so that its word +4, where its leave
// stores 0, is W (and its vtable word holds the latch).
TEST(LanErrorScreen, Error9LeaveMovesTheWaitWord) {
    constexpr u32 kSession = kLatch;
    static_assert(kSession + 4 == kW);
    struct Case {
        u32 w, top;
        u32 state, w_after;
    };
    const Case cases[] = {
        {31, 1, 0xAB, 14},  // 0 after the leave: W picked by the newest screen
        {30, 6, 0xAB, 7},
        {28, 8, 0xAB, 16},
    };
    for (const Case& c : cases) {
        WaitRig r(0x441DB0);
        r.open();
        owner_screens(r.m, {3, c.top});
        const u32 t = r.block(32);
        for (u32 k = 0; k < 8; ++k) r.m.put32(t + 4 * k, 0x440DF0);
        r.m.put32(kSession, t);
        r.m.put32(kSession + 12, 0);  // no listeners
        r.m.put32(lan::kSessionWord, kSession);
        r.m.put32(r.screen + 4, 0xAB);
        r.m.put32(kErrorNumber, 9);
        r.m.put32(kW, c.w);
        r.m.put8(kNotice, 1);
        r.m.put32(0x63AA6C, 9);  // the follow-up word, which a wait leaves
        const auto diff = r.diff();
        EXPECT_EQ(r.control(0), 0u) << c.w;
        // The confirmation cleared again by error 9 and the state word left;
        // W as the leave and the owner's screens moved it, the notice spent,
        // and the latch set over the session's table word's low byte.
        EXPECT_EQ(c.state, 0xABu);
        EXPECT_TRUE(diff.wrote(r.input_read().u8(kNotice, 0).u8(kLatch, 1).u32(kW, c.w_after))) << c.w;
        r.m.put32(lan::kSessionWord, 0);
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// The drop test at an accept takes the lobby state the accept began with:
// only the error-9 leave, which runs the session's own code, has it read
// again. The owner's queries are reads; here the first of them (0x4412F0)
// moves W behind the screen's back, so a body that read W again after them
// would settle the drop by the moved word. The newest screen is 44, so the
// drop test applies whenever W is not 31 and a drop is asked.
TEST(LanErrorScreen, TheDropTestTakesTheStateTheAcceptBeganWith) {
    struct Moves {
        velora::platform::PcRaceMemory* m;
        u32 to;
        lan::CallWatch watch;
    };
    struct Case {
        const char* what;
        u32 w, moved_to, error;
        u8 drop;
        u32 w_after, state;
        u8 confirmed;
        u32 session_word;  // 0 once the session was told (its slot 4 with 0)
    };
    const Case cases[] = {
        // 5 at the accept: dropped there, though W reads 31 after the query.
        {"5 moved to 31", 5, 31, 0, 1, 25, 0xAB, 0, 0xAB},
        // 31 at the accept: no drop at the test; error 9 leaves the session,
        // then W as it now reads (5) takes the drop.
        {"31 moved to 5, error 9", 31, 5, 9, 1, 25, 0xAB, 0, 0},
        // 31 left alone: the owner's newest screen is the next one.
        {"31 kept", 31, 31, 0, 1, 31, 44, 1, 0},
        // No leave, no drop asked: the outcome is settled by the 6 the
        // accept began with (the newest screen, 44, moves nothing), not by
        // the 30 the query left, which would clear the confirmation.
        {"6 moved to 30, no leave", 6, 30, 0, 0, 30, 0xAB, 1, 0},
        // No leave: 31 as the accept began takes the newest screen, though
        // the word reads 6 after the query.
        {"31 moved to 6, no leave", 31, 6, 0, 0, 6, 44, 1, 0},
    };
    for (const Case& c : cases) {
        WaitRig r(0x441DB0);
        r.open();
        owner_screens(r.m, {3, 44});
        const u32 s = r.session_with(0, 0);
        r.m.put32(r.screen + 4, 0xAB);
        r.m.put32(kErrorNumber, c.error);
        r.m.put32(kW, c.w);
        r.m.put8(kNotice, 1);
        r.m.put8(kLatch, 0);
        r.m.put32(0x63AA6C, 9);  // the follow-up word, which a wait leaves
        r.m.put8(0x7D68D3, c.drop);
        Moves moves{&r.m, c.moved_to, {}};
        moves.watch.seen = [](void* user, const velora::platform::PcRaceCall& call) {
            auto* self = static_cast<Moves*>(user);
            if (call.address == 0x4412F0) self->m->put32(kW, self->to);
        };
        moves.watch.user = &moves;
        r.s.call_watch = &moves.watch;
        const auto diff = r.diff();
        EXPECT_EQ(r.control(0), 0u) << c.what;
        r.s.call_watch = nullptr;
        // The query's own move of W is stated as the query made it; a drop
        // takes the request byte; the notice is spent and the latch set.
        tg::GuestWrites want = r.input_read();
        want.u8(kNotice, 0).u8(kLatch, 1);
        if (c.w_after != c.w) want.u32(kW, c.w_after);
        if (c.state != 0xAB) want.u32(r.screen + 4, c.state);
        if (c.confirmed != 0) want.u8(r.screen + 52, c.confirmed);
        if (c.drop != 0 && c.w_after == 25) want.u8(0x7D68D3, 0);
        if (c.session_word != 0xAB) want.u32(s + 4, c.session_word);
        EXPECT_TRUE(diff.wrote(want)) << c.what;
        r.m.put32(lan::kSessionWord, 0);
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// A service shutdown on event pair B: the wait screen asks the owner for
// the screen beneath whenever the newest is a screen, the owner fetched
// again for it, and that screen decides only after class 21; a newest of
// 0 ends the question.
TEST(LanWaitScreen, ShutdownAsksTheScreenBeneath) {
    constexpr u32 kGet = 0x4035F0;
    struct Case {
        u32 beneath, newest;
        u32 state;
        bool asks_beneath;
    };
    const Case cases[] = {
        {12, 5, 5, true}, {13, 8, 6, true}, {12, 21, 6, true}, {3, 21, 21, true}, {12, 3, 3, true},
        {12, 0, 0, false},
        // Each newest that gives 6 beside its neighbours that stand, and the
        // second screen beneath that turns class 21 into 6.
        {5, 7, 6, true}, {5, 11, 6, true}, {5, 12, 6, true}, {5, 13, 6, true}, {12, 9, 9, true},
        {12, 10, 10, true}, {12, 14, 14, true}, {13, 21, 6, true}, {11, 21, 21, true}, {14, 21, 21, true},
    };
    for (const Case& c : cases) {
        WaitRig r(0x441D50);
        r.open();
        owner_screens(r.m, {c.beneath, c.newest});
        r.m.put32(r.screen + 4, 0xAB);
        r.m.put32(kW, 0);
        r.m.put8(0x7D68BE, 1);
        r.m.put8(0x7D68BF, 1);
        r.m.put8(0x7D68D1, 1);
        OwnerCalls calls(r.s, {0x443040, 0x442EC0});
        const auto diff = r.diff();
        EXPECT_EQ(r.control(), 3u) << c.newest;
        // Pair B and the shutdown byte spent, the state word the verdict.
        EXPECT_TRUE(diff.wrote(r.looped().u8(0x7D68BF, 0).u8(0x7D68D1, 0).u32(r.screen + 4, c.state)))
            << c.beneath << " " << c.newest;
        r.s.call_watch = nullptr;
        const std::vector<u32> want = c.asks_beneath ? std::vector<u32>{kGet, 0x443040, kGet, 0x442EC0}
                                                     : std::vector<u32>{kGet, 0x443040};
        EXPECT_EQ(calls.seen, want) << c.beneath << " " << c.newest;
        EXPECT_EQ(r.m.u32(r.screen + 4), c.state) << c.beneath << " " << c.newest;
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// W 18: the reset's first word is 1 when the session's wake has moved the
// state word off 18 (here its slot 24 is the service shutdown, which moves
// W to 10 while the first event byte is up), 0 when the wake leaves it (a
// routine with nothing to do).
TEST(LanWaitScreen, TheResetReadsTheStateWordAfterTheWake) {
    for (const bool moves : {false, true}) {
        WaitRig r(0x441D50);
        r.open();
        const u32 s = r.session_with(0, 0);
        r.m.put32(r.m.u32(s) + 24, moves ? 0x4946E0 : 0x49A650);
        if (moves) r.m.put8(kEventBytes, 1);
        r.m.put32(kW, 18);
        std::vector<u32> first;
        lan::CallWatch watch;
        watch.user = &first;
        watch.seen = [](void* user, const velora::platform::PcRaceCall& c) {
            if (c.address == 0x444B20) static_cast<std::vector<u32>*>(user)->push_back(c.count != 0 ? c.args[0] : 0xFFFFFFFF);
        };
        r.s.call_watch = &watch;
        EXPECT_EQ(r.control(), 2u) << moves;
        r.s.call_watch = nullptr;
        EXPECT_EQ(r.m.u32(kW), moves ? 10u : 18u);
        EXPECT_EQ(first, std::vector<u32>{moves ? 1u : 0u}) << moves;
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

}  // namespace

#include "frontend/frontend_glue.h"
#include "frontend/frontend_screen_store.h"
#include "runtime/frontend_event.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

// The frontend builds the network classes 11 to 15 through their factories
// and runs init, control, display and suspend through their class tables
// with no missing routine, then deletes them.
TEST(LanScreensThroughTheFrontend, ClassesElevenToFifteenRun) {
    ScreenRig r;
    velora::platform::NativeEventFunction36State& fe = context().frontend;
    velora::platform::NativeRuntimeContext* before = fe.context;
    fe.context = &context();
    struct Screen {
        u32 cls, factory;
    };
    for (const Screen k : {Screen{11, 0x441690}, Screen{12, 0x4416F0}, Screen{13, 0x441750}, Screen{14, 0x441D50},
                           Screen{15, 0x441DB0}}) {
        fe.event.missing = 0;
        const u32 handle = velora::platform::native_stage12_callback(&fe, k.factory, k.cls);
        ASSERT_EQ(handle, velora::platform::screen_handle::kNetworkBase + k.cls)
            << k.cls << " " << native_network_stats().last_fault;
        for (u32 slot : {4u, 8u, 12u, 8u, 12u, 16u}) {
            velora::platform::native_stage12_handle_virtual(&fe, handle, slot);
            EXPECT_EQ(fe.event.missing, 0u) << k.cls << " slot " << slot << " " << native_network_stats().last_fault;
        }
        velora::platform::native_stage12_handle_virtual(&fe, handle, 0);
        EXPECT_EQ(fe.event.missing, 0u) << k.cls;
    }
    fe.context = before;
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// The race network error screen over a racing context, opened through the
// frontend's network screen entry and driven through its slots: init pauses
// the race's events, the window's confirmation is acted on a frame later
// (the runtime reset, lobby state 20, the pause given back), the screen then
// goes back, and its suspend ends the race: race-over 7, the race's frames
// added to the licence record, and mode 27 (34 with the game flag).
TEST(LanRaceErrorScreen, PausesReportsAndEndsTheRace) {
    for (const std::uint8_t flag : {0, 1}) {
        SCOPED_TRACE(int(flag));
        lan_test::ScreenRig r;
        velora::platform::NativeRuntimeContext& c = lan_test::context();
        c.start.start_flag = flag;
        r.m.put32(0x830BF4, 8);
        r.m.put8(0x830C00, 0);
        r.m.put32(0x7D68AC, 0);
        r.m.put32(0x7D68B0, 0);
        r.m.put32(0x7C24EC, 0xFFFFFFF0);
        c.race.manager.state.bytes[0x7D39DC - 0x7D3650] = 0x34;
        c.race.manager.state.bytes[0x7D39DD - 0x7D3650] = 0x12;
        int camera_resets = 0;
        c.camera_reset = [&camera_resets] { ++camera_resets; };
        const std::uint32_t screen = velora::platform::native_network_screen_create(c, 0x441ED0);
        ASSERT_NE(screen, 0u) << velora::platform::native_network_stats().last_fault;
        EXPECT_EQ(r.m.u32(screen + 8), 61u);
        auto slot = [&](std::uint32_t number) {
            std::uint32_t out = 0xCDCDCDCD;
            EXPECT_EQ(velora::platform::native_network_screen_slot(c, screen, number, out), 1u) << velora::platform::native_network_stats().last_fault;
            return out;
        };
        const std::uint32_t depth = c.events.pause_depth;
        EXPECT_EQ(slot(4) & 0xFF, 1u);
        EXPECT_EQ(c.events.pause_depth, depth + 1) << "the events paused";
        velora::platform::FrontendInputSnapshot& input = c.frontend.event.input;
        input = {};
        EXPECT_EQ(slot(8), 0u);
        input.buttons = 1;
        EXPECT_EQ(slot(8), 0u);
        EXPECT_EQ(r.m.u32(screen + 52), 1u) << "confirmed, not yet acted on";
        EXPECT_NE(r.m.u32(0x7D68D8), 20u);
        input = {};
        EXPECT_EQ(slot(8), 0u);
        EXPECT_EQ(r.m.u32(0x7D68D8), 20u);
        EXPECT_EQ(r.m.u8(0x7D68D4), 1u);
        EXPECT_EQ(c.events.pause_depth, depth) << "the pause given back";
        // Busy while the gate stays up; back once the session layer lowers it.
        EXPECT_EQ(slot(8), 0u);
        EXPECT_EQ(r.m.u32(screen + 52), 3u);
        r.m.put32(screen + 52, 2);
        r.m.put8(0x7D68D4, 0);
        EXPECT_EQ(slot(8), 2u);
        EXPECT_EQ(r.m.u32(screen + 4), 0u);
        slot(12);
        slot(16);
        EXPECT_EQ(c.race.manager.state.bytes[0x7D38F0 - 0x7D3650], 7u) << "race over";
        EXPECT_EQ(camera_resets, 1);
        EXPECT_EQ(r.m.u32(0x7C24EC), 0x1224u) << "the race's frames added, wrapping";
        EXPECT_EQ(r.m.u8(0x7C27D4) & 2, 2u);
        EXPECT_EQ(c.mode.requested, flag ? 34u : 27u);
        EXPECT_EQ(c.mode.request_pending, 1u);
        EXPECT_EQ(slot(0), screen);
        EXPECT_EQ(velora::platform::native_network_stats().faults, 0u) << velora::platform::native_network_stats().last_fault;
        c.camera_reset = nullptr;
    }
}

// The same cases with the screens' translations running, native callers
// (the frontend's slot calls and the rows' own calls) switched to them, the
// error screen's control included.
TEST(LanWaitScreenTranslated, TheCasesRunTranslated) {
    const std::string wait = "VLR_NET_TR=4dc0e0,4dc140,4dc1a0,4dcbc0,4dcbe0,4dcc60,4dccc0,4dcd60,4dd190,4dd1b0,4dd1c0";
    // The host scan's join stays native here: the rig's session answers
    // every slot with a routine that removes one word, the join's slot two.
    for (const char* name : {"LanWaitScreen.VerdictByWaitWord", "LanWaitScreen.JoinAndSearchWithASession",
                             "LanWaitScreen.EventPairs",
                             "LanErrorScreen.TextBoundedAndByNumber", "LanErrorScreen.DisplayAnswersThePanelsDraw",
                             "LanErrorScreen.FetchesTheOwnerBeforeEachQuery",
                             "LanErrorScreen.Error9LeaveMovesTheWaitWord",
                             "LanErrorScreen.TheDropTestTakesTheStateTheAcceptBeganWith",
                             "LanWaitScreen.ShutdownAsksTheScreenBeneath"}) {
        const auto r = lan_test::child(name, {wait});
        EXPECT_EQ(r.exit_code, 0) << name << "\n" << r.output;
    }
    const auto r = lan_test::child("LanScreensThroughTheFrontend.ClassesElevenToFifteenRun",
                         {wait + ",4c8140,4c8360,4c85f0,4c8630,4c8660,4c8710,4c87f0,4c8880,4c8b90,4c8c80,"
                                 "4c8ce0,4c8d00"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

// The message box's answers by message kind, the error notice by code, the
// answers passed to the query object, the name check and the notice ticker.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host_open_writes.h"
#include "lan/lan_widgets.h"
#include "race/race_core.h"
#include "race_rig.h"
#include "runtime/race_services.h"
#include "support/guest_ranges.h"

namespace {

namespace vp = velora::platform;
using namespace lan_test;
using vp::native_network_stats;
namespace tg = velora::test_support;

constexpr u32 kKind = 0x65E00C;
constexpr u32 kQuery = 0x988F40;

// A box whose input entry answers the word at +160 (0x4F1F00): the input
// a test gives it. No session is current.
struct BoxRig : TransportRig {
    Screens screens;
    u32 box = 0;
    BoxRig() {
        const u32 table = s.heap->alloc(32);
        std::memset(m.at(table, 32, true), 0, 32);
        m.put32(table + 20, 0x4F1F00);
        box = s.heap->alloc(4900);
        std::memset(m.at(box, 4900, true), 0, 4900);
        m.put32(box, table);
        m.put32(box + 56, 2);  // two rows
    }
    // The LAN session object as far as these answers reach it: its session
    // routines (+4, +16) and its one listener's reset do nothing here.
    void lan_session_table() {
        const u32 table = s.heap->alloc(32);
        for (u32 k = 0; k < 8; ++k) m.put32(table + 4 * k, 0x49A650);
        m.put32(0x98A650, table);
        const u32 listener = s.heap->alloc(32);
        std::memset(m.at(listener, 32, true), 0, 32);
        m.put32(listener, table);
        m.put32(0x98A650 + 12, listener);
    }
    // The box given its input, selection and kind, its next message 0.
    void set(u32 input, u32 selection, u32 kind) {
        m.put32(box + 160, input);
        m.put32(box + 52, selection);
        m.put32(kKind, kind);
        m.put32(box + 4, 0);
    }
    u32 control(u32 input, u32 selection, u32 kind) {
        set(input, selection, kind);
        return n.message_control_492b90(box);
    }
    // Every writable byte but the stacks'.
    tg::GuestDiff diff() const {
        return tg::GuestDiff::writable_but(m, vp::lan::kScratchBase, vp::lan::kScratchTop - vp::lan::kScratchBase);
    }
};

// The query object's request words and the words the box's answers write,
// each holding another value first, so that every write shows.
constexpr u32 kQueryFirst = 0x11111111, kQuerySecond = 0x22222222;
void query_patterns(vp::PcRaceMemory& m) {
    m.put32(kQuery + 4, 0);
    m.put32(kQuery + 992, kQueryFirst);
    m.put32(kQuery + 996, kQuerySecond);
    m.put32(kQuery + 5816, 0xA5A5A5A5);
    m.put32(kQuery + 5820, 0xA5A5A5A5);
    m.put32(kQuery + 5828, 0xAB);
    m.put8(kQuery + 5837, 0xA5);
    m.put32(kQuery + 5840, 0xAB);
    m.put32(kQuery + 5852, 0xA5A5A5A5);
}
// A query answer a: the request kind (3 for 0, 4 for 1, else as it was),
// the two words taken from +992 and +996, the answer, the cleared byte and
// word, and the event posted.
void query_answered(tg::GuestWrites& w, u32 a) {
    if (a <= 1) w.u32(kQuery + 5840, a == 0 ? 3 : 4);
    w.u32(kQuery + 5816, kQueryFirst).u32(kQuery + 5820, kQuerySecond);
    w.u8(kQuery + 5837, 0).u32(kQuery + 5828, a).u32(kQuery + 5852, 0).u32(kQuery + 4, 1);
}

// The kinds table: confirm (first answer), the second answer, cancel.
TEST(LanMessageBox, AnswersByKind) {
    struct Case {
        u32 kind;
        u32 first, first_next;
        u32 cancel, cancel_next;
    };
    const Case cases[] = {
        {0, 2, 0, 2, 0},   {2, 2, 0, 2, 0},   {4, 0, 0, 2, 0},   {12, 0, 0, 2, 0},  {13, 0, 0, 2, 0},
        {14, 2, 0, 2, 0},  {15, 0, 0, 4, 33}, {16, 0, 0, 2, 0},  {18, 0, 0, 2, 0},  {19, 2, 0, 4, 33},
        {21, 0, 0, 2, 0},  {22, 2, 0, 2, 0},  {23, 2, 0, 2, 0},  {24, 2, 0, 2, 0},  {28, 2, 0, 2, 0},
        {29, 4, 32, 4, 32}, {30, 2, 0, 2, 0}, {31, 0, 0, 2, 0},  {77, 0, 0, 2, 0},
    };
    BoxRig r;
    // What an answer of `kind` writes beside the box's next message, by the
    // kinds table; each word it writes holds another value first. Kind 14's
    // lobby state goes through the lobby's state routine, which raises the
    // gate byte (no session is current); kinds 0 and 19 store theirs.
    constexpr u32 kW = 0x7D68D8, kGate = 0x7D68D4, kHeld = 0x98A5F4;
    auto fresh = [&] {
        r.m.put32(kW, 0);
        r.m.put8(kGate, 0);
        r.m.put8(kHeld, 1);
        r.m.put8(0x672DF7, 0);
        r.m.put32(0x8A8CAC, 0);
        query_patterns(r.m);
    };
    auto first_answer = [&](u32 kind, tg::GuestWrites& w) {
        if (kind == 0) {
            w.u32(kW, 25).u8(kHeld, 0);
            query_answered(w, 1);
        }
        if (kind == 2) w.u8(0x672DF7, 1);
        if (kind == 14) w.u32(kW, 18).u8(kGate, 1);
        // Box answer 4 asks nothing with no entry at 0x830D48.
        if (kind == 19) w.u32(kW, 25);
        if (kind == 23) w.u32(0x8A8CAC, 1);
    };
    auto cancel = [&](u32 kind, tg::GuestWrites& w) {
        if (kind == 0) {
            w.u32(kW, 25).u8(kHeld, 0);
            query_answered(w, 0);
        }
    };
    r.m.put32(0x830D48, 0);
    for (const Case& c : cases) {
        r.screens.sounds.clear();
        // The first answer, then the second (which runs the cancel action),
        // then the cancel.
        for (const u32 answer : {0u, 1u, 2u}) {
            fresh();
            r.set(answer == 2 ? 1 : 0, answer == 1 ? 1 : 0, c.kind);
            const auto diff = r.diff();
            const u32 got = r.n.message_control_492b90(r.box);
            tg::GuestWrites want;
            const u32 next = answer == 0 ? c.first_next : c.cancel_next;
            if (next != 0) want.u32(r.box + 4, next);
            if (answer == 0) first_answer(c.kind, want);
            else cancel(c.kind, want);
            EXPECT_EQ(got, answer == 0 ? c.first : c.cancel) << c.kind << " answer " << answer;
            EXPECT_TRUE(diff.wrote(want)) << c.kind << " answer " << answer;
        }
        EXPECT_EQ(r.screens.sounds, (std::vector<u32>{64, 64, 0})) << c.kind;
    }
    // What the first answers leave behind.
    r.m.put8(0x672DF7, 0);
    r.control(0, 0, 2);
    EXPECT_EQ(r.m.u8(0x672DF7), 1);
    r.control(0, 0, 23);
    EXPECT_EQ(r.m.u32(0x8A8CAC), 1u);
    r.control(0, 0, 14);
    EXPECT_EQ(r.m.u32(0x7D68D8), 18u);
    r.control(0, 0, 0);
    EXPECT_EQ(r.m.u32(0x7D68D8), 25u);
    EXPECT_EQ(r.m.u32(kQuery + 5840), 4u);  // query answer 1
    r.control(1, 0, 0);
    EXPECT_EQ(r.m.u32(kQuery + 5840), 3u);  // query answer 0
    EXPECT_EQ(native_network_stats().faults, 0u);
}

// A kind past the table's 30 answers 0 before the session word is looked
// at: one naming no mapped object is never read for it.
TEST(LanMessageBox, AKindPastTheTableAnswersBeforeTheSessionIsRead) {
    BoxRig r;
    r.m.put32(0x7D68AC, 0x81019F60);
    for (const u32 kind : {31u, 77u, 0xFFFFFFFFu}) {
        u32 answer = 0xCDCDCDCD;
        EXPECT_NO_THROW(answer = r.control(0, 0, kind)) << kind;
        EXPECT_EQ(answer, 0u) << kind;
    }
    EXPECT_EQ(native_network_stats().faults, 0u);
}

// Kind 1 on the LAN session: the guest's identifier compared with the
// lobby's (the translation of 0x524100): equal ids keep it in the lobby
// (state 1), others leave it for the lobby list (24 with the session on).
// The ids are compared only on the LAN session, active and joined: a
// hosting one, an inactive one (22) or another session leaves as well.
TEST(LanMessageBox, KindOneComparesTheIdentifiers) {
    struct Case {
        u32 own0, own1, lobby0, lobby1;
        u32 answer, state;
        u32 session = 0x98A650;
        u8 active = 1, hosting = 0;
    };
    const Case cases[] = {{0x01010101, 0x01010101, 0x01010101, 0x01010101, 2, 1},
                          {7, 8, 7, 8, 2, 1},
                          {7, 8, 7, 9, 2, 24},
                          {6, 8, 7, 8, 2, 24},
                          {7, 8, 7, 8, 2, 24, 0x98A650, 1, 1},
                          {7, 8, 7, 8, 2, 22, 0x98A650, 0, 0},
                          {7, 8, 7, 8, 2, 24, 0x98B000, 1, 0}};
    BoxRig r;
    r.lan_session_table();
    // Another session object, of the LAN session's do-nothing routines.
    for (u32 i = 0; i < 16; i += 4) r.m.put32(0x98B000 + i, r.m.u32(0x98A650 + i));
    for (const auto& c : cases) {
        r.m.put32(0x7D68AC, c.session);
        r.m.put8(c.session + 5, c.active);
        r.m.put8(c.session + 7, c.hosting);
        r.m.put32(0x7DCBC8, c.own0);
        r.m.put32(0x7DCBCC, c.own1);
        r.m.put32(0x989328, c.lobby0);
        r.m.put32(0x98932C, c.lobby1);
        r.m.put32(0x7D68D8, 0);
        // The words a leave writes hold other values first.
        r.m.put8(0x98A5F4, 1);
        r.m.put8(0x7D68D4, 0);
        r.m.put32(0xEF00000 + 8, 0);
        r.m.put32(0x659934, 5);
        r.set(0, 0, 1);
        const auto diff = r.diff();
        EXPECT_EQ(r.n.message_control_492b90(r.box), c.answer) << c.own1 << "/" << c.lobby1 << " " << c.session << " "
                                                               << int(c.active) << int(c.hosting);
        // Equal ids: the lobby state 1 and no more. A leave: its lobby
        // state, the owner's word +8, the gate, the query's leave (on an
        // inactive session the host index cleared for the join service; on
        // an active one the session's do-nothing routine) and the next
        // message 13.
        tg::GuestWrites want;
        want.u8(0x98A5F4, 0).u32(0x7D68D8, c.state);
        if (c.state != 1) want.u32(0xEF00000 + 8, 1).u8(0x7D68D4, 1).u32(r.box + 4, 13);
        if (c.state == 22) want.u32(0x659934, 0xFFFFFFFFu);
        EXPECT_TRUE(diff.wrote(want)) << c.own1 << "/" << c.lobby1 << " " << c.session << " " << int(c.active)
                                      << int(c.hosting);
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// Each scroll writes the first line alone; up at the first line writes
// nothing.
TEST(LanMessageBox, LongTextScrolls) {
    BoxRig r;
    r.m.put8(r.box + 4898, 1);
    r.m.put32(0x65E018, 0);
    r.m.put32(0x65E014, 1);
    const auto scroll = [&](u32 input, const tg::GuestWrites& want) {
        r.set(input, 0, 24);
        const auto diff = r.diff();
        EXPECT_EQ(r.n.message_control_492b90(r.box), 0u) << input;
        EXPECT_TRUE(diff.wrote(want)) << input;
    };
    scroll(4, tg::GuestWrites().u32(0x65E018, 1));
    scroll(4, tg::GuestWrites().u32(0x65E018, 2));
    scroll(2, tg::GuestWrites().u32(0x65E018, 1));
    r.m.put32(0x65E018, 0);
    scroll(2, tg::GuestWrites());
}

// The edited name is checked by 0x48F970 (answered 0: not taken); a
// pending check that finds the answer state set closes on its close test.
TEST(LanMessageBox, NameCheck) {
    BoxRig r;
    const char* edited = "ABCDEFGHIJKLMNOPQRST";
    std::memcpy(r.m.at(0x830C20, 16, true), edited, 16);
    std::memcpy(r.m.at(0x830C10, 8, true), "own\0\0\0\0", 8);
    r.m.put8(r.box + 4896, 1);
    r.m.put32(0x65994C, 0);
    {
        // Not taken: the pending check cleared, the own name left.
        r.set(9, 0, 24);
        const auto diff = r.diff();
        EXPECT_EQ(r.n.message_control_492b90(r.box), 2u);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u8(r.box + 4896, 0)));
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.m.at(0x830C10, 4, false))), "own");
    // Outside a LAN game the box is ready to close: the hold turns it into
    // the answer state 1.
    r.m.put32(0x780258, 0);
    r.m.put8(r.box + 4896, 1);
    r.m.put8(r.box + 4897, 1);
    r.m.put32(0x65994C, 2);
    r.m.put8(0x830C00, 1);  // the LAN close flag holds it
    {
        const auto diff = r.diff();
        EXPECT_EQ(r.n.message_close_ready_492a00(r.box), 0u);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }
    r.m.put8(r.box + 4897, 0);
    {
        const auto diff = r.diff();
        EXPECT_EQ(r.n.message_close_ready_492a00(r.box), 5u);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }
    // Nothing holding it, the closing box goes back to the title: the race
    // manager's race-over state 7 and the menu record's page 8.
    r.m.put8(0x830C00, 0);
    r.m.put8(r.box + 4896, 1);
    r.m.put32(0x659944, 0);
    vp::race_set_over_state_450230(context().race.manager, 0);
    {
        // In guest memory: the LAN flags 8 and the pending check cleared
        // (the race-over state and the mode are the runtime's).
        r.set(9, 0, 24);
        const auto diff = r.diff();
        EXPECT_EQ(r.n.message_control_492b90(r.box), 2u);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(0x659944, 8).u8(r.box + 4896, 0)));
    }
    EXPECT_EQ(vp::race_over_state_450240(context().race.manager), 7u);
}

// Error codes 1 to 7 fill the buffer with their text (codes 3 and 4 with
// the current player index 0); code 6 opens page 70 and no box; code 0
// has no text. The flag is the argument word's low byte: the bytes above
// it pick nothing.
TEST(LanMessageBox, ErrorNotice) {
    BoxRig r;
    struct Case {
        u32 code;
        u32 flag;
        const char* text;
    };
    const Case cases[] = {{1, 0, "T1089"},          {2, 1, "T1131"},  {2, 0, "T620"},  {2, 0xFFFFFF00, "T620"},
                          {2, 0xFFFFFF01, "T1131"}, {3, 0, "T619"},  {4, 0, "T1078"}, {5, 0, "T1155"},
                          {7, 0, "T1145"}};
    for (const Case& c : cases) {
        r.m.put32(0x830C34, c.code);
        r.m.put32(kKind, 0);
        r.m.put32(0x65D008, 0);
        r.m.put32(0x65E010, 0);
        // The whole buffer, up to the kind word, in a pattern: the copy
        // pads the text with zeros to its end.
        std::memset(r.m.at(0x65D00C, 4096, true), 0x7F, 4096);
        const u32 ring = vp::lan::kTextRing + r.s.text_used;
        const auto diff = r.diff();
        const auto [ran, answer] = invoke(0x48FC70, 0, {c.flag});
        ASSERT_TRUE(ran) << native_network_stats().last_fault;
        EXPECT_EQ(answer, 1u);
        // The text looked up into the ring, no id, the text, kind 24, layer 10.
        std::vector<std::uint8_t> buffer(4096, 0);
        std::memcpy(buffer.data(), c.text, std::strlen(c.text));
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .text(ring, c.text)
                                   .u32(0x65D008, 0xFFFFFFFFu)
                                   .bytes(0x65D00C, buffer)
                                   .u32(kKind, 24)
                                   .u32(0x65E010, 10)))
            << c.code << " flag " << c.flag;
    }
    // Code 6 opens page 70 of the owner and no box: the buffer stays.
    r.m.put32(0x830C34, 6);
    r.m.put8(0x659951, 1);
    r.m.put32(kKind, 3);
    {
        const auto diff = r.diff();
        const auto [ran, answer] = invoke(0x48FC70, 0, {0});
        ASSERT_TRUE(ran) << native_network_stats().last_fault;
        EXPECT_EQ(answer, 0u);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u8(0x659951, 0)));
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.m.at(0x65D00C, 8, false))), "T1145");
    r.m.put32(0x830C34, 0);
    try {
        r.n.error_notice_48fc70(0);
        FAIL() << "code 0 has a text";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "network: 48FC70 error 0 has no text (the PC passes its flag as one)");
    }
}

// Box answer 0 marks the first player with the chosen id; an index outside
// the list marks nothing. Answers 8 to 10 pass 1, 0 and 2 to the query.
TEST(LanMessageBox, BoxAnswers) {
    BoxRig r;
    const u32 a = r.make_player(0, 8, "10.0.0.3", 2);
    const u32 b = r.make_player(1, 8, "10.0.0.4", 2);
    const u32 c = r.make_player(2, 12, "10.0.0.5", 2);
    r.make_session({a, b, c}, a, a, true);
    r.m.put32(0x659940, 1);
    // The leave reasons in a pattern, so that the reason's 0 shows.
    for (u32 p : {a, b, c}) r.m.put8(p + 621, 0xA5);
    {
        const auto diff = r.diff();
        r.n.box_answer_491fe0(0x830D48, 0);
        // The first with that id: a leave asked, its reason 0.
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u8(a + 620, 1).u8(a + 621, 0)));
    }
    r.m.put8(a + 620, 0);
    r.m.put32(0x659940, 3);
    {
        const auto diff = r.diff();
        r.n.box_answer_491fe0(0x830D48, 0);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }
    for (const auto& [answer, value] : {std::pair{8u, 1u}, std::pair{9u, 0u}, std::pair{10u, 2u}}) {
        query_patterns(r.m);
        const auto diff = r.diff();
        r.n.box_answer_491fe0(0x830D48, answer);
        tg::GuestWrites want;
        query_answered(want, value);
        EXPECT_TRUE(diff.wrote(want)) << answer;
    }
    // Answers 2 and 4 ask about the received entry the list's first word
    // names: its identity pair at +16 and +20, kinds 5 and 2.
    const u32 received = r.s.heap->alloc(48);
    std::memset(r.m.at(received, 48, true), 0, 48);
    r.m.put32(received + 16, 0x11);
    r.m.put32(received + 20, 0x22);
    r.m.put32(0x830D48, received);
    r.m.put32(0x830D48 + 16, 0x77);
    for (const auto& [answer, kind] : {std::pair{2u, 5u}, std::pair{4u, 2u}}) {
        query_patterns(r.m);
        const auto diff = r.diff();
        r.n.box_answer_491fe0(0x830D48, answer);
        // The request: its two words, its kind, the cleared byte and word,
        // and the event posted; the answer word stays.
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .u32(kQuery + 5816, 0x11)
                                   .u32(kQuery + 5820, 0x22)
                                   .u32(kQuery + 5840, kind)
                                   .u8(kQuery + 5837, 0)
                                   .u32(kQuery + 5852, 0)
                                   .u32(kQuery + 4, 1)))
            << answer;
    }
    // With no entry selected, answers 1, 2 and 4 ask nothing.
    r.m.put32(0x830D48, 0);
    r.m.put32(0x830D48 + 8, 0);
    query_patterns(r.m);
    for (const u32 answer : {1u, 2u, 4u}) {
        const auto diff = r.diff();
        r.n.box_answer_491fe0(0x830D48, answer);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites())) << answer;
    }
}

// A box started over the message buffer: its window's start entry (+4)
// is the window's init, as the game's data holds it.
u32 started_box(BoxRig& r, u32 kind, const std::string& text) {
    std::memcpy(r.m.at(0x65D00C, text.size() + 1, true), text.c_str(), text.size() + 1);
    r.m.put32(kKind, kind);
    r.m.put32(0x65E010, 10);
    const u32 box = r.n.message_new_441c90();
    EXPECT_NE(box, 0u);
    const u32 window_table = r.s.heap->alloc(32);
    std::memset(r.m.at(window_table, 32, true), 0, 32);
    r.m.put32(window_table + 4, 0x48C5B0);
    r.m.put32(box + 112, window_table);
    r.n.message_init_4927b0(box);
    return box;
}

// 1,023 characters open the buffer's fixed window, 1,024 the scrolling one
// at 80, 129 (480 x 222); kinds 3 and 13 open with the second answer
// selected, the others with the first.
TEST(LanMessageBox, StartByLengthAndKind) {
    BoxRig r;
    const u32 faults = native_network_stats().faults;
    r.m.putf(0x65CFF4, 100.0f);
    r.m.putf(0x65CFF8, 140.0f);
    r.m.putf(0x65CFFC, 300.0f);
    r.m.putf(0x65D000, 120.0f);
    struct Case {
        u32 length;
        u32 kind;
        bool scrolls;
        u32 rows, selection;
    };
    const Case cases[] = {
        {1023, 0, false, 2, 0}, {1024, 0, true, 2, 0}, {10, 3, false, 2, 1},  {4000, 13, true, 2, 1},
        {10, 12, false, 2, 0},  {10, 24, false, 1, 0}, {10, 29, false, 1, 0}, {10, 30, false, 1, 0},
    };
    for (const Case& c : cases) {
        r.m.put32(0x65E014, 7);
        r.m.put32(0x65E018, 7);
        const u32 box = started_box(r, c.kind, std::string(c.length, 'x'));
        const std::string what = std::to_string(c.length) + " kind " + std::to_string(c.kind);
        EXPECT_EQ(r.m.u8(box + 4898), c.scrolls ? 1 : 0) << what;
        EXPECT_EQ(r.m.f32(box + 4848), c.scrolls ? 80.0f : 100.0f) << what;
        if (c.scrolls) {
            EXPECT_EQ(r.m.f32(box + 4852), 129.0f) << what;  // a short text's window is fitted
        }
        EXPECT_EQ(r.m.u32(0x65E014), c.scrolls ? 1u : 7u) << what;
        EXPECT_EQ(r.m.u32(0x65E018), c.scrolls ? 0u : 7u) << what;
        EXPECT_EQ(r.m.i32(box + 56), static_cast<std::int32_t>(c.rows)) << what;
        EXPECT_EQ(r.m.i32(box + 52), static_cast<std::int32_t>(c.selection)) << what;
        EXPECT_EQ(r.m.u32(box + 92), 11u) << what;
    }
    EXPECT_EQ(native_network_stats().faults, faults) << native_network_stats().last_fault;
}

// The first answers of kinds 1, 3 and 20 without a session: leave (lobby
// state 22, the gate, the owner's word, the LAN menu's join; next message
// 13), back to the lobby (the profile name taken as the own name, cut at
// its 16-byte field, and the runtime's finish) and host again.
TEST(LanMessageBox, LeaveAndBackWithoutASession) {
    BoxRig r;
    r.lan_session_table();
    const u32 faults = native_network_stats().faults;
    r.m.put8(0x98A5F4, 1);
    r.m.put8(0x7D68D4, 0);
    r.m.put32(0x7D68D8, 0);
    r.m.put32(0xEF00000 + 8, 0);
    r.m.put32(0x659934, 5);
    {
        r.set(0, 0, 1);
        const auto diff = r.diff();
        EXPECT_EQ(r.n.message_control_492b90(r.box), 2u);
        // The query byte cleared, the lobby state 22, the owner's word +8,
        // the gate, the query's leave (the LAN session made current, the
        // host index cleared for the join service's second branch) and the
        // next message 13.
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .u8(0x98A5F4, 0)
                                   .u32(0x7D68D8, 22)
                                   .u32(0xEF00000 + 8, 1)
                                   .u8(0x7D68D4, 1)
                                   .u32(velora::platform::lan::kSessionWord, 0x98A650u)
                                   .u32(0x659934, 0xFFFFFFFFu)
                                   .u32(r.box + 4, 13)));
    }
    EXPECT_EQ(native_network_stats().faults, faults) << native_network_stats().last_fault;

    r.m.put32(velora::platform::lan::kSessionWord, 0);
    std::memcpy(r.m.at(0x7C23E0, 20, true), "PROFILE_NAME_OF_20__", 20);
    std::memset(r.m.at(0x830C10, 32, true), 0x7F, 32);
    r.m.put8(0x7D68D1, 0);
    {
        const u32 owner = 0xEF00000, level = r.m.u8(owner + 544);
        r.m.put8(owner + 545 + level, 0);
        r.m.put8(owner + 577 + level, 0);
        r.set(0, 0, 3);
        const auto diff = r.diff();
        EXPECT_EQ(r.n.message_control_492b90(r.box), 2u);
        // The owner's depth pair (1, 1), the profile name cut at its field
        // (nothing past it), and the runtime's finish on the network bytes.
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .u8(owner + 545 + level, 1)
                                   .u8(owner + 577 + level, 1)
                                   .text(0x830C10, "PROFILE_NAME_OF")
                                   .u8(0x7D68D1, 1)));
    }
    EXPECT_EQ(native_network_stats().faults, faults) << native_network_stats().last_fault;

    // Kind 20, host again, from a screen whose previous state is not 8:
    // lobby state 22 and the LAN menu's host service with 1 (the LAN
    // session made current, the join listener's event posted).
    r.m.put32(velora::platform::lan::kSessionWord, 0);
    r.m.put32(0x988ED8, 0);
    r.m.put32(0x7D68D8, 0);
    // The host settings record and the host listener's word +32 in a
    // pattern, so that every word the hosting writes shows.
    tg::pattern_host_open(r.m);
    {
        r.set(0, 0, 20);
        const auto diff = r.diff();
        EXPECT_EQ(r.n.message_control_492b90(r.box), 2u);
        // The lobby state 22 and the hosting.
        tg::StatedWrites w(r.m, diff);
        w.u32(0x7D68D8, 22);
        tg::host_open_writes(w, r.m);
        EXPECT_TRUE(diff.wrote(w.writes()));
    }
    EXPECT_EQ(native_network_stats().faults, faults) << native_network_stats().last_fault;
}

// Kind 3 back to the lobby with a session on: state 21 on the LAN session
// while the owner's word +536 is 3, else 19 (another state of the owner,
// or another session).
TEST(LanMessageBox, KindThreeWithASessionByTheOwnersState) {
    struct Case {
        u32 session, owner_state, state;
    };
    BoxRig r;
    r.lan_session_table();
    for (u32 i = 0; i < 16; i += 4) r.m.put32(0x98B000 + i, r.m.u32(0x98A650 + i));
    const u32 owner = 0xEF00000;
    for (const Case c : {Case{0x98A650, 3, 21}, Case{0x98A650, 2, 19}, Case{0x98B000, 3, 19}}) {
        r.m.put32(velora::platform::lan::kSessionWord, c.session);
        r.m.put8(c.session + 5, 1);
        r.m.put32(owner + 536, c.owner_state);
        r.m.put32(0x7D68D8, 0);
        // The words the way back writes hold other values first: the
        // owner's depth pair at its level, the own name, the gate.
        const u32 level = r.m.u8(owner + 544);
        r.m.put8(owner + 545 + level, 0);
        r.m.put8(owner + 577 + level, 0);
        std::memcpy(r.m.at(0x7C23E0, 8, true), "PROFILE", 8);
        std::memset(r.m.at(0x830C10, 8, true), 0x7F, 8);
        r.m.put8(0x7D68D4, 0);
        r.set(0, 0, 3);
        const auto diff = r.diff();
        EXPECT_EQ(r.n.message_control_492b90(r.box), 2u) << c.session << " " << c.owner_state;
        // The depth pair (1, 1), the profile name taken as the own name,
        // the lobby state and the gate; the session's routine +4 does
        // nothing here.
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .u8(owner + 545 + level, 1)
                                   .u8(owner + 577 + level, 1)
                                   .text(0x830C10, "PROFILE")
                                   .u32(0x7D68D8, c.state)
                                   .u8(0x7D68D4, 1)))
            << c.session << " " << c.owner_state;
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// The close test goes on to the close flag in the game variants 3 and 4,
// or with the box's byte +4897 set; any other variant without it is ready
// at once (5).
TEST(LanMessageBox, TheCloseTestByTheVariantAndTheBoxsByte) {
    struct Case {
        u32 variant;
        std::uint8_t byte;
        u32 ready;
    };
    BoxRig r;
    r.m.put8(0x830C00, 1);  // the LAN close flag holds the box where it is asked
    for (const Case c : {Case{3, 0, 0}, Case{4, 0, 0}, Case{2, 0, 5}, Case{5, 0, 5}, Case{2, 1, 0}}) {
        r.m.put32(0x780258, c.variant);
        r.m.put8(r.box + 4897, c.byte);
        // A test: it writes nothing, ready or not.
        const auto diff = r.diff();
        EXPECT_EQ(r.n.message_close_ready_492a00(r.box), c.ready) << c.variant << " " << int(c.byte);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites())) << c.variant << " " << int(c.byte);
    }
}

// Up and down scroll the text only in a long-text box: up while the first
// answer is selected, down while lines lie below; otherwise they move in
// the answers, the first line left as it is.
TEST(LanMessageBox, UpAndDownScrollOnlyALongText) {
    struct Case {
        const char* what;
        std::uint8_t long_text;
        u32 input, selection, more, first;
    };
    const Case cases[] = {
        {"up, long", 1, 2, 0, 1, 2},
        {"up, short", 0, 2, 0, 1, 3},
        {"up, long, the second answer", 1, 2, 1, 1, 3},
        {"down, long", 1, 4, 0, 1, 4},
        {"down, short", 0, 4, 0, 1, 3},
        {"down, long, nothing below", 1, 4, 0, 0, 3},
    };
    for (const Case& c : cases) {
        BoxRig r;
        r.m.put8(r.box + 4898, c.long_text);
        r.m.put32(0x65E018, 3);
        r.m.put8(0x65E014, static_cast<std::uint8_t>(c.more));
        r.set(c.input, c.selection, 24);
        const auto diff = r.diff();
        EXPECT_EQ(r.n.message_control_492b90(r.box), 0u) << c.what;
        // The first line moves; else the menu would move, which a menu
        // without items keeps where it is.
        tg::GuestWrites want;
        if (c.first != 3) want.u32(0x65E018, c.first);
        EXPECT_TRUE(diff.wrote(want)) << c.what;
    }
}

// The query service's leave with the LAN flags' bit 0 set and no current
// session has no session to report to: nothing is called or changed.
TEST(LanMessageBox, QueryLeaveWithoutASession) {
    BoxRig r;
    r.lan_session_table();
    const u32 faults = native_network_stats().faults;
    r.m.put32(velora::platform::lan::kSessionWord, 0);
    r.m.put32(0x659944, 1);
    r.m.put32(0x659934, 5);
    const auto diff = r.diff();
    const auto [ran, eax] = invoke(0x434E00, 0);
    EXPECT_TRUE(ran) << native_network_stats().last_fault;
    (void)eax;
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    EXPECT_EQ(native_network_stats().faults, faults) << native_network_stats().last_fault;
    r.m.put32(0x659944, 0);
}

// With no current session the query leave makes the game session current
// by a plain store: the lobby's listeners stay off its chain, and a game
// session not made yet (no operation table) is not called through.
TEST(LanMessageBox, QueryLeaveLeavesTheGameSessionsChainAlone) {
    for (const u32 flags : {0u, 2u}) {
        BoxRig r;
        const u32 faults = native_network_stats().faults;
        r.m.put32(velora::platform::lan::kSessionWord, 0);
        r.m.put32(0x98A650, 0);
        r.m.put32(0x98A650 + 12, 0);
        r.m.put32(0x659944, flags);
        r.m.put32(0x659934, 5);
        const auto diff = r.diff();
        EXPECT_TRUE(invoke(0x434E00, 0).first) << flags << ": " << native_network_stats().last_fault;
        // The session word and the host index alone: the chain head (+12)
        // stays 0, the join service finds no host to ask.
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .u32(velora::platform::lan::kSessionWord, 0x98A650u)
                                   .u32(0x659934, 0xFFFFFFFFu)))
            << flags;
        EXPECT_EQ(native_network_stats().faults, faults) << native_network_stats().last_fault;
        r.m.put32(0x659944, 0);
    }
}

// A message holding "%s%n" is shown as it stands: the box's window gets
// the buffer's bytes, never a format.
TEST(LanMessageBox, PercentSignsShownAsTheyStand) {
    BoxRig r;
    const char* text = "host %s%n left";
    std::memcpy(r.m.at(0x65D00C, 16, true), text, std::strlen(text) + 1);
    r.m.put32(kKind, 24);
    const u32 box = r.n.message_new_441c90();
    ASSERT_NE(box, 0u);
    EXPECT_EQ(r.m.u32(box + 8), 46u);
    // The window's operation table as the game's data holds it: its start
    // entry (+4) is the window's init.
    const u32 window_table = r.s.heap->alloc(32);
    std::memset(r.m.at(window_table, 32, true), 0, 32);
    r.m.put32(window_table + 4, 0x48C5B0);
    r.m.put32(box + 112, window_table);
    r.n.message_init_4927b0(box);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.m.at(0x65D00C, 15, false))), text);
    EXPECT_EQ(r.m.u8(box + 4898), 0);
    EXPECT_EQ(r.m.f32(box + 80), 17.0f);
    EXPECT_EQ(r.m.i32(box + 56), 1);  // kind 24: one answer
    EXPECT_EQ(native_network_stats().faults, 0u);
}

// The 17th notice drops the oldest; the timer restarts only when the ticker
// was empty or full.
TEST(LanMessageBox, NoticeTicker) {
    BoxRig r;
    const u32 t = r.s.heap->alloc(408);
    std::memset(r.m.at(t, 408, true), 0, 408);
    const u32 name = r.s.heap->alloc(32);
    std::memcpy(r.m.at(name, 32, true), "NAME_WITHOUT_A_NUL_AT_ALL_xxxxx", 32);
    // The entry's terminator byte in a pattern, so that its NUL shows.
    r.m.put8(t + 20, 0xA5);
    const std::vector<std::uint8_t> sixteen(r.m.at(name, 16, false), r.m.at(name, 16, false) + 16);
    // One entry's writes: its id, its 16 name bytes and its NUL; the widths
    // (of the name, cut at 16, and of the head entry's text, looked up into
    // the text ring) measured as the ticker's own drawing measures them.
    const auto entry_writes = [&](tg::GuestWrites& w, u32 entry, u32 id) {
        w.u32(entry, id).bytes(entry + 4, sixteen).u8(entry + 20, 0);
        w.u32(t + 396, vp::lan::text_width_42c370(r.n, entry + 4));
    };
    {
        const u32 ring = vp::lan::kTextRing + r.s.text_used;
        const auto diff = r.diff();
        r.n.message_459aa0(t, 972, name);
        tg::GuestWrites want;
        entry_writes(want, t, 972);
        // The first entry: the tail on, the timer started, the count 1.
        want.text(ring, "T972").u32(t + 400, vp::lan::text_width_42c370(r.n, ring));
        want.u32(t + 388, 1).u32(t + 392, 240).u32(t + 404, 1);
        EXPECT_TRUE(diff.wrote(want));
    }
    EXPECT_GT(r.m.u32(t + 396), 0u);
    r.m.put32(t + 392, 100);
    for (u32 i = 1; i < 16; ++i) r.n.message_459aa0(t, 1153, name);
    EXPECT_EQ(r.m.u32(t + 404), 16u);
    EXPECT_EQ(r.m.u32(t + 392), 100u);
    {
        // The 17th: the oldest dropped (the head on, the timer restarted,
        // the count 15 and then 16 again), the new entry over it at the
        // tail 0 (its old bytes a pattern, so that each write shows) and
        // the tail on; the head entry's text now the second's.
        std::memset(r.m.at(t, 24, true), 0xA5, 24);
        r.m.put32(t + 396, 0);  // the same name's width, written again
        const u32 ring = vp::lan::kTextRing + r.s.text_used;
        const auto diff = r.diff();
        r.n.message_459aa0(t, 972, name);
        tg::GuestWrites want;
        entry_writes(want, t, 972);
        want.text(ring, "T1153").u32(t + 400, vp::lan::text_width_42c370(r.n, ring));
        want.u32(t + 384, 1).u32(t + 388, 1).u32(t + 392, 240);
        EXPECT_TRUE(diff.wrote(want));
    }
    EXPECT_EQ(r.m.u32(t + 404), 16u);
    // The head's text is measured: a fresh ticker's first notice without a
    // text is a fault.
    std::memset(r.m.at(t, 408, true), 0, 408);
    EXPECT_THROW(r.n.message_459aa0(t, 5000, name), std::runtime_error);
}

}  // namespace

// The LAN screens' widgets, base, settings and the host's new race: one
// table of cases through the native rows of the network module, through the
// translations in a child whose VLR_NET_TR lists the table's addresses, and
// through the fixture; and the routines whose callees only the fixture
// stands in, each case checked by the calls it makes.
#include <bit>
#include <cstdio>
#include <cstring>
#include <set>

#include "../../lan/lan_rig.h"
#include "net_screens_fixture.h"
#include "frontend/frontend_choice_list.h"
#include "frontend/frontend_list.h"
#include "frontend/frontend_text.h"
#include "frontend/frontend_text_widget.h"
#include "support/network_twin_cases.h"
#include "tests/frontend/widget_fixture.h"
#include <optional>

#include "lan_twins_module.h"
#include "support/guest_ranges.h"

namespace velora::test::lan_host_screens_tests {
namespace {

using test_support::twin;
using test_support::TwinBytes;
using test_support::TwinCase;

constexpr std::uint32_t kSession = 0x7D68AC, kGeneration = 0x7D68A4, kStartVersion = 0x7D688C;
constexpr std::uint32_t kRaceRecords = 0x7D68E0, kPlayerRecord0 = 0x7D6958;
constexpr std::uint32_t kSettings = 0x65A7A4, kCourseList = 0x84B800, kCourseCount = 0x84B878;
constexpr std::uint32_t kCarList = 0x84B880, kCarCount = 0x84B8F8;

std::uint32_t fbits(float v) { return std::bit_cast<std::uint32_t>(v); }

// A session at twin(0x200) hosting (or not) `players` players whose records
// at twin(0x300 + 16 i) begin with the ids 0x101, 0x102, ...
std::vector<TwinBytes> session_of(std::uint32_t players, bool hosting) {
    std::vector<TwinBytes> v;
    v.push_back(TwinBytes::words(kSession, {twin(0x200)}));
    v.push_back(TwinBytes::raw(twin(0x207), {static_cast<std::uint8_t>(hosting ? 1 : 0)}));
    v.push_back(TwinBytes::words(twin(0x214), {players}));
    for (std::uint32_t i = 0; i < 10; ++i) {
        v.push_back(TwinBytes::words(twin(0x218 + 4 * i), {twin(0x300 + 16 * i)}));
        v.push_back(TwinBytes::words(twin(0x300 + 16 * i), {0x101 + i}));
    }
    v.push_back(TwinBytes::raw(twin(0x264), {0x77}));
    v.push_back(TwinBytes::words(twin(0x26C), {0x4321}));
    v.push_back(TwinBytes::words(kGeneration, {41}));
    v.push_back(TwinBytes::words(kStartVersion, {0}));
    // The race records and the first player record marked, to see which
    // are reset and that none past the sixth is.
    v.push_back(TwinBytes::raw(kRaceRecords, std::vector<std::uint8_t>(120, 0xAB)));
    v.push_back(TwinBytes::raw(kPlayerRecord0, std::vector<std::uint8_t>(24, 0xCD)));
    return v;
}
// A reset record: both owner codes the id, two values -1, the byte +0x0C
// and the word +0x10 cleared (the bytes +0x0D to +0x0F stay).
TwinBytes record_reset(std::uint32_t i) {
    const std::uint8_t lo = static_cast<std::uint8_t>(0x101 + i), hi = 0x01;
    return TwinBytes::raw(kRaceRecords + 20 * i, {lo, hi, lo, hi, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,
                                                  0xAB, 0xAB, 0xAB, 0, 0, 0, 0});
}
TwinBytes record_kept(std::uint32_t i) { return TwinBytes::raw(kRaceRecords + 20 * i, std::vector<std::uint8_t>(20, 0xAB)); }

TwinCase new_race(const char* name, std::uint32_t players, bool hosting) {
    TwinCase c{name, 0x4F50D0, 0, {}, session_of(players, hosting), {}};
    // The count is a signed word: one above six counts six, one below zero
    // is kept as it is and resets no record.
    const std::int32_t count = static_cast<std::int32_t>(players);
    const std::uint32_t in_use = count > 6 ? 6u : static_cast<std::uint32_t>(count);
    const std::uint32_t reset = !hosting || count < 0 ? 0 : in_use;
    for (std::uint32_t i = 0; i < 6; ++i) c.expected.push_back(i < reset ? record_reset(i) : record_kept(i));
    c.expected.push_back(TwinBytes::raw(kPlayerRecord0, std::vector<std::uint8_t>(24, 0xCD)));
    if (hosting) {
        c.expected.push_back(TwinBytes::words(twin(0x260), {in_use}));
        c.expected.push_back(TwinBytes::raw(twin(0x264), {0}));
        c.expected.push_back(TwinBytes::words(kGeneration, {42}));
        c.expected.push_back(TwinBytes::words(kStartVersion, {0x4321}));
    } else {
        c.expected.push_back(TwinBytes::raw(twin(0x264), {0x77}));
        c.expected.push_back(TwinBytes::words(kGeneration, {41}));
    }
    return c;
}

// Setting bytes 0x65A7A8.. (lines 0 to 4 and the limit) and the session.
std::vector<TwinBytes> settings(std::vector<std::uint8_t> record_4_to_13, std::uint32_t players) {
    std::vector<TwinBytes> v;
    v.push_back(TwinBytes::raw(kSettings + 4, std::move(record_4_to_13)));
    if (players == 0xFFFFFFFF) {
        v.push_back(TwinBytes::words(kSession, {0}));
    } else {
        v.push_back(TwinBytes::words(kSession, {twin(0x200)}));
        v.push_back(TwinBytes::words(twin(0x214), {players}));
    }
    return v;
}

const std::vector<TwinCase>& cases() {
    static const std::vector<TwinCase> all = [] {
        std::vector<TwinCase> v;
        // Label and image widget.
        {
            TwinCase c{"a label constructed over old bytes", 0x4EDC80, twin(0x100), {}, {}, {}};
            c.placed.push_back(TwinBytes::raw(twin(0x100), std::vector<std::uint8_t>(0x8C, 0x5A)));
            std::vector<std::uint8_t> want(0x88, 0);
            want[0x14] = 0x80, want[0x15] = 0x02;
            c.expected.push_back(TwinBytes::raw(twin(0x100), want));
            c.expected.push_back(TwinBytes::words(twin(0x188), {0xFFFFFFFF}));
            c.popped = 0;
            v.push_back(c);
        }
        {
            TwinCase c{"a label's colour", 0x4EDDA0, twin(0x100), {0x80112233}, {}, {}};
            c.expected.push_back(TwinBytes::words(twin(0x188), {0x80112233}));
            c.result = 0x80112233, c.mask = 0xFFFFFFFF, c.popped = 4;
            v.push_back(c);
        }
        {
            TwinCase c{"a label's layer", 0x4F1CE0, twin(0x100), {4}, {}, {}};
            c.expected.push_back(TwinBytes::words(twin(0x100), {4}));
            c.result = 4, c.mask = 0xFFFFFFFF, c.popped = 4;
            v.push_back(c);
        }
        {
            TwinCase c{"an image widget placed at (228, -10.7)",
                       0x51BF50,
                       twin(0x400),
                       {0x00050007, 4, 0, fbits(228.0f), fbits(-10.7f), 0xFFFFFFFF},
                       {TwinBytes::raw(twin(0x400), std::vector<std::uint8_t>(0x3C, 0x77))},
                       {}};
            c.expected.push_back(TwinBytes::words(
                twin(0x400), {fbits(228.0f), fbits(-10.7f), 0, fbits(228.0f), fbits(-10.7f), 0, 0x77777777, 0x77777777,
                              0x77777777}));
            c.expected.push_back(TwinBytes::raw(twin(0x424), {0}));
            c.expected.push_back(TwinBytes::words(twin(0x428), {0x00050007, 0xFFFFFFFF, 4, 0}));
            c.popped = 24;
            v.push_back(c);
        }
        // New race.
        v.push_back(new_race("a new race of three players", 3, true));
        v.push_back(new_race("a new race of six players", 6, true));
        v.push_back(new_race("a new race of seven players resets six", 7, true));
        v.push_back(new_race("a new race without players still counts", 0, true));
        v.push_back(new_race("a new race over a player count below zero keeps it", 0xFFFFFFFFu, true));
        v.push_back(new_race("a new race over the lowest player count keeps it", 0x80000000u, true));
        v.push_back(new_race("a guest starts no race", 3, false));
        {
            TwinCase c{"no session, no new race", 0x4F50D0, 0, {}, {}, {}};
            c.placed.push_back(TwinBytes::words(kSession, {0}));
            c.placed.push_back(TwinBytes::words(kGeneration, {41}));
            c.expected.push_back(TwinBytes::words(kGeneration, {41}));
            v.push_back(c);
        }
        // The can-start test: 502 below two players (and without a
        // session), 500 when another player races, 501 when one joins,
        // else a new race; the local player's own state is not looked at.
        {
            struct Start {
                const char* name;
                std::int32_t players;  // -1: no session
                std::vector<std::uint32_t> states;
                std::uint32_t refusal, result;
            };
            for (const Start& t : std::vector<Start>{
                     {"start refused without a session", -1, {}, 502, 0},
                     {"start refused for one player", 1, {0}, 502, 0},
                     {"start refused while a player joins", 3, {0, 0, 2}, 501, 0},
                     {"start refused while a player races", 3, {0, 5, 2}, 500, 0},
                     {"state 0xFFFFFFFF marks nothing", 2, {0, 0xFFFFFFFF}, 0x1234, 1},
                     {"the local player's own state is not looked at", 2, {4, 1}, 0x1234, 1},
                     {"state 7 marks nothing", 3, {0, 7, 1}, 0x1234, 1},
                 }) {
                TwinCase c{t.name, 0x4C74C0, 0, {}, {}, {}};
                if (t.players < 0) {
                    c.placed.push_back(TwinBytes::words(kSession, {0}));
                } else {
                    c.placed = session_of(static_cast<std::uint32_t>(t.players), true);
                    c.placed.push_back(TwinBytes::words(twin(0x258), {twin(0x300)}));  // the local player: entry 0
                    for (std::uint32_t i = 0; i < t.states.size(); ++i)
                        c.placed.push_back(TwinBytes::words(twin(0x308 + 16 * i), {t.states[i]}));
                }
                c.placed.push_back(TwinBytes::words(0x68DC70, {0x1234}));
                c.placed.push_back(TwinBytes::words(kGeneration, {41}));
                c.expected.push_back(TwinBytes::words(0x68DC70, {t.refusal}));
                if (t.result == 1) {
                    // A start that may go on starts the new race, as its own
                    // cases above state it.
                    for (const TwinBytes& b : new_race(t.name, static_cast<std::uint32_t>(t.players), true).expected)
                        c.expected.push_back(b);
                } else {
                    c.expected.push_back(TwinBytes::words(kGeneration, {41}));
                }
                c.result = t.result, c.mask = 0xFFFFFFFF;
                v.push_back(c);
            }
        }
        // Setting texts: category 7 keeps line 1's word; lines 5 and 6 are
        // the words themselves.
        for (const auto& [line, words, want] :
             std::vector<std::tuple<std::uint32_t, std::vector<std::uint32_t>, std::uint32_t>>{
                 {0, {2, 0, 0, 0, 0, 0, 0}, 101},
                 {1, {1, 19, 0, 0, 0, 0, 0}, 127},
                 {1, {3, 2, 0, 0, 0, 0, 0}, 197},
                 {1, {7, 5, 0, 0, 0, 0, 0}, 5},
                 {1, {0xFFFFFFFE, 5, 0, 0, 0, 0, 0}, 5},
                 {2, {0, 0, 1, 0, 0, 0, 0}, 212},
                 {3, {0, 0, 0, 2, 0, 0, 0}, 216},
                 {4, {0, 0, 0, 0, 3, 0, 0}, 223},
                 {5, {0, 0, 0, 0, 0, 6, 9}, 6},
                 {6, {0, 0, 0, 0, 0, 6, 9}, 9},
             }) {
            static std::set<std::string> names;
            char name[64];
            std::snprintf(name, sizeof name, "setting text of line %u: %u", line, want);
            TwinCase c{names.insert(name).first->c_str(), 0x4EDE20, twin(0x000), {line}, {}, {}};
            TwinBytes w = TwinBytes::words(twin(0x4AC), {});
            for (std::uint32_t x : words)
                for (int i = 0; i < 4; ++i) w.bytes.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
            c.placed.push_back(w);
            c.result = want, c.mask = 0xFFFFFFFF, c.popped = 4;
            v.push_back(c);
        }
        // The settings poll: 0xFF is -1, 0xFE equals the not-loaded -2, and
        // the session's count alone raises the flag.
        {
            TwinCase c{"settings poll: selectors 0, 1, 4 and 0xFF copied", 0x4EDF00, twin(0x000), {}, {}, {}};
            c.placed = settings({0, 1, 0, 0, 4, 0, 0, 0xFF, 0, 3}, 0xFFFFFFFF);
            c.placed.push_back(TwinBytes::words(twin(0x4AC), {0xFFFFFFFE, 0xFFFFFFFE, 0xFFFFFFFE, 0xFFFFFFFE,
                                                              0xFFFFFFFE, 0xFFFFFFFE, 0xFFFFFFFE}));
            c.expected.push_back(TwinBytes::words(twin(0x4AC), {0, 1, 4, 0, 0xFFFFFFFF, 3, 0xFFFFFFFE}));
            c.expected.push_back(TwinBytes::raw(twin(0x34), {1}));
            c.result = 1, c.mask = 0xFF;
            v.push_back(c);
        }
        {
            TwinCase c{"settings poll: 0xFE is no change", 0x4EDF00, twin(0x000), {}, {}, {}};
            c.placed = settings({0xFE, 0xFE, 0, 0, 0xFE, 0xFE, 0, 0xFE, 0, 0xFE}, 0xFFFFFFFF);
            c.placed.push_back(TwinBytes::words(twin(0x4AC), {0xFFFFFFFE, 0xFFFFFFFE, 0xFFFFFFFE, 0xFFFFFFFE,
                                                              0xFFFFFFFE, 0xFFFFFFFE}));
            c.placed.push_back(TwinBytes::raw(twin(0x34), {1}));
            c.expected.push_back(TwinBytes::raw(twin(0x34), {0}));
            c.result = 0, c.mask = 0xFF;
            v.push_back(c);
        }
        {
            TwinCase c{"settings poll: only the session's count changed", 0x4EDF00, twin(0x000), {}, {}, {}};
            c.placed = settings({1, 2, 0, 0, 3, 0, 0, 0, 0, 6}, 4);
            c.placed.push_back(TwinBytes::words(twin(0x4AC), {1, 2, 3, 0, 0, 6}));
            c.placed.push_back(TwinBytes::words(twin(0x568), {3}));
            c.expected.push_back(TwinBytes::words(twin(0x568), {4}));
            c.expected.push_back(TwinBytes::raw(twin(0x34), {1}));
            c.result = 1, c.mask = 0xFF;
            v.push_back(c);
        }
        // The course rule and the course list (the selectors that need no
        // course groups).
        {
            // Bits 1 (course 16), 3 (19), 4 (0) and 29 (20) set.
            const std::uint32_t bits = (1u << 1) | (1u << 3) | (1u << 4) | (1u << 29);
            for (const auto& [selector, course, want] : std::vector<std::tuple<std::uint8_t, std::uint32_t, std::uint32_t>>{
                     {0, 1, 1}, {0, 4, 1}, {0, 0, 1}, {0, 2, 0}, {0, 30, 0}, {0, 0xFFFFFFFF, 0},
                     {4, 1, 0}, {4, 4, 0}, {4, 0, 0}, {4, 16, 1}, {4, 19, 1}, {4, 17, 0}}) {
                static std::set<std::string> names;
                char name[64];
                std::snprintf(name, sizeof name, "course %d under selector %u: %u", static_cast<int>(course), selector,
                              want);
                TwinCase c{names.insert(name).first->c_str(), 0x4EE390, 0, {course}, {}, {}};
                c.placed.push_back(TwinBytes::raw(kSettings + 7, {selector, 0}));
                c.placed.push_back(TwinBytes::words(kSettings + 16, {bits}));
                c.result = want, c.mask = 0xFF;
                v.push_back(c);
            }
            TwinCase c{"the course list under selector 0", 0x4EE720, 0, {}, {}, {}};
            c.placed.push_back(TwinBytes::raw(kSettings + 7, {0, 0}));
            c.placed.push_back(TwinBytes::words(kSettings + 16, {bits}));
            c.placed.push_back(TwinBytes::words(kCourseList, {99, 99, 99, 99, 99, 99, 99}));
            c.expected.push_back(TwinBytes::words(kCourseList, {0, 1, 4, 16, 19, 20, 99}));
            c.expected.push_back(TwinBytes::words(kCourseCount, {6}));
            v.push_back(c);
            TwinCase fixed{"the course list in its fixed form", 0x4EE720, 0, {}, {}, {}};
            fixed.placed.push_back(TwinBytes::raw(kSettings + 7, {4, 1}));
            fixed.placed.push_back(TwinBytes::words(kSettings + 16, {0}));
            fixed.expected.push_back(TwinBytes::words(kCourseList, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
            fixed.expected.push_back(TwinBytes::words(kCourseCount, {10}));
            v.push_back(fixed);
        }
        // Rows the screens' differential target found the two bodies
        // answering otherwise: both now answer each alike.
        {
            TwinCase c{"a label's construction answers the label", 0x4EDC80, twin(0x100), {}, {}, {}};
            c.placed.push_back(TwinBytes::raw(twin(0x100), std::vector<std::uint8_t>(0x8C, 0x5A)));
            // Cleared: every word 0 but the width 640 at +20 and the colour
            // word -1 at +136.
            std::vector<std::uint8_t> cleared(0x88, 0);
            cleared[0x14] = 0x80, cleared[0x15] = 0x02;
            c.expected.push_back(TwinBytes::raw(twin(0x100), cleared));
            c.expected.push_back(TwinBytes::words(twin(0x188), {0xFFFFFFFF}));
            c.result = twin(0x100), c.mask = 0xFFFFFFFF;
            v.push_back(c);
        }
        {
            TwinCase c{"a pop answers the word above the old top", 0x440D70, 0, {}, {}, {}};
            c.placed.push_back(TwinBytes::words(0x7B1194, {0x11, 0x22, 0x33, 0x44, 0x55, 0, 0, 0, 0, 0, 0, 2}));
            c.expected.push_back(TwinBytes::words(0x7B11C0, {1}));
            c.result = 0x33, c.mask = 0xFFFFFFFF;
            v.push_back(c);
            TwinCase empty{"a pop of an empty stack wraps the count", 0x440D70, 0, {}, {}, {}};
            empty.placed.push_back(TwinBytes::words(0x7B1194, {0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
            empty.expected.push_back(TwinBytes::words(0x7B11C0, {0xFFFFFFFF}));
            empty.result = 0x11, empty.mask = 0xFFFFFFFF;
            v.push_back(empty);
        }
        {
            TwinCase c{"a menu's construction keeps the bytes between its fields", 0x4ED950, twin(0x100), {}, {}, {}};
            c.placed.push_back(TwinBytes::raw(twin(0x100), std::vector<std::uint8_t>(60, 0xA9)));
            // Empty: selection -1, no items, the default row height, draw
            // layer 12.
            c.expected.push_back(TwinBytes::words(twin(0x100), {0xFFFFFFFF, 0, 0, 0}));
            c.expected.push_back(TwinBytes::raw(twin(0x100 + 16), {1, 0, 0, 0, 0, 0, 0xA9, 0xA9}));
            c.expected.push_back(TwinBytes::words(twin(0x100 + 24), {0, fbits(16.0f), 0, 0, 12, 0}));
            c.expected.push_back(TwinBytes::raw(twin(0x100 + 48), {0, 0xA9, 0xA9, 0xA9, 0, 0, 0, 0}));
            c.expected.push_back(TwinBytes::words(twin(0x100 + 56), {0}));
            c.result = twin(0x100), c.mask = 0xFFFFFFFF;
            v.push_back(c);
        }
        return v;
    }();
    return all;
}

std::string addresses() {
    std::set<std::uint32_t> seen;
    std::string out;
    for (const TwinCase& c : cases())
        if (seen.insert(c.routine).second) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%s%X", out.empty() ? "" : ",", c.routine);
            out += hex;
        }
    return out;
}

std::vector<std::string> run_on_module(bool translated) { return run_twins_on_module(cases(), translated); }

TEST(LanHostScreensTwins, TheNativeRowsAnswerTheTable) {
    for (const std::string& f : run_on_module(false)) ADD_FAILURE() << f;
}

TEST(LanHostScreensChild, TheTranslationsAnswerTheTable) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    for (const std::string& f : run_on_module(true)) ADD_FAILURE() << f;
}

TEST(LanHostScreensTwins, TheTranslationsAnswerTheTableInAChild) {
    const auto r = lan_test::child("LanHostScreensChild.TheTranslationsAnswerTheTable", {"VLR_NET_TR=" + addresses()});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// A setting byte another copy sent that names no text of the installation:
// the label refresh, native or translated, gives that label the empty text
// and raises no fault; the labels whose texts exist show them.
void refresh_naming_no_text() {
    platform::lan::State& s = lan_test::started();
    static platform::FrontendFontPack fonts = widget_fixture::font_pack();
    static platform::FrontendTextTable texts = [] {
        std::vector<std::uint8_t> file(8 + 4 * 301, 0);
        for (std::uint32_t i = 0; i < 300; ++i) {
            const std::uint32_t at = static_cast<std::uint32_t>(file.size());
            std::memcpy(file.data() + 8 + 4 * i, &at, 4);
            for (char ch : "T" + std::to_string(i)) file.push_back(static_cast<std::uint8_t>(ch)), file.push_back(0);
            file.push_back(0), file.push_back(0);
        }
        platform::FrontendTextTable t;
        t.parse(file.data(), file.size());
        return t;
    }();
    lan_test::context().frontend.font_pack = &fonts;
    lan_test::context().session.text_table = &texts;
    platform::PcRaceMemory& m = s.memory;
    const std::uint32_t screen = s.heap->alloc(0x2000), vtable = s.heap->alloc(64);
    for (std::uint32_t i = 0; i < 0x2000; ++i) m.put8(screen + i, 0);
    m.put32(screen, vtable);
    m.put32(vtable + 0x20, 0x4EDF00);
    const std::uint8_t record[10] = {7, 90, 0, 0, 40, 0x7F, 0, 0x7E, 0, 2};
    for (std::uint32_t i = 0; i < 10; ++i) m.put8(0x65A7A8 + i, record[i]);
    m.put32(0x7D68AC, 0);
    for (std::uint32_t i = 0; i < 7; ++i) {
        m.put32(screen + 0x4AC + 4 * i, 0xFFFFFFFE);
        m.put8(screen + 0xD8 + 140 * i + 0x24, 'x');
    }
    std::uint32_t out = 0;
    EXPECT_EQ(platform::native_network_invoke(lan_test::context(), 0x4EDFC0, screen, nullptr, 0, out), 1u)
        << platform::native_network_stats().last_fault;
    auto text = [&](std::uint32_t i) {
        std::string t;
        for (std::uint32_t a = screen + 0xD8 + 140 * i + 0x24; m.u8(a) != 0; ++a) t.push_back(static_cast<char>(m.u8(a)));
        return t;
    };
    // Line 0: 99 + 7; line 1: category 7 keeps 90; line 2: 211 + 40; lines
    // 3 and 4: 214 + 0x7F and 220 + 0x7E, past the table.
    EXPECT_EQ(text(0), "T106");
    EXPECT_EQ(text(1), "T90");
    EXPECT_EQ(text(2), "T251");
    EXPECT_EQ(text(3), "");
    EXPECT_EQ(text(4), "");
    EXPECT_EQ(text(5), "2");
    EXPECT_EQ(platform::native_network_stats().faults, 0u) << platform::native_network_stats().last_fault;
    lan_test::context().frontend.font_pack = nullptr;
    lan_test::context().session.text_table = nullptr;
}

TEST(LanHostScreensTwins, ARefreshOfSettingsNamingNoTextShowsEmptyLabels) { refresh_naming_no_text(); }

TEST(LanHostScreensChild, ARefreshOfSettingsNamingNoTextShowsEmptyLabels) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    refresh_naming_no_text();
}

TEST(LanHostScreensTwins, ATranslatedRefreshOfSettingsNamingNoTextShowsEmptyLabels) {
    const auto r = lan_test::child("LanHostScreensChild.ARefreshOfSettingsNamingNoTextShowsEmptyLabels",
                                   {"VLR_NET_TR=4edfc0,4edf00,4ede20"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// A host list's and a menu's destruction over a chain bent off the module's
// memory or back onto itself: refused, natively and as the translations,
// with nothing released (the rows and the records as they were, no heap
// block given back); unbent, the same chain goes whole, whatever the
// list's count says.
struct BentChain {
    const char* name;
    bool menu;
    bool loop;  // the last row's link back to the first, else a wild link
};
constexpr BentChain kBentChains[] = {
    {"a host list whose last link is wild", false, false},
    {"a host list whose chain loops", false, true},
    {"a menu whose last link is wild", true, false},
    {"a menu whose chain loops", true, true},
};

void bent_chains_release_nothing() {
    namespace cl = platform::choice_list;
    namespace ci = platform::choice_item;
    namespace fl = platform::frontend_list;
    namespace li = platform::list_item;
    platform::lan::State& s = lan_test::started();
    static platform::FrontendFontPack fonts = widget_fixture::font_pack();
    lan_test::context().frontend.font_pack = &fonts;
    platform::PcRaceMemory& m = s.memory;
    auto invoke = [&](std::uint32_t routine, std::uint32_t self, std::vector<std::uint32_t> args) {
        std::uint32_t out = 0;
        return platform::native_network_invoke(lan_test::context(), routine, self, args.data(), args.size(), out);
    };
    auto text = [&](const std::string& t) {
        const std::uint32_t at = s.heap->alloc(static_cast<std::uint32_t>(t.size()) + 1);
        for (std::size_t i = 0; i <= t.size(); ++i) m.put8(at + static_cast<std::uint32_t>(i), i < t.size() ? t[i] : 0);
        return at;
    };
    for (const BentChain& b : kBentChains) {
        SCOPED_TRACE(b.name);
        const std::uint32_t size = b.menu ? fl::kSize : cl::kSize, row_size = b.menu ? li::kSize : ci::kSize;
        const std::uint32_t first_at = b.menu ? fl::kFirst : cl::kFirst, next_at = b.menu ? li::kNext : ci::kNext;
        const std::uint32_t destroy = b.menu ? 0x4EDAB0 : 0x48E490;
        const std::uint32_t list = s.heap->alloc(size);
        for (std::uint32_t i = 0; i < size; ++i) m.put8(list + i, 0);
        if (b.menu) {
            ASSERT_EQ(invoke(0x4ED950, list, {}), 1u);
            ASSERT_EQ(invoke(0x4ECFB0, list, {0, fbits(200.0f), 1, 1, 3}), 1u);
            for (std::uint32_t i = 0; i < 3; ++i) ASSERT_EQ(invoke(0x4ED160, list, {text("Row"), 0}), 1u);
        } else {
            const std::uint32_t format = s.heap->alloc(platform::text_format::kSize);
            ASSERT_EQ(invoke(0x48E310, list, {}), 1u);
            ASSERT_EQ(invoke(0x48D570, format, {}), 1u);
            ASSERT_EQ(invoke(0x48D970, list, {0, 1, 0xFFFFFFFF, 0xFFFFFFFF, 1, 3, format, 1}), 1u);
            for (std::uint32_t i = 0; i < 3; ++i) ASSERT_EQ(invoke(0x48DB30, list, {text("Host")}), 1u);
        }
        std::vector<std::uint32_t> rows;
        for (std::uint32_t row = m.u32(list + first_at); row != 0; row = m.u32(row + next_at)) rows.push_back(row);
        ASSERT_EQ(rows.size(), 3u);
        m.put32(rows.back() + next_at, b.loop ? rows.front() : 0x2A);
        auto bytes = [&] {
            std::vector<std::uint8_t> v;
            for (std::uint32_t i = 0; i < size; ++i) v.push_back(m.u8(list + i));
            for (const std::uint32_t row : rows)
                for (std::uint32_t i = 0; i < row_size; ++i) v.push_back(m.u8(row + i));
            return v;
        };
        const std::vector<std::uint8_t> before = bytes();
        const std::size_t blocks = s.heap->allocated().size();
        {
            // Refused before anything is written, anywhere.
            const auto diff = test_support::GuestDiff::writable(m);
            EXPECT_EQ(invoke(destroy, list, {}), 0u);
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        }
        EXPECT_TRUE(bytes() == before);
        EXPECT_EQ(s.heap->allocated().size(), blocks);
        s.stats.faults = 0;
        // Unbent, with a count below 0: the chain goes, not the count.
        m.put32(rows.back() + next_at, 0);
        m.put32(list + (b.menu ? fl::kCount : cl::kCount), 0xE9000005);
        EXPECT_EQ(invoke(destroy, list, {}), 1u) << platform::native_network_stats().last_fault;
        EXPECT_EQ(m.u32(list + first_at), 0u);
        EXPECT_EQ(s.heap->allocated().size(), blocks - 3);
    }
    EXPECT_EQ(platform::native_network_stats().faults, 0u) << platform::native_network_stats().last_fault;
    lan_test::context().frontend.font_pack = nullptr;
}

TEST(LanHostScreensTwins, ABentChainIsDestroyedWholeOrNotAtAll) { bent_chains_release_nothing(); }

TEST(LanHostScreensChild, ABentChainIsDestroyedWholeOrNotAtAll) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    bent_chains_release_nothing();
}

TEST(LanHostScreensTwins, ATranslatedBentChainIsDestroyedWholeOrNotAtAll) {
    const auto r = lan_test::child("LanHostScreensChild.ABentChainIsDestroyedWholeOrNotAtAll",
                                   {"VLR_NET_TR=4edab0,48e490"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// The fixture's screens and globals; every outside callee a routine here
// reaches is stood in and recorded.
class LanHostScreensTest : public NetScreensTest, public ::testing::WithParamInterface<NetSet> {
protected:
    LanHostScreensTest() : NetScreensTest(GetParam()) {}
protected:
    void SetUp() override {
        NetScreensTest::SetUp();
        f.block(0x7D6800, 0x1000);   // session word, start generation, race and player records
        f.block(0x65A7A0, 0x40);     // the race settings record
        f.block(0x84B800, 0x100);    // course and car lists
        f.block(0x7C24A0, 0x20);     // music level
        f.block(0x655B50, 0x10);     // course and car bytes
        f.block(0x830360, 0x20);     // second-half flag and on/off option
        f.block(0x84B390, 0x10);     // the LAN race option words
        f.block(0x68DC60, 0x20);     // the start prompt's message
        f.block(0x7B1194, 0x30);     // the allocation-state stack
        f.image32(0x6280EC, {bits(0.5f)});
        f.image32(0x62813C, {bits(0.25f)});
        f.image32(0x6A3320, {228, static_cast<std::uint32_t>(-17), 300});
        f.image32(0x5C1C44, {bits(17.5f)});
        f.image32(0x5B018C, {bits(16.0f)});  // a menu's row step
        f.image32(0x6281CC, {bits(101.25f)});
        f.image(0x6255D5, {'-', 0});
        f.image(0x5C9828, {'%', 'd', '/', '%', 'd', 0});
        f.image(0x5C2130, {'%', 'd', 0});
        f.image32(0x5E3104, std::vector<std::uint32_t>(30, 0));
    }
    // Stand-ins that record {address, ecx, first word} for every callee of
    // a base routine.
    void watch_all(std::initializer_list<std::uint32_t> zero_pops, std::uint32_t answer = 0) {
        for (std::uint32_t a : zero_pops) watch(a, answer);
    }
    // A plain routine with stack words: its first word recorded, ecx not
    // (it holds whatever the caller left there).
    void watch_pops(std::uint32_t address, std::uint32_t pops, std::uint32_t answer = 0) {
        f.stand_in(address, pops, [this, answer](TranslatedFixture&, const PcRaceCall& c) {
            seen.push_back({c.address, 0, c.args[0]});
            return answer;
        });
    }
};

INSTANTIATE_TEST_SUITE_P(Sets, LanHostScreensTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);

TEST_P(LanHostScreensTest, TheTableThroughTheFixture) {
    for (const TwinCase& c : cases()) {
        for (std::uint32_t i = 0; i < test_support::kTwinScratchSize; ++i) f.put8(kScreensRecords + i, 0);
        std::vector<std::string> faults;
        TranslatedFixture::Result result;
        test_support::GuestWrites writes;
        std::optional<test_support::GuestDiff> diff;
        auto call = [&](std::uint32_t routine, std::uint32_t self, const std::vector<std::uint32_t>& args, std::uint32_t& out) {
            test_support::twin_changed_writes(c.expected, kScreensRecords, f.memory, writes);
            diff.emplace(test_support::GuestDiff::writable(f.memory));
            result = f.run(routine, self, args);
            out = result.eax;
            return true;
        };
        test_support::run_twin_case(c, kScreensRecords, f.memory, call, true, faults);
        // The call's whole guest difference: the case's expected bytes that
        // differ from what it placed, and nothing else anywhere.
        if (diff) {
            EXPECT_TRUE(diff->wrote(writes)) << c.name;
        }
        for (const std::string& text : faults) ADD_FAILURE() << text;
        EXPECT_EQ(result.removed, c.popped) << c.name;
    }
}

// The setting text's EDX: the base added, 0 where there is none.
TEST_P(LanHostScreensTest, SettingTextAnswersItsBaseInEdx) {
    const std::uint32_t screen = kScreensRecords;
    f.put32(screen + 0x4AC, 7);
    f.put32(screen + 0x4B0, 5);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x4EDE20, screen, {1});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the text is only read";
    EXPECT_EQ(r.eax, 5u);
    EXPECT_EQ(r.edx, 0u);
    f.put32(screen + 0x4AC, 2);
    r = f.run(0x4EDE20, screen, {1});
    EXPECT_EQ(r.eax, 195u);
    EXPECT_EQ(r.edx, 190u);
    r = f.run(0x4EDE20, screen, {5});
    EXPECT_EQ(r.edx, 0u);
}

// A text of 120 characters: 99 kept and the last byte 0, its length and
// width those of the whole text; the scroll offset stays.
TEST_P(LanHostScreensTest, ALongTextKeepsNinetyNineCharacters) {
    const std::uint32_t label = kScreensRecords, text = kScreensRecords + 0x200;
    std::string t;
    for (int i = 0; i < 120; ++i) t.push_back(static_cast<char>('A' + i % 26));
    for (std::size_t i = 0; i <= t.size(); ++i) f.put8(text + static_cast<std::uint32_t>(i), i < t.size() ? t[i] : 0);
    f.put32(label + 0x0C, 0xFFFFFFF3);
    std::vector<std::uint32_t> measured;
    f.stand_in(0x42C360, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        measured.push_back(c.args[0]);
        return 0u;
    });
    f.stand_in(0x42C370, 0, [&](TranslatedFixture& x, const PcRaceCall& c) {
        std::uint32_t n = 0;
        while (x.u8(c.args[0] + n) != 0) ++n;
        return 7 * n;
    });
    f.stand_in(0x581780, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        bool ended = false;
        for (std::uint32_t i = 0; i < c.args[2]; ++i) {
            const std::uint8_t b = ended ? 0 : x.u8(c.args[1] + i);
            ended = ended || b == 0;
            x.put8(c.args[0] + i, b);
        }
        return c.args[0];
    });
    // The label's bytes patterned, so that each write shows and a write
    // beside a field does too.
    for (std::uint32_t o = 0; o < 0x8C; ++o)
        if (o < 0x0C || o >= 0x10) f.put8(label + o, 0xA5);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4EDD50, label, {text}).removed, 4u);
    EXPECT_EQ(measured, std::vector<std::uint32_t>{256});
    // The width and length of the whole text, its first 99 characters and
    // a closing zero: nothing else, the scroll offset kept.
    std::vector<std::uint8_t> kept(t.begin(), t.begin() + 99);
    kept.push_back(0);
    EXPECT_TRUE(diff.wrote(
        test_support::GuestWrites().u32(label + 0x10, 7u * 120).u32(label + 0x18, 120u).bytes(label + 0x24, kept)));
}

// The image drawn at its position truncated toward zero; outside the
// 32-bit range the integer indefinite.
TEST_P(LanHostScreensTest, TheImageDrawsAtItsTruncatedPosition) {
    const std::uint32_t image = kScreensRecords;
    std::vector<std::vector<std::uint32_t>> draws;
    f.stand_in(0x42D280, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        draws.push_back(std::vector<std::uint32_t>(c.args, c.args + 6));
        return 0u;
    });
    for (const auto& [x, y] :
         std::vector<std::pair<float, float>>{{228.0f, -10.7f}, {228.0f, 10.7f}, {3e9f, -3e9f}, {228.5f, -0.5f}}) {
        f.run(0x51BF50, image, {0x00050007, 4, 0, bits(x), bits(y), 0xFF102030});
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x51BFD0, image, {}).removed, 0u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << x << ": the draw only reads the widget";
    }
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0], (std::vector<std::uint32_t>{0x00050007, 228, static_cast<std::uint32_t>(-10), 0, 4, 0xFF102030}));
    EXPECT_EQ(draws[1][2], 10u);
    EXPECT_EQ(draws[2][1], 0x80000000u);
    EXPECT_EQ(draws[2][2], 0x80000000u);
    // Toward zero: 228.5 draws at 228 and -0.5 at 0.
    EXPECT_EQ(draws[3][1], 228u);
    EXPECT_EQ(draws[3][2], 0u);
}

// The base's construction and destruction: the music level clamped in
// place on both, the volume from the level times each factor, the parts
// in their order, the finish code untouched by the constructor.
TEST_P(LanHostScreensTest, TheBaseIsBuiltAndTakenDownInOrder) {
    const std::uint32_t screen = kScreensRecords;
    std::vector<std::uint32_t> volumes;
    f.stand_in(0x42FC90, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        volumes.push_back(c.args[0]);
        return 0u;
    });
    watch_all({0x48F480, 0x48F4D0, 0x465160, 0x465250, 0x48E310, 0x48E440, 0x48E490});
    watch_pops(0x5816BD, 20);
    watch_pops(0x58165D, 16);
    for (const std::uint32_t level : {11u, 0xFFFFFFFFu, 6u}) {
        seen.clear();
        volumes.clear();
        f.put32(0x7C24B0, level);
        // The words the base clears and the class word held by a derived
        // screen's bytes, so that each store shows.
        f.put32(screen, 0x5C97FC);
        f.put32(screen + 0xA90, 0x1234);
        f.put8(screen + 0xA8C, 1);
        f.put32(screen + 1388, 0x77);
        f.put8(screen + 1392, 1);
        {
            // The class, the focus and leaving bytes and the cleared word;
            // the music level clamped in place; the parts through their own
            // constructors; the finish code untouched.
            const auto diff = test_support::GuestDiff::writable(f.memory);
            EXPECT_EQ(f.run(0x4EE5D0, screen, {}).eax, screen);
            test_support::GuestWrites w;
            w.u32(screen, 0x5CED04).u8(screen + 1392, 0).u8(screen + 0xA8C, 0).u32(screen + 1388, 0);
            if (level > 10) w.u32(0x7C24B0, 0);
            EXPECT_TRUE(diff.wrote(w)) << level;
        }
        const std::vector<Seen> built = {{0x48F480, screen, 0}, {0x465160, screen + 0x38, 0},
                                         {0x5816BD, 0, screen + 0xD8}, {0x465160, screen + 0x4C8, 0},
                                         {0x48E310, screen + 0x574, 0}, {0x465160, screen + 0x9EC, 0}};
        EXPECT_EQ(seen, built);
        f.put32(0x7C24B0, level);
        seen.clear();
        f.put32(screen, 0x5C97FC);
        f.put32(screen + 1388, 0x77);
        f.put8(screen + 1392, 1);
        f.put8(screen + 0xA8C, 1);
        const auto down_diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4EEA50, screen, {0});
        {
            // The base's class again, the level clamped, and the suspend's
            // clears: the cursor word, the focus and leaving bytes and the
            // finish code.
            test_support::GuestWrites w;
            w.u32(screen, 0x5CED04).u32(screen + 1388, 0).u8(screen + 1392, 0).u8(screen + 0xA8C, 0).u32(screen + 0xA90, 0);
            if (level > 10) w.u32(0x7C24B0, 0);
            EXPECT_TRUE(down_diff.wrote(w)) << level;
        }
        ASSERT_EQ(volumes.size(), 2u);
        const float l = level > 10 ? 0.0f : static_cast<float>(level);
        EXPECT_EQ(volumes[0], bits(l * 0.5f));
        EXPECT_EQ(volumes[1], bits(l * 0.25f));
        const std::vector<Seen> down = {
            {0x465250, screen + 0x38, 0},  {0x465250, screen + 0x4C8, 0},  {0x48E440, screen + 0x574, 0},
            {0x465250, screen + 0x9EC, 0}, {0x465250, screen + 0x4C8, 0},  {0x465250, screen + 0x9EC, 0},
            {0x48E490, screen + 0x574, 0}, {0x465250, screen + 0x4C8, 0},  {0x58165D, 0, screen + 0xD8},
            {0x465250, screen + 0x38, 0},  {0x48F4D0, screen, 0}};
        ASSERT_EQ(seen.size(), down.size());
        for (std::size_t i = 0; i < down.size(); ++i) {
            EXPECT_EQ(seen[i].address, down[i].address) << i;
            if (down[i].ecx != 0) {
                EXPECT_EQ(seen[i].ecx, down[i].ecx) << i;
            }
            if (down[i].arg0 != 0) {
                EXPECT_EQ(seen[i].arg0, down[i].arg0) << i;
            }
        }
    }
}

// Labels placed at the singles' sum truncated, layer 1, words not loaded,
// the flag raised; the picture configured at once while it has none, then
// only when the last one is done; the frames by category and item.
TEST_P(LanHostScreensTest, LabelsAndPicture) {
    const std::uint32_t screen = kScreensRecords;
    std::vector<std::vector<std::uint32_t>> inits, configures;
    f.stand_in(0x4EDAF0, 20, [&](TranslatedFixture&, const PcRaceCall& c) {
        inits.push_back({c.ecx, c.args[0], c.args[1], c.args[2], c.args[3], c.args[4]});
        return 0u;
    });
    watch_all({0x465250, 0x4659F0, 0x465970, 0x4EDB90});
    std::uint32_t ready = 0;
    f.stand_in(0x4652E0, 0, [&](TranslatedFixture&, const PcRaceCall&) { return ready; });
    f.stand_in(0x465860, 44, [&](TranslatedFixture&, const PcRaceCall& c) {
        configures.push_back(std::vector<std::uint32_t>(c.args, c.args + 11));
        return 0u;
    });
    f.put32(screen + 0x568, 5);
    {
        // Each label's layer 1 and its value word -2 (the labels' texts
        // through their initialiser), the count seen 0, the flag raised.
        test_support::GuestWrites w;
        for (std::uint32_t i = 0; i < 7; ++i) w.u32(screen + 0xD8 + 140 * i, 1).u32(screen + 0x4AC + 4 * i, 0xFFFFFFFE);
        w.u32(screen + 0x568, 0).u8(screen + 0x34, 1);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4EE2E0, screen, {});
        EXPECT_TRUE(diff.wrote(w));
    }
    ASSERT_EQ(inits.size(), 7u);
    for (std::uint32_t i = 0; i < 7; ++i) {
        const float y = static_cast<float>(i) * 17.5f + 101.25f;
        EXPECT_EQ(inits[i], (std::vector<std::uint32_t>{screen + 0xD8 + 140 * i, 0x6255D5, 467,
                                                         static_cast<std::uint32_t>(static_cast<int>(y)), 300,
                                                         0xFFFFFFFF}));
        EXPECT_EQ(f.u32(screen + 0xD8 + 140 * i), 1u) << "layer 1";
        EXPECT_EQ(f.u32(screen + 0x4AC + 4 * i), 0xFFFFFFFEu);
    }
    EXPECT_EQ(f.u32(screen + 0x568), 0u);
    EXPECT_EQ(f.u8(screen + 0x34), 1u);

    for (const auto& [category, item, frame] : std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>{
             {0, 1, 64}, {0, 2, 0}, {1, 19, 56}, {1, 20, 0}, {2, 3, 45}, {2, 4, 0}, {3, 2, 62}, {4, 0, 0},
             {0xFFFFFFFE, 0xFFFFFFFE, 0}}) {
        configures.clear();
        f.put32(screen + 0x4AC, category);
        f.put32(screen + 0x4B0, item);
        f.put32(screen + 0x4D0, 0xFFFFFFFF);
        ready = 0;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4EE090, screen, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the display draws through its parts' routines";
        ASSERT_EQ(configures.size(), 1u) << "no picture yet: configured without the ready test";
        EXPECT_EQ(configures[0], (std::vector<std::uint32_t>{0x440068, frame, frame, 1, 3, bits(228.0f), bits(-17.0f),
                                                              bits(1.0f), bits(1.0f), bits(1.0f), 0}))
            << category << " " << item;
        f.put32(screen + 0x4D0, 3);
        f.run(0x4EE090, screen, {});
        EXPECT_EQ(configures.size(), 1u) << "not ready: untouched";
        ready = 1;
        f.run(0x4EE090, screen, {});
        EXPECT_EQ(configures.size(), 2u);
    }
}

// The refresh: the screen's own slot first; with the flag clear nothing
// written; with it raised lines 0 to 4 from their texts and line 5 printed
// with the session's count and the limit, or the limit alone.
TEST_P(LanHostScreensTest, TheRefreshRewritesTheLinesWhenTheFlagIsUp) {
    const std::uint32_t screen = kScreensRecords, vtable = kScreensRecords + 0x1000;
    f.put32(screen, vtable);
    f.put32(vtable + 32, 0x4EDF00);
    std::vector<std::uint32_t> looked_up;
    std::vector<std::pair<std::uint32_t, std::string>> texts;
    f.stand_in(0x465EB0, 0, [&](TranslatedFixture& x, const PcRaceCall& c) {
        looked_up.push_back(c.args[0]);
        x.put8(kScreensRecords + 0x1800, 'T');
        x.put8(kScreensRecords + 0x1801, 0);
        return kScreensRecords + 0x1800;
    });
    f.stand_in(0x4EDCF0, 4, [&](TranslatedFixture& x, const PcRaceCall& c) {
        std::string s;
        for (std::uint32_t a = c.args[0]; x.u8(a) != 0; ++a) s.push_back(static_cast<char>(x.u8(a)));
        texts.push_back({c.ecx, s});
        return 0u;
    });
    f.stand_in(0x5802DD, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        platform::GuestHeap heap{0x100000, 0x1000};
        std::uint32_t r = 0;
        platform::translated_crt_call(x.memory, heap, c, r);
        return r;
    });
    f.write(0x65A7A8, {1, 3, 0, 0, 2, 1, 0, 2, 0, 6});
    f.put32(0x7D68AC, 0);
    for (std::uint32_t i = 0; i < 7; ++i) f.put32(screen + 0x4AC + 4 * i, 0xFFFFFFFE);
    f.put32(screen + 0x568, 0x55);
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4EDFC0, screen, {});
    {
        // The settings read into value words 0 to 5 (bytes +4, +5, +8, +9,
        // +11 and +13; word 6 kept); without a session the count seen stays;
        // the flag raised and cleared again; the texts looked up (the
        // stand-in's one text) and set through the labels' setter; the
        // count printed in the routine's own frame.
        test_support::GuestWrites w;
        const std::uint32_t words[6] = {1, 3, 2, 1, 2, 6};
        for (std::uint32_t i = 0; i < 6; ++i) w.u32(screen + 0x4AC + 4 * i, words[i]);
        w.u8(kScreensRecords + 0x1800, 'T');
        EXPECT_TRUE(diff.wrote(w));
    }
    EXPECT_EQ(looked_up, (std::vector<std::uint32_t>{100, 111, 213, 215, 222}));
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[5], (std::pair<std::uint32_t, std::string>{screen + 0xD8 + 140 * 5, "6"}));
    EXPECT_EQ(f.u8(screen + 0x34), 0u);
    // Nothing changed: nothing written.
    texts.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4EDFC0, screen, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(texts.empty());
    // The session's count alone: every line again, line 5 with both numbers.
    f.put32(0x7D68AC, 0x7D6A00);
    f.put32(0x7D6A00 + 20, 3);
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4EDFC0, screen, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(screen + 0x568, 3))) << "the count seen, the texts as they were";
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[5].second, "3/6");
}

// The setup check over stood-in accessors: a course in the list stays, one
// outside it becomes the first with car 1; the car checked against its
// course's list; the derived flag; the on/off option.
TEST_P(LanHostScreensTest, TheSetupCheckKeepsTheChoicesInsideTheLists) {
    std::uint8_t course = 0, car = 0, half = 0xAA, onoff = 0;
    std::vector<std::uint32_t> asked;
    f.stand_in(0x48B140, 0, [&](TranslatedFixture&, const PcRaceCall&) { return 0xABCDEF00u | course; });
    f.stand_in(0x48B160, 0, [&](TranslatedFixture&, const PcRaceCall&) { return 0xABCDEF00u | car; });
    f.stand_in(0x48B180, 0, [&](TranslatedFixture&, const PcRaceCall&) { return 0xABCDEF00u | onoff; });
    f.stand_in(0x48B130, 4, [&](TranslatedFixture&, const PcRaceCall& c) { return course = c.args[0] & 0xFF, 0u; });
    f.stand_in(0x48B150, 4, [&](TranslatedFixture&, const PcRaceCall& c) { return car = c.args[0] & 0xFF, 0u; });
    f.stand_in(0x48B170, 4, [&](TranslatedFixture&, const PcRaceCall& c) { return onoff = c.args[0] & 0xFF, 0u; });
    f.stand_in(0x48B190, 4, [&](TranslatedFixture&, const PcRaceCall& c) { return half = c.args[0] & 0xFF, 0u; });
    // The fixed form: courses 0 to 9; the arcade test allows cars 3 and 5
    // on even courses, 2 on odd ones; default cars 6 + index.
    f.stand_in(0x4BFA70, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        asked.push_back(c.args[0]);
        const std::uint32_t n = c.args[1];
        return (c.args[0] % 2 == 0 ? (n == 3 || n == 5) : n == 2) ? 1u : 0u;
    });
    f.stand_in(0x46BD20, 0, [&](TranslatedFixture&, const PcRaceCall& c) { return 6 + c.args[0]; });
    f.put8(0x65A7AC, 1);
    struct Row {
        std::uint8_t course, car, onoff;
        std::uint32_t fixed_word, group_word;
        std::uint8_t want_course, want_car, want_half, want_onoff;
        std::uint32_t asked_course;
    };
    for (const Row& r : std::vector<Row>{
             {7, 2, 1, 0, 0, 7, 2, 0, 1, 7},         // kept
             {8, 5, 2, 0, 0, 8, 5, 0, 0, 8},         // kept; option 2 cleared
             {0xFF, 3, 0xFF, 0, 0, 0, 6, 0, 0, 0},   // -1 matches nothing: course 0, car 1 refused, default 6
             {4, 4, 0, 1, 1, 4, 10, 1, 0, 4},        // car 4 refused: the default car of index 4
         }) {
        course = r.course, car = r.car, onoff = r.onoff, half = 0xAA;
        f.put32(0x84B390, r.fixed_word);
        f.put32(0x84B394, r.group_word);
        asked.clear();
        // The lists patterned, so that each word the rebuilds store shows
        // and the words past the counts stay.
        for (std::uint32_t i = 0; i < 0x100; ++i) f.put8(kCourseList + i, static_cast<std::uint8_t>(0xA5 ^ i));
        const auto diff = test_support::GuestDiff::writable(f.memory);
        // The object runtime's handle call passes a handle: not read, not
        // removed.
        const auto ran = r.course % 2 == 0 ? f.run(0x4EE930, 0, {0x0EF00123}) : f.run(0x4EE930, 0, {});
        EXPECT_EQ(ran.removed, 0u);
        {
            // The fixed form's ten courses; the cars the arcade test allows
            // on the course kept (3 and 5 on an even one, 2 on an odd one).
            // The choices go through their setters.
            test_support::GuestWrites w;
            for (std::uint32_t c = 0; c < 10; ++c) w.u32(kCourseList + 4 * c, c);
            w.u32(kCourseCount, 10);
            const std::vector<std::uint32_t> cars =
                r.want_course % 2 == 0 ? std::vector<std::uint32_t>{3, 5} : std::vector<std::uint32_t>{2};
            for (std::uint32_t i = 0; i < cars.size(); ++i) w.u32(kCarList + 4 * i, cars[i]);
            w.u32(kCarCount, static_cast<std::uint32_t>(cars.size()));
            EXPECT_TRUE(diff.wrote(w)) << int(r.course);
        }
        EXPECT_EQ(course, r.want_course) << int(r.course);
        EXPECT_EQ(half, r.want_half) << int(r.course);
        EXPECT_EQ(onoff, r.want_onoff) << int(r.course);
        ASSERT_EQ(asked.size(), 8u);
        EXPECT_EQ(asked[0], r.asked_course);
        EXPECT_EQ(car, r.want_car) << int(r.course);
    }
}

}  // namespace
}  // namespace velora::test::lan_host_screens_tests

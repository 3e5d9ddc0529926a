// The network screen base: the music volume while a LAN screen is open, the
// setting words and their labels, the preview picture by race kind, and the
// LAN setup's course and car lists with the check that keeps the chosen
// course and car valid.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bridge/guest_string.h"
#include "lan_rig.h"
#include "screen_rig.h"
#include "support/guest_ranges.h"
#include "support/lan_screens_twin_rulings.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace lan_test;
using velora::platform::native_network_stats;
using velora::platform::PcRaceMemory;
using u8 = std::uint8_t;

constexpr u32 kCourseKinds = 0x5E3104;
constexpr u32 kCourseList = 0x84B800;
constexpr u32 kCourseCount = 0x84B878;
constexpr u32 kCarList = 0x84B880;
constexpr u32 kCarCount = 0x84B8F8;
constexpr u32 kChosenCourse = 0x655B59;
constexpr u32 kChosenCar = 0x655B5A;
constexpr u32 kUnlocks = 0x68EAC8;
constexpr u32 kProfileUnlocks = 0x7C2408;
constexpr u32 kCourseRows = 0x632E8C;

// The course list's 30 words each their own, so that a course written
// where the list has none shows.
void pattern_course_list(PcRaceMemory& m) {
    for (u32 i = 0; i < 30; ++i) m.put32(kCourseList + 4 * i, 0xC0C0C000 + i);
}
// The list's whole difference: its courses in order and its count.
velora::test_support::GuestWrites course_list_writes(const std::vector<u32>& courses) {
    velora::test_support::GuestWrites writes;
    for (u32 i = 0; i < courses.size(); ++i) writes.u32(kCourseList + 4 * i, courses[i]);
    writes.u32(kCourseCount, static_cast<u32>(courses.size()));
    return writes;
}

std::vector<u32> words(PcRaceMemory& m, u32 list, u32 count) {
    std::vector<u32> out;
    for (u32 i = 0; i < m.u32(count); ++i) out.push_back(m.u32(list + 4 * i));
    return out;
}

// Opening sets the music from the profile's level times the open factor
// (0.5 in the image), closing with the closing factor (0.25); a level above
// 10 is stored back as 0.
TEST(LanScreenBase, MusicVolumeByLevel) {
    struct Case {
        u32 level, stored;
        float open, closed;
    };
    const Case cases[] = {{4, 4, 2.0f, 1.0f}, {10, 10, 5.0f, 2.5f}, {12, 0, 0.0f, 0.0f}, {0, 0, 0.0f, 0.0f}};
    ScreenRig r;
    for (const Case& c : cases) {
        r.volumes.clear();
        r.m.put32(kMusicLevel, c.level);
        const u32 screen = r.base();
        EXPECT_EQ(r.m.u32(kMusicLevel), c.stored) << c.level;
        EXPECT_EQ(r.m.u32(screen), 0x5CED04u);
        r.n.screen_free_4ee850(screen);
        EXPECT_EQ(r.m.u32(screen), 0x5C18C8u);
        EXPECT_EQ(r.volumes, (std::vector<float>{c.open, c.closed})) << c.level;
    }
    EXPECT_EQ(native_network_stats().faults, 0u);
}

// A screen class whose settings slot is the base's take-over, so that the
// refresh runs it first.
u32 base_screen(ScreenRig& r) {
    const u32 screen = r.base();
    const u32 table = r.block(48);
    r.m.put32(table + 32, 0x4EDF00);
    r.m.put32(screen, table);
    return screen;
}

TEST(LanScreenBase, TakeOverMarksChanges) {
    ScreenRig r;
    const u32 screen = base_screen(r);
    r.n.labels_4ee2e0(screen);
    EXPECT_EQ(r.m.u8(screen + scr::kChanged), 1u);
    for (u32 i = 0; i < 7; ++i) EXPECT_EQ(r.m.i32(screen + scr::kWords + 4 * i), -2);
    // A record of zeros still differs from the -2 the set-up leaves.
    r.n.settings_4edf00(screen);
    EXPECT_EQ(r.m.u8(screen + scr::kChanged), 1u);
    r.n.settings_4edf00(screen);
    EXPECT_EQ(r.m.u8(screen + scr::kChanged), 0u);
    // Each record byte feeds its word sign-extended; the session's player
    // count is a change of its own.
    struct Case {
        u32 byte, word;
        u8 value;
        std::int32_t stored;
    };
    const Case cases[] = {{4, scr::kKind, 2, 2},           {5, scr::kChoice, 0xFF, -1}, {8, scr::kOption8, 1, 1},
                          {9, scr::kOption9, 1, 1},        {11, scr::kOption11, 3, 3},  {13, scr::kPlayerLimit, 6, 6}};
    namespace tg = velora::test_support;
    for (u32 i = 1; i < 4; ++i) r.m.put8(screen + scr::kChanged + i, 0xA5);  // the flag's padding
    for (const Case& c : cases) {
        r.m.put8(kSetup + c.byte, c.value);
        // The changed flag cleared first, so that its store shows: the word
        // the byte feeds and the flag, no other word.
        r.m.put8(screen + scr::kChanged, 0);
        const auto diff = tg::GuestDiff::writable(r.m);
        r.n.settings_4edf00(screen);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .u32(screen + c.word, static_cast<u32>(c.stored))
                                   .u8(screen + scr::kChanged, 1)))
            << c.byte;
    }
    {
        // Nothing changed: the flag cleared alone.
        const auto diff = tg::GuestDiff::writable(r.m);
        r.n.settings_4edf00(screen);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u8(screen + scr::kChanged, 0)));
    }
    RaceRig players(3, 1, false);
    const auto diff = tg::GuestDiff::writable(r.m);
    r.n.settings_4edf00(screen);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(screen + scr::kPlayers, 3).u8(screen + scr::kChanged, 1)));
}

TEST(LanScreenBase, SettingTexts) {
    struct Case {
        u32 kind, choice, o8, o9, o11, limit, seventh;
        u32 texts[7];
    };
    const Case cases[] = {
        {0, 1, 0, 1, 2, 6, 9, {99, 106, 211, 215, 222, 6, 9}},
        {1, 4, 1, 0, 0, 4, 0, {100, 112, 212, 214, 220, 4, 0}},
        {2, 3, 0, 0, 1, 2, 0, {101, 193, 211, 214, 221, 2, 0}},
        {3, 2, 0, 0, 0, 8, 0, {102, 197, 211, 214, 220, 8, 0}},
        {5, 7, 0, 0, 0, 3, 0, {104, 7, 211, 214, 220, 3, 0}},
    };
    ScreenRig r;
    const u32 screen = r.base();
    for (const Case& c : cases) {
        const u32 values[7] = {c.kind, c.choice, c.o8, c.o9, c.o11, c.limit, c.seventh};
        for (u32 i = 0; i < 7; ++i) r.m.put32(screen + scr::kWords + 4 * i, values[i]);
        for (u32 i = 0; i < 7; ++i) {
            EXPECT_EQ(r.n.setting_text_4ede20(screen, i), c.texts[i]) << c.kind << " " << i;
            // The dispatch takes the setting number's low byte.
            EXPECT_EQ(invoke(0x4EDE20, screen, {0x100 + i}).second, c.texts[i]);
        }
    }
}

// The labels' y is summed in singles, one rounding a step: with the
// spacing 1 - 2^-24 each k * i + 240.0 rounds up to the next whole number,
// where one rounding of the exact sum would stay below it.
TEST(LanScreenBase, LabelRowsSumInSingles) {
    ScreenRig r;
    const u32 screen = base_screen(r);
    r.constants({{0x5C1C44, 0x3F7FFFFF}, {0x6281CC, std::bit_cast<u32>(240.0f)}});
    r.n.labels_4ee2e0(screen);
    const std::int32_t want[7] = {240, 241, 242, 243, 244, 245, 246};
    for (u32 i = 0; i < 7; ++i) EXPECT_EQ(r.m.i32(scr::label(screen, i) + 8), want[i]) << i;
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// The take-over by address answers the changed flag it stores.
TEST(LanScreenBase, TakeOverAnswersTheChangedFlag) {
    ScreenRig r;
    const u32 screen = base_screen(r);
    r.n.labels_4ee2e0(screen);
    EXPECT_EQ(invoke(0x4EDF00, screen).second, 1u);
    EXPECT_EQ(invoke(0x4EDF00, screen).second, 0u);
    r.m.put8(kSetup + 4, 3);
    EXPECT_EQ(invoke(0x4EDF00, screen).second, 1u);
    EXPECT_EQ(r.m.u8(screen + scr::kChanged), 1u);
    EXPECT_EQ(invoke(0x4EDF00, screen).second, 0u);
    EXPECT_EQ(r.m.u8(screen + scr::kChanged), 0u);
}

// The labels show the setting texts and the player read-out: the limit
// alone without a session, count/limit with one, limit/seventh when forced.
TEST(LanScreenBase, LabelRefresh) {
    ScreenRig r;
    const u32 screen = base_screen(r);
    r.n.labels_4ee2e0(screen);
    for (u32 i = 0; i < 7; ++i) {
        EXPECT_EQ(r.m.u32(scr::label(screen, i)), 1u);
        EXPECT_EQ(r.m.i32(scr::label(screen, i) + 8), static_cast<std::int32_t>(240 + 20 * i));
        EXPECT_EQ(r.m.u32(scr::label(screen, i) + 4), 467u);
    }
    const u8 record[] = {1, 2, 1, 0, 1};  // kind, choice, bytes 8, 9, 11
    const u32 at[] = {4, 5, 8, 9, 11};
    for (u32 i = 0; i < 5; ++i) r.m.put8(kSetup + at[i], record[i]);
    r.m.put8(kSetup + 13, 6);
    r.n.labels_refresh_4edfc0(screen, false);
    const std::vector<std::string> expected = {"T100", "T110", "T212", "T214", "T221", "6"};
    for (u32 i = 0; i < 6; ++i) EXPECT_EQ(r.label(screen, i), expected[i]) << i;
    EXPECT_EQ(r.m.u8(screen + scr::kChanged), 0u);
    // Nothing changed: the labels keep their texts.
    r.m.put32(screen + scr::kLabelBase + 0x24, 0x58);
    r.n.labels_refresh_4edfc0(screen, false);
    EXPECT_EQ(r.m.u8(scr::label(screen, 0) + 0x24), 0x58u);
    RaceRig players(3, 1, false);
    r.n.labels_refresh_4edfc0(screen, false);
    EXPECT_EQ(r.label(screen, 5), "3/6");
    r.m.put32(screen + scr::kSeventh, 8);
    r.m.put8(screen + scr::kChanged, 1);
    const u32 table = r.m.u32(screen);
    r.m.put32(table + 32, 0x47F110);  // a settings slot that changes nothing
    r.n.labels_refresh_4edfc0(screen, true);
    EXPECT_EQ(r.label(screen, 5), "6/8");
    EXPECT_EQ(native_network_stats().faults, 0u);
}

// A class table whose settings slot (+32) names the label refresh itself:
// the refresh calls itself through the screen; the native rows and the
// translation each refuse the chain at their nesting bound, with a clear
// error, and leave the host's stack whole (a sanitizer's larger frames
// included).
TEST(LanScreenBase, ARefreshThatCallsItselfIsRefused) {
    ScreenRig r;
    const u32 screen = base_screen(r);
    const u32 table = r.m.u32(screen);
    r.m.put32(table + 32, 0x4EDFC0);
    try {
        r.n.call(0x4EDFC0, {}, screen);
        ADD_FAILURE() << "the refresh ran";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("nested too deep"), std::string::npos) << e.what();
    }
    // The bound is left as it was: the next call runs.
    r.m.put32(table + 32, 0x47F110);
    EXPECT_NO_THROW(r.n.call(0x4EDFC0, {}, screen));
}

// A setting byte from another copy may name a text the installation
// lacks: that label shows nothing, the others their texts, and nothing is
// counted as a fault.
TEST(LanScreenBase, AMissingSettingTextLeavesItsLabelEmpty) {
    ScreenRig r;
    std::vector<std::vector<std::uint16_t>> strings(130);
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const std::string t = "S" + std::to_string(i);
        strings[i].assign(t.begin(), t.end());
    }
    velora::platform::FrontendTextTable short_table;
    const std::vector<std::uint8_t> file = velora::test_support::write_text_table(strings);
    ASSERT_TRUE(short_table.parse(file.data(), file.size()));
    context().session.text_table = &short_table;
    const u32 screen = base_screen(r);
    r.n.labels_4ee2e0(screen);
    for (u32 i = 0; i < 7; ++i) r.m.put8(scr::label(screen, i) + 0x24, 'x');
    r.m.put8(kSetup + 4, 40);  // kind 40: text 139, past the table
    r.m.put8(kSetup + 5, 7);   // no choice base for kind 40: text 7
    r.m.put8(kSetup + 13, 4);
    r.n.labels_refresh_4edfc0(screen, false);
    const std::vector<std::string> expected = {"", "S7", "", "", "", "4"};
    for (u32 i = 0; i < 6; ++i) EXPECT_EQ(r.label(screen, i), expected[i]) << i;
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
    context().session.text_table = &r.screens.texts;
}

// No ruling of the differential rigs passes the labels over a setting that
// names a text the rigs' table lacks: both twins look the text up at the
// label's site and show the empty one, so every byte and call of the label
// refresh, of the host list's label slot and update (the chosen host's
// settings) and of the rooms' fill, open and update (the race settings
// record's, each byte sign-extended) is compared there as anywhere.
TEST(LanScreenBase, NoRulingPassesTheLabelsOfASettingWithoutItsText) {
    namespace ts = velora::test_support;
    TransportRig r;
    const u32 screen = r.s.heap->alloc(8700), table = r.s.heap->alloc(64);
    ASSERT_NE(screen, 0u);
    ASSERT_NE(table, 0u);
    constexpr u32 kTakeOver = 0x4EDF00, kHostsSlot = 0x4C6700, kOther = 0x47F110;
    const u32 host = 0x7DBDB8 + 144 * 2;
    const u32 texts = ts::lan_screens_twin_rulings_detail::kScreensTwinTexts;
    struct Row {
        const char* what;
        u32 slot;
        std::uint8_t kind, choice;  // the record's bytes 4 and 5
        u32 host_at, host_value;    // a word of the chosen host's settings
        u32 screen_kind;
    };
    const Row rows[] = {
        {"the take-over, kind -100 one before text 0", kTakeOver, 0x9C, 0, 100, 1, 0},
        {"the take-over, choice -106 before text 0", kTakeOver, 0, 0x96, 100, 1, 0},
        {"the take-over, a kind of no base, choice -1", kTakeOver, 40, 0xFF, 100, 1, 0},
        {"the host list's slot, its chosen host's kind far past the texts", kHostsSlot, 0, 1, 100, 0x0B000009, 0},
        {"the host list's slot, option 8 one past the texts", kHostsSlot, 0, 1, 116, texts - 211, 0},
        {"the host list's slot, option 11 one past the texts", kHostsSlot, 0, 1, 128, texts - 220, 0},
        {"another slot, the screen's words past the texts", kOther, 0, 1, 100, 1, 0x0B000009},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::memset(r.m.at(screen, 8700, true), 0, 8700);
        std::memset(r.m.at(host, 144, true), 0, 144);
        std::memset(r.m.at(kSetup, 16, true), 0, 16);
        r.m.put32(screen, table);
        r.m.put32(table + 32, row.slot);
        r.m.put32(screen + 7552, 2);  // the host list's selected row
        r.m.put8(kSetup + 4, row.kind);
        r.m.put8(kSetup + 5, row.choice);
        r.m.put32(host + row.host_at, row.host_value);
        r.m.put32(screen + scr::kKind, row.screen_kind);
        EXPECT_EQ(ts::lan_screens_twin_ruled({0x4EDFC0, screen, nullptr, 0, &r.m}), 0u);
        for (const u32 state : {0u, 1u, 2u, 3u}) {
            r.m.put32(screen + 8696, state);
            EXPECT_EQ(ts::lan_screens_twin_ruled({0x4C67C0, screen, nullptr, 0, &r.m}), 0u) << state;
            EXPECT_EQ(ts::lan_screens_twin_ruled({0x4C6CB0, screen, nullptr, 0, &r.m}), 0u) << state;
        }
        r.m.put32(screen + 8696, 0);
        for (const u32 room : {0x4C70F0u, 0x4C8140u, 0x4C76A0u, 0x4C8710u, 0x4C7770u, 0x4C8360u}) {
            r.m.put32(screen + 8, room < 0x4C8000 ? 12 : 13);  // the room's own kind word
            // The opens' calls alone, as ever: their list's sprite calls.
            const bool open = room == 0x4C76A0 || room == 0x4C8710;
            EXPECT_EQ(ts::lan_screens_twin_ruled({room, screen, nullptr, 0, &r.m}),
                      open ? ts::kScreensRuledCalls : 0u)
                << std::hex << room;
        }
    }
    std::memset(r.m.at(host, 144, true), 0, 144);
    std::memset(r.m.at(kSetup, 16, true), 0, 16);
}

// The ruling on a choice row whose text widget holds another class table
// than the widget's own: ruled under the list's draw and the displays that
// draw their lists (the rooms' at +1396, the host list's at +7552) once
// any row of the chain holds another, and not while every row holds the
// widget's own.
TEST(LanScreenBase, TheRowTextRulingNamesARowOfAnotherClass) {
    namespace ts = velora::test_support;
    TransportRig r;
    const u32 screen = r.s.heap->alloc(8700), first = r.s.heap->alloc(1504), second = r.s.heap->alloc(1504);
    ASSERT_NE(screen, 0u);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    constexpr u32 kWidgetClass = 0x5C18A0;
    const unsigned kAll = ts::kScreensRuledAnswer | ts::kScreensRuledBytes | ts::kScreensRuledDraws |
                          ts::kScreensRuledCalls | ts::kScreensRuledRefusal;
    for (const u32 second_class : {kWidgetClass, 0x39u}) {
        SCOPED_TRACE(second_class);
        std::memset(r.m.at(screen, 8700, true), 0, 8700);
        std::memset(r.m.at(first, 1504, true), 0, 1504);
        std::memset(r.m.at(second, 1504, true), 0, 1504);
        r.m.put32(first + 336, kWidgetClass);
        r.m.put32(first + 1500, second);
        r.m.put32(second + 336, second_class);
        const bool ruled = second_class != kWidgetClass;
        for (const auto& [routine, list, kind] : {std::tuple<u32, u32, u32>{0x48DDA0, 0, 0}, {0x4C7FB0, 1396, 12},
                                                  {0x4C8D00, 1396, 13}, {0x4C6390, 7552, 0}}) {
            std::memset(r.m.at(screen, 8700, true), 0, 8700);
            r.m.put32(screen + 8, kind);
            r.m.put32(screen + list + 8, first);
            // The rooms' displays have their command list's calls ruled
            // apart in any state: the answer and the refusal tell.
            const unsigned what = ts::lan_screens_twin_ruled({routine, screen, nullptr, 0, &r.m});
            if (ruled) {
                EXPECT_EQ(what & kAll, kAll) << std::hex << routine;
            } else {
                EXPECT_EQ(what & (ts::kScreensRuledAnswer | ts::kScreensRuledRefusal), 0u) << std::hex << routine;
            }
        }
    }
}

// The guest room's control has its calls ruled apart only where an accept
// would leave through its list: the list focused, an item past 1, no 4
// pending.
TEST(LanScreenBase, TheGuestRoomsLeaveRulingNamesAnItemPastTheTwo) {
    namespace ts = velora::test_support;
    TransportRig r;
    const u32 room = r.s.heap->alloc(7952);
    ASSERT_NE(room, 0u);
    struct Case {
        std::uint8_t focus;
        u32 item, pending;
        bool ruled;
    };
    for (const Case& c : {Case{1, 2, 0, true}, Case{1, 7, 2, true}, Case{1, 1, 0, false}, Case{1, 0, 0, false},
                          Case{1, 2, 4, false}, Case{0, 2, 0, false}}) {
        SCOPED_TRACE(testing::Message() << int{c.focus} << " " << c.item << " " << c.pending);
        std::memset(r.m.at(room, 7952, true), 0, 7952);
        r.m.put8(room + 0x570, c.focus);
        r.m.put32(room + 0x574, c.item);
        r.m.put32(room + 0xA90, c.pending);
        const unsigned what = ts::lan_screens_twin_ruled({0x4C8360, room, nullptr, 0, &r.m});
        EXPECT_EQ((what & ts::kScreensRuledCalls) != 0, c.ruled);
        EXPECT_EQ(what & (ts::kScreensRuledAnswer | ts::kScreensRuledBytes), 0u);
    }
}

// A list's table word naming no mapped table is ruled for the list's draw,
// the rooms' displays, which draw their command list at +1396, and the host
// list's, which draws its list at +7552, only where the translation
// refused; a mapped one is not, nor no table under the list's draw. The
// host room's display is laid over a room of its own kind (12).
TEST(LanScreenBase, TheTableRulingNamesATableNotMapped) {
    namespace ts = velora::test_support;
    TransportRig r;
    constexpr u32 kRoomBytes = 8700;
    const u32 screen = r.s.heap->alloc(kRoomBytes), table = r.s.heap->alloc(64 * 12);
    ASSERT_NE(screen, 0u);
    ASSERT_NE(table, 0u);
    for (const auto& [routine, list, kind] :
         {std::tuple<u32, u32, u32>{0x48DDA0, 0, 0}, {0x4C7FB0, 1396, 12}, {0x4C8D00, 1396, 13}, {0x4C6390, 7552, 0}}) {
        // A list of no table is the screens' (made with one) alone.
        const bool room = routine != 0x48DDA0;
        for (const auto& [word, ruled] : {std::pair<u32, bool>{0, room}, {table, false}, {0x200, true}, {8, true}}) {
            SCOPED_TRACE(testing::Message() << std::hex << routine << " " << word);
            std::memset(r.m.at(screen, kRoomBytes, true), 0, kRoomBytes);
            if (room) r.m.put32(screen + 8, kind);
            r.m.put32(screen + list + 12, word);
            unsigned if_native = 0, if_translation = 0;
            const unsigned what =
                ts::lan_screens_twin_ruled({routine, screen, nullptr, 0, &r.m}, &if_native, &if_translation);
            EXPECT_EQ(what & ts::kScreensRuledRefusal, 0u);
            EXPECT_EQ(if_native & ts::kScreensRuledRefusal, 0u);
            EXPECT_EQ((if_translation & ts::kScreensRuledRefusal) != 0, ruled);
        }
    }
}

// The host list's display has its calls ruled apart where its list holds a
// row (the native list's sprite calls go through the list object) or its
// question is up, and nothing else; with neither its calls are compared.
TEST(LanScreenBase, TheHostListsCallsAreRuledOverRowsOrTheQuestion) {
    namespace ts = velora::test_support;
    TransportRig r;
    const u32 screen = r.s.heap->alloc(8704), row = r.s.heap->alloc(1504);
    ASSERT_NE(screen, 0u);
    ASSERT_NE(row, 0u);
    // A row of the list's own class, so that no other ruling holds.
    std::memset(r.m.at(row, 1504, true), 0, 1504);
    r.m.put32(row + 336, 0x5C18A0);
    struct Case {
        u32 state, first_row;
        bool ruled;
    };
    for (const Case& c : {Case{1, 0, false}, Case{1, row, true}, Case{3, 0, true}, Case{2, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.state << " " << std::hex << c.first_row);
        std::memset(r.m.at(screen, 8704, true), 0, 8704);
        r.m.put32(screen + 8696, c.state);
        r.m.put32(screen + 7552 + 8, c.first_row);
        const unsigned what = ts::lan_screens_twin_ruled({0x4C6390, screen, nullptr, 0, &r.m});
        EXPECT_EQ(what, c.ruled ? ts::kScreensRuledCalls : 0u);
    }
}

// The arrows take the selected-row marker's width: the ruling names a list
// with arrows whose marker entry lies outside the 64 entries the native
// list copies, and not the host list's own entries, nor a list without
// arrows or without a table.
TEST(LanScreenBase, TheArrowsRulingNamesAMarkerEntryOutsideTheCopy) {
    namespace ts = velora::test_support;
    TransportRig r;
    const u32 list = r.s.heap->alloc(1144);
    ASSERT_NE(list, 0u);
    struct Row {
        u8 arrows;
        u32 table, entry;
        bool ruled;
    };
    for (const Row& row : {Row{1, 0x5C97C0, 3, false}, Row{1, 0x5C97C0, 63, false}, Row{1, 0x5C97C0, 64, true},
                           Row{1, 0x5C97C0, 0xFFFFFFFFu, true}, Row{0, 0x5C97C0, 64, false}, Row{1, 0, 64, false}}) {
        SCOPED_TRACE(testing::Message() << int{row.arrows} << " " << std::hex << row.table << " " << row.entry);
        std::memset(r.m.at(list, 1144, true), 0, 1144);
        r.m.put8(list + 29, row.arrows);
        r.m.put32(list + 12, row.table);
        r.m.put32(list + 16, row.entry);
        const unsigned what = ts::lan_screens_twin_ruled({0x48DDA0, list, nullptr, 0, &r.m});
        EXPECT_EQ((what & ts::kScreensRuledDraws) != 0, row.ruled);
    }
}

// The list's draw writes its window (the first visible row +1136, the
// visible rows +1140), which the native row's store of its copy of the line
// table (16 lines of 128 bytes at 0x8303E8) puts back where those words lie
// over the table: the ruling names the bytes of a list whose window words
// reach the table, from one byte over its start to one over its end (the
// campaign's list at 0x83061B among them), and not a list whose window ends
// where the table starts, nor one whose record starts in the table with its
// window past the end, nor a list on the heap, nor another routine's list.
TEST(LanScreenBase, TheLineTableRulingNamesAListWhoseWindowLiesOverTheTable) {
    namespace ts = velora::test_support;
    TransportRig r;
    constexpr u32 kTable = 0x8303E8, kTableEnd = kTable + 16 * 128, kWindow = 1136;
    const u32 heap = r.s.heap->alloc(1144);
    ASSERT_NE(heap, 0u);
    struct Row {
        u32 list;
        bool ruled;
    };
    for (const Row& row : {Row{kTable - kWindow - 8, false}, Row{kTable - kWindow - 7, true}, Row{0x83061B, true},
                           Row{kTableEnd - kWindow - 1, true}, Row{kTableEnd - kWindow, false}, Row{heap, false}}) {
        SCOPED_TRACE(testing::Message() << std::hex << row.list);
        // The record zeroed where it is mapped, so that no other ruling of
        // the draw holds on what the module's globals hold there.
        if (const PcRaceMemory::Region* whole = r.m.find(row.list, 1144); whole != nullptr && whole->writable)
            std::memset(r.m.at(row.list, 1144, true), 0, 1144);
        const unsigned what = ts::lan_screens_twin_ruled({0x48DDA0, row.list, nullptr, 0, &r.m});
        EXPECT_EQ(what & ts::kScreensRuledBytes, row.ruled ? ts::kScreensRuledBytes : 0u);
        // The bytes alone: the draws, calls, answer and refusal are compared.
        EXPECT_EQ(what & ~ts::kScreensRuledBytes, 0u);
        EXPECT_EQ(ts::lan_screens_twin_ruled({0x48E490, row.list, nullptr, 0, &r.m}) & ts::kScreensRuledBytes, 0u);
    }
}

// The label text setter's ruling names a text whose bytes, up to its end,
// reach a field the setter writes (the width +16, the length +24, the text
// +36 to +135), and not one that ends before them, lies on the fields it
// leaves (+28, the colour +136) or lies elsewhere.
TEST(LanScreenBase, TheTextOverItsLabelRulingNamesATextOnTheWrittenFields) {
    namespace ts = velora::test_support;
    TransportRig r;
    const u32 block = r.s.heap->alloc(400), label = block + 100, elsewhere = r.s.heap->alloc(8);
    ASSERT_NE(block, 0u);
    ASSERT_NE(elsewhere, 0u);
    struct Row {
        std::int32_t at;  // the text's first byte, from the label
        u32 length;       // its characters, then its end
        bool ruled;
    };
    for (const Row& row : {Row{-8, 7, false}, Row{-8, 30, true}, Row{0, 15, false}, Row{0, 16, true},
                           Row{20, 4, true}, Row{28, 3, false}, Row{100, 0, true}, Row{136, 4, false}}) {
        SCOPED_TRACE(testing::Message() << row.at << " " << row.length);
        std::memset(r.m.at(block, 400, true), 0, 400);
        const u32 text = label + static_cast<u32>(row.at);
        for (u32 i = 0; i < row.length; ++i) r.m.put8(text + i, 'a');
        const u32 args[] = {text};
        const unsigned what = ts::lan_screens_twin_ruled({0x4EDD50, label, args, 1, &r.m});
        EXPECT_EQ((what & ts::kScreensRuledBytes) != 0, row.ruled);
    }
    r.m.put8(elsewhere, 'R');
    r.m.put8(elsewhere + 1, 0);
    const u32 args[] = {elsewhere};
    EXPECT_EQ(ts::lan_screens_twin_ruled({0x4EDD50, label, args, 1, &r.m}) & ts::kScreensRuledBytes, 0u);
}

// The message box's ruling names a panel whose class table's slot, the one
// the routine calls, names another routine than the panel's own table
// does there: each routine by its own slots (the set-up +4, the draw +8
// and +12, the suspension +16), and not the panel's table, a copy of it,
// or a table whose slot lies outside the map.
TEST(LanScreenBase, ThePanelSlotRulingNamesTheSlotTheRoutineCalls) {
    namespace ts = velora::test_support;
    constexpr u32 kPanelTable = 0x5C1838;
    TransportRig r;
    const u32 box = r.s.heap->alloc(4900), table = r.s.heap->alloc(32);
    ASSERT_NE(box, 0u);
    ASSERT_NE(table, 0u);
    ASSERT_NE(r.m.find(kPanelTable, 20), nullptr);
    const unsigned kAll = ts::kScreensRuledAnswer | ts::kScreensRuledBytes | ts::kScreensRuledDraws |
                          ts::kScreensRuledCalls | ts::kScreensRuledRefusal;
    struct Row {
        u32 panel;       // the class word at +112
        int moved_slot;  // the copy's slot changed, -1 none
        bool setup, draw, suspend;
    };
    for (const Row& row : {Row{kPanelTable, -1, false, false, false}, Row{table, -1, false, false, false},
                           Row{table, 4, true, false, false}, Row{table, 8, false, true, false},
                           Row{table, 12, false, true, false}, Row{table, 16, false, false, true},
                           Row{0xFFFFFFF8u, -1, false, false, false}}) {
        SCOPED_TRACE(testing::Message() << std::hex << row.panel << " " << row.moved_slot);
        std::memset(r.m.at(box, 4900, true), 0, 4900);
        for (u32 o = 0; o < 20; o += 4) r.m.put32(table + o, r.m.u32(kPanelTable + o));
        if (row.moved_slot >= 0) r.m.put32(table + static_cast<u32>(row.moved_slot), 0x47F110);
        r.m.put32(box + 112, row.panel);
        for (const auto& [routine, ruled] : {std::pair<u32, bool>{0x4927B0, row.setup}, {0x492FB0, row.draw},
                                             {0x492B50, row.suspend}}) {
            const unsigned what = ts::lan_screens_twin_ruled({routine, box, nullptr, 0, &r.m});
            EXPECT_EQ((what & kAll) == kAll, ruled) << std::hex << routine;
        }
    }
}

// The whole-record ruling names an object whose record runs past the map,
// by the record its routine takes (a panel's 4,784 bytes, a choice list's
// 1,144, a text widget's 1,164, a label's 140, the error screen's 4,840),
// and only where the native row refused; a record mapped whole is
// compared.
TEST(LanScreenBase, TheWholeRecordRulingNamesARecordNotMappedWhole) {
    namespace ts = velora::test_support;
    TransportRig r;
    const u32 block = r.s.heap->alloc(4840);
    ASSERT_NE(block, 0u);
    const PcRaceMemory::Region* region = r.m.find(block, 4840);
    ASSERT_NE(region, nullptr);
    const u32 end = region->base + static_cast<u32>(region->length);
    for (const auto& [routine, size] : {std::pair<u32, u32>{0x48C520, 4784}, {0x48CED0, 4784}, {0x48DDA0, 1144},
                                        {0x48E490, 1144}, {0x48E6D0, 1164}, {0x4EDB90, 140}, {0x4DD1C0, 4840},
                                        {0x492B70, 0x70 + 4784}}) {
        for (const auto& [at, ruled] : {std::pair<u32, bool>{block, false}, {end - size, false}, {end - size + 1, true},
                                        {end - 4, true}}) {
            SCOPED_TRACE(testing::Message() << std::hex << routine << " " << at);
            const u32 zeroed = end - at < 4840 ? end - at : 4840;
            std::memset(r.m.at(at, zeroed, true), 0, zeroed);
            // A text widget in font 9 at scale 1, so that the measure's
            // ruling holds on none.
            if (routine == 0x48E6D0 && end - at > 0x47C) {
                r.m.put32(at + 0x450, 9);
                r.m.putf(at + 0x478, 1.0f);
            }
            const u32 args[] = {0, 0, 0, 200, 400, 1};
            unsigned if_refused = 0;
            const unsigned what = ts::lan_screens_twin_ruled({routine, at, args, 6, &r.m}, &if_refused);
            EXPECT_EQ(what & ts::kScreensRuledRefusal, 0u);
            EXPECT_EQ((if_refused & ts::kScreensRuledRefusal) != 0, ruled);
        }
    }
    // A record in the image's read-only constants, which the native row
    // cannot map for writing, is ruled too.
    constexpr u32 kConstants = 0x5E8910;
    const PcRaceMemory::Region* constants = r.m.find(kConstants, 1144);
    ASSERT_NE(constants, nullptr);
    ASSERT_FALSE(constants->writable);
    {
        unsigned if_refused = 0;
        ts::lan_screens_twin_ruled({0x48DDA0, kConstants, nullptr, 0, &r.m}, &if_refused);
        EXPECT_NE(if_refused & ts::kScreensRuledRefusal, 0u);
    }
    // A routine that takes no record of its own is not ruled.
    unsigned if_refused = 0;
    ts::lan_screens_twin_ruled({0x4C6390, end - 4, nullptr, 0, &r.m}, &if_refused);
    EXPECT_EQ(if_refused & ts::kScreensRuledRefusal, 0u);
}

// The text style's ruling names a format record (its argument, 1,080
// bytes) that no one window holds whole: one that runs past the heap's end,
// and one whose every byte is mapped but across two windows (the car
// block's end at 0x7E0418, the data image after it), and one in the
// image's read-only constants; and only where the native row refused. A record whole in one window, to its last byte, is
// compared, and so is a style call handed no record word.
TEST(LanScreenBase, TheFormatRecordRulingNamesARecordNoOneWindowHoldsWhole) {
    namespace ts = velora::test_support;
    constexpr u32 kRecord = 1080, kCarBlockEnd = 0x7E0418;
    TransportRig r;
    const u32 widget = r.s.heap->alloc(1164), block = r.s.heap->alloc(kRecord);
    ASSERT_NE(widget, 0u);
    ASSERT_NE(block, 0u);
    const PcRaceMemory::Region* region = r.m.find(block, kRecord);
    ASSERT_NE(region, nullptr);
    const u32 end = region->base + static_cast<u32>(region->length);
    ASSERT_EQ(r.m.find(end, 1), nullptr);
    ASSERT_NE(r.m.find(kCarBlockEnd - kRecord, kRecord), nullptr);
    ASSERT_NE(r.m.find(kCarBlockEnd, kRecord), nullptr);
    // And one in the image's read-only constants, which the native row
    // cannot take for writing.
    constexpr u32 kConstants = 0x5F0000;
    const PcRaceMemory::Region* constants = r.m.find(kConstants, kRecord);
    ASSERT_NE(constants, nullptr);
    ASSERT_FALSE(constants->writable);
    for (const auto& [at, ruled] : {std::pair<u32, bool>{block, false}, {end - kRecord, false},
                                    {end - kRecord + 1, true}, {kCarBlockEnd - kRecord, false},
                                    {kCarBlockEnd - 0x418, true}, {kCarBlockEnd - 1, true}, {kCarBlockEnd, false},
                                    {kConstants, true}}) {
        SCOPED_TRACE(testing::Message() << std::hex << at);
        const u32 args[] = {at};
        unsigned if_refused = 0;
        const unsigned what = ts::lan_screens_twin_ruled({0x48F2D0, widget, args, 1, &r.m}, &if_refused);
        EXPECT_EQ(what & ts::kScreensRuledRefusal, 0u);
        EXPECT_EQ((if_refused & ts::kScreensRuledRefusal) != 0, ruled);
    }
    unsigned if_refused = 0;
    ts::lan_screens_twin_ruled({0x48F2D0, widget, nullptr, 0, &r.m}, &if_refused);
    EXPECT_EQ(if_refused & ts::kScreensRuledRefusal, 0u);
}

// The message scroll's ruling names a panel whose left (with the message's
// inset) or top (with 38.0) is not finite, and only where the native row
// refused; a panel placed anywhere on the finite floats, to their ends, is
// compared.
TEST(LanScreenBase, ThePlaceRulingNamesAPanelOffTheFiniteFloats) {
    namespace ts = velora::test_support;
    constexpr u32 kLeft = 0x1280, kTop = 0x1284, kMessage = 0x4D4, kInset = 0x628074;
    constexpr float kNan = std::bit_cast<float>(0xFFFFFFFFu), kInf = std::numeric_limits<float>::infinity(),
                    kMost = std::numeric_limits<float>::max();
    TransportRig r;
    const u32 panel = r.s.heap->alloc(4784);
    ASSERT_NE(panel, 0u);
    ASSERT_NE(r.m.find(kInset, 4), nullptr);
    ASSERT_TRUE(std::isfinite(r.m.f32(kInset)));
    std::memset(r.m.at(panel, 4784, true), 0, 4784);
    // The message widget in font 9 at scale 1, so that the measure's
    // ruling holds on none.
    r.m.put32(panel + kMessage + 0x450, 9);
    r.m.putf(panel + kMessage + 0x478, 1.0f);
    const u32 args[] = {0, 0, 0};
    for (const auto& [left, top, ruled] :
         {std::tuple<float, float, bool>{0.0f, 0.0f, false}, {80.0f, 129.0f, false}, {kMost, -kMost, false},
          {-kMost, kMost, false}, {kNan, 0.0f, true}, {0.0f, kNan, true}, {kInf, 0.0f, true}, {0.0f, -kInf, true},
          {-kInf, kInf, true}}) {
        SCOPED_TRACE(testing::Message() << left << " " << top);
        r.m.putf(panel + kLeft, left);
        r.m.putf(panel + kTop, top);
        unsigned if_refused = 0;
        const unsigned what = ts::lan_screens_twin_ruled({0x48CE20, panel, args, 3, &r.m}, &if_refused);
        EXPECT_EQ(what & ts::kScreensRuledRefusal, 0u);
        EXPECT_EQ((if_refused & ts::kScreensRuledRefusal) != 0, ruled);
        // The panel's other routines are not ruled for its place.
        unsigned other = 0;
        EXPECT_EQ(ts::lan_screens_twin_ruled({0x48C520, panel, args, 0, &r.m}, &other) & ts::kScreensRuledRefusal, 0u);
        EXPECT_EQ(other & ts::kScreensRuledRefusal, 0u);
    }
}

// The measure's ruling at the message box's draw names a long-text box
// (+0x1322) whose panel's message widget (+0x70 + 0x4D4) is in another font
// than 9, or at a scale across other than 1.0 (0.0 of either sign draws at
// 1.0), a subnormal one too; under it the count below the box, and with it
// the more-below byte the draw stores, follow each side's measure. A box
// of a short text draws no scrolling text and is compared, and so is the
// box's control, which reads the byte but draws nothing.
TEST(LanScreenBase, TheMeasureRulingNamesTheBoxsMoreBelowByte) {
    namespace ts = velora::test_support;
    constexpr u32 kPanelTable = 0x5C1838, kLongText = 0x1322, kWidget = 0x70 + 0x4D4;
    TransportRig r;
    const u32 box = r.s.heap->alloc(4900);
    ASSERT_NE(box, 0u);
    const unsigned kAll = ts::kScreensRuledAnswer | ts::kScreensRuledBytes | ts::kScreensRuledDraws |
                          ts::kScreensRuledCalls | ts::kScreensRuledRefusal;
    struct Row {
        u8 long_text;
        u32 font;
        float across;
        bool ruled;
    };
    for (const Row& row : {Row{1, 9, 1.0f, false}, Row{1, 9, 0.0f, false}, Row{1, 9, -0.0f, false},
                           Row{1, 9, 2.0f, true}, Row{1, 9, std::bit_cast<float>(0x48u), true},
                           Row{1, 3, 1.0f, true}, Row{0, 9, 2.0f, false}, Row{0, 3, 1.0f, false}}) {
        SCOPED_TRACE(testing::Message() << int{row.long_text} << " " << row.font << " " << row.across);
        std::memset(r.m.at(box, 4900, true), 0, 4900);
        r.m.put32(box + 112, kPanelTable);
        r.m.put8(box + kLongText, row.long_text);
        r.m.put32(box + kWidget + 0x450, row.font);
        r.m.putf(box + kWidget + 0x478, row.across);
        r.m.putf(box + kWidget + 0x47C, 1.0f);
        EXPECT_EQ(ts::lan_screens_twin_ruled({0x492FB0, box, nullptr, 0, &r.m}) & kAll, row.ruled ? kAll : 0u);
        EXPECT_EQ(ts::lan_screens_twin_ruled({0x492B90, box, nullptr, 0, &r.m}) & ts::kScreensRuledBytes, 0u);
    }
}

TEST(LanScreenBase, PreviewFrameByKind) {
    struct Case {
        std::int32_t kind, choice;
        u32 frame;
    };
    const Case cases[] = {{0, 0, 63}, {0, 1, 64}, {0, 2, 0},  {1, 0, 10}, {1, 5, 29},  {1, 19, 56}, {1, 20, 0},
                          {1, -1, 0}, {2, 0, 13}, {2, 3, 45}, {2, 4, 0},  {3, 2, 62},  {3, 3, 0},   {4, 0, 0},
                          {2, -1, 0}, {3, -1, 0}, {3, 0, 60}, {-1, 0, 0}};
    ScreenRig r;
    const u32 screen = r.base();
    r.n.labels_4ee2e0(screen);
    for (const Case& c : cases) {
        r.m.put32(screen + scr::kKind, static_cast<u32>(c.kind));
        r.m.put32(screen + scr::kChoice, static_cast<u32>(c.choice));
        r.n.screen_draw_4ee090(screen);
        EXPECT_EQ(r.m.u32(screen + scr::kPreview + 0x0C), c.frame) << c.kind << " " << c.choice;
        EXPECT_EQ(r.m.u32(screen + scr::kPreview + 0x10), c.frame) << c.kind << " " << c.choice;
        // The picture is asked for again every frame while it has no handle.
        r.n.call(0x465250, {}, screen + scr::kPreview);
    }
    EXPECT_EQ(native_network_stats().faults, 0u);
}

// The synthetic image's course kinds are c + 3 for courses 0 to 14 and
// none of kinds 14 to 18 for the rest: course 11 is of kind 14, 12 and 13 of
// kinds 15 and 16, 14 of kind 17.
// Mask bits: course 0 bit 4, 11 bit 14, 15 bit 5, 16 bit 1.
TEST(LanSetupChoices, CourseLists) {
    ScreenRig r;
    for (u32 c = 0; c < 15; ++c) ASSERT_EQ(r.m.u32(kCourseKinds + 4 * c), c + 3) << c;
    for (u32 c = 15; c < 30; ++c) {
        const u32 kind = r.m.u32(kCourseKinds + 4 * c);
        ASSERT_TRUE(kind < 14 || kind > 18) << c;
    }
    std::vector<u32> second_half;
    for (u32 c = 15; c < 30; ++c) second_half.push_back(c);
    struct Case {
        u8 group, fixed;
        u32 mask;
        std::vector<u32> courses;
    };
    const Case cases[] = {
        {0, 0, 0, {1, 4}},
        {0, 0, (1u << 4) | (1u << 14), {0, 1, 4, 11}},
        {5, 0, 0, {1, 4}},
        {1, 0, 0xFFFFFFFF, {11}},
        {1, 0, 0, {}},
        {2, 0, 0xFFFFFFFF, {12, 13}},
        {3, 0, 0xFFFFFFFF, {14}},
        {4, 0, 0xFFFFFFFF, second_half},
        {4, 0, (1u << 5) | (1u << 1) | (1u << 4), {15, 16}},
        {4, 1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {1, 1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        r.m.put8(kSetup + 7, c.group);
        r.m.put8(kSetup + 8, c.fixed);
        r.m.put32(kSetup + 16, c.mask);
        r.m.put32(kCourseCount, 77);
        pattern_course_list(r.m);
        // The list's build answers nothing a caller reads: it ran, and wrote
        // the list and its count alone.
        const auto diff = velora::test_support::GuestDiff::writable(r.m);
        EXPECT_TRUE(invoke(0x4EE720, 0).first) << native_network_stats().last_fault;
        EXPECT_TRUE(diff.wrote(course_list_writes(c.courses))) << int{c.group} << " " << c.mask;
        for (u32 course = 0; course < 32; ++course) {
            bool listed = false;
            for (u32 x : c.courses) listed = listed || x == course;
            if (c.fixed == 0) {
                EXPECT_EQ(invoke(0x4EE390, 0, {course}).second, listed ? 1u : 0u) << course;
            }
        }
    }
}

// Group level 1 lists the courses of kind 14 the record holds: courses 1
// and 4, of that kind here, whatever the course mask says, and course 11
// by its mask bit; group 2 then keeps courses 1 and 4 out. The case
// installs its own image with courses 1 and 4 of kind 14.
TEST(LanSetupChoices, CoursesOneAndFourOfKindFourteen) {
    ASSERT_EQ(velora::platform::EmbeddedExeRanges[0].bytes, nullptr);
    velora::test_support::SyntheticImage image;
    image.put32(kCourseKinds + 4, 14);
    image.put32(kCourseKinds + 16, 14);
    std::string error;
    ASSERT_TRUE(velora::test_support::install_synthetic_image(
        image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
        << error;
    ScreenRig r;
    ASSERT_EQ(r.m.u32(kCourseKinds + 4), 14u);
    ASSERT_EQ(r.m.u32(kCourseKinds + 16), 14u);
    struct Case {
        u8 group;
        u32 mask;
        std::vector<u32> courses;
    };
    const Case cases[] = {
        {1, 0, {1, 4}},
        {1, 0xFFFFFFFF, {1, 4, 11}},
        {1, (1u << 4) | (1u << 14), {1, 4, 11}},
        {2, 0xFFFFFFFF, {12, 13}},
        {0, 0, {1, 4}},
    };
    for (const Case& c : cases) {
        r.m.put8(kSetup + 7, c.group);
        r.m.put8(kSetup + 8, 0);
        r.m.put32(kSetup + 16, c.mask);
        r.m.put32(kCourseCount, 77);
        pattern_course_list(r.m);
        // The list's build answers nothing a caller reads: it ran.
        const auto diff = velora::test_support::GuestDiff::writable(r.m);
        EXPECT_TRUE(invoke(0x4EE720, 0).first) << native_network_stats().last_fault;
        EXPECT_TRUE(diff.wrote(course_list_writes(c.courses))) << int{c.group} << " " << c.mask;
    }
}

// Unlock entries: 0xFFFF always, 0xFFFE never, else a bit of the active
// profile's unlock bytes; the car test reads the course's row.
TEST(LanSetupChoices, UnlockTest) {
    ScreenRig r;
    r.m.put16(kUnlocks + 16 * 3 + 0, 0xFFFF);
    r.m.put16(kUnlocks + 16 * 3 + 2, 0xFFFE);
    r.m.put16(kUnlocks + 16 * 3 + 4, 13);  // byte 1, bit 5
    r.m.put16(kUnlocks + 16 * 3 + 6, 2);
    r.m.put16(kUnlocks + 16 * 3 + 8, 0xFFFD);  // -3: byte 0, bit 5
    r.m.put16(kUnlocks + 16 * 3 + 10, 0xFFFA);  // -6: byte 0, bit 2
    for (u32 i = 0; i < 4; ++i) r.m.put8(kProfileUnlocks + i, 0);
    r.m.put8(kProfileUnlocks + 1, 1u << 5);
    r.m.put8(kProfileUnlocks + 0, 0xFF & ~(1u << 2));
    struct Case {
        u32 column, answer;
    };
    const Case cases[] = {{0, 1}, {1, 0}, {2, 1}, {3, 0}, {4, 1}, {5, 0}};
    for (const Case& c : cases) EXPECT_EQ(invoke(0x4C8FC0, 0, {3, c.column}).second, c.answer) << c.column;
    // The unlock test itself: the byte by the signed division of the bit
    // number, the bit by its low three bits.
    const Case bits[] = {{13, 1}, {2, 0}, {0xFFFFFFFD, 1}, {0xFFFFFFFA, 0}};
    for (const Case& c : bits) {
        const auto answer = invoke(0x4474E0, 0x7C23E0, {c.column});
        EXPECT_TRUE(answer.first) << c.column;
        EXPECT_EQ(answer.second & 0xFF, c.answer) << c.column;
    }
    // 0xFFFE never, even with every profile bit set.
    for (u32 i = 0; i < 4; ++i) r.m.put8(kProfileUnlocks + i, 0xFF);
    EXPECT_EQ(invoke(0x4C8FC0, 0, {3, 1}).second, 0u);
    // Through the course's row: course 7 uses row 3, car j column j - 1.
    r.m.put8(kCourseRows + 7, 3);
    EXPECT_EQ(invoke(0x447730, 0x7C23E0, {7, 2}).second, 0u);
    EXPECT_EQ(invoke(0x447730, 0x7C23E0, {7, 1}).second, 1u);
}

// The check keeps a listed course, replaces a missing one by the first
// listed course with car 1, then keeps a listed car or takes the first
// listed car (in the ten-course mode the course slot's default car).
TEST(LanSetupChoices, SetupCheck) {
    ScreenRig r;
    // Course rows: every course uses row 0; cars 2, 5 and 8 unlocked there.
    for (u32 c = 0; c < 30; ++c) r.m.put8(kCourseRows + c, 0);
    for (u32 j = 0; j < 8; ++j) r.m.put16(kUnlocks + 2 * j, 0xFFFE);
    r.m.put16(kUnlocks + 2 * 1, 0xFFFF);
    r.m.put16(kUnlocks + 2 * 4, 0xFFFF);
    r.m.put16(kUnlocks + 2 * 7, 0xFFFF);
    struct Case {
        u8 fixed, group;
        u32 mask;
        std::int8_t course, car;
        u8 flag;
        std::int8_t course_after, car_after;
        u8 second_half, flag_after;
    };
    const Case cases[] = {
        {0, 0, 1u << 14, 11, 5, 0, 11, 5, 0, 0},   // both listed
        {0, 0, 1u << 14, 11, 8, 0, 11, 8, 0, 0},   // the last car listed
        {0, 0, 1u << 14, 11, 3, 1, 11, 2, 0, 1},   // car not listed: the first listed car
        {0, 0, 0, 11, 5, 2, 1, 2, 0, 0},           // course missing: first course, car 1, then car 2
        {0, 4, 1u << 5, 3, 5, 3, 15, 2, 1, 0},     // second half, car reset to 1 then replaced
        {0, 0, 0, -1, 5, 0, 1, 2, 0, 0},           // a negative chosen course is missing too
    };
    for (const Case& c : cases) {
        r.m.put8(kSetup + 8, c.fixed);
        r.m.put8(kSetup + 7, c.group);
        r.m.put32(kSetup + 16, c.mask);
        r.m.put8(kChosenCourse, static_cast<u8>(c.course));
        r.m.put8(kChosenCar, static_cast<u8>(c.car));
        r.m.put8(0x830374, c.flag);
        r.m.put32(0x84B390, 0);
        // The check answers nothing a caller reads: it ran.
        EXPECT_TRUE(invoke(0x4EE930, 0).first) << native_network_stats().last_fault;
        EXPECT_EQ(static_cast<std::int8_t>(r.m.u8(kChosenCourse)), c.course_after) << int{c.course};
        EXPECT_EQ(static_cast<std::int8_t>(r.m.u8(kChosenCar)), c.car_after) << int{c.course};
        EXPECT_EQ(r.m.u8(0x83036D), c.second_half) << int{c.course};
        EXPECT_EQ(r.m.u8(0x830374), c.flag_after) << int{c.course};
    }
    // The fixed-group word decides the second-half flag by the group word.
    r.m.put32(0x84B390, 1);
    r.m.put32(0x84B394, 1);
    r.m.put8(kChosenCourse, 11);
    r.m.put8(kSetup + 7, 0);
    r.m.put32(kSetup + 16, 1u << 14);
    invoke(0x4EE930, 0);
    EXPECT_EQ(r.m.u8(0x83036D), 1u);
    r.m.put32(0x84B394, 0);
    invoke(0x4EE930, 0);
    EXPECT_EQ(r.m.u8(0x83036D), 0u);
    r.m.put32(0x84B390, 0);
    EXPECT_EQ(words(r.m, kCarList, kCarCount), (std::vector<u32>{2, 5, 8}));
}

// The ten-course mode lists courses 0 to 9 and the cars of the course's
// arcade class (the image's class 0 lists cars 2 and 3); a car not among
// them becomes the slot's default car of the table at 0x5B39F4.
TEST(LanSetupChoices, TenCourseMode) {
    ScreenRig r;
    for (u32 c = 0; c < 10; ++c) r.m.put8(0x689FA8 + c, 0);
    r.m.put8(kSetup + 8, 1);
    struct Case {
        std::int8_t course, car, course_after, car_after;
    };
    const Case cases[] = {{7, 7, 7, 5}, {7, 3, 7, 3}, {4, 1, 4, 3}, {20, 2, 0, 1}, {0, 2, 0, 2}};
    for (const Case& c : cases) {
        r.m.put8(kChosenCourse, static_cast<u8>(c.course));
        r.m.put8(kChosenCar, static_cast<u8>(c.car));
        invoke(0x4EE930, 0);
        EXPECT_EQ(r.m.u32(kCourseCount), 10u);
        EXPECT_EQ(static_cast<std::int8_t>(r.m.u8(kChosenCourse)), c.course_after) << int{c.course};
        EXPECT_EQ(static_cast<std::int8_t>(r.m.u8(kChosenCar)), c.car_after) << int{c.course} << " " << int{c.car};
        EXPECT_EQ(words(r.m, kCarList, kCarCount), (std::vector<u32>{2, 3}));
    }
    // The default car of a slot, by the index's signed low byte, in AL over
    // that byte's sign extension.
    EXPECT_EQ(invoke(0x46BD20, 0, {7}).second, 5u);
    EXPECT_EQ(invoke(0x46BD20, 0, {4}).second, 3u);
    EXPECT_EQ(invoke(0x46BD20, 0, {0x307}).second, 5u);
    EXPECT_EQ(invoke(0x46BD20, 0, {0x920000}).second, r.m.u8(0x5B39F4));
    EXPECT_EQ(invoke(0x46BD20, 0x5B39F5, {0xFFFFFFFF}).second, 0xFFFFFF00u | r.m.u8(0x5B39F3));
    EXPECT_EQ(invoke(0x46BD20, 0x5B39F5, {0x1FF}).second, 0xFFFFFF00u | r.m.u8(0x5B39F3));
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

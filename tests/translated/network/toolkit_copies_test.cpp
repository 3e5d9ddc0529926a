// The toolkit routines the network set holds as the bulk set does, the
// same bodies with their callees leaving the set: a text widget's split and
// wrapped line draws, the text drawn in a rectangle, the choice list's item
// link, the name keyboard's key page reset, the placed widget's
// constructor and destructor and the text style a format record applies
// (one table through the native rows, the translation in a child and the
// fixture). For the draws the line table is filled by the
// stood-in split or wrap; each drawn line is recorded with the pen position
// it was drawn at.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "../../lan/lan_rig.h"
#include "bridge/guest_string.h"
#include "fixture_twin_run.h"
#include "frontend/frontend_text_widget.h"
#include "lan_twins_module.h"
#include "support/guest_ranges.h"
#include "support/network_twin_cases.h"
#include "support/translated_fixture.h"
#include "translated/network/network_set.h"

namespace velora::test::network_toolkit_copies_tests {
namespace {

using platform::PcRaceCall;

constexpr std::uint32_t kFlagsCall = 0x42C360, kPenCall = 0x42CC00, kDrawCall = 0x42CDD0, kSplitCall = 0x48EA50,
                        kWrapCall = 0x48EB60;
constexpr std::uint32_t kSplit = 0x48F040, kWrapped = 0x48F0B0;
constexpr std::uint32_t kWidget = 0x0B010000, kLines = 0x8303E8;

struct Drawn {
    std::int32_t x, y;
    std::string text;
    bool operator==(const Drawn&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Drawn& d) { return o << "(" << d.x << ", " << d.y << " '" << d.text << "')"; }

TEST(NetworkToolkitCopies, SplitAndWrappedLinesDrawWhereTheirRowsAndAlignmentPutThem) {
    struct Case {
        const char* what;
        std::uint32_t routine, flags, height;
        float x, y;
        std::vector<std::string> lines;
        std::vector<Drawn> want;
        bool last_drawn;  // EAX is the last draw's, else 0
    } cases[] = {
        {"split: an empty row keeps its place", kSplit, 0x0001, 14, 12.7f, 30.2f, {"first", "", "third"},
         {{12, 30, "first"}, {12, 58, "third"}}, false},
        {"split: nothing to draw", kSplit, 0x0001, 14, 12.0f, 30.0f, {}, {}, false},
        {"wrapped: centred", kWrapped, 0x1001, 14, 40.0f, 100.0f, {"one", "two", "three"},
         {{40, 79, "one"}, {40, 93, "two"}, {40, 107, "three"}}, true},
        {"wrapped: standing on y", kWrapped, 0x2001, 14, 40.0f, 100.0f, {"one", "two", "three"},
         {{40, 58, "one"}, {40, 72, "two"}, {40, 86, "three"}}, true},
        {"wrapped: centring wins", kWrapped, 0x3001, 14, 40.0f, 100.0f, {"one", "two", "three"},
         {{40, 79, "one"}, {40, 93, "two"}, {40, 107, "three"}}, true},
        {"wrapped: an empty line before the last counts", kWrapped, 0x2001, 10, 40.0f, 100.0f, {"a", "b", "", "d"},
         {{40, 60, "a"}, {40, 70, "b"}, {40, 90, "d"}}, true},
        {"wrapped: positions truncate toward zero", kWrapped, 0x0001, 14, 99.9f, -0.5f, {"x"}, {{99, 0, "x"}}, true},
    };
    for (const Case& c : cases) {
        TranslatedFixture f{platform::network_functions, platform::network_pops_table()};
        f.block(kWidget, 1164);
        f.block(kLines, 16 * 128);
        std::vector<Drawn> drawn;
        std::int32_t pen_x = 0, pen_y = 0;
        const auto fill = [&](TranslatedFixture& fx, const PcRaceCall&) {
            for (std::uint32_t i = 0; i < 16; ++i) {
                const std::string s = i < c.lines.size() ? c.lines[i] : "";
                for (std::uint32_t j = 0; j <= s.size(); ++j) fx.put8(kLines + 128 * i + j, j < s.size() ? s[j] : 0);
            }
            return 0u;
        };
        f.stand_in(kSplitCall, 4, fill);
        f.stand_in(kWrapCall, 0, fill);
        f.stand_in(kFlagsCall, 0);
        f.stand_in(kPenCall, 0, [&](TranslatedFixture&, const PcRaceCall& p) {
            pen_x = static_cast<std::int32_t>(p.args[0]);
            pen_y = static_cast<std::int32_t>(p.args[1]);
            return 0u;
        });
        f.stand_in(kDrawCall, 0, [&](TranslatedFixture& fx, const PcRaceCall& d) {
            std::string s;
            for (std::uint32_t a = d.args[0]; fx.u8(a) != 0; ++a) s.push_back(static_cast<char>(fx.u8(a)));
            drawn.push_back({pen_x, pen_y, s});
            return 0xD0u + static_cast<std::uint32_t>(drawn.size());
        });
        f.put32(kWidget + 0x34, std::bit_cast<std::uint32_t>(c.x));
        f.put32(kWidget + 0x38, std::bit_cast<std::uint32_t>(c.y));
        f.put32(kWidget + 0x480, c.flags);
        f.put32(kWidget + 0x484, c.height);

        const auto r = f.run(c.routine, kWidget, {});
        EXPECT_EQ(r.removed, 0u) << c.what;
        EXPECT_EQ(drawn, c.want) << c.what;
        EXPECT_EQ(r.eax, c.last_drawn ? 0xD0u + drawn.size() : 0u) << c.what;
        ASSERT_FALSE(f.calls.empty()) << c.what;
        EXPECT_EQ(f.calls.front().address, c.routine == kSplit ? kSplitCall : kWrapCall) << c.what;
        EXPECT_EQ(f.calls.front().ecx, kWidget) << c.what;
        if (c.routine == kSplit) {
            EXPECT_EQ(f.calls.front().args[0], kWidget + 0x4E) << c.what << ": the widget's text";
            EXPECT_TRUE(f.calls_to(kFlagsCall).empty()) << c.what;
        } else {
            EXPECT_EQ(f.calls_to(kFlagsCall).size(), 1 + c.want.size()) << c.what << ": once, then before every line";
        }
    }
}

// A line goes to the draw as its format with no values, as the module's
// draw formats it: "%%" shows one "%", and a "%" that starts anything else
// (a peer's name holds any byte) shows as written, as the native rows draw
// it, with no value read and no conversion refused. A line with no such
// "%" goes to the draw as the line table holds it.
TEST(NetworkToolkitCopies, SplitAndWrappedLinesShowTheirPercentSignsAsTheNativeRowsDo) {
    struct Case {
        const char* line;
        const char* shown;
        bool as_it_stands;
    } cases[] = {
        {"100%%", "100%", true},          {"ab%", "ab%", false},   {"50% d", "50% d", false},
        {"x%q", "x%q", false},            {"%s and %d", "%s and %d", false}, {"%%%", "%%", false},
        {"5%%%d", "5%%d", false},         {"no sign", "no sign", true},
    };
    for (const std::uint32_t routine : {kSplit, kWrapped})
        for (const Case& c : cases) {
            TranslatedFixture f{platform::network_functions, platform::network_pops_table()};
            f.block(kWidget, 1164);
            f.block(kLines, 16 * 128);
            const auto fill = [&](TranslatedFixture& fx, const PcRaceCall&) {
                const std::string s = c.line;
                for (std::uint32_t j = 0; j <= s.size(); ++j) fx.put8(kLines + j, j < s.size() ? s[j] : 0);
                for (std::uint32_t i = 1; i < 16; ++i) fx.put8(kLines + 128 * i, 0);
                return 0u;
            };
            f.stand_in(kSplitCall, 4, fill);
            f.stand_in(kWrapCall, 0, fill);
            f.stand_in(kFlagsCall, 0);
            f.stand_in(kPenCall, 0);
            std::vector<std::string> shown;
            unsigned values = 0;
            std::uint32_t format = 0;
            f.stand_in(kDrawCall, 0, [&](TranslatedFixture& fx, const PcRaceCall& d) {
                format = d.args[0];
                try {
                    shown.push_back(platform::guest_format(fx.memory, d.args[0], [&] { return ++values, 0u; }));
                } catch (const std::exception& e) {
                    shown.push_back(std::string("refused: ") + e.what());
                }
                return 1u;
            });
            f.put32(kWidget + 0x480, 1);
            f.put32(kWidget + 0x484, 14);
            f.run(routine, kWidget, {});
            const char* what = routine == kSplit ? "split" : "wrapped";
            EXPECT_EQ(shown, std::vector<std::string>{c.shown}) << what << " \"" << c.line << "\"";
            EXPECT_EQ(values, 0u) << what << " \"" << c.line << "\": a value read that the call never passed";
            EXPECT_EQ(format == kLines, c.as_it_stands) << what << " \"" << c.line << "\": the line table's own line";
        }
}

// Text in a rectangle, in the widget's style: words that fit share a line,
// the rest break onto the next; EAX counts the lines below the rectangle.
TEST(NetworkToolkitCopies, TextInARectangleBreaksAtWordsThatDoNotFit) {
    constexpr std::uint32_t kMeasureCall = 0x42C370, kLineFormat = 0x626468, kText = 0x0B020000;
    struct Case {
        const char* what;
        std::string text;
        std::int32_t x1, y1;
        std::vector<Drawn> want;
        std::uint32_t below;
    } cases[] = {
        {"one line", "ab cd", 300, 200, {{50, 100, "ab cd"}}, 0},
        {"broken at the word, its space kept", "ab cd", 80, 200, {{50, 100, "ab "}, {50, 110, "cd"}}, 0},
        {"the second line below", "ab cd", 80, 110, {{50, 100, "ab "}}, 1},
    };
    for (const Case& c : cases) {
        TranslatedFixture f{platform::network_functions, platform::network_pops_table()};
        f.block(kWidget, 1164);
        f.block(kText, 0x100);
        f.image(kLineFormat, {'%', 's', 0, 0, ' ', 0, 0, 0});
        f.put32(kWidget + 0x480, 0x2001);
        f.put32(kWidget + 0x484, 10);
        for (std::uint32_t a : {0x42CA60u, 0x42CC60u, 0x42CCB0u, 0x42CCA0u, kFlagsCall}) f.stand_in(a, 0);
        // Every character 10 pixels wide, the word space one character.
        f.stand_in(kMeasureCall, 0, [](TranslatedFixture& fx, const PcRaceCall& w) {
            std::uint32_t n = 0;
            while (fx.u8(w.args[0] + n) != 0) ++n;
            return 10 * n;
        });
        std::vector<Drawn> drawn;
        std::int32_t pen_x = 0, pen_y = 0;
        f.stand_in(kPenCall, 0, [&](TranslatedFixture&, const PcRaceCall& p) {
            pen_x = static_cast<std::int32_t>(p.args[0]);
            pen_y = static_cast<std::int32_t>(p.args[1]);
            return 0u;
        });
        f.stand_in(kDrawCall, 0, [&](TranslatedFixture& fx, const PcRaceCall& d) {
            EXPECT_EQ(d.args[0], kLineFormat) << c.what << ": the line goes as an argument of \"%s\"";
            std::string s;
            for (std::uint32_t a = d.args[1]; fx.u8(a) != 0; ++a) s.push_back(static_cast<char>(fx.u8(a)));
            drawn.push_back({pen_x, pen_y, s});
            return 0u;
        });
        f.write(kText, std::vector<std::uint8_t>(c.text.begin(), c.text.end()));
        const auto r = f.run(0x48E6D0, kWidget,
                             {kText, 50, 100, static_cast<std::uint32_t>(c.x1), static_cast<std::uint32_t>(c.y1), 0});
        EXPECT_EQ(r.removed, 24u) << c.what;
        EXPECT_EQ(drawn, c.want) << c.what;
        EXPECT_EQ(r.eax, c.below) << c.what;
    }
}

// Items link at the chain's end; EAX is the item before the new one, 0 for
// the first, and the new item's link is cleared.
TEST(NetworkToolkitCopies, ChoiceListItemsLinkAtTheEnd) {
    constexpr std::uint32_t kList = 0x0B040000, kItems = 0x0B050000, kItemBytes = 0x600, kNext = 0x5DC;
    TranslatedFixture f{platform::network_functions, platform::network_pops_table()};
    f.block(kList, 0x40);
    f.block(kItems, 3 * kItemBytes);
    for (std::uint32_t i = 0; i < 3; ++i) f.put32(kItems + kItemBytes * i + kNext, 0xDEADBEEF);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const auto link = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x48DA80, kList, {kItems + kItemBytes * i});
        EXPECT_EQ(r.eax, i == 0 ? 0u : kItems + kItemBytes * (i - 1)) << i;
        EXPECT_EQ(r.removed, 4u) << i;
        // The new item's link cleared and the head or the last link taking it.
        test_support::GuestWrites linked;
        linked.u32(kItems + kItemBytes * i + kNext, 0);
        linked.u32(i == 0 ? kList + 8 : kItems + kItemBytes * (i - 1) + kNext, kItems + kItemBytes * i);
        EXPECT_TRUE(link.wrote(linked)) << i;
    }
    EXPECT_TRUE(f.calls.empty());
}

// The placed widget's constructor: the base's first (outside the set), then
// its own class and a zero position; EAX is the widget.
TEST(NetworkToolkitCopies, PlacedWidgetConstructorZeroesItsPosition) {
    constexpr std::uint32_t kObject = 0x0B030000, kBaseConstructor = 0x48F480;
    TranslatedFixture f{platform::network_functions, platform::network_pops_table()};
    f.block(kObject, 0x100);
    for (std::uint32_t at = 0x34; at <= 0x40; at += 4) f.put32(kObject + at, 0x3F800000);
    f.put32(kObject + 0x30, 0xA5A5A5A5), f.put32(kObject + 0x44, 0xA5A5A5A5);  // beside the position
    f.stand_in(kBaseConstructor, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
        fx.put32(c.ecx, 0x5C18C8);
        return 0u;
    });
    const auto made = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x48E4D0, kObject, {});
    test_support::GuestWrites placed;
    placed.u32(kObject, 0x5C1888);
    for (std::uint32_t at = 0x34; at <= 0x40; at += 4) placed.u32(kObject + at, 0);
    EXPECT_TRUE(made.wrote(placed)) << "the class and the position alone";
    ASSERT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(f.calls[0].address, kBaseConstructor);
    EXPECT_EQ(f.calls[0].ecx, kObject);
    EXPECT_EQ(r.eax, kObject);
    EXPECT_EQ(r.removed, 0u);
}

// Every key page is reset (the count read again each turn), none when the
// count is zero or below; EAX is the pages reset, or the count itself.
TEST(NetworkToolkitCopies, KeyPageResetResetsEveryPage) {
    constexpr std::uint32_t kKeyboard = 0x0B020000, kUiReset = 0x465250;
    for (const std::uint32_t count : {3u, 1u, 0u, 0xFFFFFFFEu}) {
        TranslatedFixture f{platform::network_functions, platform::network_pops_table()};
        f.block(kKeyboard, 0x700);
        f.put32(kKeyboard + 0x550, count);
        f.stand_in(kUiReset, 0);
        const auto keys = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x468E00, kKeyboard, {});
        EXPECT_TRUE(keys.wrote(test_support::GuestWrites())) << count << ": the resets are stand-ins";
        EXPECT_EQ(r.eax, count) << count;
        EXPECT_EQ(r.removed, 0u) << count;
        const auto resets = f.calls_to(kUiReset);
        const std::uint32_t want = static_cast<std::int32_t>(count) > 0 ? count : 0;
        ASSERT_EQ(resets.size(), want) << count;
        for (std::uint32_t i = 0; i < want; ++i) EXPECT_EQ(resets[i].ecx, kKeyboard + 0xF0 + 160 * i) << count;
        EXPECT_EQ(f.calls.size(), want) << count;
    }
}

// The placed widget's destructor puts its own class back, then ends in the
// base's destructor (outside the set), which sees the placed class.
TEST(NetworkToolkitCopies, PlacedWidgetDestructorEndsInTheBases) {
    constexpr std::uint32_t kObject = 0x0B030000, kBaseDestructor = 0x48F4D0;
    TranslatedFixture f{platform::network_functions, platform::network_pops_table()};
    f.block(kObject, 0x100);
    for (std::uint32_t at = 4; at < 0x48; at += 4) f.put32(kObject + at, 0x5A5A5A5A);
    f.put32(kObject, 0x5C18A0);
    std::uint32_t seen = 0;
    f.stand_in(kBaseDestructor, 0, [&](TranslatedFixture& fx, const PcRaceCall& c) {
        seen = fx.u32(c.ecx);
        fx.put32(c.ecx, 0x5C18C8);
        return 0x77u;
    });
    const auto gone = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x48E500, kObject, {});
    EXPECT_TRUE(gone.wrote(test_support::GuestWrites().u32(kObject, 0x5C18C8))) << "the base's class, last";
    ASSERT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(f.calls[0].address, kBaseDestructor);
    EXPECT_EQ(f.calls[0].ecx, kObject);
    EXPECT_EQ(seen, 0x5C1888u) << "the placed class while the base's destructor runs";
    EXPECT_EQ(r.eax, 0x77u) << "the base's EAX";
    EXPECT_EQ(r.removed, 0u);
}

// The deleting destructors of the window, the list box, the placed widget
// and the text widget: each destroys its object down to the base's
// destructor (outside the set), frees the record through the game's release
// once when bit 0 of its flags is set and not at all when it is clear, and
// answers the object with its flags word removed.
TEST(NetworkToolkitCopies, DeletingDestructorsFreeOnlyWhenBitZeroAsks) {
    constexpr std::uint32_t kObject = 0x0B040000, kTable = kObject + 0x1C00, kBaseDestructor = 0x48F4D0,
                            kRelease = 0x5801A7, kListClear = 0x48E440, kCloseSlot = 0x0B050000,
                            kTib = 0x0B060000, kEndOfChain = 0xFFFFFFFF;
    struct Case {
        const char* what;
        std::uint32_t routine, flags;
        bool freed;
    } cases[] = {
        {"window, freed", 0x48CED0, 1, true},         {"window, kept", 0x48CED0, 0, false},
        {"list box, freed", 0x48D950, 3, true},       {"list box, kept", 0x48D950, 2, false},
        {"placed widget, freed", 0x48E570, 1, true},  {"placed widget, kept", 0x48E570, 0, false},
        {"text widget, freed", 0x48EF70, 1, true},    {"text widget, kept", 0x48EF70, 0xFFFFFFFE, false},
    };
    for (const Case& c : cases) {
        TranslatedFixture f{platform::network_functions, platform::network_pops_table()};
        f.block(kObject, 0x2000);
        f.block(kTib, 64);
        f.module.tib = kTib;
        f.put32(kTib, kEndOfChain);
        f.stand_in(kBaseDestructor, 0);
        f.stand_in(kRelease, 0);
        // The list box closes its caption and window through their tables
        // and empties its list outside the set first.
        f.stand_in(kListClear, 0);
        f.stand_in(kCloseSlot, 0);
        f.put32(kTable + 16, kCloseSlot);
        f.put32(kObject + 0x4D4, kTable);
        f.put32(kObject + 0x960, kTable);
        const auto r = f.run(c.routine, kObject, {c.flags});
        const auto frees = f.calls_to(kRelease);
        ASSERT_EQ(frees.size(), c.freed ? 1u : 0u) << c.what;
        if (c.freed) {
            EXPECT_EQ(frees[0].args[0], kObject) << c.what;
        }
        const auto bases = f.calls_to(kBaseDestructor);
        ASSERT_FALSE(bases.empty()) << c.what;
        EXPECT_EQ(bases.back().ecx, kObject) << c.what << ": the object's own base destructor ends it";
        EXPECT_EQ(r.eax, kObject) << c.what;
        EXPECT_EQ(r.removed, 4u) << c.what;
        EXPECT_EQ(f.u32(kTib), kEndOfChain) << c.what << ": the exception chain as it was";
    }
}

// A text format record applied to a text widget: the record's text printed
// as a format without values, its line limit, clip, font, colour, mode,
// scales, flag byte, position (through the placed widget's position setter,
// which the set holds too) and text flags copied; the wrap flag raised by a
// clip with room both ways (signed), never lowered; the line height, the
// first line, the visible flag and the bytes the record does not carry kept.
namespace text_style {

using test_support::twin;
using test_support::TwinBytes;
using test_support::TwinCase;

constexpr std::uint32_t kStyle = 0x48F2D0, kPrintCall = 0x48EE80, kPosition = 0x48E510;
constexpr std::uint32_t kCaption = twin(0x000), kRecord = twin(0x800);

struct Record {
    std::string text = "Start";
    std::int32_t clip[4] = {0, 0, 480, 640};
    std::uint32_t x = std::bit_cast<std::uint32_t>(100.0f), y = std::bit_cast<std::uint32_t>(-10.0f);
};

TwinCase style_case(const char* name, const Record& r, std::uint8_t wrap_before, std::uint8_t wrap_after,
                    const std::string& shown) {
    const auto clip = [&](int i) { return static_cast<std::uint32_t>(r.clip[i]); };
    TwinCase c{name, kStyle, kCaption, {kRecord}, {}, {}};
    // The caption as a screen left it: its old text, hidden, wrapped or not,
    // a line height and a first line of its own, marks in the bytes no
    // record field reaches.
    c.placed.push_back(TwinBytes::words(kCaption, {0x5C18A0}));
    c.placed.push_back(TwinBytes::raw(kCaption + 0x4C, {0, wrap_before}));
    c.placed.push_back(TwinBytes::text(kCaption + 0x4E, "an older and longer text"));
    c.placed.push_back(TwinBytes::raw(kCaption + 0x44E, {0x77, 0x77}));
    c.placed.push_back(TwinBytes::words(kCaption + 0x458, {24}));
    c.placed.push_back(TwinBytes::raw(kCaption + 0x470, {0, 0xAA, 0xAA, 0xAA}));
    c.placed.push_back(TwinBytes::words(kCaption + 0x484, {22, 3}));
    c.placed.push_back(TwinBytes::text(kRecord, r.text));
    c.placed.push_back(TwinBytes::words(kRecord + 0x400, {4, 7, 300, clip(0), clip(1), clip(2), clip(3)}));
    c.placed.push_back(TwinBytes::raw(kRecord + 0x41C, {0x5A, 0x55, 0x55, 0x55}));
    c.placed.push_back(TwinBytes::words(kRecord + 0x420, {0xFF3F474A, std::bit_cast<std::uint32_t>(1.5f),
                                                          std::bit_cast<std::uint32_t>(2.0f), r.x, r.y, 0x1001}));

    c.expected.push_back(TwinBytes::words(kCaption, {0x5C18A0}));
    c.expected.push_back(TwinBytes::words(kCaption + 0x34, {r.x, r.y}));
    c.expected.push_back(TwinBytes::raw(kCaption + 0x4C, {0, wrap_after}));
    c.expected.push_back(TwinBytes::text(kCaption + 0x4E, shown));
    c.expected.push_back(TwinBytes::raw(kCaption + 0x44E, {0x77, 0x77}));
    c.expected.push_back(TwinBytes::words(kCaption + 0x450, {4, 7, static_cast<std::uint32_t>(shown.size()), 300,
                                                             clip(0), clip(1), clip(2), clip(3)}));
    c.expected.push_back(TwinBytes::raw(kCaption + 0x470, {0x5A, 0xAA, 0xAA, 0xAA}));
    c.expected.push_back(TwinBytes::words(kCaption + 0x474, {0xFF3F474A, std::bit_cast<std::uint32_t>(1.5f),
                                                             std::bit_cast<std::uint32_t>(2.0f), 0x1001, 22, 3}));
    c.popped = 4;
    c.calls = {kPrintCall};
    return c;
}

const std::vector<TwinCase>& cases() {
    static const std::vector<TwinCase> all = [] {
        std::vector<TwinCase> v;
        const Record fresh;
        v.push_back(style_case("a constructor's clip wraps the text", fresh, 0, 1, "Start"));
        Record r = fresh;
        r.clip[2] = r.clip[3] = 0;
        v.push_back(style_case("an empty clip leaves the flag down", r, 0, 0, "Start"));
        v.push_back(style_case("an empty clip leaves the flag up", r, 1, 1, "Start"));
        r = fresh;
        r.clip[0] = 10, r.clip[1] = 5, r.clip[2] = 11, r.clip[3] = 5;
        v.push_back(style_case("a clip without height", r, 0, 0, "Start"));
        r.clip[0] = -5, r.clip[1] = -9, r.clip[2] = -1, r.clip[3] = -8;
        v.push_back(style_case("the clip compared signed: room left of zero", r, 0, 1, "Start"));
        r.clip[0] = 0, r.clip[1] = 0, r.clip[2] = -1, r.clip[3] = 640;
        v.push_back(style_case("the clip compared signed: -1 is left of 0", r, 0, 0, "Start"));
        r = fresh;
        r.text = "100%%";
        v.push_back(style_case("two percent signs print one", r, 0, 1, "100%"));
        r = fresh;
        r.text = "";
        v.push_back(style_case("an empty text empties the caption", r, 0, 1, ""));
        r = fresh;
        r.x = 0x7FC01234, r.y = 0x80000000;
        v.push_back(style_case("the position words copied as they stand", r, 0, 1, "Start"));
        // The position setter alone: two words, the float bits not looked at,
        // nothing else of the widget touched.
        TwinCase p{"a position set as words", kPosition, kCaption, {0x7FC01234, 0x80000000}, {}, {}};
        p.placed.push_back(TwinBytes::words(kCaption + 0x30, {0x11111111, 1, 2, 0x33333333, 0x44444444}));
        p.expected.push_back(TwinBytes::words(kCaption + 0x30, {0x11111111, 0x7FC01234, 0x80000000, 0x33333333,
                                                                0x44444444}));
        p.popped = 8;
        v.push_back(p);
        return v;
    }();
    return all;
}

TEST(NetworkToolkitCopies, TheTextStyleTableThroughTheNativeRows) {
    for (const std::string& f : run_twins_on_module(cases(), false)) ADD_FAILURE() << f;
}

TEST(NetworkToolkitCopiesChild, TheTextStyleTableThroughTheTranslation) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    for (const std::string& f : run_twins_on_module(cases(), true)) ADD_FAILURE() << f;
}

// The module's own copies, the print reached through the LAN row as the
// set's call out.
TEST(NetworkToolkitCopies, TheTextStyleTableThroughTheTranslationInAChild) {
    const auto r = lan_test::child("NetworkToolkitCopiesChild.TheTextStyleTableThroughTheTranslation",
                                   {"VLR_NET_TR=48F2D0,48E510"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// Through the fixture: the print is the native text widget's own; the
// position is the set's own setter, so the print is the one call out.
TEST(NetworkToolkitCopies, TheTextStyleTableThroughTheFixture) {
    constexpr std::uint32_t kScratch = 0x0B100000;
    for (const TwinCase& c : cases()) {
        TranslatedFixture f{platform::network_functions, platform::network_pops_table()};
        f.block(kScratch, test_support::kTwinScratchSize);
        f.stand_in(kPrintCall, 0, [](TranslatedFixture& x, const PcRaceCall& p) {
            EXPECT_TRUE(platform::frontend_text_print_48ee80(x.memory, x.memory.bytes(p.args[0], 1164), p.args[1]));
            return 0u;
        });
        run_twin_in_fixture(c, kScratch, f);
        std::vector<std::uint32_t> reached;
        for (const PcRaceCall& p : f.calls) reached.push_back(p.address);
        EXPECT_EQ(reached, c.calls) << c.name;
        if (c.routine != kStyle) continue;
        ASSERT_EQ(f.calls.size(), 1u) << c.name;
        EXPECT_EQ(f.calls[0].args[0], test_support::twin_resolve(kCaption, kScratch)) << c.name << ": printed into";
        EXPECT_EQ(f.calls[0].args[1], test_support::twin_resolve(kRecord, kScratch))
            << c.name << ": the record's text as the format";
    }
}

}  // namespace text_style

}  // namespace
}  // namespace velora::test::network_toolkit_copies_tests

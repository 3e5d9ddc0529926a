// The network screens' widgets built and driven by address through the
// network module's entry point, on its own memory: each result is set
// against the frontend's own body run on a host copy of the same bytes
// (glyphs, images and guest bytes), plus the cases the network screens
// rely on: a long print cut rather than refused, '%' in a name shown as it
// is, the one shared line table, the marquee, the bar colours, the
// allocation-state stack, list and menu scrolling and the panel.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <limits>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/frontend_list.h"
#include "frontend/frontend_scroll_text.h"
#include "frontend/frontend_screen_lists.h"
#include "frontend/frontend_sprite_calls.h"
#include "frontend/frontend_glue.h"
#include "frontend/frontend_choice_list.h"
#include "frontend/frontend_text.h"
#include "frontend/frontend_text_widget.h"
#include "frontend/frontend_window.h"
#include "lan/lan_widgets.h"
#include "lan_rig.h"
#include "tests/frontend/widget_fixture.h"
#include "tests/support/guest_ranges.h"
#include "tests/support/lan_widget_harness.h"
#include "tests/support/pack_writers_frontend.h"

namespace {

namespace vp = velora::platform;
namespace lan = vp::lan;
namespace wf = velora::widget_fixture;
using lan_test::context;
using lan_test::invoke;
using lan_test::started;
using u32 = std::uint32_t;
using velora::driving::Bytes;

u32 bits(float f) { return std::bit_cast<u32>(f); }

struct Rig {
    vp::FrontendFontPack fonts = wf::font_pack();
    vp::FrontendTextTable texts;
    u32 plain = 0;  // "%s"
    std::vector<u32> sounds;

    Rig() {
        started();
        context().frontend.font_pack = &fonts;
        std::vector<std::vector<std::uint16_t>> strings(600);
        for (std::size_t i = 0; i < strings.size(); ++i) {
            const std::string t = "T" + std::to_string(i);
            strings[i].assign(t.begin(), t.end());
        }
        const std::vector<std::uint8_t> file = velora::test_support::write_text_table(strings);
        EXPECT_TRUE(texts.parse(file.data(), file.size()));
        context().session.text_table = &texts;
        context().session.effect = {this, [](void* user, u32 sound) {
                                        static_cast<Rig*>(user)->sounds.push_back(sound);
                                        return true;
                                    }};
        plain = text("%s");
        frame().glyphs.clear();
        frame().images.clear();
        frame().icons.clear();
    }
    ~Rig() {
        context().frontend.font_pack = nullptr;
        context().session.text_table = nullptr;
        context().session.effect = {};
    }
    vp::PcRaceMemory& m() { return started().memory; }
    vp::NativeFrontendLists& frame() { return vp::native_frontend_lists(context()); }
    u32 alloc(u32 size) { return started().heap->alloc(size); }
    u32 text(const std::string& t) {
        const u32 at = alloc(static_cast<u32>(t.size()) + 1);
        for (std::size_t i = 0; i <= t.size(); ++i) m().put8(at + static_cast<u32>(i), i < t.size() ? t[i] : 0);
        return at;
    }
    std::vector<std::uint8_t> copy(u32 at, u32 size) {
        std::vector<std::uint8_t> out(size);
        for (u32 i = 0; i < size; ++i) out[i] = m().u8(at + i);
        return out;
    }
    std::string string_at(u32 at, u32 most = 2048) {
        std::string out;
        for (u32 i = 0; i < most && m().u8(at + i) != 0; ++i) out.push_back(static_cast<char>(m().u8(at + i)));
        return out;
    }
    void call(u32 routine, u32 self, std::vector<u32> args = {}) {
        const auto [ran, eax] = invoke(routine, self, std::move(args));
        ASSERT_TRUE(ran) << std::hex << routine << ": " << vp::native_network_stats().last_fault;
        (void)eax;
    }
    u32 answer(u32 routine, u32 self, std::vector<u32> args = {}) {
        const auto [ran, eax] = invoke(routine, self, std::move(args));
        EXPECT_TRUE(ran) << std::hex << routine << ": " << vp::native_network_stats().last_fault;
        return eax;
    }
    // A text widget built on network memory.
    u32 widget() {
        const u32 w = alloc(vp::text_widget::kSize);
        call(0x48E590, w);
        return w;
    }
};

bool same(const std::vector<vp::FrontendGlyph>& a, const std::vector<vp::FrontendGlyph>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}
bool same(const std::vector<vp::FrontendListImage>& a, const std::vector<vp::FrontendListImage>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

namespace tw = vp::text_widget;

// A formatted text of 1,024 characters or more keeps its first 1,023 (the
// widget does not keep its old text), for print and for set; a '%' that a
// name brings is shown as it is.
TEST(LanWidgets, PrintCutsAndKeepsPercentSigns) {
    Rig rig;
    const u32 w = rig.widget();
    const std::string long_text(1500, 'a');
    for (u32 routine : {0x48EE80u, 0x48F280u}) {
        rig.call(0x48EE80, 0, {w, rig.plain, rig.text("old")});
        std::vector<u32> args = {w, rig.plain};
        if (routine == 0x48F280) args.insert(args.end(), {9, 0xFF112233});
        args.push_back(rig.text(long_text));
        // The text cut to 1,023 characters and its end over the old one, its
        // length; the set's font and colour too (the font word another
        // before, so that its store shows); nothing else.
        rig.m().put32(w + tw::kFont, 0x33);
        const auto diff = velora::test_support::GuestDiff::writable(rig.m());
        rig.call(routine, 0, args);
        std::vector<std::uint8_t> cut(1023, 'a');
        cut.push_back(0);
        velora::test_support::GuestWrites writes;
        writes.bytes(w + tw::kText, cut).u32(w + tw::kLength, 1023);
        if (routine == 0x48F280) writes.u32(w + tw::kFont, 9).u32(w + tw::kColour, 0xFF112233);
        EXPECT_TRUE(diff.wrote(writes)) << std::hex << routine;
    }
    EXPECT_EQ(rig.m().u32(w + tw::kColour), 0xFF112233u);
    rig.call(0x48EE80, 0, {w, rig.plain, rig.text("100%d %s name")});
    EXPECT_EQ(rig.string_at(w + tw::kText), "100%d %s name");
    EXPECT_EQ(rig.m().u32(w + tw::kColour), 0xFF112233u);  // print alone keeps the style
    // The format's words: "%d-%s" with a number and a string.
    rig.call(0x48EE80, 0, {w, rig.text("%d-%s"), 42, rig.text("x")});
    EXPECT_EQ(rig.string_at(w + tw::kText), "42-x");
    // A list row's label is printed the same way: cut, not refused.
    namespace cl = vp::choice_list;
    const u32 list = rig.alloc(cl::kSize);
    rig.call(0x48E310, list);
    rig.call(0x48D970, list, {0, 1, 0xFFFFFFFF, 0xFFFFFFFF, 0, 3, 0, 0});
    EXPECT_EQ(rig.answer(0x48DB30, list, {rig.text(long_text)}), 0u);
    const u32 row = rig.m().u32(list + cl::kFirst);
    EXPECT_EQ(rig.string_at(row + vp::choice_item::kText + tw::kText), long_text.substr(0, 1023));
    rig.call(0x48E490, list);
}

// The display draws what the frontend's body draws on the same bytes, for
// a single line, a wrapped box and a split text; the lines the network
// widgets wrap land in the one shared table.
TEST(LanWidgets, TextDrawsAsTheFrontendBody) {
    Rig rig;
    struct Case {
        const char* name;
        std::string text;
        std::int32_t limit;
        std::int32_t box[4];
    };
    const Case cases[] = {
        {"single line", "Player one", 1024, {0, 0, 0, 0}},
        {"wrapped", "alpha beta gamma delta epsilon zeta", 1024, {10, 10, 110, 200}},
        {"split with the tag", "abcd<newline>efgh ijkl mnop qrst", 10, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const u32 w = rig.widget();
        rig.call(0x48EE80, 0, {w, rig.plain, rig.text(c.text)});
        rig.m().put32(w + tw::kLineLimit, static_cast<u32>(c.limit));
        if (c.box[2] != 0) {
            for (u32 i = 0; i < 4; ++i) rig.m().put32(w + tw::kClipX0 + 4 * i, static_cast<u32>(c.box[i]));
            rig.m().put8(w + tw::kWrap, 1);
        }
        rig.m().putf(w + tw::kX, 100.0f);
        rig.m().putf(w + tw::kY, 50.0f);
        std::vector<std::uint8_t> host = rig.copy(w, tw::kSize);
        rig.frame().glyphs.clear();
        rig.call(0x48F3C0, w);
        vp::FrontendTextLines lines{};
        std::vector<vp::FrontendGlyph> want;
        ASSERT_TRUE(vp::frontend_text_display_48f3c0(wf::view(host), &rig.fonts, lines, want)) << c.name;
        EXPECT_FALSE(want.empty()) << c.name;
        EXPECT_TRUE(same(rig.frame().glyphs, want)) << c.name;
        EXPECT_EQ(host, rig.copy(w, tw::kSize)) << c.name;
        if (c.box[2] != 0 || c.limit < 1024) { EXPECT_EQ(vp::lan::state(context()).widgets.lines, lines) << c.name; }
    }
    // The table is shared: an empty widget's height reads the lines that
    // the last widget left (three lines of 14).
    const u32 other = rig.widget();
    rig.m().put32(other + tw::kLineLimit, static_cast<u32>(0));
    EXPECT_EQ(rig.answer(0x48EF90, other), 14u * 4);
    // A box narrower than any character: sixteen empty lines, one line high.
    const u32 narrow = rig.widget();
    rig.call(0x48EE80, 0, {narrow, rig.plain, rig.text("wide")});
    rig.call(0x48EA50, other, {rig.text("x<newline>y")});
    for (u32 i = 0; i < 4; ++i) rig.m().put32(narrow + tw::kClipX0 + 4 * i, static_cast<u32>(i < 2 ? 0 : 5));
    rig.m().put8(narrow + tw::kWrap, 1);
    EXPECT_EQ(rig.answer(0x48EF90, narrow), 14u);
    for (const auto& line : vp::lan::state(context()).widgets.lines) EXPECT_EQ(line[0], 0);
    // With the flags 0x1000 a wrapped block of three lines of 14 starts 21
    // above y; with 0x2000 alone, 42 above.
    for (const auto& [flags, lift] : {std::pair<u32, float>{0x1000, 21.0f}, {0x2000, 42.0f}, {0x3000, 21.0f}}) {
        const u32 block = rig.widget();
        rig.call(0x48EE80, 0, {block, rig.plain, rig.text("aa\nbb\ncc")});
        for (u32 i = 0; i < 4; ++i) rig.m().put32(block + tw::kClipX0 + 4 * i, static_cast<u32>(i < 2 ? 0 : 300));
        rig.m().put8(block + tw::kWrap, 1);
        rig.m().put32(block + tw::kFlags, flags);
        rig.m().putf(block + tw::kY, 100.0f);
        rig.frame().glyphs.clear();
        rig.call(0x48F3C0, block);
        ASSERT_EQ(rig.frame().glyphs.size(), 6u) << flags;
        EXPECT_EQ(rig.frame().glyphs.front().y, 100.0f - lift) << flags;
        EXPECT_EQ(rig.frame().glyphs.back().y, 100.0f - lift + 28.0f) << flags;
    }
    // A block as high as the most negative word (two lines of 2^30) lifted
    // whole: the lift wraps as the game's registers do, and each line's
    // pen, a 16-bit word, stands at y.
    {
        const u32 block = rig.widget();
        rig.call(0x48EE80, 0, {block, rig.plain, rig.text("aa\nbb")});
        for (u32 i = 0; i < 4; ++i) rig.m().put32(block + tw::kClipX0 + 4 * i, static_cast<u32>(i < 2 ? 0 : 300));
        rig.m().put8(block + tw::kWrap, 1);
        rig.m().put32(block + tw::kFlags, 0x2000);
        rig.m().put32(block + tw::kLineHeight, 0x40000000);
        rig.m().putf(block + tw::kY, 100.0f);
        rig.frame().glyphs.clear();
        rig.call(0x48F3C0, block);
        ASSERT_EQ(rig.frame().glyphs.size(), 4u);
        for (const vp::FrontendGlyph& g : rig.frame().glyphs) EXPECT_EQ(g.y, 100.0f);
    }
    // A hidden widget draws nothing.
    rig.frame().glyphs.clear();
    rig.m().put8(narrow + tw::kVisible, 0);
    rig.call(0x48F3C0, narrow);
    EXPECT_TRUE(rig.frame().glyphs.empty());
}

// An installation whose font pack did not load: the split draw still
// splits the widget's text into the shared lines (the split needs no font)
// and is refused at the first line to draw, as the text layer refuses a
// draw without a font; a text that leaves no line answers 0 and draws
// nothing. The wrapped draw, whose wrap measures in the font, refuses. With
// the pack, a widget naming no font of it is refused by both.
TEST(LanWidgets, MultiLineDrawsWithoutAFontPack) {
    Rig rig;
    struct Case {
        const char* name;
        std::string text;
        std::int32_t limit;
        bool answers;
    };
    const Case cases[] = {
        {"split over the tag and a space", "abcd<newline>efgh ijkl mnop qrst", 10, false},
        {"one short line", "abc", 10, false},
        {"no text", "", 10, true},
        {"a limit that splits nothing", "abcd efgh ijkl", 1, true},
    };
    for (const Case& c : cases) {
        const u32 w = rig.widget();
        rig.call(0x48EE80, 0, {w, rig.plain, rig.text(c.text)});
        rig.m().put32(w + tw::kLineLimit, static_cast<u32>(c.limit));
        // Lines an earlier widget left, which the split must replace.
        vp::FrontendTextLines& shared = vp::lan::state(context()).widgets.lines;
        for (auto& line : shared) line.fill('z');
        std::vector<std::uint8_t> host = rig.copy(w, tw::kSize);
        vp::FrontendTextLines want{};
        vp::frontend_text_split_48ea50(wf::view(host), c.text, want);
        rig.frame().glyphs.clear();
        context().frontend.font_pack = nullptr;
        const auto [ran, eax] = invoke(0x48F040, w, {});
        context().frontend.font_pack = &rig.fonts;
        EXPECT_EQ(ran, c.answers) << c.name << ": " << vp::native_network_stats().last_fault;
        if (c.answers) {
            EXPECT_EQ(eax, 0u) << c.name;
        }
        EXPECT_TRUE(rig.frame().glyphs.empty()) << c.name;
        EXPECT_EQ(vp::lan::state(context()).widgets.lines, want) << c.name;
    }
    const u32 wrapped = rig.widget();
    rig.call(0x48EE80, 0, {wrapped, rig.plain, rig.text("alpha beta gamma")});
    for (u32 i = 0; i < 4; ++i) rig.m().put32(wrapped + tw::kClipX0 + 4 * i, static_cast<u32>(i < 2 ? 0 : 100));
    rig.m().put8(wrapped + tw::kWrap, 1);
    context().frontend.font_pack = nullptr;
    EXPECT_FALSE(invoke(0x48F0B0, wrapped, {}).first);
    context().frontend.font_pack = &rig.fonts;
    const u32 unknown = rig.widget();
    rig.call(0x48EE80, 0, {unknown, rig.plain, rig.text("abcd efgh ijkl")});
    rig.m().put32(unknown + tw::kLineLimit, 5);
    rig.m().put32(unknown + tw::kFont, 12);
    EXPECT_FALSE(invoke(0x48F040, unknown, {}).first);
    EXPECT_FALSE(invoke(0x48F0B0, unknown, {}).first);
}

// The message boxes' measure: font 9 at scale 1 with the flags 0x100,
// as the frontend's width gives it; no font 9, a clear error.
TEST(LanWidgets, MessageMeasure) {
    Rig rig;
    lan::N n(context(), started());
    const u32 text = rig.text("Waiting for 3 players");
    vp::FrontendTextStyle style;
    style.mode = 4;
    style.flags = 0x100;
    const std::int32_t want = vp::frontend_text_width_42c480(rig.fonts.fonts[9], style, "Waiting for 3 players", 0.3f);
    EXPECT_GT(want, 0);
    EXPECT_EQ(lan::text_width_42c370(n, text), static_cast<u32>(want));
    rig.fonts.fonts[9].index = 8;
    try {
        lan::text_width_42c370(n, text);
        FAIL() << "measured without font 9";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "network: 42C370 font 9 not loaded");
    }
}

// A label 300 pixels wide in a 200-pixel window scrolls one pixel a draw
// and shows a second copy 32 pixels after the first, as the frontend's
// label does on the same bytes; a new text through 0x4EDCF0 restarts the
// marquee, through 0x4EDD50 it goes on; 150 characters keep 99, through
// either setter: the last of the 100 text bytes is always the end, so a
// text of 100 characters or more still ends inside the label, its length
// word counting it whole.
TEST(LanWidgets, LabelMarquee) {
    Rig rig;
    namespace st = vp::scroll_text;
    const u32 label = rig.alloc(st::kSize);
    for (u32 i = 0; i < st::kSize; ++i) rig.m().put8(label + i, 0xA5);
    // The native constructor answers the label, the translation 0, as the
    // game's does. Every word to +0x84 cleared, then the window of 640 and
    // the colour word -1: the whole record, nothing past it.
    {
        const auto diff = velora::test_support::GuestDiff::writable(rig.m());
        EXPECT_EQ(rig.answer(0x4EDC80, label), label);  // a constructor answers its object, both ways
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()
                                   .bytes(label, std::vector<std::uint8_t>(st::kColour, 0))
                                   .u32(label + st::kWindow, 640)
                                   .u32(label + st::kColour, 0xFFFFFFFF)));
    }
    rig.call(0x4EDAF0, label, {rig.text(std::string(30, 'm')), 40, 60, 200, 0xFF00FF00});
    std::vector<std::uint8_t> host = rig.copy(label, st::kSize);
    for (int draw = 0; draw < 3; ++draw) {
        rig.frame().glyphs.clear();
        rig.call(0x4EDB90, label);
        std::vector<vp::FrontendGlyph> want;
        ASSERT_TRUE(vp::frontend_scroll_text_draw_4edb90(wf::view(host), &rig.fonts.fonts[9], want));
        EXPECT_TRUE(same(rig.frame().glyphs, want)) << draw;
        EXPECT_EQ(host, rig.copy(label, st::kSize)) << draw;
    }
    EXPECT_EQ(rig.m().i32(label + st::kOffset), -3);
    rig.call(0x4EDD50, label, {rig.text(std::string(30, 'n'))});
    EXPECT_EQ(rig.m().i32(label + st::kOffset), -3);
    rig.call(0x4EDCF0, label, {rig.text(std::string(30, 'n'))});
    EXPECT_EQ(rig.m().i32(label + st::kOffset), 0);
    rig.call(0x4EDCF0, label, {rig.text(std::string(150, 'p'))});
    EXPECT_EQ(rig.string_at(label + st::kText, 100), std::string(99, 'p'));
    rig.call(0x4EDB90, label);
    const std::int32_t offset = rig.m().i32(label + st::kOffset);
    for (const u32 length : {99u, 100u, 150u}) {
        rig.call(0x4EDD50, label, {rig.text(std::string(length, 'q'))});
        EXPECT_EQ(rig.string_at(label + st::kText, 100), std::string(99, 'q')) << length;
        EXPECT_EQ(rig.m().u8(label + st::kText + 99), 0) << length;
        EXPECT_EQ(rig.m().u32(label + st::kLength), length);
        EXPECT_EQ(rig.m().i32(label + st::kOffset), offset) << length;
    }
}

TEST(LanWidgets, BarColours) {
    Rig rig;
    namespace tg = velora::test_support;
    namespace ib = vp::item_bar;
    const u32 bar = rig.alloc(ib::kSize);
    for (u32 i = 0; i < ib::kSize; ++i) rig.m().put8(bar + i, static_cast<std::uint8_t>(0xA0 + i));
    // x and y come as f32 bits, width and layer as integers. The bar's
    // mover is placed at once (no duration), its flags shown and not
    // highlighted; the bytes after them keep theirs.
    {
        const auto diff = tg::GuestDiff::writable(rig.m());
        rig.call(0x51F580, bar, {std::bit_cast<u32>(100.5f), std::bit_cast<u32>(-50.25f), 200, 12});
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .f32(bar + ib::kX, 100.5f)
                                   .f32(bar + ib::kY, -50.25f)
                                   .f32(bar + 8, 0.0f)
                                   .f32(bar + ib::kTargetX, 100.5f)
                                   .f32(bar + ib::kTargetY, -50.25f)
                                   .f32(bar + 20, 0.0f)
                                   .bytes(bar + 24, std::vector<std::uint8_t>(12, 0))  // the steps
                                   .u8(bar + ib::kMoving, 1)
                                   .u32(bar + ib::kWidth, 200)
                                   .u32(bar + ib::kLayer, 12)
                                   .u8(bar + ib::kShown, 1)
                                   .u8(bar + ib::kHighlighted, 0)));
    }
    for (u32 selected : {1u, 0u}) {
        // The highlight takes the argument's low byte into its flag alone.
        const auto diff = tg::GuestDiff::writable(rig.m());
        EXPECT_EQ(rig.answer(0x51F6A0, bar, {0x5A5A5A00 | selected}) & 0xFF, selected);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u8(bar + ib::kHighlighted, static_cast<std::uint8_t>(selected))));
        rig.frame().images.clear();
        rig.call(0x51F5B0, bar);
        std::vector<std::uint8_t> host = rig.copy(bar, vp::item_bar::kSize);
        std::vector<vp::FrontendListImage> want;
        vp::frontend_bar_draw_51f5b0(wf::view(host), want);
        ASSERT_EQ(rig.frame().images.size(), 3u);
        EXPECT_TRUE(same(rig.frame().images, want));
        for (const vp::FrontendListImage& image : rig.frame().images)
            EXPECT_EQ(image.args[2], selected != 0 ? 0xFFFFCE0Au : 0xFF8B9091u);  // the colour
    }
}

TEST(LanWidgets, AllocationStateStack) {
    Rig rig;
    namespace tg = velora::test_support;
    vp::PcRaceMemory& m = rig.m();
    constexpr u32 kSlots = 0x7B1194, kCount = 0x7B11C0;
    // The slots and the word after them hold distinct words, so a push that
    // writes the wrong slot, or a pop that writes any, shows.
    for (u32 n = 0; n < 5; ++n) m.put32(kSlots + 4 * n, 0x5A5A5A50 + n);
    // A push at a count below four writes that slot and the count one up,
    // nothing else; at four or more (and a wrapped count) it writes nothing.
    const auto push = [&](u32 value) {
        const u32 count = m.u32(kCount);
        const auto diff = tg::GuestDiff::writable(m);
        rig.call(0x440D50, 0, {value});
        tg::GuestWrites writes;
        if (count < 4) writes.u32(kSlots + 4 * count, value).u32(kCount, count + 1);
        EXPECT_TRUE(diff.wrote(writes)) << "push " << value << " at " << count;
    };
    // A pop answers, as the game does, the word above the old top (the
    // value pushed last is below it) and lowers the count without a bound,
    // natively and translated alike; the count is all it writes.
    const auto pop = [&] {
        const u32 count = m.u32(kCount);
        const u32 want = m.u32(kSlots + 4 * count);
        const auto diff = tg::GuestDiff::writable(m);
        EXPECT_EQ(rig.answer(0x440D70, 0), want) << "pop at " << count;
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(kCount, count - 1))) << "pop at " << count;
    };
    m.put32(kCount, 0);
    push(1);
    pop();
    EXPECT_EQ(m.u32(kCount), 0u);
    // Popping empty wraps the count, as the game's word does, and a push
    // onto the wrapped count is dropped.
    pop();
    EXPECT_EQ(m.u32(kCount), 0xFFFFFFFFu);
    push(7);
    m.put32(kCount, 0);
    // Five pushes fill the four slots; the fifth and the word after them are
    // not written.
    for (u32 v = 10; v < 15; ++v) push(v);
    EXPECT_EQ(m.u32(kCount), 4u);
    for (int i = 0; i < 4; ++i) pop();
    for (u32 n = 0; n < 4; ++n) EXPECT_EQ(m.u32(kSlots + 4 * n), 10 + n);
    // A count past the slots is lowered without a write beside them.
    m.put32(kCount, 100);
    pop();
    EXPECT_EQ(m.u32(kCount), 99u);
    m.put32(kCount, 0);
}

// The line table is the game's, at guest 0x8303E8: a split fills it there,
// where the translations draw it from, whichever body splits.
TEST(LanWidgets, TheLineTableIsTheGames) {
    Rig rig;
    const u32 w = rig.widget();
    for (u32 i = 0; i < 16 * 128; ++i) rig.m().put8(0x8303E8 + i, 'x');
    // The widget's line limit lowered to the table's 128; the whole table
    // rewritten: the one line, the rest of it and every other line cleared.
    const u32 text = rig.text("one line");
    const auto diff = velora::test_support::GuestDiff::writable(rig.m());
    rig.call(0x48EA50, w, {text});
    std::vector<std::uint8_t> table(16 * 128, 0);
    std::memcpy(table.data(), "one line", 8);
    EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites().bytes(0x8303E8, table).u32(w + tw::kLineLimit, 128)));
}

// A menu's construction writes its fields and leaves the bytes between
// them as they were, as the game's does; nothing else changes.
TEST(LanWidgets, MenuConstructionKeepsThePadding) {
    Rig rig;
    const u32 menu = rig.alloc(vp::frontend_list::kSize);
    for (u32 i = 0; i < vp::frontend_list::kSize; ++i) rig.m().put8(menu + i, 0xA9);
    const auto diff = velora::test_support::GuestDiff::writable(rig.m());
    EXPECT_EQ(rig.answer(0x4ED950, menu), menu);
    // Every field cleared, then the four with a value of their own: the
    // padding bytes +22, +23 and +49 to +51 are the only ones left.
    namespace fl = vp::frontend_list;
    EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()
                               .bytes(menu, std::vector<std::uint8_t>(22, 0))
                               .bytes(menu + 24, std::vector<std::uint8_t>(25, 0))
                               .bytes(menu + 52, std::vector<std::uint8_t>(8, 0))
                               .u32(menu + fl::kSelected, 0xFFFFFFFF)
                               .u8(menu + fl::kBars, 1)
                               .f32(menu + fl::kSpacing, 16.0f)
                               .u32(menu + fl::kLayer, 12)));
    rig.call(0x4EDAB0, menu);
}

TEST(LanWidgets, VectorsAndMotion) {
    Rig rig;
    vp::PcRaceMemory& m = rig.m();
    const u32 a = rig.alloc(12), b = rig.alloc(12), record = rig.alloc(40);
    const float va[3] = {1.5f, -2.0f, 3.0f}, vb[3] = {0.25f, 4.0f, -1.0f};
    for (u32 i = 0; i < 3; ++i) {
        m.putf(a + 4 * i, va[i]);
        m.putf(b + 4 * i, vb[i]);
    }
    namespace tg = velora::test_support;
    // The sum and the scale write the three words of their destination and
    // nothing else: b, the source, keeps its own.
    {
        const auto diff = tg::GuestDiff::writable(m);
        rig.call(0x40EF10, 0, {a, b});
        tg::GuestWrites writes;
        for (u32 i = 0; i < 3; ++i) writes.f32(a + 4 * i, va[i] + vb[i]);
        EXPECT_TRUE(diff.wrote(writes));
    }
    {
        const auto diff = tg::GuestDiff::writable(m);
        rig.call(0x40F050, 0, {a, b, bits(2.0f)});
        tg::GuestWrites writes;
        for (u32 i = 0; i < 3; ++i) writes.f32(a + 4 * i, vb[i] * 2.0f);
        EXPECT_TRUE(diff.wrote(writes));
    }
    // Component by component, as the game reads and writes them: over
    // vectors that overlap, a component reads the ones already written. a
    // one word after b: a.x += b.x, then a.y += b.y, which is a.x as just
    // written, then a.z += a.y as just written; the scale into one word
    // after its source carries each product on.
    const u32 run = rig.alloc(20);
    const auto lay = [&] {
        const float words[5] = {1.0f, 2.0f, 4.0f, 8.0f, 16.0f};
        for (u32 i = 0; i < 5; ++i) m.putf(run + 4 * i, words[i]);
    };
    lay();
    rig.call(0x40EF10, 0, {run + 4, run});
    const float added[5] = {1.0f, 3.0f, 7.0f, 15.0f, 16.0f};
    for (u32 i = 0; i < 5; ++i) EXPECT_EQ(m.f32(run + 4 * i), added[i]) << i;
    lay();
    rig.call(0x40F050, 0, {run + 4, run, bits(3.0f)});
    const float scaled[5] = {1.0f, 3.0f, 9.0f, 27.0f, 16.0f};
    for (u32 i = 0; i < 5; ++i) EXPECT_EQ(m.f32(run + 4 * i), scaled[i]) << i;
    // The mover record's ten words each hold a value of their own, so every
    // field the start writes shows, and one it should leave shows too.
    const auto mover = [&] {
        for (u32 i = 0; i < 10; ++i) m.putf(record + 4 * i, 100.0f + static_cast<float>(i));
        m.putf(record, 10.0f);
        m.putf(record + 4, 20.0f);
    };
    mover();
    {
        // A timed move: the target, the steps and the flag; the position
        // stays where it was.
        const auto diff = tg::GuestDiff::writable(m);
        rig.call(0x445E60, record, {bits(50.0f), bits(0.0f), bits(4.0f)});
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .f32(record + 12, 50.0f)
                                   .f32(record + 16, 0.0f)
                                   .f32(record + 20, 0.0f)
                                   .f32(record + 24, 10.0f)   // (1 / 4) x 40
                                   .f32(record + 28, -5.0f)   // (1 / 4) x -20
                                   .f32(record + 32, 0.0f)
                                   .u8(record + 36, 1)));
    }
    mover();
    {
        // A move of no duration places the record at its target at once.
        const auto diff = tg::GuestDiff::writable(m);
        rig.call(0x445E60, record, {bits(7.0f), bits(8.0f), bits(0.0f)});
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .f32(record, 7.0f)
                                   .f32(record + 4, 8.0f)
                                   .f32(record + 8, 0.0f)
                                   .f32(record + 12, 7.0f)
                                   .f32(record + 16, 8.0f)
                                   .f32(record + 20, 0.0f)
                                   .f32(record + 24, 0.0f)
                                   .f32(record + 28, 0.0f)
                                   .f32(record + 32, 0.0f)
                                   .u8(record + 36, 1)));
    }
}

// A host list of five rows, three visible, built through the dispatch:
// rows on the module's heap, the stack balanced, selection moves skipping
// an unselectable row with one sound, the window following one row a
// draw, clear keeping count and selection, free giving the heap back.
TEST(LanWidgets, ChoiceList) {
    Rig rig;
    lan::State& s = started();
    namespace cl = vp::choice_list;
    namespace ci = vp::choice_item;
    vp::PcRaceMemory& m = rig.m();
    m.put32(0x7B11C0, 0);
    const std::size_t blocks = s.heap->allocated().size();
    const u32 list = rig.alloc(cl::kSize), format = rig.alloc(vp::text_format::kSize);
    EXPECT_EQ(rig.answer(0x48E310, list), list);
    EXPECT_EQ(rig.answer(0x48D570, format), format);
    rig.call(0x48D970, list, {0, 1, 0xFFFFFFFF, 0xFFFFFFFF, 1, 3, format, 1});
    for (u32 i = 0; i < 5; ++i) EXPECT_EQ(rig.answer(0x48DB30, list, {rig.text("Host " + std::to_string(i))}), i);
    EXPECT_EQ(m.u32(0x7B11C0), 0u);
    EXPECT_EQ(m.i32(list + cl::kCount), 5);
    EXPECT_EQ(m.i32(list + cl::kSelected), 0);
    std::vector<u32> rows;
    for (u32 row = m.u32(list + cl::kFirst); row != 0; row = m.u32(row + ci::kNext)) rows.push_back(row);
    ASSERT_EQ(rows.size(), 5u);
    for (u32 row : rows) EXPECT_TRUE(row >= lan::kHeapBase && row < lan::kHeapBase + lan::kHeapSize);
    EXPECT_EQ(rig.string_at(rows[3] + ci::kText + tw::kText), "Host 3");

    m.put32(rows[1] + ci::kSelectable, 0);
    rig.sounds.clear();
    rig.call(0x48DC60, list, {1});
    EXPECT_EQ(m.i32(list + cl::kSelected), 2);
    EXPECT_EQ(rig.sounds, std::vector<u32>{1});
    rig.call(0x48DC10, list, {0});
    EXPECT_EQ(m.i32(list + cl::kSelected), 0);
    rig.call(0x48DC10, list, {0});
    EXPECT_EQ(m.i32(list + cl::kSelected), 4);  // wraps to the last
    EXPECT_EQ(rig.sounds.size(), 1u);
    // The window moves one row a draw towards row 4: first visible 1, then 2.
    for (std::int32_t first : {1, 2, 2}) {
        rig.call(0x48DDA0, list);
        EXPECT_EQ(m.i32(list + cl::kFirstVisible), first);
    }
    rig.call(0x48E440, list);
    EXPECT_EQ(m.u32(list + cl::kFirst), 0u);
    EXPECT_EQ(m.i32(list + cl::kCount), 5);
    EXPECT_EQ(m.i32(list + cl::kSelected), 4);
    EXPECT_EQ(s.heap->allocated().size(), blocks + 2 + 5 + 5 - 5);  // list, format, texts; rows freed
    rig.call(0x48D970, list, {0, 1, 0xFFFFFFFF, 0xFFFFFFFF, 1, 3, format, 1});
    rig.call(0x48DB30, list, {rig.text("again")});
    rig.call(0x48E490, list);
    EXPECT_EQ(m.u32(list + cl::kFirst), 0u);
    EXPECT_EQ(s.heap->allocated().size(), blocks + 2 + 6);
}

// Five rows, three visible, the selection on row 4: after two draws rows 2
// to 4 show, with the up arrow and without the down arrow. Clearing a menu
// resets its count.
TEST(LanWidgets, Menu) {
    Rig rig;
    namespace fl = vp::frontend_list;
    vp::PcRaceMemory& m = rig.m();
    const u32 menu = rig.alloc(fl::kSize);
    EXPECT_EQ(rig.answer(0x4ED950, menu), menu);
    rig.call(0x4ECFB0, menu, {0, bits(200.0f), 1, 1, 3});
    m.put8(menu + fl::kArrows, 1);
    for (u32 i = 0; i < 5; ++i) EXPECT_EQ(rig.answer(0x4ED160, menu, {rig.text("Row " + std::to_string(i)), 0}), i);
    EXPECT_EQ(m.u32(0x7B11C0), 0u);
    rig.sounds.clear();
    for (int i = 0; i < 4; ++i) rig.call(0x4ED2A0, menu);
    EXPECT_EQ(m.i32(menu + fl::kSelected), 4);
    EXPECT_EQ(rig.sounds, std::vector<u32>(4, 1));
    for (std::int32_t first : {1, 2}) {
        rig.frame().images.clear();
        rig.call(0x4ED3E0, menu);
        EXPECT_EQ(m.i32(menu + fl::kFirstVisible), first);
    }
    std::vector<u32> arrows;
    for (const vp::FrontendListImage& image : rig.frame().images)
        if (image.routine == 0x42D280 && image.args[1] == 0x3004B) arrows.push_back(image.args[5]);
    EXPECT_EQ(arrows, std::vector<u32>{0});  // the up arrow's frame
    rig.call(0x4EDA60, menu);
    EXPECT_EQ(m.i32(menu + fl::kCount), 0);
    EXPECT_EQ(m.u32(menu + fl::kFirst), 0u);
    rig.call(0x4EDAB0, menu);
}

// A menu's selection moves to the argument (the whole word) only from a
// selection within the items, each bound at its equality and a count with
// its upper half set; any other selection stays and answers 0. Nothing
// else the module can write changes.
TEST(LanWidgets, MenuSelectionMovesOnlyFromWithinTheItems) {
    Rig rig;
    namespace fl = vp::frontend_list;
    namespace tg = velora::test_support;
    vp::PcRaceMemory& m = rig.m();
    struct Case {
        std::int32_t selected, count;
        bool moves;
    };
    const Case cases[] = {
        {0, 5, true},         {4, 5, true},          {5, 5, false},          {-1, 5, false},
        {0, 0, false},        {-1, 0, false},        {0x10000, 0x10001, true}, {0x10001, 0x10001, false},
        {INT_MIN, 0x7FFFFFFF, false}, {0x7FFFFFFE, 0x7FFFFFFF, true},
    };
    const u32 menu = rig.alloc(fl::kSize);
    for (const Case& c : cases) {
        constexpr u32 kTarget = 0x81C3A5E7;
        m.put32(menu + fl::kSelected, static_cast<u32>(c.selected));
        m.put32(menu + fl::kCount, static_cast<u32>(c.count));
        const auto diff = tg::GuestDiff::writable(m);
        EXPECT_EQ(rig.answer(0x4ED930, menu, {kTarget}), c.moves ? 1u : 0u) << c.selected << " of " << c.count;
        tg::GuestWrites writes;
        if (c.moves) writes.u32(menu + fl::kSelected, kTarget);
        EXPECT_TRUE(diff.wrote(writes)) << c.selected << " of " << c.count;
    }
}

// A menu sound the effect refuses refuses the step that asked for it; one
// it plays lets the step run.
TEST(LanWidgets, MenuStepRefusedWhenItsSoundIs) {
    namespace fl = vp::frontend_list;
    for (const bool plays : {true, false}) {
        Rig rig;
        vp::PcRaceMemory& m = rig.m();
        const u32 menu = rig.alloc(fl::kSize);
        EXPECT_EQ(rig.answer(0x4ED950, menu), menu);
        rig.call(0x4ECFB0, menu, {0, bits(200.0f), 1, 1, 3});
        for (u32 i = 0; i < 3; ++i) EXPECT_EQ(rig.answer(0x4ED160, menu, {rig.text("Row " + std::to_string(i)), 0}), i);
        static bool answer;
        answer = plays;
        context().session.effect = {&rig, [](void* user, u32 sound) {
                                        static_cast<Rig*>(user)->sounds.push_back(sound);
                                        return answer;
                                    }};
        rig.sounds.clear();
        const std::int32_t selected = m.i32(menu + fl::kSelected);
        const auto diff = velora::test_support::GuestDiff::writable(m);
        const auto [ran, eax] = invoke(0x4ED2A0, menu, {});
        (void)eax;
        EXPECT_EQ(ran, plays);
        EXPECT_EQ(rig.sounds, std::vector<u32>{1});
        // The selection moves on before the sound, as the game stores it
        // first, whether the sound then plays or not; nothing else changes.
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites().u32(menu + fl::kSelected,
                                                                          static_cast<u32>(selected + 1))))
            << plays;
    }
}

// A panel opened 80 wide is 116 wide; flags 2 give the cancel button and
// 32 more height; a title holding '%' shows as it is; the first update
// reads no input; the draw gives the frontend window's pieces.
TEST(LanWidgets, Panel) {
    Rig rig;
    namespace fw = vp::frontend_window;
    vp::PcRaceMemory& m = rig.m();
    const u32 panel = rig.alloc(fw::kSize);
    EXPECT_EQ(rig.answer(0x48C490, panel), panel);
    EXPECT_EQ(m.u32(panel), fw::kVtable);
    EXPECT_EQ(rig.answer(0x48C5B0, panel), 1u);
    EXPECT_EQ(rig.answer(0x48D0C0, panel,
                         {rig.text("Host 50%"), rig.text("Leave the room?"), 2, bits(100.0f), bits(80.0f), bits(80.0f),
                          bits(120.0f), 10, 0}),
              1u);
    EXPECT_EQ(m.i16(panel + fw::kWidth), 116);
    EXPECT_EQ(m.i16(panel + fw::kHeight), 152);
    EXPECT_EQ(m.u8(panel + fw::kBack), 1);
    EXPECT_EQ(m.u8(panel + fw::kConfirm), 0);
    EXPECT_EQ(rig.string_at(panel + fw::kTitle + tw::kText), "Host 50%");
    EXPECT_EQ(rig.answer(0x48D420, panel), 0u);
    EXPECT_EQ(m.u8(panel + fw::kSkipInput), 0);
    std::vector<std::uint8_t> host = rig.copy(panel, fw::kSize);
    rig.frame().glyphs.clear();
    rig.frame().images.clear();
    rig.frame().icons.clear();
    rig.call(0x48C5F0, panel);
    vp::FrontendTextLines lines{};
    std::vector<vp::FrontendGlyph> glyphs;
    std::vector<vp::FrontendListImage> images;
    std::vector<vp::FrontendWindowIcon> icons;
    ASSERT_TRUE(vp::frontend_window_display_48c5f0(wf::view(host), &rig.fonts, lines, glyphs, images, icons));
    EXPECT_TRUE(same(rig.frame().glyphs, glyphs));
    EXPECT_TRUE(same(rig.frame().images, images));
    EXPECT_EQ(rig.frame().icons.size(), icons.size());
    EXPECT_GE(images.size(), 10u);
    rig.call(0x48CA30, panel);
    EXPECT_EQ(m.u8(panel + fw::kOpen), 0);
}

// A list without its scrolling window shows 96 rows from row 0 on every
// draw, whatever its record said; a menu the same.
TEST(LanWidgets, ListsWithoutScrollingShowNinetySix) {
    Rig rig;
    vp::PcRaceMemory& m = rig.m();
    namespace cl = vp::choice_list;
    const u32 list = rig.alloc(cl::kSize);
    rig.call(0x48E310, list);
    rig.call(0x48D970, list, {0, 1, 0xFFFFFFFF, 0xFFFFFFFF, 0, 3, 0, 0});
    for (u32 i = 0; i < 4; ++i) rig.call(0x48DB30, list, {rig.text("Row")});
    m.put32(list + cl::kFirstVisible, 2);
    rig.call(0x48DDA0, list);
    EXPECT_EQ(m.i32(list + cl::kFirstVisible), 0);
    EXPECT_EQ(m.i32(list + cl::kVisible), 96);
    rig.call(0x48E490, list);
    namespace fl = vp::frontend_list;
    const u32 menu = rig.alloc(fl::kSize);
    rig.call(0x4ED950, menu);
    rig.call(0x4ECFB0, menu, {0, bits(200.0f), 1, 0, 3});
    rig.call(0x4ED160, menu, {rig.text("Row"), 0});
    m.put32(menu + fl::kFirstVisible, 1);
    rig.call(0x4ED3E0, menu);
    EXPECT_EQ(m.i32(menu + fl::kFirstVisible), 0);
    EXPECT_EQ(m.i32(menu + fl::kVisible), 96);
    rig.call(0x4EDAB0, menu);
}

// The panel's flags as a table (the buttons, the decide icon's row, the
// 32 rows of height they add), its answers on network memory (cancel 2 and
// decide 1 with their sounds, neither without buttons, no input read by the
// first update) and the fit that keeps it centred moving it up half the
// height a message two lines taller adds.
TEST(LanWidgets, PanelFlagsAnswersAndFit) {
    Rig rig;
    namespace fw = vp::frontend_window;
    vp::PcRaceMemory& m = rig.m();
    vp::FrontendInputSnapshot& input = context().frontend.event.input;
    struct Case {
        u32 flags;
        std::uint8_t cancel, decide;
        u32 icon_row;
        std::int16_t height;
        u32 on_cancel, on_decide;  // the update's answer to each key
    };
    const Case cases[] = {
        {0, 0, 0, 5, 120, 0, 0},
        {1, 0, 1, 5, 152, 0, 1},
        {2, 1, 0, 5, 152, 2, 0},
        {4, 0, 1, 9, 152, 0, 1},
        {3, 1, 1, 5, 152, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const u32 panel = rig.alloc(fw::kSize);
        rig.call(0x48C490, panel);
        rig.call(0x48D0C0, panel, {rig.text("T"), rig.text("M"), c.flags, bits(100.0f), bits(80.0f), bits(200.0f),
                                   bits(120.0f), 10, 0});
        EXPECT_EQ(m.u8(panel + fw::kBack), c.cancel);
        EXPECT_EQ(m.u8(panel + fw::kConfirm), c.decide);
        EXPECT_EQ(m.u32(panel + fw::kIconRow), c.icon_row);
        EXPECT_EQ(m.i16(panel + fw::kHeight), c.height);
        // The first update reads no input, even with decide held.
        input = {};
        input.buttons = 1;
        EXPECT_EQ(rig.answer(0x48D420, panel), 0u);
        rig.sounds.clear();
        input.buttons = 8;
        EXPECT_EQ(rig.answer(0x48D420, panel), c.on_cancel);
        if (c.on_cancel == 2) { EXPECT_EQ(m.u8(panel + fw::kAnswer), 0); }
        input = {};
        rig.answer(0x48D420, panel);  // the key let go
        input.buttons = 1;
        EXPECT_EQ(rig.answer(0x48D420, panel), c.on_decide);
        if (c.on_decide == 1) { EXPECT_EQ(m.u8(panel + fw::kAnswer), 1); }
        std::vector<u32> want;
        if (c.on_cancel == 2) want.push_back(0);
        if (c.on_decide == 1) want.push_back(64);
        EXPECT_EQ(rig.sounds, want);
        input = {};
    }
    // Fit, keeping the panel centred: a message of one line, then one of
    // three lines (line feeds end lines): 28 rows taller, 14 higher.
    const u32 panel = rig.alloc(fw::kSize);
    rig.call(0x48C490, panel);
    rig.call(0x48D0C0, panel, {rig.text("T"), rig.text("one"), 0, bits(100.0f), bits(80.0f), bits(200.0f),
                               bits(120.0f), 10, 0});
    rig.call(0x48CEF0, panel, {1, 0});
    const float y = m.f32(panel + fw::kY);
    const std::int16_t height = m.i16(panel + fw::kHeight);
    rig.call(0x48EE80, 0, {panel + fw::kMessage, rig.plain, rig.text("one\ntwo\nthree")});
    rig.call(0x48CEF0, panel, {1, 0});
    EXPECT_EQ(m.i16(panel + fw::kHeight), height + 28);
    EXPECT_EQ(m.f32(panel + fw::kY), y - 14.0f);
    EXPECT_EQ(m.f32(panel + fw::kTargetY), y - 14.0f);
    // Without keep the height stays.
    rig.call(0x48EE80, 0, {panel + fw::kMessage, rig.plain, rig.text("one")});
    rig.call(0x48CEF0, panel, {0, 0});
    EXPECT_EQ(m.i16(panel + fw::kHeight), height + 28);
}

// The scrolling draw of long message texts: lines of two four-letter words
// in a window two words wide; the first line given is skipped, the lines
// between top and bottom drawn one line height apart, the rest counted
// below; an empty text is one empty line; a window narrower than one
// character ends the walk.
TEST(LanWidgets, ScrollingDraw) {
    Rig rig;
    vp::FrontendTextStyle style;
    style.flags = 0x101;
    const vp::FrontendFont& font = rig.fonts.fonts[9];
    const std::int32_t word = vp::frontend_text_width_42c480(font, style, "aaaa", 0.3f);
    const std::int32_t space = vp::frontend_text_width_42c480(font, style, " ", 0.3f);
    ASSERT_GT(word, 0);
    const u32 w = rig.widget();
    const u32 text = rig.text("aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii");  // five lines
    struct Case {
        const char* name;
        std::int32_t first, bottom;
        std::vector<std::int32_t> ys;  // the y of each line drawn
        u32 below;
    };
    // Line height 14, top 100: with first 1 the pen starts at 86.
    const Case cases[] = {
        {"all fit", 0, 100 + 14 * 5, {100, 114, 128, 142, 156}, 0},
        {"first line skipped", 1, 100 + 14 * 5, {100, 114, 128, 142}, 0},
        {"two below the window", 1, 100 + 14 * 2, {100, 114}, 2},
        {"nothing fits", 0, 100, {}, 5},
    };
    for (const Case& c : cases) {
        rig.frame().glyphs.clear();
        const u32 below = rig.answer(0x48E6D0, w, {text, 40, 100, static_cast<u32>(40 + 2 * word + space),
                                                    static_cast<u32>(c.bottom), static_cast<u32>(c.first)});
        EXPECT_EQ(below, c.below) << c.name;
        std::vector<std::int32_t> ys;
        for (const vp::FrontendGlyph& g : rig.frame().glyphs)
            if (ys.empty() || ys.back() != static_cast<std::int32_t>(g.y)) ys.push_back(static_cast<std::int32_t>(g.y));
        EXPECT_EQ(ys, c.ys) << c.name;
        if (!rig.frame().glyphs.empty()) { EXPECT_EQ(rig.frame().glyphs.front().x, 40.0f) << c.name; }
        // Eight letters a line (the last line two), '%' free.
        if (c.first == 0 && c.below == 0) { EXPECT_EQ(rig.frame().glyphs.size(), 8u * 4 + 4) << c.name; }
    }
    rig.frame().glyphs.clear();
    EXPECT_EQ(rig.answer(0x48E6D0, w, {rig.text(""), 0, 10, 300, 10, 0}), 1u);  // one empty line, below
    EXPECT_TRUE(rig.frame().glyphs.empty());
    // Narrower than a character, where the game would emit empty lines for
    // ever: each character is a line of its own, natively and translated,
    // and the 17 below the window are counted.
    EXPECT_EQ(rig.answer(0x48E6D0, w, {text, 0, 0, 1, 400, 0}), 17u);
    EXPECT_FALSE(rig.frame().glyphs.empty());
    // The same box one wide from the most negative left edge: its width is
    // the edges' difference as the game's registers wrap it.
    EXPECT_EQ(rig.answer(0x48E6D0, w, {text, 0x80000000u, 0, 0x80000001u, 400, 0}), 17u);
    // The panel's message scroll draws the same way inside the message box.
    namespace fw = vp::frontend_window;
    const u32 panel = rig.alloc(fw::kSize);
    rig.call(0x48C490, panel);
    rig.call(0x48D0C0, panel, {rig.text("T"), rig.text("m"), 0, bits(0.0f), bits(0.0f), bits(300.0f),
                               bits(200.0f), 10, 0});
    rig.frame().glyphs.clear();
    const u32 below = rig.answer(0x48CE20, panel, {text, 0, 0});
    EXPECT_EQ(rig.m().u32(panel + fw::kMessage + tw::kFlags), 1u);
    std::vector<vp::FrontendGlyph> want;
    std::vector<std::uint8_t> host = rig.copy(panel, fw::kSize);
    u32 want_below = 0;
    ASSERT_TRUE(vp::frontend_window_message_scroll_48ce20(wf::view(host), &rig.fonts, rig.string_at(text), " ", 0,
                                                          false, want, want_below));
    EXPECT_EQ(below, want_below);
    EXPECT_EQ(rig.frame().glyphs.size(), want.size());
    EXPECT_TRUE(same(rig.frame().glyphs, want));
    EXPECT_FALSE(want.empty());
}

// The message scroll keeps a button row's height free whenever the back or
// confirm byte is set, whatever its value (the frame's row image, drawn only
// for a byte of 1, is the display's own rule).
TEST(LanWidgets, MessageScrollLeavesTheButtonRowForAnySetByte) {
    Rig rig;
    namespace fw = vp::frontend_window;
    std::string words;
    for (int i = 0; i < 60; ++i) words += "word ";
    const u32 text = rig.text(words);
    const u32 panel = rig.alloc(fw::kSize);
    rig.call(0x48C490, panel);
    rig.call(0x48D0C0, panel, {rig.text("T"), rig.text("m"), 0, bits(0.0f), bits(0.0f), bits(300.0f),
                               bits(200.0f), 10, 0});
    struct Case {
        const char* name;
        std::uint8_t back, confirm;
    };
    const Case cases[] = {{"none", 0, 0}, {"back 1", 1, 0}, {"back 2", 2, 0}, {"confirm 0x1C", 0, 0x1C}};
    u32 below[4] = {};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        rig.m().put8(panel + fw::kBack, cases[i].back);
        rig.m().put8(panel + fw::kConfirm, cases[i].confirm);
        below[i] = rig.answer(0x48CE20, panel, {text, 0, 0});
    }
    EXPECT_GT(below[1], below[0]);
    EXPECT_EQ(below[2], below[1]) << cases[2].name;
    EXPECT_EQ(below[3], below[1]) << cases[3].name;
}

// The text box and the format record's style: printed with the box
// record's or the record's own text, the fields taken over, the wrap flag
// set by a valid box and never cleared.
TEST(LanWidgets, TextBoxAndStyle) {
    Rig rig;
    vp::PcRaceMemory& m = rig.m();
    const u32 w = rig.widget();
    const u32 box_text = rig.text("%s joined");
    std::vector<u32> args = {w, box_text, 255, 10, 20, 210, 120, 0x301, 9, 7, 0xFF000000, bits(2.0f), bits(0.5f),
                             rig.text("Kes%d")};
    namespace tg = velora::test_support;
    // The box's fields hold a pattern first, so that each word it stores
    // shows, and the flag byte's neighbours too.
    for (u32 at = tw::kFont; at < tw::kFlags; ++at) m.put8(w + at, static_cast<std::uint8_t>(0xA0 + at % 16));
    m.put8(w + tw::kWrap, 0x5A);
    {
        // The printed text and its length, the box's words, the wrap flag of
        // a valid box and the flag byte's low byte; nothing else.
        const auto diff = tg::GuestDiff::writable(m);
        rig.call(0x48F1B0, 0, args);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .text(w + tw::kText, "Kes%d joined")
                                   .u32(w + tw::kLength, 12)
                                   .u32(w + tw::kLineLimit, 255)
                                   .u32(w + tw::kClipX0, 10)
                                   .u32(w + tw::kClipY0, 20)
                                   .u32(w + tw::kClipX1, 210)
                                   .u32(w + tw::kClipY1, 120)
                                   .u8(w + tw::kWrap, 1)
                                   .u8(w + tw::kFlagByte, 1)
                                   .u32(w + tw::kFont, 9)
                                   .u32(w + tw::kMode, 7)
                                   .u32(w + tw::kColour, 0xFF000000)
                                   .f32(w + tw::kScaleX, 2.0f)
                                   .f32(w + tw::kScaleY, 0.5f)));
    }
    // An empty box leaves the wrap flag as it was (here another value than
    // a store would give): the two clip words it changes alone.
    args[3] = 0;
    args[5] = 0;
    m.put8(w + tw::kWrap, 0x5A);
    {
        const auto diff = tg::GuestDiff::writable(m);
        rig.call(0x48F1B0, 0, args);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites().u32(w + tw::kClipX0, 0).u32(w + tw::kClipX1, 0)));
    }
    m.put8(w + tw::kWrap, 1);
    // A 1,500-character box text keeps its first 1,023.
    args[1] = rig.text(std::string(1500, 'q'));
    rig.call(0x48F1B0, 0, args);
    EXPECT_EQ(m.i32(w + tw::kLength), 1023);

    namespace tf = vp::text_format;
    const u32 record = rig.alloc(tf::kSize);
    rig.call(0x48D570, record);
    const std::string own = "Room 100%%";
    for (std::size_t i = 0; i <= own.size(); ++i) m.put8(record + static_cast<u32>(i), i < own.size() ? own[i] : 0);
    m.put32(record + tf::kColour, 0xFF00AA00);
    m.putf(record + tf::kX, 12.5f);
    const u32 styled = rig.widget();
    EXPECT_EQ(m.i32(record + tf::kClipX1), 480);
    EXPECT_EQ(m.u32(record + tf::kMode), 4u);
    // The record's other words each their own; the widget's fields a
    // pattern, so that each word the style takes over shows.
    m.put32(record + tf::kFont, 11);
    m.put32(record + tf::kLineLimit, 200);
    m.put32(record + tf::kClipX0, 3);
    m.put32(record + tf::kClipY0, 4);
    m.put32(record + tf::kClipY1, 640);  // the box 3, 4, 480, 640
    m.put8(record + tf::kFlagByte, 2);
    m.putf(record + tf::kScaleX, 1.25f);
    m.putf(record + tf::kScaleY, 0.75f);
    m.putf(record + tf::kY, -6.5f);
    m.put32(record + tf::kFlags, 0x00C0FFEE);
    for (u32 at = tw::kFont; at < tw::kLineHeight; ++at) m.put8(styled + at, static_cast<std::uint8_t>(0xA0 + at % 16));
    m.put8(styled + tw::kWrap, 0x5A);
    {
        // The record's text printed, and every field the style takes over:
        // the box and its wrap, font, colour, mode, scales, flag byte, place
        // and flags.
        const auto diff = velora::test_support::GuestDiff::writable(m);
        rig.call(0x48F2D0, styled, {record});
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()
                                   .text(styled + tw::kText, "Room 100%")
                                   .u32(styled + tw::kLength, 9)
                                   .u32(styled + tw::kLineLimit, 200)
                                   .u32(styled + tw::kClipX0, 3)
                                   .u32(styled + tw::kClipY0, 4)
                                   .u32(styled + tw::kClipX1, 480)
                                   .u32(styled + tw::kClipY1, 640)
                                   .u8(styled + tw::kWrap, 1)
                                   .u32(styled + tw::kFont, 11)
                                   .u32(styled + tw::kColour, 0xFF00AA00)
                                   .u32(styled + tw::kMode, 4)
                                   .f32(styled + tw::kScaleX, 1.25f)
                                   .f32(styled + tw::kScaleY, 0.75f)
                                   .u8(styled + tw::kFlagByte, 2)
                                   .f32(styled + tw::kX, 12.5f)
                                   .f32(styled + tw::kY, -6.5f)
                                   .u32(styled + tw::kFlags, 0x00C0FFEE)));
    }
    // A record that no one window holds whole (across the car block's end
    // at 0x7E0418, every byte mapped) is refused by the native row with the
    // widget as it was; the translation reads the fields where they lie.
    const u32 across = 0x7E0418 - 0x418;
    ASSERT_EQ(m.find(across, tf::kSize), nullptr);
    ASSERT_NE(m.find(across, 0x418), nullptr);
    ASSERT_NE(m.find(0x7E0418, tf::kSize), nullptr);
    if (!lan_test::runs_translated(0x48F2D0)) {
        const auto diff = velora::test_support::GuestDiff::writable(m);
        EXPECT_FALSE(invoke(0x48F2D0, styled, {across}).first);
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()));
    }
}

// The widget families' own constructors, destructors and links on network
// memory: the placed widget, list rows and menu rows, the panel's class
// words and its deleting form, the links after the last row without a
// count, and a chain that meets itself refused as a fault.
TEST(LanWidgets, ConstructorsDestructorsAndLinks) {
    Rig rig;
    namespace tg = velora::test_support;
    vp::PcRaceMemory& m = rig.m();
    const u32 placed = rig.alloc(68);
    for (u32 i = 0; i < 68; ++i) m.put8(placed + i, 0xAA);
    {
        // The base's class word and cleared input words, then the placed
        // class word and its four floats; +4 to +11 keep theirs.
        const auto diff = tg::GuestDiff::writable(m);
        EXPECT_EQ(rig.answer(0x48E4D0, placed), placed);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()
                                   .u32(placed, 0x5C1888)
                                   .bytes(placed + 12, std::vector<std::uint8_t>(40, 0))
                                   .f32(placed + 52, 0.0f)
                                   .f32(placed + 56, 0.0f)
                                   .f32(placed + 60, 0.0f)
                                   .f32(placed + 64, 0.0f)));
    }

    namespace ci = vp::choice_item;
    namespace cl = vp::choice_list;
    const u32 list = rig.alloc(cl::kSize);
    rig.call(0x48E310, list);
    u32 rows[3];
    for (u32 i = 0; i < 3; ++i) {
        u32& row = rows[i];
        row = rig.alloc(ci::kSize);
        EXPECT_EQ(rig.answer(0x48DAD0, row), row);
        EXPECT_EQ(m.u32(row + ci::kText), tw::kVtable);
        m.put32(row + ci::kNext, 0xDEADBEEF);
        // The append ends the row's link and hangs it on the list or on the
        // last row: those two words alone.
        const auto diff = tg::GuestDiff::writable(m);
        rig.call(0x48DA80, list, {row});
        EXPECT_TRUE(diff.wrote(
            tg::GuestWrites().u32(row + ci::kNext, 0).u32(i == 0 ? list + cl::kFirst : rows[i - 1] + ci::kNext, row)))
            << i;
    }
    EXPECT_EQ(m.u32(list + cl::kFirst), rows[0]);
    EXPECT_EQ(m.u32(rows[0] + ci::kNext), rows[1]);
    EXPECT_EQ(m.u32(rows[1] + ci::kNext), rows[2]);
    EXPECT_EQ(m.u32(rows[2] + ci::kNext), 0u);
    EXPECT_EQ(m.i32(list + cl::kCount), 0);  // the caller counts
    rig.call(0x48DA20, rows[2]);
    EXPECT_EQ(m.u32(rows[2] + ci::kText), 0x5C18C8u);
    // A chain that meets itself: the link is refused, nothing written.
    m.put32(rows[1] + ci::kNext, rows[0]);
    const u32 loose = rig.alloc(ci::kSize);
    m.put32(loose + ci::kNext, 0xBEEF);
    {
        const auto diff = tg::GuestDiff::writable(m);
        EXPECT_FALSE(invoke(0x48DA80, list, {loose}).first);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }

    namespace li = vp::list_item;
    namespace fl = vp::frontend_list;
    const u32 menu = rig.alloc(fl::kSize);
    rig.call(0x4ED950, menu);
    const u32 first = rig.alloc(li::kSize), second = rig.alloc(li::kSize);
    for (u32 row : {first, second}) {
        m.put8(row + li::kBar + 48, 1);
        m.put8(row + li::kBar + 49, 1);
        EXPECT_EQ(rig.answer(0x4ED100, row), row);
        EXPECT_EQ(m.u8(row + li::kBar + 48), 0);
        EXPECT_EQ(m.u8(row + li::kBar + 49), 0);
        m.put32(row + li::kNext, 0xC0DEC0DE);
        const auto diff = tg::GuestDiff::writable(m);
        rig.call(0x4ED080, menu, {row});
        EXPECT_TRUE(diff.wrote(
            tg::GuestWrites().u32(row + li::kNext, 0).u32(row == first ? menu + fl::kFirst : first + li::kNext, row)));
    }
    EXPECT_EQ(m.u32(menu + fl::kFirst), first);
    EXPECT_EQ(m.u32(first + li::kNext), second);
    m.put8(second + li::kBar + 48, 1);
    rig.call(0x4ED020, second);
    EXPECT_EQ(m.u8(second + li::kBar + 48), 0);
    // The menu's chain meeting itself: refused before the item's link is
    // touched.
    m.put32(second + li::kNext, first);
    const u32 stray = rig.alloc(li::kSize);
    m.put32(stray + li::kNext, 0xBEEF);
    {
        const auto diff = tg::GuestDiff::writable(m);
        EXPECT_FALSE(invoke(0x4ED080, menu, {stray}).first);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }

    namespace fw = vp::frontend_window;
    const u32 panel = rig.alloc(fw::kSize);
    rig.call(0x48C490, panel);
    EXPECT_EQ(rig.answer(0x48C520, panel), 0u);
    for (u32 o : {0u, fw::kTitle, fw::kMessage, fw::kBackCaption, fw::kConfirmCaption})
        EXPECT_EQ(m.u32(panel + o), 0x5C18C8u) << o;
    // The deleting form frees the panel with bit 0 only: the freed block
    // is the next one handed out.
    rig.call(0x48C490, panel);
    EXPECT_EQ(rig.answer(0x48CED0, panel, {0}), panel);
    EXPECT_NE(rig.alloc(fw::kSize), panel);
    EXPECT_EQ(rig.answer(0x48CED0, panel, {1}), panel);
    EXPECT_EQ(rig.alloc(fw::kSize), panel);
}

// The room's ready marks: the position reaches the sprite draw as the
// floats it takes, and a peer's mark time that is NaN or out of range
// gives the integer indefinite frame rather than an undefined conversion.
TEST(LanWidgets, ReadyMarksDrawAtTheirPositionWithAGuardedFrame) {
    Rig rig;
    lan::State& s = started();
    vp::PcRaceMemory& m = s.memory;
    const u32 session = s.heap->alloc(64);
    const u32 player = 0x7D6958;
    std::memset(m.at(session, 64, true), 0, 64);
    std::memset(m.at(player, 2160, true), 0, 2160);
    m.put32(session + 20, 1);
    m.put32(session + 24, player);
    m.put32(player + 8, 3);
    m.put8(player + 2140, 1);
    m.put32(player + 2152, 0);
    m.put32(lan::kSessionWord, session);
    // The integer indefinite names no picture: the draw refuses the mark
    // and only the heading is drawn.
    struct Case {
        float time;
        bool marked;
        std::int32_t frame;
    };
    const float rate = m.f32(0x59DCCC);
    const Case cases[] = {
        {2.0f, true, static_cast<std::int32_t>(2.0f * rate)},
        {std::numeric_limits<float>::quiet_NaN(), false, INT32_MIN},
        {std::numeric_limits<float>::infinity(), false, INT32_MIN},
    };
    lan::N n(context(), s);
    for (const Case& c : cases) {
        m.put32(player + 2144, std::bit_cast<u32>(c.time));
        rig.frame().icons.clear();
        n.ready_marks_4465e0(static_cast<u32>(-40), 25, 2);
        ASSERT_EQ(rig.frame().icons.size(), c.marked ? 2u : 1u) << c.time;
        for (const vp::FrontendWindowIcon& icon : rig.frame().icons) {
            EXPECT_EQ(icon.x, -40.0f) << c.time;
            EXPECT_EQ(icon.y, 25.0f) << c.time;
            EXPECT_EQ(icon.layer, 2u) << c.time;
        }
        EXPECT_EQ(rig.frame().icons[0].frame, 0) << c.time;
        if (c.marked) {
            EXPECT_EQ(rig.frame().icons[1].frame, c.frame) << c.time;
        }
    }
    m.put32(lan::kSessionWord, 0);
}

// The sprite draw: called directly, and as translated code reaches it
// through the frontend owner call, the sprite at its place, depth and
// frame in the frontend layer's icons; a layer past 20 draws nothing.
TEST(LanWidgets, SpriteDraw) {
    Rig rig;
    vp::FrontendWindowIcon icon;
    ASSERT_TRUE(vp::frontend_sprite_draw_429530(0x2C013A, bits(-20.5f), bits(110.0f), 11, 25, icon));
    EXPECT_EQ(icon.tag, 0x2C);
    EXPECT_EQ(icon.scene, 0x13A);
    EXPECT_EQ(icon.x, -20.5f);
    EXPECT_EQ(icon.y, 110.0f);
    EXPECT_EQ(icon.layer, 11u);
    EXPECT_EQ(icon.frame, 25);
    EXPECT_FALSE(vp::frontend_sprite_draw_429530(0x2C013A, 0, 0, 21, 0, icon));
    EXPECT_EQ(icon.layer, 11u);

    const unsigned args[] = {0x2C0139, bits(5.0f), bits(-7.0f), 3, 2};
    unsigned out = 0xCD;
    EXPECT_EQ(vp::native_frontend_owner_call(context(), 0x429530, 0, args, 5, out), 1u);
    ASSERT_EQ(rig.frame().icons.size(), 1u);
    EXPECT_EQ(rig.frame().icons[0].scene, 0x139);
    EXPECT_EQ(rig.frame().icons[0].x, 5.0f);
    EXPECT_EQ(rig.frame().icons[0].y, -7.0f);
    EXPECT_EQ(rig.frame().icons[0].layer, 3u);
    EXPECT_EQ(rig.frame().icons[0].frame, 2);
    EXPECT_EQ(vp::native_frontend_owner_call(context(), 0x429530, 0, args, 4, out), 0u);  // missing the frame
    EXPECT_EQ(rig.frame().icons.size(), 1u);
    // Network code's own call leaves the module through its frontend calls
    // and lands in the same icons.
    vp::PcRaceCall call;
    call.address = 0x429530;
    call.count = 5;
    const u32 words[] = {0x2C013B, bits(-300.0f), bits(200.0f), 12, 25};
    for (u32 i = 0; i < 5; ++i) call.args[i] = words[i];
    lan::network_external(context(), started(), call);
    ASSERT_EQ(rig.frame().icons.size(), 2u);
    EXPECT_EQ(rig.frame().icons[1].scene, 0x13B);
    EXPECT_EQ(rig.frame().icons[1].x, -300.0f);
    EXPECT_EQ(rig.frame().icons[1].layer, 12u);
    EXPECT_EQ(rig.frame().icons[1].frame, 25);
}

}  // namespace

namespace {

// Remote names and texts of every kind of byte, through the fuzz target's
// harness: each is used or cleanly refused, with the scratch stack given
// back and bounded work (a name without an end costs its own bytes).
TEST(LanWidgetsHarness, RemoteBytesAreUsedOrRefused) {
    velora::test_support::LanWidgetHarness harness;
    std::vector<std::vector<std::uint8_t>> inputs;
    for (std::uint8_t mode = 0; mode < 64; ++mode) {
        std::vector<std::uint8_t> in = {mode};
        for (int i = 0; i < 1500; ++i) in.push_back(static_cast<std::uint8_t>((i * 37 + mode) % 256));
        inputs.push_back(in);
        inputs.push_back({mode});
        inputs.push_back({mode, '%', 's', '%', 'n', '%', '9', '9', '9', '9', 'd'});
        std::vector<std::uint8_t> spaces = {mode};
        spaces.resize(3000, ' ');
        inputs.push_back(spaces);
    }
    for (const std::vector<std::uint8_t>& in : inputs)
        EXPECT_TRUE(harness.run(in.data(), in.size())) << int(in[0]) << " size " << in.size();
}

}  // namespace

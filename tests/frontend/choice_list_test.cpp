// The choice list over its 1,144-byte record: the empty and the set-up
// record byte for byte, rows added as sprites and texts, the selection's
// steps and wrap, the display's scrolling window and placement, clearing,
// and chains in guest bytes that loop, run long or leave the memory.
#include "frontend/frontend_choice_list.h"
#include "runtime/frontend_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/frontend/widget_fixture.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using velora::widget_fixture::fbits;
using u32 = std::uint32_t;
namespace cl = choice_list;
namespace ci = choice_item;
namespace ur = ui_resource;

constexpr u32 kTableAddress = 0x5CAE00;

// Bank 0x2B: scenes 0 to 3, each of 40 frames.
const std::vector<FrontendSpriteEntry> kSprites = {
    {0x2B0000, 0, 19}, {0x2B0000, 19, 19}, {0x2B0000, 20, 20}, {0x2B0001, 0, 4}, {0x2B0002, 5, 9}, {0x2B0003, 1, 1},
};

struct Sounds {
    std::vector<u32> played;
    bool accept = true;
    static bool play(void* user, u32 sound) {
        auto* self = static_cast<Sounds*>(user);
        self->played.push_back(sound);
        return self->accept;
    }
};

struct Rig {
    std::unique_ptr<FrontendSprites> sprites = std::make_unique<FrontendSprites>();
    std::shared_ptr<FrontendUiResources> shared_ui = std::make_shared<FrontendUiResources>();
    FrontendUiResources& ui = *shared_ui;
    Sounds sounds;
    FrontendFontPack fonts = velora::widget_fixture::font_pack();
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(cl::kSize + 8, 0xAA);
    std::unique_ptr<FrontendChoiceList> list;
    FrontendTextLines lines{};
    std::vector<FrontendGlyph> glyphs;
    u32 previous = 0;

    Rig() {
        std::vector<FrontendSpriteTiming> scenes(4, FrontendSpriteTiming{40, 0, 32, 32, 0});
        EXPECT_TRUE(sprites->bind_timing(0x2B, scenes));
        ui.sprites = sprites.get();
        ui.sound = {&sounds, Sounds::play};
        EXPECT_TRUE(title_transform_construct_48e310(bytes.data(), bytes.size()));
        list = std::make_unique<FrontendChoiceList>(view(), shared_ui, &fonts);
    }
    Bytes view() { return Bytes(bytes.data(), cl::kSize); }
    bool init(bool vertical = true, std::int32_t selected_marker = 2, std::int32_t row_marker = 1,
              bool scrolling = false, std::int32_t visible = 96) {
        return list->initialize_48d970(kTableAddress, kSprites, vertical, selected_marker, row_marker, scrolling,
                                       visible, Bytes(), 0);
    }
    // `n` sprite rows of entry 3.
    void rows(int n) {
        for (int i = 0; i < n; ++i) {
            u32 index = 0;
            ASSERT_TRUE(list->add_sprite_48e390(3, previous, index));
        }
    }
    std::int32_t selected() { return view().i32(cl::kSelected); }
    void selectable(std::int32_t row, std::int32_t value) { list->item(row).puti(ci::kSelectable, value); }
    Bytes sprite(std::int32_t row) { return list->item(row).sub(ci::kSprite, ur::kSize); }
    Bytes marker(std::int32_t row) { return list->item(row).sub(ci::kMarker, ur::kSize); }
    bool display() { return list->display_48dda0(1.0f, lines, glyphs); }
};

// A choice list over a view one byte short of its record, or without a UI
// record, refuses every routine and leaves the bytes as they were.
TEST(ChoiceList, AShortRecordOrNoUiRefusesEveryRoutine) {
    for (const bool short_view : {true, false}) {
        SCOPED_TRACE(short_view ? "short view" : "no UI record");
        Rig r;
        const std::vector<std::uint8_t> before = r.bytes;
        FrontendChoiceList list(Bytes(r.bytes.data(), short_view ? cl::kSize - 1 : cl::kSize),
                                short_view ? r.shared_ui : nullptr, &r.fonts);
        u32 previous = 0, index = 0;
        bool moved = true;
        if (short_view) {
            EXPECT_FALSE(list.initialize_48d970(kTableAddress, kSprites, true, 2, 1, false, 96, Bytes(), 0));
            EXPECT_FALSE(list.add_sprite_48e390(3, previous, index));
            EXPECT_FALSE(list.add_text_48db30("A", previous, index));
            EXPECT_FALSE(list.move(true, moved));
            EXPECT_FALSE(list.next_48dc60(0));
            EXPECT_FALSE(list.prev_48dc10(0));
            EXPECT_EQ(list.item(0).data, nullptr);
        }
        EXPECT_FALSE(list.clear_48e440());
        EXPECT_FALSE(list.display_48dda0(1.0f, r.lines, r.glyphs));
        EXPECT_TRUE(r.glyphs.empty());
        EXPECT_EQ(r.bytes, before);
    }
}

// The display of a list placed or spaced by a value that is not finite is
// refused and draws nothing; a non-finite step too.
TEST(ChoiceList, ADisplayAtANonFinitePlaceOrSpacingIsRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const std::uint32_t at : {cl::kX, cl::kY, cl::kSpacing}) {
        Rig r;
        ASSERT_TRUE(r.init());
        r.rows(2);
        r.view().putf(at, at == cl::kSpacing ? std::numeric_limits<float>::infinity() : nan);
        EXPECT_FALSE(r.display()) << at;
        EXPECT_TRUE(r.glyphs.empty()) << at;
    }
    Rig r;
    ASSERT_TRUE(r.init());
    r.rows(2);
    EXPECT_FALSE(r.list->display_48dda0(nan, r.lines, r.glyphs));
}

TEST(ChoiceList, EmptyRecordImage) {
    std::vector<std::uint8_t> bytes(cl::kSize, 0xAA);
    ASSERT_TRUE(title_transform_construct_48e310(bytes.data(), bytes.size()));
    const Bytes l(bytes.data(), bytes.size());
    std::vector<std::uint8_t> format(text_format::kSize, 0);
    frontend_text_format_construct_48d570(Bytes(format.data(), format.size()));
    EXPECT_EQ(0, std::memcmp(bytes.data() + cl::kFormat, format.data(), format.size()));
    EXPECT_EQ(l.i32(cl::kSelected), -1);
    EXPECT_EQ(l.i32(cl::kSelectedMarker), -1);
    EXPECT_EQ(l.i32(cl::kRowMarker), -1);
    EXPECT_EQ(bytes[cl::kVertical], 1);
    EXPECT_EQ(l.f32(cl::kSpacing), 16.0f);
    EXPECT_EQ(l.i32(cl::kGroup), 12);
    EXPECT_EQ(l.i32(cl::kVisible), 96);
    // Everything else is zero.
    for (std::size_t o = 0; o < cl::kSize; ++o) {
        const bool field = o < 4 || (o >= 16 && o < 24) || o == cl::kVertical || (o >= 32 && o < 36) ||
                           (o >= 44 && o < 48 + text_format::kSize) || o >= cl::kVisible;
        if (!field) {
            EXPECT_EQ(bytes[o], 0) << "byte " << o;
        }
    }
    EXPECT_FALSE(title_transform_construct_48e310(bytes.data(), cl::kSize - 1));
    EXPECT_FALSE(title_transform_construct_48e310(nullptr, cl::kSize));
}

TEST(ChoiceList, InitializeImage) {
    Rig r;
    r.view().putf(cl::kX, 5.0f);
    r.view().puti(cl::kIndent, 9);
    std::vector<std::uint8_t> format(text_format::kSize);
    for (std::size_t i = 0; i < format.size(); ++i) format[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_TRUE(r.list->initialize_48d970(kTableAddress, kSprites, false, 4, 5, true, 7,
                                          Bytes(format.data(), format.size()), 3));
    const Bytes l = r.view();
    EXPECT_EQ(l.u32(cl::kTable), kTableAddress);
    EXPECT_EQ(l.i32(cl::kCount), 0);
    EXPECT_EQ(l.i32(cl::kSelected), -1);
    EXPECT_EQ(l.u32(cl::kFirst), 0u);
    EXPECT_EQ(l.i32(cl::kSelectedMarker), 4);
    EXPECT_EQ(l.i32(cl::kRowMarker), 5);
    EXPECT_EQ(r.bytes[cl::kMarkers], 1);
    EXPECT_EQ(r.bytes[cl::kVertical], 0);
    EXPECT_EQ(r.bytes[cl::kScrolling], 1);
    EXPECT_EQ(r.bytes[cl::kTexts], 3);
    EXPECT_EQ(r.bytes[cl::kArrows], 0);
    EXPECT_EQ(l.f32(cl::kSpacing), 16.0f);
    EXPECT_EQ(l.f32(cl::kX), 0.0f);
    EXPECT_EQ(l.i32(cl::kGroup), 12);
    EXPECT_EQ(l.i32(cl::kIndent), 0);
    EXPECT_EQ(l.i32(cl::kFirstVisible), 0);
    EXPECT_EQ(l.i32(cl::kVisible), 7);
    EXPECT_EQ(0, std::memcmp(r.bytes.data() + cl::kFormat, format.data(), format.size()));

    // One marker entry missing turns the markers off; no format leaves the
    // texts off and the format as it was.
    ASSERT_TRUE(r.list->initialize_48d970(kTableAddress, kSprites, true, -1, 5, false, 0, Bytes(), 1));
    EXPECT_EQ(r.bytes[cl::kMarkers], 0);
    EXPECT_EQ(r.bytes[cl::kTexts], 0);
    EXPECT_EQ(0, std::memcmp(r.bytes.data() + cl::kFormat, format.data(), format.size()));
    // The other entry missing turns them off too; both given, on again.
    ASSERT_TRUE(r.list->initialize_48d970(kTableAddress, kSprites, true, 4, -1, false, 0, Bytes(), 1));
    EXPECT_EQ(r.bytes[cl::kMarkers], 0);
    EXPECT_EQ(l.i32(cl::kSelectedMarker), 4);
    EXPECT_EQ(l.i32(cl::kRowMarker), -1);
    ASSERT_TRUE(r.list->initialize_48d970(kTableAddress, kSprites, true, 0, 0, false, 0, Bytes(), 1));
    EXPECT_EQ(r.bytes[cl::kMarkers], 1);
}

TEST(ChoiceList, InitializeRefusals) {
    struct Case {
        const char* name;
        std::int32_t visible;
        bool with_row;
        std::size_t format_size;
    };
    const Case cases[] = {
        {"negative visible rows", -1, false, 0},
        {"rows still chained", 4, true, 0},
        {"short format", 4, false, text_format::kSize - 1},
    };
    for (const Case& c : cases) {
        Rig r;
        ASSERT_TRUE(r.init());
        if (c.with_row) r.rows(1);
        const std::vector<std::uint8_t> before = r.bytes;
        std::vector<std::uint8_t> format(c.format_size, 1);
        const Bytes f = c.format_size ? Bytes(format.data(), format.size()) : Bytes();
        EXPECT_FALSE(r.list->initialize_48d970(1, kSprites, true, 1, 2, true, c.visible, f, 1)) << c.name;
        EXPECT_EQ(r.bytes, before) << c.name;
    }
}

TEST(ChoiceList, SpriteRowImage) {
    Rig r;
    ASSERT_TRUE(r.init());
    u32 index = 99;
    r.previous = 0;
    ASSERT_TRUE(r.list->add_sprite_48e390(4, r.previous, index));
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(r.previous, 12u);
    ASSERT_TRUE(r.list->add_sprite_48e390(5, r.previous, index));
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(r.view().i32(cl::kCount), 2);
    EXPECT_EQ(r.selected(), 0);

    const Bytes first = r.list->item(0), second = r.list->item(1);
    ASSERT_NE(first.data, nullptr);
    ASSERT_NE(second.data, nullptr);
    EXPECT_EQ(r.view().u32(cl::kFirst), FrontendItemStore::kOwnBase);
    EXPECT_EQ(first.u32(ci::kNext), r.view().u32(cl::kFirst) + ci::kSize);
    EXPECT_EQ(second.u32(ci::kNext), 0u);
    EXPECT_EQ(second.i32(ci::kId), 1);
    EXPECT_EQ(second.i32(ci::kShown), 1);
    EXPECT_EQ(second.i32(ci::kSelectable), 1);
    EXPECT_EQ(second.i32(ci::kEntry), 5);
    std::vector<std::uint8_t> fresh(ur::kSize);
    ASSERT_TRUE(title_ui_resource_construct_465160(fresh.data(), fresh.size()));
    EXPECT_EQ(0, std::memcmp(second.data + ci::kSprite, fresh.data(), ur::kSize));
    EXPECT_EQ(0, std::memcmp(second.data + ci::kMarker, fresh.data(), ur::kSize));
    EXPECT_EQ(second.u32(ci::kText), text_widget::kVtable);
}

TEST(ChoiceList, SpriteRowRefusals) {
    Rig r;
    ASSERT_TRUE(r.init());
    u32 index = 7;
    EXPECT_FALSE(r.list->add_sprite_48e390(static_cast<std::int32_t>(kSprites.size()), r.previous, index));
    EXPECT_FALSE(r.list->add_sprite_48e390(-1, r.previous, index));
    EXPECT_EQ(r.view().i32(cl::kCount), 0);
    EXPECT_EQ(r.view().u32(cl::kFirst), 0u);
    EXPECT_EQ(index, 7u);
}

TEST(ChoiceList, TextRowTakesTheFormat) {
    Rig r;
    std::vector<std::uint8_t> format(text_format::kSize);
    const Bytes f(format.data(), format.size());
    frontend_text_format_construct_48d570(f);
    f.put32(text_format::kFont, 7);
    f.putf(text_format::kScaleX, 1.25f);
    f.putf(text_format::kScaleY, 0.75f);
    f.put32(text_format::kColour, 0xFF102030);
    ASSERT_TRUE(r.list->initialize_48d970(kTableAddress, kSprites, true, 2, 1, false, 96, f, 1));
    u32 index = 0;
    ASSERT_TRUE(r.list->add_text_48db30("CARS", r.previous, index));
    const Bytes row = r.list->item(0);
    EXPECT_EQ(row.i32(ci::kEntry), -1);
    EXPECT_EQ(row.i32(1440), 7);
    EXPECT_EQ(fbits(row.f32(1480)), fbits(1.25f));
    EXPECT_EQ(fbits(row.f32(1484)), fbits(0.75f));
    const Bytes text = row.sub(ci::kText, text_widget::kSize);
    EXPECT_EQ(frontend_text_value_48eec0(text), "CARS");
    EXPECT_EQ(text.i32(text_widget::kLength), 4);
    EXPECT_EQ(text.u32(text_widget::kColour), 0xFF102030u);

    // A label of 1,024 bytes keeps its first 1,023; one up to a 0 byte is
    // taken to it.
    ASSERT_TRUE(r.list->add_text_48db30(std::string(1024, 'x'), r.previous, index));
    EXPECT_EQ(r.view().i32(cl::kCount), 2);
    EXPECT_EQ(frontend_text_value_48eec0(r.list->item(1).sub(ci::kText, text_widget::kSize)), std::string(1023, 'x'));
    EXPECT_EQ(r.list->item(1).sub(ci::kText, text_widget::kSize).i32(text_widget::kLength), 1023);
    ASSERT_TRUE(r.list->add_text_48db30(std::string("AB\0CD", 5), r.previous, index));
    EXPECT_EQ(frontend_text_value_48eec0(r.list->item(2).sub(ci::kText, text_widget::kSize)), "AB");
}

TEST(ChoiceList, RefusesItsRow4097) {
    Rig r;
    ASSERT_TRUE(r.init());
    r.rows(cl::kMostRows);
    u32 index = 0;
    EXPECT_FALSE(r.list->add_sprite_48e390(0, r.previous, index));
    EXPECT_FALSE(r.list->add_text_48db30("one more", r.previous, index));
    EXPECT_EQ(r.view().i32(cl::kCount), cl::kMostRows);
}

TEST(ChoiceList, MoveWrapsAndSkips) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> selectable;
        std::int32_t from;
        bool down;
        bool answer;
        std::int32_t to;
        bool moved;
    };
    const Case cases[] = {
        {"down one", {1, 1, 1, 1}, 1, true, true, 2, true},
        {"down wraps", {1, 1, 1, 1}, 3, true, true, 0, true},
        {"up wraps", {1, 1, 1, 1}, 0, false, true, 3, true},
        {"down skips", {1, 0, 0, 1}, 0, true, true, 3, true},
        {"up skips and wraps", {0, 1, 1, 0}, 1, false, true, 2, true},
        {"only choosable row", {0, 0, 1, 0}, 2, true, true, 2, false},
        {"none choosable", {0, 0, 0, 0}, 1, true, false, 1, false},
        {"nothing selected", {1, 1, 1, 1}, -1, true, false, -1, false},
        {"empty list", {}, 0, true, false, 0, false},
    };
    for (const Case& c : cases) {
        Rig r;
        ASSERT_TRUE(r.init());
        r.rows(static_cast<int>(c.selectable.size()));
        for (std::size_t i = 0; i < c.selectable.size(); ++i)
            r.selectable(static_cast<std::int32_t>(i), c.selectable[i]);
        r.view().puti(cl::kSelected, c.from);
        bool moved = !c.moved;
        EXPECT_EQ(r.list->move(c.down, moved), c.answer) << c.name;
        EXPECT_EQ(r.selected(), c.to) << c.name;
        EXPECT_EQ(moved, c.moved) << c.name;
    }
}

TEST(ChoiceList, NextAndPreviousWithAndWithoutSound) {
    struct Case {
        const char* name;
        bool next;
        u32 sound;
        int rows;
        bool accept;
        bool answer;
        std::int32_t to;
        std::vector<u32> played;
        std::int32_t from = 0;    // the selection before the step
        std::int32_t count = -1;  // written over the row count, -1 leaves the rows' own
        bool ui = true;           // the list holds a UI record
    };
    const Case cases[] = {
        {"next quiet", true, 0, 3, true, true, 1, {}},
        {"next with sound", true, 1, 3, true, true, 1, {1}},
        {"previous wraps with sound", false, 1, 3, true, true, 2, {1}},
        {"sound refused", true, 1, 3, false, false, 1, {1}},
        {"empty list plays nothing", true, 1, 0, true, true, -1, {}},
        // A selection outside the rows steps in from the near end.
        {"next from below the rows", true, 0, 3, true, true, 0, {}, -5},
        {"previous from past the rows", false, 0, 3, true, true, 2, {}, 4},
        {"next from just past the rows", true, 0, 3, true, true, 0, {}, 3},
        {"previous from just below the rows", false, 0, 3, true, true, 2, {}, -1},
        // A count past the chain: the rows it lacks are passed over.
        {"next past the chain's end wraps", true, 0, 3, true, true, 0, {}, 2, 5},
        {"previous from past the chain", false, 0, 3, true, true, 2, {}, 4, 5},
        // From far past the rows the wrap reaches them within the count's tries.
        {"previous from far past the rows", false, 0, 3, true, true, 2, {}, 40},
        // The step is made, then the sound has no UI to play through.
        {"sound without a UI record", true, 1, 3, true, false, 1, {}, 0, -1, false},
        {"quiet without a UI record", false, 0, 3, true, true, 2, {}, 0, -1, false},
    };
    for (const Case& c : cases) {
        Rig r;
        if (!c.ui) r.list = std::make_unique<FrontendChoiceList>(r.view(), nullptr, &r.fonts);
        ASSERT_TRUE(r.init());
        r.rows(c.rows);
        if (c.rows != 0) r.view().puti(cl::kSelected, c.from);
        if (c.count != -1) r.view().puti(cl::kCount, c.count);
        r.sounds.accept = c.accept;
        const bool answer = c.next ? r.list->next_48dc60(c.sound) : r.list->prev_48dc10(c.sound);
        EXPECT_EQ(answer, c.answer) << c.name;
        EXPECT_EQ(r.selected(), c.to) << c.name;
        EXPECT_EQ(r.sounds.played, c.played) << c.name;
        if (!c.accept) {
            EXPECT_EQ(r.ui.error, ui_routine::kSound) << c.name;
        }
    }
    // None to choose: the selection stays and nothing plays.
    Rig r;
    ASSERT_TRUE(r.init());
    r.rows(2);
    r.selectable(0, 0);
    r.selectable(1, 0);
    EXPECT_TRUE(r.list->next_48dc60(1));
    EXPECT_EQ(r.selected(), 0);
    EXPECT_TRUE(r.sounds.played.empty());
}

struct Placed {
    float x, y;
};

Placed position(Bytes resource) {
    return {resource.f32(ur::kPosition), resource.f32(ur::kPosition + 4)};
}

TEST(ChoiceList, DisplayPlacesRowsAndMarkers) {
    struct Case {
        const char* name;
        bool vertical;
        bool markers;
        std::vector<Placed> rows;      // the sprites' positions
        std::vector<Placed> markers_at;
    };
    // Position (-180, -50), spacing 19, indent 4, group 1: rows in group 2.
    const Case cases[] = {
        {"vertical", true, true, {{-184, -50}, {-184, -31}, {-184, -12}}, {{-180, -50}, {-180, -31}, {-180, -12}}},
        {"horizontal", false, true, {{-184, -50}, {-165, -50}, {-146, -50}}, {{-180, -50}, {-161, -50}, {-142, -50}}},
        {"no markers", true, false, {{-180, -50}, {-180, -31}, {-180, -12}}, {}},
    };
    for (const Case& c : cases) {
        Rig r;
        ASSERT_TRUE(r.init(c.vertical, c.markers ? 2 : -1, 1));
        r.rows(3);
        const Bytes l = r.view();
        l.putf(cl::kSpacing, 19.0f);
        l.putf(cl::kX, -180.0f);
        l.putf(cl::kY, -50.0f);
        l.puti(cl::kGroup, 1);
        l.puti(cl::kIndent, 4);
        l.puti(cl::kSelected, 1);
        ASSERT_TRUE(r.display()) << c.name;
        for (int i = 0; i < 3; ++i) {
            const Bytes s = r.sprite(i);
            EXPECT_EQ(position(s).x, c.rows[i].x) << c.name << " row " << i;
            EXPECT_EQ(position(s).y, c.rows[i].y) << c.name << " row " << i;
            EXPECT_EQ(s.u32(ur::kGroup), 2u) << c.name;
            EXPECT_NE(s.u32(ur::kHandle), 0xFFFFFFFFu) << c.name;
            if (c.markers) {
                EXPECT_EQ(s.u32(ur::kValue), 0x2B0001u) << c.name;
                const Bytes m = r.marker(i);
                EXPECT_EQ(position(m).x, c.markers_at[i].x) << c.name << " marker " << i;
                EXPECT_EQ(position(m).y, c.markers_at[i].y) << c.name << " marker " << i;
                EXPECT_EQ(m.u32(ur::kGroup), 1u) << c.name;
                // The selected row wears entry 2, the others entry 1.
                EXPECT_EQ(m.u32(ur::kFirst), i == 1 ? 20u : 19u) << c.name << " marker " << i;
            } else {
                // Frames 2, 2 on the selected row, 1, 1 on the others.
                EXPECT_EQ(s.u32(ur::kFirst), i == 1 ? 2u : 1u) << c.name;
                EXPECT_EQ(s.u32(ur::kLast), i == 1 ? 2u : 1u) << c.name;
                EXPECT_EQ(r.marker(i).u32(ur::kHandle), 0xFFFFFFFFu) << c.name;
            }
        }
    }
}

TEST(ChoiceList, DisplayPlainSelectedHiddenRowsAndTexts) {
    Rig r;
    std::vector<std::uint8_t> format(text_format::kSize);
    const Bytes f(format.data(), format.size());
    frontend_text_format_construct_48d570(f);
    f.putf(text_format::kX, -50.0f);
    f.putf(text_format::kY, -8.0f);
    f.put32(text_format::kClipX1, 0);  // no box: the text is drawn as one line
    ASSERT_TRUE(r.list->initialize_48d970(kTableAddress, kSprites, true, 2, 1, false, 96, f, 1));
    u32 index = 0;
    ASSERT_TRUE(r.list->add_text_48db30("AB", r.previous, index));
    r.rows(2);
    const Bytes l = r.view();
    l.putf(cl::kX, -195.0f);
    l.putf(cl::kY, 135.0f);
    l.puti(cl::kIndent, 5);
    r.list->item(1).puti(ci::kShown, 0);
    r.bytes[cl::kPlainSelected] = 1;
    ASSERT_TRUE(r.display());
    // The text row: (-50 + 320) + -195 - 5 = 70 and (-8 + 240) + 135 = 367.
    ASSERT_EQ(r.glyphs.size(), 2u);
    EXPECT_EQ(r.glyphs[0].x, 70.0f);
    EXPECT_EQ(r.glyphs[0].y, 367.0f);
    EXPECT_EQ(r.glyphs[0].layer, 13);
    // The hidden row is passed over without taking a place.
    EXPECT_EQ(r.sprite(1).u32(ur::kHandle), 0xFFFFFFFFu);
    EXPECT_EQ(position(r.sprite(2)).y, 151.0f);
    // With the plain look the selected row wears the others' marker.
    EXPECT_EQ(r.marker(0).u32(ur::kFirst), 19u);
}

TEST(ChoiceList, ScrollingWindowFollowsTheSelection) {
    Rig r;
    ASSERT_TRUE(r.init(true, 2, 1, true, 3));
    r.rows(8);
    const Bytes l = r.view();
    l.puti(cl::kSelected, 5);
    const std::int32_t firsts[] = {1, 2, 3, 3};
    for (std::int32_t expected : firsts) {
        ASSERT_TRUE(r.display());
        EXPECT_EQ(l.i32(cl::kFirstVisible), expected);
    }
    // Rows 3 to 5 are drawn, from the list's position on.
    EXPECT_EQ(r.sprite(2).u32(ur::kHandle), 0xFFFFFFFFu);
    EXPECT_EQ(position(r.sprite(3)).y, 0.0f);
    EXPECT_EQ(position(r.sprite(5)).y, 32.0f);
    EXPECT_EQ(r.sprite(6).u32(ur::kHandle), 0xFFFFFFFFu);
    // Back up one row per frame; a selection past the count does not move it down.
    l.puti(cl::kSelected, 0);
    ASSERT_TRUE(r.display());
    EXPECT_EQ(l.i32(cl::kFirstVisible), 2);
    l.puti(cl::kSelected, 20);
    ASSERT_TRUE(r.display());
    EXPECT_EQ(l.i32(cl::kFirstVisible), 2);
    // The window's end in 32 bits, as the game adds it: past the top of
    // the word it wraps below the selection, which moves the window on.
    l.puti(cl::kSelected, 0);
    l.puti(cl::kFirstVisible, 0x7FFFFFF0);
    l.puti(cl::kVisible, 0x20);
    r.display();
    EXPECT_EQ(l.i32(cl::kFirstVisible), 0x7FFFFFF1);
    l.puti(cl::kFirstVisible, 0x7FFFFFFF);
    l.puti(cl::kVisible, 1);
    r.display();
    EXPECT_EQ(l.u32(cl::kFirstVisible), 0x80000000u);
}

TEST(ChoiceList, ScrollArrows) {
    struct Case {
        const char* name;
        int rows;
        std::int32_t selected, first;
        bool hidden;
        u32 table;
        float clock;
        std::vector<std::pair<u32, std::pair<std::int32_t, std::int32_t>>> arrows;  // frame, (x, y)
        u32 colour;
        std::int32_t count = -1;  // written over the row count, -1 leaves the rows' own
        std::int32_t marker = 2;  // the selected marker's entry
        bool arrows_on = true;    // the list's arrows byte
        bool banks = true;        // the UI record holds the sprite banks
    };
    // Position (-180, -50), spacing 16, three rows visible; the selected
    // marker's scene is 32 pixels wide: arrows at x ((-180 - 5) - 16) + 320.
    // Entries past the rows' own: a scene the bank lacks, and scenes as wide
    // as 2^31 and one float narrower. A marker width the game could not
    // take as a whole number counts as none.
    std::vector<FrontendSpriteEntry> table = kSprites;
    table.push_back({0x2B0009, 0, 0});
    table.push_back({0x2C0000, 0, 0});
    table.push_back({0x2C0001, 0, 0});
    const Case cases[] = {
        {"both", 8, 5, 0, false, kTableAddress, 0.0f, {{0, {119, 177}}, {2, {119, 230}}}, 0xFFFFFFFF},
        {"down only at the top", 8, 0, 0, false, kTableAddress, 32.0f, {{2, {119, 230}}}, 0x7FFFFFFF},
        {"up only at the bottom", 4, 3, 1, false, kTableAddress, 16.0f, {{0, {119, 177}}}, 0xBFFFFFFF},
        {"empty chain scrolled", 0, 2, 1, false, kTableAddress, 0.0f, {{0, {119, 177}}}, 0xFFFFFFFF},
        {"no table, no marker width", 8, 5, 0, false, 0, 0.0f, {{0, {135, 177}}, {2, {135, 230}}}, 0xFFFFFFFF},
        {"hidden", 8, 5, 0, true, kTableAddress, 0.0f, {}, 0},
        // The draw walks the chain, whatever the row count says: the window
        // still steps by the count, the rows below it still show.
        {"a count short of the chain", 8, 3, 0, false, kTableAddress, 0.0f, {{0, {119, 177}}, {2, {119, 230}}},
         0xFFFFFFFF, 4},
        {"a negative count", 8, 3, 0, false, kTableAddress, 0.0f, {{2, {119, 230}}}, 0xFFFFFFFF,
         static_cast<std::int32_t>(0xF0000008u)},
        // A window whose end, added in 32 bits as the game adds it, wraps
        // past the sign bit: no row is in it, and every row lies past its
        // end, so both arrows show (the selection past the count keeps the
        // window where it is).
        {"a window's end past the sign bit", 8, 8, 0x7FFFFFFF, false, kTableAddress, 0.0f,
         {{0, {119, 177}}, {2, {119, 182}}}, 0xFFFFFFFF},
        {"marker scene past its bank", 8, 5, 0, false, kTableAddress, 0.0f, {{0, {135, 177}}, {2, {135, 230}}},
         0xFFFFFFFF, -1, 6},
        {"marker 2^31 wide", 8, 5, 0, false, kTableAddress, 0.0f, {{0, {135, 177}}, {2, {135, 230}}}, 0xFFFFFFFF,
         -1, 7},
        {"marker a float under 2^31 wide", 8, 5, 0, false, kTableAddress, 0.0f,
         {{0, {-1073741632, 177}}, {2, {-1073741632, 230}}}, 0xFFFFFFFF, -1, 8},
        {"no sprite banks", 0, 2, 1, false, kTableAddress, 0.0f, {{0, {135, 177}}}, 0xFFFFFFFF, -1, 2, true, false},
        {"arrows off", 8, 5, 1, false, kTableAddress, 0.0f, {}, 0, -1, 2, false},
    };
    for (const Case& c : cases) {
        Rig r;
        ASSERT_TRUE(r.sprites->bind_timing(0x2C, {{40, 0, 2147483648.0f, 32, 0}, {40, 0, 2147483520.0f, 32, 0}}));
        if (!c.banks) r.ui.sprites = nullptr;
        ASSERT_TRUE(r.list->initialize_48d970(c.table, table, true, c.marker, 1, true, 3, Bytes(), 0));
        r.rows(c.rows);
        const Bytes l = r.view();
        l.putf(cl::kX, -180.0f);
        l.putf(cl::kY, -50.0f);
        l.puti(cl::kSelected, c.selected);
        l.puti(cl::kFirstVisible, c.first);
        if (c.count != -1) l.puti(cl::kCount, c.count);
        r.bytes[cl::kArrows] = c.arrows_on ? 1 : 0;
        r.bytes[cl::kHidden] = c.hidden ? 1 : 0;
        std::vector<FrontendListImage> images;
        ASSERT_TRUE(r.list->display_48dda0(1.0f, r.lines, r.glyphs, images, c.clock)) << c.name;
        ASSERT_EQ(images.size(), c.arrows.size()) << c.name;
        for (std::size_t i = 0; i < images.size(); ++i) {
            const auto& a = images[i].args;
            EXPECT_EQ(images[i].routine, 0x42D280u) << c.name;
            EXPECT_EQ(a[1], 0x3004Bu) << c.name;
            EXPECT_EQ(a[2], c.colour) << c.name;
            EXPECT_EQ(static_cast<std::int32_t>(a[3]), c.arrows[i].second.first) << c.name;
            EXPECT_EQ(static_cast<std::int32_t>(a[4]), c.arrows[i].second.second) << c.name;
            EXPECT_EQ(a[5], c.arrows[i].first) << c.name;
            EXPECT_EQ(std::bit_cast<float>(a[8]), 13.0f) << c.name;
        }
        // Without the images the same frame draws no arrow.
        EXPECT_TRUE(r.display()) << c.name;
    }
}

// The draw reads each row's link once that row is done, as the game's draw
// does. Rows A and C as added; B, a hidden row laid so that its
// link is the word A's sprite reset clears (the sprite's +40), leads on to
// C. A's reset ends the chain at B: C's sprite is not reset (its +40 keeps
// the mark laid there), and two rows, both in the window of two, leave no
// row below it for the down arrow. With B's link elsewhere, C is reached.
TEST(ChoiceList, ARowsResetOverALaterLinkEndsTheChainThere) {
    constexpr u32 kMark = 0x1234, kDropped = velora::driving::ui_record::kDropped;
    for (const bool over : {true, false}) {
        Rig r;
        ASSERT_TRUE(r.init(true, -1, -1, true, 2));
        r.rows(4);
        PcRaceMemory& m = r.list->store().memory();
        const Bytes l = r.view();
        // The chain starts at the second row added (A), then B, then the
        // fourth (C); B lies before A, over the first row's bytes, or is the
        // third row.
        const u32 r0 = l.u32(cl::kFirst), a = m.u32(r0 + ci::kNext), r2 = m.u32(a + ci::kNext),
                  c = m.u32(r2 + ci::kNext);
        l.put32(cl::kFirst, a);
        const u32 b = over ? a + ci::kSprite + kDropped - ci::kNext : r2;
        if (over) {
            for (u32 o = 0; o < ci::kSprite; ++o) m.put8(b + o, 0);
            for (const u32 resource : {ci::kSprite, ci::kMarker})
                ASSERT_TRUE(title_ui_resource_construct_465160(m.bytes(b + resource, ur::kSize).data, ur::kSize));
        }
        m.put32(b + ci::kShown, 0);
        m.put32(a + ci::kNext, b);
        m.put32(b + ci::kNext, c);
        m.put32(c + ci::kSprite + kDropped, kMark);
        r.bytes[cl::kArrows] = 1;
        std::vector<FrontendListImage> images;
        ASSERT_TRUE(r.list->display_48dda0(1.0f, r.lines, r.glyphs, images, 0.0f)) << over;
        EXPECT_EQ(m.u32(b + ci::kNext), over ? 0u : c) << over;
        EXPECT_EQ(m.u32(c + ci::kSprite + kDropped), over ? kMark : 0u) << over;
        EXPECT_EQ(images.size(), over ? 0u : 1u) << over;
    }
}

TEST(ChoiceList, NinetySixRowsWithoutScrolling) {
    Rig r;
    ASSERT_TRUE(r.init(true, -1, -1, false, 5));
    r.rows(98);
    const Bytes l = r.view();
    l.puti(cl::kFirstVisible, 7);
    l.puti(cl::kSelected, 97);
    l.putf(cl::kSpacing, 1.0f);
    ASSERT_TRUE(r.display());
    EXPECT_EQ(l.i32(cl::kFirstVisible), 0);
    EXPECT_EQ(l.i32(cl::kVisible), 96);
    EXPECT_EQ(position(r.sprite(0)).y, 0.0f);
    EXPECT_EQ(position(r.sprite(95)).y, 95.0f);
    EXPECT_EQ(r.sprite(96).u32(ur::kHandle), 0xFFFFFFFFu);
    EXPECT_EQ(r.sprite(96).u32(ur::kValue), 0u);
}

TEST(ChoiceList, DisplayRefusals) {
    struct Case {
        const char* name;
        float step;
        float x;
        std::int32_t entry;
        bool answer = false;
        float y = 0.0f;
        bool vertical = true;
        float spacing = 16.0f;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float most = std::numeric_limits<float>::max();
    const Case cases[] = {
        {"step not finite", nan, 0.0f, 3},
        {"position not finite", 1.0f, std::numeric_limits<float>::infinity(), 3},
        {"entry outside the table", 1.0f, 0.0f, 40},
        // A step from the last row that leaves the float range ends the
        // draw there; one that stays in it draws on.
        {"a step down past the range", 1.0f, 0.0f, 3, false, most, true, most},
        {"a step across past the range", 1.0f, most, 3, false, 0.0f, false, most},
        {"a step down to the range's end", 1.0f, most, 3, true, most / 2, true, most / 2},
        {"a step across to the range's end", 1.0f, most / 2, 3, true, most, false, most / 2},
    };
    for (const Case& c : cases) {
        Rig r;
        ASSERT_TRUE(r.init(c.vertical));
        r.rows(1);
        r.view().putf(cl::kX, c.x);
        r.view().putf(cl::kY, c.y);
        r.view().putf(cl::kSpacing, c.spacing);
        r.list->item(0).puti(ci::kEntry, c.entry);
        EXPECT_EQ(r.list->display_48dda0(c.step, r.lines, r.glyphs), c.answer) << c.name;
    }
}

// A text row with the texts off draws no text, yet wears its marker like
// any row; with them on its text is drawn.
TEST(ChoiceList, ATextRowWithTheTextsOffWearsOnlyItsMarker) {
    for (const std::uint8_t texts : {0, 1}) {
        Rig r;
        std::vector<std::uint8_t> format(text_format::kSize);
        const Bytes f(format.data(), format.size());
        frontend_text_format_construct_48d570(f);
        f.put32(text_format::kClipX1, 0);
        ASSERT_TRUE(r.list->initialize_48d970(kTableAddress, kSprites, true, 2, 1, false, 96, f, texts));
        u32 index = 0;
        ASSERT_TRUE(r.list->add_text_48db30("AB", r.previous, index));
        r.view().putf(cl::kX, -37.0f);
        r.view().putf(cl::kY, 22.0f);
        ASSERT_TRUE(r.display()) << int(texts);
        EXPECT_EQ(r.glyphs.size(), texts ? 2u : 0u);
        EXPECT_EQ(r.sprite(0).u32(ur::kHandle), 0xFFFFFFFFu) << int(texts);
        EXPECT_NE(r.marker(0).u32(ur::kHandle), 0xFFFFFFFFu) << int(texts);
        EXPECT_EQ(position(r.marker(0)).x, -37.0f) << int(texts);
        EXPECT_EQ(position(r.marker(0)).y, 22.0f) << int(texts);
        EXPECT_EQ(r.marker(0).u32(ur::kFirst), 20u) << int(texts);
    }
}

// A row whose sprite or marker was drawn: the list with a marker look
// (its text row, texts off, shows only a marker) and the list without
// (its sprite row shows only a sprite).
struct DrawnRow {
    const char* name;
    bool markers;
};
constexpr DrawnRow kDrawnRows[] = {{"marker only", true}, {"sprite only", false}};

void draw_one_row(Rig& r, const DrawnRow& d) {
    std::vector<std::uint8_t> format(text_format::kSize);
    frontend_text_format_construct_48d570(Bytes(format.data(), format.size()));
    ASSERT_TRUE(r.list->initialize_48d970(kTableAddress, kSprites, true, d.markers ? 2 : -1, 1, false, 96,
                                          Bytes(format.data(), format.size()), 0));
    u32 index = 0;
    if (d.markers)
        ASSERT_TRUE(r.list->add_text_48db30("AB", r.previous, index));
    else
        r.rows(1);
    r.view().putf(cl::kX, -60.0f);
    ASSERT_TRUE(r.display());
    ASSERT_EQ(r.marker(0).u32(ur::kHandle) != 0xFFFFFFFFu, d.markers);
    ASSERT_EQ(r.sprite(0).u32(ur::kHandle) != 0xFFFFFFFFu, !d.markers);
}

// Once the sprite banks are gone, a row's drawn sprite or marker cannot be
// released: the next draw stops at that row and places nothing, where the
// banks still there let it move the row on.
TEST(ChoiceList, ADrawStopsAtARowItCannotRelease) {
    for (const DrawnRow& d : kDrawnRows) {
        for (const bool banks : {true, false}) {
            Rig r;
            draw_one_row(r, d);
            const Bytes drawn = d.markers ? r.marker(0) : r.sprite(0);
            if (!banks) r.ui.sprites = nullptr;
            r.view().putf(cl::kX, -53.0f);
            EXPECT_EQ(r.display(), banks) << d.name << banks;
            EXPECT_EQ(position(drawn).x, banks ? -53.0f : -60.0f) << d.name << banks;
            EXPECT_EQ(r.ui.error != 0, !banks) << d.name << banks;
        }
    }
}

// The item's own teardown: its text's class words go back through the
// chain and both resources are reset; a resource it cannot release (the
// banks gone) fails it, whichever of the two it is.
TEST(ChoiceList, AnItemsTeardownFailsOnEitherResource) {
    for (const DrawnRow& d : kDrawnRows) {
        for (const bool banks : {true, false}) {
            Rig r;
            draw_one_row(r, d);
            if (!banks) r.ui.sprites = nullptr;
            const Bytes item = r.list->item(0);
            EXPECT_EQ(frontend_choice_item_destroy_48da20(r.ui, item), banks) << d.name << banks;
            EXPECT_EQ(item.u32(ci::kText), 0x5C18C8u) << d.name << banks;
            EXPECT_EQ(r.marker(0).u32(ur::kHandle), 0xFFFFFFFFu) << d.name << banks;
            EXPECT_EQ(r.sprite(0).u32(ur::kHandle), 0xFFFFFFFFu) << d.name << banks;
        }
    }
    Rig r;
    ASSERT_TRUE(r.init());
    r.rows(1);
    r.ui.sprites = nullptr;
    EXPECT_TRUE(frontend_choice_item_destroy_48da20(r.ui, r.list->item(0)));
}

// A clear whose middle row cannot be released reports it, whichever of
// its resources that is, and still frees every row: the hidden rows around
// it (nothing drawn) reset cleanly, and one after it does not clear the
// failure. With nothing drawn the clear succeeds.
TEST(ChoiceList, AClearReportsARowItCouldNotRelease) {
    struct Case {
        const char* name;
        bool drawn;
        bool markers;
    };
    const Case cases[] = {{"nothing drawn", false, true}, {"marker only", true, true}, {"sprite only", true, false}};
    for (const Case& c : cases) {
        Rig r;
        std::vector<std::uint8_t> format(text_format::kSize);
        frontend_text_format_construct_48d570(Bytes(format.data(), format.size()));
        ASSERT_TRUE(r.list->initialize_48d970(kTableAddress, kSprites, true, c.markers ? 2 : -1, 1, false, 96,
                                              Bytes(format.data(), format.size()), 0));
        u32 index = 0;
        r.rows(1);
        if (c.markers)
            ASSERT_TRUE(r.list->add_text_48db30("AB", r.previous, index));
        else
            r.rows(1);
        r.rows(1);
        r.list->item(0).puti(ci::kShown, 0);
        r.list->item(1).puti(ci::kShown, c.drawn ? 1 : 0);
        r.list->item(2).puti(ci::kShown, 0);
        ASSERT_TRUE(r.display());
        ASSERT_EQ(r.marker(1).u32(ur::kHandle) != 0xFFFFFFFFu, c.drawn && c.markers) << c.name;
        ASSERT_EQ(r.sprite(1).u32(ur::kHandle) != 0xFFFFFFFFu, c.drawn && !c.markers) << c.name;
        r.ui.sprites = nullptr;
        EXPECT_EQ(r.list->clear_48e440(), !c.drawn) << c.name;
        EXPECT_EQ(r.view().u32(cl::kFirst), 0u) << c.name;
        ASSERT_TRUE(r.init());
        r.rows(1);
        EXPECT_EQ(r.view().u32(cl::kFirst), FrontendItemStore::kOwnBase) << c.name;
    }
}

TEST(ChoiceList, ClearReleasesRows) {
    Rig r;
    ASSERT_TRUE(r.init());
    r.rows(3);
    r.view().puti(cl::kSelected, 2);
    ASSERT_TRUE(r.display());
    EXPECT_GT(r.sprites->group_count(13), 0u);
    ASSERT_TRUE(r.list->clear_48e440());
    EXPECT_EQ(r.view().u32(cl::kFirst), 0u);
    EXPECT_EQ(r.view().i32(cl::kCount), 3);
    EXPECT_EQ(r.selected(), 2);
    EXPECT_EQ(r.sprites->group_count(13), 0u);
    EXPECT_EQ(r.sprites->group_count(12), 0u);
    // The freed rows are handed out again.
    ASSERT_TRUE(r.init());
    r.rows(1);
    EXPECT_EQ(r.view().u32(cl::kFirst), FrontendItemStore::kOwnBase);
}

// A holder that drops its resources before its lists, as a holder
// assigned afresh does member by member (the network screens' widgets):
// the lists still reset their rows' sprites through the resources they
// share, and none is left in use.
TEST(ChoiceList, RowsResetAfterTheHolderDroppedItsResources) {
    Rig r;
    std::vector<std::uint8_t> bytes(cl::kSize, 0);
    ASSERT_TRUE(title_transform_construct_48e310(bytes.data(), bytes.size()));
    NetworkWidgets holder;
    holder.ui = r.shared_ui;
    holder.lists[0x1000] = std::make_shared<FrontendChoiceList>(Bytes(bytes.data(), bytes.size()), holder.ui, &r.fonts);
    FrontendChoiceList& list = *holder.lists[0x1000];
    ASSERT_TRUE(list.initialize_48d970(kTableAddress, kSprites, true, 2, 1, false, 96, Bytes(), 0));
    u32 index = 0;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(list.add_sprite_48e390(3, r.previous, index));
    ASSERT_TRUE(list.display_48dda0(1.0f, r.lines, r.glyphs));
    ASSERT_GT(r.sprites->group_count(13), 0u);
    r.list.reset();
    r.shared_ui.reset();
    holder = NetworkWidgets{};
    EXPECT_EQ(r.sprites->group_count(13), 0u);
    EXPECT_EQ(r.sprites->group_count(12), 0u);
    EXPECT_EQ(Bytes(bytes.data(), bytes.size()).u32(cl::kFirst), 0u);
}

// The game's heap as the list is given it: every block handed out and
// given back is recorded.
struct GameHeap {
    PcRaceMemory memory;
    GuestHeap heap{0x00A00000, 16 * 1024};
    std::vector<u32> allocated, released;
    GameHeap() { heap.map(memory); }
    FrontendItemAllocator allocator() {
        return {&memory, this,
                [](void* u, u32 n) {
                    auto* self = static_cast<GameHeap*>(u);
                    const u32 a = self->heap.alloc(n);
                    if (a != 0) self->allocated.push_back(a);
                    return a;
                },
                [](void* u, u32 a) {
                    auto* self = static_cast<GameHeap*>(u);
                    self->released.push_back(a);
                    self->heap.free(a);
                }};
    }
};

TEST(ChoiceList, RowsInTheGameHeapComeBackOnce) {
    Rig r;
    GameHeap game;
    {
        FrontendChoiceList list(r.view(), r.shared_ui, &r.fonts, game.allocator());
        ASSERT_TRUE(list.initialize_48d970(kTableAddress, kSprites, true, 2, 1, false, 96, Bytes(), 0));
        u32 index = 0;
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(list.add_sprite_48e390(3, r.previous, index));
        EXPECT_EQ(r.view().u32(cl::kFirst), game.allocated[0]);
        EXPECT_EQ(game.memory.u32(game.allocated[1] + ci::kNext), game.allocated[2]);
        // A chain that meets itself still gives each row back once.
        game.memory.put32(game.allocated[2] + ci::kNext, game.allocated[0]);
        r.view().puti(cl::kCount, 9);
        ASSERT_TRUE(list.clear_48e440());
        std::vector<u32> released = game.released;
        std::sort(released.begin(), released.end());
        EXPECT_EQ(released, game.allocated);
        // The heap's 16 KiB hold ten rows: the eleventh is refused.
        ASSERT_TRUE(list.initialize_48d970(kTableAddress, kSprites, true, 2, 1, false, 96, Bytes(), 0));
        for (int i = 0; i < 10; ++i) ASSERT_TRUE(list.add_sprite_48e390(3, r.previous, index));
        EXPECT_FALSE(list.add_sprite_48e390(3, r.previous, index));
        EXPECT_EQ(r.view().i32(cl::kCount), 10);
        game.released.clear();
    }
    // Rows still chained go back when the list goes.
    EXPECT_EQ(game.released.size(), 10u);
    EXPECT_TRUE(game.heap.allocated().empty());
}

TEST(ChoiceList, ChainsInGuestBytesCannotHoldTheHost) {
    struct Case {
        const char* name;
        std::int32_t count;        // written over the row count
        u32 last_next;             // written into the last row's link
        bool display;              // answers of display and clear
        bool clear;
    };
    const Case cases[] = {
        {"loop within the count", 3, FrontendItemStore::kOwnBase, true, true},
        {"loop with a huge count", 0x7FFFFFFF, FrontendItemStore::kOwnBase, true, true},
        {"longer than the count", 2, FrontendItemStore::kOwnBase + 3 * ci::kSize, true, true},
        {"link outside the memory", 5, 0x10, false, false},
    };
    for (const Case& c : cases) {
        Rig r;
        ASSERT_TRUE(r.init(true, 2, 1, true, 4));
        r.rows(3);
        r.list->item(2).put32(ci::kNext, c.last_next);
        r.view().puti(cl::kCount, c.count);
        r.view().puti(cl::kSelected, 1);
        bool moved = false;
        EXPECT_EQ(r.display(), c.display) << c.name;
        EXPECT_EQ(r.list->move(true, moved), c.display) << c.name;
        r.list->next_48dc60(0);
        EXPECT_EQ(r.list->clear_48e440(), c.clear) << c.name;
    }
}

}  // namespace

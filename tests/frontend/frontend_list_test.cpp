// The frontend list over its 60-byte record: the empty and the set-up
// record, text and picture items, showing, the first usable item, the row
// count and the selection among shown rows, the wrapping moves with their
// sound, the display's bars, labels, pictures, window and arrows, clearing,
// the routines by address, and chains in guest bytes that loop, run long
// or leave the memory.
#include "frontend/frontend_list.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "frontend/frontend_scroll_text.h"
#include "tests/frontend/widget_fixture.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using u32 = std::uint32_t;
namespace fl = frontend_list;
namespace li = list_item;
namespace ib = item_bar;
namespace ur = ui_resource;

// Items follow one another in the store's 16-byte blocks.
constexpr u32 kStride = 384;

const std::vector<FrontendSpriteEntry> kSprites = {{0x2B0000, 0, 9}, {0x2B0001, 3, 3}, {0x2B0002, 0, 1}};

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
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(fl::kSize, 0xAA);
    std::unique_ptr<FrontendList> list;
    std::vector<FrontendGlyph> glyphs;
    std::vector<FrontendListImage> images;

    Rig() {
        EXPECT_TRUE(sprites->bind_timing(0x2B, std::vector<FrontendSpriteTiming>(3, {20, 0, 32, 32, 0})));
        ui.sprites = sprites.get();
        ui.sound = {&sounds, Sounds::play};
        EXPECT_TRUE(title_list_construct_4ed950(bytes.data(), bytes.size()));
        list = std::make_unique<FrontendList>(view(), shared_ui, &fonts);
    }
    Bytes view() { return Bytes(bytes.data(), bytes.size()); }
    bool init(float width = 200.0f, std::uint8_t scrolling = 0, std::int32_t visible = 0) {
        return list->initialize_4ecfb0(0x68D56C, kSprites, width, 1, scrolling, visible);
    }
    void texts(int n) {
        for (int i = 0; i < n; ++i) {
            u32 index = 0;
            ASSERT_TRUE(list->add_text_4ed160("ROW", 0, index));
        }
    }
    void flags(std::int32_t row, std::int32_t shown, std::int32_t selectable) {
        list->item(row).puti(li::kShown, shown);
        list->item(row).puti(li::kSelectable, selectable);
    }
    std::int32_t selected() { return view().i32(fl::kSelected); }
    bool display(float clock = 0.0f) {
        glyphs.clear();
        images.clear();
        return list->display_4ed3e0(clock, glyphs, images);
    }
    std::vector<FrontendListImage> of(u32 routine) const {
        std::vector<FrontendListImage> out;
        for (const FrontendListImage& i : images)
            if (i.routine == routine) out.push_back(i);
        return out;
    }
};

float real(u32 w) { return std::bit_cast<float>(w); }

// A list over a view one byte short of its record refuses every routine,
// and one without a UI record cannot display or clear; the bytes stay.
TEST(FrontendList, AShortRecordOrNoUiRefusesEveryRoutine) {
    for (const bool short_view : {true, false}) {
        SCOPED_TRACE(short_view ? "short view" : "no UI record");
        Rig r;
        const std::vector<std::uint8_t> before = r.bytes;
        FrontendList list(Bytes(r.bytes.data(), short_view ? fl::kSize - 1 : fl::kSize),
                          short_view ? r.shared_ui : nullptr, &r.fonts);
        u32 index = 0;
        if (short_view) {
            EXPECT_FALSE(list.initialize_4ecfb0(0x68D56C, kSprites, 200.0f, 1, 0, 0));
            EXPECT_FALSE(list.add_text_4ed160("ROW", 0, index));
            EXPECT_FALSE(list.add_sprite_4ed9b0(1, 0, index));
            EXPECT_FALSE(list.show_4ed390(0));
            EXPECT_FALSE(list.reset_selection_4ed8d0());
            EXPECT_FALSE(list.prev_4ed250());
            EXPECT_FALSE(list.next_4ed2a0());
            EXPECT_EQ(list.item(0).data, nullptr);
        }
        EXPECT_FALSE(list.display_4ed3e0(0.0f, r.glyphs, r.images));
        EXPECT_FALSE(list.clear_4eda60());
        EXPECT_TRUE(r.glyphs.empty());
        EXPECT_TRUE(r.images.empty());
        EXPECT_EQ(r.bytes, before);
    }
}

TEST(FrontendList, EmptyRecordImage) {
    std::vector<std::uint8_t> bytes(fl::kSize, 0xAA);
    ASSERT_TRUE(title_list_construct_4ed950(bytes.data(), bytes.size()));
    std::vector<std::uint8_t> expected(fl::kSize, 0);
    const Bytes e(expected.data(), expected.size());
    e.puti(fl::kSelected, -1);
    expected[fl::kBars] = 1;
    e.putf(fl::kSpacing, 16.0f);
    e.puti(fl::kLayer, 12);
    // The bytes between the fields keep what they held, as the game's do.
    for (std::size_t i : {22u, 23u, 49u, 50u, 51u}) expected[i] = 0xAA;
    EXPECT_EQ(bytes, expected);
    EXPECT_FALSE(title_list_construct_4ed950(bytes.data(), fl::kSize - 1));
    EXPECT_FALSE(title_list_construct_4ed950(nullptr, fl::kSize));
}

TEST(FrontendList, InitializeKeepsHeldItems) {
    Rig r;
    ASSERT_TRUE(r.init());
    r.texts(2);
    const u32 old_first = r.view().u32(fl::kFirst);
    r.bytes[fl::kHidden] = 1;
    r.view().putf(fl::kX, 3.0f);
    ASSERT_TRUE(r.list->initialize_4ecfb0(0x5CDAAC, kSprites, 151.0f, 1, 1, 8));
    const Bytes l = r.view();
    EXPECT_EQ(l.i32(fl::kSelected), -1);
    EXPECT_EQ(l.i32(fl::kCount), 0);
    EXPECT_EQ(l.u32(fl::kFirst), 0u);
    EXPECT_EQ(l.u32(fl::kTable), 0x5CDAAC);
    EXPECT_EQ(r.bytes[fl::kBars], 1);
    EXPECT_EQ(r.bytes[fl::kVertical], 1);
    EXPECT_EQ(r.bytes[fl::kHidden], 0);
    EXPECT_EQ(r.bytes[fl::kScrolling], 1);
    EXPECT_EQ(l.f32(fl::kWidth), 151.0f);
    EXPECT_EQ(l.f32(fl::kSpacing), 16.0f);
    EXPECT_EQ(l.f32(fl::kX), 0.0f);
    EXPECT_EQ(l.i32(fl::kLayer), 12);
    EXPECT_EQ(l.i32(fl::kVisible), 8);
    // The items held before stay allocated: the next item takes fresh bytes.
    u32 index = 9;
    ASSERT_TRUE(r.list->add_text_4ed160("NEW", 0, index));
    EXPECT_EQ(index, 0u);
    EXPECT_NE(l.u32(fl::kFirst), old_first);
    EXPECT_EQ(l.u32(fl::kFirst), old_first + 2 * kStride);
}

TEST(FrontendList, TextItemImage) {
    Rig r;
    ASSERT_TRUE(r.init(151.0f));
    r.view().putf(fl::kX, 10.7f);
    r.view().putf(fl::kY, 20.0f);
    r.view().putf(fl::kSpacing, 17.0f);
    u32 index = 9;
    ASSERT_TRUE(r.list->add_text_4ed160("FIRST", 0, index));
    ASSERT_TRUE(r.list->add_text_4ed160("SECOND", 6, index));
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(r.selected(), 0);
    EXPECT_EQ(r.view().i32(fl::kCount), 2);
    const Bytes item = r.list->item(1);
    EXPECT_EQ(item.i32(li::kIndex), 1);
    EXPECT_EQ(item.i32(li::kIndent), 6);
    EXPECT_EQ(item.i32(li::kShown), 1);
    EXPECT_EQ(item.i32(li::kSelectable), 1);
    EXPECT_EQ(item.i32(li::kEntry), -1);
    EXPECT_EQ(item.u32(li::kNext), 0u);
    EXPECT_EQ(item.data[li::kBar + ib::kShown], 0);
    EXPECT_EQ(item.data[li::kBar + ib::kHighlighted], 0);
    EXPECT_EQ(item.u32(li::kSprite + ur::kHandle), 0xFFFFFFFFu);
    const Bytes label = item.sub(li::kLabel, scroll_text::kSize);
    EXPECT_EQ(frontend_scroll_text_value(label), "SECOND");
    EXPECT_EQ(label.i32(scroll_text::kX), 10);
    EXPECT_EQ(label.i32(scroll_text::kY), 37);  // 17 x 1 + 20
    EXPECT_EQ(label.i32(scroll_text::kWindow), 151);
    EXPECT_EQ(label.u32(scroll_text::kColour), 0xFF3F474Au);
    EXPECT_EQ(r.list->item(0).u32(li::kNext), r.view().u32(fl::kFirst) + kStride);

    // No text: the label stays as the item left it; no font 9: refused.
    ASSERT_TRUE(r.list->add_text_4ed160(std::string_view(), 0, index));
    EXPECT_EQ(r.list->item(2).u32(li::kLabel + scroll_text::kColour), 0u);
    const FrontendFont small = r.fonts.fonts[9];
    r.fonts.fonts[9] = FrontendFont{};
    EXPECT_FALSE(r.list->add_text_4ed160("X", 0, index));
    EXPECT_EQ(r.view().i32(fl::kCount), 3);
    // Font 9 in its place but holding no glyph: refused too; whole again,
    // taken. A list without a font pack takes no text.
    r.fonts.fonts[9] = small;
    r.fonts.fonts[9].glyph_count = 0;
    EXPECT_FALSE(r.list->add_text_4ed160("X", 0, index));
    EXPECT_EQ(r.view().i32(fl::kCount), 3);
    r.fonts.fonts[9] = small;
    EXPECT_TRUE(r.list->add_text_4ed160("X", 0, index));
    EXPECT_EQ(r.view().i32(fl::kCount), 4);
    FrontendList no_fonts(r.view(), r.shared_ui, nullptr);
    EXPECT_FALSE(no_fonts.add_text_4ed160("X", 0, index));
    EXPECT_EQ(r.view().i32(fl::kCount), 4);
}

// The list takes 4,096 items: the one past them is refused, text or
// picture, and the count stays.
TEST(FrontendList, RefusesItsItem4097) {
    Rig r;
    ASSERT_TRUE(r.init());
    r.texts(fl::kMostItems - 1);
    u32 index = 0;
    ASSERT_TRUE(r.list->add_sprite_4ed9b0(1, 0, index));
    EXPECT_EQ(index, static_cast<u32>(fl::kMostItems - 1));
    EXPECT_FALSE(r.list->add_text_4ed160("ONE MORE", 0, index));
    EXPECT_FALSE(r.list->add_sprite_4ed9b0(1, 0, index));
    EXPECT_EQ(r.view().i32(fl::kCount), fl::kMostItems);
    // The count as guest bytes leave it decides, whatever the chain holds:
    // one short of the most still takes an item.
    for (const std::int32_t count : {fl::kMostItems, fl::kMostItems - 1}) {
        Rig few;
        ASSERT_TRUE(few.init());
        few.texts(2);
        few.view().puti(fl::kCount, count);
        EXPECT_EQ(few.list->add_text_4ed160("ONE MORE", 0, index), count < fl::kMostItems) << count;
        EXPECT_EQ(few.view().i32(fl::kCount), fl::kMostItems) << count;
    }
}

TEST(FrontendList, PictureItems) {
    Rig r;
    ASSERT_TRUE(r.init());
    u32 index = 9;
    ASSERT_TRUE(r.list->add_sprite_4ed9b0(2, 4, index));
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(r.selected(), 0);
    r.view().puti(fl::kSelected, -1);
    ASSERT_TRUE(r.list->add_sprite_4ed9b0(1, 0, index));
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(r.selected(), -1);  // only the first item selects
    const Bytes item = r.list->item(0);
    EXPECT_EQ(item.i32(li::kEntry), 2);
    EXPECT_EQ(item.i32(li::kIndent), 4);
    // An entry outside the table adds nothing.
    index = 77;
    EXPECT_TRUE(r.list->add_sprite_4ed9b0(3, 0, index));
    EXPECT_TRUE(r.list->add_sprite_4ed9b0(-1, 0, index));
    EXPECT_EQ(index, 77u);
    EXPECT_EQ(r.view().i32(fl::kCount), 2);
    EXPECT_EQ(r.list->item(2).data, nullptr);
}

TEST(FrontendList, ShowAndFirstUsableItem) {
    Rig r;
    ASSERT_TRUE(r.init());
    r.texts(4);
    // Hidden (as the hide routine leaves it), then shown: both flags back,
    // the selection where it was.
    r.view().puti(fl::kSelected, 2);
    r.flags(1, 0, 0);
    ASSERT_TRUE(r.list->show_4ed390(1));
    EXPECT_EQ(r.list->item(1).i32(li::kShown), 1);
    EXPECT_EQ(r.list->item(1).i32(li::kSelectable), 1);
    EXPECT_EQ(r.selected(), 2);
    EXPECT_TRUE(r.list->show_4ed390(9));  // past the chain: nothing

    struct Case {
        const char* name;
        std::vector<std::pair<std::int32_t, std::int32_t>> flags;  // shown, selectable
        std::int32_t expected;
    };
    const Case cases[] = {
        {"first is usable", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, 0},
        {"hidden and disabled passed over", {{0, 1}, {1, 0}, {1, 1}, {1, 1}}, 2},
        {"none usable keeps it", {{0, 1}, {1, 0}, {0, 0}, {0, 1}}, 3},
    };
    for (const Case& c : cases) {
        for (std::int32_t i = 0; i < 4; ++i) r.flags(i, c.flags[i].first, c.flags[i].second);
        r.view().puti(fl::kSelected, 3);
        ASSERT_TRUE(r.list->reset_selection_4ed8d0()) << c.name;
        EXPECT_EQ(r.selected(), c.expected) << c.name;
    }
}

TEST(FrontendList, RowCountAndSelectionAmongShownRows) {
    struct Case {
        const char* name;
        int rows;
        std::vector<std::int32_t> hidden;
        std::uint8_t scrolling;
        std::int32_t limit;
        std::int32_t selected;
        std::int32_t height;
        std::int32_t visible_index;
    };
    const Case cases[] = {
        {"scrolling, limit below", 10, {}, 1, 6, 0, 6, 0},
        {"scrolling, one more than shown", 4, {}, 1, 6, 0, 5, 0},
        {"not scrolling", 4, {}, 0, 6, 0, 4, 0},
        {"hidden rows left out", 6, {1, 4}, 1, 9, 0, 5, 0},
        {"hidden before the selection", 4, {0, 2}, 0, 0, 3, 2, 1},
        {"nothing selected", 4, {0, 2}, 0, 0, -1, 2, -1},
        {"selection past the count", 3, {1}, 0, 0, 7, 2, 6},
        {"empty list", 0, {}, 1, 6, 5, 1, 5},
    };
    for (const Case& c : cases) {
        Rig r;
        ASSERT_TRUE(r.init(200.0f, c.scrolling, c.limit));
        r.texts(c.rows);
        for (std::int32_t h : c.hidden) r.flags(h, 0, 0);
        r.view().puti(fl::kSelected, c.selected);
        EXPECT_EQ(r.list->height_count_4ed810(), c.height) << c.name;
        EXPECT_EQ(r.list->visible_index_4ed7c0(), c.visible_index) << c.name;
    }
}

TEST(FrontendList, PreviousAndNext) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> selectable;
        std::int32_t from;
        bool next;
        std::int32_t to;
        bool sound;
        bool answer = true;
        bool ui = true;      // the list holds a UI record
        bool accept = true;  // the sound is played
    };
    const Case cases[] = {
        {"next", {1, 1, 1}, 0, true, 1, true},
        {"next wraps", {1, 1, 1}, 2, true, 0, true},
        {"previous wraps", {1, 1, 1}, 0, false, 2, true},
        {"disabled passed over", {1, 0, 1}, 0, true, 2, true},
        {"one row keeps quiet", {1}, 0, true, 0, false},
        {"none selectable", {0, 0}, 1, true, 1, false},
        // The move is made; its sound then fails, refused or with no UI to
        // play through.
        {"sound refused", {1, 1, 1}, 1, false, 0, true, false, true, false},
        {"no UI record", {1, 1, 1}, 1, true, 2, false, false, false},
        {"one row quiet without a UI record", {1}, 0, false, 0, false, true, false},
    };
    for (const Case& c : cases) {
        Rig r;
        if (!c.ui) r.list = std::make_unique<FrontendList>(r.view(), nullptr, &r.fonts);
        r.sounds.accept = c.accept;
        ASSERT_TRUE(r.init());
        r.texts(static_cast<int>(c.selectable.size()));
        for (std::size_t i = 0; i < c.selectable.size(); ++i)
            r.flags(static_cast<std::int32_t>(i), 1, c.selectable[i]);
        r.view().puti(fl::kSelected, c.from);
        EXPECT_EQ(c.next ? r.list->next_4ed2a0() : r.list->prev_4ed250(), c.answer) << c.name;
        EXPECT_EQ(r.selected(), c.to) << c.name;
        EXPECT_EQ(r.sounds.played, c.sound ? std::vector<u32>{1} : std::vector<u32>{}) << c.name;
    }
}

TEST(FrontendList, DisplayBarsAndLabels) {
    Rig r;
    ASSERT_TRUE(r.init(120.0f));
    const Bytes l = r.view();
    l.putf(fl::kX, 10.9f);
    l.putf(fl::kY, 40.0f);
    l.putf(fl::kSpacing, 17.0f);
    l.puti(fl::kLayer, 9);
    u32 index = 0;
    ASSERT_TRUE(r.list->add_text_4ed160("AB", 0, index));
    ASSERT_TRUE(r.list->add_text_4ed160("CD", 4, index));
    ASSERT_TRUE(r.display());
    // Labels at the running position plus indent and 7, on layer 10.
    ASSERT_EQ(r.glyphs.size(), 4u);
    EXPECT_EQ(r.glyphs[0].x, 17.0f);
    EXPECT_EQ(r.glyphs[0].y, 40.0f);
    EXPECT_EQ(r.glyphs[0].layer, 10);
    EXPECT_EQ(r.glyphs[2].x, 21.0f);
    EXPECT_EQ(r.glyphs[2].y, 57.0f);
    EXPECT_EQ(r.list->item(1).i32(li::kLabel + scroll_text::kWindow), 106);
    // Each bar: left end, stretched middle and right end, the x truncated.
    const std::vector<FrontendListImage> bank_images = r.of(0x42D300);
    ASSERT_EQ(bank_images.size(), 6u);
    struct BankImage {
        u32 kind, image;
        std::int32_t x, y;
        float width;
        u32 colour;
    };
    const BankImage expected[] = {
        {0, 0x30048, 10, 40, 14.0f, 0xFFFFCE0A}, {1, 0x30049, 24, 40, 92.0f, 0xFFFFCE0A},
        {0, 0x30047, 116, 40, 14.0f, 0xFFFFCE0A}, {0, 0x30048, 14, 57, 14.0f, 0xFF8B9091},
        {1, 0x30049, 28, 57, 88.0f, 0xFF8B9091}, {0, 0x30047, 116, 57, 14.0f, 0xFF8B9091},
    };
    for (std::size_t i = 0; i < 6; ++i) {
        const auto& a = bank_images[i].args;
        EXPECT_EQ(a[0], expected[i].kind) << i;
        EXPECT_EQ(a[1], expected[i].image) << i;
        EXPECT_EQ(a[2], expected[i].colour) << i;
        EXPECT_EQ(static_cast<std::int32_t>(a[3]), expected[i].x) << i;
        EXPECT_EQ(static_cast<std::int32_t>(a[4]), expected[i].y) << i;
        EXPECT_EQ(real(a[6]), expected[i].width) << i;
        EXPECT_EQ(real(a[7]), 15.0f) << i;
        EXPECT_EQ(real(a[8]), 9.0f) << i;
    }
    // No highlight with +19 set; no arrows without +21.
    r.bytes[fl::kPlainSelected] = 1;
    ASSERT_TRUE(r.display());
    EXPECT_EQ(r.of(0x42D300)[0].args[2], 0xFF8B9091u);
    EXPECT_TRUE(r.of(0x42D280).empty());
}

TEST(FrontendList, BarEdges) {
    struct Case {
        const char* name;
        float x;
        float width;
        std::int32_t left, right;
        float middle;
    };
    const Case cases[] = {
        {"width 28: no middle", 100.0f, 28.0f, 100, 114, 0.0f},
        {"width below 28: negative middle", 100.0f, 20.0f, 100, 106, -8.0f},
        {"x truncated toward zero", -0.5f, 40.0f, 0, 26, 12.0f},
    };
    for (const Case& c : cases) {
        Rig r;
        ASSERT_TRUE(r.init(c.width));
        r.view().putf(fl::kX, c.x);
        r.texts(1);
        ASSERT_TRUE(r.display()) << c.name;
        const std::vector<FrontendListImage> bank_images = r.of(0x42D300);
        ASSERT_EQ(bank_images.size(), 3u) << c.name;
        EXPECT_EQ(static_cast<std::int32_t>(bank_images[0].args[3]), c.left) << c.name;
        EXPECT_EQ(real(bank_images[1].args[6]), c.middle) << c.name;
        EXPECT_EQ(static_cast<std::int32_t>(bank_images[2].args[3]), c.right) << c.name;
    }
}

TEST(FrontendList, DisplayPictures) {
    Rig r;
    ASSERT_TRUE(r.init(100.0f));
    const Bytes l = r.view();
    l.putf(fl::kX, 300.0f);
    l.putf(fl::kY, 200.0f);
    l.puti(fl::kShift, 5);
    u32 index = 0;
    ASSERT_TRUE(r.list->add_sprite_4ed9b0(1, 3, index));
    ASSERT_TRUE(r.list->add_sprite_4ed9b0(2, 0, index));
    ASSERT_TRUE(r.display());
    // Centred in the row: 300 + 50 - 320 - 5 + 3 = 28 and 200 + 7 - 240 = -33.
    const Bytes sprite = r.list->item(0).sub(li::kSprite, ur::kSize);
    EXPECT_EQ(sprite.f32(ur::kPosition), 28.0f);
    EXPECT_EQ(sprite.f32(ur::kPosition + 4), -33.0f);
    EXPECT_EQ(sprite.u32(ur::kValue), 0x2B0001u);
    EXPECT_EQ(sprite.u32(ur::kGroup), 13u);
    EXPECT_NE(sprite.u32(ur::kHandle), 0xFFFFFFFFu);

    // Without bars: frames 2, 2 on the selected item, 1, 1 on the others,
    // at the running position plus the indent, and no bar.
    r.bytes[fl::kBars] = 0;
    ASSERT_TRUE(r.display());
    EXPECT_TRUE(r.of(0x42D300).empty());
    EXPECT_EQ(sprite.u32(ur::kFirst), 2u);
    EXPECT_EQ(sprite.f32(ur::kPosition), 303.0f);
    const Bytes second = r.list->item(1).sub(li::kSprite, ur::kSize);
    EXPECT_EQ(second.u32(ur::kLast), 1u);
    EXPECT_EQ(second.f32(ur::kPosition + 4), 216.0f);

    // A picture entry changed in guest bytes to one outside the table ends
    // the drawing at that item without a refusal: it is not placed.
    r.list->item(1).puti(li::kEntry, 99);
    second.putf(ur::kPosition + 4, -1.0f);
    EXPECT_TRUE(r.display());
    EXPECT_EQ(second.f32(ur::kPosition + 4), -1.0f);
}

TEST(FrontendList, ScrollingWindowAndArrows) {
    Rig r;
    ASSERT_TRUE(r.init(100.0f, 1, 3));
    r.bytes[fl::kArrows] = 1;
    r.texts(5);
    r.view().puti(fl::kSelected, 4);
    ASSERT_TRUE(r.display(0.0f));
    // Rows 1 to 3: the window is up but not yet at the selection.
    EXPECT_EQ(r.of(0x42D280).size(), 2u);
    ASSERT_TRUE(r.display(32.0f));
    EXPECT_EQ(r.view().i32(fl::kFirstVisible), 2);
    // Rows 2 to 4: the up arrow only, in white at alpha 127.
    const std::vector<FrontendListImage> arrows = r.of(0x42D280);
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0].args[1], 0x3004Bu);
    EXPECT_EQ(arrows[0].args[5], 0u);
    EXPECT_EQ(arrows[0].args[2], 0x7FFFFFFFu);
    EXPECT_EQ(static_cast<std::int32_t>(arrows[0].args[3]), -10);
    EXPECT_EQ(static_cast<std::int32_t>(arrows[0].args[4]), 2);
    EXPECT_EQ(real(arrows[0].args[8]), 13.0f);
    EXPECT_EQ(r.glyphs.size(), 9u);  // three labels of three characters

    // Back at the top: the down arrow only, after the last row drawn, at alpha 255.
    r.view().puti(fl::kSelected, 0);
    ASSERT_TRUE(r.display(0.0f));
    ASSERT_TRUE(r.display(0.0f));
    const std::vector<FrontendListImage> down = r.of(0x42D280);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].args[5], 2u);
    EXPECT_EQ(down[0].args[2], 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<std::int32_t>(down[0].args[4]), 48);
}

// A list placed, spaced or as wide as a value that is not finite draws
// nothing; each of the four alone refuses the display.
TEST(FrontendList, ADisplayAtANonFinitePlaceSpacingOrWidthIsRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const std::uint32_t at : {fl::kX, fl::kY, fl::kSpacing, fl::kWidth}) {
        Rig r;
        ASSERT_TRUE(r.init());
        r.bytes[fl::kArrows] = 1;
        r.texts(2);
        r.view().putf(at, at == fl::kY ? -inf : nan);
        EXPECT_FALSE(r.display()) << at;
        EXPECT_TRUE(r.glyphs.empty()) << at;
        EXPECT_TRUE(r.images.empty()) << at;
    }
}

// A hidden list draws no row and no arrow, even with rows above its window
// and a count that says more lie below it; shown, the same list draws both
// arrows and its window's rows.
TEST(FrontendList, AHiddenListDrawsNoRowAndNoArrow) {
    for (const bool hidden : {false, true}) {
        Rig r;
        ASSERT_TRUE(r.init(100.0f, 1, 2));
        r.bytes[fl::kArrows] = 1;
        r.texts(5);
        r.view().puti(fl::kFirstVisible, 1);
        r.view().puti(fl::kSelected, 2);
        r.view().puti(fl::kCount, 9);
        r.bytes[fl::kHidden] = hidden ? 1 : 0;
        ASSERT_TRUE(r.display()) << hidden;
        EXPECT_EQ(r.of(0x42D280).size(), hidden ? 0u : 2u) << hidden;
        EXPECT_EQ(r.of(0x42D300).size(), hidden ? 0u : 6u) << hidden;
        EXPECT_EQ(r.glyphs.size(), hidden ? 0u : 6u) << hidden;
    }
}

// Once the sprite banks are gone, a drawn picture cannot be released: the
// clear reports it and still empties the list; the undrawn items around it
// reset cleanly and the one after it does not clear the failure.
TEST(FrontendList, AClearReportsAnItemItCouldNotRelease) {
    for (const bool drawn : {false, true}) {
        Rig r;
        ASSERT_TRUE(r.init());
        u32 index = 0;
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(r.list->add_sprite_4ed9b0(1, 0, index));
        r.flags(0, 0, 1);
        r.flags(1, drawn ? 1 : 0, 1);
        r.flags(2, 0, 1);
        ASSERT_TRUE(r.display());
        ASSERT_EQ(r.sprites->group_count(13), drawn ? 1u : 0u);
        r.ui.sprites = nullptr;
        EXPECT_EQ(r.list->clear_4eda60(), !drawn) << drawn;
        EXPECT_EQ(r.view().i32(fl::kCount), 0) << drawn;
        EXPECT_EQ(r.view().u32(fl::kFirst), 0u) << drawn;
        EXPECT_EQ(r.ui.error != 0, drawn) << drawn;
    }
}

// The setters by address on the record: spacing, place and layer each take
// their words; another address, no words or too few change nothing.
TEST(FrontendList, SettersByAddress) {
    const u32 two[2] = {std::bit_cast<u32>(-7.5f), std::bit_cast<u32>(123.25f)};
    struct Case {
        const char* name;
        u32 routine;
        const u32* words;
        std::size_t count;
        bool answer;
        std::uint32_t at;  // the word changed, 0 none
        u32 value;
    };
    const Case cases[] = {
        {"spacing", 0x4ED880, two, 1, true, fl::kSpacing, two[0]},
        {"place", 0x4ED8A0, two, 2, true, fl::kY, two[1]},
        {"layer", 0x4ED8C0, two + 1, 1, true, fl::kLayer, two[1]},
        {"place short a word", 0x4ED8A0, two, 1, false, 0, 0},
        {"spacing without words", 0x4ED880, nullptr, 1, false, 0, 0},
        {"layer without words", 0x4ED8C0, two, 0, false, 0, 0},
        {"another address", 0x4ED890, two, 2, false, 0, 0},
    };
    for (const Case& c : cases) {
        Rig r;
        ASSERT_TRUE(r.init());
        std::vector<std::uint8_t> expected = r.bytes;
        if (c.at != 0) Bytes(expected.data(), expected.size()).put32(c.at, c.value);
        if (c.routine == 0x4ED8A0 && c.answer) Bytes(expected.data(), expected.size()).put32(fl::kX, two[0]);
        EXPECT_EQ(frontend_list_setter(c.routine, r.view(), c.words, c.count), c.answer) << c.name;
        EXPECT_EQ(r.bytes, expected) << c.name;
    }
    Rig r;
    EXPECT_FALSE(frontend_list_setter(0x4ED880, Bytes(r.bytes.data(), fl::kSize - 1), two, 1));
}

TEST(FrontendList, ClearEmptiesTheList) {
    Rig r;
    ASSERT_TRUE(r.init());
    u32 index = 0;
    ASSERT_TRUE(r.list->add_sprite_4ed9b0(0, 0, index));
    ASSERT_TRUE(r.list->add_sprite_4ed9b0(1, 0, index));
    r.view().puti(fl::kSelected, 1);
    ASSERT_TRUE(r.display());
    EXPECT_EQ(r.sprites->group_count(13), 2u);
    const Bytes first = r.list->item(0);
    ASSERT_TRUE(r.list->clear_4eda60());
    EXPECT_EQ(r.view().i32(fl::kCount), 0);
    EXPECT_EQ(r.view().u32(fl::kFirst), 0u);
    EXPECT_EQ(r.selected(), 1);
    EXPECT_EQ(r.sprites->group_count(13), 0u);
    EXPECT_EQ(first.u32(li::kNext), 0u);
    EXPECT_EQ(first.data[li::kBar + ib::kShown], 0);
}

TEST(FrontendList, RoutinesByAddress) {
    Rig r;
    ASSERT_TRUE(r.init(100.0f, 1, 2));
    struct Case {
        u32 routine;
        std::vector<u32> words;
        bool answer;
        u32 result;
    };
    const Case cases[] = {
        {0x4ED9B0, {1, 0}, true, 0},
        {0x4ED9B0, {2, 0}, true, 1},
        {0x4ED9B0, {2}, false, 0},
        {0x4ED810, {}, true, 2},
        {0x4ED2A0, {}, true, 0},
        {0x4ED250, {}, true, 0},
        {0x4ED2A0, {}, true, 0},
        {0x4ED7C0, {}, true, 1},
        // The selection back on the first shown item.
        {0x4ED8D0, {}, true, 0},
        {0x4ED7C0, {}, true, 0},
        // A setter short of its words changes nothing.
        {0x4ED880, {}, false, 0},
        {0x4ED8A0, {std::bit_cast<u32>(9.0f)}, false, 0},
        {0x4ED8C0, {}, false, 0},
        {0x4ED880, {std::bit_cast<u32>(17.0f)}, true, 0},
        {0x4ED8A0, {std::bit_cast<u32>(1.5f), std::bit_cast<u32>(2.5f)}, true, 0},
        {0x4ED8C0, {8}, true, 8},
        {0x4ED390, {}, false, 0},
        {0x4ED360, {0}, false, 0},
        {0x4EDA60, {}, true, 0},
    };
    for (const Case& c : cases) {
        u32 result = 0xDEAD;
        EXPECT_EQ(r.list->call(c.routine, c.words.data(), c.words.size(), result), c.answer) << std::hex << c.routine;
        if (c.answer) {
            EXPECT_EQ(result, c.result) << std::hex << c.routine;
        }
    }
    // Words missing behind a count that claims them, or a count short of
    // them: refused before anything runs.
    const u32 some[2] = {1, 0};
    struct Short {
        u32 routine;
        const u32* words;
        std::size_t count;
    };
    const Short shorts[] = {{0x4ED9B0, nullptr, 2}, {0x4ED9B0, some, 1}, {0x4ED8A0, nullptr, 2},
                            {0x4ED390, some, 0},   {0x4ED880, some, 0},  {0x4ED8C0, some, 0}};
    const std::vector<std::uint8_t> before = r.bytes;
    for (const Short& c : shorts) {
        u32 result = 0xDEAD;
        EXPECT_FALSE(r.list->call(c.routine, c.words, c.count, result)) << std::hex << c.routine << " " << c.count;
        EXPECT_EQ(result, 0u) << std::hex << c.routine;
    }
    EXPECT_EQ(r.bytes, before);
    const Bytes l = r.view();
    EXPECT_EQ(l.f32(fl::kSpacing), 17.0f);
    EXPECT_EQ(l.f32(fl::kX), 1.5f);
    EXPECT_EQ(l.f32(fl::kY), 2.5f);
    EXPECT_EQ(l.i32(fl::kLayer), 8);
    EXPECT_EQ(l.i32(fl::kCount), 0);
}

TEST(FrontendList, ChainsInGuestBytesCannotHoldTheHost) {
    struct Case {
        const char* name;
        std::int32_t count;
        u32 last_next;
        bool answer;
    };
    const Case cases[] = {
        {"loop within the count", 3, FrontendItemStore::kOwnBase, true},
        {"loop with a huge count", 0x7FFFFFFF, FrontendItemStore::kOwnBase, true},
        {"longer than the count", 2, FrontendItemStore::kOwnBase + 3 * li::kSize, true},
        {"link outside the memory", 5, 0x10, false},
    };
    for (const Case& c : cases) {
        Rig r;
        ASSERT_TRUE(r.init(100.0f, 1, 4));
        r.texts(3);
        r.list->item(2).put32(li::kNext, c.last_next);
        r.view().puti(fl::kCount, c.count);
        EXPECT_EQ(r.display(), c.answer) << c.name;
        EXPECT_EQ(r.list->next_4ed2a0(), c.answer) << c.name;
        EXPECT_EQ(r.list->reset_selection_4ed8d0(), c.answer) << c.name;
        r.list->height_count_4ed810();
        r.list->visible_index_4ed7c0();
        EXPECT_EQ(r.list->clear_4eda60(), c.answer) << c.name;
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

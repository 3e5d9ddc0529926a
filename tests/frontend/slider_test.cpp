// The slider row widget through the native refresh over the frame tables
// copied from the image: the entry shown for minimum + position (the ends
// included, shown again when refreshed), the tables it does not know and
// entries outside them refused, the tick that shows the animation once
// the resource has no sprite, and the arrows.
#include "frontend/frontend_option.h"
#include "frontend/frontend_title_widgets.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/synthetic_image.h"
#include "widget_fixture.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using namespace velora::widget_fixture;
namespace sw = slider_widget;
namespace ur = ui_resource;

struct Rig {
    std::unique_ptr<FrontendSprites> sprites = std::make_unique<FrontendSprites>();
    FrontendUiResources ui;
    std::vector<std::uint8_t> slider = record(sw::kSize);

    Rig() {
        // The default image's tables. A, entry i: scene i of bank 0x2B,
        // frames 2i to 2i + 1; B, entry i: scene 16 + i.
        if (!exe_image_loaded()) {
            velora::test_support::SyntheticImage image;
            std::string error;
            EXPECT_TRUE(velora::test_support::install_synthetic_image(
                image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
                << error;
        }
        std::vector<FrontendSpriteTiming> scenes(32, FrontendSpriteTiming{40, 0, 64, 32, 0});
        EXPECT_TRUE(sprites->bind_timing(0x2B, scenes));
        ui.sprites = sprites.get();
        EXPECT_TRUE(title_ui_resource_construct_465160(slider.data() + sw::kResource, ur::kSize));
    }
    Bytes view() { return Bytes(slider.data(), slider.size()); }
    std::uint32_t word(std::size_t o) const {
        std::uint32_t v;
        std::memcpy(&v, slider.data() + o, 4);
        return v;
    }
    void put(std::size_t o, std::uint32_t v) { std::memcpy(slider.data() + o, &v, 4); }
    std::uint32_t handle() const { return word(sw::kResource + ur::kHandle); }
    const FrontendSprite* shown() const { return sprites->get(handle()); }
};

TEST(Slider, InitBytes) {
    std::vector<std::uint8_t> slider = record(sw::kSize + 4);
    frontend_slider_init_446340(Bytes(slider.data(), sw::kSize), 0x5CC048, 2, 9, 12.5f, -40.0f, 11);
    std::vector<std::uint8_t> expected = record(sw::kSize + 4);
    auto put = [&](std::size_t o, std::uint32_t v) { std::memcpy(expected.data() + o, &v, 4); };
    put(sw::kTable, 0x5CC048);
    put(sw::kMinimum, 2);
    put(sw::kMaximum, 9);
    put(sw::kPosition, 0);
    put(sw::kRange, 7);
    put(sw::kX, std::bit_cast<std::uint32_t>(12.5f));
    put(sw::kY, std::bit_cast<std::uint32_t>(-40.0f));
    put(sw::kGroup, 11);
    EXPECT_EQ(slider, expected);  // the UI resource is its owner's
    std::vector<std::uint8_t> short_slider = record(sw::kSize - 1);
    EXPECT_THROW(frontend_slider_init_446340(Bytes(short_slider.data(), short_slider.size()), 0, 0, 1, 0, 0, 0),
                 std::out_of_range);
}

TEST(Slider, RefreshShowsTheEntryOfMinimumPlusPosition) {
    const struct {
        const char* name;
        std::uint32_t table;
        std::int32_t minimum, maximum, position;
        std::uint32_t scene;  // of bank 0x2B
        float first, last;
    } cases[] = {
        {"minimum 2 at position 3 shows entry 5", 0x5CC048, 2, 9, 3, 5, 10, 11},
        {"at position 0 the minimum's entry", 0x5CC048, 2, 9, 0, 2, 4, 5},
        {"at the range the maximum's entry", 0x5CC048, 0, 10, 10, 10, 20, 21},
        {"the other table", 0x5CC118, 0, 9, 9, 25, 18, 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        frontend_slider_init_446340(r.view(), c.table, c.minimum, c.maximum, 30.0f, 50.0f, 6);
        r.put(sw::kPosition, static_cast<std::uint32_t>(c.position));
        std::uint32_t result = kNoSprite;
        ASSERT_TRUE(FrontendTitleWidgets::slider_refresh_446440(r.view(), r.ui, result));
        EXPECT_EQ(r.ui.error, 0u);
        ASSERT_NE(r.handle(), kNoSprite);
        const FrontendSprite* s = r.shown();
        EXPECT_EQ(s->token, 0x2B0000u + c.scene);
        EXPECT_EQ(s->first_frame, c.first);
        EXPECT_EQ(s->end_frame, c.last);
        EXPECT_EQ(r.handle() / 64, 6u);  // the sprite group
        EXPECT_EQ(r.word(sw::kResource + ur::kPlayMode), 0u);  // looping
        EXPECT_EQ(s->matrix[12], 30.0f);
        EXPECT_EQ(s->matrix[13], 50.0f);

        // Refreshed again at the same position (a step against an end): the
        // old sprite goes and the same entry is shown anew.
        const std::uint32_t old = r.handle();
        ASSERT_TRUE(FrontendTitleWidgets::slider_refresh_446440(r.view(), r.ui, result));
        EXPECT_EQ(r.sprites->get(old)->in_use != 0, r.handle() == old);
        EXPECT_EQ(r.shown()->token, 0x2B0000u + c.scene);
        EXPECT_EQ(r.word(sw::kPosition), static_cast<std::uint32_t>(c.position));
    }
}

TEST(Slider, UnknownTablesAndEntriesOutsideAreRefused) {
    const struct {
        const char* name;
        std::uint32_t table;
        std::int32_t minimum, maximum, position;
    } cases[] = {
        {"another table", 0x5CC04C, 0, 5, 0},
        {"no table", 0, 0, 5, 0},
        {"past table A", 0x5CC048, 0, 11, 11},
        {"past table B", 0x5CC118, 2, 12, 8},
        {"before the table", 0x5CC048, -3, 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        frontend_slider_init_446340(r.view(), c.table, c.minimum, c.maximum, 0.0f, 0.0f, 6);
        r.put(sw::kPosition, static_cast<std::uint32_t>(c.position));
        const std::vector<std::uint8_t> before = r.slider;
        std::uint32_t result = 0;
        EXPECT_FALSE(FrontendTitleWidgets::slider_refresh_446440(r.view(), r.ui, result));
        EXPECT_EQ(r.ui.error, 0x446440u);
        EXPECT_EQ(r.slider, before);
        EXPECT_FALSE(FrontendTitleWidgets::slider_tick_4469c0(r.view(), r.ui));
        EXPECT_EQ(r.ui.error, 0x446440u);
    }
}

TEST(Slider, TickShowsTheAnimationOnceThereIsNoSprite) {
    Rig r;
    frontend_slider_init_446340(r.view(), 0x5CC048, 0, 10, 0.0f, 0.0f, 6);
    r.put(sw::kPosition, 4);
    ASSERT_TRUE(FrontendTitleWidgets::slider_tick_4469c0(r.view(), r.ui));
    ASSERT_NE(r.handle(), kNoSprite);
    EXPECT_EQ(r.shown()->token, 0x2B0004u);

    // While the looping animation plays, a tick shows nothing new, even
    // after the position moved.
    const std::uint32_t playing = r.handle();
    r.put(sw::kPosition, 7);
    ASSERT_TRUE(FrontendTitleWidgets::slider_tick_4469c0(r.view(), r.ui));
    EXPECT_EQ(r.handle(), playing);
    EXPECT_EQ(r.shown()->token, 0x2B0004u);

    // Once its sprite is gone the tick shows the current entry.
    std::uint32_t ignored = 0;
    ASSERT_TRUE(r.ui.call(ui_routine::kReset, Bytes(r.slider.data() + sw::kResource, ur::kSize), nullptr, 0, ignored));
    ASSERT_EQ(r.handle(), kNoSprite);
    ASSERT_TRUE(FrontendTitleWidgets::slider_tick_4469c0(r.view(), r.ui));
    ASSERT_NE(r.handle(), kNoSprite);
    EXPECT_EQ(r.shown()->token, 0x2B0007u);
    EXPECT_EQ(r.ui.error, 0u);
}

TEST(Slider, Arrows) {
    const struct {
        std::int32_t position;
        std::vector<std::uint32_t> mirrored;
    } cases[] = {{0, {1}}, {3, {0, 1}}, {5, {0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        std::vector<std::uint8_t> slider = record(sw::kSize);
        const Bytes v(slider.data(), slider.size());
        frontend_slider_init_446340(v, 0x5CC048, 2, 7, 0.0f, 0.0f, 0x41200000);
        v.puti(sw::kPosition, c.position);
        std::vector<FrontendListImage> images;
        frontend_slider_arrows_4463a0(v, 200, 100, 80, images);
        ASSERT_EQ(images.size(), c.mirrored.size());
        for (std::size_t i = 0; i < images.size(); ++i) {
            EXPECT_EQ(images[i].args[0], 0u);
            EXPECT_EQ(images[i].args[1], 0x3004Au);
            EXPECT_EQ(static_cast<std::int32_t>(images[i].args[3]), c.mirrored[i] ? 268 : 188);
            EXPECT_EQ(static_cast<std::int32_t>(images[i].args[4]), 103);
            EXPECT_EQ(images[i].args[5], c.mirrored[i]);  // the flags word mirrors the right arrow
            EXPECT_EQ(images[i].args[8], 0x41200000u);
            EXPECT_EQ(images[i].layer(), 10.0f);
        }
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

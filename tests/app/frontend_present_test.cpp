// The frontend's part of the present steps: the first showing on the
// context's ready word, the frontend items gathered in drawing order, the
// game backdrop from the title widgets' state block and the animation word
// stored after a drawn frame of the title mode, and the developer dump of
// every 100th frame.
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/game_host.h"
#include "app/pc_scene_attach.h"
#include "frontend/frontend_license_owners.h"
#include "frontend/frontend_screen_lists.h"
#include "frontend/frontend_title_widgets.h"
#include "runtime/native_runtime_context.h"
#include "support/accepting_presenter.h"
#include "support/audio_fakes.h"
#include "support/sound_bank_writer.h"

namespace {

using namespace velora;

using Output = test_support::NullOutput;

class Presenter final : public test_support::AcceptingPresenter {
public:
    std::vector<bool> visible;
    std::vector<bool> backdrops;
    bool animation_done = true;
    // Runs inside the draw, where the scene's own calls run.
    std::function<void()> during_draw;
    bool set_frontend_visible(bool v) override {
        visible.push_back(v);
        return true;
    }
    bool set_frontend_game_backdrop(bool b) override {
        backdrops.push_back(b);
        return true;
    }
    bool frontend_animation_complete() const override { return animation_done; }
    bool draw() override {
        if (during_draw) during_draw();
        return true;
    }
};

platform::FrontendGlyph glyph(float x) {
    platform::FrontendGlyph g;
    g.x = x;
    return g;
}
platform::FrontendListImage image(std::uint32_t tag) {
    platform::FrontendListImage i;
    i.routine = tag;
    return i;
}
platform::FrontendWindowIcon icon(float x) {
    platform::FrontendWindowIcon i;
    i.x = x;
    return i;
}

struct Present : ::testing::Test {
    std::unique_ptr<platform::NativeRuntimeContext> context = std::make_unique<platform::NativeRuntimeContext>();
    runtime::GameHost host;
    Presenter presenter;
    Output output;
    platform::FrontendFontPack fonts;
    platform::FrontendTextTable texts;
    std::unique_ptr<platform::FrontendTitleWidgets> widgets;
    std::unique_ptr<platform::FrontendLicenseOwners> owners;

    void SetUp() override {
        host.context = context.get();
        host.presenter = &presenter;
        host.audio_output = &output;
        host.audio_open = true;
        std::string e;
        ASSERT_TRUE(host.menu_mixer.load(test_support::write_menu_bank(false), e)) << e;
        platform::NativeFrontendLinks& links = context->session;
        widgets = std::make_unique<platform::FrontendTitleWidgets>(
            links.title_state.data(), links.title_state.size(),
            driving::Bytes(context->frontend.object_arena.data(), context->frontend.object_arena.size()),
            context->frontend.sprites, fonts, texts, links.input, links.input_word);
        links.title_widgets = widgets.get();
        owners = std::make_unique<platform::FrontendLicenseOwners>(*context, fonts, texts);
        links.license_owners = owners.get();
    }
    void present() { runtime::present_frame_449050(host); }
};

TEST_F(Present, TheFrontendShowsFirstOnceTheGameIsReady) {
    context->mode.current = 16;
    present();
    EXPECT_FALSE(host.frontend_gate);
    EXPECT_TRUE(presenter.visible.empty());
    context->session.ready = 1;
    present();
    EXPECT_TRUE(host.frontend_gate);
    // Shown by the gate, then hidden again by the visibility step (no
    // backdrop outside the title mode).
    EXPECT_EQ(presenter.visible, (std::vector<bool>{true, false}));
    context->session.ready = 0;
    present();
    EXPECT_TRUE(host.frontend_gate);  // the gate stays open
}

TEST_F(Present, ItemsAreGatheredInDrawingOrder) {
    widgets->glyphs() = {glyph(1)};
    widgets->images() = {image(1)};
    widgets->icons() = {icon(1)};
    platform::NativeFrontendLists& lists = platform::native_frontend_lists(*context);
    lists.glyphs = {glyph(2)};
    lists.images = {image(2)};
    lists.icons = {icon(2)};
    owners->widgets(21)->glyphs() = {glyph(3)};
    owners->widgets(21)->images() = {image(3)};
    owners->widgets(21)->icons() = {icon(3)};
    owners->widgets(24)->glyphs() = {glyph(4)};
    owners->widgets(24)->images() = {image(4)};
    owners->widgets(24)->icons() = {icon(4)};
    lists.screen_glyphs[0] = {glyph(5)};
    lists.screen_glyphs[8] = {glyph(6), glyph(7)};
    lists.screen_images[5] = {image(5)};
    lists.screen_icons = {icon(5)};

    runtime::FrontendItems items;
    items.glyphs = {glyph(99)};  // emptied first
    runtime::collect_frontend_items(*context, items);
    std::vector<float> glyph_order, icon_order;
    std::vector<std::uint32_t> image_order;
    for (const auto& g : items.glyphs) glyph_order.push_back(g.x);
    for (const auto& i : items.images) image_order.push_back(i.routine);
    for (const auto& i : items.icons) icon_order.push_back(i.x);
    EXPECT_EQ(glyph_order, (std::vector<float>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(image_order, (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(icon_order, (std::vector<float>{1, 2, 3, 4, 5}));

    // Without widgets and owners only the context's lists remain.
    context->session.title_widgets = nullptr;
    context->session.license_owners = nullptr;
    runtime::collect_frontend_items(*context, items);
    EXPECT_EQ(items.glyphs.size(), 4u);
    EXPECT_EQ(items.glyphs.front().x, 2.0f);
}

TEST_F(Present, TheBackdropByteOfTheTitleBlockShowsTheFrontend) {
    context->mode.current = 16;
    present();
    EXPECT_EQ(presenter.backdrops.back(), false);
    EXPECT_FALSE(host.frontend_visible);
    context->session.title_state[platform::title_state::kBackdrop] = 1;
    present();
    EXPECT_EQ(presenter.backdrops.back(), true);
    EXPECT_TRUE(host.frontend_visible);
    EXPECT_EQ(host.frontend_visibility_changes, 1u);
    // In the title mode the backdrop shows it on the title screen too.
    context->mode.current = 32;
    context->session.screen = 1;
    present();
    EXPECT_TRUE(host.frontend_visible);
    EXPECT_EQ(host.frontend_visibility_changes, 1u);
    context->mode.current = 16;
    // Without title widgets there is no backdrop.
    context->session.title_widgets = nullptr;
    present();
    EXPECT_EQ(presenter.backdrops.back(), false);
    EXPECT_FALSE(host.frontend_visible);
}

TEST_F(Present, TheTitleModeStoresWhetherTheFrontendAnimationIsComplete) {
    context->mode.current = 32;
    context->session.screen = 2;  // not the title screen: the frontend shows
    context->session.animation = 7;
    present();
    ASSERT_FALSE(host.host_failure) << host.audio_error;
    EXPECT_TRUE(host.frontend_visible);
    EXPECT_EQ(context->session.animation, 1u);
    presenter.animation_done = false;
    present();
    EXPECT_EQ(context->session.animation, 0u);

    // Hidden, or outside the title mode, the word is left alone.
    context->session.animation = 7;
    context->session.screen = 1;
    present();
    EXPECT_FALSE(host.frontend_visible);
    EXPECT_EQ(context->session.animation, 7u);
    // A frame that failed leaves it alone too.
    context->session.screen = 2;
    host.host_failure = true;
    present();
    EXPECT_EQ(context->session.animation, 7u);
    host.host_failure = false;
    // A drawn frame whose scene stopped the run (its sound call found the
    // pump failing) leaves it alone as well.
    presenter.animation_done = true;
    presenter.during_draw = [this] {
        host.audio_open = false;
        EXPECT_FALSE(runtime::play_scene_effect(host, *context, 5));
    };
    present();
    EXPECT_TRUE(host.host_failure);
    EXPECT_EQ(context->session.animation, 7u);
    presenter.during_draw = nullptr;
    host.audio_open = true;
    host.host_failure = false;
    context->mode.current = 16;
    context->session.title_state[platform::title_state::kBackdrop] = 1;
    present();
    EXPECT_TRUE(host.frontend_visible);
    EXPECT_EQ(context->session.animation, 7u);
}

// With VLR_FE_DUMP set, the frames counted 0, 100, ... write three lines:
// the list sizes, event slot 405 and the visible sprite numbers in their
// first order, a repeated one with its count.
TEST_F(Present, TheFrontendDumpDescribesEveryHundredthFrame) {
    platform::NativeFrontendLists& lists = platform::native_frontend_lists(*context);
    lists.glyphs = {glyph(1), glyph(2)};
    lists.images = {image(1), image(2), image(3)};
    lists.icons = {icon(1)};
    lists.screen_glyphs[platform::NativeFrontendLists::kMissionsGlyphs] = {glyph(3), glyph(4), glyph(5), glyph(6)};
    lists.screen_glyphs[platform::NativeFrontendLists::kCategoriesGlyphs] = {glyph(7), glyph(8), glyph(9), glyph(10),
                                                                              glyph(11)};
    context->title_movie.token = 0x2C0011;
    context->title_movie.overlay_token = 0x2D0022;
    driving::PcEventSlot& slot = context->events.slots[405];
    slot.flags = 0x0B;
    slot.display_scene = 0x1A;
    slot.display = 0x4D1C80;
    slot.control = 0x4D2820;
    platform::FrontendSprites& sprites = context->frontend.sprites;
    auto put = [&](std::uint32_t n, std::uint8_t in_use, std::uint8_t shown, std::uint32_t token) {
        platform::FrontendSprite& s = *sprites.get(n);
        s.in_use = in_use;
        s.shown = shown;
        s.token = token;
    };
    put(3, 1, 1, 0x2C0001);
    put(5, 1, 0, 0x2D0002);    // hidden
    put(9, 0, 1, 0x2E0003);    // out of use
    put(70, 1, 1, 0x300004);
    put(1343, 1, 1, 0x2C0001);  // the last slot, the same number again
    host.frontend_gate = true;
    host.frontend_visible = true;
    context->mode.current = 32;
    context->session.screen = 2;

    ASSERT_EQ(setenv("VLR_FE_DUMP", "1", 1), 0);
    auto dump_of_frame = [&](std::uint32_t presented) {
        host.presented_frames = presented;
        ::testing::internal::CaptureStderr();
        present();
        const std::string err = ::testing::internal::GetCapturedStderr();
        const std::size_t at = err.find("fe dump frame");
        return at == std::string::npos ? std::string() : err.substr(at);
    };
    EXPECT_EQ(dump_of_frame(200),
              "fe dump frame 200: glyphs=11 images=3 icons=1 missions=4 cats=5 title=0 visible=1 "
              "token=002c0011 overlay=002d0022\n"
              "fe 405: flags 0b scene 1a disp 4d1c80 ctrl 4d2820\n"
              "fe sprites: 2c0001x2 300004\n");
    EXPECT_EQ(dump_of_frame(201), "");
    EXPECT_EQ(dump_of_frame(99), "");
    // Hidden and without title widgets: no items, no title count.
    context->session.title_widgets = nullptr;
    context->mode.current = 16;
    host.frontend_visible = false;
    put(70, 1, 1, 0x2C0001);
    const std::string hidden = dump_of_frame(0);
    EXPECT_EQ(hidden.substr(0, hidden.find('\n') + 1),
              "fe dump frame 0: glyphs=0 images=0 icons=0 missions=4 cats=5 title=0 visible=0 "
              "token=002c0011 overlay=002d0022\n");
    EXPECT_NE(hidden.find("fe sprites: 2c0001x3\n"), std::string::npos);
    unsetenv("VLR_FE_DUMP");
    EXPECT_EQ(dump_of_frame(300), "");
}

}  // namespace

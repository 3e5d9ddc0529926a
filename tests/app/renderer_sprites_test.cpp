// The renderer paints the frontend sprite table's slots: a synthetic slot
// of the shared UI pack read back from the window against its golden, and a
// slot whose token is neither of the two packs failing the frame.
#include "frontend/frontend_toolkit.h"
#include "mac/mac_renderer.h"
#include "renderer_fixture.h"
#include "support/pack_writers_frontend.h"
#include "support/synthetic_image.h"
#include "support/synthetic_install.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace velora;
using namespace velora::mac_runtime;

// A 4 x 4 DXT1 texture of one opaque colour (RGB 5:6:5).
platform::GameUiTexture solid(std::uint16_t colour) {
    platform::GameUiTexture t{4, 4, 1, std::vector<std::uint8_t>(8, 0)};
    t.blocks[0] = static_cast<std::uint8_t>(colour & 0xFF);
    t.blocks[1] = static_cast<std::uint8_t>(colour >> 8);
    return t;
}

// The shared UI pack: texture 0 red, texture 1 green; scene 0 is 64 x 48, a
// green 16 x 48 band on its left and a red 32 x 24 block at (16, 12), with a
// root timing of ten frames.
std::vector<std::uint8_t> shared_pack() {
    using namespace test_support;
    GuiPackPlan plan;
    plan.textures.push_back(solid(0xF800));
    plan.textures.push_back(solid(0x07E0));
    for (std::uint32_t i = 2; i < 11; ++i) plan.textures.push_back(platform::GameUiTexture{4, 4, 1, {}});
    SprAniScene scene;
    scene.width = 64;
    scene.height = 48;
    SprAniFootage red;
    red.width = 32;
    red.height = 24;
    red.frames.push_back(SprAniFrame{0, 0, 0, 4, 4});
    SprAniFootage green;
    green.width = 16;
    green.height = 48;
    green.frames.push_back(SprAniFrame{1, 0, 0, 4, 4});
    scene.footage = {red, green};
    SprAniLayer block;
    block.footage = 0;
    block.position_x = 16;
    block.position_y = 12;
    SprAniLayer band;
    band.footage = 1;
    SprAniComponent root{{block, band}, {}, {}};
    root.head = {64u | 48u << 16, std::bit_cast<std::uint32_t>(0.0f), std::bit_cast<std::uint32_t>(10.0f), 0};
    scene.components.push_back(root);
    SprAniPlan animation;
    animation.scenes.push_back(scene);
    animation.pointer_count = 319;
    plan.animation = sprani_body(animation);
    return write_gui_pack(plan);
}

// One character a canvas unit: R red, G green, . black, ? anything else.
const char* const kGolden[48] = {
        "GGGGGGGGGGGGGGGG................................................",
        "GGGGGGGGGGGGGGGG................................................",
        "GGGGGGGGGGGGGGGG................................................",
        "GGGGGGGGGGGGGGGG................................................",
        "GGGGGGGGGGGGGGGG................................................",
        "GGGGGGGGGGGGGGGG................................................",
        "GGGGGGGGGGGGGGGG................................................",
        "GGGGGGGGGGGGGGGG................................................",
        "GGGGGGGGGGGGGGGG................................................",
        "GGGGGGGGGGGGGGGG................................................",
        "GGGGGGGGGGGGGGGG................................................",
        "GGGGGGGGGGGGGGGG................................................",
        "GGGGGGGGGGGGGGGGRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR................",
        "GGGGGGGGGGGGGGGGRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR................",
        "GGGGGGGGGGGGGGGGRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR................",
        "GGGGGGGGGGGGGGGGRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR................",
        "GGGGGGGGGGGGGGGGRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR................",
        "GGGGGGGGGGGGGGGGRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR................",
        "GGGGGGGGGGGGGGGGRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR................",
        "GGGGGGGGGGGGGGGGRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR................",
        "GGGGGGGGGGGGGGGGRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR................",
        "GGGGGGGGGGGGGGGGRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR................",
        "GGGGGGGGGGGGGGGGRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR................",
        "GGGGGGGGGGGGGGGGRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR................",
        "GGGGGGGGGGGGGGGGRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR................",
        "GGGGGGGGGGGGGGGGRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR................",
        "GGGGGGGGGGGGGGGGRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR................",
        "GGGGGGGGGGGGGGGGRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR................",
        "GGGGGGGGGGGGGGGGRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR................",
        "GGGGGGGGGGGGGGGGRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR................",
        "GGGGGGGGGGGGGGGGRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR................",
        "GGGGGGGGGGGGGGGGRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR................",
        "GGGGGGGGGGGGGGGGRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR................",
        "GGGGGGGGGGGGGGGGRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR................",
        "GGGGGGGGGGGGGGGGRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR................",
        "GGGGGGGGGGGGGGGGRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR................",
        "GGGGGGGGGGGGGGGG................................................",
        "GGGGGGGGGGGGGGGG................................................",
        "GGGGGGGGGGGGGGGG................................................",
        "GGGGGGGGGGGGGGGG................................................",
        "GGGGGGGGGGGGGGGG................................................",
        "GGGGGGGGGGGGGGGG................................................",
        "GGGGGGGGGGGGGGGG................................................",
        "GGGGGGGGGGGGGGGG................................................",
        "GGGGGGGGGGGGGGGG................................................",
        "GGGGGGGGGGGGGGGG................................................",
        "GGGGGGGGGGGGGGGG................................................",
        "GGGGGGGGGGGGGGGG................................................",
};

struct RendererSprites : renderer_test::RendererFixture {
    test_support::TempDir dir;
    std::unique_ptr<platform::FrontendSprites> sprites = std::make_unique<platform::FrontendSprites>();

    void SetUp() override {
        RendererFixture::SetUp();
        if (HasFatalFailure()) return;
        mac_renderer_set_pc_sprites(renderer, false);
        mac_renderer_set_pc_text(renderer, false);
        const std::string path = dir.path() + "/shared.pack";
        test_support::write_bytes(path, shared_pack());
        ASSERT_TRUE(mac_renderer_initialize(renderer, nullptr, error, nullptr, path.c_str(), nullptr, nullptr)) << error;
        mac_renderer_set_clock(renderer, DisplayClock{nullptr, renderer_test::fake_now, renderer_test::fake_sleep});
        ASSERT_TRUE(mac_renderer_attach_frontend_sprites(renderer, *sprites));
    }
    char at(const std::vector<unsigned char>& pixels, float cx, float cy) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(mac_renderer_display(renderer)->renderer(), &w, &h);
        const int x = static_cast<int>(std::floor((208.0f + cx * 1.35f) * static_cast<float>(w) / 1280.0f));
        const int y = static_cast<int>(std::floor((36.0f + cy * 1.35f) * static_cast<float>(h) / 720.0f));
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
        if (x < 0 || y < 0 || x >= w || y >= h || i + 3 >= pixels.size()) return '!';
        const int r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
        if (r > 240 && g < 16 && b < 16) return 'R';
        if (r < 16 && g > 240 && b < 16) return 'G';
        if (r < 16 && g < 16 && b < 16) return '.';
        return '?';
    }
};

TEST_F(RendererSprites, PaintsASlotByItsMatrixAgainstTheGolden) {
    platform::FrontendSpriteTiming timing;
    ASSERT_TRUE(sprites->bank_scene(0x2C0000, timing));  // bound from the pack on attaching
    EXPECT_EQ(timing.width, 64.0f);
    EXPECT_EQ(timing.frames, 10.0f);
    const std::uint32_t slot = sprites->create(0x2C0000, 5, 0, -1, -1, false, 0);
    ASSERT_EQ(slot, 320u);
    // Three times the size, centred on (320 - 100, 240 - 60): the scene
    // covers canvas x 124 to 316 and y 108 to 252. Each scene unit is read at
    // the middle of its 3 x 3 canvas units, clear of the rasteriser's edge
    // rounding.
    std::array<float, 16> m{3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, -100, -60, 0, 1};
    ASSERT_TRUE(sprites->set_matrix(slot, m));
    const std::vector<unsigned char> pixels = frame();
    for (int j = 0; j < 48; ++j) {
        std::string row;
        for (int i = 0; i < 64; ++i)
            row += at(pixels, 125.5f + 3.0f * static_cast<float>(i), 109.5f + 3.0f * static_cast<float>(j));
        EXPECT_EQ(row, kGolden[j]) << "row " << j;
    }
    EXPECT_EQ(at(pixels, 121.0f, 180.0f), '.');
    EXPECT_EQ(at(pixels, 319.0f, 180.0f), '.');
    const MacRendererStats stats = mac_renderer_stats(renderer);
    EXPECT_EQ(stats.sprite_instances, 1u);
    EXPECT_EQ(stats.sprite_draws, 2u);

    // Hidden, or under PC sprites, the slot is not painted.
    sprites->get(slot)->shown = 0;
    EXPECT_EQ(at(frame(), 220.0f, 180.0f), '.');
    sprites->get(slot)->shown = 1;
    mac_renderer_set_pc_sprites(renderer, true);
    EXPECT_EQ(at(frame(), 220.0f, 180.0f), '.');
    mac_renderer_set_pc_sprites(renderer, false);
    EXPECT_EQ(at(frame(), 220.0f, 180.0f), 'R');
}

TEST_F(RendererSprites, ASlotWaitingToBeDrawnIsReleasedByTheFrame) {
    const std::uint32_t slot = sprites->create(0x2C0000, 0, platform::kSpriteHoldRelease, 9, 9, true, 0);
    sprites->tick({1, 1, 0});
    ASSERT_EQ(sprites->status(slot), platform::kSpriteReleaseAfterDraw);
    frame();
    EXPECT_EQ(sprites->get(slot)->in_use, 0);
    EXPECT_EQ(sprites->group_count(0), 0u);
}

TEST_F(RendererSprites, ATokenOfAnotherBankFailsTheFrame) {
    ASSERT_TRUE(sprites->bind_timing(43, {{1, 0, 8, 8, 0}}));
    const std::uint32_t slot = sprites->create(0x2B0000, 0, 0, -1, -1, false, 0);
    ASSERT_NE(slot, platform::FrontendSprites::kNone);
    EXPECT_FALSE(mac_renderer_draw(renderer));
    EXPECT_EQ(mac_renderer_pc_error(renderer), "frontend unsupported instance token");
    // Hidden, it is not looked at.
    sprites->get(slot)->shown = 0;
    EXPECT_TRUE(mac_renderer_draw(renderer)) << mac_renderer_pc_error(renderer);
}

}  // namespace

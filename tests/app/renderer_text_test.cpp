// The renderer's frontend text under the dummy video driver: the font pack
// merged into the texture bank, the glyph list's refusals, and glyphs read
// back from the window, painted layer by layer on their own font textures;
// the image bank beside them and its list images, painted first in each
// layer.
#include "frontend/frontend_toolkit.h"
#include "mac/mac_renderer.h"
#include "mac/presenter.h"
#include "renderer_fixture.h"
#include "frontend/frontend_items.h"
#include "support/dds_writer.h"
#include "support/pack_writers_frontend.h"
#include "support/sprite_bank_writers.h"
#include "support/synthetic_image.h"
#include "support/synthetic_install.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>

namespace {

using namespace velora;
using namespace velora::mac_runtime;
using platform::FrontendGlyph;

// One DXT5 block of a single opaque colour (RGB 5:6:5).
std::vector<std::uint8_t> solid_block(std::uint16_t colour) {
    std::vector<std::uint8_t> b(16, 0);
    b[0] = 255;  // alpha 0; every alpha index 0
    b[8] = static_cast<std::uint8_t>(colour & 0xFF);
    b[9] = static_cast<std::uint8_t>(colour >> 8);  // colour 0; every colour index 0
    return b;
}

constexpr std::uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F;

using renderer_test::Rgb;

// Font 0: an 8 x 4 atlas, red left half and green right half; font 1: a
// 4 x 4 blue atlas; font 2: a 4 x 8 atlas whose first four stored rows are
// red and last four blue. The other fonts keep the writer's defaults.
std::vector<std::uint8_t> font_pack() {
    std::array<test_support::FontPlan, 10> fonts = test_support::default_fonts();
    fonts[0].width = 8;
    fonts[0].height = 4;
    fonts[0].atlas = solid_block(kRed);
    const std::vector<std::uint8_t> green = solid_block(kGreen);
    fonts[0].atlas.insert(fonts[0].atlas.end(), green.begin(), green.end());
    fonts[1].width = 4;
    fonts[1].height = 4;
    fonts[1].atlas = solid_block(kBlue);
    fonts[2].width = 4;
    fonts[2].height = 8;
    fonts[2].atlas = solid_block(kRed);
    const std::vector<std::uint8_t> blue = solid_block(kBlue);
    fonts[2].atlas.insert(fonts[2].atlas.end(), blue.begin(), blue.end());
    return test_support::write_font_pack(fonts);
}

FrontendGlyph glyph(std::uint32_t font, std::int32_t x0, std::int32_t x1, float x, float y, std::int32_t layer,
                    std::uint32_t colour = 0xFFFFFFFF) {
    FrontendGlyph g;
    g.font = font;
    g.cell_x0 = x0;
    g.cell_y0 = 0;
    g.cell_x1 = x1;
    g.cell_y1 = 4;
    g.x = x;
    g.y = y;
    g.scale_x = 10;
    g.scale_y = 10;
    g.colour = colour;
    g.layer = layer;
    return g;
}

struct RendererText : renderer_test::RendererFixture {
    test_support::TempDir dir;
    std::string fonts_path = dir.path() + "/fonts.pack";
    std::unique_ptr<platform::FrontendSprites> sprites = std::make_unique<platform::FrontendSprites>();

    void SetUp() override {
        RendererFixture::SetUp();
        if (HasFatalFailure()) return;
        // Process-wide switches: start every case with the renderer painting.
        mac_renderer_set_pc_sprites(renderer, false);
        mac_renderer_set_pc_text(renderer, false);
        test_support::write_bytes(fonts_path, font_pack());
    }
    void TearDown() override {
        mac_renderer_set_pc_text(renderer, false);
        RendererFixture::TearDown();
    }
    void start(bool with_fonts = true) { initialize(nullptr, nullptr, with_fonts ? fonts_path.c_str() : nullptr); }
    // The window pixel under a point of the 640 x 480 menu canvas, which fills
    // the centred 864 x 648 area of the 1280 x 720 window.
    Rgb at(const std::vector<unsigned char>& pixels, float cx, float cy) {
        SdlDisplay* display = mac_renderer_display(renderer);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(display->renderer(), &w, &h);
        const int x = static_cast<int>(std::floor((208.0f + cx * 1.35f) * static_cast<float>(w) / 1280.0f));
        const int y = static_cast<int>(std::floor((36.0f + cy * 1.35f) * static_cast<float>(h) / 720.0f));
        EXPECT_TRUE(x >= 0 && y >= 0 && x < w && y < h);
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
        if (i + 3 >= pixels.size()) return {-1, -1, -1};
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
};

void expect_colour(const Rgb& got, const Rgb& want, const char* where) {
    SCOPED_TRACE(where);
    EXPECT_NEAR(got.r, want.r, 2);
    EXPECT_NEAR(got.g, want.g, 2);
    EXPECT_NEAR(got.b, want.b, 2);
}

TEST_F(RendererText, FontPackJoinsTheBankAsTenTextures) {
    start();
    const MacRendererStats stats = mac_renderer_stats(renderer);
    EXPECT_EQ(stats.fonts, 10u);
    EXPECT_EQ(stats.bank_textures, 11u);
    EXPECT_EQ(stats.bank_textures_copy, 11u);
    const platform::FrontendFontPack* fonts = mac_renderer_frontend_fonts(renderer);
    ASSERT_NE(fonts, nullptr);
    EXPECT_EQ(fonts->fonts[0].texture.width, 8u);
    EXPECT_EQ(fonts->fonts[5].glyph_count, 192u);
    mac_renderer_shutdown(renderer);
    EXPECT_EQ(mac_renderer_frontend_fonts(renderer), nullptr);

    start(false);
    EXPECT_EQ(mac_renderer_stats(renderer).fonts, 0u);
    EXPECT_EQ(mac_renderer_frontend_fonts(renderer), nullptr);
}

TEST_F(RendererText, FontAndImageBankSourcesThatCannotBeUsedFailInitialisation) {
    std::vector<std::uint8_t> corrupt = font_pack();
    corrupt[600] ^= 1;
    const std::string corrupt_path = dir.path() + "/corrupt.pack";
    test_support::write_bytes(corrupt_path, corrupt);
    const std::string image_path = dir.path() + "/images.pack";
    test_support::write_bytes(image_path, std::vector<std::uint8_t>(64, 0));
    const std::string missing = dir.path() + "/missing.pack";
    const struct {
        const char* name;
        const char* fonts;
        const char* images;
        const char* message;
    } cases[] = {
        {"corrupt font pack", corrupt_path.c_str(), nullptr, "font header/checksum invalid"},
        {"missing font pack", missing.c_str(), nullptr, "cannot open font pack"},
        {"image bank without fonts", nullptr, image_path.c_str(), "raw menu images require the font submission page"},
        {"image bank with fonts", fonts_path.c_str(), image_path.c_str(), "XST sections"},
        {"missing image bank", fonts_path.c_str(), missing.c_str(), "cannot open image bank"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        error.clear();
        EXPECT_FALSE(mac_renderer_initialize(renderer, nullptr, error, nullptr, nullptr, c.fonts, c.images));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(mac_renderer_pc_error(renderer), "macOS renderer not initialized");
    }
}

// A DXT5 texture of `width` x `height` texels whose blocks take the colour
// `pick` gives their block column and row (rows counted from the first
// stored).
template <class Pick>
std::vector<std::uint8_t> blocks_dds(std::uint32_t width, std::uint32_t height, Pick pick) {
    std::vector<std::uint8_t> data;
    for (std::uint32_t by = 0; by < height / 4; ++by)
        for (std::uint32_t bx = 0; bx < width / 4; ++bx) {
            const std::vector<std::uint8_t> b = solid_block(pick(bx, by));
            data.insert(data.end(), b.begin(), b.end());
        }
    return test_support::write_dds(test_support::dds_dxt_header("DXT5", width, height), data);
}

// The image bank: texture 0 a 64 x 32 texture red on its left half and
// green on its right; texture 1 an entry without image; texture 2 a
// 128 x 64 blue one, the size a stretched image's texel constants fit; texture 3 a 32 x 32 texture whose first stored rows (its top)
// are red and last ones blue. Images 0 and 1 the two halves of texture 0,
// image 2 texture 2, images 3 and 4 name the empty entry and a texture past
// the table, image 5 all of texture 0 and image 6 all of texture 3.
std::vector<std::uint8_t> image_bank() {
    test_support::XstPlan plan;
    plan.textures.push_back({blocks_dds(64, 32, [](std::uint32_t bx, std::uint32_t) { return bx < 8 ? kRed : kGreen; })});
    plan.textures.push_back({{}, false});
    plan.textures.push_back({blocks_dds(128, 64, [](std::uint32_t, std::uint32_t) { return kBlue; })});
    plan.textures.push_back({blocks_dds(32, 32, [](std::uint32_t, std::uint32_t by) { return by < 4 ? kRed : kBlue; })});
    plan.images = {{0, 0, 0, 32, 32}, {0, 32, 0, 64, 32}, {2, 0, 0, 128, 64}, {1, 0, 0, 4, 4},
                   {9, 0, 0, 4, 4},   {0, 0, 0, 64, 32},  {3, 0, 0, 32, 32}};
    return test_support::write_xst(plan).bytes;
}

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// A bank image (0x42D280) and a stretched one (0x42D300) as the frontend
// lists them: the image word and its mode, the colour, x and y, then the
// flags or the width and height, and the layer last.
platform::FrontendListImage bank_image(std::uint32_t id, std::int32_t x, std::int32_t y, std::uint32_t flags,
                                       float layer) {
    platform::FrontendListImage image;
    image.routine = 0x42D280;
    image.args = {0, id, 0xFFFFFFFF, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), flags, 0, 0,
                  bits(layer)};
    return image;
}
platform::FrontendListImage stretched_image(std::uint32_t id, std::int32_t x, std::int32_t y, float w, float h,
                                            float layer) {
    platform::FrontendListImage image;
    image.routine = 0x42D300;
    image.args = {0, id, 0xFFFFFFFF, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 0, bits(w), bits(h),
                  bits(layer)};
    return image;
}

TEST_F(RendererText, ImageBankJoinsTheBankAndItsListImagesArePaintedBeforeEachLayersGlyphs) {
    const std::string bank_path = dir.path() + "/images.pack";
    test_support::write_bytes(bank_path, image_bank());
    ASSERT_TRUE(mac_renderer_initialize(renderer, nullptr, error, nullptr, nullptr, fonts_path.c_str(),
                                        bank_path.c_str()))
        << error;
    mac_renderer_set_clock(renderer, DisplayClock{nullptr, renderer_test::fake_now, renderer_test::fake_sleep});
    // The fonts' ten textures, the bank's four, plus one.
    EXPECT_EQ(mac_renderer_stats(renderer).bank_textures, 15u);
    ASSERT_TRUE(mac_renderer_attach_frontend_sprites(renderer, *sprites));

    const std::vector<platform::FrontendListImage> images = {
        bank_image(0x30000, 100, 100, 0, 0),  // red, 31 x 32 units (its last column dropped)
        bank_image(0x30001, 200, 100, 0, 0),  // green
        stretched_image(0x30002, 300, 100, 40, 30, 0),  // blue, 40 x 30 units
        bank_image(0x30005, 100, 200, 0, 0),  // red left, green right
        bank_image(0x30005, 200, 200, 1, 0),  // mirrored: green left, red right
        bank_image(0x30006, 300, 200, 0, 0),  // upside down: blue top, red bottom
        bank_image(0x30006, 400, 200, 2, 0),  // upright: red top, blue bottom
        bank_image(0x30000, 100, 300, 0, 4.75f),  // red in layer 4, over the blue glyph of layer 2
        bank_image(0x30001, 200, 300, 0, 0),  // green in layer 0, under the blue glyph of layer 0
        bank_image(0x30001, 300, 300, 0, -3.0f),  // green, a layer below 0 painted in layer 0
    };
    ASSERT_TRUE(mac_renderer_set_frontend_images(renderer, images));
    ASSERT_TRUE(mac_renderer_set_frontend_glyphs(renderer, {glyph(1, 0, 4, 100, 300, 2), glyph(1, 0, 4, 200, 300, 0)}));
    EXPECT_EQ(mac_renderer_stats(renderer).images, images.size());
    const std::vector<unsigned char> pixels = frame();
    ASSERT_FALSE(pixels.empty());
    const struct {
        const char* where;
        float x, y;
        Rgb want;
    } cases[] = {
        {"red half", 115, 115, {255, 0, 0}},
        {"red half's last kept column", 130, 131, {255, 0, 0}},
        {"right of the 31 units", 132, 115, {0, 0, 0}},
        {"below the 32 units", 115, 133, {0, 0, 0}},
        {"green half", 215, 115, {0, 255, 0}},
        {"stretched blue", 320, 115, {0, 0, 255}},
        {"stretched to 40 units", 339, 128, {0, 0, 255}},
        {"right of the stretched image", 341, 115, {0, 0, 0}},
        {"below the stretched image", 320, 131, {0, 0, 0}},
        {"whole texture, left", 110, 215, {255, 0, 0}},
        {"whole texture, right", 150, 215, {0, 255, 0}},
        {"mirrored, left", 210, 215, {0, 255, 0}},
        {"mirrored, right", 250, 215, {255, 0, 0}},
        {"upside down, top", 315, 205, {0, 0, 255}},
        {"upside down, bottom", 315, 228, {255, 0, 0}},
        {"upright, top", 415, 205, {255, 0, 0}},
        {"upright, bottom", 415, 228, {0, 0, 255}},
        {"image of layer 4 over a glyph of layer 2", 115, 315, {255, 0, 0}},
        {"the glyph below that image", 115, 335, {0, 0, 255}},
        {"glyph over the image of its own layer", 215, 315, {0, 0, 255}},
        {"a layer below 0", 315, 315, {0, 255, 0}},
        {"away from every image", 500, 400, {0, 0, 0}},
    };
    for (const auto& c : cases) expect_colour(at(pixels, c.x, c.y), c.want, c.where);
}

TEST_F(RendererText, ListImagesTheBankCannotDrawAreRefusedAndTheLastListStays) {
    const std::string bank_path = dir.path() + "/images.pack";
    test_support::write_bytes(bank_path, image_bank());
    ASSERT_TRUE(mac_renderer_initialize(renderer, nullptr, error, nullptr, nullptr, fonts_path.c_str(),
                                        bank_path.c_str()))
        << error;
    const platform::FrontendListImage good = bank_image(0x30000, 100, 100, 0, 0);
    ASSERT_TRUE(mac_renderer_set_frontend_images(renderer, {good, good}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        platform::FrontendListImage image;
    } cases[] = {
        {"an entry without image", bank_image(0x30003, 0, 0, 0, 0)},
        {"a texture past the bank", bank_image(0x30004, 0, 0, 0, 0)},
        {"an image past the table", bank_image(0x30007, 0, 0, 0, 0)},
        {"an id naming no bank", bank_image(0x4B0000, 0, 0, 0, 0)},
        {"a layer that is not a number", bank_image(0x30000, 0, 0, 0, nan)},
        {"a layer past the 32-bit range", bank_image(0x30000, 0, 0, 0, 3e9f)},
        {"a layer at 2^31", bank_image(0x30000, 0, 0, 0, 2147483648.0f)},
        {"a layer just below -2^31", bank_image(0x30000, 0, 0, 0, -2147483904.0f)},
        {"a width that is not a number", stretched_image(0x30002, 0, 0, nan, 10, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(mac_renderer_set_frontend_images(renderer, {good, c.image}));
    }
    EXPECT_EQ(mac_renderer_stats(renderer).images, 2u);
    // The floats nearest the range inside it are taken.
    EXPECT_TRUE(mac_renderer_set_frontend_images(renderer, {good, bank_image(0x30000, 0, 0, 0, -2147483648.0f),
                                                            bank_image(0x30001, 0, 0, 0, 2147483520.0f)}));
    EXPECT_EQ(mac_renderer_stats(renderer).images, 3u);
}

TEST_F(RendererText, GlyphListsTheFontsCannotDrawAreRefusedAndTheLastListStays) {
    start();
    ASSERT_TRUE(mac_renderer_attach_frontend_sprites(renderer, *sprites));
    const std::vector<FrontendGlyph> kept = {glyph(0, 0, 4, 10, 10, 0), glyph(1, 0, 4, 50, 10, 3)};
    ASSERT_TRUE(mac_renderer_set_frontend_glyphs(renderer, kept));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        FrontendGlyph g;
    };
    std::vector<Case> cases;
    auto with = [](FrontendGlyph g, auto change) {
        change(g);
        return g;
    };
    const FrontendGlyph good = glyph(0, 0, 4, 10, 10, 0);
    cases.push_back({"font 10", with(good, [](FrontendGlyph& g) { g.font = 10; })});
    cases.push_back({"cell past the atlas width", with(good, [](FrontendGlyph& g) { g.cell_x1 = 9; })});
    cases.push_back({"cell past the atlas height", with(good, [](FrontendGlyph& g) { g.cell_y1 = 5; })});
    cases.push_back({"cell before the atlas", with(good, [](FrontendGlyph& g) { g.cell_x0 = -1; })});
    cases.push_back({"empty cell", with(good, [](FrontendGlyph& g) { g.cell_x0 = g.cell_x1 = 2; })});
    cases.push_back({"reversed cell", with(good, [](FrontendGlyph& g) { std::swap(g.cell_y0, g.cell_y1); })});
    cases.push_back({"scale y not a number", with(good, [&](FrontendGlyph& g) { g.scale_y = nan; })});
    cases.push_back({"x not a number", with(good, [&](FrontendGlyph& g) { g.x = nan; })});
    cases.push_back({"infinite y", with(good, [&](FrontendGlyph& g) { g.y = inf; })});
    cases.push_back({"zero scale x", with(good, [](FrontendGlyph& g) { g.scale_x = 0; })});
    cases.push_back({"zero scale y", with(good, [](FrontendGlyph& g) { g.scale_y = 0; })});
    cases.push_back({"negative scale", with(good, [](FrontendGlyph& g) { g.scale_x = -1; })});
    cases.push_back({"size overflows", with(good, [](FrontendGlyph& g) { g.scale_y = 3e38f; })});
    // The cell fits font 0's 8-texel atlas but not font 1's 4-texel one.
    cases.push_back({"cell of another font's size", glyph(1, 4, 8, 10, 10, 0)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The faulty glyph after a good one: the whole list is refused.
        EXPECT_FALSE(mac_renderer_set_frontend_glyphs(renderer, {good, c.g}));
    }
    ASSERT_TRUE(mac_renderer_draw(renderer)) << mac_renderer_pc_error(renderer);
    EXPECT_EQ(mac_renderer_stats(renderer).glyphs, kept.size());

    // At most 560 glyphs and list images together.
    EXPECT_TRUE(mac_renderer_set_frontend_glyphs(renderer, std::vector<FrontendGlyph>(560, good)));
    EXPECT_FALSE(mac_renderer_set_frontend_glyphs(renderer, std::vector<FrontendGlyph>(561, good)));
    EXPECT_TRUE(mac_renderer_set_frontend_glyphs(renderer, std::vector<FrontendGlyph>(300, good)));
    EXPECT_FALSE(mac_renderer_set_frontend_images(renderer, std::vector<platform::FrontendListImage>(261)));
    // Without an image bank only the empty list of images is taken.
    EXPECT_FALSE(mac_renderer_set_frontend_images(renderer, std::vector<platform::FrontendListImage>(1)));
    EXPECT_TRUE(mac_renderer_set_frontend_images(renderer, {}));
    EXPECT_TRUE(mac_renderer_set_frontend_glyphs(renderer, {}));
    ASSERT_TRUE(mac_renderer_draw(renderer));
    EXPECT_EQ(mac_renderer_stats(renderer).glyphs, 0u);
}

TEST_F(RendererText, WithoutFontsOnlyTheEmptyGlyphListIsTaken) {
    start(false);
    EXPECT_FALSE(mac_renderer_set_frontend_glyphs(renderer, {glyph(0, 0, 4, 10, 10, 0)}));
    EXPECT_TRUE(mac_renderer_set_frontend_glyphs(renderer, {}));
}

TEST_F(RendererText, GlyphsArePaintedOnTheirFontTexturesLayerByLayer) {
    start();
    ASSERT_TRUE(mac_renderer_attach_frontend_sprites(renderer, *sprites));
    // Each glyph is a 4-texel cell, which loses its rightmost column, scaled
    // 10 times: 30 x 40 canvas units.
    const std::vector<FrontendGlyph> glyphs = {
        glyph(0, 4, 8, 100, 100, 5),  // green, above the blue glyph it overlaps
        glyph(1, 0, 4, 120, 100, 2),  // blue
        glyph(1, 0, 4, 300, 100, 40),  // blue, in the top layer although listed first
        glyph(0, 4, 8, 300, 100, 19),  // green
        glyph(0, 0, 4, 100, 300, 0, 0x80FFFFFF),  // red at half opacity
        glyph(0, 4, 8, 300, 300, 0, 0xFF00FF00),  // green kept, through a green tint
        glyph(0, 0, 4, 400, 300, 0, 0xFF00FF00),  // red removed by the same tint
    };
    ASSERT_TRUE(mac_renderer_set_frontend_glyphs(renderer, glyphs));
    const std::vector<unsigned char> pixels = frame();
    ASSERT_FALSE(pixels.empty());
    expect_colour(at(pixels, 110, 120), {0, 255, 0}, "green glyph alone");
    expect_colour(at(pixels, 125, 120), {0, 255, 0}, "where the layer-5 glyph covers the layer-2 one");
    expect_colour(at(pixels, 140, 120), {0, 0, 255}, "blue glyph alone");
    expect_colour(at(pixels, 320, 120), {0, 0, 255}, "layer 40 painted as the top layer");
    expect_colour(at(pixels, 120, 320), {128, 0, 0}, "half-opaque red over black");
    expect_colour(at(pixels, 320, 320), {0, 255, 0}, "tint keeps green");
    expect_colour(at(pixels, 420, 320), {0, 0, 0}, "tint removes red");
    // A glyph's edges: 30 units right and 40 down from its position, nothing
    // beyond.
    expect_colour(at(pixels, 301, 101), {0, 0, 255}, "inside the top-left corner");
    expect_colour(at(pixels, 329, 139), {0, 0, 255}, "inside the bottom-right corner");
    expect_colour(at(pixels, 299, 120), {0, 0, 0}, "left of the glyph");
    expect_colour(at(pixels, 320, 99), {0, 0, 0}, "above the glyph");
    expect_colour(at(pixels, 320, 141), {0, 0, 0}, "below the glyph");
    expect_colour(at(pixels, 331, 120), {0, 0, 0}, "right of the glyph");
    expect_colour(at(pixels, 500, 200), {0, 0, 0}, "away from every glyph");
    const MacRendererStats stats = mac_renderer_stats(renderer);
    EXPECT_EQ(stats.glyphs, glyphs.size());
    EXPECT_EQ(stats.glyph_frames, 1u);
}

TEST_F(RendererText, GlyphCellsCountUpFromTheAtlasBottomRowAndAreShownUpsideDown) {
    start();
    ASSERT_TRUE(mac_renderer_attach_frontend_sprites(renderer, *sprites));
    auto cell = [](std::int32_t y0, std::int32_t y1, float x, float y, float sx, float sy) {
        FrontendGlyph g = glyph(2, 0, 4, x, y, 0);
        g.cell_y0 = y0;
        g.cell_y1 = y1;
        g.scale_x = sx;
        g.scale_y = sy;
        return g;
    };
    FrontendGlyph whole = cell(0, 0, 300, 100, 10, 10);  // no cell: the whole atlas
    whole.cell_x1 = 0;
    const std::vector<FrontendGlyph> glyphs = {
        cell(0, 4, 100, 100, 10, 10),  // the bottom four rows: the blue ones stored last
        cell(4, 8, 200, 100, 10, 10),  // the top four rows: the red ones stored first
        whole,
        cell(0, 4, 100, 300, 5, 20),   // 15 x 80 units
    };
    ASSERT_TRUE(mac_renderer_set_frontend_glyphs(renderer, glyphs));
    const std::vector<unsigned char> pixels = frame();
    ASSERT_FALSE(pixels.empty());
    const struct {
        const char* where;
        float x, y;
        Rgb want;
    } cases[] = {
        {"cell of the bottom rows", 115, 120, {0, 0, 255}},
        {"cell of the top rows", 215, 120, {255, 0, 0}},
        {"whole atlas, upper half on screen", 315, 120, {0, 0, 255}},
        {"whole atlas, lower half on screen", 315, 160, {255, 0, 0}},
        {"whole atlas, 80 units high", 315, 179, {255, 0, 0}},
        {"below the whole atlas", 315, 181, {0, 0, 0}},
        {"whole atlas, its last column dropped", 331, 120, {0, 0, 0}},
        {"scaled 5 across", 114, 370, {0, 0, 255}},
        {"right of the 15 units", 116, 370, {0, 0, 0}},
        {"below the 80 units", 110, 381, {0, 0, 0}},
    };
    for (const auto& c : cases) expect_colour(at(pixels, c.x, c.y), c.want, c.where);
}

TEST_F(RendererText, GlyphPrioritiesBelowZeroArePaintedInTheBottomLayer) {
    const struct {
        std::int32_t priority;
        std::uint32_t layer;
    } layers[] = {{std::numeric_limits<std::int32_t>::min(), 0}, {-1, 0}, {0, 0}, {7, 7}, {20, 20}, {21, 20},
                  {std::numeric_limits<std::int32_t>::max(), 20}};
    for (const auto& c : layers) {
        FrontendGlyph g;
        g.layer = c.priority;
        EXPECT_EQ(platform::frontend_glyph_layer(g), c.layer) << c.priority;
    }

    start();
    ASSERT_TRUE(mac_renderer_attach_frontend_sprites(renderer, *sprites));
    // The green glyph of priority -1 comes last in the list but belongs to
    // the bottom layer, under the blue glyph of layer 1.
    ASSERT_TRUE(mac_renderer_set_frontend_glyphs(
        renderer, {glyph(1, 0, 4, 100, 100, 1), glyph(0, 4, 8, 100, 100, -1)}));
    expect_colour(at(frame(), 115, 120), {0, 0, 255}, "blue over the glyph below layer 0");
}

TEST_F(RendererText, GlyphsShowOnlyWithTheSpriteTableAndWithoutPcText) {
    start();
    MacPresenter presenter(renderer);
    ASSERT_TRUE(presenter.set_frontend_glyphs({glyph(1, 0, 4, 100, 100, 0)}));
    EXPECT_FALSE(presenter.set_frontend_glyphs({glyph(1, 0, 8, 100, 100, 0)}));
    // Without the sprite table the frontend is the current preview scene.
    expect_colour(at(frame(), 120, 120), {0, 0, 0}, "no sprite table");
    EXPECT_EQ(mac_renderer_stats(renderer).glyph_frames, 0u);

    ASSERT_TRUE(mac_renderer_attach_frontend_sprites(renderer, *sprites));
    expect_colour(at(frame(), 120, 120), {0, 0, 255}, "sprite table attached");

    mac_renderer_set_pc_text(renderer, true);
    expect_colour(at(frame(), 120, 120), {0, 0, 0}, "text drawn by the game");
    mac_renderer_set_pc_text(renderer, false);

    mac_renderer_set_frontend_visible(renderer, false);
    expect_colour(at(frame(), 120, 120), {0, 0, 0}, "frontend hidden");
    // Frames with glyphs are counted while the frontend shows with sprites,
    // whether or not the renderer paints them.
    EXPECT_EQ(mac_renderer_stats(renderer).glyph_frames, 2u);
}

TEST_F(RendererText, AttachingTheSpriteTableBindsThePreviewAnimation) {
    const std::string preview = dir.path() + "/preview.pack";
    test_support::write_bytes(preview, test_support::write_preview_pack(test_support::preview_plan("VLRFEP6")));
    ASSERT_TRUE(mac_renderer_initialize(renderer, preview.c_str(), error, nullptr, nullptr, fonts_path.c_str(),
                                        nullptr))
        << error;
    EXPECT_EQ(mac_renderer_stats(renderer).fonts, 10u);
    // The slots that show the preview scenes take their timing under tag 68.
    platform::FrontendSpriteTiming timing;
    EXPECT_FALSE(sprites->bank_scene(0x440000, timing));
    ASSERT_TRUE(mac_renderer_attach_frontend_sprites(renderer, *sprites));
    EXPECT_TRUE(sprites->bank_scene(0x440000, timing));
    // With the table attached the frame's glyphs are counted.
    ASSERT_TRUE(mac_renderer_set_frontend_glyphs(renderer, {glyph(1, 0, 4, 100, 100, 0)}));
    ASSERT_TRUE(mac_renderer_draw(renderer)) << mac_renderer_pc_error(renderer);
    EXPECT_EQ(mac_renderer_stats(renderer).glyph_frames, 1u);
}

}  // namespace

// One 2D frame drawn on the software device with its D3DX sprite, compared
// with a kept 64 x 48 image: a list image, two glyphs, a rotated and an
// additive image, and a pool sprite moved into view by its slot matrix.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "bridge/pc_matrix_stack.h"
#include "d3d9/pc_soft_device.h"
#include "race/race_hud_sprites.h"
#include "race/sprite_2d_entries.h"
#include "render/pc_flush.h"
#include "render/pc_render_globals.h"
#include "runtime/native_runtime_context.h"
#include "support/dds_writer.h"
#include "sprite_flush_fixture.h"
#include "support/sprite_bank_writers.h"
#include "support/sprite_target_rig.h"
#include "tests/d3d9/golden_compare.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using namespace velora::test_support;

// The bank number is an index into the sprite state's banks and, shifted left by 16, the high half
// of a sprite id. Scene 0 of this bank is therefore id 32 << 16, the value passed to create below.
constexpr std::uint32_t kAniBank = 32;

// A 4 x 4 texture of one colour (BGRA bytes), opaque or half transparent.
std::vector<std::uint8_t> flat_dds(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t a) {
    // The size fields and the pixel bytes must agree: 4 x 4 pixels at 4 bytes each make 64 bytes,
    // which is what the loop of 16 appends.
    DdsHeader h;
    h.width = 4;
    h.height = 4;
    h.flags = 0x1;
    h.alpha_mask = 0xFF000000u;
    std::vector<std::uint8_t> pixels;
    for (int p = 0; p < 16; ++p) pixels.insert(pixels.end(), {b, g, r, a});
    return write_dds(h, pixels);
}

TEST(Sprite2dGolden, AFrameOnTheSoftwareDevice) {
    install_flush_image();
    PcSoftD3D9Device device(64, 48);
    velora::test_support::Sprite2dTargetRig rig(device);
    const Sprite2dTarget& target = rig.target;

    auto context = std::make_unique<NativeRuntimeContext>();
    NativeSprite2d& rt = native_sprite2d(*context);
    PcSprite2dState& s = rt.sprite_state;
    XstPlan plan;
    // In BGRA order the textures are opaque red, green and blue, a yellow of alpha 128, and opaque
    // white. The index in this list matters later: the animation's footage frame names texture 2
    // and the rotated record takes the handle of texture 4.
    plan.textures = {{flat_dds(0, 0, 255, 255)},   {flat_dds(0, 255, 0, 255)},   {flat_dds(255, 0, 0, 255)},
                     {flat_dds(0, 255, 255, 128)}, {flat_dds(255, 255, 255, 255)}};
    plan.images = {{0, 0, 0, 4, 4}, {3, 0, 0, 4, 4}};
    // The three banks load the same pack, but each gets texture handles of its own. Bank 32 needs
    // its pack as well as the animation loaded below, because footage frames find their textures
    // in the pack.
    for (std::uint32_t bank : {0u, 3u, kAniBank}) {
        std::string error;
        ASSERT_TRUE(pc_sprite_bank_load_xst(s.banks[bank], device, write_xst(plan).bytes, error)) << error;
        rt.bank_status[bank] = "test";
    }
    AniPlan ani;
    AniScene scene;
    scene.footage.push_back(AniFootage{16, 16, 1, {{2, 0, 0, 4, 4}}});
    AniComponent component;
    AniLayer layer;
    layer.flags = 3;
    layer.content = 0;
    component.layers.push_back(layer);
    scene.components.push_back(component);
    ani.scenes.push_back(scene);
    std::string error;
    ASSERT_TRUE(pc_sprite_bank_load_animation(s.banks[kAniBank], kAniBank, write_ani(ani).bytes, error)) << error;

    FrontendSprites& sprites = context->frontend.sprites;
    ASSERT_TRUE(sprites.bind_timing(kAniBank, {FrontendSpriteTiming{10, 0, 64, 32, 0}}));
    const std::uint32_t handle = sprites.create(kAniBank << 16, 1, 2, 0, 0, false, 0);
    ASSERT_NE(handle, FrontendSprites::kNone);
    // The canvas is centred on a 640 x 480 screen, so its corner starts at (288, 224), outside the
    // 64 x 48 target. The translation in the last row brings it to (288 - 284, 224 - 212) = (4,
    // 12).
    std::array<float, 16> moved{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -284, -212, 0, 1};
    ASSERT_TRUE(sprites.set_matrix(handle, moved));

    FrontendGlyph glyph;
    glyph.font = 1;
    glyph.cell_x1 = 4, glyph.cell_y1 = 4;
    glyph.scale_x = 2.0f, glyph.scale_y = 2.0f;
    glyph.x = 30.0f, glyph.y = 2.0f;
    glyph.colour = 0xFFFFFFFFu;
    glyph.layer = 6;
    FrontendGlyph second = glyph;
    second.x = 40.0f;
    second.colour = 0xFF808080u;
    FrontendListImage image;
    image.routine = 0x42D300;
    // The argument list holds 32-bit words, so the float arguments go in as their bit patterns; a
    // plain conversion would store the integer 20 instead.
    image.args = {0, 0x30000, 0xFFFFFFFFu, 2, 2, 0, std::bit_cast<std::uint32_t>(20.0f),
                  std::bit_cast<std::uint32_t>(10.0f), std::bit_cast<std::uint32_t>(4.0f)};
    native_sprite2d_set_frontend(*context, {glyph, second}, {image}, {});

    PcImageRecord rotated{}, additive{};
    // Exactly four bytes are copied whatever the type of v, so each value passed must be four
    // bytes wide. An int, a float and a 32-bit word all qualify; a double or a 64-bit value would
    // be cut.
    auto put = [](PcImageRecord& r, std::size_t at, auto v) { std::memcpy(r.data() + at, &v, 4); };
    put(rotated, 0, 0x00000000u);
    put(rotated, 12, 4), put(rotated, 16, 4);
    put(rotated, 20, 3.0f), put(rotated, 24, 3.0f);
    put(rotated, 36, 50.0f), put(rotated, 40, 30.0f);
    put(rotated, 44, 0xFFFFFFFFu), put(rotated, 48, 0.6f);
    put(rotated, 52, 0x108u);  // a rotated quad about its centre
    // A handle exists only once the pack is loaded on the device, so this record can't be filled
    // before the bank loop above.
    put(rotated, 56, s.banks[0].textures[4]);
    put(additive, 0, 0x00000003u);
    put(additive, 20, 5.0f), put(additive, 24, 3.0f);
    put(additive, 36, 36.0f), put(additive, 40, 34.0f);
    put(additive, 44, 0xFFFFFFFFu);
    put(additive, 52, 0x8000u);

    // The clear has to come before the draws, since the whole colour buffer is compared,
    // background included.
    device.clear(1, 0xFF202020u, 1.0f, 0);
    ASSERT_TRUE(native_sprite2d_display(*context, target, 0x428170));
    ASSERT_TRUE(native_sprite2d_display(*context, target, 0x49E4B0));
    pc_image_record_42cfe0(s, rotated, 8.0f);
    pc_image_record_42cfe0(s, additive, 9.0f);
    ASSERT_TRUE(native_sprite2d_leaf(*context, target, 0x42D710, 21));
    EXPECT_TRUE(s.faults.empty()) << native_sprite2d_status(*context);
    // The six draws are one list image, two glyphs, the rotated and the additive record, and one
    // pool sprite. A change that drops or splits a draw shows here even if the pixels happen to
    // match.
    EXPECT_EQ(rt.last_draws, 6u);
    compare_with_golden_image("sprite_2d_frame", device.colour_buffer(), 64, 48);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

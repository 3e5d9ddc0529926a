// One whole race frame of the HUD from its init to the flush: the NAVI_PUB
// init, a control tick and the navigation display in a running time-attack
// race (sector list, labels, stage list, clock, speedometer cluster, route
// map, countdown), their draws executed into the 2D image queue and the
// flush leaf drawing the 21 lists. Once on a logging device, whose calls are
// kept as text, and once on the software device at 640 x 480, whose picture is
// kept as 64 x 48 averages of 10 x 10 blocks; VLR_REGEN_GOLDEN=1 writes both
// afresh.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "d3d9/pc_soft_device.h"
#include "hud/navi_n.h"
#include "hud/race_hud_display.h"
#include "race/race_hud_sprites.h"
#include "race/sprani_draw.h"
#include "race/sprite_2d_entries.h"
#include "runtime/frontend_records.h"
#include "runtime/native_runtime_context.h"
#include "support/hud_race_frame.h"
#include "support/dds_writer.h"
#include "support/sprite_bank_writers.h"
#include "support/sprite_target_rig.h"
#include "tests/d3d9/golden_compare.h"
#include "tests/race/sprite_flush_fixture.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::test_support::FlushLogDevice;

constexpr std::uint32_t kCar = 0x900000, kLimits = 0xA00000, kHudBank = 0x2C;
constexpr std::uint32_t kTextureWidth = 32, kTextureHeight = 16;

// The race the frame shows: the player in object slot 8, on stage 6 of a
// one-stage course table, in a running time-attack race with the countdown
// under way, over the HUD bank (four textures, an image and a scene for
// every index the HUD names) loaded on `device`.
struct HudRaceFrame {
    PcD3D9Device& device;
    velora::test_support::Sprite2dTargetRig rig{device};
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    PcRaceMemory memory;
    std::vector<std::vector<std::uint8_t>> owned;
    NaviPubServices s;
    std::string error;

    explicit HudRaceFrame(PcD3D9Device& d) : device(d) {
        NativeRaceHudRuntime& hud = native_race_hud(*context);
        NativeSprite2d& rt = native_sprite2d(*context);
        for (std::uint32_t b = 0; b < kSpriteBankCount; ++b) rt.bank_status[b] = "test";
        velora::test_support::XstPlan plan;
        // Four opaque 32 x 16 textures of distinct colours, so that what
        // lands on the screen stands out from the clear colour.
        for (std::uint8_t k = 0; k < 4; ++k) {
            velora::test_support::DdsHeader header;
            header.width = kTextureWidth;
            header.height = kTextureHeight;
            std::vector<std::uint8_t> dds = velora::test_support::write_dds_levels(header, k);
            const std::uint8_t colour[4][4] = {
                {0x20, 0xC0, 0xF0, 0xFF}, {0xF0, 0x60, 0x20, 0xFF}, {0x40, 0xF0, 0x40, 0xFF}, {0xF0, 0xF0, 0xF0, 0xFF}};
            const std::size_t pixels = 4u * kTextureWidth * kTextureHeight;
            for (std::size_t p = dds.size() - pixels; p < dds.size(); ++p)
                dds[p] = colour[k][(p - (dds.size() - pixels)) % 4];
            plan.textures.push_back({dds});
        }
        // An image for every index the HUD names (up to 0x115), each a 12 x 16
        // texel cell of its texture, the size of a digit.
        for (std::uint32_t i = 0; i < 0x120; ++i) plan.images.push_back({i % 4, 0, 0, 12, 16});
        // A scene for every index too: the digits and panels are animations.
        // Each is a whole-screen composition, as the HUD's scenes are (the HUD
        // places them in screen pixels), whose footage is a 12 x 16 cell
        // showing the whole texture of its frame. The footage layers have no
        // tracks: the file's values put them at the composition's origin at
        // whole size, unturned and opaque, so a scene shows where the HUD
        // places it.
        velora::test_support::AniPlan animation = velora::test_support::simple_ani(3);
        velora::test_support::AniScene& scene = animation.scenes[0];
        scene.components.back().width = 640;
        scene.components.back().height = 480;
        scene.footage[0].width = 12;
        scene.footage[0].height = 16;
        for (velora::test_support::AniFrame& frame : scene.footage[0].frames) {
            frame.u1 = static_cast<float>(kTextureWidth);
            frame.v1 = static_cast<float>(kTextureHeight);
        }
        // The scenes last 180 frames, as long as the needle's sweep.
        for (velora::test_support::AniComponent& component : scene.components) {
            component.end = 180.0f;
            for (velora::test_support::AniLayer& layer : component.layers) {
                layer.end = 180;
                if (layer.flags & 1) layer.track_mask = 0;
            }
        }
        animation.scenes.resize(0x120, scene);
        // The tachometer's needle scenes (0x50 to 0x57) are a 160 x 160 dial
        // that the HUD moves from the screen centre to the lower left.
        for (std::uint32_t k = 0x50; k < 0x58; ++k) {
            animation.scenes[k].components.back().width = 160;
            animation.scenes[k].components.back().height = 160;
        }
        PcSprite2dState& s2 = rt.sprite_state;
        if (!pc_sprite_bank_load_xst(s2.banks[kHudBank], device, velora::test_support::write_xst(plan).bytes, error) ||
            !pc_sprite_bank_load_animation(
                s2.banks[kHudBank], kHudBank,
                velora::test_support::write_ani(animation).bytes, error))
            return;
        FrontendSprites& sprites = context->frontend.sprites;
        // The timing records a bind of the bank derives from each scene's
        // root component: end, 0, canvas width and height, start.
        std::vector<FrontendSpriteTiming> timing;
        for (const velora::test_support::AniScene& each : animation.scenes) {
            const velora::test_support::AniComponent& root = each.components.back();
            timing.push_back({root.end, 0.0f, static_cast<float>(root.width), static_cast<float>(root.height), root.start});
        }
        sprites.bind_timing(kHudBank, timing);

        hud.navi.map(memory);
        velora::test_support::place_hud_race(memory, owned, kCar, kLimits);

        s.memory = &memory;
        s.sprites = &sprites;
        s.matrix_stack = &rig.stack;
        s.draws = &hud.draws;
        s.sprani_draws = &hud.sprani_draws;
        s.sprani_globals = &hud.sprani;
        s.sprani_transform = &hud.saved_2d_transform;
        s.sounds = &hud.sound_requests;
        s.call = [](void*, unsigned) { return true; };
    }

    // Init, then one frame: control, display, execution and the flush leaf.
    void run() {
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_TRUE(navi_pub_init_4bc9e0(s)) << std::hex << s.missing << " " << s.unmapped;
        // The race under way: the display on, no variant sprite, the route
        // at its third position.
        memory.put32(0x8447F8, 1);
        memory.put32(0x844700, 0xFFFFFFFFu);
        memory.put32(0x84488C, 2);
        NativeRaceHudRuntime& hud = native_race_hud(*context);
        ASSERT_TRUE(navi_pub_control_4bcc40(s)) << std::hex << s.missing << " " << s.unmapped;
        ASSERT_TRUE(navi_pub_display_4beb00(s)) << std::hex << s.missing << " " << s.unmapped;
        EXPECT_FALSE(hud.draws.empty());
        run_navi_draws(*context, hud, device, rig.stack);
        ASSERT_TRUE(native_sprite2d_leaf(*context, rig.target, 0x42D710, 21));
        EXPECT_GT(native_sprite2d(*context).last_draws, 0u);
        // Every record found its image or scene: nothing latched, nothing noted.
        EXPECT_TRUE(native_sprite2d(*context).sprite_state.faults.empty());
        EXPECT_TRUE(hud.missing.empty());
    }
};

TEST(HudRaceFrameGolden, TheFrameAsTheDeviceSeesIt) {
    velora::test_support::install_flush_image();
    FlushLogDevice device;
    HudRaceFrame frame(device);
    // The logging device makes every texture 4 x 4; the bank's are larger.
    for (auto& texture : device.sizes) texture.second = {kTextureWidth, kTextureHeight};
    device.log.clear();
    frame.run();
    std::string text;
    for (const std::string& line : device.log) text += line + "\n";
    EXPECT_NE(text.find("sprite draw "), std::string::npos) << text;
    // The bank places every element where the HUD puts it, so every quad
    // and every sprite lands on the 640 x 480 screen.
    EXPECT_FALSE(device.draws.empty());
    for (const FlushLogDevice::Draw& draw : device.draws)
        for (std::uint32_t corner = 0; corner < 4; ++corner) {
            float x = 0.0f, y = 0.0f;
            std::memcpy(&x, draw.bytes.data() + draw.stride * corner, 4);
            std::memcpy(&y, draw.bytes.data() + draw.stride * corner + 4, 4);
            EXPECT_TRUE(x >= -1.0f && x <= 640.0f && y >= -1.0f && y <= 480.0f) << x << " " << y;
        }
    EXPECT_FALSE(device.sprite_.transforms.empty());
    for (const std::vector<float>& m : device.sprite_.transforms)
        EXPECT_TRUE(m[12] >= 0.0f && m[12] <= 640.0f && m[13] >= 0.0f && m[13] <= 480.0f) << m[12] << " " << m[13];
    velora::test_support::compare_with_golden_text("hud", "race_frame_device_log", text);
}

TEST(HudRaceFrameGolden, TheFrameOnTheSoftwareDevice) {
    velora::test_support::install_flush_image();
    PcSoftD3D9Device device(640, 480);
    HudRaceFrame frame(device);
    device.clear(1, 0xFF202020u, 1.0f, 0);
    frame.run();
    const std::vector<std::uint8_t>& colour = device.colour_buffer();
    ASSERT_EQ(colour.size(), 640u * 480u * 4u);
    // The HUD lays itself out over the whole 640 x 480 screen: some of it
    // must have been drawn below and right of a 64 x 48 corner.
    std::uint32_t drawn_outside_corner = 0;
    for (std::uint32_t y = 0; y < 480; ++y)
        for (std::uint32_t x = 0; x < 640; ++x)
            if ((x >= 64 || y >= 48) && colour[4 * (y * 640 + x)] != 0x20) ++drawn_outside_corner;
    EXPECT_GT(drawn_outside_corner, 0u);
    std::vector<std::uint8_t> small(64 * 48 * 4);
    for (std::uint32_t by = 0; by < 48; ++by)
        for (std::uint32_t bx = 0; bx < 64; ++bx)
            for (std::uint32_t ch = 0; ch < 4; ++ch) {
                std::uint32_t sum = 0;
                for (std::uint32_t y = 0; y < 10; ++y)
                    for (std::uint32_t x = 0; x < 10; ++x)
                        sum += colour[4 * ((by * 10 + y) * 640 + bx * 10 + x) + ch];
                small[4 * (by * 64 + bx) + ch] = static_cast<std::uint8_t>((sum + 50) / 100);
            }
    velora::test_support::compare_with_golden_image("hud", "race_frame", small, 64, 48);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

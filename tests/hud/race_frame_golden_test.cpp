// One whole race frame of the HUD from its init to the flush: the NAVI_PUB
// init, a control tick and the navigation display in a running time-attack
// race (sector list, labels, stage list, clock, speedometer cluster, route
// map, countdown), their draws executed into the 2D image queue and the
// flush leaf drawing the 21 lists. Once on a logging device, whose calls are
// kept as text, and once on the software device at 64 x 48, whose picture is
// kept; VLR_REGEN_GOLDEN=1 writes both afresh.
#include <gtest/gtest.h>

#include <cstdint>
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
#include "support/sprite_bank_writers.h"
#include "support/sprite_target_rig.h"
#include "tests/d3d9/golden_compare.h"
#include "tests/race/sprite_flush_fixture.h"

namespace {

using namespace velora::platform;
using velora::test_support::FlushLogDevice;

constexpr std::uint32_t kCar = 0x900000, kLimits = 0xA00000, kHudBank = 0x2C;

// The race the frame shows: the player in object slot 8, on stage 6 of a
// one-stage course table, in a running time-attack race with the countdown
// under way, over the HUD bank (four textures, two images, a two-frame
// animation) loaded on `device`.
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
        for (std::uint8_t k = 0; k < 4; ++k) plan.textures.push_back({velora::test_support::small_dds(k)});
        plan.images = {{0, 0, 0, 16, 16}, {1, 0, 0, 8, 8}};
        PcSprite2dState& s2 = rt.sprite_state;
        if (!pc_sprite_bank_load_xst(s2.banks[kHudBank], device, velora::test_support::write_xst(plan).bytes, error) ||
            !pc_sprite_bank_load_animation(
                s2.banks[kHudBank], kHudBank,
                velora::test_support::write_ani(velora::test_support::simple_ani(3)).bytes, error))
            return;
        FrontendSprites& sprites = context->frontend.sprites;
        sprites.bind_timing(kHudBank, std::vector<FrontendSpriteTiming>(0x120, {30.0f, 0.0f, 64.0f, 32.0f, 0.0f}));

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
    }
};

TEST(HudRaceFrameGolden, TheFrameAsTheDeviceSeesIt) {
    velora::test_support::install_flush_image();
    FlushLogDevice device;
    HudRaceFrame frame(device);
    device.log.clear();
    frame.run();
    std::string text;
    for (const std::string& line : device.log) text += line + "\n";
    EXPECT_NE(text.find("sprite draw "), std::string::npos) << text;
    velora::test_support::compare_with_golden_text("hud", "race_frame_device_log", text);
}

TEST(HudRaceFrameGolden, TheFrameOnTheSoftwareDevice) {
    velora::test_support::install_flush_image();
    PcSoftD3D9Device device(64, 48);
    HudRaceFrame frame(device);
    device.clear(1, 0xFF202020u, 1.0f, 0);
    frame.run();
    velora::test_support::compare_with_golden_image("hud", "race_frame", device.colour_buffer(), 64, 48);
}

}  // namespace

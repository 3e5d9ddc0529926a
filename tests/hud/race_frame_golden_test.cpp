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
#include "tests/d3d9/golden_compare.h"
#include "tests/race/sprite_flush_fixture.h"

namespace {

using namespace velora::platform;
using velora::test_support::FlushLogDevice;

// The frame set up by the shared fixture, run with every step checked.
struct GoldenFrame : velora::test_support::HudRaceFrame {
    using HudRaceFrame::HudRaceFrame;

    // Init, then one frame: control, display, execution and the flush leaf.
    void run() {
        ASSERT_TRUE(error.empty()) << error;
        ASSERT_TRUE(navi_pub_init_4bc9e0(s)) << std::hex << s.missing << " " << s.unmapped;
        race_under_way();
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
    GoldenFrame frame(device);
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
    GoldenFrame frame(device);
    device.clear(1, 0xFF202020u, 1.0f, 0);
    frame.run();
    velora::test_support::compare_with_golden_image("hud", "race_frame", device.colour_buffer(), 64, 48);
}

}  // namespace

// The runtime's input step over the real devices: with VLR_INPUT_DEBUG set
// it prints the update count with the tick's words, and the devices' last
// failure text with its entry point whenever that text changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "input/pc_input_devices.h"
#include "install/embedded_exe_ranges.h"
#include "runtime/native_runtime.h"
#include "runtime/native_runtime_context.h"
#include "tests/input/input_test_image.h"
#include "tests/support/synthetic_image.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

// A host that answers the game's start-up, set-up and frame calls as the
// real one does and lets one frame run.
struct Host {
    u32 handles = 0;

    static u32 startup(void* u, u32 x86, u32, u32, u32) {
        if (x86 == 0x40E470) return 1;
        if (x86 == 0x4177E6) return static_cast<Host*>(u)->handles++;
        return 0;
    }
    static u32 setup(void* u, u32 x86, const u32*, std::size_t) {
        if (x86 == 0x417A6F || x86 == 0x417A93 || x86 == 0x417AEB) return static_cast<Host*>(u)->handles++;
        return 0;
    }
    static u32 frame(void*, u32 x86, const u32*, std::size_t) { return x86 == 0x455C20 ? 2 : 0; }
    static void cleanup(void*, u32, u32, u32) {}

    NativeRuntimeServices services(NativeInputServices& input) {
        NativeRuntimeServices s;
        s.startup = {this, startup, nullptr, nullptr};
        s.platform_init = {this, startup};
        s.loop.setup = {this, setup};
        s.loop.frame = {this, frame, nullptr, nullptr, nullptr, nullptr};
        s.loop.cleanup = {this, cleanup};
        s.loop.loop_user = this;
        s.loop.input = &input;
        s.native_platform_init = 1;
        s.native_main_loop = 1;
        return s;
    }
};

// The host's pad with logical button 0 held (the joystick map is the
// identity): accelerator row 255 and input bit 0x2.
void pad_with_button_0(void*, NativeInputState& state) {
    state.pad_present = 1;
    state.pad.buttons[0] = 0x80;
}

std::string one_frame(NativeRuntimeContext& context) {
    Host host;
    NativeInputServices input{nullptr, pad_with_button_0, 0};
    ::testing::internal::CaptureStdout();
    run_native_runtime(context, host.services(input));
    return ::testing::internal::GetCapturedStdout();
}

std::unique_ptr<NativeRuntimeContext> race_context() {
    auto c = std::make_unique<NativeRuntimeContext>();
    c->loop_setup.mode = 16;
    c->mode.current = 16;
    return c;
}

TEST(PcInputStep, DebugLinesCarryTheUpdatesAndTheLastFailure) {
    // Read once, on the step's first use in this process.
    ASSERT_EQ(setenv("VLR_INPUT_DEBUG", "1", 1), 0);
    pc_input_testing::reset();
    velora::test_support::ImageStateScope scope;
    velora::test_support::SyntheticImage image;
    velora::test_support::place_input_tables(image);
    std::string error;
    ASSERT_TRUE(velora::test_support::install_synthetic_image(
        image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
        << error;

    auto context = race_context();
    const std::string good = one_frame(*context);
    EXPECT_NE(good.find("[input] updates 1 bits 00000002 steer 0 accel 255 brake 0\n"), std::string::npos) << good;
    EXPECT_EQ(good.find("[input] input "), std::string::npos) << good;

    // A new game without the executable's tables: the creation fails once,
    // and each later tick's update fails on the same missing map.
    EmbeddedExeRange saved[EmbeddedExeRangeCount];
    std::memcpy(saved, EmbeddedExeRanges, sizeof saved);
    for (EmbeddedExeRange& r : EmbeddedExeRanges) r.bytes = nullptr;
    pc_input_testing::reset();
    auto other = race_context();
    const std::string first = one_frame(*other);
    const std::string second = one_frame(*other);
    const std::string third = one_frame(*other);
    std::memcpy(EmbeddedExeRanges, saved, sizeof saved);
    pc_input_testing::reset();

    EXPECT_NE(first.find("[input] input 403DE0: 738B48 joystick map not in the EXE ranges\n"), std::string::npos)
        << first;
    EXPECT_NE(second.find("[input] input 406FA0: 738B48 joystick map not in the EXE ranges\n"), std::string::npos)
        << second;
    EXPECT_EQ(third.find("[input] input "), std::string::npos) << third;  // unchanged: not printed again
    EXPECT_EQ(native_pc_input_stats().failures, 0u);                     // reset above
}

}  // namespace

// Whole runs of the native game loop inside the test process: the host bound
// to a context built here, the window's renderer under the dummy video
// driver, audio pumped into a counting output, and the pad scripted. The
// loop must end cleanly on the exit chord, and after the frame in which a
// presentation fails.
#include "app/game_host.h"
#include "app/presenter.h"
#include "mac/mac_renderer.h"
#include "mac/presenter.h"
#include "runtime/native_runtime_context.h"
#include "support/accepting_presenter.h"
#include "support/audio_fakes.h"
#include "support/headless_run.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora;

using test_support::CountingOutput;
using test_support::SilentMixer;

struct HeadlessRun : ::testing::Test {
    std::unique_ptr<platform::NativeRuntimeContext> context = std::make_unique<platform::NativeRuntimeContext>();
    runtime::GameHost host;
    runtime::RuntimeBinding binding;
    CountingOutput output;
    SilentMixer mixer;
    unsigned polls = 0;
    unsigned exit_at = 0;

    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        test_support::g_audio_now = 0;
        test_support::pump_sound_into(host, output, mixer);
        // The exit chord goes down on poll `exit_at`.
        host.pad_read = test_support::exit_chord_pad(polls, exit_at);
        ASSERT_TRUE(runtime::bind_runtime(host, *context, binding));
    }
    void TearDown() override { SDL_Quit(); }
};

TEST_F(HeadlessRun, ExitChordEndsTheLoopAfter180PresentedFrames) {
    exit_at = 180;
    mac_runtime::MacRenderer renderer;
    std::string error;
    ASSERT_TRUE(mac_runtime::mac_renderer_initialize(renderer, nullptr, error, nullptr, nullptr, nullptr, nullptr))
        << error;
    test_support::pace_on_display_clock(renderer);
    mac_runtime::MacPresenter presenter(renderer);
    host.presenter = &presenter;
    mac_runtime::mac_renderer_set_frontend_visible(renderer, false);

    const long rc = platform::run_native_runtime(*context, binding.services);

    EXPECT_EQ(rc, 0);
    EXPECT_EQ(runtime::run_exit_code(rc, host), 0);
    EXPECT_FALSE(host.host_failure);
    EXPECT_EQ(context->frame_number, 180u);
    EXPECT_EQ(host.presented_frames, 180u);
    const mac_runtime::MacRendererStats stats = mac_runtime::mac_renderer_stats(renderer);
    EXPECT_EQ(stats.frames, 180u);
    EXPECT_EQ(stats.frames_without_2d, 180u);
    EXPECT_EQ(host.input_polls, 180u);
    EXPECT_EQ(binding.input.samples, 180u);
    EXPECT_NE(host.seen_input & runtime::snap::kExitChord, 0u);
    // The first pump starts the audio clock; each later one mixes the
    // sixtieth of a second (800 stereo frames at 48 kHz) that passed, and
    // everything mixed reached the output.
    EXPECT_NEAR(static_cast<double>(output.frames), 179.0 * 800.0, 800.0);
    EXPECT_EQ(mixer.mixed, output.frames);
    // The game's mode request went through: the title mode is current.
    EXPECT_EQ(context->mode.current, 32u);
    // The loop's clean-up ran once the loop ended.
    EXPECT_GT(host.cleanup_calls, 0u);
    // The handle the host seeded reached the loop: its set-up took 0x3001
    // and the clean-up releases it again.
    EXPECT_EQ(context->loop_setup.handle_a, 0x3001u);
    EXPECT_EQ(context->loop_cleanup.handles[5], 0x3001u);
    mac_runtime::mac_renderer_shutdown(renderer);
    EXPECT_EQ(mac_runtime::mac_renderer_pc_error(renderer), "macOS renderer not initialized");
}

class FailingPresenter final : public test_support::AcceptingPresenter {
public:
    unsigned draws = 0;
    unsigned fail_at = 0;
    bool draw() override { return ++draws != fail_at; }
};

TEST_F(HeadlessRun, FailedPresentationEndsTheRunAfterThatFrameWithExitCodeThree) {
    exit_at = 1000;  // never reached
    FailingPresenter presenter;
    presenter.fail_at = 5;
    host.presenter = &presenter;

    const long rc = platform::run_native_runtime(*context, binding.services);

    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(host.host_failure);
    EXPECT_EQ(context->frame_number, 5u);
    EXPECT_EQ(presenter.draws, 5u);
    EXPECT_EQ(runtime::run_exit_code(rc, host), 3);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

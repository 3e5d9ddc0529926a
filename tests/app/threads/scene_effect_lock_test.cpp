// The race sound's play and clear-all hooks run inside the present, where
// the main thread has let go of the audio lock: each must wait for the
// audio thread's pump to finish before it touches the sound manager or the
// menu audio. Built and run under ThreadSanitizer as its own step.
#include "app/audio_thread.h"
#include "app/game_host.h"
#include "app/pc_scene_attach.h"
#include "runtime/native_runtime_context.h"

#include "support/audio_fakes.h"
#include "support/synthetic_image.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace velora;

using test_support::NullOutput;
using test_support::SilentMixer;

// Another thread holds the audio lock; the hook is called meanwhile and
// may only return once the holder has let go.
template <typename Hook>
void expect_waits_for_the_lock(Hook hook) {
    std::atomic<bool> holding{false};
    std::atomic<bool> released{false};
    std::atomic<bool> returned_after_release{false};
    std::thread holder([&] {
        std::unique_lock<std::recursive_timed_mutex> lock(runtime::audio_mutex());
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        released = true;
    });
    while (!holding) std::this_thread::yield();
    hook();
    returned_after_release = released.load();
    holder.join();
    EXPECT_TRUE(returned_after_release);
}

TEST(SceneEffectLock, PlayAndClearAllWaitWhileAnotherThreadHoldsTheAudioLock) {
    std::string error;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&error)) << error;
    auto context = std::make_unique<platform::NativeRuntimeContext>();
    runtime::GameHost host;
    NullOutput output;
    SilentMixer mixer;
    host.context = context.get();
    host.audio_output = &output;
    host.menu_audio = &mixer;
    host.audio_open = true;

    expect_waits_for_the_lock([&] { runtime::play_scene_effect(host, *context, 5); });
    expect_waits_for_the_lock([&] { runtime::stop_scene_effects(host); });
    EXPECT_FALSE(host.host_failure);
}

}  // namespace

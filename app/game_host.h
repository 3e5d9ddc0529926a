// The one object through which the native game reaches the host. Only the
// members that input sampling and the audio pump work with are declared so
// far; the frame, event and mode callbacks add theirs.
#pragma once

#include "app/audio_output.h"
#include "app/input_state.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velora::platform {
struct NativeRuntimeContext;
struct RetailAssetStore;
}  // namespace velora::platform

namespace velora::runtime {

class Presenter;

struct GameHost {
    // Input (one poll per game tick).
    std::uint32_t input_polls = 0;
    std::uint64_t seen_input = 0;  // OR of every held and newly pressed snapshot bit of the run
    platform::NativeInputState last_input{};

    // Audio: the output (not owned), the mixer it is fed from (not owned),
    // the block handed to the output, and the pump's clock state.
    AudioOutput* audio_output = nullptr;
    AudioMixer* menu_audio = nullptr;
    std::vector<short> audio_pcm;
    std::uint64_t audio_start_ns = 0;
    bool audio_open = false;
    bool audio_clock_started = false;
    std::uint64_t dropped_frames = 0;
    std::uint64_t drop_events = 0;
    std::string audio_error;  // shared by audio, movie and menu sound operations
    // The pump's clock in nanoseconds; the steady clock when null.
    std::uint64_t (*audio_clock_ns)() = nullptr;

    // Links (not owned).
    platform::RetailAssetStore* sound_store = nullptr;
    platform::NativeRuntimeContext* context = nullptr;
    Presenter* presenter = nullptr;

    // Frame state.
    std::uint64_t presented_frames = 0;
    bool host_failure = false;  // once set the run ends after the frame
    bool pad_present = false;   // copied into every state of the default input path

    // Hooks installed by main; each may be empty.
    std::function<PadSnapshot()> pad_read;
    std::function<void(std::uint64_t held, std::uint64_t pressed)> perf_overlay;
    std::function<void(std::uint64_t, std::uint64_t, const PadSnapshot&, platform::NativeInputState&)> pad_to_game;
    std::function<void(const platform::NativeInputState&, std::uint64_t, std::uint64_t, std::uint64_t)>
        console_input_display;
    // Run first on the audio thread.
    std::function<void()> audio_thread_start;
    // Starts the pump loop on a thread of the host's choosing and returns
    // the function that stops and joins it; a standard thread when empty.
    std::function<std::function<void()>(std::function<void()>)> audio_thread_launcher;
};

}  // namespace velora::runtime

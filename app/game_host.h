// The one object through which the native game reaches the host: links to
// the runtime context, the presenter and the scene renderer, the audio
// state, the hooks that main installs and the counters of the result log;
// and the binding of the host's callbacks into the native runtime.
#pragma once

#include "app/audio_output.h"
#include "audio/menu_audio.h"
#include "audio/title_movie.h"
#include "runtime/input_state.h"
#include "install/native_runtime_platform.h"
#include "runtime/native_runtime.h"
#include "runtime/mode_state.h"
#include "frontend/frontend_items.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velora::platform {
struct NativeRuntimeContext;
struct RetailAssetStore;
class PcSceneRenderer;
struct PcD3D9Bridge;
}  // namespace velora::platform

namespace velora::runtime {

class Presenter;
struct EventRoutes;

// Whoever creates a scene renderer says how it is destroyed, so the host can
// own one without seeing its type.
struct SceneRendererDeleter {
    void (*destroy)(platform::PcSceneRenderer*) = nullptr;
    void operator()(platform::PcSceneRenderer* renderer) const {
        if (destroy != nullptr) destroy(renderer);
    }
};
using SceneRendererPtr = std::unique_ptr<platform::PcSceneRenderer, SceneRendererDeleter>;
// The same for the device bridge the host lends translated code.
struct DeviceBridgeDeleter {
    void (*destroy)(platform::PcD3D9Bridge*) = nullptr;
    void operator()(platform::PcD3D9Bridge* bridge) const {
        if (destroy != nullptr) destroy(bridge);
    }
};
using DeviceBridgePtr = std::unique_ptr<platform::PcD3D9Bridge, DeviceBridgeDeleter>;

// The pump's view of the host's menu audio.
class MenuAudioMixer final : public AudioMixer {
public:
    explicit MenuAudioMixer(platform::MenuAudio& audio) : audio_(audio) {}
    bool mix(unsigned long frames, std::vector<short>& pcm, std::string& error) override {
        return audio_.mix(frames, pcm, error);
    }
    std::uint64_t mixed_frames() const override { return audio_.counters().frames_mixed; }

private:
    platform::MenuAudio& audio_;
};

struct GameHost {
    // Counters of the result log.
    std::uint32_t host_calls = 0;  // startup, setup, frame and cleanup callbacks
    std::uint32_t cleanup_calls = 0;
    std::uint32_t event_callbacks = 0;
    std::uint32_t event405_init = 0;
    std::uint32_t event405_ctrl = 0;
    std::uint32_t event406_init = 0;
    std::uint32_t event406_ctrl = 0;
    std::uint32_t event406_destroy = 0;
    std::uint32_t mode_calls = 0;
    std::uint32_t mode_phase_calls[3] = {0, 0, 0};  // enter, control, leave
    std::uint32_t last_event = 0;
    std::uint32_t last_callback = 0;  // written by the event and the mode callback
    std::uint32_t next_handle = 0;    // handed out by the startup and setup callbacks

    // Input (one poll per game tick).
    std::uint32_t input_polls = 0;
    std::uint64_t seen_input = 0;  // OR of every held and newly pressed snapshot bit of the run
    platform::NativeInputState last_input{};

    // Frontend presentation.
    std::uint32_t frontend_visibility_changes = 0;
    bool frontend_visible = false;
    bool frontend_gate = false;  // open once the frontend was shown the first time

    // Title movie: request identifier taken, start time, frames decoded over
    // the run, index of the last frame handed to the presenter (-1 after an
    // open), the file and its decoded sound.
    // Replaceable, so tests can admit their own movie format.
    std::unique_ptr<platform::TitleMovie> title_movie = std::make_unique<platform::TitleMovie>();
    std::uint32_t movie_request = 0;
    std::chrono::steady_clock::time_point movie_start{};
    std::uint64_t movie_decoded_frames = 0;
    std::uint64_t movie_last_frame = ~std::uint64_t{0};
    std::string movie_path;
    std::vector<short> movie_pcm;

    // Audio: the output (not owned), the menu audio that mixes all sound,
    // the mixer the pump draws from (the menu audio unless a test gives its
    // own), the block handed to the output, and the pump's clock state.
    AudioOutput* audio_output = nullptr;
    platform::MenuAudio menu_mixer;
    MenuAudioMixer menu_mixer_view{menu_mixer};
    AudioMixer* menu_audio = &menu_mixer_view;
    std::vector<short> audio_pcm;
    std::uint64_t audio_start_ns = 0;
    bool audio_open = false;
    bool audio_clock_started = false;
    std::uint64_t dropped_frames = 0;
    std::uint64_t drop_events = 0;
    std::string audio_error;  // shared by audio, movie and menu sound operations
    // The pump's clock in nanoseconds; the steady clock when null.
    std::uint64_t (*audio_clock_ns)() = nullptr;

    // Music.
    std::uint32_t music_started = 0;
    std::uint32_t music_failed = 0;
    std::uint32_t music_stops = 0;
    std::uint32_t music_last_track = 0;
    std::string music_error;

    // Links (not owned), and the owned scene renderer.
    platform::RetailAssetStore* sound_store = nullptr;
    platform::NativeRuntimeContext* context = nullptr;
    Presenter* presenter = nullptr;
    // The scene's device as translated code reaches it (outlives the renderer).
    DeviceBridgePtr device_bridge;
    SceneRendererPtr scene_renderer;

    // Event routing: claimed callbacks, the unhandled ones by
    // (event << 32 | routine), and menu effects that could not be played.
    std::uint32_t claimed_callbacks = 0;
    std::map<std::uint64_t, std::uint32_t> unhandled_callbacks;
    std::map<std::uint32_t, std::uint32_t> unplayed_effects;
    // The modules events are offered to; the system's own when null.
    const EventRoutes* event_routes = nullptr;

    std::string save_folder;

    // Frame state.
    std::uint64_t presented_frames = 0;
    bool host_failure = false;  // once set the run ends after the frame
    bool widescreen = false;    // the scene is 853.3333 wide instead of 640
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
    std::function<void()> title_movie_clock_reset;
    std::function<double(bool& resumed)> title_movie_clock;
};

// The table of host callbacks that the native runtime calls. The members
// from `setup` to the two control flags form the loop services; `out_call`
// opens the services handed to the runtime.
struct RuntimeBinding {
    platform::NativeRuntimePlatform platform{};
    platform::NativeInputServices input{};
    platform::NativeRuntimeServices services{};
};

// Fills the binding with the host's callbacks, seeds the start-up words of
// the context and requests the first game mode (32); false when the request
// is refused.
bool bind_runtime(GameHost& host, platform::NativeRuntimeContext& context, RuntimeBinding& binding);

// The callbacks; each takes the host as its untyped first argument.
std::uint32_t startup_call(void* host, std::uint32_t x86, std::uint32_t a, std::uint32_t b, std::uint32_t c);
std::uint32_t setup_call(void* host, std::uint32_t x86, const std::uint32_t* words, std::size_t count);
std::uint32_t frame_call(void* host, std::uint32_t x86, const std::uint32_t* words, std::size_t count);
void cleanup_call(void* host, std::uint32_t x86, std::uint32_t a, std::uint32_t b);
int input_continue(void* host, std::uint32_t frame);
void mode_invoke(void* host, std::uint32_t routine, std::uint32_t mode, platform::NativeModePhase phase);
bool start_ready(void* host, std::uint32_t resource);
bool start_call(void* host, std::uint32_t x86, const std::uint32_t* words, std::size_t count,
                std::uint32_t& result);

// The host side of the game's present routine (0x449050).
void present_frame_449050(GameHost& host);

// The frontend layer's items of one frame.
struct FrontendItems {
    std::vector<platform::FrontendGlyph> glyphs;
    std::vector<platform::FrontendListImage> images;
    std::vector<platform::FrontendWindowIcon> icons;
    void clear();
};

// Gathers them (after emptying `items`), in drawing order: the title
// widgets', the context's own, the licence chooser's and editor's widgets',
// the native screens' and last the captions of the button hints.
void collect_frontend_items(platform::NativeRuntimeContext& context, FrontendItems& items);

// 0 when the run ended with runtime result 0 and the host failure flag
// clear, else 3.
int run_exit_code(long runtime_result, const GameHost& host);

// The exit code of a frontend that failed to open in `phase`: 5 for its
// texts, 6 for any other phase (none included).
int frontend_exit_code(const char* phase);

// The context is one large record: allocated, filled with zero bytes, then
// constructed, and destroyed and freed at the end.
struct NativeContextDeleter {
    void operator()(platform::NativeRuntimeContext* context) const;
};
using NativeContextPtr = std::unique_ptr<platform::NativeRuntimeContext, NativeContextDeleter>;
NativeContextPtr make_native_context();

}  // namespace velora::runtime

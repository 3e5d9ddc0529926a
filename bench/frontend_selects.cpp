// One control frame of the transmission and the music select while the
// player browses: with no input, and moving one item right or left (the
// carousel move, and for the music select the new title and preview).
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "frontend/frontend_music.h"
#include "frontend/frontend_transmission.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;

// Holds what both selects need around them: the sprite table, the UI resource service, the owner
// block and the shared globals. The services records built by the run functions store raw pointers
// into it, so it has to outlive their loops and stay in place.
struct Setting {
    std::unique_ptr<FrontendSprites> sprites = std::make_unique<FrontendSprites>();
    FrontendUiResources ui;
    std::vector<std::uint8_t> owner = std::vector<std::uint8_t>(kScreenOwnerSize, 0);
    velora::driving::PcFloatTransitionGlobals transitions;
    velora::driving::PcUiNotifyGlobals notify;
    std::uint32_t last_action = kNoAction;

    Setting() {
        sprites->bind_timing(0x44, std::vector<FrontendSpriteTiming>(256, {2000, 0, 64, 48, 0}));
        // The service borrows the table owned by the pointer above, so requests made through ui
        // and through a screen act on the same sprites.
        ui.sprites = sprites.get();
        ui.step = 1.0f;
        ui.sound.play = [](void*, std::uint32_t) { return true; };
    }
    // Drops a resource's sprite, so its ready request answers 1.
    void end(std::uint8_t* resource) {
        std::uint32_t result = 0;
        ui.call(ui_routine::kReset, Bytes(resource, ui_resource::kSize), nullptr, 0, result);
    }
};

// Only the button word is set; the rest of the snapshot keeps its defaults.
FrontendInputSnapshot pressed(std::uint32_t buttons) {
    FrontendInputSnapshot input;
    input.buttons = buttons;
    return input;
}

// Shared body of the idle and the moving benchmark. It constructs and initialises the screen, ends
// its animation, then times control frames, so the two results differ only by the input.
void run_transmission(benchmark::State& state, bool moving) {
    Setting s;
    auto screen = std::make_unique<FrontendTransmission>();
    std::int32_t leave_code = 0;
    std::uint8_t transmission = 0;
    FrontendTransmissionServices services;
    // The services point at locals of this function and at the setting, all of which live until
    // the loop is over.
    services.ui = &s.ui;
    services.owner = s.owner.data();
    services.owner_size = s.owner.size();
    services.transitions = &s.transitions;
    services.last_action = &s.last_action;
    services.leave_code = &leave_code;
    services.transmission = &transmission;
    services.step = 1.0f;
    frontend_transmission_construct_4dd410(*screen, s.last_action);
    frontend_transmission_init_4dd250(*screen, services);
    s.end(screen->object.data() + transmission_object::kAnimation);
    bool right = true;
    std::uint32_t out = 0;
    for (auto _ : state) {
        // When moving, frames alternate 0x2000 and 0x1000: right, left, right, and so on. The
        // carousel therefore swings between neighbouring items instead of running along the list.
        services.input = moving ? pressed(right ? 0x2000 : 0x1000) : FrontendInputSnapshot{};
        right = !right;
        services.fault_out = 0;
        benchmark::DoNotOptimize(frontend_transmission_control_4dd4a0(*screen, services, out));
    }
    // A screen that faulted or asked to leave no longer does browsing work, so its timing is
    // reported as an error instead of a result.
    if (screen->fault != 0 || out != 0) state.SkipWithError("the transmission select failed or left");
}

void BM_TransmissionControl(benchmark::State& state) { run_transmission(state, false); }
void BM_TransmissionControlMove(benchmark::State& state) { run_transmission(state, true); }
BENCHMARK(BM_TransmissionControl);
BENCHMARK(BM_TransmissionControlMove);

void run_music(benchmark::State& state, bool moving) {
    Setting s;
    auto screen = std::make_unique<FrontendMusic>();
    std::array<std::uint8_t, kMusicLicenceSize> licence{};
    std::array<std::uint8_t, music_selection::kSize> selection{};
    // A fixed seed gives each run the same starting state.
    std::uint32_t seed = 1;
    selection[0] = 3;  // group 0 on item 3
    FrontendMusicServices services;
    services.ui = &s.ui;
    services.owner = s.owner.data();
    services.owner_size = s.owner.size();
    services.notify = &s.notify;
    services.licence = licence.data();
    services.last_action = &s.last_action;
    services.selection = selection.data();
    services.seed = &seed;
    services.step = 1.0f;
    // Both hooks accept every request without playing anything, so no audio work enters the
    // timing.
    services.hooks.play = [](void*, std::uint32_t, std::uint32_t, std::uint32_t) { return true; };
    services.hooks.stop = [](void*, std::uint32_t) { return true; };
    frontend_music_construct_4c9a90(*screen, s.last_action);
    frontend_music_init_4c9790(*screen, services);
    s.end(screen->object.data() + music_object::kFrame);
    std::uint32_t out = 0;
    // The input is still the default here, so this untimed frame presses nothing.
    frontend_music_control_4c9c20(*screen, services, out);  // the intro's end
    bool right = true;
    for (auto _ : state) {
        services.input = moving ? pressed(right ? 0x2000 : 0x1000) : FrontendInputSnapshot{};
        right = !right;
        // Cleared before each frame, so a fault code from an earlier call is not carried into the
        // next one.
        services.fault_out = 0;
        benchmark::DoNotOptimize(frontend_music_control_4c9c20(*screen, services, out));
    }
    if (screen->fault != 0 || out != 0) state.SkipWithError("the music select failed or left");
}

void BM_MusicControl(benchmark::State& state) { run_music(state, false); }
void BM_MusicControlMove(benchmark::State& state) { run_music(state, true); }
BENCHMARK(BM_MusicControl);
BENCHMARK(BM_MusicControlMove);

}  // namespace

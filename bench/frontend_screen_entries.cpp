// One control frame of the transmission and the music select through their
// runtime entries (the services record built from the context each call),
// and the car loader's resource ready test.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "frontend/frontend_music.h"
#include "frontend/frontend_screen_entries.h"
#include "frontend/frontend_transmission.h"
#include "runtime/frontend_resources.h"
#include "runtime/native_runtime_context.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;

// Both screen benchmarks start from this context. The sprite timing, the frame step and the effect
// callback are set before any entry runs, because the entries read their services from the
// context. The callback answers true, so a sound request counts as played.
std::unique_ptr<NativeRuntimeContext> context_with_sprites() {
    auto c = std::make_unique<NativeRuntimeContext>();
    c->frontend.sprites.bind_timing(0x44, std::vector<FrontendSpriteTiming>(256, {2000, 0, 64, 48, 0}));
    c->frontend.frame_seconds = 1.0f;
    c->session.effect.play = [](void*, std::uint32_t) { return true; };
    return c;
}

// Drops a resource's sprite, so its ready request answers 1.
void end(NativeRuntimeContext& c, std::uint8_t* resource) {
    // The local record only borrows the context's sprite table, so the reset acts on the sprites
    // the screen itself uses.
    FrontendUiResources ui;
    ui.sprites = &c.frontend.sprites;
    std::uint32_t result = 0;
    ui.call(ui_routine::kReset, Bytes(resource, ui_resource::kSize), nullptr, 0, result);
}

void BM_TransmissionEntryControl(benchmark::State& state) {
    auto c = context_with_sprites();
    // The constructor's address comes first, then 4 to initialise; 8 is the control frame that
    // gets timed. The sprite is ended between the last two, once the screen is set up.
    native_transmission_virtual(*c, 0x4DD410);
    native_transmission_virtual(*c, 4);
    end(*c, c->frontend.transmission.object.data() + transmission_object::kAnimation);
    for (auto _ : state) benchmark::DoNotOptimize(native_transmission_virtual(*c, 8));
    if (c->screen_entries.transmission_refusal != 0) state.SkipWithError("the transmission select refused");
}
BENCHMARK(BM_TransmissionEntryControl);

void BM_MusicEntryControl(benchmark::State& state) {
    auto c = context_with_sprites();
    c->session.music.play = [](void*, std::uint32_t, std::uint32_t, std::uint32_t) { return true; };
    c->session.music.stop = [](void*, std::uint32_t) { return true; };
    native_music_virtual(*c, 0x4C9A90);
    native_music_virtual(*c, 4);
    end(*c, c->frontend.music.object.data() + music_object::kFrame);
    native_music_virtual(*c, 8);  // the intro's end
    // The frame that ends the intro has already run untimed, so the loop measures the settled
    // screen.
    for (auto _ : state) benchmark::DoNotOptimize(native_music_virtual(*c, 8));
    if (c->screen_entries.music_refusal != 0) state.SkipWithError("the music select refused");
}
BENCHMARK(BM_MusicEntryControl);

void BM_ResourceReady(benchmark::State& state) {
    auto c = std::make_unique<NativeRuntimeContext>();
    std::uint32_t id = 0;
    bool ready = false;
    for (auto _ : state) {
        benchmark::DoNotOptimize(resource_ready(c.get(), id, ready));
        // The id walks 0 to 546 and wraps: 545 gives 546, which gives 0, so 547 ids are asked in
        // turn.
        id = id == 546 ? 0 : id + 1;
    }
}
BENCHMARK(BM_ResourceReady);

}  // namespace

// One frame of the car showroom: a control frame of the music list (badge,
// background and title ticks, the screen transition, the list of 21 rows
// with its strip and banner, the input) and a display frame (miles and the
// highlighted item's price as glyphs).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "frontend/frontend_showroom.h"
#include "tests/frontend/widget_fixture.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;

// A showroom brought to its music list by the constructor, ready for timed frames. The services
// record holds addresses of this object's own members, so the object must stay where it was built.
struct Showroom {
    std::unique_ptr<FrontendSprites> sprites = std::make_unique<FrontendSprites>();
    FrontendFontPack fonts = velora::widget_fixture::font_pack();
    std::vector<std::uint8_t> owner = std::vector<std::uint8_t>(4096, 0);
    std::vector<std::uint8_t> licence = std::vector<std::uint8_t>(1036, 0);
    velora::driving::PcUiNotifyGlobals notify;
    std::uint32_t last_action = 12;
    std::array<std::uint32_t, showroom::kItems> prices{};
    std::int32_t preview_shown = 0;
    FrontendShowroom state;
    FrontendShowroomServices services;
    bool ok = true;

    Showroom() {
        sprites->bind_timing(0x44, std::vector<FrontendSpriteTiming>(0xE0, {300, 0, 64, 48, 0}));
        // Slot 0 gets a copy of font 9, and its index is then changed to match the new slot.
        fonts.fonts[0] = fonts.fonts[9];
        fonts.fonts[0].index = 0;
        // Prices rise by 10 per item, so item 3 costs 30.
        for (std::uint32_t i = 0; i < prices.size(); ++i) prices[i] = 10 * i;
        const float miles = 123456.0f;
        std::memcpy(licence.data() + showroom::kLicenceMiles, &miles, 4);
        services.owner = owner.data();
        services.owner_size = owner.size();
        services.notify = &notify;
        services.licence = Bytes(licence.data(), licence.size());
        services.last_action = &last_action;
        services.fonts = &fonts;
        services.prices = &prices;
        services.preview_shown = &preview_shown;
        services.step = 1.0f;
        services.external.call = [](void*, std::uint32_t, const std::uint32_t*, std::size_t) { return true; };
        ok = frontend_showroom_construct_4d4230(state, sprites.get(), last_action);
        state.ui->sound.play = [](void*, std::uint32_t) { return true; };
        // Initialisation runs only if construction succeeded, and ok stays false after the first
        // failure.
        ok = ok && frontend_showroom_init_4d4a30(state, services);
        // The main menu, then down three rows to the music list and in.
        const std::uint32_t script[] = {0, 0x800, 0, 0x800, 0, 0x800, 0, 0x4, 0, 0};
        // Ten frames: three 0x800 presses and one 0x4, each after a frame with no buttons so that
        // it reads as a new press, then two empty frames.
        for (std::uint32_t buttons : script) {
            services.input.buttons = buttons;
            ok = ok && control();
        }
        services.input.buttons = 0;
    }
    // Runs one control frame, then moves the sprites on by one frame whether or not the control
    // succeeded.
    bool control() {
        std::uint32_t out = 0;
        services.fault_out = 0;
        const bool done = frontend_showroom_control_4d5880(state, services, out);
        sprites->tick(FrontendSpriteClock{1, 0, 0});
        return done;
    }
};

void BM_ShowroomControlFrame(benchmark::State& state) {
    Showroom s;
    // Run state 10 shows that the script reached the music list; any other state would time a
    // different screen.
    bool ok = s.ok && Bytes(s.state.object.data(), s.state.object.size()).u32(showroom::kRunState) == 10;
    for (auto _ : state) {
        // The call stands before ok on purpose: the other order would skip the work after a first
        // failure and time an empty loop.
        ok = s.control() && ok;
        benchmark::DoNotOptimize(ok);
    }
    if (!ok) state.SkipWithError("control refused");
}
BENCHMARK(BM_ShowroomControlFrame);

void BM_ShowroomDisplayFrame(benchmark::State& state) {
    Showroom s;
    bool ok = s.ok;
    FrontendShowroomOutput& out = frontend_showroom_output(s.state);
    for (auto _ : state) {
        // The display appends its glyphs, so the list is emptied each frame; after the loop it
        // holds the last frame's, and an empty list counts as a failure.
        out.glyphs.clear();
        s.services.fault_out = 0;
        ok = frontend_showroom_display_4d4350(s.state, s.services) && ok;
        benchmark::DoNotOptimize(ok);
    }
    if (!ok || out.glyphs.empty()) state.SkipWithError("display refused");
}
BENCHMARK(BM_ShowroomDisplayFrame);

}  // namespace

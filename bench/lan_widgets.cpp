// One frame of a network screen's host list: 25 text rows with markers,
// unscrolled, drawn through native_network_invoke (0x48DDA0) on the
// network module's memory, as us_per_frame; and the frontend's own
// display_48dda0 of the same rows on a host record, as
// frontend_us_per_frame and ratio_to_frontend (the network frame's cost
// over the frontend's); and the network set's translation of the draw on
// the same list, as translated_us_per_frame and ratio_translated_to_native.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/frontend_choice_list.h"
#include "frontend/frontend_screen_lists.h"
#include "frontend/frontend_text_widget.h"
#include "lan/lan_state.h"
#include "lan_module.h"
#include "network/pc_network.h"
#include "network/pc_network_services.h"
#include "runtime/native_runtime_context.h"
#include "tests/frontend/widget_fixture.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr int kRows = 25;
// Both lists are built from these entries: the benchmark writes them word by word into module
// memory for one and passes the vector itself to the other, so a change here reaches both and the
// ratios still compare equal work.
const std::vector<FrontendSpriteEntry> kTable = {{0x2B0000, 0, 19}, {0x2B0000, 19, 19}};

// Builds the context on the first call and again whenever lan_module_over no longer holds for the
// kept one; otherwise the same context is returned. The null test comes first because the second
// test dereferences the pointer.
NativeRuntimeContext& widget_context() {
    static NativeRuntimeContext* c = nullptr;  // kept for the run, with its context's module
    if (c == nullptr || !velora::bench::lan_module_over(*c)) c = [] {
        // The translated draw reads the image's constants and code data.
        velora::test_support::ensure_default_synthetic_image();
        auto* context = new NativeRuntimeContext();
        native_network_tick_454670(*context);
        context->frontend.sprites.bind_timing(0x2B, std::vector<FrontendSpriteTiming>(2, FrontendSpriteTiming{40, 0, 32, 32, 0}));
        return context;
    }();
    return *c;
}

std::string row_text(int i) { return "HOST " + std::to_string(i) + "  4/8"; }

void BM_LanHostList25(benchmark::State& state) {
    NativeRuntimeContext& c = widget_context();
    // Static because the context keeps a pointer to the pack and outlives this call; the library
    // may also enter the function several times.
    static const FrontendFontPack fonts = velora::widget_fixture::font_pack();
    c.frontend.font_pack = &fonts;
    lan::State& s = lan::state(c);
    lan::map_state(c, s);
    PcRaceMemory& m = s.memory;
    u32 out = 0;
    // True when the invoke returned nonzero. The result word lands in out, which is overwritten by
    // each call and read by nobody.
    auto call = [&](u32 routine, u32 self, std::vector<u32> args) {
        return native_network_invoke(c, routine, self, args.data(), args.size(), out) != 0;
    };
    // Copies a string into the module's heap and returns its address there. The loop runs one step
    // past the text to write the closing zero: "HOST 0  4/8" has 11 characters and takes 12 bytes.
    auto text = [&](const std::string& t) {
        const u32 at = s.heap->alloc(static_cast<u32>(t.size()) + 1);
        for (std::size_t i = 0; i <= t.size(); ++i) m.put8(at + static_cast<u32>(i), i < t.size() ? t[i] : 0);
        return at;
    };
    // Two entries of three 32-bit words, 12 bytes each, so the second starts at table + 12.
    const u32 table = s.heap->alloc(24);
    for (u32 i = 0; i < 2; ++i) {
        m.put32(table + 12 * i, kTable[i].scene);
        m.put32(table + 12 * i + 4, kTable[i].first);
        m.put32(table + 12 * i + 8, kTable[i].last);
    }
    const u32 list = s.heap->alloc(choice_list::kSize), format = s.heap->alloc(text_format::kSize);
    // The order matters: list and format are both constructed before 0x48D970 receives them, and
    // the chain stops at the first call that fails.
    bool ok = call(0x48E310, list, {}) && call(0x48D570, format, {}) &&
              call(0x48D970, list, {table, 1, 0, 1, 0, 96, format, 1});
    for (int i = 0; i < kRows && ok; ++i) ok = call(0x48DB30, list, {text(row_text(i))});
    if (!ok) {
        state.SkipWithError(native_network_stats().last_fault.c_str());
        return;
    }
    NativeFrontendLists& frame = native_frontend_lists(c);

    // The frontend's own list of the same rows on a host record.
    std::vector<std::uint8_t> bytes(choice_list::kSize);
    title_transform_construct_48e310(bytes.data(), bytes.size());
    std::vector<std::uint8_t> style(text_format::kSize);
    frontend_text_format_construct_48d570(velora::driving::Bytes(style.data(), style.size()));
    std::shared_ptr<FrontendUiResources> shared_ui = std::make_shared<FrontendUiResources>();
    FrontendUiResources& ui = *shared_ui;
    ui.sprites = &c.frontend.sprites;
    FrontendChoiceList own(velora::driving::Bytes(bytes.data(), bytes.size()), shared_ui, &fonts);
    // The same settings as the 0x48D970 call above, in the same order, with 1 and 0 as true and
    // false where the parameter is a bool. The two must be changed together.
    own.initialize_48d970(table, kTable, true, 0, 1, false, 96, velora::driving::Bytes(style.data(), style.size()), 1);
    u32 previous = 0, index = 0;
    for (int i = 0; i < kRows; ++i) own.add_text_48db30(row_text(i), previous, index);
    // Allocated once and reused by every frame, which keeps this allocation out of the timed loop.
    auto lines = std::make_unique<FrontendTextLines>();
    std::vector<FrontendGlyph> glyphs;
    std::vector<FrontendListImage> images;
    const int kOwnFrames = 2000;
    bool own_ok = true;
    const auto own_start = std::chrono::steady_clock::now();
    for (int i = 0; i < kOwnFrames; ++i) {
        glyphs.clear();
        images.clear();
        // The draw stands left of the &&, so a refused frame does not stop later ones from being
        // drawn and timed.
        own_ok = own.display_48dda0(0.0f, *lines, glyphs, images, 0.0f) && own_ok;
    }
    const double own_us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - own_start).count() / kOwnFrames;
    if (!own_ok) state.SkipWithError("the frontend's display refused");

    std::uint64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        frame.glyphs.clear();
        frame.images.clear();
        ok = call(0x48DDA0, list, {}) && ok;
        ++frames;
    }
    // If an error was reported before the loop, the library runs no iteration and frames stays 0;
    // the divisor 1 then avoids a division by zero.
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
                      static_cast<double>(frames == 0 ? 1 : frames);
    if (!ok) state.SkipWithError(native_network_stats().last_fault.c_str());
    // The network set's translation of the same draw on the same list.
    const int kTranslatedFrames = 2000;
    // Stays empty while the draws succeed; the first exception fills it, which ends the loop.
    std::string refused;
    const auto translated_start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTranslatedFrames && refused.empty(); ++i) {
        frame.glyphs.clear();
        frame.images.clear();
        try {
            velora::bench::translated_lan_call(c, 0x48DDA0, list, {});
        } catch (const std::exception& e) {
            refused = e.what();
        }
    }
    const double translated_us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - translated_start).count() /
        kTranslatedFrames;
    if (!refused.empty()) state.SkipWithError(refused.c_str());
    state.counters["translated_us_per_frame"] = translated_us;
    state.counters["ratio_translated_to_native"] = us > 0 ? translated_us / us : 0.0;
    state.counters["us_per_frame"] = us;
    state.counters["frontend_us_per_frame"] = own_us;
    // Above 1 the network frame costs more: 50 us against 40 us gives 1.25.
    state.counters["ratio_to_frontend"] = own_us > 0 ? us / own_us : 0.0;
    // The lists were last cleared in the translated loop, so this is the glyph count of its last
    // frame, not a sum over frames.
    state.counters["glyphs_per_frame"] = static_cast<double>(frame.glyphs.size());
}
BENCHMARK(BM_LanHostList25);

}  // namespace

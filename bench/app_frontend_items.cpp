// The frontend's part of every presented frame: gathering the frontend
// layer's items (the title widgets' 256 glyphs, 16 images and 4 icons, the
// context's lists, the licence screens' lists and nine screen glyph lists of
// 32 glyphs each) and the title widgets' confirmation display drawing an
// open title window. Reported as us_per_frame (wall time).
// BM_FrontendImageQuads: the quads of a frame's 560 list images (the most
// the renderer takes), bank images and stretched ones in turn, from an
// image bank of four textures, as ns_per_quad.
#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/game_host.h"
#include "frontend/frontend_items.h"
#include "tests/support/dds_writer.h"
#include "tests/support/sprite_bank_writers.h"
#include "frontend/frontend_license_owners.h"
#include "frontend/frontend_screen_lists.h"
#include "frontend/frontend_title_widgets.h"
#include "runtime/native_runtime_context.h"
#include "tests/frontend/widget_fixture.h"

namespace {

using namespace velora;

// The text file: "txet", its length, the string offsets ended by 0, then
// 499 texts "OK" in UTF-16LE.
platform::FrontendTextTable texts() {
    // With 499 texts the file is 8 + 4 * 500 + 6 * 499 = 5002 bytes. The buffer starts zeroed, so
    // the closing 0 offset, the high byte of each UTF-16 unit and the terminator after each "OK"
    // need no writes of their own.
    constexpr std::uint32_t kTexts = 499;
    std::vector<std::uint8_t> file(8 + 4 * (kTexts + 1) + 6 * kTexts, 0);
    // Stores the value low byte first whatever the host's byte order.
    const auto put32 = [&file](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) file[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
    };
    std::memcpy(file.data(), "txet", 4);
    put32(4, static_cast<std::uint32_t>(file.size()));
    // The texts begin right after the offset table, at byte 2008. Text 0 lies there, text 1 at
    // 2014, and their offsets, counted from the start of the file, sit at bytes 8 and 12.
    const std::size_t first = 8 + 4 * (kTexts + 1);
    for (std::uint32_t i = 0; i < kTexts; ++i) {
        const std::size_t at = first + 6 * i;
        put32(8 + 4 * i, static_cast<std::uint32_t>(at));
        file[at] = 'O';
        file[at + 2] = 'K';
    }
    platform::FrontendTextTable table;
    table.parse(file.data(), file.size());
    return table;
}

// Members are built in declaration order and destroyed in reverse, so the widgets and owners are
// made after the context, fonts and texts passed to them and go before them. Keep that order when
// adding members.
struct Frontend {
    std::unique_ptr<platform::NativeRuntimeContext> context = std::make_unique<platform::NativeRuntimeContext>();
    platform::FrontendFontPack fonts = widget_fixture::font_pack();
    platform::FrontendTextTable table = texts();
    std::unique_ptr<platform::FrontendTitleWidgets> widgets;
    std::unique_ptr<platform::FrontendLicenseOwners> owners;

    Frontend() {
        platform::NativeFrontendLinks& links = context->session;
        // The widgets are given the session's and the arena's own storage by pointer, so they work
        // on the context's state.
        widgets = std::make_unique<platform::FrontendTitleWidgets>(
            links.title_state.data(), links.title_state.size(),
            driving::Bytes(context->frontend.object_arena.data(), context->frontend.object_arena.size()),
            context->frontend.sprites, fonts, table, links.input, links.input_word);
        owners = std::make_unique<platform::FrontendLicenseOwners>(*context, fonts, table);
        // The links are raw pointers that own nothing. They let code handed just the context reach
        // both objects, as the item gathering is.
        links.title_widgets = widgets.get();
        links.license_owners = owners.get();
    }
};

// Call after the loop, when the iteration count is final: 5 ms spent over 1000 iterations reports
// 5.
void report(benchmark::State& state, std::chrono::steady_clock::duration spent) {
    state.counters["us_per_frame"] =
        std::chrono::duration<double, std::micro>(spent).count() / static_cast<double>(state.iterations());
}

void BM_FrontendItems(benchmark::State& state) {
    Frontend f;
    f.widgets->glyphs().resize(256);
    f.widgets->images().resize(16);
    f.widgets->icons().resize(4);
    platform::NativeFrontendLists& lists = platform::native_frontend_lists(*f.context);
    lists.glyphs.resize(32);
    for (auto& glyphs : lists.screen_glyphs) glyphs.resize(32);
    f.owners->widgets(21)->glyphs().resize(64);
    // Kept across iterations, so storage it has grown can be used again by later frames.
    runtime::FrontendItems items;
    std::chrono::steady_clock::duration spent{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        runtime::collect_frontend_items(*f.context, items);
        spent += std::chrono::steady_clock::now() - start;
        // Stands after the clock is read, so it adds nothing to the reported time while still
        // keeping the gathered items from being optimised away.
        benchmark::DoNotOptimize(items.glyphs.data());
    }
    report(state, spent);
}
BENCHMARK(BM_FrontendItems);

void BM_TitleConfirmationDisplay(benchmark::State& state) {
    Frontend f;
    // Twelve argument words. Floats travel as their bit patterns, so 100.0f goes in as 0x42C80000,
    // not as the integer 100.
    std::vector<std::uint32_t> words = {0, 0, 1, std::bit_cast<std::uint32_t>(100.0f),
                                        std::bit_cast<std::uint32_t>(80.0f), std::bit_cast<std::uint32_t>(200.0f),
                                        std::bit_cast<std::uint32_t>(120.0f), 13, 0, 0, 0, 0};
    std::uint32_t result = 0;
    // The window is opened once, outside the timing. SkipWithError doesn't leave the function, so
    // the return is needed to keep the loop from running without a window.
    if (!f.widgets->config_call(platform::title_routine::kWindowOpen, platform::title_state::kWindow, words.data(),
                                words.size(), {"TITLE", "A MESSAGE OF SOME LENGTH"}, result)) {
        state.SkipWithError("the title window did not open");
        return;
    }
    std::chrono::steady_clock::duration spent{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Both calls lie inside the timed span, so the figure includes starting the widgets'
        // frame.
        f.widgets->begin_frame();
        f.widgets->invoke(platform::title_routine::kConfirmDisplay, 0, result);
        spent += std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(result);
    }
    report(state, spent);
}
BENCHMARK(BM_TitleConfirmationDisplay);

void BM_FrontendImageQuads(benchmark::State& state) {
    test_support::XstPlan plan;
    for (std::uint8_t i = 0; i < 4; ++i)
        plan.textures.push_back({test_support::write_dds_levels(test_support::dds_dxt_header("DXT5", 64, 32), i)});
    // Image 5, for example, gets the values 1, 5, 1, 45, 30; the first one cycles through the four
    // textures.
    for (std::uint16_t i = 0; i < 16; ++i)
        plan.images.push_back({static_cast<std::uint32_t>(i % 4), static_cast<std::uint16_t>(i), 1,
                               static_cast<std::uint16_t>(40 + i), 30});
    const std::vector<std::uint8_t> file = test_support::write_xst(plan).bytes;
    platform::FrontendImageBank bank;
    if (!platform::parse_frontend_image_bank(file.data(), file.size(), bank)) {
        state.SkipWithError("image bank refused");
        return;
    }
    std::vector<platform::FrontendListImage> images(560);
    for (std::uint32_t i = 0; i < images.size(); ++i) {
        platform::FrontendListImage& m = images[i];
        m.routine = i % 2 == 0 ? 0x42D280u : 0x42D300u;
        // The low half of the second word stays within 0 to 15, matching the sixteen images of the
        // bank. Image 37 takes the odd routine with 1, 0x30005, 0xFFFFFFFF, 37, 37, 1 and the
        // floats 24, 12 and 16.
        m.args = {i % 4, 0x30000u | (i % 16), 0xFFFFFFFFu, i % 600, i % 440, i % 4, std::bit_cast<std::uint32_t>(24.0f),
                  std::bit_cast<std::uint32_t>(12.0f), std::bit_cast<std::uint32_t>(static_cast<float>(i % 21))};
    }
    // Output arguments shared by every call, so building the quads needs no new storage here.
    std::array<platform::MeshPreviewVertex, 4> quad{};
    unsigned int texture = 0;
    for (auto _ : state) {
        for (const platform::FrontendListImage& m : images)
            benchmark::DoNotOptimize(platform::frontend_image_quad(m, bank, quad, texture));
        benchmark::ClobberMemory();
    }
    // The inverted rate is in seconds per quad: 1000 passes make 560,000 quads, and 28 ms for them
    // gives 5e-8, which the console prints as 50n.
    state.counters["ns_per_quad"] = benchmark::Counter(static_cast<double>(state.iterations()) * images.size(),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrontendImageQuads);

}  // namespace

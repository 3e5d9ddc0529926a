// The frontend owner call and the stack services as a network screen's frame
// uses them: a line of 32 characters placed and drawn through the text layer
// (cursor, colour, draw), and a screen pushed and popped on the owner's
// stack through the stack service. The network play and the screens are
// stand-ins that answer at once, so the figures are the services' own.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frontend/frontend_glue.h"
#include "frontend/frontend_screen_lists.h"
#include "frontend/frontend_stack_services.h"
#include "runtime/native_runtime_context.h"
#include "runtime/object_records.h"
#include "tests/frontend/widget_fixture.h"

namespace {

using namespace velora::platform;
namespace ol = velora::driving::owner_layout;

const std::string kLine = "LAN game 3 of 4 - waiting (2/8)";

FrontendServiceCalls bench_calls() {
    FrontendServiceCalls calls = frontend_default_service_calls();
    calls.network_format = [](std::uint32_t, const std::uint32_t*, unsigned long) { return kLine; };
    calls.handle_virtual = [](void*, unsigned, unsigned slot) -> unsigned { return slot == 4 ? 1 : 0; };
    calls.callback = [](void*, unsigned factory, unsigned long) -> unsigned {
        return factory == 0x50000A ? 0x7300000A : 0;
    };
    calls.embedded_void = [](void*, unsigned, velora::driving::Bytes, unsigned long) -> unsigned { return 0; };
    calls.embedded_u32 = [](void*, unsigned, velora::driving::Bytes, unsigned long, unsigned) -> unsigned { return 0; };
    return calls;
}

void BM_OwnerCallNetworkTextLine(benchmark::State& state) {
    const FrontendServiceCalls calls = bench_calls();
    frontend_set_service_calls(&calls);
    auto context = std::make_unique<NativeRuntimeContext>();
    FrontendFontPack fonts;
    fonts.fonts[9] = velora::widget_fixture::printable_font(16, 256, 128, [](std::uint32_t i) {
        return std::pair<std::uint32_t, std::uint32_t>(i == 0 ? 0 : 8, 8 + i % 4);
    });
    context->frontend.font_pack = &fonts;
    std::vector<FrontendGlyph>& glyphs = native_frontend_lists(*context).glyphs;
    glyphs.reserve(64);
    unsigned out = 0;
    const unsigned font[1] = {9};
    native_frontend_owner_call(*context, 0x42CA60, 0, font, 1, out);
    const unsigned place[2] = {40, 200};
    const unsigned colour[1] = {0xFFFFC000};
    const unsigned text[2] = {0x830C10, 3};
    for (auto _ : state) {
        glyphs.clear();
        native_frontend_owner_call(*context, 0x42CC00, 0, place, 2, out);
        native_frontend_owner_call(*context, 0x42CCA0, 0, colour, 1, out);
        benchmark::DoNotOptimize(native_frontend_owner_call(*context, 0x42CDD0, 0, text, 2, out));
    }
    state.counters["glyphs"] = static_cast<double>(glyphs.size());
    frontend_set_service_calls(nullptr);
}
BENCHMARK(BM_OwnerCallNetworkTextLine);

void BM_StackServicePushPop(benchmark::State& state) {
    const FrontendServiceCalls calls = bench_calls();
    frontend_set_service_calls(&calls);
    auto context = std::make_unique<NativeRuntimeContext>();
    NativeEventFunction36State& s = context->frontend;
    for (std::uint32_t i = 0; i < velora::driving::kClassCount; ++i) s.event.callbacks[i] = {i, 0x500000 + i};
    // The stack's top screen (class 0) asks for class 10, which the factory
    // of class 10 makes.
    std::vector<std::uint8_t> top(16, 0), pushed(16, 0);
    top[4] = 10;
    pushed[8] = 10;
    s.screens.handles[0] = {0x73000001, top.data(), top.size()};
    s.screens.handles[1] = {0x7300000A, pushed.data(), pushed.size()};
    s.screens.handle_count = 2;
    const velora::driving::Bytes owner = frontend_owner_bytes(s);
    owner.put32(ol::kStack + 4, 0x73000001);
    owner.puti(ol::kStackDepth, 1);
    for (auto _ : state) {
        native_state2_owner_action(&s, 0x4450A0, owner, 0, 0);
        native_state2_owner_action(&s, 0x445160, owner, 0, 0);
    }
    state.counters["depth"] = static_cast<double>(owner.i32(ol::kStackDepth));
    frontend_set_service_calls(nullptr);
}
BENCHMARK(BM_StackServicePushPop);

}  // namespace

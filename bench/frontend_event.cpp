// One control step of the frontend event 405 (0x49E4A0) per frame: the
// lists emptied, the licence progress tables rebuilt, the sprites ticked,
// the host's navigation read and the owner's running frame (phase 2: the
// transition, UI, embedded slots, gates, queue and shutdown calls and the
// selector) over the title owner on the owner's stack.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "frontend/frontend_glue.h"
#include "runtime/frontend_event.h"
#include "runtime/native_runtime_context.h"
#include "runtime/object_records.h"
#include "tests/support/pack_writers_world.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
namespace ol = velora::driving::owner_layout;

constexpr std::uint32_t kTitleOwner = 0x73000005;

struct Frontend {
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    std::vector<std::uint8_t> title = std::vector<std::uint8_t>(7568, 0);
    RaceAssetPack races;
    RaceAssignmentPack assignment;

    Frontend() {
        NativeRuntimeContext& c = *context;
        native_runtime_event_function36_invoke(c, 0x49E490, 405);
        // The race packs and request tables the licence progress tables are
        // rebuilt from every step.
        using namespace velora::test_support;
        const auto race_bytes = write_races(default_races_plan());
        parse_race_asset_pack(race_bytes.data(), race_bytes.size(), races);
        std::vector<std::uint32_t> keys;
        for (std::uint32_t i = 0; i < 40; ++i) keys.push_back(1000 + i % 31);
        const auto key_bytes = write_race_assignment(keys);
        parse_race_assignment_pack(key_bytes.data(), key_bytes.size(), assignment);
        const char* names[3] = {"Request_Course_SP", "Request_Course_VLR", "Req_Course_MIX_PS2"};
        for (std::uint32_t t = 0; t < 3; ++t) {
            const auto table = write_request_courses(names[t], std::vector<std::vector<std::uint8_t>>(
                                                                   15, std::vector<std::uint8_t>(120, 0)));
            parse_frontend_course_table(t, table.data(), table.size(), c.frontend.course_tables[t]);
        }
        c.frontend.race_pack = &races;
        c.frontend.assignment_pack = &assignment;
        c.mode.current = 32;
        c.words.frontend_visible = 1;
        c.frontend.frame_seconds = 1.0f / 60.0f;
        // Sixteen animated sprites of the title layer.
        FrontendSpriteTiming timing;
        timing.frames = 120.0f;
        c.frontend.sprites.bind_timing(32, {timing});
        for (int i = 0; i < 16; ++i) c.frontend.sprites.create(0x200000, 1, kSpriteLoop, 0, -1, false, 0);
        // The loaded frontend: the staged loader done, the title owner (the
        // screen the first build puts up) on the stack, the owner running.
        Bytes title_view(title.data(), title.size());
        title_view.put32(8, 44);
        NativeFrontendScreens& screens = c.frontend.screens;
        screens.handles[4] = velora::driving::PcNativeHandleEntry{kTitleOwner, title.data(), title.size()};
        screens.handle_count = 5;
        screens.title_handle = kTitleOwner;
        const Bytes owner(c.frontend.object_arena.data(), c.frontend.object_arena.size());
        owner.put32(0, 14);
        owner.put32(ol::kPhase, 2);
        owner.puti(ol::kStackDepth, 1);
        owner.put32(ol::kStack + 4, kTitleOwner);
    }
};

void BM_FrontendEventControl(benchmark::State& state) {
    Frontend f;
    NativeRuntimeContext& c = *f.context;
    for (auto _ : state) {
        ++c.frame.presented;
        if (native_runtime_event_function36_invoke(c, 0x49E4A0, 405) != 1) {
            state.SkipWithError("the control step was refused");
            break;
        }
        benchmark::DoNotOptimize(c.frontend.event.result_byte);
    }
    if (c.frontend.event.progress.flags[0] != 1) state.SkipWithError("the progress tables were not built");
}
BENCHMARK(BM_FrontendEventControl)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

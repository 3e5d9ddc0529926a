// One frame of the LAN race settings screen (kind 25) over the host's room
// with the mode word set: the control (slot 8) and the display (slot 12) of
// the screen the factory 0x4423B0 makes, eleven rows drawn with their
// arrows under a started session, driven through native_network_screen_slot
// over the default synthetic image, with fonts and a text table of "T<id>".
// BM_LanRaceSettingsFrame: us_per_frame and frame_share_60hz.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/frontend_screen_lists.h"
#include "frontend/frontend_text.h"
#include "install/exe_image.h"
#include "lan/lan_state.h"
#include "lan_module.h"
#include "network/pc_network_services.h"
#include "runtime/native_runtime_context.h"
#include "support/pack_writers_frontend.h"
#include "support/synthetic_image.h"
#include "tests/frontend/widget_fixture.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

struct SettingsBench {
    NativeRuntimeContext* context = new NativeRuntimeContext();  // kept for the run, its module with it
    FrontendFontPack fonts = velora::widget_fixture::font_pack();
    FrontendTextTable texts;
    std::array<std::uint8_t, 16> room{};
    u32 screen = 0;
    std::string error;

    SettingsBench() {
        if (!velora::platform::exe_image_loaded() && !velora::test_support::install_default_synthetic_image(&error))
            return;
        native_network_tick_454670(*context);
        const std::vector<std::uint8_t> file = velora::test_support::write_numbered_text_table(2000);
        texts.parse(file.data(), file.size());
        context->frontend.font_pack = &fonts;
        context->session.text_table = &texts;
        lan::State& s = lan::state(*context);
        lan::map_state(*context, s);
        PcRaceMemory& m = s.memory;
        // The host's room below, the mode word set and a started session.
        room[8] = 12;
        context->frontend.screens.handles[0] = {0x5151, room.data(), room.size()};
        context->frontend.screens.handle_count = 1;
        m.put32(lan::kOwnerWindow + 644, 0x5151);
        m.put32(lan::kOwnerWindow + 1156, 1);
        m.put32(lan::kOwnerWindow + 8, 1);
        const u32 session = s.heap->alloc(256);
        std::memset(m.at(session, 256, true), 0, 256);
        m.put8(session + 7, 1);
        m.put32(lan::kSessionWord, session);
        screen = native_network_screen_create(*context, 0x4423B0);
        u32 out = 0;
        if (screen != 0) native_network_screen_slot(*context, screen, 4, out);
    }
};

void BM_LanRaceSettingsFrame(benchmark::State& state) {
    static SettingsBench* b = nullptr;  // kept for the run, with its context's module
    if (b == nullptr || !velora::bench::lan_module_over(*b->context)) b = new SettingsBench();
    velora::bench::lan_screen_frames(state, *b->context, b->screen, b->error);
}
BENCHMARK(BM_LanRaceSettingsFrame);

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

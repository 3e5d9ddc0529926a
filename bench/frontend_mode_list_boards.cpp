// One frame of the ranking list board (control and display over its ten
// rows, the course carousel, hints, focus marker and title) and one control
// frame of the mode rankings board (six rows, the category carousel), as
// the runtime runs them while the player browses.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "frontend/frontend_rankings.h"
#include "frontend/frontend_rankings_board48_board50.h"
#include "frontend/frontend_rankings_shared.h"
#include "frontend/frontend_text.h"
#include "frontend/frontend_ui_resources.h"
#include "tests/frontend/widget_fixture.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::driving::Bytes;

// A text table file ("txet", length, offsets ended by 0, UTF-16LE texts)
// whose text 835 is the list title and every other text is empty.
std::vector<std::uint8_t> title_table() {
    constexpr std::uint32_t kTitle = 835;
    std::vector<std::uint8_t> f = {'t', 'x', 'e', 't', 0, 0, 0, 0};
    const auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) f.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const std::uint32_t strings = 8 + 4 * (kTitle + 2);
    for (std::uint32_t i = 0; i < kTitle; ++i) put(strings);
    put(strings + 2);
    put(0);
    f.push_back(0);
    f.push_back(0);
    for (const char c : {'R', 'A', 'N', 'K'}) {
        f.push_back(static_cast<std::uint8_t>(c));
        f.push_back(0);
    }
    f.push_back(0);
    f.push_back(0);
    return f;
}

struct Board {
    std::unique_ptr<FrontendSprites> sprites = std::make_unique<FrontendSprites>();
    FrontendUiResources ui;
    std::vector<std::uint8_t> owner = std::vector<std::uint8_t>(4096, 0);
    velora::driving::PcUiNotifyGlobals notify;
    LicenseRecord licence{};
    std::unique_ptr<LicenseCommonBlock> common = std::make_unique<LicenseCommonBlock>();
    FrontendInputSnapshot input;
    std::uint32_t last_action = 12;
    std::array<std::uint8_t, 64> globals{};
    FrontendFontPack fonts = velora::widget_fixture::font_pack();
    FrontendTextTable texts;
    FrontendRankings state;
    bool ok = true;

    explicit Board(std::size_t size) {
        const std::vector<FrontendSpriteTiming> scenes(1024, {2000, 0, 64, 48, 0});
        sprites->bind_timing(0x44, scenes);
        // The course tables are copies from the game image; without one
        // they are zero, which names scene 0.
        sprites->bind_timing(0x00, scenes);
        ui.sprites = sprites.get();
        ui.step = 1.0f;
        ui.sound.play = [](void*, std::uint32_t) { return true; };
        const std::vector<std::uint8_t> table = title_table();
        ok = texts.parse(table.data(), table.size());
        for (std::size_t n = 0; n < 200; ++n) std::memcpy(common->data() + 4 + 32 * n, "RACER", 5);
        rankings::owner_word_set(Bytes(owner.data(), owner.size()), 0x40);
        state.buffer.assign(size, 0);
    }

    FrontendRankingServices services() {
        ui.error = 0;
        FrontendRankingServices s;
        s.ui = &ui;
        s.owner = Bytes(owner.data(), owner.size());
        s.notify = &notify;
        s.licence = &licence;
        s.common = common.get();
        s.input = &input;
        s.last_action = &last_action;
        s.globals = Bytes(globals.data(), globals.size());
        s.fonts = &fonts;
        s.texts = &texts;
        s.step = 1.0f;
        return s;
    }
};

void BM_ListBoardFrame(benchmark::State& st) {
    Board b(rankings::board50::kSize);
    FrontendRankingServices s = b.services();
    b.ok = b.ok && frontend_board50_construct_4da2f0(b.state, s) && frontend_board50_init_4d9d70(b.state, s);
    std::uint32_t out = 0;
    for (auto _ : st) {
        s = b.services();
        b.ok = b.ok && frontend_board50_control_4da3f0(b.state, s, out);
        b.ok = b.ok && frontend_board50_display_4d9430(b.state, s);
    }
    if (!b.ok) st.SkipWithError("the ranking list board failed");
}
BENCHMARK(BM_ListBoardFrame);

void BM_ModeBoardControl(benchmark::State& st) {
    Board b(rankings::board48::kSize);
    FrontendRankingServices s = b.services();
    b.ok = b.ok && frontend_board48_construct_4ccfc0(b.state, s) && frontend_board48_init_4ccbc0(b.state, s);
    std::uint32_t out = 0;
    for (auto _ : st) {
        s = b.services();
        b.ok = b.ok && frontend_board48_control_4cd140(b.state, s, out);
    }
    if (!b.ok) st.SkipWithError("the mode rankings board failed");
}
BENCHMARK(BM_ModeBoardControl);

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

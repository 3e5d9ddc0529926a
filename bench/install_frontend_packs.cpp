// Scene evaluation speed: a menu-sized keyed scene, and the worst case a
// crafted file can ask for (every layer naming the next component), which
// the walk's work bound cuts off.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "install/gui_pack.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::platform::GameUiDraw;
using velora::platform::GameUiPack;
using velora::platform::GameUiTexture;

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    std::memcpy(b.data() + at, &v, 4);
}
void putf(std::vector<std::uint8_t>& b, std::size_t at, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put32(b, at, bits);
}

// One scene; component 0 has `leaf_layers` layers over the footage, every
// other component `fan` layers naming the component below it. With `keys`,
// each leaf layer's position x has a keyframe table of that many keys;
// without `leaf_draws` the footage has no frame and draws nothing.
GameUiPack scene_pack(std::uint32_t levels, std::uint32_t fan, std::uint32_t leaf_layers, std::uint32_t keys,
                      bool leaf_draws = true) {
    std::vector<std::uint8_t> b(8, 0);
    const std::size_t header = 8, components = header + 20, footage = components + 36 * levels,
                      frame = footage + 24;
    std::size_t next = frame + 20;
    put32(b, 0, static_cast<std::uint32_t>(header));
    put32(b, 4, 0);
    put32(b, header, levels);
    put32(b, header + 4, static_cast<std::uint32_t>(components));
    put32(b, header + 8, 1);
    put32(b, header + 12, static_cast<std::uint32_t>(footage));
    put32(b, header + 16, 640 | 480u << 16);
    put32(b, footage, 16);
    put32(b, footage + 4, 16);
    put32(b, footage + 12, leaf_draws ? 1 : 0);
    put32(b, footage + 16, static_cast<std::uint32_t>(frame));
    put32(b, frame, 0);
    putf(b, frame + 4, 0);
    putf(b, frame + 8, 0);
    putf(b, frame + 12, 16);
    putf(b, frame + 16, 16);
    for (std::uint32_t c = 0; c < levels; ++c) {
        const std::uint32_t count = c == 0 ? leaf_layers : fan;
        const std::size_t table = next;
        next += 76 * count;
        put32(b, components + 36 * c + 28, count);
        put32(b, components + 36 * c + 32, static_cast<std::uint32_t>(table));
        for (std::uint32_t l = 0; l < count; ++l) {
            const std::size_t at = table + 76 * l;
            put32(b, at, 0x7FFF8000u);  // visible from -32768 to 32767
            put32(b, at + 8, static_cast<std::uint32_t>(c == 0 ? footage : components + 36 * (c - 1)));
            putf(b, at + 24, static_cast<float>(l));
            putf(b, at + 32, 100);
            putf(b, at + 36, 100);
            putf(b, at + 40, static_cast<float>(l % 360));
            putf(b, at + 44, 100);
        }
    }
    if (keys != 0) {
        for (std::uint32_t l = 0; l < leaf_layers; ++l) {
            const std::size_t table = next;
            next += 6 + 8 * keys;
            b.resize(next, 0);
            put32(b, table, keys);
            for (std::uint32_t k = 0; k < keys; ++k) {
                const std::size_t key = table + 6 + 8 * k;
                b[key] = static_cast<std::uint8_t>(k * 3);
                b[key + 1] = static_cast<std::uint8_t>((k * 3) >> 8);
                b[key + 2] = static_cast<std::uint8_t>(k);
            }
            const std::size_t layer = components + 36 * levels + 24 + 20 + 76 * l;
            put32(b, layer + 48, static_cast<std::uint32_t>(table));
        }
    }
    b.resize(next, 0);
    GameUiPack pack;
    pack.animation = std::move(b);
    pack.scene_count = 1;
    pack.textures.push_back(GameUiTexture{16, 16, 1, {}});
    return pack;
}

void BM_KeyedMenuScene(benchmark::State& state) {
    // 64 layers of 32 keys each, in two nested components.
    const GameUiPack pack = scene_pack(2, 1, 64, 32);
    std::vector<GameUiDraw> draws;
    float frame = 0;
    for (auto _ : state) {
        velora::platform::game_ui_scene_frame_draws(pack, 0, frame, draws, nullptr);
        frame = frame > 90 ? 0 : frame + 0.5f;
        benchmark::DoNotOptimize(draws.data());
    }
    state.counters["draws"] = static_cast<double>(draws.size());
}
BENCHMARK(BM_KeyedMenuScene);

void BM_WorstCaseGraphIsCutOff(benchmark::State& state) {
    // 64 ^ 15 paths through sixteen components: refused once the bound is spent.
    const GameUiPack pack = scene_pack(16, 64, 1, 0, false);
    std::vector<GameUiDraw> draws;
    for (auto _ : state) {
        const bool ok = velora::platform::game_ui_scene_frame_draws(pack, 0, 0.0f, draws, nullptr);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_WorstCaseGraphIsCutOff)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

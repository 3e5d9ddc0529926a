// The 2D image queue: a full pool of bank images (one head and 559
// records) queued into an empty list, and a 16-member image group queued
// into empty lists. Reported as ns_per_record: nanoseconds per record
// queued, the list reset between rounds included.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "install/pack_bytes.h"
#include "race/sprite_2d_runtime.h"

namespace {

using namespace velora::platform;

// A bank header with 8 images and one group of 16 members.
std::vector<std::uint8_t> bank_header() {
    std::vector<std::uint8_t> h(32, 0);
    const std::uint32_t images = 32, groups = images + 8 * 28, members = groups + 8;
    pack_bytes::put32(h, 4, 20);
    pack_bytes::put32(h, 16, 1);
    pack_bytes::put32(h, 20, groups);
    pack_bytes::put32(h, 24, 8);
    pack_bytes::put32(h, 28, images);
    h.resize(members + 16 * 16, 0);
    for (std::uint32_t i = 0; i < 8; ++i) {
        pack_bytes::put32(h, images + 28 * i, i % 2);
        h[images + 28 * i + 24] = 16;
        h[images + 28 * i + 26] = 16;
    }
    pack_bytes::put32(h, groups, 16);
    pack_bytes::put32(h, groups + 4, members);
    for (std::uint32_t m = 0; m < 16; ++m) {
        pack_bytes::put32(h, members + 16 * m, m % 8);
        h[members + 16 * m + 4] = static_cast<std::uint8_t>(16 * m);
        h[members + 16 * m + 10] = static_cast<std::uint8_t>(m & 3);
    }
    return h;
}

std::unique_ptr<PcSprite2dState> loaded_state() {
    auto s = std::make_unique<PcSprite2dState>();
    s->banks[3].header = bank_header();
    s->banks[3].textures = {11, 12};
    s->banks[3].state = 2;
    return s;
}

// What the flush does to the pool once it has drawn every list.
void empty_lists(PcSprite2dState& s) {
    s.node_out = {};
    s.nodes_in_use = 0;
    s.list_heads = {};
}

void BM_SpriteQueueFullPoolOfBankImages(benchmark::State& state) {
    auto s = loaded_state();
    std::int64_t records = 0;
    for (auto _ : state) {
        empty_lists(*s);
        for (std::uint32_t i = 0; i < kSpriteNodeCount - 1; ++i) {
            pc_image_42d280(*s, 0x30000 | (i & 7), static_cast<std::int32_t>(i), 100, 1, 4.0f, 0xFFFFFFFFu);
        }
        records += kSpriteNodeCount - 1;
    }
    state.counters["ns_per_record"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpriteQueueFullPoolOfBankImages);

void BM_SpriteQueueGroupOf16(benchmark::State& state) {
    auto s = loaded_state();
    std::int64_t records = 0;
    for (auto _ : state) {
        empty_lists(*s);
        pc_image_group_42d5f0(*s, 0x30000, 320, 240, 12.0f, 0xFFFFFFFFu, 0);
        records += 16;
    }
    state.counters["ns_per_record"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpriteQueueGroupOf16);

}  // namespace

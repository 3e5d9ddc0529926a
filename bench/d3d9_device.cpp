// The device's per-texture and per-draw work: decoding DXT levels (once per
// texture at load), lighting the vertices of a draw from caller memory, and
// the state hash a compared run takes at every draw.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "d3d9/pc_dds.h"
#include "d3d9/pc_soft_device.h"

namespace {

using velora::platform::PcDdsTexture;
using velora::platform::PcSoftD3D9Device;

// The first argument is the edge in texels, the second the format value handed to the decoder. The
// edge must be a multiple of 4, because the block count comes from an integer division.
void BM_DdsDecode(benchmark::State& state) {
    const auto edge = static_cast<std::uint32_t>(state.range(0));
    const std::uint32_t format = static_cast<std::uint32_t>(state.range(1));
    PcDdsTexture t;
    t.format = format;
    t.width = t.height = edge;
    t.level_count = 1;
    const std::size_t blocks = std::size_t{edge / 4} * (edge / 4);
    // Format 0 takes 8 bytes a block and the others 16: an edge of 256 has 64 * 64 = 4096 blocks,
    // so 32768 bytes for format 0 and 65536 for format 2.
    std::vector<std::uint8_t> bytes(blocks * (format == 0 ? 8 : 16));
    // As 37 is odd, the pattern runs through all 256 byte values before it repeats, so the blocks
    // are not uniform.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    t.faces = {{{edge, edge, bytes}}};
    for (auto _ : state) {
        auto rgba = velora::platform::pc_dds_rgba(t, 0, 0);
        benchmark::DoNotOptimize(rgba.data());
    }
    // Items are texels, which lets the two sizes be compared directly.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * edge * edge);
}
BENCHMARK(BM_DdsDecode)->Args({256, 0})->Args({256, 2})->Args({1024, 0});

// Records nothing: the lighting and packing are what is measured.
struct SinkDevice : PcSoftD3D9Device {
    using PcSoftD3D9Device::PcSoftD3D9Device;
    // Receives the vertices in place of the base class's draw; the pointer is marked as used and
    // nothing is drawn.
    void draw_primitive_up(std::uint32_t, std::uint32_t, const void* vertices, std::uint32_t) override {
        benchmark::DoNotOptimize(vertices);
    }
};

void BM_LitIndexedUserDraw(benchmark::State& state) {
    SinkDevice d(64, 64);
    std::uint32_t light[26] = {};
    light[0] = 1;  // point
    const float values[] = {1, 1, 1, 1, 1, 1, 1, 1, 0.2f, 0.2f, 0.2f, 1, 0, 5, -5, 0, 0, 0, 100, 1, 1, 0.1f, 0};
    // The floats are copied as raw bits behind the integer type word. They fill words 1 to 23, and
    // the last two stay zero.
    std::memcpy(light + 1, values, sizeof values);
    d.set_light(0, light);
    d.light_enable(0, 1);
    float material[17] = {1, 1, 1, 1, 0.5f, 0.5f, 0.5f, 1, 1, 1, 1, 1, 0, 0, 0, 0, 20};
    d.set_material(material);
    d.set_render_state(29, 1);
    d.set_fvf(0x152);
    struct V {
        float x, y, z, nx, ny, nz;
        std::uint32_t diffuse;
        float u, v;
    };
    std::vector<V> vertices(256);
    // A 16 by 16 grid facing negative z; the integer division picks the row, so vertex 35 lies at
    // x 3, y 2.
    for (std::size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = {float(i % 16), float(i / 16), 1, 0, 0, -1, 0xFF808080u, 0, 0};
    const auto triangles = static_cast<std::uint32_t>(state.range(0));
    std::vector<std::uint16_t> indices(triangles * 3);
    // 7 shares no factor with 256, so any 256 successive indices name each vertex once: 64
    // triangles use 192 different vertices, while 1024 triangles go round the set 12 times.
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint16_t>((i * 7) % 256);
    for (auto _ : state)
        d.draw_indexed_primitive_up(4, 0, 256, triangles, indices.data(), 101, vertices.data(), sizeof(V));
    // Counts indices, repeated vertices included.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * triangles * 3);
}
BENCHMARK(BM_LitIndexedUserDraw)->Arg(64)->Arg(1024);

void BM_DrawHash(benchmark::State& state) {
    PcSoftD3D9Device d(64, 64);
    const std::uint32_t words[6] = {4, 0, 0, 100, 0, 50};
    for (auto _ : state) d.hash_draw(1, words, 6);
    // Reading the hash once after the loop keeps the result in use without adding a read to each
    // timed pass.
    benchmark::DoNotOptimize(d.draw_hash());
}
BENCHMARK(BM_DrawHash);

}  // namespace

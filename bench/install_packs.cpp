// Reading a course collision block: the grid scan tests each distinct area
// list once, so a block is validated in one pass over its tables. Blocks of
// N polygons, one area list per 16 grid cells, each list naming 8 polygons.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "install/course_collision.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
}

std::vector<std::uint8_t> block(std::uint32_t n) {
    const std::uint32_t lists = 4096;
    const std::uint32_t areas = 2 + lists * 9 * 2;  // list 0 empty, then lists of 8 entries
    const std::uint32_t kinds = 0x20040 + areas;
    const std::uint32_t polygons = kinds + n;
    const std::uint32_t normals = polygons + 64 * n;
    const std::uint32_t attributes = normals + 48 * n;
    const std::uint32_t lengths = attributes + n;
    const std::uint32_t end = lengths + 2 * n;
    std::vector<std::uint8_t> b(end + 4, 0);
    put32(b, 0, end);
    std::memcpy(b.data() + 4, "COLI0200", 8);
    put32(b, 12, n);
    put32(b, 16, n > 65535 ? 65535 : n);
    put32(b, 20, 64);
    put32(b, 24, 0x20040);
    const std::uint32_t offsets[7] = {kinds, polygons, normals, attributes, lengths, end, end};
    for (int k = 0; k < 7; ++k) put32(b, 28 + 4 * k, offsets[k]);
    for (std::uint32_t list = 0; list < lists; ++list) {
        const std::uint32_t position = 1 + 9 * list;
        put16(b, 4 + 0x20040 + 2 * position, 8);
        for (std::uint32_t e = 0; e < 8; ++e) put16(b, 4 + 0x20040 + 2 * (position + 1 + e), (list * 8 + e) % n);
    }
    for (std::uint32_t cell = 0; cell < 65536; ++cell) put16(b, 68 + 2 * cell, 1 + 9 * (cell / 16));
    for (std::uint32_t j = 0; j < n; ++j) put16(b, 4 + lengths + 2 * j, j / 4);
    return b;
}

void BM_ParseColi0200(benchmark::State& state) {
    const auto bytes = block(static_cast<std::uint32_t>(state.range(0)));
    velora::platform::CourseCollisionPack pack;
    std::string error;
    for (auto _ : state) {
        const bool ok = velora::platform::parse_pc_coli0200(bytes.data(), bytes.size(), pack, &error);
        if (!ok) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(pack);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ParseColi0200)->Arg(1000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

// The streaming refill through the bulk set: a poll of the play cursor with
// a due refill of one 4 KiB chunk of an Ogg Vorbis file (looped), against a
// direct libvorbisfile read of the same chunk. Reports ns_per_chunk for
// both and the ratio.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "support/guest_sound_rig.h"
#include "support/ogg_vorbis.h"

// A named namespace: the benchmarks may be compiled as one unit.
namespace sound_refill_bench {

using Rig = velora::test_support::GuestSoundRig;
using u32 = std::uint32_t;
constexpr u32 kChunk = 4096, kChunks = 4;

std::vector<std::uint8_t> music() {
    static const std::vector<std::uint8_t> bytes = velora::test_support::encode_ogg_vorbis(
        velora::test_support::sine_frames(22050 * 4, 2, 22050, 440.0), 2, 22050);
    return bytes;
}

double direct_ns_per_chunk() {
    struct Source {
        const std::vector<std::uint8_t>* bytes;
        std::size_t at = 0;
    } source{nullptr};
    static const std::vector<std::uint8_t> bytes = music();
    source.bytes = &bytes;
    const ov_callbacks callbacks = {
        [](void* to, size_t size, size_t count, void* s) -> size_t {
            auto& src = *static_cast<Source*>(s);
            const std::size_t n = std::min(size * count, src.bytes->size() - src.at);
            std::memcpy(to, src.bytes->data() + src.at, n);
            src.at += n;
            return n / size;
        },
        [](void* s, ogg_int64_t off, int whence) -> int {
            auto& src = *static_cast<Source*>(s);
            const std::int64_t base = whence == 0 ? 0 : whence == 1 ? static_cast<std::int64_t>(src.at)
                                                                    : static_cast<std::int64_t>(src.bytes->size());
            src.at = static_cast<std::size_t>(base + off);
            return 0;
        },
        nullptr, [](void* s) -> long { return static_cast<long>(static_cast<Source*>(s)->at); }};
    OggVorbis_File file;
    ov_open_callbacks(&source, &file, nullptr, 0, callbacks);
    char out[kChunk];
    std::uint64_t chunks = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 2000; ++i) {
        int filled = 0, section = 0;
        while (filled < static_cast<int>(kChunk)) {
            const long r = ov_read(&file, out + filled, kChunk - filled, 0, 2, 1, &section);
            if (r <= 0) {
                ov_time_seek(&file, 0.0);
                continue;
            }
            filled += static_cast<int>(r);
        }
        benchmark::DoNotOptimize(out);
        ++chunks;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    ov_clear(&file);
    return ns / static_cast<double>(chunks);
}

void BM_StreamRefill(benchmark::State& state) {
    Rig r(kChunk * kChunks, 16);
    r.file = music();
    const u32 record = Rig::kRecord, stream = Rig::kStream;
    r.call(0x4138B0, 0, {record});
    r.call(0x413990, record, {Rig::kName, 0, 1});
    // The streaming record as the creation leaves it, its voice array in
    // the rig's heap.
    const u32 array = Rig::kHeap + 0x3F000;  // past what the rig's heap hands out here
    r.memory.put32(array, Rig::kBuffer);
    r.memory.put32(array + 4, 0);
    const std::pair<u32, u32> fields[] = {{0, 0x625D3C}, {4, array},  {8, kChunk * kChunks}, {12, record}, {16, 1},
                                          {20, 0x80},    {24, 0},     {28, 0},               {32, 0},      {36, 0},
                                          {40, kChunk},  {44, 0},     {48, 0},               {52, kChunk}};
    for (const auto& [o, v] : fields) r.memory.put32(stream + o, v);
    std::uint64_t chunks = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The cursor just past the next refill position: one chunk is due.
        r.cursor = (r.memory.u32(stream + 52) + 16) % (kChunk * kChunks);
        benchmark::DoNotOptimize(r.call(0x412FE0, 0, {1}, 0, stream));
        ++chunks;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    const double translated = chunks != 0 ? ns / static_cast<double>(chunks) : 0.0;
    const double direct = direct_ns_per_chunk();
    state.counters["ns_per_chunk"] = translated;
    state.counters["direct_ns_per_chunk"] = direct;
    state.counters["ratio"] = direct > 0 ? translated / direct : 0.0;
}
BENCHMARK(BM_StreamRefill);

}  // namespace sound_refill_bench

// Loading the image cache: one read, one inflate of 0x590000 bytes and one
// CRC-32, which every launch after the first pays before the game starts.
// Installation itself (the registered copies and bindings) is left out: it
// depends on what the rest of the program registers.
#include "install/image_cache.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using namespace velora::platform;

// Roughly the mix of a real image: pages of pseudo-random data between pages
// of zeros, so the stream is neither trivially small nor incompressible.
std::vector<std::uint8_t> bench_image() {
    std::vector<std::uint8_t> image(kExeImageSize, 0);
    std::uint32_t x = 2463534242u;
    for (std::size_t i = 0x1000; i + 4 <= image.size(); i += 4) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        if ((i >> 12) % 3 == 0) continue;
        image[i] = static_cast<std::uint8_t>(x);
        image[i + 2] = static_cast<std::uint8_t>(x >> 16);
    }
    return image;
}

struct BenchCache {
    std::string dir, path;
    BenchCache() {
        char pattern[] = "/tmp/vlr-bench-XXXXXX";
        if (mkdtemp(pattern)) dir = pattern;
        path = dir + "/" + kImageCacheName;
    }
    ~BenchCache() {
        std::remove(path.c_str());
        rmdir(dir.c_str());
    }
};

void BM_ImageCacheRead(benchmark::State& state) {
    BenchCache cache;
    std::string error;
    if (cache.dir.empty() || !exe_image_write_cache(cache.path, bench_image(), &error)) {
        state.SkipWithError(("cannot prepare the cache: " + error).c_str());
        return;
    }
    std::vector<std::uint8_t> image;
    Sha256Digest id{};
    for (auto _ : state) {
        if (!exe_image_read_cache(cache.path, image, id, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kExeImageSize);
}
BENCHMARK(BM_ImageCacheRead)->Unit(benchmark::kMillisecond);

void BM_ImageCacheWrite(benchmark::State& state) {
    BenchCache cache;
    const auto image = bench_image();
    for (auto _ : state) {
        std::string error;
        if (!exe_image_write_cache(cache.path, image, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kExeImageSize);
}
BENCHMARK(BM_ImageCacheWrite)->Unit(benchmark::kMillisecond);

}  // namespace

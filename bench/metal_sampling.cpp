// Texture sampling as a fragment function calls it: bilinear with linear
// mips from gradients, at an explicit level, and bilinear without mips (as
// the synthetic scene samples), on a 256 x 256 texture.
#include <benchmark/benchmark.h>

#include "metal/metal_api.h"

#include <cstdint>
#include <vector>

namespace {

using namespace velora::metal;

struct Setup {
    Device device{1};
    std::shared_ptr<Texture> texture;
    std::shared_ptr<SamplerState> sampler;
    FragmentResources resources;

    explicit Setup(SamplerMipFilter mip = SamplerMipFilter::Linear) {
        TextureDescriptor d;
        d.width = d.height = 256;
        d.mipmap_level_count = 9;
        texture = device.new_texture(d);
        for (std::uint32_t level = 0; level < 9; ++level) {
            const std::uint32_t s = texture->level_width(level);
            std::vector<std::uint8_t> bytes(std::size_t{s} * s * 4);
            for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + level);
            texture->replace_region({{0, 0}, {s, s}}, level, 0, bytes.data(), s * 4);
        }
        SamplerDescriptor s;
        s.s_address_mode = s.t_address_mode = SamplerAddressMode::Repeat;
        s.min_filter = s.mag_filter = SamplerMinMagFilter::Linear;
        s.mip_filter = mip;
        sampler = device.new_sampler_state(s);
        resources.textures[0] = texture.get();
        resources.samplers[0] = sampler.get();
    }
};

// The same walk along u with the same gradients; `mip` decides whether the
// sampler blends between levels or reads the base level only.
void sample_with_gradients(benchmark::State& state, SamplerMipFilter mip) {
    Setup setup(mip);
    FragmentIn in;
    in.resources = &setup.resources;
    float u = 0.0f;
    for (auto _ : state) {
        u += 0.0037f;
        benchmark::DoNotOptimize(in.sample(0, 0, {u, 0.25f + u * 0.5f, 0, 1}, {0.006f, 0.001f}, {0.0f, 0.005f}, 0.0f));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_MetalSampleWithGradients(benchmark::State& state) { sample_with_gradients(state, SamplerMipFilter::Linear); }
BENCHMARK(BM_MetalSampleWithGradients);

void BM_MetalSampleAtLevel(benchmark::State& state) {
    Setup setup;
    FragmentIn in;
    in.resources = &setup.resources;
    float u = 0.0f;
    for (auto _ : state) {
        u += 0.0037f;
        benchmark::DoNotOptimize(in.sample_level(0, 0, {u, 0.5f, 0, 1}, 0.0f));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MetalSampleAtLevel);

void BM_MetalSampleBilinearWithoutMips(benchmark::State& state) {
    sample_with_gradients(state, SamplerMipFilter::NotMipmapped);
}
BENCHMARK(BM_MetalSampleBilinearWithoutMips);

}  // namespace

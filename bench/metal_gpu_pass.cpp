// The GPU executor drawing one pass of 256 small textured triangles, each
// with its own texture binding and sampler state, read back once: the cost
// a draw adds to a pass, the choice of executor for it included. Argument 0
// samples through GL (repeat, linear), 1 through a nearest border clamp
// (also GL's), 2 through a linear border clamp (every draw the
// processor's, within the GPU pass). Skipped where no GPU context can be
// made.
#include <benchmark/benchmark.h>

#include "metal/metal_api.h"
#include "tests/support/metal_plain_programs.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Names of their own: the benchmarks compile in unity batches.
namespace gpu_pass_bench {

namespace metal = velora::metal;

using velora::test_support::metal_plain::V;
using velora::test_support::metal_plain::plain_vertex;
using velora::test_support::metal_plain::plain_vertex_glsl;
using velora::test_support::metal_plain::textured_fragment;
using velora::test_support::metal_plain::textured_fragment_glsl;

// Each program is given twice, as a C++ function and as GLSL text, so both the processor and GL
// can run it; the two forms have to compute the same result. The slot for the other stage stays
// null.
const metal::FunctionEntry kEntries[] = {
    {"bench_plain_vertex", metal::FunctionType::Vertex, plain_vertex, nullptr, 8, nullptr, ~0u, plain_vertex_glsl},
    {"bench_textured", metal::FunctionType::Fragment, nullptr, textured_fragment, 0, nullptr, ~0u,
     textured_fragment_glsl},
};
// Runs at static initialisation and must follow kEntries. new_library finds the entries by this
// library name and new_function by the entry names, so the strings have to match.
const metal::LibrarySourceRegistration kLibrary({"gpu pass bench library", kEntries, std::size(kEntries)});

// The triangle placement below assumes 16 rows of 16; with more than 256 draws, the later rows
// would fall outside the target.
constexpr std::uint32_t kSide = 256, kDraws = 256;

void BM_GpuExecutorTexturedPass(benchmark::State& state) {
    std::string why;
    if (!metal::Device::gpu_available(&why)) {
        state.SkipWithError(("no GPU executor: " + why).c_str());
        return;
    }
    metal::Device device(1, metal::ExecutorKind::Gpu);
    auto library = device.new_library("gpu pass bench library");
    metal::RenderPipelineDescriptor pd;
    pd.vertex_function = library->new_function("bench_plain_vertex");
    pd.fragment_function = library->new_function("bench_textured");
    // Three four-float attributes at offsets 0, 16 and 32 of buffer 0, so V has to keep its three
    // groups in this order without gaps.
    for (std::uint32_t a = 0; a < 3; ++a) pd.vertex_descriptor.attributes[a] = {metal::VertexFormat::Float4, 16 * a, 0};
    pd.vertex_descriptor.layouts[0] = {sizeof(V), metal::VertexStepFunction::PerVertex, 1};
    pd.color_attachment.pixel_format = metal::PixelFormat::RGBA8Unorm;
    metal::Error error;
    auto pipeline = device.new_render_pipeline_state(pd, &error);
    if (pipeline == nullptr) {
        state.SkipWithError(error.description.c_str());
        return;
    }

    metal::SamplerDescriptor sd;
    const int kind = static_cast<int>(state.range(0));
    sd.s_address_mode = sd.t_address_mode =
        kind == 0 ? metal::SamplerAddressMode::Repeat : metal::SamplerAddressMode::ClampToBorderColor;
    sd.min_filter = sd.mag_filter = kind == 1 ? metal::SamplerMinMagFilter::Nearest : metal::SamplerMinMagFilter::Linear;
    sd.border_color = metal::SamplerBorderColor::OpaqueWhite;
    std::vector<std::shared_ptr<metal::SamplerState>> samplers;
    std::vector<std::shared_ptr<metal::Texture>> textures;
    std::vector<std::shared_ptr<metal::Buffer>> vertices;
    for (std::uint32_t i = 0; i < kDraws; ++i) {
        // The descriptor is the same for each draw, but each gets its own sampler object, so the
        // binding changes from draw to draw.
        samplers.push_back(device.new_sampler_state(sd));
        metal::TextureDescriptor td;
        td.width = td.height = 8;
        auto t = device.new_texture(td);
        std::vector<std::uint8_t> px(8 * 8 * 4);
        // The sum wraps at 256. As 13 is odd, i * 13 differs modulo 256 for all 256 draws, so no
        // two textures are equal.
        for (std::size_t k = 0; k < px.size(); ++k) px[k] = static_cast<std::uint8_t>(k * 7 + i * 13);
        t->replace_region({{0, 0}, {8, 8}}, 0, 0, px.data(), 8 * 4);
        textures.push_back(t);
        // Lower left corner of the draw's cell in clip space; i / 16 is an integer division. Draw
        // 37 is column 5, row 2: x = 5 / 8 - 1 = -0.375, y = 2 / 8 - 1 = -0.75. Cells are 0.125
        // apart and the legs 0.12 long, so triangles don't overlap.
        const float x = static_cast<float>(i % 16) / 8.0f - 1.0f, y = static_cast<float>(i / 16) / 8.0f - 1.0f;
        // Texture coordinates run from -0.3 to 1.3, past both edges, so that the address mode and
        // border colour take part in the sampling.
        const std::vector<V> v = {{{x, y, 0.5f, 1}, {1, 1, 1, 1}, {-0.3f, -0.2f, 0, 0}},
                                  {{x + 0.12f, y, 0.5f, 1}, {1, 1, 1, 1}, {1.3f, -0.2f, 0, 0}},
                                  {{x, y + 0.12f, 0.5f, 1}, {1, 1, 1, 1}, {-0.3f, 1.2f, 0, 0}}};
        vertices.push_back(device.new_buffer(v.data(), v.size() * sizeof(V)));
    }
    metal::TextureDescriptor td;
    td.width = td.height = kSide;
    td.usage = metal::TextureUsage::RenderTarget | metal::TextureUsage::ShaderRead;
    auto target = device.new_texture(td);
    auto queue = device.new_command_queue();
    std::vector<std::uint8_t> read(std::size_t{kSide} * kSide * 4);

    for (auto _ : state) {
        metal::RenderPassDescriptor pass;
        pass.color_attachment.texture = target;
        // Clearing makes each iteration start from the same target contents.
        pass.color_attachment.load_action = metal::LoadAction::Clear;
        auto buffer = queue->command_buffer();
        auto e = buffer->render_command_encoder(pass);
        e->set_render_pipeline_state(pipeline);
        for (std::uint32_t i = 0; i < kDraws; ++i) {
            e->set_fragment_texture(textures[i], 0);
            e->set_fragment_sampler_state(samplers[i], 0);
            e->set_vertex_buffer(vertices[i], 0, 0);
            e->draw_primitives(metal::PrimitiveType::Triangle, 0, 3);
        }
        e->end_encoding();
        buffer->commit();
        // Nothing waits between commit and this check: the loop counts on the pass being finished
        // when commit returns.
        if (buffer->status() != metal::CommandBufferStatus::Completed) {
            state.SkipWithError(buffer->error() != nullptr ? buffer->error()->description.c_str() : "pass failed");
            return;
        }
        // The read-back is inside the timed loop, so per_draw carries its share too.
        target->get_bytes(read.data(), kSide * 4, {{0, 0}, {kSide, kSide}}, 0, 0);
        benchmark::DoNotOptimize(read.data());
    }
    state.counters["draws_per_pass"] = kDraws;
    // An inverted rate is time divided by count, here seconds per draw: 100 iterations in 0.5 s
    // give 0.5 / 25,600, about 19.5 microseconds.
    state.counters["per_draw"] = benchmark::Counter(static_cast<double>(kDraws) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Wall time, since this thread's CPU time would miss work done on the GPU.
BENCHMARK(BM_GpuExecutorTexturedPass)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace gpu_pass_bench

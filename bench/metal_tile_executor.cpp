// The drawing layer's tile executor on 1, 2 and 4 worker threads:
// - the shared 640 x 480 synthetic frame (textured, alpha-blended, fogged,
//   depth-tested, overdraw about 3), also drawn at three times the size
//   (1920 x 1440) and with four samples a pixel, as milliseconds and as a
//   fraction of a 60 Hz frame (the aim is at most 0.25 on two threads;
//   read, not asserted): straight into the executor, and through the layer's device,
//   command buffer and encoder;
// - pixels per second of a fragment function that runs a pixel shader 1.4
//   chain through the shader interpreter, with the speed-up over one
//   thread;
// - the same frame on one thread through the device library's version 1.1
//   pixel function, a chain that samples nothing (modulate, add, linear
//   fog), as the race draws most of its pixels: argument 0 interpolates
//   every varying with the derivatives the entry may read, 1 only the
//   varyings the entry reads and the derivatives the draw's programs read.
#include <benchmark/benchmark.h>

#include "d3d9/pc_shader.h"
#include "mac/metal_shader_library.h"
#include "d3d9/shader_words.h"
#include "metal/sampling_rules.h"
#include "metal/tile_executor.h"
#include "soft_scene.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

namespace metal = velora::metal;
namespace rules = velora::metal::rules;
namespace tile = velora::metal::tile;
using metal::float4;

// The texture, sampler and fog every pixel of the scene reads.
struct SceneShading {
    // Four bytes a texel in red, green, blue, alpha order, edge * edge texels. The draw reaches
    // them through a raw pointer, so this vector must not be resized while a pass runs.
    std::vector<std::uint8_t> rgba;
    std::uint32_t edge = 0;
    // Indexed directly by the sampler state's number, which SceneSetup takes from the scene's
    // state list.
    rules::SamplerWords sampler{};
    float fog_start = 2.0f, fog_end = 8.0f;
    float fog[3] = {0x70 / 255.0f, 0x80 / 255.0f, 0x90 / 255.0f};
    // The size in pixels that the half-pixel shift divides by. SceneSetup overwrites it with the
    // scaled size.
    float viewport[2] = {640.0f, 480.0f};
};

// Ignores the face and level arguments because the views that use it declare one of each. The
// result points into the SceneShading given as context, which must outlive the sampling call.
rules::TexelLevel scene_level(const void* context, std::uint32_t, std::uint32_t) {
    const auto& s = *static_cast<const SceneShading*>(context);
    return {s.rgba.data(), s.edge, s.edge};
}

// The processor device's vertex, moved by half a pixel onto the layer's
// pixel centres, as the device's own vertex function does.
void scene_vertex(const metal::VertexIn& in, metal::VertexOut& out) {
    // The untyped pointer must be the SceneShading that the draw set as vertex_specialised; a draw
    // with another shading type needs its own vertex function.
    const auto& s = *static_cast<const SceneShading*>(in.specialised);
    rules::Vertex v;
    // Vertices lie back to back in buffer slot 0, so vertex 3 starts at byte 3 * sizeof v. The
    // draw's vertex count has to stay within that buffer.
    std::memcpy(&v, in.resources->buffers[0].bytes + std::size_t{in.vertex_id} * sizeof v, sizeof v);
    // Clip space is 2 wide across the viewport, so half a pixel is 1 / width. It is multiplied by
    // w to survive the perspective divide: at width 640 and w = 2 the shift is 2 / 640, which
    // divides back to 1 / 640. Y is subtracted because clip y points up while pixel rows run down.
    out.position = {v.position[0] + v.position[3] / s.viewport[0], v.position[1] - v.position[3] / s.viewport[1],
                    v.position[2], v.position[3]};
    // Copies one unbroken run of floats starting at the diffuse colour, so the vertex layout fixes
    // the varying numbers: 0 to 3 are diffuse, 4 to 7 the second colour and 8 onwards the texture
    // coordinates. Reordering the vertex's fields would silently change what the fragment
    // functions read.
    std::memcpy(out.varyings.data(), &v.diffuse[0], sizeof out.varyings);
}

// Clamps to 0..1. A NaN fails the first comparison and becomes 0, so it cannot spread into the
// blend.
inline float unit(float v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; }

// The texel times the diffuse colour (varyings 0 to 3), then linear fog on
// the eye depth 1 / position.w.
float4 modulate_and_fog(const metal::FragmentIn& in, const float4& texel, const float (&fog)[3], float fog_start,
                        float fog_end) {
    const float* d = in.varyings;
    float c[3] = {unit(texel.x * d[0]), unit(texel.y * d[1]), unit(texel.z * d[2])};
    // The fragment's position.w holds the reciprocal of the clip-space w, so inverting it gives
    // the eye depth again.
    const float eye = 1.0f / in.position.w;
    // The factor is 1 at the fog's start and 0 at its end: with 2 and 8, an eye depth of 5 gives
    // (8 - 5) / 6 = 0.5. The lower bound on the divisor avoids dividing by zero when start and end
    // are equal; the clamp then turns the huge quotient into a hard step.
    const float f = unit((fog_end - eye) / std::fmax(fog_end - fog_start, 1e-20f));
    // Moves from the fog colour towards the lit colour by f. Alpha is left out, so fog does not
    // change how strongly the pixel blends.
    for (int i = 0; i < 3; ++i) c[i] = fog[i] + f * (c[i] - fog[i]);
    return {c[0], c[1], c[2], unit(texel.w * d[3])};
}

// Texture times diffuse, then linear fog on the eye depth 1 / position.w.
bool scene_fragment(const metal::FragmentIn& in, float4& colour) {
    const auto& s = *static_cast<const SceneShading*>(in.specialised);
    rules::TextureView view;
    view.faces = 1;
    view.levels = 1;
    view.context = &s;
    view.level = scene_level;
    // Varyings 8 to 11 are texture coordinate set 0. The ddx and ddy entries read below at 8 and 9
    // are filled because the draw's derivative mask asks for that group.
    const float* t0 = in.varyings + 8;
    const float4 texel = rules::sample_texture(view, s.sampler, {t0[0], t0[1], t0[2], t0[3]}, in.ddx[8], in.ddx[9],
                                               in.ddy[8], in.ddy[9]);
    colour = modulate_and_fog(in, texel, s.fog, s.fog_start, s.fog_end);
    return true;
}

// Owns all the storage behind one pass. The pass and its draw hold raw pointers to members of this
// object, so it has to be built in place and stay there: a copy or a move would leave them
// pointing at the old one.
struct SceneSetup {
    velora::bench::SoftScene scene = velora::bench::make_soft_scene();
    SceneShading shading;
    std::vector<std::uint8_t> colour;
    std::vector<float> depth;
    metal::VertexResources vertex_resources;
    metal::FragmentResources fragment_resources;
    tile::Pass pass;

    // `scale` multiplies the target's size: 3 is the game's default
    // 1920 x 1440 for the same scene.
    // `samples` a pixel: 1, 2 or 4.
    explicit SceneSetup(std::uint32_t scale = 1, std::uint32_t samples = 1) {
        const std::uint32_t w = scene.width * scale, h = scene.height * scale;
        shading.edge = scene.texture_edge;
        shading.rgba.resize(scene.texture_bgra.size());
        // Swaps blue and red while copying. The test on i + 3 leaves out an incomplete texel at
        // the end, and an empty texture skips the loop.
        for (std::size_t i = 0; i + 3 < scene.texture_bgra.size(); i += 4) {
            shading.rgba[i + 0] = scene.texture_bgra[i + 2];
            shading.rgba[i + 1] = scene.texture_bgra[i + 1];
            shading.rgba[i + 2] = scene.texture_bgra[i + 0];
            shading.rgba[i + 3] = scene.texture_bgra[i + 3];
        }
        for (auto [state, value] : scene.sampler_states) shading.sampler[state] = value;
        // Has to follow the scale: with 640 kept for a target 1920 wide, the vertex shift would be
        // one and a half pixels instead of half a pixel.
        shading.viewport[0] = static_cast<float>(w);
        shading.viewport[1] = static_cast<float>(h);
        // Four bytes for each sample, so 640 x 480 takes 1,228,800 bytes with one sample and four
        // times that with four. Widening w first keeps the product out of 32-bit arithmetic.
        colour.resize(std::size_t{w} * h * samples * 4);
        depth.resize(std::size_t{w} * h * samples);
        vertex_resources.buffers[0] = {reinterpret_cast<const std::uint8_t*>(scene.triangles.data()),
                                       scene.triangles.size() * sizeof(rules::Vertex)};
        pass.colour = {colour.data(), w, h, samples};
        // Colour and depth are cleared on each execution, so every timed frame does the same work.
        // Without the depth clear, a second frame would meet the first one's nearest depths and
        // reject most hidden pixels early.
        pass.colour_load = metal::LoadAction::Clear;
        pass.clear_colour = {0x20 / 255.0f, 0x30 / 255.0f, 0x40 / 255.0f, 1.0f};
        pass.depth = {depth.data(), nullptr, w, h, samples};
        pass.depth_load = metal::LoadAction::Clear;
        tile::Draw d;
        d.vertex = scene_vertex;
        d.vertex_resources = &vertex_resources;
        d.vertex_specialised = &shading;
        d.fragment = scene_fragment;
        d.fragment_resources = &fragment_resources;
        d.fragment_specialised = &shading;
        // Matches scene_vertex, which fills the whole varyings array.
        d.varying_count = metal::kMaxVaryings;
        // One bit stands for four varyings, so bit 2 covers 8 to 11. A fragment function that
        // reads derivatives of other varyings must widen the mask, as chain_pixels_per_second
        // does.
        d.derivative_mask = 1u << 2;  // texture coordinate set 0
        d.colour.blending_enabled = true;
        d.colour.source_rgb_blend_factor = metal::BlendFactor::SourceAlpha;
        d.colour.destination_rgb_blend_factor = metal::BlendFactor::OneMinusSourceAlpha;
        // Alpha uses the same factors as colour, so source alpha is multiplied by itself: 0.5 over
        // the cleared 1.0 stores 0.5 * 0.5 + 0.5 * 1.0 = 0.75.
        d.colour.source_alpha_blend_factor = metal::BlendFactor::SourceAlpha;
        d.colour.destination_alpha_blend_factor = metal::BlendFactor::OneMinusSourceAlpha;
        d.depth_stencil.depth_compare_function = metal::CompareFunction::LessEqual;
        d.depth_stencil.depth_write_enabled = true;
        d.viewport = {0, 0, static_cast<float>(w), static_cast<float>(h), 0, 1};
        d.scissor = {0, 0, w, h};
        d.vertex_count = static_cast<std::uint32_t>(scene.triangles.size());
        // Must equal the sample count given to the colour and depth targets above.
        d.sample_count = samples;
        pass.draws.push_back(d);
    }
};

// Wall time of one call on a clock that never steps back. It includes waiting for worker threads,
// which a per-thread CPU time would miss.
template <class Fn>
double seconds_of(Fn&& fn) {
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_TileExecutorSceneFrame(benchmark::State& state) {
    const auto threads = static_cast<unsigned>(state.range(0));
    const auto scale = static_cast<std::uint32_t>(state.range(1));
    SceneSetup setup(scale);
    // The pool and executor are built before the loop, so starting the threads is not part of any
    // frame's time. The pool comes first because the executor is built on it, and so it is also
    // destroyed last.
    metal::WorkerPool pool(threads);
    tile::Executor executor(pool);
    double seconds = 0.0;
    std::uint64_t fragments = 0;
    for (auto _ : state) {
        // Only the execute call is inside the measured span; the fragment count it returns is
        // summed to give the average per frame afterwards.
        seconds += seconds_of([&] { fragments += executor.execute(setup.pass).fragments; });
        benchmark::DoNotOptimize(setup.colour.data());
    }
    const double frames = static_cast<double>(state.iterations());
    const double ms = seconds * 1000.0 / frames;
    state.counters["threads"] = threads;
    state.counters["width"] = setup.scene.width * scale;
    state.counters["pixels_per_frame"] = static_cast<double>(fragments) / frames;
    state.counters["ms_per_frame"] = ms;
    // One 60 Hz frame lasts about 16.67 ms, so 4 ms gives 0.24.
    state.counters["frame_fraction_60hz"] = ms / (1000.0 / 60.0);
}
// Six runs, each thread count at both scales. Real time decides the iteration count, since the
// work is spread over several threads.
BENCHMARK(BM_TileExecutorSceneFrame)
    ->ArgsProduct({{1, 2, 4}, {1, 3}})
    ->ArgNames({"threads", "scale"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The 640 x 480 frame with four samples a pixel (resolve not included).
void BM_TileExecutorSceneFrameFourSamples(benchmark::State& state) {
    const auto threads = static_cast<unsigned>(state.range(0));
    SceneSetup setup(1, 4);
    metal::WorkerPool pool(threads);
    tile::Executor executor(pool);
    double seconds = 0.0;
    for (auto _ : state) {
        seconds += seconds_of([&] { executor.execute(setup.pass); });
        benchmark::DoNotOptimize(setup.colour.data());
    }
    const double ms = seconds * 1000.0 / static_cast<double>(state.iterations());
    state.counters["threads"] = threads;
    state.counters["ms_per_frame"] = ms;
}
BENCHMARK(BM_TileExecutorSceneFrameFourSamples)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame through the layer's own objects: device, textures,
// library functions, pipeline and depth state, one command buffer a frame.
struct LayerShading {
    // Plain floats without pointers, because the encoder passes this struct as raw bytes: to
    // vertex slot 1 and to fragment slot 0. Both functions copy it out again, so the layout is
    // shared by all three places.
    float fog_start = 2.0f, fog_end = 8.0f;
    float fog[3] = {0x70 / 255.0f, 0x80 / 255.0f, 0x90 / 255.0f};
    float viewport[2] = {640.0f, 480.0f};
};

void layer_vertex(const metal::VertexIn& in, metal::VertexOut& out) {
    LayerShading s;
    // Copying the bytes out avoids relying on the alignment of the bound memory. Slot 0 holds the
    // vertices, so the constants sit in slot 1.
    std::memcpy(&s, in.resources->buffers[1].bytes, sizeof s);
    rules::Vertex v;
    std::memcpy(&v, in.resources->buffers[0].bytes + std::size_t{in.vertex_id} * sizeof v, sizeof v);
    out.position = {v.position[0] + v.position[3] / s.viewport[0], v.position[1] - v.position[3] / s.viewport[1],
                    v.position[2], v.position[3]};
    std::memcpy(out.varyings.data(), &v.diffuse[0], sizeof out.varyings);
}

bool layer_fragment(const metal::FragmentIn& in, float4& colour) {
    LayerShading s;
    std::memcpy(&s, in.buffer(0).bytes, sizeof s);
    const float* t0 = in.varyings + 8;
    // Both zeros are the indices at which the encoder binds the texture and the sampler. The
    // derivatives come from the same varyings as in scene_fragment, so both routes sample alike.
    const float4 texel = in.sample(0, 0, {t0[0], t0[1], t0[2], t0[3]}, {in.ddx[8], in.ddx[9]},
                                   {in.ddy[8], in.ddy[9]}, 0.0f);
    colour = modulate_and_fog(in, texel, s.fog, s.fog_start, s.fog_end);
    return true;
}

// These names are looked up at run time and lead to layer_vertex and layer_fragment, not to the
// C++ functions called scene_vertex and scene_fragment. The last value, 1u << 2, is the same mask
// that SceneSetup gives its draw.
const metal::FunctionEntry kLayerEntries[] = {
    {"scene_vertex", metal::FunctionType::Vertex, layer_vertex, nullptr, metal::kMaxVaryings, nullptr},
    {"scene_fragment", metal::FunctionType::Fragment, nullptr, layer_fragment, 0, nullptr, 1u << 2},
};
// Registers the table during static initialisation, before any benchmark asks for the library by
// this exact string. The 2 must be kept equal to the number of entries.
const metal::LibrarySourceRegistration kLayerSource({"bench tile scene", kLayerEntries, 2});

void BM_LayerSceneFrame(benchmark::State& state) {
    const auto threads = static_cast<unsigned>(state.range(0));
    const velora::bench::SoftScene scene = velora::bench::make_soft_scene();
    metal::Device device(threads);
    auto queue = device.new_command_queue();
    metal::TextureDescriptor td;
    td.width = scene.width;
    td.height = scene.height;
    td.usage = metal::TextureUsage::RenderTarget | metal::TextureUsage::ShaderRead;
    auto colour = device.new_texture(td);
    // The descriptor is reused, so the depth texture keeps the colour target's width and height.
    // Its format combines depth and stencil, which is why both attachments of the pass name this
    // one texture.
    td.pixel_format = metal::PixelFormat::Depth32Float_Stencil8;
    td.storage_mode = metal::StorageMode::Private;
    td.usage = metal::TextureUsage::RenderTarget;
    auto depth = device.new_texture(td);
    metal::TextureDescriptor sd;
    sd.width = sd.height = scene.texture_edge;
    auto texture = device.new_texture(sd);
    std::vector<std::uint8_t> rgba(scene.texture_bgra.size());
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        rgba[i] = scene.texture_bgra[i + 2];
        rgba[i + 1] = scene.texture_bgra[i + 1];
        rgba[i + 2] = scene.texture_bgra[i];
        rgba[i + 3] = scene.texture_bgra[i + 3];
    }
    metal::Error error;
    // The order matters: the null checks run before the upload is called through texture. A row is
    // edge * 4 bytes, with no padding between rows.
    if (!colour || !depth || !texture ||
        !texture->replace_region({{0, 0}, {scene.texture_edge, scene.texture_edge}}, 0, 0, rgba.data(),
                                 std::size_t{scene.texture_edge} * 4, &error)) {
        // The return is needed as well, since marking the run as skipped does not leave the
        // function and the loop must not be entered afterwards.
        state.SkipWithError("textures");
        return;
    }
    metal::SamplerDescriptor smp;
    smp.s_address_mode = smp.t_address_mode = metal::SamplerAddressMode::Repeat;
    smp.min_filter = smp.mag_filter = metal::SamplerMinMagFilter::Linear;
    auto sampler = device.new_sampler_state(smp);
    auto vertices = device.new_buffer(scene.triangles.data(), scene.triangles.size() * sizeof(rules::Vertex));
    auto library = device.new_library("bench tile scene", &error);
    if (!library || !sampler || !vertices) {
        state.SkipWithError(error.description.c_str());
        return;
    }
    metal::RenderPipelineDescriptor pd;
    pd.vertex_function = library->new_function("scene_vertex");
    pd.fragment_function = library->new_function("scene_fragment");
    // The attachment formats here must agree with the textures in the render pass; the colour
    // texture was created with its descriptor's default format.
    pd.color_attachment.pixel_format = metal::PixelFormat::RGBA8Unorm;
    pd.color_attachment.blending_enabled = true;
    pd.color_attachment.source_rgb_blend_factor = pd.color_attachment.source_alpha_blend_factor =
        metal::BlendFactor::SourceAlpha;
    pd.color_attachment.destination_rgb_blend_factor = pd.color_attachment.destination_alpha_blend_factor =
        metal::BlendFactor::OneMinusSourceAlpha;
    pd.depth_attachment_pixel_format = pd.stencil_attachment_pixel_format = metal::PixelFormat::Depth32Float_Stencil8;
    auto pipeline = device.new_render_pipeline_state(pd, &error);
    metal::DepthStencilDescriptor dd;
    dd.depth_compare_function = metal::CompareFunction::LessEqual;
    dd.depth_write_enabled = true;
    auto depth_state = device.new_depth_stencil_state(dd);
    if (!pipeline || !depth_state) {
        state.SkipWithError(error.description.c_str());
        return;
    }
    metal::RenderPassDescriptor pass;
    pass.color_attachment.texture = colour;
    pass.color_attachment.load_action = metal::LoadAction::Clear;
    pass.color_attachment.clear_color = {0x20 / 255.0, 0x30 / 255.0, 0x40 / 255.0, 1.0};
    pass.depth_attachment.texture = depth;
    pass.depth_attachment.load_action = metal::LoadAction::Clear;
    pass.stencil_attachment.texture = depth;
    pass.stencil_attachment.load_action = metal::LoadAction::Clear;
    const LayerShading shading;
    double seconds = 0.0;
    for (auto _ : state) {
        // The span covers recording, committing and waiting, so the layer's own cost is counted
        // along with the drawing. State and bindings come before the draw, encoding ends before
        // the commit, and the wait makes sure the frame's work has finished before the clock is
        // read.
        seconds += seconds_of([&] {
            auto cb = queue->command_buffer();
            auto encoder = cb->render_command_encoder(pass);
            encoder->set_render_pipeline_state(pipeline);
            encoder->set_depth_stencil_state(depth_state);
            encoder->set_vertex_buffer(vertices, 0, 0);
            encoder->set_vertex_bytes(&shading, sizeof shading, 1);
            encoder->set_fragment_bytes(&shading, sizeof shading, 0);
            encoder->set_fragment_texture(texture, 0);
            encoder->set_fragment_sampler_state(sampler, 0);
            encoder->draw_primitives(metal::PrimitiveType::Triangle, 0,
                                     static_cast<std::uint32_t>(scene.triangles.size()));
            encoder->end_encoding();
            cb->commit();
            cb->wait_until_completed();
            // A frame that failed could return early and look fast, so the run stops instead of
            // reporting its time.
            if (cb->status() != metal::CommandBufferStatus::Completed) std::abort();
        });
    }
    const double ms = seconds * 1000.0 / static_cast<double>(state.iterations());
    state.counters["threads"] = threads;
    state.counters["ms_per_frame"] = ms;
    state.counters["frame_fraction_60hz"] = ms / (1000.0 / 60.0);
}
BENCHMARK(BM_LayerSceneFrame)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// A pixel shader 1.4 chain of four blobs: two texture reads, products with
// both colours and a co-issued sum. Hand-assembled bodies, not the game's.
velora::platform::PcShaderProgram ps14_chain() {
    using namespace velora::test_support::shader_words;
    using velora::platform::kPcPs14;
    // Turns instruction words into a decoded program. A refused word aborts, because a benchmark
    // of a partly decoded chain would measure something else.
    auto decode = [](const std::vector<std::uint32_t>& words) {
        velora::platform::pc_shader::BlobProgram p;
        std::uint32_t bad = 0;
        std::string reason;
        if (!velora::platform::pc_shader::decode_blob(kPcPs14, words.data(), static_cast<std::uint32_t>(words.size()),
                                                      p, bad, reason))
            std::abort();
        return p;
    };
    // The blobs go into a process-wide table at slots 5 to 8, the numbers listed in the chain
    // below. They are written before the worker pool exists, and repeated calls store the same
    // programs. This first one reads texture 0 into r0 and texture 1 into r1.
    velora::platform::PcShaderBlobFns_ps14[5] =
        decode({op(TEX), d(kTemp, 0), s(kTex, 0), op(TEX), d(kTemp, 1), s(kTex, 1)});
    // r4.rgb = r0 * v0, the first texel times the first colour.
    velora::platform::PcShaderBlobFns_ps14[6] = decode({op(MUL), d(kTemp, 4, kRGB), s(kTemp, 0), s(kInput, 0)});
    // r4.rgb = r1 * r4 + c0, so it depends on r4 from the blob before. With both texels and v0 at
    // 0.5 and c0 at 0.125, r4 goes from 0.25 to 0.25.
    velora::platform::PcShaderBlobFns_ps14[7] = decode({op(MAD), d(kTemp, 4, kRGB), s(kTemp, 1), s(kTemp, 4), s(kConst, 0)});
    // r0.rgb = r4 + v1, paired with a move of r0's alpha onto itself. The output alpha is
    // therefore still that of the first texture, as the blobs between write only r4's colour.
    velora::platform::PcShaderBlobFns_ps14[8] =
        decode({op(ADD), d(kTemp, 0, kRGB), s(kTemp, 4), s(kInput, 1), op(MOV, true), d(kTemp, 0, kA), s(kTemp, 0)});
    velora::platform::PcShaderProgram p;
    p.version = kPcPs14;
    p.chain = {5, 6, 7, 8};
    return p;
}

struct ChainShading {
    SceneShading texture;
    velora::platform::PcShaderProgram program;
    velora::platform::pc_shader::PsConstants constants{};
};

// Lives on chain_fragment's stack for one pixel and lets the sampling callback reach both the
// texture and that pixel's derivatives.
struct ChainPixel {
    const ChainShading* shading;
    const metal::FragmentIn* in;
};

float4 chain_sample(void* context, std::uint32_t stage, const float4& coordinate) {
    const auto& c = *static_cast<ChainPixel*>(context);
    rules::TextureView view;
    view.faces = 1;
    view.levels = 1;
    view.context = &c.shading->texture;
    view.level = scene_level;
    // Stage 0 maps to varying 8 and stage 1 to 12; higher stages stop at set 5, varying 28, to
    // stay inside the six sets. The draw requests derivatives for sets 0 and 1 only, which are the
    // two the chain samples.
    const std::uint32_t at = 8 + 4 * (stage < 6 ? stage : 5);
    return rules::sample_texture(view, c.shading->texture.sampler, coordinate, c.in->ddx[at], c.in->ddx[at + 1],
                                 c.in->ddy[at], c.in->ddy[at + 1]);
}

bool chain_fragment(const metal::FragmentIn& in, float4& colour) {
    const auto& shading = *static_cast<const ChainShading*>(in.specialised);
    ChainPixel pixel{&shading, &in};
    velora::platform::pc_shader::PsSampling sampling;
    sampling.context = &pixel;
    sampling.sample = chain_sample;
    velora::platform::pc_shader::Ps14State st(shading.constants, sampling);
    // Six sets of four fill T from varyings 8 to 31; the two colours below use 0 to 7.
    for (int i = 0; i < 6; ++i) st.T[i] = {in.varyings[8 + 4 * i], in.varyings[9 + 4 * i], in.varyings[10 + 4 * i],
                                           in.varyings[11 + 4 * i]};
    st.VC[0] = {in.varyings[0], in.varyings[1], in.varyings[2], in.varyings[3]};
    st.VC[1] = {in.varyings[4], in.varyings[5], in.varyings[6], in.varyings[7]};
    velora::platform::pc_shader_run_ps14(shading.program, st);
    // A pixel shader 1.4 leaves its result in r0, so that register is the pixel's colour.
    colour = st.R[0];
    return true;
}

// With a benchmark state it runs that state's timed loop; with null it draws three frames on its
// own, which is how the single-thread reference is taken. pixels_out may be null.
double chain_pixels_per_second(unsigned threads, benchmark::State* state, std::uint64_t* pixels_out) {
    SceneSetup setup;
    ChainShading shading;
    shading.texture = setup.shading;
    shading.program = ps14_chain();
    shading.constants[0] = {0.125f, 0.25f, 0.0625f, 0.0f};
    // Refers into the draws vector, so no draw may be added while d is in use.
    tile::Draw& d = setup.pass.draws[0];
    d.fragment = chain_fragment;
    d.fragment_specialised = &shading;
    d.derivative_mask = (1u << 2) | (1u << 3);  // texture coordinate sets 0 and 1
    // With blending off and the depth test always passing, hidden layers are shaded too and the
    // rate reflects the interpreter rather than depth rejection.
    d.colour.blending_enabled = false;
    d.depth_stencil.depth_compare_function = metal::CompareFunction::Always;
    metal::WorkerPool pool(threads);
    tile::Executor executor(pool);
    double seconds = 0.0;
    std::uint64_t pixels = 0;
    if (state != nullptr) {
        for (auto _ : *state) seconds += seconds_of([&] { pixels += executor.execute(setup.pass).fragments; });
    } else {
        for (int i = 0; i < 3; ++i) seconds += seconds_of([&] { pixels += executor.execute(setup.pass).fragments; });
    }
    if (pixels_out != nullptr) *pixels_out = pixels;
    return seconds > 0 ? static_cast<double>(pixels) / seconds : 0.0;
}

void BM_TileExecutorPs14Chain(benchmark::State& state) {
    const auto threads = static_cast<unsigned>(state.range(0));
    std::uint64_t pixels = 0;
    // Runs before the reference below, so the reference's three frames fall outside this timed
    // loop. Being a function-local static, the reference is then shared by later calls with other
    // thread counts.
    const double rate = chain_pixels_per_second(threads, &state, &pixels);
    // One thread's rate, measured once on its own for the speed-up.
    static const double single = chain_pixels_per_second(1, nullptr, nullptr);
    state.SetItemsProcessed(static_cast<std::int64_t>(pixels));
    state.counters["threads"] = threads;
    state.counters["pixels_per_second"] = rate;
    state.counters["speed_up"] = single > 0 ? rate / single : 0.0;
}
BENCHMARK(BM_TileExecutorPs14Chain)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Finds an entry by exact name. The reference points into the library's own table; an unknown name
// aborts, so callers need no check.
const metal::FunctionEntry& library_entry(const char* name) {
    const metal::LibrarySource& source = velora::mac::shader_library::source();
    for (std::size_t i = 0; i < source.count; ++i)
        if (std::strcmp(source.entries[i].name, name) == 0) return source.entries[i];
    std::abort();
}

void BM_TileExecutorPs11Library(benchmark::State& state) {
    using namespace velora::test_support::shader_words;
    namespace library = velora::mac::shader_library;
    auto decode = [](const std::vector<std::uint32_t>& words) {
        velora::platform::pc_shader::BlobProgram p;
        std::uint32_t bad = 0;
        std::string reason;
        if (!velora::platform::pc_shader::decode_blob(velora::platform::kPcPs11, words.data(),
                                                      static_cast<std::uint32_t>(words.size()), p, bad, reason))
            std::abort();
        return p;
    };
    auto& table = velora::platform::PcShaderBlobFns_ps11;
    // The table is shared by the whole process, so the two slots borrowed here are saved and put
    // back after the loop.
    const auto kept = std::array{table[5], table[6]};
    // r0 = v0 * c0 on all four channels; the next blob adds v1 to the colour only. With v0 = 0.8,
    // c0 = 0.75 and v1 = 0.1, a channel becomes 0.6 and then 0.7.
    table[5] = decode({op(MUL), d(kTemp, 0), s(kInput, 0), s(kConst, 0)});
    table[6] = decode({op(ADD), d(kTemp, 0, kRGB), s(kTemp, 0), s(kInput, 1)});

    const metal::FunctionEntry& entry = library_entry(library::kPixel11);
    metal::FunctionConstantValues constants;
    // Must name the same slots as the table writes above, in execution order.
    const std::uint32_t ids[] = {5, 6};
    library::set_program_constants(constants, library::kPixelProgramConstant, library::kPixelPrograms, ids, 2);
    std::string error;
    // Owns the prepared programs. The draw receives only the raw pointer, so this has to stay
    // alive until the last execute.
    const std::shared_ptr<const void> programs = entry.prepare(constants, error);
    if (programs == nullptr) std::abort();

    std::vector<library::Uniforms> uniforms(1);
    library::Uniforms& u = uniforms[0];
    u.PC[0] = {0.75f, 0.5f, 1.0f, 1.0f};
    u.fog_colour = {0x70 / 255.0f, 0x80 / 255.0f, 0x90 / 255.0f, 8.0f};
    u.fog_params = {3.0f, 2.0f, 0.0f, 1.0f};

    SceneSetup setup;
    // The binding points at the uniforms vector's storage and must be in place before
    // draw_derivatives below, which is given these resources.
    setup.fragment_resources.buffers[library::kUniformBuffer] = {
        reinterpret_cast<const std::uint8_t*>(uniforms.data()), sizeof(library::Uniforms)};
    tile::Draw& dr = setup.pass.draws[0];
    dr.fragment = entry.fragment;
    dr.fragment_specialised = programs.get();
    // The entry's full mask is the starting point for both arguments; with argument 0 it stays as
    // it is and varying_mask keeps the draw's default.
    dr.derivative_mask = entry.derivative_mask;
    if (state.range(0) != 0) {
        // The intersection can only remove groups from the entry's mask, never add any.
        dr.derivative_mask &= entry.draw_derivatives(programs.get(), setup.fragment_resources);
        dr.varying_mask = entry.varying_mask;
    }
    metal::WorkerPool pool(1);
    tile::Executor executor(pool);
    std::uint64_t pixels = 0;
    for (auto _ : state) pixels += executor.execute(setup.pass).fragments;
    // Restored only after the last frame, so the slots hold these programs for as long as anything
    // is drawn with them.
    table[5] = kept[0];
    table[6] = kept[1];
    state.SetItemsProcessed(static_cast<std::int64_t>(pixels));
    state.counters["derivative_mask"] = dr.derivative_mask;
}
BENCHMARK(BM_TileExecutorPs11Library)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

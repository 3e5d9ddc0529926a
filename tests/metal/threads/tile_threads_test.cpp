// The tile executor gives the same bytes and the same visibility counts on
// any number of threads: many overlapping, blended, depth- and
// stencil-tested triangles across tile borders, four samples a pixel; and
// textured pixels sampled trilinearly, by a plain fragment function and by
// the device's shader model 1.4 pixel program, across every tile.
#include <gtest/gtest.h>

#include "../tile_fixture.h"
#include "d3d9/pc_shader.h"
#include "mac/metal_shader_library.h"
#include "tests/d3d9/shader_words.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace {

using namespace velora::test_support::tiles;
using metal::BlendFactor;
using metal::CompareFunction;
using metal::StencilOperation;

// Copies of what one pass produced, taken out of targets that end with the function that drew
// them.
struct Frame {
    std::vector<std::uint8_t> colour, resolved, stencil;
    std::vector<float> depth;
    std::array<std::uint64_t, 4> visible{};
    tile::PassResult result;
};

// A fixed pseudo-random sequence.
struct Lcg {
    // Each draw_scene starts a new generator from this same state, so the scenes compared are made
    // of the same triangles.
    std::uint32_t state = 12345;
    float next(float lo, float hi) {
        // Unsigned arithmetic wraps modulo 2^32, which is defined behaviour and part of the
        // sequence.
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly; dividing by 2^24 gives a
        // fraction from 0 up to but not including 1. With lo 0.2 and hi 0.9, the value 8388608
        // gives 0.55.
        return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
    }
};

// Builds the same pass each time; the thread count reaches nothing but the worker pool near the
// end. The function records no expectations itself, it just returns the frame.
Frame draw_scene(unsigned threads) {
    // This makes 5 x 4 tiles, the last column 22 pixels wide and the last row 4 pixels high.
    constexpr std::uint32_t W = 150, H = 100;  // tiles of 32: a ragged last row and column
    TargetSet target(W, H, 4);
    TargetSet resolved(W, H, 1);
    std::vector<std::vector<PlainVertex>> groups(4);
    Lcg rng;
    // Sixty triangles go to each of the four groups. Centres may lie 10 pixels outside the target
    // and corners up to 40 further, and some depths are below 0, so clipping takes part as well.
    // The order in which a call's arguments are evaluated is up to the compiler, so frames are
    // compared with each other and not with stored values.
    for (int i = 0; i < 240; ++i) {
        const float cx = rng.next(-10, W + 10), cy = rng.next(-10, H + 10);
        const float4 colour{rng.next(0, 1), rng.next(0, 1), rng.next(0, 1), rng.next(0.2f, 0.9f)};
        auto& g = groups[i % 4];
        for (int k = 0; k < 3; ++k)
            g.push_back(at_pixel(cx + rng.next(-40, 40), cy + rng.next(-40, 40), W, H, rng.next(-0.1f, 1.0f),
                                 rng.next(0.5f, 3.0f), colour));
    }
    // Declared outside the loop, like the vertex groups, so that whatever the draws refer to is
    // still there when the pass is executed.
    std::array<Bound, 4> bounds;
    tile::Pass pass = pass_over(target);
    pass.colour_load = metal::LoadAction::Clear;
    pass.clear_colour = {0.1f, 0.2f, 0.3f, 1.0f};
    pass.depth_load = metal::LoadAction::Clear;
    pass.stencil_load = metal::LoadAction::Clear;
    pass.colour_store = metal::StoreAction::MultisampleResolve;
    pass.resolve = {resolved.colour.data(), W, H, 1};
    std::array<std::uint64_t, 4> visible{};
    // The pass sees the counters as plain bytes. Four of 8 bytes each make 32, and the draws below
    // address them by byte offset.
    pass.visibility = reinterpret_cast<std::uint8_t*>(visible.data());
    pass.visibility_size = sizeof visible;
    for (int g = 0; g < 4; ++g) {
        tile::Draw d = plain_draw(groups[g], target, bounds[g]);
        // Source-over blending depends on the order of the triangles, so a tile that drew them in
        // another order would leave different bytes.
        d.colour.blending_enabled = true;
        d.colour.source_rgb_blend_factor = BlendFactor::SourceAlpha;
        d.colour.destination_rgb_blend_factor = BlendFactor::OneMinusSourceAlpha;
        d.colour.source_alpha_blend_factor = BlendFactor::One;
        d.colour.destination_alpha_blend_factor = BlendFactor::DestinationAlpha;
        // The groups differ so that each relies on what earlier ones left: group 3 passes where it
        // is farther than the stored depth, group 1 tests depth without writing it, and group 2
        // compares the stencil with the reference 2.
        d.depth_stencil.depth_compare_function = g == 3 ? CompareFunction::Greater : CompareFunction::LessEqual;
        d.depth_stencil.depth_write_enabled = g != 1;
        d.depth_stencil.stencil_enabled = true;
        d.depth_stencil.stencil.stencil_compare_function = g == 2 ? CompareFunction::GreaterEqual : CompareFunction::Always;
        // Neither operation can be repeated without effect: a second increment adds one more, and
        // inverting 3 gives 252, inverting again 3. A sample handled twice or skipped therefore
        // shows in the stencil bytes.
        d.depth_stencil.stencil.depth_stencil_pass_operation = StencilOperation::IncrementWrap;
        d.depth_stencil.stencil.depth_failure_operation = StencilOperation::Invert;
        d.stencil_reference = 2;
        d.cull = g == 0 ? metal::CullMode::Back : metal::CullMode::None;
        d.count_visibility = true;
        // One 64-bit counter per draw, so group 3 counts at byte 24.
        d.visibility_offset = 8u * g;
        pass.draws.push_back(d);
    }
    // The pool is declared before the executor that refers to it and so is destroyed after it.
    metal::WorkerPool pool(threads);
    tile::Executor executor(pool);
    Frame f;
    f.result = executor.execute(pass);
    // The targets are read after execute has returned.
    f.colour = target.colour;
    f.depth = target.depth;
    f.stencil = target.stencil;
    f.resolved = resolved.colour;
    f.visible = visible;
    return f;
}

// The single-threaded frame is the reference, and each other thread count has to reproduce it bit
// for bit, with no tolerance.
TEST(TileThreads, SameBytesAndCountsOnAnyThreadCount) {
    const Frame one = draw_scene(1);
    // The scene draws something worth comparing.
    ASSERT_GT(one.result.fragments, 5000u);
    // A draw that counted nothing would compare equal on any number of threads and prove nothing.
    for (const std::uint64_t v : one.visible) EXPECT_GT(v, 0u);
    // The 20 tiles do not divide evenly among 3 or 7 threads, so uneven shares are covered too.
    for (const unsigned threads : {2u, 3u, 4u, 7u}) {
        const Frame f = draw_scene(threads);
        EXPECT_TRUE(f.colour == one.colour) << threads << " threads";
        EXPECT_TRUE(f.resolved == one.resolved) << threads << " threads";
        EXPECT_TRUE(f.stencil == one.stencil) << threads << " threads";
        // Compares the bits of the floats, which is stricter than ==: 0.0 and -0.0 would count as
        // different. Both vectors have the same length, as the target size is fixed.
        EXPECT_EQ(std::memcmp(f.depth.data(), one.depth.data(), f.depth.size() * sizeof(float)), 0)
            << threads << " threads";
        EXPECT_EQ(f.visible, one.visible) << threads << " threads";
        EXPECT_EQ(f.result.fragments, one.result.fragments) << threads << " threads";
        EXPECT_EQ(f.result.triangles, one.result.triangles) << threads << " threads";
    }
}

// ---------------------------------------------------------------- textured pixels

namespace lib = velora::mac::shader_library;

// A vertex with a clip position, a colour (d0) and a texture coordinate (t0),
// passed on in the shader library's varying layout.
struct TexturedVertex {
    // Three groups of four floats, 48 bytes with no padding. The attribute offsets 0, 16 and 32 in
    // draw_textured depend on this order.
    float position[4];
    float colour[4];
    float uv[4];
};

// Passes position, d0 and t0 through unchanged, so the perspective comes entirely from the w
// already in the position.
void textured_vertex(const metal::VertexIn& in, metal::VertexOut& out) {
    out.position = in.attributes[0];
    const float4 d0 = in.attributes[1], t0 = in.attributes[2];
    // float4 has named components and the varyings are indexed, so the values go through arrays
    // first.
    const float d[4] = {d0.x, d0.y, d0.z, d0.w}, t[4] = {t0.x, t0.y, t0.z, t0.w};
    for (std::uint32_t k = 0; k < 4; ++k) {
        out.varyings[lib::kVaryingD0 + k] = d[k];
        out.varyings[lib::kVaryingT0 + k] = t[k];
    }
}

// Texture 0 through sampler 0 with the coordinate's gradients, times d0.
bool textured_fragment(const metal::FragmentIn& in, float4& colour) {
    // The coordinate and its gradients are read at the same slot number, so the gradients belong
    // to this coordinate and give the right level of detail.
    const std::uint32_t t = lib::kVaryingT0;
    const float4 texel = in.sample(0, 0, {in.varyings[t], in.varyings[t + 1], 0.0f, 1.0f},
                                   {in.ddx[t], in.ddx[t + 1]}, {in.ddy[t], in.ddy[t + 1]}, 0.0f);
    // d0 is read from slots 0 to 2, which ties this line to kVaryingD0 being 0. Alpha is the
    // texel's own and is not scaled.
    colour = {texel.x * in.varyings[0], texel.y * in.varyings[1], texel.z * in.varyings[2], texel.w};
    return true;
}

// A quad from the left to the right edge between rows `top` and `bottom`,
// the top four times as far away as the bottom, so the level of detail
// changes down the screen and most pixels fall between two levels.
std::vector<TexturedVertex> receding_quad(float top, float bottom, std::uint32_t W, std::uint32_t H, float z,
                                          float4 colour) {
    // at_pixel supplies the clip position for a given pixel and w; of its result just the position
    // is used, and the colour is passed on separately.
    const auto v = [&](float x, float y, float w, float u, float t) {
        const PlainVertex p = at_pixel(x, y, W, H, z, w, colour);
        return TexturedVertex{{p.position[0], p.position[1], p.position[2], p.position[3]},
                              {colour.x, colour.y, colour.z, colour.w},
                              {u, t, 0.0f, 1.0f}};
    };
    // The coordinate runs to 7 across and 11 down, so the texture repeats. For the floor, 7 * 64
    // texels over 200 pixels is 2.24 a pixel, LOD about 1.2, on each row. Down the screen the rate
    // is about 17.6 texels a pixel at the top, LOD about 4.1, and 1.1 at the bottom, where the
    // horizontal rate takes over.
    const float right = static_cast<float>(W);
    const TexturedVertex a = v(0, top, 4.0f, 0, 0), b = v(right, top, 4.0f, 7.0f, 0),
                         c = v(right, bottom, 1.0f, 7.0f, 11.0f), d = v(0, bottom, 1.0f, 0, 11.0f);
    // Two triangles sharing the diagonal from a to c. Pixels on it have to be drawn by one of them
    // only, which the exact visibility counts later confirm.
    return {a, b, c, a, c, d};
}

// A 64 x 64 texture with all seven levels, each a checker of its own two
// colours, so neighbouring levels blend to colours neither holds.
std::shared_ptr<metal::Texture> level_checker(metal::Device& device) {
    metal::TextureDescriptor t;
    t.width = t.height = 64;
    // The full chain for 64: sides 64, 32, 16, 8, 4, 2 and 1.
    t.mipmap_level_count = 7;
    auto texture = device.new_texture(t);
    for (std::uint32_t level = 0; level < 7; ++level) {
        const std::uint32_t n = texture->level_width(level);
        std::vector<std::uint8_t> rgba(std::size_t{n} * n * 4);
        for (std::uint32_t y = 0; y < n; ++y)
            for (std::uint32_t x = 0; x < n; ++x) {
                // Squares are 2 x 2 texels. On the 2 x 2 level this leaves one even square, and
                // the last test gives the 1 x 1 level the odd colour, so the two smallest levels
                // are flat but differ from each other.
                const bool odd = ((x / 2 + y / 2) & 1) != 0 || n < 2;
                std::uint8_t* p = &rgba[(std::size_t{y} * n + x) * 4];
                // The factors keep each value within a byte up to level 6: 40 * 6 = 240, 255 - 30
                // * 6 = 75, 200 - 25 * 6 = 50 and 255 - 35 * 6 = 45.
                p[0] = static_cast<std::uint8_t>(odd ? 40 * level : 255 - 30 * level);
                p[1] = static_cast<std::uint8_t>(odd ? 200 - 25 * level : 20 * level);
                p[2] = static_cast<std::uint8_t>(odd ? 90 : 255 - 35 * level);
                p[3] = 255;
            }
        texture->replace_region({{0, 0}, {n, n}}, level, 0, rgba.data(), std::size_t{n} * 4);
    }
    return texture;
}

// Installs a decoded 1.4 program body for the test's life.
class Ps14Program {
public:
    // Saves the table's entry and then decodes into it in place. The table is shared by the whole
    // program, so no other thread may use this entry while it is being replaced. at() throws for
    // an id the table does not hold.
    Ps14Program(std::uint32_t id, const std::vector<std::uint32_t>& words)
        : slot_(&velora::platform::PcShaderBlobFns_ps14.at(id)), saved_(*slot_) {
        // The decoder's position and reason are dropped; the caller learns of a failure through
        // `decoded`.
        std::uint32_t bad = 0;
        std::string reason;
        decoded = velora::platform::pc_shader::decode_blob(velora::platform::kPcPs14, words.data(),
                                                           static_cast<std::uint32_t>(words.size()), *slot_, bad,
                                                           reason);
    }
    // Puts the saved entry back on any way out of the scope, including an early return. Two
    // objects for one id have to end in reverse order, as nested scopes do, or the wrong program
    // stays installed.
    ~Ps14Program() { *slot_ = std::move(saved_); }
    // A copy would write the saved entry back a second time, possibly over a program installed
    // since.
    Ps14Program(const Ps14Program&) = delete;
    Ps14Program& operator=(const Ps14Program&) = delete;
    bool decoded = false;

private:
    // Has to stay declared before saved_: members are initialised in this order, and saved_ is
    // copied through this pointer.
    velora::platform::pc_shader::BlobProgram* slot_;
    velora::platform::pc_shader::BlobProgram saved_;
};

struct TexturedFrame {
    std::vector<std::uint8_t> colour, stencil;
    std::vector<float> depth;
    // One counter for the floor and one for the band.
    std::array<std::uint64_t, 2> visible{};
    tile::PassResult result;
};

// 200 / 32 is 6.25, so the seventh column is 8 pixels wide; 160 is exactly five rows. tiles_with
// has the 7 x 5 written out and has to follow any change here.
constexpr std::uint32_t kTexturedWidth = 200, kTexturedHeight = 160;  // 7 x 5 tiles of 32

// A receding floor through the plain textured function over the whole
// target (depth written), then a receding band through the 1.4 program
// (texld r0, t0: stage 0 with the gradients of coordinate set 0) over
// rows 10 to 150, blended over it and
// counted in the stencil. Both sample a seven-level texture through
// samplers whose mip filter is `mip`.
TexturedFrame draw_textured(unsigned threads, metal::SamplerMipFilter mip) {
    using namespace velora::test_support::shader_words;
    const std::uint32_t W = kTexturedWidth, H = kTexturedHeight;
    TexturedFrame f;
    metal::Device device(1);
    const auto texture = level_checker(device);
    metal::SamplerDescriptor sd;
    // Repeat is needed because the quads' coordinates run well past 1.
    sd.s_address_mode = sd.t_address_mode = metal::SamplerAddressMode::Repeat;
    sd.min_filter = sd.mag_filter = metal::SamplerMinMagFilter::Linear;
    sd.mip_filter = mip;
    const auto sampler = device.new_sampler_state(sd);

    // Holds entry 7 until this function returns, which is after the pass has run. The id has to
    // match the one given to the function constants below.
    const Ps14Program program(7, {op(TEX), d(kTemp, 0), s(kTex, 0)});
    EXPECT_TRUE(program.decoded);
    const auto library = device.new_library(lib::kSourceName);
    EXPECT_NE(library, nullptr);
    if (library == nullptr) return f;
    metal::FunctionConstantValues constants;
    const std::uint32_t ids[] = {7};
    // Names the installed program by its id, as a list of one, before the function is created from
    // these constants.
    lib::set_program_constants(constants, lib::kPixelProgramConstant, lib::kPixelPrograms, ids, 1);
    const auto ps14 = library->new_function(lib::kPixel14, constants);
    EXPECT_NE(ps14, nullptr);
    if (ps14 == nullptr) return f;
    lib::Uniforms uniforms{};
    for (auto& p : uniforms.program) p = {-1, -1, -1, -1};
    uniforms.fog_params.w = 1.0f;

    const auto floor = receding_quad(0, static_cast<float>(H), W, H, 0.6f, {0.9f, 0.8f, 1.0f, 1.0f});
    const auto band = receding_quad(10, 150, W, H, 0.3f, {1.0f, 1.0f, 1.0f, 0.5f});
    // The draws keep pointers to these resources, so they live outside the loop and stay in place
    // until execute has finished.
    std::array<metal::VertexResources, 2> vertex_resources{};
    metal::FragmentResources plain{}, program_resources{};
    plain.textures[0] = texture.get();
    plain.samplers[0] = sampler.get();
    // The program's samplers are bound for each stage, while the texture goes to the first 2D
    // slot, the one that stage 0 reads.
    for (std::uint32_t k = 0; k < lib::IO::stages; ++k) program_resources.samplers[lib::IO::smp + k] = sampler.get();
    program_resources.textures[lib::IO::tex2d] = texture.get();
    // Bound as a pointer to the local struct, which therefore has to remain alive and unchanged
    // during the pass.
    program_resources.buffers[lib::kUniformBuffer] = {reinterpret_cast<const std::uint8_t*>(&uniforms),
                                                      sizeof uniforms};

    TargetSet target(W, H);
    tile::Pass pass = pass_over(target);
    pass.colour_load = metal::LoadAction::Clear;
    pass.clear_colour = {0.0f, 0.0f, 0.0f, 1.0f};
    pass.depth_load = metal::LoadAction::Clear;
    pass.stencil_load = metal::LoadAction::Clear;
    // The counters are written straight into the frame that is returned, so they need no copying
    // afterwards.
    pass.visibility = reinterpret_cast<std::uint8_t*>(f.visible.data());
    pass.visibility_size = sizeof f.visible;
    // The order matters: the band blends over colours the floor has already written.
    const std::vector<TexturedVertex>* quads[] = {&floor, &band};
    for (std::size_t q = 0; q < 2; ++q) {
        tile::Draw d;
        d.vertex = textured_vertex;
        vertex_resources[q].buffers[0] = {reinterpret_cast<const std::uint8_t*>(quads[q]->data()),
                                          quads[q]->size() * sizeof(TexturedVertex)};
        d.vertex_resources = &vertex_resources[q];
        // Offsets follow TexturedVertex: position at 0, colour at 16, uv at 32, all from buffer 0
        // with the struct's size as the stride.
        d.vertex_descriptor.attributes[0] = {metal::VertexFormat::Float4, 0, 0};
        d.vertex_descriptor.attributes[1] = {metal::VertexFormat::Float4, 16, 0};
        d.vertex_descriptor.attributes[2] = {metal::VertexFormat::Float4, 32, 0};
        d.vertex_descriptor.layouts[0] = {sizeof(TexturedVertex), metal::VertexStepFunction::PerVertex, 1};
        d.varying_count = lib::kVaryingCount;
        d.viewport = {0.0f, 0.0f, static_cast<float>(W), static_cast<float>(H), 0.0f, 1.0f};
        d.scissor = {0, 0, W, H};
        d.vertex_count = static_cast<std::uint32_t>(quads[q]->size());
        d.count_visibility = true;
        d.visibility_offset = 8u * q;
        // The floor calls the function defined above and leaves the derivative mask at its
        // default; it does not blend, and it writes depth.
        if (q == 0) {
            d.fragment = textured_fragment;
            d.fragment_resources = &plain;
            d.depth_stencil.depth_compare_function = CompareFunction::LessEqual;
            d.depth_stencil.depth_write_enabled = true;
        } else {
            // The library function supplies three things that belong together: its entry point,
            // the data it was specialised with and the mask of derivatives it needs. `ps14` is
            // held until the function returns, past the execution.
            d.fragment = ps14->entry().fragment;
            d.fragment_specialised = ps14->specialised();
            d.derivative_mask = ps14->entry().derivative_mask;
            d.fragment_resources = &program_resources;
            d.colour.blending_enabled = true;
            d.colour.source_rgb_blend_factor = BlendFactor::SourceAlpha;
            d.colour.destination_rgb_blend_factor = BlendFactor::OneMinusSourceAlpha;
            count_in_stencil(d);
        }
        pass.draws.push_back(d);
    }
    metal::WorkerPool pool(threads);
    tile::Executor executor(pool);
    f.result = executor.execute(pass);
    f.colour = target.colour;
    f.depth = target.depth;
    f.stencil = target.stencil;
    return f;
}

// The tiles (32 x 32) holding at least one pixel for which `hit` is true.
template <typename Hit>
std::size_t tiles_with(Hit hit) {
    // One flag per tile, row by row: pixel (199, 159) falls in tile 4 * 7 + 6 = 34, the last.
    // `hit` receives the pixel's row-major index, which has to be multiplied by 4 to find its
    // colour bytes.
    std::vector<bool> seen(7 * 5, false);
    for (std::uint32_t y = 0; y < kTexturedHeight; ++y)
        for (std::uint32_t x = 0; x < kTexturedWidth; ++x)
            if (hit(std::size_t{y} * kTexturedWidth + x)) seen[(y / 32) * 7 + x / 32] = true;
    std::size_t n = 0;
    for (const bool s : seen) n += s ? 1 : 0;
    return n;
}

TEST(TileThreads, TrilinearAndProgramPixelsAreTheSameOnSevenThreadsAsOnOne) {
    const TexturedFrame one = draw_textured(1, metal::SamplerMipFilter::Linear);
    const std::size_t pixels = std::size_t{kTexturedWidth} * kTexturedHeight;
    // Both draws reach far across the target: the floor every tile, the
    // 1.4 program's band (its stencil count) at least twenty.
    EXPECT_EQ(one.visible[0], pixels);
    // Rows 10 to 149 are 140 full rows of 200 pixels, 28000 in all. An exact count also rules out
    // gaps and double hits along the diagonal of the quad.
    EXPECT_EQ(one.visible[1], std::uint64_t{kTexturedWidth} * 140);
    // A depth below 1 marks where the floor was drawn, and 35 is each of the 7 x 5 tiles.
    EXPECT_EQ(tiles_with([&](std::size_t i) { return one.depth[i] < 1.0f; }), 35u);
    EXPECT_GE(tiles_with([&](std::size_t i) { return one.stencil[i] != 0; }), 20u);
    // The mip filter shows: the same frame with the nearest level differs
    // on most pixels, both where the floor shows and under the band.
    const TexturedFrame nearest = draw_textured(1, metal::SamplerMipFilter::Nearest);
    // Without this check the thread comparison could pass on a scene where blending between levels
    // hardly took place.
    std::size_t differ = 0, differ_under_band = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        const bool d = std::memcmp(&one.colour[4 * i], &nearest.colour[4 * i], 4) != 0;
        differ += d ? 1 : 0;
        // The condition reads as (d and stencil not 0), so this counts differing pixels inside the
        // band.
        differ_under_band += d && one.stencil[i] != 0 ? 1 : 0;
    }
    // More than 16000 of the 32000 pixels, and below more than 14000 of the band's 28000.
    EXPECT_GT(differ, pixels / 2);
    EXPECT_GT(differ_under_band, std::size_t{kTexturedWidth} * 140 / 2);

    // The pass is built again from nothing, with the same mip filter as the reference, so the
    // thread count is the one difference.
    const TexturedFrame seven = draw_textured(7, metal::SamplerMipFilter::Linear);
    EXPECT_TRUE(seven.colour == one.colour);
    EXPECT_TRUE(seven.stencil == one.stencil);
    EXPECT_EQ(std::memcmp(seven.depth.data(), one.depth.data(), seven.depth.size() * sizeof(float)), 0);
    EXPECT_EQ(seven.visible, one.visible);
    EXPECT_EQ(seven.result.fragments, one.result.fragments);
}

// Tests the pool apart from the executor: each index runs once per call, run returns after the
// work is done, and a job's exception reaches the caller.
TEST(TileThreads, PoolRunsEveryIndexOnceAndPassesOnAnError) {
    for (const unsigned threads : {1u, 3u, 7u}) {
        metal::WorkerPool pool(threads);
        EXPECT_EQ(pool.threads(), threads);
        // Bytes, because neighbouring elements may then be written by different threads at once; a
        // vector<bool> packs its flags into shared words and would race.
        std::vector<std::uint8_t> hits(1000, 0);
        // Three runs on one pool, so that work left over from an earlier run would show as well.
        // The counts have to come to exactly 3: less is a lost index, more a repeated one.
        for (int round = 0; round < 3; ++round)
            pool.run(
                hits.size(), [](void* c, std::size_t i) { ++(*static_cast<std::vector<std::uint8_t>*>(c))[i]; },
                &hits);
        for (std::size_t i = 0; i < hits.size(); ++i) EXPECT_EQ(hits[i], 3) << i;
        // The exception may arise on a worker thread, where letting it escape would end the
        // process. The pool has to carry it over and throw it from run in the calling thread.
        EXPECT_THROW(pool.run(
                         50,
                         [](void*, std::size_t i) {
                             if (i == 17) throw std::runtime_error("job 17");
                         },
                         nullptr),
                     std::runtime_error);
        // The pool still works after a failed run.
        std::vector<std::uint8_t> again(10, 0);
        // Ten more jobs, all of which have to run, so neither the exception nor the unfinished
        // jobs of the failed call may linger.
        pool.run(again.size(), [](void* c, std::size_t i) { (*static_cast<std::vector<std::uint8_t>*>(c))[i] = 1; },
                 &again);
        for (const std::uint8_t v : again) EXPECT_EQ(v, 1);
    }
}

}  // namespace

// Committed render passes through the device's executor: drawing into a
// mip level and into a cube face, the level and slice being drawn reading
// as (0, 0, 0, 1) while the others read their texels, and passes the
// executor refuses.
#include <gtest/gtest.h>

#include "metal/tile_executor.h"

#include <cstring>
#include <memory>
#include <string>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

namespace metal = velora::metal;
using metal::float4;

// A full-target triangle from three vertex ids, no buffers.
void cover_target(const metal::VertexIn& in, metal::VertexOut& out) {
    const float x = (in.vertex_id & 1u) != 0 ? 3.0f : -1.0f;
    const float y = (in.vertex_id & 2u) != 0 ? 3.0f : -1.0f;
    out.position = {x, y, 0.5f, 1.0f};
}

// What the fragment reads: texture 0 through sampler 0 at the direction or
// coordinate and level in fragment buffer 0.
struct Probe {
    float4 coordinate;
    float lod;
};

bool read_texture(const metal::FragmentIn& in, float4& colour) {
    const metal::BufferView b = in.buffer(0);
    Probe probe;
    std::memcpy(&probe, b.bytes, sizeof probe);
    colour = in.sample_level(0, 0, probe.coordinate, probe.lod);
    return true;
}

const metal::FunctionEntry kEntries[] = {
    {"cover_target", metal::FunctionType::Vertex, cover_target, nullptr, 0, nullptr},
    {"read_texture", metal::FunctionType::Fragment, nullptr, read_texture, 0, nullptr},
};

std::shared_ptr<metal::Texture> texture_of(metal::TextureType type, std::uint32_t edge, std::uint32_t levels) {
    metal::TextureDescriptor d;
    d.texture_type = type;
    d.width = d.height = edge;
    d.mipmap_level_count = levels;
    d.usage = metal::TextureUsage::ShaderRead | metal::TextureUsage::RenderTarget;
    auto t = std::make_shared<metal::Texture>(d);
    // Level l of slice s holds the colour (16 s + l, 100 + l, 200, 255).
    for (std::uint32_t s = 0; s < t->slice_count(); ++s) {
        for (std::uint32_t l = 0; l < levels; ++l) {
            const std::uint32_t w = t->level_width(l), h = t->level_height(l);
            std::vector<std::uint8_t> bytes(std::size_t{w} * h * 4);
            for (std::size_t i = 0; i < bytes.size(); i += 4) {
                bytes[i] = static_cast<std::uint8_t>(16 * s + l);
                bytes[i + 1] = static_cast<std::uint8_t>(100 + l);
                bytes[i + 2] = 200;
                bytes[i + 3] = 255;
            }
            EXPECT_TRUE(t->replace_region({{0, 0}, {w, h}}, l, s, bytes.data(), std::size_t{w} * 4));
        }
    }
    return t;
}

// Draws the probe's colour over level `level` and slice `slice` of
// `texture`, which is also bound as texture 0.
bool draw_probe(metal::TileExecutor& executor, const std::shared_ptr<metal::Texture>& texture, std::uint32_t level,
                std::uint32_t slice, const Probe& probe, std::string& error) {
    const metal::LibrarySource source{"tile pass probes", kEntries, 2};
    const metal::Library library(source);
    metal::RenderPipelineDescriptor pd;
    pd.vertex_function = library.new_function("cover_target");
    pd.fragment_function = library.new_function("read_texture");
    pd.color_attachment.pixel_format = metal::PixelFormat::RGBA8Unorm;
    auto state = std::make_shared<metal::DrawState>();
    state->pipeline = std::make_shared<metal::RenderPipelineState>(pd);
    const std::uint32_t w = texture->level_width(level), h = texture->level_height(level);
    state->viewport = {0, 0, double(w), double(h), 0, 1};
    state->scissor = {0, 0, w, h};
    state->fragment_textures[0] = texture;
    metal::SamplerDescriptor sd;
    sd.mip_filter = metal::SamplerMipFilter::Nearest;
    state->fragment_samplers[0] = std::make_shared<metal::SamplerState>(sd);
    state->fragment_buffers[0].inline_bytes = true;
    state->fragment_buffers[0].bytes.resize(sizeof probe);
    std::memcpy(state->fragment_buffers[0].bytes.data(), &probe, sizeof probe);
    metal::RenderPass pass;
    pass.descriptor.color_attachment.texture = texture;
    pass.descriptor.color_attachment.level = level;
    pass.descriptor.color_attachment.slice = slice;
    pass.descriptor.color_attachment.load_action = metal::LoadAction::Load;
    metal::DrawCommand draw;
    draw.state = state;
    draw.vertex_count = 3;
    pass.draws.push_back(draw);
    return executor.run(pass, error);
}

std::array<std::uint8_t, 4> texel_at(const metal::Texture& t, std::uint32_t level, std::uint32_t slice) {
    std::array<std::uint8_t, 4> out{};
    EXPECT_TRUE(t.get_bytes(out.data(), 4, {{0, 0}, {1, 1}}, level, slice));
    return out;
}

TEST(TilePass, DrawingIntoAMipLevelHidesOnlyThatLevel) {
    metal::TileExecutor executor(2);
    struct Case {
        float lod;
        std::array<std::uint8_t, 4> written;
    };
    // Drawing into level 1: level 0 and 2 read their texels, level 1 reads
    // (0, 0, 0, 1).
    const std::vector<Case> cases = {{0.0f, {0, 100, 200, 255}}, {1.0f, {0, 0, 0, 255}}, {2.0f, {2, 102, 200, 255}}};
    for (const Case& c : cases) {
        auto texture = texture_of(metal::TextureType::Type2D, 8, 3);
        std::string error;
        ASSERT_TRUE(draw_probe(executor, texture, 1, 0, {{0.5f, 0.5f, 0, 1}, c.lod}, error)) << error;
        EXPECT_EQ(texel_at(*texture, 1, 0), c.written) << c.lod;
        // The other levels are untouched.
        EXPECT_EQ(texel_at(*texture, 0, 0), (std::array<std::uint8_t, 4>{0, 100, 200, 255}));
        EXPECT_EQ(texel_at(*texture, 2, 0), (std::array<std::uint8_t, 4>{2, 102, 200, 255}));
    }
}

TEST(TilePass, DrawingIntoACubeFaceHidesOnlyThatFace) {
    metal::TileExecutor executor(3);
    struct Case {
        float4 direction;
        std::array<std::uint8_t, 4> written;
    };
    // Drawing into face 3 (-y): a direction onto -y reads (0, 0, 0, 1), one
    // onto +x reads face 0, one onto -z face 5.
    const std::vector<Case> cases = {
        {{0, -1, 0, 0}, {0, 0, 0, 255}}, {{1, 0, 0, 0}, {0, 100, 200, 255}}, {{0, 0, -1, 0}, {80, 100, 200, 255}}};
    for (const Case& c : cases) {
        auto texture = texture_of(metal::TextureType::TypeCube, 4, 1);
        std::string error;
        ASSERT_TRUE(draw_probe(executor, texture, 0, 3, {c.direction, 0.0f}, error)) << error;
        EXPECT_EQ(texel_at(*texture, 0, 3), c.written);
        for (std::uint32_t face : {0u, 1u, 2u, 4u, 5u})
            EXPECT_EQ(texel_at(*texture, 0, face),
                      (std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(16 * face), 100, 200, 255}))
                << face;
    }
}

TEST(TilePass, RefusedPasses) {
    metal::TileExecutor executor(1);
    auto texture = texture_of(metal::TextureType::Type2D, 4, 1);
    std::string error;
    // A level the texture lacks.
    EXPECT_FALSE(draw_probe(executor, texture, 3, 0, {{0, 0, 0, 1}, 0}, error));
    EXPECT_FALSE(error.empty());
    // A draw without a pipeline.
    metal::RenderPass pass;
    pass.descriptor.color_attachment.texture = texture;
    metal::DrawCommand draw;
    draw.state = std::make_shared<metal::DrawState>();
    pass.draws.push_back(draw);
    error.clear();
    EXPECT_FALSE(executor.run(pass, error));
    EXPECT_EQ(error, "draw without a render pipeline");
    // A pipeline made without a vertex function (the device would refuse
    // to make one) is none either.
    metal::RenderPipelineDescriptor no_vertex;
    no_vertex.color_attachment.pixel_format = metal::PixelFormat::RGBA8Unorm;
    auto without_vertex = std::make_shared<metal::DrawState>();
    without_vertex->pipeline = std::make_shared<metal::RenderPipelineState>(no_vertex);
    pass.draws[0].state = without_vertex;
    error.clear();
    EXPECT_FALSE(executor.run(pass, error));
    EXPECT_EQ(error, "draw without a render pipeline");
}

}  // namespace

namespace {

// The left half of clip space in white: x from -1 to 0.
void left_half(const metal::VertexIn& in, metal::VertexOut& out) {
    const float xs[6] = {-1, 0, 0, -1, 0, -1};
    const float ys[6] = {-1, -1, 1, -1, 1, 1};
    out.position = {xs[in.vertex_id % 6], ys[in.vertex_id % 6], 0.5f, 1.0f};
}

bool white(const metal::FragmentIn&, float4& colour) {
    colour = {1, 1, 1, 1};
    return true;
}

const metal::FunctionEntry kHalfEntries[] = {
    {"left_half", metal::FunctionType::Vertex, left_half, nullptr, 0, nullptr},
    {"white", metal::FunctionType::Fragment, nullptr, white, 0, nullptr},
};

TEST(TilePass, MultisampledPassResolvesAndCountsIntoTheDescriptorsTargets) {
    // A 3-wide target: the half edge at x = 1.5 splits pixel 1's samples.
    metal::TextureDescriptor d;
    d.texture_type = metal::TextureType::Type2DMultisample;
    d.width = 3;
    d.height = 1;
    d.sample_count = 4;
    d.storage_mode = metal::StorageMode::Private;
    d.usage = metal::TextureUsage::RenderTarget;
    auto msaa = std::make_shared<metal::Texture>(d);
    d.pixel_format = metal::PixelFormat::Depth32Float_Stencil8;
    auto depth = std::make_shared<metal::Texture>(d);
    metal::TextureDescriptor r;
    r.width = 3;
    r.height = 1;
    r.usage = metal::TextureUsage::ShaderRead | metal::TextureUsage::RenderTarget;
    auto resolved = std::make_shared<metal::Texture>(r);

    const metal::Library library(metal::LibrarySource{"tile pass halves", kHalfEntries, 2});
    metal::RenderPipelineDescriptor pd;
    pd.vertex_function = library.new_function("left_half");
    pd.fragment_function = library.new_function("white");
    pd.color_attachment.pixel_format = metal::PixelFormat::RGBA8Unorm;
    pd.depth_attachment_pixel_format = metal::PixelFormat::Depth32Float_Stencil8;
    pd.raster_sample_count = 4;
    auto state = std::make_shared<metal::DrawState>();
    state->pipeline = std::make_shared<metal::RenderPipelineState>(pd);
    metal::DepthStencilDescriptor dd;
    dd.depth_compare_function = metal::CompareFunction::Less;
    dd.depth_write_enabled = true;
    state->depth_stencil = std::make_shared<metal::DepthStencilState>(dd);
    state->viewport = {0, 0, 3, 1, 0, 1};
    state->scissor = {0, 0, 3, 1};
    state->visibility_mode = metal::VisibilityResultMode::Counting;
    state->visibility_offset = 8;

    metal::RenderPass pass;
    auto& ca = pass.descriptor.color_attachment;
    ca.texture = msaa;
    ca.load_action = metal::LoadAction::Clear;
    ca.clear_color = {0, 0, 0, 1};
    ca.store_action = metal::StoreAction::MultisampleResolve;
    ca.resolve_texture = resolved;
    pass.descriptor.depth_attachment.texture = depth;
    pass.descriptor.depth_attachment.load_action = metal::LoadAction::Clear;
    pass.descriptor.visibility_result_buffer = std::make_shared<metal::Buffer>(16);
    metal::DrawCommand draw;
    draw.state = state;
    draw.vertex_count = 6;
    pass.draws.push_back(draw);

    metal::TileExecutor executor(2);
    std::string error;
    ASSERT_TRUE(executor.run(pass, error)) << error;
    std::array<std::uint8_t, 12> bytes{};
    ASSERT_TRUE(resolved->get_bytes(bytes.data(), 12, {{0, 0}, {3, 1}}, 0, 0));
    // Pixel 0 whole, pixel 1 samples at x 1.375 and 1.125 (two of four):
    // 510 / 4 rounds up to 128; pixel 2 none.
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[4], 128);
    EXPECT_EQ(bytes[8], 0);
    EXPECT_EQ(bytes[7], 255);  // alpha cleared to 1 everywhere
    std::uint64_t counts[2];
    std::memcpy(counts, pass.descriptor.visibility_result_buffer->contents(), 16);
    EXPECT_EQ(counts[0], 0u);
    EXPECT_EQ(counts[1], 6u);
    // Once per pixel and triangle: both halves of the quad reach pixel 0,
    // only the lower one pixel 1.
    EXPECT_EQ(executor.last_result().fragments, 3u);

    // A pipeline of another sample count is refused.
    pd.raster_sample_count = 1;
    state->pipeline = std::make_shared<metal::RenderPipelineState>(pd);
    EXPECT_FALSE(executor.run(pass, error));
}


// A pass of depth alone is drawn at the depth texture's size and counts
// what passes its test; a pass of no attachment at all draws nothing and
// counts nothing, without failing.
TEST(TilePass, APassOfDepthAloneDrawsAndOneOfNothingCountsNothing) {
    metal::TextureDescriptor d;
    d.width = 3;
    d.height = 1;
    d.pixel_format = metal::PixelFormat::Depth32Float_Stencil8;
    d.storage_mode = metal::StorageMode::Private;
    d.usage = metal::TextureUsage::RenderTarget;
    const auto depth = std::make_shared<metal::Texture>(d);
    const metal::Library library(metal::LibrarySource{"tile pass halves", kHalfEntries, 2});
    metal::RenderPipelineDescriptor pd;
    pd.vertex_function = library.new_function("left_half");
    pd.fragment_function = library.new_function("white");
    pd.depth_attachment_pixel_format = metal::PixelFormat::Depth32Float_Stencil8;
    auto state = std::make_shared<metal::DrawState>();
    state->pipeline = std::make_shared<metal::RenderPipelineState>(pd);
    state->viewport = {0, 0, 3, 1, 0, 1};
    state->scissor = {0, 0, 3, 1};
    state->visibility_mode = metal::VisibilityResultMode::Counting;
    for (const bool with_depth : {true, false}) {
        metal::RenderPass pass;
        if (with_depth) {
            pass.descriptor.depth_attachment.texture = depth;
            pass.descriptor.depth_attachment.load_action = metal::LoadAction::Clear;
        }
        pass.descriptor.visibility_result_buffer = std::make_shared<metal::Buffer>(8);
        metal::DrawCommand draw;
        draw.state = state;
        draw.vertex_count = 6;
        pass.draws.push_back(draw);
        metal::TileExecutor executor(1);
        std::string error;
        ASSERT_TRUE(executor.run(pass, error)) << with_depth << ": " << error;
        std::uint64_t count = 0;
        std::memcpy(&count, pass.descriptor.visibility_result_buffer->contents(), 8);
        // The left half of 3 x 1 holds pixel 0's centre; pixel 1's lies on
        // its right edge, which the fill rule leaves out.
        EXPECT_EQ(count, with_depth ? 1u : 0u) << with_depth;
    }
}

// Passes the executor refuses before drawing, by the part that does not
// fit: the resolve texture (missing, of depth, multisampled, or of another
// width or height than the attachment), depth and stencil textures of different
// sizes (each may also stand alone), and an indexed draw without its index
// buffer or starting past its end (at the end it draws nothing).
TEST(TilePass, RefusesAResolveDepthStencilOrIndexBufferThatDoesNotFit) {
    const auto texture = [](std::uint32_t w, std::uint32_t h, std::uint32_t samples, metal::PixelFormat format) {
        metal::TextureDescriptor d;
        d.texture_type = samples == 1 ? metal::TextureType::Type2D : metal::TextureType::Type2DMultisample;
        d.width = w;
        d.height = h;
        d.sample_count = samples;
        d.pixel_format = format;
        d.storage_mode = samples == 1 ? metal::StorageMode::Shared : metal::StorageMode::Private;
        d.usage = metal::TextureUsage::ShaderRead | metal::TextureUsage::RenderTarget;
        return std::make_shared<metal::Texture>(d);
    };
    constexpr auto kRgba = metal::PixelFormat::RGBA8Unorm;
    constexpr auto kDepth = metal::PixelFormat::Depth32Float_Stencil8;
    const auto msaa = texture(3, 1, 4, kRgba);
    const auto depth = texture(3, 1, 4, kDepth), other_depth = texture(3, 1, 4, kDepth);
    const auto wider_depth = texture(4, 1, 4, kDepth), taller_depth = texture(3, 2, 4, kDepth);
    const auto resolved = texture(3, 1, 1, kRgba);

    const metal::Library library(metal::LibrarySource{"tile pass halves", kHalfEntries, 2});
    metal::RenderPipelineDescriptor pd;
    pd.vertex_function = library.new_function("left_half");
    pd.fragment_function = library.new_function("white");
    pd.color_attachment.pixel_format = kRgba;
    pd.depth_attachment_pixel_format = kDepth;
    pd.raster_sample_count = 4;
    auto state = std::make_shared<metal::DrawState>();
    state->pipeline = std::make_shared<metal::RenderPipelineState>(pd);
    state->viewport = {0, 0, 3, 1, 0, 1};
    state->scissor = {0, 0, 3, 1};
    const auto indices = std::make_shared<metal::Buffer>(12);

    const char* const kResolve = "multisample resolve without a single-sample texture of the attachment's size";
    const char* const kApart = "render pass depth and stencil attachments differ in size";
    const char* const kIndices = "indexed draw without its index bytes";
    enum class Index { None, Missing, AtTheEnd, PastTheEnd };
    struct Case {
        const char* name;
        std::shared_ptr<metal::Texture> resolve, depth, stencil;
        Index index;
        const char* error;  // null: drawn
    };
    const Case cases[] = {
        {"a fitting pass", resolved, depth, depth, Index::None, nullptr},
        {"no resolve texture", nullptr, depth, depth, Index::None, kResolve},
        {"a depth resolve texture", texture(3, 1, 1, kDepth), depth, depth, Index::None, kResolve},
        {"a multisampled resolve texture", texture(3, 1, 4, kRgba), depth, depth, Index::None, kResolve},
        {"a wider resolve texture", texture(4, 1, 1, kRgba), depth, depth, Index::None, kResolve},
        {"a taller resolve texture", texture(3, 2, 1, kRgba), depth, depth, Index::None, kResolve},
        {"depth and stencil apart, of one size", resolved, depth, other_depth, Index::None, nullptr},
        {"a wider stencil", resolved, depth, wider_depth, Index::None, kApart},
        {"a taller stencil", resolved, depth, taller_depth, Index::None, kApart},
        {"depth alone", resolved, depth, nullptr, Index::None, nullptr},
        {"stencil alone", resolved, nullptr, wider_depth, Index::None, nullptr},
        {"an indexed draw without its index buffer", resolved, depth, depth, Index::Missing, kIndices},
        {"an indexed draw from the index buffer's end", resolved, depth, depth, Index::AtTheEnd, nullptr},
        {"an indexed draw from past the index buffer's end", resolved, depth, depth, Index::PastTheEnd, kIndices},
    };
    for (const Case& c : cases) {
        metal::RenderPass pass;
        auto& ca = pass.descriptor.color_attachment;
        ca.texture = msaa;
        ca.store_action = metal::StoreAction::MultisampleResolve;
        ca.resolve_texture = c.resolve;
        pass.descriptor.depth_attachment.texture = c.depth;
        pass.descriptor.stencil_attachment.texture = c.stencil;
        metal::DrawCommand draw;
        draw.state = state;
        draw.vertex_count = 6;
        if (c.index != Index::None) {
            draw.indexed = true;
            draw.index_count = 0;
            if (c.index != Index::Missing) draw.index_buffer = indices;
            draw.index_offset = c.index == Index::PastTheEnd ? 13 : 12;
        }
        pass.draws.push_back(draw);
        metal::TileExecutor executor(1);
        std::string error;
        EXPECT_EQ(executor.run(pass, error), c.error == nullptr) << c.name;
        EXPECT_EQ(error, c.error == nullptr ? "" : c.error) << c.name;
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

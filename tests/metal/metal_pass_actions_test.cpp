// Render pass load and store actions through a committed command buffer:
// clears of colour, depth and stencil at a level and slice, loads that keep
// what was there, the multisample resolve into another texture, and render
// passes and blits running in the order they were encoded.
#include "metal/metal_api.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::metal;

// Attribute 0 goes out unchanged, w included. The positions must therefore be in clip space
// already, and kCover gives each corner w = 1 so that the divide leaves x, y and z alone.
void position_vertex(const VertexIn& in, VertexOut& out) { out.position = in.attributes[0]; }

bool white_fragment(const FragmentIn&, float4& colour) {
    colour = {1, 1, 1, 1};
    return true;
}

// The colour in fragment bytes 0.
bool bytes_fragment(const FragmentIn& in, float4& colour) {
    const BufferView b = in.buffer(0);
    // The caller chooses how many bytes it binds, so the length is checked before 16 of them are
    // copied out. With fewer, no colour is written and the function returns false.
    if (b.length < sizeof colour) return false;
    std::memcpy(&colour, b.bytes, sizeof colour);
    return true;
}

// AFailingPassStopsTheBuffer looks for this text in the command buffer's error, so the two strings
// have to change together.
bool refusing_fragment(const FragmentIn&, float4&) { throw std::runtime_error("no shading hook for stage 3"); }

// The names are what position_pipeline asks the library for. A vertex entry fills the first
// function slot and a fragment entry the second, with the other left null. The table stands before
// kSource because objects in one source file are initialised in order of definition.
const FunctionEntry kEntries[] = {
    {"position_vertex", FunctionType::Vertex, position_vertex, nullptr, 0, nullptr},
    {"white_fragment", FunctionType::Fragment, nullptr, white_fragment, 0, nullptr},
    {"bytes_fragment", FunctionType::Fragment, nullptr, bytes_fragment, 0, nullptr},
    {"refusing_fragment", FunctionType::Fragment, nullptr, refusing_fragment, 0, nullptr},
};
// Runs during static initialisation, so the source is registered under its name before a test body
// asks new_library for it.
const LibrarySourceRegistration kSource({"pass_actions_test_source", kEntries, std::size(kEntries)});

// Sets no pixel format or storage mode, so both stay at the descriptor's defaults. For a cube,
// `size` is the edge of a face, and the callers address the six faces as slices 0 to 5.
std::shared_ptr<Texture> target(Device& device, TextureType type, std::uint32_t size, std::uint32_t levels,
                                std::uint32_t samples = 1) {
    TextureDescriptor d;
    d.texture_type = type;
    d.width = d.height = size;
    d.mipmap_level_count = levels;
    d.sample_count = samples;
    d.usage = TextureUsage::ShaderRead | TextureUsage::RenderTarget;
    return device.new_texture(d);
}

// One combined format holds both depth and stencil, which lets the tests attach the same texture
// to both attachments. The sample count picks the texture type as well, so the two cannot
// disagree.
std::shared_ptr<Texture> depth_target(Device& device, std::uint32_t size, std::uint32_t samples = 1) {
    TextureDescriptor d;
    d.texture_type = samples == 1 ? TextureType::Type2D : TextureType::Type2DMultisample;
    d.pixel_format = PixelFormat::Depth32Float_Stencil8;
    d.width = d.height = size;
    d.sample_count = samples;
    d.storage_mode = StorageMode::Private;
    d.usage = TextureUsage::RenderTarget;
    return device.new_texture(d);
}

// Every byte of a level and slice, samples included.
std::vector<std::uint8_t> bytes_of(const Texture& t, std::uint32_t level, std::uint32_t slice) {
    const TexturePlane p = t.plane(level, slice);
    // Takes rows as tightly packed at four bytes a sample: a 4x4 plane with 4 samples gives 4 * 4
    // * 4 * 4 = 256 bytes. The result is a copy, so it can be held across a pass and compared
    // afterwards.
    return {p.rgba, p.rgba + std::size_t{p.width} * p.height * p.samples * 4};
}

// For a multisample texture `pixels` counts samples: 4x4 with 4 samples is repeated(64, ...),
// which matches the 256 bytes from bytes_of.
std::vector<std::uint8_t> repeated(std::size_t pixels, std::vector<std::uint8_t> pixel) {
    std::vector<std::uint8_t> v;
    for (std::size_t i = 0; i < pixels; ++i) v.insert(v.end(), pixel.begin(), pixel.end());
    return v;
}

// One triangle over the whole target.
constexpr float kCover[12] = {-1, -1, 0.5f, 1, -1, 3, 0.5f, 1, 3, -1, 0.5f, 1};

// Float4 positions straight from vertex bytes, shaded by `fragment`, into
// an RGBA8 target.
RenderPipelineDescriptor position_pipeline(Device& device, std::string_view fragment) {
    const auto library = device.new_library("pass_actions_test_source");
    RenderPipelineDescriptor pd;
    pd.vertex_function = library->new_function("position_vertex");
    pd.fragment_function = library->new_function(fragment);
    pd.color_attachment.pixel_format = PixelFormat::RGBA8Unorm;
    pd.vertex_descriptor.attributes[0] = {VertexFormat::Float4, 0, 0};
    // One vertex is four floats, so the stride is 16 bytes and the 48 bytes of kCover make three
    // vertices.
    pd.vertex_descriptor.layouts[0] = {16, VertexStepFunction::PerVertex, 1};
    return pd;
}

// Encodes a pass without draws, so that whatever changes in the attachments comes from the load
// and store actions alone. The ASSERT macros return from this helper only; the calling test still
// goes on to its own comparisons.
void run(Device& device, const RenderPassDescriptor& d) {
    const auto buffer = device.new_command_queue()->command_buffer();
    auto encoder = buffer->render_command_encoder(d);
    ASSERT_NE(encoder, nullptr);
    encoder->end_encoding();
    buffer->commit();
    // The status is read straight after commit with no wait, so the tests count on commit having
    // finished the work when it returns. The message after << is evaluated only on failure, so
    // error() is not dereferenced for a completed buffer.
    ASSERT_EQ(buffer->status(), CommandBufferStatus::Completed) << buffer->error()->description;
}

TEST(PassActions, ColourClearsAreRoundedAndClamped) {
    struct Case {
        ClearColor clear;
        std::vector<std::uint8_t> pixel;
    };
    // Each channel is clamped to 0..1, scaled by 255 and rounded to nearest: 0.25 gives 63.75 and
    // so 64, 0.999 gives 254.745 and so 255, while 2.0 becomes 255 and -1.0 becomes 0.
    const Case cases[] = {
        {{1.0, 0.0, 0.0, 128.0 / 255.0}, {255, 0, 0, 128}},
        {{0.5, 0.25, 1.0 / 255.0, 1.0}, {128, 64, 1, 255}},  // 127.5 rounds away from zero
        {{2.0, -1.0, 0.999, 0.0}, {255, 0, 255, 0}},
    };
    Device device(2);
    for (const Case& c : cases) {
        // A new texture for each case, so a clear that did nothing cannot pass on the colour left
        // by the case before.
        const auto t = target(device, TextureType::Type2D, 4, 1);
        RenderPassDescriptor d;
        d.color_attachment.texture = t;
        d.color_attachment.load_action = LoadAction::Clear;
        d.color_attachment.clear_color = c.clear;
        run(device, d);
        EXPECT_EQ(bytes_of(*t, 0, 0), repeated(16, c.pixel)) << c.clear.red << " " << c.clear.green;
    }
}

TEST(PassActions, AClearTouchesOnlyItsLevelAndSlice) {
    Device device(3);
    const auto cube = target(device, TextureType::TypeCube, 8, 3);
    for (std::uint32_t slice = 0; slice < 6; ++slice) {
        for (std::uint32_t level = 0; level < 3; ++level) {
            const TexturePlane p = cube->plane(level, slice);
            // The fill value differs for each of the 18 planes, from 0 for slice 0 level 0 to 17
            // for slice 5 level 2. A clear that lands on the wrong plane, or on more than one,
            // therefore shows up, and the failing plane is named.
            std::fill(p.rgba, p.rgba + std::size_t{p.width} * p.height * 4, static_cast<std::uint8_t>(slice * 3 + level));
        }
    }
    RenderPassDescriptor d;
    d.color_attachment.texture = cube;
    d.color_attachment.level = 1;
    d.color_attachment.slice = 4;
    d.color_attachment.load_action = LoadAction::Clear;
    d.color_attachment.clear_color = {0, 1, 0, 1};
    run(device, d);
    for (std::uint32_t slice = 0; slice < 6; ++slice) {
        for (std::uint32_t level = 0; level < 3; ++level) {
            // The levels of the 8x8 faces are 8x8, 4x4 and 2x2, so the expected size has to follow
            // the level: 64, 16 or 4 pixels.
            const std::size_t pixels = std::size_t{cube->level_width(level)} * cube->level_height(level);
            const auto want = slice == 4 && level == 1
                                  ? repeated(pixels, {0, 255, 0, 255})
                                  : std::vector<std::uint8_t>(pixels * 4, static_cast<std::uint8_t>(slice * 3 + level));
            EXPECT_EQ(bytes_of(*cube, level, slice), want) << "slice " << slice << " level " << level;
        }
    }
}

TEST(PassActions, LoadAndDontCareKeepWhatWasThere) {
    Device device(1);
    // Metal leaves the contents undefined after DontCare. Here it is held to the same result as
    // Load, so an implementation that scribbles over the attachment would fail.
    for (LoadAction load : {LoadAction::Load, LoadAction::DontCare}) {
        const auto t = target(device, TextureType::Type2D, 4, 1);
        const auto z = depth_target(device, 4);
        // Both planes point into the textures' own storage. The test writes the starting contents
        // through them, and reads depth and stencil back through q after the pass.
        const TexturePlane p = t->plane(0, 0), q = z->plane(0, 0);
        for (int i = 0; i < 16; ++i) {
            for (int c = 0; c < 4; ++c) p.rgba[i * 4 + c] = static_cast<std::uint8_t>(i * 4 + c);
            // Steps of 1/16 are exact in a float, so the depths 0 to 0.9375 can be compared with
            // == after the pass.
            q.depth[i] = 0.0625f * static_cast<float>(i);
            q.stencil[i] = static_cast<std::uint8_t>(200 + i);
        }
        const auto colour_before = bytes_of(*t, 0, 0);
        // Copies, because q still points at the live storage; comparing that with itself later
        // would prove nothing.
        const std::vector<float> depth_before(q.depth, q.depth + 16);
        const std::vector<std::uint8_t> stencil_before(q.stencil, q.stencil + 16);
        RenderPassDescriptor d;
        d.color_attachment.texture = t;
        d.color_attachment.load_action = load;
        d.depth_attachment.texture = z;
        d.depth_attachment.load_action = load;
        d.stencil_attachment.texture = z;
        d.stencil_attachment.load_action = load;
        run(device, d);
        EXPECT_EQ(bytes_of(*t, 0, 0), colour_before);
        EXPECT_EQ(std::vector<float>(q.depth, q.depth + 16), depth_before);
        EXPECT_EQ(std::vector<std::uint8_t>(q.stencil, q.stencil + 16), stencil_before);
    }
}

TEST(PassActions, DepthAndStencilClearApart) {
    struct Case {
        LoadAction depth, stencil;
        double clear_depth;
        std::uint32_t clear_stencil;
        float want_depth;
        std::uint8_t want_stencil;
    };
    // The loaded aspect is given a clear value too, which must be ignored: the second case keeps
    // stencil 99 despite the 7, and the third keeps depth 0.5 despite the 0.0. In the third, 0x1FF
    // is 511, and its low byte is 0xFF.
    const Case cases[] = {
        {LoadAction::Clear, LoadAction::Clear, 0.25, 7, 0.25f, 7},
        {LoadAction::Clear, LoadAction::Load, 1.0, 7, 1.0f, 99},
        {LoadAction::Load, LoadAction::Clear, 0.0, 0x1FF, 0.5f, 0xFF},  // the low 8 bits
    };
    Device device(2);
    for (const Case& c : cases) {
        // The colour target has 4 samples to match the depth texture, as Metal wants one sample
        // count across a pass. Its contents are not checked.
        const auto colour = target(device, TextureType::Type2DMultisample, 4, 1, 4);
        const auto z = depth_target(device, 4, 4);
        const TexturePlane q = z->plane(0, 0);
        // 4x4 pixels with 4 samples make 64 values. The starting 0.5 and 99 differ from the values
        // that the cases clear to, so a kept value and a cleared one cannot be confused.
        std::fill(q.depth, q.depth + 64, 0.5f);
        std::fill(q.stencil, q.stencil + 64, std::uint8_t{99});
        RenderPassDescriptor d;
        d.color_attachment.texture = colour;
        d.depth_attachment.texture = z;
        d.depth_attachment.load_action = c.depth;
        d.depth_attachment.clear_depth = c.clear_depth;
        d.stencil_attachment.texture = z;
        d.stencil_attachment.load_action = c.stencil;
        d.stencil_attachment.clear_stencil = c.clear_stencil;
        run(device, d);
        EXPECT_EQ(std::vector<float>(q.depth, q.depth + 64), std::vector<float>(64, c.want_depth));
        EXPECT_EQ(std::vector<std::uint8_t>(q.stencil, q.stencil + 64), std::vector<std::uint8_t>(64, c.want_stencil));
    }
}

TEST(PassActions, MultisampleClearAndResolve) {
    Device device(2);
    const auto samples = target(device, TextureType::Type2DMultisample, 4, 1, 4);
    const auto resolved = target(device, TextureType::TypeCube, 8, 2);
    RenderPassDescriptor d;
    d.color_attachment.texture = samples;
    d.color_attachment.load_action = LoadAction::Clear;
    d.color_attachment.clear_color = {0.2, 0.4, 0.6, 0.8};
    d.color_attachment.store_action = StoreAction::MultisampleResolve;
    d.color_attachment.resolve_texture = resolved;
    // Level 1 of the 8x8 cube face is 4x4, the size of the multisample source.
    d.color_attachment.resolve_level = 1;
    d.color_attachment.resolve_slice = 2;
    run(device, d);
    // The samples are expected to keep the clear colour even though the store action only asks for
    // a resolve. 0.2, 0.4, 0.6 and 0.8 times 255 are 51, 102, 153 and 204, and since all samples
    // agree, their average is the same colour.
    EXPECT_EQ(bytes_of(*samples, 0, 0), repeated(64, {51, 102, 153, 204}));
    EXPECT_EQ(bytes_of(*resolved, 1, 2), repeated(16, {51, 102, 153, 204}));
    // The neighbouring slice and the other level must stay untouched. Both checks rely on a new
    // texture starting out as zeros.
    EXPECT_EQ(bytes_of(*resolved, 1, 1), std::vector<std::uint8_t>(64, 0));
    EXPECT_EQ(bytes_of(*resolved, 0, 2), std::vector<std::uint8_t>(256, 0));
}

TEST(PassActions, PassesAndBlitsRunInEncodingOrder) {
    Device device(2);
    const auto t = target(device, TextureType::Type2D, 4, 1);
    const auto first = target(device, TextureType::Type2D, 4, 1);
    const auto second = target(device, TextureType::Type2D, 4, 1);
    const RenderPipelineDescriptor pd = position_pipeline(device, "white_fragment");
    Error e;
    const auto pipeline = device.new_render_pipeline_state(pd, &e);
    ASSERT_NE(pipeline, nullptr) << e.description;

    const auto buffer = device.new_command_queue()->command_buffer();
    // Each pass writes the same texture t, so what a blit copies out depends on when it runs. The
    // encoder is ended before the lambda returns, since a Metal command buffer takes one open
    // encoder at a time.
    auto clear_to = [&](ClearColor colour, bool draw) {
        RenderPassDescriptor d;
        d.color_attachment.texture = t;
        d.color_attachment.load_action = LoadAction::Clear;
        d.color_attachment.clear_color = colour;
        auto encoder = buffer->render_command_encoder(d);
        ASSERT_NE(encoder, nullptr);
        if (draw) {
            encoder->set_render_pipeline_state(pipeline);
            // The corners (-1,-1), (-1,3) and (3,-1) put the long edge on x + y = 2. It only
            // touches the corner (1,1) of the -1..1 square, so one triangle covers the whole
            // target.
            encoder->set_vertex_bytes(kCover, sizeof kCover, 0);
            encoder->draw_primitives(PrimitiveType::Triangle, 0, 3);
        }
        encoder->end_encoding();
    };
    auto copy_to = [&](std::shared_ptr<Texture> to) {
        auto blit = buffer->blit_command_encoder();
        ASSERT_NE(blit, nullptr);
        blit->copy_from_texture(t, to);
        blit->end_encoding();
    };
    clear_to({1, 0, 0, 1}, false);
    copy_to(first);
    clear_to({0, 1, 0, 1}, true);  // the clear comes before the pass's draws
    copy_to(second);
    clear_to({0, 0, 1, 1}, false);
    buffer->commit();
    ASSERT_EQ(buffer->status(), CommandBufferStatus::Completed) << buffer->error()->description;
    // Had the blits run after the last clear, both copies would be blue. Green in `second` would
    // mean that the draw was lost or ran before its clear.
    EXPECT_EQ(bytes_of(*first, 0, 0), repeated(16, {255, 0, 0, 255}));
    EXPECT_EQ(bytes_of(*second, 0, 0), repeated(16, {255, 255, 255, 255}));
    EXPECT_EQ(bytes_of(*t, 0, 0), repeated(16, {0, 0, 255, 255}));
}

// A pass that fails while it runs fails its command buffer with the
// reason, and the commands after it do not run.
TEST(PassActions, AFailingPassStopsTheBuffer) {
    Device device(2);
    const auto t = target(device, TextureType::Type2D, 4, 1);
    const auto after = target(device, TextureType::Type2D, 4, 1);
    const RenderPipelineDescriptor pd = position_pipeline(device, "refusing_fragment");
    const auto pipeline = device.new_render_pipeline_state(pd);
    ASSERT_NE(pipeline, nullptr);

    const auto buffer = device.new_command_queue()->command_buffer();
    RenderPassDescriptor d;
    d.color_attachment.texture = t;
    auto e = buffer->render_command_encoder(d);
    e->set_render_pipeline_state(pipeline);
    e->set_vertex_bytes(kCover, sizeof kCover, 0);
    e->draw_primitives(PrimitiveType::Triangle, 0, 3);
    e->end_encoding();
    RenderPassDescriptor later;
    later.color_attachment.texture = after;
    later.color_attachment.load_action = LoadAction::Clear;
    later.color_attachment.clear_color = {1, 1, 1, 1};
    // Encoding this pass still works, because the failing fragment function does not run until the
    // buffer is committed.
    buffer->render_command_encoder(later)->end_encoding();
    buffer->commit();
    // The exception thrown in the fragment function must not escape from commit; it has to arrive
    // here as a status and an error.
    EXPECT_EQ(buffer->status(), CommandBufferStatus::Error);
    ASSERT_NE(buffer->error(), nullptr);
    EXPECT_NE(buffer->error()->description.find("no shading hook for stage 3"), std::string::npos)
        << buffer->error()->description;
    // Still the zeros of a new texture: had the later pass run, its white clear would have left 64
    // bytes of 255.
    EXPECT_EQ(bytes_of(*after, 0, 0), std::vector<std::uint8_t>(64, 0));
}

// Each draw keeps the state it was recorded with: changes after it, to
// the pipeline, the bytes, the scissor or the vertices, reach only later
// draws.
TEST(RecordedState, ChangesAfterADrawReachOnlyLaterDraws) {
    Device device(2);
    const auto t = target(device, TextureType::Type2D, 8, 1);
    const auto white = device.new_render_pipeline_state(position_pipeline(device, "white_fragment"));
    const auto from_bytes = device.new_render_pipeline_state(position_pipeline(device, "bytes_fragment"));
    ASSERT_NE(white, nullptr);
    ASSERT_NE(from_bytes, nullptr);
    // If these vertices reached an earlier draw, its triangle would have no area and its pixels
    // would keep what was below.
    const float nothing[12] = {};  // three vertices at one point
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};

    const auto buffer = device.new_command_queue()->command_buffer();
    RenderPassDescriptor d;
    d.color_attachment.texture = t;
    d.color_attachment.load_action = LoadAction::Clear;
    auto e = buffer->render_command_encoder(d);
    ASSERT_NE(e, nullptr);
    // 1: white over everything.
    e->set_render_pipeline_state(white);
    e->set_vertex_bytes(kCover, sizeof kCover, 0);
    e->draw_primitives(PrimitiveType::Triangle, 0, 3);
    // 2: red in the left half (columns 0 to 3).
    e->set_render_pipeline_state(from_bytes);
    e->set_fragment_bytes(red, sizeof red, 0);
    // The rectangle is x, y, width, height, with y counted downwards from the top row.
    e->set_scissor_rect({0, 0, 4, 8});
    e->draw_primitives(PrimitiveType::Triangle, 0, 3);
    // 3: blue in the top-left quarter.
    e->set_fragment_bytes(blue, sizeof blue, 0);
    e->set_scissor_rect({0, 0, 4, 4});
    // Sets neither pipeline nor vertices: state carries over between draws of one encoder, so this
    // one still uses from_bytes and kCover.
    e->draw_primitives(PrimitiveType::Triangle, 0, 3);
    // Changes no draw follows.
    e->set_vertex_bytes(nothing, sizeof nothing, 0);
    // Red again after the blue draw: if draws read the latest bytes instead of their own, the
    // top-left quarter would come out red.
    e->set_fragment_bytes(red, sizeof red, 0);
    e->set_scissor_rect({0, 0, 1, 1});
    e->end_encoding();
    buffer->commit();
    ASSERT_EQ(buffer->status(), CommandBufferStatus::Completed) << buffer->error()->description;

    const auto bytes = bytes_of(*t, 0, 0);
    for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t x = 0; x < 8; ++x) {
            std::vector<std::uint8_t> want = {255, 255, 255, 255};
            // The draws overlap and the later one wins: pixel (2,1) is blue, (2,6) red and (5,1)
            // white.
            if (x < 4) want = y < 4 ? std::vector<std::uint8_t>{0, 0, 255, 255} : std::vector<std::uint8_t>{255, 0, 0, 255};
            // Byte offset of the pixel in tightly packed rows of 8: x = 3, y = 5 is at (5 * 8 + 3)
            // * 4 = 172.
            const std::size_t at = (std::size_t{y} * 8 + x) * 4;
            EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + at, bytes.begin() + at + 4), want) << x << "," << y;
        }
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

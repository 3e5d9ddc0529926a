// Command buffers: blits in encoding order, status, error descriptions and
// times; what recording refuses (passes whose attachments do not fit,
// encoder calls out of range, draws without what they need) and how the
// refusal reaches the commit.
#include "metal/metal_api.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace velora::metal;

// Hands attribute 0 on as the position with no transform, so a pipeline using it needs a vertex
// descriptor that supplies attribute 0. pipeline() sets that up, and the cases about reading
// beyond a vertex buffer depend on this one attribute.
void copy_vertex(const VertexIn& in, VertexOut& out) { out.position = in.attributes[0]; }

// Ignores its input and writes opaque white. No test here reads a rendered pixel back, so the
// function matters for building a complete pipeline and not for its colour.
bool white_fragment(const FragmentIn&, float4& colour) {
    colour = {1, 1, 1, 1};
    return true;
}

// Each entry fills the function slot of its own stage and leaves the other stage's slot null. The
// names are the strings that pipeline() passes to new_function(), so a rename has to be made in
// both places.
const FunctionEntry kEntries[] = {
    {"copy_vertex", FunctionType::Vertex, copy_vertex, nullptr, 0, nullptr},
    {"white_fragment", FunctionType::Fragment, nullptr, white_fragment, 0, nullptr},
};
// Registers the functions under the name that pipeline() later gives to new_library(); the two
// strings must stay equal. Being a namespace-scope object, it is set up outside any test, and the
// static array it refers to lives as long as the program.
const LibrarySourceRegistration kSource({"commands_test_source", kEntries, std::size(kEntries)});

// Pixel format and texture type stay at the descriptor's defaults. fill() and read() count on four
// bytes per texel, and pipeline() names RGBA8Unorm to match passes on these textures, so a change
// of default would reach all three.
std::shared_ptr<Texture> rgba(Device& device, std::uint32_t w, std::uint32_t h, std::uint32_t levels = 1,
                              std::uint32_t usage = TextureUsage::ShaderRead | TextureUsage::RenderTarget) {
    TextureDescriptor d;
    d.width = w;
    d.height = h;
    d.mipmap_level_count = levels;
    d.usage = usage;
    return device.new_texture(d);
}

// One combined format serves both depth and stencil, so the same texture can be bound to both
// attachments. The texture type has to follow the sample count: 1 gives a plain 2D texture,
// anything else a multisample one.
std::shared_ptr<Texture> depth(Device& device, std::uint32_t w, std::uint32_t h, std::uint32_t samples = 1) {
    TextureDescriptor d;
    d.pixel_format = PixelFormat::Depth32Float_Stencil8;
    d.texture_type = samples == 1 ? TextureType::Type2D : TextureType::Type2DMultisample;
    d.sample_count = samples;
    d.width = w;
    d.height = h;
    d.storage_mode = StorageMode::Private;
    d.usage = TextureUsage::RenderTarget;
    return device.new_texture(d);
}

// Leaves the pixel format at the same default as rgba(), so a resolve from one of these into an
// rgba() texture agrees in format and a case can vary just the size, level, slice or sample count.
std::shared_ptr<Texture> msaa(Device& device, std::uint32_t w, std::uint32_t h, std::uint32_t samples) {
    TextureDescriptor d;
    d.texture_type = TextureType::Type2DMultisample;
    d.sample_count = samples;
    d.width = w;
    d.height = h;
    d.storage_mode = StorageMode::Private;
    d.usage = TextureUsage::RenderTarget;
    return device.new_texture(d);
}

// Writes bytes that count up from the seed and wrap at 256: seed 100 on a 4 x 4 level gives 100 to
// 163. Neighbouring texels therefore differ in every channel, and a copy that lands one texel off
// shows up. An 8 x 8 level is 256 bytes, the largest that holds no repeated value.
void fill(Texture& t, std::uint32_t level, std::uint32_t slice, std::uint8_t seed) {
    const std::uint32_t w = t.level_width(level), h = t.level_height(level);
    std::vector<std::uint8_t> bytes(std::size_t{w} * h * 4);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(seed + i);
    // A failed ASSERT returns from fill() alone; the calling test is marked as failed but carries
    // on. GoogleTest allows ASSERT only in functions returning void, which is why this helper
    // returns nothing.
    ASSERT_TRUE(t.replace_region({{0, 0}, {w, h}}, level, slice, bytes.data(), w * 4));
}

// Returns the level tightly packed, so texel (x, y) starts at byte (y * width + x) * 4, the
// formula the tests index with. EXPECT is used because a function that returns a value cannot hold
// an ASSERT.
std::vector<std::uint8_t> read(const Texture& t, std::uint32_t level = 0, std::uint32_t slice = 0) {
    const std::uint32_t w = t.level_width(level), h = t.level_height(level);
    std::vector<std::uint8_t> bytes(std::size_t{w} * h * 4);
    EXPECT_TRUE(t.get_bytes(bytes.data(), w * 4, {{0, 0}, {w, h}}, level, slice));
    return bytes;
}

// ---- blits, order and status ----

TEST(CommandBuffers, BlitsRunInEncodingOrder) {
    Device device(2);
    const auto a = rgba(device, 4, 4), b = rgba(device, 4, 4), c = rgba(device, 4, 4);
    // The two seeds make a and b differ. If the second copy ran before the first, c would end up
    // with the bytes from 100 on instead of those from 1 on, so the final comparison proves the
    // order.
    fill(*a, 0, 0, 1);
    fill(*b, 0, 0, 100);
    const auto want = read(*a);
    const auto queue = device.new_command_queue();
    const auto buffer = queue->command_buffer();
    EXPECT_EQ(buffer->status(), CommandBufferStatus::NotEnqueued);
    // A start time of zero means that the buffer has not run; the check after completion expects
    // it to have become positive.
    EXPECT_EQ(buffer->gpu_start_time(), 0.0);
    // a -> b in one encoder, then b -> c in a second: c must hold a.
    auto first = buffer->blit_command_encoder();
    ASSERT_NE(first, nullptr);
    first->copy_from_texture(a, b);
    // The first encoder must end before the second is asked for, since a buffer refuses a new
    // encoder while another is open (see SecondEncoderWhileOpen).
    first->end_encoding();
    auto second = buffer->blit_command_encoder();
    ASSERT_NE(second, nullptr);
    second->copy_from_texture(b, c);
    second->end_encoding();
    // 64 is 4 x 4 texels of 4 bytes. The comparison also relies on a new texture starting out as
    // zeros, as do the later checks for untouched texels.
    EXPECT_EQ(read(*c), std::vector<std::uint8_t>(64, 0)) << "nothing runs before the commit";
    buffer->commit();
    buffer->wait_until_completed();
    EXPECT_EQ(buffer->status(), CommandBufferStatus::Completed);
    EXPECT_EQ(buffer->error(), nullptr);
    EXPECT_GT(buffer->gpu_start_time(), 0.0);
    // Equal times are accepted, because work this small may begin and end within one step of the
    // clock.
    EXPECT_GE(buffer->gpu_end_time(), buffer->gpu_start_time());
    // b must have lost its own pattern as well: this tells a real chain of copies from one that
    // took c straight from a.
    EXPECT_EQ(read(*b), want);
    EXPECT_EQ(read(*c), want);
}

// Copies between textures of different kinds, levels and slices, then checks every texel of the
// two destination levels, so that both a wrong place and a stray write are caught.
TEST(CommandBuffers, RegionCopiesBetweenLevelsAndSlices) {
    Device device(1);
    TextureDescriptor d;
    d.texture_type = TextureType::TypeCube;
    d.width = d.height = 4;
    d.mipmap_level_count = 2;
    const auto cube = device.new_texture(d);
    const auto flat = rgba(device, 8, 8, 2);
    // Mind the argument order: fill(), read() and replace_region() take the level before the
    // slice, while copy_from_texture() takes the slice before the level. This call's (1, 4) and
    // the blit's (4, 1) name the same face level.
    fill(*cube, 1, 4, 7);  // face 4, level 1 (2 x 2)
    // 2 x 2 texels make 16 bytes, holding 7 to 22. They are read before the copies because the
    // second copy writes into this same cube.
    const auto source = read(*cube, 1, 4);
    const auto buffer = device.new_command_queue()->command_buffer();
    auto blit = buffer->blit_command_encoder();
    // The 2 x 2 face level into level 1 of the flat texture (4 x 4) at (1, 2).
    blit->copy_from_texture(cube, 4, 1, {0, 0}, {2, 2}, flat, 0, 1, {1, 2});
    // And its right column onto face 0, level 0, at (3, 0).
    blit->copy_from_texture(cube, 4, 1, {1, 0}, {1, 2}, cube, 0, 0, {3, 0});
    blit->end_encoding();
    buffer->commit();
    // The status is read straight after commit() without waiting, so the test counts on the work
    // being done when commit() returns on this device. The description is evaluated only when the
    // assertion fails, so the null error of a successful buffer is not dereferenced.
    ASSERT_EQ(buffer->status(), CommandBufferStatus::Completed) << buffer->error()->description;
    const auto level = read(*flat, 1);
    for (std::uint32_t y = 0; y < 4; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) {
            // The copied square covers columns 1 and 2 and rows 2 and 3. Texel (2, 3) should hold
            // source texel (1, 1), that is bytes 12 to 15 with the values 19 to 22; everything
            // outside stays 0.
            const bool inside = x >= 1 && x <= 2 && y >= 2;
            for (int ch = 0; ch < 4; ++ch) {
                const std::uint8_t want = inside ? source[((y - 2) * 2 + (x - 1)) * 4 + ch] : 0;
                EXPECT_EQ(level[(y * 4 + x) * 4 + ch], want) << x << "," << y;
            }
        }
    }
    const auto face = read(*cube, 0, 0);
    for (std::uint32_t y = 0; y < 4; ++y) {
        for (int ch = 0; ch < 4; ++ch) {
            // Column 1 of the source starts at byte 4 in row 0 and at byte 12 in row 1. The copy
            // was two rows high, so rows 2 and 3 of the face keep their zeros.
            const std::uint8_t want = y < 2 ? source[(y * 2 + 1) * 4 + ch] : 0;
            EXPECT_EQ(face[(y * 4 + 3) * 4 + ch], want) << "row " << y;
            // Column 2 lies just left of the destination. It would be non-zero if the copy had
            // taken both source columns or started one texel too early.
            EXPECT_EQ(face[(y * 4 + 2) * 4 + ch], 0) << "row " << y;
        }
    }
    // 8 x 8 texels of 4 bytes make 256. A copy that mixed up level and slice, or ignored the
    // level, would leave its mark here.
    EXPECT_EQ(read(*flat, 0), std::vector<std::uint8_t>(256, 0)) << "level 0 untouched";
}

// What a recording accepts at its bounds: no buffer at any offset, no
// bytes of no length, and a buffer bound at its very end.
TEST(CommandBuffers, ABufferAtItsEndNoBufferAndNoBytesAreAccepted) {
    Device device(1);
    const auto buffer = device.new_command_queue()->command_buffer();
    RenderPassDescriptor d;
    d.color_attachment.texture = rgba(device, 8, 8);
    d.color_attachment.load_action = LoadAction::Load;
    auto e = buffer->render_command_encoder(d);
    ASSERT_NE(e, nullptr);
    // Nothing is drawn in this pass, so no binding is read and only the setters' own checks are at
    // work. With a null buffer the offset of 100 has nothing to exceed.
    e->set_vertex_buffer(nullptr, 100, 1);
    e->set_vertex_bytes(nullptr, 0, 2);
    // Offset 16 equals the size of the buffer and is still accepted; VertexBufferOffsetBeyond
    // shows 17 refused on a buffer of the same size.
    e->set_vertex_buffer(device.new_buffer(16), 16, 3);
    e->set_fragment_buffer(nullptr, 100, 1);
    e->set_fragment_bytes(nullptr, 0, 2);
    // Slot 3 is also the highest fragment buffer index, as FragmentBufferFour shows by being
    // refused at 4, so this call sits on two limits at once.
    e->set_fragment_buffer(device.new_buffer(16), 16, 3);
    e->end_encoding();
    buffer->commit();
    EXPECT_EQ(buffer->status(), CommandBufferStatus::Completed);
    EXPECT_EQ(buffer->error(), nullptr);
}

// Checks that a region copy of a multisample depth and stencil texture moves all samples of a
// texel together, and both planes. The contents are written and read through plane() pointers
// instead of fill() and read(), which assume four colour bytes per texel.
TEST(CommandBuffers, DepthAndSamplesCopyWithTheirTexels) {
    Device device(1);
    const auto a = depth(device, 2, 2, 4), b = depth(device, 2, 2, 4);
    const TexturePlane p = a->plane(0, 0);
    // 2 x 2 texels of 4 samples give 16 entries, each with its own value: depth runs from 0 to
    // 0.9375 and stencil from 0 to 45. Steps of 1/16 are exact in a float, so the comparisons
    // below can ask for equality.
    for (int i = 0; i < 16; ++i) {
        p.depth[i] = 0.0625f * static_cast<float>(i);
        p.stencil[i] = static_cast<std::uint8_t>(3 * i);
    }
    const auto buffer = device.new_command_queue()->command_buffer();
    auto blit = buffer->blit_command_encoder();
    // Takes the right column, two texels high, and puts it into the left column of b.
    blit->copy_from_texture(a, 0, 0, {1, 0}, {1, 2}, b, 0, 0, {0, 0});
    blit->end_encoding();
    buffer->commit();
    ASSERT_EQ(buffer->status(), CommandBufferStatus::Completed);
    const TexturePlane q = b->plane(0, 0);
    for (int y = 0; y < 2; ++y) {
        for (int s = 0; s < 4; ++s) {
            // The samples of a texel lie side by side, so sample s of texel (x, y) is entry (y * 2
            // + x) * 4 + s. For y = 1 and s = 2, entry 10 of b must equal entry 14 of a: depth
            // 0.875 and stencil 42.
            EXPECT_EQ(q.depth[(y * 2) * 4 + s], p.depth[(y * 2 + 1) * 4 + s]);
            EXPECT_EQ(q.stencil[(y * 2) * 4 + s], p.stencil[(y * 2 + 1) * 4 + s]);
            // The right column of b was not a destination and must keep its initial depth.
            EXPECT_EQ(q.depth[(y * 2 + 1) * 4 + s], 0.0f);
        }
    }
}

// ---- refusals while recording ----

struct Recorded {
    // Becomes the last part of the generated test's name, so it has to be unique within the table
    // and made of letters, digits or underscores, as GoogleTest demands.
    const char* name;
    // Records into the buffer; answers false when an object it asked for
    // was refused (null) as the case expects.
    std::function<void(Device&, CommandBuffer&)> record;
    // A piece of the expected error description, found by substring search. It must be specific
    // enough to tell the intended refusal from the others that the same recording could run into.
    const char* words;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// Recorded would be shown as raw bytes.
void PrintTo(const Recorded& c, std::ostream* os) { *os << c.name; }

class RecordingRefusals : public ::testing::TestWithParam<Recorded> {};

// Runs one row of the table: records the bad call, adds a good copy behind it, commits, and
// expects the error to describe the bad call and the good copy to have had no effect.
TEST_P(RecordingRefusals, TheCommitFailsWithTheFirstDescription) {
    Device device(1);
    const auto target = rgba(device, 8, 8);
    // The target needs contents other than zero. The later copy comes from a fresh texture of
    // zeros, so if it did run, the final comparison would fail.
    fill(*target, 0, 0, 9);
    const auto before = read(*target);
    const auto buffer = device.new_command_queue()->command_buffer();
    GetParam().record(device, *buffer);
    // A copy recorded after the refusal never runs.
    const auto other = rgba(device, 8, 8);
    // A null encoder is tolerated here, because a row may leave the buffer in a state where no
    // further encoder is given out. In either case the description checked below must be the one
    // from the row's own refusal, not from anything recorded later.
    if (auto blit = buffer->blit_command_encoder()) {
        blit->copy_from_texture(other, target);
        blit->end_encoding();
    }
    buffer->commit();
    EXPECT_EQ(buffer->status(), CommandBufferStatus::Error);
    // Has to be an ASSERT, as the next statement dereferences the error.
    ASSERT_NE(buffer->error(), nullptr);
    EXPECT_NE(buffer->error()->description.find(GetParam().words), std::string::npos)
        << buffer->error()->description;
    EXPECT_EQ(read(*target), before);
}

// Builds the smallest pass the encoder accepts: one colour attachment and nothing for depth,
// stencil or visibility. Each row then changes what it wants to test on top of this.
RenderPassDescriptor pass_on(std::shared_ptr<Texture> colour) {
    RenderPassDescriptor d;
    d.color_attachment.texture = std::move(colour);
    d.color_attachment.load_action = LoadAction::Load;
    return d;
}

// A pass whose descriptor `edit` spoils: the encoder is refused.
std::function<void(Device&, CommandBuffer&)> bad_pass(std::function<void(Device&, RenderPassDescriptor&)> edit) {
    // edit is captured by value because the returned function sits in the parameter table and runs
    // long after bad_pass() has returned; a reference would dangle.
    return [edit](Device& device, CommandBuffer& buffer) {
        // Two mip levels, so levels 0 and 1 exist and LevelBeyond's 2 is the first one out of
        // range. The texture has one slice, which makes slice 1 the first beyond.
        RenderPassDescriptor d = pass_on(rgba(device, 8, 8, 2));
        edit(device, d);
        // The refusal shows up twice: here as a null encoder, and in the test body as the error of
        // the committed buffer.
        EXPECT_EQ(buffer.render_command_encoder(d), nullptr);
    };
}

// The defaults fit the pass that misuse() opens: RGBA8Unorm colour, no depth, one sample. A row
// that asks for depth or another sample count gets a pipeline that is valid in itself but does not
// match that pass, and the draw is what gets refused.
std::shared_ptr<RenderPipelineState> pipeline(Device& device, bool with_depth = false, std::uint32_t samples = 1) {
    const auto library = device.new_library("commands_test_source");
    RenderPipelineDescriptor d;
    d.vertex_function = library->new_function("copy_vertex");
    d.fragment_function = library->new_function("white_fragment");
    d.color_attachment.pixel_format = PixelFormat::RGBA8Unorm;
    // Depth and stencil are set together because the texture format combines both, in line with
    // depth().
    if (with_depth) d.depth_attachment_pixel_format = d.stencil_attachment_pixel_format = PixelFormat::Depth32Float_Stencil8;
    d.raster_sample_count = samples;
    d.vertex_descriptor.attributes[0] = {VertexFormat::Float4, 0, 0};
    // A stride of 16 bytes is one Float4, so vertex i takes bytes 16 * i to 16 * i + 15 of buffer
    // 0. vertices() sizes its buffers by the same stride, and the rows about reading beyond a
    // buffer are worked out from it.
    d.vertex_descriptor.layouts[0] = {16, VertexStepFunction::PerVertex, 1};
    return device.new_render_pipeline_state(d);
}

// An open encoder on an 8 x 8 pass that `call` misuses.
std::function<void(Device&, CommandBuffer&)> misuse(std::function<void(Device&, RenderCommandEncoder&)> call) {
    // As in bad_pass(), the callable is copied into the closure, since it is called only when the
    // test runs.
    return [call](Device& device, CommandBuffer& buffer) {
        RenderPassDescriptor d = pass_on(rgba(device, 8, 8));
        // 16 bytes leave room for two results at offsets 0 and 8. The visibility rows use 4, which
        // is not a multiple of 8, 16, which is exactly the end, and 24, which is past it.
        d.visibility_result_buffer = device.new_buffer(16);
        auto encoder = buffer.render_command_encoder(d);
        ASSERT_NE(encoder, nullptr);
        call(device, *encoder);
        // The pass is closed properly after the bad call. Otherwise an encoder left open would be
        // a second reason for the commit to fail, and the row would no longer isolate its own.
        encoder->end_encoding();
    };
}

// Must use the stride given in pipeline(): count vertices fill the buffer exactly, so vertex
// number count is the first to lie outside.
std::shared_ptr<Buffer> vertices(Device& device, std::size_t count) { return device.new_buffer(count * 16); }

// Each row aims to be valid except for one thing, so that the words found in the error identify
// the check that fired. When adding a row, give it everything the earlier checks ask for, such as
// a pipeline before a draw; otherwise another refusal comes first and its description is the one
// kept.
INSTANTIATE_TEST_SUITE_P(
    Recording, RecordingRefusals,
    ::testing::Values(
        Recorded{"NoColourAttachment", bad_pass([](Device&, auto& d) { d.color_attachment.texture = nullptr; }),
                 "needs a colour attachment"},
        Recorded{"DepthAsColour",
                 bad_pass([](Device& device, auto& d) { d.color_attachment.texture = depth(device, 8, 8); }),
                 "colour attachment of the wrong pixel format"},
        Recorded{"NotForRendering",
                 bad_pass([](Device& device, auto& d) {
                     // Usable by shaders but without the RenderTarget usage; size and format are
                     // fine.
                     d.color_attachment.texture = rgba(device, 8, 8, 1, TextureUsage::ShaderRead);
                 }),
                 "not made for rendering"},
        Recorded{"LevelBeyond", bad_pass([](Device&, auto& d) { d.color_attachment.level = 2; }),
                 "level or slice beyond"},
        Recorded{"SliceBeyond", bad_pass([](Device&, auto& d) { d.color_attachment.slice = 1; }),
                 "level or slice beyond"},
        Recorded{"ClearColourNaN",
                 bad_pass([](Device&, auto& d) { d.color_attachment.clear_color.green = std::nan(""); }),
                 "not finite"},
        Recorded{"ResolveOfOneSample",
                 bad_pass([](Device& device, auto& d) {
                     d.color_attachment.store_action = StoreAction::MultisampleResolve;
                     // The resolve texture fits in size and format. What is refused is resolving
                     // the one-sample attachment that bad_pass() supplies.
                     d.color_attachment.resolve_texture = rgba(device, 8, 8);
                 }),
                 "single-sample attachment"},
        Recorded{"ResolveIntoAnotherSize",
                 bad_pass([](Device& device, auto& d) {
                     d.color_attachment.texture = msaa(device, 8, 8, 4);
                     d.color_attachment.store_action = StoreAction::MultisampleResolve;
                     // Half the width at the same height; ResolveIntoAnotherHeight covers the
                     // other dimension, so a check on one axis cannot pass for both.
                     d.color_attachment.resolve_texture = rgba(device, 4, 8);
                 }),
                 "resolve texture"},
        Recorded{"ResolveWithoutTexture",
                 bad_pass([](Device& device, auto& d) {
                     d.color_attachment.texture = msaa(device, 8, 8, 2);
                     d.color_attachment.store_action = StoreAction::MultisampleResolve;
                 }),
                 "resolve texture"},
        Recorded{"DepthSmaller",
                 bad_pass([](Device& device, auto& d) { d.depth_attachment.texture = depth(device, 8, 7); }),
                 "depth attachment smaller"},
        Recorded{"DepthNarrower",
                 bad_pass([](Device& device, auto& d) { d.depth_attachment.texture = depth(device, 7, 8); }),
                 "depth attachment smaller"},
        Recorded{"LoadActionUnknown",
                 bad_pass([](Device&, auto& d) { d.color_attachment.load_action = static_cast<LoadAction>(3); }),
                 "colour attachment with an unknown load or store action"},
        Recorded{"StoreActionUnknown",
                 bad_pass([](Device&, auto& d) { d.color_attachment.store_action = static_cast<StoreAction>(3); }),
                 "colour attachment with an unknown load or store action"},
        Recorded{"ClearColourRedInfinite",
                 bad_pass([](Device&, auto& d) { d.color_attachment.clear_color.red = INFINITY; }), "not finite"},
        Recorded{"ClearColourBlueNaN",
                 bad_pass([](Device&, auto& d) { d.color_attachment.clear_color.blue = std::nan(""); }), "not finite"},
        Recorded{"ClearColourAlphaNaN",
                 bad_pass([](Device&, auto& d) { d.color_attachment.clear_color.alpha = std::nan(""); }),
                 "not finite"},
        Recorded{"ResolveIntoDepth",
                 bad_pass([](Device& device, auto& d) {
                     d.color_attachment.texture = msaa(device, 8, 8, 4);
                     d.color_attachment.store_action = StoreAction::MultisampleResolve;
                     // Size and sample count suit a resolve, which leaves the format as the
                     // reason.
                     d.color_attachment.resolve_texture = depth(device, 8, 8);
                 }),
                 "resolve texture"},
        Recorded{"ResolveIntoMultisample",
                 bad_pass([](Device& device, auto& d) {
                     d.color_attachment.texture = msaa(device, 8, 8, 4);
                     d.color_attachment.store_action = StoreAction::MultisampleResolve;
                     d.color_attachment.resolve_texture = msaa(device, 8, 8, 2);
                 }),
                 "resolve texture"},
        Recorded{"ResolveLevelBeyond",
                 bad_pass([](Device& device, auto& d) {
                     d.color_attachment.texture = msaa(device, 8, 8, 4);
                     d.color_attachment.store_action = StoreAction::MultisampleResolve;
                     d.color_attachment.resolve_texture = rgba(device, 8, 8);
                     // The resolve texture has one level, so level 1 is the first that does not
                     // exist.
                     d.color_attachment.resolve_level = 1;
                 }),
                 "resolve texture"},
        Recorded{"ResolveSliceBeyond",
                 bad_pass([](Device& device, auto& d) {
                     d.color_attachment.texture = msaa(device, 8, 8, 4);
                     d.color_attachment.store_action = StoreAction::MultisampleResolve;
                     d.color_attachment.resolve_texture = rgba(device, 8, 8);
                     d.color_attachment.resolve_slice = 1;
                 }),
                 "resolve texture"},
        Recorded{"ResolveIntoAnotherHeight",
                 bad_pass([](Device& device, auto& d) {
                     d.color_attachment.texture = msaa(device, 8, 8, 4);
                     d.color_attachment.store_action = StoreAction::MultisampleResolve;
                     d.color_attachment.resolve_texture = rgba(device, 8, 4);
                 }),
                 "resolve texture"},
        Recorded{"DepthResolved",
                 bad_pass([](Device& device, auto& d) {
                     d.depth_attachment.texture = depth(device, 8, 8);
                     d.depth_attachment.store_action = StoreAction::MultisampleResolve;
                 }),
                 "depth attachments are not resolved"},
        Recorded{"ClearDepthNaN",
                 bad_pass([](Device& device, auto& d) {
                     d.depth_attachment.texture = depth(device, 8, 8);
                     // NaN compares false with everything, so a check written as "below 0 or above
                     // 1" would let it through. That is why it has a row next to the two ordinary
                     // values out of range.
                     d.depth_attachment.clear_depth = std::nan("");
                 }),
                 "clear depth"},
        Recorded{"ClearDepthBelowZero",
                 bad_pass([](Device& device, auto& d) {
                     d.depth_attachment.texture = depth(device, 8, 8);
                     d.depth_attachment.clear_depth = -0.25;
                 }),
                 "clear depth"},
        Recorded{"ColourAsStencil",
                 bad_pass([](Device& device, auto& d) {
                     d.depth_attachment.texture = depth(device, 8, 8);
                     // This texture is also a different one from the depth attachment, so the row
                     // fixes an order too: the wrong format must be reported before the rule that
                     // StencilOnAnotherTexture tests.
                     d.stencil_attachment.texture = rgba(device, 8, 8);
                 }),
                 "stencil attachment of the wrong pixel format"},
        Recorded{"StencilResolved",
                 bad_pass([](Device& device, auto& d) {
                     d.depth_attachment.texture = depth(device, 8, 8);
                     // Sharing the depth texture satisfies the rule on stencil attachments, so the
                     // store action is the one thing left to refuse.
                     d.stencil_attachment.texture = d.depth_attachment.texture;
                     d.stencil_attachment.store_action = StoreAction::MultisampleResolve;
                 }),
                 "stencil attachments are not resolved"},
        Recorded{"DepthSamples",
                 bad_pass([](Device& device, auto& d) { d.depth_attachment.texture = depth(device, 8, 8, 2); }),
                 "sample count"},
        Recorded{"ColourAsDepth",
                 bad_pass([](Device& device, auto& d) { d.depth_attachment.texture = rgba(device, 8, 8); }),
                 "depth attachment of the wrong pixel format"},
        Recorded{"ClearDepthAboveOne",
                 bad_pass([](Device& device, auto& d) {
                     d.depth_attachment.texture = depth(device, 8, 8);
                     d.depth_attachment.clear_depth = 1.5;
                 }),
                 "clear depth"},
        Recorded{"StencilOnAnotherTexture",
                 bad_pass([](Device& device, auto& d) {
                     d.depth_attachment.texture = depth(device, 8, 8);
                     // Right format, size and sample count, yet a separate texture object. That
                     // alone gets it refused; StencilResolved shows the shared form.
                     d.stencil_attachment.texture = depth(device, 8, 8);
                 }),
                 "stencil attachment must be"},
        Recorded{"SecondEncoderWhileOpen",
                 [](Device& device, CommandBuffer& buffer) {
                     auto first = buffer.blit_command_encoder();
                     ASSERT_NE(first, nullptr);
                     EXPECT_EQ(buffer.render_command_encoder(pass_on(rgba(device, 8, 8))), nullptr);
                     // Ending the first encoder keeps the commit from failing for an open encoder,
                     // so the refused second request is what the error describes.
                     first->end_encoding();
                 },
                 "another encoder is still open"},
        Recorded{"CommitWithAnOpenEncoder",
                 [](Device& device, CommandBuffer& buffer) {
                     // The returned handle is dropped at the end of the statement without
                     // end_encoding(). The row passes only if letting go of the handle does not
                     // count as ending the pass.
                     EXPECT_NE(buffer.render_command_encoder(pass_on(rgba(device, 8, 8))), nullptr);
                 },
                 "still open"},
        Recorded{"TextureIndexTwelve",
                 misuse([](Device& device, auto& e) { e.set_fragment_texture(rgba(device, 1, 1), 12); }),
                 "set_fragment_texture: index above 11"},
        Recorded{"SamplerIndexSix",
                 misuse([](Device& device, auto& e) {
                     // The sampler itself is valid, so index 6 is refused for its value; 5 is the
                     // last slot.
                     e.set_fragment_sampler_state(device.new_sampler_state(SamplerDescriptor{}), 6);
                 }),
                 "index above 5"},
        Recorded{"VertexBufferEight",
                 misuse([](Device& device, auto& e) { e.set_vertex_buffer(vertices(device, 1), 0, 8); }),
                 "index above 7"},
        Recorded{"VertexBufferOffsetBeyond",
                 misuse([](Device& device, auto& e) { e.set_vertex_buffer(vertices(device, 1), 17, 0); }),
                 "offset beyond"},
        Recorded{"FragmentBytesFour",
                 misuse([](Device&, auto& e) {
                     const int x = 0;
                     // Valid bytes and length, with an index one above the last fragment slot.
                     // Vertex slots go up to 7, so the same call on the vertex side would be in
                     // range.
                     e.set_fragment_bytes(&x, 4, 4);
                 }),
                 "index above 3"},
        Recorded{"ScissorOutside", misuse([](Device&, auto& e) { e.set_scissor_rect({4, 4, 5, 1}); }),
                 "set_scissor_rect"},
        Recorded{"ScissorBelow", misuse([](Device&, auto& e) { e.set_scissor_rect({0, 4, 1, 5}); }),
                 "set_scissor_rect"},
        Recorded{"WindingUnknown",
                 misuse([](Device&, auto& e) { e.set_front_facing_winding(static_cast<Winding>(2)); }),
                 "unknown winding"},
        Recorded{"CullModeUnknown", misuse([](Device&, auto& e) { e.set_cull_mode(static_cast<CullMode>(3)); }),
                 "unknown cull mode"},
        Recorded{"FillModeUnknown",
                 misuse([](Device&, auto& e) { e.set_triangle_fill_mode(static_cast<TriangleFillMode>(2)); }),
                 "unknown fill mode"},
        Recorded{"ViewportOriginNaN", misuse([](Device&, auto& e) { e.set_viewport({NAN, 0, 8, 8, 0, 1}); }),
                 "not finite"},
        Recorded{"ViewportTopInfinite", misuse([](Device&, auto& e) { e.set_viewport({0, -INFINITY, 8, 8, 0, 1}); }),
                 "not finite"},
        Recorded{"ViewportHeightNaN", misuse([](Device&, auto& e) { e.set_viewport({0, 0, 8, NAN, 0, 1}); }),
                 "not finite"},
        Recorded{"ViewportNearNaN", misuse([](Device&, auto& e) { e.set_viewport({0, 0, 8, 8, NAN, 1}); }),
                 "not finite"},
        Recorded{"ViewportFarInfinite", misuse([](Device&, auto& e) { e.set_viewport({0, 0, 8, 8, 0, INFINITY}); }),
                 "not finite"},
        Recorded{"DepthClampInfinite", misuse([](Device&, auto& e) { e.set_depth_bias(0.0f, 0.0f, INFINITY); }),
                 "not finite"},
        Recorded{"VertexBytesEight",
                 misuse([](Device&, auto& e) {
                     const int x = 0;
                     e.set_vertex_bytes(&x, 4, 8);
                 }),
                 "set_vertex_bytes: index above 7"},
        Recorded{"VertexBytesMissing", misuse([](Device&, auto& e) { e.set_vertex_bytes(nullptr, 4, 0); }),
                 "set_vertex_bytes: no bytes"},
        Recorded{"FragmentBufferFour",
                 misuse([](Device& device, auto& e) { e.set_fragment_buffer(device.new_buffer(16), 0, 4); }),
                 "set_fragment_buffer: index above 3"},
        Recorded{"FragmentBufferOffsetBeyond",
                 misuse([](Device& device, auto& e) { e.set_fragment_buffer(device.new_buffer(16), 17, 0); }),
                 "set_fragment_buffer: offset beyond the buffer"},
        Recorded{"FragmentBytesMissing", misuse([](Device&, auto& e) { e.set_fragment_bytes(nullptr, 4, 0); }),
                 "set_fragment_bytes: no bytes"},
        Recorded{"VisibilityModeUnknown",
                 misuse([](Device&, auto& e) {
                     e.set_visibility_result_mode(static_cast<VisibilityResultMode>(2), 0);
                 }),
                 "set_visibility_result_mode: unknown mode"},
        Recorded{"VisibilityWithoutItsBuffer",
                 [](Device& device, CommandBuffer& buffer) {
                     // Opens its own pass because the one from misuse() always has a visibility
                     // buffer. Offset 0 is a multiple of 8, which leaves the absent buffer as the
                     // reason.
                     auto e = buffer.render_command_encoder(pass_on(rgba(device, 8, 8)));
                     ASSERT_NE(e, nullptr);
                     e->set_visibility_result_mode(VisibilityResultMode::Counting, 0);
                     e->end_encoding();
                 },
                 "the pass has no visibility buffer"},
        Recorded{"VertexIdsBeyond32Bits",
                 misuse([](Device& device, auto& e) {
                     e.set_render_pipeline_state(pipeline(device));
                     // The ids would be 4294967294, 4294967295 and 4294967296, and the third does
                     // not fit in 32 bits. No vertex buffer is bound, so this must be refused
                     // before the check on vertex reads that comes at the commit.
                     e.draw_primitives(PrimitiveType::Triangle, 0xFFFFFFFEu, 3);
                 }),
                 "vertex ids beyond 2^32 - 1"},
        Recorded{"IndicesOf32Bits",
                 misuse([](Device& device, auto& e) {
                     e.set_render_pipeline_state(pipeline(device));
                     // The pipeline, index buffer and offset are in order here, so that the index
                     // type is what the draw is refused for.
                     e.draw_indexed_primitives(PrimitiveType::Triangle, 3, static_cast<IndexType>(1),
                                               device.new_buffer(8), 0, 0);
                 }),
                 "indices are 16-bit"},
        Recorded{"IndexedWithoutPipeline",
                 misuse([](Device& device, auto& e) {
                     // The 8-byte buffer has room for the three 16-bit indices; the pipeline is
                     // what this draw lacks.
                     e.draw_indexed_primitives(PrimitiveType::Triangle, 3, IndexType::UInt16, device.new_buffer(8), 0,
                                               0);
                 }),
                 "draw_indexed_primitives: no render pipeline state"},
        Recorded{"IndexedWithoutIndices",
                 misuse([](Device& device, auto& e) {
                     e.set_render_pipeline_state(pipeline(device));
                     e.draw_indexed_primitives(PrimitiveType::Triangle, 3, IndexType::UInt16, nullptr, 0, 0);
                 }),
                 "no index buffer"},
        Recorded{"ViewportInfinite",
                 misuse([](Device&, auto& e) { e.set_viewport({0, 0, INFINITY, 8, 0, 1}); }), "not finite"},
        Recorded{"DepthBiasNaN", misuse([](Device&, auto& e) { e.set_depth_bias(NAN, 0.0f, 0.0f); }), "not finite"},
        Recorded{"DepthSlopeInfinite", misuse([](Device&, auto& e) { e.set_depth_bias(0.0f, INFINITY, 0.0f); }),
                 "not finite"},
        Recorded{"VisibilityOffsetOdd",
                 misuse([](Device&, auto& e) { e.set_visibility_result_mode(VisibilityResultMode::Counting, 4); }),
                 "multiple of 8"},
        Recorded{"VisibilityOffsetPastTheEnd",
                 misuse([](Device&, auto& e) { e.set_visibility_result_mode(VisibilityResultMode::Counting, 16); }),
                 "multiple of 8 inside"},
        Recorded{"VisibilityOffsetBeyondTheBuffer",
                 misuse([](Device&, auto& e) { e.set_visibility_result_mode(VisibilityResultMode::Counting, 24); }),
                 "multiple of 8 inside"},
        Recorded{"IndexOffsetBeyondTheBuffer",
                 misuse([](Device& device, auto& e) {
                     e.set_render_pipeline_state(pipeline(device));
                     // With a count of 0 no index would be read, yet an offset of 10 in an 8-byte
                     // buffer is still refused. The offset is even, so the multiple-of-2 rule does
                     // not fire instead.
                     e.draw_indexed_primitives(PrimitiveType::Triangle, 0, IndexType::UInt16, device.new_buffer(8), 10, 0);
                 }),
                 "indices beyond the index buffer"},
        Recorded{"DrawWithoutPipeline",
                 misuse([](Device&, auto& e) { e.draw_primitives(PrimitiveType::Triangle, 0, 3); }),
                 "no render pipeline state"},
        Recorded{"DrawStripFromVertices",
                 misuse([](Device& device, auto& e) {
                     e.set_render_pipeline_state(pipeline(device));
                     // Strips are refused for plain draws but allowed for indexed ones, where
                     // lines are refused in turn (see IndexedLines).
                     e.draw_primitives(PrimitiveType::TriangleStrip, 0, 3);
                 }),
                 "only lines and triangles"},
        Recorded{"PipelineWithDepthOnAPassWithout",
                 misuse([](Device& device, auto& e) {
                     // The pass from misuse() has no depth attachment, so a pipeline that declares
                     // depth and stencil formats does not match it.
                     e.set_render_pipeline_state(pipeline(device, true));
                     e.draw_primitives(PrimitiveType::Triangle, 0, 3);
                 }),
                 "depth format"},
        Recorded{"PipelineSamples",
                 misuse([](Device& device, auto& e) {
                     e.set_render_pipeline_state(pipeline(device, false, 4));
                     e.draw_primitives(PrimitiveType::Triangle, 0, 3);
                 }),
                 "sample count"},
        Recorded{"IndicesBeyondTheBuffer",
                 misuse([](Device& device, auto& e) {
                     e.set_render_pipeline_state(pipeline(device));
                     // Three 16-bit indices take 6 bytes; from offset 4 they would end at byte 10
                     // of an 8-byte buffer.
                     e.draw_indexed_primitives(PrimitiveType::Triangle, 3, IndexType::UInt16,
                                               device.new_buffer(8), 4, 0);
                 }),
                 "beyond the index buffer"},
        Recorded{"IndexOffsetOdd",
                 misuse([](Device& device, auto& e) {
                     e.set_render_pipeline_state(pipeline(device));
                     // From offset 1 the 6 bytes end at 7, still inside the 8-byte buffer, so the
                     // odd offset is the sole ground for refusal.
                     e.draw_indexed_primitives(PrimitiveType::Triangle, 3, IndexType::UInt16,
                                               device.new_buffer(8), 1, 0);
                 }),
                 "multiple of 2"},
        Recorded{"IndexedLines",
                 misuse([](Device& device, auto& e) {
                     e.set_render_pipeline_state(pipeline(device));
                     e.draw_indexed_primitives(PrimitiveType::Line, 2, IndexType::UInt16, device.new_buffer(8), 0,
                                               0);
                 }),
                 "only triangle lists and strips"},
        Recorded{"CallAfterEnd",
                 [](Device& device, CommandBuffer& buffer) {
                     auto e = buffer.render_command_encoder(pass_on(rgba(device, 8, 8)));
                     e->end_encoding();
                     // The handle outlives the encoding. The arguments are valid, so the
                     // description has to name both the call and the fact that the encoder has
                     // ended.
                     e->set_cull_mode(CullMode::Back);
                 },
                 "set_cull_mode: the encoder has ended"},
        // Checked at the commit, on the buffers as they are then.
        Recorded{"VerticesBeyondTheBuffer",
                 misuse([](Device& device, auto& e) {
                     e.set_render_pipeline_state(pipeline(device));
                     // The buffer holds 48 bytes and the offset leaves 32 of them, enough for
                     // vertices 0 and 1. Vertex 2 would need bytes 48 to 63.
                     e.set_vertex_buffer(vertices(device, 3), 16, 0);
                     e.draw_primitives(PrimitiveType::Triangle, 0, 3);
                 }),
                 "attribute 0 reads beyond vertex buffer 0"},
        Recorded{"IndexAboveTheVertices",
                 misuse([](Device& device, auto& e) {
                     e.set_render_pipeline_state(pipeline(device));
                     e.set_vertex_buffer(vertices(device, 4), 0, 0);
                     // With base vertex 1 the indices 0, 3, 1 become 1, 4, 2. Vertex 4 starts at
                     // byte 64, the end of a buffer of four vertices. Index 3 would fit without
                     // the base, so the row shows that the base is added before the check.
                     const std::uint16_t indices[3] = {0, 3, 1};
                     e.draw_indexed_primitives(PrimitiveType::Triangle, 3, IndexType::UInt16,
                                               device.new_buffer(indices, 6), 0, 1);
                 }),
                 "reads beyond vertex buffer 0"},
        Recorded{"BaseVertexBelowZero",
                 misuse([](Device& device, auto& e) {
                     e.set_render_pipeline_state(pipeline(device));
                     e.set_vertex_buffer(vertices(device, 4), 0, 0);
                     // With base vertex -2 the indices 2, 3, 1 become 0, 1, -1. The smallest index
                     // is in last place, so looking at the first one alone would not find it.
                     const std::uint16_t indices[3] = {2, 3, 1};
                     e.draw_indexed_primitives(PrimitiveType::Triangle, 3, IndexType::UInt16,
                                               device.new_buffer(indices, 6), 0, -2);
                 }),
                 "below 0"},
        Recorded{"NoVertexBuffer",
                 misuse([](Device& device, auto& e) {
                     e.set_render_pipeline_state(pipeline(device));
                     // An unbound slot gives the same description as a buffer that is too short,
                     // so callers need not tell the two apart.
                     e.draw_primitives(PrimitiveType::Line, 0, 2);
                 }),
                 "reads beyond vertex buffer 0"},
        Recorded{"BlitFormats",
                 [](Device& device, CommandBuffer& buffer) {
                     auto b = buffer.blit_command_encoder();
                     // The 1 x 1 region fits both textures, which leaves the pixel format as the
                     // difference. The same holds for the sample count in BlitSampleCounts.
                     b->copy_from_texture(depth(device, 8, 8), 0, 0, {0, 0}, {1, 1}, rgba(device, 8, 8), 0, 0,
                                          {0, 0});
                     b->end_encoding();
                 },
                 "differ in pixel format"},
        Recorded{"BlitWithoutASource",
                 [](Device& device, CommandBuffer& buffer) {
                     auto b = buffer.blit_command_encoder();
                     b->copy_from_texture(nullptr, 0, 0, {0, 0}, {1, 1}, rgba(device, 8, 8), 0, 0, {0, 0});
                     b->end_encoding();
                 },
                 "a texture is missing"},
        Recorded{"BlitWithoutADestination",
                 [](Device& device, CommandBuffer& buffer) {
                     auto b = buffer.blit_command_encoder();
                     b->copy_from_texture(rgba(device, 8, 8), 0, 0, {0, 0}, {1, 1}, nullptr, 0, 0, {0, 0});
                     b->end_encoding();
                 },
                 "a texture is missing"},
        Recorded{"BlitSampleCounts",
                 [](Device& device, CommandBuffer& buffer) {
                     auto b = buffer.blit_command_encoder();
                     b->copy_from_texture(depth(device, 8, 8, 2), 0, 0, {0, 0}, {1, 1}, depth(device, 8, 8), 0, 0,
                                          {0, 0});
                     b->end_encoding();
                 },
                 "differ in pixel format or sample count"},
        Recorded{"BlitFromASliceBeyond",
                 [](Device& device, CommandBuffer& buffer) {
                     auto b = buffer.blit_command_encoder();
                     // A plain 2D texture has slice 0 only. This row and the two after it, with
                     // BlitFromTheLevelPastTheLast, cover slice and level on the source and on the
                     // destination.
                     b->copy_from_texture(rgba(device, 8, 8), 1, 0, {0, 0}, {1, 1}, rgba(device, 8, 8), 0, 0, {0, 0});
                     b->end_encoding();
                 },
                 "level or slice beyond a texture"},
        Recorded{"BlitIntoALevelBeyond",
                 [](Device& device, CommandBuffer& buffer) {
                     auto b = buffer.blit_command_encoder();
                     b->copy_from_texture(rgba(device, 8, 8), 0, 0, {0, 0}, {1, 1}, rgba(device, 8, 8), 0, 1, {0, 0});
                     b->end_encoding();
                 },
                 "level or slice beyond a texture"},
        Recorded{"BlitIntoASliceBeyond",
                 [](Device& device, CommandBuffer& buffer) {
                     auto b = buffer.blit_command_encoder();
                     b->copy_from_texture(rgba(device, 8, 8), 0, 0, {0, 0}, {1, 1}, rgba(device, 8, 8), 1, 0, {0, 0});
                     b->end_encoding();
                 },
                 "level or slice beyond a texture"},
        Recorded{"BlitOutside",
                 [](Device& device, CommandBuffer& buffer) {
                     auto b = buffer.blit_command_encoder();
                     // Columns 6 to 8 are asked for and the last one is 7. The destination has
                     // room, so the source is what gets refused;
                     // BlitIntoARegionOutsideTheDestination turns this round.
                     b->copy_from_texture(rgba(device, 8, 8), 0, 0, {6, 0}, {3, 1}, rgba(device, 8, 8), 0, 0,
                                          {0, 0});
                     b->end_encoding();
                 },
                 "outside a level"},
        Recorded{"BlitOverlap",
                 [](Device& device, CommandBuffer& buffer) {
                     const auto t = rgba(device, 8, 8);
                     auto b = buffer.blit_command_encoder();
                     // The squares cover 0 to 3 and 3 to 6 on both axes, so they share the single
                     // texel (3, 3). One common texel is enough for a refusal.
                     b->copy_from_texture(t, 0, 0, {0, 0}, {4, 4}, t, 0, 0, {3, 3});
                     b->end_encoding();
                 },
                 "overlap"},
        Recorded{"BlitFromTheLevelPastTheLast",
                 [](Device& device, CommandBuffer& buffer) {
                     const auto t = rgba(device, 8, 8);
                     auto b = buffer.blit_command_encoder();
                     // Levels count from 0, so the level count itself is the first index past the
                     // last level; here it is 1.
                     b->copy_from_texture(t, 0, t->mipmap_level_count(), {0, 0}, {1, 1}, rgba(device, 8, 8), 0, 0,
                                          {0, 0});
                     b->end_encoding();
                 },
                 "level or slice beyond a texture"},
        Recorded{"BlitWholeOfAnotherSize",
                 [](Device& device, CommandBuffer& buffer) {
                     auto b = buffer.blit_command_encoder();
                     // The overload without regions copies whole textures and needs both to agree
                     // in kind, format, size and levels. It does not crop to the smaller one.
                     b->copy_from_texture(rgba(device, 8, 8), rgba(device, 8, 4));
                     b->end_encoding();
                 },
                 "differ in kind, format, size or levels"},
        Recorded{"BlitIntoARegionOutsideTheDestination",
                 [](Device& device, CommandBuffer& buffer) {
                     auto b = buffer.blit_command_encoder();
                     b->copy_from_texture(rgba(device, 8, 8), 0, 0, {0, 0}, {3, 1}, rgba(device, 8, 8), 0, 0,
                                          {6, 0});
                     b->end_encoding();
                 },
                 "outside a level"},
        Recorded{"BlitFromRowsBelowTheSource",
                 [](Device& device, CommandBuffer& buffer) {
                     auto b = buffer.blit_command_encoder();
                     // The vertical counterpart of BlitOutside: rows 6 to 8 of a texture with 8
                     // rows.
                     b->copy_from_texture(rgba(device, 8, 8), 0, 0, {0, 6}, {1, 3}, rgba(device, 8, 8), 0, 0,
                                          {0, 0});
                     b->end_encoding();
                 },
                 "outside a level"},
        Recorded{"BlitWholeWithoutASource",
                 [](Device& device, CommandBuffer& buffer) {
                     auto b = buffer.blit_command_encoder();
                     b->copy_from_texture(nullptr, rgba(device, 8, 8));
                     b->end_encoding();
                 },
                 "a texture is missing"},
        Recorded{"BlitWholeWithoutADestination",
                 [](Device& device, CommandBuffer& buffer) {
                     auto b = buffer.blit_command_encoder();
                     b->copy_from_texture(rgba(device, 8, 8), nullptr);
                     b->end_encoding();
                 },
                 "a texture is missing"},
        Recorded{"BlitWholeOntoItself",
                 [](Device& device, CommandBuffer& buffer) {
                     const auto t = rgba(device, 8, 8);
                     auto b = buffer.blit_command_encoder();
                     b->copy_from_texture(t, t);
                     b->end_encoding();
                 },
                 "onto itself"},
        Recorded{"BlitWholeOfAnotherWidth",
                 [](Device& device, CommandBuffer& buffer) {
                     auto b = buffer.blit_command_encoder();
                     b->copy_from_texture(rgba(device, 8, 8), rgba(device, 4, 8));
                     b->end_encoding();
                 },
                 "differ in kind, format, size or levels"},
        Recorded{"BlitWholeOfAnotherLevelCount",
                 [](Device& device, CommandBuffer& buffer) {
                     auto b = buffer.blit_command_encoder();
                     // Level 0 has the same size in both; only the number of levels differs.
                     b->copy_from_texture(rgba(device, 8, 8, 2), rgba(device, 8, 8));
                     b->end_encoding();
                 },
                 "differ in kind, format, size or levels"},
        Recorded{"BlitWholeOfAnotherFormat",
                 [](Device& device, CommandBuffer& buffer) {
                     auto b = buffer.blit_command_encoder();
                     b->copy_from_texture(depth(device, 8, 8), rgba(device, 8, 8));
                     b->end_encoding();
                 },
                 "differ in kind, format, size or levels"},
        Recorded{"BlitWholeOfAnotherSampleCount",
                 [](Device& device, CommandBuffer& buffer) {
                     auto b = buffer.blit_command_encoder();
                     // Both are multisample textures of the same size and format, so the row
                     // singles out the sample count, which shares its description with the other
                     // mismatches.
                     b->copy_from_texture(msaa(device, 8, 8, 4), msaa(device, 8, 8, 2));
                     b->end_encoding();
                 },
                 "differ in kind, format, size or levels"},
        Recorded{"BlitWholeOfAnotherKind",
                 [](Device& device, CommandBuffer& buffer) {
                     auto b = buffer.blit_command_encoder();
                     TextureDescriptor d;
                     d.texture_type = TextureType::TypeCube;
                     d.width = d.height = 8;
                     // A cube face is 8 x 8 as well, so the texture kind is the difference that
                     // counts.
                     b->copy_from_texture(device.new_texture(d), rgba(device, 8, 8));
                     b->end_encoding();
                 },
                 "differ in kind, format, size or levels"}),
    [](const auto& info) { return std::string(info.param.name); });

// Within one level of one texture, a region apart from its destination on
// any side copies; other slices of the texture may sit at any place.
TEST(CommandBuffers, RegionCopiesWithinOneTexture) {
    struct Case {
        const char* name;
        Origin from, to;
        // Face of the cube to copy to; the source is always face 0.
        std::uint32_t to_slice;
    };
    // The first four rows put 2 x 2 squares edge to edge on one axis while they share columns or
    // rows on the other. Moving (0, 0) to (2, 1) uses columns 0 and 1, then 2 and 3, with row 1 in
    // common. An overlap test that is off by one, or that looks at one axis alone, would refuse
    // them.
    const Case cases[] = {
        {"destination to the right", {0, 0}, {2, 1}, 0},
        {"destination to the left", {2, 1}, {0, 1}, 0},
        {"destination below", {1, 0}, {1, 2}, 0},
        {"destination above", {1, 2}, {0, 0}, 0},
        {"the same place on another face", {1, 1}, {1, 1}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device device(1);
        TextureDescriptor d;
        d.texture_type = TextureType::TypeCube;
        d.width = d.height = 4;
        const auto cube = device.new_texture(d);
        fill(*cube, 0, 0, 11);
        const auto before = read(*cube, 0, 0);
        const auto buffer = device.new_command_queue()->command_buffer();
        auto blit = buffer->blit_command_encoder();
        blit->copy_from_texture(cube, 0, 0, c.from, {2, 2}, cube, c.to_slice, 0, c.to);
        blit->end_encoding();
        buffer->commit();
        // A failure here ends the whole test, so the remaining cases would not run; the trace
        // above says which case it was.
        ASSERT_EQ(buffer->status(), CommandBufferStatus::Completed) << buffer->error()->description;
        // In the first four cases this is the source face after the copy, so the source square is
        // checked to be unchanged as well.
        const auto after = read(*cube, 0, c.to_slice);
        for (std::uint32_t y = 0; y < 4; ++y) {
            for (std::uint32_t x = 0; x < 4; ++x) {
                const bool inside = x >= c.to.x && x < c.to.x + 2 && y >= c.to.y && y < c.to.y + 2;
                // Maps a destination texel back to its source. In the first case (3, 2) gives sx =
                // 3 - 2 + 0 = 1 and sy = 2 - 1 + 0 = 1, so its first byte is number 20 of the old
                // face, with the value 31.
                const std::uint32_t sx = inside ? x - c.to.x + c.from.x : x, sy = inside ? y - c.to.y + c.from.y : y;
                for (int ch = 0; ch < 4; ++ch) {
                    // Three outcomes: inside the square the moved texel, outside it on face 0 the
                    // old contents, and outside it on another face zero, because that face was
                    // never filled.
                    const std::uint8_t want = inside ? before[(sy * 4 + sx) * 4 + ch]
                                              : c.to_slice == 0 ? before[(y * 4 + x) * 4 + ch]
                                                                : 0;
                    EXPECT_EQ(after[(y * 4 + x) * 4 + ch], want) << x << "," << y;
                }
            }
        }
    }
}

// An empty buffer commits without error. After that, asking for encoders gives null but does not
// turn the finished buffer into a failed one, unlike a refusal before the commit.
TEST(CommandBuffers, ACommittedBufferRecordsNothingMore) {
    Device device(1);
    const auto buffer = device.new_command_queue()->command_buffer();
    buffer->commit();
    EXPECT_EQ(buffer->status(), CommandBufferStatus::Completed);
    EXPECT_EQ(buffer->blit_command_encoder(), nullptr);
    EXPECT_EQ(buffer->render_command_encoder(pass_on(rgba(device, 2, 2))), nullptr);
    // A second commit must be harmless: the status stays Completed even though two encoder
    // requests were refused in between.
    buffer->commit();
    EXPECT_EQ(buffer->status(), CommandBufferStatus::Completed);
}

}  // namespace

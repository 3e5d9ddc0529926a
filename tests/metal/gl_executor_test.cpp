// The GPU executor against the tile executor through the same API: one
// table of small passes (depth, culling and winding, stencil, blending,
// sampling modes, anisotropy and the border under linear filters, mipmaps,
// segments, infinite coordinates, multisampling with its resolve, clears and
// load actions, a draw without GLSL among GPU draws) drawn on both,
// compared pixel by pixel within 2 units, with equal visibility counts; the
// refusals of the command buffer read the same on both; a pipeline and a
// sampler make one GL object each; which sampling sends a draw to the
// processor; copies and read-back after GPU passes.
#include "metal/gl_context.h"
#include "metal/gl_executor.h"
#include "metal/metal_api.h"
#include "metal/tile_executor.h"
#include "tests/support/metal_plain_programs.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace metal = velora::metal;
using metal::float4;

// ---------------------------------------------------------------- a library in both languages

using velora::test_support::metal_plain::V;
using velora::test_support::metal_plain::plain_vertex;
using velora::test_support::metal_plain::plain_vertex_glsl;
using velora::test_support::metal_plain::textured_fragment;
using velora::test_support::metal_plain::textured_fragment_glsl;

// The plain vertex stage's varyings as one array in GLSL, and a stage with
// none: the segment and line geometry stages copy each kind.
bool paired_vertex_glsl(const metal::FunctionConstantValues&, metal::GlslStage& out, std::string&) {
    // The array holds the eight varyings that plain_vertex writes on the processor: pair[0] stands
    // for numbers 0 to 3, the colour, and pair[1] for numbers 4 to 7, the coordinate. A fragment
    // stage paired with this one must read vlr_in.pair, since no varying called colour exists
    // here.
    out.varyings = "vec4 pair[2];";
    out.source = R"(
vec4 vlr_vertex() {
    vlr_out.pair[0] = vlr_attribute1;
    vlr_out.pair[1] = vlr_attribute2;
    return vlr_attribute0;
})";
    return true;
}

// Writes the position and no varying at all, which is why its table entry gives a varying count of
// 0. It can be paired only with a fragment function that reads no varyings, such as
// amber_fragment.
void bare_vertex(const metal::VertexIn& in, metal::VertexOut& out) { out.position = in.attributes[0]; }

// Leaves out.varyings untouched, so the stage declares nothing to hand on. The geometry stage that
// draws segments then has no varying block to copy, and that is the case this function is there to
// reach.
bool bare_vertex_glsl(const metal::FunctionConstantValues&, metal::GlslStage& out, std::string&) {
    out.source = "vec4 vlr_vertex() { return vlr_attribute0; }";
    return true;
}

// The colour is a constant because the vertex stage it is drawn with carries no varyings. The same
// four numbers stand in the GLSL twin below; changing one side alone makes the two executors'
// pictures differ.
bool amber_fragment(const metal::FragmentIn&, float4& colour) {
    colour = {0.9f, 0.55f, 0.1f, 1.0f};
    return true;
}

bool amber_fragment_glsl(const metal::FunctionConstantValues&, metal::GlslStage& out, std::string&) {
    out.source = "bool vlr_fragment(out vec4 colour) { colour = vec4(0.9, 0.55, 0.1, 1.0); return true; }";
    return true;
}

// Reads element 0 of the array, where paired_vertex_glsl puts attribute 1. Its processor twin is
// flat_fragment, which reads varyings 0 to 3, so both show the vertex colour.
bool paired_flat_fragment_glsl(const metal::FunctionConstantValues&, metal::GlslStage& out, std::string&) {
    out.source = "bool vlr_fragment(out vec4 colour) { colour = vlr_in.pair[0]; return true; }";
    return true;
}

// Takes the first four varyings as the colour, in the order the plain vertex stage writes them.
// Its GLSL twin reads the same numbers by name as vlr_in.colour. Many table entries share this
// function, so that GLSL which cannot be used still has working processor pixels to fall back on.
bool flat_fragment(const metal::FragmentIn& in, float4& colour) {
    colour = {in.varyings[0], in.varyings[1], in.varyings[2], in.varyings[3]};
    return true;
}

bool flat_fragment_glsl(const metal::FunctionConstantValues&, metal::GlslStage& out, std::string&) {
    out.source = "bool vlr_fragment(out vec4 colour) { colour = vlr_in.colour; return true; }";
    return true;
}

// Discards where the colour's alpha is below one half.
bool cutout_fragment(const metal::FragmentIn& in, float4& colour) {
    // Returning false discards the pixel, and colour is then left unwritten. The comparison is
    // strict, so an alpha of exactly 0.5 is kept, as it is by the >= 0.5 of the GLSL twin. The two
    // conditions have to stay exact opposites.
    if (in.varyings[3] < 0.5f) return false;
    return flat_fragment(in, colour);
}

bool cutout_fragment_glsl(const metal::FunctionConstantValues&, metal::GlslStage& out, std::string&) {
    // The GLSL form writes the colour before it decides, because an out parameter needs a value on
    // each path. The returned bool alone says whether the pixel is kept.
    out.source =
        "bool vlr_fragment(out vec4 colour) { colour = vlr_in.colour; return vlr_in.colour.w >= 0.5; }";
    return true;
}

// GLSL the executor cannot take: varyings it cannot read, a stage GL does
// not compile, a function that has none for its constants.
bool unreadable_vertex_glsl(const metal::FunctionConstantValues& c, metal::GlslStage& out, std::string& e) {
    // The plain stage fills in both the source and the varyings, and only the varyings are spoilt
    // afterwards. The order matters: called last, plain_vertex_glsl would put good varyings back.
    // With no space after vec4, the first declaration has no separate type and name.
    plain_vertex_glsl(c, out, e);
    out.varyings = "vec4colour; vec4 coordinate;";
    return true;
}

bool empty_array_vertex_glsl(const metal::FunctionConstantValues& c, metal::GlslStage& out, std::string& e) {
    plain_vertex_glsl(c, out, e);
    // A well-formed declaration except for its length of 0, so what is tested is the handling of
    // the element count and not of the syntax around it. The source stays that of the plain stage.
    out.varyings = "vec4 colour[0]; vec4 coordinate;";
    return true;
}

bool broken_vertex_glsl(const metal::FunctionConstantValues& c, metal::GlslStage& out, std::string& e) {
    plain_vertex_glsl(c, out, e);
    // No semicolon stands before the closing brace, so GL's compiler rejects the stage. The
    // varyings stay those of the plain stage, which means that reading them succeeds and the
    // failure comes from the compile step alone.
    out.source = "vec4 vlr_vertex() { return vlr_attribute0 }";
    return true;
}

bool broken_fragment_glsl(const metal::FunctionConstantValues&, metal::GlslStage& out, std::string&) {
    // The same kind of syntax error on the fragment side, a semicolon left out before return. It
    // is drawn with the sound plain_vertex, so the vertex stage cannot be the cause of the
    // fallback.
    out.source = "bool vlr_fragment(out vec4 colour) { colour = vlr_in.colour return true; }";
    return true;
}

// Returns false and gives a reason, leaving the stage empty. This is a different path from a null
// GLSL pointer in the table: here a GLSL function exists but declines. The tests expect both to
// end in a draw by the processor.
bool refusing_fragment_glsl(const metal::FunctionConstantValues&, metal::GlslStage&, std::string& error) {
    error = "no GLSL for these constants";
    return false;
}

bool refusing_vertex_glsl(const metal::FunctionConstantValues&, metal::GlslStage&, std::string& error) {
    error = "no GLSL for these constants";
    return false;
}

// Writes what the executor hands the program for exact sampling of texture
// 0 (border, address modes on s and t, filter; all 0 where GL samples it),
// each over 16, so that a read-back byte is 16 times the number. The
// processor has no such number: its twin writes black.
bool exact_probe_fragment(const metal::FragmentIn&, float4& colour) {
    // The alpha of 1 matters to the tests. GLSL that is told nothing writes 0 in all four
    // channels, while this twin writes 0, 0, 0, 1, so a read-back alpha of 255 shows that the
    // processor drew the pixel.
    colour = {0, 0, 0, 1};
    return true;
}

bool exact_probe_fragment_glsl(const metal::FunctionConstantValues&, metal::GlslStage& out, std::string&) {
    // Texture 0 and sampler 0 are the slots at which the tests bind their one texture and one
    // sampler state, so the numbers that arrive in vlr_exact0 describe that pair.
    out.texture_sampler[0] = 0;
    // Dividing by 16 lets the number survive the 8-bit target: 3 becomes 3 / 16 * 255 = 47.8,
    // stored as 48, which is 16 times 3. The sampler uniform is declared but never read, so
    // nothing is sampled through GL here.
    out.source = R"(
uniform sampler2D vlr_texture0;
uniform ivec4 vlr_exact0;
bool vlr_fragment(out vec4 colour) {
    colour = vec4(vlr_exact0) / 16.0;
    return true;
})";
    return true;
}

// The probe once more, reading its texture through GL as well (a texel no
// unorm texture holds discards).
bool reading_probe_fragment_glsl(const metal::FunctionConstantValues&, metal::GlslStage& out, std::string&) {
    out.texture_sampler[0] = 0;
    // Sampling an 8-bit unorm texture gives an alpha from 0 to 1, so the comparison holds and the
    // pixel is kept. Its purpose is that the returned value depends on the sample, which keeps the
    // texture read part of the program.
    out.source = R"(
uniform sampler2D vlr_texture0;
uniform ivec4 vlr_exact0;
bool vlr_fragment(out vec4 colour) {
    colour = vec4(vlr_exact0) / 16.0;
    return texture(vlr_texture0, vec2(0.5)).a >= -1.0;
})";
    return true;
}

// Each row pairs a processor function with the GLSL meant to draw the same picture; a null in the
// last field means that there is none. The 8 in the vertex rows is the varying count, two vec4 of
// colour and coordinate, and bare_vertex has 0. The rows with unusable GLSL keep a sound processor
// function, so their fallback can be compared pixel by pixel.
const metal::FunctionEntry kEntries[] = {
    {"exact_probe", metal::FunctionType::Fragment, nullptr, exact_probe_fragment, 0, nullptr, ~0u,
     exact_probe_fragment_glsl},
    {"reading_probe", metal::FunctionType::Fragment, nullptr, exact_probe_fragment, 0, nullptr, ~0u,
     reading_probe_fragment_glsl},
    {"unreadable_vertex", metal::FunctionType::Vertex, plain_vertex, nullptr, 8, nullptr, ~0u, unreadable_vertex_glsl},
    {"empty_array_vertex", metal::FunctionType::Vertex, plain_vertex, nullptr, 8, nullptr, ~0u,
     empty_array_vertex_glsl},
    {"broken_vertex", metal::FunctionType::Vertex, plain_vertex, nullptr, 8, nullptr, ~0u, broken_vertex_glsl},
    {"broken_fragment", metal::FunctionType::Fragment, nullptr, flat_fragment, 0, nullptr, ~0u, broken_fragment_glsl},
    {"refusing_fragment", metal::FunctionType::Fragment, nullptr, flat_fragment, 0, nullptr, ~0u,
     refusing_fragment_glsl},
    {"plain_vertex", metal::FunctionType::Vertex, plain_vertex, nullptr, 8, nullptr, ~0u, plain_vertex_glsl},
    {"flat", metal::FunctionType::Fragment, nullptr, flat_fragment, 0, nullptr, ~0u, flat_fragment_glsl},
    {"paired_vertex", metal::FunctionType::Vertex, plain_vertex, nullptr, 8, nullptr, ~0u, paired_vertex_glsl},
    {"paired_flat", metal::FunctionType::Fragment, nullptr, flat_fragment, 0, nullptr, ~0u, paired_flat_fragment_glsl},
    {"bare_vertex", metal::FunctionType::Vertex, bare_vertex, nullptr, 0, nullptr, ~0u, bare_vertex_glsl},
    {"amber", metal::FunctionType::Fragment, nullptr, amber_fragment, 0, nullptr, ~0u, amber_fragment_glsl},
    {"textured", metal::FunctionType::Fragment, nullptr, textured_fragment, 0, nullptr, ~0u, textured_fragment_glsl},
    {"cutout", metal::FunctionType::Fragment, nullptr, cutout_fragment, 0, nullptr, ~0u, cutout_fragment_glsl},
    {"refusing_vertex", metal::FunctionType::Vertex, plain_vertex, nullptr, 8, nullptr, ~0u, refusing_vertex_glsl},
    {"processor_only_vertex", metal::FunctionType::Vertex, plain_vertex, nullptr, 8, nullptr, ~0u, nullptr},
    {"textured_processor_only", metal::FunctionType::Fragment, nullptr, textured_fragment, 0, nullptr, ~0u, nullptr},
    // The same as "flat" with no GLSL: the processor draws it inside GPU passes.
    {"flat_processor_only", metal::FunctionType::Fragment, nullptr, flat_fragment, 0, nullptr, ~0u, nullptr},
};
// A namespace-scope object, so the registration happens during static initialisation, before a
// test asks a device for the library. The name is the lookup key: the same string is passed to
// new_library throughout this code.
const metal::LibrarySourceRegistration kLibrary({"gl executor test library", kEntries, std::size(kEntries)});

// ---------------------------------------------------------------- passes

constexpr std::uint32_t kW = 40, kH = 30;

// Turns a pixel position with y downwards into clip coordinates on a kW x kH target. For example x
// = 10 gives nx = 10 / 40 * 2 - 1 = -0.5, and y = 0 gives ny = 1, the top. Multiplying by w undoes
// the later division, so x, y and z stay the on-screen values for any positive w. A negative w
// puts the vertex behind the eye.
V at(float x, float y, float z, float4 c, float u = 0, float v = 0, float w = 1) {
    const float nx = x / kW * 2.0f - 1.0f, ny = 1.0f - y / kH * 2.0f;
    return {{nx * w, ny * w, z * w, w}, {c.x, c.y, c.z, c.w}, {u, v, 0, 0}};
}

// What a pass needs to make its objects: the device, the test library and the sample count for new
// pipelines. The device is held by reference, so a Scene must not outlive it. samples is read at
// the moment a pipeline is made; changing it later affects only the pipelines made after that.
struct Scene {
    metal::Device& device;
    std::shared_ptr<metal::Library> library;
    std::uint32_t samples = 1;

    // Builds a pipeline that fits the attachments of draw(): RGBA8 colour, depth with stencil, and
    // this scene's sample count. A new state object is made on each call, so a test that counts GL
    // programs must keep one pipeline and use it again.
    std::shared_ptr<metal::RenderPipelineState> pipeline(const char* fragment,
                                                         const metal::ColorAttachmentDescriptor* blend = nullptr,
                                                         const char* vertex = "plain_vertex") {
        metal::RenderPipelineDescriptor d;
        d.vertex_function = library->new_function(vertex);
        d.fragment_function = library->new_function(fragment);
        // Each attribute is a format, a byte offset and a buffer index, so position, colour and
        // coordinate sit at bytes 0, 16 and 32 of buffer 0. This has to agree with the layout of
        // V, whose size is the stride below.
        for (std::uint32_t a = 0; a < 3; ++a) d.vertex_descriptor.attributes[a] = {metal::VertexFormat::Float4, 16 * a, 0};
        d.vertex_descriptor.layouts[0] = {sizeof(V), metal::VertexStepFunction::PerVertex, 1};
        d.color_attachment.pixel_format = metal::PixelFormat::RGBA8Unorm;
        // The caller's attachment replaces the whole one and not just its blend fields. A caller
        // has to set pixel_format itself, or the RGBA8Unorm chosen on the line above is lost.
        if (blend != nullptr) d.color_attachment = *blend;
        d.depth_attachment_pixel_format = metal::PixelFormat::Depth32Float_Stencil8;
        d.stencil_attachment_pixel_format = metal::PixelFormat::Depth32Float_Stencil8;
        d.raster_sample_count = samples;
        metal::Error e;
        // EXPECT_NE does not stop the test: it records the failure with the description, and the
        // null pointer still goes back to the caller.
        auto p = device.new_render_pipeline_state(d, &e);
        EXPECT_NE(p, nullptr) << e.description;
        return p;
    }
    // Position from buffer 0 as usual; the colour (attribute 1) in `format`
    // at `offset` of buffer `colour_buffer`, stepped as `step` says.
    std::shared_ptr<metal::RenderPipelineState> coloured_by(metal::VertexFormat format, std::uint32_t colour_buffer,
                                                            std::uint32_t offset, std::uint32_t stride,
                                                            metal::VertexStepFunction step) {
        // Describes only attributes 0 and 1. The position always comes from buffer 0 in the layout
        // of V, while the colour can come from another buffer, so the same vertices can be drawn
        // with colours in different formats.
        metal::RenderPipelineDescriptor d;
        d.vertex_function = library->new_function("plain_vertex");
        d.fragment_function = library->new_function("flat");
        d.vertex_descriptor.attributes[0] = {metal::VertexFormat::Float4, 0, 0};
        d.vertex_descriptor.attributes[1] = {format, offset, colour_buffer};
        d.vertex_descriptor.layouts[0] = {sizeof(V), metal::VertexStepFunction::PerVertex, 1};
        // Slot 0 already has the per-vertex layout of V, so a colour taken from buffer 0 must not
        // overwrite it. For another buffer the step rate is 0, and with a Constant step and a
        // stride of 0 each vertex reads the same bytes.
        if (colour_buffer != 0) d.vertex_descriptor.layouts[colour_buffer] = {stride, step, 0};
        d.color_attachment.pixel_format = metal::PixelFormat::RGBA8Unorm;
        d.depth_attachment_pixel_format = metal::PixelFormat::Depth32Float_Stencil8;
        d.stencil_attachment_pixel_format = metal::PixelFormat::Depth32Float_Stencil8;
        d.raster_sample_count = samples;
        metal::Error e;
        auto p = device.new_render_pipeline_state(d, &e);
        EXPECT_NE(p, nullptr) << e.description;
        return p;
    }
    // The buffer is exactly as long as the vertices given. A draw that asks for more vertices than
    // were passed therefore runs past its end, which is how the refusal test provokes its error.
    std::shared_ptr<metal::Buffer> vertices(const std::vector<V>& v) {
        return device.new_buffer(v.data(), v.size() * sizeof(V));
    }
    // Sets the depth fields alone and leaves the stencil part at its defaults. Binding the result
    // replaces whatever depth and stencil state was bound before.
    std::shared_ptr<metal::DepthStencilState> depth(metal::CompareFunction f, bool write) {
        metal::DepthStencilDescriptor d;
        d.depth_compare_function = f;
        d.depth_write_enabled = write;
        return device.new_depth_stencil_state(d);
    }
    // A 16 x 16 texture of four colour blocks with a ramp in alpha, `levels` levels.
    std::shared_ptr<metal::Texture> texture(std::uint32_t levels = 1) {
        metal::TextureDescriptor d;
        d.width = d.height = 16;
        d.mipmap_level_count = levels;
        auto t = device.new_texture(d);
        for (std::uint32_t l = 0; l < levels; ++l) {
            // The side is asked of the texture for each level: 16, 8, 4, 2 and 1 for the five
            // levels the mipmap cases use. The last level is a single texel, where right and low
            // both come out false.
            const std::uint32_t n = t->level_width(l);
            std::vector<std::uint8_t> px(std::size_t{n} * n * 4);
            for (std::uint32_t y = 0; y < n; ++y)
                for (std::uint32_t x = 0; x < n; ++x) {
                    std::uint8_t* p = &px[(std::size_t{y} * n + x) * 4];
                    const bool right = x * 2 >= n, low = y * 2 >= n;
                    p[0] = right ? 230 : 20;
                    p[1] = low ? 200 : 60;
                    // Blue names the level: 40, 90, 140, 190, 240 for levels 0 to 4. Sampling the
                    // wrong level is thus off by 50 units, far beyond the tolerance. A level 5
                    // would give 290 and wrap in the byte, but 16 x 16 has only five levels.
                    p[2] = static_cast<std::uint8_t>(40 + 50 * l);
                    // Alpha rises by 9 a column, from 100 to 235 over the 16 columns of level 0.
                    // Neighbouring columns of one colour block therefore still differ by more than
                    // the 2 units allowed, so a sample taken one texel off shows up.
                    p[3] = static_cast<std::uint8_t>(100 + 9 * x);
                }
            t->replace_region({{0, 0}, {n, n}}, l, 0, px.data(), std::size_t{n} * 4);
        }
        return t;
    }
};

// The result of one pass: pixels in rows of kW * 4 bytes, eight visibility counts, and the error
// text. When error is not empty the pass did not complete and both vectors are empty, so callers
// check it before they index.
struct Drawn {
    std::vector<std::uint8_t> rgba;
    std::vector<std::uint64_t> visible;
    std::string error;
};

using Encode = std::function<void(Scene&, metal::RenderCommandEncoder&)>;

// One pass to be drawn on either executor. The entries of kCases use the name as part of a test
// name, so there it must be unique and made of letters, digits and underscores. Cases built inside
// a test body are free of that rule, since draw() does not read the name.
struct PassCase {
    const char* name;
    std::uint32_t samples;
    Encode encode;
};

// Renders one case from start to finish on a fresh device of the given kind and reads back the
// result. Nothing but the library is shared between two calls, so the processor's picture and the
// GPU's are made from separate textures, buffers and pipelines.
Drawn draw(metal::ExecutorKind kind, const PassCase& c) {
    metal::Device device(2, kind);
    Scene s{device, device.new_library("gl executor test library"), c.samples};
    metal::TextureDescriptor td;
    td.width = kW;
    td.height = kH;
    td.usage = metal::TextureUsage::RenderTarget | metal::TextureUsage::ShaderRead;
    // Made before td is changed, so this texture always has one sample and the default storage and
    // can be read back at the end. The lines below turn the same descriptor into the multisample,
    // private one.
    auto resolved = device.new_texture(td);
    td.sample_count = c.samples;
    td.texture_type = c.samples > 1 ? metal::TextureType::Type2DMultisample : metal::TextureType::Type2D;
    td.storage_mode = metal::StorageMode::Private;
    // With one sample the pass draws straight into the texture that is read back. With more it
    // draws into a separate multisample texture and reaches resolved only through the store action
    // set below.
    auto colour = c.samples > 1 ? device.new_texture(td) : resolved;
    // Only the pixel format changes here, so the depth texture keeps the size and the sample count
    // of the colour texture. Attachments that differ in either are refused.
    td.pixel_format = metal::PixelFormat::Depth32Float_Stencil8;
    auto depth = device.new_texture(td);
    // 64 bytes hold eight 64-bit counts. A case picks a slot by byte offset, so slot n is at 8 * n
    // and 56 is the highest offset that fits.
    auto visibility = device.new_buffer(64);

    metal::RenderPassDescriptor pass;
    pass.color_attachment.texture = colour;
    pass.color_attachment.load_action = metal::LoadAction::Clear;
    pass.color_attachment.clear_color = {0.1, 0.2, 0.3, 1.0};
    // The resolve is asked for only when there is something to resolve. At one sample, colour and
    // resolved are the same texture, and the pass keeps its default store action.
    if (c.samples > 1) {
        pass.color_attachment.store_action = metal::StoreAction::MultisampleResolve;
        pass.color_attachment.resolve_texture = resolved;
    }
    pass.depth_attachment.texture = depth;
    pass.depth_attachment.load_action = metal::LoadAction::Clear;
    pass.depth_attachment.clear_depth = 1.0;
    pass.stencil_attachment.texture = depth;
    pass.stencil_attachment.load_action = metal::LoadAction::Clear;
    pass.visibility_result_buffer = visibility;
    auto queue = device.new_command_queue();
    auto buffer = queue->command_buffer();
    auto e = buffer->render_command_encoder(pass);
    // The case sets all its state and makes its draws here, between the creation of the encoder
    // and end_encoding. It receives the Scene by reference, so a change it makes to samples lasts
    // for this one call.
    c.encode(s, *e);
    e->end_encoding();
    buffer->commit();
    Drawn d;
    // The status is read directly after commit(), so this relies on the work having finished when
    // commit() returns. A refused buffer leaves through here with its description, and the picture
    // is not read at all.
    if (buffer->status() != metal::CommandBufferStatus::Completed) {
        d.error = buffer->error() != nullptr ? buffer->error()->description : "?";
        return d;
    }
    d.rgba.resize(std::size_t{kW} * kH * 4);
    // Reads the single-sample texture in both cases. At four samples the comparison therefore
    // covers the resolve as well as the drawing.
    EXPECT_TRUE(resolved->get_bytes(d.rgba.data(), kW * 4, {{0, 0}, {kW, kH}}, 0, 0));
    d.visible.resize(8);
    std::memcpy(d.visible.data(), visibility->contents(), 64);
    return d;
}

// The three alphas are chosen apart: 1, 0.6 and 0.3. Blending by source alpha gives a different
// mix for each, and the cutout threshold of 0.5 falls between green and blue.
const float4 kRed{0.9f, 0.2f, 0.1f, 1.0f}, kGreen{0.1f, 0.8f, 0.3f, 0.6f}, kBlue{0.2f, 0.3f, 0.9f, 0.3f};

// Binds a new pipeline and vertex buffer and draws all of v as a triangle list. Depth, culling,
// bias, scissor and counting state are not touched, so a case sets those first, and they stay in
// force for the calls after this one.
void triangles(Scene& s, metal::RenderCommandEncoder& e, const std::vector<V>& v, const char* fragment = "flat") {
    e.set_render_pipeline_state(s.pipeline(fragment));
    e.set_vertex_buffer(s.vertices(v), 0, 0);
    e.draw_primitives(metal::PrimitiveType::Triangle, 0, static_cast<std::uint32_t>(v.size()));
}

// Draws a rectangle whose coordinates run from below 0 to repeat, so the address modes act on both
// sides. With repeat 1.5, u goes from -0.45 to 1.5 and v from -0.3 to 1.5. The pipeline, texture
// and sampler stay bound afterwards, which some cases use for a second draw.
void textured(Scene& s, metal::RenderCommandEncoder& e, const metal::SamplerDescriptor& sampler, float repeat,
              std::uint32_t levels, float size) {
    e.set_render_pipeline_state(s.pipeline("textured"));
    e.set_fragment_texture(s.texture(levels), 0);
    e.set_fragment_sampler_state(s.device.new_sampler_state(sampler), 0);
    const float4 white{1, 1, 1, 1};
    // The height is three quarters of the width, so a size of 34 spans x 3 to 37 and y 2 to 27.5
    // and fits the 40 x 30 target. With repeat 3.7 and size 23.3 about 77 texels fall on 23.3
    // pixels across and 71 on 17.5 down, three to four texels a pixel, so levels near 2 are
    // sampled.
    const float x0 = 3, y0 = 2, x1 = 3 + size, y1 = 2 + size * 0.75f;
    e.set_vertex_buffer(s.vertices({at(x0, y0, 0.5f, white, -repeat * 0.3f, -repeat * 0.2f),
                                    at(x1, y0, 0.5f, white, repeat, -repeat * 0.2f), at(x1, y1, 0.5f, white, repeat, repeat),
                                    at(x0, y0, 0.5f, white, -repeat * 0.3f, -repeat * 0.2f),
                                    at(x1, y1, 0.5f, white, repeat, repeat), at(x0, y1, 0.5f, white, -repeat * 0.3f, repeat)}),
                        0, 0);
    e.draw_primitives(metal::PrimitiveType::Triangle, 0, 6);
}

// Uses one mode for s and t and one filter for both minification and magnification. The r mode,
// border colour, anisotropy and level clamps keep their defaults; a case that needs them, or two
// unlike filters, changes the returned descriptor.
metal::SamplerDescriptor sampler(metal::SamplerAddressMode mode, metal::SamplerMinMagFilter filter,
                                 metal::SamplerMipFilter mip = metal::SamplerMipFilter::NotMipmapped) {
    metal::SamplerDescriptor d;
    d.s_address_mode = d.t_address_mode = mode;
    d.min_filter = d.mag_filter = filter;
    d.mip_filter = mip;
    return d;
}

// Two overlapping triangles, the nearer drawn second, each counted.
void depth_and_counts(Scene& s, metal::RenderCommandEncoder& e) {
    // Less with writing on: the order of the draws and the depths already stored decide which
    // samples pass. The red triangle slopes from 0.6 to 0.2, so the green one at 0.4 passes only
    // where red is farther than that, and the second count depends on interpolated depth.
    e.set_depth_stencil_state(s.depth(metal::CompareFunction::Less, true));
    e.set_visibility_result_mode(metal::VisibilityResultMode::Counting, 0);
    triangles(s, e, {at(2.13f, 2.27f, 0.6f, kRed), at(36.31f, 4.09f, 0.2f, kRed), at(10.23f, 28.11f, 0.6f, kRed)});
    e.set_visibility_result_mode(metal::VisibilityResultMode::Counting, 8);
    triangles(s, e, {at(5, 25, 0.4f, kGreen), at(38, 26, 0.4f, kGreen), at(20, 1, 0.4f, kGreen)});
    e.set_visibility_result_mode(metal::VisibilityResultMode::Counting, 16);
    // Entirely behind what is drawn: counts nothing.
    triangles(s, e, {at(14, 12, 0.9f, kBlue), at(22, 12, 0.9f, kBlue), at(18, 18, 0.9f, kBlue)});
}

// A rectangle from (x0, y0) to (x1, y1) in one colour, as two triangles.
std::vector<V> rectangle(float x0, float y0, float x1, float y1, float4 c) {
    // The triangles share the diagonal from (x1, y0) to (x0, y1), and both wind clockwise on
    // screen. A pixel on that diagonal has to be covered by exactly one of them, or a blended or
    // counted rectangle would show the difference.
    return {at(x0, y0, 0.5f, c), at(x1, y0, 0.5f, c), at(x0, y1, 0.5f, c),
            at(x1, y0, 0.5f, c), at(x1, y1, 0.5f, c), at(x0, y1, 0.5f, c)};
}

// Eight blends over a background ramp, one 5-pixel column each: every
// factor and operation the GPU maps, against the processor's blend.
void blend_columns(Scene& s, metal::RenderCommandEncoder& e) {
    using F = metal::BlendFactor;
    using O = metal::BlendOperation;
    // The background goes down without blending, green, blue, red and green at the corners.
    // Destination colour and alpha therefore vary inside each column, and a factor that reads the
    // destination is tried on many values.
    triangles(s, e, {at(0, 0, 0.5f, kGreen), at(40, 0, 0.5f, kBlue), at(0, 30, 0.5f, kRed), at(40, 0, 0.5f, kBlue),
                     at(40, 30, 0.5f, kGreen), at(0, 30, 0.5f, kRed)});
    // Each row gives one factor pair and one operation, used below for colour and alpha alike. Min
    // and Max take no account of the factors in GL and Metal, so for those two rows the factors
    // must make no difference.
    const struct {
        F source, destination;
        O operation;
    } blends[] = {
        {F::One, F::One, O::Subtract},
        {F::OneMinusSourceColor, F::DestinationAlpha, O::Add},
        {F::OneMinusDestinationAlpha, F::DestinationColor, O::ReverseSubtract},
        {F::OneMinusDestinationColor, F::One, O::Min},
        {F::SourceAlphaSaturated, F::OneMinusSourceColor, O::Max},
        {F::DestinationColor, F::Zero, O::Add},
        {F::SourceColor, F::OneMinusDestinationAlpha, O::Subtract},
        {F::Zero, F::OneMinusDestinationColor, O::ReverseSubtract},
    };
    float x = 0.0f;
    for (const auto& b : blends) {
        metal::ColorAttachmentDescriptor c;
        c.pixel_format = metal::PixelFormat::RGBA8Unorm;
        c.blending_enabled = true;
        c.source_rgb_blend_factor = c.source_alpha_blend_factor = b.source;
        c.destination_rgb_blend_factor = c.destination_alpha_blend_factor = b.destination;
        c.rgb_blend_operation = c.alpha_blend_operation = b.operation;
        // Blending belongs to the pipeline, so each column needs a pipeline of its own. The
        // descriptor is built afresh for each pass of the loop, so no setting leaks from one
        // column into the next.
        e.set_render_pipeline_state(s.pipeline("flat", &c));
        // The first four columns draw blue with alpha 0.3 and the last four green with alpha 0.6,
        // so source factors see two alphas. Rows 0, 1, 28 and 29 are left as plain background.
        // Eight columns of 5 pixels fill the width of 40 exactly.
        e.set_vertex_buffer(s.vertices(rectangle(x, 2, x + 5, 28, x < 20 ? kBlue : kGreen)), 0, 0);
        e.draw_primitives(metal::PrimitiveType::Triangle, 0, 6);
        x += 5.0f;
    }
}

// Seven stencil operations on a stencil of 7, one column each, then a
// counted draw of each value the operations leave.
void stencil_columns(Scene& s, metal::RenderCommandEncoder& e) {
    using S = metal::StencilOperation;
    // Makes and binds a state with one comparison and one operation for samples that pass. The
    // reference value is not part of it: that is set on the encoder and stays as it was last set
    // when a new state is bound.
    auto stencil = [&](S operation, metal::CompareFunction compare) {
        metal::DepthStencilDescriptor d;
        d.stencil_enabled = true;
        d.stencil.stencil_compare_function = compare;
        d.stencil.depth_stencil_pass_operation = operation;
        e.set_depth_stencil_state(s.device.new_depth_stencil_state(d));
    };
    // Replace with Always writes the reference to each pixel the draw covers, so the full-size
    // rectangle leaves 7 everywhere. The reference must be set before that draw.
    stencil(S::Replace, metal::CompareFunction::Always);
    e.set_stencil_reference_value(7);
    triangles(s, e, rectangle(0, 0, 40, 30, kRed));
    // Seven operations take 5 pixels each, columns 0 to 34. The last five columns are never
    // touched again and still hold 7 from the first rectangle.
    const S operations[] = {S::Zero,          S::DecrementClamp, S::Invert, S::IncrementWrap,
                            S::DecrementWrap, S::IncrementClamp, S::Keep};
    float x = 0.0f;
    for (const S o : operations) {
        stencil(o, metal::CompareFunction::Always);
        triangles(s, e, rectangle(x, 0, x + 5, 30, kGreen));
        x += 5.0f;
    }
    // Zero, 6, 248, 8, 6, 8 and 7 lie in the columns now.
    const std::uint32_t values[] = {0, 6, 248, 8, 7};
    std::size_t slot = 0;
    for (const std::uint32_t v : values) {
        // Keep makes the counting draws leave the stencil alone, so each value is looked for in
        // the same contents. Over the ten rows from 10 to 20 the counts are 50 for 0, 100 for 6,
        // 50 for 248, 100 for 8 and 100 for 7, which together are the 400 pixels of the band.
        stencil(S::Keep, metal::CompareFunction::Equal);
        e.set_stencil_reference_value(v);
        // slot++ gives the old value, so the five values use byte offsets 0, 8, 16, 24 and 32. The
        // mode has to be set before the draw that it is to count.
        e.set_visibility_result_mode(metal::VisibilityResultMode::Counting, 8 * slot++);
        triangles(s, e, rectangle(0, 10, 40, 20, v == 7 ? kBlue : kRed));
    }
}

// Segments and triangles, each counted in a slot of its own: one end of a
// segment at infinite x, then at infinite depth; a triangle with a corner
// at infinite x whose other corners lie on either side of its row (its
// area is infinite, not NaN), one at infinite y, one at infinite depth;
// and a sound segment and triangle.
void infinite_coordinates(Scene& s, metal::RenderCommandEncoder& e) {
    // The infinity goes through at(), where it stays infinite in the clip coordinate. It thus
    // reaches the executors as vertex data, as a value computed by a program would.
    const float inf = std::numeric_limits<float>::infinity();
    e.set_render_pipeline_state(s.pipeline("flat"));
    // Gives each primitive a visibility slot of its own, so a wrong count points at one primitive.
    // The pipeline is bound once above and shared by all of them.
    auto counted = [&](std::size_t slot, metal::PrimitiveType type, const std::vector<V>& v) {
        e.set_visibility_result_mode(metal::VisibilityResultMode::Counting, 8 * slot);
        e.set_vertex_buffer(s.vertices(v), 0, 0);
        e.draw_primitives(type, 0, static_cast<std::uint32_t>(v.size()));
    };
    const auto line = metal::PrimitiveType::Line, triangle = metal::PrimitiveType::Triangle;
    // The slot numbers are read again by AnInfiniteCoordinateDropsItsPrimitiveOnBoth: 0 to 4 must
    // count nothing, 5 and 6 must count something, and 7 must stay unused. A primitive added here
    // has to keep to that split.
    counted(0, line, {at(3.3f, 4.6f, 0.5f, kRed), at(inf, 9.2f, 0.5f, kRed)});
    counted(1, line, {at(3.3f, 12.6f, 0.5f, kGreen), at(31.7f, 14.2f, inf, kGreen)});
    counted(2, triangle, {at(inf, 15.0f, 0.5f, kBlue), at(6.4f, 5.3f, 0.5f, kBlue), at(9.1f, 25.7f, 0.5f, kBlue)});
    counted(3, triangle, {at(20.2f, inf, 0.5f, kGreen), at(36.4f, 2.3f, 0.5f, kGreen), at(25.1f, 6.7f, 0.5f, kGreen)});
    counted(4, triangle, {at(22.2f, 20.1f, inf, kRed), at(38.4f, 21.3f, 0.5f, kRed), at(27.1f, 28.7f, 0.5f, kRed)});
    counted(5, line, {at(1.4f, 27.6f, 0.5f, kBlue), at(17.9f, 22.2f, 0.5f, kBlue)});
    counted(6, triangle, {at(12.2f, 18.1f, 0.5f, kRed), at(19.4f, 17.3f, 0.5f, kRed), at(14.1f, 23.9f, 0.5f, kRed)});
}

// Each entry runs once on each executor and the two results are compared. The sample count chooses
// the strictness: 1 asks for equal visibility counts, more than 1 allows a small difference at
// edges. The functions hold no state, so the entries do not depend on their order.
const PassCase kCases[] = {
    {"depth_and_counts", 1, depth_and_counts},
    {"blend_columns", 1, blend_columns},
    {"stencil_columns", 1, stencil_columns},
    {"culling_and_winding", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         // Cull mode and winding stay on the encoder across draws, so the three triangles differ
         // only in their vertex order and in the winding in force when each is drawn.
         e.set_cull_mode(metal::CullMode::Back);
         e.set_front_facing_winding(metal::Winding::Clockwise);
         // Clockwise on screen (y down): kept; the other way round: culled.
         triangles(s, e, {at(2, 2, 0.5f, kRed), at(18, 2, 0.5f, kRed), at(2, 20, 0.5f, kRed)});
         triangles(s, e, {at(20, 2, 0.5f, kGreen), at(20, 20, 0.5f, kGreen), at(38, 2, 0.5f, kGreen)});
         e.set_front_facing_winding(metal::Winding::CounterClockwise);
         // This one turns counterclockwise on screen, as the green one does. It is kept because
         // the front winding was switched just before, so a winding change that did not reach the
         // next draw would lose the triangle.
         triangles(s, e, {at(20, 10, 0.5f, kBlue), at(38, 28, 0.5f, kBlue), at(38, 10, 0.5f, kBlue)});
     }},
    {"stencil_mask", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         metal::DepthStencilDescriptor write;
         write.stencil_enabled = true;
         write.stencil.depth_stencil_pass_operation = metal::StencilOperation::Replace;
         e.set_depth_stencil_state(s.device.new_depth_stencil_state(write));
         e.set_stencil_reference_value(7);
         triangles(s, e, {at(0, 0, 0.5f, kRed), at(30, 0, 0.5f, kRed), at(0, 30, 0.5f, kRed)});
         // The second state passes only where the first triangle wrote 7, the reference still
         // being 7, and raises those pixels to 8. The count is therefore the area where the two
         // triangles overlap, and the pixels outside the first keep the value they were cleared
         // to.
         metal::DepthStencilDescriptor test;
         test.stencil_enabled = true;
         test.stencil.stencil_compare_function = metal::CompareFunction::Equal;
         test.stencil.depth_stencil_pass_operation = metal::StencilOperation::IncrementClamp;
         e.set_depth_stencil_state(s.device.new_depth_stencil_state(test));
         e.set_visibility_result_mode(metal::VisibilityResultMode::Counting, 0);
         triangles(s, e, {at(10, 5, 0.5f, kGreen), at(40, 5, 0.5f, kGreen), at(10, 30, 0.5f, kGreen)});
     }},
    {"blending_and_discard", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         triangles(s, e, {at(0, 0, 0.5f, kRed), at(40, 0, 0.5f, kRed), at(0, 30, 0.5f, kRed)});
         metal::ColorAttachmentDescriptor over;
         over.pixel_format = metal::PixelFormat::RGBA8Unorm;
         over.blending_enabled = true;
         over.source_rgb_blend_factor = over.source_alpha_blend_factor = metal::BlendFactor::SourceAlpha;
         over.destination_rgb_blend_factor = over.destination_alpha_blend_factor =
             metal::BlendFactor::OneMinusSourceAlpha;
         // Alpha is left out of the mask, so the blend changes red, green and blue only. The
         // target keeps the alpha of 1 that the clear colour and the red ground both have,
         // although the source alphas are 0.6 and 0.3.
         over.write_mask = metal::ColorWriteMask::Red | metal::ColorWriteMask::Green | metal::ColorWriteMask::Blue;
         e.set_render_pipeline_state(s.pipeline("flat", &over));
         e.set_vertex_buffer(s.vertices({at(4, 4, 0.5f, kGreen), at(38, 8, 0.5f, kBlue), at(8, 28, 0.5f, kGreen)}), 0,
                             0);
         e.draw_primitives(metal::PrimitiveType::Triangle, 0, 3);
         // The corner alphas are 0.3, 0.6 and 1, so the 0.5 limit runs across the inside of the
         // triangle. The discarded side shows what was drawn before.
         triangles(s, e, {at(20, 14, 0.5f, kBlue), at(39, 29, 0.5f, kGreen), at(20, 29, 0.5f, kRed)}, "cutout");
     }},
    {"repeat_linear", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         textured(s, e, sampler(metal::SamplerAddressMode::Repeat, metal::SamplerMinMagFilter::Linear), 1.5f, 1, 34);
     }},
    {"clamp_nearest", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         textured(s, e, sampler(metal::SamplerAddressMode::ClampToEdge, metal::SamplerMinMagFilter::Nearest), 1.3f, 1,
                  34);
     }},
    {"mirror_linear", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         // With repeat 2, u runs from -0.6 to 2 and crosses the tiles on both sides of the first,
         // so a reflected tile is seen below 0 and another above 1.
         textured(s, e, sampler(metal::SamplerAddressMode::MirrorRepeat, metal::SamplerMinMagFilter::Linear), 2.0f, 1,
                  34);
     }},
    {"border_nearest", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         auto d = sampler(metal::SamplerAddressMode::ClampToBorderColor, metal::SamplerMinMagFilter::Nearest);
         d.border_color = metal::SamplerBorderColor::OpaqueWhite;
         textured(s, e, d, 1.4f, 1, 34);
     }},
    {"mirror_clamp_linear", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         // Here u runs from -0.6 to 2. The part below 0 shows the one mirrored copy, while beyond
         // 1 the edge texel is held, so both halves of this address mode are in the picture.
         textured(s, e, sampler(metal::SamplerAddressMode::MirrorClampToEdge, metal::SamplerMinMagFilter::Linear), 2.0f,
                  1, 34);
     }},
    {"zero_clamp_nearest", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         auto d = sampler(metal::SamplerAddressMode::ClampToZero, metal::SamplerMinMagFilter::Nearest);
         d.border_color = metal::SamplerBorderColor::OpaqueWhite;  // a zero clamp keeps its transparent black
         textured(s, e, d, 1.4f, 1, 34);
     }},
    {"mipmaps_linear", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         // About three to four texels fall on a pixel, so the level lies near 2, between whole
         // levels over most of the range. The linear mip filter has to mix two levels whose blue
         // differs by 50.
         textured(s, e,
                  sampler(metal::SamplerAddressMode::Repeat, metal::SamplerMinMagFilter::Linear,
                          metal::SamplerMipFilter::Linear),
                  3.7f, 5, 23.3f);
     }},
    {"mipmaps_from_level_one", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         auto d = sampler(metal::SamplerAddressMode::Repeat, metal::SamplerMinMagFilter::Nearest,
                          metal::SamplerMipFilter::Nearest);
         // About 25 texels over 34 pixels is a magnification, which by itself would read level 0.
         // The lower clamp alone moves sampling further down, and the blue channel shows whether
         // it took effect.
         d.lod_min_clamp = 1.5f;
         textured(s, e, d, 1.2f, 5, 34);
     }},
    {"mipmaps_minified", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         textured(s, e,
                  sampler(metal::SamplerAddressMode::Repeat, metal::SamplerMinMagFilter::Nearest,
                          metal::SamplerMipFilter::Nearest),
                  3.7f, 5, 23.3f);
     }},
    {"segments", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         e.set_render_pipeline_state(s.pipeline("flat"));
         // Four segments, chosen for their slopes: one gently falling, one steep, one almost
         // vertical that moves 0.1 pixel in x, and one almost level that moves 0.1 in y. Each has
         // two end colours or keeps one, so interpolation along the segment is compared too.
         e.set_vertex_buffer(s.vertices({at(1.2f, 1.7f, 0.5f, kRed), at(37.6f, 9.3f, 0.5f, kGreen),
                                         at(5.3f, 28.6f, 0.5f, kBlue), at(11.7f, 2.4f, 0.5f, kRed),
                                         at(30.2f, 29.1f, 0.5f, kGreen), at(30.3f, 12.2f, 0.5f, kGreen),
                                         at(2.1f, 20.3f, 0.5f, kBlue), at(38.8f, 20.2f, 0.5f, kBlue)}),
                             0, 0);
         e.draw_primitives(metal::PrimitiveType::Line, 0, 8);
     }},
    {"ties_on_pixel_centres", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         // A blended quad whose shared diagonal and corners lie on pixel
         // centres (y not a binary fraction): each such pixel is blended
         // as often as the processor blends it; and segments whose rows
         // round from exact halves.
         metal::ColorAttachmentDescriptor over;
         over.pixel_format = metal::PixelFormat::RGBA8Unorm;
         over.blending_enabled = true;
         over.source_rgb_blend_factor = over.source_alpha_blend_factor = metal::BlendFactor::SourceAlpha;
         over.destination_rgb_blend_factor = over.destination_alpha_blend_factor =
             metal::BlendFactor::OneMinusSourceAlpha;
         e.set_render_pipeline_state(s.pipeline("flat", &over));
         e.set_visibility_result_mode(metal::VisibilityResultMode::Counting, 0);
         // The corner (4.5, 3.5) is the centre of pixel (4, 3), so the rules for ties decide who
         // covers it. With alpha blending a pixel covered twice, or not at all, changes colour as
         // well as the count in slot 0.
         const V tl = at(4.5f, 3.5f, 0.5f, kGreen), tr = at(25.5f, 3.5f, 0.5f, kGreen),
                 br = at(25.5f, 14.5f, 0.5f, kBlue), bl = at(4.5f, 14.5f, 0.5f, kBlue);
         e.set_vertex_buffer(s.vertices({tl, tr, br, tl, br, bl}), 0, 0);
         e.draw_primitives(metal::PrimitiveType::Triangle, 0, 6);
         e.set_render_pipeline_state(s.pipeline("flat"));
         e.set_visibility_result_mode(metal::VisibilityResultMode::Counting, 8);
         // The first segment falls 6 rows over 36 columns, a sixth of a pixel a column. Three
         // columns from its start y is exactly 21.0, on the border between rows 20 and 21, so the
         // rounding rule chooses the row. The second is the steep counterpart, 13 rows over 4
         // columns.
         e.set_vertex_buffer(s.vertices({at(2.5f, 20.5f, 0.5f, kRed), at(38.5f, 26.5f, 0.5f, kRed),
                                         at(30.5f, 16.5f, 0.5f, kGreen), at(34.5f, 29.5f, 0.5f, kGreen)}),
                             0, 0);
         e.draw_primitives(metal::PrimitiveType::Line, 0, 4);
     }},
    {"segments_through_the_near_plane", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         // Segments from behind the near plane to near the far one, each
         // cut where its depth reaches 0: the part in front alone is drawn
         // and counted, whichever depth range the rasteriser is handed.
         e.set_render_pipeline_state(s.pipeline("flat"));
         e.set_visibility_result_mode(metal::VisibilityResultMode::Counting, 0);
         // The cut can be worked out by hand. The second segment goes from depth -0.7 to 0.7 and
         // reaches 0 half way, at (20, 21). The first goes from -0.5 to 0.9 and reaches 0 after
         // 0.5 / 1.4 of its length, near x = 14.7.
         e.set_vertex_buffer(s.vertices({at(1.5f, 4.5f, -0.5f, kRed), at(38.5f, 9.5f, 0.9f, kRed),
                                         at(36.5f, 27.5f, -0.7f, kGreen), at(3.5f, 14.5f, 0.7f, kGreen)}),
                             0, 0);
         e.draw_primitives(metal::PrimitiveType::Line, 0, 4);
     }},
    {"segments_of_an_array_varying_and_of_none", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         // Colours carried in one GLSL array, blended from end to end; then
         // segments whose vertex stage carries nothing at all.
         e.set_render_pipeline_state(s.pipeline("paired_flat", nullptr, "paired_vertex"));
         e.set_visibility_result_mode(metal::VisibilityResultMode::Counting, 0);
         e.set_vertex_buffer(s.vertices({at(2.5f, 3.5f, 0.5f, kRed), at(37.5f, 12.5f, 0.5f, kBlue),
                                         at(4.5f, 26.5f, 0.5f, kGreen), at(33.5f, 18.5f, 0.5f, kRed)}),
                             0, 0);
         e.draw_primitives(metal::PrimitiveType::Line, 0, 4);
         // Neither stage of this pipeline has varyings. The buffer still holds full V records with
         // red in them, but only the position is used and the segment comes out amber.
         e.set_render_pipeline_state(s.pipeline("amber", nullptr, "bare_vertex"));
         e.set_visibility_result_mode(metal::VisibilityResultMode::Counting, 8);
         e.set_vertex_buffer(s.vertices({at(6.5f, 8.5f, 0.5f, kRed), at(30.5f, 28.5f, 0.5f, kRed)}), 0, 0);
         e.draw_primitives(metal::PrimitiveType::Line, 0, 2);
     }},
    {"near_plane_culled", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         // Triangles with a corner behind the near plane (one behind the
         // eye as well): kept or culled by the winding of what stays.
         e.set_cull_mode(metal::CullMode::Back);
         e.set_front_facing_winding(metal::Winding::Clockwise);
         e.set_visibility_result_mode(metal::VisibilityResultMode::Counting, 0);
         // The third corner has a depth of -0.4 and a w of 0.5, so its clip z is -0.2, behind the
         // near plane while still in front of the eye. The corners turn clockwise, so what remains
         // after clipping is a front face.
         triangles(s, e, {at(3.3f, 2.7f, 0.5f, kRed), at(18.6f, 3.1f, 0.5f, kRed), at(6.2f, 22.9f, -0.4f, kRed, 0, 0, 0.5f)});
         e.set_visibility_result_mode(metal::VisibilityResultMode::Counting, 8);
         // Much the same shape as the red one, with its last two corners exchanged. It turns
         // counterclockwise, is a back face and should add nothing to slot 1.
         triangles(s, e, {at(21.3f, 2.7f, 0.5f, kGreen), at(24.2f, 22.9f, -0.4f, kGreen, 0, 0, 0.5f),
                          at(36.6f, 3.1f, 0.5f, kGreen)});
         e.set_visibility_result_mode(metal::VisibilityResultMode::Counting, 16);
         // With w = -0.7 the last corner is behind the eye. Its projected position still makes the
         // three points turn clockwise, but one negative w reverses the winding of the part in
         // front, so a test on the projected points alone would judge this triangle the wrong way
         // round.
         triangles(s, e, {at(4.4f, 14.1f, 0.3f, kBlue), at(33.7f, 16.3f, 0.3f, kBlue),
                          at(20.1f, 27.9f, 0.6f, kBlue, 0, 0, -0.7f)});
     }},
    {"multisample_4", 4,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         // The counting mode set last in depth_and_counts, offset 16, is still in force when the
         // segment below is drawn. The blue triangle counted nothing there, so slot 2 holds the
         // samples of the segment alone.
         depth_and_counts(s, e);
         e.set_render_pipeline_state(s.pipeline("flat"));
         e.set_vertex_buffer(s.vertices({at(0.5f, 29, 0.1f, kBlue), at(39, 0.5f, 0.1f, kRed)}), 0, 0);
         e.draw_primitives(metal::PrimitiveType::Line, 0, 2);
     }},
    {"slope_bias_multisampled", 4,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         // The same sloped triangle twice, the second pulled nearer by its
         // slope alone: only the offset lets it pass a Less test.
         e.set_depth_stencil_state(s.depth(metal::CompareFunction::Less, true));
         triangles(s, e, {at(2.3f, 2.1f, 0.2f, kRed), at(37.7f, 4.4f, 0.8f, kRed), at(6.2f, 28.3f, 0.5f, kRed)});
         // The arguments are the constant bias, the slope scale and the clamp. Depth changes by
         // about 0.016 a pixel in x and 0.009 in y, so a scale of -1 pulls the second triangle
         // nearer by roughly 0.016. Without it the equal depths would all fail Less.
         e.set_depth_bias(0.0f, -1.0f, 0.0f);
         triangles(s, e, {at(2.3f, 2.1f, 0.2f, kGreen), at(37.7f, 4.4f, 0.8f, kGreen), at(6.2f, 28.3f, 0.5f, kGreen)});
     }},
    {"processor_draw_between_gpu_draws", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         // Depth has to travel both ways for this case. The processor's green triangle slopes from
         // 0.3 to 0.7 and is tested against the red at 0.5 that the GPU wrote. The blue one on the
         // GPU at 0.4 is then tested against depths the processor left.
         e.set_depth_stencil_state(s.depth(metal::CompareFunction::LessEqual, true));
         triangles(s, e, {at(2.13f, 2.27f, 0.5f, kRed), at(36.31f, 4.09f, 0.5f, kRed), at(10.23f, 28.11f, 0.5f, kRed)});
         e.set_visibility_result_mode(metal::VisibilityResultMode::Counting, 0);
         triangles(s, e, {at(5, 25, 0.3f, kGreen), at(38, 26, 0.7f, kGreen), at(20, 1, 0.3f, kGreen)},
                   "flat_processor_only");
         e.set_visibility_result_mode(metal::VisibilityResultMode::Counting, 8);
         triangles(s, e, {at(0, 10, 0.4f, kBlue), at(40, 12, 0.4f, kBlue), at(20, 30, 0.4f, kBlue)});
     }},
    // GL blends for itself only where no exact program does: with more
    // than one sample, every factor and operation goes through its mapping.
    {"blend_columns_multisampled", 4, blend_columns},
    {"border_black_nearest", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         auto d = sampler(metal::SamplerAddressMode::ClampToBorderColor, metal::SamplerMinMagFilter::Nearest);
         // Opaque black differs from the transparent black of a zero clamp in alpha alone, 255
         // against 0, and the comparison covers alpha, so taking one for the other is caught.
         d.border_color = metal::SamplerBorderColor::OpaqueBlack;
         textured(s, e, d, 1.4f, 1, 34);
     }},
    {"zero_clamp_on_t_alone", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         auto d = sampler(metal::SamplerAddressMode::Repeat, metal::SamplerMinMagFilter::Nearest);
         // Only t is clamped to zero. Beyond the texture in u the picture repeats, while beyond it
         // in v it is transparent black, so applying one mode to both axes would be seen.
         d.t_address_mode = metal::SamplerAddressMode::ClampToZero;
         textured(s, e, d, 1.4f, 1, 34);
     }},
    {"zero_clamp_on_r_of_a_flat_texture", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         auto d = sampler(metal::SamplerAddressMode::ClampToEdge, metal::SamplerMinMagFilter::Linear);
         // A two-dimensional texture has no r coordinate, so the zero clamp on r must have no
         // effect, and the picture is that of a plain edge clamp with a linear filter.
         d.r_address_mode = metal::SamplerAddressMode::ClampToZero;
         textured(s, e, d, 1.4f, 1, 34);
     }},
    {"mipmaps_blended_between_nearest_levels", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         textured(s, e,
                  sampler(metal::SamplerAddressMode::Repeat, metal::SamplerMinMagFilter::Nearest,
                          metal::SamplerMipFilter::Linear),
                  3.7f, 5, 23.3f);
     }},
    {"constant_colour_in_each_format", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         using F = metal::VertexFormat;
         // Floats 0.8, 0.3, 0.6, 0.9, then the bytes B G R A of a colour.
         std::vector<std::uint8_t> bytes(20);
         // These sixteen bytes serve all four float formats. Float reads the first number, Float2
         // the first two and so on, and the components a format does not supply must be filled in
         // alike by both executors.
         const float f[4] = {0.8f, 0.3f, 0.6f, 0.9f};
         std::memcpy(bytes.data(), f, sizeof f);
         // The byte order is blue, green, red, alpha, so the colour is red 230, green 120, blue
         // 40. Reading the bytes as RGBA would exchange the 230 and the 40.
         const std::uint8_t bgra[4] = {40, 120, 230, 255};
         std::memcpy(bytes.data() + 16, bgra, 4);
         auto colour = s.device.new_buffer(bytes.data(), bytes.size());
         // UChar4 is not normalised: a byte of 1 arrives as 1.0, so these four give full red, no
         // green, full blue and full alpha. Larger bytes would be clamped to 1 by the unorm target
         // and could not be told apart.
         std::vector<std::uint8_t> ones = {1, 0, 1, 1};
         auto unit = s.device.new_buffer(ones.data(), ones.size());
         const struct {
             F format;
             std::uint32_t offset;
             bool unit_bytes;
         } columns[] = {
             {F::Float, 0, false},  {F::Float2, 0, false}, {F::Float3, 0, false},
             {F::Float4, 0, false}, {F::UChar4Normalized_BGRA, 16, false},
             {F::UChar4, 0, true},
         };
         // Columns are 5 pixels wide and start 5.5 apart, so six of them end at 32.5. Every other
         // column has its left and right edges on pixel centres, where the tie rules decide the
         // coverage.
         float x = 0.0f;
         for (const auto& c : columns) {
             e.set_render_pipeline_state(
                 s.coloured_by(c.format, 1, c.offset, 0, metal::VertexStepFunction::Constant));
             e.set_vertex_buffer(c.unit_bytes ? unit : colour, 0, 1);
             e.set_vertex_buffer(s.vertices(rectangle(x, 3, x + 5, 27, kRed)), 0, 0);
             e.draw_primitives(metal::PrimitiveType::Triangle, 0, 6);
             x += 5.5f;
         }
     }},
    {"per_vertex_byte_colours", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         // Three vertices' colours as bytes, four a vertex.
         const std::uint8_t bgra[12] = {20, 200, 240, 255, 230, 40, 10, 200, 90, 160, 30, 128};
         // One vertex each of pure red, green and blue in unnormalised bytes, all with alpha 1. A
         // stride or offset that is wrong would mix the channels of neighbouring vertices.
         const std::uint8_t units[12] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1};
         const std::vector<V> left = {at(1, 2, 0.5f, kRed), at(19, 4, 0.5f, kRed), at(3, 28, 0.5f, kRed)};
         const std::vector<V> right = {at(21, 2, 0.5f, kRed), at(39, 4, 0.5f, kRed), at(23, 28, 0.5f, kRed)};
         e.set_render_pipeline_state(
             s.coloured_by(metal::VertexFormat::UChar4Normalized_BGRA, 1, 0, 4, metal::VertexStepFunction::PerVertex));
         e.set_vertex_buffer(s.device.new_buffer(bgra, sizeof bgra), 0, 1);
         e.set_vertex_buffer(s.vertices(left), 0, 0);
         e.draw_primitives(metal::PrimitiveType::Triangle, 0, 3);
         e.set_render_pipeline_state(
             s.coloured_by(metal::VertexFormat::UChar4, 1, 0, 4, metal::VertexStepFunction::PerVertex));
         e.set_vertex_buffer(s.device.new_buffer(units, sizeof units), 0, 1);
         e.set_vertex_buffer(s.vertices(right), 0, 0);
         e.draw_primitives(metal::PrimitiveType::Triangle, 0, 3);
     }},
    {"indexed_strip_from_a_base_vertex", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         e.set_render_pipeline_state(s.pipeline("flat"));
         e.set_visibility_result_mode(metal::VisibilityResultMode::Counting, 0);
         // Two unused vertices first; the indices count from the third.
         e.set_vertex_buffer(s.vertices({at(0, 0, 0.5f, kBlue), at(1, 1, 0.5f, kBlue), at(3.3f, 2.1f, 0.5f, kRed),
                                         at(35.2f, 3.7f, 0.5f, kGreen), at(4.1f, 26.6f, 0.5f, kBlue),
                                         at(37.4f, 27.8f, 0.5f, kRed)}),
                             0, 0);
         const std::uint16_t indices[] = {9, 0, 1, 2, 3};  // the first is skipped by the offset
         // Four indices are read from byte offset 2, one 16-bit index in, and 2 is added to each,
         // so 0, 1, 2, 3 name vertices 2 to 5. The index 9 that is passed over would name vertex
         // 11, beyond the six in the buffer.
         e.draw_indexed_primitives(metal::PrimitiveType::TriangleStrip, 4, metal::IndexType::UInt16,
                                   s.device.new_buffer(indices, sizeof indices), 2, 2);
     }},
    {"indices_far_into_the_buffer", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         // The first draw of the device names vertices past a thousand: the
         // processor's per-vertex bookkeeping grows to hold them.
         std::vector<V> v(5000, at(0, 0, 0.5f, kBlue));
         v[4997] = at(3.4f, 2.6f, 0.5f, kRed);
         v[4998] = at(36.2f, 5.3f, 0.5f, kGreen);
         v[4999] = at(9.7f, 27.1f, 0.5f, kBlue);
         e.set_render_pipeline_state(s.pipeline("flat"));
         e.set_vertex_buffer(s.vertices(v), 0, 0);
         e.set_visibility_result_mode(metal::VisibilityResultMode::Counting, 0);
         const std::uint16_t indices[] = {4997, 4998, 4999};
         e.draw_indexed_primitives(metal::PrimitiveType::Triangle, 3, metal::IndexType::UInt16,
                                   s.device.new_buffer(indices, sizeof indices), 0, 0);
     }},
    // A sample count GL cannot make exactly: the whole pass, its texture
    // brought back first, is the processor's.
    {"textured_at_two_samples", 2,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         textured(s, e, sampler(metal::SamplerAddressMode::Repeat, metal::SamplerMinMagFilter::Linear), 1.5f, 1, 34);
     }},
    {"constant_depth_bias", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         // The same triangle twice: only the second's constant offset lets
         // it pass a Less test.
         e.set_depth_stencil_state(s.depth(metal::CompareFunction::Less, true));
         triangles(s, e, {at(2.3f, 2.1f, 0.5f, kRed), at(37.7f, 4.4f, 0.5f, kRed), at(6.2f, 28.3f, 0.5f, kRed)});
         // Both triangles lie at a depth of 0.5. The constant offset brings the second to about
         // 0.49, which passes Less against 0.5, so the green covers the red and slot 0 counts its
         // area.
         e.set_depth_bias(-0.01f, 0.0f, 0.0f);
         e.set_visibility_result_mode(metal::VisibilityResultMode::Counting, 0);
         triangles(s, e, {at(2.3f, 2.1f, 0.5f, kGreen), at(37.7f, 4.4f, 0.5f, kGreen), at(6.2f, 28.3f, 0.5f, kGreen)});
     }},
    {"sampling_with_no_texture_bound", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         // A texture drawn first, then a draw with none through a white
         // border sampler, its coordinates beyond the border: it reads
         // transparent black, nothing of the first binding nor the border.
         textured(s, e, sampler(metal::SamplerAddressMode::Repeat, metal::SamplerMinMagFilter::Nearest), 1.0f, 1, 16);
         // The pipeline, still the textured one, is kept from the call above and only the texture
         // is taken away. Coordinates from -0.5 to 1.5 reach beyond the border on each side, so a
         // white pixel would betray the border colour and a coloured one the old texture.
         e.set_fragment_texture(nullptr, 0);
         auto border = sampler(metal::SamplerAddressMode::ClampToBorderColor, metal::SamplerMinMagFilter::Linear);
         border.border_color = metal::SamplerBorderColor::OpaqueWhite;
         e.set_fragment_sampler_state(s.device.new_sampler_state(border), 0);
         e.set_vertex_buffer(s.vertices({at(20, 2, 0.5f, kRed, -0.5f, -0.5f), at(39, 2, 0.5f, kRed, 1.5f, -0.5f),
                                         at(20, 28, 0.5f, kRed, -0.5f, 1.5f)}),
                             0, 0);
         e.draw_primitives(metal::PrimitiveType::Triangle, 0, 3);
     }},
    {"processor_textured_draw_after_a_gpu_one", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         // The processor's segment samples the texture the GPU one used.
         textured(s, e, sampler(metal::SamplerAddressMode::Repeat, metal::SamplerMinMagFilter::Nearest), 1.3f, 1, 20);
         // Only the pipeline and the vertices change. The texture and sampler are still those
         // bound by textured(), so the processor reads a texture that has just been used on the
         // GPU, through the state bound earlier.
         e.set_render_pipeline_state(s.pipeline("textured_processor_only"));
         const float4 white{1, 1, 1, 1};
         e.set_vertex_buffer(s.vertices({at(22, 3, 0.5f, white, 0, 0), at(39, 3, 0.5f, white, 1.2f, 0),
                                         at(22, 28, 0.5f, white, 0, 1.4f)}),
                             0, 0);
         e.draw_primitives(metal::PrimitiveType::Triangle, 0, 3);
     }},
    // A maximum anisotropy above 1 changes no filter: nearest stays nearest,
    // magnified and minified.
    {"anisotropy_with_nearest_filters", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         auto d = sampler(metal::SamplerAddressMode::Repeat, metal::SamplerMinMagFilter::Nearest);
         d.max_anisotropy = 16;
         textured(s, e, d, 1.3f, 1, 34);
     }},
    {"anisotropy_with_nearest_filters_minified", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         auto d = sampler(metal::SamplerAddressMode::Repeat, metal::SamplerMinMagFilter::Nearest,
                          metal::SamplerMipFilter::Nearest);
         // The level is chosen by the same coordinates as in the minified nearest case, with about
         // three to four texels a pixel. An implementation that took extra samples for the
         // anisotropy would blend neighbouring texels and differ from the single nearest one.
         d.max_anisotropy = 2;
         textured(s, e, d, 3.7f, 5, 23.3f);
     }},
    // The border colour only beyond the texture; within it the linear
    // filter's columns and rows are clamped, never blended with the border.
    {"border_white_linear", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         auto d = sampler(metal::SamplerAddressMode::ClampToBorderColor, metal::SamplerMinMagFilter::Linear);
         d.border_color = metal::SamplerBorderColor::OpaqueWhite;
         textured(s, e, d, 1.4f, 1, 34);
     }},
    {"zero_clamp_linear_on_s_alone_mipmapped", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         auto d = sampler(metal::SamplerAddressMode::ClampToEdge, metal::SamplerMinMagFilter::Nearest,
                          metal::SamplerMipFilter::Linear);
         // The axes differ on purpose: s turns transparent black beyond the texture while t holds
         // its edge. Down the rectangle there is just over one texel a pixel, so the minification
         // filter, set to linear below, is the one that applies although magnification is nearest.
         d.s_address_mode = metal::SamplerAddressMode::ClampToZero;
         d.min_filter = metal::SamplerMinMagFilter::Linear;
         textured(s, e, d, 1.4f, 5, 34);
     }},
    // The same border state drawn multisampled, where the processor draws
    // the whole pass.
    {"border_black_linear_multisampled", 4,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         auto d = sampler(metal::SamplerAddressMode::ClampToBorderColor, metal::SamplerMinMagFilter::Linear);
         d.border_color = metal::SamplerBorderColor::OpaqueBlack;
         textured(s, e, d, 1.4f, 1, 34);
     }},
    // A primitive with an infinite screen coordinate is dropped, segment
    // and triangle alike, and counts nothing; the sound ones beside them
    // are drawn and counted.
    // Triangles drawn as their edges: not the processor's filled
    // coverage, and counted as segments are, a pixel at every sample.
    {"triangle_edges", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         // The fill mode is encoder state, so it has to be set before the draw. The three corners
         // have different colours, so interpolation along each edge is compared as well as the
         // pixels chosen.
         e.set_triangle_fill_mode(metal::TriangleFillMode::Lines);
         e.set_visibility_result_mode(metal::VisibilityResultMode::Counting, 0);
         triangles(s, e, {at(3.3f, 2.6f, 0.5f, kRed), at(36.7f, 7.2f, 0.5f, kGreen), at(9.4f, 27.3f, 0.5f, kBlue)});
     }},
    {"triangle_edges_multisampled", 4,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         e.set_triangle_fill_mode(metal::TriangleFillMode::Lines);
         e.set_visibility_result_mode(metal::VisibilityResultMode::Counting, 0);
         triangles(s, e, {at(3.3f, 2.6f, 0.5f, kRed), at(36.7f, 7.2f, 0.5f, kGreen), at(9.4f, 27.3f, 0.5f, kBlue)});
     }},
    // One buffer read by two draws, the second further into it than the
    // first: its vertices past the first's are its own.
    {"buffer_read_further_by_a_later_draw", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         e.set_render_pipeline_state(s.pipeline("flat"));
         e.set_vertex_buffer(s.vertices({at(2.4f, 1.8f, 0.5f, kRed), at(21.7f, 3.1f, 0.5f, kRed),
                                         at(4.2f, 17.6f, 0.5f, kRed), at(38.3f, 12.4f, 0.5f, kBlue),
                                         at(36.9f, 28.7f, 0.5f, kGreen), at(17.2f, 27.5f, 0.5f, kBlue)}),
                             0, 0);
         e.draw_primitives(metal::PrimitiveType::Triangle, 0, 3);
         // Starts again at vertex 0 and goes on to vertex 5. If only the part of the buffer needed
         // by the first draw were kept, the second triangle would lie outside it. Drawing the
         // first triangle twice in the same red changes nothing.
         e.draw_primitives(metal::PrimitiveType::Triangle, 0, 6);
     }},
    // A state changed under one program, then segments under that state:
    // each draw is drawn under its own.
    {"scissor_changed_then_segments", 1,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         triangles(s, e, {at(1.3f, 1.6f, 0.5f, kRed), at(38.4f, 2.7f, 0.5f, kRed), at(3.1f, 28.2f, 0.5f, kRed)});
         // The rectangle is x, y, width, height, so columns 7 to 29 and rows 5 to 23 remain open.
         // The red triangle was drawn before it and is not cut, while the two blue and green
         // primitives after it are.
         e.set_scissor_rect({7, 5, 23, 19});
         e.set_vertex_buffer(s.vertices({at(2.2f, 27.4f, 0.5f, kBlue), at(37.6f, 6.3f, 0.5f, kBlue),
                                         at(39.1f, 29.3f, 0.5f, kBlue), at(0.6f, 26.8f, 0.5f, kGreen),
                                         at(36.2f, 0.9f, 0.5f, kGreen)}),
                             0, 0);
         e.draw_primitives(metal::PrimitiveType::Triangle, 0, 3);
         // Vertices 3 and 4 follow the triangle in the same buffer. The segment runs nearly corner
         // to corner, so both its ends are outside the scissor and only its middle part may
         // appear.
         e.draw_primitives(metal::PrimitiveType::Line, 3, 2);
     }},
    {"infinite_coordinates", 1, infinite_coordinates},
    {"infinite_coordinates_multisampled", 4, infinite_coordinates},
    {"processor_draw_multisampled", 4,
     [](Scene& s, metal::RenderCommandEncoder& e) {
         // The depth here is per sample. The processor's green draw reads and writes four depths a
         // pixel between two GPU draws, and the blue count in slot 1 is right only if all of them
         // arrive in both directions.
         e.set_depth_stencil_state(s.depth(metal::CompareFunction::LessEqual, true));
         triangles(s, e, {at(2.13f, 2.27f, 0.5f, kRed), at(36.31f, 4.09f, 0.5f, kRed), at(10.23f, 28.11f, 0.5f, kRed)});
         triangles(s, e, {at(5, 25, 0.3f, kGreen), at(38, 26, 0.7f, kGreen), at(20, 1, 0.3f, kGreen)},
                   "flat_processor_only");
         e.set_visibility_result_mode(metal::VisibilityResultMode::Counting, 8);
         triangles(s, e, {at(0, 10, 0.4f, kBlue), at(40, 12, 0.4f, kBlue), at(20, 30, 0.4f, kBlue)});
     }},
};

// The fixture has no set-up of its own. It is there so that each PassCase becomes a separate test
// with its own name and result.
class GlExecutorPasses : public ::testing::TestWithParam<PassCase> {};

// Whether the process's GL has what the executor covers triangles and
// segments as the processor covers them with: clip control, precise
// arithmetic and (for segments) double precision. Without them GL's own
// coverage stays, and a pixel on an edge may fall the other way.
bool processor_coverage() {
    // The GL calls below need a current context, so one is made current first. If that fails, the
    // answer is false and the comparison uses its looser rules.
    if (!metal::gl::make_current()) return false;
    const int version = epoxy_gl_version();
    // epoxy_gl_version gives ten times the major version plus the minor, so 45 means 4.5, where
    // clip control became core. Version 4.0 brought the shader features of the two other
    // extensions, so below it both must be present, not one.
    return (version >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control")) &&
           (version >= 40 ||
            (epoxy_has_gl_extension("GL_ARB_gpu_shader5") && epoxy_has_gl_extension("GL_ARB_gpu_shader_fp64")));
}

// Whether pixel p of a kW x kH image touches one of another colour, a
// corner included: an edge through a pixel centre that the processor leaves
// out has its covered neighbours only across the corner.
bool on_edge(const std::vector<std::uint8_t>& rgba, std::size_t p) {
    // Signed types, because x - 1 and y - 1 go below zero in the first column and row. Neighbours
    // outside the picture are skipped, so a pixel in a corner is compared with three others.
    const long x = static_cast<long>(p % kW), y = static_cast<long>(p / kW);
    for (long dy = -1; dy <= 1; ++dy)
        for (long dx = -1; dx <= 1; ++dx) {
            const long qx = x + dx, qy = y + dy;
            if (qx < 0 || qy < 0 || qx >= static_cast<long>(kW) || qy >= static_cast<long>(kH)) continue;
            // A difference of a single unit in one channel is enough, so a pixel within a colour
            // ramp can count as lying on an edge too. The pass through dx = dy = 0 compares the
            // pixel with itself and never decides anything.
            if (std::memcmp(&rgba[4 * p], &rgba[4 * static_cast<std::size_t>(qy * kW + qx)], 4) != 0) return true;
        }
    return false;
}

TEST_P(GlExecutorPasses, MatchTheTileExecutor) {
    std::string why;
    // Without a usable GPU device this fails and is not skipped, and the reason is printed. The
    // other GPU tests here begin in the same way.
    ASSERT_TRUE(metal::Device::gpu_available(&why)) << why;
    const Drawn tile = draw(metal::ExecutorKind::Processor, GetParam());
    const Drawn gpu = draw(metal::ExecutorKind::Gpu, GetParam());
    // Both passes must have completed. After an error the pixel vectors are empty, and the loops
    // below would find nothing to compare.
    ASSERT_EQ(tile.error, "");
    ASSERT_EQ(gpu.error, "");
    // One sample a pixel, the GPU covers as the processor covers, edge and
    // vertex ties included: equal counts, no pixel far off. With more, GL
    // snaps vertices to sub-pixel steps, so a sample within a step of an
    // edge may fall the other way: counts agree within 1%, pixels within 2
    // units but for a few such edge samples.
    // Without the processor's coverage a pixel may fall the other way where
    // it lies on an edge in both pictures; such pixels are left out, and the
    // counts may differ by as many samples.
    const bool single = GetParam().samples == 1;
    const bool own_coverage = !processor_coverage();
    // near counts the pixels more than 2 units off, far those among them more than 16 off, and
    // fell the edge pixels that are set aside when GL's own coverage is in use. A pixel in fell is
    // in neither of the others.
    std::size_t far = 0, near = 0, fell = 0;
    std::string first;
    for (std::size_t p = 0; p < tile.rgba.size() / 4; ++p) {
        int worst = 0;
        // The worst of the four channels stands for the pixel. The bytes are promoted to int
        // before the subtraction, so the difference can be negative and abs works as meant.
        for (std::size_t k = 0; k < 4; ++k) worst = std::max(worst, std::abs(tile.rgba[4 * p + k] - gpu.rgba[4 * p + k]));
        if (worst <= 2) continue;
        // The pixel must lie on an edge in both pictures. Asking it of one only would let a
        // primitive that is absent from the other picture pass as a difference of coverage.
        if (own_coverage && on_edge(tile.rgba, p) && on_edge(gpu.rgba, p)) {
            ++fell;
            continue;
        }
        ++near;
        if (worst <= 16) continue;
        // Only the first far pixel is written out, with its position and both colours, so that a
        // failure says where to look without printing the whole picture.
        if (far++ == 0) {
            first = "(" + std::to_string(p % kW) + ", " + std::to_string(p / kW) + ") gpu";
            for (std::size_t k = 0; k < 4; ++k) first += " " + std::to_string(gpu.rgba[4 * p + k]);
            first += " tile";
            for (std::size_t k = 0; k < 4; ++k) first += " " + std::to_string(tile.rgba[4 * p + k]);
        }
    }
    ASSERT_EQ(gpu.visible.size(), tile.visible.size());
    // At one sample the allowed difference is just the number of pixels set aside, so normally 0.
    // At four samples it is 1% of the processor's count, for example 9 for a count of 900, plus
    // four for each pixel set aside.
    for (std::size_t i = 0; i < tile.visible.size(); ++i)
        EXPECT_NEAR(static_cast<double>(gpu.visible[i]), static_cast<double>(tile.visible[i]),
                    (single ? 0.0 : 0.01 * static_cast<double>(tile.visible[i])) +
                        static_cast<double>(fell * GetParam().samples))
            << "visibility slot " << i;
    // The picture has 1200 pixels, so near may be at most 12, one in a hundred. The stricter limit
    // on far follows: none at one sample and three with more.
    EXPECT_LE(near * 100, tile.rgba.size() / 4) << "pixels beyond 2 units";
    EXPECT_LE(far, single ? 0u : 3u) << "pixels beyond 16 units; first at " << first;
}

// The case name becomes the last part of the test name, so a single pass can be selected with a
// filter. The test framework needs these names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Passes, GlExecutorPasses, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

// Which primitives an infinite coordinate drops, the same on both
// executors and at both sample counts: the five with one count nothing,
// the sound segment and triangle count their pixels.
TEST(GlExecutorPrimitives, AnInfiniteCoordinateDropsItsPrimitiveOnBoth) {
    std::string why;
    ASSERT_TRUE(metal::Device::gpu_available(&why)) << why;
    for (const std::uint32_t samples : {1u, 4u}) {
        for (const metal::ExecutorKind kind : {metal::ExecutorKind::Processor, metal::ExecutorKind::Gpu}) {
            SCOPED_TRACE(std::to_string(samples) + (kind == metal::ExecutorKind::Gpu ? " gpu" : " processor"));
            // The case is built here so that both sample counts can run the same function. The
            // counts are judged against fixed expectations, not against the other executor, so an
            // error common to both would still be found.
            const Drawn d = draw(kind, PassCase{"infinite", samples, infinite_coordinates});
            ASSERT_EQ(d.error, "");
            for (std::size_t slot = 0; slot < 5; ++slot) EXPECT_EQ(d.visible[slot], 0u) << "slot " << slot;
            EXPECT_GT(d.visible[5], 0u);
            EXPECT_GT(d.visible[6], 0u);
            // Slot 7 is used by no draw. Its 0 shows that the buffer starts cleared and that no
            // count is written past the slot it was meant for.
            EXPECT_EQ(d.visible[7], 0u);
        }
    }
}

// The command buffer's checks come first, so a refusal reads the same.
TEST(GlExecutorRefusals, ReadAsOnTheProcessor) {
    std::string why;
    ASSERT_TRUE(metal::Device::gpu_available(&why)) << why;
    const PassCase cases[] = {
        {"draw beyond the vertex bytes", 1,
         [](Scene& s, metal::RenderCommandEncoder& e) {
             e.set_render_pipeline_state(s.pipeline("flat"));
             // The buffer holds a single vertex and the draw asks for three, so two of them lie
             // past its end. The command buffer has to notice this before either executor reads
             // the bytes.
             e.set_vertex_buffer(s.vertices({at(0, 0, 0.5f, kRed)}), 0, 0);
             e.draw_primitives(metal::PrimitiveType::Triangle, 0, 3);
         }},
        {"pipeline of another sample count", 1,
         [](Scene& s, metal::RenderCommandEncoder& e) {
             // The attachments were made with one sample before this runs. Raising samples now
             // gives the next pipeline four, which no longer fits them. The Scene belongs to this
             // one draw() call, so later cases are not affected.
             s.samples = 4;
             triangles(s, e, {at(0, 0, 0.5f, kRed), at(9, 0, 0.5f, kRed), at(0, 9, 0.5f, kRed)});
         }},
    };
    for (const PassCase& c : cases) {
        const Drawn tile = draw(metal::ExecutorKind::Processor, c);
        const Drawn gpu = draw(metal::ExecutorKind::Gpu, c);
        // First the processor must have refused, since two empty strings would also be equal. Only
        // then does the equality of the texts show that the same refusal was given.
        EXPECT_NE(tile.error, "") << c.name;
        EXPECT_EQ(gpu.error, tile.error) << c.name;
    }
}

// Passes handed to the executors themselves, past the command buffer's
// checks: the GPU executor refuses each as the processor does (a pass
// without a colour attachment, which the processor would draw, it refuses
// alone), and presents only a single-sample colour texture.
TEST(GlExecutorRefusals, PassesRunDirectlyReadAsOnTheProcessor) {
    std::string why;
    ASSERT_TRUE(metal::Device::gpu_available(&why)) << why;
    metal::Device device(1, metal::ExecutorKind::Gpu);
    ASSERT_NE(device.gl_executor(), nullptr);
    // A processor executor made on its own and run on the textures of the GPU device. Each pass
    // below goes to both, so their errors can be compared text by text with no command buffer in
    // between.
    metal::TileExecutor tile(1);
    auto texture = [&](std::uint32_t w, std::uint32_t h, metal::PixelFormat format, std::uint32_t samples = 1,
                       metal::TextureType type = metal::TextureType::Type2D) {
        metal::TextureDescriptor td;
        td.width = w;
        td.height = h;
        td.pixel_format = format;
        td.sample_count = samples;
        // More than one sample always means the multisample type, whatever type was passed. The
        // type argument counts only for single-sample textures, where it is used to ask for a
        // cube.
        td.texture_type = samples > 1 ? metal::TextureType::Type2DMultisample : type;
        td.usage = metal::TextureUsage::RenderTarget | metal::TextureUsage::ShaderRead;
        return device.new_texture(td);
    };
    constexpr auto kRgba = metal::PixelFormat::RGBA8Unorm;
    constexpr auto kDepth = metal::PixelFormat::Depth32Float_Stencil8;
    auto colour = texture(8, 8, kRgba);
    auto depth = texture(8, 8, kDepth);
    auto narrow = texture(4, 8, kDepth);
    auto short_one = texture(8, 4, kDepth);
    auto four = texture(8, 8, kDepth, 4);
    // Two scenes on one device that differ only in the sample count, so that a pipeline for one
    // sample and another for four come out of the same functions and formats.
    Scene single{device, device.new_library("gl executor test library"), 1};
    Scene multi{device, device.new_library("gl executor test library"), 4};
    auto pipeline = single.pipeline("flat");
    auto pipeline4 = multi.pipeline("flat");

    // NoState and NoPipeline are different failures with the same message: in the first the draw
    // has no state object at all, in the second it has one whose pipeline is null. An executor
    // must check both before it uses the pipeline.
    enum class Draw { None, NoState, NoPipeline, Pipeline, Pipeline4 };
    struct Case {
        const char* name;
        bool has_colour;
        std::shared_ptr<metal::Texture> depth, stencil;
        Draw draw;
        const char* error;  // null: drawn
    };
    // One text serves for depth and stencil and for width, height and sample count. The tests
    // compare whole strings, so a change of wording in an executor has to be made here as well.
    const char* const kMismatch = "render pass depth or stencil attachment does not match the colour attachment";
    const Case cases[] = {
        {"a fitting pass", true, depth, depth, Draw::Pipeline, nullptr},
        {"no colour attachment", false, depth, depth, Draw::None,
         "render pass colour attachment has no such level or slice"},
        {"depth of another sample count", true, four, nullptr, Draw::None, kMismatch},
        {"depth narrower than the colour", true, narrow, nullptr, Draw::None, kMismatch},
        {"depth shorter than the colour", true, short_one, nullptr, Draw::None, kMismatch},
        {"stencil narrower than the colour", true, nullptr, narrow, Draw::None, kMismatch},
        {"a draw without a state", true, depth, depth, Draw::NoState, "draw without a render pipeline"},
        {"a state without a pipeline", true, depth, depth, Draw::NoPipeline, "draw without a render pipeline"},
        {"a four-sample pipeline on one sample", true, depth, depth, Draw::Pipeline4,
         "render pipeline sample count differs from the attachments'"},
    };
    for (const Case& c : cases) {
        metal::RenderPass pass;
        if (c.has_colour) pass.descriptor.color_attachment.texture = colour;
        pass.descriptor.depth_attachment.texture = c.depth;
        pass.descriptor.stencil_attachment.texture = c.stencil;
        if (c.draw != Draw::None) {
            metal::DrawCommand d;
            // The state is created on each round but attached only when the case asks for it.
            // Buffers, viewport and vertex count keep their defaults, since these cases are about
            // the checks and not about pixels.
            auto state = std::make_shared<metal::DrawState>();
            if (c.draw == Draw::Pipeline) state->pipeline = pipeline;
            if (c.draw == Draw::Pipeline4) state->pipeline = pipeline4;
            if (c.draw != Draw::NoState) d.state = state;
            pass.draws.push_back(d);
        }
        std::string gpu_error;
        // run() has to return true exactly when the case names no error, and on success the error
        // string must remain empty.
        EXPECT_EQ(device.gl_executor()->run(pass, gpu_error), c.error == nullptr) << c.name;
        EXPECT_EQ(gpu_error, c.error == nullptr ? "" : c.error) << c.name;
        // The processor would draw a pass without a colour attachment, so the two executors are
        // meant to differ there and the comparison ends before it.
        if (!c.has_colour) continue;
        std::string tile_error;
        EXPECT_EQ(tile.run(pass, tile_error), c.error == nullptr) << c.name;
        EXPECT_EQ(tile_error, gpu_error) << c.name;
    }

    const struct {
        const char* name;
        std::shared_ptr<metal::Texture> source;
    } presents[] = {
        {"depth", depth},
        {"four samples", texture(8, 8, kRgba, 4)},
        {"a cube", texture(8, 8, kRgba, 1, metal::TextureType::TypeCube)},
    };
    for (const auto& p : presents) {
        ASSERT_NE(p.source, nullptr) << p.name;
        std::string error;
        // Each of these textures breaks one part of the condition: a depth format, four samples,
        // or a cube in place of a flat texture. The refusal must come back as false with its text.
        EXPECT_FALSE(device.gl_executor()->present(*p.source, 0, error)) << p.name;
        EXPECT_EQ(error, "GPU executor: only a single-sample colour texture can be presented") << p.name;
    }
}

// A pass's attachments go up to GL first unless the pass clears them whole:
// a colour level that is its texture's only plane and cleared, a depth
// texture cleared alone or with its own stencil cleared too.
TEST(GlExecutorObjects, AttachmentsClearedWholeAreNotUploaded) {
    std::string why;
    ASSERT_TRUE(metal::Device::gpu_available(&why)) << why;
    metal::Device device(1, metal::ExecutorKind::Gpu);
    ASSERT_NE(device.gl_executor(), nullptr);
    Scene single{device, device.new_library("gl executor test library"), 1};
    const auto vertices =
        single.vertices({at(0, 0, 0.5f, kRed), at(2 * kW, 0, 0.5f, kRed), at(0, 2 * kH, 0.5f, kRed)});
    using L = metal::LoadAction;
    enum class Stencil { None, Same, Other };
    struct Case {
        const char* name;
        std::uint32_t colour_levels;
        L colour_load;
        L depth_load;
        Stencil stencil;
        L stencil_load;
        // The number of textures expected to go up during the pass. The first case reads a vertex
        // buffer and still expects 0, so vertex data is not part of this count.
        std::uint64_t uploads;
        metal::TextureType colour_type = metal::TextureType::Type2D;
        std::uint32_t depth_levels = 1;
        bool depth_cube = false;
    };
    // Each case departs from the first in one respect. Clearing one level of two, or one face of
    // six, leaves the rest of that texture with contents that must be kept, so the whole texture
    // goes up although the attached part is cleared.
    const Case cases[] = {
        {"everything cleared, depth and stencil one texture", 1, L::Clear, L::Clear, Stencil::Same, L::Clear, 0},
        {"the colour loaded", 1, L::Load, L::Clear, Stencil::Same, L::Clear, 1},
        {"a colour texture of two levels", 2, L::Clear, L::Clear, Stencil::Same, L::Clear, 1},
        {"depth cleared without stencil", 1, L::Clear, L::Clear, Stencil::None, L::Clear, 0},
        {"depth loaded", 1, L::Clear, L::Load, Stencil::None, L::Clear, 1},
        {"depth cleared, its stencil loaded", 1, L::Clear, L::Clear, Stencil::Same, L::Load, 1},
        {"a face of a cube cleared", 1, L::Clear, L::Clear, Stencil::Same, L::Clear, 1, metal::TextureType::TypeCube},
        {"a depth texture of two levels", 1, L::Clear, L::Clear, Stencil::Same, L::Clear, 1,
         metal::TextureType::Type2D, 2},
        {"a face of a depth cube", 1, L::Clear, L::Clear, Stencil::Same, L::Clear, 1, metal::TextureType::Type2D, 1,
         true},
    };
    for (const Case& c : cases) {
        const bool cube = c.colour_type == metal::TextureType::TypeCube;
        metal::TextureDescriptor td;
        td.texture_type = c.colour_type;
        td.width = kW;
        // The faces of a cube are square, so the height becomes kW. The depth texture takes the
        // same height from td below, and so it is never shorter than the colour.
        td.height = cube ? kW : kH;
        td.mipmap_level_count = c.colour_levels;
        td.usage = metal::TextureUsage::RenderTarget | metal::TextureUsage::ShaderRead;
        const auto colour = device.new_texture(td);
        td.texture_type = c.depth_cube ? metal::TextureType::TypeCube : metal::TextureType::Type2D;
        if (c.depth_cube) td.height = kW;
        td.mipmap_level_count = c.depth_levels;
        td.pixel_format = metal::PixelFormat::Depth32Float_Stencil8;
        td.storage_mode = metal::StorageMode::Private;
        const auto depth = device.new_texture(td);
        metal::RenderPass pass;
        pass.descriptor.color_attachment.texture = colour;
        if (cube) pass.descriptor.color_attachment.slice = 3;
        pass.descriptor.color_attachment.load_action = c.colour_load;
        pass.descriptor.depth_attachment.texture = depth;
        pass.descriptor.depth_attachment.load_action = c.depth_load;
        if (c.stencil == Stencil::Same) pass.descriptor.stencil_attachment.texture = depth;
        // Depth and stencil must name the same face, because they are one texture. The face 5
        // here, like the slice 3 for colour, is not the first, so a slice that is ignored does not
        // go unnoticed.
        if (c.depth_cube) pass.descriptor.depth_attachment.slice = pass.descriptor.stencil_attachment.slice = 5;
        pass.descriptor.stencil_attachment.load_action = c.stencil_load;
        metal::DrawCommand d;
        auto state = std::make_shared<metal::DrawState>();
        state->pipeline = single.pipeline("flat");
        // No encoder fills in defaults when a pass is run directly, so the viewport, with its
        // depth range from 0 to 1, and the scissor are set by hand to cover the whole target.
        state->viewport = {0, 0, double(kW), double(kH), 0, 1};
        state->scissor = {0, 0, kW, kH};
        state->vertex_buffers[0].buffer = vertices;
        d.state = state;
        d.vertex_count = 3;
        pass.draws.push_back(d);
        // Only the difference between the two readings is judged, because earlier cases have
        // already raised the counters. Pipeline, textures and vertex buffer are all made before
        // the first reading.
        const metal::GlExecutor::Counts before = device.gl_executor()->counts();
        std::string error;
        ASSERT_TRUE(device.gl_executor()->run(pass, error)) << c.name << ": " << error;
        const metal::GlExecutor::Counts after = device.gl_executor()->counts();
        EXPECT_EQ(after.uploads - before.uploads, c.uploads) << c.name;
        // The draw has to have been made by the GPU. Without this check an upload count of 0 could
        // also come from a pass that the processor had taken over.
        EXPECT_EQ(after.gpu_draws - before.gpu_draws, 1u) << c.name;
    }
}

// A counting draw adds its samples at its offset only where eight bytes fit
// in the pass's visibility buffer (of 64 here): at the last whole slot, not
// at one that would run past the end or starts past it; without a buffer
// it counts nowhere. Both executors alike, run directly.
TEST(GlExecutorRefusals, VisibilityCountsLandOnlyWhereTheyFit) {
    std::string why;
    ASSERT_TRUE(metal::Device::gpu_available(&why)) << why;
    metal::Device device(1, metal::ExecutorKind::Gpu);
    ASSERT_NE(device.gl_executor(), nullptr);
    metal::TileExecutor tile(1);
    Scene single{device, device.new_library("gl executor test library"), 1};
    metal::TextureDescriptor td;
    td.width = kW;
    td.height = kH;
    td.usage = metal::TextureUsage::RenderTarget | metal::TextureUsage::ShaderRead;
    const auto colour = device.new_texture(td);
    const auto vertices =
        single.vertices({at(0, 0, 0.5f, kRed), at(2 * kW, 0, 0.5f, kRed), at(0, 2 * kH, 0.5f, kRed)});
    struct Case {
        const char* name;
        std::uint32_t offset;
        bool buffer;
        // With -1 the expected value is 0 in each of the eight slots, so a count written to a
        // wrong place is caught as well as one written at all.
        int slot;  // the 8-byte slot that counts, or -1
    };
    // The limit is offset + 8 <= 64. At 56 the count ends exactly at 64 and is written to slot 7;
    // at 60 it would end at 68, and at 72 it would begin past the end.
    const Case cases[] = {
        {"the first slot", 0, true, 0},
        {"the last whole slot", 56, true, 7},
        {"a slot running past the end", 60, true, -1},
        {"a slot past the end", 72, true, -1},
        {"no buffer", 0, false, -1},
    };
    for (const Case& c : cases) {
        for (const bool on_gpu : {true, false}) {
            // A fresh, zeroed buffer for each case and executor, since counts are added to what is
            // there. A buffer used twice would carry the first executor's count into the second's
            // result.
            auto visibility = device.new_buffer(64);
            std::memset(visibility->contents(), 0, 64);
            metal::RenderPass pass;
            pass.descriptor.color_attachment.texture = colour;
            pass.descriptor.color_attachment.load_action = metal::LoadAction::Clear;
            if (c.buffer) pass.descriptor.visibility_result_buffer = visibility;
            metal::DrawCommand d;
            auto state = std::make_shared<metal::DrawState>();
            state->pipeline = single.pipeline("flat");
            state->viewport = {0, 0, double(kW), double(kH), 0, 1};
            state->scissor = {0, 0, kW, kH};
            state->visibility_mode = metal::VisibilityResultMode::Counting;
            state->visibility_offset = c.offset;
            state->vertex_buffers[0].buffer = vertices;
            d.state = state;
            d.vertex_count = 3;
            pass.draws.push_back(d);
            std::string error;
            // A slot that does not fit is no error: run() must succeed in all five cases and
            // simply leave the count out.
            EXPECT_TRUE(on_gpu ? device.gl_executor()->run(pass, error) : tile.run(pass, error))
                << c.name << " " << on_gpu << ": " << error;
            std::uint64_t slots[8];
            std::memcpy(slots, visibility->contents(), 64);
            for (int k = 0; k < 8; ++k)
                EXPECT_EQ(slots[k], k == c.slot ? std::uint64_t{kW} * kH : 0u) << c.name << " " << on_gpu << " slot " << k;
        }
    }
}

// One GL program per pipeline and one GL sampler per sampler state, however
// many passes use them; the sampled texture goes up once while the
// processor does not write it, and again after it does; attachments the
// pass clears whole are not uploaded at all.
TEST(GlExecutorObjects, MadeOncePerStateObject) {
    std::string why;
    ASSERT_TRUE(metal::Device::gpu_available(&why)) << why;
    metal::Device device(1, metal::ExecutorKind::Gpu);
    ASSERT_NE(device.gl_executor(), nullptr);
    Scene s{device, device.new_library("gl executor test library"), 1};
    auto pipeline = s.pipeline("textured");
    auto state = device.new_sampler_state(sampler(metal::SamplerAddressMode::Repeat, metal::SamplerMinMagFilter::Linear));
    auto texture = s.texture();
    metal::TextureDescriptor td;
    td.width = kW;
    td.height = kH;
    td.usage = metal::TextureUsage::RenderTarget;
    auto target = device.new_texture(td);
    td.pixel_format = metal::PixelFormat::Depth32Float_Stencil8;
    auto depth = device.new_texture(td);
    auto vertices = s.vertices({at(0, 0, 0.5f, kRed, 0, 0), at(40, 0, 0.5f, kRed, 1, 0), at(0, 30, 0.5f, kRed, 0, 1)});
    // Taken after the pipeline, the sampler state and the texture exist. The differences of 1
    // expected below therefore show that the GL objects are made when a pass first uses them and
    // not when the state objects are created.
    const metal::GlExecutor::Counts before = device.gl_executor()->counts();
    // Each call makes a new queue, command buffer and encoder and uses the same state objects
    // again. ASSERT_EQ inside the lambda returns from the lambda alone, so the test body goes on
    // to its own checks.
    auto run = [&] {
        metal::RenderPassDescriptor pass;
        pass.color_attachment.texture = target;
        pass.color_attachment.load_action = metal::LoadAction::Clear;
        pass.depth_attachment.texture = depth;
        pass.depth_attachment.load_action = metal::LoadAction::Clear;
        pass.stencil_attachment.texture = depth;
        pass.stencil_attachment.load_action = metal::LoadAction::Clear;
        auto buffer = device.new_command_queue()->command_buffer();
        auto e = buffer->render_command_encoder(pass);
        // Binds everything again before each draw, so two passes bind the pipeline six times. The
        // program and sampler counts must still rise by only one.
        for (int k = 0; k < 3; ++k) {
            e->set_render_pipeline_state(pipeline);
            e->set_fragment_texture(texture, 0);
            e->set_fragment_sampler_state(state, 0);
            e->set_vertex_buffer(vertices, 0, 0);
            e->draw_primitives(metal::PrimitiveType::Triangle, 0, 3);
        }
        e->end_encoding();
        buffer->commit();
        ASSERT_EQ(buffer->status(), metal::CommandBufferStatus::Completed) << buffer->error()->description;
    };
    run();
    run();
    metal::GlExecutor::Counts after = device.gl_executor()->counts();
    EXPECT_EQ(after.programs - before.programs, 1u);
    EXPECT_EQ(after.samplers - before.samplers, 1u);
    // The one upload is the sampled texture. The target and the depth texture are cleared whole by
    // each pass and so never go up, and the second pass finds the sampled texture already in GL.
    EXPECT_EQ(after.uploads - before.uploads, 1u);
    EXPECT_EQ(after.gpu_draws - before.gpu_draws, 6u);
    const std::uint8_t texel[4] = {1, 2, 3, 4};
    // Writing a single texel makes the processor's contents the newer ones. The next pass has to
    // send the texture again, once, although three draws read it, which brings the total to 2.
    ASSERT_TRUE(texture->replace_region({{0, 0}, {1, 1}}, 0, 0, texel, 4));
    run();
    after = device.gl_executor()->counts();
    EXPECT_EQ(after.uploads - before.uploads, 2u);
    EXPECT_EQ(after.programs - before.programs, 1u);
}

// A resolve texture named beside a plain store is no target: the pass
// leaves its bytes as they were on either executor, and draws only into
// its colour texture.
TEST(GlExecutorObjects, AResolveTextureBesideAPlainStoreIsLeftAlone) {
    std::string why;
    ASSERT_TRUE(metal::Device::gpu_available(&why)) << why;
    for (const metal::ExecutorKind kind : {metal::ExecutorKind::Processor, metal::ExecutorKind::Gpu}) {
        SCOPED_TRACE(kind == metal::ExecutorKind::Gpu ? "gpu" : "processor");
        metal::Device device(2, kind);
        Scene s{device, device.new_library("gl executor test library"), 1};
        metal::TextureDescriptor td;
        td.width = kW;
        td.height = kH;
        td.usage = metal::TextureUsage::RenderTarget | metal::TextureUsage::ShaderRead;
        auto colour = device.new_texture(td);
        auto other = device.new_texture(td);
        // The bytes step by 29 and wrap at 256. Since 29 is odd, 256 steps pass before the
        // sequence repeats, so a clear or a resolve over any part of the texture would disturb it.
        std::vector<std::uint8_t> pattern(std::size_t{kW} * kH * 4);
        for (std::size_t k = 0; k < pattern.size(); ++k) pattern[k] = static_cast<std::uint8_t>(k * 29 + 7);
        ASSERT_TRUE(other->replace_region({{0, 0}, {kW, kH}}, 0, 0, pattern.data(), kW * 4));
        td.pixel_format = metal::PixelFormat::Depth32Float_Stencil8;
        td.storage_mode = metal::StorageMode::Private;
        auto depth = device.new_texture(td);
        metal::RenderPassDescriptor pass;
        pass.color_attachment.texture = colour;
        pass.color_attachment.load_action = metal::LoadAction::Clear;
        pass.color_attachment.clear_color = {0.1, 0.2, 0.3, 1.0};
        pass.color_attachment.store_action = metal::StoreAction::Store;
        // The texture is named while the store action is plain Store. An executor that looked only
        // at whether a resolve texture is set would overwrite the pattern.
        pass.color_attachment.resolve_texture = other;
        pass.depth_attachment.texture = depth;
        pass.depth_attachment.load_action = metal::LoadAction::Clear;
        pass.depth_attachment.clear_depth = 1.0;
        pass.stencil_attachment.texture = depth;
        pass.stencil_attachment.load_action = metal::LoadAction::Clear;
        auto queue = device.new_command_queue();
        auto buffer = queue->command_buffer();
        auto e = buffer->render_command_encoder(pass);
        triangles(s, *e, {at(2, 2, 0.5f, kRed), at(30, 4, 0.5f, kRed), at(6, 26, 0.5f, kRed)});
        e->end_encoding();
        buffer->commit();
        ASSERT_EQ(buffer->status(), metal::CommandBufferStatus::Completed);
        std::vector<std::uint8_t> got(pattern.size()), drawn(pattern.size());
        ASSERT_TRUE(other->get_bytes(got.data(), kW * 4, {{0, 0}, {kW, kH}}, 0, 0));
        EXPECT_EQ(got, pattern);
        ASSERT_TRUE(colour->get_bytes(drawn.data(), kW * 4, {{0, 0}, {kW, kH}}, 0, 0));
        // Fails if all bytes of the colour texture are equal, as they would be in a texture of
        // zeros. It makes sure that the pass reached its target, so that the untouched pattern
        // does not merely mean that nothing ran.
        EXPECT_NE(std::count(drawn.begin(), drawn.end(), drawn[0]), static_cast<std::ptrdiff_t>(drawn.size()));
    }
}

// A resolve into one level or one face of a texture of several brings the
// rest of it along: its other levels and faces keep their bytes on either
// executor, and the resolved level or face is the same on both.
TEST(GlExecutorObjects, AResolveIntoOnePartKeepsTheRest) {
    std::string why;
    ASSERT_TRUE(metal::Device::gpu_available(&why)) << why;
    constexpr std::uint32_t kSide = 16;
    struct Case {
        const char* name;
        metal::TextureType type;
        std::uint32_t levels, level, slice;
    };
    const Case cases[] = {
        {"level 0 of two", metal::TextureType::Type2D, 2, 0, 0},
        {"level 1 of three", metal::TextureType::Type2D, 3, 1, 0},
        {"face 4 of a cube", metal::TextureType::TypeCube, 1, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Index 0 collects the processor's parts and index 1 the GPU's, each as one byte vector
        // for each level and face in the same order, so that they can be compared in pairs after
        // both have run.
        std::vector<std::vector<std::uint8_t>> parts[2];
        for (const metal::ExecutorKind kind : {metal::ExecutorKind::Processor, metal::ExecutorKind::Gpu}) {
            const bool gpu = kind == metal::ExecutorKind::Gpu;
            SCOPED_TRACE(gpu ? "gpu" : "processor");
            metal::Device device(2, kind);
            Scene s{device, device.new_library("gl executor test library"), 4};
            metal::TextureDescriptor td;
            td.texture_type = c.type;
            td.width = td.height = kSide;
            td.mipmap_level_count = c.levels;
            td.usage = metal::TextureUsage::RenderTarget | metal::TextureUsage::ShaderRead;
            auto to = device.new_texture(td);
            ASSERT_NE(to, nullptr);
            const std::uint32_t slices = c.type == metal::TextureType::TypeCube ? 6 : 1;
            std::vector<std::vector<std::uint8_t>> before;
            for (std::uint32_t l = 0; l < c.levels; ++l)
                for (std::uint32_t f = 0; f < slices; ++f) {
                    const std::uint32_t side = kSide >> l;
                    std::vector<std::uint8_t> pattern(std::size_t{side} * side * 4);
                    for (std::size_t k = 0; k < pattern.size(); ++k)
                        pattern[k] = static_cast<std::uint8_t>(k * 37 + l * 71 + f * 13 + 5);
                    ASSERT_TRUE(to->replace_region({{0, 0}, {side, side}}, l, f, pattern.data(), side * 4));
                    before.push_back(pattern);
                }
            // The multisample textures are as large as the level they are resolved into: 16 for
            // level 0 and 8 for level 1 of three. td is used again, so the type, the level count
            // and the storage all have to be reset for them.
            const std::uint32_t side = kSide >> c.level;
            td.texture_type = metal::TextureType::Type2DMultisample;
            td.width = td.height = side;
            td.mipmap_level_count = 1;
            td.sample_count = 4;
            td.storage_mode = metal::StorageMode::Private;
            auto colour = device.new_texture(td);
            td.pixel_format = metal::PixelFormat::Depth32Float_Stencil8;
            auto depth = device.new_texture(td);
            metal::RenderPassDescriptor pass;
            pass.depth_attachment.texture = depth;
            pass.depth_attachment.load_action = metal::LoadAction::Clear;
            pass.depth_attachment.clear_depth = 1.0;
            pass.stencil_attachment.texture = depth;
            pass.stencil_attachment.load_action = metal::LoadAction::Clear;
            pass.color_attachment.texture = colour;
            pass.color_attachment.load_action = metal::LoadAction::Clear;
            pass.color_attachment.clear_color = {0.1, 0.2, 0.3, 1.0};
            pass.color_attachment.store_action = metal::StoreAction::MultisampleResolve;
            pass.color_attachment.resolve_texture = to;
            pass.color_attachment.resolve_level = c.level;
            pass.color_attachment.resolve_slice = c.slice;
            auto queue = device.new_command_queue();
            auto buffer = queue->command_buffer();
            auto e = buffer->render_command_encoder(pass);
            const float f = static_cast<float>(side);
            // at() scales by kW and kH and not by this target. At a side of 16 the corner x = 14.5
            // lands at 14.5 / 40 * 16 = 5.8 pixels, so the triangle fills only the upper left part
            // and the rest of the resolved part shows the clear colour.
            triangles(s, *e, {at(0.5f, 0.5f, 0.5f, kRed), at(f - 1.5f, 1.5f, 0.5f, kRed), at(1.5f, f - 0.5f, 0.5f, kRed)});
            e->end_encoding();
            buffer->commit();
            ASSERT_EQ(buffer->status(), metal::CommandBufferStatus::Completed)
                << (buffer->error() != nullptr ? buffer->error()->description : "");
            // k follows the order in which before was filled, levels outside and faces inside. The
            // two loops must keep the same nesting, or a part would be compared with the wrong
            // pattern.
            std::size_t k = 0;
            for (std::uint32_t l = 0; l < c.levels; ++l)
                for (std::uint32_t face = 0; face < slices; ++face, ++k) {
                    const std::uint32_t w = kSide >> l;
                    std::vector<std::uint8_t> got(std::size_t{w} * w * 4);
                    ASSERT_TRUE(to->get_bytes(got.data(), w * 4, {{0, 0}, {w, w}}, l, face));
                    if (l == c.level && face == c.slice) {
                        // The resolved part has to have changed. Otherwise a resolve that did
                        // nothing would pass all the checks on the other parts.
                        EXPECT_NE(got, before[k]);
                    } else {
                        EXPECT_EQ(got, before[k]) << "level " << l << " face " << face;
                    }
                    parts[gpu ? 1 : 0].push_back(got);
                }
        }
        ASSERT_EQ(parts[0].size(), parts[1].size());
        for (std::size_t k = 0; k < parts[0].size(); ++k) {
            std::size_t far = 0;
            for (std::size_t b = 0; b < parts[0][k].size(); ++b)
                if (std::abs(parts[0][k][b] - parts[1][k][b]) > 16) ++far;
            EXPECT_LE(far, 12u) << "part " << k;
        }
    }
}

// Which executor draws a textured draw, by its sampler: GL's border clamp
// under a linear filter (either of the two) on s or t blends the border in,
// so such a draw is the processor's; a nearest border, a border on r of a
// flat texture, another mode, or no texture bound stays on the GPU, as
// does a draw that samples nothing. Each drawn pass matches the processor's.
TEST(GlExecutorObjects, BorderSamplingGlCannotMatchIsTheProcessors) {
    std::string why;
    ASSERT_TRUE(metal::Device::gpu_available(&why)) << why;
    using A = metal::SamplerAddressMode;
    using F = metal::SamplerMinMagFilter;
    struct Case {
        const char* name;
        A s, t, r;
        F min, mag;
        bool texture, sampler;
        const char* fragment;
        // True where the draw must be the processor's. It is checked against both counters, so a
        // draw that is made twice or by nobody fails as well.
        bool processor;
    };
    // The first three cases need a border mode on s or t, a linear filter on at least one side,
    // and a texture that is really read. Each later case takes away one of these conditions, and
    // the draw returns to the GPU.
    const Case cases[] = {
        {"border on both, linear", A::ClampToBorderColor, A::ClampToBorderColor, A::Repeat, F::Linear, F::Linear, true, true,
         "textured", true},
        {"border on s, linear minification", A::ClampToBorderColor, A::Repeat, A::Repeat, F::Linear, F::Nearest, true, true,
         "textured", true},
        {"zero clamp on t, linear magnification", A::Repeat, A::ClampToZero, A::Repeat, F::Nearest, F::Linear, true, true,
         "textured", true},
        {"border on both, nearest", A::ClampToBorderColor, A::ClampToBorderColor, A::Repeat, F::Nearest, F::Nearest,
         true, true, "textured", false},
        {"border on r alone, linear", A::ClampToEdge, A::MirrorRepeat, A::ClampToBorderColor, F::Linear, F::Linear,
         true, true, "textured", false},
        {"repeat, linear", A::Repeat, A::Repeat, A::Repeat, F::Linear, F::Linear, true, true, "textured", false},
        {"border, linear, no texture", A::ClampToBorderColor, A::ClampToBorderColor, A::Repeat, F::Linear, F::Linear,
         false, true, "textured", false},
        {"border, linear, nothing sampled", A::ClampToBorderColor, A::ClampToBorderColor, A::Repeat, F::Linear,
         F::Linear, true, true, "flat", false},
        // A texture with no sampler state bound beside it.
        {"no sampler", A::ClampToBorderColor, A::ClampToBorderColor, A::Repeat, F::Linear, F::Linear, true, false,
         "textured", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PassCase pass{c.name, 1, [&c](Scene& s, metal::RenderCommandEncoder& e) {
                                metal::SamplerDescriptor d;
                                d.s_address_mode = c.s;
                                d.t_address_mode = c.t;
                                d.r_address_mode = c.r;
                                d.min_filter = c.min;
                                d.mag_filter = c.mag;
                                d.border_color = metal::SamplerBorderColor::OpaqueWhite;
                                e.set_render_pipeline_state(s.pipeline(c.fragment));
                                // A null texture is bound explicitly in the case without one. The
                                // sampler below is left unbound in the case without a sampler, so
                                // the two halves of the pair can be absent separately.
                                e.set_fragment_texture(c.texture ? s.texture() : nullptr, 0);
                                if (c.sampler) e.set_fragment_sampler_state(s.device.new_sampler_state(d), 0);
                                const float4 white{1, 1, 1, 1};
                                e.set_vertex_buffer(s.vertices({at(2, 2, 0.5f, white, -0.4f, -0.3f),
                                                                at(38, 3, 0.5f, white, 1.4f, -0.2f),
                                                                at(4, 28, 0.5f, white, -0.3f, 1.3f)}),
                                                    0, 0);
                                e.draw_primitives(metal::PrimitiveType::Triangle, 0, 3);
                            }};
        const Drawn tile = draw(metal::ExecutorKind::Processor, pass);
        // draw() makes a device of its own, yet its work is measured through this one. The test
        // therefore relies on GPU devices of one process reporting the same counters.
        metal::Device probe(1, metal::ExecutorKind::Gpu);
        ASSERT_NE(probe.gl_executor(), nullptr);
        const metal::GlExecutor::Counts before = probe.gl_executor()->counts();
        const Drawn gpu = draw(metal::ExecutorKind::Gpu, pass);
        const metal::GlExecutor::Counts after = probe.gl_executor()->counts();
        ASSERT_EQ(gpu.error, "");
        // The pass holds exactly one draw, so one of the two differences must be 1 and the other
        // 0.
        EXPECT_EQ(after.processor_draws - before.processor_draws, c.processor ? 1u : 0u);
        EXPECT_EQ(after.gpu_draws - before.gpu_draws, c.processor ? 0u : 1u);
        // Without the processor's coverage a pixel on an edge in both
        // pictures may fall the other way, as in the passes' table.
        const bool own_coverage = !processor_coverage();
        std::size_t far = 0;
        for (std::size_t p = 0; p < tile.rgba.size() / 4; ++p) {
            int worst = 0;
            for (std::size_t k = 0; k < 4; ++k)
                worst = std::max(worst, std::abs(tile.rgba[4 * p + k] - gpu.rgba[4 * p + k]));
            // Here only pixels more than 16 units off count, and none are allowed, apart from edge
            // pixels when GL's own coverage is in use. Smaller differences are left to the table
            // of passes.
            if (worst > 16 && !(own_coverage && on_edge(tile.rgba, p) && on_edge(gpu.rgba, p))) ++far;
        }
        EXPECT_EQ(far, 0u);
    }
}

// What a program that samples as the processor does is told of each
// texture: the border colour's number and the sampler's address modes and
// filter for level 0 of a flat single-sample colour texture under one
// filter for both sides of it; nothing (all 0, GL's own sampling) for no
// texture or sampler, a cube, a multisample or depth texture, levels below
// the first in use, or two filters.
TEST(GlExecutorObjects, ExactSamplingIsToldOnlyOfWhatItCanSample) {
    std::string why;
    ASSERT_TRUE(metal::Device::gpu_available(&why)) << why;
    using A = metal::SamplerAddressMode;
    using F = metal::SamplerMinMagFilter;
    using M = metal::SamplerMipFilter;
    // The kinds of texture the cases bind. Flat and Levels come from Scene::texture with one and
    // three levels; the others are made in the case itself.
    enum class T { Flat, None, Levels, Cube, Multisample, Depth };
    struct Case {
        const char* name;
        T texture;
        bool sampler;
        A s, t;
        F min, mag;
        M mip;
        metal::SamplerBorderColor border;
        // The bytes decode by dividing by 16. {16, 48, 16, 16} is 1, 3, 1, 1: no border in use, s
        // clamped to the edge, t repeating, a nearest filter. From the cases, modes run 1 repeat,
        // 2 mirror, 3 edge, 4 border, 5 mirrored once; a border is 2 for black and 3 for white,
        // and a linear filter is 2.
        std::array<std::uint8_t, 4> told;  // 16 x (border, s, t, filter)
        // A program that reads the texture too: GL's draw only where it
        // samples as the processor does; else the processor's, which tells
        // nothing and leaves alpha at 1.
        const char* fragment = "exact_probe";
        bool gpu = true;
    };
    using B = metal::SamplerBorderColor;
    const std::array<std::uint8_t, 4> nothing{0, 0, 0, 0};
    // The border number depends on the modes too: the first case sets an opaque white border but
    // uses no border mode, and expects 1. Only the cases with ClampToBorderColor on s or t expect
    // 2 or 3.
    const Case cases[] = {
        {"a flat texture, clamped and nearest", T::Flat, true, A::ClampToEdge, A::Repeat, F::Nearest, F::Nearest,
         M::NotMipmapped, B::OpaqueWhite, {16, 48, 16, 16}},
        {"mirrored once and linear", T::Flat, true, A::MirrorClampToEdge, A::MirrorRepeat, F::Linear, F::Linear,
         M::NotMipmapped, B::OpaqueWhite, {16, 80, 32, 32}},
        {"an opaque black border", T::Flat, true, A::ClampToBorderColor, A::ClampToEdge, F::Nearest, F::Nearest,
         M::NotMipmapped, B::OpaqueBlack, {32, 64, 48, 16}},
        {"an opaque white border", T::Flat, true, A::Repeat, A::ClampToBorderColor, F::Nearest, F::Nearest,
         M::NotMipmapped, B::OpaqueWhite, {48, 16, 64, 16}},
        {"a mip filter over one level", T::Flat, true, A::Repeat, A::Repeat, F::Nearest, F::Nearest, M::Nearest,
         B::OpaqueWhite, {16, 16, 16, 16}},
        {"no texture", T::None, true, A::Repeat, A::Repeat, F::Nearest, F::Nearest, M::NotMipmapped, B::OpaqueWhite,
         nothing},
        {"no sampler", T::Flat, false, A::Repeat, A::Repeat, F::Nearest, F::Nearest, M::NotMipmapped, B::OpaqueWhite,
         nothing},
        {"a cube", T::Cube, true, A::Repeat, A::Repeat, F::Nearest, F::Nearest, M::NotMipmapped, B::OpaqueWhite,
         nothing},
        {"a multisample texture", T::Multisample, true, A::Repeat, A::Repeat, F::Nearest, F::Nearest,
         M::NotMipmapped, B::OpaqueWhite, nothing},
        {"a depth texture", T::Depth, true, A::Repeat, A::Repeat, F::Nearest, F::Nearest, M::NotMipmapped,
         B::OpaqueWhite, nothing},
        {"a mip filter over three levels", T::Levels, true, A::Repeat, A::Repeat, F::Nearest, F::Nearest, M::Nearest,
         B::OpaqueWhite, nothing},
        {"two filters", T::Flat, true, A::Repeat, A::Repeat, F::Linear, F::Nearest, M::NotMipmapped, B::OpaqueWhite,
         nothing},
        // A linear border GL's sampler cannot match, under a program that
        // reads nothing through it: still GL's draw.
        {"two filters at a border", T::Flat, true, A::ClampToBorderColor, A::Repeat, F::Linear, F::Nearest,
         M::NotMipmapped, B::OpaqueWhite, nothing},
        {"a linear border, read", T::Flat, true, A::ClampToBorderColor, A::Repeat, F::Linear, F::Linear,
         M::NotMipmapped, B::OpaqueWhite, {48, 64, 16, 32}, "reading_probe"},
        {"two filters at a border, read", T::Flat, true, A::ClampToBorderColor, A::Repeat, F::Linear, F::Nearest,
         M::NotMipmapped, B::OpaqueWhite, {0, 0, 0, 255}, "reading_probe", false},
    };
    metal::Device probe(1, metal::ExecutorKind::Gpu);
    ASSERT_NE(probe.gl_executor(), nullptr);
    // Each case runs on the GPU executor alone. The processor's twin has no such numbers to write,
    // so there is no picture to compare with, and the expected bytes stand in the table.
    for (const Case& c : cases) {
        const PassCase pass{c.name, 1, [&c](Scene& s, metal::RenderCommandEncoder& e) {
                                metal::SamplerDescriptor d;
                                d.s_address_mode = c.s;
                                d.t_address_mode = c.t;
                                d.min_filter = c.min;
                                d.mag_filter = c.mag;
                                d.mip_filter = c.mip;
                                d.border_color = c.border;
                                std::shared_ptr<metal::Texture> texture;
                                metal::TextureDescriptor td;
                                td.width = td.height = 4;
                                // Flat and Levels are complete after their line, while the next
                                // three only prepare the descriptor. The texture for those is
                                // created after the switch, and None leaves the pointer null.
                                switch (c.texture) {
                                    case T::None: break;
                                    case T::Flat: texture = s.texture(1); break;
                                    case T::Levels: texture = s.texture(3); break;
                                    case T::Cube: td.texture_type = metal::TextureType::TypeCube; break;
                                    case T::Multisample:
                                        td.texture_type = metal::TextureType::Type2DMultisample;
                                        td.sample_count = 4;
                                        td.storage_mode = metal::StorageMode::Private;
                                        break;
                                    case T::Depth:
                                        td.pixel_format = metal::PixelFormat::Depth32Float_Stencil8;
                                        td.storage_mode = metal::StorageMode::Private;
                                        break;
                                }
                                if (c.texture == T::Cube || c.texture == T::Multisample || c.texture == T::Depth)
                                    texture = s.device.new_texture(td);
                                e.set_render_pipeline_state(s.pipeline(c.fragment));
                                e.set_fragment_texture(texture, 0);
                                if (c.sampler) e.set_fragment_sampler_state(s.device.new_sampler_state(d), 0);
                                // One triangle over the whole target, so the pixel read below is
                                // covered whatever the rasteriser does at edges.
                                e.set_vertex_buffer(s.vertices({at(0, 0, 0.5f, kRed), at(2 * kW, 0, 0.5f, kRed),
                                                                at(0, 2 * kH, 0.5f, kRed)}),
                                                    0, 0);
                                e.draw_primitives(metal::PrimitiveType::Triangle, 0, 3);
                            }};
        const metal::GlExecutor::Counts before = probe.gl_executor()->counts();
        const Drawn gpu = draw(metal::ExecutorKind::Gpu, pass);
        const metal::GlExecutor::Counts after = probe.gl_executor()->counts();
        ASSERT_EQ(gpu.error, "") << c.name;
        EXPECT_EQ(after.gpu_draws - before.gpu_draws, c.gpu ? 1u : 0u) << c.name;
        // The byte offset of the middle pixel (20, 15): (15 * 40 + 20) * 4 = 2480. One pixel is
        // enough, because the probe writes the same colour everywhere.
        const std::size_t at_pixel = (std::size_t{kH / 2} * kW + kW / 2) * 4;
        const std::array<std::uint8_t, 4> told{gpu.rgba[at_pixel], gpu.rgba[at_pixel + 1], gpu.rgba[at_pixel + 2],
                                               gpu.rgba[at_pixel + 3]};
        // The last case expects {0, 0, 0, 255}: the processor drew it, and its twin writes black
        // with alpha 1. A GPU draw that is told nothing would have left alpha at 0.
        EXPECT_EQ(told, c.told) << c.name;
    }
}

// A pipeline whose GLSL the executor cannot read or GL cannot build is
// drawn by the processor inside the GPU pass, with the processor's pixels.
TEST(GlExecutorObjects, ProgramsGlCannotTakeAreDrawnByTheProcessor) {
    std::string why;
    ASSERT_TRUE(metal::Device::gpu_available(&why)) << why;
    struct Case {
        const char* name;
        const char* vertex;
        const char* fragment;
        bool on_gpu;
    };
    // The first case is the control, sound on both stages, and the only one expected on the GPU.
    // Each of the others has one unusable stage beside a sound one, so the cause of the fallback
    // is known.
    const Case cases[] = {
        {"GLSL GL takes", "plain_vertex", "flat", true},
        {"varyings without a type", "unreadable_vertex", "flat", false},
        {"a varying array of no elements", "empty_array_vertex", "flat", false},
        {"a vertex stage GL does not compile", "broken_vertex", "flat", false},
        {"a fragment stage GL does not compile", "plain_vertex", "broken_fragment", false},
        {"no GLSL for the constants", "plain_vertex", "refusing_fragment", false},
        {"a vertex function without GLSL", "processor_only_vertex", "flat", false},
        {"no vertex GLSL for the constants", "refusing_vertex", "flat", false},
    };
    metal::Device probe(1, metal::ExecutorKind::Gpu);
    ASSERT_NE(probe.gl_executor(), nullptr);
    for (const Case& c : cases) {
        const PassCase pass{c.name, 1, [&c](Scene& s, metal::RenderCommandEncoder& e) {
                                // The vertex name is the third argument; the null before it keeps
                                // the default colour attachment without blending.
                                e.set_render_pipeline_state(s.pipeline(c.fragment, nullptr, c.vertex));
                                e.set_vertex_buffer(
                                    s.vertices({at(2, 2, 0.5f, kRed), at(30, 4, 0.5f, kRed), at(6, 26, 0.5f, kRed)}), 0, 0);
                                e.draw_primitives(metal::PrimitiveType::Triangle, 0, 3);
                            }};
        // The processor's picture is the reference in each case, for the fallback as for the
        // control. The table gives the unusable entries the same processor functions as the sound
        // ones, so all eight pictures are alike.
        const Drawn tile = draw(metal::ExecutorKind::Processor, pass);
        const metal::GlExecutor::Counts before = probe.gl_executor()->counts();
        const Drawn gpu = draw(metal::ExecutorKind::Gpu, pass);
        const metal::GlExecutor::Counts after = probe.gl_executor()->counts();
        ASSERT_EQ(gpu.error, "") << c.name;
        EXPECT_EQ(after.gpu_draws - before.gpu_draws, c.on_gpu ? 1u : 0u) << c.name;
        EXPECT_EQ(after.processor_draws - before.processor_draws, c.on_gpu ? 0u : 1u) << c.name;
        // A program is counted only when it was built. Each draw() makes a new pipeline object, so
        // the control adds exactly one, and a stage that cannot be read or compiled adds none.
        EXPECT_EQ(after.programs - before.programs, c.on_gpu ? 1u : 0u) << c.name;
        ASSERT_EQ(gpu.rgba.size(), tile.rgba.size()) << c.name;
        std::size_t off = 0;
        // Adds 1 for each byte more than 2 units off. The sizes were compared just before, which
        // keeps the index within both vectors.
        for (std::size_t k = 0; k < tile.rgba.size(); ++k) off += std::abs(int{gpu.rgba[k]} - int{tile.rgba[k]}) > 2;
        EXPECT_EQ(off, 0u) << c.name;
    }
}

// Depth texels a GPU pass cleared, copied by a blit after it: the GPU
// executor leaves depth to the processor copy, which reads the texels the
// pass left.
TEST(GlExecutorCopies, DepthAfterAGpuPassCopiesWhatThePassLeft) {
    std::string why;
    ASSERT_TRUE(metal::Device::gpu_available(&why)) << why;
    metal::Device device(1, metal::ExecutorKind::Gpu);
    metal::TextureDescriptor td;
    td.width = 8;
    td.height = 4;
    td.usage = metal::TextureUsage::RenderTarget | metal::TextureUsage::ShaderRead;
    // The test is about depth, but the GPU executor refuses a pass without a colour attachment, so
    // one is made and cleared along with it.
    auto colour = device.new_texture(td);
    td.pixel_format = metal::PixelFormat::Depth32Float_Stencil8;
    auto drawn = device.new_texture(td);
    auto copy = device.new_texture(td);
    auto buffer = device.new_command_queue()->command_buffer();
    metal::RenderPassDescriptor pass;
    pass.color_attachment.texture = colour;
    pass.color_attachment.load_action = metal::LoadAction::Clear;
    pass.depth_attachment.texture = drawn;
    pass.depth_attachment.load_action = metal::LoadAction::Clear;
    // 0.25 is exact in binary, so the comparison at the end can ask for equality. Together with
    // the stencil value 7 it differs from zero, which tells copied texels from untouched ones.
    pass.depth_attachment.clear_depth = 0.25;
    pass.stencil_attachment.texture = drawn;
    pass.stencil_attachment.load_action = metal::LoadAction::Clear;
    pass.stencil_attachment.clear_stencil = 7;
    // The encoder is ended without a draw, so the clears are all that the pass does. The blit is
    // encoded after it into the same command buffer and must see its result.
    buffer->render_command_encoder(pass)->end_encoding();
    auto blit = buffer->blit_command_encoder();
    blit->copy_from_texture(drawn, copy);
    blit->end_encoding();
    buffer->commit();
    ASSERT_EQ(buffer->status(), metal::CommandBufferStatus::Completed) << buffer->error()->description;
    // Looks at the stored depth and stencil directly and not through get_bytes. as_const takes the
    // read-only view of the plane, since the test only reads here.
    const metal::TexturePlane q = std::as_const(*copy).plane(0, 0);
    ASSERT_NE(q.depth, nullptr);
    for (std::size_t k = 0; k < 8 * 4; ++k) {
        EXPECT_EQ(q.depth[k], 0.25f) << k;
        EXPECT_EQ(q.stencil[k], 7) << k;
    }
}

// A copy of what a GPU pass drew, read back through the processor copy, and
// a processor write of the copied texture seen by the next GPU pass.
TEST(GlExecutorCopies, CopyAndReadBackAfterAGpuPass) {
    std::string why;
    ASSERT_TRUE(metal::Device::gpu_available(&why)) << why;
    metal::Device device(1, metal::ExecutorKind::Gpu);
    metal::TextureDescriptor td;
    td.width = 8;
    td.height = 4;
    td.usage = metal::TextureUsage::RenderTarget | metal::TextureUsage::ShaderRead;
    auto drawn = device.new_texture(td);
    auto copy = device.new_texture(td);
    auto buffer = device.new_command_queue()->command_buffer();
    metal::RenderPassDescriptor pass;
    pass.color_attachment.texture = drawn;
    pass.color_attachment.load_action = metal::LoadAction::Clear;
    // The green of 0.5 is 127.5 in bytes and is expected as 128, so the check also fixes the
    // direction of rounding. The copied region shows as 255, 128, 0, 255.
    pass.color_attachment.clear_color = {1.0, 0.5, 0.0, 1.0};
    buffer->render_command_encoder(pass)->end_encoding();
    auto blit = buffer->blit_command_encoder();
    // Takes 3 x 2 pixels from (2, 1) and puts them at (4, 2), so columns 4 to 6 and rows 2 and 3
    // of the copy are filled. Source and destination origins differ, so exchanging them would
    // shift the region.
    blit->copy_from_texture(drawn, 0, 0, {2, 1}, {3, 2}, copy, 0, 0, {4, 2});
    blit->end_encoding();
    buffer->commit();
    ASSERT_EQ(buffer->status(), metal::CommandBufferStatus::Completed);
    // Asked before the read-back: the newest contents of the copy are still on the GPU, which
    // shows that the blit was made there. get_bytes then has to fetch them first.
    EXPECT_TRUE(copy->gpu_newer());
    std::vector<std::uint8_t> px(8 * 4 * 4);
    ASSERT_TRUE(copy->get_bytes(px.data(), 32, {{0, 0}, {8, 4}}, 0, 0));
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 8; ++x) {
            // Outside the region the copy was never written and must read as 0. Rows need only a
            // lower limit, because the region ends at the last row of the texture.
            const bool inside = x >= 4 && x < 7 && y >= 2;
            const std::uint8_t* p = &px[(y * 8 + x) * 4];
            EXPECT_EQ(p[0], inside ? 255 : 0) << x << "," << y;
            EXPECT_EQ(p[1], inside ? 128 : 0) << x << "," << y;
            EXPECT_EQ(p[3], inside ? 255 : 0) << x << "," << y;
        }
}


// Copies onto a part of a texture the processor filled, after a GPU pass
// drew the source: the region takes the source's pixels and the rest keeps
// the destination's own, whatever part, level count or source it is; a
// source the processor wrote is copied as the processor copies.
TEST(GlExecutorCopies, PartsOfADestinationKeepTheirPixels) {
    std::string why;
    ASSERT_TRUE(metal::Device::gpu_available(&why)) << why;
    struct Case {
        const char* name;
        // The region of the destination. It is read from the same size at the origin of the
        // source, which is always 8 x 4, so a region may not be larger than that.
        std::uint32_t x, y, width, height, levels;
        bool source_drawn;
        bool cube;  // the destination a cube of 8 x 8 faces, face 2 written
    };
    const Case cases[] = {
        {"the whole texture", 0, 0, 8, 4, 1, true, false},
        {"a lower band", 0, 2, 8, 2, 1, true, false},
        {"a left part", 0, 0, 5, 4, 1, true, false},
        {"an upper band", 0, 0, 8, 3, 1, true, false},
        {"level 0 of a mipmapped texture", 0, 0, 8, 4, 2, true, false},
        {"a source the processor wrote", 0, 1, 6, 3, 1, false, false},
        {"the upper half of a cube's face", 0, 0, 8, 4, 1, true, true},
    };
    for (const Case& c : cases) {
        metal::Device device(1, metal::ExecutorKind::Gpu);
        metal::TextureDescriptor td;
        td.width = 8;
        td.height = 4;
        td.usage = metal::TextureUsage::RenderTarget | metal::TextureUsage::ShaderRead;
        auto source = device.new_texture(td);
        td.mipmap_level_count = c.levels;
        // Only the cube has eight rows and uses face 2. Asking for a face other than the first
        // shows whether the slice is taken into account, both in the copy and in the read-back.
        const std::uint32_t rows = c.cube ? 8 : 4, slice = c.cube ? 2 : 0;
        if (c.cube) {
            td.texture_type = metal::TextureType::TypeCube;
            td.height = 8;
        }
        auto destination = device.new_texture(td);
        ASSERT_NE(destination, nullptr) << c.name;
        std::vector<std::uint8_t> own(std::size_t{8} * rows * 4);
        // The bytes rise by 5 and wrap at 256, so neighbouring pixels differ and a region that is
        // shifted or cut short cannot look right by chance.
        for (std::size_t k = 0; k < own.size(); ++k) own[k] = static_cast<std::uint8_t>(17 + 5 * k);
        ASSERT_TRUE(destination->replace_region({{0, 0}, {8, rows}}, 0, slice, own.data(), 32)) << c.name;
        auto buffer = device.new_command_queue()->command_buffer();
        if (c.source_drawn) {
            metal::RenderPassDescriptor pass;
            pass.color_attachment.texture = source;
            pass.color_attachment.load_action = metal::LoadAction::Clear;
            pass.color_attachment.clear_color = {1.0, 0.5, 0.0, 1.0};
            buffer->render_command_encoder(pass)->end_encoding();
        } else {
            // The same orange as the clear colour of the other branch, written by the processor.
            // Blue stays at the 0 the vector starts with, so one expected colour serves both kinds
            // of source.
            std::vector<std::uint8_t> orange(8 * 4 * 4);
            for (std::size_t k = 0; k < orange.size(); k += 4) orange[k] = 255, orange[k + 1] = 128, orange[k + 3] = 255;
            ASSERT_TRUE(source->replace_region({{0, 0}, {8, 4}}, 0, 0, orange.data(), 32)) << c.name;
        }
        auto blit = buffer->blit_command_encoder();
        // The arguments are source, slice, level, origin and size, then destination, slice, level
        // and origin. Level 0 is used on both sides, and in the mipmapped case the destination has
        // a second level that takes no part.
        blit->copy_from_texture(source, 0, 0, {0, 0}, {c.width, c.height}, destination, slice, 0, {c.x, c.y});
        blit->end_encoding();
        buffer->commit();
        ASSERT_EQ(buffer->status(), metal::CommandBufferStatus::Completed)
            << c.name << ": " << (buffer->error() != nullptr ? buffer->error()->description : "");
        // The copy stays on the side where its source is newest. After a GPU pass the destination
        // is newer on the GPU; after a processor write it is not, which means that the processor
        // made the copy.
        EXPECT_EQ(destination->gpu_newer(), c.source_drawn) << c.name;
        std::vector<std::uint8_t> px(own.size());
        ASSERT_TRUE(destination->get_bytes(px.data(), 32, {{0, 0}, {8, rows}}, 0, slice)) << c.name;
        for (std::uint32_t y = 0; y < rows; ++y)
            for (std::uint32_t x = 0; x < 8; ++x) {
                // Half-open limits: a left part of width 5 at x = 0 covers columns 0 to 4. Inside
                // them the source colour is wanted, outside them the destination's own pattern,
                // byte for byte.
                const bool inside = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
                const std::size_t at = (std::size_t{y} * 8 + x) * 4;
                const std::uint8_t want[4] = {255, 128, 0, 255};
                for (std::size_t k = 0; k < 4; ++k)
                    ASSERT_EQ(px[at + k], inside ? want[k] : own[at + k]) << c.name << " at " << x << "," << y;
            }
    }
}


// A copy between multisample textures after a GPU pass cleared the source:
// GL copies no samples, so the processor copies every sample of the region.
TEST(GlExecutorCopies, MultisampleCopiesTakeEverySample) {
    std::string why;
    ASSERT_TRUE(metal::Device::gpu_available(&why)) << why;
    metal::Device device(1, metal::ExecutorKind::Gpu);
    metal::TextureDescriptor td;
    td.width = 8;
    td.height = 4;
    td.sample_count = 4;
    td.texture_type = metal::TextureType::Type2DMultisample;
    td.storage_mode = metal::StorageMode::Private;
    td.usage = metal::TextureUsage::RenderTarget | metal::TextureUsage::ShaderRead;
    // Both textures come from one descriptor, so they agree in size, format and the four samples
    // of each pixel.
    auto source = device.new_texture(td);
    auto destination = device.new_texture(td);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(destination, nullptr);
    auto buffer = device.new_command_queue()->command_buffer();
    metal::RenderPassDescriptor pass;
    pass.color_attachment.texture = source;
    pass.color_attachment.load_action = metal::LoadAction::Clear;
    pass.color_attachment.clear_color = {1.0, 0.5, 0.0, 1.0};
    buffer->render_command_encoder(pass)->end_encoding();
    auto blit = buffer->blit_command_encoder();
    // The region is 3 x 2 pixels placed at (4, 1), so columns 4 to 6 and rows 1 and 2 are filled.
    // The size counts pixels, and all four samples of each belong to it.
    blit->copy_from_texture(source, 0, 0, {0, 0}, {3, 2}, destination, 0, 0, {4, 1});
    blit->end_encoding();
    buffer->commit();
    ASSERT_EQ(buffer->status(), metal::CommandBufferStatus::Completed)
        << (buffer->error() != nullptr ? buffer->error()->description : "");
    const metal::TexturePlane q = std::as_const(*destination).plane(0, 0);
    ASSERT_NE(q.rgba, nullptr);
    // The sample count is checked before the loop because the index below is built on it. With
    // another count the addresses would point at the wrong samples.
    ASSERT_EQ(q.samples, 4u);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 8; ++x) {
            const bool inside = x >= 4 && x < 7 && y >= 1 && y < 3;
            for (std::uint32_t k = 0; k < 4; ++k) {
                // Pixels lie in rows, the four samples of a pixel follow one another, and each
                // sample has 4 bytes. Sample 2 of pixel (5, 1) is thus at ((1 * 8 + 5) * 4 + 2) *
                // 4 = 216.
                const std::uint8_t* p = q.rgba + ((std::size_t{y} * 8 + x) * 4 + k) * 4;
                EXPECT_EQ(p[0], inside ? 255 : 0) << x << "," << y << " sample " << k;
                EXPECT_EQ(p[1], inside ? 128 : 0) << x << "," << y << " sample " << k;
            }
        }
}

}  // namespace

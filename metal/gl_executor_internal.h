// What the GPU executor's parts share (gl_executor.cpp, gl_resources.cpp,
// gl_programs.cpp, gl_draw.cpp): the GL objects kept on API objects, the
// transfer scratch, the executor's private state and the helpers more than
// one part calls. Only those parts include it.
#pragma once

#include "metal/gl_context.h"
#include "metal/gl_executor.h"
#include "metal/metal_api.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velora::metal {

// Named, not file-local, so that each part reaches the others' helpers;
// inline, so that the executor's members outside it name them unqualified.
inline namespace gl_parts {

// What the executor made and did (GlExecutor::counts), in gl_executor.cpp.
GlExecutor::Counts& totals();
bool has_extension(const char* name);
bool clip_control();

struct GlProgram {
    // A pipeline whose fragment function bakes bytes in: its programs are
    // the variants, one per content of those bytes.
    bool baked = false;
    GlslStage vertex, fragment;
    VertexDescriptor pipeline_layout{};
    ColorAttachmentDescriptor pipeline_colour{};
    mutable std::map<std::string, std::unique_ptr<GlProgram>> variants;
    mutable std::string key;
    GLuint program = 0;
    GLuint line_program = 0;  // the same with segments drawn as the processor draws them
    GLint line_viewport = -1;
    bool exact_segments = false;  // line_program draws the processor's pixels (else GL's near them)
    GLint segment_view = -1, segment_depth_range = -1, segment_bias = -1;
    GLuint triangle_program = 0;  // triangles covered as the processor covers them
    GLint triangle_view = -1, triangle_depth_range = -1, triangle_bias = -1, triangle_cull = -1;
    bool fetch = false;  // the exact programs blend in the fragment stage
    bool processor = false;  // no GLSL: drawn by the processor executor
    std::string failure;
    bool own_layout = false;
    VertexDescriptor layout{};
    std::array<std::int8_t, kFragmentTextures> texture_sampler{};
    // Where each of the three programs takes `vlr_exact<n>` (-1: it does not).
    std::array<std::array<GLint, kFragmentTextures>, 3> exact_at{};
    const std::array<GLint, kFragmentTextures>& exact_of(GLuint name) const {
        return exact_at[name == line_program ? 1 : name == triangle_program ? 2 : 0];
    }
    // Whether each of the three programs reads texture n at all (its
    // `vlr_texture<n>` is active once linked).
    std::array<std::array<bool, kFragmentTextures>, 3> reads_at{};
    const std::array<bool, kFragmentTextures>& reads_of(GLuint name) const {
        return reads_at[name == line_program ? 1 : name == triangle_program ? 2 : 0];
    }
    std::array<GLint, kFragmentBufferSlots> fragment_block_size{};  // 0: no such block
    std::array<GLint, kVertexBufferSlots> vertex_block_size{};
    ~GlProgram() {
        if (!gl::make_current()) return;
        if (program != 0) glDeleteProgram(program);
        if (line_program != 0) glDeleteProgram(line_program);
        if (triangle_program != 0) glDeleteProgram(triangle_program);
    }
};

// The linked program of a draw, in gl_programs.cpp.
const GlProgram& program_for(const DrawState& st);
// Whether GL's sampler reads a texture of the draw otherwise than the
// processor does, so that the processor draws it (gl_draw.cpp).
bool gl_samples_otherwise(const DrawState& st, const GlProgram& p);
// A program of the executor's own (sample transfers), 0 when GL refuses it.
GLuint transfer_program(const char* fragment);

// ---------------------------------------------------------------- textures

struct GlTexture;
void download_texture(GlTexture& mirror, Texture& texture);

struct GlTexture final : TextureMirror {
    GLuint name = 0;
    GLenum target = GL_TEXTURE_2D;
    std::uint64_t uploaded = 0;  // the generation the GPU copy holds
    ~GlTexture() override {
        if (name != 0 && gl::make_current()) glDeleteTextures(1, &name);
    }
    void download(Texture& texture) override { download_texture(*this, texture); }
};

bool depth_format(const Texture& t);
GLenum face_target(const Texture& t, std::uint32_t slice);

// Depth and stencil as GL packs them: the float, then a word whose low byte
// is the stencil.
struct PackedDepth {
    float depth;
    std::uint32_t stencil;
};
static_assert(sizeof(PackedDepth) == 8);

// The shared scratch of transfers and passes; one executor's worth, as the
// context is one.
struct Transfer {
    unsigned context = 0;  // the context generation the names below belong to
    GLuint read_fbo = 0, draw_fbo = 0, vao = 0;
    // Whether multisample textures can be brought down and up (stencil
    // texturing and stencil export); without, multisample passes are the
    // processor's.
    bool multisample = false;
    GLuint colour_fetch = 0, depth_fetch = 0, stencil_fetch = 0;  // multisample to a wide single-sample target
    GLuint colour_store = 0, depth_store = 0;                      // wide single-sample to multisample
    std::vector<std::uint8_t> bytes;
    std::vector<PackedDepth> packed;
};

// The textures' side, in gl_resources.cpp.
Transfer& transfer();
void reset_raster_state();
GlTexture& mirror_of(Texture& t);
GlTexture& resident(Texture& t, bool overwritten = false);
bool sample_count_supported(std::uint32_t samples);

}  // namespace gl_parts

// ---------------------------------------------------------------- the executor

struct GlExecutor::State {
    TileExecutor* fallback = nullptr;
    GLuint pass_fbo = 0, resolve_fbo = 0, vao = 0, stream = 0;
    // One transparent black texel in each target: what a draw samples where
    // it binds no texture, as the processor reads (GL's unbound name reads
    // opaque black).
    GLuint absent_2d = 0, absent_cube = 0;
    GLint uniform_alignment = 256;
    bool float_viewport = false;
    std::vector<std::uint8_t> staging;
    // Where each draw's bytes went in the staging buffer.
    struct Placed {
        std::array<std::size_t, kVertexBufferSlots> vertex{};  // start of the bound bytes
        std::array<bool, kVertexBufferSlots> vertex_staged{};
        std::size_t index = 0;
        std::array<std::size_t, kFragmentBufferSlots> fragment_block{};
        std::array<std::size_t, kVertexBufferSlots> vertex_block{};
    };
    std::vector<Placed> placed;
    std::unordered_map<const std::uint8_t*, std::pair<std::size_t, std::size_t>> staged;  // bytes -> (at, length)
    std::vector<GLuint> queries;
    struct Counting {
        GLuint query = 0;
        std::size_t offset = 0;
        std::uint64_t factor = 1;
    };
    std::vector<Counting> counting;

    std::size_t stage(const std::uint8_t* bytes, std::size_t length, std::size_t alignment) {
        std::size_t at = (staging.size() + alignment - 1) / alignment * alignment;
        staging.resize(at + length);
        if (length != 0) std::memcpy(staging.data() + at, bytes, length);
        return at;
    }
    std::size_t stage_block(const BufferView& view, GLint size) {
        const std::size_t at = stage(nullptr, 0, static_cast<std::size_t>(uniform_alignment));
        staging.resize(at + static_cast<std::size_t>(size), 0);
        const std::size_t n = std::min<std::size_t>(view.length, static_cast<std::size_t>(size));
        if (view.bytes != nullptr && n != 0) std::memcpy(staging.data() + at, view.bytes, n);
        return at;
    }

    void attach(GLuint fbo, GLenum point, Texture* t, std::uint32_t level, std::uint32_t slice);
    bool draw_on_gpu(const RenderPass& pass, std::size_t first, std::size_t last, bool first_segment,
                     bool last_segment, std::string& error);
    bool draw_on_processor(const RenderPass& pass, std::size_t first, std::size_t last, bool first_segment,
                           bool last_segment, std::string& error);
};

}  // namespace velora::metal

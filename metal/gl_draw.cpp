// A run of draws translated into GL: the pass's attachments and load
// actions, every draw's bytes staged into one stream buffer, each draw's
// pipeline state, samplers, textures and vertex layout set before it is
// drawn, then the store actions (the resolve among them) and the
// visibility counts.

#include "metal/gl_executor_internal.h"

#include "metal/gl_context.h"
#include "metal/raster_rules.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace velora::metal {

namespace {

// ---------------------------------------------------------------- GL names held by API objects

struct GlSampler {
    // Owned through the executor_object of a SamplerState; a name of 0 means nothing was
    // generated, so there is nothing to delete.
    GLuint name = 0;
    // A GL delete needs a current context. When make_current fails there is none to delete from,
    // and the GL call is left out.
    ~GlSampler() {
        if (name != 0 && gl::make_current()) glDeleteSamplers(1, &name);
    }
};

// ---------------------------------------------------------------- state translation

GLenum compare(CompareFunction f) { return GL_NEVER + (static_cast<GLenum>(f) - 1); }

// The clamp forms stop at the ends of the stencil range and the wrap forms run over them: in 8
// bits, incrementing 255 gives 255 with GL_INCR and 0 with GL_INCR_WRAP.
GLenum stencil_op(StencilOperation o) {
    switch (o) {
        case StencilOperation::Keep: return GL_KEEP;
        case StencilOperation::Zero: return GL_ZERO;
        case StencilOperation::Replace: return GL_REPLACE;
        case StencilOperation::IncrementClamp: return GL_INCR;
        case StencilOperation::DecrementClamp: return GL_DECR;
        case StencilOperation::Invert: return GL_INVERT;
        case StencilOperation::IncrementWrap: return GL_INCR_WRAP;
        case StencilOperation::DecrementWrap: return GL_DECR_WRAP;
    }
    // Reached by a value outside the enumerators; Keep leaves the stencil buffer unchanged.
    return GL_KEEP;
}

// Serves the source and the destination side alike, for colour and for alpha; draw_on_gpu calls it
// four times per blending state.
GLenum blend_factor(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero: return GL_ZERO;
        case BlendFactor::One: return GL_ONE;
        case BlendFactor::SourceColor: return GL_SRC_COLOR;
        case BlendFactor::OneMinusSourceColor: return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SourceAlpha: return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSourceAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DestinationAlpha: return GL_DST_ALPHA;
        case BlendFactor::OneMinusDestinationAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case BlendFactor::DestinationColor: return GL_DST_COLOR;
        case BlendFactor::OneMinusDestinationColor: return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::SourceAlphaSaturated: return GL_SRC_ALPHA_SATURATE;
    }
    // A value outside the enumerators weighs its side by one.
    return GL_ONE;
}

// Subtract is source minus destination and ReverseSubtract the opposite: with weighted values of
// 0.75 and 0.25 the first gives 0.5, the second -0.5, which a normalised target stores as 0.
GLenum blend_equation(BlendOperation o) {
    switch (o) {
        case BlendOperation::Add: return GL_FUNC_ADD;
        case BlendOperation::Subtract: return GL_FUNC_SUBTRACT;
        case BlendOperation::ReverseSubtract: return GL_FUNC_REVERSE_SUBTRACT;
        // GL's minimum and maximum ignore the blend factors, so whatever blend_factor returned for
        // the draw has no effect here.
        case BlendOperation::Min: return GL_MIN;
        case BlendOperation::Max: return GL_MAX;
    }
    return GL_FUNC_ADD;
}

// Depends on the context as well as on the mode, so it needs the context to exist before it is
// called.
GLint address(SamplerAddressMode m) {
    switch (m) {
        case SamplerAddressMode::ClampToEdge: return GL_CLAMP_TO_EDGE;
        case SamplerAddressMode::MirrorClampToEdge:
            return gl::version() >= 44 || has_extension("GL_ARB_texture_mirror_clamp_to_edge")
                       ? GL_MIRROR_CLAMP_TO_EDGE
                       : GL_MIRRORED_REPEAT;
        case SamplerAddressMode::Repeat: return GL_REPEAT;
        case SamplerAddressMode::MirrorRepeat: return GL_MIRRORED_REPEAT;
        // Both become GL's border clamp; what tells them apart is the border colour, which
        // sampler_of forces to transparent black for ClampToZero.
        case SamplerAddressMode::ClampToZero:
        case SamplerAddressMode::ClampToBorderColor: return GL_CLAMP_TO_BORDER;
    }
    return GL_CLAMP_TO_EDGE;
}

// The modes that address turns into a border clamp; gl_samples_otherwise uses it to find the
// samplers whose filtering at the edge needs a closer look.
bool border_mode(SamplerAddressMode m) {
    return m == SamplerAddressMode::ClampToBorderColor || m == SamplerAddressMode::ClampToZero;
}

// Returns the GL sampler for a state, making it on first use and keeping it on the state, so later
// draws pay for a pointer test alone. The context must be current.
GLuint sampler_of(const SamplerState& s) {
    // The cast is unchecked: it relies on a sampler state's executor_object holding nothing but a
    // GlSampler or null.
    if (auto* made = static_cast<GlSampler*>(s.executor_object.get())) return made->name;
    auto made = std::make_shared<GlSampler>();
    glGenSamplers(1, &made->name);
    const GLuint n = made->name;
    const SamplerDescriptor& d = s.descriptor();
    glSamplerParameteri(n, GL_TEXTURE_WRAP_S, address(d.s_address_mode));
    glSamplerParameteri(n, GL_TEXTURE_WRAP_T, address(d.t_address_mode));
    glSamplerParameteri(n, GL_TEXTURE_WRAP_R, address(d.r_address_mode));
    // The processor's sampling has no anisotropy: the maximum changes no
    // filter, and GL's is left at 1.
    const bool linear_min = d.min_filter == SamplerMinMagFilter::Linear;
    const bool linear_mag = d.mag_filter == SamplerMinMagFilter::Linear;
    // With no mip filter the minifying filter is a plain one, and GL then reads the base level
    // only. The two lines below swap in a mipmapped filter that keeps the same choice within a
    // level.
    GLint min = linear_min ? GL_LINEAR : GL_NEAREST;
    if (d.mip_filter == SamplerMipFilter::Nearest) min = linear_min ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (d.mip_filter == SamplerMipFilter::Linear) min = linear_min ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(n, GL_TEXTURE_MIN_FILTER, min);
    glSamplerParameteri(n, GL_TEXTURE_MAG_FILTER, linear_mag ? GL_LINEAR : GL_NEAREST);
    // The clamp is cut to a whole level and capped at 16: 2.7 becomes 2 and 40 becomes 16. Zero, a
    // negative value or NaN fails the comparison and gives 0.
    const float lod = d.lod_min_clamp > 0.0f ? static_cast<float>(static_cast<int>(std::min(d.lod_min_clamp, 16.0f)))
                                             : 0.0f;
    glSamplerParameterf(n, GL_TEXTURE_MIN_LOD, lod);
    float border[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // GL holds one border colour for the whole sampler, so a single axis that clamps to zero makes
    // the border transparent black for the other axes too, even if the descriptor asks for opaque
    // white.
    const bool zero = d.s_address_mode == SamplerAddressMode::ClampToZero ||
                      d.t_address_mode == SamplerAddressMode::ClampToZero ||
                      d.r_address_mode == SamplerAddressMode::ClampToZero;
    // Transparent black needs no branch, being what the array starts with.
    if (!zero && d.border_color == SamplerBorderColor::OpaqueBlack) border[3] = 1.0f;
    if (!zero && d.border_color == SamplerBorderColor::OpaqueWhite) border[0] = border[1] = border[2] = border[3] = 1.0f;
    glSamplerParameterfv(n, GL_TEXTURE_BORDER_COLOR, border);
    ++totals().samplers;
    // Stored after every parameter is set. The shared pointer ties the GL name to the state, and
    // its last release runs the destructor above.
    s.executor_object = made;
    return n;
}

using rules::clear_depth_of;

}  // namespace
// Whether a fragment function may sample `texture` through `sampler` as
// the processor does (the GLSL's vlr_exact_sample): level 0 of a flat
// colour texture whatever the level of detail, and one filter for both
// sides of it. Else GL's sampler stands in, off by its filter's rounding.
// x is 1, 2 or 3 for a border colour of transparent black, opaque black or
// opaque white (the only colours a sampler state holds).
std::array<GLint, 4> exact_sampling(const Texture* texture, const SamplerState* sampler) {
    // Four zeros are the answer for "not exact"; callers test the first element, which is non-zero
    // in every exact answer. A missing texture or sampler, a multisample texture and a depth
    // format all end here.
    if (texture == nullptr || sampler == nullptr || texture->texture_type() != TextureType::Type2D ||
        texture->sample_count() != 1 || depth_format(*texture))
        return {0, 0, 0, 0};
    const auto& w = sampler->words();
    // When w[7] is 0 the sampler itself must hold to level 0, which takes a w[9] of 0 as well;
    // otherwise the texture has to have a single level, so that no other can be picked.
    const bool level_zero = w[7] == 0 ? w[9] == 0 : texture->mipmap_level_count() == 1;
    auto known = [](std::uint32_t mode) { return mode >= 1 && mode <= 5; };
    // The two address modes are passed to the shader as they stand, so values outside 1 to 5 are
    // refused here.
    if (!level_zero || w[5] != w[6] || !known(w[1]) || !known(w[2])) return {0, 0, 0, 0};
    // The packed colour has to match one of three values in full; a colour such as 0x80000000
    // gives 0 and the sampler is refused on the next line.
    const GLint border = w[4] == 0xFFFFFFFFu ? 3 : w[4] == 0xFF000000u ? 2 : w[4] == 0 ? 1 : 0;
    if (border == 0) return {0, 0, 0, 0};
    // The order is the one the shader's uniform receives: border, the modes for s and t, then the
    // shared filter. With w[4] = 0xFF000000, w[1] = 2, w[2] = 3 and w[5] = w[6] = 1 the result is
    // {2, 2, 3, 1}.
    return {border, static_cast<GLint>(w[1]), static_cast<GLint>(w[2]), static_cast<GLint>(w[5])};
}

// GL's border clamp blends the edge texels with the border colour under a
// linear filter, where the processor clamps the filter's columns and rows
// and gives the border colour only beyond the texture: a draw sampling a
// flat texture through such a sampler is the processor's, unless each of
// the pipeline's programs that reads it samples it as the processor does
// (vlr_exact<n>).
// Nearest filters pick the border where the processor does. A cube's
// coordinates never leave their face, so the processor never gives its
// border; GL here samples a cube through a border clamp as the processor
// does (its faces clamped at their edges), and the draw stays on the GPU.
bool gl_parts::gl_samples_otherwise(const DrawState& st, const GlProgram& p) {
    for (std::uint32_t t = 0; t < kFragmentTextures; ++t) {
        const std::int8_t sampler = p.texture_sampler[t];
        // A negative entry means the program pairs no sampler with this texture. An index past the
        // sampler slots counts as no sampler, as it does when draw_on_gpu binds.
        if (sampler < 0 || static_cast<std::uint32_t>(sampler) >= kFragmentSamplers) continue;
        const SamplerState* s = st.fragment_samplers[static_cast<std::size_t>(sampler)].get();
        const Texture* texture = st.fragment_textures[t].get();
        // With either one missing, draw_on_gpu binds its absent textures instead, so no border can
        // come into play.
        if (s == nullptr || texture == nullptr || texture->texture_type() == TextureType::TypeCube) continue;
        const SamplerDescriptor& d = s->descriptor();
        const bool linear = d.min_filter == SamplerMinMagFilter::Linear || d.mag_filter == SamplerMinMagFilter::Linear;
        // Only s and t are looked at: a flat texture has no third coordinate for a border to act
        // on.
        if (!linear || !(border_mode(d.s_address_mode) || border_mode(d.t_address_mode))) continue;
        const bool exact = exact_sampling(texture, s)[0] != 0;
        // The state does not tell which primitive will be drawn, and so which program will run.
        // Each program that exists and reads the texture must pass, or the whole state is refused.
        for (const GLuint program : {p.program, p.line_program, p.triangle_program}) {
            if (program == 0 || !p.reads_of(program)[t]) continue;
            // Both halves are needed: the sampler must be expressible to the shader, and the
            // program must have the uniform that receives it. A negative location means it has
            // none.
            if (!exact || p.exact_of(program)[t] < 0) return true;
        }
    }
    return false;
}

namespace {

// The highest vertex a draw reads, or -1 for none.
std::int64_t last_vertex(const DrawCommand& c) {
    // Start 10 with 3 vertices gives 12. The 64-bit type keeps a start near the 32-bit limit from
    // wrapping.
    if (!c.indexed) return c.vertex_count == 0 ? -1 : std::int64_t{c.vertex_start} + c.vertex_count - 1;
    if (c.index_buffer == nullptr || c.index_count == 0) return -1;
    const std::uint8_t* at = c.index_buffer->contents() + c.index_offset;
    std::uint16_t top = 0;
    for (std::uint32_t i = 0; i < c.index_count; ++i) {
        std::uint16_t v;
        // Copied rather than read through a pointer, as the index offset need not suit a 16-bit
        // load.
        std::memcpy(&v, at + 2 * std::size_t{i}, 2);
        top = std::max(top, v);
    }
    // The base is added in 64 bits, as GL adds it when drawing: a highest index of 7 with a base
    // of 100 gives 107. With no indices the function has already returned -1.
    return std::int64_t{top} + c.base_vertex;
}

// The pointer argument is a byte offset into the buffer bound to GL_ARRAY_BUFFER, so the stream
// must be bound first. A base of 256 and an attribute offset of 12 give 268.
void set_attribute(GLuint location, const VertexAttributeDescriptor& a, std::size_t base, GLsizei stride) {
    const auto pointer = reinterpret_cast<const void*>(base + a.offset);
    switch (a.format) {
        case VertexFormat::Float: glVertexAttribPointer(location, 1, GL_FLOAT, GL_FALSE, stride, pointer); break;
        case VertexFormat::Float2: glVertexAttribPointer(location, 2, GL_FLOAT, GL_FALSE, stride, pointer); break;
        case VertexFormat::Float3: glVertexAttribPointer(location, 3, GL_FLOAT, GL_FALSE, stride, pointer); break;
        case VertexFormat::Float4: glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, stride, pointer); break;
        case VertexFormat::UChar4Normalized_BGRA:
            // GL_BGRA takes the place of the component count and makes GL swap red and blue. GL
            // accepts it for bytes only when they are normalised.
            glVertexAttribPointer(location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, pointer);
            break;
        // Not normalised: a byte of 200 reaches the shader as 200.0, as constant_attribute also
        // gives it.
        case VertexFormat::UChar4: glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, pointer); break;
        // Sets no pointer; draw_on_gpu disables such an attribute before it gets here.
        case VertexFormat::Invalid: break;
    }
}

// One attribute as a constant read from the bytes (a constant step).
void constant_attribute(GLuint location, const VertexAttributeDescriptor& a, const BufferView& view) {
    // GL's own defaults for missing components. A Float2 fills x and y and leaves z at 0 and w at
    // 1; bytes that are missing or too short leave all four.
    float v[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const std::uint32_t size = vertex_format_size(a.format);
    // The sum is taken in 64 bits, so a huge offset cannot wrap round and pass the test.
    if (view.bytes != nullptr && std::uint64_t{a.offset} + size <= view.length) {
        const std::uint8_t* p = view.bytes + a.offset;
        switch (a.format) {
            case VertexFormat::Float:
            case VertexFormat::Float2:
            case VertexFormat::Float3:
            // Copies just the components the format has, which keeps the defaults in the rest.
            case VertexFormat::Float4: std::memcpy(v, p, size); break;
            case VertexFormat::UChar4Normalized_BGRA:
                // The same swap and scaling GL does for GL_BGRA: bytes 255, 0, 0, 255 become (0,
                // 0, 1, 1), opaque blue.
                v[0] = p[2] / 255.0f, v[1] = p[1] / 255.0f, v[2] = p[0] / 255.0f, v[3] = p[3] / 255.0f;
                break;
            case VertexFormat::UChar4: v[0] = p[0], v[1] = p[1], v[2] = p[2], v[3] = p[3]; break;
            case VertexFormat::Invalid: break;
        }
    }
    // GL uses this value for every vertex while the attribute's array is disabled, so the caller
    // disables the array first.
    glVertexAttrib4fv(location, v);
}

}  // namespace

// Draws [first, last) of the pass. A pass may come in several segments, so load actions belong to
// the first and the resolve to the last. It fails only on an incomplete framebuffer, with `error`
// set, before anything is cleared or drawn.
bool GlExecutor::State::draw_on_gpu(const RenderPass& pass, std::size_t first, std::size_t last, bool first_segment,
                                    bool last_segment, std::string& error) {
    const RenderPassDescriptor& r = pass.descriptor;
    const RenderPassColorAttachment& ca = r.color_attachment;
    const RenderPassDepthAttachment& da = r.depth_attachment;
    const RenderPassStencilAttachment& sa = r.stencil_attachment;
    Texture& colour = *ca.texture;
    const std::uint32_t samples = colour.sample_count();
    const bool single_plane = [](const Texture& t) { return t.mipmap_level_count() == 1 && t.slice_count() == 1; }(colour);
    // True when the clear replaces everything the texture holds. With more levels or slices the
    // clear touches one of them, and the others must keep their contents.
    const bool colour_cleared = first_segment && ca.load_action == LoadAction::Clear && single_plane;
    resident(colour, colour_cleared);
    Texture* depth = da.texture.get();
    Texture* stencil = sa.texture.get();
    if (depth != nullptr) {
        // A texture shared by depth and stencil counts as replaced only if both are cleared; if
        // one is loaded, its half of each texel is still needed.
        const bool whole = first_segment && da.load_action == LoadAction::Clear &&
                           (stencil == nullptr || (stencil == depth && sa.load_action == LoadAction::Clear)) &&
                           depth->mipmap_level_count() == 1 && depth->slice_count() == 1;
        resident(*depth, whole);
    }
    if (stencil != nullptr && stencil != depth) resident(*stencil);

    // Textures the draws sample, before the framebuffer is bound.
    for (std::size_t i = first; i < last; ++i) {
        const DrawState& st = *pass.draws[i].state;
        const GlProgram& p = program_for(st);
        for (std::uint32_t t = 0; t < kFragmentTextures; ++t)
            if (p.texture_sampler[t] >= 0 && st.fragment_textures[t] != nullptr) resident(*st.fragment_textures[t]);
    }

    attach(pass_fbo, GL_COLOR_ATTACHMENT0, &colour, ca.level, ca.slice);
    // Emptied first, so that neither a depth nor a stencil image of the previous pass stays on the
    // shared framebuffer.
    attach(pass_fbo, GL_DEPTH_STENCIL_ATTACHMENT, nullptr, 0, 0);
    // One image in both roles goes to the combined point. Separate textures, or different levels
    // or slices of one texture, take the two single points below.
    if (depth != nullptr && depth == stencil && da.level == sa.level && da.slice == sa.slice) {
        attach(pass_fbo, GL_DEPTH_STENCIL_ATTACHMENT, depth, da.level, da.slice);
    } else {
        attach(pass_fbo, GL_DEPTH_ATTACHMENT, depth, da.level, da.slice);
        attach(pass_fbo, GL_STENCIL_ATTACHMENT, stencil, sa.level, sa.slice);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "GPU executor: the pass's attachments make no complete framebuffer (" + std::to_string(status) + ")";
        return false;
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    // GL's clears obey the scissor and the write masks, so the state of earlier draws has to go
    // before the load actions.
    reset_raster_state();

    // Load actions.
    if (first_segment) {
        // Limited to the first segment: clearing again in a later one would wipe out the draws
        // already made in this pass.
        if (ca.load_action == LoadAction::Clear) {
            const float c[4] = {static_cast<float>(ca.clear_color.red), static_cast<float>(ca.clear_color.green),
                                static_cast<float>(ca.clear_color.blue), static_cast<float>(ca.clear_color.alpha)};
            glClearBufferfv(GL_COLOR, 0, c);
        }
        if (depth != nullptr && da.load_action == LoadAction::Clear) {
            const float z = clear_depth_of(da.clear_depth);
            glClearBufferfv(GL_DEPTH, 0, &z);
        }
        if (stencil != nullptr && sa.load_action == LoadAction::Clear) {
            // The stencil value is kept to its low 8 bits: 0x1FF clears to 255.
            const GLint v = static_cast<GLint>(sa.clear_stencil & 0xFFu);
            glClearBufferiv(GL_STENCIL, 0, &v);
        }
    }

    // Every draw's bytes into one stream buffer.
    staging.clear();
    // Maps the address of source bytes to their offset and length in staging. Those offsets mean
    // nothing once staging is emptied, so both are cleared together.
    staged.clear();
    // Indexed by i - first, in both loops; this loop fills the offsets and the drawing loop reads
    // them.
    placed.assign(last - first, Placed{});
    for (std::size_t i = first; i < last; ++i) {
        const DrawCommand& c = pass.draws[i];
        const DrawState& st = *c.state;
        const GlProgram& p = program_for(st);
        Placed& at = placed[i - first];
        const std::int64_t top = last_vertex(c);
        // Bytes each vertex buffer must supply for this draw; 0 means that no per-vertex attribute
        // reads it.
        std::array<std::uint64_t, kVertexBufferSlots> needed{};
        for (std::uint32_t a = 0; a < kVertexAttributes; ++a) {
            const VertexAttributeDescriptor& attribute = p.layout.attributes[a];
            if (attribute.format == VertexFormat::Invalid || attribute.buffer_index >= kVertexBufferSlots) continue;
            const VertexBufferLayoutDescriptor& l = p.layout.layouts[attribute.buffer_index];
            // Other step functions need no staged data: the drawing loop reads them as constants
            // straight from the source bytes.
            if (l.step_function != VertexStepFunction::PerVertex || top < 0) continue;
            // Counted from vertex 0 to the end of the last stride: a highest vertex of 5 with a
            // stride of 32 needs 192 bytes.
            const std::uint64_t end = static_cast<std::uint64_t>(top + 1) * l.stride;
            needed[attribute.buffer_index] = std::max(needed[attribute.buffer_index], end);
        }
        for (std::uint32_t b = 0; b < kVertexBufferSlots; ++b) {
            if (needed[b] == 0) continue;
            const BufferView v = st.vertex_buffers[b].view();
            // Never copies past the end of the view: if 192 bytes are needed and the view holds
            // 160, 160 are staged.
            const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(needed[b], v.length));
            // Draws that read from the same address share one copy if it is long enough. With 96
            // bytes staged and 192 now needed, the data is staged again and the entry replaced by
            // the longer copy; earlier draws keep their own offset.
            const auto found = staged.find(v.bytes);
            if (found != staged.end() && found->second.second >= length) {
                at.vertex[b] = found->second.first;
            } else {
                at.vertex[b] = stage(v.bytes, length, 16);
                staged[v.bytes] = {at.vertex[b], length};
            }
            // An offset of 0 is a valid place in the stream, so a flag of its own records that the
            // slot was staged.
            at.vertex_staged[b] = true;
        }
        if (c.indexed && c.index_buffer != nullptr)
            at.index = stage(c.index_buffer->contents() + c.index_offset, std::size_t{c.index_count} * 2, 4);
        for (std::uint32_t b = 0; b < kFragmentBufferSlots; ++b)
            if (p.fragment_block_size[b] > 0)
                at.fragment_block[b] = stage_block(st.fragment_buffers[b].view(), p.fragment_block_size[b]);
        // A slot may feed both vertex fetch and a uniform block. The block is staged by itself,
        // with the size the program declares, and bound as a range later.
        for (std::uint32_t b = 0; b < kVertexBufferSlots; ++b)
            if (p.vertex_block_size[b] > 0)
                at.vertex_block[b] = stage_block(st.vertex_buffers[b].view(), p.vertex_block_size[b]);
    }
    // Bound before the element array buffer below, because GL stores that binding in the vertex
    // array object.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, stream);
    // The size is at least 16 bytes, so the buffer has storage even when nothing was staged. The
    // upload comes after the staging loop, once all the offsets and the total size are settled.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max<std::size_t>(staging.size(), 16)),
                 staging.empty() ? nullptr : staging.data(), GL_STREAM_DRAW);
    // Indices live in the same stream as the vertices and blocks, so one upload serves all three.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, stream);

    counting.clear();
    // The state and program last set up. When a run of draws shares both, the block that sets them
    // is skipped.
    const DrawState* applied = nullptr;
    GLuint applied_program = 0;
    for (std::size_t i = first; i < last; ++i) {
        const DrawCommand& c = pass.draws[i];
        const DrawState& st = *c.state;
        const GlProgram& p = program_for(st);
        const Placed& at = placed[i - first];
        const RenderPipelineDescriptor& pd = st.pipeline->descriptor();
        const bool segments = c.primitive == PrimitiveType::Line && p.line_program != 0;
        // The triangle program is used for filled triangles on a single-sample target; wireframe
        // and multisample draws fall back to the plain program.
        const bool covered = !segments && c.primitive != PrimitiveType::Line && p.triangle_program != 0 &&
                             samples == 1 && st.fill_mode == TriangleFillMode::Fill;
        const GLuint program = segments ? p.line_program : covered ? p.triangle_program : p.program;
        // The state alone is not enough: one state drawn first as lines and then as triangles may
        // change program, and the uniforms belong to the program.
        if (&st != applied || program != applied_program) {
            applied = &st;
            applied_program = program;
            glUseProgram(program);
            // The two kinds of line program take different uniforms: the exact one needs the full
            // viewport, the depth range and the bias, the other just the viewport's size.
            if (segments && p.exact_segments) {
                const Viewport& v = st.viewport;
                glUniform4f(p.segment_view, static_cast<float>(v.origin_x), static_cast<float>(v.origin_y),
                            static_cast<float>(v.width), static_cast<float>(v.height));
                glUniform2f(p.segment_depth_range, static_cast<float>(v.znear), static_cast<float>(v.zfar));
                glUniform1f(p.segment_bias, st.depth_bias);
            } else if (segments) {
                glUniform2f(p.line_viewport, static_cast<float>(st.viewport.width), static_cast<float>(st.viewport.height));
            }
            if (covered) {
                // The processor's float view of the viewport and its cull code.
                const Viewport& v = st.viewport;
                glUniform4f(p.triangle_view, static_cast<float>(v.origin_x), static_cast<float>(v.origin_y),
                            static_cast<float>(v.width), static_cast<float>(v.height));
                glUniform2f(p.triangle_depth_range, static_cast<float>(v.znear), static_cast<float>(v.zfar));
                glUniform3f(p.triangle_bias, st.depth_bias, st.slope_scale, st.depth_bias_clamp);
                // 1 culls nothing, 2 drops clockwise triangles and 3 counter-clockwise ones.
                // Culling the back with clockwise fronts therefore gives 3, and culling the front
                // with the same winding gives 2.
                GLint cull = 1;
                if (st.cull_mode == CullMode::Front) cull = st.front_facing == Winding::Clockwise ? 2 : 3;
                if (st.cull_mode == CullMode::Back) cull = st.front_facing == Winding::Clockwise ? 3 : 2;
                glUniform1i(p.triangle_cull, cull);
            }
            // Blending and the write mask.
            const ColorAttachmentDescriptor& b = pd.color_attachment;
            // The exact programs of a blending pipeline blend for themselves.
            const bool blend_here = (covered || (segments && p.exact_segments)) && p.fetch;
            // GL's blending must be off when the program blends for itself, or the colour would be
            // blended twice.
            if (b.blending_enabled && !blend_here) {
                glEnable(GL_BLEND);
                glBlendFuncSeparate(blend_factor(b.source_rgb_blend_factor), blend_factor(b.destination_rgb_blend_factor),
                                    blend_factor(b.source_alpha_blend_factor),
                                    blend_factor(b.destination_alpha_blend_factor));
                glBlendEquationSeparate(blend_equation(b.rgb_blend_operation), blend_equation(b.alpha_blend_operation));
            } else {
                glDisable(GL_BLEND);
            }
            glColorMask((b.write_mask & ColorWriteMask::Red) != 0, (b.write_mask & ColorWriteMask::Green) != 0,
                        (b.write_mask & ColorWriteMask::Blue) != 0, (b.write_mask & ColorWriteMask::Alpha) != 0);
            // Depth and stencil.
            const DepthStencilDescriptor ds = st.depth_stencil ? st.depth_stencil->descriptor() : DepthStencilDescriptor{};
            // GL writes depth only while the depth test is enabled, so the test stays on whenever
            // there is a depth texture and the compare function decides. Without a depth-stencil
            // state the descriptor's defaults apply.
            if (depth != nullptr) {
                glEnable(GL_DEPTH_TEST);
                glDepthFunc(compare(ds.depth_compare_function));
                glDepthMask(ds.depth_write_enabled ? GL_TRUE : GL_FALSE);
            } else {
                glDisable(GL_DEPTH_TEST);
            }
            if (stencil != nullptr && ds.stencil_enabled) {
                const StencilDescriptor& sd = ds.stencil;
                glEnable(GL_STENCIL_TEST);
                glStencilFunc(compare(sd.stencil_compare_function), static_cast<GLint>(st.stencil_reference & 0xFFu),
                              sd.read_mask);
                // GL's order is stencil failure, depth failure, then both passed.
                glStencilOp(stencil_op(sd.stencil_failure_operation), stencil_op(sd.depth_failure_operation),
                            stencil_op(sd.depth_stencil_pass_operation));
                glStencilMask(sd.write_mask);
            } else {
                glDisable(GL_STENCIL_TEST);
                // Opens the mask again, so a narrower one from an earlier draw does not linger.
                glStencilMask(0xFF);
            }
            // Rasterisation.
            glFrontFace(st.front_facing == Winding::Clockwise ? GL_CCW : GL_CW);
            // The triangle program has its own cull code in a uniform, so GL must not cull a
            // second time.
            if (st.cull_mode == CullMode::None || segments || covered) {
                glDisable(GL_CULL_FACE);
            } else {
                glEnable(GL_CULL_FACE);
                glCullFace(st.cull_mode == CullMode::Front ? GL_FRONT : GL_BACK);
            }
            glPolygonMode(GL_FRONT_AND_BACK, st.fill_mode == TriangleFillMode::Lines ? GL_LINE : GL_FILL);
            const Viewport& v = st.viewport;
            if (float_viewport) {
                glViewportIndexedf(0, static_cast<float>(v.origin_x), static_cast<float>(v.origin_y),
                                   static_cast<float>(v.width), static_cast<float>(v.height));
            } else {
                // Without indexed float viewports the fractions are cut off: an origin of 10.5
                // becomes 10.
                glViewport(static_cast<GLint>(v.origin_x), static_cast<GLint>(v.origin_y), static_cast<GLsizei>(v.width),
                           static_cast<GLsizei>(v.height));
            }
            glDepthRange(v.znear, v.zfar);
            glEnable(GL_SCISSOR_TEST);
            glScissor(static_cast<GLint>(st.scissor.x), static_cast<GLint>(st.scissor.y),
                      static_cast<GLsizei>(st.scissor.width), static_cast<GLsizei>(st.scissor.height));
            if (st.depth_bias != 0.0f || st.slope_scale != 0.0f) {
                // GL has separate switches for filled polygons and for those drawn as lines. Both
                // are set, so the bias holds in either fill mode.
                glEnable(GL_POLYGON_OFFSET_FILL);
                glEnable(GL_POLYGON_OFFSET_LINE);
                // GL takes the slope factor first and the constant bias second.
                glPolygonOffset(st.slope_scale, st.depth_bias);
            } else {
                glDisable(GL_POLYGON_OFFSET_FILL);
                glDisable(GL_POLYGON_OFFSET_LINE);
            }
            // Textures and samplers.
            for (std::uint32_t t = 0; t < kFragmentTextures; ++t) {
                const std::int8_t sampler = p.texture_sampler[t];
                if (sampler < 0) continue;
                // The texture's index is also its unit, and its sampler is bound to that same unit
                // below, whichever sampler slot it came from.
                glActiveTexture(GL_TEXTURE0 + t);
                Texture* texture = st.fragment_textures[t].get();
                const SamplerState* s = static_cast<std::uint32_t>(sampler) < kFragmentSamplers
                                            ? st.fragment_samplers[static_cast<std::size_t>(sampler)].get()
                                            : nullptr;
                if (texture != nullptr && s != nullptr) {
                    GlTexture& m = mirror_of(*texture);
                    glBindTexture(m.target, m.name);
                } else {
                    // Nothing of an earlier draw's binding may show through,
                    // nor a border colour of the sampler; a texture without
                    // a sampler reads as none, as on the processor.
                    glBindTexture(GL_TEXTURE_2D, absent_2d);
                    // Both targets are filled, so the unit reads as absent whether the program
                    // samples it as a flat texture or as a cube.
                    glBindTexture(GL_TEXTURE_CUBE_MAP, absent_cube);
                }
                // 0 unbinds the sampler object, and the unit then follows the bound texture's own
                // parameters.
                glBindSampler(t, s != nullptr && texture != nullptr ? sampler_of(*s) : 0);
                const GLint exact = p.exact_of(program)[t];
                if (exact >= 0) {
                    const std::array<GLint, 4> e = exact_sampling(texture, s);
                    // Sent even when it is four zeros: a uniform keeps its value in the program,
                    // so the exact answer of an earlier draw would otherwise still apply.
                    glUniform4i(exact, e[0], e[1], e[2], e[3]);
                }
            }
        }
        // Vertex fetch.
        for (std::uint32_t a = 0; a < kVertexAttributes; ++a) {
            // Done for each draw, outside the state check, because two draws with equal state may
            // have their vertices at different offsets in the stream.
            const VertexAttributeDescriptor& attribute = p.layout.attributes[a];
            if (attribute.format == VertexFormat::Invalid || attribute.buffer_index >= kVertexBufferSlots) {
                glDisableVertexAttribArray(a);
                glVertexAttrib4f(a, 0.0f, 0.0f, 0.0f, 1.0f);
                continue;
            }
            const VertexBufferLayoutDescriptor& l = p.layout.layouts[attribute.buffer_index];
            // A per-vertex attribute whose buffer was not staged takes this path too, since there
            // is no offset for it to point at.
            if (l.step_function != VertexStepFunction::PerVertex || !at.vertex_staged[attribute.buffer_index]) {
                glDisableVertexAttribArray(a);
                constant_attribute(a, attribute, st.vertex_buffers[attribute.buffer_index].view());
                continue;
            }
            glEnableVertexAttribArray(a);
            set_attribute(a, attribute, at.vertex[attribute.buffer_index], static_cast<GLsizei>(l.stride));
        }
        for (std::uint32_t b = 0; b < kFragmentBufferSlots; ++b)
            if (p.fragment_block_size[b] > 0)
                glBindBufferRange(GL_UNIFORM_BUFFER, b, stream, static_cast<GLintptr>(at.fragment_block[b]),
                                  p.fragment_block_size[b]);
        // Vertex blocks take the binding points after all the fragment ones, so slot 0 of each
        // stage has a binding of its own.
        for (std::uint32_t b = 0; b < kVertexBufferSlots; ++b)
            if (p.vertex_block_size[b] > 0)
                glBindBufferRange(GL_UNIFORM_BUFFER, kFragmentBufferSlots + b, stream,
                                  static_cast<GLintptr>(at.vertex_block[b]), p.vertex_block_size[b]);

        const bool count = st.visibility_mode == VisibilityResultMode::Counting && r.visibility_result_buffer != nullptr;
        if (count) {
            // The pool grows when every query in it is taken by this call: 0, 64, 128, 256 and so
            // on. Its names are kept and used again by later calls.
            if (counting.size() >= queries.size()) {
                const std::size_t more = std::max<std::size_t>(64, queries.size());
                queries.resize(queries.size() + more);
                glGenQueries(static_cast<GLsizei>(more), queries.data() + queries.size() - more);
            }
            // Each counted draw holds its own query until the end of the call, where the results
            // are read; the size of `counting` is the next free index.
            const GLuint q = queries[counting.size()];
            // Segments on a multisample target are drawn with multisampling
            // off, which counts a pixel once; the processor counts its samples.
            const bool whole_pixels = c.primitive == PrimitiveType::Line || st.fill_mode == TriangleFillMode::Lines;
            // The factor turns pixels into samples when the results are read: 10 pixels on a
            // 4-sample target count as 40.
            counting.push_back({q, st.visibility_offset, whole_pixels ? samples : 1u});
            glBeginQuery(GL_SAMPLES_PASSED, q);
        }
        // Segments cover whole pixels, every sample alike, as on the processor.
        if (c.primitive == PrimitiveType::Line || st.fill_mode == TriangleFillMode::Lines) glDisable(GL_MULTISAMPLE);
        else glEnable(GL_MULTISAMPLE);
        const GLenum mode = c.primitive == PrimitiveType::Line       ? GL_LINES
                            : c.primitive == PrimitiveType::Triangle ? GL_TRIANGLES
                                                                     : GL_TRIANGLE_STRIP;
        if (c.indexed) {
            // The pointer is a byte offset into the stream bound as the element array buffer.
            glDrawElementsBaseVertex(mode, static_cast<GLsizei>(c.index_count), GL_UNSIGNED_SHORT,
                                     reinterpret_cast<const void*>(at.index), c.base_vertex);
        } else {
            // The start is not reduced, because the staged copy begins at vertex 0 of the view.
            glDrawArrays(mode, static_cast<GLint>(c.vertex_start), static_cast<GLsizei>(c.vertex_count));
        }
        if (count) glEndQuery(GL_SAMPLES_PASSED);
        ++totals().gpu_draws;
    }

    // Store actions.
    reset_raster_state();
    // Waits for the last segment, so that the resolve sees every draw of the pass.
    if (last_segment && ca.store_action == StoreAction::MultisampleResolve && ca.resolve_texture != nullptr) {
        Texture& to = *ca.resolve_texture;
        const bool whole = to.mipmap_level_count() == 1 && to.slice_count() == 1;
        resident(to, whole);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, pass_fbo);
        GlTexture& rm = mirror_of(to);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_fbo);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, face_target(to, ca.resolve_slice), rm.name,
                               static_cast<GLint>(ca.resolve_level));
        const GLint w = static_cast<GLint>(colour.level_width(ca.level));
        const GLint h = static_cast<GLint>(colour.level_height(ca.level));
        // Copying from a multisample to a single-sample framebuffer resolves the samples. GL
        // demands equal rectangles for that, and the scissor would cut the copy, which is why the
        // raster state is reset first.
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        to.mark_gpu_newer();
    }
    // Set after the drawing, for each attachment, since the GL copies now hold contents the other
    // side has not seen.
    colour.mark_gpu_newer();
    if (depth != nullptr) depth->mark_gpu_newer();
    if (stencil != nullptr) stencil->mark_gpu_newer();

    // Visibility counts, added where the draws name.
    if (!counting.empty()) {
        std::uint8_t* bytes = r.visibility_result_buffer->contents();
        const std::size_t size = r.visibility_result_buffer->length();
        for (const auto& [q, offset, factor] : counting) {
            GLuint64 passed = 0;
            // Waits until the GPU has finished the query. Reading after all the draws avoids such
            // a wait between one draw and the next.
            glGetQueryObjectui64v(q, GL_QUERY_RESULT, &passed);
            const std::uint64_t samples = passed * factor;
            // The first test keeps the subtraction from wrapping. In a 64-byte buffer an offset of
            // 60 leaves 4 bytes and is skipped, while 56 just fits.
            if (offset > size || size - offset < 8) continue;
            std::uint64_t stored;
            std::memcpy(&stored, bytes + offset, 8);
            // Added to what is stored, so several draws naming one offset sum up; the buffer is
            // not zeroed here.
            stored += samples;
            std::memcpy(bytes + offset, &stored, 8);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

}  // namespace velora::metal

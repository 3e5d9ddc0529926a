// The GPU executor's entry: its GL objects made and let go, and each render
// pass cut into runs of draws that the GPU takes (gl_draw.cpp) or that go to
// the processor executor, then the copies and the hand-over to the window.
// Textures are in gl_resources.cpp, programs in gl_programs.cpp.

#include "metal/gl_executor.h"

#include "metal/gl_executor_internal.h"

#include "metal/gl_context.h"
#include "metal/tile_executor.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velora::metal {

inline namespace gl_parts {

// One set of counters serves the whole process. Being static, it outlives any one executor, so the
// counts() of a new executor goes on from what earlier ones added, and the figures for one pass
// are a difference between two readings.
GlExecutor::Counts& totals() {
    static GlExecutor::Counts counts;
    return counts;
}

bool has_extension(const char* name) { return epoxy_has_gl_extension(name); }

// With clip control, GL takes depth 0 to w as this API has it; without it,
// the vertex stage maps depth onto -w to w. The vertex stage flips y either
// way: with the lower-left origin, the fill rule keeps the edges the
// processor keeps on axis-aligned edges (where 2D quads put them).
bool clip_control() { return gl::version() >= 45 || has_extension("GL_ARB_clip_control"); }

}  // namespace gl_parts

// A context must be current before any GL name is made, so this check comes first. The executor
// keeps a pointer to `fallback` and does not own it. Framebuffers, vertex array, stream buffer and
// absent textures belong to this executor, while the objects in transfer() belong to the context
// and are shared by the executors that use it.
GlExecutor::GlExecutor(TileExecutor& fallback) : state_(std::make_unique<State>()) {
    std::string why;
    if (!gl::available(&why) || !gl::make_current()) throw std::runtime_error("GPU executor: " + why);
    State& s = *state_;
    s.fallback = &fallback;
    glGenFramebuffers(1, &s.pass_fbo);
    glGenFramebuffers(1, &s.resolve_fbo);
    glGenVertexArrays(1, &s.vao);
    glGenBuffers(1, &s.stream);
    const std::uint8_t clear[4] = {0, 0, 0, 0};
    glGenTextures(1, &s.absent_2d);
    glBindTexture(GL_TEXTURE_2D, s.absent_2d);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear);
    // A fresh texture's minifying filter asks for mipmaps. With one level it would then be
    // incomplete and sample as opaque black, so the filter must be set for the transparent texel
    // to be read.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenTextures(1, &s.absent_cube);
    glBindTexture(GL_TEXTURE_CUBE_MAP, s.absent_cube);
    // A cube map is complete only with all six faces at one size and format; the face targets are
    // consecutive, so the first plus 0 to 5 reaches them.
    for (GLenum face = 0; face < 6; ++face)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &s.uniform_alignment);
    // stage() divides by this alignment, so zero or less must not get through.
    if (s.uniform_alignment <= 0) s.uniform_alignment = 256;
    s.float_viewport = gl::version() >= 41 || has_extension("GL_ARB_viewport_array");
    // This is context state, and make_program asks the same clip_control() when it decides whether
    // the vertex stage remaps depth. The two answers must agree, or depth would be mapped twice or
    // not at all.
    if (clip_control()) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    Transfer& x = transfer();
    // A later executor on the same context generation finds these names valid and skips the block.
    // After a change of generation everything is made anew, and the scratch vectors start empty
    // too.
    if (x.context != gl::generation()) {
        // Names of a context that has gone (a window's, closed) name nothing.
        x = Transfer{};
        x.context = gl::generation();
        glGenVertexArrays(1, &x.vao);
        glGenFramebuffers(1, &x.read_fbo);
        glGenFramebuffers(1, &x.draw_fbo);
        // Lays the samples of a pixel side by side in a target `samples` times as wide. With 4
        // samples, column 9 reads pixel 9 / 4 = 2, sample 9 % 4 = 1.
        x.colour_fetch = transfer_program(R"(
uniform sampler2DMS source; uniform int samples; out vec4 o;
void main() { ivec2 p = ivec2(gl_FragCoord.xy); o = texelFetch(source, ivec2(p.x / samples, p.y), p.x % samples); }
)");
        x.depth_fetch = transfer_program(R"(
uniform sampler2DMS source; uniform int samples; out vec4 o;
void main() { ivec2 p = ivec2(gl_FragCoord.xy); o = vec4(texelFetch(source, ivec2(p.x / samples, p.y), p.x % samples).r); }
)");
        // Stencil is read and written as unsigned integers, so this one needs an integer colour
        // target where the two programs above write floats.
        x.stencil_fetch = transfer_program(R"(
uniform usampler2DMS source; uniform int samples; out uvec4 o;
void main() { ivec2 p = ivec2(gl_FragCoord.xy); o = uvec4(texelFetch(source, ivec2(p.x / samples, p.y), p.x % samples).r); }
)");
        // The inverse of the fetch layout, for one sample a draw because `sample` is a uniform:
        // pixel 2, sample 1 of 4 reads column 2 * 4 + 1 = 9.
        x.colour_store = transfer_program(R"(
uniform sampler2D source; uniform int samples; uniform int sample; out vec4 o;
void main() { ivec2 p = ivec2(gl_FragCoord.xy); o = texelFetch(source, ivec2(p.x * samples + sample, p.y), 0); }
)");
        // Depth and stencil go up in one draw from two sources with the same layout. Writing the
        // stencil value from the shader is what needs the stencil export extension.
        x.depth_store = transfer_program(R"(
uniform sampler2D source; uniform usampler2D stencil_source; uniform int samples; uniform int sample;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 q = ivec2(p.x * samples + sample, p.y);
    gl_FragDepth = texelFetch(source, q, 0).r;
    gl_FragStencilRefARB = int(texelFetch(stencil_source, q, 0).r);
}
)");
        // All or nothing: a transfer program that did not link is 0, and one missing direction
        // would leave a multisample attachment that could not move between the GPU and the
        // processor copy.
        x.multisample = (gl::version() >= 43 || has_extension("GL_ARB_stencil_texturing")) &&
                        has_extension("GL_ARB_shader_stencil_export") && x.colour_fetch != 0 && x.depth_fetch != 0 &&
                        x.stencil_fetch != 0 && x.colour_store != 0 && x.depth_store != 0;
    }
}

// Without a current context there is nothing to delete the names from. The objects in transfer()
// are left alone, since another executor on this context may still use them.
GlExecutor::~GlExecutor() {
    if (!gl::make_current()) return;
    State& s = *state_;
    glDeleteFramebuffers(1, &s.pass_fbo);
    glDeleteFramebuffers(1, &s.resolve_fbo);
    glDeleteVertexArrays(1, &s.vao);
    glDeleteBuffers(1, &s.stream);
    glDeleteTextures(1, &s.absent_2d);
    glDeleteTextures(1, &s.absent_cube);
    if (!s.queries.empty()) glDeleteQueries(static_cast<GLsizei>(s.queries.size()), s.queries.data());
}

const GlExecutor::Counts& GlExecutor::counts() const { return totals(); }

// Leaves `fbo` bound for both reading and drawing. A null texture detaches whatever was at
// `point`, so that an attachment from earlier use does not linger in a shared framebuffer.
void GlExecutor::State::attach(GLuint fbo, GLenum point, Texture* t, std::uint32_t level, std::uint32_t slice) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (t == nullptr) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, 0, 0);
        return;
    }
    GlTexture& m = mirror_of(*t);
    glFramebufferTexture2D(GL_FRAMEBUFFER, point, face_target(*t, slice), m.name, static_cast<GLint>(level));
}

bool GlExecutor::State::draw_on_processor(const RenderPass& pass, std::size_t first, std::size_t last,
                                          bool first_segment, bool last_segment, std::string& error) {
    // The segment is run as a pass of its own, with a copy of the descriptor and of the draws in
    // [first, last). The load and store actions are changed so that the segments together give the
    // result of one pass.
    RenderPass part;
    part.descriptor = pass.descriptor;
    if (!first_segment) {
        // The pass's own load action has taken effect in the first segment. A clear repeated here
        // would wipe what the earlier draws left.
        part.descriptor.color_attachment.load_action = LoadAction::Load;
        part.descriptor.depth_attachment.load_action = LoadAction::Load;
        part.descriptor.stencil_attachment.load_action = LoadAction::Load;
    }
    // The next segment loads this colour, so it must be kept whatever the pass says; the last
    // segment runs with the pass's own store action.
    if (!last_segment) part.descriptor.color_attachment.store_action = StoreAction::Store;
    part.draws.assign(pass.draws.begin() + static_cast<std::ptrdiff_t>(first),
                      pass.draws.begin() + static_cast<std::ptrdiff_t>(last));
    // Workers sample what is resident; bring every read texture down here.
    for (const DrawCommand& c : part.draws)
        for (const auto& t : c.state->fragment_textures)
            if (t != nullptr) t->synchronise();
    totals().processor_draws += part.draws.size();
    return fallback->run(part, error);
}

bool GlExecutor::run(const RenderPass& pass, std::string& error) {
    if (!gl::make_current()) {
        error = "GPU executor: the GL context cannot be made current";
        return false;
    }
    State& s = *state_;
    const RenderPassDescriptor& r = pass.descriptor;
    const RenderPassColorAttachment& ca = r.color_attachment;
    if (ca.texture == nullptr) {
        error = "render pass colour attachment has no such level or slice";
        return false;
    }
    const std::uint32_t samples = ca.texture->sample_count();
    for (const RenderPassAttachment* a : {static_cast<const RenderPassAttachment*>(&r.depth_attachment),
                                          static_cast<const RenderPassAttachment*>(&r.stencil_attachment)}) {
        // Either attachment may be absent. One that is present may be larger than the colour level
        // but not smaller: colour of 640 by 480 accepts depth of 1024 by 512, but not of 512 by
        // 512.
        if (a->texture == nullptr) continue;
        if (a->texture->sample_count() != samples ||
            a->texture->level_width(a->level) < ca.texture->level_width(ca.level) ||
            a->texture->level_height(a->level) < ca.texture->level_height(ca.level)) {
            error = "render pass depth or stencil attachment does not match the colour attachment";
            return false;
        }
    }
    // Every draw is checked before the first is drawn, so a pass refused here leaves its
    // attachments untouched. program_for and program_of dereference the pipeline and its vertex
    // function without asking again.
    for (const DrawCommand& c : pass.draws) {
        const DrawState* st = c.state.get();
        if (st == nullptr || !st->pipeline || !st->pipeline->descriptor().vertex_function) {
            error = "draw without a render pipeline";
            return false;
        }
        if (st->pipeline->descriptor().raster_sample_count != samples) {
            error = "render pipeline sample count differs from the attachments'";
            return false;
        }
    }
    // A sample count GL cannot make exactly is the processor's whole pass.
    if (!sample_count_supported(samples)) {
        for (const DrawCommand& c : pass.draws)
            for (const auto& t : c.state->fragment_textures)
                if (t != nullptr) t->synchronise();
        totals().processor_draws += pass.draws.size();
        return s.fallback->run(pass, error);
    }
    // Runs of draws on one executor, in order.
    auto on_processor = [](const DrawState& st) {
        // Asking may link the pipeline's program on first use. The sampler question is put only
        // when there is a program, since a draw without one goes to the processor anyway.
        const GlProgram& p = program_for(st);
        return p.processor || gl_samples_otherwise(st, p);
    };
    std::size_t first = 0;
    bool first_segment = true;
    // A pass without draws still goes round once, as an empty GPU segment that is both first and
    // last, so its load and store actions take effect. With draws that go GPU, GPU, processor,
    // GPU, the segments are [0, 2), [2, 3) and [3, 4); the order of draws never changes.
    do {
        bool processor = false;
        std::size_t last = first;
        if (first < pass.draws.size()) {
            processor = on_processor(*pass.draws[first].state);
            while (last < pass.draws.size() && on_processor(*pass.draws[last].state) == processor) ++last;
        }
        const bool last_segment = last >= pass.draws.size();
        const bool ok = processor ? s.draw_on_processor(pass, first, last, first_segment, last_segment, error)
                                  : s.draw_on_gpu(pass, first, last, first_segment, last_segment, error);
        // Segments already drawn stay in the attachments when a later one fails.
        if (!ok) return false;
        first = last;
        first_segment = false;
    } while (first < pass.draws.size());
    // GL reports what it could not do (memory for a texture, say) only when
    // asked: a pass it did not draw fails rather than reading as drawn.
    const GLenum status = glGetError();
    if (status != GL_NO_ERROR) {
        char text[96];
        std::snprintf(text, sizeof text, "GPU executor: GL error 0x%04X while drawing the pass", status);
        error = text;
        // GL may hold more than one error flag; they are emptied here so that the next pass does
        // not report this one's errors.
        while (glGetError() != GL_NO_ERROR) {
        }
        return false;
    }
    return true;
}

bool GlExecutor::present(Texture& source, unsigned int name, std::string& error) {
    if (depth_format(source) || source.sample_count() != 1 || source.texture_type() != TextureType::Type2D) {
        error = "GPU executor: only a single-sample colour texture can be presented";
        return false;
    }
    if (!gl::make_current()) {
        error = "GPU executor: the GL context cannot be made current";
        return false;
    }
    State& s = *state_;
    GlTexture& m = resident(source);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolve_fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m.name, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.pass_fbo);
    // Attachments of differing sample counts make a framebuffer incomplete, so depth and stencil
    // left on this shared framebuffer come off before the window's texture goes on.
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    const GLenum complete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    if (complete == GL_FRAMEBUFFER_COMPLETE) {
        // The scissor clips blits as well as draws, and a rectangle left by a draw would cut the
        // frame.
        glDisable(GL_SCISSOR_TEST);
        const auto w = static_cast<GLint>(source.width()), h = static_cast<GLint>(source.height());
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // Done while the framebuffer is still bound, so that it does not keep hold of a texture the
    // window owns.
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The window's context reads the texture next: another context sees
    // what this one wrote only once it has finished.
    glFinish();
    const GLenum status = glGetError();
    if (complete != GL_FRAMEBUFFER_COMPLETE || status != GL_NO_ERROR) {
        char text[96];
        std::snprintf(text, sizeof text, "GPU executor: the frame cannot be presented (GL 0x%04X)",
                      complete != GL_FRAMEBUFFER_COMPLETE ? complete : status);
        error = text;
        while (glGetError() != GL_NO_ERROR) {
        }
        return false;
    }
    return true;
}

bool GlExecutor::copy(const TextureCopy& c) {
    Texture& from = *c.source;
    Texture& to = *c.destination;
    // When the processor copy is up to date the caller can copy there. False is returned before
    // anything is touched, so the caller may go on with its own copy.
    if (!from.gpu_newer() || depth_format(from) || from.sample_count() != 1 || to.sample_count() != 1 ||
        !gl::make_current())
        return false;
    State& s = *state_;
    resident(from);
    // Only a copy that covers a destination of one level and one slice replaces everything in it.
    // Otherwise the texels around the rectangle must survive, so the destination's current
    // contents have to be on the GPU before the blit.
    const bool whole = to.mipmap_level_count() == 1 && to.slice_count() == 1 && c.destination_origin.x == 0 &&
                       c.destination_origin.y == 0 && c.size.width == to.width() && c.size.height == to.height();
    resident(to, whole);
    GlTexture& fm = mirror_of(from);
    GlTexture& tm = mirror_of(to);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolve_fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, face_target(from, c.source_slice), fm.name,
                           static_cast<GLint>(c.source_level));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.pass_fbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, face_target(to, c.destination_slice), tm.name,
                           static_cast<GLint>(c.destination_level));
    glDisable(GL_SCISSOR_TEST);
    const auto sx = static_cast<GLint>(c.source_origin.x), sy = static_cast<GLint>(c.source_origin.y);
    const auto dx = static_cast<GLint>(c.destination_origin.x), dy = static_cast<GLint>(c.destination_origin.y);
    const auto w = static_cast<GLint>(c.size.width), h = static_cast<GLint>(c.size.height);
    glBlitFramebuffer(sx, sy, sx + w, sy + h, dx, dy, dx + w, dy + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // From here the processor copy of the destination is stale; the mark is what makes a later
    // reader on the processor side bring the texels down.
    to.mark_gpu_newer();
    return true;
}

}  // namespace velora::metal

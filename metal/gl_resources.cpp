// The GPU executor's textures: the GL copy kept beside each texture's
// processor copy, made on first use, brought up when the processor wrote
// since and down when a processor-side reader asks (multisample textures
// sample by sample through the transfer scratch).

#include "metal/gl_executor_internal.h"

#include "metal/gl_context.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace velora::metal {

// Data goes up through resident, which gets or builds the GL texture with mirror_of, compares the
// generation recorded there with the texture's own, and copies the planes only when they differ.
// download_texture is the way back and leaves that recorded generation alone. Single-sample
// textures move by direct GL image calls, one slice and level at a time, while multisample ones
// are drawn through shader programs and a framebuffer. Both ways share one Transfer and change GL
// bindings and raster state without restoring the caller's, so code that draws afterwards has to
// set its own.
inline namespace gl_parts {

// A single format counts as depth; the rest take the RGBA8 path of four bytes a pixel, so a new
// format needs handling wherever this is asked.
bool depth_format(const Texture& t) { return t.pixel_format() == PixelFormat::Depth32Float_Stencil8; }

// Names the target for per-image calls, which want a single cube face although the texture is
// bound as GL_TEXTURE_CUBE_MAP. The face enums are consecutive, so slice 2 gives
// GL_TEXTURE_CUBE_MAP_POSITIVE_Y. For other types the slice has no effect.
GLenum face_target(const Texture& t, std::uint32_t slice) {
    if (t.texture_type() == TextureType::TypeCube) return GL_TEXTURE_CUBE_MAP_POSITIVE_X + slice;
    return t.sample_count() > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
}

// Built on the first call and shared from then on, so its packed buffer and framebuffer carry over
// whatever the last transfer left in them.
Transfer& transfer() {
    static Transfer t;
    return t;
}

}  // namespace gl_parts

namespace {

// A wide single-sample texture: the samples of a pixel side by side, as the
// processor copy lays them out.
GLuint wide_texture(GLenum internal, GLenum format, GLenum type, std::uint32_t width, std::uint32_t height,
                    const void* bytes) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Nearest filtering is required, not just preferred: an integer texture such as GL_R8UI is
    // incomplete under linear filters.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Rows are tightly packed. With GL's default alignment of 4, a GL_R8UI row of 6 samples would
    // be read as 8 bytes and later rows would shift.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, format, type, bytes);
    return name;
}

}  // namespace

inline namespace gl_parts {

// Puts the state that could drop or alter a transfer's fragments into a known condition. The write
// masks matter as much as the tests, since a colour or depth mask left off by an earlier pass
// would silently discard the output.
void reset_raster_state() {
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_POLYGON_OFFSET_LINE);
    glDisable(GL_SAMPLE_MASK);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
}

}  // namespace gl_parts

namespace {

// Multisample texture to its processor copy: each sample fetched into a
// target `samples` times as wide, read back row by row.
void download_multisample(GlTexture& m, Texture& t) {
    Transfer& x = transfer();
    const std::uint32_t w = t.width(), h = t.height(), s = t.sample_count();
    const TexturePlane plane = t.resident_plane(0, 0);
    reset_raster_state();
    glBindVertexArray(x.vao);
    glBindFramebuffer(GL_FRAMEBUFFER, x.draw_fbo);
    glViewport(0, 0, static_cast<GLsizei>(w * s), static_cast<GLsizei>(h));
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, m.name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Runs one fetch program over the whole target and reads the result into out. It leaves m
    // bound on unit 0, which the texture parameter calls between the depth and stencil fetches
    // depend on.
    auto fetch = [&](GLuint program, GLenum internal, GLenum format, GLenum type, void* out) {
        const GLuint wide = wide_texture(internal, format, type, w * s, h, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, wide, 0);
        // The framebuffer is shared with the upload, so the depth attachment is emptied to keep it
        // from being combined with the wide colour target.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, m.name);
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "source"), 0);
        glUniform1i(glGetUniformLocation(program, "samples"), static_cast<GLint>(s));
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glReadPixels(0, 0, static_cast<GLsizei>(w * s), static_cast<GLsizei>(h), format, type, out);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glDeleteTextures(1, &wide);
    };
    if (!depth_format(t)) {
        fetch(x.colour_fetch, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, plane.rgba);
    } else {
        // A shader sees either the depth or the stencil of a combined texture, chosen by this
        // per-texture mode, hence two fetches. The mode ends on depth, GL's default, so later
        // sampling does not read stencil.
        glTexParameteri(GL_TEXTURE_2D_MULTISAMPLE, GL_DEPTH_STENCIL_TEXTURE_MODE, GL_DEPTH_COMPONENT);
        fetch(x.depth_fetch, GL_R32F, GL_RED, GL_FLOAT, plane.depth);
        glTexParameteri(GL_TEXTURE_2D_MULTISAMPLE, GL_DEPTH_STENCIL_TEXTURE_MODE, GL_STENCIL_INDEX);
        fetch(x.stencil_fetch, GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE, plane.stencil);
        glTexParameteri(GL_TEXTURE_2D_MULTISAMPLE, GL_DEPTH_STENCIL_TEXTURE_MODE, GL_DEPTH_COMPONENT);
    }
}

// The processor copy onto a multisample texture: sample by sample through
// the sample mask, depth through gl_FragDepth and stencil through the
// exported reference.
void upload_multisample(GlTexture& m, const Texture& t) {
    Transfer& x = transfer();
    const std::uint32_t w = t.width(), h = t.height(), s = t.sample_count();
    const TexturePlane plane = t.resident_plane(0, 0);
    reset_raster_state();
    glBindVertexArray(x.vao);
    glBindFramebuffer(GL_FRAMEBUFFER, x.draw_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    GLuint program = 0;
    std::vector<GLuint> wides;
    if (!depth_format(t)) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, m.name, 0);
        wides.push_back(wide_texture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, w * s, h, plane.rgba));
        program = x.colour_store;
    } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D_MULTISAMPLE, m.name, 0);
        // The depth case has no colour attachment. This setting belongs to the framebuffer object,
        // so it is put back to GL_COLOR_ATTACHMENT0 after the draws; otherwise the next colour
        // fetch would write nothing.
        glDrawBuffer(GL_NONE);
        wides.push_back(wide_texture(GL_R32F, GL_RED, GL_FLOAT, w * s, h, plane.depth));
        wides.push_back(wide_texture(GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE, w * s, h, plane.stencil));
        program = x.depth_store;
        // GL writes depth only while the depth test is enabled, so it is switched on with
        // GL_ALWAYS rather than left off.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_ALWAYS);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 0, 0xFF);
        glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    }
    glViewport(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
    glUseProgram(program);
    // The order of wides fixes the texture units: colour or depth on 0, stencil on 1, matching the
    // uniforms set below.
    for (std::size_t i = 0; i < wides.size(); ++i) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        // A sampler object left on the unit would override the nearest filters set on the wide
        // texture.
        glBindSampler(static_cast<GLuint>(i), 0);
        glBindTexture(GL_TEXTURE_2D, wides[i]);
    }
    glUniform1i(glGetUniformLocation(program, "source"), 0);
    // A program without this uniform yields location -1, which glUniform1i ignores, so both store
    // programs can share this code.
    glUniform1i(glGetUniformLocation(program, "stencil_source"), 1);
    glUniform1i(glGetUniformLocation(program, "samples"), static_cast<GLint>(s));
    glEnable(GL_SAMPLE_MASK);
    for (std::uint32_t k = 0; k < s; ++k) {
        // One bit per draw: k = 2 gives mask 4, so only sample 2 is written while the shader is
        // told to read that same sample.
        glSampleMaski(0, 1u << k);
        glUniform1i(glGetUniformLocation(program, "sample"), static_cast<GLint>(k));
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glDisable(GL_SAMPLE_MASK);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    glDeleteTextures(static_cast<GLsizei>(wides.size()), wides.data());
    reset_raster_state();
}

}  // namespace

inline namespace gl_parts {

// Overwrites the processor planes of each slice and level. If no context can be made current, it
// returns with the planes and the counter untouched.
void download_texture(GlTexture& m, Texture& t) {
    if (!gl::make_current()) return;
    ++totals().downloads;
    if (t.sample_count() > 1) {
        download_multisample(m, t);
        return;
    }
    Transfer& x = transfer();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(m.target, m.name);
    for (std::uint32_t slice = 0; slice < t.slice_count(); ++slice) {
        for (std::uint32_t level = 0; level < t.mipmap_level_count(); ++level) {
            const TexturePlane p = t.resident_plane(level, slice);
            const GLenum target = face_target(t, slice);
            if (!depth_format(t)) {
                glGetTexImage(target, static_cast<GLint>(level), GL_RGBA, GL_UNSIGNED_BYTE, p.rgba);
                continue;
            }
            const std::size_t n = std::size_t{p.width} * p.height;
            x.packed.resize(n);
            // GL delivers depth and stencil interleaved, a float followed by a 32-bit word, while
            // the processor copy keeps two planes. The pixels therefore land in the scratch first
            // and are split below, with stencil taken from the low 8 bits.
            glGetTexImage(target, static_cast<GLint>(level), GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV,
                          x.packed.data());
            for (std::size_t i = 0; i < n; ++i) {
                p.depth[i] = x.packed[i].depth;
                p.stencil[i] = static_cast<std::uint8_t>(x.packed[i].stencil & 0xFFu);
            }
        }
    }
}

// The cast fails both for no mirror and for one of another kind, and either way a new texture is
// made. Its storage starts undefined, and resident is what fills it. The texture owns the mirror,
// so the returned reference lasts only as long as that mirror stays set.
GlTexture& mirror_of(Texture& t) {
    if (auto* m = dynamic_cast<GlTexture*>(t.mirror())) return *m;
    // A mirror of another kind cannot hold a newer copy for this executor.
    t.synchronise();
    auto made = std::make_unique<GlTexture>();
    GlTexture& m = *made;
    glGenTextures(1, &m.name);
    const bool cube = t.texture_type() == TextureType::TypeCube;
    const bool multisample = t.sample_count() > 1;
    m.target = cube ? GL_TEXTURE_CUBE_MAP : multisample ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    glBindTexture(m.target, m.name);
    const GLenum internal = depth_format(t) ? GL_DEPTH32F_STENCIL8 : GL_RGBA8;
    if (multisample) {
        glTexImage2DMultisample(m.target, static_cast<GLsizei>(t.sample_count()), internal,
                                static_cast<GLsizei>(t.width()), static_cast<GLsizei>(t.height()), GL_TRUE);
    } else {
        // Filter parameters are set only on this branch, because GL rejects sampler state on
        // multisample targets.
        glTexParameteri(m.target, GL_TEXTURE_BASE_LEVEL, 0);
        // The level limit is an index, so 3 levels give 2. Left at GL's default, a short mip chain
        // would count as incomplete under a mipmapping filter.
        glTexParameteri(m.target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(t.mipmap_level_count() - 1));
        glTexParameteri(m.target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(m.target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        const GLenum format = depth_format(t) ? GL_DEPTH_STENCIL : GL_RGBA;
        const GLenum type = depth_format(t) ? GL_FLOAT_32_UNSIGNED_INT_24_8_REV : GL_UNSIGNED_BYTE;
        for (std::uint32_t slice = 0; slice < t.slice_count(); ++slice)
            for (std::uint32_t level = 0; level < t.mipmap_level_count(); ++level)
                glTexImage2D(face_target(t, slice), static_cast<GLint>(level), static_cast<GLint>(internal),
                             static_cast<GLsizei>(t.level_width(level)), static_cast<GLsizei>(t.level_height(level)),
                             0, format, type, nullptr);
    }
    // Moving the pointer hands over ownership without moving the object, so m still refers to it.
    t.set_mirror(std::move(made));
    return m;
}

// Brings the GPU copy up to the processor copy when the processor wrote
// since; `overwritten` skips the bytes of a texture the pass clears whole.
GlTexture& resident(Texture& t, bool overwritten) {
    GlTexture& m = mirror_of(t);
    if (m.uploaded == t.generation()) return m;
    // Recorded even when the upload is skipped, so the GPU copy then counts as current while
    // holding old or undefined pixels. Pass overwritten only when the whole texture really is
    // cleared.
    m.uploaded = t.generation();
    if (overwritten) return m;
    ++totals().uploads;
    if (t.sample_count() > 1) {
        upload_multisample(m, t);
        return m;
    }
    Transfer& x = transfer();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(m.target, m.name);
    for (std::uint32_t slice = 0; slice < t.slice_count(); ++slice) {
        for (std::uint32_t level = 0; level < t.mipmap_level_count(); ++level) {
            const TexturePlane p = t.resident_plane(level, slice);
            const GLenum target = face_target(t, slice);
            if (!depth_format(t)) {
                glTexSubImage2D(target, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(p.width),
                                static_cast<GLsizei>(p.height), GL_RGBA, GL_UNSIGNED_BYTE, p.rgba);
                continue;
            }
            const std::size_t n = std::size_t{p.width} * p.height;
            x.packed.resize(n);
            for (std::size_t i = 0; i < n; ++i) x.packed[i] = {p.depth[i], p.stencil[i]};
            glTexSubImage2D(target, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(p.width),
                            static_cast<GLsizei>(p.height), GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV,
                            x.packed.data());
        }
    }
    return m;
}

// Whether GL makes multisample textures of exactly this count (a software
// rasteriser may offer 4 and round 2 up to it).
bool sample_count_supported(std::uint32_t samples) {
    static std::array<int, 5> known{};  // 0 unknown, 1 yes, 2 no
    if (samples <= 1) return true;
    if (!transfer().multisample) return false;
    if (samples >= known.size()) return false;
    if (known[samples] == 0) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, t);
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, static_cast<GLsizei>(samples), GL_RGBA8, 1, 1, GL_TRUE);
        // Starts at 0 so that a failed creation cannot match. Asking for 2 and being given 4
        // stores 2, meaning no.
        GLint made = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D_MULTISAMPLE, 0, GL_TEXTURE_SAMPLES, &made);
        glDeleteTextures(1, &t);
        known[samples] = made == static_cast<GLint>(samples) ? 1 : 2;
    }
    return known[samples] == 1;
}

}  // namespace gl_parts

}  // namespace velora::metal

// The GLSL side of the shader library and the choice of executor: the
// Uniforms record's std140 block has the C++ record's offsets member by
// member, as GL lays it out; VLR_MAC_EXECUTOR picks the executor, and a
// value the program cannot honour is an error naming it.
#include "mac/metal_d3d9_device.h"
#include "mac/metal_shader_library.h"
#include "metal/gl_context.h"
#include "metal_gpu_fixture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace {

namespace lib = velora::mac::shader_library;
namespace gpu = velora::test_support::gpu;

// Needs a current GL context. A compile error is recorded without stopping, and the shader name is
// still returned; the caller owns it and deletes it.
GLuint compile_fragment(const std::string& source) {
    const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_NE(ok, 0);
    return shader;
}

TEST(MetalGpuLibrary, UniformBlockOffsetsAreTheRecordsOffsets) {
    gpu::require_gpu();
    // GL calls act on the calling thread's current context, so this has to come before the first
    // shader is created.
    ASSERT_TRUE(velora::metal::gl::make_current());
    // Every member read, so none is dropped from the block.
    const std::string source = std::string("#version 330 core\n") + lib::glsl::uniform_block() + R"(
out vec4 o;
void main() {
    o = u.PC[7] + vec4(u.program[3]) + vec4(u.info) + vec4(u.stage_kind[1]) + u.bump[7] + u.lum[1] + vec4(u.op[3]) +
        vec4(u.arg[3]) + vec4(u.misc[3]) + u.konst[3] + u.tfactor + vec4(u.flags) + u.fog_colour + u.fog_params +
        u.alpha_test + u.lod_bias[1];
}
)";
    const GLuint vs = glCreateShader(GL_VERTEX_SHADER);
    // The program is linked only so that its layout can be queried. Nothing is drawn, so a
    // constant position is enough.
    const char* vtext = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    glShaderSource(vs, 1, &vtext, nullptr);
    glCompileShader(vs);
    const GLuint fs = compile_fragment(source);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_NE(linked, 0);
    const GLuint block = glGetUniformBlockIndex(program, "vlr_fragment_buffer0");
    ASSERT_NE(block, GL_INVALID_INDEX);
    GLint size = 0;
    glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
    // lod_bias is the last member and holds six floats, 24 bytes, so a smaller block would have
    // lost some of them. The upper bound keeps the block inside the C++ record, so a buffer filled
    // from one record covers everything the shader may read.
    EXPECT_GE(size, static_cast<GLint>(offsetof(lib::Uniforms, lod_bias) + 24));
    EXPECT_LE(size, static_cast<GLint>(sizeof(lib::Uniforms)));
    // GL names a member of a block that has an instance name by the block's name, not by the
    // instance `u`, and reports an array under its element [0].
    struct Member {
        const char* name;
        std::size_t offset;
    } members[] = {
        {"vlr_fragment_buffer0.PC[0]", offsetof(lib::Uniforms, PC)},
        {"vlr_fragment_buffer0.program[0]", offsetof(lib::Uniforms, program)},
        {"vlr_fragment_buffer0.info", offsetof(lib::Uniforms, info)},
        {"vlr_fragment_buffer0.stage_kind[0]", offsetof(lib::Uniforms, stage_kind)},
        {"vlr_fragment_buffer0.bump[0]", offsetof(lib::Uniforms, bump)},
        {"vlr_fragment_buffer0.lum[0]", offsetof(lib::Uniforms, lum)},
        {"vlr_fragment_buffer0.op[0]", offsetof(lib::Uniforms, op)},
        {"vlr_fragment_buffer0.arg[0]", offsetof(lib::Uniforms, arg)},
        {"vlr_fragment_buffer0.misc[0]", offsetof(lib::Uniforms, misc)},
        {"vlr_fragment_buffer0.konst[0]", offsetof(lib::Uniforms, konst)},
        {"vlr_fragment_buffer0.tfactor", offsetof(lib::Uniforms, tfactor)},
        {"vlr_fragment_buffer0.flags", offsetof(lib::Uniforms, flags)},
        {"vlr_fragment_buffer0.fog_colour", offsetof(lib::Uniforms, fog_colour)},
        {"vlr_fragment_buffer0.fog_params", offsetof(lib::Uniforms, fog_params)},
        {"vlr_fragment_buffer0.alpha_test", offsetof(lib::Uniforms, alpha_test)},
        {"vlr_fragment_buffer0.lod_bias[0]", offsetof(lib::Uniforms, lod_bias)},
    };
    for (const Member& m : members) {
        GLuint index = GL_INVALID_INDEX;
        glGetUniformIndices(program, 1, &m.name, &index);
        ASSERT_NE(index, GL_INVALID_INDEX) << m.name;
        // Starts at -1, which no member of a block can have, so a query that writes nothing can't
        // pass for offset 0.
        GLint offset = -1;
        glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
        EXPECT_EQ(offset, static_cast<GLint>(m.offset)) << m.name;
    }
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
}

// The null pointer stands for the unset variable. The note has to remain empty in all three
// accepted calls, as each choice can be honoured here.
TEST(MetalGpuSelection, TheSettingPicksTheExecutor) {
    gpu::require_gpu();
    std::string note;
    EXPECT_FALSE(velora::mac::use_gpu_executor("cpu", note));
    EXPECT_TRUE(note.empty());
    EXPECT_TRUE(velora::mac::use_gpu_executor("gpu", note));
    // Unset: the GPU, since a context can be made here.
    EXPECT_TRUE(velora::mac::use_gpu_executor(nullptr, note));
    EXPECT_TRUE(note.empty());
    try {
        velora::mac::use_gpu_executor("vulkan", note);
        // Reached only when nothing was thrown; without it an accepted value would let the test
        // pass.
        ADD_FAILURE() << "an unknown executor was taken";
    } catch (const std::runtime_error& e) {
        // The message must contain the rejected value in double quotes, so that the user can see
        // which setting was wrong.
        EXPECT_NE(std::string(e.what()).find("\"vulkan\""), std::string::npos) << e.what();
    }
    // Declared before the device, so the variable is set while the device is constructed and, as
    // locals are destroyed in reverse order, restored only after the device is gone.
    const gpu::ExecutorSwitch executor("gpu");
    velora::mac::MetalD3D9Device d(64, 48, 1, 1);
    EXPECT_TRUE(d.on_gpu());
    // rfind with position 0 can match only at the start, so this tests for a prefix; the rest of
    // the name depends on the driver.
    EXPECT_EQ(d.device_name().rfind("OpenGL ", 0), 0u) << d.device_name();
}

}  // namespace

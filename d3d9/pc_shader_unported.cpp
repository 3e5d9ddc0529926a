// The blob table and its recognition are not in the build yet: every
// stream is refused, so the drawing device turns each shader creation into
// its refusal text and a 0 handle.
#include "d3d9/pc_shader.h"

#include "runtime/service_hole.h"

namespace velora::platform {

bool pc_shader_split(const std::uint32_t* tokens, PcShaderProgram& program) {
    program.chain.clear();
    program.chain.shrink_to_fit();
    program.inputs.clear();
    program.inputs.shrink_to_fit();
    program.version = tokens != nullptr ? tokens[0] : 0;
    driving::service_hole("pc_shader_split", "blob recognition");
    return false;
}

}  // namespace velora::platform

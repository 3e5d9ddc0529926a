// A game shader as the device keeps it: the chain of known executable
// fragments ("blobs") its token stream is made of, and the vertex inputs it
// declares.
#pragma once

#include <cstdint>
#include <vector>

namespace velora::platform {

struct PcShaderProgram {
    struct Input {
        std::uint8_t usage = 0;        // declaration usage, 5 bits
        std::uint8_t usage_index = 0;  // 4 bits
        std::uint8_t reg = 0;          // input register number
    };
    std::uint32_t version = 0;
    std::vector<std::uint32_t> chain;  // blob program ids in execution order
    std::vector<Input> inputs;         // vertex shaders only
};

// True when the stream (version token, body, end token) is a chain of known
// blobs; fills the program. After a false result the program holds the
// stream's version token and nothing else.
bool pc_shader_split(const std::uint32_t* tokens, PcShaderProgram& program);

}  // namespace velora::platform

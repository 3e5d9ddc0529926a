// Four floats: a position, a colour or a texture coordinate. Every layer
// that shades (the shared pixel rules, both devices, the shader
// interpreter) passes this one type, so values cross without copies.
#pragma once

namespace velora::metal {

struct float4 {
    float x = 0, y = 0, z = 0, w = 0;
};

}  // namespace velora::metal

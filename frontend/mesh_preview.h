// The vertex of the frontend's textured quads, as the 2D display draws them.
#pragma once

#include <cstdint>

namespace velora::platform {

// Texel format of a preview texture: 1 DXT1, 2 DXT3, 3 DXT5, any other
// value plain RGBA rows.
using MeshPreviewTextureFormat = std::uint32_t;

// Position in the display's -1..1 space (y upwards), texture coordinates and
// colour 0..1. The three floats after the position and the last float are
// carried for the frontend's own use; the display does not read them.
struct MeshPreviewVertex {
    float x = 0, y = 0, z = 0;
    float spare[3] = {0, 0, 0};
    float u = 0, v = 0;
    float r = 0, g = 0, b = 0, a = 0;
    float spare_w = 0;
};

}  // namespace velora::platform

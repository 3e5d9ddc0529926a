// DDS textures held in memory: the reader that checks a file and keeps its
// levels (compressed blocks unchanged), makes the missing mip levels a
// request asks for, and the decoder of one level to RGBA bytes.
#pragma once

#include "d3d9/pc_d3d9_device.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velora::platform {

struct PcDdsTexture {
    struct Level {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::vector<std::uint8_t> bytes;
    };
    // 0 DXT1, 1 DXT3, 2 DXT5, 3 RGBA bytes (red, green, blue, alpha).
    std::uint32_t format = 3;
    bool cube = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t level_count = 0;
    std::vector<std::vector<Level>> faces;  // 1, or 6 for a cube
};

inline constexpr std::uint32_t kPcDdsDxt1 = 0;
inline constexpr std::uint32_t kPcDdsDxt3 = 1;
inline constexpr std::uint32_t kPcDdsDxt5 = 2;
inline constexpr std::uint32_t kPcDdsRgba = 3;

// Reads the request's file into `texture`. On failure returns false with
// one of the reader's texts in `error`; the texture may then hold part of
// the file and is to be discarded.
bool pc_d3dx_texture_from_file(const PcTextureFileRequest& request, PcDdsTexture& texture, std::string& error);

// The pixels of one level of one face, width x height x 4 bytes. A face or
// level the texture does not hold throws std::out_of_range.
std::vector<std::uint8_t> pc_dds_rgba(const PcDdsTexture& texture, std::uint32_t face, std::uint32_t level);

// One DXT colour block (8 bytes) as 16 RGBA texels, texel 4j + i at out
// + 4 (4j + i).
void colour_block(const std::uint8_t block[8], bool three_colour_allowed, std::uint8_t out[64]);

}  // namespace velora::platform

// DDS files for tests: a 128-byte header with the fields the device's
// reader looks at, followed by the caller's level bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace velora::test_support {

inline constexpr std::uint32_t dds_fourcc(const char (&code)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3])) << 24;
}

// Defaults describe an uncompressed 32-bit file (blue, green, red, alpha
// bytes) without alpha, one level, not a cube.
struct DdsHeader {
    std::uint32_t magic = 0x20534444u;  // "DDS "
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint32_t mip_count = 1;
    std::uint32_t flags = 0;   // 0x4 FourCC given, 0x1 alpha present
    std::uint32_t fourcc = 0;
    std::uint32_t bit_count = 32;
    std::uint32_t red_mask = 0x00FF0000u;
    std::uint32_t green_mask = 0x0000FF00u;
    std::uint32_t blue_mask = 0x000000FFu;
    std::uint32_t alpha_mask = 0;
    std::uint32_t caps2 = 0;  // non-zero: a cube
};

// A compressed file's header ("DXT1", "DXT3" or "DXT5").
DdsHeader dds_dxt_header(const char (&code)[5], std::uint32_t width, std::uint32_t height, std::uint32_t mips = 1);

// Bytes of one level: DXT1 8 a block, DXT3 and DXT5 16, else 4 a pixel.
std::uint64_t dds_level_bytes(const DdsHeader& header, std::uint32_t width, std::uint32_t height);

// The header followed by `data`.
std::vector<std::uint8_t> write_dds(const DdsHeader& header, const std::vector<std::uint8_t>& data);

// The header followed by every level of every face the header describes,
// each byte i of the data being (seed + i) & 0xFF.
std::vector<std::uint8_t> write_dds_levels(const DdsHeader& header, std::uint8_t seed = 0);

}  // namespace velora::test_support

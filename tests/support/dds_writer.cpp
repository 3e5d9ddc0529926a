/*
 * Assembles DDS files in memory, with either the caller's data or a generated byte pattern after
 * the header. The generated form walks faces and levels, sizing each level by the header's format,
 * then hands the result to the plain writer. Header fields are written as given, without checks
 * against the data.
 */
#include "support/dds_writer.h"

#include "support/pack_fields.h"

#include <algorithm>

namespace velora::test_support {

DdsHeader dds_dxt_header(const char (&code)[5], std::uint32_t width, std::uint32_t height, std::uint32_t mips) {
    DdsHeader h;
    h.width = width;
    h.height = height;
    h.mip_count = mips;
    h.flags = 0x4;
    h.fourcc = dds_fourcc(code);
    // Compressed pixels have no per-channel layout, so the uncompressed defaults are cleared.
    h.bit_count = 0;
    h.red_mask = h.green_mask = h.blue_mask = 0;
    return h;
}

std::uint64_t dds_level_bytes(const DdsHeader& header, std::uint32_t width, std::uint32_t height) {
    if (header.flags & 0x4) {
        // Blocks cover 4 by 4 pixels and partial ones count whole: 10 by 6 is 3 * 2 blocks, 48
        // bytes as DXT1 or 96 as DXT5.
        const std::uint64_t blocks = std::max<std::uint64_t>(1, (std::uint64_t{width} + 3) / 4) *
                                     std::max<std::uint64_t>(1, (std::uint64_t{height} + 3) / 4);
        return blocks * (header.fourcc == dds_fourcc("DXT1") ? 8 : 16);
    }
    return std::uint64_t{width} * height * 4;
}

std::vector<std::uint8_t> write_dds(const DdsHeader& header, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out(128, 0);
    pack_put32(out, 0, header.magic);
    // The header size leaves out the 4-byte magic; header bytes not set here stay zero.
    pack_put32(out, 4, 124);
    pack_put32(out, 12, header.height);
    pack_put32(out, 16, header.width);
    pack_put32(out, 28, header.mip_count);
    pack_put32(out, 76, 32);
    pack_put32(out, 80, header.flags);
    pack_put32(out, 84, header.fourcc);
    pack_put32(out, 88, header.bit_count);
    pack_put32(out, 92, header.red_mask);
    pack_put32(out, 96, header.green_mask);
    pack_put32(out, 100, header.blue_mask);
    pack_put32(out, 104, header.alpha_mask);
    pack_put32(out, 112, header.caps2);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<std::uint8_t> write_dds_levels(const DdsHeader& header, std::uint8_t seed) {
    std::vector<std::uint8_t> data;
    const int faces = header.caps2 != 0 ? 6 : 1;
    // A mip count of 0 still yields one level, though the header stores the 0.
    const std::uint32_t levels = header.mip_count < 2 ? 1 : header.mip_count;
    for (int f = 0; f < faces; ++f) {
        std::uint32_t w = header.width, h = header.height;
        for (std::uint32_t l = 0; l < levels; ++l) {
            const std::uint64_t n = dds_level_bytes(header, w, h);
            // The pattern runs on across levels and faces, since it counts from the start of the
            // data.
            for (std::uint64_t i = 0; i < n; ++i) data.push_back(static_cast<std::uint8_t>(seed + data.size()));
            // Each side halves but stops at 1: 8 by 2 is followed by 4 by 1, 2 by 1 and 1 by 1.
            w = std::max<std::uint32_t>(1, w / 2);
            h = std::max<std::uint32_t>(1, h / 2);
        }
    }
    return write_dds(header, data);
}

}  // namespace velora::test_support

/*
 * Turns a DDS image held in memory into a texture of one face or six cube faces, and decodes DXT
 * blocks to RGBA bytes. The reader checks the header, copies the stored levels face by face, and
 * fills in missing smaller levels by filtering the last one present. Compressed levels stay
 * compressed while the file holds enough of them; when levels must be made, all are first decoded,
 * because the filter works on RGBA texels. The decoder goes block by block through the shared
 * colour routine, adds alpha according to the format, and drops texels outside the level.
 */
#include "d3d9/pc_dds.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace velora::platform {

namespace {

constexpr std::uint32_t kHeaderSize = 128;

// Built byte by byte, so neither the alignment of p nor the byte order of the host matters.
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Odd sizes round down and 1 stays 1, so 5 gives 2, then 1, then 1 again.
std::uint32_t half(std::uint32_t size) { return std::max<std::uint32_t>(1, size / 2); }

// Levels from the given size down to 1 x 1, counting the first.
std::uint32_t full_chain(std::uint32_t width, std::uint32_t height) {
    // The longer side decides: 8 x 2 goes through 4 x 1 and 2 x 1 to 1 x 1, which makes 4 levels.
    std::uint32_t levels = 1;
    while (width > 1 || height > 1) {
        width = half(width);
        height = half(height);
        ++levels;
    }
    return levels;
}

// A partly covered 4 x 4 block still takes a whole one: 5 x 3 needs 2 x 1 blocks. Widening before
// the + 3 keeps sizes near the 32-bit limit from wrapping.
std::uint64_t blocks_of(std::uint32_t width, std::uint32_t height) {
    const std::uint64_t across = std::max<std::uint64_t>(1, (std::uint64_t{width} + 3) / 4);
    const std::uint64_t down = std::max<std::uint64_t>(1, (std::uint64_t{height} + 3) / 4);
    return across * down;
}

// Bytes a level of this format takes: a count (blocks or pixels) times the
// bytes of one, in 64 bits.
void level_units(std::uint32_t format, std::uint32_t width, std::uint32_t height, std::uint64_t& count,
                 std::uint64_t& unit) {
    if (format == kPcDdsRgba) {
        count = std::uint64_t{width} * height;
        unit = 4;
    } else {
        count = blocks_of(width, height);
        unit = format == kPcDdsDxt1 ? 8 : 16;
    }
}

// Returns false so that a caller can set the message and leave in one statement.
bool fail(std::string& error, const char* text) {
    error = text;
    return false;
}

// Next level from the last one (w x h RGBA), per the request's mip filter.
PcDdsTexture::Level next_level(const PcDdsTexture::Level& last, std::uint32_t filter) {
    PcDdsTexture::Level out;
    out.width = half(last.width);
    out.height = half(last.height);
    out.bytes.assign(std::uint64_t{out.width} * out.height * 4, 0);
    const std::uint64_t w = last.width, h = last.height;
    const std::uint8_t* src = last.bytes.data();
    auto at = [&](std::uint64_t x, std::uint64_t y) { return src + (y * w + x) * 4; };
    for (std::uint64_t y = 0; y < out.height; ++y) {
        for (std::uint64_t x = 0; x < out.width; ++x) {
            std::uint8_t* dst = out.bytes.data() + (y * out.width + x) * 4;
            // Filter 1 copies the texel at the same coordinates, which keeps the top left part of
            // the larger level instead of shrinking it. Filter 2 takes one texel out of each 2 x 2
            // group, and other values average the group.
            if (filter == 1) {
                std::memcpy(dst, at(x, y), 4);
            } else if (filter == 2) {
                std::memcpy(dst, at(std::min(2 * x, w - 1), std::min(2 * y, h - 1)), 4);
            } else {
                // Clamping matters once a side is 1 texel long: the second coordinate falls back
                // to 0 and the same texel counts twice. With an odd width such as 5, the new width
                // is 2 and column 4 is not read.
                const std::uint64_t x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                const std::uint64_t y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
                for (int c = 0; c < 4; ++c) {
                    // The added 2 rounds to nearest: 0, 0, 1 and 1 sum to 4 with it and give 1,
                    // where plain division would give 0.
                    const unsigned sum = at(x0, y0)[c] + at(x1, y0)[c] + at(x0, y1)[c] + at(x1, y1)[c] + 2u;
                    dst[c] = static_cast<std::uint8_t>(sum / 4);
                }
            }
        }
    }
    return out;
}

}  // namespace

// Decodes the 8-byte colour part of a block into 16 RGBA texels, row by row. Two 16-bit end
// colours span a palette of four, and each texel picks an entry with 2 bits.
void colour_block(const std::uint8_t block[8], bool three_colour_allowed, std::uint8_t out[64]) {
    const unsigned c0 = block[0] | block[1] << 8;
    const unsigned c1 = block[2] | block[3] << 8;
    std::uint8_t palette[4][4];
    auto widen = [](unsigned c, std::uint8_t* p) {
        const unsigned r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
        // Repeating the top bits in the low ones stretches the range fully, so a 5-bit 31 becomes
        // 248 + 7 = 255 and 0 stays 0.
        p[0] = static_cast<std::uint8_t>(r << 3 | r >> 2);
        p[1] = static_cast<std::uint8_t>(g << 2 | g >> 4);
        p[2] = static_cast<std::uint8_t>(b << 3 | b >> 2);
        p[3] = 255;
    };
    widen(c0, palette[0]);
    widen(c1, palette[1]);
    // The order of the end colours selects the mode, and equal ones fall here too. Entry 2 is then
    // the midpoint and entry 3 is transparent black. The DXT3 and DXT5 paths pass false, since
    // their alpha is stored separately.
    if (three_colour_allowed && c0 <= c1) {
        for (int k = 0; k < 3; ++k) {
            palette[2][k] = static_cast<std::uint8_t>((palette[0][k] + palette[1][k]) >> 1);
            palette[3][k] = 0;
        }
        palette[2][3] = 255;
        palette[3][3] = 0;
    } else {
        for (int k = 0; k < 3; ++k) {
            // Entries at one third and two thirds: ends of 255 and 0 give 170 and 85.
            palette[2][k] = static_cast<std::uint8_t>((2 * palette[0][k] + palette[1][k]) / 3);
            palette[3][k] = static_cast<std::uint8_t>((palette[0][k] + 2 * palette[1][k]) / 3);
        }
        palette[2][3] = palette[3][3] = 255;
    }
    const std::uint32_t indices = le32(block + 4);
    // Texel 0 uses the lowest two bits and texel 15 the highest.
    for (int t = 0; t < 16; ++t) std::memcpy(out + 4 * t, palette[(indices >> (2 * t)) & 3], 4);
}

// Returns one level as tightly packed RGBA, four bytes per texel. A level already in that format
// is copied as it is; a face or level out of range throws from at().
std::vector<std::uint8_t> pc_dds_rgba(const PcDdsTexture& texture, std::uint32_t face, std::uint32_t level) {
    const PcDdsTexture::Level& lv = texture.faces.at(face).at(level);
    if (texture.format == kPcDdsRgba) return lv.bytes;
    const std::uint64_t w = lv.width, h = lv.height;
    const std::uint64_t across = std::max<std::uint64_t>(1, (w + 3) / 4);
    const std::uint64_t down = std::max<std::uint64_t>(1, (h + 3) / 4);
    const std::uint64_t block_bytes = texture.format == kPcDdsDxt1 ? 8 : 16;
    // The reader keeps every block of a level; a level made elsewhere with
    // fewer bytes than its blocks decodes to nothing rather than past them.
    if (across * down > lv.bytes.size() / block_bytes) return {};
    std::vector<std::uint8_t> out(w * h * 4, 0);
    std::uint8_t texels[64];
    for (std::uint64_t by = 0; by < down; ++by) {
        for (std::uint64_t bx = 0; bx < across; ++bx) {
            const std::uint8_t* block = lv.bytes.data() + (by * across + bx) * block_bytes;
            std::uint8_t alpha[16];
            if (texture.format == kPcDdsDxt1) {
                colour_block(block, true, texels);
                for (int t = 0; t < 16; ++t) alpha[t] = texels[4 * t + 3];
            } else {
                colour_block(block + 8, false, texels);
                if (texture.format == kPcDdsDxt3) {
                    // Each byte holds two texels, low half first. Multiplying by 17 maps 0..15
                    // exactly onto 0..255.
                    for (int t = 0; t < 16; ++t)
                        alpha[t] = static_cast<std::uint8_t>(((block[t / 2] >> (4 * (t % 2))) & 15) * 17);
                } else {
                    unsigned a[8];
                    a[0] = block[0];
                    a[1] = block[1];
                    if (a[0] > a[1]) {
                        // Six steps between the ends: with 255 and 0, entry 2 is 6 * 255 / 7 =
                        // 218.
                        for (unsigned k = 2; k < 8; ++k) a[k] = ((8 - k) * a[0] + (k - 1) * a[1]) / 7;
                    } else {
                        // Only four steps here, which leaves entries 6 and 7 for exact 0 and 255.
                        // Ends of 0 and 255 give 51 for entry 2.
                        for (unsigned k = 2; k < 6; ++k) a[k] = ((6 - k) * a[0] + (k - 1) * a[1]) / 5;
                        a[6] = 0;
                        a[7] = 255;
                    }
                    // The 16 three-bit indices straddle byte borders, so the six bytes are joined
                    // into one 48-bit number first.
                    std::uint64_t bits = 0;
                    for (int k = 0; k < 6; ++k) bits |= std::uint64_t{block[2 + k]} << (8 * k);
                    for (int t = 0; t < 16; ++t) alpha[t] = static_cast<std::uint8_t>(a[(bits >> (3 * t)) & 7]);
                }
            }
            for (int t = 0; t < 16; ++t) {
                const std::uint64_t x = 4 * bx + static_cast<std::uint64_t>(t % 4);
                const std::uint64_t y = 4 * by + static_cast<std::uint64_t>(t / 4);
                // Blocks at the right and bottom edge may reach past the level; a 1 x 1 level
                // keeps only texel 0 of its block.
                if (x >= w || y >= h) continue;
                std::uint8_t* dst = out.data() + (y * w + x) * 4;
                std::memcpy(dst, texels + 4 * t, 3);
                dst[3] = alpha[t];
            }
        }
    }
    return out;
}

// The pixels are copied, so the request's data need not outlive the call. On false, error is set
// and texture may be partly filled, so its contents should not be used.
bool pc_d3dx_texture_from_file(const PcTextureFileRequest& request, PcDdsTexture& texture, std::string& error) {
    texture = PcDdsTexture{};
    const auto* file = static_cast<const std::uint8_t*>(request.data);
    const std::uint32_t size = request.size;
    // The size test comes before the first read and covers the whole header, so the later reads at
    // fixed offsets stay inside the file.
    if (file == nullptr || size < kHeaderSize || le32(file) != 0x20534444u) return fail(error, "not a DDS file");
    const std::uint32_t height = le32(file + 12);
    const std::uint32_t width = le32(file + 16);
    // A header without pixels describes no texture; its level 0 would have
    // nothing for the mip filters and the samplers to read.
    if (width == 0 || height == 0) return fail(error, "not a DDS file");
    const std::uint32_t mip_count = le32(file + 28);
    const std::uint32_t flags = le32(file + 80);
    std::uint32_t format = kPcDdsRgba;
    bool alpha_used = false;
    if (flags & 0x4) {
        const std::uint32_t fourcc = le32(file + 84);
        if (fourcc == 0x31545844u)  // "DXT1"
            format = kPcDdsDxt1;
        else if (fourcc == 0x35545844u)  // "DXT5"
            format = kPcDdsDxt5;
        else if (fourcc == 0x33545844u)  // "DXT3"
            format = kPcDdsDxt3;
        else
            return fail(error, "unsupported DDS FourCC");
    } else {
        if (le32(file + 88) != 32 || le32(file + 92) != 0x00FF0000u || le32(file + 96) != 0x0000FF00u ||
            le32(file + 100) != 0x000000FFu)
            return fail(error, "unsupported DDS pixel format");
        // Alpha counts only if both the flag and the mask announce it; otherwise each texel is
        // made opaque below.
        alpha_used = (flags & 0x1) != 0 && le32(file + 104) == 0xFF000000u;
    }
    texture.format = format;
    texture.cube = request.cube != 0;
    if (texture.cube != (le32(file + 112) != 0)) return fail(error, "DDS cube flag differs from the request");

    texture.width = width;
    texture.height = height;
    // A request of 0, of all ones or of more levels than the chain has means the full chain, for
    // example 9 levels for 256 x 64.
    const std::uint32_t chain = full_chain(width, height);
    texture.level_count =
        request.levels != 0 && request.levels != 0xFFFFFFFFu && request.levels <= chain ? request.levels : chain;
    const std::uint32_t stored = mip_count < 2 ? 1 : mip_count;

    texture.faces.resize(texture.cube ? 6 : 1);
    std::uint64_t offset = kHeaderSize;
    for (auto& face : texture.faces) {
        std::uint32_t w = width, h = height;
        // Levels beyond the wanted count are still walked, because the next face starts after all
        // stored levels of this one. Each level takes at least 4 bytes, so a huge count in the
        // header ends at the length check.
        for (std::uint32_t level = 0; level < stored; ++level) {
            std::uint64_t count = 0, unit = 0;
            level_units(format, w, h, count, unit);
            // Cannot wrap: offset starts at a header that fits and grows only by bytes found to be
            // left.
            const std::uint64_t left = size - offset;
            // Compared before multiplying, so no header can ask for more
            // than the file holds, however large its sizes.
            if (count > left / unit) return fail(error, "DDS file shorter than its levels");
            const std::uint64_t bytes = count * unit;
            if (level < texture.level_count) {
                PcDdsTexture::Level lv;
                lv.width = w;
                lv.height = h;
                lv.bytes.assign(file + offset, file + offset + bytes);
                if (format == kPcDdsRgba) {
                    for (std::uint64_t i = 0; i < bytes; i += 4) {
                        // The accepted masks put blue first in memory, so swapping bytes 0 and 2
                        // gives RGBA.
                        std::swap(lv.bytes[i], lv.bytes[i + 2]);
                        if (!alpha_used) lv.bytes[i + 3] = 255;
                    }
                }
                face.push_back(std::move(lv));
            }
            offset += bytes;
            w = half(w);
            h = half(h);
        }
    }

    if (stored < texture.level_count) {
        if (texture.format != kPcDdsRgba) {
            for (std::uint32_t f = 0; f < texture.faces.size(); ++f)
                for (std::uint32_t l = 0; l < texture.faces[f].size(); ++l)
                    texture.faces[f][l].bytes = pc_dds_rgba(texture, f, l);
            // Changed only after the loop, since pc_dds_rgba reads the format to decode each
            // level.
            texture.format = kPcDdsRgba;
        }
        // Only the low byte selects the filter. Every face has at least one stored level by now,
        // so back() is valid.
        const std::uint32_t filter = request.mip_filter & 0xFF;
        for (auto& face : texture.faces) {
            while (face.size() < texture.level_count) face.push_back(next_level(face.back(), filter));
        }
    }
    return true;
}

}  // namespace velora::platform

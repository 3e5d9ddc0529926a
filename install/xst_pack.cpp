/*
 * Reads a texture pack in place: results are spans and offsets into the caller's bytes, which must
 * outlive them. The sections come first, since the texture table read relies on the 32-byte header
 * checked there; the table's offset and count then bound the per-entry image read. The image
 * lookup checks its header itself. The last part turns image edges into texture coordinates and
 * screen corners for a quad.
 */
#include "install/xst_pack.h"

#include <bit>
#include <cstring>

#include "bridge/x87.h"
#include "install/gui_pack.h"
#include "install/pack_bytes.h"

namespace velora::platform {

namespace {

using driving::X87;
using pack_bytes::le16;
using pack_bytes::le32;

}  // namespace

const char* xst_sections(std::span<const std::uint8_t> file, XstSections& out) {
    const std::uint64_t size = file.size();
    if (size < kXstMinimumSize) return "XST too small";
    const std::uint64_t h = le32(file.data());
    const std::uint64_t p = le32(file.data() + 4);
    // The sum must match exactly, so trailing bytes are refused as well as missing ones: h = 32
    // and p = 128 needs a file of 168 bytes.
    if (h < 32 || size != 8 + h + p) return "XST sections";
    out.header = file.subspan(8, static_cast<std::size_t>(h));
    out.pixels = file.subspan(static_cast<std::size_t>(8 + h), static_cast<std::size_t>(p));
    return nullptr;
}

const char* xst_texture_table(const XstSections& pack, std::uint64_t& first, std::uint32_t& count) {
    const std::uint64_t t = le32(pack.header.data() + 4);
    const std::uint32_t n = le32(pack.header.data() + 8);
    if (t + 12 + kXstTextureEntrySize * n > pack.header.size()) return "XST entry table";
    first = t + 12;
    count = n;
    return nullptr;
}

bool xst_texture_image(const XstSections& pack, std::uint64_t first, std::uint32_t i,
                       std::span<const std::uint8_t>& dds, std::string& error) {
    // `i` isn't checked here; the caller keeps it below the count from xst_texture_table.
    const std::uint8_t* entry = pack.header.data() + first + kXstTextureEntrySize * i;
    const std::uint64_t offset = le32(entry + 4);
    const std::uint64_t length = le32(entry + 16);
    // This comes before the range check, so an entry without an image succeeds whatever its offset
    // says.
    if (entry[13] == 0 || length == 0) {
        dds = {};
        return true;
    }
    if (offset + length > pack.pixels.size()) {
        error = "XST texture " + std::to_string(i) + " outside the pixel section";
        return false;
    }
    const std::uint8_t* image = pack.pixels.data() + offset;
    // The length test runs first, which keeps the reads of the magic and header size inside the
    // image.
    if (length < kXstDdsMinimum || std::memcmp(image, "DDS ", 4) != 0 || le32(image + 4) != 124) {
        error = "XST texture " + std::to_string(i) + " DDS";
        return false;
    }
    dds = pack.pixels.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
    return true;
}

XstImageLookup xst_image_entry(std::span<const std::uint8_t> header, std::uint32_t index, XstImageEntry& out) {
    if (header.size() < 32 || index >= le32(header.data() + 24)) return XstImageLookup::none;
    // The index is already below the image count, but that count comes from the file too, so the
    // entry's end is still checked against the header.
    const std::uint64_t at = static_cast<std::uint64_t>(le32(header.data() + 28)) + kXstImageEntrySize * index;
    if (at + kXstImageEntrySize > header.size()) return XstImageLookup::outside;
    const std::uint8_t* e = header.data() + at;
    out.texture = le32(e);
    out.x0 = le16(e + 20);
    out.y0 = le16(e + 22);
    out.x1 = le16(e + 24);
    out.y1 = le16(e + 26);
    return XstImageLookup::found;
}

DxtPageRead dxt_page(const std::uint8_t* dds, std::uint64_t size, DxtPage& page) {
    if (size < kXstDdsMinimum || le32(dds + 4) != 124) return DxtPageRead::header;
    // Width and height are already written when the format is refused; `bytes` is set only on ok.
    page.height = le32(dds + 12);
    page.width = le32(dds + 16);
    const std::uint8_t* code = dds + 84;
    if (std::memcmp(code, "DXT1", 4) == 0) {
        page.format = 1;
    } else if (std::memcmp(code, "DXT3", 4) == 0) {
        page.format = 2;
    } else if (std::memcmp(code, "DXT5", 4) == 0) {
        page.format = 3;
    } else {
        return DxtPageRead::format;
    }
    page.bytes = dxt_top_level_bytes(page.width, page.height, page.format);
    return DxtPageRead::ok;
}

namespace {

// The texel constants of the list-image quad: the singles nearest 1/128.5
// and 1/64.5.
const X87 kTexelU(std::bit_cast<float>(0x3BFF00FFu));
const X87 kTexelV(std::bit_cast<float>(0x3C7E03F8u));

float texel_u(std::int32_t value) { return (X87(value) * kTexelU).stored(); }
// Only the finished difference goes through stored(), not the product before it.
float texel_v(std::int32_t value) { return (X87(1.0f) - X87(value) * kTexelV).stored(); }

}  // namespace

void xst_list_quad_pairs(std::uint32_t mode, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                         float pairs[4][2]) {
    // Edges are at most 16 bits wide, so the +3 cannot overflow.
    std::int32_t ua = c, ub = a, va = b, vb = d;
    // With edges 0, 0, 64, 32, mode 0 gives u from 64/128.5 to 0 and v from 1 to 1 - 32/64.5. Mode
    // 1 makes both u edges a, mode 2 both v edges d.
    if (mode == 1) {
        ua = a;
    } else if (mode == 2) {
        va = d;
    } else if (mode == 3) {
        ua = ub = a + 3;
        va = vb = b + 3;
    }
    const float u_a = texel_u(ua), u_b = texel_u(ub);
    const float v_a = texel_v(va), v_b = texel_v(vb);
    const float made[4][2] = {{u_a, v_a}, {u_a, v_b}, {u_b, v_b}, {u_b, v_a}};
    // The size is taken from `made` because `pairs` is a pointer here, as array parameters are.
    std::memcpy(pairs, made, sizeof made);
}

void xst_list_quad_vertices(std::int32_t x, std::int32_t y, float width, float height, float vertices[4][2]) {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float fx1 = (X87(fx) + X87(width)).stored();
    const float fy1 = (X87(fy) + X87(height)).stored();
    const float made[4][2] = {{fx, fy}, {fx, fy1}, {fx1, fy}, {fx1, fy1}};
    std::memcpy(vertices, made, sizeof made);
}

}  // namespace velora::platform

// The layout of an inflated XST texture pack, read by every loader of one:
// its two sections, the texture table and each entry's DDS image, the image
// table's entries, and the DXT page a DDS image starts with. Offsets come
// from the player's files and are summed in 64 bits, so no table can wrap
// around to the start of its section.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace velora::platform {

inline constexpr std::uint64_t kXstMinimumSize = 40;
inline constexpr std::uint64_t kXstTextureEntrySize = 20;
inline constexpr std::uint64_t kXstImageEntrySize = 28;
inline constexpr std::uint64_t kXstDdsMinimum = 128;

// The two sections of a pack: the header (its tables' offsets count from
// its first byte) and the pixel section of DDS images.
struct XstSections {
    std::span<const std::uint8_t> header;
    std::span<const std::uint8_t> pixels;
};

// "XST too small" for a file under 40 bytes, "XST sections" for a header
// under 32 bytes or a length other than 8 + header + pixels; null when the
// sections are found.
const char* xst_sections(std::span<const std::uint8_t> file, XstSections& out);

// The texture table: its header offset and entry count; "XST entry table"
// when the entries do not fit in the header, else null.
const char* xst_texture_table(const XstSections& pack, std::uint64_t& first, std::uint32_t& count);

// Entry `i` of the texture table at `first` (inside the header, as
// xst_texture_table checked): its DDS image, empty for an entry without
// one. False with "XST texture <i> outside the pixel section" or
// "XST texture <i> DDS" in `error`.
bool xst_texture_image(const XstSections& pack, std::uint64_t first, std::uint32_t i,
                       std::span<const std::uint8_t>& dds, std::string& error);

// An image entry: the texture index in its pack and the rectangle's edges,
// x0 and x1 left and right, y0 and y1 lower and upper, counted up from the
// texture's bottom row.
struct XstImageEntry {
    std::uint32_t texture = 0;
    std::uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

enum class XstImageLookup {
    none,     // a header under 32 bytes, or an index past the image count
    outside,  // the entry reaches past the header's end
    found,
};
XstImageLookup xst_image_entry(std::span<const std::uint8_t> header, std::uint32_t index, XstImageEntry& out);

// The first page of a DDS image read as a DXT texture: its size, its format
// (1 DXT1, 2 DXT3, 3 DXT5) and the bytes of its top-level blocks, which
// follow the 128-byte header.
struct DxtPage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t format = 0;
    std::uint64_t bytes = 0;
};
enum class DxtPageRead { ok, header, format };
// `header` for fewer than 128 bytes or a header size other than 124,
// `format` for a four-character code other than DXT1, DXT3 and DXT5.
DxtPageRead dxt_page(const std::uint8_t* dds, std::uint64_t size, DxtPage& page);

// The texture pairs of a list image drawn as a quad, from its image's edges
// (A = x0, B = y0, C = x1, D = y1) by the stretch mode: mode 1 spreads one
// texel column over the quad, mode 2 one texel row, mode 3 one texel; any
// other the whole rectangle. u = edge x (1/128.5) and v = 1 - edge x
// (1/64.5), rounded as the x87 stores singles. Pairs 0 to 3 are (u_a, v_a),
// (u_a, v_b), (u_b, v_b), (u_b, v_a).
void xst_list_quad_pairs(std::uint32_t mode, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                         float pairs[4][2]);

// The quad's vertices (x, y), (x, y + height), (x + width, y) and
// (x + width, y + height), each sum rounded to single precision.
void xst_list_quad_vertices(std::int32_t x, std::int32_t y, float width, float height, float vertices[4][2]);

}  // namespace velora::platform

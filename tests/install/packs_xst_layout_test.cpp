// An inflated XST pack's texture entries read one by one: an entry without
// an image (its present flag clear, or a zero length) gives none, whatever
// its other field holds; an image that ends at the pixel section's end is
// read, one byte past it is refused, and so is an image that is no DDS.
#include "install/xst_pack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace velora::platform;

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A pixel section of 0x1A0 bytes holding one DDS header at 0x20 (its size
// word 124) and a block of bytes that is no DDS at 0x100.
std::vector<std::uint8_t> pixel_section() {
    std::vector<std::uint8_t> p(0x1A0);
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(0x31 + i * 7);
    p[0x20] = 'D', p[0x21] = 'D', p[0x22] = 'S', p[0x23] = ' ';
    put32(p, 0x24, 124);
    p[0x100] = 'D', p[0x101] = 'D', p[0x102] = 'T', p[0x103] = ' ';
    return p;
}

TEST(XstTextureImage, EachEntryGivesItsImageNoneOrItsError) {
    const std::vector<std::uint8_t> pixels = pixel_section();
    const struct {
        const char* what;
        std::uint32_t offset;
        std::uint8_t present;
        std::uint32_t length;
        bool ok;
        std::uint32_t image_at, image_bytes;  // image_bytes 0: none
        const char* error;
    } cases[] = {
        {"present image", 0x20, 1, 0x90, true, 0x20, 0x90, ""},
        {"flag clear, length set", 0x20, 0, 0x90, true, 0, 0, ""},
        {"flag set, length zero", 0x20, 0x80, 0, true, 0, 0, ""},
        {"flag clear, length zero, offset outside", 0x7FFF, 0, 0, true, 0, 0, ""},
        {"ends at the section's end", 0x20, 1, 0x180, true, 0x20, 0x180, ""},
        {"one byte past the end", 0x20, 1, 0x181, false, 0, 0, "XST texture 2 outside the pixel section"},
        {"an offset past the end", 0x1A0, 1, 0x80, false, 0, 0, "XST texture 2 outside the pixel section"},
        {"no DDS code", 0x100, 1, 0x90, false, 0, 0, "XST texture 2 DDS"},
        {"a DDS under 128 bytes", 0x20, 1, 0x7F, false, 0, 0, "XST texture 2 DDS"},
    };
    for (const auto& c : cases) {
        // Three entries from header offset 0x10; entry 2 is the one read,
        // its neighbours hold other values in every field.
        std::vector<std::uint8_t> header(0x10 + 3 * kXstTextureEntrySize + 4, 0xEE);
        const std::uint64_t first = 0x10;
        for (std::uint32_t e = 0; e < 3; ++e) {
            const std::size_t at = first + kXstTextureEntrySize * e;
            put32(header, at + 4, e == 2 ? c.offset : 0x40 + e);
            header[at + 13] = e == 2 ? c.present : 1;
            put32(header, at + 16, e == 2 ? c.length : 0x88);
        }
        const XstSections pack{header, pixels};
        std::span<const std::uint8_t> dds = std::span<const std::uint8_t>(pixels).subspan(1, 3);
        std::string error;
        EXPECT_EQ(xst_texture_image(pack, first, 2, dds, error), c.ok) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        if (!c.ok) continue;
        if (c.image_bytes == 0) {
            EXPECT_TRUE(dds.empty()) << c.what;
        } else {
            EXPECT_EQ(dds.data(), pixels.data() + c.image_at) << c.what;
            EXPECT_EQ(dds.size(), c.image_bytes) << c.what;
        }
    }
}

}  // namespace

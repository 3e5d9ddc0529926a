// The frontend's image bank: a raw XST pack read into its header and DXT
// textures, each refusal on its own byte, and the quads of the list images
// drawn from it, placed as a bank image or stretched by a list image's mode.
#include "frontend/frontend_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "support/dds_writer.h"
#include "support/sprite_bank_writers.h"
#include "support/synthetic_image.h"
#include "support/synthetic_install.h"

namespace frontend_image_bank_test {

using namespace velora::platform;
using velora::test_support::XstFile;
using velora::test_support::XstPlan;

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

void put32(std::vector<std::uint8_t>& b, std::uint64_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A DXT texture whose block bytes count up from `seed`; `mips` levels.
std::vector<std::uint8_t> dxt(const char (&code)[5], std::uint32_t w, std::uint32_t h, std::uint8_t seed,
                              std::uint32_t mips = 1) {
    return velora::test_support::write_dds_levels(velora::test_support::dds_dxt_header(code, w, h, mips), seed);
}

// Texture 0 a 64 x 32 DXT5, 1 an entry without image, 2 a 4 x 4 DXT1 with a
// second level, 3 an 8 x 4 DXT3 (the last image of the pixel section).
// Images: 0 a cell of texture 0, 1 a cell whose edges fill 16 bits, 2 and
// 3 the empty entry and a texture past the table, 4 an empty cell, 5 a
// texture word with high bits naming texture 2.
XstFile bank_file() {
    XstPlan plan;
    plan.textures.push_back({dxt("DXT5", 64, 32, 0x11)});
    plan.textures.push_back({{}, false});
    plan.textures.push_back({dxt("DXT1", 4, 4, 0x22, 2)});
    plan.textures.push_back({dxt("DXT3", 8, 4, 0x33)});
    plan.images = {{0, 3, 5, 61, 29},         {0, 0x1357, 0x2468, 0xFEDC, 0x8ACE}, {1, 0, 0, 4, 4},
                   {4, 0, 0, 4, 4},           {0, 9, 2, 9, 30},                    {0x7F0002, 1, 0, 3, 4}};
    return velora::test_support::write_xst(plan);
}

// The file offset of texture entry i's field at `field`.
std::uint64_t entry(const XstFile& f, std::uint32_t i, std::uint32_t field) {
    return f.texture_entries + 20 * i + field;
}
// The file offset of texture i's DDS image.
std::uint64_t image(const XstFile& f, std::uint32_t i) { return 8 + f.header_size + f.dds_offsets[i]; }

TEST(FrontendImageBank, ReadsEachTextureAsItsTopLevelDxtBlocks) {
    const XstFile f = bank_file();
    FrontendImageBank bank;
    std::string error = "stale";
    ASSERT_TRUE(parse_frontend_image_bank(f.bytes.data(), f.bytes.size(), bank, &error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(bank.header, std::vector<std::uint8_t>(f.bytes.begin() + 8, f.bytes.begin() + 8 + f.header_size));
    ASSERT_EQ(bank.textures.size(), 4u);
    const struct {
        std::uint32_t width, height, format;
        std::uint64_t bytes;
    } want[] = {{64, 32, 3, 16 * 8 * 16}, {0, 0, 0, 0}, {4, 4, 1, 8}, {8, 4, 2, 2 * 16}};
    for (std::uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const GameUiTexture& t = bank.textures[i];
        EXPECT_EQ(t.width, want[i].width);
        EXPECT_EQ(t.height, want[i].height);
        EXPECT_EQ(t.format, want[i].format);
        ASSERT_EQ(t.blocks.size(), want[i].bytes);
        // The blocks as stored after the 128-byte header; a second level is
        // left out.
        if (want[i].bytes != 0) {
            EXPECT_TRUE(std::equal(t.blocks.begin(), t.blocks.end(), f.bytes.begin() + image(f, i) + 128));
        }
    }
    // The smallest pack: a 32-byte header, no pixels, no textures.
    std::vector<std::uint8_t> least(40, 0);
    least[0] = 32;
    put32(least, 8 + 4, 20);  // the texture table at 32, past the header, with no entries
    ASSERT_TRUE(parse_frontend_image_bank(least.data(), least.size(), bank, &error)) << error;
    EXPECT_TRUE(bank.textures.empty());
    EXPECT_EQ(bank.header.size(), 32u);
}

TEST(FrontendImageBank, RefusesEachFaultAndKeepsTheBank) {
    const XstFile f = bank_file();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    std::vector<Case> cases;
    auto with = [&](const char* name, const char* message, auto change) {
        std::vector<std::uint8_t> b = f.bytes;
        change(b);
        cases.push_back({name, b, message});
    };
    with("39 bytes", "XST too small", [](std::vector<std::uint8_t>& b) { b.resize(39); });
    with("a header of 31 bytes", "XST sections", [](std::vector<std::uint8_t>& b) { put32(b, 0, 31); });
    with("one byte past the sections", "XST sections", [](std::vector<std::uint8_t>& b) { b.push_back(0); });
    with("header word 0 not 0", "frontend image bank is not a raw image bank",
         [](std::vector<std::uint8_t>& b) { b[8 + 3] = 0x80; });
    with("a texture table past the header", "XST entry table",
         [&](std::vector<std::uint8_t>& b) { put32(b, 8 + 8, f.header_size); });
    with("the last image one byte past the pixel section", "XST texture 3 outside the pixel section",
         [&](std::vector<std::uint8_t>& b) { put32(b, entry(f, 3, 16), static_cast<std::uint32_t>(f.bytes.size() - image(f, 3) + 1)); });
    with("an image without the DDS magic", "XST texture 0 DDS", [&](std::vector<std::uint8_t>& b) { b[image(f, 0)] = 'd'; });
    with("a DXT2 page", "frontend image bank texture 2 format",
         [&](std::vector<std::uint8_t>& b) { b[image(f, 2) + 87] = '2'; });
    with("an uncompressed page", "frontend image bank texture 0 format",
         [&](std::vector<std::uint8_t>& b) { put32(b, image(f, 0) + 84, 0); });
    with("a page 0 texels wide", "frontend image bank texture 3 size",
         [&](std::vector<std::uint8_t>& b) { put32(b, image(f, 3) + 16, 0); });
    with("a page 0 texels high", "frontend image bank texture 3 size",
         [&](std::vector<std::uint8_t>& b) { put32(b, image(f, 3) + 12, 0); });
    with("top-level blocks one byte past the image", "frontend image bank texture 3 size",
         [&](std::vector<std::uint8_t>& b) { put32(b, entry(f, 3, 16), 128 + 2 * 16 - 1); });
    with("a page wider than its blocks", "frontend image bank texture 0 size",
         [&](std::vector<std::uint8_t>& b) { put32(b, image(f, 0) + 16, 65536); });
    FrontendImageBank bank;
    bank.textures.resize(2);
    bank.header = {7, 7};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(parse_frontend_image_bank(c.bytes.data(), c.bytes.size(), bank, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(bank.textures.size(), 2u);
        EXPECT_EQ(bank.header, (std::vector<std::uint8_t>{7, 7}));
    }
    // Top-level blocks that end exactly where the image does are taken.
    std::vector<std::uint8_t> exact = f.bytes;
    put32(exact, entry(f, 3, 16), 128 + 2 * 16);
    std::string error;
    EXPECT_TRUE(parse_frontend_image_bank(exact.data(), exact.size(), bank, &error)) << error;
    EXPECT_FALSE(parse_frontend_image_bank(nullptr, 0, bank, &error));
    EXPECT_EQ(error, "XST too small");
}

TEST(FrontendImageBank, LoadsFromAFileWithinItsBounds) {
    velora::test_support::TempDir dir;
    const std::string good = dir.path() + "/bank.xst", small = dir.path() + "/small.xst";
    velora::test_support::write_bytes(good, bank_file().bytes);
    velora::test_support::write_bytes(small, std::vector<std::uint8_t>(39, 0));
    const struct {
        const char* path;
        const char* message;
    } refusals[] = {{nullptr, "null image bank path"},
                    {"/nonexistent/bank.xst", "cannot open image bank"},
                    {small.c_str(), "image bank file outside bounds"}};
    FrontendImageBank bank;
    for (const auto& r : refusals) {
        std::string error;
        EXPECT_FALSE(load_frontend_image_bank(r.path, bank, &error));
        EXPECT_EQ(error, r.message);
        EXPECT_TRUE(bank.textures.empty());
    }
    std::string error;
    ASSERT_TRUE(load_frontend_image_bank(good.c_str(), bank, &error)) << error;
    EXPECT_EQ(bank.textures.size(), 4u);
}

FrontendListImage bank_image(std::uint32_t id, std::int32_t x, std::int32_t y, std::uint32_t flags,
                             std::uint32_t colour) {
    FrontendListImage image;
    image.routine = 0x42D280;
    image.args = {0, id, colour, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), flags, 0, 0,
                  bits(2.0f)};
    return image;
}
FrontendListImage stretched(std::uint32_t mode, std::uint32_t id, std::int32_t x, std::int32_t y, float w, float h,
                            std::uint32_t colour) {
    FrontendListImage image;
    image.routine = 0x42D300;
    image.args = {mode, id, colour, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 0, bits(w), bits(h),
                  bits(2.0f)};
    return image;
}

FrontendImageBank loaded() {
    FrontendImageBank bank;
    const XstFile f = bank_file();
    EXPECT_TRUE(parse_frontend_image_bank(f.bytes.data(), f.bytes.size(), bank));
    return bank;
}

float screen_x(float px) { return px / 640.0f * 1.35f - 0.675f; }
float screen_y(float py) { return 0.9f - py / 480.0f * 1.8f; }

// Corners in the order the display goes round them: left-top, right-top,
// right-bottom, left-bottom of the placed rectangle.
struct Corner {
    float px, py, u, v;
};
void expect_quad(const std::array<MeshPreviewVertex, 4>& q, const Corner (&want)[4], std::uint32_t colour) {
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(q[i].x, screen_x(want[i].px));
        EXPECT_FLOAT_EQ(q[i].y, screen_y(want[i].py));
        // Within the single-precision rounding of the products.
        EXPECT_NEAR(q[i].u, want[i].u, 2e-6 * std::max(1.0f, std::fabs(want[i].u)));
        EXPECT_NEAR(q[i].v, want[i].v, 2e-6 * std::max(1.0f, std::fabs(want[i].v)));
        EXPECT_EQ(q[i].z, 0.0f);
        EXPECT_EQ(q[i].a, static_cast<float>(colour >> 24) / 255.0f);
        EXPECT_EQ(q[i].r, static_cast<float>((colour >> 16) & 0xFF) / 255.0f);
        EXPECT_EQ(q[i].g, static_cast<float>((colour >> 8) & 0xFF) / 255.0f);
        EXPECT_EQ(q[i].b, static_cast<float>(colour & 0xFF) / 255.0f);
    }
}

// Image 0, a cell of 3..61 across and 5..29 up a 64 x 32 texture: its
// last column dropped (57 texels), 24 rows, shown upside down unless flags
// bit 1 keeps it upright, mirrored by bit 0; bits above them do nothing.
TEST(FrontendImageBank, BankImageIsPlacedAsTheGameDrawsAnImageRecord) {
    const FrontendImageBank bank = loaded();
    const float l = 3 / 64.0f, r = 60 / 64.0f, lower = 27 / 32.0f, upper = 3 / 32.0f;
    const struct {
        std::uint32_t flags;
        float left_u, right_u, top_v, bottom_v;
    } cases[] = {{0, l, r, lower, upper}, {1, r, l, lower, upper}, {2, l, r, upper, lower},
                 {3, r, l, upper, lower}, {4, l, r, lower, upper}, {0xFFFFFFFC, l, r, lower, upper}};
    const std::int32_t x = -20, y = 470;
    const std::uint32_t colour = 0x80402010;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        std::array<MeshPreviewVertex, 4> quad{};
        unsigned int texture = 99;
        ASSERT_TRUE(frontend_image_quad(bank_image(0x30000, x, y, c.flags, colour), bank, quad, texture));
        EXPECT_EQ(texture, 0u);
        const Corner want[4] = {{-20, 470, c.left_u, c.top_v},
                                {37, 470, c.right_u, c.top_v},
                                {37, 494, c.right_u, c.bottom_v},
                                {-20, 494, c.left_u, c.bottom_v}};
        expect_quad(quad, want, colour);
    }
    // Bank 74's id names the same image; the texture word's high bits do
    // not move it off texture 2.
    std::array<MeshPreviewVertex, 4> quad{};
    unsigned int texture = 99;
    EXPECT_TRUE(frontend_image_quad(bank_image(0x4A0000, 0, 0, 0, colour), bank, quad, texture));
    EXPECT_EQ(texture, 0u);
    EXPECT_TRUE(frontend_image_quad(bank_image(0x30005, 0, 0, 0, colour), bank, quad, texture));
    EXPECT_EQ(texture, 2u);
}

// Image 1's edges fill 16 bits: A 0x1357, B 0x2468, C 0xFEDC, D 0x8ACE. A
// stretched image takes u = edge / 128.5 and v = 1 - edge / 64.5 by its mode,
// at (x, y) over the width and height.
TEST(FrontendImageBank, StretchedImageTakesItsModesTexturePairs) {
    const FrontendImageBank bank = loaded();
    const float A = 0x1357 / 128.5f, C = 0xFEDC / 128.5f, A3 = (0x1357 + 3) / 128.5f;
    const float B = 1 - 0x2468 / 64.5f, D = 1 - 0x8ACE / 64.5f, B3 = 1 - (0x2468 + 3) / 64.5f;
    const struct {
        std::uint32_t mode;
        Corner corners[4];  // u and v of left-top, right-top, right-bottom, left-bottom
    } cases[] = {
        {0, {{0, 0, A, B}, {0, 0, C, B}, {0, 0, C, D}, {0, 0, A, D}}},
        {1, {{0, 0, A, B}, {0, 0, A, B}, {0, 0, A, D}, {0, 0, A, D}}},
        {2, {{0, 0, A, D}, {0, 0, C, D}, {0, 0, C, D}, {0, 0, A, D}}},
        {3, {{0, 0, A3, B3}, {0, 0, A3, B3}, {0, 0, A3, B3}, {0, 0, A3, B3}}},
        {4, {{0, 0, A, B}, {0, 0, C, B}, {0, 0, C, D}, {0, 0, A, D}}},
        {0xFFFFFFFF, {{0, 0, A, B}, {0, 0, C, B}, {0, 0, C, D}, {0, 0, A, D}}},
    };
    const std::uint32_t colour = 0xC0FF8001;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        std::array<MeshPreviewVertex, 4> quad{};
        unsigned int texture = 99;
        ASSERT_TRUE(frontend_image_quad(stretched(c.mode, 0x30001, -20, 470, 37.5f, 12.25f, colour), bank, quad, texture));
        EXPECT_EQ(texture, 0u);
        Corner want[4];
        const float px[4] = {-20, 17.5f, 17.5f, -20}, py[4] = {470, 470, 482.25f, 482.25f};
        for (int i = 0; i < 4; ++i) want[i] = {px[i], py[i], c.corners[i].u, c.corners[i].v};
        expect_quad(quad, want, colour);
    }
}

TEST(FrontendImageBank, ImagesTheBankCannotDrawAreRefusedLeavingTheQuad) {
    const FrontendImageBank bank = loaded();
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // The header one byte short: its last image entry reaches past its end.
    FrontendImageBank short_table = bank;
    short_table.header.resize(short_table.header.size() - 1);
    // Texture 0 held without its width, or without its height.
    FrontendImageBank no_width = bank, no_height = bank;
    no_width.textures[0].width = 0;
    no_height.textures[0].height = 0;
    FrontendListImage other = bank_image(0x30000, 0, 0, 0, 0xFFFFFFFF);
    other.routine = 0x42D200;
    const struct {
        const char* name;
        FrontendListImage image;
        const FrontendImageBank* bank;
    } cases[] = {
        {"another routine", other, &bank},
        {"an id naming no bank", bank_image(0x4B0000, 0, 0, 0, 0xFFFFFFFF), &bank},
        {"an image past the table", bank_image(0x30006, 0, 0, 0, 0xFFFFFFFF), &bank},
        {"an entry one byte past the header", bank_image(0x30005, 0, 0, 0, 0xFFFFFFFF), &short_table},
        {"a texture entry without image", bank_image(0x30002, 0, 0, 0, 0xFFFFFFFF), &bank},
        {"a texture past the bank", bank_image(0x30003, 0, 0, 0, 0xFFFFFFFF), &bank},
        {"a texture without its width", stretched(0, 0x30000, 0, 0, 4, 4, 0xFFFFFFFF), &no_width},
        {"a texture without its height", stretched(0, 0x30000, 0, 0, 4, 4, 0xFFFFFFFF), &no_height},
        {"an empty cell", bank_image(0x30004, 0, 0, 0, 0xFFFFFFFF), &bank},
        {"a width that is not a number", stretched(0, 0x30000, 0, 0, nan, 4, 0xFFFFFFFF), &bank},
        {"an infinite height", stretched(0, 0x30000, 0, 0, 4, inf, 0xFFFFFFFF), &bank},
        {"a height that is not a number", stretched(0, 0x30000, 0, 0, 4, nan, 0xFFFFFFFF), &bank},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<MeshPreviewVertex, 4> quad{};
        quad[2].u = 0.25f;
        unsigned int texture = 99;
        EXPECT_FALSE(frontend_image_quad(c.image, *c.bank, quad, texture));
        EXPECT_EQ(texture, 99u);
        EXPECT_EQ(quad[2].u, 0.25f);
        EXPECT_EQ(quad[0].x, 0.0f);
    }
    // An entry before the last still fits the short header.
    std::array<MeshPreviewVertex, 4> quad{};
    unsigned int texture = 99;
    EXPECT_TRUE(frontend_image_quad(bank_image(0x30000, 0, 0, 0, 0xFFFFFFFF), short_table, quad, texture));
    EXPECT_EQ(texture, 0u);
}

}  // namespace frontend_image_bank_test

// DDS files read by the device: checks, kept and made levels, and the block
// decoding, on files written by the test writer.
#include "d3d9/pc_dds.h"
#include "support/dds_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace {

using namespace velora::platform;
using velora::test_support::dds_dxt_header;
using velora::test_support::dds_fourcc;
using velora::test_support::DdsHeader;
using velora::test_support::write_dds;
using velora::test_support::write_dds_levels;

// Builds DDS files in memory, passes them through pc_d3dx_texture_from_file and checks the success
// flag, the error text and the texture that come back. The reader tests go through read, which
// gathers those three in one value, so a test looks at ok before it trusts the texture. The
// decoding tests leave the file reader out: they call colour_block directly, or wrap one block in
// a hand-made texture with decode and look at single pixels with texel.
struct Read {
    bool ok = false;
    std::string error;
    PcDdsTexture texture;
};

// By default this asks for the full chain (levels 0) of a plain texture with mip filter 1. The
// request only borrows the file's bytes, so the vector must outlive the call; a temporary argument
// does.
Read read(const std::vector<std::uint8_t>& file, std::uint32_t levels = 0, bool cube = false,
          std::uint32_t mip_filter = 1) {
    PcTextureFileRequest request;
    request.data = file.data();
    request.size = static_cast<std::uint32_t>(file.size());
    request.levels = levels;
    request.cube = cube ? 1 : 0;
    request.mip_filter = mip_filter;
    Read r;
    r.ok = pc_d3dx_texture_from_file(request, r.texture, r.error);
    return r;
}

// Fields not set here keep DdsHeader's defaults, which the tests below rely on as an accepted
// 32-bit layout with file bytes in the order B G R A.
DdsHeader rgba_header(std::uint32_t w, std::uint32_t h, std::uint32_t mips = 1) {
    DdsHeader header;
    header.width = w;
    header.height = h;
    header.mip_count = mips;
    return header;
}

// Each header departs from an accepted one in one respect, so the text that comes back names the
// check that refused it.
TEST(DdsReader, RefusalTexts) {
    DdsHeader bad_magic = rgba_header(1, 1);
    // The DDS magic read as a little-endian word is 0x20534444; this one is wrong in its lowest
    // byte alone.
    bad_magic.magic = 0x20534443u;
    DdsHeader no_width = rgba_header(0, 4);
    DdsHeader no_height = rgba_header(4, 0);
    // Starting from a DXT1 header leaves the FourCC as the only thing to refuse.
    DdsHeader dxt2 = dds_dxt_header("DXT1", 4, 4);
    dxt2.fourcc = dds_fourcc("DXT2");
    DdsHeader bits24 = rgba_header(1, 1);
    bits24.bit_count = 24;
    // Red and blue trade places here, so both masks change; the next two headers change one mask
    // each, so that a reader comparing only some of the masks would fail.
    DdsHeader swapped = rgba_header(1, 1);
    swapped.red_mask = 0x000000FFu;
    swapped.blue_mask = 0x00FF0000u;
    DdsHeader other_green = rgba_header(1, 1);
    other_green.green_mask = 0x000000FFu;
    DdsHeader other_blue = rgba_header(1, 1);
    other_blue.blue_mask = 0x0000FF00u;
    DdsHeader cube_file = rgba_header(1, 1);
    // 0xFE00 is the cube bit 0x200 together with the six face bits 0x400 to 0x8000.
    cube_file.caps2 = 0xFE00;
    // Width times height times 4 wraps to 4 in 32-bit arithmetic, so the size has to be worked out
    // without wrapping to be seen as too large.
    DdsHeader huge = rgba_header(0xFFFFFFFFu, 0xFFFFFFFFu);
    // Rounded up this is 2^30 blocks a side, and 2^30 * 2^30 * 16 is 2^64, which wraps to 0 even
    // in 64 bits. A wrapped size of 0 would let a file with no data pass.
    DdsHeader huge_dxt = dds_dxt_header("DXT5", 0xFFFFFFFFu, 0xFFFFFFFFu);
    DdsHeader stored9 = rgba_header(256, 256, 9);

    std::vector<std::uint8_t> short_header = write_dds(rgba_header(1, 1), {});
    // Magic and header take 128 bytes together, so this file ends one byte before its header does.
    short_header.resize(127);
    std::vector<std::uint8_t> missing_skipped = write_dds_levels(stored9);
    missing_skipped.pop_back();  // the 1 x 1 level, which a request for 3 skips, is one byte short

    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        std::uint32_t levels;
        bool cube;
        const char* error;
    };
    // The 1 x 1 rows with a wrong magic, bit count or mask carry four data bytes, one full pixel,
    // so a short file cannot be the reason they are refused.
    const Case cases[] = {
        {"127 bytes", short_header, 0, false, "not a DDS file"},
        {"wrong magic", write_dds(bad_magic, {1, 2, 3, 4}), 0, false, "not a DDS file"},
        {"width 0", write_dds(no_width, {}), 0, false, "not a DDS file"},
        {"height 0", write_dds(no_height, {}), 0, false, "not a DDS file"},
        {"other FourCC", write_dds(dxt2, std::vector<std::uint8_t>(8)), 0, false, "unsupported DDS FourCC"},
        {"24 bits", write_dds(bits24, {1, 2, 3, 4}), 0, false, "unsupported DDS pixel format"},
        {"other masks", write_dds(swapped, {1, 2, 3, 4}), 0, false, "unsupported DDS pixel format"},
        {"another green mask alone", write_dds(other_green, {1, 2, 3, 4}), 0, false, "unsupported DDS pixel format"},
        {"another blue mask alone", write_dds(other_blue, {1, 2, 3, 4}), 0, false, "unsupported DDS pixel format"},
        {"cube file, plain request", write_dds_levels(cube_file), 0, false, "DDS cube flag differs from the request"},
        {"plain file, cube request", write_dds_levels(rgba_header(1, 1)), 0, true,
         "DDS cube flag differs from the request"},
        {"1 x 1 header without data", write_dds(rgba_header(1, 1), {}), 0, false, "DDS file shorter than its levels"},
        {"largest sizes, header only", write_dds(huge, {}), 0, false, "DDS file shorter than its levels"},
        {"largest DXT5 sizes, header only", write_dds(huge_dxt, {}), 0, false, "DDS file shorter than its levels"},
        {"skipped level missing", missing_skipped, 3, false, "DDS file shorter than its levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clock starts after the files are built, so only the reader's own work is timed.
        const auto start = std::chrono::steady_clock::now();
        const Read r = read(c.file, c.levels, c.cube);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
        // Refused from the header alone: nothing the sizes ask for is made.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    // A request that was never given a file gets the same text as a file too short to hold a
    // header.
    PcTextureFileRequest none;
    PcDdsTexture texture;
    std::string error;
    EXPECT_FALSE(pc_d3dx_texture_from_file(none, texture, error));
    EXPECT_EQ(error, "not a DDS file");
}

// The number of levels kept is the request cut to the full chain, where 0 and 0xFFFFFFFF both ask
// for the whole of it. All files here store every level that is kept, so none has to be made.
TEST(DdsReader, ChainLengthsAndKeptLevels) {
    struct Case {
        const char* what;
        std::uint32_t width, height, stored, requested;
        std::uint32_t kept;
    };
    // The longer side sets the chain: 5 x 1 goes 5, 2, 1 and has 3 levels, and 1 x 256 has 9. A
    // request for 12 is cut to 9, a request for 3 drops the six smallest, and a stored count of 0
    // is read as one level.
    const Case cases[] = {
        {"256 x 256, all stored, full chain", 256, 256, 9, 0, 9},
        {"5 x 1", 5, 1, 3, 0, 3},
        {"1 x 1", 1, 1, 1, 0, 1},
        {"1 x 256", 1, 256, 9, 0xFFFFFFFFu, 9},
        {"12 asked of 9", 256, 256, 9, 12, 9},
        {"3 asked of 9 stored", 256, 256, 9, 3, 3},
        {"mip count 0 stores one level", 4, 4, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = read(write_dds_levels(rgba_header(c.width, c.height, c.stored)), c.requested);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.texture.level_count, c.kept);
        ASSERT_EQ(r.texture.faces.size(), 1u);
        ASSERT_EQ(r.texture.faces[0].size(), c.kept);
        // Each side halves rounding down and stops at 1 by itself, so 1 x 256 stays one texel wide
        // while its height runs down to 1.
        std::uint32_t w = c.width, h = c.height;
        for (const auto& level : r.texture.faces[0]) {
            EXPECT_EQ(level.width, w);
            EXPECT_EQ(level.height, h);
            EXPECT_EQ(level.bytes.size(), std::uint64_t{w} * h * 4);
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
        }
    }
    // Kept levels come from their own place in the file: level 1 of a
    // 4 x 4 file starts after level 0's 64 bytes.
    const Read r = read(write_dds_levels(rgba_header(4, 4, 3), 0), 2);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.texture.faces[0].size(), 2u);
    EXPECT_EQ(r.texture.faces[0][1].bytes[0], 66);  // file bytes 64..67 are B G R A = 64 65 66 67
    // The output order is R G B A, so the blue of file byte 64 lands in the third place.
    EXPECT_EQ(r.texture.faces[0][1].bytes[2], 64);
}

// The file's 0x11 0x22 0x33 0x44 is B G R A and comes out with red first. The fourth byte counts
// as alpha only when the alpha flag is set and the mask is the top byte; otherwise the pixel is
// opaque and the file is still accepted.
TEST(DdsReader, UncompressedChannelsAndAlpha) {
    struct Case {
        const char* what;
        std::uint32_t flags, alpha_mask;
        std::uint8_t alpha;
    };
    const Case cases[] = {
        {"no alpha flag", 0, 0xFF000000u, 255},
        {"alpha flag and mask", 1, 0xFF000000u, 0x44},
        {"alpha flag, other mask", 1, 0x0F000000u, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DdsHeader h = rgba_header(1, 1);
        h.flags = c.flags;
        h.alpha_mask = c.alpha_mask;
        const Read r = read(write_dds(h, {0x11, 0x22, 0x33, 0x44}));
        ASSERT_TRUE(r.ok) << r.error;
        // Format 3 is plain RGBA, four bytes a pixel.
        EXPECT_EQ(r.texture.format, 3u);
        EXPECT_EQ(r.texture.faces[0][0].bytes, (std::vector<std::uint8_t>{0x33, 0x22, 0x11, c.alpha}));
    }
}

TEST(DdsReader, CubeFacesInFileOrder) {
    // The levels of 4, 2 and 1 texels a side take one 8-byte block each, since a block is the
    // smallest unit stored.
    DdsHeader h = dds_dxt_header("DXT1", 4, 4, 3);
    h.caps2 = 0xFE00;
    const Read r = read(write_dds_levels(h), 0, true);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.texture.cube);
    ASSERT_EQ(r.texture.faces.size(), 6u);
    // Three 8-byte levels a face: face f starts at byte 24 f of the data.
    for (std::size_t f = 0; f < 6; ++f) {
        ASSERT_EQ(r.texture.faces[f].size(), 3u);
        EXPECT_EQ(r.texture.faces[f][0].bytes[0], static_cast<std::uint8_t>(24 * f));
    }
    // Six faces and three levels make face 6 and level 3 the first ones past the end. A wrong
    // index throws, unlike a level with too few bytes, which decodes to an empty vector.
    EXPECT_THROW(pc_dds_rgba(r.texture, 6, 0), std::out_of_range);
    EXPECT_THROW(pc_dds_rgba(r.texture, 0, 3), std::out_of_range);
}

// The files store one level and the request asks for the full chain, so the reader has to make the
// rest. The level is made for filter 1 too.
TEST(DdsReader, MissingLevelsMadeByTheMipFilter) {
    // A 2 x 1 level whose pixels have red 0 and 255 (file bytes B G R A).
    const std::vector<std::uint8_t> pixels = {0, 0, 0, 255, 0, 0, 255, 255};
    struct Case {
        const char* what;
        std::uint32_t filter;
        std::uint8_t red;
    };
    // The box rounds to nearest: (0 + 255) / 2 is 127.5 and gives 128. Only the low byte picks the
    // filter, so 0x102 acts as 2, and 0x100 leaves 0, which is a box.
    const Case cases[] = {{"none", 1, 0}, {"point", 2, 0}, {"box", 3, 128}, {"0x102: only the low byte counts", 0x102, 0}, {"0x100 is a box", 0x100, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = read(write_dds(rgba_header(2, 1), pixels), 0, false, c.filter);
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.texture.faces[0].size(), 2u);
        const auto& made = r.texture.faces[0][1];
        EXPECT_EQ(made.width, 1u);
        EXPECT_EQ(made.height, 1u);
        EXPECT_EQ(made.bytes[0], c.red);
        EXPECT_EQ(made.bytes[3], 255);
    }
    // A level one texel wide: the box averages down its own column only
    // (red 0, 0, 255, 255 gives 0 and 255).
    const std::vector<std::uint8_t> column = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    const Read r = read(write_dds(rgba_header(1, 4), column), 0, false, 3);
    ASSERT_TRUE(r.ok) << r.error;
    // Heights 4, 2 and 1 give three levels; level 1 is 1 x 2, with its two red values at bytes 0
    // and 4. Averaging the wrong pair of rows, 1 and 2, would give 128.
    ASSERT_EQ(r.texture.faces[0].size(), 3u);
    const auto& made = r.texture.faces[0][1];
    ASSERT_EQ(made.bytes.size(), 8u);
    EXPECT_EQ(made.bytes[0], 0);
    EXPECT_EQ(made.bytes[4], 255);
}

// Levels are made from pixels, not from blocks, so a compressed file that lacks some comes back as
// RGBA in all its levels, the stored one included.
TEST(DdsReader, CompressedFileWithFewerLevelsBecomesRgba) {
    // One stored DXT1 level of 8 x 8 (four blocks) and a full chain asked.
    std::vector<std::uint8_t> blocks;
    for (int b = 0; b < 4; ++b) {
        // Both colours are 0xF800, which selects three-colour mode, but index 0 is the first
        // colour in either mode.
        const std::uint8_t block[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};  // pure red, index 0
        blocks.insert(blocks.end(), block, block + 8);
    }
    const Read r = read(write_dds(dds_dxt_header("DXT1", 8, 8), blocks), 0, false, 2);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.texture.format, 3u);
    ASSERT_EQ(r.texture.faces[0].size(), 4u);
    const std::uint32_t sizes[4] = {8, 4, 2, 1};
    for (int l = 0; l < 4; ++l) {
        const auto& level = r.texture.faces[0][l];
        EXPECT_EQ(level.width, sizes[l]);
        ASSERT_EQ(level.bytes.size(), std::size_t{sizes[l]} * sizes[l] * 4);
        // The image is one flat red, so every level must start with the same pixel, whatever the
        // filter picks.
        EXPECT_EQ((std::vector<std::uint8_t>(level.bytes.begin(), level.bytes.begin() + 4)),
                  (std::vector<std::uint8_t>{255, 0, 0, 255}));
    }
}

// One block of the given format, decoded through a one-level texture.
std::vector<std::uint8_t> decode(std::uint32_t format, std::vector<std::uint8_t> block, std::uint32_t w = 4,
                                 std::uint32_t h = 4) {
    // The format numbers used here are 0 for DXT1, 1 for DXT3 and 2 for DXT5. Nothing checks the
    // block's length, which lets a test hand over too few bytes on purpose.
    PcDdsTexture t;
    t.format = format;
    t.width = w;
    t.height = h;
    t.level_count = 1;
    t.faces = {{{w, h, std::move(block)}}};
    return pc_dds_rgba(t, 0, 0);
}

// Pixel i counts along the rows from the top left. The range is not checked, so the caller must
// know that the image holds more than i pixels.
std::vector<std::uint8_t> texel(const std::vector<std::uint8_t>& rgba, std::size_t i) {
    return {rgba.begin() + 4 * i, rgba.begin() + 4 * i + 4};
}

TEST(DdsDecode, ColourBlocks) {
    using Texel = std::vector<std::uint8_t>;
    // A block is two little-endian 5:6:5 colours, c0 and c1, then four index bytes, one a row,
    // with two bits a texel from the lowest up. With c0 above c1, indices 2 and 3 are thirds: red
    // 255 and 0 give 170 and 85. Otherwise index 2 is the half, 255 / 2 cut to 127, and index 3 is
    // transparent black. In the last row 0x8410 holds 16, 32, 16, which widen to 132, 130, 132.
    struct Case {
        const char* what;
        // False forces the thirds whatever the order of the colours, as DXT3 and DXT5 need.
        bool three_allowed;
        std::uint8_t block[8];
        Texel t0, t1, t2, t3;  // texels with indices 0, 1, 2, 3
    };
    // Texel k takes index k for k < 4.
    const Case cases[] = {
        {"four colours: red over blue", true, {0x00, 0xF8, 0x1F, 0x00, 0b11'10'01'00, 0, 0, 0},
         {255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}},
        {"equal colours: three-colour mode", true, {0x1F, 0x00, 0x1F, 0x00, 0b11'10'01'00, 0, 0, 0},
         {0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 0, 0}},
        {"c0 below c1: three-colour mode", true, {0x00, 0x00, 0xFF, 0xFF, 0b11'10'01'00, 0, 0, 0},
         {0, 0, 0, 255}, {255, 255, 255, 255}, {127, 127, 127, 255}, {0, 0, 0, 0}},
        {"c0 below c1, three colours not allowed", false, {0x00, 0x00, 0xFF, 0xFF, 0b11'10'01'00, 0, 0, 0},
         {0, 0, 0, 255}, {255, 255, 255, 255}, {85, 85, 85, 255}, {170, 170, 170, 255}},
        {"channels widen by their top bits", true, {0x10, 0x84, 0, 0, 0, 0, 0, 0},
         {132, 130, 132, 255}, {132, 130, 132, 255}, {132, 130, 132, 255}, {132, 130, 132, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A block always decodes to 4 x 4 texels of four bytes.
        std::uint8_t out[64];
        colour_block(c.block, c.three_allowed, out);
        const std::vector<std::uint8_t> rgba(out, out + 64);
        EXPECT_EQ(texel(rgba, 0), c.t0);
        EXPECT_EQ(texel(rgba, 1), c.t1);
        EXPECT_EQ(texel(rgba, 2), c.t2);
        EXPECT_EQ(texel(rgba, 3), c.t3);
    }
}

TEST(DdsDecode, AlphaBlocks) {
    // Colour block: white, four-colour mode always for DXT3 and DXT5 even
    // when c0 <= c1, so index 3 stays opaque-coloured.
    const std::uint8_t colour[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0};  // texels 0..3 index 3
    struct Case {
        const char* what;
        std::uint32_t format;
        std::uint8_t alpha[8];
        // DXT3 stores the low nibble first: 0x1F gives 15 * 17 = 255, then 17. DXT5 with 0 and 255
        // has fifths, and indices 6 and 7 are fixed at 0 and 255: index 2 is 255 / 5 = 51. With
        // 210 and 0 it has sevenths: index 6 is 2 * 210 / 7 = 60.
        std::uint8_t expected[4];  // alpha of texels 0..3
    };
    // DXT5 indices for texels 0..3: 6, 7, 2, 5 -> bits 110 111 010 101.
    const std::uint32_t bits = 6 | 7 << 3 | 2 << 6 | 5 << 9;
    // The three-bit indices are packed from the lowest bit up, so the bits make 0xABE, and texel 2
    // has bits in both bytes.
    const auto b0 = static_cast<std::uint8_t>(bits), b1 = static_cast<std::uint8_t>(bits >> 8);
    const Case cases[] = {
        {"DXT3 nibbles times 17", 1, {0x1F, 0x8A, 0, 0, 0, 0, 0, 0}, {255, 17, 170, 136}},
        {"DXT5 six-value table", 2, {0, 255, b0, b1, 0, 0, 0, 0}, {0, 255, 51, 204}},
        {"DXT5 eight-value table", 2, {210, 0, b0, b1, 0, 0, 0, 0}, {60, 30, 180, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> block(c.alpha, c.alpha + 8);
        // The alpha half comes first in a 16-byte block and the colour half follows it.
        block.insert(block.end(), colour, colour + 8);
        const auto rgba = decode(c.format, block);
        for (int t = 0; t < 4; ++t) {
            EXPECT_EQ(rgba[4 * t + 3], c.expected[t]) << t;
            // Three-colour mode would turn index 3 black, so a red of 255 shows that the
            // four-colour table was used.
            EXPECT_EQ(rgba[4 * t], 255) << t;
        }
    }
}

TEST(DdsDecode, SmallLevelsWriteOnlyTheirTexels) {
    // A 2 x 2 DXT1 level is one block; only its top-left 2 x 2 texels land.
    const std::uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0b01'00'01'00, 0b01'00'01'00, 0xFF, 0xFF};
    const auto rgba = decode(0, {block, block + 8}, 2, 2);
    ASSERT_EQ(rgba.size(), 16u);
    EXPECT_EQ(texel(rgba, 0), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(texel(rgba, 1), (std::vector<std::uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(texel(rgba, 2), (std::vector<std::uint8_t>{255, 0, 0, 255}));  // texel 4 of the block
    EXPECT_EQ(texel(rgba, 3), (std::vector<std::uint8_t>{0, 0, 255, 255}));
    // A level with fewer bytes than its blocks decodes to nothing.
    EXPECT_TRUE(decode(0, {block, block + 8}, 5, 4).empty());
    // A DXT5 block takes 16 bytes and only 8 are given.
    EXPECT_TRUE(decode(2, {block, block + 8}).empty());
}

}  // namespace

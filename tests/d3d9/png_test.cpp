// The snapshot writer: exact bytes of a small file, the stored-block split,
// and a round trip through zlib's own inflate with both checksums verified.
#include "d3d9/pc_png.h"
#include "d3d9/pc_soft_device.h"
#include "support/synthetic_install.h"
#include "support/text_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <cstring>
#include <numeric>

namespace {

using namespace velora::platform;
using velora::test_support::TempDir;

// PNG numbers are big-endian. Bytes are widened before the shift, since a byte of 0x80 or more,
// promoted to int, would reach the sign bit at 24.
std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The length and CRC are not kept: chunks_of checks them while it walks the file.
struct Chunk {
    std::string type;
    std::vector<std::uint8_t> data;
};

// Splits a file into chunks, checking the signature and every chunk's CRC
// against zlib's crc32.
std::vector<Chunk> chunks_of(const std::vector<std::uint8_t>& file) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<Chunk> out;
    EXPECT_GE(file.size(), 8u);
    EXPECT_EQ(std::memcmp(file.data(), signature, 8), 0);
    std::size_t at = 8;
    // A chunk costs 12 bytes beyond its data: length, type and CRC of four each. An IEND without
    // data is exactly 12, so the bound still admits it.
    while (at + 12 <= file.size()) {
        const std::uint32_t length = be32(&file[at]);
        // A length that runs past the end stops the walk before anything is read there; at then
        // falls short of the file size and the check after the loop reports it.
        if (at + 12 + length > file.size()) break;
        const std::uint8_t* typed = &file[at + 4];
        const std::uint32_t crc = be32(typed + 4 + length);
        // The CRC covers the type and the data but not the length field, hence 4 + length from the
        // type onwards.
        EXPECT_EQ(crc, static_cast<std::uint32_t>(::crc32(0, typed, 4 + length)));
        out.push_back({std::string(reinterpret_cast<const char*>(typed), 4),
                       std::vector<std::uint8_t>(typed + 4, typed + 4 + length)});
        at += 12 + length;
    }
    EXPECT_EQ(at, file.size());
    return out;
}

// zlib's inflate, which verifies the Adler-32 at the end of the stream.
std::vector<std::uint8_t> inflated(const std::vector<std::uint8_t>& z, std::size_t expected) {
    // The 16 spare bytes let a stream that is slightly too long still inflate, so the caller sees
    // the wrong size or content; they also keep the buffer non-empty when 0 bytes are expected.
    std::vector<std::uint8_t> out(expected + 16);
    uLongf size = static_cast<uLongf>(out.size());
    EXPECT_EQ(::uncompress(out.data(), &size, z.data(), static_cast<uLong>(z.size())), Z_OK);
    out.resize(size);
    return out;
}

TEST(Png, OnePixelFileBytes) {
    const std::uint8_t pixel[4] = {10, 20, 30, 40};
    const auto file = png_file_bytes(pixel, 4, 1, 1);
    ASSERT_TRUE(file);
    const auto chunks = chunks_of(*file);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    // Width 1 and height 1, then 8 bits a channel, colour type 6 (RGBA), and 0 for compression,
    // filter and interlace.
    EXPECT_EQ(chunks[0].data, (std::vector<std::uint8_t>{0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0}));
    EXPECT_EQ(chunks[1].type, "IDAT");
    // One row: filter byte 0, then 10, 20, 30. The pixel's alpha of 40 is not carried over; the
    // file has 255.
    const std::vector<std::uint8_t> raw = {0x00, 0x0A, 0x14, 0x1E, 0xFF};
    // Two bytes of zlib header, then a final stored block: flag 1, length 5 and its complement
    // 0xFFFA, both low byte first.
    std::vector<std::uint8_t> idat = {0x78, 0x01, 0x01, 0x05, 0x00, 0xFA, 0xFF};
    idat.insert(idat.end(), raw.begin(), raw.end());
    const std::uint32_t adler = static_cast<std::uint32_t>(::adler32(1, raw.data(), 5));
    // Unlike the block lengths, the Adler-32 that ends the stream goes out high byte first.
    for (int s = 24; s >= 0; s -= 8) idat.push_back(static_cast<std::uint8_t>(adler >> s));
    EXPECT_EQ(chunks[1].data, idat);
    EXPECT_EQ(chunks[2].type, "IEND");
    EXPECT_TRUE(chunks[2].data.empty());
}

// The block layout of a stored stream: (BFINAL, length) for each block.
std::vector<std::pair<int, std::size_t>> blocks_of(const std::vector<std::uint8_t>& z) {
    std::vector<std::pair<int, std::size_t>> out;
    std::size_t at = 2;
    while (at + 5 <= z.size()) {
        const std::size_t n = z[at + 1] | (z[at + 2] << 8);
        const std::size_t complement = z[at + 3] | (z[at + 4] << 8);
        EXPECT_EQ(n ^ 0xFFFF, complement);
        // The whole header byte is kept, not just its lowest bit: for a stored block the type bits
        // are 0, so any value but 0 or 1 shows up as a mismatch.
        out.push_back({z[at], n});
        at += 5 + n;
        // Without this stop the checksum after the last block could be taken for another block
        // header.
        if (out.back().first == 1) break;
    }
    // After the final block exactly the four Adler-32 bytes must remain.
    EXPECT_EQ(at + 4, z.size());
    return out;
}

TEST(Png, StoredBlocksSplitAtTheLimitAndInflateBack) {
    using Blocks = std::vector<std::pair<int, std::size_t>>;
    // A stored block's length has 16 bits, so 65,535 is the most it holds and one byte more needs
    // a second block. Empty input still gives one final block of length 0.
    const struct {
        std::size_t size;
        Blocks blocks;
    } cases[] = {
        {0, {{1, 0}}},
        {1, {{1, 1}}},
        {65535, {{1, 65535}}},
        {65536, {{0, 65535}, {1, 1}}},
        {2 * 65535 + 7, {{0, 65535}, {0, 65535}, {1, 7}}},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> raw(c.size);
        // i * 7 alone repeats every 256 bytes; adding i >> 8 shifts each page, so byte 0 is 0 and
        // byte 256 is 1. Data moved by a whole page is thus noticed.
        for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
        const auto z = zlib_stored(raw.data(), raw.size());
        ASSERT_GE(z.size(), 2u);
        EXPECT_EQ(z[0], 0x78);
        EXPECT_EQ(z[1], 0x01);
        EXPECT_EQ(blocks_of(z), c.blocks) << c.size;
        EXPECT_EQ(inflated(z, c.size), raw) << c.size;
        EXPECT_EQ(png_adler32(raw.data(), raw.size()), static_cast<std::uint32_t>(::adler32(1, raw.data(), raw.size())));
        EXPECT_EQ(png_crc32(raw.data(), raw.size()), static_cast<std::uint32_t>(::crc32(0, raw.data(), raw.size())));
    }
}

// An image whose raw rows come to exactly 65,535 bytes (255 rows of 64
// pixels) and one a row larger: the rows come back from inflate as written.
TEST(Png, ImageRowsInflateBack) {
    // A row of 64 pixels is 1 + 256 = 257 bytes: 255 rows make 65,535 and fit one block, while the
    // 256th row spills into a second.
    const struct {
        std::uint32_t width, height;
        std::size_t blocks;
    } cases[] = {{64, 255, 1}, {64, 256, 2}, {3, 2, 1}};
    for (const auto& c : cases) {
        std::vector<std::uint8_t> rgba(std::size_t{c.width} * c.height * 4);
        // The values wrap after 255, so the source alphas differ from pixel to pixel and the check
        // for 255 below shows that they are replaced.
        std::iota(rgba.begin(), rgba.end(), std::uint8_t{0});
        const auto file = png_file_bytes(rgba.data(), rgba.size(), c.width, c.height);
        ASSERT_TRUE(file);
        const auto chunks = chunks_of(*file);
        ASSERT_EQ(chunks.size(), 3u);
        EXPECT_EQ(be32(&chunks[0].data[0]), c.width);
        EXPECT_EQ(be32(&chunks[0].data[4]), c.height);
        const std::size_t row = 1 + 4 * std::size_t{c.width};
        EXPECT_EQ(blocks_of(chunks[1].data).size(), c.blocks);
        const auto raw = inflated(chunks[1].data, row * c.height);
        ASSERT_EQ(raw.size(), row * c.height);
        for (std::uint32_t y = 0; y < c.height; ++y) {
            // Each row begins with filter type 0, so the bytes after it are the plain colours and
            // compare directly.
            ASSERT_EQ(raw[y * row], 0) << y;
            for (std::uint32_t x = 0; x < c.width; ++x) {
                const std::uint8_t* in = &rgba[(std::size_t{y} * c.width + x) * 4];
                const std::uint8_t* out = &raw[y * row + 1 + x * 4];
                ASSERT_EQ(out[0], in[0]);
                ASSERT_EQ(out[1], in[1]);
                ASSERT_EQ(out[2], in[2]);
                ASSERT_EQ(out[3], 255);
            }
        }
    }
}

TEST(Png, ShortBufferIsRefusedAndWritesNothing) {
    TempDir dir;
    // 63 bytes, one short of the 64 that 4 x 4 pixels need, but more than the 48 for 4 x 3: a
    // buffer larger than the image is accepted.
    const std::vector<std::uint8_t> rgba(4 * 4 * 4 - 1, 9);
    const struct {
        std::uint32_t width, height;
        std::size_t size;
        bool written;
    } cases[] = {
        {4, 4, rgba.size(), false},
        {4, 4, rgba.size() + 1, true},
        {4, 3, rgba.size(), true},
        {0x40000000u, 0x40000000u, rgba.size(), false},  // a product that would wrap
    };
    // The accepted 4 x 4 case is told of 64 bytes, so they must really be there. The short cases
    // pass the same pointer with a smaller size.
    std::vector<std::uint8_t> padded(rgba);
    padded.push_back(9);
    for (const auto& c : cases) {
        const std::string path = dir.file("shot.png");
        // The cases share one path; a file left by an earlier case would make a refusal look like
        // a write.
        std::remove(path.c_str());
        EXPECT_EQ(write_png(path, padded.data(), c.size, c.width, c.height), c.written) << c.width << "x" << c.height;
        EXPECT_EQ(!velora::test_support::slurp(path).empty(), c.written);
    }
    // The buffer is long enough here, so the refusal comes from the missing parent directory.
    EXPECT_FALSE(write_png(dir.file("missing/shot.png"), padded.data(), padded.size(), 4, 4));
}

// Pixels are read only through a buffer: none given is refused as a short
// one is.
TEST(Png, NoPixelsGivenIsRefused) {
    const std::vector<std::uint8_t> rgba(2 * 2 * 4, 9);
    // The same size and dimensions succeed with a real pointer, so the null alone causes the
    // refusal below.
    EXPECT_TRUE(png_file_bytes(rgba.data(), rgba.size(), 2, 2).has_value());
    EXPECT_FALSE(png_file_bytes(nullptr, rgba.size(), 2, 2).has_value());
}

// A name taken by a directory cannot be replaced: the write answers false
// and leaves neither its temporary file nor a change in the directory.
TEST(Png, ANameTakenByADirectoryIsNotReplaced) {
    TempDir dir;
    const std::vector<std::uint8_t> rgba(4, 7);
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "taken by a directory" : "free");
        const std::string path = dir.file(taken ? "taken.png" : "free.png");
        if (taken) {
            // Creates both levels, so the directory in the way is not empty and its content can be
            // checked afterwards.
            std::filesystem::create_directories(path + "/inside");
        }
        EXPECT_EQ(write_png(path, rgba.data(), rgba.size(), 1, 1), !taken);
        EXPECT_EQ(std::filesystem::is_directory(path), taken);
        if (taken) {
            EXPECT_TRUE(std::filesystem::is_directory(path + "/inside"));
        }
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    }
}

// A write that fails (the file size limit reached) answers false, leaves
// no temporary file and keeps the file it would have replaced.
TEST(Png, AFailedWriteKeepsTheOldFile) {
    TempDir dir;
    const std::string path = dir.file("shot.png");
    const std::vector<std::uint8_t> small(4, 7);
    // Written before the limit is lowered; a 1 x 1 file takes 73 bytes.
    ASSERT_TRUE(write_png(path, small.data(), small.size(), 1, 1));
    const std::string before = velora::test_support::slurp(path);
    for (const std::uint32_t side : {8u, 128u}) {  // within and beyond the stream's buffer
        SCOPED_TRACE(side);
        const std::vector<std::uint8_t> big(std::size_t{side} * side * 4, 9);
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit low = old;
        // Even the 8 x 8 image has 8 * 33 = 264 raw bytes, well over 100. Only the soft limit is
        // lowered, so it can be raised again without privileges.
        low.rlim_cur = 100;
        // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error that
        // write_png can report.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
        const bool written = write_png(path, big.data(), big.size(), side, side);
        // The limit holds for the whole process, so it is lifted before the checks, whose output
        // may itself go to a file.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
        EXPECT_FALSE(written);
        EXPECT_EQ(velora::test_support::slurp(path), before);
        EXPECT_TRUE(velora::test_support::slurp(path + ".tmp").empty());
    }
}

TEST(Png, DeviceWritesItsColourTarget) {
    TempDir dir;
    PcSoftD3D9Device d(3, 2);
    d.clear(0xFF102030u, 1.0f);
    const std::string path = dir.file("device.png");
    ASSERT_TRUE(d.write_png(path));
    const std::string text = velora::test_support::slurp(path);
    const std::vector<std::uint8_t> file(text.begin(), text.end());
    // Built from the device's own buffer, this shows only that the two writers agree; the pixel
    // check at the end ties the bytes to the clear colour.
    const auto expected = png_file_bytes(d.colour_buffer().data(), d.colour_buffer().size(), 3, 2);
    ASSERT_TRUE(expected);
    EXPECT_EQ(file, *expected);
    const auto chunks = chunks_of(file);
    ASSERT_EQ(chunks.size(), 3u);
    // Two rows of 1 + 3 * 4 = 13 bytes.
    const auto raw = inflated(chunks[1].data, 2 * 13);
    ASSERT_EQ(raw.size(), 26u);
    // The clear colour is given as ARGB, 0xFF102030; the file must hold red 0x10 first and alpha
    // last, after the row's filter byte.
    EXPECT_EQ((std::vector<std::uint8_t>(raw.begin(), raw.begin() + 5)),
              (std::vector<std::uint8_t>{0, 0x10, 0x20, 0x30, 255}));
}

}  // namespace

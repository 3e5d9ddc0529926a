// Acceptance, the image layout, the call filter and whole synthetic files.
#include <gtest/gtest.h>

#include <cstring>

#include "bridge/bytes.h"
#include "install/pecompact.h"
#include "support/lzma_encoder.h"

namespace {

namespace pc = velora_pecompact;
using velora::test_support::build_packed_file;
using velora::test_support::valid_loader_metadata;
using Buffer = std::vector<std::uint8_t>;

std::uint32_t le32(const Buffer& b, std::size_t at) { return velora::driving::Bytes::load32(b.data() + at); }

void put(Buffer& b, std::size_t at, const char* text) { std::memcpy(b.data() + at, text, std::strlen(text)); }

std::string text_at(const Buffer& b, std::size_t at, std::size_t n) {
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
}

TEST(PecompactFilter, Cases) {
    struct Case {
        const char* name;
        Buffer code;
        std::size_t count;
        Buffer expected;
    };
    const Case cases[] = {
        {"call: value less its position", {0x90, 0xE8, 0x2C, 0x00, 0x10, 0x05}, 6, {0x90, 0xE8, 0x04, 0x10, 0x00, 0x00}},
        {"jump", {0xE9, 0x62, 0x12, 0x34, 0x56}, 5, {0xE9, 0x56, 0x34, 0x12, 0x00}},
        {"value below the position wraps",
         {0, 0, 0, 0xE8, 0x2C, 0x00, 0x00, 0x01},
         8,
         {0, 0, 0, 0xE8, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"markers belong to their opcode", {0xE8, 0x62, 1, 2, 3, 0xE9, 0x2C, 1, 2, 3}, 10,
         {0xE8, 0x62, 1, 2, 3, 0xE9, 0x2C, 1, 2, 3}},
        // An unmarked opcode still skips its four operand bytes, so the marked
        // pair inside them stays.
        {"unmarked opcode skips its operand", {0xE8, 0x00, 0xE8, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x00}, 9,
         {0xE8, 0x00, 0xE8, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"after the skip, the next opcode counts",
         {0xE8, 0x00, 0, 0, 0, 0xE8, 0x2C, 0x00, 0x00, 0x07},
         10,
         {0xE8, 0x00, 0, 0, 0, 0xE8, 0x02, 0x00, 0x00, 0x00}},
        {"position at the count is not looked at", {0, 0, 0xE8, 0x2C, 0, 0, 9}, 2, {0, 0, 0xE8, 0x2C, 0, 0, 9}},
        {"last position before the count is", {0, 0xE8, 0x2C, 0, 0, 9}, 2, {0, 0xE8, 0x08, 0, 0, 0}},
        {"operand past the buffer stays", {0, 0, 0xE8, 0x2C, 0, 9}, 6, {0, 0, 0xE8, 0x2C, 0, 9}},
    };
    for (const Case& c : cases) {
        Buffer code = c.code;
        pc::call_filter(code.data(), code.size(), c.count);
        EXPECT_EQ(code, c.expected) << c.name;
    }
}

TEST(PecompactImage, LayoutOfTheBlocks) {
    Buffer unpacked(pc::kUnpackedSize, 0);
    const auto stream = [](std::size_t image_offset) { return image_offset - pc::kStreamBase; };
    put(unpacked, 0, "CODE");
    put(unpacked, stream(pc::kLowerBlockFrom) - 4, "cend");
    put(unpacked, stream(pc::kLowerBlockFrom), "LOWR");
    put(unpacked, stream(pc::kLowerBlockFrom) + 0x400, "lmid");
    put(unpacked, stream(pc::kUpperBlockFrom) - 4, "lend");
    put(unpacked, stream(pc::kUpperBlockFrom), "UPPR");
    put(unpacked, pc::kUnpackedSize - 4, "uend");
    Buffer tail(pc::kTailSize);
    for (std::size_t i = 0; i < tail.size(); ++i) tail[i] = static_cast<std::uint8_t>(i % 251 + 1);

    const Buffer image = pc::build_image(unpacked.data(), tail.data());
    ASSERT_EQ(image.size(), pc::kImageSize);
    EXPECT_EQ(text_at(image, 0x1000, 4), "CODE");
    EXPECT_EQ(text_at(image, pc::kLowerBlockFrom - 4, 4), "cend");
    EXPECT_EQ(text_at(image, pc::kLowerBlockTo, 4), "LOWR");
    EXPECT_EQ(text_at(image, pc::kLowerBlockTo + 0x400, 4), "lmid");
    EXPECT_EQ(text_at(image, pc::kLowerBlockTo + pc::kLowerBlockSize - 4, 4), "lend");
    EXPECT_EQ(text_at(image, pc::kUpperBlockTo, 4), "UPPR");
    EXPECT_EQ(text_at(image, pc::kUpperBlockTo + pc::kUpperBlockSize - 4, 4), "uend");
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), image.begin() + pc::kTailBase));
    // The old places and the gaps are zero: only the markers above are set.
    std::size_t nonzero = 0;
    for (std::size_t i = 0; i < pc::kTailBase; ++i) nonzero += image[i] != 0;
    EXPECT_EQ(nonzero, 7u * 4);
}

TEST(PecompactAccept, SizeAndIdentity) {
    Buffer file(pc::kPackedSize, 0x5A);
    const std::uint64_t identity = pc::fnv1a64(file.data(), file.size());
    EXPECT_NO_THROW(pc::check_accepted(file.data(), file.size(), identity));
    Buffer longer = file;
    longer.push_back(0x5A);
    Buffer changed = file;
    changed[pc::kPackedSize / 2] ^= 1;
    struct Case {
        const char* name;
        const std::uint8_t* data;
        std::size_t size;
        std::optional<std::uint64_t> accepted;
    };
    const Case cases[] = {
        {"no data", nullptr, pc::kPackedSize, identity},
        {"one byte short", file.data(), file.size() - 1, identity},
        {"one byte long", longer.data(), longer.size(), identity},
        {"one byte changed", changed.data(), changed.size(), identity},
        {"no identity known", file.data(), file.size(), std::nullopt},
    };
    for (const Case& c : cases) {
        Buffer out = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(pc::decompress(c.data, c.size, out, &error, c.accepted)) << c.name;
        EXPECT_EQ(error, "unsupported file: expected the 962560-byte Steam PECompact build") << c.name;
        EXPECT_EQ(out, (Buffer{1, 2, 3})) << c.name;
    }
    // As shipped, no identity is known and every file is refused.
    EXPECT_FALSE(pc::supported_fnv1a64().has_value());
    Buffer out;
    EXPECT_FALSE(pc::decompress(file.data(), file.size(), out, nullptr));
    EXPECT_TRUE(out.empty());
}

TEST(PecompactAccept, FnvOfKnownInputs) {
    // The published FNV-1a-64 values of "" and "a".
    EXPECT_EQ(pc::fnv1a64(nullptr, 0), 0xcbf29ce484222325ull);
    const std::uint8_t a = 'a';
    EXPECT_EQ(pc::fnv1a64(&a, 1), 0xaf63dc4c8601ec8cull);
}

// A whole synthetic packed file: every stage in order.
class PecompactFile : public ::testing::Test {
protected:
    static Buffer unpacked_stream() {
        Buffer unpacked(pc::kUnpackedSize, 0);
        const std::uint8_t call[] = {0xE8, 0x2C, 0x12, 0x34, 0x56};
        const std::uint8_t jump[] = {0xE9, 0x62, 0x00, 0x00, 0x10};
        std::memcpy(unpacked.data() + 0x100, call, 5);
        std::memcpy(unpacked.data() + 0x200, jump, 5);
        put(unpacked, pc::kLowerBlockFrom - pc::kStreamBase, "IMPORTS");
        put(unpacked, pc::kLowerBlockFrom - pc::kStreamBase + 0x400, "data");
        put(unpacked, pc::kUpperBlockFrom - pc::kStreamBase, "UPPER");
        return unpacked;
    }
    static Buffer tail() {
        Buffer t(pc::kTailSize);
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<std::uint8_t>(i * 13 + 1);
        return t;
    }
};

TEST_F(PecompactFile, UnpacksToTheImage) {
    const Buffer file = build_packed_file(unpacked_stream(), valid_loader_metadata(), tail());
    ASSERT_EQ(file.size(), pc::kPackedSize);
    Buffer image;
    std::string error = "stale";
    ASSERT_TRUE(pc::decompress(file.data(), file.size(), image, &error, pc::fnv1a64(file.data(), file.size())))
        << error;
    EXPECT_EQ(error, "");
    ASSERT_EQ(image.size(), pc::kImageSize);
    EXPECT_EQ(le32(image, 0x1101), 0x123456u - 0x100);
    EXPECT_EQ(le32(image, 0x1201), 0x10u - 0x200);
    EXPECT_EQ(text_at(image, pc::kLowerBlockTo + 0x400, 4), "data");
    EXPECT_EQ(text_at(image, pc::kUpperBlockTo, 5), "UPPER");
    // The import area is cleared although the stream had bytes there.
    for (std::size_t i = 0; i < pc::kImportAreaSize; ++i) ASSERT_EQ(image[pc::kImportArea + i], 0) << i;
    // The tail block comes from the file as stored, the loader's own bytes included.
    EXPECT_TRUE(std::equal(file.begin() + pc::kTailOffset, file.end(), image.begin() + pc::kTailBase));
}

TEST_F(PecompactFile, StageFailuresReachTheCaller) {
    Buffer metadata = valid_loader_metadata();
    metadata[pc::kLoaderCountField] = 7;
    const Buffer bad_metadata = build_packed_file(unpacked_stream(), metadata, tail());
    Buffer bad_header = build_packed_file(unpacked_stream(), valid_loader_metadata(), tail());
    bad_header[pc::kMovedHeaderOffset + 4] = 0x5D;  // the true properties byte lives among the moved bytes
    Buffer bad_range = build_packed_file(unpacked_stream(), valid_loader_metadata(), tail());
    bad_range[pc::kLzmaBlockOffset + pc::kLzmaHeaderSize] = 0xFF;
    Buffer header_in_place = build_packed_file(unpacked_stream(), valid_loader_metadata(), tail());
    // The seven bytes left in the block are not read: changing them is harmless.
    header_in_place[pc::kLzmaBlockOffset + 4] = 0x00;
    struct Case {
        const char* name;
        const Buffer& file;
        const char* message;  // null: unpacks
    };
    const Case cases[] = {
        {"metadata", bad_metadata, "unexpected PECompact metadata"},
        {"moved properties byte", bad_header, "unexpected LZMA properties"},
        {"range header", bad_range, "invalid LZMA range header"},
        {"bytes left in the block", header_in_place, nullptr},
    };
    for (const Case& c : cases) {
        Buffer out = {4, 5};
        std::string error;
        const bool ok = pc::decompress(c.file.data(), c.file.size(), out, &error, pc::fnv1a64(c.file.data(), c.file.size()));
        if (c.message) {
            EXPECT_FALSE(ok) << c.name;
            EXPECT_EQ(error, c.message) << c.name;
            EXPECT_EQ(out, (Buffer{4, 5})) << c.name;
        } else {
            EXPECT_TRUE(ok) << c.name << ": " << error;
        }
    }
}

}  // namespace

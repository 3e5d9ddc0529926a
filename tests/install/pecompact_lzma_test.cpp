// The LZMA stage: streams of a standard encoder (which allows lc up to 4), the
// test encoder's streams with lc 8, and every refusal.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "bridge/bytes.h"
#include "install/pecompact.h"
#include "support/lzma_encoder.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

namespace pc = velora_pecompact;
using velora::test_support::LzmaEncoder;
using Buffer = std::vector<std::uint8_t>;

std::string decode_error(const Buffer& stream, std::size_t out_size, unsigned lc = 8) {
    try {
        pc::decode_lzma(stream.data(), stream.size(), out_size, lc);
    } catch (const pc::Error& e) {
        return e.what();
    }
    return "";
}

Buffer sample_text() {
    std::string text;
    for (int i = 0; i < 40; ++i) {
        char line[80];
        std::snprintf(line, sizeof line, "line %d of the sample text, repeated with small changes; ", i * i % 17);
        text += line;
    }
    return Buffer(text.begin(), text.end());
}

// Range-coder data written by a standard LZMA encoder (lp 0, pb 2, a 64 KiB
// dictionary) for sample_text(), with its end marker, which is never reached.
const Buffer kStandardLc3 = {
    0x00, 0x36, 0x1a, 0x4a, 0x1f, 0x08, 0xa0, 0x26, 0x03, 0x4d, 0x06, 0x9d, 0xf8, 0xb2, 0xa5, 0xac, 0xb2, 0x4d, 0x40,
    0x57, 0xdd, 0xdd, 0x1a, 0x46, 0x39, 0x48, 0x3e, 0xba, 0x34, 0x8c, 0xbf, 0x5d, 0x23, 0xc7, 0xcf, 0xb1, 0xef, 0xb6,
    0x92, 0xc0, 0x15, 0x08, 0x7f, 0xcd, 0xfd, 0xa7, 0x94, 0xbe, 0xaa, 0xca, 0x87, 0x8d, 0xea, 0x84, 0x29, 0x0d, 0xa8,
    0x2a, 0x75, 0xc9, 0xd2, 0xca, 0x97, 0x37, 0xbf, 0xb8, 0xfb, 0x08, 0x2c, 0xf0, 0x15, 0x5a, 0x5b, 0x27, 0x08, 0x36,
    0x8c, 0x54, 0x3d, 0x3c, 0x73, 0x00, 0xd4, 0xbc, 0x80, 0xb2, 0x9c, 0x1d, 0x2f, 0x3f, 0x90, 0xfc, 0x76, 0xe1, 0x56,
    0xef, 0x27, 0x0b, 0x9d, 0x96, 0x4f, 0x49, 0x86, 0x1d, 0x8d, 0xda, 0x15, 0xe5, 0x26, 0xe7, 0xff, 0xff, 0x5b, 0xbf,
    0x98, 0x00};
const Buffer kStandardLc4 = {
    0x00, 0x36, 0x1a, 0x4a, 0x1f, 0x08, 0xa0, 0x26, 0x00, 0x66, 0x05, 0x57, 0xaf, 0x60, 0x4c, 0x88, 0x85, 0x92, 0x6b,
    0xe2, 0x2a, 0x28, 0x49, 0x66, 0xf8, 0x5f, 0x2c, 0xba, 0x63, 0xce, 0x16, 0x57, 0x77, 0x51, 0x5c, 0xf0, 0x13, 0x04,
    0x00, 0x54, 0x51, 0x01, 0x77, 0x93, 0xbf, 0x4b, 0x11, 0x47, 0x78, 0x9a, 0xad, 0x8f, 0xf1, 0x60, 0xc2, 0x23, 0xe7,
    0xa6, 0x7a, 0x34, 0x69, 0x9b, 0x0e, 0x31, 0x34, 0xac, 0x94, 0xa6, 0xde, 0x67, 0xec, 0xa8, 0x00, 0x76, 0xdb, 0x1e,
    0xd7, 0x71, 0xe5, 0x39, 0x30, 0x14, 0x72, 0x30, 0x31, 0x20, 0x54, 0xaa, 0xb0, 0x1f, 0x6b, 0xca, 0x54, 0xf6, 0x7f,
    0xd8, 0x30, 0xa2, 0xb3, 0x97, 0x95, 0xce, 0xc4, 0x76, 0xd1, 0x71, 0xa1, 0x98, 0x35, 0x2a, 0x25, 0xaa, 0xdf, 0xff,
    0xfc, 0x81, 0xc4, 0xc8};
const Buffer kStandardLc0 = {
    0x00, 0x36, 0x1a, 0xbf, 0x87, 0xa9, 0xd1, 0x53, 0x4a, 0x3b, 0x69, 0x8d, 0xdb, 0x52, 0x22, 0x6a, 0xe1, 0x73, 0x02,
    0xea, 0x8b, 0x73, 0x45, 0xc8, 0x4b, 0x5b, 0x96, 0xff, 0xef, 0xd4, 0xc0, 0x1d, 0xed, 0xd0, 0xd4, 0x7f, 0xa9, 0x03,
    0x0a, 0xb9, 0x6d, 0x07, 0xd2, 0xb9, 0xb7, 0x21, 0x2a, 0x92, 0xc0, 0x5c, 0x1a, 0x38, 0xd1, 0x21, 0xc3, 0xb1, 0x5c,
    0x4f, 0xcf, 0x2c, 0x15, 0x6f, 0x45, 0xf2, 0x6b, 0xc8, 0x53, 0x2b, 0xfa, 0xa2, 0x60, 0x79, 0x8f, 0x10, 0xe1, 0x29,
    0xfe, 0xc9, 0xd4, 0x2a, 0xe0, 0x96, 0xf4, 0xba, 0x1b, 0x88, 0x7c, 0xfb, 0x74, 0xa8, 0x11, 0xc4, 0x5b, 0x64, 0x1f,
    0x7f, 0x83, 0xaa, 0x7d, 0x9e, 0x20, 0x7f, 0xef, 0x8f, 0xa6, 0x52, 0xd5, 0xa7, 0xff, 0xff, 0x90, 0x4a, 0x72, 0x00};

TEST(PecompactLzma, StreamsOfAStandardEncoder) {
    const Buffer text = sample_text();
    ASSERT_EQ(text.size(), 2253u);
    EXPECT_EQ(pc::decode_lzma(kStandardLc3.data(), kStandardLc3.size(), text.size(), 3), text);
    EXPECT_EQ(pc::decode_lzma(kStandardLc4.data(), kStandardLc4.size(), text.size(), 4), text);
    EXPECT_EQ(pc::decode_lzma(kStandardLc0.data(), kStandardLc0.size(), text.size(), 0), text);
}

// Every kind of operation with the file's lc 8: plain and matched literals,
// distances through the slot tree, the reverse trees and the direct bits,
// lengths from all three length trees, the remembered distances and short reps.
TEST(PecompactLzma, EveryOperationWithEightContextBits) {
    LzmaEncoder e(8);
    const char* start = "abcdefgh";
    for (const char* p = start; *p; ++p) e.literal(static_cast<std::uint8_t>(*p));
    e.match(2, 4);     // "ghgh"
    e.literal('g');    // matched literal, equal to the match byte
    e.literal('z');    // matched literal that differs
    e.match(8, 2);     // slot 5, with reverse-coded bits
    e.short_rep();
    e.rep(1, 3);
    e.rep(2, 9);       // mid lengths
    e.rep(3, 18);      // high lengths
    Buffer filler;
    for (int i = 0; i < 70000; ++i) filler.push_back(static_cast<std::uint8_t>((i * 2654435761u) >> 13));
    e.greedy(filler);
    for (std::uint32_t distance : {1u, 3u, 4u, 5u, 6u, 100u, 127u, 128u, 200u, 5000u, 65537u, 70010u}) {
        e.match(distance, 273);
        e.literal(static_cast<std::uint8_t>(distance));
    }
    const Buffer expected = e.decoded();
    ASSERT_EQ(expected.size(), 8u + 4 + 2 + 2 + 1 + 3 + 9 + 18 + 70000 + 12 * 274);
    // Spot checks of what the operations mean, beside the encoder's own record.
    EXPECT_EQ(std::string(expected.begin() + 8, expected.begin() + 14), "ghghgz");
    const Buffer stream = e.finish();
    EXPECT_EQ(pc::decode_lzma(stream.data(), stream.size(), expected.size()), expected);
    // Decoding stops at the size asked for, without reading the rest.
    EXPECT_EQ(pc::decode_lzma(stream.data(), stream.size(), 14), Buffer(expected.begin(), expected.begin() + 14));
}

TEST(PecompactLzma, FailureMessages) {
    struct Case {
        const char* name;
        std::function<void(LzmaEncoder&)> build;
        std::size_t out_size;
        const char* message;
    };
    const Case cases[] = {
        {"match before the start", [](LzmaEncoder& e) { e.literal(1), e.match(2, 2); }, 10,
         "invalid compressed match"},
        {"remembered distance at the start", [](LzmaEncoder& e) { e.rep(0, 2); }, 10, "invalid compressed match"},
        {"short rep at the start", [](LzmaEncoder& e) { e.short_rep(); }, 10, "invalid compressed match"},
        {"length past the output", [](LzmaEncoder& e) { e.literal(1), e.match(1, 10); }, 5,
         "invalid compressed match"},
        {"end marker", [](LzmaEncoder& e) { e.literal(1), e.match(0, 2); }, 10, "invalid compressed match"},
        {"stream runs out", [](LzmaEncoder& e) { e.literal(1); }, 1000, "truncated compressed stream"},
    };
    for (const Case& c : cases) {
        LzmaEncoder e(8);
        c.build(e);
        EXPECT_EQ(decode_error(e.finish(), c.out_size), c.message) << c.name;
    }

    LzmaEncoder e(8);
    e.literal(7);
    Buffer stream = e.finish();
    stream[0] = 1;
    EXPECT_EQ(decode_error(stream, 1), "invalid LZMA range header");
    EXPECT_EQ(decode_error(Buffer{0, 1, 2}, 1), "truncated compressed stream");
    EXPECT_EQ(decode_error(Buffer{}, 1), "truncated compressed stream");
}

TEST(PecompactLzma, Header) {
    Buffer header(pc::kLzmaHeaderSize, 0xEE);
    auto set = [&](std::uint32_t size, std::uint8_t properties) {
        velora::driving::Bytes::store32(header.data(), size);
        header[4] = properties;
    };
    set(pc::kUnpackedSize, 0x62);
    EXPECT_NO_THROW(pc::check_lzma_header(header.data()));
    const std::pair<std::uint32_t, std::uint8_t> bad[] = {
        {pc::kUnpackedSize - 1, 0x62}, {pc::kUnpackedSize + 1, 0x62}, {pc::kUnpackedSize, 0x5D}, {pc::kUnpackedSize, 0x63}};
    for (auto [size, properties] : bad) {
        set(size, properties);
        try {
            pc::check_lzma_header(header.data());
            ADD_FAILURE() << "accepted size " << size << " properties " << int(properties);
        } catch (const pc::Error& e) {
            EXPECT_STREQ(e.what(), "unexpected LZMA properties");
        }
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

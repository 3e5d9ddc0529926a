// The loader's metadata stream, decoded from hand-built streams.
#include <gtest/gtest.h>

#include <functional>

#include "install/pecompact.h"
#include "support/lzma_encoder.h"

namespace {

namespace pc = velora_pecompact;
using velora::test_support::LoaderStreamEncoder;
using velora::test_support::valid_loader_metadata;
using Buffer = std::vector<std::uint8_t>;

std::string decode_error(const Buffer& stream, std::size_t capacity) {
    try {
        pc::decode_loader_data(stream.data(), stream.size(), capacity);
    } catch (const pc::Error& e) {
        return e.what();
    }
    return "";
}

// Every code once, each with the bytes it must give.
TEST(PecompactLoader, EveryCode) {
    LoaderStreamEncoder s;
    s.first('A');         // A
    s.literal('B');       // A B
    s.near_byte(0);       // A B 0
    s.near_byte(2);       // A B 0 B
    s.short_match(3, 3);  // A B 0 B | B 0 B
    s.literal('C');       // ... C
    s.rep_match(4);       // offset 3 again, overlapping: 0 B C 0
    s.short_match(4, 2);  // 0 B
    s.match(10, 6);       // below 128: stored length 4; B 0 B C 0 B
    s.end();
    const Buffer expected = {'A', 'B', 0, 'B', 'B', 0, 'B', 'C', 0, 'B', 'C', 0, 0, 'B',
                             'B', 0, 'B', 'C', 0, 'B'};
    EXPECT_EQ(pc::decode_loader_data(s.bytes().data(), s.bytes().size(), expected.size()), expected);
}

// The stored length depends on the offset's band: +2 below 128, +0 to 1279,
// +1 to 31999, +2 from 32000.
TEST(PecompactLoader, LengthBandsOfLongOffsets) {
    const std::uint32_t offsets[] = {127, 128, 1279, 1280, 31999, 32000};
    for (std::uint32_t offset : offsets) {
        Buffer expected;
        LoaderStreamEncoder s;
        s.first(1);
        expected.push_back(1);
        for (std::uint32_t i = 1; i < offset; ++i) {
            const auto v = static_cast<std::uint8_t>(i * 37 + 11);
            s.literal(v);
            expected.push_back(v);
        }
        s.match(offset, 5);
        for (int i = 0; i < 5; ++i) expected.push_back(expected[expected.size() - offset]);
        s.end();
        EXPECT_EQ(pc::decode_loader_data(s.bytes().data(), s.bytes().size(), expected.size()), expected)
            << "offset " << offset;
    }
}

TEST(PecompactLoader, FailureMessages) {
    struct Case {
        const char* name;
        std::size_t capacity;
        std::function<void(LoaderStreamEncoder&)> build;
        const char* message;
    };
    const Case cases[] = {
        {"gamma above half the capacity", 16,
         [](LoaderStreamEncoder& s) {
             s.first(1);
             s.bit(1);
             s.bit(0);
             s.gamma(40);
         },
         "stage-one integer overflow"},
        {"near byte before the start", 16,
         [](LoaderStreamEncoder& s) {
             s.first(1);
             s.near_byte(2);
         },
         "invalid compressed match"},
        {"offset beyond the bytes written", 300,
         [](LoaderStreamEncoder& s) {
             s.first(1);
             for (int i = 0; i < 9; ++i) s.literal(2);
             s.match(200, 5);
         },
         "invalid compressed match"},
        {"short offset beyond the bytes written", 16,
         [](LoaderStreamEncoder& s) {
             s.first(1);
             s.short_match(2, 2);
         },
         "invalid compressed match"},
        {"last offset before any match", 16,
         [](LoaderStreamEncoder& s) {
             s.first(1);
             s.rep_match(2);
         },
         "invalid compressed match"},
        {"copy past the capacity", 4,
         [](LoaderStreamEncoder& s) {
             s.first(1);
             s.literal(2);
             s.short_match(1, 3);
         },
         "invalid compressed match"},
        {"literal into a full buffer", 2,
         [](LoaderStreamEncoder& s) {
             s.first(1);
             s.literal(2);
             s.literal(3);
         },
         "stage-one output overflow"},
        {"zero byte into a full buffer", 1,
         [](LoaderStreamEncoder& s) {
             s.first(1);
             s.near_byte(0);
         },
         "stage-one output overflow"},
        {"no end code", 16,
         [](LoaderStreamEncoder& s) {
             s.first(1);
             s.literal(2);
         },
         "truncated compressed stream"},
        {"empty", 16, [](LoaderStreamEncoder&) {}, "truncated compressed stream"},
        {"ends short of the capacity", 10,
         [](LoaderStreamEncoder& s) {
             s.first(1);
             s.literal(2);
             s.end();
         },
         "stage-one size mismatch"},
    };
    for (const Case& c : cases) {
        LoaderStreamEncoder s;
        c.build(s);
        EXPECT_EQ(decode_error(s.bytes(), c.capacity), c.message) << c.name;
    }
}

// A stream whose last byte (the end code's) is cut off runs out of input.
TEST(PecompactLoader, CutStream) {
    LoaderStreamEncoder s;
    s.greedy(valid_loader_metadata());
    Buffer cut = s.bytes();
    cut.pop_back();
    EXPECT_EQ(decode_error(cut, pc::kLoaderMetadataSize), "truncated compressed stream");
}

TEST(PecompactLoader, MetadataFields) {
    const Buffer good = valid_loader_metadata();
    LoaderStreamEncoder s;
    s.greedy(good);
    ASSERT_LE(s.bytes().size(), pc::kLoaderDataSize);
    const Buffer decoded = pc::decode_loader_data(s.bytes().data(), s.bytes().size());
    EXPECT_EQ(decoded, good);
    EXPECT_NO_THROW(pc::check_loader_metadata(decoded));

    for (std::size_t field : {pc::kLoaderSectionsEndField, pc::kLoaderCountField}) {
        Buffer bad = good;
        bad[field + 3] ^= 0x01;
        EXPECT_THROW(
            {
                try {
                    pc::check_loader_metadata(bad);
                } catch (const pc::Error& e) {
                    EXPECT_STREQ(e.what(), "unexpected PECompact metadata");
                    throw;
                }
            },
            pc::Error)
            << "field at " << field;
    }
}

}  // namespace

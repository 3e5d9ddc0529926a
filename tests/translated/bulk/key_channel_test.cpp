// The key channel sampler: the segment search, the Hermite blend and the
// sample through a fresh cursor.
#include <bit>
#include <cstdint>
#include <vector>

#include "event_kinds_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kSample = 0x513650, kSearch = 0x513590, kBlend = 0x5134C0;
constexpr std::uint32_t kChannel = evk::kBlocks, kKeys = evk::kBlocks + 0x100, kCursor = evk::kBlocks + 0x80;

struct Key {
    float time, value, in, out;
};

class KeyChannelTest : public EventKindTest {
protected:
    void SetUp() override {
        EventKindTest::SetUp();
        // The basis's 1, 2 and 3.
        image_words[0x62806C] = std::bit_cast<std::uint32_t>(1.0f);
        image_words[0x6280B0] = std::bit_cast<std::uint32_t>(2.0f);
        image_words[0x6282A4] = std::bit_cast<std::uint32_t>(3.0f);
        place_image();
    }
    void channel(const std::vector<Key>& keys) {
        f.memory.put16(kChannel, static_cast<std::uint16_t>(keys.size()));
        f.put32(kChannel + 4, kKeys);
        for (std::uint32_t i = 0; i < keys.size(); ++i) {
            putf(kKeys + 16 * i, keys[i].time);
            putf(kKeys + 16 * i + 4, keys[i].value);
            putf(kKeys + 16 * i + 8, keys[i].in);
            putf(kKeys + 16 * i + 12, keys[i].out);
        }
    }
    // The sample through its own cursor in its frame: it writes no guest
    // memory.
    float sample(float t) {
        const auto whole = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(kSample, 0, {kChannel, std::bit_cast<std::uint32_t>(t)});
        EXPECT_TRUE(whole.wrote(test_support::GuestWrites())) << t;
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 7u);  // one value left in ST(0)
        return static_cast<float>(r.st0);
    }
    std::uint32_t key(std::uint32_t i) const { return kKeys + 16 * i; }
    // Whether the search leaves the segment (first, second) in a cursor
    // whose two ends start at key 0, and writes nothing but the ends that
    // move (the rest of the cursor patterned, so a write beside them shows).
    ::testing::AssertionResult segment(std::int16_t n, float t, std::uint32_t first, std::uint32_t second) {
        f.write(kCursor, std::vector<std::uint8_t>(24, 0xA5));
        f.memory.put16(kCursor + 2, static_cast<std::uint16_t>(n));
        f.put32(kCursor + 12, key(0));
        f.put32(kCursor + 16, key(0));
        const auto whole = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(kSearch, 0, {kCursor, std::bit_cast<std::uint32_t>(t)}).removed, 0u);
        test_support::GuestWrites ends;
        if (first != key(0)) ends.u32(kCursor + 12, first);
        if (second != key(0)) ends.u32(kCursor + 16, second);
        return whole.wrote(ends);
    }
};

TEST_F(KeyChannelTest, SearchFindsTheKeysAroundTheTime) {
    channel({{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}});
    struct Case {
        float t;
        std::uint32_t first, second;
    };
    const Case cases[] = {{-1, 0, 0}, {0, 0, 0}, {0.5f, 0, 1}, {1, 0, 1}, {1.5f, 1, 2}, {2, 1, 2},
                          {2.5f, 2, 3}, {3, 2, 3}, {9, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_TRUE(segment(4, c.t, key(c.first), key(c.second)));
    }
    // One key: both ends stay there.
    EXPECT_TRUE(segment(1, 5, key(0), key(0)));
    EXPECT_TRUE(segment(1, -5, key(0), key(0)));
    // No keys: both ends 0.
    EXPECT_TRUE(segment(0, 1, 0, 0));
}

TEST_F(KeyChannelTest, SampleBlendsTheSegmentAndHoldsTheEnds) {
    channel({{0, 0, 0, 0}, {1, 10, 0, 0}});
    EXPECT_FLOAT_EQ(sample(0.5f), 5.0f);
    EXPECT_EQ(sample(-3), 0.0f);   // before the first key: its value
    EXPECT_EQ(sample(7), 10.0f);   // after the last: the last's value
    EXPECT_FLOAT_EQ(sample(1), 10.0f);  // the key's own time, u = 1

    channel({{2, 42, 1, 1}});
    for (const float t : {-1.0f, 2.0f, 10.0f}) EXPECT_EQ(sample(t), 42.0f);
}

TEST_F(KeyChannelTest, BlendUsesTheOutgoingAndIncomingTangentsInSinglePrecision) {
    channel({{0, 1, 99, 2}, {2, 3, 4, 99}});
    // x = 0.5, span 2: u = 0.25. Basis: h00 = 2u^3 - 3u^2 + 1, h10 = span (u^3 - 2u^2 + u),
    // h01 = 3u^2 - 2u^3, h11 = span (u^3 - u^2).
    const float u = 0.25f, span = 2.0f;
    const double want = (2 * u * u * u - 3 * u * u + 1) * 1.0 + span * (u * u * u - 2 * u * u + u) * 2.0 +
                        (3 * u * u - 2 * u * u * u) * 3.0 + span * (u * u * u - u * u) * 4.0;
    const auto whole = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(kBlend, 0, {key(0), key(1), std::bit_cast<std::uint32_t>(0.5f)});
    EXPECT_TRUE(whole.wrote(test_support::GuestWrites())) << "the blend writes nothing";
    EXPECT_EQ(r.removed, 0u);
    EXPECT_FLOAT_EQ(static_cast<float>(r.st0), static_cast<float>(want));
    EXPECT_EQ(r.st0, static_cast<double>(static_cast<float>(r.st0)));
    // The same key at both ends: its value.
    EXPECT_EQ(f.run(kBlend, 0, {key(1), key(1), std::bit_cast<std::uint32_t>(0.5f)}).st0, 3.0);
}

TEST_F(KeyChannelTest, AnEmptyChannelReadsAddressFour) {
    channel({});
    const auto whole = test_support::GuestDiff::writable(f.memory);
    EXPECT_THROW(f.run(kSample, 0, {kChannel, 0}), std::exception);
    EXPECT_TRUE(whole.wrote(test_support::GuestWrites()));
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test

// One table of cases for each pair of a native row of LAN play and its
// translation: the row runs on the started module's network memory, the
// translation through the fixture, and both must give the case's answer.
#include "../../lan/lan_rig.h"
#include "network_fixture.h"

namespace velora::test {
namespace {

using platform::lan::N;

struct Native {
    platform::lan::State& s = lan_test::started();
    N n{lan_test::context(), s};
    std::uint32_t text(const std::string& t) {
        const std::uint32_t at = s.heap->alloc(static_cast<std::uint32_t>(t.size()) + 1);
        for (std::size_t i = 0; i <= t.size(); ++i)
            s.memory.put8(at + static_cast<std::uint32_t>(i), i < t.size() ? t[i] : 0);
        return at;
    }
    std::uint32_t string(const std::string& t) {
        const std::uint32_t cell = s.heap->alloc(4);
        n.string_523d60(cell, text(t));
        return cell;
    }
};

struct StringCase {
    std::uint32_t length, capacity;
};
constexpr StringCase kStrings[] = {{1, 64}, {63, 64}, {64, 128}, {127, 128}};

struct RoundCase {
    std::uint32_t v, p;
};
constexpr RoundCase kRounds[] = {{0, 0}, {1, 1}, {3, 4}, {4, 4}, {5, 8}, {0x80000000, 0x80000000}, {0x80000001, 0}};

struct HashCase {
    const char* text;
    std::uint32_t hash;
};
constexpr HashCase kHashes[] = {{"ab", 3105}, {"\xE9", 0xFFFFFFE9u}, {"", 0}, {"abc", 96354}};

struct MapCase {
    std::uint32_t wanted;
    float load;
    std::uint32_t buckets, threshold;
};
constexpr MapCase kMaps[] = {{4, 0.75f, 4, 3}, {5, 0.75f, 8, 6}, {0, 0.75f, 0, 0}, {4, 0.0f, 4, 3}, {4, -2.0f, 4, 3}};

TEST_F(NetworkTest, TwinCasesThroughTheTranslation) {
    f.image(0x619A34, {0, 0, 0, 0});
    f.image32(0x62806C, {bits(10.0f)});
    for (const StringCase c : kStrings) {
        const std::uint32_t h = f.u32(string(std::string(c.length, 'z')));
        EXPECT_EQ(f.u32(h - 8), c.length);
        EXPECT_EQ(f.u32(h - 4), c.capacity);
        EXPECT_EQ(f.u32(h - 12), 1u);
    }
    for (const RoundCase c : kRounds) EXPECT_EQ(f.run(0x5253D0, 0, {c.v}).eax, c.p);
    for (const HashCase c : kHashes) EXPECT_EQ(f.run(0x5254A0, 0, {string(c.text)}).eax, c.hash) << c.text;
    for (const MapCase c : kMaps) {
        const std::uint32_t map = f.bump(24);
        f.run(0x5255A0, map, {c.wanted, bits(c.load)});
        EXPECT_EQ(f.u32(map + 4), c.buckets);
        EXPECT_EQ(f.u32(map + 12), c.threshold);
        EXPECT_EQ(f.u32(map + 8), bits(c.load > 0 ? c.load : 0.75f));
    }
}

TEST(NetlibTwins, TwinCasesThroughTheNativeRows) {
    Native l;
    platform::PcRaceMemory& m = l.s.memory;
    for (const StringCase c : kStrings) {
        const std::uint32_t h = m.u32(l.string(std::string(c.length, 'z')));
        EXPECT_EQ(m.u32(h - 8), c.length);
        EXPECT_EQ(m.u32(h - 4), c.capacity);
        EXPECT_EQ(m.u32(h - 12), 1u);
    }
    for (const RoundCase c : kRounds) EXPECT_EQ(l.n.pow2_5253d0(c.v), c.p);
    for (const HashCase c : kHashes) EXPECT_EQ(l.n.string_hash_5254a0(l.string(c.text)), c.hash) << c.text;
    for (const MapCase c : kMaps) {
        const std::uint32_t map = l.s.heap->alloc(24);
        std::uint32_t b;
        std::memcpy(&b, &c.load, 4);
        l.n.hashmap_5255a0(map, c.wanted, b);
        EXPECT_EQ(m.u32(map + 4), c.buckets);
        EXPECT_EQ(m.u32(map + 12), c.threshold);
        const float kept = c.load > 0 ? c.load : 0.75f;
        std::memcpy(&b, &kept, 4);
        EXPECT_EQ(m.u32(map + 8), b);
    }
}

}  // namespace
}  // namespace velora::test

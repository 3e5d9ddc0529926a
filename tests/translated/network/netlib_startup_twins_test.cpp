// One table of cases for the pointer list's constructor and push and the
// network client's and task manager's hash map constructors, run through
// their translations and through the native rows that stand beside them.
// Out-of-range load factors are the translation's alone (the rows take the
// load factor as given).
#include "../../lan/lan_rig.h"
#include "network_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

struct TwinMap {
    std::uint32_t wanted;
    float load;
    std::uint32_t buckets, threshold;
};
constexpr TwinMap kTwinMaps[] = {{4, 0.75f, 4, 3}, {5, 0.75f, 8, 6}, {1, 0.75f, 1, 0}, {0, 0.75f, 0, 0},
                                 {3, 0.5f, 4, 2},  {16, 0.25f, 16, 4}};
constexpr std::uint32_t kTwinMembers[] = {0x52FD20, 0x531C10};
constexpr std::uint32_t kTwinCapacities[] = {1, 2, 4, 4, 8};

std::uint32_t float_bits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, 4);
    return b;
}

TEST_F(NetworkTest, StartUpTwinCasesThroughTheTranslation) {
    f.image32(0x619A34, {0});
    f.image32(0x62806C, {float_bits(1.0f)});
    for (const std::uint32_t member : kTwinMembers)
        for (const TwinMap c : kTwinMaps) {
            SCOPED_TRACE(::testing::Message() << std::hex << member << " " << c.wanted);
            // The map patterned so that each of its words' writes shows.
            const std::uint32_t map = f.bump(20);
            for (std::uint32_t o = 0; o < 20; ++o) f.put8(map + o, 0xA5);
            // The bucket block to come filled, so its clear shows and the
            // allocation's own fill changes nothing.
            const std::uint32_t to_come = f.heap_next;
            f.fill_block_to_come(to_come, 4 * c.buckets);
            const auto diff = test_support::GuestDiff::writable(f.memory);
            f.run(member, map, {c.wanted, float_bits(c.load)});
            // The map's five words and its bucket block cleared: nothing
            // else.
            auto writes = test_support::GuestWrites()
                              .u32(map, 0)
                              .u32(map + 4, c.buckets)
                              .u32(map + 8, float_bits(c.load))
                              .u32(map + 12, c.threshold)
                              .u32(map + 16, to_come);
            for (std::uint32_t i = 0; i < c.buckets; ++i) writes.u32(to_come + 4 * i, 0);
            EXPECT_TRUE(diff.wrote(writes));
        }
    const std::uint32_t list = f.bump(12);
    f.put32(list + 8, 77);
    f.run(0x534080, list, {});
    for (std::uint32_t i = 0; i < 5; ++i) {
        const bool grows = f.u32(list + 4) != kTwinCapacities[i];
        const std::uint32_t to_come = f.heap_next;
        if (grows) f.fill_block_to_come(to_come, 4 * kTwinCapacities[i]);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x534090, list, {0x100 + i});
        // The count and the new entry; where the list was full, the new
        // storage with every entry copied, and its capacity: nothing else.
        auto writes = test_support::GuestWrites().u32(list + 8, i + 1);
        const std::uint32_t data = grows ? to_come : f.u32(list);
        if (grows) {
            writes.u32(list, data).u32(list + 4, kTwinCapacities[i]);
            for (std::uint32_t j = 0; j < i; ++j) writes.u32(data + 4 * j, 0x100 + j);
        }
        writes.u32(data + 4 * i, 0x100 + i);
        EXPECT_TRUE(diff.wrote(writes)) << i;
    }
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(f.u32(f.u32(list) + 4 * i), 0x100 + i);
    EXPECT_TRUE(logs.empty());
}

TEST(NetlibStartupTwins, StartUpTwinCasesThroughTheNativeRows) {
    platform::lan::State& s = lan_test::started();
    platform::lan::N n{lan_test::context(), s};
    platform::PcRaceMemory& m = s.memory;
    for (const std::uint32_t member : kTwinMembers)
        for (const TwinMap c : kTwinMaps) {
            const std::uint32_t map = s.heap->alloc(20);
            n.call(member, {c.wanted, float_bits(c.load)}, map);
            EXPECT_EQ(m.u32(map), 0u);
            EXPECT_EQ(m.u32(map + 4), c.buckets);
            EXPECT_EQ(m.u32(map + 8), float_bits(c.load));
            EXPECT_EQ(m.u32(map + 12), c.threshold) << std::hex << member << " " << c.wanted;
            for (std::uint32_t i = 0; i < c.buckets; ++i) EXPECT_EQ(m.u32(m.u32(map + 16) + 4 * i), 0u);
        }
    const std::uint32_t list = s.heap->alloc(12);
    m.put32(list + 8, 77);
    n.call(0x534080, {}, list);
    EXPECT_EQ(m.u32(list + 8), 0u);
    for (std::uint32_t i = 0; i < 5; ++i) {
        n.call(0x534090, {0x100 + i}, list);
        EXPECT_EQ(m.u32(list + 4), kTwinCapacities[i]);
        EXPECT_EQ(m.u32(list + 8), i + 1);
    }
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(m.u32(m.u32(list) + 4 * i), 0x100 + i);
}

}  // namespace
}  // namespace velora::test

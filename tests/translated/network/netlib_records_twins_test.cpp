// The native rows of LAN play that stand beside the set's record, address and
// registry routines, and those translations: one table of cases run through
// the network runner by address, in this process on the rows and in a child
// with VLR_NET_TR listing the eight addresses on the translations; both must
// leave the same bytes and give the same answers.
#include <algorithm>
#include <vector>

#include "../../lan/lan_rig.h"
#include "lan/lan_state.h"
#include "netlib_records_twin_cases.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace netlib_records_twins {

using u32 = std::uint32_t;

constexpr const char* kTwins = "VLR_NET_TR=56EE70,535EF0,570AC0,534A20,524E00,524EC0,438C60,567C10,52FD20,531C10,523E80,534090,45AAE0,45AB50,45AAA0";

void run_cases() {
    platform::lan::State& s = lan_test::started();
    platform::PcRaceMemory& m = s.memory;
    // The cases' own records start zeroed, whatever a fresh heap block
    // holds; the blocks the routines take for themselves keep the heap's fill.
    const auto block = [&](u32 n) {
        const u32 at = s.heap->alloc(n);
        for (u32 i = 0; i < n; ++i) m.put8(at + i, 0);
        return at;
    };
    for (const Case& c : kCases) {
        const u32 o = block(32);
        for (u32 i = 0; i < c.before.size(); ++i) m.put32(o + 4 * i, c.before[i]);
        // The words the case expects to change are the call's writes; the
        // rest of the record and everything else stay.
        test_support::GuestWrites writes;
        for (u32 i = 0; i < c.after.size(); ++i)
            if (m.u32(o + 4 * i) != c.after[i]) writes.u32(o + 4 * i, c.after[i]);
        const auto diff = test_support::GuestDiff::writable(m);
        const u32 eax = platform::lan::run_list(lan_test::context(), c.address, o, args_for(c.args, o));
        EXPECT_EQ(eax, c.answer_is_address ? o + c.answer_offset : c.answer_word) << c.name;
        EXPECT_TRUE(diff.wrote(writes)) << c.name;
    }
    // The pointer array's growth keeps its entries, the request added when
    // it is the larger.
    struct Growth {
        u32 capacity, count, request, grown;
    };
    for (const Growth g : {Growth{4, 4, 1, 8}, Growth{0, 0, 5, 5}, Growth{2, 1, 5, 7}}) {
        const u32 array = block(12), data = g.capacity ? block(4 * g.capacity) : 0;
        for (u32 i = 0; i < g.count; ++i) m.put32(data + 4 * i, 0x100 + i);
        m.put32(array, data);
        m.put32(array + 4, g.capacity);
        m.put32(array + 8, g.count);
        platform::lan::run_list(lan_test::context(), 0x567C10, array, {g.request});
        EXPECT_EQ(m.u32(array + 4), g.grown);
        EXPECT_EQ(m.u32(array + 8), g.count);
        for (u32 i = 0; i < g.count; ++i) EXPECT_EQ(m.u32(m.u32(array) + 4 * i), 0x100 + i);
    }
    // The client's and the task manager's maps: a load factor not above
    // zero, or above the limit, is reported and replaced by 0.75, as the
    // channels' map does; a NaN passes, its threshold 0.
    struct Map {
        u32 routine, buckets, load, count, kept, threshold;
    };
    for (const Map c : {Map{0x52FD20, 4, 0, 4, 0x3F400000, 3}, Map{0x531C10, 7, 0xBF800000, 8, 0x3F400000, 6},
                        Map{0x531C10, 7, 0x3F000000, 8, 0x3F000000, 4}, Map{0x52FD20, 2, 0x7FC00000, 2, 0x7FC00000, 0},
                        Map{0x52FD20, 4, 0x41300000, 4, 0x3F400000, 3}}) {
        const u32 map = block(24);
        for (u32 i = 0; i < 6; ++i) m.put32(map + 4 * i, 9);
        platform::lan::run_list(lan_test::context(), c.routine, map, {c.buckets, c.load});
        EXPECT_EQ(m.u32(map), 0u);
        EXPECT_EQ(m.u32(map + 4), c.count);
        EXPECT_EQ(m.u32(map + 8), c.kept) << std::hex << c.routine << " " << c.load;
        EXPECT_EQ(m.u32(map + 12), c.threshold) << std::hex << c.routine << " " << c.load;
        ASSERT_NE(m.u32(map + 16), 0u);
        for (u32 i = 0; i < c.count; ++i) EXPECT_EQ(m.u32(m.u32(map + 16) + 4 * i), 0u);
    }
    // An append answers the word it stores.
    {
        const u32 array = block(12);
        EXPECT_EQ(platform::lan::run_list(lan_test::context(), 0x534090, array, {0x5151}), 0x5151u);
        EXPECT_EQ(m.u32(array + 8), 1u);
        EXPECT_EQ(m.u32(m.u32(array)), 0x5151u);
    }
    // With the library's allocation hook unset the growth gets no block:
    // refused before it writes, the array as it was.
    for (const u32 routine : {0x567C10u, 0x45AAE0u, 0x45AB50u}) {
        const u32 array = block(12), hook = m.u32(0x85DE8C);
        m.put32(array + 4, 0);
        m.put32(0x85DE8C, 0);
        const auto diff = test_support::GuestDiff::writable(m);
        EXPECT_ANY_THROW(platform::lan::run_list(lan_test::context(), routine, array, {3})) << std::hex << routine;
        // Nothing anywhere: not the array, no block taken or given back.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << std::hex << routine;
        m.put32(0x85DE8C, hook);
    }
    // An empty array's growth hands its null storage to the release too,
    // and so does the emptying of a string array that holds none (as the
    // client's shutdown leaves its name list): the release hook sees the 0.
    struct Empty {
        u32 routine, capacity;
    };
    for (const Empty e : {Empty{0x567C10, 2}, Empty{0x45AAE0, 2}, Empty{0x45AB50, 2}, Empty{0x45AAA0, 0}}) {
        const u32 array = block(12);
        std::vector<u32> released;
        platform::lan::CallWatch watch;
        watch.user = &released;
        watch.seen = [](void* user, const platform::PcRaceCall& call) {
            if (call.address == 0x523200 || call.address == 0x525170) static_cast<std::vector<u32>*>(user)->push_back(call.args[0]);
        };
        s.call_watch = &watch;
        platform::lan::run_list(lan_test::context(), e.routine, array, {2});
        s.call_watch = nullptr;
        EXPECT_EQ(m.u32(array + 4), e.capacity) << std::hex << e.routine;
        EXPECT_EQ(std::count(released.begin(), released.end(), 0u), 1) << std::hex << e.routine;
    }
    // An address array's growth copies its addresses and marks the old
    // ones destroyed; a pointer array's leaves the old words.
    for (const u32 routine : {0x45AB50u, 0x567C10u}) {
        const u32 array = block(12), data = block(8);
        m.put32(data, 0x0100007F);
        m.put32(data + 4, 0x0200007F);
        m.put32(array, data);
        m.put32(array + 4, 2);
        m.put32(array + 8, 2);
        platform::lan::run_list(lan_test::context(), routine, array, {1});
        EXPECT_EQ(m.u32(array + 4), 4u);
        EXPECT_EQ(m.u32(m.u32(array)), 0x0100007Fu);
        EXPECT_EQ(m.u32(m.u32(array) + 4), 0x0200007Fu);
        const bool destroyed = routine == 0x45AB50;
        EXPECT_EQ(m.u32(data), destroyed ? 0xDEADBEEF : 0x0100007Fu) << std::hex << routine;
        EXPECT_EQ(m.u32(data + 4), destroyed ? 0xDEADBEEF : 0x0200007Fu) << std::hex << routine;
    }
    // A new root channel is the answer, the one the logger then holds.
    const u32 logger = block(8), name = block(8);
    m.put32(name, 0x00706F74);  // "top"
    const u32 root = platform::lan::run_list(lan_test::context(), 0x523E80, logger, {name});
    ASSERT_NE(root, 0u);
    EXPECT_EQ(m.u32(logger + 4), root);
    EXPECT_EQ(m.u32(m.u32(root)), 0x00706F74u);
    // The registry: the one the module made, its own clean-up first.
    const u32 registry = platform::lan::run_list(lan_test::context(), 0x438C60, 0, {});
    ASSERT_NE(registry, 0u);
    EXPECT_EQ(m.u32(0x85DEB0), registry);
    EXPECT_EQ(m.u32(registry), 0x627FFCu);
    ASSERT_GE(m.u32(registry + 12), 1u);
    EXPECT_EQ(m.u32(m.u32(registry + 4)), 0x438CF0u);
    EXPECT_EQ(platform::lan::run_list(lan_test::context(), 0x438C60, 0, {}), registry);
    EXPECT_EQ(platform::native_network_stats().faults, 0u) << platform::native_network_stats().last_fault;
}

TEST(NetlibRecordsTwins, CasesThroughTheNativeRows) { run_cases(); }

TEST(NetlibRecordsTwinsChild, CasesThroughTheTranslations) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    run_cases();
}

TEST(NetlibRecordsTwins, CasesThroughTheTranslations) {
    const auto r = lan_test::child("NetlibRecordsTwinsChild.CasesThroughTheTranslations", {kTwins});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

}  // namespace netlib_records_twins
}  // namespace velora::test

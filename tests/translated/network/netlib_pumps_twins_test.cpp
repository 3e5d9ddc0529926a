// The task manager's constructor: its native row and its translation on one
// heap, through one table of the 68 bytes, each field compared as what it
// holds (a word, or the entry map's bucket block), and each registered in
// its owner list after the one already there.
#include "../../lan/lan_rig.h"
#include "bridge/fresh_blocks.h"
#include "lan/lan_state.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using platform::lan::N;
using u32 = std::uint32_t;

enum class Held { word, buckets, owner };
struct TaskField {
    u32 offset;
    Held kind;
};
// The fields that hold addresses; every other word must be equal.
constexpr TaskField kTaskFields[] = {{52, Held::buckets}, {64, Held::owner}};

void expect_task_twins(platform::PcRaceMemory& m, u32 a, u32 a_owner, u32 b, u32 b_owner) {
    for (u32 o = 0; o < 68; o += 4) {
        Held kind = Held::word;
        for (const TaskField& f : kTaskFields)
            if (f.offset == o) kind = f.kind;
        const u32 x = m.u32(a + o), y = m.u32(b + o);
        switch (kind) {
        case Held::word: EXPECT_EQ(x, y) << "+" << o; break;
        case Held::buckets:
            ASSERT_NE(x, 0u);
            ASSERT_NE(y, 0u);
            for (u32 i = 0; i < 4; ++i) EXPECT_EQ(m.u32(x + 4 * i), m.u32(y + 4 * i)) << "bucket " << i;
            break;
        case Held::owner:
            EXPECT_EQ(x, a_owner);
            EXPECT_EQ(y, b_owner);
            break;
        }
    }
    for (const auto& [task, owner] : {std::pair{a, a_owner}, std::pair{b, b_owner}}) {
        ASSERT_EQ(m.u32(owner + 8), 2u);
        EXPECT_EQ(m.u32(m.u32(owner) + 4), task);
    }
}

TEST(NetlibPumpsChild, TaskManagerTwinsAgree) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    platform::lan::State& s = lan_test::started();
    N n{lan_test::context(), s};
    u32 tasks[2], owners[2];
    for (int i = 0; i < 2; ++i) {
        tasks[i] = s.heap->alloc(68);
        owners[i] = s.heap->alloc(12);
        ASSERT_NE(tasks[i], 0u);
        // The block whole (68 bytes rounded to 80) patterned: a write past
        // the task shows.
        for (u32 o = 0; o < 80; o += 4) s.memory.put32(tasks[i] + o, 0x5A5A5A5A);
        for (u32 o = 0; o < 12; o += 4) s.memory.put32(owners[i] + o, 0);
        // One manager registered already.
        n.ptr_push_534090(owners[i], 0x0BADF00D);
    }
    EXPECT_EQ(n.task_533510(tasks[0], owners[0]), tasks[0]);
    // The network runner sends the constructor to its translation.
    const auto blocks_before = s.heap->allocated();
    const auto diff = test_support::GuestDiff::writable(s.memory);
    EXPECT_EQ(platform::lan::run(lan_test::context(), 0x533510, tasks[1], {owners[1]}), tasks[1]);
    {
        // The translation's whole guest difference: the task as the native
        // row built its twin (but its bucket block and owner), its bucket
        // block cleared, and the owner's list grown into a new block that
        // holds the manager already there and the task. A byte already
        // holding what it should is stated only where the call changed it.
        test_support::StatedWrites stated(s.memory, diff);
        // The blocks the call took hold the heap's fill where nothing of
        // theirs is written below.
        stated.fill_of_new_blocks(blocks_before, s.heap->allocated(), platform::fresh_block_fill());
        const auto expect = [&](u32 at, u32 v) { stated.u32(at, v); };
        test_support::GuestWrites& writes = stated.writes();
        const u32 buckets = s.memory.u32(tasks[1] + 52), list = s.memory.u32(owners[1]);
        for (u32 o = 0; o < 68; o += 4)
            expect(tasks[1] + o, o == 52 ? buckets : o == 64 ? owners[1] : s.memory.u32(tasks[0] + o));
        for (u32 i = 0; i < 4; ++i) expect(buckets + 4 * i, 0);
        expect(owners[1], list), expect(owners[1] + 4, 2), expect(owners[1] + 8, 2);
        expect(list, 0x0BADF00D), expect(list + 4, tasks[1]);
        EXPECT_TRUE(diff.wrote(writes));
    }
    expect_task_twins(s.memory, tasks[0], owners[0], tasks[1], owners[1]);
    EXPECT_EQ(s.memory.u32(tasks[1]), 0x5ECD44u);
    EXPECT_EQ(platform::native_network_stats().faults, 0u) << platform::native_network_stats().last_fault;
}

TEST(NetlibPumpsTwins, TaskManagerTwinsAgree) {
    const auto r = lan_test::child("NetlibPumpsChild.TaskManagerTwinsAgree", {"VLR_NET_TR=533510"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test

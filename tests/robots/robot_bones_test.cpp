// Robot bone sets: the bone array and child lists a set attaches, and the
// release of both.
#include <gtest/gtest.h>

#include "motion_world.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora;
using namespace velora::robots_test;
using namespace velora::test_support;
using platform::rob_set_bone_4f1cf0;
using platform::rob_unset_bone_4f2260;

// Only bones 0 to 2 have children, two each, so the set needs six child entries besides its 20
// bones. The remaining fields vary with the bone's index, so a value copied to the wrong bone
// shows up.
BoneSetSpec twenty_bones() {
    BoneSetSpec set;
    set.word0 = 0x1234;
    set.bones.resize(20);
    set.bones[0].children = {1, 2};
    set.bones[1].children = {3, 4};
    set.bones[2].children = {5, 6};
    for (std::size_t i = 0; i < 20; ++i) {
        set.bones[i].kind = static_cast<std::uint8_t>(i % 3);
        set.bones[i].chain = 1;
        set.bones[i].drop = static_cast<std::uint8_t>(i & 1);
        set.bones[i].item = 0x40 + static_cast<u32>(i);
        // Steps of 0.125 on small whole numbers are exact in a float, so the test can compare with
        // EXPECT_EQ: bone 7 holds 7.0, 7.125 and so on up to 8.0.
        for (int k = 0; k < 9; ++k) set.bones[i].rest[k] = static_cast<float>(i) + 0.125f * static_cast<float>(k);
    }
    return set;
}

TEST(RobotBones, AttachBuildsTheArrayAndChildLists) {
    MotionWorld w;
    // Written before the attach, because the test later expects this first word of the work at
    // +96.
    w.m.put32(MotionWorld::kWork, 5);
    w.skeleton(twenty_bones());
    PcRaceMemory& m = w.m;
    const u32 W = MotionWorld::kWork;
    ASSERT_EQ(w.heap.blocks.size(), 1u);
    // 848 x 20 is 16960; six child entries of 4 bytes add 24, giving 16984, and the next multiple
    // of 16 is 16992.
    EXPECT_EQ(w.heap.blocks[0].bytes.size(), 16992u) << "848 x 20 + 24 rounded to 16";
    EXPECT_EQ(m.u32(W + 84), MotionWorld::kBoneFile);
    EXPECT_EQ(m.u16(W + 104), 20u);
    EXPECT_EQ(m.u16(W + 108), 0x1234u);
    EXPECT_EQ(m.u32(W + 96), 5u);
    const u32 a = m.u32(W + 116);
    EXPECT_EQ(a, w.heap.blocks[0].address);
    for (u32 i : {0u, 1u, 7u, 19u}) {
        const u32 b = w.bone(i);
        // The set stores an offset and the attached bone an address: bone 7's item 0x47 becomes
        // kBoneFile + 0x47.
        EXPECT_EQ(m.u32(b + 64), MotionWorld::kBoneFile + 0x40 + i);
        EXPECT_EQ(m.u8(b + 68), i % 3);
        EXPECT_EQ(m.u8(b + 69), 1u);
        EXPECT_EQ(m.u8(b + 70), i & 1);
        EXPECT_EQ(m.u32(b + 824), i);
        EXPECT_EQ(m.u32(b), 0u);
        EXPECT_EQ(m.u32(b + 72), 0u) << "a track's key field is zero";
        // The nine rest values lie 72 bytes apart, from +136 to +712.
        const u32 rest[9] = {136, 208, 280, 352, 424, 496, 568, 640, 712};
        for (u32 k = 0; k < 9; ++k) EXPECT_EQ(m.f32(b + rest[k]), static_cast<float>(i) + 0.125f * k);
    }
    // Child lists follow the bones, in bone order.
    EXPECT_EQ(m.u32(w.bone(0) + 816), a + 848 * 20);
    // Each list before this one holds two 4-byte entries, hence the step of 8 bytes.
    EXPECT_EQ(m.u32(w.bone(1) + 816), a + 848 * 20 + 8);
    EXPECT_EQ(m.u32(w.bone(2) + 816), a + 848 * 20 + 16);
    // A bone without children gets a null list word, not the address just past the last list.
    EXPECT_EQ(m.u32(w.bone(3) + 816), 0u);
    // List entries are addresses of bones, not indices: bone 1's second child is bone 4.
    EXPECT_EQ(m.u32(m.u32(w.bone(1) + 816) + 4), w.bone(4));
    EXPECT_EQ(m.u32(m.u32(w.bone(2) + 816)), w.bone(5));
}

TEST(RobotBones, AttachDetachAndTheirEdges) {
    struct Case {
        const char* what;
        std::int64_t override_count;  // bone 1's +48
        u32 set;                      // 0: attach with set 0 after a first attach
        bool detach_twice;
    };
    const Case cases[] = {
        {"set 0 releases and keeps +84", -1, 0, false},
        {"detaching twice only clears the words", -1, 1, true},
        {"+48 = 0 with a child table", 0, 1, false},
    };
    // Each case starts from a fresh world, so the block and free counts are its own.
    for (const Case& k : cases) {
        MotionWorld w;
        BoneSetSpec set;
        set.bones.resize(3);
        set.bones[1].children = {2};
        set.bones[1].child_count_override = k.override_count;
        w.skeleton(set);
        PcRaceMemory& m = w.m;
        const u32 W = MotionWorld::kWork;
        // A child count of 0 wins over the child table: bone 1 names bone 2 as a child, yet gets
        // neither a list nor a count. This case ends here, without a detach.
        if (k.override_count == 0) {
            EXPECT_EQ(m.u32(w.bone(1) + 816), 0u) << k.what;
            EXPECT_EQ(m.u8(w.bone(1) + 71), 0u) << k.what;
            continue;
        }
        // Kept now because the release zeroes +116, and the last check of the set 0 case still
        // reads bone 1 in the released block.
        const u32 array = m.u32(W + 116);
        if (k.set == 0) {
            rob_set_bone_4f1cf0(m, w.heap, w.stacks, W, 0, MotionWorld::kBoneFile);
            EXPECT_EQ(m.u32(W + 84), MotionWorld::kBoneFile) << k.what;
            EXPECT_EQ(m.u32(W + 116), 0u) << k.what;
            EXPECT_EQ(m.u16(W + 104), 0u) << k.what;
            EXPECT_FALSE(w.heap.blocks[0].live) << k.what;
            EXPECT_EQ(m.u32(array + 848 + 816), 0u) << "child-list words are cleared first";
        }
        if (k.detach_twice) {
            rob_unset_bone_4f2260(m, w.heap, w.stacks, W);
            // The second call finds no array left, so the heap still counts a single free.
            rob_unset_bone_4f2260(m, w.heap, w.stacks, W);
            EXPECT_EQ(m.u32(W + 84), 0u) << k.what;
            EXPECT_EQ(w.heap.frees, 1u) << k.what;
        }
    }
}

TEST(RobotBones, AFullRobotHeapLeavesTheSetWithoutArray) {
    MotionWorld w;
    // Leaves 16 bytes below the limit, while two bones need at least 1696, so the allocation
    // fails.
    w.heap.next = platform::RobotHeap::kLimit - 16;
    BoneSetSpec set;
    set.bones.resize(2);
    w.skeleton(set);
    // The bone file's address is stored even though the array could not be had; +116 is what tells
    // the two outcomes apart.
    EXPECT_EQ(w.m.u32(MotionWorld::kWork + 84), MotionWorld::kBoneFile);
    EXPECT_EQ(w.m.u32(MotionWorld::kWork + 116), 0u);
    EXPECT_EQ(w.stacks.count_a, 0u) << "both allocator states come back";
    EXPECT_EQ(w.stacks.count_b, 0u);
    // The engine skips a set without its array.
    w.m.put32(platform::kMotionEngineMode, 0xA5A5A5A5);  // an evaluation would set the engine's mode
    const std::uint32_t flags = w.m.u32(MotionWorld::kWork + 8);
    // Bit 0x20 must start clear, or finding it set afterwards would prove nothing.
    ASSERT_EQ(flags & 0x20, 0u);
    // Taken after the test's own writes, so that only what the calculation writes counts as a
    // difference.
    const auto diff = velora::test_support::GuestDiff::writable(w.m);
    platform::rob_motion_calc_4f2520(*w.ctx, MotionWorld::kWork);
    // Only the flags: no bone is written; the step clamps the frame at the
    // length of 0 of a work without a motion (end reached and clamped, the
    // frame stays 0), and the work is evaluated.
    EXPECT_TRUE(
        diff.wrote(velora::test_support::GuestWrites().u32(MotionWorld::kWork + 8, flags | 0x4 | 0x8 | 0x20)));
}

TEST(RobotBones, ReleasingAnArrayTheHeapNeverGaveThrows) {
    MotionWorld w;
    BoneSetSpec set;
    set.bones.resize(1);
    w.skeleton(set);
    w.m.put32(MotionWorld::kWork + 116, 0x72345670);
    w.m.put16(MotionWorld::kWork + 104, 0);  // no child-list words to clear first
    EXPECT_THROW(rob_unset_bone_4f2260(w.m, w.heap, w.stacks, MotionWorld::kWork), std::runtime_error);
}

}  // namespace

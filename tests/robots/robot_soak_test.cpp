// Many races in a row: the tables load, a motion group requested and
// released, and a bone set attached and detached through the robots call
// hook, with the motion heap and the robot heap not growing after the
// first race.
#include <gtest/gtest.h>

#include <memory>

#include "race/race_glue.h"
#include "race/race_robots.h"
#include "robots/robots_module.h"
#include "runtime/native_runtime_context.h"
#include "support/robot_files_writer.h"
#include "support/synthetic_install.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora;
using namespace velora::platform;
using namespace velora::test_support;
using u32 = std::uint32_t;

// Runs 500 races on one runtime context, so that anything a race leaves behind would pile up. A
// race loads the tables, requests group 0, attaches a bone set to the motion work at kMotion,
// starts and steps a motion, then detaches the set and releases the group. The heap marks noted
// after the first race are compared once, after the last.
constexpr u32 kMotion = 0x82F5F0;

TEST(RobotSoak, FiveHundredRacesKeepBothHeapsInPlace) {
    auto c = std::make_unique<NativeRuntimeContext>();
    NativeRaceRobots& r = c->race.robots;
    OpenedInstall install;
    BoneSetSpec set;
    set.bones.resize(12);
    // Links the bones into one chain: bone 0 has child 1, bone 10 has child 11, and bone 11 has
    // none.
    for (std::uint16_t i = 0; i + 1 < 12; ++i) set.bones[i].children = {static_cast<std::uint16_t>(i + 1)};
    LoaderAssetPack pack = robot_loader_assets(write_bone_bin({set}), write_motdata_table(motion_records(63)));
    c->frontend.loader_pack = &pack;
    c->frontend.retail_store = &install.store;
    MotionSpec motion;
    BoneTracksSpec b;
    b.bone = 3;
    b.tracks[4].animated = true;
    b.tracks[4].keys = {{0, {half_of(0.0f)}}, {30, {half_of(1.0f)}}};
    motion.bones = {b};
    install.install.write_sz("Anims/G00.sz", motion_group_sz_body({motion}));
    std::vector<std::uint8_t> arena(64 * 32);
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 32};
    // Makes one call through the robots hook. Memory is mapped anew first, then the arguments fill
    // k.args in order and k.count tells how many there are.
    auto call = [&](u32 x86, u32 ecx, std::initializer_list<u32> args) {
        robots_detail::map_memory(*c, r, false);
        PcRaceContext ctx{r.memory, stack, robots_detail::make_hook(*c, r, stack, nullptr), nullptr};
        PcRaceCall k;
        k.address = x86;
        k.ecx = ecx;
        u32 i = 0;
        for (u32 a : args) k.args[i++] = a;
        k.count = i;
        return ctx.service(k);
    };
    u32 motion_next = 0, robot_next = 0;
    std::size_t motion_blocks = 0, robot_blocks = 0;
    for (int race = 0; race < 500; ++race) {
        native_rob_motion_tables_init(*c);
        ASSERT_TRUE(r.motion.loaded) << r.motion.status;
        std::string error;
        ASSERT_TRUE(native_rob_motion_group_request_4f2020(*c, 0, 1, error)) << error;
        robots_detail::map_memory(*c, r, false);
        // Read straight from r.memory, not through call, hence the mapping just before.
        const u32 bone = r.memory.u32(0x84D974);
        call(0x4F1CF0, kMotion, {bone, bone});
        ASSERT_NE(r.memory.u32(kMotion + 116), 0u);
        ASSERT_EQ(call(0x4F2280, kMotion, {0}), 1u);
        for (int frame = 0; frame < 3; ++frame) call(0x4F2520, kMotion, {});
        ASSERT_EQ(r.memory.u32(kMotion + 8) & 0x20, 0x20u);
        call(0x4F2260, kMotion, {});
        ASSERT_TRUE(native_rob_motion_group_release_4f21c0(*c, 0));
        // What the first race allocates for good must not count as growth, so the marks wait for
        // its release.
        if (race == 0) {
            motion_next = r.motion.next;
            robot_next = r.heap.next;
            motion_blocks = r.motion.heap.size();
            robot_blocks = r.heap.blocks.size();
        }
    }
    EXPECT_EQ(r.motion.next, motion_next);
    EXPECT_EQ(r.heap.next, robot_next);
    EXPECT_EQ(r.motion.heap.size(), motion_blocks);
    EXPECT_EQ(r.heap.blocks.size(), robot_blocks);
    // Running totals, one per race: they show that the level heaps above do not come from races
    // that did nothing.
    EXPECT_EQ(r.motion.groups, 500u);
    EXPECT_EQ(r.heap.frees, 500u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

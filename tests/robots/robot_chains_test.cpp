// The swing chains over synthetic swing data: set-up and its joint blocks,
// 600 steps that keep the links, spheres pushing joints out, the solo word,
// the kinds without spheres, no swing data, the heap's refusals, reset.
#include <gtest/gtest.h>

#include <cmath>

#include "chars_world.h"
#include "robots/robot_chains.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora;
using namespace velora::robots_test;
using u32 = std::uint32_t;

constexpr u32 kModelData = 0x660000;  // character data, swing data, definitions, links
constexpr u32 kBones = 0x680000;
constexpr u32 kSpheres = 0x5E6740;    // sphere table of kinds 5 to 8

struct Chains : ::testing::Test {
    CharsWorld w;
    platform::RobotHeap heap;
    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(4096);
    std::vector<std::uint8_t> bones = std::vector<std::uint8_t>(848 * 4);
    std::vector<std::uint8_t> records = std::vector<std::uint8_t>(512 * 8);
    std::vector<std::uint8_t> matrices = std::vector<std::uint8_t>(2048 * 8);
    std::vector<std::uint8_t> scratch = std::vector<std::uint8_t>(112 * 16);
    std::vector<std::uint8_t> mask = std::vector<std::uint8_t>(4);
    std::vector<std::uint8_t> globals = std::vector<std::uint8_t>(0xA0);  // 0x85A718..
    std::vector<std::uint8_t> last = std::vector<std::uint8_t>(20);       // 0x85DE50..
    std::vector<std::uint8_t> lists = std::vector<std::uint8_t>(712);     // 0x7134E0..
    std::vector<std::uint8_t> spheres = std::vector<std::uint8_t>(512);

    void SetUp() override {
        w.memory.map(kModelData, data.data(), data.size());
        w.memory.map(kBones, bones.data(), bones.size());
        w.memory.map(platform::kRobotChainRecords, records.data(), records.size());
        w.memory.map(platform::kRobotJointMatrices, matrices.data(), matrices.size());
        w.memory.map(0x857900, scratch.data(), scratch.size());
        w.memory.map(0x85A710, mask.data(), mask.size());
        w.memory.map(0x85A718, globals.data(), globals.size());
        w.memory.map(0x85DE50, last.data(), last.size());
        w.memory.map(0x7134E0, lists.data(), lists.size());
        w.memory.map(kSpheres, spheres.data(), spheres.size());
        for (u32 i = 0; i < 32; ++i) w.memory.put32(0x7136D0 + 4 * i, 0x857900 + 112 * i);
        for (u32 b = 0; b < 4; ++b) w.put_matrix(kBones + 848 * b, translation(0, 1, 0));
    }
    // A robot in `slot` of character `kind` with `chains` chains of `links`
    // links of `length`, hanging from bone 0, index lists all 0.
    void robot(u32 slot, u32 kind, u32 chains, u32 links, float length) {
        const u32 work = CharsWorld::kWork + 144 * slot;
        const u32 motion = CharsWorld::kMotion + 164 * slot;
        w.memory.put32(work, slot);
        w.memory.put32(work + 8, kind);
        w.memory.put32(0x82F388 + 4 * kind, kModelData);
        w.memory.put32(kModelData + 28, kModelData + 64);
        const u32 d = kModelData + 64;
        w.memory.put32(d, chains);
        w.memory.put32(d + 8, kModelData + 128);
        w.memory.put32(d + 12, kModelData + 1024);
        w.memory.put32(d + 16, kModelData + 2048);
        for (u32 i = 0; i < chains; ++i) {
            const u32 g = kModelData + 128 + 36 * i;
            w.memory.put32(g, 0);
            w.memory.put32(g + 4, 0);
            w.memory.put32(g + 8, links);
            for (u32 k = 0; k < 6; ++k) w.memory.putf(g + 12 + 4 * k, 0.0f);
            w.memory.putf(g + 12, 0.05f * static_cast<float>(i));
        }
        for (u32 j = 0; j < 16; ++j) w.memory.putf(kModelData + 1024 + 8 * j + 4, length);
        w.memory.put16(motion + 104, 4);
        w.memory.put32(motion + 116, kBones);
    }
    u32 joints(u32 slot, u32 chain = 0) const {
        return w.memory.u32(platform::kRobotChainRecords + 512 * slot + 32 * chain + 12);
    }
    driving::CourseProbe position(u32 slot, u32 j, u32 chain = 0) const {
        const u32 at = joints(slot, chain) + 44 * j + 4;
        return {w.memory.f32(at), w.memory.f32(at + 4), w.memory.f32(at + 8)};
    }
    void init(u32 slot) {
        platform::rob_dangle_init_514f60(*w.ctx, heap, CharsWorld::kWork + 144 * slot, CharsWorld::kMotion + 164 * slot);
    }
    void ctrl(u32 slot) {
        platform::rob_dangle_ctrl_515040(*w.ctx, CharsWorld::kWork + 144 * slot, CharsWorld::kMotion + 164 * slot);
    }
};

float distance(const driving::CourseProbe& a, const driving::CourseProbe& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

TEST_F(Chains, InitBuildsJointsAndSettlesThem) {
    robot(0, 9, 2, 5, 0.1f);
    init(0);
    ASSERT_NE(joints(0), 0u);
    EXPECT_EQ(w.memory.u32(platform::kRobotChainRecords + 8), 6u) << "n + 1 joints";
    EXPECT_EQ(heap.blocks.size(), 2u);
    EXPECT_EQ(heap.blocks[0].bytes.size(), 6u * 44 + 8) << "6 x 44 rounded to 16";
    EXPECT_EQ(w.memory.u32(0x85A710), 1u) << "placement bit of slot 0";
    // Matrix slots handed out 64 bytes per joint over both chains.
    EXPECT_EQ(w.memory.u32(joints(0) + 44 + 32), platform::kRobotJointMatrices);
    EXPECT_EQ(w.memory.u32(joints(0, 1) + 44 + 32), platform::kRobotJointMatrices + 5 * 64);
    EXPECT_EQ(w.memory.u32(0x85DE60), platform::kRobotJointMatrices + 10 * 64);
    for (u32 j = 1; j <= 5; ++j) EXPECT_EQ(w.memory.f32(joints(0) + 44 * j + 36), 0.002f);
    EXPECT_EQ(w.memory.f32(joints(0) + 28), 0.1f) << "the anchor's next link";
    // The anchor through bone 0's matrix; the settling steps let every
    // joint fall below it.
    EXPECT_EQ(position(0, 0).y, 1.0f);
    for (u32 j = 1; j <= 5; ++j) {
        EXPECT_LT(position(0, j).y, 1.0f) << j;
        EXPECT_LE(distance(position(0, j), position(0, j - 1)), 0.1f * 1.00001f) << j;
    }
    // Reset frees both blocks and clears the records.
    platform::rob_dangle_reset_514e80(w.memory, heap, CharsWorld::kWork);
    EXPECT_EQ(heap.frees, 2u);
    EXPECT_EQ(joints(0), 0u);
    EXPECT_EQ(w.memory.u32(platform::kRobotChainRecords), 0u);
}

// A chain hangs from its bone's matrix; a bone word with bit 15 set, or
// one at or past the robot's bone count, hangs it from the model's origin.
TEST_F(Chains, AChainHangsFromItsBoneOrTheModelOrigin) {
    w.put_matrix(kBones + 848 * 3, translation(0, 3, 0));
    const struct {
        u32 bone;
        float y;
    } cases[] = {{3, 3.0f}, {0, 1.0f}, {4, 0.0f}, {0x8000, 0.0f}, {0xFFFFFFFF, 0.0f}, {0xFFFF8003, 0.0f}};
    for (const auto& c : cases) {
        robot(0, 9, 1, 2, 0.1f);
        w.memory.put32(kModelData + 128, c.bone);
        init(0);
        EXPECT_EQ(position(0, 0).y, c.y) << std::hex << c.bone;
    }
}

// Characters with a stiffness table of their own (kind 13 here) take each
// joint's stiffness from it, joint 1 from the chain's first entry.
TEST_F(Chains, StiffnessFromTheCharactersTableFromTheChainsFirstEntry) {
    robot(0, 13, 1, 3, 0.1f);
    init(0);
    // The chain's index words: its first stiffness entry, which with the
    // words after it also picks each joint's sphere list (all empty).
    w.memory.put32(kModelData + 2048, 1);
    for (const u32 e : {0x5E6900u, 0x5E6904u}) w.memory.put32(e, 0x5E6910);
    const float stiffness[] = {0.011f, 0.022f, 0.033f, 0.044f, 0.055f};
    for (u32 k = 0; k < 5; ++k) w.memory.putf(0x7134F0 + 4 * k, stiffness[k]);
    ctrl(0);
    for (u32 j = 1; j <= 3; ++j) EXPECT_EQ(w.memory.f32(joints(0) + 44 * j + 36), stiffness[j]) << j;
}

// Kinds 14 and 15 share a sphere table and a stiffness table of their own;
// kind 16 has neither and keeps the set-up's stiffness.
TEST_F(Chains, StiffnessOfKinds14And15FromTheirSharedTable) {
    std::vector<std::uint8_t> table(64);
    w.memory.map(0x5E6AE0, table.data(), table.size());
    const float stiffness[] = {0.011f, 0.022f, 0.033f, 0.044f, 0.055f};
    for (u32 k = 0; k < 5; ++k) w.memory.putf(0x713570 + 4 * k, stiffness[k]);
    for (u32 k = 0; k < 5; ++k) w.memory.putf(0x7134F0 + 4 * k, 0.5f);  // kind 13's, not taken
    for (const u32 kind : {14u, 15u, 16u}) {
        SCOPED_TRACE(kind);
        robot(0, kind, 1, 3, 0.1f);
        init(0);
        w.memory.put32(kModelData + 2048, 1);
        for (const u32 e : {0x5E6AE0u, 0x5E6AE4u}) w.memory.put32(e, 0x5E6AF0);
        ctrl(0);
        for (u32 j = 1; j <= 3; ++j)
            EXPECT_EQ(w.memory.f32(joints(0) + 44 * j + 36), kind == 16 ? 0.002f : stiffness[j]) << j;
    }
}

// A step leaves a chain whose bone word has bit 15 set, or names a bone at
// or past the robot's count, as it was; bone 3, the last, moves it.
TEST_F(Chains, AStepPassesOverAChainWithoutItsBone) {
    for (const u32 bone : {3u, 4u, 0x8000u, 0xFFFF8003u}) {
        SCOPED_TRACE(bone);
        robot(0, 9, 1, 3, 0.1f);
        init(0);
        w.memory.put32(kModelData + 128, bone);
        w.memory.putf(0x85A720, 0.01f);
        w.memory.put32(0x85A710, 0x00A50001);  // slot 0's placement bit among other robots'
        const driving::CourseProbe before = position(0, 3);
        const auto diff = test_support::GuestDiff::writable(w.memory);
        ctrl(0);
        const driving::CourseProbe after = position(0, 3);
        const bool moved = after.x != before.x || after.y != before.y || after.z != before.z;
        EXPECT_EQ(moved, bone == 3);
        // Passed over, the chain keeps every joint: the step only clears the
        // robot's placement bit.
        if (bone != 3) {
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(0x85A710, 0x00A50000)));
        }
    }
}

// A sphere definition on a bone takes that bone's matrix; one whose bone
// has bit 15 set, or is at or past the robot's count, ends the list.
TEST_F(Chains, ASphereOnABoneOrTheListsEnd) {
    w.put_matrix(kBones + 848 * 3, translation(0, 3, 0));
    for (const u32 bone : {3u, 4u, 0x8000u, 0xFFFF8003u}) {
        SCOPED_TRACE(bone);
        robot(0, 5, 1, 1, 10.0f);
        init(0);
        w.memory.put32(0x85A710, 0);
        w.memory.put32(kSpheres, kSpheres + 64);
        const u32 def = kSpheres + 64;
        w.memory.put32(def, 0xFFFFFFFF);
        w.memory.put32(def + 4, 1);
        w.memory.putf(def + 8, 0.5f);
        w.memory.putf(def + 12, 40.0f);  // far from every joint: nothing is pushed
        w.memory.put32(def + 32, bone);
        w.memory.put32(def + 32 + 4, 7);
        w.memory.putf(def + 32 + 8, 0.25f);
        w.memory.putf(def + 32 + 12, 50.0f);
        w.memory.putf(def + 32 + 16, 1.5f);
        w.memory.putf(def + 32 + 20, -60.0f);
        w.memory.put32(def + 64 + 4, 0);
        w.memory.put32(0x857900 + 28, 0xEEEEEEEE);
        ctrl(0);
        EXPECT_EQ(w.memory.u32(0x857900), 1u);
        EXPECT_EQ(w.memory.f32(0x857900 + 4), 40.0f);
        if (bone == 3) {
            EXPECT_EQ(w.memory.u32(0x857900 + 28), 7u);
            EXPECT_EQ(w.memory.f32(0x857900 + 28 + 4), 50.0f);
            EXPECT_EQ(w.memory.f32(0x857900 + 28 + 8), 4.5f) << "through bone 3's matrix";
            EXPECT_EQ(w.memory.f32(0x857900 + 28 + 12), -60.0f);
            EXPECT_EQ(w.memory.u32(0x857900 + 56), 0u);
        } else {
            EXPECT_EQ(w.memory.u32(0x857900 + 28), 0u);
        }
    }
}

TEST_F(Chains, SixHundredStepsKeepTheLinks) {
    robot(0, 9, 1, 6, 0.08f);
    init(0);
    w.memory.putf(0x85A720, 0.003f);  // a steady push along x
    for (int step = 0; step < 600; ++step) {
        // The hanging bone sways.
        w.put_matrix(kBones, translation(0.05f * std::sin(static_cast<float>(step) * 0.1f), 1, 0));
        ctrl(0);
        for (u32 j = 1; j <= 6; ++j) {
            const float d = distance(position(0, j), position(0, j - 1));
            ASSERT_LE(d, 0.08f * 1.00001f) << step << " " << j;
            ASSERT_TRUE(std::isfinite(position(0, j).x)) << step;
        }
    }
    EXPECT_EQ(w.memory.u32(0x85A710), 0u) << "placed once, then the bit is cleared";
    // Each joint's matrix aims its x axis along the link to the next joint.
    const u32 slot1 = w.memory.u32(joints(0) + 44 + 32);
    const driving::CourseProbe p0 = position(0, 0), p1 = position(0, 1);
    const float len = distance(p0, p1);
    const std::array<float, 16> m = w.matrix(slot1);
    EXPECT_NEAR(m[0], (p1.x - p0.x) / len, 1e-3);
    EXPECT_NEAR(m[1], (p1.y - p0.y) / len, 1e-3);
    EXPECT_NEAR(m[12], p0.x, 1e-5);
    EXPECT_NEAR(m[13], p0.y, 1e-5);
}

TEST_F(Chains, SpheresPushJointsOut) {
    robot(0, 5, 1, 1, 10.0f);
    init(0);
    // A sphere for link 0 through the table of kind 5: centre just beyond
    // the joint, in model space (bone -1), so that the push-out moves it
    // toward the anchor and the link's limit does not bind.
    // The joint halfway along its link, at rest, and no placing first.
    w.memory.put32(0x85A710, 0);
    const u32 joint = joints(0) + 44;
    w.memory.putf(joint + 4, 5.0f);
    for (u32 o = 8; o < 28; o += 4) w.memory.putf(joint + o, o == 8 ? 1.0f : 0.0f);
    const driving::CourseProbe p = position(0, 1);
    w.memory.put32(kSpheres, kSpheres + 64);
    const u32 def = kSpheres + 64;
    w.memory.put32(def, 0xFFFFFFFF);
    w.memory.put32(def + 4, 1);
    w.memory.putf(def + 8, 0.5f);
    w.memory.putf(def + 12, p.x + 0.1f);
    w.memory.putf(def + 16, p.y);
    w.memory.putf(def + 20, p.z);
    // A sphere on bone 4, one past the robot's four bones, ends the list.
    w.memory.put32(def + 32, 4);
    w.memory.put32(def + 32 + 4, 1);
    w.memory.putf(def + 32 + 8, 0.5f);
    w.memory.put32(def + 64 + 4, 0);  // the end
    ctrl(0);
    EXPECT_EQ(w.memory.u32(joints(0) + 44 + 40), 0x857900u) << "the joint's list";
    EXPECT_EQ(w.memory.u32(0x857900), 1u);
    EXPECT_EQ(w.memory.u32(0x857900 + 28), 0u);
    const driving::CourseProbe q = position(0, 1);
    EXPECT_NEAR(distance(q, {p.x + 0.1f, p.y, p.z}), 0.5f, 1e-5) << "on the surface";
    EXPECT_LT(q.x, p.x) << "pushed away from the centre";
}

// One step over the shared sphere list: an entry of another type is passed
// over, a joint outside a sphere stays, one inside is pushed to its
// surface; a chain without its bone or its joints takes no step; the two
// sphere lists the game never sets refuse.
TEST_F(Chains, AStepOverTheSharedSphereList) {
    robot(0, 1, 1, 1, 10.0f);  // a kind without sphere tables of its own
    init(0);
    const u32 chain = platform::kRobotChainRecords;
    const u32 joint = joints(0) + 44;
    const u32 count = w.memory.u32(chain + 8);
    std::vector<std::uint8_t> saved(44 * count);
    for (u32 i = 0; i < saved.size(); ++i) saved[i] = w.memory.u8(joints(0) + i);
    const auto restore = [&] {
        for (u32 i = 0; i < saved.size(); ++i) w.memory.put8(joints(0) + i, saved[i]);
        w.memory.putf(joint + 4, 5.0f);
        for (u32 o = 8; o < 28; o += 4) w.memory.putf(joint + o, o == 8 ? 1.0f : 0.0f);
    };
    w.memory.put32(0x85A710, 0);  // no placing first
    const auto step = [&] {
        restore();
        ctrl(0);
        return position(0, 1);
    };
    const driving::CourseProbe free = step();
    const u32 list = kSpheres + 256;
    w.memory.put32(0x85DE5C, list);
    const auto sphere = [&](u32 e, u32 type, float dx, float radius) {
        w.memory.put32(list + 28 * e, type);
        w.memory.putf(list + 28 * e + 4, free.x + dx);
        w.memory.putf(list + 28 * e + 8, free.y);
        w.memory.putf(list + 28 * e + 12, free.z);
        w.memory.putf(list + 28 * e + 16, radius);
    };
    sphere(0, 2, 0.1f, 0.5f);
    w.memory.put32(list + 28, 0);
    const driving::CourseProbe other = step();
    EXPECT_EQ(other.x, free.x) << "another type is passed over";
    sphere(0, 1, 0.1f, 0.05f);
    const driving::CourseProbe outside = step();
    EXPECT_EQ(outside.x, free.x) << "outside the sphere";
    sphere(0, 2, 0.1f, 0.5f);
    sphere(1, 1, 0.1f, 0.5f);
    w.memory.put32(list + 56, 0);
    const driving::CourseProbe inside = step();
    EXPECT_NEAR(distance(inside, {free.x + 0.1f, free.y, free.z}), 0.5f, 1e-5) << "on the surface";

    w.memory.put32(0x85DE5C, 0x722C60);
    EXPECT_THROW(step(), std::logic_error);
    w.memory.put32(0x85DE5C, 0);
    w.memory.put32(0x85DE58, 1);
    EXPECT_THROW(step(), std::logic_error);
    w.memory.put32(0x85DE58, 0);

    // No bone, or no joints: the joints stay as they were.
    for (const u32 field : {0u, 4u}) {
        const u32 before = w.memory.u32(chain + field);
        w.memory.put32(chain + field, 0);
        const driving::CourseProbe held = step();
        EXPECT_EQ(held.x, 5.0f) << field;
        w.memory.put32(chain + field, before);
    }
}

TEST_F(Chains, SoloWordMovesOnlyItsRobot) {
    robot(0, 9, 1, 3, 0.1f);
    init(0);
    robot(2, 9, 1, 3, 0.1f);
    init(2);
    // The solo tables: no stiffness, an empty sphere list.
    std::vector<std::uint8_t> solo(64);
    w.memory.map(0x7147A8, solo.data(), solo.size());
    w.memory.put32(0x7147A8, 0x7147A8 + 16);
    w.memory.putf(0x85A720, 0.01f);
    w.memory.put32(0x85A714, 3);  // robot 2 alone
    const driving::CourseProbe b = position(2, 3);
    ASSERT_EQ(w.memory.u32(0x85A710), 0b101u);  // both still to be placed
    const auto kept = test_support::GuestDiff::writable(w.memory);
    ctrl(0);
    EXPECT_TRUE(kept.wrote(test_support::GuestWrites()));
    ctrl(2);
    EXPECT_NE(position(2, 3).x, b.x);
}

TEST_F(Chains, KindsWithoutSpheresKeepTheirStiffness) {
    for (u32 kind : {9u, 10u, 11u, 12u}) {
        robot(0, kind, 1, 3, 0.1f);
        init(0);
        w.memory.put32(joints(0) + 44 * 2 + 40, 0x12345678);
        ctrl(0);
        for (u32 j = 1; j <= 3; ++j) {
            EXPECT_EQ(w.memory.f32(joints(0) + 44 * j + 36), 0.002f) << kind;
            EXPECT_EQ(w.memory.u32(joints(0) + 44 * j + 40), 0u) << kind;
        }
    }
}

TEST_F(Chains, NoSwingDataTouchesNothing) {
    robot(0, 9, 1, 3, 0.1f);
    w.memory.put32(kModelData + 28, 0);
    w.memory.put32(platform::kRobotChainRecords, 0xABCD);
    w.memory.put32(0x85DE60, 0xA5A5A5A5);  // the next matrix slot, which a build would set first
    const auto kept = test_support::GuestDiff::writable(w.memory);
    init(0);
    EXPECT_TRUE(kept.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(heap.blocks.empty());
    const auto still = test_support::GuestDiff::writable(w.memory);
    ctrl(0);
    EXPECT_TRUE(still.wrote(test_support::GuestWrites()));
}

TEST_F(Chains, JointBlocksTheHeapCannotGive) {
    for (u32 links : {0xFFFFFFFFu, 0x5D1745Du, 0x200000u}) {
        robot(0, 9, 1, links, 0.1f);
        // Every record of the robot holds stale words but no joints (a
        // block there would be freed), as does the next matrix slot: the
        // reset and the chain's first words show before the refusal.
        for (u32 at = 0; at < 512; at += 4)
            w.memory.put32(platform::kRobotChainRecords + at, at % 32 == 12 ? 0 : 0xA5A50000 | at);
        w.memory.put32(0x85DE60, 0xA5A5A5A5);
        const auto diff = test_support::GuestDiff::writable(w.memory);
        try {
            init(0);
            ADD_FAILURE() << links;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "rob dangle: 580253 returned NULL (the PC writes through it)") << links;
        }
        EXPECT_TRUE(heap.blocks.empty()) << "no wrapped small block for " << links;
        test_support::GuestWrites reset;
        for (u32 chain = 0; chain < 16; ++chain)
            for (const u32 field : {0u, 4u, 8u, 16u}) reset.u32(platform::kRobotChainRecords + 32 * chain + field, 0);
        const u32 record = platform::kRobotChainRecords;
        EXPECT_TRUE(diff.wrote(reset.u32(0x85DE60, platform::kRobotJointMatrices)
                                   .u32(record, kModelData + 128)
                                   .u32(record + 4, kModelData + 1024)
                                   .f32(record + 20, 0.0f)
                                   .f32(record + 24, 0.0f)
                                   .f32(record + 28, 0.0f)))
            << links;
    }
}

}  // namespace

// A robot's motion world: the RobMotion tables block, one loaded motion
// group, a motion table, bone.bin, the motion work of slot 0, the engine
// globals and the frame step mapped at their guest addresses, and a bone
// set attached through the bone-set builder.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "robots/robot_files.h"
#include "robots/robot_motion.h"
#include "support/robot_files_writer.h"

namespace velora::robots_test {

using platform::PcRaceContext;
using platform::PcRaceMemory;
using u32 = std::uint32_t;

struct MotionWorld {
    static constexpr u32 kWork = 0x82F5F0;
    static constexpr u32 kBoneFile = 0x70000000;
    static constexpr u32 kGroup = 0x70100000;
    static constexpr u32 kTable = 0x70200000;

    std::vector<std::uint8_t> tables = std::vector<std::uint8_t>(1284, 0);
    std::vector<std::uint8_t> work = std::vector<std::uint8_t>(164, 0);
    std::vector<std::uint8_t> globals = std::vector<std::uint8_t>(52, 0);
    std::vector<std::uint8_t> step = std::vector<std::uint8_t>(4, 0);
    std::vector<std::uint8_t> bone_file;
    std::vector<std::uint8_t> group;
    std::vector<std::uint8_t> table = std::vector<std::uint8_t>(64, 0);
    platform::RobotHeap heap;
    driving::PcAllocatorStateStacks stacks;
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(64 * 64);
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
    PcRaceMemory m;
    std::unique_ptr<PcRaceContext> ctx;

    MotionWorld() {
        m.map(0x84D970, tables.data(), tables.size());
        m.map(kWork, work.data(), work.size());
        m.map(0x85B2B8, globals.data(), globals.size());
        m.map(0x842114, step.data(), step.size());
        m.map(kTable, table.data(), table.size());
        m.put32(0x84D970, kTable);
        // Group 0's motion list: the words 0x1000 + i.
        m.put32(kTable + 4, kTable + 16);
        for (u32 i = 0; i < 8; ++i) m.put32(kTable + 16 + 4 * i, 0x1000 + i);
        m.putf(0x842114, 1.0f);
        m.putf(kWork + 24, 1.0f);
        ctx = std::make_unique<PcRaceContext>(PcRaceContext{m, stack, {}, nullptr});
    }

    // Maps bone.bin and attaches its set 0.
    void skeleton(const test_support::BoneSetSpec& set) {
        bone_file = test_support::write_bone_bin({set});
        m.map(kBoneFile, bone_file.data(), bone_file.size());
        platform::rob_set_bone_4f1cf0(m, heap, stacks, kWork, kBoneFile, kBoneFile);
    }
    // Maps the motion group as group 0.
    void motions(const std::vector<test_support::MotionSpec>& list) {
        group = test_support::write_motion_group(list);
        m.map(kGroup, group.data(), group.size());
        m.put32(0x84DD68, kGroup);
    }
    u32 bone(u32 i) const { return m.u32(kWork + 116) + platform::kMotionBoneBytes * i; }
    std::array<float, 16> matrix(u32 at) const {
        std::array<float, 16> out;
        for (u32 i = 0; i < 16; ++i) out[i] = m.f32(at + 4 * i);
        return out;
    }
    std::array<float, 3> vec(u32 at) const { return {m.f32(at), m.f32(at + 4), m.f32(at + 8)}; }
    void put_vec(u32 at, std::array<float, 3> v) {
        for (u32 i = 0; i < 3; ++i) m.putf(at + 4 * i, v[i]);
    }
    platform::robots_detail::Engine engine() { return platform::robots_detail::Engine(*ctx); }
};

// A track of keys {frame, value} with type-1 payloads.
inline test_support::TrackSpec keys(std::initializer_list<std::pair<std::uint16_t, float>> list) {
    test_support::TrackSpec t;
    t.animated = true;
    for (auto [frame, value] : list) t.keys.push_back({frame, {test_support::half_of(value)}});
    return t;
}
inline test_support::TrackSpec constant(float value) {
    test_support::TrackSpec t;
    t.animated = true;
    t.constant = true;
    t.constant_value = test_support::half_of(value);
    return t;
}

}  // namespace velora::robots_test

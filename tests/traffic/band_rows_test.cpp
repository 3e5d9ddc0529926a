// The router's renderer rows the course band reaches: the current matrix as
// a device transform by the game's table, the pass words cleared, and the
// request heap's operator delete.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "d3d9/pc_soft_device.h"
#include "race/race_area_manager.h"
#include "render/pc_flush.h"
#include "render/pc_render_queue.h"
#include "render/pc_scene_renderer.h"
#include "support/globals_view.h"
#include "support/guest_ranges.h"
#include "support/synthetic_image.h"
#include "support/thrown.h"
#include "traffic_rig.h"

namespace {

using velora::platform::PcRaceCall;
using velora::platform::traffic_module::TrafficUnported;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::TrafficRig;
using u32 = std::uint32_t;

// The renderer's globals before a call; after it, their whole difference
// against the writes a row expects (a stated write in no range of them
// fails).
class GlobalsDiff {
public:
    explicit GlobalsDiff(const velora::platform::PcRenderGlobals& g)
        : view_(velora::test_support::globals_view(g)), diff_(GuestDiff::writable(view_)) {}
    ::testing::AssertionResult wrote(const GuestWrites& expected) const { return diff_.wrote(expected); }

private:
    velora::platform::PcRaceMemory view_;
    GuestDiff diff_;
};

struct TransformLog : velora::platform::PcSoftD3D9Device {
    using PcSoftD3D9Device::PcSoftD3D9Device;
    std::vector<u32> kinds;
    std::vector<float> x;  // the translation x of each
    void set_transform(u32 kind, const float m[16]) override {
        kinds.push_back(kind);
        x.push_back(m[12]);
        PcSoftD3D9Device::set_transform(kind, m);
    }
};

struct BandRows : ::testing::Test {
    TrafficRig rig;
    TransformLog device{64, 48};
    std::unique_ptr<velora::platform::PcSceneRenderer> renderer;
    void SetUp() override {
        ASSERT_TRUE(velora::test_support::ensure_default_synthetic_image());
        renderer = std::make_unique<velora::platform::PcSceneRenderer>(device);
    }
    u32 call(u32 x86, std::initializer_list<u32> args, u32 eax = 0x5EED) {
        PcRaceCall c;
        c.address = x86;
        c.eax = eax;
        c.count = static_cast<u32>(args.size());
        std::copy(args.begin(), args.end(), c.args);
        return rig.run(c);
    }
};

TEST_F(BandRows, TransformRowPicksTheStateByIndexWithTheCurrentMatrix) {
    rig.context.renderer_links.renderer = renderer.get();
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 0, 0, 1};
    std::memcpy(rig.arena.data(), moved, 64);
    struct Case {
        u32 k, state;
    };
    for (const Case& c : {Case{6, 256}, Case{0, 2}, Case{9, 259}, Case{10, 2}, Case{0xFFFFFFFF, 2}}) {
        device.kinds.clear();
        device.x.clear();
        const GlobalsDiff globals(renderer->globals);
        const GuestDiff guest = GuestDiff::writable(rig.traffic.memory);
        EXPECT_EQ(call(0x409E00, {c.k}), 0u);
        EXPECT_TRUE(globals.wrote(GuestWrites())) << c.k << ": the device's transform alone";
        EXPECT_TRUE(guest.wrote(GuestWrites())) << c.k;
        EXPECT_EQ(device.kinds, std::vector<u32>{c.state}) << c.k;
        EXPECT_EQ(device.x, std::vector<float>{7.0f}) << c.k;
    }
    EXPECT_EQ(device.world()[12], 7.0f);
    EXPECT_EQ(rig.routed(0x409E00), 5u);
}

TEST_F(BandRows, PassResetClearsBothWordsAndNeedsTheRenderer) {
    EXPECT_EQ(velora::test_support::thrown<TrafficUnported>([&] { call(0x410670, {}); }),
              std::string("PC 410670: no scene renderer for the transform rows"));
    rig.context.renderer_links.renderer = renderer.get();
    // The two words and the one between them hold values of their own.
    renderer->globals.w(0x89EDE0) = 5;
    renderer->globals.w(0x89EDE4) = 0xA5A5A5A5u;
    renderer->globals.w(0x89EDE8) = 6;
    const GlobalsDiff globals(renderer->globals);
    const GuestDiff guest = GuestDiff::writable(rig.traffic.memory);
    call(0x410670, {});
    EXPECT_TRUE(globals.wrote(GuestWrites().u32(0x89EDE0, 0).u32(0x89EDE8, 0)));
    EXPECT_TRUE(guest.wrote(GuestWrites())) << "no guest byte";
}

// Outside a display (no draw list) the draw rows draw at once on the linked
// renderer through the list player: the slot row stores the router's
// current matrix as the renderer's matrix of that slot and no other, the
// pass rows set the detail level and give the saved one back, the immediate
// row turns immediate mode off, and a model of no resource draws nothing.
// Without a renderer each refuses.
TEST_F(BandRows, DrawRowsWithoutADrawListDrawAtOnce) {
    const u32 leaves[] = {0x4044A0, 0x4044C0, 0x4044E0, 0x409DF0, 0x4052B0, 0x4052C0, 0x405360, 0x4056D0};
    for (const u32 x86 : leaves) {
        char text[64];
        std::snprintf(text, sizeof text, "PC %X: no scene renderer for the draw rows", x86);
        EXPECT_EQ(velora::test_support::thrown<TrafficUnported>([&] { call(x86, {1}); }), std::string(text));
    }
    rig.context.renderer_links.renderer = renderer.get();
    auto& globals = renderer->globals;
    const float m[16] = {0.5f, 0.25f, 0, 0, -0.25f, 0.5f, 0, 0, 0, 0, 2.0f, 0, 11.0f, -13.0f, 17.0f, 1};
    std::memcpy(rig.arena.data(), m, 64);
    // The view, the projection, a texture slot and the last slot callers name.
    for (const u32 slot : {0u, 1u, 2u, 15u}) {
        // The slot holds 0xA5 words first, so each of its 16 shows.
        for (u32 i = 0; i < 16; ++i) globals.w(velora::platform::kTransformBlock + 64 * slot + 4 * i) = 0xA5A5A5A5u;
        const GlobalsDiff whole(globals);
        EXPECT_EQ(call(0x409DF0, {slot}), 0x5EEDu) << slot;
        if (slot == 0) {
            // The view derives further matrices and the camera; its own
            // slot is the row's.
            const std::array<float, 16> got = globals.matrix(velora::platform::kTransformBlock);
            for (int i = 0; i < 16; ++i) EXPECT_EQ(got[i], m[i]) << i;
            continue;
        }
        GuestWrites w;
        for (u32 i = 0; i < 16; ++i) w.f32(velora::platform::kTransformBlock + 64 * slot + 4 * i, m[i]);
        EXPECT_TRUE(whole.wrote(w)) << slot << ": that slot's matrix and nothing else";
    }
    EXPECT_EQ(rig.routed(0x409DF0), 4u);

    velora::platform::PcRenderContext& r = *renderer->render_context;
    r.detail_threshold = 5;
    call(0x4044A0, {});
    call(0x4044E0, {9});
    EXPECT_EQ(r.detail_threshold, 9);
    call(0x4044C0, {});
    EXPECT_EQ(r.detail_threshold, 5);
    r.immediate = 1;
    call(0x4052B0, {});
    EXPECT_EQ(r.immediate, 0u);
    call(0x405360, {0xFFFFFFFFu, 1, 0, 0, 0, 0});
    call(0x4056D0, {0xFFFFFFFFu, 0, 0, 0});
    call(0x4052C0, {});
    const auto& played = velora::platform::native_race_area(rig.context).draw_leaves;
    for (const u32 x86 : leaves) {
        EXPECT_EQ(played.count(x86), 1u) << std::hex << x86;
        EXPECT_EQ(rig.routed(x86), x86 == 0x409DF0 ? 4u : 1u) << std::hex << x86;
    }
    EXPECT_EQ(played.at(0x409DF0), 4u);
    // The router's stack is left as it was.
    EXPECT_EQ(rig.stack.depth, 0);
}

TEST_F(BandRows, OperatorDeleteFreesARequestHeapBlock) {
    auto& heap = velora::platform::traffic_module::ensure_request_heap(rig.traffic);
    heap.map(rig.traffic.memory);
    const u32 block = call(0x580253, {64});
    ASSERT_NE(block, 0u);
    const std::size_t held = heap.allocated().size();
    call(0x580C38, {block});
    EXPECT_EQ(heap.allocated().size(), held - 1);
    EXPECT_EQ(rig.routed(0x580C38), 1u);
}

TEST_F(BandRows, TextCallsAndTheHudTextJoinThePendingDrawsInCallOrder) {
    std::uint8_t* strings = rig.block(0x900000, 0x100);
    std::memcpy(strings, "-", 2);
    std::memcpy(strings + 0x10, "%d pts", 7);
    std::memcpy(strings + 0x20, "1234", 5);
    std::memcpy(strings + 0x40, "abcdefghijklmnopqrstuvwxy", 26);  // 25 characters
    rig.traffic.pending_draws.clear();
    call(0x429530, {0x2C004D, 0x43FA0000, 0x43320000, 3, 7});
    call(0x42CA60, {3});
    call(0x42CC60, {0x3F800000, 0x3F800000});
    call(0x42CCB0, {1});
    call(0x42CC00, {340, 194});
    call(0x42CCE0, {0x900000});
    call(0x42CCE0, {0x900010, 12});
    call(0x4BC990, {10, 355, 210, 0x900020});
    const auto& q = rig.traffic.pending_draws;
    ASSERT_EQ(q.size(), 8u);
    const std::vector<u32> kinds = {0x429530, 0x42CA60, 0x42CC60, 0x42CCB0, 0x42CC00, 0x42CCE0, 0x42CCE0, 0x4BC990};
    for (std::size_t i = 0; i < q.size(); ++i) EXPECT_EQ(q[i].kind, kinds[i]) << i;
    EXPECT_EQ(q[0].params[4], 7u);
    EXPECT_EQ(q[1].params[0], 3u);
    EXPECT_EQ(q[2].params[1], 0x3F800000u);
    EXPECT_EQ(q[4].params[0], 340u);
    EXPECT_EQ(q[4].params[1], 194u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&q[5].params[1]), "-");
    EXPECT_STREQ(reinterpret_cast<const char*>(&q[6].params[1]), "12 pts");
    EXPECT_EQ(q[7].params[1], 355u);
    EXPECT_STREQ(reinterpret_cast<const char*>(q[7].data), "1234");
    // A print longer than the record holds is refused with its address.
    EXPECT_EQ(velora::test_support::thrown<TrafficUnported>([&] { call(0x42CCE0, {0x900040}); }),
              std::string("PC 42CCE0: 42CCE0 text longer than 24 characters"));
    EXPECT_EQ(q.size(), 8u);
}

}  // namespace

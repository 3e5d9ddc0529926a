// The stage objects: lanes loaded from the installation at their guest
// bases, made ready on the second call, released with their event ranges
// closed; the dynamic-object refusal; the row records of the stage pack;
// and the temporary mappings of the object routines.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "install/exe_packs.h"
#include "install/retail_asset_store.h"
#include "race/race_area_manager.h"
#include "race_area/race_area_service.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora;
using platform::NativeRaceAreaRuntime;
using platform::PcRaceCall;
using platform::PcRaceMissingService;

constexpr std::uint32_t kName = 0x5F2A00;  // free room in the image's first data range
const char kFile[] = "Stage/obj.sz";

struct Objects : ::testing::Test {
    std::unique_ptr<platform::NativeRuntimeContext> c;
    platform::RetailAssetStore store;
    std::vector<std::uint8_t> file;

    void SetUp() override {
        test_support::SyntheticImage image;
        image.put(kName, kFile, sizeof kFile);
        // The event ranges of the group-0 lanes: lane 1 holds 320..322.
        image.put32(0x5DA050 + 8, 320);
        image.put32(0x5DA050 + 12, 3);
        std::string error;
        ASSERT_TRUE(
            test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes), &error))
            << error;
        c = std::make_unique<platform::NativeRuntimeContext>();
        c->game_mode.retail_store = &store;
        // Sized: a size word, then 16 bytes whose relocation table is empty.
        file.assign(4 + 16, 0);
        file[0] = 16;
        file[8] = 0xAB;
        store.guest_file_cache[std::string("I:") + kFile] = file;
    }
    NativeRaceAreaRuntime& r() { return platform::native_race_area(*c); }
    std::uint32_t call(std::uint32_t x86, std::initializer_list<std::uint32_t> args = {}) {
        PcRaceCall k;
        k.address = x86;
        for (std::uint32_t a : args) k.args[k.count++] = a;
        return platform::native_race_area_call(*c, nullptr, k);
    }
    std::string refusal(std::uint32_t x86, std::initializer_list<std::uint32_t> args) {
        try {
            call(x86, args);
        } catch (const PcRaceMissingService& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(Objects, AGroupOneLaneLoadsThenBecomesReadyWithoutAnotherRead) {
    EXPECT_EQ(call(0x4F0430, {kName, 2}), 1u);
    platform::StageObjectLane& lane = r().object_lanes[1][2];
    EXPECT_EQ(lane.state, 1u);
    EXPECT_EQ(lane.name, kFile);
    EXPECT_EQ(lane.flags, 2u);
    ASSERT_EQ(lane.bytes.size(), 16u + 8u);
    EXPECT_EQ(r().memory.u8(0x2D000004), 0xAB);  // mapped at once, in the same frame

    store.guest_file_cache.clear();  // the second call reads no file
    EXPECT_EQ(call(0x4F0430, {kName, 2}), 0u);
    EXPECT_EQ(lane.state, 2u);
    EXPECT_EQ(lane.data, 0x2D000000u + 16u);
    EXPECT_EQ(lane.base, 0x2D000000u);
    EXPECT_EQ(lane.loads, 1u);
    EXPECT_EQ(call(0x4F0430, {kName, 2}), 0u);  // ready: nothing to do
    EXPECT_EQ(lane.loads, 1u);
    EXPECT_EQ(refusal(0x4F0430, {kName, 3}), "PC 4f0430: stage-object lane 3 outside 0..2");
}

TEST_F(Objects, LoadingGroupZeroLaneZeroClosesTheOpenedObjects) {
    c->events.slots[310].flags = 2;  // running
    c->events.slots[311].flags = 1;  // opening
    c->events.slots[348].flags = 2;  // past the range
    EXPECT_EQ(call(0x4F10D0, {kName, 0}), 1u);
    EXPECT_NE(c->events.slots[310].flags & 3, 2);
    EXPECT_EQ(c->events.slots[311].flags, 1);
    EXPECT_EQ(c->events.slots[348].flags, 2);
    EXPECT_EQ(r().object_lanes[0][0].flags, 7u);
    EXPECT_EQ(r().memory.u8(0x28000004), 0xAB);
}

TEST_F(Objects, AReleasedLaneKeepsItsBytesUntilTheNextRebuildAndClosesItsRange) {
    call(0x4F10D0, {kName, 1});
    const std::uint8_t* old = r().object_lanes[0][1].bytes.data();
    c->events.slots[320].flags = 2;
    c->events.slots[322].flags = 2;
    c->events.slots[323].flags = 2;
    call(0x4F11B0, {1});
    platform::StageObjectLane& lane = r().object_lanes[0][1];
    EXPECT_EQ(lane.state, 0u);
    EXPECT_TRUE(lane.bytes.empty());
    ASSERT_EQ(r().retired_buffers.size(), 1u);
    EXPECT_EQ(r().retired_buffers[0].data(), old);  // still alive, where the map pointed
    EXPECT_EQ(r().retired_buffers[0][4], 0xAB);
    EXPECT_NE(c->events.slots[320].flags & 3, 2);
    EXPECT_NE(c->events.slots[322].flags & 3, 2);
    EXPECT_EQ(c->events.slots[323].flags, 2);
    EXPECT_EQ(r().object_ranges_closed, 1u);
    call(0x4F0910, {5});  // the next call's rebuild frees them
    EXPECT_TRUE(r().retired_buffers.empty());
    EXPECT_EQ(r().memory.find(0x28000000 + 0x1000000, 4), nullptr);
}

TEST_F(Objects, VisibilityFrameAndDynamicOpenMapTheBlockOnlyWhileTheyRun) {
    driving::Bytes::store32(c->race.g_84d6d8.data() + 536, 44);
    EXPECT_EQ(call(0x4F0910, {9}), 44u);
    EXPECT_EQ(driving::Bytes::load32(c->race.g_84d6d8.data() + 536), 9u);
    EXPECT_EQ(r().memory.find(0x84D6D8, 4), nullptr);
    EXPECT_EQ(refusal(0x4F0CB0, {0x166, 1, 0x7D2D80}), "PC 4f0cb0: dynamic object event 166 outside 15C..165");
    EXPECT_EQ(refusal(0x4F0CB0, {0x15B, 1, 0x7D2D80}), "PC 4f0cb0: dynamic object event 15b outside 15C..165");
    EXPECT_EQ(refusal(0x4F0CB0, {0x15C, 1, 0x7D2D80}), "");
    EXPECT_EQ(r().object_events_opened, 1u);
    EXPECT_EQ(r().memory.find(0x84D6D8, 4), nullptr);
}

struct Rows : Objects {
    platform::Stage17AssetPack pack;
    void SetUp() override {
        Objects::SetUp();
        pack.records[3].token_a = 0x1234;
        pack.records[3].table_a.fill(0x11);
        pack.records[5].token_b = 0x5678;
        pack.records[5].table_b.fill(0x22);
        c->stage_pack = &pack;
    }
};

TEST_F(Rows, RecordsLoadOnceUntilTheirFlagIsCleared) {
    call(0x4EFB50, {0x1234});
    EXPECT_EQ(c->start.g_84bd08[95], 0x11);
    EXPECT_EQ(r().row_a_id, 0x1234u);
    pack.records[3].table_a.fill(0x33);
    call(0x4EFB50, {0x1234});
    EXPECT_EQ(c->start.g_84bd08[0], 0x11);  // loaded: nothing reloads
    call(0x4EF860);
    call(0x4EFB50, {0x1234});
    EXPECT_EQ(c->start.g_84bd08[0], 0x33);
    call(0x4EFAF0, {0x5678});
    EXPECT_EQ(c->start.g_84bf60[349], 0x22);
    // Soft refusals: counted, 0.
    call(0x4EF850);
    EXPECT_EQ(call(0x4EFAF0, {0}), 0u);
    EXPECT_EQ(call(0x4EFAF0, {0x9999}), 0u);
    EXPECT_EQ(r().missing[0x4EFAF0], 2u);
    EXPECT_FALSE(r().row_b_loaded);
}

TEST_F(Rows, TheCopyRunsUnderTemporaryMappingsOnly) {
    const std::size_t before = [&] {
        platform::native_race_area_memory(*c);
        return r().memory.count();
    }();
    call(0x4EFD20, {0x1234, 1});  // the defaults from the row record
    EXPECT_TRUE(r().object_defaults_used);
    EXPECT_EQ(r().block_6a5dc4[0], 0x11);
    EXPECT_EQ(r().memory.count(), before);
    EXPECT_EQ(r().memory.find(0x84BD08, 4), nullptr);
    EXPECT_NE(r().memory.u8(0x6A5DC4), 0x11);  // the executable's bytes again
    call(0x4EFD20, {0x4321, 0});  // no such row: counted only
    EXPECT_EQ(r().missing[0x4EFD20], 1u);
    EXPECT_EQ(r().routed[0x4EFD20], 1u);
}

}  // namespace

namespace {

TEST_F(Objects, TheCollisionReleasePointsTheQueryWorkAtTheLane) {
    c->scene_world.collision.lanes = {2, 2, 2, 2};
    c->race_area_inputs.course_query.fill(0x55);
    EXPECT_EQ(call(0x43DE50, {2}), 0u);
    const std::array<std::uint32_t, 18>& q = c->race_area_inputs.course_query;
    for (std::uint32_t i = 0; i < 15; ++i) EXPECT_EQ(q[i], 2u) << i;
    EXPECT_EQ(q[15], 0x55u);  // word 15 is not the lane's
    EXPECT_EQ(q[16], 0u);     // byte 64
    EXPECT_EQ(q[17], 2u);     // byte 68
    EXPECT_EQ(c->scene_world.collision.lanes[2], 0u);
    EXPECT_EQ(c->scene_world.collision.lanes[1], 2u);
    EXPECT_EQ(r().collision_releases, 1u);
    EXPECT_EQ(r().routed.at(0x43DE50), 1u);
    EXPECT_EQ(refusal(0x43DE50, {4}), "PC 43de50: collision lane outside 0..3");
    EXPECT_EQ(r().collision_releases, 1u);
}

}  // namespace

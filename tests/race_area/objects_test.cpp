// The stage objects: lanes loaded from the installation at their guest
// bases, made ready on the second call, released with their event ranges
// closed; the dynamic-object refusal; the row records of the stage pack;
// and the temporary mappings of the object routines.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "install/exe_packs.h"
#include "install/retail_asset_store.h"
#include "race/race_area_manager.h"
#include "race_area/race_area_service.h"
#include "runtime/native_runtime_context.h"
#include "support/guest_ranges.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora;
using platform::NativeRaceAreaRuntime;
using platform::PcRaceCall;
using platform::PcRaceMissingService;

constexpr std::uint32_t kName = 0x5F2A00;  // free room in the image's first data range
const char kFile[] = "Stage/obj.sz";
// Names whose tails decide whether the file is read inflated.
constexpr std::uint32_t kOtherName = kName + 0x40;
const char* const kOtherNames[] = {"Stage/OBJ.SZ", "Stage/obj.bin", "a.z"};

struct Objects : ::testing::Test {
    std::unique_ptr<platform::NativeRuntimeContext> c;
    platform::RetailAssetStore store;
    std::vector<std::uint8_t> file;

    void SetUp() override {
        test_support::SyntheticImage image;
        image.put(kName, kFile, sizeof kFile);
        for (std::uint32_t i = 0; i < std::size(kOtherNames); ++i)
            image.put(kOtherName + 0x40 * i, kOtherNames[i], static_cast<std::uint32_t>(std::strlen(kOtherNames[i]) + 1));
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
    // A new context over the installed image, the store holding the file.
    void fresh() {
        c = std::make_unique<platform::NativeRuntimeContext>();
        c->game_mode.retail_store = &store;
        store.guest_file_cache.clear();
        store.guest_file_cache[std::string("I:") + kFile] = file;
    }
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

// A name ending in .sz or .SZ is read inflated, any other as it is; a name
// word of 0 makes the lane ready without a file.
TEST_F(Objects, TheNamesTailChoosesTheInflatedFile) {
    struct Case {
        std::uint32_t name;
        const char* file;
        bool inflated;
    };
    const Case cases[] = {{kOtherName, "Stage/OBJ.SZ", true},
                          {kOtherName + 0x40, "Stage/obj.bin", false},
                          {kOtherName + 0x80, "a.z", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        store.guest_file_cache.clear();
        store.guest_file_cache[std::string(k.inflated ? "I:" : "R:") + k.file] = file;
        call(0x4F11B0, {1});
        EXPECT_EQ(call(0x4F10D0, {k.name, 1}), 1u) << r().first_fault;
        EXPECT_EQ(r().object_lanes[0][1].name, k.file);
        if (k.inflated) { EXPECT_EQ(r().memory.u8(0x29000004), 0xAB); }
    }
    call(0x4F11B0, {2});
    EXPECT_EQ(call(0x4F10D0, {0, 2}), 0u);
    EXPECT_EQ(r().object_lanes[0][2].state, 2u);
    EXPECT_TRUE(r().object_lanes[0][2].bytes.empty());
}

// Each refusal of a load names the file; the lane is left as it was. An
// image of exactly the lane's 16 MB window loads; one byte more does not.
TEST_F(Objects, EachRefusalOfALoadNamesItsFile) {
    const auto sized = [](std::size_t payload) {
        std::vector<std::uint8_t> f(4 + payload, 0);
        driving::Bytes::store32(f.data(), static_cast<std::uint32_t>(payload));
        return f;
    };
    struct Case {
        const char* what;
        std::function<void()> set;
        const char* refusal;  // its start
    };
    const Case cases[] = {
        {"no store", [this] { c->game_mode.retail_store = nullptr; }, "PC 44fd80: no retail store for Stage/obj.sz"},
        {"no file", [this] { store.guest_file_cache.clear(); }, "PC 44f990: file Stage/obj.sz unreadable: "},
        {"a size past the file", [this] { store.guest_file_cache[std::string("I:") + kFile] = {64, 0, 0, 0, 1}; },
         "PC 44f990: Stage/obj.sz: "},
        {"one byte past the window",
         [&] { store.guest_file_cache[std::string("I:") + kFile] = sized(0x1000000 - 8 + 1); },
         "PC 44f990: Stage/obj.sz: larger than the synthetic window"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fresh();
        k.set();
        const std::string text = refusal(0x4F0430, {kName, 2});
        EXPECT_EQ(text.rfind(k.refusal, 0), 0u) << text;
        EXPECT_EQ(r().object_lanes[1][2].state, 0u);
        EXPECT_TRUE(r().object_lanes[1][2].bytes.empty());
    }
    fresh();
    store.guest_file_cache[std::string("I:") + kFile] = sized(0x1000000 - 8);
    EXPECT_EQ(call(0x4F0430, {kName, 2}), 1u) << r().first_fault;
    EXPECT_EQ(r().object_lanes[1][2].bytes.size(), 0x1000000u);
}

// 0x4F03A0 points a group-0 lane's data at the word its first argument
// names, and a zero word leaves the lane without data; an address the
// stage objects do not answer is refused, not answered with 0.
TEST_F(Objects, TheLaneDataWordAndAnUnknownAddress) {
    // A word of the area globals (the current record's), which every call's
    // map holds.
    constexpr std::uint32_t kWord = 0x7D3188;
    const auto put = [this](std::uint32_t v) {
        driving::Bytes::store32(r().area.globals.data() + (kWord - 0x7D2D80), v);
    };
    put(0x1234);
    EXPECT_EQ(call(0x4F03A0, {kWord, 1}), 0u);
    EXPECT_EQ(r().object_lanes[0][1].data, 0x1234u);
    EXPECT_EQ(r().object_lanes[0][2].data, 0u);
    put(0x5678);
    EXPECT_EQ(call(0x4F03A0, {kWord, 1}), 0u);
    EXPECT_EQ(r().object_lanes[0][1].data, 0x5678u);
    put(0);
    EXPECT_EQ(call(0x4F03A0, {kWord, 1}), 0u);
    EXPECT_EQ(r().object_lanes[0][1].data, 0u);
    EXPECT_EQ(r().routed[0x4F03A0], 3u);
    EXPECT_NE(refusal(0x4F0D11, {}), "");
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
    // The visibility block's whole difference: the list flag.
    const test_support::GuestDiff frame(std::span<const std::uint8_t>(c->race.g_84d6d8), 0x84D6D8);
    EXPECT_EQ(call(0x4F0910, {9}), 44u);
    EXPECT_TRUE(frame.wrote(test_support::GuestWrites().u32(0x84D8F0, 9)));
    EXPECT_EQ(r().memory.find(0x84D6D8, 4), nullptr);
    // The refusals write nothing; the open fills the first dynamic record
    // with the ten words at 0x7D2D80 (distinct words here, put through the
    // map every call builds), status 1, the kind and the list flag.
    constexpr std::uint32_t kWords = 0x7D2D80;
    platform::native_race_area_memory(*c);
    for (std::uint32_t k = 0; k < 10; ++k) r().memory.put32(kWords + 4 * k, 0xA0B0C000u + k);
    const test_support::GuestDiff open(std::span<const std::uint8_t>(c->race.g_84d6d8), 0x84D6D8);
    EXPECT_EQ(refusal(0x4F0CB0, {0x166, 1, 0x7D2D80}), "PC 4f0cb0: dynamic object event 166 outside 15C..165");
    EXPECT_EQ(refusal(0x4F0CB0, {0x15B, 1, 0x7D2D80}), "PC 4f0cb0: dynamic object event 15b outside 15C..165");
    EXPECT_TRUE(open.wrote(test_support::GuestWrites()));
    EXPECT_EQ(refusal(0x4F0CB0, {0x15C, 1, kWords}), "");
    test_support::GuestWrites record;
    for (std::uint32_t k = 0; k < 10; ++k) record.u32(0x84D6D8 + 4 * k, 0xA0B0C000u + k);
    EXPECT_TRUE(open.wrote(record.u32(0x84D6D8 + 40, 1).u32(0x84D6D8 + 44, 1).u32(0x84D6D8 + 48, 9)));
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
    // Both current records' whole difference over a call: record A (96
    // bytes at 0x84BD08) filled with `a`, record B (350 at 0x84BF60) with
    // `b`, or left (0).
    const auto loads = [this](std::uint32_t x86, std::uint32_t id, std::uint8_t a, std::uint8_t b) {
        const test_support::GuestDiff da(std::span<const std::uint8_t>(c->start.g_84bd08), 0x84BD08);
        const test_support::GuestDiff db(std::span<const std::uint8_t>(c->start.g_84bf60), 0x84BF60);
        const std::uint32_t result = call(x86, {id});
        test_support::GuestWrites wa, wb;
        if (a != 0) wa.bytes(0x84BD08, std::vector<std::uint8_t>(96, a));
        if (b != 0) wb.bytes(0x84BF60, std::vector<std::uint8_t>(350, b));
        EXPECT_TRUE(da.wrote(wa)) << std::hex << x86 << " " << id;
        EXPECT_TRUE(db.wrote(wb)) << std::hex << x86 << " " << id;
        return result;
    };
    loads(0x4EFB50, 0x1234, 0x11, 0);
    EXPECT_EQ(r().row_a_id, 0x1234u);
    pack.records[3].table_a.fill(0x33);
    loads(0x4EFB50, 0x1234, 0, 0);  // loaded: nothing reloads
    call(0x4EF860);
    loads(0x4EFB50, 0x1234, 0x33, 0);
    loads(0x4EFAF0, 0x5678, 0, 0x22);
    // Soft refusals: counted, 0, nothing loaded.
    call(0x4EF850);
    EXPECT_EQ(loads(0x4EFAF0, 0, 0, 0), 0u);
    EXPECT_EQ(loads(0x4EFAF0, 0x9999, 0, 0), 0u);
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

// Variant 9's accessors, its guest block and the record selection over a
// synthetic race file image.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "bridge/bytes.h"
#include "bridge/pc_race_memory.h"
#include "race/race_area_manager.h"
#include "race/race_hud_draws.h"
#include "race_core/race_variants.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;

class RaceVariant9 : public ::testing::Test {
protected:
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    Variant9& v() { return variant9(*context); }
    u32 value(u32 x86, std::initializer_list<u32> args = {}) {
        return native_race_attack_value(*context, x86, args.size() ? args.begin() : nullptr,
                                        static_cast<u32>(args.size()));
    }
    // `count` records of 76 bytes at the image's start, record i targeting
    // 500 + i.
    void load(u32 count, u32 image_records) {
        v().image.assign(std::size_t{76} * image_records, 0);
        for (u32 i = 0; i < image_records; ++i)
            driving::Bytes(v().image.data(), v().image.size()).put32(76 * i + 24, 500 + i);
        v().records = Variant9::kImageBase;
        v().count = count;
    }
    template <class E>
    void expect_throw(u32 x86, std::initializer_list<u32> args, const char* text) {
        try {
            value(x86, args);
            ADD_FAILURE() << "no exception from " << std::hex << x86;
        } catch (const E& e) {
            EXPECT_STREQ(e.what(), text);
        }
    }
};

TEST_F(RaceVariant9, AccessorTableAndItsErrors) {
    EXPECT_EQ(value(0x4B00D0), 0u);
    EXPECT_EQ(value(0x4B00E0), 0u);
    context->race.manager.variant9_state = 5;
    EXPECT_EQ(value(0x4B00D0), 1u);
    EXPECT_EQ(value(0x4B00E0), 1u);
    context->race.manager.variant9_state = 3;
    EXPECT_EQ(value(0x4B00E0), 0u);
    // A fresh block: index and target -1, ranks 7.
    EXPECT_EQ(value(0x4B02A0), 0xFFFFFFFFu);
    EXPECT_EQ(value(0x4B00F0), 7u);
    for (u32 stage = 0; stage < 5; ++stage) EXPECT_EQ(value(0x4B0100, {stage}), 7u);
    v().grade = 2;
    EXPECT_EQ(value(0x4B0190), 2u);

    expect_throw<std::out_of_range>(0x4B0100, {5}, "4B0100: stage outside 686260");
    expect_throw<std::invalid_argument>(0x4B0100, {}, "variant 9 accessor without its argument");
    expect_throw<std::invalid_argument>(0x4B0110, {1}, "variant 9 accessor without its argument");
    expect_throw<std::invalid_argument>(0x4B0120, {}, "not a variant 9 accessor");
}

TEST_F(RaceVariant9, RecordSelectionStoresIndexAndTargetAndConsumesIt) {
    load(30, 30);
    // (5, 2): record 21 + 5.
    EXPECT_EQ(value(0x4B0110, {5, 2}), 0u);
    EXPECT_EQ(v().block_word(0x686254), 26u);
    EXPECT_EQ(v().selected, Variant9::kImageBase + 76 * 26);
    EXPECT_EQ(value(0x4B02A0), 526u);
    EXPECT_EQ(driving::Bytes(v().image.data(), v().image.size()).u32(76 * 26 + 24), 0xFFFFFFFFu);
    // The first-record offsets of a1 = 0 (or any other), 1 and 3.
    struct Row {
        u32 a0, a1, index;
    };
    for (const Row& r : {Row{1, 0, 1}, Row{2, 1, 14}, Row{2, 3, 28}, Row{4, 9, 4}}) {
        value(0x4B0110, {r.a0, r.a1});
        EXPECT_EQ(v().block_word(0x686254), r.index) << r.a1;
        EXPECT_EQ(value(0x4B02A0), 500 + r.index);
    }
    // Its target now reads -1, which needs the course's stage records: none
    // are identified in this context.
    try {
        value(0x4B0110, {5, 2});
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "44B780: course record table (7D33BC) not identified");
    }
    // An index at or past the count selects nothing.
    value(0x4B0110, {30, 0});
    EXPECT_EQ(v().selected, 0u);
    EXPECT_EQ(v().block_word(0x686254), 30u);
}

TEST_F(RaceVariant9, ARecordPastTheFileIsRefused) {
    load(30, 10);
    EXPECT_NO_THROW(value(0x4B0110, {9, 0}));
    try {
        value(0x4B0110, {10, 0});
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "DaveZavovo record outside the file");
    }
}

TEST_F(RaceVariant9, RivalSpeedByRankWhileARaceRuns) {
    driving::Bytes car(context->frontend.g_7804b0.data(), context->frontend.g_7804b0.size());
    car.putf(452, 2.0f);
    EXPECT_EQ(value(0x4B01A0, {77, 0}), 0u);  // no race running
    context->race.manager.variant9_state = 5;
    EXPECT_EQ(value(0x4B01A0, {77, 0}), 77u);  // none active: the first argument
    v().active = 1;
    const float share[] = {0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f};
    for (u32 rank = 0; rank < 7; ++rank) {
        const float expected = static_cast<float>(share[rank] + 0.95f) * 2.0f;
        EXPECT_EQ(value(0x4B01A0, {77, 0x100 | rank}), std::bit_cast<u32>(expected)) << rank;
    }
    expect_throw<std::out_of_range>(0x4B01A0, {77, 7}, "4B01A0: rank outside 686274");
}

TEST_F(RaceVariant9, GuestBlockAndImageAreMappedWritable) {
    PcRaceMemory memory;
    native_race_attack_map(*context, memory);
    EXPECT_EQ(memory.u32(0x686254), 0xFFFFFFFFu);
    EXPECT_EQ(memory.u32(0x686270), 7u);
    EXPECT_THROW(memory.u32(Variant9::kImageBase), PcRaceUnmapped);  // not loaded
    memory.bytes(0x68625C, 4).put32(0, 2);
    EXPECT_EQ(value(0x4B00F0), 2u);

    load(1, 1);
    PcRaceMemory loaded;
    native_race_attack_map(*context, loaded);
    EXPECT_EQ(loaded.u32(Variant9::kImageBase + 24), 500u);

    // Each context keeps its own records.
    auto other = std::make_unique<NativeRuntimeContext>();
    EXPECT_EQ(variant9(*other).count, 0u);
    EXPECT_EQ(variant9(*other).block_word(0x68625C), 7u);
}

}  // namespace
}  // namespace velora::platform

namespace velora::platform {
namespace {

// Variant 8's record tables in the common save: ten entries by score.
class RaceVariant8Tables : public ::testing::Test {
protected:
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    driving::Bytes table(std::uint32_t address, std::uint32_t bytes) {
        auto& c = context->frontend.g_7b17f8;
        return driving::Bytes(c.data(), c.size()).sub(address - 0x7B17F8, bytes);
    }
    void code(std::uint32_t c) { set_guest_word(context->start.g_656234, c); }
    // Scores 1000, 900, ..., 100 in a table of `entry`-byte entries.
    void fill(driving::Bytes t, std::uint32_t entry) {
        for (std::uint32_t i = 0; i < 10; ++i) t.put32(entry * i + 20, 1000 - 100 * i);
    }
    std::vector<std::uint32_t> scores(driving::Bytes t, std::uint32_t entry) {
        std::vector<std::uint32_t> out;
        for (std::uint32_t i = 0; i < 10; ++i) out.push_back(t.u32(entry * i + 20));
        return out;
    }
};

TEST_F(RaceVariant8Tables, GoalInsertionPlacesEqualScoresFirst) {
    std::memcpy(context->frontend.g_7c23e0.data(), "ACE\0junk", 8);
    context->frontend.g_7c23e0[0x1C] = 9;
    context->frontend.g_830374[0] = 1;
    context->start.g_655b59[0] = 3;
    code(62);  // table 2
    const driving::Bytes t = table(0x7BB70C + 480 * 2, 480);
    fill(t, 48);
    Variant8& v = variant8(*context);
    v.stage_points = {11, 12, 13, 14, 15, 16};
    v.total = 600;  // equal to entry 4
    native_race_variant8_goal_4956c0(*context);
    EXPECT_EQ(scores(t, 48), (std::vector<std::uint32_t>{1000, 900, 800, 700, 600, 600, 500, 400, 300, 200}));
    const driving::Bytes e = t.sub(48 * 4, 48);
    EXPECT_STREQ(reinterpret_cast<const char*>(e.data), "ACE");
    EXPECT_EQ(e.data[4], 0);  // the name ends at its first zero
    EXPECT_EQ(e.data[16], 9);
    EXPECT_EQ(e.data[44], 1 | (3 << 2));
    for (std::uint32_t k = 0; k < 5; ++k) EXPECT_EQ(e.u32(24 + 4 * k), 11 + k);

    // Below entry 9: unchanged.
    const std::vector<std::uint32_t> before = scores(t, 48);
    v.total = 199;
    native_race_variant8_goal_4956c0(*context);
    EXPECT_EQ(scores(t, 48), before);

    // Codes below 60 have no goal table; d = 58 lies past the common save.
    code(59);
    EXPECT_NO_THROW(native_race_variant8_goal_4956c0(*context));
    code(118);
    try {
        native_race_variant8_goal_4956c0(*context);
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "448230: record table outside the common save");
    }
    code(117);  // d = 57, the last table
    v.total = 5000;
    native_race_variant8_goal_4956c0(*context);
    EXPECT_EQ(table(0x7BB70C + 480 * 57, 480).u32(20), 5000u);
}

TEST_F(RaceVariant8Tables, StageEndAboveCode59OnlyClearsTheKindPoints) {
    Variant8& v = variant8(*context);
    for (std::uint32_t c : {64u, 65u}) {
        code(c);
        v.kind_points = {1, 2, 3};
        v.spare = 4;
        v.total = 70;
        native_race_variant8_stage_end_495610(*context);
        EXPECT_EQ(v.kind_points, (std::array<std::uint32_t, 3>{}));
        EXPECT_EQ(v.spare, 0u);
        EXPECT_EQ(v.total, 70u);  // kept for the goal
    }
}

}  // namespace
}  // namespace velora::platform

namespace velora::platform {
namespace {

TEST_F(RaceVariant8Tables, StageEndWhoseManagerCallFailsInsertsNothing) {
    // The race manager cannot run here (no race memory): its failure leaves
    // the stage end before the table or the points change.
    code(3);
    const driving::Bytes t = table(0x7BDC8C + 280 * 3, 280);
    fill(t, 28);
    const std::vector<std::uint32_t> before = scores(t, 28);
    Variant8& v = variant8(*context);
    v.total = 950;
    v.kind_points = {1, 2, 3};
    EXPECT_ANY_THROW(native_race_variant8_stage_end_495610(*context));
    EXPECT_EQ(scores(t, 28), before);
    EXPECT_EQ(v.total, 950u);
    EXPECT_EQ(v.kind_points, (std::array<std::uint32_t, 3>{1, 2, 3}));
}

}  // namespace
}  // namespace velora::platform

namespace velora::platform {
namespace {

// A context built where an earlier one lived must not inherit its variant
// records: the records belong to the context and go with it.
TEST(RaceVariantRecords, AContextRebuiltInTheSameStorageStartsFresh) {
    struct Storage {
        alignas(NativeRuntimeContext) unsigned char bytes[sizeof(NativeRuntimeContext)];
    };
    const auto block = std::make_unique<Storage>();
    unsigned char* storage = block->bytes;
    auto* first = new (storage) NativeRuntimeContext();
    variant8(*first).total = 600;
    variant8(*first).stage_points[3] = 14;
    Variant9& old9 = variant9(*first);
    old9.image.assign(76, 0xAB);
    old9.records = Variant9::kImageBase;
    old9.count = 1;
    const u32 pick[] = {0, 0};
    native_race_attack_value(*first, 0x4B0110, pick, 2);
    old9.set_block_word(0x68625C, 2);
    ASSERT_EQ(old9.block_word(0x686254), 0u);
    ASSERT_EQ(old9.selected, Variant9::kImageBase);
    const std::weak_ptr<NativeRaceVariants> held = first->race_variants;
    first->~NativeRuntimeContext();
    EXPECT_TRUE(held.expired());

    auto* second = new (storage) NativeRuntimeContext();
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    EXPECT_EQ(variant8(*second).total, 0u);
    EXPECT_EQ(variant8(*second).stage_points[3], 0u);
    const Variant9& fresh = variant9(*second);
    EXPECT_TRUE(fresh.image.empty());
    EXPECT_EQ(fresh.count, 0u);
    EXPECT_EQ(fresh.selected, 0u);
    EXPECT_EQ(fresh.block_word(0x686254), 0xFFFFFFFFu);
    EXPECT_EQ(fresh.block_word(0x68625C), 7u);
    PcRaceMemory memory;
    native_race_attack_map(*second, memory);
    EXPECT_THROW(memory.u32(Variant9::kImageBase), PcRaceUnmapped);
    second->~NativeRuntimeContext();
}

}  // namespace
}  // namespace velora::platform

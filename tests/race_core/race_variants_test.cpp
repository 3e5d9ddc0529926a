// Variant 9's accessors, its guest block and the record selection over a
// synthetic race file image.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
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

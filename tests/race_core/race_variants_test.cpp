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
#include "race/race_core.h"
#include "race/race_hud_draws.h"
#include "race_core/race_variants.h"
#include "runtime/native_runtime_context.h"
#include "runtime/race_services.h"
#include "runtime/service_hole.h"
#include "install/race_asset_packs.h"
#include "support/guest_ranges.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
using test_support::GuestDiff;
using test_support::GuestWrites;

// Every guest block of a context, variant 9's block and records with them,
// at the game's addresses, with their bytes before a step: the step's
// whole difference over them.
struct ContextDiff {
    std::unique_ptr<PcRaceMemory> memory;
    std::unique_ptr<GuestDiff> diff;
    explicit ContextDiff(NativeRuntimeContext& c) : memory(std::make_unique<PcRaceMemory>()) {
        map_native_runtime_guest_blocks(c, *memory);
        native_race_attack_map(c, *memory);
        diff = std::make_unique<GuestDiff>(GuestDiff::writable(*memory));
    }
    ::testing::AssertionResult wrote(const GuestWrites& w) const { return diff->wrote(w); }
};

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
    // A fresh block: index and target -1, ranks 7. The readers write
    // nothing.
    v().grade = 2;
    {
        const ContextDiff d(*context);
        EXPECT_EQ(value(0x4B02A0), 0xFFFFFFFFu);
        EXPECT_EQ(value(0x4B00F0), 7u);
        for (u32 stage = 0; stage < 5; ++stage) EXPECT_EQ(value(0x4B0100, {stage}), 7u);
        EXPECT_EQ(value(0x4B0190), 2u);
        EXPECT_TRUE(d.wrote(GuestWrites()));
    }

    expect_throw<std::out_of_range>(0x4B0100, {5}, "4B0100: stage outside 686260");
    expect_throw<std::invalid_argument>(0x4B0100, {}, "variant 9 accessor without its argument");
    expect_throw<std::invalid_argument>(0x4B0110, {1}, "variant 9 accessor without its argument");
    expect_throw<std::invalid_argument>(0x4B0120, {}, "not a variant 9 accessor");
}

TEST_F(RaceVariant9, RecordSelectionStoresIndexAndTargetAndConsumesIt) {
    load(30, 30);
    // (5, 2): record 21 + 5.
    {
        // The index at 0x686254, the record's target at 0x686258, and the
        // record's target consumed.
        const ContextDiff d(*context);
        EXPECT_EQ(value(0x4B0110, {5, 2}), 0u);
        EXPECT_TRUE(d.wrote(
            GuestWrites().u32(0x686254, 26).u32(0x686258, 526).u32(Variant9::kImageBase + 76 * 26 + 24, 0xFFFFFFFFu)));
    }
    EXPECT_EQ(v().selected, Variant9::kImageBase + 76 * 26);
    EXPECT_EQ(value(0x4B02A0), 526u);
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
    // An index at or past the count selects nothing: the index alone.
    {
        const ContextDiff d(*context);
        value(0x4B0110, {30, 0});
        EXPECT_TRUE(d.wrote(GuestWrites().u32(0x686254, 30)));
    }
    EXPECT_EQ(v().selected, 0u);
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

// The block's words, read and written: each bound tried at its equality,
// the last word written in its four bytes alone.
TEST_F(RaceVariant9, BlockWordsStayInsideTheBlock) {
    const struct Row {
        u32 address;
        bool inside;
    } rows[] = {{0x686250, false}, {0x686253, false}, {0x686254, true},
                {0x686270, true},  {0x686271, false}, {0x686274, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.address);
        Variant9 block;
        const std::array<std::uint8_t, 32> before = block.guest_block;
        if (r.inside) {
            EXPECT_NO_THROW(block.set_block_word(r.address, 0xA1B2C3D4u));
            EXPECT_EQ(block.block_word(r.address), 0xA1B2C3D4u);
            for (std::size_t k = 0; k < 32; ++k)
                if (k < r.address - Variant9::kBlock || k >= r.address - Variant9::kBlock + 4) {
                    EXPECT_EQ(block.guest_block[k], before[k]) << k;
                }
        } else {
            EXPECT_THROW(block.set_block_word(r.address, 1), std::out_of_range);
            EXPECT_THROW((void)block.block_word(r.address), std::out_of_range);
            EXPECT_EQ(block.guest_block, before);
        }
    }
}

// Records placed one record before the image: the first index lies before
// it (its offset wraps to a record that seems to fit), the next is the
// image's first.
TEST_F(RaceVariant9, ARecordBeforeTheImageIsRefused) {
    load(30, 30);
    v().records = Variant9::kImageBase - 76;
    try {
        value(0x4B0110, {0, 0});
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "DaveZavovo record outside the file");
    }
    EXPECT_NO_THROW(value(0x4B0110, {1, 0}));
    EXPECT_EQ(v().selected, Variant9::kImageBase);
    EXPECT_EQ(value(0x4B02A0), 500u);
}

TEST_F(RaceVariant9, RivalSpeedByRankWhileARaceRuns) {
    driving::Bytes car(context->frontend.g_7804b0.data(), context->frontend.g_7804b0.size());
    car.putf(452, 2.0f);
    EXPECT_EQ(value(0x4B01A0, {77, 0}), 0u);  // no race running
    context->race.manager.variant9_state = 5;
    EXPECT_EQ(value(0x4B01A0, {77, 0}), 77u);  // none active: the first argument
    v().active = 1;
    const float share[] = {0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f};
    const ContextDiff d(*context);
    for (u32 rank = 0; rank < 7; ++rank) {
        const float expected = static_cast<float>(share[rank] + 0.95f) * 2.0f;
        EXPECT_EQ(value(0x4B01A0, {77, 0x100 | rank}), std::bit_cast<u32>(expected)) << rank;
    }
    EXPECT_TRUE(d.wrote(GuestWrites()));  // an answer alone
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
    // Every other byte of each entry its own, so a moved entry shows whole.
    for (std::uint32_t i = 0; i < 10; ++i)
        for (std::uint32_t k = 0; k < 48; ++k)
            if (k < 20 || k >= 24) t.data[48 * i + k] = static_cast<std::uint8_t>(0x80 + 16 * i + k % 16);
    Variant8& v = variant8(*context);
    v.stage_points = {11, 12, 13, 14, 15, 16};
    v.total = 600;  // equal to entry 4
    {
        // The new entry takes entry 4's place whole, entries 4 to 8 move
        // down one and entry 9 drops out; nothing else is written.
        const std::vector<std::uint8_t> before(t.data, t.data + 480);
        const std::uint32_t at = 0x7BB70C + 480 * 2;
        std::vector<std::uint8_t> entry(48, 0);
        const driving::Bytes e(entry.data(), entry.size());
        std::memcpy(entry.data(), "ACE", 3);
        entry[16] = 9;
        e.put32(20, 600);
        for (std::uint32_t k = 0; k < 5; ++k) e.put32(24 + 4 * k, 11 + k);
        entry[44] = 1 | (3 << 2);
        GuestWrites want;
        want.bytes(at + 48 * 4, entry);
        for (std::uint32_t i = 5; i < 10; ++i)
            want.bytes(at + 48 * i, std::vector<std::uint8_t>(before.begin() + 48 * (i - 1), before.begin() + 48 * i));
        const ContextDiff d(*context);
        native_race_variant8_goal_4956c0(*context);
        EXPECT_TRUE(d.wrote(want));
    }
    EXPECT_EQ(scores(t, 48), (std::vector<std::uint32_t>{1000, 900, 800, 700, 600, 600, 500, 400, 300, 200}));
    const driving::Bytes e = t.sub(48 * 4, 48);
    EXPECT_STREQ(reinterpret_cast<const char*>(e.data), "ACE");
    EXPECT_EQ(e.data[4], 0);  // the name ends at its first zero
    EXPECT_EQ(e.data[16], 9);
    EXPECT_EQ(e.data[44], 1 | (3 << 2));
    for (std::uint32_t k = 0; k < 5; ++k) EXPECT_EQ(e.u32(24 + 4 * k), 11 + k);

    // Below entry 9: nothing written.
    v.total = 199;
    {
        const ContextDiff d(*context);
        native_race_variant8_goal_4956c0(*context);
        EXPECT_TRUE(d.wrote(GuestWrites()));
    }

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
    EXPECT_EQ(native_race_variants(*context).new_record, 0);  // placed, but not first
    code(117);  // d = 57, the last table
    v.total = 5000;
    native_race_variant8_goal_4956c0(*context);
    EXPECT_EQ(table(0x7BB70C + 480 * 57, 480).u32(20), 5000u);
    EXPECT_EQ(native_race_variants(*context).new_record, 1);  // the first place is a new record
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
    Variant8& v = variant8(*context);
    v.total = 950;
    v.kind_points = {1, 2, 3};
    const ContextDiff d(*context);
    EXPECT_ANY_THROW(native_race_variant8_stage_end_495610(*context));
    EXPECT_TRUE(d.wrote(GuestWrites()));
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

namespace velora::platform {
namespace {

// Variant 8's event routines through the dispatch's station: a player car
// driving in race state 16 with its goal course loaded.
class RaceVariant8Events : public ::testing::Test {
protected:
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    std::array<std::uint8_t, 64 * 8> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 8};
    RaceAssetPack pack;

    bool invoke(std::uint32_t routine) { return native_race_variant_invoke(*context, routine, stack); }
    driving::Bytes car() { return driving::Bytes(context->frontend.g_7804b0.data(), context->frontend.g_7804b0.size()); }
    void driving(float speed) {
        car().putf(452, speed);
        context->frontend.g_7804b0[3382] = 1;  // rear-grip counter
        context->mode.current = 16;
        variant8(*context).goal_load_state = 3;  // the goal course is loaded
    }
    void kinds(std::uint32_t kind, std::uint32_t stage) {
        context->race.manager.state.put32(0x7D3874, kind);
        context->race.manager.state.put32(0x7D3944, stage);
    }
    // Mission record 1 of a two-record pack, of kind `kind`.
    void mission(std::uint32_t kind) {
        pack.bytes.assign(2 * 68, 0);
        driving::Bytes(pack.bytes.data(), pack.bytes.size()).put32(68 + 32, kind);
        pack.count = 2;
        context->start.race_pack = &pack;
        driving::Bytes::store32(context->race.manager.g_83637c.data(), 1);
    }
};

TEST_F(RaceVariant8Events, TheSixVariantRoutinesAreClaimedAndNoOther) {
    for (std::uint32_t r : {0x495740u, 0x495790u, 0x4957A0u, 0x4B0400u, 0x4B07A0u}) EXPECT_TRUE(invoke(r)) << std::hex << r;
    for (std::uint32_t r : {0x4956C0u, 0x495610u, 0x4A0000u}) EXPECT_FALSE(invoke(r)) << std::hex << r;
    EXPECT_EQ(native_race_variants(*context).failed_routine, 0u);
}

TEST_F(RaceVariant8Events, InitClearsTheRunAndDestroyReleasesTheCourseTables) {
    Variant8& v = variant8(*context);
    v.kind_points = {1, 2, 3};
    v.spare = 4;
    v.spare_pair.fill(5);
    v.goal_load_state = 3;
    v.stage_points.fill(6);
    v.total = 7;
    {
        // Of guest memory the byte at 0x8361B4 alone; the run's record is
        // the context's own.
        const ContextDiff d(*context);
        ASSERT_TRUE(invoke(0x495740));
        EXPECT_TRUE(d.wrote(GuestWrites().u8(0x8361B4, 1)));
    }
    EXPECT_EQ(context->race.manager.variant8_active, 1);
    EXPECT_EQ(v.kind_points, (std::array<std::uint32_t, 3>{}));
    EXPECT_EQ(v.spare, 0u);
    EXPECT_EQ(v.spare_pair, (std::array<std::uint8_t, 8>{}));
    EXPECT_EQ(v.goal_load_state, 1u);
    EXPECT_EQ(v.stage_points, (std::array<std::uint32_t, 15>{}));
    EXPECT_EQ(v.total, 0u);

    for (FrontendCourseTable& t : context->frontend.course_tables) {
        t.records.assign(240, 1);
        t.count = 2;
    }
    v.total = 9;
    v.stage_points[2] = 8;
    v.spare_pair.fill(5);
    v.goal_load_state = 3;
    {
        const ContextDiff d(*context);
        ASSERT_TRUE(invoke(0x4957A0));
        EXPECT_TRUE(d.wrote(GuestWrites().u8(0x8361B4, 0)));
    }
    EXPECT_EQ(context->race.manager.variant8_active, 0);
    for (const FrontendCourseTable& t : context->frontend.course_tables) {
        EXPECT_EQ(t.count, 0u);
        EXPECT_TRUE(t.records.empty());
        EXPECT_EQ(t.records.capacity(), 0u);
    }
    EXPECT_EQ(v.goal_load_state, 1u);
    EXPECT_EQ(v.spare_pair, (std::array<std::uint8_t, 8>{}));
    EXPECT_EQ(v.total, 9u);  // the points stay for the race end
    EXPECT_EQ(v.stage_points[2], 8u);
}

TEST_F(RaceVariant8Events, PointsOverASpeedSequence) {
    // Reference 2.3: the threshold is 318 x 0.95 = 302.1 km/h, or 318 for a
    // mission record of kind 3. 1.4 per frame is 303.4 km/h, 1.39 is 301.2.
    native_race_variants(*context).speed_reference = 2.3f;
    kinds(1, 2);
    struct Step {
        float speed;
        std::uint32_t mission_kind;
        std::uint32_t points;
    };
    const Step steps[] = {
        {1.4f, 0, 2}, {1.39f, 0, 1}, {1.4f, 3, 1}, {1.47f, 3, 2},
        {10.0f / 216.72f, 0, 0},  // 10 km/h or less counts nothing
        {0.04f, 0, 0},    {0.05f, 0, 1}, {-1.4f, 0, 0},
    };
    Variant8& v = variant8(*context);
    std::uint32_t total = 0;
    for (const Step& s : steps) {
        mission(s.mission_kind);
        driving(s.speed);
        ASSERT_TRUE(invoke(0x495790));
        total += s.points;
        EXPECT_EQ(v.total, total) << s.speed << " kind " << s.mission_kind;
    }
    EXPECT_EQ(v.kind_points[1], total);
    EXPECT_EQ(v.stage_points[2], total);
    // Without a race pack the record is not of kind 3: 0.95 applies.
    context->start.race_pack = nullptr;
    driving(1.4f);
    invoke(0x495790);
    EXPECT_EQ(v.total, total + 2);
}

TEST_F(RaceVariant8Events, KindAndStageWordsPickTheCountersAndOutOfRangeOnesOnlyAddToTheTotal) {
    struct Row {
        std::uint32_t kind, stage;
        int kind_index, stage_index;  // -1: none
    };
    const Row rows[] = {
        {3, 2, 0, 3}, {0, 0, 0, 0}, {2, 14, 2, 14}, {4, 1, -1, 1}, {1, 15, 1, -1}, {3, 14, 0, -1}, {0xFFFFFFFF, 0xFFFFFFFF, -1, -1},
    };
    for (const Row& r : rows) {
        Variant8& v = variant8(*context);
        invoke(0x495740);
        driving(0.05f);  // one point
        kinds(r.kind, r.stage);
        invoke(0x495790);
        EXPECT_EQ(v.total, 1u) << r.kind << "/" << r.stage;
        std::array<std::uint32_t, 3> k{};
        std::array<std::uint32_t, 15> s{};
        if (r.kind_index >= 0) k[r.kind_index] = 1;
        if (r.stage_index >= 0) s[r.stage_index] = 1;
        EXPECT_EQ(v.kind_points, k) << r.kind << "/" << r.stage;
        EXPECT_EQ(v.stage_points, s) << r.kind << "/" << r.stage;
    }
}

TEST_F(RaceVariant8Events, NothingCountsOutsideTheDrivingRace) {
    struct Row {
        const char* what;
        void (*spoil)(NativeRuntimeContext&);
    };
    const Row rows[] = {
        {"race state 15", [](NativeRuntimeContext& c) { c.mode.current = 15; }},
        {"race over", [](NativeRuntimeContext& c) { race_set_over_state_450230(c.race.manager, 1); }},
        {"rear-grip counter 0", [](NativeRuntimeContext& c) { c.frontend.g_7804b0[3382] = 0; }},
        {"rear-grip counter negative", [](NativeRuntimeContext& c) { c.frontend.g_7804b0[3382] = 0xFF; }},
        {"goal code past the goal courses", [](NativeRuntimeContext& c) { set_guest_word(c.start.g_656234, 84); }},
        {"goal course not loaded", [](NativeRuntimeContext& c) { variant8(c).goal_load_state = 1; }},
    };
    for (const Row& r : rows) {
        context = std::make_unique<NativeRuntimeContext>();
        driving(1.4f);
        r.spoil(*context);
        ASSERT_TRUE(invoke(0x495790)) << r.what;
        EXPECT_EQ(variant8(*context).total, 0u) << r.what;
        EXPECT_EQ(native_race_variants(*context).failed_routine, 0u) << r.what;
    }
    // The same context unspoilt counts.
    context = std::make_unique<NativeRuntimeContext>();
    driving(1.4f);
    invoke(0x495790);
    EXPECT_EQ(variant8(*context).total, 1u);  // reference 0: a threshold of 589 km/h
}

}  // namespace
}  // namespace velora::platform

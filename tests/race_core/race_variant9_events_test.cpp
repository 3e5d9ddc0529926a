// Variant 9's event routines over a synthetic DaveZavovo.bin of two races,
// the release of a finished race's racers and the models of the loaded
// races.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/bytes.h"
#include "install/category_files.h"
#include "install/retail_asset_store.h"
#include "race/race_attack_models.h"
#include "race/race_core.h"
#include "race/race_traffic.h"
#include "race_core/race_variants.h"
#include "runtime/native_runtime_context.h"
#include "tests/support/category_file_writer.h"
#include "tests/support/synthetic_image.h"
#include "support/guest_ranges.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
namespace fs = std::filesystem;
using test_support::GuestDiff;
using test_support::GuestWrites;

// Every guest block of a context, variant 9's block and records with them,
// at the game's addresses, with their bytes before a step: the step's
// whole difference over them.
struct Variant9Diff {
    std::unique_ptr<PcRaceMemory> memory;
    std::unique_ptr<GuestDiff> diff;
    explicit Variant9Diff(NativeRuntimeContext& c) : memory(std::make_unique<PcRaceMemory>()) {
        map_native_runtime_guest_blocks(c, *memory);
        native_race_attack_map(c, *memory);
        diff = std::make_unique<GuestDiff>(GuestDiff::writable(*memory));
    }
    ::testing::AssertionResult wrote(const GuestWrites& w) const { return diff->wrote(w); }
};

constexpr u32 kBase = 0x31000000;
constexpr const char* kCategory = "DaveZavovo_Velora2Course_Races";

// Race record i: no racers of its own (count 0), start 12 + 18 i, target
// 500 + i, its parameter block after the records.
std::vector<std::uint8_t> race_records(u32 records_start) {
    std::vector<std::uint8_t> bytes(2 * 76 + 64, 0);
    driving::Bytes b(bytes.data(), bytes.size());
    for (u32 i = 0; i < 2; ++i) {
        b.put32(76 * i + 20, 12 + 18 * i);
        b.put32(76 * i + 24, 500 + i);
        b.put32(76 * i + 56, kBase + records_start + 152);
    }
    return bytes;
}

std::vector<std::uint8_t> race_file() {
    test_support::CategoryFilePlan plan;
    plan.categories.push_back({driving::runtime_category_hash_4f1260(kCategory), 2, {}, std::nullopt});
    const u32 start = static_cast<u32>(test_support::category_records_start(plan));
    plan.categories[0].records = race_records(start);
    return test_support::write_category_file(plan);
}

class RaceVariant9Events : public ::testing::Test {
protected:
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    std::array<std::uint8_t, 64 * 8> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 8};
    RetailAssetStore store;
    fs::path root;

    void SetUp() override {
        root = fs::temp_directory_path() / ("vlr_variant9_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root / "Scripts" / "bin");
        store.root = root.string() + "/";
    }
    void TearDown() override { fs::remove_all(root); }
    void write_races(const std::vector<std::uint8_t>& bytes) {
        std::ofstream(root / "Scripts" / "bin" / "DaveZavovo.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Variant9& v() { return variant9(*context); }
    u32& state() { return context->race.manager.variant9_state; }
    bool control() { return native_race_variant_invoke(*context, 0x4B0780, stack); }
    void position(std::int16_t p) {
        const auto w = static_cast<std::uint16_t>(p);
        context->frontend.g_7804b0[100] = static_cast<std::uint8_t>(w);
        context->frontend.g_7804b0[101] = static_cast<std::uint8_t>(w >> 8);
    }
    std::string failure() { return native_race_variants(*context).failure; }
    void forget_failure() {
        native_race_variants(*context).failed_routine = 0;
        native_race_variants(*context).failure.clear();
    }
};

TEST_F(RaceVariant9Events, InitLoadSetUpAndStartWaitOverTwoRaces) {
    // The block holds a pattern, so the init's words show; the target word
    // between them is not the init's.
    for (u32 a = 0x686254; a < 0x686274; a += 4) v().set_block_word(a, 0xA5A5A5A5u);
    {
        const Variant9Diff d(*context);
        ASSERT_TRUE(native_race_variant_invoke(*context, 0x4B0400, stack));
        GuestWrites want;
        want.u32(0x686254, 0xFFFFFFFF);
        for (u32 a = 0x68625C; a < 0x686274; a += 4) want.u32(a, 7);
        EXPECT_TRUE(d.wrote(want));
    }
    EXPECT_EQ(state(), 1u);
    EXPECT_EQ(context->race.manager.variant9_known, 1u);
    EXPECT_EQ(v().block_word(0x686254), 0xFFFFFFFFu);
    EXPECT_EQ(context->frontend.event.race_variant, 9u);

    ASSERT_TRUE(control());
    EXPECT_EQ(state(), 2u);

    // No store: printed once, tried again every frame.
    ::testing::internal::CaptureStderr();
    control();
    control();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[variant9] DaveZavovo.bin not loaded: no retail store\n");
    EXPECT_EQ(state(), 2u);
    EXPECT_EQ(v().selected, 0u);

    context->frontend.retail_store = &store;
    write_races(race_file());
    control();
    EXPECT_EQ(failure(), "");
    EXPECT_EQ(state(), 3u);
    EXPECT_EQ(v().count, 2u);
    ASSERT_NE(v().records, 0u);
    EXPECT_EQ(v().selected, v().records);
    EXPECT_EQ(v().block_word(0x686254), 0u);
    EXPECT_EQ(v().block_word(0x686258), 500u);  // record 0's target, consumed
    EXPECT_EQ(driving::Bytes(v().image.data(), v().image.size()).u32(v().records - kBase + 24), 0xFFFFFFFFu);

    // State 3 waits for course position 1, then sets up the racers of the
    // selected record and has the traffic module spawn them.
    position(0);
    control();
    EXPECT_EQ(state(), 3u);
    EXPECT_EQ(context->race.manager.racer_word, 0u);
    position(1);
    control();
    EXPECT_EQ(failure(), "");
    EXPECT_EQ(context->race.manager.racer_word, v().records);
    EXPECT_EQ(context->mission_events.racer_setup.record_address, v().records);
    EXPECT_EQ(state(), 4u);

    // State 4 starts at max(start, 17) - 7: 12 -> 10, 30 -> 23; the start
    // counts one more frame down and marks the race active.
    struct Case {
        u32 record;
        std::int16_t wait, start;
    };
    for (const Case& c : {Case{0, 9, 10}, Case{1, 22, 23}}) {
        v().selected = v().records + 76 * c.record;
        state() = 4;
        v().active = 0;
        v().countdown = 0;
        forget_failure();
        position(c.wait);
        control();
        EXPECT_EQ(state(), 4u) << c.record;
        EXPECT_EQ(v().active, 0) << c.record;
        position(c.start);
        control();
        EXPECT_EQ(failure(), "") << c.record;
        EXPECT_EQ(state(), 5u) << c.record;
        EXPECT_EQ(v().active, 1) << c.record;
        EXPECT_EQ(v().countdown, 1) << c.record;
    }
}

TEST_F(RaceVariant9Events, ALoadFailureIsPrintedOnceWithTheStoresMessage) {
    context->frontend.retail_store = &store;
    state() = 2;
    ::testing::internal::CaptureStderr();
    control();
    control();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("[variant9] DaveZavovo.bin not loaded: ", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_EQ(state(), 2u);

    // A file that is no category file is an error, not a retry.
    write_races({1, 2, 3});
    control();
    EXPECT_EQ(failure(), "4F12A0: DaveZavovo.bin is not a category file");
    EXPECT_EQ(state(), 2u);
}

TEST_F(RaceVariant9Events, AFinishedRaceStoresItsRankAndShowsTheGradeMessage) {
    v().image.assign(76, 0);
    v().records = kBase;
    v().count = 1;
    v().selected = kBase;
    state() = 5;
    v().set_block_word(0x686258, 300);
    v().set_block_word(0x686254, 4);
    v().grade = 1;
    v().countdown = 1;
    v().active = 1;
    context->frontend.g_7804b0[3126] = 2;  // rank
    position(299);
    control();
    EXPECT_EQ(failure(), "");
    EXPECT_EQ(state(), 5u);
    EXPECT_EQ(v().active, 0);  // the countdown ran out

    position(300);
    {
        // The rank at 0x68625C and as stage 0's (0x686260); the stage's
        // lookup of key 0 leaves (0, level 0) as the area value cache.
        const Variant9Diff d(*context);
        control();
        EXPECT_TRUE(d.wrote(
            GuestWrites().u32(0x68625C, 2).u32(0x686260, 2).u32(0x635F2C, 0).u32(0x635F30, 0)));
    }
    EXPECT_EQ(failure(), "");
    EXPECT_EQ(v().grade, 2u);  // rank 2 below grade 2 moves the grade up
    EXPECT_EQ(v().selected, 0u);
    EXPECT_EQ(state(), 6u);
    EXPECT_EQ(v().countdown, 150);

    for (int frame = 0; frame < 149; ++frame) control();
    EXPECT_EQ(state(), 6u);
    control();
    EXPECT_EQ(failure(), "");
    EXPECT_EQ(state(), 3u);

    // The destroy empties the records and the image; outside a running race
    // it leaves the racers as they are.
    context->mission_events.racer_setup.table20.assign(20, 1);
    ASSERT_TRUE(native_race_variant_invoke(*context, 0x4B07A0, stack));
    EXPECT_EQ(context->mission_events.racer_setup.table20.size(), 20u);
    EXPECT_EQ(state(), 0u);
    EXPECT_EQ(context->race.manager.variant9_known, 1u);
    EXPECT_TRUE(v().image.empty());
    EXPECT_EQ(v().count, 0u);
    EXPECT_EQ(v().grade, 0u);
    EXPECT_EQ(v().block_word(0x686254), 0xFFFFFFFFu);
}

// The result's message once the countdown is out: grades 1..3 each name
// their scene (0x2B003F + grade) in the message object; 0 and 4 show none.
TEST_F(RaceVariant9Events, TheResultMessageOnlyForGradesOneToThree) {
    for (const u32 grade : {0u, 1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(grade);
        context = std::make_unique<NativeRuntimeContext>();
        state() = 6;
        v().grade = grade;
        v().countdown = 1;      // the control counts it out first
        v().message_ready = 1;  // the object made already: its first word is the scene's alone
        driving::Bytes(v().message_object.data(), v().message_object.size()).put32(0, 0x5EC7E5u);
        control();
        EXPECT_EQ(failure(), "");
        EXPECT_EQ(state(), 3u);
        EXPECT_EQ(driving::Bytes(v().message_object.data(), v().message_object.size()).u32(0),
                  grade >= 1 && grade <= 3 ? 0x2B003F + grade : 0x5EC7E5u);
    }
}

// Set-up waits in state 3 for a selected record and a car on the course.
TEST_F(RaceVariant9Events, SetUpWaitsForARecordAndAPosition) {
    const struct Row {
        bool selected;
        std::int16_t position;
    } rows[] = {{false, 5}, {true, 0}, {false, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.position);
        context = std::make_unique<NativeRuntimeContext>();
        v().image.assign(76, 0);
        v().records = kBase;
        v().count = 1;
        v().selected = r.selected ? kBase : 0;
        state() = 3;
        position(r.position);
        control();
        EXPECT_EQ(failure(), "");
        EXPECT_EQ(state(), 3u);
        EXPECT_EQ(v().selected, r.selected ? kBase : 0u);
    }
}

TEST(RaceVariant9Grade, MovesByTheRankOfAFinishedRace) {
    // {grade, rank, next}: up for a win (or the first two while at most 1),
    // down for a rank of 4 or better otherwise, never below 0.
    struct Case {
        u32 grade, rank, next;
    };
    for (const Case& c : {Case{0, 2, 1}, Case{0, 3, 0}, Case{1, 2, 2}, Case{2, 1, 3}, Case{2, 2, 1}, Case{2, 4, 1},
                          Case{2, 5, 2}, Case{3, 3, 2}}) {
        auto context = std::make_unique<NativeRuntimeContext>();
        std::array<std::uint8_t, 64 * 8> arena{};
        driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 8};
        Variant9& v = variant9(*context);
        context->race.manager.variant9_state = 5;
        v.set_block_word(0x686258, 0);
        v.set_block_word(0x686254, 1);
        v.grade = c.grade;
        context->frontend.g_7804b0[3126] = static_cast<std::uint8_t>(c.rank);
        native_race_variant_invoke(*context, 0x4B0780, stack);
        EXPECT_EQ(native_race_variants(*context).failure, "");
        EXPECT_EQ(v.grade, c.next) << c.grade << " " << c.rank;
    }
}

// The racer table of a finished race: rivals hand back their values.
class RacersRelease : public ::testing::Test {
protected:
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    std::array<std::uint8_t, 64 * 8> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 8};
    RacerSetupState& state() { return context->mission_events.racer_setup; }
    // Racer j: no race score, a rival of index j + 1 when `rival`.
    void racers(u32 n, bool rival) {
        state().racers.assign(160 * n, 0);
        state().count = n;
        for (u32 j = 0; j < n; ++j) {
            driving::Bytes r(state().racers.data() + 160 * j, 160);
            r.put32(32, 0x100 + j);
            r.put32(76, 0xFFFFFFFF);
            r.put32(96, rival ? 1 : 0);
            r.data[118] = static_cast<std::uint8_t>(j + 1);
        }
        state().table20.assign(20, 1);
        state().record_address = 0x31000000;
        context->race.manager.racer_word = 0x31000000;
        set_guest_word(context->mission.g_80fb04, n);
        set_guest_word(context->race.g_80fb14, 1);
        set_guest_word(context->mission.g_80fb0c, 1);
    }
};

TEST_F(RacersRelease, RivalsReturnTheirValuesAndTheTableEmpties) {
    racers(3, true);
    {
        // Of the guest words, the three counts cleared.
        const Variant9Diff d(*context);
        racers_release_47da40(*context, stack);
        EXPECT_TRUE(d.wrote(GuestWrites().u32(0x80FB04, 0).u32(0x80FB14, 0).u32(0x80FB0C, 0)));
    }
    const auto& table = native_race_variants(*context).rival_table;
    const driving::Bytes t(const_cast<std::uint8_t*>(table.data()), table.size());
    EXPECT_EQ(t.u32(0), 0u);
    EXPECT_EQ(t.u32(4), 0x100u);
    EXPECT_EQ(t.u32(8), 0x101u);
    EXPECT_EQ(t.u32(12), 0x102u);
    EXPECT_TRUE(state().racers.empty());
    EXPECT_TRUE(state().table20.empty());
    EXPECT_EQ(state().count, 0u);
    EXPECT_EQ(state().record_address, 0u);
    EXPECT_EQ(context->race.manager.racer_word, 0u);
}

TEST_F(RacersRelease, RivalIndexSixAndARefusedScoreThrow) {
    racers(6, true);  // the sixth has rival index 6
    try {
        racers_release_47da40(*context, stack);
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "505370: rival index outside 8514A4");
    }
    racers(1, false);
    driving::Bytes(state().racers.data(), 160).put32(76, 3);
    native_race_traffic(*context).score = {true, 0x4763D0, "PC 4763D0: x"};
    try {
        racers_release_47da40(*context, stack);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "47DA40: 4763D0 refused");
    }
}

// The models of the loaded races: the model list of each record's class and
// the models of its rival entries.
class AttackModels : public ::testing::Test {
protected:
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    test_support::SyntheticImage image;
    std::array<std::uint8_t, 40> flags{};

    void install() {
        std::string error;
        ASSERT_TRUE(test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes),
                                                          &error))
            << error;
    }
    // One race of class 1 whose rival list holds `codes` (then the end).
    void race(const std::vector<std::int32_t>& codes) {
        Variant9& v = variant9(*context);
        v.image.assign(76 + 40 * (codes.size() + 1), 0);
        driving::Bytes b(v.image.data(), v.image.size());
        b.put32(36, 1);
        b.put32(52, kBase + 76);
        for (std::size_t i = 0; i <= codes.size(); ++i)
            b.put32(76 + 40 * i, i < codes.size() ? static_cast<u32>(codes[i]) : 0xFFFFFFFF);
        v.records = kBase;
        v.count = 1;
    }
};

TEST_F(AttackModels, ClassListAndRivalCodesMarkTheirModels) {
    image.put32(0x64E090 + 8, 0x5F0000);  // class 1: models 3 and 7
    image.put32(0x64E094 + 8, 2);
    image.put8(0x5F0000, 3);
    image.put8(0x5F0001, 7);
    image.put8(0x5B3C74, 0x80);  // a negative code is skipped
    image.put8(0x5B3C75, 1);
    image.put8(0x5B3C76, 12);  // code 12 -> model 9
    image.put8(0x5B3C77, 9);
    image.put8(0x5B3C78, 30);  // never reached for code 30
    image.put8(0x5B3C79, 1);
    install();
    race({0x10C, 30});  // low byte 12, then 30 -> 29
    ASSERT_TRUE(native_race_attack_models_4b0390(*context, flags.data(), flags.size()));
    for (u32 m = 0; m < flags.size(); ++m)
        EXPECT_EQ(flags[m], (m == 3 || m == 7 || m == 9 || m == 29) ? 1 : 0) << m;

    // A model equal to the count fails.
    std::array<std::uint8_t, 29> short_flags{};
    EXPECT_FALSE(native_race_attack_models_4b0390(*context, short_flags.data(), short_flags.size()));
    std::array<std::uint8_t, 30> exact{};
    EXPECT_TRUE(native_race_attack_models_4b0390(*context, exact.data(), exact.size()));
    // A class-list model equal to the count fails too, with no rival to reach.
    race({});
    std::array<std::uint8_t, 7> seven{};
    EXPECT_FALSE(native_race_attack_models_4b0390(*context, seven.data(), seven.size()));
    race({0x10C, 30});

    // A rival list past the file throws.
    driving::Bytes(variant9(*context).image.data(), 76).put32(52, kBase + 0x1000);
    try {
        native_race_attack_models_4b0390(*context, flags.data(), flags.size());
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "DaveZavovo record outside the file");
    }
}

// A rival's code finds its model in the first pair holding it, past the
// pairs of other codes; a pair whose model is below 0 fails, as does a code
// whose low byte is below 0 (no pair holds it, not even one of that byte:
// the walk runs off the image).
TEST_F(AttackModels, RivalCodesFindTheirOwnPair) {
    image.put32(0x64E094 + 8, 0);  // class 1: no list models
    image.put8(0x5B3C74, 5);       // code 5 -> model 2
    image.put8(0x5B3C75, 2);
    image.put8(0x5B3C76, 12);  // code 12 -> model 9
    image.put8(0x5B3C77, 9);
    image.put8(0x5B3C78, 13);  // code 13 -> model -1
    image.put8(0x5B3C79, 0xFF);
    image.put8(0x5B3C7A, 12);  // a second pair of code 12, never reached
    image.put8(0x5B3C7B, 4);
    image.put8(0x5B3C7C, 0xFF);  // a pair of a code below 0: no code takes it
    image.put8(0x5B3C7D, 3);
    install();
    const struct Row {
        std::int32_t code;
        bool marked;
        std::int32_t model;
    } rows[] = {{0x30C, true, 9}, {5, true, 2}, {13, false, -1}, {0x1FF, false, -1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        flags.fill(0);
        race({r.code});
        EXPECT_EQ(native_race_attack_models_4b0390(*context, flags.data(), flags.size()), r.marked);
        for (std::int32_t m = 0; m < static_cast<std::int32_t>(flags.size()); ++m)
            EXPECT_EQ(flags[static_cast<std::size_t>(m)], m == r.model ? 1 : 0) << m;
    }
}

// Each read of the executable that fails ends the marking with false: a
// class whose list entry lies past the address space or outside the
// image's ranges, a list that points nowhere, a negative model (which the
// list's models before it do not outlive) or one past the flags. A rival
// list below the race image throws.
TEST_F(AttackModels, EachUnreadableListOrModelFails) {
    image.put32(0x64E090 + 8, 0x5F0000);  // class 1: model 3
    image.put32(0x64E094 + 8, 1);
    image.put8(0x5F0000, 3);
    image.put32(0x64E090 + 16, 0x10);  // class 2: a list at an unmapped address
    image.put32(0x64E094 + 16, 1);
    image.put32(0x64E090 + 24, 0x5F0010);  // class 3: model -1
    image.put32(0x64E094 + 24, 1);
    image.put8(0x5F0010, 0xFF);
    image.put32(0x64E090 + 32, 0x5F0020);  // class 4: model 3, then -1
    image.put32(0x64E094 + 32, 2);
    image.put8(0x5F0020, 3);
    image.put8(0x5F0021, 0xFF);
    image.put32(0x64E090 + 40, 0x5F0030);  // class 5: model 3, then 50
    image.put32(0x64E094 + 40, 2);
    image.put8(0x5F0030, 3);
    image.put8(0x5F0031, 50);
    image.put32(0x64E090 + 48, 0x5F0040);  // class 6: a count the game reads as below 0
    image.put32(0x64E094 + 48, 0x80000001u);
    image.put8(0x5F0040, 3);
    // Classes 7 to 9: the counts -1 and the least and the greatest 32-bit
    // number, each over a list of model 3 and the image's zeros after it.
    for (u32 k = 7; k <= 9; ++k) {
        image.put32(0x64E090 + 8 * k, 0x5F0050 + 16 * (k - 7));
        image.put8(0x5F0050 + 16 * (k - 7), 3);
    }
    image.put32(0x64E094 + 56, 0xFFFFFFFFu);
    image.put32(0x64E094 + 64, 0x80000000u);
    image.put32(0x64E094 + 72, 0x7FFFFFFFu);
    image.put8(0x5B3C74, 12);  // code 12 -> model 9
    image.put8(0x5B3C75, 9);
    install();
    struct Case {
        const char* what;
        u32 model_class;
        std::vector<std::int32_t> rivals;
        bool marked;
        int flagged;  // the flags left set
    };
    const Case cases[] = {
        {"the class and a named code", 1, {12}, true, 2},
        {"an entry past the address space", 0x1FFFFFFF, {}, false, 0},
        {"an entry outside the ranges", 0x100000, {}, false, 0},
        {"a list outside the ranges", 2, {}, false, 0},
        {"a negative model", 3, {}, false, 0},
        {"a negative model after a good one", 4, {}, false, 0},
        {"a model past the flags after a good one", 5, {}, false, 1},
        {"a count below 0: no model of the list, the rivals' still", 6, {12}, true, 1},
        {"a count of -1: no model of the list", 7, {12}, true, 1},
        {"the least count: no model of the list", 8, {12}, true, 1},
        {"the greatest count: a walk off the image", 9, {12}, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        race(k.rivals);
        driving::Bytes(variant9(*context).image.data(), 76).put32(36, k.model_class);
        flags.fill(0);
        EXPECT_EQ(native_race_attack_models_4b0390(*context, flags.data(), flags.size()), k.marked);
        // A list read whole before its first mark: one that holds a
        // model below 0 marks none; one past the flags is refused after
        // the models before it.
        EXPECT_EQ(std::count(flags.begin(), flags.end(), 1), k.flagged);
    }
    race({12});
    driving::Bytes(variant9(*context).image.data(), 76).put32(52, kBase - 40);
    try {
        native_race_attack_models_4b0390(*context, flags.data(), flags.size());
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "DaveZavovo record outside the file");
    }
}

}  // namespace
}  // namespace velora::platform

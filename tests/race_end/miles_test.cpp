// The race's miles: the tables over a synthetic miles file (prices,
// overrides, the index past the table, SETUP's words, one load per
// context, the file missing), one race's miles by variant, the commit into
// the single-precision lifetime total, and mode 34's board, digits and next
// mode over a recording call service.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "bridge/bytes.h"
#include "install/retail_asset_store.h"
#include "race/race_end.h"
#include "race/race_hud_sprites.h"
#include "race_end/end_modes.h"
#include "race_end/gad_displays.h"
#include "race_end/race_end_routines.h"
#include "race_end_fixture.h"
#include "recording_rig.h"
#include "runtime/module_entries.h"
#include "support/category_file_writer.h"
#include "support/guest_ranges.h"
#include "support/synthetic_game.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::RecordingRig;
using u32 = std::uint32_t;
using Call = RecordingRig::Call;
using Calls = std::vector<Call>;

// Address of the car block. Miles::SetUp stores it in the pointer word at 0x799D18, and the race's
// frame count sits at +3704 inside the block.
constexpr u32 kCar = 0x7804B0;

// ---- The tables over a miles file ------------------------------------------------------

struct MilesFile : velora::test_support::RaceEndFixture {
    // Declared before the store, so the installation is destroyed after the store that was opened
    // over its root.
    velora::test_support::SyntheticInstall install;
    RetailAssetStore store;

    // Opens the store over the installation's root and hands the context a pointer to the
    // fixture's own member. A test that needs the miles file in place for the first load writes it
    // before that load, since a context tries to load only once.
    void open_store() {
        std::string error;
        ASSERT_TRUE(retail_asset_store_open(store, install.root(), &error)) << error;
        context.frontend.retail_store = &store;
    }
    // Reads a guest word through the race end's own blocks, so a test sees what the load stored
    // there and not a copy.
    u32 word(u32 address) { return velora::driving::Bytes::load32(end().guest(address, 4)); }
};

TEST_F(MilesFile, TablesFromTheFileLoadedOncePerContext) {
    using velora::test_support::CategoryPlan;
    // Seventeen SETUP words, 1000 to 1016, low byte first. Each value names its own index, so a
    // table entry that holds 1009 can only have come from word 9.
    std::vector<std::uint8_t> setup_words;
    for (u32 i = 0; i < 17; ++i)
        for (int b = 0; b < 4; ++b) setup_words.push_back(static_cast<std::uint8_t>((1000 + i) >> (8 * b)));
    std::vector<std::uint8_t> price_records;
    // Four pairs of index and price: 5 gets 55, 206 (the last index) gets 2060, while 207 is the
    // first index past the table and 0xFFFFFFFF would pass a signed upper-bound check as -1.
    for (u32 w : {5u, 55u, 207u, 77u, 0xFFFFFFFFu, 88u, 206u, 2060u})
        for (int b = 0; b < 4; ++b) price_records.push_back(static_cast<std::uint8_t>(w >> (8 * b)));
    velora::test_support::CategoryFilePlan plan;
    plan.categories = {{velora::driving::runtime_category_hash_4f1260("PRICES"), 4, price_records, {}},
                       {velora::driving::runtime_category_hash_4f1260("SETUP"), 1, setup_words, {}}};
    // The writer gets the categories in ascending hash order. Sorting here saves the test from
    // knowing which of the two names hashes lower.
    std::sort(plan.categories.begin(), plan.categories.end(),
              [](const CategoryPlan& a, const CategoryPlan& b) { return a.hash < b.hash; });
    install.write(velora::test_support::kMilesPath, velora::test_support::write_category_file(plan));
    open_store();
    // A leftover award, set so that the zero expected after the load must come from a store.
    velora::driving::Bytes::store32(end().guest(0x84BCF4, 4), 99);
    // Variant 3's entry in the bonus table (0x84BC5C + 4 x 3). The load has no SETUP word for it,
    // so 0x33 must still be there afterwards.
    velora::driving::Bytes::store32(end().guest(0x84BC5C + 12, 4), 0x33);

    const NativeModuleEntries& e = native_module_entries();
    // Checked with ASSERT because the next line calls through this pointer.
    ASSERT_NE(e.race_end_miles_init, nullptr);
    e.race_end_miles_init(context);
    ASSERT_FALSE(end().latched()) << end().fault_text;

    // Prices: 10 x i, the in-table records over them; 207 and 0xFFFFFFFF
    // fall outside and are left out.
    const std::array<std::uint32_t, 207>* prices = e.race_end_prices(context);
    for (u32 i = 0; i < 207; ++i) {
        const u32 want = i == 5 ? 55 : i == 206 ? 2060 : 10 * i;
        EXPECT_EQ((*prices)[i], want) << i;
    }
    // SETUP words 0-6 in both grade tables, in reverse, grade 7 zero.
    for (u32 i = 0; i < 7; ++i) {
        // The tables run downwards: word 0 lands at 0x84B918 and word 6 at 0x84B900, so the lowest
        // address, grade 0, holds 1006. The second table does the same from 0x84BCA8 down to
        // 0x84BC90.
        EXPECT_EQ(word(0x84B918 - 4 * i), 1000 + i);
        EXPECT_EQ(word(0x84BCA8 - 4 * i), 1000 + i);
    }
    EXPECT_EQ(word(0x84B91C), 0u);
    EXPECT_EQ(word(0x84BCAC), 0u);
    // The bonus table by variant; the others keep their value.
    const std::pair<u32, u32> bonus[] = {{1, 1007}, {2, 1009}, {7, 1011}, {8, 1015}, {9, 1013}, {3, 0x33}, {4, 0}};
    for (const auto& [variant, want] : bonus) EXPECT_EQ(word(0x84BC5C + 4 * variant), want) << variant;
    // These addresses are 0x84BCC0 + 4 x variant for variants 1, 2, 7, 8 and 9. Each takes the
    // SETUP word right after the variant's bonus word: variant 8 has word 15 as its bonus and word
    // 16 here. Variants 8 and 9 are not in file order.
    const std::pair<u32, u32> further[] = {{0x84BCC4, 1008}, {0x84BCC8, 1010}, {0x84BCDC, 1012},
                                           {0x84BCE0, 1016}, {0x84BCE4, 1014}};
    for (const auto& [address, want] : further) EXPECT_EQ(word(address), want) << std::hex << address;
    EXPECT_EQ(word(0x84BCB0), 0u);
    EXPECT_EQ(word(0x84BCB4), 0u);
    EXPECT_EQ(word(0x84BCB8), 1u);
    EXPECT_EQ(word(0x84BCF4), 0u);
    // The load gives back one block when it is done, so this counter serves the tests below as the
    // number of completed loads.
    EXPECT_EQ(end().block_deletes, 1u);

    // A changed file is not seen again in this context.
    install.write(velora::test_support::kMilesPath, velora::test_support::synthetic_miles_file());
    // Without this the store could answer from its cache and the old price would prove nothing.
    // With the cache empty, only the context's own loaded mark can keep the new file out.
    store.guest_file_cache.clear();
    e.race_end_miles_init(context);
    EXPECT_EQ(end().block_deletes, 1u);
    EXPECT_EQ(e.race_end_prices(context)->at(5), 55u);
}

TEST_F(MilesFile, TheSyntheticInstallationsFile) {
    install.write(velora::test_support::kMilesPath, velora::test_support::synthetic_miles_file());
    open_store();
    native_race_end_miles_init(context);
    ASSERT_FALSE(end().latched()) << end().fault_text;
    // Index 3 and the last index, 206, carry prices from the file, index 4 keeps the default of 10
    // x 4, and 0x84B900 takes SETUP word 6.
    EXPECT_EQ(word(0x84B920 + 4 * 3), 333u);
    EXPECT_EQ(word(0x84B920 + 4 * 206), 9999u);
    EXPECT_EQ(word(0x84B920 + 4 * 4), 40u);
    EXPECT_EQ(word(0x84B900), 106u);
}

TEST_F(MilesFile, WithoutTheFileTheFirstEntryLatchesAndNoneTriesAgain) {
    open_store();
    // The latch prints its message to stderr. The capture keeps it out of the test log and lets
    // the text be checked below.
    testing::internal::CaptureStderr();
    native_race_end_miles_init(context);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(end().latched());
    EXPECT_EQ(end().fault_address, 0x4F12A0u);
    EXPECT_NE(err.find("race end latched: PC 4F12A0: VeloraMiles.bin: "), std::string::npos) << err;
    EXPECT_EQ(word(0x84BCB8), 1u);  // written before the fault
    // The mark is set although the load failed. That is why the second call, with the file now
    // present, still completes no load and leaves the block count at 0.
    EXPECT_TRUE(end().miles_loaded);
    install.write(velora::test_support::kMilesPath, velora::test_support::synthetic_miles_file());
    native_race_end_miles_init(context);
    EXPECT_EQ(end().block_deletes, 0u);
}

TEST_F(MilesFile, ALatchedModuleNeverLoads) {
    install.write(velora::test_support::kMilesPath, velora::test_support::synthetic_miles_file());
    open_store();
    testing::internal::CaptureStderr();
    // The module is latched before its first miles entry, with a readable file in place, so only
    // the latch can be what stops the load.
    race_end_latch(end(), 0x1234, "earlier");
    testing::internal::GetCapturedStderr();
    native_race_end_miles_init(context);
    // The entry still marks the context as loaded, but it fills nothing: price 4 stays 0 where a
    // load would have made it 40.
    EXPECT_TRUE(end().miles_loaded);
    EXPECT_EQ(end().block_deletes, 0u);
    EXPECT_EQ(word(0x84B920 + 4 * 4), 0u);
}

// ---- The measure between runs -----------------------------------------------------------

// The word at 0x84BD00 is the race HUD's: what one race-end run stores there
// (the rating change of a LAN race, through 0x4EF410) is the measure the
// next run's miles take in variant 4, which clears it. Asking for the word
// makes no HUD runtime; the race end's first run (its records book's reset)
// makes one, so every later run maps the HUD's word.
struct MilesMeasure : velora::test_support::RaceEndFixture {};

TEST_F(MilesMeasure, TheWordAt84BD00OutlivesARun) {
    {
        auto fresh = std::make_unique<NativeRuntimeContext>();
        // The getter must answer null and leave race_hud null. Only native_race_hud makes the
        // runtime, after which repeated calls give the same address.
        EXPECT_EQ(native_race_hud_end_word(*fresh), nullptr);
        EXPECT_EQ(fresh->race_hud, nullptr);
        native_race_hud(*fresh);
        std::uint8_t* word = native_race_hud_end_word(*fresh);
        EXPECT_NE(word, nullptr);
        EXPECT_EQ(native_race_hud_end_word(*fresh), word);
    }
    struct Case {
        const char* name;
        bool hud_before;
        float stored;
        u32 miles;
    };
    // The results fit 50 miles per unit of the measure with the fraction dropped: 2.5 gives 125,
    // and 3.01 gives 150.5, which becomes 150. The third case starts without a HUD, so its first
    // run has to make the one that holds the word.
    const Case cases[] = {
        {"the HUD holds the word: 3.01 reaches the next run", true, 3.01f, 150},
        {"the HUD holds the word: 2.5 reaches the next run", true, 2.5f, 125},
        {"the HUD made by the race end's first run", false, 3.01f, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = std::make_unique<NativeRuntimeContext>();
        NativeRuntimeContext& ctx = *fresh;
        ctx.frontend.event.race_variant = 4;
        if (c.hud_before) native_race_hud(ctx);
        testing::internal::CaptureStderr();
        // Storing, computing and reading back are three separate runs on one context. The value
        // can only reach the second run through storage that outlives the first one's memory.
        const bool stored = run_end(ctx, [&](PcRaceContext& race) {
            // The argument is a float passed as its raw bits in a 32-bit word, hence the bit_cast
            // instead of a conversion.
            call(race, 0x4EF410, {std::bit_cast<u32>(c.stored)});
            EXPECT_EQ(race.memory.f32(0x84BD00), c.stored);
        });
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(stored) << err;
        // The starting 0xFFFFFFFF keeps a third run that never reached its body from passing as a
        // cleared word.
        u32 miles = 0, after = 0xFFFFFFFF;
        // Only one stderr capture can be open at a time, so the first is closed, and its text kept
        // for the failure message, before this one starts.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(run_end(ctx, [&](PcRaceContext& race) {
            miles_compute_4ef550(race, 4);
            miles = race.memory.u32(0x84BCF4);
        }));
        EXPECT_TRUE(run_end(ctx, [&](PcRaceContext& race) { after = race.memory.u32(0x84BD00); }));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(miles, c.miles);
        EXPECT_EQ(after, 0u);  // cleared when used, and kept so
        // Reads the HUD's own storage outside a run, to show that the clearing reached it and not
        // just the memory mapped for the run.
        const std::uint8_t* word = native_race_hud_end_word(ctx);
        ASSERT_NE(word, nullptr);
        EXPECT_EQ(velora::driving::Bytes::load32(word), 0u);
    }
}

// ---- One race's miles ------------------------------------------------------------------

struct Miles : ::testing::Test {
    RecordingRig rig;
    PcRaceMemory& m = rig.memory;
    // The modes asked for through 0x43F8C0, in order. The answer set up below fills it, and a test
    // that goes through several cases clears it for each one.
    std::vector<u32> requests;

    void SetUp() override {
        // The blocks that the routines under test read or write. The miles block runs from
        // 0x84B900 for 1024 bytes and so ends just before 0x84BD00, which is mapped as a block of
        // its own because that word belongs to the HUD.
        for (auto [address, length] : std::initializer_list<std::pair<u32, std::size_t>>{
                 {0x780258, 4}, {0x799D18, 4},  {kCar, 4336},   {0x7C23E0, 1036}, {0x84B900, 1024},
                 {0x84BD00, 4}, {0x836CE0, 2},  {0x836D18, 20}, {0x67F638, 12},   {0x67EE38, 28},
                 {0x7F1958, 32}})
            rig.block(address, length);
        m.put32(0x799D18, kCar);
        rig.answers[0x43F8C0] = [this](const PcRaceCall& c) {
            requests.push_back(c.args[0]);
            return 0u;
        };
    }
    // The award comes back in guest memory at 0x84BCF4, not as a return value, so the word is read
    // after the call.
    u32 compute(u32 variant) {
        miles_compute_4ef550(rig.race, variant);
        return m.u32(0x84BCF4);
    }
};

TEST_F(Miles, ARacesMilesByVariant) {
    struct Case {
        const char* name;
        u32 variant;
        float measure;
        std::uint8_t bonus_flag;
        u32 score, x45b820, frames, manager, extra, want;
    };
    // Score 2999 gives 0 without the bonus flag and 2 on top of the 500 with it, which fits one
    // mile per 3000 and per 1000 points. The division is signed: -6000 gives -2. Frames give 5
    // miles per whole 60, so 119 and 60 both add 5, and none while 0x55A930 answers 1. NaN and
    // infinity give 0, not the minimum of 100.
    const Case cases[] = {
        {"variant 4, measure 1.5: at least 100", 4, 1.5f, 0, 0, 0, 0, 0, 0, 100},
        {"variant 4, measure 3.01", 4, 3.01f, 0, 0, 0, 0, 0, 0, 150},
        {"variant 4, NaN measure", 4, std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, 0, 0, 0, 0},
        {"variant 4, infinite measure", 4, std::numeric_limits<float>::infinity(), 0, 0, 0, 0, 0, 0, 0},
        {"variant 1, score 2999, no bonus", 1, 0, 0, 2999, 0, 0, 0, 0, 0},
        {"variant 1, score 2999, bonus", 1, 0, 1, 2999, 0, 0, 0, 0, 500 + 2},
        {"variant 9, negative score", 9, 0, 0, static_cast<u32>(-6000), 0, 0, 0, 0, static_cast<u32>(-2)},
        {"variant 2, no bonus", 2, 0, 0, 0, 123456, 0, 0, 0, 1},
        {"variant 2, bonus", 2, 0, 1, 0, 123456, 0, 0, 0, 700 + 4},
        {"frames 119 add 5", 0, 0, 0, 0, 0, 119, 0, 0, 5},
        {"frames with the request manager word", 0, 0, 0, 0, 0, 119, 1, 0, 0},
        {"extra miles", 3, 0, 0, 0, 0, 60, 0, 40, 45},
    };
    // The bonus table entries of variants 1 and 2, at 0x84BC5C + 4 x variant. They are added only
    // when the flag at 0x84BCFC is set.
    m.put32(0x84BC5C + 4, 500);
    m.put32(0x84BC5C + 8, 700);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.calls.clear();
        m.putf(0x84BD00, c.measure);
        m.put8(0x84BCFC, c.bonus_flag);
        m.put32(kCar + 3704, c.frames);
        m.put32(0x84BCF8, c.extra);
        rig.answer_with(0x4B99D0, c.score);
        rig.answer_with(0x45B820, c.x45b820);
        rig.answer_with(0x55A930, c.manager);
        m.put32(0x84BCF4, 0xA5A5A5A5);  // an award no case makes, so the award's store shows
        // The snapshot is taken after the inputs are in place, so the comparison holds the
        // routine's own stores and none of the test's.
        const auto diff = GuestDiff::writable(m);
        EXPECT_EQ(compute(c.variant), c.want);
        // The award; the frames, the bonus flag and (variant 4) the measure
        // cleared where they held anything; the bonus word read, not cleared.
        GuestWrites want;
        want.u32(0x84BCF4, c.want);
        // The frame count is used up even in the case where 0x55A930 answers 1 and the frames add
        // no miles.
        if (c.frames != 0) want.u32(kCar + 3704, 0);
        if (c.bonus_flag != 0) want.u8(0x84BCFC, 0);
        // No condition on the old value is needed, since the four variant 4 cases start from a
        // measure that is not zero.
        if (c.variant == 4) want.u32(0x84BD00, 0);
        EXPECT_TRUE(diff.wrote(want));
        if (c.variant == 1 || c.variant == 9) {
            // The score is asked for exactly once, with the car's address taken from the pointer
            // at 0x799D18.
            EXPECT_EQ(rig.of(0x4B99D0), (Calls{{0x4B99D0, {kCar}}}));
        }
        if (c.manager) {
            EXPECT_EQ(rig.of(0x55A930).at(0).ecx, 0x7F9460u);
        }
    }
    // Variant 6 with the race manager's bit: the grade table's difference,
    // never below 0.
    for (u32 g = 0; g < 8; ++g) m.put32(0x84B900 + 4 * g, 100 * (7 - g));
    // The last case above left 40 extra miles here, and the computation reads this word without
    // clearing it, so it would be added to the grade results.
    m.put32(0x84BCF8, 0);
    rig.answer_with(0x44FF10, 4);
    rig.answer_with(0x55A930, 1);
    // The table holds 100 x (7 - g). Reached grade 1 against base 5 gives 600 - 200 = 400. The
    // other way round the difference is -400 and becomes 0, and equal grades give 0.
    for (const auto& [reached, base, want] : {std::tuple{1u, 5u, 400u}, {5u, 1u, 0u}, {7u, 7u, 0u}}) {
        rig.answer_with(0x496510, reached);
        rig.answer_with(0x495890, base);
        m.put32(0x84BCF4, 0xA5A5A5A5);
        const auto diff = GuestDiff::writable(m);
        EXPECT_EQ(compute(6), want) << reached << " " << base;
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x84BCF4, want))) << reached << " " << base;
    }
}

TEST_F(Miles, CommitIntoASinglePrecisionTotal) {
    struct Case {
        float total;
        u32 miles;
        float want;
    };
    // From 16777216 (2 to the 24th) a float steps by 2. Adding 1 is a tie that rounds back to the
    // same total; adding 3 gives 16777219, a tie that goes up to 16777220. The miles are unsigned:
    // 0xFFFFFFFF adds about 4.29 billion, not -1.
    const Case cases[] = {
        {100.5f, 3, 103.5f},
        {16777216.0f, 1, 16777216.0f},
        {16777216.0f, 3, 16777220.0f},
        {0.0f, 0xFFFFFFFF, 4294967296.0f},
    };
    for (const Case& c : cases) {
        m.putf(0x7C2404, c.total);
        m.put32(0x84BCF4, c.miles);
        m.put32(0x84BCF8, 9);
        // The byte starts with another bit set. The commit must turn 0x10 into 0x12, adding bit 1
        // and keeping what was there.
        m.put8(0x7C27D4, 0x10);
        const auto diff = GuestDiff::writable(m);
        miles_commit_4ef510(rig.race);
        // A total the gain is rounded away from is a store the difference
        // cannot show.
        GuestWrites want;
        if (c.want != c.total) want.f32(0x7C2404, c.want);
        want.u32(0x84BCF4, 0).u32(0x84BCF8, 0).u8(0x7C27D4, 0x12);
        EXPECT_TRUE(diff.wrote(want)) << c.total << " + " << c.miles;
        // Read directly as well, because this is the only check on the total in the case where it
        // does not change.
        EXPECT_EQ(m.f32(0x7C2404), c.want) << c.total << " + " << c.miles;
    }
}

// ---- Mode 34 ---------------------------------------------------------------------------

TEST_F(Miles, MilesBoardEntry) {
    // The answer 6 from 0x450240 makes the entry do a block of extra releases first; 0 stands for
    // the plain path.
    for (const u32 over : {0u, 6u}) {
        rig.calls.clear();
        m.put32(0x780258, 5);
        // The first four digit counters and the counting flag start nonzero, so that the entry's
        // clearing of them shows.
        m.put32(0x836D1C, 0x01010101);
        m.put8(0x836D18, 1);
        rig.answer_with(0x450240, over);
        // This answer is the board's handle, which the entry must keep at 0x67F638 for the digits
        // and the exit.
        rig.answer_with(0x428320, 8);
        rig.answer_with(0x55A930, 1);
        mode34_init_49b470(rig.race);
        Calls want = {{0x428600, {}}, {0x43F900, {240}}, {0x440A10, {362, 21}}, {0x44FF10, {}}, {0x55A930, {}, 0x7F9460},
                      {0x450240, {}}};
        if (over == 6) {
            want.insert(want.end(), {{0x427630, {}}, {0x428600, {}}});
            // The order is part of the check: the single slots 390 and 391 come between runs that
            // together cover 8 to 307.
            for (auto [first, count] : {std::pair{8u, 24u}, {390u, 1u}, {391u, 1u}, {32u, 250u}, {282u, 26u}})
                want.push_back({0x440A10, {first, count}});
            // These arguments are slot numbers times 256, so slot 8 is passed as 2048. Slots 5 and
            // 2 are left out.
            for (u32 slot : {8u, 7u, 6u, 3u, 4u, 1u, 0u}) want.push_back({0x4278C0, {slot * 256}});
            want.push_back({0x427700, {417}});
        }
        want.push_back({0x428320, {0x2B004D, 1, 5}});
        EXPECT_EQ(rig.calls, want) << over;
        EXPECT_EQ(m.u32(0x836D1C), 0u);
        EXPECT_EQ(m.u32(0x67F638), 8u);
        EXPECT_EQ(m.u8(0x836D18), 0);
    }
}

TEST_F(Miles, MilesBoardCountsLikeAnOdometer) {
    m.put32(0x780258, 0);
    m.put32(0x84BCF4, 40123);
    m.put32(0x67F638, 8);
    rig.answer_with(0x428880, 4);
    rig.answer_with(0x427700, 0);
    rig.answer_with(0x43FA90, 0);
    for (int frame = 0; frame < 24; ++frame) mode34_control_49b570(rig.race);
    // The counters run from the rightmost digit and stop at six times the digit: 40123 gives 3, 2,
    // 1, 0, 4 and so 18, 12, 6, 0, 24. They move together by one a frame, so 24 frames are just
    // enough for the 4.
    const std::uint8_t want[8] = {18, 12, 6, 0, 24, 0, 0, 0};
    for (u32 j = 0; j < 8; ++j) EXPECT_EQ(m.u8(0x836D1C + j), want[j]) << j;
    EXPECT_EQ(m.u8(0x836D18), 1);
    EXPECT_TRUE(rig.of(0x424940).empty());
    // The twenty-fifth frame finds no counter left to move. It drops the counting flag and makes
    // the one call with 535, which the frame after it must not repeat.
    mode34_control_49b570(rig.race);
    EXPECT_EQ(m.u8(0x836D18), 0);
    EXPECT_EQ(rig.of(0x424940), (Calls{{0x424940, {535}}}));
    mode34_control_49b570(rig.race);
    EXPECT_EQ(rig.of(0x424940).size(), 1u);
    // Before the board's entry animation has played nothing counts.
    m.put32(0x836D1C, 0);
    // The award is still 40123 and the counters are back at 0, so only this answer, 1 instead of
    // 4, holds the count back.
    rig.answer_with(0x428880, 1);
    mode34_control_49b570(rig.race);
    EXPECT_EQ(m.u8(0x836D1C), 0);

    // The digits drawn: eight sprites right to left from the board's place.
    rig.calls.clear();
    m.putf(0x67EE40, 540.0f);
    m.putf(0x67EE44, 210.0f);
    m.putf(0x67EE48, 32.0f);
    // Digit 1 holds 0xFF to show that the byte is sign-extended: the draw call gets 0xFFFFFFFF,
    // not 255.
    for (u32 j = 0; j < 8; ++j) m.put8(0x836D1C + j, static_cast<std::uint8_t>(j == 1 ? 0xFF : j));
    miles_digits_497fa0(rig.race);
    ASSERT_EQ(rig.calls.size(), 8u);
    for (u32 j = 0; j < 8; ++j) {
        // The place is given from the top left of a 640 x 480 screen and drawn from its centre:
        // 540 - 320 = 220 and 210 - 240 = -30. Each further digit goes 32 to the left.
        const float x = 220.0f - 32.0f * static_cast<float>(j);
        EXPECT_EQ(rig.calls[j], (Call{0x429530, {0x2B004C, std::bit_cast<u32>(x), std::bit_cast<u32>(-30.0f), 5,
                                                  j == 1 ? 0xFFFFFFFFu : j}}));
    }
    rig.calls.clear();
    // The handle value that means no board, as the exit leaves it. Nothing may be drawn then.
    m.put32(0x67F638, 0xFFFFFFFF);
    miles_digits_497fa0(rig.race);
    EXPECT_TRUE(rig.calls.empty());
}

TEST_F(Miles, MilesBoardNextMode) {
    struct Case {
        const char* name;
        u32 variant, bank, timer_out, pressed, over, flag_46c500, byte_48b310, byte_48b350;
        std::vector<u32> want;
    };
    // The first two cases give no request: a loading bank holds the board, and variant 4 ignores
    // the buttons until the timer is out. Elsewhere button 4 or 8 or the timer is enough. The
    // answers of 0x100 have a zero low byte and a nonzero word, which shows that only the low byte
    // of 0x48B310 and 0x48B350 is looked at.
    const Case cases[] = {
        {"bank loading holds", 0, 1, 1, 0, 2, 0, 0, 0, {}},
        {"LAN race waits for the timer", 4, 0, 0, 4, 2, 0, 0, 0, {}},
        {"LAN race at the timer", 4, 0, 1, 0, 2, 0, 0, 0, {27}},
        {"no input, no timer", 0, 0, 0, 0, 2, 0, 0, 0, {}},
        {"over 2", 0, 0, 1, 0, 2, 0, 0, 0, {35}},
        {"over 7", 0, 0, 0, 4, 7, 0, 0, 0, {27}},
        {"over 6", 0, 0, 0, 8, 6, 0, 0, 0, {30}},
        {"request manager", 0, 0, 1, 0, 0, 1, 0, 0, {27}},
        {"runtime byte clear", 0, 0, 1, 0, 0, 0, 0x100, 0, {35}},
        {"stage below 60", 0, 0, 1, 0, 0, 0, 1, 1, {27}},
        {"stage at 60", 0, 0, 1, 0, 0, 0, 1, 0x100, {35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        requests.clear();
        m.put32(0x780258, c.variant);
        // With no miles to count, no digit can keep the board waiting, and the next mode depends
        // on the case's answers alone.
        m.put32(0x84BCF4, 0);
        rig.answer_with(0x428880, 1);
        rig.answer_with(0x427700, c.bank);
        rig.answer_with(0x43FA90, c.timer_out);
        // Answers with the buttons that are both asked about and pressed. It holds a reference to
        // this case, so it is replaced on each pass before the next call.
        rig.answers[0x4536F0] = [&c](const PcRaceCall& call) { return call.args[0] & c.pressed; };
        rig.answer_with(0x450240, c.over);
        rig.answer_with(0x46C500, c.flag_46c500);
        rig.answer_with(0x48B310, c.byte_48b310);
        rig.answer_with(0x48B350, c.byte_48b350);
        mode34_control_49b570(rig.race);
        EXPECT_EQ(requests, c.want);
    }
}

TEST_F(Miles, MilesBoardLeaveCommits) {
    m.put32(0x67F638, 8);
    m.put32(0x84BCF4, 12);
    m.putf(0x7C2404, 1.0f);
    // The exit releases the handle, puts back the value that stops the digits from drawing, and
    // commits the award: 1 + 12 = 13.
    mode34_exit_49b7c0(rig.race);
    EXPECT_EQ(rig.calls, (Calls{{0x4285A0, {8}}}));
    EXPECT_EQ(m.u32(0x67F638), 0xFFFFFFFFu);
    EXPECT_EQ(m.f32(0x7C2404), 13.0f);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

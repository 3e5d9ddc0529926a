/*
 * Runs the frontend loader's services against an asset pack built in memory and checks their
 * answers, counters and tables. A call carries a routine number with its arguments; the services
 * find records by id and kind in the attached pack, count what was asked for and what was loaded,
 * and poll routines tell whether anything is still outstanding. State stays in the context between
 * calls, so the order of calls within a test matters, and a record added between two of them lets
 * a waiting request succeed. The morph tests feed files made of 32-bit words and compare the table
 * left behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "install/category_files.h"
#include "install/embedded_exe_ranges.h"
#include "install/loader_asset_pack.h"
#include "install/race_asset_packs.h"
#include "runtime/frontend_loader_services.h"
#include "runtime/native_runtime_context.h"
#include "support/guest_ranges.h"
#include "tests/support/category_file_writer.h"
#include "tests/support/module_entries_guard.h"
#include "tests/support/pack_writers_exe.h"
#include "tests/support/pack_writers_world.h"
#include "tests/support/synthetic_install.h"

namespace {

using namespace velora::platform;
using velora::driving::PcRelocCategoryBlobR077;
using std::uint32_t;
using std::uint8_t;

// The index is the blob number: blob n must carry the nth name for its course table to be built,
// so the order matters and only 0 to 3 may be used.
const char* const kRequestCategories[4] = {"Request_Course_SP", "Request_Course_VLR", "Req_Course_MIX_PS2",
                                           "Req_Course_MIX_PSP"};

// Writes each word lowest byte first whatever the host's byte order: 0x3F800000 becomes 00 00 80
// 3F.
std::vector<uint8_t> words(std::initializer_list<uint32_t> list) {
    std::vector<uint8_t> out;
    for (uint32_t w : list) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    }
    return out;
}

// Word 0 is the entry's offset within its group's data, word 1 the group's data word count and
// word 2 the file index of its first data word. Neither index is checked here.
uint32_t entry_word(const MorphTable& table, uint32_t entry, uint32_t word) {
    return velora::driving::Bytes::load32(table.data() + entry * kMorphEntryBytes + 4 * word);
}

// One group of a morph file as the table shows it: entries first .. first +
// count - 1 with the group's data word count and the index of its first data
// word in the file.
struct MorphGroup {
    uint32_t first, count, data_words, data_at;
};
// The table a fill leaves: cleared whole, then each group's entries
// {i x (data words / count), data words, first data word}.
velora::test_support::GuestWrites morph_writes(const std::vector<MorphGroup>& groups) {
    velora::test_support::GuestWrites w;
    // The zeros cover the table first and the entries are laid over them, so an entry that no
    // group names is expected to be 0.
    w.bytes(0, std::vector<uint8_t>(kMorphEntryCount * kMorphEntryBytes, 0));
    for (const MorphGroup& g : groups)
        for (uint32_t i = 0; i < g.count; ++i) {
            const uint32_t at = (g.first + i) * kMorphEntryBytes;
            // The integer division drops the remainder: 7 data words over 3 entries give offsets
            // 0, 2 and 4. It sits inside the loop over count, so a group with no entries never
            // divides by zero.
            w.u32(at, i * (g.data_words / g.count)).u32(at + 4, g.data_words).u32(at + 8, g.data_at);
        }
    return w;
}
// The base is 0, so the offsets given to the expected writes count from the start of the table.
velora::test_support::GuestDiff watch(const MorphTable& table) {
    return velora::test_support::GuestDiff(std::span<const uint8_t>(table), 0);
}

// An empty answer means that the fill threw nothing. Only out_of_range is turned into text;
// another exception would leave this helper and fail the test.
std::string what_of(const std::vector<uint8_t>& file, MorphTable& table) {
    try {
        morph_table_fill_40ed70(file.data(), file.size(), table);
    } catch (const std::out_of_range& e) {
        return e.what();
    }
    return "";
}

// A request-course table file for slot n (0..3).
std::vector<uint8_t> course_table_file(uint32_t n) {
    // Fifteen records are what the bulk test later expects as the count of each course table.
    std::vector<std::vector<uint8_t>> records;
    for (uint32_t k = 0; k < 15; ++k) records.push_back(velora::test_support::course_record(100 + k, k, k));
    return velora::test_support::write_request_courses(kRequestCategories[n], records);
}

// Any category file that opens.
std::vector<uint8_t> category_file(uint32_t tag) {
    velora::test_support::CategoryFilePlan plan;
    velora::test_support::CategoryPlan category;
    // The category is named "blob" because the blob service test looks it up by that name, and its
    // single record word is the tag, so an opened blob can be traced back to its number.
    category.hash = velora::driving::runtime_category_hash_4f1260("blob");
    category.count = 1;
    category.records = words({tag});
    plan.categories.push_back(category);
    return velora::test_support::write_category_file(plan);
}

// Gives each test a new context with an empty pack attached. The state holds the pack's address,
// so records put in later are seen by the next call.
struct Loader : ::testing::Test {
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    LoaderAssetPack pack;
    // This reference points into the context, which therefore has to be declared above it so that
    // it exists first.
    NativeEventFunction36State& state = context->frontend;

    Loader() {
        state.loader_pack = &pack;
        state.context = context.get();
    }
    void put(uint32_t id, uint32_t kind, std::size_t size, uint8_t fill = 0x5A) {
        pack.records.push_back({id, kind, std::vector<uint8_t>(size, fill)});
    }
    void put(uint32_t id, uint32_t kind, std::vector<uint8_t> bytes) {
        pack.records.push_back({id, kind, std::move(bytes)});
    }
    unsigned call(unsigned routine, std::initializer_list<unsigned> args = {}) {
        // The argument pointer refers to the caller's temporary list and is valid only until the
        // call returns.
        return native_shared_loader_call(state, routine, args.begin(), args.size());
    }
    uint32_t bulk(uint32_t routine, std::initializer_list<uint32_t> args) {
        return native_frontend_bulk_call(&state, routine, args.begin(), static_cast<uint32_t>(args.size()));
    }
    // Every category blob in the pack; the first four are course tables.
    void put_blobs(uint32_t except = 0xFFFFFFFF) {
        // The default for except matches no number, so all the blobs go in; a test passes one
        // number to leave a gap.
        for (uint32_t n = 0; n < kCategoryBlobCount; ++n) {
            if (n != except) put(kCategoryBlobId + n, 0, n < 4 ? course_table_file(n) : category_file(n));
        }
    }
};

TEST_F(Loader, ResourceRequestsServeOnlyTheTwoSharedModels) {
    put(186, 2, 40);
    const NativeFrontendLoaderState& l = state.loader;
    const void* found = native_loader_request(&state, 0x448AD0, 186, 2);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(static_cast<const LoaderAssetRecord*>(found)->id, 186u);
    // Requests counts what was asked for and loaded what was found. While the two differ the
    // loader is busy and the poll 0x448980 answers 0.
    EXPECT_EQ(l.requests, 1u);
    EXPECT_EQ(l.loaded, 1u);
    EXPECT_EQ(l.loaded_bytes, 40u);
    EXPECT_EQ(l.resources[0].state, 7u);
    EXPECT_EQ(l.busy, 0);
    EXPECT_EQ(call(0x448980), 1u);

    // Not in the pack: the request stays outstanding and the loader waits.
    EXPECT_EQ(native_loader_request(&state, 0x448AD0, 187, 2), nullptr);
    EXPECT_EQ(l.requests, 2u);
    EXPECT_EQ(l.loaded, 1u);
    // Slot 0 belongs to id 186 and slot 1 to 187; a state of 7 means loaded, and 0 is what a
    // request without a record leaves.
    EXPECT_EQ(l.resources[1].state, 0u);
    EXPECT_EQ(l.busy, 1);
    EXPECT_EQ(call(0x448980), 0u);

    // Id 188 is not served and changes nothing.
    EXPECT_EQ(native_loader_request(&state, 0x448AD0, 188, 2), nullptr);
    EXPECT_EQ(l.requests, 2u);
    // The last id is still 187, which shows that 188 is turned away before anything is recorded.
    EXPECT_EQ(l.last_id, 187u);

    // Another routine gives its state back untouched.
    EXPECT_EQ(native_loader_request(&state, 0x448AD1, 186, 2), &state);
    EXPECT_EQ(l.requests, 2u);
}

TEST_F(Loader, SpriteRecordsNeedExactlyTheirSize) {
    struct Case {
        const char* name;
        // The required size 0x5800 is 22,528 bytes, or 176 x 128, the second and third arguments.
        long size;  // -1: no asset
        std::vector<unsigned> args;
        unsigned expected;
    };
    const std::vector<unsigned> right = {0x844A08, 176, 128, 0x71000001};
    const Case cases[] = {
        {"exact size", 0x5800, right, 128},
        {"one byte short", 0x57FF, right, 0},
        {"one byte long", 0x5801, right, 0},
        {"empty asset", 0, right, 0},
        {"no asset", -1, right, 0},
        {"other target", 0x5800, {0x844A0C, 176, 128, 0x71000001}, 0},
        {"other handle", 0x5800, {0x844A08, 176, 128, 0x71000002}, 0},
        {"three arguments", 0x5800, {0x844A08, 176, 128}, 0},
    };
    for (const Case& c : cases) {
        // A new context for each case keeps a sprite loaded by the first one from showing in the
        // refused ones.
        auto fresh = std::make_unique<NativeRuntimeContext>();
        LoaderAssetPack own;
        if (c.size >= 0)
            own.records.push_back({0x10000, 0, std::vector<uint8_t>(static_cast<std::size_t>(c.size), 0x77)});
        fresh->frontend.loader_pack = &own;
        NativeEventFunction36State& s = fresh->frontend;
        // Opening answers a handle whenever the record exists, even an empty one or one of the
        // wrong size; the size is judged by the copy call below.
        EXPECT_EQ(native_shared_loader_call(s, 0x4239C0, right.data(), 2), c.size >= 0 ? 0x71000001u : 0u) << c.name;
        // Success answers the third argument, 128, and a refusal answers 0.
        EXPECT_EQ(native_shared_loader_call(s, 0x423CB0, c.args.data(), c.args.size()), c.expected) << c.name;
        EXPECT_EQ(s.loader.sprite_size, c.expected ? 0x5800u : 0u) << c.name;
        // The last byte of the block shows that the asset was copied to its end; after a refusal
        // it is still 0.
        EXPECT_EQ(s.loader.sprite_block[0x57FF], c.expected ? 0x77 : 0) << c.name;
    }
}

TEST_F(Loader, SharedPartsAndMorphRequestDecideWhenLoadingIsDone) {
    put(44, 8, 10);
    put(51, 8, 20);
    const NativeFrontendLoaderState& l = state.loader;
    EXPECT_EQ(call(0x42DEB0, {44, 2}), 0u) << "kind 2 loads no part";
    EXPECT_EQ(l.parts_loaded, 0u);
    // Part 72 is not in the pack yet, so two of the three load, 10 + 20 bytes, and the poll
    // 0x42DF90 has to keep answering 0.
    for (unsigned type : {44u, 51u, 72u}) call(0x42DEB0, {type, 8});
    EXPECT_EQ(l.parts_loaded, 2u);
    EXPECT_EQ(l.part_bytes, 30u);
    EXPECT_EQ(l.parts_pending, 1);
    EXPECT_EQ(call(0x42DF90), 0u);

    put(72, 8, 5);
    call(0x42DEB0, {44, 8});  // already loaded: not counted twice
    // The record added above lets the repeated request for 72 succeed: 30 + 5 gives 35 bytes and
    // nothing is pending.
    call(0x42DEB0, {72, 8});
    EXPECT_EQ(l.parts_loaded, 3u);
    EXPECT_EQ(l.part_bytes, 35u);
    EXPECT_EQ(l.parts_pending, 0);
    EXPECT_EQ(call(0x42DF90), 1u);

    // Once the morph request is made, only it decides.
    call(0x42DEB0, {68, 9});
    EXPECT_EQ(l.morph_asked, 1);
    EXPECT_EQ(l.morph_waiting, 1);
    // All three parts are loaded here, so the 0 comes from the waiting morph alone.
    EXPECT_EQ(call(0x42DF90), 0u);
    put(68, 9, 12);
    call(0x42DEB0, {68, 9});
    EXPECT_EQ(l.morph_loaded, 1);
    EXPECT_EQ(l.morph_size, 12u);
    EXPECT_EQ(call(0x42DF90), 1u);
}

// A morph asked for again once loaded keeps the size it loaded with.
TEST_F(Loader, AMorphLoadedOnceIsNotLoadedAgain) {
    put(68, 9, 12);
    call(0x42DEB0, {68, 9});
    ASSERT_EQ(state.loader.morph_loaded, 1);
    // The record grows after the load, so a second load would show as a size of 40 instead of 12.
    pack.records.back().bytes.resize(40);
    call(0x42DEB0, {68, 9});
    EXPECT_EQ(state.loader.morph_size, 12u);
    EXPECT_EQ(state.loader.morph_loaded, 1);
}

// Calls whose argument count is not theirs change nothing.
TEST_F(Loader, CallsWithAnotherArgumentCountAreNotServed) {
    // The assets these calls could use are in the pack, so a refusal can only come from the number
    // of arguments or the routine number.
    put(44, 8, 10);
    put(0x10000, 0, kSpriteBlockBytes);  // the sprite asset
    put_blobs();
    EXPECT_EQ(call(0x42DEB0, {44, 8, 1}), 0u);
    EXPECT_EQ(state.loader.parts_loaded, 0u);
    EXPECT_EQ(call(0x4239C0, {1}), 0u);
    EXPECT_EQ(call(0x4239C0, {1, 2, 3}), 0u);
    // count() looks without adding anything, whereas the square brackets would create the entry
    // this line says is absent.
    EXPECT_EQ(state.loader.calls.count(0x4239C0), 0u);
    EXPECT_EQ(bulk(0x5802DD, {0x84B400, 0x5A4310}), 0u);
    EXPECT_EQ(state.loader.calls.count(0x5802DD), 0u);
    EXPECT_EQ(bulk(0x4F1A90, {0x5B4554}), 0u);
    EXPECT_EQ(state.loader.calls.count(0x4F1A90), 0u);
    EXPECT_EQ(state.loader.bulk_missing, 0u);
    // Four words of another routine open no blob.
    EXPECT_EQ(bulk(0x4F12A1, {0, 0x84B3E0, 1, 1}), 0u);
    EXPECT_EQ(state.loader.blobs_loaded, 0u);
    // The counts that are theirs are served.
    EXPECT_EQ(call(0x4239C0, {1, 2}), 0x71000001u);
    EXPECT_EQ(bulk(0x5802DD, {0x84B400, 0x5A4310, 0x5B4A14}), 0u);
    EXPECT_EQ(state.loader.calls[0x5802DD], 1u);
    EXPECT_EQ(bulk(0x4F12A0, {0, 0x84B3E0, 1, 1}), 1u);
    EXPECT_EQ(state.loader.blobs_loaded, 1u);
}

TEST_F(Loader, ARequestWithoutAStateAnswersNone) {
    EXPECT_EQ(native_loader_request(nullptr, 0x448AD0, 186, 2), nullptr);
    // A null state has to be noticed before the arguments, which are null here as well.
    EXPECT_EQ(native_frontend_bulk_call(nullptr, 0x5802DD, nullptr, 0), 0u);
}

int g_resets = 0;
int g_motion_inits = 0;

// The object database reset and the robots' motion tables need both the
// context and their module's entry.
TEST_F(Loader, ModuleCallsNeedTheContextAndTheirEntry) {
    const struct {
        const char* name;
        bool context;
        bool entries;
        int calls;
    } cases[] = {
        {"both", true, true, 1},
        {"no context", false, true, 0},
        {"no entries", true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        velora::test_support::ModuleEntriesGuard guard;
        // The plus turns the lambda into a function pointer, which gives both arms of the
        // conditional a common type.
        guard.entries().object_db_reset_448ab0 =
            c.entries ? +[](NativeRuntimeContext&) { ++g_resets; } : nullptr;
        guard.entries().rob_motion_tables_init_4f2470 =
            c.entries ? +[](NativeRuntimeContext&) { ++g_motion_inits; } : nullptr;
        g_resets = g_motion_inits = 0;
        state.context = c.context ? context.get() : nullptr;
        // Cleared for each case so that the 1 expected at the end counts this case's call only.
        state.loader.calls.clear();
        // The answer is 0 whether or not the module was reached, so the two counters are what tell
        // the cases apart.
        EXPECT_EQ(call(0x448AB0), 0u);
        EXPECT_EQ(call(0x4F2470), 0u);
        EXPECT_EQ(g_resets, c.calls);
        EXPECT_EQ(g_motion_inits, c.calls);
        // The call is recorded even when the context or the entry is absent and nothing was run.
        EXPECT_EQ(state.loader.calls[0x448AB0], 1u);
    }
}

TEST(MorphTable, GroupsFillTheirEntries) {
    MorphTable table;
    table.fill(0xEE);  // the clear and every entry written show
    // Two groups; the second starts right after the first's data words.
    const std::vector<uint8_t> file = words({2, 0, 3, 7, 1, 2, 3, 4, 5, 6, 7, 1020, 1, 0});
    const velora::test_support::GuestDiff diff = watch(table);
    ASSERT_EQ(what_of(file, table), "");
    // Entries 0 to 2 step by 7 / 3 = 2 from the word after the first group's
    // header; entry 1,020 has no data words; no group writes entry 3.
    EXPECT_TRUE(diff.wrote(morph_writes({{0, 3, 7, 4}, {1020, 1, 0, 14}})));
}

TEST(MorphTable, EdgesOfTheTableAndTheFile) {
    // The first message answers a group count or header that runs past the file, the second a
    // group whose entries do not all fit below 1,024.
    const std::string truncated = "40ED70: morph_var.dat truncated";
    const std::string outside = "40ED70: morph entry outside 89BDB8";
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        std::string error;
        std::vector<MorphGroup> groups;  // what the table shows after
    };
    // Each group is first entry, entry count and data word count. First 1,023 with one entry just
    // fits. 0xFFFFFFFF + 2 would wrap to 1 in 32 bits and look valid, and so would 1 + 0xFFFFFFFF,
    // which wraps to 0. A first entry of 5,000 with no entries writes nothing and is accepted.
    const Case cases[] = {
        {"empty file", {}, truncated, {}},
        {"no groups", words({0}), "", {}},
        {"group count past the file", words({1}), truncated, {}},
        {"header cut short", words({1, 0, 1}), truncated, {}},
        {"last entry 1,023", words({1, 1023, 1, 0}), "", {{1023, 1, 0, 4}}},
        {"first entry 1,023, two entries", words({1, 1023, 2, 0}), outside, {}},
        {"first entry 1,024", words({1, 1024, 1, 0}), outside, {}},
        {"no entries anywhere", words({1, 5000, 0, 0}), "", {}},
        {"first entry that wraps past zero", words({1, 0xFFFFFFFF, 2, 0}), outside, {}},
        {"entry count that wraps past zero", words({1, 1, 0xFFFFFFFF, 0}), outside, {}},
        // 4 x 0x40000000 data words wrap to 0 in 32 bits and would land the
        // next group on the words that follow.
        {"data words that wrap the next group", words({2, 0, 1, 0x40000000, 2, 1, 0}), truncated, {}},
        {"data words past the last group are not read", words({1, 0, 1, 50}), "", {{0, 1, 50, 4}}},
    };
    for (const Case& c : cases) {
        MorphTable table;
        // The table is clear of zeros at the start, so leaving out the clearing step would show in
        // every case, refused files included.
        table.fill(0xEE);
        const velora::test_support::GuestDiff diff = watch(table);
        EXPECT_EQ(what_of(c.file, table), c.error) << c.name;
        // A refused file leaves the table cleared.
        EXPECT_TRUE(diff.wrote(morph_writes(c.groups))) << c.name;
    }
}

TEST(MorphTable, LoadsFromTheInstallationWithinItsCap) {
    velora::test_support::OpenedInstall opened;
    auto context = std::make_unique<NativeRuntimeContext>();
    NativeEventFunction36State& state = context->frontend;
    const NativeFrontendLoaderState& l = state.loader;

    // No store: the table stays empty but counts as loaded.
    EXPECT_EQ(native_shared_loader_call(state, 0x40ED70, nullptr, 0), 1u);
    EXPECT_EQ(l.morph_table_loaded, 1);
    EXPECT_TRUE(l.morph_values.empty());

    state.retail_store = &opened.store;
    // One group names entry 2 with one data word. The values hold all 5 words of the file as
    // floats, headers included, so index 4 from the entry leads straight to the data word, 1.0.
    std::vector<uint8_t> file = words({1, 2, 1, 1, 0x3F800000});
    opened.install.write("Media/morph_var.dat", file);
    EXPECT_EQ(native_shared_loader_call(state, 0x40ED70, nullptr, 0), 1u);
    ASSERT_EQ(l.morph_values.size(), 5u);
    EXPECT_EQ(l.morph_values[4], 1.0f);
    EXPECT_EQ(entry_word(l.morph_table, 2, 1), 1u);
    EXPECT_EQ(entry_word(l.morph_table, 2, 2), 4u);

    // A file over 1 MiB is not read: the table is cleared and stays empty.
    file.resize(kMorphFileLimit + 4);
    velora::test_support::OpenedInstall big;
    big.install.write("Media/morph_var.dat", file);
    state.retail_store = &big.store;
    {
        // The table still holds entry 2 from the load before, so the difference shows that it was
        // cleared.
        const velora::test_support::GuestDiff diff = watch(l.morph_table);
        EXPECT_EQ(native_shared_loader_call(state, 0x40ED70, nullptr, 0), 1u);
        EXPECT_TRUE(l.morph_values.empty());
        EXPECT_TRUE(diff.wrote(morph_writes({})));
    }

    // A malformed file raises through the call, the table cleared.
    velora::test_support::OpenedInstall bad;
    bad.install.write("Media/morph_var.dat", words({1, 1024, 1, 0}));
    state.retail_store = &bad.store;
    // The refused file above left the table zeroed; the new fill makes the clearing visible again
    // before the exception is raised.
    state.loader.morph_table.fill(0xEE);
    const velora::test_support::GuestDiff diff = watch(l.morph_table);
    EXPECT_THROW(native_shared_loader_call(state, 0x40ED70, nullptr, 0), std::out_of_range);
    EXPECT_TRUE(diff.wrote(morph_writes({})));
}

TEST_F(Loader, BulkLoaderLoadsAllSixtyFourBlobs) {
    // Blob 63 is left out, so the load has to stop one short of its end.
    put_blobs(63);
    const NativeFrontendLoaderState& l = state.loader;
    call(0x4E85E0);
    EXPECT_EQ(call(0x4E8620), 0u) << "the 64th blob is missing";
    EXPECT_EQ(l.blobs_loaded, 63u);
    EXPECT_EQ(l.more_to_load, 1u);
    // The field keeps the number of the routine that could not be served, here the one that opens
    // a blob.
    EXPECT_EQ(l.bulk_missing, 0x4F12A0u);
    // Only the first four blobs hold course tables. Each is built as its blob loads, and its
    // result value is 0x72000000 plus the blob number.
    for (uint32_t n = 0; n < 4; ++n) {
        EXPECT_EQ(l.course_table_built[n], 1) << n;
        EXPECT_EQ(l.bulk.results[n], 0x72000000u + n) << n;
        EXPECT_EQ(state.course_tables[n].count, 15u) << n;
    }

    put(kCategoryBlobId + 63, 0, category_file(63));
    // The second call goes on from the gap: the count rises from 63 to 64, so the blobs already
    // loaded are not counted again.
    EXPECT_EQ(call(0x4E8620), 1u);
    EXPECT_EQ(l.blobs_loaded, 64u);
    EXPECT_EQ(l.more_to_load, 0u) << "the 64th blob ends the load";
    EXPECT_EQ(l.bulk_missing, 0u);
    EXPECT_EQ(l.blob_number, 63u);

    // A reset starts over.
    unsigned out = 9;
    EXPECT_EQ(native_frontend_loader_call(*context, 0x4E86E0, out), 1u);
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(l.more_to_load, 1u);
    EXPECT_EQ(l.blobs_loaded, 0u);
    EXPECT_EQ(state.course_tables[0].count, 0u);
    EXPECT_EQ(l.bulk.groups[0], 1u);
}

TEST_F(Loader, BulkCallServiceChecksSlotsAndNames) {
    put_blobs();
    struct Case {
        const char* name;
        uint32_t routine;
        std::vector<uint32_t> args;
        uint32_t expected;
    };
    // Slots are 16 bytes apart from 0x84B3C0: 0x84B3E0 is slot 2 and 0x84B7B0 is slot 63, since 63
    // x 16 = 0x3F0. The rows share one state and must stay in this order, because table 2 has to
    // be asked for once before its blob is loaded and once after.
    const Case cases[] = {
        {"course table 2 before it is built", 0x4F1A90, {0x5B4554, 0x84B3E0}, 0},
        {"blob 2 into its slot", 0x4F12A0, {0, 0x84B3E0, 1, 1}, 1},
        {"course table 2 once built", 0x4F1A90, {0x5B4554, 0x84B3E0}, 0x72000002},
        {"course table 2 by another name", 0x4F1A90, {0x5B457C, 0x84B3E0}, 0},
        {"slot off its boundary", 0x4F12A0, {0, 0x84B3E4, 1, 1}, 0},
        {"slot below the first", 0x4F12A0, {0, 0x84B3B0, 1, 1}, 0},
        {"the last slot", 0x4F12A0, {0, 0x84B7B0, 1, 1}, 1},
        {"past the last slot", 0x4F12A0, {0, 0x84B7C0, 1, 1}, 0},
        {"three arguments", 0x4F12A0, {0, 0x84B3C0, 1}, 0},
        {"the name print", 0x5802DD, {0x84B400, 0x5A4310, 0x5B4A14}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(native_frontend_bulk_call(&state, c.routine, c.args.data(), static_cast<uint32_t>(c.args.size())),
                  c.expected)
            << c.name;
    }
    EXPECT_EQ(state.loader.bulk_missing, 0u) << "the last load cleared it";
    // The same call as in the table above, but with no later load to clear the field, so the
    // number of the refused routine remains in it.
    EXPECT_EQ(bulk(0x4F1A90, {0x5B457C, 0x84B3E0}), 0u);
    EXPECT_EQ(state.loader.bulk_missing, 0x4F1A90u);
}

TEST_F(Loader, CourseTableSlotsNeedACourseTable) {
    // Address 0x84B3D0 is slot 1, one of the four that need a course table. The file is a valid
    // category file without one, so the load answers 0 and is not counted.
    put(kCategoryBlobId + 1, 0, category_file(1));
    EXPECT_EQ(bulk(0x4F12A0, {0, 0x84B3D0, 1, 1}), 0u) << "opens as a blob but holds no course table";
    EXPECT_EQ(state.loader.course_table_built[1], 0);
    EXPECT_EQ(state.loader.blobs_loaded, 0u);
}

TEST_F(Loader, CategoryBlobServiceNumbersFromMinusFour) {
    put_blobs();
    NativeCategoryBlobService service = native_category_blob_service(state);
    struct Case {
        const char* name;
        int n;
        bool opens;
        uint32_t first_record;  // the category file's tag, 0 for a course table
    };
    const Case cases[] = {
        {"-1 is blob 3", -1, true, 0},
        {"-4 is blob 0", -4, true, 0},
        {"-5 is refused", -5, false, 0},
        {"0 is blob 4", 0, true, 4},
        {"59 is blob 63", 59, true, 63},
        {"60 is refused", 60, false, 0},
    };
    for (const Case& c : cases) {
        PcRelocCategoryBlobR077 blob;
        // The service opens blob n + 4. The cast turns -4 into 0xFFFFFFFC, which becomes 0 again
        // when 4 is added in 32 bits, so -4 to 59 cover blobs 0 to 63.
        EXPECT_EQ(service(static_cast<unsigned>(c.n), blob), c.opens) << c.name;
        // Course tables have no category named "blob", so for them only the opening is checked.
        if (c.opens && c.first_record != 0) {
            const uint8_t* records = velora::driving::runtime_category_records_4f1a90("blob", blob);
            ASSERT_NE(records, nullptr) << c.name;
            EXPECT_EQ(velora::driving::Bytes::load32(records), c.first_record) << c.name;
        }
    }
    LoaderAssetPack empty;
    // The service was made while the full pack was attached, yet it now finds nothing, so it looks
    // up the state's pack at each call.
    state.loader_pack = &empty;
    PcRelocCategoryBlobR077 blob;
    EXPECT_FALSE(service(0, blob)) << "absent asset";
}

TEST_F(Loader, RacesPackIsRelocatedOnce) {
    RaceAssetPack races;
    const std::vector<uint8_t> file = velora::test_support::write_races(velora::test_support::default_races_plan());
    ASSERT_TRUE(parse_race_asset_pack(file.data(), file.size(), races));
    NativeRacesRelocation& r = context->races;

    EXPECT_EQ(call(0x496180), 0u) << "no races pack attached";
    state.race_pack = &races;
    EXPECT_EQ(call(0x496170), 0u);
    EXPECT_EQ(r.stage, 1u);
    // Both flags are set by hand so that clearing them can be seen.
    r.race_requested = 1;
    r.race_chosen = 1;
    EXPECT_EQ(call(0x496180), 1u);
    EXPECT_EQ(r.stage, 3u);
    EXPECT_EQ(r.view_ready, 1);
    EXPECT_EQ(r.base[0], 0x30000000u);
    EXPECT_EQ(r.base[1], 0x30000000u);
    EXPECT_EQ(r.race_requested, 0);
    EXPECT_EQ(r.race_chosen, 0);
    ASSERT_EQ(r.relocated.size(), races.bytes.size());
    // The first relocation slot now holds its target plus the base.
    const uint32_t slot = velora::driving::Bytes::load32(races.bytes.data() + 8);
    const uint32_t target = velora::driving::Bytes::load32(races.bytes.data() + 12);
    uint32_t word = 0;
    // Read through the view at its relocated address, so this checks both the patched word and the
    // mapping of the pack at 0x30000000.
    ASSERT_TRUE(r.view.u32(0x30000000 + slot, word));
    EXPECT_EQ(word, 0x30000000 + target);
    // One range is the relocated pack and the rest are the embedded ranges of the executable.
    EXPECT_EQ(r.view.ranges().size(), 1 + EmbeddedExeRangeCount);

    // Later calls keep what is relocated and only clear the race flags.
    r.race_requested = 1;
    // The flipped byte is a mark in the relocated copy: relocating again from the pack would
    // overwrite it and the last check would fail.
    r.relocated[0] ^= 0xFF;
    EXPECT_EQ(call(0x496180), 1u);
    EXPECT_EQ(r.race_requested, 0);
    EXPECT_NE(r.relocated[0], races.bytes[0]);
}

TEST_F(Loader, UnreadableRacesPackIsNotRelocated) {
    RaceAssetPack races;
    // The bytes are set directly and never go through the parser, so the relocation itself has to
    // notice that offset 999 lies outside a 16-byte file and leave the stage at 0.
    races.bytes = words({0, 1, 999, 0});  // one fix-up outside the file
    state.race_pack = &races;
    EXPECT_EQ(call(0x496180), 0u);
    EXPECT_EQ(context->races.stage, 0u);
    EXPECT_EQ(context->races.view_ready, 0);
}

TEST_F(Loader, FrontendLoaderCallAnswersOnlyItsRoutines) {
    // Detached on purpose: the call takes the context as an argument and must store it in the
    // state again.
    state.context = nullptr;
    unsigned out = 5;
    EXPECT_EQ(native_frontend_loader_call(*context, 0x496170, out), 1u);
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(state.context, context.get()) << "the call attaches the context";
    EXPECT_EQ(context->races.stage, 1u);
    out = 5;
    // The shared loader call serves this poll, but this entry point does not: it returns 0 and
    // leaves the 5 in out untouched.
    EXPECT_EQ(native_frontend_loader_call(*context, 0x42DF90, out), 0u);
    EXPECT_EQ(out, 5u);
}

TEST_F(Loader, OtherRoutinesAndFixedAnswers) {
    EXPECT_EQ(call(0x4299A0), 1u);
    // The unload is counted even though no morph was loaded before it.
    EXPECT_EQ(call(0x429920, {68, 9}), 0u);
    EXPECT_EQ(state.loader.morph_unloads, 1u);
    EXPECT_EQ(call(0x427700, {1, 2}), 0u) << "takes exactly one argument";
    EXPECT_EQ(call(0x123456), 0u);
}

}  // namespace

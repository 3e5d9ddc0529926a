/*
 * These tests feed hand-built data packs to the event metadata parser and to the attach functions
 * of a NativeRuntimeContext, and check both what is accepted and what a refusal leaves behind.
 * Bytes made by write_event_metadata go through parse_event_metadata or the file loader into the
 * descriptor and mode tables, and are compared with the words EventMetadataPlan predicts. The
 * attach tests start from a pack that passes, or reach one by repairing a refused one, and change
 * one property at a time. Attached packs are held by address, so a pack must outlive its use by
 * the context. Order matters for stages, which are refused until a course pack is attached.
 */
#include "runtime/event_metadata.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "install/category_files.h"
#include "runtime/service_hole.h"
#include "tests/support/category_file_writer.h"
#include "tests/support/event_metadata_writer.h"
#include "tests/support/pack_fields.h"
#include "tests/support/synthetic_image.h"

namespace {

using namespace velora::platform;
using velora::test_support::EventMetadataPlan;
using velora::test_support::pack_put32;
using velora::test_support::write_event_metadata;

// Each call gives a new context, so a table filled or a pack attached in one test or loop round
// cannot satisfy a check in another.
std::unique_ptr<NativeRuntimeContext> fresh() { return std::make_unique<NativeRuntimeContext>(); }

TEST(EventMetadata, BothPackSizesAreAccepted) {
    for (std::uint32_t version : {1u, 2u}) {
        SCOPED_TRACE(version);
        auto bytes = write_event_metadata({version});
        // The 592 bytes between the sizes are 37 modes of four 32-bit words. The other 12,424 are
        // a 24-byte header, 410 events of six words (9,840 bytes) and 128 routines of five words
        // (2,560 bytes).
        ASSERT_EQ(bytes.size(), version == 1 ? 12424u : 13016u);
        auto c = fresh();
        // A non-empty start value shows that success clears the error string, not merely leaves it
        // alone.
        std::string error = "stale";
        ASSERT_TRUE(parse_event_metadata(bytes.data(), bytes.size(), *c, &error));
        EXPECT_EQ(error, "");
        // Event 409 and routine 127 are the last entries of their tables, so a wrong stride or
        // start offset in an earlier part of the pack would show up here.
        const auto& e = c->event_descriptors[409];
        EXPECT_EQ(e.event_id, EventMetadataPlan::event_word(409, 0));
        EXPECT_EQ(e.argument, EventMetadataPlan::event_word(409, 1));
        EXPECT_EQ(e.pausable, EventMetadataPlan::event_word(409, 2));
        EXPECT_EQ(e.resident, EventMetadataPlan::event_word(409, 3));
        EXPECT_EQ(e.routine_index, EventMetadataPlan::event_word(409, 4));
        EXPECT_EQ(e.display_scene, EventMetadataPlan::event_word(409, 5));
        const auto& r = c->routine_descriptors[127];
        EXPECT_EQ(r.init, EventMetadataPlan::routine_word(127, 0));
        EXPECT_EQ(r.destructor, EventMetadataPlan::routine_word(127, 4));
        for (std::uint32_t m = 0; m < 37; ++m) {
            const auto& mode = c->mode_table[m];
            if (version == 1) {
                // The OR of the four words is zero only when each of them is zero. Version 1
                // carries no modes, so its table has to read as zeros.
                EXPECT_EQ(mode.enter | mode.control | mode.leave | mode.unused, 0u);
            } else {
                // In the pack the unused word comes first, ahead of enter, control and leave, so
                // the word indexes here must keep that order.
                EXPECT_EQ(mode.unused, EventMetadataPlan::mode_word(m, 0));
                EXPECT_EQ(mode.enter, EventMetadataPlan::mode_word(m, 1));
                EXPECT_EQ(mode.control, EventMetadataPlan::mode_word(m, 2));
                EXPECT_EQ(mode.leave, EventMetadataPlan::mode_word(m, 3));
            }
        }
    }
}

TEST(EventMetadata, VersionOneClearsAnEarlierModeTable) {
    auto c = fresh();
    auto v2 = write_event_metadata({2});
    auto v1 = write_event_metadata({1});
    // Version 2 goes first to fill the mode table. Parsing version 1 into the same context must
    // then zero it, or handlers from the earlier pack would survive beside the new events.
    ASSERT_TRUE(parse_event_metadata(v2.data(), v2.size(), *c, nullptr));
    ASSERT_TRUE(parse_event_metadata(v1.data(), v1.size(), *c, nullptr));
    for (const auto& m : c->mode_table) EXPECT_EQ(m.enter | m.control | m.leave | m.unused, 0u);
}

// Each row pairs one damaged input with the exact text expected. Size, magic and header faults
// have separate messages, so a row also shows which check refused it.
TEST(EventMetadata, EveryErrorTextAndNothingWrittenOnFailure) {
    struct Row {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool null_data;
        const char* error;
    };
    std::vector<Row> rows;
    auto v1 = write_event_metadata({1});
    auto v2 = write_event_metadata({2});
    rows.push_back({"null data", {}, true, "event metadata size mismatch"});
    rows.push_back({"empty", {}, false, "event metadata size mismatch"});
    {
        auto b = v2;
        b.push_back(0);
        rows.push_back({"13,017 bytes", b, false, "event metadata size mismatch"});
        b = v1;
        b.pop_back();
        rows.push_back({"12,423 bytes", b, false, "event metadata size mismatch"});
    }
    {
        auto b = v2;
        // Byte 6 of the magic is the version digit. Swapping it while keeping the length shows
        // that size and magic must agree: 13,016 bytes with a '1' is refused although each is
        // valid by itself.
        b[6] = '1';
        rows.push_back({"version 2 size with version 1 magic", b, false, "event metadata magic mismatch"});
        b = v1;
        b[6] = '2';
        rows.push_back({"version 1 size with version 2 magic", b, false, "event metadata magic mismatch"});
        b = v1;
        b[7] = 'X';
        rows.push_back({"magic without its terminator", b, false, "event metadata magic mismatch"});
    }
    const struct {
        std::size_t offset;
        std::uint32_t value;
        // The header words follow the 8-byte magic: version at 8, event count at 12, routine count
        // at 16 and mode count at 20. Each row changes one word of a version 2 pack, so 409 events
        // are refused where 410 are needed, and the other three words stay right.
        const char* name;
    } header[] = {{8, 1, "version"}, {12, 409, "event count"}, {16, 127, "routine count"}, {20, 0, "mode count"}};
    for (auto h : header) {
        auto b = v2;
        pack_put32(b, h.offset, h.value);
        rows.push_back({h.name, b, false, "event metadata header mismatch"});
    }
    {
        auto b = v1;
        // 37 is the right mode count for version 2 but not for version 1, whose pack has no mode
        // table behind the header to back it.
        pack_put32(b, 20, 37);
        rows.push_back({"version 1 with a mode count", b, false, "event metadata header mismatch"});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto c = fresh();
        // The tables are filled by a good parse first, so a failing parse that cleared them before
        // its checks were done would be noticed. On a blank context that clearing would be
        // invisible.
        ASSERT_TRUE(parse_event_metadata(v2.data(), v2.size(), *c, nullptr));
        const auto before_events = c->event_descriptors;
        const auto before_modes = c->mode_table;
        std::string error;
        const std::uint8_t* data = row.null_data ? nullptr : row.bytes.data();
        // The null row passes a valid size, 13,016, so the refusal has to come from the pointer
        // itself and not from the length.
        const std::size_t size = row.null_data ? 13016 : row.bytes.size();
        EXPECT_FALSE(parse_event_metadata(data, size, *c, &error));
        EXPECT_EQ(error, row.error);
        EXPECT_EQ(std::memcmp(&before_events, &c->event_descriptors, sizeof before_events), 0);
        EXPECT_EQ(std::memcmp(&before_modes, &c->mode_table, sizeof before_modes), 0);
        EXPECT_FALSE(parse_event_metadata(data, size, *c, nullptr));  // silently
    }
}

TEST(EventMetadata, FileLoader) {
    velora::test_support::TempDir dir("vlr-evt-");
    auto temp_file = [&](const std::vector<std::uint8_t>& bytes, const char* name) {
        const std::string path = dir.file(name);
        velora::test_support::write_bytes(path, bytes);
        return path;
    };
    auto c = fresh();
    std::string error;
    EXPECT_FALSE(load_event_metadata_file(nullptr, *c, &error));
    EXPECT_EQ(error, "null event metadata path");
    EXPECT_FALSE(load_event_metadata_file("/nonexistent/dir/events.bin", *c, &error));
    EXPECT_EQ(error, "cannot open event metadata file");

    auto good = write_event_metadata({2});
    const std::string ok = temp_file(good, "ok");
    EXPECT_TRUE(load_event_metadata_file(ok.c_str(), *c, &error));
    // The string still held the message of the failed open above, so the loader, like the parser,
    // clears it on success.
    EXPECT_EQ(error, "");
    EXPECT_EQ(c->mode_table[36].leave, EventMetadataPlan::mode_word(36, 3));

    auto longer = good;
    // One byte over the largest valid pack must be noticed. A loader that read just 13,016 bytes
    // and parsed those would accept this file.
    longer.push_back(0);
    const std::string big = temp_file(longer, "long");
    EXPECT_FALSE(load_event_metadata_file(big.c_str(), *c, &error));
    EXPECT_EQ(error, "event metadata size mismatch");
    // Growing the file to 100,000 bytes covers one far larger than any valid pack. This call also
    // passes no error string, which must be allowed on failure.
    longer.resize(100000, 0);
    const std::string huge = temp_file(longer, "huge");
    EXPECT_FALSE(load_event_metadata_file(huge.c_str(), *c, nullptr));
}

LoaderAssetPack full_loader_pack() {
    LoaderAssetPack pack;
    for (auto [id, kind] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {186, 2}, {187, 2}, {44, 8}, {51, 8}, {72, 8}, {68, 9}, {0x10000, 0}})
        pack.records.push_back({id, kind, {1}});
    // This range adds 64 records, 0x20000 to 0x2003F inclusive, to the seven above, so a full pack
    // has 71.
    for (std::uint32_t id = 0x20000; id <= 0x2003F; ++id) pack.records.push_back({id, 0, {1}});
    return pack;
}

TEST(DataAttachment, LoaderPackNeedsEveryAsset) {
    const LoaderAssetPack full = full_loader_pack();
    // Each round leaves out a different record, so all 71 are shown to be required, and the
    // printed index tells which one was not missed.
    for (std::size_t drop = 0; drop < full.records.size(); ++drop) {
        LoaderAssetPack pack = full;
        pack.records.erase(pack.records.begin() + static_cast<std::ptrdiff_t>(drop));
        auto c = fresh();
        EXPECT_FALSE(native_runtime_attach_loader_assets(*c, pack)) << drop;
        EXPECT_EQ(c->frontend.loader_pack, nullptr);
    }
    auto c = fresh();
    RetailAssetStore store;
    // A store is set beforehand to show that attaching a loader pack replaces it: afterwards
    // loader_pack is set and retail_store is null.
    c->frontend.retail_store = &store;
    ASSERT_TRUE(native_runtime_attach_loader_assets(*c, full));
    EXPECT_EQ(c->frontend.loader_pack, &full);
    EXPECT_EQ(c->frontend.retail_store, nullptr);
}

TEST(DataAttachment, RetailStoreNeedsARootAndTheSevenAssets) {
    // Seeding lookup_cache lets the store offer the seven assets with no files on disk. The key
    // holds the kind in the upper 32 bits and the id in the lower, so {186, 2} becomes
    // 0x2000000BA.
    RetailAssetStore store;
    for (auto [id, kind] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {186, 2}, {187, 2}, {44, 8}, {51, 8}, {72, 8}, {68, 9}, {0x10000, 0}})
        store.lookup_cache[(std::uint64_t{kind} << 32) | id] = LoaderAssetRecord{id, kind, {1, 2}};
    auto c = fresh();
    EXPECT_FALSE(native_runtime_attach_retail_assets(*c, store));  // never opened: no root
    EXPECT_EQ(c->frontend.retail_store, nullptr);
    // The directory need not exist for the attach to succeed, because the assets it asks for are
    // already in the cache.
    store.root = "/nonexistent-installation/";
    ASSERT_TRUE(native_runtime_attach_retail_assets(*c, store));
    // Success publishes the same store to both the frontend and the game mode, so the two must be
    // kept in step.
    EXPECT_EQ(c->frontend.retail_store, &store);
    EXPECT_EQ(c->game_mode.retail_store, &store);
}

// A course pack that passes: 66 descriptors whose words 104 and 108 are
// (1000 + i, 2000 + i), 77 words and a 1,820-byte course file whose course
// category has 15 records.
std::unique_ptr<CourseAssetPack> course_pack(std::uint32_t course_records = 15, std::size_t blob = 1820) {
    using namespace velora::test_support;
    // The two parameters damage one property each. course_records changes the declared count
    // without changing the length, and blob changes the length without changing the count.
    CoursePackPlan plan;
    for (std::uint32_t i = 0; i < 66; ++i) {
        std::vector<std::uint8_t> body(152, 0);
        pack_put32(body, 104, 1000 + i);
        pack_put32(body, 108, 2000 + i);
        plan.records.push_back({i + 1, body});
    }
    plan.words.assign(77, 3);
    auto bytes = write_course_descriptor_pack(plan);
    auto pack = std::make_unique<CourseAssetPack>();
    // EXPECT is used because ASSERT returns without a value, which does not compile in a function
    // that returns one. A failure here is recorded and the helper carries on.
    EXPECT_TRUE(velora::driving::course_descriptor_pack_open_r078(bytes.data(), bytes.size(), pack->descriptors));
    CategoryFilePlan file;
    CategoryPlan course;
    course.hash = velora::driving::runtime_category_hash_4f1260("csc_data_cvt_course");
    course.count = course_records;
    // The records fill what is left after the category table, so the written file should come to
    // blob bytes. Its start is computed from a plan with the same single category, since the
    // table's size affects it.
    course.records.assign(blob - category_records_start(CategoryFilePlan{{course}, {}, {}, {}, {}}), 0);
    file.categories.push_back(course);
    pack->course_blob = write_category_file(file);
    pack->course_blob.resize(blob, 0);
    return pack;
}

TEST(DataAttachment, CoursePackChecks) {
    auto c = fresh();
    auto good = course_pack();
    ASSERT_EQ(good->course_blob.size(), 1820u);
    struct Row {
        const char* name;
        std::unique_ptr<CourseAssetPack> pack;
    };
    std::vector<Row> rows;
    rows.push_back({"14 course records", course_pack(14)});
    rows.push_back({"blob of 1,821 bytes", course_pack(15, 1821)});
    {
        auto p = course_pack();
        // The counts are lowered after the descriptor pack has opened, so the refusal comes from
        // the attach function's own demand for 66 stages and 77 courses.
        p->descriptors.descriptor_count = 65;
        rows.push_back({"65 stages", std::move(p)});
    }
    {
        auto p = course_pack();
        p->descriptors.word_count = 76;
        rows.push_back({"76 courses", std::move(p)});
    }
    {
        auto p = course_pack();
        pack_put32(p->course_blob, 0, 200);  // the category table no longer fits
        rows.push_back({"blob that does not open", std::move(p)});
    }
    {
        auto p = course_pack();
        pack_put32(p->course_blob, 8, 12345);  // a different category hash
        rows.push_back({"course category absent", std::move(p)});
    }
    // All rows share one context. That works because a refusal leaves course_pack null, and the
    // good pack is then accepted by the same context after six refusals.
    for (auto& row : rows) {
        EXPECT_FALSE(native_runtime_attach_course_assets(*c, *row.pack)) << row.name;
        EXPECT_EQ(c->game_mode.course_pack, nullptr) << row.name;
    }
    EXPECT_TRUE(native_runtime_attach_course_assets(*c, *good));
    EXPECT_EQ(c->game_mode.course_pack, good.get());
}

TEST(DataAttachment, StagePackNeedsTheCoursePackFirstAndMatchingWords) {
    auto c = fresh();
    auto stages = std::make_unique<Stage17AssetPack>();
    for (std::uint32_t i = 0; i < 66; ++i) {
        // These values match words 104 and 108 of the descriptors built by course_pack. Stage 65,
        // for example, needs 1065 and 2065.
        stages->records[i].token_a = 1000 + i;
        stages->records[i].token_b = 2000 + i;
    }
    // The stage words are already right here; the refusal comes from having no course pack to
    // compare them with.
    EXPECT_FALSE(native_runtime_attach_stage17_assets(*c, *stages));
    auto course = course_pack();
    ASSERT_TRUE(native_runtime_attach_course_assets(*c, *course));
    // The mismatch sits in the last stage, so a comparison that stopped early would miss it.
    stages->records[65].token_b = 1;
    EXPECT_FALSE(native_runtime_attach_stage17_assets(*c, *stages));
    EXPECT_EQ(c->stage_pack, nullptr);
    stages->records[65].token_b = 2065;
    // The first word of a stage alone differing refuses it too.
    stages->records[7].token_a = 2007;
    EXPECT_FALSE(native_runtime_attach_stage17_assets(*c, *stages));
    EXPECT_EQ(c->stage_pack, nullptr);
    stages->records[7].token_a = 1007;
    // A course pack whose stage count changed after it was attached.
    course->descriptors.descriptor_count = 65;
    // The context holds the course pack by address, so the lowered count is seen at this call.
    // Having passed when it was attached is not enough.
    EXPECT_FALSE(native_runtime_attach_stage17_assets(*c, *stages));
    EXPECT_EQ(c->stage_pack, nullptr);
    course->descriptors.descriptor_count = 66;
    EXPECT_TRUE(native_runtime_attach_stage17_assets(*c, *stages));
    EXPECT_EQ(c->stage_pack, stages.get());
}

TEST(DataAttachment, RacePacksAndWorldSource) {
    auto c = fresh();
    c->frontend.race_mapping_ready = 1;
    RaceAssetPack races;
    races.count = 94;
    EXPECT_FALSE(native_runtime_attach_race_assets(*c, races));  // no records
    races.bytes.assign(16, 1);
    races.count = 93;
    EXPECT_FALSE(native_runtime_attach_race_assets(*c, races));
    // A refused attach leaves the ready flag as it was, while a successful one resets it to 0, so
    // a mapping made from earlier data is not taken as current.
    EXPECT_EQ(c->frontend.race_mapping_ready, 1);
    races.count = 94;
    EXPECT_TRUE(native_runtime_attach_race_assets(*c, races));
    EXPECT_EQ(c->start.race_pack, &races);
    EXPECT_EQ(c->frontend.race_pack, &races);
    EXPECT_EQ(c->frontend.race_mapping_ready, 0);

    // The flag is raised again because the race pack cleared it. Attaching an assignment pack must
    // clear it separately.
    c->frontend.race_mapping_ready = 1;
    RaceAssignmentPack assignment;
    assignment.count = 39;
    EXPECT_FALSE(native_runtime_attach_race_assignment(*c, assignment));
    EXPECT_EQ(c->frontend.race_mapping_ready, 1);
    assignment.count = 40;
    EXPECT_TRUE(native_runtime_attach_race_assignment(*c, assignment));
    EXPECT_EQ(c->start.assignment_pack, &assignment);
    EXPECT_EQ(c->frontend.assignment_pack, &assignment);
    EXPECT_EQ(c->frontend.race_mapping_ready, 0);

    WorldSourcePack world;
    world.course_index = 15;
    world.bytes.assign(100, 0);
    world.entries[0].descriptor_field = 12;
    // Offset 40 plus length 60 ends exactly at the 100 bytes present, the largest range that fits.
    // Length 61 would end at 101 and is refused.
    world.entries[0].offset = 40;
    world.entries[0].length = 60;
    struct Row {
        const char* name;
        void (*change)(WorldSourcePack&);
    };
    // In the wrapping row, 40 + 0xFFFFFFFF is 39 in 32-bit arithmetic, which looks smaller than
    // 100. The bounds check therefore has to avoid a plain 32-bit sum.
    const Row rows[] = {
        {"course index 14", [](WorldSourcePack& w) { w.course_index = 14; }},
        {"no bytes", [](WorldSourcePack& w) { w.bytes.clear(); }},
        {"first source field 13", [](WorldSourcePack& w) { w.entries[0].descriptor_field = 13; }},
        {"first source past the end", [](WorldSourcePack& w) { w.entries[0].length = 61; }},
        {"first source offset past the end", [](WorldSourcePack& w) { w.entries[0].offset = 101; }},
        {"length that wraps with the offset", [](WorldSourcePack& w) { w.entries[0].length = 0xFFFFFFFFu; }},
    };
    for (const Row& row : rows) {
        // Each row changes its own copy, so faults do not add up and the unchanged original can be
        // attached at the end.
        WorldSourcePack w = world;
        row.change(w);
        EXPECT_FALSE(native_runtime_attach_world_source(*c, w)) << row.name;
        EXPECT_EQ(c->start.world_source, nullptr);
    }
    EXPECT_TRUE(native_runtime_attach_world_source(*c, world));
    EXPECT_EQ(c->start.world_source, &world);
}

TEST(DataAttachment, GameplayAssetsNeedAReadyCourseWorld) {
    auto c = fresh();
    auto world = std::make_unique<CourseWorldRuntime>();
    DrivingDataPack data;
    // A world that has only been constructed is refused, and neither the attached flag nor the
    // driving data pointer may be set on the way out.
    EXPECT_FALSE(native_runtime_attach_gameplay_assets(*c, *world, data));
    EXPECT_EQ(c->game_mode.gameplay_attached, 0);
    EXPECT_EQ(c->game_mode.driving_data, nullptr);
}

}  // namespace

// The world source pack: built from a synthetic installation, read from
// "VLRSRC1" with every refusal, and its lookups.
#include "install/world_source_pack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "install/course_world.h"
#include "install/exe_packs.h"
#include "runtime/event_metadata.h"
#include "tests/support/pack_writers_world.h"
#include "tests/support/synthetic_install.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using namespace velora::test_support;

// Returns by value, so the ASSERT macros cannot be used here. A refused pack is recorded as a
// non-fatal failure with the parser's message, and the caller goes on with whatever the pack then
// holds.
WorldSourcePack parse_ok(const std::vector<std::uint8_t>& bytes) {
    WorldSourcePack pack;
    std::string error;
    if (!parse_world_source_pack(bytes.data(), bytes.size(), pack, &error)) ADD_FAILURE() << error;
    return pack;
}

TEST(WorldSourcePack, RoundTripAndLookups) {
    const WorldSourcePlan plan = default_world_source_plan();
    const auto bytes = write_world_source_pack(plan);
    const WorldSourcePack pack = parse_ok(bytes);
    EXPECT_EQ(pack.bytes, bytes);
    EXPECT_EQ(pack.course_index, 15u);
    EXPECT_EQ(pack.source_id, 0x7D30BCu);
    // Data starts right after the header and the table: 32 bytes plus seven entries of 24 bytes
    // make 200. Each entry then begins where the one before it ended, which the running offset
    // checks.
    std::uint32_t offset = 200;
    for (std::uint32_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const WorldSourceEntry& e = pack.entries[i];
        EXPECT_EQ(e.descriptor_field, kWorldSourceFiles[i].descriptor_field);
        EXPECT_EQ(e.token, plan.tokens[i]);
        EXPECT_EQ(e.offset, offset);
        EXPECT_EQ(e.length, plan.data[i].size());
        EXPECT_EQ(e.stored_size, plan.stored[i]);
        EXPECT_EQ(e.crc32, zlib_crc32_of(plan.data[i].data(), plan.data[i].size()));
        offset += e.length;
        // The lookup returns the address of the entry inside the pack, not a copy, so its result
        // lasts only as long as the pack. Both keys must match: the right field with a token one
        // higher finds nothing.
        EXPECT_EQ(world_source_find(pack, e.descriptor_field, e.token), &e);
        EXPECT_EQ(world_source_find(pack, e.descriptor_field, e.token + 1), nullptr);
        const std::uint8_t* data = world_source_bytes(pack, e);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::memcmp(data, plan.data[i].data(), plan.data[i].size()), 0);
        EXPECT_EQ(world_source_bytes(pack, i), data);
    }
    // The other half of the key check: a token that exists, asked for under a field that no entry
    // has.
    EXPECT_EQ(world_source_find(pack, 13, plan.tokens[0]), nullptr);
    EXPECT_EQ(world_source_bytes(pack, 7u), nullptr);
    // Entry 6 ends at the last byte of the pack, so one more byte of length already leaves it.
    WorldSourceEntry past = pack.entries[6];
    past.length += 1;
    EXPECT_EQ(world_source_bytes(pack, past), nullptr);
    // In 32 bits, 0xFFFFFFFF + 2 wraps to 1, which would look like an end inside the pack. The
    // range check has to hold without that wrap.
    past.offset = 0xFFFFFFFF;
    past.length = 2;
    EXPECT_EQ(world_source_bytes(pack, past), nullptr);

    // Its first entry is a COLI0200 block the course world admits.
    CourseWorldRuntime world;
    std::string error;
    EXPECT_TRUE(world.admit_lane(0, world_source_bytes(pack, 0u), pack.entries[0].length, {}, &error)) << error;
    auto context = std::make_unique<NativeRuntimeContext>();
    EXPECT_TRUE(native_runtime_attach_world_source(*context, pack));
}

// One damaged pack, the label that SCOPED_TRACE shows for it, and the exact error text the parser
// must give.
struct Refusal {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string message;
};

// Builds the damaged packs in two ways. One patches the finished bytes, which leaves every other
// field as written; the other changes the plan and writes it again, so that the table agrees with
// the changed data. Each case should break one rule only, otherwise an earlier check may answer
// with a different message.
std::vector<Refusal> refusals() {
    std::vector<Refusal> cases;
    const auto good = write_world_source_pack(default_world_source_plan());
    // Works on a fresh copy of the good bytes, so the damage of one case never reaches the next.
    // Sizes and checksums are not recomputed; a change that would upset them must patch them
    // itself.
    auto edit = [&](std::string name, auto change, std::string message) {
        auto bytes = good;
        change(bytes);
        cases.push_back({std::move(name), std::move(bytes), std::move(message)});
    };
    // Used where a later check is the target. A changed collision block, for example, must still
    // pass the entry checks before its own message can appear.
    auto with = [&](std::string name, auto change, std::string message) {
        WorldSourcePlan plan = default_world_source_plan();
        change(plan);
        cases.push_back({std::move(name), write_world_source_pack(plan), std::move(message)});
    };
    const std::string header = "world source header mismatch";
    edit("199 bytes", [](auto& b) { b.resize(199); }, header);
    // Byte 6 is the last character of the tag, the digit 1.
    edit("tag", [](auto& b) { b[6] = '2'; }, header);
    edit("version 2", [](auto& b) { pack_put32(b, 8, 2); }, header);
    edit("count 6", [](auto& b) { pack_put32(b, 12, 6); }, header);
    edit("table offset 36", [](auto& b) { pack_put32(b, 16, 36); }, header);
    // The word at byte 20 holds the size of the whole pack and must equal the number of bytes
    // given.
    edit("total one less", [](auto& b) { pack_put32(b, 20, pack_get32(b, 20) - 1); }, header);
    edit("course 14", [](auto& b) { pack_put32(b, 24, 14); }, header);
    with("source id 0", [](WorldSourcePlan& s) { s.source_id = 0; }, header);
    // One byte more than 4 MiB (4,194,304). The total word is patched to the new size, so that the
    // limit and not a wrong total is what refuses the pack.
    edit("4,194,305 bytes",
         [](auto& b) {
             b.resize(4194305);
             pack_put32(b, 20, 4194305);
         },
         header);
    const std::string entry = "world source entry mismatch";
    // Byte position of word w in entry i. Word 0 is the field offset, word 2 the data offset and
    // word 3 the length; entry 5's data offset, for instance, is at 32 + 120 + 8 = 160.
    auto entry_word = [](std::size_t i, std::size_t w) { return 32 + 24 * i + 4 * w; };
    edit("entry 1 field offset 33", [&](auto& b) { pack_put32(b, entry_word(1, 0), 33); }, entry);
    with("entry 6 token 0", [](WorldSourcePlan& s) { s.tokens[6] = 0; }, entry);
    // Entries must touch: a gap of a single byte is refused.
    edit("entry 2 starts one byte after entry 1",
         [&](auto& b) { pack_put32(b, entry_word(2, 2), pack_get32(b, entry_word(2, 2)) + 1); }, entry);
    edit("entry 0 starts at 201", [&](auto& b) { pack_put32(b, entry_word(0, 2), 201); }, entry);
    with("entry 3 empty", [](WorldSourcePlan& s) { s.data[3].clear(); }, entry);
    with("entry 4 stored size 0", [](WorldSourcePlan& s) { s.stored[4] = 0; }, entry);
    // Flips one bit in the first data byte of entry 5. The table is untouched, so only the stored
    // checksum can show the change.
    edit("entry 5 data byte", [&](auto& b) { b[pack_get32(b, entry_word(5, 2))] ^= 1; }, entry);
    edit("entry 6 runs past the file", [&](auto& b) { pack_put32(b, entry_word(6, 3), pack_get32(b, entry_word(6, 3)) + 1); },
         entry);
    with("entry 1 above 2 MiB", [](WorldSourcePlan& s) { s.data[1].assign(2097153, 7); }, entry);
    // The total word is raised along with the size, so the header passes and every entry is still
    // right. What remains wrong is that the last entry ends one byte before the pack does.
    edit("a byte after the last entry",
         [](auto& b) {
             b.push_back(0);
             pack_put32(b, 20, static_cast<std::uint32_t>(b.size()));
         },
         "world source tail mismatch");
    const std::string collision = "world source collision mismatch";
    // The first word of the collision block counts the bytes that follow it, so a block of n bytes
    // stores n - 4.
    with("entry 0 size word", [](WorldSourcePlan& s) { pack_put32(s.data[0], 0, 5); }, collision);
    // The block's tag fills bytes 4 to 11, and this changes its last character.
    with("entry 0 tag", [](WorldSourcePlan& s) { s.data[0][11] = '1'; }, collision);
    with("entry 0 without polygons", [](WorldSourcePlan& s) { pack_put32(s.data[0], 12, 0); }, collision);
    with("entry 0 grid offset", [](WorldSourcePlan& s) { pack_put32(s.data[0], 20, 65); }, collision);
    // The size word is set to 63 - 4 = 59 to agree with the cut block, leaving the short length as
    // the fault.
    with("entry 0 of 63 bytes",
         [](WorldSourcePlan& s) {
             s.data[0].resize(63);
             pack_put32(s.data[0], 0, 59);
         },
         collision);
    return cases;
}

TEST(WorldSourcePack, EveryRefusalLeavesThePackUnchanged) {
    for (const Refusal& c : refusals()) {
        SCOPED_TRACE(c.name);
        WorldSourcePack pack;
        // A value the parser did not write. If it is still there after the refusal, and the bytes
        // are still empty, nothing was stored before the checks were done.
        pack.source_id = 3;
        std::string error;
        EXPECT_FALSE(parse_world_source_pack(c.bytes.data(), c.bytes.size(), pack, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(pack.source_id, 3u);
        EXPECT_TRUE(pack.bytes.empty());
    }
    WorldSourcePack pack;
    std::string error;
    // The claimed 300 bytes are more than the 200 of header and table, so a minimum size check
    // alone would not stop this call; the null pointer must be tested before anything is read.
    EXPECT_FALSE(parse_world_source_pack(nullptr, 300, pack, &error));
    EXPECT_EQ(error, "world source header mismatch");
}

// --- built from an installation --------------------------------------------------

CourseAssetPack course_pack() {
    const auto bytes = write_course_pack(3, write_course_table(3), write_course_blob(default_course_records()));
    CourseAssetPack pack;
    // Called without an error string, which the parser takes as optional, so the failure names
    // only the pack.
    if (!parse_course_asset_pack(bytes.data(), bytes.size(), pack)) ADD_FAILURE() << "course pack";
    return pack;
}

// A synthetic installation holding the seven world source files, compressed, beside their plain
// contents for comparison. A test that spoils a file does so before it calls open().
struct Beac {
    SyntheticInstall install;
    std::array<std::vector<std::uint8_t>, 7> plain = default_world_source_plan().data;
    Beac() {
        for (std::size_t i = 0; i < 7; ++i) install.write_sz(kWorldSourceFiles[i].path, plain[i]);
    }
    RetailAssetStore open() const {
        RetailAssetStore store;
        std::string error;
        if (!retail_asset_store_open(store, install.root(), &error)) ADD_FAILURE() << error;
        return store;
    }
};

TEST(WorldSourceBuild, TheSevenFilesBecomeOnePack) {
    Beac beac;
    RetailAssetStore store = beac.open();
    const CourseAssetPack course = course_pack();
    WorldSourcePack pack;
    // Filled beforehand to show that a successful build clears the caller's old message.
    std::string error = "stale";
    ASSERT_TRUE(build_beac_world_source_from_retail(store, course, pack, &error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(pack.course_index, 15u);
    EXPECT_EQ(pack.source_id, 0x7D30BCu);
    std::vector<std::uint8_t> expected;
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const WorldSourceEntry& e = pack.entries[i];
        EXPECT_EQ(e.descriptor_field, kWorldSourceFiles[i].descriptor_field);
        // The descriptor field is a byte offset into the course's descriptor; divided by 4 it
        // gives the index of the word that holds the token.
        EXPECT_EQ(e.token, test_descriptor_word(15, e.descriptor_field / 4));
        // A built pack keeps the data alone, without header or table, so its offsets start at 0. A
        // parsed pack keeps the whole file, and there the first offset is 200.
        EXPECT_EQ(e.offset, expected.size());
        EXPECT_EQ(e.length, beac.plain[i].size());
        // The stored size is that of the compressed file, while length and checksum describe the
        // inflated data.
        EXPECT_EQ(e.stored_size, zlib_compress(beac.plain[i]).size());
        EXPECT_EQ(e.crc32, zlib_crc32_of(beac.plain[i].data(), beac.plain[i].size()));
        expected.insert(expected.end(), beac.plain[i].begin(), beac.plain[i].end());
    }
    EXPECT_EQ(pack.bytes, expected);
    auto context = std::make_unique<NativeRuntimeContext>();
    EXPECT_TRUE(native_runtime_attach_world_source(*context, pack));
}

TEST(WorldSourceBuild, TooFewDescriptorsFailBeforeAnyFileIsRead) {
    Beac beac;
    RetailAssetStore store = beac.open();
    CourseAssetPack course = course_pack();
    // With 15 descriptors the last index is 14, so course 15 has none. The read counter below
    // shows that this is found before the store is used.
    course.descriptors.descriptor_count = 15;
    WorldSourcePack pack;
    std::string error;
    EXPECT_FALSE(build_beac_world_source_from_retail(store, course, pack, &error));
    EXPECT_EQ(error, "BEAC descriptor unavailable");
    EXPECT_EQ(store.files_read, 0u);
}

TEST(WorldSourceBuild, FailuresKeepThePackAndNameTheCause) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture and must reach
        // everything through their two arguments.
        void (*spoil)(Beac&, CourseAssetPack&);
        std::string message;
    };
    const Case cases[] = {
        {"a missing file", [](Beac& b, CourseAssetPack&) { b.install.remove(kWorldSourceFiles[4].path); }, ""},
        {"a file that is no zlib stream",
         [](Beac& b, CourseAssetPack&) { b.install.write(kWorldSourceFiles[2].path, bytes_of("plain text")); },
         "retail .sz is not one complete zlib stream"},
        {"a file inflating past 2 MiB",
         [](Beac& b, CourseAssetPack&) {
             // Equal bytes compress to very little, so the stored file stays under its limit and
             // only the inflated size, one byte over 2 MiB, is refused.
             b.install.write_sz(kWorldSourceFiles[1].path, std::vector<std::uint8_t>(2097153, 1));
         },
         "inflated retail asset exceeds limit"},
        {"a stored file past 2 MiB",
         [](Beac& b, CourseAssetPack&) {
             // Written raw rather than compressed. The size message is expected, not the one about
             // the zlib stream, so the stored size is checked before inflating.
             b.install.write(kWorldSourceFiles[6].path, std::vector<std::uint8_t>(2097153, 1));
         },
         "retail file exceeds size limit"},
        {"a zero token",
         [](Beac&, CourseAssetPack& c) { std::memset(c.descriptors.images[15].data() + 36, 0, 4); },
         "BEAC descriptor/path token mismatch"},
        {"an empty file",
         [](Beac& b, CourseAssetPack&) { b.install.write_sz(kWorldSourceFiles[5].path, {}); },
         "BEAC descriptor/path token mismatch"},
        {"no collision block first",
         [](Beac& b, CourseAssetPack&) { b.install.write_sz(kWorldSourceFiles[0].path, std::vector<std::uint8_t>(64, 0)); },
         "retail BEAC collision payload invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Beac beac;
        CourseAssetPack course = course_pack();
        c.spoil(beac, course);
        RetailAssetStore store = beac.open();
        WorldSourcePack pack;
        // Both fields get values no build would give, so a partly written result shows up after
        // the failure.
        pack.source_id = 11;
        pack.bytes = {4};
        std::string error;
        EXPECT_FALSE(build_beac_world_source_from_retail(store, course, pack, &error));
        // An empty message in the table means that any text will do, as long as there is some.
        if (c.message.empty())
            EXPECT_FALSE(error.empty());  // the reader's own message
        else
            EXPECT_EQ(error, c.message);
        EXPECT_EQ(pack.source_id, 11u);
        EXPECT_EQ(pack.bytes, (std::vector<std::uint8_t>{4}));
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

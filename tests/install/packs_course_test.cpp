// The course pack "VLRCRS1" to "VLRCRS3": built from a synthetic image,
// read in every version, every refusal, and packs that keep pointing at
// their own descriptor copies when copied or moved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "install/exe_packs.h"
#include "runtime/event_metadata.h"
#include "tests/support/pack_writers_exe.h"
#include "tests/support/synthetic_image.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using namespace velora::test_support;

// The version goes to both writers, so the table layout and the header agree. A mismatch between
// them is a refusal case of its own below.
std::vector<std::uint8_t> good_pack(std::uint32_t version = 3) {
    return write_course_pack(version, write_course_table(version), write_course_blob(default_course_records()));
}

// This returns a value, so a failed parse is reported with ADD_FAILURE: gtest's ASSERT macros need
// a void function. The caller then goes on with a default pack, and its own checks fail as well.
CourseAssetPack parsed(const std::vector<std::uint8_t>& bytes) {
    CourseAssetPack pack;
    std::string error;
    if (!parse_course_asset_pack(bytes.data(), bytes.size(), pack, &error)) ADD_FAILURE() << error;
    return pack;
}

// Every entry names its own pack's copy of descriptor i.
void expect_self_contained(const CourseAssetPack& pack) {
    // The count is asserted before the loop indexes by it. A fatal failure here leaves this helper
    // alone; the calling test continues.
    ASSERT_EQ(pack.descriptors.descriptor_count, 66u);
    for (std::size_t i = 0; i < 66; ++i) {
        // Addresses are compared, not contents. An entry still pointing into the pack it was
        // copied from would hold the same bytes and pass a comparison of contents.
        EXPECT_EQ(pack.descriptors.entries[i].image, pack.descriptors.images[i].data()) << i;
        EXPECT_EQ(pack.descriptors.entries[i].length, 152u);
        // Ids lie one descriptor apart, so entry 2 has the base plus 304.
        EXPECT_EQ(pack.descriptors.entries[i].id, kTestDescriptorBase + 152 * i);
    }
}

// Reads word k (0 to 37, as 38 words fill the 152 bytes) through the entry's pointer rather than
// through images, so a stale pointer shows up here too. memcpy avoids assuming that a byte pointer
// is aligned for 32 bits.
std::uint32_t descriptor_word(const CourseAssetPack& pack, std::size_t i, std::size_t k) {
    std::uint32_t v;
    std::memcpy(&v, pack.descriptors.entries[i].image + 4 * k, 4);
    return v;
}

TEST(CoursePackBuild, WithoutAnImageItIsRefused) {
    // The output starts non-empty, so the last check proves that a refusal clears it and does not
    // merely leave it alone.
    std::vector<std::uint8_t> out = {1, 2, 3};
    std::string error;
    // The builder takes no image argument: it relies on one having been installed beforehand, and
    // this case needs none to be.
    EXPECT_FALSE(build_course_asset_pack(write_course_blob(default_course_records()), out, &error));
    EXPECT_EQ(error, "VLRPCGTDW.EXE image not loaded");
    EXPECT_TRUE(out.empty());
}

TEST(CoursePackBuild, ASyntheticImageYieldsAPackTheRuntimeAttaches) {
    std::string error;
    ASSERT_TRUE(install_default_synthetic_image(&error)) << error;
    const auto blob = write_course_blob(default_course_records());
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(build_course_asset_pack(blob, out, &error)) << error;
    // Header, table and blob add up to 12,496 bytes.
    EXPECT_EQ(out.size(), 48u + 10628 + 1820);
    // The builder and the test writer must agree byte for byte, so a layout change in one has to
    // be made in the other as well.
    EXPECT_EQ(out, good_pack(3));

    CourseAssetPack pack = parsed(out);
    expect_self_contained(pack);
    EXPECT_EQ(pack.descriptors.word_count, 77u);
    EXPECT_EQ(pack.descriptors.words[76], test_course_word(76));
    EXPECT_EQ(pack.descriptors.extended, 1u);
    EXPECT_EQ(pack.course_blob, blob);
    auto context = std::make_unique<NativeRuntimeContext>();
    EXPECT_TRUE(native_runtime_attach_course_assets(*context, pack));

    // The builder takes a blob of any size; the reader wants 1,820 bytes.
    ASSERT_TRUE(build_course_asset_pack(std::vector<std::uint8_t>(7, 0x11), out, &error)) << error;
    EXPECT_EQ(out.size(), 48u + 10628 + 7);
    // The header word at offset 40 holds the total size, here 10,683. It matches the real size, so
    // the refusal below comes from the blob's length and not from a wrong total.
    EXPECT_EQ(pack_get32(out, 40), 48u + 10628 + 7);
    CourseAssetPack other;
    EXPECT_FALSE(parse_course_asset_pack(out.data(), out.size(), other, &error));
    EXPECT_EQ(error, "course pack header/payload mismatch");
}

TEST(CoursePackBuild, ADescriptorRunningPastTheImageIsRefusedNotThrown) {
    SyntheticImage image;
    // Its stage-17 words still lie inside the image; its last 40 bytes do not.
    const std::uint32_t d = 0x98FFF0 - 112;
    // The descriptor table holds 4-byte addresses, so this redirects slot 7, at byte 28 of the
    // table, to the descriptor placed at the end of the image.
    image.put32(kCourseDescriptorTable + 4 * 7, d);
    // These two words fill bytes 104 to 111 of the descriptor, the last eight before 0x98FFF0.
    // They carry the values belonging to slot 7, which leaves bytes 112 to 151 as the part that
    // cannot be read.
    image.put32(d + 104, test_table_a(7));
    image.put32(d + 108, test_table_b(7));
    std::string error;
    // The identity is computed after the edits, so that it describes the changed bytes. Taken
    // earlier, it would belong to a different image.
    ASSERT_TRUE(install_synthetic_image(image.bytes, synthetic_identity(image.bytes), &error)) << error;
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(build_course_asset_pack(write_course_blob(default_course_records()), out, &error));
    EXPECT_NE(error.find("outside VLRPCGTDW.EXE"), std::string::npos) << error;
    EXPECT_TRUE(out.empty());
}

TEST(CoursePack, OlderVersionsCarryOnlyTheirWords) {
    struct Case {
        std::uint32_t version;
        std::vector<std::size_t> carried;
    };
    // The list for version 3 stays empty because the loop below treats each of its words as
    // carried without looking at the list.
    const Case cases[] = {
        {1, {0, 32, 33, 34, 35, 36, 37}},
        {2, {0, 1, 14, 24, 32, 33, 34, 35, 36, 37}},
        {3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const auto bytes = good_pack(c.version);
        // The table sizes follow from the carried words: 596 bytes that do not depend on the
        // version, plus 4 bytes for each carried word of the 66 descriptors. Version 1 has 7
        // words, 596 + 66 * 28 = 2444; version 2 has 10, giving 3236; version 3 has 38, giving
        // 10628.
        EXPECT_EQ(bytes.size(), 48u + (c.version == 1 ? 2444 : c.version == 2 ? 3236 : 10628) + 1820);
        const CourseAssetPack pack = parsed(bytes);
        expect_self_contained(pack);
        EXPECT_EQ(pack.descriptors.extended, c.version > 1 ? 1u : 0u);
        // The first descriptor, one from the middle and the last are sampled; a wrong stride in
        // the reader would show at 15 and 65 even if 0 were right.
        for (std::size_t i : {0u, 15u, 65u}) {
            for (std::size_t k = 0; k < 38; ++k) {
                const bool carried = c.version == 3 || std::count(c.carried.begin(), c.carried.end(), k) > 0;
                // A word that the version lacks must read as zero. The descriptor keeps its full
                // 152 bytes, so word offsets are the same in all three versions.
                EXPECT_EQ(descriptor_word(pack, i, k), carried ? test_descriptor_word(i, k) : 0u)
                    << "descriptor " << i << " word " << k;
            }
        }
    }
}

struct Refusal {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string message;
};

// The pack is written whole from the changed records, so its sizes and checksums fit them and the
// parser gets as far as the record checks.
std::vector<std::uint8_t> pack_with_records(std::vector<std::vector<std::uint8_t>> records) {
    return write_course_pack(3, write_course_table(3), write_course_blob(records));
}

std::vector<Refusal> refusals() {
    std::vector<Refusal> cases;
    const auto good = good_pack(3);
    // Each case edits a fresh copy of the good pack, so edits do not add up. Without reseal, a
    // changed table or blob byte stops at the header's checksums; with it, the edit gets past them
    // and reaches the check of the payload itself.
    auto add = [&](std::string name, auto edit, std::string message, bool reseal = false) {
        auto bytes = good;
        edit(bytes);
        if (reseal) reseal_course_pack(bytes);
        cases.push_back({std::move(name), std::move(bytes), std::move(message)});
    };
    // One byte less than the 48-byte header.
    add("47 bytes", [](auto& b) { b.resize(47); }, "course pack size outside bounds");
    add("65,537 bytes with a wrong tag",
        [](auto& b) {
            // Both the size and the tag are wrong here. The expected message fixes the order: the
            // size is judged before the tag is read.
            b.resize(65537);
            b[0] = 'X';
        },
        "course pack size outside bounds");
    add("tag VLRCRS4", [](auto& b) { b[6] = '4'; }, "course pack magic mismatch");
    add("tag without its zero byte", [](auto& b) { b[7] = ' '; }, "course pack magic mismatch");
    const std::string header = "course pack header/payload mismatch";
    add("version 2 under VLRCRS3", [](auto& b) { pack_put32(b, 8, 2); }, header);
    // Here the tag is one the parser knows, so the refusal comes from its disagreement with the
    // version word, not from the tag check.
    add("tag VLRCRS2 on a version-3 pack", [](auto& b) { b[6] = '2'; }, header);
    add("header size 49", [](auto& b) { pack_put32(b, 12, 49); }, header);
    add("table size 10629", [](auto& b) { pack_put32(b, 16, 10629); }, header);
    add("blob size 1819", [](auto& b) { pack_put32(b, 20, 1819); }, header);
    add("table crc", [](auto& b) { b[24] ^= 1; }, header);
    add("blob crc", [](auto& b) { b[28] ^= 1; }, header);
    add("table offset 52", [](auto& b) { pack_put32(b, 32, 52); }, header);
    add("blob offset one further", [](auto& b) { pack_put32(b, 36, pack_get32(b, 36) + 1); }, header);
    add("total one more", [](auto& b) { pack_put32(b, 40, pack_get32(b, 40) + 1); }, header);
    add("a byte after the blob", [](auto& b) { b.push_back(0); }, header);
    add("last header word", [](auto& b) { pack_put32(b, 44, 1); }, header);
    add("a table byte", [](auto& b) { b[48 + 5000] ^= 1; }, header);
    add("a blob byte", [](auto& b) { b[b.size() - 1] ^= 1; }, header);
    // From here on the edits are resealed. The table starts at byte 48, right after the header,
    // with its descriptor count at +12 and its reserved word at +20.
    add("table tag", [](auto& b) { b[48] = 'X'; }, "course descriptor payload invalid", true);
    add("table reserved word", [](auto& b) { pack_put32(b, 48 + 20, 1); }, "course descriptor payload invalid", true);
    add("table descriptor count 65", [](auto& b) { pack_put32(b, 48 + 12, 65); }, "course descriptor payload invalid",
        true);
    // The blob starts at byte 10,676. Its first word is the category count; the first entry
    // follows at +8 with name hash, record count and start of the records.
    const std::size_t blob = 48 + 10628;
    add("blob category count beyond the blob", [&](auto& b) { pack_put32(b, blob, 1000); },
        "course csc_data_cvt payload invalid", true);
    add("blob category of 14 records", [&](auto& b) { pack_put32(b, blob + 12, 14); },
        "course csc_data_cvt payload invalid", true);
    add("blob category renamed", [&](auto& b) { pack_put32(b, blob + 8, 12345); },
        "course csc_data_cvt payload invalid", true);
    // The 15 records of 120 bytes normally start at 20 and end exactly at 1820. Starting at 21
    // they would end at 1821, one byte past the blob.
    add("records start one byte later", [&](auto& b) { pack_put32(b, blob + 16, 21); },
        "course record table outside payload", true);
    // A blob with no categories: the lookup reads the entry after the empty
    // table, which names the category with 15 records at an offset the blob
    // does not reach.
    for (std::uint32_t start : {1820u, 1821u, 0xFFFFFFF0u}) {
        std::vector<std::uint8_t> lone(1820, 0);
        pack_put32(lone, 8, container_hash("csc_data_cvt_course"));
        pack_put32(lone, 12, 15);
        // The last start tests for wraparound: 0xFFFFFFF0 + 1800 is 1784 in 32 bits, which would
        // look as if it fitted into 1820 bytes.
        pack_put32(lone, 16, start);
        cases.push_back({"records at " + std::to_string(start) + " named past an empty table",
                         write_course_pack(3, write_course_table(3), lone), "course record table outside payload"});
    }
    // Word 7 selects one of the 66 descriptors, so 65 is the last valid value. Word 8 in the next
    // case selects one of the 77 words and ends at 76.
    cases.push_back({"word 7 is 66", pack_with_records([] {
                         auto r = default_course_records();
                         r[14] = course_record(114, 66, 0);
                         return r;
                     }()),
                     "course descriptor index outside tables"});
    cases.push_back({"word 8 is 77", pack_with_records([] {
                         auto r = default_course_records();
                         r[3] = course_record(103, 3, 77);
                         return r;
                     }()),
                     "course descriptor index outside tables"});
    // Record 2 has key 102. Its child key 500 is higher and belongs to no record, while 0xFFFFFFFF
    // in the other slot means no child.
    cases.push_back({"child key above its own and absent", pack_with_records([] {
                         auto r = default_course_records();
                         r[2] = course_record(102, 2, 2, 0xFFFFFFFF, 500);
                         return r;
                     }()),
                     "course child key missing from record table"});
    return cases;
}

TEST(CoursePack, EveryRefusalLeavesThePackUnchanged) {
    for (const Refusal& c : refusals()) {
        SCOPED_TRACE(c.name);
        CourseAssetPack pack;
        // Marker values no parse would produce tell an untouched pack from one that was cleared or
        // half filled. The builder behaves differently: it empties its output on refusal.
        pack.course_blob = {9, 9};
        pack.descriptors.word_count = 5;
        std::string error;
        EXPECT_FALSE(parse_course_asset_pack(c.bytes.data(), c.bytes.size(), pack, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(pack.course_blob, (std::vector<std::uint8_t>{9, 9}));
        EXPECT_EQ(pack.descriptors.word_count, 5u);
    }
    CourseAssetPack pack;
    std::string error;
    // 12,496 is the size of a valid version-3 pack, so the null pointer alone causes this refusal.
    EXPECT_FALSE(parse_course_asset_pack(nullptr, 12496, pack, &error));
    EXPECT_EQ(error, "course pack size outside bounds");
}

TEST(CoursePack, ChildKeysAreLookedUpOnlyAboveTheOwnKey) {
    struct Case {
        const char* name;
        std::uint32_t child_a, child_b;
    };
    // The changed record has key 105. The absent key 7 passes because it is lower, where the
    // absent 500 in the refusals is higher than its record's key. 0xFFFFFFFF passes although it is
    // the highest number of all.
    const Case cases[] = {
        {"no children", 0xFFFFFFFF, 0xFFFFFFFF},
        {"its own key", 105, 105},
        {"an absent key below its own", 7, 0xFFFFFFFF},
        {"keys of other records", 110, 114},
        {"an earlier record's key", 0xFFFFFFFF, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto records = default_course_records();
        records[5] = course_record(105, 5, 5, c.child_a, c.child_b);
        const auto bytes = pack_with_records(records);
        CourseAssetPack pack;
        std::string error;
        EXPECT_TRUE(parse_course_asset_pack(bytes.data(), bytes.size(), pack, &error)) << error;
    }
}

TEST(CoursePack, CopiesAndMovesPointAtTheirOwnDescriptors) {
    // The source lives on the heap so that it can be destroyed below while the packs made from it
    // are still in use.
    auto source = std::make_unique<CourseAssetPack>(parsed(good_pack(3)));
    expect_self_contained(*source);

    CourseAssetPack copy(*source);
    expect_self_contained(copy);
    CourseAssetPack assigned;
    assigned = *source;
    expect_self_contained(assigned);
    CourseAssetPack moved(std::move(*source));
    expect_self_contained(moved);
    CourseAssetPack move_assigned;
    move_assigned = std::move(copy);
    expect_self_contained(move_assigned);
    source.reset();  // nothing may point into the freed pack
    // These reads go through the entries' pointers after the source is gone, one pack having been
    // moved from it directly and the other by way of a copy.
    EXPECT_EQ(descriptor_word(moved, 65, 37), test_descriptor_word(65, 37));
    EXPECT_EQ(descriptor_word(move_assigned, 0, 0), test_descriptor_word(0, 0));
    EXPECT_EQ(moved.course_blob.size(), 1820u);

    // A vector that grows moves its packs.
    std::vector<CourseAssetPack> packs;
    for (int i = 0; i < 5; ++i) packs.push_back(assigned);
    for (const CourseAssetPack& p : packs) expect_self_contained(p);

    // Entries that point elsewhere, or nowhere, are kept as they are.
    CourseAssetPack odd = assigned;
    static const std::uint8_t outside[152] = {};
    // The array is static, so the foreign pointer stays valid for the original and the copy alike.
    odd.descriptors.entries[3].image = outside;
    odd.descriptors.entries[4].image = nullptr;
    CourseAssetPack odd_copy(odd);
    EXPECT_EQ(odd_copy.descriptors.entries[3].image, outside);
    EXPECT_EQ(odd_copy.descriptors.entries[4].image, nullptr);
    // A neighbour of the two odd entries is still repointed, so the decision is made for each
    // entry and not for the pack as a whole.
    EXPECT_EQ(odd_copy.descriptors.entries[5].image, odd_copy.descriptors.images[5].data());
}

TEST(CoursePack, AParseIntoAUsedPackRepointsItsEntries) {
    CourseAssetPack pack = parsed(good_pack(1));
    const auto bytes = good_pack(3);
    std::string error;
    ASSERT_TRUE(parse_course_asset_pack(bytes.data(), bytes.size(), pack, &error)) << error;
    expect_self_contained(pack);
    // Version 1 does not carry word 20, so it was zero after the first parse. The real value shows
    // that the second parse replaced the descriptors as well as the pointers.
    EXPECT_EQ(descriptor_word(pack, 9, 20), test_descriptor_word(9, 20));
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

/*
 * Builds category files and course descriptor packs in memory from small plans, opens them with
 * the loaders and checks lookups, limits and refusals. A category lookup hashes the name without
 * regard to case, searches a table sorted by hash and returns the count or the records. An opened
 * category view points into the file's bytes, so the buffer has to outlive it and later changes to
 * the buffer show through. A descriptor pack instead fills its own images, which its entries then
 * point to. The refusal tests spoil one thing in a good plan and expect a false return and an
 * output reset to zero.
 */
#include "install/category_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "bridge/bytes.h"
#include "tests/support/category_file_writer.h"
#include "tests/support/pack_fields.h"

namespace {

using namespace velora::driving;
using velora::test_support::CategoryFilePlan;
using velora::test_support::CategoryPlan;
using velora::test_support::CoursePackPlan;
using velora::test_support::DescriptorRecordPlan;
using velora::test_support::pack_append32;
using velora::test_support::pack_put32;
using velora::test_support::pack_putf;
using velora::test_support::write_category_file;
using velora::test_support::write_course_descriptor_pack;

// The plans below take their hashes from this same function, so the literal numbers in the first
// test are what really pins its values.
std::uint32_t hash(const char* name) { return runtime_category_hash_4f1260(name); }

TEST(CategoryHash, GameRules) {
    EXPECT_EQ(hash(""), 0u);
    // The hash starts at 0 and for each character takes h * 131 plus the upper-case code: 65, then
    // 65 * 131 + 66 = 8581, then 8581 * 131 + 67 = 1124178.
    EXPECT_EQ(hash("abc"), 1124178u);
    EXPECT_EQ(hash("ABC"), 1124178u);
    EXPECT_EQ(hash("a"), 65u);
    // A byte above 0x7F counts as negative: 0xE9 contributes -23.
    EXPECT_EQ(hash("A\xE9"), 65u * 131u - 23u);
    EXPECT_EQ(hash("\xE9"), static_cast<std::uint32_t>(-23));
    // Wrap-around in 32 bits.
    std::uint32_t h = 0;
    for (char c : std::string("CSC_DATA_CVT_COURSE")) h = h * 131u + static_cast<std::uint32_t>(c);
    EXPECT_EQ(hash("csc_data_cvt_course"), h);
    // A null name is an error with a fixed text, unlike the empty name, which hashes to 0.
    try {
        hash(nullptr);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "r077 null category hash name");
    }
}

// Records in these tests are plain 32-bit words, so a category's count equals the number of words
// given here.
std::vector<std::uint8_t> bytes_of(std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint8_t> b;
    for (auto w : words) pack_append32(b, w);
    return b;
}

// A file with categories named in ascending hash order.
CategoryFilePlan sorted_plan(std::vector<std::string> names) {
    // The open refuses a table whose hashes descend, so the names are put in hash order, which
    // need not be alphabetical.
    std::sort(names.begin(), names.end(), [](auto& a, auto& b) { return hash(a.c_str()) < hash(b.c_str()); });
    CategoryFilePlan plan;
    std::uint32_t n = 1;
    for (auto& name : names) {
        CategoryPlan c;
        c.hash = hash(name.c_str());
        // The counts run 1, 2, 3 and so on in table order, and the records are derived from the
        // hash. A lookup that lands on a neighbour therefore fails on both the count and the
        // bytes.
        c.count = n;
        for (std::uint32_t i = 0; i < n; ++i) pack_append32(c.records, c.hash + i);
        plan.categories.push_back(c);
        ++n;
    }
    return plan;
}

TEST(CategoryFile, LookupsByBinarySearchFindEveryCategory) {
    const std::vector<std::string> names = {"Races", "RaceAssignment", "csc_data_cvt_course", "alpha", "beta",
                                            "gamma", "delta", "x", "yy", "zzz", "Q"};
    // Going through every table size from 1 to 11 makes the binary search end at first, middle and
    // last entries, with odd and even counts.
    for (std::size_t count = 1; count <= names.size(); ++count) {
        std::vector<std::string> some(names.begin(), names.begin() + count);
        CategoryFilePlan plan = sorted_plan(some);
        plan.relocations = {{0, 4}};
        auto file = write_category_file(plan);
        PcRelocCategoryBlobR077 view;
        ASSERT_TRUE(course_reloc_blob_open_r077(file.data(), file.size(), view));
        EXPECT_EQ(view.categories, count);
        EXPECT_EQ(view.relocations, 1u);
        // The table follows the 8-byte header and the relocations of 8 bytes each: 8 + 1 * 8 = 16.
        EXPECT_EQ(view.table, 16u);
        for (const CategoryPlan& c : plan.categories) {
            std::string name;
            // The plan keeps only hashes, so the name is found again by hashing the candidates.
            for (auto& n : some)
                if (hash(n.c_str()) == c.hash) name = n;
            SCOPED_TRACE(name);
            // Upper and lower case reach the same category.
            std::string upper = name;
            for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            for (const std::string& asked : {name, upper}) {
                EXPECT_EQ(runtime_category_count_4f1ba0(asked.c_str(), view), c.count);
                const std::uint8_t* records = runtime_category_records_4f1a90(asked.c_str(), view);
                ASSERT_NE(records, nullptr);
                EXPECT_EQ(std::memcmp(records, c.records.data(), c.records.size()), 0);
            }
        }
        EXPECT_EQ(runtime_category_count_4f1ba0("absent-category", view), 0u);
        EXPECT_EQ(runtime_category_records_4f1a90("absent-category", view), nullptr);
    }
}

TEST(CategoryFile, EqualHashesFindTheFirstAndTheFileIsNotChanged) {
    CategoryFilePlan plan;
    // Equal neighbours are allowed in the table, as it only has to be non-descending. The two
    // entries for "b" differ in count and records, so the test can tell that the first one is
    // found.
    plan.categories = {{hash("a"), 1, bytes_of({11}), {}}, {hash("b"), 2, bytes_of({21, 22}), {}},
                       {hash("b"), 3, bytes_of({31, 32, 33}), {}}, {hash("c"), 1, bytes_of({41}), {}}};
    // The slot points at the first record, where applying the relocation would overwrite the
    // stored 11. The comparison with the copy at the end would show that.
    plan.relocations = {{static_cast<std::uint32_t>(velora::test_support::category_records_start(plan)), 0}};
    auto file = write_category_file(plan);
    const auto copy = file;
    PcRelocCategoryBlobR077 view;
    ASSERT_TRUE(course_reloc_blob_open_r077(file.data(), file.size(), view));
    EXPECT_EQ(runtime_category_count_4f1ba0("b", view), 2u);
    EXPECT_EQ(Bytes::load32(runtime_category_records_4f1a90("B", view)), 21u);
    EXPECT_EQ(file, copy);  // relocation slots are validated, not patched
}

TEST(CategoryFile, EmptyTableReadsTheFurtherEntry) {
    // With no categories the file is the 8-byte header and one further entry of 12 bytes, 20 in
    // all. That entry has the same layout as the others: hash, count and record offset.
    CategoryFilePlan plan;
    Bytes::store32(plan.further.data(), hash("ghost"));
    Bytes::store32(plan.further.data() + 4, 3);
    Bytes::store32(plan.further.data() + 8, 20);  // the file's length
    auto file = write_category_file(plan);
    ASSERT_EQ(file.size(), 20u);
    PcRelocCategoryBlobR077 view;
    ASSERT_TRUE(course_reloc_blob_open_r077(file.data(), file.size(), view));
    std::uint64_t entry = 0;
    // The search over zero categories ends at index 0, which is where the further entry lies: 8 +
    // 0 * 12 = 8. It is compared like any other entry, so "ghost" is found there and "other" is
    // not.
    EXPECT_TRUE(r077_category_entry("ghost", view, entry));
    EXPECT_EQ(entry, 8u);
    EXPECT_EQ(runtime_category_count_4f1ba0("ghost", view), 3u);
    EXPECT_EQ(runtime_category_records_4f1a90("ghost", view), file.data() + 20);  // offset == length accepted
    EXPECT_FALSE(r077_category_entry("other", view, entry));
    EXPECT_EQ(runtime_category_count_4f1ba0("other", view), 0u);
}

TEST(CategoryFile, NameAboveEveryHashReadsTheFurtherEntry) {
    CategoryFilePlan plan = sorted_plan({"a", "b"});
    const std::uint32_t top = 0xFFFFFFF0u;
    Bytes::store32(plan.further.data(), top);
    Bytes::store32(plan.further.data() + 4, 9);
    auto file = write_category_file(plan);
    PcRelocCategoryBlobR077 view;
    ASSERT_TRUE(course_reloc_blob_open_r077(file.data(), file.size(), view));
    std::uint64_t entry = 0;
    // The search runs off the end of the two real entries and compares the further one, at 8 + 2 *
    // 12 = 32. The position is written even when the answer is false.
    EXPECT_FALSE(r077_category_entry("zzzzzzzzz", view, entry));
    EXPECT_EQ(entry, 8u + 2 * 12);
    // A name hashing to exactly the further entry's hash finds it; build one
    // by searching short names.
    std::string found;
    for (char a = 'A'; a <= 'Z' && found.empty(); ++a)
        for (int b = 1; b < 256 && found.empty(); ++b) {
            const char name[] = {a, static_cast<char>(b), 0};
            // Lower-case letters hash as upper case, so those names would only repeat others. Only
            // a hash above the one of "b" sends the search past the last real entry.
            if (name[1] >= 'a' && name[1] <= 'z') continue;
            if (hash(name) > hash("b")) {
                Bytes::store32(plan.further.data(), hash(name));
                found = name;
            }
        }
    ASSERT_FALSE(found.empty());
    file = write_category_file(plan);
    // The view has to be opened again: `file` was assigned new contents, and the old view refers
    // to the bytes it had before.
    ASSERT_TRUE(course_reloc_blob_open_r077(file.data(), file.size(), view));
    EXPECT_EQ(runtime_category_count_4f1ba0(found.c_str(), view), 9u);
}

// A spoiled file with the name shown in the trace. It owns its bytes, so the rows stay valid after
// the plans that made them are gone.
struct Refusal {
    const char* name;
    std::vector<std::uint8_t> file;
};

std::vector<Refusal> refusals() {
    std::vector<Refusal> rows;
    // Three ascending categories and one harmless relocation. Each row changes this plan in one
    // respect, so that the named rule is the one tested.
    auto base = [] {
        CategoryFilePlan s = sorted_plan({"a", "b", "c"});
        s.relocations = {{0, 0}};
        return s;
    };
    const auto good = write_category_file(base());
    // The header alone takes 8 bytes, so not even the two counts can be read from seven.
    rows.push_back({"seven bytes", std::vector<std::uint8_t>(good.begin(), good.begin() + 7)});
    {
        auto s = base();
        // 8 * 0x20000000 is exactly 2^32, so a 32-bit sum would come to 8 and seem to fit in the
        // file.
        s.stored_relocation_count = 0x20000000u;  // 8 + 8N wraps in 32 bits
        rows.push_back({"relocation count beyond the file", write_category_file(s)});
    }
    {
        auto s = base();
        s.stored_relocation_count = 0xFFFFFFFFu;
        rows.push_back({"relocation count at the maximum", write_category_file(s)});
    }
    {
        auto s = base();
        // 12 * 0x15555556 is 2^32 + 8. Together with the further entry's 12 bytes, a 32-bit sum
        // would be only 20.
        s.stored_category_count = 0x15555556u;  // 12C + 12 wraps to a small value in 32 bits
        rows.push_back({"category count whose table size wraps", write_category_file(s)});
    }
    {
        auto s = base();
        s.stored_category_count = 4;  // table plus further entry overrun the records
        auto f = write_category_file(s);
        // Header, one relocation, four entries and the further entry need 8 + 8 + 48 + 12 = 76
        // bytes. The file is cut to 75, one byte short.
        f.resize(8 + 8 + 12 * 4 + 11);
        rows.push_back({"table and further entry do not fit", f});
    }
    {
        auto s = base();
        auto f = write_category_file(s);
        // A slot is a 4-byte word. Starting three bytes before the end, it would reach one byte
        // past the file.
        s.relocations = {{static_cast<std::uint32_t>(f.size() - 3), 0}};
        rows.push_back({"relocation slot in the last three bytes", write_category_file(s)});
    }
    {
        auto s = base();
        // In 32 bits, 0xFFFFFFFE + 4 is 2, which would pass as a slot near the start of the file.
        s.relocations = {{0xFFFFFFFEu, 0}};  // slot + 4 wraps in 32 bits
        rows.push_back({"relocation slot that wraps", write_category_file(s)});
    }
    {
        auto s = base();
        auto f = write_category_file(s);
        // One past the length is the first target refused; a target equal to the length is
        // accepted, as BoundaryAcceptances shows.
        s.relocations = {{0, static_cast<std::uint32_t>(f.size() + 1)}};
        rows.push_back({"relocation target past the end", write_category_file(s)});
    }
    {
        auto s = base();
        std::swap(s.categories[0], s.categories[2]);
        rows.push_back({"hashes not ascending", write_category_file(s)});
    }
    {
        auto s = base();
        s.categories[0].offset = 0xFFFFFFFFu;
        rows.push_back({"first record offset past the end", write_category_file(s)});
    }
    {
        auto s = base();
        // Every entry's offset is checked, not just the first one's. The offset is one more than
        // the length, since a record offset equal to the length is accepted.
        s.categories[2].offset = static_cast<std::uint32_t>(good.size() + 1);
        rows.push_back({"later record offset past the end", write_category_file(s)});
    }
    return rows;
}

TEST(CategoryFile, EveryRefusalLeavesTheViewZeroed) {
    for (auto& row : refusals()) {
        SCOPED_TRACE(row.name);
        // The fields start out non-zero, so the checks prove that a refused open really clears
        // them. A caller can then use the view, and lookups find nothing.
        PcRelocCategoryBlobR077 view{row.file.data(), 99, 1, 2, 3};
        EXPECT_FALSE(course_reloc_blob_open_r077(row.file.data(), row.file.size(), view));
        EXPECT_EQ(view.data, nullptr);
        EXPECT_EQ(view.length, 0u);
        EXPECT_EQ(view.categories, 0u);
        EXPECT_EQ(view.relocations, 0u);
        EXPECT_EQ(view.table, 0u);
    }
    PcRelocCategoryBlobR077 view;
    EXPECT_FALSE(course_reloc_blob_open_r077(nullptr, 100, view));
}

TEST(CategoryFile, BoundaryAcceptances) {
    auto s = sorted_plan({"a"});
    auto f = write_category_file(s);
    // The relocation itself makes the file 8 bytes longer, so 8 is added to the size measured
    // without it. The slot then covers the last four bytes, and the target equals the new length.
    s.relocations = {{static_cast<std::uint32_t>(f.size() + 8 - 4), static_cast<std::uint32_t>(f.size() + 8)}};
    f = write_category_file(s);
    PcRelocCategoryBlobR077 view;
    EXPECT_TRUE(course_reloc_blob_open_r077(f.data(), f.size(), view))
        << "slot ending at the last byte and target equal to the length";
}

TEST(CategoryFile, LookupErrorsAndViewsThatWereNeverOpened) {
    auto f = write_category_file(sorted_plan({"a"}));
    PcRelocCategoryBlobR077 view;
    ASSERT_TRUE(course_reloc_blob_open_r077(f.data(), f.size(), view));
    std::uint64_t entry = 0;
    // Checks the type and the exact text of the error. An exception of another type is not caught
    // here and fails the test on its own.
    auto expect_invalid = [](auto fn, const char* text) {
        try {
            fn();
            ADD_FAILURE() << "no throw";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), text);
        }
    };
    expect_invalid([&] { r077_category_entry(nullptr, view, entry); }, "r077 null category name");
    expect_invalid([&] { runtime_category_records_4f1a90(nullptr, view); }, "r077 null category name");
    expect_invalid([&] { runtime_category_count_4f1ba0(nullptr, view); }, "r077 null category name");
    // This view claims one category, so the lookup has to read the table and meets the null data.
    // The closed view below also has null data, but with no length and no categories it answers as
    // not found.
    const PcRelocCategoryBlobR077 null_data{nullptr, 40, 1, 0, 8};
    expect_invalid([&] { runtime_category_records_4f1a90("a", null_data); }, "null byte view");
    expect_invalid([&] { runtime_category_count_4f1ba0("a", null_data); }, "null byte view");
    const PcRelocCategoryBlobR077 closed{};
    EXPECT_EQ(runtime_category_records_4f1a90("a", closed), nullptr);
    EXPECT_EQ(runtime_category_count_4f1ba0("a", closed), 0u);

    // A hand-made view whose table runs past its bytes faults on the read
    // instead of reading outside the file.
    const PcRelocCategoryBlobR077 lying{f.data(), f.size(), 1000, 0, 8};
    EXPECT_THROW(runtime_category_count_4f1ba0("zzzz", lying), std::out_of_range);
    // The table starts at 2^64 - 5. In 64 bits the next entry, 12 bytes on, would wrap to offset
    // 7, inside the file, and this must still come out as out of range.
    const PcRelocCategoryBlobR077 huge_table{f.data(), f.size(), 2, 0, ~std::uint64_t{0} - 4};
    EXPECT_THROW(runtime_category_count_4f1ba0("a", huge_table), std::out_of_range);

    // A record offset beyond the file (not possible in an opened file).
    auto g = f;
    PcRelocCategoryBlobR077 view2;
    ASSERT_TRUE(course_reloc_blob_open_r077(g.data(), g.size(), view2));
    // Without relocations the table starts at 8, and the record offset is 8 bytes into the entry.
    // The change is made after the open, so the open's own check has already passed and the lookup
    // has to make its own.
    pack_put32(g, 8 + 8, static_cast<std::uint32_t>(g.size() + 1));
    try {
        runtime_category_records_4f1a90("a", view2);
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "r077 category record offset");
    }
}

// Course descriptor packs.

std::vector<std::uint8_t> record_body(std::uint32_t version, std::uint32_t seed) {
    std::vector<std::uint8_t> body;
    // The body sizes of the three record versions: 28, 40 and 152 bytes. The fill uses steps of
    // one from a start that depends on the seed, so misplaced fields and mixed-up records both
    // show.
    const std::size_t size = version == 1 ? 28 : version == 2 ? 40 : 152;
    for (std::size_t i = 0; i < size; ++i) body.push_back(static_cast<std::uint8_t>(seed * 7 + i + 1));
    return body;
}

TEST(CourseDescriptorPack, EachVersionFillsTheDescriptorImages) {
    for (std::uint32_t version : {1u, 2u, 3u}) {
        SCOPED_TRACE(version);
        CoursePackPlan plan;
        plan.version = version;
        // 66 descriptors and 77 words are the most a pack takes; the refusal test below tries 67
        // and 78.
        for (std::uint32_t i = 0; i < 66; ++i) plan.records.push_back({100 + i, record_body(version, i)});
        for (std::uint32_t i = 0; i < 77; ++i) plan.words.push_back(0xC0DE0000 + i);
        auto file = write_course_descriptor_pack(plan);
        auto pack = std::make_unique<PcCourseDescriptorPackR078>();
        ASSERT_TRUE(course_descriptor_pack_open_r078(file.data(), file.size(), *pack));
        EXPECT_EQ(pack->descriptor_count, 66u);
        EXPECT_EQ(pack->word_count, 77u);
        EXPECT_EQ(pack->extended, version > 1 ? 1 : 0);
        for (std::uint32_t i = 0; i < 66; ++i) {
            const auto& body = plan.records[i].body;
            const auto& image = pack->images[i];
            EXPECT_EQ(pack->entries[i].id, 100 + i);
            // The entries point to the pack's own images and not to the file, so these pointers
            // last only as long as the pack does.
            EXPECT_EQ(pack->entries[i].image, image.data());
            // The length is that of the full image in every version, not the size of the stored
            // record.
            EXPECT_EQ(pack->entries[i].length, 152u);
            std::array<std::uint8_t, 152> expected{};
            if (version == 3) {
                std::copy(body.begin(), body.end(), expected.begin());
            } else {
                // Versions 1 and 2 are spread over the 152-byte image: the first word stays at 0,
                // and the next 24 bytes go to 128 up to the end. Version 2 adds three words, which
                // go to 4, 56 and 96. What no field covers stays zero.
                std::copy(body.begin(), body.begin() + 4, expected.begin());
                std::copy(body.begin() + 4, body.begin() + 28, expected.begin() + 128);
                if (version == 2) {
                    std::copy(body.begin() + 28, body.begin() + 32, expected.begin() + 4);
                    std::copy(body.begin() + 32, body.begin() + 36, expected.begin() + 56);
                    std::copy(body.begin() + 36, body.begin() + 40, expected.begin() + 96);
                }
            }
            EXPECT_EQ(image, expected) << i;
        }
        for (std::uint32_t i = 0; i < 77; ++i) EXPECT_EQ(pack->words[i], 0xC0DE0000 + i);
        const auto tables = course_descriptor_tables_r078(*pack);
        EXPECT_EQ(tables.entries, pack->entries.data());
        EXPECT_EQ(tables.count, 66u);
        EXPECT_EQ(tables.words, pack->words.data());
        EXPECT_EQ(tables.word_count, 77u);
    }
}

TEST(CourseDescriptorPack, StagePositionFromAVersionOneRecord) {
    CoursePackPlan plan;
    plan.version = 1;
    std::vector<std::uint8_t> body;
    pack_append32(body, 0xAB);
    // Each float is put at the body's current end, so the six of them follow the first word and
    // complete the 28 bytes of a version 1 record.
    for (float f : {1.5f, -2.0f, 3.25f, 0.5f, 0.25f, -0.125f}) pack_putf(body, body.size(), f);
    plan.records.push_back({7, body});
    auto file = write_course_descriptor_pack(plan);
    auto pack = std::make_unique<PcCourseDescriptorPackR078>();
    ASSERT_TRUE(course_descriptor_pack_open_r078(file.data(), file.size(), *pack));
    float y = 0;
    // The second float is at byte 8 of the record. The floats start at 4 there and at 128 in the
    // image, so it ends up at 128 + 4 = 132.
    std::memcpy(&y, pack->images[0].data() + 132, 4);
    EXPECT_EQ(y, -2.0f);
    EXPECT_EQ(pack->images[0][0], 0xAB);
    // Entries past the descriptor count stay zero with a null image.
    EXPECT_EQ(pack->entries[1].id, 0u);
    EXPECT_EQ(pack->entries[1].image, nullptr);
}

TEST(CourseDescriptorPack, EmptyPackOpens) {
    CoursePackPlan plan;
    auto file = write_course_descriptor_pack(plan);
    ASSERT_EQ(file.size(), 24u);
    auto pack = std::make_unique<PcCourseDescriptorPackR078>();
    EXPECT_TRUE(course_descriptor_pack_open_r078(file.data(), file.size(), *pack));
    EXPECT_EQ(pack->descriptor_count, 0u);
    EXPECT_EQ(course_descriptor_tables_r078(*pack).count, 0u);
}

TEST(CourseDescriptorPack, EveryRefusalLeavesThePackZeroed) {
    auto base = [] {
        CoursePackPlan s;
        s.version = 2;
        s.records = {{1, record_body(2, 1)}, {2, record_body(2, 2)}};
        s.words = {5, 6, 7};
        return s;
    };
    struct Row {
        const char* name;
        std::vector<std::uint8_t> file;
    };
    std::vector<Row> rows;
    {
        // The length must match the counts exactly, so a single byte more or less is refused. The
        // first pop takes away the extra byte, and only the second one shortens the file.
        auto f = write_course_descriptor_pack(base());
        f.push_back(0);
        rows.push_back({"one byte longer", f});
        f.pop_back();
        f.pop_back();
        rows.push_back({"one byte shorter", f});
        rows.push_back({"shorter than the header", std::vector<std::uint8_t>(f.begin(), f.begin() + 23)});
    }
    for (std::uint32_t v : {0u, 4u}) {
        auto s = base();
        s.version = v;
        rows.push_back({v == 0 ? "version 0" : "version 4", write_course_descriptor_pack(s)});
    }
    {
        auto s = base();
        s.records.assign(67, {1, {}});
        rows.push_back({"67 descriptors", write_course_descriptor_pack(s)});
    }
    {
        auto s = base();
        s.words.assign(78, 1);
        rows.push_back({"78 words", write_course_descriptor_pack(s)});
    }
    {
        auto s = base();
        s.reserved = 1;
        rows.push_back({"reserved word 1", write_course_descriptor_pack(s)});
    }
    {
        auto s = base();
        s.tag[7] = 'X';
        rows.push_back({"wrong tag", write_course_descriptor_pack(s)});
    }
    {
        auto s = base();
        // For any even record size, 0x80000000 times that size is 0 in 32 bits, so a narrow check
        // would see a pack with no records.
        s.stored_record_count = 0x80000000u;  // n * S wraps in 32 bits
        rows.push_back({"huge descriptor count", write_course_descriptor_pack(s)});
    }
    // Field by field: the reset need not clear the padding, which nothing
    // reads.
    const auto zeroed = [](const PcCourseDescriptorPackR078& p) {
        for (const auto& image : p.images)
            for (const std::uint8_t b : image)
                if (b != 0) return false;
        for (const auto& e : p.entries)
            if (e.id != 0 || e.image != nullptr || e.length != 0) return false;
        for (const std::uint32_t w : p.words)
            if (w != 0) return false;
        return p.descriptor_count == 0 && p.word_count == 0 && p.extended == 0;
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto pack = std::make_unique<PcCourseDescriptorPackR078>();
        auto good = write_course_descriptor_pack(base());
        // The pack is filled from a good file first, so that a refusal has something to clear. The
        // assertion after it makes sure that `zeroed` can tell the difference.
        ASSERT_TRUE(course_descriptor_pack_open_r078(good.data(), good.size(), *pack));
        ASSERT_FALSE(zeroed(*pack));
        EXPECT_FALSE(course_descriptor_pack_open_r078(row.file.data(), row.file.size(), *pack));
        EXPECT_TRUE(zeroed(*pack));
    }
    auto pack = std::make_unique<PcCourseDescriptorPackR078>();
    // 24 is the length of an empty pack, which would open, so here the null pointer is the reason
    // for the refusal.
    EXPECT_FALSE(course_descriptor_pack_open_r078(nullptr, 24, *pack));
}

}  // namespace

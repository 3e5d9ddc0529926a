// The object table: hashing, building from an object list, finding by name,
// and the object list step of the runtime filling the context's table.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "robots/object_db.h"
#include "runtime/course_loading.h"
#include "runtime/native_runtime_context.h"
#include "support/object_list_writer.h"
#include "support/synthetic_install.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using velora::test_support::object_list_bytes;
using velora::test_support::object_list_file;
using velora::test_support::ObjectList;

// Exercises the object table from hash to lookup: names become 32-bit hashes, a build appends hash
// and handle pairs from an object list file, and a find sorts the entries if needed before
// searching. Built keeps a file's bytes beside the table made from them, and thrown turns an
// exception into text for comparison. Several tests fill entries by hand to reach states a small
// file would not give. The last test goes through the runtime's own loading step instead of
// calling the build directly.
struct Built {
    std::vector<std::uint8_t> file;
    std::unique_ptr<PcObjectDb> db = std::make_unique<PcObjectDb>();
    std::uint32_t end = 0;
};

Built build(const std::vector<ObjectList>& lists) {
    Built b;
    b.file = object_list_bytes(lists);
    b.end = object_db_build_448b90(*b.db, Bytes(b.file.data(), b.file.size()));
    return b;
}

// Gives an empty string when nothing is thrown, so comparing with a message also fails if the call
// succeeds. Anything not derived from std::exception passes through and fails the test.
std::string thrown(auto&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(ObjectDb, HashFoldsCaseAndRefusesBytesOutsideAscii) {
    EXPECT_EQ(object_db_hash_448a70(""), 0u);
    EXPECT_EQ(object_db_hash_448a70("A"), 65u);
    // Each step multiplies by 131 and adds the folded byte: 65 * 131 + 66 = 8581.
    EXPECT_EQ(object_db_hash_448a70("ab"), 65u * 131u + 66u);
    // Only a to z fold: z is the last, the bytes beside the run stay.
    EXPECT_EQ(object_db_hash_448a70("z"), 90u);
    // The backquote is 96, just before a at 97, and the brace is 123, just after z at 122, so a
    // range check off by one at either end would change them.
    EXPECT_EQ(object_db_hash_448a70("`"), 96u);
    EXPECT_EQ(object_db_hash_448a70("{"), 123u);
    EXPECT_EQ(object_db_hash_448a70("hand_l"), object_db_hash_448a70("HAND_L"));
    EXPECT_NE(object_db_hash_448a70("hand_l"), object_db_hash_448a70("hand_r"));
    // Twelve letters run the product past 32 bits: it wraps.
    std::uint32_t h = 0;
    // Unsigned arithmetic wraps by definition, so this loop is a valid reference. The wrap already
    // starts at the fifth letter, where 65 * 131^4 is about 19 billion.
    for (char c : std::string("ABCDEFGHIJKL")) h = h * 131u + static_cast<std::uint8_t>(c);
    EXPECT_EQ(object_db_hash_448a70("abcdefghijkl"), h);
    // The byte E9 is negative as a signed char, and the hash must refuse it rather than fold it.
    EXPECT_EQ(thrown([] { object_db_hash_448a70("caf\xE9"); }),
              "object db: name byte outside ASCII (5822D2 toupper of a negative char)");
}

TEST(ObjectDb, BuildAppendsEveryListAndFindAnswersByName) {
    // Empty lists stand in the middle and at the end, so the build has to carry on past a list
    // that holds nothing.
    Built b = build({{{"wheel", 0x10002}, {"body", 0x10001}}, {}, {{"HAND_L", 0x2230005}}, {}});
    EXPECT_EQ(b.db->count, 3u);
    EXPECT_EQ(b.db->built, 1u);
    EXPECT_EQ(b.db->word_b, 2u);
    // The last list's terminator is the last pair of the file's pair area.
    EXPECT_EQ(b.end, Bytes(b.file.data(), b.file.size()).u32(4 * 42) + 4);
    struct Case {
        const char* name;
        std::uint32_t handle;
    };
    for (const Case& c : {Case{"wheel", 0x10002}, Case{"BODY", 0x10001}, Case{"hand_l", 0x2230005},
                          Case{"hand_r", 0xFFFFFFFF}, Case{"", 0xFFFFFFFF}}) {
        // Lookups fold case like the hash does, and a name that is not there gives 0xFFFFFFFF. The
        // empty name misses too, as no entry here has a hash of 0.
        EXPECT_EQ(object_db_find_448b10(*b.db, c.name), c.handle) << c.name;
    }
    EXPECT_EQ(b.db->sorted, 1u);
    // A second build appends and asks for a new sort.
    const std::vector<std::uint8_t> more = object_list_bytes({{{"seat", 7}}});
    // The cast is only there because Bytes takes a pointer to mutable data.
    object_db_build_448b90(*b.db, Bytes(const_cast<std::uint8_t*>(more.data()), more.size()));
    EXPECT_EQ(b.db->count, 4u);
    EXPECT_EQ(b.db->sorted, 0u);
    EXPECT_EQ(object_db_find_448b10(*b.db, "Seat"), 7u);
    // An entry of the first build must still be found once the appended one has been sorted in.
    EXPECT_EQ(object_db_find_448b10(*b.db, "wheel"), 0x10002u);
}

TEST(ObjectDb, ResetClearsOnlyTheThreeWords) {
    Built b = build({{{"a", 1}}});
    b.db->word_a = 5;
    b.db->word_c = 6;
    // Every other field and entry as it was, the entries past the count
    // holding a pattern the reset would have to leave.
    for (std::uint32_t i = 1; i < PcObjectDb::kCapacity; ++i)
        b.db->entries[i] = {static_cast<std::int32_t>(0x5A000000 + i), 0xA5000000u + i};
    ASSERT_EQ(object_db_find_448b10(*b.db, "A"), 1u);  // sorted, so a reset that asks for a sort shows
    ASSERT_EQ(b.db->sorted, 1u);
    // Snapshot taken after the find, so it holds the sorted state; with the three words zeroed it
    // is exactly what the reset should leave.
    auto want = std::make_unique<PcObjectDb>(*b.db);
    want->word_a = want->word_b = want->word_c = 0;
    // The build itself leaves this word nonzero, so unlike the other two it needs no seeding for
    // its clearing to show.
    ASSERT_NE(b.db->word_b, 0u);
    object_db_reset_448ab0(*b.db);
    EXPECT_EQ(b.db->word_a, 0u);
    EXPECT_EQ(b.db->word_b, 0u);
    EXPECT_EQ(b.db->word_c, 0u);
    EXPECT_EQ(b.db->count, want->count);
    EXPECT_EQ(b.db->sorted, want->sorted);
    EXPECT_EQ(b.db->built, want->built);
    // Runs over the whole capacity, not just up to the count, so a reset that wiped unused slots
    // would be caught.
    for (std::uint32_t i = 0; i < PcObjectDb::kCapacity; ++i) {
        ASSERT_EQ(b.db->entries[i].hash, want->entries[i].hash) << i;
        ASSERT_EQ(b.db->entries[i].handle, want->entries[i].handle) << i;
    }
    EXPECT_EQ(object_db_find_448b10(*b.db, "A"), 1u);
}

TEST(ObjectDb, EmptyTableFindReadsSlotZero) {
    auto db = std::make_unique<PcObjectDb>();
    db->entries[0].handle = 0x1234;  // whatever the never-filled slot holds
    // The hash of x is 88 after folding and slot 0 holds 0, so it misses; the empty name hashes to
    // 0 and gets the slot's handle although the count is 0.
    EXPECT_EQ(object_db_find_448b10(*db, "x"), 0xFFFFFFFFu);
    EXPECT_EQ(object_db_find_448b10(*db, ""), 0x1234u) << "a hash of 0 meets slot 0's hash of 0";
}

TEST(ObjectDb, SharedHashesAgreeOrThrow) {
    // Names differing only in case share their hash.
    Built same = build({{{"hand_l", 9}, {"HAND_L", 9}}});
    EXPECT_EQ(object_db_find_448b10(*same.db, "Hand_L"), 9u);
    Built split = build({{{"hand_l", 9}, {"HAND_L", 10}}});
    // The build accepts the clash and stores both entries; it is the find that throws, because
    // which handle it would return depends on how the sort orders equal hashes.
    EXPECT_EQ(thrown([&] { object_db_find_448b10(*split.db, "hand_l"); }),
              "object db: hash of hand_l shared by different handles (qsort order)");
    EXPECT_EQ(split.db->count, 2u);
}

TEST(ObjectDb, SortIsSignedAndStable) {
    auto db = std::make_unique<PcObjectDb>();
    const std::int32_t a = static_cast<std::int32_t>(object_db_hash_448a70("a"));
    // The hashes 1, INT_MIN, 65, INT_MIN must sort to INT_MIN, INT_MIN, 1, 65. An unsigned
    // comparison would put the INT_MIN pair last.
    db->entries[0] = {1, 11};
    db->entries[1] = {INT_MIN, 12};
    db->entries[2] = {a, 13};
    db->entries[3] = {INT_MIN, 14};
    // The count is set by hand and sorted is left at 0, so the find below has to do the sort.
    db->count = 4;
    EXPECT_EQ(object_db_find_448b10(*db, "a"), 13u);
    EXPECT_EQ(db->entries[0].hash, INT_MIN);
    EXPECT_EQ(db->entries[0].handle, 12u) << "equal hashes keep their order";
    EXPECT_EQ(db->entries[1].handle, 14u);
    EXPECT_EQ(db->entries[2].hash, 1);
}

TEST(ObjectDb, FullTableRefusesTheNextNameAndALookupPastIt) {
    ObjectList names;
    // The bound is inclusive, giving 3201 names for 3200 slots, so just the last one is refused.
    for (int i = 0; i <= 3200; ++i) names.push_back({"n" + std::to_string(i), static_cast<std::uint32_t>(i)});
    auto db = std::make_unique<PcObjectDb>();
    const std::vector<std::uint8_t> file = object_list_bytes({names});
    // An entry is 8 bytes, so 3200 of them take 0x6400 bytes, and 7CC1E0 + 6400 = 7D25E0 is the
    // first address past the table.
    EXPECT_EQ(thrown([&] { object_db_build_448b90(*db, Bytes(const_cast<std::uint8_t*>(file.data()), file.size())); }),
              "object db: table 7CC1E0 full (the PC would overwrite 7D25E0)");
    EXPECT_EQ(db->count, 3200u) << "entries before the failure stay";
    EXPECT_EQ(object_db_find_448b10(*db, "n3199"), 3199u);
    // A hash above every entry lands past the last one.
    std::string top = "~~~~~~~~";
    std::int32_t max = INT_MIN;
    for (std::uint32_t i = 0; i < db->count; ++i) max = std::max(max, db->entries[i].hash);
    // Several lengths are tried because a longer name's hash can wrap to a negative value. A probe
    // is taken only if its signed hash beats every entry, and the assertion below stops the test
    // if none does.
    for (std::string probe : {"~", "~~", "~~~", "~~~~", "zzzz~", "~~~~~~"}) {
        if (static_cast<std::int32_t>(object_db_hash_448a70(probe)) > max) top = probe;
    }
    ASSERT_GT(static_cast<std::int32_t>(object_db_hash_448a70(top)), max);
    // The search ends at index 3200, which in a full table is no slot at all, so the find must
    // throw instead of reading it.
    EXPECT_EQ(thrown([&] { object_db_find_448b10(*db, top); }), "object db: lookup past a full table (reads 7D25E0)");
}

TEST(ObjectDb, ReadsPastTheFileAreRefused) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
    };
    std::vector<std::uint8_t> good = object_list_bytes({{{"abc", 1}}});
    std::vector<std::uint8_t> cut_name = good;
    cut_name.pop_back();  // the name's NUL
    std::vector<std::uint8_t> far_list = good;
    // Word 7 is the offset of list 7. Adding 4 to 0xFFFFFFFC wraps to 0 in 32 bits, so a bounds
    // check done on the wrapped sum would let it through.
    Bytes(far_list.data(), far_list.size()).put32(4 * 7, 0xFFFFFFFC);
    std::vector<std::uint8_t> far_name = good;
    // The first pair follows the 43 offsets, so word 43 is its name offset.
    Bytes(far_name.data(), far_name.size()).put32(4 * 43, 0x7FFFFFFF);
    // The 100 bytes of the first case end inside the offset area, which alone takes 43 * 4 = 172
    // bytes.
    const Case cases[] = {
        {"shorter than its offsets", std::vector<std::uint8_t>(good.begin(), good.begin() + 100)},
        {"a name without its NUL", cut_name},
        {"a list offset at the top of the address range", far_list},
        {"a name offset past the end", far_name},
    };
    for (const Case& c : cases) {
        auto db = std::make_unique<PcObjectDb>();
        std::vector<std::uint8_t> file = c.file;
        EXPECT_THROW(object_db_build_448b90(*db, Bytes(file.data(), file.size())), std::out_of_range) << c.what;
        // The built flag must stay 0 after a failure, even when the build had already read part of
        // the file, so a partial table does not pass for a finished one.
        EXPECT_EQ(db->built, 0u) << c.what;
    }
}

TEST(ObjectDb, TheObjectListStepFillsTheContextsTable) {
    velora::test_support::OpenedInstall install;
    // The file has to be in the install before the first step runs. The context only borrows the
    // store, and being declared later it is destroyed before the install.
    install.install.write_sz("Common/object_db_bin.sz", object_list_file({{{"flag", 0xC30001}}, {{"driver", 0x10004}}}));
    auto context = std::make_unique<NativeRuntimeContext>();
    context->frontend.retail_store = &install.store;
    // The work takes two calls: the first answers 1 and the second 0, and only then is the table
    // checked.
    ASSERT_EQ(native_object_db_step_448b90(*context), 1u);
    ASSERT_EQ(native_object_db_step_448b90(*context), 0u);
    EXPECT_TRUE(context->object_db_message.empty()) << context->object_db_message;
    EXPECT_EQ(context->object_table.built, 1u);
    // The loading state keeps its own entry count, separate from the table; both names count
    // although they sit in different lists.
    EXPECT_EQ(context->object_db.entries, 2u);
    EXPECT_EQ(object_db_find_448b10(context->object_table, "DRIVER"), 0x10004u);
}

}  // namespace

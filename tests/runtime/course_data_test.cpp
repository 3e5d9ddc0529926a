#include "runtime/course_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/service_hole.h"
#include "support/guest_ranges.h"
#include "tests/support/category_file_writer.h"
#include "tests/support/synthetic_install.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::driving;
using velora::test_support::TempDir;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;

struct Records {
    std::vector<std::uint8_t> bytes;
    explicit Records(std::size_t count) : bytes(count * kCourseRecordBytes, 0) {}
    std::uint8_t* data() { return bytes.data(); }
    std::uint64_t size() const { return bytes.size(); }
    std::int32_t count() const { return static_cast<std::int32_t>(bytes.size() / kCourseRecordBytes); }
    void put(std::size_t r, std::size_t off, std::int32_t v) { std::memcpy(&bytes[r * 120 + off], &v, 4); }
    std::int32_t get(std::size_t r, std::size_t off) const {
        std::int32_t v;
        std::memcpy(&v, &bytes[r * 120 + off], 4);
        return v;
    }
    std::uint8_t column(std::size_t r) const { return bytes[r * 120 + 12]; }
    // Record r has id r + 1; first and second successors by index (-1: none).
    void link(std::size_t r, std::int32_t first, std::int32_t second) {
        put(r, 4, static_cast<std::int32_t>(r) + 1);
        put(r, 36, first);
        put(r, 40, second);
        put(r, 44, first < 0 ? -1 : first + 1);
        put(r, 48, second < 0 ? -1 : second + 1);
    }
};

// The course lattice: depth d holds d + 1 stages; stage (d, c) leads to
// (d + 1, c) and (d + 1, c + 1).
Records lattice() {
    Records r(15);
    auto at = [](int d, int c) { return d * (d + 1) / 2 + c; };
    for (int d = 0; d <= 4; ++d)
        for (int c = 0; c <= d; ++c)
            r.link(at(d, c), d < 4 ? at(d + 1, c) : -1, d < 4 ? at(d + 1, c + 1) : -1);
    return r;
}

TEST(CourseTree, LatticeNumbersDepthAndColumn) {
    Records r = lattice();
    for (std::size_t i = 0; i < 15; ++i) {
        r.put(i, 8, 77);
        // The bytes around the numbering are the record's own and stay.
        for (std::size_t b = 13; b < 36; ++b) r.bytes[i * 120 + b] = static_cast<std::uint8_t>(0xA0 + i + b);
        for (std::size_t b = 52; b < 120; ++b) r.bytes[i * 120 + b] = static_cast<std::uint8_t>(0x30 + i * 3 + b);
    }
    std::vector<std::uint8_t> expected = r.bytes;
    std::uint32_t greatest = 0;
    runtime_course_tree_44c850(r.data(), r.size(), r.count(), 0, 0, 0, greatest);
    EXPECT_EQ(greatest, 4u);
    for (int d = 0; d <= 4; ++d)
        for (int c = 0; c <= d; ++c) {
            int i = d * (d + 1) / 2 + c;
            EXPECT_EQ(r.get(i, 8), d) << i;
            EXPECT_EQ(r.column(i), c) << i;
            std::memcpy(&expected[i * 120 + 8], &d, 4);
            expected[i * 120 + 12] = static_cast<std::uint8_t>(c);
        }
    EXPECT_TRUE(r.bytes == expected) << "only each record's depth word and column byte are written";
}

// A successor the walk follows (its id above the record's own) whose index
// is a record on the path to the visit leads back into the path: refused
// there, before the walk goes on, where the walk budget would give up only
// after 2^20 visits. A record reached a second time through another path
// is no loop: it is numbered again, as the game does.
TEST(CourseTree, ALoopIsRefusedWhereTheWalkMeetsIt) {
    struct Row {
        const char* what;
        std::size_t count;
        std::vector<std::array<std::int32_t, 3>> links;  // record, first, second by index (-1: none)
        std::vector<std::array<std::int32_t, 3>> back;   // record, slot (36 or 40), index it leads to
        bool loop;
        std::vector<std::int32_t> depths;  // after the walk (77: not reached before the refusal)
        std::vector<std::uint8_t> columns;  // of the records reached
    };
    const Row rows[] = {
        {"a record leads to itself", 2, {{0, -1, 1}}, {{0, 36, 0}}, true, {0, 77}, {0}},
        {"the last of a chain leads back to the first", 3, {{0, 1, -1}, {1, 2, -1}}, {{2, 36, 0}}, true, {0, 1, 2},
         {0, 0, 0}},
        {"a second successor leads back to its parent, before the parent's second subtree",
         3,
         {{0, 1, 2}},
         {{1, 40, 0}},
         true,
         {0, 1, 77},
         {0, 0}},
        {"the root, two steps up, from the second subtree",
         4,
         {{0, 1, 2}, {2, 3, -1}},
         {{3, 40, 0}},
         true,
         {0, 1, 1, 2},
         {0, 0, 1, 1}},
        {"a sibling's subtree reached again", 3, {{0, 1, 2}, {1, 2, -1}}, {}, false, {0, 1, 1}, {0, 0, 1}},
        {"a record leading to an earlier one with an id not above its own", 2, {{0, 1, -1}, {1, 0, -1}}, {}, false,
         {0, 1}, {0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Records r(row.count);
        for (std::size_t i = 0; i < row.count; ++i) r.link(i, -1, -1);
        for (const auto& [i, first, second] : row.links) r.link(i, first, second);
        // A link back by index, with an id above the record's own, which the
        // walk follows.
        for (const auto& [i, slot, to] : row.back) {
            r.put(i, slot, to);
            r.put(i, slot + 8, 100 + i);
        }
        for (std::size_t i = 0; i < row.count; ++i) {
            r.put(i, 8, 77);
            r.bytes[i * 120 + 12] = 0xCC;  // a column the walk stores shows
        }
        const GuestDiff diff(std::span<const std::uint8_t>(r.bytes), 0);
        std::uint32_t g = 0;
        if (row.loop) {
            try {
                runtime_course_tree_44c850(r.data(), r.size(), r.count(), 0, 0, 0, g);
                ADD_FAILURE() << "a loop was walked";
            } catch (std::out_of_range const& e) {
                EXPECT_STREQ(e.what(), "r076 course tree loop");
            }
        } else {
            runtime_course_tree_44c850(r.data(), r.size(), r.count(), 0, 0, 0, g);
        }
        // Each record reached, up to the refusal, takes its depth and column.
        GuestWrites numbered;
        for (std::size_t i = 0; i < row.columns.size(); ++i)
            numbered.u32(static_cast<std::uint32_t>(i * 120 + 8), static_cast<std::uint32_t>(row.depths[i]))
                .u8(static_cast<std::uint32_t>(i * 120 + 12), row.columns[i]);
        EXPECT_TRUE(diff.wrote(numbered));
        for (std::size_t i = row.columns.size(); i < row.count; ++i) EXPECT_EQ(row.depths[i], 77) << i;
    }
}

TEST(CourseTree, SuccessorIdNotAboveOwnIsNotFollowed) {
    Records r(3);
    r.link(0, 1, -1);
    r.link(1, 2, -1);
    r.put(2, 4, 3);
    r.put(2, 36, 0);  // back to record 0, with an id not above its own
    r.put(2, 44, 1);
    r.put(2, 48, -1);
    r.put(0, 8, 55);
    for (std::size_t i = 0; i < 3; ++i) r.bytes[i * 120 + 12] = 0xCC;  // a column the walk stores shows
    const GuestDiff diff(std::span<const std::uint8_t>(r.bytes), 0);
    std::uint32_t greatest = 0;
    runtime_course_tree_44c850(r.data(), r.size(), r.count(), 0, 0, 0, greatest);
    // The chain is numbered once; record 2's way back is not followed.
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(8, 0).u8(12, 0).u32(128, 1).u8(132, 0).u32(248, 2).u8(252, 0)));
    EXPECT_EQ(greatest, 2u);
}

TEST(CourseTree, ErrorsAreRaised) {
    Records r(2);
    r.link(0, 5, -1);  // successor index outside the list
    std::uint32_t g = 0;
    EXPECT_THROW(runtime_course_tree_44c850(r.data(), r.size(), 2, 0, 0, 0, g), std::out_of_range);
    EXPECT_THROW(runtime_course_tree_44c850(r.data(), r.size(), 0, 0, 0, 0, g), std::invalid_argument);
    EXPECT_THROW(runtime_course_tree_44c850(r.data(), r.size(), 3, 0, 0, 0, g), std::out_of_range);
    EXPECT_THROW(runtime_course_tree_44c850(nullptr, 0, 1, 0, 0, 0, g), std::invalid_argument);
    try {
        runtime_course_tree_44c850(r.data(), r.size(), 2, 0, 0, 0, g);
    } catch (std::out_of_range const& e) {
        EXPECT_STREQ(e.what(), "r076 course tree index");
    }
}

// Every record leads to the next through both successors: 2^n - 1 visits.
Records doubled_chain(std::size_t n) {
    Records r(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::int32_t next = i + 1 < n ? static_cast<std::int32_t>(i + 1) : -1;
        r.link(i, next, next);
    }
    return r;
}

TEST(CourseTree, WalkBudgetRefusesExponentialFiles) {
    auto start = std::chrono::steady_clock::now();
    Records twenty = doubled_chain(20);
    std::uint32_t g = 0;
    runtime_course_tree_44c850(twenty.data(), twenty.size(), 20, 0, 0, 0, g);
    EXPECT_EQ(g, 19u);
    EXPECT_EQ(twenty.get(19, 8), 19);
    EXPECT_EQ(twenty.column(19), 19);  // last visit: the all-second path

    Records twentyone = doubled_chain(21);
    g = 0;
    try {
        runtime_course_tree_44c850(twentyone.data(), twentyone.size(), 21, 0, 0, 0, g);
        ADD_FAILURE() << "walk limit not raised";
    } catch (std::out_of_range const& e) {
        EXPECT_STREQ(e.what(), "r076 course tree walk limit");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(CourseTree, LongChainDoesNotExhaustHostStack) {
    constexpr std::size_t n = 100000;
    Records r(n);
    for (std::size_t i = 0; i < n; ++i) r.link(i, i + 1 < n ? static_cast<std::int32_t>(i + 1) : -1, -1);
    std::uint32_t g = 0;
    runtime_course_tree_44c850(r.data(), r.size(), static_cast<std::int32_t>(n), 0, 0, 0, g);
    EXPECT_EQ(g, n - 1);
    EXPECT_EQ(r.get(n - 1, 8), static_cast<std::int32_t>(n - 1));
}

int answer_zero(void*) { return 0; }
int answer_negative(void*) { return -3; }

TEST(CourseShuffle, ZeroRandomMovesLastOfEachGroupToItsFirst) {
    Records r(15);
    for (std::size_t i = 0; i < 15; ++i) {
        r.put(i, 28, static_cast<std::int32_t>(100 + i));
        r.put(i, 32, static_cast<std::int32_t>(200 + i));
        r.put(i, 4, static_cast<std::int32_t>(i));
        // The words beside the two exchanged ones are the record's own and stay.
        r.put(i, 24, static_cast<std::int32_t>(300 + i));
        r.put(i, 36, static_cast<std::int32_t>(400 + i));
    }
    // The first pass of each group, seen alone: the random function answers
    // 0 once and then stops the shuffle.
    Records one = r;
    auto first_pass = [](void* user) -> int {
        int& calls = *static_cast<int*>(user);
        if (++calls > 1) throw std::logic_error("stop");
        return 0;
    };
    // One exchange of the words +28 and +32 of records `a` and `b`.
    const auto exchanged = [](GuestWrites& w, std::uint32_t a, std::uint32_t b) {
        w.u32(a * 120 + 28, 100 + b).u32(a * 120 + 32, 200 + b).u32(b * 120 + 28, 100 + a).u32(b * 120 + 32, 200 + a);
    };
    int calls = 0;
    {
        const GuestDiff diff(std::span<const std::uint8_t>(one.bytes), 0);
        EXPECT_THROW(runtime_course_shuffle_44bf30(one.data() + 120, 9 * 120, 9, &calls, first_pass), std::logic_error);
        GuestWrites w;
        exchanged(w, 1, 9);  // nothing else of the records moves, the ids among them
        EXPECT_TRUE(diff.wrote(w));
    }
    calls = 0;
    {
        const GuestDiff diff(std::span<const std::uint8_t>(one.bytes), 0);
        EXPECT_THROW(runtime_course_shuffle_44bf30(one.data() + 1200, 5 * 120, 5, &calls, first_pass), std::logic_error);
        GuestWrites w;
        exchanged(w, 10, 14);
        EXPECT_TRUE(diff.wrote(w));
    }

    // Always 0: every pass exchanges record 0 with record k - 1, which
    // rotates 14, 13, 12 and 11 through the front.
    {
        const GuestDiff diff(std::span<const std::uint8_t>(r.bytes), 0);
        runtime_course_shuffle_44bf30(r.data() + 1200, 5 * 120, 5, nullptr, answer_zero);
        GuestWrites w;
        const std::uint32_t from[5] = {11, 12, 13, 14, 10};  // the record whose words each of 10..14 ends with
        for (std::uint32_t k = 0; k < 5; ++k) w.u32((10 + k) * 120 + 28, 100 + from[k]).u32((10 + k) * 120 + 32, 200 + from[k]);
        EXPECT_TRUE(diff.wrote(w));
    }

    try {
        runtime_course_shuffle_44bf30(r.data(), r.size(), 15, nullptr, answer_negative);
        ADD_FAILURE();
    } catch (std::out_of_range const& e) {
        EXPECT_STREQ(e.what(), "r076 negative course RNG remainder");
    }
    EXPECT_THROW(runtime_course_shuffle_44bf30(r.data(), r.size(), 15, nullptr, nullptr), std::invalid_argument);
    EXPECT_NO_THROW(runtime_course_shuffle_44bf30(nullptr, 0, 1, nullptr, nullptr));
    EXPECT_THROW(runtime_course_shuffle_44bf30(r.data(), r.size(), 16, nullptr, answer_zero), std::out_of_range);
}

struct ApplyLog {
    std::string file, category;
    int calls = 0;
    int answer = 1;
};
int record_apply(void* user, char const* file, char const* category, std::uint8_t) {
    auto& log = *static_cast<ApplyLog*>(user);
    log.file = file;
    log.category = category;
    ++log.calls;
    return log.answer;
}

TEST(CourseLoad, NumbersNameTheirFiles) {
    struct Row {
        std::uint32_t number;
        char const* file;
    } rows[] = {{0, "csc_data_cvt"},     {1, "csc_data_2"},       {2, "csc_data_easy"},    {3, "csc_data_cvt"},
                {4, "csc_data_2"},       {5, "csc_data_cvt_ren"}, {6, "csc_data_2_ren"},   {7, "csc_data_cvt_ren"},
                {8, "csc_data_cvt_ren"}, {9, "csc_data_2_ren"},   {10, "csc_data_cvt_ren"}, {11, nullptr}};
    for (auto const& row : rows) {
        ApplyLog log;
        PcCourseLoadState44da00 state;
        int result = runtime_course_load_44da00(row.number, 1, state, {&log, record_apply});
        if (row.file == nullptr) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(log.calls, 0);
            continue;
        }
        EXPECT_EQ(result, 1) << row.number;
        EXPECT_EQ(log.file, row.file);
        EXPECT_EQ(log.category, std::string(row.file) + "_course");
        EXPECT_EQ(state.word, 0u);
    }
}

TEST(CourseLoad, FlagZeroAnswersOneEvenWhenApplyFails) {
    ApplyLog log;
    log.answer = 0;
    PcCourseLoadState44da00 state;
    EXPECT_EQ(runtime_course_load_44da00(2, 1, state, {&log, record_apply}), 0);
    EXPECT_EQ(state.word, 0u);
    EXPECT_EQ(runtime_course_load_44da00(2, 0, state, {&log, record_apply}), 1);
    EXPECT_EQ(state.word, 1u);
    service_hole_reset_for_tests();
    EXPECT_EQ(runtime_course_load_44da00(2, 1, state, {}), 0);
    EXPECT_EQ(service_hole_count("runtime_course_load_44da00", "services.apply_44d720"), 1u);
}

TEST(CourseStdioRead, PathAndSizeLimits) {
    TempDir dir;
    {
        std::ofstream(dir.file("exact.bin"), std::ios::binary) << std::string(16, 'x');
    }
    std::vector<std::uint8_t> buf(17);
    std::uint64_t size = 99;
    std::string root = dir.path();
    char const* root_ptr = root.c_str();
    EXPECT_TRUE(course_provider_stdio_read_r077(&root_ptr, "\\\\exact.bin", 0, 0, buf.data(), 16, &size));
    EXPECT_EQ(size, 16u);
    EXPECT_FALSE(course_provider_stdio_read_r077(&root_ptr, "exact.bin", 0, 0, buf.data(), 15, &size));
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(course_provider_stdio_read_r077(&root_ptr, "missing.bin", 0, 0, buf.data(), 16, &size));
    EXPECT_FALSE(course_provider_stdio_read_r077(&root_ptr, nullptr, 0, 0, buf.data(), 16, &size));
    EXPECT_FALSE(course_provider_stdio_read_r077(&root_ptr, "exact.bin", 0, 0, nullptr, 16, &size));
    EXPECT_FALSE(course_provider_stdio_read_r077(&root_ptr, "exact.bin", 0, 0, buf.data(), 0, &size));

    EXPECT_FALSE(course_provider_stdio_read_r077(&root_ptr, "exact.bin", 0, 0, buf.data(), 16, nullptr));

    // A root ending in a backslash takes no slash after it: the backslash is
    // part of the name on this system.
    {
        std::ofstream(dir.file("sub\\exact.bin"), std::ios::binary) << std::string(5, 'y');
    }
    std::string backslash_root = dir.path() + "/sub\\";
    char const* backslash_ptr = backslash_root.c_str();
    size = 99;
    EXPECT_TRUE(course_provider_stdio_read_r077(&backslash_ptr, "exact.bin", 0, 0, buf.data(), 16, &size));
    EXPECT_EQ(size, 5u);

    // An empty root leaves the name as given, relative to the working folder.
    std::string empty_root;
    char const* empty_ptr = empty_root.c_str();
    const std::filesystem::path working = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    size = 99;
    const bool read_relative = course_provider_stdio_read_r077(&empty_ptr, "exact.bin", 0, 0, buf.data(), 16, &size);
    std::filesystem::current_path(working);
    EXPECT_TRUE(read_relative);
    EXPECT_EQ(size, 16u);

    std::string long_root(511, 'a');
    char const* long_ptr = long_root.c_str();
    EXPECT_FALSE(course_provider_stdio_read_r077(&long_ptr, "f", 0, 0, buf.data(), 16, &size));
    std::string long_sep = std::string(510, 'a') + "/";
    char const* sep_ptr = long_sep.c_str();
    EXPECT_FALSE(course_provider_stdio_read_r077(&sep_ptr, "f", 0, 0, buf.data(), 16, &size));  // 512 chars
}

struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    std::uint64_t reported = 0;  // size the read claims; 0: the real one
    int reads = 0;
};
bool memory_read(void* user, char const*, std::uint32_t, std::uint32_t, std::uint8_t* buffer, std::uint64_t capacity,
                 std::uint64_t* size_out) {
    auto& file = *static_cast<MemoryFile*>(user);
    ++file.reads;
    std::memcpy(buffer, file.bytes.data(), std::min<std::uint64_t>(capacity, file.bytes.size()));
    *size_out = file.reported != 0 ? file.reported : file.bytes.size();
    return true;
}

std::vector<std::uint8_t> course_file(std::uint32_t stored_count, std::size_t records) {
    velora::test_support::CategoryFilePlan plan;
    velora::test_support::CategoryPlan cat;
    cat.hash = runtime_category_hash_4f1260("csc_data_cvt_course");
    cat.count = stored_count;
    cat.records = lattice().bytes;
    cat.records.resize(records * kCourseRecordBytes);
    plan.categories.push_back(cat);
    return velora::test_support::write_category_file(plan);
}

TEST(CourseProvider, LoadsAndAnswersCategoryRecords) {
    MemoryFile file{course_file(15, 15)};
    std::vector<std::uint8_t> buffer(4096);
    PcCourseProviderR077 provider{buffer.data(), buffer.size(), 0, {}, &file, memory_read, 0};
    ASSERT_TRUE(course_provider_load_binary_r077(&provider, "\\Scripts\\bin\\csc_data_cvt.bin", 0, 1, nullptr));
    EXPECT_EQ(provider.loaded, 1);
    EXPECT_EQ(provider.size, file.bytes.size());
    PcCourseRecordsR077 found = course_provider_lookup_records_r077(&provider, "csc_data_cvt_course");
    EXPECT_EQ(found.count, 15u);
    EXPECT_EQ(found.length, 1800u);
    ASSERT_NE(found.records, nullptr);
    EXPECT_GE(found.records, buffer.data());
    EXPECT_EQ(std::memcmp(found.records, lattice().bytes.data(), 1800), 0);
    EXPECT_EQ(course_provider_lookup_records_r077(&provider, "csc_data_2_course").records, nullptr);
    EXPECT_EQ(course_provider_lookup_records_r077(&provider, nullptr).records, nullptr);

    // A size above the capacity is refused and the provider forgets its load.
    file.reported = buffer.size() + 1;
    EXPECT_FALSE(course_provider_load_binary_r077(&provider, "f", 0, 0, nullptr));
    EXPECT_EQ(provider.loaded, 0);
    EXPECT_EQ(course_provider_lookup_records_r077(&provider, "csc_data_cvt_course").records, nullptr);
    PcCourseProviderR077 no_read{buffer.data(), buffer.size(), 0, {}, nullptr, nullptr, 0};
    EXPECT_FALSE(course_provider_load_binary_r077(&no_read, "f", 0, 0, nullptr));
    EXPECT_FALSE(course_provider_load_binary_r077(nullptr, "f", 0, 0, nullptr));
}

// A category that stores no records answers none, as one that is absent
// does, so the course takes its no-records road rather than a count of 0.
// A provider without a buffer or a name reads nothing; one without a buffer
// (or room in it) forgets what it held, one asked for no name keeps it.
TEST(CourseProvider, RefusedLoadsReadNothing) {
    const struct {
        const char* name;
        bool buffer;
        std::uint64_t capacity;
        bool path;
        std::uint8_t loaded_after;
    } cases[] = {
        {"no buffer", false, 4096, true, 0},
        {"no room", true, 0, true, 0},
        {"no name", true, 4096, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFile file{course_file(15, 15)};
        std::vector<std::uint8_t> buffer(4096);
        PcCourseProviderR077 provider{buffer.data(), buffer.size(), 0, {}, &file, memory_read, 0};
        ASSERT_TRUE(course_provider_load_binary_r077(&provider, "f", 0, 0, nullptr));
        ASSERT_EQ(file.reads, 1);
        provider.buffer = c.buffer ? buffer.data() : nullptr;
        provider.capacity = c.capacity;
        EXPECT_FALSE(course_provider_load_binary_r077(&provider, c.path ? "f" : nullptr, 0, 0, nullptr));
        EXPECT_EQ(file.reads, 1);
        EXPECT_EQ(provider.loaded, c.loaded_after);
        EXPECT_EQ(provider.size, c.loaded_after ? file.bytes.size() : 0u);
    }
    EXPECT_FALSE(course_provider_load_binary_r077(nullptr, "f", 0, 0, nullptr));
    const PcCourseRecordsR077 none = course_provider_lookup_records_r077(nullptr, "csc_data_cvt_course");
    EXPECT_EQ(none.records, nullptr);
    EXPECT_EQ(none.count, 0u);
}

TEST(CourseProvider, ACategoryOfNoRecordsAnswersNone) {
    MemoryFile file{course_file(0, 2)};
    std::vector<std::uint8_t> buffer(4096);
    PcCourseProviderR077 provider{buffer.data(), buffer.size(), 0, {}, &file, memory_read, 0};
    ASSERT_TRUE(course_provider_load_binary_r077(&provider, "f", 0, 0, nullptr));
    const PcCourseRecordsR077 found = course_provider_lookup_records_r077(&provider, "csc_data_cvt_course");
    EXPECT_EQ(found.records, nullptr);
    EXPECT_EQ(found.length, 0u);
    EXPECT_EQ(found.count, 0u);
}

TEST(CourseProvider, CountBeyondTheFileIsRefused) {
    MemoryFile file{course_file(16, 15)};
    std::vector<std::uint8_t> buffer(4096);
    PcCourseProviderR077 provider{buffer.data(), buffer.size(), 0, {}, &file, memory_read, 0};
    ASSERT_TRUE(course_provider_load_binary_r077(&provider, "f", 0, 0, nullptr));
    try {
        course_provider_lookup_records_r077(&provider, "csc_data_cvt_course");
        ADD_FAILURE();
    } catch (std::out_of_range const& e) {
        EXPECT_STREQ(e.what(), "r077 course category records");
    }
}

TEST(CourseInner3, RoundsEachStepToSingle) {
    float const tiny = 0x1p-24f;
    struct Row {
        CourseProbe a, b;
        float expected;
    } rows[] = {
        // 1 + 2^-24 is a tie settled to even at each step; one rounding at
        // the end would give 1 + 2^-23.
        {{1.0f, 1.0f, 1.0f}, {tiny, 1.0f, tiny}, 1.0f},
        {{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}, 32.0f},
        {{-1.5f, 0.0f, 0.5f}, {2.0f, 7.0f, 4.0f}, -1.0f},
    };
    for (auto const& row : rows) EXPECT_EQ(x87_inner3(row.a, row.b), row.expected);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

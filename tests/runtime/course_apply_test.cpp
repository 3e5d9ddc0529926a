/*
 * Runs the course apply and the routines around it on small made-up courses, and compares the
 * 120-byte records and the course state with values worked out here. The inputs are built to fit
 * each other: the lattice's records index into the descriptor pack, and a category file can wrap
 * the same records. A file course goes through the provider's callback into the test's own buffer,
 * where the apply resolves the records in place; a list course enters at the apply with records
 * the test owns. Where guest memory is compared, the snapshot comes after the state is set up and
 * before the step, so the difference belongs to the step alone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "runtime/course_data.h"
#include "runtime/native_runtime_context.h"
#include "tests/support/category_file_writer.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::driving;
using velora::platform::NativeRuntimeContext;
using velora::platform::PcRaceMemory;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;

// Every guest block of a context at the game's addresses, and a provider's
// buffer from 0x20000000, with their bytes before a step: the step's whole
// difference over them.
struct ContextDiff {
    // The constructor fills the map before it takes the snapshot, because the diff covers the
    // blocks mapped at that moment. The diff is declared after the memory and so is destroyed
    // first. The buffer is mapped by its raw pointer: the vector must not be resized while this
    // object is in use.
    std::unique_ptr<PcRaceMemory> memory = std::make_unique<PcRaceMemory>();
    std::unique_ptr<GuestDiff> diff;
    ContextDiff(NativeRuntimeContext& c, std::vector<std::uint8_t>& buffer) {
        velora::platform::map_native_runtime_guest_blocks(c, *memory);
        memory->map(0x20000000, buffer.data(), buffer.size());
        diff = std::make_unique<GuestDiff>(GuestDiff::writable(*memory));
    }
    ::testing::AssertionResult wrote(const GuestWrites& w) const { return diff->wrote(w); }
};

// The two bases lie far apart from each other and from the ids 1..15 and 1001 upward, so a value
// found in the wrong field shows which table it came from: word 4 is 504, image word 5 is
// 0xC0DE0005.
constexpr std::uint32_t kWordBase = 500;
constexpr std::uint32_t kImageWordBase = 0xC0DE0000;

// Records are plain bytes, so fields are copied out with memcpy rather than read through a cast
// pointer. The offsets used here: 0 image word, 4 id, 8 depth, 12 column (one byte), 20 descriptor
// id, 24 secondary word, 28 descriptor index, 32 secondary index, 36 and 40 successor indices, 44
// and 48 successor ids.
std::int32_t get(std::uint8_t const* records, std::size_t r, std::size_t off) {
    std::int32_t v;
    std::memcpy(&v, records + r * 120 + off, 4);
    return v;
}
// Neither helper knows the length of the records, so the caller must keep r below the record count
// and off at 116 or less.
void put(std::uint8_t* records, std::size_t r, std::size_t off, std::int32_t v) {
    std::memcpy(records + r * 120 + off, &v, 4);
}
void put_float(std::vector<std::uint8_t>& body, std::size_t off, float v) { std::memcpy(body.data() + off, &v, 4); }

// The course lattice of 15 stages: depth d holds d + 1 stages and stage
// (d, c) leads to (d + 1, c) and (d + 1, c + 1). Records carry ids 1..15,
// successors by id only (the apply resolves the indices), descriptor index
// i + 1 and secondary index i.
std::vector<std::uint8_t> lattice() {
    std::vector<std::uint8_t> r(15 * 120, 0);
    // Stages are numbered row by row: depth d starts after the 1 + 2 + ... + d = d(d + 1)/2 stages
    // above it. Stage (2, 1) is index 4 and leads to (3, 1) and (3, 2), indices 7 and 8, which its
    // record names by the ids 8 and 9.
    auto at = [](int d, int c) { return d * (d + 1) / 2 + c; };
    for (int d = 0; d <= 4; ++d)
        for (int c = 0; c <= d; ++c) {
            int const i = at(d, c);
            put(r.data(), i, 4, i + 1);
            // The depth and, below, the two successor indices start with values the apply would
            // not compute for this tree, so a field it fails to write is noticed.
            put(r.data(), i, 8, 77);
            put(r.data(), i, 28, i + 1);
            put(r.data(), i, 32, i);
            put(r.data(), i, 36, 1234);
            put(r.data(), i, 40, 1234);
            // The last row has no successors; -1 stands for no link, both as an id here and as the
            // index the apply resolves it to.
            put(r.data(), i, 44, d < 4 ? at(d + 1, c) + 1 : -1);
            put(r.data(), i, 48, d < 4 ? at(d + 1, c + 1) + 1 : -1);
        }
    return r;
}

// Descriptor i has id 1000 + i (descriptor 0 has id 0: no descriptor), image
// word 0 kImageWordBase + i and position (i, 2i, 3i); secondary word j is
// kWordBase + j.
struct DescriptorPack {
    PcCourseDescriptorPackR078 pack;
    PcCourseDescriptorTables44d720 tables{};
    // The default of 20 descriptors and 20 words covers the lattice's largest indices, 15 and 14,
    // and makes 20 the first index out of range, which the error test relies on.
    explicit DescriptorPack(std::size_t descriptors = 20, std::size_t words = 20) {
        velora::test_support::CoursePackPlan plan;
        for (std::size_t i = 0; i < descriptors; ++i) {
            velora::test_support::DescriptorRecordPlan rec;
            rec.id = i == 0 ? 0 : 1000 + static_cast<std::uint32_t>(i);
            rec.body.assign(kStageDescriptorBytes, 0);
            std::uint32_t const w = kImageWordBase + static_cast<std::uint32_t>(i);
            std::memcpy(rec.body.data(), &w, 4);
            // The position takes three floats from byte 128. The bytes after it stay zero, so the
            // stage angles at 140, 144 and 148 are 0 and the placement keeps an identity rotation.
            // Descriptor 1, used by the lattice's first record, gives the position (1, 2, 3).
            put_float(rec.body, 128, static_cast<float>(i));
            put_float(rec.body, 132, static_cast<float>(2 * i));
            put_float(rec.body, 136, static_cast<float>(3 * i));
            plan.records.push_back(rec);
        }
        for (std::size_t j = 0; j < words; ++j) plan.words.push_back(kWordBase + static_cast<std::uint32_t>(j));
        std::vector<std::uint8_t> bytes = velora::test_support::write_course_descriptor_pack(plan);
        // An ASSERT macro returns from the function it stands in and cannot be used in a
        // constructor, hence EXPECT. The tables are taken from the pack, so the pack has to be
        // opened first.
        EXPECT_TRUE(course_descriptor_pack_open_r078(bytes.data(), bytes.size(), pack));
        tables = course_descriptor_tables_r078(pack);
    }
};

// Room for two 64-byte matrices: the caller's current one and one more on top of it. The stack
// points into the bytes of the same object, so a copied arena would still work on the first one's
// bytes.
struct MatrixArena {
    std::uint8_t bytes[128] = {};
    PcMatrixStack stack{bytes, sizeof bytes, 0, 0, 2};
};

// A course file in memory, read through the provider's callback.
struct CourseFile {
    explicit CourseFile(std::vector<std::uint8_t> b) : bytes(std::move(b)) {}
    std::vector<std::uint8_t> bytes;
    std::string last_path;
    // No test passes 99 for either value, so a check for 0 or 1 also shows that the callback was
    // reached.
    std::uint32_t last_a = 99, last_b = 99;
    int reads = 0;
    bool fail = false;
};
bool read_course_file(void* user, char const* path, std::uint32_t a, std::uint32_t b, std::uint8_t* buffer,
                      std::uint64_t capacity, std::uint64_t* size_out) {
    auto& file = *static_cast<CourseFile*>(user);
    // The count rises before the failure check, so a read that fails is counted too; the tests use
    // this to tell a failed attempt from no attempt. On failure neither the buffer nor the size is
    // touched.
    ++file.reads;
    file.last_path = path;
    file.last_a = a;
    file.last_b = b;
    // A file larger than the buffer is reported as a failed read, not cut short, so a test's
    // buffer must hold the category header as well as the records.
    if (file.fail || file.bytes.size() > capacity) return false;
    std::memcpy(buffer, file.bytes.data(), file.bytes.size());
    *size_out = file.bytes.size();
    return true;
}

std::vector<std::uint8_t> course_category_file(char const* category, std::vector<std::uint8_t> const& records) {
    velora::test_support::CategoryFilePlan plan;
    velora::test_support::CategoryPlan cat;
    cat.hash = runtime_category_hash_4f1260(category);
    // The count is derived from the bytes: the lattice's 1800 bytes give 15. The file holds this
    // single category, so a lookup under another name has nothing to find.
    cat.count = static_cast<std::uint32_t>(records.size() / 120);
    cat.records = records;
    plan.categories.push_back(cat);
    return velora::test_support::write_category_file(plan);
}

int random_zero(void*) { return 0; }
int random_negative(void*) { return -1; }

// The request points into the caller's vector, and the apply writes its results there. The vector
// must outlive the request and must not be resized after this call.
PcCourseApplyRequest44d720 list_request(std::vector<std::uint8_t>& records) {
    PcCourseApplyRequest44d720 r;
    r.course_file = "Race_Courses";
    r.category = "";
    r.mode = 1;
    // Level 3 is above the levels at which a course file is read, so a list request needs no load
    // function. Both names are still set, because a null name raises an error even when records
    // are given.
    r.level = 3;
    r.records = records.data();
    r.length = records.size();
    r.count = static_cast<std::int32_t>(records.size() / 120);
    return r;
}

// The widest path: load, bridge, provider, apply. It checks the result three ways: through the
// state's fields, as the whole difference in guest memory, and by reading the game's addresses.
TEST(CourseApply, CourseFileThroughTheBridgeFillsTheMappedState) {
    DescriptorPack descriptors;
    CourseFile file{course_category_file("csc_data_cvt_course", lattice())};
    std::vector<std::uint8_t> buffer(64 * 1024);
    PcCourseProviderR077 provider{buffer.data(), buffer.size(), 0, {}, &file, read_course_file, 0};
    auto context = std::make_unique<NativeRuntimeContext>();
    PcCourseRuntimeState44d720& state = context->game_mode.course;
    // With 66 the apply works on the record list; the inline-record test uses 3 to get the
    // single-stage course instead. Most fixtures here set 66 for that reason.
    state.selector = 66;
    // A marker: the apply must leave it at 7 as long as goal mode is off.
    state.mode = 7;
    MatrixArena arena;
    PcCourseRuntimeBridgeR077 bridge{1, 1, descriptors.tables, &state, &arena.stack,
                                     course_provider_services_r077(&provider, random_zero)};
    PcCourseLoadState44da00 load_state;

    // Taken after the selector and mode are set, so that these two writes do not count as part of
    // the load.
    const ContextDiff d(*context, buffer);
    ASSERT_EQ(runtime_course_load_44da00(3, 1, load_state, runtime_course_load_services_r077(&bridge)), 1);
    EXPECT_EQ(file.last_path, "\\Scripts\\bin\\csc_data_cvt.bin");
    EXPECT_EQ(file.last_a, 1u);
    EXPECT_EQ(file.last_b, 1u);
    EXPECT_EQ(bridge.level, 3u);

    std::uint8_t const* rec = state.records;
    ASSERT_NE(rec, nullptr);
    // The records are used where the file was read, not copied: the pointer must lie inside the
    // buffer. That is also why the difference at 0x20000000 below contains the resolved records.
    EXPECT_GE(rec, buffer.data());
    EXPECT_LT(rec, buffer.data() + buffer.size());
    EXPECT_EQ(state.length, 1800u);
    EXPECT_EQ(state.inline_used, 0);
    EXPECT_EQ(state.loaded, 1);
    EXPECT_EQ(state.record_count, 15u);
    EXPECT_EQ(state.depth, 4u);
    EXPECT_EQ(state.mode, 7u);  // only goal mode sets it
    EXPECT_EQ(state.first_index, 0u);
    auto at = [](int d, int c) { return d * (d + 1) / 2 + c; };
    for (int d = 0; d <= 4; ++d)
        for (int c = 0; c <= d; ++c) {
            int const i = at(d, c);
            SCOPED_TRACE(i);
            // Traced for i = 4, stage (2, 1): descriptor index 5 gives image word 0xC0DE0005 and
            // id 1005, secondary index 4 gives word 504, and the successor ids 8 and 9 become the
            // indices 7 and 8.
            EXPECT_EQ(get(rec, i, 0), static_cast<std::int32_t>(kImageWordBase + i + 1));
            EXPECT_EQ(get(rec, i, 8), d);
            EXPECT_EQ(rec[i * 120 + 12], c);
            EXPECT_EQ(get(rec, i, 20), 1000 + i + 1);
            EXPECT_EQ(get(rec, i, 24), static_cast<std::int32_t>(kWordBase + i));
            EXPECT_EQ(get(rec, i, 36), d < 4 ? at(d + 1, c) : -1);
            EXPECT_EQ(get(rec, i, 40), d < 4 ? at(d + 1, c + 1) : -1);
        }
    // The copies equal the record as it stands after the apply, so they must be taken once its
    // fields are resolved; a copy made earlier would still hold the markers 77 and 1234.
    EXPECT_EQ(std::memcmp(state.first_copy, rec, 120), 0);
    EXPECT_EQ(std::memcmp(state.second_copy, rec, 120), 0);
    {
        // The load's whole difference, in parts. The buffer: the file as
        // read, its records as the apply leaves them (the image word, the
        // depth and column, the descriptor id, the secondary word, the two
        // successor indices). The mirrored state: the current stage's two
        // copies of record 0, the two identities, the placement (identity,
        // row 3 the stage position (1, 2, 3)), the depth and the count.
        std::vector<std::uint8_t> image = file.bytes;
        // Finds where the records start within the file. The file lies at the start of the buffer,
        // so the same offset holds in both, and the bytes before and after the records are
        // expected exactly as read.
        const std::size_t first = static_cast<std::size_t>(rec - buffer.data());
        // Guards the writes below: all 15 records, 1800 bytes, must lie inside the expected image.
        ASSERT_LE(first + 1800, image.size());
        std::uint8_t* const r = image.data() + first;
        for (int dd = 0; dd <= 4; ++dd)
            for (int c = 0; c <= dd; ++c) {
                int const i = at(dd, c);
                put(r, i, 0, static_cast<std::int32_t>(kImageWordBase + i + 1));
                put(r, i, 8, dd);
                r[i * 120 + 12] = static_cast<std::uint8_t>(c);
                put(r, i, 20, 1000 + i + 1);
                put(r, i, 24, static_cast<std::int32_t>(kWordBase + i));
                put(r, i, 36, dd < 4 ? at(dd + 1, c) : -1);
                put(r, i, 40, dd < 4 ? at(dd + 1, c + 1) : -1);
            }
        std::vector<std::uint8_t> identity(64, 0), placement(64, 0);
        // The diagonal of a 4x4 float matrix is every fifth float, at bytes 0, 20, 40 and 60.
        for (int k = 0; k < 4; ++k) {
            const float one = 1.0f;
            std::memcpy(identity.data() + 20 * k, &one, 4);
            std::memcpy(placement.data() + 20 * k, &one, 4);
        }
        // Row 3 starts at byte 48. Record 0 uses descriptor 1, whose position is (1, 2, 3).
        for (int k = 0; k < 3; ++k) put_float(placement, 48 + 4 * k, static_cast<float>(k + 1));
        const std::vector<std::uint8_t> stage(r, r + 120);
        EXPECT_TRUE(d.wrote(GuestWrites()
                                .bytes(0x20000000, image)
                                .bytes(0x7D30A8, stage)
                                .bytes(0x7D2DE0, stage)
                                .bytes(0x7D2DA0, identity)
                                .bytes(0x7D3130, identity)
                                .bytes(0x7D3190, placement)
                                .u32(0x7D33C0, 4)
                                .u32(0x7D33C4, 15)));
    }

    // The race modules see the same bytes at the game's addresses.
    PcRaceMemory memory;
    map_native_runtime_guest_blocks(*context, memory);
    EXPECT_EQ(memory.u32(0x635F2C), 0xFFFFFFFFu);
    EXPECT_EQ(memory.u32(0x635F30), 0xFFFFFFFFu);
    EXPECT_EQ(memory.u32(0x7D33C4), 15u);
    EXPECT_EQ(memory.u32(0x7D33C0), 4u);
    EXPECT_EQ(memory.u32(0x7D30A8 + 20), 1001u);
    EXPECT_EQ(memory.u32(0x7D2DE0 + 20), 1001u);
    // 0x3F800000 and 0x40000000 are the bit patterns of 1.0f and 2.0f, the first two coordinates
    // of the position.
    EXPECT_EQ(memory.u32(0x7D3190 + 48), 0x3F800000u);  // row 3: the stage position (1, 2, 3)
    EXPECT_EQ(memory.u32(0x7D3190 + 52), 0x40000000u);
    EXPECT_EQ(memory.u32(0x7D2DA0), 0x3F800000u);       // identity
    // The map was made before this call and still shows the new mode at 0x7F95A8: it gives access
    // to the state itself, not to a copy. Forcing the mode leaves the depth as the apply set it.
    runtime_course_force_mode_46c360(state, 1);
    EXPECT_EQ(memory.u32(0x7F95A8), 1u);
    EXPECT_EQ(state.depth, 4u);

    // Level 3: later applies through the bridge do no work.
    {
        // A fresh snapshot, taken after the forced mode above. An empty list of writes then means
        // that the second load changed no mapped byte, though it still answers 1, and the read
        // count stays at 1.
        const ContextDiff d(*context, buffer);
        EXPECT_EQ(runtime_course_load_44da00(0, 1, load_state, runtime_course_load_services_r077(&bridge)), 1);
        EXPECT_TRUE(d.wrote(GuestWrites()));
    }
    EXPECT_EQ(file.reads, 1);
}

TEST(CourseApply, WhenTheCourseFileIsReadOrNot) {
    // The result and the loaded flag are separate. 1 is also returned when the mode or level calls
    // for no read, and when the file was read but no records were found; 0 is returned when the
    // load function is missing or fails. Of the mode only the low byte counts, so 0x101 acts as 1.
    struct Row {
        char const* name;
        std::uint32_t mode, level;
        bool load, fail, lookup;
        char const* category;
        int result;
        int reads;
        std::uint8_t loaded;
    } const rows[] = {
        {"loaded", 1, 2, true, false, true, "csc_data_cvt_course", 1, 1, 1},
        {"mode low byte", 0x101, 1, true, false, true, "csc_data_cvt_course", 1, 1, 1},
        {"other mode", 2, 1, true, false, true, "csc_data_cvt_course", 1, 0, 0},
        {"level above 2", 1, 3, true, false, true, "csc_data_cvt_course", 1, 0, 0},
        {"no load function", 1, 1, false, false, true, "csc_data_cvt_course", 0, 0, 0},
        {"read fails", 1, 1, true, true, true, "csc_data_cvt_course", 0, 1, 0},
        {"no lookup function", 1, 1, true, false, false, "csc_data_cvt_course", 1, 1, 0},
        {"category absent", 1, 1, true, false, true, "csc_data_2_course", 1, 1, 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        DescriptorPack descriptors;
        CourseFile file{course_category_file("csc_data_cvt_course", lattice())};
        file.fail = row.fail;
        std::vector<std::uint8_t> buffer(8192);
        PcCourseProviderR077 provider{buffer.data(), buffer.size(), 0, {}, &file, read_course_file, 0};
        PcCourseRuntimeServices44d720 services = course_provider_services_r077(&provider, random_zero);
        if (!row.load) services.load = nullptr;
        if (!row.lookup) services.lookup = nullptr;
        auto context = std::make_unique<NativeRuntimeContext>();
        PcCourseRuntimeState44d720& state = context->game_mode.course;
        state.selector = 66;
        // Values other than 0xFFFFFFFF, so that the reset of both words is visible in each row,
        // including the rows that read no file.
        state.word_a = state.word_b = 5;
        // A marker for the rows that apply nothing: the count must still be 42 there, and 15 where
        // the lattice was applied.
        state.record_count = 42;
        MatrixArena arena;
        PcCourseApplyRequest44d720 request;
        request.course_file = "csc_data_cvt";
        request.category = row.category;
        request.mode = row.mode;
        request.level = row.level;
        const ContextDiff d(*context, buffer);
        EXPECT_EQ(runtime_apply_course_data_44d720(request, descriptors.tables, state, arena.stack, services),
                  row.result);
        if (!row.loaded) {
            // Not applied: the area value cache words reset, and the file's
            // bytes in the buffer where it was read; nothing of the course.
            GuestWrites want;
            want.u32(0x635F2C, 0xFFFFFFFF).u32(0x635F30, 0xFFFFFFFF);
            // The file's bytes are expected even when no records are found in them, since the read
            // comes before the lookup. A read that fails returns before it copies, and then the
            // buffer is unchanged.
            if (row.reads == 1 && !row.fail) want.bytes(0x20000000, file.bytes);
            EXPECT_TRUE(d.wrote(want));
        }
        EXPECT_EQ(file.reads, row.reads);
        EXPECT_EQ(state.loaded, row.loaded);
        EXPECT_EQ(state.word_a, 0xFFFFFFFFu);
        EXPECT_EQ(state.word_b, 0xFFFFFFFFu);
        EXPECT_EQ(state.record_count, row.loaded ? 15u : 42u);
    }
}

// A missing bridge, stack or state is answered with 0 before any file access. The later steps
// follow the level, which decides whether the next apply does its work again.
TEST(CourseApply, BridgeRefusesMissingPartsAndPassesTheFlag) {
    DescriptorPack descriptors;
    CourseFile file{course_category_file("csc_data_cvt_course", lattice())};
    std::vector<std::uint8_t> buffer(8192);
    PcCourseProviderR077 provider{buffer.data(), buffer.size(), 0, {}, &file, read_course_file, 0};
    PcCourseRuntimeState44d720 state;
    state.selector = 66;
    MatrixArena arena;
    PcCourseRuntimeBridgeR077 bridge{1, 1, descriptors.tables, &state, &arena.stack,
                                     course_provider_services_r077(&provider, random_zero)};
    EXPECT_EQ(runtime_course_apply_bridge_r077(nullptr, "csc_data_cvt", "csc_data_cvt_course", 1), 0);
    // One part is taken away at a time and put back before the next, so each refusal has a single
    // cause.
    bridge.stack = nullptr;
    EXPECT_EQ(runtime_course_apply_bridge_r077(&bridge, "csc_data_cvt", "csc_data_cvt_course", 1), 0);
    bridge.stack = &arena.stack;
    bridge.state = nullptr;
    EXPECT_EQ(runtime_course_apply_bridge_r077(&bridge, "csc_data_cvt", "csc_data_cvt_course", 1), 0);
    bridge.state = &state;
    EXPECT_EQ(file.reads, 0);

    // A failed read keeps the level, so the next apply tries again.
    file.fail = true;
    EXPECT_EQ(runtime_course_apply_bridge_r077(&bridge, "csc_data_cvt", "csc_data_cvt_course", 0), 0);
    // The first value passed to the read follows the caller's flag, 0 here; the second is 1 even
    // so.
    EXPECT_EQ(file.last_a, 0u);
    EXPECT_EQ(file.last_b, 1u);
    EXPECT_EQ(bridge.level, 1u);
    file.fail = false;
    // Success raises the level from 1 to 3, which is what keeps later applies from reading the
    // file again.
    EXPECT_EQ(runtime_course_apply_bridge_r077(&bridge, "csc_data_cvt", "csc_data_cvt_course", 1), 1);
    EXPECT_EQ(bridge.level, 3u);

    // Mode 2 answers 1 without work and without raising the level.
    PcCourseRuntimeBridgeR077 other = bridge;
    other.mode = 2;
    other.level = 1;
    EXPECT_EQ(runtime_course_apply_bridge_r077(&other, "csc_data_cvt", "csc_data_cvt_course", 1), 1);
    EXPECT_EQ(other.level, 1u);
    EXPECT_EQ(file.reads, 2);
}

// The shuffle needs bit 0 of the flag and exactly 15 records; otherwise the order stays as it was.
// When it does run, a missing random function or a negative remainder raises an error.
TEST(CourseApply, ShuffleOfTheFifteenStageCourse) {
    struct Row {
        char const* name;
        std::uint8_t shuffle;
        CourseRandomFn random;
        std::size_t count;
        bool moved;
        char const* error;
    } const rows[] = {
        {"zero random", 1, random_zero, 15, true, nullptr},
        {"only bit 1 of the flag", 2, random_zero, 15, false, nullptr},
        {"not fifteen", 1, random_zero, 14, false, nullptr},
        {"negative random", 1, random_negative, 15, false, "r076 negative course RNG remainder"},
        {"no random", 1, nullptr, 15, false, "r076 missing course RNG"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        DescriptorPack descriptors;
        std::vector<std::uint8_t> records = lattice();
        // For the row with 14 records this drops the record with id 15.
        records.resize(row.count * 120);
        // With 14 records, stage 9 still names id 15 as its second successor, and a link to an id
        // that no record carries raises an error. The loop turns such links into -1; with all 15
        // records it changes nothing.
        for (std::size_t i = 0; i < row.count; ++i)  // successors cut off with the tail
            for (std::size_t off : {44, 48})
                if (get(records.data(), i, off) > static_cast<std::int32_t>(row.count)) put(records.data(), i, off, -1);
        PcCourseRuntimeState44d720 state;
        state.selector = 66;
        MatrixArena arena;
        PcCourseApplyRequest44d720 request = list_request(records);
        request.shuffle = row.shuffle;
        PcCourseRuntimeServices44d720 services{nullptr, nullptr, nullptr, row.random};
        if (row.error != nullptr) {
            try {
                runtime_apply_course_data_44d720(request, descriptors.tables, state, arena.stack, services);
                // Reached only when the apply returns normally; without it a row that expects an
                // error would pass silently.
                ADD_FAILURE() << "no error";
            } catch (std::exception const& e) {
                EXPECT_STREQ(e.what(), row.error);
            }
            continue;
        }
        ASSERT_EQ(runtime_apply_course_data_44d720(request, descriptors.tables, state, arena.stack, services), 1);
        // Always 0: each pass exchanges the group's first record with its
        // k-th, so the stages rotate by one place through each group.
        for (int i = 0; i < static_cast<int>(row.count); ++i) {
            // Record 0 stays, and the groups are 1..9 and 10..14. The expected order follows from
            // k counting down. For the second group: 10 11 12 13 14, swap with the last gives 14
            // 11 12 13 10, then 13 11 12 14 10, then 12 11 13 14 10, then 11 12 13 14 10. So place
            // i holds stage i + 1, and the last place holds the first.
            int source = i;
            if (row.moved && i >= 1 && i <= 9) source = i == 9 ? 1 : i + 1;
            if (row.moved && i >= 10) source = i == 14 ? 10 : i + 1;
            EXPECT_EQ(get(records.data(), i, 28), source + 1) << i;
            EXPECT_EQ(get(records.data(), i, 32), source) << i;
            // The descriptor id belongs to the stage that was moved in, so the shuffle must run
            // before the descriptors are looked up.
            EXPECT_EQ(get(records.data(), i, 20), 1000 + source + 1) << i;
            // Only the stage content moves between the places. The ids, and with them the links
            // between the places, are those of the unshuffled tree.
            EXPECT_EQ(get(records.data(), i, 4), i + 1) << i;  // the tree stays
        }
    }
}

// Goal mode needs the flag to be exactly 1. It then sets the mode and a record count of 1, even if
// no record carries the goal id; in that case the first record stays in use and the whole tree is
// still walked, to depth 4.
TEST(CourseApply, GoalMode) {
    struct Row {
        char const* name;
        std::uint8_t goal_mode;
        std::uint32_t goal_id;
        std::uint32_t first;
        std::uint32_t count, mode, depth;
    } const rows[] = {
        {"goal record found", 1, 5, 4, 1, 1, 0},
        {"no record carries the id", 1, 99, 0, 1, 1, 4},
        {"goal mode off", 0, 5, 0, 15, 7, 4},
        {"flag other than 1", 2, 5, 0, 15, 7, 4},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        DescriptorPack descriptors;
        std::vector<std::uint8_t> records = lattice();
        PcCourseRuntimeState44d720 state;
        state.selector = 66;
        // A marker that differs from the 1 goal mode writes, so the rows with goal mode off can
        // show that the mode was not touched.
        state.mode = 7;
        MatrixArena arena;
        PcCourseApplyRequest44d720 request = list_request(records);
        request.goal_mode = row.goal_mode;
        request.goal_id = row.goal_id;
        ASSERT_EQ(runtime_apply_course_data_44d720(request, descriptors.tables, state, arena.stack, {}), 1);
        EXPECT_EQ(state.first_index, row.first);
        EXPECT_EQ(state.record_count, row.count);
        EXPECT_EQ(state.mode, row.mode);
        EXPECT_EQ(state.depth, row.depth);
        EXPECT_EQ(std::memcmp(state.first_copy, records.data() + row.first * 120, 120), 0);
        // Record 4 carries id 5, the goal id of the first row. It is looked at in all rows: where
        // it is not the goal, it must hold the ordinary lattice values, such as the successor
        // indices 7 and 8.
        std::uint8_t const* goal = records.data() + 4 * 120;
        bool const found = row.first == 4;
        EXPECT_EQ(get(goal, 0, 16), found ? 99 : 0);
        EXPECT_EQ(get(goal, 0, 24), static_cast<std::int32_t>(kWordBase + (found ? 0 : 4)));
        EXPECT_EQ(get(goal, 0, 32), found ? 0 : 4);
        // The found goal links to its own id, 5, yet the index is 0 and not 4: the list now starts
        // at the goal and has one record, so indices count from there. A link to the record's own
        // id is not followed, which leaves the depth at 0.
        EXPECT_EQ(get(goal, 0, 36), found ? 0 : 7);
        EXPECT_EQ(get(goal, 0, 40), found ? -1 : 8);
        EXPECT_EQ(get(goal, 0, 44), found ? 5 : 8);
        EXPECT_EQ(get(goal, 0, 48), found ? -1 : 9);
        // Only the goal record is walked: the stage that follows it keeps
        // the depth it was given by no walk.
        EXPECT_EQ(get(records.data(), 7, 8), found ? 77 : 3);
    }
}

// With selector 3 the apply builds one record inside the state and ignores a given list. The
// selector becomes the descriptor index, so the record gets id 1003 and the image word of
// descriptor 3; secondary index 2 gives the word 502.
TEST(CourseApply, OneDescriptorCourseUsesTheInlineRecord) {
    struct Row {
        char const* name;
        std::uint32_t link_flag;
        bool with_list;
        std::uint32_t links;
        std::int32_t first_successor;
    } const rows[] = {
        {"link flag on", 1, false, 0xFFFFFFFF, -1},
        {"link flag off", 0, false, 0, 0},  // id 0 names the record itself
        {"list ignored", 1, true, 0xFFFFFFFF, -1},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        DescriptorPack descriptors;
        CourseFile file{course_category_file("csc_data_cvt_course", lattice())};
        std::vector<std::uint8_t> buffer(8192);
        PcCourseProviderR077 provider{buffer.data(), buffer.size(), 0, {}, &file, read_course_file, 0};
        PcCourseRuntimeState44d720 state;
        state.selector = 3;
        state.secondary_index = 2;
        state.link_flag = row.link_flag;
        // The fill of 0xAA separates the bytes the apply clears or writes from those it leaves as
        // they were, which zeroed memory could not show.
        std::memset(state.single_cleared, 0xAA, 16);
        state.single_word = 0xAA;
        std::memset(state.inline_record, 0xAA, 120);
        MatrixArena arena;
        std::vector<std::uint8_t> records = lattice();
        PcCourseApplyRequest44d720 request = list_request(records);
        // Without a list the request asks for the course file at level 1. The file is then read
        // once, but the course is still the inline record.
        if (!row.with_list) {
            request.records = nullptr;
            request.course_file = "csc_data_cvt";
            request.level = 1;
        }
        ASSERT_EQ(runtime_apply_course_data_44d720(request, descriptors.tables, state, arena.stack,
                                                   course_provider_services_r077(&provider, random_zero)),
                  1);
        EXPECT_EQ(file.reads, row.with_list ? 0 : 1);
        EXPECT_EQ(state.single_secondary, 2u);
        EXPECT_EQ(state.single_selector, 3u);
        EXPECT_EQ(state.single_stage, 90u);
        // The flag selects the value of both links: -1 for no successor when it is on, 0 when it
        // is off. As the inline record has id 0, a link of 0 resolves to its own index 0.
        EXPECT_EQ(state.single_links[0], row.links);
        EXPECT_EQ(state.single_links[1], row.links);
        EXPECT_EQ(state.single_cleared[15], 0);
        EXPECT_EQ(state.single_word, 0u);
        std::uint8_t const* rec = state.inline_record;
        EXPECT_EQ(get(rec, 0, 0), static_cast<std::int32_t>(kImageWordBase + 3));
        EXPECT_EQ(get(rec, 0, 4), 0);
        EXPECT_EQ(get(rec, 0, 8), 0);
        EXPECT_EQ(get(rec, 0, 16), 90);
        EXPECT_EQ(get(rec, 0, 20), 1003);
        EXPECT_EQ(get(rec, 0, 24), static_cast<std::int32_t>(kWordBase + 2));
        EXPECT_EQ(get(rec, 0, 28), 3);
        EXPECT_EQ(get(rec, 0, 32), 2);
        EXPECT_EQ(get(rec, 0, 36), row.first_successor);
        EXPECT_EQ(static_cast<std::uint32_t>(get(rec, 0, 44)), row.links);
        EXPECT_EQ(static_cast<std::uint32_t>(get(rec, 0, 48)), row.links);
        // The checks sit on both edges of the cleared run: bytes 100 and 115 are zero, while 99
        // and 116 just outside keep the fill.
        EXPECT_EQ(rec[99], 0xAA);  // carried
        EXPECT_EQ(rec[100], 0);
        EXPECT_EQ(rec[115], 0);
        EXPECT_EQ(rec[116], 0xAA);
        EXPECT_EQ(state.records, nullptr);
        EXPECT_EQ(state.inline_used, 1);
        EXPECT_EQ(state.length, 120u);
        EXPECT_EQ(state.record_count, 1u);
        EXPECT_EQ(state.depth, 0u);
        EXPECT_EQ(get(records.data(), 0, 20), 0);  // the list is left alone
    }
}

TEST(CourseApply, LinksResolveToTheFirstRecordCarryingTheId) {
    DescriptorPack descriptors;
    std::vector<std::uint8_t> records(4 * 120, 0);
    // Id 3 occurs twice, at indices 1 and 2, and a link to it must resolve to index 1. Id 2 comes
    // last, so the order of the ids differs from the order of the records.
    std::int32_t const ids[4] = {1, 3, 3, 2};
    for (int i = 0; i < 4; ++i) {
        put(records.data(), i, 4, ids[i]);
        put(records.data(), i, 28, 1);
        put(records.data(), i, 44, -1);
        put(records.data(), i, 48, -1);
    }
    put(records.data(), 0, 44, 3);
    put(records.data(), 0, 48, 2);
    put(records.data(), 3, 44, 1);  // not above its own id: resolved, never followed
    PcCourseRuntimeState44d720 state;
    state.selector = 66;
    MatrixArena arena;
    PcCourseApplyRequest44d720 request = list_request(records);
    ASSERT_EQ(runtime_apply_course_data_44d720(request, descriptors.tables, state, arena.stack, {}), 1);
    EXPECT_EQ(get(records.data(), 0, 36), 1);
    EXPECT_EQ(get(records.data(), 0, 40), 3);
    EXPECT_EQ(get(records.data(), 3, 36), 0);
    EXPECT_EQ(get(records.data(), 3, 40), -1);
    // Both successors of record 0 are one step down. The first keeps column 0 and the second takes
    // column 1, as in the lattice. The link from record 3 back to record 0 would close a loop if
    // the walk followed it.
    EXPECT_EQ(get(records.data(), 1, 8), 1);
    EXPECT_EQ(get(records.data(), 3, 8), 1);
    EXPECT_EQ(records[3 * 120 + 12], 1);
    EXPECT_EQ(state.depth, 1u);
}

// A long list resolves its links without scanning the list for each one.
TEST(CourseApply, LongListResolvesInBoundedTime) {
    // Record i links to record i - 1, so a search from the start for each link would take about n
    // * n / 2, or 20 billion, comparisons.
    constexpr std::int32_t n = 200000;
    DescriptorPack descriptors;
    std::vector<std::uint8_t> records(std::size_t{n} * 120, 0);
    for (std::int32_t i = 0; i < n; ++i) {
        put(records.data(), i, 4, n - i);  // ids descending: every link looks up a distant record
        put(records.data(), i, 28, 1);
        put(records.data(), i, 44, i > 0 ? n - i + 1 : -1);  // the record before; ids do not grow, so nothing is followed
        put(records.data(), i, 48, -1);
    }
    PcCourseRuntimeState44d720 state;
    state.selector = 66;
    MatrixArena arena;
    PcCourseApplyRequest44d720 request = list_request(records);
    // The records are built before the clock starts. Ten seconds is a wide limit meant to catch
    // quadratic growth, not to measure speed.
    auto const start = std::chrono::steady_clock::now();
    ASSERT_EQ(runtime_apply_course_data_44d720(request, descriptors.tables, state, arena.stack, {}), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // Record 5 has id 199995 and links to id 199996, which is record 4. Record 0 has no link at
    // all, so a walk that starts there also ends there.
    EXPECT_EQ(get(records.data(), 5, 36), 4);
    EXPECT_EQ(get(records.data(), 0, 36), -1);
    EXPECT_EQ(state.record_count, static_cast<std::uint32_t>(n));
}

// Id 0 means there is no descriptor. The record's image word stays 0 although descriptor 0 does
// hold an image, and the matrices are not rebuilt, but the course still counts as loaded and the
// other records are resolved as usual.
TEST(CourseApply, DescriptorWithoutIdLeavesThePlacementAlone) {
    DescriptorPack descriptors;
    std::vector<std::uint8_t> records = lattice();
    put(records.data(), 0, 28, 0);  // descriptor 0 has id 0
    PcCourseRuntimeState44d720 state;
    state.selector = 66;
    // The fill stands for the placement of an earlier stage; a rebuilt matrix or a cleared vector
    // would overwrite it.
    std::memset(state.placement, 0x5A, 64);
    std::memset(state.identity_a, 0x5A, 64);
    std::memset(state.cleared_a, 0x5A, 12);
    MatrixArena arena;
    PcCourseApplyRequest44d720 request = list_request(records);
    ASSERT_EQ(runtime_apply_course_data_44d720(request, descriptors.tables, state, arena.stack, {}), 1);
    EXPECT_EQ(get(records.data(), 0, 0), 0);
    EXPECT_EQ(get(records.data(), 0, 20), 0);
    EXPECT_EQ(get(records.data(), 1, 0), static_cast<std::int32_t>(kImageWordBase + 2));
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(state.placement[i], 0x5A);
        EXPECT_EQ(state.identity_a[i], 0x5A);
    }
    EXPECT_EQ(state.cleared_a[0], 0x5A);
    EXPECT_EQ(state.loaded, 1);
}

// Calls the matrix routine directly with three nonzero angles, since the descriptor pack's stages
// have none and could not reveal a wrong rotation order or sign.
TEST(CourseApply, PlacementMatrixComposesTheStageRotation) {
    float const x = 1.5f, y = -2.25f, z = 7.0f, ax = 0.3f, ay = 1.2f, az = -0.7f;
    std::vector<std::uint8_t> image(kStageDescriptorBytes, 0);
    put_float(image, 128, x);
    put_float(image, 132, y);
    put_float(image, 136, z);
    put_float(image, 140, ax);
    put_float(image, 144, ay);
    put_float(image, 148, az);
    PcCourseDescriptor44d720 entry{7, image.data(), image.size()};
    PcCourseRuntimeState44d720 state;
    std::memset(state.cleared_a, 0x11, 12);
    std::memset(state.cleared_b, 0x11, 12);
    // These two bytes must keep the fill while the vectors above are cleared.
    std::memset(state.not_ours_658, 0x11, 2);
    MatrixArena arena;
    std::memset(arena.bytes, 0x33, 64);  // the caller's current matrix survives
    runtime_course_matrix_44c0d0(entry, arena.stack, state);

    // Row vectors: a stage point is rotated about z, then x, then y, then
    // moved to the stage position; each rotation from the game's x87 sine
    // and cosine, the products in the game's order.
    auto rotation = [](float angle, int i, int j, char const* axis) {
        float s, c;
        pc_sincos_matrix(angle, s, c, axis);
        std::vector<float> m = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        m[4 * i + i] = c;
        m[4 * i + j] = s;
        m[4 * j + i] = -s;
        m[4 * j + j] = c;
        return m;
    };
    // Starts from the translation and puts each rotation in front of the product so far. The calls
    // therefore run in the reverse of the order in which a point meets them: y, x, z here, but z,
    // x, y for the point.
    std::vector<float> expected = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    multiply_matrices(expected.data(), rotation(ay, 2, 0, "Y").data(), expected.data());
    multiply_matrices(expected.data(), rotation(ax, 1, 2, "X").data(), expected.data());
    multiply_matrices(expected.data(), rotation(az, 0, 1, "Z").data(), expected.data());
    // A comparison of bytes, not of near values: another multiplication order, or a sine rounded
    // otherwise, would fail even if the matrix were the same within tolerance.
    EXPECT_EQ(std::memcmp(state.placement, expected.data(), 64), 0);

    float const identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(state.identity_a, identity, 64), 0);
    EXPECT_EQ(std::memcmp(state.identity_b, identity, 64), 0);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(state.cleared_a[i], 0);
        EXPECT_EQ(state.cleared_b[i], 0);
    }
    EXPECT_EQ(state.not_ours_658[0], 0x11);
    // The pushes and pops balance: depth and offset are back at 0, and the current matrix still
    // holds its fill.
    EXPECT_EQ(arena.stack.depth, 0);
    EXPECT_EQ(arena.stack.offset, 0);
    EXPECT_EQ(arena.bytes[0], 0x33);
}

// Every error the course routines raise, with the class it is raised as.
TEST(CourseApply, ErrorTexts) {
    enum Kind { Invalid, Range, Runtime };
    struct Row {
        char const* text;
        Kind kind;
        std::function<void()> run;
    };
    DescriptorPack descriptors;
    // Wraps a change to an otherwise valid list request. Each run builds its own records, request
    // and copy of the tables, so no row affects another. The change is captured by value because
    // the parameter is gone by the time the row runs. It may write into the records but not resize
    // them, as the request already points to their bytes.
    auto apply_list = [&](std::function<void(std::vector<std::uint8_t>&, PcCourseApplyRequest44d720&,
                                             PcCourseDescriptorTables44d720&)> change) {
        return [&descriptors, change] {
            std::vector<std::uint8_t> records = lattice();
            PcCourseApplyRequest44d720 request = list_request(records);
            PcCourseDescriptorTables44d720 tables = descriptors.tables;
            change(records, request, tables);
            PcCourseRuntimeState44d720 state;
            state.selector = 66;
            MatrixArena arena;
            runtime_apply_course_data_44d720(request, tables, state, arena.stack, {nullptr, nullptr, nullptr, nullptr});
        };
    };
    // 100 bytes are enough for the image word at 0 but too short for the position at 128, so this
    // image passes the descriptor step and fails in the matrix step.
    std::vector<std::uint8_t> short_image(100, 0);
    PcCourseDescriptor44d720 entries[2] = {{5, nullptr, 0}, {6, short_image.data(), short_image.size()}};
    // An image of three bytes: short of the id word it must hold.
    PcCourseDescriptor44d720 three_bytes[1] = {{7, short_image.data(), 3}};
    CourseFile file{course_category_file("csc_data_cvt_course", lattice())};
    velora::test_support::CategoryFilePlan overlong;
    // The category claims 16 records, 1920 bytes, but carries the lattice's 1800.
    overlong.categories.push_back({runtime_category_hash_4f1260("csc_data_cvt_course"), 16, lattice(), {}});
    CourseFile overlong_file{velora::test_support::write_category_file(overlong)};

    Row const rows[] = {
        {"r076 course names", Invalid,
         apply_list([](auto&, auto& request, auto&) { request.category = nullptr; })},
        {"r076 course names", Invalid,
         apply_list([](auto&, auto& request, auto&) { request.course_file = nullptr; })},
        {"r076 negative course record count", Invalid,
         apply_list([](auto&, auto& request, auto&) { request.count = -1; })},
        {"r076 missing course RNG", Invalid, apply_list([](auto&, auto& request, auto&) { request.shuffle = 1; })},
        {"r076 empty course tree", Invalid,
         [] {
             std::uint8_t rec[120] = {};
             std::uint32_t g = 0;
             runtime_course_tree_44c850(rec, 120, 0, 0, 0, 0, g);
         }},
        {"null byte view", Invalid,
         [] {
             // The count is 1 here, so the null pointer is what raises the error and not the check
             // for an empty tree.
             std::uint32_t g = 0;
             runtime_course_tree_44c850(nullptr, 0, 1, 0, 0, 0, g);
         }},
        {"r076 course record buffer", Range,
         apply_list([](auto&, auto& request, auto&) { request.length = 15 * 120 - 1; })},
        {"r076 course record buffer", Range,
         apply_list([](auto&, auto& request, auto&) {
             // A count of 0 does not lower the need for space: the buffer must still hold one
             // whole record, and 119 bytes is one short.
             request.count = 0;
             request.length = 119;
         })},
        {"r076 primary descriptor index", Range,
         apply_list([](auto& records, auto&, auto&) { put(records.data(), 3, 28, 20); })},
        {"r076 primary descriptor index", Range, apply_list([](auto&, auto&, auto& tables) { tables.entries = nullptr; })},
        {"r076 secondary descriptor index", Range,
         apply_list([](auto& records, auto&, auto&) { put(records.data(), 3, 32, 20); })},
        {"r076 secondary descriptor index", Range, apply_list([](auto&, auto&, auto& tables) { tables.words = nullptr; })},
        {"r076 primary descriptor data", Range,
         apply_list([&entries](auto& records, auto&, auto& tables) {
             tables.entries = entries;
             tables.count = 2;
             // Points record 0 at the entry without an image. Records from 1 on have indices of 2
             // and more, out of range for this table, so the expected text also shows that record
             // 0 is resolved before them.
             put(records.data(), 0, 28, 0);
         })},
        {"r076 primary descriptor data", Range,
         apply_list([&three_bytes](auto& records, auto&, auto& tables) {
             tables.entries = three_bytes;
             tables.count = 1;
             put(records.data(), 0, 28, 0);
         })},
        {"r076 course descriptor", Range,
         [] {
             // An id without an image, however long it says it is.
             PcCourseDescriptor44d720 const entry{9, nullptr, 0x10000};
             PcCourseRuntimeState44d720 state;
             MatrixArena arena;
             runtime_course_matrix_44c0d0(entry, arena.stack, state);
         }},
        {"r076 negative course RNG remainder", Range,
         [] {
             std::vector<std::uint8_t> records = lattice();
             runtime_course_shuffle_44bf30(records.data(), records.size(), 15, nullptr, random_negative);
         }},
        {"r076 course tree index", Range,
         apply_list([](auto& records, auto&, auto&) { put(records.data(), 14, 44, 200); })},
        {"r076 course descriptor", Range,
         apply_list([&entries](auto& records, auto&, auto& tables) {
             tables.entries = entries;
             tables.count = 2;
             // The table has just two entries, so each record has to be moved to index 1; the
             // lattice's own indices would raise the index error before the matrix step is
             // reached.
             for (int i = 0; i < 15; ++i) put(records.data(), i, 28, 1);
         })},
        {"r077 course category records", Range,
         [&overlong_file] {
             std::vector<std::uint8_t> buffer(8192);
             PcCourseProviderR077 provider{buffer.data(), buffer.size(), 0, {}, &overlong_file, read_course_file, 0};
             // The lookup searches the file that was loaded last, so the load must succeed first.
             // If it does not, the assertion leaves this lambda and the row also fails for having
             // raised nothing.
             ASSERT_TRUE(course_provider_load_binary_r077(&provider, "f", 0, 0, nullptr));
             course_provider_lookup_records_r077(&provider, "csc_data_cvt_course");
         }},
        {"r076 course path overflow", Runtime,
         [&descriptors] {
             PcCourseRuntimeState44d720 state;
             MatrixArena arena;
             // The prefix has 13 characters and the extension 4, so 79 letters make 96 characters.
             // With the terminating zero that is 97 bytes, one more than the path buffer holds.
             std::string const name(96 - 17, 'n');  // "\Scripts\bin\" + name + ".bin" = 96 characters
             PcCourseApplyRequest44d720 request;
             request.course_file = name.c_str();
             request.category = "c";
             request.mode = 1;
             runtime_apply_course_data_44d720(request, descriptors.tables, state, arena.stack, {});
         }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text);
        try {
            row.run();
            ADD_FAILURE() << "nothing raised";
        } catch (std::exception const& e) {
            EXPECT_STREQ(e.what(), row.text);
            // The class is checked by dynamic_cast, so a class derived from the expected one would
            // pass as well.
            switch (row.kind) {
            case Invalid: EXPECT_NE(dynamic_cast<std::invalid_argument const*>(&e), nullptr); break;
            case Range: EXPECT_NE(dynamic_cast<std::out_of_range const*>(&e), nullptr); break;
            case Runtime: EXPECT_NE(dynamic_cast<std::runtime_error const*>(&e), nullptr); break;
            }
        }
    }

    // One character shorter fits the 96-byte path buffer.
    PcCourseRuntimeState44d720 state;
    MatrixArena arena;
    // 78 letters give 95 characters and, with the terminating zero, exactly 96 bytes.
    std::string const name(95 - 17, 'n');
    PcCourseApplyRequest44d720 request;
    request.course_file = name.c_str();
    request.category = "c";
    request.mode = 1;
    // The path is accepted, so nothing is raised. The answer is 0 because the services are empty
    // and there is no function to load the file with.
    EXPECT_EQ(runtime_apply_course_data_44d720(request, descriptors.tables, state, arena.stack, {}), 0);
}

}  // namespace

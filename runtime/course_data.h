// Course records and the routines that number, shuffle and load them.
// A course record is 120 little-endian bytes; the records of a course form a
// tree in which every stage leads to up to two following stages.
#pragma once

#include <cstdint>

#include "bridge/course_probe.h"
#include "install/category_files.h"

namespace velora::driving {

inline constexpr std::uint64_t kCourseRecordBytes = 120;
// The tree walk gives up past this many visits: a crafted file whose records
// all lead to the next one through both successors would otherwise cost
// 2^count visits. A real course (15 records) needs at most 2^15.
inline constexpr std::uint64_t kCourseTreeVisitLimit = std::uint64_t{1} << 20;

struct PcCourseLoadState44da00 {
    std::uint32_t word = 0;
};

struct PcCourseLoadServices44da00 {
    void* user = nullptr;
    int (*apply)(void* user, char const* course_file, char const* category, std::uint8_t flag) = nullptr;
};

// Loads course `number` (0 to 10) through the apply service. With flag 0 the
// load state word becomes 1 and the answer is 1 whatever the apply answered.
int runtime_course_load_44da00(std::uint32_t number, std::uint8_t flag, PcCourseLoadState44da00& state,
                               PcCourseLoadServices44da00 const& services);

// The course file name of a course number, or null above 10.
char const* runtime_course_file_name_44da00(std::uint32_t number);

using CourseRandomFn = int (*)(void* user);

// Exchanges the descriptor and secondary indices (+28, +32) of the records,
// Fisher-Yates style from the last record down.
void runtime_course_shuffle_44bf30(std::uint8_t* records, std::uint64_t length, std::int32_t count, void* user,
                                   CourseRandomFn random);

// Numbers the tree from `start`: depth at +8, column at +12. Visits in the
// game's order (record, first successor's subtree, second's) with an explicit
// stack, so a long chain cannot exhaust the host stack.
void runtime_course_tree_44c850(std::uint8_t* records, std::uint64_t length, std::int32_t count, std::int32_t start,
                                std::uint32_t depth, std::uint8_t column, std::uint32_t& greatest_depth);

// A read callback over the host file system. `root` points to the root
// folder's name (either may be null for none).
bool course_provider_stdio_read_r077(void* root, char const* file_path, std::uint32_t read_a, std::uint32_t read_b,
                                     std::uint8_t* buffer, std::uint64_t capacity, std::uint64_t* size_out);

// The dot product the vehicle and race-core code share, rounded step by step
// to single precision as the game's x87 code does: (z*z' + y*y') + x*x'.
float x87_inner3(CourseProbe a, CourseProbe b);

using CourseReadFn = bool (*)(void* user, char const* file_path, std::uint32_t read_a, std::uint32_t read_b,
                              std::uint8_t* buffer, std::uint64_t capacity, std::uint64_t* size_out);

// Reads a course file into a buffer its owner keeps and answers the records
// of its categories. The owner keeps buffer and provider alive while course
// data is applied from it.
struct PcCourseProviderR077 {
    std::uint8_t* buffer = nullptr;
    std::uint64_t capacity = 0;
    std::uint64_t size = 0;
    PcRelocCategoryBlobR077 view{};
    void* read_user = nullptr;
    CourseReadFn read = nullptr;
    std::uint8_t loaded = 0;
};

struct PcCourseRecordsR077 {
    std::uint8_t* records = nullptr;
    std::uint64_t length = 0;
    std::uint32_t count = 0;
};

struct PcCourseRuntimeState44d720;

bool course_provider_load_binary_r077(void* provider, char const* file_path, std::uint32_t read_a, std::uint32_t read_b,
                                      PcCourseRuntimeState44d720* state);

// Throws std::out_of_range "r077 course category records" when the category's
// records do not fit inside the loaded file.
PcCourseRecordsR077 course_provider_lookup_records_r077(void* provider, char const* category);

}  // namespace velora::driving

// Course records and the routines that number, shuffle and load them.
// A course record is 120 little-endian bytes; the records of a course form a
// tree in which every stage leads to up to two following stages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/course_probe.h"
#include "bridge/pc_matrix_stack.h"
#include "install/category_files.h"

namespace velora::driving {

inline constexpr std::uint64_t kCourseRecordBytes = 120;
// The tree walk gives up past this many visits: a crafted file whose records
// all lead to the next one through both successors would otherwise cost
// 2^count visits. A real course (15 records) needs at most 2^15. A table
// that leads back into the path walked is refused where the walk meets it.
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
// stack, so a long chain cannot exhaust the host stack. Throws
// std::out_of_range on a successor index outside the records, on one that
// leads back to a record on the path to it, and past the visit limit.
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

// The course state the race area, race HUD and race end read. Its fields are
// mapped at the game's own addresses (noted beside them), so the layout is
// fixed; the bytes marked as not ours belong to the game-mode state and are
// never touched by the course routines.
struct PcCourseRuntimeState44d720 {
    std::uint32_t word_a = 0xFFFFFFFF;       // +0    guest 0x635F2C
    std::uint32_t word_b = 0xFFFFFFFF;       // +4    guest 0x635F30
    std::uint32_t selector = 0;              // +8    66: a record list; else a descriptor index
    std::uint32_t secondary_index = 0;       // +12   one-descriptor course
    std::uint32_t link_flag = 0;             // +16   guest 0x7D33B0
    std::uint32_t single_secondary = 0;      // +20
    std::uint32_t single_selector = 0;       // +24
    std::uint32_t single_stage = 0;          // +28
    std::uint32_t single_links[2] = {0, 0};  // +32
    std::uint8_t single_cleared[16] = {};    // +40
    std::uint32_t single_word = 0;           // +56
    std::uint32_t record_count = 0;          // +60   guest 0x7D33C4
    std::uint32_t depth = 0;                 // +64   guest 0x7D33C0
    std::uint32_t mode = 0;                  // +68   guest 0x7F95A8
    std::uint32_t not_ours_72[2] = {0, 0};   // +72
    std::uint32_t first_index = 0;           // +80
    std::uint32_t not_ours_84 = 0;           // +84
    std::uint8_t* records = nullptr;         // +88   null while the inline record is used
    std::uint64_t length = 0;                // +96
    std::uint8_t inline_used = 0;            // +104
    std::uint8_t loaded = 0;                 // +105
    std::uint8_t inline_record[120] = {};    // +106  guest 0x7D33D8
    std::uint8_t first_copy[120] = {};       // +226  guest 0x7D30A8
    std::uint8_t second_copy[120] = {};      // +346  guest 0x7D2DE0
    std::uint8_t identity_a[64] = {};        // +466  guest 0x7D2DA0
    std::uint8_t identity_b[64] = {};        // +530  guest 0x7D3130
    std::uint8_t placement[64] = {};         // +594  guest 0x7D3190
    std::uint8_t not_ours_658[2] = {};       // +658
    std::uint8_t cleared_a[12] = {};         // +660  guest 0x7D3124
    std::uint8_t cleared_b[12] = {};         // +672  guest 0x7D3178
};

static_assert(offsetof(PcCourseRuntimeState44d720, record_count) == 60);
static_assert(offsetof(PcCourseRuntimeState44d720, mode) == 68);
static_assert(offsetof(PcCourseRuntimeState44d720, first_index) == 80);
static_assert(offsetof(PcCourseRuntimeState44d720, records) == 88);
static_assert(offsetof(PcCourseRuntimeState44d720, length) == 96);
static_assert(offsetof(PcCourseRuntimeState44d720, inline_used) == 104);
static_assert(offsetof(PcCourseRuntimeState44d720, inline_record) == 106);
static_assert(offsetof(PcCourseRuntimeState44d720, first_copy) == 226);
static_assert(offsetof(PcCourseRuntimeState44d720, second_copy) == 346);
static_assert(offsetof(PcCourseRuntimeState44d720, identity_a) == 466);
static_assert(offsetof(PcCourseRuntimeState44d720, placement) == 594);
static_assert(offsetof(PcCourseRuntimeState44d720, cleared_a) == 660);
static_assert(offsetof(PcCourseRuntimeState44d720, cleared_b) == 672);

// One request to apply course data. The read arguments reach the provider's
// read callback unchanged.
struct PcCourseApplyRequest44d720 {
    char const* course_file = nullptr;  // without folder or extension
    char const* category = nullptr;
    std::uint32_t mode = 0;             // 1 loads from the course file (low byte compared)
    std::uint32_t level = 0;            // loads only while at most 2
    std::uint32_t goal_id = 0;
    std::uint8_t goal_mode = 0;         // 1: on
    std::uint32_t read_a = 0;
    std::uint8_t shuffle = 0;           // bit 0
    std::uint8_t* records = nullptr;    // a caller's record list, or null
    std::uint64_t length = 0;
    std::int32_t count = 0;
    std::uint32_t read_b = 0;
};

using CourseLoadFn = bool (*)(void* user, char const* file_path, std::uint32_t read_a, std::uint32_t read_b,
                              PcCourseRuntimeState44d720* state);
using CourseLookupFn = PcCourseRecordsR077 (*)(void* user, char const* category);

struct PcCourseRuntimeServices44d720 {
    void* user = nullptr;
    CourseLoadFn load = nullptr;
    CourseLookupFn lookup = nullptr;
    CourseRandomFn random = nullptr;
};

// Loading bridge: applies course data for the course load by number. After
// one successful apply in mode 1 its level is 3, so later applies through it
// do no work.
struct PcCourseRuntimeBridgeR077 {
    std::uint32_t mode = 0;
    std::uint32_t level = 0;
    PcCourseDescriptorTables44d720 tables{};
    PcCourseRuntimeState44d720* state = nullptr;
    PcMatrixStack* stack = nullptr;
    PcCourseRuntimeServices44d720 services{};
};

// Applies course data: finds the records (a caller's list, the course file
// or one descriptor), shuffles, resolves descriptors and links, numbers the
// tree and fills the state. Answers 1, or 0 when the course file could not be
// read. An error in the middle leaves records and state partly updated, as
// the game does.
int runtime_apply_course_data_44d720(PcCourseApplyRequest44d720 const& request,
                                     PcCourseDescriptorTables44d720 const& tables, PcCourseRuntimeState44d720& state,
                                     PcMatrixStack& stack, PcCourseRuntimeServices44d720 const& services);

// The placement matrix of a course's first stage and the two identities
// beside it; nothing for a descriptor entry with id 0.
void runtime_course_matrix_44c0d0(PcCourseDescriptor44d720 const& entry, PcMatrixStack& stack,
                                  PcCourseRuntimeState44d720& state);

void runtime_course_force_mode_46c360(PcCourseRuntimeState44d720& state, std::uint32_t value);

int runtime_course_apply_bridge_r077(void* bridge, char const* course_file, char const* category, std::uint8_t flag);
PcCourseLoadServices44da00 runtime_course_load_services_r077(PcCourseRuntimeBridgeR077* bridge);

bool course_provider_load_binary_r077(void* provider, char const* file_path, std::uint32_t read_a, std::uint32_t read_b,
                                      PcCourseRuntimeState44d720* state);

// Throws std::out_of_range "r077 course category records" when the category's
// records do not fit inside the loaded file.
PcCourseRecordsR077 course_provider_lookup_records_r077(void* provider, char const* category);

PcCourseRuntimeServices44d720 course_provider_services_r077(PcCourseProviderR077* provider, CourseRandomFn random);

}  // namespace velora::driving

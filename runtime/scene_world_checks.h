// The checks the world loaders make of outside bytes before keeping them:
// the size word of a size-prefixed file, the course object table's entry
// list and records, and the robots' motion-group directory and data. Each
// takes the bytes as read and never reads outside them; offsets taken from
// the bytes are added in 64 bits.
#pragma once

#include <cstdint>

namespace velora::platform {

// A file longer than 4 bytes whose first u32 equals its length minus 4.
bool size_prefixed_file_ok(const std::uint8_t* data, std::uint64_t length);

enum class CourseObjectTableCheck {
    ok,
    size_mismatch,    // not size-prefixed
    unterminated,     // no entry with record offset 0 before the size word
    record_outside,   // a record's 80 bytes pass the size word
    pointer_outside,  // one of a record's ten offset words is not below it
};

// The course object table (0x4F04B0's walk).
CourseObjectTableCheck course_object_table_check_4f04b0(const std::uint8_t* data, std::uint64_t length);

inline constexpr std::uint64_t kMotionDirectorySize = 15360;
inline constexpr std::uint32_t kMotionGroupCount = 960;
inline constexpr std::uint64_t kMotionDataMin = 8;
inline constexpr std::uint64_t kMotionDataMax = 1048576;

// The directory entry of `group` in a 15,360-byte directory of 960 entries
// {name offset, name-list offset, name count, reserved}: the size and group
// bound, the name and its NUL inside the directory, the reserved word 0, the
// name list inside the directory and each listed name's NUL inside it.
bool motion_group_directory_ok(const std::uint8_t* directory, std::uint64_t length, std::uint32_t group);

// A motion group's data: 8 to 1,048,576 bytes, size-prefixed.
bool motion_group_data_ok(const std::uint8_t* data, std::uint64_t length);

}  // namespace velora::platform

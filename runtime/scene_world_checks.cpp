#include "runtime/scene_world_checks.h"

#include <cstring>

#include "bridge/bytes.h"

namespace velora::platform {
namespace {

using driving::Bytes;

// Whether a NUL byte stands at `offset` or after it within `length` bytes.
bool nul_follows(const std::uint8_t* data, std::uint64_t length, std::uint64_t offset) {
    if (offset >= length) return false;
    return std::memchr(data + offset, 0, length - offset) != nullptr;
}

}  // namespace

bool size_prefixed_file_ok(const std::uint8_t* data, std::uint64_t length) {
    if (data == nullptr || length <= 4) return false;
    return Bytes::load32(data) == length - 4;
}

CourseObjectTableCheck course_object_table_check_4f04b0(const std::uint8_t* data, std::uint64_t length) {
    if (!size_prefixed_file_ok(data, length)) return CourseObjectTableCheck::size_mismatch;
    // Offsets count from byte 4; the size word n is the length of what
    // follows it, so a word read at file byte o <= n lies inside the file.
    const std::uint64_t n = length - 4;
    for (std::uint64_t o = 4;; o += 8) {
        if (o > n) return CourseObjectTableCheck::unterminated;
        const std::uint64_t h = Bytes::load32(data + o);
        if (h == 0) return CourseObjectTableCheck::ok;
        // In 64 bits: an offset near 2^32 must not wrap round to a small end.
        if (h + 80 > n) return CourseObjectTableCheck::record_outside;
        const std::uint8_t* record = data + 4 + h;
        for (std::uint64_t field = 4; field <= 76; field += 8) {
            if (Bytes::load32(record + field) >= n) return CourseObjectTableCheck::pointer_outside;
        }
    }
}

bool motion_group_directory_ok(const std::uint8_t* directory, std::uint64_t length, std::uint32_t group) {
    if (directory == nullptr || length != kMotionDirectorySize || group >= kMotionGroupCount) return false;
    const std::uint8_t* entry = directory + 16 * static_cast<std::uint64_t>(group);
    const std::uint64_t name = Bytes::load32(entry);
    const std::uint64_t list = Bytes::load32(entry + 4);
    const std::uint64_t count = Bytes::load32(entry + 8);
    const std::uint32_t reserved = Bytes::load32(entry + 12);
    if (name > kMotionDirectorySize - 1 || !nul_follows(directory, length, name)) return false;
    if (reserved != 0) return false;
    if (list + 4 * count > kMotionDirectorySize) return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t listed = Bytes::load32(directory + list + 4 * i);
        if (listed > kMotionDirectorySize - 1 || !nul_follows(directory, length, listed)) return false;
    }
    return true;
}

bool motion_group_data_ok(const std::uint8_t* data, std::uint64_t length) {
    if (data == nullptr || length < kMotionDataMin || length > kMotionDataMax) return false;
    return Bytes::load32(data) == length - 4;
}

}  // namespace velora::platform

// The world loaders' checks of installation bytes: the course object table's
// entry and record walk, the size word of the size-prefixed files, and the
// robots' motion-group directory and data. The first byte chooses the check;
// for the directory, bit 7 of it pads or cuts the rest to the directory's
// exact size so the entry checks behind the size check are reached.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "runtime/scene_world_checks.h"

using namespace velora::platform;

namespace {

std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    // A copy of exactly the rest, so reading past it is caught.
    const std::vector<std::uint8_t> rest(data + 1, data + size);
    switch (choice % 3) {
    case 0: {
        const CourseObjectTableCheck result = course_object_table_check_4f04b0(rest.data(), rest.size());
        const bool prefixed = size_prefixed_file_ok(rest.data(), rest.size());
        if ((result == CourseObjectTableCheck::size_mismatch) == prefixed) std::abort();
        break;
    }
    case 1: {
        const bool ok = size_prefixed_file_ok(rest.data(), rest.size());
        if (ok && (rest.size() <= 4 || le32(rest.data()) != rest.size() - 4)) std::abort();
        const bool motion = motion_group_data_ok(rest.data(), rest.size());
        if (motion && (rest.size() < kMotionDataMin || rest.size() > kMotionDataMax || !ok)) std::abort();
        break;
    }
    default: {
        if (rest.size() < 2) return 0;
        const std::uint32_t group = rest[0] | rest[1] << 8;
        std::vector<std::uint8_t> directory(rest.begin() + 2, rest.end());
        if (choice & 0x80) directory.resize(kMotionDirectorySize);
        const bool ok = motion_group_directory_ok(directory.data(), directory.size(), group);
        if (ok && (directory.size() != kMotionDirectorySize || group >= kMotionGroupCount)) std::abort();
        break;
    }
    }
    return 0;
}

// The data packs built from the game executable image that the native
// runtime attaches: the course pack (descriptor table and course records),
// the stage-17 pack and the driving data. Declarations only as far as the
// runtime's attach checks need them; the readers fill them in.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "runtime/category_files.h"

namespace velora::platform {

// The opened "VLC78TBL" descriptor table followed by the course record blob
// (1,820 bytes in a valid pack).
struct CourseAssetPack {
    driving::PcCourseDescriptorPackR078 descriptors;
    std::vector<std::uint8_t> course_blob;
};

// One stage's two tables, indexed by the course's descriptor index.
struct Stage17AssetRecord {
    std::uint32_t token_a = 0;
    std::array<std::uint8_t, 96> table_a{};
    std::uint32_t token_b = 0;
    std::array<std::uint8_t, 350> table_b{};
};

struct Stage17AssetPack {
    std::array<Stage17AssetRecord, 66> records{};
    std::uint32_t payload_crc = 0;
};

// The car parameter arena, selector table and drivetrain tables.
struct DrivingDataPack;

}  // namespace velora::platform

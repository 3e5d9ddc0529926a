// The miles data file's categories as the game sees them: the file's bytes
// mapped at guest 0x5D000000.
#pragma once

#include <cstdint>
#include <vector>

#include "install/category_files.h"

namespace velora::platform {

inline constexpr std::uint32_t kRaceEndMilesBase = 0x5D000000;

// The guest address of category `name`'s records, 0 when it has none. Both
// pass on the category reader's std::out_of_range for a record offset
// outside the file, which the file's open does not check.
std::uint32_t race_end_miles_records(const std::vector<std::uint8_t>& bytes,
                                     const driving::PcRelocCategoryBlobR077& blob, const char* name);
// The count of the category whose records lie at guest `records` ("SETUP"
// asked first), 0 for any other address.
std::uint32_t race_end_miles_count(const std::vector<std::uint8_t>& bytes,
                                   const driving::PcRelocCategoryBlobR077& blob, std::uint32_t records);

}  // namespace velora::platform

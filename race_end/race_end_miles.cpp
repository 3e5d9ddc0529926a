/*
 * Turns a category's host record pointer into a guest address by its offset in the file's bytes,
 * and finds a record count by asking each known name for its address until one matches.
 */
#include "race_end/race_end_miles.h"

namespace velora::platform {

std::uint32_t race_end_miles_records(const std::vector<std::uint8_t>& bytes,
                                     const driving::PcRelocCategoryBlobR077& blob, const char* name) {
    const std::uint8_t* records = driving::runtime_category_records_4f1a90(name, blob);
    if (records == nullptr || records < bytes.data() || records > bytes.data() + bytes.size()) return 0;
    return kRaceEndMilesBase + static_cast<std::uint32_t>(records - bytes.data());
}

std::uint32_t race_end_miles_count(const std::vector<std::uint8_t>& bytes,
                                   const driving::PcRelocCategoryBlobR077& blob, std::uint32_t records) {
    for (const char* name : {"SETUP", "PRICES"}) {
        const std::uint32_t at = race_end_miles_records(bytes, blob, name);
        // The zero test keeps a category without records from matching a `records` of 0.
        if (at != 0 && at == records) return driving::runtime_category_count_4f1ba0(name, blob);
    }
    return 0;
}

}  // namespace velora::platform

/*
 * Looks up a car's column in the selector table and copies that column out of the arena, making
 * every check before the first write so that a refusal changes nothing.
 */
#include "install/driving_data.h"

#include <cstring>

namespace velora::platform {

bool copy_driving_parameter_view(const DrivingDataPack& pack, std::uint32_t table, std::uint32_t car,
                                 std::uint8_t* destination, std::uint64_t destination_size, std::uint32_t* column) {
    if (table >= kDrivingSelectorRows || car >= kDrivingSelectorColumns) return false;
    if (destination == nullptr || destination_size < kDrivingColumnBytes) return false;
    if (pack.arena.size() != kDrivingArenaBytes) return false;
    // Selectors are stored row by row: table 2, car 3 reads entry 2 x 15 + 3 = 33.
    const std::uint32_t selected = pack.selectors[table * kDrivingSelectorColumns + car];
    if (selected >= kDrivingArenaColumns) return false;
    // Column 18 ends exactly at the arena's end: 4 x 18 + 9,808 = 9,880.
    std::memcpy(destination, pack.arena.data() + 4u * selected, kDrivingColumnBytes);
    if (column) *column = selected;
    return true;
}

}  // namespace velora::platform

// The driving data as the native game holds it: the car parameter arena of
// the executable, the player-car selector table and three drivetrain
// tables, and the one view its users take of it, a car's parameter column.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace velora::platform {

inline constexpr std::uint32_t kDrivingArenaRows = 130;
inline constexpr std::uint32_t kDrivingArenaColumns = 19;
inline constexpr std::uint32_t kDrivingArenaBytes = 9880;   // 130 rows of 19 four-byte values
inline constexpr std::uint32_t kDrivingColumnStride = 76;   // one row
inline constexpr std::uint32_t kDrivingColumnBytes = 9808; // 129 strides and one value
inline constexpr std::uint32_t kDrivingSelectorRows = 4;
inline constexpr std::uint32_t kDrivingSelectorColumns = 15;

// Filled only by a parse that passed every check; a moved-from pack has an
// empty arena, so every view taken of it is refused.
struct DrivingDataPack {
    std::vector<std::uint8_t> arena;                 // 9,880 bytes when valid
    std::array<std::uint32_t, 60> selectors{};       // 4 rows of 15, each a column 0..18
    std::vector<std::uint8_t> drivetrain_a;          // 648 bytes
    std::vector<std::uint8_t> drivetrain_b;          // 648 bytes
    std::vector<std::uint8_t> drivetrain_c;          // 1,024 bytes
    std::array<std::uint8_t, 32> source_digest{};
    std::uint32_t source_word = 0;                   // header word 96
};

// Copies the parameter column that selector row `table` names for player car
// `car`: 9,808 bytes, value k at byte 76k. False, with `destination` left
// untouched, for a table above 3, a car above 14, a destination missing or
// shorter than 9,808 bytes, an arena of another size or a selector of 19 or
// more. `column`, when given, receives the column copied.
bool copy_driving_parameter_view(const DrivingDataPack& pack, std::uint32_t table, std::uint32_t car,
                                 std::uint8_t* destination, std::uint64_t destination_size,
                                 std::uint32_t* column = nullptr);

}  // namespace velora::platform

// The words course loading keeps beside the game-mode and start-mode states:
// the course loads' own bookkeeping (matrix area, reader path and counters,
// what the last load left) and the start mode's goal-course words.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace velora::platform {

// Held at the end of the game-mode state (NativeGameModeState::loading).
struct NativeCourseLoadWords {
    // Two matrices: the course loads' matrix stack (depth limit 2) runs over
    // it, the first slot holding the identity.
    static constexpr std::size_t kMatrixAreaSize = 128;
    std::array<std::uint8_t, kMatrixAreaSize> matrix_area{};
    // The last path the course file reader was asked for, and its calls.
    std::string last_path;
    std::uint32_t reads = 0;
    // What the last load left: the provider's bytes read and loaded flag,
    // the level of its bridge, and the placement byte (1 when the course is
    // loaded and its first stage's placement matrix is not all zero).
    std::uint64_t bytes_read = 0;
    std::uint32_t level = 0;
    std::uint8_t provider_flag = 0;
    std::uint8_t placement = 0;
    // Courses that loaded with a placement (the request and mode courses)
    // or by goal code.
    std::uint32_t loaded_courses = 0;
    // The load-by-number state word (0x44DA00's; 1 after a load with flag 0).
    std::uint32_t load_state = 0;
};

// Held at the end of the start-mode state (NativeStartModeState::goal). The
// goal course code itself is the game's word at 0x656234 (g_656234).
struct NativeGoalCourseWords {
    // The course level of the goal course: above 2 once it is loaded.
    std::uint32_t status = 0;
    // The two goal words beside the status word: goal mode (non-zero: the
    // course request picks the goal record) and the goal record id.
    std::uint32_t goal_mode = 0;
    std::uint32_t goal_record = 0;
    // The course request list's index (0 to 15; 16 or more loads nothing).
    std::uint32_t request_index = 0;
};

}  // namespace velora::platform

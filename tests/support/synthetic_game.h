// The complete synthetic game of the end-to-end runs: an installation with
// everything the game data loading and the title read (the frontend's texts,
// both menu sound banks and course 1 among them), made up, and the image
// cache this program would have written; a run over it reaches the title.
// The end-to-end tests build it with this, and the program
// vlr_synthetic_install writes the same into folders named on its command
// line, so that any such run can be repeated by hand:
//
//   vlr_synthetic_install DATA HOME
//   SDL_VIDEODRIVER=dummy VeloraMac --data=DATA --home=HOME
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velora::test_support {

// The file of course 1, which the title's enter loads.
inline constexpr const char* kCourseOnePath = "Scripts/bin/csc_data_2.bin";
// The miles file mode 32's first entry loads: a SETUP record of 17 words
// (word i is 100 + i) and PRICES records {3, 333}, {206, 9999}.
inline constexpr const char* kMilesPath = "Scripts/bin/VeloraMiles.bin";
std::vector<std::uint8_t> synthetic_miles_file();

// The race start's extra model bank of a plain race (asset 299 of group
// 9), which no asset table row names: the image's bank path table entry
// 299 points to this path, a raw (uncompressed) bank of one cube.
inline constexpr std::uint32_t kStartBank = 299;
inline constexpr const char* kStartBankPath = "Stage/obj_start_bank_pmt.bin";

// Course 1's object table (its descriptor's field +52), compressed: the
// race start checks its size word and the race area's loader, which takes
// the size word off only a compressed file, relocates the entries after it.
inline constexpr const char* kCourseOneObjectTablePath = "Stage/BEAC/obj_table_BEAC.sz";
// Course 1's stage number, the first word of its descriptor.
inline constexpr std::uint32_t kCourseOneStageNumber = 1;

// Course 1's collision (its world file 0): one straight flat road of
// kSyntheticRoadRuns runs, three 4-unit quads across (x -6..6), from
// z = kSyntheticRoadStartZ toward -z, so the player car's start point
// (0, 0, -16) lies on it with room to drive ahead.
inline constexpr float kSyntheticRoadStartZ = 40.0f;
inline constexpr int kSyntheticRoadRuns = 100;
struct BuiltCourseLane;
BuiltCourseLane synthetic_race_road();

// Writes the installation into `data` and the image cache into `home` (the
// folder --home= names, which is the run's cache folder); both are created
// when missing. Throws std::runtime_error with the failed step.
void write_synthetic_game(const std::string& data, const std::string& home);

}  // namespace velora::test_support

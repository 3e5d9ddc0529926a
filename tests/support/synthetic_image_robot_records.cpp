// What the robot display record's initialiser reads of the image's code: its
// case bytes for characters 5 to 19, as the supported build holds them.
#include "support/synthetic_image.h"

namespace {

void place_robot_record_cases(velora::test_support::SyntheticImage& image) {
    constexpr std::uint32_t kCases = 0x514AAC;
    const std::uint8_t by_character[15] = {0, 0, 0, 0, 0, 0, 1, 1, 2, 3, 4, 5, 1, 1, 0};
    image.put(kCases, by_character, sizeof by_character);
}

const velora::test_support::SyntheticImagePlacer place_robot_records(place_robot_record_cases);

}  // namespace

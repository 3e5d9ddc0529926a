// What the race start's translated routines read of the image: START's state
// dispatch (states 0 to 5, 59, 60 and 64 with bodies of their own, the other
// states below 65 the countdown's), the loading picture's cases by play mode
// (none for play modes 3 to 5) and the 1.0 constant of the continue mode, as
// the supported build holds them.
#include "support/synthetic_image.h"

namespace {

void place_race_start_tables(velora::test_support::SyntheticImage& image) {
    constexpr std::uint32_t kDispatch = 0x49E320, kPictures = 0x499D74;
    for (std::uint32_t s = 0; s <= 64; ++s) image.put8(kDispatch + s, 9);
    for (std::uint8_t s = 0; s <= 5; ++s) image.put8(kDispatch + s, s);
    image.put8(kDispatch + 59, 6);
    image.put8(kDispatch + 60, 7);
    image.put8(kDispatch + 64, 8);
    for (std::uint32_t p = 0; p < 10; ++p) image.put8(kPictures + p, p >= 3 && p <= 5 ? 1 : 0);
    image.putf(0x62806C, 1.0f);
}

const velora::test_support::SyntheticImagePlacer place_race_start(place_race_start_tables);

}  // namespace

// What the arcade scene's translated routines read of the image: the entry
// countdown panel's marker rows (the screen x of each of n positions, 1 to
// 4, in row n), the record board's title table, its rows' slide end
// positions and start heights, and race variant 8's speed factor and lowest
// counting speed. The factor and the speed are the supported build's; the
// positions and titles are made up, laid out as that build lays them.
#include "support/synthetic_image.h"

namespace {

void place_arcade_scene_tables(velora::test_support::SyntheticImage& image) {
    constexpr std::uint32_t kMarkerRows = 0x687E04, kTitles = 0x5C62AC, kEndPositions = 0x5C5210, kStartY = 0x5C68E4;
    for (std::uint32_t n = 1; n <= 4; ++n)
        for (std::uint32_t p = 0; p < n; ++p) image.put32(kMarkerRows + 16 * n + 4 * p, 320 - 50 * (n - 1) + 100 * p);
    // Title of (B, C, kind) at B + 2C + 4 kind.
    for (std::uint32_t t = 0; t < 12; ++t) image.put32(kTitles + 4 * t, t);
    for (std::uint32_t r = 0; r < 5; ++r) {
        image.putf(kEndPositions + 8 * r, 96.0f);
        image.putf(kEndPositions + 8 * r + 4, 120.0f + 48.0f * static_cast<float>(r));
        // Row r starts below the screen, row 0 the lowest (at 0x5C68F4).
        image.putf(kStartY + 4 * r, 480.0f + 48.0f * static_cast<float>(r));
    }
    image.putf(0x5A460C, 216.72f);
    image.putf(0x628244, 10.0f);
}

const velora::test_support::SyntheticImagePlacer place_arcade_scene(place_arcade_scene_tables);

}  // namespace

// What the arcade scene's translated routines read of the image: the entry
// countdown panel's marker rows, the screen x of each of n positions (1 to
// 4) in row n, centred on the 640-wide screen. Made-up positions, laid out
// as the supported build lays its rows.
#include "support/synthetic_image.h"

namespace {

void place_arcade_scene_tables(velora::test_support::SyntheticImage& image) {
    constexpr std::uint32_t kMarkerRows = 0x687E04;
    for (std::uint32_t n = 1; n <= 4; ++n)
        for (std::uint32_t p = 0; p < n; ++p) image.put32(kMarkerRows + 16 * n + 4 * p, 320 - 50 * (n - 1) + 100 * p);
}

const velora::test_support::SyntheticImagePlacer place_arcade_scene(place_arcade_scene_tables);

}  // namespace

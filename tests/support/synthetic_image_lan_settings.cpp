// The LAN race settings screen's and the player menu's image constants.
#include "support/lan_settings_constants.h"
#include "support/synthetic_image.h"

namespace {

void place_lan_settings(velora::test_support::SyntheticImage& image) {
    velora::test_support::lan_settings_constants([&](std::uint32_t a, std::uint32_t v) { image.put32(a, v); });
}

const velora::test_support::SyntheticImagePlacer place_settings(place_lan_settings);

}  // namespace

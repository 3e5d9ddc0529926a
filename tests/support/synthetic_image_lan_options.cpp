// The LAN race options screen's image constants.
#include "support/lan_options_constants.h"
#include "support/synthetic_image.h"

namespace {

void place_lan_options(velora::test_support::SyntheticImage& image) {
    velora::test_support::lan_options_constants([&](std::uint32_t a, std::uint32_t v) { image.put32(a, v); });
}

const velora::test_support::SyntheticImagePlacer place_options(place_lan_options);

}  // namespace

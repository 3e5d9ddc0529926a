// What the network widgets read of the image: the game's 1.0 that motion
// steps scale by, and the word space of the scrolling draw.
#include "support/synthetic_image.h"

namespace {

void place_lan_widgets(velora::test_support::SyntheticImage& image) {
    image.putf(0x62806C, 1.0f);
    image.put8(0x62646C, ' ');
}

const velora::test_support::SyntheticImagePlacer place_widgets(place_lan_widgets);

}  // namespace

// The frontend window's constant of every default synthetic image: the
// message's left inset at 0x628074 (the window copies it at installation),
// given the message's own left offset, 14.0.
#include "tests/support/synthetic_image.h"

namespace velora::test_support {

namespace {

void place_window_inset(SyntheticImage& image) { image.putf(0x628074, 14.0f); }

const SyntheticImagePlacer place_window(place_window_inset);

}  // namespace

}  // namespace velora::test_support

// The destroy slots of race event kinds 2 and 22 in every default synthetic
// image: slot 0 of vtables 0x5E6144 and 0x5E58DC holds a free code address
// (one no translation set lists), so the bulk set's installation binding
// enters its two image-bound routines there.
#include "tests/support/synthetic_image.h"

namespace velora::test_support {

namespace {

void place_destroy_slots(SyntheticImage& image) {
    image.put32(0x5E6144, kSyntheticKind2Destroy);
    image.put32(0x5E58DC, kSyntheticKind22Destroy);
}

const SyntheticImagePlacer place_slots(place_destroy_slots);

}  // namespace

}  // namespace velora::test_support

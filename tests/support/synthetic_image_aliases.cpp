// The destroy slots of race event kinds 2 and 22 and the network list
// screen's display slot in every default synthetic image: slot 0 of vtables
// 0x5E6144 and 0x5E58DC and slot 3 of 0x5CDD84 hold a free code address
// (one no translation set lists), so the bulk set's installation binding
// enters its three image-bound routines there.
#include "tests/support/synthetic_image.h"

namespace velora::test_support {

namespace {

void place_destroy_slots(SyntheticImage& image) {
    image.put32(0x5E6144, kSyntheticKind2Destroy);
    image.put32(0x5E58DC, kSyntheticKind22Destroy);
    image.put32(0x5CDD84 + 4 * 3, kSyntheticNetListDisplay);
}

const SyntheticImagePlacer place_slots(place_destroy_slots);

}  // namespace

}  // namespace velora::test_support

// What the session search reads of the image for its reply list: the
// list class's slot 1 (its read), at a code address of its own, which the
// network set enters as an image-bound routine.
#include "support/synthetic_image.h"

namespace {

void place_session_list_class(velora::test_support::SyntheticImage& image) {
    image.put32(0x627FB8 + 4, velora::test_support::kSyntheticSessionListRead);
}

const velora::test_support::SyntheticImagePlacer place_session_list(place_session_list_class);

}  // namespace

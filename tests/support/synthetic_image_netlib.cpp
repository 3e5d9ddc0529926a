// What the network library's start-up reads of the image in every default
// synthetic image: the socket object's vtable with the slots the set
// translates (the ones only the image places at free code addresses), the
// lookup task's deleting destructor and work, and 2^32, the hash maps' correction of an unsigned bucket
// count (their bounds are placed with the other users of those words).
#include "tests/support/synthetic_image.h"

namespace velora::test_support {

namespace {

void place_netlib(SyntheticImage& image) {
    image.put32(0x5ECE90, kSyntheticTaskDelete);
    image.put32(0x5ECE90 + 4, kSyntheticLookupWork);
    image.put32(0x60A2F8, kSyntheticSocketDelete);
    image.put32(0x60A2F8 + 16, kSyntheticSocketSend);
    image.put32(0x60A2F8 + 20, kSyntheticSocketReceive);
    image.put32(0x60A2F8 + 4, 0x565400);
    image.put32(0x60A2F8 + 12, 0x5655E0);
    image.put32(0x60A2F8 + 24, 0x565590);
    image.put32(0x60A2F8 + 28, 0x5655A0);
    image.put32(0x628070, 0x4F800000);  // 4294967296.0f
}

const SyntheticImagePlacer place(place_netlib);

}  // namespace

}  // namespace velora::test_support

// What LAN play reads of the image for the query object: its class's reset
// and per-frame slots, as the game's data holds them.
#include "support/synthetic_image.h"

namespace {

void place_lan_query_class(velora::test_support::SyntheticImage& image) {
    image.put32(0x627E18 + 4, 0x433B80);
    image.put32(0x627E18 + 8, 0x434000);
}

const velora::test_support::SyntheticImagePlacer place_lan_query(place_lan_query_class);

}  // namespace

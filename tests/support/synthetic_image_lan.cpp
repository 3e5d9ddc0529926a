// What LAN play reads of the image: the packet writers' class table, whose
// first entry is the stream class's plain write.
#include "support/synthetic_image.h"

namespace {

void place_writer_table(velora::test_support::SyntheticImage& image) { image.put32(0x627C48, 0x491900); }

const velora::test_support::SyntheticImagePlacer place_lan(place_writer_table);

}  // namespace

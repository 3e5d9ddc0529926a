// The slider frame tables of every default synthetic image: the two tables
// the slider refresh copies at installation (0x5CC048, 11 entries, and
// 0x5CC118, 10 entries), each entry {animation, first frame, last frame}.
// Entry i shows scene i of bank 0x2B (tables A) or scene 16 + i (table B),
// frames 2i to 2i + 1.
#include "tests/support/synthetic_image.h"

namespace velora::test_support {

namespace {

void place_table(SyntheticImage& image, std::uint32_t address, std::uint32_t entries, std::uint32_t first_scene) {
    for (std::uint32_t i = 0; i < entries; ++i) {
        image.put32(address + 12 * i, 0x2B0000 + first_scene + i);
        image.put32(address + 12 * i + 4, 2 * i);
        image.put32(address + 12 * i + 8, 2 * i + 1);
    }
}

void place_slider_tables(SyntheticImage& image) {
    place_table(image, 0x5CC048, 11, 0);
    place_table(image, 0x5CC118, 10, 16);
}

const SyntheticImagePlacer place_slider(place_slider_tables);

}  // namespace

}  // namespace velora::test_support

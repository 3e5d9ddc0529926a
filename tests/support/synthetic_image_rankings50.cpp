// The ranking list board's tables in every default synthetic image: the
// eight course carousels (12-byte entries {scene, first frame, last frame}:
// 0-10, then holds at 10, 40, 70, ... with the moves between them, ending
// with the last hold and a move back by 30 frames) and the eleven filter
// titles at 0x5CD6E0 (scene 0x4400DE, frame a + 2).
#include "tests/support/synthetic_image.h"

namespace velora::test_support {

namespace {

void place_course_table(SyntheticImage& image, std::uint32_t address, std::uint32_t scene, std::uint32_t entries) {
    for (std::uint32_t e = 0; e < entries; ++e) {
        std::uint32_t first = 0;
        std::uint32_t last = 10;
        if (e == entries - 1) {
            first = 10 + 30 * ((e - 1) / 2);  // the last hold
            last = first - 30;
        } else if (e % 2 == 1) {
            first = last = 10 + 30 * (e / 2);
        } else if (e > 0) {
            first = 10 + 30 * (e / 2 - 1);
            last = first + 30;
        }
        image.put32(address + 12 * e, scene);
        image.put32(address + 12 * e + 4, first);
        image.put32(address + 12 * e + 8, last);
    }
}

void place_rankings50_tables(SyntheticImage& image) {
    place_course_table(image, 0x5CD490, 0x44007D, 13);
    place_course_table(image, 0x5CD530, 0x44007E, 13);
    place_course_table(image, 0x5CD5D0, 0x440079, 11);
    place_course_table(image, 0x5CD658, 0x44007A, 11);
    place_course_table(image, 0x5CCC70, 0x44007F, 43);
    place_course_table(image, 0x5CD080, 0x440080, 43);
    place_course_table(image, 0x5CCE78, 0x4400A0, 43);
    place_course_table(image, 0x5CD288, 0x44009F, 43);
    for (std::uint32_t a = 0; a < 11; ++a) {
        image.put32(0x5CD6E0 + 12 * a, 0x4400DE);
        image.put32(0x5CD6E0 + 12 * a + 4, a + 2);
        image.put32(0x5CD6E0 + 12 * a + 8, a + 2);
    }
}

const SyntheticImagePlacer place_rankings50(place_rankings50_tables);

}  // namespace

}  // namespace velora::test_support

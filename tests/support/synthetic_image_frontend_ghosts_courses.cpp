// The ghost and course boards' tables in every default synthetic image: the
// ghost board's next screens {38, 39} at 0x690E80 and the thirteen entries
// of each of the four course carousels (0x5CA3C8, 0x5CA468, 0x5CA508,
// 0x5CA5A8), one scene each with the frames 0-10, 10-10, 10-40, 40-40, ...,
// 160-160, 160-130. The carousels are copied 25 entries long; what follows
// a table's thirteen entries stays as the image holds it.
#include "tests/support/synthetic_image.h"

namespace velora::test_support {

namespace {

constexpr std::uint32_t kCourseFrames[13][2] = {{0, 10},    {10, 10},   {10, 40},   {40, 40},  {40, 70},
                                                {70, 70},   {70, 100},  {100, 100}, {100, 130}, {130, 130},
                                                {130, 160}, {160, 160}, {160, 130}};

void place_course_table(SyntheticImage& image, std::uint32_t address, std::uint32_t scene) {
    for (std::uint32_t i = 0; i < 13; ++i) {
        image.put32(address + 12 * i, scene);
        image.put32(address + 12 * i + 4, kCourseFrames[i][0]);
        image.put32(address + 12 * i + 8, kCourseFrames[i][1]);
    }
}

void place_ghosts_courses_tables(SyntheticImage& image) {
    image.put32(0x690E80, 38);
    image.put32(0x690E84, 39);
    place_course_table(image, 0x5CA3C8, 0x44002C);
    place_course_table(image, 0x5CA468, 0x44009E);
    place_course_table(image, 0x5CA508, 0x440032);
    place_course_table(image, 0x5CA5A8, 0x44009D);
}

const SyntheticImagePlacer place_ghosts_courses(place_ghosts_courses_tables);

}  // namespace

}  // namespace velora::test_support

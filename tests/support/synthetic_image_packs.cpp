/*
 * Copies the pack writers' default plans into a synthetic image as tables linked by address. A
 * static placer registers the pack tables, while the event tables are filled only on a direct
 * call. That call replaces every byte of its three tables, including rows that other placers put
 * there.
 */
#include "tests/support/synthetic_image_packs.h"


#include "install/exe_packs.h"
#include "tests/support/pack_writers_exe.h"

namespace velora::test_support {

using namespace velora::platform;

void place_exe_pack_tables(SyntheticImage& image) {
    const std::vector<Stage17RecordPlan> stage17 = default_stage17_records();
    for (std::uint32_t i = 0; i < 66; ++i) {
        const std::uint32_t d = kTestDescriptorBase + 152 * i;
        image.put32(kCourseDescriptorTable + 4 * i, d);
        // 38 words of 4 bytes fill the 152-byte stride, so descriptors lie back to back; bytes 104
        // and 108 are k = 26 and 27.
        for (std::uint32_t k = 0; k < 38; ++k) image.put32(d + 4 * k, test_descriptor_word(i, k));
        image.put(stage17[i].token_a, stage17[i].table_a.data(), 96);
        image.put(stage17[i].token_b, stage17[i].table_b.data(), 350);
    }
    for (std::uint32_t j = 0; j < 77; ++j) image.put32(kCourseWordsAddress + 4 * j, test_course_word(j));

    const DrivingPlan driving = default_driving_plan();
    image.put(kDrivingArenaAddress, driving.arena.data(), static_cast<std::uint32_t>(driving.arena.size()));
    for (std::uint32_t i = 0; i < 60; ++i) image.put32(kDrivingSelectorAddress + 4 * i, driving.selectors[i]);
    image.put(kDrivetrainAAddress, driving.drivetrain_a.data(), 648);
    image.put(kDrivetrainBAddress, driving.drivetrain_b.data(), 648);
    image.put(kDrivetrainCAddress, driving.drivetrain_c.data(), 1024);
}

namespace {
const SyntheticImagePlacer place_pack_tables(place_exe_pack_tables);
}  // namespace

void place_event_tables(SyntheticImage& image) {
    const std::uint32_t tables[3][2] = {
        {kEventRecordsAddress, 410 * 24}, {kEventFunctionsAddress, 128 * 20}, {kGameModesAddress, 37 * 16}};
    for (std::uint32_t t = 0; t < 3; ++t) {
        std::uint8_t* to = image.at(tables[t][0], tables[t][1]);
        // The cast keeps the low byte: in table 1, k = 37 gives 260, stored as 4.
        for (std::uint32_t k = 0; k < tables[t][1]; ++k) to[k] = static_cast<std::uint8_t>(k * 7 + t);
    }
}

}  // namespace velora::test_support

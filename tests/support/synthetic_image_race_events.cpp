#include "support/synthetic_image_race_events.h"

#include "effects/native_race_effects.h"
#include "install/exe_packs.h"
#include "race_area/race_area_events.h"
#include "race_area/race_manager_runtime.h"
#include "support/synthetic_image.h"

#include <array>

namespace velora::test_support {

namespace {

using namespace velora::platform;

// A word a task does not have stays 0: the event control skips it.
const std::array<RaceRoutineRecord, 19> kRecords{{
    // The race camera override, which plays the start's and the goal's
    // camera scripts, runs on a record the synthetic image chooses: 28,
    // which the race start arms in slot 1 as it enters, before its cameras
    // start. No suspend range of the scripts or the goal holds slot 1, so a
    // script that suspends the race's tasks still runs to its end.
    {28, 1, "camera override", 0x4866D0, 0x4874A0, 0, 0, 0},
    {50, 359, "race manager", kRaceManagerInit, kRaceManagerControl, kRaceManagerDisplay, 0, kRaceManagerDestroy},
    // The area task's record is the synthetic image's choice: one the race
    // start arms, slot 388, so the course stages are set before the sky's
    // control (slot 391) reads the current stage record.
    {14, 388, "race area", kRaceAreaInit, kRaceAreaControl, kRaceAreaDisplay, 0, kRaceAreaDestroy},
    // The race camera's record is the image's choice too: record 13, which
    // the race start arms in slot 385, the slot whose work is the camera
    // record every view reads.
    {13, 385, "race camera", 0x484EE0, 0x485FE0, 0, 0, 0},
    {20, 391, "sky", kRaceSkyInit, kRaceSkyControl, kRaceSkyDisplay, 0, 0},
    // Which record holds the race frame counter is the image's to say; the
    // synthetic image gives it one the race start arms, in slot 397, which
    // the pause suspends with the other race tasks.
    {27, 397, "frame counter", 0x49ACE0, 0x49ACF0, 0, 0, 0},
    {52, 387, "scene effects", kSceneEffectsInit, kSceneEffectsControl, 0, 0, kSceneEffectsDestroy},
    // The race mode's enter arms the variant's slot by the play-mode word:
    // 8 in slot 404, 9 in slot 402. The variants' runner keeps its
    // addresses to itself.
    {35, 404, "race variant 8", 0x495740, 0x495790, 0, 0, 0x4957A0},
    {33, 402, "race variant 9", 0x4B0400, 0x4B0780, 0, 0, 0x4B07A0},
    // The result screen arms slot 392 with record 80 after a race of
    // preset 2 or 3 and with record 21 after any other. Which display each
    // record holds is the synthetic image's choice: the progress bar on 80,
    // the route map on 21.
    {21, 392, "result route map", 0x4AE750, 0x4AE960, 0, 0, 0x4AED20},
    {80, 392, "result progress bar", 0x4AED50, 0x4AEEC0, 0, 0, 0x4AEEE0},
    // The player's car: the offline vehicle creation arms slot 8 with
    // record 38. Its init builds the car, its control drives it (a pad
    // switch may swap the slot's control word for the PAS one) and the race
    // car display draws it. The synthetic image gives it no destructor: the
    // car's shadow release 0x49F4E0 is answered by two modules (the race
    // end's ending car and the car events), so a close would run the first.
    {38, 8, "player car", 0x4A6ED0, 0x4A8330, 0x49F3E0, 0, 0},
    // The race set-ups of other kinds arm slot 8 alone with records 40 and
    // 41 and queue the car as the offline creation does; the synthetic
    // image gives them record 38's routines.
    {40, 8, "player car (set-up 40)", 0x4A6ED0, 0x4A8330, 0x49F3E0, 0, 0},
    {41, 8, "player car (set-up 41)", 0x4A6ED0, 0x4A8330, 0x49F3E0, 0, 0},
    // The race sound runs in the slot whose state gates its effect queue.
    {23, 383, "race sound", 0x424650, 0x424700, 0, 0, 0x424790},
    // Which records hold the HUD's two publishers and the race clock is the
    // image's to say. The synthetic image gives the gauge publisher the
    // record armed once the race's sprite banks have loaded (slot 389), so
    // its sprites are in place from the countdown on, and the navigation
    // publisher and the race clock two records the race start always arms
    // in the range a pause suspends (slots 362 and 364).
    {15, 389, "gauge publisher", 0x4970F0, 0x498590, 0x4998C0, 0, 0x497210},
    {55, 362, "navigation publisher", 0x4BC9E0, 0x4BCC40, 0x4BEB00, 0, 0x4B8DF0},
    {59, 364, "race clock", 0x4AF420, 0x4AF4A0, 0, 0, 0},
    // The course's models go to the renderer's alpha queue, which only the
    // alpha flush display (0x405830) draws; the image's choice puts it on
    // record 57, which the race start arms in slot 363, drawn in pass 6
    // after the area's pass.
    {57, 363, "alpha flush", 0, 0, 0x405830, 0, 0},
}};

// Car k runs in slot 8 + k on the car work 0x7804B0 + 4,336 k; the scene
// effects run on their work at 0x780280; the race camera's work word
// (slot 385, read by every view through 0x79F574) names its 1,024-byte
// record at 0x79FE10; the sky's 288-byte work (slot 391, read back through
// 0x79F6DC) lies in free guest memory past it.
constexpr std::uint32_t kCarWork = 0x7804B0, kCarWorkBytes = 4336, kSceneEffectsWork = 0x780280,
                        kCameraWork = 0x79FE10, kSkyWork = 0x7A0300;

constexpr std::array<FixedEventWork, 27> make_works() {
    std::array<FixedEventWork, 27> works{};
    works[26] = {391, kSkyWork};
    for (std::uint32_t k = 0; k < 24; ++k) works[k] = {8 + k, kCarWork + kCarWorkBytes * k};
    works[24] = {387, kSceneEffectsWork};
    works[25] = {385, kCameraWork};
    return works;
}
constexpr std::array<FixedEventWork, 27> kWorks = make_works();

// The passes a slot draws in (initial descriptor word 5, bit p for pass
// p). The sky's backdrop draws in pass 3, the pass of environment 0 that
// draws slot 391 alone; which pass the area's course draws in is the
// synthetic image's choice: pass 5, environment 1, with the race's other
// opaque displays.
// The player car's pass is the image's choice too: pass 5, with the
// course, before the alpha flush of pass 6. The HUD publishers (slots 389
// and 362) draw in no pass yet: their sprite scenes (bank 0x2C) are not in
// the synthetic data.
const std::array<EventDisplayMask, 4> kDisplayMasks{{{391, 1u << 3}, {388, 1u << 5}, {363, 1u << 6}, {8, 1u << 5}}};

constexpr std::uint32_t kDescriptorBytes = 24, kRecordBytes = 20;

// The player car's wall contact reads eight 64-byte material command
// blocks through the word table at 0x5E0EE0; the synthetic image gives
// them zeroed blocks in free image memory.
constexpr std::uint32_t kMaterialWords = 0x5E0EE0, kMaterialBlocks = 0x603000, kMaterialBlockBytes = 64;

void place_race_event_rows(SyntheticImage& image) {
    for (const RaceRoutineRecord& r : kRecords) {
        const std::uint32_t at = kEventFunctionsAddress + kRecordBytes * r.record;
        const std::uint32_t words[5] = {r.init, r.control, r.display, r.shadow, r.destructor};
        for (std::uint32_t w = 0; w < 5; ++w) image.put32(at + 4 * w, words[w]);
    }
    for (const FixedEventWork& w : kWorks) image.put32(kEventRecordsAddress + kDescriptorBytes * w.slot + 4, w.work);
    for (const EventDisplayMask& d : kDisplayMasks)
        image.put32(kEventRecordsAddress + kDescriptorBytes * d.slot + 20, d.mask);
    for (std::uint32_t k = 0; k < 8; ++k) image.put32(kMaterialWords + 4 * k, kMaterialBlocks + kMaterialBlockBytes * k);
}

const SyntheticImagePlacer place_rows(place_race_event_rows);

}  // namespace

std::span<const RaceRoutineRecord> synthetic_race_routine_records() { return kRecords; }

std::span<const FixedEventWork> synthetic_fixed_event_works() { return kWorks; }

std::span<const EventDisplayMask> synthetic_event_display_masks() { return kDisplayMasks; }

}  // namespace velora::test_support

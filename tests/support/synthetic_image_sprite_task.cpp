// Which routine record holds the sprite animations, and that their slot is
// one the event control opens at start-up, is the synthetic image's choice:
// record 96, which nothing else arms, on a resident slot whose display runs
// in pass 8, before the frame's 2D flush, so the animations the race end
// creates (the result screen's) tick and draw.
#include "support/synthetic_image_sprite_task.h"

#include "install/exe_packs.h"
#include "support/synthetic_image.h"

namespace velora::test_support {

namespace {

void place_sprite_task(SyntheticImage& image) {
    const std::uint32_t slot = platform::kEventRecordsAddress + 24 * kSpriteTaskSlot;
    const std::uint32_t descriptor[6] = {kSpriteTaskSlot, 0, 0, 1, kSpriteTaskRecord, kSpriteTaskPasses};
    for (std::uint32_t w = 0; w < 6; ++w) image.put32(slot + 4 * w, descriptor[w]);
    const std::uint32_t record = platform::kEventFunctionsAddress + 20 * kSpriteTaskRecord;
    const std::uint32_t routines[5] = {kSpriteTaskRoutines[0], kSpriteTaskRoutines[1], kSpriteTaskRoutines[2], 0, 0};
    for (std::uint32_t w = 0; w < 5; ++w) image.put32(record + 4 * w, routines[w]);
}

const SyntheticImagePlacer place_task(place_sprite_task);

}  // namespace

}  // namespace velora::test_support

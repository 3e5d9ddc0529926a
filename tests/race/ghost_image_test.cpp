// What the ghost cars take from the installed image: routine records 87 and
// 88 for their event slots, and the car model records lent to a map.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "bridge/pc_race_memory.h"
#include "race/race_ghosts.h"
#include "runtime/event_control.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora::platform;
using velora::test_support::SyntheticImage;

// Builds a synthetic image, installs it, and checks that the ghost car slots and the car model
// table are read from it. The image must be filled before it is installed, since its identity is
// computed from the finished bytes.
TEST(GhostImage, CarSlotsAndModelTablesComeFromTheInstalledImage) {
    SyntheticImage image;
    const std::uint32_t recorded[5] = {0x4AD1F0, 0x4AD300, 0x4AD400, 0, 0x4AD600};
    const std::uint32_t ghost[5] = {0x4ACFE0, 0x4AD000, 0x4AE5F0, 0x4AE600, 0x4AD100};
    for (std::uint32_t i = 0; i < 5; ++i) {
        // Each routine record is 20 bytes, five words in the order init, control, display, shadow,
        // destructor.
        image.put32(0x59BE78 + 20 * 87 + 4 * i, recorded[i]);
        image.put32(0x59BE78 + 20 * 88 + 4 * i, ghost[i]);
    }
    image.putf(0x650500 + 68 * 29 + 8, 0.35f);
    std::string error;
    ASSERT_TRUE(velora::test_support::install_synthetic_image(
        image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
        << error;

    velora::driving::PcEventSlot slot;
    slot.init = ghost[0], slot.control = ghost[1], slot.display = ghost[2], slot.shadow = ghost[3],
    slot.destructor = ghost[4];
    EXPECT_TRUE(native_ghost_car_slot(slot));
    slot.init = recorded[0], slot.control = recorded[1], slot.display = recorded[2], slot.shadow = recorded[3],
    slot.destructor = recorded[4];
    EXPECT_TRUE(native_ghost_car_slot(slot));
    // One display word from the other record is enough to refuse the slot; all five must come from
    // the same record.
    slot.display = ghost[2];
    EXPECT_FALSE(native_ghost_car_slot(slot));

    PcRaceMemory memory;
    ghost_map_car_tables(memory);
    EXPECT_EQ(memory.f32(0x650500 + 68 * 29 + 8), 0.35f);
    // Row 29 is the last one lent, so the byte after its 68 is unmapped.
    EXPECT_THROW(memory.u8(0x650500 + 68 * 30), PcRaceUnmapped);
    EXPECT_THROW(memory.put32(0x650500, 1), std::logic_error);  // read-only
}

}  // namespace

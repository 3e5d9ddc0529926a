/*
 * Copies the car's current pose and motion words over their saved places, so later changes to the
 * current ones leave the saved values as they were.
 */
#include "race_core/pas_save.h"

namespace velora::platform {

void pas_save_4755c0(PcRaceMemory& m, std::uint32_t car) {
    for (std::uint32_t i = 0; i < 3; ++i) m.put32(car + 364 + 4 * i, m.u32(car + 20 + 4 * i));
    // The control step 0x4A8330 subtracts this saved speed from +452.
    m.put32(car + 376, m.u32(car + 452));
    for (std::uint32_t i = 0; i < 3; ++i) m.put16(car + 380 + 2 * i, m.u16(car + 44 + 2 * i));
    for (std::uint32_t i = 0; i < 4; ++i) m.put32(car + 388 + 4 * i, m.u32(car + 92 + 4 * i));
    for (std::uint32_t i = 0; i < 3; ++i) m.put32(car + 4160 + 4 * i, m.u32(car + 728 + 4 * i));
    for (std::uint32_t i = 0; i < 3; ++i) m.put32(car + 4148 + 4 * i, m.u32(car + 740 + 4 * i));
    m.put16(car + 3118, m.u16(car + 3116));
}

}  // namespace velora::platform

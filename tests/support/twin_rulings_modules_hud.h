// The differences the modules family keeps between the navigation
// display's native HUD elements and the bulk set's bodies of the same game
// routines, compared as draw lists: each a predicate over the laid race
// with its reason, read by the HUD twin tables (tests/hud/) and by the
// modules differential target (fuzz/twins/modules/twins_modules_hud.h), so that both pass
// exactly the races named here.
#pragma once

#include <cmath>
#include <cstdint>

#include "bridge/pc_race_memory.h"

namespace velora::test_support::modules_hud_rulings {

// 0x4BB300 (the LAN racers' markers and name tags) over a racer the
// markers place (slots 9 to 31 running, car kind 5, order flag clear,
// within 50 route steps of the player) whose world position (the matrix
// row at +0xB0 + 48) holds a value that is not finite (a peer's race state
// carries raw float bits), so that its placed depth and screen position are
// no numbers: both twins take the game's unordered branches (the marker
// sprite at full alpha, no name tag) and its conversions, so the draw
// lists are compared as any other; what is kept is the refusal alone: such
// a race may stop only where any race does, at a tag of a race record past
// the six name colours, and at no other fault. Holds when such a racer is
// in the race.
inline bool racer_placed_off_the_numbers(const platform::PcRaceMemory& m) {
    const std::uint32_t player = m.u32(0x799D18);
    const std::int32_t at = m.u16(player + 0x260);
    for (std::uint32_t slot = 9; slot <= 31; ++slot) {
        if (m.find(0x79FB48 + slot, 1) == nullptr || m.find(0x799B38 + 60 * slot, 4) == nullptr) continue;
        const std::uint32_t car = m.u32(0x799B38 + 60 * slot);
        if ((m.u8(0x79FB48 + slot) & 3) != 2 || m.find(car, 0x1058) == nullptr) continue;
        if (m.u32(car + 0x324) != 5 || (m.u8(car + 8) & 1) != 0) continue;
        const std::int32_t gap = static_cast<std::int32_t>(m.u16(car + 0x260)) - at;
        if (gap < -50 || gap > 50) continue;
        for (std::uint32_t k = 0; k < 3; ++k)
            if (!std::isfinite(m.f32(car + 0xB0 + 48 + 4 * k))) return true;
    }
    return false;
}

}  // namespace velora::test_support::modules_hud_rulings

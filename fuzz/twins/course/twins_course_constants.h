// The game image's constants the course queries read, at the game's values,
// laid by each course rig over its own memory.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bridge/pc_race_memory.h"

namespace twins_course_constants {

// The ground queries': the grid's half width, the corner tolerances and
// the height of no road (the native ground query holds it as a constant).
inline void put_ground(velora::platform::PcRaceMemory& m) {
    m.putf(0x599420, 3072.0f);
    m.putf(0x599424, 1.01f);
    m.putf(0x599428, -0.01f);
    m.putf(0x59942C, 1.001f);
    m.putf(0x599430, -0.001f);
    m.putf(0x599434, 1e-5f);
    m.putf(0x59943C, 3.4028235e38f);
    m.put32(0x599440, 0xBDCCCCCDu);
}

// The spline mode's surface patch's.
inline void put_patch(velora::platform::PcRaceMemory& m) {
    m.putf(0x6280A0, 10000.0f);
    m.putf(0x6280B0, 2.0f);
    m.putf(0x628110, 60.2f);
    m.putf(0x62825C, -1.5707964f);
    m.putf(0x628260, 1.5707964f);
    m.putf(0x6282A4, 3.0f);
}

}  // namespace twins_course_constants

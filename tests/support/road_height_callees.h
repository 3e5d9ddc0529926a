// The game's small vector routines that the road height asks outside a
// translation set, answered on guest memory in single precision as the
// game's: 0x40EF70 subtracts the second vector from the first in place,
// 0x40EFF0 writes the cross product of the second and third into the
// first (both return the first), 0x449390 gives |x| in ST(0).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "bridge/translated_bridge.h"

namespace velora::test_support {

inline std::uint32_t answer_vector_subtract(platform::PcRaceMemory& m, const platform::PcRaceCall& c) {
    for (std::uint32_t i = 0; i < 12; i += 4) m.putf(c.args[0] + i, m.f32(c.args[0] + i) - m.f32(c.args[1] + i));
    return c.args[0];
}

inline std::uint32_t answer_vector_cross(platform::PcRaceMemory& m, const platform::PcRaceCall& c) {
    const auto at = [&m](std::uint32_t v, std::uint32_t i) { return m.f32(v + 4 * i); };
    const std::uint32_t a = c.args[1], b = c.args[2];
    const float x = at(a, 1) * at(b, 2) - at(a, 2) * at(b, 1);
    const float y = at(a, 2) * at(b, 0) - at(a, 0) * at(b, 2);
    const float z = at(a, 0) * at(b, 1) - at(a, 1) * at(b, 0);
    m.putf(c.args[0], x), m.putf(c.args[0] + 4, y), m.putf(c.args[0] + 8, z);
    return c.args[0];
}

inline std::uint32_t answer_abs(const platform::PcRaceCall& c) {
    platform::pc_answer_st0(c, std::fabs(std::bit_cast<float>(c.args[0])));
    return c.eax;
}

}  // namespace velora::test_support

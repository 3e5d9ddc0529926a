// What this folder's sources share of their own: the small helpers they
// would otherwise each repeat. Only the sources of this folder include it.
#pragma once

#include <bit>
#include <cstdint>

#include "bridge/course_probe.h"
#include "bridge/pc_race_memory.h"
#include "bridge/x87.h"

namespace velora::platform::robots_local {

// The bits of a float, as a guest word.
constexpr std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// The three guest floats at `at`, and their store.
inline driving::CourseProbe probe(const PcRaceMemory& m, std::uint32_t at) {
    return {m.f32(at), m.f32(at + 4), m.f32(at + 8)};
}
inline void put(PcRaceMemory& m, std::uint32_t at, const driving::CourseProbe& v) {
    m.putf(at, v.x);
    m.putf(at + 4, v.y);
    m.putf(at + 8, v.z);
}

// ((x^2 + y^2) + z^2)
inline driving::X87 square(const driving::CourseProbe& v) {
    using driving::X87;
    return (X87(v.x) * X87(v.x) + X87(v.y) * X87(v.y)) + X87(v.z) * X87(v.z);
}

}  // namespace velora::platform::robots_local

// What this folder's sources share of their own: the constants and small
// helpers they would otherwise each repeat. Only the sources of this folder
// include it.
#pragma once

#include <cstdint>

#include "bridge/bytes.h"
#include "bridge/pc_race_memory.h"
#include "effects/particles.h"

namespace velora::platform::effects_local {

// 1 / sqrt(2), a single.
inline constexpr float kHalfRoot = 0.70710677f;

// A guest float of a family's memory.
inline float f(particles_detail::P& p, std::uint32_t a) { return p.memory.f32(a); }

// The three guest floats at `a`.
inline driving::CourseProbe load_vec(const PcRaceMemory& m, std::uint32_t a) {
    return {m.f32(a), m.f32(a + 4), m.f32(a + 8)};
}

// A value capped at 1.
inline float min1(float v) { return v > 1.0f ? 1.0f : v; }

// A little-endian word into a host buffer.
inline void put_word(std::uint8_t* p, std::uint32_t v) { driving::Bytes::store32(p, v); }

}  // namespace velora::platform::effects_local

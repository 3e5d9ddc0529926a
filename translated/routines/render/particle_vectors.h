// The particle works' emission vectors: base and spread of the birth
// position, and of the birth velocity, copied word for word.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace particle_work {
inline constexpr u32 kWorks = 0x8A8D18;
inline constexpr u32 kWorkBytes = 132;

// Copies the three words at `base` and at `spread` into the work's fields
// and answers the spread's address.
template <class S>
u32 set_pair(Ctx<S>& k, u32 index, u32 base, u32 spread, u32 base_at, u32 spread_at) {
    const u32 work = kWorks + kWorkBytes * index;
    for (u32 i = 0; i < 12; i += 4) k.w32(work + base_at + i, k.r32(base + i));
    for (u32 i = 0; i < 12; i += 4) k.w32(work + spread_at + i, k.r32(spread + i));
    return work + spread_at;
}
}  // namespace particle_work

// 0x418230: base position (edx) and position spread (ecx) of work eax.
template <class S>
u32 F_418230(Ctx<S>& k, kit::Eax index, kit::Edx base, kit::Ecx spread) {
    return particle_work::set_pair(k, index, base, spread, 0x14, 0x2C);
}

// 0x418270: base velocity (edx) and velocity spread (ecx) of work eax.
template <class S>
u32 F_418270(Ctx<S>& k, kit::Eax index, kit::Edx base, kit::Ecx spread) {
    return particle_work::set_pair(k, index, base, spread, 0x20, 0x38);
}

}  // namespace vlrx86::body

// The scroll-text label's constructor and text comparison.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

// 0x570AC0: the label's constructor gives no field a value (its init does).
template <class S>
u32 F_570ac0(Ctx<S>&, u32 self) {
    return self;
}

// 0x4EDDB0: the label's text against a string, bytes unsigned: -1, 0 or 1.
template <class S>
i32 F_4eddb0(Ctx<S>& k, u32 self, u32 text) {
    for (u32 i = 0;; ++i) {
        const u8 a = k.r8(self + 0x24 + i), b = k.r8(text + i);
        if (a != b) return a < b ? -1 : 1;
        if (a == 0) return 0;
    }
}

}  // namespace vlrx86::body

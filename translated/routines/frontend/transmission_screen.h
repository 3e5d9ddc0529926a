// The transmission select screen's destructor: its two UI resources given
// back, the second one first, then the frontend base.
#pragma once

#include "bridge/translation_kit.h"
#include "translated/routines/lan_screens/net_screen_objects.h"

namespace vlrx86::body {

namespace transmission {
inline constexpr u32 kVtable = 0x5CD8D4, kHandler = 0x590F83;
// The carousel's UI resource and the screen's own.
inline constexpr u32 kCarouselResource = 0x38, kResource = 0x14C;
inline constexpr u32 kRelease = 0x465250, kBaseEnd = 0x48F4D0;
}  // namespace transmission

// 0x4DD1E0: the frame's state word counts down the parts still held, as the
// game's unwinding would read it.
template <class S>
void F_4dd1e0(kit::Ctx<S>& k, u32 self) {
    using namespace transmission;
    netobj::Frame<S> frame(k, kHandler);
    k.w32(self, kVtable);
    frame.state(1);
    k.template method<kRelease>(self + kResource);
    frame.state(0);
    k.template method<kRelease>(self + kCarouselResource);
    frame.state(netobj::kNoState);
    k.template method<kBaseEnd>(self);
}

}  // namespace vlrx86::body

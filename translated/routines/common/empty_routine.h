// The game's empty routine, which only returns: reached as the LAN cars'
// display routine, a label's end, a report sink and a base method. Its
// callers remove what they pushed, so it reads none of it.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

// 0x49A650.
template <class S>
void F_49a650(kit::Ctx<S>&) {}

}  // namespace vlrx86::body

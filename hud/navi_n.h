// The navigation code's view of one call: its services and their map. Only
// the navigation sources of this folder use it.
#pragma once

#include <cstdint>
#include <string_view>

#include "hud/navi_pub.h"

namespace velora::platform {

class N {
public:
    N(NaviPubServices& services, PcRaceMemory& memory) : s(services), m(memory) {}

    void emit(const RaceHudDraw& draw);

    NaviPubServices& s;
    PcRaceMemory& m;
};

// 0x4BA9D0: a row of digit sprites with its left edge at (x, y).
bool navi_digits_4ba9d0_impl(N& n, std::uint32_t style, std::int32_t x, std::int32_t y, std::string_view text,
                             std::uint32_t depth, float alpha);

}  // namespace velora::platform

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
    // Queues a game sound number for the runtime; dropped without a list.
    void sound(std::uint32_t id);
    // The current mission's kind; 0 without a mission record.
    std::uint32_t mission_type();
    // A frontend sprite over its whole scene; -1 with fault 0x428320 when
    // there is no sprite table.
    std::uint32_t sprite_create(std::uint32_t sprite, std::uint32_t group, std::uint32_t mode);

    NaviPubServices& s;
    PcRaceMemory& m;
};

// 0x4BA9D0: a row of digit sprites with its left edge at (x, y).
bool navi_digits_4ba9d0_impl(N& n, std::uint32_t style, std::int32_t x, std::int32_t y, std::string_view text,
                             std::uint32_t depth, float alpha);

// The speedometer cluster of the car whose work record is at `car`.
// 0x4BCF10: the speed read-out and its highlight sprite.
bool speed_4bcf10(N& n, std::uint32_t car);
// 0x4B8F30: the needle; false with the table entry's address as the fault
// for a negative car index.
bool needle_4b8f30(N& n, std::uint32_t car);
// 0x4B9010: the gear read-out; always true.
bool gear_4b9010(N& n, std::uint32_t car);
// 0x4BA070: keeps the warning sprite alive while its condition holds.
void warning_4ba070(N& n, std::uint32_t car);

}  // namespace velora::platform

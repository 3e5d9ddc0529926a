// The navigation code's view of one call: its services and their map. Only
// the navigation sources of this folder use it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "hud/navi_pub.h"

namespace velora::platform {

class N {
public:
    N(NaviPubServices& services, PcRaceMemory& memory) : s(services), m(memory) {}

    void emit(const RaceHudDraw& draw);
    // A text-position record (0x42CC00) of the 16-bit x and y, after the
    // text cursor words take them: 0x956BB8/0x956BBA, then 0x956BB4/0x956BB6.
    void text_position(std::int32_t x, std::int32_t y);
    // Queues a game sound number for the runtime; dropped without a list.
    void sound(std::uint32_t id);
    // The current mission's kind; 0 without a mission record.
    std::uint32_t mission_type();
    // A frontend sprite over its whole scene; -1 with fault 0x428320 when
    // there is no sprite table.
    std::uint32_t sprite_create(std::uint32_t sprite, std::uint32_t group, std::uint32_t mode);
    // 0x47DA80: the guest address of the mission rival's record, or 0.
    std::uint32_t rival_47da80();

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

// 0x4BC9E0 and 0x4BCC40, the bodies behind their wrappers.
bool navi_pub_init_4bc9e0_impl(NaviPubServices& services);
bool navi_pub_control_4bcc40_impl(NaviPubServices& services);
// Fills the participant blocks of the active participants below `end`;
// false when a rank query fails.
bool car_blocks(N& n, std::uint32_t end);

// Sector times, the record banners and the sector list.
// 0x4BA3A0: the sector that just ended against the two reference records.
bool sectors_4ba3a0(N& n);
// 0x4BA2C0: reference slot `slot`'s record of the sector and the
// difference to `time`.
void sector_vs_record_4ba2c0(N& n, std::uint32_t slot, std::uint32_t level, std::uint32_t sector, std::uint32_t time);
// 0x451350: the route word of a stage level, decided on the way where the
// race setup asks for it; false with 0x456D20 when that happens in a LAN race.
bool route_451350(N& n, std::uint32_t level, std::uint32_t& route);
// 0x4BE020 and 0x4BDDB0: the comparison banners while the banner timer runs.
bool banners_4be020(N& n);
bool banner_4bddb0(N& n, std::uint32_t slot, std::uint32_t sprite, std::uint32_t right, std::uint32_t block);
// 0x4B1F40: up to four characters of a holder name, unprintable ones as '-';
// no NUL follows four characters.
void filter_4b1f40(N& n, std::uint8_t* out, std::uint32_t guest);
// 0x4BE150: the list of sector times so far.
bool sector_list_4be150(N& n);

// The stage-number drawer of the stage list: five positions, one number at
// list index `index`.
struct NaviStageNumber {
    N& n;
    std::array<std::int32_t, 5> x;
    std::array<std::int32_t, 5> y;
    bool operator()(std::uint32_t index, std::int32_t number) const;
};

}  // namespace velora::platform

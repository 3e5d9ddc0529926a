// The game image's constants the course queries read, at the game's values,
// laid by each course rig over its own memory.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bridge/pc_race_memory.h"

namespace twins_course_constants {

// The ground queries': the grid's half width, the corner tolerances and
// the height of no road (the native ground query holds it as a constant).
inline void put_ground(velora::platform::PcRaceMemory& m) {
    m.putf(0x599420, 3072.0f);
    m.putf(0x599424, 1.01f);
    m.putf(0x599428, -0.01f);
    m.putf(0x59942C, 1.001f);
    m.putf(0x599430, -0.001f);
    m.putf(0x599434, 1e-5f);
    m.putf(0x59943C, 3.4028235e38f);
    m.put32(0x599440, 0xBDCCCCCDu);
}

// The spline mode's surface patch's.
inline void put_patch(velora::platform::PcRaceMemory& m) {
    m.putf(0x6280A0, 10000.0f);
    m.putf(0x6280B0, 2.0f);
    m.putf(0x628110, 60.2f);
    m.putf(0x62825C, -1.5707964f);
    m.putf(0x628260, 1.5707964f);
    m.putf(0x6282A4, 3.0f);
}

}  // namespace twins_course_constants

// States the course target's seeds lay that the seed writer
// (fuzz/fuzz_seeds.cpp) holds no layout for: named inputs of
// twins_course_fuzz.
namespace twins_course_seeds {

using Seed = std::pair<std::string, std::vector<std::uint8_t>>;

inline std::vector<std::uint8_t> from_hex(const char* hex) {
    std::vector<std::uint8_t> v;
    for (const char* p = hex; p[0] != 0 && p[1] != 0; p += 2) {
        const auto nibble = [](char c) { return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10); };
        v.push_back(static_cast<std::uint8_t>(nibble(p[0]) << 4 | nibble(p[1])));
    }
    return v;
}

// A polygon's direction (surface row 0xB3, 0x43D340) over the surface
// rows' world as the seed writer lays it for each row (the tilted quad, its
// neighbours, the lanes' tables), asked of lane 3 (byte 160), for which the
// course loaded no polygon table: the direction is 0.
inline std::vector<Seed> polygon_direction_on_a_lane_not_loaded_seeds() {
    return {{"surface_43D340_lane_not_loaded", from_hex(
        "b30000000000b0400000a03f000098c00000803f000000000000a0400000c84200004843010101010101010101010101"
        "010101010101000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "00000000000000000000000000000000030001000000000000009b44008058c49a99993e9a99193f004c9a4400002040"
        "00d059c400d09b440000404000b059c400bc9b4400008840002057c400389a4400006040004857c4cdcccc3da4707d3f"
        "000000000000000048e17a3fcdcc4c3ecdccccbdec51783fcdcccc3d000000000000803f0000000000cc9b4400004040"
        "00d059c400509d440000604000b059c4003c9d4400009840002057c400b89b4400008040004857c4004c9d4400004040"
        "00d059c400d09e440000604000b059c400bc9e4400009840002057c400389d4400008040004857c400cc9e4400004040"
        "00d059c40050a0440000604000b059c4003ca04400009840002057c400b89e4400008040004857c4004ca04400004040"
        "00d059c400d0a1440000604000b059c400bca14400009840002057c40038a04400008040004857c4")}};
}

}  // namespace twins_course_seeds

// The LAN screens target's seeds laid over one named case of its table: a
// seed's first two bytes pick the case by its index, so each such seed is
// listed here with the name of the case it was made for, and a test holds
// every index against the table's names; a case put in before one of them
// shows there rather than leaving its seed over another case.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velora::test_support {

struct LanScreensNamedSeed {
    const char* seed;
    std::uint32_t routine;
    const char* case_name;
    std::uint16_t index;
};

inline constexpr LanScreensNamedSeed kLanScreensNamedSeeds[] = {
    {"long_notice_under_a_button_byte_past_1", 0x492FB0, "message box drawn over a long notice", 96},
    {"motion_of_two_nans", 0x445E60, "motion at once", 24},
    {"window_summing_past_the_sign_bit", 0x48DDA0, "host list drawn with its window summing past the sign bit", 151},
};

// The index a named seed picks.
inline std::uint16_t lan_screens_seed_case(std::string_view seed) {
    for (const LanScreensNamedSeed& s : kLanScreensNamedSeeds)
        if (seed == s.seed) return s.index;
    throw std::logic_error("no LAN screens seed named " + std::string(seed));
}

}  // namespace velora::test_support

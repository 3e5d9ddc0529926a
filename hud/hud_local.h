// What this folder's sources share of their own: the guest words several
// of them read and the small helpers they would otherwise each repeat.
// Only the sources of this folder include it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

namespace velora::platform::hud_local {

// An empty sprite, slot or record word.
inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// The race's variant, state, preset and frame-step words.
inline constexpr std::uint32_t kVariant = 0x780258, kRaceState = 0x78026C, kPreset = 0x78024C,
                               kFrameStep = 0x780278;
// The colour the sprite layer draws with.
inline constexpr std::uint32_t kColour = 0x7551B4;
// The game's table of HUD sprite words.
inline constexpr std::uint32_t kTable = 0x5C6C00, kTableEnd = 0x5C6C00 + 1216;

// The bits of a float, as a record's parameter, and back.
inline std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
inline float real(std::uint32_t w) { return std::bit_cast<float>(w); }

// A guest address or routine in lower-case hexadecimal, for reports.
inline std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

}  // namespace velora::platform::hud_local

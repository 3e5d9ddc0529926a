// What this folder's sources share of their own: the guest words several
// of them read and the small helpers they would otherwise each repeat.
// Only the sources of this folder include it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bridge/pc_race_memory.h"
#include "race_end/arcade_menus.h"
#include "race_end/race_end_runner.h"

namespace velora::platform::race_end_local {

// Guest words read by more than one of the folder's sources.
inline constexpr std::uint32_t kBanner = 0x84A214;
inline constexpr std::uint32_t kBannerA = 0x8449BC;
inline constexpr std::uint32_t kBannerB = 0x8449C0;
inline constexpr std::uint32_t kBusy = 0x8A8CDC;
inline constexpr std::uint32_t kCarPointer = 0x799D18;
inline constexpr std::uint32_t kEmptyRoutine = 0x49A650;
inline constexpr std::uint32_t kEntryFlag = 0x84A210;
inline constexpr std::uint32_t kEventWork = 0x799C28;
inline constexpr std::uint32_t kList = 0x8449C4;
using arcade_menu::kNone;
inline constexpr std::uint32_t kPlaying = 0x8449FC;
inline constexpr std::uint32_t kProfileFlags = 0x7C27D4;
inline constexpr std::uint32_t kRaceOpen = 0x836CE0;
inline constexpr std::uint32_t kRowSprite = 0x8449CC;
inline constexpr std::uint32_t kSelection = 0x78024C;
inline constexpr std::uint32_t kStepSprites = 0x844958;
inline constexpr std::uint32_t kTitlesShown = 0x844958;
inline constexpr std::uint32_t kVariant = 0x780258;
inline constexpr std::uint32_t kVoices = 0x6898D8;
inline constexpr std::uint32_t kWanted = 0x844A00;

// The bits of a float, as a call's argument word.
inline std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// The low byte of a routine's answer, as the game's byte returns leave it.
inline std::uint32_t byte_of(std::uint32_t eax) { return eax & 0xFF; }

// A guest byte, sign-extended.
inline std::int32_t signed_byte(const PcRaceMemory& m, std::uint32_t address) {
    return static_cast<std::int8_t>(m.u8(address));
}

// A guest address or routine in upper-case hexadecimal, for reports.
inline std::string hex(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", v);
    return text;
}

// Asks for race mode `mode` (0x43F8C0).
inline void request_mode(PcRaceContext& race, std::uint32_t mode) { call(race, 0x43F8C0, {mode}); }

// The cursor row of a list event.
inline std::uint32_t cursor(const PcRaceMemory& m, std::uint32_t event) { return m.u8(event + arcade_list::kCursor); }

// Clears the two side sprites' words.
inline void no_side_sprites(PcRaceMemory& m) {
    m.put32(0x8449BC, kNone);
    m.put32(0x8449C0, kNone);
}

// The number of entries of the race's entry list (0x456D60).
inline std::uint32_t entry_count(PcRaceContext& race) { return call(race, 0x456D60, {}) & 0xFF; }

}  // namespace velora::platform::race_end_local

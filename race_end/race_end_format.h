// The race end's formatting of guest text: the game's sprintf (0x5802DD),
// the printf-style arguments of its text draw (0x42CDD0) and the number
// format of its UI texts (0x42CCE0). The conversions themselves are the
// guest formatter's of bridge/, so a guest width or precision never reaches
// a host formatter.
#pragma once

#include <cstdint>
#include <string>

#include "bridge/pc_race_memory.h"

namespace velora::platform {

// The bytes from `address` up to the first zero byte, with no length limit;
// an unmapped byte (address 0 included) raises PcRaceUnmapped.
std::string guest_cstring(const PcRaceMemory& memory, std::uint32_t address);

// At most `limit` bytes of the guest string at `address`.
std::string bounded_guest_string(const PcRaceMemory& memory, std::uint32_t address, std::size_t limit);

// printf-style formatting over a call's argument words: the format string's
// address is word (format_index - 1), values follow from word format_index.
// Length modifiers end the directive as an unknown conversion. Faults
// (EndUnported at 0x5802DD): "sprintf: missing argument" when a value's
// index reaches the argument count, "sprintf conversion " + the collected
// directive for an unknown conversion.
std::string race_end_guest_format(const PcRaceMemory& memory, const std::uint32_t* args, std::uint32_t count,
                                  std::uint32_t format_index);

// The game's sprintf: the text written at guest a0 with a zero after it;
// returns its length.
std::uint32_t crt_sprintf_5802dd(const PcRaceMemory& memory, const std::uint32_t* args, std::uint32_t count);

// The number format of the UI texts: at most one %[0][width]d or s
// conversion, %% for a '%', the format and the result cut at 255 characters.
// Anything else throws std::logic_error "42CCE0 format not modelled: " +
// the format.
std::string format_42cce0(const PcRaceMemory& memory, std::uint32_t format, std::uint32_t value);

}  // namespace velora::platform

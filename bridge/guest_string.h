// Guest C strings and the printf-style formatter over guest memory
// used by the guest C runtime and the network play. Every
// string byte is its own 1-byte access through the address map, so a string
// that runs off its mapping raises PcRaceUnmapped at the first byte outside.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "bridge/pc_race_memory.h"

namespace velora::platform {

// The bytes from `address` up to, not including, the first zero byte;
// address 0 gives the empty string.
std::string guest_string(const PcRaceMemory& memory, std::uint32_t address);

// Writes the string's bytes at `address` followed by one zero byte.
void guest_put_string(const PcRaceMemory& memory, std::uint32_t address, const std::string& text);

// The next argument word of a formatting call.
using GuestFormatArgs = std::function<std::uint32_t()>;

// A conversion the formatter does not make.
class GuestFormatRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Callers differ in whether one h or l before the conversion is skipped or
// ends the directive as an unknown conversion.
struct GuestFormatRules {
    bool length_modifiers = true;
};

// Formats the guest format string at `format` with the conversions
// %% %c %d %i %o %u %x %X %s (flags, width, precision, one ignored h or l
// unless the rules refuse it), taking one word from `next` per consuming
// conversion. Any other conversion throws GuestFormatRefused
// "sprintf conversion " + the conversion text.
// One integer or character conversion yields at most 95 characters, one %s
// at most the string's length plus 63; the text is made by the C rules and
// cut there, whatever the width or precision.
std::string guest_format(const PcRaceMemory& memory, std::uint32_t format, const GuestFormatArgs& next,
                         GuestFormatRules rules = {});

// Limits of one conversion's text.
inline constexpr std::size_t kGuestFormatNumberLimit = 95;
inline constexpr std::size_t kGuestFormatStringSlack = 63;

}  // namespace velora::platform

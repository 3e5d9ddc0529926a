// A count of game ticks (1/60.2 s each) split into hours, minutes, seconds
// and milliseconds (0x449B30), and the inverse sum (0x449C10). The race
// manager and the cars' race records both time with them.
#pragma once

#include <cstdint>

namespace velora::driving {

// Packed time: hours in bits 0..15, minutes 16..31, seconds 32..47,
// milliseconds 48..63. A fraction of a tick joins the count; a NaN or
// out-of-range time gives the conversions' substitutes, never undefined
// behaviour.
std::uint64_t pc_time_split_449b30(unsigned frames, float fraction);

// ((h x 60 + m) x 60 + s) x 1000 + ms, wrapping as an unsigned 32-bit word.
unsigned pc_time_join_449c10(unsigned short hours, unsigned short minutes, unsigned short seconds,
                             unsigned short milliseconds);

}  // namespace velora::driving

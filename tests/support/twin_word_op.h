// The whole-word op of the differential rigs: one input byte names a word
// a routine is handed or finds in its records, set in one step rather than
// a byte at a time, so that a count, a sentinel or a link lands whole.
//   0x00..0x77  a count, as it is
//   0x78..0x7E  -8..-2, the small negative words a signed compare turns on
//   0x7F        -1, the unset choice and the end of a chain
//   0x80..0xFF  a pointer into the scratch block, 64 bytes apart
// The byte values below 0x78, 0x7F and from 0x80 keep the meaning they had
// before the negative words came in, so that corpora stay what they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/network_twin_cases.h"

namespace velora::test_support {

// The word `v` names, a pointer left relative to the scratch block (see
// twin_resolve).
inline constexpr std::uint32_t twin_word(std::uint8_t v) {
    if ((v & 0x80) != 0) return twin(64u * (v & 0x7Fu));
    if (v >= 0x78) return static_cast<std::uint32_t>(static_cast<std::int32_t>(v) - 0x80);
    return v;
}

// The word `v` names with a pointer resolved against the block at `base`.
inline std::uint32_t twin_word_at(std::uint8_t v, std::uint32_t base) { return twin_resolve(twin_word(v), base); }

// Sets a placed entry's word `index` (modulo its whole words) to the word
// `v` names; the entry's words are then resolved when placed, so a pointer
// lands in the run's block. An entry shorter than a word stays.
inline void twin_set_placed_word(TwinBytes& t, std::uint8_t index, std::uint8_t v) {
    if (t.bytes.size() < 4) return;
    const std::size_t at = 4 * (index % (t.bytes.size() / 4));
    const std::uint32_t w = twin_word(v);
    for (int k = 0; k < 4; ++k) t.bytes[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(w >> (8 * k));
    t.resolved = true;
}

}  // namespace velora::test_support

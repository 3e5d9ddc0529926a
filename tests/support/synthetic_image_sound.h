// The sound tables of the default synthetic image: 169 banks whose id
// lists total 2,213 ids, 25 ICS definitions with 130 layers, and the 67
// music track names. Names, lists and layers live in a scratch area of the
// image that no other table uses.
#pragma once

#include "support/synthetic_image.h"

#include <cstdint>
#include <string>

namespace velora::test_support {

inline constexpr std::uint32_t kSoundNamesArea = 0x7E0000;   // 16 bytes a bank name
inline constexpr std::uint32_t kSoundIdListArea = 0x7E1000;  // the banks' id lists, one after the other
inline constexpr std::uint32_t kSoundLayerArea = 0x7E4000;   // 130 layers of 204 bytes
inline constexpr std::uint32_t kMusicNamesArea = 0x7EC000;   // 16 bytes a track name
inline constexpr std::uint32_t kMusicTableAddress = 0x771AD8;

// Banks 0 to 15 hold 14 ids, the others 13; ids count up through the table.
std::uint32_t default_bank_id_count(std::uint32_t bank);
std::string default_bank_name(std::uint32_t bank);
// Definitions 0 to 4 have 6 layers, the others 5; definition d has id 0x100 + d.
std::uint32_t default_ics_layer_count(std::uint32_t definition);
std::string default_music_name(std::uint32_t track);

void place_sound_tables(SyntheticImage& image);

}  // namespace velora::test_support

// The particle tables copied out of the player's executable at start-up.
#pragma once

#include <array>
#include <cstdint>

namespace velora::platform {

struct PcParticleState;

// Guest 0x74E8E0: the initial particle data.
extern std::array<std::uint8_t, 6048> RaceParticleDataImage;
// Guest 0x64FE1C: the initial tyre-mark table.
extern std::array<std::uint8_t, 60> RaceTireMarkDataImage;
// Guest 0x622528: the read-only particle constants.
extern std::array<std::uint8_t, 5848> RaceParticleRdataImage;

// Fills the state's data and tyre-mark copies from the images the first
// time it is asked; later calls keep what the game wrote there.
void particle_state_take_images(PcParticleState& state);

}  // namespace velora::platform

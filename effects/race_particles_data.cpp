/*
 * Holds three byte tables that start as zeros and are tied to fixed guest addresses by the copy
 * objects below. The two tables the game writes to are copied into a race's state once, while the
 * constants are mapped for the guest straight from their array.
 */
#include "effects/race_particles_data.h"

#include "effects/particles.h"
#include "install/exe_image.h"
#include "runtime/race_records.h"

#include <algorithm>

namespace velora::platform {

std::array<std::uint8_t, 6048> RaceParticleDataImage{};
std::array<std::uint8_t, 60> RaceTireMarkDataImage{};
std::array<std::uint8_t, 5848> RaceParticleRdataImage{};

namespace {
// Each length has to equal the size of the array it fills.
const ExeCopy copy_particle_data(RaceParticleDataImage.data(), 0x74E8E0, 6048);
const ExeCopy copy_tire_marks(RaceTireMarkDataImage.data(), 0x64FE1C, 60);
const ExeCopy copy_particle_rdata(RaceParticleRdataImage.data(), 0x622528, 5848);
}  // namespace

void particle_state_take_images(PcParticleState& state) {
    if (state.copied != 0) return;
    std::copy(RaceParticleDataImage.begin(), RaceParticleDataImage.end(), state.data.begin());
    std::copy(RaceTireMarkDataImage.begin(), RaceTireMarkDataImage.end(), state.tire_marks.begin());
    state.copied = 1;
}

void particles_map_tables(PcRaceMemory& memory) {
    memory.map_const(0x622528, RaceParticleRdataImage.data(), RaceParticleRdataImage.size());
}

}  // namespace velora::platform

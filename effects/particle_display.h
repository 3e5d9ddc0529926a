// The particle display pass and its draw routines.
#pragma once

#include "effects/particles.h"

#include <array>
#include <cstdint>

namespace velora::platform {

// The drawing pair: the particle view and the device.
struct D {
    particles_detail::P& p;
    PcParticleDevice& device;

    // The current matrix of the particle stack becomes the device's world
    // transform; the argument is not used.
    void set_transform(std::uint32_t);
};

void save_41b5c0(D& d);
void restore_41b7a0(D& d);
void particle_draw_418490(D& d);
// Screen quads, one draw per particle: 0x418910 with `sized`, 0x418590
// without. The number drawn.
std::uint32_t draw_screen_quads(D& d, std::uint32_t array, std::uint32_t emitter, bool sized);

namespace particles_detail {
// A point through the current matrix, as the game sums it (the w argument
// is not used).
std::array<float, 4> vec4(const driving::PcMatrixStack& stack, float x, float y, float z, float w);
// Pushes the view-projection used to project particles; the size factor.
// The caller pops.
float push_view(P& p, bool);
}  // namespace particles_detail

}  // namespace velora::platform

/*
 * Fills and updates one block of 2,536 bytes that holds 15 light records of 160 bytes, three fog
 * entries of 28 bytes from 2400, and control words from 2484 to the end. Initialisation writes the
 * fog defaults, then the lights, then the last control words. The per-frame control picks an
 * action from the game mode: switch the fog off, run the owner's update, or let a query decide
 * about that update. It then derives the positions of lights 1 and 2 from their directions, so
 * they follow whatever the update wrote.
 */
#include "render/pc_scene_environment.h"

#include "bridge/x87.h"
#include "runtime/service_hole.h"

#include <stdexcept>

namespace velora::platform {
namespace {

using driving::Bytes;
using driving::X87;

// Null until the vehicle code registers its routine; a later registration replaces the earlier
// one.
PcEnvironmentDirectionFn g_direction = nullptr;

void put3(Bytes b, std::size_t at, float x, float y, float z) {
    b.putf(at, x);
    b.putf(at + 4, y);
    b.putf(at + 8, z);
}
void put4(Bytes b, std::size_t at, float x, float y, float z, float w) {
    put3(b, at, x, y, z);
    b.putf(at + 12, w);
}
// Clears the three words at 148, 152 and 156, which follow the 148 bytes that the light-adding
// code views.
void zero_tail(Bytes record) {
    for (std::size_t at = 148; at < 160; at += 4) record.put32(at, 0);
}

// Gates of the modes 3 to 36.
constexpr std::uint8_t kGates[34] = {
    0,                 // 3
    3, 3, 3, 3, 3, 3,  // 4-9
    1,                 // 10
    3, 3,              // 11, 12
    2, 2,              // 13, 14
    1, 1, 1, 1, 1, 1, 1,  // 15-21
    3,                 // 22
    1, 1,              // 23, 24
    3, 3,              // 25, 26
    1, 1,              // 27, 28
    3, 3, 3,           // 29-31
    1, 1, 1, 1, 1,     // 32-36
};
// One gate for each mode from 3 to 36, so mode m reads entry m - 3, from 0 to 33. Gate 0 asks
// query_49eed0, 1 updates, 2 asks query_49b2d0 first, and 3 switches the fog off.
static_assert(sizeof kGates == 36 - 3 + 1);

void update(const PcSceneEnvironmentControl& control) {
    if (!control.owner_update) throw std::runtime_error("44A890 update without an owner");
    control.owner_update();
}

}  // namespace

void set_environment_direction(PcEnvironmentDirectionFn fn) { g_direction = fn; }

// Keeps the two angles in radians at 132 and 136 and the resulting vector at 68 to 79. The length
// check covers the highest byte written, 139. With no routine registered the vector becomes zero,
// which also puts a position derived from it at the origin.
void direction(Bytes light, driving::PcMatrixStack& stack, float pitch, float yaw) {
    light.require(140);
    light.putf(132, pitch);
    light.putf(136, yaw);
    driving::CourseProbe d{};
    if (g_direction)
        d = g_direction(pitch, yaw, stack);
    else
        driving::service_hole("environment_direction_44a430", "vehicle direction routine");
    put3(light, 68, d.x, d.y, d.z);
}

void scene_environment_fog_defaults_4518e0(PcSceneEnvironment& environment) {
    Bytes b = environment.view();
    for (std::size_t e = 0; e < 3; ++e) {
        // Entries start at 2400, 2428 and 2456. Byte 27 of an entry is left as it was.
        const std::size_t at = PcSceneEnvironment::kFogOffset + 28 * e;
        b.put32(at, 0);
        b.put32(at + 20, 0x00FFFFFF);
        b.data[at + 24] = 0xFF;
        b.data[at + 25] = 0xFF;
        b.data[at + 26] = 0xFF;
    }
    b.put32(2484, 0);
    b.put32(2488, 0);
    b.put32(2492, 0);
}

void scene_environment_fog_off_4518c0(PcSceneEnvironment& environment) {
    // Clears just the first word of an entry, so the colour values survive.
    for (std::size_t e = 0; e < 3; ++e) environment.view().put32(PcSceneEnvironment::kFogOffset + 28 * e, 0);
}

void scene_environment_lights_407940(PcSceneEnvironment& environment, PcD3D9Device& device,
                                     driving::PcMatrixStack& stack) {
    // Counted from byte 4, the offsets match a D3DLIGHT9, so type 3 makes records 0 to 2
    // directional lights. Their angles are 45 and -135 degrees, and the 300 at offset 140 is the
    // distance used for positions.
    for (std::uint32_t r = 0; r < 3; ++r) {
        Bytes l = environment.light(r);
        l.put32(0, 1);
        l.put32(4, 3);
        direction(l, stack, 0.7853982f, -2.3561945f);
        put4(l, 8, 1, 1, 1, 1);
        put4(l, 24, 1, 1, 1, 0);
        put4(l, 40, 0, 0, 0, 0);
        l.putf(140, 300.0f);
        l.putf(144, 1.0f);
        zero_tail(l);
        put3(l, 108, 1, 1, 1);
        put3(l, 120, 1, 1, 1);
    }
    // Records 3 to 8 start with word 0 clear and type 1, a point light. Range and the first two
    // attenuation factors are 1, and the third is FLT_EPSILON.
    for (std::uint32_t r = 3; r < 9; ++r) {
        Bytes l = environment.light(r);
        zero_tail(l);
        l.put32(0, 0);
        l.put32(4, 1);
        l.putf(80, 1.0f);
        l.putf(88, 1.0f);
        l.putf(92, 1.0f);
        l.putf(96, 1.1920929e-7f);
        put4(l, 24, 0, 0, 0, 0);
        put4(l, 40, 0, 0, 0, 0);
        l.putf(144, 1.0f);
    }
    for (std::uint32_t r = 9; r < 15; ++r) {
        Bytes l = environment.light(r);
        l.put32(0, 0);
        direction(l, stack, 1.5707964f, 0.0f);
        l.putf(144, 1.0f);
    }
    zero_tail(environment.light(14));
    // State 137 is D3DRS_LIGHTING, which turns on fixed-function lighting.
    device.set_render_state(137, 1);
    Bytes b = environment.view();
    b.put32(2496, 0);
    b.put32(2504, 0);
    b.put32(2508, 0);
}

void scene_environment_positions_408310(PcSceneEnvironment& environment) {
    for (std::uint32_t r : {1u, 2u}) {
        Bytes l = environment.light(r);
        const X87 distance(l.f32(140));
        // The position is the direction reversed and scaled by the distance: a component of -0.5
        // at distance 300 gives 150. The arithmetic stays in X87 until the result is stored as a
        // float.
        for (std::size_t i = 0; i < 3; ++i) l.putf(56 + 4 * i, (-(X87(l.f32(68 + 4 * i)) * distance)).stored());
    }
}

void scene_environment_init_449fc0(PcSceneEnvironment& environment, PcD3D9Device& device,
                                   driving::PcMatrixStack& stack) {
    scene_environment_fog_defaults_4518e0(environment);
    scene_environment_lights_407940(environment, device, stack);
    Bytes b = environment.view();
    // Must follow the lights call, which clears the word at 2508. This sets the six words from
    // 2508 to 2528, and the 3 then fills the last word of the block.
    for (std::size_t i = 0; i < 6; ++i) b.put32(2508 + 4 * i, 1);
    b.put32(2532, 3);
}

void scene_environment_control_44a890(PcSceneEnvironment& environment, const PcSceneEnvironmentControl& control) {
    const std::uint32_t m = control.mode;
    // Modes outside 3 to 36 take gate 3 without touching the table, so mode 40 just switches the
    // fog off.
    std::uint32_t gate = (m < 3 || m > 36) ? 3u : kGates[m - 3];
    if (gate == 0) {
        if (!control.query_49eed0) throw std::runtime_error("44A890 needs 49EED0");
        // Gate 0 resolves to another gate: an answer of 1 means fog off, anything else goes on to
        // the second query.
        gate = control.query_49eed0(control) == 1 ? 3u : 2u;
    }
    if (gate == 3) {
        scene_environment_fog_off_4518c0(environment);
    } else if (gate == 1) {
        update(control);
    } else {
        if (!control.query_49b2d0) throw std::runtime_error("44A890 needs 49B2D0");
        const std::uint32_t r = control.query_49b2d0(control);
        const bool wide = control.sub_mode == 3 || control.sub_mode == 4;
        // The update is skipped at exactly one answer, 360 for sub-modes 3 and 4 and 300
        // otherwise. In mode 13 with sub-mode 3, an answer of 360 skips it and 300 runs it.
        if (r != (wide ? 360u : 300u)) update(control);
    }
    scene_environment_positions_408310(environment);
}

}  // namespace velora::platform

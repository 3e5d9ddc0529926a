// A sprite animation placed over a course position: projected through the
// race camera's view and focal lengths and scaled by its distance.
#include <cmath>
#include <cstring>

#include "bridge/d3dx_math.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/x87.h"
#include "hud/navi_pub.h"

namespace velora::platform {
namespace {

using driving::X87;

// Depths smaller than this count as zero, which keeps both divisions by z in sprite3d from blowing
// up.
constexpr float kTiny = 1.1920929e-7f;  // 2^-23

driving::PcMatrix16 matrix_at(const PcRaceMemory& m, std::uint32_t guest) {
    driving::PcMatrix16 out;
    for (std::uint32_t i = 0; i < 16; ++i) out[i] = m.f32(guest + 4 * i);
    return out;
}

bool sprite3d(NaviPubServices& s, std::uint32_t scene, const std::array<float, 3>& position,
              std::int32_t depth_selector, std::int32_t frame, float size, float depth_offset, float rotation,
              std::uint32_t depth_write, float minimum_size) {
    PcRaceMemory& m = *s.memory;
    // 0x780068 is element 14 of the matrix at 0x780030, so the offset must be written before that
    // matrix is read for the depth below. It is written even when the function returns early.
    m.putf(0x780068, depth_offset);
    if (s.matrix_stack == nullptr) {
        if (s.missing == 0) s.missing = 0x4295F6;
        return false;
    }
    const std::uint32_t camera = m.u32(0x79F574);
    driving::PcMatrixStack& stack = *s.matrix_stack;
    driving::pc_matrix_push_load(stack, driving::Bytes(m.at(camera + 0x140, 64, false), 64));
    const driving::CourseProbe p = driving::pc_matrix_point(stack, {position[0], position[1], position[2]});
    // Popped at once, so the early returns below leave the stack as they found it.
    driving::pc_matrix_pop(stack);

    const float sx = m.f32(camera + 0xB0), sy = m.f32(camera + 0xB4);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    // A point at almost zero depth keeps x, y and z at 0 and is not divided.
    if (std::fabs(p.z) >= kTiny) {
        const float w = 1.0f / (0.0f - p.z);
        x = p.x * (w * sx);
        y = p.y * (w * sy);
        z = p.z;
    }
    // -z is the distance in front of the camera. A point behind it, or nearer than the value at
    // +0xBC, is not drawn, and that counts as success.
    if (m.f32(camera + 0xBC) > -z) return true;
    const float distance =
        std::fabs(z) < kTiny ? 0.0f : ((X87(size) * X87(sy)) / X87(-z) * X87(0.03125f)).stored();
    // A lower bound independent of distance: a minimum size of 1 gives 0.625, so a far sprite
    // stops shrinking there.
    const float floor = (X87(minimum_size) * X87(20.0f) * X87(0.03125f)).stored();
    const float scale = floor > distance ? floor : distance;
    float depth = 0.0f;
    // Only a negative selector asks for a depth from the two matrices; otherwise the sprite is
    // placed at depth 0.
    if (depth_selector < 0) {
        const driving::PcMatrix16 mvp = driving::pc_d3dx_matrix_multiply(matrix_at(m, 0x95D8A0), matrix_at(m, 0x780030));
        depth = driving::pc_d3dx_vec3_transform_coord({x, y, z}, mvp)[2];
    }
    std::array<float, 16> place{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    place[12] = x;
    // The projected y grows upwards, so its sign is turned for the placement.
    place[13] = -y;
    place[14] = depth;
    // Checked after the distance test, so a point that is not drawn at all raises no fault for a
    // missing table.
    if (s.sprites == nullptr || s.sprani_globals == nullptr || s.sprani_draws == nullptr ||
        s.sprani_transform == nullptr) {
        if (s.missing == 0) s.missing = 0x428AF0;
        return false;
    }
    if (sprani_draw_428af0(*s.sprites, *s.sprani_globals, stack, scene, place, frame, scale, rotation, depth_write,
                           *s.sprani_draws, *s.sprani_transform) &&
        s.draws != nullptr) {
        // The draw record is added only after the sprite was drawn, and it holds just the scene.
        // The list is optional: without one the sprite still appears.
        RaceHudDraw r;
        r.kind = 0x428AF0;
        r.params[0] = scene;
        s.draws->push_back(r);
    }
    return s.missing == 0;
}

}  // namespace

bool navi_sprite3d_4295d0(NaviPubServices& s, std::uint32_t scene, const std::array<float, 3>& position,
                          std::int32_t depth_selector, std::int32_t frame, float size, float depth_offset,
                          float rotation, std::uint32_t depth_write, float minimum_size) {
    return navi_guarded(s, [&] {
        return sprite3d(s, scene, position, depth_selector, frame, size, depth_offset, rotation, depth_write,
                        minimum_size);
    });
}

}  // namespace velora::platform

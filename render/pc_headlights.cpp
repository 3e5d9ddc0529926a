/*
 * Builds a vertex buffer in system memory once and later draws it with the device's fixed vertex
 * path. The builder walks ten steps along a projected edge and writes a left strip and its mirror
 * image for each step. The display function takes that finished buffer, checks the car record,
 * borrows the matrix stack, swaps nine render states in and out, and issues one draw per strip.
 * The two halves are tied by the strip size and the 24-byte vertex layout, so a change to one
 * needs the same change in the other.
 */
#include "render/pc_headlights.h"

#include "bridge/d3dx_math.h"
#include "bridge/x87.h"
#include "render/render_local.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace velora::platform {

namespace {

using render_local::as_float;

using driving::Bytes;
using driving::X87;

// Under the modulate stage set at draw time, 0x80 in each channel is 128/255, so texture colour
// and alpha are both roughly halved.
constexpr std::uint32_t kBeamColour = 0x80808080;

// Writes one 24-byte vertex and returns the next free position. Nothing here checks the space
// left, so the caller's buffer must be sized for the whole mesh.
unsigned char* put_vertex(unsigned char* out, float x, float z, float u, float v) {
    const float y = 0.0f;
    std::memcpy(out, &x, 4);
    std::memcpy(out + 4, &y, 4);
    std::memcpy(out + 8, &z, 4);
    std::memcpy(out + 12, &kBeamColour, 4);
    std::memcpy(out + 16, &u, 4);
    std::memcpy(out + 20, &v, 4);
    return out + 24;
}

// 0x417550: one strip from the beam's outer edge (k = 0) to its centre
// line, far and near vertex for each of four widths. Inputs: t1, t0, z1,
// z0, x1, x0.
unsigned char* strip_417550(unsigned char* out, float const* in) {
    // The factors are 1, 2/3, 1/3 and about -3e-8, so the last pair lies practically on the centre
    // line. The texture coordinates below run in step with them, from 1 down to 0.5.
    static const float width[4] = {as_float(0x3F800000), as_float(0x3F2AAAAA), as_float(0x3EAAAAAA), as_float(0xB3000000)};
    static const float across[4] = {as_float(0x3F800000), as_float(0x3F555555), as_float(0x3F2AAAAA), as_float(0x3F000000)};
    const float along = as_float(0x3F59999A);
    const float t1 = in[0], t0 = in[1], z1 = in[2], z0 = in[3], x1 = in[4], x0 = in[5];
    const float v1 = (X87(t1) * X87(along)).stored();
    const float v0 = (X87(t0) * X87(along)).stored();
    for (int k = 0; k < 4; ++k) {
        const float far_x = k == 0 ? x1 : (X87(x1) * X87(width[k])).stored();
        const float near_x = k == 0 ? x0 : (X87(x0) * X87(width[k])).stored();
        out = put_vertex(out, far_x, -z1, across[k], v1);
        out = put_vertex(out, near_x, -z0, across[k], v0);
    }
    return out;
}

struct Edge {
    driving::PcVec3 a, b, c;

    // The ground point under the cone's edge at parameter t.
    void ground(float t, float& x, float& z) const {
        // The point is a + t*b + c, stored to float before the projection divides by its height.
        const float px = ((X87(t) * X87(b[0]) + X87(a[0])) + X87(c[0])).stored();
        const float py = ((X87(t) * X87(b[1]) + X87(a[1])) + X87(c[1])).stored();
        const float pz = ((X87(t) * X87(b[2]) + X87(a[2])) + X87(c[2])).stored();
        // Scales the ray so that its height becomes 1.2, then shifts z back by 4.1. The height is
        // a divisor and must not reach zero: with the builder's angles it falls from about 0.249
        // at t = 0 to about 0.0105 at t = 1, so z stretches from roughly 0.56 to roughly 113.
        const X87 k = X87(as_float(0x3F99999A)) / X87(py);
        x = (k * X87(px)).stored();
        z = (k * X87(pz) - X87(as_float(0x40833333))).stored();
    }
};

int g_force = -1;  // not read yet

// Only the presence of the variable counts; an empty value also switches the force on.
bool force_switch() {
    // Read once per run.
    if (g_force < 0) g_force = std::getenv("VLR_HEADLIGHT_FORCE") != nullptr ? 1 : 0;
    return g_force != 0;
}

}  // namespace

void pc_headlight_force_reread_for_tests() { g_force = -1; }

std::vector<std::uint8_t> pc_headlight_vertices_4171f0() {
    Edge e;
    e.a = {static_cast<float>(-driving::x87_tan(X87(0.365f))), 0.0f, 0.0f};
    e.b = {0.0f, static_cast<float>(-driving::x87_tan(X87(0.2418f))), 0.0f};
    e.c = {0.0f, 0.0f, 1.0f};
    // A rotation about the x axis by -0.252 radians, applied to all three edge vectors before any
    // point is projected.
    const float s = static_cast<float>(driving::x87_sin(X87(-0.252f)));
    const float c = static_cast<float>(driving::x87_cos(X87(-0.252f)));
    const driving::PcMatrix16 tilt = {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
    const driving::PcMatrix16 identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const driving::PcMatrix16 r = driving::pc_d3dx_matrix_multiply(tilt, identity);
    e.a = driving::pc_d3dx_vec3_transform_normal(e.a, r);
    e.b = driving::pc_d3dx_vec3_transform_normal(e.b, r);
    e.c = driving::pc_d3dx_vec3_transform_normal(e.c, r);

    std::vector<std::uint8_t> mesh(kHeadlightMeshBytes, 0);
    unsigned char* out = mesh.data();
    const float step = as_float(0x3DCCCCCD);
    // Segment 3 spans t = 0.2 to 0.3. Its far end is computed from the same product as the near
    // end of segment 4, so neighbouring segments meet without a gap. Ten segments of two 192-byte
    // strips fill the 3840 bytes exactly.
    for (int i = 1; i <= 10; ++i) {
        const float t1 = (X87(i) * X87(step)).stored();
        const float t0 = (X87(i - 1) * X87(step)).stored();
        float x1, z1, x0, z0;
        e.ground(t1, x1, z1);
        e.ground(t0, x0, z0);
        const float left[6] = {t1, t0, z1, z0, x1, x0};
        out = strip_417550(out, left);
        // Negating x alone mirrors the strip and reverses its winding, which is why culling is off
        // when it is drawn.
        const float right[6] = {t1, t0, z1, z0, -x1, -x0};
        out = strip_417550(out, right);
    }
    return mesh;
}

std::uint32_t pc_headlight_display_4695c0(Bytes car, PcFlushContext& flush, PcD3D9Device& device,
                                          driving::PcMatrixStack& stack, const std::vector<std::uint8_t>& mesh,
                                          std::uint32_t texture) {
    const bool force = force_switch();
    // The word at offset 712 ends at byte 716, hence the size limit. The force switch does not
    // bypass these checks.
    if (car.size < 716 || texture == 0 || mesh.size() < kHeadlightMeshBytes) return 0;
    // Both bits of 0x900 must be set: 0x900 passes, 0x800 alone does not.
    if (!force && (car.f32(712) > 0.0f || (car.u32(4) & 0x900u) != 0x900u)) return 0;

    // The early returns come before this push, so the single pop at the end keeps the stack
    // balanced.
    driving::pc_matrix_push_load(stack, car.sub(176, 64));
    std::array<float, 16> world;
    const Bytes current = stack.current();
    for (std::size_t i = 0; i < 16; ++i) world[i] = current.f32(4 * i);
    render_set_matrix_410f90(flush, world, 6);
    device.set_transform(256, world.data());

    device.set_texture(0, texture);
    for (std::uint32_t stage = 1; stage < 4; ++stage) device.set_texture(stage, 0);

    struct Kept {
        std::uint32_t state, value, kept;
    };
    // Pairs of Direct3D 9 state and value: depth test and depth write off, alpha reference 1 with
    // greater-or-equal, blending on with source alpha added to the destination, no culling.
    std::array<Kept, 9> states = {{{7, 0, 0}, {14, 0, 0}, {24, 1, 0}, {25, 7, 0}, {27, 1, 0}, {20, 2, 0},
                                   {19, 5, 0}, {171, 1, 0}, {22, 1, 0}}};
    // The old values are all read before the first one is changed, for the restore after the
    // draws.
    for (Kept& k : states) k.kept = device.get_render_state(k.state);
    for (const Kept& k : states)
        if (device.get_render_state(k.state) != k.value) device.set_render_state(k.state, k.value);

    const auto sampler = [&](std::uint32_t type, std::uint32_t value) {
        if (device.get_sampler_state(0, type) != value) device.set_sampler_state(0, type, value);
    };
    const auto stage = [&](std::uint32_t type, std::uint32_t value) {
        if (device.get_texture_stage_state(0, type) != value) device.set_texture_stage_state(0, type, value);
    };
    sampler(1, 2);  // address U: mirror
    sampler(6, 2);  // min filter: linear
    sampler(5, 2);  // mag filter
    sampler(7, 2);  // mip filter
    stage(2, 2);    // colour argument 1: texture
    stage(3, 0);    // colour argument 2: diffuse
    stage(1, 4);    // colour operation: modulate
    stage(5, 2);
    stage(6, 0);
    stage(4, 4);

    device.set_fvf(kHeadlightFvf);
    device.set_vertex_shader(0);
    // Type 5 is a triangle strip; six triangles use eight vertices, which is one 192-byte block.
    for (std::size_t s = 0; s < 20; ++s)
        device.draw_primitive_up(5, 6, mesh.data() + kHeadlightStripBytes * s, 24);

    for (const Kept& k : states)
        if (device.get_render_state(k.state) != k.kept) device.set_render_state(k.state, k.kept);
    device.set_texture(0, 0);
    driving::pc_matrix_pop(stack);
    return 1;
}

}  // namespace velora::platform

// The scene effects: the drifting layer's matrix, the light transition, and
// the player car's headlight lamps with the beam's projection.
#include "effects/scene_effects.h"

#include "bridge/d3dx_math.h"
#include "bridge/pc_matrix_stack.h"
#include "effects/particles.h"
#include "race/robot_dangle.h"
#include "vehicle/x87_vector.h"

#include <array>
#include <cmath>

namespace velora::platform {

using driving::Bytes;
using driving::CourseProbe;
using driving::X87;

namespace {

constexpr float kDegree = 0.017453292f;
// The 120 steps of a transition add up to about 0.9967, so its last call sets the exact end value
// instead of relying on the sum.
constexpr float kLevelStep = 0.008305647f;
constexpr std::uint32_t kWorkWord = 0x79F5EC;

Bytes view(const PcRaceMemory& m, std::uint32_t guest) { return Bytes(m.at(guest, 64, true), 64); }

// Works on a pushed level, so the caller's current matrix survives.
void put_identity(PcRaceContext& c, std::uint32_t guest) {
    driving::pc_matrix_push_unit(c.matrices);
    driving::pc_matrix_get(c.matrices, view(c.memory, guest));
    driving::pc_matrix_pop(c.matrices);
}

float radians(float degrees) { return (X87(degrees) * X87(kDegree)).stored(); }

void put_rgba(const PcRaceMemory& m, std::uint32_t guest, float level, float alpha) {
    m.putf(guest, level);
    m.putf(guest + 4, level);
    m.putf(guest + 8, level);
    m.putf(guest + 12, alpha);
}

void put_vec(const PcRaceMemory& m, std::uint32_t guest, const CourseProbe& v) {
    m.putf(guest, v.x);
    m.putf(guest + 4, v.y);
    m.putf(guest + 8, v.z);
}

// The aim point of a lamp: its base point plus an offset of length 10 at
// the aim angle, so the base's y and z enter twice.
CourseProbe aim(const CourseProbe& base, float degrees) {
    const X87 angle = radians(degrees);
    // With base (0, 1.8, 2) and -20 degrees, the offset is about (0, -1.62, -7.40) and the aim
    // point (0, 0.18, -5.40). Subtracting the base again later gives this offset as the lamp's
    // direction.
    const CourseProbe offset{0.0f, (X87(base.y) + X87(10.0f) * X87(driving::x87_sin(angle))).stored(),
                             (X87(base.z) - X87(10.0f) * X87(driving::x87_cos(angle))).stored()};
    return driving::add_vec_x87(base, offset);
}

// Filled by position further down, and the eight floats share a type, so a changed field order
// would still compile and mix up the values.
struct Lamp {
    CourseProbe position, direction;
    float diffuse, ambient, specular, attenuation0, attenuation1, theta, phi, range;
};

// The record keeps specular at +24, between diffuse and ambient, unlike the order of the fields
// here. Angles arrive in degrees and are stored as radians.
void write_lamp(PcRaceMemory& m, std::uint32_t record, const Lamp& lamp) {
    put_vec(m, record + 56, lamp.position);
    put_vec(m, record + 68, lamp.direction);
    put_rgba(m, record + 8, lamp.diffuse, 1.0f);
    put_rgba(m, record + 40, lamp.ambient, 0.0f);
    put_rgba(m, record + 24, lamp.specular, 0.0f);
    m.put32(record + 4, 2);
    Light::attenuation_408130(m, record, lamp.attenuation0, lamp.attenuation1);
    Light::cone_4081f0(m, record, radians(lamp.theta), radians(lamp.phi));
    m.putf(record + 80, lamp.range);
    m.put32(record, 1);
    m.putf(record + 84, 1.0f);
    m.putf(record + 144, 1.0f);
}

}  // namespace

// Kind 0 has one 160-byte record per index; the other kinds have pairs, with sub choosing the
// half. The blocks abut: three single records end where kind 2 starts, and three pairs later kind
// 1 starts, so an index above 2 in either block runs into the next. Index 2, kind 1, sub 1 gives
// 0x89A458.
std::uint32_t scene_light_address_4082b0(std::uint32_t index, std::uint32_t kind, std::uint32_t sub) {
    if (kind == 0) return 0x899B98 + index * 160 + sub * 160;
    if (kind == 1) return 0x89A138 + index * 320 + sub * 160;
    return 0x899D78 + index * 320 + sub * 160;
}

void Light::attenuation_408130(PcRaceMemory& m, std::uint32_t record, float a, float b) {
    const float tiny = std::ldexp(1.0f, -23);
    const float values[3] = {a, b, 0.0f};
    // Values closer to zero than 2^-23 are replaced by 2^-23, so no stored term is zero. The third
    // one always ends up as that minimum.
    for (std::uint32_t i = 0; i < 3; ++i) m.putf(record + 88 + 4 * i, std::fabs(values[i]) < tiny ? tiny : values[i]);
}

void Light::cone_4081f0(PcRaceMemory& m, std::uint32_t record, float theta, float phi) {
    constexpr float kPi = 3.1415927f;
    // The outer angle goes first because the inner one is checked against the stored result. A
    // negative value already in the record is left alone, for either angle.
    if (!(m.f32(record + 104) < 0.0f)) m.putf(record + 104, phi < kPi ? phi : kPi);
    if (!(m.f32(record + 100) < 0.0f)) {
        const float current = m.f32(record + 104);
        // For 12 and 20 degrees, theta 0.209 is below the stored 0.349 and is kept. A theta that
        // is not below it is replaced by the stored angle minus one radian.
        m.putf(record + 100, current > theta ? theta : (X87(current) - X87(1.0f)).stored());
    }
}

void scene_effects_headlight_init_4af5b0(PcRaceContext& c, std::uint32_t block) {
    PcRaceMemory& m = c.memory;
    m.put32(block + 128, 0x30009);
    struct Word {
        std::uint32_t offset;
        float value;
    };
    static constexpr Word kParameters[] = {
        {0, 0.0f},   {4, 0.025f}, {8, -20.0f}, {12, 1.0f},  {16, 120.0f}, {20, 0.1f},  {24, 1.0f},
        {28, 0.0f},  {32, 20.0f}, {36, 60.0f}, {40, 1.0f},  {44, 1.0f},   {48, 0.2f},  {52, 1.8f},
        {56, 12.0f}, {60, -4.0f}, {64, 0.0f},  {68, 0.1f},  {72, 600.0f}, {76, -6.0f}, {80, 40.0f},
        {84, 2.0f},  {88, 0.6f},  {92, -2.0f}, {100, 0.005f}};
    for (const Word& w : kParameters) m.putf(kHeadlightParameters + w.offset, w.value);
    // Written as an integer, which is why offset 96 is absent from the float table above.
    m.put32(kHeadlightParameters + 96, 999);
    driving::PcMatrixStack& stack = c.matrices;
    driving::pc_matrix_push(stack);
    // A view 30 degrees high and twice as wide, stored at the start of the block. The per-call
    // headlight update multiplies by it, so this init has to run first.
    driving::pc_d3dx_perspective_fov_rh(stack.current(), 0.5235988f, 2.0f, 0.1f, 5000.0f);
    driving::pc_matrix_get(stack, view(m, block));
    driving::pc_matrix_identity(stack);
    driving::pc_matrix_get(stack, view(m, block + 64));
    driving::pc_matrix_pop(stack);
}

void scene_effects_headlights_4af630(PcRaceContext& c, std::uint32_t block) {
    PcRaceMemory& m = c.memory;
    driving::PcMatrixStack& stack = c.matrices;
    // Reads guest memory on each use, so a changed parameter takes effect at the next call.
    auto h = [&m](std::uint32_t offset) { return m.f32(kHeadlightParameters + offset); };
    // Points in the car's own space, on its centre line since x is 0. The first two place the
    // lamps and the third is the eye of the beam's projection.
    const CourseProbe p1{0.0f, h(48), h(64)}, p2{0.0f, h(88), h(92)}, p3{0.0f, h(52), h(84)};
    const CourseProbe t1 = aim(p1, h(60)), t2 = aim(p2, h(76)), t3 = aim(p3, h(8));

    driving::pc_matrix_push(stack);
    driving::pc_matrix_identity(stack);
    // A second level for the car's matrix. Its pop returns to the level pushed first, which then
    // serves as scratch for the look-at and the product.
    driving::pc_matrix_push_unit(stack);
    driving::pc_matrix_load(stack, Bytes(m.at(m.u32(particles::kPlayerWorkWord) + 176, 64, false), 64));
    const CourseProbe a = driving::pc_matrix_point(stack, p1), b = driving::pc_matrix_point(stack, p2),
                      eye = driving::pc_matrix_point(stack, p3), aim_a = driving::pc_matrix_point(stack, t1),
                      aim_b = driving::pc_matrix_point(stack, t2), at = driving::pc_matrix_point(stack, t3);
    driving::pc_matrix_pop(stack);
    const CourseProbe direction_a = driving::pc_normalize_vector_40ef00(Dangle::sub(aim_a, a));
    const CourseProbe direction_b = driving::pc_normalize_vector_40ef00(Dangle::sub(aim_b, b));

    // The values follow the field order of Lamp, while the parameter offsets follow no order, so
    // check each pair when changing either side.
    const Lamp lamp_a{a, direction_a, h(44), h(20), h(24), h(0), h(100), h(56), h(32), h(72)};
    const Lamp lamp_b{b, direction_b, h(40), h(68), h(12), h(28), h(4), h(80), h(36), h(16)};
    // Both indices receive the same two lamps.
    for (std::uint32_t index = 1; index <= 2; ++index) {
        write_lamp(m, scene_light_address_4082b0(index, 1, 0), lamp_a);
        write_lamp(m, scene_light_address_4082b0(index, 1, 1), lamp_b);
    }

    std::array<std::uint8_t, 64> look{};
    driving::pc_d3dx_look_at_rh(stack.current(), {eye.x, eye.y, eye.z}, {at.x, at.y, at.z}, {0.0f, 1.0f, 0.0f});
    // Saved aside because the current matrix is reset to build the product: the stored projection
    // first, then this view. The result goes to block + 64, and the projection at block stays as
    // it was.
    driving::pc_matrix_get(stack, Bytes(look.data(), look.size()));
    driving::pc_matrix_identity(stack);
    driving::pc_matrix_multiply_current(stack, view(m, block));
    driving::pc_matrix_multiply_current(stack, Bytes(look.data(), look.size()));
    driving::pc_matrix_get(stack, view(m, block + 64));
    driving::pc_matrix_pop(stack);
}

// Does not touch the flag word at w, so no effect is switched on or off here. The parts are the
// layer's scale at +16, offset at +28, step at +40 and matrix at +64, the transition record at
// +144 and the headlight block at +304.
void scene_effects_init_4afbb0(PcRaceContext& c, std::uint32_t w) {
    PcRaceMemory& m = c.memory;
    for (std::uint32_t i = 0; i < 3; ++i) m.putf(w + 16 + 4 * i, 500.0f);
    put_vec(m, w + 40, {0.1f, -0.1f, 0.0f});
    put_vec(m, w + 28, {0.0f, 0.0f, 0.0f});
    put_identity(c, w + 64);
    m.put16(w + 160, 0);
    // The transition starts at rest: target and current are both 1, the level is 1.0 and the
    // countdown is -1.
    m.put32(w + 144, 1);
    m.put32(w + 148, 1);
    m.put32(w + 152, 1);
    m.putf(w + 156, 1.0f);
    m.put16(w + 164, 0xFFFF);
    put_identity(c, w + 176);
    scene_effects_headlight_init_4af5b0(c, w + 304);
}

// Bits 1, 2 and 8 of the flag word each enable one part. Bits 4 and 16 can be set through the
// setter but are not tested here.
void scene_effects_control_4afdc0(PcRaceContext& c, std::uint32_t w) {
    PcRaceMemory& m = c.memory;
    driving::PcMatrixStack& stack = c.matrices;
    if ((m.u32(w) & 1u) != 0) {
        // The offset grows by the step at each call, so the initial (0.1, -0.1, 0) has moved the
        // layer by (1, -1, 0) after ten calls.
        for (std::uint32_t i = 0; i < 3; ++i)
            m.putf(w + 28 + 4 * i, (X87(m.f32(w + 28 + 4 * i)) + X87(m.f32(w + 40 + 4 * i))).stored());
        driving::pc_matrix_push_unit(stack);
        driving::pc_matrix_rotate_x(stack, 1.5707964f);
        driving::pc_matrix_translate_vector(stack, {m.f32(w + 28), m.f32(w + 32), m.f32(w + 36)});
        std::array<std::uint8_t, 64> scaling{};
        driving::pc_d3dx_matrix_scaling(Bytes(scaling.data(), scaling.size()), m.f32(w + 16), m.f32(w + 20),
                                        m.f32(w + 24));
        driving::pc_matrix_multiply_current(stack, Bytes(scaling.data(), scaling.size()));
        driving::pc_matrix_get(stack, view(m, w + 64));
        driving::pc_matrix_pop(stack);
    }
    if ((m.u32(w) & 2u) != 0) scene_effects_transition_4afcc0(m, w + 144);
    if ((m.u32(w) & 8u) != 0) scene_effects_headlights_4af630(c, w + 304);
}

// Only clears the five enable bits; higher bits and the rest of the work keep their values.
void scene_effects_destroy_4afc70(PcRaceMemory& m, std::uint32_t w) {
    for (std::uint32_t bit : {1u, 2u, 4u, 8u, 16u})
        if ((m.u32(w) & bit) != 0) m.put32(w, m.u32(w) & ~bit);
}

void scene_effects_transition_4afcc0(PcRaceMemory& m, std::uint32_t r) {
    const std::int16_t countdown = m.i16(r + 20);
    // A zero word at +92 of the player's work pauses the transition with its countdown kept, and a
    // negative countdown means idle.
    if (m.u32(m.u32(particles::kPlayerWorkWord) + 92) == 0 || countdown < 0) return;
    const std::uint32_t target = m.u32(r + 4), current = m.u32(r + 8);
    if (current == target) {
        m.put16(r + 20, 0xFFFF);
        return;
    }
    // Only a change from 1 to 0 fades out; other changes fade in.
    const bool falling = current == 1 && target == 0;
    if (countdown == 0) {
        m.put16(r + 20, 0xFFFF);
        if (falling) {
            m.putf(r + 12, 0.0f);
            m.put32(r + 8, 0);
            // Bit 2 is cleared through the work pointer, since r addresses only the transition
            // record, and the control then stops calling here. After a fade in the bit stays set.
            const std::uint32_t work = m.u32(kWorkWord);
            m.put32(work, m.u32(work) & ~2u);
        } else {
            m.put32(r + 8, target);
            m.putf(r + 12, 1.0f);
        }
        return;
    }
    // Only the first call of a run sets the starting level. Fading in, the level is 0.0083 after
    // that call and 0.9967 after the 120th; the 121st finds the countdown at 0 and writes 1.0.
    if (countdown == 120) m.putf(r + 12, falling ? 1.0f : 0.0f);
    const float level = m.f32(r + 12);
    m.putf(r + 12, falling ? level - kLevelStep : level + kLevelStep);
    m.put16(r + 20, static_cast<std::uint16_t>(countdown - 1));
}

std::uint32_t scene_effects_setter(PcRaceMemory& m, const PcRaceCall& call, std::uint32_t& eax) {
    switch (call.address) {
    // Rejects foreign addresses before guest memory is read. An address added here also needs its
    // own case below, or it would run the default branch, which belongs to 0x4AFD90.
    case 0x4AF550: case 0x4AF560: case 0x4AF570: case 0x4AF580: case 0x4AF590: case 0x4AF5A0:
    case 0x4AFB40: case 0x4AFB50: case 0x4AFB60: case 0x4AFB70: case 0x4AFB80: case 0x4AFB90:
    case 0x4AFBA0: case 0x4AFD90: break;
    default: return 0;
    }
    const std::uint32_t w = m.u32(kWorkWord);
    // The setters return the work address in eax; only the read cases replace it with 0 or 1.
    eax = w;
    auto set = [&](std::uint32_t bit) { m.put32(w, m.u32(w) | bit); };
    auto clear = [&](std::uint32_t bit) { m.put32(w, m.u32(w) & ~bit); };
    // Looks at the low byte alone, which is enough for bits up to 128.
    auto read = [&](std::uint32_t bit) { eax = (m.u8(w) & bit) != 0 ? 1u : 0u; };
    switch (call.address) {
    case 0x4AF550: m.put32(w + 128, 0x7FFFFFFF); break;
    case 0x4AF560: set(1); break;
    case 0x4AF570: clear(1); break;
    case 0x4AF580: set(4); break;
    case 0x4AF590: clear(4); break;
    case 0x4AF5A0: read(4); break;
    case 0x4AFB40: set(8); break;
    case 0x4AFB50: clear(8); break;
    case 0x4AFB60: read(8); break;
    case 0x4AFB70: set(16); break;
    case 0x4AFB80: clear(16); break;
    case 0x4AFB90: read(16); break;
    case 0x4AFBA0: clear(2); break;
    default:
        // Arms a transition of 120 steps. Argument 2 asks for target 1 and sets the enable bit.
        // Another argument asks for target 0 and leaves the bit alone, so the fade out runs only
        // if the bit is still set.
        m.put16(w + 164, 120);
        m.put32(w + 148, call.args[0] == 2 ? 1u : 0u);
        if (call.args[0] == 2) set(2);
        break;
    }
    return 1;
}

// The module's entries run the scene effects on the game's own work.
void scene_effects_init_4afbb0(PcRaceContext& c) { scene_effects_init_4afbb0(c, kSceneEffectsWork); }
void scene_effects_destroy_4afc70(PcRaceContext& c) { scene_effects_destroy_4afc70(c.memory, kSceneEffectsWork); }
void scene_effects_control_4afdc0(PcRaceContext& c) { scene_effects_control_4afdc0(c, kSceneEffectsWork); }
// The setter finds the work through the pointer at kWorkWord, while the entries above pass
// kSceneEffectsWork, so that pointer has to be in place before this is called.
std::uint32_t scene_effects_setter(PcRaceContext& c, const PcRaceCall& call, std::uint32_t& eax) {
    return scene_effects_setter(c.memory, call, eax);
}

}  // namespace velora::platform

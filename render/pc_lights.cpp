// Lights, fog and the reflection matrix of the scene's environments.
#include "bridge/d3dx_math.h"
#include "bridge/x87.h"
#include "bridge/matrix_arith.h"
#include "render/embedded_shader_data.h"
#include "render/pc_flush.h"
#include "render/render_local.h"

#include <cstring>
#include <stdexcept>

namespace velora::platform {
namespace {

using render_local::as_float;
using render_local::bits;

using driving::Bytes;
using driving::X87;

constexpr std::uint32_t kSky = 0x95DC20;
constexpr std::uint32_t kAmbient = 0x95DC30;
using render_local::kAmbientSum;
constexpr std::uint32_t kDirectionalCount = 0x95DC5C;
constexpr std::uint32_t kSpotCount = 0x95DC60;
constexpr std::uint32_t kPointCount = 0x95DC64;
using render_local::kSlotEnable;
using render_local::kSlotLight;
// Five slots of 16 bytes. Slot 0 takes the directional light, slots 1 and 2 spot lights, slots 3
// and 4 point lights.
constexpr std::uint32_t kSlotScaled = 0x95DE84;
constexpr std::uint32_t kScaledWanted = 0x89EDC8;
constexpr std::uint32_t kScaledInUse = 0x89EDCC;
constexpr std::uint32_t kScaledRequest = 0x89EDD0;

std::array<float, 4> exe4(std::uint32_t at) {
    return {as_float(pc_shader_data_u32(at)), as_float(pc_shader_data_u32(at + 4)), as_float(pc_shader_data_u32(at + 8)),
            as_float(pc_shader_data_u32(at + 12))};
}
std::array<float, 4> view4(Bytes b, std::size_t at) { return {b.f32(at), b.f32(at + 4), b.f32(at + 8), b.f32(at + 12)}; }
std::array<float, 4> globals4(PcRenderGlobals& g, std::uint32_t at) {
    return {g.f(at), g.f(at + 4), g.f(at + 8), g.f(at + 12)};
}
void put4(PcRenderGlobals& g, std::uint32_t at, const std::array<float, 4>& v) {
    for (std::uint32_t i = 0; i < 4; ++i) g.putf(at + 4 * i, v[i]);
}

// Zeroes eight consecutive words: the three counts and the five words after them.
void clear_light_words(PcRenderGlobals& g) {
    for (std::uint32_t a = kDirectionalCount; a < 0x95DC7C; a += 4) g.w(a) = 0;
}

}  // namespace

// Stores the slot's scaled diffuse colour for light_colours_410d00. The factor at offset 144 is
// clamped to 1..2 and halved, so the colour is multiplied by 0.5 to 1: a factor of 1.5 gives 0.75,
// and 3 is cut to 2 and gives 1. The fourth component is copied unscaled.
void Flush::light_specular(std::uint32_t slot, Bytes record) {
    record.require(148);
    X87 p(record.f32(144));
    if (p < X87(1.0f)) p = X87(1.0f);
    else if (p > X87(2.0f)) p = X87(2.0f);
    const X87 k = p * X87(0.5f);
    const std::array<float, 4> colour = {(X87(record.f32(8)) * k).stored(), (X87(record.f32(12)) * k).stored(),
                                         (X87(record.f32(16)) * k).stored(), record.f32(20)};
    put4(globals, kSlotScaled + 16 * slot, colour);
}

// Sorts a record by its type word into a slot and uploads that slot's vertex constants. A record
// is one enable word followed by the 26 words of a Direct3D light, so light fields sit 4 bytes
// further on than in the plain structure. Types other than 1, 2 and 3 are ignored.
void Flush::light_add_4107a0(Bytes record) {
    record.require(8);
    const std::uint32_t type = record.u32(4);
    // Needs 108 bytes, the enable word plus 104 bytes of light. The slot copy starts at the type
    // word, so diffuse begins at offset 4 in the slot and specular at 20.
    auto place = [&](std::uint32_t slot) {
        record.require(108);
        globals.w(kSlotEnable + 4 * slot) = 1;
        for (std::uint32_t i = 0; i < 26; ++i) globals.w(kSlotLight + 104 * slot + 4 * i) = record.u32(4 + 4 * i);
    };
    // Three attenuation coefficients, with the range as fourth component.
    auto attenuation = [&] {
        return std::array<float, 4>{record.f32(88), record.f32(92), record.f32(96), record.f32(80)};
    };
    if (type == 3) {
        // The count rises for each directional record, but only the first one gets the slot. The
        // enable word is not consulted for this type.
        const std::uint32_t count = globals.w(kDirectionalCount)++;
        if (count != 0) return;
        place(0);
        vertex_constant(21, view4(record, 8));
        light_specular(0, record);
        const std::array<float, 4> sky = globals4(globals, kSky), ambient = globals4(globals, kAmbient);
        std::array<float, 4> half{}, sum{}, c27{};
        for (int i = 0; i < 3; ++i) {
            // With sky 0.6, ambient 0.2 and a light ambient of 0.1, half is 0.2, sum is 0.3 and
            // constant 27 receives 0.5. Sky and ambient must therefore be in the globals before
            // the light is added.
            half[i] = ((X87(sky[i]) - X87(ambient[i])) * X87(0.5f)).stored();
            sum[i] = (X87(ambient[i]) + X87(record.f32(40 + 4 * i))).stored();
            c27[i] = (X87(sum[i]) + X87(half[i])).stored();
        }
        vertex_constant(26, half);
        // The material code reads this sum again for its pixel constants.
        put4(globals, kAmbientSum, sum);
        vertex_constant(27, c27);
    } else if (type == 2) {
        // A disabled spot light neither counts nor takes a slot. From the third enabled one on,
        // the count still rises but nothing is stored.
        if (record.u32(0) == 0) return;
        const std::uint32_t n = globals.w(kSpotCount)++;
        if (n >= 2) return;
        place(1 + n);
        vertex_constant(22 + n, view4(record, 8));
        vertex_constant(28 + n, view4(record, 40));
        light_specular(1 + n, record);
        vertex_constant(44 + n, attenuation());
        // The record holds full cone angles, so both are halved before the cosine.
        const X87 cos_theta(driving::x87_cos(X87(record.f32(100)) * X87(0.5f)));
        const X87 cos_phi(driving::x87_cos(X87(record.f32(104)) * X87(0.5f)));
        const X87 d = cos_theta - cos_phi;
        // Scale and offset of a linear ramp over the cosine: 1 at the inner half-angle, 0 at the
        // outer. For angles of 60 and 120 degrees the cosines are 0.866 and 0.5, giving 2.732 and
        // -1.366. The two cosines must differ, since their difference is the divisor.
        vertex_constant(48 + n, {(X87(1.0f) / d).stored(), (-cos_phi / d).stored(), record.f32(84), record.f32(88)});
    } else if (type == 1) {
        if (record.u32(0) == 0) return;
        const std::uint32_t n = globals.w(kPointCount)++;
        if (n >= 2) return;
        // Point lights follow the two spot slots, and their constants likewise sit two above those
        // of the spots.
        place(3 + n);
        vertex_constant(24 + n, view4(record, 8));
        vertex_constant(30 + n, view4(record, 40));
        light_specular(3 + n, record);
        vertex_constant(46 + n, attenuation());
    }
}

// Switches constants 21 to 25 between plain and scaled diffuse colours, together with constant 16.
// The in-use word remembers which set is loaded, so repeated calls return without uploading. A
// scaled request made while scaling is not wanted falls through to the plain set.
void Flush::light_colours_410d00(bool scaled) {
    if (scaled && globals.w(kScaledWanted) != 0) {
        if (globals.w(kScaledInUse) == 1) return;
        globals.w(kScaledInUse) = 1;
        vertex_constant(16, exe4(0x6222DC));
        for (std::uint32_t i = 0; i < 5; ++i)
            if (globals.w(kSlotEnable + 4 * i) != 0) vertex_constant(21 + i, globals4(globals, kSlotScaled + 16 * i));
        return;
    }
    if (globals.w(kScaledInUse) == 0) return;
    globals.w(kScaledInUse) = 0;
    vertex_constant(16, exe4(0x6222CC));
    for (std::uint32_t i = 0; i < 5; ++i)
        if (globals.w(kSlotEnable + 4 * i) != 0) vertex_constant(21 + i, globals4(globals, kSlotLight + 104 * i + 4));
}

// The device light keeps the caller's index, while the shader slot is chosen by type in
// light_add_4107a0; the two numbers need not agree.
void Flush::env_light(std::uint32_t index, Bytes record) {
    record.require(4);
    const std::uint32_t enabled = record.u32(0);
    device.light_enable(index, enabled);
    if (enabled) {
        record.require(108);
        std::uint32_t words[26];
        for (std::uint32_t i = 0; i < 26; ++i) words[i] = record.u32(4 + 4 * i);
        device.set_light(index, words);
    }
    light_add_4107a0(record);
}

void Flush::environment_408a80() {
    std::array<float, 16> r =
        driving::pc_d3dx_matrix_multiply(globals.matrix(0x95BFD8), globals.matrix(0x95C018));
    // Flips the sign of the product's third column and then drops the translation, leaving a
    // transform for directions.
    for (int i : {2, 6, 10}) r[i] = (-X87(r[i])).stored();
    r[12] = r[13] = r[14] = 0.0f;
    globals.put_matrix(0x95BF98, r);
}

// Clearing the in-use word goes together with uploading the plain version of constant 16;
// otherwise light_colours_410d00 would skip a switch that is needed.
void render_lights_reset_410740(PcFlushContext& context) {
    Flush f(context);
    clear_light_words(f.globals);
    f.globals.w(kScaledWanted) = 0;
    f.globals.w(kScaledInUse) = 0;
    f.globals.w(kScaledRequest) = 0;
    f.vertex_constant(16, exe4(0x6222CC));
}

void render_light_ambient_410710(PcFlushContext& context, const std::array<float, 4>& colour) {
    put4(*context.globals, kAmbient, colour);
}

void render_light_add_4107a0(PcFlushContext& context, Bytes record) { Flush(context).light_add_4107a0(record); }

void render_environment_40d840(PcFlushContext& context, std::int32_t environment, std::uint8_t flags,
                               const PcEnvironmentRenderTables& tables) {
    // The low two flag bits must be exactly 2: flags 2 and 6 go on, 3 does not. Both cases return
    // before the index check, so only the remaining calls can throw for a bad index.
    if (environment == -1 || (flags & 3) != 2) return;
    if (environment < 0 || environment > 2) throw std::runtime_error("40D840 environment index");
    if (tables.lights.data == nullptr || tables.fog.data == nullptr) Bytes::null_view();
    const auto e = static_cast<std::uint32_t>(environment);
    // Every record is checked before anything changes.
    tables.fog.sub(28 * e, 28);
    // For environment 1 the offsets are 160, 1760, 1920, 800 and 960: one main record per
    // environment, then two blocks holding a pair for each.
    for (std::uint32_t at : {160 * e, 1440 + 320 * e, 1600 + 320 * e, 480 + 320 * e, 640 + 320 * e})
        tables.lights.sub(at, 160);
    Flush f(context);
    PcRenderGlobals& g = f.globals;

    const Bytes fog = tables.fog.sub(28 * e, 28);
    const std::uint32_t mode = fog.u32(4);
    const float density = fog.f32(16);
    // The density threshold applies to linear fog too, although that mode does not otherwise use
    // the density.
    if (fog.u32(0) != 0 && mode != 0 && X87(density) > X87(as_float(pc_shader_data_u32(0x619A34)))) {
        f.render_state(28, 1);
        f.render_state(34, fog.u32(20));
        if (mode == 3) {
            // Flipping the top bit negates the float without arithmetic: a stored -50 becomes a
            // fog start of 50.
            f.render_state(36, fog.u32(8) ^ 0x80000000u);
            f.render_state(37, fog.u32(12) ^ 0x80000000u);
            f.render_state(35, 3);
        } else if ((mode == 1 || mode == 2) && tables.table_fog != 0) {
            // Exponential fog goes to the device unchanged when table fog is available.
            f.render_state(38, bits(density));
            f.render_state(35, mode);
        } else if (mode == 1 || mode == 2) {
            const X87 a(as_float(pc_shader_data_u32(mode == 1 ? 0x61F63C : 0x61F644)));
            const X87 b(as_float(pc_shader_data_u32(mode == 1 ? 0x61F640 : 0x61F648)));
            const X87 c(as_float(pc_shader_data_u32(mode == 1 ? 0x628158 : 0x62815C)));
            const X87 d(as_float(pc_shader_data_u32(0x6280F0)));
            // Stands in for exponential fog with a linear range. With Y = 0.8 and K = 0.01, start
            // is 20 and end is 80. The product w * K does not depend on the density, so doubling
            // the density simply halves both distances.
            const X87 o = X87(1.0f) / X87(density);
            const X87 w = o * a;
            const X87 F = o * b;
            const X87 K = c / (F - w);
            const X87 S = d - w * K;
            const X87 Y = S < X87(1.0f) ? S : X87(1.0f);
            const X87 X = X87(1.0f) / K;
            f.render_state(36, bits(((X87(1.0f) - Y) * X).stored()));
            f.render_state(37, bits((Y * X).stored()));
            f.render_state(35, 3);
        } else {
            // An unknown mode leaves fog enabled but selects no table mode.
            f.render_state(35, 0);
        }
    } else {
        f.render_state(28, 0);
    }

    const Bytes first = tables.lights.sub(160 * e, 160);
    // Both colours are written before the first env_light call, because adding the directional
    // light reads them.
    put4(g, kSky, {first.f32(108), first.f32(112), first.f32(116), 1.0f});
    put4(g, kAmbient, {first.f32(120), first.f32(124), first.f32(128), 1.0f});
    clear_light_words(g);
    g.w(kScaledWanted) = 0;
    g.w(kScaledInUse) = 0;
    f.vertex_constant(16, exe4(0x6222CC));
    // The order decides who gets a slot: the main record comes first, and the earlier spot or
    // point lights take the two places of their type.
    f.env_light(0, first);
    f.env_light(1, tables.lights.sub(1440 + 320 * e, 160));
    f.env_light(2, tables.lights.sub(1600 + 320 * e, 160));
    f.env_light(3, tables.lights.sub(480 + 320 * e, 160));
    f.env_light(4, tables.lights.sub(640 + 320 * e, 160));
}

void render_environment_matrix_4089a0(PcFlushContext& context, std::uint32_t mode, const std::array<float, 16>& m) {
    Flush f(context);
    if (mode == 1) {
        driving::PcMatrix16 inverse{};
        // A matrix that cannot be inverted leaves the previous one in place, and the product is
        // still recomputed from it.
        if (driving::pc_d3dx_matrix_inverse(inverse, m)) f.globals.put_matrix(0x95C018, inverse);
    } else {
        f.globals.put_matrix(0x95C018, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    }
    f.environment_408a80();
}

}  // namespace velora::platform

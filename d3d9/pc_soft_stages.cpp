/*
 * Turns device state words into plain values for the pixel steps and computes a pixel's colour
 * through the fixed-function texture stages. stage_cascade unpacks the enabled stages once, and
 * run_stages then carries a set of registers through them for one pixel, with StageRun working out
 * each stage's arguments and operations and calling the caller's sampler when a texture is needed.
 * Nothing is kept between calls: all state is in the arguments and locals, so one cascade can
 * serve many pixels as long as the states stay the same.
 */
#include "d3d9/pc_soft_stages.h"

#include <cstring>

#include "d3d9/d3d9_local.h"

namespace velora::platform::soft {

namespace {

using d3d9_local::bits_float;

}  // namespace

// The array is indexed by render-state number. Switches become true for any nonzero word, while
// function, operation and factor codes are passed on unchanged for the pixel steps to interpret.
PixelRules pixel_rules(const std::array<std::uint32_t, 256>& rs) {
    PixelRules r{};
    r.alpha_test = rs[15] != 0;
    r.alpha_function = rs[25];
    // Only the low byte counts, so 0x1FF gives a reference of 255.
    r.alpha_ref = rs[24] & 0xFF;
    r.fog = rs[28] != 0;
    r.fog_mode = rs[35];
    // These words hold the bit pattern of a float, not a number to convert: 0x3F800000 means 1.0.
    r.fog_start = bits_float(rs[36]);
    r.fog_end = bits_float(rs[37]);
    r.fog_density = bits_float(rs[38]);
    // Red is in bits 16 to 23, green in 8 to 15 and blue in the low byte: 0x00FF8000 gives 1,
    // about 0.502 and 0. The word's top byte is ignored here, unlike in the blend colour below.
    r.fog_colour = {((rs[34] >> 16) & 0xFF) / 255.0f, ((rs[34] >> 8) & 0xFF) / 255.0f, (rs[34] & 0xFF) / 255.0f, 0.0f};
    r.stencil = rs[52] != 0;
    r.stencil_fail = rs[53];
    r.stencil_depth_fail = rs[54];
    r.stencil_pass = rs[55];
    r.stencil_function = rs[56];
    r.stencil_ref = rs[57];
    r.stencil_mask = rs[58];
    r.stencil_write_mask = rs[59];
    r.depth = rs[7] != 0;
    r.depth_write = rs[14] != 0;
    r.depth_function = rs[23];
    r.depth_bias = bits_float(rs[195]);
    r.blend = rs[27] != 0;
    r.source_blend = rs[19];
    r.destination_blend = rs[20];
    r.blend_operation = rs[171];
    r.blend_colour[0] = ((rs[193] >> 16) & 0xFF) / 255.0f;
    r.blend_colour[1] = ((rs[193] >> 8) & 0xFF) / 255.0f;
    r.blend_colour[2] = (rs[193] & 0xFF) / 255.0f;
    r.blend_colour[3] = (rs[193] >> 24) / 255.0f;
    r.write_mask = rs[168];
    return r;
}

namespace {

using Lanes = Lanes4;

// The registers and the stage operations run on four lanes: each lane does
// the scalar operations of the channel in their order, so the values are
// those of one channel at a time.
[[gnu::always_inline]] inline Lanes splat(float v) { return Lanes{v, v, v, v}; }
// Alpha ends up in lane 3, which the argument modifiers and the blend factors rely on.
[[gnu::always_inline]] inline Lanes lanes_of(const V4& v) { return Lanes{v.x, v.y, v.z, v.w}; }

// A packed colour word (alpha in the top byte) as r, g, b, a in [0, 1]:
// unpack_colour's values.
[[gnu::always_inline]] inline Lanes colour_lanes(std::uint32_t word) {
    // Each cast keeps just the low byte of the shifted word: 0x80FF4000 yields the bytes FF, 40,
    // 00 and 80 in lane order.
    return Lanes{byte_unit(static_cast<std::uint8_t>(word >> 16)), byte_unit(static_cast<std::uint8_t>(word >> 8)),
                 byte_unit(static_cast<std::uint8_t>(word)), byte_unit(static_cast<std::uint8_t>(word >> 24))};
}

// unit_clamp on each lane.
[[gnu::always_inline]] inline Lanes unit_lanes(const Lanes& v) {
    // A NaN fails both comparisons and ends as 0. The order of the operands matters for that, as
    // it does for 1.5 giving 1 and -0.25 giving 0.
    const Lanes below_one = v <= splat(1.0f) ? v : splat(1.0f);
    return v >= splat(0.0f) ? below_one : splat(0.0f);
}

// current and temp carry results from stage to stage, texture and constant are set anew for each
// stage, and the others keep their values for the whole pixel.
struct Registers {
    Lanes diffuse, current, temp, factor, specular, texture, constant;
};

// One stage's arguments and operations. Its texture is sampled on first
// use, and at most once.
struct StageRun {
    const StageTextures& textures;
    std::uint32_t stage;
    const Stage& s;
    const V4* at;
    const V4* right;
    const V4* below;
    Registers& r;
    bool sampled = false;

    [[gnu::always_inline]] const Lanes& texture() {
        if (!sampled) {
            // Set even when no texture is bound; the register then keeps the 1 in every lane that
            // run_stages stored.
            sampled = true;
            if ((textures.bound_mask >> stage & 1u) != 0 && textures.sample != nullptr) {
                const V4& a = at[s.set];
                const V4& x = right[s.set];
                const V4& y = below[s.set];
                // The differences to the right and lower neighbours are the coordinate's change
                // per pixel. With u at 0.25 here and 0.2578125 one column right, dudx is
                // 0.0078125, one texel of a texture 128 wide.
                r.texture =
                    lanes_of(textures.sample(textures.context, stage, a, x.x - a.x, x.y - a.y, y.x - a.x, y.y - a.y));
            }
        }
        return r.texture;
    }

    [[gnu::always_inline]] Lanes argument(std::uint32_t arg) {
        Lanes a;
        // The low four bits pick the register; 1 and the codes not listed read current.
        switch (arg & 0xF) {
            case 0: a = r.diffuse; break;
            case 2: a = texture(); break;
            case 3: a = r.factor; break;
            case 4: a = r.specular; break;
            case 5: a = r.temp; break;
            case 6: a = r.constant; break;
            default: a = r.current; break;
        }
        // The complement comes before the alpha copy, so with both bits set every lane gets one
        // minus alpha: argument 0x32 with a texture alpha of 0.25 gives 0.75.
        if ((arg & 0x10) != 0) a = splat(1.0f) - a;
        if ((arg & 0x20) != 0) a = splat(a[3]);
        return a;
    }

    // Products and sums of one channel may trade operands where the
    // scalar form had them the other way round: the rounded result is the
    // same (a NaN, whose payload could differ, is clamped to 0 after).
    [[gnu::always_inline]] Lanes operation(std::uint32_t op, std::uint32_t arg0, std::uint32_t arg1, std::uint32_t arg2) {
        // The first argument is read for every operation, even 3, which ignores it; the other two
        // are read only where a case uses them.
        const Lanes a1 = argument(arg1);
        // f weighs the first argument: f 0.25 with 0.8 and 0.4 gives 0.2 + 0.3 = 0.5.
        auto blend = [&](float f) { return splat(f) * a1 + splat(1.0f - f) * argument(arg2); };
        switch (op) {
            case 3: return argument(arg2);
            case 4: return a1 * argument(arg2);
            case 5: return splat(2.0f) * a1 * argument(arg2);
            case 6: return splat(4.0f) * a1 * argument(arg2);
            case 7: return a1 + argument(arg2);
            // Results may leave 0 to 1, as here or in the subtraction below; run_stages clamps
            // them.
            case 8: return a1 + argument(arg2) - splat(0.5f);
            case 9: return splat(2.0f) * (a1 + argument(arg2) - splat(0.5f));
            case 10: return a1 - argument(arg2);
            case 11: {
                const Lanes a2 = argument(arg2);
                return a1 + a2 - a1 * a2;
            }
            case 12: return blend(r.diffuse[3]);
            // Samples the texture for its alpha even when neither argument names it.
            case 13: return blend(texture()[3]);
            case 14: return blend(r.factor[3]);
            case 15: {
                const float f = texture()[3];
                // Unlike case 13, the first argument is added whole, as a colour already
                // multiplied by its alpha.
                return a1 + splat(1.0f - f) * argument(arg2);
            }
            case 16: return blend(r.current[3]);
            case 18: return a1 + splat(a1[3]) * argument(arg2);
            case 19: return a1 * argument(arg2) + splat(a1[3]);
            case 20: return a1 + splat(1.0f - a1[3]) * argument(arg2);
            case 21: return (splat(1.0f) - a1) * argument(arg2) + splat(a1[3]);
            case 24: {
                // A dot product of values stored around 0.5: two arguments of (1, 0.5, 0.5) give 4
                // * 0.25 = 1, copied to all lanes.
                const Lanes m = (a1 - splat(0.5f)) * (argument(arg2) - splat(0.5f));
                return splat(4.0f * (m[0] + m[1] + m[2]));
            }
            case 25: {
                const Lanes a0 = argument(arg0);
                return a0 + a1 * argument(arg2);
            }
            case 26: {
                const Lanes a0 = argument(arg0);
                // The third argument is a weight for each lane, not a single alpha.
                return a0 * a1 + (splat(1.0f) - a0) * argument(arg2);
            }
            // Operation 2 and the codes without a case select the first argument.
            default: return a1;
        }
    }
};

}  // namespace

void stage_cascade(const StageWords& stages, std::uint32_t texture_factor, bool specular_enable, StageCascade& out) {
    out.count = 0;
    for (const auto& w : stages) {
        // The first stage with a colour operation below 2 ends the cascade, whatever follows it:
        // operations 4, 1, 4 give a count of 1.
        if (w[1] < 2) break;
        Stage& s = out.stages[out.count++];
        s.colour_op = w[1];
        s.colour_arg1 = w[2];
        s.colour_arg2 = w[3];
        s.alpha_op = w[4];
        s.alpha_arg1 = w[5];
        s.alpha_arg2 = w[6];
        s.colour_arg0 = w[26];
        s.alpha_arg0 = w[27];
        s.result = w[28];
        // The mask keeps the index within the eight coordinate sets and drops the upper bits, so
        // 0x10002 selects set 2.
        s.set = w[11] & 7u;
        s.constant = colour_lanes(w[32]);
    }
    out.factor = colour_lanes(texture_factor);
    out.specular_enable = specular_enable;
}

V4 run_stages(const StageCascade& cascade, const StageTextures& textures, const V4& diffuse, const V4& specular,
              const V4* at, const V4* right, const V4* below) {
    Registers r;
    r.diffuse = lanes_of(diffuse);
    // Stage 0 therefore reads diffuse when it asks for current, and with no enabled stage the
    // diffuse colour goes through unclamped.
    r.current = r.diffuse;
    r.temp = splat(0.0f);
    r.factor = cascade.factor;
    r.specular = lanes_of(specular);
    for (std::uint32_t stage = 0; stage < cascade.count; ++stage) {
        const Stage& s = cascade.stages[stage];
        // A stage without a texture reads 1 in every lane, so multiplying by it leaves the other
        // argument unchanged.
        r.texture = splat(1.0f);
        r.constant = s.constant;
        StageRun call{textures, stage, s, at, right, below, r};
        Lanes result = unit_lanes(call.operation(s.colour_op, s.colour_arg0, s.colour_arg1, s.colour_arg2));
        // The colour operation filled lane 3 too, but that value is always replaced: by current's
        // alpha when the alpha operation is off, by the dot product for operation 24, or by the
        // alpha operation's own result.
        if (s.alpha_op < 2) result[3] = r.current[3];
        else if (s.colour_op == 24) result[3] = result[0];
        else result[3] = unit_clamp(call.operation(s.alpha_op, s.alpha_arg0, s.alpha_arg1, s.alpha_arg2)[3]);
        // Stored only after both operations have run, so the alpha operation still sees the
        // registers as the stage found them.
        if (s.result == 5) r.temp = result;
        else r.current = result;
    }
    V4 out{r.current[0], r.current[1], r.current[2], r.current[3]};
    // Added after the last clamp, so a channel can pass 1 here: 0.8 + 0.5 leaves 1.3. Alpha is not
    // touched.
    if (cascade.specular_enable) {
        out.x += specular.x;
        out.y += specular.y;
        out.z += specular.z;
    }
    return out;
}

V4 fixed_function_stages(const StageWords& stages, std::uint32_t texture_factor, bool specular_enable,
                         const StageTextures& textures, const V4& diffuse, const V4& specular, const V4* at,
                         const V4* right, const V4* below) {
    StageCascade cascade;
    // Unpacks the stages on every call; for many pixels under the same states, build the cascade
    // once and call run_stages.
    stage_cascade(stages, texture_factor, specular_enable, cascade);
    return run_stages(cascade, textures, diffuse, specular, at, right, below);
}

}  // namespace velora::platform::soft

#include "d3d9/pc_soft_stages.h"

#include <cstring>

namespace velora::platform::soft {

namespace {

float bits_float(std::uint32_t word) {
    float f;
    std::memcpy(&f, &word, sizeof f);
    return f;
}

// [0, 1], NaN to 0.
inline float unit(float v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; }

}  // namespace

PixelRules pixel_rules(const std::array<std::uint32_t, 256>& rs) {
    PixelRules r{};
    r.alpha_test = rs[15] != 0;
    r.alpha_function = rs[25];
    r.alpha_ref = rs[24] & 0xFF;
    r.fog = rs[28] != 0;
    r.fog_mode = rs[35];
    r.fog_start = bits_float(rs[36]);
    r.fog_end = bits_float(rs[37]);
    r.fog_density = bits_float(rs[38]);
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
    r.write_mask = rs[168];
    return r;
}

namespace {

struct Registers {
    V4 diffuse, current, temp, factor, specular, texture, constant;
    bool sampled = false;
};

struct StageCall {
    const StageTextures& textures;
    std::uint32_t stage;
    const V4& at;
    const V4& right;
    const V4& below;
    Registers& r;

    const V4& texture() {
        if (!r.sampled) {
            r.sampled = true;
            if ((textures.bound_mask >> stage & 1u) != 0 && textures.sample != nullptr)
                r.texture = textures.sample(textures.context, stage, at, right.x - at.x, right.y - at.y,
                                            below.x - at.x, below.y - at.y);
        }
        return r.texture;
    }

    V4 argument(std::uint32_t arg) {
        V4 a;
        switch (arg & 0xF) {
            case 0: a = r.diffuse; break;
            case 2: a = texture(); break;
            case 3: a = r.factor; break;
            case 4: a = r.specular; break;
            case 5: a = r.temp; break;
            case 6: a = r.constant; break;
            default: a = r.current; break;
        }
        if ((arg & 0x10) != 0) a = {1.0f - a.x, 1.0f - a.y, 1.0f - a.z, 1.0f - a.w};
        if ((arg & 0x20) != 0) a = {a.w, a.w, a.w, a.w};
        return a;
    }

    V4 operation(std::uint32_t op, std::uint32_t arg0, std::uint32_t arg1, std::uint32_t arg2) {
        const V4 a1 = argument(arg1);
        auto a2v = [&] { return argument(arg2); };
        auto each = [](const V4& p, const V4& q, auto f) { return V4{f(p.x, q.x), f(p.y, q.y), f(p.z, q.z), f(p.w, q.w)}; };
        auto blend = [&](float f) {
            const V4 a2 = a2v();
            return each(a1, a2, [f](float p, float q) { return f * p + (1.0f - f) * q; });
        };
        switch (op) {
            case 3: return a2v();
            case 4: return each(a1, a2v(), [](float p, float q) { return p * q; });
            case 5: return each(a1, a2v(), [](float p, float q) { return 2.0f * p * q; });
            case 6: return each(a1, a2v(), [](float p, float q) { return 4.0f * p * q; });
            case 7: return each(a1, a2v(), [](float p, float q) { return p + q; });
            case 8: return each(a1, a2v(), [](float p, float q) { return p + q - 0.5f; });
            case 9: return each(a1, a2v(), [](float p, float q) { return 2.0f * (p + q - 0.5f); });
            case 10: return each(a1, a2v(), [](float p, float q) { return p - q; });
            case 11: return each(a1, a2v(), [](float p, float q) { return p + q - p * q; });
            case 12: return blend(r.diffuse.w);
            case 13: return blend(texture().w);
            case 14: return blend(r.factor.w);
            case 15: {
                const float f = texture().w;
                return each(a1, a2v(), [f](float p, float q) { return p + (1.0f - f) * q; });
            }
            case 16: return blend(r.current.w);
            case 18: {
                const V4 a2 = a2v();
                return {a1.x + a1.w * a2.x, a1.y + a1.w * a2.y, a1.z + a1.w * a2.z, a1.w + a1.w * a2.w};
            }
            case 19: {
                const V4 a2 = a2v();
                return {a1.x * a2.x + a1.w, a1.y * a2.y + a1.w, a1.z * a2.z + a1.w, a1.w + a1.w * a2.w};
            }
            case 20: {
                const V4 a2 = a2v();
                const float k = 1.0f - a1.w;
                return {a1.x + k * a2.x, a1.y + k * a2.y, a1.z + k * a2.z, a1.w + k * a2.w};
            }
            case 21: {
                const V4 a2 = a2v();
                return {(1.0f - a1.x) * a2.x + a1.w, (1.0f - a1.y) * a2.y + a1.w, (1.0f - a1.z) * a2.z + a1.w,
                        a1.w + (1.0f - a1.w) * a2.w};
            }
            case 24: {
                const V4 a2 = a2v();
                const float d = 4.0f * ((a1.x - 0.5f) * (a2.x - 0.5f) + (a1.y - 0.5f) * (a2.y - 0.5f) +
                                        (a1.z - 0.5f) * (a2.z - 0.5f));
                return {d, d, d, d};
            }
            case 25: {
                const V4 a0 = argument(arg0);
                const V4 a2 = a2v();
                return {a0.x + a1.x * a2.x, a0.y + a1.y * a2.y, a0.z + a1.z * a2.z, a0.w + a1.w * a2.w};
            }
            case 26: {
                const V4 a0 = argument(arg0);
                const V4 a2 = a2v();
                return {a0.x * a1.x + (1.0f - a0.x) * a2.x, a0.y * a1.y + (1.0f - a0.y) * a2.y,
                        a0.z * a1.z + (1.0f - a0.z) * a2.z, a0.w * a1.w + (1.0f - a0.w) * a2.w};
            }
            default: return a1;
        }
    }
};

}  // namespace

V4 fixed_function_stages(const StageWords& stages, std::uint32_t texture_factor, bool specular_enable,
                         const StageTextures& textures, const V4& diffuse, const V4& specular, const V4* at,
                         const V4* right, const V4* below) {
    Registers r;
    r.diffuse = diffuse;
    r.current = diffuse;
    r.factor = unpack_colour(texture_factor);
    r.specular = specular;
    for (std::uint32_t stage = 0; stage < 8; ++stage) {
        const auto& s = stages[stage];
        const std::uint32_t colour_op = s[1];
        if (colour_op < 2) break;
        r.sampled = false;
        r.texture = {1.0f, 1.0f, 1.0f, 1.0f};
        r.constant = unpack_colour(s[32]);
        const std::uint32_t set = s[11] & 7u;
        StageCall call{textures, stage, at[set], right[set], below[set], r};
        V4 colour = call.operation(colour_op, s[26], s[2], s[3]);
        colour.x = unit(colour.x);
        colour.y = unit(colour.y);
        colour.z = unit(colour.z);
        float alpha;
        if (s[4] < 2) alpha = r.current.w;
        else if (colour_op == 24) alpha = colour.x;
        else alpha = unit(call.operation(s[4], s[27], s[5], s[6]).w);
        const V4 result{colour.x, colour.y, colour.z, alpha};
        if (s[28] == 5) r.temp = result;
        else r.current = result;
    }
    if (specular_enable) {
        r.current.x += specular.x;
        r.current.y += specular.y;
        r.current.z += specular.z;
    }
    return r.current;
}

}  // namespace velora::platform::soft

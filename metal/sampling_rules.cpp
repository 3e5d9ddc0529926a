#include "metal/sampling_rules.h"

#include "metal/raster_rules.h"

#include <cmath>

#include <emmintrin.h>

namespace velora::metal::rules {

namespace {

// [0, 1], NaN to 0: values that index texels or feed a byte conversion.
[[gnu::always_inline]] inline float unit(float v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; }

// floor(x) without the library call: below 2^23 in size the truncation is
// exact and one step corrects it for negative fractions; zeros keep their
// sign; larger values, infinities and NaN are their own floor.
[[gnu::always_inline]] inline float floor_exact(float x) {
    if (!(std::fabs(x) < 8388608.0f) || x == 0.0f) return x;
    const float t = static_cast<float>(static_cast<std::int32_t>(x));
    return t > x ? t - 1.0f : t;
}

// trunc(h) for h >= 0 or NaN without the library call: below 2^23 the
// conversion truncates exactly; at and above it (and for infinity and NaN)
// the value is its own whole part.
[[gnu::always_inline]] inline float trunc_non_negative(float h) {
    return h < 8388608.0f ? static_cast<float>(static_cast<std::int32_t>(h)) : h;
}

[[gnu::always_inline]] inline float address(float c, std::uint32_t mode) {
    switch (mode) {
        case 2: {  // mirror
            const float a = std::fabs(c);
            const float m = a - 2.0f * trunc_non_negative(a / 2.0f);
            return m > 1.0f ? 2.0f - m : m;
        }
        case 3:  // clamp; NaN to 0 (the sign of a zero never reaches a texel)
            return c >= 0.0f ? (c <= 1.0f ? c : 1.0f) : 0.0f;
        case 5: {  // mirror once; NaN to 1
            const float a = std::fabs(c);
            return a <= 1.0f ? a : 1.0f;
        }
        case 4:  // border: tested by the caller
            return c;
        default:  // wrap
            return c - floor_exact(c);
    }
}

[[gnu::always_inline]] inline bool outside_border(float c, std::uint32_t mode) { return mode == 4 && (c < 0.0f || c > 1.0f); }

// A texel column or row: wrapped in wrap mode, clamped otherwise. `i` is
// within [-1, size] here.
[[gnu::always_inline]] inline std::uint32_t texel_index(std::int64_t i, std::uint32_t size, std::uint32_t mode) {
    const auto n = static_cast<std::int64_t>(size);
    if (mode == 1) {
        // One step brings [-1, size] into range without a division.
        if (i < 0) i += n;
        else if (i >= n) i -= n;
        if (i < 0 || i >= n) i = ((i % n) + n) % n;
        return static_cast<std::uint32_t>(i);
    }
    return static_cast<std::uint32_t>(i < 0 ? 0 : (i > n - 1 ? n - 1 : i));
}

[[gnu::always_inline]] inline V4 texel(const TexelLevel& level, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = level.rgba + (std::size_t{y} * level.width + x) * 4;
    return {byte_unit(p[0]), byte_unit(p[1]), byte_unit(p[2]), byte_unit(p[3])};
}

[[gnu::always_inline]] inline V4 lerp(const V4& a, const V4& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

// The same texel and blend on four lanes at once: each lane does the
// scalar form's operations in its order, so the values are the same.
typedef float Lanes __attribute__((vector_size(16)));

// A texel's four bytes as b / 255 on four lanes: the quotients the byte
// table holds, divided on all four at once.
[[gnu::always_inline]] inline Lanes texel_lanes(const TexelLevel& level, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = level.rgba + (std::size_t{y} * level.width + x) * 4;
    std::int32_t word;
    __builtin_memcpy(&word, p, sizeof word);
    const __m128i zero = _mm_setzero_si128();
    const __m128i ints = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
    return Lanes(_mm_cvtepi32_ps(ints)) / Lanes{255.0f, 255.0f, 255.0f, 255.0f};
}

[[gnu::always_inline]] inline Lanes lerp_lanes(const Lanes& a, const Lanes& b, float t) {
    return a + (b - a) * Lanes{t, t, t, t};
}

constexpr V4 kNoTexture{0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace

V4 unpack_colour(std::uint32_t word) {
    return {byte_unit(static_cast<std::uint8_t>(word >> 16)), byte_unit(static_cast<std::uint8_t>(word >> 8)),
            byte_unit(static_cast<std::uint8_t>(word)), byte_unit(static_cast<std::uint8_t>(word >> 24))};
}

namespace {

[[gnu::always_inline]] inline V4 sample_level_inline(const TexelLevel& level, float u, float v, std::uint32_t filter,
                                                     const SamplerWords& sampler) {
    if (level.rgba == nullptr || level.width == 0 || level.height == 0) return kNoTexture;
    const std::uint32_t mode_u = sampler[1];
    const std::uint32_t mode_v = sampler[2];
    u = address(u, mode_u);
    v = address(v, mode_v);
    if (outside_border(u, mode_u) || outside_border(v, mode_v)) return unpack_colour(sampler[4]);
    // Every mode leaves a finite coordinate in [0, 1]; this keeps NaN and
    // infinities (which the modes turn into NaN) away from the conversions.
    u = unit(u);
    v = unit(v);
    const float w = static_cast<float>(level.width);
    const float h = static_cast<float>(level.height);
    if (filter >= 2) {
        const float fx = u * w - 0.5f;
        const float fy = v * h - 0.5f;
        const float x0f = floor_exact(fx);
        const float y0f = floor_exact(fy);
        const auto x0 = static_cast<std::int64_t>(x0f);
        const auto y0 = static_cast<std::int64_t>(y0f);
        const std::uint32_t xa = texel_index(x0, level.width, mode_u);
        const std::uint32_t xb = texel_index(x0 + 1, level.width, mode_u);
        const std::uint32_t ya = texel_index(y0, level.height, mode_v);
        const std::uint32_t yb = texel_index(y0 + 1, level.height, mode_v);
        const Lanes top = lerp_lanes(texel_lanes(level, xa, ya), texel_lanes(level, xb, ya), fx - x0f);
        const Lanes bottom = lerp_lanes(texel_lanes(level, xa, yb), texel_lanes(level, xb, yb), fx - x0f);
        const Lanes out = lerp_lanes(top, bottom, fy - y0f);
        return {out[0], out[1], out[2], out[3]};
    }
    const auto x = static_cast<std::int64_t>(floor_exact(u * w));
    const auto y = static_cast<std::int64_t>(floor_exact(v * h));
    return texel(level, texel_index(x, level.width, mode_u), texel_index(y, level.height, mode_v));
}

}  // namespace

V4 sample_level(const TexelLevel& level, float u, float v, std::uint32_t filter, const SamplerWords& sampler) {
    return sample_level_inline(level, u, v, filter, sampler);
}

namespace {

// The face and the face coordinates a coordinate addresses: face 0 and
// (x, y) for a flat texture; false when a cube coordinate points nowhere
// or at a face the texture lacks.
[[gnu::always_inline]] inline bool face_point(const TextureView& texture, const V4& coordinate, std::uint32_t& face, float& u, float& v) {
    face = 0;
    u = coordinate.x;
    v = coordinate.y;
    if (!texture.cube) return true;
    const float x = coordinate.x, y = coordinate.y, z = coordinate.z;
    const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    float m;
    if (ax >= ay && ax >= az) {
        m = ax;
        if (x >= 0.0f) face = 0, u = -z, v = -y;
        else face = 1, u = z, v = -y;
    } else if (ay >= az) {
        m = ay;
        if (y >= 0.0f) face = 2, u = x, v = z;
        else face = 3, u = x, v = -z;
    } else {
        m = az;
        if (z >= 0.0f) face = 4, u = x, v = -y;
        else face = 5, u = -x, v = -y;
    }
    if (m == 0.0f) return false;
    u = (u / m + 1.0f) * 0.5f;
    v = (v / m + 1.0f) * 0.5f;
    return face < texture.faces;
}

// Filter choice, mip selection and blending at level of detail `lambda`.
// `base`, when given, is level 0 of the face, already looked up.
V4 sample_face(const TextureView& texture, const SamplerWords& sampler, std::uint32_t face, float u, float v,
               float lambda, const TexelLevel* base = nullptr) {
    auto level = [&](std::uint32_t l) {
        return l == 0 && base != nullptr ? *base : texture.level(texture.context, face, l);
    };
    const std::uint32_t filter = lambda <= 0.0f ? sampler[5] : sampler[6];
    const std::uint32_t n = texture.levels;
    const std::uint32_t top = sampler[9] < n - 1 ? sampler[9] : n - 1;
    const std::uint32_t mip = sampler[7];
    if (lambda > 0.0f && mip != 0) {
        const float last = static_cast<float>(n - 1);
        lambda = lambda < last ? lambda : last;
        if (mip == 1) {
            // round(lambda), halves away from zero, for 0 < lambda <= the
            // last level: the whole part and the fraction are exact there.
            const float whole = trunc_non_negative(lambda);
            const auto nearest = static_cast<std::uint32_t>(whole) + (lambda - whole >= 0.5f ? 1u : 0u);
            const std::uint32_t l = nearest > top ? nearest : top;
            return sample_level_inline(level(l), u, v, filter, sampler);
        }
        const float whole = floor_exact(lambda);
        const auto fl = static_cast<std::uint32_t>(whole);
        const std::uint32_t l0 = fl > top ? fl : top;
        const std::uint32_t l1 = l0 + 1 < n ? l0 + 1 : n - 1;
        const TexelLevel a = level(l0);
        const TexelLevel b = level(l1);
        if (a.rgba == nullptr || b.rgba == nullptr) return kNoTexture;
        const V4 s0 = sample_level_inline(a, u, v, filter, sampler);
        const V4 s1 = sample_level_inline(b, u, v, filter, sampler);
        return lerp(s0, s1, lambda - whole);
    }
    return sample_level_inline(level(top), u, v, filter, sampler);
}

}  // namespace

V4 sample_texture(const TextureView& texture, const SamplerWords& sampler, const V4& coordinate, float dudx,
                  float dvdx, float dudy, float dvdy) {
    if (texture.level == nullptr || texture.faces == 0 || texture.levels == 0) return kNoTexture;
    std::uint32_t face;
    float u, v;
    if (!face_point(texture, coordinate, face, u, v)) return kNoTexture;
    if (texture.cube) dudx = dvdx = dudy = dvdy = 0.0f;

    // With one filter for both sides of level 0 and no mip levels in use,
    // the level of detail chooses nothing: the top level is sampled as the
    // full path would sample it.
    if (sampler[7] == 0 && sampler[5] == sampler[6]) {
        const std::uint32_t n = texture.levels;
        const std::uint32_t top = sampler[9] < n - 1 ? sampler[9] : n - 1;
        return sample_level_inline(texture.level(texture.context, face, top), u, v, sampler[5], sampler);
    }
    const TexelLevel base = texture.level(texture.context, face, 0);
    const float W = static_cast<float>(base.width);
    const float H = static_cast<float>(base.height);
    const float rx = std::sqrt((dudx * W) * (dudx * W) + (dvdx * H) * (dvdx * H));
    const float ry = std::sqrt((dudy * W) * (dudy * W) + (dvdy * H) * (dvdy * H));
    // fmax without the library call: both are square roots of sums of
    // squares, so never -0, and a NaN gives way to the other.
    const float rho = std::isnan(rx) ? ry : (rx >= ry || std::isnan(ry) ? rx : ry);
    float bias;
    static_assert(sizeof bias == sizeof sampler[8]);
    __builtin_memcpy(&bias, &sampler[8], sizeof bias);
    const float lambda = rho > 0.0f ? bias + std::log2(rho) : bias - 100.0f;
    return sample_face(texture, sampler, face, u, v, lambda, &base);
}

V4 sample_texture_at_lod(const TextureView& texture, const SamplerWords& sampler, const V4& coordinate, float lod) {
    if (texture.level == nullptr || texture.faces == 0 || texture.levels == 0) return kNoTexture;
    std::uint32_t face;
    float u, v;
    if (!face_point(texture, coordinate, face, u, v)) return kNoTexture;
    return sample_face(texture, sampler, face, u, v, lod);
}

}  // namespace velora::metal::rules

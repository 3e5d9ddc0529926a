// The interpreter of decoded blobs. It runs once per blob for every vertex
// or pixel a software path shades: no allocation, no checks (the decoder
// made them), nothing but the texture reads of the draw's sampling service.
//
// Arithmetic is single precision with every product and sum rounded by
// itself (the build never contracts to fused multiply-add); sums run left to
// right in component order.
#include "d3d9/pc_shader.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace velora::platform::pc_shader {

namespace {

using F4 = std::array<float, 4>;

inline F4 load(const V4& v) { return {v.x, v.y, v.z, v.w}; }
inline F4 load(const std::array<float, 4>& a) { return a; }
inline V4 to_v4(const F4& f) { return {f[0], f[1], f[2], f[3]}; }

// Where each readable register file of the running state and blob lives,
// taken once per blob run, so that reading a source is an index.
struct Banks {
    // These point into the state and the program, so neither the literals nor the register arrays
    // may be replaced while a blob runs. Writes through target() show up here at once.
    const V4* temp;
    const V4* input;
    const std::array<float, 4>* constant;
    const V4* texture;
    const V4* literal;
};

inline Banks banks_of(const VsState& s, const BlobProgram& p) {
    // The null texture bank is never read, because the decoder refuses texture registers as vertex
    // shader sources.
    return {s.R.data(), s.V.data(), s.C.data(), nullptr, p.literals.data()};
}
inline Banks banks_of(const Ps11State& s, const BlobProgram& p) {
    return {s.R.data(), s.VC.data(), s.C.data(), s.T.data(), p.literals.data()};
}
inline Banks banks_of(const Ps14State& s, const BlobProgram& p) {
    return {s.R.data(), s.VC.data(), s.C.data(), s.T.data(), p.literals.data()};
}

// The index is not checked here; source() has bounded it for the family. The default case is the
// literal file, as the decoder gives a source no output file.
[[gnu::always_inline]] inline F4 fetch(const Banks& b, File file, std::uint16_t index) {
    switch (file) {
        case File::temp: return load(b.temp[index]);
        case File::input: return load(b.input[index]);
        case File::constant: return b.constant[index];
        case File::texture: return load(b.texture[index]);
        default: return load(b.literal[index]);
    }
}

inline V4& target(VsState& s, const Instruction& in) {
    switch (in.dst_file) {
        case File::temp: return s.R[in.dst_index];
        case File::out_pos: return s.oPos;
        case File::out_fog: return s.oFog;
        case File::out_pts: return s.oPts;
        case File::out_colour: return s.oD[in.dst_index];
        // The one destination left for a vertex shader is out_texture.
        default: return s.oT[in.dst_index];
    }
}

inline V4& target(Ps11State& s, const Instruction& in) {
    return in.dst_file == File::temp ? s.R[in.dst_index] : s.T[in.dst_index];
}

inline V4& target(Ps14State& s, const Instruction& in) { return s.R[in.dst_index]; }

[[gnu::always_inline]] inline F4 read(const Banks& b, const Source& src) {
    const F4 r = fetch(b, src.file, src.index);
    if (src.plain) return r;
    // The swizzle comes first and the modifier then works on the chosen components. A component of
    // 0.75 becomes 0.5 with kModBx2, -0.5 with kModBx2Neg and 0.25 with kModComp.
    F4 o{r[src.swizzle[0]], r[src.swizzle[1]], r[src.swizzle[2]], r[src.swizzle[3]]};
    switch (src.modifier) {
        case kModNeg:
            for (float& x : o) x = -x;
            break;
        case kModBx2:
            for (float& x : o) x = x * 2.0f - 1.0f;
            break;
        case kModBx2Neg:
            for (float& x : o) x = -(x * 2.0f - 1.0f);
            break;
        case kModComp:
            for (float& x : o) x = 1.0f - x;
            break;
        default: break;
    }
    return o;
}

inline float dot3(const F4& a, const F4& b) { return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]; }
inline float dot4(const F4& a, const F4& b) { return ((a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]) + a[3] * b[3]; }
inline F4 splat(float v) { return {v, v, v, v}; }

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kLitPowerLimit = 127.9961f;

// Scalar instructions read one component; the assembler writes a replicate
// swizzle, so it is the same in all four; w is the one taken.
inline float rcp(float x) { return x == 1.0f ? 1.0f : x == 0.0f ? kInf : 1.0f / x; }
// The sign is dropped first, so -4 gives 0.5. Zero of either sign gives positive infinity without
// a division.
inline float rsq(float x) {
    const float a = std::fabs(x);
    return a == 1.0f ? 1.0f : a == 0.0f ? kInf : 1.0f / std::sqrt(a);
}

// The third component needs both s[0] and s[1] above 0, and s[2] plays no part. With s[0] = 0.5,
// s[1] = 0.5 and s[3] = 2 the result is (1, 0.5, 0.25, 1). A NaN fails the comparisons and leaves
// the zeros in place.
inline F4 lit(const F4& s) {
    F4 r{1.0f, 0.0f, 0.0f, 1.0f};
    if (s[0] > 0.0f) {
        r[1] = s[0];
        if (s[1] > 0.0f) {
            float power = s[3];
            if (power < -kLitPowerLimit) power = -kLitPowerLimit;
            if (power > kLitPowerLimit) power = kLitPowerLimit;
            r[2] = std::pow(s[1], power);
        }
    }
    return r;
}

// Sources are read in steps, the second and third only once the one- and two-source instructions
// have returned. An instruction thus never reads a source the decoder did not fill. A new
// operation belongs in the switch that matches its source count.
[[gnu::always_inline]] inline F4 compute(const Banks& s, const Instruction& in) {
    const F4 a = read(s, in.src[0]);
    F4 r{};
    switch (in.op) {
        case Op::mov: return a;
        case Op::rcp: return splat(rcp(a[3]));
        case Op::rsq: return splat(rsq(a[3]));
        case Op::lit: return lit(a);
        case Op::m4x4:
        case Op::m3x4:
        case Op::m3x3:
        case Op::m3x2: {
            // The first source is the vector and the rest are rows. m3x4 has a source_count of 5
            // and so four rows, each a three-component product; only m4x4 uses w. Components past
            // the last row stay 0 and are masked out by the decoder.
            const int rows = in.source_count - 1;
            const bool four = in.op == Op::m4x4;
            for (int k = 0; k < rows; ++k) {
                const F4 row = read(s, in.src[1 + k]);
                r[k] = four ? dot4(a, row) : dot3(a, row);
            }
            return r;
        }
        default: break;
    }
    const F4 b = read(s, in.src[1]);
    switch (in.op) {
        case Op::add: for (int c = 0; c < 4; ++c) r[c] = a[c] + b[c]; return r;
        case Op::sub: for (int c = 0; c < 4; ++c) r[c] = a[c] - b[c]; return r;
        case Op::mul: for (int c = 0; c < 4; ++c) r[c] = a[c] * b[c]; return r;
        case Op::dp3: return splat(dot3(a, b));
        case Op::dp4: return splat(dot4(a, b));
        // fmin and fmax return the other operand when one is NaN.
        case Op::min: for (int c = 0; c < 4; ++c) r[c] = std::fmin(a[c], b[c]); return r;
        case Op::max: for (int c = 0; c < 4; ++c) r[c] = std::fmax(a[c], b[c]); return r;
        // With a NaN on either side both slt and sge give 0, so neither can be computed as 1 minus
        // the other.
        case Op::slt: for (int c = 0; c < 4; ++c) r[c] = a[c] < b[c] ? 1.0f : 0.0f; return r;
        case Op::sge: for (int c = 0; c < 4; ++c) r[c] = a[c] >= b[c] ? 1.0f : 0.0f; return r;
        case Op::dst: return {1.0f, a[1] * b[1], a[2], b[3]};
        default: break;
    }
    const F4 c3 = read(s, in.src[2]);
    switch (in.op) {
        case Op::mad: for (int c = 0; c < 4; ++c) r[c] = a[c] * b[c] + c3[c]; return r;
        // a is the weight of b: for a = 0.25, b = 8 and c3 = 4 the result is 4 + 4 * 0.25 = 5.
        case Op::lrp: for (int c = 0; c < 4; ++c) r[c] = c3[c] + (b[c] - c3[c]) * a[c]; return r;
        // Chosen per component. Exactly 0.5 takes c3 here, while exactly 0 takes b in cmp below.
        case Op::cnd: for (int c = 0; c < 4; ++c) r[c] = a[c] > 0.5f ? b[c] : c3[c]; return r;
        case Op::cmp: for (int c = 0; c < 4; ++c) r[c] = a[c] >= 0.0f ? b[c] : c3[c]; return r;
        default: return r;
    }
}

// Scaling comes before the clamp: 0.4 with shift 2 becomes 1.6 and then saturates to 1. In the
// other order it would stay 1.6.
inline F4 finish(const Instruction& in, F4 r) {
    if (in.shift == 1)
        for (float& x : r) x *= 2.0f;
    else if (in.shift == 2)
        for (float& x : r) x *= 4.0f;
    if (in.saturate)
        for (float& x : r) x = x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;  // NaN becomes 0
    return r;
}

// The result is complete before this is called, so an instruction may read the register it writes.
// Components outside the mask keep their old value.
template <class State>
inline void write(State& s, const Instruction& in, const F4& r) {
    V4& d = target(s, in);
    if (in.mask & 1) d.x = r[0];
    if (in.mask & 2) d.y = r[1];
    if (in.mask & 4) d.z = r[2];
    if (in.mask & 8) d.w = r[3];
}

inline void texture_op(Ps11State& s, const BlobProgram&, const Instruction& in) {
    const std::uint32_t n = in.dst_index;
    const std::uint16_t m = in.src[0].index;
    switch (in.op) {
        case Op::tex: s.T[n] = s.sampling.call_sample(n, s.TC[n]); break;
        case Op::texbem: s.T[n] = s.sample_bump(n, s.TC[n], s.T[m]); break;
        // Keeps one row's product for a later texm3x3vspec and writes no texture register.
        case Op::texm3x3pad: s.M3[n] = dot3(load(s.TC[n]), load(s.T[m])); break;
        default: {  // texm3x3vspec: the eye vector reflected about the normal
            // The two pads before it supply x and y of the normal, and this stage works out z
            // itself, so the pads have to run first on stages n - 2 and n - 1.
            const F4 normal{s.M3[n - 2], s.M3[n - 1], dot3(load(s.TC[n]), load(s.T[m])), 0.0f};
            const F4 eye{s.TC[n - 2].w, s.TC[n - 1].w, s.TC[n].w, 0.0f};
            // Dividing by the squared length spares normalising the normal. Normal (0, 0, 2) and
            // eye (0, 0, 1) give k = 2 * 2 / 4 = 1 and the reflection (0, 0, 2 * 1 - 1) = (0, 0,
            // 1).
            const float k = (2.0f * dot3(normal, eye)) / dot3(normal, normal);
            const V4 at{normal[0] * k - eye[0], normal[1] * k - eye[1], normal[2] * k - eye[2], 1.0f};
            s.T[n] = s.sampling.call_sample(n, at);
            break;
        }
    }
}

inline void texture_op(Ps14State& s, const BlobProgram& p, const Instruction& in) {
    // The destination number is also the sampler stage. The coordinates go through read(), so
    // swizzle and modifier count here, unlike in ps11.
    s.R[in.dst_index] = s.sampling.call_sample(in.dst_index, to_v4(read(banks_of(s, p), in.src[0])));
}

// Depends on the order of Op: texture operations must come last, starting with tex, and a new
// arithmetic one has to go before it.
inline bool is_texture(Op op) { return op >= Op::tex; }

template <class State>
void run(const BlobProgram& p, State& s) {
    const Instruction* code = p.code.data();
    const std::size_t n = p.code.size();
    const Banks banks = banks_of(s, p);
    for (std::size_t i = 0; i < n; ++i) {
        const Instruction& in = code[i];
        // The decoder refuses texture instructions in vertex shaders, and texture_op() has no
        // overload for VsState, so this must not be compiled for it.
        if constexpr (!std::is_same_v<State, VsState>) {
            if (is_texture(in.op)) {
                texture_op(s, p, in);
                continue;
            }
        }
        const F4 r = finish(in, compute(banks, in));
        if (i + 1 < n && code[i + 1].coissue) {
            // Both halves of a co-issued pair read the registers as they
            // were before the pair.
            const Instruction& second = code[i + 1];
            const F4 r2 = finish(second, compute(banks, second));
            // The second half is written last and wins where the two masks overlap.
            write(s, in, r);
            write(s, second, r2);
            ++i;
        } else {
            write(s, in, r);
        }
    }
}

}  // namespace

V4 Ps11State::sample_bump(std::uint32_t stage, const V4& tc, const V4& t) const {
    const std::array<float, 4> m = sampling.call_bump_matrix(stage);
    const std::array<float, 2> luminance = sampling.call_bump_luminance(stage);
    // The matrix is applied by columns: m[0] and m[2] feed u, m[1] and m[3] feed v.
    const float u = (tc.x + m[0] * t.x) + m[2] * t.y;
    const float v = (tc.y + m[1] * t.x) + m[3] * t.y;
    const V4 c = sampling.call_sample(stage, V4{u, v, 0.0f, 1.0f});
    // luminance[0] is the scale and luminance[1] the offset: with 0.5 and 0.25, t.z = 1 gives
    // 0.75. The clamped factor dims the colour and leaves w alone.
    float l = luminance[1] + luminance[0] * t.z;
    l = l > 0.0f ? (l < 1.0f ? l : 1.0f) : 0.0f;
    return {c.x * l, c.y * l, c.z * l, c.w};
}

// The program has to come from a successful decode_blob for the same family as the state, since
// nothing is checked again here. An empty program leaves the state as it was.
void run_blob(const BlobProgram& program, VsState& state) { run(program, state); }
void run_blob(const BlobProgram& program, Ps11State& state) { run(program, state); }
void run_blob(const BlobProgram& program, Ps14State& state) { run(program, state); }

}  // namespace velora::platform::pc_shader

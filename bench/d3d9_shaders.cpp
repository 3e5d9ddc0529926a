// The shader interpreter on one thread: vertices per second of a vertex
// chain (position, colour source, a directional light, a texture transform)
// and pixels per second of a pixel shader 1.4 chain (two texture reads, two
// products, a co-issued sum), each also as the ratio of its time to a
// hand-written function of the same chain ("x_native"). The bodies are
// hand-assembled, not the game's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "d3d9/pc_shader.h"

namespace {

using namespace velora::platform;
using namespace velora::platform::pc_shader;

// Hand-assembled token streams are decoded into the interpreter's global body tables, and a
// program then names the table entries to run in order. Each benchmark first runs the interpreted
// chain and its hand-written twin once on equal inputs and stops with an error unless their
// outputs match bit for bit. It then times batches through the interpreter, and after the
// benchmark loop the same number through the twin. The two totals give the x_native ratio. The
// table entries must be filled before a chain that lists them runs.
constexpr std::uint32_t kTemp = 0, kInput = 1, kConst = 2, kTex = 3, kRast = 4, kAttr = 5, kTexOut = 6;
constexpr std::uint32_t reg(std::uint32_t type, std::uint32_t index) { return 0x80000000u | (type << 28) | index; }
// The write mask sits in bits 16 to 19, x lowest, so 1 writes x alone, 7 writes xyz and 8 writes
// w. For example d(kTemp, 5, 1) is 0x80010005.
constexpr std::uint32_t d(std::uint32_t type, std::uint32_t index, std::uint32_t mask = 0xF) {
    return reg(type, index) | (mask << 16);
}
// The swizzle takes two bits per component from bit 16 up. 0xE4 keeps xyzw in order and 0x00
// repeats x in all four, so s(kConst, 37) is 0xA0E40025.
constexpr std::uint32_t s(std::uint32_t type, std::uint32_t index, std::uint32_t swizzle = 0xE4) {
    return reg(type, index) | (swizzle << 16);
}
constexpr std::uint32_t MOV = 1, ADD = 2, MAD = 4, MUL = 5, DP3 = 8, DP4 = 9, MAX = 11, M4X4 = 20, TEX = 66;

// A body that does not decode aborts the process, so no chain is timed with a missing part. The
// failing word and the reason are dropped.
BlobProgram decode(std::uint32_t version, const std::vector<std::uint32_t>& words) {
    BlobProgram p;
    std::uint32_t word = 0;
    std::string reason;
    if (!decode_blob(version, words.data(), static_cast<std::uint32_t>(words.size()), p, word, reason)) std::abort();
    return p;
}

// The bodies hand values on through temporaries: entry 0 leaves the position in r11 and input 3 in
// r10, entry 11 puts the colour in r9 and r8, and entry 16 reads r10, r9 and r8.
PcShaderProgram vs_chain() {
    PcShaderBlobFns_vs[0] = decode(kPcVs11, {MOV, d(kTemp, 11), s(kInput, 0), MOV, d(kTemp, 10), s(kInput, 3), M4X4,
                                             d(kRast, 0), s(kTemp, 11), s(kConst, 64)});
    PcShaderBlobFns_vs[11] = decode(kPcVs11, {MOV, d(kTemp, 9), s(kInput, 5), MOV, d(kTemp, 8), s(kInput, 5)});
    // Lighting: r5.x is the dot product, r0 its maximum with c0, and r2 the colour times c21. r1
    // becomes ((r5.x * c26 + c27) * r8 + c20) * c16, and the output colour is r0 * r2 + r1.
    PcShaderBlobFns_vs[16] = decode(
        kPcVs11, {DP3, d(kTemp, 5, 1), s(kTemp, 10), s(kConst, 37), MAX, d(kTemp, 0), s(kTemp, 5, 0x00), s(kConst, 0),
                  MUL, d(kTemp, 2), s(kTemp, 9), s(kConst, 21), MAD, d(kTemp, 1), s(kTemp, 5, 0x00), s(kConst, 26),
                  s(kConst, 27), MAD, d(kTemp, 1), s(kTemp, 1), s(kTemp, 8), s(kConst, 20), MUL, d(kTemp, 1),
                  s(kTemp, 1), s(kConst, 16), MAD, d(kAttr, 0), s(kTemp, 0), s(kTemp, 2), s(kTemp, 1)});
    // This reuses r9 for the texture coordinate, so it has to run after entry 16 has read the
    // colour there and before entry 23 transforms it.
    PcShaderBlobFns_vs[35] = decode(kPcVs11, {MOV, d(kTemp, 9), s(kInput, 7)});
    PcShaderBlobFns_vs[23] = decode(kPcVs11, {DP4, d(kTexOut, 0, 1), s(kTemp, 9), s(kConst, 68), DP4, d(kTexOut, 0, 2),
                                              s(kTemp, 9), s(kConst, 69)});
    PcShaderProgram p;
    p.version = kPcVs11;
    p.chain = {0, 11, 16, 35, 23};
    return p;
}

using F4 = std::array<float, 4>;
// The sums run left to right because float addition is not associative: another grouping could
// change the last bit and fail the comparison in same().
inline float dot3(const V4& a, const std::array<float, 4>& b) { return (a.x * b[0] + a.y * b[1]) + a.z * b[2]; }
inline float dot4(const V4& a, const std::array<float, 4>& b) {
    return ((a.x * b[0] + a.y * b[1]) + a.z * b[2]) + a.w * b[3];
}

// The same chain written out by hand.
void vs_native(VsState& st) {
    const VsConstants& c = st.C;
    st.R[11] = st.V[0];
    st.R[10] = st.V[3];
    // M4X4 with c64 is four dot products against the consecutive constants c64 to c67.
    st.oPos = {dot4(st.R[11], c[64]), dot4(st.R[11], c[65]), dot4(st.R[11], c[66]), dot4(st.R[11], c[67])};
    st.R[9] = st.V[5];
    st.R[8] = st.V[5];
    st.R[5].x = dot3(st.R[10], c[37]);
    const float l = st.R[5].x;
    // With the check's input 3 of (0, 1, 0, 0), l is c37.y = 0.25. c0 is (0.5, 0.25, -0, 1), so
    // R[0] becomes (0.5, 0.25, 0.25, 1).
    st.R[0] = {std::fmax(l, c[0][0]), std::fmax(l, c[0][1]), std::fmax(l, c[0][2]), std::fmax(l, c[0][3])};
    const V4 r9 = st.R[9], r8 = st.R[8];
    st.R[2] = {r9.x * c[21][0], r9.y * c[21][1], r9.z * c[21][2], r9.w * c[21][3]};
    V4 r1{l * c[26][0] + c[27][0], l * c[26][1] + c[27][1], l * c[26][2] + c[27][2], l * c[26][3] + c[27][3]};
    r1 = {r1.x * r8.x + c[20][0], r1.y * r8.y + c[20][1], r1.z * r8.z + c[20][2], r1.w * r8.w + c[20][3]};
    r1 = {r1.x * c[16][0], r1.y * c[16][1], r1.z * c[16][2], r1.w * c[16][3]};
    st.R[1] = r1;
    const V4 r0 = st.R[0], r2 = st.R[2];
    st.oD[0] = {r0.x * r2.x + r1.x, r0.y * r2.y + r1.y, r0.z * r2.z + r1.z, r0.w * r2.w + r1.w};
    st.R[9] = st.V[7];
    st.oT[0].x = dot4(st.R[9], c[68]);
    st.oT[0].y = dot4(st.R[9], c[69]);
}

// The values vary with the register number so that reading a wrong constant tends to show in the
// check. c37, for instance, is (2.5, 0.25, -0.125, 1), as 37 % 7 is 2 and 37 % 3 is 1.
VsConstants vs_constants() {
    VsConstants c{};
    for (std::size_t i = 0; i < c.size(); ++i) c[i] = {0.5f + float(i % 7), 0.25f, -0.125f * float(i % 3), 1};
    return c;
}

template <class Fn>
double seconds_of(Fn&& fn) {
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Vertices or pixels per timed call. One pair of clock reads spans the whole batch, which keeps
// their cost out of the per-item figure.
constexpr int kBatch = 1024;

// Compares bits, not values: 0.0 and -0.0 differ, while NaNs with the same bits are equal.
bool same(const V4& a, const V4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void BM_VsChainInterpreted(benchmark::State& state) {
    const PcShaderProgram program = vs_chain();
    static const VsConstants c = vs_constants();
    VsState st(c);
    {
        // The hand-written chain must be the same computation.
        VsState a(c), b(c);
        a.V[0] = b.V[0] = {0.3f, 1, 2, 1};
        a.V[3] = b.V[3] = {0, 1, 0, 0};
        a.V[5] = b.V[5] = {0.5f, 0.5f, 0.3f, 1};
        a.V[7] = b.V[7] = {0.3f, 0.25f, 0, 1};
        pc_shader_run_vs(program, a);
        vs_native(b);
        if (!same(a.oPos, b.oPos) || !same(a.oD[0], b.oD[0]) || !same(a.oT[0], b.oT[0])) {
            state.SkipWithError("the hand-written vertex chain differs from the interpreted one");
            return;
        }
    }
    // The seed changes the inputs for each vertex and runs on into the native loop, so neither
    // loop repeats one constant computation.
    float seed = 0.0f;
    double interpreted = 0;
    for (auto _ : state) {
        interpreted += seconds_of([&] {
            for (int i = 0; i < kBatch; ++i) {
                st.V[0] = {seed, 1, 2, 1};
                st.V[3] = {0, 1, 0, 0};
                st.V[5] = {0.5f, 0.5f, seed, 1};
                st.V[7] = {seed, 0.25f, 0, 1};
                pc_shader_run_vs(program, st);
                seed += 0.001f;
                benchmark::DoNotOptimize(st.oD[0]);
            }
        });
    }
    // Runs after the benchmark loop, so the library's own timing leaves it out. It covers
    // iterations() * kBatch vertices, as many as the interpreter did, and the two totals can be
    // divided directly.
    const double native = seconds_of([&] {
        for (std::int64_t n = 0; n < state.iterations(); ++n)
            for (int i = 0; i < kBatch; ++i) {
                st.V[0] = {seed, 1, 2, 1};
                st.V[3] = {0, 1, 0, 0};
                st.V[5] = {0.5f, 0.5f, seed, 1};
                st.V[7] = {seed, 0.25f, 0, 1};
                vs_native(st);
                seed += 0.001f;
                benchmark::DoNotOptimize(st.oD[0]);
            }
    });
    state.SetItemsProcessed(state.iterations() * kBatch);
    // Above 1 the interpreter is slower: 30 ms against 2 ms gives 15. A native time of zero
    // reports 0 instead of dividing by it.
    state.counters["x_native"] = native > 0 ? interpreted / native : 0;
}
BENCHMARK(BM_VsChainInterpreted);

V4 sample(void*, std::uint32_t stage, const V4& at) { return {at.x, at.y, 0.5f, stage ? 0.75f : 0.25f}; }

PcShaderProgram ps14_chain() {
    PcShaderBlobFns_ps14[3] = decode(kPcPs14, {TEX, d(kTemp, 0), s(kTex, 0), TEX, d(kTemp, 1), s(kTex, 1)});
    PcShaderBlobFns_ps14[15] = decode(kPcPs14, {MUL, d(kTemp, 4, 7), s(kTemp, 0), s(kInput, 0)});
    PcShaderBlobFns_ps14[21] = decode(kPcPs14, {MUL, d(kTemp, 4, 7), s(kTemp, 1), s(kTemp, 4)});
    // Bit 30 on the MOV co-issues it with the ADD: one writes r0.xyz and the other r0.w. The
    // products before it write only r4.xyz, so the alpha moved here is whatever r4.w held when the
    // chain began.
    PcShaderBlobFns_ps14[43] = decode(kPcPs14, {ADD, d(kTemp, 0, 7), s(kTemp, 4), s(kInput, 1), MOV | (1u << 30),
                                                d(kTemp, 0, 8), s(kTemp, 4)});
    PcShaderProgram p;
    p.version = kPcPs14;
    p.chain = {3, 15, 21, 43};
    return p;
}

void ps14_native(Ps14State& st) {
    st.R[0] = st.sampling.call_sample(0, st.T[0]);
    st.R[1] = st.sampling.call_sample(1, st.T[1]);
    V4& r4 = st.R[4];
    const V4 r0 = st.R[0], r1 = st.R[1], v0 = st.VC[0], v1 = st.VC[1];
    r4.x = r0.x * v0.x, r4.y = r0.y * v0.y, r4.z = r0.z * v0.z;
    // For the check's inputs r4.xyz goes from (0.15, 0.125, 0.5) to (0.075, 0.0875, 0.25), and
    // adding v1 gives (0.2, 0.2125, 0.25).
    r4.x = r1.x * r4.x, r4.y = r1.y * r4.y, r4.z = r1.z * r4.z;
    st.R[0] = {r4.x + v1.x, r4.y + v1.y, r4.z + v1.z, r4.w};
}

void BM_Ps14ChainInterpreted(benchmark::State& state) {
    const PcShaderProgram program = ps14_chain();
    static const PsConstants c{};
    PsSampling sampling;
    sampling.sample = &sample;
    Ps14State st(c, sampling);
    st.VC[0] = {0.5f, 0.25f, 1, 1};
    st.VC[1] = {0.125f, 0.125f, 0, 0};
    {
        // Both copies come from one state, so r4.w, which the chain reads without writing, starts
        // out equal in the two.
        Ps14State a = st, b = st;
        a.T[0] = b.T[0] = {0.3f, 0.5f, 0, 1};
        a.T[1] = b.T[1] = {0.5f, 0.7f, 0, 1};
        pc_shader_run_ps14(program, a);
        ps14_native(b);
        if (!same(a.R[0], b.R[0])) {
            state.SkipWithError("the hand-written pixel chain differs from the interpreted one");
            return;
        }
    }
    float u = 0;
    double interpreted = 0;
    for (auto _ : state) {
        interpreted += seconds_of([&] {
            for (int i = 0; i < kBatch; ++i) {
                st.T[0] = {u, 0.5f, 0, 1};
                st.T[1] = {0.5f, u, 0, 1};
                pc_shader_run_ps14(program, st);
                u += 0.0001f;
                benchmark::DoNotOptimize(st.R[0]);
            }
        });
    }
    const double native = seconds_of([&] {
        for (std::int64_t n = 0; n < state.iterations(); ++n)
            for (int i = 0; i < kBatch; ++i) {
                st.T[0] = {u, 0.5f, 0, 1};
                st.T[1] = {0.5f, u, 0, 1};
                ps14_native(st);
                u += 0.0001f;
                benchmark::DoNotOptimize(st.R[0]);
            }
    });
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["x_native"] = native > 0 ? interpreted / native : 0;
}
BENCHMARK(BM_Ps14ChainInterpreted);

}  // namespace

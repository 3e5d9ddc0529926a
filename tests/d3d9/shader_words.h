// A small assembler for shader model 1 token words, and the hand-assembled
// bodies of the short blobs that the tests place in synthetic images. They
// have exactly the word counts of the blobs they stand for and do what the
// blob's summary says; they are not the game's words.
#pragma once

#include "d3d9/pc_shader.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace velora::test_support::shader_words {

// Register types.
inline constexpr std::uint32_t kTemp = 0, kInput = 1, kConst = 2, kTex = 3, kRast = 4, kAttr = 5, kTexOut = 6;
inline constexpr std::uint32_t kXYZW = 0xE4, kXXXX = 0x00, kYYYY = 0x55, kZZZZ = 0xAA, kWWWW = 0xFF;
inline constexpr std::uint32_t kRGB = 0x7, kA = 0x8, kAll = 0xF;

// Opcodes.
inline constexpr std::uint32_t NOP = 0, MOV = 1, ADD = 2, SUB = 3, MAD = 4, MUL = 5, RCP = 6, RSQ = 7, DP3 = 8,
                               DP4 = 9, MIN = 10, MAX = 11, SLT = 12, SGE = 13, EXP = 14, LIT = 16, DST = 17,
                               LRP = 18, M4X4 = 20, M4X3 = 21, M3X4 = 22, M3X3 = 23, M3X2 = 24, DCL = 31,
                               TEX = 66, TEXBEM = 67, TEXM3X3PAD = 73, TEXM3X3VSPEC = 77, CND = 80, DEF = 81,
                               CMP = 88, PHASE = 0xFFFD, COMMENT = 0xFFFE;

constexpr std::uint32_t op(std::uint32_t opcode, bool coissue = false) { return opcode | (coissue ? 1u << 30 : 0u); }
constexpr std::uint32_t reg(std::uint32_t type, std::uint32_t index) {
    return 0x80000000u | ((type & 7) << 28) | ((type & 0x18) << 8) | index;
}
// Destination: write mask, saturate, shift (1: x2, 2: x4).
constexpr std::uint32_t d(std::uint32_t type, std::uint32_t index, std::uint32_t mask = kAll, bool sat = false,
                          std::uint32_t shift = 0) {
    return reg(type, index) | (mask << 16) | (sat ? 1u << 20 : 0u) | (shift << 24);
}
// Source: swizzle and modifier (1 negate, 4 bx2, 5 -bx2, 6 1 - x).
constexpr std::uint32_t s(std::uint32_t type, std::uint32_t index, std::uint32_t swizzle = kXYZW,
                          std::uint32_t modifier = 0) {
    return reg(type, index) | (swizzle << 16) | (modifier << 24);
}
inline std::uint32_t fbits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The short blobs, by name. Word counts are the blobs' own.
struct Body {
    std::uint32_t version;
    std::uint32_t id;
    std::vector<std::uint32_t> words;
};

inline std::vector<Body> short_bodies() {
    using platform::kPcPs11;
    using platform::kPcPs14;
    using platform::kPcVs11;
    return {
        // vs_0: r11 = v0, r10 = v3, oPos = r11 x c64..c67
        {kPcVs11, 0, {op(MOV), d(kTemp, 11), s(kInput, 0), op(MOV), d(kTemp, 10), s(kInput, 3), op(M4X4), d(kRast, 0),
                      s(kTemp, 11), s(kConst, 64)}},
        // vs_10: r9 = c18, r8 = c19
        {kPcVs11, 10, {op(MOV), d(kTemp, 9), s(kConst, 18), op(MOV), d(kTemp, 8), s(kConst, 19)}},
        // vs_11: r9 = r8 = v5
        {kPcVs11, 11, {op(MOV), d(kTemp, 9), s(kInput, 5), op(MOV), d(kTemp, 8), s(kInput, 5)}},
        // vs_23: oT0.xy = r9 x c68, c69 (as two dp4)
        {kPcVs11, 23, {op(DP4), d(kTexOut, 0, 0x1), s(kTemp, 9), s(kConst, 68), op(DP4), d(kTexOut, 0, 0x2), s(kTemp, 9),
                       s(kConst, 69)}},
        // vs_26: oT0 = r9
        {kPcVs11, 26, {op(MOV), d(kTexOut, 0), s(kTemp, 9)}},
        // ps11_0: r0 = v0
        {kPcPs11, 0, {op(MOV), d(kTemp, 0), s(kInput, 0)}},
        // ps11_1: t0 = tex 0; r0 = t0 v0
        {kPcPs11, 1, {op(TEX), d(kTex, 0), op(MUL), d(kTemp, 0), s(kTex, 0), s(kInput, 0)}},
        // ps11_2: t0, t1 = tex 0, 1; r0 = t0 v0 t1
        {kPcPs11, 2, {op(TEX), d(kTex, 0), op(TEX), d(kTex, 1), op(MUL), d(kTemp, 0), s(kTex, 0), s(kInput, 0), op(MUL),
                      d(kTemp, 0), s(kTemp, 0), s(kTex, 1)}},
        // ps11_21: r0.rgb = t0 v0
        {kPcPs11, 21, {op(MUL), d(kTemp, 0, kRGB), s(kTex, 0), s(kInput, 0)}},
        // ps11_42: r0.a = v0.a
        {kPcPs11, 42, {op(MOV), d(kTemp, 0, kA), s(kInput, 0)}},
        // ps11_43: r0.a = t0.a v0.a
        {kPcPs11, 43, {op(MUL), d(kTemp, 0, kA), s(kTex, 0), s(kInput, 0)}},
        // ps14_2: r0 = tex 0 at t0
        {kPcPs14, 2, {op(TEX), d(kTemp, 0), s(kTex, 0)}},
        // ps14_19: r4.rgb = r0
        {kPcPs14, 19, {op(MOV), d(kTemp, 4, kRGB), s(kTemp, 0)}},
        // ps14_43: r0.rgb = r4 + v1, co-issued with r0.a = r4.a
        {kPcPs14, 43, {op(ADD), d(kTemp, 0, kRGB), s(kTemp, 4), s(kInput, 1), op(MOV, true), d(kTemp, 0, kA),
                       s(kTemp, 4)}},
    };
}

inline std::vector<std::uint32_t> short_body(std::uint32_t version, std::uint32_t id) {
    for (const Body& b : short_bodies())
        if (b.version == version && b.id == id) return b.words;
    return {};
}

// Declares position (v0), colour 0 (v3) and texture coordinate 0 (v5) and
// passes colour and coordinate on, in the 22 words of vs_2; vs_0 then
// transforms v0 by c64..c67.
inline std::vector<std::uint32_t> inputs_body() {
    std::vector<std::uint32_t> w = {
        op(DCL), 0x80000000u | 0,  d(kInput, 0),
        op(DCL), 0x80000000u | 10, d(kInput, 3),
        op(DCL), 0x80000000u | 5,  d(kInput, 5),
        op(MOV), d(kAttr, 0),      s(kInput, 3),
        op(MOV), d(kTexOut, 0),    s(kInput, 5),
    };
    w.resize(22, 0);
    return w;
}

inline const platform::PcShaderBlob& blob_of(std::uint32_t version, std::uint32_t id) {
    for (const auto& b : platform::PcShaderBlobs)
        if (b.version == version && b.id == id) return b;
    return platform::PcShaderBlobs[0];
}

// Writes `words` as the body of the blob into the token table.
inline void inject(std::uint32_t version, std::uint32_t id, const std::vector<std::uint32_t>& words) {
    const platform::PcShaderBlob& b = blob_of(version, id);
    for (std::uint32_t i = 0; i < b.count && i < words.size(); ++i) platform::PcShaderBlobTokens[b.offset + i] = words[i];
}

// version, body..., end
inline std::vector<std::uint32_t> stream(std::uint32_t version, std::initializer_list<std::vector<std::uint32_t>> parts) {
    std::vector<std::uint32_t> out{version};
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    out.push_back(platform::kPcShaderEnd);
    return out;
}

}  // namespace velora::test_support::shader_words

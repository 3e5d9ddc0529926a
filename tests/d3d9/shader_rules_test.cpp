// The interpreter's rules, one instruction (or one co-issued pair) at a
// time, with exact results.
#include "d3d9/pc_shader.h"
#include "shader_words.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

using namespace velora::platform;
using namespace velora::platform::pc_shader;
using namespace velora::test_support::shader_words;

// Serve both as register inputs and as expected results. A NaN here stands for any NaN, because
// same() accepts every pair of NaNs whatever their bits.
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Equality by bit pattern, so +0.0 and -0.0 differ, which == would hide. The bx2 case relies on
// this: 0.5 maps to 0 and its negation must come out as -0.0. NaNs are the exception: two of them
// match even when their payloads differ. Results therefore have to be exact to the last bit, with
// no tolerance.
bool same(float a, float b) {
    if (std::isnan(a) && std::isnan(b)) return true;
    std::uint32_t x, y;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    return x == y;
}

::testing::AssertionResult same4(const V4& got, const V4& want) {
    // All four components have to match, so a case must also state what the components outside a
    // write mask hold after the run.
    if (same(got.x, want.x) && same(got.y, want.y) && same(got.z, want.z) && same(got.w, want.w))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << ", " << got.w
                                         << ") want (" << want.x << ", " << want.y << ", " << want.z << ", " << want.w
                                         << ")";
}

// One register with its contents, used both to load a state before a run and to state what it must
// hold afterwards. The index has no effect for out_pos, which reg_of() maps to a single register.
struct Reg {
    File file;
    std::uint8_t index;
    V4 value;
};

// One row of the rule table: a blob body, the registers set before it runs and those compared
// after it. A register missing from `before` keeps what a fresh state holds. "rsq of 0" depends on
// that, since it sets nothing and expects r0.w to be 0. A register missing from `after` is not
// compared at all.
struct RuleCase {
    const char* name;
    std::uint32_t version;
    std::vector<std::uint32_t> words;
    std::vector<Reg> before;
    std::vector<Reg> after;
};

// The exact square is 1 + 2^-11 + 2^-24. Floats just above 1 are 2^-23 apart, so the last term is
// half a step and the tie rounds to even, giving 1 + 2^-11, which is kTwoUp. In the mad case the
// rounded product minus kTwoUp is exactly 0, while a fused multiply-add would leave 2^-24. The dp3
// case catches fusing in the same way with two products that cancel.
const float kOneUp = 1.0f + 1.0f / 4096.0f;   // 1 + 2^-12: its square needs rounding
const float kTwoUp = 1.0f + 1.0f / 2048.0f;   // 1 + 2^-11

// Inputs are picked so that a near miss shows. For dp3, 1 + 1e8 rounds to 1e8 and adding -1e8
// gives 0, whereas summing from the right would give 1. For dp4, (1e8 + 1) - 1e8 is 0 and the last
// 1 survives, so the result is 1. Swizzle 0x1B holds the selectors 3, 2, 1, 0 from its low bits
// up, so (1, 2, 3, 4) is read as (4, 3, 2, 1) and then negated.
std::vector<RuleCase> rule_cases() {
    // The version selects the decoder's rules and also the state type in SingleInstructions. The
    // pixel cases that need r2 or r3 use 1.4, because the decoder refuses r2 under 1.1.
    const std::uint32_t VS = kPcVs11, P11 = kPcPs11, P14 = kPcPs14;
    // rsq and rcp read one scalar, here r0.w, and write the result to every component in the mask.
    // That is why these cases put their input in the fourth place and expect four equal values.
    const std::uint32_t r0w = s(kTemp, 0, kWWWW);
    // Edge values fix which way each choice falls. cnd takes its second source only above 0.5, so
    // 0.5 itself and NaN give the third. cmp takes its second source from zero up, and -0.0 counts
    // as zero. min and max return the operand that is not NaN, while slt and sge both give 0 for
    // NaN. In the co-issue case r1.w must be 3, the old r0.z; 7 would mean the first half had
    // already been written when the second half read it.
    return {
        {"rsq of 0 is +inf", VS, {op(RSQ), d(kTemp, 1), r0w}, {}, {{File::temp, 1, {kInf, kInf, kInf, kInf}}}},
        {"rsq of -1 is 1", VS, {op(RSQ), d(kTemp, 1), r0w}, {{File::temp, 0, {0, 0, 0, -1}}}, {{File::temp, 1, {1, 1, 1, 1}}}},
        {"rsq of -4 is 0.5", VS, {op(RSQ), d(kTemp, 1), r0w}, {{File::temp, 0, {0, 0, 0, -4}}},
         {{File::temp, 1, {0.5f, 0.5f, 0.5f, 0.5f}}}},
        {"rcp of 1 is exactly 1", VS, {op(RCP), d(kTemp, 1), r0w}, {{File::temp, 0, {0, 0, 0, 1}}},
         {{File::temp, 1, {1, 1, 1, 1}}}},
        {"rcp of 0 is +inf", VS, {op(RCP), d(kTemp, 1), r0w}, {}, {{File::temp, 1, {kInf, kInf, kInf, kInf}}}},
        {"rcp of -0 is +inf", VS, {op(RCP), d(kTemp, 1), r0w}, {{File::temp, 0, {0, 0, 0, -0.0f}}},
         {{File::temp, 1, {kInf, kInf, kInf, kInf}}}},
        {"rcp of 4", VS, {op(RCP), d(kTemp, 1), r0w}, {{File::temp, 0, {0, 0, 0, 4}}},
         {{File::temp, 1, {0.25f, 0.25f, 0.25f, 0.25f}}}},
        {"lit power above the limit", VS, {op(LIT), d(kTemp, 1), s(kTemp, 0)}, {{File::temp, 0, {1, 2, 0, 200}}},
         {{File::temp, 1, {1, 1, std::pow(2.0f, 127.9961f), 1}}}},
        {"lit power below the limit", VS, {op(LIT), d(kTemp, 1), s(kTemp, 0)}, {{File::temp, 0, {3, 0.5f, 0, -200}}},
         {{File::temp, 1, {1, 3, std::pow(0.5f, -127.9961f), 1}}}},
        {"lit without diffuse", VS, {op(LIT), d(kTemp, 1), s(kTemp, 0)}, {{File::temp, 0, {0, 2, 0, 1}}},
         {{File::temp, 1, {1, 0, 0, 1}}}},
        {"lit without specular", VS, {op(LIT), d(kTemp, 1), s(kTemp, 0)}, {{File::temp, 0, {3, -2, 0, 1}}},
         {{File::temp, 1, {1, 3, 0, 1}}}},
        {"dst", VS, {op(DST), d(kTemp, 2), s(kTemp, 0), s(kTemp, 1)},
         {{File::temp, 0, {9, 2, 3, 9}}, {File::temp, 1, {9, 5, 9, 7}}}, {{File::temp, 2, {1, 10, 3, 7}}}},
        {"lrp", P14, {op(LRP), d(kTemp, 2), s(kTemp, 0), s(kTemp, 1), s(kTemp, 3)},
         {{File::temp, 0, {0.25f, 0, 1, 0.5f}}, {File::temp, 1, {8, 8, 8, 1}}, {File::temp, 3, {4, 4, 4, 3}}},
         {{File::temp, 2, {5, 4, 8, 2}}}},
        {"cnd at 0.5", P14, {op(CND), d(kTemp, 2), s(kTemp, 0), s(kTemp, 1), s(kTemp, 3)},
         {{File::temp, 0, {0.5f, std::nextafter(0.5f, 1.0f), 0.4f, kNaN}},
          {File::temp, 1, {1, 1, 1, 1}},
          {File::temp, 3, {2, 2, 2, 2}}},
         {{File::temp, 2, {2, 1, 2, 2}}}},
        {"cmp at -0.0", P14, {op(CMP), d(kTemp, 2), s(kTemp, 0), s(kTemp, 1), s(kTemp, 3)},
         {{File::temp, 0, {-0.0f, -1e-30f, 0, kNaN}}, {File::temp, 1, {1, 1, 1, 1}}, {File::temp, 3, {2, 2, 2, 2}}},
         {{File::temp, 2, {1, 2, 1, 2}}}},
        {"min with a NaN operand", VS, {op(MIN), d(kTemp, 2), s(kTemp, 0), s(kTemp, 1)},
         {{File::temp, 0, {kNaN, 1, 3, 5}}, {File::temp, 1, {2, kNaN, 1, 4}}}, {{File::temp, 2, {2, 1, 1, 4}}}},
        {"max with a NaN operand", VS, {op(MAX), d(kTemp, 2), s(kTemp, 0), s(kTemp, 1)},
         {{File::temp, 0, {kNaN, 1, 3, 5}}, {File::temp, 1, {2, kNaN, 1, 4}}}, {{File::temp, 2, {2, 1, 3, 5}}}},
        {"slt and sge", VS,
         {op(SLT), d(kTemp, 2), s(kTemp, 0), s(kTemp, 1), op(SGE), d(kTemp, 3), s(kTemp, 0), s(kTemp, 1)},
         {{File::temp, 0, {1, 2, 3, kNaN}}, {File::temp, 1, {2, 2, 2, 0}}},
         {{File::temp, 2, {1, 0, 0, 0}}, {File::temp, 3, {0, 1, 1, 0}}}},
        {"a .w mask keeps x, y and z", VS, {op(MOV), d(kTemp, 1, 0x8), s(kTemp, 0)},
         {{File::temp, 0, {5, 6, 7, 8}}, {File::temp, 1, {1, 2, 3, 4}}}, {{File::temp, 1, {1, 2, 3, 8}}}},
        {"swizzle and negate", VS, {op(MOV), d(kTemp, 1), s(kTemp, 0, 0x1B, 1)}, {{File::temp, 0, {1, 2, 3, 4}}},
         {{File::temp, 1, {-4, -3, -2, -1}}}},
        {"1 - x", P14, {op(MOV), d(kTemp, 1), s(kTemp, 0, kXYZW, 6)}, {{File::temp, 0, {0, 0.25f, 1, 2}}},
         {{File::temp, 1, {1, 0.75f, 0, -1}}}},
        {"bx2 and its negation", P14,
         {op(MOV), d(kTemp, 1), s(kTemp, 0, kXYZW, 4), op(MOV), d(kTemp, 2), s(kTemp, 0, kXYZW, 5)},
         {{File::temp, 0, {0, 0.5f, 1, 0.75f}}},
         {{File::temp, 1, {-1, 0, 1, 0.5f}}, {File::temp, 2, {1, -0.0f, -1, -0.5f}}}},
        {"alpha replicate", P11, {op(MOV), d(kTemp, 1), s(kTemp, 0, kWWWW)}, {{File::temp, 0, {1, 2, 3, 0.5f}}},
         {{File::temp, 1, {0.5f, 0.5f, 0.5f, 0.5f}}}},
        {"x2 and x4", P14,
         {op(MOV), d(kTemp, 1, kAll, false, 1), s(kTemp, 0), op(MOV), d(kTemp, 2, kAll, false, 2), s(kTemp, 0)},
         {{File::temp, 0, {0.25f, -1, 3, 0}}}, {{File::temp, 1, {0.5f, -2, 6, 0}}, {File::temp, 2, {1, -4, 12, 0}}}},
        {"saturate, NaN to 0", P14, {op(MOV), d(kTemp, 1, kAll, true), s(kTemp, 0)},
         {{File::temp, 0, {kNaN, 1.5f, -0.5f, 0.25f}}}, {{File::temp, 1, {0, 1, 0, 0.25f}}}},
        {"x2 before saturate", P14, {op(MOV), d(kTemp, 1, kAll, true, 1), s(kTemp, 0)},
         {{File::temp, 0, {0.25f, 0.75f, -0.25f, 0.5f}}}, {{File::temp, 1, {0.5f, 1, 0, 1}}}},
        {"co-issue reads the old registers", P11,
         {op(MOV), d(kTemp, 0, kRGB), s(kTemp, 1), op(MOV, true), d(kTemp, 1, kA), s(kTemp, 0, kZZZZ)},
         {{File::temp, 0, {1, 2, 3, 4}}, {File::temp, 1, {5, 6, 7, 8}}},
         {{File::temp, 0, {5, 6, 7, 4}}, {File::temp, 1, {5, 6, 7, 3}}}},
        {"def literals over the constant bank", P14,
         {op(MOV), d(kTemp, 1), s(kConst, 2), op(DEF), d(kConst, 2), fbits(0.299f), fbits(0.587f), fbits(0.114f),
          fbits(1), op(MOV), d(kTemp, 2), s(kConst, 2), op(MOV), d(kTemp, 3), s(kConst, 3)},
         {{File::constant, 2, {9, 9, 9, 9}}, {File::constant, 3, {7, 7, 7, 7}}},
         {{File::temp, 1, {9, 9, 9, 9}}, {File::temp, 2, {0.299f, 0.587f, 0.114f, 1}}, {File::temp, 3, {7, 7, 7, 7}}}},
        {"dp3 sums left to right", VS, {op(DP3), d(kTemp, 2), s(kTemp, 0), s(kTemp, 1)},
         {{File::temp, 0, {1, 1e8f, -1e8f, 5}}, {File::temp, 1, {1, 1, 1, 1}}}, {{File::temp, 2, {0, 0, 0, 0}}}},
        {"dp3 rounds each product", VS, {op(DP3), d(kTemp, 2), s(kTemp, 0), s(kTemp, 1)},
         {{File::temp, 0, {kOneUp, kOneUp, 0, 0}}, {File::temp, 1, {kOneUp, -kOneUp, 0, 0}}},
         {{File::temp, 2, {0, 0, 0, 0}}}},
        {"dp4 sums left to right", VS, {op(DP4), d(kTemp, 2), s(kTemp, 0), s(kTemp, 1)},
         {{File::temp, 0, {1e8f, 1, -1e8f, 1}}, {File::temp, 1, {1, 1, 1, 1}}}, {{File::temp, 2, {1, 1, 1, 1}}}},
        {"mad rounds the product", VS, {op(MAD), d(kTemp, 2), s(kTemp, 0), s(kTemp, 1), s(kTemp, 3)},
         {{File::temp, 0, {kOneUp, 0, 0, 0}}, {File::temp, 1, {kOneUp, 0, 0, 0}}, {File::temp, 3, {-kTwoUp, 0, 0, 0}}},
         {{File::temp, 2, {0, 0, 0, 0}}}},
        {"m3x3 leaves w", VS, {op(M3X3), d(kTemp, 2), s(kTemp, 0), s(kConst, 4)},
         {{File::temp, 0, {1, 2, 3, 4}},
          {File::temp, 2, {0, 0, 0, 9}},
          {File::constant, 4, {1, 0, 0, 5}},
          {File::constant, 5, {0, 0, 1, 5}},
          {File::constant, 6, {1, 1, 1, 5}}},
         {{File::temp, 2, {1, 3, 6, 9}}}},
        // Matrix rows read as def literals: the row the instruction names and
        // the consecutive ones each come from their own definition when the
        // blob has one, else from the bank.
        {"m3x3 with its middle row a def literal", VS,
         {op(DEF), d(kConst, 6), fbits(0), fbits(1), fbits(0), fbits(0), op(M3X3), d(kTemp, 2), s(kTemp, 0),
          s(kConst, 5)},
         {{File::temp, 0, {1, 2, 3, 4}},
          {File::temp, 2, {0, 0, 0, 9}},
          {File::constant, 5, {1, 0, 0, 0}},
          {File::constant, 6, {9, 9, 9, 9}},
          {File::constant, 7, {0, 0, 1, 0}}},
         {{File::temp, 2, {1, 2, 3, 9}}}},
        {"m4x4 with every row a def literal", VS,
         {op(DEF), d(kConst, 4), fbits(1), fbits(0), fbits(0), fbits(0), op(DEF), d(kConst, 5), fbits(0), fbits(2),
          fbits(0), fbits(0), op(DEF), d(kConst, 6), fbits(0), fbits(0), fbits(3), fbits(0), op(DEF), d(kConst, 7),
          fbits(0), fbits(0), fbits(0), fbits(4), op(M4X4), d(kTemp, 2), s(kTemp, 0), s(kConst, 4)},
         {{File::temp, 0, {1, 2, 3, 4}},
          {File::constant, 4, {9, 9, 9, 9}},
          {File::constant, 5, {9, 9, 9, 9}},
          {File::constant, 6, {9, 9, 9, 9}},
          {File::constant, 7, {9, 9, 9, 9}}},
         {{File::temp, 2, {1, 4, 9, 16}}}},
        {"sub", VS, {op(SUB), d(kTemp, 2), s(kTemp, 0), s(kTemp, 1)},
         {{File::temp, 0, {5, 6, 7, 8}}, {File::temp, 1, {1, 1, 2, 3}}},
         {{File::temp, 2, {4, 5, 5, 5}}}},
        {"m3x4 takes four rows of three", VS, {op(M3X4), d(kTemp, 2), s(kTemp, 0), s(kConst, 4)},
         {{File::temp, 0, {1, 2, 3, 4}},
          {File::constant, 4, {1, 0, 0, 9}},
          {File::constant, 5, {0, 1, 0, 9}},
          {File::constant, 6, {0, 0, 1, 9}},
          {File::constant, 7, {1, 1, 1, 9}}},
         {{File::temp, 2, {1, 2, 3, 6}}}},
        {"m3x3 with its rows in temps", VS, {op(M3X3), d(kTemp, 6), s(kTemp, 0), s(kTemp, 3)},
         {{File::temp, 0, {1, 2, 3, 4}},
          {File::temp, 3, {1, 0, 0, 0}},
          {File::temp, 4, {0, 0, 2, 0}},
          {File::temp, 5, {1, 1, 1, 0}},
          {File::temp, 6, {9, 9, 9, 9}}},
         {{File::temp, 6, {1, 6, 6, 9}}}},
        {"m3x2 writes x and y", VS, {op(M3X2), d(kTexOut, 1), s(kTemp, 0), s(kConst, 4)},
         {{File::temp, 0, {1, 2, 3, 4}}, {File::constant, 4, {1, 0, 0, 5}}, {File::constant, 5, {0, 0, 1, 5}}},
         {{File::out_texture, 1, {1, 3, 0, 0}}}},
    };
}

// Maps a table entry to the storage the interpreter uses, as a reference, so check() can write and
// read through one function. Files without a case of their own fall to the constant bank, which
// lives outside the state: `c` must be the same bank that `st` was built on, or the loaded
// constants would not reach the run.
V4& reg_of(VsState& st, VsConstants& c, const Reg& r) {
    switch (r.file) {
        case File::temp: return st.R[r.index];
        case File::input: return st.V[r.index];
        case File::out_pos: return st.oPos;
        case File::out_colour: return st.oD[r.index];
        case File::out_texture: return st.oT[r.index];
        default: return *reinterpret_cast<V4*>(c[r.index].data());
    }
}

// Serves both pixel shader states, which share these member names. Input registers are VC here
// rather than V, and the texture file exists only in this overload. Calls with a VsState resolve
// to the overload above it, since a non-template function wins over a template on an equal match.
template <class PsState>
V4& reg_of(PsState& st, PsConstants& c, const Reg& r) {
    switch (r.file) {
        case File::temp: return st.R[r.index];
        case File::input: return st.VC[r.index];
        case File::texture: return st.T[r.index];
        default: return *reinterpret_cast<V4*>(c[r.index].data());
    }
}

// The order matters: every `before` register, constants included, is loaded ahead of the run,
// because the state was constructed earlier on a bank that was still all zero. A mismatch is
// reported under the case name and does not stop the remaining comparisons.
template <class State, class Bank>
void check(const RuleCase& rc, const BlobProgram& program, State& st, Bank& bank) {
    for (const Reg& r : rc.before) reg_of(st, bank, r) = r.value;
    run_blob(program, st);
    for (const Reg& r : rc.after) EXPECT_TRUE(same4(reg_of(st, bank, r), r.value)) << rc.name;
}

// Each case gets its own bank and state, so nothing carries over from one row to the next. A body
// that fails to decode ends the whole test through ASSERT_TRUE, while a wrong value only marks the
// failure and lets later rows run.
TEST(ShaderRules, SingleInstructions) {
    for (const RuleCase& rc : rule_cases()) {
        BlobProgram program;
        std::uint32_t word = 0;
        std::string reason;
        ASSERT_TRUE(decode_blob(rc.version, rc.words.data(), static_cast<std::uint32_t>(rc.words.size()), program,
                                word, reason))
            << rc.name << ": word " << word << " " << reason;
        // Left empty because no row of the table contains a texture instruction. Adding one would
        // end in std::bad_function_call, as EmptySamplingMembersRaise shows.
        PsSampling sampling;
        if (rc.version == kPcVs11) {
            // Zeroed first and then handed to the state. The case fills it only afterwards, inside
            // check().
            VsConstants bank{};
            VsState st(bank);
            check(rc, program, st, bank);
        } else if (rc.version == kPcPs11) {
            PsConstants bank{};
            Ps11State st(bank, sampling);
            check(rc, program, st, bank);
        } else {
            PsConstants bank{};
            Ps14State st(bank, sampling);
            check(rc, program, st, bank);
        }
    }
}

// `n` defs of c0 in a row.
std::vector<std::uint32_t> many_defs(std::uint32_t n) {
    // Each def takes six words: the instruction, its destination and four literals. Definition
    // number n, counting from 0, therefore starts at word 6 * n.
    std::vector<std::uint32_t> words;
    for (std::uint32_t i = 0; i < n; ++i) words.insert(words.end(), {op(DEF), d(kConst, 0), 0, 0, 0, 0});
    return words;
}

// Bodies the decoder refuses, with the word it names.
TEST(ShaderRules, RefusedBodies) {
    // `word` is the zero-based index into the body that the decoder must report, so these cases
    // fix where a refusal points as well as that it happens.
    struct Bad {
        const char* name;
        std::uint32_t version;
        std::vector<std::uint32_t> words;
        std::uint32_t word;
    };
    // An unsupported opcode or a wrong operand count is reported at the instruction word, while a
    // bad register, modifier or swizzle is reported at the parameter carrying it. "constant 256"
    // thus names word 2, the source of the mov. For m4x4 from c253 the rows would be c253 to c256,
    // one past the bank, and word 3 is named. The co-issued tex is reported at its destination,
    // word 4, not at its instruction, word 3. In the last case 256 definitions pass and the 257th,
    // at word 1536, is refused, although all of them name c0.
    const std::vector<Bad> cases = {
        {"exp is outside the rules", kPcVs11, {op(EXP), d(kTemp, 0), s(kTemp, 1, kWWWW)}, 0},
        {"m4x3 is outside the rules", kPcVs11, {op(M4X3), d(kTemp, 0), s(kTemp, 1), s(kConst, 0)}, 0},
        {"a comment", kPcVs11, {op(COMMENT) | (1u << 16), 0}, 0},
        {"missing operand", kPcVs11, {op(ADD), d(kTemp, 0), s(kTemp, 1)}, 0},
        {"operand runs past the blob", kPcVs11, {op(MOV), d(kTemp, 0)}, 0},
        {"a parameter where an instruction belongs", kPcVs11, {s(kTemp, 1)}, 0},
        {"temp register 12", kPcVs11, {op(MOV), d(kTemp, 12), s(kTemp, 1)}, 1},
        {"constant 256", kPcVs11, {op(MOV), d(kTemp, 0), s(kConst, 256)}, 2},
        {"matrix rows past the bank", kPcVs11, {op(M4X4), d(kTemp, 0), s(kTemp, 1), s(kConst, 253)}, 3},
        {"relative addressing", kPcVs11, {op(MOV), d(kTemp, 0), s(kConst, 4) | (1u << 13)}, 2},
        {"the address register", kPcVs11, {op(MOV), d(kTemp, 0), s(kTex, 0)}, 2},
        {"saturate in a vertex shader", kPcVs11, {op(MOV), d(kTemp, 0, kAll, true), s(kTemp, 1)}, 1},
        {"bx2 in a vertex shader", kPcVs11, {op(MOV), d(kTemp, 0), s(kTemp, 1, kXYZW, 4)}, 2},
        {"co-issue in a vertex shader", kPcVs11, {op(MOV, true), d(kTemp, 0), s(kTemp, 1)}, 0},
        {"co-issue without a partner", kPcPs11, {op(MOV, true), d(kTemp, 0), s(kTemp, 1)}, 0},
        {"bias alone", kPcPs11, {op(MOV), d(kTemp, 0), s(kTemp, 1, kXYZW, 2)}, 2},
        {"divide by 2", kPcPs11, {op(MOV), d(kTemp, 0, kAll, false, 0xF), s(kTemp, 1)}, 1},
        {"r2 in pixel shader 1.1", kPcPs11, {op(MOV), d(kTemp, 2), s(kTemp, 1)}, 1},
        {"def past the blob", kPcPs14, {op(DEF), d(kConst, 0), 0, 0}, 0},
        {"texbem in pixel shader 1.4", kPcPs14, {op(TEXBEM), d(kTemp, 1), s(kTex, 0)}, 0},
        {"texm3x3vspec at stage 1", kPcPs11, {op(TEXM3X3VSPEC), d(kTex, 1), s(kTex, 0)}, 1},
        {"end token inside", kPcPs11, {0x0000FFFFu}, 0},
        {"phase in pixel shader 1.1", kPcPs11, {op(PHASE)}, 0},
        {"relative addressing on the destination", kPcVs11, {op(MOV), d(kTemp, 0) | (1u << 13), s(kTemp, 1)}, 1},
        {"a rasteriser register read", kPcVs11, {op(MOV), d(kTemp, 0), s(kRast, 0)}, 2},
        {"a constant written in pixel shader 1.1", kPcPs11, {op(MOV), d(kConst, 0), s(kTemp, 1)}, 1},
        {"a constant written in a vertex shader", kPcVs11, {op(MOV), d(kConst, 0), s(kTemp, 1)}, 1},
        {"a texture register written in pixel shader 1.4", kPcPs14, {op(MOV), d(kTex, 0), s(kTemp, 1)}, 1},
        {"a result modifier other than saturate", kPcPs11, {op(MOV), d(kTemp, 0) | (2u << 20), s(kTemp, 1)}, 1},
        {"a shift in a vertex shader", kPcVs11, {op(MOV), d(kTemp, 0, kAll, false, 1), s(kTemp, 1)}, 1},
        {"def of a word without the parameter bit", kPcPs14, {op(DEF), d(kConst, 0) & 0x7FFFFFFFu, 0, 0, 0, 0}, 1},
        {"def of a temp", kPcPs14, {op(DEF), d(kTemp, 0), 0, 0, 0, 0}, 1},
        {"def past the constants", kPcPs11, {op(DEF), d(kConst, 8), 0, 0, 0, 0}, 1},
        {"a co-issued def", kPcPs14, {op(DEF, true), d(kConst, 0), 0, 0, 0, 0}, 0},
        {"nop with an operand", kPcPs11, {op(NOP), s(kTemp, 1)}, 0},
        {"a co-issued nop", kPcPs14, {op(NOP, true)}, 0},
        {"a declaration in a pixel shader", kPcPs11, {op(DCL), 0x80000000u, d(kInput, 0)}, 0},
        {"a declaration of one operand", kPcVs11, {op(DCL), 0x80000000u}, 0},
        {"tex in a vertex shader", kPcVs11, {op(TEX), d(kTemp, 0)}, 0},
        {"saturate on a texture instruction", kPcPs11, {op(TEX), d(kTex, 0, kAll, true)}, 1},
        {"a shift on a texture instruction", kPcPs11, {op(TEX), d(kTex, 0, kAll, false, 1)}, 1},
        {"a co-issued texture instruction", kPcPs11, {op(MOV), d(kTemp, 0), s(kTemp, 1), op(TEX, true), d(kTex, 0)}, 4},
        {"tex into a temp", kPcPs11, {op(TEX), d(kTemp, 0)}, 1},
        {"texbem from a temp", kPcPs11, {op(TEXBEM), d(kTex, 1), s(kTemp, 0)}, 2},
        {"texbem from a negated texture", kPcPs11, {op(TEXBEM), d(kTex, 1), s(kTex, 0, kXYZW, 1)}, 2},
        {"texbem from a swizzled texture", kPcPs11, {op(TEXBEM), d(kTex, 1), s(kTex, 0, kXXXX)}, 2},
        {"def 257 times", kPcVs11, many_defs(257), 6 * 256},
    };
    for (const Bad& b : cases) {
        BlobProgram program;
        // Puts stale operations into the program so that the empty() check below proves a refusal
        // clears old code. With a fresh program that check would pass even if the decoder left the
        // code untouched.
        program.code.resize(3);
        // A value no case expects, so a decoder that refuses without setting the word fails the
        // comparison instead of matching a leftover 0.
        std::uint32_t word = 99;
        std::string reason;
        EXPECT_FALSE(decode_blob(b.version, b.words.data(), static_cast<std::uint32_t>(b.words.size()), program, word,
                                 reason))
            << b.name;
        EXPECT_EQ(word, b.word) << b.name << ": " << reason;
        EXPECT_FALSE(reason.empty()) << b.name;
        EXPECT_FALSE(program.decoded);
        EXPECT_TRUE(program.code.empty());
    }
}

// The phase marker belongs to pixel shader 1.4 alone.
TEST(ShaderRules, APhaseBelongsToPixelShaderOneFourAlone) {
    // The same body goes through all three versions. The mov before the marker is valid in each,
    // so the marker alone decides the outcome.
    const struct {
        const char* name;
        std::uint32_t version;
        bool taken;
    } cases[] = {{"pixel shader 1.4", kPcPs14, true}, {"pixel shader 1.1", kPcPs11, false}, {"vertex shader", kPcVs11, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The mov fills words 0 to 2, which puts the phase marker at word 3, the index expected on
        // refusal.
        const std::vector<std::uint32_t> words = {op(MOV), d(kTemp, 0), s(kTemp, 1), op(PHASE)};
        BlobProgram program;
        std::uint32_t word = 99;
        std::string reason;
        EXPECT_EQ(decode_blob(c.version, words.data(), static_cast<std::uint32_t>(words.size()), program, word, reason),
                  c.taken);
        // Also fixes that a successful decode leaves the reason empty. The word is compared only
        // on refusal, so its value after success is not pinned down here.
        EXPECT_EQ(reason, c.taken ? "" : "phase outside pixel shader 1.4");
        if (!c.taken) {
            EXPECT_EQ(word, 3u);
        }
    }
}

// A sampler that records its calls and answers from a table by stage.
struct FakeSampler {
    // One sample request as the interpreter made it. Keeping the coordinates lets a test check the
    // address arithmetic apart from the colour that comes back.
    struct Call {
        std::uint32_t stage;
        V4 at;
    };
    std::vector<Call> calls;
    // Indexed by stage and zero by default, so a stage the test did not fill returns (0, 0, 0, 0).
    std::array<V4, 8> texel{};
    // Element 0 scales du into u and element 2 scales dv into u; elements 1 and 3 do the same for
    // v. Texbem shows this order: with {2, 0.5, 0.25, 3}, u gains 2 du + 0.25 dv and v gains 0.5
    // du + 3 dv. The default is the identity.
    std::array<float, 4> matrix{1, 0, 0, 1};
    // Scale first, then offset. The default {0, 1} gives a factor of 1 whatever the bump value's z
    // is, so the colour passes through unchanged.
    std::array<float, 2> luminance{0, 1};

    // The callbacks are static because they receive the sampler as an untyped context pointer;
    // sampling() sets that pointer to the object whose members they use.
    static V4 sample(void* self, std::uint32_t stage, const V4& at) {
        auto* f = static_cast<FakeSampler*>(self);
        f->calls.push_back({stage, at});
        return f->texel[stage];
    }
    // The stage is ignored here and in bump_luminance, so one setting answers for every stage.
    static std::array<float, 4> bump_matrix(void* self, std::uint32_t) { return static_cast<FakeSampler*>(self)->matrix; }
    static std::array<float, 2> bump_luminance(void* self, std::uint32_t) {
        return static_cast<FakeSampler*>(self)->luminance;
    }
    // The result holds a plain pointer to this sampler and owns nothing, so the sampler has to
    // stay alive and in place while a shader state may still sample through it. Changes made to
    // the texels or the matrix after this call are still seen.
    PsSampling sampling() {
        PsSampling s;
        s.context = this;
        s.sample = &FakeSampler::sample;
        s.bump_matrix = &FakeSampler::bump_matrix;
        s.bump_luminance = &FakeSampler::bump_luminance;
        return s;
    }
};

// For bodies that are expected to decode. It returns a value, which rules out the ASSERT macros,
// so a failed decode is recorded and the caller still goes on to run the program it gets.
BlobProgram decoded(std::uint32_t version, const std::vector<std::uint32_t>& words) {
    BlobProgram program;
    std::uint32_t word = 0;
    std::string reason;
    EXPECT_TRUE(decode_blob(version, words.data(), static_cast<std::uint32_t>(words.size()), program, word, reason))
        << reason;
    return program;
}

// Calls the helper directly, without a blob, to check it apart from decoding. With the identity
// matrix the two pairs are simply added: 0.125 + 0.5 = 0.625 and 0.5 + 0.25 = 0.75. The default
// luminance factor of 1 leaves the texel as it is.
TEST(ShaderRules, SampleBumpWithTheIdentityMatrix) {
    FakeSampler f;
    f.texel[2] = {0.8f, 0.6f, 0.4f, 0.9f};
    const PsSampling sampling = f.sampling();
    PsConstants bank{};
    Ps11State st(bank, sampling);
    const V4 out = st.sample_bump(2, {0.125f, 0.5f, 0, 1}, {0.5f, 0.25f, 0, 0});
    ASSERT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(f.calls[0].stage, 2u);
    EXPECT_TRUE(same4(f.calls[0].at, {0.625f, 0.75f, 0, 1}));
    EXPECT_TRUE(same4(out, f.texel[2]));
}

// The tex at stage 0 must come first, because it loads the t0 that texbem reads: x and y are the
// offsets and z drives the luminance. All four matrix entries differ, so swapping any two would
// change the coordinates.
TEST(ShaderRules, Texbem) {
    FakeSampler f;
    f.texel[0] = {0.5f, 0.25f, 0.5f, 0.125f};
    f.texel[1] = {0.8f, 0.6f, 0.4f, 0.9f};
    f.matrix = {2, 0.5f, 0.25f, 3};
    f.luminance = {0.5f, 0.25f};
    const PsSampling sampling = f.sampling();
    PsConstants bank{};
    Ps11State st(bank, sampling);
    st.TC[0] = {0.75f, 0.5f, 0, 1};
    st.TC[1] = {0.1f, 0.2f, 0, 1};
    run_blob(decoded(kPcPs11, {op(TEX), d(kTex, 0), op(TEXBEM), d(kTex, 1), s(kTex, 0)}), st);
    ASSERT_EQ(f.calls.size(), 2u);
    EXPECT_EQ(f.calls[0].stage, 0u);
    EXPECT_TRUE(same4(f.calls[0].at, st.TC[0]));
    // u = (0.1 + 2 x 0.5) + 0.25 x 0.25, v = (0.2 + 0.5 x 0.5) + 3 x 0.25,
    // luminance 0.25 + 0.5 x 0.5 = 0.5 on the colour only.
    EXPECT_EQ(f.calls[1].stage, 1u);
    // The grouping follows the order of evaluation, coordinate plus the first product and then the
    // second, because the comparison is exact and another order could round differently.
    EXPECT_TRUE(same4(f.calls[1].at, {(0.1f + 1.0f) + 0.0625f, (0.2f + 0.25f) + 0.75f, 0, 1}));
    // The factor of 0.5 halves red, green and blue, 0.8 to 0.4 for instance, while alpha stays at
    // 0.9.
    EXPECT_TRUE(same4(st.T[1], {0.4f, 0.3f, 0.2f, 0.9f}));
}

// Each stage adds one row of a matrix product with the normal in t0, and the last stage reflects
// and samples. The xyz parts of TC[1] to TC[3] form the identity, so the transformed normal equals
// t0.xyz. Their w parts, 1, 2 and 3, make up the eye vector.
TEST(ShaderRules, Texm3x3VSpec) {
    FakeSampler f;
    f.texel[0] = {0, 0.6f, 0.8f, 1};  // the normal
    f.texel[3] = {0.1f, 0.2f, 0.3f, 0.4f};
    const PsSampling sampling = f.sampling();
    PsConstants bank{};
    Ps11State st(bank, sampling);
    st.TC[1] = {1, 0, 0, 1};
    st.TC[2] = {0, 1, 0, 2};
    st.TC[3] = {0, 0, 1, 3};
    run_blob(decoded(kPcPs11, {op(TEX), d(kTex, 0), op(TEXM3X3PAD), d(kTex, 1), s(kTex, 0), op(TEXM3X3PAD),
                               d(kTex, 2), s(kTex, 0), op(TEXM3X3VSPEC), d(kTex, 3), s(kTex, 0)}),
             st);
    // One call for the tex and one for the final instruction: the pads do not sample, they only
    // leave their dot products in M3 for the last stage.
    ASSERT_EQ(f.calls.size(), 2u);
    EXPECT_EQ(st.M3[1], 0.0f);
    EXPECT_EQ(st.M3[2], 0.6f);
    // n = (0, 0.6, 0.8), e = (1, 2, 3): s = 2 (n . e) / (n . n).
    const float ne = (0.0f * 1 + 0.6f * 2) + 0.8f * 3;
    // About 1 for this normal. The division by it is kept in the expected value because the
    // rounded sum need not be exactly 1, and the comparison allows no difference.
    const float nn = (0.0f * 0 + 0.6f * 0.6f) + 0.8f * 0.8f;
    const float k = (2 * ne) / nn;
    EXPECT_EQ(f.calls[1].stage, 3u);
    // Roughly, n . e is 3.6 and the scale is 7.2, so the lookup goes to (-1, 2.32, 2.76). The
    // expected value is computed with the same float steps rather than written as decimals, which
    // would not match bit for bit.
    EXPECT_TRUE(same4(f.calls[1].at, {0 * k - 1, 0.6f * k - 2, 0.8f * k - 3, 1}));
    EXPECT_TRUE(same4(st.T[3], f.texel[3]));
    EXPECT_TRUE(same4(st.T[1], {}));  // the pads write no register
}

// An empty callback surfaces as std::bad_function_call instead of being replaced by a default
// colour or matrix. Plain sampling is checked for both pixel shader versions, and the bump matrix
// for 1.1.
TEST(ShaderRules, EmptySamplingMembersRaise) {
    PsSampling none;
    PsConstants bank{};
    Ps11State st(bank, none);
    EXPECT_THROW(run_blob(decoded(kPcPs11, {op(TEX), d(kTex, 0)}), st), std::bad_function_call);
    FakeSampler f;
    PsSampling only_sample = f.sampling();
    // Only this member is cleared, so the exception comes from the matrix request and not from
    // sampling, which still has a working callback.
    only_sample.bump_matrix = nullptr;
    Ps11State bump(bank, only_sample);
    EXPECT_THROW(run_blob(decoded(kPcPs11, {op(TEXBEM), d(kTex, 1), s(kTex, 0)}), bump), std::bad_function_call);
    Ps14State st14(bank, none);
    EXPECT_THROW(run_blob(decoded(kPcPs14, {op(TEX), d(kTemp, 0), s(kTex, 0)}), st14), std::bad_function_call);
}

// nop and dcl are accepted by the decoder but must have no effect when the blob runs.
TEST(ShaderRules, NoCodeLeavesTheStateAlone) {
    VsConstants bank{};
    VsState st(bank);
    // Gives each temp register different contents, so that a stray write or a reset to zero would
    // show up in the comparison.
    for (std::size_t i = 0; i < st.R.size(); ++i) st.R[i] = {float(i), 1, 2, 3};
    const VsState before = st;
    run_blob(decoded(kPcVs11, {op(NOP), op(DCL), 0x80000000u, d(kInput, 0), op(NOP)}), st);
    EXPECT_EQ(std::memcmp(&st.R, &before.R, sizeof st.R), 0);
    // Nothing here sets oFog, so this also fixes its starting value: a new vertex state has fog at
    // 1 in all components, not 0.
    EXPECT_TRUE(same4(st.oFog, {1, 1, 1, 1}));
}

}  // namespace

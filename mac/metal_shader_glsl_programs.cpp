// The game's shader programs as GLSL: pc_native_vertex, pc_ps11 and pc_ps14
// written out from the decoded op lists of the blobs a function was
// specialised with, instruction by instruction in the interpreter's order
// (sums left to right in component order, co-issued pairs reading the
// registers as they were before the pair, the same special cases of rcp,
// rsq and lit), then the library's epilogue.
#include "d3d9/pc_shader.h"
#include "mac/metal_shader_library.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace velora::mac::shader_library::glsl {

namespace {

using platform::pc_shader::BlobProgram;
using platform::pc_shader::File;
using platform::pc_shader::Instruction;
using platform::pc_shader::Op;
using platform::pc_shader::Source;

// Builds complete GLSL source text for one vertex or pixel stage from decoded shader op lists. The
// entry points at the end read program ids from function constants, let body translate the blobs
// those ids select, and wrap the result in declarations, helper functions and output code. An
// arithmetic instruction passes through source, compute, finish and write, while a pixel texture
// instruction goes through texture_op. The family value picks the register names, the program
// table and the id bound. Failures travel in one shared error string: the lower functions set it
// and carry on, and the callers test it before they store any output.
enum class Family { vertex, ps11, ps14 };

// Each component is written as its bit pattern, so the shader gets the exact float, with no
// rounding through decimal text and no trouble spelling infinities or NaN. 1.0f, for example,
// becomes uintBitsToFloat(1065353216u).
std::string literal(const metal::float4& v) {
    auto bits = [](float f) {
        std::uint32_t w;
        std::memcpy(&w, &f, sizeof w);
        return "uintBitsToFloat(" + std::to_string(w) + "u)";
    };
    return "vec4(" + bits(v.x) + ", " + bits(v.y) + ", " + bits(v.z) + ", " + bits(v.w) + ")";
}

// Names the register as the surrounding shader text declares it, so these names must match the
// arrays set up in pixel and native_vertex. An unknown file, a texture register in a vertex
// program or a literal index past the blob's list sets error. The placeholder returned then only
// lets the caller finish building its string.
std::string file_read(Family family, const BlobProgram& p, File file, std::uint16_t index, std::string& error) {
    const std::string i = std::to_string(index);
    switch (file) {
        case File::temp: return "R[" + i + "]";
        case File::input: return family == Family::vertex ? "V[" + i + "]" : "VC[" + i + "]";
        case File::constant: return family == Family::vertex ? "C.c[" + i + "]" : "u.PC[" + i + "]";
        case File::texture:
            if (family == Family::vertex) break;
            return "T[" + i + "]";
        case File::literal:
            if (index < p.literals.size()) return literal(p.literals[index]);
            break;
        default: break;
    }
    error = "a source register the GLSL writer does not know";
    return "vec4(0.0)";
}

std::string source(Family family, const BlobProgram& p, const Source& s, std::string& error) {
    std::string r = file_read(family, p, s.file, s.index, error);
    // A plain source returns before both the swizzle and the modifier, so the flag has to mean
    // that neither applies.
    if (s.plain) return r;
    const char* names = "xyzw";
    // The inner parentheses let the swizzle apply to any expression, including a literal. R[1]
    // with swizzle 3,3,3,3 and kModBx2 comes out as ((R[1]).wwww * 2.0 - 1.0).
    r = "(" + r + ")." + std::string{names[s.swizzle[0] & 3], names[s.swizzle[1] & 3], names[s.swizzle[2] & 3],
                                      names[s.swizzle[3] & 3]};
    switch (s.modifier) {
        case platform::pc_shader::kModNeg: return "(-" + r + ")";
        case platform::pc_shader::kModBx2: return "(" + r + " * 2.0 - 1.0)";
        case platform::pc_shader::kModBx2Neg: return "(-(" + r + " * 2.0 - 1.0))";
        case platform::pc_shader::kModComp: return "(1.0 - " + r + ")";
        default: return r;
    }
}

// The value of one arithmetic instruction, as an expression.
std::string compute(Family family, const BlobProgram& p, const Instruction& in, std::string& error) {
    // Operands are fetched in three steps, each only once the operations needing fewer have
    // returned. Reading an operand the instruction does not have could set error for a valid
    // program.
    auto src = [&](int k) { return source(family, p, in.src[static_cast<std::size_t>(k)], error); };
    const std::string a = src(0);
    switch (in.op) {
        case Op::mov: return a;
        case Op::rcp: return "vec4(vlr_rcp((" + a + ").w))";
        case Op::rsq: return "vec4(vlr_rsq((" + a + ").w))";
        case Op::lit: return "vlr_lit(" + a + ")";
        case Op::m4x4:
        case Op::m3x4:
        case Op::m3x3:
        case Op::m3x2: {
            // The first source is the vector and the remaining ones are matrix rows. With
            // source_count 3 there are two rows, so m3x2 gives vec4(dot, dot, 0.0, 0.0); which
            // components really land is left to the write mask.
            const int rows = in.source_count - 1;
            std::string r = "vec4(";
            for (int k = 0; k < 4; ++k) {
                if (k > 0) r += ", ";
                if (k >= rows) {
                    r += "0.0";
                    continue;
                }
                r += std::string(in.op == Op::m4x4 ? "vlr_dot4(" : "vlr_dot3(") + a + ", " + src(1 + k) + ")";
            }
            return r + ")";
        }
        default: break;
    }
    const std::string b = src(1);
    switch (in.op) {
        case Op::add: return "(" + a + " + " + b + ")";
        case Op::sub: return "(" + a + " - " + b + ")";
        case Op::mul: return "(" + a + " * " + b + ")";
        case Op::dp3: return "vec4(vlr_dot3(" + a + ", " + b + "))";
        case Op::dp4: return "vec4(vlr_dot4(" + a + ", " + b + "))";
        case Op::min: return "vlr_min(" + a + ", " + b + ")";
        case Op::max: return "vlr_max(" + a + ", " + b + ")";
        // The comparison yields a bvec4, which the vec4 constructor turns into 1.0 for true and
        // 0.0 for false, per component.
        case Op::slt: return "vec4(lessThan(" + a + ", " + b + "))";
        case Op::sge: return "vec4(greaterThanEqual(" + a + ", " + b + "))";
        case Op::dst: return "vlr_dst(" + a + ", " + b + ")";
        default: break;
    }
    const std::string c = src(2);
    switch (in.op) {
        case Op::mad: return "(" + a + " * " + b + " + " + c + ")";
        // The first operand is the blend weight: with a = 0.25, b = 8 and c = 4 the result is 4 +
        // (8 - 4) * 0.25 = 5.
        case Op::lrp: return "(" + c + " + (" + b + " - " + c + ") * " + a + ")";
        // With a boolean third argument mix selects instead of blending, so an infinity or NaN in
        // the operand not chosen has no effect. The limits differ: here exactly 0.5 takes c, while
        // in cmp exactly 0.0 takes b.
        case Op::cnd: return "mix(" + c + ", " + b + ", greaterThan(" + a + ", vec4(0.5)))";
        case Op::cmp: return "mix(" + c + ", " + b + ", greaterThanEqual(" + a + ", vec4(0.0)))";
        default: break;
    }
    error = "an instruction the GLSL writer does not know";
    return "vec4(0.0)";
}

// Scaling has to come before the clamp. A value of 0.3 with shift 2 becomes 1.2 and saturates to
// 1.0; clamping first would let 1.2 through. Shifts other than 1 and 2 leave the value unscaled.
std::string finish(const Instruction& in, std::string r) {
    if (in.shift == 1) r = "(" + r + " * 2.0)";
    else if (in.shift == 2) r = "(" + r + " * 4.0)";
    if (in.saturate) r = "vlr_saturate(" + r + ")";
    return r;
}

// The pixel families never fail here: ps14 writes R whatever the destination file says, and ps11
// treats everything but temp as T. Only a vertex program can name an output that is not known.
std::string target(Family family, const Instruction& in, std::string& error) {
    const std::string i = std::to_string(in.dst_index);
    if (family == Family::ps14) return "R[" + i + "]";
    if (family == Family::ps11) return in.dst_file == File::temp ? "R[" + i + "]" : "T[" + i + "]";
    switch (in.dst_file) {
        case File::temp: return "R[" + i + "]";
        case File::out_pos: return "oPos";
        case File::out_fog: return "oFog";
        case File::out_pts: return "oPts";
        case File::out_colour: return "oD[" + i + "]";
        case File::out_texture: return "oT[" + i + "]";
        default: break;
    }
    error = "a destination the GLSL writer does not know";
    return "R[0]";
}

// Emits one assignment per set mask bit, bit 0 being x, so mask 5 writes x and z and mask 0 writes
// nothing. The value text is repeated on each line, which is why body passes the name of a local
// and not the whole expression.
std::string write(Family family, const Instruction& in, const std::string& value, std::string& error) {
    const std::string t = target(family, in, error);
    std::string out;
    const char* names = "xyzw";
    for (int c = 0; c < 4; ++c)
        if ((in.mask >> c) & 1) out += "    " + t + "." + names[c] + " = " + value + "." + names[c] + ";\n";
    return out;
}

// The destination index is both the register written and the texture stage sampled, since it is
// also the suffix of the vlr_sample function called. All four components are written; mask, shift
// and saturate are not consulted.
std::string texture_op(Family family, const BlobProgram& p, const Instruction& in, std::string& error) {
    const std::string n = std::to_string(in.dst_index);
    // For ps14 the operation itself is not examined: whatever reaches this point samples at its
    // first source.
    if (family == Family::ps14) return "    R[" + n + "] = vlr_sample" + n + "(" + source(family, p, in.src[0], error) + ");\n";
    const std::string m = std::to_string(in.src[0].index);
    switch (in.op) {
        case Op::tex: return "    T[" + n + "] = vlr_sample" + n + "(TC[" + n + "]);\n";
        case Op::texbem: return "    T[" + n + "] = vlr_sample_bump" + n + "(TC[" + n + "], T[" + m + "]);\n";
        // Only a row's dot product is kept, in M3 under this instruction's own index, for a later
        // texm3x3vspec to pick up.
        case Op::texm3x3pad: return "    M3[" + n + "] = vlr_dot3(TC[" + n + "], T[" + m + "]);\n";
        // Uses the rows stored by the two preceding indices and computes the third in place:
        // destination 3 reads M3[1] and M3[2], so those pads must have run. The eye vector comes
        // from the w of the same three coordinate sets. The lookup direction is the eye reflected
        // about the normal, and dividing by the normal's squared length spares normalising it:
        // normal (0,0,2) and eye (1,0,1) give k = 1 and direction (-1,0,1).
        case Op::texm3x3vspec: {
            // Indices 0 and 1 have no two rows before them, and the subtractions below would go
            // negative.
            if (in.dst_index < 2) break;
            const std::string a = std::to_string(in.dst_index - 2), b = std::to_string(in.dst_index - 1);
            return "    {\n        vec4 normal = vec4(M3[" + a + "], M3[" + b + "], vlr_dot3(TC[" + n + "], T[" + m +
                   "]), 0.0);\n        vec4 eye = vec4(TC[" + a + "].w, TC[" + b + "].w, TC[" + n +
                   "].w, 0.0);\n        float k = (2.0 * vlr_dot3(normal, eye)) / vlr_dot3(normal, normal);\n"
                   "        T[" + n + "] = vlr_sample" + n +
                   "(vec4(normal.x * k - eye.x, normal.y * k - eye.y, normal.z * k - eye.z, 1.0));\n    }\n";
        }
        default: break;
    }
    error = "a texture instruction the GLSL writer does not know";
    return {};
}

// The body of the blobs, in running order; false when one holds what the
// writer does not know.
bool body(Family family, const std::vector<std::int32_t>& ids, std::string& out, std::string& error) {
    // This bound must belong to the same family as the table chosen below, because it is what
    // keeps the index inside that table.
    std::int32_t count = family == Family::vertex ? kVertexProgramIds
                         : family == Family::ps11 ? kPixel11ProgramIds
                                                  : kPixel14ProgramIds;
    for (const std::int32_t id : ids) {
        // Ids outside the table run nothing. Unused slots hold -1, as set_program_constants fills
        // them, so they are skipped without an error.
        if (id < 0 || id >= count) continue;
        const BlobProgram& p = family == Family::vertex ? platform::PcShaderBlobFns_vs[static_cast<std::size_t>(id)]
                               : family == Family::ps11 ? platform::PcShaderBlobFns_ps11[static_cast<std::size_t>(id)]
                                                        : platform::PcShaderBlobFns_ps14[static_cast<std::size_t>(id)];
        out += "    // blob " + std::to_string(id) + "\n";
        const std::size_t n = p.code.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Instruction& in = p.code[i];
            // Relies on Op listing the texture operations from tex onwards; an arithmetic
            // operation placed after it would be sent to texture_op.
            if (family != Family::vertex && in.op >= Op::tex) {
                out += texture_op(family, p, in, error);
                continue;
            }
            const std::string r = finish(in, compute(family, p, in, error));
            // The coissue flag sits on the second instruction of a pair. Both values are computed
            // into locals before either write, so the second still sees the old contents of a
            // register the first one changes. If both write the same component, the second wins.
            if (i + 1 < n && p.code[i + 1].coissue) {
                const Instruction& second = p.code[i + 1];
                const std::string r2 = finish(second, compute(family, p, second, error));
                out += "    {\n    vec4 first = " + r + ";\n    vec4 second = " + r2 + ";\n";
                out += write(family, in, "first", error);
                out += write(family, second, "second", error);
                out += "    }\n";
                // The partner has been emitted already, so the loop must step over it.
                ++i;
            } else {
                // The local is needed even for a single instruction, since it may read its own
                // destination. Moving R[0].yxzw to R[0] component by component would overwrite x
                // before y reads it.
                out += "    {\n    vec4 value = " + r + ";\n" + write(family, in, "value", error) + "    }\n";
            }
        }
        if (!error.empty()) return false;
    }
    return true;
}

// These functions fix the cases where plain GLSL is loose or differs. vlr_rcp gives positive
// infinity for zero of either sign, and vlr_rsq works on the absolute value. The dot products are
// bracketed because float addition depends on its order. vlr_fmin and vlr_fmax return the other
// operand when one is NaN, which min and max do not promise. vlr_lit calls pow only with a
// positive base, as GLSL leaves a negative one undefined. vlr_saturate1 turns NaN into 0, because
// NaN fails the first comparison.
const char* kHelpers = R"(
float vlr_rcp(float x) { return x == 1.0 ? 1.0 : x == 0.0 ? uintBitsToFloat(0x7f800000u) : 1.0 / x; }
float vlr_rsq(float x) {
    float a = abs(x);
    return a == 1.0 ? 1.0 : a == 0.0 ? uintBitsToFloat(0x7f800000u) : 1.0 / sqrt(a);
}
float vlr_dot3(vec4 a, vec4 b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }
float vlr_dot4(vec4 a, vec4 b) { return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w; }
float vlr_fmin(float a, float b) { return isnan(a) ? b : isnan(b) ? a : min(a, b); }
float vlr_fmax(float a, float b) { return isnan(a) ? b : isnan(b) ? a : max(a, b); }
vec4 vlr_min(vec4 a, vec4 b) { return vec4(vlr_fmin(a.x, b.x), vlr_fmin(a.y, b.y), vlr_fmin(a.z, b.z), vlr_fmin(a.w, b.w)); }
vec4 vlr_max(vec4 a, vec4 b) { return vec4(vlr_fmax(a.x, b.x), vlr_fmax(a.y, b.y), vlr_fmax(a.z, b.z), vlr_fmax(a.w, b.w)); }
vec4 vlr_dst(vec4 a, vec4 b) { return vec4(1.0, a.y * b.y, a.z, b.w); }
vec4 vlr_lit(vec4 s) {
    vec4 r = vec4(1.0, 0.0, 0.0, 1.0);
    if (s.x > 0.0) {
        r.y = s.x;
        if (s.y > 0.0) r.z = pow(s.y, clamp(s.w, -127.9961, 127.9961));
    }
    return r;
}
float vlr_saturate1(float x) { return x > 0.0 ? (x < 1.0 ? x : 1.0) : 0.0; }
vec4 vlr_saturate(vec4 v) { return vec4(vlr_saturate1(v.x), vlr_saturate1(v.y), vlr_saturate1(v.z), vlr_saturate1(v.w)); }
)";

// Here slots counts int4 constants, not ids, so two slots give eight ids, kept in x, y, z, w order
// because that is the running order. A constant without a value returns an empty list and sets
// error, which is what callers test.
std::vector<std::int32_t> program_ids(const metal::FunctionConstantValues& constants, std::uint32_t first,
                                      std::uint32_t slots, std::string& error) {
    std::vector<std::int32_t> ids;
    for (std::uint32_t c = 0; c < slots; ++c) {
        int4 v;
        if (!constants.get(first + c, v)) {
            error = "function constant " + std::to_string(first + c) + " has no value";
            return {};
        }
        ids.insert(ids.end(), {v.x, v.y, v.z, v.w});
    }
    return ids;
}

// Stage n's texture as the processor samples it for a program: the 2D or the
// cube texture as the stage's kind says, with the derivatives of texture
// coordinate set n and the stage's LOD bias.
std::string samplers(std::uint32_t stages) {
    std::string s;
    const char* component[4] = {"x", "y", "z", "w"};
    for (std::uint32_t n = 0; n < stages; ++n) {
        const std::string i = std::to_string(n);
        // Per-stage scalars are packed four to a vector, so stage 5 reads u.lod_bias[1].y.
        const std::string bias = "u.lod_bias[" + std::to_string(n / 4) + "]." + component[n % 4];
        const std::string kind = "u.stage_kind[" + std::to_string(n / 4) + "]." + component[n % 4];
        const std::string t2 = std::to_string(IO::tex2d + n);
        s += "uniform sampler2D vlr_texture" + t2 + ";\n";
        s += "uniform ivec4 vlr_exact" + t2 + ";\n";
        s += "uniform samplerCube vlr_texture" + std::to_string(IO::texcube + n) + ";\n";
        s += "vec4 vlr_sample" + i + "(vec4 c) {\n";
        s += "    if (" + kind + " == 1) return texture(vlr_texture" + std::to_string(IO::texcube + n) + ", c.xyz, " +
             bias + ");\n";
        // This path comes before the gradient one and hands over neither derivatives nor the LOD
        // bias.
        s += "    if (vlr_exact" + t2 + ".x != 0) return vlr_exact_sample(vlr_texture" + t2 + ", c.xy, vlr_exact" + t2 +
             ");\n";
        // textureGrad takes no bias argument, so the bias is folded into the gradients: the level
        // is the log2 of their size, and multiplying by exp2(1) = 2 moves it up by one. The
        // gradients come from the interpolated set, not from c, so a coordinate altered by the
        // program does not change the level.
        s += "    float scale = exp2(" + bias + ");\n";
        s += "    return textureGrad(vlr_texture" + std::to_string(IO::tex2d + n) + ", c.xy, dFdx(vlr_in.t[" + i +
             "].xy) * scale, dFdy(vlr_in.t[" + i + "].xy) * scale);\n}\n";
        s += "vec4 vlr_sample_bump" + i + "(vec4 tc, vec4 t) {\n";
        s += "    vec4 m = u.bump[" + i + "];\n";
        // The bump matrix is stored by columns: x and z feed u, y and w feed v. With m =
        // (1,0,0,1), tc = (0.5, 0.5) and t = (0.25, -0.25) the lookup is at (0.75, 0.25).
        s += "    float bu = (tc.x + m.x * t.x) + m.z * t.y;\n    float bv = (tc.y + m.y * t.x) + m.w * t.y;\n";
        s += "    vec4 c = vlr_sample" + i + "(vec4(bu, bv, 0.0, 1.0));\n";
        // Luminance scale and offset are packed two stages to a vector: stage 3 uses u.lum[1].z
        // and .w. The record covers four stages, so from stage 4 on the factor is 0, which blacks
        // out the colour and keeps alpha, in line with program_bump_luminance.
        if (n < 4) {
            const std::string lum = "u.lum[" + std::to_string(n / 2) + "]";
            const std::string scale = lum + (n % 2 == 0 ? ".x" : ".z"), offset = lum + (n % 2 == 0 ? ".y" : ".w");
            s += "    float l = vlr_saturate1(" + offset + " + " + scale + " * t.z);\n";
        } else {
            s += "    float l = 0.0;\n";
        }
        s += "    return vec4(c.xyz * l, c.w);\n}\n";
    }
    return s;
}

// The pieces are joined in dependency order, since GLSL wants a function declared before it is
// called: the uniform block, the helpers, the samplers that call them, then the program. Nothing
// in out is touched until the ids and the body have succeeded.
bool pixel(Family family, const metal::FunctionConstantValues& constants, metal::GlslStage& out, std::string& error) {
    const std::vector<std::int32_t> ids = program_ids(constants, kPixelProgramConstant, kPixelProgramConstants, error);
    if (!error.empty()) return false;
    std::string code;
    if (!body(family, ids, code, error)) return false;
    const std::uint32_t stages = IO::stages;
    std::string s = uniform_block();
    s += "#define VLR_ALPHA_ENABLE u.alpha_test.x\n#define VLR_ALPHA_FUNCTION u.alpha_test.z\n"
         "#define VLR_FOG_MODE u.fog_params.x\n#define VLR_FOG_RANGE u.fog_params.w\n";
    s += kHelpers;
    s += epilogue();
    s += exact_sampling();
    s += samplers(stages);
    for (std::uint32_t n = 0; n < stages; ++n) {
        // A stage's 2D and cube textures share one sampler, so its settings apply whichever kind
        // is bound.
        out.texture_sampler[IO::tex2d + n] = static_cast<std::int8_t>(IO::smp + n);
        out.texture_sampler[IO::texcube + n] = static_cast<std::int8_t>(IO::smp + n);
    }
    s += "bool vlr_fragment(out vec4 colour) {\n";
    s += "    vec4 VC[2] = vec4[2](vlr_in.d0, vlr_in.d1);\n";
    // The versions treat coordinates differently. For ps11 they sit in TC, and T starts at zero
    // until a texture instruction fills it; for ps14 T itself holds the coordinates and texture
    // results go to R.
    if (family == Family::ps11) {
        s += "    vec4 R[2] = vec4[2](vec4(0.0), vec4(0.0));\n    vec4 T[4] = vec4[4](vec4(0.0), vec4(0.0), vec4(0.0), "
             "vec4(0.0));\n    float M3[4] = float[4](0.0, 0.0, 0.0, 0.0);\n";
        s += "    vec4 TC[4] = vec4[4](vlr_in.t[0], vlr_in.t[1], vlr_in.t[2], vlr_in.t[3]);\n";
    } else {
        s += "    vec4 R[6] = vec4[6](vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0), vec4(0.0));\n";
        s += "    vec4 T[6] = vec4[6](vlr_in.t[0], vlr_in.t[1], vlr_in.t[2], vlr_in.t[3], vlr_in.t[4], vlr_in.t[5]);\n";
    }
    s += code;
    // R[0] is the program's result colour, so it must still hold that value when the last blob
    // ends.
    s += "    return vlr_epilogue(R[0], colour);\n}\n";
    out.source = std::move(s);
    return true;
}

}  // namespace

// The closing text shifts the position by w / viewport size. At a width of 800 that is 1/800 after
// the divide by w, half of a pixel's 2/800. On failure out is left unchanged.
bool native_vertex(const metal::FunctionConstantValues& constants, metal::GlslStage& out, std::string& error) {
    const std::vector<std::int32_t> ids = program_ids(constants, kVertexProgramConstant, kVertexProgramConstants, error);
    if (!error.empty()) return false;
    std::string code;
    if (!body(Family::vertex, ids, code, error)) return false;
    // These members must agree with the vlr_out writes at the end of the function and with the
    // vlr_in reads in the pixel shaders.
    out.varyings = "vec4 d0; vec4 d1; vec4 t[8]; float fog;";
    // A vec4 array has a 16-byte stride in std140, so the 256 constants are read as one packed
    // block of 4096 bytes.
    std::string s = "layout(std140) uniform vlr_vertex_buffer5 { vec4 c[256]; } C;\n";
    s += "layout(std140) uniform vlr_vertex_buffer6 { vec4 viewport; } VP;\n";
    s += kHelpers;
    s += "vec4 vlr_vertex() {\n";
    s += "    vec4 R[12];\n    for (int i = 0; i < 12; ++i) R[i] = vec4(0.0);\n";
    s += "    vec4 V[16] = vec4[16](";
    for (int i = 0; i < 16; ++i) s += std::string(i > 0 ? ", " : "") + "vlr_attribute" + std::to_string(i);
    s += ");\n";
    // Fog starts at 1.0 and not 0.0, so a program that never writes oFog passes on a factor that
    // leaves the colour unfogged.
    s += "    vec4 oPos = vec4(0.0), oFog = vec4(1.0), oPts = vec4(0.0);\n";
    s += "    vec4 oD[2] = vec4[2](vec4(0.0), vec4(0.0));\n";
    s += "    vec4 oT[8];\n    for (int i = 0; i < 8; ++i) oT[i] = vec4(0.0);\n";
    s += code;
    // Direct3D 9 pixel centres onto the executor's, and the constant depth
    // bias in clip space, as the processor function does.
    s += R"(
    vec4 viewport = VP.viewport;
    vlr_out.d0 = vlr_saturate(oD[0]);
    vlr_out.d1 = vlr_saturate(oD[1]);
    for (int i = 0; i < 8; ++i) vlr_out.t[i] = oT[i];
    vlr_out.fog = vlr_saturate1(oFog.x);
    return vec4(oPos.x + oPos.w / viewport.x, oPos.y - oPos.w / viewport.y, oPos.z + viewport.z * oPos.w, oPos.w);
}
)";
    out.source = std::move(s);
    return true;
}

// Both pixel versions read their ids from the same function constants; the family alone decides
// the table. Id 3 means entry 3 of the ps11 table here and entry 3 of the ps14 table in pixel14.
bool pixel11(const metal::FunctionConstantValues& constants, metal::GlslStage& out, std::string& error) {
    return pixel(Family::ps11, constants, out, error);
}

bool pixel14(const metal::FunctionConstantValues& constants, metal::GlslStage& out, std::string& error) {
    return pixel(Family::ps14, constants, out, error);
}

}  // namespace velora::mac::shader_library::glsl

// The shader library as GLSL for the GPU executor: pc_vertex, pc_ffp and the
// FXAA pair, written after the processor functions they stand for (the
// fixed-function cascade after the processor device's stages, the alpha
// test and fog after the library's epilogue), reading the same Uniforms
// record as a std140 block.
#include "mac/metal_shader_library.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace velora::mac::shader_library::glsl {

namespace {

// What passes between the stages: vertex() writes these fields through vlr_out and the fragment
// source reads them through vlr_in, so a name changed here must change in both.
const char* kVaryings = "vec4 d0; vec4 d1; vec4 t[8]; float fog;";

// The colour held in [0, 1] first, NaN to 0 as on the processor, then the
// alpha test and fog.
const char* kEpilogue = R"(
float clamp01(float v) { return v >= 0.0 ? (v <= 1.0 ? v : 1.0) : 0.0; }
vec4 clamp01(vec4 v) { return vec4(clamp01(v.x), clamp01(v.y), clamp01(v.z), clamp01(v.w)); }

bool vlr_epilogue(vec4 c, out vec4 colour) {
    colour = vec4(0.0);
    c = clamp01(c);
    if (VLR_ALPHA_ENABLE != 0.0) {
        float a = floor(c.w * 255.0 + 0.5);
        float ref = u.alpha_test.y;
        float f = VLR_ALPHA_FUNCTION;
        bool pass = false;
        if (f == 8.0) pass = true;
        else if (f == 2.0) pass = a < ref;
        else if (f == 3.0) pass = a == ref;
        else if (f == 4.0) pass = a <= ref;
        else if (f == 5.0) pass = a > ref;
        else if (f == 6.0) pass = a != ref;
        else if (f == 7.0) pass = a >= ref;
        if (!pass) return false;
    }
    if (VLR_FOG_MODE != 0.0) {
        float d = VLR_FOG_RANGE != 0.0 ? 1.0 / vlr_position.w : vlr_position.z;
        float mode = VLR_FOG_MODE;
        float f;
        if (mode == 3.0) {
            float range = u.fog_colour.w - u.fog_params.y;
            f = (u.fog_colour.w - d) / (range > 1e-20 ? range : 1e-20);
        } else if (mode == 1.0) {
            f = exp(-(u.fog_params.z * d));
        } else if (mode == 2.0) {
            float k = u.fog_params.z * d;
            f = exp(-(k * k));
        } else {
            f = vlr_in.fog;
        }
        f = clamp01(f);
        c.xyz = u.fog_colour.xyz + f * (c.xyz - u.fog_colour.xyz);
    }
    colour = clamp01(c);
    return true;
}
)";

// argument() picks a register by the low four bits, then 16 inverts it and 32 spreads its alpha,
// in that order: 50 is 2 + 16 + 32, so a texel alpha of 0.25 gives 0.75 in all four channels.
// operation() returns its first argument for a number it does not list, which is how 2 works.
// run_stage() clamps before it stores, so a later stage reads temp, or a current written by a
// stage, within [0, 1].
const char* kCascade = R"(
// A colour held as byte / 255 per channel, as the processor reads its word.
vec4 colour_of(vec4 c) { return floor(clamp01(c) * 255.0 + 0.5) / 255.0; }

vec4 coordinate_set(int s) {
    if (s == 0) return vlr_in.t[0];
    if (s == 1) return vlr_in.t[1];
    if (s == 2) return vlr_in.t[2];
    return vlr_in.t[3];
}

struct Registers {
    vec4 diffuse, current, temp, factor, specular, texel, constant;
};

vec4 argument(int arg, Registers r) {
    vec4 a;
    int k = arg & 15;
    if (k == 0) a = r.diffuse;
    else if (k == 2) a = r.texel;
    else if (k == 3) a = r.factor;
    else if (k == 4) a = r.specular;
    else if (k == 5) a = r.temp;
    else if (k == 6) a = r.constant;
    else a = r.current;
    if ((arg & 16) != 0) a = vec4(1.0) - a;
    if ((arg & 32) != 0) a = vec4(a.w);
    return a;
}

vec4 operation(int op, int arg0, int arg1, int arg2, Registers r) {
    vec4 a1 = argument(arg1, r);
    vec4 a2 = argument(arg2, r);
    if (op == 3) return a2;
    if (op == 4) return a1 * a2;
    if (op == 5) return 2.0 * a1 * a2;
    if (op == 6) return 4.0 * a1 * a2;
    if (op == 7) return a1 + a2;
    if (op == 8) return a1 + a2 - 0.5;
    if (op == 9) return 2.0 * (a1 + a2 - 0.5);
    if (op == 10) return a1 - a2;
    if (op == 11) return a1 + a2 - a1 * a2;
    if (op == 12) return r.diffuse.w * a1 + (1.0 - r.diffuse.w) * a2;
    if (op == 13) return r.texel.w * a1 + (1.0 - r.texel.w) * a2;
    if (op == 14) return r.factor.w * a1 + (1.0 - r.factor.w) * a2;
    if (op == 15) return a1 + (1.0 - r.texel.w) * a2;
    if (op == 16) return r.current.w * a1 + (1.0 - r.current.w) * a2;
    if (op == 18) return a1 + a1.w * a2;
    if (op == 19) return a1 * a2 + a1.w;
    if (op == 20) return a1 + (1.0 - a1.w) * a2;
    if (op == 21) return (vec4(1.0) - a1) * a2 + a1.w;
    if (op == 24) {
        vec4 m = (a1 - 0.5) * (a2 - 0.5);
        return vec4(4.0 * (m.x + m.y + m.z));
    }
    if (op == 25) return argument(arg0, r) + a1 * a2;
    if (op == 26) {
        vec4 a0 = argument(arg0, r);
        return a0 * a1 + (vec4(1.0) - a0) * a2;
    }
    return a1;
}

void run_stage(int op_colour, int op_alpha, ivec4 op, ivec4 arg, int result, inout Registers r) {
    vec4 c = clamp01(operation(op_colour, arg.z, op.y, op.z, r));
    if (op_alpha < 2) c.w = r.current.w;
    else if (op_colour == 24) c.w = c.x;
    else c.w = clamp01(operation(op_alpha, arg.w, arg.x, arg.y, r).w);
    if (result == 5) r.temp = c;
    else r.current = c;
}
)";

// The members must keep the order and sizes of Uniforms, whose offsets are also used for
// baked_ranges. With nothing but four-component vectors and arrays of them, std140 adds no
// padding: PC takes bytes 0 to 127, program starts at 128, info at 192 and op at 400. A scalar or
// vec3 added here would need its padding matched in the record.
std::string uniform_block_source() {
    return R"(
layout(std140) uniform vlr_fragment_buffer0 {
    vec4 PC[8];
    ivec4 program[4];
    ivec4 info;
    ivec4 stage_kind[2];
    vec4 bump[8];
    vec4 lum[2];
    ivec4 op[4];
    ivec4 arg[4];
    ivec4 misc[4];
    vec4 konst[4];
    vec4 tfactor;
    ivec4 flags;
    vec4 fog_colour;
    vec4 fog_params;
    vec4 alpha_test;
    vec4 lod_bias[2];
} u;
)";
}

const char* kBiasComponent[4] = {"x", "y", "z", "w"};

// GL filters with weights of a few bits: a texel blend a unit off turns
// into whole pixels apart wherever a threshold (alpha test, FXAA) follows.
// The processor's address modes, texel indices, byte quotients and lerps,
// in its order; VLR_PRECISE keeps GL from fusing or reordering them.
const char* kExactSampling = R"(
float vlr_address(float c, int mode) {
    if (mode == 2) {
        VLR_PRECISE float a = abs(c);
        VLR_PRECISE float h = a / 2.0;
        float whole = h < 8388608.0 ? trunc(h) : h;
        VLR_PRECISE float m = a - 2.0 * whole;
        VLR_PRECISE float back = 2.0 - m;
        return m > 1.0 ? back : m;
    }
    if (mode == 3) return c >= 0.0 ? (c <= 1.0 ? c : 1.0) : 0.0;
    if (mode == 5) {
        float a = abs(c);
        return a <= 1.0 ? a : 1.0;
    }
    if (mode == 4) return c;
    VLR_PRECISE float w = c - floor(c);
    return w;
}
int vlr_texel_index(int i, int n, int mode) {
    if (mode == 1) {
        if (i < 0) i += n;
        else if (i >= n) i -= n;
        if (i < 0 || i >= n) i = ((i % n) + n) % n;
        return i;
    }
    return clamp(i, 0, n - 1);
}
vec4 vlr_texel(sampler2D t, int x, int y) {
    VLR_PRECISE vec4 bytes = floor(texelFetch(t, ivec2(x, y), 0) * 255.0 + 0.5);
    VLR_PRECISE vec4 unit = bytes / 255.0;
    return unit;
}
vec4 vlr_exact_sample(sampler2D t, vec2 c, ivec4 e) {
    ivec2 size = textureSize(t, 0);
    float u = vlr_address(c.x, e.y), v = vlr_address(c.y, e.z);
    if ((e.y == 4 && (u < 0.0 || u > 1.0)) || (e.z == 4 && (v < 0.0 || v > 1.0)))
        return e.x == 3 ? vec4(1.0) : vec4(0.0, 0.0, 0.0, e.x == 2 ? 1.0 : 0.0);
    u = u >= 0.0 ? (u <= 1.0 ? u : 1.0) : 0.0;
    v = v >= 0.0 ? (v <= 1.0 ? v : 1.0) : 0.0;
    float w = float(size.x), h = float(size.y);
    if (e.w >= 2) {
        VLR_PRECISE float fx = u * w - 0.5;
        VLR_PRECISE float fy = v * h - 0.5;
        float x0f = floor(fx), y0f = floor(fy);
        int x0 = int(x0f), y0 = int(y0f);
        int xa = vlr_texel_index(x0, size.x, e.y), xb = vlr_texel_index(x0 + 1, size.x, e.y);
        int ya = vlr_texel_index(y0, size.y, e.z), yb = vlr_texel_index(y0 + 1, size.y, e.z);
        VLR_PRECISE float tx = fx - x0f;
        VLR_PRECISE float ty = fy - y0f;
        vec4 ta = vlr_texel(t, xa, ya), tb = vlr_texel(t, xb, ya), ba = vlr_texel(t, xa, yb), bb = vlr_texel(t, xb, yb);
        VLR_PRECISE vec4 top = ta + (tb - ta) * tx;
        VLR_PRECISE vec4 bottom = ba + (bb - ba) * tx;
        VLR_PRECISE vec4 blend = top + (bottom - top) * ty;
        return blend;
    }
    VLR_PRECISE float sx = u * w;
    VLR_PRECISE float sy = v * h;
    return vlr_texel(t, vlr_texel_index(int(floor(sx)), size.x, e.y), vlr_texel_index(int(floor(sy)), size.y, e.z));
}
)";

}  // namespace

// In the ivec4 handed to vlr_exact_sample, x picks the border colour, y and z are the address
// modes across and down, and w of 2 or more blends four texels. Only level 0 is read. Mode 2
// mirrors: 1.25 becomes 0.75 and 2.25 becomes 0.25. With mode 1 on a texture 4 wide, u = 0 gives
// fx = -0.5, so texels 3 and 0 are mixed half and half; in the nearest path, u = 1 in mode 3 gives
// index 4, held to 3.
const char* exact_sampling() { return kExactSampling; }

std::string uniform_block() { return uniform_block_source(); }

// The text uses the VLR_ALPHA and VLR_FOG macros, the u block, vlr_in and vlr_position, so the
// source around it has to supply them. The alpha test compares whole bytes: 0.5 becomes 128, which
// passes function 5 against a reference of 127. A function outside 2 to 8 rejects the pixel, and a
// rejected pixel returns false with colour zero.
const char* epilogue() { return kEpilogue; }

bool vertex(const metal::FunctionConstantValues&, metal::GlslStage& out, std::string&) {
    out.varyings = kVaryings;
    out.source = R"(
vec4 vlr_vertex() {
    vlr_out.d0 = vlr_attribute1;
    vlr_out.d1 = vlr_attribute2;
    vlr_out.t[0] = vlr_attribute3;
    vlr_out.t[1] = vlr_attribute4;
    vlr_out.t[2] = vlr_attribute5;
    vlr_out.t[3] = vlr_attribute6;
    vlr_out.t[4] = vlr_attribute7;
    vlr_out.t[5] = vlr_attribute8;
    vlr_out.t[6] = vlr_attribute9;
    vlr_out.t[7] = vlr_attribute10;
    vlr_out.fog = vlr_attribute11.x;
    return vlr_attribute0;
}
)";
    // The processor vertex record, read from vertex buffer 0.
    out.own_layout = true;
    out.layout = {};
    // Stride and offsets are taken from Input itself, so the layout follows the record when a
    // field moves; only the attribute numbers have to agree with the vlr_attribute names in the
    // source above.
    out.layout.layouts[0] = {sizeof(Input), metal::VertexStepFunction::PerVertex, 1};
    out.layout.attributes[0] = {metal::VertexFormat::Float4, offsetof(Input, p), 0};
    out.layout.attributes[1] = {metal::VertexFormat::Float4, offsetof(Input, d0), 0};
    out.layout.attributes[2] = {metal::VertexFormat::Float4, offsetof(Input, d1), 0};
    // The eight coordinate sets take attributes 3 to 10, 16 bytes apart: t = 2 is attribute 5 at
    // 32 bytes into the array, which the source copies to vlr_out.t[2].
    for (std::uint32_t t = 0; t < 8; ++t)
        out.layout.attributes[3 + t] = {metal::VertexFormat::Float4,
                                        static_cast<std::uint32_t>(offsetof(Input, t) + 16 * t), 0};
    out.layout.attributes[11] = {metal::VertexFormat::Float, offsetof(Input, fog), 0};
    return true;
}

namespace {

// The fixed-function source; with `baked`, the stage words, the specular
// switch, the alpha test's switch and function and the fog mode are
// literals, so the compiler keeps only the operations the stages use.
std::string fixed_function_source(const Uniforms* baked, metal::GlslStage& out) {
    // The order of the pieces matters: the uniform block and macros come before the functions that
    // use them, and the epilogue before the cascade, which calls its clamp01.
    std::string s = uniform_block_source();
    auto ints = [](const int4& v) {
        return "ivec4(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ", " +
               std::to_string(v.w) + ")";
    };
    // Writing the float's bit pattern keeps the value exact, with no decimal rounding, and can
    // also express infinities and NaN: 1.0 becomes uintBitsToFloat(1065353216u).
    auto bits = [](float f) {
        std::uint32_t w;
        std::memcpy(&w, &f, sizeof w);
        return "uintBitsToFloat(" + std::to_string(w) + "u)";
    };
    // Both variants define the same macro names, so the shader text below is shared. A later
    // VLR_OP0.x reads either u.op[0].x or one component of a literal ivec4, which the compiler can
    // fold.
    for (std::uint32_t n = 0; n < 4; ++n) {
        const std::string i = std::to_string(n);
        s += "#define VLR_OP" + i + " " + (baked ? ints(baked->op[n]) : "u.op[" + i + "]") + "\n";
        s += "#define VLR_ARG" + i + " " + (baked ? ints(baked->arg[n]) : "u.arg[" + i + "]") + "\n";
        s += "#define VLR_MISC" + i + " " + (baked ? ints(baked->misc[n]) : "u.misc[" + i + "]") + "\n";
    }
    s += "#define VLR_SPECULAR " + (baked ? std::to_string(baked->flags.x) : std::string("u.flags.x")) + "\n";
    s += "#define VLR_ALPHA_ENABLE " + (baked ? bits(baked->alpha_test.x) : std::string("u.alpha_test.x")) + "\n";
    s += "#define VLR_ALPHA_FUNCTION " + (baked ? bits(baked->alpha_test.z) : std::string("u.alpha_test.z")) + "\n";
    // Mode 3 is linear, with its end in fog_colour.w and its start in fog_params.y: from 50 to
    // 100, a distance of 75 gives 0.5, half fog and half pixel. Modes 1 and 2 are exponential with
    // the density in fog_params.z, and another non-zero mode takes the vertex's own factor. A
    // factor of 1 means no fog, and alpha is left alone.
    s += "#define VLR_FOG_MODE " + (baked ? bits(baked->fog_params.x) : std::string("u.fog_params.x")) + "\n";
    s += "#define VLR_FOG_RANGE " + (baked ? bits(baked->fog_params.w) : std::string("u.fog_params.w")) + "\n";
    for (std::uint32_t n = 0; n < 4; ++n) {
        s += "uniform sampler2D vlr_texture" + std::to_string(IO::tex2d + n) + ";\n";
        s += "uniform ivec4 vlr_exact" + std::to_string(IO::tex2d + n) + ";\n";
        s += "uniform samplerCube vlr_texture" + std::to_string(IO::texcube + n) + ";\n";
        // A stage's 2D and cube textures have separate texture slots but share the stage's one
        // sampler slot, so the same sampler state serves whichever of them is read.
        out.texture_sampler[IO::tex2d + n] = static_cast<std::int8_t>(IO::smp + n);
        out.texture_sampler[IO::texcube + n] = static_cast<std::int8_t>(IO::smp + n);
    }
    s += kExactSampling;
    s += kEpilogue;
    s += kCascade;
    s += R"(
bool vlr_fragment(out vec4 colour) {
    Registers r;
    r.diffuse = vlr_in.d0;
    r.current = vlr_in.d0;
    r.temp = vec4(0.0);
    r.factor = colour_of(u.tfactor);
    r.specular = vlr_in.d1;
    bool running = true;
)";
    for (std::uint32_t n = 0; n < 4; ++n) {
        const std::string i = std::to_string(n);
        const std::string bias = "u.lod_bias[" + std::to_string(n / 4) + "]." + kBiasComponent[n % 4];
        // running never turns true again: once a stage has a colour operation below 2, the stages
        // after it are skipped even if they hold a valid one.
        s += "    running = running && VLR_OP" + i + ".x >= 2;\n";
        s += "    if (running) {\n";
        // Without a texture the stage reads opaque white, so a multiply by the texel leaves the
        // other argument unchanged.
        s += "        r.texel = vec4(1.0);\n";
        // Only the low two bits choose the coordinate set, so 5 selects set 1 and the index stays
        // within the four sets the cascade reads.
        s += "        vec4 at = coordinate_set(VLR_MISC" + i + ".y & 3);\n";
        const std::string t2 = std::to_string(IO::tex2d + n);
        // The 2D flag in misc.z is tested before the cube flag in misc.w, so with both set the 2D
        // texture is read. A non-zero vlr_exact.x takes the hand-written filter, which has no use
        // for the level bias; the other path lets GL filter with it.
        s += "        if (VLR_MISC" + i + ".z != 0) r.texel = vlr_exact" + t2 + ".x != 0 ? vlr_exact_sample(vlr_texture" +
             t2 + ", at.xy, vlr_exact" + t2 + ") : texture(vlr_texture" + t2 + ", at.xy, " + bias + ");\n";
        s += "        else if (VLR_MISC" + i + ".w != 0) r.texel = texture(vlr_texture" +
             std::to_string(IO::texcube + n) + ", at.xyz, " + bias + ");\n";
        s += "        r.constant = colour_of(u.konst[" + i + "]);\n";
        // op holds the colour operation, its two arguments and the alpha operation; arg holds the
        // two alpha arguments, then the third argument of colour and of alpha. An alpha operation
        // below 2 keeps the current alpha, and colour operation 24 otherwise puts its dot product
        // in alpha as well.
        s += "        run_stage(VLR_OP" + i + ".x, VLR_OP" + i + ".w, VLR_OP" + i + ", VLR_ARG" + i + ", VLR_MISC" + i +
             ".x, r);\n";
        s += "    }\n";
    }
    // Specular is added once, after the last stage, and to red, green and blue only. The clamp
    // follows the sum, so 0.75 + 0.5 ends at 1.0 before the alpha test and fog.
    s += R"(
    vec4 c = r.current;
    if (VLR_SPECULAR != 0) c.xyz += vlr_in.d1.xyz;
    return vlr_epilogue(clamp01(c), colour);
}
)";
    return s;
}

bool bake_fixed_function(const std::uint8_t* buffer0, std::size_t length, metal::GlslStage& out, std::string&) {
    Uniforms u{};
    // The record starts zeroed and at most its own size is copied, so a short buffer leaves the
    // rest at 0. A null one bakes operation 0 into the first stage, and the pixel then starts from
    // the plain diffuse colour.
    if (buffer0 != nullptr) std::memcpy(&u, buffer0, std::min(length, sizeof u));
    out.source = fixed_function_source(&u, out);
    return true;
}

}  // namespace

bool fixed_function(const metal::FunctionConstantValues&, metal::GlslStage& out, std::string&) {
    // The ranges below have to name each word that fixed_function_source turns into a literal,
    // since a source baked for one value is wrong for another. The offsets 8 and 12 are the z of
    // alpha_test and the w of fog_params; the alpha reference in alpha_test.y is still read from
    // the block and so is not listed.
    out.source = fixed_function_source(nullptr, out);
    // The words that choose what a pixel computes; colours, constants and
    // fog distances stay uniforms.
    out.baked_ranges = {{offsetof(Uniforms, op), sizeof(Uniforms::op)},
                        {offsetof(Uniforms, arg), sizeof(Uniforms::arg)},
                        {offsetof(Uniforms, misc), sizeof(Uniforms::misc)},
                        {offsetof(Uniforms, flags), 4},
                        {offsetof(Uniforms, alpha_test), 4},
                        {offsetof(Uniforms, alpha_test) + 8, 4},
                        {offsetof(Uniforms, fog_params), 4},
                        {offsetof(Uniforms, fog_params) + 12, 4}};
    out.bake = bake_fixed_function;
    return true;
}

bool fxaa_vertex(const metal::FunctionConstantValues&, metal::GlslStage& out, std::string&) {
    // Needs no vertex buffer: indices 0, 1 and 2 give (-1, -1), (3, -1) and (-1, 3), one triangle
    // that covers the whole target without a diagonal seam.
    out.source = R"(
vec4 vlr_vertex() {
    float px = float((gl_VertexID << 1) & 2);
    float py = float(gl_VertexID & 2);
    return vec4(2.0 * px - 1.0, 2.0 * py - 1.0, 0.0, 1.0);
}
)";
    return true;
}

bool fxaa_fragment(const metal::FunctionConstantValues&, metal::GlslStage& out, std::string&) {
    out.texture_sampler[0] = 0;
    // The luma of four diagonal neighbours gives the direction along the edge. With the upper pair
    // at 1 and the lower at 0, dx is -2 and dy 0; reduce is 0.0625, so dx scales to -32 and is
    // held to -8. a averages two taps a sixth of that step either side, and b adds two taps at
    // half the step. If b's luma leaves the range of the five centre taps, it has reached past the
    // edge and a is used. Contrast under the threshold keeps the centre pixel, and alpha is the
    // centre's throughout.
    out.source = R"(
uniform sampler2D vlr_texture0;

// The processor's linear filter with the edges clamped, to its rounding:
// FXAA's thresholds turn a filter's last bit into a whole pixel apart.
// VLR_PRECISE (the executor's) keeps GL from fusing or reordering.
vec4 fxaa_texel(int x, int y) {
    VLR_PRECISE vec4 bytes = floor(texelFetch(vlr_texture0, ivec2(x, y), 0) * 255.0 + 0.5);
    VLR_PRECISE vec4 unit = bytes / 255.0;
    return unit;
}

vec4 fxaa_at(float qx, float qy, float width, float height) {
    VLR_PRECISE float cx = clamp(qx, 0.5, width - 0.5);
    VLR_PRECISE float cy = clamp(qy, 0.5, height - 0.5);
    VLR_PRECISE float u = cx / width;
    VLR_PRECISE float v = cy / height;
    u = u >= 0.0 ? (u <= 1.0 ? u : 1.0) : 0.0;
    v = v >= 0.0 ? (v <= 1.0 ? v : 1.0) : 0.0;
    VLR_PRECISE float fx = u * width - 0.5;
    VLR_PRECISE float fy = v * height - 0.5;
    float x0f = floor(fx), y0f = floor(fy);
    int x0 = int(x0f), y0 = int(y0f);
    int last_x = int(width) - 1, last_y = int(height) - 1;
    int xa = clamp(x0, 0, last_x), xb = clamp(x0 + 1, 0, last_x);
    int ya = clamp(y0, 0, last_y), yb = clamp(y0 + 1, 0, last_y);
    VLR_PRECISE float tx = fx - x0f;
    VLR_PRECISE float ty = fy - y0f;
    vec4 ta = fxaa_texel(xa, ya), tb = fxaa_texel(xb, ya), ba = fxaa_texel(xa, yb), bb = fxaa_texel(xb, yb);
    VLR_PRECISE vec4 top = ta + (tb - ta) * tx;
    VLR_PRECISE vec4 bottom = ba + (bb - ba) * tx;
    VLR_PRECISE vec4 out_colour = top + (bottom - top) * ty;
    return out_colour;
}

float luma(vec4 c) {
    VLR_PRECISE float l = c.x * 0.299 + c.y * 0.587 + c.z * 0.114;
    return l;
}

bool vlr_fragment(out vec4 colour) {
    ivec2 size = textureSize(vlr_texture0, 0);
    VLR_PRECISE float w = float(size.x), h = float(size.y);
    float qx = vlr_position.x, qy = vlr_position.y;
    VLR_PRECISE vec4 cM = fxaa_at(qx, qy, w, h);
    VLR_PRECISE float lNW = luma(fxaa_at(qx - 1.0, qy - 1.0, w, h));
    VLR_PRECISE float lNE = luma(fxaa_at(qx + 1.0, qy - 1.0, w, h));
    VLR_PRECISE float lSW = luma(fxaa_at(qx - 1.0, qy + 1.0, w, h));
    VLR_PRECISE float lSE = luma(fxaa_at(qx + 1.0, qy + 1.0, w, h));
    VLR_PRECISE float lM = luma(cM);
    VLR_PRECISE float lMin = min(lM, min(min(lNW, lNE), min(lSW, lSE)));
    VLR_PRECISE float lMax = max(lM, max(max(lNW, lNE), max(lSW, lSE)));
    VLR_PRECISE float dx = -((lNW + lNE) - (lSW + lSE));
    VLR_PRECISE float dy = (lNW + lSW) - (lNE + lSE);
    VLR_PRECISE float reduce = max((lNW + lNE + lSW + lSE) * (0.25 / 8.0), 1.0 / 128.0);
    VLR_PRECISE float rcp_min = 1.0 / (min(abs(dx), abs(dy)) + reduce);
    dx = clamp(dx * rcp_min, -8.0, 8.0);
    dy = clamp(dy * rcp_min, -8.0, 8.0);
    VLR_PRECISE float k1 = 1.0 / 3.0 - 0.5, k2 = 2.0 / 3.0 - 0.5;
    VLR_PRECISE vec4 a1 = fxaa_at(qx + dx * k1, qy + dy * k1, w, h);
    VLR_PRECISE vec4 a2 = fxaa_at(qx + dx * k2, qy + dy * k2, w, h);
    VLR_PRECISE vec4 b1 = fxaa_at(qx - 0.5 * dx, qy - 0.5 * dy, w, h);
    VLR_PRECISE vec4 b2 = fxaa_at(qx + 0.5 * dx, qy + 0.5 * dy, w, h);
    VLR_PRECISE vec3 a = 0.5 * (a1.xyz + a2.xyz);
    VLR_PRECISE vec3 b = 0.5 * a + 0.25 * (b1.xyz + b2.xyz);
    VLR_PRECISE float lB = b.x * 0.299 + b.y * 0.587 + b.z * 0.114;
    bool outside = lB < lMin || lB > lMax;
    if (lMax - lMin < max(0.0312, 0.125 * lMax)) colour = cM;
    else if (outside) colour = vec4(a, cM.w);
    else colour = vec4(b, cM.w);
    return true;
}
)";
    return true;
}

}  // namespace velora::mac::shader_library::glsl

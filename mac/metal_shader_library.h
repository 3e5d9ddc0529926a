// The shader library the Metal device draws with: one registered library
// source whose five entry points cover every way the game draws.
//
//   pc_vertex         vertex    triangles shaded on the processor, passed on
//   pc_native_vertex  vertex    the game's vertex shader run per vertex,
//                               specialised by the constants pc_vs_program0-7
//   pc_ffp            fragment  the fixed-function texture stages 0 to 3
//   pc_ps11           fragment  a version 1.1 pixel shader, specialised by
//                               pc_program0 to pc_program3
//   pc_ps14           fragment  a version 1.4 pixel shader, the same way
//
// The game's shaders are chains of known blobs; a function is specialised by
// the program ids of the chain and runs each blob through the same decoded
// op lists and interpreter as the processor device, so both devices, and
// both vertex paths, compute the same values. The three fragment functions
// end in the alpha test and fog that the device applies after the pixel
// shader, read from the Uniforms record the draw passes at fragment buffer 0.
#pragma once

#include "metal/float4.h"
#include "metal/metal_api.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace velora::mac::shader_library {

using metal::float4;
using metal::int4;

// The name the library source is registered under.
inline constexpr const char* kSourceName = "velora pc uber shader";

// Entry points.
inline constexpr const char* kVertex = "pc_vertex";
inline constexpr const char* kNativeVertex = "pc_native_vertex";
inline constexpr const char* kFixedFunction = "pc_ffp";
inline constexpr const char* kPixel11 = "pc_ps11";
inline constexpr const char* kPixel14 = "pc_ps14";

// Function constants, all int4: pc_program0 to pc_program3 at 0 to 3 hold
// the 16 pixel program ids, pc_vs_program0 to pc_vs_program7 at 16 to 23
// the 32 vertex program ids, x then y, z, w; -1 marks an unused entry.
inline constexpr std::uint32_t kPixelProgramConstant = 0;
inline constexpr std::uint32_t kPixelProgramConstants = 4;
inline constexpr std::uint32_t kVertexProgramConstant = 16;
inline constexpr std::uint32_t kVertexProgramConstants = 8;
inline constexpr std::uint32_t kPixelPrograms = 16;
inline constexpr std::uint32_t kVertexPrograms = 32;

// Program ids of each family that have a program; others run nothing.
inline constexpr std::int32_t kVertexProgramIds = 73;
inline constexpr std::int32_t kPixel11ProgramIds = 60;
inline constexpr std::int32_t kPixel14ProgramIds = 44;

// Puts `ids` (at most `slots` of them) into the int4 constants from `first`
// on, padded with -1 to `slots` entries.
void set_program_constants(metal::FunctionConstantValues& values, std::uint32_t first, std::uint32_t slots,
                           const std::uint32_t* ids, std::size_t count);

// One vertex as pc_vertex reads it from vertex buffer 0: position, diffuse,
// specular, eight texture coordinates, fog. The processor vertex's own
// layout, so pending vertices are uploaded as they are.
struct Input {
    float4 p, d0, d1;
    std::array<float4, 8> t;
    float fog;
};
static_assert(sizeof(Input) == 180);
static_assert(offsetof(Input, d0) == 16 && offsetof(Input, t) == 48 && offsetof(Input, fog) == 176);

// What both vertex functions hand the fragment functions: the position, then
// 41 interpolated floats in this order (d0 at varying 0, d1 at 4, t_n at
// 8 + 4n, fog at 40).
struct Varying {
    float4 p, d0, d1;
    std::array<float4, 8> t;
    float fog;
};
inline constexpr std::uint32_t kVaryingD0 = 0;
inline constexpr std::uint32_t kVaryingD1 = 4;
inline constexpr std::uint32_t kVaryingT0 = 8;
inline constexpr std::uint32_t kVaryingFog = 40;
inline constexpr std::uint32_t kVaryingCount = 41;
static_assert(kVaryingCount <= metal::kMaxVaryings);

// Fragment buffer 0 of every draw: 768 bytes in the constant-buffer layout
// (four-component members 16-byte aligned). Integer members hold the state
// words by value; float members that carry float states hold their bits.
struct Uniforms {
    std::array<float4, 8> PC;          // pixel shader constants c0 to c7
    std::array<int4, 4> program;       // the 16 pixel program ids, -1 unused
    int4 info;                         // x: number of pixel program ids
    std::array<int4, 2> stage_kind;    // stage n at [n / 4] component n % 4: 1 for a cube texture
    std::array<float4, 8> bump;        // per stage: bump matrix 00, 01, 10, 11
    std::array<float4, 2> lum;         // stages (0, 1) and (2, 3): luminance scale, offset, scale, offset
    std::array<int4, 4> op;            // stages 0 to 3: colour op, colour arg 1, colour arg 2, alpha op
    std::array<int4, 4> arg;           // alpha arg 1, alpha arg 2, colour arg 0, alpha arg 0
    std::array<int4, 4> misc;          // result arg, coordinate set & 3, 2D bound, cube bound
    std::array<float4, 4> konst;       // stage constant colour / 255
    float4 tfactor;                    // texture factor / 255
    int4 flags;                        // x: specular enable
    float4 fog_colour;                 // rgb / 255, w fog end
    float4 fog_params;                 // x mode (0 off, 1 exp, 2 exp2, 3 linear, 4 vertex), y start, z density, w 1
    float4 alpha_test;                 // x enable, y reference, z function
    std::array<float, 6> lod_bias;     // samplers 0 to 5
    std::array<std::uint8_t, 8> padding;
};
static_assert(sizeof(Uniforms) == 768);
static_assert(offsetof(Uniforms, PC) == 0);
static_assert(offsetof(Uniforms, program) == 128);
static_assert(offsetof(Uniforms, info) == 192);
static_assert(offsetof(Uniforms, stage_kind) == 208);
static_assert(offsetof(Uniforms, bump) == 240);
static_assert(offsetof(Uniforms, lum) == 368);
static_assert(offsetof(Uniforms, op) == 400);
static_assert(offsetof(Uniforms, arg) == 464);
static_assert(offsetof(Uniforms, misc) == 528);
static_assert(offsetof(Uniforms, konst) == 592);
static_assert(offsetof(Uniforms, tfactor) == 656);
static_assert(offsetof(Uniforms, flags) == 672);
static_assert(offsetof(Uniforms, fog_colour) == 688);
static_assert(offsetof(Uniforms, fog_params) == 704);
static_assert(offsetof(Uniforms, alpha_test) == 720);
static_assert(offsetof(Uniforms, lod_bias) == 736);
static_assert(offsetof(Uniforms, padding) == 760);

// The bindings every fragment function reads: stage n samples texture
// tex2d + n or texcube + n through sampler smp + n, for n = 0 to 5.
struct IO {
    static constexpr std::uint32_t tex2d = 0;
    static constexpr std::uint32_t texcube = 6;
    static constexpr std::uint32_t smp = 0;
    static constexpr std::uint32_t stages = 6;
};

// Vertex-side bindings of pc_native_vertex: the four streams at buffers 0 to
// 3, the default attribute (0, 0, 0, 1) at 4, the 256 vertex shader
// constants at 5 and (viewport width, viewport height, depth bias, 0) at 6.
inline constexpr std::uint32_t kDefaultAttributeBuffer = 4;
inline constexpr std::uint32_t kVertexConstantBuffer = 5;
inline constexpr std::uint32_t kViewportBuffer = 6;
inline constexpr std::size_t kVertexConstantBytes = 256 * 16;

// Fragment buffer 0: the Uniforms record.
inline constexpr std::uint32_t kUniformBuffer = 0;

// The source as registered, for callers that look entries up directly.
const metal::LibrarySource& source();

// The GLSL of the entries for the GPU executor (mac/metal_shader_glsl.cpp,
// and mac/metal_shader_glsl_programs.cpp for the game's programs, written
// from the decoded op lists of the blobs the constants name). A program the
// writer cannot take is refused, and its draws run on the processor
// executor within the GPU executor's passes.
namespace glsl {
bool vertex(const metal::FunctionConstantValues& constants, metal::GlslStage& out, std::string& error);
bool native_vertex(const metal::FunctionConstantValues& constants, metal::GlslStage& out, std::string& error);
bool fixed_function(const metal::FunctionConstantValues& constants, metal::GlslStage& out, std::string& error);
bool pixel11(const metal::FunctionConstantValues& constants, metal::GlslStage& out, std::string& error);
bool pixel14(const metal::FunctionConstantValues& constants, metal::GlslStage& out, std::string& error);
// The alpha test and fog after the colour: `bool vlr_epilogue(vec4, out
// vec4)`, reading the macros VLR_ALPHA_ENABLE, VLR_ALPHA_FUNCTION,
// VLR_FOG_MODE and VLR_FOG_RANGE and the uniform block `u`.
const char* epilogue();
bool fxaa_vertex(const metal::FunctionConstantValues& constants, metal::GlslStage& out, std::string& error);
bool fxaa_fragment(const metal::FunctionConstantValues& constants, metal::GlslStage& out, std::string& error);
// The Uniforms record as the std140 block `vlr_fragment_buffer0 { ... } u`.
std::string uniform_block();
// `vec4 vlr_exact_sample(sampler2D, vec2, ivec4)`: level 0 of a 2D texture
// sampled as the processor samples it, to its rounding (the ivec4 as the
// GPU executor sets `uniform ivec4 vlr_exact<n>` for texture n: x nonzero
// when the sampler's words let it stand for the processor's sampling, 1, 2
// or 3 for a border colour of transparent black, opaque black or opaque
// white; y and z the address words, w the filter word).
const char* exact_sampling();
}  // namespace glsl

}  // namespace velora::mac::shader_library

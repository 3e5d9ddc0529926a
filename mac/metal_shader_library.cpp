// The device's shader library: five entry points registered as one library
// source. The programs are not written out per blob here: a specialised
// function holds the program ids of its shader and runs each decoded blob
// through the processor device's interpreter, so a pixel or a vertex gets
// the very arithmetic the processor device gives it. The fixed-function
// stages are the processor device's cascade too, fed from the uniform
// record; only the alpha test and fog after the colour are this library's.
#include "mac/metal_shader_library.h"

#include "d3d9/pc_shader.h"
#include "d3d9/pc_soft_stages.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace velora::mac::shader_library {

namespace {

using platform::pc_shader::V4;
using Lanes = metal::rules::Lanes4;
using LaneInts = metal::rules::LaneInts4;

[[gnu::always_inline]] inline Lanes splat(float v) { return Lanes{v, v, v, v}; }

[[gnu::always_inline]] inline Lanes load4(const float* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

[[gnu::always_inline]] inline void store4(const Lanes& v, V4& out) { std::memcpy(static_cast<void*>(&out), &v, sizeof out); }

// ---------------------------------------------------------------- specialisation

// The program ids a function was specialised with, in running order, and
// once more without the ids that run nothing, by the bound of the family
// that reads them: a pixel walks only the programs that run.
template <std::size_t N>
struct Programs {
    std::array<std::int32_t, N> ids{};
    struct Live {
        std::array<std::int32_t, N> ids{};
        std::uint32_t count = 0;
    };
    Live vertex, pixel11, pixel14;

    void keep_live() {
        auto fill = [this](Live& live, std::int32_t bound) {
            live.count = 0;
            for (const std::int32_t id : ids)
                if (id >= 0 && id < bound) live.ids[live.count++] = id;
        };
        fill(vertex, kVertexProgramIds);
        fill(pixel11, kPixel11ProgramIds);
        fill(pixel14, kPixel14ProgramIds);
    }
};

template <std::size_t N>
std::shared_ptr<const void> prepare_programs(const metal::FunctionConstantValues& constants, std::uint32_t first,
                                             const char* family, std::string& error) {
    auto programs = std::make_shared<Programs<N>>();
    for (std::uint32_t c = 0; c < N / 4; ++c) {
        int4 v;
        if (!constants.get(first + c, v)) {
            error = "function constant " + std::string(family) + std::to_string(c) + " (index " +
                    std::to_string(first + c) + ") has no value";
            return nullptr;
        }
        programs->ids[c * 4 + 0] = v.x;
        programs->ids[c * 4 + 1] = v.y;
        programs->ids[c * 4 + 2] = v.z;
        programs->ids[c * 4 + 3] = v.w;
    }
    programs->keep_live();
    return programs;
}

std::shared_ptr<const void> prepare_vertex(const metal::FunctionConstantValues& constants, std::string& error) {
    return prepare_programs<kVertexPrograms>(constants, kVertexProgramConstant, "pc_vs_program", error);
}

std::shared_ptr<const void> prepare_pixel(const metal::FunctionConstantValues& constants, std::string& error) {
    return prepare_programs<kPixelPrograms>(constants, kPixelProgramConstant, "pc_program", error);
}

// ---------------------------------------------------------------- bound bytes

// A record bound as bytes, read in place: the encoder keeps inline bytes in
// heap storage, aligned for any scalar. Null when too short or misaligned.
template <class T>
const T* record(const metal::BufferView& view) {
    if (view.bytes == nullptr || view.length < sizeof(T)) return nullptr;
    if (reinterpret_cast<std::uintptr_t>(view.bytes) % alignof(T) != 0) return nullptr;
    return reinterpret_cast<const T*>(view.bytes);
}

inline float clamp01(float v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; }  // NaN to 0

void write_varyings(const Varying& v, metal::VertexOut& out) {
    out.position = v.p;
    static_assert(offsetof(Varying, fog) - offsetof(Varying, d0) == kVaryingCount * sizeof(float) - sizeof(float));
    std::memcpy(out.varyings.data(), &v.d0, kVaryingCount * sizeof(float));
}

// ---------------------------------------------------------------- vertex functions

// Vertices shaded on the processor: already in clip space and moved by half
// a pixel; passed on unchanged. A vertex beyond the bound bytes comes out
// with w = 0, which clipping drops.
void pc_vertex(const metal::VertexIn& in, metal::VertexOut& out) {
    const metal::BufferView vertices = in.resources != nullptr ? in.resources->buffers[0] : metal::BufferView{};
    const std::uint64_t at = std::uint64_t{in.vertex_id} * sizeof(Input);
    if (vertices.bytes == nullptr || at + sizeof(Input) > vertices.length) {
        out = metal::VertexOut{};
        return;
    }
    Varying v;
    static_assert(sizeof(Varying) == sizeof(Input));
    std::memcpy(&v, vertices.bytes + at, sizeof v);
    write_varyings(v, out);
}

const platform::pc_shader::VsConstants& zero_vertex_constants() {
    static const platform::pc_shader::VsConstants zero{};
    return zero;
}

void pc_native_vertex(const metal::VertexIn& in, metal::VertexOut& out) {
    const auto& programs = *static_cast<const Programs<kVertexPrograms>*>(in.specialised);
    const metal::VertexResources* resources = in.resources;
    const platform::pc_shader::VsConstants* constants =
        resources != nullptr ? record<platform::pc_shader::VsConstants>(resources->buffers[kVertexConstantBuffer])
                             : nullptr;
    platform::pc_shader::VsState s(constants != nullptr ? *constants : zero_vertex_constants());
    for (std::uint32_t i = 0; i < metal::kVertexAttributes; ++i) s.V[i] = in.attributes[i];
    for (std::uint32_t i = 0; i < programs.vertex.count; ++i)
        platform::pc_shader::run_blob(platform::PcShaderBlobFns_vs[programs.vertex.ids[i]], s);

    float4 viewport{1.0f, 1.0f, 0.0f, 0.0f};
    if (resources != nullptr) {
        const metal::BufferView v = resources->buffers[kViewportBuffer];
        if (v.bytes != nullptr && v.length >= sizeof viewport) std::memcpy(&viewport, v.bytes, sizeof viewport);
    }
    // Direct3D 9 pixel centres onto the executor's, and the constant depth
    // bias in clip space.
    Varying v;
    const V4& p = s.oPos;
    v.p = {p.x + p.w / viewport.x, p.y - p.w / viewport.y, p.z + viewport.z * p.w, p.w};
    const V4* colours[2] = {&s.oD[0], &s.oD[1]};
    float4* targets[2] = {&v.d0, &v.d1};
    for (int c = 0; c < 2; ++c)
        *targets[c] = {clamp01(colours[c]->x), clamp01(colours[c]->y), clamp01(colours[c]->z),
                       clamp01(colours[c]->w)};
    for (std::size_t t = 0; t < 8; ++t) v.t[t] = s.oT[t];
    v.fog = clamp01(s.oFog.x);
    write_varyings(v, out);
}

// ---------------------------------------------------------------- fragment side

[[gnu::always_inline]] inline float4 varying4(const float* base, std::uint32_t at) {
    return {base[at], base[at + 1], base[at + 2], base[at + 3]};
}

// Stage n's texture at a coordinate, with the derivatives of texture
// coordinate set `set` (as the processor device takes them) and the stage's
// LOD bias. Stages beyond the bound six read (0, 0, 0, 0).
float4 sample_stage(const metal::FragmentIn& in, const Uniforms& u, std::uint32_t n, const float4& c,
                    std::uint32_t set, bool cube) {
    if (n >= IO::stages) return {0.0f, 0.0f, 0.0f, 0.0f};
    if (cube) return in.sample(IO::texcube + n, IO::smp + n, c, {}, {}, u.lod_bias[n]);
    const std::uint32_t at = kVaryingT0 + 4 * set;
    return in.sample(IO::tex2d + n, IO::smp + n, c, {in.ddx[at], in.ddx[at + 1]}, {in.ddy[at], in.ddy[at + 1]},
                     u.lod_bias[n]);
}

bool stage_is_cube(const Uniforms& u, std::uint32_t n) {
    const int4& k = u.stage_kind[n / 4];
    const std::int32_t kinds[4] = {k.x, k.y, k.z, k.w};
    return kinds[n % 4] == 1;
}

// The colour held in [0, 1] (NaN to 0) first, as the processor device holds
// a program's result before its alpha test and fog see it; then the alpha
// test and fog.
[[gnu::always_inline]] inline bool epilogue(const Uniforms& u, const metal::FragmentIn& in, float4 c, float4& colour) {
    c = {clamp01(c.x), clamp01(c.y), clamp01(c.z), clamp01(c.w)};
    if (u.alpha_test.x != 0.0f) {
        const float a = std::floor(c.w * 255.0f + 0.5f);
        const float ref = u.alpha_test.y;
        bool pass = false;
        // The function arrives converted by value; anything outside 1 to 8
        // keeps no fragment, as "never" does.
        const float f = u.alpha_test.z;
        if (f == 8.0f) pass = true;
        else if (f == 2.0f) pass = a < ref;
        else if (f == 3.0f) pass = a == ref;
        else if (f == 4.0f) pass = a <= ref;
        else if (f == 5.0f) pass = a > ref;
        else if (f == 6.0f) pass = a != ref;
        else if (f == 7.0f) pass = a >= ref;
        if (!pass) return false;
    }
    if (u.fog_params.x != 0.0f) {
        const float d = u.fog_params.w != 0.0f ? 1.0f / in.position.w : in.position.z;
        const float mode = u.fog_params.x;
        float f;
        if (mode == 3.0f) {
            // fmax without the library call: a NaN range gives way to the floor.
            const float range = u.fog_colour.w - u.fog_params.y;
            f = (u.fog_colour.w - d) / (range > 1e-20f ? range : 1e-20f);
        } else if (mode == 1.0f) {
            f = std::exp(-(u.fog_params.z * d));
        } else if (mode == 2.0f) {
            const float k = u.fog_params.z * d;
            f = std::exp(-(k * k));
        } else {
            f = in.varyings[kVaryingFog];
        }
        f = clamp01(f);
        c.x = u.fog_colour.x + f * (c.x - u.fog_colour.x);
        c.y = u.fog_colour.y + f * (c.y - u.fog_colour.y);
        c.z = u.fog_colour.z + f * (c.z - u.fog_colour.z);
    }
    colour = {clamp01(c.x), clamp01(c.y), clamp01(c.z), clamp01(c.w)};
    return true;
}

// The fixed-function cascade: the processor device's stages over the words
// the uniform record carries for stages 0 to 3.
struct StageContext {
    const metal::FragmentIn* in;
    const Uniforms* u;
};

V4 ffp_sample(void* context, std::uint32_t stage, const V4& coordinate, float dudx, float dvdx, float dudy,
              float dvdy) {
    const auto& c = *static_cast<const StageContext*>(context);
    if (stage >= 4) return {1.0f, 1.0f, 1.0f, 1.0f};
    const int4& misc = c.u->misc[stage];
    if (misc.z != 0)
        return c.in->sample(IO::tex2d + stage, IO::smp + stage, coordinate, {dudx, dvdx}, {dudy, dvdy},
                            c.u->lod_bias[stage]);
    return c.in->sample(IO::texcube + stage, IO::smp + stage, coordinate, {}, {}, c.u->lod_bias[stage]);
}

// A colour the record holds as byte / 255 per channel, as the processor
// device reads its packed word: each channel rounded back to its byte and
// read as that byte's unit value.
[[gnu::always_inline]] inline Lanes colour_lanes(const float4& c) {
    const Lanes v = {c.x, c.y, c.z, c.w};
    const Lanes below_one = v <= splat(1.0f) ? v : splat(1.0f);
    const Lanes held = v >= splat(0.0f) ? below_one : splat(0.0f);  // NaN to 0
    // Every lane is within 0.5 to 255.5 here, so the conversion truncates
    // to the byte; byte / 255 is the quotient the byte table holds.
    const LaneInts bytes = __builtin_convertvector(held * splat(255.0f) + splat(0.5f), LaneInts);
    return __builtin_convertvector(bytes, Lanes) / splat(255.0f);
}

// The uniform record's stages 0 to 3 as the processor device's cascade,
// up to the first disabled one; `sets` gets bit n for each coordinate set
// a stage with a texture samples at.
void ffp_cascade(const Uniforms& u, platform::soft::StageCascade& cascade, std::uint32_t& bound,
                 std::uint32_t& sets) {
    cascade.count = 0;
    bound = 0;
    sets = 0;
    for (std::uint32_t n = 0; n < 4; ++n) {
        const auto colour_op = static_cast<std::uint32_t>(u.op[n].x);
        if (colour_op < 2) break;
        platform::soft::Stage& s = cascade.stages[cascade.count++];
        s.colour_op = colour_op;
        s.colour_arg1 = static_cast<std::uint32_t>(u.op[n].y);
        s.colour_arg2 = static_cast<std::uint32_t>(u.op[n].z);
        s.alpha_op = static_cast<std::uint32_t>(u.op[n].w);
        s.alpha_arg1 = static_cast<std::uint32_t>(u.arg[n].x);
        s.alpha_arg2 = static_cast<std::uint32_t>(u.arg[n].y);
        s.colour_arg0 = static_cast<std::uint32_t>(u.arg[n].z);
        s.alpha_arg0 = static_cast<std::uint32_t>(u.arg[n].w);
        s.result = static_cast<std::uint32_t>(u.misc[n].x);
        s.set = static_cast<std::uint32_t>(u.misc[n].y) & 3u;
        s.constant = colour_lanes(u.konst[n]);
        if (u.misc[n].z != 0 || u.misc[n].w != 0) {
            bound |= 1u << n;
            sets |= 1u << s.set;
        }
    }
    cascade.factor = colour_lanes(u.tfactor);
    cascade.specular_enable = u.flags.x != 0;
}

bool pc_ffp(const metal::FragmentIn& in, float4& colour) {
    const Uniforms* u = record<Uniforms>(in.buffer(kUniformBuffer));
    if (u == nullptr) return false;
    platform::soft::StageCascade cascade;
    std::uint32_t bound, sets;
    ffp_cascade(*u, cascade, bound, sets);
    // Only the sets (0 to 3) a stage samples at are read; the coordinate
    // one pixel over is rebuilt from the derivative, as the cascade takes it.
    std::array<V4, 4> at, right, below;
    for (std::uint32_t m = sets; m != 0; m &= m - 1) {
        const auto k = static_cast<std::uint32_t>(__builtin_ctz(m));
        const std::uint32_t v = kVaryingT0 + 4 * k;
        const Lanes a = load4(in.varyings + v);
        store4(a, at[k]);
        store4(a + load4(in.ddx + v), right[k]);
        store4(a + load4(in.ddy + v), below[k]);
    }
    StageContext context{&in, u};
    platform::soft::StageTextures textures;
    textures.context = &context;
    textures.bound_mask = bound;
    textures.sample = ffp_sample;
    const V4 c = platform::soft::run_stages(cascade, textures, varying4(in.varyings, kVaryingD0),
                                            varying4(in.varyings, kVaryingD1), at.data(), right.data(),
                                            below.data());
    return epilogue(*u, in, {clamp01(c.x), clamp01(c.y), clamp01(c.z), clamp01(c.w)}, colour);
}

// Texture access of the pixel programs.
V4 program_sample(void* context, std::uint32_t stage, const V4& coordinate) {
    const auto& c = *static_cast<const StageContext*>(context);
    if (stage >= IO::stages) return {0.0f, 0.0f, 0.0f, 0.0f};
    return sample_stage(*c.in, *c.u, stage, coordinate, stage, stage_is_cube(*c.u, stage));
}

std::array<float, 4> program_bump_matrix(void* context, std::uint32_t stage) {
    const auto& c = *static_cast<const StageContext*>(context);
    if (stage >= 8) return {0.0f, 0.0f, 0.0f, 0.0f};
    const float4& m = c.u->bump[stage];
    return {m.x, m.y, m.z, m.w};
}

std::array<float, 2> program_bump_luminance(void* context, std::uint32_t stage) {
    const auto& c = *static_cast<const StageContext*>(context);
    if (stage >= 4) return {0.0f, 0.0f};
    const float4& l = c.u->lum[stage / 2];
    return stage % 2 == 0 ? std::array<float, 2>{l.x, l.y} : std::array<float, 2>{l.z, l.w};
}

template <class State>
void program_inputs(const metal::FragmentIn& in, const Uniforms& u, platform::pc_shader::PsConstants& constants,
                    platform::pc_shader::PsSampling& sampling, StageContext& context) {
    static_assert(sizeof u.PC == sizeof constants);
    std::memcpy(constants.data(), u.PC.data(), sizeof constants);
    context = {&in, &u};
    sampling.context = &context;
    sampling.sample = program_sample;
    sampling.bump_matrix = program_bump_matrix;
    sampling.bump_luminance = program_bump_luminance;
}

// Both pixel versions run alike; they differ only in their state, how many
// texture coordinate sets reach it and which program table the ids index.
template <typename State, typename Table, typename LoadCoords>
bool run_pixel_programs(const metal::FragmentIn& in, float4& colour, const Table& table,
                        const Programs<kPixelPrograms>::Live& live, LoadCoords load_coords) {
    const Uniforms* u = record<Uniforms>(in.buffer(kUniformBuffer));
    if (u == nullptr) return false;
    platform::pc_shader::PsConstants constants;
    platform::pc_shader::PsSampling sampling;
    StageContext context{};
    program_inputs<State>(in, *u, constants, sampling, context);
    State s(constants, sampling);
    load_coords(s);
    s.VC[0] = varying4(in.varyings, kVaryingD0);
    s.VC[1] = varying4(in.varyings, kVaryingD1);
    for (std::uint32_t i = 0; i < live.count; ++i) platform::pc_shader::run_blob(table[live.ids[i]], s);
    return epilogue(*u, in, s.R[0], colour);
}

bool pc_ps11(const metal::FragmentIn& in, float4& colour) {
    using State = platform::pc_shader::Ps11State;
    const auto& programs = *static_cast<const Programs<kPixelPrograms>*>(in.specialised);
    return run_pixel_programs<State>(in, colour, platform::PcShaderBlobFns_ps11, programs.pixel11, [&](State& s) {
        for (std::uint32_t i = 0; i < 4; ++i) s.TC[i] = varying4(in.varyings, kVaryingT0 + 4 * i);
    });
}

bool pc_ps14(const metal::FragmentIn& in, float4& colour) {
    using State = platform::pc_shader::Ps14State;
    const auto& programs = *static_cast<const Programs<kPixelPrograms>*>(in.specialised);
    return run_pixel_programs<State>(in, colour, platform::PcShaderBlobFns_ps14, programs.pixel14, [&](State& s) {
        for (std::uint32_t i = 0; i < 6; ++i) s.T[i] = varying4(in.varyings, kVaryingT0 + 4 * i);
    });
}

// Derivatives each fragment function reads: texture coordinate sets 0 to 3
// (varyings 8 to 23), or 0 to 5 for version 1.4 programs.
constexpr std::uint32_t kSets0To3 = 0x3Cu;
constexpr std::uint32_t kSets0To5 = 0xFCu;
// Varyings each fragment function reads: both colours, those sets and the
// fog (varying 40, group 10).
constexpr std::uint32_t kFogGroup = 1u << (kVaryingFog / 4);
constexpr std::uint32_t kReads0To3 = 0x3u | kSets0To3 | kFogGroup;
constexpr std::uint32_t kReads0To5 = 0x3u | kSets0To5 | kFogGroup;

// The derivatives one draw reads. A program samples stage n (with the
// derivatives of set n, from group 2 + n) only through a texture
// instruction writing register n; the fixed-function cascade reads the sets
// of the stages its record binds, up to the first disabled stage.
template <std::size_t N>
std::uint32_t program_derivatives(const std::array<platform::pc_shader::BlobProgram, N>& table,
                                  const Programs<kPixelPrograms>::Live& live) {
    std::uint32_t groups = 0;
    for (std::uint32_t i = 0; i < live.count; ++i)
        for (const platform::pc_shader::Instruction& instruction : table[live.ids[i]].code)
            if (instruction.op >= platform::pc_shader::Op::tex && instruction.dst_index < 30)
                groups |= 1u << (2 + instruction.dst_index);
    return groups;
}

std::uint32_t ps11_derivatives(const void* specialised, const metal::FragmentResources&) {
    const auto& programs = *static_cast<const Programs<kPixelPrograms>*>(specialised);
    return program_derivatives(platform::PcShaderBlobFns_ps11, programs.pixel11);
}

std::uint32_t ps14_derivatives(const void* specialised, const metal::FragmentResources&) {
    const auto& programs = *static_cast<const Programs<kPixelPrograms>*>(specialised);
    return program_derivatives(platform::PcShaderBlobFns_ps14, programs.pixel14);
}

std::uint32_t ffp_derivatives(const void*, const metal::FragmentResources& resources) {
    const Uniforms* u = record<Uniforms>(resources.buffers[kUniformBuffer]);
    if (u == nullptr) return 0;  // every pixel is discarded
    platform::soft::StageCascade cascade;
    std::uint32_t bound, sets;
    ffp_cascade(*u, cascade, bound, sets);
    return sets << 2;
}

const metal::FunctionEntry kEntries[] = {
    {kVertex, metal::FunctionType::Vertex, pc_vertex, nullptr, kVaryingCount, nullptr, ~0u, glsl::vertex},
    {kNativeVertex, metal::FunctionType::Vertex, pc_native_vertex, nullptr, kVaryingCount, prepare_vertex, ~0u,
     glsl::native_vertex},
    {kFixedFunction, metal::FunctionType::Fragment, nullptr, pc_ffp, 0, nullptr, kSets0To3, glsl::fixed_function,
     ffp_derivatives, kReads0To3},
    {kPixel11, metal::FunctionType::Fragment, nullptr, pc_ps11, 0, prepare_pixel, kSets0To3, glsl::pixel11,
     ps11_derivatives, kReads0To3},
    {kPixel14, metal::FunctionType::Fragment, nullptr, pc_ps14, 0, prepare_pixel, kSets0To5, glsl::pixel14,
     ps14_derivatives, kReads0To5},
};

const metal::LibrarySource kSource{kSourceName, kEntries, std::size(kEntries)};
const metal::LibrarySourceRegistration kRegistration(kSource);

}  // namespace

void set_program_constants(metal::FunctionConstantValues& values, std::uint32_t first, std::uint32_t slots,
                           const std::uint32_t* ids, std::size_t count) {
    for (std::uint32_t c = 0; c < slots / 4; ++c) {
        std::int32_t v[4];
        for (std::uint32_t k = 0; k < 4; ++k) {
            const std::size_t i = std::size_t{c} * 4 + k;
            v[k] = i < count ? static_cast<std::int32_t>(ids[i]) : -1;
        }
        values.set(first + c, {v[0], v[1], v[2], v[3]});
    }
}

const metal::LibrarySource& source() { return kSource; }

}  // namespace velora::mac::shader_library

// A game shader as the device keeps it: the chain of known executable
// fragments ("blobs") its token stream is made of, and the vertex inputs it
// declares; the blob table, the machine states the blobs run on and the
// runners that run a chain.
//
// The blobs' instructions are not compiled ahead of time: once the image is
// installed, each blob's words are copied out of it and decoded into a short
// op list that one interpreter runs.
#pragma once

#include "metal/float4.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velora::platform {

struct PcShaderProgram {
    struct Input {
        std::uint8_t usage = 0;        // declaration usage, 5 bits
        std::uint8_t usage_index = 0;  // 4 bits
        std::uint8_t reg = 0;          // input register number
    };
    std::uint32_t version = 0;
    std::vector<std::uint32_t> chain;  // blob program ids in execution order
    std::vector<Input> inputs;         // vertex shaders only
};

// True when the stream (version token, body, end token) is a chain of known
// blobs, every one of them decoded; fills the program. After a false result
// the program holds the stream's version token and nothing else. Reads no
// further than the end token or the 65,537th word after the version token.
bool pc_shader_split(const std::uint32_t* tokens, PcShaderProgram& program);

inline constexpr std::uint32_t kPcVs11 = 0xFFFE0101u;
inline constexpr std::uint32_t kPcPs11 = 0xFFFF0101u;
inline constexpr std::uint32_t kPcPs14 = 0xFFFF0104u;
inline constexpr std::uint32_t kPcShaderEnd = 0x0000FFFFu;

// One blob of the executable: its address (its version token stands there,
// its body follows), its version token, its program id within its family,
// the offset of its body in PcShaderBlobTokens and the number of body words.
struct PcShaderBlob {
    std::uint32_t address;
    std::uint32_t version;
    std::uint32_t id;
    std::uint32_t offset;
    std::uint32_t count;
};

inline constexpr std::uint32_t PcShaderBlobCount = 177;
inline constexpr std::array<std::uint32_t, 3> PcShaderBlobCounts = {73, 60, 44};  // vs, ps 1.1, ps 1.4
inline constexpr std::uint32_t kPcShaderBlobTokenWords = 3452;
extern const std::array<PcShaderBlob, PcShaderBlobCount> PcShaderBlobs;
// The bodies of all blobs, filled when the image is installed.
extern std::array<std::uint32_t, kPcShaderBlobTokenWords> PcShaderBlobTokens;

// "vs_17", "ps11_3", "ps14_43": the blob's name in reports.
std::string pc_shader_blob_name(const PcShaderBlob& blob);

namespace pc_shader {

using V4 = ::velora::metal::float4;

using VsConstants = std::array<std::array<float, 4>, 256>;
using PsConstants = std::array<std::array<float, 4>, 8>;

struct VsState {
    explicit VsState(const VsConstants& constants) : C(constants) {}
    std::array<V4, 12> R{};
    std::array<V4, 16> V{};
    const VsConstants& C;
    V4 oPos{};
    V4 oFog{1, 1, 1, 1};
    V4 oPts{};
    std::array<V4, 2> oD{};
    std::array<V4, 8> oT{};
};

// The texture access of one draw. Plain function pointers with a context:
// they run for every pixel. A blob that needs a member that is not set
// raises std::bad_function_call.
struct PsSampling {
    void* context = nullptr;
    V4 (*sample)(void* context, std::uint32_t stage, const V4& coordinate) = nullptr;
    std::array<float, 4> (*bump_matrix)(void* context, std::uint32_t stage) = nullptr;  // m00 m01 m10 m11
    std::array<float, 2> (*bump_luminance)(void* context, std::uint32_t stage) = nullptr;  // scale, offset

    V4 call_sample(std::uint32_t stage, const V4& coordinate) const {
        if (sample == nullptr) throw std::bad_function_call();
        return sample(context, stage, coordinate);
    }
    std::array<float, 4> call_bump_matrix(std::uint32_t stage) const {
        if (bump_matrix == nullptr) throw std::bad_function_call();
        return bump_matrix(context, stage);
    }
    std::array<float, 2> call_bump_luminance(std::uint32_t stage) const {
        if (bump_luminance == nullptr) throw std::bad_function_call();
        return bump_luminance(context, stage);
    }
};

struct Ps11State {
    Ps11State(const PsConstants& constants, const PsSampling& sampling_) : C(constants), sampling(sampling_) {}
    std::array<V4, 2> R{};
    std::array<V4, 4> T{};
    std::array<V4, 4> TC{};
    std::array<V4, 2> VC{};
    std::array<float, 4> M3{};
    const PsConstants& C;
    const PsSampling& sampling;

    // The texel of `stage` read through the bump texel t at coordinate tc.
    V4 sample_bump(std::uint32_t stage, const V4& tc, const V4& t) const;
};

struct Ps14State {
    Ps14State(const PsConstants& constants, const PsSampling& sampling_) : C(constants), sampling(sampling_) {}
    std::array<V4, 6> R{};
    std::array<V4, 6> T{};
    std::array<V4, 2> VC{};
    const PsConstants& C;
    const PsSampling& sampling;
};

// A decoded blob. Registers are named by file and index; a constant the blob
// defines itself is a literal of the blob.
enum class File : std::uint8_t {
    temp,      // r
    input,     // v (vertex inputs, or the pixel colours)
    constant,  // c
    texture,   // t
    literal,   // a def of the blob
    out_pos,
    out_fog,
    out_pts,
    out_colour,   // oD0, oD1
    out_texture,  // oT0..oT7
};

enum class Op : std::uint8_t {
    mov, add, sub, mad, mul, rcp, rsq, dp3, dp4, min, max, slt, sge, lit, dst, lrp,
    m4x4, m3x4, m3x3, m3x2, cnd, cmp,
    tex,           // pixel 1.1: t_n = sample(n, tc_n)
    texld,         // pixel 1.4: r_n = sample(n, source)
    texbem,        // t_n = sample_bump(n, tc_n, source)
    texm3x3pad,    // M3[n] = tc_n . source
    texm3x3vspec,  // t_n = sample(n, the eye vector reflected about the normal)
};

inline constexpr std::uint8_t kModNone = 0, kModNeg = 1, kModBx2 = 4, kModBx2Neg = 5, kModComp = 6;

struct Source {
    File file = File::temp;
    std::uint8_t modifier = kModNone;
    std::uint16_t index = 0;
    std::array<std::uint8_t, 4> swizzle{0, 1, 2, 3};
    bool plain = true;  // no swizzle, no modifier
};

struct Instruction {
    Op op = Op::mov;
    File dst_file = File::temp;
    std::uint8_t dst_index = 0;
    std::uint8_t mask = 0xF;       // bit 0 x .. bit 3 w
    std::uint8_t shift = 0;        // result x 2^shift (0, 1 or 2)
    bool saturate = false;
    bool coissue = false;          // runs as a pair with the instruction before it
    std::uint8_t source_count = 0;
    std::array<Source, 5> src{};   // matrix ops: the vector, then one source per row
};

struct BlobProgram {
    bool decoded = false;
    std::vector<Instruction> code;
    std::vector<V4> literals;
};

// Decodes one blob body (no version token, no end token) of the family of
// `version`. False with the word index and the reason when the body holds an
// instruction outside the interpreter's rules or a malformed token; the
// program is then empty and not decoded. Reads only words[0, count).
bool decode_blob(std::uint32_t version, const std::uint32_t* words, std::uint32_t count, BlobProgram& program,
                 std::uint32_t& bad_word, std::string& reason);

// Runs one decoded blob.
void run_blob(const BlobProgram& program, VsState& state);
void run_blob(const BlobProgram& program, Ps11State& state);
void run_blob(const BlobProgram& program, Ps14State& state);

}  // namespace pc_shader

// The decoded blobs of each family by program id.
extern std::array<pc_shader::BlobProgram, 73> PcShaderBlobFns_vs;
extern std::array<pc_shader::BlobProgram, 60> PcShaderBlobFns_ps11;
extern std::array<pc_shader::BlobProgram, 44> PcShaderBlobFns_ps14;

// Copies every blob body out of the installed image and decodes it; a blob
// that cannot be decoded is reported on standard error once and left
// undecoded. Registered as an image binding; never throws.
void build_shader_blob_tokens();
// Decodes every blob from PcShaderBlobTokens as they stand (the second half
// of the binding). Returns the number of blobs refused.
std::uint32_t pc_shader_decode_blobs(bool report);

void pc_shader_run_vs(const PcShaderProgram& program, pc_shader::VsState& state);
void pc_shader_run_ps11(const PcShaderProgram& program, pc_shader::Ps11State& state);
void pc_shader_run_ps14(const PcShaderProgram& program, pc_shader::Ps14State& state);

}  // namespace velora::platform

// Shader token words: the input's words (little-endian; a trailing partial
// word is dropped) become a stream to which the end token is appended, since
// recognition takes no length. The first word is the version token. The
// stream goes through recognition over blob bodies that are all zero (every
// blob decoded as nops), then its body, up to the first end token, through
// the decoder; a decoded body runs on a fixed machine state with every
// sampling member set. Nothing may throw or read outside the buffer.
#include "d3d9/pc_shader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace velora::platform;
using namespace velora::platform::pc_shader;

V4 sample(void*, std::uint32_t stage, const V4& at) { return {at.x, at.y, float(stage), 0.5f}; }
std::array<float, 4> bump_matrix(void*, std::uint32_t) { return {1, 0.5f, -0.5f, 1}; }
std::array<float, 2> bump_luminance(void*, std::uint32_t) { return {0.5f, 0.25f}; }

template <class State>
void fill(State& st) {
    float k = 0.125f;
    for (auto& r : st.R) r = {k, -k, 2 * k, 1}, k += 0.25f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool blobs_ready = (pc_shader_decode_blobs(false), true);
    (void)blobs_ready;

    std::vector<std::uint32_t> tokens(size / 4);
    if (!tokens.empty()) std::memcpy(tokens.data(), data, tokens.size() * 4);
    tokens.push_back(kPcShaderEnd);

    PcShaderProgram program;
    if (pc_shader_split(tokens.data(), program)) {
        if (program.version != kPcVs11 && program.version != kPcPs11 && program.version != kPcPs14) std::abort();
        if (program.version != kPcVs11 && !program.inputs.empty()) std::abort();
    } else if (!program.chain.empty() || !program.inputs.empty()) {
        std::abort();
    }

    if (tokens.size() < 2) return 0;
    std::uint32_t count = 0;
    while (tokens[1 + count] != kPcShaderEnd) ++count;
    BlobProgram blob;
    std::uint32_t word = 0;
    std::string reason;
    if (!decode_blob(tokens[0], tokens.data() + 1, count, blob, word, reason)) {
        if (reason.empty() || blob.decoded || !blob.code.empty()) std::abort();
        return 0;
    }

    PsSampling sampling;
    sampling.sample = &sample;
    sampling.bump_matrix = &bump_matrix;
    sampling.bump_luminance = &bump_luminance;
    if (tokens[0] == kPcVs11) {
        static const VsConstants bank = [] {
            VsConstants c{};
            for (std::size_t i = 0; i < c.size(); ++i) c[i] = {float(i), 0.5f, -1, 0.25f};
            return c;
        }();
        VsState st(bank);
        for (std::size_t i = 0; i < st.V.size(); ++i) st.V[i] = {float(i), 1, 0.5f, 1};
        fill(st);
        run_blob(blob, st);
    } else {
        static const PsConstants bank = {{{0.5f, 0.25f, 1, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}, {-1, 2, 0.5f, 0.75f}}};
        if (tokens[0] == kPcPs11) {
            Ps11State st(bank, sampling);
            fill(st);
            st.TC = {{{0.1f, 0.2f, 0.3f, 1}, {0.5f, 0, 0, 1}, {0, 0.5f, 0, 2}, {0, 0, 0.5f, 3}}};
            run_blob(blob, st);
        } else {
            Ps14State st(bank, sampling);
            fill(st);
            run_blob(blob, st);
        }
    }
    return 0;
}

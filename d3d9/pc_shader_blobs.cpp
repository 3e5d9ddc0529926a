// The blob table, the copy of the blob bodies out of the installed image,
// their decoding, the recognition of a shader as a chain of blobs and the
// runners.
#include "d3d9/pc_shader.h"

#include "install/exe_image.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace velora::platform {

namespace {

// Address and body word count of each blob come from the executable's
// layout; the offsets are the running sums of the counts, each family
// following the one before it (vertex, pixel 1.1, pixel 1.4).
constexpr std::array<PcShaderBlob, PcShaderBlobCount> kBlobs = {{
    {0x61F64C, kPcVs11, 0, 0, 10}, {0x61F67C, kPcVs11, 1, 10, 6}, {0x61F6A0, kPcVs11, 2, 16, 22},
    {0x61F700, kPcVs11, 3, 38, 12}, {0x61F738, kPcVs11, 4, 50, 37}, {0x61F7D4, kPcVs11, 5, 87, 9},
    {0x61F800, kPcVs11, 6, 96, 59}, {0x61F8F4, kPcVs11, 7, 155, 9}, {0x61F920, kPcVs11, 8, 164, 81},
    {0x61FA6C, kPcVs11, 9, 245, 9}, {0x61FA98, kPcVs11, 10, 254, 6}, {0x61FAB8, kPcVs11, 11, 260, 6},
    {0x61FAD8, kPcVs11, 12, 266, 3}, {0x61FAEC, kPcVs11, 13, 269, 12}, {0x61FB24, kPcVs11, 14, 281, 6},
    {0x61FB48, kPcVs11, 15, 287, 37}, {0x61FBE8, kPcVs11, 16, 324, 37}, {0x61FC88, kPcVs11, 17, 361, 78},
    {0x61FDC8, kPcVs11, 18, 439, 84}, {0x61FF20, kPcVs11, 19, 523, 194}, {0x620230, kPcVs11, 20, 717, 237},
    {0x6205F0, kPcVs11, 21, 954, 306}, {0x620AC0, kPcVs11, 22, 1260, 349}, {0x62103C, kPcVs11, 23, 1609, 8},
    {0x621064, kPcVs11, 24, 1617, 12}, {0x6210A0, kPcVs11, 25, 1629, 16}, {0x6210E8, kPcVs11, 26, 1645, 3},
    {0x6210FC, kPcVs11, 27, 1648, 8}, {0x621124, kPcVs11, 28, 1656, 12}, {0x621160, kPcVs11, 29, 1668, 16},
    {0x6211A8, kPcVs11, 30, 1684, 3}, {0x6211BC, kPcVs11, 31, 1687, 8}, {0x6211E4, kPcVs11, 32, 1695, 12},
    {0x621220, kPcVs11, 33, 1707, 16}, {0x621268, kPcVs11, 34, 1723, 3}, {0x62127C, kPcVs11, 35, 1726, 3},
    {0x621290, kPcVs11, 36, 1729, 3}, {0x6212A4, kPcVs11, 37, 1732, 3}, {0x6212B8, kPcVs11, 38, 1735, 3},
    {0x6212CC, kPcVs11, 39, 1738, 3}, {0x6212E0, kPcVs11, 40, 1741, 3}, {0x6212F4, kPcVs11, 41, 1744, 3},
    {0x621308, kPcVs11, 42, 1747, 3}, {0x62131C, kPcVs11, 43, 1750, 9}, {0x621348, kPcVs11, 44, 1759, 6},
    {0x621368, kPcVs11, 45, 1765, 9}, {0x621394, kPcVs11, 46, 1774, 6}, {0x6213B4, kPcVs11, 47, 1780, 9},
    {0x6213E0, kPcVs11, 48, 1789, 6}, {0x621400, kPcVs11, 49, 1795, 9}, {0x62142C, kPcVs11, 50, 1804, 6},
    {0x62144C, kPcVs11, 51, 1810, 3}, {0x621460, kPcVs11, 52, 1813, 3}, {0x621478, kPcVs11, 53, 1816, 28},
    {0x6214F0, kPcVs11, 54, 1844, 47}, {0x6215B8, kPcVs11, 55, 1891, 16}, {0x621600, kPcVs11, 56, 1907, 16},
    {0x621648, kPcVs11, 57, 1923, 0}, {0x621650, kPcVs11, 58, 1923, 0}, {0x6216A0, kPcVs11, 59, 1923, 103},
    {0x621848, kPcVs11, 60, 2026, 186}, {0x621B38, kPcVs11, 61, 2212, 180}, {0x621E10, kPcVs11, 62, 2392, 30},
    {0x621E90, kPcVs11, 63, 2422, 25}, {0x621F00, kPcVs11, 64, 2447, 29}, {0x621F80, kPcVs11, 65, 2476, 52},
    {0x622058, kPcVs11, 66, 2528, 22}, {0x6220B8, kPcVs11, 67, 2550, 37}, {0x622158, kPcVs11, 68, 2587, 23},
    {0x6221C0, kPcVs11, 69, 2610, 17}, {0x622210, kPcVs11, 70, 2627, 19}, {0x622268, kPcVs11, 71, 2646, 23},
    {0x623E38, kPcVs11, 72, 2669, 19},
    {0x61E7C4, kPcPs11, 0, 2688, 3}, {0x61E7D8, kPcPs11, 1, 2691, 6}, {0x61E7F8, kPcPs11, 2, 2697, 12},
    {0x61E830, kPcPs11, 3, 2709, 18}, {0x61E880, kPcPs11, 4, 2727, 24}, {0x61E8E8, kPcPs11, 5, 2751, 53},
    {0x61E9C4, kPcPs11, 6, 2804, 6}, {0x61E9E4, kPcPs11, 7, 2810, 0}, {0x61E9EC, kPcPs11, 8, 2810, 2},
    {0x61E9FC, kPcPs11, 9, 2812, 4}, {0x61EA14, kPcPs11, 10, 2816, 4}, {0x61EA2C, kPcPs11, 11, 2820, 6},
    {0x61EA4C, kPcPs11, 12, 2826, 2}, {0x61EA5C, kPcPs11, 13, 2828, 4}, {0x61EA74, kPcPs11, 14, 2832, 6},
    {0x61EA94, kPcPs11, 15, 2838, 8}, {0x61EABC, kPcPs11, 16, 2846, 0}, {0x61EAC4, kPcPs11, 17, 2846, 4},
    {0x61EADC, kPcPs11, 18, 2850, 3}, {0x61EAF0, kPcPs11, 19, 2853, 4}, {0x61EB08, kPcPs11, 20, 2857, 4},
    {0x61EB20, kPcPs11, 21, 2861, 4}, {0x61EB38, kPcPs11, 22, 2865, 4}, {0x61EB50, kPcPs11, 23, 2869, 5},
    {0x61EB6C, kPcPs11, 24, 2874, 9}, {0x61EB98, kPcPs11, 25, 2883, 3}, {0x61EBAC, kPcPs11, 26, 2886, 4},
    {0x61EBC4, kPcPs11, 27, 2890, 4}, {0x61EBDC, kPcPs11, 28, 2894, 4}, {0x61EBF4, kPcPs11, 29, 2898, 4},
    {0x61EC0C, kPcPs11, 30, 2902, 5}, {0x61EC28, kPcPs11, 31, 2907, 9}, {0x61EC54, kPcPs11, 32, 2916, 4},
    {0x61EC6C, kPcPs11, 33, 2920, 4}, {0x61EC84, kPcPs11, 34, 2924, 0}, {0x61EC8C, kPcPs11, 35, 2924, 5},
    {0x61ECA8, kPcPs11, 36, 2929, 5}, {0x61ECC4, kPcPs11, 37, 2934, 5}, {0x61ECE0, kPcPs11, 38, 2939, 4},
    {0x61ECF8, kPcPs11, 39, 2943, 5}, {0x61ED14, kPcPs11, 40, 2948, 5}, {0x61ED30, kPcPs11, 41, 2953, 0},
    {0x61ED38, kPcPs11, 42, 2953, 3}, {0x61ED4C, kPcPs11, 43, 2956, 4}, {0x61ED64, kPcPs11, 44, 2960, 4},
    {0x61ED7C, kPcPs11, 45, 2964, 3}, {0x61ED90, kPcPs11, 46, 2967, 3}, {0x61EDA4, kPcPs11, 47, 2970, 4},
    {0x61EDBC, kPcPs11, 48, 2974, 0}, {0x61EDC4, kPcPs11, 49, 2974, 7}, {0x622348, kPcPs11, 50, 2981, 54},
    {0x622428, kPcPs11, 51, 3035, 33}, {0x6224B4, kPcPs11, 52, 3068, 5}, {0x6224D0, kPcPs11, 53, 3073, 19},
    {0x623830, kPcPs11, 54, 3092, 23}, {0x623BB0, kPcPs11, 55, 3115, 51}, {0x623C88, kPcPs11, 56, 3166, 23},
    {0x623CF0, kPcPs11, 57, 3189, 17}, {0x623D40, kPcPs11, 58, 3206, 23}, {0x623DA8, kPcPs11, 59, 3229, 34},
    {0x61EDE8, kPcPs14, 0, 3263, 0}, {0x61EDF0, kPcPs14, 1, 3263, 0}, {0x61EDF8, kPcPs14, 2, 3263, 3},
    {0x61EE0C, kPcPs14, 3, 3266, 6}, {0x61EE2C, kPcPs14, 4, 3272, 6}, {0x61EE4C, kPcPs14, 5, 3278, 9},
    {0x61EE78, kPcPs14, 6, 3287, 3}, {0x61EE8C, kPcPs14, 7, 3290, 6}, {0x61EEAC, kPcPs14, 8, 3296, 9},
    {0x61EED8, kPcPs14, 9, 3305, 12}, {0x61EF10, kPcPs14, 10, 3317, 0}, {0x61EF18, kPcPs14, 11, 3317, 4},
    {0x61EF30, kPcPs14, 12, 3321, 3}, {0x61EF44, kPcPs14, 13, 3324, 4}, {0x61EF5C, kPcPs14, 14, 3328, 4},
    {0x61EF74, kPcPs14, 15, 3332, 4}, {0x61EF8C, kPcPs14, 16, 3336, 4}, {0x61EFA4, kPcPs14, 17, 3340, 5},
    {0x61EFC0, kPcPs14, 18, 3345, 9}, {0x61EFEC, kPcPs14, 19, 3354, 3}, {0x61F000, kPcPs14, 20, 3357, 4},
    {0x61F018, kPcPs14, 21, 3361, 4}, {0x61F030, kPcPs14, 22, 3365, 4}, {0x61F048, kPcPs14, 23, 3369, 4},
    {0x61F060, kPcPs14, 24, 3373, 5}, {0x61F07C, kPcPs14, 25, 3378, 9}, {0x61F0A8, kPcPs14, 26, 3387, 4},
    {0x61F0C0, kPcPs14, 27, 3391, 4}, {0x61F0D8, kPcPs14, 28, 3395, 0}, {0x61F0E0, kPcPs14, 29, 3395, 5},
    {0x61F0FC, kPcPs14, 30, 3400, 5}, {0x61F118, kPcPs14, 31, 3405, 5}, {0x61F134, kPcPs14, 32, 3410, 4},
    {0x61F14C, kPcPs14, 33, 3414, 5}, {0x61F168, kPcPs14, 34, 3419, 5}, {0x61F184, kPcPs14, 35, 3424, 0},
    {0x61F18C, kPcPs14, 36, 3424, 3}, {0x61F1A0, kPcPs14, 37, 3427, 4}, {0x61F1B8, kPcPs14, 38, 3431, 4},
    {0x61F1D0, kPcPs14, 39, 3435, 3}, {0x61F1E4, kPcPs14, 40, 3438, 3}, {0x61F1F8, kPcPs14, 41, 3441, 4},
    {0x61F210, kPcPs14, 42, 3445, 0}, {0x61F218, kPcPs14, 43, 3445, 7},
}};

// Walks the table at compile time in family order. Ids must count up from 0 within a family,
// because they index the per-family program arrays, and each offset must equal the words before
// it: vs_0 has 10 words at 0, so vs_1 starts at 10 and, with 6 words, vs_2 at 16. The closing test
// ties both totals to the declared sizes, so every offset plus count stays inside
// PcShaderBlobTokens. An edit to one count therefore means shifting all later offsets.
constexpr bool table_consistent() {
    std::uint32_t offset = 0;
    std::uint32_t index = 0;
    const std::uint32_t versions[3] = {kPcVs11, kPcPs11, kPcPs14};
    for (std::uint32_t family = 0; family < 3; ++family) {
        for (std::uint32_t id = 0; id < PcShaderBlobCounts[family]; ++id, ++index) {
            const PcShaderBlob& b = kBlobs[index];
            if (b.version != versions[family] || b.id != id || b.offset != offset) return false;
            offset += b.count;
        }
    }
    return index == PcShaderBlobCount && offset == kPcShaderBlobTokenWords;
}
static_assert(table_consistent(), "blob offsets are the running sums of the counts");

// The index matches the order of PcShaderBlobCounts; -1 marks a version no blob belongs to, which
// pc_shader_split uses to refuse a stream before scanning it.
int family_of(std::uint32_t version) {
    switch (version) {
        case kPcVs11: return 0;
        case kPcPs11: return 1;
        case kPcPs14: return 2;
        default: return -1;
    }
}

// Expects an entry of the blob table: table_consistent has shown that only three versions occur
// there, so the default can stand for pixel 1.4, and that the id lies within its array.
pc_shader::BlobProgram& program_of(const PcShaderBlob& blob) {
    switch (blob.version) {
        case kPcVs11: return PcShaderBlobFns_vs[blob.id];
        case kPcPs11: return PcShaderBlobFns_ps11[blob.id];
        default: return PcShaderBlobFns_ps14[blob.id];
    }
}

// The ids must come from blobs of the same version, as they index that family's array unchecked.
// An empty chain counts as decoded, so a shader with no body words is accepted.
bool chain_decoded(std::uint32_t version, const std::vector<std::uint32_t>& chain) {
    for (std::uint32_t id : chain) {
        const bool ok = version == kPcVs11   ? PcShaderBlobFns_vs[id].decoded
                        : version == kPcPs11 ? PcShaderBlobFns_ps11[id].decoded
                                             : PcShaderBlobFns_ps14[id].decoded;
        if (!ok) return false;
    }
    return true;
}

// Leaves `version` alone, so a refused shader can still be told apart by its version token. Also
// used to empty a program object that is being filled again.
void refuse(PcShaderProgram& program) {
    program.chain.clear();
    program.chain.shrink_to_fit();
    program.inputs.clear();
    program.inputs.shrink_to_fit();
}

}  // namespace

const std::array<PcShaderBlob, PcShaderBlobCount> PcShaderBlobs = kBlobs;
// Zero until build_shader_blob_tokens copies the bodies in. Both the decoder and the matching in
// pc_shader_split read from here.
std::array<std::uint32_t, kPcShaderBlobTokenWords> PcShaderBlobTokens{};
// These three arrays are indexed by blob id, and their lengths are the entries of
// PcShaderBlobCounts. Their programs start undecoded, and pc_shader_split refuses any chain that
// holds such a blob.
std::array<pc_shader::BlobProgram, 73> PcShaderBlobFns_vs{};
std::array<pc_shader::BlobProgram, 60> PcShaderBlobFns_ps11{};
std::array<pc_shader::BlobProgram, 44> PcShaderBlobFns_ps14{};

std::string pc_shader_blob_name(const PcShaderBlob& blob) {
    const char* prefix = blob.version == kPcVs11 ? "vs_" : blob.version == kPcPs11 ? "ps11_" : "ps14_";
    return prefix + std::to_string(blob.id);
}

// A refused blob does not stop the loop: the others are still decoded, and only shaders that use
// the refused one are lost.
std::uint32_t pc_shader_decode_blobs(bool report) {
    std::uint32_t refused = 0;
    for (const PcShaderBlob& blob : PcShaderBlobs) {
        pc_shader::BlobProgram& program = program_of(blob);
        std::uint32_t word = 0;
        std::string reason;
        if (pc_shader::decode_blob(blob.version, PcShaderBlobTokens.data() + blob.offset, blob.count, program, word,
                                   reason))
            continue;
        ++refused;
        if (report) {
            // The decoder may name a position at or past the end of the body. Zero is printed
            // then, since reading on would show a word of the next blob or run off the array.
            const std::uint32_t value = word < blob.count ? PcShaderBlobTokens[blob.offset + word] : 0;
            std::fprintf(stderr, "shader blob %s at 0x%06X: word %u (0x%08X) not taken: %s\n",
                         pc_shader_blob_name(blob).c_str(), blob.address, word, value, reason.c_str());
        }
    }
    return refused;
}

// A binding that throws would stop the whole image installation, so every
// failure here ends as blobs left undecoded (their shaders are refused at
// creation) and a line on standard error.
void build_shader_blob_tokens() {
    try {
        for (const PcShaderBlob& blob : PcShaderBlobs) {
            // Such a blob has no body, so there is nothing to ask the image for.
            if (blob.count == 0) continue;
            // The extra 4 bytes step over the version token at the blob's address: vs_1 stands at
            // 0x61F67C, so its 6 words are the 24 bytes from 0x61F680.
            const std::uint8_t* bytes = exe_image_bytes(blob.address + 4, blob.count * 4);
            for (std::uint32_t i = 0; i < blob.count; ++i) {
                const std::uint8_t* w = bytes + 4 * i;
                // Built byte by byte as little-endian, so the result depends neither on the host's
                // byte order nor on the alignment of `bytes`.
                PcShaderBlobTokens[blob.offset + i] = std::uint32_t{w[0]} | (std::uint32_t{w[1]} << 8) |
                                                      (std::uint32_t{w[2]} << 16) | (std::uint32_t{w[3]} << 24);
            }
        }
        // Runs only after every body has been copied, and inside the try so that an exception
        // while decoding ends in the handlers below as well.
        pc_shader_decode_blobs(true);
    } catch (const std::exception& e) {
        // The exception may have come after some blobs were decoded. Resetting all three families
        // avoids a half-usable set; words already copied may stay, because matching them is not
        // enough to get a shader accepted.
        for (auto& p : PcShaderBlobFns_vs) p = {};
        for (auto& p : PcShaderBlobFns_ps11) p = {};
        for (auto& p : PcShaderBlobFns_ps14) p = {};
        std::fprintf(stderr, "shader blobs not taken from the image: %s\n", e.what());
    } catch (...) {
        // The same reset for exceptions that do not derive from std::exception and so carry no
        // text to print.
        for (auto& p : PcShaderBlobFns_vs) p = {};
        for (auto& p : PcShaderBlobFns_ps11) p = {};
        for (auto& p : PcShaderBlobFns_ps14) p = {};
        std::fprintf(stderr, "shader blobs not taken from the image\n");
    }
}

// Works in stages: find the end token, mark every body position that a run of whole blobs can
// reach, walk back from the end to recover the chain, check that its blobs are decoded, and for
// vertex shaders collect the declared inputs. If vs_1 (6 words) is followed by vs_12 (3 words), n
// is 9, from[6] becomes 0 and from[9] becomes 6; the walk back yields 12 then 1, which is reversed
// into 1, 12.
bool pc_shader_split(const std::uint32_t* tokens, PcShaderProgram& program) {
    refuse(program);
    program.version = 0;
    if (tokens == nullptr) return false;
    // Set before any check that can fail, since refuse keeps it and callers are promised the
    // version after a false result. Only a null stream leaves it 0.
    program.version = tokens[0];
    if (family_of(program.version) < 0) return false;

    // The body runs up to the end token, which must come within 65,537 words.
    const std::uint32_t* body = tokens + 1;
    std::uint32_t n = 0;
    for (;; ++n) {
        // Tested before the read, so body[65536] is the last word looked at even when no end token
        // turns up.
        if (n > 65536) return false;
        if (body[n] == kPcShaderEnd) break;
    }

    try {
        // from[e]: start of the blob that ends at e (-2 unreached, -1 the
        // start); the first chain to reach a position keeps it.
        std::vector<std::int32_t> from(std::size_t{n} + 1, -2);
        // id[e] is the blob that ends at e. It means something only where from[e] is 0 or more;
        // elsewhere its 0 is not blob 0.
        std::vector<std::uint32_t> id(std::size_t{n} + 1, 0);
        from[0] = -1;
        // One rising pass is enough: each link adds at least one word, so all ways to reach j have
        // been tried before j itself is extended.
        for (std::uint32_t j = 0; j < n; ++j) {
            if (from[j] == -2) continue;
            for (const PcShaderBlob& blob : PcShaderBlobs) {
                const std::uint32_t c = blob.count;
                // The order matters: c > n - j must be ruled out before from[j + c] is indexed and
                // before the compare reads c words. Empty blobs are passed over as they would
                // match anywhere without advancing. Keeping the first link means the earliest
                // reachable start wins, so the longest blob ending at a position is taken, and the
                // lowest id where two blobs have the same words.
                if (blob.version != program.version || c == 0 || c > n - j || from[j + c] != -2) continue;
                if (std::memcmp(body + j, PcShaderBlobTokens.data() + blob.offset, std::size_t{c} * 4) != 0) continue;
                from[j + c] = static_cast<std::int32_t>(j);
                id[j + c] = blob.id;
            }
        }
        // The whole body must be covered; a known beginning with unknown words after it is
        // refused.
        if (n > 0 && from[n] == -2) return false;

        std::vector<std::uint32_t> reversed;
        // Each link leads to a position that was itself reached, so the walk cannot meet -2, and
        // it stops at 0 before the -1 stored there would be converted to an unsigned index.
        for (std::uint32_t e = n; e != 0; e = static_cast<std::uint32_t>(from[e])) reversed.push_back(id[e]);
        program.chain.assign(reversed.rbegin(), reversed.rend());

        // A chain holding a blob that could not be decoded would run half of
        // the shader: refuse it like an unknown one.
        if (!chain_decoded(program.version, program.chain)) {
            refuse(program);
            return false;
        }

        // Pixel shaders leave `inputs` empty. This walk goes by instructions rather than blobs, so
        // it needs its own way to find where each one ends.
        if (program.version == kPcVs11) {
            std::uint32_t j = 0;
            while (j + 1 < n) {
                std::uint32_t k = j + 1;
                // A def's four literals follow its register whatever their
                // bits; read as operands they could pass for a declaration.
                if ((body[j] & 0xFFFFu) == 81)
                    k = j + 6;
                else
                    while (k < n && (body[k] & 0x80000000u) != 0) ++k;
                // Opcode 31 is a declaration, taken only with exactly two operands: the usage word
                // and the register word.
                if ((body[j] & 0xFFFFu) == 31 && k == j + 3) {
                    PcShaderProgram::Input input;
                    // The usage sits in bits 0 to 4 and its index in bits 16 to 19. The words
                    // 0x80010005 and 0x900F0007 give usage 5, index 1 and register 7.
                    input.usage = static_cast<std::uint8_t>(body[j + 1] & 0x1F);
                    input.usage_index = static_cast<std::uint8_t>((body[j + 1] >> 16) & 0xF);
                    input.reg = static_cast<std::uint8_t>(body[j + 2] & 0xFF);
                    program.inputs.push_back(input);
                }
                j = k;
            }
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory is answered like an unknown shader, and a chain or input list
        // filled in part is dropped. Other exceptions are not caught here.
        refuse(program);
        return false;
    }
    return true;
}

// The blobs share one state, so each sees the registers its predecessors wrote, and chain order is
// what makes them a single shader. Ids are not checked against the array or the version: the
// program must come from a successful pc_shader_split of a vertex shader. An empty chain leaves
// the state untouched.
void pc_shader_run_vs(const PcShaderProgram& program, pc_shader::VsState& state) {
    for (std::uint32_t id : program.chain) pc_shader::run_blob(PcShaderBlobFns_vs[id], state);
}

// The same for a program whose version is kPcPs11; ids restart at 0 in each family, so a program
// of another version would silently select unrelated blobs.
void pc_shader_run_ps11(const PcShaderProgram& program, pc_shader::Ps11State& state) {
    for (std::uint32_t id : program.chain) pc_shader::run_blob(PcShaderBlobFns_ps11[id], state);
}

// For kPcPs14 programs only, whose ids run from 0 to 43.
void pc_shader_run_ps14(const PcShaderProgram& program, pc_shader::Ps14State& state) {
    for (std::uint32_t id : program.chain) pc_shader::run_blob(PcShaderBlobFns_ps14[id], state);
}

namespace {
// After the tables it fills: it runs at once when the image is already in.
const ExeBind shader_blob_binding(build_shader_blob_tokens);
}  // namespace

}  // namespace velora::platform

// Recognition of shader streams as chains of blobs, with blob bodies the
// test writes into the token table itself (no image is installed here).
#include "d3d9/pc_shader.h"
#include "shader_words.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace {

using namespace velora::platform;
using namespace velora::test_support::shader_words;

const std::vector<std::uint32_t> kSetColours = {op(MOV), d(kTemp, 9), s(kConst, 18), op(MOV), d(kTemp, 8), s(kConst, 19)};
const std::vector<std::uint32_t> kVertexColours = {op(MOV), d(kTemp, 9), s(kInput, 5), op(MOV), d(kTemp, 8), s(kInput, 5)};

class ShaderRecognition : public ::testing::Test {
protected:
    void SetUp() override {
        PcShaderBlobTokens.fill(0);
        inject(kPcVs11, 10, kSetColours);
        inject(kPcVs11, 11, kVertexColours);
        ASSERT_EQ(pc_shader_decode_blobs(false), 0u);
    }
    void TearDown() override {
        PcShaderBlobTokens.fill(0);
        pc_shader_decode_blobs(false);
    }
};

TEST_F(ShaderRecognition, TableShape) {
    EXPECT_EQ(PcShaderBlobs[0].address, 0x61F64Cu);
    EXPECT_EQ(PcShaderBlobs[73].version, kPcPs11);
    EXPECT_EQ(PcShaderBlobs[73].offset, 2688u);
    EXPECT_EQ(PcShaderBlobs[133].version, kPcPs14);
    EXPECT_EQ(PcShaderBlobs[133].offset, 3263u);
    EXPECT_EQ(PcShaderBlobs[176].offset + PcShaderBlobs[176].count, kPcShaderBlobTokenWords);
    EXPECT_EQ(pc_shader_blob_name(PcShaderBlobs[176]), "ps14_43");
    EXPECT_EQ(pc_shader_blob_name(PcShaderBlobs[17]), "vs_17");
}

TEST_F(ShaderRecognition, VersionOnlyVertexShaderIsTheEmptyChain) {
    const std::uint32_t tokens[] = {kPcVs11, kPcShaderEnd};
    PcShaderProgram p;
    p.chain = {5};
    p.inputs.resize(2);
    ASSERT_TRUE(pc_shader_split(tokens, p));
    EXPECT_EQ(p.version, kPcVs11);
    EXPECT_TRUE(p.chain.empty());
    EXPECT_TRUE(p.inputs.empty());
}

TEST_F(ShaderRecognition, OtherVersionsAreRefused) {
    for (std::uint32_t version : {0xFFFE0200u, 0xFFFF0200u, 0xFFFF0103u, 0u}) {
        const std::uint32_t tokens[] = {version, kPcShaderEnd};
        PcShaderProgram p;
        p.chain = {1, 2};
        EXPECT_FALSE(pc_shader_split(tokens, p)) << std::hex << version;
        EXPECT_EQ(p.version, version);
        EXPECT_TRUE(p.chain.empty());
    }
}

TEST_F(ShaderRecognition, TwoBlobsInOrderAndOnlyInTheirFamily) {
    PcShaderProgram p;
    const auto vs = stream(kPcVs11, {kVertexColours, kSetColours});
    ASSERT_TRUE(pc_shader_split(vs.data(), p));
    EXPECT_EQ(p.chain, (std::vector<std::uint32_t>{11, 10}));

    for (std::uint32_t other : {kPcPs11, kPcPs14}) {
        const auto ps = stream(other, {kVertexColours, kSetColours});
        EXPECT_FALSE(pc_shader_split(ps.data(), p));
        EXPECT_EQ(p.version, other);
        EXPECT_TRUE(p.chain.empty());
    }

    // One word short of the second blob is not a chain.
    auto cut = stream(kPcVs11, {kVertexColours, kSetColours});
    cut.erase(cut.end() - 2);
    EXPECT_FALSE(pc_shader_split(cut.data(), p));
}

TEST_F(ShaderRecognition, ZeroWordBlobsAreNeverChosen) {
    // ps11_7 has no words and ps11_8 two (zero here): a body of two zero
    // words is ps11_8 alone, never ps11_7 in front of it.
    const auto ps = stream(kPcPs11, {{0, 0}});
    PcShaderProgram p;
    ASSERT_TRUE(pc_shader_split(ps.data(), p));
    EXPECT_EQ(p.chain, (std::vector<std::uint32_t>{8}));
    for (std::uint32_t id : p.chain) EXPECT_NE(blob_of(kPcPs11, id).count, 0u);
}

TEST_F(ShaderRecognition, EqualBodiesRecordTheEarlierDescriptor) {
    const std::vector<std::uint32_t> position = {op(M4X4), d(kTexOut, 3), s(kTemp, 11), s(kConst, 80),
                                                 op(NOP), op(NOP), op(NOP), op(NOP), op(NOP), op(NOP),
                                                 op(NOP), op(NOP), op(NOP), op(NOP), op(NOP), op(NOP)};
    inject(kPcVs11, 55, position);
    inject(kPcVs11, 56, position);
    ASSERT_EQ(pc_shader_decode_blobs(false), 0u);
    const auto vs = stream(kPcVs11, {position});
    PcShaderProgram p;
    ASSERT_TRUE(pc_shader_split(vs.data(), p));
    EXPECT_EQ(p.chain, (std::vector<std::uint32_t>{55}));
}

TEST_F(ShaderRecognition, DeclaredInputs) {
    // Position in v0 and normal in v3, in the six words of vs_1.
    const std::vector<std::uint32_t> declarations = {op(DCL), 0x80000000u | 0, d(kInput, 0),
                                                     op(DCL), 0x80000000u | 3, d(kInput, 3)};
    inject(kPcVs11, 1, declarations);
    ASSERT_EQ(pc_shader_decode_blobs(false), 0u);
    const auto vs = stream(kPcVs11, {declarations, kSetColours});
    PcShaderProgram p;
    ASSERT_TRUE(pc_shader_split(vs.data(), p));
    EXPECT_EQ(p.chain, (std::vector<std::uint32_t>{1, 10}));
    ASSERT_EQ(p.inputs.size(), 2u);
    EXPECT_EQ(p.inputs[0].usage, 0);
    EXPECT_EQ(p.inputs[0].usage_index, 0);
    EXPECT_EQ(p.inputs[0].reg, 0);
    EXPECT_EQ(p.inputs[1].usage, 3);
    EXPECT_EQ(p.inputs[1].usage_index, 0);
    EXPECT_EQ(p.inputs[1].reg, 3);
}

TEST_F(ShaderRecognition, BlobThatCannotBeDecodedIsRecognisedButRefused) {
    // exp is outside the interpreter's rules: vs_10 keeps its words, so its
    // shader is found, and refused as a whole.
    const std::vector<std::uint32_t> with_exp = {op(EXP), d(kTemp, 9), s(kConst, 18, kWWWW), op(MOV), d(kTemp, 8),
                                                 s(kConst, 19)};
    inject(kPcVs11, 10, with_exp);
    EXPECT_EQ(pc_shader_decode_blobs(false), 1u);
    EXPECT_FALSE(PcShaderBlobFns_vs[10].decoded);
    PcShaderProgram p;
    const auto vs = stream(kPcVs11, {kVertexColours, with_exp});
    EXPECT_FALSE(pc_shader_split(vs.data(), p));
    EXPECT_TRUE(p.chain.empty());
    const auto alone = stream(kPcVs11, {kVertexColours});
    EXPECT_TRUE(pc_shader_split(alone.data(), p));
}

// The end token must come within 65,537 words after the version token; the
// stream below has none, and its last word sits just before a page that
// cannot be read, so reading one word further would fault.
TEST_F(ShaderRecognition, NoEndTokenIsRefusedWithoutReadingFurther) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t words = 1 + 65537;
    const std::size_t bytes = (words * 4 + page - 1) / page * page;
    void* area = mmap(nullptr, bytes + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    ASSERT_EQ(mprotect(static_cast<std::uint8_t*>(area) + bytes, page, PROT_NONE), 0);
    auto* tokens = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(area) + bytes - words * 4);
    tokens[0] = kPcVs11;
    for (std::size_t i = 1; i < words; ++i) tokens[i] = op(NOP);
    PcShaderProgram p;
    EXPECT_FALSE(pc_shader_split(tokens, p));
    EXPECT_EQ(p.version, kPcVs11);

    // With the end token as the 65,537th word the 65,536 zero words are a
    // chain of the blobs whose bodies are zero here, covering the body.
    tokens[words - 1] = kPcShaderEnd;
    p = {};
    ASSERT_TRUE(pc_shader_split(tokens, p));
    std::uint64_t covered = 0;
    for (std::uint32_t id : p.chain) covered += blob_of(kPcVs11, id).count;
    EXPECT_EQ(covered, 65536u);
    munmap(area, bytes + page);
}

}  // namespace

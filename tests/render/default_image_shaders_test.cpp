// The shaders the renderer makes over the default synthetic image: every
// stream it links or reads from the executable's tables is a chain of
// decoded blobs the device takes, and the vertex program transforms and
// colours as the image's writer says.
#include "d3d9/pc_shader.h"
#include "render/embedded_shader_data.h"
#include "support/synthetic_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace velora::platform;

class DefaultImageShaders : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(velora::test_support::replace_synthetic_image(velora::test_support::SyntheticImage().bytes, &error))
            << error;
    }
};

PcShaderProgram split(const std::vector<std::uint32_t>& tokens) {
    PcShaderProgram program;
    EXPECT_TRUE(pc_shader_split(tokens.data(), program)) << std::hex << tokens.front() << " of " << tokens.size();
    return program;
}

// Link keys covering each word the linker reads: the low selector, the
// second pair, the third word, and the three layer pairs with and without
// their kind bits.
TEST_F(DefaultImageShaders, EveryLinkedAndTableVertexShaderIsAChainTheDeviceTakes) {
    const std::uint32_t keys[] = {0, 7, 0x18, 0x1E0, 0x200, 0x6200, 0x8000, 0x188000, 0x200000, 0x6200000,
                                  0xFFFFFFFF};
    std::vector<std::uint32_t> first_chain;
    for (std::uint32_t key : keys) {
        SCOPED_TRACE(key);
        const PcShaderProgram p = split(link_vertex_shader_40e140(key));
        EXPECT_EQ(p.version, kPcVs11);
        ASSERT_FALSE(p.chain.empty());
        for (std::uint32_t id : p.chain) EXPECT_EQ(id, p.chain.front());
        if (first_chain.empty()) first_chain = p.chain;
        EXPECT_EQ(p.chain.front(), first_chain.front());
    }
    for (std::uint32_t kind = 0; kind < 16; ++kind) {
        SCOPED_TRACE(kind);
        const PcShaderProgram p = split(pc_shader_tokens(pc_shader_data_u32(0x74209C + 4 * kind)));
        EXPECT_EQ(p.chain, std::vector<std::uint32_t>{first_chain.front()});
    }
}

// The material pixel program as the renderer puts it together: the def
// token, the words from 0x61E9CC, the matching tables' lists (each names
// an empty blob) and the closing words from 0x61EDC8.
TEST_F(DefaultImageShaders, TheMaterialPixelProgramIsAChainTheDeviceTakes) {
    std::vector<std::uint32_t> tokens{kPcPs11, 0x00000051};
    for (std::uint32_t at = 0x61E9CC; pc_shader_data_u32(at) != kPcShaderEnd; at += 4)
        tokens.push_back(pc_shader_data_u32(at));
    for (std::uint32_t table : {0x61F560u, 0x61F320u, 0x61F240u}) {
        const std::uint32_t list = pc_shader_data_u32(table + 8);
        EXPECT_EQ(pc_shader_data_u32(list + 4), kPcShaderEnd) << std::hex << table;
    }
    for (std::uint32_t at = 0x61EDC8;; at += 4) {
        tokens.push_back(pc_shader_data_u32(at));
        if (tokens.back() == kPcShaderEnd) break;
    }
    const PcShaderProgram p = split(tokens);
    EXPECT_EQ(p.chain, (std::vector<std::uint32_t>{6, 49}));
}

// The vertex program puts the position through the transposed matrix in
// c64..c67 and hands the colour input on as the diffuse colour.
TEST_F(DefaultImageShaders, TheVertexProgramTransformsThePositionAndPassesTheColourOn) {
    const PcShaderProgram p = split(link_vertex_shader_40e140(0));
    bool position = false, colour = false;
    for (const PcShaderProgram::Input& in : p.inputs) {
        position |= in.usage == 0 && in.usage_index == 0 && in.reg == 0;
        colour |= in.usage == 10 && in.usage_index == 0 && in.reg == 5;
    }
    EXPECT_TRUE(position);
    EXPECT_TRUE(colour);

    pc_shader::VsConstants constants{};
    // Rows of the transposed matrix: x' = 2x + 1, y' = -y, z' = z + 3, w' = 1.
    constants[64] = {2, 0, 0, 1};
    constants[65] = {0, -1, 0, 0};
    constants[66] = {0, 0, 1, 3};
    constants[67] = {0, 0, 0, 1};
    pc_shader::VsState s(constants);
    s.V[0] = {5, 6, 7, 1};
    s.V[5] = {0.25f, 0.5f, 0.75f, 1};
    pc_shader_run_vs(p, s);
    EXPECT_EQ(s.oPos.x, 11.0f);
    EXPECT_EQ(s.oPos.y, -6.0f);
    EXPECT_EQ(s.oPos.z, 10.0f);
    EXPECT_EQ(s.oPos.w, 1.0f);
    EXPECT_EQ(s.oD[0].x, 0.25f);
    EXPECT_EQ(s.oD[0].y, 0.5f);
    EXPECT_EQ(s.oD[0].z, 0.75f);
    EXPECT_EQ(s.oD[0].w, 1.0f);
}

}  // namespace

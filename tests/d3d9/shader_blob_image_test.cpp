// Blob bodies taken from an installed image: hand-assembled bodies of the
// short blobs (the blobs' own word counts, not the game's words) placed at
// each blob's address + 4 of a synthetic image installed through the image
// cache, decoded by the binding, recognised in chains and run.
#include "d3d9/pc_shader.h"
#include "d3d9/pc_soft_device.h"
#include "shader_summaries.h"
#include "shader_words.h"
#include "support/synthetic_image.h"

#include <gtest/gtest.h>

namespace {

using namespace velora::platform;
using namespace velora::platform::pc_shader;
using namespace velora::test_support;
using namespace velora::test_support::shader_words;

void place(SyntheticImage& image, const Body& body) {
    const PcShaderBlob& blob = blob_of(body.version, body.id);
    ASSERT_EQ(body.words.size(), blob.count) << pc_shader_blob_name(blob);
    image.put32(blob.address, blob.version);
    for (std::uint32_t i = 0; i < blob.count; ++i) image.put32(blob.address + 4 + 4 * i, body.words[i]);
}

void install(SyntheticImage& image) {
    std::string error;
    ASSERT_TRUE(install_synthetic_image(image.bytes, synthetic_identity(image.bytes), &error)) << error;
}

const std::vector<std::uint32_t>& words_of(std::uint32_t version, std::uint32_t id) {
    static const std::vector<Body> bodies = short_bodies();
    for (const Body& b : bodies)
        if (b.version == version && b.id == id) return b.words;
    static const std::vector<std::uint32_t> none;
    return none;
}

PcShaderProgram recognised(std::uint32_t version, std::initializer_list<std::uint32_t> ids) {
    std::vector<std::uint32_t> tokens{version};
    for (std::uint32_t id : ids) {
        const auto& w = words_of(version, id);
        tokens.insert(tokens.end(), w.begin(), w.end());
    }
    tokens.push_back(kPcShaderEnd);
    PcShaderProgram p;
    EXPECT_TRUE(pc_shader_split(tokens.data(), p));
    EXPECT_EQ(p.chain, std::vector<std::uint32_t>(ids));
    return p;
}

struct WhiteSampler {
    std::vector<std::uint32_t> stages;
    std::vector<V4> at;
    std::array<V4, 6> texel{{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}};
    static V4 sample(void* self, std::uint32_t stage, const V4& coordinate) {
        auto* w = static_cast<WhiteSampler*>(self);
        w->stages.push_back(stage);
        w->at.push_back(coordinate);
        return w->texel[stage];
    }
    PsSampling sampling() {
        PsSampling s;
        s.context = this;
        s.sample = &WhiteSampler::sample;
        return s;
    }
};

bool equal(const V4& a, const V4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

class ShaderBlobImage : public ::testing::Test {
protected:
    void SetUp() override {
        SyntheticImage image;
        for (const Body& b : short_bodies()) place(image, b);
        install(image);
    }
};

TEST_F(ShaderBlobImage, BodiesAreCopiedAndDecoded) {
    for (const Body& b : short_bodies()) {
        const PcShaderBlob& blob = blob_of(b.version, b.id);
        const std::vector<std::uint32_t> copied(PcShaderBlobTokens.begin() + blob.offset,
                                                PcShaderBlobTokens.begin() + blob.offset + blob.count);
        EXPECT_EQ(copied, b.words) << pc_shader_blob_name(blob);
    }
    // Every blob decodes: the short ones from their words, the rest from the
    // image's zero words, which are nops.
    for (const auto& p : PcShaderBlobFns_vs) EXPECT_TRUE(p.decoded);
    for (const auto& p : PcShaderBlobFns_ps11) EXPECT_TRUE(p.decoded);
    for (const auto& p : PcShaderBlobFns_ps14) EXPECT_TRUE(p.decoded);
    EXPECT_TRUE(PcShaderBlobFns_vs[1].code.empty());
}

TEST_F(ShaderBlobImage, Vs0PositionThroughTheIdentity) {
    const PcShaderProgram p = recognised(kPcVs11, {0});
    VsConstants c{};
    for (int k = 0; k < 4; ++k) c[64 + k][k] = 1;
    VsState st(c);
    st.V[0] = {1, 2, 3, 1};
    st.V[3] = {0, 0, 1, 0};
    pc_shader_run_vs(p, st);
    EXPECT_TRUE(equal(st.oPos, {1, 2, 3, 1}));
    EXPECT_TRUE(equal(st.R[11], st.V[0]));
    EXPECT_TRUE(equal(st.R[10], st.V[3]));
}

TEST_F(ShaderBlobImage, VertexChains) {
    VsConstants c{};
    for (int k = 0; k < 4; ++k) c[64 + k][k] = 1;
    c[18] = {0.25f, 0.5f, 0.75f, 1};
    c[19] = {1, 2, 3, 4};
    c[68] = {1, 0, 0, 2};
    c[69] = {0, 1, 0, 0};

    // vs_11 then vs_23: r9 = r8 = v5; oT0.xy = r9 x c68, c69.
    {
        const PcShaderProgram p = recognised(kPcVs11, {0, 11, 23});
        VsState st(c);
        st.V[5] = {0.5f, 0.25f, 0.125f, 2};
        pc_shader_run_vs(p, st);
        EXPECT_TRUE(equal(st.R[9], st.V[5]));
        EXPECT_TRUE(equal(st.R[8], st.V[5]));
        EXPECT_TRUE(equal(st.oT[0], {0.5f + 4.0f, 0.25f, 0, 0}));
    }
    // vs_10 then vs_26: r9 = c18, r8 = c19; oT0 = r9.
    {
        const PcShaderProgram p = recognised(kPcVs11, {10, 26});
        VsState st(c);
        pc_shader_run_vs(p, st);
        EXPECT_TRUE(equal(st.R[9], {0.25f, 0.5f, 0.75f, 1}));
        EXPECT_TRUE(equal(st.R[8], {1, 2, 3, 4}));
        EXPECT_TRUE(equal(st.oT[0], {0.25f, 0.5f, 0.75f, 1}));
        EXPECT_TRUE(equal(st.oFog, {1, 1, 1, 1}));
    }
}

TEST_F(ShaderBlobImage, Ps11Chains) {
    PsConstants c{};
    WhiteSampler white;
    const PsSampling sampling = white.sampling();
    {
        // ps11_1 with a white texel leaves v0.
        const PcShaderProgram p = recognised(kPcPs11, {1});
        Ps11State st(c, sampling);
        st.VC[0] = {0.5f, 0.25f, 1, 1};
        pc_shader_run_ps11(p, st);
        EXPECT_TRUE(equal(st.R[0], {0.5f, 0.25f, 1, 1}));
    }
    {
        // ps11_0: r0 = v0.
        const PcShaderProgram p = recognised(kPcPs11, {0});
        Ps11State st(c, sampling);
        st.VC[0] = {0.1f, 0.2f, 0.3f, 0.4f};
        pc_shader_run_ps11(p, st);
        EXPECT_TRUE(equal(st.R[0], st.VC[0]));
    }
    {
        // ps11_2: r0 = t0 v0 t1, sampled at their own coordinates.
        white.stages.clear();
        white.at.clear();
        white.texel[0] = {0.5f, 0.5f, 0.5f, 0.5f};
        white.texel[1] = {0.5f, 0.25f, 1, 2};
        const PcShaderProgram p = recognised(kPcPs11, {2});
        Ps11State st(c, sampling);
        st.TC[0] = {0.1f, 0.2f, 0, 1};
        st.TC[1] = {0.3f, 0.4f, 0, 1};
        st.VC[0] = {1, 1, 0.5f, 1};
        pc_shader_run_ps11(p, st);
        EXPECT_EQ(white.stages, (std::vector<std::uint32_t>{0, 1}));
        EXPECT_TRUE(equal(white.at[0], st.TC[0]));
        EXPECT_TRUE(equal(white.at[1], st.TC[1]));
        EXPECT_TRUE(equal(st.R[0], {0.25f, 0.125f, 0.25f, 1}));
    }
    {
        // ps11_21 then ps11_43, then ps11_42 over it: colour from t0 v0,
        // alpha from t0.a v0.a, then alpha from v0.a alone.
        const PcShaderProgram p = recognised(kPcPs11, {21, 43});
        Ps11State st(c, sampling);
        st.T[0] = {0.5f, 0.5f, 0.5f, 0.5f};
        st.VC[0] = {0.5f, 1, 2, 0.25f};
        pc_shader_run_ps11(p, st);
        EXPECT_TRUE(equal(st.R[0], {0.25f, 0.5f, 1, 0.125f}));
        pc_shader_run_ps11(recognised(kPcPs11, {42}), st);
        EXPECT_TRUE(equal(st.R[0], {0.25f, 0.5f, 1, 0.25f}));
    }
}

TEST_F(ShaderBlobImage, Ps14Chain) {
    PsConstants c{};
    WhiteSampler w;
    w.texel[0] = {0.25f, 0.5f, 0.75f, 0.5f};
    const PsSampling sampling = w.sampling();
    // r0 = tex 0 at t0; r4.rgb = r0; r0.rgb = r4 + v1 co-issued with r0.a = r4.a.
    const PcShaderProgram p = recognised(kPcPs14, {2, 19, 43});
    Ps14State st(c, sampling);
    st.T[0] = {0.1f, 0.9f, 0, 1};
    st.R[4] = {0, 0, 0, 0.125f};
    st.VC[1] = {0.5f, 0.25f, 0.125f, 1};
    pc_shader_run_ps14(p, st);
    ASSERT_EQ(w.stages, (std::vector<std::uint32_t>{0}));
    EXPECT_TRUE(equal(w.at[0], st.T[0]));
    EXPECT_TRUE(equal(st.R[4], {0.25f, 0.5f, 0.75f, 0.125f}));
    EXPECT_TRUE(equal(st.R[0], {0.75f, 0.75f, 0.875f, 0.125f}));
}

TEST(ShaderBlobImageRefusal, UndecodableBlobIsReportedOnceAndItsShadersRefused) {
    SyntheticImage image;
    for (const Body& b : short_bodies()) place(image, b);
    // vs_26 becomes exp, which the interpreter does not take.
    const Body bad{kPcVs11, 26, {op(EXP), d(kTexOut, 0), s(kTemp, 9, kWWWW)}};
    place(image, bad);
    ::testing::internal::CaptureStderr();
    install(image);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("shader blob vs_26 at 0x6210E8: word 0 (0x0000000E)"), std::string::npos) << err;
    EXPECT_EQ(err.find("shader blob", err.find("shader blob") + 1), std::string::npos) << err;

    PcSoftD3D9Device device(16, 16);
    std::vector<std::uint32_t> tokens{kPcVs11};
    for (const auto& part : {words_of(kPcVs11, 10), bad.words}) tokens.insert(tokens.end(), part.begin(), part.end());
    tokens.push_back(kPcShaderEnd);
    EXPECT_EQ(device.create_vertex_shader(tokens.data()), 0u);
    ASSERT_EQ(device.errors().size(), 1u);
    EXPECT_EQ(device.errors()[0], "vertex shader is not made of EXE blobs");
    tokens.erase(tokens.end() - 4, tokens.end() - 1);
    EXPECT_NE(device.create_vertex_shader(tokens.data()), 0u);
}

}  // namespace

namespace {

TEST_F(ShaderBlobImage, ShortBlobRows) {
    velora::test_support::shader_summaries::expect_vertex_rows();
    velora::test_support::shader_summaries::expect_pixel_rows();
}

}  // namespace

namespace {

// The default test image writes three blobs of its own (the vertex
// program every linked shader is made of, the material pixel program's def
// and closing part); every other blob is zero words, which decode as nops,
// so the binding takes every blob and reports nothing.
TEST(ShaderBlobDefaultImage, ZeroWordsDecodeAsNops) {
    ::testing::internal::CaptureStderr();
    std::string error;
    ASSERT_TRUE(install_default_synthetic_image(&error)) << error;
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("shader blob"), std::string::npos) << err;
    for (const PcShaderBlob& blob : PcShaderBlobs) {
        const auto& p = blob.version == kPcVs11   ? PcShaderBlobFns_vs[blob.id]
                        : blob.version == kPcPs11 ? PcShaderBlobFns_ps11[blob.id]
                                                  : PcShaderBlobFns_ps14[blob.id];
        const std::string name = pc_shader_blob_name(blob);
        EXPECT_TRUE(p.decoded) << name;
        EXPECT_EQ(p.code.empty(), name != "vs_25" && name != "ps11_49") << name;
        EXPECT_EQ(p.literals.empty(), name != "ps11_6") << name;
    }
}

}  // namespace

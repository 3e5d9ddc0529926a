// What each short blob computes, checked on the decoded blob of the table
// as it stands: the hand-assembled bodies and the game's own must both
// give these rows. Values are chosen so that any order of the products the
// row leaves open, and dp3 against dp4 where the row does not say, agree.
#pragma once

#include "d3d9/pc_shader.h"

#include <gtest/gtest.h>

#include <vector>

namespace velora::test_support::shader_summaries {

using namespace velora::platform;
using namespace velora::platform::pc_shader;

// Compares all four components exactly, with no tolerance. This works because expected values are
// either copied through unchanged, such as 0.1f, or products and sums of binary fractions that
// floats hold without rounding. A NaN in either operand fails, since it equals nothing.
inline ::testing::AssertionResult eq(const V4& a, const V4& b) {
    if (a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") != ("
                                         << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

// Stands in for the texture sampler: it logs the stage and coordinate of each fetch in call order
// and answers with a preset texel, whatever the coordinate.
struct Recorder {
    std::vector<std::uint32_t> stages;
    std::vector<V4> at;
    std::array<V4, 6> texel{};
    static V4 sample(void* self, std::uint32_t stage, const V4& coordinate) {
        auto* r = static_cast<Recorder*>(self);
        r->stages.push_back(stage);
        r->at.push_back(coordinate);
        // The stage indexes the array unchecked, so a blob must sample below stage 6.
        return r->texel[stage];
    }
    PsSampling sampling() {
        PsSampling s;
        // The callback gets this raw pointer back as self, so the recorder must stay in place and
        // outlive every state using the sampling.
        s.context = this;
        s.sample = &Recorder::sample;
        return s;
    }
};

inline void expect_vertex_rows() {
    VsConstants c{};
    // c64..c67 become the identity matrix, which is its own transpose, so rows or columns give the
    // same position.
    for (int k = 0; k < 4; ++k) c[64 + k][k] = 1;
    c[18] = {0.25f, 0.5f, 0.75f, 1};
    c[19] = {1, 2, 3, 4};
    // The w of 2 here and 3 below would show in a dp4 if r9.w were not 0.
    c[68] = {1, 0, 0, 2};
    c[69] = {0, 1, 0, 3};
    {
        SCOPED_TRACE("vs_0");
        VsState st(c);
        st.V[0] = {1, 2, 3, 1};
        st.V[3] = {0, 0, 1, 0};
        run_blob(PcShaderBlobFns_vs[0], st);
        EXPECT_TRUE(eq(st.oPos, {1, 2, 3, 1}));
        EXPECT_TRUE(eq(st.R[11], st.V[0]));
        EXPECT_TRUE(eq(st.R[10], st.V[3]));
    }
    {
        SCOPED_TRACE("vs_10");
        VsState st(c);
        run_blob(PcShaderBlobFns_vs[10], st);
        EXPECT_TRUE(eq(st.R[9], {0.25f, 0.5f, 0.75f, 1}));
        EXPECT_TRUE(eq(st.R[8], {1, 2, 3, 4}));
    }
    {
        SCOPED_TRACE("vs_11");
        VsState st(c);
        st.V[5] = {0.5f, 0.25f, 0.125f, 2};
        run_blob(PcShaderBlobFns_vs[11], st);
        EXPECT_TRUE(eq(st.R[9], st.V[5]));
        EXPECT_TRUE(eq(st.R[8], st.V[5]));
    }
    {
        SCOPED_TRACE("vs_23");
        VsState st(c);
        st.R[9] = {0.5f, 0.25f, 0.125f, 0};
        run_blob(PcShaderBlobFns_vs[23], st);
        // x = 0.5 * 1 + 0.125 * 0 + 0 * 2 = 0.5, and y takes 0.25 from c69 likewise. z and w must
        // still be 0.
        EXPECT_TRUE(eq(st.oT[0], {0.5f, 0.25f, 0, 0}));
    }
    {
        SCOPED_TRACE("vs_26");
        VsState st(c);
        st.R[9] = {0.5f, 0.25f, 0.125f, 2};
        run_blob(PcShaderBlobFns_vs[26], st);
        EXPECT_TRUE(eq(st.oT[0], st.R[9]));
    }
}

inline void expect_pixel_rows() {
    PsConstants c{};
    Recorder rec;
    rec.texel = {{{0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.25f, 1, 2}, {}, {}, {}, {}}};
    const PsSampling sampling = rec.sampling();
    {
        SCOPED_TRACE("ps11_0");
        Ps11State st(c, sampling);
        st.VC[0] = {0.1f, 0.2f, 0.3f, 0.4f};
        run_blob(PcShaderBlobFns_ps11[0], st);
        EXPECT_TRUE(eq(st.R[0], st.VC[0]));
    }
    {
        SCOPED_TRACE("ps11_1 with a white texel");
        // A separate recorder keeps the shared texels intact; with a white texel the product is v0
        // itself.
        Recorder white;
        white.texel[0] = {1, 1, 1, 1};
        const PsSampling ws = white.sampling();
        Ps11State st(c, ws);
        st.TC[0] = {0.3f, 0.7f, 0, 1};
        st.VC[0] = {0.5f, 0.25f, 1, 1};
        run_blob(PcShaderBlobFns_ps11[1], st);
        EXPECT_TRUE(eq(st.R[0], {0.5f, 0.25f, 1, 1}));
        // Must stop the test on a mismatch, because at[0] is read next and would be out of range
        // had nothing been sampled.
        ASSERT_EQ(white.stages, (std::vector<std::uint32_t>{0}));
        EXPECT_TRUE(eq(white.at[0], st.TC[0]));
    }
    {
        SCOPED_TRACE("ps11_2");
        // The recorder is shared with the ps14 rows, so old fetches are dropped while the texels
        // stay.
        rec.stages.clear();
        rec.at.clear();
        Ps11State st(c, sampling);
        st.TC[0] = {0.1f, 0.2f, 0, 1};
        st.TC[1] = {0.3f, 0.4f, 0, 1};
        st.VC[0] = {1, 1, 0.5f, 1};
        run_blob(PcShaderBlobFns_ps11[2], st);
        EXPECT_EQ(rec.stages, (std::vector<std::uint32_t>{0, 1}));
        EXPECT_TRUE(eq(st.T[0], rec.texel[0]));
        EXPECT_TRUE(eq(st.T[1], rec.texel[1]));
        // t0 * v0 * t1 by channel: 0.5 * 1 * 0.5, 0.5 * 1 * 0.25, 0.5 * 0.5 * 1 and 0.5 * 1 * 2.
        EXPECT_TRUE(eq(st.R[0], {0.25f, 0.125f, 0.25f, 1}));
    }
    {
        SCOPED_TRACE("ps11_21, ps11_43, ps11_42");
        Ps11State st(c, sampling);
        st.T[0] = {0.5f, 0.5f, 0.5f, 0.5f};
        st.VC[0] = {0.5f, 1, 2, 0.25f};
        // The 9s mark what a blob leaves alone: after the colour-only multiply, alpha must still
        // be 9.
        st.R[0] = {9, 9, 9, 9};
        run_blob(PcShaderBlobFns_ps11[21], st);
        EXPECT_TRUE(eq(st.R[0], {0.25f, 0.5f, 1, 9}));
        // Run before ps11_42 so both alpha writes are visible: 0.5 * 0.25 = 0.125 here, then plain
        // v0.a = 0.25.
        run_blob(PcShaderBlobFns_ps11[43], st);
        EXPECT_TRUE(eq(st.R[0], {0.25f, 0.5f, 1, 0.125f}));
        run_blob(PcShaderBlobFns_ps11[42], st);
        EXPECT_TRUE(eq(st.R[0], {0.25f, 0.5f, 1, 0.25f}));
    }
    {
        SCOPED_TRACE("ps14_2, ps14_19, ps14_43");
        rec.stages.clear();
        rec.at.clear();
        // One state runs through all three blobs, so their order matters: the texel lands in r0,
        // moves to r4.rgb, and returns to r0 with v1 added.
        Ps14State st(c, sampling);
        st.T[0] = {0.1f, 0.9f, 0, 1};
        st.R[4] = {7, 7, 7, 0.125f};
        st.VC[1] = {0.5f, 0.25f, 0.125f, 1};
        run_blob(PcShaderBlobFns_ps14[2], st);
        ASSERT_EQ(rec.stages, (std::vector<std::uint32_t>{0}));
        EXPECT_TRUE(eq(rec.at[0], st.T[0]));
        EXPECT_TRUE(eq(st.R[0], rec.texel[0]));
        run_blob(PcShaderBlobFns_ps14[19], st);
        EXPECT_TRUE(eq(st.R[4], {0.5f, 0.5f, 0.5f, 0.125f}));
        run_blob(PcShaderBlobFns_ps14[43], st);
        // Colour is 0.5 plus 0.5, 0.25 and 0.125. Alpha is r4.a alone; adding v1.a would give
        // 1.125.
        EXPECT_TRUE(eq(st.R[0], {1, 0.75f, 0.625f, 0.125f}));
    }
}

}  // namespace velora::test_support::shader_summaries

// What the tile executor writes into a covered sample: depth and stencil
// tests and operations, blending against a reference, the write mask,
// multisample coverage and resolve, visibility counts and discards.
#include <gtest/gtest.h>

#include "tile_fixture.h"

#include <cmath>
#include <string>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::test_support::tiles;
using metal::BlendFactor;
using metal::BlendOperation;
using metal::CompareFunction;
using metal::StencilOperation;

// Two triangles over the whole target, in one colour and at one depth.
std::vector<PlainVertex> full_quad(std::uint32_t w, std::uint32_t h, float z, float4 colour) {
    // Both triangles share the diagonal from (0, 0) to (w, h). Tests that count samples or step
    // the stencil rely on a sample on that diagonal being drawn by just one of them.
    return {at_pixel(0, 0, w, h, z, 1, colour), at_pixel(float(w), 0, w, h, z, 1, colour),
            at_pixel(float(w), float(h), w, h, z, 1, colour), at_pixel(0, 0, w, h, z, 1, colour),
            at_pixel(float(w), float(h), w, h, z, 1, colour), at_pixel(0, float(h), w, h, z, 1, colour)};
}

// The comparison reads as fragment compare stored, so Less passes with 0.25 against 0.5. The
// stored value fills the whole depth plane before the draw.
struct DepthCase {
    CompareFunction compare;
    float fragment, stored;
    bool passes;
};

TEST(TilePixels, DepthComparisons) {
    // Never and Always have one row each, the other functions a passing and a failing one. The
    // depths are exact binary fractions, so Equal compares floats without rounding error.
    const std::vector<DepthCase> cases = {
        {CompareFunction::Never, 0.5f, 0.5f, false},        {CompareFunction::Less, 0.25f, 0.5f, true},
        {CompareFunction::Less, 0.5f, 0.5f, false},         {CompareFunction::Equal, 0.5f, 0.5f, true},
        {CompareFunction::Equal, 0.25f, 0.5f, false},       {CompareFunction::LessEqual, 0.5f, 0.5f, true},
        {CompareFunction::LessEqual, 0.75f, 0.5f, false},   {CompareFunction::Greater, 0.75f, 0.5f, true},
        {CompareFunction::Greater, 0.5f, 0.5f, false},      {CompareFunction::NotEqual, 0.25f, 0.5f, true},
        {CompareFunction::NotEqual, 0.5f, 0.5f, false},     {CompareFunction::GreaterEqual, 0.5f, 0.5f, true},
        {CompareFunction::GreaterEqual, 0.25f, 0.5f, false}, {CompareFunction::Always, 0.75f, 0.5f, true},
        // Depth is clamped to [0, 1] before the test: 1.5 tests as 1.0.
        {CompareFunction::LessEqual, 1.5f, 1.0f, true},
        {CompareFunction::Less, 1.5f, 1.0f, false},
    };
    for (const DepthCase& c : cases) {
        // With writes off, a passing fragment must still colour and count while the stored depth
        // stays as it was, so each case runs both ways.
        for (const bool write : {false, true}) {
            TargetSet target(4, 4);
            std::fill(target.depth.begin(), target.depth.end(), c.stored);
            // A depth range of [0, 2] reaches depths above 1 inside the
            // clip volume.
            const auto vs = full_quad(4, 4, c.fragment / 2.0f, {1, 0, 0, 1});
            tile::Pass pass = pass_over(target);
            Bound bound;
            tile::Draw d = plain_draw(vs, target, bound);
            // The wider range undoes the halving of the vertex depth: a fragment of 1.5 is drawn
            // at 0.75, which the clip volume keeps, and becomes 1.5 again in the viewport
            // transform.
            d.viewport.max_depth = 2.0f;
            d.depth_stencil.depth_compare_function = c.compare;
            d.depth_stencil.depth_write_enabled = write;
            d.count_visibility = true;
            std::uint64_t visible = 0;
            // The pass holds only a pointer to the counter and adds to what is there, so it has to
            // start at 0 and stay alive until run returns.
            pass.visibility = reinterpret_cast<std::uint8_t*>(&visible);
            pass.visibility_size = 8;
            pass.draws.push_back(d);
            run(pass);
            const std::string name = std::to_string(int(c.compare)) + " " + std::to_string(c.fragment);
            EXPECT_EQ(target.pixel(1, 1)[0], c.passes ? 255 : 0) << name;
            // A 4 x 4 target of one sample each gives 16, provided that the two triangles do not
            // both count the diagonal.
            EXPECT_EQ(visible, c.passes ? 16u : 0u) << name;
            // Depth changes only when the test passes and writing is on, and it is the clamped
            // value that is stored: a fragment of 1.5 under LessEqual leaves 1.0.
            const float kept = c.passes && write ? std::fmin(c.fragment, 1.0f) : c.stored;
            EXPECT_EQ(target.depth[target.index(1, 1)], kept) << name << " write " << write;
        }
    }
}

// The offset added to a fragment's depth is the bias plus the slope scale times the plane's slope,
// then limited by the clamp. With bias 0.125, scale 2 and slope 1/8 that is 0.125 + 0.25 = 0.375,
// which a clamp of 0.25 cuts to 0.25.
TEST(TilePixels, DepthBiasAndSlopeScale) {
    // A plane rising by 1/8 a pixel in x: slope 1/8.
    constexpr std::uint32_t W = 8, H = 2;
    // Depth goes from 0 at x = 0 to 1 at x = 8 and does not change with y, so the x slope alone
    // feeds the slope scale.
    const std::vector<PlainVertex> vs = {at_pixel(0, 0, W, H, 0.0f), at_pixel(8, 0, W, H, 1.0f),
                                         at_pixel(8, 2, W, H, 1.0f), at_pixel(0, 0, W, H, 0.0f),
                                         at_pixel(8, 2, W, H, 1.0f), at_pixel(0, 2, W, H, 0.0f)};
    struct Case {
        float bias, slope, clamp, expected_offset;
    };
    // A clamp of 0 means no limit, as the 0.375 row shows. A positive clamp is an upper bound and
    // a negative one a lower bound.
    const std::vector<Case> cases = {
        {0.0f, 0.0f, 0.0f, 0.0f},
        {0.125f, 0.0f, 0.0f, 0.125f},
        {0.0f, 2.0f, 0.0f, 0.25f},
        {0.125f, 2.0f, 0.0f, 0.375f},
        {0.125f, 2.0f, 0.25f, 0.25f},    // clamped from above
        {-0.125f, -2.0f, -0.25f, -0.25f},  // clamped from below
    };
    for (const Case& c : cases) {
        TargetSet target(W, H);
        tile::Pass pass = pass_over(target);
        Bound bound;
        tile::Draw d = plain_draw(vs, target, bound);
        // The biased depth is read back from the depth plane, so without the write there would be
        // nothing to compare.
        d.depth_stencil.depth_write_enabled = true;
        d.depth_bias = c.bias;
        d.slope_scale = c.slope;
        d.bias_clamp = c.clamp;
        pass.draws.push_back(d);
        run(pass);
        // Pixel 3 has its centre at x = 3.5, so its unbiased depth is 0.4375. The offsets take it
        // from 0.1875 to 0.8125, so the clamp to [0, 1] never hides an error in the bias.
        const float z = (3 + 0.5f) / 8.0f;
        EXPECT_NEAR(target.depth[target.index(3, 0)], z + c.expected_offset, 1e-6f) << c.bias << " " << c.slope;
    }
}

// The reference is the left operand: the test is (reference & read_mask) compare (stored &
// read_mask).
struct StencilCase {
    CompareFunction compare;
    std::uint8_t stored, reference, read_mask;
    bool passes;
};

// Each case draws one quad over a uniform stencil plane and reads the outcome twice, from the
// colour and from what the failure operation left in the stencil.
TEST(TilePixels, StencilComparisonsWithTheReadMask) {
    const std::vector<StencilCase> cases = {
        {CompareFunction::Never, 1, 1, 0xFF, false},  {CompareFunction::Equal, 1, 1, 0xFF, true},
        {CompareFunction::Equal, 0, 1, 0xFF, false},  {CompareFunction::Less, 5, 3, 0xFF, true},  // ref < stored
        {CompareFunction::Less, 3, 5, 0xFF, false},   {CompareFunction::Greater, 3, 5, 0xFF, true},
        {CompareFunction::LessEqual, 5, 5, 0xFF, true}, {CompareFunction::GreaterEqual, 4, 5, 0xFF, true},
        {CompareFunction::NotEqual, 4, 4, 0xFF, false}, {CompareFunction::Always, 9, 1, 0xFF, true},
        // The mask applies to both sides: 0x12 and 0x32 agree in the low
        // nibble.
        {CompareFunction::Equal, 0x12, 0x32, 0x0F, true}, {CompareFunction::Equal, 0x12, 0x32, 0xFF, false},
    };
    for (const StencilCase& c : cases) {
        TargetSet target(2, 2);
        std::fill(target.stencil.begin(), target.stencil.end(), c.stored);
        const auto vs = full_quad(2, 2, 0.5f, {0, 1, 0, 1});
        tile::Pass pass = pass_over(target);
        Bound bound;
        tile::Draw d = plain_draw(vs, target, bound);
        d.depth_stencil.stencil_enabled = true;
        d.depth_stencil.stencil.stencil_compare_function = c.compare;
        d.depth_stencil.stencil.read_mask = c.read_mask;
        // Zero on failure makes a failed test show in the stencil plane too. Where the stored
        // value is already 0, the colour check alone tells the two outcomes apart.
        d.depth_stencil.stencil.stencil_failure_operation = StencilOperation::Zero;
        d.stencil_reference = c.reference;
        pass.draws.push_back(d);
        run(pass);
        EXPECT_EQ(target.pixel(0, 0)[1], c.passes ? 255 : 0) << int(c.compare) << " " << int(c.stored);
        // The read mask limits the comparison and not the stored byte: 0x12 tested under mask 0x0F
        // passes and stays 0x12, while a failure zeroes all eight bits.
        EXPECT_EQ(target.stencil_at(0, 0), c.passes ? c.stored : 0) << int(c.compare);
    }
}

// The expected value is that of the whole byte before the write mask; the test merges the mask in
// itself.
struct OperationCase {
    StencilOperation op;
    std::uint8_t stored;
    std::uint8_t expected;  // with reference 0x5A and write mask 0xFF
};

// Each operation is placed in one of the three outcome slots with Keep in the other two, under a
// full and a half write mask: 10 rows x 3 slots x 2 masks make 60 passes. An operation taken from
// the wrong slot leaves the stored value, which shows in the rows that expect a change.
TEST(TilePixels, StencilOperationsOnFailDepthFailAndPassThroughTheWriteMask) {
    const std::vector<OperationCase> cases = {
        {StencilOperation::Keep, 7, 7},           {StencilOperation::Zero, 7, 0},
        {StencilOperation::Replace, 7, 0x5A},     {StencilOperation::IncrementClamp, 7, 8},
        {StencilOperation::IncrementClamp, 255, 255}, {StencilOperation::DecrementClamp, 7, 6},
        {StencilOperation::DecrementClamp, 0, 0}, {StencilOperation::Invert, 0x0F, 0xF0},
        {StencilOperation::IncrementWrap, 255, 0}, {StencilOperation::DecrementWrap, 0, 255},
    };
    // The enumerator pass takes that name for the rest of the test, which is why the tile pass
    // below is called p.
    enum Where { fail, depth_fail, pass };
    for (const OperationCase& c : cases) {
        for (const Where where : {fail, depth_fail, pass}) {
            for (const std::uint8_t mask : {std::uint8_t{0xFF}, std::uint8_t{0x0F}}) {
                TargetSet target(2, 2);
                std::fill(target.stencil.begin(), target.stencil.end(), c.stored);
                std::fill(target.depth.begin(), target.depth.end(), 0.5f);
                // Against a stored 0.5 under Less, 0.75 fails the depth test and 0.25 passes. In
                // the fail case the depth would pass, so that the stencil comparison alone decides
                // the outcome.
                const auto vs = full_quad(2, 2, where == depth_fail ? 0.75f : 0.25f, {1, 1, 1, 1});
                tile::Pass p = pass_over(target);
                Bound bound;
                tile::Draw d = plain_draw(vs, target, bound);
                auto& s = d.depth_stencil.stencil;
                d.depth_stencil.stencil_enabled = true;
                d.depth_stencil.depth_compare_function = CompareFunction::Less;
                // Never and Always settle the result whatever the stored value and the reference
                // are, which leaves the reference free to serve as the value for Replace.
                s.stencil_compare_function = where == fail ? CompareFunction::Never : CompareFunction::Always;
                s.stencil_failure_operation = where == fail ? c.op : StencilOperation::Keep;
                s.depth_failure_operation = where == depth_fail ? c.op : StencilOperation::Keep;
                s.depth_stencil_pass_operation = where == pass ? c.op : StencilOperation::Keep;
                s.write_mask = mask;
                d.stencil_reference = 0x5A;
                p.draws.push_back(d);
                run(p);
                // The operation works on the whole byte and the mask then chooses which bits land.
                // IncrementWrap on 255 gives 0, and under mask 0x0F the high nibble survives:
                // (0x00 & 0x0F) | (0xFF & 0xF0) = 0xF0.
                const auto want = static_cast<std::uint8_t>((c.expected & mask) | (c.stored & ~mask));
                EXPECT_EQ(target.stencil_at(1, 1), want)
                    << int(c.op) << " where " << int(where) << " mask " << int(mask);
            }
        }
    }
}

// The blend as the layer defines it, written out independently: factors
// by name, per channel, clamped, then rounded halves away from zero.
float factor(BlendFactor f, const float s[4], const float d[4], int i) {
    // The colour factors use channel i, so for alpha (i = 3) SourceColor equals SourceAlpha. The
    // alpha factors use element 3 whatever the channel.
    switch (f) {
        case BlendFactor::Zero: return 0.0f;
        case BlendFactor::One: return 1.0f;
        case BlendFactor::SourceColor: return s[i];
        case BlendFactor::OneMinusSourceColor: return 1.0f - s[i];
        case BlendFactor::SourceAlpha: return s[3];
        case BlendFactor::OneMinusSourceAlpha: return 1.0f - s[3];
        case BlendFactor::DestinationColor: return d[i];
        case BlendFactor::OneMinusDestinationColor: return 1.0f - d[i];
        case BlendFactor::DestinationAlpha: return d[3];
        case BlendFactor::OneMinusDestinationAlpha: return 1.0f - d[3];
        // The saturated factor is the smaller of source alpha and the room left in destination
        // alpha. With 0.35 and 90 / 255 it is min(0.35, 0.647) = 0.35 for the colours, while alpha
        // itself takes 1.
        case BlendFactor::SourceAlphaSaturated: return i == 3 ? 1.0f : std::fmin(s[3], 1.0f - d[3]);
    }
    // A factor without a case above counts as one.
    return 1.0f;
}

// Works out one channel of the expected byte. With SourceAlpha, OneMinusSourceAlpha and Add, a red
// of 0.8 at alpha 0.35 over a stored 64 gives 0.8 x 0.35 + 64 / 255 x 0.65 = 0.4431, which is 113
// as a byte.
std::uint8_t reference_blend(BlendFactor sf, BlendFactor df, BlendOperation op, const float s[4], const float d[4],
                             int i) {
    const float a = s[i] * factor(sf, s, d, i);
    const float b = d[i] * factor(df, s, d, i);
    float v = 0.0f;
    switch (op) {
        case BlendOperation::Add: v = a + b; break;
        case BlendOperation::Subtract: v = a - b; break;
        case BlendOperation::ReverseSubtract: v = b - a; break;
        // Min and Max compare the plain colours and ignore the factors, so they use s and d here
        // and not the products a and b.
        case BlendOperation::Min: v = std::fmin(s[i], d[i]); break;
        case BlendOperation::Max: v = std::fmax(s[i], d[i]); break;
    }
    // Subtractions can go below 0 and sums above 1. Clamping has to come before the cast, since
    // converting a float out of range to an 8-bit integer is undefined.
    v = std::fmin(std::fmax(v, 0.0f), 1.0f);
    return static_cast<std::uint8_t>(std::round(v * 255.0f));
}

// Runs 11 x 11 factor pairs with 5 operations, 605 passes on a single pixel, and holds each
// resulting byte to the reference above without tolerance.
TEST(TilePixels, EveryBlendFactorWithEveryOperation) {
    const BlendFactor factors[] = {BlendFactor::Zero,
                                   BlendFactor::One,
                                   BlendFactor::SourceColor,
                                   BlendFactor::OneMinusSourceColor,
                                   BlendFactor::SourceAlpha,
                                   BlendFactor::OneMinusSourceAlpha,
                                   BlendFactor::DestinationAlpha,
                                   BlendFactor::OneMinusDestinationAlpha,
                                   BlendFactor::DestinationColor,
                                   BlendFactor::OneMinusDestinationColor,
                                   BlendFactor::SourceAlphaSaturated};
    const BlendOperation operations[] = {BlendOperation::Add, BlendOperation::Subtract, BlendOperation::ReverseSubtract,
                                         BlendOperation::Min, BlendOperation::Max};
    // Every channel different, so that a factor taken from the wrong
    // channel shows.
    const float4 source{0.8f, 0.3f, 0.55f, 0.35f};
    const std::uint8_t stored[4] = {64, 200, 140, 90};
    const float s[4] = {source.x, source.y, source.z, source.w};
    // The destination enters the blend as its stored byte over 255, while the source stays an
    // unrounded float. Rounding the source to a byte first could shift a result by one.
    const float d[4] = {stored[0] / 255.0f, stored[1] / 255.0f, stored[2] / 255.0f, stored[3] / 255.0f};
    for (const BlendFactor sf : factors) {
        for (const BlendFactor df : factors) {
            for (const BlendOperation op : operations) {
                TargetSet target(1, 1);
                // These bytes are the destination colour of the blend, so they have to be in the
                // target before the pass runs.
                std::copy(stored, stored + 4, target.colour.begin());
                const auto vs = full_quad(1, 1, 0.5f, source);
                tile::Pass pass = pass_over(target);
                Bound bound;
                tile::Draw d0 = plain_draw(vs, target, bound);
                auto& a = d0.colour;
                a.blending_enabled = true;
                // Colour and alpha take different factors and operations,
                // the alpha ones cycling through the same tables.
                a.source_rgb_blend_factor = sf;
                a.destination_rgb_blend_factor = df;
                a.rgb_blend_operation = op;
                // The pair is swapped for alpha, so that alpha blended with the colour factors
                // shows wherever the two differ. As the loops visit both orders, each pair still
                // reaches both the colours and alpha.
                a.source_alpha_blend_factor = df;
                a.destination_alpha_blend_factor = sf;
                a.alpha_blend_operation = op;
                // The pass keeps its own copy of the draw, so the blend state has to be complete
                // by now; later changes to d0 would not reach it.
                pass.draws.push_back(d0);
                run(pass);
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(target.colour[i], reference_blend(sf, df, op, s, d, i))
                        << int(sf) << " " << int(df) << " " << int(op) << " channel " << i;
                // The factors are given in swapped order to match the alpha state set above.
                EXPECT_EQ(target.colour[3], reference_blend(df, sf, op, s, d, 3))
                    << int(sf) << " " << int(df) << " " << int(op) << " alpha";
            }
        }
    }
}

TEST(TilePixels, WriteMaskKeepsTheMaskedChannels) {
    // Covers all 16 masks. Bit i enables channel i, red being bit 0: mask 5 writes red and blue
    // and leaves {255, 20, 64, 40}.
    for (std::uint32_t mask = 0; mask < 16; ++mask) {
        TargetSet target(1, 1);
        // Each stored byte differs from the one drawn over it, so a channel wrongly kept or
        // wrongly written cannot pass unnoticed.
        const std::uint8_t stored[4] = {10, 20, 30, 40};
        std::copy(stored, stored + 4, target.colour.begin());
        const auto vs = full_quad(1, 1, 0.5f, {1.0f, 0.5f, 0.25f, 0.0f});
        tile::Pass pass = pass_over(target);
        Bound bound;
        tile::Draw d = plain_draw(vs, target, bound);
        d.colour.write_mask = mask;
        pass.draws.push_back(d);
        run(pass);
        // 0.5 x 255 = 127.5 rounds away from zero to 128; 0.25 x 255 =
        // 63.75 to 64.
        const std::uint8_t drawn[4] = {255, 128, 64, 0};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(target.colour[i], (mask >> i & 1u) != 0 ? drawn[i] : stored[i]) << mask << " channel " << i;
    }
}

// The odd values travel only in the vertex colour. The positions stay finite, so the pixel is
// covered as usual and just the conversion to bytes is tested.
TEST(TilePixels, ColoursOutsideTheUnitRangeAreClampedAndNanIsZero) {
    TargetSet target(1, 1);
    const auto vs = full_quad(1, 1, 0.5f, {-3.0f, 7.0f, std::nanf(""), 0.5f});
    tile::Pass pass = pass_over(target);
    Bound bound;
    tile::Draw d = plain_draw(vs, target, bound);
    pass.draws.push_back(d);
    run(pass);
    EXPECT_EQ(target.colour[0], 0);
    EXPECT_EQ(target.colour[1], 255);
    EXPECT_EQ(target.colour[2], 0);
    // The in-range channel still converts as usual, 127.5 rounding to 128, beside neighbours that
    // are clamped or not a number.
    EXPECT_EQ(target.colour[3], 128);
}

// Bit s of the expected mask stands for sample s, so 0x5 means samples 0 and 2.
struct CoverageCase {
    std::uint32_t samples;
    float edge_x;            // a vertical right edge through pixel 0, in pixels
    std::uint32_t expected;  // covered sample mask of pixel (0, 0)
};

// A sample is covered when its own x lies left of the edge, whatever the pixel centre does. At 4x
// an edge at 0.5 takes x 0.375 and 0.125, samples 0 and 2, giving 0x5; moving it to 0.7 adds
// sample 3 at 0.625, giving 0xD.
TEST(TileMultisample, SamplePositionsDecideCoverage) {
    // Samples (x): 2x 0.75, 0.25; 4x 0.375, 0.875, 0.125, 0.625.
    const std::vector<CoverageCase> cases = {
        {1, 0.4f, 0x0}, {1, 0.6f, 0x1},
        {2, 0.2f, 0x0}, {2, 0.5f, 0x2}, {2, 0.8f, 0x3},
        {4, 0.1f, 0x0}, {4, 0.2f, 0x4}, {4, 0.5f, 0x5}, {4, 0.7f, 0xD}, {4, 0.9f, 0xF},
    };
    for (const CoverageCase& c : cases) {
        TargetSet target(2, 2, c.samples);
        // A rectangle from x = -2 to edge_x, over all rows.
        const std::vector<PlainVertex> vs = {at_pixel(-2, -2, 2, 2), at_pixel(c.edge_x, -2, 2, 2),
                                             at_pixel(c.edge_x, 4, 2, 2), at_pixel(-2, -2, 2, 2),
                                             at_pixel(c.edge_x, 4, 2, 2), at_pixel(-2, 4, 2, 2)};
        tile::Pass pass = pass_over(target);
        Bound bound;
        tile::Draw d = plain_draw(vs, target, bound);
        // The stencil marks each covered sample separately, which gives a coverage mask that does
        // not depend on the colour writes.
        count_in_stencil(d);
        d.count_visibility = true;
        std::uint64_t visible = 0;
        pass.visibility = reinterpret_cast<std::uint8_t*>(&visible);
        pass.visibility_size = 8;
        pass.draws.push_back(d);
        const tile::PassResult r = run(pass);
        std::uint32_t mask = 0;
        for (std::uint32_t s = 0; s < c.samples; ++s) {
            if (target.stencil_at(0, 0, s) != 0) mask |= 1u << s;
            // Sample by sample: colour only where covered.
            EXPECT_EQ(target.pixel(0, 0, s)[0], target.stencil_at(0, 0, s) != 0 ? 255 : 0);
        }
        EXPECT_EQ(mask, c.expected) << c.samples << " samples, edge " << c.edge_x;
        // One fragment a pixel with any covered sample; one count a sample
        // (two rows of pixels).
        EXPECT_EQ(r.fragments, c.expected != 0 ? 2u : 0u);
        // The edge stays within the first pixel column, so two pixels are touched. With mask 0xD,
        // three samples in each of two rows make 6.
        EXPECT_EQ(visible, 2u * static_cast<std::uint64_t>(__builtin_popcount(c.expected)));
    }
}

// The outcome differs between the samples of one pixel. A single test at the pixel centre, where
// the depth is 0.5, would fail Less for all four samples alike.
TEST(TileMultisample, DepthIsTestedAtEachSamplePosition) {
    // A plane whose depth grows with x crosses a stored depth of 0.5 inside
    // pixel 0: samples left of the crossing pass Less, the others fail.
    TargetSet target(1, 1, 4);
    std::fill(target.depth.begin(), target.depth.end(), 0.5f);
    // Depth equals x across the pixel and does not depend on y. The rectangle reaches far above
    // and below, so that all four samples are covered and only depth separates them.
    const std::vector<PlainVertex> vs = {at_pixel(0, -4, 1, 1, 0.0f), at_pixel(1, -4, 1, 1, 1.0f),
                                         at_pixel(1, 4, 1, 1, 1.0f), at_pixel(0, -4, 1, 1, 0.0f),
                                         at_pixel(1, 4, 1, 1, 1.0f), at_pixel(0, 4, 1, 1, 0.0f)};
    tile::Pass pass = pass_over(target);
    Bound bound;
    tile::Draw d = plain_draw(vs, target, bound);
    d.depth_stencil.depth_compare_function = CompareFunction::Less;
    d.depth_stencil.depth_write_enabled = true;
    pass.draws.push_back(d);
    run(pass);
    // The sample x positions in index order. As depth equals x here, they are also the depths the
    // samples should store: samples 0 and 2 pass with 0.375 and 0.125, while 1 and 3 keep 0.5.
    const float xs[4] = {0.375f, 0.875f, 0.125f, 0.625f};
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(target.pixel(0, 0, s)[0], xs[s] < 0.5f ? 255 : 0) << s;
        EXPECT_NEAR(target.depth[s], xs[s] < 0.5f ? xs[s] : 0.5f, 1e-6f) << s;
    }
}

// The length of the list is the sample count of the case, so two values test 2x and four test 4x.
struct ResolveCase {
    std::vector<std::uint8_t> samples;  // one channel's values
    std::uint8_t expected;
};

// The average is rounded to the nearest integer with halves going up. {100, 101, 102, 103} sums to
// 406, and 101.5 becomes 102; {0, 0, 0, 1} is 0.25 and becomes 0.
TEST(TileMultisample, ResolveAveragesRoundingHalvesUp) {
    const std::vector<ResolveCase> cases = {
        {{1, 2}, 2},           {{0, 255}, 128},      {{254, 255}, 255},  {{10, 10}, 10},
        {{0, 0, 0, 1}, 0},     {{0, 0, 1, 1}, 1},    {{0, 1, 1, 1}, 1},  {{255, 255, 255, 254}, 255},
        {{0, 0, 0, 2}, 1},     {{100, 101, 102, 103}, 102},
    };
    for (const ResolveCase& c : cases) {
        const auto n = static_cast<std::uint32_t>(c.samples.size());
        // Room for two pixels of n samples with 4 bytes each. The samples of a pixel lie side by
        // side, so pixel 1 starts at byte 4n.
        std::vector<std::uint8_t> from(std::size_t{n} * 4 * 2);
        for (std::uint32_t s = 0; s < n; ++s)
            for (int ch = 0; ch < 4; ++ch) from[s * 4 + ch] = c.samples[s];  // pixel 0
        // All samples of pixel 1 are equal, so averaging must return them unchanged. The channels
        // hold 0, 60, 120 and 180, which exposes a mix-up of channels or of pixels.
        for (std::uint32_t s = 0; s < n; ++s)
            for (int ch = 0; ch < 4; ++ch) from[(n + s) * 4 + ch] = static_cast<std::uint8_t>(ch * 60);  // pixel 1
        // The fill value 0x77 (119) is no expected result in any case, so a byte the resolve skips
        // shows.
        std::vector<std::uint8_t> to(8, 0x77);
        // The braces give the bytes, width, height and sample count: a 2 x 1 source with n samples
        // and a 2 x 1 destination with one.
        tile::resolve_samples({from.data(), 2, 1, n}, {to.data(), 2, 1, 1});
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_EQ(to[ch], c.expected) << int(c.samples[0]) << "..";
            EXPECT_EQ(to[4 + ch], ch * 60);
        }
    }
}

TEST(TileMultisample, PassResolvesIntoItsResolveTarget) {
    TargetSet target(2, 1, 4);
    TargetSet resolved(2, 1, 1);
    // Covers samples 0 and 2 of pixel 0 (x < 0.5) and all of pixel 1.
    const std::vector<PlainVertex> vs = {at_pixel(0.5f, -2, 2, 1, 0.5f, 1, {1, 1, 1, 1}),
                                         at_pixel(4, -2, 2, 1, 0.5f, 1, {1, 1, 1, 1}),
                                         at_pixel(4, 4, 2, 1, 0.5f, 1, {1, 1, 1, 1}),
                                         at_pixel(0.5f, -2, 2, 1, 0.5f, 1, {1, 1, 1, 1}),
                                         at_pixel(4, 4, 2, 1, 0.5f, 1, {1, 1, 1, 1}),
                                         at_pixel(0.5f, 4, 2, 1, 0.5f, 1, {1, 1, 1, 1})};
    tile::Pass pass = pass_over(target);
    // The resolve needs both this store action and the target set on the next line, which has the
    // colour plane's width and height but a single sample.
    pass.colour_store = metal::StoreAction::MultisampleResolve;
    pass.resolve = {resolved.colour.data(), 2, 1, 1};
    Bound bound;
    pass.draws.push_back(plain_draw(vs, target, bound));
    run(pass);
    // Pixel 0: samples 1 and 3 (x 0.875, 0.625) are covered: 510 / 4 rounds
    // up to 128.
    EXPECT_EQ(resolved.pixel(0, 0)[0], 128);
    EXPECT_EQ(resolved.pixel(1, 0)[0], 255);
}

TEST(TileVisibility, CountsPassingSamplesPerDrawAtItsOffset) {
    TargetSet target(8, 8, 4);
    std::fill(target.depth.begin(), target.depth.end(), 0.5f);
    // The first slot starts at 100 to show that a count is added to the old value and does not
    // replace it.
    std::uint64_t slots[3] = {100, 0, 0};
    const auto near = full_quad(8, 8, 0.25f, {1, 0, 0, 1});
    const auto far = full_quad(8, 8, 0.75f, {0, 1, 0, 1});
    // Half the target, in front.
    const std::vector<PlainVertex> half = {at_pixel(0, 0, 8, 8, 0.1f), at_pixel(4, 0, 8, 8, 0.1f),
                                           at_pixel(4, 8, 8, 8, 0.1f), at_pixel(0, 0, 8, 8, 0.1f),
                                           at_pixel(4, 8, 8, 8, 0.1f), at_pixel(0, 8, 8, 8, 0.1f)};
    tile::Pass pass = pass_over(target);
    pass.visibility = reinterpret_cast<std::uint8_t*>(slots);
    pass.visibility_size = sizeof slots;
    Bound b0, b1, b2;
    tile::Draw d0 = plain_draw(near, target, b0);
    tile::Draw d1 = plain_draw(far, target, b1);
    tile::Draw d2 = plain_draw(half, target, b2);
    for (tile::Draw* d : {&d0, &d1, &d2}) {
        // Draws run in order and share the depth plane. The near quad passes against 0.5 and
        // leaves 0.25, the far one at 0.75 then fails everywhere, and the half at 0.1 still
        // passes.
        d->depth_stencil.depth_compare_function = CompareFunction::Less;
        d->depth_stencil.depth_write_enabled = true;
        d->count_visibility = true;
    }
    // Offsets are in bytes and each count takes 8, so the three draws fill neighbouring slots.
    d0.visibility_offset = 0;   // added to what the slot held
    d1.visibility_offset = 8;   // behind everything: none
    d2.visibility_offset = 16;
    // The draws are copied here, after the loop and the offsets have finished with them.
    pass.draws = {d0, d1, d2};
    run(pass);
    EXPECT_EQ(slots[0], 100u + 8 * 8 * 4);
    EXPECT_EQ(slots[1], 0u);
    // Half the target is 4 columns by 8 rows with 4 samples each, 128 in all.
    EXPECT_EQ(slots[2], 4u * 8 * 4);
}

// A pass whose depth-stencil plane is smaller than its colour level or of
// another sample count, and a draw of another sample count, draw nothing; a
// count whose slot lies outside the visibility buffer is not written.
TEST(TileVisibility, WhatTheExecutorCannotAddressIsNotTouched) {
    // Each case damages one thing in a sound pass. The drawn flag tells whether colour must still
    // appear, since a bad plane or sample count stops the draw while a bad count slot loses only
    // the count.
    struct Case {
        const char* name;
        void (*spoil)(tile::Pass&);
        bool drawn;
    };
    const Case cases[] = {
        {"a sound pass", [](tile::Pass&) {}, true},
        {"a depth plane of fewer rows", [](tile::Pass& p) { p.depth.height -= 1; }, false},
        {"a depth plane of fewer columns", [](tile::Pass& p) { p.depth.width -= 1; }, false},
        {"a depth plane of another sample count", [](tile::Pass& p) { p.depth.samples = 2; }, false},
        {"a stencil plane alone, of fewer rows",
         [](tile::Pass& p) {
             // Without the depth pointer the plane carries stencil alone, and its size must still
             // be checked against the colour level.
             p.depth.depth = nullptr;
             p.depth.height -= 1;
         },
         false},
        {"a draw of another sample count", [](tile::Pass& p) { p.draws[0].sample_count = 4; }, false},
        {"the count's slot past the buffer", [](tile::Pass& p) { p.draws[0].visibility_offset = 32; }, true},
        {"the count's slot with 4 bytes left", [](tile::Pass& p) { p.visibility_size = 12; }, true},
        {"no visibility buffer", [](tile::Pass& p) { p.visibility = nullptr; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TargetSet target(8, 8);
        // All slots start at 7, so a write that strays into a neighbour of slot 1 shows.
        std::uint64_t slots[3] = {7, 7, 7};
        const auto quad = full_quad(8, 8, 0.25f, {1, 0, 0, 1});
        tile::Pass pass = pass_over(target);
        pass.visibility = reinterpret_cast<std::uint8_t*>(slots);
        pass.visibility_size = sizeof slots;
        Bound b;
        tile::Draw d = plain_draw(quad, target, b);
        d.count_visibility = true;
        d.visibility_offset = 8;
        pass.draws = {d};
        // Some cases edit pass.draws[0], so this has to follow the assignment of the draws.
        c.spoil(pass);
        // Worked out after the damage: a count is due only if the buffer is there and all 8 bytes
        // at offset 8 lie inside it. With a size of 12 only 4 of them do.
        const bool counted = pass.visibility != nullptr && pass.draws[0].visibility_offset == 8 &&
                             pass.visibility_size == sizeof slots;
        run(pass);
        EXPECT_EQ(target.pixel(3, 3)[0], c.drawn ? 255 : 0);
        EXPECT_EQ(slots[0], 7u);
        // An 8 x 8 target of one sample adds 64, so the slot ends at 71 when counted and stays at
        // 7 otherwise.
        EXPECT_EQ(slots[1], 7u + (c.drawn && counted ? 64u : 0u));
        EXPECT_EQ(slots[2], 7u);
    }
}

// Returning false discards the fragment, here when red is 0.5 or more. The colour is filled in
// first, so an executor that ignored the result would visibly write it.
bool discard_red(const metal::FragmentIn& in, float4& colour) {
    colour = {in.varyings[0], in.varyings[1], in.varyings[2], in.varyings[3]};
    return in.varyings[0] < 0.5f;
}

TEST(TileVisibility, DiscardedFragmentsTouchNothing) {
    TargetSet target(4, 4);
    std::fill(target.depth.begin(), target.depth.end(), 0.5f);
    const auto red = full_quad(4, 4, 0.25f, {1, 0, 0, 1});
    std::uint64_t visible = 0;
    tile::Pass pass = pass_over(target);
    pass.visibility = reinterpret_cast<std::uint8_t*>(&visible);
    pass.visibility_size = 8;
    Bound bound;
    tile::Draw d = plain_draw(red, target, bound);
    d.fragment = discard_red;
    // Without the discard this fragment would pass (0.25 < 0.5) and change colour, depth, stencil
    // and the count, so each check below can catch a write that slipped through.
    d.depth_stencil.depth_compare_function = CompareFunction::Less;
    d.depth_stencil.depth_write_enabled = true;
    count_in_stencil(d);
    d.count_visibility = true;
    pass.draws.push_back(d);
    const tile::PassResult r = run(pass);
    // The fragment function does run for these pixels, but a discarded fragment is not included in
    // the result's count.
    EXPECT_EQ(r.fragments, 0u);
    EXPECT_EQ(visible, 0u);
    EXPECT_EQ(target.pixel(1, 1)[0], 0);
    EXPECT_EQ(target.depth[target.index(1, 1)], 0.5f);
    EXPECT_EQ(target.stencil_at(1, 1), 0);
}

// The pass has no draws, so the load actions must take effect on their own. All 3 x 2 x 2 = 12
// samples are checked, not just the first of each pixel.
TEST(TileLoadStore, ClearsFillEverySample) {
    TargetSet target(3, 2, 2);
    tile::Pass pass = pass_over(target);
    pass.colour_load = metal::LoadAction::Clear;
    pass.clear_colour = {1.0f, 0.5f, 0.0f, 0.2f};
    pass.depth_load = metal::LoadAction::Clear;
    pass.clear_depth = 0.25f;
    pass.stencil_load = metal::LoadAction::Clear;
    pass.clear_stencil = 9;
    run(pass);
    // Depth and stencil hold one element per sample and colour four bytes, hence the step of 4
    // within the same loop.
    for (std::size_t i = 0; i < target.depth.size(); ++i) {
        EXPECT_EQ(target.colour[i * 4 + 0], 255);
        EXPECT_EQ(target.colour[i * 4 + 1], 128);
        EXPECT_EQ(target.colour[i * 4 + 2], 0);
        EXPECT_EQ(target.colour[i * 4 + 3], 51);
        EXPECT_EQ(target.depth[i], 0.25f);
        EXPECT_EQ(target.stencil[i], 9);
    }
}

}  // namespace

namespace {

TEST(TilePixels, DepthPlaneLargerThanTheColourLevel) {
    // A 4 x 2 colour level drawn with an 8 x 4 depth-stencil plane: depth is
    // addressed on the plane's own rows, and a clear covers all of it.
    TargetSet colour(4, 2);
    TargetSet depth(8, 4);
    // Starts at 0 so that a missed clear shows twice: the 0 would remain outside the drawn part,
    // and inside it 0.25 would fail Less.
    std::fill(depth.depth.begin(), depth.depth.end(), 0.0f);
    const auto vs = full_quad(4, 2, 0.25f, {1, 1, 1, 1});
    // Filled in by hand because colour and depth come from two target sets of different sizes.
    tile::Pass pass;
    pass.colour = {colour.colour.data(), 4, 2, 1};
    pass.depth = {depth.depth.data(), depth.stencil.data(), 8, 4, 1};
    pass.depth_load = metal::LoadAction::Clear;
    pass.clear_depth = 0.5f;
    Bound bound;
    tile::Draw d = plain_draw(vs, colour, bound);
    d.depth_stencil.depth_compare_function = CompareFunction::Less;
    d.depth_stencil.depth_write_enabled = true;
    count_in_stencil(d);
    pass.draws.push_back(d);
    run(pass);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 8; ++x) {
            // Only the first 4 columns and 2 rows are drawn. Row 1 of the plane starts at element
            // 8; stepping by the colour width of 4 would put it at elements 4 to 7, in the plane's
            // row 0.
            const bool drawn = x < 4 && y < 2;
            EXPECT_EQ(depth.depth[depth.index(x, y)], drawn ? 0.25f : 0.5f) << x << ", " << y;
            EXPECT_EQ(depth.stencil_at(x, y), drawn ? 1 : 0) << x << ", " << y;
        }
    EXPECT_EQ(colour.pixel(3, 1)[0], 255);
    // A plane smaller than the colour level draws nothing.
    TargetSet small(2, 2);
    pass.depth = {small.depth.data(), small.stencil.data(), 2, 2, 1};
    // The first run left the colour white, so it is reset to let the check below prove that the
    // second run, with the same draw, wrote nothing.
    std::fill(colour.colour.begin(), colour.colour.end(), 0);
    run(pass);
    EXPECT_EQ(colour.pixel(0, 0)[0], 0);
}

}  // namespace

namespace {

// With the colour plane left unset, the pass has to take its size from the depth plane, and
// fragments are still shaded and counted: 4 x 4 makes 16.
TEST(TilePixels, DepthOnlyPassWritesDepthAndStencil) {
    TargetSet depth(4, 4);
    const auto vs = full_quad(4, 4, 0.25f, {1, 1, 1, 1});
    tile::Pass pass;
    pass.depth = {depth.depth.data(), depth.stencil.data(), 4, 4, 1};
    Bound bound;
    tile::Draw d = plain_draw(vs, depth, bound);
    d.depth_stencil.depth_compare_function = CompareFunction::Less;
    d.depth_stencil.depth_write_enabled = true;
    count_in_stencil(d);
    pass.draws.push_back(d);
    const tile::PassResult r = run(pass);
    EXPECT_EQ(r.fragments, 16u);
    for (std::size_t i = 0; i < depth.depth.size(); ++i) {
        EXPECT_EQ(depth.depth[i], 0.25f);
        // Exactly 1 means that each pixel was stepped once, so the shared diagonal of the quad was
        // not drawn twice.
        EXPECT_EQ(depth.stencil[i], 1);
    }
}

// Eight varyings: the vertex colour, then clip x times 4, whose change one
// pixel to the right is 1 on a target 8 pixels wide.
void colour_and_x_vertex(const metal::VertexIn& in, metal::VertexOut& out) {
    pass_through_vertex(in, out);
    // Clip x spans 2 over 8 pixels, 0.25 a pixel, and times 4 that is a step of 1, which reads as
    // a full 255 in red.
    out.varyings[4] = in.attributes[0].x * 4.0f;
    // The draw declares eight varyings, so the rest of the second group is given a defined value.
    for (int k = 5; k < 8; ++k) out.varyings[k] = 0.0f;
}

// Red: the change of varying 4 to the right; green: varying 0; blue: the
// change of varying 0 to the right (0 on this draw).
bool derivative_colour(const metal::FragmentIn& in, float4& colour) {
    // The derivative pointer may be null when no group asks for derivatives, so it is tested
    // before each use; red and blue then fall back to 0. It is indexed by varying number, not by
    // group.
    colour = {in.ddx != nullptr ? in.ddx[4] : 0.0f, in.varyings[0], in.ddx != nullptr ? in.ddx[0] : 0.0f, 1.0f};
    return true;
}

// Varyings a fragment function does not read are 0, and derivatives are
// worked out only for the groups asked for; the pixels right of a shaded
// pixel take theirs from the same points.
TEST(TilePixels, VaryingsNotReadAreZeroAndDerivativesOnlyWhereAsked) {
    constexpr std::uint32_t W = 8, H = 8;
    // The triangle reaches twice the target's width and height, so it covers every pixel without
    // an inner edge and all of them interpolate from one plane.
    const std::vector<PlainVertex> vs = {at_pixel(0, 0, W, H), at_pixel(16, 0, W, H), at_pixel(0, 16, W, H)};
    // In both masks bit 0 stands for varyings 0 to 3 and bit 1 for varyings 4 to 7. Mask 0x2
    // therefore leaves varying 0 unread, and green comes out as 0.
    struct Case {
        const char* name;
        std::uint32_t varying_mask, derivative_mask;
        std::uint8_t red, green;
    };
    const Case cases[] = {
        {"both groups read, derivatives of the second", 0x3, 0x2, 255, 255},
        {"both groups read, every derivative", 0x3, 0x3, 255, 255},
        {"the first group not read", 0x2, 0x2, 255, 0},
        {"no derivatives", 0x3, 0x0, 0, 255},
        {"the second group read without derivatives", 0x3, 0x1, 0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TargetSet target(W, H);
        tile::Pass pass = pass_over(target);
        Bound bound;
        tile::Draw d = plain_draw(vs, target, bound);
        d.vertex = colour_and_x_vertex;
        d.fragment = derivative_colour;
        d.varying_count = 8;
        d.varying_mask = c.varying_mask;
        d.derivative_mask = c.derivative_mask;
        pass.draws.push_back(d);
        run(pass);
        // Four neighbouring pixels are checked, so that one which reuses values worked out for the
        // pixel to its left has to agree with it.
        for (const std::uint32_t x : {1u, 2u, 3u, 4u}) {
            SCOPED_TRACE(x);
            EXPECT_EQ(target.pixel(x, 2)[0], c.red);
            EXPECT_EQ(target.pixel(x, 2)[1], c.green);
            // Varying 0 is the same at all three vertices, so its derivative is 0 even in the case
            // that asks for it.
            EXPECT_EQ(target.pixel(x, 2)[2], 0);
        }
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

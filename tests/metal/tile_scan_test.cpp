// The shortcuts of the triangle scans against the plain per-pixel rules:
// the shared scan and the executor's one-sample path must visit exactly
// the pixels `covered` accepts, with the same weights, interpolated
// values, derivatives and positions to the bit.
#include <gtest/gtest.h>

#include "tile_fixture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::test_support::tiles;
namespace rules = velora::metal::rules;

// Coordinates here are already on the scan's grid, where pixel centres are whole numbers: "on
// centres" puts its vertices at 10.0 and 40.0, not at 10.5 and 40.5 as a `DrawCase` does.
struct ScreenCase {
    const char* name;
    rules::ScreenVertex a, b, c;
};

// Compares floats by representation, so that +0 and -0 count as different and a NaN equals a NaN
// with the same bits. Copying with memcpy avoids the undefined behaviour of reading a float
// through an integer pointer.
std::uint32_t bits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Walks the set-up box with `covered` to build the expected list, lets `scan_triangle` build its
// own, and compares the two as text so that a failure prints readable pixels.
TEST(RasterRulesScan, VisitsExactlyTheCoveredPixelsWithTheirWeights) {
    // Large enough that edge values overflow in places.
    const float huge = 1.2e19f;
    // With `huge`, vertices lie up to 2.4e19 apart, and the product of two such spans, 5.76e38, is
    // past the largest float of about 3.4e38.
    const std::vector<ScreenCase> cases = {
        {"wide", {2.3f, 1.7f, 0.5f, 1.0f}, {60.9f, 5.2f, 0.5f, 1.0f}, {30.1f, 40.6f, 0.5f, 1.0f}},
        {"other winding", {2.3f, 1.7f, 0.5f, 1.0f}, {30.1f, 40.6f, 0.5f, 1.0f}, {60.9f, 5.2f, 0.5f, 1.0f}},
        // Long and thin: many rows hold one or two pixels, some none.
        {"sliver", {0.0f, 0.0f, 0.5f, 1.0f}, {63.0f, 47.0f, 0.5f, 1.0f}, {63.1f, 47.9f, 0.5f, 1.0f}},
        // Vertices and edges through pixel centres: ownership decides.
        {"on centres", {10.0f, 10.0f, 0.5f, 1.0f}, {40.0f, 10.0f, 0.5f, 1.0f}, {10.0f, 40.0f, 0.5f, 1.0f}},
        {"on centres mirrored", {40.0f, 40.0f, 0.5f, 1.0f}, {10.0f, 40.0f, 0.5f, 1.0f}, {40.0f, 10.0f, 0.5f, 1.0f}},
        {"inside one pixel", {4.7f, 4.7f, 0.5f, 1.0f}, {5.4f, 4.8f, 0.5f, 1.0f}, {4.9f, 5.3f, 0.5f, 1.0f}},
        // Rows start and end outside the box.
        {"beyond the box", {-30.0f, -20.0f, 0.5f, 1.0f}, {90.0f, 10.0f, 0.5f, 1.0f}, {20.0f, 70.0f, 0.5f, 1.0f}},
        // Edge values overflow: whatever the per-pixel test says, the scan
        // must say too.
        {"huge", {-huge, -huge, 0.5f, 1.0f}, {huge, 0.0f, 0.5f, 1.0f}, {0.0f, huge, 0.5f, 1.0f}},
        {"huge and thin", {-huge, 3.0f, 0.5f, 1.0f}, {huge, 3.5f, 0.5f, 1.0f}, {0.0f, 4.0f, 0.5f, 1.0f}},
    };
    // Both ends are inclusive, as the loops over `t.box` below also assume: 0 to 63 by 0 to 47 is
    // 64 x 48 pixels.
    const rules::Bounds bounds{0, 0, 63, 47};
    for (const ScreenCase& c : cases) {
        rules::TriangleSetup t;
        // Any other result leaves nothing to compare, so the case fails by name and the remaining
        // cases still run.
        if (rules::setup_triangle(c.a, c.b, c.c, 1, bounds, t) != rules::TriangleStart::scan) {
            ADD_FAILURE() << c.name << ": not scanned";
            continue;
        }
        std::vector<std::string> expected, seen;
        // Weights are written as their bit patterns, 0.5 as 1056964608 for example.
        // `std::to_string` on the float itself would keep six decimals and hide a difference in
        // the last bits.
        auto record = [](std::int32_t x, std::int32_t y, const rules::Weights& w) {
            return std::to_string(x) + "," + std::to_string(y) + ":" + std::to_string(bits(w.a)) + "/" +
                   std::to_string(bits(w.b)) + "/" + std::to_string(bits(w.c));
        };
        // Rows from top to bottom, each from left to right. The lists are compared in order, so
        // the scan has to visit pixels in this same sequence.
        for (std::int32_t y = t.box.top; y <= t.box.bottom; ++y)
            for (std::int32_t x = t.box.left; x <= t.box.right; ++x) {
                rules::Weights w;
                if (rules::covered(t, static_cast<float>(x), static_cast<float>(y), w)) expected.push_back(record(x, y, w));
            }
        rules::scan_triangle(t, [&](std::int32_t x, std::int32_t y, const rules::Weights& w) {
            seen.push_back(record(x, y, w));
        });
        // A missing, extra, repeated or reordered pixel makes the lists differ. A case in which
        // `covered` accepts nothing passes only if the scan visits nothing as well.
        EXPECT_EQ(seen, expected) << c.name;
    }
}

// What the fragment function saw at one pixel.
struct Seen {
    // Zero defaults matter throughout this struct: an untouched pixel has to equal a default
    // `Seen` byte for byte, because the tests compare whole objects with memcmp. With four-byte
    // int and float there is no padding to disturb that.
    int calls = 0;
    float position[4] = {};
    float varyings[4] = {};
    float ddx[4] = {};
    float ddy[4] = {};
};

// Reached from `record_fragment` through the draw's `fragment_specialised` pointer. Pixels are
// stored row by row, so `width` must be the target's width or the index lands on another pixel.
struct Recorder {
    std::uint32_t width = 0;
    std::vector<Seen> pixels;
};

// The recorder arrives through a pointer to const. Casting that away is valid because
// `draw_recorded` points it at a `Recorder` that is not const.
bool record_fragment(const metal::FragmentIn& in, float4& colour) {
    auto& r = *static_cast<Recorder*>(const_cast<void*>(in.specialised));
    // The position is expected at the pixel's centre, so truncating gives the pixel's index: 10.5
    // becomes 10.
    const auto x = static_cast<std::uint32_t>(in.position.x);
    const auto y = static_cast<std::uint32_t>(in.position.y);
    Seen& s = r.pixels[std::size_t{y} * r.width + x];
    // Counted up while the other fields are overwritten, so a pixel shaded twice ends with 2 calls
    // and cannot match the expected 1, even if both calls saw the same values.
    ++s.calls;
    const float p[4] = {in.position.x, in.position.y, in.position.z, in.position.w};
    std::memcpy(s.position, p, sizeof p);
    std::memcpy(s.varyings, in.varyings, sizeof s.varyings);
    std::memcpy(s.ddx, in.ddx, sizeof s.ddx);
    std::memcpy(s.ddy, in.ddy, sizeof s.ddy);
    colour = {1.0f, 1.0f, 1.0f, 1.0f};
    return true;
}

// The plain rules for one pixel of a set-up triangle: its weights,
// perspective, interpolated values and the neighbours' differences.
Seen by_the_rules(const rules::TriangleSetup& t, const rules::Vertex* v[3], std::int32_t x, std::int32_t y,
                  const rules::Weights& w) {
    // Set-up may take the vertices in another order than they were given. Its `A`, `B` and `C`
    // belong to the vertices numbered `ia`, `ib` and `ic`, so the attributes have to be picked in
    // that order too.
    const rules::Vertex* abc[3] = {v[t.ia], v[t.ib], v[t.ic]};
    // Perspective-correct interpolation: each weight is scaled by its vertex's `rw` and the result
    // divided by the sum. With weights 0.5, 0.5, 0 and `rw` 1 and 0.5 for the first two, the
    // products are 0.5 and 0.25, the sum is 0.75, and the first vertex counts for two thirds
    // instead of half. Multiplying by the reciprocal can round differently from dividing, so
    // changing this arithmetic can break the bitwise match.
    auto values = [&](const rules::Weights& at, float out[4], float& sum) {
        const float p[3] = {at.a * t.A.rw, at.b * t.B.rw, at.c * t.C.rw};
        sum = p[0] + p[1] + p[2];
        const float inv = 1.0f / sum;
        for (int i = 0; i < 4; ++i)
            out[i] = (p[0] * abc[0]->diffuse[i] + p[1] * abc[1]->diffuse[i] + p[2] * abc[2]->diffuse[i]) * inv;
    };
    Seen s;
    s.calls = 1;
    const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    float sum, unused, right[4], below[4];
    values(w, s.varyings, sum);
    // Differences are taken towards x + 1 and y + 1 for every pixel, and the neighbour's weights
    // are used without asking whether the triangle covers it.
    values(rules::weights_at(t, fx + 1.0f, fy), right, unused);
    values(rules::weights_at(t, fx, fy + 1.0f), below, unused);
    for (int i = 0; i < 4; ++i) {
        s.ddx[i] = right[i] - s.varyings[i];
        s.ddy[i] = below[i] - s.varyings[i];
    }
    // The half pixel taken off in `draw_recorded` is added back here. Depth is blended with the
    // unscaled weights, without the perspective division, and the fourth component is the sum of
    // the scaled weights.
    const float p[4] = {fx + 0.5f, fy + 0.5f, w.a * t.A.z + w.b * t.B.z + w.c * t.C.z, sum};
    std::memcpy(s.position, p, sizeof p);
    return s;
}

// Positions are in target pixels with centres at .5, one `w` for each vertex. Unequal `w` values
// are what make the perspective division matter.
struct DrawCase {
    const char* name;
    float x[3], y[3], w[3];
};

// Case `c` drawn into `pass` with a fragment function that records what
// it sees (stencil counting each covered sample where `count_samples`),
// and its vertices in the rules' form, mapped and moved by half a pixel
// onto integer centres as the executor sets them up.
struct RecordedDraw {
    Recorder recorder;
    rules::Vertex rv[3] = {};
    rules::ScreenVertex s[3];
};

// The pass is taken by value, so the draw is added to a copy and the caller's pass is left alone.
RecordedDraw draw_recorded(const DrawCase& c, TargetSet& target, tile::Pass pass, bool count_samples) {
    const std::uint32_t W = target.width, H = target.height;
    std::vector<PlainVertex> vs;
    // The colour components differ from vertex to vertex, the first being 0.1, 0.5 and 0.9, so
    // values taken from the wrong vertex show up in the comparison.
    for (int i = 0; i < 3; ++i)
        vs.push_back(at_pixel(c.x[i], c.y[i], W, H, 0.2f + 0.3f * static_cast<float>(i), c.w[i],
                              {0.1f + 0.4f * static_cast<float>(i), 1.0f / 3.0f * static_cast<float>(i + 1),
                               0.7f - 0.2f * static_cast<float>(i), 0.25f * static_cast<float>(i)}));
    Bound bound;
    tile::Draw d = plain_draw(vs, target, bound);
    if (count_samples) count_in_stencil(d);
    RecordedDraw out;
    out.recorder.width = W;
    // Sized before the draw runs, as `record_fragment` indexes the vector without checking or
    // growing it.
    out.recorder.pixels.resize(std::size_t{W} * H);
    d.fragment = record_fragment;
    // The address is needed only until `run` returns. `out` is then handed back by value, so this
    // draw must not be run again later.
    d.fragment_specialised = &out.recorder;
    d.derivative_mask = 1;
    pass.draws.push_back(d);
    run(pass);

    for (int i = 0; i < 3; ++i) {
        std::memcpy(out.rv[i].position, vs[i].position, sizeof out.rv[i].position);
        std::memcpy(out.rv[i].diffuse, vs[i].colour, sizeof out.rv[i].diffuse);
        // Uses the draw's own viewport, so the expected triangle goes through the same mapping as
        // the drawn one. A vertex mapped to 10.5 then becomes 10 once the half pixel is taken off.
        out.s[i] = rules::map_to_screen(out.rv[i], d.viewport);
        out.s[i].x -= 0.5f;
        out.s[i].y -= 0.5f;
    }
    return out;
}

// Visits the whole target and not just the triangle's box, so that fragment calls outside the
// triangle are noticed as well.
TEST(TileSingleSample, EachPixelGetsWhatThePerPixelRulesGive) {
    // 70 x 50 pixels: three columns and two rows of tiles.
    const std::uint32_t W = 70, H = 50;
    // "other winding" swaps the last two vertices together with their `w`, which keeps the outline
    // and reverses its direction.
    const std::vector<DrawCase> cases = {
        {"across tiles, in perspective", {2.3f, 68.9f, 30.1f}, {1.7f, 5.2f, 48.6f}, {1.0f, 2.0f, 4.0f}},
        {"other winding", {2.3f, 30.1f, 68.9f}, {1.7f, 48.6f, 5.2f}, {1.0f, 4.0f, 2.0f}},
        {"sliver", {0.5f, 69.5f, 69.6f}, {0.5f, 47.5f, 48.9f}, {1.0f, 1.5f, 1.5f}},
        {"on centres", {10.5f, 40.5f, 10.5f}, {10.5f, 10.5f, 40.5f}, {2.0f, 1.0f, 3.0f}},
        {"tall and narrow", {33.0f, 34.1f, 33.5f}, {0.2f, 0.3f, 49.8f}, {1.0f, 1.0f, 2.0f}},
        {"inside one pixel", {5.2f, 5.9f, 5.4f}, {5.2f, 5.3f, 5.8f}, {1.0f, 1.0f, 1.0f}},
        {"beyond the target", {-40.0f, 120.0f, 35.0f}, {-10.0f, 20.0f, 90.0f}, {1.0f, 3.0f, 2.0f}},
    };
    for (const DrawCase& c : cases) {
        TargetSet target(W, H);
        const RecordedDraw r = draw_recorded(c, target, pass_over(target, false), false);
        const Recorder& recorder = r.recorder;
        const rules::ScreenVertex* s = r.s;
        rules::TriangleSetup t;
        // A failure here ends the whole test, because the checks below depend on `t`. The bounds
        // are inclusive, hence 69 and 49 for a 70 x 50 target.
        ASSERT_EQ(rules::setup_triangle(s[0], s[1], s[2], 1, {0, 0, static_cast<std::int32_t>(W) - 1,
                                                              static_cast<std::int32_t>(H) - 1}, t),
                  rules::TriangleStart::scan)
            << c.name;
        const rules::Vertex* v[3] = {&r.rv[0], &r.rv[1], &r.rv[2]};
        int covered = 0, mismatched = 0;
        for (std::uint32_t y = 0; y < H; ++y) {
            for (std::uint32_t x = 0; x < W; ++x) {
                const Seen& got = recorder.pixels[std::size_t{y} * W + x];
                rules::Weights w;
                // Within the set-up box (whose edges are rounded from the
                // vertices) and covered.
                const auto ix = static_cast<std::int32_t>(x), iy = static_cast<std::int32_t>(y);
                // The box is tested first, and `covered` runs only inside it. `w` is therefore
                // filled in whenever `in` is true, and it is not read otherwise.
                const bool in = ix >= t.box.left && ix <= t.box.right && iy >= t.box.top && iy <= t.box.bottom &&
                                rules::covered(t, static_cast<float>(x), static_cast<float>(y), w);
                covered += in ? 1 : 0;
                // Stays at its zero defaults for a pixel that is not covered, which demands that
                // the fragment function was never called there.
                Seen want;
                if (in) want = by_the_rules(t, v, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), w);
                // The counter moves only on a mismatch, and each case reports at most its first
                // three, so a broken scan does not flood the log.
                if (std::memcmp(&got, &want, sizeof got) != 0 && ++mismatched <= 3)
                    ADD_FAILURE() << c.name << ": pixel " << x << ", " << y << (in ? " covered" : " not covered")
                                  << ", fragment calls " << got.calls;
            }
        }
        // Without this, a case that covers nothing would pass by comparing empty pixels.
        EXPECT_GT(covered, 0) << c.name;
    }
}

struct SamplesCase {
    std::uint32_t samples;
    DrawCase draw;
};

// Checks two things separately: the stencil shows which samples were covered, and the recorder
// shows what the fragment function saw for the pixel as a whole.
TEST(TileMultisampleScan, EachSampleAndPixelGetsWhatThePerPixelRulesGive) {
    const std::uint32_t W = 70, H = 50;
    const std::vector<SamplesCase> cases = {
        {2, {"across tiles, in perspective", {2.3f, 68.9f, 30.1f}, {1.7f, 5.2f, 48.6f}, {1.0f, 2.0f, 4.0f}}},
        {4, {"across tiles, in perspective", {2.3f, 68.9f, 30.1f}, {1.7f, 5.2f, 48.6f}, {1.0f, 2.0f, 4.0f}}},
        {4, {"other winding", {2.3f, 30.1f, 68.9f}, {1.7f, 48.6f, 5.2f}, {1.0f, 4.0f, 2.0f}}},
        // Rows where some samples are covered and others never are.
        {4, {"sliver", {0.7f, 69.3f, 69.4f}, {0.6f, 47.4f, 48.1f}, {1.0f, 1.5f, 1.5f}}},
        {2, {"tall and narrow", {33.1f, 33.9f, 33.4f}, {0.2f, 0.3f, 49.8f}, {1.0f, 1.0f, 2.0f}}},
        {4, {"beyond the target", {-40.0f, 120.0f, 35.0f}, {-10.0f, 20.0f, 90.0f}, {1.0f, 3.0f, 2.0f}}},
    };
    for (const SamplesCase& sc : cases) {
        const DrawCase& c = sc.draw;
        const std::uint32_t n = sc.samples;
        // A new target for each case keeps one draw's stencil counts out of the next.
        TargetSet target(W, H, n);
        const RecordedDraw r = draw_recorded(c, target, pass_over(target), true);
        const Recorder& recorder = r.recorder;
        const rules::ScreenVertex* s = r.s;
        // Set up over a box far wider than the target, so that the box
        // itself decides nothing here.
        rules::TriangleSetup t;
        // Any result but `skipped` will do, since only the edges and weights of `t` are used below
        // and not its box.
        ASSERT_NE(rules::setup_triangle(s[0], s[1], s[2], 1, {-1000, -1000, 1000, 1000}, t),
                  rules::TriangleStart::skipped)
            << c.name;
        const tile::SamplePosition* positions = tile::sample_positions(n);
        const rules::Vertex* v[3] = {&r.rv[0], &r.rv[1], &r.rv[2]};
        int covered = 0, mismatched = 0;
        for (std::uint32_t y = 0; y < H; ++y) {
            for (std::uint32_t x = 0; x < W; ++x) {
                bool any = false;
                for (std::uint32_t k = 0; k < n; ++k) {
                    rules::Weights w;
                    // Sample positions are measured from the pixel's corner, while the triangle
                    // sits on whole-number centres. A sample at 0.25 in pixel 10 is therefore
                    // tested at 9.75.
                    const bool in = rules::covered(t, static_cast<float>(x) + (positions[k].x - 0.5f),
                                                   static_cast<float>(y) + (positions[k].y - 0.5f), w);
                    any = any || in;
                    covered += in ? 1 : 0;
                    // The stencil must hold exactly 1 for a covered sample, so one counted twice
                    // fails as well. The limit of three reports is shared with the pixel check
                    // below.
                    if (target.stencil_at(x, y, k) != (in ? 1 : 0) && ++mismatched <= 3)
                        ADD_FAILURE() << n << " samples, " << c.name << ": pixel " << x << ", " << y << " sample " << k
                                      << (in ? " covered" : " not covered");
                }
                const Seen& got = recorder.pixels[std::size_t{y} * W + x];
                Seen want;
                // One covered sample is enough for exactly one fragment call. Its inputs are taken
                // at the pixel's centre even when the centre lies outside the triangle, so the
                // weights come from `weights_at`, which is used here without a coverage test.
                if (any)
                    want = by_the_rules(t, v, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                                        rules::weights_at(t, static_cast<float>(x), static_cast<float>(y)));
                if (std::memcmp(&got, &want, sizeof got) != 0 && ++mismatched <= 3)
                    ADD_FAILURE() << n << " samples, " << c.name << ": pixel " << x << ", " << y
                                  << ", fragment calls " << got.calls;
            }
        }
        // Counts samples here, not pixels.
        EXPECT_GT(covered, 0) << c.name;
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

// Texture sampling and the fixed-function stage cascade of the software
// device, on tiny textures with known texels.
#include "d3d9/pc_soft_stages.h"
#include "soft_raster_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::test_soft_raster;
namespace soft = velora::platform::soft;
using soft::V4;

// Gives the raw bits of a float, for sampler words that hold one. A plain conversion to an integer
// would turn a bias of 0.5 into 0, where the copied bits are 0x3F000000. The copy through memcpy
// avoids the undefined behaviour of reading a float through an integer pointer.
std::uint32_t float_bits(float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// Compares within four units in the last place, so small rounding passes but a NaN fails, even
// against a NaN. The checks are non-fatal: one failure still reports the other components, and the
// name tells which table row it came from.
void expect_v4(const V4& got, const V4& want, const char* name) {
    EXPECT_FLOAT_EQ(got.x, want.x) << name;
    EXPECT_FLOAT_EQ(got.y, want.y) << name;
    EXPECT_FLOAT_EQ(got.z, want.z) << name;
    EXPECT_FLOAT_EQ(got.w, want.w) << name;
}

// ---- stage cascade ----

struct StageSet {
    // One write into the stage words: value goes to stages[stage][state], with both indices used
    // unchecked.
    std::uint32_t stage, state, value;
};

// A row of the cascade table. The rows initialise it by position, so a new member belongs at the
// end with a default value, or the existing rows shift their meaning.
struct StageCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    // Applied in order over the device's defaults, so a row lists just what it changes and an
    // empty list tests the defaults themselves.
    std::vector<StageSet> states;
    // Bit n marks stage n as having a texture. A mask of 2 therefore binds stage 1 alone, and
    // stage 0 must then act as if it had none.
    std::uint32_t bound_mask;
    V4 texel;  // what a bound stage's texture reads
    V4 diffuse, specular;
    bool specular_enable;
    // Packed with alpha in the top byte, then red, green and blue: 0xFFFF0000 is opaque red, and
    // 0x00FFFFFF is white with alpha 0.
    std::uint32_t factor;
    // May exceed 1: specular is added after the stages without a clamp, as in 0.9375 + 0.125 =
    // 1.0625.
    V4 expected;
    bool no_sampler = false;  // the stage textures given no sampling call
};

// Stands in for the textures of the stages. It answers every read with one texel and keeps the
// arguments of the latest call, so a test can check both the colour and how it was asked for.
struct FakeTextures {
    V4 texel;
    int calls = 0;
    // Starts at a number that no stage has, so that a fake never called cannot pass for one read
    // by stage 0.
    std::uint32_t last_stage = 99;
    V4 last_coordinate;
    float last_derivatives[4] = {};
};

// The context must point to a FakeTextures, since the cast from void* is unchecked. The
// derivatives arrive with both x steps first, then both y steps, and are stored in that order.
V4 fake_sample(void* context, std::uint32_t stage, const V4& coordinate, float dudx, float dvdx, float dudy,
               float dvdy) {
    auto& f = *static_cast<FakeTextures*>(context);
    ++f.calls;
    f.last_stage = stage;
    f.last_coordinate = coordinate;
    f.last_derivatives[0] = dudx;
    f.last_derivatives[1] = dvdx;
    f.last_derivatives[2] = dudy;
    f.last_derivatives[3] = dvdy;
    return f.texel;
}

// Reads the defaults from a fresh device instead of repeating them here. The result is returned by
// value, so it outlives the temporary device.
soft::StageWords default_stages() { return SoftDrawDevice(1, 1).stage_states(); }

class StageCascade : public ::testing::TestWithParam<StageCase> {};

TEST_P(StageCascade, Colour) {
    const StageCase& c = GetParam();
    // A new copy for each row, so that the states set by one case cannot reach the next.
    soft::StageWords stages = default_stages();
    for (const StageSet& s : c.states) stages[s.stage][s.state] = s.value;
    FakeTextures fake;
    fake.texel = c.texel;
    // Holds the address of the fake, which must stay alive during the call. The null function
    // leaves the stage marked as bound but with nothing to read it through.
    const soft::StageTextures textures{&fake, c.bound_mask, c.no_sampler ? nullptr : fake_sample};
    // The same zero coordinates serve for the pixel and its two neighbours. The fake's texel does
    // not depend on them.
    const V4 sets[8] = {};
    expect_v4(soft::fixed_function_stages(stages, c.factor, c.specular_enable, textures, c.diffuse, c.specular, sets,
                                          sets, sets),
              c.expected, c.name);
}

// These values are sums of a few powers of two, so the expected results are exact in a float. The
// alphas differ (0.5 and 1), which shows whose alpha a stage has used.
constexpr V4 kDiffuse{0.25f, 0.5f, 0.75f, 0.5f};
constexpr V4 kSpecular{0.125f, 0.25f, 0.125f, 1.0f};
constexpr V4 kNone{};

// Some rows worked out. The dot product is 4 * ((0.75 - 0.5) * (1 - 0.5) + 0 + 0) = 0.5, and it
// replaces the alpha of 1 as well. The signed add gives red 0.25 + 0.125 - 0.5 = -0.125, clamped
// to 0. The smooth add gives 0.25 + 0.125 - 0.25 * 0.125 = 0.34375. For the temporary result,
// stage 0 stores the red factor aside and leaves current as diffuse, so stage 1 adds the two: red
// 1.25 clamps to 1, while green and blue stay diffuse's.
INSTANTIATE_TEST_SUITE_P(
    Stages, StageCascade,
    ::testing::Values(
        StageCase{"disabled_stage_gives_diffuse", {{0, 1, 1}}, 1, {0.1f, 0.1f, 0.1f, 0.1f}, kDiffuse, kSpecular,
                  false, 0xFFFFFFFF, kDiffuse},
        StageCase{"specular_added_unclamped", {{0, 1, 1}}, 0, kNone, {0.25f, 0.5f, 0.9375f, 0.5f}, kSpecular, true,
                  0xFFFFFFFF, {0.375f, 0.75f, 1.0625f, 0.5f}},
        StageCase{"modulate_without_texture", {}, 0, kNone, kDiffuse, kSpecular, false, 0xFFFFFFFF, kDiffuse},
        StageCase{"modulate_with_texture", {}, 1, {0.5f, 0.5f, 0.5f, 0.5f}, kDiffuse, kSpecular, false, 0xFFFFFFFF,
                  {0.125f, 0.25f, 0.375f, 0.25f}},
        StageCase{"texture_of_another_stage_unused", {}, 2, {0.5f, 0.5f, 0.5f, 0.5f}, kDiffuse, kSpecular, false,
                  0xFFFFFFFF, kDiffuse},
        StageCase{"alpha_replicate_of_current", {{0, 1, 2}, {0, 2, 0x21}}, 0, kNone, {0.25f, 0.5f, 0.75f, 0.25f},
                  kSpecular, false, 0xFFFFFFFF, {0.25f, 0.25f, 0.25f, 0.25f}},
        StageCase{"complement_then_replicate", {{0, 1, 2}, {0, 2, 0x31}}, 0, kNone, {0.25f, 0.5f, 0.75f, 0.25f},
                  kSpecular, false, 0xFFFFFFFF, {0.75f, 0.75f, 0.75f, 0.25f}},
        StageCase{"dot_product_into_alpha", {{0, 1, 24}, {0, 2, 0}, {0, 3, 3}, {0, 4, 2}, {0, 5, 0}}, 0, kNone,
                  {0.75f, 0.5f, 0.5f, 1.0f}, kSpecular, false, 0xFFFFFFFF, {0.5f, 0.5f, 0.5f, 0.5f}},
        StageCase{"result_into_temp",
                  {{0, 1, 2}, {0, 2, 3}, {0, 28, 5}, {1, 1, 7}, {1, 2, 1}, {1, 3, 5}},
                  0, kNone, kDiffuse, kSpecular, false, 0xFFFF0000, {1.0f, 0.5f, 0.75f, 0.5f}},
        StageCase{"blend_by_texture_alpha", {{0, 1, 13}, {0, 2, 3}, {0, 3, 0}, {0, 4, 1}}, 1,
                  {0.0f, 0.0f, 0.0f, 0.25f}, kDiffuse, kSpecular, false, 0xFFFF0000,
                  {0.4375f, 0.375f, 0.5625f, 0.5f}},
        StageCase{"multiply_add", {{0, 1, 25}, {0, 26, 4}, {0, 2, 0}, {0, 3, 0}}, 0, kNone, kDiffuse, kSpecular,
                  false, 0xFFFFFFFF, {0.1875f, 0.5f, 0.6875f, 0.5f}},
        StageCase{"constant_colour_argument", {{0, 1, 2}, {0, 2, 6}, {0, 32, 0x80FF0000}}, 0, kNone, kDiffuse,
                  kSpecular, false, 0xFFFFFFFF, {1.0f, 0.0f, 0.0f, 0.5f}},
        StageCase{"unknown_operation_selects_argument_1", {{0, 1, 22}, {0, 2, 4}}, 0, kNone, kDiffuse, kSpecular,
                  false, 0xFFFFFFFF, {0.125f, 0.25f, 0.125f, 0.5f}},
        // Each operation on diffuse (argument 1) and specular (argument 2),
        // the alpha diffuse's unless the row says; results clamp to [0, 1].
        StageCase{"modulate_twice", {{0, 1, 5}, {0, 2, 0}, {0, 3, 4}, {0, 4, 2}, {0, 5, 0}}, 0, kNone, kDiffuse,
                  kSpecular, false, 0xFFFFFFFF, {0.0625f, 0.25f, 0.1875f, 0.5f}},
        StageCase{"modulate_four_times_clamps_at_one", {{0, 1, 6}, {0, 2, 0}, {0, 3, 3}, {0, 4, 2}, {0, 5, 0}}, 0,
                  kNone, kDiffuse, kSpecular, false, 0xFFFFFFFF, {1.0f, 1.0f, 1.0f, 0.5f}},
        StageCase{"add_signed_clamps_at_zero", {{0, 1, 8}, {0, 2, 0}, {0, 3, 4}, {0, 4, 2}, {0, 5, 0}}, 0, kNone,
                  kDiffuse, kSpecular, false, 0xFFFFFFFF, {0.0f, 0.25f, 0.375f, 0.5f}},
        StageCase{"add_signed_twice", {{0, 1, 9}, {0, 2, 0}, {0, 3, 4}, {0, 4, 2}, {0, 5, 0}}, 0, kNone, kDiffuse,
                  kSpecular, false, 0xFFFFFFFF, {0.0f, 0.5f, 0.75f, 0.5f}},
        StageCase{"subtract", {{0, 1, 10}, {0, 2, 0}, {0, 3, 4}, {0, 4, 2}, {0, 5, 0}}, 0, kNone, kDiffuse,
                  kSpecular, false, 0xFFFFFFFF, {0.125f, 0.25f, 0.625f, 0.5f}},
        StageCase{"add_smooth", {{0, 1, 11}, {0, 2, 0}, {0, 3, 4}, {0, 4, 2}, {0, 5, 0}}, 0, kNone, kDiffuse,
                  kSpecular, false, 0xFFFFFFFF, {0.34375f, 0.625f, 0.78125f, 0.5f}},
        StageCase{"blend_by_diffuse_alpha", {{0, 1, 12}, {0, 2, 0}, {0, 3, 4}, {0, 4, 2}, {0, 5, 0}}, 0, kNone,
                  kDiffuse, kSpecular, false, 0xFFFFFFFF, {0.1875f, 0.375f, 0.4375f, 0.5f}},
        StageCase{"blend_by_factor_alpha", {{0, 1, 14}, {0, 2, 0}, {0, 3, 4}, {0, 4, 2}, {0, 5, 0}}, 0, kNone,
                  kDiffuse, kSpecular, false, 0x00FFFFFF, {0.125f, 0.25f, 0.125f, 0.5f}},
        StageCase{"add_by_texture_alpha_premultiplied", {{0, 1, 15}, {0, 2, 0}, {0, 3, 4}, {0, 4, 2}, {0, 5, 0}}, 1,
                  {0.0f, 0.0f, 0.0f, 0.25f}, kDiffuse, kSpecular, false, 0xFFFFFFFF,
                  {0.34375f, 0.6875f, 0.84375f, 0.5f}},
        // Stage 0 leaves diffuse's colour with specular's alpha 1 as current.
        StageCase{"blend_by_current_alpha",
                  {{0, 1, 2}, {0, 2, 0}, {0, 4, 2}, {0, 5, 4}, {1, 1, 16}, {1, 2, 0}, {1, 3, 4}, {1, 4, 2}, {1, 5, 1}},
                  0, kNone, kDiffuse, kSpecular, false, 0xFFFFFFFF, {0.25f, 0.5f, 0.75f, 1.0f}},
        StageCase{"alpha_modulates_then_colour_adds",
                  {{0, 1, 18}, {0, 2, 0}, {0, 3, 4}, {0, 4, 18}, {0, 5, 0}, {0, 6, 4}}, 0, kNone, kDiffuse, kSpecular,
                  false, 0xFFFFFFFF, {0.3125f, 0.625f, 0.8125f, 1.0f}},
        StageCase{"colour_modulates_then_alpha_adds",
                  {{0, 1, 19}, {0, 2, 0}, {0, 3, 4}, {0, 4, 19}, {0, 5, 0}, {0, 6, 4}}, 0, kNone, kDiffuse, kSpecular,
                  false, 0xFFFFFFFF, {0.53125f, 0.625f, 0.59375f, 1.0f}},
        StageCase{"inverse_alpha_modulates_then_colour_adds", {{0, 1, 20}, {0, 2, 4}, {0, 3, 0}, {0, 4, 2}, {0, 5, 0}},
                  0, kNone, kDiffuse, kSpecular, false, 0xFFFFFFFF, {0.125f, 0.25f, 0.125f, 0.5f}},
        StageCase{"inverse_colour_modulates_then_alpha_adds",
                  {{0, 1, 21}, {0, 2, 0}, {0, 3, 4}, {0, 4, 21}, {0, 5, 0}, {0, 6, 4}}, 0, kNone, kDiffuse, kSpecular,
                  false, 0xFFFFFFFF, {0.59375f, 0.625f, 0.53125f, 1.0f}},
        StageCase{"interpolate_by_argument_0",
                  {{0, 1, 26}, {0, 26, 4}, {0, 2, 0}, {0, 3, 3}, {0, 4, 2}, {0, 5, 0}}, 0, kNone, kDiffuse, kSpecular,
                  false, 0xFFFFFFFF, {0.90625f, 0.875f, 0.96875f, 0.5f}},
        // A bound stage with nothing to sample through reads white, as an
        // unbound one does.
        StageCase{"bound_texture_without_a_sampler_reads_white", {}, 1, {0.5f, 0.5f, 0.5f, 0.5f}, kDiffuse, kSpecular,
                  false, 0xFFFFFFFF, kDiffuse, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks what a stage asks of its texture: one read, at the coordinate set it selects, with
// derivatives taken from the neighbouring pixels.
TEST(Stages, TextureReadOnceAtItsCoordinateSet) {
    soft::StageWords stages = default_stages();
    // 0x12 & 7 is 2. The higher bit is set to show that it does not disturb the choice of set.
    stages[0][11] = 0x12;  // set 2 (low three bits)
    FakeTextures fake;
    fake.texel = {0.5f, 0.5f, 0.5f, 0.5f};
    const soft::StageTextures textures{&fake, 1, fake_sample};
    // Coordinates at the pixel, at the one to its right and at the one below. Every set but 2
    // stays zero, so a read from a wrong set shows up in the checks.
    V4 at[8] = {}, right[8] = {}, below[8] = {};
    at[2] = {0.5f, 0.25f, 0, 1};
    right[2] = {0.625f, 0.25f, 0, 1};
    below[2] = {0.5f, 0.5f, 0, 1};
    soft::fixed_function_stages(stages, 0xFFFFFFFF, false, textures, kDiffuse, kSpecular, at, right, below);
    EXPECT_EQ(fake.calls, 1);  // colour and alpha both read it
    EXPECT_EQ(fake.last_stage, 0u);
    EXPECT_EQ(fake.last_coordinate.x, 0.5f);
    EXPECT_EQ(fake.last_coordinate.y, 0.25f);
    // Differences to the neighbours: u grows by 0.625 - 0.5 = 0.125 to the right, and v by 0.5 -
    // 0.25 = 0.25 downwards. All are exact in a float, hence the strict comparison.
    EXPECT_EQ(fake.last_derivatives[0], 0.125f);
    EXPECT_EQ(fake.last_derivatives[1], 0.0f);
    EXPECT_EQ(fake.last_derivatives[2], 0.0f);
    EXPECT_EQ(fake.last_derivatives[3], 0.25f);
}

// ---- sampling ----

// Faces x levels of RGBA bytes.
struct PlainTexture {
    struct Level {
        std::uint32_t width, height;
        std::vector<std::uint8_t> rgba;
        // When set, the level keeps its size but hands out no texels.
        bool held = false;
    };
    // Indexed by face, then by level, with level 0 the largest.
    std::vector<std::vector<Level>> faces;

    // Static, so that it can serve as the view's plain callback, with the texture passed as
    // context. The texel pointer is borrowed from the vector and is valid until that vector
    // changes. Face and level must lie below the counts given in the view.
    static soft::TexelLevel level_of(const void* context, std::uint32_t face, std::uint32_t level) {
        const auto& t = *static_cast<const PlainTexture*>(context);
        const Level& l = t.faces[face][level];
        return {l.held ? nullptr : l.rgba.data(), l.width, l.height};
    }
    // Needs at least one face, and takes the level count of face 0 for all of them. The view
    // points back to this object, so the texture must outlive it and must not be a temporary.
    soft::TextureView view(bool cube = false) const {
        return {cube, static_cast<std::uint32_t>(faces.size()), static_cast<std::uint32_t>(faces[0].size()), this,
                level_of};
    }
};

PlainTexture::Level solid(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    PlainTexture::Level l{w, h, {}};
    for (std::uint32_t i = 0; i < w * h; ++i) l.rgba.insert(l.rgba.end(), {r, g, b, 255});
    return l;
}

// Four columns of red 0, 40, 80 and 200 in one row.
soft::TexelLevel ramp_row() {
    // Static because the returned level carries just a pointer to these bytes.
    static const std::uint8_t texels[] = {0, 0, 0, 255, 40, 0, 0, 255, 80, 0, 0, 255, 200, 0, 0, 255};
    return {texels, 4, 1};
}

// Builds sampler words with v clamped. Words not set here stay zero, which means no mip filter, no
// bias and level 0 as the top level.
soft::SamplerWords sampler(std::uint32_t address_u, std::uint32_t filter) {
    soft::SamplerWords s{};
    s[1] = address_u;
    s[2] = 3;
    s[4] = 0xFF00FF00;  // border: green, opaque
    // Both filter words get the same value, so the outcome does not depend on whether the texture
    // counts as magnified or minified.
    s[5] = s[6] = filter;
    return s;
}

struct LevelCase {
    const char* name;
    std::uint32_t address_u, filter;
    float u;
    float red;  // expected, 0..255
    // When true, the whole border colour is expected and red is ignored.
    bool border;
};

class LevelSampling : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelSampling, Red) {
    const LevelCase& c = GetParam();
    // With one row, v = 0.5 falls on the row's centre, so linear filtering blends along u alone.
    const V4 got = soft::sample_level(ramp_row(), c.u, 0.5f, c.filter, sampler(c.address_u, c.filter));
    if (c.border) {
        expect_v4(got, {0, 1, 0, 1}, c.name);
    } else {
        EXPECT_FLOAT_EQ(got.x * 255.0f, c.red) << c.name;
        EXPECT_EQ(got.w, 1.0f) << c.name;
    }
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Point sampling takes column floor(u * 4): 1.3 wraps to 0.3, column 1, red 40, but mirrors to
// 0.7, column 2, red 80. Linear filtering works from u * 4 - 0.5: u = 0.5 gives 1.5, halfway
// between 40 and 80, so 60. At u = 0 it gives -0.5, which wraps to the mean of 200 and 0, so 100.
INSTANTIATE_TEST_SUITE_P(
    Sampling, LevelSampling,
    ::testing::Values(
        // Linear at u = 0 sits between the last and the first column when
        // wrapping, on the first column when clamping.
        LevelCase{"wrap_linear_at_zero", 1, 2, 0.0f, 100.0f, false},
        LevelCase{"clamp_linear_at_zero", 3, 2, 0.0f, 0.0f, false},
        LevelCase{"clamp_linear_middle", 3, 2, 0.5f, 60.0f, false},
        LevelCase{"wrap_point_past_one", 1, 1, 1.3f, 40.0f, false},
        LevelCase{"mirror_point", 2, 1, 1.3f, 80.0f, false},
        LevelCase{"mirror_once_point", 5, 1, -0.3f, 40.0f, false},
        LevelCase{"border_outside", 4, 1, -0.01f, 0.0f, true},
        LevelCase{"border_inside", 4, 1, 0.6f, 80.0f, false},
        // Coordinates that would overflow a texel index.
        LevelCase{"nan_wraps_to_first", 1, 1, kNaN, 0.0f, false},
        LevelCase{"huge_wraps_to_first", 1, 2, 1e30f, 100.0f, false},
        LevelCase{"infinite_wraps_to_first", 1, 1, kInf, 0.0f, false},
        LevelCase{"huge_clamps_to_last", 3, 1, 1e30f, 200.0f, false},
        LevelCase{"minus_infinite_clamps_to_first", 3, 2, -kInf, 0.0f, false},
        LevelCase{"nan_mirror", 2, 1, kNaN, 0.0f, false},
        LevelCase{"nan_border_reads_first", 4, 1, kNaN, 0.0f, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A 4 x 4 texture of three levels: red, green, blue.
PlainTexture three_levels() {
    // Each level is one solid colour, so the colour that comes back tells which level was read, or
    // in what proportion two were blended.
    PlainTexture t;
    t.faces.push_back({solid(4, 4, 255, 0, 0), solid(2, 2, 0, 255, 0), solid(1, 1, 0, 0, 255)});
    return t;
}

struct LodCase {
    const char* name;
    float derivative;  // du/dx = dv/dy
    float bias;
    // The most detailed level allowed, not the last one: with 2, even a magnified texture reads
    // level 2.
    std::uint32_t mip, max_level;
    V4 expected;
};

class LevelOfDetail : public ::testing::TestWithParam<LodCase> {};

TEST_P(LevelOfDetail, Level) {
    const LodCase& c = GetParam();
    const PlainTexture t = three_levels();
    soft::SamplerWords s = sampler(3, 2);
    s[2] = 3;
    s[7] = c.mip;
    // The bias is a float kept in an integer word, so its bits are stored and not its rounded
    // value.
    s[8] = float_bits(c.bias);
    s[9] = c.max_level;
    // Equal steps of u along x and v along y, with no cross terms, make a square footprint on the
    // square texture.
    expect_v4(soft::sample_texture(t.view(), s, {0.5f, 0.5f, 0, 1}, c.derivative, 0, 0, c.derivative), c.expected,
              c.name);
}

constexpr V4 kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

// The level is log2(derivative * 4) plus the bias. A derivative of 0.5 covers two texels, so level
// 1, green. One of 0.25 covers one texel, level 0, and a bias of 0.5 then rounds to level 1 or,
// with linear mip filtering, gives half red and half green. 64 covers 256 texels, level 8, which
// is held to the last level, 2. Zero derivatives read the top level allowed, and NaN ones read
// level 0.
INSTANTIATE_TEST_SUITE_P(
    Sampling, LevelOfDetail,
    ::testing::Values(
        // A quarter texel a pixel: magnified, the top level allowed.
        LodCase{"magnified_top_level_0", 1.0f / 16, 0, 2, 0, kRed},
        LodCase{"magnified_top_level_2", 1.0f / 16, 0, 2, 2, kBlue},
        LodCase{"two_texels_nearest", 0.5f, 0, 1, 0, kGreen},
        LodCase{"bias_half_nearest_rounds_up", 0.25f, 0.5f, 1, 0, kGreen},
        LodCase{"bias_half_linear_blends", 0.25f, 0.5f, 2, 0, {0.5f, 0.5f, 0, 1}},
        LodCase{"no_mip_filter_top_level", 0.5f, 0, 0, 0, kRed},
        LodCase{"beyond_last_level", 64.0f, 0, 2, 0, kBlue},
        LodCase{"zero_derivatives", 0.0f, 0, 2, 1, kGreen},
        LodCase{"nan_derivatives", kNaN, 0, 2, 0, kRed}),
    [](const auto& info) { return std::string(info.param.name); });

// The axis of largest magnitude picks the face and its sign picks the side, in the order +x, -x,
// +y, -y, +z, -z. Ties go to x before y and to y before z: (1, 1, 1) reads face 0 and (0, 1, 1)
// reads face 2. The directions need not have unit length.
TEST(Sampling, CubeFaces) {
    PlainTexture t;
    const std::uint8_t colours[6][3] = {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}, {50, 0, 0}, {60, 0, 0}};
    // One texel a face, so the result depends on the chosen face and not on the position within
    // it.
    for (const auto& c : colours) t.faces.push_back({solid(1, 1, c[0], c[1], c[2])});
    struct Case {
        V4 direction;
        float red;  // 0..255, or -1 for (0, 0, 0, 1)
    };
    const Case cases[] = {{{1, 0.5f, 0.5f, 0}, 10}, {{-1, 0, 0, 0}, 20}, {{0, 2, 1, 0}, 30}, {{0, -2, 1, 0}, 40},
                          {{0.5f, 0, 1, 0}, 50},   {{0, 0, -3, 0}, 60},  {{1, 1, 1, 0}, 10},  {{0, 1, 1, 0}, 30},
                          {{0, 0, 0, 0}, -1}};
    const soft::SamplerWords s = sampler(3, 1);
    for (const Case& c : cases) {
        // The derivatives are large on purpose: with a single level they must not lead past the
        // end of the chain.
        const V4 got = soft::sample_texture(t.view(true), s, c.direction, 5, 5, 5, 5);
        if (c.red < 0) {
            expect_v4(got, {0, 0, 0, 1}, "zero direction");
        } else {
            EXPECT_FLOAT_EQ(got.x * 255.0f, c.red) << c.direction.x << " " << c.direction.y << " " << c.direction.z;
        }
    }
}

// Zero derivatives select level 0, the held one. The result must be opaque black, and not the
// green of the next level, which could still be read.
TEST(Sampling, HeldLevelReadsAsNoTexture) {
    PlainTexture t = three_levels();
    t.faces[0][0].held = true;
    soft::SamplerWords s = sampler(3, 2);
    expect_v4(soft::sample_texture(t.view(), s, {0.5f, 0.5f, 0, 1}, 0, 0, 0, 0), {0, 0, 0, 1}, "held");
}

// Follows a texture through the device itself: filled through its surface, bound to a sampler,
// then lent out as render target and given back.
TEST(Sampling, DeviceSamplers) {
    SoftDrawDevice d(4, 4);
    const std::uint32_t tex = d.create_texture(2, 2, 1, 0, 21, 0);
    ASSERT_NE(tex, 0u);
    const std::uint32_t surface = d.get_surface_level(tex, 0);
    std::uint32_t pitch = 0;
    auto* bytes = static_cast<std::uint8_t*>(d.lock_rect(surface, pitch));
    ASSERT_NE(bytes, nullptr);
    // All four texels get the same colour, so the device's default addressing and filtering cannot
    // affect the result.
    for (int i = 0; i < 4; ++i) {
        bytes[i * 4 + 0] = 0x40;  // blue
        bytes[i * 4 + 1] = 0x80;  // green
        bytes[i * 4 + 2] = 0xFF;  // red
        bytes[i * 4 + 3] = 0xFF;
    }
    d.unlock_rect(surface);
    d.set_texture(3, tex);
    const V4 c{0.5f, 0.5f, 0, 1};
    // An index past the last sampler, 15, gives zero in alpha too, unlike a valid sampler with
    // nothing bound, which gives opaque black.
    expect_v4(d.sample(16, c, 0, 0, 0, 0), {0, 0, 0, 0}, "sampler 16");
    expect_v4(d.sample(2, c, 0, 0, 0, 0), {0, 0, 0, 1}, "unbound");
    // Bytes stored as blue, green, red come back as red, green, blue: 0xFF is 1, 0x80 is 128 / 255
    // and 0x40 is 64 / 255.
    expect_v4(d.sample(3, c, 0, 0, 0, 0), {1, 128 / 255.0f, 64 / 255.0f, 1}, "bound");
    // An object of another kind bound to a stage samples as no texture.
    d.set_texture(4, surface);
    expect_v4(d.sample(4, c, 0, 0, 0, 0), {0, 0, 0, 1}, "a surface bound");
    // While the level is the colour target the device holds its pixels.
    d.set_render_target(0, surface);
    expect_v4(d.sample(3, c, 0, 0, 0, 0), {0, 0, 0, 1}, "bound as target");
    // Makes the device's own colour buffer the target again, which releases the level. The texture
    // was never unbound from sampler 3, so the next read must find the same pixels there without a
    // new set_texture.
    d.set_render_target(0, PcSoftD3D9Device::kOwnColour);
    expect_v4(d.sample(3, c, 0, 0, 0, 0), {1, 128 / 255.0f, 64 / 255.0f, 1}, "given back");
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

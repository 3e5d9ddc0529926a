// Samplers as fragment functions see them: address modes, border colours,
// filters, mip filters, the minimum-LOD clamp, explicit levels, cube faces
// and the rule for the level being drawn into, on tiny textures whose
// texels name their column, row and level.
#include "metal/metal_api.h"
#include "metal/sampling_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace velora::metal;

// 4 x 4 with three levels: texel (x, y) of level l is (60 x, 60 y, 100 l, 255).
std::shared_ptr<Texture> named_texels(Device& device) {
    // The pixel format stays at the descriptor's default, and the upload below counts four bytes a
    // texel. The products fit in a byte: the largest are 60 * 3 = 180 and 100 * 2 = 200.
    TextureDescriptor d;
    d.width = d.height = 4;
    d.mipmap_level_count = 3;
    auto t = device.new_texture(d);
    for (std::uint32_t level = 0; level < 3; ++level) {
        // The side comes from the texture itself, so the upload has the size it allocated: 4, 2
        // and 1 for the three levels.
        const std::uint32_t s = t->level_width(level);
        std::vector<std::uint8_t> bytes;
        for (std::uint32_t y = 0; y < s; ++y)
            for (std::uint32_t x = 0; x < s; ++x)
                bytes.insert(bytes.end(), {static_cast<std::uint8_t>(60 * x), static_cast<std::uint8_t>(60 * y),
                                           static_cast<std::uint8_t>(100 * level), 255});
        // Rows are tightly packed, s * 4 bytes each. A failed upload is recorded and the function
        // goes on; an ASSERT could not be used here, because it needs a function returning void.
        EXPECT_TRUE(t->replace_region({{0, 0}, {s, s}}, level, 0, bytes.data(), s * 4));
    }
    return t;
}

// The colour expected for one texel of named_texels, on the 0 to 1 scale that sampling returns.
// texel(3, 1, 0) is (180/255, 60/255, 0, 1). The factors 60 and 100 have to change together with
// those in named_texels.
float4 texel(int x, int y, int level) { return {60 * x / 255.0f, 60 * y / 255.0f, 100 * level / 255.0f, 1.0f}; }

// The tolerance of 1e-6 leaves room for float rounding in a blend, yet is far below one byte step
// (1/255, about 0.004), so a neighbouring texel or level cannot pass. All four components are
// checked, so one failure does not hide the others.
void expect_near(const float4& got, const float4& want, const std::string& name) {
    EXPECT_NEAR(got.x, want.x, 1e-6) << name;
    EXPECT_NEAR(got.y, want.y, 1e-6) << name;
    EXPECT_NEAR(got.z, want.z, 1e-6) << name;
    EXPECT_NEAR(got.w, want.w, 1e-6) << name;
}

// One row of the table below: a sampler, the arguments of a single sample call, and the colour it
// has to return.
struct Sampled {
    // Serves as the test's name as well, so it has to be unique among the rows and made of
    // letters, digits and underscores only.
    const char* name;
    SamplerDescriptor sampler;
    float4 coordinate;
    // Change of the coordinate per pixel, in texture widths and not in texels: 0.5 on the 4 texel
    // wide level 0 is 2 texels a pixel, which is LOD 1.
    float2 ddx, ddy;
    float bias;
    float4 want;
};

// Sets one mode on all three axes and leaves the filters at their defaults. The address rows
// expect the colour of a single texel, so they depend on those defaults not blending.
SamplerDescriptor addressed(SamplerAddressMode mode, SamplerBorderColor border = SamplerBorderColor::TransparentBlack) {
    SamplerDescriptor d;
    d.s_address_mode = d.t_address_mode = d.r_address_mode = mode;
    d.border_color = border;
    return d;
}

// Min and mag share one filter, so a row's result does not depend on whether its gradients count
// as minification or magnification.
SamplerDescriptor filtered(SamplerMinMagFilter filter, SamplerMipFilter mip, float lod_min_clamp = 0,
                           std::uint32_t anisotropy = 1) {
    SamplerDescriptor d;
    d.min_filter = d.mag_filter = filter;
    d.mip_filter = mip;
    d.lod_min_clamp = lod_min_clamp;
    d.max_anisotropy = anisotropy;
    return d;
}

// Starts from edge clamping on all axes and then replaces t alone. The border colour is white,
// which no texel of named_texels is, so a border read cannot be mistaken for an edge texel.
SamplerDescriptor vertical_border() {
    SamplerDescriptor d = addressed(SamplerAddressMode::ClampToEdge, SamplerBorderColor::OpaqueWhite);
    d.t_address_mode = SamplerAddressMode::ClampToBorderColor;
    return d;
}

// gtest finds this by argument-dependent lookup and prints the row's name in messages; without it
// the struct would be shown as raw bytes.
void PrintTo(const Sampled& c, std::ostream* os) { *os << c.name; }

// Fixture of the table-driven test only. The plain TEST cases further down share the name Sampling
// but do not use it; the instantiation's prefix makes this suite Samplers/Sampling, which keeps
// the two apart.
class Sampling : public ::testing::TestWithParam<Sampled> {};

TEST_P(Sampling, Texel) {
    const Sampled& c = GetParam();
    Device device(1);
    const auto texture = named_texels(device);
    Error e;
    const auto sampler = device.new_sampler_state(c.sampler, &e);
    // Stops the test here if the device refuses the descriptor, and shows its reason, before the
    // sampler is bound.
    ASSERT_NE(sampler, nullptr) << e.description;
    FragmentResources resources;
    // Texture and sampler go into different, non-zero slots, so a lookup that mixed up the two
    // indices or ignored them would not find them. The resources hold raw pointers; the shared
    // pointers above keep both objects alive through the call.
    resources.textures[3] = texture.get();
    resources.samplers[5] = sampler.get();
    FragmentIn in;
    in.resources = &resources;
    expect_near(in.sample(3, 5, c.coordinate, c.ddx, c.ddy, c.bias), c.want, c.name);
}

using A = SamplerAddressMode;
using B = SamplerBorderColor;
using F = SamplerMinMagFilter;
using M = SamplerMipFilter;

// Nearest picks floor(u * size). Repeat takes -0.125 to 0.875, and 0.875 * 4 = 3.5 is column 3;
// MirrorRepeat takes 1.125 to the same place. Linear measures from texel centres: 0.25 * 4 - 0.5 =
// 0.5, half of 0 and 60, hence 30. A gradient of 0.7071 spans 2.83 texels, LOD 1.5, so blue is
// midway between 100 and 200. The clamp of 1.9 counts as 1: column 1, row 0 of level 1 with blue
// 100, where a kept fraction would give 190.
INSTANTIATE_TEST_SUITE_P(
    Samplers, Sampling,
    ::testing::Values(
        // Address modes, nearest, level 0.
        Sampled{"RepeatWraps", addressed(A::Repeat), {1.125f, 0.375f, 0, 0}, {}, {}, 0, texel(0, 1, 0)},
        Sampled{"RepeatBelowZero", addressed(A::Repeat), {-0.125f, 0.375f, 0, 0}, {}, {}, 0, texel(3, 1, 0)},
        Sampled{"MirrorRepeatTurnsBack", addressed(A::MirrorRepeat), {1.125f, 0.375f, 0, 0}, {}, {}, 0,
                texel(3, 1, 0)},
        Sampled{"ClampToEdgeHigh", addressed(A::ClampToEdge), {1.5f, 0.375f, 0, 0}, {}, {}, 0, texel(3, 1, 0)},
        Sampled{"ClampToEdgeLow", addressed(A::ClampToEdge), {-0.5f, 2.0f, 0, 0}, {}, {}, 0, texel(0, 3, 0)},
        Sampled{"MirrorClampOnce", addressed(A::MirrorClampToEdge), {-0.375f, 0.375f, 0, 0}, {}, {}, 0,
                texel(1, 1, 0)},
        Sampled{"MirrorClampFar", addressed(A::MirrorClampToEdge), {-1.5f, 0.375f, 0, 0}, {}, {}, 0,
                texel(3, 1, 0)},
        Sampled{"NaNCoordinate", addressed(A::Repeat), {std::nanf(""), 0.375f, 0, 0}, {}, {}, 0, texel(0, 1, 0)},
        // Border colours outside, the texture inside.
        Sampled{"BorderTransparentBlack", addressed(A::ClampToBorderColor, B::TransparentBlack),
                {1.25f, 0.5f, 0, 0}, {}, {}, 0, {0, 0, 0, 0}},
        Sampled{"BorderOpaqueBlack", addressed(A::ClampToBorderColor, B::OpaqueBlack), {0.5f, -0.25f, 0, 0}, {},
                {}, 0, {0, 0, 0, 1}},
        Sampled{"BorderOpaqueWhite", addressed(A::ClampToBorderColor, B::OpaqueWhite), {1.25f, 0.5f, 0, 0}, {},
                {}, 0, {1, 1, 1, 1}},
        Sampled{"BorderInside", addressed(A::ClampToBorderColor, B::OpaqueWhite), {0.375f, 0.625f, 0, 0}, {},
                {}, 0, texel(1, 2, 0)},
        Sampled{"ClampToZeroOutside", addressed(A::ClampToZero), {0.5f, 1.5f, 0, 0}, {}, {}, 0, {0, 0, 0, 0}},
        Sampled{"ClampToZeroInside", addressed(A::ClampToZero), {0.375f, 0.125f, 0, 0}, {}, {}, 0,
                texel(1, 0, 0)},
        // Filters: at u = 0.25 the point lies on the border of columns 0 and 1.
        Sampled{"NearestTakesTheTexelRight", filtered(F::Nearest, M::NotMipmapped), {0.25f, 0.125f, 0, 0}, {}, {},
                0, texel(1, 0, 0)},
        Sampled{"LinearBlendsHalfway", filtered(F::Linear, M::NotMipmapped), {0.25f, 0.125f, 0, 0}, {}, {}, 0,
                {30 / 255.0f, 0, 0, 1}},
        Sampled{"AnisotropyIsLinear", filtered(F::Linear, M::NotMipmapped, 0, 16), {0.25f, 0.125f, 0, 0}, {}, {},
                0, {30 / 255.0f, 0, 0, 1}},
        // Mip selection: a gradient of one texture width a pixel gives LOD 2.
        Sampled{"NotMipmappedReadsLevelZero", filtered(F::Nearest, M::NotMipmapped, 2), {0.375f, 0.375f, 0, 0},
                {1, 0}, {}, 0, texel(1, 1, 0)},
        Sampled{"NearestMipAtLodTwo", filtered(F::Nearest, M::Nearest), {0.375f, 0.375f, 0, 0}, {1, 0}, {}, 0,
                texel(0, 0, 2)},
        Sampled{"LinearMipAtLodOne", filtered(F::Nearest, M::Linear), {0.375f, 0.375f, 0, 0}, {0, 0}, {0, 0.5f},
                0, texel(0, 0, 1)},
        Sampled{"LinearMipHalfway", filtered(F::Nearest, M::Linear), {0.375f, 0.375f, 0, 0},
                {0.70710677f, 0}, {}, 0, {0, 0, 150 / 255.0f, 1}},
        Sampled{"BiasRaisesTheLod", filtered(F::Nearest, M::Nearest), {0.375f, 0.375f, 0, 0}, {0.25f, 0}, {}, 2,
                texel(0, 0, 2)},
        Sampled{"NegativeBiasLowersIt", filtered(F::Nearest, M::Nearest), {0.375f, 0.375f, 0, 0}, {1, 0}, {}, -2,
                texel(1, 1, 0)},
        // The minimum-LOD clamp, in whole levels, also under magnification.
        Sampled{"ClampUnderMagnification", filtered(F::Nearest, M::Nearest, 1), {0.375f, 0.375f, 0, 0}, {}, {}, 0,
                texel(0, 0, 1)},
        Sampled{"ClampDropsTheFraction", filtered(F::Nearest, M::Linear, 1.9f), {0.75f, 0.25f, 0, 0}, {0.25f, 0},
                {}, 0, texel(1, 0, 1)},
        Sampled{"ClampBeyondTheChain", filtered(F::Nearest, M::Nearest, 7), {0.375f, 0.375f, 0, 0}, {}, {}, 0,
                texel(0, 0, 2)},
        Sampled{"NegativeClampIsZero", filtered(F::Nearest, M::Nearest, -3), {0.375f, 0.375f, 0, 0}, {}, {}, 0,
                texel(1, 1, 0)},
        Sampled{"AHugeClampReadsTheLastLevel", filtered(F::Nearest, M::Nearest, 1e10f), {0.375f, 0.375f, 0, 0}, {},
                {}, 0, texel(0, 0, 2)},
        // A border on one axis alone: the other axis clamps to its edge.
        Sampled{"BorderOnTheVerticalAxisOnly", vertical_border(), {1.5f, 1.25f, 0, 0}, {}, {}, 0, {1, 1, 1, 1}},
        Sampled{"EdgeOnTheHorizontalAxisBesideABorder", vertical_border(), {1.5f, 0.375f, 0, 0}, {}, {}, 0,
                texel(3, 1, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

// Levels passed directly, without gradients. A nearest mip filter rounds the number to a level, a
// linear one blends the two around it, and a sampler without mipmapping stays on level 0 whatever
// is asked.
TEST(Sampling, ExplicitLevels) {
    Device device(1);
    const auto texture = named_texels(device);
    struct Case {
        SamplerMipFilter mip;
        float lod;
        float4 want;
    };
    // The coordinate (0.625, 0.375) falls on a different texel in each level: 2.5 and 1.5 give
    // texel (2, 1) of level 0, 1.25 and 0.75 give (1, 0) of level 1, and level 2 has only (0, 0).
    // LOD 0.4 rounds to 0, 1.6 to 2, and 40 is held at the last level.
    const Case cases[] = {
        {M::Nearest, 1.0f, texel(1, 0, 1)},     {M::Nearest, 0.4f, texel(2, 1, 0)},
        {M::Nearest, 1.6f, texel(0, 0, 2)},     {M::Linear, 0.0f, texel(2, 1, 0)},
        {M::Linear, 1.5f, {0, 0, 150 / 255.0f, 1}}, {M::NotMipmapped, 2.0f, texel(2, 1, 0)},
        {M::Nearest, 40.0f, texel(0, 0, 2)},
    };
    for (const Case& c : cases) {
        const auto sampler = device.new_sampler_state(filtered(F::Nearest, c.mip));
        FragmentResources resources;
        resources.textures[0] = texture.get();
        resources.samplers[0] = sampler.get();
        FragmentIn in;
        in.resources = &resources;
        const float4 got = in.sample_level(0, 0, {0.625f, 0.375f, 0, 0}, c.lod);
        // Level 1 is read at column 1 and level 2 at column 0, so red blends to 30/255 while the
        // row lists 0; blue alone is compared. The exact float comparison is sound because both
        // sides are the same constant expression.
        if (c.want.z == 150 / 255.0f) {
            // Linear between levels 1 (column 1) and 2.
            EXPECT_NEAR(got.z, 150 / 255.0f, 1e-6) << c.lod;
        } else {
            expect_near(got, c.want, "lod " + std::to_string(c.lod));
        }
    }
}

// A read gives opaque black when texture, level and slice all match the target being drawn. Each
// later check changes one of these, the level or the slice, and expects the ordinary texel again.
TEST(Sampling, TheLevelBeingDrawnReadsOpaqueBlack) {
    Device device(1);
    const auto texture = named_texels(device);
    const auto sampler = device.new_sampler_state(filtered(F::Nearest, M::Nearest));
    FragmentResources resources;
    resources.textures[0] = texture.get();
    resources.samplers[0] = sampler.get();
    // The same texture is bound for reading and named as the target, which is what makes the rule
    // apply.
    resources.target = texture.get();
    resources.target_level = 1;
    resources.target_slice = 0;
    FragmentIn in;
    in.resources = &resources;
    expect_near(in.sample_level(0, 0, {0.375f, 0.375f, 0, 0}, 1), {0, 0, 0, 1}, "drawn level");
    expect_near(in.sample_level(0, 0, {0.375f, 0.375f, 0, 0}, 0), texel(1, 1, 0), "other level");
    // The fragment input points at these resources and holds no copy of them, so the change
    // reaches the next call without binding again.
    resources.target_slice = 1;  // another slice of the same level
    expect_near(in.sample_level(0, 0, {0.375f, 0.375f, 0, 0}, 1), texel(0, 0, 1), "other slice");
}

// Two results are kept apart: a bound texture that cannot be read as colour gives opaque black,
// while an empty or out-of-range slot gives zero in all four components, alpha included.
TEST(Sampling, WhatReadsNoTexels) {
    Device device(1);
    TextureDescriptor depth;
    // A combined depth and stencil format; both calls that read it through a valid sampler expect
    // alpha 1.
    depth.pixel_format = PixelFormat::Depth32Float_Stencil8;
    const auto depth_texture = device.new_texture(depth);
    TextureDescriptor msaa;
    msaa.texture_type = TextureType::Type2DMultisample;
    msaa.sample_count = 4;
    const auto msaa_texture = device.new_texture(msaa);
    const auto sampler = device.new_sampler_state(SamplerDescriptor{});
    FragmentResources resources;
    resources.textures[0] = depth_texture.get();
    resources.textures[1] = msaa_texture.get();
    resources.samplers[0] = sampler.get();
    FragmentIn in;
    in.resources = &resources;
    const float4 c{0.5f, 0.5f, 0, 0};
    expect_near(in.sample(0, 0, c, {}, {}, 0), {0, 0, 0, 1}, "depth texture");
    expect_near(in.sample(1, 0, c, {}, {}, 0), {0, 0, 0, 1}, "multisample texture");
    expect_near(in.sample(2, 0, c, {}, {}, 0), {0, 0, 0, 0}, "no texture bound");
    // Texture 0 is the depth texture, which alone would give alpha 1. The expected alpha of 0
    // shows that the missing sampler decides the result.
    expect_near(in.sample(0, 1, c, {}, {}, 0), {0, 0, 0, 0}, "no sampler bound");
    expect_near(in.sample(12, 0, c, {}, {}, 0), {0, 0, 0, 0}, "texture index beyond 11");
    expect_near(in.sample_level(0, 6, c, 0), {0, 0, 0, 0}, "sampler index beyond 5");
    // The same at an explicit level and with derivatives.
    expect_near(in.sample(0, 6, c, {}, {}, 0), {0, 0, 0, 0}, "sampler index beyond 5, derivatives");
    expect_near(in.sample_level(12, 0, c, 0), {0, 0, 0, 0}, "texture index beyond 11, a level");
    expect_near(in.sample_level(2, 0, c, 0), {0, 0, 0, 0}, "no texture bound, a level");
    expect_near(in.sample_level(0, 1, c, 0), {0, 0, 0, 0}, "no sampler bound, a level");
    expect_near(in.sample_level(0, 0, c, 0), {0, 0, 0, 1}, "depth texture, a level");
    // No resources are set on this input, and both ways of sampling have to cope with that and
    // return zero.
    FragmentIn without;
    expect_near(without.sample(0, 0, c, {}, {}, 0), {0, 0, 0, 0}, "no resources");
    expect_near(without.sample_level(0, 0, c, 0), {0, 0, 0, 0}, "no resources, a level");
}

// Each face is filled with one flat colour, so the result tells which face the direction chose and
// nothing else.
TEST(Sampling, CubeFaces) {
    Device device(1);
    TextureDescriptor d;
    d.texture_type = TextureType::TypeCube;
    d.width = d.height = 2;
    const auto cube = device.new_texture(d);
    for (std::uint32_t face = 0; face < 6; ++face) {
        // Gives 10, 50, 90, 130, 170 and 210, all within a byte. Alpha holds the same value, so no
        // face can look like the opaque black of a failed read.
        const std::uint8_t v = static_cast<std::uint8_t>(40 * face + 10);
        // Four texels of four bytes; a row of the face is therefore 8 bytes.
        const std::vector<std::uint8_t> bytes(16, v);
        ASSERT_TRUE(cube->replace_region({{0, 0}, {2, 2}}, 0, face, bytes.data(), 8));
    }
    const auto sampler = device.new_sampler_state(SamplerDescriptor{});
    FragmentResources resources;
    resources.textures[6] = cube.get();
    resources.samplers[0] = sampler.get();
    FragmentIn in;
    in.resources = &resources;
    // The component of largest magnitude picks the face and its sign picks the side, in the order
    // +x, -x, +y, -y, +z, -z. (0.2, 0.1, -3) is mostly -z, which is face 5. Lengths differ from 1
    // on purpose of the check: directions need no normalising.
    const struct {
        float4 direction;
        int face;
    } cases[] = {{{1, 0.2f, 0.1f, 0}, 0}, {{-1, 0, 0, 0}, 1}, {{0.1f, 2, 0, 0}, 2},
                 {{0, -1, 0.3f, 0}, 3}, {{0, 0, 1, 0}, 4},     {{0.2f, 0.1f, -3, 0}, 5}};
    for (const auto& c : cases) {
        const float v = (40 * c.face + 10) / 255.0f;
        expect_near(in.sample(6, 0, c.direction, {1, 1}, {1, 1}, 0), {v, v, v, v},
                    "face " + std::to_string(c.face));
    }
    // With no largest component there is no face to choose, so the result is opaque black although
    // texture and sampler are both bound.
    expect_near(in.sample(6, 0, {0, 0, 0, 0}, {}, {}, 0), {0, 0, 0, 1}, "zero direction");
}


// The sampling rules over plain levels: a texture of three levels, 4 x 4,
// 2 x 2 and 1 x 1, each of one colour of its own, reached through the
// level accessor, with levels that hold no texels put in where a case asks.
struct PlainLevels {
    // Owns the texels that `levels` points into. A copy of the struct would still point into the
    // buffers of the one it was copied from, so each case builds its own instance.
    std::vector<std::vector<std::uint8_t>> bytes;
    std::vector<rules::TexelLevel> levels;
    PlainLevels() {
        for (std::uint32_t l = 0; l < 3; ++l) {
            // 4, 2 and 1, the sides of a full chain.
            const std::uint32_t side = 4u >> l;
            const auto v = static_cast<std::uint8_t>(40 * l);
            std::vector<std::uint8_t> level;
            for (std::uint32_t k = 0; k < side * side; ++k) level.insert(level.end(), {static_cast<std::uint8_t>(10 + v), static_cast<std::uint8_t>(20 + v), static_cast<std::uint8_t>(30 + v), static_cast<std::uint8_t>(200 + l)});
            bytes.push_back(std::move(level));
        }
        for (std::uint32_t l = 0; l < 3; ++l) levels.push_back({bytes[l].data(), 4u >> l, 4u >> l});
    }
    // The view hands its context pointer back here, so it has to be a PlainLevels. The face index
    // is ignored, as there is one face, and the level is not range-checked: the caller has to stay
    // within 0 to 2.
    static rules::TexelLevel at(const void* context, std::uint32_t, std::uint32_t level) {
        return static_cast<const PlainLevels*>(context)->levels[level];
    }
    // The view keeps `this`, so it must not outlive the object. It looks levels up at the time of
    // the call, and a level altered after the view was made is seen.
    rules::TextureView view() const { return {false, 1, 3, this, &PlainLevels::at}; }
};

// Repeats the constructor's formula as floats, and the two have to stay in step: plain(1) is (50,
// 60, 70, 201) / 255.
float4 plain(std::uint32_t l) {
    return {(10 + 40 * l) / 255.0f, (20 + 40 * l) / 255.0f, (30 + 40 * l) / 255.0f, (200 + l) / 255.0f};
}

// Lets a real device encode the descriptor, so the rules are tested on the words a bound sampler
// would carry. The words are returned by value and outlive the device, which ends here. The
// descriptor has to be one the device accepts, since the state is used unchecked.
rules::SamplerWords words_of(const SamplerDescriptor& d) {
    Device device(1);
    return device.new_sampler_state(d)->words();
}

// What reads no texels gives opaque black: a view without an accessor,
// faces or levels, a level without texels, width or height, and either
// level of a blend between two.
TEST(SamplingRules, WhatHoldsNoTexelsReadsOpaqueBlack) {
    const float4 none{0, 0, 0, 1};
    const float4 at{0.375f, 0.625f, 0, 0};
    PlainLevels t;
    const rules::SamplerWords nearest = words_of(filtered(F::Nearest, M::Nearest));
    struct ViewCase {
        const char* name;
        rules::TextureView view;
        float4 want;
    };
    // Three copies of a working view, each with one field emptied, so a failure points to the
    // check for that field.
    rules::TextureView no_accessor = t.view(), no_faces = t.view(), no_levels = t.view();
    no_accessor.level = nullptr;
    no_faces.faces = 0;
    no_levels.levels = 0;
    for (const ViewCase& c : {ViewCase{"the whole view", t.view(), plain(1)}, ViewCase{"no accessor", no_accessor, none},
                              ViewCase{"no faces", no_faces, none}, ViewCase{"no levels", no_levels, none}}) {
        // A gradient of 0.5 over 4 texels is 2 texels a pixel, LOD 1, the same level the next call
        // names outright. One expected colour therefore serves both paths.
        expect_near(rules::sample_texture(c.view, nearest, at, 0.5f, 0, 0, 0), c.want, c.name);
        expect_near(rules::sample_texture_at_lod(c.view, nearest, at, 1.0f), c.want, std::string(c.name) + " at a lod");
    }

    struct LevelCase {
        const char* name;
        rules::TexelLevel level;
        float4 want;
    };
    // A valid pointer with a zero side counts as empty too. The check has to come before any texel
    // index is worked out, because no index is valid in an empty row or column.
    for (const LevelCase& c : {LevelCase{"the whole level", t.levels[0], plain(0)},
                               LevelCase{"no texels", {nullptr, 4, 4}, none},
                               LevelCase{"no width", {t.bytes[0].data(), 0, 4}, none},
                               LevelCase{"no height", {t.bytes[0].data(), 4, 0}, none}})
        expect_near(rules::sample_level(c.level, at.x, at.y, 1, nearest), c.want, c.name);

    // Halfway between levels 0 and 1.
    const rules::SamplerWords blend = words_of(filtered(F::Nearest, M::Linear));
    // The levels are flat, so the coordinate does not matter and LOD 0.5 weighs both equally: red
    // is (10 + 50) / 2 = 30.
    const float4 half{(plain(0).x + plain(1).x) * 0.5f, (plain(0).y + plain(1).y) * 0.5f,
                      (plain(0).z + plain(1).z) * 0.5f, (plain(0).w + plain(1).w) * 0.5f};
    struct BlendCase {
        const char* name;
        int held_elsewhere;  // the level without texels, or -1
        float4 want;
    };
    for (const BlendCase& c : {BlendCase{"both levels", -1, half}, BlendCase{"the first held elsewhere", 0, none},
                               BlendCase{"the second held elsewhere", 1, none}}) {
        // Built anew for each case, so a pointer cleared in one does not carry over to the next.
        PlainLevels b;
        if (c.held_elsewhere >= 0) b.levels[static_cast<std::size_t>(c.held_elsewhere)].rgba = nullptr;
        // One missing level turns the whole blend opaque black; the remaining level is not used
        // alone or at half weight.
        expect_near(rules::sample_texture_at_lod(b.view(), blend, at, 0.5f), c.want, c.name);
    }
}

// The level of detail takes the longer of the two derivatives' footprints,
// and the other where one is no number.
TEST(SamplingRules, AFootprintOfNoNumberGivesWayToTheOther) {
    PlainLevels t;
    const rules::SamplerWords nearest = words_of(filtered(F::Nearest, M::Nearest));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float dudx, dudy;  // 4 texels wide: 0.5 is level 1, 1 is level 2
        std::uint32_t level;
    };
    // NaN makes every ordered comparison false, so picking the longer with a single test would
    // drop it on one side and keep it on the other. Hence one row for each side. In the last, 1.0
    // over 4 texels gives LOD 2 although x is no number.
    const Case cases[] = {
        {"x the longer", 0.5f, 0.25f, 1}, {"y the longer", 0.5f, 1.0f, 2},
        {"y no number", 0.5f, nan, 1},    {"x no number", nan, 1.0f, 2},
    };
    for (const Case& c : cases)
        expect_near(rules::sample_texture(t.view(), nearest, {0.375f, 0.625f, 0, 0}, c.dudx, 0, c.dudy, 0),
                    plain(c.level), c.name);
}

}  // namespace

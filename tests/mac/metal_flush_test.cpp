// The Metal device's draw translation: the state objects it derives from
// the recorded words (and the words it refuses), where a draw lands on the
// presentation texture, the uniform record's bytes, the caches shared
// between draws, and whole draws read back from the presentation texture.
#include "mac/metal_d3d9_flush.h"
#include "metal_draw_fixture.h"
#include "tests/support/thrown.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>

namespace velora::mac {
namespace {

namespace dt = draw_translation;
using test_draw::Rig;
using test_support::thrown;

// Has to match what thrown() returns when its callable finishes without throwing, since
// built_unless_refused compares that result with the expected error in passing cases too.
constexpr char kNone[] = "<no exception>";

using WordList = std::vector<std::pair<int, std::uint32_t>>;

// `base` with the listed words written over it.
template <class Words>
Words overwritten(Words base, const WordList& list) {
    // The list is applied in order, so a repeated index keeps its last word. `base` came in by
    // value and the caller's array is unchanged; each index must lie inside it, as nothing here
    // checks the range.
    for (auto [i, w] : list) base[static_cast<std::size_t>(i)] = w;
    return base;
}

// The state-object tables share one shape: the error `build` raises must
// be the case's own, and the built object is only worth checking when no
// error was expected.
template <class Build>
auto built_unless_refused(const char* error, const char* what, Build build) -> std::optional<decltype(build())> {
    // Stays empty when `build` throws, so an unexpected error fails the expectation and the caller
    // skips the row instead of reading a missing object. When an error was expected the result is
    // empty as well, because the remaining fields of such a row are only placeholders.
    std::optional<decltype(build())> built;
    EXPECT_EQ(thrown<std::runtime_error>([&] { built = build(); }), error) << what;
    if (std::string(error) != kNone) return std::nullopt;
    return built;
}

// Several D3D9 states carry a float inside their 32-bit word. This copies the bit pattern and does
// not convert the value: 1.0f gives 0x3F800000, not 1.
std::uint32_t float_bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// ---------------------------------------------------------------- placement

TEST(MetalFlushPlacement, LogicalViewportsScaleOntoThePresentation) {
    // The scale is presentation over logical size: 1920 / 640 is 3, so x 100 lands on 300. With
    // 4:3 kept, 1440 rows allow 1920 columns, centred: (2560 - 1920) / 2 = 320 at the left, or
    // (1200 - 1920) / 2 = -360 when the presentation is narrower.
    struct Case {
        const char* what;
        std::array<float, 6> viewport;
        bool back_buffer, keep;
        std::uint32_t pw, ph;
        std::uint32_t tw, th;
        // Origin and size in target pixels, not clipped: a viewport may start at -30 or run past
        // the right edge, because moving it would shift the geometry. Only the scissor is cut to
        // the target.
        std::array<double, 4> viewport_out;
        // The edges are rounded, not the size: at scale 1.5 logical 1 to 4 becomes 1.5 to 6, so
        // the scissor runs from 2 to 6 and is 4 wide. An origin of -10 starts at 0 and still spans
        // the full 100 logical units, 300 pixels. At the far side 600 + 100 is cut at 640, leaving
        // 40 units, or 120 pixels.
        std::array<std::uint32_t, 4> scissor;
    } cases[] = {
        {"scale 3, whole target", {0, 0, 640, 480, 0, 1}, true, false, 1920, 1440, 640, 480,
         {0, 0, 1920, 1440}, {0, 0, 1920, 1440}},
        {"widescreen screen-space draw keeps 4:3", {0, 0, 640, 480, 0, 1}, true, true, 2560, 1440, 640, 480,
         {320, 0, 1920, 1440}, {320, 0, 1920, 1440}},
        {"widescreen draw of the scene stretches", {0, 0, 640, 480, 0, 1}, true, false, 2560, 1440, 640, 480,
         {0, 0, 2560, 1440}, {0, 0, 2560, 1440}},
        {"scale 3, inner viewport", {100, 50, 200, 100, 0, 1}, true, false, 1920, 1440, 640, 480,
         {300, 150, 600, 300}, {300, 150, 600, 300}},
        {"scale 3, viewport past the corner", {600, 400, 100, 100, 0, 1}, true, false, 1920, 1440, 640, 480,
         {1800, 1200, 300, 300}, {1800, 1200, 120, 240}},
        {"negative origin starts the scissor at 0", {-10, -20, 100, 100, 0, 1}, true, false, 1920, 1440, 640, 480,
         {-30, -60, 300, 300}, {0, 0, 300, 300}},
        {"texture level: no scale", {8, 8, 240, 240, 0, 1}, false, true, 1920, 1440, 256, 256,
         {8, 8, 240, 240}, {8, 8, 240, 240}},
        // Huge sizes are held in floating point before any conversion.
        {"viewport wider than any target", {0, 0, 3e9f, 3e9f, 0, 1}, true, false, 1920, 1440, 640, 480,
         {0, 0, 9e9, 9e9}, {0, 0, 1920, 1440}},
        // Narrower than 4:3 with 4:3 kept: the scissor stays on the target.
        {"4:3 kept on a narrow presentation", {0, 0, 640, 480, 0, 1}, true, true, 1200, 1440, 640, 480,
         {-360, 0, 1920, 1440}, {0, 0, 1200, 1440}},
        {"fractional scale rounds halves away from zero", {1, 1, 3, 3, 0, 1}, true, false, 96, 72, 64, 48,
         {1.5, 1.5, 4.5, 4.5}, {2, 2, 4, 4}},
    };
    for (const Case& c : cases) {
        dt::PlacementInput in;
        in.viewport = c.viewport;
        in.back_buffer = c.back_buffer;
        in.keep_four_three = c.keep;
        // Only back buffer rows have a logical size. A texture level leaves it at 0, and its
        // expected viewport equals its input although the presentation is 1920 by 1440 and
        // keep_four_three is set.
        in.logical_width = c.back_buffer ? c.tw : 0;
        in.logical_height = c.back_buffer ? c.th : 0;
        in.presentation_width = c.pw;
        in.presentation_height = c.ph;
        in.target_width = c.tw;
        in.target_height = c.th;
        const dt::Placement p = dt::placement(in);
        EXPECT_DOUBLE_EQ(p.viewport.origin_x, c.viewport_out[0]) << c.what;
        EXPECT_DOUBLE_EQ(p.viewport.origin_y, c.viewport_out[1]) << c.what;
        // The tolerance is relative, one part in ten million: about 0.0002 pixels for a width of
        // 1920 and 900 for the width of 9e9.
        EXPECT_NEAR(p.viewport.width, c.viewport_out[2], c.viewport_out[2] * 1e-7) << c.what;
        EXPECT_NEAR(p.viewport.height, c.viewport_out[3], c.viewport_out[3] * 1e-7) << c.what;
        // The depth range passes through unscaled.
        EXPECT_EQ(p.viewport.znear, c.viewport[4]) << c.what;
        EXPECT_EQ(p.viewport.zfar, c.viewport[5]) << c.what;
        EXPECT_EQ(std::vector<std::uint32_t>({p.scissor.x, p.scissor.y, p.scissor.width, p.scissor.height}),
                  std::vector<std::uint32_t>(c.scissor.begin(), c.scissor.end()))
            << c.what;
    }
}

TEST(MetalFlushPlacement, ViewportsWithNothingInsideTheTargetAreRefused) {
    // Each row breaks one condition. 640 and 480 are the first column and row outside the target,
    // so an origin exactly on the edge is already refused. Every ordered comparison with NaN is
    // false, so a check has to be phrased to refuse it, and 1e30 has to be caught before it is
    // converted to an integer that can't hold it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::array<float, 6> viewports[] = {
        {640, 0, 10, 10, 0, 1},  {0, 480, 10, 10, 0, 1}, {0, 0, 0, 10, 0, 1},
        {0, 0, 10, -1, 0, 1},    {0, 0, nan, 10, 0, 1},  {1e30f, 0, 10, 10, 0, 1},
    };
    for (const auto& v : viewports) {
        dt::PlacementInput in;
        in.viewport = v;
        in.logical_width = in.target_width = 640;
        in.logical_height = in.target_height = 480;
        in.presentation_width = 1920;
        in.presentation_height = 1440;
        EXPECT_EQ(thrown<std::runtime_error>([&] { dt::placement(in); }), "Metal viewport outside target")
            << v[0] << " " << v[1] << " " << v[2] << " " << v[3];
    }
}

// ---------------------------------------------------------------- state objects

TEST(MetalFlushStates, SamplersMapAddressFiltersLevelsAndBorders) {
    // The word indices are D3D9's sampler states: 1 to 3 the address modes for u, v and w, 4 the
    // border colour, 5 to 7 the magnify, minify and mip filters, 9 the highest detail level
    // allowed and 10 the anisotropy limit.
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::uint32_t>> words;  // over wrap, point filters, no mip
        std::uint32_t levels;
        const char* error;
        metal::SamplerAddressMode s;
        // A border colour matters only when some address mode is 4. The same word 0x80000000 is
        // refused with border addressing on one axis and ignored without it, where the descriptor
        // keeps transparent black.
        metal::SamplerBorderColor border;
        metal::SamplerMinMagFilter min, mag;
        metal::SamplerMipFilter mip;
        // Comes from word 9, held to the last level's index: 7 with 3 levels becomes 2, while 2
        // with 4 levels stays 2.
        float lod_min;
        // Held to the range 1 to 16: a word of 0 gives 1, 100 gives 16, and 8 passes through even
        // with point filters.
        std::uint32_t anisotropy;
    } cases[] = {
        {"defaults", {}, 1, kNone, metal::SamplerAddressMode::Repeat, metal::SamplerBorderColor::TransparentBlack,
         metal::SamplerMinMagFilter::Nearest, metal::SamplerMinMagFilter::Nearest, metal::SamplerMipFilter::NotMipmapped,
         0, 1},
        {"opaque white border", {{1, 4}, {4, 0xFFFFFFFF}}, 1, kNone, metal::SamplerAddressMode::ClampToBorderColor,
         metal::SamplerBorderColor::OpaqueWhite, metal::SamplerMinMagFilter::Nearest,
         metal::SamplerMinMagFilter::Nearest, metal::SamplerMipFilter::NotMipmapped, 0, 1},
        {"opaque black border on r only", {{3, 4}, {4, 0xFF000000}}, 1, kNone, metal::SamplerAddressMode::Repeat,
         metal::SamplerBorderColor::OpaqueBlack, metal::SamplerMinMagFilter::Nearest,
         metal::SamplerMinMagFilter::Nearest, metal::SamplerMipFilter::NotMipmapped, 0, 1},
        {"custom border refused", {{2, 4}, {4, 0x80000000}}, 1, "Custom D3D border colour requires shader emulation",
         {}, {}, {}, {}, {}, 0, 0},
        {"custom border without border addressing", {{4, 0x80000000}}, 1, kNone, metal::SamplerAddressMode::Repeat,
         metal::SamplerBorderColor::TransparentBlack, metal::SamplerMinMagFilter::Nearest,
         metal::SamplerMinMagFilter::Nearest, metal::SamplerMipFilter::NotMipmapped, 0, 1},
        {"address mode 0", {{1, 0}}, 1, "Unknown D3D9 sampler address mode", {}, {}, {}, {}, {}, 0, 0},
        {"address mode 6", {{3, 6}}, 1, "Unknown D3D9 sampler address mode", {}, {}, {}, {}, {}, 0, 0},
        {"mirror once, linear, mip linear", {{1, 5}, {5, 2}, {6, 3}, {7, 2}, {9, 2}, {10, 100}}, 4, kNone,
         metal::SamplerAddressMode::MirrorClampToEdge, metal::SamplerBorderColor::TransparentBlack,
         metal::SamplerMinMagFilter::Linear, metal::SamplerMinMagFilter::Linear, metal::SamplerMipFilter::Linear, 2, 16},
        {"level clamp held below the level count", {{7, 1}, {9, 7}, {10, 8}}, 3, kNone,
         metal::SamplerAddressMode::Repeat, metal::SamplerBorderColor::TransparentBlack,
         metal::SamplerMinMagFilter::Nearest, metal::SamplerMinMagFilter::Nearest, metal::SamplerMipFilter::Nearest, 2,
         8},
    };
    for (const Case& c : cases) {
        dt::SamplerWords words{};
        // Address mode 0 is one of the refused values, so the words can't stay zeroed: each row
        // starts from wrap on all three axes and then overrides what it tests.
        words[1] = words[2] = words[3] = 1;
        words[5] = words[6] = 1;
        words = overwritten(words, c.words);
        const auto built =
            built_unless_refused(c.error, c.what, [&] { return dt::sampler_descriptor(words, c.levels); });
        if (!built) continue;
        const metal::SamplerDescriptor& d = *built;
        // Only the s mode is compared. In the row that sets word 3 to border addressing s stays
        // Repeat, and the opaque black border is what shows that the third axis was considered.
        EXPECT_EQ(d.s_address_mode, c.s) << c.what;
        EXPECT_EQ(d.border_color, c.border) << c.what;
        EXPECT_EQ(d.min_filter, c.min) << c.what;
        EXPECT_EQ(d.mag_filter, c.mag) << c.what;
        EXPECT_EQ(d.mip_filter, c.mip) << c.what;
        EXPECT_EQ(d.lod_min_clamp, c.lod_min) << c.what;
        EXPECT_EQ(d.max_anisotropy, c.anisotropy) << c.what;
    }
    // The key holds the words and the level count.
    dt::SamplerWords a{};
    // The same words can need different samplers: word 9 at 7 clamps to level 2 with 3 levels and
    // to level 3 with 4. Without the count in the key, textures with different level counts would
    // share one object.
    EXPECT_NE(dt::sampler_key(a, 1), dt::sampler_key(a, 2));
    dt::SamplerWords b = a;
    b[13] = 1;
    EXPECT_NE(dt::sampler_key(a, 1), dt::sampler_key(b, 1));
    // 60 bytes: words 0 to 13 and the level count, four bytes each.
    EXPECT_EQ(dt::sampler_key(a, 1).size(), 15u * 4u);
}

// Returns a copy, so the states outlive the device that is built only to supply them. The tables
// below then start from the device's own defaults and list just the words each row changes.
dt::RenderStates default_states() {
    MetalD3D9Device device(test_draw::kLogicalWidth, test_draw::kLogicalHeight, 1, 1);
    return device.render_states();
}

TEST(MetalFlushStates, DepthAndStencilMapWhereTheyAreUsed) {
    // State 7 switches the depth test, 14 depth writes, 23 is the depth function, 52 switches
    // stencil, 53 to 55 are its operations for stencil fail, depth fail and pass, 56 its function,
    // 58 and 59 its masks. A bad word is refused only when its feature is on: function 0 in state
    // 23 passes while state 7 is 0.
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::uint32_t>> states;
        // Whether a depth/stencil surface is bound. Without one the depth states are overridden
        // with always and no write, but enabled stencil is an error, not something to drop
        // silently.
        bool surface;
        const char* error;
        metal::CompareFunction depth;
        bool write, stencil;
    } cases[] = {
        {"defaults: less-equal, written", {}, true, kNone, metal::CompareFunction::LessEqual, true, false},
        {"no surface: always, not written", {}, false, kNone, metal::CompareFunction::Always, false, false},
        {"depth off ignores a bad function", {{7, 0}, {23, 0}}, true, kNone, metal::CompareFunction::Always, false,
         false},
        {"bad depth function", {{23, 9}}, true, "Invalid D3D9 comparison", {}, false, false},
        {"write off", {{14, 0}}, true, kNone, metal::CompareFunction::LessEqual, false, false},
        {"stencil without a surface", {{52, 1}}, false, "Stencil enabled without a depth/stencil attachment", {},
         false, false},
        {"stencil function 0", {{52, 1}, {56, 0}}, true, "Invalid D3D9 comparison", {}, false, false},
        {"stencil operation 9", {{52, 1}, {55, 9}}, true, "Invalid D3D9 stencil operation", {}, false, false},
        {"stencil on", {{52, 1}, {53, 0}, {54, 7}, {55, 3}, {56, 6}, {58, 0x1F0}, {59, 0xABCD}}, true, kNone,
         metal::CompareFunction::LessEqual, true, true},
    };
    for (const Case& c : cases) {
        const dt::RenderStates rs = overwritten(default_states(), c.states);
        const auto built =
            built_unless_refused(c.error, c.what, [&] { return dt::depth_stencil_descriptor(rs, c.surface); });
        if (!built) continue;
        const metal::DepthStencilDescriptor& d = *built;
        EXPECT_EQ(d.depth_compare_function, c.depth) << c.what;
        EXPECT_EQ(d.depth_write_enabled, c.write) << c.what;
        EXPECT_EQ(d.stencil_enabled, c.stencil) << c.what;
        // A single passing row turns stencil on, so its results are written out here. Operation
        // word 0 is taken as Keep, although 9 is refused; 7 increments with wrap, 3 replaces, and
        // function 6 is not-equal. The masks keep their low byte: 0x1F0 gives 0xF0 and 0xABCD
        // gives 0xCD.
        if (c.stencil) {
            EXPECT_EQ(d.stencil.stencil_compare_function, metal::CompareFunction::NotEqual);
            EXPECT_EQ(d.stencil.stencil_failure_operation, metal::StencilOperation::Keep);
            EXPECT_EQ(d.stencil.depth_failure_operation, metal::StencilOperation::IncrementWrap);
            EXPECT_EQ(d.stencil.depth_stencil_pass_operation, metal::StencilOperation::Replace);
            EXPECT_EQ(d.stencil.read_mask, 0xF0u);
            EXPECT_EQ(d.stencil.write_mask, 0xCDu);
        }
    }
    // The stencil reference is set on the encoder, not kept in the key.
    dt::RenderStates rs = default_states();
    const std::string key = dt::depth_stencil_key(rs, true);
    // Draws that differ only in the reference share one state object, so the encoder has to be
    // given the reference separately.
    rs[57] = 0x55;
    EXPECT_EQ(dt::depth_stencil_key(rs, true), key);
    // The surface flag is part of the key because the same words build a different object without
    // a surface: depth always passes and isn't written.
    EXPECT_NE(dt::depth_stencil_key(rs, false), key);
}

TEST(MetalFlushStates, BlendingTakesItsFactorsWhenOn) {
    using F = metal::BlendFactor;
    using O = metal::BlendOperation;
    // State 27 switches blending, 19, 20 and 171 are the source, destination and operation, 206
    // gives alpha its own set in 207 to 209, and 168 is the write mask. The member defaults let a
    // refused row stop after its error text.
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::uint32_t>> states;
        const char* error;
        bool blending = false;
        F src = F::One, dst = F::Zero;
        O op = O::Add;
        // With state 206 off, alpha repeats the colour factors and operation, so reverse subtract
        // appears in both halves. With it on, 207 to 209 are read and checked too: factor 12 in
        // 208 is refused.
        F src_a = F::One, dst_a = F::Zero;
        O op_a = O::Add;
        // Only the low four bits count, so 0xF9 gives 9. The mask applies with blending off as
        // well.
        std::uint32_t mask = 15;
    } cases[] = {
        {"off ignores bad factors", {{19, 0}, {20, 99}, {171, 0}}, kNone, false, F::One, F::Zero, O::Add, F::One,
         F::Zero, O::Add, 15},
        {"alpha follows colour, saturate included", {{27, 1}, {19, 11}, {20, 6}, {171, 3}}, kNone, true,
         F::SourceAlphaSaturated, F::OneMinusSourceAlpha, O::ReverseSubtract, F::SourceAlphaSaturated,
         F::OneMinusSourceAlpha, O::ReverseSubtract, 15},
        {"separate alpha", {{27, 1}, {19, 5}, {20, 6}, {206, 1}, {207, 2}, {208, 1}, {209, 5}}, kNone, true,
         F::SourceAlpha, F::OneMinusSourceAlpha, O::Add, F::One, F::Zero, O::Max, 15},
        {"factor 12", {{27, 1}, {19, 12}}, "Unsupported D3D9 blend factor"},
        {"factor 0", {{27, 1}, {20, 0}}, "Unsupported D3D9 blend factor"},
        {"separate factor 12", {{27, 1}, {206, 1}, {208, 12}}, "Unsupported D3D9 blend factor"},
        {"operation 6", {{27, 1}, {171, 6}}, "Invalid D3D9 blend operation"},
        {"operation 0", {{27, 1}, {171, 0}}, "Invalid D3D9 blend operation"},
        {"write mask red and alpha", {{168, 0xF9}}, kNone, false, F::One, F::Zero, O::Add, F::One, F::Zero, O::Add, 9},
    };
    for (const Case& c : cases) {
        const dt::RenderStates rs = overwritten(default_states(), c.states);
        const auto built = built_unless_refused(c.error, c.what, [&] { return dt::colour_attachment(rs); });
        if (!built) continue;
        const metal::ColorAttachmentDescriptor& a = *built;
        EXPECT_EQ(a.pixel_format, metal::PixelFormat::RGBA8Unorm);
        EXPECT_EQ(a.blending_enabled, c.blending) << c.what;
        EXPECT_EQ(a.write_mask, c.mask) << c.what;
        // The factors and operations of a row with blending off are not compared; its pixel
        // format, switch and mask already were.
        if (!c.blending) continue;
        EXPECT_EQ(a.source_rgb_blend_factor, c.src) << c.what;
        EXPECT_EQ(a.destination_rgb_blend_factor, c.dst) << c.what;
        EXPECT_EQ(a.rgb_blend_operation, c.op) << c.what;
        EXPECT_EQ(a.source_alpha_blend_factor, c.src_a) << c.what;
        EXPECT_EQ(a.destination_alpha_blend_factor, c.dst_a) << c.what;
        EXPECT_EQ(a.alpha_blend_operation, c.op_a) << c.what;
    }
}

TEST(MetalFlushStates, PixelShaderKindsAndLimits) {
    platform::PcShaderProgram p;
    EXPECT_EQ(dt::pixel_kind(nullptr), 0u);
    p.version = platform::kPcPs11;
    EXPECT_EQ(dt::pixel_kind(&p), 1u);
    p.version = platform::kPcPs14;
    // Sixteen entries is the most the uniform record can carry: its program slots are 16 four-byte
    // integers, bytes 128 to 191. The seventeenth entry below has to be refused, not cut off.
    p.chain.assign(16, 3);
    EXPECT_EQ(dt::pixel_kind(&p), 2u);
    p.chain.push_back(3);
    EXPECT_EQ(thrown<std::runtime_error>([&] { dt::pixel_kind(&p); }),
              "Metal pixel program exceeds retained 16-blob layout");
    for (std::uint32_t version : {0xFFFF0200u, 0xFFFF0103u, platform::kPcVs11, 0u}) {
        p.version = version;
        // The chain still holds 17 entries from the check above. Clearing it leaves the version as
        // the only reason for refusal, so the length error can't appear in its place.
        p.chain.clear();
        EXPECT_EQ(thrown<std::runtime_error>([&] { dt::pixel_kind(&p); }), "Unsupported Metal pixel shader version")
            << std::hex << version;
    }
}

// ---------------------------------------------------------------- uniform record

template <class T>
T at(const shader_library::Uniforms& u, std::size_t offset) {
    // Copies from a byte offset instead of going through the member names, so the checks see the
    // layout the shader reads. The offset plus the size of T must stay within the record.
    T v;
    std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&u) + offset, sizeof v);
    return v;
}

TEST(MetalFlushUniforms, RecordBytesCarryTheRecordedState) {
    MetalD3D9Device device(test_draw::kLogicalWidth, test_draw::kLogicalHeight, 1, 1);
    const float c5[4] = {1.5f, -2.0f, 0.25f, 8.0f};
    device.set_pixel_shader_constant_f(5, c5, 1);
    device.set_render_state(60, 0x80FF4020u);  // texture factor
    device.set_render_state(29, 1);            // specular
    device.set_render_state(34, 0x00102030u);  // fog colour
    device.set_render_state(37, float_bits(90.0f));
    device.set_render_state(28, 1);  // fog on, table mode 0: the vertex's fog
    device.set_render_state(36, float_bits(10.0f));
    device.set_render_state(38, float_bits(0.5f));
    device.set_render_state(15, 1);
    device.set_render_state(24, 0x1F7);  // only the low byte counts
    device.set_render_state(25, 7);
    device.set_texture_stage_state(2, 11, 6);  // coordinate set 6 & 3
    device.set_texture_stage_state(3, 32, 0xFF00FF00u);
    // The floats below travel through the integer state setters as bit patterns; the record has to
    // hold them as floats again, 0.75 and not a converted integer.
    device.set_texture_stage_state(1, 8, float_bits(0.75f));   // bump 01 of stage 1
    device.set_texture_stage_state(3, 23, float_bits(-1.0f));  // luminance offset of stage 3
    device.set_texture_stage_state(0, 1, 13);
    device.set_texture_stage_state(0, 27, 0x22);
    device.set_sampler_state(5, 8, float_bits(-0.5f));
    const std::uint32_t cube = device.create_cube_texture(4, 1, 0, 21, 0);
    const std::uint32_t flat = device.create_texture(4, 4, 1, 0, 21, 0);
    device.set_texture(1, cube);
    device.set_texture(2, flat);
    // The handle is valid but names a buffer, so stage 3 must report neither a 2D nor a cube
    // texture.
    device.set_texture(3, device.create_vertex_buffer(64, 0, 0, 0));  // no texture at all

    platform::PcShaderProgram program;
    program.version = platform::kPcPs14;
    program.chain = {4, 9, 43, 0, 1};
    const shader_library::Uniforms u = dt::uniforms(device, &program);
    // Each constant register takes 16 bytes, so register 5 starts at byte 80 and its second
    // component is at 84.
    EXPECT_EQ(at<float>(u, 5 * 16 + 4), -2.0f);
    EXPECT_EQ(at<std::int32_t>(u, 128 + 4 * 2), 43);
    EXPECT_EQ(at<std::int32_t>(u, 128 + 4 * 4), 1);
    // Unused slots hold -1 because 0 is a real entry: the chain has one at index 3. The count, 5,
    // stands at byte 192.
    EXPECT_EQ(at<std::int32_t>(u, 128 + 4 * 5), -1);
    EXPECT_EQ(at<std::int32_t>(u, 128 + 4 * 15), -1);
    EXPECT_EQ(at<std::int32_t>(u, 192), 5);
    EXPECT_EQ(at<std::int32_t>(u, 208 + 4 * 1), 1);  // stage 1 is a cube
    EXPECT_EQ(at<std::int32_t>(u, 208 + 4 * 2), 0);
    EXPECT_EQ(at<float>(u, 240 + 16 * 1 + 4), 0.75f);
    // Stage 3's luminance offset is the last float of the second luminance vector, byte 396, just
    // before the operations start at 400.
    EXPECT_EQ(at<float>(u, 368 + 16 * 1 + 12), -1.0f);
    EXPECT_EQ(at<std::int32_t>(u, 400), 13);
    EXPECT_EQ(at<std::int32_t>(u, 464 + 12), 0x22);
    EXPECT_EQ(at<std::int32_t>(u, 528 + 16 * 2 + 4), 2);  // set 6 & 3
    EXPECT_EQ(at<std::int32_t>(u, 528 + 16 * 2 + 8), 1);  // stage 2: a 2D texture
    EXPECT_EQ(at<std::int32_t>(u, 528 + 16 * 1 + 12), 1); // stage 1: a cube texture
    EXPECT_EQ(at<std::int32_t>(u, 528 + 16 * 1 + 8), 0);
    EXPECT_EQ(at<std::int32_t>(u, 528 + 16 * 3 + 8), 0);  // stage 3: a buffer is neither
    EXPECT_EQ(at<std::int32_t>(u, 528 + 16 * 3 + 12), 0);
    // Packed colours are alpha, red, green, blue from the high byte down, while the record stores
    // red first: 0xFF00FF00 has green 1 and red 0.
    EXPECT_EQ(at<float>(u, 592 + 16 * 3 + 4), 1.0f);  // green of stage 3's constant
    EXPECT_EQ(at<float>(u, 592 + 16 * 3 + 0), 0.0f);
    EXPECT_EQ(at<float>(u, 656 + 0), 1.0f);
    // 0x80FF4020 splits into alpha 0x80, red 0xFF, green 0x40 and blue 0x20, so green is 64 / 255
    // and the fourth component 128 / 255.
    EXPECT_EQ(at<float>(u, 656 + 4), 64.0f / 255.0f);
    EXPECT_EQ(at<float>(u, 656 + 12), 128.0f / 255.0f);
    EXPECT_EQ(at<std::int32_t>(u, 672), 1);
    EXPECT_EQ(at<float>(u, 688 + 0), 16.0f / 255.0f);
    // The fourth component of the fog colour is state 37's float, not the colour's alpha byte,
    // which is 0 here.
    EXPECT_EQ(at<float>(u, 688 + 12), 90.0f);
    // 4 stands for fog that is on with table mode 0, which keeps it apart from 0 for fog off and
    // from the table modes' own numbers.
    EXPECT_EQ(at<float>(u, 704 + 0), 4.0f);
    EXPECT_EQ(at<float>(u, 704 + 4), 10.0f);
    EXPECT_EQ(at<float>(u, 704 + 8), 0.5f);
    EXPECT_EQ(at<float>(u, 704 + 12), 1.0f);
    EXPECT_EQ(at<float>(u, 720 + 0), 1.0f);
    // The reference stays on the 0 to 255 scale: 0x1F7 loses its high bits and gives 0xF7, or 247.
    EXPECT_EQ(at<float>(u, 720 + 4), 247.0f);
    EXPECT_EQ(at<float>(u, 720 + 8), 7.0f);
    EXPECT_EQ(at<float>(u, 736 + 4 * 5), -0.5f);
    // Six sampler biases fill bytes 736 to 759. The eight bytes after them must be zero, not
    // leftover memory.
    EXPECT_EQ(at<std::uint64_t>(u, 760), 0u);

    // Fog modes: off, and the table mode by value.
    device.set_render_state(35, 3);
    EXPECT_EQ(dt::uniforms(device, nullptr).fog_params.x, 3.0f);
    device.set_render_state(28, 0);
    // Table mode 3 is still set here, so the fog switch has to win over it.
    EXPECT_EQ(dt::uniforms(device, nullptr).fog_params.x, 0.0f);
    // Without a program the count is 0 and the slots are still filled with -1.
    EXPECT_EQ(dt::uniforms(device, nullptr).info.x, 0);
    EXPECT_EQ(dt::uniforms(device, nullptr).program[0].x, -1);
}

}  // namespace
}  // namespace velora::mac

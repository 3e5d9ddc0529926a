// The drawing layer's objects: what each creation refuses and why, texture
// region copies per level and slice, libraries and specialisation.
#include "metal/metal_api.h"
#include "metal/tile_executor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::metal;

// ---- a library of test entry points ----

void copy_vertex(const VertexIn& in, VertexOut& out) { out.position = in.attributes[0]; }

// Takes every fragment and gives it the same colour without reading its input. The
// numbered_fragment entry uses this body too, so a specialised function differs from a plain one
// only in its prepared data.
bool white_fragment(const FragmentIn&, float4& colour) {
    colour = {1, 1, 1, 1};
    return true;
}

// Counts the entries into prepare_number. It is shared by the whole file, so a test that checks it
// must set it to 0 first.
int prepare_calls = 0;

// Specialised by constant 3: its x must be 0 to 9; the prepared data is
// that number.
std::shared_ptr<const void> prepare_number(const FunctionConstantValues& constants, std::string& error) {
    // Counted before any check, so a refused specialisation counts as one call as well.
    ++prepare_calls;
    int4 v;
    // v is read only after get has succeeded; an index that was never set ends here with a null
    // result and the reason in error.
    if (!constants.get(3, v)) {
        error = "constant 3 missing";
        return nullptr;
    }
    // Only x is checked. {0, -1, -1, -1} is taken as 0, while {10, 0, 0, 0} is refused.
    if (v.x < 0 || v.x > 9) {
        error = "constant 3 out of range";
        return nullptr;
    }
    // The pointer loses its type on return but keeps the right deleter. Whoever reads the data has
    // to cast it back to const int, as the specialisation test does.
    return std::make_shared<const int>(v.x);
}

// The number in each entry is its varying count. The last entry differs from copy_vertex in its
// name and its 42 varyings, so the TooManyVaryings case can be refused for nothing but the count.
// Only numbered_fragment has a prepare function. The table has static storage, because the
// registration below is given a pointer to it and not the entries one by one.
const FunctionEntry kEntries[] = {
    {"copy_vertex", FunctionType::Vertex, copy_vertex, nullptr, 4, nullptr},
    {"white_fragment", FunctionType::Fragment, nullptr, white_fragment, 0, nullptr},
    {"numbered_fragment", FunctionType::Fragment, nullptr, white_fragment, 0, prepare_number},
    {"too_many_varyings", FunctionType::Vertex, copy_vertex, nullptr, 42, nullptr},
};
// Registers the entries during static initialisation, before the tests run. The first string is
// the key that test_library hands to new_library, so the two must stay the same.
const LibrarySourceRegistration kSource({"objects_test_source", kEntries, std::size(kEntries)});

// Uses EXPECT and not ASSERT because gtest's fatal assertions only work in functions that return
// void.
std::shared_ptr<Library> test_library(Device& device) {
    Error e;
    auto library = device.new_library("objects_test_source", &e);
    EXPECT_NE(library, nullptr) << e.description;
    return library;
}

// The base that the pipeline cases start from: each of them spoils one aspect of it, so it has to
// stay acceptable as it stands. The local library handle is gone on return, so the two functions
// must remain usable without the caller holding the library.
RenderPipelineDescriptor good_pipeline(Device& device) {
    auto library = test_library(device);
    RenderPipelineDescriptor d;
    d.vertex_function = library->new_function("copy_vertex");
    d.fragment_function = library->new_function("white_fragment");
    d.color_attachment.pixel_format = PixelFormat::RGBA8Unorm;
    return d;
}

// ---- creation failures ----

struct Refusal {
    // Also becomes the last part of the test's name, so it must be unique within the suite and
    // made of letters, digits and underscores.
    const char* name;
    // A std::function, because each helper below returns a lambda of its own type and all of them
    // go into one table.
    std::function<bool(Device&, Error&)> make;  // true when the object was made
    // Matched as a substring, so the rest of the message can change without breaking the case.
    const char* words;                          // in the description
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Refusal.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

// Holds no state; each case makes its own Device, so no case can affect another.
class Refusals : public ::testing::TestWithParam<Refusal> {};

// Checks both halves of a refusal: the creation call returns null, and the Error it was given says
// why. The second check keeps a case from passing because something other than the intended field
// was refused.
TEST_P(Refusals, AnswerNullWithADescription) {
    Device device(1);
    Error e;
    EXPECT_FALSE(GetParam().make(device, e));
    EXPECT_NE(e.description.find(GetParam().words), std::string::npos) << e.description;
}

// Builds a maker for one texture case. The edit works on an 8 by 8 descriptor, so a case names
// only the field it spoils.
template <class Edit>
std::function<bool(Device&, Error&)> texture(Edit edit) {
    // The edit is captured by value, since the lambda runs long after this helper has returned.
    return [edit](Device& device, Error& e) {
        TextureDescriptor d;
        d.width = 8;
        d.height = 8;
        // Runs after the size is set, so that a case can replace the width or the height too.
        edit(d);
        return device.new_texture(d, &e) != nullptr;
    };
}

// The sampler counterpart of texture(): the edit starts from a default descriptor, so everything a
// case leaves alone keeps its default.
template <class Edit>
std::function<bool(Device&, Error&)> sampler(Edit edit) {
    return [edit](Device& device, Error& e) {
        SamplerDescriptor d;
        edit(d);
        return device.new_sampler_state(d, &e) != nullptr;
    };
}

// Same scheme for depth and stencil state, again starting from the defaults.
template <class Edit>
std::function<bool(Device&, Error&)> depth_stencil(Edit edit) {
    return [edit](Device& device, Error& e) {
        DepthStencilDescriptor d;
        edit(d);
        return device.new_depth_stencil_state(d, &e) != nullptr;
    };
}

// Same scheme for pipelines, but the edit also receives the device, because a case may need a
// further function from a library of that same device.
template <class Edit>
std::function<bool(Device&, Error&)> pipeline(Edit edit) {
    return [edit](Device& device, Error& e) {
        // Built inside the lambda, because the device exists only once the test runs.
        RenderPipelineDescriptor d = good_pipeline(device);
        edit(d, device);
        return device.new_render_pipeline_state(d, &e) != nullptr;
    };
}

// One row per refusal. A row should break a single rule and leave the rest valid, or its words
// might come from another check. Limits are tested one step outside: 16385 against 16384, and 5
// levels where an 8 by 8 texture has only 4 (8, 4, 2, 1). Enum values that do not exist are made
// with static_cast. The closing lambda turns the row's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Creation, Refusals,
    ::testing::Values(
        Refusal{"TextureFormat", texture([](auto& d) { d.pixel_format = PixelFormat::Invalid; }), "pixel format"},
        Refusal{"TextureZeroWidth", texture([](auto& d) { d.width = 0; }), "1 to 16384"},
        Refusal{"TextureTooTall", texture([](auto& d) { d.height = 16385; }), "1 to 16384"},
        Refusal{"TextureLevels", texture([](auto& d) { d.mipmap_level_count = 5; }), "mipmap level count"},
        Refusal{"TextureNoLevels", texture([](auto& d) { d.mipmap_level_count = 0; }), "mipmap level count"},
        Refusal{"CubeNotSquare",
                texture([](auto& d) {
                    // The base is 8 wide, so a height of 4 makes the faces 8 by 4. Either size
                    // would do for a flat texture; only the cube type makes it wrong.
                    d.texture_type = TextureType::TypeCube;
                    d.height = 4;
                }),
                "square"},
        Refusal{"MultisampleLevels",
                texture([](auto& d) {
                    d.texture_type = TextureType::Type2DMultisample;
                    // Four samples are fine for this type, which leaves the second level as the
                    // only reason to refuse.
                    d.sample_count = 4;
                    d.mipmap_level_count = 2;
                }),
                "one level"},
        Refusal{"SampleCountThree",
                texture([](auto& d) {
                    // The type is made multisample so that the count of 3 is itself the fault.
                    // SamplesOnAFlatTexture is the reverse: 2 is a good count on the wrong type.
                    d.texture_type = TextureType::Type2DMultisample;
                    d.sample_count = 3;
                }),
                "1, 2 or 4"},
        Refusal{"SamplesOnAFlatTexture", texture([](auto& d) { d.sample_count = 2; }), "multisample"},
        Refusal{"AnisotropyZero", sampler([](auto& d) { d.max_anisotropy = 0; }), "anisotropy"},
        Refusal{"AnisotropySeventeen", sampler([](auto& d) { d.max_anisotropy = 17; }), "anisotropy"},
        Refusal{"LodClampNaN", sampler([](auto& d) { d.lod_min_clamp = std::nanf(""); }), "LOD clamp"},
        Refusal{"ZeroAndWhiteBorder",
                sampler([](auto& d) {
                    // The two modes are each valid alone. They clash because one axis asks for
                    // zero outside the texture while another asks for opaque white in the same
                    // sampler.
                    d.s_address_mode = SamplerAddressMode::ClampToZero;
                    d.t_address_mode = SamplerAddressMode::ClampToBorderColor;
                    d.border_color = SamplerBorderColor::OpaqueWhite;
                }),
                "clamp-to-zero"},
        Refusal{"DepthCompareZero",
                depth_stencil([](auto& d) { d.depth_compare_function = static_cast<CompareFunction>(0); }),
                "depth compare"},
        Refusal{"StencilCompareNine",
                depth_stencil([](auto& d) {
                    // Stencil is switched on in every stencil case, so that the bad value belongs
                    // to state that is in use.
                    d.stencil_enabled = true;
                    d.stencil.stencil_compare_function = static_cast<CompareFunction>(9);
                }),
                "stencil compare"},
        Refusal{"StencilOperationNine",
                depth_stencil([](auto& d) {
                    d.stencil_enabled = true;
                    d.stencil.depth_failure_operation = static_cast<StencilOperation>(9);
                }),
                "stencil operation"},
        Refusal{"StencilMaskNineBits",
                depth_stencil([](auto& d) {
                    d.stencil_enabled = true;
                    // 0x100 is the first value that needs a ninth bit; the largest 8-bit mask is
                    // 0xFF.
                    d.stencil.write_mask = 0x100;
                }),
                "8 bits"},
        Refusal{"NoVertexFunction", pipeline([](auto& d, Device&) { d.vertex_function = nullptr; }),
                "no vertex function"},
        Refusal{"FragmentAsVertex",
                pipeline([](auto& d, Device&) { d.vertex_function = d.fragment_function; }), "no vertex function"},
        Refusal{"NoFragmentFunction", pipeline([](auto& d, Device&) { d.fragment_function = nullptr; }),
                "no fragment function"},
        Refusal{"TooManyVaryings",
                pipeline([](auto& d, Device& device) {
                    // Only the vertex function is swapped. The expected words name 41, one less
                    // than the 42 varyings of this entry.
                    d.vertex_function = test_library(device)->new_function("too_many_varyings");
                }),
                "41 varyings"},
        Refusal{"ColourFormat",
                pipeline([](auto& d, Device&) {
                    // A real format, but one for depth and stencil, so this tests the role of the
                    // format and not whether it is known.
                    d.color_attachment.pixel_format = PixelFormat::Depth32Float_Stencil8;
                }),
                "RGBA8Unorm"},
        Refusal{"WriteMaskBits", pipeline([](auto& d, Device&) { d.color_attachment.write_mask = 16; }),
                "write mask"},
        Refusal{"BlendFactorTwelve",
                pipeline([](auto& d, Device&) {
                    // Blending is switched on in each blend case, so that the bad factor or
                    // operation is one the pipeline would use.
                    d.color_attachment.blending_enabled = true;
                    d.color_attachment.destination_alpha_blend_factor = static_cast<BlendFactor>(12);
                }),
                "blend factor"},
        Refusal{"BlendOperationSix",
                pipeline([](auto& d, Device&) {
                    d.color_attachment.blending_enabled = true;
                    d.color_attachment.alpha_blend_operation = static_cast<BlendOperation>(6);
                }),
                "blend operation"},
        Refusal{"DepthWithoutStencil",
                pipeline([](auto& d, Device&) {
                    // Only the depth format is set. The same format on both attachments is
                    // accepted, as WhatIsAccepted shows.
                    d.depth_attachment_pixel_format = PixelFormat::Depth32Float_Stencil8;
                }),
                "share one"},
        Refusal{"RasterSamplesThree", pipeline([](auto& d, Device&) { d.raster_sample_count = 3; }), "1, 2 or 4"},
        Refusal{"AttributeBeyondStride",
                pipeline([](auto& d, Device&) {
                    // The values are format, offset and buffer index. A Float3 takes 12 bytes, so
                    // from offset 8 it ends at byte 20, past the stride of 16 given to buffer 1.
                    d.vertex_descriptor.attributes[2] = {VertexFormat::Float3, 8, 1};
                    d.vertex_descriptor.layouts[1].stride = 16;
                }),
                "outside the stride"},
        Refusal{"AttributeBufferEight",
                pipeline([](auto& d, Device&) {
                    // Format and offset are harmless here; the buffer index of 8 is what gets
                    // refused.
                    d.vertex_descriptor.attributes[0] = {VertexFormat::Float, 0, 8};
                }),
                "buffer index"},
        Refusal{"UnknownLibrarySource",
                [](Device& device, Error& e) { return device.new_library("no_such_source", &e) != nullptr; },
                "compilation failed"},
        Refusal{"EmptyBuffer", [](Device& device, Error& e) { return device.new_buffer(0, &e) != nullptr; },
                "at least one byte"},
        Refusal{"BufferWithoutItsBytes",
                [](Device& device, Error& e) { return device.new_buffer(nullptr, 16, &e) != nullptr; },
                "no source bytes"},
        Refusal{"TextureZeroHeight", texture([](auto& d) { d.height = 0; }), "1 to 16384"},
        Refusal{"TextureTooWide", texture([](auto& d) { d.width = 16385; }), "1 to 16384"},
        Refusal{"TextureTypeUnknown", texture([](auto& d) { d.texture_type = static_cast<TextureType>(7); }),
                "unknown texture type"},
        Refusal{"AddressModeUnknownS",
                sampler([](auto& d) { d.s_address_mode = static_cast<SamplerAddressMode>(6); }), "unknown address mode"},
        Refusal{"AddressModeUnknownT",
                sampler([](auto& d) { d.t_address_mode = static_cast<SamplerAddressMode>(6); }), "unknown address mode"},
        Refusal{"AddressModeUnknownR",
                sampler([](auto& d) { d.r_address_mode = static_cast<SamplerAddressMode>(6); }), "unknown address mode"},
        Refusal{"BorderColourUnknown", sampler([](auto& d) { d.border_color = static_cast<SamplerBorderColor>(3); }),
                "unknown border colour"},
        Refusal{"MinFilterUnknown", sampler([](auto& d) { d.min_filter = static_cast<SamplerMinMagFilter>(2); }),
                "unknown filter"},
        Refusal{"MagFilterUnknown", sampler([](auto& d) { d.mag_filter = static_cast<SamplerMinMagFilter>(2); }),
                "unknown filter"},
        Refusal{"MipFilterUnknown", sampler([](auto& d) { d.mip_filter = static_cast<SamplerMipFilter>(3); }),
                "unknown filter"},
        Refusal{"ZeroOnRAndBlackBorderOnS",
                sampler([](auto& d) {
                    // The same clash as ZeroAndWhiteBorder with the zero on the r axis and a black
                    // border on s: r takes part in the check, and an opaque black border is
                    // refused as well as a white one.
                    d.r_address_mode = SamplerAddressMode::ClampToZero;
                    d.s_address_mode = SamplerAddressMode::ClampToBorderColor;
                    d.border_color = SamplerBorderColor::OpaqueBlack;
                }),
                "clamp-to-zero"},
        Refusal{"StencilFailureOperationZero",
                depth_stencil([](auto& d) {
                    // The other stencil operation cases use 9; this one takes 0, so that the range
                    // is tested at its lower end too.
                    d.stencil_enabled = true;
                    d.stencil.stencil_failure_operation = static_cast<StencilOperation>(0);
                }),
                "stencil operation"},
        Refusal{"StencilPassOperationNine",
                depth_stencil([](auto& d) {
                    d.stencil_enabled = true;
                    d.stencil.depth_stencil_pass_operation = static_cast<StencilOperation>(9);
                }),
                "stencil operation"},
        Refusal{"StencilReadMaskNineBits",
                depth_stencil([](auto& d) {
                    d.stencil_enabled = true;
                    d.stencil.read_mask = 0x100;
                }),
                "8 bits"},
        Refusal{"VertexAsFragment",
                pipeline([](auto& d, Device&) { d.fragment_function = d.vertex_function; }), "no fragment function"},
        Refusal{"SourceBlendFactorZero",
                pipeline([](auto& d, Device&) {
                    // 0 tests the lower end of the blend factors, where the other factor cases use
                    // 12.
                    d.color_attachment.blending_enabled = true;
                    d.color_attachment.source_rgb_blend_factor = static_cast<BlendFactor>(0);
                }),
                "blend factor"},
        Refusal{"DestinationColourBlendFactorTwelve",
                pipeline([](auto& d, Device&) {
                    d.color_attachment.blending_enabled = true;
                    d.color_attachment.destination_rgb_blend_factor = static_cast<BlendFactor>(12);
                }),
                "blend factor"},
        Refusal{"SourceAlphaBlendFactorTwelve",
                pipeline([](auto& d, Device&) {
                    d.color_attachment.blending_enabled = true;
                    d.color_attachment.source_alpha_blend_factor = static_cast<BlendFactor>(12);
                }),
                "blend factor"},
        Refusal{"ColourBlendOperationZero",
                pipeline([](auto& d, Device&) {
                    d.color_attachment.blending_enabled = true;
                    d.color_attachment.rgb_blend_operation = static_cast<BlendOperation>(0);
                }),
                "blend operation"},
        Refusal{"DepthFormatOfColour",
                pipeline([](auto& d, Device&) { d.depth_attachment_pixel_format = PixelFormat::RGBA8Unorm; }),
                "must be Depth32Float_Stencil8"},
        Refusal{"StencilFormatOfColour",
                pipeline([](auto& d, Device&) { d.stencil_attachment_pixel_format = PixelFormat::RGBA8Unorm; }),
                "must be Depth32Float_Stencil8"},
        Refusal{"AttributeFormatUnknown",
                pipeline([](auto& d, Device&) {
                    // Offset and buffer index are both 0, so the format number is the only odd
                    // value in the attribute.
                    d.vertex_descriptor.attributes[1] = {static_cast<VertexFormat>(40), 0, 0};
                }),
                "unknown format"},
        Refusal{"StepFunctionUnknown",
                pipeline([](auto& d, Device&) {
                    // A Float4 fills the 16-byte stride exactly, so the attribute fits and only
                    // the step function is left to refuse.
                    d.vertex_descriptor.attributes[0] = {VertexFormat::Float4, 0, 0};
                    d.vertex_descriptor.layouts[0] = {16, static_cast<VertexStepFunction>(2), 1};
                }),
                "unknown step function"},
        Refusal{"AttributeWithoutAStride",
                pipeline([](auto& d, Device&) {
                    // A Float needs 4 bytes and the stride is 0. The step function is left at its
                    // default; with a constant step function a stride of 0 is accepted, as
                    // WhatIsAccepted shows.
                    d.vertex_descriptor.attributes[0] = {VertexFormat::Float, 0, 0};
                    d.vertex_descriptor.layouts[0].stride = 0;
                }),
                "outside the stride"}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the refusals: values at the very edge of what is allowed, which a check made
// too strict would turn away.
TEST(Creation, WhatIsAccepted) {
    Device device(3);
    EXPECT_EQ(device.worker_threads(), 3u);
    EXPECT_FALSE(device.name().empty());
    for (std::uint32_t n : {1u, 2u, 4u}) EXPECT_TRUE(device.supports_texture_sample_count(n)) << n;
    for (std::uint32_t n : {0u, 3u, 8u}) EXPECT_FALSE(device.supports_texture_sample_count(n)) << n;
    EXPECT_EQ(device.executor().threads(), 3u);
    // The standard lets hardware_concurrency return 0 when the number is unknown; a default Device
    // must then still have one worker.
    const unsigned hardware = std::thread::hardware_concurrency();
    Device by_default;
    EXPECT_EQ(by_default.worker_threads(), hardware == 0 ? 1u : hardware);
    EXPECT_EQ(by_default.executor().threads(), by_default.worker_threads());

    TextureDescriptor t;
    t.width = 16384;
    t.height = 1;
    // 16384 is 2 to the 14th, so halving down to 1 gives levels 0 to 14, which is 15 in all. One
    // more would be refused.
    t.mipmap_level_count = 15;
    Error e;
    const auto tall = device.new_texture(t, &e);
    ASSERT_NE(tall, nullptr) << e.description;
    EXPECT_EQ(tall->level_width(14), 1u);
    // The height is 1 from the start and stays 1 on smaller levels instead of halving to 0.
    EXPECT_EQ(tall->level_height(3), 1u);
    // Level 15 is one past the last; asking for its size gives 0 and no failure.
    EXPECT_EQ(tall->level_width(15), 0u);

    RenderPipelineDescriptor p = good_pipeline(device);
    // Depth and stencil must name the same format; setting only one of them is the
    // DepthWithoutStencil refusal.
    p.depth_attachment_pixel_format = p.stencil_attachment_pixel_format = PixelFormat::Depth32Float_Stencil8;
    p.vertex_descriptor.attributes[0] = {VertexFormat::Float4, 0, 0};
    // With a constant step function a stride of 0 is valid, although the Float4 attribute takes 16
    // bytes.
    p.vertex_descriptor.layouts[0] = {0, VertexStepFunction::Constant, 0};
    p.raster_sample_count = 4;
    EXPECT_NE(device.new_render_pipeline_state(p, &e), nullptr) << e.description;

    const std::uint8_t bytes[3] = {1, 2, 3};
    const auto b = device.new_buffer(bytes, 3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(b->contents(), b->contents() + 3), std::vector<std::uint8_t>({1, 2, 3}));
}

// ---- texture regions ----

std::vector<std::uint8_t> pattern(std::uint32_t w, std::uint32_t h, std::uint8_t seed) {
    // The width is widened first, so the product is computed in size_t and not in 32 bits.
    std::vector<std::uint8_t> v(std::size_t{w} * h * 4);
    // Wraps modulo 256: seed 1 gives 31, 38, 45 and so on. As 31 is odd, different seeds below 256
    // give different first bytes, so even a single pixel tells two seeds apart.
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::uint8_t>(seed * 31 + i * 7);
    return v;
}

// Writes all 24 planes before reading any back. Checking each plane right after its own write
// would miss a later write that lands in the wrong level or face.
TEST(TextureRegions, EachLevelAndSliceKeepsItsOwnPixels) {
    Device device(1);
    TextureDescriptor d;
    d.texture_type = TextureType::TypeCube;
    d.width = d.height = 8;
    // The full chain for 8 by 8: 8, 4, 2 and 1.
    d.mipmap_level_count = 4;
    const auto cube = device.new_texture(d);
    ASSERT_NE(cube, nullptr);
    for (std::uint32_t slice = 0; slice < 6; ++slice) {
        for (std::uint32_t level = 0; level < 4; ++level) {
            const std::uint32_t s = cube->level_width(level);
            // slice * 4 + level gives each plane its own seed, from 0 to 23; face 5 at level 3 has
            // 23. The reading loop must use the same formula.
            const auto bytes = pattern(s, s, static_cast<std::uint8_t>(slice * 4 + level));
            // The region is origin then size. It covers the whole level, with rows packed tightly
            // at 4 bytes a pixel.
            ASSERT_TRUE(cube->replace_region({{0, 0}, {s, s}}, level, slice, bytes.data(), s * 4));
        }
    }
    for (std::uint32_t slice = 0; slice < 6; ++slice) {
        for (std::uint32_t level = 0; level < 4; ++level) {
            const std::uint32_t s = cube->level_width(level);
            std::vector<std::uint8_t> got(std::size_t{s} * s * 4);
            ASSERT_TRUE(cube->get_bytes(got.data(), s * 4, {{0, 0}, {s, s}}, level, slice));
            EXPECT_EQ(got, pattern(s, s, static_cast<std::uint8_t>(slice * 4 + level)))
                << "slice " << slice << " level " << level;
        }
    }
    // The planes end with the last level and the last face.
    EXPECT_NE(cube->resident_plane(3, 5).rgba, nullptr);
    // Level 3 of an 8-wide face is one pixel wide.
    EXPECT_EQ(cube->resident_plane(3, 5).width, 1u);
    // Past the last level or face the answer is an empty plane, with null bytes and zero size, so
    // callers can test rgba.
    EXPECT_EQ(cube->resident_plane(4, 0).rgba, nullptr);
    EXPECT_EQ(cube->resident_plane(4, 0).width, 0u);
    EXPECT_EQ(cube->resident_plane(0, 6).rgba, nullptr);
}

TEST(TextureRegions, ASubRegionWithAWiderRowPitch) {
    Device device(1);
    TextureDescriptor d;
    d.width = 5;
    d.height = 4;
    const auto t = device.new_texture(d);
    // Two rows of three pixels, rows 16 bytes apart in the source.
    std::vector<std::uint8_t> source(32, 0xEE);
    // Row 0 gets the bytes 1 to 12 and row 1 gets 13 to 24, with the last 4 bytes of each 16 left
    // at 0xEE. None of the pixel bytes is 0, so they stand out from untouched texels.
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 12; ++i) source[row * 16 + i] = static_cast<std::uint8_t>(row * 12 + i + 1);
    // Three pixels take 12 bytes but the pitch is 16. A copy that stepped by 12 would start its
    // second row on the 0xEE filler.
    ASSERT_TRUE(t->replace_region({{1, 2}, {3, 2}}, 0, 0, source.data(), 16));
    std::vector<std::uint8_t> whole(5 * 4 * 4);
    ASSERT_TRUE(t->get_bytes(whole.data(), 20, {{0, 0}, {5, 4}}, 0, 0));
    for (std::uint32_t y = 0; y < 4; ++y) {
        for (std::uint32_t x = 0; x < 5; ++x) {
            // The region spans x 1 to 3 and y 2 to 3; y needs no upper bound because 3 is the last
            // row.
            const bool inside = x >= 1 && x <= 3 && y >= 2;
            for (std::uint32_t c = 0; c < 4; ++c) {
                // The inverse of the fill above. For x 2, y 3 and channel 1 it gives 12 + 4 + 1 +
                // 1 = 18, which is source[21]. Everything outside must be 0, the content of a new
                // texture.
                const std::uint8_t want = inside ? static_cast<std::uint8_t>((y - 2) * 12 + (x - 1) * 4 + c + 1) : 0;
                EXPECT_EQ(whole[(y * 5 + x) * 4 + c], want) << x << "," << y << " channel " << c;
            }
        }
    }
    // Read back into a wider pitch: the gap bytes stay as they were.
    std::vector<std::uint8_t> out(2 * 16, 0x55);
    ASSERT_TRUE(t->get_bytes(out.data(), 16, {{1, 2}, {3, 2}}, 0, 0));
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 12; ++i) EXPECT_EQ(out[row * 16 + i], source[row * 16 + i]);
        // 0x55 differs from the 0xEE in the source, so any write into the gap would show.
        for (int i = 12; i < 16; ++i) EXPECT_EQ(out[row * 16 + i], 0x55);
    }
}

// Null bytes are refused only for a region that has pixels.
TEST(TextureRegions, NoBytesOnlyForAnEmptyRegion) {
    struct Case {
        const char* name;
        Region region;
        // Whether both copies should return true. An empty region succeeds with nothing to copy,
        // so its null pointer never matters.
        bool taken;
    };
    const Case cases[] = {
        {"a pixel", {{0, 0}, {1, 1}}, false},
        {"no width", {{0, 0}, {0, 3}}, true},
        {"no height", {{1, 1}, {2, 0}}, true},
    };
    Device device(1);
    TextureDescriptor d;
    d.width = d.height = 4;
    const auto t = device.new_texture(d);
    ASSERT_NE(t, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One Error for each direction, since the two refusals are worded differently.
        Error e, f;
        EXPECT_EQ(t->replace_region(c.region, 0, 0, nullptr, 16, &e), c.taken);
        EXPECT_EQ(t->get_bytes(nullptr, 16, c.region, 0, 0, &f), c.taken);
        if (!c.taken) {
            EXPECT_NE(e.description.find("no source bytes"), std::string::npos) << e.description;
            EXPECT_NE(f.description.find("no destination"), std::string::npos) << f.description;
        }
    }
    // 4 by 4 pixels of 4 bytes make the 64 bytes checked; neither the refused nor the empty copies
    // may have changed them.
    const TexturePlane p = t->plane(0, 0);
    for (std::size_t i = 0; i < 64; ++i) ASSERT_EQ(p.rgba[i], 0);
}

struct RegionRefusal {
    const char* name;
    // Must be a texture that can be created. The test stops if it is not, because it is the copy
    // that should be refused.
    TextureDescriptor texture;
    Region region;
    std::uint32_t level, slice;
    // In bytes, used for the write as well as the read.
    std::size_t pitch;
    // Has to occur in the descriptions of both directions, so a row can only use words the two
    // refusals share.
    const char* words;
};

void PrintTo(const RegionRefusal& c, std::ostream* os) { *os << c.name; }

class RegionRefusals : public ::testing::TestWithParam<RegionRefusal> {};

// A plain texture descriptor with only size and levels set; the rest keeps its defaults.
TextureDescriptor flat(std::uint32_t w, std::uint32_t h, std::uint32_t levels = 1) {
    TextureDescriptor d;
    d.width = w;
    d.height = h;
    d.mipmap_level_count = levels;
    return d;
}

// Takes the descriptor by value and returns the changed copy, so size and levels carry over from
// flat().
TextureDescriptor with(TextureDescriptor d, PixelFormat f, TextureType type, std::uint32_t samples,
                       StorageMode storage) {
    d.pixel_format = f;
    d.texture_type = type;
    d.sample_count = samples;
    d.storage_mode = storage;
    return d;
}

// Tries the same bad region as a write and as a read. Each must fail with the expected words, and
// neither may leave a partial copy in the texture or in the caller's buffer.
TEST_P(RegionRefusals, NeitherWayCopiesAnything) {
    const RegionRefusal& c = GetParam();
    Device device(1);
    const auto t = device.new_texture(c.texture);
    ASSERT_NE(t, nullptr);
    // Filled with a value other than 0, so that even one byte reaching the texture would show
    // against its zeros.
    std::vector<std::uint8_t> bytes(4096, 0xAB);
    Error e;
    EXPECT_FALSE(t->replace_region(c.region, c.level, c.slice, bytes.data(), c.pitch, &e));
    EXPECT_NE(e.description.find(c.words), std::string::npos) << e.description;
    Error f;
    std::vector<std::uint8_t> out(4096, 0x11);
    EXPECT_FALSE(t->get_bytes(out.data(), c.pitch, c.region, c.level, c.slice, &f));
    EXPECT_NE(f.description.find(c.words), std::string::npos) << f.description;
    EXPECT_EQ(out, std::vector<std::uint8_t>(4096, 0x11));
    // The texture's first level still holds zeros.
    const TexturePlane p = t->plane(0, 0);
    // A plane without colour bytes has nothing to compare. Where there are some, the samples
    // factor takes in every sample of a multisample texture.
    if (p.rgba != nullptr) {
        for (std::size_t i = 0; i < std::size_t{p.width} * p.height * p.samples * 4; ++i) ASSERT_EQ(p.rgba[i], 0);
    }
}

// Level 1 of an 8 by 8 texture is 4 by 4, so x 2 with width 3 ends at 5, and y 3 with height 2
// does too. In HugeOriginWraps, 0xFFFFFFFF + 2 wraps to 1 in 32 bits, so a plain sum compared with
// 8 would let it through. Eight pixels need 32 bytes per row, which makes 31 one short. The last
// three rows have a valid region and are refused for the kind of texture.
INSTANTIATE_TEST_SUITE_P(
    Textures, RegionRefusals,
    ::testing::Values(
        RegionRefusal{"RightOfTheLevel", flat(8, 8, 2), {{2, 0}, {3, 1}}, 1, 0, 64, "outside the level"},
        RegionRefusal{"HugeOriginWraps", flat(8, 8), {{0xFFFFFFFFu, 0}, {2, 1}}, 0, 0, 64, "outside the level"},
        RegionRefusal{"BelowTheLevel", flat(8, 8, 2), {{0, 3}, {1, 2}}, 1, 0, 64, "outside the level"},
        RegionRefusal{"LevelBeyond", flat(8, 8, 2), {{0, 0}, {1, 1}}, 2, 0, 64, "mipmap level"},
        RegionRefusal{"SliceBeyond", flat(8, 8), {{0, 0}, {1, 1}}, 0, 1, 64, "slice"},
        RegionRefusal{"PitchShort", flat(8, 8), {{0, 0}, {8, 1}}, 0, 0, 31, "bytes per row"},
        RegionRefusal{"Depth",
                      with(flat(8, 8), PixelFormat::Depth32Float_Stencil8, TextureType::Type2D, 1,
                           StorageMode::Shared),
                      {{0, 0}, {1, 1}}, 0, 0, 64, "RGBA8Unorm"},
        RegionRefusal{"Multisample",
                      with(flat(8, 8), PixelFormat::RGBA8Unorm, TextureType::Type2DMultisample, 4,
                           StorageMode::Shared),
                      {{0, 0}, {1, 1}}, 0, 0, 64, "single-sample"},
        RegionRefusal{"Private",
                      with(flat(8, 8), PixelFormat::RGBA8Unorm, TextureType::Type2D, 1, StorageMode::Private),
                      {{0, 0}, {1, 1}}, 0, 0, 64, "private"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- libraries ----

TEST(Libraries, FunctionsByName) {
    Device device(1);
    auto library = test_library(device);
    const auto v = library->new_function("copy_vertex");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->function_type(), FunctionType::Vertex);
    // The function carries the registered pointer itself, not a wrapper around it.
    EXPECT_EQ(v->entry().vertex, &copy_vertex);
    // One letter too many: names must match in full, not by prefix.
    EXPECT_EQ(library->new_function("copy_vertexx"), nullptr);
    EXPECT_EQ(library->new_function(""), nullptr);
    Error e;
    // The overload with constants also takes an Error, which is how a missing name gets reported
    // in words.
    EXPECT_EQ(library->new_function("missing", FunctionConstantValues{}, &e), nullptr);
    EXPECT_NE(e.description.find("\"missing\" not found"), std::string::npos) << e.description;
}

TEST(Libraries, SpecialisationIsPreparedOncePerFunction) {
    Device device(1);
    auto library = test_library(device);
    struct Case {
        bool set;
        int4 value;
        // The number expected in the prepared data; any negative value means that new_function
        // must return null.
        int prepared;  // -1: refused
        const char* words;
    };
    const Case cases[] = {
        {true, {7, 0, 0, 0}, 7, ""},
        {true, {0, -1, -1, -1}, 0, ""},
        {true, {10, 0, 0, 0}, -1, "out of range"},
        {false, {}, -1, "constant 3 missing"},
    };
    for (const Case& c : cases) {
        FunctionConstantValues constants;
        // An unrelated constant, well outside 0 to 9. It must not be mistaken for constant 3, and
        // the last case still has to report 3 as missing although the set is not empty.
        constants.set(0, {99, 99, 99, 99});
        if (c.set) {
            // A valid value set first and then replaced. Were the first one kept, 7 would come out
            // as 1 and the 10 would not be refused.
            constants.set(3, {1, 1, 1, 1});
            constants.set(3, c.value);  // the last value set holds
        }
        // Reset for each case, so that the counts below belong to this case alone.
        prepare_calls = 0;
        Error e;
        const auto f = library->new_function("numbered_fragment", constants, &e);
        EXPECT_EQ(prepare_calls, 1);
        if (c.prepared < 0) {
            EXPECT_EQ(f, nullptr);
            EXPECT_NE(e.description.find(c.words), std::string::npos) << e.description;
            // Without a function there is no prepared data to read and no pipeline to build.
            continue;
        }
        ASSERT_NE(f, nullptr) << e.description;
        // Casts back to the type that prepare_number stored.
        EXPECT_EQ(*static_cast<const int*>(f->specialised()), c.prepared);
        // A pipeline built from it prepares nothing again.
        RenderPipelineDescriptor d = good_pipeline(device);
        d.fragment_function = f;
        const auto p = device.new_render_pipeline_state(d, &e);
        ASSERT_NE(p, nullptr) << e.description;
        EXPECT_EQ(prepare_calls, 1);
        // Compares addresses: the pipeline refers to the same prepared object, not to an equal
        // copy.
        EXPECT_EQ(p->fragment_function().specialised(), f->specialised());
    }
    // By name alone, a function needing constants is refused.
    EXPECT_EQ(library->new_function("numbered_fragment"), nullptr);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

// The device's shader library: its entry points by name, the function
// constants that specialise them, and what the vertex and fragment
// functions compute for one vertex or one fragment, called directly with
// hand-made bindings.
#include <gtest/gtest.h>

#include "d3d9/pc_shader.h"
#include "mac/metal_shader_library.h"
#include "metal/metal_api.h"
#include "metal/raster_rules.h"
#include "tests/d3d9/shader_words.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace lib = velora::mac::shader_library;
namespace metal = velora::metal;
namespace sw = velora::test_support::shader_words;
using velora::metal::float4;
using velora::metal::int4;

// Makes a device of its own for each call and hands back the library after that device is gone. A
// failure is reported with EXPECT, because gtest's ASSERT macros need a void function, so callers
// check the pointer again before using it.
std::shared_ptr<metal::Library> library() {
    metal::Device device(1);
    metal::Error error;
    auto l = device.new_library(lib::kSourceName, &error);
    EXPECT_NE(l, nullptr) << error.description;
    return l;
}

// Packs blob ids four to an int4 constant, starting at constant index first. The ids may be fewer
// than slots; set_program_constants fills the rest with -1, so even an empty list yields a
// complete set of constants.
metal::FunctionConstantValues programs(std::uint32_t first, std::uint32_t slots, std::vector<std::uint32_t> ids) {
    metal::FunctionConstantValues values;
    lib::set_program_constants(values, first, slots, ids.data(), ids.size());
    return values;
}

// Pixel lists occupy constants 0 to 3, four ids each, which makes room for 16 programs.
metal::FunctionConstantValues pixel_programs(std::vector<std::uint32_t> ids) {
    return programs(lib::kPixelProgramConstant, lib::kPixelPrograms, std::move(ids));
}

// Vertex lists occupy constants 16 to 23, room for 32 programs. The two ranges do not overlap, so
// a list built for one stage leaves the other stage's constants unset.
metal::FunctionConstantValues vertex_programs(std::vector<std::uint32_t> ids) {
    return programs(lib::kVertexProgramConstant, lib::kVertexPrograms, std::move(ids));
}

// ---------------------------------------------------------------- lookup

TEST(MetalLibrary, EntryPointsAreFoundByNameAndStage) {
    const auto l = library();
    ASSERT_NE(l, nullptr);
    struct Case {
        const char* name;
        // True for the functions that must be specialised with a program list before they can be
        // made.
        bool constants;
        metal::FunctionType type;
    } cases[] = {
        {"pc_vertex", false, metal::FunctionType::Vertex},
        {"pc_native_vertex", true, metal::FunctionType::Vertex},
        {"pc_ffp", false, metal::FunctionType::Fragment},
        {"pc_ps11", true, metal::FunctionType::Fragment},
        {"pc_ps14", true, metal::FunctionType::Fragment},
    };
    for (const Case& c : cases) {
        const std::uint32_t first = c.type == metal::FunctionType::Vertex ? lib::kVertexProgramConstant
                                                                           : lib::kPixelProgramConstant;
        const std::uint32_t slots = c.type == metal::FunctionType::Vertex ? lib::kVertexPrograms : lib::kPixelPrograms;
        metal::Error error;
        // An empty id list is enough here: each constant is then set to four times -1, which
        // satisfies the function without naming a program.
        const auto f = c.constants ? l->new_function(c.name, programs(first, slots, {}), &error) : l->new_function(c.name);
        ASSERT_NE(f, nullptr) << c.name << ": " << error.description;
        EXPECT_EQ(f->function_type(), c.type) << c.name;
        EXPECT_STREQ(f->name(), c.name);
    }
}

TEST(MetalLibrary, UnknownNamesFailLikeACompileError) {
    metal::Device device(1);
    metal::Error error;
    EXPECT_EQ(device.new_library("no such shader source", &error), nullptr);
    EXPECT_NE(error.description.find("no such shader source"), std::string::npos) << error.description;

    const auto l = library();
    ASSERT_NE(l, nullptr);
    // Near misses of real names, one with a character added and one in upper case, so the lookup
    // has to match the whole name and its case.
    for (const char* name : {"pc_vertex2", "fxaa_fs", "", "PC_FFP"}) {
        metal::Error e;
        EXPECT_EQ(l->new_function(name, {}, &e), nullptr) << name;
        EXPECT_NE(e.description.find("not found"), std::string::npos) << name << ": " << e.description;
    }
}

// A specialised function needs every constant of its list; a list with one
// constant missing is refused with the constant named.
TEST(MetalLibrary, SpecialisationNeedsEveryProgramConstant) {
    const auto l = library();
    ASSERT_NE(l, nullptr);
    struct Case {
        const char* name;
        std::uint32_t first, count;
        // Counted from first, not an absolute index: with first 16 and missing 7, constant 23 is
        // left out and the message must name pc_vs_program7.
        std::uint32_t missing;
        const char* named;
    } cases[] = {
        {"pc_ps11", 0, 4, 0, "pc_program0"},
        {"pc_ps14", 0, 4, 3, "pc_program3"},
        {"pc_native_vertex", 16, 8, 7, "pc_vs_program7"},
        {"pc_native_vertex", 16, 8, 0, "pc_vs_program0"},
    };
    for (const Case& c : cases) {
        metal::FunctionConstantValues values;
        // Sets each constant of the function's range but the missing one, so the refusal can come
        // from that one gap alone.
        for (std::uint32_t i = 0; i < c.count; ++i)
            if (i != c.missing) values.set(c.first + i, {-1, -1, -1, -1});
        metal::Error error;
        EXPECT_EQ(l->new_function(c.name, values, &error), nullptr) << c.name;
        EXPECT_NE(error.description.find(c.named), std::string::npos) << error.description;
        // The pixel constants do not specialise a vertex function, nor the
        // reverse.
        metal::FunctionConstantValues other;
        // Fills the other stage's range instead: 0 to 7 for a vertex function, 16 to 23 for a
        // pixel function. No constant the function needs is then set. This call also passes no
        // error object, so failing without one has to work.
        const std::uint32_t other_first = c.first == 0 ? 16 : 0;
        for (std::uint32_t i = 0; i < 8; ++i) other.set(other_first + i, {-1, -1, -1, -1});
        EXPECT_EQ(l->new_function(c.name, other, nullptr), nullptr) << c.name;
    }
}

TEST(MetalLibrary, ProgramConstantsArePaddedWithMinusOne) {
    // Five ids fill the first constant and one lane of the second. Id 0 is among them because it
    // is a valid blob id, which is why unused lanes hold -1 and not 0.
    const std::vector<std::uint32_t> ids = {7, 3, 59, 0, 12};
    const auto values = pixel_programs(ids);
    int4 v;
    ASSERT_TRUE(values.get(0, v));
    EXPECT_EQ(std::vector<std::int32_t>({v.x, v.y, v.z, v.w}), std::vector<std::int32_t>({7, 3, 59, 0}));
    ASSERT_TRUE(values.get(1, v));
    EXPECT_EQ(std::vector<std::int32_t>({v.x, v.y, v.z, v.w}), std::vector<std::int32_t>({12, -1, -1, -1}));
    for (std::uint32_t c = 2; c < 4; ++c) {
        ASSERT_TRUE(values.get(c, v));
        EXPECT_EQ(std::vector<std::int32_t>({v.x, v.y, v.z, v.w}), std::vector<std::int32_t>({-1, -1, -1, -1}));
    }
    // Constant 4 lies past the four pixel constants and was not set, so get reports false.
    EXPECT_FALSE(values.get(4, v));
    // One id still sets the whole vertex range: constant 23 is the last one written and 24 is
    // outside it.
    const auto vs = vertex_programs({1});
    EXPECT_TRUE(vs.get(23, v));
    EXPECT_EQ(v.w, -1);
    EXPECT_FALSE(vs.get(24, v));
}

// ---------------------------------------------------------------- calling functions

// Installs a decoded body as the program of a blob id for the test's life.
class Blobs {
public:
    // The blob tables are globals shared by the tests of this process, so the saved programs must
    // go back, or a later test would run this test's bodies.
    ~Blobs() {
        for (auto& [slot, old] : saved_) *slot = std::move(old);
    }
    // The version picks the table: vertex 1.1, pixel 1.1, and the 1.4 table for any other value.
    // The id must lie inside that table. The ASSERT leaves only this method when decoding fails;
    // the calling test carries on with the failure recorded.
    void put(std::uint32_t version, std::uint32_t id, const std::vector<std::uint32_t>& words) {
        velora::platform::pc_shader::BlobProgram* slot = version == velora::platform::kPcVs11
                                                             ? &velora::platform::PcShaderBlobFns_vs.at(id)
                                                         : version == velora::platform::kPcPs11
                                                             ? &velora::platform::PcShaderBlobFns_ps11.at(id)
                                                             : &velora::platform::PcShaderBlobFns_ps14.at(id);
        // The old program is copied before decode_blob writes into the slot, so a decode that
        // fails halfway is undone as well.
        saved_.emplace_back(slot, *slot);
        std::uint32_t bad = 0;
        std::string reason;
        ASSERT_TRUE(velora::platform::pc_shader::decode_blob(version, words.data(),
                                                             static_cast<std::uint32_t>(words.size()), *slot, bad,
                                                             reason))
            << reason;
    }

private:
    // Each entry pairs the address of a table slot with the program it held before. The addresses
    // must stay valid until the destructor runs.
    std::vector<std::pair<velora::platform::pc_shader::BlobProgram*, velora::platform::pc_shader::BlobProgram>> saved_;
};

// One fragment's inputs: varyings, derivatives, bindings and the uniforms.
struct Fragment {
    lib::Uniforms uniforms{};
    // The byte image of uniforms that buffer 0 points at. It is a member so that the memory
    // outlives the call that binds it.
    std::vector<std::uint8_t> uniform_bytes;
    // Two colours of four floats, eight texture coordinate sets of four floats and one fog factor:
    // 8 + 32 + 1 = 41.
    std::array<float, 41> varyings{};
    // Both derivative arrays stay zero, as if the varyings did not change from one pixel to the
    // next.
    std::array<float, 41> ddx{};
    std::array<float, 41> ddy{};
    metal::FragmentResources resources{};
    // Must be set before run, which uses it without a check.
    std::shared_ptr<metal::Function> function;

    Fragment() {
        // Zeroed entries would read as blob id 0, so the lists are set to -1, the value that names
        // no program.
        for (auto& p : uniforms.program) p = {-1, -1, -1, -1};
        uniforms.fog_params.w = 1.0f;
        // Texture coordinates pointing along +x, which a cube reads too.
        for (std::uint32_t t = 0; t < 8; ++t) {
            // The x part, 1, is larger than 0.25 and 0.5, so a cube lookup takes x as its major
            // axis and lands on the +x face.
            const float4 c{1.0f, 0.25f, 0.5f, 1.0f};
            std::memcpy(&varyings[lib::kVaryingT0 + 4 * t], &c, sizeof c);
        }
    }
    void diffuse(float4 c) { std::memcpy(&varyings[lib::kVaryingD0], &c, sizeof c); }
    void specular(float4 c) { std::memcpy(&varyings[lib::kVaryingD1], &c, sizeof c); }
    // The colour the function writes; false when it discards the fragment.
    bool run(float4& colour, float clip_w = 1.0f) {
        // The record is copied again on each run, so changes made to uniforms after construction
        // or after an earlier run take effect. The binding points into this object and has to be
        // renewed after the resize, which may move the bytes.
        uniform_bytes.resize(sizeof uniforms);
        std::memcpy(uniform_bytes.data(), &uniforms, sizeof uniforms);
        resources.buffers[0] = {uniform_bytes.data(), uniform_bytes.size()};
        metal::FragmentIn in;
        // Pixel centre at (0.5, 0.5). As for a Metal fragment position, w carries the reciprocal
        // of the clip-space w: clip_w 4 is passed as 0.25, and the depth fog gets 4 back from it.
        in.position = {0.5f, 0.5f, 0.5f, 1.0f / clip_w};
        in.varyings = varyings.data();
        in.ddx = ddx.data();
        in.ddy = ddy.data();
        in.resources = &resources;
        in.specialised = function->specialised();
        return function->entry().fragment(in, colour);
    }
};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Compares each channel on its own, so one call can report several wrong channels. A NaN channel
// fails, because no distance to NaN is within the tolerance.
void expect_colour(const float4& got, const float4& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-6f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-6f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-6f) << what;
    EXPECT_NEAR(got.w, want.w, 1e-6f) << what;
}

// The specialised list decides which blobs run and in which order; -1 and
// ids without a program run nothing.
TEST(MetalLibrary, PixelProgramsRunTheListedBlobsInOrder) {
    using namespace sw;
    Blobs blobs;
    // Program 2 overwrites r0 with c2, while program 3 adds c3 to what r0 holds, so the order
    // shows in the result: 2 then 3 gives 0.25 + 0.5 = 0.75, and 3 then 2 gives 0.25 because the
    // move discards the sum.
    blobs.put(velora::platform::kPcPs11, 2, {op(MOV), d(kTemp, 0), s(kConst, 2)});
    blobs.put(velora::platform::kPcPs11, 3, {op(ADD), d(kTemp, 0), s(kTemp, 0), s(kConst, 3)});
    blobs.put(velora::platform::kPcPs14, 5, {op(MOV), d(kTemp, 0), s(kConst, 5)});
    const auto l = library();
    ASSERT_NE(l, nullptr);
    struct Case {
        const char* name;
        // The list with 3 alone gives 0.5, which shows that r0 starts at 0. Ids 60 and 4000 have
        // no program and must be passed over without disturbing the result of program 2.
        std::vector<std::uint32_t> ids;
        float4 want;  // c2 = 0.25, c3 = 0.5, c5 = 0.125 in every channel
    } cases[] = {
        {"pc_ps11", {2}, {0.25f, 0.25f, 0.25f, 0.25f}},
        {"pc_ps11", {2, 3}, {0.75f, 0.75f, 0.75f, 0.75f}},
        {"pc_ps11", {3, 2}, {0.25f, 0.25f, 0.25f, 0.25f}},
        {"pc_ps11", {3}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {"pc_ps11", {}, {0.0f, 0.0f, 0.0f, 0.0f}},
        {"pc_ps11", {2, 60, 4000}, {0.25f, 0.25f, 0.25f, 0.25f}},
        {"pc_ps14", {5}, {0.125f, 0.125f, 0.125f, 0.125f}},
    };
    for (const Case& c : cases) {
        Fragment f;
        // The constants not named below stay zero, so a program reading the wrong register would
        // give a different colour.
        for (int k = 0; k < 8; ++k) f.uniforms.PC[k] = {0.0f, 0.0f, 0.0f, 0.0f};
        f.uniforms.PC[2] = {0.25f, 0.25f, 0.25f, 0.25f};
        f.uniforms.PC[3] = {0.5f, 0.5f, 0.5f, 0.5f};
        f.uniforms.PC[5] = {0.125f, 0.125f, 0.125f, 0.125f};
        metal::Error error;
        f.function = l->new_function(c.name, pixel_programs(c.ids), &error);
        ASSERT_NE(f.function, nullptr) << error.description;
        float4 colour;
        ASSERT_TRUE(f.run(colour));
        // The id list goes into the failure message, since several cases share one function name.
        std::string ids;
        for (auto id : c.ids) ids += std::to_string(id) + " ";
        expect_colour(colour, c.want, std::string(c.name) + " ids " + ids);
    }
}

// A program may leave r0 above 1 or NaN: the colour is held in [0, 1]
// before fog mixes it, as the processor device's pixel steps do, so both
// devices write the same pixel (fog colour 0 and factor 0.5 give 0.5 for
// red 1.5, not 0.75; NaN gives 0).
TEST(MetalLibrary, PixelProgramResultIsClampedBeforeFog) {
    using namespace sw;
    Blobs blobs;
    blobs.put(velora::platform::kPcPs11, 2, {op(MOV), d(kTemp, 0), s(kConst, 2)});
    const auto l = library();
    ASSERT_NE(l, nullptr);
    // One channel above 1, one NaN, one below 0, and an alpha above 1, so each way out of [0, 1]
    // is met in a single run.
    const float4 result{1.5f, kNaN, -0.5f, 1.5f};
    Fragment f;
    for (int k = 0; k < 8; ++k) f.uniforms.PC[k] = {0.0f, 0.0f, 0.0f, 0.0f};
    f.uniforms.PC[2] = result;
    f.varyings[lib::kVaryingFog] = 0.5f;
    f.uniforms.fog_colour = {0.0f, 0.0f, 0.0f, 0.0f};
    // Mode 4 takes the fog factor from the fog varying set above, so no depth enters the result.
    f.uniforms.fog_params = {4.0f, 0.0f, 0.0f, 1.0f};
    metal::Error error;
    f.function = l->new_function("pc_ps11", pixel_programs({2}), &error);
    ASSERT_NE(f.function, nullptr) << error.description;
    float4 colour{-1, -1, -1, -1};
    ASSERT_TRUE(f.run(colour));
    // Red 1.5 is held to 1 and mixed half with fog colour 0, giving 0.5. NaN and -0.5 both become
    // 0. Alpha is clamped to 1 but not fogged, or it would be 0.5 too.
    expect_colour(colour, {0.5f, 0.0f, 0.0f, 1.0f}, "r0 (1.5, NaN, -0.5, 1.5) under fog 0.5");

    // The processor device's steps over the same colour and fog.
    metal::rules::PixelRules rules{};
    rules.fog = true;
    rules.fog_mode = 0;
    rules.fog_colour = {0.0f, 0.0f, 0.0f, 0.0f};
    rules.write_mask = 0xF;
    // The starting value 9 is not a byte the expected colour can give (128, 0, 0, 255), so a
    // channel that was not written would show.
    std::array<std::uint8_t, 4> pixel{9, 9, 9, 9};
    float depth = 1.0f;
    std::uint8_t stencil = 0;
    const metal::rules::PixelTarget target{pixel.data(), &depth, &stencil};
    // Asserted before the bytes are compared, as the comparison means something only if the pixel
    // passed the earlier steps and was stored.
    ASSERT_EQ(metal::rules::pixel_steps(rules, {result.x, result.y, result.z, result.w}, 0.5f, 1.0f, 0.5f, target, 0),
              metal::rules::PixelOutcome::written);
    // lround takes halves away from zero: 0.5 * 255 = 127.5 becomes 128, and the pixel steps have
    // to round the same way for the bytes to match.
    const auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(v * 255.0f)); };
    EXPECT_EQ(pixel, (std::array<std::uint8_t, 4>{byte(colour.x), byte(colour.y), byte(colour.z), byte(colour.w)}));
}

// The alpha test and fog after every fragment function's colour, shown
// through the fixed-function cascade with stage 0 disabled (the colour is
// the vertex diffuse).
TEST(MetalLibrary, AlphaTestAndFogFollowTheColour) {
    const auto l = library();
    ASSERT_NE(l, nullptr);
    // The alpha is exactly 100 in units of 1/255, so references 99 and 100 sit just below it and
    // right on it. These are the places where greater, less and equal differ from their
    // neighbours.
    const float4 grey{0.5f, 0.5f, 0.5f, 100.0f / 255.0f};
    // Green over a grey of 0.5 makes the mix easy to read: with factor 0.5, red is 0.5 * 0.5 =
    // 0.25 and green is 0.25 + 0.5 = 0.75. Alpha keeps the grey's value.
    const float4 fog{0.0f, 1.0f, 0.0f, 0.0f};
    struct Case {
        const char* what;
        // The reference is in 0 to 255 steps, not 0 to 1. The function is a Direct3D comparison
        // number, 1 for never up to 8 for always; 0 and 9 fall outside that range and discard the
        // fragment.
        float alpha_enable, reference, function;
        // Fog mode 0 is off, 1 exponential, 2 squared exponential, 3 linear and 4 the vertex
        // factor. Linear at depth 4 from 2 to 6 gives (6 - 4) / (6 - 2) = 0.5. With density ln 2
        // at depth 1 the exponential gives exp(-ln 2) = 0.5, and the squared form gets there with
        // the root of ln 2.
        float fog_mode, fog_start, fog_end, density, vertex_fog, clip_w;
        bool kept;
        float4 want;
    } cases[] = {
        {"no test, no fog", 0, 0, 0, 0, 0, 0, 0, 1, 1, true, grey},
        {"always passes", 1, 255, 8, 0, 0, 0, 0, 1, 1, true, grey},
        {"never discards", 1, 0, 1, 0, 0, 0, 0, 1, 1, false, {}},
        {"function 0 discards", 1, 0, 0, 0, 0, 0, 0, 1, 1, false, {}},
        {"function 9 discards", 1, 0, 9, 0, 0, 0, 0, 1, 1, false, {}},
        {"greater passes above", 1, 99, 5, 0, 0, 0, 0, 1, 1, true, grey},
        {"greater fails at", 1, 100, 5, 0, 0, 0, 0, 1, 1, false, {}},
        {"equal at the rounded alpha", 1, 100, 3, 0, 0, 0, 0, 1, 1, true, grey},
        {"less fails at", 1, 100, 2, 0, 0, 0, 0, 1, 1, false, {}},
        {"less-equal passes at", 1, 100, 4, 0, 0, 0, 0, 1, 1, true, grey},
        {"not-equal fails at", 1, 100, 6, 0, 0, 0, 0, 1, 1, false, {}},
        {"greater-equal passes at", 1, 100, 7, 0, 0, 0, 0, 1, 1, true, grey},
        // Linear fog from eye depth w: halfway between start and end.
        {"linear fog halfway", 0, 0, 0, 3, 2, 6, 0, 1, 4, true, {0.25f, 0.75f, 0.25f, grey.w}},
        // Start equal to end: the divisor is 1e-20, not 0.
        {"linear fog, start = end, before", 0, 0, 0, 3, 5, 5, 0, 1, 4, true, grey},
        {"linear fog, start = end, beyond", 0, 0, 0, 3, 5, 5, 0, 1, 6, true, {0.0f, 1.0f, 0.0f, grey.w}},
        {"exponential fog", 0, 0, 0, 1, 0, 0, std::log(2.0f), 1, 1, true, {0.25f, 0.75f, 0.25f, grey.w}},
        {"squared exponential fog", 0, 0, 0, 2, 0, 0, std::sqrt(std::log(2.0f)), 1, 1, true,
         {0.25f, 0.75f, 0.25f, grey.w}},
        {"vertex fog", 0, 0, 0, 4, 0, 0, 0, 0.5f, 1, true, {0.25f, 0.75f, 0.25f, grey.w}},
        {"vertex fog clamped", 0, 0, 0, 4, 0, 0, 0, -3.0f, 1, true, {0.0f, 1.0f, 0.0f, grey.w}},
    };
    for (const Case& c : cases) {
        Fragment f;
        f.function = l->new_function("pc_ffp");
        ASSERT_NE(f.function, nullptr);
        f.uniforms.op[0] = {1, 2, 1, 1};  // stage 0 disabled
        f.diffuse(grey);
        f.varyings[lib::kVaryingFog] = c.vertex_fog;
        f.uniforms.alpha_test = {c.alpha_enable, c.reference, c.function, 0.0f};
        // The end of the linear fog travels in the w of the fog colour, while mode, start and
        // density sit in fog_params. Swapping them would still compile, since they are all floats.
        f.uniforms.fog_colour = {fog.x, fog.y, fog.z, c.fog_end};
        f.uniforms.fog_params = {c.fog_mode, c.fog_start, c.density, 1.0f};
        float4 colour{-1, -1, -1, -1};
        const bool kept = f.run(colour, c.clip_w);
        EXPECT_EQ(kept, c.kept) << c.what;
        // A discarded fragment has no colour to compare, and its wanted value is left empty. If
        // the outcome is wrong, the check above has already said so.
        if (kept && c.kept) {
            EXPECT_NEAR(colour.x, c.want.x, 2e-6f) << c.what;
            EXPECT_NEAR(colour.y, c.want.y, 2e-6f) << c.what;
            EXPECT_NEAR(colour.z, c.want.z, 2e-6f) << c.what;
            EXPECT_NEAR(colour.w, c.want.w, 2e-6f) << c.what;
        }
    }
}

// A 1 x 1 texture of one colour, with a point sampler.
struct OneTexel {
    std::shared_ptr<metal::Texture> texture;
    std::shared_ptr<metal::SamplerState> sampler;
    OneTexel(metal::Device& device, bool cube, std::array<std::uint8_t, 4> rgba) {
        metal::TextureDescriptor d;
        d.texture_type = cube ? metal::TextureType::TypeCube : metal::TextureType::Type2D;
        texture = device.new_texture(d);
        // Each face of a cube gets the same colour, so the result does not depend on the direction
        // looked up. The row length of 4 bytes is one texel of four 8-bit channels.
        for (std::uint32_t face = 0; face < texture->slice_count(); ++face)
            texture->replace_region({{0, 0}, {1, 1}}, 0, face, rgba.data(), 4);
        sampler = device.new_sampler_state({});
    }
};

// The fixed-function stages: the cascade of the processor device, with a
// stage texture read only where the record says one is bound (white
// otherwise), specular added when enabled, the result clamped.
TEST(MetalLibrary, FixedFunctionStagesReadTheRecord) {
    metal::Device device(1);
    const auto l = library();
    ASSERT_NE(l, nullptr);
    OneTexel red(device, false, {255, 0, 0, 255});
    // An alpha of 128 differs from the diffuse alpha of 0.75, so the cube case shows that alpha
    // was selected from the texture as well.
    OneTexel blue_cube(device, true, {0, 0, 255, 128});
    const float4 diffuse{0.5f, 0.25f, 1.0f, 0.75f};
    const float4 specular{0.75f, 0.5f, 0.25f, 0.0f};
    struct Case {
        const char* what;
        // In op, x is the colour operation, y and z its arguments and w the alpha operation, whose
        // arguments are in arg. In misc, x is the result register, y the coordinate set, z marks a
        // bound 2D texture and w a bound cube. Modulating diffuse (0.5, 0.25, 1, 0.75) with red
        // gives (0.5, 0, 0, 0.75).
        int4 op0, arg0, misc0;
        // Operation 1 ends the cascade at its stage. In the last case stage 0 is already disabled,
        // so the constant of stage 1 is not reached and the diffuse colour comes out.
        int4 op1;
        // Specular is added to colour and not to alpha: red 0.5 + 0.75 is clamped to 1, green is
        // 0.25 + 0.5 = 0.75, and alpha stays 0.75.
        std::int32_t specular_enable;
        float4 want;
    } cases[] = {
        {"stage 0 disabled: diffuse", {1, 2, 0, 1}, {}, {}, {}, 0, diffuse},
        {"stage 0 disabled with specular, clamped", {1, 2, 0, 1}, {}, {}, {}, 1, {1.0f, 0.75f, 1.0f, 0.75f}},
        {"modulate with no texture bound reads white", {4, 2, 0, 4}, {2, 0, 0, 0}, {}, {1}, 0, diffuse},
        {"modulate with the 2D texture", {4, 2, 0, 4}, {2, 0, 0, 0}, {0, 0, 1, 0}, {1}, 0, {0.5f, 0.0f, 0.0f, 0.75f}},
        {"select the cube texture", {2, 2, 0, 2}, {2, 0, 0, 0}, {0, 0, 0, 1}, {1}, 0, {0.0f, 0.0f, 1.0f, 128.0f / 255}},
        {"add, clamped per channel", {7, 2, 0, 4}, {2, 0, 0, 0}, {0, 0, 1, 0}, {1}, 0, {1.0f, 0.25f, 1.0f, 0.75f}},
        // The result to temp leaves current as the diffuse colour.
        {"result into temp", {2, 2, 0, 2}, {2, 0, 0, 0}, {5, 0, 1, 0}, {1}, 0, diffuse},
        // Stage 1 selects the stage constant.
        {"stage 1 selects its constant", {1, 2, 0, 1}, {}, {}, {2, 6, 0, 2}, 0, diffuse},
    };
    for (const Case& c : cases) {
        Fragment f;
        f.function = l->new_function("pc_ffp");
        ASSERT_NE(f.function, nullptr);
        // Both textures are attached in each case. The case that expects white therefore shows
        // that the flags in the record decide, not whether a texture is present.
        f.resources.textures[0] = red.texture.get();
        // The cube texture of stage n sits at n + 6, here 0 + 6, and is read through the same
        // sampler 0 as the 2D texture.
        f.resources.textures[6] = blue_cube.texture.get();
        f.resources.samplers[0] = red.sampler.get();
        f.uniforms.op[0] = c.op0;
        f.uniforms.arg[0] = c.arg0;
        f.uniforms.misc[0] = c.misc0;
        f.uniforms.op[1] = c.op1;
        f.uniforms.arg[1] = {6, 0, 0, 0};
        f.uniforms.konst[1] = {0.0f, 1.0f, 0.0f, 1.0f};
        f.uniforms.flags.x = c.specular_enable;
        f.diffuse(diffuse);
        f.specular(specular);
        float4 colour;
        ASSERT_TRUE(f.run(colour)) << c.what;
        expect_colour(colour, c.want, c.what);
    }
}

// Pixel programs sample stage n from texture n (or n + 6 for a cube stage)
// through sampler n; stages 6 and above read (0, 0, 0, 0). The bump matrix
// and luminance come from the record.
TEST(MetalLibrary, PixelProgramsSampleTheirStages) {
    using namespace sw;
    using velora::platform::kPcPs11;
    using velora::platform::kPcPs14;
    metal::Device device(1);
    OneTexel black(device, false, {0, 0, 0, 255});
    OneTexel green(device, false, {0, 255, 0, 255});
    OneTexel cube(device, true, {0, 0, 255, 255});
    Blobs blobs;
    blobs.put(kPcPs11, 1, {op(TEX), d(kTex, 0), op(MOV), d(kTemp, 0), s(kTex, 0)});
    blobs.put(kPcPs11, 4, {op(TEX), d(kTex, 1), op(MOV), d(kTemp, 0), s(kTex, 1)});
    // texbem at stage 1 through t0 = the (green) stage 0 texel: luminance
    // offset 0.5 halves the colour.
    blobs.put(kPcPs11, 6, {op(TEX), d(kTex, 0), op(TEXBEM), d(kTex, 1), s(kTex, 0), op(MOV), d(kTemp, 0), s(kTex, 1)});
    // In a 1.4 program the destination register chooses the stage: writing r5 samples texture 5,
    // although the coordinates come from t0.
    blobs.put(kPcPs14, 7, {op(TEX), d(kTemp, 5), s(kTex, 0), op(MOV), d(kTemp, 0), s(kTemp, 5)});
    const auto l = library();
    ASSERT_NE(l, nullptr);
    struct Case {
        const char* what;
        const char* function;
        std::uint32_t id;
        std::int32_t stage1_kind;
        float4 want;
    } cases[] = {
        {"stage 0 reads texture 0", "pc_ps11", 1, 0, {0.0f, 0.0f, 0.0f, 1.0f}},
        {"stage 1 reads texture 1", "pc_ps11", 4, 0, {0.0f, 1.0f, 0.0f, 1.0f}},
        {"a cube stage reads texture 7", "pc_ps11", 4, 1, {0.0f, 0.0f, 1.0f, 1.0f}},
        {"bump luminance from the record", "pc_ps11", 6, 0, {0.0f, 0.5f, 0.0f, 1.0f}},
        {"stage 5 of a 1.4 program", "pc_ps14", 7, 0, {0.0f, 1.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        Fragment f;
        f.function = l->new_function(c.function, pixel_programs({c.id}));
        ASSERT_NE(f.function, nullptr);
        // Stage 0 is black and stages 1 and 5 are green, so a program that reads the wrong
        // neighbouring stage gives another colour.
        f.resources.textures[0] = black.texture.get();
        f.resources.textures[1] = green.texture.get();
        f.resources.textures[5] = green.texture.get();
        // The cube for stage 1, at 1 + 6. It is attached in all cases and is read only when the
        // stage kind says cube.
        f.resources.textures[7] = cube.texture.get();
        for (int s = 0; s < 6; ++s) f.resources.samplers[s] = black.sampler.get();
        // Component y belongs to stage 1; the value 1 makes it a cube stage and 0 a 2D stage.
        f.uniforms.stage_kind[0].y = c.stage1_kind;
        // Entry 0 belongs to stage 1. With scale 0 the luminance is 0.5 whatever stage 0 returned,
        // so the green texel's 1.0 becomes 0.5 while alpha stays 1.
        f.uniforms.lum[0] = {0.0f, 0.0f, 0.0f, 0.5f};  // stage 1: scale 0, offset 0.5
        float4 colour;
        ASSERT_TRUE(f.run(colour)) << c.what;
        expect_colour(colour, c.want, c.what);
    }
}

// The processor executor works out, once a draw, only the derivatives the
// draw's pixels read: those of set n for each program texture instruction
// writing register n (stage n samples with them), and those of the sets
// the fixed-function record binds up to its first disabled stage. A set
// left out would sample at the wrong level; one too many only costs time.
TEST(MetalLibrary, EachDrawAsksForTheDerivativesOfTheSetsItSamples) {
    using namespace sw;
    using velora::platform::kPcPs11;
    using velora::platform::kPcPs14;
    Blobs blobs;
    // The ids are reused from other tests with bodies of this test's own; here program 6 ends in a
    // texbem that writes t3, so it needs set 3 besides set 0.
    blobs.put(kPcPs11, 1, {op(TEX), d(kTex, 0), op(MOV), d(kTemp, 0), s(kTex, 0)});
    blobs.put(kPcPs11, 2, {op(MOV), d(kTemp, 0), s(kConst, 2)});
    blobs.put(kPcPs11, 4, {op(TEX), d(kTex, 1), op(MOV), d(kTemp, 0), s(kTex, 1)});
    blobs.put(kPcPs11, 6, {op(TEX), d(kTex, 0), op(TEXBEM), d(kTex, 3), s(kTex, 0), op(MOV), d(kTemp, 0), s(kTex, 3)});
    blobs.put(kPcPs14, 7, {op(TEX), d(kTemp, 5), s(kTex, 0), op(MOV), d(kTemp, 0), s(kTemp, 5)});
    const auto l = library();
    ASSERT_NE(l, nullptr);
    // Texture coordinate set n has bit 2 + n in the derivative mask: set 0 is 4 and set 3 is 32,
    // so program 6 asks for 36.
    auto set = [](std::uint32_t n) { return 1u << (2 + n); };
    struct ProgramCase {
        const char* function;
        std::vector<std::uint32_t> ids;
        std::uint32_t want;
    } programs_cases[] = {
        {"pc_ps11", {}, 0},
        {"pc_ps11", {2}, 0},
        {"pc_ps11", {1}, set(0)},
        {"pc_ps11", {2, 4}, set(1)},
        {"pc_ps11", {1, 4}, set(0) | set(1)},
        {"pc_ps11", {6}, set(0) | set(3)},
        {"pc_ps11", {1, 60, 4000}, set(0)},
        {"pc_ps14", {7}, set(5)},
    };
    for (const ProgramCase& c : programs_cases) {
        metal::Error error;
        const auto f = l->new_function(c.function, pixel_programs(c.ids), &error);
        ASSERT_NE(f, nullptr) << error.description;
        ASSERT_NE(f->entry().draw_derivatives, nullptr) << c.function;
        // A pixel program's needs follow from its specialised list alone, so no buffer has to be
        // bound for the question.
        const metal::FragmentResources none{};
        std::string ids;
        for (auto id : c.ids) ids += std::to_string(id) + " ";
        // The draw's answer is narrowed by the function's own mask; a bit counts only when it is
        // in both.
        EXPECT_EQ(f->entry().draw_derivatives(f->specialised(), none) & f->entry().derivative_mask, c.want)
            << c.function << " ids " << ids;
    }

    struct StageCase {
        const char* what;
        // In the first case stage 1 has a texture bound at set 1, yet nothing is asked for,
        // because the cascade ended at stage 0. A set word of 5 keeps its low two bits and means
        // set 1, which is bit 3.
        int4 op0, misc0, op1, misc1;
        std::uint32_t want;
    } stage_cases[] = {
        {"stage 0 disabled", {1, 2, 0, 1}, {0, 0, 1, 0}, {4, 2, 0, 4}, {0, 1, 1, 0}, 0},
        {"stage 0 unbound", {4, 2, 0, 4}, {0, 0, 0, 0}, {1}, {}, 0},
        {"stage 0 2D at set 2", {4, 2, 0, 4}, {0, 2, 1, 0}, {1}, {}, set(2)},
        {"set words past 3 wrap", {4, 2, 0, 4}, {0, 5, 1, 0}, {1}, {}, set(1)},
        {"stage 1 cube at set 3", {4, 2, 0, 4}, {0, 0, 1, 0}, {4, 2, 0, 4}, {0, 3, 0, 1}, set(0) | set(3)},
    };
    const auto ffp = l->new_function("pc_ffp");
    ASSERT_NE(ffp, nullptr);
    ASSERT_NE(ffp->entry().draw_derivatives, nullptr);
    for (const StageCase& c : stage_cases) {
        Fragment f;
        f.uniforms.op[0] = c.op0;
        f.uniforms.misc[0] = c.misc0;
        f.uniforms.op[1] = c.op1;
        f.uniforms.misc[1] = c.misc1;
        // Binds the record by hand as run does, because here the function is only asked for its
        // derivatives and no fragment is shaded.
        f.uniform_bytes.resize(sizeof f.uniforms);
        std::memcpy(f.uniform_bytes.data(), &f.uniforms, sizeof f.uniforms);
        f.resources.buffers[0] = {f.uniform_bytes.data(), f.uniform_bytes.size()};
        EXPECT_EQ(ffp->entry().draw_derivatives(ffp->specialised(), f.resources) & ffp->entry().derivative_mask, c.want)
            << c.what;
    }
    // Without its record a draw keeps no pixel, and reads nothing.
    EXPECT_EQ(ffp->entry().draw_derivatives(ffp->specialised(), metal::FragmentResources{}), 0u);
}

// ---------------------------------------------------------------- vertex functions

TEST(MetalLibrary, ProcessorVerticesPassThroughByIndex) {
    const auto l = library();
    ASSERT_NE(l, nullptr);
    const auto f = l->new_function("pc_vertex");
    ASSERT_NE(f, nullptr);
    std::vector<lib::Input> vertices(3);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        // The index is stored in the first field and again in the last texture coordinate, so a
        // wrong stride or a wrong vertex shows at both ends.
        vertices[i].p = {float(i), 2.0f, 3.0f, 4.0f};
        vertices[i].d0 = {0.25f, 0.5f, 0.75f, 1.0f};
        vertices[i].d1 = {2.0f, -1.0f, 0.0f, 0.0f};  // passed on unclamped
        vertices[i].t[7] = {7.0f, 8.0f, 9.0f, float(i)};
        vertices[i].fog = 0.5f;
    }
    metal::VertexResources resources;
    // A view into the vector's memory, so the vector must not grow or go away while the function
    // is called.
    resources.buffers[0] = {reinterpret_cast<const std::uint8_t*>(vertices.data()), vertices.size() * sizeof(lib::Input)};
    // A slot that names a length but holds no bytes reads as no buffer.
    metal::VertexResources no_bytes;
    no_bytes.buffers[0] = {nullptr, vertices.size() * sizeof(lib::Input)};
    {
        metal::VertexIn in;
        in.resources = &no_bytes;
        metal::VertexOut out;
        // Set to 9 beforehand so that a w of 0 can only come from the function writing it.
        out.position = {9, 9, 9, 9};
        f->entry().vertex(in, out);
        EXPECT_EQ(out.position.w, 0.0f);
    }
    // The first and the last vertex, the first index past the end, and the largest index, for
    // which a byte offset worked out in 32 bits would wrap round.
    for (std::uint32_t id : {0u, 2u, 3u, 0xFFFFFFFFu}) {
        metal::VertexIn in;
        in.vertex_id = id;
        in.resources = &resources;
        metal::VertexOut out;
        out.position = {9, 9, 9, 9};
        f->entry().vertex(in, out);
        if (id >= vertices.size()) {
            // Beyond the buffer: w = 0, which clipping drops.
            EXPECT_EQ(out.position.w, 0.0f) << id;
            continue;
        }
        // Exact comparison is right here, as the values are copied and not computed.
        EXPECT_EQ(out.position.x, float(id));
        EXPECT_EQ(out.position.w, 4.0f);
        EXPECT_EQ(out.varyings[lib::kVaryingD0 + 2], 0.75f);
        EXPECT_EQ(out.varyings[lib::kVaryingD1 + 0], 2.0f);
        EXPECT_EQ(out.varyings[lib::kVaryingT0 + 4 * 7 + 3], float(id));
        EXPECT_EQ(out.varyings[lib::kVaryingFog], 0.5f);
    }
}

// The game's vertex program on the executor: inputs from the attributes,
// constants from buffer 5; the position moved by half a pixel and biased in
// depth, colours and fog clamped, texture coordinates as written.
TEST(MetalLibrary, NativeVertexRunsTheProgramAndMovesHalfAPixel) {
    using namespace sw;
    Blobs blobs;
    // Program 10 writes the position from v0, the first colour from v1 and the fog from c3, of
    // which the x part becomes the fog factor.
    blobs.put(velora::platform::kPcVs11, 10,
              {op(MOV), d(kRast, 0), s(kInput, 0), op(MOV), d(kAttr, 0), s(kInput, 1), op(MOV), d(kRast, 1),
               s(kConst, 3)});
    // Program 11 multiplies v1 by c3 into texture coordinate 2. Its output beside that of program
    // 10 shows that both listed programs ran on the same vertex.
    blobs.put(velora::platform::kPcVs11, 11, {op(MUL), d(kTexOut, 2), s(kInput, 1), s(kConst, 3)});
    // Program 0 is listed by neither function below: it must never run.
    blobs.put(velora::platform::kPcVs11, 0, {op(MOV), d(kRast, 0), s(kConst, 3)});
    const auto l = library();
    ASSERT_NE(l, nullptr);
    metal::Error error;
    const auto f = l->new_function("pc_native_vertex", vertex_programs({10, 11}), &error);
    ASSERT_NE(f, nullptr) << error.description;

    // 256 registers of four floats. The copy below takes kVertexConstantBytes from this array, so
    // the array must be at least that large.
    std::array<std::array<float, 4>, 256> constants{};
    constants[3] = {-2.0f, 3.0f, 0.5f, 1.0f};
    // Width, height and depth bias, in that order; the fourth float is not used by the
    // expectations below.
    const float viewport[4] = {640.0f, 480.0f, 0.25f, 0.0f};
    metal::VertexResources resources;
    std::vector<std::uint8_t> constant_bytes(lib::kVertexConstantBytes);
    std::memcpy(constant_bytes.data(), constants.data(), constant_bytes.size());
    resources.buffers[lib::kVertexConstantBuffer] = {constant_bytes.data(), constant_bytes.size()};
    resources.buffers[lib::kViewportBuffer] = {reinterpret_cast<const std::uint8_t*>(viewport), sizeof viewport};
    metal::VertexIn in;
    in.resources = &resources;
    in.specialised = f->specialised();
    // The w of 2 makes the scaling by w visible; with w = 1 an offset that forgot it would look
    // the same.
    in.attributes[0] = {1.0f, 2.0f, 3.0f, 2.0f};
    // One value above 1, one below 0, one inside the range and one NaN. The colour output clamps
    // them to 1, 0, 0.25 and 0.
    in.attributes[1] = {1.5f, -0.5f, 0.25f, kNaN};
    metal::VertexOut out;
    f->entry().vertex(in, out);
    // Clip space is 2 wide, so half a pixel of 640 is 1/640, and times w = 2 that is 2/640. The
    // shift must scale with w, since the division by w comes later.
    EXPECT_EQ(out.position.x, 1.0f + 2.0f / 640.0f);
    // The y shift is subtracted, because clip-space y points up while pixel rows count down.
    EXPECT_EQ(out.position.y, 2.0f - 2.0f / 480.0f);
    // The depth bias is scaled by w too: 0.25 * 2 = 0.5 survives the later division as 0.25.
    EXPECT_EQ(out.position.z, 3.0f + 0.25f * 2.0f);
    EXPECT_EQ(out.position.w, 2.0f);
    const float* v = out.varyings.data();
    EXPECT_EQ(std::vector<float>(v + lib::kVaryingD0, v + lib::kVaryingD0 + 4),
              std::vector<float>({1.0f, 0.0f, 0.25f, 0.0f}));
    // Set 2 starts 8 floats after T0. Its values show no clamping: 1.5 * -2 = -3 and -0.5 * 3 =
    // -1.5. The fourth is left out because it is NaN, which equals nothing.
    EXPECT_EQ(std::vector<float>(v + lib::kVaryingT0 + 8, v + lib::kVaryingT0 + 11),
              std::vector<float>({-3.0f, -1.5f, 0.125f}));
    EXPECT_EQ(v[lib::kVaryingFog], 0.0f);  // -2 clamped

    // Constants one byte short of the record read as all zero; a viewport
    // short of its four floats, or without bytes, as 1 x 1 with no bias.
    {
        // A copy of the bindings with one length changed, so the valid ones stay as they were for
        // the later calls.
        metal::VertexResources short_constants = resources;
        short_constants.buffers[lib::kVertexConstantBuffer].length -= 1;
        in.resources = &short_constants;
        f->entry().vertex(in, out);
        EXPECT_EQ(std::vector<float>(v + lib::kVaryingT0 + 8, v + lib::kVaryingT0 + 11),
                  std::vector<float>({0.0f, -0.0f, 0.0f}));
        // The position does not read the constants, so it is unchanged and shows that the viewport
        // was still used.
        EXPECT_EQ(out.position.x, 1.0f + 2.0f / 640.0f);
        for (const metal::BufferView viewport_view :
             {metal::BufferView{reinterpret_cast<const std::uint8_t*>(viewport), sizeof viewport - 1},
              metal::BufferView{nullptr, sizeof viewport}}) {
            metal::VertexResources no_viewport = resources;
            no_viewport.buffers[lib::kViewportBuffer] = viewport_view;
            in.resources = &no_viewport;
            f->entry().vertex(in, out);
            // With a size of 1 x 1 the shift is 1/1 times w = 2: x goes from 1 to 3 and y from 2
            // to 0.
            EXPECT_EQ(out.position.x, 1.0f + 2.0f) << viewport_view.length;
            EXPECT_EQ(out.position.y, 2.0f - 2.0f) << viewport_view.length;
            EXPECT_EQ(out.position.z, 3.0f) << viewport_view.length;
        }
        // The bindings used above are locals of this block, so the pointer is set back before they
        // go out of scope.
        in.resources = &resources;
    }

    // Ids without a program and -1 run nothing, and no slot past the 32
    // holds program 0: the position stays zero.
    const auto none = l->new_function("pc_native_vertex", vertex_programs({73, 5000}), &error);
    ASSERT_NE(none, nullptr);
    in.specialised = none->specialised();
    none->entry().vertex(in, out);
    // The output object is reused and its w was 2, so 0 shows that the position was reset. Program
    // 0 would have copied c3, whose w is 1.
    EXPECT_EQ(out.position.w, 0.0f);
    // The previous run left the fog at 0, so the 1 has to come from this call's starting value.
    EXPECT_EQ(v[lib::kVaryingFog], 1.0f);  // oFog starts at 1
}

}  // namespace

namespace {

// A vertex program holding an instruction the GLSL writer cannot express
// leaves the stage unwritten with the writer's reason, so the pipeline's
// draws go to the processor; the programs before it change nothing.
TEST(MetalLibrary, AVertexInstructionTheGlslWriterLacksRefusesTheStage) {
    using namespace sw;
    Blobs blobs;
    blobs.put(velora::platform::kPcVs11, 10, {op(MOV), d(kRast, 0), s(kInput, 0)});
    // This slot is filled by hand, not decoded from words, so it does not go through Blobs and has
    // to be saved and restored here.
    velora::platform::pc_shader::BlobProgram& slot = velora::platform::PcShaderBlobFns_vs.at(11);
    const velora::platform::pc_shader::BlobProgram saved = slot;
    slot = {};
    slot.decoded = true;
    velora::platform::pc_shader::Instruction texture{};
    // A texture read, placed in a vertex program, is the instruction the writer has no GLSL for.
    texture.op = velora::platform::pc_shader::Op::tex;
    slot.code.push_back(texture);
    velora::metal::GlslStage written;
    std::string error;
    // Writing program 10 alone must work first; the refusal below can then be laid to program 11.
    const bool wrote = lib::glsl::native_vertex(vertex_programs({10}), written, error);
    EXPECT_TRUE(wrote) << error;
    // Program 10 comes first and can be written, yet the whole stage is refused, so a list is not
    // cut short at the instruction that fails.
    EXPECT_FALSE(lib::glsl::native_vertex(vertex_programs({10, 11}), written, error));
    EXPECT_EQ(error, "an instruction the GLSL writer does not know");
    // The checks above use EXPECT, which does not leave the test on failure, so this restore is
    // reached even when one of them fails.
    slot = saved;
}

}  // namespace

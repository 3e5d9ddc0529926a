// The fixed-function entry reads its stages from the uniform record; the
// processor device reads the same stages from its state words. For every
// stage operation, with arguments, modifiers, result registers and
// coordinate sets spread over the cases, both must give the same bits.
#include <gtest/gtest.h>

#include "d3d9/pc_soft_stages.h"
#include "mac/metal_shader_library.h"
#include "metal/metal_api.h"
#include "metal/sampling_rules.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace lib = velora::mac::shader_library;
namespace metal = velora::metal;
namespace soft = velora::platform::soft;
using metal::float4;

// One stage as both sides set it.
struct StageSet {
    // The arg0 operands are third inputs, read in Direct3D 9 only by the three-operand operations,
    // 25 (multiply-add) and 26 (lerp). They come first here, so the positional initialisers in the
    // test must give argument 0 before arguments 1 and 2.
    std::uint32_t colour_op, colour_arg0, colour_arg1, colour_arg2;
    std::uint32_t alpha_op, alpha_arg0, alpha_arg1, alpha_arg2;
    // The result is an argument code: 1 writes current, 5 writes temp. The constant stays a packed
    // colour until put() unpacks it for the uniform side.
    std::uint32_t result, set, constant;
};

// Writes one stage in both layouts, so the two sides cannot be given different settings. The word
// indices are Direct3D 9 texture stage state numbers, which is why they jump from 6 to 26 and put
// the coordinate set at 11. The uniform record instead packs four values to a vector, with both
// arg0 operands at the end of arg.
void put(const StageSet& s, std::uint32_t n, lib::Uniforms& u, soft::StageWords& w) {
    auto i = [](std::uint32_t v) { return static_cast<std::int32_t>(v); };
    u.op[n] = {i(s.colour_op), i(s.colour_arg1), i(s.colour_arg2), i(s.alpha_op)};
    u.arg[n] = {i(s.alpha_arg1), i(s.alpha_arg2), i(s.colour_arg0), i(s.alpha_arg0)};
    u.misc[n] = {i(s.result), i(s.set), 1, 0};
    u.konst[n] = metal::rules::unpack_colour(s.constant);
    auto& x = w[n];
    x[1] = s.colour_op, x[2] = s.colour_arg1, x[3] = s.colour_arg2, x[4] = s.alpha_op;
    x[5] = s.alpha_arg1, x[6] = s.alpha_arg2, x[26] = s.colour_arg0, x[27] = s.alpha_arg0;
    x[28] = s.result, x[11] = s.set, x[32] = s.constant;
}

// Holds everything a fragment call reads. The resources and the fragment input keep plain pointers
// into this object and to its textures and sampler, so it must stay where it was built and outlive
// each call; a copy would still point at the first one's arrays.
struct Fixture {
    metal::Device device{1};
    std::vector<std::shared_ptr<metal::Texture>> textures;
    std::shared_ptr<metal::SamplerState> sampler;
    metal::FragmentResources resources;
    alignas(16) lib::Uniforms uniforms{};
    float varyings[metal::kMaxVaryings] = {};
    float ddx[metal::kMaxVaryings] = {};
    float ddy[metal::kMaxVaryings] = {};
    metal::FragmentIn in;

    Fixture() {
        metal::SamplerDescriptor s;
        s.s_address_mode = s.t_address_mode = metal::SamplerAddressMode::Repeat;
        s.min_filter = s.mag_filter = metal::SamplerMinMagFilter::Linear;
        sampler = device.new_sampler_state(s);
        for (std::uint32_t n = 0; n < 2; ++n) {
            metal::TextureDescriptor d;
            d.width = d.height = 8;
            auto t = device.new_texture(d);
            std::vector<std::uint8_t> bytes(8 * 8 * 4);
            // The step of 37 is odd, so the 256 bytes of an 8 x 8 image take each value from 0 to
            // 255 once. The second image is shifted by 101, so reading the wrong texture gives
            // other texels.
            for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<std::uint8_t>(k * 37 + n * 101);
            t->replace_region({{0, 0}, {8, 8}}, 0, 0, bytes.data(), 8 * 4);
            resources.textures[lib::IO::tex2d + n] = t.get();
            resources.samplers[lib::IO::smp + n] = sampler.get();
            textures.push_back(t);
        }
        // Bound by address: the test assigns new contents to uniforms for each case and the entry
        // sees them without binding again.
        resources.buffers[lib::kUniformBuffer] = {reinterpret_cast<const std::uint8_t*>(&uniforms), sizeof uniforms};
        const float d0[4] = {0.8f, 0.3f, 0.55f, 0.7f}, d1[4] = {0.1f, 0.6f, 0.25f, 0.4f};
        for (int c = 0; c < 4; ++c) {
            varyings[lib::kVaryingD0 + c] = d0[c];
            varyings[lib::kVaryingD1 + c] = d1[c];
        }
        // Four sets of four, running from 0.07 to 2.02, so the later sets pass 1 and make the
        // repeat addressing wrap.
        for (std::uint32_t k = 0; k < 16; ++k) {
            varyings[lib::kVaryingT0 + k] = 0.13f * static_cast<float>(k) + 0.07f;
            ddx[lib::kVaryingT0 + k] = 0.01f * static_cast<float>(k % 3 + 1);
            ddy[lib::kVaryingT0 + k] = 0.02f * static_cast<float>(k % 2 + 1);
        }
        in.position = {10.5f, 20.5f, 0.5f, 1.0f};
        in.varyings = varyings;
        in.ddx = ddx;
        in.ddy = ddy;
        in.resources = &resources;
    }
};

// The processor device's side: its sampler is the same texture through the
// same sample call.
float4 sample_through(void* context, std::uint32_t stage, const float4& c, float dudx, float dvdx, float dudy,
                      float dvdy) {
    // The context is the Fixture that the test puts in StageTextures; any other pointer there
    // would break this cast.
    const auto& f = *static_cast<const Fixture*>(context);
    return f.in.sample(lib::IO::tex2d + stage, lib::IO::smp + stage, c, {dudx, dvdx}, {dudy, dvdy},
                       f.uniforms.lod_bias[stage]);
}

// Looks the entry up by name and gives null when the library has none, which the test asserts
// against before calling it.
metal::FragmentFunction fixed_function() {
    const metal::LibrarySource& source = lib::source();
    for (std::size_t i = 0; i < source.count; ++i)
        if (std::string(source.entries[i].name) == lib::kFixedFunction) return source.entries[i].fragment;
    return nullptr;
}

// Clamps to [0, 1]. A NaN fails the first comparison and becomes 0, while minus zero passes with
// its sign, which the byte comparison would tell from plus zero.
float unit(float v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; }

TEST(FixedFunctionEntry, EveryOperationMatchesTheProcessorCascadeBitForBit) {
    const metal::FragmentFunction ffp = fixed_function();
    ASSERT_NE(ffp, nullptr);
    // Arguments: diffuse, current, texture, factor, specular, temp,
    // constant, each also complemented (0x10) or alpha-replicated (0x20).
    const std::uint32_t arguments[] = {2, 0, 1, 3, 0x14, 5, 6, 0x22, 0x12, 0x30, 4, 0x26};
    constexpr std::uint32_t kArguments = sizeof arguments / sizeof arguments[0];
    Fixture f;
    // 2 to 26 are the Direct3D 9 operations after 1, which disables a stage; with four variants
    // each that makes 100 cases.
    for (std::uint32_t op = 2; op <= 26; ++op) {
        for (std::uint32_t variant = 0; variant < 4; ++variant) {
            // Slides a window over the twelve arguments. For op 7, variant 1, k is 29, so
            // argument(0) is entry 5, which is temp, and argument(3) is entry 8, the complemented
            // texture 0x12. The alpha operation of that case is (7 + 7) % 27 = 14.
            const std::uint32_t k = op * 4 + variant;
            auto argument = [&](std::uint32_t shift) { return arguments[(k + shift) % kArguments]; };
            f.uniforms = lib::Uniforms{};
            soft::StageWords words{};
            // Stage 0 runs the operation under test into current or temp;
            // stage 1 reads what it left and another texture at another set.
            const StageSet first{op, argument(3), argument(0), argument(1),
                                 (op + variant * 7) % 27, argument(4), argument(2), argument(5),
                                 variant % 2 == 0 ? 1u : 5u, variant % 4, 0x80402010u + op};
            // Multiplies temp by current, so a result left in either register reaches the output.
            // Variant 3 disables the colour operation instead, just where stage 0 has written
            // temp.
            const StageSet second{variant == 3 ? 1u : 4u, 0, 5, 1, 4, 0, 2, 1, 1, (variant + 1) % 4, 0xFF00FF00u};
            put(first, 0, f.uniforms, words);
            put(second, 1, f.uniforms, words);
            const std::uint32_t factor = 0x60C0A030u + op;
            f.uniforms.tfactor = metal::rules::unpack_colour(factor);
            // Must follow the same condition as the boolean passed to fixed_function_stages below,
            // or the two sides run different cases.
            f.uniforms.flags.x = variant == 2 ? 1 : 0;

            // The cascade takes the coordinates of the neighbouring pixels where the entry takes
            // derivatives, so each step is added to the pixel's own value: set 0 has x at 0.07,
            // 0.08 to the right and 0.09 below. Only four of the eight slots are filled, as both
            // stages pick their set modulo 4.
            float4 at[8], right[8], below[8];
            for (std::uint32_t set = 0; set < 4; ++set) {
                const std::uint32_t v = lib::kVaryingT0 + 4 * set;
                at[set] = {f.varyings[v], f.varyings[v + 1], f.varyings[v + 2], f.varyings[v + 3]};
                right[set] = {at[set].x + f.ddx[v], at[set].y + f.ddx[v + 1], at[set].z + f.ddx[v + 2],
                              at[set].w + f.ddx[v + 3]};
                below[set] = {at[set].x + f.ddy[v], at[set].y + f.ddy[v + 1], at[set].z + f.ddy[v + 2],
                              at[set].w + f.ddy[v + 3]};
            }
            const soft::StageTextures textures{&f, 3, sample_through};
            // These literal offsets match the constructor's colours only while kVaryingD0 is 0 and
            // kVaryingD1 is 4.
            const float4 diffuse{f.varyings[0], f.varyings[1], f.varyings[2], f.varyings[3]};
            const float4 specular{f.varyings[4], f.varyings[5], f.varyings[6], f.varyings[7]};
            const float4 c = soft::fixed_function_stages(words, factor, variant == 2, textures, diffuse, specular, at,
                                                         right, below);
            // Only the cascade's result is clamped here; the entry's colour is compared just as it
            // returns it.
            const float expected[4] = {unit(c.x), unit(c.y), unit(c.z), unit(c.w)};

            float4 colour{};
            ASSERT_TRUE(ffp(f.in, colour));
            const float got[4] = {colour.x, colour.y, colour.z, colour.w};
            // Compares bytes, not values, so even a last-bit rounding difference fails, as would a
            // NaN from the entry.
            EXPECT_EQ(std::memcmp(got, expected, sizeof got), 0)
                << "colour op " << op << " variant " << variant << ": (" << got[0] << ", " << got[1] << ", "
                << got[2] << ", " << got[3] << ") against (" << expected[0] << ", " << expected[1] << ", "
                << expected[2] << ", " << expected[3] << ")";
        }
    }
}

}  // namespace

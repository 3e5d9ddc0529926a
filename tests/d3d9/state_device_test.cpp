// The interface's own answers and the recorded state of the device.
#include "d3d9/pc_soft_device.h"
#include "minimal_device.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

namespace {

using velora::platform::PcD3D9Device;
using velora::platform::PcSoftD3D9Device;
using velora::test_support::MinimalDevice;
using velora::test_support::RecordingDevice;

// Copies the bytes of a float into an integer, so tests can compare exact patterns. That matters
// for viewport words that carry floats, and for telling +0.0 from -0.0, which compare equal as
// floats.
std::uint32_t bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

TEST(DeviceInterface, DefaultsOfADeviceWithOnlyThePureOperations) {
    MinimalDevice d;
    // The calls below go through the interface type, so the answers are those a caller holding
    // only that reference would get.
    PcD3D9Device& dev = d;
    EXPECT_EQ(dev.buffer_size(1), 0u);
    EXPECT_EQ(dev.get_render_target(0), 0u);
    EXPECT_EQ(dev.get_depth_stencil_surface(), 0u);
    EXPECT_EQ(dev.create_cube_texture(64, 1, 0, 21, 0), 0u);
    EXPECT_EQ(dev.create_texture(64, 64, 1, 0, 21, 0), 0u);
    EXPECT_EQ(dev.create_depth_stencil_surface(64, 64, 75, 0, 0, 0), 0u);
    EXPECT_EQ(dev.get_cube_map_surface(1, 0, 0), 0u);
    EXPECT_EQ(dev.get_surface_level(1, 0), 0u);
    EXPECT_EQ(dev.create_occlusion_query(), 0u);
    EXPECT_EQ(dev.sprite(), nullptr);
    // The outputs start non-zero here, as do pitch and value below, so a default that returned
    // without writing them would fail the checks for 0.
    std::uint32_t w = 7, h = 7;
    EXPECT_FALSE(dev.texture_level_size(1, 0, w, h));
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(h, 0u);
    std::uint32_t pitch = 9;
    EXPECT_EQ(dev.lock_rect(1, pitch), nullptr);
    EXPECT_EQ(pitch, 0u);
    std::uint32_t value = 9;
    EXPECT_EQ(dev.query_get_data(0xB0001000u, value), 1u);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(dev.debug_stencil_nonzero(), 0u);
    // An empty box is inverted: its maximum of -1 lies below its minimum of 0, so it cannot be
    // confused with a box holding just pixel (0, 0), which is {0, 0, 0, 0}.
    EXPECT_EQ(dev.debug_stencil_box(), (std::array<std::int32_t, 4>{0, 0, -1, -1}));
    EXPECT_EQ(dev.debug_colour_sum(), 0u);
    EXPECT_EQ(dev.debug_shaded(), 0u);

    // The interface's viewport, whatever size a device stands for.
    std::uint32_t vp[6] = {};
    dev.get_viewport(vp);
    EXPECT_EQ((std::array<std::uint32_t, 6>{vp[0], vp[1], vp[2], vp[3], vp[4], vp[5]}),
              (std::array<std::uint32_t, 6>{0, 0, 640, 480, bits(0.0f), bits(1.0f)}));
    // The last two words are small integers rather than sensible depth floats; the interface must
    // hand the words back unchanged.
    const std::uint32_t set[6] = {1, 2, 3, 4, 5, 6};
    dev.set_viewport(set);
    dev.get_viewport(vp);
    EXPECT_EQ(vp[3], 4u);
    EXPECT_EQ(vp[5], 6u);

    // The software device answers from its own viewport instead.
    PcSoftD3D9Device soft(320, 200);
    // vp still holds the 3 and 4 stored above, so an answer that left the array untouched would
    // not pass as 320 by 200.
    static_cast<PcD3D9Device&>(soft).get_viewport(vp);
    EXPECT_EQ(vp[2], 320u);
    EXPECT_EQ(vp[3], 200u);
}

TEST(DeviceState, ResetStateDefaults) {
    MinimalDevice d;
    struct Case {
        std::uint32_t state, value;
    };
    // Each pair is a state number and its value after construction. Float states are stored as
    // their bits: 0x3F800000 is 1.0f.
    const Case render[] = {{7, 1},           {8, 3},           {9, 2},    {14, 1},  {16, 1},   {19, 2},
                           {20, 1},          {22, 3},          {23, 4},   {25, 8},  {37, 0x3F800000u},
                           {38, 0x3F800000u}, {53, 1},         {54, 1},   {55, 1},  {56, 8},   {58, 0xFFFFFFFFu},
                           {59, 0xFFFFFFFFu}, {60, 0xFFFFFFFFu}, {136, 1}, {137, 1}, {141, 1}, {142, 1},
                           {145, 1},         {146, 2},         {168, 0xF}, {171, 1}, {190, 0xF}, {191, 0xF},
                           {192, 0xF},       {193, 0xFFFFFFFFu}, {207, 2}, {208, 1}, {209, 1},
                           // Among the states left 0.
                           {24, 0},          {27, 0},          {15, 0},   {28, 0},  {29, 0},   {52, 0},
                           {139, 0},         {143, 0},         {147, 0},  {148, 0}, {154, 0},  {255, 0}};
    for (const Case& c : render) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(d.get_render_state(c.state), c.value);
    }
    for (std::uint32_t s = 0; s < 16; ++s) {
        // Indexed by sampler state type and the same for each of the 16 samplers; type 5, for
        // example, starts at 1.
        const std::uint32_t expected[14] = {0, 1, 1, 1, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0};
        for (std::uint32_t t = 0; t < 14; ++t) EXPECT_EQ(d.get_sampler_state(s, t), expected[t]) << s << "/" << t;
    }
    struct Stage {
        std::uint32_t type, stage0, later;  // later: stages 1 to 7 (11: the stage number)
    };
    // Only types 1 and 4 differ between stage 0 and the later stages, starting at 4 on stage 0 and
    // at 1 on stages 1 to 7.
    const Stage stages[] = {{1, 4, 1}, {2, 2, 2}, {3, 1, 1}, {4, 4, 1}, {5, 2, 2}, {6, 1, 1}, {7, 0, 0}, {24, 0, 0}};
    for (const Stage& c : stages) {
        EXPECT_EQ(d.get_texture_stage_state(0, c.type), c.stage0) << c.type;
        for (std::uint32_t s = 1; s < 8; ++s) EXPECT_EQ(d.get_texture_stage_state(s, c.type), c.later) << c.type;
    }
    // Type 11 defaults to the stage's own number, so a table row with one value for all later
    // stages could not express it.
    for (std::uint32_t s = 0; s < 8; ++s) EXPECT_EQ(d.get_texture_stage_state(s, 11), s);

    // reset_state puts back what setters changed, but keeps the format,
    // the transforms and the viewport.
    const float m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    // Kind 256 is the world matrix, read back through world() at the end. The 2 on its diagonal
    // tells a kept matrix from an identity.
    d.set_transform(256, m);
    d.set_fvf(0x142);
    // The values set from here on differ from the reset defaults, or the checks after reset_state
    // would prove nothing. State 7 goes from 1 to 0, sampler type 5 from 1 to 2, stage type 1 from
    // 1 to 7.
    d.set_render_state(7, 0);
    d.set_sampler_state(3, 5, 2);
    d.set_texture_stage_state(2, 1, 7);
    d.set_texture(4, 9);
    d.set_stream_source(1, 5, 6, 7);
    const float four[4] = {1, 2, 3, 4};
    d.set_vertex_shader_constant_f(10, four, 1);
    d.set_pixel_shader_constant_f(3, four, 1);
    d.set_indices(11);
    d.set_vertex_declaration(12);
    d.set_vertex_shader(13);
    d.set_pixel_shader(14);
    d.reset_state();
    EXPECT_EQ(d.get_render_state(7), 1u);
    EXPECT_EQ(d.get_sampler_state(3, 5), 1u);
    EXPECT_EQ(d.get_texture_stage_state(2, 1), 1u);
    EXPECT_EQ(d.textures()[4], 0u);
    EXPECT_EQ(d.streams()[1].buffer, 0u);
    EXPECT_EQ(d.vs_constants()[10][0], 0.0f);
    // After a reset the written range spans the whole register file, 0 up to but excluding 256,
    // rather than being empty, although the registers themselves are back to zero.
    EXPECT_EQ(d.vs_written_low(), 0u);
    EXPECT_EQ(d.vs_written_high(), 256u);
    EXPECT_EQ(d.ps_constants()[3][2], 0.0f);
    EXPECT_EQ(d.index_buffer(), 0u);
    EXPECT_EQ(d.declaration(), 0u);
    EXPECT_EQ(d.vertex_shader(), 0u);
    EXPECT_EQ(d.pixel_shader(), 0u);
    EXPECT_EQ(d.fvf(), 0x142u);
    EXPECT_EQ(d.world()[0], 2.0f);
}

TEST(DeviceState, SettersIgnoreIndicesOutOfRange) {
    RecordingDevice d;
    d.set_render_state(256, 5);
    EXPECT_EQ(d.get_render_state(256), 0u);
    // The sampler index and the state type are checked separately: 16 is one past the last
    // sampler, 14 one past the last type.
    d.set_sampler_state(16, 1, 5);
    d.set_sampler_state(0, 14, 5);
    EXPECT_EQ(d.get_sampler_state(16, 1), 0u);
    EXPECT_EQ(d.get_sampler_state(0, 14), 0u);
    d.set_texture_stage_state(8, 1, 5);
    d.set_texture_stage_state(0, 33, 5);
    EXPECT_EQ(d.get_texture_stage_state(8, 1), 0u);
    EXPECT_EQ(d.get_texture_stage_state(0, 33), 0u);
    d.set_texture(16, 3);
    EXPECT_EQ(d.get_texture(16), 0u);
    const std::uint32_t light[26] = {1};
    d.set_light(8, light);
    d.light_enable(8, 1);
    // Looks at each enable flag rather than one, since an index that was wrapped or clamped would
    // switch on a valid light instead.
    for (std::uint32_t e : d.light_enables()) EXPECT_EQ(e, 0u);
    // Only the first element is set, and to 5, so a matrix stored by mistake would show in place
    // of the identity's 1.
    const float m[16] = {5};
    for (std::uint32_t kind : {1u, 257u, 0u, 4u}) d.set_transform(kind, m);
    EXPECT_EQ(d.world()[0], 1.0f);
    EXPECT_EQ(d.view()[0], 1.0f);
    EXPECT_EQ(d.projection()[0], 1.0f);
    d.set_stream_source(4, 1, 2, 3);
    for (const auto& s : d.streams()) EXPECT_EQ(s.buffer, 0u);

    // get_texture takes a reference only on a bound handle.
    EXPECT_EQ(d.get_texture(0), 0u);
    EXPECT_TRUE(d.add_refs.empty());
    d.set_texture(2, 44);
    EXPECT_EQ(d.get_texture(2), 44u);
    // Exactly one entry: get_texture(2) took the reference, and set_texture recorded none of its
    // own.
    EXPECT_EQ(d.add_refs, std::vector<std::uint32_t>{44});
}

TEST(DeviceState, ShaderConstantRanges) {
    std::vector<float> floats(64 * 4);
    // Values start at 1, so no source float equals the 0 of an untouched register.
    for (std::size_t i = 0; i < floats.size(); ++i) floats[i] = static_cast<float>(i + 1);
    struct Case {
        const char* what;
        bool vertex;
        std::uint32_t start, count;
        std::uint32_t first_written, registers;  // registers copied from start
        std::uint32_t low, high;                 // written range afterwards (vertex)
    };
    const Case cases[] = {
        {"vertex 250 x 10 copies 6", true, 250, 10, 250, 6, 0, 256},
        {"vertex 300 x 4 copies nothing", true, 300, 4, 0, 0, 0, 256},
        {"vertex count 0", true, 5, 0, 0, 0, 0, 256},
        {"pixel 6 x 4 writes 6 and 7", false, 6, 4, 6, 2, 0, 0},
        {"pixel 8 x 1 writes nothing", false, 8, 1, 0, 0, 0, 0},
        {"pixel 3 x 1 writes 3", false, 3, 1, 3, 1, 0, 0},
        {"pixel count 0", false, 3, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MinimalDevice d;
        if (c.vertex)
            d.set_vertex_shader_constant_f(c.start, floats.data(), c.count);
        else
            d.set_pixel_shader_constant_f(c.start, floats.data(), c.count);
        const std::uint32_t total = c.vertex ? 256 : 8;
        for (std::uint32_t r = 0; r < total; ++r) {
            const float x = c.vertex ? d.vs_constants()[r][0] : d.ps_constants()[r][0];
            // A register counts as written only inside the clipped range. For 250 x 10 that is 250
            // to 255, because 256 to 259 do not exist.
            const bool written = c.registers != 0 && r >= c.first_written && r < c.first_written + c.registers;
            // The source offset counts from the requested start, four floats per register: vertex
            // register 253 with start 250 reads floats[12], which is 13.
            EXPECT_EQ(x, written ? floats[(r - c.start) * 4] : 0.0f) << r;
        }
        if (c.vertex) {
            EXPECT_EQ(d.vs_written_low(), c.low);
            EXPECT_EQ(d.vs_written_high(), c.high);
        }
    }
}

TEST(DeviceState, CensusCountsDrawsPerPipelineStates) {
    MinimalDevice d;
    // The argument is added to the count of the current key, so 3 and then 4 under unchanged
    // states give one entry of 7.
    d.note_dip_state(3);
    d.note_dip_state(4);
    ASSERT_EQ(d.census().size(), 1u);
    EXPECT_EQ(d.census().begin()->second, 7u);
    // Only the low byte of the alpha reference is part of the key.
    d.set_render_state(24, 0x12345600);
    d.note_dip_state(1);
    EXPECT_EQ(d.census().size(), 1u);
    EXPECT_EQ(d.census().begin()->second, 8u);
    d.set_render_state(24, 0x01);
    d.note_dip_state(2);
    EXPECT_EQ(d.census().size(), 2u);
    // Back to the first key: found in the map, not a new entry.
    d.set_render_state(24, 0);
    d.note_dip_state(5);
    ASSERT_EQ(d.census().size(), 2u);
    // These are the default values of the states in the key, as no other state was changed. Its
    // count is 3 + 4 + 1 + 5 = 13; the 2 noted under reference 1 stays in the other entry.
    const velora::platform::PcDipKey first = {3, 1, 1, 4, 0, 8, 0, 0, 2, 1, 0xF, 0};
    ASSERT_EQ(d.census().count(first), 1u);
    EXPECT_EQ(d.census().at(first), 13u);
}

TEST(DeviceState, WorldViewProjectionProducts) {
    MinimalDevice d;
    const auto wvp = d.transform_wvp();
    for (int i = 0; i < 16; ++i) {
        // Indices 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix.
        const float expected = i % 5 == 0 ? 1.0f : 0.0f;
        EXPECT_EQ(bits(wvp[i]), bits(expected)) << i;  // +0.0, never -0.0
    }
    // Rows times columns, world first; the record keeps its matrices.
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
    // Differs per axis so that the order of multiplication shows. World first scales the
    // translation (3, 4, 5) to (6, -4, 2.5); the reverse order would leave it at (3, 4, 5).
    const float scale[16] = {2, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1};
    d.set_transform(256, world);
    d.set_transform(3, scale);
    const auto p = d.transform_wvp();
    EXPECT_EQ(p[12], 6.0f);
    EXPECT_EQ(p[13], -4.0f);
    EXPECT_EQ(p[14], 2.5f);
    EXPECT_EQ(d.world()[12], 3.0f);
}

// Marks stencil bytes directly, as the rasteriser's stencil pass would.
struct MarkedDevice : PcSoftD3D9Device {
    using PcSoftD3D9Device::PcSoftD3D9Device;
    // Rows lie one after another, so (3, 2) on a 4 x 3 target is byte 2 * 4 + 3 = 11, the last of
    // 12. There is no bounds check: x and y must lie inside the target. The widening to size_t
    // comes before the multiplication, which keeps it from overflowing 32 bits.
    void mark(std::uint32_t x, std::uint32_t y) { stencil_[std::size_t{y} * target_width_ + x] = 0x80; }
};

TEST(DeviceCounters, StencilBoxAndSums) {
    struct Case {
        const char* what;
        std::uint32_t width, height;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> marks;  // (x, y)
        std::array<std::int32_t, 4> box;
    };
    // The box is {min x, min y, max x, max y} with inclusive ends. Marks (1, 3) and (4, 1) give
    // {1, 1, 4, 3}, whose corners need not be marked themselves. With no mark the minimum stays at
    // the target's size and the maximum at -1.
    const Case cases[] = {
        {"nothing marked", 4, 3, {}, {4, 3, -1, -1}},
        {"only the last byte", 4, 3, {{3, 2}}, {3, 2, 3, 2}},
        {"two corners", 5, 4, {{1, 3}, {4, 1}}, {1, 1, 4, 3}},
        {"first byte", 5, 4, {{0, 0}}, {0, 0, 0, 0}},
        {"no pixels", 0, 0, {}, {0, 0, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkedDevice d(c.width, c.height);
        for (const auto& [x, y] : c.marks) d.mark(x, y);
        EXPECT_EQ(d.debug_stencil_box(), c.box);
        // The marks of a case must be distinct, since a pixel marked twice is still one non-zero
        // byte.
        EXPECT_EQ(d.debug_stencil_nonzero(), c.marks.size());
    }
    // The colour sum adds every byte of every pixel.
    PcSoftD3D9Device d(3, 2);
    EXPECT_EQ(d.debug_colour_sum(), 0u);
    d.clear(1, 0x01020304u, 0.0f, 0);
    // Six pixels of 1 + 2 + 3 + 4 = 10 give 60, whatever order the four channels are stored in.
    EXPECT_EQ(d.debug_colour_sum(), 6u * (1 + 2 + 3 + 4));
}

}  // namespace

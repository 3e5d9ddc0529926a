// Lights, fog and the reflection matrix of an environment.
#include "recording_device.h"
#include "render/pc_flush.h"
#include "scene_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using velora::test_support::LoggingDevice;
using Log = std::vector<std::string>;

// Render states are read back as 32-bit words, so a float state is compared by its bit pattern.
// The copy goes through memcpy because reading a float through an integer pointer is undefined.
std::uint32_t bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// One 160-byte light record.
struct Light {
    // Zero-filled, so every offset the constructor does not write reads as 0.
    std::uint8_t bytes[160] = {};
    Light(std::uint32_t enabled, std::uint32_t type) {
        Bytes b = view();
        b.put32(0, enabled);
        b.put32(4, type);
        b.putf(8, 0.5f);  // diffuse
        b.putf(12, 0.25f);
        b.putf(16, 1.0f);
        b.putf(20, 0.75f);
        b.putf(40, 0.125f);  // ambient
        b.putf(44, 0.125f);
        b.putf(48, 0.125f);
        b.putf(80, 50.0f);   // range
        b.putf(100, 0.5f);   // theta
        b.putf(104, 1.0f);   // phi
        b.putf(144, 1.5f);   // specular power
    }
    // The view points into this object's own array: writes through it change the record, and it
    // must not outlive the Light.
    Bytes view() { return Bytes(bytes, sizeof bytes); }
};

// Shared set-up for the tests: a device that logs what it is sent, the render globals addressed by
// number, and a context pointing at both. Each test gets a fresh fixture, but calls and loop
// passes inside one test share its state, so tests clear the log before checking what a single
// call sent.
class Lights : public ::testing::Test {
protected:
    void SetUp() override {
        velora::test_support::install_scene_image();
        globals = std::make_unique<PcRenderGlobals>();
        context.device = &device;
        context.globals = globals.get();
    }
    // The enable words of the five light slots, 4 bytes apart. SlotsAndCounts shows the layout:
    // slot 0 is for a directional light, 1 and 2 for spot lights, 3 and 4 for point lights.
    std::array<std::uint32_t, 5> enables() {
        std::array<std::uint32_t, 5> e{};
        for (std::uint32_t i = 0; i < 5; ++i) e[i] = globals->w(0x95DC68 + 4 * i);
        return e;
    }
    // The light counts in the order directional, spot, point. A count may exceed the number of
    // slots of its type.
    std::array<std::uint32_t, 3> counts() {
        return {globals->w(0x95DC5C), globals->w(0x95DC60), globals->w(0x95DC64)};
    }
    LoggingDevice device;
    std::unique_ptr<PcRenderGlobals> globals;
    PcFlushContext context;
};

TEST_F(Lights, SlotsAndCounts) {
    render_lights_reset_410740(context);
    Light directional_off(0, 3), directional(1, 3), spot_off(0, 2), spot(1, 2), point(1, 1), other(1, 9);
    render_light_add_4107a0(context, directional_off.view());
    EXPECT_EQ(enables(), (std::array<std::uint32_t, 5>{1, 0, 0, 0, 0}));  // disabled, still slot 0
    device.log.clear();
    render_light_add_4107a0(context, directional.view());
    EXPECT_TRUE(device.log.empty());  // a second directional changes nothing but its count
    // A disabled spot light is skipped like a disabled point light; only the directional type is
    // counted and given its slot while disabled.
    render_light_add_4107a0(context, spot_off.view());
    EXPECT_EQ(counts(), (std::array<std::uint32_t, 3>{2, 0, 0}));
    render_light_add_4107a0(context, spot.view());
    EXPECT_EQ(enables(), (std::array<std::uint32_t, 5>{1, 1, 0, 0, 0}));
    // The first two point lights take slots 3 and 4; the third finds none free and only raises the
    // count.
    for (int i = 0; i < 3; ++i) render_light_add_4107a0(context, point.view());
    EXPECT_EQ(counts(), (std::array<std::uint32_t, 3>{2, 1, 3}));  // the third point light counted
    EXPECT_EQ(enables(), (std::array<std::uint32_t, 5>{1, 1, 0, 1, 1}));
    device.log.clear();
    // Type 9 is none of the three handled types, so nothing reaches the device.
    render_light_add_4107a0(context, other.view());
    EXPECT_TRUE(device.log.empty());
    // A disabled point light is not counted; the third spot light is, and
    // takes no slot.
    Light point_off(0, 1);
    render_light_add_4107a0(context, point_off.view());
    EXPECT_TRUE(device.log.empty());
    EXPECT_EQ(counts(), (std::array<std::uint32_t, 3>{2, 1, 3}));
    // The second spot light takes slot 2, the last free one, so all five slots are now on.
    render_light_add_4107a0(context, spot.view());
    EXPECT_EQ(enables(), (std::array<std::uint32_t, 5>{1, 1, 1, 1, 1}));
    device.log.clear();
    render_light_add_4107a0(context, spot.view());
    EXPECT_TRUE(device.log.empty());
    EXPECT_EQ(counts(), (std::array<std::uint32_t, 3>{2, 3, 3}));
    // Slot 1 holds the spot light's copy and its scaled colour (power 1.5: k 0.75).
    EXPECT_EQ(globals->w(0x95DC7C + 104), 2u);
    // Scaled colours are 16 bytes per slot, so +16 is slot 1: diffuse red 0.5 * 0.75 = 0.375.
    EXPECT_EQ(globals->f(0x95DE84 + 16), 0.375f);
    // The fourth float is the record's own 0.75, not scaled. It equals k here;
    // SpecularPowerClampAndNaN varies k and finds it unchanged.
    EXPECT_EQ(globals->f(0x95DE84 + 16 + 12), 0.75f);
    // The cone: d = cos 0.25 - cos 0.5.
    const float d = static_cast<float>(static_cast<double>(std::cos(0.25)) - std::cos(0.5));
    // The record's angles 0.5 and 1.0 are halved before the cosines. That gives d of about 0.0913
    // and a constant of about 10.95, hence a tolerance instead of an exact match.
    EXPECT_NEAR(device.vs_constants()[48][0], 1.0f / d, 1e-3f);
    EXPECT_EQ(device.vs_constants()[44][3], 50.0f);
}

TEST_F(Lights, SpecularPowerClampAndNaN) {
    struct Case {
        float power, k;
    };
    // The factor is half the power, held between 0.5 and 1: 0.5 would give 0.25 and is raised to
    // 0.5, 1.5 gives 0.75, and 3.0 would give 1.5 and is cut to 1. A NaN power must come through
    // the clamp as NaN.
    const Case cases[] = {{0.5f, 0.5f}, {1.5f, 0.75f}, {3.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), NAN}};
    for (const Case& c : cases) {
        Light l(1, 1);
        l.view().putf(144, c.power);
        Flush(context).light_specular(2, l.view());
        const float r = globals->f(0x95DE84 + 32);
        // NaN is unequal to itself, so this case cannot use EXPECT_EQ.
        if (std::isnan(c.k))
            EXPECT_TRUE(std::isnan(r));
        else
            EXPECT_EQ(r, 0.5f * c.k);
        EXPECT_EQ(globals->f(0x95DE84 + 32 + 12), 0.75f);
    }
    Light shortened(1, 1);
    // The power occupies bytes 144 to 147, so a view of 147 bytes ends one byte short of it and
    // the read must throw.
    EXPECT_THROW(Flush(context).light_specular(0, Bytes(shortened.bytes, 147)), std::exception);
}

TEST_F(Lights, ScaledColourSwitch) {
    render_lights_reset_410740(context);
    Light point(1, 1);
    render_light_add_4107a0(context, point.view());
    device.log.clear();
    Flush(context).light_colours_410d00(true);  // not requested: nothing
    EXPECT_TRUE(device.log.empty());
    // This word is the request: until it is set, asking for scaled colours sends nothing.
    globals->w(0x89EDC8) = 1;
    Flush(context).light_colours_410d00(true);
    EXPECT_EQ(device.log, (Log{"vsc 16 1", "vsc 24 1"}));
    EXPECT_EQ(device.vs_constants()[16][0], 2.0f);
    EXPECT_EQ(device.vs_constants()[24][0], 0.375f);
    device.log.clear();
    // The state already matches, so a repeated call sends no constants.
    Flush(context).light_colours_410d00(true);
    EXPECT_TRUE(device.log.empty());
    // Switching back restores both constants: 2 returns to 1, and the scaled 0.375 returns to the
    // plain diffuse 0.5.
    Flush(context).light_colours_410d00(false);
    EXPECT_EQ(device.vs_constants()[16][0], 1.0f);
    EXPECT_EQ(device.vs_constants()[24][0], 0.5f);
}

struct Scene {
    // Room for three environments. Their first lights are the 160-byte records at 160 * e, and
    // further lights start at byte 480. Zero-filled records count as disabled.
    std::vector<std::uint8_t> lights = std::vector<std::uint8_t>(2400, 0);
    std::vector<std::uint8_t> fog = std::vector<std::uint8_t>(84, 0);
    // The tables are views into this scene's vectors, so the scene must outlive them.
    PcEnvironmentRenderTables tables(std::uint8_t table_fog = 0) {
        return {Bytes(lights.data(), lights.size()), Bytes(fog.data(), fog.size()), table_fog};
    }
    // Fills the 28-byte fog record of environment e, which must be 0 to 2 to stay inside the 84
    // bytes. It always marks the record enabled; a test that wants it disabled must overwrite the
    // first word afterwards.
    void set_fog(std::uint32_t e, std::uint32_t mode, float start, float end, float density) {
        Bytes f(fog.data() + 28 * e, 28);
        f.put32(0, 1);
        f.put32(4, mode);
        f.putf(8, start);
        f.putf(12, end);
        f.putf(16, density);
        f.put32(20, 0xFF102030);
    }
};

// The fog equivalent step by step in single precision: each operation of
// two singles rounded once, as the x87 at single precision rounds it.
std::pair<float, float> linear_fog_oracle(float density, float a, float b, float c, float d) {
    const float o = 1.0f / density;
    const float w = o * a;
    const float F = o * b;
    const float K = c / (F - w);
    const float S = d - w * K;
    // Apart from rounding, w * K is a * c / (b - a), whatever the density. With the mode 1
    // constants that is about 15.23, so S is about -5.23 and Y keeps it. With those of mode 2 it
    // is about 0.00012, so S is just under 10, Y is capped at 1, and the fog start becomes 0 and
    // the end X. The two modes thus cover both branches.
    const float Y = S < 1.0f ? S : 1.0f;
    const float X = 1.0f / K;
    return {(1.0f - Y) * X, Y * X};
}

TEST_F(Lights, LinearFogEquivalentIsBitExact) {
    // The constants of the test image.
    const float a1 = 1.5f, b1 = 100.0f, c1 = 1000.0f, a2 = 0.001f, b2 = 2.5f, c2 = 0.3f, d = 10.0f;
    for (std::uint32_t mode : {1u, 2u}) {
        // 4.0001 lies just past the threshold of 4.0, where fog would go off; 1e20 makes the
        // reciprocal tiny.
        for (float density : {4.5f, 4.0001f, 7.0f, 123.456f, 9999.5f, 1e20f}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " density " << density);
            Scene scene;
            scene.set_fog(1, mode, 0, 0, density);
            device.log.clear();
            render_environment_40d840(context, 1, 2, scene.tables());
            const auto expected = mode == 1 ? linear_fog_oracle(density, a1, b1, c1, d)
                                            : linear_fog_oracle(density, a2, b2, c2, d);
            EXPECT_EQ(device.get_render_state(36), bits(expected.first));
            EXPECT_EQ(device.get_render_state(37), bits(expected.second));
            // Without table fog, the exponential modes 1 and 2 reach the device as linear fog (3),
            // with the computed start and end.
            EXPECT_EQ(device.get_render_state(35), 3u);
            EXPECT_EQ(device.get_render_state(28), 1u);
            EXPECT_EQ(device.get_render_state(34), 0xFF102030u);
        }
    }
}

TEST_F(Lights, FogModes) {
    Scene scene;
    scene.set_fog(0, 3, 10.0f, 100.0f, 5.0f);
    render_environment_40d840(context, 0, 2, scene.tables());
    // A linear record's own distances are sent with their sign flipped.
    EXPECT_EQ(device.get_render_state(36), bits(-10.0f));
    EXPECT_EQ(device.get_render_state(37), bits(-100.0f));
    scene.set_fog(0, 2, 0, 0, 5.0f);
    render_environment_40d840(context, 0, 2, scene.tables(1));
    EXPECT_EQ(device.get_render_state(38), bits(5.0f));
    EXPECT_EQ(device.get_render_state(35), 2u);
    scene.set_fog(0, 7, 0, 0, 5.0f);
    render_environment_40d840(context, 0, 2, scene.tables());
    EXPECT_EQ(device.get_render_state(35), 0u);
    // At the threshold (4.0 in the test image) fog goes off.
    scene.set_fog(0, 3, 10.0f, 100.0f, 4.0f);
    // The density decides this even for mode 3, which otherwise uses only start and end.
    render_environment_40d840(context, 0, 2, scene.tables());
    EXPECT_EQ(device.get_render_state(28), 0u);
}

// Fog is on only for an enabled record of a mode other than 0 (and a
// density past the threshold); with table fog, modes 1 and 2 are sent as
// they are with the density, any mode but 1, 2 and 3 as no fog mode.
TEST_F(Lights, FogModesWithTableFog) {
    const struct {
        std::uint32_t enabled, mode;
        std::uint8_t table_fog;
        std::uint32_t fog_on, fog_mode;  // 0xEE: not sent
    } cases[] = {
        {1, 0, 1, 0, 0xEE}, {1, 3, 1, 1, 3}, {0, 3, 1, 0, 0xEE}, {1, 1, 1, 1, 1},
        {1, 2, 1, 1, 2},    {1, 7, 1, 1, 0}, {1, 4, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << " mode " << c.mode);
        Scene scene;
        scene.set_fog(0, c.mode, 10.0f, 100.0f, 5.0f);
        // Must follow set_fog, which writes 1 here.
        Bytes(scene.fog.data(), 28).put32(0, c.enabled);
        // The device keeps its states from case to case, so each one is preset to 0xEE; a value
        // still there afterwards was not sent.
        device.set_render_state(28, 0xEE);
        device.set_render_state(35, 0xEE);
        device.set_render_state(38, 0xEE);
        render_environment_40d840(context, 0, 2, scene.tables(c.table_fog));
        EXPECT_EQ(device.get_render_state(28), c.fog_on);
        EXPECT_EQ(device.get_render_state(35), c.fog_mode);
        // Modes 3, 4 and 7 can turn fog on, yet they leave the density state alone.
        const bool density_sent = c.fog_on == 1 && (c.mode == 1 || c.mode == 2);
        EXPECT_EQ(device.get_render_state(38), density_sent ? bits(5.0f) : 0xEEu);
    }
}

TEST_F(Lights, EnvironmentGateAndErrors) {
    Scene scene;
    scene.set_fog(2, 3, 1, 2, 5.0f);
    render_environment_40d840(context, -1, 2, scene.tables());
    render_environment_40d840(context, 2, 1, scene.tables());
    // Index 7 is out of range but does not throw, because a third argument other than 2 returns
    // before the index is checked.
    render_environment_40d840(context, 7, 0, scene.tables());
    EXPECT_TRUE(device.log.empty());
    try {
        render_environment_40d840(context, 3, 2, scene.tables());
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "40D840 environment index");
    }
    PcEnvironmentRenderTables no_lights = scene.tables();
    no_lights.lights = Bytes();
    EXPECT_THROW(render_environment_40d840(context, 0, 2, no_lights), std::invalid_argument);
    PcEnvironmentRenderTables no_fog = scene.tables();
    no_fog.fog = Bytes();
    EXPECT_THROW(render_environment_40d840(context, 0, 2, no_fog), std::invalid_argument);
    // An index below -1 is no environment either.
    EXPECT_THROW(render_environment_40d840(context, -2, 2, scene.tables()), std::runtime_error);
    PcEnvironmentRenderTables short_lights = scene.tables();
    // One byte short of the 2400 the table needs.
    short_lights.lights.size = 2399;
    EXPECT_THROW(render_environment_40d840(context, 2, 2, short_lights), std::exception);
    // The log is not cleared in this test, so this also shows that the refused calls threw before
    // sending anything.
    EXPECT_TRUE(device.log.empty());
}

TEST_F(Lights, EnvironmentLights) {
    Scene scene;
    const std::uint32_t e = 1;
    Bytes first(scene.lights.data() + 160 * e, 160);
    Light sun(1, 3);
    std::memcpy(scene.lights.data() + 160 * e, sun.bytes, 160);
    // These two writes must come after the memcpy, which replaces the whole record.
    first.putf(108, 0.9f);  // sky
    first.putf(120, 0.1f);  // ambient
    Light lamp(1, 1);
    // For environment 1 this is byte 800. The lamp is a point light, so it lands in slot 3.
    std::memcpy(scene.lights.data() + 480 + 320 * e, lamp.bytes, 160);
    render_environment_40d840(context, 1, 2, scene.tables());
    EXPECT_EQ(globals->f(0x95DC20), 0.9f);
    EXPECT_EQ(globals->f(0x95DC2C), 1.0f);
    EXPECT_EQ(enables(), (std::array<std::uint32_t, 5>{1, 0, 0, 1, 0}));
    EXPECT_EQ(device.light_enables()[0], 1u);
    EXPECT_EQ(device.light_enables()[1], 0u);
    EXPECT_EQ(device.light_enables()[3], 1u);
    // Half the difference of sky and ambient, about 0.4. It is worked out in double and rounded
    // once, because the comparison below is exact.
    const float half = static_cast<float>((static_cast<double>(0.9f) - 0.1f) * 0.5);
    EXPECT_EQ(device.vs_constants()[26][0], half);
    EXPECT_EQ(globals->f(0x95DC40), 0.1f + 0.125f);
    // About 0.225 + 0.4 = 0.625, summed in this order to match exactly.
    EXPECT_EQ(device.vs_constants()[27][0], (0.1f + 0.125f) + half);
    EXPECT_EQ(device.vs_constants()[27][3], 0.0f);
}

TEST_F(Lights, EnvironmentMatrix) {
    // The translation 5, 6, 7 is there to be dropped: r[12] below must be 0.
    std::array<float, 16> camera = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    globals->put_matrix(0x95BFD8, camera);
    const std::array<float, 16> scale = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    render_environment_matrix_4089a0(context, 1, scale);
    // The environment matrix is the inverse of the one passed in, so a scale of 2 becomes 0.5.
    EXPECT_EQ(globals->f(0x95C018), 0.5f);
    const auto r = globals->matrix(0x95BF98);
    EXPECT_EQ(r[0], 0.5f);
    // The reflection matrix carries the inverse scale with its third axis negated.
    EXPECT_EQ(r[10], -0.5f);
    EXPECT_EQ(r[12], 0.0f);
    EXPECT_EQ(r[15], 1.0f);
    // A singular matrix keeps the environment matrix, the reflection is rebuilt.
    globals->put_matrix(0x95BFD8, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    render_environment_matrix_4089a0(context, 1, std::array<float, 16>{});
    EXPECT_EQ(globals->f(0x95C018), 0.5f);
    EXPECT_EQ(globals->f(0x95BF98), 0.5f);
    // Byte 40 is element 10, the negated one.
    EXPECT_EQ(globals->f(0x95BF98 + 40), -0.5f);
    // With the flag at 0 the scale is ignored and the first element goes back to 1.
    render_environment_matrix_4089a0(context, 0, scale);
    EXPECT_EQ(globals->f(0x95C018), 1.0f);
}

}  // namespace

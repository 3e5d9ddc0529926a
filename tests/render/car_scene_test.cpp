// The synthetic car scene on the software device: what it asks of the
// device, kept as a log, and the picture it leaves, kept as an RGBA file.
#include "d3d9/golden_compare.h"
#include "d3d9/pc_soft_device.h"
#include "support/car_scene.h"
#include "vehicle_draw_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

namespace scene = velora::test_support::car_scene;
using velora::platform::PcSoftD3D9Device;

// The software device with one line per draw, target change and clear.
class LoggedSoftDevice : public PcSoftD3D9Device {
public:
    // The device takes the scene's size because its colour buffer is compared with the kept image
    // at kWidth by kHeight.
    LoggedSoftDevice() : PcSoftD3D9Device(scene::kWidth, scene::kHeight) {}
    std::string log;
    // The values reach snprintf as variable arguments, so each must fit its format specifier. A
    // line is cut at 127 characters, so a longer format needs a larger `text`.
    void line(const char* format, auto... values) {
        char text[128];
        std::snprintf(text, sizeof text, format, values...);
        log += text;
        log += '\n';
    }
    std::uint32_t draw_indexed_primitive(std::uint32_t type, std::int32_t base, std::uint32_t min_index,
                                         std::uint32_t count, std::uint32_t start, std::uint32_t primitives) override {
        // Shaders and render states are read before the draw is passed on, so the line shows the
        // state this draw runs with.
        line("indexed %u base %d min %u count %u start %u primitives %u vs %x ps %x rs7 %u stencil %u colour %x", type,
             base, min_index, count, start, primitives, vertex_shader(), pixel_shader(), get_render_state(7),
             get_render_state(52), get_render_state(168));
        return PcSoftD3D9Device::draw_indexed_primitive(type, base, min_index, count, start, primitives);
    }
    void draw_primitive_up(std::uint32_t type, std::uint32_t primitives, const void* vertices,
                           std::uint32_t stride) override {
        line("up %u primitives %u stride %u fvf %x tex0 %x", type, primitives, stride, fvf(), get_texture(0));
        PcSoftD3D9Device::draw_primitive_up(type, primitives, vertices, stride);
    }
    void set_render_target(std::uint32_t index, std::uint32_t surface) override {
        line("target %u %x", index, surface);
        PcSoftD3D9Device::set_render_target(index, surface);
    }
    void clear(std::uint32_t flags, std::uint32_t colour, float z, std::uint32_t stencil) override {
        // The depth and stencil values are passed on but not logged, so a change in them can show
        // only in the picture.
        line("clear %u %08x", flags, colour);
        PcSoftD3D9Device::clear(flags, colour, z, stencil);
    }
};

TEST(CarScene, SoftwareDeviceDrawsTheKeptPicture) {
    std::string error;
    // The image has to be in place before the scene is built, since the renderer globals read it
    // when they are made.
    ASSERT_TRUE(scene::install_car_scene_image(&error)) << error;
    LoggedSoftDevice device;
    scene::Scene car(device);
    ASSERT_TRUE(car.draw(device, error)) << error;
    // The message is evaluated only on failure, when the list has a first element to show.
    EXPECT_TRUE(device.errors().empty()) << device.errors().front();
    // These counters name the part that was not drawn, which a mismatch in the picture would leave
    // to be found.
    EXPECT_EQ(car.renderer->race_car_displays, 1u);
    EXPECT_EQ(car.renderer->headlight_draws, 1u);
    EXPECT_EQ(car.renderer->shadow_volumes, 1u);
    EXPECT_EQ(car.renderer->shadow_faults, 0u) << car.renderer->last_shadow_fault;
    EXPECT_GE(car.cube_stats.faces, 2u);
    EXPECT_TRUE(car.renderer->missing_leaves.empty());
    // The car's reflection texture (texture 1 of bank 1) is the cube now.
    EXPECT_EQ(car.renderer->reflection_texture_misses, 0u);
    const velora::platform::PcPmtResources* bank = car.renderer->banks.resources(scene::kCarBank);
    ASSERT_NE(bank, nullptr);
    // Bytes takes a mutable pointer, hence the const_cast; the test only reads through it.
    const velora::driving::Bytes system(const_cast<std::uint8_t*>(bank->system.data()), bank->system.size());
    const std::uint32_t cube = car.renderer->globals.w(0x8A89F4);
    EXPECT_NE(cube, 0u);
    // Two steps: the word at `texture_table` gives the table's offset within the bank, and entry 1
    // lies 4 bytes into that table.
    EXPECT_EQ(system.u32(system.u32(bank->texture_table) + 4), cube);
    // Calls and pixels are compared separately, so a changed order of draws fails here even if the
    // picture comes out the same.
    velora::test_support::compare_with_golden_text("render", "car_scene_draws", device.log);
    velora::test_support::compare_with_golden_image("render", "car_scene", device.colour_buffer(), scene::kWidth,
                                                    scene::kHeight);
}

}  // namespace

// The host's reset of the running game's race camera, which answers the
// network screens' 0x4857C0: a camera in mode 0 or 1, or with a mode byte of
// 128 or more (negative as the game's signed byte), is put into mode 26 and
// placed at once without a blend; modes 2 to 127 are left alone.
#include "flush_fixture.h"
#include "render/pc_scene_renderer.h"
#include "vehicle/pc_scene_router.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {
namespace VLR_UNITY_ID {

using namespace velora::platform;
using velora::driving::Bytes;

class SceneCameraReset : public velora::test_support::FlushTest {
protected:
    std::unique_ptr<PcSceneRenderer> renderer;
    std::vector<std::uint8_t> car = std::vector<std::uint8_t>(4336, 0);
    std::vector<std::uint8_t> camera = std::vector<std::uint8_t>(1024, 0);

    void SetUp() override {
        FlushTest::SetUp();
        renderer = std::make_unique<PcSceneRenderer>(device);
        renderer->car_camera_views = [this](Bytes& c, Bytes& v) {
            c = Bytes(car.data(), car.size());
            v = Bytes(camera.data(), camera.size());
            return true;
        };
        // No course under the camera: the ground at -0.1.
        renderer->race_camera_inputs = [](velora::driving::PcRaceCameraInputs& in) {
            in.course_query = [](void*, velora::driving::CourseProbe& p) { p.y = -0.1f; };
            return true;
        };
        renderer->camera_tables[0].assign(1612, 0);
        renderer->camera_tables[1].assign(1080, 0);
        renderer->camera_tables[2].assign(21600, 0);
        Bytes preset(renderer->camera_tables[0].data() + 26 * 52, 52);
        preset.putf(0, 1.0f), preset.putf(4, 3.0f), preset.putf(8, -6.0f);
        preset.putf(16, 1.0f), preset.putf(36, 0.9f);
        Bytes cam(camera.data(), camera.size());
        for (std::size_t i = 0; i < 16; i += 5) cam.putf(576 + 4 * i, 1.0f), cam.putf(512 + 4 * i, 1.0f);
        cam.putf(172, 0.8f), cam.putf(184, 4.0f / 3.0f), cam.putf(188, 0.5f), cam.putf(192, 1000.0f);
        cam.putf(868, 0.25f);
    }
};

TEST_F(SceneCameraReset, ModesZeroOneAndNegativeResetTheOthersStay) {
    struct Case {
        std::uint8_t mode;
        bool resets;
    };
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{127, false}, Case{128, true}, Case{255, true}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        camera[842] = c.mode;
        camera[828] = 4, camera[829] = 0;
        const std::vector<std::uint8_t> before = camera;
        const std::uint32_t faults = renderer->camera_faults;
        camera_reset_4857c0(*renderer);
        EXPECT_EQ(renderer->camera_faults, faults) << renderer->last_fault;
        if (!c.resets) {
            EXPECT_EQ(camera, before);
            continue;
        }
        Bytes cam(camera.data(), camera.size());
        EXPECT_EQ(camera[842], 26u);
        EXPECT_EQ(camera[843], c.mode);
        EXPECT_EQ(cam.u16(828), 0u);      // saved with no blend to follow
        EXPECT_EQ(cam.f32(868), 0.0f);    // placed directly
        EXPECT_EQ(cam.f32(164), 0.9f);    // the preset's field of view
        EXPECT_EQ(cam.f32(248), 1.0f);    // the eye through the unit car matrix
        EXPECT_EQ(cam.f32(256), -6.0f);
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace

// The scene renderer's copy of the game's scene lighting and fog, in the
// game's block layout, with the game's environment initialisation and
// per-frame control.
#pragma once

#include "bridge/bytes.h"
#include "bridge/course_probe.h"
#include "bridge/pc_matrix_stack.h"
#include "d3d9/pc_d3d9_device.h"
#include "render/pc_flush.h"

#include <array>
#include <cstdint>
#include <functional>

namespace velora::platform {

struct PcSceneEnvironment {
    static constexpr std::size_t kLightBytes = 2400;
    static constexpr std::size_t kFogOffset = 2400;
    static constexpr std::size_t kFogBytes = 84;
    std::array<std::uint8_t, 2536> bytes{};

    driving::Bytes view() { return driving::Bytes(bytes.data(), bytes.size()); }
    driving::Bytes light(std::uint32_t record) { return view().sub(160 * std::size_t{record}, 160); }
    PcEnvironmentRenderTables tables(std::uint8_t table_fog = 0) {
        return {view().sub(0, kLightBytes), view().sub(kFogOffset, kFogBytes), table_fog};
    }
};

struct PcSceneEnvironmentControl {
    std::uint32_t mode = 0;
    std::uint32_t sub_mode = 0;
    std::function<std::uint32_t(const PcSceneEnvironmentControl&)> query_49eed0;
    std::function<std::uint32_t(const PcSceneEnvironmentControl&)> query_49b2d0;
    std::function<void()> owner_update;
};

// The direction routine lives with the vehicle code, above this folder; it
// registers itself here. Until it does, a direction answers as unported
// (0, 0, 0).
using PcEnvironmentDirectionFn = driving::CourseProbe (*)(float elevation, float heading, driving::PcMatrixStack& stack);
void set_environment_direction(PcEnvironmentDirectionFn fn);

void scene_environment_init_449fc0(PcSceneEnvironment& environment, PcD3D9Device& device,
                                   driving::PcMatrixStack& stack);
void scene_environment_fog_defaults_4518e0(PcSceneEnvironment& environment);
void scene_environment_fog_off_4518c0(PcSceneEnvironment& environment);
void scene_environment_lights_407940(PcSceneEnvironment& environment, PcD3D9Device& device,
                                     driving::PcMatrixStack& stack);
void direction(driving::Bytes light, driving::PcMatrixStack& stack, float pitch, float yaw);
void scene_environment_positions_408310(PcSceneEnvironment& environment);
void scene_environment_control_44a890(PcSceneEnvironment& environment, const PcSceneEnvironmentControl& control);

}  // namespace velora::platform

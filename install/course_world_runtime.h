// The course world and the PC vehicle control that the gameplay attachment
// checks. The vehicle control is declared only: it is filled in with the
// vehicle subsystem.
#pragma once

#include <array>
#include <cstdint>

#include "install/course_world.h"

namespace velora::platform {

struct DrivingDataPack;

struct PcVehicleControlState {
    std::array<float, 5> scale{};  // set to 1.0 before a configuration
};

struct VehiclePoseFilterState {};

bool configure_pc_vehicle_control(PcVehicleControlState& state, const DrivingDataPack& data, std::uint32_t car,
                                  std::uint32_t table);

}  // namespace velora::platform

// The course world and the PC vehicle control that the gameplay attachment
// checks. Declarations only: the course world runtime and the vehicle
// control are filled in with the vehicle subsystem.
#pragma once

#include <array>
#include <cstdint>

namespace velora::platform {

struct CourseCollisionPack {};

class CourseWorldRuntime {
public:
    bool query_ready() const;
};

struct CourseWorldSourceIdentity {
    std::uint32_t descriptor_index = 0;
    std::uint32_t descriptor_word = 0;
    std::uint32_t path_address = 0;
    std::uint32_t crc32 = 0;
};

struct DrivingDataPack;

struct PcVehicleControlState {
    std::array<float, 5> scale{};  // set to 1.0 before a configuration
};

struct VehiclePoseFilterState {};

bool configure_pc_vehicle_control(PcVehicleControlState& state, const DrivingDataPack& data, std::uint32_t car,
                                  std::uint32_t table);

}  // namespace velora::platform

// The placing of a four-wheeled vehicle on the course collision: road
// contacts under its wheels and the filter that smooths its pose. The
// vehicle subsystem fills these in.
#pragma once

#include <array>
#include <cstdint>

#include "install/course_world.h"

namespace velora::platform {

// One wheel's ground under a sampled vehicle.
struct VehicleRoadContactWheel {
    std::uint8_t hit = 0;
    float x = 0;       // where the wheel was sampled
    float height = 0;  // ground height under it
    float z = 0;
    float normal_x = 0;
    float normal_y = 1;
    float normal_z = 0;
    std::uint32_t polygon = 0;
    std::uint32_t lane = 0;  // always 0 for a single pack
    std::uint32_t kind_mask = 0;
    float suspension_offset = 0;  // ground above (+) or below the fitted plane, within +-0.15
};

// Rebuilt on every sample; the defaults are all zero with upward normals.
struct VehicleRoadContactFrame {
    std::array<VehicleRoadContactWheel, 4> wheels{};
    float normal_x = 0;  // unit mean of the hit normals
    float normal_y = 1;
    float normal_z = 0;
    float plane_height = 0;  // of the fitted plane under the vehicle position
    std::uint32_t hit_flags = 0;  // bit i for wheel i
    std::uint32_t hit_count = 0;
    std::uint32_t first_polygon = 0;
    std::uint32_t first_lane = 0;
    std::uint8_t valid = 0;
};

enum : std::uint32_t {
    kRoadSweepOk = 0,
    kRoadSweepBadInput = 1,  // a non-finite input or a step length not positive and finite
    kRoadSweepTooLong = 2,   // more than 256 steps needed
    kRoadSweepStepFailed = 3,
};

struct VehicleRoadSweepStats {
    std::uint32_t samples = 0;
    std::uint32_t wheel_queries = 0;
    std::uint32_t total_hits = 0;
    std::uint32_t result = 0;
};

// The vehicle's smoothed up vector and height.
struct VehiclePoseFilterState {
    float up_x = 0;  // unit
    float up_y = 0;
    float up_z = 0;
    float height = 0;
    float peak_angle = 0;
    float peak_angle_step = 0;
    float peak_height_step = 0;
    std::uint32_t updates = 0;
    std::uint32_t angle_limited = 0;
    std::uint32_t height_limited = 0;
    std::uint8_t initialised = 0;
};

// Samples the ground under the four wheels of a vehicle at `position` with
// heading `yaw` (radians) and fits a plane; true when the frame is valid.
bool sample_vehicle_road_contacts(const CourseCollisionPack& pack, const std::array<float, 3>& position, float yaw,
                                  VehicleRoadContactFrame& frame);
bool sample_vehicle_road_contacts(CourseWorldRuntime& world, const std::array<float, 3>& position, float yaw,
                                  VehicleRoadContactFrame& frame);
// Samples a whole move in at most 256 steps of at most `max_step` (distance
// plus the wheels' turn); the frame is the last sample's.
bool sample_vehicle_road_contacts_swept(const CourseCollisionPack& pack, const std::array<float, 3>& from,
                                        float from_yaw, const std::array<float, 3>& to, float to_yaw,
                                        VehicleRoadContactFrame& frame, VehicleRoadSweepStats& stats,
                                        float max_step);
bool sample_vehicle_road_contacts_swept(CourseWorldRuntime& world, const std::array<float, 3>& from,
                                        float from_yaw, const std::array<float, 3>& to, float to_yaw,
                                        VehicleRoadContactFrame& frame, VehicleRoadSweepStats& stats,
                                        float max_step);

// A finite height and a normal that normalises to an upward unit vector;
// otherwise false and the state is left alone.
bool initialize_vehicle_pose_filter(VehiclePoseFilterState& state, float height,
                                    const std::array<float, 3>& normal);
// Turns the stored up vector toward the new one by at most 0.018 radians
// and moves the height by 0.15 of the gap, at most 0.025.
bool update_vehicle_pose_filter(VehiclePoseFilterState& state, float height, const std::array<float, 3>& normal);

}  // namespace velora::platform

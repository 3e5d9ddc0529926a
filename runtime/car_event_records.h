// What the car events keep in the context: the player car's build records
// (parameter choice, vehicle data), the vehicle creation queue, the start
// record the player-car init fills, the start-call words the initialisers
// read and the counters the host's report prints.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "bridge/bytes.h"

namespace velora::platform {

// Kept by the vehicle code; the context holds it by pointer and the car
// events create it on first use (native_vehicle_creation_queue).
struct VehicleCreationQueue;
class PcSceneRenderer;

struct NativeCarEventCounters {
    std::uint32_t end_camera_calls = 0;       // 0x4874A0
    std::uint32_t display_calls = 0;          // 0x49F4E0
    std::uint32_t display_failures = 0;       // the car-display hook answered false or was missing
    std::uint32_t environment_map_failures = 0;
    std::uint32_t preview_controls = 0;       // 0x4A5B20
    std::uint32_t player_car_inits = 0;       // 0x4A6ED0 successes
    std::uint32_t vehicle_inits = 0;          // 0x4A7080 and 0x4A7270 successes
};

struct NativeCarEventState {
    static constexpr std::size_t kParameterChoiceBytes = 60;
    static constexpr std::size_t kVehicleDataBytes = 9808;
    static constexpr std::size_t kStartRecordWords = 31;

    // The vehicle parameter choice (the car's steering-history record) and
    // the vehicle data block the constructor copies the parameter window
    // into.
    std::array<std::uint8_t, kParameterChoiceBytes> parameter_choice{};
    std::array<std::uint8_t, kVehicleDataBytes> vehicle_data{};
    // The selected car's two option bytes (the start calls 0x48B150 and
    // 0x48B190 set them; the car itself is the scene world's start word).
    std::array<std::uint8_t, 2> option_bytes{};
    // The two heading angles (radians) the player car's ground set-up
    // takes: course type 0, the other types.
    std::array<float, 2> headings{};
    // The player-car init's two result words and the start record it
    // writes: word 0 the second result, the 16-bit fields at bytes 4 and 64
    // the first result's high and low halves.
    std::array<std::uint32_t, 2> results{};
    std::array<std::uint32_t, kStartRecordWords> start_record{};
    std::shared_ptr<VehicleCreationQueue> queue;
    NativeCarEventCounters counters;
    // Installed by the host when it attaches the scene renderer: the
    // renderer, and the car-display hook that hands it a car routine
    // (0x46BA20, 0x46BB20) with its byte view; true when it was done.
    PcSceneRenderer* scene_renderer = nullptr;
    std::function<bool(std::uint32_t routine, driving::Bytes view)> car_display;
    // The car reflection texture handle answered to the game while no scene
    // renderer is attached (no cube exists then to set up or read).
    std::uint32_t reflection_texture = 0;
};

}  // namespace velora::platform

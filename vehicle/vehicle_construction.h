// Building a car: the queue of creation requests, the parameter column
// choice, the car-work clear, the gear-shift thresholds, the reset timer and
// the constructor, with the per-model tables they read from the installed
// executable image. Routines carry the x86 address of the game routine they
// stand for; a failing routine stores that address in the queue's fault.
#pragma once

#include "bridge/bytes.h"
#include "install/driving_data.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace velora::platform {

struct NativeRuntimeContext;

// One request: event slot, car flags, model word, player and colour bytes.
inline constexpr std::size_t kVehicleRequestBytes = 16;
inline constexpr std::uint32_t kVehicleRequestCapacity = 16;

struct VehicleCreationQueue {
    std::array<std::array<std::uint8_t, kVehicleRequestBytes>, kVehicleRequestCapacity> requests{};  // +0
    std::uint8_t reserved0[8]{};
    std::uint8_t next_request = 0;   // +264, read as signed by the constructor
    std::uint8_t request_count = 0;  // +265
    std::uint8_t reserved1[6]{};
    std::array<std::uint8_t, 960> slot_area{};  // +272
    std::uint8_t reserved2[16]{};
    std::uint32_t fault = 0;  // +1248: 0, or the x86 address of the routine that failed
};
static_assert(offsetof(VehicleCreationQueue, next_request) == 264 && offsetof(VehicleCreationQueue, slot_area) == 272 &&
              offsetof(VehicleCreationQueue, fault) == 1248);

// Opens the game event slot that will own a car; a null function refuses.
struct VehicleCreationServices {
    NativeRuntimeContext* context = nullptr;
    bool (*open_slot)(NativeRuntimeContext* context, std::uint32_t event_slot, std::uint32_t event_kind) = nullptr;
};

bool vehicle_creation_reset_49fa60(VehicleCreationQueue& queue);
bool vehicle_creation_append_49fa80(VehicleCreationQueue& queue, std::uint32_t event_slot, std::uint32_t player,
                                    std::uint32_t model, std::uint32_t colour, std::uint32_t flags);
bool vehicle_creation_preview_4406f0(VehicleCreationQueue& queue, std::uint32_t model, std::uint32_t colour,
                                     std::uint32_t variant_flag, const VehicleCreationServices& services);
bool vehicle_creation_offline_440380(VehicleCreationQueue& queue, std::uint32_t model, std::uint32_t colour,
                                     std::uint32_t player, const VehicleCreationServices& services);
bool vehicle_creation_network_440380(VehicleCreationQueue& queue, std::uint32_t car_count,
                                     std::uint32_t local_player, std::uint32_t game_variant,
                                     const std::uint8_t* players, std::size_t players_size,
                                     const VehicleCreationServices& services);

// Filled by the caller from the game's state.
struct VehicleParameterSelection {
    std::uint8_t column_pair = 0;    // 1: every model uses the second pair of groups
    std::uint8_t player_count = 0;
    std::uint32_t game_variant = 0;  // 4: the several-players variant
    std::uint8_t variant_choice = 0;
    std::uint32_t choice_word = 0;   // non-zero picks the first group of a pair
};

static_assert(sizeof(VehicleParameterSelection) == 16 && offsetof(VehicleParameterSelection, game_variant) == 4 &&
              offsetof(VehicleParameterSelection, variant_choice) == 8 &&
              offsetof(VehicleParameterSelection, choice_word) == 12);

struct VehicleParameterChoice {
    std::uint32_t model = 0;
    std::uint32_t index = 0;   // within its group, 0..14
    std::uint32_t group = 0;   // 0..3
    std::uint32_t column = 0;  // 0..18
    std::uint32_t window = 0;  // guest address of the parameter window
};

inline constexpr std::uint32_t kVehicleModels = 30;
inline constexpr std::uint32_t kDrivingArenaGuest = 0x5E3140;

// Per-model tables taken from the image at installation.
struct VehicleConstructorData {
    // Words 0-11 the four wheel positions, 12-14 three floats, 15 a float,
    // 16-19 sixteen bytes of the model's constructor record.
    std::array<std::array<std::uint32_t, 20>, kVehicleModels> records{};
};
struct VehicleCollisionData {
    std::array<std::array<std::uint8_t, 60>, kVehicleModels> records{};
};

// Rebuilds both tables from the installed image; a model-record pointer
// outside the image throws the image's range error and leaves the tables
// as they were.
void build_vehicle_constructor_tables();
const VehicleConstructorData& vehicle_constructor_data();
const VehicleCollisionData& vehicle_collision_data();

bool vehicle_parameter_choice_5051d0(const DrivingDataPack& pack, std::uint32_t model,
                                     const VehicleParameterSelection& selection, VehicleParameterChoice& out);
bool vehicle_clear_4874f0(driving::Bytes car_work, bool full);
bool vehicle_gear_thresholds_487570(driving::Bytes car_work, driving::Bytes parameters);
bool vehicle_reset_timer_455a90(driving::Bytes car_work);
bool vehicle_construct_4a5830(driving::Bytes car_work, VehicleCreationQueue& queue, const DrivingDataPack& pack,
                              const VehicleParameterSelection& selection, driving::Bytes steering_history,
                              VehicleParameterChoice* out);

}  // namespace velora::platform

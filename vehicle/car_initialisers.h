// The three car events that build a driven car (the vehicle preview of the
// menus 0x4A7270, the arcade car 0x4A7080 and the race player car
// 0x4A6ED0), the per-frame control of the preview car (0x4A5B20), the start
// grid (the game's table at 0x5C24D0) and the three camera tables of the
// executable image that the race camera reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "bridge/bytes.h"
#include "bridge/course_probe.h"
#include "bridge/pc_matrix_stack.h"
#include "install/course_world.h"
#include "install/driving_data.h"
#include "race/player_car_input.h"
#include "vehicle/course_environment.h"
#include "vehicle/course_surface.h"
#include "vehicle/vehicle_construction.h"

namespace velora::platform {

// Start positions by start rank.
extern const std::array<driving::CourseProbe, 12> RankStart;

struct VehiclePreviewInit {
    VehicleCreationQueue* queue = nullptr;                        // +0
    const DrivingDataPack* pack = nullptr;                        // +8
    VehicleParameterSelection selection{};                        // +16
    driving::Bytes history;                                       // +32, 60 bytes
    driving::Bytes parameters;                                    // +48, 9,808 bytes
    driving::PcEnvironmentFrame* environment = nullptr;           // +64
    const driving::CourseCollisionTables* tables = nullptr;       // +72
    driving::PcEnvironmentBlendContext* blend = nullptr;          // +80
    driving::Bytes physical;                                      // +88, 2,304 bytes
    driving::CourseWorldQuery* query = nullptr;                   // +104
    std::array<float, 2> headings{};                              // +112: course type 0, the others
    std::uint8_t manual = 0;                                      // +120
    const driving::PcRankProviderServices* ranks = nullptr;       // +128
    std::uint16_t start_heading = 0;                              // +136
};
static_assert(offsetof(VehiclePreviewInit, selection) == 16 && offsetof(VehiclePreviewInit, physical) == 88 &&
              offsetof(VehiclePreviewInit, headings) == 112 && offsetof(VehiclePreviewInit, ranks) == 128 &&
              offsetof(VehiclePreviewInit, start_heading) == 136);

struct VehicleArcadeInit {
    std::function<void(driving::Bytes car)> before_saved_state;  // may be empty
    std::function<void(driving::Bytes car)> reset_other_cars;    // required (game routine 0x46F350)
    std::uint32_t arcade_mode = 0;
    std::uint32_t result_kind = 0;
    std::uint8_t result_flag = 0;
};

struct GamePlCarInit {
    VehicleCreationQueue* queue = nullptr;
    const DrivingDataPack* pack = nullptr;
    VehicleParameterSelection selection{};
    driving::Bytes history;
    driving::Bytes parameters;
    driving::Bytes physical;
    driving::CourseWorldQuery* query = nullptr;
    std::array<float, 2> headings{};
    std::uint8_t manual = 0;
    const driving::PcRankProviderServices* ranks = nullptr;
    std::array<std::uint32_t, 2> results{};  // set to 0 and 1, read back by the caller
    // Game variant 4: places the car from its position record; true when
    // it did.
    std::function<bool(driving::Bytes car, driving::Bytes position)> grid;
    std::function<void(driving::Bytes car)> first_hook;
    std::function<void(driving::Bytes car)> second_hook;
};

struct VehiclePreviewControl {
    std::array<float, 3> position{};
    std::uint16_t* heading_counter = nullptr;
    std::uint32_t* seed = nullptr;  // the game's random generator, drawn above 100 units of speed
    driving::Bytes history;         // at least 60 bytes
    driving::PcMatrixStack* stack = nullptr;
    std::uint32_t full_blend = 0;
    std::uint8_t blend_mode = 0;
    driving::Bytes blend_record;  // its u32 at 28, read when the mode's low two bits are 2
    float blend_factor = 0.0f;
    std::uint8_t display = 0;     // handed to the display matrix
    std::uint32_t reverse_word = 0;
    std::uint32_t history_word = 0;
    std::uint16_t history_half = 0;
};

// All three return false exactly when the constructor refuses (its fault
// stays in the queue); every other failure raises.
bool vehicle_preview_init_4a7270(driving::Bytes car, VehiclePreviewInit& init, VehicleParameterChoice* out);
bool vehicle_arcade_init_4a7080(driving::Bytes car, VehiclePreviewInit& init, const VehicleArcadeInit& arcade);
bool game_pl_car_init_4a6ed0(driving::Bytes car, GamePlCarInit& init, VehicleParameterChoice* out);
void vehicle_preview_control_4a5b20(driving::Bytes car, VehiclePreviewControl& control);

// (0, 0, -16) below two players, else the grid position of `rank` with
// y = 0; a rank of 12 or more raises std::out_of_range.
driving::CourseProbe vehicle_preview_start_position(std::uint8_t player_count, std::uint8_t rank);

// Views into the installed image (null until an image is installed).
extern const std::uint8_t* EmbeddedCameraTable5b4a30;  // 1,612 bytes
extern const std::uint8_t* EmbeddedCameraTable5b5080;  // 21,600 bytes
extern const std::uint8_t* EmbeddedCameraTable5ba4e0;  // 1,080 bytes
void bind_embedded_camera_tables();

}  // namespace velora::platform

// The player car's operation input (0x49FAD0) and the gateway through which
// the car asks for its race position's rank (0x45A2B0), with the display
// steps of the player-car control that the vehicle code also runs
// (0x4A2EE0, 0x4A2910, 0x4A4710).
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"

namespace velora::driving {

// What the player-car module hands the operation input each frame.
struct PcOperationInputInputs {
    std::uint32_t mode = 0;        // +0 game mode
    std::int32_t steering = 0;     // +4 -128..127
    std::int32_t accelerator = 0;  // +8 0..255
    std::int32_t brake = 0;        // +12 0..255
};
static_assert(offsetof(PcOperationInputInputs, steering) == 4 && offsetof(PcOperationInputInputs, brake) == 12);

// Who answers the rank of a race position: in game mode 16 the callback
// (kinds 3 and 4), otherwise the byte table indexed by the position.
struct PcRankProviderServices {
    std::uint64_t user = 0;
    std::uint32_t (*callback)(std::uint64_t user, std::uint32_t address, std::uint32_t position) = nullptr;
    std::uint32_t mode = 0;
    std::uint32_t kind = 0;
    Bytes table;  // by race position
};
static_assert(offsetof(PcRankProviderServices, callback) == 8 && offsetof(PcRankProviderServices, mode) == 16 &&
              offsetof(PcRankProviderServices, kind) == 20 && offsetof(PcRankProviderServices, table) == 24);

// Copies the pad's steering and pedals into the car work, or the values a
// mode or a timer imposes. The car work must hold 3,410 bytes.
void operation_input_49fad0(Bytes car_work, const PcOperationInputInputs& inputs);

// The rank of race position `position`. An empty callback is reported once
// as a service hole and answers 0.
std::uint8_t rank_provider_gateway_45a2b0(std::uint8_t position, const PcRankProviderServices& services);

// The inputs of the body display matrix (0x4A2910): the four floats of
// the model's constructor record (bytes 16..31: lowest pitch, highest
// pitch, roll scale, roll limit) as their bit patterns, the random word
// (0 unless the integer speed exceeds 100) and the body mode.
struct PcCheckReverseInputs {
    std::uint32_t words[4] = {};    // +0
    std::uint32_t random = 0;       // +16
    std::uint32_t reverse_word = 0; // +20 body mode
};
static_assert(offsetof(PcCheckReverseInputs, random) == 16 && offsetof(PcCheckReverseInputs, reverse_word) == 20);

// The steering history's inputs (0x4A4710).
struct PcSteeringHistoryInputs {
    std::uint32_t override_switch = 0;    // +0
    std::int16_t override_steering = 0;   // +4
    std::uint32_t record_mode = 0;        // +8
};
static_assert(offsetof(PcSteeringHistoryInputs, override_steering) == 4 &&
              offsetof(PcSteeringHistoryInputs, record_mode) == 8);

// The car work's display state after the physics (bodies in race_core/):
// the 21-frame mean drift (car work 3,384 bytes), the body display matrix
// (816 bytes) and the 30-frame steering history (518 bytes; the history
// 60 bytes).
void set_old_param_buffer_4a2ee0(Bytes car_work);
void check_reverse_car_4a2910(Bytes car_work, const PcCheckReverseInputs& inputs, PcMatrixStack& stack);
void record_ghost_car_4a4710(Bytes car_work, Bytes steering_history, const PcSteeringHistoryInputs& inputs);

}  // namespace velora::driving

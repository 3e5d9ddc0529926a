// The player car's operation input (0x49FAD0) and the gateway through which
// the car asks for its race position's rank (0x45A2B0), with the steps of
// the player-car control that other issues build and that answer here as
// unported routines (0x4A2EE0, 0x4A2910, 0x4A4710).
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

// The inputs of the body display matrix step.
struct PcCheckReverseInputs {
    std::uint32_t words[4] = {};    // the model's constructor bytes 16..31
    std::uint32_t random = 0;       // 0, or the next random value above 100 units of speed
    std::uint32_t reverse_word = 0;
};

// The steering history step's inputs.
struct PcSteeringHistoryInputs {
    std::uint32_t record_mode = 0;
    std::uint16_t override_steering = 0;
    std::uint32_t reverse_word = 0;
};

// Built with the car work copy and display state; until then each reports
// itself as unported and writes nothing.
void set_old_param_buffer_4a2ee0(Bytes car_work);
void check_reverse_car_4a2910(Bytes car_work, const PcCheckReverseInputs& inputs, PcMatrixStack& stack);
void record_ghost_car_4a4710(Bytes car_work, Bytes steering_history, const PcSteeringHistoryInputs& inputs);

}  // namespace velora::driving

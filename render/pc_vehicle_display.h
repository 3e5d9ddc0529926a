// The car displays: each takes the car's records from the renderer's
// hooks, makes sure the car's model bank and the shared car bank are
// installed, records the car's draw list and plays it back on the
// renderer's render context, handing the shadow calls to the shadow code.
#pragma once

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"
#include "render/pc_flush.h"
#include "render/pc_render_queue.h"
#include "render/pc_vehicle_draw.h"

#include <array>
#include <cstdint>
#include <functional>

namespace velora::platform {

// What one car display plays a list back with; built on the stack by each
// display.
struct PcVehicleDisplayContext {
    PcFlushContext& flush;
    PcRenderContext& render;
    // The renderer's copy of the environment's light table (2,400 bytes)
    // with its fog records.
    PcEnvironmentRenderTables environment;
    // Byte 0 of event slot 386 (0 without an event state).
    std::uint8_t environment_byte = 0;
    // The argument of 0x404540.
    std::uint32_t pass_mode = 0;
    driving::PcMatrixStack& stack;
    driving::Bytes physical;
    // Told the routine of a shadow call that was not drawn.
    std::function<void(std::uint32_t routine)> report;
    // Draws one shadow call; true when it did.
    std::function<bool(const PcVehicleDrawCall&)> shadow_leaf;

    ~PcVehicleDisplayContext() = default;
};

// The save area of the light colour the race car display changes.
struct PcRaceCarDisplayState {
    std::array<float, 4> kept_colour{};
};

// Per-call inputs of the race car display; this system always passes the
// two switches as 0.
struct PcRaceCarDisplayInputs {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    std::uint8_t flag = 0;
};

// Volume calls of a list that darkens nothing are skipped while this is
// true (it always is: nothing changes it).
extern bool g_pc_skip_unread_shadow_volumes;

// Plays a list back on the context's render context.
void vehicle_draw_calls_execute(PcVehicleDisplayContext& context, const PcVehicleDrawList& list);

// 0x46C140: the car of the car display.
void vehicle_display_46c140(PcVehicleDisplayContext& context, driving::Bytes car);
// 0x46BD30: a car of a race.
void vehicle_race_display_46bd30(PcVehicleDisplayContext& context, PcRaceCarDisplayState& state,
                                 const PcRaceCarDisplayInputs& inputs, driving::Bytes car,
                                 std::function<void(std::uint32_t)> report);

// The bank every car display needs besides the car model's own.
inline constexpr std::uint32_t kSharedCarBank = 187;

}  // namespace velora::platform

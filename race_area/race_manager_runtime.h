// The race manager's runtime: the entries through which the host's event
// and display callbacks and every module's call service reach the rules
// (race_core/race_manager.h), the latch of the first fault, the status line
// and the report. Each entry builds a services binding over the shared race
// memory map and runs one rule.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "bridge/pc_matrix_stack.h"
#include "race_core/race_manager.h"
#include "runtime/race_records.h"

namespace velora::platform {

struct NativeRuntimeContext;
class PcSceneRenderer;

// The manager task's routines, by x86 address.
inline constexpr std::uint32_t kRaceManagerInit = 0x450790, kRaceManagerControl = 0x4515B0,
                               kRaceManagerDisplay = 0x44FE00, kRaceManagerDestroy = 0x44FE10;

// The event entry: claims 0x450790 (init), 0x4515B0 (control) and 0x44FE10
// (destroy); false for any other routine. Faults are latched, never thrown.
bool native_race_manager_invoke(NativeRuntimeContext& context, std::uint32_t x86, driving::PcMatrixStack& stack,
                                PcSceneRenderer* renderer);
// The manager's answer to route 0x451350 (0 when not answered).
std::uint32_t native_race_route_451350(NativeRuntimeContext& context, std::int32_t route);
// 0x44C020: the 450-byte area time table of a kind (kinds other than 1..3
// take table 0).
void race_time_table_44c020(std::uint32_t kind, std::uint8_t* out);
// The status line and the report over it.
std::string native_race_manager_report(const NativeRuntimeContext& context);
// Runs `body` with the manager's services and a filled world over the
// refreshed race memory map, as an accessor call does (the stage-key cache
// and the time-extended byte copied back, also on a throw); refusals
// propagate. A stack given makes the stack-bound operations available.
void race_manager_with_services(NativeRuntimeContext& context, driving::PcMatrixStack* stack,
                                const std::function<void(RaceManagerServices&, RaceManagerWorld&)>& body);
// Keeps the message as the latest; the first one also latches the manager.
void race_manager_latch(NativeRaceManager& manager, std::uint32_t value, const std::string& message);

}  // namespace velora::platform

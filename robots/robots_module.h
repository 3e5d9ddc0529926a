// The robots module's inner parts shared by its files: the refusal of an
// unported routine, the guest map of a run and the call hook.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <stdexcept>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/translated_bridge.h"
#include "race/race_ghosts.h"
#include "runtime/native_runtime_context.h"
#include "runtime/race_records.h"

namespace velora::platform {

struct NativeRuntimeContext;
struct PcVehicleDrawCall;

inline constexpr std::uint32_t kAutosceneWork = 0x73800000;
inline constexpr std::uint32_t kScriptHeap = 0x73900000;
inline constexpr std::uint32_t kScriptHeapEnd = 0x74000000;
inline constexpr std::uint32_t kScriptHandleBase = 0x75000000;
inline constexpr std::uint32_t kMotionTablesEnd = 0x84DE73;

namespace robots_detail {

// A game routine the robots have no native body for; carries its address.
class RobotMissing : public std::runtime_error {
public:
    explicit RobotMissing(std::uint32_t x86)
        : std::runtime_error("race robots: service without a native port"), address(x86) {}
    std::uint32_t address;
};

// Builds the module's guest map, in the order every run sees it.
void map_memory(NativeRuntimeContext& context, NativeRaceRobots& robots, bool with_race_end);

// The call service of one run: answers the routines robot and AUTOSCENE
// code calls, else the race manager, else the bulk set, else refuses.
PcCallService make_hook(NativeRuntimeContext& context, NativeRaceRobots& robots, driving::PcMatrixStack& stack,
                        std::vector<PcVehicleDrawCall>* draws);


// What the hook asks, in order, for a routine no row names: the race
// manager, then the bulk set. One record, so a test can stand fakes in.
struct RobotsFallbacks {
    unsigned (*manager)(NativeRuntimeContext& context, std::uint32_t routine, const std::uint32_t* args,
                        unsigned long count, std::uint32_t& out, bool flag) = nullptr;
    bool (*bulk_has)(std::uint32_t x86) = nullptr;
    std::uint32_t (*bulk_run)(PcRaceMemory& memory, const PcCallService& service, const PcRaceCall& call,
                              driving::PcMatrixStack* stack, std::uint32_t* seed,
                              const TranslatedModule* next) = nullptr;
};
// The process's fallbacks, the real ones until a test replaces them.
RobotsFallbacks& robots_fallbacks();

// The AUTOSCENE display's draw loop over the draws its run recorded: only
// model draws (0x405360) are drawn; any other leaf latches AUTOSCENE. The
// render stack comes back on every path and no error leaves here.
void autoscene_draw(NativeRuntimeContext& context, PcSceneRenderer& renderer,
                    const std::vector<PcVehicleDrawCall>& draws);

// Where a run's fault lands: a robot slot's latch and text, or AUTOSCENE's.
struct Latch {
    std::uint32_t& latch;
    std::string& first_text;
    int robot;  // robot number (slot + 1), or 0 for AUTOSCENE
};

inline Latch latch_of(NativeRaceRobots& r, int slot) {
    if (slot < 0) return {r.autoscene_latch, r.autoscene_text, 0};
    return {r.latches[static_cast<std::size_t>(slot)], r.fault_texts[static_cast<std::size_t>(slot)], slot + 1};
}

// The runner of one robot or AUTOSCENE rewrite (slot -1: AUTOSCENE): a
// latched slot is skipped; else the map is rebuilt, the hook installed, the
// rewrite run, its first fault latched and the matrix stack put back.
template <class F>
void run(NativeRuntimeContext& c, int slot, driving::PcMatrixStack& stack, F&& body,
         std::vector<PcVehicleDrawCall>* draws) {
    NativeRaceRobots& r = c.race.robots;
    Latch l = latch_of(r, slot);
    if (l.latch != 0) {  // 1
        if (slot < 0) r.autoscene_skipped += 1;
        else r.skipped += 1;
        return;
    }
    map_memory(c, r, slot < 0);  // 2
    PcRaceContext ctx{r.memory, stack, make_hook(c, r, stack, draws), draws};  // 3
    const std::int64_t offset = stack.offset;  // 4
    const std::int32_t depth = stack.depth;
    char text[64];
    try {  // 5
        body(ctx);
        r.completed += 1;
    } catch (const RobotMissing& e) {  // 6
        l.latch = e.address;
        if (l.robot != 0)
            std::snprintf(text, sizeof text, "ROB%02u: service %06X not ported", static_cast<unsigned>(l.robot),
                          e.address);
        else
            std::snprintf(text, sizeof text, "AUTOSCENE: service %06X not ported", e.address);
        r.fault_text = text;
    } catch (const PcAutosceneUnported& e) {
        l.latch = e.address;
        std::snprintf(text, sizeof text, "AUTOSCENE: scene callback %06X not ported", e.address);
        r.fault_text = text;
    } catch (const PcRaceUnmapped& e) {
        r.unmapped[e.address] += 1;
        l.latch = e.address;
        r.fault_text = e.what();
        if (e.address >= NativeRobMotionTables::kTables && e.address <= kMotionTablesEnd && !r.motion.loaded) {
            r.fault_text += " (RobMotion tables 4F2470: ";
            r.fault_text += r.motion.runs != 0 ? r.motion.status : std::string("not run");
            r.fault_text += ")";
        }
    } catch (const std::exception& e) {
        l.latch = 0xFFFFFFFF;
        r.fault_text = e.what();
    }
    if (l.latch != 0 && l.first_text.empty()) l.first_text = r.fault_text;  // 7
    stack.offset = offset;  // 8
    stack.depth = depth;
}

}  // namespace robots_detail
}  // namespace velora::platform

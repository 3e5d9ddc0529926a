// The ending's 3D scene: its two display routines run under the race end's
// map, record their vehicle draws into a list and the list is drawn on the
// scene renderer. A fault here is counted, never latched.
#include <exception>
#include <vector>

#include "race/race_end.h"
#include "race/race_ghosts.h"
#include "race/race_hud_draws.h"
#include "race_end/race_end_runner.h"
#include "race_end/scene_display.h"
#include "render/pc_scene_display_entries.h"
#include "render/pc_scene_renderer.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

RaceEndSceneRoutines& race_end_scene_routines() {
    static RaceEndSceneRoutines routines{&ending_background_4522d0, &ending_area_display_44b890};
    return routines;
}

bool native_race_end_scene_display(NativeRuntimeContext& context, PcSceneRenderer& renderer, std::uint32_t address) {
    // False means the address is not one of the two routines handled here. Every later path
    // returns true, even when the display is skipped or faults, so the caller learns of those
    // through the counters.
    if (address != 0x4522D0 && address != 0x44B890) return false;
    NativeRaceEnd& end = native_race_end(context);
    if (end.latched()) {
        ++end.scene_displays_skipped;
        return true;
    }
    std::vector<PcVehicleDrawCall> list;
    // Lends the local list to the routine for the length of the run. The guard below is declared
    // after the list and so is destroyed before it, which keeps the pointer from outliving the
    // list if the run throws.
    end.context_word = &list;
    struct ClearWord {
        NativeRaceEnd& end;
        ~ClearWord() { end.context_word = nullptr; }
    } clear{end};
    bool faulted = false;
    std::uint32_t fault = 0;
    RaceEndRunOptions options;
    options.stack = &renderer.matrix_stack;
    options.record_only = true;
    options.faulted = &faulted;
    options.fault_address = &fault;
    options.other_fault = 0x4998C0;
    const RaceEndSceneRoutines& routines = race_end_scene_routines();
    void (*routine)(PcRaceContext&) = address == 0x44B890 ? routines.area_44b890 : routines.background_4522d0;
    run_end_with(context, [routine](PcRaceContext& race) { routine(race); }, options);
    // Cleared before the list is drawn, not merely at scope exit.
    end.context_word = nullptr;
    // A faulted run may have recorded part of its draws; that list is dropped undrawn.
    if (faulted) {
        ++end.scene_display_faults;
        end.scene_display_fault_address = fault;
        return true;
    }
    try {
        native_race_draw_list_execute(context, renderer, list);
        ++end.scene_displays;
    } catch (const std::exception& e) {
        ++end.scene_display_faults;
        end.scene_display_fault_text = e.what();
    }
    return true;
}

}  // namespace velora::platform

// The race modules are not built yet. Each entry point the native runtime
// reaches answers as an unported routine does: one service-hole line and a
// neutral answer. The race-end mode test is complete and needs no
// module.
#include "race/race_core.h"
#include "race/race_end.h"
#include "race/race_robots.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"

namespace velora::platform {


bool native_race_end_mode_active(std::uint32_t mode) {
    return (mode >= 1 && mode <= 5) || (mode >= 7 && mode <= 12) || (mode >= 19 && mode <= 31) ||
           (mode >= 33 && mode <= 36);
}

void native_race_end_mode(NativeRuntimeContext&, std::uint32_t, std::uint32_t, NativeModePhase) {
    driving::service_hole("native_race_end_mode", "native rewrite");
}

void native_race_end_miles_init(NativeRuntimeContext&) {
    driving::service_hole("native_race_end_miles_init", "native rewrite");
}

void native_rob_chr_load_488b80(NativeRuntimeContext&) {
    driving::service_hole("native_rob_chr_load_488b80", "native rewrite");
}

}  // namespace velora::platform

#include "runtime/race_services.h"

namespace velora::platform {

unsigned native_race_manager_call(NativeRuntimeContext&, std::uint32_t, const std::uint32_t*, unsigned long,
                                  std::uint32_t& out, bool) {
    out = 0;
    driving::service_hole("native_race_manager_call", "native rewrite");
    return 0;
}

// The race end keeps no state block yet; only its result word exists.
driving::Bytes native_race_end_view(NativeRuntimeContext&) { return {}; }

std::uint32_t native_race_end_word(NativeRuntimeContext& context, std::uint32_t routine) {
    return routine == 0x4EDCE0 ? native_race_end(context).result : 0;
}

void native_race_end_set_word(NativeRuntimeContext& context, std::uint32_t routine, std::uint32_t value) {
    if (routine == 0x4EDCE0) native_race_end(context).result = value;
}

}  // namespace velora::platform

#include "install/embedded_exe_ranges.h"
#include "race/race_area_manager.h"
#include "race/race_sound.h"

namespace velora::platform {

// Until the race area maps its own blocks, its map holds the image's bound
// rows (read-only, so the game's constants answer) and the context's blocks.
PcRaceMemory& native_race_area_memory(NativeRuntimeContext& context) {
    NativeRaceAreaRuntime& area = native_race_area(context);
    if (!area.memory_mapped) {
        driving::service_hole("native_race_area_memory", "native rewrite");
        for (const EmbeddedExeRange& r : EmbeddedExeRanges)
            if (r.bytes != nullptr) area.memory.map_const(r.address, r.bytes, static_cast<std::size_t>(r.length));
        map_native_runtime_guest_blocks(context, area.memory);
        area.memory_mapped = true;
    }
    return area.memory;
}

std::string native_race_area_status(const NativeRuntimeContext&) {
    driving::service_hole("native_race_area_status", "native rewrite");
    return {};
}

std::string native_race_manager_status(const NativeRuntimeContext&) {
    driving::service_hole("native_race_manager_status", "native rewrite");
    return {};
}

// Until the race sound is built its control only takes the race mode's
// requests (unplayed), so that they do not pile up race after race; every
// routine stays unclaimed.
bool native_race_sound_invoke(NativeRuntimeContext& context, std::uint32_t routine, PcSceneRenderer*) {
    constexpr std::uint32_t kRaceSoundControl = 0x424700;
    if (routine != kRaceSoundControl) return false;
    std::vector<std::uint32_t>& queue = context.race_mode.sound_queue;
    if (!queue.empty()) {
        driving::service_hole("native_race_sound_invoke", "native rewrite");
        queue.clear();
    }
    return false;
}

std::string native_race_sound_status(const NativeRuntimeContext&) {
    driving::service_hole("native_race_sound_status", "native rewrite");
    return {};
}

std::string native_race_end_status(const NativeRuntimeContext&) {
    driving::service_hole("native_race_end_status", "native rewrite");
    return {};
}

}  // namespace velora::platform

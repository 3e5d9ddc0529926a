// The race end's entry points from the runtime and the host: the mode
// callbacks of the modes after a race, the post-race event callbacks, the
// translated event callbacks no native module claims, and the status line.
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "race/race_ghosts.h"
#include "race_end/race_end_arcade.h"
#include "race_end/race_end_fallbacks.h"
#include "race_end/race_end_local.h"
#include "race_end/race_end_routines.h"
#include "race_end/race_end_runner.h"
#include "runtime/dev_hooks.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace {

using race_end_local::hex;

using u32 = std::uint32_t;

using race_end_local::kEmptyRoutine;

// Pairs a callback address with the native function that stands in for it. Two addresses may share
// one function, as 0x49A4F0 and 0x49D2E0 both do with race_close_49a4f0.
struct ModeRoutine {
    u32 callback;
    void (*routine)(PcRaceContext&);
};

// By callback address, ascending.
constexpr ModeRoutine kModeRoutines[] = {
    {0x48AE40, mode7_init_48ae40}, {0x48AE50, mode9_control_48ae50}, {0x48AE90, mode10_control_48ae90},
    {0x48B070, mode10_exit_48b070}, {0x48B0B0, mode11_control_48b0b0}, {0x48B0F0, mode12_init_48b0f0},
    {0x48B120, mode12_control_48b120}, {0x48B210, mode10_init_48b210}, {0x48B2A0, mode12_exit_48b2a0},
    {0x4981A0, mode36_init_4981a0}, {0x4981F0, mode36_control_4981f0}, {0x4983D0, mode36_exit_4983d0},
    {0x49A1E0, mode20_init_49a1e0}, {0x49A280, mode20_control_49a280}, {0x49A2E0, mode21_init_49a2e0},
    {0x49A370, mode22_init_49a370}, {0x49A400, mode22_control_49a400}, {0x49A450, mode23_init_49a450},
    {0x49A480, mode23_control_49a480}, {0x49A4F0, race_close_49a4f0}, {0x49A660, mode24_init_49a660},
    {0x49A710, mode24_control_49a710}, {0x49A780, mode24_exit_4527a0}, {0x49A790, mode25_init_49a790},
    {0x49A800, mode25_control_49a800}, {0x49A920, mode25_exit_49a920}, {0x49A960, mode26_init_49a960},
    {0x49AA60, mode26_control_49aa60}, {0x49AAE0, mode26_exit_49aae0}, {0x49AB90, mode31_init_49ab90},
    {0x49AC00, mode31_control_49ac00}, {0x49AC80, mode31_exit_49ac80}, {0x49ADC0, mode27_init_49adc0},
    {0x49AEA0, mode27_control_49aea0}, {0x49AED0, mode27_exit_49aed0}, {0x49AF90, mode28_control_49af90},
    {0x49B130, mode29_control_49b130}, {0x49B140, mode29_exit_49b140}, {0x49B170, mode28_init_49b170},
    {0x49B190, mode30_control_49b190}, {0x49B470, mode34_init_49b470}, {0x49B570, mode34_control_49b570},
    {0x49B7C0, mode34_exit_49b7c0}, {0x49B7E0, mode35_init_49b7e0}, {0x49C9C0, mode19_init_49c9c0},
    {0x49CC50, mode19_control_49cc50}, {0x49CFD0, mode19_exit_49cfd0}, {0x49D1E0, mode20_exit_49d1e0},
    {0x49D210, mode21_control_49d210}, {0x49D2E0, race_close_49a4f0}, {0x49D4A0, mode33_init_49d4a0},
    {0x49D850, mode33_control_49d850}, {0x49D9C0, mode35_control_49d9c0}, {0x49DAE0, mode35_exit_49dae0},
    {0x49F360, mode7_control_49f360}, {0x49F370, mode7_exit_49f370},
};
// Checks the entry count alone, so a row lost in an edit stops the build. It does not notice a row
// out of order, which would break the binary search in mode_routine.
static_assert(std::size(kModeRoutines) == 56);

// Must stay ascending, because race_mode_callback searches it with binary_search.
constexpr u32 kRaceModeCallbacks[] = {0x49E790, 0x49E7B0, 0x49E810, 0x49E830, 0x49E8B0, 0x49EA10,
                                      0x49EA20, 0x49EB80, 0x49ED10, 0x49EFE0, 0x49F040, 0x49F1B0,
                                      0x49F1D0, 0x49F1E0, 0x49F2D0, 0x49F2F0};

// lower_bound gives the first entry whose address is not below the one asked for, so the equality
// test is what rejects unknown addresses. For example 0x48AE60 lands on the 0x48AE90 entry and
// yields null.
const ModeRoutine* mode_routine(u32 callback) {
    const auto it = std::lower_bound(std::begin(kModeRoutines), std::end(kModeRoutines), callback,
                                     [](const ModeRoutine& r, u32 a) { return r.callback < a; });
    return it != std::end(kModeRoutines) && it->callback == callback ? it : nullptr;
}

bool race_mode_callback(u32 callback) {
    return std::binary_search(std::begin(kRaceModeCallbacks), std::end(kRaceModeCallbacks), callback);
}

// The arcade result screens' callbacks, ascending.
constexpr u32 kArcadeCallbacks[] = {0x4BF4D0, 0x4BF500, 0x4BF510, 0x4BFB90, 0x4BFDB0, 0x4BFE00, 0x4BFF80,
                                    0x4C0060, 0x4C0090, 0x4C01E0, 0x4C02B0, 0x4C02E0, 0x4C04D0, 0x4C05F0,
                                    0x4C18C0, 0x4C1F10, 0x4C2240, 0x4C2330, 0x4C26D0, 0x4C2B70, 0x4C2D20,
                                    0x4C30B0, 0x4C3510, 0x4C3530, 0x4C3960, 0x4C3DC0, 0x4C4880};
// 0x4AEF50 is left out on purpose: event_work accepts it under a condition on the running slot,
// and listing it here would claim it unconditionally.
constexpr u32 kLogoCallbacks[] = {0x4AEF30, 0x4AEF80, 0x4AF090, 0x4AF0E0, 0x4AF120, 0x4AF160, 0x4AF1D0, 0x4AF200};

// The kind of work a callback needs; it selects the branch in native_race_end_event_invoke. The
// value none means the callback is not taken and the offer is passed back.
enum class EventWork { none, lights, car_init, routine, logos, name_entry2, arcade };

struct EventRoutine {
    u32 callback;
    void (*routine)(PcRaceContext&);
};
constexpr EventRoutine kEventRoutines[] = {
    {0x4AE750, route_init_4ae750},       {0x4AE960, route_control_4ae960},     {0x4AED20, route_destroy_4aed20},
    {0x4AED50, ta_result_init_4aed50},   {0x4AEEC0, ta_result_control_4aeec0}, {0x4AEEE0, ta_result_destroy_4aeee0},
    {0x4B0950, name_entry_destroy_4b0950}, {0x4B2370, name_entry_init_4b2370}, {0x4B29E0, name_entry_control_4b29e0},
};

// Linear search, so the order of a list does not matter to it. The size comes from the array type,
// and a list can grow without a count being changed.
template <std::size_t N>
bool listed(const u32 (&list)[N], u32 callback) {
    return std::find(std::begin(list), std::end(list), callback) != std::end(list);
}

// Returns the function for an address, or null when the table has none. event_work uses it as a
// membership test, and the invoke function calls it again for the pointer itself.
void (*event_routine(u32 callback))(PcRaceContext&) {
    for (const EventRoutine& e : kEventRoutines)
        if (e.callback == callback) return e.routine;
    return nullptr;
}

// Classifies a callback without running anything or changing state. The switch comes first because
// its cases return at once, so 0x4AEF50 with a foreign work record answers none and never reaches
// the lists below.
EventWork event_work(const NativeRuntimeContext& context, u32 callback) {
    switch (callback) {
    case 0x451D10: return EventWork::lights;
    case 0x49F410: return EventWork::car_init;
    // 0x49F4E0 already has its one body in the car events, which draw the
    // player car with it; the offer passes on to them.
    case 0x4B2F00:
    case 0x4B42C0: return EventWork::name_entry2;
    case 0x4AEF50: {
        // Taken only while the running slot's work came from the race end's
        // own heap.
        const u32 slot = context.events.current;
        // The range test must stand before the array access, since the short circuit keeps an
        // index such as 410 from being read. The argument is then compared with the heap base: a
        // work address below it leaves the callback to others.
        return slot <= 409 && context.events.slots[slot].argument >= kRaceEndHeapBase ? EventWork::logos
                                                                                      : EventWork::none;
    }
    default: break;
    }
    if (event_routine(callback) != nullptr) return EventWork::routine;
    if (listed(kLogoCallbacks, callback)) return EventWork::logos;
    if (listed(kArcadeCallbacks, callback)) return EventWork::arcade;
    return EventWork::none;
}

// The work address that event slot 8 must carry before the car init may run.
constexpr u32 kPlayerCar = 0x7804B0;

}  // namespace

// The modes for which an empty callback counts as handled. The gaps are deliberate to the test: 0,
// 6, 13 to 18, 32 and anything above 36 answer false.
bool native_race_end_mode_active(u32 mode) {
    return (mode >= 1 && mode <= 5) || (mode >= 7 && mode <= 12) || (mode >= 19 && mode <= 31) ||
           (mode >= 33 && mode <= 36);
}

// Tries the native table, then the race mode callbacks, then the translated set, and returns false
// when none of them knows the address. Once a fault is latched, a known callback is still counted
// and still answered true but its body is not run, so the caller does not hand it to another
// handler.
bool native_race_end_mode(NativeRuntimeContext& context, u32 mode, u32 callback, NativeModePhase) {
    // Answered before the state is fetched, so empty callbacks do not add to the mode count.
    if (callback == kEmptyRoutine) return native_race_end_mode_active(mode);
    if (const ModeRoutine* r = mode_routine(callback)) {
        NativeRaceEnd& end = native_race_end(context);
        ++end.modes;
        if (!end.latched()) run_end(context, [r](PcRaceContext& race) { r->routine(race); });
        return true;
    }
    if (race_mode_callback(callback)) {
        NativeRaceEnd& end = native_race_end(context);
        ++end.modes;
        if (end.latched()) return true;
        RaceEndRunOptions options;
        options.race_mode_block = true;
        run_end_with(
            context,
            [&](PcRaceContext& race) {
                // What the callback maps goes again when it ends, also by a fault.
                struct Cut {
                    // Holds the mapping count taken before the callback starts; the destructor
                    // cuts the list back to it. As it is declared outside the try block, the log
                    // line below is written before the mappings go.
                    PcRaceMemory& memory;
                    std::size_t count;
                    ~Cut() { memory.truncate(count); }
                } cut{race.memory, race.memory.count()};
                try {
                    race_modes_callback(race, callback);
                } catch (const std::exception& e) {
                    dev_log("mode %u callback %x: %s", mode, callback, e.what());
                    // Rethrown so that the runner still sees the fault; the catch is there for the
                    // log line.
                    throw;
                }
            },
            options);
        return true;
    }
    const RaceEndFallbacks& fb = race_end_fallbacks();
    // Tested before the counter moves, so a refused callback leaves no trace in the status line.
    if (!fb.bulk_has(callback)) return false;
    NativeRaceEnd& end = native_race_end(context);
    ++end.modes;
    if (end.latched()) return true;
    run_end(context, [&](PcRaceContext& race) {
        // The arena is zeroed and lives for this one call, so a mode callback starts with a fresh
        // matrix stack and leaves nothing on it for the next. The event path below uses its
        // caller's stack instead.
        std::array<std::uint8_t, 1024> arena{};
        driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
        PcRaceCall call;
        call.address = callback;
        // Race variant 4 alone passes the network module along as the next module; other variants
        // pass null.
        const TranslatedModule* next =
            context.frontend.event.race_variant == 4 ? lan_network_module(context) : nullptr;
        fb.bulk_run(race.memory, race.service, call, &stack, &context.frontend.random_seed, next);
    });
    return true;
}

// Runs a post-race event callback natively. False means that nothing was counted or run and the
// caller may offer it elsewhere; true means it was taken, even when a latched fault kept the body
// from running.
bool native_race_end_event_invoke(NativeRuntimeContext& context, u32 callback) {
    const EventWork work = event_work(context, callback);
    if (work == EventWork::none) return false;
    NativeRaceEnd& end = native_race_end(context);
    ++end.events;
    if (end.latched()) return true;
    // Called from inside the run_end body, so the exception is raised under the runner, and before
    // ending_car_init_49f410 gets to work on the car.
    auto player_car_check = [&] {
        if (context.events.slots[8].argument != kPlayerCar)
            throw EndUnported(callback, "event 8 work is not the player car");
    };
    switch (work) {
    case EventWork::lights: run_end(context, [](PcRaceContext& race) { ending_lights_init_451d10(race); }); break;
    case EventWork::car_init:
        run_end(context, [&](PcRaceContext& race) {
            player_car_check();
            ending_car_init_49f410(race, kPlayerCar);
        });
        break;
    case EventWork::routine: {
        // Cannot be null here: event_work chose this branch because the same lookup succeeded.
        void (*routine)(PcRaceContext&) = event_routine(callback);
        run_end(context, [routine](PcRaceContext& race) { routine(race); });
        break;
    }
    case EventWork::logos:
        run_end(context, [&](PcRaceContext& race) { logos_event3(context, race, callback); });
        break;
    case EventWork::name_entry2:
        run_end(context, [&](PcRaceContext& race) { name_entry2_4b2f00(context, race, callback); });
        break;
    case EventWork::arcade: {
        // Clears the flag when the case is left, also by an exception, so deferred drawing does
        // not leak into later events.
        struct Deferred {
            NativeRaceEnd& end;
            ~Deferred() { end.deferred_draws = false; }
        } deferred{end};
        end.deferred_draws = true;
        run_end(context, [&](PcRaceContext& race) { arcade_event4_invoke(race, callback, 0x780440); });
        break;
    }
    case EventWork::none: break;
    }
    return true;
}

// Runs a translated event callback with one argument on the caller's matrix stack. A callback
// recorded in bulk_skip is answered true without being run or counted again, so one failing
// callback does not fail on each later frame.
bool native_bulk_event_invoke(NativeRuntimeContext& context, u32 callback, u32 argument,
                              driving::PcMatrixStack& stack) {
    const RaceEndFallbacks& fb = race_end_fallbacks();
    if (!fb.bulk_has(callback)) return false;
    NativeRaceEnd& end = native_race_end(context);
    if (end.bulk_skip.count(callback) != 0) return true;
    ++end.bulk_counts[callback];
    u32 fault = 0;
    if (!end.latched()) {
        // The runner reports through these two locals by pointer. That is why they are declared
        // outside the call and read only after it returns.
        bool faulted = false;
        RaceEndRunOptions options;
        options.stack = &stack;
        options.record_only = true;
        options.faulted = &faulted;
        options.fault_address = &fault;
        options.other_fault = 0x4998C0;
        options.lan_group_block = true;
        run_end_with(
            context,
            [&](PcRaceContext& race) {
                PcRaceCall call;
                call.address = callback;
                call.count = 1;
                call.args[0] = argument;
                fb.bulk_run(race.memory, race.service, call, &race.matrices, &context.frontend.random_seed, nullptr);
            },
            options);
        // A clean run ends here; what follows puts the callback on the skip list.
        if (!faulted) return true;
    }
    // Makes later offers of this address return at the bulk_skip test above, which also keeps the
    // message to one line per callback.
    end.bulk_skip[callback] = fault;
    std::fprintf(stderr, "bulk event callback %06X faulted at %08X (now skipped)\n", callback, fault);
    return true;
}

// Reads the state pointer directly and reports idle when it is null. The rewards field is the
// count and the last reward, so 3 rewards ending with number 7 print as "rewards=3/7".
std::string native_race_end_status(const NativeRuntimeContext& context) {
    const NativeRaceEnd* end = context.race_end.get();
    if (end == nullptr) return "race end: idle";
    std::string line = "race end: modes=" + std::to_string(end->modes);
    line += " events=" + std::to_string(end->events);
    line += " camera=" + std::to_string(end->camera);
    line += " start_camera=" + std::to_string(end->start_camera);
    line += " banks=" + std::to_string(end->banks);
    line += " matrices=" + std::to_string(end->matrices);
    line += " records=" + std::to_string(end->records);
    line += " rankings_saves=" + std::to_string(end->rankings_saves);
    line += " rewards=" + std::to_string(end->rewards) + "/" + std::to_string(end->last_reward);
    // Each entry prints as address, "x" and count; the whole section is omitted when nothing was
    // released.
    if (!end->released.empty()) {
        line += " released:";
        for (const auto& [address, count] : end->released) line += " " + hex(address) + "x" + std::to_string(count);
    }
    line += " scene displays=" + std::to_string(end->scene_displays) + "/faults " +
            std::to_string(end->scene_display_faults) + " " + hex(end->scene_display_fault_address) + " " +
            end->scene_display_fault_text;
    if (end->latched()) line += " FAULT " + hex(end->fault_address) + " " + end->fault_text;
    return line;
}

}  // namespace velora::platform

// The other runners' rows of routines the LAN screens' twin table holds:
// the robots' call hook, the robot files' service, the race area's service
// and the traffic router answer the allocation-state stack, the crash
// report sink and the vector rows by the same addresses, each from its own
// host records. A route runs a case's native half through one of those
// rows, as that runner's callers reach it, over the runner's records laid
// from the guest bytes the translation reads, and lays its records back
// where those bytes lie, so that the rig compares the two as it compares
// the module's own row.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "frontend/frontend_glue.h"
#include "frontend/frontend_profiles.h"
#include "race/race_area_manager.h"
#include "race/race_traffic.h"
#include "race_area/race_area_port.h"
#include "robots/robot_files.h"
#include "robots/robots_module.h"
#include "runtime/event_control.h"
#include "runtime/native_runtime_context.h"
#include "runtime/scene_owner.h"
#include "support/network_twin_cases.h"
#include "traffic/traffic_frame.h"

namespace velora::test_support {

namespace lan_screens_twin_routes_detail {

using u32 = std::uint32_t;

// The game's second allocation-state stack: its slots, then its depth.
inline constexpr u32 kStackSlots = 0x7B1194, kStackDepth = 0x7B11C0;

// Each runner's records: its own context, apart from the module's, so that
// a route leaves nothing in the context the module's rows read.
inline platform::NativeRuntimeContext& runner_context() {
    static auto* context = new platform::NativeRuntimeContext();
    return *context;
}

inline platform::PcRaceCall call_of(u32 routine, u32 self, const std::vector<u32>& args) {
    platform::PcRaceCall call;
    call.address = routine;
    call.ecx = self;
    call.count = static_cast<u32>(args.size() < 12 ? args.size() : 12);
    for (u32 i = 0; i < call.count; ++i) call.args[i] = args[i];
    return call;
}

// The stack as a runner holds it, from the guest words: false for a depth
// past four, which no runner's stack holds (a push past four is dropped,
// and every runner pops only what it pushed).
inline bool lay_stack(const platform::PcRaceMemory& m, driving::PcAllocatorStateStacks& stacks) {
    stacks = {};
    const u32 depth = m.u32(kStackDepth);
    if (depth > 4) return false;
    for (u32 i = 0; i < 5; ++i) stacks.b[i] = m.u32(kStackSlots + 4 * i);
    stacks.count_b = depth;
    return true;
}
inline void take_stack(platform::PcRaceMemory& m, const driving::PcAllocatorStateStacks& stacks) {
    for (u32 i = 0; i < 5; ++i) m.put32(kStackSlots + 4 * i, stacks.b[i]);
    m.put32(kStackDepth, stacks.count_b);
}
inline bool uses_stack(u32 routine) { return routine == 0x440D50 || routine == 0x440D70; }

// A row over the runner's race area stack: laid, run, laid back.
template <class Row>
bool over_the_stack(platform::PcRaceMemory& m, u32 routine, Row&& row, u32& eax) {
    driving::PcAllocatorStateStacks& stacks = platform::native_race_area(runner_context()).allocator_states;
    if (uses_stack(routine) && !lay_stack(m, stacks)) return false;
    eax = row();
    if (uses_stack(routine)) take_stack(m, stacks);
    return true;
}

inline bool robots_hook(platform::NativeRuntimeContext&, platform::PcRaceMemory& m, u32 routine, u32 self,
                        const std::vector<u32>& args, u32& eax) {
    platform::NativeRuntimeContext& c = runner_context();
    std::array<std::uint8_t, 1024> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    return over_the_stack(
        m, routine,
        [&] { return platform::robots_detail::make_hook(c, c.race.robots, stack, nullptr)(call_of(routine, self, args)); },
        eax);
}

inline bool robot_files(platform::NativeRuntimeContext&, platform::PcRaceMemory& m, u32 routine, u32 self,
                        const std::vector<u32>& args, u32& eax) {
    static platform::PcRaceMemory heap_memory;
    static std::vector<platform::RobFileHeapBlock> heap;
    static u32 next = platform::kMotionHeapBase, opened = 0;
    static std::string status;
    platform::RobFiles files(runner_context(), heap_memory, heap, next, platform::kMotionHeapLimit, status, opened);
    return over_the_stack(m, routine, [&] { return files(call_of(routine, self, args)); }, eax);
}

inline bool race_area_service(platform::NativeRuntimeContext&, platform::PcRaceMemory& m, u32 routine, u32 self,
                              const std::vector<u32>& args, u32& eax) {
    return over_the_stack(
        m, routine, [&] { return platform::native_race_area_call(runner_context(), nullptr, call_of(routine, self, args)); },
        eax);
}

// The traffic router's rows read and write the race's guest memory: here
// the laid bytes themselves.
inline bool traffic_router(platform::NativeRuntimeContext&, platform::PcRaceMemory& m, u32 routine, u32 self,
                           const std::vector<u32>& args, u32& eax) {
    platform::NativeRuntimeContext& c = runner_context();
    std::array<std::uint8_t, 1024> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    platform::traffic_module::Run run;
    run.context = &c;
    run.traffic = &platform::native_race_traffic(c);
    run.matrices = &stack;
    platform::PcRaceContext race{m, stack, [&run](const platform::PcRaceCall& call) { return run(call); }};
    run.race = &race;
    eax = run(call_of(routine, self, args));
    return true;
}

// The scene owner's service: the first word apart, three more after it.
inline bool scene_owner_service(platform::NativeRuntimeContext&, platform::PcRaceMemory&, u32 routine, u32,
                                const std::vector<u32>& args, u32& eax) {
    std::array<u32, 3> rest{};
    for (std::size_t i = 1; i < args.size() && i < 4; ++i) rest[i - 1] = args[i];
    eax = platform::native_scene_owner_service(runner_context(), routine, args.empty() ? 0 : args[0], rest);
    return true;
}

// A course object set's callback, as the race area calls the one its set
// names (with the frame count where it hands one): its answer is read by
// no one, and any other callback goes out through the race's service.
inline bool set_callback(platform::NativeRuntimeContext&, platform::PcRaceMemory& m, u32 routine, u32,
                         const std::vector<u32>& args, u32& eax) {
    std::array<std::uint8_t, 64> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 1};
    platform::PcRaceContext race{m, stack, [](const platform::PcRaceCall& call) -> u32 {
                                     throw std::runtime_error("a set callback's call out: " + std::to_string(call.address));
                                 }};
    platform::race_area::Port port(&race, &m);
    port.event_callback(routine, !args.empty(), args.empty() ? 0 : args[0]);
    eax = 0;
    return true;
}

// The frontend owner call's row, as the network set's calls out reach it
// (its text width measures in the frontend's current font and style) over
// the module's own context, whose frontend the rig lays.
inline bool frontend_owner_call(platform::NativeRuntimeContext& context, platform::PcRaceMemory&, u32 routine, u32 self,
                                const std::vector<u32>& args, u32& eax) {
    unsigned out = 0;
    const unsigned answered =
        platform::native_frontend_owner_call(context, routine, self, args.data(), static_cast<unsigned long>(args.size()), out);
    eax = out;
    return answered != 0;
}

// The profiles' unlock bit of a licence record, which the rankings test on
// the profile's own record: here the record laid from the guest bytes the
// translation reads. A bit past the record answers nothing (the body
// refuses it), so only a bit inside it is compared.
inline bool licence_unlock_bit(platform::NativeRuntimeContext&, platform::PcRaceMemory& m, u32, u32 self,
                               const std::vector<u32>& args, u32& eax) {
    platform::LicenseRecord licence{};
    for (std::size_t i = 0; i < licence.size(); ++i) licence[i] = m.u8(self + static_cast<u32>(i));
    try {
        eax = platform::unlocked_4474e0(licence, args.empty() ? 0 : args[0]);
    } catch (const std::out_of_range&) {
        return false;
    }
    return true;
}

struct Route {
    const char* through;
    bool (*row)(platform::NativeRuntimeContext&, platform::PcRaceMemory&, u32, u32, const std::vector<u32>&, u32&);
    std::vector<u32> routines;
    // Whether the row's caller reads an answer (a callback's is read by no
    // one: only what it writes and calls is compared).
    bool answers = true;
};

// The traffic router answers the stack's push and pop with 0 and keeps no
// stack (its runs take no allocation state), so it has no route of theirs
// here: the translation pushes and pops the game's.
inline const std::vector<Route>& routes() {
    static const std::vector<Route> all{
        {"through the robots' call hook", &robots_hook, {0x440D50, 0x440D70, 0x49A650}},
        {"through the robot files' service", &robot_files, {0x440D50, 0x440D70}},
        {"through the race area's service", &race_area_service, {0x440D50, 0x440D70}},
        {"through the traffic router", &traffic_router, {0x49A650, 0x40EF10, 0x40F050}},
        {"through the scene owner's service", &scene_owner_service, {0x49A650}},
        {"as a course object set's callback", &set_callback, {0x49A650}, false},
    };
    return all;
}

}  // namespace lan_screens_twin_routes_detail

// The cases of the text width (0x42C370), once more through the frontend
// owner call's row, and of the licence's unlock bit (0x4474E0) through the
// profiles' body the rankings use; laid after the table's other cases.
inline void add_lan_screens_twin_frontend_routes(std::vector<TwinCase>& cases) {
    using namespace lan_screens_twin_routes_detail;
    const std::size_t table = cases.size();
    for (std::size_t i = 0; i < table; ++i) {
        if (cases[i].native_route != nullptr) continue;
        TwinCase routed = cases[i];
        if (cases[i].routine == 0x42C370) {
            routed.name = "a text's width, through the frontend owner call";
            routed.native_route = &frontend_owner_call;
        } else if (cases[i].routine == 0x4474E0) {
            routed.name = "a licence's unlock bit, through the profiles' test the rankings use";
            routed.native_route = &licence_unlock_bit;
        } else {
            continue;
        }
        cases.push_back(std::move(routed));
    }
}

// Every case of a routine a route serves, once more through each route.
inline void add_lan_screens_twin_routes(std::vector<TwinCase>& cases) {
    using namespace lan_screens_twin_routes_detail;
    static std::deque<std::string> names;
    const std::size_t table = cases.size();
    for (const Route& r : routes())
        for (const u32 routine : r.routines)
            for (std::size_t i = 0; i < table; ++i) {
                if (cases[i].routine != routine || cases[i].native_route != nullptr) continue;
                TwinCase routed = cases[i];
                names.push_back(std::string(cases[i].name) + ", " + r.through);
                routed.name = names.back().c_str();
                routed.native_route = r.row;
                if (!r.answers) routed.mask = 0;
                cases.push_back(std::move(routed));
            }
}

}  // namespace velora::test_support

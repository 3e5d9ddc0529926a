// The traffic module's own frame, router and refusal, shared by the files of
// the module (traffic/ and the race modules built on it) and by nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <functional>
#include <string>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "install/course_world.h"
#include "race/race_traffic.h"
#include "vehicle/course_surface.h"
#include "vehicle/road_offset.h"

namespace velora::platform {
struct NativeRuntimeContext;
class PcSceneRenderer;
class CourseWorldRuntime;
}  // namespace velora::platform

namespace velora::platform::traffic_module {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;

inline constexpr u32 kScratchTop = 0x7FFC4000;
inline constexpr u32 kScratchFloor = 0x7FFC0000;

// The module's refusal: "PC <address in %X>: <text>".
class TrafficUnported : public std::runtime_error {
public:
    TrafficUnported(u32 address, const std::string& text);
    u32 address;
};

// One native rewrite's frame: the run's context, its memory and the top of
// the scratch stack the game routine's x86 stack temporaries live on.
class T {
public:
    explicit T(PcRaceContext& race) : context(&race), memory(&race.memory) {}

    PcRaceContext* context;
    PcRaceMemory* memory;
    u32 scratch = kScratchTop;

    // A game routine by its x86 address: arguments in push order, `this` in
    // ecx; eax and the further word are 0 in this module.
    u32 call(u32 x86, std::initializer_list<u32> args, u32 ecx = 0, u32 further = 0);
    u32 call(u32 x86, const u32* args, std::size_t count, u32 ecx = 0, u32 further = 0);

    // Reserves n bytes of scratch (the pointer is rounded down to 16) and
    // answers the new top; the caller puts the old pointer back on return.
    u32 reserve(u32 n);
};

// The call service of one run: inline services, the race manager, the LAN
// cars, the C runtime, the bulk set and the UI resources, in that order.
struct Run {
    NativeRuntimeContext* context = nullptr;
    NativeRaceTraffic* traffic = nullptr;
    driving::PcMatrixStack* matrices = nullptr;
    PcRaceContext* race = nullptr;
    NativeThrillBinding* binding = nullptr;
    PcSceneRenderer* display = nullptr;
    u8 feedback_head[12] = {};
    u8 feedback_body[80] = {};
    // Stands in for the control part in a LAN race when set (tests); null
    // keeps the direct call, so a run pays one predictable test only.
    u32 (*control_part)(PcRaceContext& race, u32 x86, u32 a0, u32 a1, u32 a2) = nullptr;
    // The ground queries' course-type hint, kept for the run.
    driving::EasyLctPredictionState prediction;

    u32 operator()(const PcRaceCall& call);

    void routed(u32 x86);
    [[noreturn]] void missing(u32 x86, const std::string& text);

    // A nested call through this router.
    u32 nested(u32 x86, std::initializer_list<u32> args, u32 ecx = 0);

    // The inline services; false when the address is not one of them (or
    // the row passes the call down the order), nothing counted then.
    bool inline_service(const PcRaceCall& call, u32& result);

    // A word of the current race's record, and whether a race is selected.
    bool race_selected() const;
    u32 record_u32(u32 offset) const;
    // Byte views of a car work and of its parameter record.
    driving::Bytes ev(u32 address) const;
    driving::Bytes params(u32 work) const;
};

// Refreshes the event works and flags from the context's event slots.
void mirror_events(NativeRuntimeContext& context, NativeRaceTraffic& traffic);
// Rebuilds the module's guest map and fills the racer block.
void map_memory(NativeRuntimeContext& context, NativeRaceTraffic& traffic);
void fill_racers(NativeRuntimeContext& context, NativeRaceTraffic& traffic);
// Lends the course collision tables (each kind and lane in a 4 MiB window
// from 0x60000000) and the window block at 0x780100 to a map; a table
// larger than its window raises std::length_error, the lanes before it
// staying mapped.
void map_course_world_pc(PcRaceMemory& memory, const CourseWorldRuntime& world);
// The same over a tables record and the course's first 16 bytes.
void map_course_tables(PcRaceMemory& memory, const driving::CourseWorldTables& tables, const std::int32_t* first16);
// Checks the racer block's table pointers and copies the rest back.
void racers_out(NativeRuntimeContext& context, NativeRaceTraffic& traffic);

// Steps 1 to 6 of the road offset: the inputs and the sample tables of the
// car; false after a route-width failure (its text in `error`).
bool road_offset_inputs(NativeRuntimeContext& context, PcRaceMemory& memory, driving::Bytes car,
                        driving::PcMatrixStack& stack, bool with_route, std::string& error,
                        driving::PcGetRoadOfsInputs& inputs, driving::PcRoadSampleTables& samples);

// Latches the exception in flight (call inside a catch block): a refusal
// with its address, an unmapped access with "unmapped PC address: ", any
// other with the entry's fixed address.
void latch_fault(TrafficLatch& latch, u32 fixed);
// After a successful run: the racer block and the mirrored words.
void copy_back(NativeRuntimeContext& context, NativeRaceTraffic& traffic);

// One run: map, racer block, the entry's extra maps, the routine in a
// context whose call service is `run`, the copy-back. False with the latch
// set and the matrix stack popped back to its depth when anything raised.
template <class Extra, class Body>
bool run_in_frame(NativeRuntimeContext& context, NativeRaceTraffic& t, driving::PcMatrixStack& stack,
                  TrafficLatch& latch, u32 fixed, Run& run, std::vector<PcVehicleDrawCall>* draws, Extra&& extra,
                  Body&& body) {
    const std::int32_t depth = stack.depth;
    try {
        map_memory(context, t);
        fill_racers(context, t);
        extra();
        PcRaceContext race{t.memory, stack, std::ref(run), draws};
        run.race = &race;
        body(race);
        run.race = nullptr;
        copy_back(context, t);
        return true;
    } catch (...) {
        run.race = nullptr;
        latch_fault(latch, fixed);
        while (stack.depth > depth) driving::pc_matrix_pop(stack);
        return false;
    }
}

}  // namespace velora::platform::traffic_module

// The race area's call service and the map steps, as the files of this
// folder share them. No other folder of the program includes this header
// (tests and benchmarks do).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "race/race_area_manager.h"

namespace velora::platform {
struct NativeRuntimeContext;
class PcSceneRenderer;
}  // namespace velora::platform

namespace velora::platform::race_area {

using u32 = std::uint32_t;

// Lower-case hexadecimal without prefix.
std::string hex(std::uint64_t value);

// The 46 addresses whose refusal by `missing` only counts and returns 0.
bool soft_address(u32 x86);

// The call service of one race-area entry; never stored.
class Service {
public:
    NativeRuntimeContext* context = nullptr;
    NativeRaceAreaRuntime* runtime = nullptr;
    PcSceneRenderer* renderer = nullptr;
    PcRaceContext* race = nullptr;

    u32 operator()(const PcRaceCall& call);

    void routed(u32 x86);
    void count_missing(u32 x86, const std::string& reason);
    [[noreturn]] void missing_value(u32 x86, const std::string& reason);
    // 0 for a soft address; throws for every other.
    u32 missing(u32 x86, const std::string& reason);
    std::string exe_string(u32 address);

    // Model banks and START resources.
    bool ensure_bank(u32 bank);
    bool bank_bytes(u32 bank, std::vector<std::uint8_t>& bytes, std::string& error);
    void queue_bank(u32 bank);
    u32 resident(u32 bank);
    std::string resource_path(u32 bank);
    u32 resources_481590();
    // True when `call` is one of the bank and START resource routines; eax
    // in `eax`.
    bool bank_call(const PcRaceCall& call, u32& eax);

    // Asynchronous file slots.
    u32 submit_44fd80(u32 name_address, u32 flags);
    u32 poll_44f880(u32 token);
    u32 take_44fc60(u32 token, u32 out_base, u32 out_fifth, u32 out_data);
    u32 release_440cd0(u32 pointer);

    // Stage objects: the lanes, their event slots and the row records. True
    // when `call` is one of their routines; eax in `eax`.
    bool object_call(const PcRaceCall& call, u32& eax);
    StageObjectLane& object_lane(bool group, u32 lane, u32 x86);
    u32 object_load(bool group, u32 name, u32 lane);
    void object_release(bool group, u32 lane);
    void object_open(u32 lane);
    u32 visibility_frame_4f0910(u32 frame);
    void dynamic_open_4f0cb0(u32 event, u32 a1, u32 a2);
    void copy_4efd20(u32 id, u32 flag);
    u32 row_record(bool b, u32 id);
    static void open_event(void* user, u32 event, u32 function);
    // 0x43DE50: the collision lane's word cleared, its world lane released
    // and the course query work pointed at the lane.
    void release_collision_43de50(u32 lane);

    // The key of course type `type`'s last keyed polygon.
    u32 course_end_position(u32 type);
    u32 camera_key_487320();

private:
    u32 dispatch(const PcRaceCall& call);
    u32 fallback(const PcRaceCall& call);
    u32 scene_effect(const PcRaceCall& call);
    void sound_request(u32 id);
};

// Executes a draw list on the renderer (race_area_events.cpp); the objects
// drawn.
u32 execute(NativeRaceAreaRuntime& runtime, Service& service, PcSceneRenderer& renderer,
            const std::vector<PcVehicleDrawCall>& list);

// The window base the next allocation takes (the counter advances).
u32 next_window_base(NativeRaceAreaRuntime& runtime);
// Stores an image as a window, retiring the bytes it replaces.
void store_window(NativeRaceAreaRuntime& runtime, u32 base, std::vector<std::uint8_t>&& image);
// Erases a window, retiring its bytes.
void erase_window(NativeRaceAreaRuntime& runtime, u32 base);

// The map steps (race_memory_map.cpp).
void rebuild(NativeRuntimeContext& context, NativeRaceAreaRuntime& runtime, PcSceneRenderer* renderer);
void sync_start_lanes(NativeRuntimeContext& context, NativeRaceAreaRuntime& runtime);
// Hands the renderer the context's colour block and float list and wraps
// its bank and colour-list lookups, once per renderer, so that the banks
// the race may make resident and the race's colour lists are found by the
// renderer's own flushes.
void hook_colours(NativeRuntimeContext& context, PcSceneRenderer& renderer);
bool find_table(NativeRuntimeContext& context, NativeRaceAreaRuntime& runtime);
void bind_records(NativeRuntimeContext& context, NativeRaceAreaRuntime& runtime);

}  // namespace velora::platform::race_area

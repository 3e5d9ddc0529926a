// The scene-owner service: every game routine one step of the scene owner
// calls, answered by x86 address; the scene resource requests; the table
// lookup of 0x488090 and the course world ids.
#pragma once

#include <array>
#include <cstdint>

namespace velora::platform {

struct NativeRuntimeContext;

// The eax of the routine at `x86`; an address it does not answer records a
// scene-owner fault at that address and answers 0.
std::uint32_t native_scene_owner_service(NativeRuntimeContext& context, std::uint32_t x86, std::uint32_t first,
                                         const std::array<std::uint32_t, 3>& rest);

// Requests the loader asset (id, kind); false, with the next service set to
// 0x49B390, when it cannot be had or the table is full.
bool scene_owner_request(NativeRuntimeContext& context, std::uint32_t id, std::uint32_t kind);
// True when every recorded request still resolves to a non-empty asset;
// false while none is recorded.
bool scene_owner_resources_ready(NativeRuntimeContext& context);

// Course world ids over the course's descriptor entry P and secondary
// descriptor S; false when a read fails and for kinds 12 and 13.
bool course_world_id(std::uint32_t primary, std::uint32_t secondary, std::uint32_t kind, std::uint32_t& out);
// The same for the race-end hooks, with kinds 12 and 13 from the game's
// tables.
bool native_course_world_id_44dbb0(NativeRuntimeContext& context, std::uint32_t kind, std::uint32_t& result);

// What the start mode's enter resets for a new start sequence: the fault
// record, the request table, logs and resource paths, the model resource
// list, the collision, stage-object and object-table lanes and the stage
// word (5).
void native_scene_owner_enter_reset(NativeRuntimeContext& context);

}  // namespace velora::platform

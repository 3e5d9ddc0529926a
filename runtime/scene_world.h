// The scene owner's world loaders and model list: the game's polled loader
// routines for a course's collision, environment and geometry lanes, the
// stage object file, the course object table, the two stage tables and the
// robots' motion groups, and the list of car models a race variant needs.
//
// A polled loader answers 1 while it is not done (or after a fault: the scene
// owner keeps asking, and the fault record keeps the first fault) and 0 when
// done. Faults go to the start-mode state's scene-owner fault record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velora::platform {

struct NativeRuntimeContext;

// A file named by a path string of the game's executable data, read from the
// installation; the bytes stay owned by the retail store's cache.
struct WorldFile {
    const std::vector<std::uint8_t>* bytes = nullptr;
    std::string path;
    std::uint32_t crc32 = 0;
};

// False when no executable range with bytes covers the path address, the
// string there is empty, no retail store is attached, or the file is
// missing or empty. A path ending in ".sz" or ".SZ" is read inflated.
bool world_file(NativeRuntimeContext& context, std::uint32_t path_address, WorldFile& out);

// 0x43DBA0: collision lane 0 to 3.
std::uint32_t native_scene_owner_collision_43dba0(NativeRuntimeContext& context, std::uint32_t path_address,
                                                  std::uint32_t lane);
// 0x44A080: environment reset; answers 0.
std::uint32_t native_scene_owner_environment_reset_44a080(NativeRuntimeContext& context);
// 0x44AA80: the three environment lanes (a path address of 0: lane absent),
// then the environment's initialisation.
std::uint32_t native_scene_owner_environment_44aa80(NativeRuntimeContext& context, std::uint32_t path0,
                                                    std::uint32_t path1, std::uint32_t path2);
// 0x44C2E0: geometry reset; answers 0.
std::uint32_t native_scene_owner_geometry_reset_44c2e0(NativeRuntimeContext& context);
// 0x44C310: geometry lane 0 or 1 (a path address of 0: lane absent).
std::uint32_t native_scene_owner_geometry_44c310(NativeRuntimeContext& context, std::uint32_t path_address,
                                                 std::uint32_t lane);
// The race area takes the stage geometry the race start loaded as its START
// lanes: the start's geometry reset begins a new START generation with both
// lanes unloaded, and a lane the start completes hands its file over with a
// new lane generation. The race area's own stage loads leave them alone.
void native_start_lanes_reset(NativeRuntimeContext& context);
void native_start_lane_loaded(NativeRuntimeContext& context, std::uint32_t lane);
// 0x4F10D0: the stage object file (a path address of 0: absent).
std::uint32_t native_scene_owner_object_4f10d0(NativeRuntimeContext& context, std::uint32_t path_address);
// 0x4F0430: the course object table; the lane must be 0.
std::uint32_t native_scene_owner_object_4f0430(NativeRuntimeContext& context, std::uint32_t path_address,
                                               std::uint32_t lane);
// 0x4EFB50 (table 68) and 0x4EFAF0 (table 6C): `routine` is the address
// asked for, `identity` the identity word the game expects.
std::uint32_t native_scene_owner_static_tables(NativeRuntimeContext& context, std::uint32_t routine,
                                               std::uint32_t identity);

// Whether the robots' motion group is ready to be requested (the scene-owner
// row 0x49B420); on true `length` holds the byte length of its data.
bool scene_owner_motion_group_ready_table(NativeRuntimeContext& context, std::uint32_t group, std::uint32_t& length);

// 0x49B870: sets the model flags the race variant needs and appends their
// groups' resource words to the model resource list. False (the routine's 0)
// after a fault, or without a text when a table read is not covered.
bool native_scene_owner_models_49b870(NativeRuntimeContext& context);

// 0x4962A0: whether the current mission race is of record type 4.
bool native_mission_type4_4962a0(NativeRuntimeContext& context);

}  // namespace velora::platform

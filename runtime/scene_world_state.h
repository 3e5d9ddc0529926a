// What the scene owner's world loaders keep between their polled calls: the
// start course world (collision lanes) and environment, the geometry lanes,
// the stage object file, the course object table, the two stage tables'
// copied flags, the model resource list, and the services through which the
// loaders and the model list reach the race core, the ghosts, the network
// play and the vehicle simulation. The context holds one of these as its
// last member; the lane states move 0 -> 1 -> 2 and only the resets bring
// them back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "install/course_environment_runtime.h"
#include "install/course_world.h"

namespace velora::platform {

struct NativeRuntimeContext;

// Lane states of the polled loaders.
inline constexpr std::uint32_t kLaneNotAsked = 0;
inline constexpr std::uint32_t kLaneCounted = 1;   // file found and counted
inline constexpr std::uint32_t kLaneAdmitted = 2;  // admitted, or absent

// The neighbours the loaders and the model list call. A higher folder fills
// them in (the host does, when it binds the runtime); a null member is a
// missing service: it is reported once through service_hole and answers a
// neutral value (no finish, no ghost, network word 0, refused attack
// models).
struct NativeSceneWorldServices {
    void* user = nullptr;
    // 0x44AA80's finish (course_environment_finish_44aa80): the current game
    // mode, the six environment words and the phase word.
    void (*environment_finish)(void* user, std::uint32_t x86, std::uint32_t mode, std::array<unsigned, 6>& words,
                               unsigned& phase) = nullptr;
    // 0x465F40: the car id of ghost slot 0 to 2, negative when none.
    std::int32_t (*ghost_car)(void* user, NativeRuntimeContext& context, std::uint32_t x86,
                              std::int32_t slot) = nullptr;
    // A word of the network memory (the flag word at guest 0x7D68AC); 0
    // when the network play is not mapped.
    std::uint32_t (*network_u32)(void* user, std::uint32_t address) = nullptr;
    // 0x4B0390: sets the models of race variant 9 in `models` (`count`
    // flags); false when a model lies outside the tables.
    bool (*attack_models)(void* user, NativeRuntimeContext& context, std::uint32_t x86, std::uint8_t* models,
                          std::uint32_t count) = nullptr;
};

// A lane whose whole file is kept as bytes (geometry, stage objects, the
// course object table), with the identity of the file it holds.
struct NativeSceneByteLane {
    std::uint32_t state = kLaneNotAsked;
    std::vector<std::uint8_t> bytes;
    CourseWorldSourceIdentity identity{};
};

// 0x43DBA0: the start course world, one object for the start mode, the
// scene owner and the car events.
struct NativeSceneCollision {
    CourseWorldRuntime world;
    std::array<std::uint32_t, 4> lanes{};
    std::uint32_t state = 0;  // 2 once a lane is admitted
    std::uint32_t descriptor_index = 0;
    std::uint8_t source_set = 0;
    std::uint32_t requests = 0;
    std::uint32_t loaded = 0;
    std::uint64_t bytes = 0;
    std::string error;
};

// 0x44A080 and 0x44AA80: the start course environment.
struct NativeSceneEnvironment {
    CourseEnvironmentRuntime runtime;
    std::array<std::uint32_t, 3> lanes{};
    std::uint32_t resets = 0;
    std::uint32_t requests = 0;
    std::uint32_t admitted = 0;
    std::uint64_t bytes = 0;
    std::string error;
    std::uint32_t initialisations = 0;
    std::array<unsigned, 6> words{};
    unsigned phase = 0;
};

// 0x44C2E0 and 0x44C310.
struct NativeSceneGeometry {
    std::array<NativeSceneByteLane, 2> lanes{};
    std::uint32_t resets = 0;
    std::uint32_t requests = 0;
    std::uint32_t allocations = 0;
    std::uint64_t bytes = 0;
    std::string error;
};

// 0x4F10D0 and 0x4F0430 share their counters.
struct NativeSceneObjects {
    NativeSceneByteLane stage_objects;
    NativeSceneByteLane object_table;
    std::uint32_t requests = 0;
    std::uint32_t files = 0;
    std::uint64_t bytes = 0;
};

// 0x4EFB50 (table 68, guest 0x84BD08) and 0x4EFAF0 (table 6C, guest
// 0x84BF60); the blocks themselves are the start-mode state's.
struct NativeSceneStageTables {
    std::uint8_t copied_68 = 0;
    std::uint8_t copied_6c = 0;
    std::uint32_t identity_68 = 0;
    std::uint32_t identity_6c = 0;
    std::uint64_t bytes = 0;
};

// Words of the start sequence that the model list and the mission-type test
// read (the start-owned calls and the mission events write them).
struct NativeSceneStartWords {
    std::uint8_t mission_byte = 0;
    std::int32_t mission_race_index = -1;
    std::uint8_t selected_car = 0;
    std::uint8_t local_slot = 0;  // the local player's slot in a LAN race
};

struct NativeSceneWorldState {
    NativeSceneCollision collision;
    NativeSceneEnvironment environment;
    NativeSceneGeometry geometry;
    NativeSceneObjects objects;
    NativeSceneStageTables stage_tables;
    // 0x49B870's model resource words (the scene owner's 0x49B3F0 log is the
    // same list); only grows. The model flags are the start-mode state's
    // 44 bytes at guest 0x8367C0.
    std::vector<std::uint32_t> model_resources;
    std::uint32_t model_resource_count = 0;
    NativeSceneStartWords start_words;
    NativeSceneWorldServices services;
};

}  // namespace velora::platform

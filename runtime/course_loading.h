// Course loading entry points of the game modes, the mission events and the
// race end: the goal course by goal code (0x48B550), a named course, the
// course of the request list (0x46C2F0) and the course a game mode asks for,
// over the attached course descriptor pack and the installation's course
// files. Each prepares the game-mode state's course runtime state the same
// way and keeps what the load left in its loading words.
#pragma once

#include <cstdint>

namespace velora::platform {

struct NativeGameModeState;
struct NativeRuntimeContext;

// Loads a course by number (0x44DA00) into the game-mode state through a
// fresh bridge (mode 1, level 1); does nothing without a course descriptor
// pack.
void native_game_load_course(NativeGameModeState& state, std::uint32_t argument, std::uint8_t flag);

// The race end's form of the above, over the context's game-mode state.
void native_runtime_load_course(NativeRuntimeContext& context, std::uint32_t course, std::uint8_t flag);

// x86 0x48B550: the goal course of `code` (0 to 83). `status` is the goal
// course's level: above 2 answers true at once; a load sets it to 3. False
// when the code is above 83 or the load fails.
bool native_goal_course_48b550(NativeRuntimeContext& context, std::uint32_t code, std::uint8_t flag,
                               std::uint32_t& status);
// The same with the start-mode state's goal course status word.
bool native_goal_course_48b550(NativeRuntimeContext& context, std::uint32_t code, std::uint8_t flag);

// Loads record `record` of course file `category` (Scripts/bin/<category>.bin)
// at `level`; a non-negative `index` builds a one-descriptor course from
// that descriptor, a negative one keeps the record list. False without a
// course descriptor pack or when the load fails.
bool native_course_load_named(NativeRuntimeContext& context, const char* category, const char* record,
                              std::int32_t index, std::uint32_t level);

// x86 0x46C2F0: the course of the start-mode state's course request index,
// at the traffic runtime's course level; the course data application's
// answer, 0 without a pack, for an index of 16 or more, or when the traffic
// runtime is not there.
std::uint32_t native_game_load_request_course(NativeRuntimeContext& context);

// The course file reader handed to the course provider: the pack's own
// "\Scripts\bin\csc_data_cvt.bin", or any other "\Scripts\bin\" file of
// the installation, copied into `destination` when it fits `capacity`.
// `length` is 0 unless the answer is true.
bool native_course_pack_read(NativeGameModeState& state, const char* path, std::uint32_t f1, std::uint32_t f2,
                             std::uint8_t* destination, std::uint64_t capacity, std::uint64_t& length);

// x86 0x49BA50: clears the scene owner's 44 model flags and sets its stage
// word to 5.
void native_scene_owner_reset_49ba50(NativeRuntimeContext& context);

// The mission screens' reload (0x496170, 0x496180, 0x4E85E0, 0x4E8620)
// through the frontend's shared loader; its verdict.
bool native_mission_reload_call(NativeRuntimeContext& context, std::uint32_t x86);

// One step of the object database build (0x448B90); 0 when it is done.
std::uint32_t native_object_db_step_448b90(NativeRuntimeContext& context);

}  // namespace velora::platform

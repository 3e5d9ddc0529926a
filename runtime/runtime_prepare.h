// What the object runtime's commit hands on to the game: the prepare state
// decoded from the owner's packed settings word, the category list the route
// selection works on, the bridges that route the commit's game calls here,
// and the small game routines answered with fixed results.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/bytes.h"
#include "install/race_asset_packs.h"
#include "runtime/course_data.h"
#include "runtime/event_control.h"

namespace velora::driving {

// Copied to and from the race state as one block, so its layout is fixed.
struct PcRuntimePrepareState {
    std::uint32_t primary_mode = 0;      // +0
    std::uint32_t route_mode = 0;        // +4
    std::uint32_t race_number_7 = 0;     // +8   route mode 7
    std::uint8_t flag_7 = 0;             // +12
    std::uint8_t pad_13[3] = {};
    std::uint32_t race_number = 0;       // +16  the other numbered routes
    std::uint8_t selection_active = 0;   // +20
    std::uint8_t game_flag = 0;          // +21
    std::uint8_t pad_22[2] = {};
    std::uint32_t kind_a = 0;            // +24
    std::uint32_t course_given = 0;      // +28
    std::uint32_t course_index = 0;      // +32
    std::uint32_t entry_index = 0;       // +36
    std::uint32_t kind_b = 0;            // +40
};
static_assert(offsetof(PcRuntimePrepareState, race_number) == 16);
static_assert(offsetof(PcRuntimePrepareState, kind_a) == 24);
static_assert(sizeof(PcRuntimePrepareState) == 44);

struct PcRuntimePrepareServices {
    void* user = nullptr;
    int (*count)(void* user, std::uint32_t category) = nullptr;
    void (*select)(void* user, std::uint32_t category, std::uint32_t value) = nullptr;
};

// Decodes the settings word at +520 of `object` (the owner seen from its
// offset 4); the view must reach 528 bytes.
void runtime_prepare_4eec80(Bytes object, PcRuntimePrepareState& state, PcRuntimePrepareServices const& services);
bool runtime_route_config_4eeb50(std::uint32_t kind, std::uint32_t number, std::uint32_t entry,
                                 PcRuntimePrepareState& state, PcRuntimePrepareServices const& services);
bool runtime_primary_mode_4eea70(std::uint32_t index, PcRuntimePrepareState& state);
bool runtime_route_mode_4eead0(std::uint32_t index, PcRuntimePrepareState& state);
void runtime_game_flag_43f870(PcRuntimePrepareState& state, std::uint8_t value);
void runtime_selection_disable_4957e0(PcRuntimePrepareState& state);

// The game's race category record: the race data answers only in state 3.
struct PcRuntimeCategoryState {
    std::uint32_t mode = 0;
    std::uint32_t const* ids = nullptr;  // the selector table: a race key per entry
    std::uint64_t id_count = 0;
    platform::RaceAssetPack const* races = nullptr;
    std::uint32_t selected_id = 0;
    std::uint32_t selected_value = 0;
};

// Chooses the key of selector entry `category` for the race pack's count.
// The game reads on past its selector table; nothing relies on what it
// finds there, so an entry past it counts 0.
std::uint32_t runtime_count_entries_495930(PcRuntimeCategoryState const& state, std::uint32_t category);
int runtime_count_entries_495930_service(void* user, std::uint32_t category);
void runtime_select_entry_4958a0(PcRuntimeCategoryState& state, std::uint32_t category, std::uint32_t value);
void runtime_select_entry_4958a0_service(void* user, std::uint32_t category, std::uint32_t value);

// The commit's services: the prepare call, the game's global routines and
// the virtual slots of stacked screens.
struct PcObjectRuntimeCommitServices {
    void* user = nullptr;
    void (*prepare)(void* user, std::uint32_t routine, Bytes owner, unsigned long offset) = nullptr;
    std::uint32_t (*global_call)(void* user, std::uint32_t routine, std::uint32_t a, std::uint32_t b,
                                 std::uint32_t c) = nullptr;
    std::uint32_t (*call_virtual)(void* user, std::uint32_t handle, std::uint32_t slot, std::uint32_t a,
                                  std::uint32_t b) = nullptr;
};

struct PcRuntimeCommitBridgeR078 {
    PcRuntimePrepareState* prepare = nullptr;
    PcRuntimePrepareServices prepare_services{};
    PcCourseLoadState44da00* course_state = nullptr;
    PcCourseLoadServices44da00 course_services{};
    void* virtual_user = nullptr;
    std::uint32_t (*virtual_call)(void* user, std::uint32_t routine, std::uint32_t slot, std::uint32_t argument,
                                  std::uint32_t flag) = nullptr;
};

PcObjectRuntimeCommitServices runtime_commit_services_r078(PcRuntimeCommitBridgeR078* bridge);
void runtime_commit_prepare_bridge_r078(void* bridge, std::uint32_t routine, Bytes object, unsigned long offset);
std::uint32_t runtime_commit_global_bridge_r078(void* bridge, std::uint32_t routine, std::uint32_t argument1,
                                                std::uint32_t argument2, std::uint32_t argument_count);
std::uint32_t runtime_commit_virtual_bridge_r078(void* bridge, std::uint32_t routine, std::uint32_t slot,
                                                 std::uint32_t argument, std::uint32_t flag);

// Small game routines the native runtime answers itself.
void runtime_external_block_4872e0(std::uint32_t value);
bool runtime_system_handle_active_4999c0(std::uint32_t handle);
std::uint32_t runtime_current_player_47f110();
std::uint32_t runtime_feature_mask_4536f0(std::uint32_t a, std::uint32_t b);
std::uint32_t callback_key_48f4e0(Bytes object);
// Appends to the object's key list (keys from +1200, count at +1232). The
// list holds eight keys: a ninth would land on the count, so an append to a
// full list answers false and writes nothing.
bool callback_append_48d870(Bytes list, std::uint32_t value);
void select_pl_car_ctrl_486942(Bytes object, PcEventControlState& events, std::uint32_t mode);

}  // namespace velora::driving

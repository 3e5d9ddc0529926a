// The native modules' entry points that the runtime's own code calls (the
// mode work, the frame's input, network, ghost and record steps, the car
// display matrix of frame interpolation). The modules sit above this
// folder, so each module folder registers its entry points here when the
// program starts; the runtime calls through the table and treats an entry
// nobody registered as an unported routine: one service-hole line and a
// neutral answer.
#pragma once

#include <array>
#include <cstdint>

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"
#include "runtime/input_state.h"
#include "runtime/mode_state.h"

namespace velora::platform {

struct NativeRuntimeContext;

struct NativeModuleEntries {
    // Race.
    void (*race_input_update_453bb0)(NativeRuntimeContext& context, const PcInputDevice& device,
                                     bool idle) = nullptr;
    void (*rob_chr_load_488b80)(NativeRuntimeContext& context) = nullptr;
    // The robot motion tables (0x4F2470) and the object database reset
    // (0x448AB0) the frontend's shared loader runs.
    void (*rob_motion_tables_init_4f2470)(NativeRuntimeContext& context) = nullptr;
    void (*object_db_reset_448ab0)(NativeRuntimeContext& context) = nullptr;
    // Fills the game's object table from the object list (the file after
    // its size word); the object database step (0x448B90) runs it.
    void (*object_db_build_448b90)(NativeRuntimeContext& context, driving::Bytes list) = nullptr;
    void (*race_end_miles_init)(NativeRuntimeContext& context) = nullptr;
    bool (*race_end_mode_active)(std::uint32_t mode) = nullptr;
    void (*race_end_mode)(NativeRuntimeContext& context, std::uint32_t mode, std::uint32_t routine,
                          NativeModePhase phase) = nullptr;
    void (*records_frame_480f80)(NativeRuntimeContext& context) = nullptr;
    void (*ghost_frame_4666a0)(NativeRuntimeContext& context) = nullptr;
    // The blended display matrix of a car work block (at least 4,172 bytes).
    void (*calc_disp_matrix)(driving::Bytes car, driving::PcMatrixStack& stack, float blend,
                             std::uint8_t pose) = nullptr;
    // Sound.
    void (*race_sound_mode_token)(NativeRuntimeContext& context, std::uint32_t routine) = nullptr;
    // Input.
    std::uint8_t* (*pc_input_record)(NativeRuntimeContext& context) = nullptr;
    void (*pc_input_set_pad)(NativeRuntimeContext& context, const PcDirectInputPad& pad) = nullptr;
    const NativePcInputStats& (*pc_input_stats)() = nullptr;
    std::uint32_t (*pc_input_update_406fa0)(NativeRuntimeContext& context, PcInputDevice& device) = nullptr;
    // Network.
    void (*network_tick_454670)(NativeRuntimeContext& context) = nullptr;
    // The traffic runtime's course level word, which the request course
    // reads and raises (made on first use).
    std::uint32_t* (*race_traffic_course_level)(NativeRuntimeContext& context) = nullptr;
    // The race end's showroom prices (miles per item) and its showroom word
    // (made on first use).
    const std::array<std::uint32_t, 207>* (*race_end_prices)(NativeRuntimeContext& context) = nullptr;
    std::uint32_t* (*race_end_showroom_word)(NativeRuntimeContext& context) = nullptr;
};

// The process's one table, filled by the module folders' registrations
// during static initialisation and only read afterwards.
NativeModuleEntries& native_module_entries();

// Reports an entry nobody registered as a service hole.
void native_module_hole(const char* name);

// True when `entry` is registered; otherwise reports `name` (a string
// literal) and gives false, so the caller takes its neutral answer.
template <typename F>
bool native_module_entry(F* entry, const char* name) {
    if (entry != nullptr) return true;
    native_module_hole(name);
    return false;
}

}  // namespace velora::platform

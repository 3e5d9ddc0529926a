// The 3D car preview of the car select and the showroom (a 148-byte game
// object) and the car loader that brings in the models it shows (a 52-byte
// game record). The game routines they reach (the vehicle creation, the
// loader's resources) are answered by the caller's services; a failure
// leaves the failing routine's x86 address in the services' fault word.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "bridge/bytes.h"

namespace velora::platform {

// Offsets in the preview object.
namespace vehicle_preview {
inline constexpr std::size_t kShown = 0;   // 1 while a car is shown
inline constexpr std::size_t kIndex = 4;   // vehicle menu index
inline constexpr std::size_t kColour = 8;
inline constexpr std::size_t kFlag = 144;
inline constexpr std::size_t kSize = 148;
}  // namespace vehicle_preview

// Offsets in the shown car's record (shared with the scene that draws it).
namespace vehicle_preview_car {
inline constexpr std::size_t kModel = 0;
inline constexpr std::size_t kColour = 4;
inline constexpr std::size_t kFlag = 8;
inline constexpr std::size_t kSize = 12;
}  // namespace vehicle_preview_car

// Offsets in the car loader record: three slots {state, model, value},
// each with the model it is asked to hold (30 for none).
namespace vehicle_loader {
inline constexpr std::size_t kActive = 0;  // u8
inline constexpr std::size_t kWanted = 4;  // 3 x u32
inline constexpr std::size_t kSlots = 16;  // 3 x 12 bytes
inline constexpr std::size_t kSlotSize = 12;
inline constexpr std::uint32_t kNoModel = 30;
inline constexpr std::size_t kSize = 52;
}  // namespace vehicle_loader

// Game routines by x86 address.
namespace vehicle_preview_routine {
inline constexpr std::uint32_t kConstruct = 0x48BF00;
inline constexpr std::uint32_t kInit = 0x48C170;
inline constexpr std::uint32_t kClose = 0x48C260;
inline constexpr std::uint32_t kSelect = 0x48C290;
inline constexpr std::uint32_t kTick = 0x48C3F0;
inline constexpr std::uint32_t kSuspend = 0x48C450;
inline constexpr std::uint32_t kCreationReset = 0x49FA60;
inline constexpr std::uint32_t kCreate = 0x4406F0;
inline constexpr std::uint32_t kLoaderInit = 0x48BF20;
inline constexpr std::uint32_t kLoaderTick = 0x48BFE0;
inline constexpr std::uint32_t kResourceRequest = 0x448AD0;
}  // namespace vehicle_preview_routine

inline constexpr std::uint32_t kVehicleMenuEntries = 30;

// The model shown at each vehicle menu index.
inline constexpr std::array<std::uint32_t, kVehicleMenuEntries> VehicleMenuModels = {
    1, 4, 0, 7, 10, 14, 6, 2, 11, 9, 3, 8, 13, 12, 5, 16, 19, 15, 22, 25, 29, 21, 17, 26, 24, 18, 23, 28, 27, 20};

// What the preview reaches: the car loader record (52 bytes), the shown
// car's record (12 bytes), the game routines by x86 address (0x49FA60
// resets the vehicle creation; 0x4406F0 creates the preview car from
// model, colour and variant flag) and the loader's answer whether a
// model's data is in. A missing function answers as a routine that is not
// there: the preview fails with that routine's address.
struct FrontendVehiclePreviewServices {
    driving::Bytes loader;
    driving::Bytes car;
    void* user = nullptr;
    bool (*call)(void* user, std::uint32_t routine, const std::uint32_t* words, std::size_t count) = nullptr;
    bool (*model_ready)(void* user, std::uint32_t model, bool& ready) = nullptr;
    std::uint32_t fault = 0;  // 0, or the x86 address of the first failure
};

// Each routine answers false at once while the fault word is set, and on a
// failure sets it to the failing address.

// x86 0x48BF00: index 1, colour 1, nothing shown, the rest 0; false for a
// view of 147 bytes or less.
bool frontend_vehicle_preview_construct_48bf00(driving::Bytes preview);

// x86 0x48C170: stores the index (0 to 29) and the flag, hides a shown
// car, resets the vehicle creation and asks the loader for the models of the previous,
// this and the next menu index (wrapping). Fault 0x48C170 for a bad index
// or a short preview or loader view.
bool frontend_vehicle_preview_init_48c170(driving::Bytes preview, std::uint32_t index, std::uint32_t flag,
                                          FrontendVehiclePreviewServices& services);

// x86 0x48C290: with the index already stored only the colour and flag
// change (in the shown car's record too while a car is shown); another
// index is stored with them, a shown car is closed and the loader is asked
// for the new neighbourhood. Fault 0x48C290 for an index above 29 or short
// views.
bool frontend_vehicle_preview_select_48c290(driving::Bytes preview, std::uint32_t index, std::uint32_t colour,
                                            std::uint32_t flag, FrontendVehiclePreviewServices& services);

// x86 0x48C3F0: while nothing is shown, asks the loader whether the data
// of VehicleMenuModels[index] is in and then creates the car in its colour
// through 0x4406F0 (which takes the flag inverted) and records it as
// shown. Fault 0x48C3F0 for an index above 29, short views or no loader
// answer; a refused creation leaves 0x4406F0.
bool frontend_vehicle_preview_tick_48c3f0(driving::Bytes preview, FrontendVehiclePreviewServices& services);

// x86 0x48C260: hides a shown car. Fault 0x48C260 for a short view.
bool frontend_vehicle_preview_close_48c260(driving::Bytes preview, FrontendVehiclePreviewServices& services);

// x86 0x48C450: hides a shown car and lets the loader drop the models it
// was asked for. Fault 0x48C450 for a short preview or loader view.
bool frontend_vehicle_preview_suspend_48c450(driving::Bytes preview, FrontendVehiclePreviewServices& services);

// The preview routines by x86 address, for callers that hold only guest
// words: 0x48BF00, 0x48C170 (index, flag), 0x48C290 (index, colour,
// flag), 0x48C3F0, 0x48C260 and 0x48C450; eax 1 when the routine ran.
// False, with the fault word set, for another routine, missing words or a
// failure of the routine (0x48BF00 for a short view).
bool frontend_vehicle_preview_call(std::uint32_t routine, driving::Bytes preview, const std::uint32_t* words,
                                   std::size_t count, FrontendVehiclePreviewServices& services,
                                   std::uint32_t& result);

// The car loader's resource services: request a resource of a kind, and
// the word that receives the first routine that failed or is not served.
struct FrontendVehicleLoaderServices {
    void* user = nullptr;
    bool (*request)(void* user, std::uint32_t resource, std::uint32_t kind) = nullptr;
    std::uint32_t missing = 0;
};

// x86 0x48BF20: empties the three slots, requests resources 186 and 187 of
// kind 2 and marks the loader active. False, with 0x48BF20 in `missing`,
// for a view under 52 bytes; a refused or unserved request leaves 0x448AD0.
bool frontend_vehicle_loader_init_48bf20(driving::Bytes loader, FrontendVehicleLoaderServices& services);

// x86 0x48BFE0, the loader's tick: not ported. Answers false and leaves
// 0x48BFE0 in `missing`.
bool frontend_vehicle_loader_tick_48bfe0(driving::Bytes loader, FrontendVehicleLoaderServices& services);

}  // namespace velora::platform

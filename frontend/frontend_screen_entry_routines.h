// The screen routines the car select, transmission, music and showroom
// entries run, by slot, in one process-wide table. The defaults are the
// screens' own routines; a test may replace one to watch an entry's
// answers and refusals around it.
#pragma once

#include <cstdint>

#include "frontend/frontend_music.h"
#include "frontend/frontend_showroom.h"
#include "frontend/frontend_transmission.h"
#include "frontend/frontend_unported_screens.h"

namespace velora::platform {

// Slots 4 (init), 8 (control), 12 (display; null: none), 16 (suspend) and
// 0 (destroy; null: suspend).
template <class State, class Services>
struct ScreenSlotRoutines {
    bool (*init)(State&, Services&) = nullptr;
    bool (*control)(State&, Services&, std::uint32_t&) = nullptr;
    bool (*display)(State&, Services&) = nullptr;
    bool (*suspend)(State&, Services&) = nullptr;
    bool (*destroy)(State&, Services&) = nullptr;
};

struct NativeScreenEntryRoutines {
    // Car select: constructor 0x4C8DE0.
    bool (*car_select_construct)(FrontendCarSelect&, FrontendVehicleMenuServices&) = nullptr;
    ScreenSlotRoutines<FrontendCarSelect, FrontendVehicleMenuServices> car_select;
    // Transmission select: constructor 0x4DD410.
    bool (*transmission_construct)(FrontendTransmission&, std::uint32_t&) = nullptr;
    ScreenSlotRoutines<FrontendTransmission, FrontendTransmissionServices> transmission;
    // Music select: constructor 0x4C9A90.
    bool (*music_construct)(FrontendMusic&, std::uint32_t&) = nullptr;
    ScreenSlotRoutines<FrontendMusic, FrontendMusicServices> music;
    // Showroom: constructor 0x4D4230.
    bool (*showroom_construct)(FrontendShowroom&, FrontendSprites*, std::uint32_t&) = nullptr;
    ScreenSlotRoutines<FrontendShowroom, FrontendShowroomServices> showroom;
};

// The screens' own routines.
NativeScreenEntryRoutines native_screen_entry_defaults();

// The table the entries use; starts as the defaults.
NativeScreenEntryRoutines& native_screen_entry_routines();

}  // namespace velora::platform

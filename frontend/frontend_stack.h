// The frontend owner's screen stack: pushing a screen of a class, popping
// the top screen, unwinding down to a class, and closing the two overlay
// screens. The owner is the game's object (runtime/object_records.h,
// owner_layout): the handle of level n (1 to 128) at 640 + 4n, the depth at
// 1156, the overlay and child handles with their up bytes at 1160 to 1172.
// Screens are reached only through the services by their handles.
#pragma once

#include <cstdint>

#include "bridge/bytes.h"

namespace velora::platform {

// The stack routines by x86 address.
namespace stack_routine {
inline constexpr std::uint32_t kCloseOverlays = 0x4430B0;
inline constexpr std::uint32_t kUnwind = 0x4448C0;
inline constexpr std::uint32_t kPop = 0x444F40;
inline constexpr std::uint32_t kPush = 0x444FE0;
}  // namespace stack_routine

// The virtual slots of a screen, by their byte offset in its table.
namespace screen_slot {
inline constexpr std::uint32_t kDestroy = 0;
inline constexpr std::uint32_t kInit = 4;
inline constexpr std::uint32_t kControl = 8;
inline constexpr std::uint32_t kDisplay = 12;
inline constexpr std::uint32_t kSuspend = 16;
}  // namespace screen_slot

inline constexpr std::int32_t kStackLevels = 128;

// What the stack asks of its caller. `state` is handed to every member. A
// missing member is reported once through service_hole and answers 0 (a
// create makes nothing, an init refuses, a class is 83, none).
struct FrontendStackServices {
    void* state = nullptr;
    // Creates the screen of a class; its handle, 0 when none was made.
    std::uint32_t (*create)(void* state, std::uint32_t cls) = nullptr;
    // Runs a virtual slot of a screen; its answer (an init answers non-zero
    // in its low byte when the screen may be shown).
    std::uint32_t (*call_virtual)(void* state, std::uint32_t handle, std::uint32_t slot) = nullptr;
    // Releases a screen that leaves the owner (x86 0x441200 as the caller
    // answers it: the screen's suspend and whatever else the caller ties
    // to a release).
    void (*release)(void* state, std::uint32_t handle) = nullptr;
    // The class word of a screen.
    std::uint32_t (*class_of)(void* state, std::uint32_t handle) = nullptr;
    // The owner's screen events by routine and value; the caller's glue
    // reaches them through this record.
    std::uint32_t (*event)(void* state, std::uint32_t routine, std::uint32_t value) = nullptr;
};

// x86 0x444FE0: creates a screen of `cls`, suspends the screen on top (slot
// 16) and initialises the new one (slot 4); when its init answers 0 in its
// low byte the new screen is destroyed (slot 0) and the stack is left as it
// was. Otherwise it becomes the top at level depth + 1. Answers the new
// handle, 0 when nothing was pushed. A depth outside 0 to 128, or a full
// stack, raises std::out_of_range before anything is created.
std::uint32_t frontend_push_444fe0(driving::Bytes owner, std::uint32_t cls, const FrontendStackServices& services);

// x86 0x444F40: closes the overlays, releases the top screen, lowers the
// depth by one and initialises the screen below it again (slot 4). Answers
// that init's low byte as a bool; true when the stack is left empty; false,
// with nothing changed, on an empty stack. A depth outside 0 to 128 raises
// std::out_of_range.
bool frontend_pop_444f40(driving::Bytes owner, const FrontendStackServices& services);

// x86 0x4448C0: releases the screens above the highest one of class `cls`,
// top first, lowering the depth past each, then initialises that screen
// again (slot 4) when any was released. Answers false, with nothing changed,
// when no screen on the stack has the class; otherwise the init's low byte
// as a bool (true when nothing was released). A depth outside 0 to 128
// raises std::out_of_range.
bool frontend_unwind_4448c0(driving::Bytes owner, std::uint32_t cls, const FrontendStackServices& services);

// x86 0x4430B0 over the owner's object window (at least 2,344 bytes once a
// screen is up: the release reads the owner's state-pair levels): the
// child and then the overlay screen, each when its up byte is set, are
// released through the services' release, their handle words and up bytes
// cleared.
void frontend_close_overlays_4430b0(driving::Bytes owner, const FrontendStackServices& services);

}  // namespace velora::platform

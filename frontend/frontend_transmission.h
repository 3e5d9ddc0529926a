// The transmission select: a two-item carousel on which the player picks
// a transmission and leaves forwards with it, or backwards without it. The
// game's 500-byte object (guest vtable 0x5CD8D4) lives in the runtime
// context; the runtime's transmission entry drives it through these slots.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frontend/frontend_screen_frame.h"
#include "runtime/float_transition.h"
#include "runtime/frontend_input.h"
#include "runtime/frontend_records.h"

namespace velora::platform {

// Offsets in the game's object.
namespace transmission_object {
inline constexpr std::size_t kCarousel = 52;    // 280-byte carousel of the two transmissions
inline constexpr std::size_t kItem = 232;       // carousel +180: current item, 0 or 1
inline constexpr std::size_t kGroup = 236;      // carousel +184: sprite group of its animations
inline constexpr std::size_t kAnimation = 332;  // UI resource: intro, then leave
inline constexpr std::size_t kChosen = 492;     // u8: 1 confirmed, 0 backing out
inline constexpr std::size_t kLeaving = 493;    // u8: the leave animation has started
inline constexpr std::uint32_t kVtable = 0x5CD8D4;
inline constexpr std::uint32_t kKind = 16;
}  // namespace transmission_object

// Built by the runtime for each slot call; members as the screen frame
// names them, in the game's order.
struct FrontendTransmissionServices {
    FrontendUiResources* ui = nullptr;
    const FrontendUiRoute* route = nullptr;
    std::uint8_t* owner = nullptr;  // the frontend owner object, 4,096 bytes
    std::size_t owner_size = 0;
    driving::PcFloatTransitionGlobals* transitions = nullptr;
    FrontendInputSnapshot input{};
    std::uint32_t* last_action = nullptr;
    std::int32_t* leave_code = nullptr;    // 5 to 8 once leaving
    std::uint8_t* transmission = nullptr;  // the game's byte at 0x830374
    float step = 0.0f;
    std::uint32_t fault_out = 0;
};

// Construct, slot value 0x4DD410: clears the fault and the constructed
// flag, builds the base, the carousel's resource and the animation
// resource, kind 16. False, nothing latched, when a step is refused.
bool frontend_transmission_construct_4dd410(FrontendTransmission& state, std::uint32_t& last_action);

// Init, slot 4 (0x4DD250): starts the intro, the carousel on item 0 and the
// owner's screen transition.
bool frontend_transmission_init_4dd250(FrontendTransmission& state, FrontendTransmissionServices& services);

// Control, slot 8 (0x4DD4A0): one frame. `out` is 0 while the screen
// stays, 1 when it left with a transmission chosen, 2 when it backed out.
bool frontend_transmission_control_4dd4a0(FrontendTransmission& state, FrontendTransmissionServices& services,
                                          std::uint32_t& out);

// Suspend and destroy, slots 16 and 0 (0x4DD2E0): releases the carousel and
// the animation, constructed or not.
bool frontend_transmission_suspend_4dd2e0(FrontendTransmission& state, FrontendTransmissionServices& services);

}  // namespace velora::platform

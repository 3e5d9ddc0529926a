// The welcome screen (screen code 0, 1,880 bytes): the first frontend
// screen. Its state words lie behind the on-screen keyboard it embeds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/bytes.h"

namespace velora::platform {

namespace welcome {
inline constexpr std::size_t kState = 0x740;   // u32 state word; 2 once left
inline constexpr std::size_t kSprite = 0x744;  // u32 handle of its animation
inline constexpr std::size_t kOpen = 0x750;    // u8: the animation is up
inline constexpr std::size_t kSize = 1880;
}  // namespace welcome

// Game routines by x86 address.
namespace welcome_routine {
inline constexpr std::uint32_t kInit = 0x4C5180;
inline constexpr std::uint32_t kControl = 0x4C5210;
inline constexpr std::uint32_t kSuspend = 0x4C5350;
inline constexpr std::uint32_t kSetState = 0x414790;
inline constexpr std::uint32_t kStatusLine = 0x4413F0;
inline constexpr std::uint32_t kMusic = 0x401000;
inline constexpr std::uint32_t kSpriteRelease = 0x4285A0;
inline constexpr std::uint32_t kPromptPair = 0x442F20;
}  // namespace welcome_routine

// The welcome screen's call service: every game routine it reaches, by x86
// address with its argument words; answers the routine's eax. A missing
// call leaves the routine it could not reach in `missing` (the first one).
struct FrontendWelcomeServices {
    void* user = nullptr;
    std::uint32_t (*call)(void* user, std::uint32_t routine, const std::uint32_t* args, unsigned long count) = nullptr;
    std::uint32_t missing = 0;
};

// x86 0x4C5180 and 0x4C5210: not ported; each answers false with its own
// address in `missing` (0x4C5210's result word is 0).
bool frontend_welcome_init_4c5180(driving::Bytes welcome, FrontendWelcomeServices& services);
bool frontend_welcome_control_4c5210(driving::Bytes welcome, FrontendWelcomeServices& services,
                                     std::uint32_t& result);

// x86 0x4C5350 on the 1,880-byte screen (a shorter view raises its range
// error). When its animation is up (+0x750): releases the animation
// (0x4285A0 with +0x744), sets the welcome state to -1 (0x414790), turns
// the owner's status line on (0x4413F0 with 1), starts the menu music
// (0x401000 with channel 0, track 30, looping), then writes 2 to its state
// word and clears +0x750. Always, last: the pair (1, 1) at the owner's
// prompt depth (0x442F20). False when a call could not be made.
bool frontend_welcome_suspend_4c5350(driving::Bytes welcome, FrontendWelcomeServices& services);

}  // namespace velora::platform

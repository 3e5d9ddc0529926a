// The frontend base every menu object starts with (52 bytes, guest vtable
// 0x5C18C8) and the input action that turns this frame's pad snapshot into
// a menu action, kept in the base's input fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/frontend_input.h"

namespace velora::platform {

// Offsets in the base.
namespace frontend_base {
inline constexpr std::size_t kVtable = 0x00;
inline constexpr std::size_t kTargetKind = 0x04;
inline constexpr std::size_t kKind = 0x08;
inline constexpr std::size_t kAxes = 0x0C;      // 4 x i16, this frame
inline constexpr std::size_t kPrevious = 0x14;  // 4 x i16, the frame before
inline constexpr std::size_t kCounters = 0x1C;  // 4 x i32 repeat counters
inline constexpr std::size_t kPulses = 0x2C;    // 8 x u8: axis i positive at 2i, negative at 2i + 1
inline constexpr std::size_t kSize = 0x34;
inline constexpr std::uint32_t kBaseVtable = 0x5C18C8;
}  // namespace frontend_base

// The menu actions; kNoAction is the previous-action word's resting value.
enum : std::uint32_t {
    kActionConfirm = 0,
    kActionBack = 1,
    kActionUp = 2,
    kActionLeft = 3,
    kActionDown = 4,
    kActionRight = 5,
    kNoAction = 12,
};

// x86 0x48F480: writes the base vtable, zeroes +12 to +51 and sets the
// previous-action word to 12. False, nothing written, for a null object or
// one shorter than 52 bytes.
bool title_base_construct_48f480(std::uint8_t* object, std::size_t length, std::uint32_t& previous_action);

// Called with an action's button bit and the caller's feedback argument;
// answers false when the feedback failed.
using FrontendInputFeedback = bool (*)(void* user, std::uint32_t button_bit, std::int32_t argument);

// x86 0x48F5F0: moves this frame's axes into the base, pulses an axis held
// at magnitude 65 or more at once and then every 22 frames, and picks the
// first action that matches (confirm, back, up, left, down, right, the two
// buttons of the second word, then buttons 6 to 9; 12 when none). The action
// goes to `action` and to the previous-action word; an action up to 9 that
// differs from the previous one is reported to the feedback with its button
// bit, and the feedback's answer is the answer (a missing feedback fails).
// False, nothing written, for a null object or one shorter than 52 bytes.
bool frontend_input_action_48f5f0(std::uint8_t* object, std::size_t length, const FrontendInputSnapshot& input,
                                  std::int32_t feedback_argument, std::uint32_t& previous_action, void* user,
                                  FrontendInputFeedback feedback, std::uint32_t& action);

// The button bit reported for actions 0 to 9; 0 for others.
std::uint32_t frontend_action_button_bit(std::uint32_t action);

}  // namespace velora::platform

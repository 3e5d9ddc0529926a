/*
 * Turns a pad snapshot into one menu action and keeps the axis history in the first 52 bytes of a
 * menu object. The constructor clears that history; an input call then updates axes and pulses
 * first, chooses an action from the buttons and fresh pulses, and compares it with the
 * previous-action word to decide on feedback. That word lives outside the object, so the caller
 * must pass the same one to both routines.
 */
#include "frontend/frontend_base.h"

#include <cstring>

#include "bridge/bytes.h"

namespace velora::platform {
namespace {

using driving::Bytes;
namespace VLR_UNITY_ID {
namespace fb = frontend_base;

// An axis counts as held from this magnitude on.
constexpr std::int32_t kHeld = 65;
// Frames a held axis waits after a pulse before the counter runs out.
constexpr std::int32_t kRepeat = 20;

constexpr std::uint32_t kButtonBits[10] = {4, 8, 0x400, 0x1000, 0x800, 0x2000, 0x10, 0x20, 0x8000, 0x4000};

void update_axes(Bytes base, const FrontendInputSnapshot& input) {
    for (std::size_t i = 0; i < 4; ++i) {
        // The last sample is saved before the new one overwrites it; the new one goes in as two
        // bytes, low byte first.
        base.data[fb::kPrevious + 2 * i] = base.data[fb::kAxes + 2 * i];
        base.data[fb::kPrevious + 2 * i + 1] = base.data[fb::kAxes + 2 * i + 1];
        const auto bits = static_cast<std::uint16_t>(input.axes[i]);
        base.data[fb::kAxes + 2 * i] = static_cast<std::uint8_t>(bits);
        base.data[fb::kAxes + 2 * i + 1] = static_cast<std::uint8_t>(bits >> 8);

        const std::size_t positive = fb::kPulses + 2 * i;
        base.data[positive] = 0;
        base.data[positive + 1] = 0;
        const std::int32_t value = input.axes[i];
        const bool held = value >= kHeld || value <= -kHeld;
        const std::size_t counter = fb::kCounters + 4 * i;
        // A negative counter means ready to pulse. While the axis is held, the pulse sets 20, 21
        // frames count that down to -1 and the next frame pulses again; letting go sets -1 at
        // once, so a new push need not wait.
        const std::int32_t count = base.i32(counter);
        if (count < 0) {
            if (held) {
                base.data[value > 0 ? positive : positive + 1] = 1;
                base.puti(counter, kRepeat);
            }
        } else {
            base.puti(counter, held ? count - 1 : -1);
        }
    }
}

std::uint32_t choose(Bytes base, const FrontendInputSnapshot& input) {
    const std::uint32_t b = input.buttons;
    const std::uint32_t c = input.second;
    auto pulse = [&](std::size_t offset) { return base.data[offset] != 0; };
    if (b & 0x5) return 0;
    if (b & 0x8) return 1;
    // Pulse bytes 0x2F and 0x2E are axis 1 negative and positive, 0x2D and 0x2C the same for axis
    // 0; the pulses of axes 2 and 3 choose nothing here.
    if ((b & 0x400) || pulse(0x2F)) return 2;
    if ((b & 0x1000) || pulse(0x2D)) return 3;
    if ((b & 0x800) || pulse(0x2E)) return 4;
    if ((b & 0x2000) || pulse(0x2C)) return 5;
    if (c & 0x1000) return 10;
    if (c & 0x2000) return 11;
    if (b & 0x10) return 6;
    if (b & 0x20) return 7;
    if (b & 0x8000) return 8;
    if (b & 0x4000) return 9;
    return kNoAction;
}

}  // namespace VLR_UNITY_ID
}  // namespace

bool title_base_construct_48f480(std::uint8_t* object, std::size_t length, std::uint32_t& previous_action) {
    using namespace VLR_UNITY_ID;
    if (object == nullptr || length < fb::kSize) return false;
    const Bytes base(object, fb::kSize);
    base.put32(fb::kVtable, fb::kBaseVtable);
    // Counters start at 0, not -1, so the first update after construction cannot pulse. The words
    // at +4 and +8 keep their contents.
    std::memset(object + fb::kAxes, 0, fb::kSize - fb::kAxes);
    previous_action = kNoAction;
    return true;
}

std::uint32_t frontend_action_button_bit(std::uint32_t action) {
    using namespace VLR_UNITY_ID;
    return action < 10 ? kButtonBits[action] : 0;
}

bool frontend_input_action_48f5f0(std::uint8_t* object, std::size_t length, const FrontendInputSnapshot& input,
                                  std::int32_t feedback_argument, std::uint32_t& previous_action, void* user,
                                  FrontendInputFeedback feedback, std::uint32_t& action) {
    using namespace VLR_UNITY_ID;
    if (object == nullptr || length < fb::kSize) return false;
    const Bytes base(object, fb::kSize);
    update_axes(base, input);
    const std::uint32_t chosen = choose(base, input);
    const std::uint32_t before = previous_action;
    action = chosen;
    // Stored even when the feedback fails. With nothing else pressed it becomes 12 between the
    // pulses of a held axis, so every repeat pulse is reported again.
    previous_action = chosen;
    // Feedback only when the action changes, so a held button sounds once.
    if (chosen > 9 || chosen == before) return true;
    if (feedback == nullptr) return false;
    return feedback(user, kButtonBits[chosen], feedback_argument);
}

}  // namespace velora::platform

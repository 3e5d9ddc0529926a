// The entries of the race modules that the scene's passes reach through the
// host's leaf, pass-end, race-end and course-pass hooks (the host's
// attachment fills the hooks with them). Entries whose module is not
// rewritten yet answer as unported: false for a leaf, 0 for a word.
#pragma once

#include <cstdint>
#include <string>

namespace velora::platform {

struct NativeRuntimeContext;
class PcSceneRenderer;

// The course pass leaves 0x40BF10 to 0x40CBC0: true when one ran.
bool native_course_pass_leaf(NativeRuntimeContext& context, PcSceneRenderer& renderer, std::uint32_t routine,
                             std::uint32_t work);
// What the course pass leaves did since start-up: calls handled, failures
// among them, and the text of the latest failure.
struct NativeCoursePassStats {
    std::uint32_t runs = 0;
    std::uint32_t failures = 0;
    std::string last_failure;
};
NativeCoursePassStats& native_course_pass_stats();
// Forgets the per-device state of the course passes (a new renderer
// replaces the device they last saw).
void native_course_pass_reset();
// The course pass work (a guest address) and its flag bits for this frame.
std::uint32_t native_course_pass_work(NativeRuntimeContext& context);
std::uint32_t native_course_pass_flags(NativeRuntimeContext& context);

// The race end's layer leaves 0x4BFA20 and 0x49A650: true when one ran.
bool native_race_end_layer_invoke(NativeRuntimeContext& context, std::uint32_t routine);
// The routine that ends pass `layer` (0 to 8) this frame, or 0.
std::uint32_t native_race_end_layer_callback(NativeRuntimeContext& context, std::uint32_t layer);
// The race end's state word, guest 0x84A318.
std::uint32_t native_race_end_84a318(NativeRuntimeContext& context);

// The car reflection cube: its set-up on a new renderer, and the reflection
// pass leaf 0x414340 (true when it drew).
void native_car_reflection_init(PcSceneRenderer& renderer);
bool native_car_reflection_leaf(NativeRuntimeContext& context, PcSceneRenderer& renderer);

}  // namespace velora::platform

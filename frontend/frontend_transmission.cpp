/*
 * Runs the selection screen as a set of slots over one state object. Construct has to succeed
 * before init and control accept the object; init then starts the intro and the carousel, and
 * control is called once a frame. One animation resource serves both the intro and the leave, so
 * control waits on it first and uses the leaving flag to tell which of the two has finished.
 * Confirm and back share a helper that releases the carousel and starts the leave animation, and a
 * later control call reports the outcome. A refused step returns false at once, with the earlier
 * steps left in place.
 */
#include "frontend/frontend_transmission.h"

#include <bit>

#include "bridge/bytes.h"
#include "runtime/event_control.h"

namespace velora::platform {
namespace {

using driving::Bytes;
using u32 = std::uint32_t;
namespace VLR_UNITY_ID {
namespace to = transmission_object;

constexpr u32 kInit = 0x4DD250;
constexpr u32 kControl = 0x4DD4A0;
constexpr u32 kScene = 0x440045;
constexpr u32 kOne = std::bit_cast<u32>(1.0f);

// Native copy of the carousel table at 0x5CD868: items 0 and 1.
constexpr FrontendCarouselEntry kRecords5cd868Entries[4] = {
    {kScene, 0, 25},
    {kScene, 25, 45},
    {kScene, 45, 45},
    {kScene, 95, 115},
};
constexpr FrontendCarouselTable Records5cd868{kRecords5cd868Entries, 0x5CD868, 4};

// The leave animation's frames by leave code 5 to 8: chosen item 0, chosen
// item 1, back on item 0, back on item 1.
constexpr u32 kLeaveFrames[4][2] = {{46, 70}, {116, 138}, {75, 90}, {145, 160}};

// These helpers make views over the state's own array, so a put32 through a temporary view still
// lands in the object.
Bytes object_of(FrontendTransmission& state) { return Bytes(state.object.data(), state.object.size()); }
Bytes carousel_of(FrontendTransmission& state) { return object_of(state).sub(to::kCarousel, carousel::kSize); }
Bytes animation_of(FrontendTransmission& state) { return object_of(state).sub(to::kAnimation, ui_resource::kSize); }

// x86 0x4DD300: the carousel and the intro go, the owner's transition is
// latched at its target, and the leave animation of the choice starts.
bool leave_4dd300(FrontendTransmission& state, FrontendTransmissionServices& services, FrontendScreenFrame& frame) {
    FrontendCarouselServices carousel = frame.carousel_services(services.step);
    if (!frame.carousel(frontend_carousel_release_51bc30(carousel_of(state), carousel), carousel,
                        carousel_routine::kRelease))
        return false;
    // The leave animation reuses the intro's resource, which is therefore reset before it is
    // configured again.
    if (!frame.reset(animation_of(state))) return false;
    driving::object_transition_latch_441130(screen_owner(services));

    const bool chosen = state.object[to::kChosen] != 0;
    const bool second = object_of(state).i32(to::kItem) != 0;
    // The index selects the frames and, plus 5, the leave code. Confirming item 1 gives index 1,
    // code 6 and frames 116 to 138; backing out on item 0 gives index 2, code 7 and frames 75 to
    // 90.
    const int index = (chosen ? 0 : 2) + (second ? 1 : 0);
    *services.leave_code = 5 + index;
    const u32 words[11] = {kScene, kLeaveFrames[index][0], kLeaveFrames[index][1], 12, 3, 0, 0, kOne, kOne, kOne, 0};
    if (!frame.configure_commit(animation_of(state), words)) return false;
    state.object[to::kLeaving] = 1;
    return true;
}

}  // namespace VLR_UNITY_ID
}  // namespace

bool frontend_transmission_construct_4dd410(FrontendTransmission& state, u32& last_action) {
    using namespace VLR_UNITY_ID;
    state.fault = 0;
    // Cleared first and set only after the last step, so a refused step leaves an object that init
    // and control turn away.
    state.constructed = 0;
    std::uint8_t* object = state.object.data();
    if (!title_base_construct_48f480(object, state.object.size(), last_action)) return false;
    const Bytes view = object_of(state);
    // Written after the base construct has run, so that step cannot overwrite it; the kind below
    // follows the same order.
    view.put32(frontend_base::kVtable, transmission_object::kVtable);
    const std::size_t resource = transmission_object::kCarousel + carousel::kResource;
    if (!title_ui_resource_construct_465160(object + resource, state.object.size() - resource)) return false;
    // The size passed is what remains of the object from the resource onwards: 500 - 332 = 168
    // bytes here.
    if (!title_ui_resource_construct_465160(object + transmission_object::kAnimation,
                                            state.object.size() - transmission_object::kAnimation))
        return false;
    view.put32(frontend_base::kKind, transmission_object::kKind);
    state.object[transmission_object::kChosen] = 0;
    state.object[transmission_object::kLeaving] = 0;
    state.constructed = 1;
    return true;
}

bool frontend_transmission_init_4dd250(FrontendTransmission& state, FrontendTransmissionServices& services) {
    using namespace VLR_UNITY_ID;
    FrontendScreenFrame frame(services, state.fault);
    // The transitions pointer is dereferenced only in the last step, but it is tested here, before
    // anything has been changed or started.
    if (state.constructed == 0 || services.transitions == nullptr) return frame.fail(kInit);
    // When the screen is entered again after a leave, a leaving flag still set would make control
    // report an exit as soon as the intro is ready.
    state.object[transmission_object::kChosen] = 0;
    state.object[transmission_object::kLeaving] = 0;
    object_of(state).put32(frontend_base::kTargetKind, 4);

    // The intro: frames 0 to 25 once, in group 11.
    const u32 intro[11] = {kScene, 0, 25, 11, 3, 0, 0, kOne, kOne, kOne, 0};
    if (!frame.configure_commit(animation_of(state), intro)) return false;

    FrontendCarouselServices carousel = frame.carousel_services(services.step);
    if (!frame.carousel(frontend_carousel_init_51b7b0(carousel_of(state), Records5cd868, 0, 4, carousel), carousel,
                        carousel_routine::kInit))
        return false;
    // This field lies inside the carousel record (52 + 184 = 236), so it is set once the
    // carousel's init is through with that record.
    object_of(state).put32(transmission_object::kGroup, 10);
    driving::object_transition_config_440f70(screen_owner(services), 1, 30, 7, *services.transitions);
    return true;
}

bool frontend_transmission_control_4dd4a0(FrontendTransmission& state, FrontendTransmissionServices& services,
                                          u32& out) {
    using namespace VLR_UNITY_ID;
    out = 0;
    FrontendScreenFrame frame(services, state.fault);
    if (state.constructed == 0 || services.last_action == nullptr || services.leave_code == nullptr ||
        services.transmission == nullptr)
        return frame.fail(kControl);

    // Input waits for the intro, and the leave for its animation.
    bool ready = false;
    if (!frame.tick(animation_of(state)) || !frame.ready(animation_of(state), ready)) return false;
    // Until the animation is ready the frame succeeds with `out` at 0; the carousel is not ticked
    // and no input is read.
    if (!ready) return true;

    // Reached only with a ready animation, so a set flag means the leave has played to its end,
    // not the intro.
    if (state.object[transmission_object::kLeaving] != 0) {
        if (state.object[transmission_object::kChosen] == 1) {
            driving::object_set_field4_440df0(screen_owner(services), 0);
            out = 1;
        } else {
            out = 2;
        }
        return true;
    }

    FrontendCarouselServices carousel = frame.carousel_services(services.step);
    // The carousel advances before the input is read, so a move in this frame starts from its
    // ticked state.
    if (!frame.carousel(frontend_carousel_tick_51be30(carousel_of(state), Records5cd868, carousel), carousel,
                        carousel_routine::kTick))
        return false;

    u32 action = kNoAction;
    if (!frame.input(state.object.data(), state.object.size(), services.input, 1, *services.last_action,
                     screen_owner(services), action))
        return false;

    switch (action) {
    case kActionConfirm:
        // Has to be stored before the helper runs, which picks the leave code and frames by it.
        state.object[transmission_object::kChosen] = 1;
        state.object[transmission_object::kLeaving] = 1;
        *services.transmission = static_cast<std::uint8_t>(object_of(state).i32(transmission_object::kItem));
        return leave_4dd300(state, services, frame);
    case kActionBack:
        // Backing out leaves the transmission byte as it was. On item 1 it gives leave code 8, and
        // `out` becomes 2 once that animation is ready.
        state.object[transmission_object::kChosen] = 0;
        state.object[transmission_object::kLeaving] = 1;
        return leave_4dd300(state, services, frame);
    case kActionLeft:
    case kActionRight:
        // The routine passed along follows the direction, so it matches the step that was tried.
        return frame.carousel(
            frontend_carousel_move(carousel_of(state), Records5cd868, action == kActionRight, carousel), carousel,
            action == kActionRight ? carousel_routine::kStepForward : carousel_routine::kStepBack);
    default:
        // Any other action, no action included, keeps the screen up with `out` at 0.
        return true;
    }
}

bool frontend_transmission_suspend_4dd2e0(FrontendTransmission& state, FrontendTransmissionServices& services) {
    using namespace VLR_UNITY_ID;
    FrontendScreenFrame frame(services, state.fault);
    FrontendCarouselServices carousel = frame.carousel_services(services.step);
    // After a leave the helper has already released this carousel, so the release runs a second
    // time on the same record.
    if (!frame.carousel(frontend_carousel_release_51bc30(carousel_of(state), carousel), carousel,
                        carousel_routine::kRelease))
        return false;
    if (!frame.reset(animation_of(state))) return false;
    // Only the leaving flag is cleared; the chosen flag keeps the last answer until construct or
    // init resets it.
    state.object[transmission_object::kLeaving] = 0;
    return true;
}

}  // namespace velora::platform

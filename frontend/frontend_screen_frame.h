// What the native frontend screens share: the slot values the runtime
// calls them with, the members every services record carries, the way a UI
// request is made and tested, the latched fault, and the input feedback the
// input action reports to. The screens keep the game's object for the
// screen byte for byte and reach the rest of the system only through the
// services record the runtime builds for each slot call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/bytes.h"
#include "frontend/frontend_base.h"
#include "frontend/frontend_carousel.h"
#include "frontend/frontend_stack.h"
#include "frontend/frontend_ui_resources.h"
#include "runtime/frontend_input.h"
#include "runtime/object_ui.h"

namespace velora::platform {

// The slot values (screen_slot, frontend/frontend_stack.h) are those of
// every screen; construct's slot value is the x86 address of the game's
// constructor.

// The frontend owner object's view in every services record.
inline constexpr std::size_t kScreenOwnerSize = 4096;

// Menu sound effects (the sound hook stands for the game routine 0x4249F0).
namespace menu_sound {
inline constexpr std::uint32_t kBack = 0;
inline constexpr std::uint32_t kMove = 1;
inline constexpr std::uint32_t kRefused = 3;
inline constexpr std::uint32_t kChoice = 64;
}  // namespace menu_sound

// The input action's own failure address, when the UI service named none.
inline constexpr std::uint32_t kScreenInputRoutine = 0x48F5F0;

// The UI service's requests as the screens make them. A null route, or a
// null member, sends the request straight to the UI record; a test puts a
// recorder in between. The carousel and the widgets call the record
// directly and are not routed.
struct FrontendUiRoute {
    void* user = nullptr;
    bool (*call)(void* user, FrontendUiResources& ui, std::uint32_t routine, driving::Bytes resource,
                 const std::uint32_t* words, std::size_t count, std::uint32_t& result) = nullptr;
    bool (*commands)(void* user, FrontendUiResources& ui, std::uint32_t routine, driving::Bytes block,
                     const std::uint32_t* words, std::size_t count, driving::PcUiNotifyGlobals& globals,
                     std::uint32_t& result) = nullptr;
    bool (*input_feedback)(void* user, FrontendUiResources& ui, driving::Bytes owner, std::uint32_t button_bit,
                           std::int32_t argument) = nullptr;
};

// The services record core. Each screen's record (FrontendTransmission-
// Services, FrontendMusicServices, FrontendShowroomServices, ...) carries
// these members under these names, in the order its own header gives:
//   FrontendUiResources* ui;        the UI service; `error` 0 before the call
//   const FrontendUiRoute* route;   null in the runtime's records
//   std::uint8_t* owner; std::size_t owner_size;   the owner object (4,096)
//   FrontendInputSnapshot input;    this frame's input
//   std::uint32_t* last_action;     the previous-action word, shared
//   float step;                     the frame step the carousels advance by
//   std::uint32_t fault_out;        the failure of this call, 0 when none
// The helpers below take a record of that shape.

// How a screen keeps its fault word: the transmission and music selects
// and the showroom keep the first failure until the next construct; the
// rankings family keeps the latest.
enum class FrontendFaultRule : std::uint8_t { kFirst, kLatest };

// Records a failure at `address`: into `fault` by the rule, into
// `fault_out` always.
void frontend_screen_latch(std::uint32_t& fault, std::uint32_t& fault_out, std::uint32_t address,
                           FrontendFaultRule rule);

// The UI call pattern without latching: clears `result`, makes the request
// (through the route when it has one), and succeeds only when the answer is
// true and the record's `error` is still 0. On failure `failure` becomes the
// `error` word, or `routine` when that is 0; a missing UI record fails at
// `routine`.
bool frontend_ui_request(FrontendUiResources* ui, const FrontendUiRoute* route, std::uint32_t routine,
                         driving::Bytes resource, const std::uint32_t* words, std::size_t count,
                         std::uint32_t& result, std::uint32_t& failure);

// The same for an embedded UI command of the owner object.
bool frontend_ui_command(FrontendUiResources* ui, const FrontendUiRoute* route, std::uint32_t routine,
                         driving::Bytes block, const std::uint32_t* words, std::size_t count,
                         driving::PcUiNotifyGlobals& globals, std::uint32_t& result, std::uint32_t& failure);

// The input feedback the screens hand to the input action: runs the UI
// service's input feedback (through the route when it has one) on the
// owner view with the button bit and the feedback argument. Pass the
// address of a FrontendScreenFeedback as the user data.
struct FrontendScreenFeedback {
    FrontendUiResources* ui = nullptr;
    const FrontendUiRoute* route = nullptr;
    driving::Bytes owner;
};
bool frontend_screen_input_feedback(void* user, std::uint32_t button_bit, std::int32_t argument);

// One slot call of a screen: the UI service and the fault words. Every
// step that fails latches its address (by the rule) into the screen's
// `fault`, writes it into `fault_out` and answers false, so a slot stops
// with `return false` on the first refused step.
class FrontendScreenFrame {
public:
    FrontendScreenFrame(FrontendUiResources* ui, const FrontendUiRoute* route, std::uint32_t& fault,
                        std::uint32_t& fault_out, FrontendFaultRule rule = FrontendFaultRule::kFirst)
        : ui_(ui), route_(route), fault_(fault), fault_out_(fault_out), rule_(rule) {}

    template <class Services>
    FrontendScreenFrame(Services& services, std::uint32_t& fault, FrontendFaultRule rule = FrontendFaultRule::kFirst)
        : FrontendScreenFrame(services.ui, services.route, fault, services.fault_out, rule) {}

    // Latches `address` and answers false.
    bool fail(std::uint32_t address);

    // A request on a 160-byte resource, tested as the UI call pattern says.
    bool call(std::uint32_t routine, driving::Bytes resource, const std::uint32_t* words, std::size_t count,
              std::uint32_t& result);
    bool call(std::uint32_t routine, driving::Bytes resource);
    bool reset(driving::Bytes resource);     // 0x465250
    bool tick(driving::Bytes resource);      // 0x4659F0
    bool finalize(driving::Bytes resource);  // 0x4656B0
    // 0x4652E0: `ready` is the request's result word.
    bool ready(driving::Bytes resource, bool& ready);
    // Configure (0x465860, eleven words) then commit (0x465970); the commit
    // is not asked for after a refused configure.
    bool configure_commit(driving::Bytes resource, const std::uint32_t (&words)[11]);
    // An embedded UI command on the owner's block.
    bool command(std::uint32_t routine, driving::Bytes block, const std::uint32_t* words, std::size_t count,
                 driving::PcUiNotifyGlobals& globals);
    // A menu sound through the record's sound hook; missing or refused is
    // 0x4249F0.
    bool sound(std::uint32_t effect);
    // Takes over a carousel operation's answer: a failure latches the
    // carousel's fault word, or `routine` when that is 0.
    bool carousel(bool done, const FrontendCarouselServices& services, std::uint32_t routine);
    // The input action (x86 0x48F5F0) on the screen object with this
    // frame's input, reporting changes to the input feedback on `owner`.
    // Failure: the record's `error`, else 0x48F5F0.
    bool input(std::uint8_t* object, std::size_t length, const FrontendInputSnapshot& snapshot,
               std::int32_t feedback_argument, std::uint32_t& previous_action, driving::Bytes owner,
               std::uint32_t& action);

    // The carousel services for this call: the UI record, the step, no fault.
    FrontendCarouselServices carousel_services(float step) const;

    FrontendUiResources* ui() const { return ui_; }
    const FrontendUiRoute* route() const { return route_; }

private:
    FrontendUiResources* ui_;
    const FrontendUiRoute* route_;
    std::uint32_t& fault_;
    std::uint32_t& fault_out_;
    FrontendFaultRule rule_;
};

// The owner view of a services record; null with a length raises the byte
// view's error.
template <class Services>
driving::Bytes screen_owner(const Services& services) {
    return driving::Bytes(services.owner, services.owner_size);
}

}  // namespace velora::platform

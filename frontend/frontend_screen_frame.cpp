/*
 * Turns each step of a screen's slot call into a yes or no answer with a failure address. The free
 * functions choose between a route hook and the UI record and work out the address without storing
 * it; the frame's members pass it on to fail, which latches it. The fault words are references
 * held by the caller, so they outlast the frame. The record's error word is tested after a request
 * and is not cleared here, so it has to be 0 before the first one.
 */
#include "frontend/frontend_screen_frame.h"

namespace velora::platform {

using driving::Bytes;
using u32 = std::uint32_t;

// With kFirst, failures at 0x465250 and then 0x465860 leave fault at 0x465250 and fault_out at
// 0x465860. With kLatest both words end at 0x465860. A fault of 0 means none, so address must not
// be 0.
void frontend_screen_latch(u32& fault, u32& fault_out, u32 address, FrontendFaultRule rule) {
    if (rule == FrontendFaultRule::kLatest || fault == 0) fault = address;
    fault_out = address;
}

bool frontend_ui_request(FrontendUiResources* ui, const FrontendUiRoute* route, u32 routine, Bytes resource,
                         const u32* words, std::size_t count, u32& result, u32& failure) {
    result = 0;
    if (ui == nullptr) {
        failure = routine;
        return false;
    }
    // Each hook is tested by itself, so a route that sets only one of them still lets the other
    // requests reach the record.
    const bool answer = route != nullptr && route->call != nullptr
                            ? route->call(route->user, *ui, routine, resource, words, count, result)
                            : ui->call(routine, resource, words, count, result);
    // A true answer does not count while the service has noted a refusal.
    if (answer && ui->error == 0) return true;
    // The service's own word wins because it can name a deeper routine than the one requested
    // here.
    failure = ui->error != 0 ? ui->error : routine;
    return false;
}

bool frontend_ui_command(FrontendUiResources* ui, const FrontendUiRoute* route, u32 routine, Bytes block,
                         const u32* words, std::size_t count, driving::PcUiNotifyGlobals& globals, u32& result,
                         u32& failure) {
    result = 0;
    if (ui == nullptr) {
        failure = routine;
        return false;
    }
    const bool answer = route != nullptr && route->commands != nullptr
                            ? route->commands(route->user, *ui, routine, block, words, count, globals, result)
                            : ui->commands(routine, block, words, count, globals, result);
    if (answer && ui->error == 0) return true;
    failure = ui->error != 0 ? ui->error : routine;
    return false;
}

bool frontend_screen_input_feedback(void* user, u32 button_bit, std::int32_t argument) {
    auto* feedback = static_cast<FrontendScreenFeedback*>(user);
    if (feedback == nullptr || feedback->ui == nullptr) return false;
    const FrontendUiRoute* route = feedback->route;
    if (route != nullptr && route->input_feedback != nullptr)
        return route->input_feedback(route->user, *feedback->ui, feedback->owner, button_bit, argument);
    return feedback->ui->input_feedback(feedback->owner, button_bit, argument);
}

bool FrontendScreenFrame::fail(u32 address) {
    frontend_screen_latch(fault_, fault_out_, address, rule_);
    return false;
}

bool FrontendScreenFrame::call(u32 routine, Bytes resource, const u32* words, std::size_t count, u32& result) {
    u32 failure = 0;
    if (frontend_ui_request(ui_, route_, routine, resource, words, count, result, failure)) return true;
    return fail(failure);
}

bool FrontendScreenFrame::call(u32 routine, Bytes resource) {
    u32 result = 0;
    return call(routine, resource, nullptr, 0, result);
}

bool FrontendScreenFrame::reset(Bytes resource) { return call(ui_routine::kReset, resource); }
bool FrontendScreenFrame::tick(Bytes resource) { return call(ui_routine::kTick, resource); }
bool FrontendScreenFrame::finalize(Bytes resource) { return call(ui_routine::kFinalize, resource); }

bool FrontendScreenFrame::ready(Bytes resource, bool& ready) {
    u32 result = 0;
    ready = false;
    // A refusal leaves ready false too, so the caller must test the return value to tell it from a
    // resource that is not ready yet.
    if (!call(ui_routine::kReady, resource, nullptr, 0, result)) return false;
    ready = result != 0;
    return true;
}

bool FrontendScreenFrame::configure_commit(Bytes resource, const u32 (&words)[11]) {
    u32 result = 0;
    return call(ui_routine::kConfigure, resource, words, 11, result) &&
           call(ui_routine::kCommit, resource, nullptr, 0, result);
}

bool FrontendScreenFrame::command(u32 routine, Bytes block, const u32* words, std::size_t count,
                                  driving::PcUiNotifyGlobals& globals) {
    u32 result = 0, failure = 0;
    if (frontend_ui_command(ui_, route_, routine, block, words, count, globals, result, failure)) return true;
    return fail(failure);
}

bool FrontendScreenFrame::sound(u32 effect) {
    // A missing record is tested first, since the sound hook is reached through it.
    if (ui_ == nullptr || !ui_->play_sound(effect)) return fail(ui_routine::kSound);
    return true;
}

bool FrontendScreenFrame::carousel(bool done, const FrontendCarouselServices& services, u32 routine) {
    if (done) return true;
    return fail(services.fault != 0 ? services.fault : routine);
}

bool FrontendScreenFrame::input(std::uint8_t* object, std::size_t length, const FrontendInputSnapshot& snapshot,
                                std::int32_t feedback_argument, u32& previous_action, Bytes owner, u32& action) {
    // The feedback record lives on this stack frame, so its address is good only while the input
    // action runs.
    FrontendScreenFeedback feedback{ui_, route_, owner};
    if (frontend_input_action_48f5f0(object, length, snapshot, feedback_argument, previous_action, &feedback,
                                     frontend_screen_input_feedback, action))
        return true;
    return fail(ui_ != nullptr && ui_->error != 0 ? ui_->error : kScreenInputRoutine);
}

FrontendCarouselServices FrontendScreenFrame::carousel_services(float step) const {
    FrontendCarouselServices services;
    services.ui = ui_;
    services.step = step;
    return services;
}

}  // namespace velora::platform

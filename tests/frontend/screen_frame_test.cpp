// The screens' shared frame: a UI request counts only when it answers true
// and leaves the error word 0; the fault word keeps the first or the latest
// failure while every failure is reported; the input action's failures and
// the feedback it reports through the owner's button hints.
#include "frontend/frontend_screen_frame.h"

#include <gtest/gtest.h>

#include <array>

#include "tests/frontend/screen_services_fixture.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using velora::screen_fixture::Hook;
using velora::screen_fixture::Refusal;
using velora::screen_fixture::ScreenServices;
using u32 = std::uint32_t;

// Two UI resources live in one object, at 60 and 220; at 160 bytes each, the second starts where
// the first ends. Tests refuse requests for one of them by its address.
struct FrameRig : ScreenServices {
    std::array<std::uint8_t, 400> object{};
    // The fault word outlives the frames: each call of frame() builds a new one over the same two
    // words, so a fault from an earlier request is still there for the next.
    u32 fault = 0;
    u32 fault_out = 0;
    FrameRig() {
        EXPECT_TRUE(title_ui_resource_construct_465160(object.data() + 60, ui_resource::kSize));
        EXPECT_TRUE(title_ui_resource_construct_465160(object.data() + 220, ui_resource::kSize));
    }
    Bytes resource(std::size_t at) { return Bytes(object.data() + at, ui_resource::kSize); }
    FrontendScreenFrame frame(FrontendFaultRule rule = FrontendFaultRule::kFirst) {
        return FrontendScreenFrame(&ui, &route, fault, fault_out, rule);
    }
};

// A failed request records the error word if it is nonzero, otherwise the routine that was asked
// for. The last case has nothing in the error word, so the fault becomes kTick.
TEST(ScreenFrame, RequestCountsOnlyWhenTrueAndErrorClear) {
    struct Case {
        const char* name;
        bool answer;
        u32 error;
        bool done;
        u32 fault;
    };
    const Case cases[] = {
        {"true, error clear", true, 0, true, 0},
        {"true, error set", true, 0x465970, false, 0x465970},
        {"false, error set", false, 0x4656B0, false, 0x4656B0},
        {"false, error clear", false, 0, false, ui_routine::kTick},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameRig rig;
        // Only failing cases are scripted. The refusal sets answer and error separately, which
        // makes the mixed case of a true answer with an error possible.
        if (!c.done) rig.refuse(Refusal{Hook::kCall, ui_routine::kTick, nullptr, c.answer, c.error, 0});
        EXPECT_EQ(rig.frame().tick(rig.resource(60)), c.done);
        EXPECT_EQ(rig.fault, c.fault);
        EXPECT_EQ(rig.fault_out, c.fault);
    }
}

// After the failed reset and tick, fault still holds kReset while fault_out has moved on to kTick.
// Keeping two words lets a caller see both the first cause and the most recent failure.
TEST(ScreenFrame, FirstFaultStaysWhileEveryFailureIsReported) {
    FrameRig rig;
    rig.refuse(ui_routine::kReset);
    rig.refuse(ui_routine::kTick);
    EXPECT_FALSE(rig.frame().reset(rig.resource(60)));
    rig.fresh();
    EXPECT_FALSE(rig.frame().tick(rig.resource(60)));
    EXPECT_EQ(rig.fault, ui_routine::kReset);
    EXPECT_EQ(rig.fault_out, ui_routine::kTick);

    // The rankings family keeps the latest instead.
    rig.refuse(ui_routine::kFinalize);
    rig.fresh();
    // Same rig, so the fault word still holds kReset. Under kLatest the finalize failure replaces
    // it, where kFirst would have kept it.
    EXPECT_FALSE(rig.frame(FrontendFaultRule::kLatest).finalize(rig.resource(60)));
    EXPECT_EQ(rig.fault, ui_routine::kFinalize);
    EXPECT_EQ(rig.fault_out, ui_routine::kFinalize);
}

// The commit depends on the configure: once that is refused, the frame stops and reports
// kConfigure, and no commit request goes out.
TEST(ScreenFrame, ConfigureRefusedAsksForNoCommit) {
    FrameRig rig;
    rig.refuse(ui_routine::kConfigure, rig.object.data() + 220);
    const u32 words[11] = {0x440045, 0, 25, 11, 3, 0, 0, 0x3F800000, 0x3F800000, 0x3F800000, 0};
    EXPECT_FALSE(rig.frame().configure_commit(rig.resource(220), words));
    EXPECT_TRUE(rig.calls(ui_routine::kCommit).empty());
    EXPECT_EQ(rig.fault, ui_routine::kConfigure);

    // The counterpart on a fresh rig: an accepted configure is followed by exactly one commit, so
    // the empty list above is due to the refusal.
    FrameRig ok;
    EXPECT_TRUE(ok.frame().configure_commit(ok.resource(220), words));
    EXPECT_EQ(ok.calls(ui_routine::kCommit).size(), 1u);
    EXPECT_NE(velora::screen_fixture::word_at(ok.object.data(), 220 + ui_resource::kHandle), 0xFFFFFFFFu) << "the commit made a sprite";
}

// The return value tells whether the request worked; the answer itself arrives through the
// reference. The script replies 0, then 1.
TEST(ScreenFrame, ReadyIsTheResultWord) {
    FrameRig rig;
    rig.script_ready(rig.object.data() + 60, {0, 1});
    // Starts true so that the first reply has to be written to turn it false.
    bool ready = true;
    ASSERT_TRUE(rig.frame().ready(rig.resource(60), ready));
    EXPECT_FALSE(ready);
    ASSERT_TRUE(rig.frame().ready(rig.resource(60), ready));
    EXPECT_TRUE(ready);
}

// The refused sound is still logged, so the list holds 64 for kChoice and then 3 for kRefused. The
// fault names the sound routine, not the sound.
TEST(ScreenFrame, SoundMissingOrRefusedIsTheSoundRoutine) {
    FrameRig rig;
    EXPECT_TRUE(rig.frame().sound(menu_sound::kChoice));
    rig.sound_accepted = false;
    EXPECT_FALSE(rig.frame().sound(menu_sound::kRefused));
    EXPECT_EQ(rig.fault, ui_routine::kSound);
    EXPECT_EQ(rig.sounds(), (std::vector<u32>{64, 3}));

    FrameRig missing;
    // Without a play function the sound fails in the same way as a refused one.
    missing.ui.sound.play = nullptr;
    EXPECT_FALSE(missing.frame().sound(menu_sound::kMove));
    EXPECT_EQ(missing.fault, ui_routine::kSound);
}

// No carousel runs here: false stands for its answer. The frame then takes the fault word in
// services, 0x51BE30, or, when that is 0, the routine passed as the last argument, 0x51BC30.
TEST(ScreenFrame, CarouselFailureTakesItsOwnFaultWord) {
    FrameRig rig;
    FrontendCarouselServices services = rig.frame().carousel_services(0.5f);
    EXPECT_EQ(services.ui, &rig.ui);
    EXPECT_FLOAT_EQ(services.step, 0.5f);
    services.fault = 0x51BE30;
    EXPECT_FALSE(rig.frame().carousel(false, services, 0x51BC30));
    EXPECT_EQ(rig.fault, 0x51BE30u);
    // Needs a rig of its own, because under the first-fault rule the earlier word would still hold
    // 0x51BE30.
    FrameRig other;
    services.fault = 0;
    EXPECT_FALSE(other.frame().carousel(false, services, 0x51BC30));
    EXPECT_EQ(other.fault, 0x51BC30u);
}

// The previous action is carried between calls and decides whether a press is new. Going from 12
// to 1 sends one feedback; the second call starts with previous at 1 and the same buttons, so it
// sends none.
TEST(ScreenFrame, InputFeedbackGoesToTheOwnerHints) {
    FrameRig rig;
    std::array<std::uint8_t, 52> base{};
    u32 previous = 12, action = 99;
    const Bytes owner(rig.owner.data(), rig.owner.size());
    ASSERT_TRUE(rig.frame().input(base.data(), base.size(), velora::screen_fixture::buttons(0x8), 1, previous, owner,
                                  action));
    EXPECT_EQ(action, 1u);
    EXPECT_EQ(previous, 1u);
    const auto feedback = rig.events(Hook::kFeedback);
    ASSERT_EQ(feedback.size(), 1u);
    EXPECT_EQ(feedback[0].words, (std::vector<u32>{8, 1}));
    // The hook receives the owner from its first byte, the same view that was passed to input.
    EXPECT_EQ(feedback[0].at, rig.owner.data());

    // Held: no second feedback.
    ASSERT_TRUE(rig.frame().input(base.data(), base.size(), velora::screen_fixture::buttons(0x8), 1, previous, owner,
                                  action));
    EXPECT_EQ(rig.events(Hook::kFeedback).size(), 1u);
}

// Input follows the same rule as the other requests: the error word if one was left, otherwise
// kScreenInputRoutine.
TEST(ScreenFrame, InputFailureIsTheErrorWordElseTheMapping) {
    std::array<std::uint8_t, 52> base{};
    {
        // The owner is too short for the hints: the service names 0x440ED0.
        FrameRig rig;
        u32 previous = 12, action = 0;
        const Bytes owner(rig.owner.data(), 100);
        EXPECT_FALSE(rig.frame().input(base.data(), base.size(), velora::screen_fixture::buttons(0x4), 0, previous,
                                       owner, action));
        EXPECT_EQ(rig.fault, 0x440ED0u);
    }
    {
        // A feedback that fails without naming anything.
        FrameRig rig;
        rig.feedback_accepted = false;
        u32 previous = 12, action = 0;
        EXPECT_FALSE(rig.frame().input(base.data(), base.size(), velora::screen_fixture::buttons(0x4), 0, previous,
                                       Bytes(rig.owner.data(), rig.owner.size()), action));
        EXPECT_EQ(rig.fault, kScreenInputRoutine);
    }
    {
        // A short object: nothing mapped.
        FrameRig rig;
        // One byte below the 52-byte base. The refusal comes before any mapping, so both previous
        // and the marker value 77 must survive.
        u32 previous = 12, action = 77;
        EXPECT_FALSE(rig.frame().input(base.data(), 51, velora::screen_fixture::buttons(0x4), 0, previous,
                                       Bytes(rig.owner.data(), rig.owner.size()), action));
        EXPECT_EQ(rig.fault, kScreenInputRoutine);
        EXPECT_EQ(previous, 12u);
        EXPECT_EQ(action, 77u);
    }
}

// A command counts only when it answers true and leaves the error word 0,
// as a request does.
TEST(ScreenFrame, ACommandCountsOnlyWhenTrueAndErrorClear) {
    // The command asked for is 0x446FC0 but the error word says 0x4470F0, and the error word wins
    // whether the answer was true or false.
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        FrameRig rig;
        rig.refuse(Refusal{Hook::kCommand, 0x446FC0, nullptr, answer, 0x4470F0, 0});
        velora::driving::PcUiNotifyGlobals globals;
        EXPECT_FALSE(rig.frame().command(0x446FC0, Bytes(rig.owner.data() + 1308, rig.owner.size() - 1308), nullptr,
                                         0, globals));
        EXPECT_EQ(rig.fault, 0x4470F0u);
    }
}

// A route without one of its hooks sends that request to the UI service
// itself: the record's own answer, nothing logged. Without a UI the
// feedback answers false.
TEST(ScreenFrame, AHookMissingFromTheRouteGoesToTheServiceItself) {
    {
        FrameRig rig;
        // A copy, so that dropping a hook leaves the rig's own route whole.
        FrontendUiRoute route = rig.route;
        route.call = nullptr;
        // Local fault words keep this frame's result apart from those of the rig.
        u32 fault = 0, out = 0;
        FrontendScreenFrame frame(&rig.ui, &route, fault, out);
        EXPECT_TRUE(frame.reset(rig.resource(60)));
        // The block is cut to 100 bytes so that the service itself has a reason to refuse. The
        // empty log then shows that neither request passed through a fixture hook.
        EXPECT_FALSE(frame.tick(Bytes(rig.object.data() + 60, 100)));
        EXPECT_EQ(fault, ui_routine::kTick);
        EXPECT_TRUE(rig.log.empty());
    }
    {
        // The service refuses a block short of the embedded slots.
        FrameRig rig;
        FrontendUiRoute route = rig.route;
        route.commands = nullptr;
        u32 fault = 0, out = 0;
        FrontendScreenFrame frame(&rig.ui, &route, fault, out);
        velora::driving::PcUiNotifyGlobals globals;
        EXPECT_FALSE(frame.command(0x446FC0, Bytes(rig.owner.data(), 100), nullptr, 0, globals));
        EXPECT_EQ(fault, 0x446FC0u);
        EXPECT_TRUE(rig.log.empty());
    }
    // 0 passes no route, 1 a route without the feedback hook and 2 the full route. All three end
    // with the same service error, but only the full route leaves a log entry.
    for (const int routed : {0, 1, 2}) {
        SCOPED_TRACE(routed);
        // An owner too short for the hints: the service names 0x440ED0.
        FrameRig rig;
        FrontendUiRoute route = rig.route;
        if (routed == 1) route.input_feedback = nullptr;
        FrontendScreenFeedback feedback{&rig.ui, routed == 0 ? nullptr : &route, Bytes(rig.owner.data(), 100)};
        // Cleared first, so that the 0x440ED0 read afterwards can only come from this call.
        rig.ui.error = 0;
        // Routed, the hook sees it (and hands it on to the same service).
        EXPECT_FALSE(frontend_screen_input_feedback(&feedback, 0x4, 0));
        EXPECT_EQ(rig.ui.error, 0x440ED0u);
        EXPECT_EQ(rig.events(Hook::kFeedback).size(), routed == 2 ? 1u : 0u);
    }
    FrameRig rig;
    // The route is complete here, yet the missing UI is noticed before the hook is reached: the
    // log stays empty. A null feedback pointer is answered with false as well.
    FrontendScreenFeedback no_ui{nullptr, &rig.route, Bytes(rig.owner.data(), rig.owner.size())};
    EXPECT_FALSE(frontend_screen_input_feedback(&no_ui, 0x4, 0));
    EXPECT_FALSE(frontend_screen_input_feedback(nullptr, 0x4, 0));
    EXPECT_TRUE(rig.log.empty());
}

// A frame without a UI fails its sound and an input that needs feedback at
// their own routines.
TEST(ScreenFrame, AFrameWithoutAUiFailsItsSoundAndItsInput) {
    std::array<std::uint8_t, 52> base{};
    u32 fault = 0, out = 0;
    FrontendScreenFrame frame(nullptr, nullptr, fault, out);
    EXPECT_FALSE(frame.sound(menu_sound::kChoice));
    EXPECT_EQ(out, ui_routine::kSound);
    u32 previous = 12, action = 0;
    // Full length, so the failure comes from the missing UI and not from an owner too short for
    // the hints.
    std::array<std::uint8_t, 4096> owner{};
    EXPECT_FALSE(frame.input(base.data(), base.size(), velora::screen_fixture::buttons(0x4), 0, previous,
                             Bytes(owner.data(), owner.size()), action));
    EXPECT_EQ(out, kScreenInputRoutine);
    // The input failure came second, so it shows only in out; fault keeps the sound routine.
    EXPECT_EQ(fault, ui_routine::kSound);
}

// With a null route the frame talks to the UI directly. The successful reset leaves fault at 0,
// which is why the failed tick can claim it.
TEST(ScreenFrame, UnroutedRequestsReachTheRecord) {
    FrameRig rig;
    u32 fault = 0, out = 0;
    FrontendScreenFrame direct(&rig.ui, nullptr, fault, out);
    EXPECT_TRUE(direct.reset(rig.resource(60)));
    EXPECT_TRUE(rig.log.empty());
    // A resource shorter than 160 bytes is refused by the record itself.
    EXPECT_FALSE(direct.tick(Bytes(rig.object.data() + 60, 100)));
    EXPECT_EQ(fault, ui_routine::kTick);

    // With neither route nor UI there is nobody to ask, so the request fails under its own
    // routine.
    u32 f2 = 0, o2 = 0;
    FrontendScreenFrame none(nullptr, nullptr, f2, o2);
    EXPECT_FALSE(none.reset(rig.resource(60)));
    EXPECT_EQ(f2, ui_routine::kReset);
}

}  // namespace

// The transmission select run slot by slot: its object after construct and
// init, the intro that swallows input, the four ways out with their leave
// codes and animations, the silent ends of the row, and the first fault.
#include "frontend/frontend_transmission.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "tests/frontend/screen_services_fixture.h"

namespace {

using namespace velora::platform;
using velora::screen_fixture::buttons;
using velora::screen_fixture::Hook;
using velora::screen_fixture::ScreenServices;
using velora::screen_fixture::word_at;
using u32 = std::uint32_t;
namespace to = transmission_object;
namespace fx = velora::screen_fixture;

// Configure arguments are logged as raw 32-bit words, so a float is compared by its bit pattern:
// 1.0f is 0x3F800000.
constexpr u32 kOne = std::bit_cast<u32>(1.0f);
// Handle word expected in both resources after suspend; after init the animation's handle must
// differ from it.
constexpr u32 kNone = 0xFFFFFFFF;

// One screen with its surroundings. The state lives as long as the rig, while the services are
// rebuilt for each call, so a test drives construct, init, control and suspend in that order on
// the same object.
struct Rig : ScreenServices {
    FrontendTransmission state;
    FrontendTransmissionServices services;
    // Neither start value is one the screen writes: leave codes run from 5 to 8 and the choice is
    // 0 or 1. A value still at -1 or 0xEE therefore proves that nothing was stored.
    std::int32_t leave_code = -1;
    std::uint8_t transmission = 0xEE;

    // Address of the resource inside the object. The fixture's scripts, refusals and logged calls
    // are matched by this pointer, which keeps the animation apart from the carousel's own
    // resource.
    const std::uint8_t* animation() const { return state.object.data() + to::kAnimation; }
    u32 word(std::size_t at) const { return word_at(state.object.data(), at); }

    // What the runtime's entry builds for one call.
    FrontendTransmissionServices& call() {
        fresh();
        // Starting from an empty struct drops the fault_out of the call before and restores any
        // pointer a test has nulled.
        services = FrontendTransmissionServices{};
        services.ui = &ui;
        services.route = &route;
        services.owner = owner.data();
        services.owner_size = owner.size();
        services.transitions = &transitions;
        // Every call built here asks for the next input, init and suspend included, so input meant
        // for a control frame is queued after start().
        services.input = next_input();
        services.last_action = &last_action;
        services.leave_code = &leave_code;
        services.transmission = &transmission;
        services.step = step;
        return services;
    }
    bool construct() { return frontend_transmission_construct_4dd410(state, last_action); }
    bool init() { return frontend_transmission_init_4dd250(state, call()); }
    bool control(u32& out) { return frontend_transmission_control_4dd4a0(state, call(), out); }
    // For frames that must succeed. The expectation does not end the test, and the fault it prints
    // is the first one the state recorded, which may be older than this call.
    u32 control() {
        // The screen answers 0, 1 or 2, so 99 shows up if the answer is never written.
        u32 out = 99;
        EXPECT_TRUE(control(out)) << std::hex << state.fault;
        return out;
    }
    bool suspend() { return frontend_transmission_suspend_4dd2e0(state, call()); }
    // ASSERT macros need a function returning void, and a failure here leaves start() but not the
    // test that called it.
    void start() {
        ASSERT_TRUE(construct());
        ASSERT_TRUE(init());
    }
    // One browsing frame with the intro over.
    u32 frame(const FrontendInputSnapshot& input) {
        // The ready answer of 1 must be scripted before control runs: with 0 the intro counts as
        // still playing and the queued input is ignored.
        script_ready(animation(), {1});
        queue(input);
        return control();
    }
};

// Expected bytes come from the resource constructor itself, so the construct test pins where the
// resources sit and not what is in them.
std::vector<std::uint8_t> fresh_resource() {
    std::vector<std::uint8_t> r(ui_resource::kSize, 0);
    EXPECT_TRUE(title_ui_resource_construct_465160(r.data(), r.size()));
    return r;
}

TEST(TransmissionSelect, ConstructBuildsTheGameObjectAndKeepsTheRest) {
    Rig rig;
    // The fill makes untouched bytes visible, and the non-zero fault and last action show that
    // construct resets them to 0 and 12.
    rig.state.object.fill(0xAA);
    rig.state.fault = 0x4DD4A0;
    rig.last_action = 3;
    ASSERT_TRUE(rig.construct());

    std::vector<std::uint8_t> expected(FrontendTransmission::kSize, 0xAA);
    auto put = [&](std::size_t at, u32 v) { std::memcpy(expected.data() + at, &v, 4); };
    put(0, to::kVtable);
    put(8, to::kKind);
    // Ten zero words, bytes 12 to 51. Bytes 4 to 7 and 52 to 55 are set nowhere in this image, so
    // construct must leave them at 0xAA.
    std::fill(expected.begin() + 12, expected.begin() + 52, 0);
    const auto resource = fresh_resource();
    std::copy(resource.begin(), resource.end(), expected.begin() + 56);
    std::copy(resource.begin(), resource.end(), expected.begin() + 332);
    expected[492] = 0;
    expected[493] = 0;
    EXPECT_EQ(fx::image(rig.state.object), expected);
    EXPECT_EQ(rig.state.fault, 0u);
    EXPECT_EQ(rig.state.constructed, 1);
    EXPECT_EQ(rig.last_action, 12u);
}

TEST(TransmissionSelect, InitStartsIntroCarouselAndTransition) {
    Rig rig;
    ASSERT_TRUE(rig.construct());
    // Values other than 1.0, so that the checks below can tell that init wrote both globals.
    rig.transitions.a = 3.0f;
    rig.transitions.b = 0.75f;
    ASSERT_TRUE(rig.init());

    // The second and third words are the first and last frame of the animation, here 0 to 25 for
    // the intro. The fourth is 11 here and 12 for the leave animations.
    EXPECT_EQ(rig.configured(rig.animation()), (std::vector<u32>{0x440045, 0, 25, 11, 3, 0, 0, kOne, kOne, kOne, 0}));
    EXPECT_EQ(rig.calls(ui_routine::kCommit, rig.animation()).size(), 1u);
    EXPECT_NE(rig.word(to::kAnimation + ui_resource::kHandle), kNone);
    EXPECT_EQ(rig.word(4), 4u);
    EXPECT_EQ(rig.word(to::kCarousel + carousel::kTable), 0x5CD868u);
    EXPECT_EQ(rig.word(to::kCarousel + carousel::kInUse), 4u);
    EXPECT_EQ(rig.word(to::kCarousel + carousel::kLast), 1u);
    EXPECT_EQ(rig.word(to::kItem), 0u);
    EXPECT_EQ(rig.word(to::kGroup), 10u);
    // Construct set these two words; init must not disturb them.
    EXPECT_EQ(rig.word(0), to::kVtable);
    EXPECT_EQ(rig.word(8), to::kKind);
    // The owner's transition: enabled, 30 frames; the globals at 1.0.
    EXPECT_EQ(rig.owner[609], 1);
    EXPECT_EQ(rig.owner_word(640), 30u);
    EXPECT_EQ(rig.transitions.a, 1.0f);
    EXPECT_EQ(rig.transitions.b, 1.0f);
    EXPECT_EQ(rig.state.fault, 0u);
}

TEST(TransmissionSelect, SlotsOfAnUnconstructedScreenFailAtTheirOwnAddress) {
    Rig rig;
    rig.state.object.fill(0x5A);
    const auto before = fx::image(rig.state.object);
    EXPECT_FALSE(rig.init());
    EXPECT_EQ(rig.state.fault, 0x4DD250u);
    EXPECT_EQ(rig.services.fault_out, 0x4DD250u);

    // A second rig is needed because the state keeps its first fault: on the same one, control
    // would still show init's 0x4DD250. Both objects get the same fill, so one snapshot serves for
    // both.
    Rig other;
    other.state.object.fill(0x5A);
    u32 out = 99;
    EXPECT_FALSE(other.control(out));
    // A refused control still writes its answer, replacing 99 with 0.
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(other.state.fault, 0x4DD4A0u);
    EXPECT_EQ(other.services.fault_out, 0x4DD4A0u);
    EXPECT_EQ(fx::image(other.state.object), before);
    EXPECT_TRUE(other.log.empty());
}

// A constructed screen whose services lack a word it writes fails at its
// slot's address and leaves the object as it was.
TEST(TransmissionSelect, MissingServiceWordsFailAtTheSlotAddress) {
    struct Case {
        const char* name;
        bool control;
        void (*remove)(FrontendTransmissionServices&);
        u32 fault;
    };
    const Case cases[] = {
        {"init without the transitions", false, [](FrontendTransmissionServices& s) { s.transitions = nullptr; },
         0x4DD250},
        {"control without the last action", true, [](FrontendTransmissionServices& s) { s.last_action = nullptr; },
         0x4DD4A0},
        {"control without the leave code", true, [](FrontendTransmissionServices& s) { s.leave_code = nullptr; },
         0x4DD4A0},
        {"control without the choice word", true, [](FrontendTransmissionServices& s) { s.transmission = nullptr; },
         0x4DD4A0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        ASSERT_TRUE(rig.construct());
        // Control is tried on a screen that init has completed, so the missing pointer is the one
        // thing that can stop it.
        if (c.control) {
            ASSERT_TRUE(rig.init());
        }
        const auto before = fx::image(rig.state.object);
        // The pointer is removed after call() has filled the struct, and the slot is then called
        // directly. Going through rig.control() or rig.init() would build the services again and
        // put the pointer back.
        FrontendTransmissionServices& services = rig.call();
        c.remove(services);
        u32 out = 99;
        EXPECT_FALSE(c.control ? frontend_transmission_control_4dd4a0(rig.state, services, out)
                               : frontend_transmission_init_4dd250(rig.state, services));
        EXPECT_EQ(rig.state.fault, c.fault);
        EXPECT_EQ(services.fault_out, c.fault);
        EXPECT_EQ(fx::image(rig.state.object), before);
    }
}

TEST(TransmissionSelect, InputDuringTheIntroIsNeverRead) {
    Rig rig;
    rig.start();
    rig.clear_log();
    // Three not-ready answers for three frames, each with Confirm queued. Had one been read, the
    // last action would no longer be the 12 from construct and the choice would no longer be 0xEE.
    rig.script_ready(rig.animation(), {0, 0, 0});
    rig.queue(buttons(fx::kConfirm), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.control(), 0u);
    EXPECT_EQ(rig.last_action, 12u);
    EXPECT_TRUE(rig.events(Hook::kFeedback).empty());
    EXPECT_EQ(rig.state.object[to::kLeaving], 0);
    EXPECT_EQ(rig.transmission, 0xEE);

    // With the intro over, a later frame's input counts.
    EXPECT_EQ(rig.frame(buttons(fx::kRight)), 0u);
    EXPECT_EQ(rig.last_action, static_cast<u32>(kActionRight));
    EXPECT_EQ(rig.word(to::kItem), 1u);
    EXPECT_EQ(rig.sounds(), (std::vector<u32>{menu_sound::kMove}));
}

// Traced for "confirm item 1": Right moves to item 1, then Confirm stores code 6 and choice 1 and
// starts frames 116 to 138. That frame still answers 0; the answer 1 comes once the animation
// reports ready. Back stores a code and no choice, and ends in answer 2.
TEST(TransmissionSelect, EachWayOutHasItsCodeAnimationAndAnswer) {
    struct Case {
        const char* name;
        bool second_item;
        u32 button;
        std::int32_t code;
        u32 first, last;
        u32 out;
    };
    const Case cases[] = {
        {"confirm item 0", false, fx::kConfirm, 5, 46, 70, 1},
        {"confirm item 1", true, fx::kConfirm, 6, 116, 138, 1},
        {"back on item 0", false, fx::kBack, 7, 75, 90, 2},
        {"back on item 1", true, fx::kBack, 8, 145, 160, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.start();
        // Marks the owner's word at 4. It must survive the leave animation; a confirmed exit then
        // clears it to 0, while going back leaves 0x77.
        rig.owner[4] = 0x77;
        if (c.second_item) {
            EXPECT_EQ(rig.frame(buttons(fx::kRight)), 0u);
        }
        // Drops what start() and the optional Right press logged, so exactly one feedback event is
        // left to find.
        rig.clear_log();

        EXPECT_EQ(rig.frame(buttons(c.button)), 0u);
        // The hints hear the button with feedback argument 1.
        const auto feedback = rig.events(Hook::kFeedback);
        ASSERT_EQ(feedback.size(), 1u);
        EXPECT_EQ(feedback[0].words, (std::vector<u32>{c.button, 1}));
        EXPECT_EQ(rig.leave_code, c.code);
        EXPECT_EQ(rig.transmission, c.button == fx::kConfirm ? (c.second_item ? 1 : 0) : 0xEE);
        EXPECT_EQ(rig.configured(rig.animation()), (std::vector<u32>{0x440045, c.first, c.last, 12, 3, 0, 0, kOne,
                                                                     kOne, kOne, 0}));
        EXPECT_EQ(rig.state.object[to::kLeaving], 1);
        EXPECT_EQ(rig.state.object[to::kChosen], c.out == 1 ? 1 : 0);
        // The owner's transition is latched at its target.
        EXPECT_EQ(rig.owner[610], 1);
        // Init had set this byte to 1; leaving clears it as it sets the one after it.
        EXPECT_EQ(rig.owner[609], 0);

        // While the leave animation plays the screen stays.
        rig.script_ready(rig.animation(), {0, 0});
        EXPECT_EQ(rig.control(), 0u);
        EXPECT_EQ(rig.control(), 0u);
        EXPECT_EQ(rig.owner[4], 0x77);
        // Then it answers on every frame until suspended.
        for (int i = 0; i < 3; ++i) {
            rig.script_ready(rig.animation(), {1});
            EXPECT_EQ(rig.control(), c.out);
        }
        EXPECT_EQ(rig.owner_word(4), c.out == 1 ? 0u : 0x77u);
        ASSERT_TRUE(rig.suspend());
        EXPECT_EQ(rig.state.object[to::kLeaving], 0);
        EXPECT_EQ(rig.word(to::kAnimation + ui_resource::kHandle), kNone);
        EXPECT_EQ(rig.word(to::kCarousel + carousel::kResource + ui_resource::kHandle), kNone);
    }
}

TEST(TransmissionSelect, TheEndsOfTheRowMoveNothingSilently) {
    Rig rig;
    rig.start();
    rig.clear_log();
    EXPECT_EQ(rig.frame(buttons(fx::kLeft)), 0u);
    EXPECT_EQ(rig.word(to::kItem), 0u);
    // An empty frame between presses keeps the next one from depending on how a held button is
    // treated.
    EXPECT_EQ(rig.frame(buttons(0)), 0u);
    EXPECT_EQ(rig.frame(buttons(fx::kRight)), 0u);
    EXPECT_EQ(rig.word(to::kItem), 1u);
    // The step from item 0 to item 1 plays the move sound, so the log is emptied before the press
    // that must stay silent.
    rig.clear_log();
    EXPECT_EQ(rig.frame(buttons(0)), 0u);
    EXPECT_EQ(rig.frame(buttons(fx::kRight)), 0u);
    EXPECT_EQ(rig.word(to::kItem), 1u);
    EXPECT_TRUE(rig.sounds().empty());
    EXPECT_EQ(rig.state.fault, 0u);
}

TEST(TransmissionSelect, FirstFaultStaysAndLaterOnesAreStillReported) {
    Rig rig;
    ASSERT_TRUE(rig.construct());
    rig.refuse(ui_routine::kCommit, rig.animation());
    EXPECT_FALSE(rig.init());
    EXPECT_EQ(rig.state.fault, ui_routine::kCommit);

    // Control still runs after the failed init and reaches its own refusal. The services report
    // this call's fault, while the state keeps the one from init.
    rig.refuse(ui_routine::kTick, rig.animation());
    u32 out = 99;
    EXPECT_FALSE(rig.control(out));
    EXPECT_EQ(rig.services.fault_out, ui_routine::kTick);
    EXPECT_EQ(rig.state.fault, ui_routine::kCommit);

    // Only construct clears it.
    ASSERT_TRUE(rig.construct());
    EXPECT_EQ(rig.state.fault, 0u);
}

TEST(TransmissionSelect, FailuresCarryTheirAddresses) {
    struct Case {
        const char* name;
        // Runs after start(), so that init succeeds and the refusal meets the control frame.
        void (*arrange)(Rig&);
        u32 fault;
    };
    // In the second case the tick call answers true but carries an error address; control must
    // fail all the same and report that address, not the routine's.
    const Case cases[] = {
        {"ready refused", [](Rig& r) { r.refuse(ui_routine::kReady, r.animation()); }, ui_routine::kReady},
        {"true answer with an error",
         [](Rig& r) { r.refuse({Hook::kCall, ui_routine::kTick, r.animation(), true, 0x4656B0, 0}); }, 0x4656B0},
        {"move sound refused",
         [](Rig& r) {
             // A sound is requested when the item moves, so this case presses Right from item 0,
             // where a step is possible.
             r.sound_accepted = false;
             r.queue(buttons(fx::kRight));
         },
         ui_routine::kSound},
        {"feedback refused",
         [](Rig& r) {
             r.feedback_accepted = false;
             r.queue(buttons(fx::kRight));
         },
         0x48F5F0},
        {"leave reset refused",
         [](Rig& r) {
             // Back makes the screen leave, and that is the path on which control resets the
             // animation.
             r.refuse(ui_routine::kReset, r.animation());
             r.queue(buttons(fx::kBack));
         },
         ui_routine::kReset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.start();
        // Ready is scripted first so that the frame gets as far as reading input; the first case
        // then overrides it with a refusal.
        rig.script_ready(rig.animation(), {1});
        c.arrange(rig);
        u32 out = 99;
        EXPECT_FALSE(rig.control(out));
        EXPECT_EQ(rig.state.fault, c.fault);
        EXPECT_EQ(rig.services.fault_out, c.fault);
    }
}

}  // namespace

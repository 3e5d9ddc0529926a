// The car select, transmission, music and showroom entries: each entry's
// slot table over recording screen routines (answers, the refusal it keeps,
// what runs while a refusal is kept, what a construct clears), a screen
// that throws, the showroom's attachment and UI source, and the call tables
// of the menu, showroom and preview calls.
#include "frontend/frontend_screen_entries.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "frontend/font_pack.h"
#include "frontend/frontend_license_owners.h"
#include "frontend/frontend_screen_entry_routines.h"
#include "frontend/frontend_text.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

// What the recording routines did and are told to do.
struct Script {
    // Names in the order the routines ran. A name goes in before a routine throws or refuses, so a
    // failed call still shows here; take() drains the list between checks.
    std::vector<std::string> calls;
    // Matched against the routine's name by step() and construct_named(). Left empty it matches
    // nothing, because the recorded names all have letters in them.
    std::string fail;       // the routine that refuses
    u32 fault = 0;          // the refusal it reports (0: none)
    std::string raise;      // the routine that throws a standard error
    // What fake_control hands back through its out word. 7 differs from both 0 and 1, so a control
    // answer cannot be mistaken for a plain success or refusal.
    u32 control_out = 7;
};
// The routine tables hold plain function pointers with no user argument, so the fakes reach their
// instructions through this one shared object. SetUp() resets it, otherwise one test's failures
// would carry into the next.
Script& script() {
    static Script s;
    return s;
}

// The vehicle menu services keep their refusal in a field of another name, hence this overload; as
// a non-template it wins over the general one for that type. Both must stay above step(), since
// its call to report() finds functions of this unnamed namespace by ordinary lookup at the point
// where the template is defined.
void report(FrontendVehicleMenuServices& s, u32 v) { s.missing = v; }
template <class Services>
void report(Services& s, u32 v) {
    s.fault_out = v;
}

// The shared body of the slot fakes. It records first, then throws, then refuses, so with both
// raise and fail set to the same name the throw wins. A refusal with fault left at 0 returns false
// with no reason given, which is how the tests reach the default refusal.
template <class Services>
bool step(const char* name, Services& services) {
    Script& s = script();
    s.calls.push_back(name);
    if (s.raise == name) throw std::out_of_range("view out of range");
    if (s.fail == name) {
        report(services, s.fault);
        return false;
    }
    return true;
}

// The fakes are templates over the state and services types so that each screen's table gets
// functions of exactly its own pointer types, while all of them log the same names.
template <class State, class Services>
bool fake_init(State&, Services& s) {
    return step("init", s);
}
template <class State, class Services>
bool fake_control(State&, Services& s, u32& out) {
    // Written before step() decides, so a refusing control still leaves 7 in out. That lets the
    // refusal test prove that the entry answers 0 instead of passing the word on.
    out = script().control_out;
    return step("control", s);
}
template <class State, class Services>
bool fake_display(State&, Services& s) {
    return step("display", s);
}
template <class State, class Services>
bool fake_suspend(State&, Services& s) {
    return step("suspend", s);
}
template <class State, class Services>
bool fake_destroy(State&, Services& s) {
    return step("destroy", s);
}

// Constructors do not share a services type, so they cannot go through step(). This copy of its
// logic reports no refusal word, and it throws a runtime_error where step() throws an
// out_of_range, so two kinds of standard error get covered.
bool construct_named() {
    Script& s = script();
    s.calls.push_back("construct");
    if (s.raise == "construct") throw std::runtime_error("construct");
    return s.fail != "construct";
}
bool fake_car_construct(FrontendCarSelect&, FrontendVehicleMenuServices&) { return construct_named(); }
// The state's constructed flag follows the outcome, for the music and showroom fakes below as
// well. The showroom tests depend on it: after a refused construct the flag is false and later
// slots run nothing.
bool fake_transmission_construct(FrontendTransmission& t, u32&) { return (t.constructed = construct_named()); }
bool fake_music_construct(FrontendMusic& m, u32&) { return (m.constructed = construct_named()); }
bool fake_showroom_construct(FrontendShowroom& s, FrontendSprites*, u32&) {
    return (s.constructed = construct_named());
}

// Fills a screen's table. Passing false leaves display or destroy null, which matches screens that
// run nothing on slot 12 or run suspend on slot 0; the other three routines are set for every
// screen.
template <class State, class Services>
ScreenSlotRoutines<State, Services> fakes(bool display, bool destroy) {
    ScreenSlotRoutines<State, Services> r;
    r.init = fake_init<State, Services>;
    r.control = fake_control<State, Services>;
    r.display = display ? fake_display<State, Services> : nullptr;
    r.suspend = fake_suspend<State, Services>;
    r.destroy = destroy ? fake_destroy<State, Services> : nullptr;
    return r;
}

// One row per screen, so that the same test body can run over all four. The fields hold what
// differs between them.
struct Screen {
    const char* name;
    // The second argument is either a slot (0, 4, 8, 12 or 16) or the screen's constructor word
    // below, which builds the screen through the same function.
    u32 (*entry)(NativeRuntimeContext&, unsigned);
    u32 constructor;
    // Kept as the refusal when a failing slot gives no word of its own: a routine that reports 0,
    // a null routine, an unknown slot or a throw.
    u32 default_refusal;
    // Returns a reference and not a value, so a test can plant a refusal as well as read one.
    u32& (*refusal)(NativeRuntimeContext&);
    // What slots 0 and 12 run ("" for nothing) and slot 12's answer.
    const char* slot0;
    const char* slot12;
    u32 display_answer;
};

// Display answers differ even on success: the car select gives 0 after running its display, the
// showroom gives 1, and the two screens with no display give 1 without running anything. For the
// car select a failed display therefore shows in the refusal word, not in the answer.
const Screen kScreens[] = {
    {"car select", native_car_select_virtual, 0x4C8DE0, 0x4C9290,
     [](NativeRuntimeContext& c) -> u32& { return c.screen_entries.car_select.missing; }, "suspend", "display", 0},
    {"transmission", native_transmission_virtual, 0x4DD410, 0x4DD4A0,
     [](NativeRuntimeContext& c) -> u32& { return c.screen_entries.transmission_refusal; }, "suspend", "", 1},
    {"music", native_music_virtual, 0x4C9A90, 0x4C9C20,
     [](NativeRuntimeContext& c) -> u32& { return c.screen_entries.music_refusal; }, "suspend", "", 1},
    {"showroom", native_showroom_virtual, 0x4D4230, 0x4D5880,
     [](NativeRuntimeContext& c) -> u32& { return c.screen_entries.showroom_refusal; }, "destroy", "display", 1},
};

class ScreenEntries : public testing::Test {
protected:
    // Held by pointer so that a test can swap in a fresh context halfway through. The new one has
    // none of the showroom's pointers until attach_showroom() runs again.
    std::unique_ptr<NativeRuntimeContext> c_ = std::make_unique<NativeRuntimeContext>();
    FrontendFontPack fonts_;
    FrontendTextTable texts_;

    // Also called in the middle of AMissingRoutineRefusesItsSlot, where it puts back routines that
    // were set to null and clears the script. It attaches the context held at that moment, so
    // replacing c_ afterwards calls for another attach_showroom().
    void SetUp() override {
        script() = Script{};
        NativeScreenEntryRoutines& r = native_screen_entry_routines();
        r.car_select_construct = fake_car_construct;
        r.car_select = fakes<FrontendCarSelect, FrontendVehicleMenuServices>(true, false);
        r.transmission_construct = fake_transmission_construct;
        r.transmission = fakes<FrontendTransmission, FrontendTransmissionServices>(false, false);
        r.music_construct = fake_music_construct;
        r.music = fakes<FrontendMusic, FrontendMusicServices>(false, false);
        r.showroom_construct = fake_showroom_construct;
        r.showroom = fakes<FrontendShowroom, FrontendShowroomServices>(true, true);
        attach_showroom();
    }
    // The routine table is shared by the whole process. Without this, later tests in the same
    // program would run the fakes.
    void TearDown() override { native_screen_entry_routines() = native_screen_entry_defaults(); }

    // Sets the four things the showroom entry asks for before it will run a screen. The context
    // keeps raw pointers into this fixture. Calling it again repairs whichever one a test has
    // spoiled.
    void attach_showroom() {
        c_->frontend.font_pack = &fonts_;
        c_->session.text_table = &texts_;
        c_->screen_entries.showroom_attached = 1;
        c_->screen_entries.showroom_source = &c_->frontend.sprites;
    }
    std::vector<std::string> take() {
        std::vector<std::string> calls = std::move(script().calls);
        // A moved-from vector has no guaranteed contents, so it is cleared explicitly; the next
        // check must start from an empty list.
        script().calls.clear();
        return calls;
    }
};

using Calls = std::vector<std::string>;

TEST_F(ScreenEntries, EachSlotRunsItsRoutineAndAnswersAsTheScreenSays) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        const auto run = [&](unsigned slot) { return screen.entry(*c_, slot); };
        EXPECT_EQ(run(screen.constructor), 1u);
        EXPECT_EQ(take(), Calls{"construct"});
        EXPECT_EQ(run(4), 1u);
        EXPECT_EQ(take(), Calls{"init"});
        // Slot 8 passes on the word from the control routine, here the script's 7, where init
        // answers a plain 1.
        EXPECT_EQ(run(8), 7u);
        EXPECT_EQ(take(), Calls{"control"});
        EXPECT_EQ(run(12), screen.display_answer);
        // The empty name needs its own case: Calls{""} would be a list holding one empty string
        // and would not equal the empty list expected when nothing runs.
        EXPECT_EQ(take(), *screen.slot12 != 0 ? Calls{screen.slot12} : Calls{});
        // Suspend answers 0 on success too, so the zero refusal words checked below are what show
        // that nothing failed.
        EXPECT_EQ(run(16), 0u);
        EXPECT_EQ(take(), Calls{"suspend"});
        EXPECT_EQ(run(0), 0u);
        EXPECT_EQ(take(), Calls{screen.slot0});
        EXPECT_EQ(screen.refusal(*c_), 0u);
        EXPECT_EQ(c_->frontend.event.missing, 0u);
    }
    // The car select keeps its control result and counts its slots.
    EXPECT_EQ(c_->screen_entries.car_select.result, 7u);
    // One count per slot at index slot / 4: 0, 4, 8, 12 and 16 land in 0 to 4. Each ran once
    // above, and the construct is not counted.
    const std::array<u32, 5> counted{1, 1, 1, 1, 1};
    EXPECT_EQ(c_->screen_entries.car_select.slot_calls, counted);
}

TEST_F(ScreenEntries, ARefusalIsKeptInitControlAndDisplayStopAndAConstructClearsIt) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        const auto run = [&](unsigned slot) { return screen.entry(*c_, slot); };
        // This word is shared by all four screens. Without the reset, the 0x1234 left by the
        // previous screen would satisfy the check below even if this screen reported nothing.
        c_->frontend.event.missing = 0;
        ASSERT_EQ(run(screen.constructor), 1u);
        take();
        script().fail = "control";
        script().fault = 0x1234;
        // The fake wrote 7 into its out word before refusing; the entry must drop that and answer
        // 0.
        EXPECT_EQ(run(8), 0u);
        EXPECT_EQ(screen.refusal(*c_), 0x1234u);
        EXPECT_EQ(c_->frontend.event.missing, 0x1234u);
        take();

        // Latched: 4, 8 and 12 give 0 without running anything.
        for (unsigned slot : {4u, 8u, 12u}) EXPECT_EQ(run(slot), 0u) << slot;
        EXPECT_EQ(take(), Calls{});
        // 16 and 0 run; a failing suspend keeps the first refusal.
        script().fail = "suspend";
        // A second, different word makes it visible which refusal was kept: 0x1234 has to survive
        // and 0x5678 must not appear.
        script().fault = 0x5678;
        EXPECT_EQ(run(16), 0u);
        EXPECT_EQ(run(0), 0u);
        // Tear-down still runs while a refusal is kept, so a failed screen can release what it
        // holds. For three screens slot 0 is a second failing suspend; for the showroom it is
        // destroy, which succeeds here.
        EXPECT_EQ(take(), (Calls{"suspend", screen.slot0}));
        EXPECT_EQ(screen.refusal(*c_), 0x1234u);
        EXPECT_EQ(c_->frontend.event.missing, 0x1234u);

        // A construct clears it.
        script().fail.clear();
        EXPECT_EQ(run(screen.constructor), 1u);
        EXPECT_EQ(screen.refusal(*c_), 0u);
        EXPECT_EQ(run(4), 1u);
        EXPECT_EQ(take(), (Calls{"construct", "init"}));
    }
}

TEST_F(ScreenEntries, ARefusalWithoutAnAddressAndAnUnknownSlotKeepTheDefaultRefusal) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        ASSERT_EQ(screen.entry(*c_, screen.constructor), 1u);
        script().fail = "init";
        // Zero means the routine gave no reason, so the entry fills in the screen's own default,
        // for instance 0x4C9290 for the car select.
        script().fault = 0;
        EXPECT_EQ(screen.entry(*c_, 4), 0u);
        EXPECT_EQ(screen.refusal(*c_), screen.default_refusal);
        EXPECT_EQ(c_->frontend.event.missing, screen.default_refusal);
        script().fail.clear();

        // Built again to clear the refusal from the first half. Otherwise the check after slot 20
        // would pass on the old value.
        ASSERT_EQ(screen.entry(*c_, screen.constructor), 1u);
        // 20 is one step past the last slot, 16. It is treated as a refused slot and not ignored.
        EXPECT_EQ(screen.entry(*c_, 20), 0u);
        EXPECT_EQ(screen.refusal(*c_), screen.default_refusal);
    }
}

// A screen whose routine for a slot is missing refuses that slot with its
// default refusal, as one that refused; a missing constructor builds
// nothing, and one that refuses answers 0 too.
TEST_F(ScreenEntries, AMissingRoutineRefusesItsSlot) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        // Slot by slot: each screen built afresh, the one routine taken out.
        struct Gap {
            unsigned slot;
            const char* routine;
        };
        // Slot 0 is paired with suspend because three of the screens run suspend there. The rows
        // that do not fit a screen are skipped below.
        const Gap gaps[] = {{4, "init"}, {8, "control"}, {12, "display"}, {16, "suspend"}, {0, "suspend"}};
        for (const Gap& gap : gaps) {
            // The transmission and music have no display to begin with and answer 1 on slot 12, so
            // an absent routine is no refusal for them.
            if (gap.slot == 12 && *screen.slot12 == 0) continue;
            // The showroom runs destroy on slot 0, so taking out its suspend would not touch that
            // slot.
            if (gap.slot == 0 && std::string(screen.slot0) != "suspend") continue;
            SCOPED_TRACE(gap.slot);
            // The order matters: SetUp() restores the routines cut for the previous gap but
            // attaches the old context, so the showroom has to be attached again once the new
            // context exists.
            SetUp();
            c_ = std::make_unique<NativeRuntimeContext>();
            attach_showroom();
            NativeScreenEntryRoutines& r = native_screen_entry_routines();
            const std::string name = gap.routine;
            // A generic lambda, because the four tables are different types. The routine is cut
            // from all of them, though just the current screen is entered.
            const auto cut = [&](auto& routines) {
                if (name == "init") routines.init = nullptr;
                if (name == "control") routines.control = nullptr;
                if (name == "display") routines.display = nullptr;
                if (name == "suspend") routines.suspend = nullptr;
            };
            cut(r.car_select);
            cut(r.transmission);
            cut(r.music);
            cut(r.showroom);
            ASSERT_EQ(screen.entry(*c_, screen.constructor), 1u);
            // Drops the "construct" entry so that the empty list below speaks for the slot alone.
            take();
            EXPECT_EQ(screen.entry(*c_, gap.slot), 0u);
            EXPECT_EQ(take(), Calls{});
            EXPECT_EQ(screen.refusal(*c_), screen.default_refusal);
            EXPECT_EQ(c_->frontend.event.missing, screen.default_refusal);
        }
        // A display that refuses.
        if (*screen.slot12 != 0) {
            SetUp();
            c_ = std::make_unique<NativeRuntimeContext>();
            attach_showroom();
            ASSERT_EQ(screen.entry(*c_, screen.constructor), 1u);
            take();
            script().fail = "display";
            script().fault = 0x2468;
            EXPECT_EQ(screen.entry(*c_, 12), 0u);
            EXPECT_EQ(take(), Calls{"display"});
            EXPECT_EQ(screen.refusal(*c_), 0x2468u);
        }
        // No constructor, then one that refuses: nothing is built either way.
        for (const bool present : {false, true}) {
            // Both rounds answer 0, so the log tells them apart: with the routine absent it stays
            // empty, with a refusing one it holds "construct".
            SetUp();
            c_ = std::make_unique<NativeRuntimeContext>();
            attach_showroom();
            NativeScreenEntryRoutines& r = native_screen_entry_routines();
            if (!present) {
                r.car_select_construct = nullptr;
                r.transmission_construct = nullptr;
                r.music_construct = nullptr;
                r.showroom_construct = nullptr;
            } else {
                script().fail = "construct";
            }
            EXPECT_EQ(screen.entry(*c_, screen.constructor), 0u) << present;
            EXPECT_EQ(take(), present ? Calls{"construct"} : Calls{}) << present;
        }
    }
}

// The car select counts its five slots only: a word between them is an
// unknown slot, refused and not counted.
TEST_F(ScreenEntries, TheCarSelectCountsOnlyItsFiveSlots) {
    ASSERT_EQ(native_car_select_virtual(*c_, 0x4C8DE0), 1u);
    // 6 lies between slots 4 and 8. Dividing by 4 without a check would give index 1 and count it
    // as an init, so the entry has to test for an exact slot before it counts.
    EXPECT_EQ(native_car_select_virtual(*c_, 6), 0u);
    EXPECT_EQ(native_car_select_virtual(*c_, 20), 0u);
    const std::array<u32, 5> none{0, 0, 0, 0, 0};
    EXPECT_EQ(c_->screen_entries.car_select.slot_calls, none);
    ASSERT_EQ(native_car_select_virtual(*c_, 0x4C8DE0), 1u);
    EXPECT_EQ(native_car_select_virtual(*c_, 16), 0u);
    // Slot 16 is index 16 / 4 = 4, the last count. The two unknown words before it left no trace
    // in the others.
    const std::array<u32, 5> suspended{0, 0, 0, 0, 1};
    EXPECT_EQ(c_->screen_entries.car_select.slot_calls, suspended);
}

// A standard error from a screen is a failed slot: the default refusal is
// latched when none is, the frontend's last-refused word gets it, and the
// answer is 0; the error does not reach the dispatcher.
TEST_F(ScreenEntries, AThrowingScreenIsAFailedSlot) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        ASSERT_EQ(screen.entry(*c_, screen.constructor), 1u);
        script().raise = "init";
        // 99 is no expected answer, so the 0 checked below must have been assigned by the call and
        // cannot be a leftover from an error that escaped.
        u32 answer = 99;
        EXPECT_NO_THROW(answer = screen.entry(*c_, 4));
        EXPECT_EQ(answer, 0u);
        EXPECT_EQ(screen.refusal(*c_), screen.default_refusal);
        EXPECT_EQ(c_->frontend.event.missing, screen.default_refusal);

        // Thrown again by a suspend while a refusal is kept: the first stays.
        screen.refusal(*c_) = 0x1234;
        // Suspend is used because it still runs with a refusal kept; init would be stopped before
        // it could throw. The frontend's word held the default until now, so finding 0x1234 there
        // shows that the entry reports the kept refusal and not the newest failure.
        script().raise = "suspend";
        EXPECT_NO_THROW(answer = screen.entry(*c_, 16));
        EXPECT_EQ(answer, 0u);
        EXPECT_EQ(screen.refusal(*c_), 0x1234u);
        EXPECT_EQ(c_->frontend.event.missing, 0x1234u);

        // A throwing construct answers 0.
        script().raise = "construct";
        EXPECT_NO_THROW(answer = screen.entry(*c_, screen.constructor));
        EXPECT_EQ(answer, 0u);
        // Needed before the next screen, whose construct would otherwise throw and end the test at
        // its ASSERT.
        script().raise.clear();
    }
}

TEST_F(ScreenEntries, TheCarSelectsRefusalIsTheCarMissingWordAndTheFirstRefusalStays) {
    NativeCarSelectWords& w = c_->screen_entries.car_select;
    // The car events wrote it first: the car select does not replace it.
    w.missing = 0x48BFE0;
    // The suspend offers 0x4C8D90 while 0x48BFE0 is already in place. Both this word and the
    // frontend's must end up with the earlier value.
    script().fail = "suspend";
    script().fault = 0x4C8D90;
    EXPECT_EQ(native_car_select_virtual(*c_, 16), 0u);
    EXPECT_EQ(w.missing, 0x48BFE0u);
    EXPECT_EQ(c_->frontend.event.missing, 0x48BFE0u);
    // A failed construct reports the routine the car select named, and
    // clears the word all the same.
    script().fail = "construct";
    EXPECT_EQ(native_car_select_virtual(*c_, 0x4C8DE0), 0u);
    EXPECT_EQ(w.missing, 0u);
}

TEST_F(ScreenEntries, AnUnattachedShowroomAnswersOneToDestroyAndSuspendOnly) {
    // Each row removes one requirement from an otherwise complete attachment.
    struct Row {
        const char* name;
        std::function<void(NativeRuntimeContext&)> spoil;
    };
    const Row rows[] = {
        {"not attached", [](NativeRuntimeContext& c) { c.screen_entries.showroom_attached = 0; }},
        {"no font pack", [](NativeRuntimeContext& c) { c.frontend.font_pack = nullptr; }},
        {"no text table", [](NativeRuntimeContext& c) { c.session.text_table = nullptr; }},
    };
    for (const Row& row : rows) {
        // Undoes the previous row's damage, so that a row fails for its own reason and not for one
        // left over.
        attach_showroom();
        row.spoil(*c_);
        // The tear-down slots answer 1 here, unlike the 0 of an attached and built showroom, and
        // still run no routine.
        for (unsigned slot : {0u, 16u}) EXPECT_EQ(native_showroom_virtual(*c_, slot), 1u) << row.name << slot;
        // The constructor word is refused as well, so an unattached showroom cannot be built. None
        // of these answers leaves a refusal in the frontend's word.
        for (unsigned slot : {4u, 8u, 12u, 0x4D4230u}) EXPECT_EQ(native_showroom_virtual(*c_, slot), 0u) << row.name;
        EXPECT_EQ(take(), Calls{}) << row.name;
        EXPECT_EQ(c_->frontend.event.missing, 0u) << row.name;
    }
}

// Here the attachment is complete and the constructed flag is what is missing. Slots answer as for
// an unattached showroom, both before any construct and after one that refused.
TEST_F(ScreenEntries, AShowroomNeverConstructedRunsNothingAndReportsNothing) {
    EXPECT_EQ(native_showroom_virtual(*c_, 16), 1u);
    EXPECT_EQ(native_showroom_virtual(*c_, 0), 1u);
    EXPECT_EQ(native_showroom_virtual(*c_, 8), 0u);
    script().fail = "construct";
    EXPECT_EQ(native_showroom_virtual(*c_, 0x4D4230), 0u);
    EXPECT_EQ(native_showroom_virtual(*c_, 4), 0u);
    // The single entry comes from the refused construct; neither the slots before it nor slot 4
    // after it reached a routine.
    EXPECT_EQ(take(), Calls{"construct"});
    EXPECT_EQ(c_->screen_entries.showroom_refusal, 0u);
    EXPECT_EQ(c_->frontend.event.missing, 0u);
}

TEST_F(ScreenEntries, AShowroomWithoutAUiSourceReportsItsHoleOnceAndAnswersZero) {
    c_->screen_entries.showroom_source = nullptr;
    // Hole counts and the once-only report outlive a test. Without the reset, an earlier hit on
    // the same hole could swallow the line expected here or raise the count above 3.
    velora::driving::service_hole_reset_for_tests();
    testing::internal::CaptureStderr();
    EXPECT_EQ(native_showroom_virtual(*c_, 0x4D4230), 0u);
    EXPECT_EQ(native_showroom_virtual(*c_, 8), 0u);
    // Suspend answers 0 without a source, where the unattached showroom answers 1, so the two
    // cases must stay separate in the entry.
    EXPECT_EQ(native_showroom_virtual(*c_, 16), 0u);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string line = "[service] hole: native_showroom_virtual has no sr.ui";
    const std::size_t at = err.find(line);
    EXPECT_NE(at, std::string::npos) << err;
    // Searching again from one past the first match shows that the line was printed once, while
    // the count below still rises with each of the three calls.
    EXPECT_EQ(err.find(line, at + 1), std::string::npos) << err;
    EXPECT_EQ(velora::driving::service_hole_count("native_showroom_virtual", "sr.ui"), 3u);
    EXPECT_EQ(take(), Calls{});
    // With a source the first call makes the record over it.
    c_->screen_entries.showroom_source = &c_->frontend.sprites;
    EXPECT_EQ(native_showroom_virtual(*c_, 0x4D4230), 1u);
    // An ASSERT, since the next line reads through this pointer.
    ASSERT_NE(c_->frontend.showroom.ui, nullptr);
    EXPECT_EQ(c_->frontend.showroom.ui->sprites, &c_->frontend.sprites);
}

// --- The call tables ------------------------------------------------------------

TEST(ScreenExternalCalls, TheMenuCallsServeTheTransitionAndTheWindow) {
    auto c = std::make_unique<NativeRuntimeContext>();
    auto& t = c->frontend.event.transition;
    // Arguments travel as 32-bit words, so a float is passed by its bit pattern: 0.5f goes in as
    // 0x3F000000. A numeric conversion would turn it into 0.
    const u32 half = std::bit_cast<u32>(0.5f);
    const u32 quarter = std::bit_cast<u32>(0.25f);
    // Filled with 0xFF so that a byte the call clears stands out from one it never touched.
    std::vector<std::uint8_t> window(4784, 0xFF);
    const velora::driving::Bytes view(window.data(), window.size());
    struct Row {
        u32 x86;
        std::vector<u32> args;
        bool answer;
    };
    // The rows run in order on one context. Rows with a wrong argument count follow the accepted
    // ones, so the values checked at the end also show that a declined call stored nothing.
    // 0x401000 is declined here even with three arguments, though the showroom's table serves it.
    const Row rows[] = {
        {0x4C50D0, {}, true},      {0x4C50D0, {1}, false},    {0x4C50F0, {half}, true},
        {0x4C50F0, {half, 1}, false}, {0x4C50F0, {}, false},   {0x4C5100, {quarter}, true},
        {0x4C5100, {}, false},     {0x4C5110, {}, true},      {0x4C5110, {2}, false},
        {0x48CA30, {}, true},      {0x48CA30, {1}, false},    {0x401000, {0, 1, 1}, false},
        {0x12345, {}, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(menu_external(c.get(), row.x86, row.args.data(), row.args.size(), view), row.answer)
            << std::hex << row.x86 << " with " << row.args.size();
    EXPECT_EQ(t.a, 0.5f);
    EXPECT_EQ(t.b, 0.25f);
    // The window was closed.
    EXPECT_EQ(window[0x34], 0);
}

TEST(ScreenExternalCalls, TheWindowSuspendNeedsAWholeWindow) {
    auto c = std::make_unique<NativeRuntimeContext>();
    // One byte short of the 4784 that the previous test accepts. A wrong argument count is
    // answered with false, but a window that is too small throws.
    std::vector<std::uint8_t> window(4783, 0xFF);
    EXPECT_THROW(menu_external(c.get(), 0x48CA30, nullptr, 0, velora::driving::Bytes(window.data(), window.size())),
                 std::out_of_range);
    // The byte that closing would clear is untouched, so the size is checked before anything is
    // written.
    EXPECT_EQ(window[0x34], 0xFF);
    EXPECT_THROW(menu_external(c.get(), 0x48CA30, nullptr, 0, velora::driving::Bytes{}), std::out_of_range);
}

TEST(ScreenExternalCalls, TheStartOwnedCallsAreAskedOfTheStartOwner) {
    auto c = std::make_unique<NativeRuntimeContext>();
    // The car select's choices go to the start owner's words.
    const u32 car = 0x10C, first = 2, second = 5;
    // An empty window is fine for these calls because they do not use it; the suspend call above
    // throws on one.
    EXPECT_TRUE(menu_external(c.get(), 0x48B130, &car, 1, velora::driving::Bytes{}));
    EXPECT_TRUE(menu_external(c.get(), 0x48B150, &first, 1, velora::driving::Bytes{}));
    EXPECT_TRUE(menu_external(c.get(), 0x48B190, &second, 1, velora::driving::Bytes{}));
    EXPECT_EQ(c->scene_world.start_words.selected_car, 0x0C);
    EXPECT_EQ(c->start.owned.options[0], 2);
    EXPECT_EQ(c->start.owned.options[1], 5);
    // Without their one argument they are declined and change nothing.
    for (u32 x86 : {0x48B130u, 0x48B150u, 0x48B190u}) {
        // Two ways of lacking the argument: a count of 1 with no words behind it, and a valid
        // pointer with a count of 0. Both must be caught before the word is read.
        EXPECT_FALSE(menu_external(c.get(), x86, nullptr, 1, velora::driving::Bytes{})) << std::hex << x86;
        EXPECT_FALSE(menu_external(c.get(), x86, &car, 0, velora::driving::Bytes{})) << std::hex << x86;
    }
    EXPECT_EQ(c->scene_world.start_words.selected_car, 0x0C);
    EXPECT_EQ(c->start.owned.options[0], 2);
}

// Stands in for the music player and keeps each request's arguments, so a test can check both how
// many calls arrived and what they carried.
struct MusicLog {
    std::vector<std::vector<u32>> plays;
    std::vector<u32> stops;
    bool answer = true;
};
bool log_play(void* user, u32 a, u32 b, u32 d) {
    auto& log = *static_cast<MusicLog*>(user);
    // Logged before answering, so a request that the hook turns down is still on record.
    log.plays.push_back({a, b, d});
    return log.answer;
}
bool log_stop(void* user, u32 a) {
    auto& log = *static_cast<MusicLog*>(user);
    log.stops.push_back(a);
    return log.answer;
}

TEST(ScreenExternalCalls, TheShowroomCallsServeMusicTheTransitionAndTheLicenceSave) {
    auto c = std::make_unique<NativeRuntimeContext>();
    const u32 three[3] = {0, 42, 1};
    const u32 one[1] = {0};
    // Without music hooks the music calls answer true and still count.
    EXPECT_TRUE(showroom_external(c.get(), 0x401000, three, 3));
    EXPECT_TRUE(showroom_external(c.get(), 0x401030, one, 1));
    EXPECT_EQ(c->screen_entries.music_requests, 1u);
    EXPECT_EQ(c->screen_entries.music_stops, 1u);
    EXPECT_EQ(c->screen_entries.last_music_track, 42u);

    MusicLog log;
    // The first member comes back as the user argument of both hooks, which is how they find this
    // log.
    c->session.music = NativeFrontendMusic{&log, log_play, log_stop};
    log.answer = false;
    // With hooks present, their answer becomes the call's answer; without them the same calls gave
    // true.
    EXPECT_FALSE(showroom_external(c.get(), 0x401000, three, 3));
    EXPECT_FALSE(showroom_external(c.get(), 0x401030, one, 1));
    EXPECT_EQ(log.plays, (std::vector<std::vector<u32>>{{0, 42, 1}}));
    EXPECT_EQ(log.stops, std::vector<u32>{0});
    // Hooks that take the request answer true; a count without its words
    // is declined before the hooks.
    log.answer = true;
    EXPECT_TRUE(showroom_external(c.get(), 0x401000, three, 3));
    EXPECT_TRUE(showroom_external(c.get(), 0x401030, one, 1));
    EXPECT_FALSE(showroom_external(c.get(), 0x401000, nullptr, 3));
    EXPECT_FALSE(showroom_external(c.get(), 0x401030, nullptr, 1));
    EXPECT_FALSE(showroom_external(c.get(), 0x4C50F0, nullptr, 1));
    EXPECT_FALSE(showroom_external(c.get(), 0x4C5100, nullptr, 1));
    // Two of each: one request turned down and one taken. The calls with a null pointer did not
    // get as far as the hooks.
    EXPECT_EQ(log.plays.size(), 2u);
    EXPECT_EQ(log.stops.size(), 2u);

    struct Row {
        u32 x86;
        std::size_t count;
        bool answer;
    };
    // Long enough for the largest count in the rows below. The first word is the bit pattern of
    // 1.0f, which the transition calls read as a float.
    const u32 words[3] = {std::bit_cast<u32>(1.0f), 0, 0};
    // The tables do not stand in for each other: 0x48CA30 with no arguments is served by the
    // menu's table and 0x40EC60 with one by the preview's, yet both are declined here.
    const Row rows[] = {
        {0x401000, 2, false}, {0x401030, 0, false}, {0x42E020, 3, true}, {0x42E020, 2, false},
        {0x416420, 0, true},  {0x416420, 1, false}, {0x4C50D0, 0, true}, {0x4C50F0, 1, true},
        {0x4C5100, 1, true},  {0x4C5110, 0, true},  {0x48CA30, 0, false}, {0x48B130, 0, false},
        {0x40EC60, 1, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(showroom_external(c.get(), row.x86, words, row.count), row.answer)
            << std::hex << row.x86 << " with " << row.count;
    EXPECT_EQ(c->screen_entries.showroom_counted, 2u);
    // The licence save has no owners to ask: true.
    EXPECT_EQ(c->session.license_owners, nullptr);
    // Owners without a save folder cannot save the active licence: false.
    FrontendFontPack fonts;
    FrontendTextTable texts;
    FrontendLicenseOwners owners(*c, fonts, texts);
    c->session.license_owners = &owners;
    EXPECT_FALSE(showroom_external(c.get(), 0x416420, words, 0));
    // The owners object is destroyed before the context, which was declared first, so the pointer
    // is removed while it is still valid.
    c->session.license_owners = nullptr;
}

TEST(ScreenExternalCalls, ThePreviewCallsKeepTheirWordsAndRunTheEventCalls) {
    auto c = std::make_unique<NativeRuntimeContext>();
    struct Row {
        u32 x86;
        std::vector<u32> args;
        bool answer;
    };
    const Row rows[] = {
        {0x40EC60, {5}, true},     {0x40EC60, {}, false},      {0x40EC60, {5, 6}, false},
        {0x44C0A0, {9}, true},     {0x44C0A0, {}, false},      {0x44A1A0, {}, true},
        {0x44A1A0, {1}, false},    {0x44C3D0, {}, true},       {0x4F2210, {1, 2}, false},
        {0x49A650, {}, true},      {0x49A650, {1}, false},     {0x44C0D0, {}, true},
        {0x440110, {7}, false},    {0x4401D0, {}, false},      {0x440330, {7}, false},
        {0x48C170, {}, false},
    };
    // A count with no words behind it is refused, the words kept.
    for (const auto& [x86, count] : {std::pair<u32, std::size_t>{0x40EC60, 1}, {0x44C0A0, 1}, {0x440110, 2}})
        EXPECT_FALSE(preview_call(c.get(), x86, nullptr, count)) << std::hex << x86;
    // Rows without arguments may pass a null data() pointer with a count of 0, and that must be
    // accepted; null is refused just when a count claims words.
    for (const Row& row : rows)
        EXPECT_EQ(preview_call(c.get(), row.x86, row.args.data(), row.args.size()), row.answer)
            << std::hex << row.x86 << " with " << row.args.size();
    // Still 5 after the later rows with no argument and with two, so a declined call does not
    // overwrite the stored word.
    EXPECT_EQ(c->screen_entries.car_select.preview_a, 5u);
    EXPECT_EQ(c->screen_entries.car_select.preview_b, 9u);
    // Six rows answer true. Two of them store a preview word, and the remaining four are taken
    // with nothing more than this count.
    EXPECT_EQ(c->screen_entries.preview_counted, 4u);
}

TEST(ScreenExternalCalls, ThePreviewsEventCallsOpenAndCloseEventSlots) {
    auto c = std::make_unique<NativeRuntimeContext>();
    const u32 open[2] = {6, 3};
    ASSERT_TRUE(preview_call(c.get(), 0x440110, open, 2));
    // Masked with the flag itself, so other bits set in the slot do not disturb the check.
    EXPECT_EQ(c->events.slots[6].flags & velora::driving::kEventOpenPending, velora::driving::kEventOpenPending);
    const u32 close[1] = {6};
    ASSERT_TRUE(preview_call(c.get(), 0x4401D0, close, 1));
    // Slot 6 had not started running, so closing it withdraws the pending open.
    EXPECT_EQ(c->events.slots[6].flags & velora::driving::kEventOpenPending, 0);
    // Set by hand, because the open call only marks a slot as pending and the next call needs one
    // that is already running.
    c->events.slots[7].flags = velora::driving::kEventRunning;
    const u32 serial[2] = {6, 2};
    ASSERT_TRUE(preview_call(c.get(), 0x440330, serial, 2));
    // The words 6 and 2 reach slot 7, which neither of them names. Being a running slot, it is
    // marked for closing and not simply cleared.
    EXPECT_EQ(c->events.slots[7].flags & velora::driving::kEventClosePending, velora::driving::kEventClosePending);
}

TEST(ScreenExternalCalls, AMissingContextIsAnError) {
    // The context is checked before the arguments: with a valid context, this same call with a
    // count of 0 would answer false and not throw.
    EXPECT_THROW(preview_call(nullptr, 0x40EC60, nullptr, 0), std::invalid_argument);
    EXPECT_THROW(showroom_external(nullptr, 0x42E020, nullptr, 0), std::invalid_argument);
}

}  // namespace

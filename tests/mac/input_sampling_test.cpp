// Input sampling over SDL: the pad reading with a virtual game controller
// and synthetic events under the dummy drivers, the keyboard table, the
// host hooks and the host's input service.
#include "app/host_records.h"
#include "app/input_sampling.h"
#include "app/platform_api.h"
#include "app/presenter.h"
#include "app/profile.h"
#include "mac/input_sampling.h"
#include "race/race_end.h"
#include "runtime/native_runtime_context.h"
#include "support/accepting_presenter.h"
#include "tests/mac/audio_sdl_session.h"
#include "tests/support/synthetic_install.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace velora;
namespace pad = velora::ps5::pad;
namespace snap = velora::runtime::snap;

// The expected stick bytes fit two scales that meet at 128 and drop fractions toward it: below
// zero 128 + axis / 256, so -256 gives 127 and -255 still 128; above zero 128 + axis * 127 /
// 32767, so 258 gives 128 (0.99997 dropped) and 259 gives 129. Trigger bytes fit axis * 255 /
// 32767, with negative values held at 0: 16384 gives 127.
TEST(PadAxes, StickAndTriggerBytes) {
    struct Case {
        int axis;
        int stick;
        int trigger;
    };
    const Case cases[] = {
        {-32768, 0, 0},  {-32767, 1, 0},   {-257, 127, 0}, {-256, 127, 0}, {-255, 128, 0},
        {-1, 128, 0},    {0, 128, 0},      {258, 128, 2}, {259, 129, 2},  {16384, 191, 127}, {32767, 255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        EXPECT_EQ(ps5::stick_byte(static_cast<std::int16_t>(c.axis)), c.stick);
        EXPECT_EQ(ps5::trigger_byte(static_cast<std::int16_t>(c.axis)), c.trigger);
    }
}

// The keyboard reading writes into a sample that already exists and returns whether Escape is
// down; Escape sets no button bit. S and W act as whole triggers, so they set both the bit and the
// 255 byte, and a left or right arrow sets its bit and also moves the left stick to its end.
TEST(PadKeyboard, KeysAddToTheSample) {
    struct Case {
        std::vector<SDL_Scancode> keys;
        std::uint32_t buttons;
        int left_x, left_trigger, right_trigger;
        bool escape;
    };
    const Case cases[] = {
        {{}, 0, 0x80, 0, 0, false},
        {{SDL_SCANCODE_SPACE, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_RETURN}, pad::kA | pad::kB | pad::kStart, 0x80, 0,
         0, false},
        {{SDL_SCANCODE_Q, SDL_SCANCODE_E}, pad::kL1 | pad::kR1, 0x80, 0, 0, false},
        {{SDL_SCANCODE_S}, pad::kL2, 0x80, 255, 0, false},
        {{SDL_SCANCODE_W}, pad::kR2, 0x80, 0, 255, false},
        {{SDL_SCANCODE_UP, SDL_SCANCODE_DOWN}, pad::kUp | pad::kDown, 0x80, 0, 0, false},
        {{SDL_SCANCODE_LEFT}, pad::kLeft, 0, 0, 0, false},
        {{SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT}, pad::kLeft | pad::kRight, 255, 0, 0, false},  // Right wins
        {{SDL_SCANCODE_ESCAPE}, 0, 0x80, 0, 0, true},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> keys(SDL_NUM_SCANCODES, 0);
        for (SDL_Scancode k : c.keys) keys[k] = 1;
        ps5::PadSample sample;
        EXPECT_EQ(ps5::read_keyboard(keys.data(), static_cast<int>(keys.size()), sample), c.escape);
        EXPECT_EQ(sample.buttons, c.buttons);
        EXPECT_EQ(sample.left_x, c.left_x);
        EXPECT_EQ(sample.left_trigger, c.left_trigger);
        EXPECT_EQ(sample.right_trigger, c.right_trigger);
    }
    // A short key array is read only as far as it goes: Space lies beyond.
    std::vector<std::uint8_t> few(SDL_SCANCODE_SPACE, 1);
    // Key codes 0 to 43 are all down in this array. Letters, Return, Escape and Backspace lie in
    // that range, while Space (44) and the arrows (79 to 82) do not, so A and the directions must
    // stay clear although the reading reports Escape.
    ps5::PadSample sample;
    EXPECT_TRUE(ps5::read_keyboard(few.data(), static_cast<int>(few.size()), sample));
    EXPECT_EQ(sample.buttons, pad::kB | pad::kStart | pad::kL1 | pad::kR1 | pad::kL2 | pad::kR2);
    // A null array with a count of 0 is a valid call and reads as no key down.
    EXPECT_FALSE(ps5::read_keyboard(nullptr, 0, sample));
}

// Both direction bits reach the mapping here, so the case follows the tie through to the steering:
// the stick byte 255 becomes 255 - 128 = 127, full right, and the two bits do not cancel out.
TEST(PadKeyboard, BothArrowsSteerRight) {
    std::vector<std::uint8_t> keys(SDL_NUM_SCANCODES, 0);
    keys[SDL_SCANCODE_LEFT] = keys[SDL_SCANCODE_RIGHT] = 1;
    ps5::PadSample sample;
    sample.connected = 1;
    ps5::read_keyboard(keys.data(), static_cast<int>(keys.size()), sample);
    ps5::DualSenseInput input;
    const platform::NativeInputState state = input.update(sample, 0);
    EXPECT_EQ(state.steering, 127);
    EXPECT_EQ(sample.left_x, 255);
}

// SDL with the dummy drivers and a virtual game controller plugged in.
struct VirtualPad {
    // Declared first so that it is destroyed last: the destructor below still needs a running SDL
    // to close the controller and detach the device.
    test::SdlSession sdl{SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER};
    int index = -1;
    SDL_Joystick* joystick = nullptr;

    // Kept out of a constructor because the ASSERT macros return from the function they stand in,
    // which must be void. It may be called again after unplug(), which puts index and joystick
    // back to their empty values.
    void plug() {
        ASSERT_TRUE(sdl.ok) << SDL_GetError();
        index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        joystick = SDL_JoystickOpen(index);  // our own handle, to move the virtual controls
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
    }
    // The reading that opens the controller: SDL puts its triggers at rest
    // as it opens it, so the controls are moved only after this one.
    void open_with(ps5::PadState& state) {
        // padUpdate itself finds and opens the controller and leaves the handle in
        // application_game_controller(). With no control moved yet, this reading also gives the
        // button edges of the next one an empty starting point.
        padUpdate(&state);
        ASSERT_NE(runtime::application_game_controller(), nullptr);
        EXPECT_EQ(padGetButtons(&state), 0u);
    }
    // Closes the handle before detaching the device and clears both fields, so a further call does
    // nothing. The controller handle that padUpdate opened is left alone: closing that is the next
    // reading's work, or the destructor's.
    void unplug() {
        if (joystick != nullptr) SDL_JoystickClose(joystick);
        joystick = nullptr;
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        index = -1;
    }
    // A virtual control's new value shows up only when SDL next updates its joysticks. Several
    // calls in a row therefore reach padUpdate as one change.
    void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0); }
    void axis(SDL_GameControllerAxis a, int value) {
        SDL_JoystickSetVirtualAxis(joystick, a, static_cast<Sint16>(value));
    }
    // A trigger as the controller layer reports it (0..32767): the least raw
    // joystick value (-32768..32767) that the layer maps to `value`.
    void trigger(SDL_GameControllerAxis a, int value) {
        // Rounds value * 65535 / 32767 up, then shifts it to the signed range. For 16384 that is
        // 32769 - 32768 = 1, which the layer turns back into 16384, while raw 0 would give 16383.
        // A released trigger is raw -32768, not 0: raw 0 is about half pulled.
        const long long raw = (static_cast<long long>(value) * 65535 + 32766) / 32767 - 32768;
        axis(a, static_cast<int>(raw));
    }
    // The handle lives outside this object, so it is closed and set to null here; otherwise the
    // next case would start with a pointer to a closed controller. This body runs before the sdl
    // member ends SDL.
    ~VirtualPad() {
        SDL_GameController*& open = runtime::application_game_controller();
        if (open != nullptr) SDL_GameControllerClose(open);
        open = nullptr;
        unplug();
    }
};

TEST(PadUpdate, ReadsTheControllerAndFollowsItsPlugging) {
    VirtualPad v;
    v.plug();
    ps5::PadState state;
    padInitializeDefault(&state);
    v.open_with(state);

    v.axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    v.axis(SDL_CONTROLLER_AXIS_LEFTY, 32767);
    v.axis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
    v.trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384);
    v.trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    v.button(SDL_CONTROLLER_BUTTON_A, true);
    v.button(SDL_CONTROLLER_BUTTON_BACK, true);
    v.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    padUpdate(&state);
    ASSERT_NE(runtime::application_game_controller(), nullptr);
    EXPECT_TRUE(padIsConnected(&state));
    EXPECT_EQ(state.sample.left_x, 0);
    EXPECT_EQ(state.sample.left_y, 255);
    EXPECT_EQ(state.sample.right_x, 128);
    EXPECT_EQ(state.sample.left_trigger, 127);  // below the 128 of the trigger bit
    EXPECT_EQ(state.sample.right_trigger, 255);
    EXPECT_EQ(padGetButtons(&state), pad::kA | pad::kBack | pad::kUp | pad::kR2);
    // Down edges compare with the reading before, and open_with() checked that it held no buttons,
    // so everything held now is also newly pressed.
    EXPECT_EQ(padGetButtonsDown(&state), padGetButtons(&state));

    // The mapping still shows the left trigger button: it is above 64.
    ps5::DualSenseInput input;
    const platform::NativeInputState mapped = input.update(state.sample, 0);
    EXPECT_EQ(mapped.pad.buttons[10], 0x80);
    EXPECT_EQ(mapped.pad.buttons[11], 0x80);

    // Edges: A released, B pressed, the rest held.
    v.button(SDL_CONTROLLER_BUTTON_A, false);
    v.button(SDL_CONTROLLER_BUTTON_B, true);
    padUpdate(&state);
    EXPECT_EQ(padGetButtonsDown(&state), pad::kB);
    EXPECT_EQ(padGetButtonsUp(&state), pad::kA);

    // Unplugged: closed at the next reading; the keyboard alone still counts.
    v.unplug();
    // The test's joystick handle is gone, but the one padUpdate opened still exists, so this
    // reading has to notice the loss by itself. The stick must return to its centre byte 0x80 and
    // not keep the last value, 0.
    padUpdate(&state);
    EXPECT_EQ(runtime::application_game_controller(), nullptr);
    EXPECT_TRUE(padIsConnected(&state));
    EXPECT_EQ(padGetButtons(&state), 0u);
    EXPECT_EQ(state.sample.left_x, 0x80);
    // Losing the controller counts as letting go of what the last reading held. A is absent
    // because it was released one reading earlier, and L2 because its byte of 127 never set the
    // bit.
    EXPECT_EQ(padGetButtonsUp(&state), pad::kB | pad::kBack | pad::kUp | pad::kR2);

    // A controller plugged in later takes its place.
    v.plug();
    // Pressed before the reading that opens the new controller, and seen by that same reading. The
    // trigger is moved only after it, since opening would put it back at rest.
    v.button(SDL_CONTROLLER_BUTTON_Y, true);
    padUpdate(&state);
    EXPECT_NE(runtime::application_game_controller(), nullptr);
    EXPECT_EQ(padGetButtons(&state), pad::kY);
    v.trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384);
    padUpdate(&state);
    EXPECT_EQ(state.sample.right_trigger, 127);
    EXPECT_EQ(padGetButtons(&state), pad::kY);

    // 128 is the least byte that sets a trigger's bit, on either side.
    v.trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16448);
    v.trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16448);
    padUpdate(&state);
    EXPECT_EQ(state.sample.left_trigger, 128);
    EXPECT_EQ(state.sample.right_trigger, 128);
    EXPECT_EQ(padGetButtons(&state), pad::kY | pad::kL2 | pad::kR2);
}

TEST(PadUpdate, EveryControllerButtonHasItsBit) {
    VirtualPad v;
    v.plug();
    ps5::PadState state;
    padInitializeDefault(&state);
    v.open_with(state);
    struct Case {
        SDL_GameControllerButton button;
        std::uint32_t bit;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, pad::kA},
        {SDL_CONTROLLER_BUTTON_B, pad::kB},
        {SDL_CONTROLLER_BUTTON_X, pad::kX},
        {SDL_CONTROLLER_BUTTON_Y, pad::kY},
        {SDL_CONTROLLER_BUTTON_START, pad::kStart},
        {SDL_CONTROLLER_BUTTON_BACK, pad::kBack},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, pad::kL1},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, pad::kR1},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, pad::kLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, pad::kRight},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, pad::kUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, pad::kDown},
        // Stick presses and the guide button are not read from the controller.
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0},
        {SDL_CONTROLLER_BUTTON_GUIDE, 0},
    };
    // Each button goes down alone and is read again after its release, so a bit that stuck or
    // belonged to a neighbour would show up in the second check or in the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.button));
        v.button(c.button, true);
        padUpdate(&state);
        EXPECT_EQ(padGetButtons(&state), c.bit);
        v.button(c.button, false);
        padUpdate(&state);
        EXPECT_EQ(padGetButtons(&state), 0u);
    }
    // Sticks: both axes of both sticks, larger y down.
    v.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    v.axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    v.axis(SDL_CONTROLLER_AXIS_RIGHTX, -32768);
    v.axis(SDL_CONTROLLER_AXIS_RIGHTY, 32767);
    padUpdate(&state);
    EXPECT_EQ(state.sample.left_x, 255);
    EXPECT_EQ(state.sample.left_y, 0);
    EXPECT_EQ(state.sample.right_x, 0);
    EXPECT_EQ(state.sample.right_y, 255);
}

TEST(PadUpdate, QuitEventEndsTheApplication) {
    test::SdlSession sdl(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    ASSERT_TRUE(sdl.ok) << SDL_GetError();
    ps5::PadState state;
    padInitializeDefault(&state);

    // Other events are drained and change nothing.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_SPACE;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    padUpdate(&state);
    EXPECT_TRUE(runtime::application_running());
    // Peeking with a null buffer takes nothing out and returns the number of queued events, so 0
    // shows that the key event was consumed although it had no effect.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 0);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    padUpdate(&state);
    EXPECT_FALSE(runtime::application_running());
    EXPECT_TRUE(padIsConnected(&state));  // the reading itself goes on
}

TEST(PadReadHook, SnapshotInSnapshotBits) {
    VirtualPad v;
    v.plug();
    ps5::PadState state;
    padInitializeDefault(&state);
    v.open_with(state);
    v.button(SDL_CONTROLLER_BUTTON_START, true);
    v.button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    v.button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    v.axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    v.axis(SDL_CONTROLLER_AXIS_RIGHTY, -32768);
    // No padUpdate stands between moving the controls and this call: the snapshot takes the
    // reading itself. Each call therefore uses up one set of edges, and calling it twice in a
    // frame would lose the first set's presses.
    runtime::PadSnapshot s = mac_runtime::read_pad_snapshot(state);
    EXPECT_EQ(s.connected, 1);
    EXPECT_EQ(s.held, snap::kPlus | snap::kL | snap::kRight);
    EXPECT_EQ(s.pressed, s.held);
    EXPECT_EQ(s.released, 0u);
    // The snapshot widens the stick bytes again, so full right is 255 * 256 - 32768 = 32512 and
    // not 32767, and the centre byte 128 gives exactly 0. The vertical axis is also negated so
    // that up is positive: byte 0 becomes 32768, one more than a signed 16-bit field could hold.
    EXPECT_EQ(s.left_x, 255 * 256 - 32768);
    EXPECT_EQ(s.left_y, 0);
    EXPECT_EQ(s.right_x, 0);
    EXPECT_EQ(s.right_y, 32768);
    v.button(SDL_CONTROLLER_BUTTON_START, false);
    s = mac_runtime::read_pad_snapshot(state);
    EXPECT_EQ(s.pressed, 0u);
    EXPECT_EQ(s.released, snap::kPlus);
}

// A host wired as main wires it, over a virtual controller.
struct WiredHost {
    // The controller comes first so that it outlives the host and the pad state, adapter and
    // console flag that are handed to the hooks.
    VirtualPad v;
    ps5::PadState pad;
    ps5::RuntimeAdapter adapter;
    runtime::GameHost host;
    // Choose this before wire(), which passes it to the hooks.
    bool console = false;
    std::unique_ptr<platform::NativeRuntimeContext> context = std::make_unique<platform::NativeRuntimeContext>();

    // The opening reading comes before the hooks are installed, so the first poll meets a
    // controller that is already open and at rest, and that reading does not count in
    // host.input_polls.
    void wire() {
        v.plug();
        padInitializeDefault(&pad);
        v.open_with(pad);
        mac_runtime::install_input_hooks(host, pad, adapter, console);
        host.context = context.get();
    }
    // One call stands for one frame: it runs the installed hooks, takes a new pad reading and uses
    // up its edges.
    platform::NativeInputState poll() {
        platform::NativeInputState state;
        runtime::input_sample(&host, state);
        return state;
    }
};

TEST(InputSample, ExitChordActsOnTheFrameItCompletes) {
    WiredHost w;
    w.wire();
    struct Step {
        std::vector<SDL_GameControllerButton> down;
        bool exit;
    };
    const Step steps[] = {
        {{SDL_CONTROLLER_BUTTON_LEFTSHOULDER}, false},
        {{SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_START}, false},
        {{SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
         true},
        {{SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
         false},
    };
    int frame = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(frame++);
        // All three buttons are released and the wanted ones pressed again with no reading in
        // between, so a button that stays in the chord is seen as held throughout and not as a new
        // press.
        for (auto b : {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_START,
                       SDL_CONTROLLER_BUTTON_RIGHTSHOULDER})
            w.v.button(b, false);
        for (auto b : s.down) w.v.button(b, true);
        const platform::NativeInputState state = w.poll();
        // The request follows the chord's completion, not its being held: the third step asks to
        // exit, and the fourth, with the same three buttons down, does not.
        EXPECT_EQ(state.exit_request, s.exit ? 1 : 0);
        EXPECT_EQ(w.host.last_input.exit_request, state.exit_request);
        if (s.exit) {
            EXPECT_FALSE(w.adapter.running);  // the main-loop poll stops as well
        }
    }
    EXPECT_EQ(w.host.input_polls, 4u);
    // seen_input gathers the held bits of all polls so far, in snapshot bits, where Start is
    // kPlus.
    EXPECT_EQ(w.host.seen_input, snap::kL | snap::kPlus | snap::kR);
}

TEST(InputSample, ModeSixteenKeepsAForTheAccelerator) {
    WiredHost w;
    w.wire();
    struct Case {
        unsigned mode;
        SDL_GameControllerButton button;
        bool menu_r;
    };
    const Case cases[] = {
        {16, SDL_CONTROLLER_BUTTON_A, false},
        {16, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true},
        {32, SDL_CONTROLLER_BUTTON_A, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        w.context->mode.current = c.mode;
        w.v.button(SDL_CONTROLLER_BUTTON_A, false);
        w.v.button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
        // A poll with both buttons up ends the hold left by the case before. Without it the second
        // case would go straight from A to the shoulder.
        w.poll();
        w.v.button(c.button, true);
        const platform::NativeInputState state = w.poll();
        EXPECT_EQ((state.menu_held & platform::menu::kHeldR) != 0, c.menu_r);
        EXPECT_EQ(runtime::crash_breadcrumbs().mode.load(), c.mode);
    }
}

// Each poll opens a profiled frame: counted in a race and in the race-end
// modes, not elsewhere; without a context the profile is left alone.
TEST(InputSample, PollsOpenProfiledFramesInRaces) {
    runtime::GameHost host;
    auto context = std::make_unique<platform::NativeRuntimeContext>();
    host.context = context.get();
    runtime::FrameProfile& profile = runtime::frame_profile();
    // The profile is shared by the whole process, so an earlier case's poll may have left a frame
    // open in it.
    profile.clear();
    const unsigned modes[] = {16, 18, 24, 32, 13};
    bool some_counted = false, some_not = false;
    for (unsigned mode : modes) {
        SCOPED_TRACE(mode);
        context->mode.current = mode;
        platform::NativeInputState state;
        runtime::input_sample(&host, state);
        // The expectation uses the program's own race-end test, so it would still agree if that
        // test gave one answer for everything. The two flags guard against this: the list must
        // hold at least one mode that counts and one that does not.
        const bool counted = mode == 16 || platform::native_race_end_mode_active(mode);
        (counted ? some_counted : some_not) = true;
        EXPECT_EQ(profile.active, counted);
        EXPECT_EQ(runtime::crash_breadcrumbs().mode.load(), mode);
    }
    EXPECT_TRUE(some_counted && some_not);

    context->mode.current = 16;
    platform::NativeInputState state;
    runtime::input_sample(&host, state);
    ASSERT_TRUE(profile.active);
    const std::uint64_t frames = profile.frames;
    // This host has no context and so no mode to report. The open frame, the frame count and the
    // breadcrumb's mode 16 must all stay as the poll before left them.
    runtime::GameHost bare;
    runtime::input_sample(&bare, state);
    EXPECT_TRUE(profile.active);
    EXPECT_EQ(profile.frames, frames);
    EXPECT_EQ(runtime::crash_breadcrumbs().mode.load(), 16u);
    profile.clear();
}

TEST(InputSample, FailureOrTheEndOfTheApplicationAsksToExit) {
    WiredHost w;
    w.wire();
    EXPECT_EQ(w.poll().exit_request, 0);
    EXPECT_TRUE(w.adapter.running);
    w.host.host_failure = true;
    EXPECT_EQ(w.poll().exit_request, 1);
    EXPECT_FALSE(w.adapter.running);

    // Both earlier causes are undone by hand, so the exit request and the stopped adapter checked
    // below can come only from the quit event.
    w.host.host_failure = false;
    w.adapter.running = true;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_EQ(w.poll().exit_request, 1);  // the same poll that saw the window close
    EXPECT_FALSE(w.adapter.running);
}

TEST(InputSample, LiveAnaloguesUnderReplayedButtons) {
    WiredHost w;
    w.wire();
    // A pad read hook that stands for a replayed snapshot: buttons come from
    // it, the sticks and triggers from the live pad.
    auto live = w.host.pad_read;
    // The original hook was copied first and is called from inside the new one. That call still
    // updates the live pad, which is where the sticks and triggers come from; only held and
    // pressed are replaced.
    w.host.pad_read = [&] {
        runtime::PadSnapshot s = live();
        s.held = snap::kB;
        s.pressed = snap::kB;
        return s;
    };
    w.v.button(SDL_CONTROLLER_BUTTON_A, true);
    w.v.trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    w.v.axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    const platform::NativeInputState state = w.poll();
    // Held A and the R2 bit of the pulled trigger both give way to the replayed B. Full brake and
    // cancel come from that B, while confirm stays 0 because the live A was dropped.
    EXPECT_EQ(state.held, pad::kB);  // the live trigger bit is one of the replaced low 16 bits
    EXPECT_EQ(state.brake, 255);
    EXPECT_EQ(state.accelerator, 255);  // the live right trigger
    EXPECT_EQ(state.steering, -128);
    EXPECT_EQ(state.cancel, 1);
    EXPECT_EQ(state.confirm, 0);
}

TEST(InputSample, DefaultMappingWithoutHooks) {
    runtime::GameHost host;
    host.pad_present = true;
    runtime::PadSnapshot given;
    given.connected = 1;
    given.held = snap::kA | snap::kRight;
    given.pressed = snap::kA;
    host.pad_read = [&] { return given; };
    std::uint64_t overlay_held = 0, overlay_pressed = 0;
    host.perf_overlay = [&](std::uint64_t h, std::uint64_t p) {
        overlay_held = h;
        overlay_pressed = p;
    };
    platform::NativeInputState state;
    runtime::input_sample(&host, state);
    // With no stick moved, the direction bit alone steers fully right. A serves twice, as full
    // accelerator and as confirm.
    EXPECT_EQ(state.steering, 127);
    EXPECT_EQ(state.accelerator, 255);
    EXPECT_EQ(state.confirm, 1);
    EXPECT_EQ(state.pad_present, 1);
    EXPECT_EQ(overlay_held, given.held);
    EXPECT_EQ(overlay_pressed, given.pressed);
    EXPECT_EQ(host.input_polls, 1u);

    // Without a pad read hook: an all-zero snapshot.
    runtime::GameHost bare;
    // The state still holds the first host's values, so these zeros also show that a poll
    // overwrites what it is given.
    runtime::input_sample(&bare, state);
    EXPECT_EQ(state.connected, 0);
    EXPECT_EQ(state.held, 0u);
    EXPECT_EQ(state.steering, 0);
    EXPECT_EQ(bare.input_polls, 1u);
}

TEST(InputSample, AutoplayScriptPressesAndEndsTheRun) {
    test_support::TempDir home;
    {
        std::FILE* f = std::fopen((home.path() + "/autoplay.txt").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("script=1:A\nframes=3\n", f);
        std::fclose(f);
    }
    // The script must be on disk and the home folder set before the first poll, because that is
    // when the script is read.
    runtime::fix_home(home.path());
    runtime::GameHost host;
    // A connected pad with nothing pressed, so each press seen below comes from the script.
    host.pad_read = [] {
        runtime::PadSnapshot s;
        s.connected = 1;
        return s;
    };
    // One poll more than frames=3. Frames count from 1, so states[2] is frame 3, and the extra
    // state shows the exit request lasting a single frame.
    std::vector<platform::NativeInputState> states(4);
    for (auto& s : states) runtime::input_sample(&host, s);
    EXPECT_EQ(states[0].confirm, 1);  // A on frame 1
    EXPECT_EQ(states[1].confirm, 0);
    EXPECT_EQ(states[2].exit_request, 1);  // the chord goes down on frame 3
    EXPECT_EQ(states[3].exit_request, 0);  // and is only held after
}

// Counts the two diagnostic calls the script makes; everything else succeeds.
struct CountingPresenter : test_support::AcceptingPresenter {
    int cycles = 0, disables = 0;
    bool frontend_animation_complete() const override { return true; }
    void cycle_pc_diagnostic() override { ++cycles; }
    void disable_pc_specialised_shaders() override { ++disables; }
};

TEST(InputSample, AutoplayDiagnosticsReachThePresenter) {
    test_support::TempDir home;
    {
        std::FILE* f = std::fopen((home.path() + "/autoplay.txt").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // diag=2:3 asks for three diagnostic cycles on frame 2; nospec=1 has no frame number and
        // acts as soon as the script is read.
        std::fputs("nospec=1\ndiag=2:3\n", f);
        std::fclose(f);
    }
    runtime::fix_home(home.path());
    runtime::GameHost host;
    CountingPresenter presenter;
    host.presenter = &presenter;
    platform::NativeInputState state;
    for (int frame = 1; frame <= 3; ++frame) {
        runtime::input_sample(&host, state);
        EXPECT_EQ(presenter.disables, 1);                // when the script is read, once
        EXPECT_EQ(presenter.cycles, frame >= 2 ? 3 : 0);  // three cycles on frame 2 only
    }
}

TEST(ConsoleDisplay, DrawsOnChangesAndEvery256thPoll) {
    platform::NativeInputState state;
    state.connected = 1;
    state.steering = -12;
    state.accelerator = 255;
    state.brake = 3;
    state.shift_down = 1;
    struct Case {
        bool enabled;
        std::uint32_t polls;
        std::uint64_t pressed, released;
        bool draws;
    };
    // The first case has two reasons to draw, poll 1 and a press, and still prints nothing because
    // the display is off. Poll 257 draws with no edge, since 257 = 256 + 1 falls where poll 1
    // does, and poll 2 draws only with a press or a release.
    const Case cases[] = {
        {false, 1, snap::kA, 0, false}, {true, 2, 0, 0, false},       {true, 257, 0, 0, true},
        {true, 2, snap::kA, 0, true},   {true, 2, 0, snap::kA, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.polls);
        testing::internal::CaptureStdout();
        mac_runtime::console_input_display(c.enabled, c.polls, state, snap::kPlus | snap::kL, c.pressed, c.released);
        const std::string out = testing::internal::GetCapturedStdout();
        if (!c.draws) {
            EXPECT_TRUE(out.empty());
            continue;
        }
        char expected[512];
        // The escape sequence puts the cursor at row 6, column 1, so each drawing covers the last
        // one, and the trailing spaces wipe what a longer line left behind. The held bits go in as
        // snapshot bits (kPlus, kL) but are printed as pad bits (kStart, kL1).
        std::snprintf(expected, sizeof expected,
                      "\33[6;1Hinput samples=%u connected=1                         \n"
                      "steer= -12 accel=255 brake=  3 shift=D/-             \n"
                      "held=%016llx  (L1+R1+Options exits)                          \n",
                      c.polls, static_cast<unsigned long long>(pad::kStart | pad::kL1));
        EXPECT_EQ(out, expected);
    }
}

// Through the host's input service: the display follows the edges of the
// snapshot (replayed or live), not those the controller mapping keeps.
TEST(ConsoleDisplay, HostPollsDrawOnTheSnapshotsEdges) {
    WiredHost w;
    w.console = true;
    w.wire();
    runtime::PadSnapshot given;
    auto live = w.host.pad_read;
    // given is captured by reference, so each step's values reach the hook without installing it
    // again. The live pad has no button down throughout, so any edge drawn comes from the replaced
    // fields.
    w.host.pad_read = [&] {
        runtime::PadSnapshot s = live();
        s.held = given.held;
        s.pressed = given.pressed;
        s.released = given.released;
        return s;
    };
    struct Step {
        std::uint64_t held, pressed, released;
        bool draws;
    };
    const Step steps[] = {
        {0, 0, 0, true},                // the first poll always draws
        {0, 0, 0, false},               // nothing changed
        {0, 0, snap::kA, true},         // a replayed release the live pad never saw
        {snap::kB, snap::kB, 0, true},  // a replayed press
        {snap::kB, 0, 0, false},        // only held
    };
    int poll = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(++poll);
        given.held = s.held;
        given.pressed = s.pressed;
        given.released = s.released;
        testing::internal::CaptureStdout();
        w.poll();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(!out.empty(), s.draws) << out;
    }
}

TEST(RuntimeInput, SamplerReadsThroughTheAdapter) {
    ps5::RuntimeAdapter adapter;
    platform::NativeInputServices service = ps5::make_runtime_input(adapter);
    // The service points at the adapter and does not own it, so the adapter must outlive the
    // service. Callbacks set on it later take effect at the next sample.
    EXPECT_EQ(service.user, &adapter);
    EXPECT_EQ(service.samples, 0u);
    ASSERT_NE(service.sample, nullptr);

    // Without a read function: a neutral sample, not connected.
    platform::NativeInputState state;
    // A value the neutral sample must overwrite; starting from 0 would prove nothing.
    state.steering = 99;
    service.sample(service.user, state);
    EXPECT_EQ(state.connected, 0);
    EXPECT_EQ(state.steering, 0);
    EXPECT_TRUE(adapter.running);

    // Both callbacks below capture nothing and reach this data through adapter.user, so read and
    // mode share one object.
    struct Feed {
        std::uint32_t buttons;
        unsigned mode;
    } feed{pad::kExitChord, 16};
    adapter.user = &feed;
    adapter.read = [](void* user, ps5::PadSample& s) {
        s.connected = 1;
        s.buttons = static_cast<Feed*>(user)->buttons;
        return true;
    };
    adapter.mode = [](void* user) { return static_cast<Feed*>(user)->mode; };
    service.sample(service.user, state);
    EXPECT_EQ(state.exit_request, 1);
    EXPECT_FALSE(adapter.running);
    EXPECT_EQ(state.menu_pressed & platform::menu::kPressL, 0u);  // shoulders are gears in mode 16

    // The sampler and the main loop meet only in the adapter: the exit chord cleared
    // adapter.running above, and that is what ends the loop here.
    const platform::NativeRuntimePlatform platform = ps5::make_runtime_platform(adapter);
    EXPECT_FALSE(platform.main_loop(platform.user));
}

}  // namespace

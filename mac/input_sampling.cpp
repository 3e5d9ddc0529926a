/*
 * Polls SDL's controller and keyboard into one pad sample and carries it through the host's hooks
 * to the game's input state. A poll starts from an empty sample, lays the keyboard over the
 * controller, and then updates the button edges. The snapshot hook runs that poll; the game hook
 * later puts the host's held buttons back into the same PadState and feeds it to the adapter, so
 * it relies on the poll having come first. Escape and a closed window both end in a quit request.
 */
#include "mac/input_sampling.h"

#include "app/platform_api.h"
#include "runtime/native_runtime_context.h"

#include <cstdio>

namespace velora::ps5 {

namespace {

// L2 and R2 have no entry because SDL reports triggers as axes; padUpdate derives their bits from
// the trigger values.
struct ControllerButton {
    SDL_GameControllerButton button;
    std::uint32_t bit;
};
constexpr ControllerButton kControllerButtons[] = {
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
};

// Some keys act twice: the left and right arrows also move the stick, and W and S also pull the
// triggers, in read_keyboard.
struct KeyBit {
    SDL_Scancode key;
    std::uint32_t bit;
};
constexpr KeyBit kKeyBits[] = {
    {SDL_SCANCODE_SPACE, pad::kA},     {SDL_SCANCODE_BACKSPACE, pad::kB}, {SDL_SCANCODE_RETURN, pad::kStart},
    {SDL_SCANCODE_Q, pad::kL1},        {SDL_SCANCODE_E, pad::kR1},        {SDL_SCANCODE_S, pad::kL2},
    {SDL_SCANCODE_W, pad::kR2},        {SDL_SCANCODE_LEFT, pad::kLeft},   {SDL_SCANCODE_RIGHT, pad::kRight},
    {SDL_SCANCODE_UP, pad::kUp},       {SDL_SCANCODE_DOWN, pad::kDown},
};

// The count is SDL's own array length; a scancode past it reads as not pressed.
bool key_down(const std::uint8_t* keys, int count, SDL_Scancode key) {
    return keys != nullptr && key >= 0 && key < count && keys[key] != 0;
}

// `user` is the adapter that make_runtime_input stored, so the adapter must outlive the services
// built from it.
void runtime_input_sample(void* user, platform::NativeInputState& state) {
    state = runtime_adapter_sample(*static_cast<RuntimeAdapter*>(user));
}

}  // namespace

// Centres at 128: -32768 gives 0, 0 gives 128 and 32767 gives 255.
std::uint8_t stick_byte(std::int16_t axis) {
    const int v = axis;
    // Integer division truncates towards zero: the ceiling for negative values.
    if (v < 0) return static_cast<std::uint8_t>(128 + v / 256);
    return static_cast<std::uint8_t>(128 + v * 127 / 32767);
}

// Negative values count as released. The first axis value to reach 128, where padUpdate sets the
// trigger's button bit, is 16448.
std::uint8_t trigger_byte(std::int16_t axis) {
    const int v = axis;
    return v < 0 ? 0 : static_cast<std::uint8_t>(v * 255 / 32767);
}

// Overwrites the axes but adds to the buttons, so it has to run before read_keyboard, whose stick
// and trigger values would otherwise be lost. Without a controller the sample stays as it was.
void read_controller(SDL_GameController* controller, PadSample& sample) {
    if (controller == nullptr) return;
    sample.left_x = stick_byte(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX));
    sample.left_y = stick_byte(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    sample.right_x = stick_byte(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX));
    sample.right_y = stick_byte(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
    sample.left_trigger = trigger_byte(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    sample.right_trigger = trigger_byte(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    for (const ControllerButton& b : kControllerButtons) {
        if (SDL_GameControllerGetButton(controller, b.button)) sample.buttons |= b.bit;
    }
}

// Changes an axis only while its key is down, leaving the controller's value otherwise. Answers
// whether Escape is held; the caller decides what that means.
bool read_keyboard(const std::uint8_t* keys, int count, PadSample& sample) {
    for (const KeyBit& k : kKeyBits) {
        if (key_down(keys, count, k.key)) sample.buttons |= k.bit;
    }
    if (key_down(keys, count, SDL_SCANCODE_LEFT)) sample.left_x = 0;
    // Tested after the left arrow, so with both held the right one wins and the stick reads 255.
    if (key_down(keys, count, SDL_SCANCODE_RIGHT)) sample.left_x = 255;
    if (key_down(keys, count, SDL_SCANCODE_W)) sample.right_trigger = 255;
    if (key_down(keys, count, SDL_SCANCODE_S)) sample.left_trigger = 255;
    return key_down(keys, count, SDL_SCANCODE_ESCAPE);
}

platform::NativeInputServices make_runtime_input(RuntimeAdapter& adapter) {
    return platform::NativeInputServices{&adapter, &runtime_input_sample, 0};
}

}  // namespace velora::ps5

void padUpdate(velora::ps5::PadState* pad) {
    using namespace velora;
    SDL_Event event;
    // Polling also makes SDL refresh the keyboard and controller state read below. Events other
    // than quit are taken off the queue and dropped.
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) runtime::application_request_quit();
    }

    ps5::PadSample& sample = pad->sample;
    // Both readers only add button bits, so without a fresh sample a released button would stay
    // down.
    sample = ps5::PadSample{};
    sample.connected = 1;  // the keyboard always counts

    // A reference to the runtime's own pointer, so that opening or closing a controller here lasts
    // beyond this call.
    SDL_GameController*& controller = runtime::application_game_controller();
    // A detached controller is closed and cleared first, which lets the search below take another
    // one in the same poll.
    if (controller != nullptr && !SDL_GameControllerGetAttached(controller)) {
        SDL_GameControllerClose(controller);
        controller = nullptr;
    }
    if (controller == nullptr) {
        const int joysticks = SDL_NumJoysticks();
        for (int i = 0; i < joysticks && controller == nullptr; ++i) {
            // A failed open answers null and the loop goes on to the next device.
            if (SDL_IsGameController(i)) controller = SDL_GameControllerOpen(i);
        }
    }
    ps5::read_controller(controller, sample);

    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    if (ps5::read_keyboard(keys, count, sample)) runtime::application_request_quit();

    // After both readers, so that a half-pulled trigger and the 255 from W or S pass the same
    // test.
    if (sample.left_trigger >= 128) sample.buttons |= ps5::pad::kL2;
    if (sample.right_trigger >= 128) sample.buttons |= ps5::pad::kR2;
    // Last, because the edges must be taken from the complete button set, trigger bits included.
    padUpdateEdges(pad);
}

namespace velora::mac_runtime {

// Each call is a full poll, with event handling and new edges; calling it twice for one frame
// could lose a press. Buttons are translated from pad bits to snapshot bits, while stick positions
// are copied unchanged.
runtime::PadSnapshot read_pad_snapshot(ps5::PadState& pad) {
    padUpdate(&pad);
    runtime::PadSnapshot snapshot;
    snapshot.connected = padIsConnected(&pad) ? 1 : 0;
    snapshot.held = ps5::pad_to_snapshot_bits(padGetButtons(&pad));
    snapshot.pressed = ps5::pad_to_snapshot_bits(padGetButtonsDown(&pad));
    snapshot.released = ps5::pad_to_snapshot_bits(padGetButtonsUp(&pad));
    const PadStickPosition left = padGetStickPos(&pad, 0);
    const PadStickPosition right = padGetStickPos(&pad, 1);
    snapshot.left_x = left.x;
    snapshot.left_y = left.y;
    snapshot.right_x = right.x;
    snapshot.right_y = right.y;
    return snapshot;
}

void pad_to_game_input(runtime::GameHost& host, ps5::PadState& pad, ps5::RuntimeAdapter& adapter,
                       std::uint64_t held, const runtime::PadSnapshot&, platform::NativeInputState& state) {
    // Only the low 16 bits are buttons the snapshot can carry; the rest of
    // the live reading stays as the poll left it.
    pad.sample.buttons = (pad.sample.buttons & ~0xFFFFu) | ps5::snapshot_to_pad_bits(held);
    // Without a game context the adapter is given mode 0.
    const unsigned mode = host.context != nullptr ? host.context->mode.current : 0;
    state = adapter.input.update(pad.sample, mode);
    // A host failure or an application that is stopping becomes an exit request, just as if the
    // adapter had raised it. Either way the adapter is marked as not running, and nothing here
    // sets it back.
    if (host.host_failure || !runtime::application_running()) state.exit_request = 1;
    if (state.exit_request) adapter.running = false;
}

void console_input_display(bool enabled, std::uint32_t polls, const platform::NativeInputState& state,
                           std::uint64_t held, std::uint64_t pressed, std::uint64_t released) {
    if (!enabled) return;
    // With no button change it prints one poll in 256: polls 1, 257, 513 and so on. A press or
    // release prints at once.
    if (pressed == 0 && released == 0 && (polls & 0xFF) != 1) return;
    // The escape sequence moves the cursor to row 6, so the block is redrawn in place; the
    // trailing spaces cover what a longer earlier line left behind.
    std::printf("\33[6;1Hinput samples=%u connected=%u                         \n", polls,
                static_cast<unsigned>(state.connected));
    std::printf("steer=%4d accel=%3u brake=%3u shift=%c/%c             \n", state.steering,
                static_cast<unsigned>(state.accelerator), static_cast<unsigned>(state.brake),
                state.shift_down ? 'D' : '-', state.shift_up ? 'U' : '-');
    std::printf("held=%016llx  (L1+R1+Options exits)                          \n",
                static_cast<unsigned long long>(ps5::snapshot_to_pad_bits(held)));
    std::fflush(stdout);
}

// The hooks keep references to the host, pad, adapter and flag, so all four must outlive them. As
// the flag is not copied, switching it later takes effect at the next display call.
void install_input_hooks(runtime::GameHost& host, ps5::PadState& pad, ps5::RuntimeAdapter& adapter,
                         const bool& console_display) {
    host.pad_read = [&pad] { return read_pad_snapshot(pad); };
    host.pad_to_game = [&host, &pad, &adapter](std::uint64_t held, std::uint64_t, const runtime::PadSnapshot& snapshot,
                                               platform::NativeInputState& state) {
        pad_to_game_input(host, pad, adapter, held, snapshot, state);
    };
    host.console_input_display = [&host, &console_display](const platform::NativeInputState& state,
                                                           std::uint64_t held, std::uint64_t pressed,
                                                           std::uint64_t released) {
        console_input_display(console_display, host.input_polls, state, held, pressed, released);
    };
}

}  // namespace velora::mac_runtime

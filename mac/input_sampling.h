// The SDL side of the pad layer: one reading of the game controller and the
// keyboard per poll, SDL's events (the window's quit, Escape), and the host
// hooks that turn a reading into the game's input.
#pragma once

#include "app/game_host.h"
#include "app/pad_mapping.h"
#include "runtime/native_runtime.h"

#include <SDL.h>

#include <cstdint>

namespace velora::ps5 {

// A stick axis (-32768..32767) as a stick byte, 0x80 the centre.
std::uint8_t stick_byte(std::int16_t axis);
// A trigger axis as a byte 0..255; negative values count as released.
std::uint8_t trigger_byte(std::int16_t axis);

// The controller part of a reading: sticks, triggers and buttons of an open
// game controller added to `pad`.
void read_controller(SDL_GameController* controller, PadSample& sample);
// The keyboard part of a reading from a key state array indexed by SDL
// scancode (`count` entries). Returns true when Escape is down.
bool read_keyboard(const std::uint8_t* keys, int count, PadSample& sample);

// The input service of the runtime's own input path: {adapter, sampler, 0}.
platform::NativeInputServices make_runtime_input(RuntimeAdapter& adapter);

}  // namespace velora::ps5

// One reading of the pad: drains SDL's events (a quit event, like Escape,
// asks the application to end), then reads the controller (opening the
// first one that is attached) and the keyboard, which always counts as
// connected.
void padUpdate(velora::ps5::PadState* pad);

namespace velora::mac_runtime {

// The pad read hook: padUpdate, then the reading as a snapshot.
runtime::PadSnapshot read_pad_snapshot(ps5::PadState& pad);

// The pad to game input hook: the snapshot's held buttons (possibly
// replayed or scripted) over the live reading's analogue values, mapped by
// `adapter`'s controller mapping in the current game mode. The exit request
// also follows the host failure flag and the end of the application; when
// it is set the adapter stops the main loop too.
void pad_to_game_input(runtime::GameHost& host, ps5::PadState& pad, ps5::RuntimeAdapter& adapter,
                       std::uint64_t held, const runtime::PadSnapshot& snapshot, platform::NativeInputState& state);

// The console input display: three lines at the top of the terminal, only
// while `enabled`, and only on polls where something changed or every 256th.
void console_input_display(bool enabled, std::uint32_t polls, const platform::NativeInputState& state,
                           std::uint64_t held, std::uint64_t pressed, std::uint64_t released);

// Installs the pad read, pad to game input and console display hooks that
// main gives the host. The objects must outlive the host's use of them.
void install_input_hooks(runtime::GameHost& host, ps5::PadState& pad, ps5::RuntimeAdapter& adapter,
                         const bool& console_display);

}  // namespace velora::mac_runtime

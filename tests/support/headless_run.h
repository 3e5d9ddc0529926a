// What a whole headless run of the game loop needs around the host: clocks
// that move on by themselves (the window's renderer paced on one), the sound
// pump wired to test ends, and a pad that holds the exit chord from a chosen
// poll on.
#pragma once

#include "app/audio_output.h"
#include "app/game_host.h"
#include "mac/mac_renderer.h"
#include "runtime/input_state.h"

#include <cstdint>
#include <functional>

namespace velora::test_support {

// A sixtieth of a second per reading: one frame's worth of sound per pump.
inline std::uint64_t g_audio_now = 0;
inline std::uint64_t audio_clock() { return g_audio_now += 16666667; }

// Display time that moves on by itself, so pacing never sleeps.
inline std::uint64_t g_display_now = 0;
inline std::uint64_t display_now(void*) { return g_display_now += 1000; }
inline void display_sleep(void*, std::uint64_t ns) { g_display_now += ns; }

// The window's renderer paces its frames on that display time.
inline void pace_on_display_clock(mac_runtime::MacRenderer& renderer) {
    mac_runtime::mac_renderer_set_clock(renderer, mac_runtime::DisplayClock{nullptr, display_now, display_sleep});
}

// The pump mixes from `mixer` into the open `output` on the audio clock.
inline void pump_sound_into(runtime::GameHost& host, runtime::AudioOutput& output, runtime::AudioMixer& mixer) {
    host.audio_output = &output;
    host.menu_audio = &mixer;
    host.audio_open = true;
    host.audio_clock_ns = &audio_clock;
}

// A connected pad counting its polls in `polls`; the exit chord goes down
// on poll `exit_at` (read at each poll, so it may be set later) and stays held.
inline std::function<runtime::PadSnapshot()> exit_chord_pad(unsigned& polls, const unsigned& exit_at) {
    return [&polls, &exit_at] {
        runtime::PadSnapshot snapshot;
        snapshot.connected = 1;
        if (++polls >= exit_at) {
            snapshot.held = runtime::snap::kExitChord;
            snapshot.pressed = polls == exit_at ? runtime::snap::kExitChord : 0;
        }
        return snapshot;
    };
}

}  // namespace velora::test_support

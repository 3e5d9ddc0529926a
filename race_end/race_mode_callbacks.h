// The game's shared race-mode callbacks (the enter, control and leave
// routines 0x49E790 to 0x49F2F0 of the modes around a race) and the logo
// sequence's event routines, with the game calls they share.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "bridge/translated_bridge.h"

namespace velora::platform {

// The game calls the race-mode and logo routines share, all through the
// run's call service; each throws std::logic_error "modes: no service for
// PC call" when the context has none.
class Modes {
public:
    explicit Modes(PcRaceContext& race) : race_(race), memory_(race.memory) {}

    std::uint32_t call(std::uint32_t callee, std::initializer_list<std::uint32_t> args);
    // 0x43F900: sets the mode timer.
    void timer(std::uint32_t frames);
    // 0x440110(3, routine): event slot 3 with that routine record.
    void event_open(std::uint32_t routine, std::uint32_t second = 0);
    // 0x43F8C0: requests the next game mode.
    void next_mode(std::uint32_t mode);
    // Binds the sprite-animation banks (the first 0x20 or 0x21 by 0x4532E0,
    // then 0x22 and 0x32).
    void banks();
    // The settings word 0x7D6738, else the result-screen input 0x4BFB20.
    bool quit_asked();
    // A LAN player with a request: its index into the own record, its record
    // into 0x7F1930.
    bool opponent_4552f0();
    // True when every LAN player counted present before has gone.
    bool all_left_458c10();
    // Back to the title: mode 7, the menu effect, the step word cleared, the
    // shared animation.
    void to_title(std::uint32_t step_word, std::uint32_t flag = 0);
    // The slot's 4-byte fade value, allocated and zeroed.
    void fade_init();
    // x86 0x42D1A0: the image `id` drawn from a record of its own.
    void image_42d1a0(std::uint32_t id, float x = 0.0f, float y = 0.0f, float scale = 0.0f);

    PcRaceMemory& memory() { return memory_; }

private:
    PcRaceContext& race_;
    PcRaceMemory& memory_;
};

// Runs the race-mode routine at `routine`; any other address does nothing.
void race_modes_callback(PcRaceContext& race, std::uint32_t routine);

// The race-mode selection: the five bytes {0x83DAF4, 0x83DB00, 0x83DAF8,
// 0x83DAEB, 0x842880}.
struct RaceModeSelection {
    std::uint8_t bytes[5];
    bool operator==(const RaceModeSelection&) const = default;
};
RaceModeSelection race_mode_selection(const PcRaceMemory& memory);
// Writes the five bytes and rewrites the three derived from them.
void race_mode_select(const PcRaceMemory& memory, const RaceModeSelection& selection);

}  // namespace velora::platform

// The words of the start sequence that the start-owned calls and the scene
// owner keep for the game (the start-mode state holds one of these as
// `owned`), and the START diagnostics counters of the start-owned calls,
// which the host prints. What the game means by most of the words is its
// own business: the calls only read and write them.
#pragma once

#include <array>
#include <cstdint>

namespace velora::platform {

struct NativeStartOwnedWords {
    // Named by the game routine that reads them.
    std::uint8_t hold_43f9c0 = 0;  // set: 0x43FA90 does not count down
    std::uint32_t word_4518a0 = 0;
    std::uint8_t byte_48b310 = 0;  // the start-owned 0x48B310 (the scene owner answers the goal byte)
    std::array<std::uint8_t, 2> bytes_4557f0{};
    std::uint8_t byte_45a920 = 0;
    std::uint8_t byte_495490 = 0;
    std::uint8_t byte_4962a0 = 0;
    std::array<std::uint8_t, 2> bytes_4f0d10{};
    std::uint32_t word_55a930 = 0;
    std::uint32_t word_46c520 = 0;
    std::uint32_t selector_488090 = 0;
    // The car select's two option bytes (0x48B150/0x48B160, 0x48B190/0x48B1A0);
    // the selected car is the scene world's start words'.
    std::array<std::uint8_t, 2> options{};

    // The start-owned calls' own words.
    std::uint32_t voice_set = 0;  // the voice-set index 0x427DB0 answered last
    // The ids 0x4299C0 (at least 32) and 0x42DFB0 (at most 74) keep; a full
    // set declines until the start mode's enter clears it.
    std::array<std::uint32_t, 2> ids_4299c0{};
    std::uint32_t ids_4299c0_count = 0;
    std::array<std::uint32_t, 3> ids_42dfb0{};
    std::uint32_t ids_42dfb0_count = 0;
    std::uint32_t argument_44fce0 = 0;  // kept only while the frontend loader is idle
    // The race-start camera request of 0x4871A0: the kind (10 to 14), then
    // 17 for kind 10 and 24 for the others, -71, 56, 1 and 2.
    std::uint8_t camera_kind = 0;
    std::array<std::uint32_t, 5> camera_words{};
    // The loading animation's sprite; -1 while there is none.
    std::int32_t loading_sprite = -1;

    // START diagnostics counters: the host prints them, nothing else reads
    // them.
    std::uint32_t calls_428600 = 0;
    std::uint32_t calls_440380 = 0;
    std::uint32_t opens_440380 = 0;      // event opens the vehicle creation asked for
    std::uint32_t successes_440380 = 0;  // creations the queue took
    std::uint32_t calls_44fce0 = 0;
    std::uint32_t kept_44fce0 = 0;
    std::uint32_t calls_4557f0 = 0;
    std::uint32_t calls_45a920 = 0;
    std::uint32_t calls_4871a0 = 0;
    std::uint32_t calls_4999f0 = 0;
    std::uint32_t calls_4f0d10 = 0;
    std::array<std::uint32_t, 2> clear_4f0d10{};  // answered per index
    std::uint32_t scene_owner_calls = 0;           // 0x49BA80
    std::uint32_t scene_owner_completed = 0;       // steps that answered 1
};

}  // namespace velora::platform

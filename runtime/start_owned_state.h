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
    std::uint8_t scene_known = 0;  // bit 0: the scene-state word is known (0x4B00D0)
    std::uint32_t scene_state = 0;
    // The car select's two option bytes (0x48B150/0x48B160, 0x48B190/0x48B1A0);
    // the selected car is the scene world's start words'.
    std::array<std::uint8_t, 2> options{};
};

}  // namespace velora::platform

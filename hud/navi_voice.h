// The navigation voice queue: one voice at a time, later requests waiting
// in a ring of eight ordered by priority, each started once the clock has
// passed the length of the one before.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace velora::platform {

// The game's queue words, held by the HUD runtime and mapped at their guest
// addresses (write index 0x7F1994, entries 0x7F1998, read index 0x7F1C64,
// start time 0x7F8B40). Entry: s32 sound (-1 silence), s32 length, s16
// priority, two bytes nobody touches.
struct NaviVoiceQueue {
    static constexpr std::uint32_t kEntries = 8, kEntryBytes = 12;
    std::uint32_t write = 0;
    std::uint32_t read = 0;
    std::array<std::uint8_t, kEntries * kEntryBytes> entries{};
    std::uint32_t start = 0;
};
static_assert(sizeof(NaviVoiceQueue) == 108);

struct NaviVoiceServices {
    float clock = 0.0f;           // the race clock at guest 0x842110
    std::uint32_t block_a = 0;    // guest 0x7F94C0
    std::uint32_t block_b = 0;
    std::vector<std::uint32_t>* sounds = nullptr;  // null drops the started voices
};

// 0x45BD30: starts the voice when the current one is over, else queues it
// above a lower-priority last entry; false when refused.
bool navi_voice_request_45bd30(NaviVoiceQueue& queue, const NaviVoiceServices& services, std::int32_t id,
                               std::int16_t length, std::int16_t priority);
// 0x45BCD0: starts the next waiting voice once the current one is over.
void navi_voice_pump_45bcd0(NaviVoiceQueue& queue, const NaviVoiceServices& services);

}  // namespace velora::platform

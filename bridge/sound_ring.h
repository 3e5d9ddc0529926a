// The ring of pending one-shot sound requests that the race sound drains
// once a frame. Every caller builds its own queue record over the same ring.
#pragma once

#include "bridge/bytes.h"

#include <cstdint>

namespace velora::driving {

struct PcSoundQueue {
    Bytes slots;         // 32 u32 ids; a played slot holds 0xFFFFFFFF
    Bytes indices;       // u32 drained index, u32 write index
    std::uint8_t gate = 0;  // requests are taken only when (gate & 0x13) == 2
};

inline constexpr std::uint32_t kSoundSlots = 32;

inline bool sound_gate_open(std::uint8_t gate) { return (gate & 0x13u) == 2u; }

// Checks every access a request will make, before anything is written:
// raises std::out_of_range with `text` for a write index outside 0..31.
void pc_sound_queue_preflight(const PcSoundQueue& queue, const char* text = "invalid sound queue write cursor");

// Game routine 0x424940: queue `id` unless the gate is closed, the ring is
// full or the id is already pending.
void pc_enqueue_sound(PcSoundQueue& queue, std::uint32_t id);

}  // namespace velora::driving

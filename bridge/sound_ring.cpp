/*
 * Puts a sound id into the slot at the write index, once the preflight has bounded that index,
 * then steps the index on.
 */
#include "bridge/sound_ring.h"

#include <stdexcept>

namespace velora::driving {

void pc_sound_queue_preflight(const PcSoundQueue& queue, const char* text) {
    if (!sound_gate_open(queue.gate)) return;
    queue.indices.require(8);
    // Equal indices mean full: the drain's last slot is never written.
    if (queue.indices.u32(0) == queue.indices.u32(4)) return;
    queue.slots.require(kSoundSlots * 4);
    if (queue.indices.u32(4) >= kSoundSlots) throw std::out_of_range(text);
}

// 0x424940
void pc_enqueue_sound(PcSoundQueue& queue, std::uint32_t id) {
    pc_sound_queue_preflight(queue);
    if (!sound_gate_open(queue.gate)) return;
    const std::uint32_t write = queue.indices.u32(4);
    if (queue.indices.u32(0) == write) return;
    // The scan covers the whole ring, not just the pending stretch, so it relies on played slots
    // being overwritten; an id of 0xFFFFFFFF would match a played slot and be dropped.
    for (std::uint32_t i = 0; i < kSoundSlots; ++i)
        if (queue.slots.u32(i * 4) == id) return;
    queue.slots.put32(write * 4, id);
    queue.indices.put32(4, write == kSoundSlots - 1 ? 0 : write + 1);
}

}  // namespace velora::driving

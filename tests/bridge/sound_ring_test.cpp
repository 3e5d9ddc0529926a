// The pending sound ring: the gate, the full and empty states, duplicate
// requests and the write index wrap.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>

#include "bridge/sound_ring.h"

namespace velora::test_vehicle {
namespace {

using namespace driving;

struct Ring {
    std::array<std::uint32_t, 32> slots{};
    std::array<std::uint32_t, 2> indices{};
    Ring(std::uint32_t drained, std::uint32_t write) {
        slots.fill(0xFFFFFFFFu);
        indices = {drained, write};
    }
    // The queue views this ring's own arrays, 32 slots and 2 indices of four bytes each, so the
    // ring must outlive it and the tests can read the results straight from the arrays.
    PcSoundQueue queue(std::uint8_t gate) { return {Bytes(slots.data(), 128), Bytes(indices.data(), 8), gate}; }
};

struct EnqueueCase {
    const char* what;
    std::uint8_t gate;
    std::uint32_t drained, write;
    bool queued;
    std::uint32_t next_write;
};

TEST(SoundRing, GateFullAndEmpty) {
    // Together the gate rows ask for bit 1 set with bits 0 and 4 clear.
    const EnqueueCase cases[] = {
        {"gate 0x02 open", 0x02, 5, 6, true, 7},
        {"gate 0x06: bit 2 does not count", 0x06, 5, 6, true, 7},
        {"gate 0x00 closed", 0x00, 5, 6, false, 6},
        {"gate 0x03 closed", 0x03, 5, 6, false, 6},
        {"gate 0x12 closed", 0x12, 5, 6, false, 6},
        {"full: indices equal", 0x02, 5, 5, false, 5},
        {"write index 31 wraps", 0x02, 3, 31, true, 0},
    };
    for (const EnqueueCase& c : cases) {
        SCOPED_TRACE(c.what);
        Ring ring(c.drained, c.write);
        PcSoundQueue q = ring.queue(c.gate);
        pc_enqueue_sound(q, 75);
        EXPECT_EQ(ring.indices[1], c.next_write);
        EXPECT_EQ(ring.indices[0], c.drained);
        // The id goes into the slot at the old write index, and the index moves on afterwards; a
        // refused request leaves that slot at its filler.
        EXPECT_EQ(ring.slots[c.write], c.queued ? 75u : 0xFFFFFFFFu);
    }
}

TEST(SoundRing, PendingIdIsStoredOnce) {
    Ring ring(5, 6);
    PcSoundQueue q = ring.queue(2);
    pc_enqueue_sound(q, 12);
    pc_enqueue_sound(q, 12);
    pc_enqueue_sound(q, 13);
    EXPECT_EQ(ring.slots[6], 12u);
    EXPECT_EQ(ring.slots[7], 13u);
    // Three requests advance the index by two, from 6 to 8, because the repeated 12 takes no slot.
    EXPECT_EQ(ring.indices[1], 8u);
    // The played marker itself is never queued while a slot holds it.
    pc_enqueue_sound(q, 0xFFFFFFFFu);
    EXPECT_EQ(ring.indices[1], 8u);
}

TEST(SoundRing, BadCursorRaisesBeforeAnyWrite) {
    // Index 32 is one past the last slot, 31.
    Ring ring(5, 32);
    PcSoundQueue q = ring.queue(2);
    EXPECT_THROW(pc_enqueue_sound(q, 9), std::out_of_range);
    EXPECT_EQ(ring.indices[1], 32u);
    for (std::uint32_t s : ring.slots) EXPECT_EQ(s, 0xFFFFFFFFu);
    // A closed gate checks nothing, a full ring needs no slot view.
    PcSoundQueue closed = ring.queue(0);
    // The same bad index goes unnoticed here because the gate is tested first.
    EXPECT_NO_THROW(pc_enqueue_sound(closed, 9));
    Ring full(4, 4);
    // This view holds only slots 0 and 1, yet index 4 raises nothing: equal indices end the call
    // before a slot is read.
    PcSoundQueue short_slots{Bytes(full.slots.data(), 8), Bytes(full.indices.data(), 8), 2};
    EXPECT_NO_THROW(pc_enqueue_sound(short_slots, 9));
    // Four bytes hold the drained index alone, so reading the write index raises.
    PcSoundQueue short_indices{Bytes(full.slots.data(), 128), Bytes(full.indices.data(), 4), 2};
    EXPECT_THROW(pc_enqueue_sound(short_indices, 9), std::out_of_range);
}

}  // namespace
}  // namespace velora::test_vehicle

// The race's car slots: each car of a race is a task of the event control,
// armed with the routines of one routine record, and a creation request in
// one of three queues (vehicles, recorded cars, ghost cars) from which the
// race builds the car. The player's car takes slot 8, the others slots 9 up.
#pragma once

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Al;
using kit::Ctx;

namespace car_slots {
inline constexpr u32 kSlots = 0x799B30, kSlotSize = 60;
inline constexpr u32 kSlotDescriptor = 0x0C, kSlotRoutines = 0x10, kSlotShadow = 0x1C;
inline constexpr u32 kSlotFlags = 0x79FB48;
inline constexpr u32 kDescriptors = 0x599808, kDescriptorSize = 24, kDescriptorWord = 0x14;
inline constexpr u32 kRoutineRecords = 0x59BE78, kRoutineRecordSize = 20;
inline constexpr u32 kEventSetup = 0x440110;
inline constexpr u32 kVehicleQueue = 0x49FA80, kRecordedQueue = 0x4AD1A0, kGhostQueue = 0x4ACFC0;
inline constexpr u32 kSlotWord = 0x49F7C0;
inline constexpr u32 kQueueFlags = 0x4081;
inline constexpr u32 kPlayerSlot = 8;
// The parameter word of the player's car by place (its race variant).
inline constexpr u32 kPlaceParameter[4] = {6, 0, 9, 5};

// Arms slot s with routine record r as the event set-up does: open pending
// with the holds cleared, the slot's descriptor word, and the record's five
// routines (the shadow display routine 0 when `shadow` is false).
template <class S>
void arm(Ctx<S>& k, u32 s, u32 r, bool shadow = true) {
    k.w8(kSlotFlags + s, (k.r8(kSlotFlags + s) & 0xE6) | 1);
    const u32 slot = kSlots + kSlotSize * s;
    k.w32(slot + kSlotDescriptor, k.r32(kDescriptors + kDescriptorSize * s + kDescriptorWord));
    const u32 record = kRoutineRecords + kRoutineRecordSize * r;
    for (u32 w = 0; w < 5; ++w) {
        const u32 at = slot + kSlotRoutines + 4 * w;
        k.w32(at, !shadow && at == slot + kSlotShadow ? 0 : k.r32(record + 4 * w));
    }
}

// The vehicle creation request: (slot, first byte, parameter, second byte,
// flags); 1 when queued, 0 when the queue refused it.
template <class S>
u32 queue_vehicle(Ctx<S>& k, u32 slot, u32 first, u32 parameter, u32 second) {
    return k.external(kVehicleQueue, slot, first, parameter, second, kQueueFlags);
}

// The player's car armed with record r through the event set-up and queued.
template <class S>
u32 player_car(Ctx<S>& k, u32 record, u32 parameter, u32 second) {
    k.external(kEventSetup, kPlayerSlot, record);
    return queue_vehicle(k, kPlayerSlot, 0, parameter, second & 0xFF);
}

// n recorded or ghost cars from slot 9 (nothing when n <= 0), queued in
// `queue` with first bytes 1 up.
template <class S>
Al queued_cars(Ctx<S>& k, std::int8_t n, u32 record, u32 queue) {
    for (std::int8_t i = 0; i < n; ++i) {
        const u32 slot = 9 + static_cast<u32>(i);
        arm(k, slot, record);
        k.external(queue, slot, static_cast<u32>(i) + 1, 0u, 0u);
    }
    return {static_cast<u8>(n)};
}
}  // namespace car_slots

// 0x440480: the player's car with routine record 40; the queue's answer.
template <class S>
u32 F_440480(Ctx<S>& k, u32 parameter, u32 second) {
    return car_slots::player_car(k, 40, parameter, second);
}

// 0x4404B0: the player's car with routine record 41; the queue's answer.
template <class S>
u32 F_4404b0(Ctx<S>& k, u32 parameter, u32 second) {
    return car_slots::player_car(k, 41, parameter, second);
}

// 0x4404E0: the player's car and three recorded cars, all with routine
// record 42 and no shadow display routine.
template <class S>
void F_4404e0(Ctx<S>& k, u32 parameter) {
    using namespace car_slots;
    for (u32 i = 0; i < 4; ++i) {
        arm(k, kPlayerSlot + i, 42, false);
        if (i == 0)
            queue_vehicle(k, kPlayerSlot, 0, parameter, 0);
        else
            k.external(kRecordedQueue, kPlayerSlot + i, i + 1, 0u, 0u);
    }
}

// 0x440590: four vehicles with routine record 91, the player's in place p;
// the car that would have had p takes 0. A place beyond the four the game
// has gives the player's car parameter 0 rather than a word past the table.
template <class S>
void F_440590(Ctx<S>& k, u8 place) {
    using namespace car_slots;
    for (u32 i = 0; i < 4; ++i) {
        const u32 slot = kPlayerSlot + i;
        arm(k, slot, 91);
        if (i == 0)
            queue_vehicle(k, slot, place, place < 4 ? kPlaceParameter[place] : 0, 0);
        else
            queue_vehicle(k, slot, i == place ? 0 : i, 0, 0);
        k.external(kSlotWord, slot, 60u);
    }
}

// 0x440750: n recorded cars with routine record 87; AL n.
template <class S>
Al F_440750(Ctx<S>& k, std::int8_t n) {
    return car_slots::queued_cars(k, n, 87, car_slots::kRecordedQueue);
}

// 0x4407E0: n ghost cars with routine record 88; AL n.
template <class S>
Al F_4407e0(Ctx<S>& k, std::int8_t n) {
    return car_slots::queued_cars(k, n, 88, car_slots::kGhostQueue);
}

}  // namespace vlrx86::body

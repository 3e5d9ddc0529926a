// A LAN car's construction for the traffic differential target: the
// parameter column choice 0x5051D0 and the construction 0x4A5830 over one
// driving data pack, creation queue and car selection laid twice, the
// router's host records and the network-car set's guest memory
// (tests/support/traffic_car_twins.h). What a caller then reads is
// compared: refusal, the car work, the queue's next index and the choice
// record; the differences kept are the rulings of
// tests/support/twin_rulings_traffic_cars.h.
//
// Input after byte 0: byte 1 the class flag, byte 2 the game mode (0 to
// 7: 4 is a LAN race), byte 3 the parameter variant byte, bytes 4 and 5
// the parameter variant word, byte 6 the model kind (the choice's argument,
// and the picked queue entry's), byte 7 the queue's next index, byte 8 its
// filled count, bytes 9 and 10 the gear counts of the columns (0 to 7: one
// past the six the tables hold), byte 11 the column table's pattern, byte
// 12 a column past the parameter table now and then (bit 7), byte 13 the
// car work's first bytes, byte 14 bit 0 an idle speed for every column
// from the word at 16, byte 15 bit 0 a fault latched in the native queue;
// from byte 20 six-byte ops on the parameter table (a word index,
// little-endian, of two bytes; the word).
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "support/traffic_car_twins.h"
#include "fuzz/twins/shared/twins_byte_apart.h"
#include "support/twin_rulings_traffic.h"
#include "support/twin_rulings_traffic_cars.h"

namespace twins_traffic_cars {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using namespace velora::test_support::car_twins;

inline constexpr u32 kRows[] = {0x5051D0, 0x4A5830};

inline u8 byte_of(const u8* data, std::size_t size, std::size_t at) { return at < size ? data[at] : 0; }
inline u32 word_of(const u8* data, std::size_t size, std::size_t at) {
    u32 v = 0;
    for (std::size_t i = 0; i < 4; ++i) v |= u32{byte_of(data, size, at + i)} << (8 * i);
    return v;
}

inline State state_of(const u8* data, std::size_t size) {
    State s;
    s.cls = byte_of(data, size, 1);
    s.mode = byte_of(data, size, 2) % 8;
    s.variant = byte_of(data, size, 3);
    s.word = static_cast<std::uint16_t>(byte_of(data, size, 4) | (byte_of(data, size, 5) << 8));
    s.model = byte_of(data, size, 6);
    const u8 g0 = byte_of(data, size, 9), g1 = byte_of(data, size, 10);
    for (u32 c = 0; c < 19; ++c) s.set_gears(c, (g0 + g1 * c) % 8);
    if ((byte_of(data, size, 14) & 1) != 0)
        for (u32 c = 0; c < 19; ++c) s.set_idle(c, std::bit_cast<float>(word_of(data, size, 16)));
    for (std::size_t at = 20; at + 6 <= size; at += 6)
        s.set_word((data[at] | (u32{data[at + 1]} << 8)) % (velora::platform::kDrivingArenaBytes / 4),
                   word_of(data, size, at + 2));
    const u8 pattern = byte_of(data, size, 11), past = byte_of(data, size, 12);
    for (u32 i = 0; i < 60; ++i) s.columns[i] = (7 * i + pattern) % 19;
    if ((past & 0x80) != 0) s.columns[past % 60] = 19 + past % 3;
    const u8 next = byte_of(data, size, 7);
    if (next < 16) s.entry(next, static_cast<u8>(s.model));
    s.queue[264] = next;
    s.queue[265] = byte_of(data, size, 8);
    if ((byte_of(data, size, 15) & 1) != 0) s.fault = 0x49FA80;
    const u8 seed = byte_of(data, size, 13);
    for (u32 i = 0; i < kCarBytes; ++i) s.car[i] = static_cast<u8>(seed + 5 * i);
    return s;
}

[[noreturn]] inline void report(u32 x86, const State& s, const Outcome& n, const Outcome& t, const char* what) {
    std::fprintf(stderr,
                 "twins_traffic: LAN car row 0x%X differs (%s): native %s %s, translation %s %s; class %u mode %u "
                 "variant byte %u word %u model %u next %u filled %u; next index native %u translation %u\n",
                 x86, what, n.refused ? "refused" : "ran", n.why.c_str(), t.refused ? "refused" : "ran",
                 t.why.c_str(), s.cls, s.mode, s.variant, s.word, s.model, s.queue[264], s.queue[265], n.next, t.next);
    velora::fuzz::first_byte_apart("car work", n.car, t.car);
    velora::fuzz::first_byte_apart("choice record", n.choice, t.choice);
    __builtin_trap();
}

inline int cars_input(const u8* data, std::size_t size, u8 pick) {
    static Guest guest;
    static Native native;
    namespace rulings = velora::test_support::traffic_car_rulings;
    const u32 x86 = kRows[(data[0] - pick) % (sizeof kRows / sizeof kRows[0])];
    const State s = state_of(data, size);
    const Outcome t = guest.run(x86, s);
    const Outcome n = native.run(x86, s);
    const velora::platform::PcRaceMemory& m = guest.f.memory;
    // Past the translation's own checks (it wrote the car), a ruled car:
    // the native row refuses and writes nothing.
    if (t.car != s.car) {
        const u32 window = m.u32(kCar + kColumnWord);
        const u32 model = x86 == 0x5051D0 ? s.model : t.car[17];
        const bool ruled =
            (x86 == 0x4A5830 && (rulings::queue_fault_latched(s.fault) ||
                                 rulings::queue_count_past_its_entries(s.queue[264], s.queue[265]))) ||
            rulings::column_past_the_table(m, kCar, model) ||
            (x86 == 0x4A5830 && (velora::test_support::traffic_rulings::gear_count_past_tables(m.u32(window + kGearRow)) ||
                                 rulings::engine_speed_outside_int32(m.f32(window + kIdleRow))));
        if (ruled) {
            if (!n.refused || n.car != s.car || n.choice != std::vector<u8>(60, 0xEE) || n.next != s.queue[264])
                report(x86, s, n, t, "a ruled car built natively");
            return 0;
        }
    }
    if (!same(n, t)) report(x86, s, n, t, "outcome");
    return 0;
}

}  // namespace twins_traffic_cars

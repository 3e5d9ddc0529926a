// What a join writes of the player record it takes: the record's reset
// (a stranger's join takes a free one) and a welcomed join's address, seats,
// id and queued welcome, for the rows whose call ends in a join.
#pragma once

#include <cstdint>
#include <cstring>

#include "support/guest_ranges.h"
#include "race_rig.h"

namespace lan_test {

// The id counter: the next id a join takes is 4 * (counter + 1).
inline constexpr u32 kIdCounter = 0x7D68B8;
inline constexpr u32 kEntrySize = 136;

// A player record's reset, from its layout: id, join id, state, seats and
// reserved seats; its four entries; its address record, silence and
// pending words; the asked ids and the send bookkeeping; the output's
// length, position, trailers and extra record; the marks; link state 2.
inline velora::test_support::GuestWrites& player_reset(velora::test_support::GuestWrites& w, u32 p) {
    w.u16(p, 0);
    for (u32 off : {4u, 8u, 20u, 24u}) w.u32(p + off, 0);
    for (u32 e = 0; e < 4; ++e) {
        const u32 at = p + 32 + kEntrySize * e;
        w.u8(at, 0);
        for (u32 k = 0; k < 4; ++k) w.u32(at + 24 + 4 * k, 0);
        w.u16(at + 40, 0).u8(at + 42, 0).u8(at + 43, 0).u32(at + 44, 0).u32(at + 52, 0);
        w.u32(at + 56, 0xFFFFFFFFu).u32(at + 60, 0xFFFFFFFFu).u8(at + 128, 0);
        for (u32 off : {104u, 116u, 120u, 124u}) w.u32(at + off, 0);
    }
    for (u32 off : {580u, 584u, 588u, 596u, 600u}) w.u32(p + off, 0);
    w.u16(p + 604, 0).u8(p + 606, 0).u32(p + 612, 0).u32(p + 616, 0);
    w.u32(p + 624, 0xFFFFFFFFu).u32(p + 636, 0xFFFFFFFFu);
    for (u32 off : {620u, 621u, 622u}) w.u8(p + off, 0);
    w.u32(p + 628, 0).u32(p + 632, 3600).u32(p + 640, 0);
    for (u32 k = 0; k < 4; ++k) w.u32(p + 644 + 4 * k, 3600);
    w.u32(p + 680, 0).u32(p + 672, 0);
    for (u32 off : {1988u, 2024u, 2132u, 2136u}) w.u32(p + off, 0);
    for (u32 off : {576u, 2140u, 16u, 17u}) w.u8(p + off, 0);
    return w.u32(p + 12, 2);
}

// What a welcomed join writes of its player `p`: the address record the
// request names, its seats, the id `id` the counter gives (on the player
// and, with their low bits, its four entries), and record 11 queued first
// in its empty output behind the head's two bytes: the id, the address,
// the port and the extra.
inline velora::test_support::GuestWrites& welcomed(velora::test_support::GuestWrites& w, u32 p, std::uint16_t id,
                                                   u32 seats, u32 address, std::uint16_t port, u32 extra) {
    w.u32(p + 580, address).u16(p + 584, port).u32(p + 588, extra).u32(p + 24, seats);
    w.u32(kIdCounter, id / 4u).u16(p, id);
    for (u32 e = 0; e < 4; ++e) w.u16(p + 32 + kEntrySize * e + 40, static_cast<std::uint16_t>(id | e));
    Bytes answer = {0, 0, 11};
    put_le(answer, id, 2);
    put_le(answer, address, 4);
    put_le(answer, port, 2);
    put_le(answer, extra, 4);
    w.bytes(p + 684, answer);
    return w.u32(p + 672, static_cast<u32>(answer.size())).u32(p + 680, 2).u32(p + 1988, 2);
}

// The record a join takes (the session's second player), every byte a
// pattern so that its reset shows, its output writer whole.
inline u32 pattern_taken_record(TransportRig& r) {
    const u32 taken = TransportRig::player(1);
    std::memset(r.m.at(taken, kPlayerSize, true), 0xA5, kPlayerSize);
    r.n.new_writer(taken + 664, taken + 684, 1304);
    r.m.put32(taken + 672, 0xA5A5A5A5);
    r.m.put32(taken + 680, 0xA5A5A5A5);
    return taken;
}

}  // namespace lan_test

// A player state block as its wire layout lays it out from a player record,
// for the rows that read one back or see one queued.
#pragma once

#include "transport_rig.h"

namespace lan_test {

// Player p's state block as the wire layout lays it out from the record:
// the header, then its entries' fields.
inline Bytes state_block(TransportRig& r, u32 p) {
    Bytes b;
    auto take = [&](u32 at, u32 n) {
        for (u32 i = 0; i < n; ++i) b.push_back(r.m.u8(at + i));
    };
    take(p, 2);
    b.push_back(r.m.u8(p + 24));
    take(p + 580, 4);
    take(p + 584, 2);
    take(p + 588, 4);
    b.push_back(r.m.u8(p + 592));
    b.push_back(r.m.u8(p + 12));
    for (u32 i = 0; i < r.m.u32(p + 24); ++i) {
        const u32 e = p + 32 + 136 * i;
        take(e, 16);
        take(e + 24, 16);
        take(e + 42, 1);
        for (u32 off : {64u, 68u, 72u, 96u, 100u}) take(e + off, 4);
        take(e + 76, 16);
        for (u32 off : {104u, 108u, 112u, 116u, 120u, 124u}) take(e + off, 1);
    }
    return b;
}

}  // namespace lan_test

// The lobby records' twin cases of several calls: the host's welcome on a
// guest, once a port, and the records a guest or the host refuses, each
// delivered and dropped by the receive loop. Read by the peer records twin
// table and the transport family's differential target.
#pragma once

#include <cstdint>
#include <iterator>
#include <vector>

#include "lan_transport_steps.h"

namespace velora::test::lan_peer_records_steps {

using namespace lan_transport_steps;

inline constexpr u32 kStored = 0x63AA78;

inline Bytes le(u32 v, int n) {
    Bytes b;
    for (int i = 0; i < n; ++i) b.push_back(static_cast<u8>(v >> (8 * i)));
    return b;
}
// A host update record: type, sequence, payload.
inline Bytes update(u8 type, u32 sequence, const Bytes& payload) { return cat({{type}, le(sequence, 4), payload}); }

// ---- The welcome ----------------------------------------------------------------------------

inline TwinSteps welcome() {
    const u32 host = player_at(0), own = player_at(1);
    TwinSteps c{"the welcome on a guest",
                ground({player(0, 0x0004, ip(10, 0, 0, 3), 3), player(1, 0, ip(10, 0, 0, 2), 0),
                        session({host, own}, own, host, false)}),
                {},
                {}};
    // The welcome: the id, the host's port, the own addresses kept; the
    // answer is the own state block.
    for (const u32 port : {41460u, 0u}) {
        const Bytes record =
            cat({{11}, le(0x0C, 2), le(ip(10, 9, 9, 9), 4), le(port, 2), le(ip(10, 8, 8, 8), 4)});
        c.steps.push_back(step(port != 0 ? "a welcome naming the host's port" : "a welcome naming port 0", 0x515C30, 0,
                               {11, kView},
                               join({player(1, 0, ip(10, 0, 0, 2), 0), w32(own + 24, 1),
                                     player(0, 0x0004, ip(10, 0, 0, 3), 3)},
                                    reader(record, 1)),
                               {w16(own, 0x0C), w16(own + 584, port), w32(own + 580, ip(10, 0, 0, 2)),
                                w32(own + 588, ip(10, 0, 0, 2)), b8(host + kPacket + 2, 12)}));
    }
    return c;
}

// ---- Refused records ------------------------------------------------------------------------

inline TwinSteps refused() {
    const u32 host = player_at(0), own = player_at(1);
    const u32 stored = twin(0x400);
    TwinSteps c{"refused records",
                ground({player(0, 0x0004, ip(10, 0, 0, 3), 3), player(1, 0x0008, ip(10, 0, 0, 2), 1),
                        session({host, own}, own, host, false), TwinBytes::words(kStored, {stored, 0, 64})}),
                {},
                {}};
    // A record delivered from `from_id` and the receive loop run once: the
    // datagram dropped.
    auto dropped = [](const char* note, const Bytes& record, u32 from_id, std::vector<TwinBytes> placed,
                      std::vector<TwinBytes> expected) {
        TwinStep s = step(note, 0x490690, kListener, {0}, std::move(placed), std::move(expected));
        s.delivered = {cat({{static_cast<u8>(from_id >> 8), static_cast<u8>(from_id)}, record})};
        s.dropped = 1;
        return s;
    };
    Bytes eleven;
    for (u32 i = 0; i < 11; ++i) eleven = cat({eleven, le(40 + 4 * i, 2), {1}});
    struct GuestSide {
        const char* note;
        Bytes record;
    };
    const GuestSide guest_side[] = {
        {"a broken players entry", update(2, 1, {4, 0, 3, 8})},
        {"more players than the id list holds", update(2, 1, eleven)},
        {"a broken online id", update(3, 1, {0x0D, 0, 1, 2})},
        {"a line-up longer than its buffer", update(4, 1, Bytes(80, 1))},
        {"race settings short of one byte", update(1, 1, Bytes(39, 1))},
        {"a welcome without its address", {11, 0x0C, 0, 1, 2, 3}},
        {"a start without the host's state block", {13, 1, 0, 0, 0, 4, 0}},
    };
    for (const GuestSide& g : guest_side) {
        const u8 type = g.record[0];
        std::vector<TwinBytes> expected = {w32(kSession + 104 + 4 * (type <= 6 ? type : 0), 0),
                                           w32(kSession + 84, 0xFFFFFFFF), w32(kSession + 20, 2), w32(kStored + 4, 0)};
        if (&g == &guest_side[std::size(guest_side) - 1]) expected.push_back(w16(own, 0x08));
        c.steps.push_back(dropped(g.note, g.record, 0x0004, {w32(kSession + 84, 0xFFFFFFFF)}, std::move(expected)));
    }
    // On the host: acknowledgements short of their sequences or with a
    // stray byte after them, and a state record whose tagged value runs past
    // it, change nothing. The host holds sequence 3 of every type, so an
    // acknowledgement read in part before its refusal would mark the types
    // its zeros are behind on.
    const u32 me = player_at(0), g = player_at(1);
    std::vector<TwinBytes> hosting = {player(0, 0x0004, ip(10, 0, 0, 2), 3), player(1, 0x0008, ip(10, 0, 0, 3), 2),
                                      session({me, g}, me, me, true)};
    for (u32 t = 0; t < 7; ++t) hosting.push_back(w32(kSession + 104 + 4 * t, 3));
    struct HostSide {
        const char* note;
        Bytes record;
    };
    const HostSide host_side[] = {
        {"an acknowledgement one byte short of seven sequences", cat({{8}, Bytes(27, 0)})},
        {"an acknowledgement two short, of an even length", cat({{8}, Bytes(26, 0)})},
        {"an acknowledgement with a stray byte where an id would start", cat({{8}, Bytes(28, 0), {0x0C}})},
        {"an acknowledgement with an id, then a stray byte", cat({{8}, Bytes(28, 0), le(0x0C, 2), {0x10}})},
    };
    for (const HostSide& h : host_side) {
        std::vector<TwinBytes> marks = {TwinBytes::raw(g + 600, Bytes(7, 0)),
                                        TwinBytes::words(g + 612, {0xEEEEEEEE, 0xEEEEEEEE})};
        std::vector<TwinBytes> placed = &h == &host_side[0] ? join(hosting, marks) : marks;
        c.steps.push_back(dropped(h.note, h.record, 0x0008, std::move(placed), marks));
    }
    c.steps.push_back(dropped("a state record whose tagged value runs past it", {16, 0x03, 0x81, 1}, 0x0008, {},
                              {w32(g + kState, 2)}));
    return c;
}

inline std::vector<TwinSteps> peer_records_steps() { return {welcome(), refused()}; }

}  // namespace velora::test::lan_peer_records_steps

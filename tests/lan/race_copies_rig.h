// One copy of a LAN race in a child process over the virtual LAN the
// environment names: its session (host or guest) in guest memory, its frame
// (the session update, the start step and, racing, the race step) and a
// look at its race entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "copies_rig.h"
#include "race_rig.h"
#include "support/lan_peer.h"

namespace lan_test {

using namespace velora::platform;
using velora::test_support::LanPeer;

inline constexpr u32 kListener = 0x830BEC;
inline constexpr u32 kOwn = 0x7D6958;
inline constexpr u32 kSecond = kOwn + 2160;

// One copy's session over the virtual LAN the environment names.
struct Copy {
    lan::State& s = started();
    lan::N n{context(), s};
    PcRaceMemory& m = s.memory;
    Screens screens;
    u32 session = 0;

    // `game_session`: the session is the game session object at 0x98A650
    // (its 184 bytes end where the record request begins), else a block
    // of its own.
    explicit Copy(bool hosting, bool game_session = false) {
        native_network_set_platform(pc_network_bsd_platform());
        lan::map_state(context(), s);
        for (u32 w : {0x65B51Cu, 0x65B520u, 0x65B524u}) m.put32(w, 0xFFFFFFFF);
        session = game_session ? 0x98A650 : s.heap->alloc(256);
        const u32 bytes = game_session ? 184 : 256;
        std::memset(m.at(session, bytes, true), 0, bytes);
        player(kOwn, hosting ? 4 : 0, hosting ? "10.0.0.2" : "10.0.0.3", hosting ? 2 : 0);
        m.put32(session + 24, kOwn);
        m.put32(session + 88, kOwn);
        if (hosting) {
            m.put32(session + 20, 1);
            m.put32(session + 92, kOwn);
        } else {
            player(kSecond, 0, "10.0.0.2", 2);
            m.put32(session + 20, 2);
            m.put32(session + 28, kSecond);
            m.put32(session + 92, kSecond);
            m.put32(0x7D6888, 0x51A7);
        }
        m.put8(session + 5, 1);
        m.put8(session + 7, hosting ? 1 : 0);
        m.put32(session + 108, 5);
        m.put32(session + 164, 0xFFFFFFFF);
        m.put32(lan::kSessionWord, session);
        n.clear_event_48f8e0(kListener + 4);
        n.clear_event_48f8e0(0x830BF0);
        m.put8(kListener + 20, 0);
        for (u32 a : {kLanFlags, kRaceNumber, 0x7D68A8u, 0x850B30u, 0x850B34u, 0x850B28u}) m.put32(a, 0);
        m.put32(0x850B20, 0xFFFFFFFF);
        m.put32(0x78026C, 0);
        // The own car's stage word (0) with its level (0), as the race
        // area's stage lookup last answered it.
        context().network.stage_lookup.fill(0);
        // The own car's event holds the player car work, as in a race: the
        // module's word at 0x799D18 copies it, and the race step reads the
        // car through that word.
        context().events.slots[8].argument = 0x7804B0;
    }
    void player(u32 p, std::uint16_t id, const char* address, u32 state) {
        std::memset(m.at(p, 2160, true), 0, 2160);
        n.player_433270(p);
        m.put16(p, id);
        m.put16(p + 72, id);
        m.put32(p + 8, state);
        m.put32(p + 24, state != 0 ? 1 : 0);
        m.put32(p + 580, MemoryLan::ip(address));
        m.put16(p + 584, 41455);
        m.put32(p + 588, MemoryLan::ip(address));
        n.new_writer(p + 664, p + 684, 1304);
    }
    // One frame: the session update, the start step and, in a race, the
    // race step; the race runs it in its countdown (mode 13) as well as
    // racing (mode 16), where it stamps the own entry and pings the peers.
    bool tick() {
        if (!invoke(0x490940, kListener).first) return false;
        if (!invoke(0x4F5680, 0).first) return false;
        const u32 mode = m.u32(0x78026C);
        if ((mode == 13 || mode == 16) && !invoke(0x45A280, 0).first) return false;
        return true;
    }
    template <class Done>
    bool until(double seconds, Done done) {
        return LanPeer::until(seconds, [&] { return tick() && done(); });
    }
    std::string dump() {
        std::string out = "frame " + std::to_string(m.u32(kRaceFrame)) + " entries " + std::to_string(m.u32(kBlock));
        for (u32 i = 0; i < m.u32(kBlock) && i < 6; ++i) {
            const u32 e = entry_at(i);
            const u32 p = m.u32(e);
            out += " | e" + std::to_string(i) + " id " + std::to_string(m.u32(e + 4)) + " clock " +
                   std::to_string(m.u32(e + 36)) + " heard " + std::to_string(m.u32(e + 84)) + " active " +
                   std::to_string(m.u8(e + 8)) + " player id " + std::to_string(p ? m.u16(p) : 0) + " state " +
                   std::to_string(p ? m.u32(p + 8) : 99) + " connected " + std::to_string(n.connected_456ae0(kBlock, i));
        }
        out += " sent " + std::to_string(native_network_stats().sent) + " received " +
               std::to_string(native_network_stats().received) + " dropped " +
               std::to_string(native_network_stats().dropped) + " own index " + std::to_string(m.u8(0x7DD138)) + " faults " + std::to_string(native_network_stats().faults) + " " + native_network_stats().last_fault;
        return out;
    }
    // The start mode of a LAN race once the race has begun: the LAN flags
    // say racing (the own player goes to state 3), the start is armed.
    void arm() {
        m.put32(kLanFlags, 1);
        invoke(0x4F5360, 0);
    }
};

// From the arming to the first racing frame: the countdown (mode 13) runs
// the race step, which stamps the own entry and pings the peer, whose ping
// stamps the peer's entry with this copy's race frame counter; the start
// then sets the counter back to the first race frame, below the frame the
// peer was heard at. At the first racing frame (mode 16) the peer still
// counts as connected and keeps its entry.
inline void start_racing(Copy& c, u32 peer) {
    c.arm();
    c.m.put32(0x78026C, 13);
    ASSERT_TRUE(c.until(15.0, [&] { return c.m.u8(0x850B04) != 0; })) << "no start, state " << c.m.u32(kStartState);
    const u32 i = c.m.u32(entry_at(0) + 4) == peer ? 0 : 1;
    EXPECT_GT(c.m.u32(entry_at(i) + 84), c.m.u32(kRaceFrame)) << "the peer heard in the countdown: " << c.dump();
    c.m.put32(0x78026C, 16);
    ASSERT_TRUE(c.tick()) << native_network_stats().last_fault;
    EXPECT_EQ(invoke(0x456AE0, kBlock, {i}).second & 0xFF, 1u) << "at the first racing frame: " << c.dump();
    EXPECT_EQ(c.m.u8(entry_at(i) + 8), 1u) << "at the first racing frame: " << c.dump();
}

inline u32 player_at_index(Copy& c, u32 i) { return c.m.u32(c.session + 24 + 4 * i); }

// Walks the records of one datagram as its sender packed them: after the
// two-byte head, a record whose type byte has bit 5 set takes its length
// from the datagram's last byte, bit 6 from its last two, and otherwise
// runs to the end; `take(type byte, offset, length)` sees each in order.
// A length the datagram cannot hold ends the walk.
template <class Take>
void for_each_record(const std::uint8_t* d, std::size_t size, Take&& take) {
    std::size_t end = size;
    for (std::size_t position = 2; position < end;) {
        const std::uint8_t b = d[position];
        std::size_t length = 0;
        switch (b & 0x60) {
        case 0x20:
            if (end - 1 <= position) return;
            length = d[--end];
            break;
        case 0x40:
            if (end < 2 || end - 2 <= position) return;
            end -= 2;
            length = std::size_t{d[end]} | std::size_t{d[end + 1]} << 8;
            break;
        default: length = end - position; break;
        }
        if (length == 0 || position + length > end) return;
        take(b, position, length);
        position += length;
    }
}

}  // namespace lan_test

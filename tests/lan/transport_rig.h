// What the datagram and race-state tests share: the started module over the
// in-memory LAN at 10.0.0.2, the game's socket words closed, a session in
// guest heap with player records at their game addresses, and the datagrams
// that reach a peer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lan_rig.h"
#include "support/memory_lan.h"

namespace lan_test {

using Bytes = std::vector<std::uint8_t>;
using velora::test_support::MemoryLan;

inline constexpr u32 kPlayers = 0x7D6958;
inline constexpr u32 kPlayerSize = 2160;
inline constexpr u32 kSocketWords[3] = {0x65B51C, 0x65B520, 0x65B524};

struct TransportRig {
    velora::platform::lan::State& s = started();
    velora::platform::lan::N n{context(), s};
    velora::platform::PcRaceMemory& m = s.memory;
    MemoryLan net;
    u32 session = 0;

    TransportRig() {
        velora::platform::native_network_set_platform(net.platform("10.0.0.2"));
        velora::platform::lan::map_state(context(), s);
        s.sockets = {};
        s.last_error = 0;
        for (u32 w : kSocketWords) m.put32(w, 0xFFFFFFFF);
        m.put32(0x7D6890, 0);
        m.put32(velora::platform::lan::kSessionWord, 0);
        m.put32(0x7DE418, 0);
        m.put8(0x850B04, 0);
    }
    ~TransportRig() { velora::platform::native_network_set_platform(velora::platform::PcNetworkPlatform{}); }

    static u32 player(u32 k) { return kPlayers + kPlayerSize * k; }

    // Player k: cleared, with id, state, its address record and an empty output.
    u32 make_player(u32 k, std::uint16_t id, const char* address, u32 state = 3) {
        const u32 p = player(k);
        std::memset(m.at(p, kPlayerSize, true), 0, kPlayerSize);
        m.put16(p, id);
        m.put32(p + 8, state);
        m.put32(p + 580, MemoryLan::ip(address));
        m.put16(p + 584, 41455);
        m.put32(p + 588, MemoryLan::ip(address));
        n.new_writer(p + 664, p + 684, 1304);
        return p;
    }

    // A session holding `players` in order; own is the own player record.
    u32 make_session(const std::vector<u32>& players, u32 own, u32 host, bool is_host) {
        if (session == 0) session = s.heap->alloc(256);
        std::memset(m.at(session, 256, true), 0, 256);
        m.put32(session + 20, static_cast<u32>(players.size()));
        for (std::size_t i = 0; i < players.size(); ++i) m.put32(session + 24 + 4 * static_cast<u32>(i), players[i]);
        m.put32(session + 88, own);
        m.put32(session + 92, host);
        m.put8(session + 7, is_host ? 1 : 0);
        m.put32(session + 144, 1000);
        m.put32(velora::platform::lan::kSessionWord, session);
        return session;
    }

    // A message writer in guest heap holding `bytes`.
    u32 message(const Bytes& bytes) {
        const u32 w = s.heap->alloc(24);
        const u32 buffer = s.heap->alloc(static_cast<u32>(bytes.size()) + 1);
        n.new_writer(w, buffer, static_cast<u32>(bytes.size()) + 1);
        if (!bytes.empty()) std::memcpy(m.at(buffer, bytes.size(), true), bytes.data(), bytes.size());
        m.put32(w + 8, static_cast<u32>(bytes.size()));
        return w;
    }
    // A record of `length` bytes of type `type`, its payload counting up.
    static Bytes record(std::uint8_t type, std::size_t length) {
        Bytes b(length);
        b[0] = type;
        for (std::size_t i = 1; i < length; ++i) b[i] = static_cast<std::uint8_t>(i);
        return b;
    }

    // Every datagram waiting at a peer address (port 41455), oldest first.
    std::vector<MemoryLan::Datagram> at(const char* peer) {
        std::vector<MemoryLan::Datagram> out;
        MemoryLan::Datagram d;
        while (net.take(MemoryLan::ip(peer), 41455, d)) out.push_back(d);
        return out;
    }
    // A socket of another copy.
    int peer(const char* address, unsigned short port = 41455) { return net.platform(address).open(port, false); }
    // A datagram from a peer to the own unicast socket (opened if needed).
    void deliver(const Bytes& bytes, const char* from = "10.0.0.3", unsigned short from_port = 41455) {
        n.open_socket_491990(0);
        ASSERT_TRUE(net.inject(MemoryLan::ip("10.0.0.2"), 41455, bytes, MemoryLan::ip(from), from_port));
    }
    Bytes guest(u32 address, std::size_t length) {
        const std::uint8_t* p = m.at(address, length, false);
        return Bytes(p, p + length);
    }
};

}  // namespace lan_test

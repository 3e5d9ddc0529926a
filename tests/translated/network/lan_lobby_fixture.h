// The fixture of the LAN lobby's translations: the lobby block, the host
// table, the session globals, the race settings, the network message and a
// scratch block mapped at the addresses the game keeps them; the writers'
// class table in the image; the state getter and the C runtime's copy and
// free stood in; a Winsock pair that records what is sent and answers what
// a test queues.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "support/translated_fixture.h"
#include "translated/network/network_set.h"

namespace velora::test {

using Fixture = TranslatedFixture;

inline constexpr std::uint32_t kScratch = 0x0B000000;
// The Winsock thunks the import slots hold in the tests.
inline constexpr std::uint32_t kSendThunk = 0x400300, kRecvThunk = 0x400304, kSwapThunk = 0x400308;
inline constexpr std::uint32_t kMainSocket = 7, kBroadcastSocket = 8;

// The set's pops table (with the owner call's list) and the test thunks.
inline const platform::TranslatedPops* lobby_pops() {
    static const std::vector<platform::TranslatedPops> table = [] {
        std::vector<platform::TranslatedPops> t;
        t.push_back({kSendThunk, 24});
        t.push_back({kRecvThunk, 24});
        t.push_back({kSwapThunk, 4});
        t.push_back({0x400410, 8});  // a start slot that pops two words
        for (const platform::TranslatedPops* p = platform::network_pops_table(); p->x86 != 0; ++p) t.push_back(*p);
        t.push_back({0, 0});
        return t;
    }();
    return table.data();
}

struct Datagram {
    std::vector<std::uint8_t> bytes;
    std::uint32_t ip = 0;
    std::uint16_t port = 0;
};
struct Sent {
    std::uint32_t socket;
    std::vector<std::uint8_t> bytes;
    std::uint32_t ip;
    std::uint16_t port;
};

class LanLobbyTest : public ::testing::Test {
protected:
    Fixture f{platform::network_functions, lobby_pops()};
    std::deque<Datagram> main_in, broadcast_in;
    std::vector<Sent> sent;

    void SetUp() override {
        f.block(kScratch, 0x4000);
        f.block(0x988D00, 0x2000);   // the lobby block and the lobby's tick count
        f.block(0x77FF80, 0x80);     // the host's settings
        f.block(0x7D6880, 0x80);     // the session globals
        f.block(0x7DBD00, 0x1000);   // the host table
        f.block(0x659900, 0x80);     // the host count and the LAN state
        f.block(0x65A780, 0x80);     // race settings and room text
        f.block(0x65D000, 0x1020);   // the network message
        f.block(0x830BE0, 0x40);     // the host-only listener and the join target
        f.block(0x7C23E0, 0x20);     // the player's name
        f.block(0x65B510, 0x20);     // the socket words
        f.block(0x735A00, 4);        // the stack guard's word
        f.block(0x7D6900, 0x900);    // the race records and the first player
        f.block(0x63AA00, 0x3100);   // the host's messages, the guest's start word, colours
        f.block(0x850B00, 0x40);     // the player table's last send
        f.image32(0x627C48, {0x491900});
        f.image32(0x5961FC, {kSendThunk, kRecvThunk, kSwapThunk, 0, kSwapThunk});
        f.stand_in(0x56EE70, 0, [](Fixture& x, const PcRaceCall& c) { return x.u32(c.ecx + 20); });
        f.stand_in(0x581780, 0, [](Fixture& x, const PcRaceCall& c) {
            bool ended = false;
            for (std::uint32_t i = 0; i < c.args[2]; ++i) {
                const std::uint8_t b = ended ? 0 : x.u8(c.args[1] + i);
                ended = ended || b == 0;
                x.put8(c.args[0] + i, b);
            }
            return c.args[0];
        });
        f.stand_in(0x5801A7, 0);
        // The session start's callees of the session module: the race
        // record and host message resets, this machine's player (the first
        // record not listed, listed), its fill, the next id and its store.
        f.stand_in(0x4F58F0, 0, [](Fixture& x, const PcRaceCall& c) {
            x.put32(c.ecx, 0);
            x.put32(c.ecx + 4, 0xFFFFFFFF);
            x.put32(c.ecx + 8, 0xFFFFFFFF);
            x.put8(c.ecx + 12, 0);
            x.put32(c.ecx + 16, 0);
            return 0u;
        });
        f.stand_in(0x491890, 0, [](Fixture& x, const PcRaceCall& c) {
            x.put32(c.ecx + 8, 0);
            x.put32(c.ecx + 16, 0);
            return 0u;
        });
        f.stand_in(0x453DF0, 0, [](Fixture& x, const PcRaceCall& c) {
            const std::uint32_t n = x.u32(c.ecx + 20), p = 0x7D6958 + 2160 * n;
            x.put32(c.ecx + 24 + 4 * n, p);
            x.put32(c.ecx + 20, n + 1);
            return p;
        });
        f.stand_in(0x4F4590, 0);
        f.stand_in(0x453FE0, 0, [](Fixture& x, const PcRaceCall& c) {
            x.memory.put16(c.args[0], 0x24);
            return c.args[0];
        });
        f.stand_in(0x4F46A0, 4);
        f.stand_in(0x491990, 0, [](Fixture&, const PcRaceCall& c) { return c.args[0] == 1 ? kBroadcastSocket : kMainSocket; });
        f.stand_in(kSwapThunk, 4, [](Fixture&, const PcRaceCall& c) {
            return static_cast<std::uint32_t>(((c.args[0] & 0xFF) << 8) | ((c.args[0] >> 8) & 0xFF));
        });
        f.stand_in(kSendThunk, 24, [this](Fixture& x, const PcRaceCall& c) {
            Sent s{c.args[0], x.read(c.args[1], c.args[2]), x.u32(c.args[4] + 4), 0};
            const std::uint16_t wire = x.u16(c.args[4] + 2);
            s.port = static_cast<std::uint16_t>((wire >> 8) | (wire << 8));
            sent.push_back(s);
            return c.args[2];
        });
        f.stand_in(kRecvThunk, 24, [this](Fixture& x, const PcRaceCall& c) {
            std::deque<Datagram>& q = c.args[0] == kBroadcastSocket ? broadcast_in : main_in;
            if (q.empty()) return 0xFFFFFFFFu;
            const Datagram d = q.front();
            q.pop_front();
            const std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(d.bytes.size()), c.args[2]);
            for (std::uint32_t i = 0; i < n; ++i) x.put8(c.args[1] + i, d.bytes[i]);
            x.memory.put16(c.args[4], 2);
            x.memory.put16(c.args[4] + 2, static_cast<std::uint16_t>((d.port >> 8) | (d.port << 8)));
            x.put32(c.args[4] + 4, d.ip);
            return n;
        });
    }

    std::uint32_t text(std::uint32_t at, const std::string& t) {
        for (std::size_t i = 0; i <= t.size(); ++i) f.put8(at + static_cast<std::uint32_t>(i), i < t.size() ? t[i] : 0);
        return at;
    }
    static std::uint32_t bits(float v) {
        std::uint32_t b;
        std::memcpy(&b, &v, 4);
        return b;
    }
    static float real(std::uint32_t b) {
        float v;
        std::memcpy(&v, &b, 4);
        return v;
    }
};

}  // namespace velora::test

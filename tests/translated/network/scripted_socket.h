// Socket objects whose send and receive slots a test scripts: every send is
// recorded (and may be answered by a server script), every receive hands
// out the next datagram or code queued for that socket object, then the
// empty socket's code.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "network_fixture.h"

namespace velora::test {

struct ScriptedSockets {
    struct Datagram {
        std::uint32_t address = 0;
        std::uint16_t port = 0;
        std::vector<std::uint8_t> bytes;
        std::uint32_t code = 0;  // answered instead of a datagram when not 0
    };
    struct Sent {
        std::uint32_t socket = 0, address = 0;
        std::uint16_t port = 0;
        std::vector<std::uint8_t> bytes;
    };
    std::map<std::uint32_t, std::deque<Datagram>> inbox;  // by socket object
    std::vector<Sent> sent;
    std::function<void(const Sent&)> on_send;
    std::uint32_t receives = 0;
    std::uint32_t empty = 0xFFFFFFFE;  // nothing waits
    // Answered after this many receives, whatever waits (0: never).
    std::uint32_t forever_from = 0;
    std::uint32_t forever_code = 0;

    // Slots 4 and 5 of the vtable answer through the script.
    void install(TranslatedFixture& f) {
        f.stand_in(kSlotSend, 12, [this](TranslatedFixture& x, const PcRaceCall& c) {
            Sent s{c.ecx, x.u32(c.args[0]), x.u16(c.args[0] + 4), x.read(c.args[1], c.args[2])};
            sent.push_back(s);
            if (on_send) on_send(s);
            return c.args[2];
        });
        f.stand_in(kSlotReceive, 12, [this](TranslatedFixture& x, const PcRaceCall& c) -> std::uint32_t {
            ++receives;
            if (forever_from != 0 && receives >= forever_from) return forever_code;
            auto& q = inbox[c.ecx];
            if (q.empty()) return empty;
            Datagram d = q.front();
            q.pop_front();
            if (d.code != 0) return d.code;
            x.put32(c.args[0], d.address);
            x.memory.put16(c.args[0] + 4, d.port);
            const std::uint32_t n = std::min<std::uint32_t>(c.args[2], static_cast<std::uint32_t>(d.bytes.size()));
            x.write(c.args[1], std::vector<std::uint8_t>(d.bytes.begin(), d.bytes.begin() + n));
            return static_cast<std::uint32_t>(d.bytes.size());
        });
    }
    void queue(std::uint32_t socket, std::uint32_t address, std::uint16_t port, std::vector<std::uint8_t> bytes) {
        inbox[socket].push_back({address, port, std::move(bytes), 0});
    }
    void queue_code(std::uint32_t socket, std::uint32_t code) { inbox[socket].push_back({0, 0, {}, code}); }
};

// Wire forms the servers send.
inline void put_le(std::vector<std::uint8_t>& b, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// An address reply: form 2 (9 bytes) or form 1 (12 bytes).
inline std::vector<std::uint8_t> address_reply(int form, std::uint32_t address, std::uint16_t port,
                                               std::uint8_t type = 30) {
    std::vector<std::uint8_t> b{type};
    if (form == 2) {
        put_le(b, 2, 2);
    } else {
        b.push_back(0xEE);
        put_le(b, 1, 2);
    }
    put_le(b, address, 4);
    put_le(b, port, 2);
    if (form == 1) put_le(b, 0xEEEE, 2);
    return b;
}
// A probe reply header: form 2 (15 bytes) or form 1 (18 bytes).
inline std::vector<std::uint8_t> probe_reply(int form, std::uint32_t first, std::uint16_t first_port,
                                             std::uint32_t second, std::uint16_t second_port, std::uint8_t type = 21) {
    std::vector<std::uint8_t> b{type};
    if (form == 2) {
        put_le(b, 2, 2);
    } else {
        b.push_back(0xEE);
        put_le(b, 1, 2);
    }
    put_le(b, first, 4);
    put_le(b, first_port, 2);
    if (form == 1) put_le(b, 0xEEEE, 2);
    put_le(b, second, 4);
    put_le(b, second_port, 2);
    return b;
}

// A server behind the scripted sockets, as the library expects one: it
// answers an address query with the address and port it saw, and the
// probe's stages by `result` (1: stage 2 answered from its second address's
// host on another port; 2 or 3: stage 2 left unanswered, stage 3 answered
// with the same first address or another one). Silent when not `answers`.
struct ScriptedServer {
    std::uint32_t address = 0;
    std::uint16_t port = 3075;
    bool answers = true, probes = true;
    int form = 2;
    std::uint32_t seen = 0x0A0B0C0D;  // the address it reports for the sender
    std::uint16_t seen_port = 5000;
    std::uint32_t result = 1;

    // Answers one send; false when it was not for this server.
    bool answer(ScriptedSockets& s, const ScriptedSockets::Sent& d) const {
        const bool to_main = d.address == address && d.port == port;
        const bool to_second = d.address == address && d.port == port + 1;
        if (!to_main && !to_second) return false;
        if (d.bytes.size() == 4 && d.bytes[0] == 30) {
            if (answers) s.queue(d.socket, address, port, address_reply(form, seen, seen_port));
            return true;
        }
        if (d.bytes.size() != 8 || d.bytes[0] != 20 || !probes) return true;
        const std::uint16_t second = static_cast<std::uint16_t>(port + 1);
        switch (d.bytes[4]) {
        case 0: s.queue(d.socket, address, port, probe_reply(form, seen, seen_port, address, second)); break;
        case 3:
            if (result == 1) s.queue(d.socket, address, static_cast<std::uint16_t>(port + 2),
                                     probe_reply(form, seen, seen_port, address, second));
            break;
        case 2:
            if (result != 1)
                s.queue(d.socket, address, second,
                        probe_reply(form, result == 2 ? seen : seen + 1, seen_port, address, second));
            break;
        default: break;
        }
        return true;
    }
};

}  // namespace velora::test

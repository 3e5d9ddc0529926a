// The network fixture with what the server requests need around them: the
// socket class's vtable with scripted open, bind, send and receive, a
// clock at 1000 counts a second, the random draw, the resend interval and
// the outcome tables of the image, and the frames' cookie and thread block.
#pragma once

#include <cstdint>
#include <vector>

#include "network_fixture.h"
#include "scripted_socket.h"

namespace velora::test {

inline constexpr std::uint32_t kCounterThunk = 0xFA30000, kFrequencyThunk = 0xFA30004, kAddressTextThunk = 0xFA30008;
inline std::uint64_t g_request_ticks = 0;
inline std::vector<std::uint8_t> g_random_bytes = {0x12, 0x34, 0x56, 0x78};

inline bool request_imports(vlrx86::Cpu& cpu, std::uint32_t target) {
    if (target == kCounterThunk || target == kFrequencyThunk) {
        const std::uint32_t at = platform::translated_arg(cpu, 0);
        const std::uint64_t v = target == kCounterThunk ? g_request_ticks : 1000;
        vlrx86::wr32(cpu, at, static_cast<std::uint32_t>(v));
        vlrx86::wr32(cpu, at + 4, static_cast<std::uint32_t>(v >> 32));
        platform::translated_return(cpu, 1, 4);
        return true;
    }
    if (target == kAddressTextThunk) {
        platform::translated_return(cpu, 0, 4);
        return true;
    }
    return random_bytes_import(cpu, target);
}

// The outcome table of the receive codes -8 to -2, as this fixture's image
// holds it: -2 stops silently (the empty socket), -3 reads on, -4 reports
// and stops, -5 selects no case; the rest stop silently.
inline const std::vector<std::uint8_t> kOutcomeBytes = {0, 0, 0, 7, 2, 1, 0};

class RequestFixture : public NetworkTest {
protected:
    ScriptedSockets sockets;
    std::uint32_t open_answer = 1, bind_answer = 1;
    std::vector<std::uint32_t> binds;

    void SetUp() override {
        NetworkTest::SetUp();
        f.block(0x735A00, 4);
        f.put32(0x735A00, 0xC00C1E);
        f.module.tib = kNetTib;
        f.block(kNetTib, 64);
        f.put32(kNetTib, kNetEndOfChain);
        f.image32(0x60A2F8, {kDeleter, kSlotOne, 0, kSlotTwo, kSlotSend, kSlotReceive, kSlotBare, 0x5655A0});
        f.stand_in(kSlotOne, 4, [this](TranslatedFixture&, const PcRaceCall&) { return open_answer; });
        f.stand_in(kSlotTwo, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            binds.push_back(c.args[0]);
            return bind_answer;
        });
        f.stand_in(kSlotBare, 0);
        sockets.install(f);
        random_bytes_use(f, [](vlrx86::Cpu& cpu, std::uint32_t, std::uint32_t buffer, std::uint32_t count) {
            for (std::uint32_t i = 0; i < count; ++i)
                vlrx86::wr8(cpu, buffer + i, i < g_random_bytes.size() ? g_random_bytes[i] : 0);
        });
        f.put32(0x85DEB8, kRandomSourceObject);
        f.module.import_hook = &request_imports;
        f.image32(0x5960FC, {kCounterThunk});
        f.image32(0x596104, {kFrequencyThunk});
        f.image32(0x596230, {kAddressTextThunk});
        f.stand_in(0x534A20, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.ecx, 0xFF00FF00);  // an invalid IPv4 address
            return c.ecx;
        });
        f.image32(0x628064, {bits(1.0f)});
        f.image32(0x619A34, {bits(0.0f)});
        f.image(0x5355D0 - 8, kOutcomeBytes);
        f.image(0x535B9C - 8, kOutcomeBytes);
        g_request_ticks = 5000;
        g_random_bytes = {0x12, 0x34, 0x56, 0x78};
    }

    // Seconds pass on the clock.
    static void pass(double seconds) { g_request_ticks += static_cast<std::uint64_t>(seconds * 1000.0 + 0.5); }
    std::uint32_t record(std::uint32_t address, std::uint16_t port) {
        const std::uint32_t r = f.bump(8);
        f.put32(r, address);
        f.memory.put16(r + 4, port);
        return r;
    }
    std::vector<std::uint32_t> lines(std::uint32_t file) const {
        std::vector<std::uint32_t> out;
        for (const NetLog& l : logs)
            if (l.site[0] == file) out.push_back(l.site[2]);
        return out;
    }
};

}  // namespace velora::test

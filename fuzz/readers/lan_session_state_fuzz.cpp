// A peer's player state block or start-sync payload from the input through
// the network set's reader (0x4F4950) or start sync (0x4F53D0); the first
// byte chooses which, whether this copy hosts, whether the sender is its
// host and, for the start sync, the start state. Only the player record, the reader's position and
// the start words are writable: a write anywhere else is an unmapped
// access. A block is read whole or refused as a malformed datagram before
// anything is stored; its slot count stays within the record's four; an
// echo queues at most one 12-byte record to the sender's outgoing packet,
// and nothing else of the record changes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "bridge/malformed_datagram.h"
#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "translated/network/network_set.h"
#include "fuzz_support.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kPlayer = 0x7D6958, kPlayerBytes = 2160, kCurrent = 0x7D68AC, kRace = 0x7D68A4, kStart = 0x850B00;
constexpr u32 kReader = 0x0B000000, kSession = 0x0B100000, kInput = 0x0D000000;
constexpr std::uint8_t kFill = 0xA5;

// The player's outgoing packet: the writer, its own buffer and the open
// record's offset, which the queue may change; the closed records' count and
// the waiting tail's length, which start at 0.
constexpr u32 kOut = 0x298, kOutBuffer = kOut + 20, kPacketBytes = 1304, kOpenRecord = 0x7C4;
constexpr u32 kClosedCount = 0x7E8, kTailLength = 0x858;

struct Run {
    PcRaceMemory memory;
    std::vector<std::uint8_t> player = std::vector<std::uint8_t>(kPlayerBytes, kFill);
    std::vector<std::uint8_t> reader = std::vector<std::uint8_t>(16, 0);
    std::vector<std::uint8_t> current = std::vector<std::uint8_t>(4, 0);
    std::vector<std::uint8_t> race = std::vector<std::uint8_t>(4, 0);
    std::vector<std::uint8_t> start = std::vector<std::uint8_t>(0x30, 0);
    std::vector<std::uint8_t> session = std::vector<std::uint8_t>(0x100, 0);
    std::vector<std::uint8_t> input;
    // The name slot table (0x7DCBE0, its count at 0x7DD130) empty: the
    // player's own slots are looked for there and none is taken out.
    std::vector<std::uint8_t> slots = std::vector<std::uint8_t>(0x7DD134 - 0x7DCBE0, 0);
    // The plain writer's class: its append in slot 0.
    std::vector<std::uint8_t> writer_class = {0x00, 0x19, 0x49, 0x00};
    TranslatedModule module;
    PcCallService service;

    explicit Run(std::vector<std::uint8_t> bytes) : input(std::move(bytes)) {
        memory.map(kPlayer, player.data(), player.size());
        memory.map(kReader, reader.data(), reader.size());
        memory.map(kCurrent, current.data(), current.size());
        memory.map_const(kRace, race.data(), race.size());
        memory.map(kStart, start.data(), start.size());
        memory.map_const(kSession, session.data(), session.size());
        if (!input.empty()) memory.map_const(kInput, input.data(), input.size());
        memory.map_const(0x627C48, writer_class.data(), writer_class.size());
        memory.map_const(0x7DCBE0, slots.data(), slots.size());
        module.functions = network_functions;
        module.pops = network_pops_table();
        service = [this](const PcRaceCall& c) -> u32 {
            switch (c.address) {
            case 0x4F46A0: memory.put16(c.ecx, static_cast<std::uint16_t>(c.args[0])); return 0;
            case 0x4549F0: return 0;
            default: throw std::runtime_error("unexpected callee");
            }
        };
    }
    // The outgoing packet empty, as a new player record's is.
    void empty_packet() {
        const u32 words[5] = {0x627C48, kPlayer + kOutBuffer, 0, kPacketBytes, 0};
        std::memcpy(player.data() + kOut, words, sizeof words);
        for (u32 at : {kClosedCount, kTailLength}) std::memset(player.data() + at, 0, 4);
    }
    static bool may_change(u32 at) {
        return (at >= kOut + 8 && at < kOut + 12) || (at >= kOut + 16 && at < kOut + 20) ||
               (at >= kOutBuffer && at < kOutBuffer + kPacketBytes) || (at >= kOpenRecord && at < kOpenRecord + 4);
    }
    void call(u32 address, u32 ecx, std::vector<u32> args) {
        velora::fuzz::network_call(memory, service, module, address, ecx, args);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t mode = data[0];
    if ((mode & 1) == 0) {
        // A state block: the rest of the input is the record, read from a
        // position the second byte gives.
        Run r(std::vector<std::uint8_t>(data + 2, data + size));
        const u32 at = std::min<u32>(data[1], static_cast<u32>(r.input.size()));
        const u32 words[4] = {kInput, static_cast<u32>(r.input.size()), 0, at};
        std::memcpy(r.reader.data(), words, sizeof words);
        std::memcpy(r.current.data(), &kSession, 4);
        // Hosting, and whether the block comes from this copy's host.
        const bool hosting = (mode & 2) != 0, peer = hosting || (mode & 4) != 0;
        r.session[7] = hosting ? 1 : 0;
        const u32 host = (mode & 4) != 0 ? kPlayer : 0;
        std::memcpy(r.session.data() + 92, &host, 4);
        const std::vector<std::uint8_t> before = r.player;
        bool refused = false;
        try {
            r.call(0x4F4950, kPlayer, {kReader});
        } catch (const MalformedDatagram&) {
            refused = true;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "raised: %s\n", e.what());
            __builtin_trap();
        }
        if (refused && r.player != before) __builtin_trap();
        if (!refused) {
            u32 slots;
            std::memcpy(&slots, r.player.data() + 24, 4);
            if (slots > 4) __builtin_trap();
            u32 position;
            std::memcpy(&position, r.reader.data() + 12, 4);
            if (position != at + 15 + 75 * slots) __builtin_trap();
            // A peer's address stays where its datagrams come from.
            if (peer && !std::equal(before.begin() + 580, before.begin() + 586, r.player.begin() + 580)) __builtin_trap();
        }
        return 0;
    }
    // A start-sync payload of at least ten bytes from the sender, which is
    // the host player record of this copy's session or not.
    std::vector<std::uint8_t> payload(data + 2, data + size);
    if (payload.size() < 10) payload.resize(10, 0);
    Run r(payload);
    const bool hosting = (mode & 2) != 0, from_host = (mode & 4) != 0;
    const u32 state = (mode & 8) != 0 ? (hosting ? 7u : 9u) : data[1];
    r.session[7] = hosting ? 1 : 0;
    const u32 host = from_host ? kPlayer : 0;
    std::memcpy(r.session.data() + 92, &host, 4);
    std::memcpy(r.current.data(), &kSession, 4);
    std::memcpy(r.race.data(), payload.data(), 4);  // the race of the payload, or not
    if ((mode & 16) != 0) r.race[0] ^= 1;
    std::memcpy(r.start.data() + 0x10, &state, 4);
    r.empty_packet();
    const std::vector<std::uint8_t> before = r.player;
    try {
        r.call(0x4F53D0, 0, {kInput, kPlayer});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        __builtin_trap();
    }
    // Nothing, or on a host one echo of 12 bytes after the packet's head.
    u32 length;
    std::memcpy(&length, r.player.data() + kOut + 8, 4);
    if (length != 0 && (length != 2 + 12 || !hosting || r.player[kOutBuffer + 2] != 24)) __builtin_trap();
    for (u32 at = 0; at < kPlayerBytes; ++at)
        if (!Run::may_change(at) && r.player[at] != before[at]) __builtin_trap();
    return 0;
}

// A LAN peer for tests: the network module of this process over the back
// end VLR_NET_VLAN selects, with a session of two players (the own one and
// the other copy's) in guest memory, scripted through native_network_invoke
// for a bounded time. Two test processes, each a peer, talk over a shared
// virtual-LAN directory.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "lan/lan_state.h"
#include "network/pc_network.h"
#include "network/pc_network_services.h"
#include "runtime/native_runtime_context.h"

namespace velora::test_support {

class LanPeer {
public:
    static constexpr std::uint32_t kOwn = 0x7D6958;
    static constexpr std::uint32_t kOther = kOwn + 2160;

    // The module must be started (its first tick run) before.
    LanPeer(platform::NativeRuntimeContext& context, const char* own, std::uint16_t own_id, const char* other,
            std::uint16_t other_id, bool host)
        : context_(context) {
        namespace lan = platform::lan;
        platform::native_network_set_platform(platform::pc_network_bsd_platform());
        lan::State& s = lan::state(context_);
        lan::map_state(context_, s);
        platform::PcRaceMemory& m = s.memory;
        for (std::uint32_t w : {0x65B51Cu, 0x65B520u, 0x65B524u}) m.put32(w, 0xFFFFFFFF);
        session_ = s.heap->alloc(256);
        std::memset(m.at(session_, 256, true), 0, 256);
        reset_player(kOwn, own_id, own);
        reset_player(kOther, other_id, other);
        m.put32(session_ + 20, 2);
        m.put32(session_ + 24, own_id < other_id ? kOwn : kOther);
        m.put32(session_ + 28, own_id < other_id ? kOther : kOwn);
        m.put32(session_ + 88, kOwn);
        m.put32(session_ + 92, host ? kOwn : kOther);
        m.put8(session_ + 7, host ? 1 : 0);
        m.put32(session_ + 144, 100000);
        m.put32(lan::kSessionWord, session_);
        message_ = s.heap->alloc(24);
        buffer_ = s.heap->alloc(512);
    }

    platform::PcRaceMemory& memory() { return platform::lan::state(context_).memory; }

    void reset_player(std::uint32_t p, std::uint16_t id, const char* address) {
        platform::PcRaceMemory& m = memory();
        std::memset(m.at(p, 2160, true), 0, 2160);
        m.put16(p, id);
        m.put32(p + 8, 3);
        std::uint32_t a = 0;
        unsigned char octets[4] = {};
        unsigned v[4] = {};
        std::sscanf(address, "%u.%u.%u.%u", &v[0], &v[1], &v[2], &v[3]);
        for (int i = 0; i < 4; ++i) octets[i] = static_cast<unsigned char>(v[i]);
        std::memcpy(&a, octets, 4);
        m.put32(p + 580, a);
        m.put16(p + 584, 41455);
        m.put32(p + 588, a);
        platform::lan::N(context_, platform::lan::state(context_)).new_writer(p + 664, p + 684, 1304);
    }

    // A deterministic public part of a player record with `entries` entries,
    // seeded by `seed`.
    void fill_state(std::uint32_t p, std::uint32_t entries, std::uint32_t seed) {
        platform::PcRaceMemory& m = memory();
        m.put32(p + 24, entries);
        m.put32(p + 592, 0x40 + seed);
        m.put32(p + 12, 1);
        for (std::uint32_t i = 0; i < entries; ++i) {
            const std::uint32_t e = p + 32 + 136 * i;
            for (std::uint32_t k = 0; k < 15; ++k) m.put8(e + k, static_cast<std::uint8_t>('a' + (seed + i + k) % 26));
            for (std::uint32_t k = 0; k < 16; ++k) m.put8(e + 24 + k, static_cast<std::uint8_t>(seed * 7 + i + k));
            m.put8(e + 42, 1);
            for (std::uint32_t off : {64u, 68u, 72u, 96u, 100u}) m.put32(e + off, seed * 0x01010101u + off + i);
            for (std::uint32_t k = 0; k < 15; ++k) m.put8(e + 76 + k, static_cast<std::uint8_t>('A' + (seed + k) % 26));
            for (std::uint32_t off : {104u, 108u, 112u, 116u, 120u, 124u}) m.put32(e + off, (seed + off + i) & 0xFF);
        }
    }

    // The state block of a record, as bytes.
    std::vector<std::uint8_t> state_block(std::uint32_t p) {
        platform::lan::N n(context_, platform::lan::state(context_));
        n.new_writer(message_, buffer_, 512);
        n.write_state_4f4790(p, message_);
        const std::uint32_t length = memory().u32(message_ + 8);
        const std::uint8_t* b = memory().at(buffer_, length, false);
        return std::vector<std::uint8_t>(b, b + length);
    }

    // Queues one record for the other copy (through the module's entry point).
    bool queue(const std::vector<std::uint8_t>& record) {
        platform::lan::N n(context_, platform::lan::state(context_));
        n.new_writer(message_, buffer_, 512);
        std::memcpy(memory().at(buffer_, record.size(), true), record.data(), record.size());
        memory().put32(message_ + 8, static_cast<std::uint32_t>(record.size()));
        return invoke(0x4F4ED0, kOther, {message_});
    }
    bool flush() { return invoke(0x4F4D80, kOther, {}); }
    bool receive_all() { return invoke(0x490690, 0, {0}); }

    bool invoke(std::uint32_t routine, std::uint32_t self, std::vector<std::uint32_t> args) {
        std::uint32_t out = 0;
        return platform::native_network_invoke(context_, routine, self, args.data(), args.size(), out) != 0;
    }

    // Runs `step` every few milliseconds until it answers true or the
    // deadline passes; true when it answered true.
    template <class Step>
    static bool until(double seconds, Step step) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (step()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

private:
    platform::NativeRuntimeContext& context_;
    std::uint32_t session_ = 0;
    std::uint32_t message_ = 0;
    std::uint32_t buffer_ = 0;
};

}  // namespace velora::test_support

// One received datagram from outside bytes, through the in-memory back end
// into the network module's receive loop: the first byte chooses this
// copy's role and the sender, the rest is the datagram. Shared by the
// fuzz target and the tests that run it over fixed inputs. The module runs
// over the default synthetic image (installed unless one is), so every body
// a datagram reaches reads the same image.
#pragma once

#include <cstdint>
#include <memory>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "lan/lan_state.h"
#include "runtime/native_runtime_context.h"
#include "support/lan_class_table.h"
#include "support/memory_lan.h"
#include "support/synthetic_image.h"

namespace velora::test_support {

class LanDatagramHarness {
public:
    LanDatagramHarness() : context_(new platform::NativeRuntimeContext()) {
        namespace lan = platform::lan;
        std::string why;
        if (!ensure_default_synthetic_image(&why)) throw std::runtime_error("no synthetic image: " + why);
        lan::State& s = lan::state(*context_);
        lan::map_state(*context_, s);
        lend_stream_class_table(s, table_);
        platform::native_network_set_platform(lan_.platform("10.0.0.2"));
        session_ = s.heap->alloc(256);
    }
    // No platform is left over the memory LAN once it is gone.
    ~LanDatagramHarness() {
        platform::native_network_set_platform(platform::PcNetworkPlatform{});
    }
    LanDatagramHarness(const LanDatagramHarness&) = delete;
    LanDatagramHarness& operator=(const LanDatagramHarness&) = delete;

    // Runs one input; false when the module counted a fault or left its
    // scratch stack moved (a harness failure, not a dropped datagram).
    bool run(const std::uint8_t* data, std::size_t size) {
        namespace lan = platform::lan;
        if (size < 1) return true;
        lan::State& s = lan::state(*context_);
        lan::map_state(*context_, s);
        platform::PcRaceMemory& m = s.memory;
        for (std::uint32_t w : {0x65B51Cu, 0x65B520u, 0x65B524u})
            if (m.u32(w) == 0) m.put32(w, 0xFFFFFFFF);
        const std::uint8_t mode = data[0];
        const std::uint32_t own = 0x7D6958, member = own + 2160, host = own + 2 * 2160;
        std::memset(m.at(session_, 256, true), 0, 256);
        for (std::uint32_t p : {own, member, host}) {
            std::memset(m.at(p, 2160, true), 0, 2160);
            m.put32(p + 8, 3);
            m.put16(p + 584, 41455);
            lan::N(*context_, s).new_writer(p + 664, p + 684, 1304);
        }
        m.put16(own, 4);
        m.put16(member, 8);
        m.put16(host, 12);
        m.put32(own + 580, MemoryLan::ip("10.0.0.2"));
        m.put32(member + 580, MemoryLan::ip("10.0.0.3"));
        m.put32(host + 580, MemoryLan::ip("10.0.0.4"));
        m.put32(session_ + 20, 3);
        m.put32(session_ + 24, own);
        m.put32(session_ + 28, member);
        m.put32(session_ + 32, host);
        m.put32(session_ + 88, own);
        const bool is_host = (mode & 1) != 0;
        m.put32(session_ + 92, is_host ? own : host);
        m.put8(session_ + 7, is_host ? 1 : 0);
        m.put32(session_ + 144, 1000);
        m.put32(platform::lan::kSessionWord, (mode & 8) != 0 ? 0 : session_);
        m.put32(0x7D6890, (mode & 16) != 0 ? MemoryLan::ip("10.0.0.3") : 0);
        const char* senders[4] = {"10.0.0.3", "10.0.0.4", "10.0.0.7", "10.0.0.2"};
        lan::N n(*context_, s);
        n.open_socket_491990(0);
        std::vector<std::uint8_t> bytes(data + 1, data + size);
        if (bytes.size() > 2048) bytes.resize(2048);
        lan_.inject(MemoryLan::ip("10.0.0.2"), 41455, bytes, MemoryLan::ip(senders[(mode >> 1) & 3]), 41455);
        const std::uint32_t faults = platform::native_network_stats().faults;
        const std::uint32_t sp = lan::N::sp;
        try {
            n.receive_all_490690((mode & 32) != 0 ? 1 : 0);
        } catch (...) {
            return false;
        }
        return platform::native_network_stats().faults == faults && lan::N::sp == sp;
    }

private:
    // Owns the module: its state, windows, heap and widgets end with it.
    std::unique_ptr<platform::NativeRuntimeContext> context_;
    MemoryLan lan_;
    std::vector<std::uint8_t> table_;
    std::uint32_t session_ = 0;
};

}  // namespace velora::test_support

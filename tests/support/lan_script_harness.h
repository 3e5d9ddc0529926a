// A script of datagrams from several sources into a hosting copy's receive
// loop, over the in-memory back end: each step is a source byte (one of
// eight addresses and ports, the real guest's among them), a 16-bit length
// and that many bytes. After every datagram the work it caused is checked:
// what the copy sent is bounded, goes only to sources, and the player table
// holds at most one record per source, each at the address its datagrams
// came from. Shared by the fuzz target and the tests that run it over fixed
// inputs. The module runs over the default synthetic image (installed unless
// one is), so every body a datagram reaches reads the same image.
#pragma once

#include <cstdint>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "lan/lan_state.h"
#include "runtime/native_runtime_context.h"
#include "support/lan_class_table.h"
#include "support/memory_lan.h"
#include "support/synthetic_image.h"

namespace velora::test_support {

class LanScriptHarness {
public:
    // The most datagrams one received datagram may make the host send: a
    // refused join's six leaves, one answer to a host-location request, one
    // leave for a datagram nobody took, and for each of the at most nine
    // records a flush of every player's full queue.
    static constexpr std::uint32_t kMostSendsPerDatagram = 6 + 1 + 1 + 9 * 10;
    static constexpr std::uint32_t kSources = 8;

    LanScriptHarness() : context_(over_image()) {
        namespace lan = platform::lan;
        lan::State& s = lan::state(*context_);
        lan::map_state(*context_, s);
        lend_stream_class_table(s, table_);
        platform::native_network_set_platform(lan_.platform("10.0.0.2"));
        session_ = s.heap->alloc(256);
        for (std::uint32_t i = 0; i < kSources; ++i) lan_.platform(source(i).first).open(source(i).second, false);
        lan_.platform("10.0.0.50").open(41455, false);
    }

    // The module's state ends with its context; no platform is left over
    // the memory LAN once it is gone.
    ~LanScriptHarness() {
        platform::native_network_set_platform(platform::PcNetworkPlatform{});
        delete context_;
    }
    LanScriptHarness(const LanScriptHarness&) = delete;
    LanScriptHarness& operator=(const LanScriptHarness&) = delete;

    // Source i: the guest 10.0.0.3 and strangers, some on another port.
    static std::pair<const char*, unsigned short> source(std::uint32_t i) {
        static const char* const addresses[kSources] = {"10.0.0.3", "10.0.0.9", "10.0.0.10", "10.0.0.11",
                                                        "10.0.0.12", "10.0.0.13", "10.0.0.9", "10.0.0.3"};
        return {addresses[i % kSources], static_cast<unsigned short>(i >= 6 ? 41460 : 41455)};
    }

    // Runs one script; false when a check failed, the module counted a
    // fault or its scratch stack moved.
    bool run(const std::uint8_t* data, std::size_t size) {
        namespace lan = platform::lan;
        lan::State& s = lan::state(*context_);
        lan::map_state(*context_, s);
        platform::PcRaceMemory& m = s.memory;
        for (std::uint32_t w : {0x65B51Cu, 0x65B520u, 0x65B524u})
            if (m.u32(w) == 0) m.put32(w, 0xFFFFFFFF);
        const std::uint32_t own = 0x7D6958, guest = own + 2160;
        std::memset(m.at(session_, 256, true), 0, 256);
        for (std::uint32_t k = 0; k < 10; ++k) std::memset(m.at(own + 2160 * k, 2160, true), 0, 2160);
        for (std::uint32_t p : {own, guest}) {
            m.put32(p + 8, 2);
            m.put32(p + 24, 1);
            m.put16(p + 584, 41455);
            lan::N(*context_, s).new_writer(p + 664, p + 684, 1304);
        }
        m.put16(own, 4);
        m.put16(guest, 8);
        m.put32(own + 580, MemoryLan::ip("10.0.0.2"));
        m.put32(guest + 580, MemoryLan::ip("10.0.0.3"));
        m.put32(session_ + 20, 2);
        m.put32(session_ + 24, own);
        m.put32(session_ + 28, guest);
        m.put32(session_ + 88, own);
        m.put32(session_ + 92, own);
        m.put8(session_ + 7, 1);
        m.put32(session_ + 144, 1000);
        m.put32(lan::kSessionWord, session_);
        m.put32(0x7D6890, 0);
        m.put8(0x65A7A7, 8);
        lan::N n(*context_, s);
        n.open_socket_491990(0);
        drain();
        std::size_t at = 0;
        while (at + 3 <= size) {
            const std::uint32_t from = data[at] % kSources;
            std::size_t length = data[at + 1] | std::size_t{data[at + 2]} << 8;
            at += 3;
            if (length > size - at) length = size - at;
            std::vector<std::uint8_t> bytes(data + at, data + at + length);
            at += length;
            if (bytes.size() > 2048) bytes.resize(2048);
            const auto [address, port] = source(from);
            lan_.inject(MemoryLan::ip("10.0.0.2"), 41455, bytes, MemoryLan::ip(address), port);
            const std::uint32_t faults = platform::native_network_stats().faults;
            const std::uint32_t sp = lan::N::sp;
            try {
                n.receive_all_490690(0);
            } catch (...) {
                return false;
            }
            if (platform::native_network_stats().faults != faults || lan::N::sp != sp) return false;
            for (std::uint32_t i = 0; i < kSources; ++i) sent_at(source(i).first, source(i).second);
            if (!checks(m)) return false;
        }
        return true;
    }

    std::uint32_t most_sent() const { return most_sent_; }

private:
    // Takes what the copy sent to a source since the last look, counting it.
    std::uint32_t sent_at(const char* address, unsigned short port) {
        std::uint32_t n = 0;
        MemoryLan::Datagram d;
        while (lan_.take(MemoryLan::ip(address), port, d)) ++n;
        step_sent_ += n;
        return n;
    }
    void drain() {
        for (std::uint32_t i = 0; i < kSources; ++i) sent_at(source(i).first, source(i).second);
        MemoryLan::Datagram d;
        while (lan_.take(MemoryLan::ip("10.0.0.50"), 41455, d)) {
        }
        step_sent_ = 0;
    }
    bool checks(const platform::PcRaceMemory& m) {
        const std::uint32_t sent = step_sent_;
        step_sent_ = 0;
        if (sent > most_sent_) most_sent_ = sent;
        if (sent > kMostSendsPerDatagram) return false;
        // 10.0.0.50 is named inside datagrams and never sends.
        MemoryLan::Datagram d;
        if (lan_.take(MemoryLan::ip("10.0.0.50"), 41455, d)) return false;
        const std::int32_t count = m.i32(session_ + 20);
        if (count < 1 || count > 10) return false;
        std::set<std::pair<std::uint32_t, std::uint32_t>> held;
        for (std::int32_t i = 0; i < count; ++i) {
            const std::uint32_t p = m.u32(session_ + 24 + 4 * static_cast<std::uint32_t>(i));
            if (p == m.u32(session_ + 88)) continue;
            const std::pair<std::uint32_t, std::uint32_t> where = {m.u32(p + 580), m.u16(p + 584)};
            // One record a source, at a source: the guest's, or one a datagram came from.
            if (!held.insert(where).second) return false;
            if (where != std::pair<std::uint32_t, std::uint32_t>{MemoryLan::ip("10.0.0.3"), 41455} &&
                !is_source(where))
                return false;
            if (m.u32(p + 24) > 4) return false;
        }
        return true;
    }
    static bool is_source(const std::pair<std::uint32_t, std::uint32_t>& where) {
        for (std::uint32_t i = 0; i < kSources; ++i)
            if (where == std::pair<std::uint32_t, std::uint32_t>{MemoryLan::ip(source(i).first), source(i).second})
                return true;
        return false;
    }

    // The module's context, made once the image is installed.
    static platform::NativeRuntimeContext* over_image() {
        std::string why;
        if (!ensure_default_synthetic_image(&why)) throw std::runtime_error("no synthetic image: " + why);
        return new platform::NativeRuntimeContext();
    }

    platform::NativeRuntimeContext* context_;  // outlives the module's windows
    MemoryLan lan_;
    std::vector<std::uint8_t> table_;
    std::uint32_t session_ = 0;
    std::uint32_t step_sent_ = 0;
    std::uint32_t most_sent_ = 0;
};

}  // namespace velora::test_support

// One lobby datagram from outside bytes through the in-memory back end:
// into a hosting copy's receive loop (where search requests are answered)
// or a searching copy's search step (where replies fill the host table).
// The first byte chooses the copy, the socket and whether the network set's
// translations take the datagram (the search tick, or the lobby's receive
// hook after the native receive) or, for a host with bit 5, the bulk set's
// packet reads go over it; the rest is the datagram. Shared by the fuzz target and the tests that run it over fixed
// inputs. The module runs over the default synthetic image (installed unless
// one is), so the native rows and the translations read the same image.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/malformed_datagram.h"
#include "lan/lan_state.h"
#include "runtime/native_runtime_context.h"
#include "support/lan_class_table.h"
#include "support/memory_lan.h"
#include "support/synthetic_image.h"
#include "translated/bulk/bulk_set.h"

namespace velora::test_support {

class LanLobbyHarness {
public:
    static constexpr std::uint32_t kLobby = 0x988DC8;
    static constexpr std::uint32_t kSearch = 0x988E8C;
    static constexpr std::uint32_t kHostCount = 0x659930;
    static constexpr std::uint32_t kHosts = 0x7DBDB8;

    LanLobbyHarness() : context_(new platform::NativeRuntimeContext()) {
        namespace lan = platform::lan;
        std::string why;
        if (!ensure_default_synthetic_image(&why)) throw std::runtime_error("no synthetic image: " + why);
        lan::State& s = lan::state(*context_);
        lan::map_state(*context_, s);
        lend_stream_class_table(s, table_);
        platform::native_network_set_platform(lan_.platform("10.0.0.2"));
        replies_ = lan_.platform("10.0.0.3").open(41456, true);
    }
    // No platform is left over the memory LAN once it is gone.
    ~LanLobbyHarness() {
        platform::native_network_set_platform(platform::PcNetworkPlatform{});
    }
    LanLobbyHarness(const LanLobbyHarness&) = delete;
    LanLobbyHarness& operator=(const LanLobbyHarness&) = delete;

    // Runs one input; false when the module counted a fault, left its
    // scratch stack moved or let the host table break its bounds.
    bool run(const std::uint8_t* data, std::size_t size) {
        namespace lan = platform::lan;
        if (size < 1) return true;
        lan::State& s = lan::state(*context_);
        lan::map_state(*context_, s);
        platform::PcRaceMemory& m = s.memory;
        lan::N n(*context_, s);
        for (std::uint32_t w : {0x65B51Cu, 0x65B520u, 0x65B524u})
            if (m.u32(w) == 0) m.put32(w, 0xFFFFFFFF);
        const std::uint8_t mode = data[0];
        const bool hosting = (mode & 1) != 0;
        const bool translated = (mode & 0x10) != 0;
        // The lobby session with its own player.
        const std::uint32_t own = 0x7D6958;
        std::memset(m.at(own, 2160, true), 0, 2160);
        m.put16(own, 4);
        m.put32(own + 8, 2);
        m.put32(own + 24, 1);
        m.put32(own + 580, MemoryLan::ip("10.0.0.2"));
        m.put16(own + 584, 41455);
        n.new_writer(own + 664, own + 684, 1304);
        m.put32(kLobby + 20, 1);
        m.put32(kLobby + 24, own);
        m.put32(kLobby + 88, own);
        m.put32(kLobby + 92, own);
        m.put8(kLobby + 4, 0);
        m.put8(kLobby + 5, hosting ? 1 : 0);
        m.put8(kLobby + 7, hosting ? 1 : 0);
        m.put32(lan::kSessionWord, kLobby);
        n.open_socket_491990(0);
        n.open_socket_491990(1);
        std::vector<std::uint8_t> bytes(data + 1, data + size);
        if (bytes.size() > 2048) bytes.resize(2048);
        const unsigned short port = hosting || (mode & 2) == 0 ? 41455 : 41456;
        lan_.inject(MemoryLan::ip("10.0.0.2"), port, bytes, MemoryLan::ip((mode & 4) != 0 ? "10.0.0.3" : "10.0.0.7"),
                    41456);
        const std::uint32_t faults = platform::native_network_stats().faults;
        const std::uint32_t sp = lan::N::sp;
        try {
            if (hosting && translated) {
                // The receive loop's steps up to the hook, with the hook's
                // translation: a datagram it refuses is dropped.
                if (packet_ == 0) packet_ = s.heap->alloc(2048 + 64);
                m.put32(packet_, packet_ + 64);
                m.put32(packet_ + 8, 2048);
                m.put32(packet_ + 12, 0);
                if (n.receive_491a90(packet_, 0, 0) != 0 && m.u32(packet_ + 4) >= 2) {
                    m.put32(packet_ + 12, 2);
                    try {
                        translation(s, 0x430770, kLobby, {packet_});
                    } catch (const platform::MalformedDatagram&) {
                    }
                }
            } else if (hosting && (mode & 0x20) != 0) {
                if (!bulk_reads(s, n)) return false;
            } else if (hosting) {
                n.receive_all_490690(0);
            } else if (translated) {
                m.put32(kSearch + 20, 14);
                if ((mode & 8) != 0) m.put8(kSearch + 24, 0);
                translation(s, 0x430B40, kSearch, {});
            } else {
                // A search between two requests, its table kept across inputs
                // unless the input starts a new one.
                m.put32(kSearch + 20, 14);
                if ((mode & 8) != 0) m.put8(kSearch + 24, 0);
                n.search_430b40(kSearch);
            }
        } catch (const std::exception& e) {
            last_error_ = e.what();
            return false;
        } catch (...) {
            return false;
        }
        MemoryLan::Datagram d;
        while (lan_.take(MemoryLan::ip("10.0.0.3"), 41456, d)) {
        }
        const std::int32_t hosts = m.i32(kHostCount);
        if (hosts < 0 || hosts > 25) {
            last_error_ = "host count " + std::to_string(hosts);
            return false;
        }
        for (std::int32_t i = 0; i < hosts; ++i) {
            const std::uint32_t e = kHosts + 144 * static_cast<std::uint32_t>(i);
            if (m.u8(e + 64) != 0 || m.u8(e + 81) != 0) return false;
        }
        if (platform::native_network_stats().faults != faults) {
            last_error_ = platform::native_network_stats().last_fault;
            return false;
        }
        if (lan::N::sp != sp) {
            last_error_ = "the scratch stack moved";
            return false;
        }
        return true;
    }

    MemoryLan& lan() { return lan_; }
    // What the last refused input threw.
    const std::string& last_error() const { return last_error_; }

private:
    // The bulk set's packet reads over the received record (+4 the bytes
    // held): words from the start until the record is used up, then a run
    // of bytes, after the head, as long as the byte after the head says. A read that would
    // pass the bytes held is refused as malformed, with the cursor and the
    // destination as they were; no read ever passes them.
    bool bulk_reads(platform::lan::State& s, platform::lan::N& n) {
        platform::PcRaceMemory& m = s.memory;
        if (packet_ == 0) packet_ = s.heap->alloc(2048 + 64);
        if (destination_ == 0) destination_ = s.heap->alloc(2048 + 16);
        m.put32(packet_, packet_ + 64);
        m.put32(packet_ + 8, 2048);
        m.put32(packet_ + 12, 0);
        if (n.receive_491a90(packet_, 0, 0) == 0) return true;
        const std::uint32_t held = m.u32(packet_ + 4);
        m.put32(packet_ + 12, 0);
        for (std::uint32_t i = 0; i <= 2048 / 4; ++i) {
            const std::uint32_t before = m.u32(packet_ + 12);
            try {
                bulk(s, 0x48FFD0, packet_, {});
            } catch (const platform::MalformedDatagram&) {
                if (m.u32(packet_ + 12) != before || before + 4 <= held) {
                    last_error_ = "a word read refused with room, or its cursor moved";
                    return false;
                }
                break;
            }
            if (m.u32(packet_ + 12) != before + 4 || before + 4 > held) {
                last_error_ = "a word read past the bytes held";
                return false;
            }
        }
        // The run's length: the first byte after the head.
        const std::uint32_t count = held > 2 ? m.u8(packet_ + 64 + 2) : 0;
        const std::uint32_t cursor = held < 2 ? held : 2;
        m.put32(packet_ + 12, cursor);
        for (std::uint32_t i = 0; i < 2048 + 16; ++i) m.put8(destination_ + i, 0xEE);
        bool refused = false;
        try {
            bulk(s, 0x491860, packet_, {destination_, count});
        } catch (const platform::MalformedDatagram&) {
            refused = true;
        }
        const bool fits = cursor + count <= held;
        if (refused == fits || m.u32(packet_ + 12) != (fits ? cursor + count : cursor)) {
            last_error_ = "a byte run read past the bytes held, or refused with room";
            return false;
        }
        for (std::uint32_t i = fits ? count : 0; i < 2048 + 16; ++i)
            if (m.u8(destination_ + i) != 0xEE) {
                last_error_ = "a byte run wrote past its count";
                return false;
            }
        return true;
    }
    std::uint32_t bulk(platform::lan::State& s, std::uint32_t address, std::uint32_t ecx, std::vector<std::uint32_t> args) {
        platform::TranslatedModule module = platform::lan::network_module(*context_, s);
        module.functions = platform::bulk_functions;
        module.pops = platform::bulk_pops_table();
        module.code_data = platform::bulk_code_data;
        const platform::PcCallService service = [](const platform::PcRaceCall& call) -> std::uint32_t {
            throw std::runtime_error("lobby harness: the bulk read left its set for " + std::to_string(call.address));
        };
        platform::TranslatedRegisters registers;
        registers.ecx = ecx;
        return platform::translated_call_list(s.memory, service, module, address, registers,
                                              std::span<const std::uint32_t>(args.data(), args.size()));
    }

    // The network set's routine at `address`, whatever VLR_NET_TR says.
    std::uint32_t translation(platform::lan::State& s, std::uint32_t address, std::uint32_t ecx,
                              std::vector<std::uint32_t> args) {
        const platform::TranslatedModule module = platform::lan::network_module(*context_, s);
        const platform::PcCallService service = [&](const platform::PcRaceCall& call) {
            return platform::lan::network_external(*context_, s, call);
        };
        platform::TranslatedRegisters registers;
        registers.ecx = ecx;
        return platform::translated_call_list(s.memory, service, module, address, registers,
                                              std::span<const std::uint32_t>(args.data(), args.size()));
    }

    std::uint32_t packet_ = 0, destination_ = 0;
    std::string last_error_;
    // Owns the module: its state, windows, heap and widgets end with it.
    std::unique_ptr<platform::NativeRuntimeContext> context_;
    MemoryLan lan_;
    std::vector<std::uint8_t> table_;
    int replies_ = -1;
};

}  // namespace velora::test_support

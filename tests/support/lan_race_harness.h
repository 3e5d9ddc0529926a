// One LAN race datagram from outside bytes, through the in-memory back end
// into the network module's receive loop and every race handler behind it,
// then the start packet applied and one start step. The first byte picks
// one of four copies (bit 0 host or guest, bit 1 in the lobby or racing),
// the sender (bit 2 the other copy, else the third player) and the reader
// (bit 3 the network set's translated receive loop, bit 4 its translated
// parse alone, over the bytes as received from that sender, bit 5 the bulk
// set's race control handler over the bytes as one type-24 record, the
// network set behind it, else the native loop); the rest is the datagram.
// Shared by the fuzz target and the scripted-peer tests. The module runs
// over the default synthetic image (installed unless one is), so the native
// rows and the translations read the same image and a refusal is one of
// the bytes, never of a missing image; what a session would hold (the
// host-message writers, the start-packet slot) is placed here.
#pragma once

#include <cstdint>
#include <memory>
#include <cstring>
#include <exception>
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

class LanRaceHarness {
public:
    static constexpr std::uint32_t kPlayers = 0x7D6958;
    static constexpr std::uint32_t kPlayerSize = 2160;
    static constexpr std::uint32_t kGuard = 0xA5A5A5A5;

    LanRaceHarness() : context_(new platform::NativeRuntimeContext()) {
        namespace lan = platform::lan;
        if (!ensure_default_synthetic_image(&failure)) throw std::runtime_error("no synthetic image: " + failure);
        lan::State& s = lan::state(*context_);
        lan::map_state(*context_, s);
        lend_stream_class_table(s, table_);
        platform::native_network_set_platform(lan_.platform("10.0.0.2"));
        session_ = s.heap->alloc(256);
        table_block_ = s.heap->alloc(192);
        guard_ = s.heap->alloc(16);
    }
    // No platform is left over the memory LAN once it is gone.
    ~LanRaceHarness() {
        platform::native_network_set_platform(platform::PcNetworkPlatform{});
    }
    LanRaceHarness(const LanRaceHarness&) = delete;
    LanRaceHarness& operator=(const LanRaceHarness&) = delete;

    // Runs one input; false when the module counted a fault, an applying
    // step raised, the scratch stack moved, or a guard word changed.
    bool run(const std::uint8_t* data, std::size_t size) {
        namespace lan = platform::lan;
        if (size < 1) return true;
        lan::State& s = lan::state(*context_);
        lan::map_state(*context_, s);
        platform::PcRaceMemory& m = s.memory;
        lan::N n(*context_, s);
        for (std::uint32_t w : {0x65B51Cu, 0x65B520u, 0x65B524u})
            if (m.u32(w) == 0) m.put32(w, 0xFFFFFFFF);
        // What an input left queued (the bulk control path reads no
        // socket, a reply may come back to the own one) would be the next
        // input's datagram: each starts and ends with the queue empty.
        drain();
        struct Drained {
            LanRaceHarness& h;
            ~Drained() { h.drain(); }
        } drained{*this};
        const std::uint8_t mode = data[0];
        const bool hosting = (mode & 1) != 0;
        const bool racing = (mode & 2) != 0;
        set_up(n, m, hosting, racing);
        std::vector<std::uint8_t> bytes(data + 1, data + size);
        if (bytes.size() > 2048) bytes.resize(2048);
        const char* sender = (mode & 4) != 0 ? (hosting ? "10.0.0.3" : "10.0.0.4") : "10.0.0.5";
        if ((mode & 16) == 0) lan_.inject(MemoryLan::ip("10.0.0.2"), 41455, bytes, MemoryLan::ip(sender), 41455);
        const std::uint32_t faults = platform::native_network_stats().faults;
        const std::uint32_t sp = lan::N::sp;
        const char* step = "the receive";
        try {
            if ((mode & 32) != 0)
                bulk_control(s, bytes, (mode & 4) != 0 && hosting ? kPlayers + kPlayerSize : kPlayers + 2 * kPlayerSize);
            else if ((mode & 16) != 0)
                translated_parse(s, bytes, (mode & 4) != 0 ? (hosting ? kPlayers + kPlayerSize : kPlayers + 2 * kPlayerSize) : 0);
            else if ((mode & 8) != 0)
                translated(s, 0x490690, 0x830BEC, {0});
            else
                n.receive_all_490690(0);
            step = "the start take";
            n.take_start_490290();
            step = "the start step";
            n.race_start_4f5680();
        } catch (const std::exception& e) {
            failure = std::string("raised in ") + step + ": " + e.what();
            return false;
        }
        if (platform::native_network_stats().faults != faults) {
            failure = "fault: " + platform::native_network_stats().last_fault;
            return false;
        }
        if (lan::N::sp != sp) {
            failure = "scratch stack moved";
            return false;
        }
        failure = guards_hold(m);
        return failure.empty();
    }

    // What the last run that answered false found.
    std::string failure;

    // Every guard word as placed: nothing written past the start table, the
    // race records or a player's four entries.
    // Answers what changed, empty when nothing did.
    std::string guards_hold(const platform::PcRaceMemory& m) const {
        for (std::uint32_t i = 0; i < 4; ++i)
            if (m.u32(guard_ + 4 * i) != kGuard) return "the heap past the start table";
        // Past a player's asked ids (+612 to +619), which the host fills
        // from acknowledgements, lie its leave bytes. (On a guest the
        // host's list may drop a player and a later record make a new one
        // in its record: its bytes start afresh.)
        for (std::uint32_t k = 0; k < 3 && hosting_; ++k) {
            const std::uint32_t p = kPlayers + kPlayerSize * k;
            if (m.u16(p + 620) != 0x5A5A) return "player " + std::to_string(k) + "'s bytes past its asked ids";
        }
        // A seventh race record would lie over player record 0, its value
        // words over the join id (+4): a welcome may give the own player
        // another id, nothing gives it another join id.
        return m.u32(kPlayers + 4) == kGuard ? "" : "player 0's join id";
    }

private:
    void drain() {
        MemoryLan::Datagram d;
        while (lan_.take(MemoryLan::ip("10.0.0.2"), 41455, d)) {
        }
    }

    // A routine of the network set run translated, whatever VLR_NET_TR says.
    std::uint32_t translated(platform::lan::State& s, std::uint32_t address, std::uint32_t ecx,
                             const std::vector<std::uint32_t>& args) {
        const platform::TranslatedModule module = platform::lan::network_module(*context_, s);
        platform::NativeRuntimeContext& context = *context_;
        const platform::PcCallService service = [&context, &s](const platform::PcRaceCall& call) {
            return platform::lan::network_external(context, s, call);
        };
        platform::TranslatedRegisters registers;
        registers.ecx = ecx;
        // Inside a run, as the runner enters it: the native rows it reaches
        // keep the windows mapped for it.
        struct Depth {
            platform::lan::State& s;
            ~Depth() { --s.depth; }
        } depth{s};
        ++s.depth;
        return platform::translated_call_list(s.memory, service, module, address, registers, args);
    }
    // The parse alone over the datagram as the receive leaves it (the head
    // word the length of the rest); a refusal of its bytes is an answer.
    void translated_parse(platform::lan::State& s, std::vector<std::uint8_t> bytes, std::uint32_t sender) {
        platform::PcRaceMemory& m = s.memory;
        if (bytes.size() >= 2) {
            bytes[0] = static_cast<std::uint8_t>(bytes.size() - 2);
            bytes[1] = static_cast<std::uint8_t>((bytes.size() - 2) >> 8);
        }
        if (reader_ == 0) {
            reader_ = s.heap->alloc(24);
            buffer_ = s.heap->alloc(2048);
        }
        if (!bytes.empty()) std::memcpy(m.at(buffer_, bytes.size(), true), bytes.data(), bytes.size());
        std::memset(m.at(reader_, 24, true), 0, 24);
        m.put32(reader_, buffer_);
        m.put32(reader_ + 4, static_cast<std::uint32_t>(bytes.size()));
        m.put32(reader_ + 8, 2048);
        m.put16(reader_ + 20, 41455);
        try {
            translated(s, 0x490030, 0x830BEC, {reader_, sender});
        } catch (const platform::MalformedDatagram&) {
        }
    }

    // The bytes as one type-24 record (its type byte read) through the bulk
    // set's handler, the network set behind it for the reader's copies; a
    // refusal of its bytes is an answer. Guard words follow the record: the
    // reader stops at its length, and nothing is read or written past it.
    void bulk_control(platform::lan::State& s, std::vector<std::uint8_t> bytes, std::uint32_t sender) {
        platform::PcRaceMemory& m = s.memory;
        bytes.insert(bytes.begin(), 24);
        if (bytes.size() > 256) bytes.resize(256);
        if (control_reader_ == 0) {
            control_reader_ = s.heap->alloc(24);
            control_buffer_ = s.heap->alloc(256 + 16);
        }
        std::memcpy(m.at(control_buffer_, bytes.size(), true), bytes.data(), bytes.size());
        for (std::uint32_t i = 0; i < 4; ++i)
            m.put32(control_buffer_ + static_cast<std::uint32_t>(bytes.size()) + 4 * i, kGuard);
        std::memset(m.at(control_reader_, 24, true), 0, 24);
        m.put32(control_reader_, control_buffer_);
        m.put32(control_reader_ + 4, static_cast<std::uint32_t>(bytes.size()));
        m.put32(control_reader_ + 8, static_cast<std::uint32_t>(bytes.size()));
        m.put32(control_reader_ + 12, 1);
        const platform::TranslatedModule network = platform::lan::network_module(*context_, s);
        platform::TranslatedModule bulk = network;
        bulk.functions = platform::bulk_functions;
        bulk.pops = platform::bulk_pops_table();
        bulk.next = &network;
        platform::NativeRuntimeContext& context = *context_;
        const platform::PcCallService service = [&context, &s](const platform::PcRaceCall& call) {
            return platform::lan::network_external(context, s, call);
        };
        platform::TranslatedRegisters registers;
        struct Depth {
            platform::lan::State& s;
            ~Depth() { --s.depth; }
        } depth{s};
        ++s.depth;
        try {
            const std::uint32_t args[] = {control_reader_, sender};
            platform::translated_call_list(m, service, bulk, 0x4F6020, registers, args);
        } catch (const platform::MalformedDatagram&) {
        }
        if (m.u32(control_reader_ + 12) > bytes.size()) throw std::runtime_error("read past the record");
        for (std::uint32_t i = 0; i < 4; ++i)
            if (m.u32(control_buffer_ + static_cast<std::uint32_t>(bytes.size()) + 4 * i) != kGuard)
                throw std::runtime_error("written past the record");
    }

    void set_up(platform::lan::N& n, platform::PcRaceMemory& m, bool hosting, bool racing) {
        hosting_ = hosting;
        std::memset(m.at(session_, 256, true), 0, 256);
        const std::uint32_t own = kPlayers, member = own + kPlayerSize, host = own + 2 * kPlayerSize;
        const std::uint32_t state = racing ? 3 : 2;
        const std::uint16_t ids[3] = {4, 8, 12};
        const char* addresses[3] = {"10.0.0.2", "10.0.0.3", "10.0.0.4"};
        std::uint32_t k = 0;
        for (std::uint32_t p : {own, member, host}) {
            std::memset(m.at(p, kPlayerSize, true), 0, kPlayerSize);
            m.put16(p, ids[k]);
            m.put16(p + 72, ids[k]);
            m.put32(p + 8, state);
            m.put32(p + 24, 1);
            m.put32(p + 580, MemoryLan::ip(addresses[k]));
            m.put16(p + 584, 41455);
            m.put16(p + 620, 0x5A5A);
            if (p == own) m.put32(p + 4, kGuard);
            n.new_writer(p + 664, p + 684, 1304);
            ++k;
        }
        // The guest's host is player 2; the host's own player is player 0.
        m.put32(session_ + 20, 3);
        m.put32(session_ + 24, own);
        m.put32(session_ + 28, member);
        m.put32(session_ + 32, host);
        m.put32(session_ + 88, own);
        m.put32(session_ + 92, hosting ? own : host);
        m.put8(session_ + 7, hosting ? 1 : 0);
        m.put8(session_ + 5, 1);
        m.put32(session_ + 108, 5);
        m.put32(session_ + 144, 1000);
        m.put32(platform::lan::kSessionWord, session_);
        for (std::uint32_t w = 0; w < 7; ++w) {
            const std::uint32_t writer = 0x63AFB0 + 1328 * w;
            n.new_writer(writer, writer + 24, 1304);
        }
        m.put32(0x63AA78, 0x63AA90);
        m.put32(0x63AA78 + 4, 0);
        m.put32(0x63AA78 + 8, 256);
        m.put32(0x850B1C, table_block_);
        for (std::uint32_t i = 0; i < 4; ++i) m.put32(guard_ + 4 * i, kGuard);
        m.put32(0x659944, racing ? 1 : 0);
        m.put32(0x7D68A4, 3);
        m.put32(0x850B10, racing ? 0 : (hosting ? 10 : 9));
        m.put32(0x850B20, 0xFFFFFFFF);
        // Three race entries, one per player.
        m.put32(0x850B34, 3);
        for (std::uint32_t i = 0; i < 3; ++i) m.put32(table_block_ + 32 * i, ids[i]);
        n.block_4566c0(0x7DE418);
        m.put8(0x850B04, racing ? 1 : 0);
        m.put32(0x7F1938, 100);
    }

    // Owns the module: its state, windows, heap and widgets end with it.
    std::unique_ptr<platform::NativeRuntimeContext> context_;
    MemoryLan lan_;
    std::vector<std::uint8_t> table_;
    std::uint32_t session_ = 0;
    std::uint32_t table_block_ = 0;
    std::uint32_t guard_ = 0;
    std::uint32_t reader_ = 0, buffer_ = 0, control_reader_ = 0, control_buffer_ = 0;
    bool hosting_ = false;
};

}  // namespace velora::test_support

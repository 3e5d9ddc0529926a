// The fixture of the LAN game session's translations: the session object,
// the guest object and the chain's other listeners, the session globals, the
// host table, the player records, the race records, the start words, the
// update message buffers and the line-up table mapped where the game keeps
// them; a test class table whose slots are recorded stand-ins; the
// library's heap, log and exception chain as the library's tests have them;
// each player's outgoing packet, read back record by record after the
// transport's queue has appended to it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "network_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace lan_session_fixture {

using u32 = std::uint32_t;

inline constexpr u32 kSession = 0x98A650, kGuest = 0x98A628, kServiceWord = 0x98A6FC;
inline constexpr u32 kCurrent = 0x7D68AC, kPlayers = 0x7D6958, kPlayerBytes = 2160;
inline constexpr u32 kEvent = 0x830BF0, kHosts = 0x7DBDB8;
// The test class table: slot i is the stand-in kSlotBase + 16 i, removing
// no argument, except slot 7 (one argument removed).
inline constexpr u32 kClass = 0x400900, kSlotBase = 0x400A00;
inline constexpr u32 slot_thunk(u32 i) { return kSlotBase + 16 * i; }
// A reply object's read (its class's slot 1), removing its two arguments.
inline constexpr u32 kReplyReadThunk = 0x400B00;
// The socket's receive import (its slot in the game's import table).
inline constexpr u32 kReceiveImport = 0x400C00;
// A class whose slot 0 is the change-tracking append.
inline constexpr u32 kTracking = 0x491940, kTrackingClass = 0x400980;
// A player's outgoing packet: the writer at +0x298 over its own 1304 bytes,
// the open record's offset, the closed records' lengths and their count.
inline constexpr u32 kOutgoing = 0x298, kOpenRecord = 0x7C4, kClosedLengths = 0x7C8, kClosedCount = 0x7E8;
inline constexpr u32 kWriterClass = 0x627C48, kPacketBytes = 1304;

inline const platform::TranslatedPops* session_pops() {
    static const std::vector<platform::TranslatedPops> table = [] {
        std::vector<platform::TranslatedPops> t;
        for (const platform::TranslatedPops* p = pops_with_output(); p->x86 != 0; ++p) t.push_back(*p);
        for (u32 i = 0; i < 10; ++i) t.push_back({slot_thunk(i), i == 7 ? 4u : 0u});
        t.push_back({kReplyReadThunk, 8});
        t.push_back({kReceiveImport, 24});
        std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.x86 < b.x86; });
        t.push_back({0, 0});
        return t;
    }();
    return table.data();
}

struct Queued {
    u32 player;
    std::vector<std::uint8_t> bytes;
};

class LanSessionTest : public ::testing::Test {
protected:
    TranslatedFixture f{platform::network_functions, session_pops()};
    std::vector<u32> slot_calls;  // slot numbers, in order
    std::vector<u32> slot_objects;
    u32 slot_answer[10] = {};
    std::vector<u32> deleted;

    void SetUp() override {
        f.block(0x85DE80, 0x40);
        f.block(kNetHeap, 0x20000);
        f.block(kNetObjects, 0x2000);
        f.heap_next = kNetHeap + 0x10;
        f.heap_end = kNetHeap + 0x20000;
        f.module.tib = kNetTib;
        f.block(kNetTib, 64);
        f.put32(kNetTib, kNetEndOfChain);
        f.block(0x735A00, 4);
        f.block(0x988D00, 0x1F00);  // the lobby, the listeners, the session and the guest object
        f.block(0x830BE0, 0x60);    // the global event object, the join target, the slot name
        f.block(0x7D6880, 0x100);   // the session globals and the race records
        f.block(0x7D6958, kPlayerBytes * 10);
        f.block(0x7DBD00, 0x1000);  // the host table
        f.block(0x7DCBC0, 0x40);    // the target host identity
        f.block(0x77FF80, 0xB0);    // lobby settings and the open's words
        f.block(0x659900, 0x180);   // host count, cursor, LAN mode, connection class
        f.block(0x65A780, 0x80);    // race settings
        f.block(0x68C800, 0x40);
        f.block(0x7C23E0, 0x120);   // the licence profile
        f.block(0x850B00, 0x40);    // the start words
        f.block(0x63AFB0, 0x530 * 8);
        f.block(0x8369C0, 4);
        f.block(0x989320, 0x10);
        f.stand_in(kNetAlloc, 0, [](TranslatedFixture& x, const PcRaceCall& c) { return x.bump(c.args[0]); });
        f.stand_in(0x5802CF, 0, [](TranslatedFixture& x, const PcRaceCall& c) { return x.bump(c.args[0]); });
        f.stand_in(0x5801A7, 0);
        f.stand_in(kNetLog, 0);
        f.stand_in(kDeleter, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            deleted.push_back(c.ecx);
            return 0u;
        });
        std::vector<u32> slots;
        for (u32 i = 0; i < 10; ++i) {
            slots.push_back(slot_thunk(i));
            f.stand_in(slot_thunk(i), i == 7 ? 4 : 0, [this, i](TranslatedFixture&, const PcRaceCall& c) {
                slot_calls.push_back(i);
                slot_objects.push_back(c.ecx);
                return slot_answer[i];
            });
        }
        f.image32(kClass, slots);
        f.image32(kTrackingClass, {kTracking});
        f.image32(kWriterClass, {0x491900});
        for (u32 i = 0; i < 10; ++i) {
            const u32 out = player(i) + kOutgoing;
            f.put32(out, kWriterClass);
            f.put32(out + 4, out + 20);
            f.put32(out + 12, kPacketBytes);
        }
    }
    void TearDown() override { EXPECT_EQ(f.u32(kNetTib), kNetEndOfChain) << "fs:[0] restored"; }

    static u32 player(u32 i) { return kPlayers + kPlayerBytes * i; }
    // The records queued to each player, in player order and in the order
    // queued: a packet opens with its 2-byte head, and each record the
    // queue closed carries its length code (0x20 or 0x40) in its first
    // byte, taken off here (no record type the tests queue has those bits).
    std::vector<Queued> queued() const {
        std::vector<Queued> all;
        for (u32 i = 0; i < 10; ++i) {
            const u32 p = player(i), out = p + kOutgoing;
            const u32 length = f.u32(out + 8);
            if (length == 0) continue;
            const u32 data = f.u32(out + 4);
            u32 at = 2;
            for (u32 n = 0; n < f.u32(p + kClosedCount); ++n) {
                const u32 m = f.u32(p + kClosedLengths + 4 * n);
                std::vector<std::uint8_t> bytes = f.read(data + at, m);
                bytes[0] = static_cast<std::uint8_t>(bytes[0] & ~(m < 256 ? 0x20 : 0x40));
                all.push_back({p, bytes});
                at += m;
            }
            EXPECT_EQ(f.u32(p + kOpenRecord), at) << "the open record follows the closed ones";
            all.push_back({p, f.read(data + at, length - at)});
        }
        return all;
    }
    // Every player's packet emptied.
    void clear_queued() {
        for (u32 i = 0; i < 10; ++i) {
            f.put32(player(i) + kOutgoing + 8, 0);
            f.put32(player(i) + kOutgoing + 16, 0);
            f.put32(player(i) + kClosedCount, 0);
        }
    }
    // A session record at `s` (the class table's) holding the players given.
    void session(u32 s, const std::vector<u32>& players, u32 own = 0, u32 host = 0) {
        f.put32(s, kClass);
        f.put32(s + 20, static_cast<u32>(players.size()));
        for (std::size_t i = 0; i < players.size(); ++i) f.put32(s + 24 + 4 * static_cast<u32>(i), players[i]);
        f.put32(s + 88, own);
        f.put32(s + 92, host);
        f.put32(kCurrent, s);
    }
    std::vector<u32> calls_made() const {
        std::vector<u32> made;
        for (const PcRaceCall& c : f.calls) made.push_back(c.address);
        return made;
    }
    static u32 bits(float v) {
        u32 b;
        std::memcpy(&b, &v, 4);
        return b;
    }
    static float real(u32 b) {
        float v;
        std::memcpy(&v, &b, 4);
        return v;
    }
    static std::vector<std::uint8_t> le(u32 v, u32 n = 4) {
        std::vector<std::uint8_t> b;
        for (u32 i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return b;
    }
    // Player p's outgoing packet once `records` are queued into it from
    // empty, each record's length below 256: the head placeholder, the
    // records in order, each but the last closed with the code 0x20; the
    // length, the write position 2, the open record's offset, the closed
    // records' lengths and count. Stated as far as they differ from now.
    void packet_writes(test_support::GuestWrites& w, u32 p, const std::vector<std::vector<std::uint8_t>>& records) const {
        std::vector<std::uint8_t> bytes = {0, 0};
        u32 open = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            open = static_cast<u32>(bytes.size());
            bytes.insert(bytes.end(), records[i].begin(), records[i].end());
            if (i + 1 < records.size()) {
                bytes[open] |= 0x20;
                w.changes(f.memory, p + kClosedLengths + 4 * static_cast<u32>(i), le(static_cast<u32>(records[i].size())));
            }
        }
        w.changes(f.memory, p + kOutgoing + 20, bytes);
        w.changes(f.memory, p + kOutgoing + 8, le(static_cast<u32>(bytes.size())));
        w.changes(f.memory, p + kOutgoing + 16, le(2));
        w.changes(f.memory, p + kOpenRecord, le(open));
        w.changes(f.memory, p + kClosedCount, le(static_cast<u32>(records.size()) - 1));
    }
};

}  // namespace lan_session_fixture
}  // namespace velora::test

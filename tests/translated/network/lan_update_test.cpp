// The LAN link listener's frame through the fixture, with the transport's
// own bodies running under it and only what lies outside the set stood in:
// the draining gate, the join confirmation records' tick sums, a joining
// guest settling, and the flush of a tail block.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "support/guest_ranges.h"
#include "support/translated_fixture.h"
#include "translated/network/network_set.h"

namespace velora::test::lan_update_tests {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kScratch = 0x0B000000, kTib = 0x0C100000;
constexpr std::uint32_t kSession = kScratch + 0x100, kOwn = kScratch + 0x1000, kPeer = kScratch + 0x2000;
constexpr std::uint32_t kListener = 0x830BEC;
constexpr std::uint32_t kThunks = 0x400500;
constexpr std::uint32_t thunk(std::uint32_t slot) { return kThunks + 4 * slot; }
constexpr std::uint32_t kSlotPops[20] = {0, 24, 24, 4, 12, 4, 12, 12, 4, 0, 0, 0, 0, 0, 0, 0, 0, 36, 0, 20};

const platform::TranslatedPops* update_pops() {
    static const std::vector<platform::TranslatedPops> table = [] {
        std::vector<platform::TranslatedPops> t;
        for (std::uint32_t slot = 1; slot < 20; ++slot)
            if (kSlotPops[slot] != 0) t.push_back({thunk(slot), kSlotPops[slot]});
        for (const platform::TranslatedPops* p = platform::network_pops_table(); p->x86 != 0; ++p) t.push_back(*p);
        std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.x86 < b.x86; });
        t.push_back({0, 0});
        return t;
    }();
    return table.data();
}

class LanUpdateTest : public ::testing::Test {
protected:
    TranslatedFixture f{platform::network_functions, update_pops()};
    std::vector<Bytes> sent;
    std::uint32_t ticks = 1;

    void SetUp() override {
        f.block(kScratch, 0x4000);
        f.block(0x7D6880, 0x100);   // the session word, start generations, race records
        f.block(0x65B510, 0x20);    // the socket words
        f.block(0x830BE0, 0x40);    // the frame counter, the listener, the join ticks
        f.block(0x850B00, 0x40);    // the update count
        f.block(0x63D900, 0x600);   // the shared state packet
        f.block(0x65A700, 0x100);   // the race set-up record
        f.block(0x659900, 0x100);   // the mode record
        f.block(0x7DCB00, 0x700);   // the player-slot records
        f.block(0x988DA0, 0x40);
        f.block(kTib, 0x40);
        f.put32(kTib, 0xFFFFFFFF);
        f.module.tib = kTib;
        f.image32(0x627C48, {0x491900});
        std::vector<std::uint32_t> words;
        for (std::uint32_t slot = 0; slot < 20; ++slot) words.push_back(thunk(slot));
        f.image32(0x5961F8, words);
        for (std::uint32_t w : {0x65B51Cu, 0x65B520u, 0x65B524u}) f.put32(w, 5);
        f.put32(0x63D930, 0x627C48);
        f.put32(0x63D934, 0x63DA00);
        f.put32(0x63D93C, 0x400);
        for (std::uint32_t slot : {3u, 5u})
            f.stand_in(thunk(slot), 4, [](TranslatedFixture&, const PcRaceCall& c) {
                return ((c.args[0] & 0xFF) << 8) | ((c.args[0] >> 8) & 0xFF);
            });
        f.stand_in(thunk(1), 24, [this](TranslatedFixture& x, const PcRaceCall& c) {
            sent.push_back(x.read(c.args[1], c.args[2]));
            return c.args[2];
        });
        f.stand_in(thunk(2), 24, [](TranslatedFixture&, const PcRaceCall&) { return 0xFFFFFFFFu; });
        f.stand_in(0x43FA00, 0, [this](TranslatedFixture&, const PcRaceCall&) { return ticks; });
        for (std::uint32_t a : {0x454060u, 0x4F4590u, 0x438510u, 0x4541F0u}) f.stand_in(a, 0);
        f.stand_in(0x490290, 0);
        f.stand_in(0x491890, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.ecx + 8, 0);
            x.put32(c.ecx + 16, 0);
            return 0u;
        });
        f.stand_in(0x454BB0, 4);
        // The host messages' update buffers, each its own record object
        // and its bytes after its head, for the set's rebuild to write in.
        f.block(0x63AFB0, 5 * 1328);
        for (std::uint32_t t = 0; t < 5; ++t) {
            const std::uint32_t b = 0x63AFB0 + 1328 * t;
            f.put32(b, 0x627C48);
            f.put32(b + 4, b + 24);
            f.put32(b + 12, 1304);
        }
    }
    // A guest whose host is the peer, both taking part unless told.
    void session(bool hosting, std::uint32_t own_state = 1) {
        f.put32(0x7D68AC, kSession);
        f.put8(kSession + 5, 1);
        f.put8(kSession + 7, hosting ? 1 : 0);
        f.put32(kSession + 0x14, 2);
        f.put32(kSession + 0x18, kOwn);
        f.put32(kSession + 0x1C, kPeer);
        f.put32(kSession + 0x54, 0xFFFFFFFF);
        f.put32(kSession + 0x58, kOwn);
        f.put32(kSession + 0x5C, hosting ? kOwn : kPeer);
        f.memory.put16(kOwn, 8);
        f.memory.put16(kPeer, 4);
        f.put32(kOwn + 8, own_state);
        f.put32(kPeer + 8, 1);
        for (std::uint32_t p : {kOwn, kPeer}) {
            f.put32(p + 0x298, 0x627C48);
            f.put32(p + 0x29C, p + 0x298 + 20);
            f.put32(p + 0x2A4, 1304);
        }
    }
    static Bytes le(std::uint32_t v, std::uint32_t n = 4) {
        Bytes b;
        for (std::uint32_t i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return b;
    }
    std::uint32_t session_word(std::uint32_t at) const { return f.u32(kSession + at); }
    // Player p's outgoing packet after this frame's `records` (each below
    // 256 bytes) were queued into it empty and the flush sent it: the head
    // word, the records with every one but the last closed with the code
    // 0x20, the trailer of the closed lengths last first; the open record's
    // offset and the closed lengths stay; the length, the write position
    // and the closed count are back at 0 (the reset is a stand-in that
    // clears the first two).
    void flushed(test_support::GuestWrites& w, std::uint32_t p, const std::vector<Bytes>& records) const {
        Bytes bytes = {0, 0};
        std::vector<std::uint32_t> closed;
        std::uint32_t open = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            open = static_cast<std::uint32_t>(bytes.size());
            bytes.insert(bytes.end(), records[i].begin(), records[i].end());
            if (i + 1 < records.size()) {
                bytes[open] |= 0x20;
                closed.push_back(static_cast<std::uint32_t>(records[i].size()));
            }
        }
        for (std::size_t i = closed.size(); i-- > 0;) bytes.push_back(static_cast<std::uint8_t>(closed[i]));
        const std::uint32_t head = bytes.size() < 3 ? 0 : static_cast<std::uint32_t>(bytes.size()) - 2;
        bytes[0] = static_cast<std::uint8_t>(head), bytes[1] = static_cast<std::uint8_t>(head >> 8);
        w.changes(f.memory, p + 0x2AC, bytes);
        w.changes(f.memory, p + 0x7C4, le(open));
        for (std::size_t i = 0; i < closed.size(); ++i) w.changes(f.memory, p + 0x7C8 + 4 * static_cast<std::uint32_t>(i), le(closed[i]));
    }
    // The own player's state record as the state writer puts it after the
    // type byte 25: id, no sub-player, the address (IPv4, port, second
    // IPv4), the per-player value, the join substate's low byte.
    Bytes state_record(std::uint32_t own, std::uint32_t substate) const {
        EXPECT_EQ(f.u32(own + 0x18), 0u) << "the rows' own player has no sub-player";
        Bytes b = {25, f.u8(own), f.u8(own + 1), 0};
        for (const std::uint32_t at : {0x244u, 0x245u, 0x246u, 0x247u, 0x248u, 0x249u, 0x24Cu, 0x24Du, 0x24Eu, 0x24Fu})
            b.push_back(f.u8(own + at));
        b.push_back(f.u8(own + 0x250));
        b.push_back(static_cast<std::uint8_t>(substate));
        return b;
    }
    // A guest's full update of one tick, stated before the call: the
    // frame counters (the session's, the update count, each listed player's
    // three, the network frame counter); the own state pair tracked with the
    // substate `substate` it has after its step; the host's silence counter;
    // the guest status record (the own state byte, no race record) to the
    // host, which zeroes the host's status counter; the state packet rebuilt
    // and, when its length changed, queued to every other player; every
    // player with records flushed, its flush counter 0. `early` are the
    // records each player got before the status (the join confirmations).
    test_support::GuestWrites guest_update(std::uint32_t substate,
                                           const std::map<std::uint32_t, std::vector<Bytes>>& early = {}) const {
        test_support::GuestWrites w;
        // The walks keep to the session's ten slots, whatever the count says.
        const std::uint32_t own = session_word(0x58), host = session_word(0x5C);
        const std::uint32_t count = std::min<std::uint32_t>(session_word(0x14), 10);
        std::map<std::uint32_t, std::vector<Bytes>> records = early;
        const std::uint32_t state = f.u32(own + 8);
        records[host].push_back({16, static_cast<std::uint8_t>((state & 15) | ((substate + 1) & 3) << 5)});
        const Bytes packet = state_record(own, substate);
        const bool changed = f.u32(0x63D938) != packet.size();
        if (changed)
            for (std::uint32_t i = 0; i < count; ++i)
                if (const std::uint32_t p = session_word(0x18 + 4 * i); p != own) records[p].push_back(packet);
        w.changes(f.memory, 0x63D944, le(f.u32(0x63D938) & 0xFFFF, 2));
        w.changes(f.memory, 0x63D938, le(static_cast<std::uint32_t>(packet.size())));
        w.changes(f.memory, 0x63D940, le(static_cast<std::uint32_t>(packet.size())));
        w.changes(f.memory, f.u32(0x63D934), packet);
        w.changes(f.memory, kSession + 0x94, le(session_word(0x94) + 1));
        w.changes(f.memory, 0x850B18, le(f.u32(0x850B18) + 1));
        w.changes(f.memory, 0x830BE8, le(f.u32(0x830BE8) + 1));
        if (state == session_word(0x9C) && substate == session_word(0xA0)) {
            w.changes(f.memory, kSession + 0x98, le(session_word(0x98) + 1));
        } else {
            w.changes(f.memory, kSession + 0x9C, le(state));
            w.changes(f.memory, kSession + 0xA0, le(substate));
            w.changes(f.memory, kSession + 0x98, le(0));
        }
        w.changes(f.memory, own + 0x0C, le(substate));
        w.changes(f.memory, host + 0x254, le(f.u32(host + 0x254) + 1));
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t p = session_word(0x18 + 4 * i);
            const bool sent = records.count(p) != 0;
            w.changes(f.memory, p + 0x288, le(f.u32(p + 0x288) + 1));
            w.changes(f.memory, p + 0x28C, le(sent ? 0 : f.u32(p + 0x28C) + 1));
            w.changes(f.memory, p + 0x290, le(p == host ? 0 : f.u32(p + 0x290) + 1));
            if (sent) flushed(w, p, records.at(p));
        }
        return w;
    }
    // A player record's reset: the id, the join id, the state, the seats
    // 0; its four entries reset (name, identity, id, flags, the two words
    // after them 0, the online id and the next word -1, the last byte and
    // the four flags 0); the address, port, silence, pending flags, asked
    // ids, leave bytes 0; +624 and +636 -1; the four counters from +644 and
    // +632 at 3,600; the packet's length and position, the open record,
    // the closed count and the tail 0; the link state 2.
    void reset_writes(test_support::GuestWrites& w, std::uint32_t p) const {
        const Bytes zero(4, 0), minus(4, 0xFF);
        w.changes(f.memory, p, {0, 0});
        for (const std::uint32_t at : {4u, 8u, 20u, 24u}) w.changes(f.memory, p + at, zero);
        for (std::uint32_t e = 0; e < 4; ++e) {
            const std::uint32_t entry = p + 32 + 136 * e;
            w.changes(f.memory, entry, {0});
            for (const std::uint32_t at : {24u, 28u, 32u, 36u, 44u, 52u, 104u, 116u, 120u, 124u}) w.changes(f.memory, entry + at, zero);
            w.changes(f.memory, entry + 40, {0, 0, 0, 0});
            w.changes(f.memory, entry + 56, minus);
            w.changes(f.memory, entry + 60, minus);
            w.changes(f.memory, entry + 128, {0});
        }
        for (const std::uint32_t at : {580u, 584u, 588u, 596u, 600u, 612u, 616u, 628u, 640u, 672u, 680u, 1988u, 2024u, 2132u, 2136u})
            w.changes(f.memory, p + at, zero);
        w.changes(f.memory, p + 604, {0, 0, 0});
        w.changes(f.memory, p + 620, {0, 0, 0});
        w.changes(f.memory, p + 624, minus);
        w.changes(f.memory, p + 636, minus);
        w.changes(f.memory, p + 632, le(3600));
        for (std::uint32_t i = 0; i < 4; ++i) w.changes(f.memory, p + 644 + 4 * i, le(3600));
        for (const std::uint32_t at : {576u, 2140u, 16u, 17u}) w.changes(f.memory, p + at, {0});
        w.changes(f.memory, p + 12, le(2));
    }
    // A player's state byte with no sub-player: its state and its
    // substate plus one in bits 5 and 6.
    std::uint8_t state_byte(std::uint32_t p, std::uint32_t substate) const {
        EXPECT_EQ(f.u32(p + 0x18), 0u) << "the rows' players have no sub-player";
        return static_cast<std::uint8_t>((f.u32(p + 8) & 15) | ((substate + 1) & 3) << 5);
    }
    // A host's full update of one tick, stated before the call, for rows
    // whose players stay: the counters, the own pair tracked (a host holds
    // substate 0); host messages 0 to 3 rebuilt in their buffers (plain
    // writers: a build spends a version only when its length changed, and
    // then marks it pending for every other player); +0xA4 at -1 (mode bit
    // 0 clear); each other player its silence tick, and if taking part message 2
    // while the own pair changed within six frames or a pending one once
    // its counter passed 7, a status record once it passed 10; the state
    // packet; every player with records, or with a tail past seven frames,
    // flushed. No forward slot is in use; a tail-only flush is the row's.
    test_support::GuestWrites host_update() const { return host_update({}); }
    // The same where the host frame refuses the players `refused` (each in
    // state 7): each is removed, its record reset and the list closed up
    // behind it; what the frame would have given it goes with the reset.
    test_support::GuestWrites host_update(const std::vector<std::uint32_t>& refused) const {
        test_support::GuestWrites w;
        const std::uint32_t own = session_word(0x58);
        const std::uint32_t count = std::min<std::uint32_t>(session_word(0x14), 10);
        std::vector<std::uint32_t> players;
        for (std::uint32_t i = 0; i < count; ++i) players.push_back(session_word(0x18 + 4 * i));
        std::map<std::uint32_t, std::uint32_t> c288, c28c, c290;
        for (const std::uint32_t p : players) c288[p] = f.u32(p + 0x288) + 1, c28c[p] = f.u32(p + 0x28C) + 1, c290[p] = f.u32(p + 0x290) + 1;
        w.changes(f.memory, own + 0x0C, le(0));
        w.changes(f.memory, kSession + 0x94, le(session_word(0x94) + 1));
        w.changes(f.memory, 0x850B18, le(f.u32(0x850B18) + 1));
        w.changes(f.memory, 0x830BE8, le(f.u32(0x830BE8) + 1));
        const std::uint32_t state = f.u32(own + 8);
        std::uint32_t still = 0;
        if (state == session_word(0x9C) && session_word(0xA0) == 0) {
            still = session_word(0x98) + 1;
        } else {
            w.changes(f.memory, kSession + 0x9C, le(state));
            w.changes(f.memory, kSession + 0xA0, le(0));
        }
        w.changes(f.memory, kSession + 0x98, le(still));
        // The host messages.
        std::map<std::uint32_t, Bytes> pending;
        std::vector<Bytes> message(7);
        std::uint32_t sum = 0;
        for (std::uint32_t t = 0; t < 7; ++t) {
            const std::uint32_t b = 0x63AFB0 + 1328 * t, seq = session_word(0x68 + 4 * t);
            if (t > 3) {
                // Not built this frame (no race number); none is pending in these rows.
                sum += seq;
                continue;
            }
            Bytes record = {static_cast<std::uint8_t>(t)};
            for (const std::uint8_t x : le(seq)) record.push_back(x);
            if (t == 1) {
                const Bytes settings = f.read(0x65A7A4, 40);
                record.insert(record.end(), settings.begin(), settings.end());
            }
            if (t == 2)
                for (const std::uint32_t p : players)
                    if (const std::uint32_t st = f.u32(p + 8); st != 0 && st != 7)
                        record.insert(record.end(), {f.u8(p), f.u8(p + 1), state_byte(p, p == own ? 0 : f.u32(p + 0x0C))});
            const std::uint32_t held = f.u32(b + 8);
            const bool spent = record.size() != static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(held)));
            if (spent) {
                for (std::uint32_t i = 0; i < 4; ++i) record[1 + i] = static_cast<std::uint8_t>((seq + 1) >> (8 * i));
                w.changes(f.memory, kSession + 0x68 + 4 * t, le(seq + 1));
                for (const std::uint32_t p : players)
                    if (p != own) pending[p].resize(7), pending[p][t] = 1;
            }
            w.changes(f.memory, b + 20, le(held, 2));
            w.changes(f.memory, b + 22, {0});
            w.changes(f.memory, b + 8, le(static_cast<std::uint32_t>(record.size())));
            w.changes(f.memory, b + 16, le(spent ? 5 : static_cast<std::uint32_t>(record.size())));
            w.changes(f.memory, f.u32(b + 4), record);
            message[t] = record;
            sum += spent ? seq + 1 : seq;
        }
        w.changes(f.memory, kSession + 0xA4, le(0xFFFFFFFF));
        // The removals: each refused player's slot closed up in turn, the
        // pointers after it one down, the count one lower.
        std::vector<std::uint32_t> list;
        for (std::uint32_t i = 0; i < 10; ++i) list.push_back(session_word(0x18 + 4 * i));
        std::uint32_t left = count;
        const auto gone = [&](std::uint32_t p) { return std::find(refused.begin(), refused.end(), p) != refused.end(); };
        for (const std::uint32_t p : refused) {
            EXPECT_EQ(f.u32(p + 8), 7u) << "a refused player is gone";
            const auto at = std::find(list.begin(), list.begin() + left, p);
            std::copy(at + 1, list.begin() + left, at);
            --left;
            reset_writes(w, p);
        }
        w.changes(f.memory, kSession + 0x14, le(left));
        for (std::uint32_t i = 0; i < 10; ++i) w.changes(f.memory, kSession + 0x18 + 4 * i, le(list[i]));
        std::map<std::uint32_t, std::vector<Bytes>> records;
        for (const std::uint32_t p : players) {
            if (p == own || gone(p)) continue;
            Bytes flags = f.read(p + 0x258, 7);
            for (std::uint32_t t = 0; t < 7; ++t)
                if (pending.count(p) != 0 && pending[p][t] != 0) flags[t] = 1;
            const std::uint32_t st = f.u32(p + 8);
            // A player still joining (state 0) takes its silence tick too:
            // a join never finished times out as any other player does.
            const std::uint32_t silence = f.u32(p + 0x254) + 1;
            if (st != 7) w.changes(f.memory, p + 0x254, le(silence));
            if (st != 0 && st != 7) {
                const bool r = f.u32(p + 0x2A0) != 0 || static_cast<std::int32_t>(silence) > static_cast<std::int32_t>(session_word(0x90)) ||
                               (static_cast<std::int32_t>(c28c[p]) > 7 && f.u32(p + 0x858) != 0);
                for (std::uint32_t t = 0; t < 7; ++t)
                    if ((r && flags[t] != 0 && static_cast<std::int32_t>(c288[p]) > 7) || (t == 2 && static_cast<std::int32_t>(still) < 6)) {
                        EXPECT_LT(t, 4u) << "a message these rows do not build";
                        records[p].push_back(message[t]);
                        flags[t] = 0;
                        c288[p] = 0;
                    }
                if (r && static_cast<std::int32_t>(c290[p]) > 10) {
                    Bytes status = {15};
                    for (const std::uint8_t x : le(sum)) status.push_back(x);
                    if (st == 1 || st == 2) status.insert(status.end(), {0xFF, 0xFF});
                    records[p].push_back(status);
                    c290[p] = 0;
                }
            }
            w.changes(f.memory, p + 0x258, flags);
        }
        const Bytes packet = state_record(own, 0);
        if (f.u32(0x63D938) != packet.size())
            for (const std::uint32_t p : players)
                if (p != own && !gone(p)) records[p].push_back(packet);
        w.changes(f.memory, 0x63D944, le(f.u32(0x63D938) & 0xFFFF, 2));
        w.changes(f.memory, 0x63D938, le(static_cast<std::uint32_t>(packet.size())));
        w.changes(f.memory, 0x63D940, le(static_cast<std::uint32_t>(packet.size())));
        w.changes(f.memory, f.u32(0x63D934), packet);
        for (const std::uint32_t p : players) {
            if (gone(p)) continue;
            const bool sent = records.count(p) != 0;
            w.changes(f.memory, p + 0x288, le(c288[p]));
            w.changes(f.memory, p + 0x28C, le(sent ? 0 : c28c[p]));
            w.changes(f.memory, p + 0x290, le(c290[p]));
            if (sent) flushed(w, p, records.at(p));
        }
        return w;
    }
};

struct GateCase {
    const char* what;
    bool with_session;
    std::uint8_t active, close;
    std::uint32_t kind;
};

TEST_F(LanUpdateTest, DrainingGateCases) {
    const GateCase cases[] = {
        {"no session", false, 1, 0, 0},
        {"inactive session", true, 0, 0, 0},
        {"an event waiting", true, 1, 0, 2},
    };
    for (const GateCase& c : cases) {
        session(true);
        if (!c.with_session) f.put32(0x7D68AC, 0);
        f.put8(kSession + 5, c.active);
        f.put8(kListener + 0x14, c.close);
        f.put32(kListener + 4, c.kind);
        f.put32(0x830BE8, 41);
        f.calls.clear();
        const auto gate = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x490940, kListener, {});
        EXPECT_EQ(r.removed, 0u) << c.what;
        // The frame counter alone: the session, its players and the
        // listener are left.
        EXPECT_TRUE(gate.wrote(test_support::GuestWrites().u32(0x830BE8, 0))) << c.what;
        EXPECT_TRUE(f.calls_to(0x454060).empty()) << c.what << ": no full update";
        EXPECT_EQ(f.calls_to(thunk(2)).size(), 1u) << c.what << ": the socket drained";
    }
}

TEST_F(LanUpdateTest, JoinConfirmationRecordsAtASumOfSeven) {
    for (const std::uint32_t before : {5u, 6u}) {
        session(false);
        f.put32(kOwn + 0x0C, 0);
        f.put32(kPeer + 0x0C, 1);
        f.put8(kPeer + 0x10, 1);
        f.put32(0x830C04, before);
        f.put32(kPeer + 0x2A0, 0);
        // At a sum of seven the peer joining (+0x0C 1) and confirmed gets
        // the record 19 with 1 first; the accumulator keeps the rest by 6.
        std::map<std::uint32_t, std::vector<Bytes>> confirmed;
        if (before + 1 > 6) confirmed[kPeer].push_back({19, 1});
        test_support::GuestWrites w = guest_update(0, confirmed);
        w.changes(f.memory, 0x830C04, le(before + 1 > 6 ? (before + 1) % 6 : before + 1));
        const auto frame = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x490940, kListener, {});
        EXPECT_TRUE(frame.wrote(w)) << before;
        EXPECT_EQ(r.eax, f.u32(0x830BE8));
        if (before + 1 > 6) {
            EXPECT_EQ(f.u32(0x830C04), 1u) << "7 keeps 1";
        } else {
            EXPECT_EQ(f.u32(0x830C04), 6u) << "6 sends nothing";
        }
    }
}

TEST_F(LanUpdateTest, JoiningGuestWithoutLowerUnconfirmedPlayersSettles) {
    session(false);
    f.put32(kOwn + 0x0C, 1);
    f.put32(kSession + 0xA8, 100);
    f.memory.put16(kPeer, 4);  // lower, but the host record
    // Settled (substate 0), the accumulator taking the tick; the countdown
    // untouched.
    test_support::GuestWrites w = guest_update(0);
    w.changes(f.memory, 0x830C04, le(1));
    const auto frame = test_support::GuestDiff::writable(f.memory);
    f.run(0x490940, kListener, {});
    EXPECT_TRUE(frame.wrote(w));
    EXPECT_EQ(f.u32(kOwn + 0x0C), 0u);
    EXPECT_EQ(f.u32(kSession + 0xA8), 100u) << "the countdown untouched";
}

TEST_F(LanUpdateTest, RequiredIdsCountOfMinusOneWaits) {
    for (const std::uint32_t listed : {0xFFFFFFFFu, 0u}) {
        session(false);
        f.put32(kOwn + 0x0C, 2);
        f.put32(kSession + 0x54, listed);
        // With no list the guest waits at 2; with an empty one it takes its
        // turn: substate 1 and the countdown 720.
        test_support::GuestWrites w = guest_update(listed == 0 ? 1 : 2);
        if (listed == 0) w.changes(f.memory, kSession + 0xA8, le(720));
        const auto frame = test_support::GuestDiff::writable(f.memory);
        f.run(0x490940, kListener, {});
        EXPECT_TRUE(frame.wrote(w)) << listed;
        EXPECT_EQ(f.u32(kOwn + 0x0C), listed == 0 ? 1u : 2u) << listed;
        if (listed == 0) {
            EXPECT_EQ(f.u32(kSession + 0xA8), 720u);
        }
    }
}

TEST_F(LanUpdateTest, CountersAndTheFrameCounter) {
    session(true);
    f.put32(0x830BE8, 9);
    f.put32(kPeer + 0x288, 3);
    // The own state pair already seen: no host message is forced out.
    f.put32(kSession + 0x9C, 1);
    f.put32(kSession + 0xA0, 0);
    f.put32(kSession + 0x98, 100);
    const test_support::GuestWrites w = host_update();
    const auto frame = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x490940, kListener, {});
    EXPECT_TRUE(frame.wrote(w));
    EXPECT_EQ(r.eax, 10u);
    EXPECT_EQ(f.u32(0x830BE8), 10u);
    EXPECT_EQ(f.u32(0x850B18), 1u);
    EXPECT_EQ(f.u32(kSession + 0x94), 1u);
    EXPECT_EQ(f.u32(kOwn + 0x0C), 0u) << "a host holds substate 0";
    EXPECT_EQ(f.u32(kSession + 0x98), 101u) << "an unchanged state pair counted";
    EXPECT_EQ(f.u32(kPeer + 0x288), 4u);
}

// ---- Counts a peer gave ---------------------------------------------------------------

// A race-record count past the table's six: the seventh record is never
// looked at.
TEST_F(LanUpdateTest, RaceRecordWalkStopsAtSix) {
    const struct {
        std::uint32_t count, owned;
        std::uint8_t found;
    } cases[] = {{0x7FFFFFFF, 5, 1}, {0x7FFFFFFF, 6, 0}, {0, 0, 0}, {0xFFFFFFFF, 0, 0}};
    for (const auto& c : cases) {
        session(false);
        f.block(0x7D68E0, 20 * 8);
        for (std::uint32_t i = 0; i < 8; ++i) f.memory.put16(0x7D68E0 + 20 * i, 0xFFF0);
        f.memory.put16(0x7D68E0 + 20 * c.owned, 8 | 2);  // the own id, sub-player 2
        f.put32(kSession + 0x60, c.count);
        f.put32(0x7D68A4, 3);
        f.put32(0x7D68A8, 1);
        const auto walk = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4904E0, 0, {}).eax & 0xFF, c.found) << c.count << " " << c.owned;
        // Not found: the word takes the value of 0x7D68A4; found, it keeps its own.
        test_support::GuestWrites missed;
        if (c.found == 0) missed.u32(0x7D68A8, 3);
        EXPECT_TRUE(walk.wrote(missed)) << c.count << " " << c.owned;
    }
}

// A required-id count past ten would read the count's own word as an id.
TEST_F(LanUpdateTest, RequiredIdsWalkStopsAtTen) {
    for (const std::uint32_t listed : {10u, 11u, 0x7FFFFFFFu}) {
        session(false);
        f.memory.put16(kOwn, 0x7FFF);
        f.memory.put16(kPeer, 4);
        f.put32(kOwn + 0x0C, 2);
        for (std::uint32_t r = 0; r < 10; ++r) f.memory.put16(kSession + 0x40 + 2 * r, 4);
        f.put32(kSession + 0x54, listed);
        f.put32(kSession + 0xA8, 5);
        // Every one of the ten listed ids (4, the host's) present: its turn,
        // substate 1 and the countdown 720.
        test_support::GuestWrites w = guest_update(1);
        w.changes(f.memory, kSession + 0xA8, le(720));
        const auto frame = test_support::GuestDiff::writable(f.memory);
        f.run(0x490940, kListener, {});
        EXPECT_TRUE(frame.wrote(w)) << listed;
        EXPECT_EQ(f.u32(kOwn + 0x0C), 1u) << listed << ": every one of the ten present";
        EXPECT_EQ(f.u32(kSession + 0xA8), 720u) << listed;
    }
}

// A player count past ten: the session's ten slots are walked, the words
// after them never taken for players.
TEST_F(LanUpdateTest, PlayerWalksStopAtTen) {
    session(false);
    f.put32(kSession + 0x14, 0x7FFFFFFF);
    std::vector<std::uint32_t> peers{kOwn, kPeer};
    for (std::uint32_t i = 2; i < 10; ++i) {
        const std::uint32_t p = kScratch + 0x2000 + 0x400 * (i - 1) + 0x1000;
        peers.push_back(p);
    }
    f.block(kScratch + 0x4000, 0x3000);
    for (std::uint32_t i = 0; i < 10; ++i) {
        const std::uint32_t p = peers[i];
        f.put32(kSession + 0x18 + 4 * i, p);
        if (i >= 2) {
            f.memory.put16(p, static_cast<std::uint16_t>(20 + i));
            f.put32(p + 0x298, 0x627C48);
            f.put32(p + 0x29C, p + 0x298 + 20);
            f.put32(p + 0x2A4, 1304);
        }
    }
    // The required-id words right after the slots hold no player.
    for (std::uint32_t r = 0; r < 10; ++r) f.memory.put16(kSession + 0x40 + 2 * r, 0xEEEE);
    // Every one of the ten listed players counted and sent the state
    // packet; the words after the slots taken for none.
    test_support::GuestWrites w = guest_update(0);
    w.changes(f.memory, 0x830C04, le(1));
    const auto frame = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x490940, kListener, {});
    EXPECT_TRUE(frame.wrote(w));
    EXPECT_EQ(r.eax, f.u32(0x830BE8));
    // The own player and the host send and reset their own; the others are
    // only counted.
    for (std::uint32_t i = 2; i < 10; ++i) EXPECT_EQ(f.u32(peers[i] + 0x290), 1u) << "player " << i << " counted once";
}

// The machine's slot records from the last of at most ten, then at most four
// sub-players of a peer.
TEST_F(LanUpdateTest, AnnouncerKeepsToTenSlotsAndFourSubPlayers) {
    session(false);
    f.image(0x659930, {});
    f.put32(0x659944, 1);
    f.put32(0x7DD130, 0x7FFFFFFF);
    for (std::uint32_t i = 0; i < 10; ++i) f.put8(0x7DCBE0 + 136 * i + 0x80, i == 9 ? 0 : 1);
    f.write(0x7DCBE0 + 136 * 9 + 0x81, {0x5A, 0x5A, 0x5A});  // so that a write beside the flag shows
    const std::uint32_t third = kScratch + 0x3000;
    f.put32(kSession + 0x14, 3);
    f.put32(kSession + 0x20, third);
    f.put32(third + 8, 1);
    f.put32(third + 0x18, 100);
    for (std::uint32_t e = 0; e < 5; ++e) f.put8(third + 0x20 + 136 * e + 0x80, e < 4 ? 1 : 0);
    const auto first = test_support::GuestDiff::writable(f.memory);
    f.run(0x490810, 0, {});
    // The tenth slot, the last one walked, first, and it alone.
    EXPECT_TRUE(first.wrote(test_support::GuestWrites().u8(0x7DCBE0 + 136 * 9 + 0x80, 1)));
    const auto second = test_support::GuestDiff::writable(f.memory);
    f.run(0x490810, 0, {});
    EXPECT_TRUE(second.wrote(test_support::GuestWrites())) << "no fifth sub-player";
}

// ---- The host frame, the state packet and the flush -------------------------------------

class LanUpdateHostTest : public LanUpdateTest {
protected:
    // Extra players a whole record (2,160 bytes) apart, so that a reset of
    // one writes none of another's fields.
    static constexpr std::uint32_t kExtras = 0x0B010000;
    void SetUp() override {
        LanUpdateTest::SetUp();
        f.block(kExtras, 0x900 * 3);
    }
    std::uint32_t extra(std::uint32_t i, std::uint32_t state) {
        const std::uint32_t p = kExtras + 0x900 * i;
        f.memory.put16(p, static_cast<std::uint16_t>(10 + i));
        f.put32(p + 8, state);
        f.put32(p + 0x298, 0x627C48);
        f.put32(p + 0x29C, p + 0x298 + 20);
        f.put32(p + 0x2A4, 1304);
        return p;
    }
    void list(const std::vector<std::uint32_t>& players) {
        f.put32(kSession + 0x14, static_cast<std::uint32_t>(players.size()));
        for (std::size_t i = 0; i < players.size(); ++i) f.put32(kSession + 0x18 + 4 * static_cast<std::uint32_t>(i), players[i]);
    }
};

// The removal runs in the set: each refused player's record is reset
// (state 0, ready 2) and the list closed up.
TEST_F(LanUpdateHostTest, TwoRefusedNeighboursAreBothRemoved) {
    session(true);
    const std::uint32_t a = extra(0, 7), b = extra(1, 7), c = extra(2, 0);
    list({kOwn, a, b, c});
    const test_support::GuestWrites w = host_update({a, b});
    const auto frame = test_support::GuestDiff::writable(f.memory);
    f.run(0x490940, kListener, {});
    EXPECT_TRUE(frame.wrote(w));
    EXPECT_EQ(f.u32(kSession + 0x14), 2u);
    EXPECT_EQ(f.u32(kSession + 0x18), kOwn);
    EXPECT_EQ(f.u32(kSession + 0x1C), c);
    for (const std::uint32_t p : {a, b}) {
        EXPECT_EQ(f.u32(p + 8), 0u);
        EXPECT_EQ(f.u32(p + 12), 2u);
    }
}

// A refused player leaves the list at its first removal; the frame does not
// come back to it.
TEST_F(LanUpdateHostTest, ARefusedPlayerIsRemovedOnce) {
    session(true);
    const std::uint32_t a = extra(0, 7);
    list({kOwn, a});
    const test_support::GuestWrites w = host_update({a});
    const auto frame = test_support::GuestDiff::writable(f.memory);
    f.run(0x490940, kListener, {});
    EXPECT_TRUE(frame.wrote(w));
    EXPECT_EQ(f.u32(kSession + 0x14), 1u);
    EXPECT_EQ(f.u32(kSession + 0x18), kOwn);
    EXPECT_EQ(f.u32(a + 12), 2u);
}

TEST_F(LanUpdateHostTest, TheStatePacketGoesOutOnlyWhenItChanged) {
    // Nothing the own state writer puts differs from the bytes already there
    // and the length is as before: nothing queued. A length alone differing
    // queues it for every other player.
    // The peer is not taking part, so that no host message is queued for it.
    for (const bool longer : {false, true}) {
        session(true);
        f.put32(kPeer + 8, 0);
        f.put32(kPeer + 0x2A0, 0);
        f.put32(kPeer + 0x858, 0);
        f.put32(0x63D938, 0);
        const test_support::GuestWrites settling = host_update();
        const auto settled = test_support::GuestDiff::writable(f.memory);
        f.run(0x490940, kListener, {});  // the packet as this state writes it
        EXPECT_TRUE(settled.wrote(settling)) << longer;
        const std::uint32_t length = f.u32(0x63D938);
        ASSERT_GT(length, 0u);
        if (longer) f.put32(0x63D938, length + 1);
        sent.clear();
        f.put32(kPeer + 0x2A0, 0);
        const test_support::GuestWrites w = host_update();
        const auto frame = test_support::GuestDiff::writable(f.memory);
        f.run(0x490940, kListener, {});
        EXPECT_TRUE(frame.wrote(w)) << longer;
        EXPECT_EQ(f.u8(0x63D946), 0u) << longer;
        EXPECT_EQ(!sent.empty(), longer) << longer << ": queued, then flushed in the same update";
    }
}

TEST_F(LanUpdateHostTest, ATailIsFlushedAtEightFramesNotSeven) {
    for (const std::uint32_t before : {6u, 7u}) {
        session(true);
        f.put32(kPeer + 8, 0);
        f.put32(0x63D938, 0);
        f.run(0x490940, kListener, {});  // the state packet settled
        f.put32(kPeer + 0x2A0, 0);
        f.put32(kPeer + 0x858, 3);
        f.put32(kPeer + 0x28C, before);
        f.put8(kPeer + 0x854, 0x5C);
        f.write(kPeer + 0x7EC, {0xA1, 0xB2, 0xC3});
        test_support::GuestWrites w = host_update();
        if (before + 1 > 7) {
            // The tail behind the head word: its tag and its three bytes;
            // the head the send leaves is the whole length less 2 (4); the
            // tail taken, the flush counter 0.
            w.changes(f.memory, kPeer + 0x2AC, {4, 0, 0x5C, 0xA1, 0xB2, 0xC3});
            w.changes(f.memory, kPeer + 0x858, le(0));
            w.changes(f.memory, kPeer + 0x28C, le(0));
        }
        const auto frame = test_support::GuestDiff::writable(f.memory);
        f.run(0x490940, kListener, {});
        EXPECT_TRUE(frame.wrote(w)) << before;
        if (before + 1 > 7) {
            EXPECT_EQ(f.u32(kPeer + 0x28C), 0u) << "flushed at 8";
            EXPECT_EQ(f.u32(kPeer + 0x858), 0u);
        } else {
            EXPECT_EQ(f.u32(kPeer + 0x28C), 7u) << "kept at 7";
            EXPECT_EQ(f.u32(kPeer + 0x858), 3u);
        }
    }
}

}  // namespace
}  // namespace velora::test::lan_update_tests

// The LAN transport's twin cases of several calls: records queued into a
// player's packet and flushed, datagrams parsed and received, the host's
// and the guest's frames, the session closed, the in-race records and the
// lobby records on a guest and on the host. Each
// lays players at their game addresses and a session in the scratch block,
// then drives the calls in order, each call's record or changed counters
// laid before it. Read by the transport twin table and the transport
// family's differential target.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "support/twin_steps.h"

namespace velora::test::lan_transport_steps {

using test_support::twin;
using test_support::TwinBytes;
using test_support::TwinSent;
using test_support::TwinStep;
using test_support::TwinSteps;
using u32 = std::uint32_t;
using u8 = std::uint8_t;
using Bytes = std::vector<u8>;

inline constexpr u32 kWriterTable = 0x627C48, kSessionWord = 0x7D68AC, kListener = 0x830BEC;
// The game's own session blocks: the LAN race's and the lobby's.
inline constexpr u32 kLanSessionBlock = 0x98A650, kLobbySessionBlock = 0x988DC8;
inline constexpr u32 kPlayers = 0x7D6958, kPlayerSize = 2160;
// A player's fields the steps move: its state, the frames since it was
// last acknowledged and since its last status, its silence, its packet's
// length and bytes, the records queued, the tail block's length.
inline constexpr u32 kState = 8, kHeard = 0x10, kConfirmed = 0x11, kSilence = 0x254, kSinceAck = 0x288;
inline constexpr u32 kFrames = 0x28C, kSinceStatus = 0x290, kOutLength = 0x2A0, kPacket = 0x2AC, kQueued = 0x7E8;
inline constexpr u32 kTail = 0x858;
// The scratch block: the session, a writer or reader, the bytes it holds.
inline constexpr u32 kSession = twin(0x000), kView = twin(0x100), kViewBytes = twin(0x200);

inline constexpr u32 player_at(u32 k) { return kPlayers + kPlayerSize * k; }
inline constexpr u32 ip(u8 a, u8 b, u8 c, u8 d) {
    return u32{a} | (u32{b} << 8) | (u32{c} << 16) | (u32{d} << 24);
}

inline TwinBytes w32(u32 at, u32 v) { return TwinBytes::words(at, {v}); }
inline TwinBytes w16(u32 at, u32 v) { return TwinBytes::raw(at, {static_cast<u8>(v), static_cast<u8>(v >> 8)}); }
inline TwinBytes b8(u32 at, u8 v) { return TwinBytes::raw(at, {v}); }

// Player k cleared, with its id, state, address record (port 41455) and an
// empty writer over its packet.
inline TwinBytes player(u32 k, std::uint16_t id, u32 address, u32 state = 3) {
    Bytes b(kPlayerSize, 0);
    const auto put = [&b](u32 at, u32 v, int n = 4) {
        for (int i = 0; i < n; ++i) b[at + static_cast<u32>(i)] = static_cast<u8>(v >> (8 * i));
    };
    put(0, id, 2);
    put(kState, state);
    put(580, address);
    put(584, 41455, 2);
    put(588, address);
    put(664, kWriterTable);
    put(668, player_at(k) + 684);
    put(676, 1304);
    return TwinBytes::raw(player_at(k), std::move(b));
}

// A session of `players` in order, cleared, in the scratch block (or at
// `at`, one of the game's own session blocks).
inline TwinBytes session(std::initializer_list<u32> players, u32 own, u32 host, bool is_host, u32 at = kSession) {
    Bytes b(256, 0);
    const auto put = [&b](u32 at, u32 v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<u32>(i)] = static_cast<u8>(v >> (8 * i));
    };
    put(20, static_cast<u32>(players.size()));
    u32 i = 0;
    for (const u32 p : players) put(24 + 4 * i++, p);
    put(88, own);
    put(92, host);
    b[7] = is_host ? 1 : 0;
    put(144, 1000);
    return TwinBytes::raw(at, std::move(b));
}

// The state every case starts from: the game's socket words closed, no
// race entries, the race not started, the session word naming the block.
inline std::vector<TwinBytes> ground(std::initializer_list<TwinBytes> more) {
    std::vector<TwinBytes> out = {TwinBytes::words(0x65B51C, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}), w32(0x7D6890, 0),
                                  w32(0x7DE418, 0), b8(0x850B04, 0), w32(kSessionWord, kSession)};
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

// A message writer over `bytes`, one byte of room after them.
inline std::vector<TwinBytes> message(const Bytes& bytes, u32 length_word = 0) {
    const u32 n = static_cast<u32>(bytes.size());
    return {TwinBytes::words(kView, {kWriterTable, kViewBytes, length_word != 0 ? length_word : n, n + 1, 0}),
            TwinBytes::raw(kViewBytes, bytes)};
}
// A record of `length` bytes of type `type`, its payload counting up.
inline Bytes record(u8 type, std::size_t length) {
    Bytes b(length);
    b[0] = type;
    for (std::size_t i = 1; i < length; ++i) b[i] = static_cast<u8>(i);
    return b;
}
// A reader over `bytes`, read from `at`.
inline std::vector<TwinBytes> reader(const Bytes& bytes, u32 at) {
    const u32 n = static_cast<u32>(bytes.size());
    return {TwinBytes::words(kView, {kViewBytes, n, n, at, 0, 41455}), TwinBytes::raw(kViewBytes, bytes)};
}

inline std::vector<TwinBytes> join(std::vector<TwinBytes> a, const std::vector<TwinBytes>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A step of `routine` with `self` and `args`, its bytes laid before it and
// expected after it, its answer's low byte `al` when it is not -1.
inline TwinStep step(const char* note, u32 routine, u32 self, std::vector<u32> args, std::vector<TwinBytes> placed,
                     std::vector<TwinBytes> expected, int al = -1) {
    TwinStep s{{note, routine, self, std::move(args), std::move(placed), std::move(expected)}};
    if (al >= 0) {
        s.call.result = static_cast<u32>(al);
        s.call.mask = 0xFF;
    }
    return s;
}
inline TwinStep with_sent(TwinStep s, std::initializer_list<TwinSent> sent) {
    s.sent.insert(s.sent.end(), sent.begin(), sent.end());
    return s;
}

// ---- The queue and its flush ----------------------------------------------------------

inline TwinSteps queue_and_flush() {
    const u32 own = player_at(0), p = player_at(1);
    const char* peer = "10.0.0.3";
    TwinSteps c{"records queued and flushed",
                ground({player(0, 0x0004, ip(10, 0, 0, 2)), player(1, 0x0008, ip(10, 0, 0, 3)),
                        session({own, p}, own, own, true)}),
                {peer},
                {}};
    auto queue = [&](const char* note, const Bytes& r, std::vector<TwinBytes> expected = {}, u32 length_word = 0) {
        return step(note, 0x4F4ED0, p, {kView}, message(r, length_word), std::move(expected));
    };
    auto flush = [&](const char* note, std::vector<TwinBytes> placed = {}, std::vector<TwinBytes> expected = {}) {
        return step(note, 0x4F4D80, p, {}, std::move(placed), std::move(expected));
    };
    // Records of 10, 300 and 7 bytes: one datagram of 322, the sender's id
    // high byte first while on the wire, the head word put back after.
    c.steps.push_back(queue("a record of 10 bytes", record(19, 10), {TwinBytes::raw(p + kPacket, {0, 0, 19})}));
    c.steps.push_back(queue("a record of 300 bytes", record(24, 300)));
    c.steps.push_back(queue("a record of 7 bytes", record(28, 7)));
    c.steps.push_back(with_sent(
        flush("three records flushed", {w32(p + kFrames, 9)},
              {w16(p + kPacket, 320), w32(p + kOutLength, 0), w32(p + kQueued, 0), w32(p + kFrames, 0)}),
        {{peer, 1, 0, 322,
          {TwinBytes::raw(0, {0x00, 0x04, 19 | 0x20}), TwinBytes::raw(12, {24 | 0x40}), TwinBytes::raw(312, {28}),
           TwinBytes::raw(319, {0x2C, 0x01, 0x0A})}}}));
    // 255 and 256 bytes: one trailer byte, then two, low byte first.
    c.steps.push_back(queue("a record of 255 bytes", record(24, 255)));
    c.steps.push_back(queue("a record of 2 bytes", record(19, 2)));
    c.steps.push_back(with_sent(flush("255 bytes flushed"),
                                {{peer, 1, 0, 2 + 255 + 2 + 1,
                                  {TwinBytes::raw(2, {24 | 0x20}), TwinBytes::raw(2 + 255 + 2, {0xFF})}}}));
    c.steps.push_back(queue("a record of 256 bytes", record(24, 256)));
    c.steps.push_back(queue("a record of 2 bytes", record(19, 2)));
    c.steps.push_back(with_sent(flush("256 bytes flushed"),
                                {{peer, 1, 0, 2 + 256 + 2 + 2,
                                  {TwinBytes::raw(2, {24 | 0x40}), TwinBytes::raw(2 + 256 + 2, {0x00, 0x01})}}}));
    // The ninth record stays open; the tenth flushes nine first.
    for (int i = 0; i < 8; ++i) c.steps.push_back(with_sent(queue("a record of 3 bytes", record(24, 3)), {{peer, 0}}));
    c.steps.push_back(with_sent(queue("the ninth record", record(24, 3), {w32(p + kQueued, 8)}), {{peer, 0}}));
    c.steps.push_back(with_sent(queue("the tenth record", record(19, 3), {w32(p + kOutLength, 5)}),
                                {{peer, 1, 0, 2 + 9 * 3 + 8}}));
    // 1,303 bytes never fit: dropped, nothing flushed.
    c.steps.push_back(with_sent(
        queue("a record of 1,303 bytes", record(24, 1303), {w32(p + kOutLength, 5), w32(p + kQueued, 0)}),
        {{peer, 0}}));
    // A record that does not fit behind the others flushes them first.
    c.steps.push_back(
        with_sent(queue("a record of 1,300 bytes", record(24, 1300), {w32(p + kOutLength, 1302)}), {{peer, 1}}));
    // The fit tests in 64 bits: a record or tail length near the top of its
    // word never wraps into a fit.
    c.steps.push_back(flush("the long record flushed"));
    c.steps.push_back(queue("a record whose length is near the top of its word", record(24, 4),
                            {w32(p + kOutLength, 0)}, 0xFFFFFFF0));
    c.steps.push_back(queue("a record of 3 bytes", record(19, 3)));
    c.steps.push_back(with_sent(flush("a tail length near the top of its word", {w32(p + kTail, 0xFFFFFFFF)},
                                      {w32(p + kTail, 0xFFFFFFFF)}),
                                {{peer, 1, 0, 5}}));
    // The flush empties the packet even when nothing can be sent.
    c.steps.push_back(flush("no address to send to", {w32(p + kTail, 0), w32(p + 580, 0), w32(p + 588, 0)},
                            {w32(p + kOutLength, 0)}));
    return c;
}

// ---- The parse ----------------------------------------------------------------------------

inline TwinSteps parse() {
    const u32 own = player_at(0), p = player_at(1), other = player_at(2);
    TwinSteps c{"datagrams parsed",
                ground({player(0, 0x0004, ip(10, 0, 0, 2)), player(1, 0x0008, ip(10, 0, 0, 3)),
                        session({own, p}, own, own, true)}),
                {"10.0.0.3", "10.0.0.9"},
                {}};
    // The datagram's source address, when given, in the receive record's
    // sender words.
    auto parsed = [&](const char* note, const Bytes& d, u32 from, int al, std::vector<TwinBytes> expected = {},
                      std::vector<TwinBytes> placed = {}, u32 source = 0) {
        std::vector<TwinBytes> laid = join(std::move(placed), reader(d, 0));
        if (source != 0) laid.push_back(w32(kView + 16, source));
        return step(note, 0x490030, kListener, {kView, from}, std::move(laid), std::move(expected), al);
    };
    // 322 bytes: records at 2 (code 0x20), 12 (0x40) and 312 (0), lengths
    // 10, 300 and 7 from the trailer; each record's type byte written back
    // plain, the reader left at the trailer.
    Bytes d(322, 0);
    d[0] = 0x40;
    d[1] = 0x01;
    d[2] = 19 | 0x20;
    d[3] = 1;
    d[12] = 24 | 0x40;
    d[13] = 3;
    d[312] = 24;
    d[313] = 3;
    d[319] = 0x2C;
    d[320] = 0x01;
    d[321] = 0x0A;
    c.steps.push_back(parsed("three records", d, p, 1,
                             {b8(p + kConfirmed, 1), w32(kView + 12, 319), b8(kViewBytes + 2, 19), b8(kViewBytes + 12, 24),
                              b8(kViewBytes + 312, 24)}));
    // Head 0: taken when the datagram is exactly the head, refused when longer.
    c.steps.push_back(parsed("the head alone", {0, 0}, p, 1));
    c.steps.push_back(parsed("head 0 with a byte behind it", {0, 0, 0}, p, 0));
    // 0x37 is type 23 (refused from a sender outside the session), written
    // back plain; 0xB8 is 0x98 on the session path, which no stranger
    // handler takes.
    c.steps.push_back(parsed("type 23 from a stranger", {0x02, 0x00, 0x37, 0x01}, 0, 0, {b8(kViewBytes + 2, 0x17)}));
    c.steps.push_back(parsed("0xB8 from a stranger", {0x02, 0x00, 0xB8, 0x01}, 0, 0, {b8(kViewBytes + 2, 0x98)}));
    // Type 22 ends the datagram taken; the record behind it is not read.
    c.steps.push_back(parsed("type 22 before a record", {0x06, 0x00, 22 | 0x20, 1, 2, 19, 1, 3}, p, 1,
                             {b8(p + kConfirmed, 0)}, {b8(p + kConfirmed, 0), w32(0x850B10, 0)}));
    // Type 21 refuses it wherever it stands.
    c.steps.push_back(parsed("type 21 after a record", {0x04, 0x00, 19 | 0x20, 1, 21, 2}, p, 0, {b8(p + kConfirmed, 1)}));
    // Type 19 with 2 leaves the flag; surplus bytes refuse the datagram
    // after its records were handled.
    c.steps.push_back(parsed("type 19 with 2", {0x02, 0x00, 19, 2}, p, 1, {b8(p + kConfirmed, 0)}, {b8(p + kConfirmed, 0)}));
    c.steps.push_back(parsed("a surplus byte", {0x02, 0x00, 19, 1, 0xAA}, p, 0, {b8(p + kConfirmed, 1)}));
    // On a guest, a player other than the host: type 11 is skipped, the
    // datagram still taken.
    c.steps.push_back(parsed("type 11 on a guest from a player not the host", {0x01, 0x00, 11}, other, 1, {},
                             {player(2, 0x000C, ip(10, 0, 0, 4)), session({own, p, other}, own, p, false)}));
    // Before the guest knows its host, a sender outside the session is not it.
    c.steps.push_back(parsed("a stranger before the host is known", {0x02, 0x00, 15, 1}, 0, 1, {},
                             {session({own}, own, 0, false)}));
    // On the host, a where-are-you is answered where the datagram came from,
    // from a stranger as from a player; a join from a stranger takes the
    // first record the session does not hold, one from a player of the
    // session admits that player. Each takes the datagram.
    const u32 joined = player_at(2);
    const Bytes where = {0x0B, 0x00, 18, 10, 0, 0, 7, 0xEF, 0xA1, 0, 0, 0, 0};
    const std::vector<TwinBytes> answer = {b8(2, 18), TwinBytes::raw(3, {10, 0, 0, 2}), TwinBytes::raw(7, {0xEF, 0xA1}),
                                           TwinBytes::raw(9, Bytes(4, 0))};
    c.steps.push_back(with_sent(parsed("a where-are-you from a stranger", where, 0, 1, {},
                                       {session({own, p}, own, own, true)}, ip(10, 0, 0, 9)),
                                {{"10.0.0.9", 1, 0, 13, answer}, {"10.0.0.3", 0}}));
    c.steps.push_back(with_sent(parsed("a where-are-you from a player", where, p, 1, {}, {}, ip(10, 0, 0, 3)),
                                {{"10.0.0.3", 1, 0, 13, answer}, {"10.0.0.9", 0}}));
    // One local player, no reserved slot, an address record naming
    // 10.0.0.7 at port 41460 and a second address 10.0.0.8: the player is
    // where its datagram came from, its second address the record's.
    const auto join_of = [](u32 key) {
        return Bytes{0x11, 0x00, 10, static_cast<u8>(key), 0, 0, 0, 1, 0, 10, 0, 0, 7, 0xF4, 0xA1, 10, 0, 0, 8};
    };
    {
        TwinStep s = with_sent(parsed("a join from a stranger", join_of(0x55), 0, 1,
                                      {w32(kSession + 20, 3), w32(kSession + 32, joined), w32(joined + 4, 0x55),
                                       w32(joined + 24, 1), w32(joined + 580, ip(10, 0, 0, 9)), w16(joined + 584, 41455),
                                       w32(joined + 588, ip(10, 0, 0, 8)),
                                       b8(joined + kPacket + 2, 11)},
                                      {b8(0x65A7A7, 2)}, ip(10, 0, 0, 9)),
                               {{"10.0.0.9", 0}});
        s.tests.push_back({joined, test_support::TwinWordTest::NotEqual, 0, 2});
        c.steps.push_back(std::move(s));
    }
    {
        TwinStep s = with_sent(parsed("a join from a player", join_of(0), p, 1,
                                      {w32(kSession + 20, 2), w32(p + 24, 1), w32(p + 580, ip(10, 0, 0, 3)),
                                       w16(p + 584, 41455), w32(p + 588, ip(10, 0, 0, 8)), b8(p + kPacket + 2, 11)},
                                      {session({own, p}, own, own, true)}, ip(10, 0, 0, 3)),
                               {{"10.0.0.3", 0}});
        s.tests.push_back({p, test_support::TwinWordTest::NotEqual, 8, 2});
        c.steps.push_back(std::move(s));
    }
    // However many it carries, a datagram earns one answer: three requests,
    // the first two sized by the trailer, the last running to it.
    {
        Bytes three = {0, 0};
        for (int k = 0; k < 3; ++k) three.insert(three.end(), where.begin() + 2, where.end());
        three[2] |= 0x20;
        three[13] |= 0x20;
        three.push_back(11);
        three.push_back(11);
        three[0] = static_cast<u8>(three.size() - 2);
        c.steps.push_back(with_sent(parsed("three where-are-yous from a stranger", three, 0, 1,
                                           {b8(kViewBytes + 2, 18), b8(kViewBytes + 13, 18)}, {}, ip(10, 0, 0, 9)),
                                    {{"10.0.0.9", 1, 0, 13, answer}, {"10.0.0.3", 0}}));
    }
    // Two joins in one datagram from a stranger make one player.
    {
        Bytes two = join_of(0x55);
        const Bytes second(two.begin() + 2, two.end());
        two[2] |= 0x20;
        two.insert(two.end(), second.begin(), second.end());
        two.push_back(static_cast<u8>(second.size()));
        two[0] = static_cast<u8>(two.size() - 2);
        TwinStep s = with_sent(parsed("two joins from a stranger", two, 0, 1,
                                      {w32(kSession + 20, 3), w32(kSession + 32, joined), w32(joined + 4, 0x55),
                                       w32(kSession + 36, 0), w32(joined + 24, 1), b8(kViewBytes + 2, 10),
                                       b8(kViewBytes + 19, 10)},
                                      {b8(0x65A7A7, 2), session({own, p}, own, own, true)},
                                      ip(10, 0, 0, 9)),
                               {{"10.0.0.9", 0}});
        s.tests.push_back({joined, test_support::TwinWordTest::NotEqual, 0, 2});
        c.steps.push_back(std::move(s));
    }
    // Nine records, as many as any writer sends, are taken; a tenth drops
    // the datagram before any is read.
    const auto confirmations = [](u32 count) {
        Bytes d = {0, 0};
        for (u32 k = 0; k + 1 < count; ++k) d.insert(d.end(), {19 | 0x20, 1});
        d.insert(d.end(), {19, 1});
        for (u32 k = 0; k + 1 < count; ++k) d.push_back(2);
        d[0] = static_cast<u8>(d.size() - 2);
        return d;
    };
    c.steps.push_back(parsed("nine records", confirmations(9), p, 1, {b8(p + kConfirmed, 1), b8(kViewBytes + 18, 19)},
                             {b8(p + kConfirmed, 0)}));
    {
        TwinStep s = parsed("ten records", confirmations(10), p, -1,
                            {b8(p + kConfirmed, 0), b8(kViewBytes + 2, 19 | 0x20)}, {b8(p + kConfirmed, 0)});
        s.native_refuses = s.translated_refuses = true;
        c.steps.push_back(std::move(s));
    }
    return c;
}

// Datagrams of one record each, from a stranger and from a player of the
// session, over the same state as the parse's.
inline TwinSteps parse_single_records() {
    const u32 own = player_at(0), p = player_at(1);
    TwinSteps c{"datagrams of one record parsed",
                ground({player(0, 0x0004, ip(10, 0, 0, 2)), player(1, 0x0008, ip(10, 0, 0, 3)),
                        session({own, p}, own, own, true)}),
                {"10.0.0.3", "10.0.0.9"},
                {}};
    auto parsed = [&](const char* note, const Bytes& d, u32 from, int al, std::vector<TwinBytes> expected = {},
                      std::vector<TwinBytes> placed = {}) {
        std::vector<TwinBytes> laid = join(std::move(placed), reader(d, 0));
        return step(note, 0x490030, kListener, {kView, from}, std::move(laid), std::move(expected), al);
    };
    // A stranger's in-race records are not read: each datagram is taken,
    // nothing written but the type bytes.
    for (const u8 type : {19, 24, 25, 28, 29}) {
        const Bytes d = {0x03, 0x00, type, 1, 2};
        c.steps.push_back(parsed(type == 19   ? "type 19 from a stranger"
                                 : type == 24 ? "type 24 from a stranger"
                                 : type == 25 ? "type 25 from a stranger"
                                 : type == 28 ? "type 28 from a stranger"
                                              : "type 29 from a stranger",
                                 d, 0, 1, {b8(kViewBytes + 2, type)}, {}));
    }
    // A player's records of the in-race types go to their readers: a race
    // state of a matching sum, and the records of types 28 and 29.
    for (const u8 type : {23, 28, 29}) {
        Bytes d = {0x00, 0x00, type};
        if (type == 23) {
            d.insert(d.end(), {0x34, 0x12});
            d.resize(2 + 61, 0);
            u32 sum = 0;
            for (std::size_t i = 2; i < d.size(); ++i) sum += d[i];
            d.push_back(static_cast<u8>(sum));
        } else {
            for (u8 i = 0; i < 70; ++i) d.push_back(static_cast<u8>(i * 7 + 1));
        }
        d[0] = static_cast<u8>(d.size() - 2);
        c.steps.push_back(parsed(type == 23 ? "type 23 from a player" : type == 28 ? "type 28 from a player" : "type 29 from a player",
                                 d, p, -1, {b8(kViewBytes + 2, type)}));
    }
    // With no session word, a session record from a player is passed over.
    c.steps.push_back(parsed("a session record with no session", {0x02, 0x00, 15, 1}, p, 1, {}, {w32(kSessionWord, 0)}));
    // Trailers that do not fit before their record, a record of length 0
    // and one longer than the bytes left: the datagram is malformed.
    const std::pair<const char*, Bytes> malformed[] = {
        {"a two-byte trailer over the record", {0x01, 0x00, 19 | 0x40}},
        {"a one-byte trailer over the record", {0x01, 0x00, 19 | 0x20}},
        {"a record of length 0", {0x02, 0x00, 19 | 0x20, 0}},
        {"a record past the bytes left", {0x02, 0x00, 19 | 0x20, 5}},
    };
    for (const auto& [note, d] : malformed) {
        TwinStep s = parsed(note, d, p, -1);
        s.native_refuses = s.translated_refuses = true;
        c.steps.push_back(std::move(s));
    }
    return c;
}

// ---- The guest's frame ------------------------------------------------------------------------

inline TwinSteps guest_frame() {
    const u32 own = player_at(0), h = player_at(1);
    const char* peer = "10.0.0.3";
    TwinBytes s = session({h, own}, own, h, false);
    for (int i = 0; i < 4; ++i) s.bytes[0x98 + static_cast<u32>(i)] = static_cast<u8>(100u >> (8 * i));
    TwinSteps c{"the guest's frames",
                ground({player(0, 0x0004, ip(10, 0, 0, 2), 0), player(1, 0x0008, ip(10, 0, 0, 3)), s}),
                {peer},
                {}};
    auto frame = [&](const char* note, std::vector<TwinBytes> placed, std::vector<TwinBytes> expected, int al = -1) {
        return step(note, 0x515800, 0, {}, std::move(placed), std::move(expected), al);
    };
    auto flush = [&] { return step("the packet flushed", 0x4F4D80, h, {}, {}, {}); };
    // Joining: at 4 nothing, at 5 a 17-byte join record.
    c.steps.push_back(frame("joining, 4 frames", {w32(h + kSinceStatus, 4)}, {w32(h + kOutLength, 0)}, 1));
    c.steps.push_back(frame("joining, a negative count of frames", {w32(h + kSinceStatus, 0x80000000)},
                            {w32(h + kOutLength, 0)}, 1));
    // A joining guest does not watch the silence.
    c.steps.push_back(frame("joining, 5 frames", {w32(h + kSinceStatus, 5), w32(h + kSilence, 1000)},
                            {w32(h + kOutLength, 2 + 17), b8(h + kPacket + 2, 10), w32(h + kSinceStatus, 0)}, 1));
    c.steps.push_back(flush());
    // A negative silence is not past the limit.
    c.steps.push_back(frame("a negative silence",
                            {w32(own + kState, 1), w32(kSession + 0x98, 100), w32(h + kSilence, 0x80000000)},
                            {w32(h + kState, 3), w32(h + kOutLength, 0)}, 1));
    // 300 ticks of silence: a leave with reason 0, and the link is lost.
    {
        TwinStep lost = frame("300 ticks of silence", {w32(h + kSilence, 300)}, {w32(h + kState, 7)}, 0);
        TwinSent leave{peer, 1, 0, 4, {TwinBytes::raw(0, {0x00, 0x04, 17, 0})}};
        leave.at_least = true;
        lost.sent.push_back(leave);
        c.steps.push_back(lost);
    }
    // 299 ticks and the frame's own tick reach the limit exactly.
    {
        TwinStep lost = frame("299 ticks of silence and one more", {w32(h + kState, 3), w32(h + kSilence, 299)},
                              {w32(h + kSilence, 300), w32(h + kState, 7)}, 0);
        TwinSent leave{peer, 1, 0, 4, {TwinBytes::raw(0, {0x00, 0x04, 17, 0})}};
        leave.at_least = true;
        lost.sent.push_back(leave);
        c.steps.push_back(lost);
    }
    // An acknowledgement with only +0x8C: the seven versions and one word.
    // A negative count of frames since the last acknowledgement is not past
    // seven.
    c.steps.push_back(frame("a negative count of frames since the acknowledgement",
                            {w32(h + kState, 3), w32(h + kSilence, 0), w32(kSession + 0x90, 0xFFFFFFFF),
                             w32(h + kSinceStatus, 0), w16(kSession + 0x8C, 0x0010), w32(h + kSinceAck, 0x80000000)},
                            {w32(h + kOutLength, 0), w16(kSession + 0x8C, 0x0010)}, 1));
    c.steps.push_back(frame("the acknowledgement due", {w32(h + kSinceAck, 8)},
                            {w32(h + kOutLength, 2 + 31), b8(h + kPacket + 2, 8), w16(kSession + 0x8C, 0)}, 1));
    c.steps.push_back(flush());
    // A new own state sends the status record every frame, may-send or not.
    c.steps.push_back(frame("a new own state",
                            {w32(kSession + 0x90, 1000), w32(kSession + 0x98, 3), w32(h + kSinceAck, 0)},
                            {w32(h + kOutLength, 2 + 2)}));
    c.steps.push_back(flush());
    // The counters compare signed: a negative count of frames since the
    // last status is not past ten, and a negative count of frames of an
    // unchanged state is below six.
    c.steps.push_back(frame("a negative count of frames since the status",
                            {w32(kSession + 0x90, 0xFFFFFFFF), w32(kSession + 0x98, 100),
                             w32(h + kSinceStatus, 0x80000000)},
                            {w32(h + kOutLength, 0)}));
    // Ten frames are not past ten: the status waits, its count kept.
    c.steps.push_back(frame("ten frames since the status",
                            {w32(kSession + 0x90, 0xFFFFFFFF), w32(kSession + 0x98, 100), w32(h + kSinceStatus, 10)},
                            {w32(h + kOutLength, 0), w32(h + kSinceStatus, 10)}));
    c.steps.push_back(frame("a negative count of frames of an unchanged state",
                            {w32(kSession + 0x98, 0xFFFFFFF0), w32(h + kSinceStatus, 0)}, {w32(h + kOutLength, 2 + 2)}));
    c.steps.push_back(flush());
    // The race records: 0x12345 as a 3-byte value, the tag of entry 2 at
    // generation 4 being 22; a negative value is skipped.
    auto records = [](u32 from, u32 to, u32 valued, u32 value) {
        std::vector<TwinBytes> out;
        for (u32 i = from; i < to; ++i) {
            out.push_back(w16(0x7D68E0 + 20 * i, 0x0004));
            out.push_back(w16(0x7D68E0 + 20 * i + 2, 0x0004));
            out.push_back(w32(0x7D68E0 + 20 * i + 4, i == valued ? value : 0xFFFFFFFF));
        }
        return out;
    };
    c.steps.push_back(frame("three race records",
                            join({w32(kSession + 0x90, 0xFFFFFFFF), w32(kSession + 0x98, 100), w32(h + kSinceStatus, 11),
                                  w32(kSession + 0x60, 3), w32(0x7D68A4, 4)},
                                 records(0, 3, 2, 0x12345)),
                            {w32(h + kOutLength, 2 + 2 + 4), TwinBytes::raw(h + kPacket + 4, {0x96, 0x45, 0x23, 0x01})}));
    c.steps.push_back(flush());
    // The generation's remainder is signed: at -1 the tag of entry 2 is
    // 2 - 20, its low byte with the 3-byte mark 0xEE.
    c.steps.push_back(frame("the generation -1", {w32(0x7D68A4, 0xFFFFFFFF), w32(h + kSinceStatus, 11)},
                            {w32(h + kOutLength, 2 + 2 + 4), TwinBytes::raw(h + kPacket + 4, {0xEE, 0x45, 0x23, 0x01})}));
    c.steps.push_back(flush());
    // A record is the own one by either of its two ids: here the second.
    {
        std::vector<TwinBytes> placed = records(0, 3, 2, 0x12345);
        for (u32 i = 0; i < 3; ++i) placed.push_back(w16(0x7D68E0 + 20 * i, 0x0008));
        placed.push_back(w32(0x7D68A4, 4));
        placed.push_back(w32(h + kSinceStatus, 11));
        c.steps.push_back(frame("three race records of the own second id", placed,
                                {w32(h + kOutLength, 2 + 2 + 4), TwinBytes::raw(h + kPacket + 4, {0x96, 0x45, 0x23, 0x01})}));
    }
    c.steps.push_back(flush());
    // The table holds six race records: a count past them walks six.
    c.steps.push_back(frame("seven race records asked",
                            join({w32(kSession + 0x60, 7), w32(h + kSinceStatus, 11)}, records(3, 7, 6, 9)),
                            {w32(h + kOutLength, 2 + 2 + 4)}));
    c.steps.push_back(flush());
    // A negative race-record count holds no entry.
    {
        std::vector<TwinBytes> placed;
        for (u32 i = 3; i < 7; ++i) placed.push_back(w32(0x7D68E0 + 20 * i + 4, 0));
        placed.push_back(w32(kSession + 0x60, 0xFFFFFFFF));
        placed.push_back(w32(h + kSinceStatus, 11));
        c.steps.push_back(frame("a negative race-record count", placed, {w32(h + kOutLength, 2 + 2)}));
    }
    c.steps.push_back(flush());
    return c;
}

// ---- The receive loop -----------------------------------------------------------------------

inline TwinSteps receive_loop() {
    const u32 own = player_at(0), p = player_at(1);
    const char* peer = "10.0.0.3";
    TwinSteps c{"datagrams received",
                ground({player(0, 0x0004, ip(10, 0, 0, 2)), player(1, 0x0008, ip(10, 0, 0, 3)),
                        session({own, p}, own, own, true)}),
                {peer},
                {}};
    auto loop = [&](const char* note, u32 draining, std::vector<TwinBytes> placed, std::vector<TwinBytes> expected) {
        return step(note, 0x490690, kListener, {draining}, std::move(placed), std::move(expected));
    };
    // Draining: a datagram is refused with one leave; a leave is not answered.
    {
        TwinStep s = with_sent(loop("draining", 1, {}, {b8(p + kConfirmed, 0)}),
                               {{peer, 1, 0, 4, {TwinBytes::raw(0, {0x00, 0x04, 17, 0})}}});
        s.delivered = {{0x00, 0x08, 19, 1}, {0x00, 0x08, 17, 1}};
        c.steps.push_back(s);
    }
    // A player heard: silence 0 and confirmed, then parsed.
    {
        TwinStep s = with_sent(loop("a player heard", 0, {w32(p + kSilence, 55)},
                                    {w32(p + kSilence, 0), b8(p + kHeard, 1), b8(p + kConfirmed, 1)}),
                               {{peer, 0}});
        s.delivered = {{0x00, 0x08, 19, 1}};
        c.steps.push_back(s);
    }
    // The own player's datagram is parsed as from no player.
    {
        TwinStep s = loop("the own player's datagram", 0, {w32(own + kSilence, 77)},
                          {w32(own + kSilence, 77), b8(own + kConfirmed, 0)});
        s.delivered = {{0x00, 0x04, 19, 1}};
        s.from = "10.0.0.2";
        c.steps.push_back(s);
    }
    // A hosting lobby answers a search even while draining: no leave.
    {
        TwinStep s = with_sent(loop("a search while draining", 1,
                                    {w32(kSessionWord, 0x988DC8), w32(0x988DC8 + 0x58, own), b8(0x988DCD, 1),
                                     b8(0x988DCF, 1)},
                                    {}),
                               {{peer, 1, 0, 0, {TwinBytes::raw(2, {27})}}});
        s.delivered = {{0x00, 0x08, 26}};
        c.steps.push_back(s);
    }
    // A search of four bytes is answered the same, and the answered
    // datagram is refused no further: its bytes 2 and 3 ask no leave.
    {
        TwinStep s = with_sent(loop("a search of four bytes while draining", 1, {}, {}),
                               {{peer, 1, 0, 0, {TwinBytes::raw(2, {27})}}});
        s.delivered = {{0x00, 0x08, 26, 1}};
        c.steps.push_back(s);
    }
    // A lobby that is not hosting answers none: nothing is sent, and a
    // datagram too short to hold its bytes 2 and 3 is not refused either.
    {
        TwinStep s = with_sent(loop("a search while draining, the lobby not hosting", 1, {b8(0x988DCF, 0)}, {}),
                               {{peer, 0}});
        s.delivered = {{0x00, 0x08, 26}};
        c.steps.push_back(s);
    }
    // On a guest whose host is the peer, the own player's datagram is still
    // parsed as from no player: the own player is the session's +88, not
    // its host at +92.
    {
        TwinStep s = loop("the own player's datagram on a guest", 0,
                          {w32(kSessionWord, kSession), w32(kSession + 92, p), b8(kSession + 7, 0),
                           w32(own + kSilence, 77)},
                          {w32(own + kSilence, 77), b8(own + kConfirmed, 0)});
        s.delivered = {{0x00, 0x04, 19, 1}};
        s.from = "10.0.0.2";
        c.steps.push_back(s);
    }
    return c;
}

// ---- The host's frame -------------------------------------------------------------------------

inline TwinSteps host_frame() {
    const u32 me = player_at(0), p = player_at(1);
    const char* peer = "10.0.0.3";
    TwinBytes s = session({me, p, player_at(2)}, me, me, true);
    const auto put = [&s](u32 at, u32 v) {
        for (int i = 0; i < 4; ++i) s.bytes[at + static_cast<u32>(i)] = static_cast<u8>(v >> (8 * i));
    };
    put(0x98, 100);
    put(0x90, 0xFFFFFFFF);  // every player may be sent to
    TwinSteps c{"the host's frames",
                ground({player(0, 0x0004, ip(10, 0, 0, 2)), player(1, 0x0008, ip(10, 0, 0, 3)),
                        player(2, 0x000C, ip(10, 0, 0, 4)), s}),
                {peer},
                {}};
    // Host message k: its type byte and a version of 0, in its writer's
    // buffer behind it.
    for (u32 k = 0; k < 7; ++k) {
        const u32 message = 0x63AFB0 + 0x530 * k;
        c.placed.push_back(w32(message + 4, message + 24));
        c.placed.push_back(TwinBytes::raw(message + 24, {static_cast<u8>(k), 0, 0, 0, 0}));
        c.placed.push_back(w32(message + 8, 5));
        c.placed.push_back(w32(message + 16, 5));
    }
    auto frame = [&](const char* note, std::vector<TwinBytes> placed, std::vector<TwinBytes> expected, int al = -1) {
        return step(note, 0x5165F0, 0, {p, 1}, std::move(placed), std::move(expected), al);
    };
    auto flush = [&] { return step("the packet flushed", 0x4F4D80, p, {}, {}, {}); };
    // Gone: 0, its silence untouched.
    c.steps.push_back(frame("gone", {w32(p + kState, 7), w32(p + kSilence, 5)}, {w32(p + kSilence, 5)}, 0));
    // A removal request on a player in state 0 still says goodbye (reason 3).
    c.steps.push_back(with_sent(frame("a removal request in state 0",
                                      {w32(p + kState, 0), b8(p + 0x26C, 1), b8(p + 0x26D, 1)}, {w32(p + kState, 7)}, 1),
                                {{peer, 6, 0, 4, {TwinBytes::raw(0, {0x00, 0x04, 17, 3})}}}));
    // 240 ticks of silence while both race, 360 otherwise; each frame adds
    // the frame's ticks, one here.
    c.steps.push_back(frame("300 ticks of silence while both race",
                            {b8(p + 0x26C, 0), w32(p + kState, 3), w32(p + kSilence, 300)}, {}, 0));
    c.steps.push_back(frame("300 ticks of silence while the host waits",
                            {w32(me + kState, 2), w32(p + kSilence, 300)}, {w32(p + kSilence, 301)}, 1));
    // Each limit ends the player on the frame that reaches it.
    c.steps.push_back(frame("360 while the host waits", {w32(p + kSilence, 359)}, {}, 0));
    c.steps.push_back(frame("240 while both race", {w32(me + kState, 3), w32(p + kSilence, 239)}, {}, 0));
    // Seven frames since the last: nothing; at eight the forward slot first.
    c.steps.push_back(frame("seven frames since the last",
                            {w32(p + kSilence, 0), b8(p + 0x258 + 1, 1), w16(p + 0x264, 0x000C), w32(p + kSinceAck, 7),
                             w32(p + kSinceStatus, 0)},
                            {w32(p + kOutLength, 0)}));
    c.steps.push_back(frame("eight frames since the last", {w32(p + kSinceAck, 8)},
                            {b8(p + kPacket + 2, 14), w16(p + 0x264, 0), b8(p + 0x258 + 1, 1), w32(p + kSinceAck, 0)}));
    c.steps.push_back(flush());
    // Then the lowest pending message.
    c.steps.push_back(frame("the lowest pending message", {b8(p + 0x258 + 3, 1), w32(p + kSinceAck, 8)},
                            {b8(p + 0x258 + 1, 0), b8(p + 0x258 + 3, 1)}));
    c.steps.push_back(flush());
    // Host message 2 every frame while the own state is new.
    c.steps.push_back(frame("a new own state",
                            {w32(kSession + 0x98, 3), w32(kSession + 0x90, 1000), w32(p + kSinceAck, 0)},
                            {b8(p + kPacket + 2, 2)}));
    c.steps.push_back(flush());
    // Status records: 5 bytes to a racing player, 7 to a waiting one; the
    // sum wraps at 32 bits.
    {
        std::vector<TwinBytes> placed = {w32(kSession + 0x98, 100), w32(kSession + 0x90, 0xFFFFFFFF),
                                         b8(p + 0x258 + 3, 0)};
        for (u32 k = 0; k < 7; ++k) placed.push_back(w32(kSession + 0x68 + 4 * k, k == 0 ? 0xFFFFFFFF : 1));
        for (const u32 state : {3u, 1u}) {
            placed.insert(placed.end(), {w32(p + kState, state), w32(p + kSinceStatus, 11), w32(p + kSinceAck, 0),
                                         w32(p + kSilence, 0)});
            c.steps.push_back(frame(state == 3 ? "a status record to a racing player"
                                               : "a status record to a waiting player",
                                    placed,
                                    {w32(p + kOutLength, 2 + (state == 3 ? 5 : 7)),
                                     TwinBytes::raw(p + kPacket + 2, {15, 5, 0, 0, 0}), w32(p + kSinceStatus, 0)}));
            c.steps.push_back(flush());
            placed.clear();
        }
    }
    // Message 2 while the own state is new goes in its turn: a pending
    // message after it waits for the frame counter it cleared.
    c.steps.push_back(frame("message 2 before a pending message",
                            {w32(p + kState, 3), w32(kSession + 0x98, 3), w32(p + kSinceAck, 8), b8(p + 0x258 + 3, 1)},
                            {w32(p + kOutLength, 2 + 5), b8(p + kPacket + 2, 2), b8(p + 0x258 + 3, 1)}));
    c.steps.push_back(flush());
    // The silence compares signed: a negative count is not past the limit.
    c.steps.push_back(frame("a negative silence",
                            {w32(kSession + 0x98, 100), b8(p + 0x258 + 3, 0), w32(p + kSilence, 0x80000000)}, {}, 1));
    // The host's record is read only for a racing player: one off the map
    // does not stop the frame of a waiting player.
    c.steps.push_back(frame("the host's record off the map, a waiting player",
                            {w32(p + kState, 1), w32(p + kSilence, 0), w32(kSession + 0x5C, 0x10)}, {}, 1));
    // A join never finished times out on the silence that ends any other
    // player.
    c.steps.push_back(frame("a join unfinished, 300 ticks",
                            {w32(kSession + 0x5C, me), w32(p + kState, 0), w32(p + kSilence, 300)}, {}, 1));
    c.steps.push_back(frame("a join unfinished, 360 ticks", {w32(p + kSilence, 360)}, {}, 0));
    return c;
}

// ---- Closing ----------------------------------------------------------------------------------

inline TwinSteps closing() {
    const u32 me = player_at(0), p = player_at(1), q = player_at(2);
    // A listener of its own class whose slot 1 clears its event.
    const u32 table = twin(0x100), listener = twin(0x120);
    TwinSteps c{"the session closed",
                ground({TwinBytes::words(table, {0, 0x48F900}), TwinBytes::words(listener, {table, 5, 0, 0, 0, 0})}),
                {"10.0.0.3", "10.0.0.4"},
                {}};
    auto close = [&](const char* note, u32 flag, std::vector<TwinBytes> placed, std::vector<TwinBytes> expected) {
        return step(note, 0x490530, listener, {flag}, std::move(placed), std::move(expected));
    };
    // No session: only slot 1.
    c.steps.push_back(close("no session", 1, {w32(kSessionWord, 0), w32(listener + 4, 5)}, {w32(listener + 4, 0)}));
    // The host says goodbye to every player that is not gone nor itself.
    c.steps.push_back(with_sent(
        close("the host's goodbyes", 1,
              {player(0, 0x0004, ip(10, 0, 0, 2)), player(1, 0x0008, ip(10, 0, 0, 3)),
               player(2, 0x000C, ip(10, 0, 0, 4), 7), session({me, p, q}, me, me, true), w32(kSessionWord, kSession),
               b8(kSession + 5, 1), w32(listener + 4, 5)},
              {w32(kSession + 20, 0), w32(kSession + 0x58, 0), b8(kSession + 5, 0), w32(listener + 4, 0)}),
        {{"10.0.0.3", 6}, {"10.0.0.4", 0}}));
    // The flag 0: nothing sent.
    c.steps.push_back(with_sent(close("the flag 0", 0,
                                      {player(1, 0x0008, ip(10, 0, 0, 3)), session({me, p}, me, me, true),
                                       b8(kSession + 5, 1)},
                                      {w32(kSession + 20, 0)}),
                                {{"10.0.0.3", 0}}));
    // A player count of 0 or less removes nobody.
    c.steps.push_back(close("a player count of -5", 0,
                            {session({me, p}, me, me, true), b8(kSession + 5, 1), w32(kSession + 20, 0xFFFFFFFB)},
                            {w32(kSession + 20, 0xFFFFFFFB), b8(kSession + 5, 0)}));
    // The own player holds a named seat: it is still the own player while
    // the session's players are removed, so its name goes to no name slot.
    c.steps.push_back(close("the own player seated and named", 0,
                            {player(0, 0x0004, ip(10, 0, 0, 2)), session({me}, me, me, true), b8(kSession + 5, 1),
                             w32(me + 24, 1), TwinBytes::raw(me + 32, {'O', 'w', 'n', 0}), w32(0x7DD130, 0),
                             TwinBytes::raw(0x7DCBE0, {0, 0, 0, 0})},
                            {w32(kSession + 20, 0), w32(kSession + 0x58, 0), w32(0x7DD130, 0),
                             TwinBytes::raw(0x7DCBE0, {0, 0, 0, 0})}));
    // A guest does not say goodbye to a host already gone.
    c.steps.push_back(with_sent(close("a guest whose host is gone", 1,
                                      {player(0, 0x0008, ip(10, 0, 0, 2)), player(1, 0x0004, ip(10, 0, 0, 3), 7),
                                       session({p, me}, me, p, false), b8(kSession + 5, 1)},
                                      {w32(kSession + 20, 0)}),
                                {{"10.0.0.3", 0}}));
    // A guest says goodbye to a host still there; one that knows no host
    // yet says it to nobody.
    c.steps.push_back(with_sent(close("a guest's goodbye to its host", 1,
                                      {player(0, 0x0008, ip(10, 0, 0, 2)), player(1, 0x0004, ip(10, 0, 0, 3)),
                                       session({p, me}, me, p, false), b8(kSession + 5, 1)},
                                      {w32(kSession + 20, 0), w32(kSession + 0x5C, 0)}),
                                {{"10.0.0.3", 6}, {"10.0.0.4", 0}}));
    c.steps.push_back(with_sent(close("a guest that knows no host", 1,
                                      {player(0, 0x0008, ip(10, 0, 0, 2)), session({me}, me, 0, false),
                                       b8(kSession + 5, 1)},
                                      {w32(kSession + 20, 0)}),
                                {{"10.0.0.3", 0}, {"10.0.0.4", 0}}));
    // The game's own LAN session and lobby session blocks, hosted and
    // joined: each closes its own listener or event as well, the LAN
    // host with a last request when it says goodbye.
    for (const u32 at : {kLanSessionBlock, kLobbySessionBlock})
        for (const bool hosting : {true, false})
            for (const u32 flag : {0u, 1u}) {
                const char* note = at == kLanSessionBlock ? (hosting ? (flag != 0 ? "the LAN session's host, saying goodbye"
                                                                                  : "the LAN session's host, silent")
                                                                     : (flag != 0 ? "the LAN session's guest, saying goodbye"
                                                                                  : "the LAN session's guest, silent"))
                                                          : (hosting ? (flag != 0 ? "the lobby session's host, saying goodbye"
                                                                                  : "the lobby session's host, silent")
                                                                     : (flag != 0 ? "the lobby session's guest, saying goodbye"
                                                                                  : "the lobby session's guest, silent"));
                c.steps.push_back(close(note, flag,
                                        {player(0, 0x0004, ip(10, 0, 0, 2)), player(1, 0x0008, ip(10, 0, 0, 3)),
                                         hosting ? session({me, p}, me, me, true, at) : session({p, me}, me, p, false, at),
                                         w32(kSessionWord, at), b8(at + 5, 1)},
                                        {w32(at + 20, 0), w32(at + 0x58, 0), w32(at + 0x5C, 0)}));
            }
    return c;
}

// ---- In-race records ----------------------------------------------------------------------

inline Bytes le32(u32 v) {
    return {static_cast<u8>(v), static_cast<u8>(v >> 8), static_cast<u8>(v >> 16), static_cast<u8>(v >> 24)};
}
inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// A race state record of 62 bytes at the clock word 0x1234, its sum
// (every byte before it) off by `off`.
inline Bytes race_state(u8 off) {
    Bytes state(62, 0);
    state[0] = 23;
    state[1] = 0x34;
    state[2] = 0x12;
    u32 sum = 0;
    for (int i = 0; i < 61; ++i) sum += state[static_cast<std::size_t>(i)];
    state[61] = static_cast<u8>(sum + off);
    return state;
}

// The players and session of the in-race records: the own host, A waiting
// (state 1) and B racing (state 2).
inline std::vector<TwinBytes> in_race_players() {
    return {player(0, 0x0004, ip(10, 0, 0, 2), 3), player(1, 0x0008, ip(10, 0, 0, 3), 1),
            player(2, 0x000C, ip(10, 0, 0, 4), 2)};
}

inline TwinSteps in_race() {
    const u32 own = player_at(0), a = player_at(1), b = player_at(2);
    constexpr u32 kStartState = 0x850B10, kMarked = 0x240, kEntry = 0x7DE41C;  // the first race entry, its id at +4
    TwinSteps c{"in-race records", ground({}), {}, {}};
    for (const TwinBytes& t : in_race_players()) c.placed.push_back(t);
    c.placed.push_back(session({own, a, b}, own, own, true));
    auto handled = [&](const char* note, u32 routine, const Bytes& r, u32 from, std::vector<TwinBytes> placed,
                       std::vector<TwinBytes> expected, int al = -1) {
        return step(note, routine, 0, {kView, from}, join(std::move(placed), reader(r, 1)), std::move(expected), al);
    };
    // An empty writer over a player's packet.
    auto fresh = [](u32 p) {
        return std::vector<TwinBytes>{TwinBytes::words(p + 664, {kWriterTable, p + 684, 0, 1304, 0}), w32(p + 2024, 0)};
    };
    // Start-ready: state 10 marks the player whose owner code is 8 (a record
    // of no known sender, the second argument 0).
    c.steps.push_back(handled("start-ready in start state 7", 0x515700, {22, 1, 0x08}, 0,
                              {w16(a + 0x48, 8), w32(kStartState, 7)}, {b8(a + kMarked, 0)}, 0));
    c.steps.push_back(handled("start-ready in start state 10", 0x515700, {22, 1, 0x08}, 0, {w32(kStartState, 10)},
                              {b8(a + kMarked, 1)}));
    // From a known sender, by a ruling: B, whose owner code 0x108 shares A's
    // low byte, answers for itself alone (the game's walk would mark A, the
    // first player with that byte); a byte not the sender's marks nobody.
    c.steps.push_back(handled("start-ready from a sender sharing a low byte", 0x515700, {22, 1, 0x08}, b,
                              {w16(b + 0x48, 0x108), b8(a + kMarked, 0)}, {b8(a + kMarked, 0), b8(b + kMarked, 1)}, 1));
    c.steps.push_back(handled("start-ready naming another than its sender", 0x515700, {22, 1, 0x0C}, a,
                              {b8(b + kMarked, 0)}, {b8(a + kMarked, 0), b8(b + kMarked, 0)}));
    // Progress from A about A, flags 0x81: A's marks, then relayed to the
    // players in state 1 or 2 other than the own one (waiting here, so only
    // the own-player rule keeps it out). The sender itself is relayed to
    // while it waits.
    const Bytes progress = cat({{24, 1}, le32(0x0008), le32(0x01020304), {0x81}});
    c.steps.push_back(handled("progress from a waiting sender", 0x4F6020, progress, a,
                              {w16(b + 0x48, 0x0C), w32(own + kState, 2), w32(a + kState, 1)},
                              {b8(a + 0x864, 1), b8(a + 0x85C, 1), w32(a + 0x860, 0x01020304), w32(a + 0x868, 1),
                               w32(b + kOutLength, 2 + 11), TwinBytes::raw(b + kPacket + 2, progress),
                               w32(a + kOutLength, 2 + 11), TwinBytes::raw(a + kPacket + 2, progress),
                               w32(own + kOutLength, 0)}));
    // A guest's start ask (sub-type 2: the race number and its ask counter,
    // eight bytes) on the host in start state 7: answered to the sender with
    // both words and the low half of the host's countdown. The fields are
    // read where they lie: only the sub-type byte is taken.
    c.steps.push_back(handled("a start ask", 0x4F6020, cat({{24, 2}, le32(3), le32(0x77)}), a,
                              join(join({w32(own + kState, 3)}, fresh(a)),
                                   {w32(kStartState, 7), w32(0x7D68A4, 3), w32(0x850B14, 0x12345)}),
                              {w32(kView + 12, 2), w32(a + kOutLength, 2 + 12),
                               TwinBytes::raw(a + kPacket + 2, cat({{24, 2}, le32(3), le32(0x77), {0x45, 0x23}}))}));
    c.steps.push_back(handled("a ping", 0x4F6020, cat({{24, 0}, le32(0x40)}), a, {}, {w32(kView + 12, 2)}));
    // An id of 0x10004 names nobody: the record's 4-byte id is compared
    // whole with the players' ids, so player 4 is not marked. Sub-type 3 is
    // nothing. On a guest, from its host, so both read the id the record
    // names.
    c.steps.push_back(handled("progress naming the id 0x10004 on a guest", 0x4F6020,
                              cat({{24, 1}, le32(0x10004), le32(5), {0}}), a,
                              {session({own, a, b}, own, a, false), b8(own + 0x85C, 0)}, {b8(own + 0x85C, 0)}));
    c.steps.push_back(handled("sub-type 3", 0x4F6020, {24, 3, 1, 2, 3, 4}, a, {b8(b + 0x85C, 0)}, {b8(b + 0x85C, 0)}));
    // A race state whose sum matches goes to the sender's race entry. The
    // sum is read from the record's end, where a dropped record leaves the
    // reader; a taken one is left where its payload starts.
    c.steps.push_back(handled("a race state whose sum is off", 0x4F5910, race_state(1), a,
                              {w32(0x7DE418, 1), w32(kEntry + 4, 0x0008), w32(kEntry + 36, 0)},
                              {w32(kEntry + 36, 0), w32(kView + 12, 62)}));
    c.steps.push_back(handled("a race state whose sum matches", 0x4F5910, race_state(0), a, {},
                              {w32(kEntry + 36, 0x1234), w32(kView + 12, 1)}));
    // Result and finish records reach the sender's entry.
    c.steps.push_back(handled("a result", 0x4F5970, cat({{28}, {0x00, 0x20}, {0x01, 0x00}, {0x02, 0x00}, le32(9), le32(77)}),
                              a, {w32(kEntry + 36, 0x1234)},
                              {w32(kEntry + 36, 0x2000), w32(kEntry + 56, 1), w32(kEntry + 60, 77)}));
    c.steps.push_back(handled("a finish", 0x4F59F0, cat({{29}, {0x00, 0x30}, {0x03, 0x00}, le32(1), le32(88)}), a, {},
                              {w32(kEntry + 36, 0x3000), w32(kEntry + 56, 0), w32(kEntry + 60, 88), w32(kEntry + 64, 3)}));
    // A mark is trusted for what its source backs, by a ruling. On the host
    // A's mark naming B is passed over, the reader left past the id: no one
    // marked, nothing relayed (the game would mark B and relay nothing).
    auto on_the_host = [&] {
        std::vector<TwinBytes> placed = {session({own, a, b}, own, own, true)};
        for (const u32 p : {own, a, b}) {
            placed.push_back(b8(p + 0x85C, 0));
            for (const TwinBytes& t : fresh(p)) placed.push_back(t);
        }
        return placed;
    };
    const std::vector<TwinBytes> nobody_marked = {b8(own + 0x85C, 0), b8(a + 0x85C, 0), b8(b + 0x85C, 0),
                                                  w32(own + kOutLength, 0), w32(a + kOutLength, 0),
                                                  w32(b + kOutLength, 0), w32(kView + 12, 6)};
    c.steps.push_back(handled("on the host, A's mark naming B", 0x4F6020,
                              cat({{24, 1}, le32(0x000C), le32(0x0A0B0C0D), {0x02}}), a, on_the_host(), nobody_marked));
    // The host's id with a high bit set names nobody, not the host, nor is
    // it taken as its sender's own; the same with the sender's id.
    c.steps.push_back(handled("on the host, A's mark naming the host's id with a high bit", 0x4F6020,
                              cat({{24, 1}, le32(0x10004), le32(0x0A0B0C0F), {0x81}}), a, on_the_host(), nobody_marked));
    c.steps.push_back(handled("on the host, A's mark naming its own id with a high bit", 0x4F6020,
                              cat({{24, 1}, le32(0x10008), le32(0x0A0B0C0F), {0x81}}), a, on_the_host(), nobody_marked));
    // On the host, a mark naming the host itself is the host's own, whoever
    // sends it: a guest that sees the host waiting relays the host's mark
    // back. The host's record is marked, A's not, and nothing is relayed.
    c.steps.push_back(handled("on the host, a guest relaying the host's mark back", 0x4F6020,
                              cat({{24, 1}, le32(0x0004), le32(0x0A0B0C0E), {0x81}}), a, on_the_host(),
                              {b8(own + 0x85C, 1), w32(own + 0x860, 0x0A0B0C0E), b8(own + 0x864, 1),
                               w32(own + 0x868, 1), b8(a + 0x85C, 0), w32(a + kOutLength, 0), w32(b + kOutLength, 0),
                               w32(own + kOutLength, 0)}));
    // On a guest whose host is A, B's mark naming the own player is not
    // taken (the game would mark it); A's is.
    c.steps.push_back(handled("on a guest, B's mark naming the own player", 0x4F6020,
                              cat({{24, 1}, le32(0x0004), le32(9), {0x01}}), b,
                              {session({own, a, b}, own, a, false), b8(a + 0x85C, 0), b8(own + 0x85C, 0)},
                              {b8(own + 0x85C, 0), b8(b + 0x85C, 0)}));
    // A mark that names nobody is not taken whatever follows its id: one
    // from B of the id alone is passed over by both, the reader left past
    // the id.
    c.steps.push_back(handled("on a guest, B's mark of its id alone", 0x4F6020, cat({{24, 1}, le32(0x0004)}), b, {},
                              {b8(own + 0x85C, 0), w32(kView + 12, 6)}));
    c.steps.push_back(handled("on a guest, the host's mark naming the own player", 0x4F6020,
                              cat({{24, 1}, le32(0x0004), le32(9), {0x01}}), a, {},
                              {b8(own + 0x85C, 1), w32(own + 0x860, 9)}));
    // On a guest, B's mark about itself is backed by its source: taken and
    // relayed, as on the host, to A (waiting) and to B itself (state 2),
    // never to the own player.
    {
        const Bytes own_mark = cat({{24, 1}, le32(0x000C), le32(0x0A0B0C10), {0x83}});
        std::vector<TwinBytes> placed = {b8(b + 0x85C, 0), b8(a + 0x85C, 0)};
        for (const u32 p : {own, a, b})
            for (const TwinBytes& t : fresh(p)) placed.push_back(t);
        c.steps.push_back(handled("on a guest, B's mark about itself", 0x4F6020, own_mark, b, placed,
                                  {b8(b + 0x85C, 1), w32(b + 0x860, 0x0A0B0C10), b8(b + 0x864, 1), w32(b + 0x868, 3),
                                   b8(a + 0x85C, 0), w32(a + kOutLength, 2 + 11), TwinBytes::raw(a + kPacket + 2, own_mark),
                                   w32(b + kOutLength, 2 + 11), TwinBytes::raw(b + kPacket + 2, own_mark),
                                   w32(own + kOutLength, 0)}));
    }
    // A guest's mark naming the host's id with a high bit set names nobody.
    c.steps.push_back(handled("on a guest, B's mark naming the host's id with a high bit", 0x4F6020,
                              cat({{24, 1}, le32(0x10008), le32(7), {0x01}}), b, {b8(a + 0x85C, 0), b8(b + 0x85C, 0)},
                              {b8(a + 0x85C, 0), b8(b + 0x85C, 0), w32(kView + 12, 6)}));
    // On a guest that knows no host, a mark of no known sender is no host's.
    c.steps.push_back(handled("on a guest of no host, a mark of no sender", 0x4F6020,
                              cat({{24, 1}, le32(0x000C), le32(7), {0x01}}), 0,
                              {session({own, a, b}, own, 0, false), b8(b + 0x85C, 0)},
                              {b8(b + 0x85C, 0), w32(kView + 12, 6)}));
    // Back on the host. A waiting sender whose packet cannot take the
    // relay: A's packet is flushed and the mark queued anew; B is relayed
    // to too.
    {
        std::vector<TwinBytes> placed = {session({own, a, b}, own, own, true),
                                         TwinBytes::words(a + 664, {kWriterTable, a + 684, 1300, 1304, 0}),
                                         w32(a + 0x7C4, 2), w32(a + kQueued, 0), w32(a + kFrames, 5)};
        for (const TwinBytes& t : fresh(b)) placed.push_back(t);
        c.steps.push_back(handled("progress from a waiting sender whose packet is full", 0x4F6020, progress, a, placed,
                                  {b8(a + 0x85C, 1), w32(a + 0x860, 0x01020304), w32(b + kOutLength, 2 + 11),
                                   TwinBytes::raw(b + kPacket + 2, progress), w32(a + kOutLength, 13),
                                   w32(a + kFrames, 0), TwinBytes::raw(a + kPacket + 2, progress)}));
    }
    // The same mark from a sender that races (state 3): not relayed back to
    // it, B relayed to.
    {
        std::vector<TwinBytes> placed = {w32(a + kState, 3)};
        for (const u32 p : {a, b})
            for (const TwinBytes& t : fresh(p)) placed.push_back(t);
        c.steps.push_back(handled("progress from a racing sender", 0x4F6020, progress, a, placed,
                                  {b8(a + 0x85C, 1), w32(a + kOutLength, 0), w32(b + kOutLength, 2 + 11),
                                   TwinBytes::raw(b + kPacket + 2, progress)}));
    }
    // A ping (a clock, kind 0) shorter than its frame: both refuse it.
    {
        TwinStep s = handled("a ping shorter than its frame", 0x4F6020, {24, 0, 0x11, 0x22}, a, {}, {});
        s.native_refuses = s.translated_refuses = true;
        c.steps.push_back(std::move(s));
    }
    return c;
}

// ---- Lobby records ------------------------------------------------------------------------

inline TwinSteps lobby_on_a_guest() {
    const u32 own = player_at(0), host = player_at(1);
    // A host message not newer than the one held is taken unhandled; a
    // newer one is handled and kept. The set-up message shows which: its
    // handler copies its 40 bytes over the race set-up record.
    constexpr u32 kSetupRecord = 0x65A7A4;
    const Bytes setup_bytes(40, 0x21);
    TwinSteps c{"lobby records on a guest",
                ground({player(0, 0x0008, ip(10, 0, 0, 2), 1), player(1, 0x0004, ip(10, 0, 0, 3), 3),
                        session({host, own}, own, host, false), w32(kSession + 0x6C, 5),
                        TwinBytes::raw(kSetupRecord, Bytes(40, 0x5A))}),
                {},
                {}};
    auto host_in = [&](const char* note, u32 type, const Bytes& r, std::vector<TwinBytes> placed,
                       std::vector<TwinBytes> expected, int al = -1) {
        return step(note, 0x515C30, 0, {type, kView}, join(std::move(placed), reader(r, 1)), std::move(expected), al);
    };
    c.steps.push_back(host_in("a set-up message not newer", 1, cat({{1}, le32(5), setup_bytes}), {},
                              {w32(kSession + 0x6C, 5), TwinBytes::raw(kSetupRecord, Bytes(40, 0x5A))}, 1));
    c.steps.push_back(host_in("a newer set-up message", 1, cat({{1}, le32(6), setup_bytes}), {},
                              {w32(kSession + 0x6C, 6), TwinBytes::raw(kSetupRecord, setup_bytes)}, 1));
    c.steps.push_back(host_in("a message 0 not newer", 0, cat({{0}, le32(5)}), {w32(kSession + 0x68, 5)},
                              {w32(kSession + 0x68, 5)}, 1));
    c.steps.push_back(host_in("a newer message 0", 0, cat({{0}, le32(6)}), {}, {w32(kSession + 0x68, 6)}, 1));
    // A number past the sign bit is older than 6, as the game compares the
    // two signed.
    c.steps.push_back(host_in("a message 0 numbered past the sign bit", 0, cat({{0}, le32(0x80000006)}), {},
                              {w32(kSession + 0x68, 6)}, 1));
    // While the own player does not take part nothing is handled.
    c.steps.push_back(host_in("the own player not taking part", 0, cat({{0}, le32(9)}), {w32(own + kState, 0)},
                              {w32(kSession + 0x68, 6)}));
    // The host status record: a higher sum asks for the missing messages.
    c.steps.push_back(host_in("a host status of a higher sum", 15, cat({{15}, le32(100), {0x64, 0x00}}),
                              {w32(own + kState, 1), b8(kSession + 0x84, 0)},
                              {b8(kSession + 0x84, 1), w32(kSession + 0xA4, 100)}));
    // Type 20 is taken on a guest; type 8 is not.
    c.steps.push_back(host_in("type 20", 20, {20}, {}, {}, 1));
    c.steps.push_back(host_in("type 8", 8, {8}, {}, {}, 0));
    // A leave with reason 2: the host gone, event 7 with value 6 ...
    c.steps.push_back(host_in("a leave with reason 2", 17, {17, 2}, {w32(0x830BF0, 3), w32(0x830BF8, 4)},
                              {w32(host + kState, 7), w32(0x830BF0, 7), w32(0x830BF4, 6), w32(0x830BF8, 0xFFFFFFFF)},
                              1));
    // ... after which the gone host is refused.
    c.steps.push_back(host_in("type 20 from the gone host", 20, {20}, {}, {}, 0));
    // Reason 1, the lowest with an event: value 5.
    c.steps.push_back(host_in("a leave with reason 1", 17, {17, 1},
                              {w32(host + kState, 3), w32(0x830BF0, 3), w32(0x830BF8, 4)},
                              {w32(host + kState, 7), w32(0x830BF0, 7), w32(0x830BF4, 5), w32(0x830BF8, 0xFFFFFFFF)},
                              1));
    // Reason 0: gone, no event.
    c.steps.push_back(host_in("a leave with reason 0", 17, {17, 0}, {w32(host + kState, 3), w32(0x830BF0, 0)},
                              {w32(host + kState, 7), w32(0x830BF0, 0)}));
    return c;
}

inline TwinSteps lobby_on_the_host() {
    const u32 me = player_at(0), g = player_at(1);
    const u32 stranger = twin(0x500);
    const char* peer = "10.0.0.9";
    TwinSteps c{"lobby records on the host",
                ground({player(0, 0x0004, ip(10, 0, 0, 2), 3), player(1, 0x0008, ip(10, 0, 0, 3), 1),
                        session({me, g}, me, me, true),
                        TwinBytes::words(stranger, {ip(10, 0, 0, 9), 41455, ip(10, 0, 0, 9)})}),
                {peer},
                {}};
    auto guest_in = [&](const char* note, u32 type, const Bytes& r, std::vector<TwinBytes> placed,
                        std::vector<TwinBytes> expected, int al) {
        return step(note, 0x516C10, 0, {type, kView, g, 0}, join(std::move(placed), reader(r, 1)), std::move(expected),
                    al);
    };
    auto stranger_in = [&](const char* note, u32 routine, u32 type, const Bytes& r, int al) {
        return step(note, routine, 0, {type, kView, stranger}, reader(r, 1), {}, al);
    };
    c.steps.push_back(guest_in("type 9 from a guest", 9, {9}, {}, {}, 1));
    c.steps.push_back(guest_in("type 20 from a guest", 20, {20}, {}, {}, 0));
    c.steps.push_back(guest_in("type 9 from a guest in state 0", 9, {9}, {w32(g + kState, 0)}, {}, 0));
    c.steps.push_back(guest_in("a guest status in state 0", 16, {16, 0x02}, {}, {}, 0));
    // An acknowledgement marks the messages the guest lacks and the ids it
    // asks for.
    {
        std::vector<TwinBytes> placed = {w32(g + kState, 1)};
        for (u32 k = 0; k < 7; ++k) placed.push_back(w32(kSession + 0x68 + 4 * k, 3));
        Bytes ack = {8};
        for (u32 k = 0; k < 7; ++k) ack = cat({ack, le32(k == 2 ? 1 : 3)});
        ack = cat({ack, {0x0C, 0x00}});
        c.steps.push_back(guest_in("an acknowledgement", 8, ack, placed,
                                   {b8(g + 0x258 + 2, 1), b8(g + 0x258 + 1, 0), w16(g + 0x264, 0x000C)}, 1));
    }
    // A guest status record applies the state byte.
    c.steps.push_back(guest_in("a guest status", 16, {16, 0x02, 0x05, 0x07}, {}, {w32(g + kState, 2)}, 1));
    // A state offer moves a new guest on and is answered with type 13.
    {
        Bytes offer = {12, 0x08, 0x00, 0};
        offer.resize(16, 0);
        c.steps.push_back(guest_in("a state offer from a new guest", 12, offer, {w32(g + kState, 0)},
                                   {w32(g + kState, 2), b8(g + kPacket + 2, 13)}, 1));
    }
    // A where record from a stranger is answered; its status record is not
    // taken by either stranger handler.
    c.steps.push_back(with_sent(
        stranger_in("a where record from a stranger", 0x516CF0, 18,
                    cat({{18}, le32(ip(10, 0, 0, 9)), {0xEF, 0xA1}, le32(0)}), 1),
        {{peer, 1, 0, 13, {TwinBytes::raw(2, {18})}}}));
    c.steps.push_back(stranger_in("a stranger's status to the where handler", 0x516CF0, 16, {16, 1}, 0));
    c.steps.push_back(stranger_in("a stranger's status to the join handler", 0x516AC0, 16, {16, 1}, 0));
    c.steps.push_back(stranger_in("a stranger's leave to the join handler", 0x516AC0, 17, {17, 0}, 0));
    // A leave with reason 0 from a guest makes it gone, sending nothing.
    c.steps.push_back(guest_in("a leave with reason 0 from a guest", 17, {17, 0}, {}, {w32(g + kState, 7)}, 1));
    c.steps.push_back(guest_in("type 9 from the gone guest", 9, {9}, {}, {}, 0));
    return c;
}

// The cases the family's list holds before the peer records' (the
// differential target's inputs name a case by its number there): the
// cases past them follow the peer records'.
inline constexpr std::size_t kTransportCasesBeforePeers = 9;

inline std::vector<TwinSteps> transport_steps() {
    return {queue_and_flush(), parse(),         guest_frame(),        receive_loop(),
            host_frame(),      closing(),       in_race(),            lobby_on_a_guest(),
            lobby_on_the_host(), parse_single_records()};
}

}  // namespace velora::test::lan_transport_steps

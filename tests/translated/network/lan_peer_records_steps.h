// The lobby records' twin cases of several calls: the host's welcome on a
// guest, once a port, and the records a guest or the host refuses, each
// delivered and dropped by the receive loop. Read by the peer records twin
// table and the transport family's differential target.
#pragma once

#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "lan_transport_steps.h"

namespace velora::test::lan_peer_records_steps {

using namespace lan_transport_steps;

inline constexpr u32 kStored = 0x63AA78;

inline Bytes le(u32 v, int n) {
    Bytes b;
    for (int i = 0; i < n; ++i) b.push_back(static_cast<u8>(v >> (8 * i)));
    return b;
}
// A host update record: type, sequence, payload.
inline Bytes update(u8 type, u32 sequence, const Bytes& payload) { return cat({{type}, le(sequence, 4), payload}); }

// A record view over `bytes` as the lobby handlers are handed it, read
// from 1, no sender laid behind it.
inline std::vector<TwinBytes> view(const Bytes& bytes) {
    const u32 n = static_cast<u32>(bytes.size());
    return {TwinBytes::words(kView, {kViewBytes, n, n, 1, 0, 0}), TwinBytes::raw(kViewBytes, bytes)};
}

// ---- The welcome ----------------------------------------------------------------------------

inline TwinSteps welcome() {
    const u32 host = player_at(0), own = player_at(1);
    TwinSteps c{"the welcome on a guest",
                ground({player(0, 0x0004, ip(10, 0, 0, 3), 3), player(1, 0, ip(10, 0, 0, 2), 0),
                        session({host, own}, own, host, false)}),
                {},
                {}};
    // The welcome: the id, the host's port, the own addresses kept; the
    // answer is the own state block.
    for (const u32 port : {41460u, 0u}) {
        const Bytes record =
            cat({{11}, le(0x0C, 2), le(ip(10, 9, 9, 9), 4), le(port, 2), le(ip(10, 8, 8, 8), 4)});
        c.steps.push_back(step(port != 0 ? "a welcome naming the host's port" : "a welcome naming port 0", 0x515C30, 0,
                               {11, kView},
                               join({player(1, 0, ip(10, 0, 0, 2), 0), w32(own + 24, 1),
                                     player(0, 0x0004, ip(10, 0, 0, 3), 3)},
                                    view(record)),
                               {w16(own, 0x0C), w16(own + 584, port), w32(own + 580, ip(10, 0, 0, 2)),
                                w32(own + 588, ip(10, 0, 0, 2)), b8(host + kPacket + 2, 12)}));
    }
    return c;
}

// ---- Refused records ------------------------------------------------------------------------

inline TwinSteps refused() {
    const u32 host = player_at(0), own = player_at(1);
    const u32 stored = twin(0x400);
    TwinSteps c{"refused records",
                ground({player(0, 0x0004, ip(10, 0, 0, 3), 3), player(1, 0x0008, ip(10, 0, 0, 2), 1),
                        session({host, own}, own, host, false), TwinBytes::words(kStored, {stored, 0, 64})}),
                {},
                {}};
    // A record delivered from `from_id` and the receive loop run once: the
    // datagram dropped.
    auto dropped = [](const char* note, const Bytes& record, u32 from_id, std::vector<TwinBytes> placed,
                      std::vector<TwinBytes> expected) {
        TwinStep s = step(note, 0x490690, kListener, {0}, std::move(placed), std::move(expected));
        s.delivered = {cat({{static_cast<u8>(from_id >> 8), static_cast<u8>(from_id)}, record})};
        s.dropped = 1;
        return s;
    };
    Bytes eleven;
    for (u32 i = 0; i < 11; ++i) eleven = cat({eleven, le(40 + 4 * i, 2), {1}});
    struct GuestSide {
        const char* note;
        Bytes record;
    };
    const GuestSide guest_side[] = {
        {"a broken players entry", update(2, 1, {4, 0, 3, 8})},
        {"more players than the id list holds", update(2, 1, eleven)},
        {"a broken online id", update(3, 1, {0x0D, 0, 1, 2})},
        {"a line-up longer than its buffer", update(4, 1, Bytes(80, 1))},
        {"race settings short of one byte", update(1, 1, Bytes(39, 1))},
        {"a welcome without its address", {11, 0x0C, 0, 1, 2, 3}},
        {"a start without the host's state block", {13, 1, 0, 0, 0, 4, 0}},
    };
    for (const GuestSide& g : guest_side) {
        const u8 type = g.record[0];
        std::vector<TwinBytes> expected = {w32(kSession + 104 + 4 * (type <= 6 ? type : 0), 0),
                                           w32(kSession + 84, 0xFFFFFFFF), w32(kSession + 20, 2), w32(kStored + 4, 0)};
        if (&g == &guest_side[std::size(guest_side) - 1]) expected.push_back(w16(own, 0x08));
        c.steps.push_back(dropped(g.note, g.record, 0x0004, {w32(kSession + 84, 0xFFFFFFFF)}, std::move(expected)));
    }
    // A stored line-up buffer naming no capacity still refuses a record one
    // byte past the longest line-up the host sends.
    c.steps.push_back(dropped("a line-up one byte past the longest, no capacity named", update(4, 1, Bytes(225, 1)),
                              0x0004, {w32(kStored + 8, 0)}, {w32(kSession + 104 + 16, 0), w32(kStored + 4, 0)}));
    // On the host: acknowledgements short of their sequences or with a
    // stray byte after them, and a state record whose tagged value runs past
    // it, change nothing. The host holds sequence 3 of every type, so an
    // acknowledgement read in part before its refusal would mark the types
    // its zeros are behind on.
    const u32 me = player_at(0), g = player_at(1);
    std::vector<TwinBytes> hosting = {player(0, 0x0004, ip(10, 0, 0, 2), 3), player(1, 0x0008, ip(10, 0, 0, 3), 2),
                                      session({me, g}, me, me, true)};
    for (u32 t = 0; t < 7; ++t) hosting.push_back(w32(kSession + 104 + 4 * t, 3));
    struct HostSide {
        const char* note;
        Bytes record;
    };
    const HostSide host_side[] = {
        {"an acknowledgement one byte short of seven sequences", cat({{8}, Bytes(27, 0)})},
        {"an acknowledgement two short, of an even length", cat({{8}, Bytes(26, 0)})},
        {"an acknowledgement with a stray byte where an id would start", cat({{8}, Bytes(28, 0), {0x0C}})},
        {"an acknowledgement with an id, then a stray byte", cat({{8}, Bytes(28, 0), le(0x0C, 2), {0x10}})},
    };
    for (const HostSide& h : host_side) {
        std::vector<TwinBytes> marks = {TwinBytes::raw(g + 600, Bytes(7, 0)),
                                        TwinBytes::words(g + 612, {0xEEEEEEEE, 0xEEEEEEEE})};
        std::vector<TwinBytes> placed = &h == &host_side[0] ? join(hosting, marks) : marks;
        c.steps.push_back(dropped(h.note, h.record, 0x0008, std::move(placed), marks));
    }
    c.steps.push_back(dropped("a state record whose tagged value runs past it", {16, 0x03, 0x81, 1}, 0x0008, {},
                              {w32(g + kState, 2)}));
    return c;
}

// ---- Joins on the host ----------------------------------------------------------------------

inline constexpr u32 kLanObject = 0x98A650, kLobby = 0x77FF90;

// The LAN session object as the current session, holding `players`.
inline std::vector<TwinBytes> object_session(std::initializer_list<u32> players, u32 own, u32 host) {
    Bytes b(252, 0);  // from +4
    const auto put = [&b](u32 at, u32 v) {
        for (int i = 0; i < 4; ++i) b[at - 4 + static_cast<u32>(i)] = static_cast<u8>(v >> (8 * i));
    };
    put(20, static_cast<u32>(players.size()));
    u32 i = 0;
    for (const u32 p : players) put(24 + 4 * i++, p);
    put(88, own);
    put(92, host);
    b[7 - 4] = 1;
    put(144, 1000);
    return {TwinBytes::raw(kLanObject + 4, std::move(b)), w32(kSessionWord, kLanObject)};
}
inline TwinBytes lobby_counts(u32 most, u32 reserved, u32 taken, u32 reserved_taken) {
    return TwinBytes::words(kLobby, {most, reserved, taken, reserved_taken});
}
inline Bytes join_record(u32 key, u32 players, u32 reserved, u32 port = 41455) {
    return cat({{10}, le(key, 4), {static_cast<u8>(players), static_cast<u8>(reserved)}, le(ip(10, 0, 0, 7), 4),
                le(port, 2), le(ip(10, 0, 0, 8), 4)});
}

inline TwinSteps joins() {
    const u32 me = player_at(0), g = player_at(1);
    const u32 source = twin(0x500);
    const char* peer = "10.0.0.3";
    TwinSteps c{"joins on the host",
                ground({player(0, 0x0004, ip(10, 0, 0, 2), 3), w32(me + 24, 1),
                        TwinBytes::words(source, {ip(10, 0, 0, 3), 41455, ip(10, 0, 0, 3)})}),
                {peer},
                {}};
    // A stranger's join takes the first player record the session does not
    // hold, the one after the host's own.
    struct Admission {
        const char* what;
        u32 most, reserved, taken, reserved_taken, players, request;
        bool admitted;
        u32 taken_after, reserved_taken_after, held;
    };
    const Admission cases[] = {
        {"maximum 6, 5 in, 1 more", 6, 0, 5, 0, 1, 0, true, 6, 0, 0},
        {"maximum 6, 5 in, 2 more", 6, 0, 5, 0, 2, 0, false, 5, 0, 0},
        {"reserved slots asked for", 8, 2, 3, 1, 3, 1, true, 5, 2, 1},
        {"reserved slots not asked for", 8, 2, 3, 1, 3, 0, true, 6, 1, 0},
        {"reserved slots not asked for, too many", 8, 2, 3, 1, 4, 0, false, 3, 1, 0},
        {"five players", 16, 0, 0, 0, 5, 0, false, 0, 0, 0},
        // The free seats are a 32-bit difference: a maximum at the sign bit
        // less the one seat taken leaves 0x7FFFFFFF free.
        {"a maximum past the sign bit wraps", 0x80000000u, 0, 1, 0, 1, 0, true, 2, 0, 0},
    };
    for (const Admission& a : cases) {
        std::vector<TwinBytes> placed = object_session({me}, me, me);
        placed.push_back(lobby_counts(a.most, a.reserved, a.taken, a.reserved_taken));
        std::vector<TwinBytes> expected = {w32(kLanObject + 20, 2), w32(kLobby + 8, a.taken_after),
                                           w32(kLobby + 12, a.reserved_taken_after)};
        if (a.admitted) {
            expected.insert(expected.end(), {w32(g + 20, a.held), w32(g + 24, a.players), b8(g + kPacket + 2, 11)});
        } else {
            expected.push_back(w32(g + kState, 7));
        }
        TwinStep s = step(a.what, 0x516AC0, 0, {10, kView, source},
                          join(std::move(placed), view(join_record(0x1234, a.players, a.request))), std::move(expected));
        if (a.admitted) {
            s.tests.push_back({g, test_support::TwinWordTest::NotEqual, 0, 2});
            s.sent.push_back({peer, 0});
        } else {
            // The head: the host's id.
            s.sent.push_back({peer, 6, 0, 4, {TwinBytes::raw(0, {0, 4, 17, 1})}});
        }
        c.steps.push_back(std::move(s));
    }
    // The guest is where its datagram came from: the port it names is not
    // taken, its second address is; a repeat join is welcomed with the same
    // id and counts nothing more; another player count retires it.
    {
        std::vector<TwinBytes> placed = object_session({me}, me, me);
        placed.push_back(lobby_counts(8, 0, 1, 0));
        c.steps.push_back(step("a join naming another port", 0x516AC0, 0, {10, kView, source},
                               join(std::move(placed), view(join_record(0x77, 2, 0, 41460))),
                               {w32(g + 580, ip(10, 0, 0, 3)), w16(g + 584, 41455), w32(g + 588, ip(10, 0, 0, 8))}));
    }
    {
        TwinStep s = step("a repeat join", 0x516C10, 0, {10, kView, g, source}, view(join_record(0x77, 2, 0)),
                          {w32(kLobby + 8, 3)});
        s.tests = {{g, test_support::TwinWordTest::Same, 0, 2}, {g + kOutLength, test_support::TwinWordTest::Above}};
        c.steps.push_back(std::move(s));
    }
    // A sender's address record that lies over the joining player's own
    // address words, which the parse never hands over: the join itself is
    // as any repeat join, welcomed with the same id. The request's address
    // record is read into the player's words first, then the sender's
    // address and port over them, each read where those writes left it:
    // the port and the first bytes of the local address the request named.
    {
        const u32 over = g + 580 + 4;
        TwinStep s = step("a repeat join whose sender lies over the player's address", 0x516C10, 0, {10, kView, g, over},
                          join({w32(over, ip(10, 0, 0, 3)), w16(over + 4, 41455)}, view(join_record(0x77, 2, 0))),
                          {w32(g + 580, 0x0300A1EF), w16(g + 584, 0x000A), w16(g + 586, 0x0300),
                           w32(g + 588, ip(10, 0, 0, 8))},
                          1);
        s.tests = {{g, test_support::TwinWordTest::Same, 0, 2},
                   {g + kState, test_support::TwinWordTest::NotEqual, 7},
                   {g + kOutLength, test_support::TwinWordTest::Above}};
        c.steps.push_back(std::move(s));
    }
    c.steps.push_back(step("a repeat join of another player count", 0x516C10, 0, {10, kView, g, source},
                           view(join_record(0x77, 1, 0)), {w32(g + kState, 7)}));
    // A key that is not the record's retires it silently.
    c.steps.push_back(with_sent(step("a join of another key", 0x516C10, 0, {10, kView, g, source},
                                     join({w32(g + kState, 0)}, view(join_record(0x78, 2, 0))), {w32(g + kState, 7)}),
                                {{peer, 0}}));
    // A session other than the LAN session object counts its free slots:
    // 4 players, 2 + 2 - 1 slots free.
    c.steps.push_back(step("4 players into a session of its own", 0x516AC0, 0, {10, kView, source},
                           join({player(0, 0x0004, ip(10, 0, 0, 2), 3), w32(me + 24, 1), session({me}, me, me, true),
                                 w32(kSessionWord, kSession), b8(0x65A7A7, 2)},
                                view(join_record(0x55, 4, 0))),
                           {w32(g + kState, 7)}));
    // A join request shorter than its fields on a host with room: refused
    // before any record is taken for it.
    {
        std::vector<TwinBytes> placed = object_session({me}, me, me);
        placed.push_back(lobby_counts(8, 0, 1, 0));
        Bytes request = join_record(0x66, 2, 0);
        request.resize(10);
        TwinStep s = step("a short join on a host with room", 0x516AC0, 0, {10, kView, source},
                          join(std::move(placed), view(request)), {});
        s.native_refuses = s.translated_refuses = true;
        c.steps.push_back(std::move(s));
    }
    return c;
}

// ---- Where-are-you and guest state on the host ---------------------------------------------

// A player state block of `id`, the least one the state reader takes.
inline Bytes block(u32 id) {
    Bytes b = le(id, 2);
    b.resize(15, 0);
    return b;
}

inline constexpr u32 kRaceNumber = 0x7D68A4, kLanMode = 0x659944, kOwnPublic = 0x7D6890;

inline TwinSteps where_and_state() {
    const u32 me = player_at(0), g = player_at(1);
    const u32 source = twin(0x500);
    const char *asker = "10.0.0.9", *named = "10.0.0.7";
    TwinSteps c{"where-are-you and guest state on the host",
                ground({player(0, 0x0004, ip(10, 0, 0, 2), 3), w16(me + 584, 41999),
                        player(1, 0x0008, ip(10, 0, 0, 3), 2), session({me, g}, me, me, true),
                        TwinBytes::words(source, {ip(10, 0, 0, 9), 41455, ip(10, 0, 0, 9)})}),
                {asker, named},
                {}};
    // Where-are-you: answered where the request came from, with the host's
    // address and the session port whatever the host's record holds.
    const Bytes where = cat({{18}, le(ip(10, 0, 0, 7), 4), le(41455, 2), le(0, 4)});
    c.steps.push_back(with_sent(step("a guest's where-are-you", 0x516C10, 0, {18, kView, g, source}, view(where), {}, 1),
                                {{asker, 1}, {named, 0}}));
    c.steps.push_back(with_sent(step("a where-are-you to the host", 0x516CF0, 0, {18, kView, source}, view(where), {}),
                                {{named, 0},
                                 {asker, 1, 0, 13,
                                  {b8(2, 18), TwinBytes::raw(3, le(ip(10, 0, 0, 2), 4)), TwinBytes::raw(7, le(41455, 2)),
                                   TwinBytes::raw(9, Bytes(4, 0))}}}));
    // The port the request names is the sender's word too: the answer goes
    // to the port it came from (a unicast to 41000 reaches nobody here).
    const Bytes elsewhere = cat({{18}, le(ip(10, 0, 0, 9), 4), le(41000, 2), le(0, 4)});
    c.steps.push_back(with_sent(
        step("a where-are-you naming another port", 0x516CF0, 0, {18, kView, source}, view(elsewhere), {}),
        {{named, 0}, {asker, 1, 0, 13, {b8(2, 18), TwinBytes::raw(7, le(41455, 2))}}}));
    c.steps.push_back(with_sent(step("a guest's where-are-you naming another port", 0x516C10, 0,
                                     {18, kView, g, source}, view(elsewhere), {}, 1),
                                {{asker, 1}, {named, 0}}));
    // An asker whose address is the host's own public address shares it,
    // and is reached on the local address its request names, at the session
    // port: for such a record the send takes its second address, so that
    // word stays the request's, not the sender's.
    const Bytes local = cat({{18}, le(ip(10, 0, 0, 9), 4), le(41455, 2), le(ip(10, 0, 0, 7), 4)});
    c.steps.push_back(with_sent(step("a where-are-you from behind the host's public address", 0x516CF0, 0,
                                     {18, kView, source}, join({w32(kOwnPublic, ip(10, 0, 0, 9))}, view(local)), {}),
                                {{asker, 0},
                                 {named, 1, 0, 13,
                                  {b8(2, 18), TwinBytes::raw(3, le(ip(10, 0, 0, 2), 4)), TwinBytes::raw(7, le(41455, 2))}}}));
    c.steps.push_back(with_sent(step("a guest's where-are-you from behind the host's public address", 0x516C10, 0,
                                     {18, kView, g, source}, view(local), {}, 1),
                                {{asker, 0}, {named, 1}}));
    // With no source known the record is taken and nobody is answered, not
    // even the address the request names; nor is the session asked for the
    // host's address: a session word that names no record is never read.
    const std::initializer_list<TwinSent> nobody = {{asker, 0}, {named, 0}};
    c.steps.push_back(with_sent(step("a where-are-you with no source", 0x516CF0, 0, {18, kView, 0},
                                     join({w32(kOwnPublic, 0)}, view(where)), {}, 1),
                                nobody));
    c.steps.push_back(with_sent(
        step("a guest's where-are-you with no source", 0x516C10, 0, {18, kView, g, 0}, view(where), {}, 1), nobody));
    c.steps.push_back(with_sent(step("a where-are-you under a session word naming no record", 0x516CF0, 0,
                                     {18, kView, 0}, join({w32(kSessionWord, 0x10)}, view(where)), {}, 1),
                                nobody));
    // Guest state: answered with the start each time; the race number less
    // one under LAN mode 4, as it is under 0.
    for (const auto& [mode, number] : {std::pair<u32, u32>{4, 8}, {0, 9}}) {
        std::vector<TwinBytes> placed = {player(1, 0x0008, ip(10, 0, 0, 3), 2), w32(kLanMode, mode)};
        if (mode == 4) {
            placed.push_back(w32(kSessionWord, kSession));
            for (u32 t = 0; t < 7; ++t) placed.push_back(w32(kSession + 104 + 4 * t, 3));
            placed.push_back(w32(kRaceNumber, 9));
        }
        c.steps.push_back(step(mode == 4 ? "a guest's state under LAN mode 4" : "a guest's state under LAN mode 0",
                               0x516C10, 0, {12, kView, g, 0}, join(std::move(placed), view(cat({{12}, block(8)}))),
                               {w32(g + kState, 2), b8(g + kPacket + 2, 13), w32(g + kPacket + 3, number)}));
    }
    return c;
}

// ---- The stored line-up and the line-up table on a guest ------------------------------------

inline constexpr u32 kLineUpTable = 0x850B1C, kLineUpSequence = 0x850B30, kLineUpReceived = 0x850B2C;
inline constexpr u32 kLineUpEntries = 0x850B34, kLineUpKept = 0x850B38;

inline TwinSteps line_ups() {
    const u32 host = player_at(0), own = player_at(1);
    const u32 buffer = twin(0x400), table = twin(0x600);
    TwinSteps c{"the line-ups on a guest",
                ground({player(0, 0x0004, ip(10, 0, 0, 3), 3), player(1, 0x0008, ip(10, 0, 0, 2), 1),
                        session({host, own}, own, host, false), TwinBytes::words(kStored, {buffer, 0, 256, 7})}),
                {},
                {}};
    // The stored line-up (type 4), kept whole from its type byte on; the
    // record is copied, not read through its view, whose read position stays.
    const Bytes four = update(4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    c.steps.push_back(step("a stored line-up", 0x515660, 0, {kView}, view(four),
                           {w32(kStored + 4, static_cast<u32>(four.size())), w32(kStored + 12, 0),
                            TwinBytes::raw(buffer, four), w32(kView + 12, 1)},
                           1));
    // A buffer naming no capacity takes the longest line-up the host sends.
    {
        Bytes longest = update(4, 5, {});
        for (u32 i = 0; longest.size() < 229; ++i) longest.push_back(static_cast<u8>(0x30 + i));
        c.steps.push_back(step("the longest stored line-up, no capacity named", 0x515660, 0, {kView},
                               join({w32(kStored + 8, 0)}, view(longest)),
                               {w32(kStored + 4, 229), TwinBytes::raw(buffer, longest)}, 1));
    }
    // The line-up table (type 5): seven entries keep six, the room after
    // the table untouched; a ragged tail counts its whole entries.
    Bytes seven;
    for (u32 i = 0; i < 7 * 32; ++i) seven.push_back(static_cast<u8>(i));
    c.steps.push_back(step("a line-up table of seven entries", 0x5156A0, 0, {kView},
                           join({w32(kLineUpTable, table), TwinBytes::raw(table, Bytes(256, 0xCC))},
                                view(cat({{5, 9}, seven}))),
                           {w32(kLineUpEntries, 6), w32(kLineUpKept, 6), w32(kLineUpSequence, 9),
                            TwinBytes::raw(table, Bytes(seven.begin(), seven.begin() + 192)), b8(table + 192, 0xCC)},
                           1));
    // (The handlers are called on a reader past the sequence, as the gate
    // leaves it.) The ragged tail's bytes past its whole entry are copied
    // too.
    {
        TwinStep s = step("a line-up table with a ragged tail", 0x5156A0, 0, {kView},
                          join(view(cat({{5}, le(1, 4), {3}, Bytes(40, 0x77)})), {w32(kView + 12, 5)}),
                          {w32(kLineUpEntries, 1), w32(kLineUpSequence, 3), TwinBytes::raw(table, Bytes(32, 0x77)),
                           TwinBytes::raw(table + 32, Bytes(8, 0x77)), b8(table + 40, 40)});
        s.tests = {{kLineUpReceived, test_support::TwinWordTest::NotEqual, 0, 1}};
        c.steps.push_back(std::move(s));
    }
    // Without a table nothing is copied and no entry counted.
    c.steps.push_back(step("a line-up table with no table to hold it", 0x5156A0, 0, {kView},
                           join({w32(kLineUpTable, 0)}, join(view(cat({{5}, le(1, 4), {4}, Bytes(40, 0x66)})),
                                                             {w32(kView + 12, 5)})),
                           {w32(kLineUpEntries, 0), w32(kLineUpKept, 0), w32(kLineUpSequence, 4), w32(kView + 12, 46)},
                           1));
    // Handed on by the gate, the line-up table's received byte is the one
    // the ruling names: the native row's is the entry count's low byte, the
    // translation's 1.
    {
        TwinStep s = step("a line-up table handed on by the gate", 0x515C30, 0, {5, kView},
                          join({w32(kLineUpTable, table), b8(kLineUpReceived, 0)},
                               view(update(5, 7, cat({{9}, Bytes(64, 0x55)})))),
                          {w32(kLineUpEntries, 2)}, 1);
        s.native_expected = {b8(kLineUpReceived, 2)};
        s.translated_expected = {b8(kLineUpReceived, 1)};
        c.steps.push_back(std::move(s));
    }
    return c;
}

// ---- Another player and the sync on a guest --------------------------------------------------

inline TwinSteps other_and_sync() {
    const u32 host = player_at(0), own = player_at(1);
    // The own player as the welcome leaves it, with port 0, active as a
    // start leaves it.
    TwinSteps c{"another player and the sync on a guest",
                ground({player(0, 0x0004, ip(10, 0, 0, 3), 3), player(1, 0x0C, ip(10, 0, 0, 2), 3), w32(own + 24, 1),
                        w16(own + 584, 0), session({host, own}, own, host, false)}),
                {},
                {}};
    // Another player: an id the guest lacks takes a free record; with all
    // ten records in use nothing is read.
    c.steps.push_back(step("another player the guest lacks", 0x515C30, 0, {14, kView}, view(cat({{14}, block(0x14)})),
                           {w32(kSession + 20, 3), w32(kSession + 32, player_at(2)), w16(player_at(2), 0x14)}));
    {
        std::vector<TwinBytes> placed;
        for (u32 k = 0; k < 10; ++k) placed.push_back(player(k, static_cast<std::uint16_t>(4 + 4 * k), ip(10, 0, 0, 4), 2));
        placed.push_back(session({player_at(0), player_at(1), player_at(2), player_at(3), player_at(4), player_at(5),
                                  player_at(6), player_at(7), player_at(8), player_at(9)},
                                 player_at(1), player_at(0), false));
        TwinStep s = step("another player with all ten records in use", 0x515C30, 0, {14, kView},
                          join(std::move(placed), view(cat({{14}, block(0x80)}))), {w32(kSession + 20, 10)});
        for (u32 k = 0; k < 10; ++k) s.tests.push_back({player_at(k), test_support::TwinWordTest::NotEqual, 0x80, 2});
        c.steps.push_back(std::move(s));
    }
    // A sync behind a view whose length word has its top bit set, which no
    // datagram makes, handed on by the guest's dispatch: by the ruling the
    // native row reads the value while bytes are left, the translation
    // stores -1 as the game's signed test does.
    {
        std::vector<TwinBytes> placed = {player(0, 0x0004, ip(10, 0, 0, 3), 3), player(1, 0x0008, ip(10, 0, 0, 2), 1),
                                         session({host, own}, own, host, false)};
        for (u32 t = 0; t < 7; ++t) placed.push_back(w32(kSession + 104 + 4 * t, 2));
        TwinStep s = step("a sync behind a view past the sign bit", 0x515C30, 0, {15, kView},
                          join(join(std::move(placed), view(cat({{15}, le(9, 4), {0x10, 0x00}}))),
                               {w32(kView + 4, 0x80000007)}),
                          {}, 1);
        s.native_expected = {w32(kSession + 164, 0x10), w32(kView + 12, 7)};
        s.translated_expected = {w32(kSession + 164, 0xFFFFFFFF), w32(kView + 12, 5)};
        c.steps.push_back(std::move(s));
    }
    return c;
}

// A sync holding one byte after its sum: the value is read while bytes
// remain, and a value that would run past the record refuses it, on both
// sides, with nothing stored. A case of its own: the differential rigs end
// a sequence at its first refusal.
inline TwinSteps sync_past_its_record() {
    const u32 host = player_at(0), own = player_at(1);
    std::vector<TwinBytes> laid = ground({player(0, 0x0004, ip(10, 0, 0, 3), 3), player(1, 0x0008, ip(10, 0, 0, 2), 1),
                                          session({host, own}, own, host, false), w32(kSession + 164, 0xABCD)});
    for (u32 t = 0; t < 7; ++t) laid.push_back(w32(kSession + 104 + 4 * t, 2));
    TwinStep s = step("a sync whose value runs past it", 0x515C30, 0, {15, kView}, view(cat({{15}, le(9, 4), {0x10}})),
                      {w32(kSession + 164, 0xABCD)});
    s.native_refuses = s.translated_refuses = true;
    return {"a sync on a guest whose value runs past it", std::move(laid), {}, {std::move(s)}};
}

// ---- Players and online ids behind views no datagram makes ---------------------------------

// Each a case of its own: the differential rigs end a sequence at its
// first refusal.
inline std::vector<TwinSteps> players_and_ids() {
    const u32 host = player_at(0), own = player_at(1), p12 = player_at(2);
    std::vector<TwinSteps> out;
    const auto add = [&](TwinStep s) {
        out.push_back({"players and online ids behind views no datagram makes",
                       ground({player(0, 0x0004, ip(10, 0, 0, 3), 3), player(1, 0x0008, ip(10, 0, 0, 2), 1),
                               player(2, 0x000C, ip(10, 0, 0, 4), 2), player(3, 0x0010, ip(10, 0, 0, 5), 2),
                               w32(own + 24, 1), w32(host + 24, 1), w32(p12 + 24, 2)}),
                       {},
                       {std::move(s)}});
    };
    // Online ids behind a view whose length word has its top bit set, the
    // bytes left whole entries, 12's second slot holding its online id:
    // both read entries while the position is below the length as signed
    // numbers, as the game's loop does, so none, and answer the list whole.
    {
        const Bytes ids = cat({{3}, le(0x0D, 2), le(0x55667788, 4), le(0x09, 2), le(7, 4)});
        add(step("online ids behind a view past the sign bit", 0x5155A0, 0, {kView},
                 join(join({session({host, own, p12}, own, host, false), w32(p12 + 88 + 136, 0x11223344)}, view(ids)),
                      {w32(kView + 4, 0x8000000B)}),
                 {w32(p12 + 88 + 136, 0x11223344), w32(kView + 12, 1)}, 1));
    }
    // Behind a read position with its top bit set both go on to an entry,
    // the position being below the length as signed numbers, and are
    // refused past the bytes held, the online id as it was.
    {
        const Bytes ids = cat({{3}, le(0x0D, 2), le(0x55667788, 4)});
        TwinStep s = step("online ids behind a read position past the sign bit", 0x5155A0, 0, {kView},
                          join(join({session({host, own, p12}, own, host, false), w32(p12 + 88 + 136, 0x11223344)},
                                    view(ids)),
                               {w32(kView + 12, 0x80000001)}),
                          {w32(p12 + 88 + 136, 0x11223344)});
        s.native_refuses = s.translated_refuses = true;
        add(std::move(s));
    }
    // An own word that names no record, which the session never holds:
    // over an empty list neither twin reads an id, as the game reads the
    // own and host ids only for an id the session lacks; with a pair the
    // session lacks both read it and are refused.
    add(step("a player list under an own word naming no record", 0x515440, 0, {kView},
             join({session({host, own}, own, host, false), w32(kSession + 88, 0x10)}, view({2})), {}, 1));
    {
        TwinStep s = step("a player list naming a stranger under an own word naming no record", 0x515440, 0, {kView},
                          join({session({host, own}, own, host, false), w32(kSession + 88, 0x10)},
                               view({2, 20, 0, 0x01})),
                          {});
        s.native_refuses = s.translated_refuses = true;
        add(std::move(s));
    }
    // A player list behind a view whose read position has its top bit set,
    // which no datagram makes: both read while the position is below the
    // length as signed numbers, as the game's loop does, and are refused
    // past the bytes held, the session's list as it was.
    {
        TwinStep s = step("a player list behind a read position past the sign bit", 0x515440, 0, {kView},
                          join(join({session({host, own, p12}, own, host, false)}, view({2, 12, 0, 0x02})),
                               {w32(kView + 12, 0x80000001)}),
                          {w32(kSession + 20, 3)});
        s.native_refuses = s.translated_refuses = true;
        add(std::move(s));
    }
    return out;
}

// ---- Acknowledgements behind views no datagram makes ----------------------------------------

// Each a case of its own, through the host's dispatch (the acknowledgement
// takes its reader in a register): the differential rigs end a sequence at
// its first refusal. The host holds sequence 3 of every message.
inline std::vector<TwinSteps> ruled_acknowledgements() {
    const u32 me = player_at(0), g = player_at(1);
    std::vector<TwinSteps> out;
    const auto add = [&](TwinStep s) {
        std::vector<TwinBytes> laid = ground({player(0, 0x0004, ip(10, 0, 0, 2), 3), w16(me + 584, 41999),
                                              player(1, 0x0008, ip(10, 0, 0, 3), 2), session({me, g}, me, me, true),
                                              TwinBytes::raw(g + 612, Bytes(8, 0xEE))});
        for (u32 t = 0; t < 7; ++t) laid.push_back(w32(kSession + 104 + 4 * t, 3));
        out.push_back({"acknowledgements behind views no datagram makes", std::move(laid), {}, {std::move(s)}});
    };
    // A view whose length word has its top bit set: both read the seven
    // sequences, then ids while the position is below the length as signed
    // numbers, as the game's loop does, so none, and clear the four slots.
    add(step("an acknowledgement behind a view past the sign bit", 0x516C10, 0, {8, kView, g, 0},
             join(view(cat({{8}, Bytes(28, 0), le(0x0C, 2)})), {w32(kView + 4, 0x8000001F)}),
             {TwinBytes::raw(g + 612, Bytes(8, 0)), w32(kView + 12, 29)}, 1));
    // An acknowledgement longer than a datagram, which the parse never
    // hands over, is refused by both before anything of it is stored: its
    // ids are not walked.
    {
        Bytes b = cat({{8}, Bytes(28, 0)});
        b.resize(1401, 0x0C);
        TwinStep s = step("an acknowledgement longer than a datagram", 0x516C10, 0, {8, kView, g, 0}, view(b),
                          {TwinBytes::raw(g + 612, Bytes(8, 0xEE))});
        s.native_refuses = s.translated_refuses = true;
        add(std::move(s));
    }
    // A sender record that lies over the acknowledgement's own view, which
    // the parse never hands over: the second asked id lands on the view's
    // read position and moves it to the last byte. Both read on while the
    // position is below the length and are refused past the bytes held.
    {
        const u32 over = twin(0x800), at = over + 602, buffer = twin(0xC00);
        Bytes b = {8};
        for (u32 t = 0; t < 7; ++t) b = cat({b, le(3, 4)});
        b = cat({b, le(0x0C, 2), le(32, 2)});
        const u32 n = static_cast<u32>(b.size());
        TwinStep s = step("an acknowledgement whose sender lies over its view", 0x516C10, 0, {8, at, over, 0},
                          {w32(over + 8, 1), TwinBytes::words(at, {buffer, n, n, 1}), TwinBytes::raw(buffer, b)},
                          {w32(at + 12, 32), w16(over + 612, 0x0C), w32(at, buffer)});
        s.native_refuses = s.translated_refuses = true;
        add(std::move(s));
    }
    return out;
}

// An acknowledgement at the bound of a datagram's record, 1,304 bytes after
// its type byte, through the host's dispatch: the seven sequences and 638
// ids are taken, the first four ids kept; two bytes more are refused before
// anything is stored. The host holds sequence 3 of every message.
inline TwinSteps acknowledgements_at_the_bound() {
    const u32 me = player_at(0), g = player_at(1);
    std::vector<TwinBytes> laid = ground({player(0, 0x0004, ip(10, 0, 0, 2), 3), player(1, 0x0008, ip(10, 0, 0, 3), 2),
                                          session({me, g}, me, me, true)});
    for (u32 t = 0; t < 7; ++t) laid.push_back(w32(kSession + 104 + 4 * t, 3));
    auto record = [](u32 ids) {
        Bytes b = {8};
        for (u32 t = 0; t < 7; ++t) b = cat({b, le(3, 4)});
        for (u32 i = 0; i < ids; ++i) b = cat({b, le(0x0C + 4 * i, 2)});
        return b;
    };
    TwinSteps c{"acknowledgements at the bound of a datagram's record", std::move(laid), {}, {}};
    const Bytes most = record(638), past = record(639);
    c.steps.push_back(step("an acknowledgement of 1,304 bytes", 0x516C10, 0, {8, kView, g, 0},
                           join(view(most), {TwinBytes::raw(g + 612, Bytes(8, 0xEE))}),
                           {TwinBytes::raw(g + 600, Bytes(7, 0)),
                            TwinBytes::raw(g + 612, cat({le(0x0C, 2), le(0x10, 2), le(0x14, 2), le(0x18, 2)})),
                            w32(kView + 12, static_cast<u32>(most.size()))},
                           1));
    TwinStep s = step("an acknowledgement of 1,306 bytes", 0x516C10, 0, {8, kView, g, 0},
                      join(view(past), {TwinBytes::raw(g + 612, Bytes(8, 0xEE))}),
                      {TwinBytes::raw(g + 612, Bytes(8, 0xEE)), w32(kView + 12, 1)});
    s.native_refuses = s.translated_refuses = true;
    c.steps.push_back(std::move(s));
    return c;
}

inline std::vector<TwinSteps> peer_records_steps() {
    std::vector<TwinSteps> out = {welcome(),  refused(),      joins(),         where_and_state(),
                                  line_ups(), other_and_sync(), sync_past_its_record()};
    for (TwinSteps& c : players_and_ids()) out.push_back(std::move(c));
    for (TwinSteps& c : ruled_acknowledgements()) out.push_back(std::move(c));
    out.push_back(acknowledgements_at_the_bound());
    return out;
}

}  // namespace velora::test::lan_peer_records_steps

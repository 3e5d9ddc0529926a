// The lobby records' twin cases that one call settles: on a guest the
// host's sequenced race settings and lobby counters, the ready mark, the
// host's player list mirrored, the players' online ids, the start and the
// sync; on the host a
// guest's acknowledgements and state byte. Each over a session of the
// scratch block with its player records where the game keeps them. Read by the peer records' twin table and the transport family's
// differential target.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "support/network_twin_cases.h"

namespace velora::test::lan_peer_records_cases {

using test_support::twin;
using test_support::TwinBytes;
using test_support::TwinCase;
using u32 = std::uint32_t;
using u8 = std::uint8_t;

inline constexpr u32 kPlayers = 0x7D6958, kPlayerSize = 2160, kSessionWord = 0x7D68AC, kWriterTable = 0x627C48;
inline constexpr u32 kSetup = 0x65A7A4, kLobby = 0x77FF90, kRaceNumber = 0x7D68A4, kReady = 0x850B24;
inline constexpr u32 kSession = twin(0x100), kView = twin(0x300), kBuffer = twin(0x400);

inline u32 player_at(u32 k) { return kPlayers + kPlayerSize * k; }

inline void put(std::vector<u8>& b, std::size_t at, u32 v, int n = 4) {
    for (int i = 0; i < n; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<u8>(v >> (8 * i));
}

// Player k where the game keeps it: cleared, with its id, state, seats,
// address record and an empty writer.
inline TwinBytes player(u32 k, u32 id, u32 state, u32 seats = 0, u32 octet = 2) {
    const u32 p = player_at(k);
    std::vector<u8> b(kPlayerSize, 0);
    put(b, 0, id, 2);
    put(b, 8, state);
    put(b, 24, seats);
    const u32 ip = 0x0000000Au | octet << 24;
    put(b, 580, ip);
    put(b, 584, 41455, 2);
    put(b, 588, ip);
    put(b, 664, kWriterTable);
    put(b, 668, p + 684);
    put(b, 676, 1304);
    return TwinBytes::raw(p, b);
}

// A guest's session of `players` (their indices) in the scratch block as
// the current session, with the sequences it holds of the seven host
// messages.
inline std::vector<TwinBytes> session(const std::vector<u32>& players, u32 own, u32 host,
                                      const std::vector<u32>& held = {}) {
    std::vector<u8> b(256, 0);
    put(b, 20, static_cast<u32>(players.size()));
    for (std::size_t i = 0; i < players.size(); ++i) put(b, 24 + 4 * i, player_at(players[i]));
    put(b, 88, player_at(own));
    put(b, 92, player_at(host));
    put(b, 144, 1000);
    for (std::size_t t = 0; t < held.size(); ++t) put(b, 104 + 4 * t, held[t]);
    return {TwinBytes::raw(kSession, b), TwinBytes::words(kSessionWord, {kSession})};
}

// The record's view, read from its first payload byte.
inline std::vector<TwinBytes> view(const std::vector<u8>& record, u32 position = 1) {
    const u32 n = static_cast<u32>(record.size());
    return {TwinBytes::words(kView, {kBuffer, n, n, position}), TwinBytes::raw(kBuffer, record)};
}
// A host message record: its type, its sequence, its payload.
inline std::vector<u8> update(u8 type, u32 sequence, const std::vector<u8>& payload) {
    std::vector<u8> out = {type};
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(sequence >> (8 * i)));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}
inline std::vector<TwinBytes> join(std::vector<TwinBytes> a, const std::vector<TwinBytes>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::vector<TwinCase> peer_records_cases() {
    std::vector<TwinCase> cases;
    // The host (id 4) and the own player (id 8) on a guest.
    const std::vector<TwinBytes> two = {player(0, 0x0004, 3, 0, 3), player(1, 0x0008, 1)};

    // Race settings (type 1): a sequence not above the one held, as signed
    // numbers, is taken unapplied; a higher one is applied and kept.
    struct Step {
        u32 sequence;
        u8 fill;
        bool applied;
    };
    for (const Step& st : {Step{5, 0x11, false}, Step{4, 0x22, false}, Step{0x80000000u, 0x33, false},
                           Step{6, 0x44, true}})
        cases.push_back({"race settings of a sequence",
                         0x515C30,
                         0,
                         {1, kView},
                         join(join(join(two, session({0, 1}, 1, 0, {0, 5})), view(update(1, st.sequence, std::vector<u8>(40, st.fill)))),
                              {TwinBytes::raw(kSetup, std::vector<u8>(40, 0xEE))}),
                         {TwinBytes::raw(kSetup + 39, {st.applied ? st.fill : u8{0xEE}}),
                          TwinBytes::words(kSession + 108, {st.applied ? st.sequence : 5u})},
                         1,
                         0xFF});
    // Lobby counters (type 0) on another session than the LAN session
    // object: nothing read, the sequence kept.
    cases.push_back({"lobby counters on another session",
                     0x515C30,
                     0,
                     {0, kView},
                     join(join(join(two, session({0, 1}, 1, 0)), view(update(0, 1, std::vector<u8>(20, 0x01)))),
                          {TwinBytes::raw(kLobby, std::vector<u8>(20, 0x5A))}),
                     {TwinBytes::words(kLobby + 8, {0x5A5A5A5A}), TwinBytes::words(kSession + 104, {1})}});
    // While the own player is not active nothing is applied.
    cases.push_back({"race settings while the own player is not active",
                     0x515C30,
                     0,
                     {1, kView},
                     join(join({player(0, 0x0004, 3, 0, 3), player(1, 0x0008, 0)}, session({0, 1}, 1, 0, {0, 6})),
                          view(update(1, 9, std::vector<u8>(40, 0x66)))),
                     {TwinBytes::words(kSession + 108, {6})}});
    // Nor without an own record.
    cases.push_back({"race settings without an own record",
                     0x515C30,
                     0,
                     {1, kView},
                     join(join(join(two, session({0, 1}, 1, 0, {0, 5})), {TwinBytes::words(kSession + 88, {0})}),
                          join(view(update(1, 6, std::vector<u8>(40, 0x44))),
                               {TwinBytes::raw(kSetup, std::vector<u8>(40, 0xEE))})),
                     {TwinBytes::raw(kSetup + 39, {0xEE}), TwinBytes::words(kSession + 108, {5})}});
    // Ready (type 6): the race number's low byte, past race 255 too.
    for (const auto& [byte, ready] : {std::pair<u8, u8>{6, 0}, {5, 1}})
        cases.push_back({"ready for a race number",
                         0x515780,
                         0,
                         {kView},
                         join(view({6, byte}), {TwinBytes::words(kRaceNumber, {0x105}), TwinBytes::raw(kReady, {0})}),
                         {TwinBytes::raw(kReady, {ready})},
                         1,
                         0xFF});

    // The host names itself, the own player, 12 and a stranger 20: 16
    // leaves, 20 is asked for, the own state byte stays the guest's own and
    // the sequence stays for the next copy.
    const std::vector<TwinBytes> four = {player(0, 0x0004, 3, 1, 3), player(1, 0x0008, 1, 1),
                                         player(2, 0x000C, 2, 2, 4), player(3, 0x0010, 2, 0, 5)};
    cases.push_back({"player list naming a stranger",
                     0x515C30,
                     0,
                     {2, kView},
                     join(join(four, session({0, 1, 2, 3}, 1, 0)),
                          view(update(2, 1, {4, 0, 0x03, 8, 0, 0x05, 12, 0, 0x02, 20, 0, 0x01}))),
                     {TwinBytes::words(kSession + 20, {3, player_at(0), player_at(1), player_at(2)}),
                      TwinBytes::words(kSession + 84, {4}), TwinBytes::raw(kSession + 64 + 6, {20, 0}),
                      TwinBytes::raw(kSession + 134, {20, 0}), TwinBytes::words(player_at(0) + 8, {3}),
                      TwinBytes::words(player_at(1) + 8, {1}), TwinBytes::words(kSession + 104 + 8, {0})}});
    // The same list over a session whose first entry lies 64 bytes below
    // the host's record: its removal resets bytes of the host's record, its
    // id among them, and the merge goes on from what the reset left: the
    // host's id 4 is read again, no longer matches, and is asked for.
    cases.push_back({"player list after a removal over the host's record",
                     0x515C30,
                     0,
                     {2, kView},
                     join(join(four, join(session({0, 1, 2, 3}, 1, 0),
                                          {TwinBytes::words(kSession + 24, {player_at(0) - 64}),
                                           TwinBytes::raw(player_at(0) - 64, {0, 0})})),
                          view(update(2, 1, {4, 0, 0x03, 8, 0, 0x05, 12, 0, 0x02, 20, 0, 0x01}))),
                     {TwinBytes::raw(kSession + 134, {4, 0, 20, 0})}});
    // Online ids: 12's second slot; the own player's slot keeps its id; a
    // slot of an unknown player keeps the sequence.
    {
        std::vector<TwinBytes> three = {player(0, 0x0004, 3, 1, 3), player(1, 0x0008, 1, 1), player(2, 0x000C, 2, 2, 4)};
        three.push_back(TwinBytes::words(player_at(1) + 88, {0x99}));
        cases.push_back({"online ids of two players",
                         0x515C30,
                         0,
                         {3, kView},
                         join(join(three, session({0, 1, 2}, 1, 0)),
                              view(update(3, 2, {0x09, 0, 7, 0, 0, 0, 0x0D, 0, 0x44, 0x33, 0x22, 0x11}))),
                         {TwinBytes::words(player_at(2) + 88 + 136, {0x11223344}), TwinBytes::words(player_at(1) + 88, {0x99}),
                          TwinBytes::words(kSession + 104 + 12, {2})}});
        cases.push_back({"online ids of an unknown player",
                         0x515C30,
                         0,
                         {3, kView},
                         join(join(three, session({0, 1, 2}, 1, 0, {0, 0, 0, 2})), view(update(3, 3, {0x19, 0, 5, 0, 0, 0}))),
                         {TwinBytes::words(kSession + 104 + 12, {2})}});
    }
    // An online id naming the own player the session's list lacks, read
    // while the list stands on 12: no slot of 12 takes it.
    {
        std::vector<TwinBytes> three = {player(0, 0x0004, 3, 1, 3), player(1, 0x0008, 1, 1), player(2, 0x000C, 2, 2, 4)};
        cases.push_back({"online ids naming a player between two listed",
                         0x515C30,
                         0,
                         {3, kView},
                         join(join(three, session({0, 2}, 1, 0, {0, 0, 0, 2})),
                              view(update(3, 3, {0x09, 0, 0x78, 0x56, 0x34, 0x12}))),
                         {TwinBytes::words(player_at(2) + 88 + 136, {0}), TwinBytes::words(player_at(1) + 88 + 136, {0}),
                          TwinBytes::words(kSession + 104 + 12, {2})}});
    }
    // The own player named while the list lacks it: not asked for; a
    // stranger named without a host record is.
    cases.push_back({"player list naming the own player the session lacks",
                     0x515440,
                     0,
                     {kView},
                     join(join(two, session({0}, 1, 0)), view({2, 4, 0, 0x03, 8, 0, 0x05})),
                     {TwinBytes::raw(kSession + 134, {0, 0})},
                     1,
                     0xFF});
    cases.push_back({"player list naming a stranger without a host record",
                     0x515440,
                     0,
                     {kView},
                     join(join(two, session({1}, 1, 0)), join({TwinBytes::words(kSession + 92, {0})}, view({2, 12, 0, 0x01}))),
                     {TwinBytes::raw(kSession + 134, {12, 0, 0, 0})},
                     0,
                     0xFF});
    // Five strangers: four asked for, the fifth dropped.
    cases.push_back({"player list of five strangers",
                     0x515440,
                     0,
                     {kView},
                     join(join(two, session({0, 1}, 1, 0)), view({2, 20, 0, 1, 24, 0, 1, 28, 0, 1, 32, 0, 1, 36, 0, 1})),
                     {TwinBytes::raw(kSession + 134, {20, 0, 24, 0, 28, 0, 32, 0}), TwinBytes::words(kSession + 20, {2})},
                     0,
                     0xFF});
    // The host named while not in the list: neither mirrored nor asked for.
    cases.push_back({"player list naming the host the session lacks",
                     0x515440,
                     0,
                     {kView},
                     join(join(two, session({1}, 1, 0)), view({2, 4, 0, 0x03, 8, 0, 0x05})),
                     {TwinBytes::raw(kSession + 134, {0, 0})},
                     1,
                     0xFF});
    // A session without its own and host records: an id of 0 is no
    // player's, and is asked for like any the session lacks.
    {
        std::vector<TwinBytes> b = session({}, 0, 0);
        b[0] = TwinBytes::raw(kSession, std::vector<u8>(256, 0));
        cases.push_back({"player list naming id 0 without own and host records", 0x515440, 0, {kView},
                         join(b, view({2, 0, 0, 0x01})), {TwinBytes::words(kSession + 84, {1})}, 0, 0xFF});
    }
    // An empty list: every player but the own and the host leaves.
    {
        std::vector<TwinBytes> b = join(four, session({0, 1, 2, 3}, 1, 0));
        b.push_back(TwinBytes::words(kSession + 84, {0xFFFFFFFF}));
        cases.push_back({"empty player list",
                         0x515440,
                         0,
                         {kView},
                         join(b, view({2})),
                         {TwinBytes::words(kSession + 20, {2, player_at(0), player_at(1)}), TwinBytes::words(kSession + 84, {0})},
                         1,
                         0xFF});
    }

    // The start: the joined race number, the own player active once; the
    // host's state block read into its record.
    std::vector<u8> start = {13, 0, 0, 0, 0, 4, 0};
    start.resize(5 + 15, 0);
    for (const auto& [number, state, after] : {std::tuple<u32, u32, u32>{7, 0, 2}, {8, 3, 3}}) {
        put(start, 1, number);
        cases.push_back({"start of a joined race",
                         0x515C30,
                         0,
                         {13, kView},
                         join(join({player(0, 0x0004, 3, 0, 3), player(1, 0x000C, state, 1)}, session({0, 1}, 1, 0)),
                              view(start)),
                         {TwinBytes::words(0x7D68A8, {number}), TwinBytes::words(player_at(1) + 8, {after}),
                          TwinBytes::raw(kSession + 6, {1})}});
    }
    // The sync: without its value -1; a greater sum than the held
    // sequences' asks again, an equal or lower one does not; the value is
    // zero-extended.
    struct Sync {
        u32 sum;
        std::vector<u8> value;
        u32 stored;
        u8 resync;
    };
    for (const Sync& c : {Sync{14, {}, 0xFFFFFFFF, 0}, Sync{13, {0xFF, 0xFF}, 0xFFFF, 0}, Sync{15, {0x10, 0x00}, 0x10, 1}}) {
        std::vector<u8> record = {15, 0, 0, 0, 0};
        put(record, 1, c.sum);
        record.insert(record.end(), c.value.begin(), c.value.end());
        cases.push_back({"sync of a sum",
                         0x515C30,
                         0,
                         {15, kView},
                         join(join(two, session({0, 1}, 1, 0, {2, 2, 2, 2, 2, 2, 2})), view(record)),
                         {TwinBytes::words(kSession + 164, {c.stored}), TwinBytes::raw(kSession + 132, {c.resync})}});
    }

    // On the host, its guest (id 8) the sender: acknowledgements mark the
    // messages the guest is behind on, of the host's sequence 3 of each
    // unless a case holds another: all held marks nothing, type 3 behind
    // alone marks +603; ids are kept four at most, the rest cleared. Behind
    // is a signed compare: a held 0x80000002 is below a guest's 3, a guest's
    // 0x80000000 below a held 3.
    auto on_host = [&](u32 guest_state, u32 seats, std::vector<u32> held = std::vector<u32>(7, 3)) {
        std::vector<TwinBytes> b = {player(0, 0x0004, 3), player(1, 0x0008, guest_state, seats, 3)};
        std::vector<TwinBytes> s = session({0, 1}, 0, 0, held);
        s[0].bytes[7] = 1;
        return join(b, s);
    };
    struct Ack {
        const char* what;
        u32 type;  // the type whose sequences differ from 3, or 7 for none
        u32 theirs, held;
        bool behind;
        std::vector<u32> ids;
    };
    for (const Ack& a : {Ack{"acknowledgement of all held", 7, 3, 3, false, {}},
                         Ack{"acknowledgement of type 3 behind", 3, 2, 3, true, {0x0C, 0x10}},
                         Ack{"acknowledgement of five ids", 7, 3, 3, false, {1, 2, 3, 4, 5}},
                         Ack{"acknowledgement against a held sequence past the sign bit", 1, 3, 0x80000002u, false, {}},
                         Ack{"acknowledgement of a sequence past the sign bit", 5, 0x80000000u, 3, true, {}}}) {
        std::vector<u8> record = {8};
        for (u32 t = 0; t < 7; ++t)
            for (int i = 0; i < 4; ++i) record.push_back(static_cast<u8>((t == a.type ? a.theirs : 3u) >> (8 * i)));
        for (const u32 id : a.ids) record.insert(record.end(), {static_cast<u8>(id), static_cast<u8>(id >> 8)});
        std::vector<u32> held(7, 3);
        if (a.type < 7) held[a.type] = a.held;
        std::vector<TwinBytes> before = join(on_host(2, 0, held), view(record));
        before.push_back(TwinBytes::raw(player_at(1) + 612, std::vector<u8>(8, 0xEE)));
        std::vector<u8> marks(7, 0), ids(8, 0);
        if (a.behind) marks[a.type] = 1;
        for (std::size_t u = 0; u < a.ids.size() && u < 4; ++u) put(ids, 2 * u, a.ids[u], 2);
        cases.push_back({a.what, 0x516C10, 0, {8, kView, player_at(1), 0}, before,
                         {TwinBytes::raw(player_at(1) + 600, marks), TwinBytes::raw(player_at(1) + 612, ids)}, 1, 0xFF});
    }
    // The guest's state byte alone, and with whole tagged values after it.
    cases.push_back({"guest status of a state byte", 0x516C10, 0, {16, kView, player_at(1), 0},
                     join(on_host(2, 1), view({16, 0x03})), {TwinBytes::words(player_at(1) + 8, {3})}});
    cases.push_back({"guest status with tagged values", 0x516C10, 0, {16, kView, player_at(1), 0},
                     join(on_host(3, 1), view({16, 0x02, 0x41, 1, 2, 0x05, 7})), {TwinBytes::words(player_at(1) + 8, {2})}});
    return cases;
}

}  // namespace velora::test::lan_peer_records_cases

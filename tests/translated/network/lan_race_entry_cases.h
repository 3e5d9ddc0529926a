// The LAN race entries' connected test where it decides: the test itself,
// the drop of the lost players and the finish message, each over entries
// that count and entries that do not (a silence of 254 and of 255 in a
// started race, a peer heard after the race frame counter, an entry whose
// player record now carries another id, a player in state 2 and in 5); and
// a race through its start: the entries stamped in the countdown, the
// start setting the counter back to the first race frame, the racing steps
// that keep the peer and send it the race states. The single calls are
// read by the race entries' twin table and the race family's differential
// target, whose seeds they become; the race through its start by the twin
// table. Then a peer's goal result while a car plays its entry, and the
// race begin's copy of the set-up's option byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/network_twin_cases.h"
#include "support/twin_steps.h"

namespace velora::test::lan_race_entry_cases {

using u32 = std::uint32_t;
using test_support::twin;
using test_support::TwinBytes;
using test_support::TwinCase;
using test_support::TwinStep;
using test_support::TwinSteps;
using test_support::TwinWordTest;

inline constexpr u32 kTable = 0x7DE418, kClock = 0x7F1938, kStarted = 0x850B04,
                     kMode = 0x78026C, kNotices = 0x7EE070, kCarWorks = 0x799D18, kOwnCar = 0x7804B0;
// The race set-up's option byte and the start block's copy of it.
inline constexpr u32 kSetupOption = 0x65A7A6, kOptionCopy = 0x850B00;
// The players' records in the scratch block (whole, with their packets),
// a record that took another id, and the session.
inline constexpr u32 kPlayerSpan = 0x880, kRenamed = twin(0x1A00), kSession = twin(0x1C00);
inline constexpr u32 player(u32 k) { return twin(kPlayerSpan * k); }
inline constexpr u32 entry(u32 i) { return kTable + 4 + 108 * i; }
inline constexpr u32 kOwnId = 100, kPeerId = 101;
// A player's packet: its writer's bytes held.
inline constexpr u32 kHeld = 664 + 8;

// The peer as the cases lay it: its state, the frame it was last heard at,
// and whether its entry's player record now carries another id.
struct Peer {
    u32 state = 3, heard = 0;
    bool renamed = false;
};

// A session of the own player (entry 0, heard now, the own entry byte as
// the module holds it) and the peer (entry 1), the own player hosting; the
// race frame counter at `clock`, the race started or not; the notices
// emptied.
inline std::vector<TwinBytes> race(u32 clock, bool started, Peer peer) {
    std::vector<TwinBytes> out;
    const u32 ids[2] = {kOwnId, kPeerId}, states[2] = {3, peer.state};
    for (u32 k = 0; k < 2; ++k) {
        const u32 p = player(k);
        out.push_back(TwinBytes::words(p, {ids[k], 0, states[k]}));
        // The packet: empty, room for 1304 bytes, no record waiting for its
        // trailer and no extra record, as a join leaves a player's record.
        out.push_back(TwinBytes::words(p + 664, {0x627C48, p + 684, 0, 1304, 0}));
        out.push_back(TwinBytes::words(p + 2024, {0}));
        out.push_back(TwinBytes::words(p + 2136, {0}));
        out.push_back(TwinBytes::words(p + 580, {0x0300000A, 41455}));
    }
    out.push_back(TwinBytes::words(kRenamed, {kPeerId + 7, 0, peer.state}));
    out.push_back(TwinBytes::words(kSession + 20, {2, player(0), player(1)}));
    out.push_back(TwinBytes::words(kSession + 88, {player(0), player(0)}));
    out.push_back(TwinBytes::raw(kSession + 7, {1}));
    out.push_back(TwinBytes::words(0x7D68AC, {kSession}));
    std::vector<std::uint8_t> table(888, 0);
    const u32 records[2] = {player(0), peer.renamed ? kRenamed : player(1)}, heard[2] = {clock, peer.heard};
    for (u32 i = 0; i < 2; ++i) {
        const u32 words[] = {records[i], ids[i]};
        for (u32 w = 0; w < 2; ++w)
            for (u32 b = 0; b < 4; ++b) table[4 + 108 * i + 4 * w + b] = static_cast<std::uint8_t>(words[w] >> (8 * b));
        table[4 + 108 * i + 8] = 1;
        const std::string name = i == 0 ? "own" : "peer";
        for (std::size_t b = 0; b < name.size(); ++b) table[4 + 108 * i + 11 + b] = static_cast<std::uint8_t>(name[b]);
        for (u32 b = 0; b < 4; ++b) table[4 + 108 * i + 84 + b] = static_cast<std::uint8_t>(heard[i] >> (8 * b));
    }
    table[0] = 2;
    out.push_back(TwinBytes::raw(kTable, table));
    // The entry words naming the player records, resolved.
    out.push_back(TwinBytes::words(entry(0), {records[0]}));
    out.push_back(TwinBytes::words(entry(1), {records[1]}));
    out.push_back(TwinBytes::words(kClock, {clock}));
    out.push_back(TwinBytes::raw(kStarted, {static_cast<std::uint8_t>(started ? 1 : 0)}));
    out.push_back(TwinBytes::words(kNotices + 384, {0, 0, 240, 0, 0, 0}));
    return out;
}

// The race as `race` lays it with the cars of event slots 8 and 9 playing
// the own entry and the peer's: each slot's work word names a record whose
// entry word (+4180) is its entry's index.
inline constexpr u32 kCarEntry = 4180, kOwnWork = twin(0x0000), kPeerWork = twin(0x0100);
inline std::vector<TwinBytes> playing(std::vector<TwinBytes> out) {
    out.push_back(TwinBytes::words(kCarWorks, {kOwnWork}));
    out.push_back(TwinBytes::words(kCarWorks + 60, {kPeerWork}));
    out.push_back(TwinBytes::words(kOwnWork + kCarEntry, {0}));
    out.push_back(TwinBytes::words(kPeerWork + kCarEntry, {1}));
    return out;
}

// The peers that count and those that do not, in a started race: what the
// connected test answers for each.
struct Seen {
    const char* name;
    u32 clock;
    Peer peer;
    bool connected;
};
inline const std::vector<Seen>& peers() {
    static const std::vector<Seen> all = {
        {"a silence of 254 still counts", 1000, {3, 746}, true},
        {"a silence of 255 does not", 1001, {3, 746}, false},
        {"a peer heard after the counter counts", 2, {3, 144}, true},
        {"a peer in state 4 counts", 1000, {4, 1000}, true},
        {"an entry whose player took another id does not", 1000, {3, 1000, true}, false},
        {"a player in state 2 does not", 1000, {2, 1000}, false},
        {"a player in state 5 does not", 1000, {5, 1000}, false},
        // Unconnected for its state, yet heard ahead of the counter: it is
        // not silent, so the drop sends it no goodbye.
        {"a player in state 5 heard after the counter does not", 2, {5, 144}, false},
    };
    return all;
}

inline std::vector<TwinCase> cases() {
    std::vector<TwinCase> c;
    // The test itself, and the same entries before the start: every silence
    // counts then.
    for (const Seen& s : peers()) {
        c.push_back({s.name, 0x456AE0, kTable, {1}, race(s.clock, true, s.peer), {}, s.connected ? 1u : 0u, 0xFF, 4});
        c.back().bulk = true;
    }
    c.push_back({"before the start any silence counts", 0x456AE0, kTable, {1}, race(90000, false, {3, 746}), {}, 1, 0xFF,
                 4});
    c.back().bulk = true;
    // The drop: an entry that does not count loses its place and shows the
    // lost notice (text 1153); a silent one hears the host's goodbye (its
    // player left, state 7), one whose player took another id or that is
    // not silent none.
    for (const Seen& s : peers()) {
        const bool goodbye = !s.connected && !s.peer.renamed && static_cast<std::int32_t>(s.clock - s.peer.heard) >= 255;
        std::vector<TwinBytes> after = {TwinBytes::raw(entry(1) + 8, {static_cast<std::uint8_t>(s.connected ? 1 : 0)}),
                                        TwinBytes::words(kNotices + 404, {s.connected ? 0u : 1u}),
                                        TwinBytes::words(player(1) + 8, {goodbye ? 7u : s.peer.state})};
        if (!s.connected) after.push_back(TwinBytes::words(kNotices, {1153}));
        c.push_back({s.name, 0x459F60, kTable, {}, race(s.clock, true, s.peer), after, 0, 0, 0});
    }
    // The finish message: queued (2 head bytes and its 13) to a peer in
    // state 3 whose entry counts, to no other.
    for (const Seen& s : peers()) {
        const bool queued = s.connected && s.peer.state == 3;
        c.push_back({s.name, 0x4F5F00, 0, {1234, 0, 5555}, race(s.clock, true, s.peer),
                     {TwinBytes::words(player(1) + kHeld, {queued ? 15u : 0u})}, 0, 0, 0});
        c.back().bulk = true;
    }
    return c;
}

// The race begin over the host's start packet kept in its slot, of race
// number 9 where this copy's race number is 4 (the joined one 3): the
// packet applied (the set-up record, the race number, the race records and
// the start table, the slot emptied, the joined race number the packet's);
// and the same packet left as it is, its limit above the session's, while
// racing (LAN flag bit 0), and dropped, its start count claiming a record
// more than it holds; then applied in the game's LAN session, whose
// settings copy follows.
inline constexpr u32 kSlot = 0x63AA78, kRaceNumber = 0x7D68A4, kJoined = 0x7D68A8, kLanFlags = 0x659944,
                     kStartTable = 0x850B1C, kTableRace = 0x850B30, kStartCount = 0x850B34, kSetup = 0x65A7A4,
                     kRaceRecords = 0x7D68E0, kLanSession = 0x98A650;
inline constexpr u32 kPacket = twin(0x1D00), kStarts = twin(0x1E00);
inline constexpr u32 kPacketNumber = 9, kPacketLimit = 5, kOldNumber = 4, kOldJoined = 3;
inline std::vector<std::uint8_t> start_packet(u32 starts_claimed) {
    std::vector<std::uint8_t> b = {4, 1, 0, 0, 0};
    const auto put = [&](u32 v, u32 n) {
        for (u32 i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put(kPacketNumber, 4);
    put(kPacketLimit, 4);
    for (u32 i = 0; i < 40; ++i) b.push_back(static_cast<std::uint8_t>(0xB0 + i));
    b.push_back(2);
    put(kOwnId, 2);
    put(kPeerId, 2);
    b.push_back(static_cast<std::uint8_t>(starts_claimed));
    // Two start records: the index, the id, the car, the variant, the word
    // +28 and the name, each field apart from the others.
    for (u32 i = 0; i < 2; ++i) {
        b.push_back(static_cast<std::uint8_t>(i));
        put(i == 0 ? kOwnId : kPeerId, 4);
        b.push_back(static_cast<std::uint8_t>(3 + 2 * i));
        b.push_back(static_cast<std::uint8_t>(1 + i));
        put(0x11223300 + i, 4);
        const std::string name = i == 0 ? "own" : "peer";
        for (u32 k = 0; k < 16; ++k) b.push_back(k < name.size() ? static_cast<std::uint8_t>(name[k]) : 0);
    }
    return b;
}
inline std::vector<TwinCase> begin_over_a_start_cases() {
    std::vector<TwinCase> c;
    const u32 length = static_cast<u32>(start_packet(2).size());
    const auto laid = [&](u32 session, u32 limit, u32 flags, u32 claimed) {
        std::vector<TwinBytes> placed = race(800, false, {3, 800});
        if (session != kSession) {
            placed.push_back(TwinBytes::words(session + 20, {2, player(0), player(1)}));
            placed.push_back(TwinBytes::words(session + 88, {player(0), player(0)}));
            placed.push_back(TwinBytes::raw(session + 7, {1}));
            placed.push_back(TwinBytes::words(0x7D68AC, {session}));
        }
        placed.push_back(TwinBytes::words(session + 96, {0}));
        placed.push_back(TwinBytes::words(session + 108, {limit}));
        placed.push_back(TwinBytes::raw(kPacket, start_packet(claimed)));
        placed.push_back(TwinBytes::words(kSlot, {kPacket, length, 256, 0}));
        placed.push_back(TwinBytes::words(kRaceNumber, {kOldNumber, kOldJoined}));
        placed.push_back(TwinBytes::words(kLanFlags, {flags}));
        placed.push_back(TwinBytes::raw(kStarts, std::vector<std::uint8_t>(6 * 32, 0)));
        placed.push_back(TwinBytes::words(kStartTable, {kStarts}));
        placed.push_back(TwinBytes::words(kTableRace, {0x66, 0x77}));
        placed.push_back(TwinBytes::raw(kSetup, std::vector<std::uint8_t>(40, 0)));
        return placed;
    };
    std::vector<std::uint8_t> settings;
    for (u32 i = 0; i < 40; ++i) settings.push_back(static_cast<std::uint8_t>(0xB0 + i));
    const auto applied = [&](u32 session) {
        std::vector<TwinBytes> after = {TwinBytes::words(kRaceNumber, {kPacketNumber, kPacketNumber}),
                                        TwinBytes::words(kTableRace, {kPacketNumber, 2}),
                                        TwinBytes::raw(kSetup, settings),
                                        TwinBytes::words(kOptionCopy, {0xFFFFFFB2}),
                                        TwinBytes::words(kRaceRecords, {kOwnId | kOwnId << 16}),
                                        TwinBytes::words(kRaceRecords + 20, {kPeerId | kPeerId << 16}),
                                        TwinBytes::words(session + 96, {2}),
                                        TwinBytes::words(kSlot + 4, {0}),
                                        TwinBytes::words(kSlot + 12, {length}),
                                        TwinBytes::words(kLanFlags, {4})};
        for (u32 i = 0; i < 2; ++i) {
            const u32 to = kStarts + 32 * i;
            after.push_back(TwinBytes::words(to, {i == 0 ? kOwnId : kPeerId, i}));
            std::vector<std::uint8_t> name(16, 0);
            const std::string text = i == 0 ? "own" : "peer";
            for (std::size_t k = 0; k < text.size(); ++k) name[k] = static_cast<std::uint8_t>(text[k]);
            after.push_back(TwinBytes::raw(to + 8, name));
            after.push_back(
                TwinBytes::raw(to + 24, {static_cast<std::uint8_t>(3 + 2 * i), static_cast<std::uint8_t>(1 + i), 0, 0}));
            after.push_back(TwinBytes::words(to + 28, {0x11223300 + i}));
        }
        return after;
    };
    // Left as it is: the race numbers and the set-up record as they were
    // (the joined number this copy's own), the packet still in its slot;
    // dropped, the slot emptied.
    const auto left = [&](u32 stored) {
        return std::vector<TwinBytes>{TwinBytes::words(kRaceNumber, {kOldNumber, kOldNumber}),
                                      TwinBytes::words(kTableRace, {0x66}),
                                      TwinBytes::raw(kSetup, std::vector<std::uint8_t>(40, 0)),
                                      TwinBytes::words(kOptionCopy, {0}),
                                      TwinBytes::words(kSlot + 4, {stored}),
                                      TwinBytes::words(kLanFlags, {4})};
    };
    c.push_back({"the race begin over a start packet of another race number", 0x4F5270, 0, {},
                 laid(kSession, 7, 2, 2), applied(kSession), 0, 0, 0});
    c.push_back({"the race begin over a start packet whose limit is above the session's", 0x4F5270, 0, {},
                 laid(kSession, kPacketLimit - 1, 2, 2), left(length), 0, 0, 0});
    c.push_back({"the race begin over a start packet of the limit the session's allows", 0x4F5270, 0, {},
                 laid(kSession, kPacketLimit, 2, 2), applied(kSession), 0, 0, 0});
    c.push_back({"the race begin over a start packet while racing", 0x4F5270, 0, {}, laid(kSession, 7, 3, 2),
                 left(length), 0, 0, 0});
    c.push_back({"the race begin over a start packet claiming a start record more", 0x4F5270, 0, {},
                 laid(kSession, 7, 2, 3), left(0), 0, 0, 0});
    c.push_back({"the race begin over a start packet in the game's LAN session", 0x4F5270, 0, {},
                 laid(kLanSession, 7, 2, 2), applied(kLanSession), 0, 0, 0});
    return c;
}

// Read by the race entries' twin table and appended to the race family's
// differential target's cases: a peer's goal result while a car plays the
// peer's entry, the entry stamped and that car's event closed (slot 9) as
// the bulk set's body calls the close out of its set; and the race begin.
inline std::vector<TwinCase> result_and_begin_cases() {
    std::vector<TwinCase> c;
    for (const bool goal : {true, false}) {
        const std::uint8_t reported = goal ? 1 : 0;
        c.push_back({goal ? "a peer's goal result, a car playing its entry"
                          : "a peer's result without the goal, a car playing its entry",
                     0x457790, 0, {777, reported, 3, 0, kPeerId, 91}, playing(race(800, true, {3, 800})),
                     {TwinBytes::raw(entry(1) + 88, {1}), TwinBytes::words(entry(1) + 56, {reported}),
                      TwinBytes::words(entry(1) + 36, {777}), TwinBytes::words(entry(1) + 60, {91, 3}),
                      TwinBytes::words(entry(1) + 84, {800}), TwinBytes::raw(kTable + 876, {reported})},
                     0, 0, 0});
        c.back().bulk = true;
    }
    // The race begin copies the race set-up's option byte (byte 2) into the
    // start block's word with its sign, as the game's byte load does: on
    // each side of the sign bit.
    const struct {
        const char* name;
        std::uint8_t option;
        u32 copy;
    } options[] = {{"the race begin's option copy of 0", 0x00, 0},
                   {"the race begin's option copy of 0x7F", 0x7F, 0x7F},
                   {"the race begin's option copy of 0x80", 0x80, 0xFFFFFF80},
                   {"the race begin's option copy of 0xFE", 0xFE, 0xFFFFFFFE}};
    for (const auto& o : options) {
        std::vector<TwinBytes> placed = race(800, false, {3, 800});
        placed.push_back(TwinBytes::raw(kSetupOption, {o.option}));
        placed.push_back(TwinBytes::words(kOptionCopy, {0x5A5A5A5A}));
        c.push_back({o.name, 0x4F5270, 0, {}, placed, {TwinBytes::words(kOptionCopy, {o.copy})}, 0, 0, 0});
    }
    for (TwinCase& k : begin_over_a_start_cases()) c.push_back(std::move(k));
    return c;
}

// A race through its start, the own player hosting: the countdown's race
// step (mode 13) at frame 144, where both entries were stamped, pings the
// peer; the start sets the counter to the first race frame, 2, and the
// started byte; the racing steps (mode 16) keep the peer, who was heard
// ahead of the counter, and the third sends it the own race state.
inline std::vector<TwinSteps> steps() {
    std::vector<TwinSteps> out;
    std::vector<TwinBytes> state = race(144, false, {3, 144});
    state.push_back(TwinBytes::words(kMode, {13}));
    TwinSteps s{"the peer heard in the countdown is kept past the start", state, {}, {}};
    const TwinWordTest more{player(1) + kHeld, TwinWordTest::Above};
    TwinStep ping;
    ping.call = {"the countdown's step pings the peer", 0x45A0C0, 0, {}, {},
                 {TwinBytes::words(kClock, {145}), TwinBytes::words(entry(0) + 84, {144})}};
    ping.tests = {more};
    s.steps.push_back(ping);
    TwinStep start;
    start.call = {"the start's first race frame", 0x455D30, 0, {2}, {TwinBytes::raw(kStarted, {1})},
                  {TwinBytes::words(kClock, {2})}, 2, 0xFFFFFFFF};
    start.call.bulk = true;
    s.steps.push_back(start);
    const std::vector<TwinBytes> kept = {TwinBytes::raw(entry(1) + 8, {1}), TwinBytes::words(player(1) + 8, {3}),
                                         TwinBytes::words(kNotices + 404, {0})};
    // A racing step reads the own car through car slot 0's work word, which
    // each call maps afresh, and its stage's level: the stage word the
    // lookup last answered, whose level is 0.
    const std::vector<TwinBytes> car = {TwinBytes::words(kCarWorks, {kOwnCar}), TwinBytes::words(kOwnCar + 104, {0xFFFFFFFF})};
    std::vector<TwinBytes> first = car;
    first.push_back(TwinBytes::words(kMode, {16}));
    TwinStep racing;
    racing.call = {"the first racing step keeps the peer", 0x45A0C0, 0, {}, first, kept};
    racing.tests = {{player(1) + kHeld, TwinWordTest::Same}};
    s.steps.push_back(racing);
    TwinStep next;
    next.call = {"the second keeps it", 0x45A0C0, 0, {}, car, kept};
    s.steps.push_back(next);
    TwinStep sends;
    sends.call = {"the third, at frame 4, sends it the race state", 0x45A0C0, 0, {}, car, kept};
    sends.tests = {more};
    s.steps.push_back(sends);
    out.push_back(std::move(s));
    return out;
}

}  // namespace velora::test::lan_race_entry_cases

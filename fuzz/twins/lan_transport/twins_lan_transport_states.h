// The transport target's cases of several calls past the transport and
// peer record tables' own: the states a peer's datagrams, the lobby's
// calls and the LAN session block lay that those tables leave out. The
// rig runs both twins over each call and compares them; nothing here is
// checked against a table's expected bytes.
#pragma once

#include <vector>

#include "translated/network/lan_transport_steps.h"

namespace velora::fuzz {

namespace transport_states {

namespace st = test::lan_transport_steps;
using st::b8;
using st::Bytes;
using st::cat;
using st::ip;
using st::le32;
using st::player_at;
using st::u32;
using st::w16;
using st::w32;
using test_support::TwinBytes;
using test_support::TwinStep;
using test_support::TwinSteps;

// A host's session of two at the scratch block: the own host (id 4, at
// 10.0.0.2) and a guest (id 8, at 10.0.0.3).
inline std::vector<TwinBytes> two_on_the_host() {
    const u32 own = player_at(0), p = player_at(1);
    return st::ground({st::player(0, 0x0004, ip(10, 0, 0, 2)), st::player(1, 0x0008, ip(10, 0, 0, 3)),
                       st::session({own, p}, own, own, true)});
}

// The receive loop at its edges: a datagram too short for its head, one
// that reaches a lobby session that is not running, one with no session
// at all, and more datagrams waiting than one call takes.
inline TwinSteps receive_edges() {
    TwinSteps c{"datagrams received at the loop's edges", two_on_the_host(), {"10.0.0.3"}, {}};
    auto loop = [](const char* note, std::vector<TwinBytes> placed, std::vector<Bytes> delivered) {
        TwinStep s = st::step(note, 0x490690, st::kListener, {0}, std::move(placed), {});
        s.delivered = std::move(delivered);
        return s;
    };
    const Bytes state{0x00, 0x08, 19, 1};
    c.steps.push_back(loop("a datagram of one byte", {}, {{0x00}}));
    c.steps.push_back(loop("the lobby's session, not running",
                           {w32(st::kSessionWord, st::kLobbySessionBlock), b8(st::kLobbySessionBlock + 5, 0),
                            b8(st::kLobbySessionBlock + 7, 1)},
                           {state}));
    c.steps.push_back(loop("no session", {w32(st::kSessionWord, 0)}, {state}));
    c.steps.push_back(loop("257 datagrams waiting", {w32(st::kSessionWord, st::kSession)},
                           std::vector<Bytes>(257, state)));
    return c;
}

// Records parsed that name their sender's part: a start acknowledgement
// from no player, and a player's state block, each with the sender words
// of the peer at 10.0.0.3; then a tagged value read past its record.
inline TwinSteps parse_by_sender() {
    const u32 p = player_at(1);
    TwinSteps c{"records parsed by their sender", two_on_the_host(), {"10.0.0.3"}, {}};
    auto parsed = [](const char* note, const Bytes& d, u32 from) {
        std::vector<TwinBytes> laid = st::reader(d, 0);
        laid.push_back(w32(st::kView + 16, ip(10, 0, 0, 3)));
        return st::step(note, 0x490030, st::kListener, {st::kView, from}, std::move(laid), {});
    };
    c.steps.push_back(parsed("a start acknowledgement from no player", {0x01, 0x00, 22}, 0));
    c.steps.push_back(parsed("a start acknowledgement from no player, its id behind it", {0x02, 0x00, 22, 0x08}, 0));
    // The state block: its id, then the head's other fields, no seats.
    Bytes block(16, 0);
    block[0] = 25;
    block[1] = 0x08;
    c.steps.push_back(parsed("a player's state block", cat({{16, 0}, block}), p));
    block[7] = 3;
    block[13] = 1;
    c.steps.push_back(parsed("a player's state block of another state", cat({{16, 0}, block}), p));
    // A tagged value whose head asks for four bytes where one is left: both
    // refuse it, the last call.
    TwinStep cut = st::step("a tagged value cut short", 0x491C50, st::kView,
                            {test_support::twin(0x400), test_support::twin(0x404)}, st::reader({0xC1, 0x01}, 0), {});
    cut.native_refuses = cut.translated_refuses = true;
    c.steps.push_back(std::move(cut));
    return c;
}

// The lobby's own use of the packets: a datagram taken on the broadcast
// socket (the host search's second try), and a broadcast sent with no
// destination (the search's request).
inline TwinSteps lobby_packets() {
    TwinSteps c{"the lobby's broadcast datagrams", two_on_the_host(), {"10.0.0.3"}, {}};
    const u32 sender = test_support::twin(0x400);
    {
        TwinStep s = st::step("a datagram on the broadcast socket", 0x491A90, st::kView, {1, sender, 0},
                              st::reader(Bytes(64, 0), 0), {}, 1);
        s.delivered = {{0x00, 0x01, 26}};
        c.steps.push_back(std::move(s));
    }
    {
        TwinStep s = st::step("nothing waiting on the broadcast socket", 0x491A90, st::kView, {1, sender, 0},
                              st::reader(Bytes(64, 0), 0), {}, 0);
        c.steps.push_back(std::move(s));
    }
    c.steps.push_back(st::step("a search broadcast", 0x491B60, st::kView, {0, 1, 0}, st::message({0x00, 0x01, 26}), {}, 1));
    return c;
}

// The host's race-record feed over records whose second half alone names
// the own player, then with no own record, then with no session.
inline TwinSteps race_record_feed() {
    const u32 own = player_at(0);
    constexpr u32 kRaceRecords = 0x7D68E0, kTicks = 0x7D68B4, kRaceSetting = 0x850B00;
    TwinSteps c{"the race records fed at their edges", two_on_the_host(), {"10.0.0.3"}, {}};
    c.placed.push_back(w32(kTicks, 120));
    c.placed.push_back(w32(kRaceSetting, 0));
    c.placed.push_back(w32(st::kSession + 96, 2));
    c.placed.push_back(TwinBytes::words(kRaceRecords, {0x00040010, 7, 0, 0, 0, 0x00080004, 9, 0, 0, 0}));
    auto feed = [](const char* note, std::vector<TwinBytes> placed) {
        return st::step(note, 0x4F51E0, 0, {}, std::move(placed), {});
    };
    c.steps.push_back(feed("a record whose second half alone is the own player's", {}));
    c.steps.push_back(feed("a session without its own record", {w32(st::kSession + 88, 0)}));
    c.steps.push_back(feed("no session", {w32(st::kSession + 88, own), w32(st::kSessionWord, 0)}));
    return c;
}

// A guest in the LAN session block hearing its host: the slot counters,
// the race settings and the ready mark, each newer than the one held, and
// a leave of a reason past the four the notice knows; then its frames
// while it joins, the lobby's second word on either side of the sign bit,
// and with no own record.
inline TwinSteps lan_session_guest() {
    const u32 own = player_at(0), h = player_at(1);
    constexpr u32 kLan = st::kLanSessionBlock, kSecondLobbyWord = 0x98A644, kRaceNumber = 0x7D68A4;
    TwinSteps c{"a guest in the LAN session hearing its host",
                st::ground({st::player(0, 0x0008, ip(10, 0, 0, 2), 1), st::player(1, 0x0004, ip(10, 0, 0, 3), 3),
                            st::session({h, own}, own, h, false, kLan), w32(st::kSessionWord, kLan),
                            w32(kRaceNumber, 0x0305)}),
                {"10.0.0.3"},
                {}};
    auto host_in = [](const char* note, u32 type, const Bytes& r) {
        return st::step(note, 0x515C30, 0, {type, st::kView}, st::reader(r, 1), {});
    };
    Bytes counters(20), settings(40);
    for (u32 i = 0; i < 20; ++i) counters[i] = static_cast<std::uint8_t>(0x40 + i);
    for (u32 i = 0; i < 40; ++i) settings[i] = static_cast<std::uint8_t>(0x60 + i);
    c.steps.push_back(host_in("the slot counters", 0, cat({{0}, le32(1), counters})));
    c.steps.push_back(host_in("the race settings", 1, cat({{1}, le32(1), settings})));
    c.steps.push_back(host_in("the ready mark of this race", 6, cat({{6}, le32(1), {0x05}})));
    c.steps.push_back(host_in("the ready mark of another race", 6, cat({{6}, le32(2), {0x04}})));
    c.steps.push_back(host_in("a leave of reason 5", 17, {17, 5}));
    auto frame = [](const char* note, std::vector<TwinBytes> placed) {
        return st::step(note, 0x515800, 0, {}, std::move(placed), {});
    };
    c.steps.push_back(frame("joining, the second lobby word negative",
                            {w32(h + st::kState, 3), w32(own + st::kState, 0), w32(h + st::kSinceStatus, 5),
                             w32(kSecondLobbyWord, 0xFFFFFFFF)}));
    c.steps.push_back(frame("joining, the second lobby word positive",
                            {w32(h + st::kSinceStatus, 5), w32(kSecondLobbyWord, 1)}));
    c.steps.push_back(frame("no own record", {w32(kLan + 88, 0)}));
    // A line-up longer than the stored buffer takes: both refuse it.
    TwinStep long_line_up = host_in("a line-up past the stored buffer", 4, cat({{4}, le32(1), Bytes(300, 0x33)}));
    long_line_up.call.placed.push_back(w32(kLan + 88, own));
    long_line_up.native_refuses = long_line_up.translated_refuses = true;
    c.steps.push_back(std::move(long_line_up));
    return c;
}

// A guest's frame whose session wants ids with its flag clear, and whose
// race records name another player in both halves.
inline TwinSteps guest_wants() {
    const u32 own = player_at(0), h = player_at(1);
    constexpr u32 kRaceRecords = 0x7D68E0;
    TwinBytes s = st::session({h, own}, own, h, false);
    TwinSteps c{"a guest's frames asking for players",
                st::ground({st::player(0, 0x0004, ip(10, 0, 0, 2), 1), st::player(1, 0x0008, ip(10, 0, 0, 3)), s}),
                {"10.0.0.3"},
                {}};
    auto frame = [](const char* note, std::vector<TwinBytes> placed) {
        return st::step(note, 0x515800, 0, {}, std::move(placed), {});
    };
    c.steps.push_back(frame("an id wanted, the flag clear",
                            {w32(st::kSession + 0x90, 0xFFFFFFFF), b8(st::kSession + 132, 0),
                             w16(st::kSession + 134 + 2, 0x000C), w32(h + st::kSinceAck, 8),
                             w32(st::kSession + 0x98, 100)}));
    // Nothing waits in the host's packet and its frames since the last
    // flush are few, so the host may not be sent to.
    c.steps.push_back(frame("an id wanted while the host may not be sent to",
                            {w32(st::kSession + 0x90, 1000), w32(h + st::kSilence, 0), w16(st::kSession + 134, 0x0010),
                             w32(h + st::kSinceAck, 8), w32(h + st::kOutLength, 0), w32(h + st::kFrames, 0)}));
    c.steps.push_back(frame("race records of another player",
                            {w32(st::kSession + 0x90, 0xFFFFFFFF), w32(st::kSession + 0x98, 3), w32(st::kSession + 96, 2),
                             TwinBytes::words(kRaceRecords, {0x000C0010, 7, 0, 0, 0, 0x00040010, 9, 0, 0, 0})}));
    c.steps.push_back(frame("the host gone", {w32(h + st::kState, 7)}));
    return c;
}

// The host's frame of a guest that asked for ids: of no player, of its
// own, of the host's; and a racing guest in a session without its host.
inline TwinSteps host_asked_ids() {
    const u32 me = player_at(0), p = player_at(1);
    TwinBytes s = st::session({me, p, player_at(2)}, me, me, true);
    for (int i = 0; i < 4; ++i) {
        s.bytes[0x98 + static_cast<u32>(i)] = static_cast<std::uint8_t>(100u >> (8 * i));
        s.bytes[0x90 + static_cast<u32>(i)] = 0xFF;
    }
    TwinSteps c{"the host's frames of asked ids",
                st::ground({st::player(0, 0x0004, ip(10, 0, 0, 2)), st::player(1, 0x0008, ip(10, 0, 0, 3)),
                            st::player(2, 0x000C, ip(10, 0, 0, 4)), s}),
                {"10.0.0.3"},
                {}};
    auto frame = [&](const char* note, std::vector<TwinBytes> placed) {
        return st::step(note, 0x5165F0, 0, {p, 1}, std::move(placed), {});
    };
    constexpr u32 kAsked = 0x264;
    c.steps.push_back(frame("an id of no player asked", {w16(p + kAsked, 0x0099), w32(p + st::kSinceAck, 8)}));
    c.steps.push_back(frame("the guest's own id asked", {w16(p + kAsked + 2, 0x0008), w32(p + st::kSinceAck, 8)}));
    c.steps.push_back(frame("the host's id asked", {w16(p + kAsked + 4, 0x0004), w32(p + st::kSinceAck, 8)}));
    c.steps.push_back(frame("a racing guest, the session without its host",
                            {w32(p + st::kState, 3), w32(st::kSession + 92, 0), w32(p + st::kSilence, 238)}));
    c.steps.push_back(frame("a waiting guest's status", {w32(st::kSession + 92, me), w32(p + st::kState, 2),
                                                         w32(p + st::kSilence, 0), w32(p + st::kSinceStatus, 11)}));
    c.steps.push_back(frame("a removal asked, not as a kick", {b8(p + 0x26C, 1), b8(p + 0x26D, 0)}));
    return c;
}

// A joining guest's records on the host: an acknowledgement before it has
// joined, and a leave whose byte is not 0.
inline TwinSteps joining_guest_records() {
    const u32 p = player_at(1);
    TwinSteps c{"a joining guest's records on the host", two_on_the_host(), {"10.0.0.3"}, {}};
    auto guest_in = [&](const char* note, u32 type, const Bytes& r, std::vector<TwinBytes> placed) {
        std::vector<TwinBytes> laid = st::join(std::move(placed), st::reader(r, 1));
        return st::step(note, 0x516C10, 0, {type, st::kView, p, p + 580}, std::move(laid), {});
    };
    c.steps.push_back(guest_in("an acknowledgement before the join", 8, cat({{8}, Bytes(28, 0)}),
                               {w32(p + st::kState, 0)}));
    c.steps.push_back(guest_in("a leave of reason 2", 17, {17, 2}, {w32(p + st::kState, 3)}));
    return c;
}


// Race states whose flags ask for the extra fields, held whole and short
// of them; a host's mark while its own word is clear; a guest of ten
// players hearing a mark of an id none of them holds; a host of ten
// relaying a waiting sender's mark.
inline TwinSteps race_states_and_marks() {
    const u32 own = player_at(0), a = player_at(1);
    TwinSteps c{"race states of their flags and marks over ten players", two_on_the_host(), {"10.0.0.3"}, {}};
    auto handled = [](const char* note, u32 routine, const Bytes& r, u32 from, std::vector<TwinBytes> placed) {
        return st::step(note, routine, 0, {st::kView, from}, st::join(std::move(placed), st::reader(r, 1)), {});
    };
    auto state = [](std::size_t length, std::uint8_t flags) {
        Bytes b(length, 0);
        b[0] = 23;
        b[1] = 0x34;
        b[2] = 0x12;
        b[length - 2] = flags;
        u32 sum = 0;
        for (std::size_t i = 0; i + 1 < length; ++i) sum += b[i];
        b[length - 1] = static_cast<std::uint8_t>(sum);
        return b;
    };
    c.steps.push_back(handled("a race state of both extra fields", 0x4F5910, state(70, 3), a, {}));
    c.steps.push_back(handled("a race state of the first extra field", 0x4F5910, state(67, 1), a, {}));
    c.steps.push_back(handled("a race state of the second extra field", 0x4F5910, state(65, 2), a, {}));
    const Bytes mark = cat({{24, 1}, le32(0x0008), le32(0x0A0B0C0D), {0x01}});
    c.steps.push_back(handled("a mark while the host's own word is clear", 0x4F6020, mark, a, {w32(st::kSession + 88, 0)}));
    std::vector<TwinBytes> ten;
    std::vector<u32> players;
    for (u32 k = 0; k < 10; ++k) {
        ten.push_back(st::player(k, static_cast<std::uint16_t>(4 * (k + 1)), ip(10, 0, 0, static_cast<std::uint8_t>(2 + k)),
                                 k == 1 ? 1 : 3));
        players.push_back(player_at(k));
    }
    TwinBytes guest = st::session({}, own, a, false);
    TwinBytes host = st::session({}, own, own, true);
    for (TwinBytes* t : {&guest, &host}) {
        t->bytes[20] = 10;
        for (u32 k = 0; k < 10; ++k)
            for (u32 i = 0; i < 4; ++i) t->bytes[24 + 4 * k + i] = static_cast<std::uint8_t>(players[k] >> (8 * i));
    }
    std::vector<TwinBytes> on_a_guest = ten;
    on_a_guest.push_back(guest);
    on_a_guest.push_back(w32(st::kSession + 88, own));
    c.steps.push_back(handled("on a guest of ten, the host's mark of an id none holds", 0x4F6020,
                              cat({{24, 1}, le32(0x0099), le32(5), {0}}), a, on_a_guest));
    std::vector<TwinBytes> on_the_host = ten;
    on_the_host.push_back(host);
    c.steps.push_back(handled("on a host of ten, a waiting sender's mark", 0x4F6020, mark, a, on_the_host));
    // Both refuse a race state shorter than its flags' fields: the last call.
    TwinStep short_state = handled("a race state shorter than its flags' fields", 0x4F5910, state(62, 1), a, {});
    short_state.native_refuses = short_state.translated_refuses = true;
    c.steps.push_back(std::move(short_state));
    return c;
}

// The sockets over ports another program on the machine holds, each
// call a port's bind refused: the main and the broadcast socket opened,
// a datagram waiting on each read, a unicast and a broadcast sent, the
// receive loop's frame; then the main socket opened once its port is
// free, and the broadcast socket beside a held main port. Last the host
// search's request as the game sends it, no address and no flag.
inline TwinSteps held_ports() {
    const u32 p = player_at(1);
    TwinSteps c{"sockets over ports another program holds", two_on_the_host(), {"10.0.0.3"}, {}};
    constexpr std::uint16_t kMainPort = 41455, kBroadcastPort = 41456;
    auto held = [&c](TwinStep s, std::uint16_t port, std::vector<Bytes> delivered = {}) {
        s.call.port_held = port;
        s.delivered = std::move(delivered);
        c.steps.push_back(std::move(s));
    };
    const Bytes state{0x00, 0x08, 19, 1};
    const u32 sender = test_support::twin(0x400);
    held(st::step("the main socket, its port held", 0x491990, 0, {0}, {}, {}), kMainPort);
    held(st::step("the broadcast socket, its port held", 0x491990, 0, {1}, {}, {}), kBroadcastPort);
    held(st::step("a datagram on the main socket, its port held", 0x491A90, st::kView, {0, sender, 0},
                  st::reader(Bytes(64, 0), 0), {}),
         kMainPort, {state});
    held(st::step("a datagram on the broadcast socket, its port held", 0x491A90, st::kView, {1, sender, 0},
                  st::reader(Bytes(64, 0), 0), {}),
         kBroadcastPort, {{0x00, 0x01, 26}});
    held(st::step("a unicast, the main port held", 0x491B60, st::kView, {p + 580, 0, 0}, st::message({0, 0, 19, 1}), {}),
         kMainPort);
    held(st::step("a broadcast, its port held", 0x491B60, st::kView, {0, 1, 0}, st::message({0x00, 0x01, 26}), {}),
         kBroadcastPort);
    held(st::step("the receive loop, the main port held", 0x490690, st::kListener, {0}, {}, {}), kMainPort, {state});
    held(st::step("the main socket once its port is free", 0x491990, 0, {0}, {}, {}), 0);
    held(st::step("the broadcast socket beside a held main port", 0x491990, 0, {1}, {}, {}), kMainPort);
    held(st::step("the search's request, no address and no flag", 0x491B60, st::kView, {0, 0, 0},
                  st::message({0x00, 0x01, 26}), {}),
         0);
    return c;
}

// The lobby that hosts, running, taking datagrams of its head alone and
// of a search whose type byte it lacks: the lobby's reply reads past what
// the receive holds, the parse after it takes the rest.
inline TwinSteps lobby_heads() {
    TwinSteps c{"datagrams of a head alone to the lobby that hosts", two_on_the_host(), {"10.0.0.3"}, {}};
    auto loop = [](const char* note, std::vector<TwinBytes> placed, std::vector<Bytes> delivered) {
        TwinStep s = st::step(note, 0x490690, st::kListener, {0}, std::move(placed), {});
        s.delivered = std::move(delivered);
        return s;
    };
    c.steps.push_back(loop("a head alone",
                           {w32(st::kSessionWord, st::kLobbySessionBlock), b8(st::kLobbySessionBlock + 5, 1),
                            b8(st::kLobbySessionBlock + 7, 1)},
                           {{0x00, 0x08}}));
    c.steps.push_back(loop("a head and a search, then a head alone", {}, {{0x00, 0x01, 26}, {0x00, 0x08}}));
    return c;
}

// A guest hearing its host's records past the flows' own: a player list
// that names the own id twice (a peer's list need not be of distinct ids),
// a line-up of its race byte alone over a table, and a record reaching an
// own record that has left while its host is still there.
inline TwinSteps guest_host_record_edges() {
    const u32 own = player_at(0), h = player_at(1);
    constexpr u32 kLineUpTable = 0x850B1C;
    TwinSteps c{"a guest hearing its host's records at their edges",
                st::ground({st::player(0, 0x0008, ip(10, 0, 0, 2), 1), st::player(1, 0x0004, ip(10, 0, 0, 3), 3),
                            st::session({h, own}, own, h, false)}),
                {"10.0.0.3"},
                {}};
    auto host_in = [](const char* note, u32 type, const Bytes& r, std::vector<TwinBytes> placed = {}) {
        return st::step(note, 0x515C30, 0, {type, st::kView}, st::join(std::move(placed), st::reader(r, 1)), {});
    };
    c.steps.push_back(host_in("a player list naming the own id twice", 2,
                              cat({{2}, le32(1), {0x04, 0x00, 3, 0x08, 0x00, 1, 0x08, 0x00, 1}})));
    // The own record listed before the host's, whose id is the lower: the
    // host's id is met while the walk stands at the own record.
    c.steps.push_back(host_in("a player list over a session that lists its own record first", 2,
                              cat({{2}, le32(2), {0x04, 0x00, 3, 0x08, 0x00, 1}}),
                              {w32(st::kSession + 24, own), w32(st::kSession + 28, h)}));
    c.steps.push_back(host_in("a line-up of its race byte alone", 5, cat({{5}, le32(1), {0x02}}),
                              {w32(kLineUpTable, test_support::twin(0x600))}));
    {
        std::vector<TwinBytes> laid = st::reader({0x02, 0x00, 30, 1}, 0);
        laid.push_back(w32(st::kView + 16, ip(10, 0, 0, 3)));
        c.steps.push_back(st::step("a host's record of a type no host sends", 0x490030, st::kListener, {st::kView, h},
                                   std::move(laid), {}));
    }
    c.steps.push_back(host_in("the slot counters to an own record that has left", 0, cat({{0}, le32(2), Bytes(20, 0x41)}),
                              {w32(own + st::kState, 7)}));
    return c;
}

// The host's messages of a frame while a race is under way: the race's
// own message joins the four.
inline TwinSteps host_messages_in_a_race() {
    constexpr u32 kRaceNumber = 0x7D68A4;
    TwinSteps c{"the host's messages while a race is under way", two_on_the_host(), {"10.0.0.3"}, {}};
    c.steps.push_back(st::step("the messages of race 3", 0x5163C0, 0, {}, {w32(kRaceNumber, 3)}, {}));
    c.steps.push_back(st::step("the messages between races", 0x5163C0, 0, {}, {w32(kRaceNumber, 0)}, {}));
    return c;
}

// The guest's host records and the host's guest records called as their
// rows are, with the session's records missing: no session, no own record,
// no host record; a start acknowledgement while the start waits and no
// session is there; a race state from no player; a receive with no sender
// record and a unicast with no session. Last a race state read from past
// its type byte and a sum past the bytes held, which both refuse.
inline TwinSteps records_without_their_records() {
    const u32 own = player_at(0), h = player_at(1), p = player_at(1);
    constexpr u32 kStartState = 0x850B10;
    TwinSteps c{"records handled while the session's records are missing",
                st::ground({st::player(0, 0x0008, ip(10, 0, 0, 2), 1), st::player(1, 0x0004, ip(10, 0, 0, 3), 3),
                            st::session({h, own}, own, h, false)}),
                {"10.0.0.3"},
                {}};
    auto row = [](const char* note, u32 routine, std::vector<u32> args, const Bytes& r, std::vector<TwinBytes> placed) {
        return st::step(note, routine, 0, std::move(args), st::join(std::move(placed), st::reader(r, 1)), {});
    };
    Bytes start = cat({{13}, le32(3), {0x04, 0x00}, Bytes(13, 0)});
    Bytes offer = cat({{12}, {0x08, 0x00}, Bytes(13, 0)});
    const TwinBytes no_session = w32(st::kSessionWord, 0), with_session = w32(st::kSessionWord, st::kSession);
    // On the guest: the host's records.
    c.steps.push_back(row("a start with no own record", 0x5152B0, {st::kView}, start, {w32(st::kSession + 88, 0)}));
    c.steps.push_back(row("a host record with no own record", 0x515C30, {0, st::kView}, cat({{0}, le32(1), Bytes(20, 1)}), {}));
    c.steps.push_back(row("a start with its own record", 0x5152B0, {st::kView}, start,
                          {w32(st::kSession + 88, own), w32(own + st::kState, 0)}));
    c.steps.push_back(row("a start with no host record", 0x5152B0, {st::kView}, start,
                          {w32(st::kSession + 92, 0), w32(own + st::kState, 1)}));
    c.steps.push_back(row("a host record with no host record", 0x515C30, {0, st::kView}, cat({{0}, le32(1), Bytes(20, 1)}), {}));
    c.steps.push_back(row("a welcome with no host record", 0x515B60, {st::kView}, cat({{11}, {0x08, 0x00}, Bytes(10, 0)}), {}));
    c.steps.push_back(row("a welcome with no own record", 0x515B60, {st::kView}, cat({{11}, {0x08, 0x00}, Bytes(10, 0)}),
                          {w32(st::kSession + 88, 0), w32(st::kSession + 92, h)}));
    c.steps.push_back(row("a version gate with no own record", 0x5157B0, {0, st::kView, 0}, cat({{0}, le32(1), Bytes(20, 2)}), {}));
    c.steps.push_back(row("a version gate with no session", 0x5157B0, {0, st::kView, 0}, cat({{0}, le32(1), Bytes(20, 2)}),
                          {no_session}));
    c.steps.push_back(row("a host record with no session", 0x515C30, {0, st::kView}, cat({{0}, le32(1), Bytes(20, 1)}), {}));
    c.steps.push_back(row("a sync with no session", 0x515350, {st::kView}, cat({{15}, le32(9), {0x02, 0x00}}), {}));
    // On the host: a guest's records.
    c.steps.push_back(row("an acknowledgement with no session", 0x516460, {st::kView, p}, cat({{8}, Bytes(28, 0)}), {}));
    c.steps.push_back(row("a state offer with no session", 0x516A10, {st::kView, p}, offer, {}));
    c.steps.push_back(row("a state offer with no host record", 0x516A10, {st::kView, p}, offer,
                          {with_session, w32(st::kSession + 88, own), w32(st::kSession + 92, 0), b8(st::kSession + 7, 1)}));
    // A guest's session before it knows its host: its frame, and a player
    // list handed to its row.
    c.steps.push_back(st::step("a guest's frame before it knows its host", 0x515800, 0, {},
                               {b8(st::kSession + 7, 0), w32(own + st::kState, 1)}, {}));
    c.steps.push_back(row("a player list before the host is known", 0x515440, {st::kView}, {2, 0x0C, 0x00, 1}, {}));
    c.steps.push_back(row("a start acknowledgement with no session", 0x515700, {st::kView, p}, {22, 0x00, 0x04},
                          {w32(kStartState, 10), no_session}));
    {
        TwinStep s = st::step("a datagram with no sender record", 0x491A90, st::kView, {0, 0, 0},
                              st::reader(Bytes(64, 0), 0), {});
        s.delivered = {{0x00, 0x08, 19, 1}};
        c.steps.push_back(std::move(s));
    }
    c.steps.push_back(st::step("a unicast with no session", 0x491B60, st::kView, {p + 580, 0, 0},
                               st::join({no_session}, st::message({0, 0, 19, 1})), {}));
    c.steps.push_back(st::step("a unicast from a session with no own record", 0x491B60, st::kView, {p + 580, 0, 0},
                               st::join({with_session, w32(st::kSession + 88, 0)}, st::message({0, 0, 19, 1})), {}));
    // This machine's public address known, and not the destination's.
    c.steps.push_back(st::step("a unicast to a peer behind another address", 0x491B60, st::kView, {p + 580, 0, 0},
                               st::join({w32(0x7D6890, ip(192, 0, 2, 7)), w32(st::kSession + 88, own)},
                                        st::message({0, 0, 19, 1})),
                               {}));
    // The translation refuses a race state from no player where the native
    // row passes it over (a ruling names it), and both refuse one read from
    // past its type byte: the last calls, a refusal ending the case.
    c.steps.push_back(row("a race state from no player", 0x4F5910, {st::kView, 0}, Bytes(62, 0),
                          {with_session, w32(kStartState, 0)}));
    {
        Bytes state(62, 0);
        state[0] = 23;
        state[61] = 23;  // the sum of the bytes before it
        TwinStep s = st::step("a race state read from past its type byte", 0x4F5910, 0, {st::kView, p},
                              st::join({with_session}, st::reader(state, 61)), {});
        s.native_refuses = s.translated_refuses = true;
        c.steps.push_back(std::move(s));
    }
    return c;
}

// A sum asked past the bytes a reader holds: both refuse it.
inline TwinSteps sum_past_the_bytes() {
    TwinSteps c{"a sum past the bytes held", two_on_the_host(), {"10.0.0.3"}, {}};
    TwinStep s = st::step("four bytes summed of three held", 0x491840, st::kView, {0, 4}, st::reader({1, 2, 3}, 0), {});
    s.native_refuses = s.translated_refuses = true;
    c.steps.push_back(std::move(s));
    return c;
}

// States the rig's ops lay that no flow makes, laid here so that the run
// takes them every time: the socket of the third kind (no caller asks for
// it), the stored line-up's slot without its capacity and then without its
// buffer (the image's own words), and a listener appended to a chain that
// meets itself. The last call of each is one both refuse.
inline TwinSteps socket_of_the_third_kind() {
    TwinSteps c{"the socket of the third kind", two_on_the_host(), {"10.0.0.3"}, {}};
    c.steps.push_back(st::step("the socket of kind 2 opened", 0x491990, 0, {2}, {}, {}));
    c.steps.push_back(st::step("the socket of kind 2 held", 0x491990, 0, {2}, {}, {}));
    return c;
}

inline TwinSteps line_up_slot_edges() {
    const u32 own = player_at(0), h = player_at(1);
    constexpr u32 kSlot = 0x63AA78;
    TwinSteps c{"the stored line-up's slot without its words",
                st::ground({st::player(0, 0x0008, ip(10, 0, 0, 2), 1), st::player(1, 0x0004, ip(10, 0, 0, 3), 3),
                            st::session({h, own}, own, h, false)}),
                {"10.0.0.3"},
                {}};
    auto line_up = [](const char* note, u32 sequence, std::vector<TwinBytes> placed) {
        return st::step(note, 0x515C30, 0, {4, st::kView},
                        st::join(std::move(placed), st::reader(cat({{4}, le32(sequence), Bytes(12, 0x35)}), 1)), {});
    };
    c.steps.push_back(line_up("a line-up into a slot of no capacity", 1, {w32(kSlot + 8, 0)}));
    TwinStep none = line_up("a line-up into a slot of no buffer", 2, {w32(kSlot, 0)});
    none.native_refuses = none.translated_refuses = true;
    c.steps.push_back(std::move(none));
    return c;
}

inline TwinSteps listener_chain_meeting_itself() {
    const u32 listener = test_support::twin(0x600), looped = test_support::twin(0x700);
    TwinSteps c{"a listener appended to a chain that meets itself", two_on_the_host(), {"10.0.0.3"}, {}};
    TwinStep s = st::step("a listener appended behind one that names itself next", 0x453C10, st::kSession, {listener},
                          {w32(st::kSession + 12, looped), w32(looped + 16, looped)}, {});
    s.native_refuses = s.translated_refuses = true;
    c.steps.push_back(std::move(s));
    return c;
}

// The host's frames past the flows' own: a guest's record of a type the
// host takes from no guest, the race records fed while the race setting is
// on, off its sixtieth tick; then the session closed while it is not
// running.
inline TwinSteps host_frames_past_the_flows() {
    const u32 p = player_at(1);
    const u32 table = test_support::twin(0x600), listener = test_support::twin(0x620);
    constexpr u32 kRaceRecords = 0x7D68E0, kTicks = 0x7D68B4, kRaceSetting = 0x850B00;
    std::vector<TwinBytes> state = two_on_the_host();
    state.push_back(TwinBytes::words(table, {0, 0x48F900}));
    state.push_back(TwinBytes::words(listener, {table, 5, 0, 0, 0, 0}));
    TwinSteps c{"the host's frames past the flows' own", std::move(state), {"10.0.0.3"}, {}};
    std::vector<TwinBytes> laid = st::reader({0x02, 0x00, 30, 1}, 0);
    laid.push_back(w32(st::kView + 16, ip(10, 0, 0, 3)));
    c.steps.push_back(st::step("a guest's record of a type no guest sends", 0x490030, st::kListener, {st::kView, p},
                               std::move(laid), {}));
    {
        // Its fourth byte 0: a datagram refused so is answered with no leave.
        TwinStep s = st::step("a guest's datagram of a type no guest sends, received", 0x490690, st::kListener, {0}, {}, {});
        s.delivered = {{0x00, 0x08, 30, 0}};
        c.steps.push_back(std::move(s));
    }
    c.steps.push_back(st::step("the race records fed while the race setting is on", 0x4F51E0, 0, {},
                               {w32(kTicks, 121), w32(kRaceSetting, 1), w32(st::kSession + 96, 1),
                                TwinBytes::words(kRaceRecords, {0x00080004, 9, 0, 0, 0})},
                               {}));
    // A join handed to its row with no source address: the request's own
    // address record stays the player's.
    c.steps.push_back(st::step("a join with no source address", 0x516850, st::kView, {0x1234, p, 0},
                               st::join({w32(p + 4, 0x1234)},
                                        st::reader(cat({{10}, le32(0x1234), {1, 0}, {10, 0, 0, 9, 0xEF, 0xA1, 10, 0, 0, 9}}), 5)),
                               {}));
    {
        TwinStep s = st::step("a search datagram with no sender record", 0x491A90, st::kView, {1, 0, 0},
                              st::reader(Bytes(64, 0), 0), {}, 1);
        s.delivered = {{0x00, 0x01, 26}};
        c.steps.push_back(std::move(s));
    }
    // A start acknowledgement handed to its row with no sender, its id
    // no player's: the walk of the players ends at their count.
    c.steps.push_back(st::step("a start acknowledgement of no player's id", 0x515700, 0, {st::kView, 0},
                               st::join({w32(0x850B10, 10)}, st::reader({22, 0x00, 0x77}, 1)), {}));
    c.steps.push_back(st::step("a session closed that is not running", 0x490530, listener, {1},
                               {b8(st::kSession + 5, 0), w32(0x850B10, 0)}, {}));
    return c;
}

// The flush of a packet of one long record with the player's extra record
// waiting: of three bytes, which fill the packet to its last byte and go
// with it, and of four, one past its room, which wait.
inline TwinSteps extra_record_at_the_packet_end() {
    const u32 p = player_at(1);
    TwinSteps c{"an extra record at the packet's end", two_on_the_host(), {"10.0.0.3"}, {}};
    for (const u32 extra : {3u, 4u}) {
        c.steps.push_back(st::step("a record of 1,298 bytes", 0x4F4ED0, p, {st::kView}, st::message(st::record(24, 1298)), {}));
        c.steps.push_back(st::step(extra == 3 ? "flushed with an extra record that fills the packet"
                                              : "flushed with an extra record a byte past the packet",
                                   0x4F4D80, p, {},
                                   {w32(p + st::kTail, extra), b8(p + 2132, 0x1A),
                                    TwinBytes::raw(p + 2028, {0x51, 0x52, 0x53, 0x54})},
                                   {}));
    }
    return c;
}

}  // namespace transport_states

// The transport target's cases of several calls that follow the tables'.
inline std::vector<test_support::TwinSteps> transport_reach_steps() {
    namespace ts = transport_states;
    return {ts::receive_edges(),     ts::parse_by_sender(),  ts::lobby_packets(),  ts::race_record_feed(),
            ts::lan_session_guest(), ts::guest_wants(),      ts::host_asked_ids(), ts::joining_guest_records(),
            ts::race_states_and_marks(), ts::held_ports(),   ts::lobby_heads(),
            ts::guest_host_record_edges(), ts::host_messages_in_a_race(), ts::records_without_their_records(),
            ts::sum_past_the_bytes(), ts::socket_of_the_third_kind(), ts::line_up_slot_edges(),
            ts::listener_chain_meeting_itself(), ts::host_frames_past_the_flows(), ts::extra_record_at_the_packet_end()};
}

}  // namespace velora::fuzz

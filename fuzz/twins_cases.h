// The differential targets' cases: every case of the network twin tables,
// and a family's share of them (the cases whose routine the family's
// target lists, or a case laid by the routine's shape). The fuzz seeds are
// the cases as the tables lay them: an index alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "support/network_twin_cases.h"
#include "fuzz/twins_shapes.h"
#include "translated/network/lan_lobby_cases.h"
#include "translated/network/lan_peer_records_cases.h"
#include "translated/network/lan_peer_records_steps.h"
#include "translated/network/lan_query_cases.h"
#include "translated/network/lan_race_entry_cases.h"
#include "translated/network/lan_race_progress_cases.h"
#include "translated/network/lan_record_rows_cases.h"
#include "translated/network/lan_records_cases.h"
#include "translated/network/lan_session_cases.h"
#include "translated/network/lan_transport_cases.h"
#include "translated/network/lan_transport_steps.h"
#include "translated/network/netlib_core_cases.h"
#include "translated/network/netlib_records_twin_cases.h"
#include "translated/network_cars/network_cars_race_cases.h"

namespace velora::fuzz {

using test_support::TwinBytes;
using test_support::TwinCase;
using test_support::TwinSteps;

// The record routines' cases as twin cases: the object's words at the
// scratch block's start.
inline std::vector<TwinCase> netlib_record_twin_cases() {
    namespace r = test::netlib_records_twins;
    std::vector<TwinCase> out;
    for (const r::Case& c : r::kCases) {
        TwinCase t{c.name, c.address, test_support::twin(0), r::args_for(c.args, test_support::twin(0)), {}, {}, 0,
                   0xFFFFFFFF, 0, {}};
        TwinBytes before = TwinBytes::words(test_support::twin(0), {});
        for (const std::uint32_t w : c.before)
            for (int k = 0; k < 4; ++k) before.bytes.push_back(static_cast<std::uint8_t>(w >> (8 * k)));
        before.resolved = false;
        t.placed.push_back(before);
        t.result = c.answer_is_address ? test_support::twin(c.answer_offset) : c.answer_word;
        out.push_back(t);
    }
    return out;
}

// The race table's cases of the routines the network module answers.
inline std::vector<TwinCase> race_twin_cases() {
    std::vector<TwinCase> out;
    for (const TwinCase& c : test::network_cars_race_cases::cases())
        if (test::network_cars_race_cases::network_module_answers(c.routine)) out.push_back(c);
    return out;
}

// Every case of the tables, in one order.
inline const std::vector<TwinCase>& all_twin_cases() {
    static const std::vector<TwinCase> all = [] {
        std::vector<TwinCase> v;
        for (auto&& table : {test::lan_session_cases::lan_session_twin_cases(), test::lobby_cases::lobby_twin_cases(),
                             test::lan_records_cases::with_native_rows(test::lan_records_cases::lan_records_twin_cases()),
                             test::lan_query_cases::query_twin_cases(), netlib_record_twin_cases(),
                             race_twin_cases(), test::lan_record_rows_cases::record_rows_cases(),
                             test::lan_transport_cases::transport_cases(),
                             test::lan_peer_records_cases::peer_records_cases(), test::netlib_core_cases::core_cases(),
                             test::lan_race_progress_cases::race_entry_cases(),
                             test::lan_race_entry_cases::cases()})
            v.insert(v.end(), table.begin(), table.end());
        return v;
    }();
    return all;
}

// A routine laid by its shape: the object and each argument a zeroed
// record of the scratch block, and the current session word, for the input
// to fill in (a word of a record may become a pointer to another); a
// routine of the bulk set's also the race entry table, clock, start words,
// player slots and the network error code.
inline TwinCase shaped_case(const TwinShape& shape) {
    TwinCase c{"laid by its shape", shape.routine, shape.method ? test_support::twin(0) : 0, {}, {}, {}, 0,
               shape.mask, 0, {}};
    if (shape.method) c.placed.push_back(TwinBytes::raw(test_support::twin(0), std::vector<std::uint8_t>(0x200, 0)));
    for (std::uint32_t i = 0; i < shape.words && i < 10; ++i) {
        const std::uint32_t at = test_support::twin(0x200 * (i + 1));
        c.args.push_back(at);
        c.placed.push_back(TwinBytes::raw(at, std::vector<std::uint8_t>(0x200, 0)));
    }
    c.placed.push_back(TwinBytes::raw(0x7D68AC, {0, 0, 0, 0}));
    // The bulk set's race entry rows read the race entry table, the race
    // clock, the race start words (the started byte first) and the race
    // player slots besides, its session notices the network error code:
    // all laid empty for the input to fill in.
    if (shape.bulk) {
        c.placed.push_back(TwinBytes::raw(0x7DE418, std::vector<std::uint8_t>(888, 0)));
        c.placed.push_back(TwinBytes::raw(0x7F1938, {0, 0, 0, 0}));
        c.placed.push_back(TwinBytes::raw(0x850B04, {0, 0, 0, 0}));
        c.placed.push_back(TwinBytes::raw(0x850B1C, std::vector<std::uint8_t>(28, 0)));
        c.placed.push_back(TwinBytes::raw(0x830C34, {0, 0, 0, 0}));
    }
    c.bulk = shape.bulk;
    return c;
}

// A routine laid by its state (kTwinShapeStates): its shape's records,
// with the words that are readers, writers, players, an address or a value
// made so, over a session of two players as the current session. On a
// guest the own player is the second and a player word names the host;
// on the host the reverse. A reader on a guest holds 36 zero bytes past
// its type byte (the sequences equal to the session's, an acknowledgement
// of four ids of 0), on the host 64 counting bytes.
namespace twin_state {
inline constexpr std::uint32_t kHostPlayer = 0x0C00, kGuestPlayer = 0x1480, kSession = 0x1D00, kAddress = 0x1E00;
inline constexpr std::uint32_t kPlayerSize = 2160, kWriterTable = 0x627C48, kCourseKinds = 0x5E3104;
inline constexpr std::uint32_t kEntryTable = 0x7DE418, kEntrySize = 108, kRaceClock = 0x7F1938, kClockNow = 1000;
// A player's frames since its last send, and its extra record waiting.
inline constexpr std::uint32_t kFramesUnsent = 652, kExtraPayload = 2028, kExtraType = 2132, kExtraLength = 2136;

inline void put(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v, int n = 4) {
    for (int k = 0; k < n; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
}
inline TwinBytes player(std::uint32_t at, std::uint16_t id, std::uint8_t host_octet) {
    std::vector<std::uint8_t> b(kPlayerSize, 0);
    put(b, 0, id, 2);
    put(b, 8, 3);                                    // in the lobby
    put(b, 24, 2);                                   // two seats
    const std::uint32_t ip = 0x0000000Au | (std::uint32_t{host_octet} << 24);
    put(b, 580, ip);
    put(b, 584, 41455, 2);
    put(b, 588, ip);
    put(b, 664, kWriterTable);                       // its writer, empty
    put(b, 668, test_support::twin(at + 684));
    put(b, 676, 1304);
    TwinBytes t = TwinBytes::raw(test_support::twin(at), b);
    t.resolved = true;
    return t;
}
}  // namespace twin_state

inline TwinCase state_case(const TwinShape& shape, const TwinShapeState& state, bool host) {
    namespace ts = twin_state;
    using test_support::twin;
    TwinCase c = shaped_case(shape);
    c.name = host ? "laid by its state, on the host" : "laid by its state, on a guest";
    const std::uint32_t own = host ? ts::kHostPlayer : ts::kGuestPlayer;
    const std::uint32_t other = host ? ts::kGuestPlayer : ts::kHostPlayer;
    // A global record the state lays whole, in the place of the empty one
    // the shape laid.
    auto global = [&c](TwinBytes record) {
        for (TwinBytes& b : c.placed)
            if (b.at == record.at) {
                b = std::move(record);
                return;
            }
        c.placed.push_back(std::move(record));
    };
    // The host's entry and the guest's, each naming its player of the
    // session, heard and stamped at the race clock.
    auto entries = [&] {
        std::vector<std::uint8_t> table(888, 0);  // with the words after the entries
        ts::put(table, 0, 2);
        const std::uint32_t players[2][2] = {{ts::kHostPlayer, 4}, {ts::kGuestPlayer, 8}};
        for (std::size_t i = 0; i < 2; ++i) {
            const std::size_t e = 4 + ts::kEntrySize * i;
            ts::put(table, e, twin(players[i][0]));
            ts::put(table, e + 4, players[i][1]);
            ts::put(table, e + 8, 1);
            ts::put(table, e + 36, ts::kClockNow);
            ts::put(table, e + 44, ts::kClockNow);
            ts::put(table, e + 84, ts::kClockNow);
        }
        TwinBytes t = TwinBytes::raw(ts::kEntryTable, table);
        t.resolved = true;
        global(std::move(t));
        global(TwinBytes::words(ts::kRaceClock, {ts::kClockNow}));
    };
    auto lay = [&](TwinLay how, TwinBytes& record, std::uint32_t& word) {
        const std::uint32_t at = record.at - test_support::kTwinScratch;
        std::vector<std::uint8_t>& b = record.bytes;
        switch (how) {
        case TwinLay::Record: break;
        case TwinLay::Reader:
            ts::put(b, 0, twin(at + 0x40));
            ts::put(b, 4, host ? 0x41 : 37);
            ts::put(b, 8, 0x1C0);
            ts::put(b, 12, 1);
            if (host)
                for (std::size_t i = 0; i < 0x1C0; ++i) b[0x40 + i] = static_cast<std::uint8_t>(i);
            record.resolved = true;
            break;
        case TwinLay::Writer:
            ts::put(b, 0, ts::kWriterTable);
            ts::put(b, 4, twin(at + 0x20));
            ts::put(b, 12, 0x1E0);
            record.resolved = true;
            break;
        case TwinLay::Player: word = twin(other); break;
        case TwinLay::Address: word = twin(ts::kAddress); break;
        case TwinLay::Value: word = 1; break;
        case TwinLay::Setup: {
            // On a guest the highest level over one course of the levels'
            // mask, on the host the next over four courses.
            b[7] = host ? 3 : 4;
            ts::put(b, 16, host ? 0x0000000F : 0x00000002);
            std::vector<std::uint8_t> kinds(4 * 15, 0);
            for (std::uint32_t k = 0; k < 15; ++k) ts::put(kinds, 4 * k, 14 + k % 5);
            c.placed.push_back(TwinBytes::raw(ts::kCourseKinds, kinds));
            break;
        }
        case TwinLay::Entries:
            entries();
            word = ts::kEntryTable;
            break;
        case TwinLay::Clock: word = ts::kClockNow; break;
        case TwinLay::Waiting: word = twin(own); break;
        }
    };
    const std::size_t first = shape.method ? 1 : 0;
    for (std::size_t i = 0; i < c.args.size() && i < 4; ++i) lay(state.words[i], c.placed[first + i], c.args[i]);
    if (shape.method) {
        if (state.self == TwinLay::Player) c.self = twin(own);
        else lay(state.self, c.placed[0], c.self);
    }
    // A result or finish record goes to its sender's race entry: the table
    // holds one for each player, so that what the record writes is seen.
    if (state.routine == 0x4F5970 || state.routine == 0x4F59F0) entries();
    c.placed.push_back(ts::player(ts::kHostPlayer, 4, 3));
    c.placed.push_back(ts::player(ts::kGuestPlayer, 8, 2));
    if (state.self == TwinLay::Waiting) {
        std::vector<std::uint8_t>& p = c.placed[c.placed.size() - (host ? 2 : 1)].bytes;
        ts::put(p, ts::kFramesUnsent, 8);
        for (std::uint32_t i = 0; i < 3; ++i) p[ts::kExtraPayload + i] = static_cast<std::uint8_t>(0x31 + i);
        p[ts::kExtraType] = 9;
        ts::put(p, ts::kExtraLength, 3);
    }
    TwinBytes session = TwinBytes::raw(twin(ts::kSession), std::vector<std::uint8_t>(0x100, 0));
    ts::put(session.bytes, 20, 2);
    ts::put(session.bytes, 24, twin(ts::kHostPlayer));
    ts::put(session.bytes, 28, twin(ts::kGuestPlayer));
    ts::put(session.bytes, 88, twin(own));
    ts::put(session.bytes, 92, twin(ts::kHostPlayer));
    session.bytes[7] = host ? 1 : 0;
    ts::put(session.bytes, 144, 1000);
    session.resolved = true;
    c.placed.push_back(session);
    c.placed.push_back(TwinBytes::raw(twin(ts::kAddress), {10, 0, 0, 3, 0xEF, 0xA1, 0, 0, 10, 0, 0, 3}));
    for (TwinBytes& b : c.placed)
        if (b.at == 0x7D68AC) b = TwinBytes::words(0x7D68AC, {twin(ts::kSession)});
    return c;
}

// The cases whose routine is one of `reached`: the twin tables' own (under
// their mask and their shape's both), or
// for a routine they have none for, one laid by its shape; a routine with
// a state besides (kTwinShapeStates) also two laid by it, on a guest and
// on the host. A listed routine with none is a fault of the list.
template <std::size_t N>
std::vector<TwinCase> family_cases(const std::uint32_t (&reached)[N]) {
    std::vector<TwinCase> out;
    for (const std::uint32_t a : reached) {
        bool found = false;
        for (const TwinCase& c : all_twin_cases())
            if (a == c.routine) {
                out.push_back(c);
                // The target compares what the routine's callers read: a
                // table's case may check more of EAX for the state it lays
                // than its shape says a caller reads, or less.
                for (const TwinShape& shape : kTwinShapes)
                    if (shape.routine == a) out.back().mask &= shape.mask;
                found = true;
            }
        for (const TwinShape& shape : kTwinShapes) {
            if (shape.routine != a) continue;
            if (!found) out.push_back(shaped_case(shape));
            if (const TwinShapeState* state = twin_shape_state(a)) {
                out.push_back(state_case(shape, *state, false));
                out.push_back(state_case(shape, *state, true));
            }
            found = true;
        }
        if (!found) {
            std::fprintf(stderr, "twins: %06X is listed as reached but has no case and no shape\n", a);
            __builtin_trap();
        }
    }
    return out;
}

// The transport family's cases of several calls, the transport table's and
// the peer records table's, in one order for the target and its seeds.
inline std::vector<TwinSteps> transport_family_steps() {
    std::vector<TwinSteps> transport = test::lan_transport_steps::transport_steps();
    const std::size_t before = test::lan_transport_steps::kTransportCasesBeforePeers;
    std::vector<TwinSteps> out(std::make_move_iterator(transport.begin()),
                               std::make_move_iterator(transport.begin() + static_cast<std::ptrdiff_t>(before)));
    for (TwinSteps& c : test::lan_peer_records_steps::peer_records_steps()) out.push_back(std::move(c));
    for (std::size_t i = before; i < transport.size(); ++i) out.push_back(std::move(transport[i]));
    return out;
}

// The session family's cases of several calls: the lobby's host search
// (0x430B40) on the frames its listen lasts, each taking the datagram the
// socket holds. A host's reply (type 27) is the entry the search lists:
// the first of a search, another host's on the frame the request goes
// out, a host already listed, a reply a byte short, a datagram of another
// type, replies from new hosts until the table's 25 are listed, one more
// to the full table, and the frames on which the search ends. The host
// count is not laid: the search alone writes it, from zero up to the
// table's 25, and a count past the table is no caller's (the game's walk
// of the listed hosts would read past the table).
inline std::vector<TwinSteps> session_family_steps() {
    using test_support::TwinStep;
    constexpr std::uint32_t kSockets = 0x65B51C, kHosts = 0x7DBDB8, kHostEntry = 144, kMaxHosts = 25;
    const std::uint32_t listener = test_support::twin(0);
    // A reply: its head, the type, three words of the host's, its free and
    // used seats, the profile name and room text (17 bytes each, the name
    // of the full length without its end byte), the flag and the race
    // settings, each field's bytes apart from the others'.
    auto reply = [](std::uint8_t host, std::uint8_t free, std::uint8_t used, std::uint8_t flag) {
        std::vector<std::uint8_t> b(63, 0);
        b[1] = 61;
        b[2] = 27;
        for (std::size_t i = 3; i < 13; ++i) b[i] = static_cast<std::uint8_t>(0x90 + i);
        b[13] = free;
        b[14] = used;
        for (std::size_t i = 0; i < 17; ++i) b[15 + i] = static_cast<std::uint8_t>('A' + host + i);
        for (std::size_t i = 0; i < 16; ++i) b[32 + i] = static_cast<std::uint8_t>('a' + host + i);
        b[49] = flag;
        for (std::size_t i = 0; i < 13; ++i) b[50 + i] = static_cast<std::uint8_t>(host * 16 + i + 1);
        return b;
    };
    // The senders, one a host: 10.0.0.3 and up.
    static const std::vector<std::string> senders = [] {
        std::vector<std::string> v;
        for (int i = 3; i < 3 + 40; ++i) v.push_back("10.0.0." + std::to_string(i));
        return v;
    }();
    auto frame = [&](const char* note, std::vector<TwinBytes> placed, std::vector<std::uint8_t> datagram,
                     std::size_t sender) {
        TwinStep s{{note, 0x430B40, listener, {}, std::move(placed), {}}};
        if (!datagram.empty()) s.delivered = {std::move(datagram)};
        s.from = senders[sender].c_str();
        return s;
    };
    // The listener: 31 frames left, no host heard yet this search (so the
    // first reply starts the count afresh), no target.
    std::vector<std::uint8_t> record(0x40, 0);
    record[20] = 31;
    record[32] = 0xEF;
    record[33] = 0xA1;
    TwinSteps c{"a host search taking replies",
                {TwinBytes::words(kSockets, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}), TwinBytes::raw(listener, record),
                 TwinBytes::raw(kHosts, std::vector<std::uint8_t>(kHostEntry * kMaxHosts, 0x5C))},
                {},
                {}};
    c.steps.push_back(frame("the first reply of the search", {}, reply(1, 3, 1, 1), 0));
    // The countdown at 30: the request goes out before the reply is read.
    c.steps.push_back(frame("a second host's reply, the request broadcast", {}, reply(2, 1, 5, 0), 1));
    c.steps.push_back(frame("the first host's reply again", {}, reply(3, 2, 2, 1), 0));
    std::vector<std::uint8_t> short_reply = reply(4, 2, 2, 1);
    short_reply.pop_back();
    c.steps.push_back(frame("a reply a byte short", {}, short_reply, 2));
    c.steps.push_back(frame("a search, not a reply", {}, {0x00, 0x01, 26}, 2));
    for (std::uint8_t k = 2; k < kMaxHosts; ++k)
        c.steps.push_back(frame("a new host's reply", {}, reply(static_cast<std::uint8_t>(k + 3), k % 5, 4 - k % 5, k & 1),
                                k + 1));
    c.steps.push_back(frame("a reply to the full table", {}, reply(5, 4, 0, 0), kMaxHosts + 2));
    // The last frame: the hosts heard stay listed.
    c.steps.push_back(frame("the search's last frame", {TwinBytes::raw(listener + 20, {1, 0, 0, 0})},
                            reply(8, 2, 0, 0), kMaxHosts + 3));
    // A search that heard nothing: its last frame clears the count.
    c.steps.push_back(frame("the last frame of a search that heard nothing",
                            {TwinBytes::raw(listener + 20, {1, 0, 0, 0, 0})}, {}, 0));
    return {c};
}

// A family's cases of several calls, each call compared under what its
// routine's callers read (as `family_cases` masks a table's case): the
// step's mask within its shape's, or the shape's where the table leaves
// the answer unchecked. A call of a routine the family does not list is a
// fault of the list.
template <std::size_t N>
std::vector<TwinSteps> family_steps(const std::uint32_t (&reached)[N], std::vector<TwinSteps> cases) {
    for (TwinSteps& c : cases)
        for (test_support::TwinStep& s : c.steps) {
            bool listed = false;
            for (const std::uint32_t a : reached) listed = listed || a == s.call.routine;
            if (!listed) {
                std::fprintf(stderr, "twins: \"%s\" calls %06X, which its family does not list\n", c.name,
                             s.call.routine);
                __builtin_trap();
            }
            for (const TwinShape& shape : kTwinShapes)
                if (shape.routine == s.call.routine) s.call.mask = s.call.mask != 0 ? s.call.mask & shape.mask : shape.mask;
        }
    return cases;
}

}  // namespace velora::fuzz

// The control protocol between a LAN session's host and its guests outside
// the race proper: the seven numbered host messages resent until each guest
// has them, the per-frame sending of host and guest with their time-outs,
// the join, the merge of the host's player list, and the answer to a
// host-location request. Every record a peer sent is checked whole before
// anything of it is stored.
#include <cstdint>
#include <stdexcept>

#include "lan/lan_race.h"

namespace velora::platform {
namespace lan {

using namespace race;

namespace {

constexpr u32 kWantedIds = 134;
constexpr u32 kAskedIds = 612;
constexpr u32 kSequences = 104;

// The count is a signed word: a negative one holds no seat.
u32 seats_of(const PcRaceMemory& m, u32 player) {
    const std::int32_t n = m.i32(player + 24);
    return n <= 0 ? 0 : n > 4 ? 4 : static_cast<u32>(n);
}

u32 sequence_sum(const PcRaceMemory& m, u32 session) {
    u32 sum = 0;
    for (u32 k = 0; k < 7; ++k) sum += m.u32(session + kSequences + 4 * k);
    return sum;
}

}  // namespace

// ---- Players and the state byte ------------------------------------------------

// The id word is compared whole with the record's 16-bit id: a start record
// or race mark carries 4 bytes of id, and one wider than 16 bits names no
// player.
u32 N::player_by_id_453e70(u32 session, u32 id) {
    if (session == 0) return 0;
    for (u32 i = 0; i < players_of(memory, session); ++i) {
        const u32 p = player_at(memory, session, i);
        if (memory.u16(p) == id) return p;
    }
    return 0;
}

u32 N::state_byte_4f4700(u32 player) {
    u32 byte = memory.u32(player + 8) & 15;
    const u32 seats = seats_of(memory, player);
    for (u32 j = 0; j < seats; ++j)
        if (memory.u8(player + 72 + 136 * j + 3) != 0) byte |= 16u << j;
    // The word +12 shares bits 5 and 6 with the ready bits of sub-players 1 and 2.
    byte |= ((memory.u32(player + 12) + 1) & 3) << 5;
    return byte & 0xFF;
}

void N::set_state_byte_4f4740(u32 player, u32 byte) {
    memory.put32(player + 8, byte & 15);
    if ((byte & 0x60) != 0) memory.put32(player + 12, ((byte >> 5) & 3) - 1);
    const u32 seats = seats_of(memory, player);
    for (u32 j = 0; j < seats; ++j) memory.put8(player + 72 + 136 * j + 3, (byte >> (4 + j)) & 1);
}

void N::vector_51c000(u32 record) {
    for (u32 i = 0; i < 6; ++i) memory.put32(record + 4 * i, 0);
    memory.put8(record + 36, 0);
    memory.put32(record + 40, 0);
    memory.put32(record + 52, 0);
    memory.put32(record + 56, 0);
    memory.put32(record + 44, 0xFF8F268F);
}

// ---- The host's messages -------------------------------------------------------

void N::host_counters_515ec0(u32 writer) {
    if (memory.u32(kSessionWord) == kLanSession) put(writer, kHostBlock, 20);
}

void N::host_players_515ef0(u32 writer) {
    const u32 session = memory.u32(kSessionWord);
    for (u32 i = 0; i < players_of(memory, session); ++i) {
        const u32 p = player_at(memory, session, i);
        const u32 state = memory.u32(p + 8);
        if (state == 0 || state == 7) continue;
        put(writer, p, 2);
        write_byte(writer, state_byte_4f4700(p));
    }
}

void N::host_online_515f70(u32 writer) {
    const u32 session = memory.u32(kSessionWord);
    if (session != kLanSession) return;
    for (u32 i = 0; i < players_of(memory, session); ++i) {
        const u32 p = player_at(memory, session, i);
        const u32 state = memory.u32(p + 8);
        if (state == 0 || state == 7) continue;
        for (u32 j = 0; j < seats_of(memory, p); ++j) {
            put(writer, p + 72 + 136 * j, 2);
            put(writer, p + 88 + 136 * j, 4);
        }
    }
}

void N::host_message_5162f0(u32 kind) {
    if (kind == 5 || kind > 6) throw std::runtime_error("network: host message 5 has no writer");
    const u32 session = memory.u32(kSessionWord);
    if (session == 0) return;
    const u32 w = kHostWriters + kHostWriterSize * kind;
    memory.put16(w + 20, static_cast<std::uint16_t>(memory.u32(w + 8)));
    memory.put8(w + 22, 0);
    memory.put32(w + 16, 0);
    memory.put32(w + 8, 0);
    const u32 sequence = session + kSequences + 4 * kind;
    write_byte(w, kind);
    put(w, sequence, 4);
    switch (kind) {
    case 0: host_counters_515ec0(w); break;
    case 1: put(w, kSetup, 40); break;
    case 2: host_players_515ef0(w); break;
    case 3: host_online_515f70(w); break;
    case 4: {
        const u32 number = memory.u32(kRaceNumber);
        if (number != memory.u32(kTableRace)) {
            // Six start records: the table's 192 bytes hold no more.
            u32 n = players_of(memory, session);
            if (n > kLineUp) n = kLineUp;
            memory.put32(kTableRace, number);
            memory.put32(kStartCount, n);
            const u32 table = memory.u32(kStartTable);
            for (u32 i = 0; i < n; ++i) {
                const u32 p = player_at(memory, session, i);
                const u32 r = table + 32 * i;
                memory.put32(r, memory.u16(p));
                memory.put32(r + 4, i);
                for (u32 b = 0; b < 16; ++b) memory.put8(r + 8 + b, memory.u8(p + 32 + b));
                memory.put8(r + 24, memory.u8(p + 148));
                memory.put8(r + 25, memory.u8(p + 152));
                memory.put32(r + 28, memory.u32(p + 128));
            }
        }
        put_value(w, number, 4);
        put(w, kRaceLimit, 4);
        put(w, kSetup, 40);
        // The count is the game's signed word: min(count, 6) is written,
        // the low byte of a count past the sign bit with no record.
        const std::int32_t count = memory.i32(session + 96);
        const std::int32_t records = count < static_cast<std::int32_t>(kLineUp) ? count : static_cast<std::int32_t>(kLineUp);
        write_byte(w, static_cast<u32>(records));
        for (std::int32_t i = 0; i < records; ++i) put(w, kRaceRecords + 20 * static_cast<u32>(i), 2);
        u32 starts = memory.u32(kStartCount);
        if (starts > kLineUp) starts = kLineUp;
        write_byte(w, starts);
        const u32 table = memory.u32(kStartTable);
        for (u32 i = 0; i < starts; ++i) {
            const u32 r = table + 32 * i;
            write_byte(w, memory.u32(r + 4));
            put(w, r, 4);
            put(w, r + 24, 1);
            put(w, r + 25, 1);
            put(w, r + 28, 4);
            put(w, r + 8, 16);
        }
        break;
    }
    case 6: write_byte(w, memory.u32(kRaceNumber)); break;
    default: break;
    }
    if (memory.u8(w + 22) == 0 && memory.u32(w + 8) == memory.u16(w + 20)) return;
    // The new sequence goes over the old one; the write position stays
    // after it, as the game leaves it.
    memory.put32(sequence, memory.u32(sequence) + 1);
    memory.put32(w + 16, 1);
    put(w, sequence, 4);
    const u32 own = memory.u32(session + 88);
    for (u32 i = 0; i < players_of(memory, session); ++i) {
        const u32 p = player_at(memory, session, i);
        if (p != own) memory.put8(p + 600 + kind, 1);
    }
}

// The answer is the status word the LAN flags make, stored or not.
u32 N::host_messages_5163c0() {
    const auto status = [this] { return (memory.u32(kLanFlags) & 1) != 0 ? 100u : 0xFFFFFFFFu; };
    const u32 session = memory.u32(kSessionWord);
    if (session == 0) return status();
    for (u32 k = 0; k < 4; ++k) host_message_5162f0(k);
    if (memory.u32(kRaceNumber) != 0) host_message_5162f0(4);
    const u32 word = status();
    memory.put32(session + 164, word);
    return word;
}

u32 N::host_frame_5165f0(u32 player) {
    const u32 session = memory.u32(kSessionWord);
    const u32 state = memory.u32(player + 8);
    if (state == 7) return 0;
    if (memory.u8(player + 620) != 0) {
        goodbye_4f4cd0(player, memory.u8(player + 621) != 0 ? 3 : 2);
        return 1;
    }
    if (session == 0) return 1;
    const u32 host = memory.u32(session + 92);
    const u32 silent = memory.u32(player + 596) + call(0x43FA00, {});
    memory.put32(player + 596, silent);
    // The silence and the frame counters compare signed, as the game's do.
    const auto at_least = [](u32 v, std::int32_t limit) { return static_cast<std::int32_t>(v) >= limit; };
    // A join that is never finished holds a player record: it times out on
    // the silence that ends any other player.
    if (state == 0) return at_least(silent, 360) ? 0 : 1;
    // The host's record is looked at only for a racing player, as the game
    // does.
    const bool racing = state == 3 && host != 0 && memory.u32(host + 8) == 3;
    if (at_least(silent, racing ? 240 : 360)) return 0;
    Frame scratch(*this, 24 + 1304);
    const u32 w = scratch.address();
    const bool may = may_send_4f4b90(player) != 0;
    if (may && at_least(memory.u32(player + 648), 8)) {
        for (u32 slot = 0; slot < 4; ++slot) {
            const u32 id = memory.u16(player + kAskedIds + 2 * slot);
            if (id == 0) continue;
            const u32 other = player_by_id_453e70(session, id);
            if (other != 0 && other != player && other != host) {
                new_writer(w, w + 24, 1304);
                write_byte(w, 14);
                write_state_4f4790(other, w);
                queue_4f4ed0(player, w);
            }
            memory.put16(player + kAskedIds + 2 * slot, 0);
            memory.put32(player + 648, 0);
            break;
        }
    }
    // Host message 2 goes in its turn among the pending ones while the own
    // state is new, sent or not, and clears the frame counter the later ones
    // wait on, as the game's loop does.
    for (u32 k = 0; k < 7; ++k) {
        const bool pending = may && memory.u8(player + 600 + k) != 0 && at_least(memory.u32(player + 648), 8);
        if (pending || (k == 2 && !at_least(memory.u32(session + 152), 6))) {
            queue_4f4ed0(player, kHostWriters + kHostWriterSize * k);
            memory.put8(player + 600 + k, 0);
            memory.put32(player + 648, 0);
        }
    }
    if (!may) return 1;
    if (at_least(memory.u32(player + 656), 11)) {
        new_writer(w, w + 24, 1304);
        write_byte(w, 15);
        put_value(w, sequence_sum(memory, session), 4);
        if (state <= 2) put_value(w, memory.u32(session + 164), 2);
        queue_4f4ed0(player, w);
        memory.put32(player + 656, 0);
    }
    return 1;
}

// ---- The guest's sending -------------------------------------------------------

u32 N::guest_frame_515800() {
    const u32 session = memory.u32(kSessionWord);
    if (session == 0) return 1;
    const u32 host = memory.u32(session + 92);
    const u32 own = memory.u32(session + 88);
    if (host == 0 || own == 0) return 1;
    if (memory.u32(host + 8) == 7) return 0;
    Frame scratch(*this, 24 + 1304);
    const u32 w = scratch.address();
    // Every counter here is the game's signed word.
    if (memory.u32(own + 8) != 0) {
        const u32 silent = memory.u32(host + 596) + call(0x43FA00, {});
        memory.put32(host + 596, silent);
        if (static_cast<std::int32_t>(silent) >= 300) {
            goodbye_4f4cd0(host, 0);
            return 0;
        }
        const bool may = may_send_4f4b90(host) != 0;
        bool wanted = memory.u8(session + 132) != 0;
        for (u32 slot = 0; slot < 4; ++slot) wanted = wanted || memory.u16(session + kWantedIds + 2 * slot) != 0;
        if (may && wanted && memory.i32(host + 648) > 7) {
            new_writer(w, w + 24, 1304);
            write_byte(w, 8);
            for (u32 k = 0; k < 7; ++k) put(w, session + kSequences + 4 * k, 4);
            for (u32 slot = 0; slot < 4; ++slot) {
                const u32 at = session + kWantedIds + 2 * slot;
                if (memory.u16(at) == 0) continue;
                put(w, at, 2);
                memory.put16(at, 0);
            }
            queue_4f4ed0(host, w);
            memory.put8(session + 132, 0);
            memory.put32(host + 648, 0);
        }
        // Right after the own state changed the status goes every frame,
        // whether or not the host may be sent to.
        if ((may && memory.i32(host + 656) > 10) || memory.i32(session + 152) < 6) {
            new_writer(w, w + 24, 1304);
            write_byte(w, 16);
            write_byte(w, state_byte_4f4700(own));
            const u32 own_id = memory.u16(own);
            const std::int32_t records = memory.i32(session + 96);
            const u32 third = static_cast<u32>(memory.i32(kRaceNumber) % 3);
            for (u32 i = 0; static_cast<std::int32_t>(i) < records && i < kLineUp; ++i) {
                const u32 r = kRaceRecords + 20 * i;
                const std::int32_t value = memory.i32(r + 4);
                if (value < 0) continue;
                if ((memory.u16(r) & 0xFFFC) != own_id && (memory.u16(r + 2) & 0xFFFC) != own_id) continue;
                tagged_4918a0(w, i + third * 20, static_cast<u32>(value));
            }
            queue_4f4ed0(host, w);
            memory.put32(host + 656, 0);
        }
        return 1;
    }
    if (memory.i32(host + 656) > 4) {
        new_writer(w, w + 24, 1304);
        write_byte(w, 10);
        put(w, 0x7D6888, 4);
        write_byte(w, 1);
        write_byte(w, session == kLanSession && memory.i32(0x98A644) < 0 ? 1 : 0);
        put(w, own + 580, 4);
        put(w, own + 584, 2);
        put(w, own + 588, 4);
        queue_4f4ed0(host, w);
        memory.put32(host + 656, 0);
    }
    return 1;
}

// ---- Host records on a guest ---------------------------------------------------

u32 N::counters_in_5153e0(u32 reader) {
    if (memory.u32(kSessionWord) != kLanSession) return 1;
    Reader r(memory, reader);
    r.copy(kHostBlock, 20);
    call(0x434EB0, {}, kHostBlock);
    return 1;
}

u32 N::setup_in_515410(u32 reader) {
    Reader r(memory, reader);
    r.copy(kSetup, 40);
    if (memory.u32(kSessionWord) == kLanSession) call(0x434EB0, {}, kHostBlock);
    return 1;
}

u32 N::players_in_515440(u32 reader) {
    Reader r(memory, reader);
    if (r.left() % 3 != 0) refuse("player list of broken pairs");
    // Ten pairs at most: the host list has room for ten ids.
    if (r.left() > 3 * kMaxPlayers) refuse("player list of more than ten pairs");
    // The session, its own and host records and their ids are read where
    // the game reads them, each time: a removal resets a whole player
    // record, and the merge goes on from what it left.
    u32 session = memory.u32(kSessionWord);
    bool complete = true;
    memory.put32(session + 84, 0);
    u32 cursor = 0;
    auto drop_unless_kept = [&](u32 p) {
        if (p == memory.u32(session + 88) || p == memory.u32(session + 92)) {
            ++cursor;
            return;
        }
        const u32 before = players_of(memory, session);
        remove_player_454bb0(session, p);
        session = memory.u32(kSessionWord);
        if (players_of(memory, session) >= before) ++cursor;  // a list that did not shrink is walked on
    };
    // A session without its own or host record has no such id to match:
    // an id of 0 is then a player the session lacks like any other.
    auto is_own_or_host = [&](u32 id) {
        const u32 own = memory.u32(session + 88), host = memory.u32(session + 92);
        return (own != 0 && memory.u16(own) == id) || (host != 0 && memory.u16(host) == id);
    };
    // Pairs while the position is below the length, as the game's loop
    // tests: a player record over the view moves it as the merge writes.
    while (r.more()) {
        const u32 id = r.take(2);
        const u32 byte = r.take(1);
        const u32 listed = memory.u32(session + 84);
        if (listed < kMaxPlayers) {
            memory.put16(session + 64 + 2 * listed, static_cast<std::uint16_t>(id));
            memory.put32(session + 84, listed + 1);
        }
        for (u32 guard = 0; cursor < players_of(memory, session) && guard < kMaxPlayers; ++guard) {
            const u32 p = player_at(memory, session, cursor);
            if (memory.u16(p) >= id) break;
            drop_unless_kept(p);
        }
        const u32 p = cursor < players_of(memory, session) ? player_at(memory, session, cursor) : 0;
        if (p != 0 && memory.u16(p) == id) {
            if (p != memory.u32(session + 88)) set_state_byte_4f4740(p, byte);
            ++cursor;
        } else if (!is_own_or_host(id)) {
            for (u32 slot = 0; slot < 4; ++slot) {
                const u32 at = session + kWantedIds + 2 * slot;
                if (memory.u16(at) == 0) {
                    memory.put16(at, static_cast<std::uint16_t>(id));
                    break;
                }
            }
            complete = false;
        }
    }
    for (u32 guard = 0; cursor < players_of(memory, session) && guard < kMaxPlayers; ++guard)
        drop_unless_kept(player_at(memory, session, cursor));
    return complete ? 1 : 0;
}

u32 N::online_ids_in_5155a0(u32 reader) {
    Reader r(memory, reader);
    if (r.left() % 6 != 0) refuse("online ids of broken pairs");
    const u32 session = memory.u32(kSessionWord);
    const u32 own = memory.u32(session + 88);
    bool complete = true;
    u32 cursor = 0;
    // Entries while the position is below the length as signed numbers, as
    // the game's loop tests.
    while (r.more()) {
        const u32 id = r.take(2);
        const u32 value = r.take(4);
        while (cursor < players_of(memory, session) &&
               memory.u16(player_at(memory, session, cursor)) < (id & 0xFFFC))
            ++cursor;
        const u32 p = cursor < players_of(memory, session) ? player_at(memory, session, cursor) : 0;
        if (p != 0 && memory.u16(p) == (id & 0xFFFC)) {
            if (p != own) memory.put32(p + 88 + 136 * (id & 3), value);
        } else {
            complete = false;
        }
    }
    return complete ? 1 : 0;
}

u32 N::welcome_515b60(u32 reader) {
    Reader r(memory, reader);
    r.need(12, "welcome shorter than its fields");
    const u32 session = memory.u32(kSessionWord);
    const u32 own = memory.u32(session + 88);
    // The id is read before the own player is looked at, as the game reads
    // it.
    const u32 id = r.take(2);
    if (own == 0) return 1;
    set_id_4f46a0(own, id);
    own_player_4f4590(own);
    // Of the address the host names only its port is taken: the own
    // addresses stay those this machine found for itself.
    r.skip(4);
    const u32 port = r.take(2);
    r.skip(4);
    if (memory.u16(own + 584) != port) memory.put16(own + 584, static_cast<std::uint16_t>(port));
    const u32 host = memory.u32(memory.u32(kSessionWord) + 92);
    if (host == 0) return 1;
    Frame scratch(*this, 24 + 1304);
    const u32 w = scratch.address();
    new_writer(w, w + 24, 1304);
    write_byte(w, 12);
    write_state_4f4790(own, w);
    queue_4f4ed0(host, w);
    return 1;
}

u32 N::start_in_5152b0(u32 reader) {
    Reader r(memory, reader);
    r.need(4 + 15, "accept shorter than its fields");
    const u32 session = memory.u32(kSessionWord);
    const u32 host = memory.u32(session + 92);
    const u32 own = memory.u32(session + 88);
    const u32 number = r.take(4);
    if (host == 0) return 1;
    read_state_4f4950(host, reader);
    memory.put32(kRaceTaken, number);
    if (own != 0 && memory.u32(own + 8) == 0) memory.put32(own + 8, 2);
    memory.put8(session + 6, 1);
    return 1;
}

u32 N::other_in_515300(u32 reader) {
    Reader r(memory, reader);
    r.need(2, "player state without its id");
    const u32 session = memory.u32(kSessionWord);
    const u32 id = r.peek(0) | r.peek(1) << 8;
    u32 p = player_by_id_453e70(session, id);
    if (p == 0) p = new_player_453df0(session);
    if (p != 0) read_state_4f4950(p, reader);
    return 1;
}

u32 N::sync_in_515350(u32 reader) {
    Reader r(memory, reader);
    const u32 sum = r.take(4);
    const u32 session = memory.u32(kSessionWord);
    // The value is read while bytes remain: one that would run past the
    // record refuses it.
    const u32 value = r.left() != 0 ? r.take(2) : 0xFFFFFFFF;
    // Without a session the record is read and nothing kept.
    if (session == 0) return 0;
    memory.put32(session + 164, value);
    if (static_cast<std::int32_t>(sequence_sum(memory, session)) < static_cast<std::int32_t>(sum))
        memory.put8(session + 132, 1);
    return 1;
}

void N::version_gate_5157b0(u32 kind, u32 reader, u32 handler) {
    Reader r(memory, reader);
    const u32 number = r.take(4);
    const u32 session = memory.u32(kSessionWord);
    if (session == 0 || kind > 6) return;
    const u32 own = memory.u32(session + 88);
    if (own == 0 || memory.u32(own + 8) == 0) return;
    const u32 stored = session + kSequences + 4 * kind;
    if (memory.i32(stored) >= static_cast<std::int32_t>(number)) return;
    u32 complete = 1;
    switch (handler) {
    case 0x5153E0: counters_in_5153e0(reader); break;
    case 0x515410: setup_in_515410(reader); break;
    case 0x515440: complete = players_in_515440(reader); break;
    case 0x5155A0: complete = online_ids_in_5155a0(reader); break;
    case 0x515660: lobby_in_515660(reader); break;
    case 0x5156A0: starts_in_5156a0(reader); break;
    case 0x515780: ready_in_515780(reader); break;
    default: complete = call(handler, {reader}) & 0xFF; break;
    }
    if (complete != 0) memory.put32(stored, number);
}

u32 N::host_in_515c30(u32 type, u32 reader) {
    const u32 session = memory.u32(kSessionWord);
    if (session == 0) return 0;
    const u32 own = memory.u32(session + 88);
    const u32 host = memory.u32(session + 92);
    if (own == 0 || host == 0) return 0;
    if (memory.u32(own + 8) == 7 || memory.u32(host + 8) == 7) return 0;
    Reader r(memory, reader);
    if (type <= 6) {
        static constexpr u32 kHandlers[7] = {0x5153E0, 0x515410, 0x515440, 0x5155A0, 0x515660, 0x5156A0, 0x515780};
        version_gate_5157b0(type, reader, kHandlers[type]);
        return 1;
    }
    switch (type) {
    case 11: return welcome_515b60(reader);
    case 13: return start_in_5152b0(reader);
    case 14: return other_in_515300(reader);
    case 15: return sync_in_515350(reader);
    case 20: return 1;
    case 17: {
        const u32 reason = r.take(1);
        if (reason <= 4) memory.put32(host + 8, 7);
        if (reason >= 1 && reason <= 4) post_event(0x830BF0, 7, reason + 4);
        return 1;
    }
    default: return 0;
    }
}

// ---- Guest records on the host -------------------------------------------------

void N::join_516850(u32 reader, u32 join_id, u32 player, u32 address) {
    const u32 session = memory.u32(kSessionWord);
    if (join_id != memory.u32(player + 4)) {
        memory.put32(player + 8, 7);
        return;
    }
    Reader r(memory, reader);
    r.need(12, "join request shorter than its fields");
    const u32 seats = r.take(1);
    const u32 reserved = r.take(1);
    // The player is where its datagram came from: an address the request
    // names is only its second one, so nobody can point the host's
    // datagrams at a third party. The request's address record is read
    // into the player's words, then the source's address and port over
    // them, as the game does.
    read_address_491800(player + 580, reader);
    if (address != 0) {
        memory.put32(player + 580, memory.u32(address));
        if (memory.u16(player + 584) != memory.u16(address + 4)) memory.put16(player + 584, memory.u16(address + 4));
    }
    // A player has one to four entries: none would leave a joined player
    // without a seat, more would write past its record.
    if (seats == 0 || seats > 4) {
        goodbye_4f4cd0(player, 1);
        return;
    }
    if (memory.u32(player + 24) == 0) {
        if (session == kLanSession) {
            const std::int32_t total = memory.i32(kHostBlock);
            const std::int32_t held = memory.i32(kHostBlock + 4);
            const std::int32_t taken = memory.i32(kHostBlock + 8);
            const std::int32_t held_taken = memory.i32(kHostBlock + 12);
            // The seat sums in 32 bits, as the game subtracts them.
            const auto minus = [](std::int32_t a, std::int32_t b) {
                return static_cast<std::int32_t>(static_cast<u32>(a) - static_cast<u32>(b));
            };
            const std::int32_t free_seats = minus(minus(total, taken), reserved != 0 ? held_taken : held);
            if (free_seats < static_cast<std::int32_t>(seats)) {
                goodbye_4f4cd0(player, 1);
                return;
            }
            std::int32_t j = 0;
            if (reserved != 0) {
                const std::int32_t open = minus(held, held_taken);
                j = open < static_cast<std::int32_t>(seats) ? open : static_cast<std::int32_t>(seats);
            }
            memory.put32(kHostBlock + 8, static_cast<u32>(taken) + seats - static_cast<u32>(j));
            memory.put32(kHostBlock + 12, static_cast<u32>(held_taken) + static_cast<u32>(j));
            memory.put32(player + 20, static_cast<u32>(j));
        } else {
            Frame cells(*this, 8);
            weights_453f80(session, cells.address(), cells.address() + 4);
            if (memory.i32(cells.address() + 4) < static_cast<std::int32_t>(seats)) {
                goodbye_4f4cd0(player, 1);
                return;
            }
            memory.put32(player + 20, 0);
        }
        memory.put32(player + 24, seats);
        Frame cell(*this, 4);
        new_id_453fe0(cell.address());
        set_id_4f46a0(player, memory.u16(cell.address()));
    } else if (memory.u32(player + 24) != seats) {
        memory.put32(player + 8, 7);
        return;
    }
    Frame scratch(*this, 24 + 1304);
    const u32 w = scratch.address();
    new_writer(w, w + 24, 1304);
    write_byte(w, 11);
    put(w, player, 2);
    put(w, player + 580, 4);
    put(w, player + 584, 2);
    put(w, player + 588, 4);
    queue_4f4ed0(player, w);
}

void N::acknowledgement_516460(u32 reader, u32 player) {
    Reader r(memory, reader);
    r.need(28, "acknowledgement shorter than its seven numbers");
    // A record lies inside one datagram: a view whose ids would be walked
    // past a datagram's bytes is no record the parse made.
    if (r.more() && r.left() > 1304) refuse("acknowledgement longer than a datagram");
    // Ids of two bytes each: a stray byte refuses the record before any of
    // it is stored.
    if ((r.left() - 28) % 2 != 0) refuse("acknowledgement ids of broken entries");
    const u32 session = memory.u32(kSessionWord);
    if (session == 0) return;
    for (u32 k = 0; k < 7; ++k) {
        const std::int32_t theirs = static_cast<std::int32_t>(r.take(4));
        if (theirs < memory.i32(session + kSequences + 4 * k)) memory.put8(player + 600 + k, 1);
    }
    // Four asked-id slots: the bytes after them are other fields. Ids
    // while the position is below the length as signed numbers, as the
    // game's loop tests; an id stored over the view moves it under the walk.
    u32 slot = 0;
    while (r.more()) {
        const u32 id = r.take(2);
        if (slot < 4) memory.put16(player + kAskedIds + 2 * slot++, static_cast<std::uint16_t>(id));
    }
    for (; slot < 4; ++slot) memory.put16(player + kAskedIds + 2 * slot, 0);
}

void N::state_offer_516a10(u32 reader, u32 player) {
    read_state_4f4950(player, reader);
    if (memory.u32(player + 8) == 0) memory.put32(player + 8, 2);
    const u32 session = memory.u32(kSessionWord);
    if (session == 0) return;
    // The answer carries the host's state block: without a host record
    // there is none to send.
    const u32 host = memory.u32(session + 92);
    if (host == 0) return;
    Frame scratch(*this, 24 + 1304);
    const u32 w = scratch.address();
    new_writer(w, w + 24, 1304);
    write_byte(w, 13);
    const u32 flags = memory.u32(kLanFlags);
    put_value(w, memory.u32(kRaceNumber) - ((flags & 5) != 0 ? 1 : 0), 4);
    write_state_4f4790(host, w);
    queue_4f4ed0(player, w);
}

void N::guest_status_516500(u32 reader, u32 player) {
    Reader r(memory, reader);
    const u32 byte = r.take(1);
    // The items must be whole before the state byte is taken.
    const u32 start = r.position();
    while (r.left() > 0) {
        const u32 tag = r.take(1);
        r.skip((tag >> 6) + 1);
    }
    r.seek(start);
    set_state_byte_4f4740(player, byte);
    r.seek(memory.u32(reader + 4));
}

u32 N::guest_in_516c10(u32 type, u32 reader, u32 player, u32 address) {
    const u32 state = memory.u32(player + 8);
    if (state == 7) return 0;
    Reader r(memory, reader);
    switch (type) {
    case 8:
        if (state == 0) return 0;
        acknowledgement_516460(reader, player);
        return 1;
    case 9: return state == 0 ? 0 : 1;
    case 10: join_516850(reader, r.take(4), player, address); return 1;
    case 12: state_offer_516a10(reader, player); return 1;
    case 16:
        if (state == 0) return 0;
        guest_status_516500(reader, player);
        return 1;
    case 17:
        if (r.take(1) == 0) memory.put32(player + 8, 7);
        return 1;
    case 18:
        // Taken whether or not the answer went out: a refused record would
        // drop the rest of the guest's datagram with it.
        where_516b10(address, reader);
        return 1;
    default: return 0;
    }
}

u32 N::stranger_join_516ac0(u32 type, u32 reader, u32 address) {
    if (type != 10) return 0;
    const u32 session = memory.u32(kSessionWord);
    // A free record first, as the game looks for one: a full session does
    // not take the join however short it is (the parse then answers the
    // stranger with a leave). A short request is refused before the record
    // is taken, so that no half-made player stays behind it (the game's
    // takes the record, then fails on the bytes).
    if (lan_local::player_count(memory, session) >= 10) return 0;
    Reader r(memory, reader);
    r.need(16, "join request shorter than its fields");
    const u32 player = new_player_453df0(session);
    if (player == 0) return 0;
    const u32 join_id = r.take(4);
    memory.put32(player + 4, join_id);
    join_516850(reader, join_id, player, address);
    return 1;
}

u32 N::where_516b10(u32 address, u32 reader) {
    Reader r(memory, reader);
    r.need(10, "host-location request shorter than its address");
    Frame area(*this, 4352);
    const u32 requester = area.address();
    r.copy(requester + 580, 4);
    r.copy(requester + 584, 2);
    r.copy(requester + 588, 4);
    // The answer goes back where the request came from, never to an address
    // the request names (else one datagram aims replies at anyone); without
    // a known source there is nobody to answer. The local address the
    // request names stays: an asker behind this copy's own public address
    // is reached there, as the send chooses.
    if (address == 0) return 0;
    const u32 session = memory.u32(kSessionWord);
    const u32 host = session != 0 ? memory.u32(session + 92) : 0;
    memory.put32(requester + 580, memory.u32(address));
    memory.put16(requester + 584, memory.u16(address + 4));
    Frame scratch(*this, 20 + 16);
    const u32 w = scratch.address();
    new_writer(w, w + 20, 16);
    put_value(w, 11, 2);
    write_byte(w, 18);
    put_value(w, host != 0 ? memory.u32(host + 580) : 0, 4);
    put_value(w, 41455, 2);
    put_value(w, 0, 4);
    return send_491b60(w, requester + 580, 0);
}

}  // namespace lan
}  // namespace velora::platform

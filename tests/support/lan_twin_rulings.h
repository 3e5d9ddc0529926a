// The differences the project keeps between a LAN or network library
// routine's native row and its translation: each a predicate over the call
// (the routine, its object and argument words, the guest state before it)
// with what it lets differ and why. Read by the differential targets, which
// pass exactly the calls a ruling names, and by the twin tables, whose
// cases of a ruled call check each side's own answer.
#pragma once

#include <cstdint>
#include <type_traits>

#include "bridge/pc_race_memory.h"
#include "tests/support/twin_ruled_bytes.h"
#include "install/race_asset_packs.h"

namespace velora::test_support {

struct TwinRulingInput {
    std::uint32_t routine = 0, self = 0;
    const std::uint32_t* args = nullptr;
    std::uint32_t count = 0;
    const platform::PcRaceMemory* memory = nullptr;  // the state before the call
    // The host's progress tables, which the native grade rows read in place
    // of the game's stage records (null: none known).
    const platform::LicenseProgressTables* progress = nullptr;
};

// What a ruling lets differ (kTwinRuledSent: datagrams handed the socket
// back end). A ruling with kTwinKeptTranslationFaults names the one
// outcome it keeps instead: the translation faults where the game would
// (the native row's answer is its own). Bytes and datagrams are let differ
// only as the ruling lists them: a ruling that lists none lets none differ.
// A ruling with kTwinRuledUnrun names a state no caller makes over which a
// body walks with no bound of its own (a count it reads where the game's
// callers never send it): the rigs run neither twin there, deciding from
// the ruling before either runs, since the run would be the body's loop and
// nothing compared.
inline constexpr unsigned kTwinRuledAnswer = 1, kTwinRuledBytes = 2, kTwinRuledCalls = 4, kTwinRuledRefusal = 8,
                          kTwinKeptTranslationFaults = 16, kTwinRuledSent = 32, kTwinRuledUnrun = 64;

struct LanTwinRuling {
    std::uint32_t routine;
    unsigned what;
    bool (*applies)(const TwinRulingInput&);
    const char* reason;
    // With kTwinRuledBytes: only these bytes may differ, and those
    // `bytes_of` names for the call.
    std::uint32_t bytes_at = 0, bytes_length = 0;
    void (*bytes_of)(const TwinRulingInput&, void (*)(void*, std::uint32_t, std::uint32_t), void*) = nullptr;
    // With kTwinRuledSent: only the datagrams to the destinations `sent_to`
    // names for the call may differ (the address and port as the socket
    // address holds them, in network order); the others are compared in
    // order.
    void (*sent_to)(const TwinRulingInput&, void (*)(void*, std::uint32_t, std::uint16_t), void*) = nullptr;
};

namespace lan_twin_rulings_detail {
inline bool always(const TwinRulingInput&) { return true; }
inline bool past_stage_table(const TwinRulingInput& in) { return in.count > 0 && in.args[0] > 14; }
// A race count's selector past the forty race keys the menus offer.
inline bool past_race_keys(const TwinRulingInput& in) { return in.count > 0 && in.args[0] >= 40; }
// No current session (the word at 0x7D68AC 0): the names' marks are taken
// in only by the network update's full path, which runs with a session.
inline bool no_current_session(const TwinRulingInput& in) {
    return in.memory != nullptr && in.memory->find(0x7D68AC, 4) != nullptr && in.memory->u32(0x7D68AC) == 0;
}
// The query cases' sessions and join object carry routines of the set in
// their class tables, each showing its call by its stores: the search
// address (0x4306D0, one stack word), the packet read (0x491860, two) and
// the event clear (0x48F900, none). A table word moved so that a slot names
// one of them that reads more words than the call hands it has the twins
// read apart: the native row reads a word the call does not carry as 0, the
// translation the caller's frame, as the game would. No class of the game
// has such a slot.
inline std::uint32_t stand_in_words(std::uint32_t routine) {
    switch (routine) {
    case 0x4306D0: return 1;
    case 0x491860: return 2;
    default: return 0;
    }
}
inline bool slot_reads_past_its_call(const TwinRulingInput& in, std::uint32_t object, std::uint32_t slot,
                                     std::uint32_t handed) {
    const platform::PcRaceMemory& m = *in.memory;
    if (object == 0 || m.find(object, 4) == nullptr) return false;
    const std::uint32_t table = m.u32(object);
    if (table == 0 || m.find(table + 4 * slot, 4) == nullptr) return false;
    return stand_in_words(m.u32(table + 4 * slot)) > handed;
}
// 0x434E00 tells the current session through its slot 1 with one word.
inline bool leave_slot_reads_past_its_call(const TwinRulingInput& in) {
    return in.memory != nullptr && in.memory->find(0x7D68AC, 4) != nullptr &&
           slot_reads_past_its_call(in, in.memory->u32(0x7D68AC), 1, 1);
}
// 0x454180 hands the current session's slot 4 two words and the join
// object's (0x830C08) slot 3 none.
inline bool menu_slot_reads_past_its_call(const TwinRulingInput& in) {
    if (in.memory == nullptr || in.memory->find(0x7D68AC, 4) == nullptr || in.memory->find(0x830C08, 4) == nullptr)
        return false;
    return slot_reads_past_its_call(in, in.memory->u32(0x7D68AC), 4, 2) ||
           slot_reads_past_its_call(in, in.memory->u32(0x830C08), 3, 0);
}
// The race entry table's builder counts six entries at most; only a count
// word past eight, which the game never holds, tells the rows apart.
inline bool entry_count_past_eight(const TwinRulingInput& in) {
    return in.memory != nullptr && in.memory->find(in.self, 4) != nullptr && in.memory->u32(in.self) > 8;
}
// An entry index past the table's eight, which no caller hands the
// connected test (its callers walk the count or ask by an id the table
// holds): the translation reads the entry's clock word first, as the game
// does, the native row its player word first.
inline bool entry_index_past_eight(const TwinRulingInput& in) { return in.count > 0 && in.args[0] >= 8; }
// An entry's player word is one of the session's player records or 0; a
// word naming no mapped record, which the game never holds, tells the drop's
// rows apart by the order they read in (the native row looks at the joined
// byte first, the translation at the player as the game does).
inline bool entry_names_unmapped_player(const TwinRulingInput& in) {
    if (in.memory == nullptr || in.memory->find(in.self, 4) == nullptr) return false;
    const std::uint32_t n = in.memory->u32(in.self);
    for (std::uint32_t i = 0; i < n && i < 8; ++i) {
        const std::uint32_t e = in.self + 4 + 108 * i;
        if (in.memory->find(e, 4) == nullptr) return false;
        const std::uint32_t p = in.memory->u32(e);
        if (p != 0 && in.memory->find(p, 12) == nullptr) return true;
    }
    return false;
}
// The same of the race entry table the rows read at its own address.
inline bool race_table_count_past_eight(const TwinRulingInput& in) {
    return in.memory != nullptr && in.memory->find(0x7DE418, 4) != nullptr && in.memory->u32(0x7DE418) > 8;
}
// The current session's player count as the bulk set's walks read it, or
// false without a mapped session.
inline bool session_count(const TwinRulingInput& in, std::int32_t& n) {
    if (in.memory == nullptr || in.memory->find(0x7D68AC, 4) == nullptr) return false;
    const std::uint32_t session = in.memory->u32(0x7D68AC);
    if (session == 0 || in.memory->find(session + 20, 4) == nullptr) return false;
    n = static_cast<std::int32_t>(in.memory->u32(session + 20));
    return true;
}
// A session of no players: the bulk set's entry names the session's first
// player word whatever it holds, the native row none.
inline bool session_without_players(const TwinRulingInput& in) {
    std::int32_t n = 0;
    return session_count(in, n) && n <= 0;
}
// A session's list holds ten players at most; a count past it, which the
// game never holds, is walked whole by the bulk set's bodies.
inline bool session_past_ten(const TwinRulingInput& in) {
    std::int32_t n = 0;
    return session_count(in, n) && n > 10;
}
// A negative count, which no session holds (a join past ten is refused
// and a leave takes a listed player): the race reset's native row copies
// no player's start word for it, the translation reads the count unsigned
// and copies the six the start table has.
inline bool session_count_negative(const TwinRulingInput& in) {
    std::int32_t n = 0;
    return session_count(in, n) && n < 0;
}
// A race state payload's history slot word (0x7F1954) off its steps: only
// the race reset's zero and this reader's advance by four modulo 64 write
// it, so a race holds 0, 4, ..., 60 alone. The native row keeps the four
// records in the sender's ring, each slot modulo 64; the translation writes
// them from the slot onward, as the game does, past the ring (or outside
// guest memory: a refusal). Holds where the payload reaches the ring: its
// length that of its flags, the sender's entry among the first six.
inline std::int32_t ringed_sender(const TwinRulingInput& in) {
    const platform::PcRaceMemory* m = in.memory;
    if (m == nullptr || in.count < 3 || in.args[1] < 60 || m->find(0x7F1954, 4) == nullptr ||
        m->find(0x7DE418, 4) == nullptr || m->find(in.args[0] + in.args[1] - 1, 1) == nullptr)
        return -1;
    const std::uint32_t flags = m->u8(in.args[0] + in.args[1] - 1);
    if (in.args[1] != 60u + ((flags & 1) != 0 ? 5u : 0u) + ((flags & 2) != 0 ? 3u : 0u)) return -1;
    const std::uint32_t n = m->u32(0x7DE418) < 8 ? m->u32(0x7DE418) : 8;
    for (std::uint32_t i = 0; i < n; ++i)
        if (m->u32(0x7DE418 + 4 + 108 * i + 4) == in.args[2]) return i < 6 ? static_cast<std::int32_t>(i) : -1;
    return -1;
}
inline bool history_slot_off_its_steps(const TwinRulingInput& in) {
    return ringed_sender(in) >= 0 && (in.memory->u32(0x7F1954) & ~0x3Cu) != 0;
}
inline void history_slot_bytes(const TwinRulingInput& in, void (*emit)(void*, std::uint32_t, std::uint32_t),
                               void* user) {
    const std::uint32_t ring = 0x7EE240 + 2304 * static_cast<std::uint32_t>(ringed_sender(in));
    emit(user, ring, 2304);
    emit(user, ring + 36 * in.memory->u32(0x7F1954), 4 * 36);
}
inline bool wide_car_byte(const TwinRulingInput& in) { return in.count > 0 && in.args[0] > 0xFF; }
// The module's memory the race's traffic runtime is lent (from the session
// data, the session's ten player records among them, to the network clock,
// the race entry block the runtime's own between; the race flags, the
// network globals and the module's heap), which it reads the race entries
// and their players through.
inline bool lent_to_the_race(std::uint32_t at, std::uint32_t length) {
    constexpr std::uint32_t kLent[][2] = {
        {0x7D688C, 0x7F1940 - 0x7D688C}, {0x7F9460, 512}, {0x850B00, 64}, {0xE000000, 0x400000}};
    for (const auto& w : kLent)
        if (at >= w[0] && std::uint64_t{at} + length <= std::uint64_t{w[0]} + w[1]) return true;
    return false;
}
// In a racing LAN race (race state 16, mode 3 or 4) the module's rank asks
// the race's traffic runtime, which reads the entries and their players'
// id and state words through the windows it is lent. An entry's player
// word is 0 or one of the session's player records, which lie there; an
// entry, or a player word, outside them, which the game never holds, tells
// the rows apart: the runtime finds nothing there and latches, the
// translation reads the module's own bytes.
inline bool rank_reads_past_the_race_windows(const TwinRulingInput& in) {
    const platform::PcRaceMemory* m = in.memory;
    if (m == nullptr || in.count == 0) return false;
    if (m->find(0x78026C, 4) == nullptr || m->u32(0x78026C) != 16 || m->find(0x780258, 4) == nullptr) return false;
    if (const std::uint32_t mode = m->u32(0x780258); mode != 3 && mode != 4) return false;
    if (m->find(0x7DE418, 4) == nullptr) return false;
    // The runtime reads a player record's 16-bit id, and its state word at
    // +8 only for an entry of that id heard from recently (as the game's
    // liveness test reads them): only the words it reads tell the rows apart.
    const auto outside = [m](std::uint64_t e) {
        if (e > 0xFFFFFFFFu - 108 || !lent_to_the_race(static_cast<std::uint32_t>(e), 108)) return true;
        const std::uint32_t at = static_cast<std::uint32_t>(e);
        const std::uint32_t p = m->u32(at);
        if (p == 0) return false;
        if (p > 0xFFFFFFFFu - 12 || !lent_to_the_race(p, 2) || m->find(p, 2) == nullptr) return true;
        if (m->u16(p) != m->u32(at + 4)) return false;
        const bool recent = m->find(0x850B04, 1) == nullptr || m->find(0x7F1938, 4) == nullptr ||
                            m->u8(0x850B04) == 0 ||
                            static_cast<std::int32_t>(m->u32(0x7F1938) - m->u32(at + 84)) < 255;
        return recent && !lent_to_the_race(p + 8, 4);
    };
    const std::uint32_t n = m->u32(0x7DE418);
    for (std::uint32_t j = 0; j < n; ++j)
        if (outside(0x7DE41Cull + 108ull * j)) return true;
    return outside(0x7DE41Cull + 108ull * (in.args[0] & 0xFF));
}
// The network error code has a text for 1 to 7 only (6 opens a page).
inline bool error_code_without_text(const TwinRulingInput& in) {
    if (in.memory == nullptr || in.memory->find(0x830C34, 4) == nullptr) return false;
    const std::uint32_t code = in.memory->u32(0x830C34);
    return code < 1 || code > 7;
}
// A mission's grade: the native row takes the stages from the host's
// progress tables (the mission's flag 1, its fifteen courses), of the three
// missions only; the translation from the game's stage-record word of the
// mission (0: not loaded) and the course of each of its fifteen records,
// and reads on past the three. Only a mission past the three, or a
// stage-record word the host's tables do not mirror (records where the
// tables know no stages or other courses, none where they know them),
// tells them apart.
// Whether the game's stage-record word of mission 0 to 2 does not mirror
// the host's progress tables: records where the tables know no stages,
// none where they know them, or a record's course other than the tables'.
inline bool stage_records_unmirrored(const platform::PcRaceMemory* m, const platform::LicenseProgressTables* progress,
                                     std::uint32_t mission) {
    const std::uint32_t at = 0x84B7E0 + 4 * mission;
    if (m == nullptr || m->find(at, 4) == nullptr) return false;
    const std::uint32_t records = m->u32(at);
    const bool known = progress != nullptr && progress->flags[mission] == 1;
    if (records == 0 || !known) return (records != 0) != known;
    for (std::uint32_t i = 0; i < 15; ++i) {
        const std::uint32_t course = records + 120 * i + 28;
        if (m->find(course, 4) == nullptr || m->u32(course) != progress->championship_types[15 * mission + i])
            return true;
    }
    return false;
}
inline bool mission_records_read(const TwinRulingInput& in) {
    if (in.count == 0) return false;
    const std::uint32_t mission = in.args[0];
    if (mission > 2) return true;
    return stage_records_unmirrored(in.memory, in.progress, mission);
}
// Where a send to a player goes, as the socket address holds it: its
// address record's address and port, or its local address at the session
// port where the record's address is the own public one.
inline void player_destination(const TwinRulingInput& in, std::uint32_t player,
                               void (*emit)(void*, std::uint32_t, std::uint16_t), void* user) {
    const platform::PcRaceMemory* m = in.memory;
    const std::uint32_t record = player + 580;
    if (m == nullptr || player == 0 || m->find(record, 12) == nullptr) return;
    std::uint32_t address = m->u32(record);
    std::uint16_t port = m->u16(record + 4);
    if (m->find(0x7D6890, 4) != nullptr && m->u32(0x7D6890) != 0 && m->u32(0x7D6890) == address) {
        address = m->u32(record + 8);
        port = 41455;
    }
    emit(user, address, static_cast<std::uint16_t>((port >> 8) | (port << 8)));
}
inline constexpr const char* kAnswersZero = "the native row answers 0";
inline constexpr const char* kEightEntries = "the native row walks eight entries at most, the translation the table's count as the game does";
inline constexpr const char* kTenPlayers = "the native row walks ten players at most, the translation the session's count as the game does";
inline constexpr const char* kNoPlayers = "the translation names the session's first player word of a session of no players, the native row none";
// A record view whose length or read position has its top bit set: the
// datagram parse makes none (a datagram holds a few hundred bytes), and
// only there do the sync's two tests for its value part, the bytes left
// (native) and the signed position below the length (the game's), answer
// apart.
inline bool view_past_the_sign_bit(const TwinRulingInput& in) {
    if (in.count == 0 || in.memory == nullptr || in.memory->find(in.args[0] + 4, 12) == nullptr) return false;
    return static_cast<std::int32_t>(in.memory->u32(in.args[0] + 4)) < 0 ||
           static_cast<std::int32_t>(in.memory->u32(in.args[0] + 12)) < 0;
}
// What the value part's read touches: the sync value and the read position.
inline void sync_value_and_position(const TwinRulingInput& in, void (*emit)(void*, std::uint32_t, std::uint32_t),
                                    void* user) {
    emit(user, in.args[0] + 12, 4);
    if (in.memory->find(0x7D68AC, 4) == nullptr) return;
    const std::uint32_t session = in.memory->u32(0x7D68AC);
    if (session != 0) emit(user, session + 164, 4);
}
// A guest's dispatch of its host's record hands a sync (type 15) on to
// 0x515350 with its view: that routine's ruling on the view.
inline TwinRulingInput sync_handed_on(const TwinRulingInput& in) { return {0x515350, in.self, in.args + 1, 1, in.memory}; }
inline bool sync_view_past_the_sign_bit(const TwinRulingInput& in) {
    return in.count >= 2 && in.args[0] == 15 && view_past_the_sign_bit(sync_handed_on(in));
}
inline void handed_on_sync_value_and_position(const TwinRulingInput& in,
                                              void (*emit)(void*, std::uint32_t, std::uint32_t), void* user) {
    sync_value_and_position(sync_handed_on(in), emit, user);
}
// A race state view whose read position is not 1, its record's first
// payload byte, and long enough for the sum: the parse hands over none.
inline bool race_state_view_moved(const TwinRulingInput& in) {
    if (in.count == 0 || in.memory == nullptr || in.memory->find(in.args[0] + 4, 12) == nullptr) return false;
    return in.memory->u32(in.args[0] + 12) != 1 && static_cast<std::int32_t>(in.memory->u32(in.args[0] + 4)) >= 62;
}
// A race state handed on without its sender: the parse answers 0 for a
// race state record from no player before it calls (both twins of
// 0x490030 do), so no caller makes it.
inline bool race_state_from_no_sender(const TwinRulingInput& in) { return in.count >= 2 && in.args[1] == 0; }
// A receive record moved on from its first byte, which the receive loop
// never hands the parse (it sets the read position to 0 before each
// datagram).
inline bool receive_record_moved(const TwinRulingInput& in) {
    if (in.count == 0 || in.memory == nullptr || in.memory->find(in.args[0] + 12, 4) == nullptr) return false;
    return in.memory->u32(in.args[0] + 12) != 0;
}
inline bool first_word_null(const TwinRulingInput& in) { return in.count > 0 && in.args[0] == 0; }
// A tagged value's destination past the bytes its header says are read:
// the native row's description keeps them, the translation's clears the
// whole word first. Its callers read the value and drop it.
inline void value_bytes_past_those_read(const TwinRulingInput& in, void (*emit)(void*, std::uint32_t, std::uint32_t),
                                        void* user) {
    const platform::PcRaceMemory* m = in.memory;
    if (in.count < 2 || m == nullptr || m->find(in.self, 16) == nullptr) return;
    const std::uint32_t at = m->u32(in.self) + m->u32(in.self + 12);
    if (m->find(at, 1) == nullptr) return;
    const std::uint32_t n = (m->u8(at) >> 6) + 1u;
    if (n < 4) emit(user, in.args[1] + n, 4 - n);
}
// A host message handed on by the gate (its type the first word) that is
// the line-up table's.
inline bool line_up_table_message(const TwinRulingInput& in) { return in.count > 0 && in.args[0] == 5; }
inline bool second_word_null(const TwinRulingInput& in) { return in.count > 1 && in.args[1] == 0; }
// A player record holds four seats, and the state reader refuses a block
// of more: a seat count past four, which no record the module keeps holds,
// walks the write of the player's state past the record.
inline bool seats_past_four(const TwinRulingInput& in) {
    return in.memory != nullptr && in.memory->find(in.self + 24, 4) != nullptr && in.memory->u32(in.self + 24) > 4;
}
// A race category past the forty the progress tables count: the grade's
// callers pass 0 to 39 (the group grade walks its categories within them).
inline bool category_past_the_tables(const TwinRulingInput& in) { return in.count > 0 && in.args[0] > 39; }
// No network session word: the start mode calls its network routines only
// with that word set (the network flag it reads), and the runtime's call
// that runs them tests it again and declines without it.
inline bool start_call_without_a_session(const TwinRulingInput& in) {
    return in.memory != nullptr && in.memory->find(0x7D68AC, 4) != nullptr && in.memory->u32(0x7D68AC) == 0;
}
// The versus flag byte holds other values than 0 and 1 only when a writer
// outside the race start set it so.
inline bool versus_byte_past_one(const TwinRulingInput& in) {
    return in.memory != nullptr && in.memory->find(0x850B04, 1) != nullptr && in.memory->u8(0x850B04) > 1;
}
inline constexpr const char* kStartCallWithoutASession =
    "the start mode calls it only in a network race, its network flag the session word: without that word the "
    "runtime's call declines, the routine itself answers";
// The player-state read's reader and player: the read itself (0x4F4950)
// takes the player as its object and the reader as its word, the parse's
// trampoline (0x4F4B80) the reader and then the player.
struct StateRead {
    std::uint32_t reader = 0, player = 0;
};
inline StateRead state_read_of(const TwinRulingInput& in) {
    if (in.routine == 0x4F4950) return in.count >= 1 ? StateRead{in.args[0], in.self} : StateRead{};
    return in.count >= 2 ? StateRead{in.args[0], in.args[1]} : StateRead{};
}
inline bool overlaps(std::uint64_t at, std::uint64_t n, std::uint64_t from, std::uint64_t length) {
    return at < from + length && from < at + n;
}
// The player-state read behind a reader that the read's own stores move
// before it takes the block's count, or whose position word lies on the
// count word, which the datagram parse never hands over (the reader and
// its bytes are the datagram's, the player the session's). Both bodies
// check the block's count before they store anything; the native row then
// walks that count, the translation the count word again for each seat and
// each clear, as the game does, and the two part only where the count
// stored is not the one checked or changes under the walk. Before the count
// is read the read stores the id (the player's +0 and its four seats' ids
// at +72, +208, +344 and +480; with a session, the order of its list) and
// advances the position: the reader's bytes or position word under an id
// store, or the count byte under one or under the position word, move the
// count read; the position word on the count word rewrites it at each read.
inline bool reader_over_the_player(const TwinRulingInput& in) {
    const StateRead s = state_read_of(in);
    if (s.player == 0) return false;
    const platform::PcRaceMemory* m = in.memory;
    std::uint32_t list = 0;
    if (m != nullptr && m->find(0x7D68AC, 4) != nullptr) list = m->u32(0x7D68AC);
    auto under_the_id = [&](std::uint64_t at, std::uint64_t n) {
        for (const std::uint32_t id : {0u, 72u, 208u, 344u, 480u})
            if (overlaps(at, n, std::uint64_t{s.player} + id, 2)) return true;
        return list != 0 && overlaps(at, n, std::uint64_t{list} + 24, 40);
    };
    const std::uint64_t position_word = std::uint64_t{s.reader} + 12;
    if (overlaps(position_word, 4, std::uint64_t{s.player} + 24, 4)) return true;
    if (under_the_id(s.reader, 4) || under_the_id(position_word, 4)) return true;
    if (m == nullptr || m->find(s.reader, 16) == nullptr) return false;
    const std::uint32_t count_byte = m->u32(s.reader) + m->u32(s.reader + 12) + 2;
    return under_the_id(count_byte, 1) || overlaps(count_byte, 1, position_word, 4);
}
// The reader's position on the count word itself (the reader at player
// +12): its bytes word then lies on the secondary value, which the read
// stores as a byte before the seats, and the count stored moves the
// position to it, so the translation always reads a seat, and from the
// first page, where the game faults. Only while nothing is mapped there.
inline bool reader_position_on_the_count(const TwinRulingInput& in) {
    const StateRead s = state_read_of(in);
    if (s.player == 0 || s.reader != s.player + 12 || in.memory == nullptr) return false;
    for (std::uint32_t at = 0; at < 0x1000; ++at)
        if (in.memory->find(at, 1) != nullptr) return false;
    return true;
}
inline constexpr const char* kMovedStateReader =
    "with a reader the read's own stores move before it takes the count, or its position on the count word, the "
    "native row walks the seats it checked, the translation the count word as it stands";
inline constexpr const char* kStateReaderOnTheCount =
    "with the reader's position on the player's count the translation reads its seats from the first page and "
    "faults as the game does, the native row walks the seats it checked";
// What the two walks of the seats touch: the count word, every seat a
// count byte can name (each with its +44 word), the reader's position and,
// with a session, the name slot table (with its count) from which the read
// drops the entries of the seats it holds.
inline void seats_either_walk(const TwinRulingInput& in, void (*emit)(void*, std::uint32_t, std::uint32_t),
                              void* user) {
    const StateRead s = state_read_of(in);
    emit(user, s.player + 24, 4);
    emit(user, s.player + 32, 136 * 256);
    emit(user, s.reader + 12, 4);
    if (in.memory != nullptr && in.memory->find(0x7D68AC, 4) != nullptr && in.memory->u32(0x7D68AC) != 0)
        emit(user, 0x7DCBE0, 1364);
}
// The race's notice ticker (0x459AA0 appends to it; the drop of the lost
// players appends to the one at 0x7EE070): its read and write indices stay
// 0 to 15 and its count 0 to 16, as the append and the race's reset of the
// list leave them. Past them the native row masks the indices and drops
// the oldest at any count of 16 or more, the translation indexes by the
// words as they stand and drops only at 16, as the game does.
inline constexpr std::uint32_t kTicker = 0x7EE070, kTickerSize = 408;
inline std::uint32_t ticker_of(const TwinRulingInput& in) { return in.routine == 0x459AA0 ? in.self : kTicker; }
inline bool ticker_out_of_range(const TwinRulingInput& in) {
    const platform::PcRaceMemory* m = in.memory;
    const std::uint32_t q = ticker_of(in);
    if (m == nullptr || m->find(q, kTickerSize) == nullptr) return false;
    return m->u32(q + 384) > 15 || m->u32(q + 388) > 15 || m->u32(q + 404) > 16;
}
// The ticker, the message slot the translation writes at its write index,
// and the module's text ring, where the text of whichever head id each
// row read is copied.
inline void ticker_bytes(const TwinRulingInput& in, void (*emit)(void*, std::uint32_t, std::uint32_t), void* user) {
    const std::uint32_t q = ticker_of(in);
    emit(user, q, kTickerSize);
    emit(user, q + 24 * in.memory->u32(q + 388), 24);
    emit(user, 0xEF80000, 16384);
}
// What a walk of the race entry table past its eighth entry reaches: the
// entries past the eighth up to the count (the native rows never read
// them), at most 64 of them and while they are mapped (the translation is
// refused at the first that is not).
inline constexpr std::uint32_t kEntriesNamed = 64;
inline std::uint32_t race_table_of(const TwinRulingInput& in) { return in.routine == 0x459F60 ? in.self : 0x7DE418u; }
inline std::uint32_t entries_past_eight(const TwinRulingInput& in) {
    const platform::PcRaceMemory* m = in.memory;
    const std::uint32_t table = race_table_of(in);
    if (m == nullptr || m->find(table, 4) == nullptr) return 0;
    const std::uint32_t count = m->u32(table) < kEntriesNamed ? m->u32(table) : kEntriesNamed;
    std::uint32_t n = 8;
    while (n < count && m->find(table + 4 + 108 * n, 108) != nullptr) ++n;
    return n;
}
// The player record an entry past the eighth names by its id, found among
// the session's players (none: 0), for each such entry.
template <class F>
void players_of_entries_past_eight(const TwinRulingInput& in, F&& each) {
    const platform::PcRaceMemory* m = in.memory;
    const std::uint32_t table = race_table_of(in), n = entries_past_eight(in);
    const std::uint32_t session = m != nullptr && m->find(0x7D68AC, 4) != nullptr ? m->u32(0x7D68AC) : 0;
    const std::uint32_t players =
        session != 0 && m->find(session + 20, 44) != nullptr ? (m->u32(session + 20) < 10 ? m->u32(session + 20) : 10) : 0;
    for (std::uint32_t i = 8; i < n; ++i) {
        const std::uint32_t e = table + 4 + 108 * i;
        each(m->u32(e));
        for (std::uint32_t j = 0; j < players; ++j) {
            const std::uint32_t q = m->u32(session + 24 + 4 * j);
            if (q != 0 && m->find(q, 2) != nullptr && m->u16(q) == m->u32(e + 4)) each(q);
        }
    }
}
// A player's outgoing packet record and buffer, where a message queued to
// it goes (and whose flush sends it).
inline void player_packet(std::uint32_t player, void (*emit)(void*, std::uint32_t, std::uint32_t), void* user) {
    if (player != 0) emit(user, player + 664, 24 + 1304);
}
// The entry a finder by player id reaches past those named: the first, up
// to the count word and while its id word is mapped, that holds `id`, when
// it lies at `from` or beyond (the walk reads only the id words, and its
// only writes land in the entry it finds, however far in the count lets
// it; an entry holding the id again further in is never reached).
inline void found_past_eight(const TwinRulingInput& in, std::uint32_t from, std::uint32_t id,
                             void (*emit)(void*, std::uint32_t, std::uint32_t), void* user) {
    const platform::PcRaceMemory* m = in.memory;
    const std::uint32_t table = race_table_of(in), count = m->u32(table);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t e = table + 4 + 108 * i;
        if (m->find(e + 4, 4) == nullptr) return;
        if (m->u32(e + 4) == id) {
            if (i >= from) emit(user, e, 108);
            return;
        }
    }
}
inline void past_eight_bytes(const TwinRulingInput& in, void (*emit)(void*, std::uint32_t, std::uint32_t), void* user) {
    const std::uint32_t table = race_table_of(in), n = entries_past_eight(in);
    if (n <= 8) return;
    emit(user, table + 4 + 108 * 8, 108 * (n - 8));
    // The finders by player id: the race state's unpack, the clock, the goal
    // result and the finish.
    if (in.routine == 0x457210 && in.count > 2) found_past_eight(in, n, in.args[2], emit, user);
    if (in.routine == 0x457410 && in.count > 1) found_past_eight(in, n, in.args[1], emit, user);
    if (in.routine == 0x457790 && in.count > 4) found_past_eight(in, n, in.args[4], emit, user);
    if (in.routine == 0x4578D0 && in.count > 3) found_past_eight(in, n, in.args[3], emit, user);
    switch (in.routine) {
    case 0x459F60:
        // The lost notice shown, and the goodbye's mark on the player.
        emit(user, 0x7EE070, 408);
        players_of_entries_past_eight(in, [&](std::uint32_t p) {
            if (p != 0) emit(user, p + 8, 4);
        });
        break;
    case 0x457790: emit(user, table + 876, 1); break;  // the goal reported
    case 0x457600:
        if (in.count > 1) emit(user, in.args[1], 68);  // the payload
        break;
    case 0x4F5F00:
        players_of_entries_past_eight(in, [&](std::uint32_t p) { player_packet(p, emit, user); });
        break;
    default: break;
    }
}
// The goodbyes and flushed packets to those players.
inline void past_eight_sent(const TwinRulingInput& in, void (*emit)(void*, std::uint32_t, std::uint16_t), void* user) {
    players_of_entries_past_eight(in, [&](std::uint32_t p) { player_destination(in, p, emit, user); });
}
// The drop's walk past the eighth entry as far as the count word takes it:
// the bytes after the table are the module's data image, mapped for nearly
// two megabytes on, so a far count is walked far past the entries named
// above. `each` sees every entry past the eighth whose joined byte is 1
// before the call, while the words the walk reads of it (its player, id and
// joined words, its heard clock) are mapped, until it answers false.
inline bool walked_word(const platform::PcRaceMemory& m, std::uint32_t at) {
    if (m.find(at, 4) != nullptr) return true;
    for (std::uint32_t k = 0; k < 4; ++k)
        if (m.find(at + k, 1) == nullptr) return false;
    return true;
}
template <class F>
void joined_past_eight(const TwinRulingInput& in, F&& each) {
    const platform::PcRaceMemory* m = in.memory;
    if (m == nullptr || m->find(in.self, 4) == nullptr) return;
    const std::uint32_t count = m->u32(in.self);
    for (std::uint32_t i = 8; i < count; ++i) {
        const std::uint64_t e = std::uint64_t{in.self} + 4 + 108ull * i;
        if (e + 88 > 0x100000000ull) return;
        const std::uint32_t at = static_cast<std::uint32_t>(e);
        if (!walked_word(*m, at) || !walked_word(*m, at + 4) || !walked_word(*m, at + 8) || !walked_word(*m, at + 84))
            return;
        if (m->u8(at + 8) == 1 && !each(at)) return;
    }
}
inline bool drop_joined_past_eight(const TwinRulingInput& in) {
    bool any = false;
    joined_past_eight(in, [&](std::uint32_t) {
        any = true;
        return false;
    });
    return any;
}
// Each such entry's joined byte and its player's state (the goodbye's mark),
// the notices, and the text ring each notice's text is copied into.
inline void drop_walk_bytes(const TwinRulingInput& in, void (*emit)(void*, std::uint32_t, std::uint32_t), void* user) {
    joined_past_eight(in, [&](std::uint32_t e) {
        emit(user, e + 8, 1);
        if (const std::uint32_t p = in.memory->u32(e); p != 0) emit(user, p + 8, 4);
        return true;
    });
    emit(user, kTicker, kTickerSize);
    emit(user, 0xEF80000, 16384);
}
// The goodbyes to those entries' players.
inline void drop_walk_sent(const TwinRulingInput& in, void (*emit)(void*, std::uint32_t, std::uint16_t), void* user) {
    joined_past_eight(in, [&](std::uint32_t e) {
        player_destination(in, in.memory->u32(e), emit, user);
        return true;
    });
}
// The session's players past the tenth, at most 64 and while mapped.
template <class F>
void players_past_ten(const TwinRulingInput& in, F&& each) {
    const platform::PcRaceMemory* m = in.memory;
    std::int32_t n = 0;
    if (!session_count(in, n) || n <= 10) return;
    const std::uint32_t session = m->u32(0x7D68AC);
    for (std::uint32_t j = 10; j < static_cast<std::uint32_t>(n) && j < kEntriesNamed; ++j) {
        if (m->find(session + 24 + 4 * j, 4) == nullptr) return;
        each(m->u32(session + 24 + 4 * j));
    }
}
// The entries a build from the race player slots writes: the one entry
// (0x456560's object), or the table's first six (its object, or the race
// table for the reset), with the table's count.
inline void built_entries(const TwinRulingInput& in, void (*emit)(void*, std::uint32_t, std::uint32_t), void* user) {
    if (in.routine == 0x456560) {
        emit(user, in.self, 108);
        return;
    }
    const std::uint32_t table = in.routine == 0x4566C0 ? in.self : 0x7DE418u;
    emit(user, table, 4 + 108 * 6);
}
inline void past_ten_bytes(const TwinRulingInput& in, void (*emit)(void*, std::uint32_t, std::uint32_t), void* user) {
    if (in.routine != 0x4F5F00) {
        built_entries(in, emit, user);
        return;
    }
    players_past_ten(in, [&](std::uint32_t p) { player_packet(p, emit, user); });
}
inline void past_ten_sent(const TwinRulingInput& in, void (*emit)(void*, std::uint32_t, std::uint16_t), void* user) {
    if (in.routine == 0x4F5F00) players_past_ten(in, [&](std::uint32_t p) { player_destination(in, p, emit, user); });
}
// The player words of the entries built over a session of no players.
inline void built_player_words(const TwinRulingInput& in, void (*emit)(void*, std::uint32_t, std::uint32_t),
                               void* user) {
    if (in.routine == 0x456560) {
        emit(user, in.self, 4);
        return;
    }
    const std::uint32_t table = in.routine == 0x4566C0 ? in.self : 0x7DE418u;
    for (std::uint32_t i = 0; i < 6; ++i) emit(user, table + 4 + 108 * i, 4);
}
// What the parse of a receive record moved on from its first byte reads
// into: the record's words and the sender's player record.
inline void moved_record_bytes(const TwinRulingInput& in, void (*emit)(void*, std::uint32_t, std::uint32_t),
                               void* user) {
    if (in.count > 0) emit(user, in.args[0], 16);
    // The datagram's type bytes each walk rewrites: its region ends at a
    // 16-bit head plus 2, and never past the bytes held.
    if (in.count > 0 && in.memory != nullptr && in.memory->find(in.args[0], 8) != nullptr) {
        const std::uint32_t held = in.memory->u32(in.args[0] + 4);
        emit(user, in.memory->u32(in.args[0]), held < 0x10002u ? held : 0x10002u);
    }
    if (in.count > 1 && in.args[1] != 0) emit(user, in.args[1], 0x86C);
    // A socket one walk opens and the other does not: the three socket
    // words; and the id counter, which a join one walk takes spends.
    emit(user, 0x65B51C, 12);
    emit(user, 0x7D68B8, 4);
    // From a stranger a join one walk takes adds a player: the session's
    // count and list, the records not in the session (the free one it
    // takes) and, on the LAN session object, its seat counts.
    if (in.count < 2 || in.args[1] != 0 || in.memory == nullptr) return;
    const platform::PcRaceMemory& m = *in.memory;
    if (m.find(0x7D68AC, 4) == nullptr) return;
    const std::uint32_t session = m.u32(0x7D68AC);
    if (session == 0 || m.find(session + 20, 44) == nullptr) return;
    emit(user, session + 20, 44);
    const std::int32_t listed = static_cast<std::int32_t>(m.u32(session + 20));
    const std::uint32_t count = listed <= 0 ? 0 : listed > 10 ? 10 : static_cast<std::uint32_t>(listed);
    for (std::uint32_t k = 0; k < 10; ++k) {
        const std::uint32_t player = 0x7D6958 + 2160 * k;
        bool in_session = false;
        for (std::uint32_t i = 0; i < count && !in_session; ++i) in_session = m.u32(session + 24 + 4 * i) == player;
        if (!in_session) emit(user, player, 2160);
    }
    if (session == 0x98A650) emit(user, 0x77FF90 + 8, 8);
}
// What the two walks may send to: the datagram's sender (the receive
// record's address at +16, its port at +20) and the sending player.
inline void moved_record_sent(const TwinRulingInput& in, void (*emit)(void*, std::uint32_t, std::uint16_t),
                              void* user) {
    if (in.count > 0 && in.memory != nullptr && in.memory->find(in.args[0] + 16, 6) != nullptr) {
        const std::uint16_t port = in.memory->u16(in.args[0] + 20);
        emit(user, in.memory->u32(in.args[0] + 16), static_cast<std::uint16_t>((port >> 8) | (port << 8)));
    }
    if (in.count > 1) player_destination(in, in.args[1], emit, user);
}
inline void sent_to_the_second_word(const TwinRulingInput& in, void (*emit)(void*, std::uint32_t, std::uint16_t),
                                    void* user) {
    if (in.count > 1) player_destination(in, in.args[1], emit, user);
}
// The race frame (0x45A0C0) runs the drop of the lost players over the
// race entry table in the two racing states: a state of the drop's that no
// caller makes is the frame's as well, and lets differ what the drop's
// ruling names.
inline bool frame_drops(const TwinRulingInput& in) {
    if (in.memory == nullptr || in.memory->find(0x78026C, 4) == nullptr) return false;
    const std::uint32_t mode = in.memory->u32(0x78026C);
    return mode == 16 || mode == 18;
}
inline TwinRulingInput drop_of_the_frame(const TwinRulingInput& in) {
    TwinRulingInput d = in;
    d.routine = 0x459F60;
    d.self = 0x7DE418;
    d.args = nullptr;
    d.count = 0;
    return d;
}
template <bool (*Applies)(const TwinRulingInput&)>
bool in_the_frame(const TwinRulingInput& in) {
    return frame_drops(in) && Applies(drop_of_the_frame(in));
}
template <void (*Bytes)(const TwinRulingInput&, void (*)(void*, std::uint32_t, std::uint32_t), void*)>
void bytes_in_the_frame(const TwinRulingInput& in, void (*emit)(void*, std::uint32_t, std::uint32_t), void* user) {
    Bytes(drop_of_the_frame(in), emit, user);
}
template <void (*Sent)(const TwinRulingInput&, void (*)(void*, std::uint32_t, std::uint16_t), void*)>
void sent_in_the_frame(const TwinRulingInput& in, void (*emit)(void*, std::uint32_t, std::uint16_t), void* user) {
    Sent(drop_of_the_frame(in), emit, user);
}
}  // namespace lan_twin_rulings_detail

inline constexpr LanTwinRuling kLanTwinRulings[] = {
    // The listener chain's append and the packet field readers answer where
    // the chain or the cursor ends; their callers never read it, and the
    // native rows give 0.
    {0x453C10, kTwinRuledAnswer, lan_twin_rulings_detail::always, lan_twin_rulings_detail::kAnswersZero},
    {0x491800, kTwinRuledAnswer, lan_twin_rulings_detail::always, lan_twin_rulings_detail::kAnswersZero},
    {0x491860, kTwinRuledAnswer, lan_twin_rulings_detail::always, lan_twin_rulings_detail::kAnswersZero},
    // The network update never reads the receive loop's answer (the last
    // receive's, its low byte 0); the native row gives 0.
    {0x490690, kTwinRuledAnswer, lan_twin_rulings_detail::always, lan_twin_rulings_detail::kAnswersZero},
    // The race frame never reads what the drop of the lost players leaves in
    // EAX (the table's count); the native row gives 0.
    {0x459F60, kTwinRuledAnswer, lan_twin_rulings_detail::always, lan_twin_rulings_detail::kAnswersZero},
    // Only the native row checks the stage position against the fifteen the
    // table holds; the translation trusts its callers, as the game does, and
    // loops on whatever word lies past the table: the rigs run neither.
    // Only the native race count checks its selector against the forty race
    // keys; the translation trusts its callers, which pass an index of
    // those keys, and reads the key past the table as the game does.
    {0x495930, kTwinRuledAnswer | kTwinRuledRefusal, lan_twin_rulings_detail::past_race_keys,
     "the native race count answers 0 for a selector past the forty race keys, the translation reads on past the "
     "table as the game does"},
    {0x4E9FD0, kTwinRuledAnswer | kTwinRuledRefusal | kTwinRuledUnrun, lan_twin_rulings_detail::past_stage_table,
     "the native row refuses a stage position past the table, the translation reads on as the game does"},
    // The names' marks (0x490810) past every name slot read the current
    // session's players: the native row takes no session as none to walk,
    // the translation reads the session's count at address 20 and faults,
    // as the game would; its one caller runs it with a session only.
    // The LAN leave and menu action through a class table slot that names a
    // stand-in reading more stack words than the call hands it.
    {0x434E00, kTwinRuledAnswer | kTwinRuledCalls | kTwinRuledRefusal,
     lan_twin_rulings_detail::leave_slot_reads_past_its_call,
     "the session's slot names a routine that reads more words than the leave hands it: the native row reads 0, "
     "the translation the caller's frame"},
    {0x454180, kTwinRuledAnswer | kTwinRuledCalls | kTwinRuledRefusal,
     lan_twin_rulings_detail::menu_slot_reads_past_its_call,
     "a slot names a routine that reads more words than the menu action hands it: the native row reads 0, the "
     "translation the caller's frame"},
    {0x490810, kTwinRuledRefusal, lan_twin_rulings_detail::no_current_session,
     "the native row walks no players without a session, the translation reads the session word as the game does"},
    {0x456870, kTwinRuledAnswer | kTwinRuledRefusal, lan_twin_rulings_detail::entry_count_past_eight,
     "the native row walks eight entries at most, the translation the table's count as the game does"},
    {0x459F60, kTwinRuledAnswer | kTwinRuledBytes | kTwinRuledCalls | kTwinRuledRefusal | kTwinRuledSent,
     lan_twin_rulings_detail::entry_count_past_eight,
     "the native row walks eight entries at most, the translation the table's count as the game does", 0, 0,
     lan_twin_rulings_detail::past_eight_bytes, lan_twin_rulings_detail::past_eight_sent},
    // The same walk where it finds an entry joined past the eighth: it drops
    // it, wherever the count word lets the walk reach (the service's ready
    // byte lies at an entry's joined byte 3,129 entries in), and posts its
    // notice, the text copied into the module's text ring.
    {0x459F60, kTwinRuledAnswer | kTwinRuledBytes | kTwinRuledCalls | kTwinRuledRefusal | kTwinRuledSent,
     lan_twin_rulings_detail::drop_joined_past_eight,
     "the native row drops the lost players of eight entries at most, the translation of the table's count as the "
     "game does",
     0, 0, lan_twin_rulings_detail::drop_walk_bytes, lan_twin_rulings_detail::drop_walk_sent},
    // The drop of the lost players, the append's one caller, never reads
    // what the append leaves in EAX (the ticker's count); the native row
    // gives 0.
    {0x459AA0, kTwinRuledAnswer, lan_twin_rulings_detail::always, lan_twin_rulings_detail::kAnswersZero},
    {0x459AA0, kTwinRuledAnswer | kTwinRuledBytes | kTwinRuledCalls | kTwinRuledRefusal,
     lan_twin_rulings_detail::ticker_out_of_range,
     "the native row masks the ticker's indices and drops the oldest at any count past 15, the translation reads "
     "the words as they stand as the game does",
     0, 0, lan_twin_rulings_detail::ticker_bytes},
    {0x459F60, kTwinRuledAnswer | kTwinRuledBytes | kTwinRuledCalls | kTwinRuledRefusal,
     lan_twin_rulings_detail::ticker_out_of_range,
     "the native row masks the ticker's indices and drops the oldest at any count past 15, the translation reads "
     "the words as they stand as the game does",
     0, 0, lan_twin_rulings_detail::ticker_bytes},
    {0x459F60, kTwinKeptTranslationFaults, lan_twin_rulings_detail::entry_names_unmapped_player,
     "the native row reads the joined byte before the entry's player, the translation the player first as the game does"},
    // The same states of the drop where the race frame runs it.
    {0x45A0C0, kTwinRuledBytes | kTwinRuledCalls | kTwinRuledRefusal,
     lan_twin_rulings_detail::in_the_frame<lan_twin_rulings_detail::ticker_out_of_range>,
     "the frame's drop: the native row masks the ticker's indices and drops the oldest at any count past 15, the "
     "translation reads the words as they stand as the game does",
     0, 0, lan_twin_rulings_detail::bytes_in_the_frame<lan_twin_rulings_detail::ticker_bytes>},
    {0x45A0C0, kTwinRuledBytes | kTwinRuledCalls | kTwinRuledRefusal | kTwinRuledSent,
     lan_twin_rulings_detail::in_the_frame<lan_twin_rulings_detail::entry_count_past_eight>,
     "the frame's drop: the native row walks eight entries at most, the translation the table's count as the game "
     "does",
     0, 0, lan_twin_rulings_detail::bytes_in_the_frame<lan_twin_rulings_detail::past_eight_bytes>,
     lan_twin_rulings_detail::sent_in_the_frame<lan_twin_rulings_detail::past_eight_sent>},
    {0x45A0C0, kTwinRuledBytes | kTwinRuledCalls | kTwinRuledRefusal | kTwinRuledSent,
     lan_twin_rulings_detail::in_the_frame<lan_twin_rulings_detail::drop_joined_past_eight>,
     "the frame's drop: the native row drops the lost players of eight entries at most, the translation of the "
     "table's count as the game does",
     0, 0, lan_twin_rulings_detail::bytes_in_the_frame<lan_twin_rulings_detail::drop_walk_bytes>,
     lan_twin_rulings_detail::sent_in_the_frame<lan_twin_rulings_detail::drop_walk_sent>},
    {0x45A0C0, kTwinKeptTranslationFaults,
     lan_twin_rulings_detail::in_the_frame<lan_twin_rulings_detail::entry_names_unmapped_player>,
     "the frame's drop: the native row reads the joined byte before the entry's player, the translation the player "
     "first as the game does"},
    // The rank's callers hand it the car's byte zero-extended: only a wider
    // word tells the rows apart (the native row takes its low byte, the
    // translation indexes the rank table by the whole word as the game does).
    {0x45A2B0, kTwinRuledAnswer | kTwinRuledRefusal, lan_twin_rulings_detail::wide_car_byte,
     "the native row ranks the word's low byte, the translation the whole word"},
    {0x45A2B0, kTwinRuledRefusal, lan_twin_rulings_detail::rank_reads_past_the_race_windows,
     "an entry or its player word outside the windows the race's traffic runtime is lent: the native row's runtime "
     "latches there, the translation reads the module's own bytes"},
    {0x456AE0, kTwinRuledAnswer | kTwinRuledRefusal, lan_twin_rulings_detail::entry_index_past_eight,
     "past the table's eight entries the translation reads the entry's clock word first, as the game does, the "
     "native row its player word"},
    // The connected counts of the bulk set's bodies, as the drop above.
    {0x456B40, kTwinRuledAnswer | kTwinRuledRefusal, lan_twin_rulings_detail::entry_count_past_eight,
     lan_twin_rulings_detail::kEightEntries},
    {0x456C30, kTwinRuledAnswer | kTwinRuledRefusal, lan_twin_rulings_detail::entry_count_past_eight,
     lan_twin_rulings_detail::kEightEntries},
    // The bulk set's readers of the race entry table by player id walk the
    // table's count, as the game does; the native rows eight entries at most.
    {0x457210, kTwinRuledAnswer | kTwinRuledBytes | kTwinRuledCalls | kTwinRuledRefusal,
     lan_twin_rulings_detail::race_table_count_past_eight, lan_twin_rulings_detail::kEightEntries, 0, 0,
     lan_twin_rulings_detail::past_eight_bytes},
    {0x457410, kTwinRuledAnswer | kTwinRuledBytes | kTwinRuledCalls | kTwinRuledRefusal,
     lan_twin_rulings_detail::race_table_count_past_eight, lan_twin_rulings_detail::kEightEntries, 0, 0,
     lan_twin_rulings_detail::past_eight_bytes},
    {0x4575B0, kTwinRuledAnswer | kTwinRuledBytes | kTwinRuledCalls | kTwinRuledRefusal,
     lan_twin_rulings_detail::race_table_count_past_eight, lan_twin_rulings_detail::kEightEntries, 0, 0,
     lan_twin_rulings_detail::past_eight_bytes},
    {0x457600, kTwinRuledAnswer | kTwinRuledBytes | kTwinRuledCalls | kTwinRuledRefusal,
     lan_twin_rulings_detail::race_table_count_past_eight, lan_twin_rulings_detail::kEightEntries, 0, 0,
     lan_twin_rulings_detail::past_eight_bytes},
    {0x457790, kTwinRuledAnswer | kTwinRuledBytes | kTwinRuledCalls | kTwinRuledRefusal,
     lan_twin_rulings_detail::race_table_count_past_eight, lan_twin_rulings_detail::kEightEntries, 0, 0,
     lan_twin_rulings_detail::past_eight_bytes},
    {0x4578D0, kTwinRuledAnswer | kTwinRuledBytes | kTwinRuledCalls | kTwinRuledRefusal,
     lan_twin_rulings_detail::race_table_count_past_eight, lan_twin_rulings_detail::kEightEntries, 0, 0,
     lan_twin_rulings_detail::past_eight_bytes},
    {0x4F5F00, kTwinRuledAnswer | kTwinRuledBytes | kTwinRuledCalls | kTwinRuledRefusal | kTwinRuledSent,
     lan_twin_rulings_detail::race_table_count_past_eight, lan_twin_rulings_detail::kEightEntries, 0, 0,
     lan_twin_rulings_detail::past_eight_bytes, lan_twin_rulings_detail::past_eight_sent},
    // The bulk set's entry builder and table rebuild read the session as the
    // game does.
    {0x456560, kTwinRuledBytes | kTwinRuledRefusal, lan_twin_rulings_detail::session_without_players,
     lan_twin_rulings_detail::kNoPlayers, 0, 0, lan_twin_rulings_detail::built_player_words},
    {0x4566C0, kTwinRuledBytes | kTwinRuledRefusal, lan_twin_rulings_detail::session_without_players,
     lan_twin_rulings_detail::kNoPlayers, 0, 0, lan_twin_rulings_detail::built_player_words},
    {0x456CB0, kTwinRuledBytes | kTwinRuledRefusal, lan_twin_rulings_detail::session_without_players,
     lan_twin_rulings_detail::kNoPlayers, 0, 0, lan_twin_rulings_detail::built_player_words},
    {0x456560, kTwinRuledAnswer | kTwinRuledBytes | kTwinRuledCalls | kTwinRuledRefusal,
     lan_twin_rulings_detail::session_past_ten, lan_twin_rulings_detail::kTenPlayers, 0, 0,
     lan_twin_rulings_detail::past_ten_bytes},
    {0x4566C0, kTwinRuledAnswer | kTwinRuledBytes | kTwinRuledCalls | kTwinRuledRefusal,
     lan_twin_rulings_detail::session_past_ten, lan_twin_rulings_detail::kTenPlayers, 0, 0,
     lan_twin_rulings_detail::past_ten_bytes},
    {0x456CB0, kTwinRuledAnswer | kTwinRuledBytes | kTwinRuledCalls | kTwinRuledRefusal,
     lan_twin_rulings_detail::session_past_ten, lan_twin_rulings_detail::kTenPlayers, 0, 0,
     lan_twin_rulings_detail::past_ten_bytes},
    {0x4F5F00, kTwinRuledAnswer | kTwinRuledBytes | kTwinRuledCalls | kTwinRuledRefusal | kTwinRuledSent,
     lan_twin_rulings_detail::session_past_ten, lan_twin_rulings_detail::kTenPlayers, 0, 0,
     lan_twin_rulings_detail::past_ten_bytes, lan_twin_rulings_detail::past_ten_sent},
    {0x457210, kTwinRuledBytes | kTwinRuledRefusal, lan_twin_rulings_detail::history_slot_off_its_steps,
     "a history slot off its steps, which no race holds: the native row keeps the records in the sender's ring, "
     "the translation writes them from the slot onward as the game does",
     0, 0, lan_twin_rulings_detail::history_slot_bytes},
    // An error code without a text is a fault of the code's setter: the
    // native row refuses it, which its runner counts; the bulk set's body
    // opens nothing and answers 0, as the game does.
    {0x48FC70, kTwinRuledAnswer | kTwinRuledRefusal, lan_twin_rulings_detail::error_code_without_text,
     "the native row refuses an error code without a text, the translation answers 0 and opens nothing"},
    // The mission grade's two forms take the stages from two places: the
    // host's progress tables, the game's stage-record words.
    {0x4E8230, kTwinRuledAnswer | kTwinRuledRefusal, lan_twin_rulings_detail::mission_records_read,
     "the native row grades the three missions of the host's progress tables, the translation the stage records "
     "the game's table names, past the three too"},
    // The line-up table's received byte: the native row's description
    // stores the low byte of the entry count there, the translation's 1.
    // Nothing reads it but the start's own resets, which clear it.
    {0x5156A0, kTwinRuledBytes, lan_twin_rulings_detail::always,
     "the native row marks the line-up received with its entry count's low byte, the translation with 1", 0x850B2C,
     1},
    // The tagged value's word past its bytes read.
    {0x491C50, kTwinRuledBytes, lan_twin_rulings_detail::always,
     "the native row keeps the value word's bytes past those read, the translation clears them", 0, 0,
     lan_twin_rulings_detail::value_bytes_past_those_read},
    // The same byte where the guest's dispatch and the version gate hand
    // that message on.
    {0x515C30, kTwinRuledBytes, lan_twin_rulings_detail::line_up_table_message,
     "the native row marks the line-up received with its entry count's low byte, the translation with 1", 0x850B2C,
     1},
    {0x5157B0, kTwinRuledBytes, lan_twin_rulings_detail::line_up_table_message,
     "the native row marks the line-up received with its entry count's low byte, the translation with 1", 0x850B2C,
     1},
    {0x459210, kTwinRuledBytes | kTwinRuledRefusal, lan_twin_rulings_detail::session_count_negative,
     "a session of a negative count, which the game never holds: the native row copies no start word, the "
     "translation reads the count unsigned and copies six (and faults where the start table's word names no "
     "six records)",
     0x7EE010, 24},
    // A null category name: the game's hash reads the byte at 0 and faults,
    // which the translation keeps (the game's own behaviour on guest
    // memory); the native row hashes no byte. Its callers name a category.
    {0x4F1260, kTwinKeptTranslationFaults, lan_twin_rulings_detail::first_word_null,
     "the translation faults on a null name as the game's hash does, the native row answers 0"},
    // Past the record the native row reads each field it writes and stops
    // at the first unmapped one; the translation's writer stops reading
    // fields once it is full.
    {0x4F4790, kTwinRuledRefusal, lan_twin_rulings_detail::seats_past_four,
     "past four seats the native row refuses at the first unmapped field, the translation's full writer reads no "
     "more"},
    // The packet parser hands a result or finish record over only with its
    // sender's record: the game reads the null sender's id and faults, as
    // the translation does; the native row takes nothing.
    {0x4F5970, kTwinKeptTranslationFaults, lan_twin_rulings_detail::second_word_null,
     "the translation faults on a null sender as the game does, the native row takes nothing"},
    {0x4F59F0, kTwinKeptTranslationFaults, lan_twin_rulings_detail::second_word_null,
     "the translation faults on a null sender as the game does, the native row takes nothing"},
    // The sync's value part behind a view no datagram makes: the native row
    // reads it while bytes are left, the translation while the position is
    // below the length as signed numbers, as the game compares them.
    {0x515350, kTwinRuledBytes | kTwinRuledRefusal, lan_twin_rulings_detail::view_past_the_sign_bit,
     "behind a view whose length or position has its top bit set the native row reads the sync value, the "
     "translation stores -1",
     0, 0, lan_twin_rulings_detail::sync_value_and_position},
    {0x515C30, kTwinRuledBytes | kTwinRuledRefusal, lan_twin_rulings_detail::sync_view_past_the_sign_bit,
     "behind a view whose length or position has its top bit set the native row reads the sync value, the "
     "translation stores -1",
     0, 0, lan_twin_rulings_detail::handed_on_sync_value_and_position},
    // The race state behind a view the parse never makes: the native row
    // refuses a view not at its record's start; the translation reads the
    // sum first, as the game does, and drops the record whose sum disagrees.
    {0x4F5910, kTwinRuledRefusal, lan_twin_rulings_detail::race_state_view_moved,
     "the native row refuses a race state view not at its record's start, the translation reads its sum first"},
    // The race state without a sender, which the parse never hands on: the
    // native row takes the record and unpacks it for no one; the
    // translation reads the sender's id through the null word and faults.
    {0x4F5910, kTwinRuledRefusal, lan_twin_rulings_detail::race_state_from_no_sender,
     "the native row takes a race state without a sender and unpacks it for no one, the translation reads the "
     "sender's id and faults"},
    // The parse behind a receive record the receive loop never makes: the
    // native row reads the head word at the datagram's start, the
    // translation from the read position, as the game does, and the walk
    // goes on from what each read.
    {0x490030, kTwinRuledAnswer | kTwinRuledBytes | kTwinRuledCalls | kTwinRuledRefusal | kTwinRuledSent,
     lan_twin_rulings_detail::receive_record_moved,
     "behind a receive record not at its first byte the native row reads the head at the datagram's start, the "
     "translation from the read position",
     0, 0, lan_twin_rulings_detail::moved_record_bytes, lan_twin_rulings_detail::moved_record_sent},
    // The player-state read behind a reader its own stores move: the native
    // row walks the seat count it checked, the translation the count word as
    // it stands before each seat and each clear.
    {0x4F4B80, kTwinRuledBytes | kTwinRuledRefusal, lan_twin_rulings_detail::reader_over_the_player,
     lan_twin_rulings_detail::kMovedStateReader, 0, 0, lan_twin_rulings_detail::seats_either_walk},
    {0x4F4B80, kTwinKeptTranslationFaults, lan_twin_rulings_detail::reader_position_on_the_count,
     lan_twin_rulings_detail::kStateReaderOnTheCount},
    // A category grade past the forty, which no caller asks for.
    {0x4E81D0, kTwinRuledAnswer | kTwinRuledRefusal, lan_twin_rulings_detail::category_past_the_tables,
     "a race category past the forty, which no caller passes: the native row answers 7, the translation counts the "
     "races of the selector entry past the table and grades from them"},
    // The start mode's network calls without a session, which the start
    // mode never makes.
    {0x4F5360, kTwinRuledRefusal, lan_twin_rulings_detail::start_call_without_a_session,
     lan_twin_rulings_detail::kStartCallWithoutASession},
    {0x4F53A0, kTwinRuledRefusal, lan_twin_rulings_detail::start_call_without_a_session,
     lan_twin_rulings_detail::kStartCallWithoutASession},
    {0x4F53B0, kTwinRuledRefusal, lan_twin_rulings_detail::start_call_without_a_session,
     lan_twin_rulings_detail::kStartCallWithoutASession},
    // The versus flag: its callers test the answer against 0.
    {0x4F53B0, kTwinRuledAnswer, lan_twin_rulings_detail::versus_byte_past_one,
     "the native row answers whether the versus flag byte is set, the translation the byte itself"},
    // The same read at its own address, where the start records' handlers
    // call it.
    {0x4F4950, kTwinRuledBytes | kTwinRuledRefusal, lan_twin_rulings_detail::reader_over_the_player,
     lan_twin_rulings_detail::kMovedStateReader, 0, 0, lan_twin_rulings_detail::seats_either_walk},
    {0x4F4950, kTwinKeptTranslationFaults, lan_twin_rulings_detail::reader_position_on_the_count,
     lan_twin_rulings_detail::kStateReaderOnTheCount},
};

// What the rulings let differ for this call (0: nothing). Bytes are not
// among them: a ruling of bytes lets differ only those lan_twin_ruled_bytes
// lists. kTwinRuledSent says that some datagrams may differ, those to the
// destinations lan_twin_ruled_sent lists.
inline unsigned lan_twin_ruled(const TwinRulingInput& input) {
    unsigned what = 0;
    for (const LanTwinRuling& r : kLanTwinRulings)
        if (r.routine == input.routine && r.applies(input)) what |= r.what & ~kTwinRuledBytes;
    return what;
}

// The byte ranges the rulings let differ for this call, cut to the bytes a
// twin can write: a ruling names its bytes through the words the call finds
// (a player's record, a slot), which may lead into read-only or unmapped
// memory, where neither twin writes (the game's write is refused there).
template <class Out>
void lan_twin_ruled_bytes(const TwinRulingInput& input, Out&& out) {
    TwinWritableCut<Out> cut{input.memory, out};
    for (const LanTwinRuling& r : kLanTwinRulings) {
        if (r.routine != input.routine || (r.what & kTwinRuledBytes) == 0 || !r.applies(input)) continue;
        if (r.bytes_length != 0) cut(r.bytes_at, r.bytes_length);
        if (r.bytes_of != nullptr)
            r.bytes_of(input, &TwinWritableCut<Out>::emit, static_cast<void*>(&cut));
    }
}

// The destinations of the datagrams the rulings let differ for this call.
template <class Out>
void lan_twin_ruled_sent(const TwinRulingInput& input, Out&& out) {
    using F = std::remove_reference_t<Out>;
    for (const LanTwinRuling& r : kLanTwinRulings) {
        if (r.routine != input.routine || (r.what & kTwinRuledSent) == 0 || r.sent_to == nullptr || !r.applies(input))
            continue;
        r.sent_to(
            input, [](void* user, std::uint32_t address, std::uint16_t port) { (*static_cast<F*>(user))(address, port); },
            static_cast<void*>(&out));
    }
}

// The reason of the first ruling of a routine, or null: a twin table's case
// of a ruled call names it.
inline const char* lan_twin_ruling_reason(std::uint32_t routine) {
    for (const LanTwinRuling& r : kLanTwinRulings)
        if (r.routine == routine) return r.reason;
    return nullptr;
}

}  // namespace velora::test_support

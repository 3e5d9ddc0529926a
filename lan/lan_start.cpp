// The start of a LAN race: the start table, the start packet the host
// publishes and every guest applies, the race records, the per-tick start
// step with the acknowledgement and the go, and the clock agreement by which
// a guest aligns its countdown with the host's.
// The start table and the race records hold six: whatever a peer or a full
// session announces beyond six is not stored.
#include <cstdint>

#include "frontend/frontend_text.h"
#include "lan/lan_race.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace lan {

using namespace race;

namespace {

// The most bytes a start packet takes: the head, the race number and limit,
// the settings, and six race records and six start records with their counts.
constexpr u32 kStartPacketMost = 5 + 8 + 40 + 1 + 2 * kLineUp + 1 + 27 * kLineUp;

// How long the host waits for the last start acknowledgement, in game
// ticks: a guest acknowledges on every tick once armed.
constexpr u32 kStartWaitTicks = 600;

u32 low_two_cleared(u32 id) { return id & 0xFFFC; }

// A signed 32-bit value from a sum that wrapped in 32 bits.
std::int32_t wrapped(u32 bits) { return static_cast<std::int32_t>(bits); }

}  // namespace

void N::race_start_init_4f52e0(u32 count) {
    const std::uint64_t bytes = std::uint64_t{count} * 32;
    if (bytes > 0xFFFFFFFFull) throw std::runtime_error("network: start table of more than 4 GiB");
    memory.put32(kStartTable, call(0x580C33, {static_cast<u32>(bytes)}));
    memory.put32(kStartWord0C, 0);
    memory.put8(kStarted, 0);
    memory.put8(kStarted2, 0);
    memory.put8(kTableIn, 0);
    memory.put32(kStartState, 0);
    memory.put32(kStartTicks, 1);
}

void N::start_reset_4f5320() {
    memory.put8(kStarted, 0);
    memory.put8(kStarted2, 0);
    memory.put8(kTableIn, 0);
    memory.put32(kStartState, 0);
}

u32 N::start_arm_4f5360() {
    const u32 state = memory.u32(kStartState);
    if (state == 0) {
        memory.put8(kStarted, 0);
        memory.put32(kStartState, 2);
    }
    return state;
}

void N::race_start_4f5680() {
    u32 state = memory.u32(kStartState);
    if (state <= 1) return;
    const u32 session = memory.u32(kSessionWord);
    const u32 host = session != 0 ? memory.u32(session + 92) : 0;
    if (session == 0 || host == 0) {
        memory.put32(kStartState, 1);
        memory.put8(kTableIn, 0);
        memory.put8(kGo, 0);
        return;
    }
    // The host's countdown in ticks (a guest's in 1/2048 of a tick passes here
    // once, on entering state 9).
    auto host_countdown = [&] {
        const u32 left = memory.u32(kCountdown) - call(0x43FA00, {});
        memory.put32(kCountdown, left);
        if (wrapped(left) > 0) return;
        const u32 first = 1u - left;
        memory.put32(kStartTicks, first);
        call(0x455D30, {first});
        memory.put32(kStartState, 0);
        memory.put8(kStarted, 1);
    };
    switch (state) {
    case 2:
        if (memory.u32(host + 8) == 7) {
            memory.put32(kCountdown, 0x3C000);
            memory.put32(kStartState, 11);
            break;
        }
        memory.put8(kTableIn, 0);
        if (memory.u8(session + 7) != 0) {
            memory.put32(kStartState, 10);
            this->state.start_wait = 0;
            memory.put32(kCountdown, 120);
            const u32 n = players_of(memory, session);
            for (u32 i = 0; i < n; ++i) memory.put8(player_at(memory, session, i) + 576, 0);
            if (n > 0) memory.put8(player_at(memory, session, 0) + 576, 1);
        } else {
            memory.put8(kGo, 0);
            memory.put32(kCountdown, 0x3C000);
            memory.put32(kStartState, 11);
        }
        break;
    case 10: {
        const u32 table = memory.u32(kStartTable);
        const u32 count = memory.u32(kStartCount);
        // A guest that never acknowledges must not hold the start: past the
        // limit it is sent away as the host sends away any guest, and the
        // race starts without it.
        this->state.start_wait += call(0x43FA00, {});
        const bool late = this->state.start_wait > kStartWaitTicks;
        for (u32 i = 0; i < count && i < kLineUp; ++i) {
            const u32 p = player_by_id_453e70(session, memory.u32(table + 32 * i));
            if (p == 0 || memory.u8(p + 576) != 0 || memory.u32(p + 8) == 7) continue;
            if (!late) return;
            goodbye_4f4cd0(p, 2);
        }
        call(0x516440, {});
        memory.put32(kStartState, 7);
        break;
    }
    case 11:
        start_answer_516550();
        if (memory.u32(host + 8) == 7 || memory.u8(kGo) != 0) {
            memory.put32(kStartState, 9);
            host_countdown();
        }
        break;
    case 9: {
        memory.put32(kGuestCounter, memory.u32(kGuestCounter) - 1);
        if (memory.u32(kStartTicks) % 6 == 0) start_ask_4f55d0();
        const u32 left = memory.u32(kCountdown) - 2048u * call(0x43FA00, {});
        memory.put32(kCountdown, left);
        if (wrapped(left) > 1023) break;
        memory.put8(kStarted, 1);
        memory.put32(kStartState, 0);
        const u32 first = 1u - static_cast<u32>(wrapped(left) / 2048);
        memory.put32(kStartTicks, first);
        call(0x455D30, {first});
        break;
    }
    case 7: host_countdown(); break;
    default: break;
    }
}

void N::start_ask_4f55d0() {
    const u32 session = memory.u32(kSessionWord);
    if (session == 0 || memory.u32(session + 92) == 0) return;
    Frame scratch(*this, 24 + 256);
    const u32 w = scratch.address();
    new_writer(w, w + 24, 256);
    write_byte(w, 24);
    write_byte(w, 2);
    put_value(w, memory.u32(kRaceNumber), 4);
    put_value(w, memory.u32(kStartTicks), 4);
    queue_4f4ed0(memory.u32(session + 92), w);
}

void N::start_answer_516550() {
    const u32 session = memory.u32(kSessionWord);
    if (session == 0 || memory.u32(session + 92) == 0 || memory.u32(session + 88) == 0) return;
    Frame scratch(*this, 24 + 1304);
    const u32 w = scratch.address();
    new_writer(w, w + 24, 1304);
    write_byte(w, 22);
    write_byte(w, memory.u32(kRaceNumber));
    write_byte(w, memory.u16(memory.u32(session + 88) + 72));
    queue_4f4ed0(memory.u32(session + 92), w);
}

void N::start_sync_4f53d0(u32 data, u32 length, u32 sender) {
    if (length < 8) refuse("start sync shorter than its words");
    const u32 session = memory.u32(kSessionWord);
    if (session == 0) return;
    const u32 state = memory.u32(kStartState);
    const u32 race = memory.u32(kRaceNumber);
    if (memory.u8(session + 7) != 0) {
        if (state != 7 || memory.u32(data) != race || sender == 0) return;
        Frame scratch(*this, 24 + 256);
        const u32 w = scratch.address();
        new_writer(w, w + 24, 256);
        write_byte(w, 24);
        write_byte(w, 2);
        put(w, data, 8);
        put_value(w, memory.u32(kCountdown) & 0xFFFF, 2);
        queue_4f4ed0(sender, w);
        return;
    }
    // A guest's record carries the host's countdown too: one without it is
    // refused whoever sent it and in any state, as the translated record
    // handler refuses it.
    if (length < 10) refuse("start sync answer without the host's countdown");
    if (sender != memory.u32(session + 92) || state != 9 || memory.u32(data) != race) return;
    const u32 k = memory.u32(data + 4);
    if (k <= memory.u32(kAsked)) return;
    memory.put32(kAsked, k);
    // Every sum wraps in 32 bits, as the game's registers do.
    const u32 s = (memory.u32(kStartTicks) - k) * 1024u;
    const u32 h = u32{memory.u16(data + 8)} * 2048u;
    if (memory.i32(kLatency) == -1) {
        memory.put32(kLatency, s);
        memory.put32(kCountdown, h - s);
        return;
    }
    const std::int32_t e = wrapped(memory.u32(kLatency) + s) / 2;
    memory.put32(kLatency, static_cast<u32>(e));
    const std::int32_t next = wrapped(memory.u32(kCountdown) + h - static_cast<u32>(e)) / 2;
    memory.put32(kCountdown, static_cast<u32>(next));
}

u32 N::reset_in_515700(u32 reader, u32 sender) {
    Reader r(memory, reader);
    r.need(2, "start acknowledgement shorter than two bytes");
    r.take(1);
    const u32 id = r.take(1);
    if (memory.u32(kStartState) != 10) return 0;
    const u32 session = memory.u32(kSessionWord);
    if (session == 0) return 0;
    // A known sender acknowledges for itself alone: its 16-bit id is what
    // the datagram proved, and the record's byte must be that id's.
    if (sender != 0) {
        if ((memory.u16(sender + 72) & 0xFF) == id) memory.put8(sender + 576, 1);
        return 1;
    }
    for (u32 i = 0; i < players_of(memory, session); ++i) {
        const u32 p = player_at(memory, session, i);
        // The wire carries the id's low byte; the match is on low bytes.
        if ((memory.u16(p + 72) & 0xFF) == id) {
            memory.put8(p + 576, 1);
            break;
        }
    }
    return 1;
}

u32 N::lobby_in_515660(u32 reader) {
    const std::uint64_t length = memory.u32(reader + 4);
    const std::uint64_t capacity = memory.u32(kPacketSlot + 8);
    if (length > kStartPacketMost || (capacity != 0 && length > capacity))
        refuse("start packet longer than six records take");
    const u32 slot = memory.u32(kPacketSlot);
    if (slot == 0) refuse("start packet without a buffer");
    // The length and the read position are stored before the copy, and the
    // copy goes a word at a time, as the game's: a copy refused part-way
    // leaves what the game's leaves.
    memory.put32(kPacketSlot + 4, static_cast<u32>(length));
    memory.put32(kPacketSlot + 12, 0);
    // The record is copied from its view, not read through it: the view's
    // read position stays where the gate left it.
    const u32 from = memory.u32(reader);
    u32 n = 0;
    for (; n + 4 <= length; n += 4) memory.put32(slot + n, memory.u32(from + n));
    for (; n < length; ++n) memory.put8(slot + n, memory.u8(from + n));
    return 1;
}

u32 N::starts_in_5156a0(u32 reader) {
    Reader r(memory, reader);
    r.need(1, "start table without its first byte");
    const u32 first = r.take(1);
    // Every byte the table's six entries have room for is copied, a ragged
    // tail's too; only whole entries are counted. Without a table nothing
    // is copied and nothing counted.
    const std::uint64_t rest = r.left();
    const u32 copied = static_cast<u32>(rest < 32 * kLineUp ? rest : 32 * kLineUp);
    const u32 table = memory.u32(kStartTable);
    if (table != 0) r.copy(table, copied);
    const u32 kept = table != 0 ? copied / 32 : 0;
    if (memory.u32(reader + 4) > r.position()) r.seek(memory.u32(reader + 4));
    memory.put32(kStartCount, kept);
    memory.put32(kStartCountCopy, kept);
    memory.put8(kTableIn, static_cast<u8>(kept));
    memory.put32(kTableRace, first);
    return 1;
}

u32 N::ready_in_515780(u32 reader) {
    Reader r(memory, reader);
    const u32 race = r.take(1);
    // The go carries the race number's low byte; the match is on low bytes.
    if (race == (memory.u32(kRaceNumber) & 0xFF)) memory.put8(kGo, 1);
    return 1;
}

u32 N::take_start_490290() {
    const u32 session = memory.u32(kSessionWord);
    if (session == 0) return 0;
    const u32 length = memory.u32(kPacketSlot + 4);
    if (length < 13) return 0;
    const u32 data = memory.u32(kPacketSlot);
    auto word = [&](u32 at) { return memory.u32(data + at); };
    memory.put32(kPacketSlot + 12, 5);
    const u32 number = word(5);
    const u32 limit = word(9);
    memory.put32(kPacketSlot + 12, 13);
    if (limit > memory.u32(session + 108)) return 0;
    if ((memory.u32(kLanFlags) & 1) != 0) return 1;
    // The counts the packet announces must fit the bytes it holds; a packet
    // that claims more is dropped unapplied.
    auto drop = [&] {
        memory.put32(kPacketSlot + 4, 0);
        return 0u;
    };
    std::uint64_t at = 13 + 40;
    if (at + 1 > length) return drop();
    const u32 records = memory.u8(data + static_cast<u32>(at));
    const std::uint64_t ids_at = at + 1;
    at = ids_at + 2ull * records;
    if (at + 1 > length) return drop();
    const u32 starts = memory.u8(data + static_cast<u32>(at));
    const std::uint64_t starts_at = at + 1;
    if (starts_at + 27ull * starts > length) return drop();

    for (u32 i = 0; i < 40; ++i) memory.put8(kSetup + i, memory.u8(data + 13 + i));
    if (session == kLanSession) call(0x434EB0, {}, kHostBlock);
    memory.put32(kRaceNumber, number);
    memory.put32(session + 96, 0);
    memory.put32(kTableRace, number);
    for (u32 i = 0; i < records && i < kLineUp; ++i) {
        const u32 id = memory.u16(data + static_cast<u32>(ids_at) + 2 * i);
        const u32 record = kRaceRecords + 20 * i;
        memory.put16(record, static_cast<std::uint16_t>(id));
        memory.put16(record + 2, static_cast<std::uint16_t>(id));
        memory.put32(session + 96, i + 1);
    }
    const u32 kept = starts > kLineUp ? kLineUp : starts;
    memory.put32(kStartCount, kept);
    const u32 table = memory.u32(kStartTable);
    for (u32 i = 0; i < kept; ++i) {
        const u32 from = data + static_cast<u32>(starts_at) + 27 * i;
        const u32 to = table + 32 * i;
        memory.put32(to + 4, memory.u8(from));
        memory.put32(to, memory.u32(from + 1));
        memory.put8(to + 24, memory.u8(from + 5));
        memory.put8(to + 25, memory.u8(from + 6));
        memory.put32(to + 28, memory.u32(from + 7));
        for (u32 b = 0; b < 16; ++b) memory.put8(to + 8 + b, memory.u8(from + 11 + b));
    }
    memory.put32(kPacketSlot + 12, static_cast<u32>(starts_at + 27ull * starts));
    memory.put32(kPacketSlot + 4, 0);
    return 0;
}

u32 N::in_race_4904e0() {
    const u32 session = memory.u32(kSessionWord);
    const u32 own = own_id();
    if (session != 0) {
        // The game's count is signed: a negative one holds no record.
        const std::int32_t n = static_cast<std::int32_t>(memory.u32(session + 96));
        for (u32 i = 0; static_cast<std::int32_t>(i) < n && i < kLineUp; ++i)
            if (low_two_cleared(memory.u16(kRaceRecords + 20 * i)) == own) return 1;
    }
    memory.put32(kRaceTaken, memory.u32(kRaceNumber));
    return 0;
}

void N::new_race_4f50d0() {
    const u32 session = memory.u32(kSessionWord);
    if (session == 0 || memory.u8(session + 7) == 0) return;
    // Six race records: a seventh would run over player record 0. The
    // count is the game's signed word, kept as it is below zero (no record
    // is reset then).
    const std::int32_t count = memory.i32(session + 20);
    const std::int32_t in_use = count > static_cast<std::int32_t>(kLineUp) ? static_cast<std::int32_t>(kLineUp) : count;
    memory.put32(session + 96, static_cast<u32>(in_use));
    const u32 n = in_use < 0 ? 0 : static_cast<u32>(in_use);
    for (u32 i = 0; i < n; ++i) {
        const u32 id = memory.u16(player_at(memory, session, i));
        const u32 record = kRaceRecords + 20 * i;
        record_reset_4f58f0(record);
        memory.put16(record, static_cast<std::uint16_t>(id));
        memory.put16(record + 2, static_cast<std::uint16_t>(id));
    }
    memory.put32(kRaceNumber, memory.u32(kRaceNumber) + 1);
    memory.put32(kRaceLimit, memory.u32(session + 108));
    memory.put8(session + 100, 0);
}

void N::race_begin_4f5270() {
    const u32 session = memory.u32(kSessionWord);
    if (session == 0) return;
    take_start_490290();
    block_4566c0(kBlock);
    memory.put32(0x7EE1F0, 0);
    memory.put32(0x7EE1F4, 0);
    memory.put32(0x7EE1F8, 240);
    memory.put32(0x7EE204, 0);
    memory.put8(kStarted, 0);
    memory.put8(kStarted2, 0);
    memory.put8(kTableIn, 0);
    memory.put32(kStartState, 0);
    // The option byte is taken with its sign, as the game's byte load does.
    const std::int8_t option = static_cast<std::int8_t>(memory.u8(kSetup + 2));
    memory.put32(kRaceOption, static_cast<u32>(std::int32_t{option}));
    memory.put32(kRaceTaken, memory.u32(kRaceNumber));
    memory.put32(kLanFlags, 4);
    memory.put32(0x8369C0, 1);
    race_work_4f5150();
    memory.putf(0x7C24E8, memory.f32(0x7C24E8) + memory.f32(0x62806C));
    memory.put8(session + 8, 1);
}

void N::race_work_4f5150() {
    const u32 work = memory.u32(0x799C28);
    const bool session = memory.u32(kSessionWord) != 0;
    const u32 own = memory.u8(kOwnIndex);
    u32 car = 0;
    u32 variant = 0;
    if (session && own < 8) {
        const u32 entry = entry_at(kBlock, own);
        car = memory.u8(entry + 9);
        variant = memory.u8(entry + 10);
        variant = variant == 0 ? 1 : variant > 8 ? 8 : variant;
    }
    memory.put8(work + 28, 255);
    memory.put8(work + 29, static_cast<u8>(car));
    memory.put8(work + 30, static_cast<u8>(variant));
    memory.put8(work + 31, 1);
    memory.put8(work + 32, static_cast<u8>(frontend_crt_random_580f40(ctx.frontend.random_seed) & 3));
    memory.put8(work + 36, 255);
    const bool fixed = memory.u8(kSetup + 8) == 1;
    memory.put8(0x83036D, fixed ? (memory.u8(kSetup + 7) == 1 ? 1 : 0) : (car > 14 ? 1 : 0));
    call(0x4C05F0, {work});
}

void N::race_records_4f51e0() {
    const u32 session = memory.u32(kSessionWord);
    if (session == 0 || memory.u8(session + 7) == 0) return;
    // The pass counter's remainder and the record count are signed, as the
    // game's tests are; the own id is looked up for each record, so that a
    // session without records reads no player.
    if (memory.u32(kRaceOption) == 0 && memory.i32(0x7D68B4) % 60 != 0) return;
    for (u32 i = 0; i < kLineUp && static_cast<std::int32_t>(i) < memory.i32(session + 96); ++i) {
        const u32 record = kRaceRecords + 20 * i;
        const u32 own_record = memory.u32(session + 88);
        if (own_record == 0) return;
        const u32 own = memory.u16(own_record);
        const std::int32_t value = memory.i32(record + 4);
        if (low_two_cleared(memory.u16(record + 2)) != own || value < 0) continue;
        call(0x4F4FC0, {i, static_cast<u32>(value), low_two_cleared(memory.u16(record)) == own ? 1u : 0u});
    }
}

void N::record_reset_4f58f0(u32 record) {
    memory.put16(record, 0);
    memory.put16(record + 2, 0);
    memory.put32(record + 4, 0xFFFFFFFF);
    memory.put32(record + 8, 0xFFFFFFFF);
    memory.put8(record + 12, 0);
    memory.put32(record + 16, 0);
}

}  // namespace lan
}  // namespace velora::platform

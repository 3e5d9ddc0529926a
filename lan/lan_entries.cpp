// A LAN race's entries: one per car of the line-up, fed by the race states,
// clocks, race marks and results the other copies send; the per-frame race
// step, lost players dropped once, the finish ranking and the race reset.
// Only entries 0 to 5 have a history ring; a race state is refused whole
// unless its length agrees with its flags byte.
#include <cstdint>
#include <cstring>

#include "bridge/checked_convert.h"
#include "bridge/x87.h"
#include "lan/lan_race.h"
#include "race/race_traffic.h"

namespace velora::platform {
namespace lan {

using namespace race;
using driving::X87;

namespace {

constexpr u32 kHistorySize = 36;
constexpr u32 kRaceStateLeast = 1 + 59 + 1 + 1;  // type, fixed payload, flags, checksum

// The car slot (below the block's count) whose car work names entry i; a
// slot whose work word is 0 or outside the map is skipped. -1 when none.
std::int32_t car_of(const PcRaceMemory& m, u32 count, u32 i) {
    for (u32 c = 0; c < count; ++c) {
        const u32 work = m.u32(kCarWorks + 60 * c);
        if (work == 0 || m.find(work + 4180, 4) == nullptr) continue;
        if (m.u32(work + 4180) == i) return static_cast<std::int32_t>(c);
    }
    return -1;
}

// The index of the entry with that player id, or -1.
std::int32_t entry_of(const PcRaceMemory& m, u32 id) {
    const u32 n = entries_of(m, kBlock);
    for (u32 i = 0; i < n; ++i)
        if (m.u32(entry_at(kBlock, i) + 4) == id) return static_cast<std::int32_t>(i);
    return -1;
}

u32 digit_index(u32 word) {
    for (u32 d = 0; d < 14; ++d)
        if (((word >> (2 * d)) & 3) == 2) return d;
    return 14;
}

u32 float_bits(float f) {
    u32 bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

}  // namespace

// ---- Building the entries ------------------------------------------------------

void N::entry_456560(u32 entry, u32 record) {
    for (u32 i = 0; i < kEntrySize; ++i) memory.put8(entry + i, 0);
    const u32 id = memory.u32(record);
    memory.put32(entry + 4, id);
    const u32 session = memory.u32(kSessionWord);
    const u32 player = player_by_id_453e70(session, id);
    if (player != 0) {
        memory.put32(entry, player);
        memory.put8(entry + 9, memory.u8(player + 148));
        memory.put8(entry + 10, memory.u8(player + 152));
        memory.put32(entry + 28, memory.u32(player + 128));
        for (u32 b = 0; b < 16; ++b) memory.put8(entry + 11 + b, memory.u8(player + 32 + b));
    } else {
        // Without a session there is no first player: the entry names none.
        memory.put32(entry, session != 0 && players_of(memory, session) > 0 ? player_at(memory, session, 0) : 0);
        memory.put8(entry + 9, memory.u8(record + 24));
        memory.put8(entry + 10, memory.u8(record + 25));
        memory.put32(entry + 28, memory.u32(record + 28));
        for (u32 b = 0; b < 16; ++b) memory.put8(entry + 11 + b, memory.u8(record + 8 + b));
    }
    memory.put8(entry + 27, 0);
    memory.put32(entry + 84, memory.u32(kRaceFrame));
    memory.put8(entry + 8, 1);
}

void N::block_4566c0(u32 block) {
    u32 n = memory.u32(kStartCount);
    if (n > kLineUp) n = kLineUp;
    memory.put32(block, n);
    const u32 table = memory.u32(kStartTable);
    for (u32 i = 0; i < n; ++i) entry_456560(entry_at(block, i), table + 32 * i);
    memory.put8(block + 876, 0);
    memory.put32(block + 880, 0);
    memory.put32(block + 884, 0);
}

void N::commrace_456cb0() {
    block_4566c0(kBlock);
    memory.put32(0x7EE1F0, 0);
    memory.put32(0x7EE1F4, 0);
    memory.put32(0x7EE1F8, 240);
    memory.put32(0x7EE204, 0);
}

// ---- Queries -------------------------------------------------------------------

u32 N::connected_456b40(u32 block) {
    u32 n = 0;
    for (u32 i = 0; i < entries_of(memory, block); ++i) n += connected_456ae0(block, i);
    return n;
}

u32 N::all_done_456870(u32 block) {
    for (u32 i = 0; i < entries_of(memory, block); ++i)
        if (connected_456ae0(block, i) != 0 && memory.u8(entry_at(block, i) + 88) != 1) return 0;
    return 1;
}

u32 N::racing_4575b0(u32 id) {
    const std::int32_t i = entry_of(memory, id);
    return i < 0 ? 0 : connected_456ae0(kBlock, static_cast<u32>(i));
}

u32 N::oldest_459bb0(u32 block) {
    // The gateway is the traffic runtime's own walk and answers it on every
    // path, so its flag decides nothing here.
    u32 result = 0;
    traffic_lan_oldest_459bb0(memory, block, result);
    return result;
}

u32 N::rank_459d10(u32 block, u32 index) {
    u32 result = 0;
    if (traffic_lan_rank_459d10(memory, block, index, result)) return result;
    return 0xFFFFFFFF;
}

void N::packed_4567d0(u32 block, u32 index, u32 word, u32 frame) {
    if (index >= 8) return;
    const u32 entry = entry_at(block, index);
    if (frame < memory.u32(entry + 44)) return;
    memory.put32(entry + 48, word);
    memory.put32(entry + 52, digit_index(word));
    memory.put32(entry + 44, frame);
}

// ---- The race step -------------------------------------------------------------

void N::race_frame_45a280() {
    const u32 session = memory.u32(kSessionWord);
    if (session == 0) return;
    const u32 own = memory.u32(session + 88);
    if (own == 0) return;
    const u32 state = memory.u32(own + 8);
    // By address: VLR_NET_TR may send the step's body to its translation.
    if (state != 0 && state != 7) call(0x45A0C0, {});
}

void N::race_frame_45a0c0() {
    const u32 own = memory.u8(kOwnIndex);
    const u32 f = memory.u32(kRaceFrame);
    const u32 mode = memory.u32(0x78026C);
    const u32 entry = own < 8 ? entry_at(kBlock, own) : 0;
    if (mode == 16 || mode == 18) {
        drop_lost_459f60(kBlock);
        // The own car through car slot 0's work word, as the game reads it:
        // the player car work (0x7804B0) in every race.
        const u32 car = memory.u32(kCarWorks);
        if (entry != 0) {
            memory.put32(entry + 36, f);
            memory.put32(entry + 40, f);
            memory.put32(entry + 84, f);
            memory.put32(entry + 64, memory.u16(car + 608));
            memory.put32(entry + 80, call(0x495800, {}));
        }
        const X87 s(static_cast<std::int32_t>(call(0x44C940, {memory.u32(car + 104)})));
        const u32 kind = memory.u32(0x78024C);
        // Kinds 0, 1 and 4 go by the near scale, 2 and 3 by the far one; any
        // other counts no progress.
        X87 scale(0.0f);
        if (kind == 0 || kind == 1 || kind == 4)
            scale = X87(memory.f32(0x59DCCC));
        else if (kind == 2 || kind == 3)
            scale = X87(memory.f32(0x6281E8));
        const X87 progress = s + X87(memory.f32(car + 4140));
        const float position = (progress * scale).stored();
        if (entry != 0) {
            memory.put8(entry + 96, static_cast<u8>(driving::truncate_or(position, 0)));
            memory.put16(entry + 90, memory.u16(car + 608));
        }
        if (f % 4 == 0) call(0x4F5340, {kOwnRing + kHistorySize * ((f + 60) & 60), 4 * kHistorySize, 0, 0});
        if (f % 32 == 0) {
            // The game asks the stage's level again for the progress it sends.
            const X87 level(static_cast<std::int32_t>(call(0x44C940, {memory.u32(car + 104)})));
            progress_4f5c70(float_bits((level + X87(memory.f32(car + 4140))).stored()), own);
        }
        memory.put32(kRaceFrame, f + 1);
        return;
    }
    if (mode == 32) {
        memory.put32(kRaceFrame, f + 1);
        return;
    }
    if (entry != 0) {
        memory.put32(entry + 36, f);
        memory.put32(entry + 40, f);
        memory.put32(entry + 84, f);
    }
    if (f % 4 == 0) ping_4f5b90();
    memory.put32(kRaceFrame, f + 1);
}

void N::drop_lost_459f60(u32 block) {
    const u32 session = memory.u32(kSessionWord);
    const u32 count = entries_of(memory, block);
    for (u32 i = 0; i < count; ++i) {
        const u32 entry = entry_at(block, i);
        // Active is the byte 1 the join stores; the game skips any other value.
        if (memory.u8(entry + 8) != 1 || connected_456ae0(block, i) != 0) continue;
        const u32 player = memory.u32(entry);
        const u32 state = player != 0 && memory.find(player + 8, 4) != nullptr ? memory.u32(player + 8) : 0;
        message_459aa0(kNoticeTicker, state == 6 ? 972 : 1153, entry + 11);
        if (session != 0 && memory.u8(kStarted) != 0 && silent(memory, entry)) {
            if (i == 0) {
                const u32 host = memory.u32(session + 92);
                if (host != 0) goodbye_4f4cd0(host, 0);
            } else if (memory.u8(session + 7) != 0 && player != 0 && memory.u16(player) == memory.u32(entry + 4)) {
                goodbye_4f4cd0(player, 0);
            }
        }
        const std::int32_t c = car_of(memory, count, i);
        if (c > 0) call(0x4401D0, {static_cast<u32>(c) + 8});
        memory.put8(entry + 8, 0);
    }
}

// ---- In-race records -----------------------------------------------------------

void N::race_state_in_4f5910(u32 reader, u32 sender) {
    const u32 data = memory.u32(reader);
    const std::uint64_t held = memory.u32(reader + 4);
    const u32 p = memory.u32(reader + 12);
    if (held < kRaceStateLeast || p != 1) refuse("race state shorter than 62 bytes");
    // The game moves the reader to the sum byte and reads it before it sums
    // the record, so the reader stands past the sum byte while the sum is
    // taken; a record whose sum disagrees is dropped unread, and counted,
    // the reader left there.
    memory.put32(reader + 12, static_cast<u32>(held));
    const u32 checksum = memory.u8(data + static_cast<u32>(held) - 1);
    u32 sum = 0;
    for (u32 i = 0; i + 1 < held; ++i) sum += memory.u8(data + i);
    if ((sum & 0xFF) != checksum) {
        ++native_network_stats().dropped;
        return;
    }
    const u32 length = static_cast<u32>(held) - 2;  // payload, the checksum excluded
    const u32 flags = memory.u8(data + p + length - 1);
    const u32 expected = 59 + ((flags & 1) != 0 ? 5 : 0) + ((flags & 2) != 0 ? 3 : 0) + 1;
    if (length != expected) refuse("race state whose length disagrees with its flags");
    // A taken record leaves the reader where its payload starts.
    memory.put32(reader + 12, p);
    if (sender == 0) return;
    unpack_race_457210(data + p, length, memory.u16(sender));
}

void N::unpack_race_457210(u32 data, u32 length, u32 id) {
    if (length < 60) return;
    const std::int32_t found = entry_of(memory, id);
    if (found < 0) return;
    // A payload whose length disagrees with its flags byte is a peer's
    // fault: it is refused whole, whoever calls with it.
    const u32 tail = memory.u8(data + length - 1);
    if (length != 60u + ((tail & 1) != 0 ? 5u : 0u) + ((tail & 2) != 0 ? 3u : 0u)) return;
    const u32 e = static_cast<u32>(found);
    const u32 entry = entry_at(kBlock, e);
    const u32 o = memory.u32(data);
    // Entries 6 and 7 have no history ring.
    if (e < kLineUp) {
        const u32 ring = kRings + kRingSize * e;
        const u32 t = memory.u32(kRingIndex) & 63;
        auto record = [&](u32 k) { return ring + kHistorySize * ((t + k) & 63); };
        for (u32 k = 0; k < 4; ++k) {
            const u32 g = data + 4 + 10 * k;
            const u32 r = record(k);
            memory.put32(r, o - 4 + k);
            memory.put32(r + 12, compact_float_bits(memory.u16(g)));
            memory.put32(r + 16, compact_float_bits(memory.u16(g + 2)));
            // The rate's 16 bits unsigned: -1 sent as 0xFFFF reads 65535.0,
            // and the older headings below are still the true differences,
            // each term taken back to its low 16 bits as a signed value.
            memory.putf(r + 24, static_cast<float>(memory.u16(g + 4)));
            const u32 status = memory.u8(g + 6) | memory.u8(g + 7) << 8 | memory.u8(g + 8) << 16;
            const u32 top = memory.u8(g + 9);
            memory.put32(r + 28, top & 1);
            memory.put32(r + 32, status | (top & ~16u) << 24);
        }
        const u32 newest = record(3);
        memory.put32(newest + 4, memory.u32(data + 44));
        memory.put32(newest + 8, memory.u32(data + 48));
        memory.putf(newest + 20, static_cast<float>(memory.u16(data + 52)));
        for (u32 k = 3; k-- > 0;) {
            const u32 r = record(k);
            const u32 next = record(k + 1);
            memory.putf(r + 4, (X87(memory.f32(next + 4)) - X87(memory.f32(next + 12))).stored());
            memory.putf(r + 8, (X87(memory.f32(next + 8)) - X87(memory.f32(next + 16))).stored());
            const std::int32_t c = static_cast<std::int16_t>(driving::truncate_or(memory.f32(next + 20), 0)) -
                                   static_cast<std::int16_t>(driving::truncate_or(memory.f32(next + 24), 0));
            memory.putf(r + 20, static_cast<float>(c));
        }
        memory.put32(kHistoryWords + 4 * e, 3);
        memory.put32(kRingIndex, (t + 4) & 63);
    }
    const u32 delay = static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int8_t>(memory.u8(data + 54))));
    const u32 d = memory.u8(data + 55) | memory.u8(data + 56) << 8 | memory.u8(data + 57) << 16;
    const u32 position = memory.u8(data + 58);
    const u32 flags = memory.u8(data + length - 1);
    if (memory.u32(entry + 36) >= o) return;
    memory.put32(entry + 40, o - delay);
    memory.put32(entry + 84, memory.u32(kRaceFrame));
    memory.put8(entry + 96, static_cast<u8>(position));
    memory.put32(entry + 36, o);
    memory.put32(entry + 80, 0);
    memory.putf(entry + 104, (X87(static_cast<std::int32_t>(d)) * X87(memory.f32(0x628130))).stored());
    memory.put16(entry + 90, static_cast<std::uint16_t>(d >> 8));
    u32 at = data + 59;
    if ((flags & 1) != 0) {
        const u32 back = static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int8_t>(memory.u8(at))));
        const u32 word = memory.u32(at + 1);
        const u32 frame = o - back;
        if (frame >= memory.u32(entry + 44)) {
            memory.put32(entry + 48, word);
            memory.put32(entry + 52, digit_index(word));
            memory.put32(entry + 44, frame);
        }
        at += 5;
    }
    if ((flags & 2) != 0) {
        const u32 back = static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int8_t>(memory.u8(at))));
        memory.put32(entry + 68, memory.u8(at + 1));
        memory.put32(entry + 72, memory.u8(at + 2));
        memory.put32(entry + 76, o - back);
    }
}

void N::clock_457410(u32 data, u32 id) {
    const std::int32_t i = entry_of(memory, id);
    if (i < 0) return;
    const u32 entry = entry_at(kBlock, static_cast<u32>(i));
    memory.put32(entry + 36, memory.u32(data));
    memory.put32(entry + 40, 0);
    memory.put32(entry + 84, memory.u32(kRaceFrame));
}

void N::control_in_4f6020(u32 reader, u32 sender) {
    const u32 session = memory.u32(kSessionWord);
    if (session == 0) return;
    Reader r(memory, reader);
    const u32 kind = r.take(1);
    const u32 data = memory.u32(reader) + r.position();
    // The clock and the start ask are read where they lie: the reader is
    // left past the sub-type byte, as the game leaves it.
    switch (kind) {
    case 0:
        r.need(4, "clock shorter than its frame");
        if (sender != 0) clock_457410(data, memory.u16(sender));
        break;
    case 1: {
        // The id first: a mark that names nobody is passed over whatever
        // follows it; one taken must hold its value and flags.
        const u32 id = r.take(4);
        // A mark is taken for what its source backs: any sender's about
        // itself; on the host, the host's own relayed back by a guest that
        // saw it waiting; on a guest, any its host relays. A mark about a
        // third player from a peer that is not the host, or one that names
        // nobody, is passed over.
        const u32 named = player_by_id_453e70(session, id);
        const bool hosting = memory.u8(session + 7) != 0;
        const bool relayed = hosting ? named == memory.u32(session + 88)
                                     : sender != 0 && sender == memory.u32(session + 92);
        u32 player = 0;
        if (named != 0 && (named == sender || relayed)) player = named;
        if (player == 0) return;
        r.need(5, "race mark shorter than its fields");
        const u32 value = r.take(4);
        const u32 flags = r.take(1);
        memory.put8(player + 2148, static_cast<u8>(flags >> 7));
        memory.put8(player + 2140, 1);
        memory.put32(player + 2144, value);
        memory.put32(player + 2152, flags & 3);
        if (sender != player) return;
        Frame scratch(*this, 24 + 256);
        const u32 w = scratch.address();
        // Every waiting player but the own one hears it, its sender too: a
        // guest takes its own mark back from its host as any other.
        for (u32 i = 0; i < players_of(memory, session); ++i) {
            const u32 q = player_at(memory, session, i);
            const u32 state = memory.u32(q + 8);
            if (q == memory.u32(session + 88) || (state != 1 && state != 2)) continue;
            new_writer(w, w + 24, 256);
            write_byte(w, 24);
            write_byte(w, 1);
            put_value(w, id, 4);
            put_value(w, value, 4);
            write_byte(w, flags);
            queue_4f4ed0(q, w);
        }
        break;
    }
    case 2: {
        const std::uint64_t left = r.left();
        start_sync_4f53d0(data, static_cast<u32>(left), sender);
        break;
    }
    default: break;
    }
}

void N::result_457790(u32 clock, u32 goal, u32 section, u32 id, u32 finish) {
    const std::int32_t i = entry_of(memory, id);
    if (i < 0) return;
    const u32 entry = entry_at(kBlock, static_cast<u32>(i));
    if (goal != 0) memory.put8(kBlock + 876, 1);
    memory.put8(entry + 88, 1);
    memory.put32(entry + 56, goal);
    memory.put32(entry + 36, clock);
    memory.put32(entry + 60, finish);
    memory.put32(entry + 64, section);
    memory.put32(entry + 84, memory.u32(kRaceFrame));
    const std::int32_t c = car_of(memory, entries_of(memory, kBlock), static_cast<u32>(i));
    if (c >= 0) call(0x4401D0, {static_cast<u32>(c) + 8});
}

void N::result_4578d0(u32 clock, u32 section, u32 id, u32 finish) {
    const std::int32_t i = entry_of(memory, id);
    if (i < 0) return;
    const u32 entry = entry_at(kBlock, static_cast<u32>(i));
    memory.put32(entry + 36, clock);
    memory.put32(entry + 60, finish);
    memory.put8(entry + 88, 1);
    memory.put32(entry + 56, 0);
    memory.put32(entry + 64, section);
    memory.put32(entry + 84, memory.u32(kRaceFrame));
}

// The result records' fields are taken one after another, each from the
// reader's position as the one before left it, as the game reads them.
void N::result_in_4f5970(u32 reader, u32 sender) {
    Reader r(memory, reader);
    r.need(14, "result shorter than its fields");
    const u32 clock = r.take(2), goal = r.take(2), section = r.take(2);
    r.skip(4);
    const u32 value = r.take(4);
    if (sender != 0) result_457790(clock, goal, section, memory.u16(sender), value);
}

void N::result_in_4f59f0(u32 reader, u32 sender) {
    Reader r(memory, reader);
    r.need(12, "result shorter than its fields");
    const u32 clock = r.take(2), section = r.take(2);
    r.skip(4);
    const u32 finish = r.take(4);
    if (sender != 0) result_4578d0(clock, section, memory.u16(sender), finish);
}

void N::finish_send_4f5f00(u32 distance, u32 word, u32 value) {
    const u32 session = memory.u32(kSessionWord);
    if (session == 0) return;
    const u32 own = memory.u32(session + 88);
    Frame scratch(*this, 24 + 4096);
    const u32 w = scratch.address();
    new_writer(w, w + 24, 4096);
    write_byte(w, 29);
    put_value(w, memory.u32(kRaceFrame), 2);
    put_value(w, distance, 2);
    put_value(w, word, 4);
    put_value(w, value, 4);
    for (u32 i = 0; i < players_of(memory, session); ++i) {
        // In the game's order: the state, the connected test, then the own
        // player passed over.
        const u32 q = player_at(memory, session, i);
        if (memory.u32(q + 8) != 3) continue;
        const std::int32_t e = entry_of(memory, memory.u16(q));
        if (e < 0 || connected_456ae0(kBlock, static_cast<u32>(e)) == 0 || q == own) continue;
        queue_4f4ed0(q, w);
    }
}

// ---- Race reset ----------------------------------------------------------------

void N::race_reset_459210() {
    // The reset runs whether or not a session is current; without one it
    // has no players, and no start word is copied.
    const u32 session = memory.u32(kSessionWord);
    for (u32 i = 0; i < 8; ++i) {
        for (u32 k = 0; k < 3; ++k) memory.put32(0x7DE3B0 + 12 * i + 4 * k, 0);
        memory.put32(0x7DEBFC + 4 * i, 0x7FFFFFFF);
        memory.put32(0x7EE030 + 4 * i, 1);
        memory.put32(0x7E15D8 + 4 * i, 1);
        for (u32 base : {0x7EE210u, 0x7EE050u, 0x7DE390u, 0x7F184Cu, 0x7E16C8u, 0x7EE010u})
            memory.put32(base + 4 * i, 0);
        memory.put32(0x7DF1D0 + 44 * i, 0);
        memory.putf(0x7DF1E8 + 44 * i, 0.0f);
        memory.putf(0x7DF1EC + 44 * i, 0.0f);
        for (u32 k = 0; k < 3; ++k) memory.putf(0x7EDFB0 + 12 * i + 4 * k, 0.0f);
        pose_reset_455c30(0x7DFC58 + 816 * i);
    }
    for (u32 k = 0; k < 264; ++k) memory.put32(0x7DECE8 + 4 * k, 0);
    for (u32 word : {0x7DF1CCu, 0x7DE410u, 0x7DF19Cu, 0x7E16ECu, 0x7DF330u, 0x7DE790u, 0x7EE23Cu, 0x7DEBF4u,
                     0x7DEBF8u, 0x7F1880u, 0x7F187Cu, 0x7E16E8u, 0x7F1874u, 0x7F1870u, 0x7F1878u, 0x7F1840u})
        memory.put32(word, 0);
    memory.putf(0x7EE208, 0.0f);
    for (u32 i = 0; i < 8; ++i) memory.put32(0x7DEC34 + 24 * i, 0);
    memory.put32(0x7DE388, 0xFFFFFFFF);
    memory.put32(0x7F1848, 6);
    memory.put16(0x7F186C, 0xFFFF);
    // The start table holds six records: the seventh player has none.
    const u32 table = memory.u32(kStartTable);
    u32 n = session != 0 ? players_of(memory, session) : 0;
    if (n > kLineUp) n = kLineUp;
    for (u32 i = 0; i < n; ++i) memory.put32(0x7EE010 + 4 * i, memory.u32(table + 32 * i));
    histories_455ef0();
}

// One car's pose record: its fifteen pose blocks and the words around them
// cleared, +8 to -1; the bytes between are left.
void N::pose_reset_455c30(u32 car) {
    for (u32 offset : {12u, 52u, 92u, 132u, 172u, 212u, 292u, 372u, 412u, 452u, 552u, 592u, 632u, 672u, 752u})
        for (u32 k = 0; k < 10; ++k) memory.put32(car + offset + 4 * k, 0);
    for (u32 offset : {0u, 4u, 532u, 536u, 540u, 544u, 792u, 800u, 804u, 808u}) memory.put32(car + offset, 0);
    memory.put16(car + 548, 0);
    memory.put16(car + 812, 0);
    memory.put8(car + 550, 0);
    memory.put8(car + 551, 0);
    memory.put32(car + 8, 0xFFFFFFFF);
}

void N::histories_455ef0() {
    for (u32 e = 0; e < kLineUp; ++e)
        for (u32 k = 0; k < 64; ++k) memory.put32(kRings + kRingSize * e + kHistorySize * k, 0x7FFF);
    for (u32 k = 0; k < 64; ++k) memory.put32(kOwnRing + kHistorySize * k, 0x7FFF);
    for (u32 e = 0; e < kLineUp; ++e) memory.put32(kHistoryWords + 4 * e, 0);
    memory.put32(kRaceFrame, 0);
}

}  // namespace lan
}  // namespace velora::platform

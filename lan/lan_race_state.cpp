// The player state block and the race messages a copy sends in a LAN game:
// ping, progress and the race state with four frames of the own car.
#include <cstring>

#include "bridge/checked_convert.h"
#include "lan/lan_local.h"
#include "lan/lan_state.h"

namespace velora::platform {
namespace lan {

namespace {

using lan_local::as_float;
using lan_local::player_count;

using lan_local::kRaceFrame;
constexpr u32 kEntries = 0x7DE418;
constexpr u32 kOwnEntryIndex = 0x7DD138;
constexpr u32 kDistanceScale = 0x5A9214;
constexpr u32 kProgressMode = 0x78024C;
constexpr u32 kEntrySize = 108;
constexpr u32 kInfoSize = 136;

u32 entry_address(u32 index) { return kEntries + 4 + kEntrySize * index; }

// The index of the race entry of a player id, or -1 (at most the block's
// eight entries).
std::int32_t race_entry_of(const PcRaceMemory& m, u32 id) {
    const u32 count = m.u32(kEntries);
    for (u32 i = 0; i < count && i < 8; ++i)
        if (m.u32(entry_address(i) + 4) == id) return static_cast<std::int32_t>(i);
    return -1;
}

// Truncated toward zero through 64 bits; 0 when out of range or not a number.
u32 low16(u32 bits) {
    const double v = as_float(bits);
    if (!(v > -9223372036854775808.0 && v < 9223372036854775808.0)) return 0;
    return static_cast<u32>(static_cast<std::uint64_t>(static_cast<std::int64_t>(v))) & 0xFFFF;
}

}  // namespace

u32 compact_float(u32 bits) {
    const u32 e = (bits >> 23) & 0xFF;
    if (e < 102) return 0;
    if (e > 133) return 0xFFFF;
    return (bits >> 31) * 0x8000 + (e - 102) * 0x400 + ((bits & 0x7FFFFF) >> 13);
}

u32 compact_float_bits(u32 h) {
    if (h == 0) return 0;
    u32 bits = ((h >> 15) & 1) << 31 | (((h >> 10) & 0x1F) + 102) << 23 | (h & 0x3FF) << 13;
    if ((h & 1) != 0) bits |= 0x1FFF;
    return bits;
}

u32 N::write_state_4f4790(u32 player, u32 writer) {
    const u32 head[][2] = {{0, 2}, {24, 1}, {580, 4}, {584, 2}, {588, 4}, {592, 1}, {12, 1}};
    for (const auto& [offset, size] : head) put(writer, player + offset, size);
    const u32 fields[][2] = {{0, 16},  {24, 16},  {42, 1},   {64, 4},   {68, 4},   {72, 4},   {96, 4},  {100, 4},
                             {76, 16}, {104, 1},  {108, 1},  {112, 1},  {116, 1},  {120, 1},  {124, 1}};
    // The count is read again before each entry and for the answer, as the
    // game's loop reads it: a writer whose bytes run over the record changes
    // it as it writes.
    for (u32 i = 0; static_cast<std::int32_t>(i) < memory.i32(player + 24); ++i) {
        const u32 entry = player + 32 + kInfoSize * i;
        for (const auto& [offset, size] : fields) put(writer, entry + offset, size);
    }
    return memory.u32(player + 24);
}

void N::read_state_4f4950(u32 player, u32 reader) {
    // The whole block is checked before anything is stored: its count
    // must fit the record's four entries and its bytes the received record.
    const std::uint64_t position = memory.u32(reader + 12);
    const std::uint64_t held = memory.u32(reader + 4);
    if (position + 15 > held) throw MalformedDatagram("malformed datagram: state block past its record");
    const u32 n = memory.u8(memory.u32(reader) + static_cast<u32>(position) + 2);
    if (n > 4) throw MalformedDatagram("malformed datagram: state block of more than four entries");
    if (position + 15 + 75ull * n > held) throw MalformedDatagram("malformed datagram: state block past its record");
    // The host gave a guest its id and its seats when it joined, and counts
    // those seats as taken until it leaves: a block that says otherwise is
    // refused, or the count would wrap when the guest goes. Where the
    // datagrams of a peer this copy talks to come from stays its address.
    const u32 session = memory.u32(kSessionWord);
    const bool hosting = session != 0 && memory.u8(session + 7) != 0;
    const bool peer = hosting || (session != 0 && player == memory.u32(session + 92));
    if (hosting && memory.u16(player) != 0) {
        const u32 at = memory.u32(reader) + static_cast<u32>(position);
        const u32 id = memory.u8(at) | u32{memory.u8(at + 1)} << 8;
        const u32 seats = memory.u32(player + 24);
        if (id != memory.u16(player) || (seats != 0 && n != seats))
            throw MalformedDatagram("malformed datagram: state block changes the id or seats of its join");
    }

    Frame scratch(*this, 8);
    const u32 cell = scratch.address();
    auto byte_word = [&](u32 at) {
        memory.put32(cell, 0);
        read_491860(reader, cell, 1);
        memory.put32(at, memory.u8(cell));
    };
    read_491860(reader, cell, 2);
    set_id_4f46a0(player, memory.u16(cell));
    byte_word(player + 24);
    if (peer) {
        read_491860(reader, cell, 4);
        read_491860(reader, cell, 2);
    } else {
        read_491860(reader, player + 580, 4);
        read_491860(reader, player + 584, 2);
    }
    read_491860(reader, player + 588, 4);
    byte_word(player + 592);
    byte_word(player + 12);
    for (u32 i = 0; i < n; ++i) {
        const u32 entry = player + 32 + kInfoSize * i;
        read_491860(reader, entry, 16);
        memory.put8(entry + 16, 0);
        read_491860(reader, entry + 24, 16);
        read_491860(reader, cell, 1);
        memory.put8(entry + 42, memory.u8(cell) != 0 ? 1 : 0);
        for (u32 offset : {64u, 68u, 72u, 96u, 100u}) read_491860(reader, entry + offset, 4);
        read_491860(reader, entry + 76, 16);
        memory.put8(entry + 92, 0);
        for (u32 offset : {104u, 108u, 112u, 116u, 120u, 124u}) byte_word(entry + offset);
    }
    for (u32 i = 0; i < n; ++i) memory.put32(player + 32 + kInfoSize * i + 44, 0);
    if (memory.u32(kSessionWord) != 0) drop_slots_4549f0(player);
}

void N::ping_4f5b90() {
    const u32 session = memory.u32(kSessionWord);
    if (session == 0) return;
    Frame scratch(*this, 320);
    const u32 writer = scratch.address();
    new_writer(writer, writer + 64, 256);
    write_byte(writer, 24);
    write_byte(writer, 0);
    put_value(writer, memory.u32(kRaceFrame), 4);
    for (u32 i = 0; i < player_count(memory, session); ++i) {
        const u32 player = memory.u32(session + 24 + 4 * i);
        const u32 state = memory.u32(player + 8);
        if (state != 3 && state != 4) continue;
        const std::int32_t entry = race_entry_of(memory, memory.u16(player));
        if (entry >= 0 && connected_456ae0(kEntries, static_cast<u32>(entry)) != 0) queue_4f4ed0(player, writer);
    }
}

void N::progress_4f5c70(u32 value, u32 index) {
    const u32 session = memory.u32(kSessionWord);
    if (session == 0) return;
    u32 recipient = 0;
    for (u32 i = 0; i < player_count(memory, session) && recipient == 0; ++i) {
        const u32 player = memory.u32(session + 24 + 4 * i);
        const u32 state = memory.u32(player + 8);
        if (state == 1 || state == 2) continue;
        const std::int32_t entry = race_entry_of(memory, memory.u16(player));
        if (entry < 0 || connected_456ae0(kEntries, static_cast<u32>(entry)) == 0) recipient = player;
    }
    if (recipient == 0) return;
    Frame scratch(*this, 320);
    const u32 writer = scratch.address();
    new_writer(writer, writer + 64, 256);
    write_byte(writer, 24);
    write_byte(writer, 1);
    put_value(writer, own_id(), 4);
    put_value(writer, value, 4);
    const u32 mode = memory.u32(kProgressMode);
    write_byte(writer, (index & 0xFF) | (mode == 2 || mode == 3 ? 0x80 : 0));
    queue_4f4ed0(recipient, writer);
}

// The race state record's bytes after its type byte, for the player whose
// race entry is `index`, appended to `writer`.
void N::race_state_body(u32 writer, u32 index, u32 frames) {
    const u32 own = entry_address(memory.u8(kOwnEntryIndex));
    const u32 target = entry_address(index);
    const u32 f = memory.u32(kRaceFrame);
    put_value(writer, f, 4);
    for (u32 g = 0; g < 4; ++g) {
        const u32 r = frames + 36 * g;
        put_value(writer, compact_float(memory.u32(r + 12)), 2);
        put_value(writer, compact_float(memory.u32(r + 16)), 2);
        put_value(writer, low16(memory.u32(r + 24)), 2);
        put_value(writer, memory.u32(r + 32) | (memory.u32(r + 28) & 1) << 24, 4);
    }
    const u32 newest = frames + 36 * 3;
    put_value(writer, memory.u32(newest + 4), 4);
    put_value(writer, memory.u32(newest + 8), 4);
    put_value(writer, low16(memory.u32(newest + 20)), 2);
    write_byte(writer, f - memory.u8(target + 36));
    // The product in single precision, as the game computes it.
    const float distance = memory.f32(own + 100) * memory.f32(kDistanceScale);
    put_value(writer, static_cast<u32>(driving::truncate_or(distance)) & 0xFFFFFF, 3);
    write_byte(writer, memory.u8(own + 96));
    const u32 acknowledged = memory.u32(target + 40) - 2;
    auto fresh = [&](u32 stamp) { return stamp >= acknowledged && f - stamp <= 255; };
    u32 mask = 0;
    if (fresh(memory.u32(own + 44))) {
        mask |= 1;
        write_byte(writer, f - memory.u32(own + 44));
        put_value(writer, memory.u32(own + 48), 4);
    }
    if (fresh(memory.u32(own + 76))) {
        mask |= 2;
        write_byte(writer, f - memory.u32(own + 76));
        write_byte(writer, memory.u32(own + 68));
        write_byte(writer, memory.u32(own + 72));
    }
    write_byte(writer, mask);
}

u32 N::race_state_body_457600(u32 id, u32 out, u32 frames) {
    const std::int32_t index = race_entry_of(memory, id);
    if (index < 0) return 0;
    Frame scratch(*this, 32);
    const u32 writer = scratch.address();
    // The body is at most 67 bytes; the buffer its callers give holds more.
    new_writer(writer, out, 80);
    race_state_body(writer, static_cast<u32>(index), frames);
    return memory.u32(writer + 8);
}

void N::race_state_4f5a60(u32 frames) {
    const u32 session = memory.u32(kSessionWord);
    if (session == 0) return;
    Frame scratch(*this, 576);
    const u32 writer = scratch.address();
    const u32 own_player = memory.u32(session + 88);
    for (u32 i = 0; i < player_count(memory, session); ++i) {
        const u32 player = memory.u32(session + 24 + 4 * i);
        const std::int32_t index = race_entry_of(memory, memory.u16(player));
        if (index < 0) continue;
        if (connected_456ae0(kEntries, static_cast<u32>(index)) == 0 || player == own_player) continue;
        memory.put32(session + 148, 0);
        new_writer(writer, writer + 64, 256);
        write_byte(writer, 23);
        race_state_body(writer, static_cast<u32>(index), frames);
        // Summed over the bytes being written, never through a reader.
        const u32 length = memory.u32(writer + 8);
        const u32 buffer = memory.u32(writer + 4);
        u32 sum = 0;
        for (u32 k = 0; k < length; ++k) sum += memory.u8(buffer + k);
        write_byte(writer, sum);
        queue_4f4ed0(player, writer);
    }
}

}  // namespace lan
}  // namespace velora::platform

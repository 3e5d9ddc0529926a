// The LAN datagram format: the game's three sockets, the interface list,
// packet readers and writers, one datagram sent or received, each player's
// output queue and its flush, the record reader and the receive loop.
// Every read of received bytes stays inside the datagram: a datagram that
// would read past its bytes is refused and dropped, never a module fault.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "lan/lan_local.h"
#include "lan/lan_state.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace lan {

namespace {

// Indexed together with kPorts by the socket kind. A word holds kFail while its socket is closed,
// and the open handle otherwise.
constexpr u32 kSocketWords[3] = {0x65B51C, 0x65B520, 0x65B524};
constexpr u32 kPorts[3] = {41455, 41456, 41457};
using lan_local::kOwnPublic;
using lan_local::kInterfaceList;
constexpr u32 kWriterTable = 0x627C48;
using lan_local::kLobbySession;
using lan_local::kFail;
// Bounds the time one receive call can take when datagrams keep coming. Those left over wait in
// the socket for the next call.
constexpr u32 kMaxDatagramsPerCall = 256;
// The queue puts at most nine records in a datagram.
constexpr u32 kMostRecords = 9;

// Player record fields of the transport.
constexpr u32 kOutput = 664;       // the output writer
// Relative to the start of the buffer. The next record queued uses it to go back and mark this
// one's type byte.
constexpr u32 kLastRecord = 1988;  // offset of the last record queued
// Room for eight words, up to kPendingCount at 2024, which is why the queue flushes once eight are
// pending.
constexpr u32 kTransportPending = 1992;     // pending trailer lengths, oldest first
constexpr u32 kPendingCount = 2024;
constexpr u32 kExtraPayload = 2028;
constexpr u32 kExtraType = 2132;
// Zero means that no extra record is waiting.
constexpr u32 kExtraLength = 2136;

// Leaves the parse by exception; receive_all_490690 catches it for each datagram and goes on with
// the next.
[[noreturn]] void malformed(const char* what) { throw MalformedDatagram(std::string("malformed datagram: ") + what); }

// The reader's byte span [first, first + count) must lie in its bytes held.
void require_held(const PcRaceMemory& m, u32 reader, std::uint64_t first, std::uint64_t count, const char* what) {
    // The sum is taken in 64 bits, so a huge count cannot wrap round and pass. The word at +4 of a
    // reader is the number of bytes held.
    if (first + count > m.u32(reader + 4)) malformed(what);
}

// Each drop is counted, but a text equal to the one before it is not printed again.
void drop(u32 type, const std::string& text) {
    native_network_count_drop(type, text);
    static std::string last;
    if (text == last) return;
    last = text;
    if (debug_enabled()) std::fprintf(stderr, "[net] dropped %s\n", text.c_str());
}

}  // namespace

// The records of the region [2, end) as the reader below walks them, without
// touching a byte; past kMostRecords + 1 the count stops growing, and a
// region that the walk cannot cross counts as one record more (the reader
// refuses it anyway).
u32 N::records_in(u32 buffer, std::uint64_t end) {
    // Lengths sit at the end of the region, the first record's outermost. With end 11 and a 5-byte
    // record marked 0x20 at position 2, byte 10 gives the 5 and end becomes 10. The unmarked
    // record at 7 takes the remaining 3 bytes, so the answer is 2. This walk must stay in step
    // with the one in parse_490030.
    u32 records = 0;
    std::uint64_t position = 2;
    while (position < end && records <= kMostRecords) {
        ++records;
        const u32 b = memory.u8(buffer + static_cast<u32>(position));
        std::uint64_t length = 0;
        switch (b & 0x60) {
        case 0x20:
            if (end - 1 <= position) return records + 1;
            --end;
            length = memory.u8(buffer + static_cast<u32>(end));
            break;
        case 0x40:
            if (end < 2 || end - 2 <= position) return records + 1;
            end -= 2;
            length = memory.u16(buffer + static_cast<u32>(end));
            break;
        default: length = end - position; break;
        }
        if (length == 0 || position + length > end) return records + 1;
        position += length;
    }
    return records;
}

// ---- Writers and readers -----------------------------------------------------

void N::new_writer(u32 writer, u32 buffer, u32 capacity) {
    // A writer holds table, buffer, length, capacity and position, in that order. A reader is laid
    // out differently: buffer, bytes held, capacity, position, then the sender's address, port and
    // id. The two are not interchangeable.
    memory.put32(writer, kWriterTable);
    memory.put32(writer + 4, buffer);
    memory.put32(writer + 8, 0);
    memory.put32(writer + 12, capacity);
    memory.put32(writer + 16, 0);
}

u32 N::stream_490670(u32 writer) {
    // The two-byte buffer lies inside the object at +20, directly before the changed flag at +22
    // that write_491940 sets.
    new_writer(writer, writer + 20, 2);
    return writer;
}

// The length is a signed word: a position past a negative length raises it.
// The answer is the new position.
u32 N::write_491900(u32 writer, u32 source, u32 count) {
    // Capacity is not looked at here, so the caller must already have made sure that count bytes
    // fit.
    const u32 buffer = memory.u32(writer + 4);
    u32 position = memory.u32(writer + 16);
    for (u32 i = 0; i < count; ++i) memory.put8(buffer + position++, memory.u8(source + i));
    memory.put32(writer + 16, position);
    // The length only grows. Going back to position 0 to rewrite the head of a 20-byte packet
    // leaves its length at 20, which flush_4f4d80 relies on.
    if (static_cast<std::int32_t>(position) > memory.i32(writer + 8)) memory.put32(writer + 8, position);
    return position;
}

void N::write_491940(u32 writer, u32 source, u32 count) {
    const u32 buffer = memory.u32(writer + 4);
    u32 position = memory.u32(writer + 16);
    // The changed flag is set at the byte that differs, before the bytes
    // after it are read: a source over the object's own head reads it set.
    for (u32 i = 0; i < count; ++i, ++position) {
        const u8 value = memory.u8(source + i);
        if (memory.u8(buffer + position) != value) memory.put8(writer + 22, 1);
        memory.put8(buffer + position, value);
    }
    memory.put32(writer + 16, position);
    if (static_cast<std::int32_t>(position) > memory.i32(writer + 8)) memory.put32(writer + 8, position);
}

void N::put(u32 writer, u32 source, u32 count) {
    // The entry the writer's table holds; the stream class's two writes
    // are answered here without a trip through the runner.
    const u32 entry = memory.u32(memory.u32(writer));
    if (entry == 0x491940 && !bypassed(entry)) return write_491940(writer, source, count);
    if (entry == 0x491900 && !bypassed(entry)) {
        write_491900(writer, source, count);
        return;
    }
    const u32 args[2] = {source, count};
    call_list(entry, std::vector<u32>(args, args + 2), writer);
}

// The writers take a source address and not a value, so the value passes through a scratch cell in
// guest memory. Its low bytes go first: 0x1234 with count 2 is written as 34 12.
void N::put_value(u32 writer, u32 value, u32 count) {
    Frame cell(*this, 4);
    memory.put32(cell.address(), value);
    put(writer, cell.address(), count);
}

void N::write_byte(u32 writer, u32 value) { put_value(writer, value & 0xFF, 1); }

void N::read_491860(u32 reader, u32 destination, u32 count) {
    const u32 position = memory.u32(reader + 12);
    // Checked before the first byte is copied, so a refused read leaves both the destination and
    // the position unchanged.
    require_held(memory, reader, position, count, "read past the bytes held");
    const u32 buffer = memory.u32(reader);
    for (u32 i = 0; i < count; ++i) memory.put8(destination + i, memory.u8(buffer + position + i));
    memory.put32(reader + 12, position + count);
}

// Adds the bytes modulo 256, for instance 200 and 100 give 44. The reader's position is neither
// used nor moved, and a count that is zero or negative as a signed word gives 0.
u32 N::checksum_491840(u32 reader, u32 first, u32 count) {
    const std::int32_t n = static_cast<std::int32_t>(count);
    if (n <= 0) return 0;
    require_held(memory, reader, first, static_cast<u32>(n), "checksum past the bytes held");
    const u32 buffer = memory.u32(reader);
    u32 sum = 0;
    for (std::int32_t i = 0; i < n; ++i) sum += memory.u8(buffer + first + static_cast<u32>(i));
    return sum & 0xFF;
}

// The byte count less one goes into the top two bits of the tag byte. Tag 5 with value 300 takes
// two bytes, so 0x45 is written and then 2C 01. The tag must be below 64 or it would run into the
// size bits.
void N::tagged_4918a0(u32 writer, u32 tag, u32 value) {
    const u32 size = value < 0x100 ? 1 : value < 0x10000 ? 2 : value < 0x1000000 ? 3 : 4;
    put_value(writer, ((tag & 0xFF) | (size - 1) * 64) & 0xFF, 1);
    put_value(writer, value, size);
}

// The reverse of tagged_4918a0: 0x45 gives tag 5 and two value bytes. Only those bytes are stored
// at value_address, so a caller that wants the whole word must clear it beforehand.
void N::tagged_491c50(u32 reader, u32 tag_address, u32 value_address) {
    Frame cell(*this, 4);
    read_491860(reader, cell.address(), 1);
    const u32 g = memory.u8(cell.address());
    memory.put32(tag_address, g & 0x3F);
    read_491860(reader, value_address, g / 64 + 1);
}

// Builds the 12-byte address record: address, port at +4, id at +6, second address at +8. When
// second is 0, the word at +8 keeps what it held.
u32 N::address_4917a0(u32 record, u32 address, u32 port, u32 id, u32 second) {
    memory.put32(record, memory.u32(address));
    memory.put16(record + 4, static_cast<std::uint16_t>(port));
    memory.put16(record + 6, static_cast<std::uint16_t>(id));
    if (second != 0) memory.put32(record + 8, memory.u32(second));
    return 1;
}

// Sends ten of the twelve bytes. The id at +6 is left out, and read_address_491800 likewise leaves
// that field untouched.
void N::write_address_4917d0(u32 record, u32 writer) {
    put(writer, record, 4);
    put(writer, record + 4, 2);
    put(writer, record + 8, 4);
}

void N::read_address_491800(u32 record, u32 reader) {
    read_491860(reader, record, 4);
    read_491860(reader, record + 4, 2);
    read_491860(reader, record + 8, 4);
}

// ---- Sockets and interfaces ----------------------------------------------------

u32 N::open_socket_491990(u32 kind) {
    // Any kind other than 1 or 2 means the first socket.
    const u32 k = kind == 1 ? 1 : kind == 2 ? 2 : 0;
    const u32 word = kSocketWords[k];
    // A socket is opened on first use and its handle reused from then on.
    if (memory.u32(word) != kFail) return memory.u32(word);
    Frame scratch(*this, 32);
    const u32 cell = scratch.address();
    const u32 name = cell + 16;
    const u32 handle = ws(4, {2, 2, 17});
    memory.put32(word, handle);
    if (handle == kFail) return kFail;
    // Closes the half-made socket and puts kFail back, so the next call starts afresh and does not
    // reuse a closed handle.
    auto give_up = [&] {
        ws(8, {handle});
        memory.put32(word, kFail);
        return kFail;
    };
    // Only the second socket asks for permission to broadcast (SO_BROADCAST); send_491b60 uses it
    // for whatever is not unicast.
    if (k == 1) {
        memory.put32(cell, 1);
        if (ws(19, {handle, 0xFFFF, 32, cell, 4}) != 0) return give_up();
    }
    memory.put16(name, 2);
    memory.put16(name + 2, static_cast<std::uint16_t>(ws(5, {kPorts[k]})));
    memory.put32(name + 4, 0);
    if (static_cast<std::int32_t>(ws(6, {handle, name, 16})) < 0) return give_up();
    // Makes the socket non-blocking. The receive loop drains it until nothing is left, and would
    // otherwise stall the network tick there.
    memory.put32(cell, 1);
    if (static_cast<std::int32_t>(ws(7, {handle, 0x8004667E, cell})) < 0) return give_up();
    return handle;
}

// Answers 1 when at least one entry was returned. A bad handle sets the count to 0, whereas a
// failed query leaves the count as it was.
u32 N::interfaces_516d10(u32 count_address, u32 handle) {
    if (handle == kFail) {
        memory.put32(count_address, 0);
        return 0;
    }
    Frame scratch(*this, 4);
    const u32 returned = scratch.address();
    if (static_cast<std::int32_t>(ws(17, {handle, 0x4004747F, 0, 0, kInterfaceList, 760, returned, 0, 0})) < 0) {
        ws(18, {});
        return 0;
    }
    const u32 bytes = memory.u32(returned);
    // Entries are 76 bytes, so 152 bytes returned means two, and the 760-byte list has room for
    // ten.
    memory.put32(count_address, bytes / 76);
    return bytes > 75 ? 1 : 0;
}

u32 N::local_address_516dc0(u32 count_address) {
    const std::int32_t n = memory.i32(count_address);
    if (n <= 0) return 0;
    auto address = [&](std::int32_t i) { return memory.u32(kInterfaceList + 8 + 76 * static_cast<u32>(i)); };
    // Addresses are in network byte order, so the first octet is the low byte and 0xA8C0 stands
    // for 192 followed by 168. This pass takes the first address outside the 10, 127 and 192.168
    // ranges; the next settles for anything but loopback, and 0 means neither found one.
    for (std::int32_t i = 0; i < n; ++i) {
        const u32 a = address(i);
        const u32 first = a & 0xFF;
        if (first != 10 && first != 127 && (a & 0xFFFF) != 0xA8C0) return a;
    }
    for (std::int32_t i = 0; i < n; ++i)
        if ((address(i) & 0xFF) != 127) return address(i);
    return 0;
}

// The id is the first halfword of the player record that the session holds at +88. It is 0 while
// there is no session or no such record.
u32 N::own_id() {
    const u32 session = memory.u32(kSessionWord);
    if (session == 0) return 0;
    const u32 own = memory.u32(session + 88);
    return own == 0 ? 0 : memory.u16(own);
}

// ---- One datagram --------------------------------------------------------------

u32 N::send_491b60(u32 writer, u32 destination, u32 broadcast) {
    // Only the low byte of broadcast counts. Without a destination the datagram is broadcast
    // whatever the flag says.
    const bool unicast = (broadcast & 0xFF) == 0 && destination != 0;
    const u32 handle = open_socket_491990(unicast ? 0 : 1);
    if (handle == kFail) return 0;
    Frame scratch(*this, 16);
    const u32 to = scratch.address();
    u32 address = 0xFFFFFFFF;
    u32 port = 41455;
    if (destination != 0) {
        const u32 own_public = memory.u32(kOwnPublic);
        // A peer with the same public address as this machine is reached by its second address at
        // +8 and port 41455. Any other peer is reached by its first address and the port recorded
        // with it.
        if (own_public != 0 && own_public == memory.u32(destination)) {
            address = memory.u32(destination + 8);
        } else {
            address = memory.u32(destination);
            port = memory.u16(destination + 4);
        }
    }
    memory.put16(to, 2);
    memory.put16(to + 2, static_cast<std::uint16_t>(ws(5, {port})));
    memory.put32(to + 4, address);
    const u32 buffer = memory.u32(writer + 4);
    const u32 length = memory.u32(writer + 8);
    // In the buffer the first two bytes hold the region's length, but on the wire they carry the
    // sender's id, high byte first. The length is not lost, since the receiver works it out from
    // the datagram's size.
    if (unicast) {
        const u32 id = own_id();
        memory.put8(buffer, static_cast<u8>(id >> 8));
        memory.put8(buffer + 1, static_cast<u8>(id));
    }
    const u32 sent = ws(1, {handle, buffer, length, 0, to, 16});
    // Puts a length back over the id once the datagram has gone: 18 for a 20-byte one.
    if (unicast) memory.put16(buffer, static_cast<std::uint16_t>(length - 2));
    // A datagram sent in part counts as a failure, as does an error.
    return sent == length ? 1 : 0;
}

u32 N::receive_491a90(u32 reader, u32 kind, u32 sender) {
    const u32 handle = open_socket_491990((kind & 0xFF) == 0 ? 0 : 1);
    if (handle == kFail) return 0;
    Frame scratch(*this, 32);
    const u32 from = scratch.address();
    const u32 from_length = from + 16;
    memory.put32(from_length, 16);
    const u32 buffer = memory.u32(reader);
    const u32 count = ws(2, {handle, buffer, memory.u32(reader + 8), 0, from, from_length});
    // An error and an empty socket look the same to the caller, and both end its receive loop.
    if (static_cast<std::int32_t>(count) <= 0) return 0;
    u32 head = 0;
    // Undoes what the sender did to the head: bytes 01 2C become id 300, and the count less 2
    // takes their place for parse_490030 to read as the region's length. The broadcast socket's
    // datagrams carry no id, so their head stays as received and the id is 0.
    if ((kind & 0xFF) == 0) {
        head = memory.u8(buffer) * 256u + memory.u8(buffer + 1);
        memory.put16(buffer, static_cast<std::uint16_t>(count - 2));
    }
    const u32 address = memory.u32(from + 4);
    const u32 port = ws(3, {memory.u16(from + 2)});
    if (sender != 0) {
        memory.put32(sender, address);
        memory.put16(sender + 4, static_cast<std::uint16_t>(port));
        memory.put16(sender + 6, static_cast<std::uint16_t>(head));
    }
    // The reader keeps its own copy of address, port and id, in address-record order, so that
    // reader + 16 can be handed on as a sender. The position goes back to the start.
    memory.put32(reader + 16, address);
    memory.put16(reader + 20, static_cast<std::uint16_t>(port));
    memory.put16(reader + 22, static_cast<std::uint16_t>(head));
    memory.put32(reader + 4, count);
    memory.put32(reader + 12, 0);
    return 1;
}

// ---- A player's output ---------------------------------------------------------

void N::queue_4f4ed0(u32 player, u32 message) {
    // A packet is a two-byte head, the records, and then the lengths of all records but the last.
    // The lengths are held back in the pending table until the flush, because further records must
    // still go in front of them.
    const u32 out = player + kOutput;
    const std::uint64_t c = memory.u32(message + 8);
    const std::uint64_t length = memory.u32(out + 8);
    const std::uint64_t pending = memory.u32(player + kPendingCount);
    const std::uint64_t extra = memory.u32(player + kExtraLength);
    const std::uint64_t capacity = memory.u32(out + 12);
    // In 64 bits: the extra record's length is a guest word and must not
    // wrap the sum into a false fit.
    const std::uint64_t need = length + c + 2 * pending + 2 + extra + (extra != 0 ? 1 : 0);
    // Eight pending lengths fill the table. With the last record, which has none, that makes the
    // nine of kMostRecords.
    if (capacity < need || pending > 7) {
        // A record too large even for an empty packet is dropped without a sign, and what is
        // already queued stays.
        if (capacity < c + 2) return;
        flush_4f4d80(player);
    }
    const u32 now = memory.u32(out + 8);
    // Another record follows, so the previous one now needs a length. With the last record at 2
    // and 12 bytes queued, d is 10 and its type byte gets 0x20 for a one-byte length; from 256 on
    // it gets 0x40 for two bytes. Types must therefore leave both bits clear.
    if (now != 0) {
        const u32 offset = memory.u32(player + kLastRecord);
        const u32 d = now - offset;
        const u32 type = memory.u32(out + 4) + offset;
        memory.put8(type, static_cast<u8>(memory.u8(type) | (d < 256 ? 0x20 : 0x40)));
        const u32 t = memory.u32(player + kPendingCount);
        memory.put32(player + kTransportPending + 4 * t, d);
        memory.put32(player + kPendingCount, t + 1);
    } else {
        // The first record of a packet: reserves the two head bytes, which moves the length to 2.
        // The flush fills them in.
        put_value(out, 0, 2);
    }
    // The record's bytes go behind the packet's, byte by byte as the game
    // copies them; the write position stays where the head word left it.
    const u32 at = memory.u32(out + 8);
    memory.put32(player + kLastRecord, at);
    const u32 buffer = memory.u32(out + 4), source = memory.u32(message + 4);
    for (u32 i = 0; i < static_cast<u32>(c); ++i) memory.put8(buffer + at + i, memory.u8(source + i));
    memory.put32(out + 8, at + static_cast<u32>(c));
}

void N::flush_4f4d80(u32 player) {
    const u32 out = player + kOutput;
    // The queue moves the length but not the position, so the position is brought to the end
    // before the lengths are appended.
    memory.put32(out + 16, memory.u32(out + 8));
    // Goes from newest to oldest, so that the first record's length ends up last. The reader takes
    // lengths off the end while it walks the records forwards.
    for (u32 t = memory.u32(player + kPendingCount); t > 0; --t) {
        const u32 d = memory.u32(player + kTransportPending + 4 * (t - 1));
        if (d < 256)
            write_byte(out, d);
        else
            put_value(out, d, 2);
        memory.put32(player + kPendingCount, t - 1);
    }
    const u32 f = memory.u32(out + 8);
    memory.put32(out + 16, 0);
    // Rewrites the head at position 0. The length stays at f, because position 2 does not exceed
    // it.
    put_value(out, f < 3 ? 0 : f - 2, 2);
    const std::uint64_t extra = memory.u32(player + kExtraLength);
    const std::uint64_t length = memory.u32(out + 8);
    // An extra record that does not fit keeps its length word and waits for a later flush; once
    // copied, it is cleared so that it goes out only once.
    if (extra != 0 && memory.u32(out + 12) >= extra + length + 1) {
        const u32 end = memory.u32(out + 4) + static_cast<u32>(length);
        memory.put8(end, memory.u8(player + kExtraType));
        for (u32 i = 0; i < extra; ++i) memory.put8(end + 1 + i, memory.u8(player + kExtraPayload + i));
        memory.put32(out + 8, static_cast<u32>(length + extra + 1));
        memory.put32(player + kExtraLength, 0);
    }
    send_491b60(out, player + 580, 0);
    // The packet is emptied whether or not the send worked, so a failed one is not tried again
    // from here.
    memory.put32(out + 16, 0);
    memory.put32(out + 8, 0);
    memory.put32(player + 652, 0);
}

// Three things allow a send: bytes already queued, a count at +596 above the session's word at
// +144, or an extra record that has waited until the count at +652 passes 7. The comparisons are
// signed. Receiving from the player zeroes +596, and a flush zeroes +652.
u32 N::may_send_4f4b90(u32 player) {
    if (memory.u32(player + kOutput + 8) != 0) return 1;
    const u32 session = memory.u32(kSessionWord);
    if (session != 0 && memory.i32(session + 144) < memory.i32(player + 596)) return 1;
    return memory.i32(player + 652) > 7 && memory.u32(player + kExtraLength) != 0 ? 1 : 0;
}

void N::send_leave(u32 destination, u32 reason) {
    Frame scratch(*this, 32);
    const u32 writer = scratch.address();
    // The writer takes the first 20 bytes of the scratch area, and its four-byte buffer starts at
    // +24: the head, type 17 and the reason.
    new_writer(writer, writer + 24, 4);
    put_value(writer, 2, 2);
    write_byte(writer, 17);
    write_byte(writer, reason);
    send_491b60(writer, destination, 0);
}

void N::goodbye_4f4cd0(u32 player, u32 reason) {
    // Reason 5 sends nothing, yet the player's word at +8 is set to 7 below all the same.
    if ((reason & 0xFF) != 5) {
        Frame scratch(*this, 32);
        const u32 writer = scratch.address();
        new_writer(writer, writer + 24, 4);
        put_value(writer, 2, 2);
        write_byte(writer, 17);
        write_byte(writer, reason);
        // Datagrams can be lost and no answer is awaited here, so the same one goes out six times.
        for (int i = 0; i < 6; ++i) send_491b60(writer, player + 580, 0);
    }
    memory.put32(player + 8, 7);
}

// ---- Reading a datagram ---------------------------------------------------------

u32 N::parse_490030(u32 reader, u32 player) {
    // Returns 1 when the datagram counts as dealt with. On 0 the receive loop may answer the
    // sender with a leave.
    const std::uint64_t held = memory.u32(reader + 4);
    if (held < 2) malformed("shorter than its head");
    const u32 buffer = memory.u32(reader);
    const u32 head = memory.u16(buffer);
    memory.put32(reader + 12, 2);
    std::uint64_t end = std::uint64_t{head} + 2;
    if (end > held) malformed("region past the bytes held");
    // Counted before any handler runs, so an overfull datagram has no effect at all. An error met
    // later in the walk does not undo the records handled before it.
    if (records_in(buffer, end) > kMostRecords) malformed("more records than any writer sends");
    Frame scratch(*this, 24);
    const u32 sub = scratch.address();
    const u32 session = memory.u32(kSessionWord);
    // What a datagram may make this copy do: one join and one answer to a
    // host-location request, however many such records it carries.
    bool joined = false;
    bool answered = false;
    // The position lives in the reader and moves on only after a record is finished. When a
    // handler throws, it still points at that record, which is how the drop is given its type.
    for (u32 position = 2; position < end; position = memory.u32(reader + 12)) {
        const u32 b = memory.u8(buffer + position);
        // Strips the length bits in the buffer itself, so the handlers see the bare type. b keeps
        // them for the switch below.
        memory.put8(buffer + position, static_cast<u8>(b & 0x9F));
        std::uint64_t length = 0;
        switch (b & 0x60) {
        case 0x20:
            if (end - 1 <= position) malformed("trailer outside the region");
            --end;
            length = memory.u8(buffer + static_cast<u32>(end));
            break;
        case 0x40:
            if (end < 2 || end - 2 <= position) malformed("trailer outside the region");
            end -= 2;
            length = memory.u16(buffer + static_cast<u32>(end));
            break;
        default: length = end - position; break;
        }
        // A record of no length would leave the position where it is, and the loop would never
        // end.
        if (length == 0) malformed("record of length 0");
        if (position + length > end) malformed("record outside the region");
        // A reader over this record alone, standing just past the type byte. Its bytes held are
        // the record's length, so a handler that reads too far is refused at the record's end and
        // cannot run into the next one.
        memory.put32(sub, buffer + position);
        memory.put32(sub + 4, static_cast<u32>(length));
        memory.put32(sub + 8, static_cast<u32>(length));
        memory.put32(sub + 12, 1);
        memory.put16(sub + 20, 41455);
        const u32 type = b & 0x9F;
        const u32 sender = reader + 16;
        switch (type) {
        case 19: {
            Frame cell(*this, 4);
            read_491860(sub, cell.address(), 1);
            if (player != 0 && memory.u8(cell.address()) == 1) memory.put8(player + 17, 1);
            break;
        }
        // Ends the walk as not dealt with; records behind this one are not looked at.
        case 21: return 0;
        case 22:
            if (player != 0) {
                // The sender goes with the record, so that it answers for
                // itself alone whichever body reads it.
                if (bypassed(0x515700))
                    call(0x515700, {sub, player});
                else
                    reset_in_515700(sub, player);
            }
            return 1;
        case 23:
            // From a sender that is no known player this stops the parse with 0, whereas the types
            // that follow are merely skipped in that case.
            if (player == 0) return 0;
            call(0x4F5910, {sub, player});
            break;
        case 24:
            if (player != 0) call(0x4F6020, {sub, player});
            break;
        case 25:
            if (player != 0) call(0x4F4950, {sub}, player);
            break;
        case 28:
            if (player != 0) call(0x4F5970, {sub, player});
            break;
        case 29:
            if (player != 0) call(0x4F59F0, {sub, player});
            break;
        default:
            if (session == 0) break;
            // With the byte at +7 clear, the one status_lines prints as host, records are taken
            // only from the player the session holds at +92. Those from others are passed over
            // without ending the walk.
            if (memory.u8(session + 7) == 0) {
                if (player == 0 || player != memory.u32(session + 92)) break;
                if (call(0x515C30, {type, sub}) == 0) return 0;
                break;
            }
            if (type == 18) {
                if (answered) break;
                answered = true;
            }
            if (type == 10) {
                if (joined) break;
                joined = true;
            }
            if (player == 0) {
                // The second routine is tried only when the first answers 0, and the datagram is
                // given up only when both do.
                if (call(0x516CF0, {type, sub, sender}) == 0 && call(0x516AC0, {type, sub, sender}) == 0) return 0;
            } else if (call(0x516C10, {type, sub, player, sender}) == 0) {
                return 0;
            }
            break;
        }
        memory.put32(reader + 12, static_cast<u32>(position + length));
    }
    return std::uint64_t{head} + 2 >= held ? 1 : 0;
}

// The scratch area holds the reader at 0, the sender's address record at +24 and the 2048-byte
// buffer at +128, which adds up to 2176.
void N::receive_all_490690(u32 flag) {
    Frame scratch(*this, 2176);
    const u32 reader = scratch.address();
    const u32 sender = reader + 24;
    const u32 buffer = reader + 128;
    memory.put32(reader, buffer);
    memory.put32(reader + 8, 2048);
    memory.put16(reader + 20, 41455);
    memory.put16(sender + 4, 41455);
    for (u32 taken = 0; taken < kMaxDatagramsPerCall; ++taken) {
        memory.put32(reader + 12, 0);
        if (receive_491a90(reader, 0, sender) == 0) return;
        // Whatever goes wrong with this datagram drops it alone.
        try {
            const u32 held = memory.u32(reader + 4);
            // Must come before the head is used: for a single byte, the count less 2 was stored
            // there as 0xFFFF.
            if (held < 2) malformed("shorter than its head");
            bool consumed = false;
            const u32 session = memory.u32(kSessionWord);
            // For the lobby session, active and hosting, routine 0x430770 gets the first look,
            // from just past the head. If it declines, the position is put back for the ordinary
            // parse.
            if (session == kLobbySession && memory.u8(session + 5) != 0 && memory.u8(session + 7) != 0) {
                memory.put32(reader + 12, 2);
                if (call(0x430770, {reader}, kLobbySession) != 0)
                    consumed = true;
                else
                    memory.put32(reader + 12, 0);
            }
            if (!consumed && (flag & 0xFF) == 0) {
                u32 player = session != 0 ? find_player_453ee0(session, sender) : 0;
                // The local player's own record is treated as no player, so a datagram matched to
                // it is parsed like one from a stranger. For any other known player, hearing from
                // it resets the count at +596 that may_send_4f4b90 compares.
                if (player != 0 && player != memory.u32(session + 88)) {
                    memory.put32(player + 596, 0);
                    memory.put8(player + 16, 1);
                } else {
                    player = 0;
                }
                // A 0 leads to the leave below, except when the first record is itself of type 17;
                // otherwise two copies could go on answering each other's leaves.
                consumed = parse_490030(reader, player) != 0;
            }
            // Bytes 2 and 3 count only when they were received.
            if (!consumed && held >= 4 && memory.u8(buffer + 2) != 17 && memory.u8(buffer + 3) != 0)
                send_leave(sender, 0);
        } catch (const std::exception& e) {
            // The record the parse stood at, whose handler met the error.
            const u32 at = memory.u32(reader + 12), held = memory.u32(reader + 4);
            // The type is looked up only when the position lies on a received byte behind the
            // head. At position 0, before the parse began, the drop is filed under kNoRecord.
            drop(at >= 2 && at < held && held <= 2048 ? memory.u8(buffer + at) & 0x9Fu : NativeNetworkStats::kNoRecord,
                 e.what());
        }
    }
}

}  // namespace lan
}  // namespace velora::platform

// The LAN lobby's twin cases: the listener base and its records, the
// session's chain and seat count, the address and byte streams, the lobby's
// current session, tick, search and join, and the network message.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "support/lan_twin_rulings.h"
#include "support/network_twin_cases.h"

namespace velora::test::lobby_cases {

using test_support::TwinBytes;
using test_support::TwinCase;
using test_support::twin;

// Scratch records of the cases.
inline constexpr std::uint32_t kPacket = twin(0x000), kPacketData = twin(0x040), kWriter = twin(0x100),
                               kWriterData = twin(0x140), kAddress = twin(0x200), kSource = twin(0x300),
                               kSession = twin(0x400), kListeners = twin(0x800), kResetTable = twin(0x900),
                               kStartTable = twin(0x980);
// Routine addresses that the scratch tables below carry as slots. Both routines also have direct
// cases in this table, so a failure there points at the routine and not at the dispatch through a
// slot.
inline constexpr std::uint32_t kClearSlot = 0x48F900, kArmSlot = 0x430EE0;
inline constexpr std::uint32_t kLobby = 0x988DC8, kJoin = 0x988EB4, kHostCount = 0x659930, kLanState = 0x659944;
inline constexpr std::uint32_t kHosts = 0x7DBDB8;
// The order is part of the expected result: making the lobby current must link the listeners in
// this order. Each five-word listener ends at or before the next address, and the first ends
// exactly at kLobby, so placing all five overwrites neither a neighbour nor the lobby.
inline constexpr std::uint32_t kLobbyListeners[5] = {0x988DB4, 0x988E78, 0x988E8C, 0x988EB4, 0x830BEC};
inline constexpr std::uint32_t kNone = 0xFFFFFFFF;

// Words are little-endian in the twin's memory, so the word 0x0A01A8C0 and the bytes C0 A8 01 0A
// are the same content. Cases mix W and B on that basis.
inline TwinBytes W(std::uint32_t at, std::initializer_list<std::uint32_t> w) { return TwinBytes::words(at, w); }
inline TwinBytes B(std::uint32_t at, std::vector<std::uint8_t> b) { return TwinBytes::raw(at, std::move(b)); }

// A listener whose slot 1 clears its event record, with the record given.
inline TwinBytes busy_listener(std::uint32_t at, std::uint32_t next = 0) {
    // Word 0 is the table, words 1 to 3 are the event record and word 4, at +16, links to the next
    // listener. The values 7, 9 and 5 all differ from the cleared 0, 0 and kNone, so a skipped
    // store shows.
    return W(at, {kResetTable, 7, 9, 5, next});
}
// Table and link must survive a clear: the chain is still walked through the link after the
// listener's slot has run.
inline TwinBytes cleared_listener(std::uint32_t at, std::uint32_t next = 0) {
    return W(at, {kResetTable, 0, 0, kNone, next});
}
// The tables the listeners' slots come from.
inline TwinBytes reset_table() { return W(kResetTable, {0, kClearSlot}); }
// Slots count from 0 and take four bytes each, so slot 3 is at +12.
inline TwinBytes start_table() { return W(kStartTable, {0, 0, 0, kArmSlot}); }

// Each row gives the name, routine, object, arguments, memory placed before, memory expected
// after, result, mask of the result bits that count, bytes of arguments the routine pops, and the
// calls expected, with a ruling reason on some rows. A mask of 0 leaves the result open and 0xFF
// compares its low byte. The popped bytes are four per argument, or 0 for routines that leave
// their arguments to the caller.
inline std::vector<TwinCase> lobby_twin_cases() {
    std::vector<TwinCase> t;
    // ---- Listener base and event records ----
    t.push_back({"listener base", 0x48F910, kListeners, {}, {W(kListeners, {1, 2, 3, 4, 5})},
                 {W(kListeners, {0x627C30, 0, 0, kNone, 0})}, kListeners, 0xFFFFFFFF, 0, {}});
    t.push_back({"event clear keeps vptr and link", 0x48F900, kListeners, {}, {W(kListeners, {0x1234, 7, 9, 5, 0x88})},
                 {W(kListeners, {0x1234, 0, 0, kNone, 0x88})}, 0, 0xFFFFFFFF, 0, {}});
    // This routine takes the event record itself, so the object is the listener plus 4. The memory
    // result matches the case above, which takes the listener and steps over its table word.
    t.push_back({"record clear", 0x48F8E0, kListeners + 4, {}, {W(kListeners, {0x1234, 7, 9, 5, 0x88})},
                 {W(kListeners, {0x1234, 0, 0, kNone, 0x88})}, 0, 0, 0, {}});
    t.push_back({"first word", 0x48C360, kSource, {}, {W(kSource, {0xCAFE0001})}, {}, 0xCAFE0001, 0xFFFFFFFF, 0, {}});
    // ---- The listener chain and the seat count ----
    t.push_back({"append to an empty chain", 0x453C10, kSession, {kListeners}, {W(kSession + 12, {0})},
                 {W(kSession + 12, {kListeners})}, kSession + 12, 0xFFFFFFFF, 4, {}, test_support::lan_twin_ruling_reason(0x453C10)});
    // The walk goes from the head at +12 to the first listener, through its link at +16 to the
    // second, and finds 0 in the link at kListeners + 48. The new listener is stored there, and
    // the address of that link is the result.
    t.push_back({"append a third listener", 0x453C10, kSession, {kListeners + 64},
                 {W(kSession + 12, {kListeners}), W(kListeners + 16, {kListeners + 32}), W(kListeners + 48, {0}),
                  W(kListeners + 80, {0})},
                 {W(kListeners + 48, {kListeners + 64})}, kListeners + 48, 0xFFFFFFFF, 4, {}, test_support::lan_twin_ruling_reason(0x453C10)});
    t.push_back({"reset with an empty chain", 0x453C40, kSession, {}, {W(kSession + 12, {0})}, {W(kSession + 12, {0})},
                 0, 0, 0, {}});
    // The reset calls slot 1 of each listener, which is why the table must be placed as well. Both
    // links are expected unchanged.
    t.push_back({"reset every listener in order", 0x453C40, kSession, {},
                 {reset_table(), W(kSession + 12, {kListeners}), busy_listener(kListeners, kListeners + 32),
                  busy_listener(kListeners + 32)},
                 {cleared_listener(kListeners, kListeners + 32), cleared_listener(kListeners + 32)}, 0, 0, 0, {}});
    // Players of states 2, 7 and 0 with 1, 3 and 4 seats.
    const TwinBytes players = W(kSession + 20, {3, twin(0x500), twin(0x600), twin(0x700)});
    // The session holds a count at +20 and player pointers from +24; a player has its state at +8
    // and its seats at +24. Only state 2 counts here, so 1 seat is taken. The limit is the byte at
    // 0x65A7A7 plus 2, and 4 + 2 - 1 leaves 5 free.
    t.push_back({"seats of active players", 0x453F80, kSession, {kSource, kSource + 4},
                 {players, W(twin(0x508), {2}), W(twin(0x518), {1}), W(twin(0x608), {7}), W(twin(0x618), {3}),
                  W(twin(0x708), {0}), W(twin(0x718), {4}), B(0x65A7A7, {4})},
                 {W(kSource, {1, 5})}, 0, 0, 8, {}});
    // The limit byte is signed: 0xFF is -1, so the limit is -1 + 2 = 1, and 1 - 3 taken seats
    // gives -2. Read as unsigned it would give 254, and a clamp would give 0.
    t.push_back({"overfull seats are negative", 0x453F80, kSession, {kSource, kSource + 4},
                 {players, W(twin(0x508), {2}), W(twin(0x518), {3}), W(twin(0x608), {0}), W(twin(0x708), {0}),
                  B(0x65A7A7, {0xFF})},
                 {W(kSource, {3, 0xFFFFFFFE})}, 0, 0, 8, {}});
    // Both outputs start at 9 to prove they are written even when the loop has nothing to visit: 0
    // taken and 4 + 2 = 6 free.
    t.push_back({"no players", 0x453F80, kSession, {kSource, kSource + 4},
                 {W(kSession + 20, {0}), B(0x65A7A7, {4}), W(kSource, {9, 9})}, {W(kSource, {0, 6})}, 0, 0, 8, {}});
    // ---- Address records and byte streams ----
    t.push_back({"address without a second address", 0x4917A0, kAddress, {kSource, 41455, 0x1234, 0},
                 {W(kSource, {0x0A01A8C0}), W(kAddress, {0, 0, 0xEEEE})},
                 {W(kAddress, {0x0A01A8C0, 0x1234A1EF, 0xEEEE})}, 1, 0xFF, 16, {}});
    // The port goes in the low half of the second word and the third argument in the high half:
    // 41457 is 0xA1F1. The fourth argument is a pointer; when it is null, as in the case above,
    // the third word keeps its old content.
    t.push_back({"address with a second address", 0x4917A0, kAddress, {kSource, 41457, 0, kSource + 4},
                 {W(kSource, {0x0A01A8C0, 0x0B01A8C0}), W(kAddress, {0, 0, 0xEEEE})},
                 {W(kAddress, {0x0A01A8C0, 0x0000A1F1, 0x0B01A8C0})}, 1, 0xFF, 16, {}});
    // Writer layout: table, data pointer, length at +8, capacity at +12 and cursor at +16.
    const TwinBytes writer = W(kWriter, {0x627C48, kWriterData, 0, 64, 0});
    // Ten bytes go out: four of the first address, two of the port and four of the second address.
    // The 0x5555 in the high half of the port word must not reach the stream.
    t.push_back({"address field written", 0x4917D0, kAddress, {kWriter},
                 {writer, W(kAddress, {0x0A01A8C0, 0x5555A1EF, 0x0B01A8C0})},
                 {B(kWriterData, {0xC0, 0xA8, 0x01, 0x0A, 0xEF, 0xA1, 0xC0, 0xA8, 0x01, 0x0B}), W(kWriter + 8, {10, 64, 10})},
                 0, 0, 4, {}});
    // A packet has no table word, so its length is at +4 and its cursor at +12, unlike the
    // writer's.
    const TwinBytes packet = W(kPacket, {kPacketData, 12, 64, 2});
    // Reading starts at cursor 2 and takes ten bytes, ending at 12. The port replaces the low half
    // of its word, so 0x7777 stays above it. The result points just past the three-word record.
    t.push_back({"address field read keeps the head", 0x491800, kAddress, {kPacket},
                 {packet, B(kPacketData, {0, 0, 0xC0, 0xA8, 0x01, 0x0A, 0xEF, 0xA1, 0xC0, 0xA8, 0x01, 0x0B}),
                  W(kAddress, {0, 0x77770000, 0})},
                 {W(kAddress, {0x0A01A8C0, 0x7777A1EF, 0x0B01A8C0}), W(kPacket + 12, {12})}, kAddress + 12,
                 0xFFFFFFFF, 4, {}, test_support::lan_twin_ruling_reason(0x491800)});
    // From cursor 2, three bytes are 3, 4 and 5, and the cursor moves to 5. The result is the
    // destination's end, kSource + 3, so a read of no bytes returns the destination itself.
    t.push_back({"bytes read at the cursor", 0x491860, kPacket, {kSource, 3},
                 {W(kPacket, {kPacketData, 9, 64, 2}), B(kPacketData, {1, 2, 3, 4, 5, 6, 7, 8, 9})},
                 {B(kSource, {3, 4, 5}), W(kPacket + 12, {5})}, kSource + 3, 0xFFFFFFFF, 8, {},
                 test_support::lan_twin_ruling_reason(0x491860)});
    t.push_back({"no bytes read", 0x491860, kPacket, {kSource, 0}, {W(kPacket, {kPacketData, 9, 64, 4})},
                 {W(kPacket + 12, {4})}, kSource, 0xFFFFFFFF, 8, {}, test_support::lan_twin_ruling_reason(0x491860)});
    // The length becomes the larger of itself and the cursor after the append, even when nothing
    // is copied: cursor 7 raises length 3 to 7. The result is the new cursor.
    t.push_back({"no bytes appended past the length", 0x491900, kWriter, {kSource, 0},
                 {W(kWriter, {0x627C48, kWriterData, 3, 64, 7})}, {W(kWriter + 8, {7, 64, 7})}, 7, 0xFFFFFFFF, 8, {}});
    // The length is compared as signed. 0xB1000006 is negative, so the cursor 1 + 2 = 3 is larger
    // and replaces it; an unsigned comparison would keep the old length.
    t.push_back({"an append raises a negative length", 0x491900, kWriter, {kSource, 2},
                 {W(kWriter, {0x627C48, kWriterData, 0xB1000006, 64, 1}), B(kSource, {1, 2})},
                 {B(kWriterData + 1, {1, 2}), W(kWriter + 8, {3, 64, 3})}, 3, 0xFFFFFFFF, 8, {}});
    // The tracked append has the same length rule, and also sets the flag byte at +22 when a
    // written byte differs from the one it replaces.
    t.push_back({"a tracked append raises a negative length", 0x491940, kWriter, {kSource, 2},
                 {W(kWriter, {0x627C48, kWriterData, 0xB1000006, 64, 1, 0}), B(kSource, {1, 2})},
                 {B(kWriterData + 1, {1, 2}), W(kWriter + 8, {3, 64, 3}), B(kWriter + 22, {1})}, 0, 0, 8, {}});
    // The source runs over the writer's own changed flag: the flag is set at
    // the first differing byte, so the copy reads it set.
    t.push_back({"a tracked append reads its own flag as set", 0x491940, kWriter, {kWriter + 21, 3},
                 {W(kWriter, {0x627C48, kWriter + 24, 0, 64, 0, 0}), B(kWriter + 24, {9, 9, 9})},
                 {B(kWriter + 22, {1}), B(kWriter + 24, {0, 1, 0}), W(kWriter + 8, {3, 64, 3})}, 0, 0, 8, {}});
    // Writing two bytes at cursor 1 ends at 3, still below length 6, so the length stays and the
    // bytes after the cursor survive.
    t.push_back({"appends below the length overwrite", 0x491900, kWriter, {kSource, 2},
                 {W(kWriter, {0x627C48, kWriterData, 6, 64, 1}), B(kWriterData, {9, 9, 9, 9, 9, 9}), B(kSource, {1, 2})},
                 {B(kWriterData, {9, 1, 2, 9, 9, 9}), W(kWriter + 8, {6, 64, 3})}, 3, 0xFFFFFFFF, 8, {}});
    // ---- The lobby ----
    {
        // The chain head at kLobby + 12 starts at 0, which is what makes the routine append its
        // five listeners. Their events are then reset through slot 1, so the table is placed too.
        TwinCase c{"make the lobby current", 0x430630, kLobby, {}, {reset_table(), W(kLobby, {0x627BC8, 0x01010101, 0, 0})},
                   {}, 0, 0, 0, {}};
        for (std::uint32_t l : kLobbyListeners) c.placed.push_back(busy_listener(l));
        // Each listener links to the one after it in the array and the last ends the chain with 0.
        for (int i = 0; i < 5; ++i) c.expected.push_back(cleared_listener(kLobbyListeners[i], i < 4 ? kLobbyListeners[i + 1] : 0));
        c.expected.push_back(W(kLobby + 12, {kLobbyListeners[0]}));
        c.expected.push_back(W(0x7D68AC, {kLobby}));
        c.expected.push_back(B(kLobby + 4, {0, 1}));
        t.push_back(c);
        // A chain other code made is reset as it is.
        TwinCase d{"a chain already made is not appended to", 0x430630, kLobby, {},
                   {reset_table(), W(kLobby, {0x627BC8, 1, 0, kListeners}), busy_listener(kListeners)},
                   {cleared_listener(kListeners), W(kLobby + 12, {kListeners}), W(0x7D68AC, {kLobby})}, 0, 0, 0, {}};
        t.push_back(d);
    }
    // A count below 61 goes up by one. At 61 it returns to 0, the call to 0x56EE70 is expected,
    // and the event record may be cleared depending on the LAN state.
    auto tick = [&](const char* name, std::uint32_t count, std::uint32_t state, bool cleared, std::uint32_t after) {
        t.push_back({name, 0x4305B0, kListeners, {}, {busy_listener(kListeners), W(0x98ABDC, {count}), W(kLanState, {state})},
                     {cleared ? cleared_listener(kListeners) : busy_listener(kListeners), W(0x98ABDC, {after})}, 0, 0, 0,
                     count == 61 ? std::vector<std::uint32_t>{0x56EE70} : std::vector<std::uint32_t>{}});
    };
    tick("tick counts", 5, 2, false, 6);
    // The count is tested before it is raised, so 60 still becomes 61 without a restart. With the
    // next row this pins both sides of the limit.
    tick("tick at 60 still counts", 60, 2, false, 61);
    tick("the 62nd tick clears in state 2", 61, 2, true, 0);
    tick("the 62nd tick restarts in state 3", 61, 3, false, 0);
    tick("the 62nd tick restarts in state 0x12", 61, 0x12, false, 0);
    // The comparison is signed: 0x80000000 is the most negative value, so it lies below 61 and is
    // raised like a small count.
    tick("a count past 2^31 is below 61 and counts on", 0x80000000, 2, false, 0x80000001);
    // Without a session no status word is stored; both answer the word the
    // LAN state makes.
    t.push_back({"host messages without a session", 0x5163C0, 0, {},
                 {W(0x7D68AC, {0}), W(0x7D68A4, {0}), W(kLanState, {1})}, {}, 100, 0xFFFFFFFF, 0, {}});
    t.push_back({"host messages without a session, not racing", 0x5163C0, 0, {},
                 {W(0x7D68AC, {0}), W(0x7D68A4, {0}), W(kLanState, {2})}, {}, kNone, 0xFFFFFFFF, 0, {}});
    // The countdown at +20 becomes 60 and the host count is emptied. At +24 just the first byte is
    // cleared; the three bytes after it must keep their 1.
    t.push_back({"search start", 0x4306A0, kLobby, {}, {W(0x988E8C, {0x627C4C, 7, 9, 5, 0, 0, 0x01010101}), W(kHostCount, {4})},
                 {W(0x988E8C, {0x627C4C, 1, 0, kNone, 0, 60}), B(0x988EA4, {0, 1, 1, 1}), W(kHostCount, {0})}, 0,
                 0xFFFFFFFF, 0, {}});
    t.push_back({"search aimed", 0x4306D0, kLobby, {0x0A01A8C0}, {W(0x988EA8, {0, 0x5555, 0xEEEE})},
                 {W(0x988EA8, {0x0A01A8C0, 41455, 0xEEEE})}, 0, 0, 4, {}});
    // Unlike a search start, the reset leaves the host count at 3 and the byte at +24 set. The
    // aimed address goes to 0 and its port word to 41455 as a whole, so the old high half 0x1234
    // is gone.
    t.push_back({"search reset", 0x430B00, 0x988E8C, {},
                 {W(0x988E8C, {0x627C4C, 1, 0, kNone, 0, 33, 1, 0x0A01A8C0, 0x1234A1F1}), W(kHostCount, {3})},
                 {W(0x988E8C, {0x627C4C, 0, 0, kNone, 0, 0, 1, 0, 41455}), W(kHostCount, {3})}, 0, 0, 0, {}});
    // ---- Joining ----
    auto join = [&](const char* name, std::uint32_t index, std::uint32_t ip) {
        // Host entries are 144 bytes apart with the address at +32, so entry 24 is read at kHosts
        // + 3488. The index is stored as given, valid or not, the port is 41455, and the join
        // record is started through slot 3.
        t.push_back({name, 0x430700, kLobby, {index, 0},
                     {start_table(), W(kJoin, {kStartTable, 7, 9, 5, 0, 0}), W(kHosts + 32, {0x0A01A8C0}),
                      W(kHosts + 144 * 24 + 32, {0x1801A8C0})},
                     {W(kJoin, {kStartTable, 1, 0, kNone, 0, 5}), W(0x988ED0, {index}), W(0x7D689C, {ip}),
                      W(0x7D6898, {41455}), W(0x830C08, {kJoin})},
                     0, 0, 8, {}});
    };
    join("join entry 0", 0, 0x0A01A8C0);
    join("join entry 24", 24, 0x1801A8C0);
    // Index 24 is the last that finds an address. Both -1 and 25 must give address 0 while the
    // join still starts.
    join("join no entry (-1)", kNone, 0);
    join("join past the table (25)", 25, 0);
    // A join by address has no table index, so kNone is stored, and the port comes from the
    // record: 0xA1F1 is 41457, not the 41455 of a join by index.
    t.push_back({"join an address keeps its port", 0x430740, kLobby, {kAddress},
                 {start_table(), W(kJoin, {kStartTable, 7, 9, 5, 0, 0}), W(kAddress, {0x0A01A8C0, 0x0000A1F1, 0})},
                 {W(kJoin, {kStartTable, 1, 0, kNone, 0, 5}), W(0x988ED0, {kNone}), W(0x7D689C, {0x0A01A8C0}),
                  W(0x7D6898, {41457}), W(0x830C08, {kJoin})},
                 0, 0, 4, {}});
    t.push_back({"join start", 0x430EE0, kListeners, {}, {W(kListeners, {0x1234, 7, 9, kNone, 0, 2})},
                 {W(kListeners, {0x1234, 1, 0, kNone, 0, 5})}, 0, 0, 0, {}});
    // Going through the slot gives the same record as the direct case above, and the caller also
    // stores the listener at 0x830C08.
    t.push_back({"start through slot 3", 0x491E60, kListeners, {}, {start_table(), W(kListeners, {kStartTable, 7, 9, 5, 0, 0})},
                 {W(kListeners, {kStartTable, 1, 0, kNone, 0, 5}), W(0x830C08, {kListeners})}, 0, 0, 0, {}});
    // ---- The search answer while the lobby does not host ----
    const TwinBytes query = W(kPacket, {kPacketData, 3, 64, 2});
    // The cursor stands on the type byte, 26. The lobby's hosting byte at +7 is 1 here, so the
    // refusal comes from the current session alone; the next case reverses the two conditions. The
    // cursor must not move.
    t.push_back({"no answer while another session is current", 0x430770, kLobby, {kPacket},
                 {query, B(kPacketData, {1, 0, 26}), W(0x7D68AC, {0x98A650}), B(kLobby + 4, {0, 1, 0, 1})},
                 {W(kPacket + 12, {2})}, 0, 0xFF, 4, {}});
    t.push_back({"no answer while the lobby does not host", 0x430770, kLobby, {kPacket},
                 {query, B(kPacketData, {1, 0, 26}), W(0x7D68AC, {kLobby}), B(kLobby + 4, {0, 1, 0, 0})},
                 {W(kPacket + 12, {2})}, 0, 0xFF, 4, {}});
    // The type byte has been consumed when 27 is turned down: the cursor is at 3, not 2, and the
    // low byte of the result is 0.
    t.push_back({"another type is left to the receive loop", 0x4307B0, kPacket, {},
                 {query, B(kPacketData, {1, 0, 27}), W(0x7D68AC, {kLobby}), B(kLobby + 4, {0, 1, 0, 1})},
                 {W(kPacket + 12, {3})}, 0, 0xFF, 0, {}});
    // ---- The network message ----
    {
        TwinCase c{"message set", 0x492690, 0, {24, kSource, kNone, 10}, {TwinBytes::text(kSource, "host left")}, {}, 1,
                   0xFF, 0, {0x581780}};
        // The whole 4096-byte buffer is compared. It ends at 0x65E00C, where the two number
        // arguments follow.
        std::vector<std::uint8_t> text(4096, 0);
        const std::string said = "host left";
        for (std::size_t i = 0; i < said.size(); ++i) text[i] = static_cast<std::uint8_t>(said[i]);
        // A stale byte well past the nine characters proves that the rest of the buffer is zeroed
        // and not merely terminated.
        c.placed.push_back(B(0x65D00C + 200, {0x55}));
        c.expected.push_back(W(0x65D008, {kNone}));
        c.expected.push_back(B(0x65D00C, text));
        c.expected.push_back(W(0x65E00C, {24, 10}));
        t.push_back(c);
    }
    // ---- The library's text copy, log site and handle release ----
    {
        const std::vector<std::uint8_t> fill(7, 0xEE);
        // The result is the source's full length whatever the size allowed, so a caller can tell a
        // cut copy by a result not below the size. The 0xEE bytes show any write beyond the
        // terminator.
        auto copy = [&](const char* name, const char* source, std::uint32_t size, std::uint32_t length,
                        std::vector<std::uint8_t> written) {
            t.push_back({name, 0x431BA0, 0, {kWriterData, kSource, size},
                         {TwinBytes::text(kSource, source), B(kWriterData, fill)}, {B(kWriterData, std::move(written))},
                         length, 0xFFFFFFFF, 0, {}});
        };
        // Size 4 includes the terminator, leaving room for three characters; the result is still
        // 5.
        copy("hello cut to 4", "hello", 4, 5, {'h', 'e', 'l', 0, 0xEE});
        copy("hello in 6", "hello", 6, 5, {'h', 'e', 'l', 'l', 'o', 0, 0xEE});
        copy("hello in 7", "hello", 7, 5, {'h', 'e', 'l', 'l', 'o', 0, 0xEE});
        // With size 0 there is no room even for the terminator, so the destination must stay as it
        // was.
        copy("hello in 0", "hello", 0, 5, fill);
        copy("empty in 1", "", 1, 0, {0, 0xEE});
    }
    // The four arguments land in order in four words. The fifth word guards the end of the record.
    t.push_back({"log site", 0x523E40, kAddress, {0x5EB244, 0x5EB440, 158, 0x5EA764}, {W(kAddress, {0, 0, 0, 0, 0xEEEE})},
                 {W(kAddress, {0x5EB244, 0x5EB440, 158, 0x5EA764, 0xEEEE})}, kAddress, 0xFFFFFFFF, 16, {}});
    // A reply held twice: one reference goes with the handle; none left to
    // destroy.
    t.push_back({"handle release keeps a shared reply", 0x525F80, kSource, {},
                 {W(kSource, {2, kPacket}), W(kPacket, {0x1234, 2})}, {W(kSource, {0, 0}), W(kPacket, {0x1234, 1})}, 0, 0, 0,
                 {}});
    t.push_back({"handle release without a reply", 0x525F80, kSource, {}, {W(kSource, {2, 0})}, {W(kSource, {0, 0})}, 0, 0,
                 0, {}});
    // ---- The lobby's session start (the library branch is the translation's
    // alone, by the native row's ruling) ----
    auto start = [&](const char* name, std::uint32_t hosting, bool hosts) {
        // The player's record begins exactly where the six 20-byte race records end: 0x7D68E0 +
        // 120 is 0x7D6958.
        constexpr std::uint32_t kPlayer = 0x7D6958, kIp = 0x0A01A8C0;
        TwinCase c{name, 0x454C60, kLobby, {hosting},
                   {W(0x7D68AC, {kLobby}), W(0x7D6894, {kIp}), W(kLanState, {1}), W(0x63D9C8, {0xC0C0}),
                    W(kLobby + 20, {3}), W(kLobby + 96, {3}), B(kLobby + 5, {0, 9, 9}),
                    B(0x7D68E0, std::vector<std::uint8_t>(120, 0xEE))},
                   {B(kLobby + 5, {1, 0, static_cast<std::uint8_t>(hosts ? 1 : 0)}), W(kLobby + 20, {1, kPlayer}),
                    W(kLobby + 88, {kPlayer, hosts ? kPlayer : 0, 0}), W(kLobby + 144, {0xC0C0, 3600, 3600, 0, 2, kNone}),
                    W(kPlayer + 580, {kIp, 41455, kIp})},
                   0, 0, 4, {}};
        // The six race records, each reset on its own record.
        for (std::uint32_t r = 0x7D68E0; r < 0x7D68E0 + 120; r += 20)
            c.expected.push_back(B(r, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0xEE, 0xEE, 0xEE, 0, 0, 0, 0}));
        // The calls follow the order of the work: six, as many as there are race records, then
        // eight, then two single calls. Hosting adds two more at the end.
        for (int i = 0; i < 6; ++i) c.calls.push_back(0x4F58F0);
        for (int i = 0; i < 8; ++i) c.calls.push_back(0x491890);
        c.calls.push_back(0x453DF0);
        c.calls.push_back(0x4F4590);
        if (hosts) {
            // State 2 is the one the seat count treats as active, so a hosting player takes up
            // seats at once.
            c.expected.push_back(W(kPlayer + 8, {2}));
            c.calls.push_back(0x453FE0);
            c.calls.push_back(0x4F46A0);
        }
        t.push_back(c);
    };
    start("the lobby started as host", 1, true);
    // Just the low byte of the argument is tested, and that of 0x100 is 0.
    start("a hosting word of 0x100 counts as 0", 0x100, false);
    // ---- The host's publisher: host open, close, and the withdraw's start ----
    constexpr std::uint32_t kPublisher = 0x988ED4, kSettings = 0x77FF90, kWithdraw = 0x988EFC;
    // The player limit is raised to at least 2, then the private places are cut to at most the
    // limit minus 1. Limit 4 with 5 private places gives 3, which leaves one public place.
    auto open = [&](const char* name, std::uint8_t max, std::uint8_t priv, std::uint32_t max_after,
                    std::uint32_t priv_after) {
        t.push_back({name, 0x431B10, 0, {1},
                     {B(0x65A7B1, {max, priv}), W(kSettings + 8, {9, 9, 9}), W(kPublisher + 4, {7, 9, 5}),
                      W(kPublisher + 32, {55})},
                     {W(0x7D68AC, {0x98A650}), W(kSettings, {max_after, priv_after, 0, 0}), B(kSettings + 16, {0}),
                      W(kPublisher + 4, {1, 0, kNone}), W(kPublisher + 32, {0})},
                     0, 0, 4, {0x581780}});
    };
    open("host open: at least two players", 1, 0, 2, 0);
    open("host open: a public place left", 4, 5, 4, 3);
    open("host open: limits kept", 4, 2, 4, 2);
    // The record at +20 points to a handle, which is released as in the handle cases above before
    // the pointer and the words after it are zeroed.
    t.push_back({"publisher close", 0x431380, kPublisher, {},
                 {W(kPublisher + 4, {2, 11, 5}), W(kPublisher + 20, {kSource, 0, 4, 5}), B(kPublisher + 36, {1}),
                  W(kSource, {2, 0})},
                 {W(kPublisher + 4, {0, 0, kNone}), W(kPublisher + 20, {0, 0, 0, 0}), B(kPublisher + 36, {0}),
                  W(kSource, {0, 0})},
                 0, 0, 0, {}});
    // The word at +24 is set to kNone while the 44 after it must stay, which marks the end of what
    // the start resets.
    t.push_back({"withdraw start", 0x432C60, kWithdraw, {}, {W(kWithdraw + 4, {5, 7, 9}), W(kWithdraw + 24, {3, 44})},
                 {W(kWithdraw + 4, {1, 0, kNone}), W(kWithdraw + 24, {kNone, 44})}, 0, 0, 0, {}});
    return t;
}

// The addresses of the table, as VLR_NET_TR lists them.
inline std::string lobby_twin_addresses() {
    std::string list;
    std::vector<std::uint32_t> seen;
    // The table is built anew here, and the range-for keeps that temporary vector alive for the
    // whole loop, so the reference c stays valid.
    for (const TwinCase& c : lobby_twin_cases()) {
        bool known = false;
        // The first appearance sets the order and repeats are dropped: 0x453C10 has two cases and
        // is listed once.
        for (std::uint32_t a : seen) known = known || a == c.routine;
        if (known) continue;
        seen.push_back(c.routine);
        char text[16];
        // Lowercase hex without a prefix, with a comma before every entry but the first:
        // 48f910,48f900. The longest piece is a comma, eight digits and the terminator, ten bytes
        // of the sixteen.
        std::snprintf(text, sizeof text, "%s%x", list.empty() ? "" : ",", c.routine);
        list += text;
    }
    return list;
}

}  // namespace velora::test::lobby_cases

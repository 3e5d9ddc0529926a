// The LAN session records' twin cases: the busy test of a listener chain,
// players by id, the player reset and removal, the players recently met,
// the packet stream's reset and word read, the lobby state, the course test
// of the race settings record and the criteria record. One table for the
// native rows, the network set's translations and the bulk set's copies.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/lan_twin_rulings.h"
#include "support/network_twin_cases.h"

namespace velora::test::lan_records_cases {

using test_support::TwinBytes;
using test_support::TwinCase;
using test_support::twin;

// These are fixed addresses in the guest image, so the blocks mapped by map_records must cover
// them. The lobby and game sessions share one block from 0x988D00, and kHolder has a small block
// of its own.
inline constexpr std::uint32_t kCurrent = 0x7D68AC, kLobby = 0x988DC8, kGame = 0x98A650, kHolder = 0x830BEC;
// The players lie back to back, 2160 bytes apart, and map_records maps ten of them from kPlayers.
inline constexpr std::uint32_t kPlayers = 0x7D6958, kPlayerBytes = 2160;
// The count word sits directly behind ten slots: 10 * 136 = 0x550, and 0x7DCBE0 + 0x550 =
// 0x7DD130. An eleventh slot would therefore overwrite the count.
inline constexpr std::uint32_t kSlots = 0x7DCBE0, kSlotCount = 0x7DD130, kSlotBytes = 136;
// kOccupied is the first of two adjacent counters, both of which go down by one in the hosting
// removal. The gate is a single byte in the word just before the lobby state, so the cases lay and
// check it with B, not W.
inline constexpr std::uint32_t kOccupied = 0x77FF98, kLobbyState = 0x7D68D8, kGate = 0x7D68D4;
// The criteria record is checked as 14 words and the indices as 10. Ten words from 0x8360D8 end
// exactly at 0x836100, where the mapped block ends, so an eleventh index would need a larger
// block.
inline constexpr std::uint32_t kCriteria = 0x77FFEC, kIndices = 0x8360D8, kNetObject = 0x659930;
// A class whose slot 1 stores its one argument over the object's first word
// (0x4F1CE0, which every runner answers): the lobby state's hand-on shows.
inline constexpr std::uint32_t kSession = twin(0x000), kClass = twin(0x0C0), kListener1 = twin(0x100),
                               kListener2 = twin(0x120), kIdA = twin(0x200), kIdB = twin(0x210),
                               kStream = twin(0x300), kStreamData = twin(0x340), kRecord = twin(0x400),
                               kSettings = twin(0x500), kQueryCriteria = twin(0x600);
// kAny is the word with all bits set. It serves as the expected -1 in records, as a negative count
// and as a full course mask.
inline constexpr std::uint32_t kStoreFirstWord = 0x4F1CE0, kAny = 0xFFFFFFFF;

// k is not checked. player(1) is 0x7D6958 + 0x870 = 0x7D71C8, and an index past 9 leaves the
// mapped players.
inline constexpr std::uint32_t player(std::uint32_t k) { return kPlayers + kPlayerBytes * k; }
// k must stay below 10, because slot(10) is the address of kSlotCount itself.
inline constexpr std::uint32_t slot(std::uint32_t k) { return kSlots + kSlotBytes * k; }

// The short names keep the rows of the table readable. W lays 32-bit words one after another from
// the address, so {4, 2} at kOccupied covers both counters.
inline TwinBytes W(std::uint32_t at, std::initializer_list<std::uint32_t> w) { return TwinBytes::words(at, w); }
// B is for fields narrower than a word, such as the gate or a player's 16-bit id, where W would
// also lay or check the neighbouring bytes.
inline TwinBytes B(std::uint32_t at, std::vector<std::uint8_t> b) { return TwinBytes::raw(at, std::move(b)); }
// Filling a whole record with one value lets a case tell which record ended up where, and whether
// all of its bytes moved.
inline TwinBytes fill(std::uint32_t at, std::uint32_t n, std::uint8_t v) { return B(at, std::vector<std::uint8_t>(n, v)); }

// A used slot or information record: a name, a key pair, byte +128 set.
inline std::vector<TwinBytes> info(std::uint32_t at, char name, std::uint32_t key) {
    // Starting from zeros ends the one-letter name after its first byte and leaves the second key
    // word at +28 zero, which is what keys_are expects.
    std::vector<std::uint8_t> bytes(kSlotBytes, 0);
    bytes[0] = static_cast<std::uint8_t>(name);
    // The key is laid low byte first, as the guest reads it: key 42 becomes 2A 00 00 00 at +24.
    for (int i = 0; i < 4; ++i) bytes[24 + i] = static_cast<std::uint8_t>(key >> (8 * i));
    // The byte starts as 1 so that a change to it shows: the case of the full table expects 0 here
    // in the record put back and 1 in the slots that merely moved.
    bytes[128] = 1;
    return {B(at, bytes)};
}
// The left list is taken by value, so the caller's list is not changed. The right list goes behind
// it, and that order matters where entries overlap: the negative count case appends its own count
// word after the one from slots_of.
inline std::vector<TwinBytes> operator+(std::vector<TwinBytes> a, const std::vector<TwinBytes>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Lays the used slots in the order of the keys and then their number. Give at most ten keys, since
// the next slot would lie on the count word.
inline std::vector<TwinBytes> slots_of(std::initializer_list<std::uint32_t> keys) {
    std::vector<TwinBytes> t;
    std::uint32_t k = 0;
    // The names are lower case letters made from the key, so key 7 gives 'h' and key 5 gives 'f'.
    // The cases name a player's own records in upper case, so the first letter of a slot tells an
    // old slot from a record put back.
    for (std::uint32_t key : keys) t = t + info(slot(k++), static_cast<char>('a' + key % 26), key);
    // k has counted the keys by now, so an empty list would lay a count of 0 and no slots.
    t.push_back(W(kSlotCount, {k}));
    return t;
}
// The key words of the used slots, in order, and the count.
inline std::vector<TwinBytes> keys_are(std::initializer_list<std::uint32_t> keys) {
    std::vector<TwinBytes> t;
    std::uint32_t k = 0;
    // Two words are compared, the key at +24 and the zero behind it. Names, the byte at +128 and
    // the slots past the count are left to the cases that add them.
    for (std::uint32_t key : keys) t.push_back(W(slot(k++) + 24, {key, 0}));
    t.push_back(W(kSlotCount, {k}));
    return t;
}

// A player record filled with 0xAA, and what its reset leaves.
inline std::vector<std::uint8_t> player_reset_image() {
    // Bytes that no put below touches must still read 0xAA afterwards, so a reset that clears too
    // much fails just as one that clears too little.
    std::vector<std::uint8_t> after(kPlayerBytes, 0xAA);
    // Writes the n low bytes of v, low byte first. The width matters: put(0, 0, 2) clears the
    // 16-bit id and leaves bytes 2 and 3 at 0xAA.
    auto put = [&](std::uint32_t at, std::uint32_t v, std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i) after[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(0, 0, 2);
    for (std::uint32_t at : {4u, 8u, 20u, 24u}) put(at, 0, 4);
    // The player's four information records start at 32, 168, 304 and 440 and end at 576. The
    // cases lay them at the same places, player(1) + 32 and player(1) + 168.
    for (std::uint32_t j = 0; j < 4; ++j) {
        const std::uint32_t e = 32 + kSlotBytes * j;
        put(e, 0, 1);
        for (std::uint32_t at : {24u, 28u, 32u, 36u, 44u, 52u, 104u, 116u, 120u, 124u}) put(e + at, 0, 4);
        put(e + 40, 0, 2);
        put(e + 42, 0, 2);
        put(e + 56, kAny, 4);
        put(e + 60, kAny, 4);
        put(e + 128, 0, 1);
    }
    for (std::uint32_t at : {580u, 584u, 588u, 596u, 600u, 612u, 616u, 628u, 640u, 672u, 680u}) put(at, 0, 4);
    // Bytes 604 to 606 are cleared by a halfword and a byte, so 607 has to keep its 0xAA.
    put(604, 0, 2);
    put(606, 0, 1);
    put(624, kAny, 4);
    put(636, kAny, 4);
    for (std::uint32_t at : {620u, 621u, 622u, 576u, 2140u, 16u, 17u}) put(at, 0, 1);
    // 3600 is 0x0E10, so each of these words reads 10 0E 00 00 in the image.
    for (std::uint32_t at : {632u, 644u, 648u, 652u, 656u}) put(at, 3600, 4);
    for (std::uint32_t at : {1988u, 2024u, 2132u, 2136u}) put(at, 0, 4);
    // The word at +12 is reset to 2, not to 0. The removal cases look for the same 2 as proof that
    // the removed player was reset.
    put(12, 2, 4);
    return after;
}

// The values in a row are, in order: name, routine address, object, arguments, bytes laid before,
// bytes expected after, answer, mask for the answer and the argument bytes the routine removes. A
// mask of 0xFF compares the low byte and a mask of 0 leaves the answer out. The removed bytes are
// 4 for each argument, or 0 where the caller clears the stack, as with 0x4549F0. An object of 0
// stands for a routine that takes none, or for a missing session.
inline std::vector<TwinCase> lan_records_twin_cases() {
    std::vector<TwinCase> t;
    // ---- The busy test -------------------------------------------------------
    t.push_back({"busy: an empty chain", 0x453CA0, kSession, {}, {W(kSession + 12, {0})}, {}, 0, 0xFF, 0, {}});
    // The session's open byte laid clear, not left to the block's fresh bytes.
    t.push_back({"busy: the network holder in state 1, the session closed", 0x453CA0, kSession, {},
                 {W(kSession + 12, {kHolder}), B(kSession + 5, {0}), W(kHolder + 4, {1}), W(kHolder + 16, {0})}, {}, 0,
                 0xFF, 0, {}});
    // Differs from the case before in the byte at +5 alone, so the answer turns on the session
    // being open and not just on the holder's state 1.
    t.push_back({"busy: the network holder in state 1, the session open", 0x453CA0, kSession, {},
                 {W(kSession + 12, {kHolder}), B(kSession + 5, {1}), W(kHolder + 4, {1}), W(kHolder + 16, {0})}, {}, 1,
                 0xFF, 0, {}});
    // The chain starts at +12 of the session and goes on through +16 of each listener. State 2 at
    // +4 does not count, so the walk has to reach the second listener, and the holder is laid in
    // state 0 so that it cannot supply the answer.
    t.push_back({"busy: an idle listener, then a busy one", 0x453CA0, kSession, {},
                 {W(kSession + 12, {kListener1}), W(kListener1 + 4, {2}), W(kListener1 + 16, {kListener2}),
                  W(kListener2 + 4, {1}), W(kListener2 + 16, {0}), W(kHolder + 4, {0})},
                 {}, 1, 0xFF, 0, {}});
    // ---- Players by id -----------------------------------------------------------
    const TwinBytes two_players = W(kSession + 20, {2, kIdA, kIdB});
    // The session holds the count at +20 and the player pointers from +24. The answer is the
    // player's address, not its index.
    t.push_back({"player by id: the second of two", 0x453E70, kSession, {8},
                 {two_players, B(kIdA, {4, 0}), B(kIdB, {8, 0})}, {}, kIdB, 0xFFFFFFFF, 4, {}});
    // Id 0 gets no special treatment: a player whose id was reset to 0 is found by asking for 0.
    t.push_back({"player by id: a reset id 0 in the array", 0x453E70, kSession, {0},
                 {two_players, B(kIdA, {0, 0}), B(kIdB, {8, 0})}, {}, kIdA, 0xFFFFFFFF, 4, {}});
    t.push_back({"player by id: no such id", 0x453E70, kSession, {12},
                 {two_players, B(kIdA, {4, 0}), B(kIdB, {8, 0})}, {}, 0, 0xFFFFFFFF, 4, {}});
    // The second pointer is still in the array, but a count of 1 ends the walk before it, so a
    // stale entry is not found.
    t.push_back({"player by id: past the count", 0x453E70, kSession, {8},
                 {W(kSession + 20, {1, kIdA, kIdB}), B(kIdA, {4, 0}), B(kIdB, {8, 0})}, {}, 0, 0xFFFFFFFF, 4, {}});
    // A null session has to answer 0 before the count at +20 is read, and the one argument is
    // still removed.
    t.push_back({"player by id: no session", 0x453E70, 0, {8}, {}, {}, 0, 0xFFFFFFFF, 4, {}});
    // Eleven players counted, the word past the ten listed the one with id
    // 8: the walk stops at the tenth.
    t.push_back({"player by id: ten players at most", 0x453E70, kSession, {8},
                 {W(kSession + 20, {11, kIdA, kIdA, kIdA, kIdA, kIdA, kIdA, kIdA, kIdA, kIdA, kIdA, kIdB}),
                  B(kIdA, {4, 0}), B(kIdB, {8, 0})},
                 {}, 0, 0xFFFFFFFF, 4, {}});
    // The id word is compared whole: its low bits naming a player find none.
    t.push_back({"player by id: the id word is compared whole", 0x453E70, kSession, {0x10008},
                 {two_players, B(kIdA, {4, 0}), B(kIdB, {8, 0})}, {}, 0, 0xFFFFFFFF, 4, {}});
    // Ids from 0x8000 up, as a long session's counter reaches them: the
    // record's id is widened with zeros, so the highest id finds its player
    // and the id widened with its sign finds none.
    const std::vector<TwinBytes> high = {two_players, B(kIdA, {0x04, 0x80}), B(kIdB, {0xFC, 0xFF})};
    // Bytes FC FF form the id 0xFFFC. Widened with zeros it equals the argument; widened with its
    // sign it would be 0xFFFFFFFC and miss.
    t.push_back({"player by id: the highest id", 0x453E70, kSession, {0xFFFC},
                 high, {}, kIdB, 0xFFFFFFFF, 4, {}});
    t.push_back({"player by id: an id past the sign bit", 0x453E70, kSession, {0x8004},
                 high, {}, kIdA, 0xFFFFFFFF, 4, {}});
    // The counterpart of the case before: 0xFFFF8004 would match the record 0x8004 if the id were
    // widened with its sign, so the expected answer is 0.
    t.push_back({"player by id: the id widened with its sign names nobody", 0x453E70, kSession, {0xFFFF8004},
                 high, {}, 0, 0xFFFFFFFF, 4, {}});
    // ---- The player reset ----------------------------------------------------------
    t.push_back({"player reset", 0x4F4BD0, player(0), {}, {fill(player(0), kPlayerBytes, 0xAA)},
                 {B(player(0), player_reset_image())}, 0, 0, 0, {}});
    // ---- The player removal ----------------------------------------------------------
    t.push_back({"removal while hosting: the own and host player", 0x454BB0, kGame, {player(0)},
                 {W(kCurrent, {kGame}), B(kGame + 7, {1}), W(kGame + 20, {3, player(0), player(1), player(2)}),
                  W(kGame + 88, {player(0), player(0)}), W(player(0) + 20, {1, 2}), W(kOccupied, {5, 3}),
                  W(kSlotCount, {0})},
                 {W(kGame + 20, {2, player(1), player(2)}), W(kGame + 88, {0, 0}), W(kOccupied, {4, 2}),
                  W(player(0) + 20, {0, 0}), W(player(0) + 12, {2})},
                 0, 0, 4, {}});
    // A count word past ten walks the ten listed: the player past them is
    // not found, nothing moves.
    t.push_back({"removal walks ten players at most", 0x454BB0, kSession, {player(2)},
                 {W(kCurrent, {kSession}), W(kSession + 20, {0x7FFFFFFF, player(1), player(1), player(1), player(1),
                                                              player(1), player(1), player(1), player(1), player(1),
                                                              player(1), player(2)}),
                  W(kSession + 88, {0, 0}), W(player(2) + 8, {3, 0}), W(kSlotCount, {0})},
                 {W(kSession + 20, {0x7FFFFFFF}), W(kSession + 60, {player(1), player(2)})}, 0, 0, 4, {}});
    // The array and its count stay as they are, yet the rest of the removal still happens. The own
    // player word at +88 pointed to player(2) and is cleared, the host word at +92 names another
    // player and is kept, and the player record is reset, which shows as 0 and 2 at +8 and +12.
    t.push_back({"removal of a player not in the array", 0x454BB0, kSession, {player(2)},
                 {W(kCurrent, {kSession}), W(kSession + 20, {1, player(1)}), W(kSession + 88, {player(2), player(1)}),
                  W(player(2) + 8, {3, 0}), W(kSlotCount, {0})},
                 {W(kSession + 20, {1, player(1)}), W(kSession + 88, {0, player(1)}), W(player(2) + 8, {0, 2})}, 0, 0,
                 4, {}});
    // ---- The players recently met -----------------------------------------------------
    {
        // The expected image covers three whole slots: the new record first, then the two old ones
        // moved up by one.
        std::vector<std::uint8_t> after(kSlotBytes * 3, 0);
        for (std::uint32_t i = 0; i < kSlotBytes; ++i) {
            after[i] = 0x33;
            after[kSlotBytes + i] = 0x10;
            after[2 * kSlotBytes + i] = 0x11;
        }
        // The slots have to move from the last one down. Copying upwards from slot 0 would leave
        // 0x10 in slot 2, where 0x11 is expected.
        t.push_back({"slot insert at the front of two", 0x454490, kSlots, {0, kRecord},
                     {fill(slot(0), kSlotBytes, 0x10), fill(slot(1), kSlotBytes, 0x11), W(kSlotCount, {2}),
                      fill(kRecord, kSlotBytes, 0x33)},
                     {B(slot(0), after), W(kSlotCount, {3})}, 0, 0, 8, {}});
    }
    {
        std::vector<TwinBytes> five;
        // Slot k is filled with 0x20 + k, so every slot can be recognised after the move.
        for (std::uint32_t k = 0; k < 5; ++k) five.push_back(fill(slot(k), kSlotBytes, static_cast<std::uint8_t>(0x20 + k)));
        five.push_back(W(kSlotCount, {5}));
        // Slot 4 moves down onto slot 3, and the count drops from 5 to 4. Slot 4 itself is not
        // cleared, so 0x24 is expected twice, while slot 2 below the gap stays 0x22.
        t.push_back({"slot 3 of 5 removed; the last keeps its bytes", 0x4544F0, kSlots, {3}, five,
                     {fill(slot(2), kSlotBytes, 0x22), fill(slot(3), kSlotBytes, 0x24), fill(slot(4), kSlotBytes, 0x24),
                      W(kSlotCount, {4})},
                     0, 0, 4, {}});
    }
    // The player's records carry keys 7 and 9, so both slots with key 7 go as well as the 9, and 5
    // moves to the front. The slots are named 'h' and 'j' and the records 'A' and 'B', so the
    // match is by key and not by name.
    t.push_back({"a player's slots dropped", 0x4549F0, 0, {player(1)},
                 slots_of({7, 5, 9, 7}) + info(player(1) + 32, 'A', 7) + info(player(1) + 168, 'B', 9) +
                     std::vector<TwinBytes>{W(player(1) + 20, {0, 2})},
                 keys_are({5}), 0, 0, 0, {}});
    // The count is read as signed, so -1 ends the walk before it starts. Both slots stay, although
    // key 7 would match, and the count word is not corrected.
    t.push_back({"a negative slot count drops nothing", 0x4549F0, 0, {player(1)},
                 slots_of({7, 5}) + info(player(1) + 32, 'A', 7) +
                     std::vector<TwinBytes>{W(player(1) + 20, {0, 1}), W(kSlotCount, {kAny})},
                 {W(slot(0) + 24, {7, 0}), W(slot(1) + 24, {5, 0}), W(kSlotCount, {kAny})}, 0, 0, 0, {}});
    // With no slot to match the player's records are never read: here the
    // player word names no memory at all.
    t.push_back({"no slot to match reads no player", 0x4549F0, 0, {0x00CA71C8}, {W(kSlotCount, {kAny})},
                 {W(kSlotCount, {kAny})}, 0, 0, 0, {}});
    // Key 42 goes in at the front, the others move back by one and 109 falls off the end, so the
    // count stays at ten. The record's byte at +128 was 1 and is 0 in its slot, while slot 1 keeps
    // its 1. The own player is player(2), so the one leaving may be put back.
    t.push_back({"leaving with a full table of ten", 0x454A90, 0, {player(1)},
                 slots_of({100, 101, 102, 103, 104, 105, 106, 107, 108, 109}) + info(player(1) + 32, 'A', 42) +
                     std::vector<TwinBytes>{W(player(1) + 20, {0, 1}), W(kCurrent, {kGame}), W(kGame + 88, {player(2)})},
                 keys_are({42, 100, 101, 102, 103, 104, 105, 106, 107, 108}) +
                     std::vector<TwinBytes>{B(slot(0), {'A'}), B(slot(0) + 128, {0}), B(slot(1) + 128, {1})},
                 0, 0, 0, {}});
    // Keys 7 and 8 are dropped first, which leaves 5. The records are then put in front one at a
    // time, 7 and then 8, which gives 8, 7, 5. That is also the starting order, so the letters 'B'
    // and 'A' are what prove that the slots were replaced.
    t.push_back({"a player leaving twice keeps one slot each, the last first", 0x454A90, 0, {player(1)},
                 slots_of({8, 7, 5}) + info(player(1) + 32, 'A', 7) + info(player(1) + 168, 'B', 8) +
                     std::vector<TwinBytes>{W(player(1) + 20, {0, 2}), W(kCurrent, {kGame}), W(kGame + 88, {player(2)})},
                 keys_are({8, 7, 5}) + std::vector<TwinBytes>{B(slot(0), {'B'}), B(slot(1), {'A'})}, 0, 0, 0, {}});
    // Here +88 of the session names the leaving player itself. Its key 7 is still dropped from the
    // slots, but no record follows, and one slot is left.
    t.push_back({"the own player leaving is dropped, not put back", 0x454A90, 0, {player(1)},
                 slots_of({5, 7}) + info(player(1) + 32, 'A', 7) +
                     std::vector<TwinBytes>{W(player(1) + 20, {0, 1}), W(kCurrent, {kGame}), W(kGame + 88, {player(1)})},
                 keys_are({5}), 0, 0, 0, {}});
    // The word at kCurrent is the lobby's address, which is enough to stop the record with key 7
    // from being added. The unrelated slot 5 is untouched.
    t.push_back({"nothing put back while the lobby is current", 0x454A90, 0, {player(1)},
                 slots_of({5}) + info(player(1) + 32, 'A', 7) +
                     std::vector<TwinBytes>{W(player(1) + 20, {0, 1}), W(kCurrent, {kLobby})},
                 keys_are({5}), 0, 0, 0, {}});
    // The current session is read for a named record only: a word that is
    // no session is never followed for a player without names.
    t.push_back({"a player without names reads no session", 0x454A90, 0, {player(1)},
                 slots_of({5}) + std::vector<TwinBytes>{W(player(1) + 20, {0, 1}), B(player(1) + 32, {0}), W(kCurrent, {1})},
                 keys_are({5}), 0, 0, 0, {}});
    // A count word past four reads four records: the fifth would lie in the
    // record's later fields.
    t.push_back({"a player's records are four at most", 0x454A90, 0, {player(1)},
                 slots_of({5, 7}) + info(player(1) + 32, 'A', 7) + info(player(1) + 32 + 4 * kSlotBytes, 'E', 5) +
                     std::vector<TwinBytes>{W(player(1) + 20, {0, 0x7FFFFFFF}), W(kCurrent, {kLobby})},
                 keys_are({5}), 0, 0, 0, {}});
    // ---- The packet stream -------------------------------------------------------------
    t.push_back({"stream reset: only the two offsets", 0x491890, kStream, {},
                 {W(kStream, {0x627C48, kStreamData, 7, 64, 9, 11})},
                 {W(kStream, {0x627C48, kStreamData, 0, 64, 0, 11})}, 0, 0xFFFFFFFF, 0, {}});
    // The read position is the word at +12. From offset 2 the bytes 22 33 44 55 give 0x55443322,
    // and the position moves on by 4 to 6. The bytes differ, so a wrong order or a wrong start
    // shows in the answer.
    t.push_back({"word read low byte first", 0x48FFD0, kStream, {},
                 {W(kStream, {kStreamData, 8, 0, 2}), B(kStreamData, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77})},
                 {W(kStream + 12, {6})}, 0x55443322, 0xFFFFFFFF, 0, {}});
    // ---- The lobby state ---------------------------------------------------------------
    t.push_back({"lobby state without a session: the gate only", 0x48FF00, 0, {7},
                 {W(kCurrent, {0}), B(kGate, {0})}, {W(kLobbyState, {7}), B(kGate, {1})}, 0, 0, 4, {}});
    // The stored 0 replaces the session's first word, which held its class pointer. The expected 0
    // there proves that slot 1 was called and with which argument.
    t.push_back({"lobby state, a guest's session: the gate, then slot 1 with 0", 0x48FF00, 0, {9},
                 {W(kCurrent, {kSession}), W(kSession, {kClass}), W(kClass + 4, {kStoreFirstWord}), B(kGate, {0})},
                 {W(kLobbyState, {9}), B(kGate, {1}), W(kSession, {0})}, 0, 0, 4, {}});
    // The byte at +7 marks the game session as hosted. The lobby state is still stored and slot 1
    // still called; only the gate differs from the guest's case, staying 0.
    t.push_back({"lobby state while hosting the game session: the gate kept", 0x48FF00, 0, {21},
                 {W(kCurrent, {kGame}), B(kGame + 7, {1}), W(kGame, {kClass}), W(kClass + 4, {kStoreFirstWord}),
                  B(kGate, {0})},
                 {W(kLobbyState, {21}), B(kGate, {0}), W(kGame, {0})}, 0, 0, 4, {}});
    // ---- The course test -----------------------------------------------------------------
    struct Course {
        const char* name;
        // mask is laid at +16 of the settings record. allowed is the expected answer, compared in
        // its low byte.
        std::uint32_t course, mask, allowed;
    };
    // Courses outside 0 to 29 are tried with a full mask, so a refusal comes from the range and
    // not from a missing bit. Courses 1 and 4 are tried with an empty mask, so they must pass
    // without one.
    static const Course kCourses[] = {
        {"course 30 is no course", 30, kAny, 0},      {"course 31 is no course", 31, kAny, 0},
        {"course -1 is no course", kAny, kAny, 0},    {"course 1 needs no bit", 1, 0, 1},
        {"course 4 needs no bit", 4, 0, 1},           {"course 0 by bit 4", 0, 0x10, 1},
        {"course 0 without bit 4", 0, ~0x10u, 0},     {"course 20 by bit 29", 20, 1u << 29, 1},
    };
    for (const Course& c : kCourses)
        t.push_back({c.name, 0x491090, kSettings, {c.course}, {W(kSettings + 16, {c.mask})}, {}, c.allowed, 0xFF, 4, {}});
    // Each course's own bit of the mask, tried alone and as the one bit
    // missing, so a course that reads its neighbour's bit shows.
    struct CourseBit {
        std::uint32_t course, bit;
    };
    // The 28 rows are courses 0 to 29 without 1 and 4, which need no bit. No two rows share a bit,
    // so a routine that swaps two courses fails on both. The order follows no formula, so each
    // pair has to be kept as it stands.
    static const CourseBit kCourseBits[] = {
        {0, 4},   {2, 8},   {3, 24},  {5, 28},  {6, 10},  {7, 6},   {8, 26},  {9, 22},  {10, 12}, {11, 14},
        {12, 16}, {13, 18}, {14, 20}, {15, 5},  {16, 1},  {17, 9},  {18, 25}, {19, 3},  {20, 29}, {21, 11},
        {22, 7},  {23, 27}, {24, 23}, {25, 13}, {26, 15}, {27, 17}, {28, 19}, {29, 21},
    };
    // The rows below take c_str() pointers into these strings. The vector is static, so the text
    // outlives this function, and it is filled completely before the first pointer is taken,
    // because growing it later could move the strings.
    static const std::vector<std::string> kCourseBitNames = [] {
        std::vector<std::string> names;
        for (const CourseBit& b : kCourseBits) {
            names.push_back("course " + std::to_string(b.course) + " by bit " + std::to_string(b.bit) + " alone");
            names.push_back("course " + std::to_string(b.course) + " without bit " + std::to_string(b.bit));
        }
        return names;
    }();
    // Row i uses name 2 * i for its bit alone and 2 * i + 1 for its bit missing, in the order the
    // names were pushed. Course 2 with bit 8 is thus tried with mask 0x100, which allows it, and
    // with 0xFFFFFEFF, which does not.
    for (std::size_t i = 0; i < std::size(kCourseBits); ++i) {
        const CourseBit& b = kCourseBits[i];
        t.push_back({kCourseBitNames[2 * i].c_str(), 0x491090, kSettings, {b.course},
                     {W(kSettings + 16, {1u << b.bit})}, {}, 1, 0xFF, 4, {}});
        t.push_back({kCourseBitNames[2 * i + 1].c_str(), 0x491090, kSettings, {b.course},
                     {W(kSettings + 16, {~(1u << b.bit)})}, {}, 0, 0xFF, 4, {}});
    }
    // ---- The criteria record ---------------------------------------------------------------
    const TwinBytes old_record = W(kCriteria, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
    // With every index 0 the first word becomes 1 and the other 13 become -1, so none of the old
    // 7s may survive.
    t.push_back({"criteria: nothing chosen", 0x48F950, kNetObject, {}, {old_record, W(kIndices, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
                 {W(kCriteria, {1, kAny, kAny, kAny, kAny, kAny, kAny, kAny, kAny, kAny, kAny, kAny, kAny, kAny})}, 0,
                 0xFFFFFFFF, 0, {}});
    // The set index 2 is stored one lower, as 1 at +20, and the missing course gives -3 at +24.
    // The last index, 5, leaves the old 7 in its word at +48, and the routine answers 3.
    t.push_back({"criteria: set 2 without a course, a fifth last choice", 0x48F950, kNetObject, {},
                 {old_record, W(kIndices, {1, 1, 1, 1, 2, 0, 2, 1, 1, 5})},
                 {W(kCriteria, {1, 0, 1, 0, 0, 1, static_cast<std::uint32_t>(-3), kAny, 0, 0, 0, kAny, 7, kAny})}, 3,
                 0xFFFFFFFF, 0, {}});
    // Set 3 is stored as 2, and no course gives -23. The words expected as 7 hold what was laid
    // before, so indices such as 26, 6 and 7 change nothing there. Compare the next case, where
    // 25, 5 and 6 do write.
    t.push_back({"criteria: set 3 without a course", 0x48F950, kNetObject, {},
                 {old_record, W(kIndices, {3, 26, 6, 7, 3, 0, 1, 6, 3, 2})},
                 {W(kCriteria, {1, 7, 7, 7, 7, 2, static_cast<std::uint32_t>(-23), kAny, 7, 7, 7, kAny, 1, kAny})}, 0,
                 0xFFFFFFFF, 0, {}});
    // This routine fills the record it is given as its object, so the bytes are checked at
    // kQueryCriteria and not at kCriteria. Set 4 is stored as 3, and no course gives -27. The mask
    // is 0, so its answer is not compared.
    t.push_back({"criteria: set 4 without a course, the query's record", 0x434F70, kQueryCriteria, {},
                 {W(kQueryCriteria, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}), W(kIndices, {2, 25, 5, 6, 4, 0, 3, 5, 2, 0})},
                 {W(kQueryCriteria, {1, 1, 25, 5, 4, 3, static_cast<std::uint32_t>(-27), kAny, 4, 1, 1, kAny, kAny, kAny})},
                 0, 0, 0, {}});
    // The word at +24 starts as 100 so that the result shows its origin: 100 - 2 = 98, taken from
    // the old content and not from the index 21. The set is stored as 1 just before it.
    t.push_back({"criteria: a course past set 2's lowers the old word by 2", 0x48F950, kNetObject, {},
                 {W(kCriteria, {7, 7, 7, 7, 7, 7, 100, 7, 7, 7, 7, 7, 7, 7}), W(kIndices, {0, 0, 0, 0, 2, 21, 0, 0, 0, 0})},
                 {W(kCriteria + 20, {1, 98})}, 0, 0xFFFFFFFF, 0, {}});
    return t;
}

// The table's routines, each once, for VLR_NET_TR.
inline std::string lan_records_twin_addresses(const std::vector<TwinCase>& cases) {
    // The result is lower case hex without a prefix, separated by commas and in order of first
    // use, so this table's list begins with 453ca0,453e70.
    std::string list;
    std::vector<std::uint32_t> seen;
    for (const TwinCase& c : cases) {
        bool known = false;
        // A plain search is enough for the few distinct routines, and it keeps the first-use order
        // that a sorted set would lose.
        for (std::uint32_t a : seen) known = known || a == c.routine;
        if (known) continue;
        seen.push_back(c.routine);
        // The longest entry is a comma, eight hex digits and the closing zero, ten bytes in all,
        // so 16 cannot be cut short.
        char text[16];
        std::snprintf(text, sizeof text, "%s%x", list.empty() ? "" : ",", c.routine);
        list += text;
    }
    return list;
}

// The cases whose routine has a native row (the criteria of the query's
// record has none: the network set always runs it).
inline std::vector<TwinCase> with_native_rows(const std::vector<TwinCase>& cases) {
    // Returns a new list in the same order and leaves the given one whole, so the full table can
    // still go to the translations.
    std::vector<TwinCase> out;
    for (const TwinCase& c : cases)
        if (c.routine != 0x434F70) out.push_back(c);
    return out;
}

}  // namespace velora::test::lan_records_cases

// The LAN session's records: listeners and their events, the two session
// objects, the ten player records with their player-info entries, player
// ids, the name slots and the session events. Every field lives in guest
// memory at the game's addresses.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "bridge/x87.h"
#include "lan/lan_local.h"
#include "lan/lan_state.h"
#include "network/pc_network.h"

namespace velora::platform {
namespace lan {

namespace {

using lan_local::player_at;
using lan_local::player_count;

constexpr u32 kLanListener = 0x830BEC;
using lan_local::kLanEvent;
using lan_local::kLobbySession;
using lan_local::kLanSession;
// The ten player records lie one after another from here; new_player_453df0 finds one by its
// index, while the session lists them by address in its own order.
constexpr u32 kPlayers = 0x7D6958;
constexpr u32 kPlayerSize = 2160;
// Ten slots of 136 bytes take 1360 bytes, so the word at 0x7DD130, read directly in several
// methods below, is this table's slot count.
constexpr u32 kSlots = 0x7DCBE0;
// A name slot and a player-info entry share this size and layout, which lets slot_insert_454490
// copy an entry straight into a slot. In a player record the four entries run from +32 to +576.
constexpr u32 kSessionEntrySize = 136;
using lan_local::kLanFlags;
constexpr u32 kIdCounter = 0x7D68B8;
using lan_local::kChainLimit;

// The session's players as its pointer list holds them: at most ten.
// A player's entries in use: at most four.
u32 player_entries_of(const PcRaceMemory& m, u32 player) {
    const std::int32_t n = m.i32(player + 24);
    // A stored count of -3 gives 0 and one of 7 gives 4, so loops over a player's entries stay
    // inside the four that the record has.
    return n <= 0 ? 0 : n > 4 ? 4 : static_cast<u32>(n);
}

[[noreturn]] void chain_loop() { throw std::runtime_error("network: listener chain does not end"); }

// Copies at most `room` bytes of a NUL-terminated guest text, then a NUL.
void copy_bounded(PcRaceMemory& m, u32 to, u32 from, u32 room) {
    // The target needs room + 1 bytes: with room 16, a text of 16 or more characters puts its NUL
    // at to + 16.
    u32 i = 0;
    for (; i < room; ++i) {
        const u8 c = m.u8(from + i);
        if (c == 0) break;
        m.put8(to + i, c);
    }
    m.put8(to + i, 0);
}

}  // namespace

// ---- Events and listeners -------------------------------------------------------------

void N::clear_event_48f8e0(u32 event) {
    memory.put32(event, 0);
    memory.put32(event + 4, 0);
    // An event is three words: kind, argument and a third whose empty value is -1. Kind 0 means
    // that nothing is pending.
    memory.put32(event + 8, 0xFFFFFFFF);
}

void N::post_event(u32 event, u32 kind, u32 argument) {
    clear_event_48f8e0(event);
    memory.put32(event, kind);
    if (argument != 0) memory.put32(event + 4, argument);
}

// A listener's event starts at +4, after its first word; the link at +16 is not touched, so
// clearing an event leaves the listener in its chain.
void N::event_clear_48f900(u32 listener) { clear_event_48f8e0(listener + 4); }

void N::event_base_48f910(u32 listener) {
    memory.put32(listener, 0x627C30);
    memory.put32(listener + 4, 0);
    memory.put32(listener + 8, 0);
    memory.put32(listener + 12, 0xFFFFFFFF);
    // The link to the next listener. It has to be 0 before add_listener_453c10 appends the
    // listener, because that method does not write it.
    memory.put32(listener + 16, 0);
}

void N::add_listener_453c10(u32 session, u32 listener) {
    // `at` is the address of a link word, not of a listener: first the chain's head at session +
    // 12, then +16 of each listener passed. An empty chain therefore needs no special case. The
    // new listener goes last, and adding one that is already in the chain would close the chain
    // into a loop.
    u32 at = session + 12;
    for (u32 steps = 0; memory.u32(at) != 0; at = memory.u32(at) + 16)
        if (++steps > kChainLimit) chain_loop();
    memory.put32(at, listener);
}

// The chain is counted before any reset, so one that meets itself is refused
// with every listener as it was; the resets read each link after the reset
// before it (a listener a reset appends is reset too), within the same bound.
void N::reset_listeners_453c40(u32 session) {
    u32 counted = 0;
    for (u32 l = memory.u32(session + 12); l != 0; l = memory.u32(l + 16))
        if (++counted > kChainLimit) chain_loop();
    u32 steps = 0;
    for (u32 l = memory.u32(session + 12); l != 0; l = memory.u32(l + 16)) {
        if (++steps > kChainLimit) chain_loop();
        vcall(l, 4);
    }
}

// Calls the listeners' method at table offset 8 in chain order. The next link is read after the
// call, so a listener appended during the pass is called too.
void N::listeners_453c60(u32 session) {
    u32 steps = 0;
    for (u32 l = memory.u32(session + 12); l != 0; l = memory.u32(l + 16)) {
        if (++steps > kChainLimit) chain_loop();
        // The LAN listener is passed over until start_session_454c60 has set the byte at +5, and
        // again once end_session_454200 has cleared it.
        if (l == kLanListener && memory.u8(session + 5) == 0) continue;
        vcall(l, 8);
    }
    // Counts passes, not listeners: it goes up by one even when the chain is empty.
    memory.put32(0x7D68B4, memory.u32(0x7D68B4) + 1);
}

// Returns the address of a pending event, or 0 for none. The first listener in chain order with a
// nonzero kind wins, so later ones wait until its event is cleared. With the byte at session + 4
// set, kLanEvent alone is looked at and the chain is not walked.
u32 N::pending_453cd0(u32 session) {
    if (memory.u8(session + 4) != 0) return memory.u32(kLanEvent) != 0 ? kLanEvent : 0;
    u32 steps = 0;
    for (u32 l = memory.u32(session + 12); l != 0; l = memory.u32(l + 16)) {
        if (++steps > kChainLimit) chain_loop();
        if (l == kLanListener && memory.u8(session + 5) == 0) continue;
        if (memory.u32(l + 4) != 0) return l + 4;
    }
    return 0;
}

// Returns 1 when the flags allow events but none is pending, and 0 both when an event was looked
// at and when the flags rule it out. Flags 2 goes on to ask for an event; flags 6 and flags 8
// return 0 at once.
u32 N::session_event_454260(u32 session) {
    const u32 flags = memory.u32(kLanFlags);
    if ((flags & 3) == 0 || (flags & 4) != 0) return 0;
    const u32 e = vcall(session, 36);
    if (e == 0) return 1;
    // Copies the event's argument out, so it has to run before clear_event_48f8e0, which zeroes
    // that word.
    auto report = [&] { memory.put32(0x7D68CC, memory.u32(e + 4)); };
    auto want_notice = [&] {
        if (memory.u8(0x7D68D0) == 0) memory.put8(0x7D68CB, 1);
    };
    const u32 owner_state = memory.u32(kOwnerWindow + 536);
    switch (memory.u32(e)) {
    case 2:
        memory.put8(0x7D68D3, static_cast<u8>(call(0x4920C0, {}, 0x830D48)));
        report();
        clear_event_48f8e0(e);
        want_notice();
        break;
    case 3:
        report();
        // Kinds 3 and 5 set this byte and do not clear the event here, whereas kind 4 clears it
        // after opening the same page as kind 3.
        memory.put8(0x659951, 1);
        owner_page_49e4d0(70);
        break;
    case 4:
        report();
        owner_page_49e4d0(70);
        clear_event_48f8e0(e);
        break;
    case 5:
        report();
        memory.put8(0x659951, 1);
        owner_page_49e4d0(73);
        break;
    case 6:
        // The whole flags word is compared, not one bit: flags 3 passes the test at the top of the
        // method but takes the other branch here.
        if (flags == 2 && owner_state == 2) {
            report();
            want_notice();
        } else {
            memory.put8(0x7D68CB, 0);
            clear_event_48f8e0(e);
        }
        break;
    case 7:
        if (flags == 2 && owner_state == 2 && memory.u8(0x7D68D2) == 0) {
            report();
            if (memory.u8(session + 5) != 0) {
                // With the session still active, the session's own method at table offset 20 takes
                // over and the event is not cleared in this branch. The per-session clean-up below
                // is for a session that is already inactive.
                vcall(session, 20);
            } else {
                clear_event_48f8e0(e);
                if (session == kLobbySession) {
                    event_clear_48f900(0x988E78);
                    call(0x491CC0, {}, 0x988EB4);
                } else if (session == kLanSession) {
                    call(0x431380, {}, 0x988ED4);
                    call(0x4355F0, {}, 0x98A628);
                }
                want_notice();
            }
        } else {
            memory.put8(0x7D68CB, 0);
            if (memory.u8(0x7D68D2) == 0 && call(0x4412C0, {}, owner()) != 61) call(0x444780, {61}, owner());
            clear_event_48f8e0(e);
        }
        break;
    default: break;
    }
    return 0;
}

void N::listener_reset_490020(u32 listener) {
    memory.put8(listener + 20, 0);
    memory.put32(0x830BE8, 0);
    event_clear_48f900(listener);
}

// Order matters here: goodbyes go out while the player list and the own and host pointers still
// stand, then the session's own closer runs, then the players are removed, and the listener is
// reset last.
void N::close_490530(u32 listener, u32 send) {
    const u32 s = memory.u32(kSessionWord);
    // Without an active session there is nobody to tell and nothing to take down. Since
    // end_session_454200 clears this byte, closing the same session again comes down to the
    // listener reset.
    if (s == 0 || memory.u8(s + 5) == 0) {
        vcall(listener, 4);
        return;
    }
    const bool host = memory.u8(s + 7) != 0;
    // Just the low byte counts, so a value of 0x100 sends no goodbyes.
    if ((send & 0xFF) != 0) {
        if (host) {
            // The word at +88 is the own player and the one at +92 the host. A host says goodbye
            // to the other listed players, a guest to the host alone; a player in state 7 is
            // skipped either way.
            const u32 own = memory.u32(s + 88);
            for (u32 i = 0; i < player_count(memory, s); ++i) {
                const u32 p = player_at(memory, s, i);
                if (p != own && memory.u32(p + 8) != 7) goodbye_4f4cd0(p, 4);
            }
        } else {
            const u32 h = memory.u32(s + 92);
            if (h != 0 && memory.u32(h + 8) != 7) goodbye_4f4cd0(h, 0);
        }
    }
    if (s == kLobbySession) {
        if (host)
            event_clear_48f900(0x988E78);
        else
            call(0x491CC0, {}, 0x988EB4);
    } else if (s == kLanSession) {
        if (host) {
            listener_close_431380(0x988ED4);
            if ((send & 0xFF) != 0) request_432c60(0x988EFC);
        } else {
            guest_close_4355f0(0x98A628);
        }
    }
    // Removing the front player shifts the rest down, so index 0 is the next one. The guard ends
    // the loop after ten passes even if the count does not fall.
    for (u32 guard = 0; memory.i32(s + 20) > 0 && guard < 10; ++guard) remove_player_454bb0(s, player_at(memory, s, 0));
    memory.put32(s + 88, 0);
    memory.put32(s + 92, 0);
    end_session_454200(s);
    vcall(listener, 4);
}

// ---- Sessions ---------------------------------------------------------------------------

void N::session_base_4545d0(u32 s) {
    memory.put32(s, 0x627C08);
    // The eleventh halfword is at s + 84, the lower half of the word set to -1 further down, so
    // that write has to come after this loop.
    for (u32 i = 0; i < 11; ++i) memory.put16(s + 64 + 2 * i, 0);
    for (u32 i = 0; i < 4; ++i) memory.put16(s + 134 + 2 * i, 0);
    // Empties the listener chain, so listeners have to be added after this method has run.
    // start_session_454c60 leaves the chain and the name slot count alone, and both carry over
    // from one session to the next.
    memory.put32(s + 12, 0);
    for (u32 b : {9u, 4u, 5u, 7u}) memory.put8(s + b, 0);
    memory.put32(s + 20, 0);
    memory.put32(s + 88, 0);
    memory.put32(s + 92, 0);
    memory.put32(0x7D68D8, 0);
    memory.put32(s + 16, 0);
    memory.put8(s + 6, 0);
    memory.put32(s + 84, 0xFFFFFFFF);
    memory.put32(0x7DD130, 0);
}

void N::start_session_454c60(u32 s, u32 host) {
    memory.put32(s + 20, 0);
    memory.put32(s + 84, 0xFFFFFFFF);
    memory.put32(s + 88, 0);
    memory.put32(s + 92, 0);
    memory.put32(s + 96, 0);
    memory.put8(s + 100, 0);
    // Six records of 20 bytes end at 0x7D6958, exactly where the player records begin; a seventh
    // pass would write into the first player.
    for (u32 k = 0; k < 6; ++k) {
        const u32 r = 0x7D68E0 + 20 * k;
        memory.put16(r, 0);
        memory.put16(r + 2, 0);
        memory.put32(r + 4, 0xFFFFFFFF);
        memory.put32(r + 8, 0xFFFFFFFF);
        memory.put8(r + 12, 0);
        memory.put32(r + 16, 0);
    }
    for (u32 i = 0; i < 7; ++i) memory.put32(s + 104 + 4 * i, 0);
    for (u32 w = 0; w < 8; ++w) {
        const u32 writer = 0x63AFB0 + 1328 * w;
        memory.put32(writer + 8, 0);
        memory.put32(writer + 16, 0);
        memory.put16(writer + 20, 0);
        memory.put8(writer + 22, 0);
    }
    for (u32 a : {0x7D68A4u, 0x850B30u, 0x850B34u, 0x7D68A8u, 0x7D688Cu, 0x63AA7Cu}) memory.put32(a, 0);
    memory.put8(s + 132, 0);
    memory.put8(s + 133, 0);
    memory.put32(s + 134, 0);
    memory.put32(s + 138, 0);
    // Reads the index at s + 96, which was zeroed above, so a new session starts with the first
    // table entry whatever the flags are.
    colour_454060(s);
    memory.put8(s + 7, static_cast<u8>(host));
    memory.put32(s + 148, 3600);
    memory.put32(s + 152, 3600);
    memory.put32(s + 156, 0);
    memory.put32(s + 160, 2);
    memory.put32(s + 164, 0xFFFFFFFF);
    memory.put8(s + 5, 1);
    memory.put8(s + 6, 0);
    // The list was emptied above, so this takes the first player record and cannot come back with
    // 0.
    const u32 own = new_player_453df0(s);
    memory.put32(s + 88, own);
    // The record was just reset to state 0, so own_player_4f4590 skips its choice of state and
    // fills in the count and player info. A guest's own player leaves this method still in state
    // 0.
    own_player_4f4590(own);
    const u32 local = memory.u32(0x7D6894);
    memory.put32(own + 580, local);
    memory.put32(own + 588, local);
    memory.put16(own + 584, 41455);
    memory.put16(own + 586, 0);
    // A guest stops here with id 0 and no host pointer. A host is its own host and takes its id
    // and state 2 below.
    if ((host & 0xFF) == 0) return;
    memory.put32(s + 92, own);
    Frame id(*this, 16);
    new_id_453fe0(id.address());
    set_id_4f46a0(own, memory.u16(id.address()));
    memory.put32(own + 8, 2);
}

// The player list is not emptied here; close_490530 does that before it calls this.
void N::end_session_454200(u32 s) {
    memory.put32(0x659930, 0);
    memory.put8(s + 5, 0);
    memory.put8(s + 7, 0);
    memory.put8(s + 8, 0);
}

void N::colour_454060(u32 s) {
    const u32 index = (memory.u32(kLanFlags) & 1) != 0 ? memory.u32(s + 96) : 0;
    memory.put32(s + 144, memory.u32(0x63D9C8 + 4 * index));
}

void N::mark_players_453dc0(u32 s) {
    for (u32 i = 0; i < player_count(memory, s); ++i) memory.put32(player_at(memory, s, i) + 660, 0x80000000);
}

// Returns the address of the element, not its value. The index is unsigned, so -1 is refused as
// well.
u32 N::array_at_494370(u32 array, u32 index) {
    if (index >= memory.u32(array + 8)) throw std::runtime_error("network: bdArray index out of range (494370)");
    return memory.u32(array) + 4 * index;
}

// ---- Players ----------------------------------------------------------------------------

void N::player_433270(u32 p) {
    memory.put16(p, 0);
    for (u32 e = 0; e < 4; ++e) memory.put16(p + 32 + kSessionEntrySize * e + 40, 0);
    memory.put16(p + 584, 41455);
    for (u32 i = 0; i < 4; ++i) memory.put16(p + 612 + 2 * i, 0);
    // 684 + 1304 = 1988, so the 1304 bytes that start at +684 end where the next field cleared by
    // player_reset_4f4bd0 begins.
    new_writer(p + 664, p + 684, 1304);
    memory.put32(p + 2024, 0);
}

void N::info_reset_5207f0(u32 e) {
    // Empties the name through its first byte; the remaining old characters stay in memory.
    memory.put8(e, 0);
    for (u32 i = 0; i < 4; ++i) memory.put32(e + 24 + 4 * i, 0);
    memory.put16(e + 40, 0);
    memory.put8(e + 42, 0);
    memory.put8(e + 43, 0);
    memory.put32(e + 44, 0);
    memory.put32(e + 52, 0);
    memory.put32(e + 56, 0xFFFFFFFF);
    memory.put32(e + 60, 0xFFFFFFFF);
    // Zero here means that names_490810 has not yet taken this name.
    memory.put8(e + 128, 0);
    for (u32 off : {104u, 116u, 120u, 124u}) memory.put32(e + off, 0);
}

// Wipes the record but no list or name slot that refers to it. Whoever needs the entries or the
// count at +24 must read them first, as remove_player_454bb0 does.
void N::player_reset_4f4bd0(u32 p) {
    memory.put16(p, 0);
    for (u32 off : {4u, 8u, 20u, 24u}) memory.put32(p + off, 0);
    for (u32 e = 0; e < 4; ++e) info_reset_5207f0(p + 32 + kSessionEntrySize * e);
    for (u32 off : {580u, 584u, 588u, 596u, 600u}) memory.put32(p + off, 0);
    memory.put16(p + 604, 0);
    memory.put8(p + 606, 0);
    memory.put32(p + 612, 0);
    memory.put32(p + 616, 0);
    memory.put32(p + 624, 0xFFFFFFFF);
    memory.put32(p + 636, 0xFFFFFFFF);
    for (u32 off : {620u, 621u, 622u}) memory.put8(p + off, 0);
    memory.put32(p + 628, 0);
    memory.put32(p + 632, 3600);
    memory.put32(p + 640, 0);
    for (u32 i = 0; i < 4; ++i) memory.put32(p + 644 + 4 * i, 3600);
    // These two are words +16 and +8 of the writer at p + 664, the same ones that
    // start_session_454c60 clears in its eight writers.
    memory.put32(p + 680, 0);
    memory.put32(p + 672, 0);
    for (u32 off : {1988u, 2024u, 2132u, 2136u}) memory.put32(p + off, 0);
    for (u32 off : {576u, 2140u, 16u, 17u}) memory.put8(p + off, 0);
    memory.put32(p + 12, 2);
}

// Takes the first record that is not listed and appends it to the list, or returns 0 when there is
// none. Place and record can differ: with records 0, 1 and 2 listed, removing record 0 and adding
// a player gives record 0 again, now third in the list.
u32 N::new_player_453df0(u32 s) {
    const u32 count = player_count(memory, s);
    for (u32 k = 0; k < 10; ++k) {
        const u32 p = kPlayers + kPlayerSize * k;
        bool listed = false;
        for (u32 i = 0; i < count && !listed; ++i) listed = player_at(memory, s, i) == p;
        if (listed) continue;
        // The list holds ten words from s + 24, so an eleventh would overwrite s + 64.
        if (count >= 10) return 0;
        player_reset_4f4bd0(p);
        memory.put32(s + 24 + 4 * count, p);
        memory.put32(s + 20, count + 1);
        return p;
    }
    return 0;
}

void N::weights_453f80(u32 s, u32 used_at, u32 free_at) {
    u32 used = 0;
    for (u32 i = 0; i < player_count(memory, s); ++i) {
        const u32 p = player_at(memory, s, i);
        const u32 state = memory.u32(p + 8);
        // States 0 and 7 do not count towards the sum, though such players keep their place in the
        // list.
        if (state != 0 && state != 7) used += memory.u32(p + 24);
    }
    memory.put32(used_at, used);
    const std::int32_t setting = static_cast<std::int8_t>(memory.u8(0x65A7A7));
    // With a setting of 6 and 3 used, 5 are free. The setting is a signed byte and the result may
    // fall below zero: setting 0 with 3 used stores -1 as 0xFFFFFFFF.
    memory.put32(free_at, static_cast<u32>(setting) - used + 2);
}

void N::new_id_453fe0(u32 out) {
    u32 n = 0;
    for (u32 tries = 0;; ++tries) {
        // Ids are multiples of 4 made from a 14-bit number, so they run from 4 to 0xFFFC and fit
        // 16 bits. After 0x3FFF the counter wraps to 0, which is skipped, and the next id is 4
        // again.
        n = (memory.u32(kIdCounter) + 1) & 0x3FFF;
        // Stored before the test, so a number found taken is also used up and the next call starts
        // beyond it.
        memory.put32(kIdCounter, n);
        if (n == 0) continue;
        const u32 s = memory.u32(kSessionWord);
        if (s == 0) break;
        bool taken = false;
        for (u32 i = 0; i < player_count(memory, s) && !taken; ++i)
            taken = memory.u16(player_at(memory, s, i)) == 4 * n;
        // Ten players hold at most ten ids: a free one is always found.
        if (!taken || tries > 0x4000) break;
    }
    memory.put16(out, static_cast<std::uint16_t>(4 * n));
}

void N::own_player_4f4590(u32 p) {
    const u32 state = memory.u32(p + 8);
    if (state != 0 && state != 7) {
        const u32 flags = memory.u32(kLanFlags);
        // The bits are tried in the order 2, 4, 1, 8, 16 and the first one set decides: flags 3
        // gives state 1 or 2, never 3.
        if ((flags & 2) != 0) {
            const u32 o = owner();
            u32 v = 1;
            if ((call(0x4412F0, {}, o) & 0xFF) != 0 || call(0x443040, {}, o) == 21) v = 2;
            memory.put32(p + 8, v);
        } else if ((flags & 4) != 0) {
            memory.put32(p + 8, 4);
        } else if ((flags & 1) != 0) {
            memory.put32(p + 8, 3);
        } else if ((flags & 8) != 0) {
            memory.put32(p + 8, 5);
        } else if ((flags & 16) != 0) {
            memory.put32(p + 8, 6);
        }
    }
    // One entry in use, which is the one filled in just below at p + 32.
    memory.put32(p + 24, 1);
    memory.put32(p + 592, memory.u32(0x659A54));
    player_info_520840(p + 32);
}

void N::player_info_520840(u32 e) {
    // The own name has 16 bytes before the edited one at 0x830C20, the
    // profile name a field of 20: both are cut at the 16 bytes that the
    // state record sends, as the set's copy cuts them.
    copy_bounded(memory, e, 0x830C10, 16);
    // The words at +24 and +28 together identify the name: drop_slots_4549f0 treats two entries as
    // the same when both words match. Outside the LAN session the first is the entry's halfword at
    // +40 and the second is 0.
    if (memory.u32(kSessionWord) == kLanSession) {
        memory.put32(e + 24, memory.u32(0x98AB20));
        memory.put32(e + 28, memory.u32(0x98AB24));
    } else {
        memory.put32(e + 24, memory.u16(e + 40));
        memory.put32(e + 28, 0);
    }
    memory.put32(e + 32, 0);
    memory.put8(e + 42, 0);
    memory.put8(e + 43, 0);
    copy_bounded(memory, e + 76, 0x7C23E0, 16);
    // For any other flags value the rating at e + 64 is left as it was; info_reset_5207f0 does not
    // clear it either.
    if (memory.u32(kLanFlags) == 2) {
        if (memory.u32(0x78026C) == 32) {
            driving::X87 sum(0.0f);
            for (u32 k = 0; k < 7; ++k) {
                const u32 grade = call(0x4E82A0, {k, 0x7C23E0});
                // The running sum passes through stored() before each addition, so the order of
                // the steps is part of the result and regrouping them could change its last bits.
                sum = driving::X87(sum.stored()) + driving::X87(memory.f32(0x632E6C + 4 * grade));
            }
            const driving::X87 rating = driving::X87(sum.stored()) * driving::X87(memory.f32(0x59DCE0));
            memory.putf(e + 64, rating.stored());
        } else {
            memory.put32(e + 64, memory.u32(0x619A34));
        }
    }
    // The wins ratio in single precision, each step rounded to a float as
    // the record keeps it (a quotient in the subnormal range included).
    const float below = memory.f32(0x7C24E8);
    // A zero divisor gives a ratio of 0 instead of a division by zero.
    if (below == 0.0f) {
        memory.putf(e + 68, 0.0f);
    } else {
        const float ratio = memory.f32(0x7C24E4) / below;
        memory.putf(e + 68, ratio * memory.f32(0x6282CC));
    }
    memory.put32(e + 72, memory.u32(0x7C2404));
    // The order here sets the target, +96 to +112, and the sources are not in address order, so
    // sorting this list would swap fields.
    const u32 words[5] = {0x7C24F0, 0x7C24EC, 0x7C23FC, 0x7C2400, 0x7C23F8};
    for (u32 i = 0; i < 5; ++i) memory.put32(e + 96 + 4 * i, memory.u32(words[i]));
    // The choice bytes are signed: an unset choice (0xFF) is -1.
    const u32 choices[3] = {0x655B59, 0x655B5A, 0x830374};
    for (u32 i = 0; i < 3; ++i)
        memory.put32(e + 116 + 4 * i, static_cast<u32>(std::int32_t{static_cast<std::int8_t>(memory.u8(choices[i]))}));
}

// The slots and the two totals are handled before the reset because they read the entries and the
// words at +20 and +24 that the reset zeroes. A player that is not listed is still reset, and the
// list stays as it is.
void N::remove_player_454bb0(u32 s, u32 p) {
    player_slots_454a90(p);
    if (s == kLanSession && memory.u8(0x98A657) != 0) {
        memory.put32(0x77FF9C, memory.u32(0x77FF9C) - memory.u32(p + 20));
        // With 4 at p + 20 and 1 at p + 24, the first total falls by 4 and this one grows by 3.
        memory.put32(0x77FF98, memory.u32(0x77FF98) + memory.u32(p + 20) - memory.u32(p + 24));
    }
    player_reset_4f4bd0(p);
    if (memory.u32(s + 88) == p) memory.put32(s + 88, 0);
    if (memory.u32(s + 92) == p) memory.put32(s + 92, 0);
    const u32 count = player_count(memory, s);
    for (u32 i = 0; i < count; ++i) {
        if (player_at(memory, s, i) != p) continue;
        // Closes the gap and keeps the order: A, B, C without A becomes B, C. The old last word
        // remains but lies past the count.
        for (u32 j = i; j + 1 < count; ++j) memory.put32(s + 24 + 4 * j, player_at(memory, s, j + 1));
        memory.put32(s + 20, count - 1);
        break;
    }
}

// ---- Name slots -------------------------------------------------------------------------

void N::slot_insert_454490(u32 table, u32 index, u32 entry) {
    const u32 count = memory.u32(table + 1360);
    // Past the tenth slot lie the count word and the race entry index.
    if (count >= 10 || index > count)
        throw std::runtime_error("network: name slot insert outside the table (454490)");
    memory.put32(table + 1360, count + 1);
    // Runs from the end down so that a slot is copied before it is overwritten: with 3 slots and
    // index 0, slot 2 moves to 3, 1 to 2, then 0 to 1.
    for (u32 i = count; i > index; --i) {
        const u32 to = table + kSessionEntrySize * i;
        for (u32 b = 0; b < kSessionEntrySize; ++b) memory.put8(to + b, memory.u8(to - kSessionEntrySize + b));
    }
    const u32 to = table + kSessionEntrySize * index;
    for (u32 b = 0; b < kSessionEntrySize; ++b) memory.put8(to + b, memory.u8(entry + b));
}

void N::slot_remove_4544f0(u32 table, u32 index) {
    const u32 count = memory.u32(table + 1360);
    if (index >= count || count > 10)
        throw std::runtime_error("network: name slot remove outside the table (4544F0)");
    memory.put32(table + 1360, count - 1);
    // Runs upward, the reverse of the insert, for the same reason. The last slot keeps its old
    // bytes beyond the new count.
    for (u32 i = index; i + 1 < count; ++i) {
        const u32 to = table + kSessionEntrySize * i;
        for (u32 b = 0; b < kSessionEntrySize; ++b) memory.put8(to + b, memory.u8(to + kSessionEntrySize + b));
    }
}

void N::drop_slots_4549f0(u32 p) {
    // The count is a signed word: a negative one holds no slot. The
    // player's records are read for a slot to match only.
    for (u32 i = 0; static_cast<std::int32_t>(i) < memory.i32(0x7DD130) && i < 10;) {
        const u32 slot = kSlots + kSessionEntrySize * i;
        bool match = false;
        for (u32 e = 0; e < player_entries_of(memory, p) && !match; ++e) {
            const u32 entry = p + 32 + kSessionEntrySize * e;
            match = memory.u32(slot + 24) == memory.u32(entry + 24) && memory.u32(slot + 28) == memory.u32(entry + 28);
        }
        // After a removal the next slot has moved into place i, so i advances only when nothing
        // was removed.
        if (match)
            slot_remove_4544f0(kSlots, i);
        else
            ++i;
    }
}

// Keeps a leaving player's names in the slots. Older slots with the same identity go first, even
// for the own player or in the lobby session, which add nothing afterwards. Each name is put in
// front, so the player's last name ends up in slot 0.
void N::player_slots_454a90(u32 p) {
    drop_slots_4549f0(p);
    for (u32 e = 0; e < player_entries_of(memory, p); ++e) {
        const u32 entry = p + 32 + kSessionEntrySize * e;
        if (memory.u8(entry) == 0) continue;
        // The session is looked at for a named record only: a player
        // without names reads nothing of it.
        const u32 s = memory.u32(kSessionWord);
        if (s != 0 && memory.u32(s + 88) == p) continue;
        if (s == kLobbySession) continue;
        const u32 count = memory.u32(0x7DD130);
        // The insert refuses a full table. Lowering a count of 10 to 9 gives up the last slot, the
        // one that was inserted longest ago.
        if (count > 9) memory.put32(0x7DD130, count - 1);
        slot_insert_454490(kSlots, 0, entry);
        memory.put8(kSlots + 128, 0);
    }
}

// Marks at most one name per call and returns, so several waiting names are taken over several
// calls, those in the slots before those of the listed players.
void N::names_490810() {
    if ((memory.u32(kLanFlags) & 3) == 0) return;
    // The count is a signed word, as the slots' drop reads it: a negative
    // one holds no slot.
    const std::int32_t count = memory.i32(0x7DD130);
    // Counts down, so the slot that was inserted first is taken first: a count of 3 tries slots 2,
    // 1 and 0.
    for (u32 i = count <= 0 ? 0 : count < 10 ? static_cast<u32>(count) : 10; i-- > 0;) {
        const u32 slot = kSlots + kSessionEntrySize * i;
        if (memory.u8(slot + 128) == 0) {
            memory.put8(slot + 128, 1);
            return;
        }
    }
    const u32 s = memory.u32(kSessionWord);
    if (s == 0) return;
    for (u32 i = 0; i < player_count(memory, s); ++i) {
        const u32 p = player_at(memory, s, i);
        // The own player and the host are passed over, as are players in state 0 or 7 below.
        if (p == memory.u32(s + 88) || p == memory.u32(s + 92)) continue;
        const u32 state = memory.u32(p + 8);
        if (state == 0 || state == 7) continue;
        for (u32 e = 0; e < player_entries_of(memory, p); ++e) {
            const u32 entry = p + 32 + kSessionEntrySize * e;
            if (memory.u8(entry + 128) == 0) {
                memory.put8(entry + 128, 1);
                return;
            }
        }
    }
}

u32 N::racing_count_456c30(u32 table) {
    const u32 count = memory.u32(table);
    u32 n = 0;
    for (u32 i = 0; i < count && i < 75; ++i)
        if (memory.u8(table + 108 * i + 92) != 0 || connected_456ae0(table, i) != 0) ++n;
    return n;
}

}  // namespace lan

// ---- The network shutdown's two calls --------------------------------------------------

void reset_listeners_453c40(NativeRuntimeContext& context, std::uint32_t session) {
    std::uint32_t out = 0;
    // Enters by guest address with the session and no further arguments; the result in `out` is
    // dropped.
    native_network_invoke(context, 0x453C40, session, nullptr, 0, out);
}

void close_490530(NativeRuntimeContext& context, std::uint32_t connection, std::uint32_t flags) {
    std::uint32_t out = 0;
    // The flags go along as the one extra argument, which close_490530 takes as `send`.
    native_network_invoke(context, 0x490530, connection, &flags, 1, out);
}

}  // namespace velora::platform

// The network service (sockets, local address, the library client's
// start), the game's network start-up and tick routines, and the LAN
// listener's per-frame session update: receive, players, guest links, own
// state block and the flush of every player's output.
#include <cstdint>

#include "lan/lan_local.h"
#include "lan/lan_state.h"

namespace velora::platform {
namespace lan {

namespace {

using lan_local::player_at;
using lan_local::player_count;

using lan_local::kService;
constexpr u32 kServiceList = 0x836100;
constexpr u32 kServiceGuard = 0x836128;
constexpr u32 kHolder = 0x98A6FC;
using lan_local::kLanFlags;
using lan_local::kLanSession;
constexpr u32 kStateWriter = 0x63D930;
using lan_local::kInterfaceList;
constexpr u32 kInterfaceCount = 0x85B2B0;

// The library client the connection object keeps, 0 without either.
u32 held_client(const PcRaceMemory& m) {
    const u32 holder = m.u32(kHolder);
    return holder == 0 ? 0 : m.u32(holder + 8);
}

// The library client while it is online (its status word 2), else 0.
u32 online_client(const PcRaceMemory& m) {
    const u32 client = held_client(m);
    return client != 0 && m.u32(client + 160) == 2 ? client : 0;
}

}  // namespace

// ---- Start-up and the service list --------------------------------------------------------

u32 N::service_list_494730() {
    const u32 guard = memory.u32(kServiceGuard);
    if ((guard & 1) == 0) {
        // The guard bit is set before the record is built, so a call that comes in during the
        // construction gets the address back and doesn't build it twice.
        memory.put32(kServiceGuard, guard | 1);
        service_list_4944a0(kServiceList);
        call(0x580195, {0x595680});
    }
    return kServiceList;
}

void N::service_list_4944a0(u32 record) {
    memory.put8(record, 0);
    memory.put16(record + 2, 0x0C02);
    // The words at +8 to +16 must be 0 before push_string uses the array that starts at +8. The
    // loop skips +20, which takes its own value below.
    for (u32 off : {4u, 8u, 12u, 16u, 24u, 28u, 32u}) memory.put32(record + off, 0);
    for (u32 text : {0x5C1D28u, 0x5C1D10u, 0x5C1CF8u, 0x5C1CE0u}) push_string(record + 8, text);
    memory.put16(record + 20, 0x0C02);
    memory.put32(record + 36, memory.u32(0x628244));
}

void N::startup_45acb0() {
    call(0x4F52E0, {6});
    core_init_525340(1);
    const u32 list = service_list_494730();
    const u32 addresses = list + 24;
    // The address array is three words: data, capacity and count. It grows when count and capacity
    // are equal, and the data pointer is read only afterwards because growing may move it.
    if (memory.u32(addresses + 8) == memory.u32(addresses + 4)) array_grow(addresses, 1, Elements::Addresses);
    const u32 count = memory.u32(addresses + 8);
    // The element's construction (0x4586A0) makes nothing in a slot at 0;
    // the count is raised all the same.
    if (const u32 slot = memory.u32(addresses) + 4 * count; slot != 0) memory.put32(slot, 0xFF00FF00);
    memory.put32(addresses + 8, count + 1);
    // Drops the four texts that service_list_4944a0 pushed, so the list goes on with just the two
    // pushed here.
    strings_clear_45aaa0(list + 8);
    push_string(list + 8, 0x5A9278);
    push_string(list + 8, 0x5A9258);
    client_45ac10();
    service_start_494270(kService);
    for (u32 b : {0x7DF108u, 0x7DF10Fu, 0x7DF10Du}) memory.put8(b, 0);
    memory.put32(0x7EE230, 0);
    memory.put32(0x7DF34C, 0);
    memory.put32(0x7F1844, 1);
}

// Opens no socket itself. It sets state 1, and the next service_494790 does the work, turns the
// two flag bytes round and clears the event posted here.
void N::service_start_494270(u32 service) {
    memory.put32(service + 20, 1);
    memory.put32(0x7D68D8, 2);
    memory.put8(0x7D68C7, 1);
    memory.put8(0x7D68C8, 0);
    post_event(service + 4, 1);
}

// ---- The service ----------------------------------------------------------------------

void N::service_494790(u32 service) {
    service_list_494730();
    auto fail_notice = [&] { call(0x48FC70, {1}, 0x659930); };
    const u32 state = memory.u32(service + 20);
    switch (state) {
    case 0:
    case 9: return;
    case 1: {
        open_socket_491990(0);
        open_socket_491990(1);
        interfaces_516d10(kInterfaceCount, memory.u32(0x65B51C));
        const std::int32_t n = memory.i32(kInterfaceCount);
        // Limits the interface count to 0 to 10, so that neither a negative count nor a long list
        // takes the reads outside the first ten 76-byte entries.
        const u32 count = n <= 0 ? 0 : n > 10 ? 10 : static_cast<u32>(n);
        auto address = [&](u32 i) { return memory.u32(kInterfaceList + 8 + 76 * i); };
        u32 local = 0;
        bool found = false;
        for (u32 i = 0; i < count && !found; ++i) {
            const u32 a = address(i);
            // The addresses are in network byte order, so the first octet is the low byte and
            // 192.168 reads as 0xA8C0 in the low 16 bits. The first pass takes the first address
            // outside 10.x, 127.x and 192.168.x.
            if ((a & 0xFF) != 10 && (a & 0xFF) != 127 && (a & 0xFFFF) != 0xA8C0) local = a, found = true;
        }
        // The second pass runs only when the first found nothing, and accepts any address but
        // loopback. If that fails too, the local address is 0.
        for (u32 i = 0; i < count && !found; ++i)
            if ((address(i) & 0xFF) != 127) local = address(i), found = true;
        memory.put32(0x7D6894, local);
        // Entry 0 is the one startup_45acb0 added with 0xFF00FF00, and the real local address
        // replaces it here.
        memory.put32(array_at_494370(kServiceList + 24, 0), local);
        memory.put8(0x7D68C7, 0);
        memory.put8(0x7D68C8, 1);
        memory.put8(0x830C30, 1);
        event_clear_48f900(service);
        memory.put32(service + 20, 0);
        return;
    }
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: {
        call(0x435B90, {}, kLanSession);
        const u32 client = client_45ac10();
        // Without a connection object (its allocation failed) the client has
        // nowhere to be kept for the steps that follow: the start fails, as
        // a refused start does, where the game would write to address 8.
        const u32 holder = memory.u32(kHolder);
        if (holder != 0) {
            memory.put32(holder + 8, client);
            memory.put8(kServiceList, 1);
            // Only the low byte of the answer counts, as for a routine that returns a bool in AL.
            // On success the event is left alone, and states 7 and 8 finish the start.
            if ((call(0x531300, {kServiceList}, client) & 0xFF) != 0) {
                memory.put32(service + 20, 7);
                return;
            }
        }
        memory.put8(0x7D68C9, 0);
        memory.put8(0x7D68CA, 0);
        event_clear_48f900(service);
        memory.put32(service + 20, 0);
        fail_notice();
        return;
    }
    case 7: {
        const u32 client = held_client(memory);
        // While the client's status is 1 the service stays in state 7 and calls it once a tick.
        // Any other status, or no client at all, moves on to state 8, which is judged on the next
        // call.
        if (client != 0 && memory.u32(client + 160) == 1)
            call(0x5308F0, {}, client);
        else
            memory.put32(service + 20, 8);
        return;
    }
    case 8: {
        const u32 client = held_client(memory);
        // The status is read again here, since state 7 also moves on for failures: 2 means online
        // and anything else takes the failure branch.
        const bool online = client != 0 && memory.u32(client + 160) == 2;
        memory.put8(service + 25, online ? 1 : 0);
        if (online) {
            Frame scratch(*this, 32);
            const u32 cell = scratch.address() + 4;
            const u32 at = call(0x5300E0, {cell}, client);
            // The value behind the returned address is used before 0x55E5D0 is called on the cell,
            // and both must happen while the scratch frame is alive.
            memory.put32(0x659A54, call(0x564D90, {}, memory.u32(at)));
            call(0x55E5D0, {}, cell);
            memory.put8(0x7D68C8, 1);
            memory.put8(0x7D68CA, 1);
            event_clear_48f900(service);
            memory.put32(service + 20, 0);
        } else {
            for (u32 b : {0x7D68C7u, 0x7D68C9u, 0x7D68CAu}) memory.put8(b, 0);
            memory.put32(service + 20, 0);
            memory.put32(0x7D68CC, 571);
            // This event kind makes service_event_4942e0 open page 70 on the owner.
            post_event(service + 4, 4);
        }
        return;
    }
    // An unexpected state clears the service's flag bytes and its event and returns to 0, so the
    // failure notice is given once and not at each tick.
    default:
        memory.put8(0x830C30, 0);
        for (u32 b = 0x7D68C7; b <= 0x7D68CA; ++b) memory.put8(b, 0);
        event_clear_48f900(service);
        memory.put32(service + 20, 0);
        fail_notice();
        return;
    }
}

// Answers 1 only when bit 0 or 1 of the LAN flags is set, bit 2 is clear and no event waits: flags
// 2 can pass, flags 6 can't. An answer of 0 makes the tick skip the session events.
u32 N::service_event_4942e0(u32 service) {
    const u32 flags = memory.u32(kLanFlags);
    if ((flags & 3) == 0 || (flags & 4) != 0) return 0;
    switch (memory.u32(service + 4)) {
    case 0: return 1;
    case 4:
        memory.put32(0x7D68CC, memory.u32(service + 8));
        owner_page_49e4d0(70);
        event_clear_48f900(service);
        return 0;
    case 2:
        event_clear_48f900(service);
        if (memory.u8(0x7D68D0) == 0) memory.put8(0x7D68CB, 1);
        return 0;
    // Kind 1, posted by service_start_494270, ends here and stays posted, which holds back the
    // session events until state 1 of the service clears it.
    default: return 0;
    }
}

// ---- The tick -----------------------------------------------------------------------

void N::tick_454670() {
    service_494790(kService);
    if (const u32 client = online_client(memory); client != 0) {
        call(0x531720, {}, client);
        const u32 holder = memory.u32(kHolder);
        // The holder needs no test, as online_client has just found a client through it.
        const u32 pump = memory.u32(holder + 140);
        if (memory.u8(0x7D68BC) != 0 && pump != 0) {
            const u32 h = call(0x526D10, {}, pump);
            memory.put32(0x7D68C0, h);
            if (h == 0 || h == 4) {
                const u32 o = owner();
                if (memory.u32(kLanFlags) == 2 && memory.u32(o + 536) != 2) {
                    memory.put8(0x7D68D2, 1);
                } else if (memory.u32(0x98AB04) <= 1 && memory.u8(0x7D68D2) == 0 && memory.i32(o + 1304) <= 0 &&
                           memory.u8(0x7D68BF) == 0) {
                    memory.put32(0x98AB1C, 0);
                    post_event(0x98AB04, 5);
                    const u32 poll = call(0x433C40, {1}, 0x988F40);
                    memory.put32(0x98AB08, (poll & 0xFF) != 0 ? 61 : 60);
                }
            }
        }
    }
    const u32 current = memory.u32(kSessionWord);
    if (current != 0) listeners_453c60(current);
    const u32 second = memory.u32(0x7D68B0);
    // Both words can name the same session, and its listeners must not be run twice in a tick.
    if (second != 0 && second != current) listeners_453c60(second);
    // The client is looked up again because the listeners' work in between may have ended it.
    if (const u32 client = online_client(memory); client != 0) call(0x52FAE0, {}, client);
    if (memory.u32(kSessionWord) != 0) call(0x4F5680, {});
    if (service_event_4942e0(kService) == 0) return;
    const u32 now = memory.u32(kSessionWord);
    // An answer of 0 for the current session also ends the tick for the second one.
    if (now != 0 && session_event_454260(now) == 0) return;
    const u32 other = memory.u32(0x7D68B0);
    if (other != 0 && other != memory.u32(kSessionWord)) session_event_454260(other);
}

// ---- The session update ----------------------------------------------------------------

// The answer is the frame counter a full update leaves, 0 after a drain, and
// after a lost host the event kind it found waiting or the own state.
u32 N::update_490940(u32 listener) {
    const u32 s = memory.u32(kSessionWord);
    // The event is the given listener's own, as its close flag is.
    const u32 event = listener + 4;
    const u32 lan_kind = memory.u32(event);
    // Without a session whose byte 5 is set, or with the listener closing or an event kind above 1
    // waiting, the frame just drains the input. The frame counter restarts from 0, so the next
    // full update answers 1.
    if (s == 0 || memory.u8(s + 5) == 0 || memory.u8(listener + 20) != 0 || lan_kind > 1) {
        receive_all_490690(1);
        if (memory.u8(listener + 20) != 0) close_490530(listener, 1);
        memory.put32(0x830BE8, 0);
        return 0;
    }
    // The own player is read through the session's word where the game
    // reads it: after the receive and the names, and again at the host's
    // message work and the own block's write, which a player's frame in
    // between may have moved.
    colour_454060(s);
    receive_all_490690(0);
    names_490810();
    own_player_4f4590(memory.u32(s + 88));
    const u32 p = memory.u32(s + 88);
    // The frame's ticks are asked for at each use, as the game asks.
    const auto step = [this] { return call(0x43FA00, {}); };
    const bool host = memory.u8(s + 7) != 0;
    // Link work.
    if (host) {
        // A host has no link steps of its own; its link word is held at 0.
        memory.put32(p + 12, 0);
    } else {
        // The own link word counts down: 2 waits for its turn, 1 waits to hear the players before
        // it, and 0 is linked.
        switch (memory.u32(p + 12)) {
        case 2: {
            const std::int32_t listed = memory.i32(s + 84);
            // A count of -1 means there is no id list yet, so the player goes on waiting.
            if (listed == -1) break;
            const u32 own_id = memory.u16(p);
            bool wait = false;
            // The ids are 16-bit words at +64 and ten of them end at +84, where the count itself
            // lies, hence the limit of 10.
            const u32 ids = listed <= 0 ? 0 : listed > 10 ? 10 : static_cast<u32>(listed);
            for (u32 k = 0; k < ids && !wait; ++k) {
                const u32 id = memory.u16(s + 64 + 2 * k);
                // Ids above the own one don't hold this player back. Each listed id up to and
                // including its own must belong to a player whose word at +8 is not 0.
                if (id > own_id) continue;
                bool present = false;
                for (u32 i = 0; i < player_count(memory, s) && !present; ++i) {
                    const u32 q = player_at(memory, s, i);
                    present = memory.u16(q) == id && memory.u32(q + 8) != 0;
                }
                wait = !present;
            }
            if (wait) break;
            // Walks the players in order and stops at the first one before this player that is
            // still at link 2 or 1. Players therefore link one after another; whoever gets the
            // turn has 720 ticks for it.
            for (u32 i = 0; i < player_count(memory, s); ++i) {
                const u32 q = player_at(memory, s, i);
                if (q == p) {
                    memory.put32(p + 12, 1);
                    memory.put32(s + 168, 720);
                    break;
                }
                const u32 link = memory.u32(q + 12);
                if (link == 1 || link == 2) break;
            }
            break;
        }
        case 1: {
            u32 acc = memory.u32(0x830C04) + step();
            // Keeps the remainder: 5 + 4 = 9 ticks leave 3.
            if (acc > 6) acc %= 6;
            memory.put32(0x830C04, acc);
            const u32 host_record = memory.u32(s + 92);
            u32 unheard = 0;
            for (u32 i = 0; i < player_count(memory, s) && unheard == 0; ++i) {
                const u32 q = player_at(memory, s, i);
                // Looks for a player other than the host with a lower id whose byte at +16 is
                // still 0. One is enough to keep this player at link 1.
                if (q != host_record && memory.u16(q) < memory.u16(p) && memory.u8(q + 16) == 0) unheard = q;
            }
            if (unheard == 0) {
                memory.put32(p + 12, 0);
            } else {
                // The allowance shrinks only while someone is unheard. When it runs out, the host
                // is sent the goodbye and the link word stays at 1.
                const std::int32_t left = memory.i32(s + 168) - static_cast<std::int32_t>(step());
                memory.put32(s + 168, static_cast<u32>(left));
                if (left <= 0 && host_record != 0) goodbye_4f4cd0(host_record, 0);
            }
            break;
        }
        case 0: {
            const u32 acc = memory.u32(0x830C04) + step();
            memory.put32(0x830C04, acc);
            // A linked player sends message 19 once at least seven ticks have gathered, to each
            // player still at link 1. Its second byte tells that player whether it has been heard.
            // With 8 ticks gathered, 2 carry over.
            if (acc >= 7) {
                for (u32 i = 0; i < player_count(memory, s); ++i) {
                    const u32 q = player_at(memory, s, i);
                    if (memory.u32(q + 12) != 1) continue;
                    Frame scratch(*this, 48);
                    const u32 w = scratch.address();
                    new_writer(w, w + 20, 2);
                    write_byte(w, 19);
                    write_byte(w, memory.u8(q + 16) != 0 ? 1 : 0);
                    queue_4f4ed0(q, w);
                }
                memory.put32(0x830C04, acc % 6);
            }
            break;
        }
        default: break;
        }
    }
    if ((memory.u32(kLanFlags) & 1) != 0) {
        const u32 state = memory.u32(p + 8);
        if (state != 0 && state != 7) call(0x4F51E0, {});
    }
    memory.put32(s + 148, memory.u32(s + 148) + 1);
    memory.put32(0x850B18, memory.u32(0x850B18) + 1);
    for (u32 i = 0; i < player_count(memory, s); ++i) {
        const u32 q = player_at(memory, s, i);
        // The second of these, +652, is the one the flush at the end compares with 8.
        for (u32 off : {648u, 652u, 656u}) memory.put32(q + off, memory.u32(q + off) + 1);
    }
    // The word at +152 counts the frames in which the own state and link stayed the same; a change
    // of either restarts it at 0.
    if (memory.u32(s + 156) == memory.u32(p + 8) && memory.u32(s + 160) == memory.u32(p + 12)) {
        memory.put32(s + 152, memory.u32(s + 152) + 1);
    } else {
        memory.put32(s + 156, memory.u32(p + 8));
        memory.put32(s + 160, memory.u32(p + 12));
        memory.put32(s + 152, 0);
    }
    // Message work.
    if (host) {
        call(0x5163C0, {});
        // The index stays put after a removal so that the player now in that slot is handled next.
        // The guard ends the loop after 32 passes even if a removal takes nothing out of the list.
        for (u32 i = 0, guard = 0; i < player_count(memory, s) && guard < 32; ++guard) {
            const u32 q = player_at(memory, s, i);
            if (q == memory.u32(s + 88)) {
                ++i;
                continue;
            }
            if ((call(0x5165F0, {q, i}) & 0xFF) == 0)
                remove_player_454bb0(s, q);
            else
                ++i;
        }
    } else if ((call(0x515800, {}) & 0xFF) == 0) {
        if (s == kLanSession)
            call(0x438510, {}, 0x98AB00);
        else
            lobby_tick_4305b0(0x988DB4);
        const u32 kind = memory.u32(event);
        // An event that the calls above left waiting is returned as it is and not overwritten.
        if (kind > 1) return kind;
        // The game clears the event before it reads the own state through
        // the session's word: the state is what the clear left.
        clear_event_48f8e0(event);
        const u32 state = memory.u32(memory.u32(s + 88) + 8);
        memory.put32(event, 7);
        // The event's second word depends on the own state: 9 for state 0, 8 for state 7 and 10
        // for the rest. While kind 7 waits, further updates take the draining path at the top.
        memory.put32(event + 4, state == 0 ? 9 : state == 7 ? 8 : 10);
        return state;
    }
    if ((memory.u32(kLanFlags) & 2) != 0) {
        if ((call(0x490290, {}, 0x659930) & 0xFF) != 0 ||
            (memory.i32(0x7D68A4) > memory.i32(0x7D68A8) && (call(0x4904E0, {}, 0x659930) & 0xFF) != 0))
            call(0x4541F0, {}, s);
    }
    // The own state block, queued only when it changed.
    const u32 w = kStateWriter;
    // The length of the last block is saved before the writer is rewound, since the comparison
    // below needs it. Byte 22 is cleared so that it shows just what this round of writing marks.
    memory.put16(w + 20, static_cast<std::uint16_t>(memory.u32(w + 8)));
    memory.put8(w + 22, 0);
    memory.put32(w + 16, 0);
    memory.put32(w + 8, 0);
    write_byte(w, 25);
    write_state_4f4790(memory.u32(s + 88), w);
    if (memory.u8(w + 22) != 0 ||
        static_cast<std::int16_t>(memory.u32(w + 8)) != static_cast<std::int16_t>(memory.u16(w + 20))) {
        for (u32 i = 0; i < player_count(memory, s); ++i) {
            const u32 q = player_at(memory, s, i);
            if (q != memory.u32(s + 88)) queue_4f4ed0(q, w);
        }
    }
    for (u32 i = 0; i < player_count(memory, s); ++i) {
        const u32 q = player_at(memory, s, i);
        // Waiting output at +672 is flushed at once. What +2136 marks is flushed only when the
        // frame count at +652 has reached 8, so it doesn't cost a send in each frame.
        if (memory.u32(q + 672) != 0 || (memory.u32(q + 2136) != 0 && memory.i32(q + 652) >= 8)) flush_4f4d80(q);
    }
    const u32 frames = memory.u32(0x830BE8) + 1;
    memory.put32(0x830BE8, frames);
    return frames;
}

}  // namespace lan
}  // namespace velora::platform

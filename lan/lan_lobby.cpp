// The lobby: the LAN menu services of the network screens, making a
// session current, the search for hosts and the host's reply, the host
// table, joining a host, opening the LAN session as host or guest, leaving
// and closing, the lobby state word, and the wait and error screens' join
// and service shutdown. Received bytes are read only through the
// transport's bounded reader: a short or malformed datagram is dropped.
#include <cstdint>
#include <exception>

#include "lan/lan_local.h"
#include "lan/lan_state.h"

namespace velora::platform {
namespace lan {

namespace {

using lan_local::kLobbySession;
using lan_local::kLanSession;
using lan_local::kLanEvent;
constexpr u32 kSearch = 0x988E8C;
constexpr u32 kJoin = 0x988EB4;
using lan_local::kHostCount;
constexpr u32 kSelected = 0x659934;
using lan_local::kHosts;
using lan_local::kHostEntry;
using lan_local::kMaxHosts;
using lan_local::kLanFlags;
using lan_local::kLobbyState;
using lan_local::kGate;
constexpr u32 kSessionClosing = 0x7D68BC;
// Head, type and the reply's fields: the shortest reply that fills an entry.
constexpr u32 kReplyLength = 63;

void count_drop() { ++native_network_stats().dropped; }

}  // namespace

// ---- LAN menu services ------------------------------------------------------------------

void N::lan_menu_454100(const u32* args, u32 count) {
    const u32 first = count != 0 ? args[0] : 0;
    if (count != 0 && first == 1) return host_open_431b10(1);
    if (count != 0 && first != 0) return;
    make_current_430630(kLobbySession);
    memory.put8(kLobbySession + 172, 0);
    vcall(memory.u32(kSessionWord), 8);
}

void N::lan_menu_454140(u32 choice, u32 value) {
    if (choice == 1) return guest_open_435ae0(value);
    if (choice != 0) return;
    make_current_430630(kLobbySession);
    address_4306d0(0);
    search_4306a0();
}

void N::lan_menu_454180(u32 choice, u32 value) {
    const std::int32_t count = memory.i32(kHostCount);
    const std::int32_t selected = memory.i32(kSelected);
    // No current session: nothing is called. No join listener yet: its call
    // is skipped, the search reset still runs.
    if (memory.u32(kSessionWord) == 0) return;
    if (choice == 1) {
        if (count > 0 || selected == -1)
            vcall_present(memory.u32(kSessionWord), 16, {static_cast<u32>(selected), value});
    } else if (choice == 0) {
        if (count == 0) return;
        vcall_present(memory.u32(kSessionWord), 16, {static_cast<u32>(selected), value});
        vcall_present(memory.u32(0x830C08), 12);
        search_reset_430b00(kSearch);
    }
}

void N::make_current_430630(u32 s) {
    if (memory.u32(s + 12) == 0)
        for (u32 l : {0x988DB4u, 0x988E78u, 0x988E8Cu, 0x988EB4u, 0x830BECu}) add_listener_453c10(s, l);
    memory.put32(kSessionWord, s);
    memory.put8(s + 4, 0);
    reset_listeners_453c40(s);
}

// ---- Search ----------------------------------------------------------------------------

void N::search_4306a0() {
    memory.put8(0x988EA4, 0);
    memory.put32(kHostCount, 0);
    memory.put32(0x988EA0, 60);
    post_event(kSearch + 4, 1);
}

void N::arm_430ee0(u32 l) {
    post_event(l + 4, 1);
    memory.put32(l + 20, 5);
}

void N::address_4306d0(u32 address) {
    Frame scratch(*this, 16);
    memory.put32(0x988EA8, address);
    memory.put16(0x988EAC, 41455);
    memory.put16(0x988EAE, 0);
}

void N::search_reset_430b00(u32 l) {
    Frame scratch(*this, 16);
    memory.put32(l + 20, 0);
    event_clear_48f900(l);
    memory.put32(l + 28, 0);
    memory.put16(l + 32, 41455);
    memory.put16(l + 34, 0);
}

void N::search_430b40(u32 l) {
    const u32 countdown = memory.u32(l + 20);
    if (countdown == 0) return event_clear_48f900(l);
    {
        Frame scratch(*this, 2816);
        const u32 base = scratch.address();
        if (countdown % 15 == 0) {
            const u32 w = base;
            new_writer(w, w + 32, 1304);
            put_value(w, 1, 2);
            write_byte(w, 26);
            const u32 target = memory.u32(l + 28);
            send_491b60(w, target != 0 ? l + 28 : 0, target != 0 ? 0 : 1);
        }
        const u32 reader = base + 1344;
        const u32 buffer = reader + 64;
        const u32 sender = reader + 32;
        memory.put32(reader, buffer);
        memory.put32(reader + 8, 1304);
        memory.put16(reader + 20, 41455);
        memory.put16(sender + 4, 41455);
        bool got = receive_491a90(reader, 0, sender) != 0;
        if (!got) got = receive_491a90(reader, 1, sender) != 0;
        if (got) {
            // A reply is read whole into scratch before the table is touched:
            // one that ends early makes no entry.
            try {
                Frame fields(*this, 96);
                const u32 f = fields.address();
                read_491860(reader, f, 2);
                read_491860(reader, f, 1);
                if (memory.u8(f) == 27) {
                    if (memory.u32(reader + 4) < kReplyLength) throw MalformedDatagram("search reply too short");
                    read_491860(reader, f, 4);
                    read_491860(reader, f + 4, 2);
                    read_491860(reader, f + 8, 4);
                    read_491860(reader, f + 12, 2);       // free and used seats
                    read_491860(reader, f + 14, 17);      // profile name
                    read_491860(reader, f + 31, 17);      // room text
                    read_491860(reader, f + 48, 1);       // flag
                    read_491860(reader, f + 49, 13);      // race settings
                    const u32 source = memory.u32(reader + 16);
                    if (memory.u8(l + 24) == 0) {
                        memory.put32(kHostCount, 0);
                        memory.put8(l + 24, 1);
                    }
                    const std::int32_t stored = memory.i32(kHostCount);
                    const u32 count = stored <= 0 ? 0 : static_cast<u32>(stored);
                    bool listed = count >= kMaxHosts;
                    for (u32 i = 0; i < count && !listed; ++i) listed = memory.u32(kHosts + kHostEntry * i + 32) == source;
                    if (!listed) {
                        const u32 e = kHosts + kHostEntry * count;
                        memory.put32(kHostCount, count + 1);
                        memory.put32(e + 32, source);
                        memory.put32(e + 36, memory.u8(f + 12));
                        memory.put32(e + 40, 0);
                        memory.put32(e + 44, memory.u8(f + 13));
                        for (u32 i = 0; i < 17; ++i) memory.put8(e + 48 + i, memory.u8(f + 14 + i));
                        memory.put8(e + 64, 0);
                        for (u32 i = 0; i < 17; ++i) memory.put8(e + 65 + i, memory.u8(f + 31 + i));
                        memory.put8(e + 81, 0);
                        memory.put8(e + 82, memory.u8(f + 48) != 0 ? 1 : 0);
                        for (u32 i = 0; i < 13; ++i) memory.put32(e + 84 + 4 * i, memory.u8(f + 49 + i));
                    }
                }
            } catch (const MalformedDatagram&) {
                count_drop();
            }
        }
    }
    const u32 left = countdown - 1;
    memory.put32(l + 20, left);
    if (left != 0) return;
    if (memory.u8(l + 24) == 0) memory.put32(kHostCount, 0);
    event_clear_48f900(l);
}

u32 N::reply_4307b0(u32 r) {
    const u32 s = memory.u32(kSessionWord);
    if (s != kLobbySession || memory.u8(s + 5) == 0 || memory.u8(s + 7) == 0) return 0;
    Frame scratch(*this, 1376);
    const u32 w = scratch.address();
    const u32 cell = w + 24;
    read_491860(r, cell, 1);
    if (memory.u8(cell) != 26) return 0;
    new_writer(w, w + 64, 1304);
    put_value(w, 0, 2);
    write_byte(w, 27);
    const u32 own = memory.u32(s + 88);
    put(w, own + 580, 4);
    put(w, own + 584, 2);
    put(w, own + 588, 4);
    weights_453f80(s, cell, cell + 4);
    write_byte(w, memory.u32(cell + 4));
    write_byte(w, memory.u32(cell));
    write_491900(w, 0x7C23E0, 17);
    write_491900(w, 0x65A7B8, 17);
    write_byte(w, (memory.u32(kLanFlags) & 5) != 0 ? 1 : 0);
    put(w, 0x65A7A4, 13);
    const u32 n = memory.u32(w + 8);
    memory.put32(w + 16, 0);
    put_value(w, n < 3 ? 0 : n - 2, 2);
    send_491b60(w, r + 16, 0);
    return 1;
}

// ---- Joining a host ------------------------------------------------------------------------

void N::join_slot_430700(u32 index) {
    memory.put32(kJoin + 28, index);
    // No host chosen (the cursor at -1) or a cursor past the table names no
    // entry: the join goes to no address rather than to bytes before it.
    const bool listed = index < kMaxHosts;
    memory.put32(0x7D689C, listed ? memory.u32(kHosts + kHostEntry * index + 32) : 0);
    memory.put32(0x7D6898, 41455);
    memory.put32(0x830C08, kJoin);
    vcall(kJoin, 12);
}

void N::join_address_430740(u32 record) {
    memory.put32(kJoin + 28, 0xFFFFFFFF);
    memory.put32(0x7D689C, memory.u32(record));
    memory.put32(0x7D6898, memory.u16(record + 4));
    memory.put32(0x830C08, kJoin);
    vcall(kJoin, 12);
}

void N::join_frame_491cd0(u32 j) {
    const u32 s = memory.u32(kSessionWord);
    switch (memory.u32(j + 20)) {
    case 5: {
        vcall(s, 28, {0});
        const u32 host = new_player_453df0(s);
        if (host == 0) {
            // No free record for the host: the join ends as a failed one does.
            post_event(kLanEvent, 7, 9);
            memory.put32(j + 20, 0);
            event_clear_48f900(j);
            return;
        }
        memory.put32(s + 92, host);
        memory.put32(host + 580, memory.u32(0x7D689C));
        memory.put16(host + 584, memory.u16(0x7D6898));
        memory.put16(host + 586, 0);
        memory.put32(j + 20, 6);
        memory.put32(j + 24, 0);
        return;
    }
    case 6: {
        const u32 own = memory.u32(s + 88);
        if (own != 0 && memory.u32(own + 8) != 0) {
            memory.put32(j + 20, 7);
            event_clear_48f900(j);
            return;
        }
        const u32 kind = memory.u32(kLanEvent);
        if (kind > 1) {
            memory.put32(j + 20, 0);
            event_clear_48f900(j);
            return;
        }
        // The wait is the game's signed count: past the sign bit it has not
        // exceeded the 600 frames.
        const u32 waited = memory.u32(j + 24) + 1;
        memory.put32(j + 24, waited);
        if (static_cast<std::int32_t>(waited) <= 600) return;
        if (call(0x442EF0, {}, owner()) == 7 && memory.u32(0x68C81C) == 0) {
            memory.put32(j + 20, 0);
            event_clear_48f900(j);
            const std::int32_t count = memory.i32(kHostCount);
            std::int32_t k = memory.i32(kSelected) + 1;
            for (; k < count && k < static_cast<std::int32_t>(kMaxHosts); ++k)
                if (k >= 0 && memory.u32(kHosts + kHostEntry * static_cast<u32>(k) + 36) != 0) break;
            if (k >= 0 && k < count && k < static_cast<std::int32_t>(kMaxHosts)) {
                memory.put32(kSelected, static_cast<u32>(k));
                memory.put32(0x659938, static_cast<u32>(count));
                memory.put32(0x65993C, static_cast<u32>(k));
                lobby_state_48ff00(33);
            } else {
                // The scan's stopping index: one past the last host tried
                // when that was already at the end of the table.
                memory.put32(kSelected, static_cast<u32>(k));
                memory.put32(0x659938, 0);
                memory.put32(0x65993C, 0);
                lobby_state_48ff00(34);
            }
        } else {
            post_event(kLanEvent, 7, 9);
            memory.put32(j + 20, 0);
            event_clear_48f900(j);
        }
        return;
    }
    default: return;
    }
}

void N::lobby_state_48ff00(u32 state) {
    memory.put32(kLobbyState, state);
    const u32 s = memory.u32(kSessionWord);
    if (s == kLanSession && memory.u8(0x98A657) != 0) {
        vcall(kLanSession, 4, {0});
        return;
    }
    memory.put8(kGate, 1);
    if (s != 0) vcall(s, 4, {0});
}

void N::lobby_tick_4305b0(u32 l) {
    // The count is the game's signed word: one past 2^31 reads below 61 and
    // counts on.
    const std::int32_t old = memory.i32(0x98ABDC);
    memory.put32(0x98ABDC, static_cast<u32>(old) + 1);
    if (old > 60) {
        if (memory.u32(kLanFlags) == 2) event_clear_48f900(l);
        memory.put32(0x98ABDC, 0);
    }
}

// ---- Hosting, guests, leaving and closing -------------------------------------------------

void N::host_open_431b10(u32) {
    memory.put32(kSessionWord, kLanSession);
    const u32 b = 0x77FF90;
    memory.put32(b + 8, 0);
    memory.put32(b + 12, 0);
    memory.put8(b + 16, 0);
    // By address, as the game's menu service calls it: VLR_NET_TR may send
    // it to the translation.
    call(0x434EB0, {}, b);
    if (memory.i32(b) < 2) memory.put32(b, 2);
    if (memory.i32(b + 4) >= memory.i32(b)) memory.put32(b + 4, memory.u32(b) - 1);
    event_clear_48f900(0x988ED4);
    memory.put32(0x988ED4 + 32, 0);
    post_event(0x988ED4 + 4, 1);
}

void N::settings_434eb0(u32 b) {
    auto signed_byte = [&](u32 at) { return static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int8_t>(memory.u8(at)))); };
    for (u32 i = 0; i < 13; ++i) memory.put32(b + 20 + 4 * i, signed_byte(0x65A7A4 + i));
    memory.put32(b, signed_byte(0x65A7B1));
    memory.put32(b + 4, signed_byte(0x65A7B2));
    bool ended = false;
    for (u32 i = 0; i < 16; ++i) {
        const u8 c = ended ? 0 : memory.u8(0x65A7B8 + i);
        if (c == 0) ended = true;
        memory.put8(b + 72 + i, c);
    }
}

void N::guest_open_435ae0(u32 value) {
    memory.put32(kSessionWord, kLanSession);
    memory.put32(0x77FFEC, 1);
    if ((value & 0xFF) != 0)
        for (u32 i = 0; i < 13; ++i) memory.put32(0x77FFF0 + 4 * i, 0xFFFFFFFF);
    vcall(kLanSession, 12, {value});
}

void N::join_435ef0(u32 s) {
    memory.put32(kSessionWord, s);
    memory.put32(0x988F34, 0);
    memory.put32(0x988F3C, 1);
    post_event(0x988F1C + 4, 1);
}

void N::leave_453d20(u32 s, u32 flag) {
    memory.put8(0x7D68BF, (flag & 0xFF) != 0 ? 1 : 0);
    vcall(s, memory.u8(s + 5) != 0 ? 20 : 24);
}

void N::host_only_453da0(u32 s) {
    memory.put8(s + 4, 1);
    memory.put8(0x830C00, 1);
    post_event(kLanEvent, 1);
}

void N::close_453d50(u32 s) {
    if (memory.u8(0x7D68BF) != 0) {
        const u32 current = memory.u32(kSessionWord);
        if (current != 0) reset_listeners_453c40(current);
        memory.put8(0x7D68BF, 0);
    }
    memory.put8(s + 4, 0);
    memory.put32(kSessionWord, 0);
    memory.put32(0x7DE418, 0);
}

void N::listener_close_431380(u32 l) {
    memory.put8(l + 36, 0);
    for (u32 off : {20u, 24u}) {
        const u32 handle = memory.u32(l + off);
        if (handle == 0) continue;
        release_525f80(handle);
        memory.put32(l + off, 0);
    }
    memory.put32(l + 32, 0);
    memory.put32(l + 28, 0);
    event_clear_48f900(l);
}

void N::request_432c60(u32 l) {
    memory.put32(l + 24, 0xFFFFFFFF);
    post_event(l + 4, 1);
}

void N::guest_close_4355f0(u32 l) {
    memory.put8(l + 32, 0);
    memory.put32(l + 20, 0);
    event_clear_48f900(l);
}

// ---- Frontend routines ---------------------------------------------------------------------

u32 N::owner_page_49e4d0(u32 page) { return call(0x4440F0, {page}, owner()); }

u32 N::arcade_car_4bfa70(u32 index, u32 car) {
    const std::int32_t list_index = static_cast<std::int8_t>(memory.u8(0x689FA8 + index));
    const u32 list = memory.u32(0x5C9204 + 4 * static_cast<u32>(list_index));
    if (memory.u32(list + 8) == car) return 1;
    // The entry counter is a signed byte, as the game keeps it.
    for (std::int8_t i = 1;; i = static_cast<std::int8_t>(i + 1)) {
        const u32 e = list + 12 * static_cast<u32>(static_cast<std::int32_t>(i));
        if (memory.u32(e) == 0) return 0;
        if (memory.u32(e + 8) == car) return 1;
        if (i == 127) return 0;
    }
}

// ---- The wait and error screens' join and service shutdown -----------------------------------

u32 N::join_454b00(u32 index, u32 flag) {
    // Signed in: the number waits for the status request to end the
    // sign-in (the wait screen asks again with it).
    if (memory.u8(kSessionClosing) != 0) {
        memory.put32(0x63AA70, index);
        memory.put32(kLobbyState, 10);
        memory.put8(0x7D68BE, 0);
        memory.put8(kGate, 1);
        call(0x437F50, {}, 0x98AAE0);
        return 0;
    }
    call(0x438900, {0x659952}, 0x98AB00);
    call(0x435D60, {}, 0x98A650);
    memory.put8(0x830C40, 1);
    memory.put8(0x830C38, 1);
    if ((flag & 0xFF) != 0) return 0;
    // The stored name, cut to its 16-byte fields.
    const u32 name = 0x659952 + 16 * index;
    for (const u32 to : {0x830C10u, 0x830C20u}) {
        u32 i = 0;
        for (; i < 15 && memory.u8(name + i) != 0; ++i) memory.put8(to + i, memory.u8(name + i));
        memory.put8(to + i, 0);
    }
    call(0x438A80, {index}, 0x98AB00);
    return 0;
}

u32 N::service_down_4946e0(u32 service) {
    memory.put32(service + 36, 0);
    memory.put8(0x7D68CA, 0);
    memory.put32(service + 20, 0);
    event_clear_48f900(service);
    if (memory.u8(kSessionClosing) == 0) return call(0x494410, {}, service);
    memory.put32(kLobbyState, 10);
    call(0x454A70, {});
    return 1;
}

}  // namespace lan
}  // namespace velora::platform

// The LAN screens themselves for the screens' differential target: the host
// list, the host room and the guest room as their factories make them and
// their opens set them up, over a session of three players and a search of
// three hosts, and every slot of each over the screen's bytes, its lists'
// and menus' rows, the session, the players and the hosts (so that an input
// may perturb any of them).
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "frontend/frontend_choice_list.h"
#include "frontend/frontend_list.h"
#include "lan/lan_screens.h"
#include "support/lan_screens_twin_rig.h"
#include "support/network_twin_cases.h"

namespace velora::test_support {

namespace lan_screens_twin_screen_detail {

using u32 = std::uint32_t;

inline constexpr u32 kSessionWord = 0x7D68AC, kPlayers = 0x7D6958, kPlayerBytes = 2160;
inline constexpr u32 kHosts = 0x7DBDB8, kHostBytes = 144, kHostCount = 0x659930;
inline constexpr u32 kSetupRecord = 0x65A7A4, kCourseKinds = 0x5E3104, kCourses = 30;
inline constexpr u32 kUnlockTable = 0x68EAC8, kUnlockRows = 8, kCourseRows = 0x632E8C, kProfileUnlocks = 0x7C2408;
inline constexpr u32 kChosen = 0x655B59;  // the room's course and car
// The screen base's list, the host list's menu and hosts, the rooms' sizes.
inline constexpr u32 kBaseList = 1396, kHostsMenu = 7492, kHostsList = 7552;
inline constexpr u32 kHostsSize = 8704, kHostRoomSize = 12744, kGuestRoomSize = 7952;

// A list's or menu's record and the rows chained from it (at most six).
inline std::vector<TwinBytes> chain(LanScreensTwinRig& rig, u32 at, u32 size, u32 first, u32 next, u32 row_size) {
    std::vector<TwinBytes> v{rig.record(at, size)};
    for (u32 row = rig.memory().u32(at + first); row != 0 && v.size() < 7; row = rig.memory().u32(row + next))
        v.push_back(rig.record(row, row_size));
    return v;
}
// Whether a case may place bytes at `at`: the image's read-only data is the
// image's, for both bodies alike.
inline bool writable(LanScreensTwinRig& rig, u32 at, u32 size) {
    const auto* region = rig.memory().find(at, size);
    return region != nullptr && region->writable;
}
inline void laid(LanScreensTwinRig& rig, std::vector<TwinBytes>& v, u32 at, u32 size) {
    if (writable(rig, at, size)) v.push_back(rig.record(at, size));
}

inline std::vector<TwinBytes> choice_rows(LanScreensTwinRig& rig, u32 list) {
    namespace vp = platform;
    std::vector<TwinBytes> v =
        chain(rig, list, vp::choice_list::kSize, vp::choice_list::kFirst, vp::choice_item::kNext, vp::choice_item::kSize);
    v.erase(v.begin());  // the record itself is in the screen's bytes
    return v;
}
inline std::vector<TwinBytes> menu_rows(LanScreensTwinRig& rig, u32 menu) {
    namespace vp = platform;
    std::vector<TwinBytes> v =
        chain(rig, menu, vp::frontend_list::kSize, vp::frontend_list::kFirst, vp::list_item::kNext, vp::list_item::kSize);
    v.erase(v.begin());
    return v;
}

}  // namespace lan_screens_twin_screen_detail

// The three screens a fixture built and opened, with the bytes each case
// of theirs places (the screen's, its lists' and menus' rows, the session,
// the players and the hosts).
struct LanScreensLaid {
    std::uint32_t session = 0, hosts = 0, host_room = 0, guest_room = 0;
    std::vector<TwinBytes> hosts_bytes, host_room_bytes, guest_room_bytes;
    // The host room with its notice panel open.
    std::vector<TwinBytes> host_room_noticed;
    // The setup's course and car choices' tables.
    std::vector<TwinBytes> setup;
    // The host list with its question up.
    std::vector<TwinBytes> hosts_asking;
};

// Lays the session, the players, the hosts and the course kinds on the
// rig's module, builds and opens the three screens, and adds their cases.
inline LanScreensLaid lan_screens_twin_screen_cases(LanScreensTwinRig& rig, std::vector<TwinCase>& c) {
    using namespace lan_screens_twin_screen_detail;
    namespace vp = platform;
    constexpr u32 kAll = 0xFFFFFFFF;
    vp::PcRaceMemory& m = rig.memory();

    // A session of three players, the second the own one; their records
    // differ in car (one past the first bank), colour, frame, state,
    // highlight, ready mark and name.
    const u32 session = rig.alloc(256);
    m.put8(session + 5, 1);
    m.put32(session + 20, 3);
    struct Player {
        u32 car, colour, frame, state, lit;
        std::uint8_t ready, styled;
        const char* name;
    };
    const Player players[] = {{3, 2, 1, 3, 0, 1, 0, "Ana"}, {16, 1, 0, 1, 1, 0, 0, "Bo"}, {7, 4, 2, 3, 0, 1, 1, "Cyd"}};
    for (u32 k = 0; k < 3; ++k) {
        const u32 p = kPlayers + kPlayerBytes * k;
        for (u32 i = 0; i < kPlayerBytes; ++i) m.put8(p + i, 0);
        m.put32(p + 8, players[k].state);
        m.put32(p + 12, players[k].lit);
        for (u32 i = 0; players[k].name[i] != 0; ++i) m.put8(p + 32 + i, static_cast<std::uint8_t>(players[k].name[i]));
        m.put32(p + 148, players[k].car);
        m.put32(p + 152, players[k].colour);
        m.put32(p + 156, players[k].frame);
        m.put8(p + 2140, players[k].ready);
        m.put32(p + 2144, std::bit_cast<u32>(2.5f + static_cast<float>(k)));
        m.put8(p + 2148, players[k].styled);
        m.put32(p + 2152, k);
        m.put32(session + 24 + 4 * k, p);
    }
    m.put32(session + 88, kPlayers + kPlayerBytes);
    m.put32(kSessionWord, session);
    // Three hosts found, their names and setting words apart.
    for (u32 h = 0; h < 3; ++h) {
        const u32 at = kHosts + kHostBytes * h;
        for (u32 i = 0; i < kHostBytes; ++i) m.put8(at + i, 0);
        const std::string name = "Host" + std::to_string(h + 1);
        for (u32 i = 0; i < name.size(); ++i) m.put8(at + 48 + i, static_cast<std::uint8_t>(name[i]));
        m.put32(at + 96, h + 1);
        m.put32(at + 100, 2 * h);
        m.put32(at + 104, 3 + h);
        m.put32(at + 116, 1);
    }
    m.put32(kHostCount, 3);
    // The setup record's choices, and the course kinds of the three
    // groups among the courses (14 for group 1, 15 and 16 for group 2, 17
    // and 18 for group 3).
    for (u32 i = 0; i < 16; ++i) m.put8(kSetupRecord + 4 + i, static_cast<std::uint8_t>(i % 3));
    m.put32(kSetupRecord + 16, 0x00F0F0F5);
    for (const auto& [at, size] : {std::pair<u32, u32>{kCourseKinds, 4 * kCourses}, {kUnlockTable, 16 * kUnlockRows},
                                   {kCourseRows, kCourses}, {kProfileUnlocks, 64}, {kChosen, 2}})
        if (!writable(rig, at, size)) rig.lays_its_own(at, size);
    for (u32 k = 0; k < kCourses; ++k) m.put32(kCourseKinds + 4 * k, 14 + k % 5);
    // The unlock cells: never (-2), always (-1), bit numbers from the
    // first byte to the last, and one below the two the test knows.
    static constexpr std::uint16_t kCells[] = {0xFFFE, 0xFFFF, 3, 17, 40, 63, 0xFFFD, 9, 28};
    for (u32 r = 0; r < kUnlockRows; ++r)
        for (u32 col = 0; col < 8; ++col) m.put16(kUnlockTable + 16 * r + 2 * col, kCells[(3 * r + col) % 9]);
    for (u32 k = 0; k < kCourses; ++k) m.put8(kCourseRows + k, static_cast<std::uint8_t>((5 * k) % kUnlockRows));
    for (u32 i = 0; i < 64; ++i) m.put8(kProfileUnlocks + i, static_cast<std::uint8_t>(0x5A ^ (i * 37)));

    const u32 hosts = rig.native(0x441690, 0);
    rig.native(0x4C6A90, hosts);
    const u32 host_room = rig.native(0x4416F0, 0);
    rig.native(0x4C76A0, host_room);
    const u32 guest_room = rig.native(0x441750, 0);
    rig.native(0x4C8710, guest_room);
    for (const u32 screen : {hosts, host_room, guest_room}) rig.keeps_its_object(screen);
    // The screens' lists and menus keep the objects their set-ups made,
    // with the sprite table each copied then: their rows come from the
    // module's heap, which every run puts back, and a run that destroys one
    // only drops it from the module's map, which the rig lays again.

    std::vector<TwinBytes> world{rig.record(session, 256), rig.record(kSessionWord, 4),
                                 rig.record(kSetupRecord, 24), rig.record(kHostCount, 4)};
    laid(rig, world, kCourseKinds, 4 * kCourses);
    for (u32 k = 0; k < 3; ++k) world.push_back(rig.record(kPlayers + kPlayerBytes * k, kPlayerBytes));
    for (u32 h = 0; h < 3; ++h) world.push_back(rig.record(kHosts + kHostBytes * h, kHostBytes));
    auto bytes_of = [&](u32 screen, u32 size) {
        std::vector<TwinBytes> v{rig.record(screen, size)};
        for (const TwinBytes& b : choice_rows(rig, screen + kBaseList)) v.push_back(b);
        if (size == kHostsSize) {
            for (const TwinBytes& b : choice_rows(rig, screen + kHostsList)) v.push_back(b);
            for (const TwinBytes& b : menu_rows(rig, screen + kHostsMenu)) v.push_back(b);
        }
        v.insert(v.end(), world.begin(), world.end());
        return v;
    };
    const std::vector<TwinBytes> hosts_bytes = bytes_of(hosts, kHostsSize);
    const std::vector<TwinBytes> host_room_bytes = bytes_of(host_room, kHostRoomSize);
    const std::vector<TwinBytes> guest_room_bytes = bytes_of(guest_room, kGuestRoomSize);
    // The slots whose callers read no answer (the game's routine leaves
    // whatever its last call left in EAX).
    static constexpr u32 kUnread[] = {
        0x4C6390, 0x4C63F0, 0x4C6440, 0x4C6540, 0x4C6610, 0x4C6640, 0x4C6660, 0x4C6670, 0x4C6700, 0x4C67C0,
        0x4C69C0, 0x4C6B40, 0x4C6860, 0x4C70F0, 0x4C8140, 0x4C7360, 0x4C73A0, 0x4C85F0, 0x4C73E0, 0x4C8630, 0x4C7410,
        0x4C8660, 0x4C7570, 0x4C7630, 0x4C7670, 0x4C7AB0, 0x4C87F0, 0x4C7B20, 0x4C8880, 0x4C7E30, 0x4C8B90,
        0x4C7FB0, 0x4C8D00, 0x4EE6C0, 0x4EE850, 0x4EE2E0, 0x4EDFC0, 0x4EE090, 0x4EDE00, 0x4EDE10, 0x4EE720,
        0x4EE7D0, 0x4EE930, 0x51BF50, 0x51BFD0};
    auto add = [&](const char* name, u32 routine, u32 self, std::vector<u32> args, const std::vector<TwinBytes>& placed,
                   u32 mask) {
        for (const u32 unread : kUnread)
            if (unread == routine) mask = 0;
        c.push_back(TwinCase{name, routine, self, std::move(args), placed, {}, 0, mask, 0, {}});
    };

    // ---- The host list
    for (const u32 slot : {0x4C6390u, 0x4C63F0u, 0x4C6440u, 0x4C6610u, 0x4C6640u, 0x4C6660u, 0x4C6670u, 0x4C6700u,
                           0x4C67C0u, 0x4C6860u, 0x4C69C0u, 0x4C6A90u, 0x4C6CB0u})
        add("the host list's slot", slot, hosts, {}, hosts_bytes, kAll);
    for (const u32 action : {0u, 1u, 2u, 3u, 4u, 12u})
        add("the host list's dialog answered", 0x4C6540, hosts, {action}, hosts_bytes, kAll);
    for (const u32 action : {0u, 1u, 2u, 3u, 4u, 5u, 12u})
        add("the host list's input", 0x4C6B40, hosts, {action}, hosts_bytes, kAll);
    for (const u32 flags : {0u, 1u}) add("the host list deleted", 0x4C6C90, hosts, {flags}, hosts_bytes, kAll);

    // ---- The host room
    for (const u32 slot : {0x4C70F0u, 0x4C7360u, 0x4C73A0u, 0x4C73E0u, 0x4C7410u, 0x4C7570u, 0x4C7630u, 0x4C7670u,
                           0x4C76A0u, 0x4C7770u, 0x4C7AB0u, 0x4C7E30u, 0x4C7F30u, 0x4C7FB0u})
        add("the host room's slot", slot, host_room, {}, host_room_bytes, kAll);
    // The host room opened over a session name the player typed holding a
    // word of the banned-word list (its words stored each character one
    // above): the name is cleared.
    {
        const u32 word_at = twin(0xF00), map = twin(0xE00);
        std::vector<std::uint8_t> identity(224);
        for (u32 b = 0; b < identity.size(); ++b) identity[b] = static_cast<std::uint8_t>(b + 32);
        std::vector<TwinBytes> banned = host_room_bytes;
        banned.push_back(TwinBytes::words(0x659890, {word_at, 0}));
        banned.push_back(TwinBytes::text(word_at, "dbu"));
        banned.push_back(TwinBytes::words(0x659928, {map}));
        banned.push_back(TwinBytes::raw(map, identity));
        // The name as the set-up record holds it, which the room unpacks.
        banned.push_back(TwinBytes::text(0x65A7A4 + 20, "Tomcat Racing"));
        add("the host room opened over a banned session name", 0x4C70F0, host_room, {}, banned, kAll);
    }
    add("the host room's start asked", 0x4C74C0, 0, {}, host_room_bytes, kAll);
    for (const auto& [row, lit] : {std::pair<u32, u32>{0, 1}, {1, 0}, {2, 1}, {5, 0}})
        add("the host room's row", 0x4C7B20, host_room, {row, lit}, host_room_bytes, 0);
    for (const u32 flags : {0u, 1u}) add("the host room deleted", 0x4C7F90, host_room, {flags}, host_room_bytes, kAll);

    // ---- The guest room
    for (const u32 slot : {0x4C8140u, 0x4C8360u, 0x4C85F0u, 0x4C8630u, 0x4C8660u, 0x4C8710u, 0x4C87F0u, 0x4C8B90u,
                           0x4C8C80u, 0x4C8D00u})
        add("the guest room's slot", slot, guest_room, {}, guest_room_bytes, kAll);
    for (const auto& [row, lit] : {std::pair<u32, u32>{0, 0}, {1, 1}, {2, 0}})
        add("the guest room's row", 0x4C8880, guest_room, {row, lit}, guest_room_bytes, 0);
    for (const u32 flags : {0u, 1u}) add("the guest room deleted", 0x4C8CE0, guest_room, {flags}, guest_room_bytes, kAll);

    // ---- The states a frame reaches besides the opened screens: a room
    // finishing (its finish flag set), a start asked with nobody racing or
    // one player joining, the host list with its question up (its menu's
    // two answers) and the host room with its notice panel open.
    auto with_byte = [](std::vector<TwinBytes> v, u32 offset, std::uint8_t byte) {
        v[0].bytes[offset] = byte;
        return v;
    };
    auto with_states = [&](std::vector<TwinBytes> v, std::initializer_list<u32> states) {
        u32 k = 0;
        for (const u32 state : states) {
            for (TwinBytes& b : v)
                if (b.at == kPlayers + kPlayerBytes * k)
                    for (u32 i = 0; i < 4; ++i) b.bytes[8 + i] = static_cast<std::uint8_t>(state >> (8 * i));
            ++k;
        }
        return v;
    };
    constexpr u32 kDone = 2700;
    add("the host room drawn as it finishes", 0x4C7FB0, host_room, {}, with_byte(host_room_bytes, kDone, 1), 0);
    // The rooms drawn with their list's first row's text widget holding
    // another class table (a word no caller stores there).
    for (const auto& [routine, screen, placed] :
         {std::tuple<u32, u32, const std::vector<TwinBytes>*>{0x4C7FB0, host_room, &host_room_bytes},
          {0x4C8D00, guest_room, &guest_room_bytes}}) {
        std::vector<TwinBytes> v = *placed;
        for (u32 i = 0; i < 4; ++i) v[1].bytes[336 + i] = static_cast<std::uint8_t>(0x39u >> (8 * i));
        add("a room drawn, its first row's text of another class", routine, screen, {}, v, 0);
    }
    add("the guest room drawn as it finishes", 0x4C8D00, guest_room, {}, with_byte(guest_room_bytes, kDone, 1), 0);
    // The guest room's accept with its choice list focused on an item past
    // the two it names (1 and 0 open their screens): with a 4 pending it
    // answers 4, otherwise it leaves where the lobby holds more than one
    // player.
    namespace scr = vp::lan::screen;
    constexpr u32 kFocus = scr::kListFocus, kItem = scr::kList, kPending = scr::kResult;
    for (const auto& [item, pending] : {std::pair<u32, u32>{2, 0}, {2, 4}, {7, 0}}) {
        std::vector<TwinBytes> v = with_byte(guest_room_bytes, kFocus, 1);
        for (u32 i = 0; i < 4; ++i) {
            v[0].bytes[kItem + i] = static_cast<std::uint8_t>(item >> (8 * i));
            v[0].bytes[kPending + i] = static_cast<std::uint8_t>(pending >> (8 * i));
        }
        add("the guest room accepted on a list item past its two", 0x4C8360, guest_room, {}, v, kAll);
        c.back().buttons = 0x1;
    }
    // The start rule over the third player, a guest (the second is the
    // local one): in the lobby, joining, and each state from 3 to 7 (3 to 6
    // still racing, 7 done with the race).
    {
        struct Start {
            const char* name;
            u32 state;
        };
        static constexpr Start kStarts[] = {
            {"the host room's start asked, nobody racing", 1},    {"the host room's start asked, one joining", 2},
            {"the host room's start asked, a guest in state 3", 3}, {"the host room's start asked, a guest in state 4", 4},
            {"the host room's start asked, a guest in state 5", 5}, {"the host room's start asked, a guest in state 6", 6},
            {"the host room's start asked, a guest in state 7", 7},
        };
        for (const Start& start : kStarts)
            add(start.name, 0x4C74C0, 0, {}, with_states(host_room_bytes, {1, 1, start.state}), kAll);
    }
    add("the host room's rows, nobody racing", 0x4C7F30, host_room, {}, with_states(host_room_bytes, {0, 1, 2}), kAll);
    // A search asked again (the refill byte +8701 set): the list refills
    // once the lobby's search (state 23) has ended.
    for (const u32 lobby : {0u, 23u}) {
        std::vector<TwinBytes> refilling = with_byte(hosts_bytes, 8701, 1);
        refilling.push_back(TwinBytes::words(0x7D68D8, {lobby}));
        add("the host list's input, a refill due", 0x4C6B40, hosts, {12}, refilling, kAll);
        add("the host list's update, a refill due", 0x4C6CB0, hosts, {}, refilling, kAll);
    }
    rig.native(0x4C6440, hosts);
    const std::vector<TwinBytes> asking = bytes_of(hosts, kHostsSize);
    for (const u32 slot : {0x4C6390u, 0x4C63F0u, 0x4C6610u, 0x4C6670u, 0x4C6CB0u, 0x4C69C0u})
        add("the host list's slot, its question up", slot, hosts, {}, asking, kAll);
    // The host list browsing, its opening done: its list drawn, no question.
    add("the host list drawn while browsing", 0x4C6390, hosts, {}, with_byte(hosts_bytes, 8696, 1), kAll);
    for (const u32 action : {0u, 1u, 2u, 4u})
        add("the host list's question answered", 0x4C6540, hosts, {action}, asking, kAll);
    rig.native(0x4C7570, host_room);
    const std::vector<TwinBytes> noticed = bytes_of(host_room, kHostRoomSize);
    for (const u32 slot : {0x4C7670u, 0x4C7630u, 0x4C7FB0u, 0x4C7770u, 0x4C7AB0u})
        add("the host room's slot, its notice up", slot, host_room, {}, noticed, kAll);

    // ---- The settings a screen's labels show naming a text the
    // installation lacks: the host list's chosen host's kind word far past
    // the texts, the race settings record's kind byte -100 (text -1, as a
    // host's datagram may give it) under the rooms; each refreshed by the
    // base's label slot, by the rooms' update (the session's
    // settings-changed byte set) and by the host list's label slot and its
    // update while it browses. Both twins look the missing text up at the
    // label's site and show the empty one: every byte and call is compared.
    // The rooms' fill, which refreshes them too, meets the choice list its
    // laid room already holds first.
    {
        const auto without_text = [&](std::vector<TwinBytes> v, bool host_list) {
            const u32 chosen = kHosts + kHostBytes * rig.memory().u32(hosts + 7552);
            for (TwinBytes& b : v) {
                if (!host_list && b.at == kSetupRecord) b.bytes[4] = 0x9C;
                if (host_list && b.at == chosen)
                    for (u32 i = 0; i < 4; ++i) b.bytes[100 + i] = static_cast<std::uint8_t>(0x0B000009u >> (8 * i));
                if (b.at == session) b.bytes[5] = 1;
            }
            return v;
        };
        add("the label refresh, the chosen host's kind naming no text", 0x4EDFC0, hosts, {},
            without_text(hosts_bytes, true), kAll);
        add("the label refresh, the settings' kind naming no text", 0x4EDFC0, host_room, {},
            without_text(host_room_bytes, false), kAll);
        add("the label refresh, the settings' kind naming no text", 0x4EDFC0, guest_room, {},
            without_text(guest_room_bytes, false), kAll);
        add("the host room's update, the settings' kind naming no text", 0x4C7770, host_room, {},
            without_text(host_room_bytes, false), kAll);
        add("the guest room's update, the settings' kind naming no text", 0x4C8360, guest_room, {},
            without_text(guest_room_bytes, false), kAll);
        add("the host list's label slot, the chosen host's kind naming no text", 0x4C67C0, hosts, {},
            without_text(hosts_bytes, true), kAll);
        add("the host list's update while it browses, the chosen host's kind naming no text", 0x4C6CB0, hosts, {},
            with_byte(without_text(hosts_bytes, true), 8696, 1), kAll);
        // The host list's labels before the player has joined any session:
        // the last line prints the limit alone.
        for (const bool named : {false, true}) {
            std::vector<TwinBytes> alone = named ? hosts_bytes : without_text(hosts_bytes, true);
            alone.push_back(TwinBytes::words(0x7D68AC, {0}));
            add("the host list's label refresh with no session", 0x4EDFC0, hosts, {}, std::move(alone), kAll);
        }
    }

    // ---- The screen base under each screen
    for (const auto& [screen, placed] : {std::pair<u32, const std::vector<TwinBytes>*>{hosts, &hosts_bytes},
                                         {host_room, &host_room_bytes}, {guest_room, &guest_room_bytes}}) {
        for (const u32 slot : {0x4EDE00u, 0x4EDE10u, 0x4EDF00u, 0x4EDFC0u, 0x4EE090u, 0x4EE2E0u, 0x4EE6C0u, 0x4EE850u})
            add("the screen base's slot", slot, screen, {}, *placed, kAll);
        for (const u32 setting : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u})
            add("the screen base's setting text", 0x4EDE20, screen, {setting}, *placed, kAll);
        for (const u32 flags : {0u, 1u}) add("the screen base deleted", 0x4EEA50, screen, {flags}, *placed, kAll);
    }
    // The screen base drawn over a preview whose handle word (+8) says it
    // has none while the word after it holds another value: the handle word
    // alone decides that the picture is made again.
    {
        std::vector<TwinBytes> placed = hosts_bytes;
        placed.push_back(TwinBytes::raw(hosts + vp::lan::screen::kPreview + 8, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
        add("the screen base drawn over a preview with no handle", 0x4EE090, hosts, {}, placed, kAll);
    }
    // And over a preview with a handle that no sprite plays, kept for no
    // frames (+36): ready, so the picture is made again too.
    {
        std::vector<TwinBytes> placed = hosts_bytes;
        placed.push_back(TwinBytes::raw(hosts + vp::lan::screen::kPreview + 8, {5, 0, 0, 0}));
        placed.push_back(TwinBytes::raw(hosts + vp::lan::screen::kPreview + 36, {0, 0, 0, 0}));
        add("the screen base drawn over a ready preview", 0x4EE090, hosts, {}, placed, kAll);
    }
    {
        const u32 fresh = rig.alloc(vp::lan::screen::kSize);
        add("the screen base built", 0x4EE5D0, fresh, {}, {rig.record(fresh, vp::lan::screen::kSize)}, kAll);
    }

    // ---- The setup's course and car choices over the course kinds, the
    // setup record, the unlock table and the profile's unlock bits
    std::vector<TwinBytes> setup = world;
    laid(rig, setup, kUnlockTable, 16 * kUnlockRows);  // the unlock table's first rows
    laid(rig, setup, kProfileUnlocks, 64);             // the profile's unlock bits
    laid(rig, setup, kCourseRows, kCourses);
    laid(rig, setup, kChosen, 2);
    for (const u32 course : {0u, 3u, 14u, 15u, 29u, 30u})
        add("a course allowed", 0x4EE390, 0, {course}, setup, kAll);
    add("the courses listed", 0x4EE720, 0, {}, setup, 0);
    // The setup's course group (+7) over the kinds, its fixed list (+8)
    // off: group 1 takes kind 14, 2 kinds 15 and 16, 3 kinds 17 and 18, 4
    // the courses from 15.
    for (const std::uint8_t group : {1, 2, 3, 4}) {
        std::vector<TwinBytes> grouped = setup;
        grouped.push_back(TwinBytes::raw(kSetupRecord + 7, {group, 0}));
        add("the courses listed by group", 0x4EE720, 0, {}, grouped, 0);
        for (const u32 course : {6u, 7u, 13u, 14u, 15u})
            add("a course allowed by group", 0x4EE390, 0, {course}, grouped, kAll);
        // The room's course 7 (kind 16) and car 3: kept in group 2, out
        // of the others' lists, which take their first course and car 1.
        grouped.push_back(TwinBytes::raw(kChosen, {7, 3}));
        add("the setup checked by group", 0x4EE930, 0, {}, grouped, 0);
    }
    for (const u32 course : {0u, 5u, 16u}) add("the cars listed", 0x4EE7D0, 0, {course}, setup, 0);
    add("the setup checked", 0x4EE930, 0, {}, setup, 0);
    for (const auto& [row, column] : {std::pair<u32, u32>{0, 0}, {1, 3}, {7, 7}})
        add("an unlock read", 0x4C8FC0, 0, {row, column}, setup, kAll);
    add("a car unlocked", 0x447730, 0, {2, 3}, setup, kAll);
    // The fixed car's table: the network set holds no body of it, the bulk
    // set's body runs as the translation half.
    for (const u32 index : {0u, 5u, 0xFFFFFFFFu}) {
        add("a fixed car", 0x46BD20, 0, {index}, setup, 0xFF);
        c.back().bulk = true;
    }

    // ---- The rooms' parts: the ready marks over the session, a number
    // placed and drawn
    for (const auto& [x, y] : {std::pair<u32, u32>{100, 40}, {0xFFFFFFF6u, 7}})
        add("the ready marks", 0x4465E0, 0, {x, y, 3}, world, kAll);
    // A count of 11, past the ten players a session holds: the eleventh
    // slot is read as the game reads it, here naming the third player
    // (drawn again) or unmapped memory (refused); in the marks and in the
    // guest room's draw, which ends with them.
    auto counted_past = [&](std::vector<TwinBytes> v, u32 eleventh) {
        for (TwinBytes& b : v)
            if (b.at == session)
                for (u32 i = 0; i < 4; ++i) {
                    b.bytes[20 + i] = static_cast<std::uint8_t>(11u >> (8 * i));
                    b.bytes[24 + 40 + i] = static_cast<std::uint8_t>(eleventh >> (8 * i));
                }
        return v;
    };
    for (const u32 eleventh : {kPlayers + 2 * kPlayerBytes, 0xFF000000u}) {
        add("the ready marks past the session's slots", 0x4465E0, 0, {0, 0, 2}, counted_past(world, eleventh), kAll);
        add("the guest room drawn, its session counted past its slots", 0x4C8D00, guest_room, {},
            counted_past(guest_room_bytes, eleventh), 0);
    }
    const u32 number = rig.alloc(64);
    add("a number placed", 0x51BF50, number, {0x00050007, 4, 0, std::bit_cast<u32>(228.0f), std::bit_cast<u32>(-10.7f), kAll},
        {rig.record(number, 64)}, 0);
    rig.native(0x51BF50, number, {0x00050007, 4, 0, std::bit_cast<u32>(228.0f), std::bit_cast<u32>(-10.7f), kAll});
    add("a number drawn", 0x51BFD0, number, {}, {rig.record(number, 64)}, 0);
    return LanScreensLaid{session, hosts, host_room, guest_room, hosts_bytes, host_room_bytes, guest_room_bytes, noticed, setup, asking};
}

// The rooms' frames over what a session and the pad make of them: the
// frame's animation still playing, a result kept for the next frame, each
// button of the pad with the choice list focused or not, each item of the
// list confirmed by a host or a guest, alone in the session or not, with a
// start due or a 4 pending, the notice panel up or asked for, and the
// guest's back out of the game's own LAN session. Laid last, so that the
// table's cases before keep their numbers.
inline void lan_screens_twin_room_cases(LanScreensTwinRig& rig, std::vector<TwinCase>& c, const LanScreensLaid& laid) {
    using namespace lan_screens_twin_screen_detail;
    namespace scr = platform::lan::screen;
    constexpr u32 kAll = 0xFFFFFFFF;
    constexpr u32 kPanelOpen = 12740, kPending = 12741;
    const auto put = [](std::vector<TwinBytes>& v, u32 at, u32 offset, std::initializer_list<std::uint8_t> bytes) {
        for (TwinBytes& b : v)
            if (b.at == at) {
                u32 k = offset;
                for (const std::uint8_t x : bytes) b.bytes[k++] = x;
                return;
            }
    };
    const auto word = [&](std::vector<TwinBytes>& v, u32 at, u32 offset, u32 w) {
        put(v, at, offset,
            {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w >> 16),
             static_cast<std::uint8_t>(w >> 24)});
    };
    struct Session {
        bool present;
        std::uint8_t hosting;
        u32 players;
    };
    const auto with = [&](const std::vector<TwinBytes>& base, const Session& s) {
        std::vector<TwinBytes> v = base;
        if (!s.present) word(v, kSessionWord, 0, 0);
        put(v, laid.session, 7, {s.hosting});
        word(v, laid.session, 20, s.players);
        return v;
    };
    const auto add = [&](const char* name, u32 routine, u32 self, std::vector<TwinBytes> placed, u32 buttons) {
        c.push_back(TwinCase{name, routine, self, {}, std::move(placed), {}, 0, kAll, 0, {}});
        c.back().buttons = buttons;
    };
    for (const auto& [routine, screen, base] :
         {std::tuple<u32, u32, const std::vector<TwinBytes>*>{0x4C7770, laid.host_room, &laid.host_room_bytes},
          {0x4C8360, laid.guest_room, &laid.guest_room_bytes}}) {
        // The frame's animation still playing; a result kept.
        {
            std::vector<TwinBytes> v = *base;
            word(v, screen, scr::kImage + 8, 5);
            word(v, screen, scr::kImage + 36, 5);
            add("a room's frame, its animation playing", routine, screen, std::move(v), 0);
            v = *base;
            put(v, screen, scr::kDone, {1});
            word(v, screen, scr::kResult, 3);
            add("a room's frame, a result kept", routine, screen, std::move(v), 0);
        }
        // Each button, the rows focused or the commands (down among them:
        // a move of the rows only).
        const bool guest = routine == 0x4C8360;
        for (const std::uint8_t focus : {0, 1})
            for (const u32 buttons : {0x1u, 0x2u, 0x4u, 0x8u, 0x10u, 0x20u, 0x40u, 0x80u, 0x100u, 0x200u, 0x400u,
                                      0x800u, 0x1000u, 0x2000u, 0x4000u, 0x8000u}) {
                std::vector<TwinBytes> v = *base;
                put(v, screen, scr::kListFocus, {focus});
                add("a room's frame by the pad", routine, screen, std::move(v), buttons);
            }
        // Down over the session: on the last row (into the commands), on a
        // row above it, with no session; and in the commands on a row above
        // the last (a player joined since the cursor left the rows).
        for (const std::uint8_t focus : {0, 1})
            for (const Session& s : {Session{true, 1, 3}, Session{true, 1, 1}, Session{false, 0, 0}})
                for (const u32 cursor : {0u, 2u}) {
                    std::vector<TwinBytes> v = with(*base, s);
                    put(v, screen, scr::kListFocus, {focus});
                    word(v, screen, guest ? 1388u : 6788u, cursor);
                    add("a room's frame, down over the session", routine, screen, std::move(v), 0x800);
                }
        // Each command confirmed, alone or not, hosting or not, with a 4
        // pending or not, and with no session; past the commands and none
        // (-1) as well.
        for (const u32 item : {0u, 1u, 2u, 3u, 4u, 7u, 0xFFFFFFFFu})
            for (const Session& s : {Session{true, 1, 3}, Session{true, 0, 3}, Session{true, 1, 1}, Session{false, 0, 0}})
                for (const u32 pending : {0u, 4u}) {
                    std::vector<TwinBytes> v = with(*base, s);
                    put(v, screen, scr::kListFocus, {1});
                    word(v, screen, scr::kList, item);
                    word(v, screen, scr::kResult, pending);
                    add("a room's item confirmed", routine, screen, std::move(v), 0x1);
                }
        // Back out of the game's own LAN session, hosting or not, and out
        // of none.
        for (const u32 session : {0x98A650u, 0u})
            for (const std::uint8_t hosting : {0, 1}) {
                std::vector<TwinBytes> v = *base;
                word(v, kSessionWord, 0, session);
                v.push_back(TwinBytes::raw(0x98A650 + 7, {hosting}));
                add("a room's frame, backed out", routine, screen, v, 0x8);
                add("a room's frame, backed out", routine, screen, std::move(v), 0x2);
            }
    }
    // The host's confirms over a session it hosts: on a row, and on each
    // command whose answer is not its leave (the settings, the car choice,
    // random settings, a start the rule refuses, a start alone).
    {
        std::vector<TwinBytes> v = with(laid.host_room_bytes, Session{true, 1, 3});
        add("the host room's row confirmed", 0x4C7770, laid.host_room, v, 0x1);
        for (const u32 item : {0u, 1u, 2u}) {
            std::vector<TwinBytes> on = v;
            put(on, laid.host_room, scr::kListFocus, {1});
            word(on, laid.host_room, scr::kList, item);
            add("the host room's command confirmed", 0x4C7770, laid.host_room, std::move(on), 0x1);
        }
        for (const auto& [players, guest] : {std::pair<u32, u32>{3, 3}, {3, 5}, {1, 7}}) {
            std::vector<TwinBytes> start = with(laid.host_room_bytes, Session{true, 1, players});
            put(start, laid.host_room, scr::kListFocus, {1});
            word(start, laid.host_room, scr::kList, 3);
            for (u32 k = 0; k < 3; ++k) word(start, kPlayers + kPlayerBytes * k, 8, k == 1 ? 1 : guest);
            add("the host room's start confirmed", 0x4C7770, laid.host_room, std::move(start), 0x1);
        }
    }
    // The host room's notice panel up, the pad's back held or not; asked
    // for (the pending byte) alone in the session or not.
    for (const u32 buttons : {0u, 0x8u}) {
        std::vector<TwinBytes> v = laid.host_room_bytes;
        put(v, laid.host_room, kPanelOpen, {1});
        add("the host room's frame, its notice up", 0x4C7770, laid.host_room, std::move(v), buttons);
    }
    for (const Session& s : {Session{true, 1, 1}, Session{true, 1, 3}, Session{false, 0, 0}}) {
        std::vector<TwinBytes> v = with(laid.host_room_bytes, s);
        put(v, laid.host_room, kPending, {1});
        add("the host room's frame, its notice asked for", 0x4C7770, laid.host_room, std::move(v), 0);
    }

    // The host room's rows with no session, an empty one and one counting
    // past the six rows.
    for (const Session& s : {Session{false, 0, 0}, Session{true, 1, 0}, Session{true, 1, 7}})
        add("the host room's rows by the session", 0x4C7F30, laid.host_room, with(laid.host_room_bytes, s), 0);

    // The host list's frame in each of its states (opening, browsing,
    // asking wanted, asking, closing the question, leaving, left, and one
    // past), its animation done or still playing, a result kept or not.
    constexpr u32 kHostsState = 8696;
    for (u32 state = 0; state <= 7; ++state)
        for (const bool playing : {false, true}) {
            std::vector<TwinBytes> v = laid.hosts_bytes;
            word(v, laid.hosts, kHostsState, state);
            if (playing) {
                word(v, laid.hosts, scr::kImage + 8, 5);
                word(v, laid.hosts, scr::kImage + 36, 5);
            } else {
                put(v, laid.hosts, scr::kDone, {1});
                word(v, laid.hosts, scr::kResult, 3);
            }
            add("the host list's frame in a state", 0x4C6CB0, laid.hosts, std::move(v), 0);
        }
    // Its input: a join asked (0) with hosts found or none, the LAN menu's
    // flag (0x84AA00) clear or set, the owner's previous screen the network
    // menu (8) or not; a search asked again (7, 9).
    {
        namespace ol = velora::driving::owner_layout;
        const u32 owner = velora::platform::lan::kOwnerWindow;
        const u32 under = rig.owner_screen(), top = rig.owner_screen();
        // (The owner's word +8 names the search's kind: 0 a new search, 1
        // a guest's.)
        for (const u32 action : {0u, 7u, 9u})
            for (const u32 count : {0u, 3u})
                for (const std::uint8_t flag : {0, 1})
                    for (const u32 previous : {8u, 5u, 1u}) {
                        std::vector<TwinBytes> v = laid.hosts_bytes;
                        if (previous == 1) v.push_back(TwinBytes::words(owner + 8, {1}));
                        v.push_back(TwinBytes::words(0x7D68D8, {5}));  // the lobby waiting
                        word(v, kHostCount, 0, count);
                        v.push_back(TwinBytes::raw(0x84AA00, {flag}));
                        v.push_back(TwinBytes::words(owner + static_cast<u32>(ol::kStack) + 4, {under, top}));
                        v.push_back(TwinBytes::words(owner + static_cast<u32>(ol::kStackDepth), {2}));
                        v.push_back(TwinBytes::words(under, {0, 0, previous, 0}));
                        v.push_back(TwinBytes::words(top, {0, 0, 7, 0}));
                        c.push_back(TwinCase{"the host list's input by the hosts found", 0x4C6B40, laid.hosts, {action}, std::move(v),
                                             {}, 0, 0, 0, {}});
                    }
    }
    // Its fill over a host count of none, one, past the table and below
    // zero.
    for (const u32 count : {0u, 1u, 40u, 0xFFFFFFFFu}) {
        std::vector<TwinBytes> v = laid.hosts_bytes;
        word(v, kHostCount, 0, count);
        c.push_back(TwinCase{"the host list filled by the hosts found", 0x4C6860, laid.hosts, {}, std::move(v), {}, 0, 0, 0, {}});
    }
    // The host room's notice up and answered by the pad: confirmed, backed out of.
    // (Its first tick after opening reads no input: that one is past.)
    for (const u32 buttons : {0x1u, 0x8u}) {
        std::vector<TwinBytes> v = laid.host_room_noticed;
        constexpr u32 kPanel = 7956, kSkipInput = 0x40;
        put(v, laid.host_room, kPanel + kSkipInput, {0});
        add("the host room's frame, its notice answered", 0x4C7770, laid.host_room, v, buttons);
        add("the host room's notice frame answered", 0x4C7670, laid.host_room, std::move(v), buttons);
        c.back().mask = 0;
    }
    // The host's start that the rule lets through (the guests in the lobby
    // or done with a race), then the leave check; over a session counting
    // past its ten slots.
    for (const u32 guest : {1u, 7u, 0u}) {
        std::vector<TwinBytes> start = with(laid.host_room_bytes, Session{true, 1, 3});
        put(start, laid.host_room, scr::kListFocus, {1});
        word(start, laid.host_room, scr::kList, 3);
        for (u32 k = 0; k < 3; ++k) word(start, kPlayers + kPlayerBytes * k, 8, k == 1 ? 1 : guest);
        add("the host room's start let through", 0x4C7770, laid.host_room, std::move(start), 0x1);
    }
    add("the host room's start asked over a session past its slots", 0x4C74C0, 0,
        with(laid.host_room_bytes, Session{true, 1, 11}), 0);
    // A new race over no session, a session another player hosts, and
    // sessions of seven and of more than the ten slots: six race records
    // at most.
    for (const Session& s : {Session{false, 0, 0}, Session{true, 0, 3}, Session{true, 1, 7}, Session{true, 1, 12},
                             Session{true, 1, 0x80000002}}) {
        add("a new race over the session", 0x4F50D0, 0, with(laid.host_room_bytes, s), 0);
        c.back().mask = 0;
    }

    // The screen base drawn over each setting's category and item as a
    // host's settings give them (their picture's frame by the pair, none
    // past each category's items or past the four categories), its picture
    // made again as it has no handle; and over a picture still playing,
    // which stays.
    {
        namespace lsc = platform::lan::screen;
        struct Setting {
            u32 category, item;
        };
        for (const Setting& s : {Setting{0, 0}, Setting{0, 1}, Setting{0, 2}, Setting{1, 0}, Setting{1, 19},
                                 Setting{1, 20}, Setting{2, 0}, Setting{2, 3}, Setting{2, 4}, Setting{3, 2},
                                 Setting{3, 3}, Setting{4, 0}, Setting{0xFFFFFFFF, 1}}) {
            std::vector<TwinBytes> v = laid.hosts_bytes;
            word(v, laid.hosts, lsc::kKind, s.category);
            word(v, laid.hosts, lsc::kChoice, s.item);
            word(v, laid.hosts, lsc::kPreview + 8, 0xFFFFFFFF);
            c.push_back(TwinCase{"the screen base drawn over a setting", 0x4EE090, laid.hosts, {}, std::move(v), {}, 0,
                                 0, 0, {}});
        }
        std::vector<TwinBytes> v = laid.hosts_bytes;
        word(v, laid.hosts, lsc::kPreview + 8, 5);
        word(v, laid.hosts, lsc::kPreview + 36, 5);
        c.push_back(TwinCase{"the screen base drawn over a picture still playing", 0x4EE090, laid.hosts, {}, std::move(v),
                             {}, 0, 0, 0, {}});
    }

    // The setup checked under the fixed group word (set, its group word 1
    // or another), and with none over a chosen course of the second half
    // (15 on) or the first; the frontend's on-off byte past its two
    // values (a peer's settings may leave any byte) cleared.
    {
        constexpr u32 kFixedGroup = 0x84B390, kFrontendFlag = 0x830374;
        struct Check {
            u32 fixed, group;
            std::uint8_t course, flag, courses;
        };
        // (The setup's course group 4 lists the courses from 15.)
        for (const Check& k : {Check{1, 1, 7, 0, 0}, Check{1, 2, 7, 1, 0}, Check{0, 1, 16, 2, 0}, Check{0, 0, 14, 0xFF, 0},
                               Check{0, 0, 20, 3, 0}, Check{0, 1, 16, 0, 4}, Check{0, 0, 20, 2, 4}, Check{0, 0, 14, 0, 4}}) {
            std::vector<TwinBytes> v = laid.setup;
            if (k.courses != 0) v.push_back(TwinBytes::raw(kSetupRecord + 7, {k.courses, 0}));
            v.push_back(TwinBytes::words(kFixedGroup, {k.fixed, k.group}));
            v.push_back(TwinBytes::raw(kFrontendFlag, {k.flag}));
            v.push_back(TwinBytes::raw(kChosen, {k.course, 1}));
            c.push_back(TwinCase{"the setup checked over the group words", 0x4EE930, 0, {}, std::move(v), {}, 0, 0, 0, {}});
        }
    }

    // The rooms' parts over the session as a frame may find it: none (the
    // session closed), its settings not shown, the cursor on the last row
    // or past the players (who left), on the first row; the rows drawn
    // with the commands focused; the display while the frames still play.
    // (The moves and the displays leave an answer no caller reads.)
    const auto part = [&](const char* name, u32 routine, u32 self, std::vector<TwinBytes> placed) {
        add(name, routine, self, std::move(placed), 0);
        for (const u32 unread : {0x4C73A0u, 0x4C85F0u, 0x4C73E0u, 0x4C8630u, 0x4C7FB0u, 0x4C8D00u, 0x4EDFC0u, 0x4C6640u})
            if (routine == unread) c.back().mask = 0;
    };
    for (const auto& [screen, base, host] :
         {std::tuple<u32, const std::vector<TwinBytes>*, bool>{laid.host_room, &laid.host_room_bytes, true},
          {laid.guest_room, &laid.guest_room_bytes, false}}) {
        const u32 cursor_at = host ? 6788u : 1388u;
        const u32 next = host ? 0x4C73A0u : 0x4C85F0u, prev = host ? 0x4C73E0u : 0x4C8630u;
        const u32 rows = host ? 0x4C7F30u : 0x4C8C80u, draw = host ? 0x4C7FB0u : 0x4C8D00u;
        const std::vector<TwinBytes> closed = with(*base, Session{false, 0, 0});
        for (const u32 routine : {next, prev, rows, draw, 0x4EDF00u, 0x4EDFC0u})
            part("a room's part, its session closed", routine, screen, closed);
        for (const u32 cursor : {0u, 2u, 5u}) {
            std::vector<TwinBytes> v = with(*base, Session{true, 1, 3});
            word(v, screen, cursor_at, cursor);
            part("a room's row moved over the players", next, screen, v);
            part("a room's row moved over the players", prev, screen, std::move(v));
        }
        {
            std::vector<TwinBytes> v = with(*base, Session{true, 1, 3});
            put(v, screen, scr::kListFocus, {1});
            part("a room's rows drawn, the commands focused", rows, screen, std::move(v));
            v = *base;
            put(v, laid.session, 5, {0});
            part("a room drawn, its settings not shown", draw, screen, std::move(v));
            v = *base;
            word(v, screen, scr::kImage + 8, 5);
            word(v, screen, scr::kImage + 36, 5);
            part("a room drawn, its frames playing", draw, screen, std::move(v));
        }
    }
    // The start rule and the ready marks with the session closed, and the
    // rule over a session whose player slot holds no record.
    {
        const std::vector<TwinBytes> closed = with(laid.host_room_bytes, Session{false, 0, 0});
        part("the host room's start asked, its session closed", 0x4C74C0, 0, closed);
        c.push_back(TwinCase{"the ready marks, the session closed", 0x4465E0, 0, {0, 0, 2}, closed, {}, 0, kAll, 0, {}});
        std::vector<TwinBytes> v = with(laid.host_room_bytes, Session{true, 1, 3});
        word(v, laid.session, 24 + 4 * 2, 0);
        part("the host room's start asked, a slot holding no player", 0x4C74C0, 0, std::move(v));
        part("the host list's next row, the session closed", 0x4C6640, laid.hosts,
             with(laid.hosts_bytes, Session{false, 0, 0}));
    }

    // A leave check over a session whose player count reads below zero
    // (a count is a signed word the game compares as one) or as none: a
    // room confirmed on a command that leaves, as a guest of the session.
    for (const auto& [screen, base, item] :
         {std::tuple<u32, const std::vector<TwinBytes>*, u32>{laid.host_room, &laid.host_room_bytes, 0},
          {laid.host_room, &laid.host_room_bytes, 2}, {laid.guest_room, &laid.guest_room_bytes, 3}})
        for (const u32 players : {0xFFFFFFFFu, 0x80000000u, 0u}) {
            std::vector<TwinBytes> v = with(*base, Session{true, 0, players});
            put(v, screen, scr::kListFocus, {1});
            word(v, screen, scr::kList, item);
            add("a room's leave check over a count below zero or none", screen == laid.host_room ? 0x4C7770 : 0x4C8360,
                screen, std::move(v), 0x1);
        }
    // Down on the rows over a count past the sign bit, the cursor on the
    // count's word less one (0x7FFFFFFF): the last row, as the words wrap.
    for (const auto& [screen, base, host] :
         {std::tuple<u32, const std::vector<TwinBytes>*, bool>{laid.host_room, &laid.host_room_bytes, true},
          {laid.guest_room, &laid.guest_room_bytes, false}}) {
        std::vector<TwinBytes> v = with(*base, Session{true, 1, 0x80000000u});
        put(v, screen, scr::kListFocus, {0});
        word(v, screen, host ? 6788u : 1388u, 0x7FFFFFFF);
        add("a room's frame, down over a count past the sign bit", host ? 0x4C7770 : 0x4C8360, screen, std::move(v),
            0x800);
    }
    // Up on the rows with the session closed, the cursor below the first
    // row: the row above, with or without a session.
    for (const auto& [screen, base, host] :
         {std::tuple<u32, const std::vector<TwinBytes>*, bool>{laid.host_room, &laid.host_room_bytes, true},
          {laid.guest_room, &laid.guest_room_bytes, false}}) {
        std::vector<TwinBytes> v = with(*base, Session{false, 0, 0});
        put(v, screen, scr::kListFocus, {0});
        word(v, screen, host ? 6788u : 1388u, 2);
        add("a room's frame, up over a closed session", host ? 0x4C7770 : 0x4C8360, screen, v, 0x400);
        part("a room's row above, the session closed", host ? 0x4C73E0 : 0x4C8630, screen, std::move(v));
    }
    // The host list's settings taken over from a chosen host whose values
    // its labels already hold: nothing changed, so the labels stay; and its
    // label slot over them.
    {
        namespace lsc = platform::lan::screen;
        const platform::PcRaceMemory& m = rig.memory();
        const u32 h = kHosts + kHostBytes * m.u32(laid.hosts + kHostsList);
        const u32 values[] = {m.u32(h + 100), m.u32(h + 104), m.u32(h + 116), m.u32(h + 120),
                              m.u32(h + 128), m.u32(h + 44),  m.u32(h + 96) + 2};
        std::vector<TwinBytes> v = laid.hosts_bytes;
        for (u32 i = 0; i < 7; ++i) word(v, laid.hosts, lsc::kWords + 4 * i, values[i]);
        add("the host list's settings taken over unchanged", 0x4C6700, laid.hosts, v, 0);
        c.back().mask = 0;
        add("the host list's label slot over unchanged settings", 0x4C67C0, laid.hosts, std::move(v), 0);
        c.back().mask = 0;
    }
    // The host list's question answered by a confirm on each answer, the
    // owner's previous screen the network menu (8) or another.
    {
        namespace ol = velora::driving::owner_layout;
        const u32 owner = velora::platform::lan::kOwnerWindow;
        const u32 under = rig.owner_screen(), top = rig.owner_screen();
        for (const u32 item : {0u, 1u})
            for (const u32 previous : {8u, 5u}) {
                std::vector<TwinBytes> v = laid.hosts_asking;
                word(v, laid.hosts, kHostsMenu, item);
                v.push_back(TwinBytes::words(owner + static_cast<u32>(ol::kStack) + 4, {under, top}));
                v.push_back(TwinBytes::words(owner + static_cast<u32>(ol::kStackDepth), {2}));
                v.push_back(TwinBytes::words(under, {0, 0, previous, 0}));
                v.push_back(TwinBytes::words(top, {0, 0, 7, 0}));
                c.push_back(TwinCase{"the host list's question answered on an answer", 0x4C6540, laid.hosts, {0},
                                     std::move(v), {}, 0, 0, 0, {}});
            }
    }
}

}  // namespace velora::test_support

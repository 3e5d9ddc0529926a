// The differential targets' cases: every case of the network twin tables,
// and a family's share of them (the cases whose routine the family's
// target lists, or a case laid by the routine's shape). The fuzz seeds are
// the cases as the tables lay them: an index alone.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "install/category_files.h"
#include "install/race_asset_packs.h"
#include "network/pc_network.h"
#include "network/pc_network_services.h"
#include "support/network_twin_cases.h"
#include "support/race_count_cases.h"
#include "fuzz/twins/lan_transport/twins_lan_transport_states.h"
#include "fuzz/twins/shared/twins_shapes.h"
#include "translated/network/lan_lobby_cases.h"
#include "translated/network/lan_peer_records_cases.h"
#include "translated/network/lan_peer_records_steps.h"
#include "translated/network/lan_query_cases.h"
#include "translated/network/lan_race_entry_cases.h"
#include "translated/network/lan_race_progress_cases.h"
#include "translated/network/lan_record_rows_cases.h"
#include "translated/network/lan_records_cases.h"
#include "translated/network/lan_session_cases.h"
#include "translated/network/lan_transport_cases.h"
#include "translated/network/lan_transport_steps.h"
#include "translated/network/netlib_core_cases.h"
#include "translated/network/netlib_records_twin_cases.h"
#include "translated/network_cars/network_cars_race_cases.h"

namespace velora::fuzz {

using test_support::TwinBytes;
using test_support::TwinCase;
using test_support::TwinSteps;

// The record routines' cases as twin cases: the object's words at the
// scratch block's start.
inline std::vector<TwinCase> netlib_record_twin_cases() {
    namespace r = test::netlib_records_twins;
    std::vector<TwinCase> out;
    for (const r::Case& c : r::kCases) {
        TwinCase t{c.name, c.address, test_support::twin(0), r::args_for(c.args, test_support::twin(0)), {}, {}, 0,
                   0xFFFFFFFF, 0, {}};
        TwinBytes before = TwinBytes::words(test_support::twin(0), {});
        for (const std::uint32_t w : c.before)
            for (int k = 0; k < 4; ++k) before.bytes.push_back(static_cast<std::uint8_t>(w >> (8 * k)));
        before.resolved = false;
        t.placed.push_back(before);
        t.result = c.answer_is_address ? test_support::twin(c.answer_offset) : c.answer_word;
        out.push_back(t);
    }
    return out;
}

// The race table's cases of the routines the network module answers.
inline std::vector<TwinCase> race_twin_cases() {
    std::vector<TwinCase> out;
    for (const TwinCase& c : test::network_cars_race_cases::cases())
        if (test::network_cars_race_cases::network_module_answers(c.routine)) out.push_back(c);
    return out;
}

// The LAN race target's cases laid by a race's states (fuzz/twins/lan_race/twins_lan_race_states.h).
inline std::vector<TwinCase> lan_race_laid_cases();

inline TwinCase shaped_case(const TwinShape& shape);

// The session target's laid cases. The category name hash (0x4F1260, its
// name in EAX): the empty name, a name of the game's own (lower case and an
// underscore), and the bytes on each edge of the lower-case range and past
// the sign bit, which the hash takes signed.
inline std::vector<TwinCase> session_laid_cases() {
    using test_support::twin;
    std::vector<TwinCase> out;
    auto hash = [&out](const char* name, std::string text) {
        out.push_back({name, 0x4F1260, 0, {twin(0x200)}, {TwinBytes::text(twin(0x200), text)}, {}, 0, 0xFFFFFFFF, 0, {}});
    };
    hash("the category hash of the empty name", "");
    hash("the category hash of a name of the game's", "csc_data_cvt_course");
    hash("the category hash of the bytes on the lower-case range's edges", "`az{@AZ[");
    hash("the category hash of bytes past the sign bit", std::string("\x80\xE1\xFA\xFF", 4) + "q");
    // The name check (0x48FEA0) over a banned-word list of the image's kind
    // laid at 0x659890: its words stored each character one above, ended by
    // a zero address. The list holds a word no name here carries, an empty
    // entry, a word of 40 characters (searched as its first 31), a word
    // ended early by a stored 1 and "cat"; the names hold capitals, bytes on
    // each side of 'A' to 'Z', dots and spaces the map drops, and run past
    // the 17 characters the map keeps. The banned-word test (0x48FDF0)
    // searches the same names unmapped, its cases after the table's others
    // so that the seeds' indices stay.
    std::vector<TwinCase> banned_tests;
    {
        constexpr std::uint32_t kList = 0x659890, kMapWord = 0x659928;
        const std::uint32_t map = twin(0xA00);
        auto stored = [](const std::string& word) {
            std::string s;
            for (const char c : word) s.push_back(static_cast<char>(c + 1));
            return s;
        };
        const std::uint32_t dog = twin(0x900), empty = twin(0x910), longest = twin(0x920), early = twin(0x960),
                            cat = twin(0x970);
        std::vector<std::uint8_t> identity(224);
        for (std::uint32_t b = 0; b < identity.size(); ++b) identity[b] = static_cast<std::uint8_t>(b + 32);
        const std::vector<TwinBytes> list = {
            TwinBytes::words(kList, {dog, empty, longest, early, cat, 0}),
            TwinBytes::text(dog, stored("dog")),
            TwinBytes::text(empty, ""),
            TwinBytes::text(longest, stored(std::string(40, 'q'))),
            // "xy", then the stored 1 that ends it, then "zz" the search never sees.
            TwinBytes::text(early, stored("xy") + "\x01" + stored("zz")),
            TwinBytes::text(cat, stored("cat")),
            TwinBytes::words(kMapWord, {map}),
            TwinBytes::raw(map, identity),
        };
        auto banned = [&](const char* name, std::uint32_t routine, const std::string& text) {
            std::vector<TwinBytes> placed = list;
            placed.push_back(TwinBytes::text(twin(0x200), text));
            TwinCase c{name, routine, 0, {twin(0x200)}, std::move(placed), {}, 0, 0xFF, 0, {}};
            c.bulk = routine == 0x48FDF0;
            (routine == 0x48FDF0 ? banned_tests : out).push_back(std::move(c));
        };
        for (const std::uint32_t routine : {0x48FEA0u, 0x48FDF0u}) {
            banned("a banned word in capitals past the words the name lacks", routine, "My@CAT[`{z");
            banned("a name whose banned word lies past the characters kept", routine, "Qqqq-Zy-X-Y-Z-w-abc-dog");
            banned("a word the stored 1 ends early", routine, "abXYz");
            banned("the empty name", routine, "");
            // Mapped: the dots dropped, the first space kept and the later
            // ones dropped, which joins "x" and "y".
            banned("a name whose dots and later spaces fall out", routine, "c.a t  x.y");
            // Bytes below 32 are dropped, which joins "c", "a" and "t".
            banned("a name whose control bytes fall out", routine, "c\x07" "a\x1F" "t");
        }
        std::vector<TwinBytes> none = list;
        none.front() = TwinBytes::words(kList, {0});
        none.push_back(TwinBytes::text(twin(0x200), "cat"));
        TwinCase c{"an empty banned-word list", 0x48FDF0, 0, {twin(0x200)}, std::move(none), {}, 0, 0xFF, 0, {}};
        c.bulk = true;
        out.push_back(std::move(c));
    }
    // The session records in the states their callers make and the tables
    // lack: a guest's own removal from the game session (no host places to
    // give back), a slot insert past the count (refused), a slot of the
    // player's first key word but not its second, a leaving player with no
    // session current, the lobby state on the game session while joined,
    // and the line-up test outside any session and over a full line-up
    // that lacks the own player.
    {
        namespace r = test::lan_records_cases;
        using r::B;
        using r::W;
        using r::operator+;
        auto add = [&out](const char* name, std::uint32_t routine, std::uint32_t self, std::vector<std::uint32_t> args,
                          std::vector<TwinBytes> placed) {
            // The line-up test answers in AL; the others answer nothing.
            out.push_back({name, routine, self, std::move(args), std::move(placed), {}, 0,
                           routine == 0x4904E0 ? 0xFFu : 0u, 0, {}});
        };
        add("a guest removed from the game session it joined", 0x454BB0, r::kGame, {r::player(0)},
            {W(r::kCurrent, {r::kGame}), B(r::kGame + 7, {0}), W(r::kGame + 20, {2, r::player(1), r::player(0)}),
             W(r::kGame + 88, {r::player(0), r::player(1)}), W(r::player(0) + 20, {1, 2}), W(r::kOccupied, {5, 3}),
             W(r::kSlotCount, {0})});
        add("a slot insert past the count", 0x454490, r::kSlots, {3, r::kRecord},
            {r::fill(r::slot(0), r::kSlotBytes, 0x10), W(r::kSlotCount, {1}), r::fill(r::kRecord, r::kSlotBytes, 0x33)});
        add("a slot of the player's first key word, not its second", 0x4549F0, 0, {r::player(1)},
            r::slots_of({7, 9}) + r::info(r::player(1) + 32, 'A', 7) +
                std::vector<TwinBytes>{W(r::slot(0) + 28, {0x51}), W(r::player(1) + 60, {0x52}),
                                       W(r::player(1) + 20, {0, 1})});
        add("a player leaving with no session current", 0x454A90, 0, {r::player(1)},
            r::slots_of({5}) + r::info(r::player(1) + 32, 'A', 7) +
                std::vector<TwinBytes>{W(r::player(1) + 20, {0, 1}), W(r::kCurrent, {0})});
        add("the lobby state on the game session joined as a guest", 0x48FF00, 0, {21},
            {W(r::kCurrent, {r::kGame}), B(r::kGame + 7, {0}), W(r::kGame, {r::kClass}),
             W(r::kClass + 4, {r::kStoreFirstWord}), B(r::kGate, {0})});
        add("the line-up test outside a session", 0x4904E0, 0, {}, {W(r::kCurrent, {0})});
        std::vector<TwinBytes> lineup = {W(r::kCurrent, {r::kSession}), W(r::kSession + 88, {r::player(0)}),
                                         W(r::kSession + 96, {0x7FFFFFFF}), B(r::player(0), {0x24, 0x01})};
        for (std::uint32_t i = 0; i < 8; ++i) lineup.push_back(B(0x7D68E0 + 20 * i, {static_cast<std::uint8_t>(0x30 + 4 * i), 0x01}));
        add("the line-up test over a full line-up that lacks the own player", 0x4904E0, 0, {}, std::move(lineup));
    }
    // The criteria record (0x48F950) of the choices the tables lack: set
    // 1 with its second course, set 4 with a course inside it, set 2 with
    // its last course, each with the third wait choice.
    {
        namespace r = test::lan_records_cases;
        struct Criteria {
            const char* name;
            std::uint32_t indices[10];
        };
        static const Criteria kCriteria[] = {
            {"criteria: set 1 and its second course", {1, 2, 3, 4, 1, 2, 3, 2, 2, 1}},
            {"criteria: set 4 and a course inside it", {2, 5, 4, 5, 4, 2, 3, 1, 0, 2}},
            {"criteria: set 2 and its last course", {0, 25, 5, 6, 2, 20, 3, 5, 1, 3}},
        };
        for (const Criteria& k : kCriteria) {
            TwinBytes indices = TwinBytes::raw(r::kIndices, std::vector<std::uint8_t>(40));
            for (std::size_t i = 0; i < 40; ++i) indices.bytes[i] = static_cast<std::uint8_t>(k.indices[i / 4] >> (8 * (i % 4)));
            out.push_back({k.name, 0x48F950, r::kNetObject, {},
                           {r::W(r::kCriteria, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}), indices}, {}, 0, 0xFFFFFFFF,
                           0, {}});
        }
    }
    // The LAN menu's choices as the network menus and the host list make
    // them: hosting (the host open told 1), a guest's open with and without
    // the fresh flag, and the guest open alone without it.
    {
        constexpr std::uint32_t kPublisher = 0x988ED4, kSettings = 0x77FF90;
        const std::vector<TwinBytes> host = {TwinBytes::raw(0x65A7B1, {4, 2}), TwinBytes::words(kSettings + 8, {9, 9, 9}),
                                             TwinBytes::words(kPublisher + 4, {7, 9, 5}),
                                             TwinBytes::words(kPublisher + 32, {55})};
        out.push_back({"the LAN menu's host choice", 0x454100, 0, {1}, host, {}, 0, 0, 0, {}});
        out.push_back({"the LAN menu's lobby choice", 0x454100, 0, {0}, {TwinBytes::words(0x7D68AC, {0})}, {}, 0, 0, 0, {}});
        out.push_back({"the LAN menu's host service of another choice", 0x454100, 0, {2}, host, {}, 0, 0, 0, {}});
        const std::vector<TwinBytes> guest = {TwinBytes::words(0x7D68AC, {0}),
                                              TwinBytes::raw(0x77FFEC, std::vector<std::uint8_t>(56, 0x07))};
        out.push_back({"the LAN menu's join choice, fresh", 0x454140, 0, {1, 1}, guest, {}, 0, 0, 0, {}});
        out.push_back({"the LAN menu's join choice, not fresh", 0x454140, 0, {1, 0}, guest, {}, 0, 0, 0, {}});
        out.push_back({"the LAN menu's search choice", 0x454140, 0, {0, 1}, guest, {}, 0, 0, 0, {}});
        out.push_back({"the LAN menu's join service of another choice", 0x454140, 0, {2, 1}, guest, {}, 0, 0, 0, {}});
        out.push_back({"the guest open keeping the criteria", 0x435AE0, 0, {0}, guest, {}, 0, 0, 0, {}});
        out.push_back({"the guest open clearing the criteria", 0x435AE0, 0, {1}, guest, {}, 0, 0, 0, {}});
    }
    // The session poll (0x454B00) signed out, as the wait screen calls it
    // with a stored entry and 0: an entry whose name fills its 16 bytes
    // (cut to 15) and one of a short name, the fields past it laid apart.
    // The sign-in lists the stored names (0x7C205C) first; the game
    // session's chain holds one listener, whose reset clears its event.
    for (const auto& [name, index] : std::initializer_list<std::pair<const char*, std::uint32_t>>{
             {"the session poll of a stored name filling its field", 1},
             {"the session poll of a short stored name", 2}}) {
        constexpr std::uint32_t kEventClear = 0x48F900;
        const std::uint32_t listener = twin(0x300), table = twin(0x340);
        std::vector<std::uint8_t> names(16 * 4);
        for (std::size_t i = 0; i < names.size(); ++i) names[i] = static_cast<std::uint8_t>('a' + i % 26);
        for (std::size_t i = 0; i < 16; ++i) names[32 + i] = i < 5 ? static_cast<std::uint8_t>('V' + i) : 0;
        out.push_back({name, 0x454B00, 0, {index, 0},
                       {TwinBytes::raw(0x7D68BC, {0}), TwinBytes::raw(0x7C205C, names),
                        TwinBytes::raw(0x830C10, std::vector<std::uint8_t>(32, 0xCC)),
                        TwinBytes::words(table, {0, kEventClear}), TwinBytes::words(listener, {table, 3, 0, 0, 0}),
                        TwinBytes::words(0x98A650 + 12, {listener})},
                       {}, 0, 0, 0, {}});
    }
    // Signed in, with the status request's byte set as the sign-in leaves it.
    out.push_back({"the session poll signed in", 0x454B00, 0, {3, 0},
                   {TwinBytes::raw(0x7D68BC, {1, 0, 1}), TwinBytes::words(0x63AA70, {0xFFFFFFFF})}, {}, 0, 0, 0, {}});
    // And with the network service ready, whose status request starts
    // without clearing the status byte itself.
    out.push_back({"the session poll signed in, the network service ready", 0x454B00, 0, {3, 0},
                   {TwinBytes::raw(0x7D68BC, {1, 0, 1}), TwinBytes::words(0x63AA70, {0xFFFFFFFF}),
                    TwinBytes::words(0x98A6FC, {twin(0x400)}), TwinBytes::words(twin(0x400), {0, 0, 1})},
                   {}, 0, 0, 0, {}});
    // The library client made on first use (0x45AC10): enrolled with a
    // registry laid with room, with one laid closed, and with every block
    // refused (the library's memory hooks cleared: no client, no registry).
    // The start-up (0x45ACB0) over a descriptor made before whose address
    // and name lists have room, and with the hooks cleared over empty lists
    // (the address grows into no block).
    {
        constexpr std::uint32_t kClientWord = 0x85DED0, kRegistryWord = 0x85DEB0, kHooks = 0x85DE8C;
        constexpr std::uint32_t kDescriptor = 0x836100, kGuard = 0x836128;
        const std::uint32_t registry = twin(0xB00), entries = twin(0xB40);
        auto client = [&](const char* name, std::vector<TwinBytes> placed) {
            placed.insert(placed.begin(), TwinBytes::words(kClientWord, {0}));
            out.push_back({name, 0x45AC10, 0, {}, std::move(placed), {}, 0, 0xFFFFFFFF, 0, {}});
        };
        const TwinBytes roomy = TwinBytes::words(registry, {0x627FFC, entries, 4, 1, 0});
        client("the client enrolled with a registry with room",
               {TwinBytes::words(kRegistryWord, {registry}), roomy, TwinBytes::words(entries, {0x438CF0, 0, 0, 0})});
        client("the client made, the registry closed",
               {TwinBytes::words(kRegistryWord, {registry}), roomy, TwinBytes::raw(registry + 16, {1})});
        client("the client refused its block", {TwinBytes::words(kRegistryWord, {0}), TwinBytes::words(kHooks, {0, 0, 0, 0, 0, 0})});
        const std::uint32_t names = twin(0xC00), addresses = twin(0xC40);
        out.push_back({"the start-up over lists with room", 0x45ACB0, 0, {},
                       {TwinBytes::words(kGuard, {1}), TwinBytes::words(kDescriptor + 8, {names, 4, 1}),
                        TwinBytes::words(kDescriptor + 24, {addresses, 4, 1}), TwinBytes::words(names, {0, 0, 0, 0}),
                        TwinBytes::words(addresses, {0xFF00FF00, 0, 0, 0}), TwinBytes::words(kClientWord, {twin(0xD00)})},
                       {}, 0, 0, 0, {}});
        out.push_back({"the start-up with every block refused", 0x45ACB0, 0, {},
                       {TwinBytes::words(kGuard, {1}), TwinBytes::words(kDescriptor + 8, {0, 0, 0}),
                        TwinBytes::words(kDescriptor + 24, {0, 0, 0}), TwinBytes::words(kHooks, {0, 0, 0, 0, 0, 0}),
                        TwinBytes::words(kClientWord, {twin(0xD00)})},
                       {}, 0, 0, 0, {}});
    }
    // A host search answered by the lobby that hosts, in a LAN state whose
    // flag the reply carries: the host's own addresses and the room's
    // texts laid apart.
    {
        namespace lb = test::lobby_cases;
        const std::uint32_t own = twin(0x600);
        std::vector<std::uint8_t> player(600, 0);
        for (std::size_t i = 580; i < 592; ++i) player[i] = static_cast<std::uint8_t>(0x40 + i);
        out.push_back({"a host search answered in a flagged LAN state", 0x4307B0, lb::kPacket, {},
                       {lb::W(lb::kPacket, {lb::kPacketData, 3, 64, 2}), lb::B(lb::kPacketData, {1, 0, 26}),
                        lb::W(0x7D68AC, {lb::kLobby}), lb::B(lb::kLobby + 4, {0, 1, 0, 1}), lb::W(lb::kLanState, {5}),
                        lb::W(lb::kLobby + 88, {own}), TwinBytes::raw(own, player),
                        TwinBytes::text(0x7C23E0, "hostname"), TwinBytes::text(0x65A7B8, "room")},
                       {}, 0, 0xFF, 0, {}});
    }
    // The names' announcement (0x490810) once every recent slot is
    // announced, with no session left to walk.
    {
        namespace r = test::lan_records_cases;
        std::vector<TwinBytes> placed = {r::W(0x659944, {1}), r::W(r::kCurrent, {0})};
        for (TwinBytes& b : r::slots_of({5, 6, 7})) placed.push_back(std::move(b));
        out.push_back({"the names announced, every slot told, no session", 0x490810, 0, {}, std::move(placed), {}, 0, 0, 0,
                       {}});
    }
    // The interface listing on an open socket that the back end cannot
    // list: the error asked for, the count kept.
    out.push_back({"the interfaces of a socket the back end cannot list", 0x516D10, twin(0x000), {7},
                   {TwinBytes::words(twin(0x000), {5})}, {}, 0, 0xFF, 0, {}});
    // The record request's reset with handles outstanding and an owned
    // object: each handle released (one still referenced after, one left
    // free), the object destroyed through its class's first slot, here one
    // that stores its argument over the object's first word.
    {
        constexpr std::uint32_t kRequest = 0x98A708, kStoreFirstWord = 0x4F1CE0;
        const std::uint32_t kept = twin(0x100), freed = twin(0x120), owned = twin(0x200), table = twin(0x240);
        out.push_back({"the record request reset over handles and an owned object", 0x435FF0, kRequest, {},
                       {TwinBytes::words(kRequest + 24, {0, kept, 0, freed, 0, 0, owned}),
                        TwinBytes::words(kRequest + 20, {4}), TwinBytes::words(kept, {3, twin(0x140)}),
                        TwinBytes::words(freed, {1, 0}), TwinBytes::words(owned, {table, 0x55}),
                        TwinBytes::words(table, {kStoreFirstWord})},
                       {}, 0, 0, 0, {}});
    }
    // The random race of start tick counts 0 and 2, whose fifth draw sets
    // the last byte (the fourth draw apart on them).
    for (const std::uint32_t count : {0u, 2u})
        out.push_back({count == 0 ? "the random race of tick count 0" : "the random race of tick count 2", 0x490FD0,
                       twin(0x1C00), {}, {TwinBytes::raw(twin(0x1C00), std::vector<std::uint8_t>(12, 0xEE)),
                                          TwinBytes::words(0x850B18, {count})},
                       {}, 0, 0, 0, {}});
    // The query left with no session current and no LAN flag: the game
    // session made current and the join handed no host (none selected, no
    // host listed) through its slot 4, here one that stores its argument.
    {
        namespace r = test::lan_records_cases;
        out.push_back({"the query left with no session and no LAN flag", 0x434E00, 0, {},
                       {TwinBytes::words(0x7D68AC, {0}), TwinBytes::words(0x659944, {0}),
                        TwinBytes::words(0x659930, {0, 3}), TwinBytes::words(r::kGame, {r::kClass}),
                        TwinBytes::words(r::kClass + 16, {r::kStoreFirstWord})},
                       {}, 0, 0, 0, {}});
        out.push_back({"the join of no host with none listed", 0x454180, 0, {1, 6},
                       {TwinBytes::words(0x7D68AC, {r::kSession}), TwinBytes::words(0x659930, {0, 0xFFFFFFFF}),
                        TwinBytes::words(r::kSession, {r::kClass}), TwinBytes::words(r::kClass + 16, {r::kStoreFirstWord})},
                       {}, 0, 0, 0, {}});
        // The name slots' guards: an insert into a full table and a removal
        // past the count, each refused before anything moves.
        out.push_back({"a slot insert into a full table", 0x454490, r::kSlots, {0, r::kRecord},
                       {r::W(r::kSlotCount, {10}), r::fill(r::kRecord, r::kSlotBytes, 0x33)}, {}, 0, 0, 0, {}});
        out.push_back({"a slot removal past the count", 0x4544F0, r::kSlots, {2},
                       {r::W(r::kSlotCount, {2}), r::fill(r::slot(0), 2 * r::kSlotBytes, 0x10)}, {}, 0, 0, 0, {}});
    }
    // An array element inside the count; the publisher closed when it was
    // never advertised; a network message whose text runs past the 4,096
    // bytes the message keeps.
    out.push_back({"an array element inside the count", 0x494370, twin(0x100), {1},
                   {TwinBytes::words(twin(0x100), {twin(0x200), 4, 2})}, {}, 0, 0xFFFFFFFF, 0, {}});
    {
        constexpr std::uint32_t kPublisher = 0x988ED4;
        out.push_back({"the publisher closed, never advertised", 0x431380, kPublisher, {},
                       {TwinBytes::words(kPublisher + 4, {2, 11, 5}), TwinBytes::words(kPublisher + 20, {0, 0, 4, 5}),
                        TwinBytes::raw(kPublisher + 36, {0})},
                       {}, 0, 0, 0, {}});
    }
    out.push_back({"a network message past the text the message keeps", 0x492690, 0, {24, twin(0x0), 0xFFFFFFFF, 10},
                   {TwinBytes::text(twin(0x0), std::string(4200, 'x'))}, {}, 0, 0xFFFFFFFF, 0, {}});
    // The search answer while the lobby is not running; the names'
    // announcement over a full table of ten whose last slot is untold; the
    // session's frame with no session current.
    {
        namespace lb = test::lobby_cases;
        namespace r = test::lan_records_cases;
        out.push_back({"no search answer while the lobby is not running", 0x4307B0, lb::kPacket, {},
                       {lb::W(lb::kPacket, {lb::kPacketData, 3, 64, 2}), lb::B(lb::kPacketData, {1, 0, 26}),
                        lb::W(0x7D68AC, {lb::kLobby}), lb::B(lb::kLobby + 4, {0, 0, 0, 1})},
                       {}, 0, 0xFF, 0, {}});
        std::vector<TwinBytes> placed = {r::W(0x659944, {2}), r::W(r::kCurrent, {0})};
        for (TwinBytes& b : r::slots_of({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})) placed.push_back(std::move(b));
        placed.push_back(r::B(r::slot(9) + 128, {0}));
        out.push_back({"the names announced over ten slots, the last untold", 0x490810, 0, {}, std::move(placed), {}, 0, 0,
                       0, {}});
        out.push_back({"the session's frame with no session current", 0x490940, twin(0x0), {},
                       {TwinBytes::raw(twin(0x0), std::vector<std::uint8_t>(0x40, 0)), r::W(r::kCurrent, {0})}, {}, 0,
                       0xFFFFFFFF, 0, {}});
    }
    // The race's player count read over a session of three.
    out.push_back({"the race's player count over a session", 0x4F5390, 0, {},
                   {TwinBytes::words(0x7D68AC, {twin(0x100)}), TwinBytes::words(twin(0x100), {0, 0, 0, 0, 0, 3})}, {}, 0,
                   0xFFFFFFFF, 0, {}});
    // The routines above had their shape's case alone: it stays, for the
    // input to perturb.
    for (const std::uint32_t a : {0x48FDF0u, 0x48FEA0u, 0x454100u, 0x454140u, 0x435AE0u, 0x454B00u, 0x45AC10u, 0x45ACB0u, 0x494370u, 0x4F5390u})
        for (const TwinShape& shape : kTwinShapes)
            if (shape.routine == a) out.push_back(shaped_case(shape));
    // The race reset (0x459210) without a current session, and over one of
    // no players, of two, of the six the start table has records for and
    // of seven: each player's start word is copied from its record, at most
    // six of them. The records' first words differ, so that a record read
    // out of its place shows.
    std::vector<std::uint32_t> records(7 * 8, 0);
    for (std::uint32_t i = 0; i < 7; ++i) records[8 * i] = 0x1100 + 0x11 * i;
    // The race-control block as a race leaves it: every span the reset
    // stores to holds bytes of its own, so that a store off its place, or
    // one left out, shows.
    std::vector<TwinBytes> raced;
    std::uint8_t next = 0x21;
    for (const auto& [at, length] : std::initializer_list<std::pair<std::uint32_t, std::uint32_t>>{
             {0x7DE388, 0x90}, {0x7DE790, 4}, {0x7DEBF4, 0x514}, {0x7DF19C, 0x198}, {0x7E15D8, 32},
             {0x7E16C8, 0x28}, {0x7EDFB0, 0xC0}, {0x7EE208, 0x38}, {0x7F1840, 0x44}}) {
        std::vector<std::uint8_t> b(length);
        for (std::uint8_t& v : b) v = next = static_cast<std::uint8_t>(next * 5 + 3) | 1;
        raced.push_back(TwinBytes::raw(at, std::move(b)));
    }
    auto reset = [&](const char* name, std::uint32_t players) {
        TwinBytes table = TwinBytes::raw(twin(0x400), std::vector<std::uint8_t>(records.size() * 4, 0));
        for (std::size_t i = 0; i < records.size(); ++i)
            for (int k = 0; k < 4; ++k) table.bytes[4 * i + k] = static_cast<std::uint8_t>(records[i] >> (8 * k));
        std::vector<TwinBytes> placed = raced;
        for (TwinBytes b : {TwinBytes::words(0x7D68AC, {twin(0x100)}), TwinBytes::words(twin(0x100), {0, 0, 0, 0, 0, players}),
                            TwinBytes::words(0x850B1C, {twin(0x400)}), table})
            placed.push_back(std::move(b));
        out.push_back({name, 0x459210, 0, {}, std::move(placed), {}, 0, 0, 0, {}});
    };
    std::vector<TwinBytes> alone = raced;
    alone.push_back(TwinBytes::words(0x7D68AC, {0}));
    alone.push_back(TwinBytes::words(0x850B1C, {twin(0x400)}));
    out.push_back({"the race reset without a current session", 0x459210, 0, {}, std::move(alone), {}, 0, 0, 0, {}});
    reset("the race reset over a session of no players", 0);
    reset("the race reset over a session of two players", 2);
    reset("the race reset over a session of six players", 6);
    reset("the race reset over a session of seven players", 7);
    // An arcade car's test (0x4BFA70) over class 0's list of the image
    // (cars 2 and 3, then its end): the car of the list's head, of the
    // entry after it, and one the list lacks, from two course slots of
    // class 0.
    for (const auto& [name, slot, car] : std::initializer_list<std::tuple<const char*, std::uint32_t, std::uint32_t>>{
             {"an arcade car at its list's head", 0, 2},
             {"an arcade car in its list's next entry", 1, 3},
             {"an arcade car its list lacks", 0, 4}})
        out.push_back({name, 0x4BFA70, 0, {slot, car}, {TwinBytes::raw(0x689FA8, {0, 0})}, {}, 0, 0xFFFFFFFF, 0, {}});
    for (TwinCase& c : banned_tests) out.push_back(std::move(c));
    // The race count (0x495930) over the race data as the game's race
    // category holds it (its index the hash of the name the image holds,
    // its data the races file's 94 records) and the frontend loaded it: the
    // shared race count cases the guest layout holds, the selector table the
    // forty race keys and, past them, a key no race carries. Races not
    // loaded leave the category in state 0.
    {
        constexpr std::uint32_t kSelectors = twin(0), kIndex = twin(0x180), kBase = twin(0x200);
        std::string name;
        for (std::uint32_t a = 0x5C1D6C; name.size() < 64 && platform::native_network_u8(a) != 0; ++a)
            name.push_back(static_cast<char>(platform::native_network_u8(a)));
        const auto keys = test_support::race_count_keys();
        std::vector<std::uint8_t> selectors(8 * (keys.size() + 1), 0);
        for (std::size_t i = 0; i <= keys.size(); ++i) {
            const std::uint32_t key = i < keys.size() ? keys[i] : 5;
            for (int k = 0; k < 4; ++k) selectors[8 * i + k] = static_cast<std::uint8_t>(key >> (8 * k));
        }
        for (const test_support::RaceCountCase& row : test_support::kRaceCountCases) {
            if (!row.guest || !row.selector || row.index > keys.size()) continue;
            test_support::RaceCountCase laid = row;
            laid.loaded = true;
            auto pack = std::make_shared<const platform::RaceAssetPack>(test_support::race_count_pack(laid));
            std::vector<std::uint8_t> base(0x40 + std::size_t{68} * platform::kRaceRecordCount, 0);
            base[0] = 1;
            std::copy_n(pack->bytes.begin() + pack->records_offset, base.size() - 0x40, base.begin() + 0x40);
            TwinCase c{row.name, 0x495930, 0, {row.index},
                       {TwinBytes::raw(kSelectors, selectors),
                        TwinBytes::words(kIndex, {driving::runtime_category_hash_4f1260(name.c_str()),
                                                  platform::kRaceRecordCount, 0x40}),
                        TwinBytes::raw(kBase, base), TwinBytes::words(0x836350, {kIndex, kBase, row.loaded ? row.state : 0}),
                        TwinBytes::words(0x836370, {kSelectors})},
                       {}, row.count, 0xFFFFFFFF};
            c.race_pack = pack;
            out.push_back(std::move(c));
        }
    }
    // The race count before the frontend loaded any race data, the race
    // category empty.
    out.push_back({"the race count before any race data", 0x495930, 0, {0}, {TwinBytes::words(0x836358, {1})}, {}, 0,
                   0xFFFFFFFF});
    // The query left over a current session not started, with no LAN
    // flag: the session kept current and the join handed no host through
    // its slot 4, here one that stores its argument.
    {
        namespace r = test::lan_records_cases;
        out.push_back({"the query left over a session not started and no LAN flag", 0x434E00, 0, {},
                       {TwinBytes::words(0x7D68AC, {r::kSession}), TwinBytes::words(0x659944, {0}),
                        TwinBytes::words(0x659930, {0, 3}), TwinBytes::words(r::kSession, {r::kClass, 0}),
                        TwinBytes::words(r::kClass + 16, {r::kStoreFirstWord})},
                       {}, 0, 0, 0, {}});
    }
    // The interface listing on an open socket whose back end lists none,
    // two, and more than the ten records the listing's buffer holds.
    for (const auto& [name, count] : std::initializer_list<std::pair<const char*, std::uint32_t>>{
             {"the interfaces of a socket whose back end lists none", 0},
             {"the interfaces of a socket whose back end lists two", 2},
             {"the interfaces of a socket whose back end lists more than its buffer holds", 12}}) {
        auto listed = std::make_shared<std::vector<platform::PcNetworkInterface>>();
        for (std::uint32_t i = 0; i < count; ++i)
            listed->push_back({0x0A000001 + (i << 8), 0x0A0000FF + (i << 8), 0xFFFFFF00});
        TwinCase c{name, 0x516D10, twin(0x000), {7}, {TwinBytes::words(twin(0x000), {5})}, {}, 0, 0xFF, 0, {}};
        c.interfaces = std::move(listed);
        out.push_back(std::move(c));
    }
    return out;
}

// The library target's laid case of a counted handle's release (0x525F80)
// dropping the last reference: the object's destructor is called through
// its class table, here one whose first slot names no routine, which both
// twins refuse alike; a release that skips the call answers instead.
inline std::vector<TwinCase> netlib_laid_cases() {
    using test_support::twin;
    std::vector<TwinCase> out = {
        {"handle release of the last reference calls the object's destructor", 0x525F80, twin(0x100), {},
         {TwinBytes::words(twin(0x100), {2, twin(0x200)}), TwinBytes::words(twin(0x200), {twin(0x300), 1}),
          TwinBytes::words(twin(0x300), {0, 0})},
         {}, 0, 0, 0, {}}};
    // A lookup in a map whose chain of the key's bucket meets itself (a
    // node that names itself next, its key another's), which both twins
    // refuse once the walk passes its bound.
    std::vector<TwinBytes> looped = {
        TwinBytes::words(twin(0x100), {2, 4, std::bit_cast<std::uint32_t>(0.75f), 3, twin(0x180), 0}),
        TwinBytes::words(twin(0x180), {0, twin(0x300), 0, 0}), TwinBytes::words(twin(0x308), {twin(0x300)})};
    for (const auto& [cell, block, text] :
         {std::tuple<std::uint32_t, std::uint32_t, const char*>{0x1A0, 0x200, "ab"}, {0x304, 0x400, "ba"}})
        for (const TwinBytes& b : test::netlib_core_cases::string(twin(cell), twin(block), text)) looped.push_back(b);
    out.push_back({"hash map lookup over a chain that meets itself", 0x5254E0, twin(0x100), {twin(0x1A0)}, looped, {},
                   0, 0, 0, {}});
    return out;
}

// Every case of the tables, in one order.
inline const std::vector<TwinCase>& all_twin_cases() {
    static const std::vector<TwinCase> all = [] {
        std::vector<TwinCase> v;
        for (auto&& table : {test::lan_session_cases::lan_session_twin_cases(), test::lobby_cases::lobby_twin_cases(),
                             test::lan_records_cases::with_native_rows(test::lan_records_cases::lan_records_twin_cases()),
                             test::lan_query_cases::query_twin_cases(), netlib_record_twin_cases(),
                             race_twin_cases(), test::lan_record_rows_cases::record_rows_cases(),
                             test::lan_transport_cases::transport_cases(),
                             test::lan_peer_records_cases::peer_records_cases(), test::netlib_core_cases::core_cases(),
                             test::lan_race_progress_cases::race_entry_cases(),
                             test::lan_race_entry_cases::cases(), lan_race_laid_cases(), session_laid_cases(),
                             netlib_laid_cases()})
            v.insert(v.end(), table.begin(), table.end());
        return v;
    }();
    return all;
}

// A routine laid by its shape: the object and each argument a zeroed
// record of the scratch block, and the current session word, for the input
// to fill in (a word of a record may become a pointer to another); a
// routine of the bulk set's also the race entry table, clock, start words,
// player slots and the network error code.
inline TwinCase shaped_case(const TwinShape& shape) {
    TwinCase c{"laid by its shape", shape.routine, shape.method ? test_support::twin(0) : 0, {}, {}, {}, 0,
               shape.mask, 0, {}};
    if (shape.method) c.placed.push_back(TwinBytes::raw(test_support::twin(0), std::vector<std::uint8_t>(0x200, 0)));
    for (std::uint32_t i = 0; i < shape.words && i < 10; ++i) {
        const std::uint32_t at = test_support::twin(0x200 * (i + 1));
        c.args.push_back(at);
        c.placed.push_back(TwinBytes::raw(at, std::vector<std::uint8_t>(0x200, 0)));
    }
    c.placed.push_back(TwinBytes::raw(0x7D68AC, {0, 0, 0, 0}));
    // The bulk set's race entry rows read the race entry table, the race
    // clock, the race start words (the started byte first) and the race
    // player slots besides, its session notices the network error code:
    // all laid empty for the input to fill in.
    if (shape.bulk) {
        c.placed.push_back(TwinBytes::raw(0x7DE418, std::vector<std::uint8_t>(888, 0)));
        c.placed.push_back(TwinBytes::raw(0x7F1938, {0, 0, 0, 0}));
        c.placed.push_back(TwinBytes::raw(0x850B04, {0, 0, 0, 0}));
        c.placed.push_back(TwinBytes::raw(0x850B1C, std::vector<std::uint8_t>(28, 0)));
        c.placed.push_back(TwinBytes::raw(0x830C34, {0, 0, 0, 0}));
    }
    c.bulk = shape.bulk;
    return c;
}

// A routine laid by its state (kTwinShapeStates): its shape's records,
// with the words that are readers, writers, players, an address or a value
// made so, over a session of two players as the current session. On a
// guest the own player is the second and a player word names the host;
// on the host the reverse. A reader on a guest holds 36 zero bytes past
// its type byte (the sequences equal to the session's, an acknowledgement
// of four ids of 0), on the host 64 counting bytes.
namespace twin_state {
inline constexpr std::uint32_t kHostPlayer = 0x0C00, kGuestPlayer = 0x1480, kSession = 0x1D00, kAddress = 0x1E00;
inline constexpr std::uint32_t kPlayerSize = 2160, kWriterTable = 0x627C48, kCourseKinds = 0x5E3104;
inline constexpr std::uint32_t kEntryTable = 0x7DE418, kEntrySize = 108, kRaceClock = 0x7F1938, kClockNow = 1000;
// A player's frames since its last send, and its extra record waiting.
inline constexpr std::uint32_t kFramesUnsent = 652, kExtraPayload = 2028, kExtraType = 2132, kExtraLength = 2136;

inline void put(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v, int n = 4) {
    for (int k = 0; k < n; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
}
inline TwinBytes player(std::uint32_t at, std::uint16_t id, std::uint8_t host_octet) {
    std::vector<std::uint8_t> b(kPlayerSize, 0);
    put(b, 0, id, 2);
    put(b, 8, 3);                                    // in the lobby
    put(b, 24, 2);                                   // two seats
    const std::uint32_t ip = 0x0000000Au | (std::uint32_t{host_octet} << 24);
    put(b, 580, ip);
    put(b, 584, 41455, 2);
    put(b, 588, ip);
    put(b, 664, kWriterTable);                       // its writer, empty
    put(b, 668, test_support::twin(at + 684));
    put(b, 676, 1304);
    TwinBytes t = TwinBytes::raw(test_support::twin(at), b);
    t.resolved = true;
    return t;
}
}  // namespace twin_state

inline TwinCase state_case(const TwinShape& shape, const TwinShapeState& state, bool host) {
    namespace ts = twin_state;
    using test_support::twin;
    TwinCase c = shaped_case(shape);
    c.name = host ? "laid by its state, on the host" : "laid by its state, on a guest";
    const std::uint32_t own = host ? ts::kHostPlayer : ts::kGuestPlayer;
    const std::uint32_t other = host ? ts::kGuestPlayer : ts::kHostPlayer;
    // A global record the state lays whole, in the place of the empty one
    // the shape laid.
    auto global = [&c](TwinBytes record) {
        for (TwinBytes& b : c.placed)
            if (b.at == record.at) {
                b = std::move(record);
                return;
            }
        c.placed.push_back(std::move(record));
    };
    // The host's entry and the guest's, each naming its player of the
    // session, heard and stamped at the race clock.
    auto entries = [&] {
        std::vector<std::uint8_t> table(888, 0);  // with the words after the entries
        ts::put(table, 0, 2);
        const std::uint32_t players[2][2] = {{ts::kHostPlayer, 4}, {ts::kGuestPlayer, 8}};
        for (std::size_t i = 0; i < 2; ++i) {
            const std::size_t e = 4 + ts::kEntrySize * i;
            ts::put(table, e, twin(players[i][0]));
            ts::put(table, e + 4, players[i][1]);
            ts::put(table, e + 8, 1);
            ts::put(table, e + 36, ts::kClockNow);
            ts::put(table, e + 44, ts::kClockNow);
            ts::put(table, e + 84, ts::kClockNow);
        }
        TwinBytes t = TwinBytes::raw(ts::kEntryTable, table);
        t.resolved = true;
        global(std::move(t));
        global(TwinBytes::words(ts::kRaceClock, {ts::kClockNow}));
    };
    auto lay = [&](TwinLay how, TwinBytes& record, std::uint32_t& word) {
        const std::uint32_t at = record.at - test_support::kTwinScratch;
        std::vector<std::uint8_t>& b = record.bytes;
        switch (how) {
        case TwinLay::Record: break;
        case TwinLay::Reader:
            ts::put(b, 0, twin(at + 0x40));
            ts::put(b, 4, host ? 0x41 : 37);
            ts::put(b, 8, 0x1C0);
            ts::put(b, 12, 1);
            if (host)
                for (std::size_t i = 0; i < 0x1C0; ++i) b[0x40 + i] = static_cast<std::uint8_t>(i);
            record.resolved = true;
            break;
        case TwinLay::Writer:
            ts::put(b, 0, ts::kWriterTable);
            ts::put(b, 4, twin(at + 0x20));
            ts::put(b, 12, 0x1E0);
            record.resolved = true;
            break;
        case TwinLay::Player: word = twin(other); break;
        case TwinLay::Address: word = twin(ts::kAddress); break;
        case TwinLay::Value: word = 1; break;
        case TwinLay::Setup: {
            // On a guest the highest level over one course of the levels'
            // mask, on the host the next over four courses.
            b[7] = host ? 3 : 4;
            ts::put(b, 16, host ? 0x0000000F : 0x00000002);
            std::vector<std::uint8_t> kinds(4 * 15, 0);
            for (std::uint32_t k = 0; k < 15; ++k) ts::put(kinds, 4 * k, 14 + k % 5);
            c.placed.push_back(TwinBytes::raw(ts::kCourseKinds, kinds));
            break;
        }
        case TwinLay::Entries:
            entries();
            word = ts::kEntryTable;
            break;
        case TwinLay::Clock: word = ts::kClockNow; break;
        case TwinLay::Waiting: word = twin(own); break;
        }
    };
    const std::size_t first = shape.method ? 1 : 0;
    for (std::size_t i = 0; i < c.args.size() && i < 4; ++i) lay(state.words[i], c.placed[first + i], c.args[i]);
    if (shape.method) {
        if (state.self == TwinLay::Player) c.self = twin(own);
        else lay(state.self, c.placed[0], c.self);
    }
    // A result or finish record goes to its sender's race entry: the table
    // holds one for each player, so that what the record writes is seen.
    if (state.routine == 0x4F5970 || state.routine == 0x4F59F0) entries();
    c.placed.push_back(ts::player(ts::kHostPlayer, 4, 3));
    c.placed.push_back(ts::player(ts::kGuestPlayer, 8, 2));
    if (state.self == TwinLay::Waiting) {
        std::vector<std::uint8_t>& p = c.placed[c.placed.size() - (host ? 2 : 1)].bytes;
        ts::put(p, ts::kFramesUnsent, 8);
        for (std::uint32_t i = 0; i < 3; ++i) p[ts::kExtraPayload + i] = static_cast<std::uint8_t>(0x31 + i);
        p[ts::kExtraType] = 9;
        ts::put(p, ts::kExtraLength, 3);
    }
    TwinBytes session = TwinBytes::raw(twin(ts::kSession), std::vector<std::uint8_t>(0x100, 0));
    ts::put(session.bytes, 20, 2);
    ts::put(session.bytes, 24, twin(ts::kHostPlayer));
    ts::put(session.bytes, 28, twin(ts::kGuestPlayer));
    ts::put(session.bytes, 88, twin(own));
    ts::put(session.bytes, 92, twin(ts::kHostPlayer));
    session.bytes[7] = host ? 1 : 0;
    ts::put(session.bytes, 144, 1000);
    session.resolved = true;
    c.placed.push_back(session);
    c.placed.push_back(TwinBytes::raw(twin(ts::kAddress), {10, 0, 0, 3, 0xEF, 0xA1, 0, 0, 10, 0, 0, 3}));
    for (TwinBytes& b : c.placed)
        if (b.at == 0x7D68AC) b = TwinBytes::words(0x7D68AC, {twin(ts::kSession)});
    return c;
}

// The cases whose routine is one of `reached`: the twin tables' own (under
// their mask and their shape's both), or
// for a routine they have none for, one laid by its shape; a routine with
// a state besides (kTwinShapeStates) also two laid by it, on a guest and
// on the host. A listed routine with none is a fault of the list.
template <std::size_t N>
std::vector<TwinCase> family_cases(const std::uint32_t (&reached)[N]) {
    std::vector<TwinCase> out;
    for (const std::uint32_t a : reached) {
        bool found = false;
        for (const TwinCase& c : all_twin_cases())
            if (a == c.routine) {
                out.push_back(c);
                // The target compares what the routine's callers read: a
                // table's case may check more of EAX for the state it lays
                // than its shape says a caller reads, or less.
                for (const TwinShape& shape : kTwinShapes)
                    if (shape.routine == a) out.back().mask &= shape.mask;
                found = true;
            }
        for (const TwinShape& shape : kTwinShapes) {
            if (shape.routine != a) continue;
            if (!found) out.push_back(shaped_case(shape));
            if (const TwinShapeState* state = twin_shape_state(a)) {
                out.push_back(state_case(shape, *state, false));
                out.push_back(state_case(shape, *state, true));
            }
            found = true;
        }
        if (!found) {
            std::fprintf(stderr, "twins: %06X is listed as reached but has no case and no shape\n", a);
            __builtin_trap();
        }
    }
    return out;
}

// The transport family's cases of several calls, the transport table's and
// the peer records table's, in one order for the target and its seeds, then
// the target's own (fuzz/twins/lan_transport/twins_lan_transport_states.h).
inline std::vector<TwinSteps> transport_family_steps() {
    std::vector<TwinSteps> transport = test::lan_transport_steps::transport_steps();
    const std::size_t before = test::lan_transport_steps::kTransportCasesBeforePeers;
    std::vector<TwinSteps> out(std::make_move_iterator(transport.begin()),
                               std::make_move_iterator(transport.begin() + static_cast<std::ptrdiff_t>(before)));
    for (TwinSteps& c : test::lan_peer_records_steps::peer_records_steps()) out.push_back(std::move(c));
    for (std::size_t i = before; i < transport.size(); ++i) out.push_back(std::move(transport[i]));
    for (TwinSteps& c : transport_reach_steps()) out.push_back(std::move(c));
    return out;
}

// A routine's shape, which the session family's cases of several calls lay
// their state by.
inline const TwinShape& shape_of(std::uint32_t routine) {
    for (const TwinShape& shape : kTwinShapes)
        if (shape.routine == routine) return shape;
    std::fprintf(stderr, "twins: %06X has no shape\n", routine);
    __builtin_trap();
}

// The class table a session of these cases calls through, at the scratch
// block's +0x1E10: the game's empty routine that removes its one word at
// +4 (the lobby state's report of a change) and +28 (the join's guest
// start), the empty row elsewhere.
inline void session_class(std::vector<TwinBytes>& placed) {
    using test_support::twin;
    constexpr std::uint32_t kTable = 0x1E10, kEmptyRow = 0x49A650, kEmptyOneWord = 0x491E50;
    placed.push_back(TwinBytes::words(twin(kTable), {0, kEmptyOneWord, kEmptyRow, kEmptyRow, kEmptyRow, kEmptyRow,
                                                     kEmptyRow, kEmptyOneWord, kEmptyRow}));
    placed.push_back(TwinBytes::words(twin(twin_state::kSession), {twin(kTable)}));
}

// The session update (0x490940) frame after frame over a running session
// of three players as a routine's state lays it (state_case): the host (id
// 4), a guest below the own (id 6, the record at +0x200) and the own guest
// (id 8), the listener at the scratch block's start with no event waiting.
// On a guest the link work walks its states: the ids the host lists
// (none, one above the own, one no player holds, one of a player not yet
// joined, all present), a player ahead still linking (either link state),
// the own turn, the wait for a player below that is or is not heard, the
// wait run out, the link answers
// and a state past them; then the mode's flags over each own state, a
// start taken from the packet slot, a start generation ahead with the own
// player in the race's line-up and not, the state packet moved, a pending
// message due and one not yet, the host gone over each own state, the
// listener closed, and last the host gone in the LAN session (its
// listener the LAN listener, whose event the lobby's frame posts). On the host
// every guest answers, then one has left.
inline TwinSteps session_update_steps(bool host) {
    namespace ts = twin_state;
    using test_support::TwinStep;
    using test_support::twin;
    const TwinShapeState state{0x490940, TwinLay::Record, {}};
    const TwinCase base = state_case(shape_of(0x490940), state, host);
    constexpr std::uint32_t kThird = 0x200, kFlags = 0x659944, kLinkClock = 0x830C04, kStatePacket = 0x63D930,
                            kPacketSlot = 0x63AA78, kRaceRecords = 0x7D68E0, kLanSession = 0x98A650,
                            kLanListener = 0x830BEC, kCurrent = 0x7D68AC;
    const std::uint32_t session = twin(ts::kSession), own = twin(host ? ts::kHostPlayer : ts::kGuestPlayer);
    const std::uint32_t host_player = twin(ts::kHostPlayer), third = twin(kThird), listener = twin(0);
    TwinSteps c{host ? "the session's frames on the host" : "the session's frames on a guest", base.placed, {}, {}};
    // The session running, with the third player.
    std::vector<std::uint8_t> running;
    for (TwinBytes& b : c.placed)
        if (b.at == session) {
            b.bytes[5] = 1;
            ts::put(b.bytes, 20, 3);
            ts::put(b.bytes, 32, third);
            running = b.bytes;
        }
    c.placed.push_back(ts::player(kThird, 6, 4));
    c.placed.push_back(TwinBytes::words(kFlags, {0}));
    c.placed.push_back(TwinBytes::words(kLinkClock, {0}));
    session_class(c.placed);
    auto frame = [&](const char* note, std::vector<TwinBytes> placed, std::uint32_t self = 0) {
        TwinStep s{{note, 0x490940, self != 0 ? self : listener, {}, std::move(placed), {}}};
        c.steps.push_back(std::move(s));
    };
    auto word = [](std::uint32_t at, std::uint32_t v) { return TwinBytes::words(at, {v}); };
    auto ids = [&](std::uint32_t listed, std::vector<std::uint16_t> list) {
        std::vector<std::uint8_t> b;
        for (const std::uint16_t id : list) b.insert(b.end(), {static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8)});
        return std::vector<TwinBytes>{word(session + 84, listed), TwinBytes::raw(session + 64, b)};
    };
    auto with = [](std::vector<TwinBytes> a, std::initializer_list<TwinBytes> b) {
        a.insert(a.end(), b);
        return a;
    };
    if (!host) {
        frame("link state 2, no ids listed", with(ids(0xFFFFFFFF, {}), {word(own + 12, 2)}));
        frame("link state 2, an id above the own and one no player holds", ids(2, {9, 5}));
        frame("link state 2, an id of a player not yet joined", with(ids(1, {6}), {word(third + 8, 0)}));
        frame("link state 2, a player ahead still linking", with(ids(0, {}), {word(third + 8, 3), word(host_player + 12, 1)}));
        frame("link state 2, a player ahead waiting its turn", {word(host_player + 12, 2)});
        frame("link state 2, every id listed present: the own turn",
              with(ids(12, {4, 6, 8, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}), {word(host_player + 12, 0)}));
        frame("link state 1, a player below unheard", {word(kLinkClock, 6), word(session + 168, 720)});
        frame("link state 1, the wait for it run out", {word(session + 168, 1)});
        frame("link state 1, every player below heard", {TwinBytes::raw(third + 16, {1}), word(own + 12, 1)});
        frame("link state 0, the links answered",
              {word(kLinkClock, 6), word(third + 12, 1), word(host_player + 12, 1), TwinBytes::raw(host_player + 16, {0})});
        frame("a link state past 2", {word(own + 12, 5), word(third + 12, 0), word(host_player + 12, 0)});
    }
    frame("the mode's first flag, the own player in the lobby", {word(own + 12, 0), word(kFlags, 1), word(own + 8, 3)});
    frame("the mode's first flag, the own player gone", {word(own + 8, 7)});
    frame("the mode's first flag, the own player not joined", {word(own + 8, 0)});
    // A start packet of 13 bytes whose limit the session's word allows,
    // read with the mode's first flag: taken as it stands.
    std::vector<std::uint8_t> start(16, 0);
    start[0] = 24;
    ts::put(start, 5, 3);
    ts::put(start, 9, 0);
    frame("the mode's second flag, a start in the packet slot",
          {word(own + 8, 3), word(kFlags, 3), TwinBytes::raw(twin(0x1E40), start),
           TwinBytes::words(kPacketSlot, {twin(0x1E40), 13, 0, 0})});
    frame("the mode's second flag, a start generation ahead, the own player in the line-up",
          {word(kFlags, 2), word(kPacketSlot + 4, 0), word(0x7D68A4, 2), word(0x7D68A8, 1), word(session + 96, 1),
           TwinBytes::raw(kRaceRecords, {static_cast<std::uint8_t>(host ? 4 : 8), 0})});
    frame("the mode's second flag, a start generation ahead, the own player not in the line-up",
          {word(0x7D68A4, 2), word(session + 96, 0)});
    frame("the mode's second flag, no start generation ahead", {word(0x7D68A4, 1)});
    frame("the state packet moved since the last frame", {word(kFlags, 0), word(kStatePacket + 8, 0x40)});
    frame("a pending message due, another not yet",
          {word(host_player + ts::kExtraLength, 3), word(host_player + ts::kFramesUnsent, 7),
           word(third + ts::kExtraLength, 3), word(third + ts::kFramesUnsent, 2)});
    // The count of unsent frames is signed: past the sign bit it is not due.
    frame("a pending message whose unsent frames are past the sign bit",
          {word(host_player + ts::kExtraLength, 3), word(host_player + ts::kFramesUnsent, 0x80000000),
           word(third + ts::kExtraLength, 0)});
    if (!host) {
        // The lost host's event on the listener: each next frame starts clear.
        const TwinBytes clear = word(listener + 4, 0);
        frame("the host gone, the own player in the lobby", {word(host_player + 8, 7)});
        frame("the host gone, the own player gone", {clear, word(own + 8, 7)});
        frame("the host gone, the own player not joined", {clear, word(own + 8, 0)});
        frame("the listener closed", {clear, TwinBytes::raw(listener + 20, {1})});
        std::vector<std::uint8_t> listening(24, 0);
        // The running session's copy names its players as the scratch
        // session does: its words are resolved against the scratch block.
        TwinBytes lan = TwinBytes::raw(kLanSession, running);
        lan.resolved = true;
        frame("the host gone in the LAN session, through the LAN listener",
              {word(own + 8, 3), TwinBytes::raw(kLanListener, listening), lan, word(kLanSession, twin(0x1E10)),
               word(kCurrent, kLanSession)},
              kLanListener);
    } else {
        frame("a guest gone", {word(third + 8, 7)});
    }
    return c;
}

// The LAN session's frame on a guest whose host has gone, from the guest
// frames' state alone: those frames end at the first call both twins
// refuse, and this one does not wait on them. Then the host's leave heard
// in the frame.
inline TwinSteps lan_session_host_gone_steps() {
    TwinSteps all = session_update_steps(false);
    TwinSteps c{"the host gone in the LAN session", all.placed, all.peers, {}};
    test_support::TwinStep gone = all.steps.back();
    const std::uint32_t host_state = test_support::twin(twin_state::kHostPlayer) + 8;
    test_support::TwinStep leave = gone;
    gone.call.placed.insert(gone.call.placed.begin(), TwinBytes::words(host_state, {7}));
    c.steps.push_back(std::move(gone));
    // The host's leave (reason 2) heard in the frame itself: the event it
    // posts on the LAN listener is the frame's answer.
    leave.call.name = "the host's leave heard in the LAN session's frame";
    leave.call.placed.push_back(TwinBytes::words(host_state, {3}));
    leave.delivered = {{0x00, 0x04, 17, 2}};
    c.steps.push_back(std::move(leave));
    return c;
}

// A linking guest's frames whose wait for an unheard player below it runs
// out, from the guest frames' state: in a session that names no host
// record, where no goodbye goes to anyone and the frame goes on, then with
// the host named again, where the goodbye goes to the host.
inline TwinSteps link_wait_without_a_host_steps() {
    namespace ts = twin_state;
    using test_support::twin;
    TwinSteps all = session_update_steps(false);
    TwinSteps c{"a linking guest's wait run out without a host record", all.placed, all.peers, {}};
    const std::uint32_t session = twin(ts::kSession), own = twin(ts::kGuestPlayer), third = twin(0x200);
    auto word = [](std::uint32_t at, std::uint32_t v) { return TwinBytes::words(at, {v}); };
    const std::vector<TwinBytes> linking = {word(own + 12, 1), TwinBytes::raw(third + 16, {0}), word(session + 168, 1)};
    std::vector<TwinBytes> unnamed = linking;
    unnamed.push_back(word(session + 92, 0));
    c.steps.push_back({{"the wait run out, no host record", 0x490940, twin(0), {}, unnamed, {}}});
    std::vector<TwinBytes> named = linking;
    named.push_back(word(session + 92, twin(ts::kHostPlayer)));
    c.steps.push_back({{"the wait run out, the host named", 0x490940, twin(0), {}, named, {}}});
    return c;
}

// A linking guest's frames from the guest frames' state, each laying its
// own link work: an id the host lists that no player holds, with more
// listed after it; a player below the own already heard; then the own
// state block written through the comparing write into a buffer of its
// own, again as the last frame left it, and again over a buffer whose
// first byte the write changes at the same length; link state 0 telling
// its linking players; and the mode's second flag over each state of the
// start test.
inline TwinSteps guest_link_steps() {
    namespace ts = twin_state;
    using test_support::twin;
    constexpr std::uint32_t kStatePacket = 0x63D930, kLinkClock = 0x830C04, kComparingWrite = 0x491940;
    TwinSteps all = session_update_steps(false);
    TwinSteps c{"a linking guest's frames over each state of its link work, its state block and its start test", all.placed,
                all.peers, {}};
    const std::uint32_t session = twin(ts::kSession), own = twin(ts::kGuestPlayer), third = twin(0x200);
    const std::uint32_t table = twin(0x1F00), buffer = twin(0x1F40);
    auto word = [](std::uint32_t at, std::uint32_t v) { return TwinBytes::words(at, {v}); };
    auto frame = [&](const char* note, std::vector<TwinBytes> placed) {
        c.steps.push_back({{note, 0x490940, twin(0), {}, std::move(placed), {}}});
    };
    frame("link state 2, an id no player holds listed before two more",
          {word(own + 12, 2), word(session + 84, 3), TwinBytes::raw(session + 64, {5, 0, 9, 0, 6, 0})});
    frame("link state 1, the player below the own heard",
          {word(own + 12, 1), word(kLinkClock, 6), TwinBytes::raw(third + 16, {1})});
    frame("the own state block written through the comparing write",
          {word(own + 12, 0), TwinBytes::words(table, {kComparingWrite}),
           TwinBytes::raw(buffer, std::vector<std::uint8_t>(0x80, 0x5C)),
           TwinBytes::words(kStatePacket, {table, buffer, 0, 0x80, 0})});
    frame("the own state block as the last frame wrote it", {});
    frame("the own state block at the same length over a changed byte", {TwinBytes::raw(buffer, {0})});
    // Link state 0 with its clock due: a player linking and heard, another
    // linking and not, each told which.
    const std::uint32_t host = twin(ts::kHostPlayer);
    frame("link state 0, a linking player heard and one not",
          {word(own + 12, 0), word(kLinkClock, 6), word(third + 12, 1), TwinBytes::raw(third + 16, {1}),
           word(host + 12, 1), TwinBytes::raw(host + 16, {0})});
    // The mode's second flag over each state of the start test, each frame
    // laying the packet slot, the generations and the line-up whole: none
    // ahead; one ahead without the own player in the line-up; a start in
    // the slot; one ahead with the own player (id 8) in it, whose start
    // goes on.
    constexpr std::uint32_t kFlags = 0x659944, kPacketSlot = 0x63AA78, kRaceRecords = 0x7D68E0, kGeneration = 0x7D68A4;
    const std::vector<std::uint8_t> no_line_up(20 * 6, 0);
    auto start_state = [&](std::uint32_t ahead, std::uint32_t slot, std::uint32_t length, std::uint8_t listed) {
        std::vector<std::uint8_t> line_up = no_line_up;
        line_up[0] = listed;
        return std::vector<TwinBytes>{word(own + 12, 5), word(kFlags, 2), TwinBytes::words(kPacketSlot, {slot, length, 0, 0}),
                                      TwinBytes::words(kGeneration, {ahead, 1}), word(session + 96, listed != 0 ? 1 : 0),
                                      TwinBytes::raw(kRaceRecords, line_up)};
    };
    frame("the mode's second flag, no start generation ahead", start_state(1, 0, 0, 0));
    frame("the mode's second flag, a start generation ahead, the own player not in the line-up", start_state(2, 0, 0, 4));
    std::vector<std::uint8_t> start(16, 0);
    start[0] = 24;
    ts::put(start, 5, 3);
    // Taken as it stands with the mode's first flag besides, the own
    // player in the lobby.
    std::vector<TwinBytes> slotted = start_state(1, twin(0x1E40), 13, 0);
    slotted.push_back(TwinBytes::raw(twin(0x1E40), start));
    slotted.push_back(word(kFlags, 3));
    slotted.push_back(word(own + 8, 3));
    frame("the mode's second flag, a start in the packet slot", slotted);
    frame("the mode's second flag, a start generation ahead, the own player in the line-up", start_state(2, 0, 0, 8));
    return c;
}

// The LAN game session started as its host, as the host's publisher starts
// it: the native row leaves it to the translation, which asks the library
// for the own address.
inline TwinSteps game_session_start_steps() {
    constexpr std::uint32_t kCurrent = 0x7D68AC, kLanSession = 0x98A650;
    TwinSteps c{"the LAN game session started as its host", {TwinBytes::words(kCurrent, {kLanSession})}, {}, {}};
    c.steps.push_back({{"the game session's start", 0x454C60, kLanSession, {1}, {}, {}}});
    return c;
}

// The lobby's session started again (0x454C60, as the lobby's open starts
// it) after a race whose state packet the network update wrote: the start
// empties the eight host writers before it and leaves the state packet's
// writer, which follows them, as the update left it.
inline TwinSteps session_restart_over_the_state_packet_steps() {
    constexpr std::uint32_t kLobbySession = 0x988DC8, kStatePacket = 0x63D930;
    TwinSteps c{"the lobby's session started again after a state packet",
                {TwinBytes::words(kStatePacket, {0, 0, 44, 0, 3, 0x0001002C})}, {}, {}};
    c.steps.push_back({{"the session's start", 0x454C60, kLobbySession, {1}, {}, {}}});
    return c;
}

// The host open (0x431B10) told a flag of 0, which its caller never
// passes: the defaults the flag's test stores are replaced by the
// settings read after it, so the open is the same as with 1.
inline TwinSteps host_open_steps() {
    constexpr std::uint32_t kLimits = 0x65A7B1, kSettings = 0x77FF90;
    TwinSteps c{"the host open told a flag of 0", {TwinBytes::raw(kLimits, {4, 2}), TwinBytes::words(kSettings, {9, 9})},
                {}, {}};
    c.steps.push_back({{"the open", 0x431B10, 0, {0}, {}, {}}});
    return c;
}

// The session poll (0x454B00) signed out and told to keep its state, a
// flag no caller passes but that an argument's byte makes: the sign-in
// lists the names and stops before the stored name's copy.
inline TwinSteps session_poll_kept_steps() {
    using test_support::twin;
    constexpr std::uint32_t kEventClear = 0x48F900;
    const std::uint32_t listener = twin(0x300), table = twin(0x340);
    TwinSteps c{"the session poll told to keep its state",
                {TwinBytes::raw(0x7D68BC, {0}), TwinBytes::raw(0x830C10, std::vector<std::uint8_t>(32, 0xCC)),
                 TwinBytes::words(table, {0, kEventClear}), TwinBytes::words(listener, {table, 3, 0, 0, 0}),
                 TwinBytes::words(0x98A650 + 12, {listener})},
                {}, {}};
    c.steps.push_back({{"the poll", 0x454B00, 0, {2, 1}, {}, {}}});
    return c;
}

// The name map (0x48FD90, its source in ECX, its destination and limit
// on the stack) over the image's kind of map, which drops the dot and
// keeps only the first space: a name with control bytes below the map,
// dots and several spaces, mapped whole and cut at its limit.
inline TwinSteps name_map_steps() {
    using test_support::twin;
    constexpr std::uint32_t kMapWord = 0x659928;
    const std::uint32_t name = twin(0x200), to = twin(0x300), map = twin(0xA00);
    std::vector<std::uint8_t> identity(224);
    for (std::uint32_t b = 0; b < identity.size(); ++b) identity[b] = static_cast<std::uint8_t>(b + 32);
    TwinSteps c{"the name map over control bytes, dots and spaces",
                {TwinBytes::words(kMapWord, {map}), TwinBytes::raw(map, identity),
                 TwinBytes::text(name, std::string("c\x07" "a.t x\x1F y.z  w")),
                 TwinBytes::raw(to, std::vector<std::uint8_t>(24, 0xCC))},
                {}, {}};
    c.steps.push_back({{"the name mapped whole", 0x48FD90, name, {to, 17}, {}, {}}});
    c.steps.push_back({{"the name cut at its limit", 0x48FD90, name, {to, 4}, {}, {}}});
    // The bulk set holds its translation.
    for (test_support::TwinStep& step : c.steps) step.call.bulk = true;
    return c;
}

// The criteria record (0x48F950) of a course set past the four the option
// menu offers, a word an option's byte makes: the set's two words are left
// as they were, the other choices taken.
inline TwinSteps criteria_past_the_sets_steps() {
    namespace r = test::lan_records_cases;
    TwinBytes indices = TwinBytes::raw(r::kIndices, std::vector<std::uint8_t>(40, 0));
    const std::uint32_t words[10] = {2, 3, 5, 4, 5, 1, 2, 3, 1, 2};
    for (std::size_t i = 0; i < 40; ++i) indices.bytes[i] = static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4)));
    TwinSteps c{"the criteria record of a set past the menu's four",
                {r::W(r::kCriteria, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}), indices}, {}, {}};
    c.steps.push_back({{"the criteria", 0x48F950, r::kNetObject, {}, {}, {}}});
    return c;
}

// A join's wait over a session whose own record is gone, then run out on
// the host list over a host count past the table's 25, a word no search
// leaves but one byte makes: the scan from the selected host stops at the
// table's end, no host past it tried.
inline TwinSteps join_wait_steps();
inline TwinSteps join_past_the_table_steps() {
    using test_support::TwinStep;
    using test_support::twin;
    constexpr std::uint32_t kEvent = 0x830BF0, kHostCount = 0x659930, kHosts = 0x7DBDB8, kHostEntry = 144,
                            kHostList = 7, kRequest = 0x68C81C;
    const TwinSteps wait = join_wait_steps();
    TwinSteps c{"a join's wait run out over a host count past the table", wait.placed, {}, {}};
    // First a frame of the wait in a session whose own record is gone.
    c.steps.push_back({{"a frame of the wait with no own record", 0x491CD0, twin(0), {},
                        {TwinBytes::words(twin(0) + 20, {6, 0}), TwinBytes::words(twin(twin_state::kSession) + 88, {0})},
                        {}}});
    TwinStep s{{"the wait out on the host list, the last hosts without an address", 0x491CD0, twin(0), {},
                {TwinBytes::words(twin(0) + 20, {6, 600}), TwinBytes::words(twin(twin_state::kGuestPlayer) + 8, {0}),
                 TwinBytes::words(kEvent, {0}), TwinBytes::words(kRequest, {0}),
                 TwinBytes::words(kHostCount, {30, 22}),
                 TwinBytes::raw(kHosts + kHostEntry * 23, std::vector<std::uint8_t>(2 * kHostEntry, 0))},
                {}}};
    s.call.top_screen = kHostList;
    c.steps.push_back(std::move(s));
    return c;
}

// A record request's reset (0x435FF0) whose owned object's class names
// no destructor: both refuse at the call.
inline TwinSteps record_reset_steps() {
    using test_support::twin;
    const std::uint32_t request = twin(0), object = twin(0x400), table = twin(0x480);
    std::vector<std::uint8_t> bytes(920, 0);
    twin_state::put(bytes, 48, object);
    TwinBytes laid = TwinBytes::raw(request, bytes);
    laid.resolved = true;
    TwinSteps c{"a record request reset over an owned object with no destructor",
                {laid, TwinBytes::words(object, {table}), TwinBytes::words(table, {0})}, {}, {}};
    c.steps.push_back({{"the reset", 0x435FF0, request, {}, {}, {}}});
    c.steps.back().native_refuses = c.steps.back().translated_refuses = true;
    return c;
}

// The join's frame (0x491CD0) while it waits for the host, over a guest's
// session as a routine's state lays it: a frame of the wait, a failure
// posted, the own player joined, and the 601st frame with another screen
// on top, with the host list on top and a request pending, and with the
// host list on top and none: the next usable host after the selected one,
// the first after none selected, none past the last, none usable. The
// listed hosts are four of the table's, some with no address. Then the
// join's start, with a record free for the host and with none.
inline TwinSteps join_wait_steps() {
    namespace ts = twin_state;
    using test_support::TwinStep;
    using test_support::twin;
    constexpr std::uint32_t kEvent = 0x830BF0, kHostCount = 0x659930, kSelected = 0x659934, kHosts = 0x7DBDB8,
                            kHostEntry = 144, kHostList = 7, kRequest = 0x68C81C;
    const TwinShapeState state{0x491CD0, TwinLay::Record, {}};
    const TwinCase base = state_case(shape_of(0x491CD0), state, false);
    const std::uint32_t join = twin(0), own = twin(ts::kGuestPlayer);
    TwinSteps c{"a join waiting for its host", base.placed, {}, {}};
    std::vector<std::uint8_t> hosts(kHostEntry * 4, 0x5C);
    for (std::uint32_t i = 0; i < 4; ++i) ts::put(hosts, kHostEntry * i + 36, i == 0 || i == 2 ? 0x0300000A + i : 0);
    c.placed.push_back(TwinBytes::raw(kHosts, hosts));
    c.placed.push_back(TwinBytes::words(kHostCount, {4, 0}));
    c.placed.push_back(TwinBytes::words(kEvent, {0}));
    c.placed.push_back(TwinBytes::words(kRequest, {0}));
    c.placed.push_back(TwinBytes::words(0x7D6898, {41455, 0x0400000A}));
    session_class(c.placed);
    auto word = [](std::uint32_t at, std::uint32_t v) { return TwinBytes::words(at, {v}); };
    auto frame = [&](const char* note, std::vector<TwinBytes> placed, std::uint32_t top = 0) {
        TwinStep s{{note, 0x491CD0, join, {}, std::move(placed), {}}};
        s.call.top_screen = top;
        c.steps.push_back(std::move(s));
    };
    const TwinBytes waiting = TwinBytes::words(join + 20, {6, 0});
    // Each end of the wait posts its event: the next frame starts clear.
    const TwinBytes waited = TwinBytes::words(join + 20, {6, 600}), clear = TwinBytes::words(kEvent, {0});
    frame("a frame of the wait", {waiting, word(own + 8, 0)});
    frame("a failure posted", {word(kEvent, 2)});
    frame("the own player joined", {waiting, word(kEvent, 0), word(own + 8, 3)});
    frame("the wait out, another screen on top", {waited, word(own + 8, 0)});
    frame("the wait out on the host list, a request pending", {waited, clear, word(kRequest, 1)}, kHostList);
    frame("the wait out on the host list: the next usable host", {waited, clear, word(kRequest, 0), word(kSelected, 0)},
          kHostList);
    frame("the wait out on the host list: the first after none selected", {waited, clear, word(kSelected, 0xFFFFFFFF)},
          kHostList);
    frame("the wait out on the host list: none past the last", {waited, clear, word(kSelected, 3)}, kHostList);
    frame("the wait out on the host list: none usable after the selected", {waited, clear, word(kSelected, 2)}, kHostList);
    // The join's start, a record taken for the host; then over a session
    // whose ten are all listed.
    const std::uint32_t session = twin(ts::kSession), a = twin(ts::kHostPlayer), b = twin(ts::kGuestPlayer);
    frame("the join's start: a record for the host", {word(join + 20, 5), clear});
    frame("the join's start over a full session",
          {word(join + 20, 5), clear, TwinBytes::words(session + 20, {10, a, b, a, b, a, b, a, b, a, b})});
    return c;
}

// The race setup's level against its open courses (0x491280), the
// record at the scratch block's start: courses 1 and 4 always open, course
// 0 by its bit of the mask; the kinds of the fifteen laid with each level.
inline TwinSteps setup_level_steps() {
    using test_support::TwinStep;
    using test_support::twin;
    constexpr std::uint32_t kCourseKinds = 0x5E3104;
    TwinSteps c{"the setup's level over the kinds of its open courses",
                {TwinBytes::raw(twin(0), std::vector<std::uint8_t>(0x40, 0))},
                {},
                {}};
    auto level = [&](const char* note, std::uint8_t v, std::uint32_t mask, std::uint32_t k0, std::uint32_t k1,
                     std::uint32_t k4) {
        std::vector<std::uint8_t> record(20, 0);
        record[7] = v;
        twin_state::put(record, 16, mask);
        std::vector<std::uint8_t> kinds(4 * 15, 0);
        for (std::uint32_t k = 0; k < 15; ++k) twin_state::put(kinds, 4 * k, k == 0 ? k0 : k == 1 ? k1 : k == 4 ? k4 : 14);
        TwinStep s{{note, 0x491280, twin(0), {}, {TwinBytes::raw(twin(0), record), TwinBytes::raw(kCourseKinds, kinds)}, {}}};
        c.steps.push_back(std::move(s));
    };
    level("level 3 over courses of kind 14 alone", 3, 0, 18, 14, 14);
    level("level 3 over kinds 16 and 17, and 17 again", 3, 1u << 4, 17, 16, 17);
    level("level 2 over a kind 15 course", 2, 0, 18, 15, 14);
    level("level 2 over kind 14 and none of 15 or 16", 2, 0, 18, 14, 18);
    level("level 1 over no kind 14 course", 1, 0, 14, 18, 18);
    level("level 4 with no course of the upper bits", 4, 0, 14, 17, 18);
    // The table's words are the car classes as well: an open course whose
    // word is a kind no group holds counts for none.
    level("level 3 over open courses of kinds outside the groups", 3, 0, 18, 13, 19);
    return c;
}

// The error notice (0x48FC70) of each error code the network leaves, with
// and without the flag, the resume byte set before code 6.
inline TwinSteps error_notice_steps() {
    using test_support::TwinStep;
    constexpr std::uint32_t kErrorCode = 0x830C34;
    TwinSteps c{"the error notice of each code", {TwinBytes::words(kErrorCode, {0})}, {}, {}};
    auto notice = [&](const char* note, std::uint32_t code, std::uint32_t flag) {
        TwinStep s{{note, 0x48FC70, 0, {flag}, {TwinBytes::words(kErrorCode, {code})}, {}}};
        s.call.bulk = true;
        c.steps.push_back(std::move(s));
    };
    notice("code 1", 1, 0);
    notice("code 2 with the flag", 2, 1);
    notice("code 2 without it", 2, 0);
    notice("code 3", 3, 0);
    notice("code 4", 4, 1);
    notice("code 5", 5, 0);
    notice("code 7", 7, 0);
    notice("code 6", 6, 0);
    // Code 6 clears the resume byte, which the game sets: laid set, with its
    // neighbours, so that a store to another byte or of another value shows.
    c.steps.back().call.placed.push_back(TwinBytes::raw(0x659950, {1, 1, 1, 1}));
    return c;
}

// The session family's cases of several calls: the lobby's host search
// (0x430B40) on the frames its listen lasts, each taking the datagram the
// socket holds. A host's reply (type 27) is the entry the search lists:
// the first of a search, another host's on the frame the request goes
// out, a host already listed, a reply a byte short, a datagram of another
// type, replies from new hosts until the table's 25 are listed, one more
// to the full table, and the frames on which the search ends. The host
// count is not laid: the search alone writes it, from zero up to the
// table's 25, and a count past the table is no caller's (the game's walk
// of the listed hosts would read past the table). Then the session's
// frames on a guest and on the host, a join waiting for its host, the
// setup's level and the error notice (above), a search aimed at one
// host's address and the LAN session's frame of a lost host (above).
inline std::vector<TwinSteps> session_family_steps() {
    using test_support::TwinStep;
    constexpr std::uint32_t kSockets = 0x65B51C, kHosts = 0x7DBDB8, kHostEntry = 144, kMaxHosts = 25;
    const std::uint32_t listener = test_support::twin(0);
    // A reply: its head, the type, three words of the host's, its free and
    // used seats, the profile name and room text (17 bytes each, the name
    // of the full length without its end byte), the flag and the race
    // settings, each field's bytes apart from the others'.
    auto reply = [](std::uint8_t host, std::uint8_t free, std::uint8_t used, std::uint8_t flag) {
        std::vector<std::uint8_t> b(63, 0);
        b[1] = 61;
        b[2] = 27;
        for (std::size_t i = 3; i < 13; ++i) b[i] = static_cast<std::uint8_t>(0x90 + i);
        b[13] = free;
        b[14] = used;
        for (std::size_t i = 0; i < 17; ++i) b[15 + i] = static_cast<std::uint8_t>('A' + host + i);
        for (std::size_t i = 0; i < 16; ++i) b[32 + i] = static_cast<std::uint8_t>('a' + host + i);
        b[49] = flag;
        for (std::size_t i = 0; i < 13; ++i) b[50 + i] = static_cast<std::uint8_t>(host * 16 + i + 1);
        return b;
    };
    // The senders, one a host: 10.0.0.3 and up.
    static const std::vector<std::string> senders = [] {
        std::vector<std::string> v;
        for (int i = 3; i < 3 + 40; ++i) v.push_back("10.0.0." + std::to_string(i));
        return v;
    }();
    auto frame = [&](const char* note, std::vector<TwinBytes> placed, std::vector<std::uint8_t> datagram,
                     std::size_t sender) {
        TwinStep s{{note, 0x430B40, listener, {}, std::move(placed), {}}};
        if (!datagram.empty()) s.delivered = {std::move(datagram)};
        s.from = senders[sender].c_str();
        return s;
    };
    // The listener: 31 frames left, no host heard yet this search (so the
    // first reply starts the count afresh), no target.
    std::vector<std::uint8_t> record(0x40, 0);
    record[20] = 31;
    record[32] = 0xEF;
    record[33] = 0xA1;
    TwinSteps c{"a host search taking replies",
                {TwinBytes::words(kSockets, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}), TwinBytes::raw(listener, record),
                 TwinBytes::raw(kHosts, std::vector<std::uint8_t>(kHostEntry * kMaxHosts, 0x5C))},
                {},
                {}};
    c.steps.push_back(frame("the first reply of the search", {}, reply(1, 3, 1, 1), 0));
    // The countdown at 30: the request goes out before the reply is read.
    c.steps.push_back(frame("a second host's reply, the request broadcast", {}, reply(2, 1, 5, 0), 1));
    c.steps.push_back(frame("the first host's reply again", {}, reply(3, 2, 2, 1), 0));
    std::vector<std::uint8_t> short_reply = reply(4, 2, 2, 1);
    short_reply.pop_back();
    c.steps.push_back(frame("a reply a byte short", {}, short_reply, 2));
    c.steps.push_back(frame("a search, not a reply", {}, {0x00, 0x01, 26}, 2));
    for (std::uint8_t k = 2; k < kMaxHosts; ++k)
        c.steps.push_back(frame("a new host's reply", {}, reply(static_cast<std::uint8_t>(k + 3), k % 5, 4 - k % 5, k & 1),
                                k + 1));
    c.steps.push_back(frame("a reply to the full table", {}, reply(5, 4, 0, 0), kMaxHosts + 2));
    // The last frame: the hosts heard stay listed.
    c.steps.push_back(frame("the search's last frame", {TwinBytes::raw(listener + 20, {1, 0, 0, 0})},
                            reply(8, 2, 0, 0), kMaxHosts + 3));
    // A search that heard nothing: its last frame clears the count.
    c.steps.push_back(frame("the last frame of a search that heard nothing",
                            {TwinBytes::raw(listener + 20, {1, 0, 0, 0, 0})}, {}, 0));
    // A search aimed at one host's address, as the lobby's address entry
    // lays it (0x4306D0): the request goes to that host alone, from the
    // main socket, each time the countdown meets a multiple of 15.
    std::vector<std::uint8_t> aimed = record;
    aimed[20] = 30;
    aimed[28] = 10;
    aimed[31] = 9;
    TwinSteps a{"a host search aimed at one address",
                {TwinBytes::words(kSockets, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}), TwinBytes::raw(listener, aimed),
                 TwinBytes::raw(kHosts, std::vector<std::uint8_t>(kHostEntry * kMaxHosts, 0x5C))},
                {},
                {}};
    a.steps.push_back(frame("the request to the aimed host, its reply", {}, reply(1, 3, 1, 1), 6));
    a.steps.push_back(frame("a frame between the requests", {}, {}, 0));
    a.steps.push_back(frame("the request again at 15, another host's reply", {TwinBytes::raw(listener + 20, {15})},
                            reply(2, 1, 5, 0), 7));
    return {c, session_update_steps(false), session_update_steps(true), join_wait_steps(), setup_level_steps(),
            error_notice_steps(), a, lan_session_host_gone_steps(), link_wait_without_a_host_steps(),
            guest_link_steps(), game_session_start_steps(), record_reset_steps(),
            host_open_steps(), session_poll_kept_steps(), name_map_steps(),
            criteria_past_the_sets_steps(), join_past_the_table_steps(),
            session_restart_over_the_state_packet_steps()};
}

// The network library family's cases of several calls. The service
// registry and the logger made on first use: each made afresh, the logger
// enrolled with a registry the first use made, with one laid with room
// and with one laid closed; a message logged through a logger made on the way,
// its channel text long and short, a suffix filling the path, four
// arguments; then the memory hooks cleared, with every first use and a
// string refused its block, and an empty array grown by nothing.
inline std::vector<TwinSteps> netlib_family_steps() {
    using test_support::TwinStep;
    using test_support::twin;
    constexpr std::uint32_t kRegistryWord = 0x85DEB0, kLoggerWord = 0x85DEA8, kLoggerTable = 0x5EA73C,
                            kHooks = 0x85DE8C;
    auto call = [](TwinSteps& c, const char* note, std::uint32_t routine, std::uint32_t self,
                   std::vector<std::uint32_t> args, std::vector<TwinBytes> placed) {
        TwinStep s{{note, routine, self, std::move(args), std::move(placed), {}}};
        c.steps.push_back(std::move(s));
    };
    auto word = [](std::uint32_t at, std::uint32_t v) { return TwinBytes::words(at, {v}); };
    auto text = [](std::uint32_t at, const std::string& t) { return TwinBytes::text(at, t); };
    std::vector<TwinSteps> out;
    {
        const std::uint32_t registry = twin(0x100), entries = twin(0x140), logger = twin(0x600);
        const std::uint32_t site = twin(0x700), channel = twin(0x740), suffix = twin(0x800), format = twin(0x880);
        TwinSteps c{"the library's registry and logger made on first use",
                    {word(kRegistryWord, 0), word(kLoggerWord, 0), TwinBytes::words(logger, {kLoggerTable, 0}),
                     TwinBytes::words(site, {0x5EA000, 0x5EA100, 77, channel}),
                     text(format, "%d-%d-%d-%d")},
                    {},
                    {}};
        call(c, "the registry made", 0x438C60, 0, {}, {});
        call(c, "the registry as made", 0x438C60, 0, {}, {});
        call(c, "the logger made, enrolled with the registry made", 0x523F40, 0, {}, {});
        call(c, "the logger made, enrolled with a registry with room", 0x523F40, 0, {},
             {word(kLoggerWord, 0), TwinBytes::words(registry, {0x627FFC, entries, 4, 1, 0}),
              TwinBytes::words(entries, {0x438CF0, 0, 0, 0}), word(kRegistryWord, registry)});
        call(c, "the logger made, the registry closed", 0x523F40, 0, {},
             {word(kLoggerWord, 0), TwinBytes::raw(registry + 16, {1})});
        call(c, "a message logged, the logger made on the way", 0x523FB0, 0, {site, suffix, format, 1, 2, 3, 4},
             {word(kLoggerWord, 0), text(channel, "net/lan"), text(suffix, "/session")});
        call(c, "a message logged under a channel text past the path", 0x523FB0, 0, {site, suffix, format, 5, 6, 7, 8},
             {text(channel, std::string(160, 'c'))});
        call(c, "a message logged, the suffix filling the path", 0x523FB0, 0, {site, suffix, format},
             {text(channel, std::string(140, 'd')), text(suffix, std::string(20, 's'))});
        call(c, "a message logged, a logger without its root", 0x523FB0, 0, {site, suffix, format},
             {word(kLoggerWord, logger), word(logger + 4, 0), text(channel, "ab"), text(suffix, "")});
        call(c, "a message logged under a channel text shorter than the suffix's start", 0x523FB0, 0,
             {site, suffix, format}, {text(channel, "a"), text(suffix, "bcd")});
        // The memory hooks cleared: every block asked for after it is
        // refused and a free goes nowhere.
        call(c, "the registry refused its block", 0x438C60, 0, {},
             {word(kRegistryWord, 0), TwinBytes::words(kHooks, {0, 0, 0, 0, 0, 0})});
        call(c, "the logger refused its block", 0x523F40, 0, {}, {word(kLoggerWord, 0)});
        call(c, "a message logged, its logger refused", 0x523FB0, 0, {site, suffix, format}, {word(kLoggerWord, 0)});
        call(c, "a message logged, its root refused", 0x523FB0, 0, {site, suffix, format},
             {word(kLoggerWord, logger), word(logger + 4, 0)});
        call(c, "no block freed with no free hook", 0x523200, 0, {0}, {});
        call(c, "a string refused its block", 0x523D60, twin(0x900), {twin(0x940)},
             {word(twin(0x900), 0), text(twin(0x940), "abc")});
        call(c, "an empty array grown by nothing, its block refused", 0x567C10, twin(0x980), {0},
             {TwinBytes::words(twin(0x980), {0, 0, 0})});
        out.push_back(std::move(c));
    }
    {
        // A channel tree laid as the delivery walks it: the root, its
        // sub-channel a, a's sub-channel b, each map of four buckets with
        // its one entry in the bucket its key's hash names, no sinks. The
        // paths a/b, a, a followed by its slash, one that starts with the
        // slash, a component as long as the buffer and one past it before
        // its slash; then a root made and replaced, its first tree
        // destroyed; then maps of no buckets, with the allocation there and
        // refused, an empty array grown by nothing, a word pushed onto an
        // array with room, and a map of more buckets than 32 bits of bytes
        // hold.
        auto counted = [](std::uint32_t block, const std::string& t) {
            std::vector<TwinBytes> b = {TwinBytes::words(block, {1, static_cast<std::uint32_t>(t.size()), 64})};
            b.push_back(TwinBytes::text(block + 12, t));
            return b;
        };
        auto channel = [&](std::vector<TwinBytes>& placed, std::uint32_t at, const std::string& name,
                           std::uint32_t heads, std::uint32_t node, const std::string& key, std::uint32_t child) {
            for (TwinBytes& b : counted(at + 0x80, name)) placed.push_back(std::move(b));
            const std::uint32_t entries = node != 0 ? 1 : 0;
            placed.push_back(TwinBytes::words(at, {at + 0x8C, entries, 4, 0x3F400000, 3, heads, 0, 0, 0, 0}));
            placed.push_back(TwinBytes::words(heads, {0, 0, 0, 0}));
            if (node == 0) return;
            std::uint32_t hash = 0;
            for (const char ch : key) hash = hash * 31 + static_cast<std::uint32_t>(static_cast<std::int32_t>(ch));
            placed.push_back(TwinBytes::words(heads + 4 * (hash & 3), {node}));
            for (TwinBytes& b : counted(node + 0x40, key)) placed.push_back(std::move(b));
            placed.push_back(TwinBytes::words(node, {child, node + 0x4C, 0}));
        };
        const std::uint32_t root = twin(0x100), a = twin(0x400), b = twin(0x600), message = twin(0x880);
        const std::uint32_t logger = twin(0x900), map = twin(0xA00);
        std::vector<TwinBytes> placed;
        channel(placed, root, "root", twin(0x200), twin(0x300), "a", a);
        channel(placed, a, "a", twin(0x500), twin(0x540), "b", b);
        channel(placed, b, "b", twin(0x700), 0, "", 0);
        placed.push_back(text(message, "m"));
        placed.push_back(TwinBytes::words(logger, {kLoggerTable, 0}));
        placed.push_back(text(logger + 0x20, "first"));
        placed.push_back(text(logger + 0x30, "second"));
        TwinSteps c{"the log channels' tree, its root replaced, and maps at their sizes' edges", std::move(placed), {}, {}};
        auto deliver = [&](const char* note, const std::string& path) {
            call(c, note, 0x525670, root, {1, 2, 3, twin(0x800), message}, {text(twin(0x800), path)});
        };
        deliver("the path a/b", "a/b");
        deliver("the path a", "a");
        deliver("the path a and its slash", "a/");
        deliver("a path that starts with the slash", "/a");
        deliver("a component of the buffer's hundred characters", std::string(100, 'a'));
        deliver("a component past the buffer before its slash", std::string(120, 'a') + "/b");
        call(c, "a root made", 0x523E80, logger, {logger + 0x20}, {});
        call(c, "the root replaced", 0x523E80, logger, {logger + 0x30}, {});
        call(c, "a map of no buckets", 0x5255A0, map, {0, 0x3F400000}, {});
        call(c, "a map of no buckets, its allocation refused", 0x5255A0, map, {0, 0x3F400000},
             {TwinBytes::words(kHooks, {0, 0, 0, 0, 0, 0})});
        call(c, "an empty array grown by nothing, its block refused", 0x567C10, twin(0xA40), {0},
             {TwinBytes::words(twin(0xA40), {0, 0, 0})});
        call(c, "a word pushed onto an array with room", 0x534090, twin(0xA60), {0x1234},
             {TwinBytes::words(twin(0xA60), {twin(0xA80), 4, 1}), TwinBytes::words(twin(0xA80), {0x11, 0, 0, 0})});
        // An array of two counted strings destroyed, the first still held
        // elsewhere (two references), the second its last (freed).
        {
            std::vector<TwinBytes> strings = {TwinBytes::words(twin(0xAC0), {twin(0xAE0), 4, 2}),
                                              TwinBytes::words(twin(0xAE0), {twin(0xB0C), twin(0xB4C), 0, 0})};
            for (TwinBytes& t : counted(twin(0xB00), "held")) strings.push_back(std::move(t));
            for (TwinBytes& t : counted(twin(0xB40), "last")) strings.push_back(std::move(t));
            strings.push_back(TwinBytes::words(twin(0xB00), {2}));
            call(c, "an array of two counted strings destroyed", 0x45AAA0, twin(0xAC0), {}, std::move(strings));
        }
        // Both refuse it, so it is the last call: a refusal ends the case.
        call(c, "a map of 2^31 buckets", 0x5255A0, map, {0x40000001, 0x3F400000}, {});
        c.steps.back().native_refuses = c.steps.back().translated_refuses = true;
        out.push_back(std::move(c));
        // An entry that names no channel, where the path goes down to it:
        // both refuse.
        std::vector<TwinBytes> hollow;
        channel(hollow, root, "root", twin(0x200), twin(0x300), "a", 0);
        hollow.push_back(text(message, "m"));
        TwinSteps h{"the log channels' tree with an entry that names no channel", std::move(hollow), {}, {}};
        call(h, "the path a", 0x525670, root, {1, 2, 3, twin(0x800), message}, {text(twin(0x800), "a")});
        h.steps.back().native_refuses = h.steps.back().translated_refuses = true;
        out.push_back(std::move(h));
        // A delivery that reaches a channel with a sink, whose class names
        // no routine in its slot: both refuse at the sink's call.
        std::vector<TwinBytes> sunk;
        channel(sunk, root, "root", twin(0x200), 0, "", 0);
        sunk.push_back(TwinBytes::words(root + 28, {twin(0x340), 0, 1}));
        sunk.push_back(TwinBytes::words(twin(0x340), {twin(0x360)}));
        sunk.push_back(TwinBytes::words(twin(0x360), {twin(0x380)}));
        sunk.push_back(TwinBytes::words(twin(0x380), {0, 0}));
        sunk.push_back(text(message, "m"));
        TwinSteps s{"the log channels' root with a sink", std::move(sunk), {}, {}};
        call(s, "the root's path", 0x525670, root, {1, 2, 3, twin(0x800), message}, {text(twin(0x800), "")});
        s.steps.back().native_refuses = s.steps.back().translated_refuses = true;
        out.push_back(std::move(s));
        // An array of 2^30 words grown: its bytes pass 32 bits, which both
        // refuse.
        TwinSteps g{"a pointer array at 2^30 words", {TwinBytes::words(twin(0x100), {twin(0x200), 0x40000000, 0})}, {}, {}};
        call(g, "the array grown by one", 0x567C10, twin(0x100), {1}, {});
        g.steps.back().native_refuses = g.steps.back().translated_refuses = true;
        out.push_back(std::move(g));
        // A map of four buckets whose heads' block is refused: both refuse.
        TwinSteps m{"a map of four buckets with the memory hooks cleared", {}, {}, {}};
        call(m, "a map of four buckets, its allocation refused", 0x5255A0, map, {4, 0x3F400000},
             {TwinBytes::words(kHooks, {0, 0, 0, 0, 0, 0})});
        m.steps.back().native_refuses = m.steps.back().translated_refuses = true;
        out.push_back(std::move(m));
    }
    return out;
}

// A family's cases of several calls, each call compared under what its
// routine's callers read (as `family_cases` masks a table's case): the
// step's mask within its shape's, or the shape's where the table leaves
// the answer unchecked. A call of a routine the family does not list is a
// fault of the list.
template <std::size_t N>
std::vector<TwinSteps> family_steps(const std::uint32_t (&reached)[N], std::vector<TwinSteps> cases) {
    for (TwinSteps& c : cases)
        for (test_support::TwinStep& s : c.steps) {
            bool listed = false;
            for (const std::uint32_t a : reached) listed = listed || a == s.call.routine;
            if (!listed) {
                std::fprintf(stderr, "twins: \"%s\" calls %06X, which its family does not list\n", c.name,
                             s.call.routine);
                __builtin_trap();
            }
            for (const TwinShape& shape : kTwinShapes)
                if (shape.routine == s.call.routine) s.call.mask = s.call.mask != 0 ? s.call.mask & shape.mask : shape.mask;
        }
    return cases;
}

}  // namespace velora::fuzz

#include "fuzz/twins/lan_race/twins_lan_race_states.h"

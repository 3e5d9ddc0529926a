// The LAN race target's cases laid by the states a race makes for the
// rows whose tables hold none of them: the race frame in each race state
// and race kind, the rank of a position outside a ranked race, the host's
// update writers of every kind and over guests that left or never joined,
// the racing and connected counts, the finish result, the slot fill of a
// game session, a peer's race state with its optional blocks, the drop of
// the lost players on a guest and of a player with a car, the send test
// with nothing extra, the start list and finish message without a
// session, the entries built from a start list, and the race state body's
// optional words. Each is a single call
// both twins make over the same bytes; the target compares what the
// callers read.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/twins/shared/twins_cases.h"
#include "install/category_files.h"
#include "install/race_asset_packs.h"
#include "network/pc_network_services.h"
#include "support/licence_grade_cases.h"
#include "translated/network/lan_race_entry_cases.h"
#include "translated/network/lan_race_progress_cases.h"
#include "translated/network_cars/network_cars_race_cases.h"

namespace velora::fuzz {

namespace lan_race_states {

using u32 = std::uint32_t;
using test_support::twin;

inline constexpr u32 kRaceKind = 0x78024C, kOwnCar = 0x7804B0, kCarWorks = 0x799D18;

// A race of the own player (entry 0, hosting) and a peer heard now, in
// race state `mode` at frame `frame`, of race kind `kind` (the own entry
// the first, as the module's start leaves its index); the own car through car slot 0's work word, its stage word
// one the level lookup answers, its course word and its progress into the
// stage apart from each other.
inline std::vector<TwinBytes> race_frame(u32 mode, u32 frame, u32 kind) {
    namespace rc = test::lan_race_entry_cases;
    std::vector<TwinBytes> s = rc::race(frame, mode == 16 || mode == 18, {3, frame});
    s.push_back(TwinBytes::words(rc::kMode, {mode}));
    s.push_back(TwinBytes::words(kRaceKind, {kind}));
    s.push_back(TwinBytes::words(kCarWorks, {kOwnCar}));
    s.push_back(TwinBytes::words(kOwnCar + 104, {0xFFFFFFFF}));
    s.push_back(TwinBytes::raw(kOwnCar + 608, {0x23, 0x01}));
    s.push_back(TwinBytes::words(kOwnCar + 4140, {std::bit_cast<u32>(2.5f)}));
    return s;
}

// The race data as the game's race category holds it, one category of
// records keyed 100 + the race category (found by the hash of the name the
// image holds, read while the module is mapped), over a licence at
// `licence` graded as the grade cases grade their categories: each of
// those categories with its own count of races, every other category with
// none; the selector table's first forty-one keys.
inline std::vector<TwinBytes> race_category(u32 licence_at) {
    namespace tc = test_support;
    constexpr u32 kIndex = twin(0x600), kBase = twin(0x800), kSelectors = twin(0xC00);
    std::string name;
    for (u32 a = 0x5C1D6C; name.size() < 64 && platform::native_network_u8(a) != 0; ++a)
        name.push_back(static_cast<char>(platform::native_network_u8(a)));
    std::vector<std::uint8_t> licence(tc::kLicenceBytes, 7), base(0x40, 0), selectors(8 * 41, 0);
    twin_state::put(base, 0, 1);
    for (u32 k = 0; k < 41; ++k) twin_state::put(selectors, 8 * k, 100 + k);
    u32 records = 0;
    for (const tc::CategoryCase& k : tc::category_cases()) {
        for (u32 j = 0; j < 5; ++j) licence[tc::kCategoryGradeBytes + 5 * k.category + j] = k.grades[j];
        for (u32 j = 0; j < k.stages; ++j, ++records) {
            base.resize(base.size() + 68, 0);
            twin_state::put(base, 0x40 + 68 * records, 100 + k.category);
        }
    }
    return {TwinBytes::raw(licence_at, licence),
            TwinBytes::words(kIndex, {driving::runtime_category_hash_4f1260(name.c_str()), records, 0x40}),
            TwinBytes::raw(kBase, base), TwinBytes::raw(kSelectors, selectors),
            TwinBytes::words(0x836350, {kIndex, kBase, 3}), TwinBytes::words(0x836370, {kSelectors})};
}

inline const TwinShape& shape_of(u32 routine) {
    for (const TwinShape& s : kTwinShapes)
        if (s.routine == routine) return s;
    __builtin_trap();
}

}  // namespace lan_race_states

inline std::vector<TwinCase> lan_race_laid_cases() {
    namespace ls = lan_race_states;
    using test_support::twin;
    using u32 = std::uint32_t;
    std::vector<TwinCase> c;
    // The race frame: racing at a frame of both the state hand-over (every
    // fourth) and the progress (every 32nd), in each race kind, the two
    // scales' and one past them; the second racing state at a frame of
    // neither; the results' state, which only moves the clock; the
    // countdown off its ping frame.
    static const char* const kinds[] = {"a racing frame of kind 0", "a racing frame of kind 1", "a racing frame of kind 2",
                                        "a racing frame of kind 3", "a racing frame of kind 4",
                                        "a racing frame of a kind past the scales"};
    for (u32 kind = 0; kind < 6; ++kind) c.push_back({kinds[kind], 0x45A0C0, 0, {}, ls::race_frame(16, 32, kind), {}});
    c.push_back({"the second racing state off the hand-over", 0x45A0C0, 0, {}, ls::race_frame(18, 33, 3), {}});
    c.push_back({"the results' frame moves the clock only", 0x45A0C0, 0, {}, ls::race_frame(32, 7, 2), {}});
    c.push_back({"a countdown frame off the ping", 0x45A0C0, 0, {}, ls::race_frame(13, 145, 1), {}});

    // The rank of a position: the rank table's byte outside a ranked race,
    // 0 outside the LAN modes. (In a ranked LAN race the native row asks
    // the traffic runtime, which needs the race's world: not this rig's.)
    for (const TwinCase& t : test::network_cars_race_cases::cases())
        if (t.routine == 0x45A2B0 && (std::string(t.name) == "rank: state 18 reads the table" ||
                                      std::string(t.name) == "rank: mode 1"))
            c.push_back(t);

    // The host's update writers over the host's session of two players:
    // every kind the dispatcher has a writer for, the start records of a
    // race numbered anew (two race records, and a count past the six the
    // table holds).
    {
        const TwinShape& shape = ls::shape_of(0x5162F0);
        const TwinShapeState& state = *twin_shape_state(0x5162F0);
        static const char* const names[] = {"the host's counters", "the host's setup", "the host's players",
                                            "the host's online marks", "the host's race", "",
                                            "the host's race number"};
        for (u32 kind = 0; kind < 7; ++kind) {
            if (kind == 5) continue;
            TwinCase t = state_case(shape, state, true);
            t.name = names[kind];
            t.args[0] = kind;
            if (kind == 4) {
                t.placed.push_back(TwinBytes::words(0x7D68A4, {7}));
                t.placed.push_back(TwinBytes::words(0x850B30, {3}));
                t.placed.push_back(TwinBytes::words(0x850B1C, {twin(0x1F00)}));
            }
            c.push_back(t);
        }
        TwinCase many = state_case(shape, state, true);
        many.name = "the host's race of more records than the six";
        many.args[0] = 4;
        for (TwinBytes& b : many.placed)
            if (b.at == twin(twin_state::kSession)) twin_state::put(b.bytes, 96, 9);
        many.placed.push_back(TwinBytes::words(0x7D68A4, {8}));
        many.placed.push_back(TwinBytes::words(0x850B1C, {twin(0x1F00)}));
        c.push_back(many);
    }

    // The racing count: a finished entry, a connected one, a dropped one.
    {
        namespace nc = test::network_cars_race_cases;
        nc::E finished = nc::finished(900, 40), dropped = nc::dropped(), live{};
        std::vector<TwinBytes> s = nc::race(1000, 1, {finished, live, dropped});
        s.push_back(TwinBytes::raw(nc::entry(0) + 92, {1}));
        c.push_back({"the racing count of a finished, a live and a dropped entry", 0x456C30, nc::kTable, {}, s, {}, 0,
                     0xFFFFFFFF});
        c.back().bulk = true;
    }

    // A finish result into the sender's entry: with the goal reported, and
    // without; the own entry's.
    {
        namespace rc = test::lan_race_entry_cases;
        const u32 ids[] = {rc::kPeerId, rc::kPeerId, rc::kOwnId};
        const u32 goals[] = {1, 0, 1};
        static const char* const names[] = {"a peer's result with the goal", "a peer's result without the goal",
                                            "the own result"};
        for (int k = 0; k < 3; ++k) {
            c.push_back({names[k], 0x457790, 0, {777, goals[k], 3, 0, ids[k], 91}, rc::race(800, true, {3, 800}), {}});
            c.back().bulk = true;
        }
    }

    // The slot fill in a game session of the licence mode, in the results'
    // state and in a race, the wins ratio's divisor set.
    for (const u32 mode : {32u, 16u}) {
        TwinCase t = shaped_case(ls::shape_of(0x520840));
        t.name = mode == 32 ? "the slot of a licence game session, in the results" : "the slot of a licence game session";
        for (TwinBytes& b : t.placed)
            if (b.at == 0x7D68AC) b = TwinBytes::words(0x7D68AC, {0x98A650});
        t.placed.push_back(TwinBytes::words(0x659944, {2}));
        t.placed.push_back(TwinBytes::words(0x78026C, {mode}));
        t.placed.push_back(TwinBytes::words(0x7C24E4, {std::bit_cast<u32>(3.0f), std::bit_cast<u32>(4.0f)}));
        c.push_back(t);
    }

    // A peer's race state payload with its optional blocks: the route word
    // (flag 1), the versus words (flag 2), both, and a route word older
    // than the one the entry holds.
    {
        namespace pc = test::lan_race_progress_cases;
        const TwinCase base = pc::race_entry_cases().front();
        struct Flagged {
            const char* name;
            std::uint8_t flags;
            u32 route_clock;
        };
        for (const Flagged f : {Flagged{"a state with its route word", 1, 0}, Flagged{"a state with its versus words", 2, 0},
                                Flagged{"a state with both blocks", 3, 0},
                                Flagged{"a state whose route word is older than the entry's", 1, pc::kFrame}}) {
            TwinCase t = base;
            t.name = f.name;
            t.expected.clear();
            std::vector<std::uint8_t> m = pc::payload();
            m.pop_back();
            if ((f.flags & 1) != 0) m.insert(m.end(), {0x03, 0x40, 0x30, 0x20, 0x10});
            if ((f.flags & 2) != 0) m.insert(m.end(), {0xFE, 0x07, 0x09});
            m.push_back(f.flags);
            for (TwinBytes& b : t.placed)
                if (b.at == pc::kPayload) b = TwinBytes::raw(pc::kPayload, m);
            t.args[1] = static_cast<u32>(m.size());
            if (f.route_clock != 0) t.placed.push_back(TwinBytes::words(pc::entry(1) + 44, {f.route_clock}));
            c.push_back(t);
        }
        // A payload a byte short of the least, and a state from the seventh
        // entry, which has no history ring.
        TwinCase short_one = base;
        short_one.name = "a state a byte short";
        short_one.expected.clear();
        short_one.args[1] = 59;
        c.push_back(short_one);
        TwinCase seventh = base;
        seventh.name = "a state from the seventh entry";
        seventh.expected.clear();
        for (TwinBytes& b : seventh.placed)
            if (b.at == pc::kTable) {
                std::copy(b.bytes.begin() + 4 + 108, b.bytes.begin() + 4 + 216, b.bytes.begin() + 4 + 108 * 6);
                pc::put(b.bytes, 4 + 108 + 4, 0);
                pc::put(b.bytes, 0, 7);
            }
        c.push_back(seventh);
    }

    // The drop of the lost players: a silent player who is leaving (state
    // 6); on a guest, the host's own entry silent, with the host named and
    // with none; on a guest, a peer silent (no goodbye of the guest's); a
    // lost peer with a car of its own (car 1), whose car is retired.
    {
        namespace rc = test::lan_race_entry_cases;
        auto drop = [&](const char* name, std::vector<TwinBytes> s) {
            c.push_back({name, 0x459F60, rc::kTable, {}, std::move(s), {}});
        };
        drop("a silent player who is leaving", rc::race(1001, true, {6, 746}));
        auto guest = [](std::vector<TwinBytes> s, u32 host) {
            s.push_back(TwinBytes::raw(rc::kSession + 7, {0}));
            s.push_back(TwinBytes::words(rc::kSession + 88, {rc::player(1), host}));
            return s;
        };
        std::vector<TwinBytes> host_lost = rc::race(1001, true, {3, 1001});
        host_lost.push_back(TwinBytes::words(rc::entry(0) + 84, {746}));
        drop("on a guest, the host silent", guest(host_lost, rc::player(0)));
        drop("on a guest, the host silent and no host named", guest(host_lost, 0));
        drop("on a guest, a peer silent", guest(rc::race(1001, true, {3, 746}), rc::player(0)));
        std::vector<TwinBytes> with_car = rc::race(1001, true, {3, 746});
        with_car.push_back(TwinBytes::words(ls::kCarWorks + 60, {twin(0x1E00) - 4180}));
        with_car.push_back(TwinBytes::words(twin(0x1E00), {1}));
        drop("a lost peer with a car", with_car);
        // A silent peer whose entry's player record now carries another id:
        // the host sends that player no goodbye.
        drop("a silent peer whose record carries another id", rc::race(1001, true, {3, 746, true}));
    }

    // The host's race update built again for the same race (its start
    // records kept), and over a session of seven players (six start
    // records); the race number update over a writer whose last build was
    // of each length around the new one's (the same length is no change).
    {
        const TwinShape& shape = ls::shape_of(0x5162F0);
        const TwinShapeState& state = *twin_shape_state(0x5162F0);
        TwinCase same = state_case(shape, state, true);
        same.name = "the host's race built again";
        same.args[0] = 4;
        same.placed.push_back(TwinBytes::words(0x7D68A4, {5}));
        same.placed.push_back(TwinBytes::words(0x850B30, {5}));
        same.placed.push_back(TwinBytes::words(0x850B1C, {twin(0x1F00)}));
        same.placed.push_back(TwinBytes::words(0x850B34, {2}));
        c.push_back(same);
        TwinCase seven = state_case(shape, state, true);
        seven.name = "the host's race of seven players";
        seven.args[0] = 4;
        for (TwinBytes& b : seven.placed)
            if (b.at == twin(twin_state::kSession)) {
                twin_state::put(b.bytes, 20, 7);
                for (u32 i = 2; i < 7; ++i) twin_state::put(b.bytes, 24 + 4 * i, twin(twin_state::kGuestPlayer));
            }
        seven.placed.push_back(TwinBytes::words(0x7D68A4, {6}));
        seven.placed.push_back(TwinBytes::words(0x850B1C, {twin(0x1F00)}));
        c.push_back(seven);
        for (u32 length = 4; length < 9; ++length) {
            TwinCase t = state_case(shape, state, true);
            t.name = "the host's race number over a build of a length";
            t.args[0] = 6;
            t.placed.push_back(TwinBytes::words(0x63AFB0 + 1328 * 6 + 8, {length}));
            c.push_back(t);
        }
    }

    // The host's player and online updates over a guest that left (state
    // 7) and one not yet joined (state 0): neither is written. The online
    // marks and the counters' game-session words are the game session's
    // alone: there the session record is the game's own.
    const auto in_the_game_session = [](TwinCase& t) {
        for (TwinBytes& b : t.placed)
            if (b.at == twin(twin_state::kSession)) b.at = 0x98A650;
        for (TwinBytes& b : t.placed)
            if (b.at == 0x7D68AC) b = TwinBytes::words(0x7D68AC, {0x98A650});
    };
    for (const u32 routine : {0x515EF0u, 0x515F70u})
        for (const std::uint8_t guest_state : {std::uint8_t{3}, std::uint8_t{7}, std::uint8_t{0}}) {
            if (routine == 0x515EF0 && guest_state == 3) continue;
            TwinCase t = state_case(ls::shape_of(routine), *twin_shape_state(routine), true);
            t.name = guest_state == 3   ? "an update over a guest in the lobby"
                     : guest_state == 7 ? "an update over a guest that left"
                                        : "an update over a guest not yet joined";
            for (TwinBytes& b : t.placed)
                if (b.at == twin(twin_state::kGuestPlayer)) b.bytes[8] = guest_state;
            if (routine == 0x515F70) in_the_game_session(t);
            c.push_back(t);
        }
    {
        TwinCase t = state_case(ls::shape_of(0x515EC0), *twin_shape_state(0x515EC0), true);
        t.name = "the counters of the game session";
        in_the_game_session(t);
        c.push_back(t);
    }

    // The send test of a player with no extra record waiting.
    for (const bool host : {false, true}) {
        TwinCase t = state_case(ls::shape_of(0x4F4B90), *twin_shape_state(0x4F4B90), host);
        t.name = "a send test with no extra record";
        const u32 own = twin(host ? twin_state::kHostPlayer : twin_state::kGuestPlayer);
        for (TwinBytes& b : t.placed)
            if (b.at == own) twin_state::put(b.bytes, twin_state::kExtraLength, 0);
        c.push_back(t);
    }

    // The host's start list and the finish message without a session.
    for (const u32 routine : {0x516550u}) {
        TwinCase t = state_case(ls::shape_of(routine), *twin_shape_state(routine), true);
        t.name = "the start list without a session";
        t.placed.push_back(TwinBytes::words(0x7D68AC, {0}));
        c.push_back(t);
    }
    // The host's start list over a session whose host player word is not
    // set yet: nothing is built.
    {
        TwinCase t = state_case(ls::shape_of(0x516550), *twin_shape_state(0x516550), true);
        t.name = "the start list of a session with no host player";
        for (TwinBytes& b : t.placed)
            if (b.at == twin(twin_state::kSession)) twin_state::put(b.bytes, 92, 0);
        c.push_back(t);
    }
    {
        namespace rc = test::lan_race_entry_cases;
        std::vector<TwinBytes> s = rc::race(1000, true, {3, 1000});
        s.push_back(TwinBytes::words(0x7D68AC, {0}));
        c.push_back({"the finish message without a session", 0x4F5F00, 0, {1234, 0, 5555}, s, {}});
        c.back().bulk = true;
    }

    // The start-up's element constructions at a null slot.
    for (const u32 routine : {0x458650u, 0x4586A0u}) {
        TwinCase t = shaped_case(ls::shape_of(routine));
        t.name = "an element at a null slot";
        t.args[0] = 0;
        c.push_back(t);
    }

    // A peer's status word sent before the one its entry holds.
    {
        TwinCase t = state_case(ls::shape_of(0x4567D0), *twin_shape_state(0x4567D0), false);
        t.name = "a status older than the entry's";
        t.args[2] = twin_state::kClockNow - 5;
        c.push_back(t);
    }

    // The connected count over a live entry and a silent one in versus.
    {
        namespace nc = test::network_cars_race_cases;
        nc::E silent;
        silent.heard = 700;
        c.push_back({"the connected count of a live and a silent entry", 0x456B40, nc::kTable, {},
                     nc::race(1000, 1, {nc::E{}, silent}), {}, 0, 0xFFFFFFFF});
        c.back().bulk = true;
    }

    // The entries built from a start count past the six records.
    {
        TwinCase b = shaped_case(ls::shape_of(0x4566C0));
        b.name = "the entries of a start count past the six";
        std::vector<std::uint8_t> records(32 * 6, 0);
        for (u32 i = 0; i < 6; ++i) {
            twin_state::put(records, 32 * i, 200 + i);
            records[32 * i + 8] = static_cast<std::uint8_t>('a' + i);
            records[32 * i + 24] = static_cast<std::uint8_t>(i + 1);
            records[32 * i + 25] = static_cast<std::uint8_t>(i + 9);
            twin_state::put(records, 32 * i + 28, 0x300 + i);
        }
        b.placed.push_back(TwinBytes::raw(twin(0x1000), records));
        b.placed.push_back(TwinBytes::words(0x850B1C, {twin(0x1000)}));
        b.placed.push_back(TwinBytes::words(0x850B34, {7}));
        c.push_back(b);
        // Three entries built over the table a longer race left: the entries
        // past the three keep their bytes.
        TwinCase left = b;
        left.name = "the entries of a start count of three over a previous race's table";
        left.placed[0] = TwinBytes::raw(twin(0), std::vector<std::uint8_t>(888, 0x5C));
        left.placed.back() = TwinBytes::words(0x850B34, {3});
        c.push_back(left);
    }

    // The race state body for a peer: the own status and versus words sent
    // when the peer has not yet echoed them and they are recent, left out
    // when echoed or past the 255 frames a byte tells.
    {
        namespace nc = test::network_cars_race_cases;
        struct Body {
            const char* name;
            u32 clock, stamps, echoed;
        };
        for (const Body b : {Body{"a state body with the own words not yet echoed", 1000, 990, 992},
                             Body{"a state body with the own words echoed", 1000, 980, 992},
                             Body{"a state body with the own words too old to send", 2000, 1500, 1400}}) {
            nc::E own;
            own.route_clock = b.stamps, own.route = 0x1234, own.version_clock = b.stamps + 3, own.version = 5,
            own.value = 9;
            std::vector<TwinBytes> st = nc::race(b.clock, 0, {own, nc::E{}});
            st.push_back(TwinBytes::words(nc::entry(1) + 40, {b.echoed}));
            c.push_back({b.name, 0x457600, 0, {101, twin(0x800), 0x7DF350}, st, {}, 0, 0xFFFFFFFF});
            c.back().bulk = true;
        }
    }
    return c;
}

// The cases of a table of one routine and name, as the grown cases below
// start from them.
inline std::vector<TwinCase> named(const std::vector<TwinCase>& cases, std::uint32_t routine, const char* name) {
    std::vector<TwinCase> out;
    for (const TwinCase& k : cases)
        if (k.routine == routine && std::string(k.name) == name) out.push_back(k);
    return out;
}

// The LAN race target's cases after all the others of its share (the
// inputs found before them keep the case their first bytes pick): the
// start mode's network calls through the runtime's call, and the licence
// grades over the host's progress tables.
inline std::vector<TwinCase> lan_race_appended_cases() {
    using test_support::twin;
    using u32 = std::uint32_t;
    std::vector<TwinCase> c;

    // The start mode's network calls, as it makes them in a network race:
    // through the runtime's call, which runs them only while the session
    // word is set. The arming from 0 and once armed, the failed start and
    // the countdown, the versus flag clear and set; each once without the
    // session, where the call declines.
    {
        struct Start {
            const char* name;
            u32 routine, at, value;
            bool word;
        };
        for (const Start& k : {Start{"the start mode arms the start", 0x4F5360, 0x850B10, 0, true},
                               Start{"the start mode arms the start once armed", 0x4F5360, 0x850B10, 2, true},
                               Start{"the start mode asks after a failed start", 0x4F53A0, 0x850B10, 1, true},
                               Start{"the start mode asks in the countdown", 0x4F53A0, 0x850B10, 9, true},
                               Start{"the start mode asks the versus flag, clear", 0x4F53B0, 0x850B04, 0, false},
                               Start{"the start mode asks the versus flag, set", 0x4F53B0, 0x850B04, 1, false}})
            for (const u32 session : {twin(0x100), 0u}) {
                TwinCase t{session != 0 ? k.name : "the start mode's call without a session", k.routine, 0, {}, {}, {}};
                t.placed.push_back(k.word ? TwinBytes::words(k.at, {k.value})
                                          : TwinBytes::raw(k.at, {static_cast<std::uint8_t>(k.value)}));
                if (k.routine != 0x4F53B0) t.placed.push_back(TwinBytes::raw(0x850B04, {1}));
                t.placed.push_back(TwinBytes::words(0x7D68AC, {session}));
                t.mask = 0xFFFFFFFF;
                t.start_owned = true;
                c.push_back(t);
            }
    }

    // The licence grades over the host's progress tables as the race data
    // makes them: a mission whose fifteen stages the tables know, the same
    // stages in the game's stage records, graded from a licence of each
    // sum around the 41 (the given record and the active one); a mission
    // neither knows; a stage score of ungraded and graded categories.
    {
        namespace tc = test_support;
        constexpr u32 kLicence = twin(0), kStages = twin(0x800), kActive = 0x7C23E0;
        auto tables = std::make_shared<platform::LicenseProgressTables>();
        for (u32 i = 0; i < 15; ++i) tables->championship_types[15 + i] = tc::kMissionCourses[i];
        tables->flags = {0, 1, 0, 1};
        std::vector<std::uint8_t> stages(15 * 120, 0);
        for (u32 i = 0; i < 15; ++i) twin_state::put(stages, 120 * i + 28, tc::kMissionCourses[i]);
        for (const tc::MissionCase& m : tc::mission_cases())
            for (const bool active : {false, true}) {
                if (active && m.grade != 6) continue;
                TwinCase t{active ? "a mission's grade of the active licence" : "a mission's grade", 0x4E8230, 0,
                           {1, active ? 0u : kLicence}, {}, {}};
                t.placed.push_back(TwinBytes::raw(active ? kActive : kLicence, tc::mission_licence(m)));
                t.placed.push_back(TwinBytes::raw(kStages, stages));
                t.placed.push_back(TwinBytes::words(0x84B7E0, {0, kStages, 0, 0}));
                t.mask = 0xFFFFFFFF;
                t.progress = tables;
                c.push_back(t);
            }
        TwinCase unknown{"a mission's grade neither the tables nor the records know", 0x4E8230, 0, {0, kLicence}, {}, {}};
        unknown.placed.push_back(TwinBytes::raw(kLicence, tc::mission_licence(tc::mission_cases().front())));
        unknown.placed.push_back(TwinBytes::words(0x84B7E0, {0, kStages, 0, 0}));
        unknown.mask = 0xFFFFFFFF;
        unknown.progress = tables;
        c.push_back(unknown);
        for (const tc::StageScoreCase& k : tc::stage_score_cases()) {
            std::vector<std::uint8_t> licence(tc::kLicenceBytes, 0);
            licence[tc::kCourseWordBytes + 24] = static_cast<std::uint8_t>(k.word);
            licence[tc::kCourseWordBytes + 25] = static_cast<std::uint8_t>(k.word >> 8);
            c.push_back({"a stage score", 0x4E9FD0, 0, {k.position, 12, kLicence}, {TwinBytes::raw(kLicence, licence)}, {},
                         0, 0xFFFFFFFF});
            if (k.position == 3)
                c.push_back({"a stage score of the active licence", 0x4E9FD0, 0, {k.position, 12, 0},
                             {TwinBytes::raw(kActive, licence)}, {}, 0, 0xFFFFFFFF});
        }
    }

    // A race category's grade over the race data as the game's race
    // category holds it and the frontend's tables count it: each of the
    // grade cases' categories, one past the forty, and the race data not
    // loaded.
    {
        namespace tc = test_support;
        const auto tables = std::make_shared<const platform::LicenseProgressTables>();
        const std::vector<TwinBytes> races = lan_race_states::race_category(twin(0));
        std::vector<u32> categories;
        for (const tc::CategoryCase& k : tc::category_cases()) categories.push_back(k.category);
        categories.push_back(40);
        for (const u32 category : categories) {
            TwinCase t{"a race category's grade", 0x4E81D0, 0, {category, twin(0)}, races, {}, 0, 0xFFFFFFFF};
            t.progress = tables;
            t.counts_of_the_race_category = true;
            c.push_back(t);
        }
        TwinCase t{"a race category's grade before the race data", 0x4E81D0, 0, {0, twin(0)}, races, {}, 0, 0xFFFFFFFF};
        t.placed.push_back(TwinBytes::words(0x836358, {0}));
        t.progress = tables;
        t.counts_of_the_race_category = true;
        c.push_back(t);
    }

    // A full notice ticker: the oldest notice gives way to the new one.
    {
        std::vector<std::uint8_t> ticker(408, 0);
        twin_state::put(ticker, 384, 2);
        twin_state::put(ticker, 388, 2);
        twin_state::put(ticker, 404, 16);
        for (u32 i = 0; i < 16; ++i) twin_state::put(ticker, 24 * i, 20 + i);
        c.push_back({"a notice on a full ticker", 0x459AA0, twin(0), {7, twin(0x200)},
                     {TwinBytes::raw(twin(0), ticker), TwinBytes::raw(twin(0x200), {'a', 'b', 'c', 0})}, {}, 0,
                     0xFFFFFFFF});
    }

    // The ranks by finish of a finished player behind faster ones, and of
    // a done player behind one of the same course listed before it (one of
    // a course behind its own after it).
    {
        namespace nc = test::network_cars_race_cases;
        nc::E stamped;
        stamped.state_clock = 990;
        nc::E done, done_before, behind;
        done.done = 1, done.course = 30;
        done_before = done;
        behind = done;
        behind.course = 20;
        c.push_back({"finish behind faster ones", 0x459D10, nc::kTable, {1},
                     nc::race(1000, 0, {stamped, nc::finished(900, 50), nc::finished(900, 40), nc::finished(900, 45)}),
                     {}, 0, 0xFFFFFFFF, 4});
        c.push_back({"done behind one of the same course", 0x459D10, nc::kTable, {2},
                     nc::race(1000, 0, {done_before, nc::finished(900, 50), done, behind}), {}, 0, 0xFFFFFFFF, 4});
    }

    // The own index byte past the eight entries: a racing frame and a
    // countdown frame stamp no entry.
    for (const u32 mode : {16u, 13u}) {
        TwinCase t{mode == 16 ? "a racing frame of an own index past the entries"
                              : "a countdown frame of an own index past the entries",
                   0x45A0C0, 0, {}, lan_race_states::race_frame(mode, mode == 16 ? 32 : 145, 1), {}};
        t.placed.push_back(TwinBytes::raw(0x7DD138, {8}));
        c.push_back(t);
    }

    // The host's updates and the start ask without a session; the host's
    // race update of a start count past the six records.
    for (const u32 routine : {0x5162F0u, 0x4F55D0u}) {
        const TwinShape& shape = lan_race_states::shape_of(routine);
        const TwinShapeState* state = twin_shape_state(routine);
        TwinCase t = state != nullptr ? state_case(shape, *state, true) : shaped_case(shape);
        t.name = "without a session";
        if (routine == 0x5162F0) t.args[0] = 0;
        t.placed.push_back(TwinBytes::words(0x7D68AC, {0}));
        c.push_back(t);
    }
    {
        TwinCase t = state_case(lan_race_states::shape_of(0x5162F0), *twin_shape_state(0x5162F0), true);
        t.name = "the host's race of a start count past the six";
        t.args[0] = 4;
        t.placed.push_back(TwinBytes::words(0x7D68A4, {5}));
        t.placed.push_back(TwinBytes::words(0x850B30, {5}));
        t.placed.push_back(TwinBytes::words(0x850B1C, {twin(0x1F00)}));
        t.placed.push_back(TwinBytes::words(0x850B34, {9}));
        c.push_back(t);
    }

    // A peer's state block of two entries read on a guest, from the host
    // (the session's host player): no join's test, the host's seats kept.
    {
        TwinCase t = state_case(lan_race_states::shape_of(0x4F4950), *twin_shape_state(0x4F4950), false);
        t.name = "a state block of two entries from the host, on a guest";
        t.self = twin(twin_state::kHostPlayer);
        std::vector<std::uint8_t>& r = t.placed[1].bytes;
        twin_state::put(r, 4, 0xC0);
        for (std::size_t i = 0; i < 0x1C0; ++i) r[0x40 + i] = static_cast<std::uint8_t>(i);
        r[0x41] = 4, r[0x42] = 0, r[0x43] = 2;
        c.push_back(t);
    }

    // An entry built from a start record whose id no player of the current
    // session holds: it names the session's first player, or none in a
    // session of no players.
    for (const u32 players : {2u, 0u}) {
        TwinCase t = shaped_case(lan_race_states::shape_of(0x456560));
        t.name = players != 0 ? "an entry of a record naming no player of the session"
                              : "an entry of a record in a session of no players";
        std::vector<std::uint8_t>& record = t.placed[1].bytes;
        twin_state::put(record, 0, 77);
        for (u32 i = 0; i < 3; ++i) record[8 + i] = static_cast<std::uint8_t>('a' + i);
        record[24] = 1, record[25] = 2;
        twin_state::put(record, 28, 0x300);
        for (TwinBytes& b : t.placed)
            if (b.at == 0x7D68AC) b = TwinBytes::words(0x7D68AC, {twin(0x400)});
        t.placed.push_back(TwinBytes::words(twin(0x400 + 20), {players, twin(0x600), twin(0x900)}));
        t.placed.push_back(TwinBytes::words(twin(0x600), {4}));
        t.placed.push_back(TwinBytes::words(twin(0x900), {8}));
        c.push_back(t);
    }

    // The start sync records out of their step: the host's answer outside
    // its ask state, the guest's echo outside its countdown and of another
    // race than its own.
    for (const TwinCase& k : test::lan_session_cases::lan_session_twin_cases()) {
        if (k.routine != 0x4F53D0) continue;
        const std::string name = k.name;
        const bool host = name == "the host answers an ask of its race";
        if (!host && name != "the guest's first echo") continue;
        for (const bool race : {false, true}) {
            if (host && race) continue;
            TwinCase t = k;
            t.name = host ? "the host's answer outside its ask state"
                          : race ? "the guest's echo of another race" : "the guest's echo outside its countdown";
            for (TwinBytes& b : t.placed) {
                if (!race && b.at == 0x850B10) b = TwinBytes::words(0x850B10, {b.bytes.at(0) + 1u});
                if (race && b.at == 0x7D68A4) b = TwinBytes::words(0x7D68A4, {b.bytes.at(0) + 1u});
            }
            t.expected.clear();
            c.push_back(t);
        }
    }

    // A peer's status for an entry index past the eight.
    {
        TwinCase t = state_case(lan_race_states::shape_of(0x4567D0), *twin_shape_state(0x4567D0), false);
        t.name = "a status for an index past the entries";
        t.args[0] = 8;
        c.push_back(t);
    }

    // The rank of a car as the race HUD asks it: the rank table's byte
    // outside a ranked race, 0 outside the LAN modes, and in a ranked LAN
    // race of either kind the network cars' rank the traffic runtime gives
    // (by progress, by finish when all are done). The table's case whose
    // answer the traffic's native rank gives otherwise by its ruling (a
    // dropped player ahead of a live negative progress) is left to the
    // table.
    // Besides the table's: a player behind one done and one level with it
    // listed before it, and the done one's own rank among those racing.
    {
        namespace nc = test::network_cars_race_cases;
        const auto field = nc::ranked(
            16, 3, nc::race(1000, 0, {nc::finished(900, 50), nc::progressed(5.0f), nc::progressed(5.0f)}));
        for (const u32 position : {2u, 0u}) {
            TwinCase t{position == 2 ? "rank: behind a done one and a level one before it"
                                     : "rank: a done one among those racing",
                       0x45A2B0, 0, {position}, field, {}, 0, 0xFF};
            t.hud_rank = true;
            c.push_back(t);
        }
        // One listed before it and behind it: not counted ahead.
        TwinCase behind{"rank: ahead of one listed before it", 0x45A2B0, 0, {1},
                        nc::ranked(16, 3, nc::race(1000, 0, {nc::progressed(3.0f), nc::progressed(5.0f)})), {}, 0, 0xFF};
        behind.hud_rank = true;
        c.push_back(behind);
    }
    // The same ranks as the player car's control asks them in a racing LAN
    // race: the traffic runtime's rank over the host's car
    // block, so the players' records lie in it (past the rank table) rather
    // than in the scratch the runtime does not see.
    const auto in_the_block = [](TwinCase t) {
        namespace nc = test::network_cars_race_cases;
        constexpr u32 kRecords = nc::kTable + 0x1000;
        for (TwinBytes& b : t.placed) {
            if (b.at == nc::kTable) {
                for (u32 i = 0; i < 8 && 4 + 108 * i + 4 <= b.bytes.size(); ++i) {
                    const u32 at = 4 + 108 * i;
                    u32 word = 0;
                    for (u32 k = 0; k < 4; ++k) word |= u32{b.bytes[at + k]} << (8 * k);
                    if (word >= twin(0) && word < twin(0x800)) twin_state::put(b.bytes, at, word - twin(0) + kRecords);
                }
            } else if (b.at >= twin(0) && b.at < twin(0x800)) {
                b.at = b.at - twin(0) + kRecords;
            }
        }
        return t;
    };
    for (const TwinCase& k : test::network_cars_race_cases::cases()) {
        if (k.routine != 0x45A2B0 || k.ruling != nullptr) continue;
        TwinCase t = k;
        t.hud_rank = true;
        c.push_back(t);
        TwinCase row = in_the_block(k);
        row.runner_rank = true;
        c.push_back(row);
        for (TwinBytes& b : t.placed)
            if (b.at == test::network_cars_race_cases::kGameMode && b.bytes.at(0) == 3) {
                b = TwinBytes::words(test::network_cars_race_cases::kGameMode, {4});
                c.push_back(t);
                TwinCase four = in_the_block(t);
                four.hud_rank = false;
                four.runner_rank = true;
                c.push_back(four);
                break;
            }
    }
    // The rank as the player car's control and the race manager's rules ask
    // it, through their rows: the rank table's byte outside the racing state
    // (in either LAN mode and outside them), 0 racing outside the LAN modes.
    {
        namespace nc = test::network_cars_race_cases;
        struct Row {
            const char* name;
            u32 state, mode, position, rank;
            bool runner;
        };
        static const Row rows[] = {
            {"rank by the car's control: state 18 of mode 4", 18, 4, 2, 6, true},
            {"rank by the car's control: state 18 of mode 3", 18, 3, 3, 7, true},
            {"rank by the car's control: racing in mode 1", 16, 1, 1, 0, true},
            {"rank by the race manager: state 18 of mode 3", 18, 3, 1, 5, false},
            {"rank by the race manager: state 18 of mode 4", 18, 4, 3, 7, false},
            {"rank by the race manager: state 0 of mode 4", 0, 4, 0, 4, false},
            {"rank by the race manager: state 0 of mode 0", 0, 0, 0, 4, false},
            {"rank by the race manager: racing in mode 1", 16, 1, 2, 0, false},
        };
        for (const Row& r : rows) {
            TwinCase t{r.name, 0x45A2B0, 0, {r.position}, nc::ranked(r.state, r.mode, nc::race(1, 0, {nc::E{}})), {},
                       r.rank, 0xFF};
            (r.runner ? t.runner_rank : t.manager_rank) = true;
            c.push_back(t);
        }
    }

    // The host's race numbered anew over players whose setup words differ
    // from the words beside them: each start record takes its player's.
    {
        TwinCase t = state_case(lan_race_states::shape_of(0x5162F0), *twin_shape_state(0x5162F0), true);
        t.name = "the host's race of players with setup words";
        t.args[0] = 4;
        for (TwinBytes& b : t.placed)
            if (b.at == twin(twin_state::kHostPlayer) || b.at == twin(twin_state::kGuestPlayer)) {
                const u32 k = b.at == twin(twin_state::kHostPlayer) ? 1 : 2;
                twin_state::put(b.bytes, 124, 0x1100 * k);
                twin_state::put(b.bytes, 128, 0x2200 * k);
                twin_state::put(b.bytes, 132, 0x3300 * k);
                b.bytes[148] = static_cast<std::uint8_t>(3 * k), b.bytes[152] = static_cast<std::uint8_t>(5 * k);
            }
        t.placed.push_back(TwinBytes::words(0x7D68A4, {7}));
        t.placed.push_back(TwinBytes::words(0x850B30, {3}));
        t.placed.push_back(TwinBytes::words(0x850B1C, {twin(0x1F00)}));
        c.push_back(t);
    }

    // A peer's race state whose length its flags byte does not give: a
    // 61-byte payload whose last byte asks for no extra field, and a
    // 63-byte one whose last asks for the first alone.
    for (const TwinCase& k :
         named(test::lan_race_progress_cases::race_entry_cases(), 0x457210, "a 60-byte state from the sender's entry")) {
        for (const auto& [length, flags] : {std::pair{61u, 0u}, std::pair{63u, 1u}}) {
            TwinCase t = k;
            t.name = length == 61 ? "a 61-byte state of no extra field" : "a 63-byte state of the first extra field";
            t.args[1] = length;
            std::vector<std::uint8_t> tail(length - 60, 0);
            tail.back() = static_cast<std::uint8_t>(flags);
            t.placed.push_back(TwinBytes::raw(test::lan_race_progress_cases::kPayload + 60, tail));
            t.expected.clear();
            c.push_back(t);
        }
    }

    // A peer's result for an id no entry holds.
    {
        namespace rc = test::lan_race_entry_cases;
        c.push_back({"a result for an id no entry holds", 0x457790, 0, {777, 1, 3, 0, 999, 91},
                     rc::race(800, true, {3, 800}), {}});
        c.back().bulk = true;
    }

    // The lost players' drop of a player in state 2, whom no silence makes
    // connected, before the race's start and with no session: its entry
    // goes and its notice shows, and no goodbye is sent.
    for (const TwinCase& k : named(test::lan_race_entry_cases::cases(), 0x459F60, "a player in state 2 does not")) {
        TwinCase before = k;
        before.name = "a player in state 2 dropped before the start";
        before.placed.push_back(TwinBytes::raw(test::lan_race_entry_cases::kStarted, {0}));
        c.push_back(before);
        TwinCase alone = k;
        alone.name = "a player in state 2 dropped without a session";
        alone.placed.push_back(TwinBytes::words(0x7D68AC, {0}));
        c.push_back(alone);
    }
    // The finish message in a session whose peer (in state 3) took an id no
    // entry holds: it is queued to no one.
    for (const TwinCase& k : named(test::lan_race_entry_cases::cases(), 0x4F5F00, "a silence of 254 still counts")) {
        namespace rc = test::lan_race_entry_cases;
        TwinCase t = k;
        t.name = "the finish message to a peer no entry names";
        t.placed.push_back(TwinBytes::words(rc::player(1), {rc::kPeerId + 50}));
        t.expected = {TwinBytes::words(rc::player(1) + rc::kHeld, {0})};
        c.push_back(t);
    }
    // The own race state sent to the peers: none to a peer in state 2, whom
    // no silence makes connected, nor to one who took an id no entry holds.
    {
        namespace rc = test::lan_race_entry_cases;
        c.push_back({"the race state to a peer in state 2", 0x4F5A60, 0, {0x1000, 0}, rc::race(1000, true, {2, 1000}),
                     {TwinBytes::words(rc::player(1) + rc::kHeld, {0})}});
        TwinCase unnamed{"the race state to a peer no entry names", 0x4F5A60, 0, {0x1000, 0},
                         rc::race(1000, true, {3, 1000}), {TwinBytes::words(rc::player(1) + rc::kHeld, {0})}};
        unnamed.placed.push_back(TwinBytes::words(rc::player(1), {rc::kPeerId + 50}));
        c.push_back(unnamed);
    }
    // A guest's start sync answer from a known player who is not its host:
    // passed over.
    for (const TwinCase& k : named(test::lan_session_cases::lan_session_twin_cases(), 0x4F53D0, "the guest's first echo")) {
        TwinCase t = k;
        t.name = "the guest's echo from a player not its host";
        for (TwinBytes& b : t.placed)
            if (b.at == test::lan_session_cases::kSession + 92) b = TwinBytes::words(b.at, {k.args[0]});
        t.expected.clear();
        c.push_back(t);
    }

    // The ranks of a racing LAN race as the module's own row answers its
    // callers by address and as the race manager's rules ask them (in play
    // mode 3 through the rank gateway): the traffic runtime's rank, over
    // the host's car block laid as the car control's route lays it.
    const std::vector<TwinCase> ranks = c;
    for (const TwinCase& k : ranks) {
        if (k.routine != 0x45A2B0 || !k.runner_rank) continue;
        namespace nc = test::network_cars_race_cases;
        u32 state = 0, mode = 0;
        for (const TwinBytes& b : k.placed) {
            if (b.at == nc::kRaceState) state = b.bytes.at(0);
            if (b.at == nc::kGameMode) mode = b.bytes.at(0);
        }
        if (state != 16 || (mode != 3 && mode != 4)) continue;
        TwinCase t = k;
        t.runner_rank = false;
        c.push_back(t);
        t.manager_rank = true;
        c.push_back(t);
    }
    // The race entries' twin table's cases besides its connected test: each
    // appended, so that the cases before keep their numbers.
    for (TwinCase& k : test::lan_race_entry_cases::result_and_begin_cases()) c.push_back(std::move(k));
    // The send test of a player with nothing queued while no session is
    // open: there is no session's count for its own to pass.
    {
        TwinCase t = state_case(lan_race_states::shape_of(0x4F4B90), *twin_shape_state(0x4F4B90), true);
        t.name = "a send test without a session";
        t.placed.push_back(TwinBytes::words(0x7D68AC, {0}));
        c.push_back(t);
    }
    // The send test of a player whose own count has passed the session's,
    // and of one eight frames unsent, with an extra record waiting and
    // with none.
    {
        struct Held {
            const char* name;
            u32 sent, unsent, extra;
        };
        for (const Held h : {Held{"a send test of a player past the session's count", 5, 0, 0},
                             Held{"a send test of a player eight frames unsent with an extra record", 0, 8, 4},
                             Held{"a send test of a player eight frames unsent with nothing extra", 0, 8, 0}}) {
            TwinCase t = state_case(lan_race_states::shape_of(0x4F4B90), *twin_shape_state(0x4F4B90), true);
            t.name = h.name;
            for (TwinBytes& b : t.placed)
                if (b.at == twin(twin_state::kHostPlayer)) {
                    twin_state::put(b.bytes, 596, h.sent);
                    twin_state::put(b.bytes, twin_state::kFramesUnsent, h.unsent);
                    twin_state::put(b.bytes, twin_state::kExtraLength, h.extra);
                }
            c.push_back(t);
        }
    }
    // The racing count over an entry count past the 75 rows the count
    // walks at most.
    {
        namespace nc = test::network_cars_race_cases;
        std::vector<TwinBytes> s = nc::race(1000, 1, {nc::finished(900, 40), nc::E{}});
        s.push_back(TwinBytes::words(nc::kTable, {80}));
        c.push_back({"the racing count over a count past its 75 rows", 0x456C30, nc::kTable, {}, s, {}, 0, 0xFFFFFFFF});
        c.back().bulk = true;
    }
    // The send test of a player whose own count is one past the session's
    // (1,000), with nothing queued or unsent: sent for the count alone.
    {
        TwinCase t = state_case(lan_race_states::shape_of(0x4F4B90), *twin_shape_state(0x4F4B90), true);
        t.name = "a send test of a player one past the session's count";
        for (TwinBytes& b : t.placed)
            if (b.at == twin(twin_state::kHostPlayer)) {
                twin_state::put(b.bytes, 596, 1001);
                twin_state::put(b.bytes, twin_state::kFramesUnsent, 0);
                twin_state::put(b.bytes, twin_state::kExtraLength, 0);
            }
        c.push_back(t);
    }
    // The start sync as a peer's datagram brings it: a race control record
    // (0x4F6020) of sub-type 2, read where it lies. On the host, a guest's
    // ask of its race number and ask counter, whole and cut inside its
    // counter; on a guest, its host's answer with the countdown and cut
    // before it. A record cut short is refused, as the datagram's end
    // leaves it.
    {
        namespace st = test::lan_transport_steps;
        const u32 own = st::player_at(0), peer = st::player_at(1);
        struct Sync {
            const char* name;
            bool host;
            std::vector<std::uint8_t> record;
        };
        const std::vector<std::uint8_t> ask = {24, 2, 3, 0, 0, 0, 100, 0, 0, 0};
        const std::vector<std::uint8_t> answer = {24, 2, 3, 0, 0, 0, 101, 0, 0, 0, 0x45, 0x23};
        for (const Sync& k : {Sync{"a guest's start ask of its race, whole", true, ask},
                              Sync{"a guest's start ask cut inside its counter", true, {ask.begin(), ask.end() - 1}},
                              Sync{"the host's start answer with its countdown", false, answer},
                              Sync{"the host's start answer cut before its countdown", false,
                                   {answer.begin(), answer.end() - 2}}}) {
            std::vector<TwinBytes> s = st::ground({st::player(0, 0x0004, st::ip(10, 0, 0, 2)),
                                                   st::player(1, 0x0008, st::ip(10, 0, 0, 3)),
                                                   st::session({own, peer}, own, k.host ? own : peer, k.host)});
            s.push_back(TwinBytes::words(0x7D68A4, {3}));
            if (k.host) {
                s.push_back(TwinBytes::words(0x850B10, {7, 0x12345}));
            } else {
                s.push_back(TwinBytes::words(0x850B10, {9, 0}));
                s.push_back(TwinBytes::words(0x850B18, {104, 0, 0xFFFFFFFF, 0, 0}));
            }
            c.push_back({k.name, 0x4F6020, 0, {st::kView, peer}, st::join(std::move(s), st::reader(k.record, 1)), {}});
        }
    }
    // An entry built from a start record whose id the session's second
    // player holds: its set-up bytes, set-up word and name are the
    // player's, each apart from the record's.
    {
        TwinCase t = shaped_case(lan_race_states::shape_of(0x456560));
        t.name = "an entry of a record naming the session's second player";
        std::vector<std::uint8_t>& record = t.placed[1].bytes;
        twin_state::put(record, 0, 77);
        for (u32 i = 0; i < 3; ++i) record[8 + i] = static_cast<std::uint8_t>('a' + i);
        record[24] = 1, record[25] = 2;
        twin_state::put(record, 28, 0x300);
        for (TwinBytes& b : t.placed)
            if (b.at == 0x7D68AC) b = TwinBytes::words(0x7D68AC, {twin(0x400)});
        t.placed.push_back(TwinBytes::words(twin(0x400 + 20), {2, twin(0x600), twin(0x900)}));
        t.placed.push_back(TwinBytes::words(twin(0x600), {4}));
        std::vector<std::uint8_t> player(160, 0);
        twin_state::put(player, 0, 77);
        for (u32 i = 0; i < 15; ++i) player[32 + i] = static_cast<std::uint8_t>('K' + i);
        twin_state::put(player, 128, 0x10203);
        player[148] = 5, player[152] = 9;
        t.placed.push_back(TwinBytes::raw(twin(0x900), player));
        c.push_back(t);
    }
    // Racing frames of each kind of the far scale, off the hand-over and the
    // progress frames, with the own car 40 units into its stage: a progress
    // byte that scale leaves above 0.
    for (const u32 kind : {2u, 3u}) {
        TwinCase t{kind == 2 ? "a racing frame of kind 2 far into the stage" : "a racing frame of kind 3 far into the stage",
                   0x45A0C0, 0, {}, lan_race_states::race_frame(16, 33, kind), {}};
        for (TwinBytes& b : t.placed)
            if (b.at == lan_race_states::kOwnCar + 4140) b = TwinBytes::words(b.at, {std::bit_cast<u32>(40.0f)});
        c.push_back(t);
    }
    // A peer's state block read on a guest, from the host, at the bounds of
    // its record: the record's whole four entries, and two entries whose
    // last byte is the record's last (its head at 1, 15 bytes, 75 an entry).
    for (const u32 entries : {4u, 2u}) {
        TwinCase t = state_case(lan_race_states::shape_of(0x4F4950), *twin_shape_state(0x4F4950), false);
        t.name = entries == 4 ? "a state block of four entries from the host, on a guest"
                              : "a state block of two entries ending at its record's end, on a guest";
        t.self = twin(twin_state::kHostPlayer);
        std::vector<std::uint8_t>& r = t.placed[1].bytes;
        twin_state::put(r, 4, entries == 4 ? 0x150 : 1 + 15 + 75 * 2);
        for (std::size_t i = 0; i < 0x1C0; ++i) r[0x40 + i] = static_cast<std::uint8_t>(i);
        r[0x41] = 4, r[0x42] = 0, r[0x43] = static_cast<std::uint8_t>(entries);
        c.push_back(t);
    }
    // The race state body for a session player no entry holds (one that
    // joined after the start list was built): no body, length 0.
    {
        namespace nc = test::network_cars_race_cases;
        c.push_back({"a state body for a player without an entry", 0x457600, 0, {107, twin(0x800), 0x7DF350},
                     nc::race(1000, 0, {nc::E{}, nc::E{}}), {}, 0, 0xFFFFFFFF});
        c.back().bulk = true;
    }
    // The slot fill of a licence game session in the results over the race
    // data the race category holds, as the frontend's tables count it: the
    // rating sums the seven groups' grades of the active licence, and the
    // first group walks a category of no races, graded by its count alone.
    {
        TwinCase t = shaped_case(lan_race_states::shape_of(0x520840));
        t.name = "the slot of a licence game session over the race data, in the results";
        for (TwinBytes& b : t.placed)
            if (b.at == 0x7D68AC) b = TwinBytes::words(0x7D68AC, {0x98A650});
        for (const TwinBytes& b : lan_race_states::race_category(0x7C23E0)) t.placed.push_back(b);
        t.placed.push_back(TwinBytes::words(0x659944, {2}));
        t.placed.push_back(TwinBytes::words(0x78026C, {32}));
        t.placed.push_back(TwinBytes::words(0x7C24E4, {std::bit_cast<u32>(3.0f), std::bit_cast<u32>(4.0f)}));
        t.progress = std::make_shared<const platform::LicenseProgressTables>();
        t.counts_of_the_race_category = true;
        c.push_back(t);
    }
    // The drop of a silent peer whose entry names no player record (the
    // start record's id held by no session player), on the host that asks
    // its guests: the lost notice, and no goodbye, there being no player.
    {
        namespace rc = test::lan_race_entry_cases;
        std::vector<TwinBytes> s = rc::race(1001, true, {3, 746});
        s.push_back(TwinBytes::words(rc::entry(1), {0}));
        c.push_back({"a silent peer whose entry names no player record", 0x459F60, rc::kTable, {}, s, {}});
    }
    // A notice posted where the installation's font file is missing or did
    // not parse: the name's measure meets the missing font.
    {
        std::vector<std::uint8_t> ticker(408, 0);
        twin_state::put(ticker, 384, 1);
        twin_state::put(ticker, 388, 1);
        twin_state::put(ticker, 404, 1);
        twin_state::put(ticker, 24, 31);
        TwinCase t{"a notice without the font file", 0x459AA0, twin(0), {972, twin(0x200)},
                   {TwinBytes::raw(twin(0), ticker), TwinBytes::raw(twin(0x200), {'p', 'e', 'e', 'r', 0})}, {}, 0,
                   0xFFFFFFFF};
        t.no_font_pack = true;
        c.push_back(t);
    }
    // The oldest clock of the connected entries over a table whose entries
    // run past the end of the mapped bytes: the walk faults on both twins.
    {
        constexpr u32 kEnd = test_support::kTwinScratchSize;
        c.push_back({"the oldest clock over a table running off the map", 0x459BB0, twin(kEnd - 8), {},
                     {TwinBytes::words(twin(kEnd - 8), {2, twin(0)}), TwinBytes::words(0x7F1938, {1000})}, {}, 0,
                     0xFFFFFFFF});
    }
    // The rank in a racing LAN race whose first entry names a player record
    // at an address mapped nowhere: the traffic runtime's walk faults there
    // and latches, so that the race HUD's rank service and the player car's
    // control get no rank; the translation faults on the same read.
    {
        namespace nc = test::network_cars_race_cases;
        TwinCase t{"rank: an entry naming a player record off the map", 0x45A2B0, 0, {1},
                   nc::ranked(16, 3, nc::race(1000, 0, {nc::progressed(3.0f), nc::progressed(5.0f)})), {}, 0, 0xFF};
        t.placed.push_back(TwinBytes::words(nc::entry(0), {0x10}));
        TwinCase hud = t;
        hud.hud_rank = true;
        c.push_back(hud);
        // The same in a HUD frame whose services hold the sprite layer's
        // routine as missing already: that one stays the frame's fault.
        hud.hud_missing = 0x428320;
        c.push_back(hud);
        TwinCase runner = in_the_block(t);
        runner.runner_rank = true;
        c.push_back(runner);
    }
    return c;
}

// The race target's cases of several calls: the race through its start,
// and the host's race number built twice over one session, whose second
// build writes the bytes the first left (its sequence over the old one) and
// so sends nothing.
inline std::vector<TwinSteps> lan_race_family_steps() {
    std::vector<TwinSteps> out = test::lan_race_entry_cases::steps();
    const TwinCase build = state_case(lan_race_states::shape_of(0x5162F0), *twin_shape_state(0x5162F0), true);
    TwinSteps twice{"the host's race number built twice", build.placed, {}, {}};
    for (const char* name : {"the first build sends the race number", "the second build finds it unchanged"}) {
        test_support::TwinStep step;
        step.call = build;
        step.call.name = name;
        step.call.placed.clear();
        step.call.expected.clear();
        step.call.args[0] = 6;
        twice.steps.push_back(step);
    }
    out.push_back(twice);
    // The race control records a race's peers send (0x4F6020: a clock, a
    // progress mark, a start sync) as the transport target's cases of
    // several calls hand them on, each such call over its case's state in
    // turn: the start sync they pass on is the race's.
    for (const TwinSteps& k : transport_family_steps()) {
        TwinSteps controls{k.name, k.placed, k.peers, {}};
        for (const test_support::TwinStep& s : k.steps)
            if (s.call.routine == 0x4F6020) controls.steps.push_back(s);
        if (!controls.steps.empty()) out.push_back(std::move(controls));
    }
    return out;
}

}  // namespace velora::fuzz

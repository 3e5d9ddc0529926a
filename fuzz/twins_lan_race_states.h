// The LAN race target's cases laid by the states a race makes for the
// rows whose tables hold none of them: the race frame in each race state
// and race kind, the rank of a position in and out of a ranked race, the
// host's update writers of every kind, the racing count, the finish result
// and the slot fill of a game session. Each is a single call both twins
// make over the same bytes; the target compares what the callers read.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/twins_cases.h"
#include "translated/network/lan_race_entry_cases.h"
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
    return c;
}

}  // namespace velora::fuzz

// The LAN race entries' twin cases: liveness, the route words and their
// agreement, the oldest clock and recent states, the countdown, all done,
// the shared version, the grid slot, the ranks by finish and by position,
// the versus flag and the goodbye; each over the race entry table with its
// entries (their session player records in the scratch block) and the
// words around it. Read by the race twin table and the race family's
// differential target.
#pragma once

#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "support/network_twin_cases.h"

namespace velora::test::network_cars_race_cases {

using u32 = std::uint32_t;
using u8 = std::uint8_t;
using test_support::twin;
using test_support::TwinBytes;
using test_support::TwinCase;

inline constexpr u32 kTable = 0x7DE418, kClock = 0x7F1938, kOwn = 0x7DD138, kVersus = 0x850B04;
inline constexpr u32 kRaceState = 0x78026C, kGameMode = 0x780258, kRankTable = 0x7DF118;

// One entry as the cases give it.
struct E {
    u32 state = 3;  // the session player's
    bool named = true;
    u32 heard = 1000, state_clock = 1000, route_clock = 0, route = 0, route_length = 0;
    u32 finish_clock = 0, finish_time = 0, course = 0, version = 0, value = 0, version_clock = 0;
    u32 done = 0;
    float progress = 0.0f, reported = 0.0f;
};

// The table with its entries (their session player records in the scratch)
// and the words around it.
inline std::vector<TwinBytes> race(u32 clock, u8 versus, const std::vector<E>& es, u32 own = 0) {
    std::vector<TwinBytes> out;
    std::vector<u32> words(1 + 27 * 8, 0);
    words[0] = static_cast<u32>(es.size());
    for (std::size_t i = 0; i < es.size(); ++i) {
        const E& e = es[i];
        u32* w = &words[1 + 27 * i];
        w[0] = twin(0x100 * static_cast<u32>(i));
        w[1] = e.named ? 100 + static_cast<u32>(i) : 900;
        w[2] = 1;
        w[9] = e.state_clock, w[11] = e.route_clock, w[12] = e.route, w[13] = e.route_length;
        w[14] = e.finish_clock, w[15] = e.finish_time, w[16] = e.course, w[17] = e.version, w[18] = e.value;
        w[19] = e.version_clock, w[21] = e.heard, w[22] = e.done;
        w[25] = std::bit_cast<u32>(e.progress), w[26] = std::bit_cast<u32>(e.reported);
        out.push_back(TwinBytes::words(twin(0x100 * static_cast<u32>(i)), {100 + static_cast<u32>(i), 0, e.state}));
    }
    TwinBytes table{kTable, {}};
    for (u32 v : words)
        for (int b = 0; b < 4; ++b) table.bytes.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
    table.resolved = true;
    out.push_back(table);
    out.push_back(TwinBytes::words(kTable + 868, {0, 0, 0, 0, 0}));
    out.push_back(TwinBytes::words(kClock, {clock}));
    out.push_back(TwinBytes::raw(kVersus, {versus}));
    out.push_back(TwinBytes::raw(kOwn, {static_cast<std::uint8_t>(own)}));
    return out;
}
inline std::vector<TwinBytes> with(std::vector<TwinBytes> a, std::initializer_list<TwinBytes> more) {
    a.insert(a.end(), more);
    return a;
}
inline u32 entry(u32 i) { return kTable + 4 + 108 * i; }
inline E finished(u32 clock, u32 time) {
    E e;
    e.finish_clock = clock, e.finish_time = time, e.done = 1;
    return e;
}
inline E dropped() {
    E e;
    e.state = 7;
    return e;
}
inline E progressed(float p, float r = 0.0f) {
    E e;
    e.progress = p, e.reported = r;
    return e;
}
inline E stamped(u32 state_clock) {
    E e;
    e.state_clock = state_clock;
    return e;
}
inline E routed(u32 state_clock, u32 at, u32 route, u32 length) {
    E e;
    e.state_clock = state_clock, e.route_clock = at, e.route = route, e.route_length = length;
    return e;
}
inline E versioned(u32 v, u32 value, u32 at) {
    E e;
    e.version = v, e.value = value, e.version_clock = at;
    return e;
}
inline std::vector<TwinBytes> ranked(u32 state, u32 mode, std::vector<TwinBytes> a) {
    return with(std::move(a), {TwinBytes::words(kRaceState, {state}), TwinBytes::words(kGameMode, {mode}),
                               TwinBytes::raw(kRankTable, {4, 5, 6, 7})});
}

// The routines of the table the network module answers with rows of its
// own; the rest are the traffic runtime's (the rank of a position asks it
// in a racing LAN race, which needs the race's world).
inline bool network_module_answers(u32 routine) {
    return routine == 0x456870 || routine == 0x459BB0 || routine == 0x459D10 || routine == 0x4F53B0 ||
           routine == 0x4F4CD0;
}

inline const std::vector<TwinCase>& cases() {
    static const std::vector<TwinCase> table = [] {
        std::vector<TwinCase> c;
        const u32 out = twin(0x800);
        // Liveness: silence 254 and 255 in versus, the state, the name.
        E silent;
        silent.heard = 746;
        c.push_back({"alive: silence 254", 0x456670, entry(1), {}, race(1000, 1, {E{}, silent}), {}, 1, 0xFF});
        c.push_back({"alive: silence 255", 0x456670, entry(1), {}, race(1001, 1, {E{}, silent}), {}, 0, 0xFF});
        c.push_back({"alive: any silence outside versus", 0x456670, entry(1), {}, race(90000, 0, {E{}, silent}), {}, 1, 0xFF});
        c.push_back({"alive: state 5", 0x456670, entry(0), {}, race(1000, 0, {E{.state = 5}}), {}, 0, 0xFF});
        c.push_back({"alive: no longer named", 0x456670, entry(0), {}, race(1000, 0, {E{.named = false}}), {}, 0, 0xFF});
        // Route words 0, 0x2, 0x8; n = 0.
        for (auto [word, length] : {std::pair{0u, 14u}, std::pair{0x2u, 0u}, std::pair{0x8u, 1u}})
            c.push_back({"route word", 0x456720, kTable, {word}, race(10, 0, {E{}, E{}}),
                         {TwinBytes::words(kTable + 868, {word, length}), TwinBytes::words(entry(0) + 44, {0, word, length}),
                          TwinBytes::words(entry(1) + 44, {0, word, length})},
                         length, 0xFFFFFFFF, 4});
        c.push_back({"route, n = 0", 0x456720, kTable, {0x8}, race(10, 0, {}), {TwinBytes::words(kTable + 868, {0x8, 1})}, 1,
                     0xFFFFFFFF, 4});
        c.push_back({"route agreement", 0x459C30, kTable, {},
                     race(500, 0, {routed(400, 300, 0x10, 5), routed(350, 200, 0x20, 4), routed(390, 395, 0x30, 9)}),
                     {TwinBytes::words(kTable + 868, {0x10, 5})}});
        c.push_back({"route agreement, taken at the oldest state's clock", 0x459C30, kTable, {},
                     race(500, 0, {routed(400, 350, 0x10, 5), routed(350, 200, 0x20, 4)}),
                     {TwinBytes::words(kTable + 868, {0x10, 5})}});
        c.push_back({"route agreement, a dead entry", 0x459C30, kTable, {},
                     race(500, 0, {dropped(), routed(350, 200, 0x20, 4), routed(390, 395, 0x30, 9)}),
                     {TwinBytes::words(kTable + 868, {0x20, 4})}});
        // Oldest clock, recent states: n = 0, h >= 1, the wrapped limit.
        c.push_back({"oldest, n = 0", 0x459BB0, kTable, {}, race(1234, 0, {}), {}, 1234, 0xFFFFFFFF});
        c.push_back({"oldest of the live", 0x459BB0, kTable, {}, race(1000, 0, {stamped(995), dropped(), stamped(999)}), {}, 995,
                     0xFFFFFFFF});
        const auto recent = race(1000, 0, {stamped(995), stamped(990), stamped(999)});
        c.push_back({"recent, h = 1", 0x4569D0, kTable, {1}, recent, {}, 0, 0xFF, 4});
        c.push_back({"recent, h = -10", 0x4569D0, kTable, {static_cast<u32>(-10)}, recent, {}, 1, 0xFF, 4});
        c.push_back({"recent, h = -9", 0x4569D0, kTable, {static_cast<u32>(-9)}, recent, {}, 0, 0xFF, 4});
        c.push_back({"recent, wrapped limit", 0x4569D0, kTable, {static_cast<u32>(-10)},
                     race(5, 0, {stamped(995)}), {}, 0, 0xFF, 4});
        c.push_back({"recent, n = 0", 0x4569D0, kTable, {0}, race(5, 0, {}), {}, 1, 0xFF, 4});
        // Countdown: 1000 seen at 1000 and 1600, a dropped finisher counted.
        E late = dropped();
        late.finish_clock = 1000;
        c.push_back({"countdown at 1000", 0x456790, kTable, {}, race(1000, 0, {E{}, late, finished(1200, 3)}), {}, 598, 0xFFFFFFFF});
        c.push_back({"countdown at 1600", 0x456790, kTable, {}, race(1600, 0, {E{}, late}), {}, static_cast<u32>(-2), 0xFFFFFFFF});
        c.push_back({"countdown, nobody finished", 0x456790, kTable, {}, race(1600, 0, {E{}}), {}, 0, 0xFFFFFFFF});
        // All done.
        E done;
        done.done = 1;
        c.push_back({"all done, n = 0", 0x456870, kTable, {}, race(1, 0, {}), {}, 1, 0xFF});
        c.push_back({"all done but a dead one", 0x456870, kTable, {}, race(1, 0, {done, dropped(), done}), {}, 1, 0xFF});
        c.push_back({"one live racing", 0x456870, kTable, {}, race(1, 0, {done, E{}}), {}, 0, 0xFF});
        // Shared version: equal versions, a higher one, a raise.
        c.push_back({"version, equal", 0x4568E0, kTable, {2, out, 0},
                     with(race(999, 0, {versioned(6, 1, 0), versioned(6, 61, 610)}), {TwinBytes::words(out, {0xBEEF})}),
                     {TwinBytes::words(entry(0) + 68, {6, 1, 0}), TwinBytes::words(out, {1})}, 0, 0xFF, 12});
        c.push_back({"version, higher, first on equal", 0x4568E0, kTable, {2, out, 0},
                     with(race(999, 0, {versioned(3, 1, 0), versioned(6, 61, 610), versioned(6, 62, 620)}),
                          {TwinBytes::words(out, {0xBEEF})}),
                     {TwinBytes::words(entry(0) + 68, {6, 61, 610}), TwinBytes::words(out, {61})}, 1, 0xFF, 12});
        c.push_back({"version, raised by one", 0x4568E0, kTable, {7, out, 1},
                     with(race(999, 0, {versioned(7, 1, 0), E{}}),
                          {TwinBytes::words(out, {0xBEEF}), TwinBytes::words(kTable + 884, {20})}),
                     {TwinBytes::words(entry(0) + 68, {8, 0xBEEF, 999}), TwinBytes::words(kTable + 880, {0xBEEF, 21})}, 1,
                     0xFF, 12});
        c.push_back({"grid slot", 0x456E00, 0, {1}, with(race(1, 0, {E{}, E{}}), {TwinBytes::words(entry(1) + 92, {5})}), {}, 5,
                     0xFFFFFFFF});
        // Ranks by finish: ties, a stale state, done without a time, dropped.
        const auto ties = race(1000, 0, {stamped(990), finished(900, 50), finished(900, 40), finished(900, 40)});
        c.push_back({"finish tie, the lower first", 0x459D10, kTable, {2}, ties, {}, 0, 0xFFFFFFFF, 4});
        c.push_back({"finish tie, the higher after", 0x459D10, kTable, {3}, ties, {}, 1, 0xFFFFFFFF, 4});
        c.push_back({"finish behind a stale state", 0x459D10, kTable, {2},
                     race(1000, 0, {stamped(899), finished(900, 50), finished(900, 40)}), {}, 0xFFFFFFFF, 0xFFFFFFFF, 4});
        E done_at = done;
        done_at.course = 30;
        E ahead = done;
        ahead.course = 40;
        c.push_back({"done without a time", 0x459D10, kTable, {3},
                     race(1000, 0, {ahead, finished(900, 50), finished(900, 40), done_at}), {}, 3, 0xFFFFFFFF, 4});
        c.push_back({"racing live: unsettled", 0x459D10, kTable, {0}, race(1000, 0, {E{}, E{}}), {}, 0xFFFFFFFF, 0xFFFFFFFF, 4});
        c.push_back({"dropped: behind", 0x459D10, kTable, {1}, race(1000, 0, {E{}, dropped(), E{}, dropped()}), {}, 2, 0xFFFFFFFF, 4});
        // Record numbers compare signed: no record stands before -1, so only
        // the live ones count.
        c.push_back({"record -1: the live ones ahead", 0x459D10, kTable, {0xFFFFFFFF},
                     race(1000, 0, {E{}, dropped(), E{}}), {}, 2, 0xFFFFFFFF, 4});
        // A live record past the count is no record of the race.
        c.push_back({"dropped: a live record past the count stands nowhere", 0x459D10, kTable, {1},
                     with(race(1000, 0, {E{}, dropped(), E{}}), {TwinBytes::words(kTable, {2})}), {}, 1, 0xFFFFFFFF, 4});
        // The rank of a position.
        c.push_back({"rank: state 18 reads the table", 0x45A2B0, 0, {2}, ranked(18, 4, race(1, 0, {E{}})), {}, 6, 0xFF});
        c.push_back({"rank: mode 1", 0x45A2B0, 0, {2}, ranked(16, 1, race(1, 0, {E{}})), {}, 0, 0xFF});
        c.push_back({"rank: by progress, the reported one", 0x45A2B0, 0, {0},
                     ranked(16, 3, race(1000, 0, {progressed(5.0f), progressed(0.0f, 7.0f), progressed(5.0f)})), {}, 1, 0xFF});
        c.push_back({"rank: all done, by finish", 0x45A2B0, 0, {1},
                     ranked(16, 4, race(1000, 0, {finished(900, 50), finished(900, 40)})), {}, 0, 0xFF});
        // A record that is not live stands at progress 0.0, ahead of a live
        // negative progress.
        c.push_back({"rank: negative progress counts a dropped player", 0x45A2B0, 0, {1},
                     ranked(16, 3, race(1000, 0, {dropped(), progressed(-1.0f)})), {}, 1, 0xFF});
        c.push_back({"versus flag", 0x4F53B0, 0, {}, race(1, 1, {}), {}, 1, 0xFF});
        c.push_back({"goodbye, reason 5: marked left, nothing sent", 0x4F4CD0, twin(0x100), {5},
                     with(race(1, 0, {E{}, E{}}), {}), {TwinBytes::words(twin(0x108), {7})}, 0, 0, 4});
        return c;
    }();
    return table;
}
}  // namespace velora::test::network_cars_race_cases

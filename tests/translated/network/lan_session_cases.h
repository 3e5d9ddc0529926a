// The LAN game session's twin cases: the state byte both ways, the send test
// and the comparator, the slot reset and fill, the start's arming, failure
// and clock, the guest object's and listener's close, the arming of the
// listener at 0x988F1C, the random race, the writers of updates 0 to 3,
// the interface listing and the local address pick, and the race set-up
// record's name.
#pragma once

#include <bit>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/lan_twin_rulings.h"
#include "support/network_twin_cases.h"

namespace velora::test::lan_session_cases {

using test_support::TwinBytes;
using test_support::TwinCase;
using test_support::twin;

inline constexpr std::uint32_t kPlayer = twin(0x000), kOther = twin(0x900), kSession = twin(0x1000),
                               kPair = twin(0x1800), kPayload = twin(0x1900), kWriter = twin(0x1A00),
                               kWriterData = twin(0x1A40);
inline constexpr std::uint32_t kCurrent = 0x7D68AC, kGuest = 0x98A628, kNone = 0xFFFFFFFF;
// The address of the interface table's first entry (76 bytes an entry).
inline constexpr std::uint32_t kInterfaceAddress = 0x85AFC0;

inline TwinBytes W(std::uint32_t at, std::initializer_list<std::uint32_t> w) { return TwinBytes::words(at, w); }
inline TwinBytes B(std::uint32_t at, std::vector<std::uint8_t> b) { return TwinBytes::raw(at, std::move(b)); }

// A race setup record as the random race leaves it: the game's generator
// seeded with the start tick count, five draws into +4, +5, +8, +9 and +11,
// every other byte as it was.
inline std::vector<std::uint8_t> random_race(std::uint32_t count, std::vector<std::uint8_t> record) {
    std::uint32_t s = count;
    auto draw = [&s] {
        s = s * 214013u + 2531011u;
        return (s >> 16) & 0x7FFF;
    };
    const std::uint32_t r = draw() % 4, kind = r == 3 ? 0 : r;
    record[4] = static_cast<std::uint8_t>(kind);
    record[5] = static_cast<std::uint8_t>(draw() % (kind == 2 ? 4 : kind == 1 ? 20 : 2));
    record[8] = static_cast<std::uint8_t>(draw() % 2);
    record[9] = draw() % 100 > 49 ? 1 : 0;
    record[11] = draw() % 100 > 49 ? 1 : 0;
    return record;
}

inline std::vector<TwinCase> lan_session_twin_cases() {
    std::vector<TwinCase> t;
    // ---- State byte ----
    t.push_back({"pack two flagged slots and -1", 0x4F4700, kPlayer, {},
                 {W(kPlayer + 8, {3, kNone}), W(kPlayer + 24, {2}), B(kPlayer + 75, {1}), B(kPlayer + 211, {1})},
                 {}, 0x33, 0xFFFFFFFF, 0, {}});
    t.push_back({"pack no slot", 0x4F4700, kPlayer, {}, {W(kPlayer + 8, {0x1B, 1}), W(kPlayer + 24, {0})}, {}, 0x4B,
                 0xFFFFFFFF, 0, {}});
    t.push_back({"unpack 0x33: -1 comes back as 0", 0x4F4740, kPlayer, {0x33},
                 {W(kPlayer + 8, {0, kNone}), W(kPlayer + 24, {2})},
                 {W(kPlayer + 8, {3, 0}), B(kPlayer + 75, {1}), B(kPlayer + 211, {1})}, 0, 0, 4, {}});
    t.push_back({"unpack without bits 5 and 6 keeps +12", 0x4F4740, kPlayer, {0x94},
                 {W(kPlayer + 8, {0, 2}), W(kPlayer + 24, {4})},
                 {W(kPlayer + 8, {4, 2}), B(kPlayer + 75, {1}), B(kPlayer + 211, {0}), B(kPlayer + 347, {0}),
                  B(kPlayer + 483, {1})},
                 0, 0, 4, {}});
    t.push_back({"unpack with a negative seat count sets no seat", 0x4F4740, kPlayer, {0x33},
                 {W(kPlayer + 8, {0, kNone}), W(kPlayer + 24, {0xDC000002})},
                 {W(kPlayer + 8, {3, 0}), B(kPlayer + 75, {0}), B(kPlayer + 211, {0})}, 0, 0, 4, {}});
    t.push_back({"pack with a negative seat count flags no seat", 0x4F4700, kPlayer, {},
                 {W(kPlayer + 8, {3, kNone}), W(kPlayer + 24, {0xDC000002}), B(kPlayer + 75, {1}), B(kPlayer + 211, {1})},
                 {}, 0x03, 0xFFFFFFFF, 0, {}});
    // ---- Send test and comparator ----
    t.push_back({"queued bytes may be sent", 0x4F4B90, kPlayer, {}, {W(kPlayer + 672, {4})}, {}, 1, 0xFF, 0, {}});
    t.push_back({"a newer stamp may be sent", 0x4F4B90, kPlayer, {},
                 {W(kCurrent, {kSession}), W(kSession + 144, {10}), W(kPlayer + 596, {11})}, {}, 1, 0xFF, 0, {}});
    t.push_back({"seven frames are not enough", 0x4F4B90, kPlayer, {},
                 {W(kCurrent, {kSession}), W(kSession + 144, {10}), W(kPlayer + 596, {10}), W(kPlayer + 652, {7}),
                  W(kPlayer + 2136, {1})},
                 {}, 0, 0xFF, 0, {}});
    t.push_back({"without a session the silence is not tested", 0x4F4B90, kPlayer, {},
                 {W(kCurrent, {0}), W(kPlayer + 596, {11})}, {}, 0, 0xFF, 0, {}});
    t.push_back({"a negative frame count is not past seven", 0x4F4B90, kPlayer, {},
                 {W(kCurrent, {kSession}), W(kSession + 144, {10}), W(kPlayer + 596, {10}),
                  W(kPlayer + 652, {0xFFFFFFFF}), W(kPlayer + 2136, {1})},
                 {}, 0, 0xFF, 0, {}});
    t.push_back({"ids 8 and 4 compare to 4", 0x4F4680, 0, {kPair, kPair + 4},
                 {W(kPair, {kPlayer, kOther}), B(kPlayer, {8, 0}), B(kOther, {4, 0})}, {}, 4, 0xFFFFFFFF, 0, {}});
    // ---- Slot reset ----
    {
        std::vector<std::uint8_t> filled(136, 0xAA);
        std::vector<std::uint8_t> after(filled);
        auto put = [&](std::uint32_t at, std::uint32_t v, std::uint32_t n) {
            for (std::uint32_t i = 0; i < n; ++i) after[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        };
        put(0, 0, 1);
        for (std::uint32_t at : {24u, 28u, 32u, 36u, 44u, 52u, 104u, 116u, 120u, 124u}) put(at, 0, 4);
        put(40, 0, 2);
        put(42, 0, 2);
        put(56, kNone, 4);
        put(60, kNone, 4);
        put(128, 0, 1);
        t.push_back({"slot reset keeps the profile's values", 0x5207F0, kPlayer + 32, {}, {B(kPlayer + 32, filled)},
                     {B(kPlayer + 32, after)}, 0, 0, 0, {}});
    }
    // ---- Slot fill ----
    // Outside the game session and LAN mode 2: the slot id, no completion,
    // a profile divisor of 0. The licence name is cut at the 16 bytes the
    // state record sends; an unset choice byte (0xFF) and 0x80 are negative
    // words; +32 is cleared.
    {
        const std::uint32_t e = kPlayer + 32;
        std::vector<std::uint8_t> filled(136, 0xEE);
        filled[40] = 0x05;
        filled[41] = 0x01;
        std::vector<std::uint8_t> licence(20, 'p');
        licence.push_back('z');
        licence.push_back(0);
        std::vector<std::uint8_t> cut(16, 'p');
        cut.push_back(0);
        auto f32 = [](float v) { return std::bit_cast<std::uint32_t>(v); };
        t.push_back({"slot fill: names cut, choices sign-extended", 0x520840, e, {0},
                     {B(e, filled), W(kCurrent, {0}), W(0x659944, {0}), TwinBytes::text(0x830C10, "Driver"),
                      B(0x7C23E0, licence), W(0x7C23F8, {11, 12, 13, f32(1.5f)}),
                      W(0x7C24E4, {f32(3.0f), 0, 14, f32(2.5f)}), B(0x655B59, {0xFF, 0x01}), B(0x830374, {0x80})},
                     {TwinBytes::text(e, "Driver"), W(e + 24, {0x105, 0, 0}), B(e + 36, {0xEE, 0xEE, 0xEE, 0xEE}),
                      B(e + 42, {0, 0}), B(e + 64, {0xEE, 0xEE, 0xEE, 0xEE}), W(e + 68, {0, f32(1.5f)}), B(e + 76, cut),
                      B(e + 93, {0xEE, 0xEE, 0xEE}), W(e + 96, {f32(2.5f), 14, 12, 13, 11, kNone, 1, 0xFFFFFF80u}),
                      B(e + 128, {0xEE})},
                     0, 0, 4, {0x48B140, 0x48B160, 0x48B180}});
    }
    // ---- Race entries ----
    // The first entry's id is held by no session player, so it names no
    // player record: it is not live, and the second, live and done, answers.
    for (const std::uint8_t done : {1, 0}) {
        const std::uint32_t table = twin(0x100), second = table + 4 + 108;
        t.push_back({done ? "all done past an entry naming no player" : "not all done past an entry naming no player",
                     0x456870, table, {},
                     {W(table, {2}), W(table + 4, {0, 7}), W(second, {kOther, 5}), B(second + 88, {done}),
                      W(kOther, {5, 0, 3}), B(0x850B04, {0})},
                     {}, done, 0xFF, 0, {}});
    }
    {
        const std::uint32_t table = twin(0x100), second = table + 4 + 108;
        t.push_back({"the oldest clock past an entry naming no player", 0x459BB0, table, {},
                     {W(table, {2}), W(table + 4, {0, 7}), W(second, {kOther, 5}), W(second + 36, {3}),
                      W(kOther, {5, 0, 3}), B(0x850B04, {0}), W(0x7F1938, {10})},
                     {}, 3, 0xFFFFFFFF, 0, {}});
    }
    // The drop of the lost players passes an entry that names no player and
    // never joined; the count it leaves in EAX no caller reads (the ruling).
    t.push_back({"no drop of an entry naming no player", 0x459F60, twin(0x100), {},
                 {W(twin(0x100), {1, 0, 7}), W(0x7D68AC, {0}), B(0x850B04, {0})}, {W(twin(0x100), {1, 0, 7})}, 1,
                 0xFFFFFFFF, 0, {}, test_support::lan_twin_ruling_reason(0x459F60)});
    // Outside the ranked race the rank is the table's byte of the car's
    // byte; a wider word is no car's byte (the ruling).
    t.push_back({"the rank of a word wider than the car's byte", 0x45A2B0, 0, {0x105},
                 {W(0x78026C, {0}), B(0x7DF118 + 5, {7}), B(0x7DF118 + 0x105, {9})}, {}, 0x109, 0xFFFFFFFF, 0, {},
                 test_support::lan_twin_ruling_reason(0x45A2B0)});
    // A session whose own player or host has left: the line-up test takes
    // the own id as 0, and no start question or answer goes out.
    t.push_back({"in the line-up once the own player left", 0x4904E0, 0, {},
                 {W(kCurrent, {kSession}), W(kSession + 88, {0, kOther, 1}), B(0x7D68E0, {3, 0})}, {}, 1, 0xFF, 0,
                 {}});
    t.push_back({"a negative line-up count holds no record", 0x4904E0, 0, {},
                 {W(kCurrent, {kSession}), W(kSession + 88, {0, kOther, 0xA3000001}), B(0x7D68E0, {3, 0}),
                  W(0x7D68A4, {5}), W(0x7D68A8, {0})},
                 {W(0x7D68A8, {5})}, 0, 0xFF, 0, {}});
    t.push_back({"no start question once the host left", 0x4F55D0, 0, {},
                 {W(kCurrent, {kSession}), W(kSession + 88, {kPlayer, 0})}, {}, 0, 0, 0, {}});
    // A guest's start question: record 24, kind 2, the race number and the
    // start's ticks, queued to the host's writer behind its two-byte head.
    t.push_back({"the start question queued to the host", 0x4F55D0, 0, {},
                 {W(kCurrent, {kSession}), W(kSession + 88, {kOther, kPlayer}),
                  W(kPlayer + 664, {0x627C48, kWriterData, 0, 1304}), W(0x7D68A4, {0x105}), W(0x850B18, {0x123456})},
                 {B(kWriterData + 2, {24, 2, 0x05, 0x01, 0, 0, 0x56, 0x34, 0x12, 0}), W(kPlayer + 672, {12}),
                  W(kPlayer + 1988, {2})},
                 0, 0, 0, {}});
    t.push_back({"no start answer once the own player left", 0x516550, 0, {},
                 {W(kCurrent, {kSession}), W(kSession + 88, {0, kOther})}, {}, 0, 0, 0, {}});
    // A mission past the three: the translation takes the word after the
    // table's three for its stage records and grades them, the native row
    // answers 7 (the ruling). Every stage on course 0, each grade 1: a sum
    // of 82 over the 41 categories.
    t.push_back({"the grade of a mission past the three", 0x4E8230, 0, {3, kPlayer},
                 {W(0x84B7EC, {kSession}), B(kPlayer + 878, {0x11, 0x11})}, {}, 1, 0xFFFFFFFF, 0, {},
                 test_support::lan_twin_ruling_reason(0x4E8230)});
    // ---- Start ----
    t.push_back({"arm from 0", 0x4F5360, 0, {}, {W(0x850B04, {1}), W(0x850B10, {0})},
                 {B(0x850B04, {0}), W(0x850B10, {2})}, 0, 0xFFFFFFFF, 0, {}});
    // The arming answers the state it found, armed or not.
    t.push_back({"arming in state 7 changes nothing", 0x4F5360, 0, {}, {W(0x850B04, {1}), W(0x850B10, {7})},
                 {B(0x850B04, {1}), W(0x850B10, {7})}, 7, 0xFFFFFFFF, 0, {}});
    t.push_back({"arming once armed changes nothing", 0x4F5360, 0, {}, {W(0x850B04, {0}), W(0x850B10, {2})},
                 {B(0x850B04, {0}), W(0x850B10, {2})}, 2, 0xFFFFFFFF, 0, {}});
    t.push_back({"the failed start", 0x4F53A0, 0, {}, {W(0x850B10, {1})}, {}, 1, 0xFF, 0, {}});
    t.push_back({"no failure in state 9", 0x4F53A0, 0, {}, {W(0x850B10, {9})}, {}, 0, 0xFF, 0, {}});
    t.push_back({"the guest's first echo", 0x4F53D0, 0, {kPayload, kOther},
                 {W(kCurrent, {kSession}), B(kSession + 7, {0}), W(kSession + 92, {kOther}), W(0x850B10, {9}),
                  W(0x7D68A4, {3}), W(0x850B18, {104}), W(0x850B20, {kNone}), W(0x850B28, {0}),
                  W(kPayload, {3, 100, 100})},
                 {W(0x850B14, {200704}), W(0x850B20, {4096}), W(0x850B28, {100})}, 0, 0, 0, {}});
    t.push_back({"a stale echo", 0x4F53D0, 0, {kPayload, kOther},
                 {W(kCurrent, {kSession}), B(kSession + 7, {0}), W(kSession + 92, {kOther}), W(0x850B10, {9}),
                  W(0x7D68A4, {3}), W(0x850B18, {104}), W(0x850B14, {5}), W(0x850B20, {7}), W(0x850B28, {100}),
                  W(kPayload, {3, 100, 100})},
                 {W(0x850B14, {5}), W(0x850B20, {7}), W(0x850B28, {100})}, 0, 0, 0, {}});
    t.push_back({"averages truncate toward zero", 0x4F53D0, 0, {kPayload, kOther},
                 {W(kCurrent, {kSession}), B(kSession + 7, {0}), W(kSession + 92, {kOther}), W(0x850B10, {9}),
                  W(0x7D68A4, {3}), W(0x850B18, {110}), W(0x850B14, {1}), W(0x850B20, {static_cast<std::uint32_t>(-2051)}),
                  W(0x850B28, {100}), W(kPayload, {3, 108, 0})},
                 {W(0x850B14, {1}), W(0x850B20, {kNone})}, 0, 0, 0, {}});
    t.push_back({"an older echo", 0x4F53D0, 0, {kPayload, kOther},
                 {W(kCurrent, {kSession}), B(kSession + 7, {0}), W(kSession + 92, {kOther}), W(0x850B10, {9}),
                  W(0x7D68A4, {3}), W(0x850B18, {104}), W(0x850B14, {5}), W(0x850B20, {7}), W(0x850B28, {100}),
                  W(kPayload, {3, 99, 100})},
                 {W(0x850B14, {5}), W(0x850B20, {7}), W(0x850B28, {100})}, 0, 0, 0, {}});
    // The host's answer: the ask's two words and the countdown's low half,
    // queued to the asking player's empty packet behind its head word; the
    // queue leaves the packet's write position behind the head word.
    t.push_back({"the host answers an ask of its race", 0x4F53D0, 0, {kPayload, kOther},
                 {W(kCurrent, {kSession}), B(kSession + 7, {1}), W(0x850B10, {7}), W(0x7D68A4, {3}),
                  W(0x850B14, {0x12345}), W(kPayload, {3, 100}),
                  W(kOther + 0x298, {0x627C48, kOther + 0x2AC, 0, 1304, 0})},
                 {W(kOther + 0x2A0, {14, 1304, 2}), B(kOther + 0x2AC, {0, 0, 24, 2, 3, 0, 0, 0, 100, 0, 0, 0, 0x45, 0x23}),
                  W(0x850B14, {0x12345})},
                 0, 0, 0, {}});
    t.push_back({"the host ignores an ask from no known player", 0x4F53D0, 0, {kPayload, 0},
                 {W(kCurrent, {kSession}), B(kSession + 7, {1}), W(0x850B10, {7}), W(0x7D68A4, {3}),
                  W(0x850B14, {0x12345}), W(kPayload, {3, 100})},
                 {W(0x850B14, {0x12345})}, 0, 0, 0, {}});
    t.push_back({"the host ignores an ask of another race", 0x4F53D0, 0, {kPayload, kOther},
                 {W(kCurrent, {kSession}), B(kSession + 7, {1}), W(0x850B10, {7}), W(0x7D68A4, {3}),
                  W(kPayload, {4, 100}), W(kOther + 0x298, {0x627C48, kOther + 0x2AC, 0, 1304, 0})},
                 {W(kOther + 0x2A0, {0})}, 0, 0, 0, {}});
    t.push_back({"without a session nothing is read", 0x4F53D0, 0, {kPayload, kOther},
                 {W(kCurrent, {0}), W(0x850B10, {9}), W(0x7D68A4, {3}), W(0x850B18, {104}), W(0x850B14, {5}),
                  W(0x850B20, {kNone}), W(0x850B28, {0}), W(kPayload, {3, 100, 100})},
                 {W(0x850B14, {5}), W(0x850B20, {kNone}), W(0x850B28, {0})}, 0, 0, 0, {}});
    // ---- Guest object and listener close, the listener armed ----
    t.push_back({"guest close", 0x4355F0, kGuest, {},
                 {W(kGuest + 4, {7, 9, 5}), W(kGuest + 20, {6, 3, 2}), B(kGuest + 32, {1}), W(kGuest + 36, {0x5150})},
                 {W(kGuest + 4, {0, 0, kNone}), W(kGuest + 20, {0, 3, 2}), B(kGuest + 32, {0}), W(kGuest + 36, {0x5150})},
                 0, 0, 0, {}});
    t.push_back({"listener close", 0x491CC0, kPlayer, {}, {W(kPlayer + 4, {7, 9, 5, 0x88, 6})},
                 {W(kPlayer + 4, {0, 0, kNone, 0x88, 0})}, 0, 0, 0, {}});
    // The frame's gate reads the event of the listener it is given, not the
    // link listener's: one with an event waiting only drains, over a running
    // session and a link listener that has none.
    t.push_back({"a listener with an event waiting drains its frame", 0x490940, kPlayer, {},
                 {W(kCurrent, {kSession}), B(kSession + 5, {1}), W(kPlayer + 4, {2, 9, kNone}), B(kPlayer + 20, {0}),
                  W(0x830BEC, {0x5C1BE8, 0, 0, kNone}), W(0x830BE8, {5})},
                 {W(0x830BE8, {0}), W(kPlayer + 4, {2, 9, kNone}), W(0x830BF0, {0})}, 0, 0xFFFFFFFF, 0,
                 {0x400C00}});  // the receive import, in the fixture
    t.push_back({"made current, the listener at 0x988F1C armed", 0x435EF0, kSession, {},
                 {W(0x988F20, {7, 9, 5}), W(0x988F34, {4, 0, 0})},
                 {W(kCurrent, {kSession}), W(0x988F20, {1, 0, kNone}), W(0x988F34, {0, 0, 1})}, 0, 0, 0, {}});
    // ---- Update writers ----
    {
        std::vector<std::uint8_t> settings(40);
        for (std::uint32_t i = 0; i < 40; ++i) settings[i] = static_cast<std::uint8_t>(0x30 + i);
        t.push_back({"update 1's race settings", 0x515EE0, 0, {kWriter},
                     {B(0x65A7A4, settings), W(kWriter, {0x627C48, kWriterData, 0, 256, 0})},
                     {W(kWriter + 8, {40}), W(kWriter + 16, {40}), B(kWriterData, settings)}, 0, 0, 0, {}});
    }
    // ---- Random race ----
    // Seeded from the start tick count at every call, whatever the generator
    // drew before: one count gives one race.
    {
        const std::vector<std::uint8_t> kept(12, 0xEE);
        const std::uint32_t record = twin(0x1C00), settings = 0x65A7A4;
        for (const std::uint32_t count : {77u, 0xFFFFFFFFu})
            t.push_back({count == 77 ? "the random race from the start tick count" : "the random race from a count of -1",
                         0x490FD0, record, {}, {B(record, kept), W(0x850B18, {count})},
                         {B(record, random_race(count, kept))}, 0, 0, 0, {}});
        t.push_back({"the random race into the race settings", 0x48F960, 0x659930, {}, {B(settings, kept), W(0x850B18, {5})},
                     {B(settings, random_race(5, kept))}, 0, 0, 0, {}});
    }
    // Update 6 rebuilt with a count word past the ten players a session
    // lists: the ten are marked but the own one, the word after them is no
    // player's.
    {
        const std::uint32_t past = twin(0x1C00), update6 = 0x63AFB0 + 1328 * 6;
        t.push_back({"all ready past a count of ten players", 0x516440, 0, {},
                     {W(kCurrent, {kSession}), W(kSession + 20, {11, kPlayer, kOther, kOther, kOther, kOther, kOther,
                                                                 kOther, kOther, kOther, kOther, past}),
                      W(kSession + 88, {kPlayer}), W(kSession + 128, {4}), W(0x7D68A4, {3}),
                      W(update6, {0x627C48, kWriterData, 0, 256, 0})},
                     {W(update6 + 8, {6, 256, 5}), B(kWriterData, {6, 5, 0, 0, 0, 3}), W(kSession + 128, {5}),
                      B(kPlayer + 606, {0}), B(kOther + 606, {1}), B(past + 606, {0})},
                     0, 0, 0, {}});
    }
    // Updates 2 and 3 with count words past the ten players a session lists
    // and the four seats a player has: the writers stop at both, whatever
    // the words say, and the player after the ten is no player's.
    {
        const std::uint32_t past = twin(0x1C00), game = 0x98A650;
        std::vector<std::uint8_t> ten;
        for (int i = 0; i < 10; ++i) ten.insert(ten.end(), {0x01, 0x02, 0x01});
        t.push_back({"update 2 past a count of ten players", 0x515EF0, 0, {kWriter},
                     {W(kCurrent, {kSession}),
                      W(kSession + 20, {11, kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther,
                                        kOther, past}),
                      W(kOther, {0x0201}), W(kOther + 8, {1, kNone}), W(past, {0x0A0B}), W(past + 8, {2, kNone}),
                      W(kWriter, {0x627C48, kWriterData, 0, 256, 0})},
                     {W(kWriter + 8, {30}), W(kWriter + 16, {30}), B(kWriterData, ten), B(kWriterData + 30, {0, 0, 0})},
                     0, 0, 0, {}});
        std::vector<std::uint8_t> seats;
        std::vector<TwinBytes> laid{W(kCurrent, {game}), W(game + 20, {1, kPlayer}), W(kPlayer + 8, {1}),
                                    W(kPlayer + 24, {5}), W(kWriter, {0x627C48, kWriterData, 0, 256, 0})};
        for (std::uint8_t j = 0; j < 5; ++j) {
            laid.push_back(B(kPlayer + 72 + 136 * j, {static_cast<std::uint8_t>(0x11 + j), 0x20}));
            laid.push_back(W(kPlayer + 88 + 136 * j, {0xA0u + j}));
            if (j < 4) seats.insert(seats.end(), {static_cast<std::uint8_t>(0x11 + j), 0x20,
                                                  static_cast<std::uint8_t>(0xA0 + j), 0, 0, 0});
        }
        t.push_back({"update 3 past a count of four seats", 0x515F70, 0, {kWriter}, laid,
                     {W(kWriter + 8, {24}), W(kWriter + 16, {24}), B(kWriterData, seats),
                      B(kWriterData + 24, {0, 0, 0, 0, 0, 0})},
                     0, 0, 0, {}});
        std::vector<std::uint8_t> first;
        for (int i = 0; i < 10; ++i) first.insert(first.end(), {0x31, 0x32, 0xB0, 0, 0, 0});
        t.push_back({"update 3 past a count of ten players", 0x515F70, 0, {kWriter},
                     {W(kCurrent, {game}),
                      W(game + 20, {11, kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther, kOther,
                                    past}),
                      W(kOther + 8, {1}), W(kOther + 24, {1}), B(kOther + 72, {0x31, 0x32}), W(kOther + 88, {0xB0}),
                      W(past + 8, {1}), W(past + 24, {1}), B(past + 72, {0x41, 0x42}), W(past + 88, {0xC0}),
                      W(kWriter, {0x627C48, kWriterData, 0, 256, 0})},
                     {W(kWriter + 8, {60}), W(kWriter + 16, {60}), B(kWriterData, first),
                      B(kWriterData + 60, {0, 0, 0, 0, 0, 0})},
                     0, 0, 0, {}});
    }
    t.push_back({"update 0 outside the game session writes nothing", 0x515EC0, 0, {kWriter},
                 {W(kCurrent, {kSession}), W(kWriter, {0x627C48, kWriterData, 0, 256, 0})},
                 {W(kWriter + 8, {0}), W(kWriter + 16, {0})}, 0, 0, 0, {}});
    // ---- The names' marks over a session's players ----
    // With no name slot left unmarked, the next unmarked entry of a player
    // other than the local one and the host is marked: a player in state 7
    // (done with the race) or 0 is passed, one in state 6 (still racing) or
    // 3 is not.
    {
        const std::uint32_t own = twin(0x1C00), host = twin(0x1E00);
        struct Names {
            const char* name;
            std::uint32_t first, second;  // the two guests' states
            int marked;                   // the guest whose entry is marked, -1 none
            std::uint32_t slots;          // the name slots' count
        };
        // A negative slot count holds no slot: the last slot's mark stays
        // and the players' entries are looked at.
        for (const Names& n : {Names{"names pass a guest in state 7 for one in state 6", 7, 6, 1, 0},
                               Names{"names mark a guest in state 6 before one in state 3", 6, 3, 0, 0},
                               Names{"names pass guests in states 0 and 7", 0, 7, -1, 0},
                               Names{"names take a negative slot count as no slot", 7, 6, 1, kNone}}) {
            const std::uint32_t guests[2] = {kPlayer, kOther}, states[2] = {n.first, n.second};
            std::vector<TwinBytes> laid{W(0x659944, {1}), W(0x7DD130, {n.slots}), W(kCurrent, {kSession}),
                                        W(kSession + 20, {4, own, host, kPlayer, kOther}),
                                        W(kSession + 88, {own, host}), B(0x7DCBE0 + 136 * 9 + 128, {0})};
            std::vector<TwinBytes> after{B(0x7DCBE0 + 136 * 9 + 128, {0})};
            for (int g = 0; g < 2; ++g) {
                laid.push_back(W(guests[g] + 8, {states[g]}));
                laid.push_back(W(guests[g] + 24, {1}));
                laid.push_back(B(guests[g] + 32 + 128, {0}));
                after.push_back(B(guests[g] + 32 + 128, {static_cast<std::uint8_t>(g == n.marked ? 1 : 0)}));
            }
            t.push_back({n.name, 0x490810, 0, {}, laid, after, 0, 0, 0, {}});
        }
    }
    // ---- Interfaces and the local address ----
    // Both take the count word's address in ECX: a listing on no socket
    // clears the count, and the pick passes the loopback and the private
    // 192.168 address for the first public one, the third of three.
    t.push_back({"no socket lists no interface", 0x516D10, kPlayer, {kNone}, {W(kPlayer, {5})}, {W(kPlayer, {0})}, 0,
                 0xFF, 4, {}});
    t.push_back({"the public address past the loopback and 192.168", 0x516DC0, kPlayer, {},
                 {W(kPlayer, {3}), W(kInterfaceAddress, {0x0100007F}), W(kInterfaceAddress + 76, {0x0501A8C0}),
                  W(kInterfaceAddress + 152, {0x090010AC})},
                 {}, 0x090010AC, 0xFFFFFFFF, 0, {}});
    // With no public address the first that is not the loopback, a 10.x
    // one here; the loopback alone, no count or a negative one picks none.
    t.push_back({"a 10.x address when no other is public", 0x516DC0, kPlayer, {},
                 {W(kPlayer, {2}), W(kInterfaceAddress, {0x0100007F}), W(kInterfaceAddress + 76, {0x0700000A})}, {},
                 0x0700000A, 0xFFFFFFFF, 0, {}});
    for (const std::uint32_t count : {1u, 0u, 0xFFFFFFFFu})
        t.push_back({count == 1 ? "the loopback alone picks none" : "no interface counted picks none", 0x516DC0,
                     kPlayer, {}, {W(kPlayer, {count}), W(kInterfaceAddress, {0x0100007F})}, {}, 0, 0xFFFFFFFF, 0, {}});
    // ---- The race set-up record's name ----
    // Its 16 bytes at +20 into the name words up to the first zero, the
    // rest of them zero; a name of all 16 keeps no zero.
    for (const auto& [what, name] :
         {std::pair<const char*, std::string>{"a set-up's name stops at its zero", std::string("Racer\0Z", 7)},
          {"a set-up's name of all sixteen bytes", "0123456789ABCDEF"}}) {
        std::vector<std::uint8_t> record(36, 0), kept(16, 0);
        for (std::size_t i = 0; i < name.size(); ++i) record[20 + i] = static_cast<std::uint8_t>(name[i]);
        for (std::size_t i = 0; i < name.size() && name[i] != 0; ++i) kept[i] = static_cast<std::uint8_t>(name[i]);
        t.push_back({what, 0x490F50, kPlayer, {}, {B(kPlayer, record)}, {B(0x84B3A0, kept)}, 0, 0, 0, {0x581780}});
    }
    return t;
}

inline std::string lan_session_twin_addresses() {
    std::string list;
    std::vector<std::uint32_t> seen;
    for (const TwinCase& c : lan_session_twin_cases()) {
        bool known = false;
        for (std::uint32_t a : seen) known = known || a == c.routine;
        if (known) continue;
        seen.push_back(c.routine);
        char text[16];
        std::snprintf(text, sizeof text, "%s%x", list.empty() ? "" : ",", c.routine);
        list += text;
    }
    return list;
}

}  // namespace velora::test::lan_session_cases

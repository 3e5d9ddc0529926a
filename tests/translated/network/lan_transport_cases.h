// The LAN transport's twin cases that one call settles: the tagged values a
// writer takes, the reader's sums, the change-marking write, the player
// state record and the host's race-record feed; each over a writer, a
// reader or a session laid in the scratch block. Read by the transport twin
// table and the transport family's differential target.
#pragma once

#include <cstdint>
#include <vector>

#include "support/network_twin_cases.h"

namespace velora::test::lan_transport_cases {

using test_support::twin;
using test_support::TwinBytes;
using test_support::TwinCase;
using u32 = std::uint32_t;
using u8 = std::uint8_t;

inline constexpr u32 kWriterTable = 0x627C48;
inline constexpr u32 kSession = 0x7D68AC, kRaceRecords = 0x7D68E0, kTicks = 0x7D68B4, kRaceSetting = 0x850B00;

// A writer at `at` over the buffer at `buffer`: its table, the buffer, the
// length, the capacity and the write position.
inline TwinBytes writer(u32 at, u32 buffer, u32 length, u32 capacity, u32 position = 0) {
    return TwinBytes::words(at, {kWriterTable, buffer, length, capacity, position});
}
// A reader at `at` over the bytes at `buffer`, read from `position`.
inline std::vector<TwinBytes> reader(u32 at, u32 buffer, const std::vector<u8>& bytes, u32 position) {
    const u32 n = static_cast<u32>(bytes.size());
    return {TwinBytes::words(at, {buffer, n, n, position, 0, 41455}), TwinBytes::raw(buffer, bytes)};
}

inline std::vector<TwinCase> transport_cases() {
    std::vector<TwinCase> cases;
    const u32 w = twin(0x100), buffer = twin(0x200);

    // Tagged values: the smallest size that holds the value, in the header's
    // top two bits; written through the writer's first entry over bytes that
    // were there.
    struct Tagged {
        u32 tag, value;
        std::vector<u8> bytes;
    };
    const Tagged tagged[] = {{3, 0, {0x03, 0x00}},
                             {1, 0xFF, {0x01, 0xFF}},
                             {1, 0x100, {0x41, 0x00, 0x01}},
                             {1, 0xFFFF, {0x41, 0xFF, 0xFF}},
                             {1, 0x10000, {0x81, 0x00, 0x00, 0x01}},
                             {1, 0xFFFFFF, {0x81, 0xFF, 0xFF, 0xFF}},
                             {1, 0x1000000, {0xC1, 0x00, 0x00, 0x00, 0x01}},
                             {5, 0xFFFFFFFF, {0xC5, 0xFF, 0xFF, 0xFF, 0xFF}}};
    for (const Tagged& t : tagged)
        cases.push_back({"tagged value written",
                         0x4918A0,
                         w,
                         {t.tag, t.value},
                         {writer(w, buffer, 0, 9), TwinBytes::raw(buffer, std::vector<u8>(8, 0xEE))},
                         {TwinBytes::words(w + 8, {static_cast<u32>(t.bytes.size())}), TwinBytes::raw(buffer, t.bytes)}});

    // Sums of a reader's bytes from a position: 0x80 + 0x80 wraps to 0;
    // counts of 0 and -1 sum nothing.
    struct Sum {
        u32 from, count, sum;
    };
    for (const Sum& s : {Sum{0, 2, 0}, Sum{0, 3, 5}, Sum{0, 0, 0}, Sum{1, 0xFFFFFFFF, 0}})
        cases.push_back({"reader bytes summed", 0x491840, w, {s.from, s.count}, reader(w, buffer, {0x80, 0x80, 0x05}, 0),
                         {}, s.sum, 0xFF});

    // The change-marking write: equal bytes leave the flag, one differing
    // byte sets it, and it stays through later equal writes; a write inside
    // the bytes held keeps the length. The native row answers 0, the
    // translation the position after the write: the writer's callers read
    // neither, so the answer is the translation's alone.
    const u32 source = twin(0x300);
    std::vector<u8> ten(10);
    for (u32 i = 0; i < 10; ++i) ten[i] = static_cast<u8>(i + 1);
    struct Marked {
        const char* name;
        u32 position, from, count;
        u8 changed_before, changed_after;
        u8 third;  // the buffer's third byte before, a differing write's 9 the third time
        std::vector<u8> after;
    };
    const Marked marked[] = {
        {"equal bytes written, the flag left", 0, 0, 2, 0, 0, 3, {1, 2, 3}},
        {"a differing byte written, the flag set", 2, 2, 1, 0, 1, 3, {1, 2, 9}},
        {"equal bytes written, the flag kept", 0, 0, 2, 1, 1, 9, {1, 2, 9}},
    };
    for (const Marked& m : marked)
        cases.push_back({m.name,
                         0x491940,
                         w,
                         {source + m.from, m.count},
                         {writer(w, buffer, 10, 11, m.position), TwinBytes::raw(w + 22, {m.changed_before}),
                          TwinBytes::raw(buffer, ten), TwinBytes::raw(buffer + 2, {m.third}),
                          TwinBytes::raw(source, {1, 2, 9})},
                         {TwinBytes::words(w + 8, {10}), TwinBytes::words(w + 16, {m.position + m.count}),
                          TwinBytes::raw(w + 22, {m.changed_after}), TwinBytes::raw(buffer, m.after)},
                         m.position + m.count,
                         0xFFFFFFFF,
                         0,
                         {},
                         "the native row answers 0, the translation the write position"});

    // The player state record: 15 bytes of head, then 75 a sub-player; a
    // 16-byte name without its terminator goes whole, a wide field as its
    // low byte.
    const u32 player = twin(0x400), into = twin(0xD00), data = twin(0xE00);
    auto state_player = [&](u32 seats) {
        std::vector<TwinBytes> b = {TwinBytes::words(player, {0x0010, 0, 3, 0, 0, 0, seats}),
                                    TwinBytes::words(player + 580, {0x0500000A, 41455, 0x0500000A})};
        if (seats != 0) {
            b.push_back(TwinBytes::text(player + 32, "ABCDEFGHIJKLMNOP"));
            b.push_back(TwinBytes::words(player + 32 + 0x68, {0x1234}));
        }
        b.push_back(writer(into, data, 0, 400));
        return b;
    };
    cases.push_back({"state record of no sub-player", 0x4F4790, player, {into}, state_player(0),
                     {TwinBytes::words(into + 8, {15}), TwinBytes::raw(data, {0x10, 0x00, 0x00})}, 0, 0xFFFFFFFF});
    cases.push_back({"state record of one sub-player",
                     0x4F4790,
                     player,
                     {into},
                     state_player(1),
                     {TwinBytes::words(into + 8, {90}),
                      TwinBytes::raw(data + 15, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P'}),
                      TwinBytes::raw(data + 84, {0x34})},
                     1,
                     0xFFFFFFFF});

    // A writer whose bytes run over the record's own seat count: the
    // first entry's low bytes of +104 to +116 land on it, and the count is
    // read again before the next entry, so a count written 0 ends the
    // record after one entry and is the answer. The byte after the first
    // entry stays as it was.
    {
        const u32 over = player - 60;
        std::vector<TwinBytes> b = {TwinBytes::words(player, {0x0010, 0, 3, 0, 0, 0, 2}),
                                    TwinBytes::raw(player + 30, {0xEE}), TwinBytes::text(player + 32, "NAME"),
                                    writer(into, over, 0, 400)};
        cases.push_back({"state record whose writer runs over its seat count", 0x4F4790, player, {into}, b,
                         {TwinBytes::words(into + 8, {90}), TwinBytes::words(player + 24, {0}),
                          TwinBytes::raw(player + 30, {0xEE})},
                         0, 0xFFFFFFFF});
    }

    // The host's race-record feed: 119 ticks feed nothing, 120 every own
    // entry with a value. Entry 0 (B carries the own id in sub-player slot
    // 1) alone, as this machine's own: entry 1 matches in A only, entry 2
    // has no value. What the race-record update stores tells which were fed.
    const u32 own = twin(0x1000), session = twin(0x1900);
    auto feed = [&](u32 ticks, u32 count = 3, bool host = true, u32 own_word = 0) {
        if (own_word == 0) own_word = own;
        std::vector<TwinBytes> b = {TwinBytes::words(own, {0x0004, 0, 3}), TwinBytes::words(kSession, {session}),
                                    TwinBytes::words(kTicks, {ticks}), TwinBytes::words(kRaceSetting, {0})};
        TwinBytes s = TwinBytes::raw(session, std::vector<u8>(256, 0));
        s.bytes[7] = host ? 1 : 0;
        for (int k = 0; k < 4; ++k) {
            s.bytes[20 + k] = static_cast<u8>(1u >> (8 * k));
            s.bytes[0x58 + k] = static_cast<u8>(own_word >> (8 * k));
            s.bytes[0x5C + k] = static_cast<u8>(own >> (8 * k));
            s.bytes[0x60 + k] = static_cast<u8>(count >> (8 * k));
        }
        s.resolved = true;
        b.push_back(s);
        b.push_back(TwinBytes::words(session + 24, {own}));
        const u32 rows[3][3] = {{0x0004, 0x0005, 7}, {0x0005, 0x0008, 9}, {0x0004, 0x0004, 0xFFFFFFFF}};
        for (u32 i = 0; i < 3; ++i)
            b.push_back(TwinBytes::words(kRaceRecords + 20 * i, {rows[i][0] | rows[i][1] << 16, rows[i][2], 0, 0, 0}));
        return b;
    };
    auto fed = [](bool entry0) {
        std::vector<TwinBytes> out;
        for (u32 i = 0; i < 3; ++i)
            out.push_back(TwinBytes::raw(kRaceRecords + 20 * i + 8, {static_cast<u8>(entry0 && i == 0 ? 7 : 0), 0, 0, 0,
                                                                    static_cast<u8>(entry0 && i == 0 ? 1 : 0)}));
        return out;
    };
    cases.push_back({"race records fed at 119 ticks", 0x4F51E0, 0, {}, feed(119), fed(false)});
    cases.push_back({"race records fed at 120 ticks", 0x4F51E0, 0, {}, feed(120), fed(true)});
    // The remainder is signed: 60 passes before the counter wraps feed too.
    cases.push_back({"race records fed at -60 ticks", 0x4F51E0, 0, {}, feed(0xFFFFFFC4), fed(true)});
    // With no records the own word is not looked at, whatever it names; on a
    // guest nothing is walked.
    cases.push_back({"race records of none, the own word naming no record", 0x4F51E0, 0, {}, feed(120, 0, true, 0xD),
                     fed(false)});
    cases.push_back({"race records on a guest, the own word naming no record", 0x4F51E0, 0, {},
                     feed(120, 3, false, 0xD), fed(false)});
    // The table holds six records; a count past them leaves the player
    // records behind it (the first from 0x7D6958) alone, here one whose
    // bytes read as an own record with a value.
    {
        std::vector<TwinBytes> b = feed(120, 7);
        b.push_back(TwinBytes::words(kRaceRecords + 20 * 6, {0x00040004, 5, 0x11111111, 0x22222222, 0}));
        std::vector<TwinBytes> after = fed(true);
        after.push_back(TwinBytes::words(kRaceRecords + 20 * 6, {0x00040004, 5, 0x11111111, 0x22222222}));
        cases.push_back({"race records past the table's six", 0x4F51E0, 0, {}, b, after});
    }
    // A value of 0 is fed as any other not negative: entry 2 (both codes the
    // own id) stores it over the value it held and is marked as the own.
    {
        std::vector<TwinBytes> b = feed(120);
        b.push_back(TwinBytes::words(kRaceRecords + 40, {0x00040004, 0, 0x00012345, 0, 0}));
        std::vector<TwinBytes> after = fed(true);
        after.back() = TwinBytes::raw(kRaceRecords + 40 + 8, {0, 0, 0, 0, 1});
        cases.push_back({"race records fed a value of 0", 0x4F51E0, 0, {}, b, after});
    }
    return cases;
}

}  // namespace velora::test::lan_transport_cases

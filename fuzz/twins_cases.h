// The differential targets' cases: every case of the network twin tables,
// and a family's share of them (the cases whose routine the family's
// target lists, or a case laid by the routine's shape). The fuzz seeds are
// the cases as the tables lay them: an index alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/network_twin_cases.h"
#include "fuzz/twins_shapes.h"
#include "translated/network/lan_lobby_cases.h"
#include "translated/network/lan_query_cases.h"
#include "translated/network/lan_records_cases.h"
#include "translated/network/lan_session_cases.h"
#include "translated/network/netlib_records_twin_cases.h"

namespace velora::fuzz {

using test_support::TwinBytes;
using test_support::TwinCase;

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

// Every case of the tables, in one order.
inline const std::vector<TwinCase>& all_twin_cases() {
    static const std::vector<TwinCase> all = [] {
        std::vector<TwinCase> v;
        for (auto&& table : {test::lan_session_cases::lan_session_twin_cases(), test::lobby_cases::lobby_twin_cases(),
                             test::lan_records_cases::with_native_rows(test::lan_records_cases::lan_records_twin_cases()),
                             test::lan_query_cases::query_twin_cases(), netlib_record_twin_cases()})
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

// The cases whose routine is one of `reached`: the twin tables' own, or
// for a routine they have none for, one laid by its shape. A listed
// routine with neither is a fault of the list.
template <std::size_t N>
std::vector<TwinCase> family_cases(const std::uint32_t (&reached)[N]) {
    std::vector<TwinCase> out;
    for (const std::uint32_t a : reached) {
        bool found = false;
        for (const TwinCase& c : all_twin_cases())
            if (a == c.routine) {
                out.push_back(c);
                found = true;
            }
        for (const TwinShape& shape : kTwinShapes)
            if (!found && shape.routine == a) {
                out.push_back(shaped_case(shape));
                found = true;
            }
        if (!found) {
            std::fprintf(stderr, "twins: %06X is listed as reached but has no case and no shape\n", a);
            __builtin_trap();
        }
    }
    return out;
}

}  // namespace velora::fuzz

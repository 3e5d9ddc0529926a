// The lobby objects' twin cases that LAN play answers with rows of its own
// and the network set with translations: the record request's reset, the
// record manager's reset, the widget record's constructor and destructor
// and the network client's state. Read by the record rows' twin table and
// the session family's differential target.
#pragma once

#include <cstdint>
#include <vector>

#include "support/lan_twin_rulings.h"
#include "support/network_twin_cases.h"

namespace velora::test::lan_record_rows_cases {

using test_support::twin;
using test_support::TwinBytes;
using test_support::TwinCase;
using u32 = std::uint32_t;

inline constexpr u32 kRequest = 0x98A708, kManager = 0x65F0C0;

inline std::vector<std::uint8_t> filled(std::size_t n, std::uint8_t v) { return std::vector<std::uint8_t>(n, v); }

inline std::vector<TwinCase> record_rows_cases() {
    std::vector<TwinCase> cases;
    // The widget record over other bytes: its own fields cleared, the rest
    // kept. The destructor answers 0, the constructor the record.
    const std::vector<TwinBytes> widget_after = {
        TwinBytes::words(twin(0x100), {0, 0, 0, 0, 0, 0, 0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA}),
        TwinBytes::raw(twin(0x100 + 36), {0, 0xAA, 0xAA, 0xAA}),
        TwinBytes::words(twin(0x100 + 40), {0, 0xFF8F268F, 0xAAAAAAAA, 0, 0})};
    cases.push_back({"widget record built", 0x51C000, twin(0x100), {}, {TwinBytes::raw(twin(0x100), filled(60, 0xAA))},
                     widget_after, twin(0x100), 0xFFFFFFFF});
    cases.push_back({"widget record ended", 0x51BF10, twin(0x100), {}, {TwinBytes::raw(twin(0x100), filled(60, 0xAA))},
                     widget_after, 0, 0xFFFFFFFF});
    // The record request's reset with nothing outstanding: idle, its event
    // record cleared, its flags and counters zero, its parameters kept.
    cases.push_back({"record request reset, idle",
                     0x435FF0,
                     kRequest,
                     {},
                     {TwinBytes::words(kRequest + 4, {2, 5, 7}), TwinBytes::words(kRequest + 20, {4}),
                      TwinBytes::words(kRequest + 56, {0x1234}), TwinBytes::raw(kRequest + 908, filled(11, 1))},
                     {TwinBytes::words(kRequest + 4, {0, 0, 0xFFFFFFFF}), TwinBytes::words(kRequest + 20, {9}),
                      TwinBytes::words(kRequest + 56, {0x1234}), TwinBytes::raw(kRequest + 908, filled(11, 0))}});
    // The record manager's reset: the slot count kept as the previous one,
    // slots 0 to 14 without value 1 and attachment id, the queue done.
    cases.push_back({"record manager reset",
                     0x4940D0,
                     kManager,
                     {},
                     {TwinBytes::words(kManager + 81180, {12, 0, 3}), TwinBytes::words(kManager + 64 * 3 + 20, {5}),
                      TwinBytes::words(kManager + 64 * 3 + 48, {6, 7, 8}), TwinBytes::words(kManager + 64 * 15 + 20, {5}),
                      TwinBytes::raw(kManager + 81204, {1, 1, 1}), TwinBytes::words(kManager + 121632, {4}),
                      TwinBytes::words(kManager + 121332 + 20 * 14, {9, 9, 0}), TwinBytes::words(kRequest + 20, {4})},
                     {TwinBytes::words(kManager + 81180, {0, 12, 0}), TwinBytes::words(kManager + 64 * 3 + 20, {0xFFFFFFFF}),
                      TwinBytes::words(kManager + 64 * 3 + 48, {0, 0, 8}), TwinBytes::words(kManager + 64 * 15 + 20, {5}),
                      TwinBytes::raw(kManager + 81204, {0, 1, 1}), TwinBytes::words(kManager + 121632, {0}),
                      TwinBytes::words(kManager + 121332 + 20 * 14, {0, 0, 1}), TwinBytes::words(kRequest + 20, {9})}});
    // The network client's state: the word +160, nothing written.
    for (const u32 state : {0u, 2u, 0xFFFFFFFDu}) {
        cases.push_back({"network client state", 0x4F1F00, twin(0x200), {}, {TwinBytes::words(twin(0x200) + 156, {9, state, 9})},
                         {TwinBytes::words(twin(0x200) + 156, {9, state, 9})}, state, 0xFFFFFFFF, 0, {}, nullptr});
    }
    return cases;
}

}  // namespace velora::test::lan_record_rows_cases

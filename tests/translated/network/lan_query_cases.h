// The LAN query object's twin cases: the answer, the leave after an answer,
// the LAN menu action and the settings copy, as the native rows and the
// translations both answer them. The sessions' and the join object's slots
// are routines of the set whose stores show the call: slot 1 the search
// address (0x4306D0), slot 4 a packet read (0x491860: the session's first
// bytes copied to the address given as the host index, its cursor moved),
// slot 3 the event clear (0x48F900).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "support/network_twin_cases.h"

namespace velora::test::lan_query_cases {

using test_support::TwinBytes;
using test_support::TwinCase;
using test_support::twin;

// The query cases write as far as 0x16DC into the query object, so the other records start past it
// at 0x1800, 0x100 bytes apart. kOut is the word whose address is passed as the selected host
// index, so that a slot 4 call leaves a visible store there.
inline constexpr std::uint32_t kQueryObject = twin(0x000), kSession = twin(0x1800), kTable = twin(0x1900),
                               kJoin = twin(0x1A00), kOut = twin(0x1B00), kSettings = twin(0x1C00);
// These are neighbouring fields, which the cases rely on: kSelected and kLanState lie 4 and 20
// bytes past kHostCount, and kSearchAddress is kSearch + 28.
inline constexpr std::uint32_t kCurrent = 0x7D68AC, kHostCount = 0x659930, kSelected = 0x659934,
                               kLanState = 0x659944, kJoinTarget = 0x830C08, kSearch = 0x988E8C,
                               kSearchAddress = 0x988EA8;
inline constexpr std::uint32_t kNone = 0xFFFFFFFF;

inline TwinBytes W(std::uint32_t at, std::initializer_list<std::uint32_t> w) { return TwinBytes::words(at, w); }
inline TwinBytes B(std::uint32_t at, std::vector<std::uint8_t> b) { return TwinBytes::raw(at, std::move(b)); }

// A session whose slots 1 and 4 are the set's routines, not started; and a
// join object whose slot 3 clears its record.
inline std::vector<TwinBytes> sessions(std::uint32_t current, std::uint32_t state_word, std::uint32_t count,
                                       std::uint32_t selected, std::uint8_t started = 0) {
    // The first word is both the table's slot 0 and the data the packet read copies: the session's
    // first word points here, so a slot 4 call puts 0xA5A5A5A5 into kOut. Byte 5 of the session
    // must be written after its words because it lies inside the second one; started = 1 turns the
    // held 8 into 0x108. The six words from kHostCount end exactly on kLanState, which takes
    // state_word.
    return {W(kTable, {0xA5A5A5A5, 0x4306D0, 0, 0x48F900, 0x491860}),
            W(kSession, {kTable, 8, 0, 0}),  // the packet read finds 8 bytes held
            B(kSession + 5, {started}),
            W(kJoin, {kTable, 7, 9, 5}),
            W(kCurrent, {current}),
            W(kHostCount, {count, selected, 0, 0, 0, state_word}),
            W(kJoinTarget, {kJoin}),
            W(kSearchAddress, {0x12345678}),
            W(kSearch + 4, {3, 4, 5, 6, 7, 8}),
            W(kOut, {0x11111111})};
}
// The search reset's stores, and the untouched search.
inline std::vector<TwinBytes> search_reset() {
    // The 6 and the 8 are the values sessions() laid down, listed to show that the reset skips the
    // words at +16 and +24 while it changes those around them.
    return {W(kSearch + 4, {0, 0, kNone, 6, 0, 8}), W(kSearchAddress, {0}), B(kSearch + 32, {0xEF, 0xA1, 0, 0})};
}

// Each case pairs the memory laid out before the call with the memory expected after it. Expected
// lists also name words that must keep their old value, so a store or a slot call that should not
// happen fails the case.
inline std::vector<TwinCase> query_twin_cases() {
    std::vector<TwinCase> t;
    // ---- Answers ----
    const TwinBytes answer_id = W(kQueryObject + 992, {0xD1, 0xD2});
    // Values that differ from the expected 1, 0 and -1, so that all three stores show.
    const TwinBytes busy_before = W(kQueryObject + 4, {2, 33, 5});
    // Every answer resets the three words at +4, copies the id pair from +992 to +0x16B8, records
    // the answer and clears the byte at +0x16CD and the word at +0x16DC. Only the kind at +0x16D0
    // depends on which answer was given.
    const auto answered = [&](std::uint32_t state, std::uint32_t answer) {
        return std::vector<TwinBytes>{W(kQueryObject + 4, {1, 0, kNone}), W(kQueryObject + 0x16B8, {0xD1, 0xD2}),
                                      W(kQueryObject + 0x16C4, {answer}), B(kQueryObject + 0x16CD, {0}),
                                      W(kQueryObject + 0x16D0, {state}), W(kQueryObject + 0x16DC, {0})};
    };
    const auto before = [&](std::uint32_t state) {
        return std::vector<TwinBytes>{answer_id, busy_before, W(kQueryObject + 0x16D0, {state}),
                                      W(kQueryObject + 0x16DC, {40}), B(kQueryObject + 0x16CD, {1})};
    };
    t.push_back({"answer 0 gives kind 3", 0x434C60, kQueryObject, {0}, before(0), answered(3, 0), 0, 0, 4, {}});
    t.push_back({"answer 1 gives kind 4", 0x434C60, kQueryObject, {1}, before(2), answered(4, 1), 0, 0, 4, {}});
    // The kind starts at 2 and must still be 2, while the other stores are the same as for answers
    // 0 and 1.
    t.push_back({"answer 2 keeps the kind", 0x434C60, kQueryObject, {2}, before(2), answered(2, 2), 0, 0, 4, {}});
    // ---- Settings copy ----
    std::vector<std::uint8_t> bytes(13);
    // Byte i holds i + 1, so a byte widened into the wrong word is noticed; byte 4 holds 0xFF to
    // show the sign extension to -1.
    for (std::uint32_t i = 0; i < 13; ++i) bytes[i] = static_cast<std::uint8_t>(i == 4 ? 0xFF : i + 1);
    bytes.push_back(0xFE);  // the player limit
    bytes.push_back(3);     // the private slots
    const TwinBytes settings = B(0x65A7A4, bytes);
    // The copy fills +0, +4 and everything from +20 on; these three words in between must survive.
    const TwinBytes untouched = W(kSettings + 8, {0xAAAA, 0xBBBB, 0xCCCC});
    const TwinBytes words = W(kSettings + 20, {1, 2, 3, 4, kNone, 6, 7, 8, 9, 10, 11, 12, 13});
    // The player limit 0xFE is sign-extended too, giving 0xFFFFFFFE. The 0x5A fill under the room
    // name proves that the 13 bytes after "abc" are written as zeros and not merely left alone.
    t.push_back({"settings: 0xFF is -1, a 3-character room", 0x434EB0, kSettings, {},
                 {settings, untouched, TwinBytes::text(0x65A7B8, "abc"), B(kSettings + 72, std::vector<std::uint8_t>(16, 0x5A))},
                 {words, untouched, W(kSettings, {0xFFFFFFFE, 3}),
                  B(kSettings + 72, {'a', 'b', 'c', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
                 0, 0, 0, {0x581780}});
    // The name field runs from +72 to +87, so P is the last character kept, and the 0x77 at +88
    // must stay: no terminator is written past the field.
    t.push_back({"settings: a 20-character room keeps 16 and no NUL", 0x434EB0, kSettings, {},
                 {settings, TwinBytes::text(0x65A7B8, "ABCDEFGHIJKLMNOPQRST"), B(kSettings + 88, {0x77})},
                 {words, TwinBytes::raw(kSettings + 72, std::vector<std::uint8_t>{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I',
                                                                                   'J', 'K', 'L', 'M', 'N', 'O', 'P', 0x77})},
                 0, 0, 0, {0x581780}});
    // ---- The LAN menu action ----
    const auto slot4_called = [&](std::uint32_t moved) {
        // The read moves the cursor at +12 by the menu call's second argument, 4 in these cases.
        return std::vector<TwinBytes>{W(kOut, {0xA5A5A5A5}), W(kSession + 12, {moved})};
    };
    const std::vector<TwinBytes> slot4_not_called = {W(kOut, {0x11111111}), W(kSession + 12, {0})};
    std::vector<TwinBytes> e;
    e = slot4_called(4);
    t.push_back({"menu 1 hands the selection to slot 4", 0x454180, 0, {1, 4}, sessions(kSession, 0, 2, kOut), e, 0, 0, 0, {}});
    t.push_back({"menu 1, empty table, a selection: nothing", 0x454180, 0, {1, 4}, sessions(kSession, 0, 0, kOut),
                 slot4_not_called, 0, 0, 0, {}});
    e = slot4_called(4);
    for (const TwinBytes& b : search_reset()) e.push_back(b);
    e.push_back(W(kJoin, {kTable, 0, 0, kNone}));
    // A count of 0xFFFFFFFF still reaches slot 4, so the table counts as empty only at zero, not
    // at a negative number.
    t.push_back({"menu 0: slot 4, the join's slot 3, the search reset", 0x454180, 0, {0, 4},
                 sessions(kSession, 0, 0xFFFFFFFF, kOut), e, 0, 0, 0, {}});
    // Shared by the next two cases: the join record and the search words must keep their starting
    // values, so neither slot 3 nor the reset ran.
    e = slot4_not_called;
    e.push_back(W(kJoin, {kTable, 7, 9, 5}));
    e.push_back(W(kSearch + 4, {3, 4, 5, 6, 7, 8}));
    t.push_back({"menu 0, empty table: nothing", 0x454180, 0, {0, 4}, sessions(kSession, 0, 0, kOut), e, 0, 0, 0, {}});
    t.push_back({"menu 0 without a session: nothing", 0x454180, 0, {0, 4}, sessions(0, 0, 2, kOut), e, 0, 0, 0, {}});
    t.push_back({"menu 1 without a session: nothing", 0x454180, 0, {1, 4}, sessions(0, 0, 2, kOut), slot4_not_called, 0,
                 0xFFFFFFFF, 0, {}});
    std::vector<TwinBytes> no_join = sessions(kSession, 0, 2, kOut);
    // Appended last so that it replaces the join pointer sessions() already placed at the same
    // address.
    no_join.push_back(W(kJoinTarget, {0}));
    e = slot4_called(4);
    for (const TwinBytes& b : search_reset()) e.push_back(b);
    t.push_back({"menu 0 without a join object: the search reset still runs", 0x454180, 0, {0, 4}, no_join, e, 0, 0, 0, {}});
    // A session or a join object not made yet (no operation table) is not
    // called through.
    std::vector<TwinBytes> no_tables = sessions(kSession, 0, 2, kOut);
    // Only the first word is cleared; the rest of the session and the join record keep their
    // values.
    no_tables.push_back(W(kSession, {0}));
    no_tables.push_back(W(kJoin, {0}));
    t.push_back({"menu 1, the session without its table: nothing called", 0x454180, 0, {1, 4}, no_tables, slot4_not_called,
                 0, 0, 0, {}});
    e = slot4_not_called;
    for (const TwinBytes& b : search_reset()) e.push_back(b);
    // The 7, 9 and 5 still in place show that slot 3 was not called, although the join pointer
    // itself is set.
    e.push_back(W(kJoin, {0, 7, 9, 5}));
    t.push_back({"menu 0, no tables: the search reset alone", 0x454180, 0, {0, 4}, no_tables, e, 0, 0, 0, {}});
    // ---- The leave after an answer ----
    const TwinBytes reported = W(kSearchAddress, {0});
    const TwinBytes not_reported = W(kSearchAddress, {0x12345678});
    // Here the started byte alone is enough, since the LAN state word is 0; the next case has the
    // reverse, bit 0 set and the session not started. The selection and kOut stay as they were.
    t.push_back({"leave: a started session is told", 0x434E00, 0, {}, sessions(kSession, 0, 2, kOut, 1),
                 {reported, W(kSelected, {kOut}), W(kOut, {0x11111111})}, 0, 0, 0, {}});
    t.push_back({"leave: bit 0 tells the current session", 0x434E00, 0, {}, sessions(kSession, 1, 2, kOut),
                 {reported, W(kSelected, {kOut})}, 0, 0, 0, {}});
    t.push_back({"leave: bit 0 without a session calls nothing", 0x434E00, 0, {}, sessions(0, 1, 2, kOut),
                 {not_reported, W(kCurrent, {0}), W(kSelected, {kOut})}, 0, 0, 0, {}});
    std::vector<TwinBytes> started_untabled = sessions(kSession, 0, 2, kOut, 1);
    started_untabled.push_back(W(kSession, {0}));
    t.push_back({"leave: a started session without its table is not called", 0x434E00, 0, {}, started_untabled,
                 {not_reported, W(kCurrent, {kSession}), W(kSelected, {kOut})}, 0, 0, 0, {}});
    return t;
}

// Gives each routine once, in order of first use, as comma-separated lower-case hex without a
// prefix: 434c60,434eb0,454180,434e00.
inline std::string query_twin_addresses() {
    std::string list;
    std::vector<std::uint32_t> seen;
    for (const TwinCase& c : query_twin_cases()) {
        bool known = false;
        for (std::uint32_t a : seen) known = known || a == c.routine;
        if (known) continue;
        seen.push_back(c.routine);
        // Room for a comma, eight hex digits and the terminator, 10 characters at most.
        char text[16];
        std::snprintf(text, sizeof text, "%s%x", list.empty() ? "" : ",", c.routine);
        list += text;
    }
    return list;
}

}  // namespace velora::test::lan_query_cases

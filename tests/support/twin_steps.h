// A twin case of several calls in sequence: one state laid, then each call
// with the bytes laid before it (a record a reader views, a player's
// counter moved on, a new session) and what it leaves after it. The twin
// tables run the calls through the module's guarded entry point, the
// differential rigs run the whole sequence natively and then translated
// and compare after each call as a single call is compared.
//
// What a table checks besides the guest bytes: the datagrams handed to the
// own socket before a call and the datagrams each peer holds after it. The
// differential rigs' sockets deliver nothing and take every datagram: there
// a call's datagrams are compared, where each goes and what it holds.
#pragma once

#include <cstdint>
#include <vector>

#include "support/network_twin_cases.h"

namespace velora::test_support {

// What a peer holds after a call: every datagram waiting at its address is
// taken after each call; `count` of them, and of the one numbered `which`
// its size (0: not checked) and the bytes at offsets into it (each entry's
// `at` an offset); with `at_least`, `count` or more.
struct TwinSent {
    const char* peer;  // dotted
    std::uint32_t count = 0;
    std::uint32_t which = 0, size = 0;
    std::vector<TwinBytes> bytes{};
    bool at_least = false;
};

// A test on a guest word after a call beside the bytes expected: not
// `value`, or above or the same as the word before the call.
struct TwinWordTest {
    enum Kind { NotEqual, Above, Same };
    std::uint32_t at;
    Kind kind;
    std::uint32_t value = 0;
    std::uint32_t size = 4;  // 2: the low half, 1: the low byte
};

struct TwinStep {
    // The call, its bytes laid before it (`placed`), the bytes and answer
    // expected after it (`expected`, `result` under `mask`, the ruling that
    // checks the answer for the translation only).
    TwinCase call;
    // Datagrams that reach the own socket before the call, from `from`, and
    // how many datagrams the call drops (-1: not checked).
    std::vector<std::vector<std::uint8_t>> delivered{};
    const char* from = "10.0.0.3";
    int dropped = -1;
    std::vector<TwinSent> sent{};
    // Bytes where the twins part by a ruling: checked for that side only.
    std::vector<TwinBytes> native_expected{}, translated_expected{};
    // A side that refuses the call, by a ruling or as both do: its answer
    // is not looked at, the fault it counts is not the table's, and the
    // bytes are checked as it leaves them. The differential rigs end the
    // sequence at a refusal.
    bool native_refuses = false, translated_refuses = false;
    std::vector<TwinWordTest> tests{};
};

// The differential rigs' op that makes a case's next call (its kind byte;
// TwinDiffRig::lay_steps).
inline constexpr std::uint8_t kTwinCallNow = 0xFF;

struct TwinSteps {
    const char* name;
    std::vector<TwinBytes> placed;  // the state before the first call
    std::vector<const char*> peers;  // the other copies' sockets, opened first
    std::vector<TwinStep> steps;
};

}  // namespace velora::test_support

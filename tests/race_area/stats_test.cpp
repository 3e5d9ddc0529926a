// The race statistics over one table of frames: each counter's condition
// met and missed, the start zone of stage key 0, the crash kinds, the
// lowest speed at both ends of the float range, the slipstream stop, and
// the network flag byte in modes 3 and 4.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "race_area/race_area_stage.h"
#include "stage_fixture.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora;
using test_race_area::StageFixture;

// With kSlipstream at kCrashA + 48, these names cover a run of 13 consecutive words; the one at
// 0x7D30A0 has no name. Loops over kCrashA + 4 * i with i below 13 rely on that layout.
constexpr std::uint32_t kCrashA = 0x7D3074, kCrashB = 0x7D3078, kEvent1 = 0x7D307C, kEvent0 = 0x7D3080,
                        kEvent6 = 0x7D3084, kSurface = 0x7D3088, kLowest = 0x7D308C, kSlide = 0x7D3090,
                        kReference = 0x7D3094, kCurve = 0x7D3098, kAdvance = 0x7D309C, kSlipstream = 0x7D30A4;

// A running race on record 1's stage (layout +124 = 500) at course
// position 300 after 298, fast, on a wide curve, with nothing counted.
struct Stats : StageFixture {
    // Four little-endian bytes that read as the word 16. The array backs the guest address mapped
    // in the constructor, so a row changes the race state by writing race_state[0].
    std::array<std::uint8_t, 4> race_state{16};
    static constexpr std::uint32_t W = kWork;

    Stats() {
        memory.map(0x78026C, race_state.data(), 4);
        // Zeroed counters let a test read a count of 1 as one frame's work, and a word absent from
        // its expectations as 0.
        for (std::uint32_t i = 0; i < 13; ++i) memory.put32(kCrashA + 4 * i, 0);
        // Starts at 1000 rather than 0 because a frame can only lower it. The plain speed of 2000
        // leaves it alone, which keeps it out of the plain frame's writes.
        memory.put32(kLowest, 1000);
        memory.putf(0x636BBC, 100.0f);
        // Records 0 and 1 get different lengths, 700 and 500, so the reference count shows which
        // layout row was used: key 101 gives 500, key 0 gives 700.
        memory.put16(kLayouts + 256 + 124, 500);
        memory.put16(kLayouts + 124, 700);
        memory.put32(W + 104, 101);
        memory.put16(W + 100, 300);
        // The previous position, so the plain frame advances by 300 - 298 = 2.
        memory.put16(W + 396, 298);
        memory.putf(W + 504, 2000.0f);
        memory.putf(W + 2900, 500.0f);
        // Answering 1 keeps the plain frame away from the flag byte refresh, which would add
        // writes the table does not list.
        service.answers[0x4556F0] = {1};
    }
    void run() { platform::race_area_stats_44ede0(race); }
};

struct Row {
    const char* name;
    std::function<void(Stats&)> setup;
    // Merged over the plain values of 500, 2 and 1000 for reference, advance and lowest speed. A
    // counter in neither place must end at 0.
    std::map<std::uint32_t, std::uint32_t> expected;  // words that differ from the plain frame's
};

TEST(RaceStats, OneTableOfFrames) {
    constexpr std::uint32_t W = Stats::W;
    const auto f = [](float v) { return v; };
    const Row rows[] = {
        {"plain frame", [](Stats&) {}, {}},
        {"race state other than 16 counts nothing",
         [](Stats& s) {
             s.race_state[0] = 3;
             // Sets the same three event bits that count once each in a running race further down,
             // so zero events here come from the race state alone.
             s.memory.put8(W + 6, 0x43);
         },
         {{kReference, 0}, {kAdvance, 0}}},
        {"flag bit 1 resets even outside race state 16",
         [](Stats& s) {
             s.race_state[0] = 3;
             // Non-zero starting values make the reset visible: these three must return to 0 and
             // the lowest speed from 7 to 1000, although race state 3 stops the counting.
             for (std::uint32_t a : {kCrashA, kCurve, kSlipstream}) s.memory.put32(a, 5);
             s.memory.put32(kLowest, 7);
             s.service.answers[0x450130] = {1};
         },
         {{kReference, 0}, {kAdvance, 0}}},
        {"a held car counts nothing", [](Stats& s) { s.memory.put8(W + 4, 8); }, {{kReference, 0}, {kAdvance, 0}}},
        {"the course kind word keeps the reference count",
         [](Stats& s) {
             s.memory.put32(W + 92, 1);
             // A value no layout supplies. Finding 77 afterwards shows the word was left alone,
             // neither recomputed as 500 nor cleared.
             s.memory.put32(kReference, 77);
             s.memory.put8(W + 6, 1);
         },
         {{kReference, 77}, {kAdvance, 0}}},
        {"no record for the key: reference 0", [](Stats& s) { s.memory.put32(W + 104, 999); }, {{kReference, 0}}},
        {"key-0 start zone: reference - 160, no speed, curve or surface",
         [f](Stats& s) {
             // Gives record 0 the key 0, so that the car's key word finds it and its length of
             // 700.
             s.memory.put32(StageFixture::kTable + 4, 0);
             s.memory.put32(W + 104, 0);
             // The last position inside the start zone. The reference becomes 700 - 160 = 540 and
             // the advance 159 - 150 = 9, while a low speed, a tight radius and a counting surface
             // bit are all set and must be ignored. The event bit still counts.
             s.memory.put16(W + 100, 159);
             s.memory.put16(W + 396, 150);
             s.memory.putf(W + 504, f(500.0f));
             s.memory.putf(W + 2900, 10.0f);
             s.memory.put8(W + 580, 0x04);
             s.memory.put8(W + 6, 0x01);
         },
         {{kReference, 700 - 160}, {kAdvance, 9}, {kEvent0, 1}}},
        {"key-0 at position 160 counts everything",
         [](Stats& s) {
             s.memory.put32(StageFixture::kTable + 4, 0);
             s.memory.put32(W + 104, 0);
             // One position further on, the zone has ended: same speed, radius and surface as in
             // the row before, but now the full 700 applies and all three are counted.
             s.memory.put16(W + 100, 160);
             s.memory.put16(W + 396, 150);
             s.memory.putf(W + 504, 500.0f);
             s.memory.putf(W + 2900, 10.0f);
             s.memory.put8(W + 580, 0x04);
         },
         {{kReference, 700}, {kAdvance, 10}, {kLowest, 500}, {kCurve, 1}, {kSurface, 1}}},
        {"curve: tight radius of either sign and an advance", [](Stats& s) { s.memory.putf(W + 2900, -99.5f); },
         {{kCurve, 1}}},
        {"curve: no advance", [](Stats& s) {
             s.memory.putf(W + 2900, -99.5f);
             // Equal to the current position, so the advance is 0 and the tight radius alone must
             // not count.
             s.memory.put16(W + 396, 300);
         },
         {{kAdvance, 0}}},
        {"surface without drift", [](Stats& s) { s.memory.put8(W + 580, 0x80); }, {{kSurface, 1}}},
        {"surface bit outside 0x9C", [](Stats& s) { s.memory.put8(W + 580, 0x63); }, {}},
        {"surface: no advance",
         [](Stats& s) {
             s.memory.put8(W + 580, 0x80);
             s.memory.put16(W + 396, 300);
         },
         {{kAdvance, 0}}},
        {"surface while drifting (speed 100, slip -6145)",
         [](Stats& s) {
             s.memory.put8(W + 580, 0x80);
             s.memory.put32(W + 500, 100);
             // The slip is a signed 16-bit value, so -6145 is stored as 0xE7FF. Reading it
             // unsigned would give 59391 and a different drift decision.
             s.memory.put16(W + 78, static_cast<std::uint16_t>(-6145));
         },
         {}},
        {"surface at slip 16384 is no drift",
         [](Stats& s) {
             s.memory.put8(W + 580, 0x80);
             s.memory.put32(W + 500, 100);
             // Same speed and surface as the drifting row, so the slip alone makes the surface
             // count again: a large enough angle is no longer a drift.
             s.memory.put16(W + 78, 16384);
         },
         {{kSurface, 1}}},
        {"surface at slip -32768 is no drift",
         [](Stats& s) {
             s.memory.put8(W + 580, 0x80);
             s.memory.put32(W + 500, 100);
             // 0x8000 is -32768, which has no positive counterpart in 16 bits. An absolute value
             // taken at that width would stay negative.
             s.memory.put16(W + 78, 0x8000);
         },
         {{kSurface, 1}}},
        {"lowest speed below 1000", [](Stats& s) { s.memory.putf(W + 504, 999.9f); }, {{kLowest, 999}}},
        {"lowest speed 1e10 never replaces", [](Stats& s) { s.memory.putf(W + 504, 1e10f); }, {}},
        {"lowest speed -1e10 stores 0x80000000", [](Stats& s) { s.memory.putf(W + 504, -1e10f); },
         {{kLowest, 0x80000000}}},
        {"lowest speed NaN compares false",
         [](Stats& s) { s.memory.putf(W + 504, std::numeric_limits<float>::quiet_NaN()); }, {}},
        {"advance formed in int", [](Stats& s) {
             s.memory.put16(W + 100, 32767);
             // Reads as -32768, so the advance is 32767 + 32768 = 65535. Truncated to 16 signed
             // bits it would be -1 and look like no advance.
             s.memory.put16(W + 396, 0x8000);
         },
         {{kAdvance, 65535}}},
        {"crash kind 0", [](Stats& s) { s.memory.put32(W + 752, 1); }, {}},
        {"crash kind 1", [](Stats& s) { s.memory.put32(W + 752, 1 | 1 << 2); }, {{kCrashA, 1}}},
        {"crash kind 12", [](Stats& s) { s.memory.put32(W + 752, 1 | 12 << 2); }, {{kCrashB, 1}}},
        {"crash kind 14", [](Stats& s) { s.memory.put32(W + 752, 1 | 14 << 2); }, {}},
        {"crash kind 2", [](Stats& s) { s.memory.put32(W + 752, 1 | 2 << 2); }, {{kCrashB, 1}}},
        {"crash kind 6", [](Stats& s) { s.memory.put32(W + 752, 1 | 6 << 2); }, {{kCrashB, 1}}},
        {"crash kind 13", [](Stats& s) { s.memory.put32(W + 752, 1 | 13 << 2); }, {{kCrashB, 1}}},
        {"crash kind 3", [](Stats& s) { s.memory.put32(W + 752, 1 | 3 << 2); }, {}},
        {"crash kind 7", [](Stats& s) { s.memory.put32(W + 752, 1 | 7 << 2); }, {}},
        {"crash kind 2 without the entered bit", [](Stats& s) { s.memory.put32(W + 752, 2 << 2); }, {}},
        {"crash kind 5 through car-flag bit 19", [](Stats& s) {
             // Kind 5 sits above the two low bits, and bit 0, the entered bit, stays clear. The
             // count must therefore come from the car flag set next.
             s.memory.put32(W + 752, 5 << 2);
             // Bit 3 of the byte at +6 is bit 19 of the little-endian word at +4, since 16 + 3 =
             // 19.
             s.memory.put8(W + 6, 8);
         },
         {{kCrashB, 1}}},
        {"event bits 0, 1 and 6", [](Stats& s) { s.memory.put8(W + 6, 0x43); },
         {{kEvent0, 1}, {kEvent1, 1}, {kEvent6, 1}}},
        {"slide: same signs",
         [](Stats& s) {
             s.memory.putf(W + 2900, 50.0f);
             s.memory.putf(W + 620, 1.0f);
             s.memory.put32(W + 596, 0x100);
         },
         {{kCurve, 1}, {kSlide, 1}}},
        {"slide: both negative",
         [](Stats& s) {
             s.memory.putf(W + 2900, -50.0f);
             s.memory.putf(W + 620, -1.0f);
             // Uses a flag in a different word from the row above, so the two rows cover both ways
             // of enabling the slide count as well as both matching signs.
             s.memory.put32(W + 588, 0x2000000);
         },
         {{kCurve, 1}, {kSlide, 1}}},
        {"slide: opposite signs",
         [](Stats& s) {
             s.memory.putf(W + 2900, 50.0f);
             s.memory.putf(W + 620, -1.0f);
             // The enabling flag is set as in the counting row, which leaves the sign mismatch as
             // the sole reason for no slide.
             s.memory.put32(W + 596, 0x100);
         },
         {{kCurve, 1}}},
        {"slide: negative radius, positive slide",
         [](Stats& s) {
             s.memory.putf(W + 2900, -50.0f);
             s.memory.putf(W + 620, 1.0f);
             s.memory.put32(W + 596, 0x100);
         },
         {{kCurve, 1}}},
        {"slide: straight ahead",
         [](Stats& s) {
             // A radius of 0 still passes the curve test, but it has no sign to match the positive
             // slide value.
             s.memory.putf(W + 2900, 0.0f);
             s.memory.putf(W + 620, 1.0f);
             s.memory.put32(W + 596, 0x100);
         },
         {{kCurve, 1}}},
        {"slide: veto bit",
         [](Stats& s) {
             s.memory.putf(W + 2900, 50.0f);
             s.memory.putf(W + 620, 1.0f);
             s.memory.put32(W + 596, 0x100);
             s.memory.put32(W + 680, 0x4);
         },
         {{kCurve, 1}}},
        {"slide: car-flag bit 19",
         [](Stats& s) {
             s.memory.putf(W + 2900, 50.0f);
             s.memory.putf(W + 620, 1.0f);
             s.memory.put32(W + 596, 0x100);
             // The flag that counts a crash of kind 5 suppresses the slide here. The crash word is
             // still 0, so no crash count appears beside the curve.
             s.memory.put8(W + 6, 8);
         },
         {{kCurve, 1}}},
        {"slipstream above 0.18", [](Stats& s) { s.memory.putf(W + 3688, 0.19f); }, {{kSlipstream, 1}}},
        {"slipstream of exactly 0.18", [](Stats& s) { s.memory.putf(W + 3688, 0.18f); }, {}},
        {"slipstream at drift angle 1499", [](Stats& s) {
             s.memory.putf(W + 3688, 0.5f);
             // One below the limit; the next row reaches it from the negative side with -1500, so
             // the two together check both the boundary and the use of the magnitude.
             s.memory.put16(W + 354, 1499);
         },
         {{kSlipstream, 1}}},
        {"slipstream stopped at drift angle -1500", [](Stats& s) {
             s.memory.putf(W + 3688, 0.5f);
             s.memory.put16(W + 354, static_cast<std::uint16_t>(-1500));
         },
         {}},
        {"slipstream stopped at drift angle -32768", [](Stats& s) {
             s.memory.putf(W + 3688, 0.5f);
             // The magnitude, 32768, does not fit in a signed 16-bit value. A narrow negation
             // would stay negative, pass as a small angle and let the slipstream count.
             s.memory.put16(W + 354, 0x8000);
         },
         {}},
    };
    for (const Row& row : rows) {
        // A fresh fixture per row, so counters, scripted answers and the race state cannot carry
        // over.
        Stats s;
        row.setup(s);
        std::map<std::uint32_t, std::uint32_t> want = {{kReference, 500}, {kAdvance, 2}, {kLowest, 1000}};
        for (const auto& [address, value] : row.expected) want[address] = value;
        // The whole difference: the counters the frame changed, nothing else.
        test_support::GuestWrites counted;
        // Must run after the setup and before the frame, because it compares expectations with the
        // words as they stand. In the reset row kCrashA holds 5 and should become 0, so it is
        // listed; a word already at its expected value is not.
        for (std::uint32_t i = 0; i < 13; ++i) {
            const std::uint32_t a = kCrashA + 4 * i;
            const std::uint32_t expected = want.count(a) != 0 ? want[a] : 0;
            if (s.memory.u32(a) != expected) counted.u32(a, expected);
        }
        // Taken after the setup, so that the row's own preparation is not mistaken for writes made
        // by the frame.
        const auto diff = test_support::GuestDiff::writable(s.memory);
        s.run();
        EXPECT_TRUE(diff.wrote(counted)) << row.name;
    }
}

// The flag byte of the two network modes: refreshed when 0x4556F0 answers
// 0; bits 0 and 1 from the counts and the surface; the last stage only
// sets the latch.
TEST(RaceStats, NetworkFlagByteInModesThreeAndFour) {
    constexpr std::uint32_t W = Stats::W;
    struct Case {
        const char* name;
        std::uint32_t mode;
        std::uint32_t record;  // index of the current record
        std::uint32_t crash_a, event1;
        std::uint8_t surface;
        std::uint8_t flag_byte, latch;
        // Defaulted and placed last, so most cases can leave them out. Cases that need them must
        // fill the preceding fields in order, since the initialisers are positional.
        std::uint32_t crash_b = 0, event0 = 0;
        std::uint8_t latch_before = 0;
    };
    // A crash count of either kind gives bit 0; an event count or a surface bit gives bit 1. Crash
    // count 1 with surface 0x04 thus gives 0x03. An expected byte of 0x00 means that the byte must
    // not be written.
    const Case cases[] = {
        {"mode 3, crash count", 3, 1, 1, 0, 0, 0x01, 0},
        {"mode 4, event count 1", 4, 1, 0, 1, 0, 0x02, 0},
        {"mode 4, surface", 4, 1, 0, 0, 0x10, 0x02, 0},
        {"mode 3, both", 3, 1, 1, 0, 0x04, 0x03, 0},
        {"mode 2 keeps the byte", 2, 1, 1, 1, 0x04, 0x00, 0},
        {"mode 3 on the last stage sets the latch", 3, 3, 1, 1, 0x04, 0x00, 1},
        {"mode 4, the second crash count", 4, 1, 0, 0, 0, 0x01, 0, 1},
        {"mode 3, event count 0", 3, 1, 0, 0, 0, 0x02, 0, 0, 1},
        {"mode 3 with the latch set keeps the byte", 3, 1, 1, 1, 0x04, 0x00, 1, 1, 1, 1},
    };
    for (const Case& k : cases) {
        Stats s;
        s.play_mode(k.mode);
        // Records are 120 bytes apart, so index 3 is kTable + 360, the last stage.
        s.memory.put32(0x7D3188, StageFixture::kTable + 120 * k.record);
        s.memory.put32(kCrashA, k.crash_a);
        s.memory.put32(kCrashB, k.crash_b);
        s.memory.put32(kEvent0, k.event0);
        s.memory.put8(0x7D33D0, k.latch_before);
        s.memory.put32(kEvent1, k.event1);
        s.memory.put8(W + 580, k.surface);
        // The plain frame's counters (a surface bit counts as the course
        // position advanced), the flag byte and the latch.
        test_support::GuestWrites frame;
        // Both words start at 0, so the plain frame always writes them. The preset crash and event
        // counts are left out because the frame must not change them.
        frame.u32(kReference, 500).u32(kAdvance, 2);
        if ((k.surface & 0x9C) != 0) frame.u32(kSurface, 1);
        if (k.flag_byte != 0) frame.u8(W + 4108, k.flag_byte);
        // Listed only on a change: the last-stage case turns it from 0 to 1, while the case that
        // starts with it set expects no write.
        if (k.latch != k.latch_before) frame.u8(0x7D33D0, k.latch);
        const auto diff = test_support::GuestDiff::writable(s.memory);
        s.run();
        EXPECT_TRUE(diff.wrote(frame)) << k.name;
    }
    Stats s;
    s.service.answers[0x4556F0] = {0};
    // Wider than a byte on purpose: 0x1F0 must be stored as its low byte, 0xF0.
    s.service.answers[0x455BD0] = {0x1F0};
    // Reappears as the argument in the log, 455bd0(3).
    s.memory.put8(W + 16, 3);
    s.memory.put8(W + 4108, 0x55);
    s.run();
    // The old flag byte 0x55 has moved to +4123, so it must be copied before the new one
    // overwrites +4108.
    EXPECT_EQ(s.memory.u8(W + 4123), 0x55);
    EXPECT_EQ(s.memory.u8(W + 4108), 0xF0);
    EXPECT_EQ(s.service.take(), "450130 4556f0 455bd0(3)");
}

}  // namespace

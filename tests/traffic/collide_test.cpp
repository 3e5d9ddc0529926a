// The contact passes over the 24 cars of the traffic course: who takes
// part, the section window, the boxes put back, the order of the reactions
// by player number, and a whole pass repeated on the same memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/guest_ranges.h"
#include "support/traffic_contact.h"
#include "traffic/traffic_wrappers.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::test_support::ContactCourse;
using velora::test_support::GuestDiff;
using velora::test_support::GuestRanges;
using velora::test_support::GuestWrites;
using u32 = std::uint32_t;

constexpr u32 kFlags = 4, kOff = 8, kNumber = 16, kModel = 17, kIndex = 100, kNear = 809, kLastHitter = 2792,
              kCountdown = 2892, kLeave = 2916, kOutState = 3348, kLean = 3364, kInContact = 3540;

// The works of slots 20 and 21; o comes in from +x against e's right side.
struct PairCourse {
    ContactCourse c;
    const u32 e = ContactCourse::car(11), o = ContactCourse::car(12);

    PairCourse() {
        for (u32 k = 0; k < 24; ++k) {
            const u32 w = k == 0 ? ContactCourse::kPlayer : ContactCourse::car(k - 1);
            c.putv(w + 0x16C, c.memory.f32(w + 20), 0.0f, c.memory.f32(w + 28));
            c.memory.put32(w + kInContact, 410);
            c.memory.put32(w + kLastHitter, 410);
            c.memory.put32(w + 3168, 410);
        }
        c.memory.put32(0x78026C, 16);
        c.at(e, 10.0f, 300.0f, 10.0f, 300.0f);
        c.at(o, 12.5f, 300.5f, 11.5f, 300.5f);
        c.memory.put16(e + kIndex, 50);
        c.memory.put16(o + kIndex, 50);
    }
    bool touched() const { return (c.bits(e + kFlags) & 0x100000u) != 0 && c.bits(o + kInContact) == 20; }
    std::vector<u32> sounds() const {
        std::vector<u32> out;
        for (const auto& call : c.calls)
            if (call.address == 0x424940) out.push_back(call.args[0]);
        return out;
    }
};

struct Collide : ::testing::Test, PairCourse {};

// Every writable guest byte but the scratch stack's, whose words a call
// leaves behind as its temporaries.
GuestDiff pass_diff(const ContactCourse& c, std::vector<u32> skipped_works = {}) {
    GuestRanges r;
    std::sort(skipped_works.begin(), skipped_works.end());
    for (auto [at, n] : GuestRanges::writable(c.memory).ranges) {
        if (at == velora::platform::traffic_module::kScratchFloor) continue;
        // The ranges less the skipped car works.
        for (const u32 w : skipped_works) {
            const std::uint64_t end = std::uint64_t{at} + n, w_end = std::uint64_t{w} + ContactCourse::kWork;
            if (w_end <= at || w >= end) continue;
            if (w > at) r.ranges.push_back({at, w - at});
            n = w_end < end ? static_cast<u32>(end - w_end) : 0;
            at = static_cast<u32>(w_end);
        }
        if (n != 0) r.ranges.push_back({at, n});
    }
    return GuestDiff(c.memory, std::move(r));
}

// What the reset pass writes to car w, stated where it changes the car's
// fields as they stand before the pass: the contact flags cleared, no
// partners, the two countdowns down by one, for each part both contact
// slots and its four words cleared and the saved copy of its box.
void reset_writes(const ContactCourse& f, u32 w, GuestWrites& out) {
    const auto& m = f.memory;
    const auto word = [&](u32 at, u32 v) {
        if (m.u32(at) != v) out.u32(at, v);
    };
    word(w + kFlags, m.u32(w + kFlags) & 0xFBA6FFFFu);
    word(w + kLastHitter, 410);
    word(w + kInContact, 410);
    for (u32 at : {w + kCountdown, w + kCountdown + 2})
        if (m.i16(at) > 0) out.u16(at, static_cast<std::uint16_t>(m.i16(at) - 1));
    ASSERT_EQ(m.u32(w + 3168), 410u) << "no watched car";
    for (u32 p = 0; p < m.u8(w + 821); ++p) {
        for (u32 j = 0; j < 2; ++j) {
            const u32 r = ContactCourse::record(w, p, j);
            word(r, 0);
            for (u32 k = 0; k < 4; ++k) {
                word(ContactCourse::entry(r, k), 0);
                word(ContactCourse::entry(r, k) + 4, 0);
                word(ContactCourse::entry(r, k) + 8, 0xFFFFFFFFu);
            }
        }
        for (u32 i = 0; i < 4; ++i) word(ContactCourse::part(w, p) + 476 + 4 * i, 0);
        for (u32 i = 0; i < 13; ++i) word(w + 1808 + ContactCourse::kPartBytes * p + 4 * i, m.u32(ContactCourse::part(w, p) + 4 * i));
    }
}
// What the restore pass writes to a car the reset passed over but which is
// not out of play (a car switched off): its boxes from their saved copies,
// which no reset renewed.
void restore_writes(const ContactCourse& f, u32 w, GuestWrites& out) {
    const auto& m = f.memory;
    for (u32 p = 0; p < m.u8(w + 821); ++p)
        for (u32 i = 0; i < 13; ++i) {
            const u32 at = ContactCourse::part(w, p) + 4 * i, saved = w + 1808 + ContactCourse::kPartBytes * p + 4 * i;
            if (m.u32(at) != m.u32(saved)) out.u32(at, m.u32(saved));
        }
}

TEST_F(Collide, TouchingPairIsRecordedBothWaysAndReacts) {
    // Outside the pair's works the pass resets every other car and writes
    // nothing else.
    GuestWrites others;
    for (u32 k = 0; k < 24; ++k) {
        const u32 car = k == 0 ? ContactCourse::kPlayer : ContactCourse::car(k - 1);
        if (car != e && car != o) reset_writes(c, car, others);
    }
    const GuestDiff outside = pass_diff(c, {e, o});
    c.t.collide_4f9450();
    EXPECT_TRUE(outside.wrote(others));
    ASSERT_TRUE(touched());
    EXPECT_EQ(c.bits(e + kInContact), 21u);
    EXPECT_EQ(c.bits(e + kFlags) & 0x10000u, 0x10000u) << "e re-placed";
    // o's corner 2 entered e's box through its high x side; the record sits
    // in e's part 0, contact slot 0.
    const u32 r = ContactCourse::record(e, 0, 0);
    EXPECT_EQ(c.bits(r), 1u);
    EXPECT_EQ(c.memory.i32(ContactCourse::entry(r, 2) + 8), 0);
    EXPECT_EQ(c.bits(ContactCourse::part(o, 0) + 476 + 8), 1u);
    // e's corner entered o's box too: o's part 0 keeps the record of it in
    // its slot for e's part 0, naming e; its second slot stays clear.
    const u32 ro = ContactCourse::record(o, 0, 0);
    EXPECT_EQ(c.bits(ro), 1u);
    EXPECT_EQ(c.bits(ContactCourse::entry(ro, 0)), e);
    EXPECT_EQ(c.bits(ContactCourse::record(o, 0, 1)), 0u);
    // Pushed apart along x by halves (equal speeds), z kept.
    EXPECT_GT(c.memory.f32(o + 20), 11.5f);
    EXPECT_LT(c.memory.f32(e + 20), 10.0f);
    EXPECT_EQ(c.memory.f32(o + 28), 300.5f);
    // Two traffic cars: each takes the other-car reaction and, touching side
    // on, is held in the contact; held cars keep their velocities.
    EXPECT_EQ(c.bits(e + kFlags) & 0x400000u, 0x400000u);
    EXPECT_EQ(c.bits(o + kFlags) & 0x400000u, 0x400000u);
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(c.count(0x4A6EA0), 0u);
}

TEST_F(Collide, ExcludedCarsTakeNoPartAndTheOutOfPlayAreNotReset) {
    struct Row {
        const char* what;
        u32 at;
        u32 value;
        bool reset;
    } rows[] = {
        {"car off", kOff, 1, false},         {"no contact bit", kFlags, 0x40, true},
        {"leaving", kLeave, 5, true},        {"far rank", kNear, 11, true},
        {"bits 0, 1, 23", kFlags, 0x800003, true}, {"out of play 3", kOutState, 3, false},
        {"out of play 4", kOutState, 4, false},
    };
    for (const Row& row : rows) {
        PairCourse fresh;
        ContactCourse& f = fresh.c;
        if (row.at == kLeave)
            f.memory.put16(fresh.e + row.at, static_cast<std::uint16_t>(row.value));
        else if (row.at == kOff || row.at == kNear)
            f.memory.put8(fresh.e + row.at, static_cast<std::uint8_t>(row.value));
        else
            f.memory.put32(fresh.e + row.at, row.value);
        f.memory.put16(fresh.e + kCountdown, 3);
        f.memory.put16(fresh.e + kCountdown + 2, 5);
        f.memory.put32(fresh.e + kLastHitter, 7);
        // Stale contact records of both of the first part's record sets.
        for (u32 j = 0; j < 2; ++j) {
            const u32 r = ContactCourse::record(fresh.e, 0, j);
            f.memory.put32(r, 5);
            for (u32 k = 0; k < 4; ++k)
                for (u32 w = 4; w <= 12; w += 4) f.memory.put32(r + w + 52 * k, 0x55u + w + k);
        }
        // The pass resets every car in play, e only when it is not out of
        // play; no pair touches.
        GuestWrites w;
        for (u32 k = 0; k < 24; ++k) {
            const u32 car = k == 0 ? ContactCourse::kPlayer : ContactCourse::car(k - 1);
            if (car != fresh.e || row.reset) reset_writes(f, car, w);
        }
        if (row.at == kOff) restore_writes(f, fresh.e, w);
        const GuestDiff diff = pass_diff(f);
        f.t.collide_4f9450();
        EXPECT_TRUE(diff.wrote(w)) << row.what;
        EXPECT_FALSE(fresh.touched()) << row.what;
        EXPECT_EQ(f.bits(fresh.o + kInContact), 410u) << row.what;
        EXPECT_EQ(f.memory.i16(fresh.e + kCountdown), row.reset ? 2 : 3) << row.what;
        EXPECT_EQ(f.bits(fresh.e + kLastHitter), row.reset ? 410u : 7u) << row.what;
        for (u32 j = 0; j < 2; ++j) {
            const u32 r = ContactCourse::record(fresh.e, 0, j);
            EXPECT_EQ(f.bits(r), row.reset ? 0u : 5u) << row.what << " set " << j;
            for (u32 k = 0; k < 4; ++k) {
                EXPECT_EQ(f.bits(r + 4 + 52 * k), row.reset ? 0u : 0x59u + k) << row.what << " set " << j << " " << k;
                EXPECT_EQ(f.bits(r + 8 + 52 * k), row.reset ? 0u : 0x5Du + k) << row.what << " set " << j << " " << k;
                EXPECT_EQ(f.bits(r + 12 + 52 * k), row.reset ? 0xFFFFFFFFu : 0x61u + k) << row.what << " set " << j << " " << k;
            }
        }
    }
}

TEST_F(Collide, LanPassExcludesFewerCars) {
    // The LAN pass has no leave countdown and no out-of-play state: only the
    // car-off bit, bit 6 and the nearness rank keep a car out.
    struct Row {
        const char* what;
        u32 at;
        u32 value;
        bool touch;
    } rows[] = {{"car off", kOff, 1, false},  {"no contact bit", kFlags, 0x40, false}, {"far rank", kNear, 11, false},
                {"leaving", kLeave, 5, true}, {"out of play 3", kOutState, 3, true},   {"rank 10", kNear, 10, true}};
    for (const Row& row : rows) {
        PairCourse fresh;
        ContactCourse& f = fresh.c;
        if (row.at == kLeave)
            f.memory.put16(fresh.e + row.at, static_cast<std::uint16_t>(row.value));
        else if (row.at == kOff || row.at == kNear)
            f.memory.put8(fresh.e + row.at, static_cast<std::uint8_t>(row.value));
        else
            f.memory.put32(fresh.e + row.at, row.value);
        f.t.collide_4f9ea0();
        EXPECT_EQ(fresh.touched(), row.touch) << row.what;
    }
}

// The player's sideways countdown before the pairs: 60 while the car runs
// sideways (|+78| in 1025..16383) at a speed word of 100 or more, else 0 in
// a LAN session, else one less down to 0.
TEST(CollideSideways, PlayersCountdown) {
    struct Row {
        std::int16_t angle;
        u32 speed, session;
        std::int16_t want;
    } rows[] = {{1025, 100, 0, 60}, {16383, 100, 0, 60}, {-16383, 100, 0, 60}, {16384, 100, 0, 4},
                {1024, 100, 0, 4},  {2000, 99, 0, 4},    {2000, 99, 1, 0}};
    for (const Row& row : rows) {
        PairCourse fresh;
        ContactCourse& f = fresh.c;
        const u32 p = ContactCourse::kPlayer;
        f.memory.put16(p + 78, static_cast<std::uint16_t>(row.angle));
        f.memory.put32(p + 500, row.speed);
        f.memory.put16(p + 4144, 5);
        f.answer(0x55A930, row.session);
        f.t.collide_4f9450();
        EXPECT_EQ(f.memory.i16(p + 4144), row.want) << row.angle << " " << row.speed << " " << row.session;
    }
}

// A slow touch exchanges the pair's velocities, which renews e's speed,
// except in a LAN session whose word is set and in the chase.
TEST(CollideExchange, SkippedOnlyInALanSessionWithItsWordAndInTheChase) {
    struct Row {
        u32 session, word, variant;
        bool exchanged;
    } rows[] = {{0, 1, 0, true}, {1, 0, 0, true}, {1, 1, 0, false}, {0, 0, 2, false}};
    for (const Row& row : rows) {
        PairCourse fresh;
        ContactCourse& f = fresh.c;
        f.answer(0x55A930, row.session);
        f.memory.put32(0x7F95F4, row.word);
        f.memory.put32(0x780258, row.variant);
        f.answer(0x45C440, 20);  // the chase's mode
        f.memory.putf(fresh.e + 452, -1.0f);
        f.t.collide_4f9450();
        ASSERT_TRUE(fresh.touched());
        EXPECT_EQ(f.memory.f32(fresh.e + 452) != -1.0f, row.exchanged) << row.session << " " << row.word << " " << row.variant;
    }
}

// Of a slow touch outside those (e's spin at most 0.5), e's sideways
// countdown, or e player-driven against a spinning o, takes the impact sound
// on e instead of renewing its speed; e player-driven against a
// player-driven o exchanges by the other rule.
TEST(CollideExchange, TheSidewaysCountdownOrASpinningOtherTakesTheImpactSound) {
    enum Outcome { exchange, impact, neither };
    struct Row {
        const char* what;
        std::int16_t sideways;
        u32 e_flags, o_flags;
        float e_spin, o_spin;
        Outcome outcome;
    } rows[] = {
        {"no countdown, not player-driven", 0, 0, 0, 0.0f, 0.0f, exchange},
        {"sideways, not player-driven", 5, 0, 0, 0.0f, 0.0f, impact},
        {"sideways, player-driven, o not spinning", 1, 1, 0, 0.0f, 0.0f, impact},
        {"player-driven, o spinning", 0, 1, 0, 0.0f, 0.5f, impact},
        {"player-driven, o not spinning", 0, 1, 0, 0.0f, 0.0f, exchange},
        {"o spinning, e not player-driven", 0, 0, 0, 0.0f, 0.5f, exchange},
        {"both player-driven, sideways", 5, 1, 3, 0.0f, 0.5f, exchange},
        {"e's spin at the limit", 5, 0, 0, 0.5f, 0.0f, impact},
        {"e's spin past the limit", 5, 0, 0, 0.50000006f, 0.0f, neither},
        {"e's spin past the limit, no countdown", 0, 0, 0, 0.50000006f, 0.0f, neither},
    };
    for (const Row& row : rows) {
        PairCourse fresh;
        ContactCourse& f = fresh.c;
        f.memory.put16(fresh.e + 4144, static_cast<std::uint16_t>(row.sideways));
        f.memory.put32(fresh.e + kFlags, row.e_flags);
        f.memory.put32(fresh.o + kFlags, row.o_flags);
        f.memory.putf(fresh.e + 712, row.e_spin);
        f.memory.putf(fresh.o + 712, row.o_spin);
        f.memory.putf(fresh.e + 452, -1.0f);
        f.t.collide_4f9450();
        ASSERT_TRUE(fresh.touched()) << row.what;
        EXPECT_EQ(f.memory.f32(fresh.e + 452) == -1.0f, row.outcome != exchange) << row.what;
        EXPECT_EQ(f.memory.u8(fresh.e + 0xD22) == 60, row.outcome == impact) << row.what;
    }
}

TEST_F(Collide, SectionWindowIsMinus2To59InBothPasses) {
    struct Row {
        std::int16_t apart;
        bool touch;
    } rows[] = {{59, true}, {60, false}, {-2, true}, {-3, false}};
    for (const Row& row : rows)
        for (bool lan : {false, true}) {
            PairCourse fresh;
            fresh.c.memory.put16(fresh.o + kIndex, static_cast<std::uint16_t>(50 + row.apart));
            if (lan)
                fresh.c.t.collide_4f9ea0();
            else
                fresh.c.t.collide_4f9450();
            EXPECT_EQ(fresh.touched(), row.touch) << row.apart << (lan ? " lan" : "");
        }
}

TEST(CollideLean, LeanLengthensTheBoxOnlyDuringEitherPass) {
    for (bool lan : {false, true}) {
        PairCourse f;
        const u32 part = ContactCourse::part(f.e, 0);
        f.c.memory.putf(f.e + kLean, 1.0f);
        f.c.memory.putf(part + 24, 2.5f);
        std::vector<u32> before;
        for (u32 i = 0; i < 52; i += 4) before.push_back(f.c.bits(part + i));
        // What the box test saw: the part's front and its derived end.
        std::vector<float> seen;
        f.c.answers[0x4A2650] = [&](const velora::platform::PcRaceCall&) {
            if (seen.empty()) seen = {f.c.memory.f32(part + 8), f.c.memory.f32(part + 28)};
            return 0u;
        };
        if (lan)
            f.c.t.collide_4f9ea0();
        else
            f.c.t.collide_4f9450();
        for (u32 i = 0; i < 52; i += 4) EXPECT_EQ(f.c.bits(part + i), before[i / 4]) << i << (lan ? " lan" : "");
        // During the pass the front ran 1 further and the end at +28 was
        // x1 - sqrt(|2.5^2 - 2^2|); the saved copy holds the original.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0], 3.0f);
        EXPECT_EQ(seen[1], -0.5f);
        EXPECT_EQ(f.c.memory.f32(f.e + 1808 + 8), 2.0f);
    }
}

// o (player number 1) and e (3) in a LAN race, both player-driven, off the
// road, and under the Thrill Chase calculation mode's timer: each reaction
// reaches the other car's impact sound, the column by the other's model.
struct LanPair : PairCourse {
    LanPair() {
        c.memory.put32(0x780258, 4);
        c.mode = 20;
        for (u32 w : {e, o}) {
            c.memory.put32(w + kFlags, 3);
            c.memory.put16(w + 0x1030, 5);
        }
        c.memory.put8(e + kModel, 31);
        c.memory.put8(o + kModel, 39);
    }
};

TEST(LanOrder, TheLowerPlayerNumberReactsFirstInBothPasses) {
    struct Row {
        std::uint8_t e_number, o_number;
        std::vector<u32> sounds;
    } rows[] = {{3, 1, {8, 4}}, {1, 3, {4, 8}}};
    for (const Row& row : rows) {
        for (bool lan : {false, true}) {
            LanPair fresh;
            ContactCourse& f = fresh.c;
            f.memory.put8(fresh.e + kNumber, row.e_number);
            f.memory.put8(fresh.o + kNumber, row.o_number);
            f.memory.put32(0x680AD4, 1);
            if (lan)
                fresh.c.t.collide_4f9ea0();
            else
                fresh.c.t.collide_4f9450();
            EXPECT_EQ(fresh.sounds(), row.sounds) << int(row.e_number) << (lan ? " lan" : "");
        }
    }
}

// A touching pair is recorded in any race state; the cars react only in
// race state 16, and in the LAN pass also in state 3.
TEST(LanOrder, ReactionsOnlyInTheRacingStates) {
    struct Row {
        u32 state;
        bool plain_reacts, lan_reacts;
    } rows[] = {{16, true, true}, {3, false, true}, {5, false, false}};
    for (const Row& row : rows) {
        for (bool lan : {false, true}) {
            LanPair fresh;
            ContactCourse& f = fresh.c;
            f.memory.put8(fresh.e + kNumber, 3);
            f.memory.put8(fresh.o + kNumber, 1);
            f.memory.put32(0x680AD4, 1);
            f.memory.put32(0x78026C, row.state);
            if (lan)
                fresh.c.t.collide_4f9ea0();
            else
                fresh.c.t.collide_4f9450();
            const bool reacts = lan ? row.lan_reacts : row.plain_reacts;
            const std::vector<u32> want = reacts ? std::vector<u32>{8, 4} : std::vector<u32>{};
            EXPECT_EQ(fresh.sounds(), want) << row.state << (lan ? " lan" : "");
            EXPECT_EQ(f.bits(fresh.o + kInContact), 20u) << row.state << (lan ? " lan" : "");
        }
    }
}

TEST_F(Collide, LanPassRaisesOnAPlayerNumberAbove7) {
    c.memory.put32(0x680AD4, 1);
    c.memory.put8(ContactCourse::kPlayer + kNumber, 8);
    EXPECT_THROW(c.t.collide_4f9ea0(), std::out_of_range);
    c.memory.put8(ContactCourse::kPlayer + kNumber, 7);
    EXPECT_NO_THROW(c.t.collide_4f9ea0());
}

// Every mapped byte and every call of one pass, on a course with three
// touching pairs (one with the player's car) and a leaning car.
struct Snapshot {
    std::vector<std::vector<std::uint8_t>> blocks;
    std::vector<std::vector<u32>> calls;  // address, then the argument words
};

Snapshot one_pass() {
    PairCourse f;
    ContactCourse& c = f.c;
    const u32 p = ContactCourse::kPlayer, a = ContactCourse::car(0);
    c.memory.put32(p + kFlags, 1);
    c.at(p, 4.0f, 0.0f, 4.0f, 0.0f);
    c.at(a, 4.0f, 4.5f, 4.2f, 3.5f);
    c.velocity(p, 0.0f, 0.0f, 2.0f);
    c.velocity(a, 0.0f, 0.0f, -6.0f);
    const u32 g = ContactCourse::car(5), h = ContactCourse::car(6);
    c.at(g, 4.0f, 60.0f, 4.0f, 60.0f);
    c.at(h, 5.5f, 64.0f, 4.5f, 63.0f);
    c.velocity(h, -3.0f, 0.0f, -9.0f);
    c.memory.put32(h + kFlags, 1);  // both take the crash kinds of a hit
    c.memory.put32(g + kFlags, 1);
    c.memory.put32(a + kFlags, 1);
    c.memory.putf(ContactCourse::car(9) + kLean, 2.0f);
    c.t.collide_4f9450();
    Snapshot s;
    for (const auto& b : c.blocks) s.blocks.push_back(b);
    for (const auto& call : c.calls) {
        std::vector<u32> words{call.address};
        words.insert(words.end(), call.args, call.args + call.count);
        s.calls.push_back(words);
    }
    return s;
}

TEST(CollideRepeat, SamePassOnCopiesOfTheSameMemoryGivesTheSameBytes) {
    const Snapshot first = one_pass(), second = one_pass();
    ASSERT_EQ(first.blocks.size(), second.blocks.size());
    for (std::size_t i = 0; i < first.blocks.size(); ++i) EXPECT_TRUE(first.blocks[i] == second.blocks[i]) << i;
    EXPECT_EQ(first.calls, second.calls);
    // The reactions' calls in order, with their arguments.
    std::vector<u32> reactions;
    for (const auto& call : first.calls)
        if (call[0] == 0x4A6EA0 || call[0] == 0x424940 || call[0] == 0x46C780) reactions.insert(reactions.end(), call.begin(), call.end());
    std::string text;
    for (u32 w : reactions) text += std::to_string(w) + ",";
    // Crash entry (car, kind, direction, 0) then the medium sound: car(0)
    // after the player's pair, then car(5) and car(6) of the other pair.
    EXPECT_EQ(text,
              "4877984,7869856,4,1,0,4344128,100,"
              "4877984,7891536,4,0,0,4344128,100,"
              "4877984,7895872,4,1,0,4344128,100,");
}

}  // namespace

namespace {

TEST(ContactRows, DispatcherAndLanCarCallReachThePassesAndTheContactEntry) {
    {
        PairCourse f;
        EXPECT_EQ(velora::platform::traffic_control_part(f.c.race, 0x4F9450, 0, 0, 0), 0u);
        EXPECT_TRUE(f.touched());
    }
    {
        PairCourse f;
        std::uint32_t result = 7;
        EXPECT_TRUE(velora::platform::traffic_network_call(f.c.race, 0x4F9EA0, 0, nullptr, 0, result));
        EXPECT_EQ(result, 0u);
        EXPECT_TRUE(f.touched());
    }
    {
        // The contact entry: the hit car starts its recovery with the kind
        // of the hit (a hard hit of a car of type 0: 19).
        PairCourse f;
        f.c.velocity(f.o, -12.0f, 0.0f, 0.0f);
        EXPECT_EQ(velora::platform::traffic_control_part(f.c.race, 0x476260, f.o, f.e, 0), 0u);
        EXPECT_EQ(f.c.memory.u8(f.e + 2924), 1);
        ASSERT_EQ(f.c.count(0x4A6EA0), 1u);
        EXPECT_EQ(f.c.calls.back().address, 0x424940u);
        for (const auto& call : f.c.calls)
            if (call.address == 0x4A6EA0) { EXPECT_EQ(call.args[1], 19u); }
    }
    {
        // The scripted spawn answers its result: no record here.
        PairCourse f;
        f.c.answer(0x4B00D0, 0);
        f.c.answer(0x4B00E0, 0);
        f.c.memory.put32(0x6A6CE0 + 4 * f.c.stage, 0x84CA00);
        f.c.memory.put32(0x84CA00, 66);
        EXPECT_EQ(velora::platform::traffic_control_part(f.c.race, 0x478B90, ContactCourse::kPlayer, 0, 0), 0u);
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace

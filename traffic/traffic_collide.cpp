// The once-a-tick contact passes over the 24 cars: who is tested against
// whom, what is reset, recorded and restored, and in which order the cars
// react. Pairs are visited in a fixed order, so the outcome depends on it.
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "bridge/pc_matrix_stack.h"
#include "traffic/frame_blocks.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module {

namespace {

using driving::X87;
using std::int32_t;
namespace VLR_UNITY_ID {

// Car work.
constexpr u32 kSlotWord = 0, kFlags = 4, kOff = 8, kPlayerNumber = 16, kModel = 17, kPos = 20, kProbe = 92,
              kSpeed = 452, kSpin = 712, kHeightBase = 732, kDepth = 768, kState = 804, kNear = 809, kParts = 821,
              kPart0 = 824, kPartBytes = 492, kSaved = 1808, kLastHitter = 2792, kCountdown1 = 2892,
              kCountdown2 = 2894, kLeaveTimer = 2916, kWatched = 3168, kOutState = 3348, kLean = 3364,
              kPlayerClear = 3496, kInContact = 3540, kSideways = 4144;
// Collision part.
constexpr u32 kHeight = 4, kZ1 = 8, kX0 = 12, kZ0 = 20, kRadius = 24, kEnd1 = 28, kEnd0 = 40, kSlots = 52,
              kSlotBytes = 212, kCorners = 476, kBoxBytes = 52;

constexpr u32 kReach = 0x650518, kModelBytes = 68, kWeights = 0x6AC8F0;
constexpr u32 kHalf = 0x628064, kOne = 0x62806C, kSmall = 0x6281F0, kLeast = 0x5E0AC0, kCrashing = 0x5A29E0,
              kZero = 0x619A34, kWatchDouble = 0x6282A8;
constexpr u32 kVariant = 0x780258, kRaceState = 0x78026C, kSessionObject = 0x7F9460, kSessionWord = 0x7F95F4;
constexpr u32 kNoSlot = 410;

// Part 0 starts at byte 824 of the car work and part 1 at 824 + 492 = 1316. Two parts end at 1808,
// which is exactly kSaved, where the saved boxes begin.
u32 part_of(u32 car, u32 p) { return car + kPart0 + kPartBytes * p; }

// The LAN pass's part count: a car work holds two parts, each with a
// contact slot per part of the other car, and their saved copies follow the
// second; a count above two would take the next fields and cars for parts
// and try every pair of up to 255 parts a side.
constexpr u32 kMostLanParts = 2;
u32 lan_parts(const PcRaceMemory& m, u32 c) {
    const u32 parts = m.u8(c + kParts);
    if (parts > kMostLanParts) throw std::out_of_range("race traffic: 4F9EA0 car with more than two collision parts");
    return parts;
}
bool running(const PcRaceMemory& m, u32 slot) { return (m.u8(rec::kSlotFlags + slot) & 3u) == 2; }
u32 work_of(const PcRaceMemory& m, u32 slot) { return m.u32(rec::work_of_slot(slot)); }

void copy_words(PcRaceMemory& m, u32 to, u32 from, u32 n) {
    for (u32 i = 0; i < n; i += 4) m.put32(to + i, m.u32(from + i));
}

// Pass 1 of both passes for one car: the tick's marks, the countdowns, the
// contact records and the box saved, then lengthened by the car's lean.
template <class Watched, class Parts>
void reset_car(T& t, u32 c, Watched&& keep_watched, Parts&& parts_of) {
    PcRaceMemory& m = *t.memory;
    // Clears bits 0x4000000, 0x400000, 0x100000, 0x80000 and 0x10000. The passes set 0x100000 and
    // 0x10000 on contact, so without this a car would keep the marks of an earlier tick.
    m.put32(c + kFlags, m.u32(c + kFlags) & 0xFBA6FFFFu);
    m.put32(c + kLastHitter, kNoSlot);
    m.put32(c + kInContact, kNoSlot);
    // Signed halfwords that stop at zero. The step comes before the pair tests, so a countdown set
    // to 60 reads 59 in the next tick's tests.
    for (u32 at : {kCountdown1, kCountdown2})
        if (m.i16(c + at) > 0) m.put16(c + at, static_cast<std::uint16_t>(m.i16(c + at) - 1));
    const u32 watched = m.u32(c + kWatched);
    // The check against kNoSlot comes first because the caller's rule looks the slot up, and 410
    // is no slot to look up.
    if (watched != kNoSlot && !keep_watched(watched)) m.put32(c + kWatched, kNoSlot);
    const u32 parts = parts_of(c);
    const float lean = m.f32(c + kLean);
    const bool leaning = lean > t.image_f32(kSmall);
    for (u32 k = 0; k < parts; ++k) {
        const u32 p = part_of(c, k);
        for (u32 j = 0; j < 2; ++j) {
            // A part keeps a 212-byte contact slot for each of two parts on the other side: a head
            // word and four 52-byte corner entries. 52 + 2 * 212 = 476, where the corner flags
            // start. The side word is emptied to -1 because 0 is a real side.
            const u32 r = p + kSlots + kSlotBytes * j;
            m.put32(r, 0);
            for (u32 e = 0; e < 4; ++e) {
                m.put32(r + 4 + 52 * e, 0);
                m.put32(r + 8 + 52 * e, 0);
                m.put32(r + 12 + 52 * e, 0xFFFFFFFFu);
            }
        }
        for (u32 i = 0; i < 4; ++i) m.put32(p + kCorners + 4 * i, 0);
        // The copy has to be taken before the lean is applied, as it is what restore_boxes puts
        // back. Its 52 bytes stop where the contact slots begin, so the restore leaves the
        // recorded contacts alone.
        copy_words(m, c + kSaved + kPartBytes * k, p, kBoxBytes);
        if (leaning) {
            const X87 z1 = X87(m.f32(p + kZ1)) + X87(lean), z0 = X87(m.f32(p + kZ0)) + X87(lean);
            m.putf(p + kZ1, z1.stored());
            m.putf(p + kZ0, z0.stored());
            const X87 h = (X87(m.f32(p + kZ1)) - X87(m.f32(p + kZ0))) * X87(t.image_f32(kHalf));
            const X87 r(m.f32(p + kRadius));
            // With r = 5 and h = 3 the root is 4. fabs keeps the root real when h exceeds r, so r
            // = 3 and h = 5 also give 4.
            const X87 v = driving::x87_sqrt(X87(std::fabs((r * r - h * h).value)));
            m.putf(p + kEnd1, (X87(m.f32(p)) - v).stored());
            m.putf(p + kEnd0, (v + X87(m.f32(p + kX0))).stored());
        }
    }
}

void restore_boxes(PcRaceMemory& m, u32 c, u32 parts) {
    for (u32 k = 0; k < parts; ++k) copy_words(m, part_of(c, k), c + kSaved + kPartBytes * k, kBoxBytes);
}

// The reach of a car: its lean plus its model's radius. The model byte is
// the game's signed one: a byte of 128 or more names a record before the
// table, as the game's model lookup gives it.
float reach(const T& t, u32 c) {
    const PcRaceMemory& m = *t.memory;
    // Widened with its sign before the multiply: 255 becomes -1, the unsigned product wraps, and
    // the read lands 68 bytes before kReach.
    const u32 model = static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int8_t>(m.u8(c + kModel))));
    return (X87(std::fabs(m.f32(c + kLean))) + X87(m.f32(kReach + kModelBytes * model))).stored();
}

// The contact weight of two cars by their states.
float weight(const PcRaceMemory& m, u32 first, u32 second) {
    // Rows go by the first car's state, so the order of the cars matters: states 2 and 3 give
    // entry 17, states 3 and 2 entry 23. A second state of 7 or more would run into the next row.
    return m.f32(kWeights + 4 * (7 * m.u32(first + kState) + m.u32(second + kState)));
}

// A part's height against the other car's base less half the reach.
bool tall_enough(const T& t, u32 part, u32 other, float other_reach) {
    const PcRaceMemory& m = *t.memory;
    // Written as a negated less-than, so equality counts as tall enough, and so does a NaN.
    return !(X87(m.f32(part + kHeight)) <
             X87(m.f32(other + kHeightBase)) - X87(t.image_f32(kHalf)) * X87(other_reach));
}

void set_flag(PcRaceMemory& m, u32 c, u32 bits) { m.put32(c + kFlags, m.u32(c + kFlags) | bits); }

// The marks of a contact with a player-driven car: the hitter's slot when
// the countdown still runs, and the countdown again.
void player_marks(PcRaceMemory& m, u32 c, u32 player, u32 player_slot) {
    if ((m.u32(player + kFlags) & 1u) == 0) return;
    // The countdown is tested before it is restarted; the other way round, a first touch would
    // name a hitter too.
    if (m.i16(c + kCountdown1) > 0) m.put32(c + kLastHitter, player_slot);
    m.put16(c + kCountdown1, 60);
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Updates the player car's timer, resets the cars, tests each pair of slots once with the lower
// slot as e, and puts the boxes back. Separation happens pair by pair, so a car pushed by one
// contact meets the next from its new position. The reaction waits for the end of e's inner loop
// and concerns the last car e touched.
void T::collide_4f9450() {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const auto session = [&] { return call(0x55A930, {}, kSessionObject) != 0; };

    // 1.
    const u32 p = m.u32(rec::kPlayerWork);
    m.put32(p + kPlayerClear, 0);
    // Widened before abs, so -32768 gives 32768 and falls outside the range. When the first test
    // fails, a session zeroes the timer at once, and without one it runs down by one a tick to
    // zero.
    const int32_t body = std::abs(int32_t{m.i16(p + 78)});
    if (body >= 1025 && body <= 16383 && m.u32(p + 500) >= 100)
        m.put16(p + kSideways, 60);
    else if (session())
        m.put16(p + kSideways, 0);
    else if (m.i16(p + kSideways) > 0)
        m.put16(p + kSideways, static_cast<std::uint16_t>(m.i16(p + kSideways) - 1));

    const auto out_of_play = [&](u32 c) {
        const u32 s = m.u32(c + kOutState);
        return s == 3 || s == 4;
    };
    const float crashing = image_f32(kCrashing);
    // 2.
    for (u32 slot = 8; slot < 32; ++slot) {
        if (!running(m, slot)) continue;
        const u32 c = work_of(m, slot);
        if ((m.u8(c + kOff) & 1u) != 0 || out_of_play(c)) continue;
        reset_car(
            *this, c, [&](u32 w) { return running(m, w) && !(m.f32(work_of(m, w) + kSpin) <= crashing); },
            [&](u32 w) -> u32 { return m.u8(w + kParts); });
    }

    // 3.
    const float least = image_f32(kLeast);
    // A NaN depth fails here. The near byte is signed, so 200 reads as -56 and passes. One or two
    // of the bits in 0x800003 do no harm; all three together take the car out.
    const auto in_play = [&](u32 c) {
        const u32 f = m.u32(c + kFlags);
        return (m.u8(c + kOff) & 1u) == 0 && (f & 0x40u) == 0 && m.f32(c + kDepth) >= least &&
               static_cast<std::int8_t>(m.u8(c + kNear)) <= 10 && m.i16(c + kLeaveTimer) < 1 &&
               (f & 0x800003u) != 0x800003u && !out_of_play(c);
    };
    // kL to kLastAt are addresses of words in the block, not values. The two areas hold one
    // 212-byte contact slot each, at 32 to 243 and 256 to 467, so they don't overlap.
    ScratchBlock frame(*this, 544);
    const u32 kL = frame.at, kE = frame.at + 4, kW = frame.at + 8, kMade = frame.at + 12, kLastAt = frame.at + 16;
    const u32 area_o = frame.at + 32, area_e = frame.at + 256;
    for (u32 es = 8; es < 32; ++es) {
        if (!running(m, es)) continue;
        const u32 e = work_of(m, es);
        if (!in_play(e)) continue;
        // boxes_4f9000 overwrites the top matrix with identity, so the push protects the caller's
        // matrix. The catch below pops it when a call throws, which keeps the stack balanced.
        driving::pc_matrix_push(context->matrices);
        try {
            m.put32(kMade, 0);
            m.put32(kLastAt, 0);
            m.putf(kL, reach(*this, e));
            u32 last_slot = 0;
            for (u32 os = es + 1; os < 32; ++os) {
                if (!running(m, os)) continue;
                const u32 o = work_of(m, os);
                if (!in_play(o)) continue;
                m.putf(kE, reach(*this, o));
                const float l = m.f32(kL), E = m.f32(kE);
                // Reaches of 3 and 4 let the parts be tested at a distance of 6.9 but not at 7. A
                // NaN distance skips the pair.
                if (!(dist_40f140(o + kPos, e + kPos) < X87(l) + X87(E))) continue;
                const int32_t d = diff_46f990(o + kProbe, e + kProbe);
                if (d < -2 || d > 59) continue;
                // f is o's share of the two speeds, 30 / (10 + 30) = 0.75 for o at 30 and e at 10,
                // and becomes the part of the push that e takes. The table value is its floor:
                // with 0.8 in the table, 0.75 becomes 0.8.
                const float f = (m.u32(o + kFlags) & 0x20000u) != 0
                                    ? image_f32(kOne)
                                    : m.f32(o + kSpeed) / (m.f32(e + kSpeed) + m.f32(o + kSpeed));
                const float table = weight(m, e, o);
                m.putf(kW, f < table ? table : f);
                const u32 ne = m.u8(e + kParts), no = m.u8(o + kParts);
                for (u32 i = 0; i < ne; ++i) {
                    if (!tall_enough(*this, part_of(e, i), o, E)) continue;
                    // Cleared once per part of e, while area_o is cleared for each k. That
                    // suffices because boxes_4f9000 rewrites the flag and side of all four entries
                    // on every call, so separate_4f8490 can't pick up an earlier k's hit.
                    rec_clear_4f6b90(area_e);
                    for (u32 k = 0; k < no; ++k) {
                        if (!tall_enough(*this, part_of(o, k), e, l)) continue;
                        rec_clear_4f6b90(area_o);
                        // area_o takes e's corners inside o's box, area_e the reverse. Both tests
                        // run even if the first one hits, as the separation compares the two. A
                        // hit is copied into the car work before replace_4f69f0, which reads those
                        // slots.
                        const u32 x = boxes_4f9000(area_o, o, e, k, i);
                        if (x != 0) copy_words(m, part_of(o, k) + kSlots + kSlotBytes * i, area_o, kSlotBytes);
                        const u32 y = boxes_4f9000(area_e, e, o, i, k);
                        if (y != 0) copy_words(m, part_of(e, i) + kSlots + kSlotBytes * k, area_e, kSlotBytes);
                        if (x == 0 && y == 0) continue;
                        player_marks(m, e, o, os);
                        player_marks(m, o, e, es);
                        m.put32(o + kInContact, es);
                        m.put32(e + kInContact, os);
                        set_flag(m, e, 0x100000u);
                        // A set x or y means a flagged entry in one of the areas, so the push is
                        // applied to both cars. o is looked up on the course at once; e waits
                        // until all its partners have pushed it.
                        if (separate_4f8490(e, o, area_e, area_o, m.f32(kW)) != 0) {
                            replace_4f69f0(o);
                            set_flag(m, o, 0x10000u);
                        }
                        m.put32(kMade, 1);
                        m.put32(kLastAt, o);
                        last_slot = os;
                    }
                }
            }
            // 4.
            const u32 t = m.u32(kLastAt);
            if (m.u32(kMade) != 0 && t != 0) {
                replace_4f69f0(e);
                set_flag(m, e, 0x10000u);
                m.put32(t + kInContact, es);
                m.put32(e + kInContact, last_slot);
                if (m.u32(kRaceState) == 16) {
                    // Read before the reactions, which are given both cars: s gates the exchange
                    // below and c can select the impact.
                    const float s = m.f32(e + kSpin), c = m.f32(t + kSpin);
                    if (m.u32(kVariant) == 4) {
                        if (m.u8(e + kPlayerNumber) < m.u8(t + kPlayerNumber)) {
                            react_4f6fe0(e, t);
                            react_4f6fe0(t, e);
                        } else {
                            react_4f6fe0(t, e);
                            react_4f6fe0(e, t);
                        }
                    } else {
                        if (es == rec::kPlayerSlot)
                            react_4f6fe0(e, t);
                        else
                            react_4f76e0(e, t);
                        if (last_slot == rec::kPlayerSlot)
                            react_4f6fe0(t, e);
                        else
                            react_4f76e0(t, e);
                    }
                    const bool chase = m.u32(kVariant) == 2 && call(0x45C440, {}) == 20;
                    const bool lan = !chase && session() && m.u32(kSessionWord) != 0;
                    if (!chase && !lan && s <= image_f32(kSmall)) {
                        // A player's e against a car with both low bits set takes exchange_4f8210.
                        // Otherwise a running sideways timer on e, or a player's e against a t
                        // whose spin exceeds kZero, takes the impact, with t as its first
                        // argument. The rest take exchange_4f7bf0.
                        const bool e_player = (m.u32(e + kFlags) & 1u) != 0;
                        if (e_player && (m.u32(t + kFlags) & 3u) == 3u)
                            exchange_4f8210(e, t);
                        else if (m.i16(e + kSideways) > 0 || (e_player && c > image_f32(kZero)))
                            impact_se_4f65d0(t, e, 0);
                        else
                            exchange_4f7bf0(e, t);
                    }
                }
            }
        } catch (...) {
            driving::pc_matrix_pop(context->matrices);
            throw;
        }
        // 5.
        driving::pc_matrix_pop(context->matrices);
    }

    // 6.
    for (u32 slot = 8; slot < 32; ++slot) {
        if (!running(m, slot)) continue;
        const u32 c = work_of(m, slot);
        // Runs once all pairs are done, since a car's leaned box is needed until its last pair has
        // been tested.
        if (!out_of_play(c)) restore_boxes(m, c, m.u8(c + kParts));
    }
}

// Follows the same course as collide_4f9450 with other rules: racing cars come in order of player
// number, and kOutState isn't consulted. A part count above two found by the first loop ends the
// pass with an exception before the first write.
void T::collide_4f9ea0() {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const double watch = std::bit_cast<double>(std::uint64_t{m.u32(kWatchDouble)} |
                                               (std::uint64_t{m.u32(kWatchDouble + 4)} << 32));
    // Refused before anything is written.
    for (u32 slot = 8; slot < 32; ++slot)
        if (running(m, slot)) lan_parts(m, work_of(m, slot));
    // Pass 1.
    for (u32 slot = 8; slot < 32; ++slot) {
        if (!running(m, slot)) continue;
        const u32 c = work_of(m, slot);
        if ((m.u8(c + kOff) & 1u) != 0) continue;
        reset_car(
            // Dropped when the limit is at or above the watched car's spin, so
            // a NaN on either side keeps the slot, as the game's compare does.
            *this, c, [&](u32 w) { return running(m, w) && !(watch >= double{m.f32(work_of(m, w) + kSpin)}); },
            [&](u32 w) { return lan_parts(m, w); });
    }

    // Pass 2.
    // The count is a signed word: 0 or less takes every car by its slot.
    std::array<u32, 8> list{};
    const int32_t count = m.i32(rec::kRacingCount);
    for (int32_t k = 0; k < count && k < static_cast<int32_t>(rec::kCarCount); ++k)
        if (running(m, 8 + static_cast<u32>(k))) {
            const u32 c = work_of(m, 8 + static_cast<u32>(k));
            // Player numbers index the list: a number of 8 or more makes at() throw, and of two
            // cars with the same number the later slot stays.
            list.at(m.u8(c + kPlayerNumber)) = c;
        }
    std::array<u32, rec::kCarCount> order{};
    // With a count of 3 the first three places come from the list by player number, and place 3
    // takes slot 11. A missing player or a slot that isn't running leaves 0; a count above 8
    // throws when i reaches 8.
    for (u32 i = 0; i < rec::kCarCount; ++i)
        order[i] = static_cast<int32_t>(i) < count ? list.at(i) : running(m, 8 + i) ? work_of(m, 8 + i) : 0;

    // Pass 3.
    const float least = image_f32(kLeast);
    // The zero test comes first, since empty places in the order are 0 and the later tests read
    // memory from c. Unlike the test in collide_4f9450, a NaN depth passes here, and the leave
    // timer isn't consulted.
    const auto in_play = [&](u32 c) {
        return c != 0 && (m.u8(c + kOff) & 1u) == 0 && (m.u32(c + kFlags) & 0x40u) == 0 &&
               !(m.f32(c + kDepth) < least) && static_cast<std::int8_t>(m.u8(c + kNear)) < 11;
    };
    ScratchBlock frame(*this, 448);
    const u32 slot_a = frame.at, slot_b = frame.at + 224;
    for (u32 i = 0; i < rec::kCarCount; ++i) {
        const u32 f = order[i];
        if (!in_play(f)) continue;
        driving::pc_matrix_push(context->matrices);
        try {
            const float o = reach(*this, f);
            u32 last = 0;
            for (u32 j = i + 1; j < rec::kCarCount; ++j) {
                const u32 u = order[j];
                if (!in_play(u)) continue;
                const float I = reach(*this, u);
                if (!(X87(o) + X87(I) > dist_40f140(u + kPos, f + kPos))) continue;
                const int32_t d = diff_46f990(u + kProbe, f + kProbe);
                if (d < -2 || d > 59) continue;
                const float a = (m.u32(u + kFlags) & 0x20000u) != 0
                                    ? image_f32(kOne)
                                    : m.f32(u + kSpeed) / (m.f32(f + kSpeed) + m.f32(u + kSpeed));
                const float q = weight(m, f, u);
                const float strength = a < q ? q : a;
                const u32 nf = lan_parts(m, f), nu = lan_parts(m, u);
                for (u32 pp = 0; pp < nf; ++pp) {
                    if (!tall_enough(*this, part_of(f, pp), u, I)) continue;
                    rec_clear_4f6b90(slot_b);
                    for (u32 qq = 0; qq < nu; ++qq) {
                        if (!tall_enough(*this, part_of(u, qq), f, o)) continue;
                        rec_clear_4f6b90(slot_a);
                        const u32 x = boxes_4f9000(slot_a, u, f, qq, pp);
                        if (x != 0) copy_words(m, part_of(u, qq) + kSlots + kSlotBytes * pp, slot_a, kSlotBytes);
                        const u32 y = boxes_4f9000(slot_b, f, u, pp, qq);
                        if (y != 0)
                            copy_words(m, part_of(f, pp) + kSlots + kSlotBytes * qq, slot_b, kSlotBytes);
                        else if (x == 0)
                            continue;
                        // The slot numbers come from the car works, because i and j are places in
                        // the order and not slots.
                        player_marks(m, f, u, m.u32(u + kSlotWord));
                        player_marks(m, u, f, m.u32(f + kSlotWord));
                        m.put32(u + kInContact, m.u32(f + kSlotWord));
                        set_flag(m, f, 0x100000u);
                        m.put32(f + kInContact, m.u32(u + kSlotWord));
                        if (separate_4f8490(f, u, slot_b, slot_a, strength) != 0) {
                            replace_4f69f0(u);
                            set_flag(m, u, 0x10000u);
                        }
                        last = u;
                    }
                }
            }
            if (last != 0) {
                const u32 u = last;
                replace_4f69f0(f);
                set_flag(m, f, 0x10000u);
                m.put32(u + kInContact, m.u32(f + kSlotWord));
                m.put32(f + kInContact, m.u32(u + kSlotWord));
                const u32 state = m.u32(kRaceState);
                if (state == 16 || state == 3) {
                    // The crash time that gates the exchange is the one from
                    // before the reactions: a reaction that starts a crash
                    // does not hold off this contact's exchange.
                    const float crash_time = m.f32(f + kSpin);
                    if (m.u32(kVariant) == 4) {
                        const bool f_first = m.u8(f + kPlayerNumber) < m.u8(u + kPlayerNumber);
                        const u32 first = f_first ? f : u, second = f_first ? u : f;
                        react_4f6fe0(first, second);
                        react_4f6fe0(second, first);
                    } else {
                        if (m.u32(f + kSlotWord) == rec::kPlayerSlot)
                            react_4f6fe0(f, u);
                        else
                            react_4f76e0(f, u);
                        if (m.u32(u + kSlotWord) != rec::kPlayerSlot)
                            react_4f76e0(u, f);
                        else
                            react_4f6fe0(u, f);
                    }
                    if (crash_time <= image_f32(kSmall)) {
                        // The flags are read after the reactions, unlike the crash time. With both
                        // player bits set, one car with bit 2 is enough: flags 3 and 1 take
                        // exchange_4f8210, 1 and 1 take exchange_4f7bf0.
                        const u32 ff = m.u32(f + kFlags), uf = m.u32(u + kFlags);
                        if ((ff & 1u) != 0 && (uf & 1u) != 0 && ((ff | uf) & 2u) != 0)
                            exchange_4f8210(f, u);
                        else
                            exchange_4f7bf0(f, u);
                    }
                }
            }
        } catch (...) {
            driving::pc_matrix_pop(context->matrices);
            throw;
        }
        driving::pc_matrix_pop(context->matrices);
    }

    // Pass 4.
    for (u32 slot = 8; slot < 32; ++slot)
        if (running(m, slot)) {
            const u32 c = work_of(m, slot);
            restore_boxes(m, c, lan_parts(m, c));
        }
}

}  // namespace velora::platform::traffic_module

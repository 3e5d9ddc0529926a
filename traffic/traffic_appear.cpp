// Traffic appearance along the course: appear records that come near the
// player turn into cars, the others wait just outside the window; the lane
// choice, the free-slot searches, the model class and the racer pass.
#include <array>
#include <stdexcept>

#include "bridge/checked_convert.h"
#include "traffic/frame_blocks.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module {

namespace {

using driving::X87;
namespace VLR_UNITY_ID {

constexpr u32 kAheadCooldown = 0x800D98, kBehindCooldown = 0x80A5A0;
constexpr u32 kLaneCursor = 0x800D38, kLaneChoices = 0x803744, kLaningPosition = 0x803748;
constexpr u32 kOccupancy = 0x800D2C, kLaneCounters = 0x803718;
constexpr u32 kClassCursor = 0x800D9C, kClassCounters = 0x800D3C, kClassStates = 0x80A668;
constexpr u32 kFarAllowed = 0x80FB09, kNoFarWobble = 0x80FB08;
constexpr u32 kLaneWidth = 0x628088;
constexpr u32 kRequestManager = 0x7F9460;
constexpr u32 kRivalRecords = 0x7E16FC, kRivalRecordBytes = 2140;
constexpr std::uint16_t kLaneMagic = 0x4F53;

namespace racer = rec::racer;
namespace probe = rec::probe;

using Scratch = ScratchBlock;

// The game's 32-bit sums and differences wrap.
std::int32_t add32(std::int32_t a, std::int32_t b) { return static_cast<std::int32_t>(static_cast<u32>(a) + static_cast<u32>(b)); }
std::int32_t sub32(std::int32_t a, std::int32_t b) { return static_cast<std::int32_t>(static_cast<u32>(a) - static_cast<u32>(b)); }

// The low 16 bits of a position word; 0 outside the integer range.
u32 position_word(float v) { return static_cast<u32>(driving::truncate_or(v, 0)) & 0xFFFFu; }

// A lane exists when the mark word stands in its table. Branch tables are 1804 bytes apart and
// main tables 4144; main lanes past 5 answer false without a read, which lets lane_walk_46cda0
// fold 6..11 back.
bool lane_exists(const PcRaceMemory& m, u32 branch, u32 lane) {
    if (branch != 0) return m.u16(0x80A670 + 1804 * lane) == kLaneMagic;
    return lane <= 5 && m.u16(0x804480 + 4144 * lane) == kLaneMagic;
}

// Class -> physical lane for 1..6 lanes.
constexpr std::array<std::array<std::uint8_t, 6>, 6> kLaneOfClass = {{{0, 0, 0, 0, 0, 0},
                                                                      {0, 0, 0, 1, 1, 1},
                                                                      {0, 0, 0, 1, 2, 2},
                                                                      {0, 0, 1, 2, 3, 3},
                                                                      {0, 0, 1, 2, 3, 4},
                                                                      {0, 1, 2, 3, 4, 5}}};

void copy_words(PcRaceMemory& m, u32 dst, u32 src, u32 n) {
    for (u32 i = 0; i < n; i += 4) m.put32(dst + i, m.u32(src + i));
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Keeps a record out of the window ahead of the player: it is raised to x + 61, past the 59 units
// up to which appear_47bc90 tries to open a car, and never pulled back. With x 100, a record at
// 130 goes to 161 and one at 170 stays.
void T::catchup_476480(u32, u32 r, float x) {
    using namespace VLR_UNITY_ID;
    const float ahead = x + 61.0f;
    if (memory->f32(r + racer::kPosition) < ahead) {
        memory->putf(r + racer::kPosition, ahead);
        memory->put32(r + racer::kWhole, static_cast<u32>(driving::truncate_or(ahead)));
    }
}

// The counterpart behind the player: a record past x - 11 is set back to it, just outside the 10
// units where appear_47bc90 opens cars. With x 100, one at 95 goes to 89.
void T::catchup_4764d0(u32, u32 r, float x) {
    using namespace VLR_UNITY_ID;
    float behind = x - 10.0f;
    behind = behind - 1.0f;
    const float at = memory->f32(r + racer::kPosition);
    if (!(0.0f < behind && behind < at)) return;
    const std::int16_t h = memory->i16(rec::kWrapLength);
    // On a loop, a record half a lap or more past the line is left alone, since it is nearer going
    // round the other way. With length 1000 that is a gap of 500 or more.
    if (h <= 0 || at - behind < static_cast<float>((h >> 1) & 0x7FFF)) {
        memory->putf(r + racer::kPosition, behind);
        memory->put32(r + racer::kWhole, position_word(behind));
    }
}

// Moves one record that has no car, then compares it with the player p. Inside the window it
// becomes a car if a slot, the cooldown, the road and the lane allow; a refusal goes to the
// catch-up rules, which hold the record at the window's edge so that a later call can try again. b
// and c scale the step.
void T::appear_47bc90(u32 r, u32 p, float b, float c) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    Scratch block(*this, 112);
    const u32 s = block.at, cpos = s + 92;
    if (m.u32(rec::kRaceState) == 16 && static_cast<std::int16_t>(call(0x49B2D0, {})) <= 59) {
        float pos = b * m.f32(r + racer::kSpeed);
        pos = c * pos;
        pos = pos + m.f32(r + racer::kPosition);
        m.putf(s + 36, pos);
        m.putf(r + racer::kPosition, pos);
        m.put32(r + racer::kWhole, position_word(pos));
    } else {
        m.put32(kAheadCooldown, 0);
        m.put32(kBehindCooldown, 0);
    }
    if (p == 0 || m.u32(r + racer::kRanked) != 0) return;

    std::int32_t f = m.u16(p + rec::car::kRoutePosition);
    const std::int32_t g = m.i32(r + racer::kWhole);
    const std::int32_t h = m.i16(rec::kWrapLength);
    std::int32_t l;
    if (h >= 1) {
        // The player's position is first put on the record's lap, then the gap is folded into half
        // a lap either way. With length 1000, player 990 and record 2010: f is 2990, l is -980,
        // which becomes 20, and f ends as 1990.
        f = add32(f % h, h * (g / h));
        l = sub32(g, f);
        if (l >= 1) {
            if (l <= (h >> 1)) {
                // Word +80 is 1 for a record ahead and 0 otherwise. This routine writes it on
                // loops alone; on an open course the tests below see what was there before.
                m.put32(r + 80, 1);
            } else {
                m.put32(r + 80, 0);
                l = sub32(l, h);
            }
        } else if (l >= -(h >> 1)) {
            m.put32(r + 80, 0);
        } else {
            m.put32(r + 80, 1);
            l = add32(l, h);
        }
        f = sub32(g, l);
    } else {
        l = sub32(g, f);
    }
    const float x = static_cast<float>(f);
    m.put32(s + 20, static_cast<u32>(f));
    m.put32(s + 24, static_cast<u32>(l));
    m.put32(s + 36, static_cast<u32>(g));
    const std::uint16_t index = static_cast<std::uint16_t>(add32(l, f));

    // The lane of a new position, folded onto the road it lies on.
    const auto lane_and_pose = [&](u32 speed_at, u32 height_at, u32 status_at) {
        m.put32(status_at, 0);
        if (place_pose_470240(cpos, s + 44, s + 56, speed_at) == 0) return false;
        copy_words(m, height_at, s + 44, 12);
        call(0x43EB60, {256, height_at, 0, 0, status_at});
        return m.u32(status_at) != 1;
    };

    if (l < 1) {
        if (m.u32(r + 80) == 1) return catchup_4764d0(p, r, x);
        if (l < -10) return;
        const u32 slot = free_event_476350();
        if (m.u32(kBehindCooldown) != 0 || slot == rec::kNoSlot) {
            if (h < 1) return catchup_4764d0(p, r, x);
            float j = static_cast<float>(sub32(g, l)) - 10.0f;
            j = j - 1.0f;
            if (0.0f < j && j < m.f32(r + racer::kPosition)) {
                m.putf(r + racer::kPosition, j);
                m.put32(r + racer::kWhole, position_word(j));
            } else {
                catchup_4764d0(p, r, x);
            }
            return;
        }
        copy_words(m, cpos, p + rec::car::kProbe, 16);
        const std::int16_t j = static_cast<std::int16_t>(add32(l, m.i16(cpos + probe::kPosition)));
        std::int32_t steps = l;
        // A negative position lies on the road before this one and is counted back from that
        // road's last position: with e 499 and j -3 it becomes 497. A distance longer than that
        // whole road is refused.
        if (j < 0) {
            const u32 piece = call(0x44BDD0, {});
            const std::int8_t stage = static_cast<std::int8_t>(call(0x44C940, {piece}));
            const std::int8_t limit = static_cast<std::int8_t>(call(0x44BE00, {}));
            if (m.u32(cpos + probe::kCourseType) == 1) {
                m.put32(cpos + probe::kCourseType, 0);
                if (stage != limit) return catchup_4764d0(p, r, x);
                const u32 e = end_43d470(0);
                if (e == 0 || static_cast<std::uint16_t>(e + 1) < -j) return catchup_4764d0(p, r, x);
                m.put16(cpos + probe::kPosition, static_cast<std::uint16_t>(j + e + 1));
                m.put32(cpos + probe::kStageKey, piece);
            } else {
                m.put32(cpos + probe::kCourseType, 1);
                if (!(limit < stage || h > 0)) return catchup_4764d0(p, r, x);
                const u32 e = end_43d470(1);
                if (e == 0 || static_cast<std::uint16_t>(e + 1) < -j) return catchup_4764d0(p, r, x);
                m.put16(cpos + probe::kPosition, static_cast<std::uint16_t>(j + e + 1));
                m.put32(cpos + probe::kStageKey, call(0x44BE10, {}));
                const std::uint8_t lane = call(0x451350, {static_cast<u32>(static_cast<std::uint8_t>(limit))}) == 1 ? 4 : 1;
                m.put8(cpos + probe::kLane, lane);
                // lane_478640 takes its lane from the cursor on course type 1, so the choice has
                // to be put there as well as in the probe.
                m.put8(kLaneCursor, lane);
            }
            // The position already includes l; advancing by it again would count the distance
            // twice.
            steps = 0;
        }
        if (advance_46fe70(cpos, steps) == 0) return catchup_4764d0(p, r, x);
        const u32 section = call(0x4EFB90, {p + rec::car::kProbe});
        if (lane_478640(p, cpos, section) == 0) return catchup_4764d0(p, r, x);
        std::uint8_t lane = m.u8(cpos + probe::kLane);
        if (m.u32(cpos + probe::kCourseType) == 1) {
            if (m.u32(cpos + probe::kBranch) == 100) lane &= 3;
            else if (m.u32(cpos + probe::kBranch) == 101) lane = static_cast<std::uint8_t>((lane & 3) + 3);
        }
        if (lane > 5) lane = static_cast<std::uint8_t>(lane - 6);
        m.put8(cpos + probe::kLane, lane);
        if (!lane_and_pose(s + 28, s + 80, s + 40)) return catchup_4764d0(p, r, x);
        open_car(r, p, slot, cpos, s + 44, s + 56, m.f32(s + 28), index, false, s);
        return;
    }

    if (m.u32(r + 80) == 0) return catchup_476480(p, r, x);
    if (l > 59) return;
    const u32 slot = free_event_476350();
    m.put32(s + 40, slot);
    if (slot == rec::kNoSlot || m.u32(kAheadCooldown) != 0) return catchup_476480(p, r, x);
    copy_words(m, cpos, p + rec::car::kProbe, 16);
    m.put32(s + 32, 0);
    const u32 e = end_43d470(m.u32(cpos + probe::kCourseType));
    const std::int16_t reach = static_cast<std::int16_t>(add32(l, m.u16(cpos + probe::kPosition)));
    std::int32_t steps = l;
    std::int8_t stage = 0;
    // Past the end of this road the rest is counted on the next one: with e 499 and reach 520, o
    // is 20, since 499 is the last position here and 500 would be 0 there.
    if (static_cast<std::int32_t>(e) < reach) {
        const u32 piece = call(0x44BDD0, {});
        const std::int8_t limit = static_cast<std::int8_t>(call(0x44BE00, {}));
        stage = static_cast<std::int8_t>(call(0x44C940, {piece}));
        const std::int32_t o = reach - static_cast<std::int32_t>(e) - 1;
        if (m.u32(cpos + probe::kCourseType) == 1) {
            if (!(limit < stage || h > 0)) return catchup_476480(p, r, x);
            const u32 e0 = end_43d470(0);
            if (e0 == 0 || static_cast<std::int32_t>(e0) < o) return catchup_476480(p, r, x);
            m.put32(cpos + probe::kCourseType, 0);
        } else {
            if (stage != limit) return catchup_476480(p, r, x);
            const u32 e1 = end_43d470(1);
            if (e1 == 0 || static_cast<std::int32_t>(e1) < o) return catchup_476480(p, r, x);
            m.put32(cpos + probe::kCourseType, 1);
            const u32 route = call(0x451350, {static_cast<u32>(static_cast<std::uint8_t>(limit))});
            std::uint8_t lane;
            if (route == 0) {
                lane = 1;
            } else if (route == 1) {
                lane = 4;
            } else {
                // The route is neither 0 nor 1, so the cursor picks the lane, and the flag at s +
                // 32 makes the end of the routine report which side the car took.
                m.put32(s + 32, 1);
                lane = m.u8(kLaneCursor);
                if (lane > 5) lane = static_cast<std::uint8_t>(lane - 6);
            }
            m.put8(cpos + probe::kLane, lane);
            m.put8(kLaneCursor, lane);
        }
        m.put16(cpos + probe::kPosition, static_cast<std::uint16_t>(o));
        m.put32(cpos + probe::kStageKey, piece);
        steps = 0;
    }
    if (advance_46fe70(cpos, steps) == 0) return catchup_476480(p, r, x);
    const u32 section = call(0x4EFB90, {p + rec::car::kProbe});
    if (lane_478640(p, cpos, section) == 0) return catchup_476480(p, r, x);
    if (m.u32(rec::kRaceState) != 16) {
        // Outside race state 16 the lane just chosen is replaced by 2 or 3, from the low bit of
        // the record's byte +119. In state 16 a lane above 5 is refused, not folded as it is for a
        // car opening behind.
        const std::uint8_t lane = static_cast<std::uint8_t>((m.u8(r + 119) & 1u) | 2u);
        m.put8(cpos + probe::kLane, lane);
        m.put8(kLaneCursor, lane);
    } else if (m.u8(cpos + probe::kLane) > 5) {
        return catchup_476480(p, r, x);
    }
    if (!lane_and_pose(s + 24, s + 68, s + 28)) return catchup_476480(p, r, x);
    const u32 car = open_car(r, p, slot, cpos, s + 44, s + 56, m.f32(s + 24), index, true, s);
    if (m.u32(s + 32) != 0) {
        const std::uint8_t lane = m.u8(car + rec::car::kLane);
        const bool right = (lane >= 3 && lane <= 5) || (lane >= 9 && lane <= 11);
        call(0x451140, {static_cast<u32>(static_cast<std::uint8_t>(stage)), right ? 1u : 0u});
    }
}

// Puts a lane in the probe p and answers 1, or puts 255 there and answers 0. Course type 1 takes
// turns through a shared cursor, while the main road weighs lane occupancy and past choices.
// lane_walk_46cda0 then has the last word, as the lane chosen may not exist.
u32 T::lane_478640(u32 a, u32 p, u32 section) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    m.put32(kLaningPosition, p);
    const u32 branch = m.u32(p + probe::kCourseType);
    const std::uint8_t closed = m.u8(section + 11);
    if (branch == 1) {
        const std::uint8_t u = m.u8(kLaneCursor);
        // The cursor runs 0..11 and back to 0. Values 127..255 count up until the byte wraps to 0,
        // and meanwhile are refused below as lanes past 11.
        m.put8(kLaneCursor, (u >= 11 && u <= 126) ? 0 : static_cast<std::uint8_t>(u + 1));
        const std::uint8_t e = m.u8(kLaneChoices);
        m.put8(kLaneChoices, static_cast<std::uint8_t>(e + 1));
        // True on 2 calls in 16, when the low four bits of e are 13 or 14. On the other 14 a lane
        // of 0..5 is moved up by 6 on routes 100 and 101.
        const bool rare = ((e + 3) & 15) < 2;
        u32 lane = u;
        bool refused = false;
        u32 bit = 0;
        const u32 route = m.u32(a + rec::car::kBranch);
        if (route == 101) {
            // Cursor 1 on a common call goes to 4 and then 10, whose closed bit is 16.
            if (lane <= 2 || (lane >= 6 && lane <= 8)) lane += 3;
            if (!rare && lane <= 5) lane += 6;
            // The fold leaves only the right side's lanes (3..5, 9..11) or
            // lanes past 11.
            static constexpr std::uint8_t kBits[12] = {0, 0, 0, 1, 2, 4, 0, 0, 0, 8, 16, 32};
            if (lane <= 11) bit = kBits[lane];
        } else if (route == 100) {
            // Cursor 4 on a common call goes to 1 and then 7, again bit 16. On this side the bits
            // run the other way, lane 0 using 4 and lane 2 using 1.
            if ((lane >= 3 && lane <= 5) || (lane >= 9 && lane <= 11)) lane -= 3;
            if (!rare && lane <= 2) lane += 6;
            // The fold leaves only the left side's lanes (0..2, 6..8) or
            // lanes past 11.
            static constexpr std::uint8_t kBits[12] = {4, 2, 1, 0, 0, 0, 32, 16, 8, 0, 0, 0};
            if (lane <= 11) bit = kBits[lane];
        } else if (m.u32(a + rec::car::kCourseType) != 0) {
            refused = true;
        } else if (lane <= 11) {
            bit = 1u << lane;
            refused = (closed & bit) != 0;
        }
        if (lane > 11 || refused || (closed & bit) != 0) {
            m.put8(p + probe::kLane, 255);
            return 0;
        }
        m.put8(p + probe::kLane, static_cast<std::uint8_t>(lane));
    } else {
        Scratch block(*this, 256);
        // Closed lanes get a count of 42 in the shared occupancy table itself, so they still carry
        // it after this call.
        for (u32 k = 0; k < 6; ++k)
            if ((closed >> k) & 1u) m.put16(kOccupancy + 2 * k, 42);
        call(0x43E570, {block.at + 60, p, 0xFFFFFFFFu});
        const float product = m.f32(block.at + 144) * image_f32(kLaneWidth);
        const std::optional<std::int32_t> whole = driving::truncate_checked(product);
        std::int32_t lanes = 1;
        if (whole) {
            // The low byte alone, read as signed, is clamped to 1..6: 4.7 gives 4, 300 gives 44
            // and so 6, 200 gives -56 and so 1. A product that cannot be converted leaves 1.
            const std::int8_t low = static_cast<std::int8_t>(*whole & 0xFF);
            lanes = low < 2 ? 1 : (low > 6 ? 6 : low);
        }
        const auto& map = kLaneOfClass[static_cast<std::size_t>(lanes - 1)];
        u32 weight[6] = {};
        // Six classes share the physical lanes. With 4 lanes and counts {1, 0, 2, 0, 1, 0} the
        // weights are 1, 2, 0, 1, so lane 2 wins and class 3 is the one candidate.
        for (u32 k = 0; k < 6; ++k) weight[map[k]] += m.u16(kOccupancy + 2 * k);
        std::uint8_t candidates[6];
        u32 count = 0, best = 0xFFFFFFFFu;
        // Equal lightest lanes all add their classes. Every row of the map uses each lane below
        // its lane count, so there is at least one candidate and candidates[0] can be read; a
        // class sits in one lane, so six places are enough.
        for (u32 lane = 0; lane < static_cast<u32>(lanes); ++lane) {
            if (weight[lane] > best) continue;
            if (weight[lane] < best) {
                best = weight[lane];
                count = 0;
            }
            for (u32 k = 0; k < 6; ++k)
                if (map[k] == lane) candidates[count++] = static_cast<std::uint8_t>(k);
        }
        const auto counter = [&](u32 k) { return m.u32(kLaneCounters + 4 * k); };
        std::int32_t f = candidates[0];
        u32 most = counter(candidates[0]);
        for (u32 i = 1; i < count; ++i)
            if (counter(candidates[i]) > most) {
                most = counter(candidates[i]);
                f = candidates[i];
            }
        // f is the candidate with the highest counter, and the next loop passes over it and its
        // neighbours. When the candidates' counters are all 0, f is -1 and class 0 alone is passed
        // over.
        if (most == 0) f = -1;
        std::int32_t choice = -1;
        for (u32 i = 0; i < count; ++i) {
            const std::int32_t k = candidates[i];
            if (k - f < 2 && f - k < 2) continue;
            if (choice < 0 || counter(static_cast<u32>(k)) < counter(static_cast<u32>(choice))) choice = k;
        }
        // If every candidate was too close to f, the closeness rule is dropped and the lowest
        // counter wins, the earlier one on a tie. Candidates 0 and 1 with counters 5 and 2 come
        // here and give 1.
        if (choice < 0)
            for (u32 i = 0; i < count; ++i)
                if (choice < 0 || counter(candidates[i]) < counter(static_cast<u32>(choice))) choice = candidates[i];
        m.put8(p + probe::kLane, static_cast<std::uint8_t>(choice));
    }

    const u32 e = lane_walk_46cda0(branch, m.u8(p + probe::kLane));
    m.put8(p + probe::kLane, static_cast<std::uint8_t>(e));
    return e != 255 ? 1 : 0;
}

u32 T::lane_walk_46cda0(u32 branch, u32 lane) {
    using namespace VLR_UNITY_ID;
    // Lanes outside 0..11 never come back to their start.
    const std::uint8_t start = static_cast<std::uint8_t>(lane);
    std::uint8_t e = start;
    u32 moves = 0;
    // A lane in 0..11 has one partner six away. Lane 2 is tried, then 8; if neither exists the
    // walk is back at 2 and answers 255.
    while (!lane_exists(*memory, branch, e)) {
        e = (e >= 6 && e <= 121) ? static_cast<std::uint8_t>(e - 6) : static_cast<std::uint8_t>(e + 6);
        if (++moves > 65) throw std::runtime_error("46CDA0: endless lane walk (lane outside 0..11)");
        if (e == start) return 255;
    }
    return e;
}

// Answers the first slot in 9..n + 7 with both low flag bits clear; a count of 8 searches 9..15.
// With n at 1 or 0 there is no range to search.
u32 T::free_event_476350() {
    const u32 n = memory->u32(rec::kRacingCount);
    if (n <= 1) return rec::kNoSlot;
    for (u32 s = 9; s <= n + 7; ++s)
        if ((memory->u8(rec::kSlotFlags + s) & 3u) == 0) return s;
    return rec::kNoSlot;
}

// Searches the slots right above those of free_event_476350, from n + 8 to 30. The loop tests its
// bound last, so n 23 still looks at slot 31 once.
u32 T::free_event_46ef40() {
    using namespace VLR_UNITY_ID;
    const u32 n = memory->u32(rec::kRacingCount);
    if (n > 23) return rec::kNoSlot;
    u32 s = n + 8;
    do {
        if ((memory->u8(rec::kSlotFlags + s) & 3u) == 0) {
            const std::uint8_t q = static_cast<std::uint8_t>(call(0x456D60, {}));
            if (q == 0 || q == 1) return s;
            if ((memory->u8(kRivalRecords + kRivalRecordBytes * (s - n - 8)) & 1u) == 0 &&
                (memory->u32(memory->u32(rec::work_of_slot(s)) + rec::car::kFlagsD) & 0x4001u) == 0)
                return s;
        }
        ++s;
    } while (s <= 30);
    return rec::kNoSlot;
}

// Draws a model class by the five weight bytes at q + 6, then turns the class into a model number.
// The cursor, counters and states live in guest memory, so the result depends on the calls before
// it; clear_46c950 resets them.
u32 T::pick_model_46ce30(u32 q) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    u32 b = m.u32(kClassCursor);
    bool any = false;
    for (u32 i = 0; i < 5; ++i) any = any || m.u8(q + 6 + i) != 0;
    if (any) {
        // Each class state runs through all 256 values, so a class with a
        // nonzero weight is found within 5 x 256 steps.
        const auto step = [&](u32 k) {
            const std::uint8_t r = static_cast<std::uint8_t>(5 * m.u8(kClassStates + k) + 1);
            m.put8(kClassStates + k, r);
            // Scales 0..255 to 0..100, so weights act much like percentages. State 120 steps to 89
            // and scales to 34: a weight of 35 takes the class, while 34 moves on to the next.
            return (u32{r} * 3289700u) >> 23;
        };
        if (b > 4) b = 4;
        u32 scaled = step(b);
        while (scaled >= m.u8(q + 6 + b)) {
            b = b == 4 ? 0 : b + 1;
            scaled = step(b);
        }
    } else {
        b = 4;
    }
    m.put32(kClassCursor, b);
    m.put8(kClassCounters + b, static_cast<std::uint8_t>(m.u8(kClassCounters + b) + 1));
    const u32 mode = m.u32(rec::kGameMode);
    // Modes 3 and 4 turn classes 0..3 into 4; mode 2 does so for class 0 alone, unless the call
    // answers 22. The counter raised above stays with the class first drawn, so class 4's does not
    // move on a forced draw.
    bool forced = b <= 3 && (mode == 3 || mode == 4);
    if (!forced && mode == 2 && call(0x45C440, {}) != 22 && b == 0) forced = true;
    const u32 r2 = m.u32(rec::kCourseSet);
    const bool odd = r2 == 1 || r2 == 3;
    if (forced) {
        b = 4;
        m.put32(kClassCursor, 4);
    } else if (b == 1 || b == 2) {
        m.put8(kClassCounters + b, 0);
        return odd ? 40 : 43;
    } else if (b == 3) {
        m.put8(kClassCounters + b, 0);
        return 31;
    } else if (b == 0) {
        const std::uint8_t n = m.u8(kClassCounters);
        if (n > 1) m.put8(kClassCounters, 0);
        return n != 0 ? 41 : (odd ? 39 : 43);
    }
    const u32 at = kClassCounters + 4;
    std::uint8_t n = m.u8(at);
    if (r2 != 0 && r2 != 2 && call(0x55A930, {}, kRequestManager) == 0 && m.u32(rec::kSpawned) == 0) {
        static constexpr std::uint8_t kModels[6] = {30, 32, 33, 34, 35, 36};
        // The counter was raised before this read, so unforced draws after a clear give 32, 33,
        // 34, 35, 36, 30 and then repeat.
        if (n <= 5) return kModels[n];
        m.put8(at, 0);
        return 30;
    }
    const u32 player = m.u32(rec::kPlayerWork);
    const u32 k = call(0x44DC50, {m.u32(player + rec::car::kStageKey)});
    if (k == 26) {
        n = static_cast<std::uint8_t>(n % 9);
        m.put8(at, n);
        return m.u32(0x64E1B4 + 4 * u32{n});
    }
    // This table has seven words and ends where the one for stage 26 begins, 0x64E198 + 28 =
    // 0x64E1B4, so the remainder keeps the read out of its neighbour.
    n = static_cast<std::uint8_t>(n % 7);
    m.put8(at, n);
    return m.u32(0x64E198 + 4 * u32{n});
}

void T::clear_46c950() {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    for (u32 i = 0; i < 11; ++i) {
        m.put32(0x804358 + 4 * i, 0);
        m.put32(0x804450 + 4 * i, 0);
    }
    for (u32 k = 0; k < 6; ++k) m.put32(kLaneCounters + 4 * k, 0);
    m.put16(0x800D50, 0);
    m.put32(kClassCursor, 0);
    m.put8(kLaneCursor, 0);
    static constexpr std::uint8_t kStates[5] = {120, 103, 105, 94, 212};
    for (u32 k = 0; k < 5; ++k) {
        m.put8(kClassCounters + k, 0);
        m.put8(kClassStates + k, kStates[k]);
    }
}

void T::appear_47cf00() {
    using namespace VLR_UNITY_ID;
    if (memory->u32(rec::kRaceState) == 16 && static_cast<std::int16_t>(call(0x49B2D0, {})) <= 59)
        memory->put8(kFarAllowed, 1);
    if (memory->i16(rec::kWrapLength) < 1 && memory->u8(rec::kRankFilled) != 0)
        appear_47ca40();
    else
        appear_47c8a0();
}

// Walks the rank list outward from the player, first back and then forward. Records with a car go
// to follow_477090; nearer active ones without a car go through appear_47bc90, and once one is far
// enough, it and those beyond it move by a plain step.
void T::appear_47ca40() {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 records = m.u32(rec::kRacers);
    if (records == 0) return;
    for (u32 at : {kAheadCooldown, kBehindCooldown})
        if (m.u32(at) != 0) m.put32(at, m.u32(at) - 1);
    const u32 frames = call(0x44FDF0, {});
    const u32 tuning = m.u32(rec::kRivalTuning);
    const u32 player = m.u32(rec::kPlayerWork);
    float c;
    if (m.u32(rec::kLeadFlag) != 0) {
        c = 2.0f * m.f32(tuning + 20);
    } else {
        c = 2.0f;
        if (image_f32(0x5B4408) > m.f32(player + rec::car::kSpeed) && frames > 1504) c = 2.0f * m.f32(tuning + 16);
    }
    float ramp = 1.0f;
    if (frames <= 1504) ramp = (fild_u32(frames) * X87(image_f32(0x5B4460))).stored();
    const u32 course = m.u32(rec::kRivalRace);
    const std::uint8_t flags = course != 0 ? m.u8(course + 48) : 0;
    const bool bit3 = (flags & 8u) != 0, bit4 = (flags & 16u) != 0;
    const float k1 = image_f32(0x5B4328), k2 = image_f32(0x6282E8);
    const auto factor = [&](u32 r) {
        float k = k1 * static_cast<float>(m.i32(r + 156));
        k = k * k2;
        return k + 1.0f;
    };
    const u32 n = m.u32(rec::kRacerCount);
    const u32 entries = m.u32(rec::kRankList);
    const auto record = [&](u32 e) { return records + racer::kBytes * m.u32(entries + rec::rank_entry::kBytes * e + 16); };
    const u32 g = m.u8(player + rec::car::kPlace);
    const auto behind_wobbles = [&](u32 r) {
        if (bit3) wobble_476ca0(r);
        if (bit3) wobble_476f40(r);
        if (bit4) wobble_476df0(r);
    };
    const auto ahead_wobbles = [&](u32 r) {
        if (bit3) wobble_476ca0(r);
        if (bit4) wobble_476df0(r);
        wobble_476f40(r);
    };
    const auto move = [&](u32 r, float step) {
        const float pos = m.f32(r + racer::kPosition) + step;
        m.putf(r + racer::kPosition, pos);
        m.put32(r + racer::kWhole, position_word(pos));
    };

    // Entry g is in neither loop: this one starts after it and runs to n itself, the other starts
    // at g - 1 and ends at 0.
    for (u32 e = g + 1; e <= n; ++e) {
        const u32 r = record(e);
        if (m.i32(r + racer::kSlot) >= 0) {
            follow_477090(r);
            continue;
        }
        if (m.u32(r + racer::kActive) == 0) continue;
        if (m.i32(r + racer::kDistance) < -20 && m.u8(kFarAllowed) != 0) {
            // This changes c for the rest of the routine: the loop over the records ahead starts
            // from it and applies ramp once more. Above 1504 frames ramp is 1 and c keeps its
            // value.
            c = c * ramp;
            for (u32 e2 = e; e2 <= n; ++e2) {
                const u32 r2 = record(e2);
                if (m.u8(kNoFarWobble) == 0) behind_wobbles(r2);
                float step = factor(r2) * m.f32(r2 + racer::kSpeed);
                step = step * c;
                move(r2, step);
            }
            break;
        }
        behind_wobbles(r);
        appear_47bc90(r, player, c * factor(r), ramp);
    }
    for (u32 e = g; e-- > 0;) {
        const u32 r = record(e);
        if (m.i32(r + racer::kSlot) >= 0) {
            follow_477090(r);
            continue;
        }
        if (m.u32(r + racer::kActive) == 0) continue;
        if (m.i32(r + racer::kDistance) > 80 && m.u8(kFarAllowed) != 0) {
            for (u32 e2 = e + 1; e2-- > 0;) {
                const u32 r2 = record(e2);
                if (m.u8(kNoFarWobble) == 0) ahead_wobbles(r2);
                const float own = factor(r2) * m.f32(r2 + racer::kSpeed);
                const float scale = ramp * c;
                move(r2, scale * own);
            }
            break;
        }
        ahead_wobbles(r);
        appear_47bc90(r, player, c * factor(r), ramp);
    }
}

}  // namespace velora::platform::traffic_module

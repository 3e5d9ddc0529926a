// Speed of traffic and rival cars: the cruise set, the speed rule toward a
// target, the follow speed, the follower rule with its reaction, moving
// aside, the pace behind a car ahead, and the speed routines of ordinary
// cars and buses that combine them.
#include "traffic/drive_words.h"
#include "traffic/frame_blocks.h"

namespace velora::platform::traffic_module {

namespace {
using drive::i8;
using drive::i16;
using drive::i32;
namespace VLR_UNITY_ID {
using namespace drive;
}  // namespace VLR_UNITY_ID
}  // namespace

namespace {
namespace VLR_UNITY_ID {

// Chooses how fast a car should go and moves its speed one step toward that. The traffic and bus
// routines each settle a target and a rate from the gap to the player, store them in the car
// record and finish in script_472090, which reads the order bytes and target back, so those writes
// must come first. Traffic may first hand the order block to behind_472320, which looks for a car
// coming up from behind, can write the speed itself and can start a lane change through
// overtake_471680. The cruise reset and the pace behind a car ahead stand apart from that path.
constexpr u32 kFollowFactor = 0x5B43B0, kFaster = 0x5C403C;

// Offsets 14, 28, 42 and 56 each open a run of signed 16-bit values indexed by type. The runs lie
// 14 bytes apart, so a type above 6 would read from the next run. For offset 28 and type 3 the
// word is at speed + 34.
float rec_speed(PcRaceMemory& m, u32 speed, u32 offset, u32 type) {
    return static_cast<float>(m.i16(speed + offset + 2 * type));
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Puts the car directly at its type's cruise speed, with no step limit. With kNetworkCruise set, a
// table entry chosen by car index is added: a type word of 100 and an entry of 5 give 105 units.
// An index above 31 adds nothing.
void T::stop_473460(u32 speed, u32 car) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    m.put32(car + kHeld, 0);
    const float unit = image_f32(kSpeedUnit);
    float v = unit * rec_speed(m, speed, 14, m.u32(car + kType));
    if (m.u32(kNetworkCruise) != 0) {
        const i32 i = m.i32(car + kIndex);
        const float x = i <= 31 ? static_cast<float>(m.i32(kCruiseTable + 4 * static_cast<u32>(i))) : 0.0f;
        v = x * unit + v;
    }
    m.putf(car + kSpeed, v);
}

// The order block holds an urgent byte at 0, a soft-braking byte at 1 and the target speed at 4.
// The table holds gain rates at 4 and 12 and loss rates at 8 and 16, all scaled by f. Either
// direction is clamped at the target, so a large step cannot overshoot it.
void T::script_472090(float f, u32 table, u32 order, u32 car) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const float v = speed_of(m, car);
    const float target = m.f32(order + 4);
    // A rival with a nonzero level gains speed by its level factor instead of the table rate, so
    // for it the choice between rates 4 and 12 makes no difference. Returning false means nothing
    // was written and the table rate still has to be applied.
    const auto boost = [&] {
        if (m.u32(kSpawned) == 0 || !rival(m, car)) return false;
        const u32 level = m.u32(car + kLevel);
        if (level == 0) return false;
        const float k = call(kCountdown, {}) > 1504 ? image_f32(kE1) : m.f32(car + kBoostBase);
        m.putf(car + kSpeed, ((k * m.f32(0x5B40C0 + 4 * level)) * f) * image_f32(0x5B40DC) + speed_of(m, car));
        return true;
    };
    const bool urgent = m.u8(order) == 1;
    const auto step = [&](u32 rate) {
        if (!boost()) m.putf(car + kSpeed, m.f32(table + rate) * f + speed_of(m, car));
        // Copies the target's bits, so speed and target then compare exactly equal on the next
        // call.
        if (speed_of(m, car) > target) m.put32(car + kSpeed, m.u32(order + 4));
    };
    if (target > v * image_f32(0x5B43B4) || (target > v && urgent)) return step(12);
    if (target > v) return step(4);
    // The soft byte holds back the strong rate even for a large excess, but the urgent byte
    // overrides it. A speed already equal to the target also comes this way and is put back by the
    // clamp below.
    const bool strong = (v * image_f32(0x62821C) > target && m.u8(order + 1) == 0) || urgent;
    float s = v - m.f32(table + (strong ? 16 : 8)) * f;
    if (target > s) s = target;
    m.putf(car + kSpeed, s);
}

// Blends from cruise speed at gap word 4 up to the type's second speed at gap word 10, then caps
// the result by a share of the other car's speed. The cap is never below cruise, so from word 4
// outward the answer is plain cruise speed.
float T::speed_470b30(u32 car, u32 speed, i32 c, u32 other) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock block(*this, 16);
    const i32 near = m.i16(speed + 10), far = m.i16(speed + 4);
    const i32 span = far - near;
    const i32 over = static_cast<i32>(static_cast<u32>(c) - static_cast<u32>(near));
    // Gives mm as 1 up to the near gap, falling to 0 at the far one. With near 10, far 50 and c
    // 20, span is 40 and over is 10, so mm is 30 / 40 = 0.75. Past the far gap it turns negative
    // and is set to 0.
    const i32 top = static_cast<i32>(static_cast<u32>(span) - static_cast<u32>(over > 0 ? over : 0));
    float mm = static_cast<float>(top) / static_cast<float>(span);
    if (mm < 0.0f) mm = 0.0f;
    const u32 t = m.u32(car + kType);
    float second = rec_speed(m, speed, 28, t);
    if (t >= 3) second = mm * m.f32(0x80434C) + second;
    const float unit = image_f32(kSpeedUnit);
    const float cruise = unit * rec_speed(m, speed, 14, t);
    const X87 e = xabs(X87(m.f32(car + kLeft)) - X87(m.f32(other + kLeft)));
    // The weight shrinks with sideways distance from the other car and with mm. It picks the cap
    // between the word 42 and word 56 shares of that car's speed.
    X87 q = X87(image_f32(0x6281DC)) - e * X87(image_f32(0x6281E4));
    q = q * X87(mm);
    float qf = q.stored();
    if (qf < 0.0f) qf = 0.0f;
    if (qf > image_f32(kE1)) qf = image_f32(kE1);
    // In a rival race a fixed speed stands in for the other car's, so the cap no longer follows
    // how fast that car is going.
    const float y = rival_race(m, car) ? image_f32(0x6280B0) : speed_of(m, other);
    const float z = image_f32(0x6281C0);
    const float a = z * (y * rec_speed(m, speed, 42, t));
    const float b = z * (y * rec_speed(m, speed, 56, t));
    float f = a + qf * (b - a);
    if (cruise > f) f = cruise;
    const float v = cruise + mm * (second * unit - cruise);
    return v > f ? f : v;
}

// Distance between left offsets as a whole number of lanes, without sign, so the order of the cars
// does not matter. Callers treat 0 as sharing a lane.
i32 T::lanes_apart(u32 a, u32 b) {
    using namespace VLR_UNITY_ID;
    return t64((xabs(X87(memory->f32(a + kLeft)) - X87(memory->f32(b + kLeft))) * X87(image_f32(kLanesPerUnit))).value);
}

// Returns 0 when no follower calls for a reaction, and the caller then picks the target itself.
// Returns 1 once order holds a target, and possibly the urgent byte. The car's speed and lane
// state, and the follower's lane, may have changed by then.
u32 T::behind_472320(u32 car, i32 c, u32 section, u32 speed, u32 order) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 player = m.u32(kPlayer);
    const u32 type = m.u32(car + kType);
    const float w = image_f32(kW);
    const float unit = image_f32(kSpeedUnit);
    const bool m34 = modes34(m);
    const auto distance = [&](u32 x) {
        float d = dist_table(x, car);
        if (image_f32(0x628100) > d) d = ahead_46e250(x, car).stored();
        return d;
    };
    // Leaves out a follower in another group of three lanes while the car is on a branch and more
    // than 15 positions short of its end. Lanes 0 to 2 form one group and 3 to 5 the next.
    const auto branch_passed = [&](u32 x) {
        return m.u32(car + kBranchWord) != 0 && sb(m, x + kLane) / 3 != sb(m, car + kLane) / 3 &&
               m.i16(car + kIndexPos) < static_cast<i32>(end_43d470(m.u32(car + kBranchWord))) - 15;
    };
    const float h0 = speed_470b30(car, speed, c, player);

    u32 x = 0;
    float h = 0.0f;
    // Each pass accepts one more lane of sideways distance, starting with the same lane. A
    // follower in the car's own lane therefore wins over a nearer one beside it.
    const int passes =
        type == 0 ? 3
                  : ((m.f32(0x803714) + image_f32(0x628064)) * image_f32(kLanesPerUnit) > image_f32(0x6282A4) ? 2 : 1);
    // Stretches the search range as the gap to the player grows. With c at 120 the integer
    // division gives 2, so k is 3 and followers count up to three times word 8.
    const float k = static_cast<float>(c / 50 + 1);
    for (int i = 0; i < passes && x == 0; ++i) {
        u32 y = m.u32(car + kBehind);
        for (int n = 0; y != 0 && n < kChainCars; ++n, y = m.u32(y + kBehind)) {
            if ((m.u8(y + kFlagsD) & 1u) != 0) continue;
            if ((m.u8(y + kFlagsA) & 1u) != 0) {
                // The chain is not searched past the player unless modes34 holds; then the player
                // is skipped like the other cars with flags A bit 0, and the walk goes on.
                if (y == player && !m34) break;
                continue;
            }
            if (branch_passed(y)) continue;
            const i32 g = lanes_apart(car, y);
            m.put32(0x80373C, static_cast<u32>(g));
            if (g > i) continue;
            // A follower matters only if it is closing in, or if the car is already above its own
            // follow speed by the kFaster factor.
            if (!(speed_of(m, y) > speed_of(m, car) || speed_of(m, car) > h0 * image_f32(kFaster))) continue;
            const float d = distance(y);
            m.putf(0x800D54, d);
            // A car in another lane at this distance or less is passed over here.
            if (g != 0 && d <= w) continue;
            if (k * static_cast<float>(m.i16(speed + 8)) > d) {
                x = y;
                h = image_f32(kM1);
                break;
            }
        }
    }
    // The second search runs only while the gap is below word 4. It drops the speed and range
    // tests and takes the first follower farther than w and under 3 course steps back.
    if (x == 0) {
        if (c >= m.i16(speed + 4)) return 0;
        u32 y = m.u32(car + kBehind);
        for (int n = 0; y != 0 && n < kChainCars; ++n, y = m.u32(y + kBehind)) {
            if ((m.u8(y + kFlagsD) & 1u) != 0) continue;
            if ((m.u8(y + kFlagsA) & 1u) != 0) {
                if (y == player && !m34) break;
                continue;
            }
            if (branch_passed(y)) continue;
            if (rival(m, y) && (m.u32(y + kFlagsB) & 0x40000000u) != 0) continue;
            const i32 q = diff_46f990(car + kCourse, y + kCourse);
            if (distance(y) > w && q < 3) {
                x = y;
                break;
            }
        }
        if (x == 0) return 0;
        h = speed_470b30(car, speed, c, player);
        const i32 apart = lanes_apart(car, x);
        // The follower found this way is dropped again if it is too far sideways and either faster
        // than the car or behind a car already going too fast. Type 0 tolerates one lane more than
        // the others.
        if ((type == 0 ? apart > 1 : apart > 0) &&
            (speed_of(m, x) > speed_of(m, car) || speed_of(m, car) > h * image_f32(kFaster)))
            return 0;
    }

    // The reaction to the follower x.
    ScratchBlock block(*this, 16);
    {
        const float cruise = unit * rec_speed(m, speed, 14, type);
        m.putf(order + 4, cruise > speed_of(m, x) ? cruise : speed_of(m, x));
    }
    float f = static_cast<float>(m.i16(speed + 8));
    float d = dist_table(x, car);
    if (d < f) d = ahead_46e250(x, car).stored();
    // The second search has already worked out h. A negative h marks the path on which it is still
    // to be computed.
    if (h < 0.0f) h = speed_470b30(car, speed, c, player);
    if (m34) f = image_f32(0x5B43B4) * f;
    i8 lo = 0, hi = 0;
    lane_range(x + kCourse, sb(m, x + kLane), lo, hi);
    // A rival with flags B bit 30 set is treated as pressing: the car tries to change lane even at
    // a speed where it would otherwise settle.
    const bool r = rival(m, x) && (m.u32(x + kFlagsB) & 0x40000000u) != 0;
    // Sends the follower the opposite way to the car's own lane change, and only if its lane range
    // leaves room. It reads the direction flags, so the car's change must have been started first.
    const auto make_way = [&] {
        const u32 flags = m.u32(car + kFlagsD);
        if ((flags & kToLeft) != 0 && sb(m, x + kLane) < hi)
            lane_right_470ab0(x, section);
        else if ((flags & kToRight) != 0 && sb(m, x + kLane) > lo)
            lane_left_470a30(x, section);
    };
    // Cancels a lane change that is carrying the car toward the follower's side. With equal
    // offsets, or when moving away, nothing changes. A car that is not a rival, on a closed lane
    // while kSpawned is set, keeps its change so that it still leaves that lane.
    const auto hold = [&] {
        const u32 flags = m.u32(car + kFlagsD);
        const float mine = m.f32(car + kLeft), theirs = m.f32(x + kLeft);
        if (!((mine > theirs && (flags & kToLeft) != 0) || (mine < theirs && (flags & kToRight) != 0))) return;
        if (m.u32(kSpawned) != 0 && !rival(m, car) && closed(m, section, sb(m, car + kLane))) return;
        m.put32(car + kFlagsD, flags & ~kChanging);
        m.put32(car + kRest, 0);
        m.put16(car + kFrame, 0);
    };
    const float faster = h * image_f32(kFaster);
    // The follower is in the same lane and closing in, so the speed is written here directly,
    // besides the target left in order.
    if (d > w && f > d && speed_of(m, x) > speed_of(m, car) && lanes_apart(car, x) == 0) {
        const float e = speed_of(m, x) - speed_of(m, car);
        // n is the number of steps until contact: a distance of 60 closed at 2 per step gives 30.
        // A very small closing speed would make the quotient huge, so it becomes 32767. The floor
        // of 1 keeps the division below valid after the 30 steps are taken off.
        i32 n = image_f32(0x6281F0) > e ? 32767 : t32(d / e, driving::kIntegerIndefinite);
        if (m34) n = static_cast<i32>(static_cast<u32>(n) - 30u);
        if (n < 2) n = 1;
        const float own = speed_of(m, car);
        // Closes 1/n of the difference to the follower's scaled speed, so the two speeds meet
        // about when the gap would run out. With own 40, a goal of 70 and n 30, this call adds 1.
        float s = (speed_of(m, x) * image_f32(kFollowFactor) - own) / static_cast<float>(static_cast<u32>(n)) + own;
        const float top = unit * m.f32(0x80434C) + image_f32(0x5B43AC);
        if (s > top) s = top;
        m.putf(car + kSpeed, s);
        if (!(speed_of(m, car) > faster || r)) return 1;
        if (m.i32(x + kRest) != 0) return 1;
        if (m.i32(car + kRest) != 0) {
            hold();
            return 1;
        }
        overtake_471680(car, x, section, speed);
        if (r) make_way();
        return 1;
    }

    float o4 = m.f32(order + 4) * image_f32(kFollowFactor);
    m.putf(order + 4, o4);
    // No lane change is considered when the follower is no faster than the scaled target, that
    // target is within the kFaster limit and the follower is not pressing.
    const bool settle = speed_of(m, x) <= o4 && !(o4 > faster || r);
    if (!settle) {
        bool done = false;
        if (lanes_apart(car, x) != 0) {
            const float span = type == 0 ? w + w : w;
            const float mine = m.f32(car + kLeft), theirs = m.f32(x + kLeft);
            const u32 cf = m.u32(car + kFlagsD), xf = m.u32(x + kFlagsD);
            // True when the cars are near each other sideways and one of them is moving toward the
            // other's side. Only then does a car in another lane need the lane handling below;
            // otherwise matching speed is enough.
            const bool passing =
                (mine > theirs && mine <= theirs + span && ((cf & kToLeft) != 0 || (xf & kToRight) != 0)) ||
                (theirs > mine && mine >= theirs - span && ((cf & kToRight) != 0 || (xf & kToLeft) != 0));
            if (!passing) {
                const float follow = speed_of(m, x) * image_f32(kFollowFactor);
                m.putf(order + 4, h > follow ? follow : h);
                m.put8(order, 1);
                done = true;
            }
        }
        if (!done && m.i32(x + kRest) == 0) {
            if (m.i32(car + kRest) != 0) {
                hold();
            } else if (overtake_471680(car, x, section, speed) == 0) {
                m.putf(order + 4, speed_of(m, x) * image_f32(kFollowFactor));
            } else if (r) {
                make_way();
            }
        }
    }
    if ((m.u8(car + kPartnerByte) & 4u) != 0) m.put32(car + kHeld, 1);
    // The urgent byte makes script_472090 use the faster gain rate even for a small difference.
    if (m.f32(order + 4) > speed_of(m, car)) m.put8(order, 1);
    return 1;
}

// Moves the car out of the way of x, trying first the preferred side and then the other. Returns 1
// only if a lane change was started; callers rely on the 0 to fall back on a matching speed.
u32 T::overtake_471680(u32 car, u32 x, u32 section, u32 speed) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    if (m.u32(kVariant) == 2) {
        const u32 mode = call(kCalcMode, {});
        if (mode == 2 || mode == 6 || mode == 11) return 0;
    }
    i8 lo = 0, hi = 0;
    const i32 own = sb(m, car + kLane);
    lane_range(car + kCourse, static_cast<i8>(own), lo, hi);
    i32 l = own;
    const float mine = m.f32(car + kLeft);
    // Already beside x, the car moves farther away from it. In the same lane it moves away from
    // the player, turning back at the edge of the range. If the player shares that lane too, it
    // heads for the middle: with lanes 0 to 3, lane 2 goes to 1 and lane 1 goes to 2.
    if (lanes_apart(car, x) != 0) {
        if (mine > m.f32(x + kLeft)) {
            if (l < hi) ++l;
        } else if (l > lo) {
            --l;
        }
    } else {
        const u32 player = m.u32(kPlayer);
        if (lanes_apart(car, player) != 0) {
            if (mine > m.f32(player + kLeft))
                l = l < hi ? l + 1 : l - 1;
            else
                l = l > lo ? l - 1 : l + 1;
        } else {
            l = l > (lo + hi) / 2 ? l - 1 : l + 1;
        }
    }
    const float w = image_f32(kW);
    float t = w * static_cast<float>(l);
    if (m.u32(car + kBranchWord) != 0 && own >= 3 && image_f32(kNarrow) > mine - m.f32(car + kRight))
        t = t - image_f32(kBranchShift);
    // Starts the change only if the road on that side has room. A target equal to the present
    // offset starts nothing and gives 0.
    const auto side_start = [&](float target) -> u32 {
        const float left = m.f32(car + kLeft);
        if (target > left && image_f32(kRoomRight) > m.f32(car + kRight)) {
            lane_right_470ab0(car, section);
            return 1;
        }
        if (target < left && left > w) {
            lane_left_470a30(car, section);
            return 1;
        }
        return 0;
    };
    if (safe_471010(car, static_cast<i8>(l), section, speed) && side_start(t) != 0) return 1;
    const i32 lane = sb(m, car + kLane);
    if (t > mine && lane > lo)
        l = lane - 1;
    else if (mine > t && lane < hi)
        l = lane + 1;
    const float t2 = (X87(l) * X87(w)).stored();
    const float xl = m.f32(x + kLeft);
    // The second choice must end farther from x than the car is now. With w 10, the car at 10 and
    // x at 20, lane 0 comes first; if that fails, lane 2 lies at 20, right in front of x, and is
    // refused.
    if (xabs(X87(t2) - X87(xl)) <= xabs(X87(mine) - X87(xl))) return 0;
    return safe_471010(car, static_cast<i8>(l), section, speed) ? side_start(t2) : 0;
}

// Sine of a signed 16-bit angle word, scaled to radians first.
float T::sine_word(i16 w) {
    using namespace VLR_UNITY_ID;
    const X87 a = (X87(w) * X87(image_f32(kAngle))) * X87(image_f32(0x628064));
    return static_cast<float>(driving::x87_sin(a));
}

// Returns v unchanged when car a is no hindrance, otherwise a speed derived from a's. It may also
// set a side offset on the car, even when the speed stays as it was.
float T::pace_472b60(u32 car, u32 a, float v) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock block(*this, 32);
    const float d = dist_table(a, car);
    const u32 n = call(kCountdown, {});
    if (fild_u32(n) > X87(image_f32(0x5B43C4))) {
        if (image_f32(0x628100) > d && (m.u8(car + kFlagsB) & 8u) == 0 &&
            !((m.u8(a + kFlagsA) & 1u) != 0 && (m.u8(car + 14) & 1u) != 0) &&
            !(d > image_f32(kNarrow) && (m.u8(a + kFlagsB) & 8u) != 0)) {
            const float e = (X87(m.f32(a + kLeft)) - X87(m.f32(car + kLeft))).stored();
            const float room = image_f32(0x5B43C0);
            if (room > std::fabs(e)) {
                // Pushes the car away from a by the sideways room that is lacking: with room 12
                // and e 4 the offset is -8, with e -4 it is 8. Flags B bit 3 then blocks another
                // push until it is cleared.
                m.putf(car + kSideOffset, e > 0.0f ? -(room - std::fabs(e)) : room - std::fabs(e));
                m.put32(car + kFlagsB, m.u32(car + kFlagsB) | 8u);
            }
        }
        if (speed_of(m, a) > speed_of(m, car)) return v;
    }
    const bool r = rival(m, a);
    const u32 table = (r ? 0x5B4200u : 0x5B40E0u) + 72 * m.u32(a + kClass);
    // Each class has six rows of 12 bytes, with a distance, an angle limit and a factor. Offset 60
    // is the distance in the last row, so this skips the angle work for cars beyond it.
    if (d >= m.f32(table + 60)) return v;
    float s = std::fabs(sine_word(m.i16(car + kSteer)));
    if (r)
        s = (xabs(X87(sine_word(m.i16(car + kSteer)))) * xabs(X87(sine_word(m.i16(a + kSteer))))).stored();
    const float dx = m.f32(car + kPos) - m.f32(a + kPos), dz = m.f32(car + kPos + 8) - m.f32(a + kPos + 8);
    const X87 b(driving::x87_atan2(X87(dx), X87(dz)));
    const X87 k = b * X87(image_f32(0x6282C0));
    // Heading against the bearing from a, in 16-bit angle units. The absolute value is taken next,
    // so -200 and 200 count alike.
    const i32 hh = static_cast<i32>(m.i16(car + kSteer)) - static_cast<i32>(s16(t32(k.value, 0))) +
                   static_cast<i32>(m.i16(car + 46));
    const u32 u = static_cast<std::uint16_t>(hh < 0 ? -hh : hh);
    u32 g = static_cast<u32>(t64(((X87(image_f32(kE1)) - X87(s)) * X87(u)).value));
    if ((m.f32(car + kLeft) - m.f32(a + kLeft)) * m.f32(car + kFactor0) < 0.0f)
        g += static_cast<u32>(t64((xabs(X87(m.f32(car + kFactor0))) * X87(image_f32(0x5B43BC))).value));
    const i32 measure = static_cast<i32>(g & 0xFFFFu);
    // The first row that matches both distance and angle decides, so the row order matters.
    for (u32 row = table; row < table + 72; row += 12) {
        if (!(m.f32(row) > d && m.i16(row + 4) > measure)) continue;
        // A factor below kE1 acts only as a switch: it sets a flag, and one of two fixed factors
        // is applied in place of the row's own.
        if (image_f32(kE1) > m.f32(row + 8)) {
            m.put32(car + kFlagsC, m.u32(car + kFlagsC) | 0x8000u);
            return speed_of(m, a) * ((m.u8(a + kFlagsA) & 1u) != 0 ? image_f32(0x5B43B8) : image_f32(0x628208));
        }
        return speed_of(m, a) * m.f32(row + 8);
    }
    return v;
}

void T::traffic_472450(u32 c, u32 section, u32 w) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 p = m.u32(kPlayer);
    i32 g = diff_46f990(c + kCourse, p + kCourse);
    // Read before behind_472320, which may write the speed. The tests below keep this earlier
    // value, while script_472090 starts from the current one.
    const float s = speed_of(m, c);
    const bool r = rival(m, c);
    const bool spawned = m.u32(kSpawned) != 0;
    const u32 k = m.u32(c + kType);
    const float unit = image_f32(kSpeedUnit), full_rate = image_f32(kE1);
    const auto word = [&](u32 off) { return static_cast<i32>(m.i16(w + off)); };
    const auto v_of = [&](i32 value) { return unit * static_cast<float>(value); };
    const i32 d4 = word(4), d6 = word(6);
    const i32 v12 = word(12), v14 = word(14 + 2 * k), v28 = word(28 + 2 * k);

    m.putf(c + kRate, 0.0f);
    bool near = true, quiet = false;
    if (modes34(m) && (call(kRaceState, {}) & ~1u) != 0) near = false, quiet = true;
    m.put32(0x800DA0, static_cast<u32>(g));
    m.put32(0x8037C0, c + kHard);
    float target = s;
    m.put8(c + kHard, 0);
    m.put8(c + kSoft, 0);
    m.put32(c + kHeld, 0);
    bool full = false;
    const auto set_t = [&](float v) { target = v; };

    // The order of these cases is their priority. The first that holds sets the target, and
    // followers are looked at only when none does.
    if (m.u8(c + kRecovering) != 0 && m.i16(c + kHold) <= 0 && k > 2 && m.u8(kEntries) < 2) {
        m.put8(c + kSoft, 1);
        set_t(0.0f);
        full = true;
    } else if (r && (m.u32(c + kFlagsA) & 0x10000u) != 0 && m.u32(c + kPartner) == 8) {
        set_t(v_of(v28));
    } else if (r && (m.u32(c + kFlagsB) & 0x40000000u) != 0) {
        set_t(v_of(v28 + 20));
    } else if (near && (m.u32(p + kBehind) == c || g < 0)) {
        if (g < 0 && r && spawned && lanes_apart(c, p) > 1) {
            // A racer with flags B bit 30 took the case above.
            set_t(v_of(v28));
            // Replaces the negative gap so that the rate rules below treat the car as just ahead
            // of the player.
            g = 3;
        } else {
            set_t(v_of(v12));
        }
    } else if (near && g < d6 && lanes_apart(c, p) > 1) {
        set_t(v_of(v12));
    } else if ((m.u8(p + 752) & 2u) != 0) {
        set_t(v_of(v28));
        // With the bit set, the rival takes the faster v28 + 20 case on later calls, even after
        // the player's flag has gone.
        if (r) m.put32(c + kFlagsB, m.u32(c + kFlagsB) | 0x40000000u);
    } else {
        m.putf(c + kTarget, target);
        const u32 kk = behind_472320(c, g, section, w, c + kHard);
        target = m.f32(c + kTarget);
        if (g < d4) {
            if (kk == 0) {
                const i32 n3 = sb(m, w + 3);
                i32 count = 0;
                // Reaches n3 only if the first n3 live entries are filled, none is this car and
                // none has flags A bit 0. An empty slot or the car itself ends the count early.
                for (i32 i = 0; i < n3; ++i) {
                    const u32 e = m.u32(kLiveList + 4 * static_cast<u32>(i));
                    if (e == 0 || e == c) break;
                    if ((m.u32(e + kFlagsA) & 1u) == 0) ++count;
                }
                if ((count == n3 && m.u32(p + kBehind) != c && lanes_apart(c, p) > 1) || m.i32(p + 52) <= 203) {
                    float x = speed_of(m, p);
                    const u32 prev = m.u32(c + kBehind);
                    if (prev != 0 && speed_of(m, prev) > x) x = speed_of(m, prev);
                    x = x * image_f32(kFollowFactor);
                    const float b = speed_470b30(c, w, g, p);
                    if (b < x) x = b;
                    if (v_of(v14) > x) x = v_of(v14);
                    target = x;
                } else {
                    // Not a stop: the floors below raise it to the larger of v12 and the follow
                    // speed.
                    target = 0.0f;
                }
            }
            const float b = speed_470b30(c, w, g, p);
            m.put8(c + kSoft, 1);
            m.put8(c + kHard, 0);
            if (v_of(v12) > target) target = v_of(v12);
            if (b > target) target = b;
        } else if (kk == 0) {
            const i32 n2 = sb(m, w + 2);
            i32 count = 0;
            if (n2 >= 1 && g >= d6) {
                for (i32 i = 0; i < n2; ++i) {
                    const u32 e = m.u32(kLiveList + 4 * static_cast<u32>(i));
                    if (e == 0 || e == c) break;
                    ++count;
                }
            }
            if (count < n2 && speed_of(m, p) > v_of(v14)) {
                // The farther ahead of the player, the slower: with d4 at 50 and a gap of 100 the
                // target is half of v14, though not below v12.
                target = v_of(v14) * static_cast<float>(d4) / static_cast<float>(g);
                if (v_of(v12) > target) target = v_of(v12);
                const bool up = target > s;
                m.put8(c + kHard, up ? 1 : 0);
                m.put8(c + kSoft, up ? 0 : 1);
            } else {
                target = v_of(v14);
                m.put8(c + kSoft, 1);
            }
            // Type 5 is not slowed by this case; it keeps at least its present speed.
            if (k == 5 && s > target) target = s;
        }
    }

    m.put32(c + kRateTable, 0x5B3E08 + 20 * k);
    float rate = 0.0f;
    if (full || g > d4) {
        rate = full_rate;
    } else if (g >= 0 && g <= 3 && target > s) {
        const float x = image_f32(0x5B0068) * static_cast<float>(g) / static_cast<float>(d4) + image_f32(0x62821C);
        const X87 lat = xabs(X87(m.f32(c + kLeft)) - X87(m.f32(p + kLeft)));
        float q = ((X87(image_f32(0x6281DC)) - lat * X87(image_f32(0x6281E4))) * X87(x)).stored();
        if (q < 0.0f) q = 0.0f;
        if (q > full_rate) q = full_rate;
        rate = q;
    } else if (g > 0 && g < d6 && near && s > target) {
        rate = full_rate;
    }
    // Also covers the cases above that left the rate at zero. Below v14 the gain is cut by the
    // square of the speed ratio, so at half of v14 a quarter remains. A negative gap counts as 0.
    if (g <= d4 && rate < image_f32(kLanesPerUnit)) {
        float y = full_rate;
        if (s < v_of(v14) && target > s) {
            const float q = s / v_of(v14);
            y = q * q;
        }
        rate = (image_f32(0x6282A0) * static_cast<float>(g > 0 ? g : 0) / static_cast<float>(d4) +
                image_f32(kLanesPerUnit)) *
               y;
    }
    // Directly in front of the player and too fast, the car sheds speed gently. This comes last
    // among the rate rules so that it replaces whatever they chose.
    if (lanes_apart(c, p) == 0 && s > target && g >= 0 && g <= 3) {
        m.put8(c + kSoft, 1);
        m.put8(c + kHard, 0);
        rate = image_f32(0x628128);
    }
    if (spawned && !r) target = target * m.f32(m.u32(rec::kRivalTuning) + 24);
    m.putf(c + kTarget, target);
    m.putf(c + kRate, rate);
    script_472090(rate, m.u32(c + kRateTable), c + kHard, c);
    // Applied after the step, since the speed rule could otherwise leave the car below this
    // minimum.
    if (quiet && speed_of(m, c) < image_f32(0x5B4398)) m.putf(c + kSpeed, image_f32(0x5B4398));
}

// Same closing steps as the traffic routine, but without a search for followers. The stage d
// selects both the rate row and the way the target is found.
void T::bus_472fe0(u32 c, u32 w) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 p = m.u32(kPlayer);
    const float s = speed_of(m, c);
    const u32 k = m.u32(c + kType);
    const float unit = image_f32(kSpeedUnit), full_rate = image_f32(kE1);
    const auto v_of = [&](i32 value) { return unit * static_cast<float>(value); };
    const i32 d4 = m.i16(w + 4);
    const float w8 = static_cast<float>(m.i16(w + 8));
    const i32 v12 = m.i16(w + 12), v14 = m.i16(w + 14 + 2 * k), v28 = m.i16(w + 28 + 2 * k);

    u32 d = 2;
    if (call(kCalcMode, {}) == 14) {
        const u32 stop = call(0x45AFF0, {});
        // The subtraction wraps at 16 bits: an index of 5 against 10 gives 65531, not -5, and so
        // usually falls past both limits into stage 0. Outside mode 14 the stage stays 2.
        const u32 q = static_cast<std::uint16_t>(m.u16(c + kIndexPos) - m.u16(stop + 4));
        const u32 row = 0x5B3F10 + static_cast<u32>(4 * static_cast<i32>(sb(m, c + kStopRow)));
        const u32 low = m.u16(row), high = m.u16(row + 2);
        d = q <= low ? 2 : (q <= high ? 1 : 0);
    }
    float target = s;
    m.put8(c + kSoft, 0);
    m.put8(c + kHard, 0);
    m.put32(c + kHeld, 0);
    m.put32(c + kRateTable, 0x5B3E94 + 20 * d + (call(0x45B810, {}) == 1 ? 60 : 0));
    float rate = full_rate;

    if (m.u8(c + kRecovering) != 0 && m.i16(c + kHold) <= 0 && m.u8(kEntries) < 2) {
        m.put8(c + kHard, 0);
        m.put8(c + kSoft, 1);
        target = 0.0f;
    } else if ((m.u8(p + 752) & 2u) != 0 || sb(m, p + kLane) < 0) {
        target = v_of(v28);
        rate = (m.u8(p + 752) & 2u) != 0 ? image_f32(0x628064) : image_f32(0x5B0068);
        // This case and the next only raise the speed or hold it.
        if (s > target) target = s;
    } else if (d != 0) {
        target = v_of(v28);
        if (s > target) target = s;
    } else {
        target = v_of(v14);
        const float a = std::fabs(m.f32(c + kLateral));
        // Six points of offset and speed form five segments. With ends at 10 and 20 and an offset
        // of 12.5, t is 0.75, so the nearer point weighs three quarters. The result can only lower
        // the target, and an offset outside the table sets no limit.
        for (u32 i = 0; i < 5; ++i) {
            const float r0 = m.f32(0x5B3F50 + 8 * i), r1 = m.f32(0x5B3F50 + 8 * (i + 1));
            if (!(r0 <= a && a < r1)) continue;
            const float t = (r1 - a) / (r1 - r0);
            const float v = (full_rate - t) * m.f32(0x5B3F50 + 8 * (i + 1) + 4) + t * m.f32(0x5B3F50 + 8 * i + 4);
            if (target > v) {
                target = v;
                m.put8(c + kSoft, 0);
                m.put8(c + kHard, 1);
            }
            break;
        }
        const u32 q1 = m.u32(c + kAhead);
        if (q1 != 0) {
            // Looks two cars ahead: the bus slows for the next car, and also for the one beyond it
            // when the next car is close to that one and catching up with it.
            const float f = ahead_46e250(c, q1) < X87(w8) && s > speed_of(m, q1) ? speed_of(m, q1) : target;
            const u32 q2 = m.u32(q1 + kAhead);
            const float t2 = q2 != 0 && ahead_46e250(q1, q2) < X87(w8) && speed_of(m, q1) > speed_of(m, q2)
                                 ? speed_of(m, q2)
                                 : target;
            const float limit = f < t2 ? f : t2;
            if (limit < target) target = limit;
        }
        const X87 behind = ahead_46e250(p, c);
        if (behind < X87(image_f32(kRoomRight))) {
            if (X87(image_f32(0x5B4394)) > behind) {
                target = target * image_f32(0x5B43B4);
            } else if (s > image_f32(0x5B43C8) * speed_of(m, p) &&
                       xabs(X87(m.f32(c + kLeft)) - X87(m.f32(p + kLeft))) < X87(image_f32(0x6280C0))) {
                target = image_f32(0x5B43C8) * (target * speed_of(m, p));
            }
        }
    }

    // Runs after all the cases, so a zero target from the recovering case is raised to v12 as
    // well.
    if (v_of(v12) > target) target = v_of(v12);
    const i32 g = diff_46f990(c + kCourse, p + kCourse);
    if (g >= 0 && g < d4 && d == 0) {
        if (s > target) {
            if (g > 3 || lanes_apart(c, p) > 0) {
                // Braking grows with the gap, up to the full rate, so it is weakest close to the
                // player.
                rate = rate * static_cast<float>(g) * image_f32(0x628194);
                if (rate > full_rate) rate = full_rate;
            } else {
                m.put8(c + kSoft, 1);
                m.put8(c + kHard, 0);
                rate = rate * image_f32(0x628128);
            }
        } else if (speed_of(m, p) > image_f32(0x6281C0)) {
            // The nearer the bus is to the player's speed, the smaller the gain; the limits keep
            // it from dying out or exceeding the full rate.
            rate = (image_f32(0x5B005C) - s / speed_of(m, p)) * rate;
            if (rate > full_rate) rate = full_rate;
            if (rate < image_f32(kLanesPerUnit)) rate = image_f32(kLanesPerUnit);
        }
    }
    m.putf(c + kTarget, target);
    m.putf(c + kRate, rate);
    script_472090(rate, m.u32(c + kRateTable), c + kHard, c);
}

}  // namespace velora::platform::traffic_module

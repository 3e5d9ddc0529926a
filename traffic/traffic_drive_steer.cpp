// Steering of traffic and rival cars: the weave, the drift after a hit, the
// steering trim, a rival's tactical line, and the lateral step of every car.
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

// Change of the weave offset per run. The limits in chase_4739f0 are tested before the step, so
// the offset can pass them: from 0, 26 steps give 15964, still under 16384, and the 27th gives
// 16578. That still fits the 16-bit field.
constexpr i32 kWeaveStep = 614;

// v moved toward `to` by `by`, never past it.
float toward(float v, float to, float by) {
    // The sum is tested against the goal before it is returned, so the last step lands exactly on
    // it: 0.9 toward 1.0 by 0.25 gives 1.0, not 1.15.
    if (v < to) return v + by > to ? to : v + by;
    if (v > to) return v - by < to ? to : v - by;
    return v;
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Works in two phases chosen by kRest. While it is non-zero the car leans to the flagged side and
// lane_change_4736d0 runs; once it is zero the lean unwinds and a lane call is made every 180th
// count.
void T::chase_4739f0(u32 car, u32 speed, u32 section) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    // Speed is only replaced here while this field is exactly zero. The stop routine needs network
    // cruise on, both masked flag bits clear and no recovery under way; failing any of these, the
    // fixed speed is stored.
    if (m.f32(car + 712) == 0.0f) {
        if (m.u32(kNetworkCruise) != 0 && (m.u32(car + kFlagsA) & 0x84000000u) == 0 && m.u8(car + kRecovering) == 0)
            stop_473460(speed, car);
        else
            m.putf(car + kSpeed, image_f32(0x5B43D0));
    }
    const i32 w = m.i16(car + kWeaveOffset);
    if (m.i32(car + kRest) != 0) {
        const u32 flags = m.u32(car + kFlagsD);
        // The left flag is tried first. With both flags set the right one takes effect only once
        // the offset has reached the left limit.
        if ((flags & kToLeft) != 0 && w > -16384)
            m.put16(car + kWeaveOffset, static_cast<std::uint16_t>(w - kWeaveStep));
        else if ((flags & kToRight) != 0 && w < 16384)
            m.put16(car + kWeaveOffset, static_cast<std::uint16_t>(w + kWeaveStep));
        // The count drops before the call, so in the last run of this phase lane_change_4736d0
        // works on a car whose kRest is already 0.
        m.put32(car + kRest, m.u32(car + kRest) - 1);
        lane_change_4736d0(car, section, speed);
    } else {
        if (w != 0) {
            // Offsets smaller than one step snap to 0; otherwise they would swing back and forth
            // across it. 1000 goes to 386 and then to 0.
            const i32 n = (w < kWeaveStep && w > -kWeaveStep) ? 0 : (w > 0 ? w - kWeaveStep : w + kWeaveStep);
            m.put16(car + kWeaveOffset, static_cast<std::uint16_t>(n));
        }
        // A count of 0 passes too, so a fresh counter picks a lane at once. The counter also runs
        // during the kRest phase, and a multiple of 180 reached there is passed over.
        if (m.i16(car + kWeaveCount) % 180 == 0) {
            // The two room tests come first and record the chosen side as 20 or 21. With neither
            // met, the recorded side is repeated, and any value other than 20 goes right.
            if (m.f32(car + kRight) >= image_f32(kRoomRight)) {
                lane_left_470a30(car, section);
                m.put32(car + kManoeuvre, 20);
            } else if (image_f32(kW) >= m.f32(car + kLeft)) {
                lane_right_470ab0(car, section);
                m.put32(car + kManoeuvre, 21);
            } else if (m.u32(car + kManoeuvre) == 20) {
                lane_left_470a30(car, section);
            } else {
                lane_right_470ab0(car, section);
            }
        }
    }
    // Added as unsigned so that it wraps. Read back as signed, 32767 is followed by -32768, which
    // makes one interval around the wrap 16 counts long instead of 180.
    m.put16(car + kWeaveCount, static_cast<std::uint16_t>(m.u16(car + kWeaveCount) + 1));
}

// Counts kHold down while states 11 and 12 nudge the side offset. When it runs out, the state is
// cleared and the remaining sideways drift is turned into a lane number plus a fresh offset.
void T::recover_473f30(u32 car) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 state = m.u32(car + kManoeuvre);
    const float side = m.f32(car + kSide);
    if (state == 12) {
        if (m.f32(car + kRight) < 0.0f && image_f32(kBranchShift) > side)
            m.putf(car + kSide, side + image_f32(0x5B0068));
    } else if (state == 11) {
        if (m.f32(car + kLeft) > 0.0f && side > image_f32(0x5B43DC)) m.putf(car + kSide, side - image_f32(0x5B0068));
    }
    // The run that brings the hold to 0 already finishes the recovery: a hold of 3 returns early
    // twice and ends in the third run. A hold that was 0 goes negative, ends at once and is
    // written back as 0.
    const i16 hold = s16(m.i16(car + kHold) - 1);
    m.put16(car + kHold, static_cast<std::uint16_t>(hold));
    if (hold > 0) return;
    m.put16(car + kHold, 0);
    m.put32(car + kManoeuvre, 0);
    m.put8(car + kRecovering, 0);
    // The recovery state is already cleared at this point; these cars merely keep their lane and
    // side offset as they are.
    if (m.u32(car + kType) >= 3 && m.u8(kEntries) < 2) return;
    const i32 drift = t32(m.f32(car + kSide) * image_f32(kLanesPerUnit), 0);
    // Added as unsigned and cut to a signed byte, so lane 2 with a drift of -1 gives 1, and a
    // result below 0 stays negative for the clamp.
    i8 lane = static_cast<i8>(static_cast<u8>(static_cast<u32>(sb(m, car + kLane)) + static_cast<u32>(drift)));
    m.put8(car + kLane, static_cast<u8>(lane));
    i8 lo = 0, hi = 0;
    lane_range(car + kCourse, lane, lo, hi);
    // Clamped and stored again before offset_473620 is called, so that the new side offset belongs
    // to a lane inside lo..hi.
    if (lane < lo) lane = lo;
    if (lane > hi) lane = hi;
    m.put8(car + kLane, static_cast<u8>(lane));
    m.putf(car + kSide, offset_473620(car));
}

// Chooses six factors, forms the strongest of three steering demands, moves kSteer toward it or
// toward zero, and lets trim_flag_474cdb publish the result as a flag bit.
void T::trim_474990(u32 car) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock block(*this, 48);
    const float unit = image_f32(kE1);
    // The sixth factor starts at 0, which makes the second demand 0 until a course record supplies
    // a value.
    float f[6] = {unit, unit, unit, unit, unit, 0.0f};
    const bool curve = (m.u32(car + kFlagsB) & 0x80000000u) != 0 && (m.u32(car + kFlagsC) & 0x8000000u) != 0;
    const u32 course = m.u32(kCourseRecord);
    if (curve && course != 0) {
        const u32 word = m.u32(course + 68);
        const u32 list = word != 0 ? m.u32(word) : 0;
        bool found = false;
        const i32 pos = m.i16(car + kIndexPos);
        // Entries are 8 bytes, a stage and a pointer to its ranges, and a negative stage ends the
        // list. A stage that matches without a fitting range does not stop the search; later
        // entries are still tried.
        for (u32 entry = list; list != 0 && word != 0 && !found; entry += 8) {
            const i32 stage = m.i32(entry);
            if (stage < 0) break;
            const u32 v = call(kStageOf, {m.u32(car + kPiece)});
            if (static_cast<u32>(stage) != v) continue;
            // Ranges are 32 bytes: first and last index, branch word, six floats. Both ends are
            // inclusive, so 10 to 40 takes positions 10 and 40. A negative position turns huge in
            // the unsigned comparison and matches nothing.
            for (u32 r = m.u32(entry + 4);; r += 32) {
                const std::uint16_t first = m.u16(r);
                if (first == 0xFFFF) break;
                if (m.u32(r + 4) != m.u32(car + kBranchWord) || static_cast<i32>(first) > pos ||
                    static_cast<u32>(m.u16(r + 2)) < static_cast<u32>(pos))
                    continue;
                // A zero in the record means "keep the default", so a record cannot set a factor
                // to zero.
                for (u32 i = 0; i < 6; ++i)
                    if (m.f32(r + 8 + 4 * i) != 0.0f) f[i] = m.f32(r + 8 + 4 * i);
                found = true;
                break;
            }
        }
    }
    for (u32 i = 0; i < 6; ++i) m.putf(block.at + 4 * i, f[i]);

    i32 s = m.i16(car + kSteer);
    bool centre = !curve;
    if (curve) {
        // Magnitude of the low 16 bits. -32768 has no positive counterpart there and stays
        // negative.
        const auto size = [](i32 v) { return static_cast<i32>(s16(s16(v) < 0 ? -static_cast<i32>(s16(v)) : s16(v))); };
        const float spd = speed_of(m, car);
        const i32 a1 = t32(f[1] * static_cast<float>(m.i16(car + kCurve)), driving::kIntegerIndefinite);
        const i32 r1 = size(a1);
        const float p = (xabs(X87(m.f32(car + kFactor1))) * X87(spd)).stored();
        const float sign = m.f32(car + kFactor1) < 0.0f ? image_f32(kM1) : unit;
        // A conversion that fails yields 0, which removes the second demand instead of passing on
        // a wild value.
        const std::optional<i32> jt = driving::truncate_checked(f[5] * image_f32(0x5B4400));
        const float j = jt ? static_cast<float>(s16(*jt)) : 0.0f;
        const i32 a2 = t32((sign * j) * p, driving::kIntegerIndefinite);
        const i32 r2 = size(a2);
        const float p3 = (xabs(X87(m.f32(car + kFactor0))) * X87(spd)).stored();
        const float sign3 = m.f32(car + kFactor0) < 0.0f ? image_f32(kM1) : unit;
        const i32 a3 = t32(sign3 * p3, driving::kIntegerIndefinite);
        const i32 r3 = size(a3);
        // The demand of largest magnitude wins and keeps its sign. Ties go to the earlier one:
        // sizes 300, 300 and 250 select a1.
        i32 a = r3 > r2 ? a3 : a2, r = r3 > r2 ? r3 : r2;
        if (!(r > r1)) a = a1, r = r1;
        const i16 dead = s16(t32(f[0] * image_f32(0x5B43FC), 0));
        if (dead >= r) {
            centre = true;
        } else {
            // The bound is the demand's size plus this margin. Steering short of it jumps there at
            // once; steering beyond it eases back one step per run. With size 400 and margin 100,
            // 200 becomes 500, while 800 less a step of 50 becomes 750.
            const i32 mm = t32(f[4] * image_f32(0x5B43F8), driving::kIntegerIndefinite);
            if (s16(a) > 0) {
                const i16 b = s16(static_cast<i32>(static_cast<u32>(mm) + static_cast<u32>(r)));
                if (s16(s) < b) {
                    s = b;
                } else {
                    s = s16(static_cast<i32>(static_cast<u32>(s) -
                                             static_cast<u32>(t32(f[3] * image_f32(0x5A29F0), driving::kIntegerIndefinite))));
                    if (b > s) s = b;
                }
            } else {
                const i16 b = s16(static_cast<i32>(0u - (static_cast<u32>(mm) + static_cast<u32>(r))));
                if (s16(s) > b) {
                    s = b;
                } else {
                    // This side subtracts as well, so the step has to come out negative for s to
                    // climb back toward b.
                    s = s16(static_cast<i32>(static_cast<u32>(s) -
                                             static_cast<u32>(t32(f[3] * image_f32(0x5B43F4), driving::kIntegerIndefinite))));
                    if (b < s) s = b;
                }
            }
        }
    }
    // Reached without a curve or with a demand inside the dead band. The trim shrinks by k and
    // stops at 0: 30 with k = 50 would be -20 and becomes 0.
    if (centre) {
        const i32 k = t32(f[2] * image_f32(0x5AFD30), driving::kIntegerIndefinite);
        if (s > 0) {
            s = s16(static_cast<i32>(static_cast<u32>(s) - static_cast<u32>(k)));
            if (s < 0) s = 0;
        } else if (s < 0) {
            s = s16(static_cast<i32>(static_cast<u32>(s) + static_cast<u32>(k)));
            if (s > 0) s = 0;
        }
    }
    // Must be stored before the next call, which reads kSteer back from memory.
    m.put16(car + kSteer, static_cast<std::uint16_t>(s));
    trim_flag_474cdb(car);
}

void T::trim_flag_474cdb(u32 car) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 flags = m.u32(car + kFlagsC);
    bool on = m.i16(car + kSteer) != 0;
    // With the trim at zero, a strong enough curve alone still raises the flag. The bit is then
    // written both ways, so an old one does not linger.
    if (!on) on = xabs(X87(m.i16(car + kCurve)) * X87(image_f32(0x628258))) > X87(image_f32(0x5B43F0));
    m.put32(car + kFlagsC, on ? flags | 0x100000u : flags & ~0x100000u);
}

// Picks a line d away from the target's line. Each refusal returns 0 before anything is written; a
// return of 1 means kTacticLine and kLineRate are both set.
u32 T::tactic_4743b0(u32 car, u32 target, i8 c, i8 d, bool swing, bool faster, bool weave) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const i32 e = sb(m, target + kRacingLine), g = sb(m, car + kRacingLine);
    const bool branch1 = m.u32(car + kBranchWord) == 1;
    i32 lo = 0, hi = 5, l = 2;
    // On this branch the six lines split into 0..2 and 3..5. Cars in different halves are refused,
    // and the caller's distance is replaced by 2.
    if (branch1) {
        if (g < 3) {
            if (e > 2) return 0;
            hi = 2;
        } else {
            if (e < 3) return 0;
            lo = 3;
        }
        d = 2;
        l = 1;
    }
    const i8 gap = static_cast<i8>(g - e);
    if (static_cast<u8>(gap < 0 ? -gap : gap) >= static_cast<u8>(d)) return 0;
    bool up = false;
    // The car stays on the side it is on. On equal lines, a negative c compares the left
    // distances, c equal to the line heads for the roomier half, and another c pulls toward
    // itself.
    if (g != e)
        up = g > e;
    else if (c < 0)
        up = m.f32(car + kLeft) > m.f32(target + kLeft);
    else if (c == g)
        up = c < 3;
    else
        up = c > g;
    i32 o = 0;
    if (up) {
        o = static_cast<i8>(e + d);
        if (o > hi) {
            // With swing set, a target too near the edge is passed on the other side: e = 4, d = 3
            // gives 7, and 5 - 4 is below 2, so o becomes 1. For e = 3 the result is clamped to 5.
            if (swing && hi - e < l) {
                o = e - d;
                if (o < lo) o = lo;
            } else {
                o = hi;
            }
        }
        if (o < 0) return 0;
    } else {
        o = static_cast<i8>(e - d);
        if (o < lo) {
            if (swing && e - lo < l) {
                o = e + d;
                if (o > hi) o = hi;
                if (o < 0) return 0;
            } else {
                o = lo;
            }
        }
    }
    if (faster && speed_of(m, target) - speed_of(m, car) > image_f32(0x6281C0))
        m.put32(car + kFlagsC, m.u32(car + kFlagsC) | 0x1000000u);
    float u = 0.0f;
    if (weave && (m.u8(car + kTacticByte) & 1u) == 0) {
        // The swing depends on the course position, not on time, so the same index gives the same
        // n.
        const float ph = image_f32(0x62813C) * static_cast<float>(m.i16(car + kIndexPos));
        const double j = static_cast<double>(t32(ph * image_f32(0x5B43E4), driving::kIntegerIndefinite));
        const X87 a = X87(ph) - X87(j) * X87(image_f32(0x5A29DC));
        const i32 n = t64((X87(driving::x87_sin(a)) * X87(image_f32(0x6281EC))).value);
        if ((n & 0xFF) != 0) {
            // A line pushed out of its range is mirrored back in: -1 becomes 1 and 6 becomes 4 on
            // the full range, while 2 becomes 4 in the upper half. One fold covers an overshoot of
            // two lines in a half.
            i32 v = static_cast<i8>(static_cast<u8>(static_cast<u32>(o) + static_cast<u32>(n)));
            const u8 uv = static_cast<u8>(v);
            if (branch1 && g < 3) {
                if (v < 0)
                    v = -v;
                else if (uv >= 3)
                    v = 4 - v;
            } else if (branch1) {
                if (v < 3)
                    v = 6 - v;
                else if (uv >= 6)
                    v = 10 - v;
            } else if (v < 0) {
                v = -v;
            } else if (uv >= 6) {
                v = 10 - v;
            }
            o = static_cast<i8>(v);
        }
        u = image_f32(0x628108);
    }
    const i8 diff = static_cast<i8>(o - g);
    // The rate scales with the number of lines to cross. lanes_47e110 uses it to pace the move.
    m.putf(car + kLineRate,
           image_f32(kE1) + (u + image_f32(0x5B43E0) * static_cast<float>(diff < 0 ? -diff : diff)));
    m.put8(car + kTacticLine, static_cast<u8>(o));
    return 1;
}

// Runs the lane logic, then a push away from the player, then limits on the side offset, and for
// rivals the glide onto their line. The order matters, as each stage starts from the kSide left by
// the one before.
void T::lanes_47e110(u32 c, u32 section, u32 w) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock frame(*this, 32);
    const u32 p = m.u32(kPlayer);
    const float full = image_f32(kE1), decay = image_f32(0x5B43D8), step = image_f32(0x628128);
    // Side offset and lane are kept from before the helpers run; the limits further down compare
    // against them.
    const float entry = m.f32(c + kSide);
    m.putf(frame.at + 12, entry);
    const i32 lane0 = sb(m, c + kLane);
    const bool turn = (m.u32(c + kFlagsC) & 0x4000000u) == 0;

    if (m.i32(c + kRest) >= 1) {
        lane_change_4736d0(c, section, w);
        if (turn) keep_473b90(c);
    } else if (turn) {
        decide_47dc10(c, section, w);
        if (!keep_473b90(c) && diff_46f990(c + kCourse, p + kCourse) < m.i16(w + 4)) {
            ScratchBlock push(*this, 32);
            float h = ahead_46e250(p, c).stored() - static_cast<float>(m.i16(w + 8));
            if (h < 0.0f) h = 0.0f;
            const float range = image_f32(0x5AFD30);
            if (!(h > range)) {
                const float d = (X87(m.f32(c + kLeft)) - X87(m.f32(p + kLeft))).stored();
                const float ad = std::fabs(d);
                // The push fades to nothing as h reaches the range, and also as the two cars come
                // into line sideways.
                const float strength = (range - h) * image_f32(0x6280F8) * (ad < full ? ad : full);
                m.putf(push.at + 16, strength);
                m.putf(push.at + 28, d);
                float o = m.f32(c + kSide);
                const i32 index = m.i16(c + kIndexPos);
                // Near the end of branch 0, or the start of another branch, the offset only
                // decays. With an end of 100 this begins at index 85.
                const bool decay_only = m.u32(c + kBranchWord) == 0
                                            ? index >= static_cast<i32>(end_43d470(0)) - 15
                                            : index < 16;
                bool ended = false;
                if (decay_only || sb(m, c + kGiveUp) < 0) {
                    o = o * decay;
                } else {
                    lane_range_46d0c0(c, push.at + 25, push.at + 24);
                    const i32 lowest = sb(m, push.at + 25), highest = sb(m, push.at + 24);
                    const i32 lane = sb(m, c + kLane);
                    const float mine = m.f32(c + kLeft), theirs = m.f32(p + kLeft);
                    if (mine > theirs) {
                        if (o > image_f32(0x5B43D4) &&
                            ((lane < highest && strength > o) || o < strength * image_f32(0x628064)))
                            o = o + step;
                        else
                            o = o * decay;
                    } else if (theirs > mine) {
                        if (step > o && ((lowest < lane && o > -strength) || o > strength * image_f32(0x6281B8))) {
                            o = o - step;
                            // Only this downward step ends the routine early; an upward step still
                            // goes through the limits below.
                            ended = true;
                        } else {
                            o = o * decay;
                        }
                    }
                }
                m.putf(c + kSide, o);
                if (ended) return;
            }
        }
    }

    const bool r = rival(m, c);
    const bool spawned = m.u32(kSpawned) != 0;
    float o = m.f32(c + kSide);
    if (spawned && !r) {
        const float left = m.f32(c + kLeft), right = m.f32(c + kRight);
        if (full > left)
            o = full - left + o;
        else if (right > image_f32(kM1))
            o = o - (full + right);
    }
    const bool same_lane = sb(m, c + kLane) == lane0;
    // Limits how fast the offset returns toward zero; moves away from zero are free. Were the
    // limit 0.2, an entry of 0.5 could fall no lower than 0.3. A lane change skips this, since its
    // offset is measured anew.
    if ((!r || !spawned) && same_lane && sb(m, c + kGiveUp) >= 0) {
        const float limit = image_f32(0x6280EC);
        if (entry > 0.0f && o < entry - limit) o = entry - limit;
        if (entry < 0.0f && o > entry + limit) o = entry + limit;
    }
    if (r && spawned && same_lane && m.i32(c + kRest) < 1) {
        const float b = m.f32(c + kSideOffset) + m.f32(c + kBias);
        m.putf(c + kBias, b);
        m.putf(frame.at + 16, b);
        const float f = m.f32(c + kLineRate);
        float h = m.f32(c + kLineStep);
        const float rate = f * image_f32(0x6281C0);
        if (b == 0.0f) {
            if (h != 0.0f) h = toward(h, 0.0f, rate);
            const float q = image_f32(0x5B4480) / f;
            const float cap = image_f32(0x5A29E8);
            // Built from the offset at entry, so any push made earlier in this run is dropped.
            o = entry * (q < cap ? q : cap);
        } else {
            X87 k = (X87(image_f32(0x5B436C)) - xabs(X87(m.f32(c + kLateral)))) * X87(image_f32(0x599434)) *
                    X87(image_f32(0x62813C));
            float kf = k.stored();
            if (kf < image_f32(0x5B4484)) kf = image_f32(0x5B4484);
            if (kf > full) kf = full;
            const float z = (xabs(X87(o) - X87(b)) * X87(kf) * X87(f)).stored();
            // The step itself ramps: it follows a value proportional to the remaining distance,
            // changes by at most rate and is capped. The offset then moves by at most h, which
            // eases it onto b. kLineStep carries h into the next run.
            h = toward(h, z, rate);
            if (h > image_f32(0x628064)) h = image_f32(0x628064);
            o = toward(o, b, h);
        }
        m.putf(c + kLineStep, h);
    }
    m.putf(c + kSide, o);
}

}  // namespace velora::platform::traffic_module

// A rival racer's lane choice: the branch plan before a fork, a direct aim,
// the racing line, the lane costs of the cars around it and the tactics
// against the player and its partner; the course position then moves one
// lane towards the plan per pass.
#include <array>

#include "traffic/drive_words.h"
#include "traffic/frame_blocks.h"

namespace velora::platform::traffic_module {

namespace {
namespace VLR_UNITY_ID {
using namespace drive;
}  // namespace VLR_UNITY_ID
}  // namespace

namespace {
namespace VLR_UNITY_ID {

// Byte 7 is the top byte of the word at +4, so its low two bits are the side bits 24 and 25 that
// side_470930 writes: 1 means branch 101, 0 means branch 100 and 2 means no side chosen.
constexpr u32 kSideBits = 7, kAimDir = 3148, kAimPoint = 3144, kMerges = 3123, kFollowLeader = 3126,
              kPartnerSlot = 3132, kLineTable = 3138, kPassGain = 3028, kBlockGain = 3032, kCosts = 3056,
              kMarks = 3080, kRadius = 2996, kOffsetA = 2816, kOffsetB = 2820;
constexpr u32 kStageKeyOf = 0x450380, kLevelOf = 0x44C940, kChoiceOf = 0x451350, kOrderValue = 0x495880;
// This value marks "no lane offset" in results, the cost of a merged lane and an empty lane mark.
constexpr u32 kNoLane = 0x59943C;
constexpr u32 kMainTables = 0x804480, kBranchTables = 0x80A670;

bool player_driven(PcRaceMemory& m, u32 car) { return (m.u8(car + kFlagsA) & 1u) != 0; }

// The lane table of a lane set and lane on a course type.
u32 lane_table(u32 course_type, u32 set, u32 lane) {
    // Main tables come six to a set and branch tables twelve. Lane 2 of main set 0 starts 2 * 4144
    // = 8288 bytes in; lane 2 of branch set 1 starts 14 * 1804 = 25256 bytes in.
    return course_type == 0 ? kMainTables + 4144 * (6 * set + lane) : kBranchTables + 1804 * (12 * set + lane);
}

i32 clamp_lane(i32 v) { return v < 0 ? 0 : (v > 5 ? 5 : v); }
bool valid_lane(i32 v) { return v >= 0 && v <= 5; }

}  // namespace VLR_UNITY_ID
}  // namespace

// Each pass picks a plan lane and then moves the course lane at most one step towards it. Two
// flags steer the flow: to_ends skips the ordinary choice and goes straight to the checks at the
// course ends, and to_final skips both, so a pass that found a direct aim changes no lane. The
// choice leans on what racer_47a7c0 leaves in the car, namely the side offset, the partner slot,
// the lane marks and their flag bits.
void T::racer_lanes_47ad30(u32 car) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 c = call(kCountdown, {});
    // Before the count reaches its limit nothing is written, so the last plan, bias and flags
    // stand.
    if (static_cast<double>(c) < static_cast<double>(image_f32(0x5B43C4))) return;
    const u32 stage = call(kStageKeyOf, {m.u32(car + kIndex)});
    const float none = image_f32(kNoLane);

    // The bias, line rate, merge bits and flag bits 11, 14 and 24 belong to one pass. Without the
    // reset, a pass that takes no tactic would still steer by the last one.
    m.putf(car + kBias, 0.0f);
    m.putf(car + kLineRate, image_f32(kE1));
    m.put8(car + kMerges, 0);
    m.put32(car + kFlagsC, m.u32(car + kFlagsC) & 0xFEFFB7FFu);

    // These helpers read the car's memory afresh on each use, so a plan or flag changed by an
    // earlier step or a called method is seen by the next. The plan is a signed byte, and a
    // negative one means no lane to move to.
    auto flags = [&]() { return m.u32(car + kFlagsB); };
    auto set_flags = [&](u32 v) { m.put32(car + kFlagsB, v); };
    auto plan = [&]() { return static_cast<i32>(sb(m, car + kTacticLine)); };
    auto set_plan = [&](i32 v) { m.put8(car + kTacticLine, static_cast<u8>(v)); };
    auto choice = [&]() { return call(kChoiceOf, {call(kLevelOf, {stage})}); };

    const u32 type = m.u32(car + kCourse);
    const i32 s = m.i16(car + kIndexPos);
    // h is the racing line's lane hint; 0x80 and above, such as this 255, means there is none.
    u32 h = 255;
    bool to_ends = false, to_final = false;

    // The branch plan before a fork.
    {
        // The probe is copied so that looking ahead by 30 does not move the car itself. The plan
        // is made when the copy has crossed from type 0 to type 1 and flag 2 is still clear, which
        // means once for each approach.
        ScratchBlock copy(*this, 16);
        for (u32 i = 0; i < 16; i += 4) m.put32(copy.at + i, m.u32(car + kCourse + i));
        if (advance_46fe70(copy.at, 30) != 0 && type == 0 && m.u32(copy.at) == 1 && (flags() & 2u) == 0) {
            const u32 b = choice();
            if (b == 2) {
                // A choice of 2 leaves the branch open. A follower copies the plan of the leader,
                // or of the first racer if there is no leader, but it keeps its own plan when that
                // car is player driven.
                if (m.u8(car + kFollowLeader) != 0) {
                    const u32 leader = leader_car_4773f0();
                    if (leader != 0) {
                        if (!player_driven(m, leader)) set_plan(sb(m, leader + kTacticLine));
                    } else {
                        const u32 first = first_racer_car_477390();
                        if (first != 0 && first != car && !player_driven(m, first))
                            set_plan(sb(m, first + kTacticLine));
                    }
                } else {
                    // The parity of the count splits the others: an odd count goes to lane 1 and
                    // an even one to lane 4.
                    set_plan((c & 1u) != 0 ? 1 : 4);
                }
            } else {
                set_plan(b == 0 ? 1 : 4);
            }
            // Flag 2 also keeps the racing line from replacing this plan on later passes, until
            // the car is on the fork and the flag is cleared.
            set_flags(flags() | 2u);
            to_ends = true;
        }
    }

    // On the fork.
    if (!to_ends) {
        set_flags(flags() & ~0x24u);
        if (type == 1) {
            const u32 b = choice();
            set_flags(flags() & ~2u);
            enum { kGoOn, kCase13, kCase42 } which = kGoOn;
            // Past position 52 the route code tells the side; up to there the side bits do. A car
            // already on its chosen side gets lane 1 or 4 and goes on to the ordinary choice,
            // while one on the other side is sent across by on_fork.
            if (s > 52) {
                const u32 code = m.u32(car + kRoute);
                if (code == 100) {
                    if (b != 0)
                        which = kCase42;
                    else
                        set_plan(1);
                } else if (code == 101) {
                    which = kCase13;
                }
            } else {
                const u32 side = m.u8(car + kSideBits) & 3u;
                if (side == 1)
                    which = kCase13;
                else if (side == 0) {
                    if (b != 0)
                        which = kCase42;
                    else
                        set_plan(1);
                }
            }
            // Crossing takes two stages: up to position 37 the car aims for the lane next to the
            // middle, and beyond that for the far side. A car on side 101 with choice 0 plans lane
            // 3 at position 20, lane 1 with flag 0x20 at position 45, and lane 1 without it at
            // position 60.
            auto on_fork = [&](i32 far, i32 near) {
                set_flags(flags() | 4u);
                if (s > 37) {
                    set_plan(far);
                    m.putf(car + kLineRate, image_f32(0x5B445C));
                    if (s <= 53) set_flags(flags() | 0x20u);
                } else {
                    set_plan(near);
                }
                to_ends = true;
            };
            if (which == kCase13) {
                if (b == 1)
                    set_plan(4);
                else
                    on_fork(1, 3);
            } else if (which == kCase42) {
                on_fork(4, 2);
            }
        }
    }

    if (!to_ends) {
        // A direct aim at a point.
        set_flags(flags() & ~0x10u);
        // The aim is used only if the point lies on the positive side of the direction at +3148
        // and its lane offset exists and is small enough. If any test fails, the ordinary choice
        // goes on as if there were no point.
        const u32 point = m.u32(car + kAimPoint);
        if (point != 0) {
            ScratchBlock d(*this, 16);
            sub_40efa0(d.at, point, car + kPos);
            if (dot_40efd0(d.at, car + kAimDir).value > 0.0) {
                const float o = lane_offset_479ba0(car + kCourse, point, m.u8(car + kSelector), m.u8(car + kLane));
                if (o != none && std::fabs(o) < image_f32(0x628100)) {
                    m.putf(car + kOffsetB, o);
                    m.putf(car + kOffsetA, 0.0f);
                    set_flags(flags() | 0x10u);
                    to_final = true;
                }
            }
        }
    }

    const u32 race = m.u32(kCourseRecord);
    std::array<float, 6> cost{};
    if (!to_ends && !to_final) {
        // The racing line, else the curvature ahead.
        if ((flags() & 0x22u) == 0) {
            // Flag 2 has to be clear here, so a branch plan made on the approach is not
            // overwritten by the line or the bend.
            bool hinted = false;
            if (race != 0 && (m.u8(race + 48) & 1u) != 0) {
                // The look-ahead distance grows with speed, so a faster car takes its hint from
                // further along the course.
                const X87 ahead = X87(speed_of(m, car)) * X87(image_f32(0x628244)) + X87(image_f32(0x628138));
                const i32 j = s16(s + t32(ahead.value, driving::kIntegerIndefinite));
                const u32 v = call(kStageOf, {stage});
                const u32 g = call(kSplit, {v, static_cast<u32>(j)}) != 0 ||
                                      call(kSplit, {v, static_cast<u32>(s)}) != 0
                                  ? 1
                                  : 0;
                // The second line table is used only where the course is split, here or at the
                // look-ahead place, and the car's racing line is above lane 2. Hints come from
                // course type 0 alone.
                m.put8(car + kLineTable, g != 0 && sb(m, car + kRacingLine) > 2 ? 1 : 0);
                h = type == 0 ? preload_lane_476280(0, m.u8(car + kLineTable), static_cast<u32>(j), 0) : 255;
                if (h < 0x80) {
                    set_plan(static_cast<i32>(h));
                    hinted = true;
                }
            }
            if (!hinted) {
                // The sign of the radius picks the side and its size how firmly. In the tightest
                // band the plan is lane 0 or 5. In the middle band with a negative radius, plan 4
                // becomes 1 and plan 1 becomes 0. Beyond both bands only the outermost plans are
                // pulled in, 5 to 3 and 0 to 2.
                const float r = m.f32(car + kRadius), a = std::fabs(r);
                if (a < image_f32(kNone))
                    set_plan(r < 0.0f ? 0 : 5);
                else if (a < image_f32(0x628178))
                    set_plan(r < 0.0f ? (plan() > 2 ? 1 : 0) : (plan() > 2 ? 5 : 4));
                else if (plan() == 5)
                    set_plan(3);
                else if (plan() == 0)
                    set_plan(2);
            }
        }

        // The order condition.
        m.put32(car + kFlagsC, m.u32(car + kFlagsC) | 0x8000000u);
        // An order that is not 0 and is below the record's value at 152 takes bit 27 away again.
        // That bit feeds both the cost threshold and the partner tactics below.
        if (race != 0 && (m.u8(race + 48) & 0x18u) != 0) {
            const u32 order = call(kOrderValue, {});
            const u32 record = m.u32(rec::kRacers) + 160u * static_cast<u32>(static_cast<i32>(sb(m, car + 3128)));
            if (order != 0 && order < m.u32(record + 152))
                m.put32(car + kFlagsC, m.u32(car + kFlagsC) & ~0x8000000u);
        }

        // Lanes that merge into a lane nearer the middle.
        u32 merges = 0;
        if (type == 0) {
            const u32 at = static_cast<u32>(s);
            // Bit 5 - lane marks a lane whose table meets an inner one at this position, so lane 1
            // joining lane 2 sets bit 4, which is 0x10. Lanes 2 and 3 are never marked, which
            // leaves a way out on both sides.
            auto same = [&](u32 a, u32 b) { return same_point(lane_table(0, 0, a), lane_table(0, 0, b), at) != 0; };
            if (same(1, 2)) merges |= 0x10u;
            if (same(4, 3)) merges |= 0x02u;
            if (same(0, 2)) merges |= 0x20u;
            if ((merges & 1u) == 0 && same(5, 3)) merges |= 0x01u;
            if ((merges & 0x20u) == 0 && same(0, 1)) merges |= 0x20u;
            if ((merges & 1u) == 0 && same(5, 4)) merges |= 0x01u;
            m.put8(car + kMerges, static_cast<u8>(merges));
        }

        // The lane costs of the cars around.
        const u32 fc = m.u32(car + kFlagsC);
        const float threshold = (fc & 0x200000u) != 0     ? image_f32(0x5B43C0)
                                : (fc & 0x8020000u) == 0 ? image_f32(0x5B4444)
                                                         : image_f32(0x6280B0);
        // raise can only lift a cost, so these start values are floors and each lane ends with the
        // cost of its worst car.
        for (u32 k = 0; k < 6; ++k) cost[k] = ((merges >> (5 - k)) & 1u) != 0 ? none : image_f32(0x5B4370);
        const float far = image_f32(0x6282CC), near = image_f32(0x5B4438);
        const float me = speed_of(m, car);
        const u32 id = m.u32(car + kIndex);
        // The walk starts up to two cars behind and follows the ahead links through this car, at
        // which point behind turns false. The limit of 23 steps bounds it even if the links form a
        // ring.
        bool behind = true, first = true;
        u32 x = m.u32(car + kBehind);
        if (x != 0) {
            const u32 two = m.u32(x + kBehind);
            if (two != 0) x = two;
        } else {
            x = m.u32(car + kAhead);
            behind = false;
        }
        int counted = 0;
        for (int n = 0; n < 23 && x != 0; ++n, x = m.u32(x + kAhead)) {
            if (x == car) {
                behind = false;
                first = true;
                continue;
            }
            const u32 xid = m.u32(x + kIndex);
            if (id >= 24 * 32 || xid >= 24 * 32) continue;
            float dd = m.f32(rec::pair_entry(id, xid));
            // A far car ahead ends the walk, but a far car behind is only skipped, because the
            // links lead from it back towards this car.
            if (!behind && dd > far) break;
            if (behind && dd > image_f32(kBranchShift)) continue;
            const X87 dv = X87(me) - X87(speed_of(m, x));
            if ((behind || first) && player_driven(m, x) && (fc & kChanging) != 0 &&
                std::fabs(dv.value) < static_cast<double>(image_f32(0x628064)))
                break;
            first = false;
            // v is positive when the gap is closing, from either side: at 50 with a car ahead at
            // 40 it is 10, and with a car behind at 60 it is also 10.
            X87 v = behind ? X87(-dv.value) : dv;
            X87 dist(dd);
            // A closing car weighs more the nearer it is. Taking far as 100, closing at 10 costs
            // 10 * 80 = 800 at distance 20 and 400 at distance 60. For an opening gap v is
            // negative and the plain distance is used, so the cost falls as the car gets further
            // away.
            if (v.value >= 0.0) dist = X87(far) - X87(dd);
            if (dist.value < static_cast<double>(near)) {
                dist = X87(far);
                v = X87(v.value >= 0.0 ? image_f32(kE1) : image_f32(kM1));
            }
            X87 w = v * dist;
            if (m.u32(x + kType) <= 2 && w.value > 0.0) w = w * X87(image_f32(0x628244));
            const float wf = static_cast<float>(w.value);
            const u32 xtype = m.u32(x + kCourse), xset = m.u8(x + kSelector);
            const u32 xat = static_cast<u32>(static_cast<i32>(m.i16(x + kIndexPos)));
            auto raise = [&](i32 lane) {
                if (!valid_lane(lane)) return;
                if (wf > cost[lane]) cost[lane] = wf;
                // Where lane tables share a point, one car fills all of those lanes, so each takes
                // the cost.
                const u32 a = lane_table(xtype, xset, static_cast<u32>(lane));
                for (i32 k = 0; k < 6; ++k)
                    if (k != lane && same_point(a, lane_table(xtype, xset, static_cast<u32>(k)), xat) != 0 &&
                        wf > cost[k])
                        cost[k] = wf;
            };
            const i32 xl = sb(m, x + kRacingLine), xp = sb(m, x + kLane);
            raise(xl);
            if (xp >= 0 && (xp - xl == 1 || xl - xp == 1)) raise(xp);
            ++counted;
        }
        for (u32 k = 0; k < 6; ++k) m.putf(car + kCosts + 4 * k, cost[k]);

        // The choice among the lanes.
        const i32 P = plan(), C = sb(m, car + kRacingLine);
        i32 t = P;
        if (counted != 0 && valid_lane(P) && valid_lane(C)) {
            bool walk = true;
            // The search widens in stages, each entered only while the best lane still costs more
            // than the threshold: first from the plan to the current lane, then beyond the plan,
            // then past the current lane. With plan 4, current lane 1 and costs of 9, 5, 7 and 6
            // for lanes 4, 3, 2 and 1, the first stage picks lane 3.
            if (cost[P] > threshold) {
                const i32 step = C < P ? -1 : 1;
                float b = cost[P];
                for (i32 k = P + step; valid_lane(k); k += step) {
                    if (cost[k] < b) {
                        b = cost[k];
                        t = k;
                    }
                    if (k == C) break;
                }
                float q = cost[P];
                if (cost[t] > threshold) {
                    i32 p = P;
                    for (i32 k = P - step; valid_lane(k); k -= step)
                        if (cost[k] < q) {
                            q = cost[k];
                            p = k;
                        }
                    if (b > q && p != t) t = p;
                }
                if (cost[t] > threshold) {
                    i32 r = C;
                    for (i32 k = C + step; valid_lane(k); k += step)
                        if (cost[k] < cost[r]) r = k;
                    if (q > cost[r] && r != t) t = r;
                }
                // Each pick above is strictly cheaper than the plan's lane or is
                // the plan itself, so none needs to fall back to the plan.
                if (cost[t] >= cost[C]) {
                    bool found = false;
                    // If the pick is no cheaper than the current lane, look one to three lanes to
                    // each side of it instead. On equal cost the nearer lane wins: from lane 1 at
                    // distance 2 the pair is 0 and 3, and lane 0 is taken. If nothing is cheaper
                    // the car stays where it is.
                    for (i32 k = 1; k <= 3 && cost[C] > threshold; ++k) {
                        const i32 lo = C - k < 0 ? 0 : C - k, hi = C + k > 5 ? 5 : C + k;
                        i32 pick;
                        if (cost[lo] < cost[hi])
                            pick = lo;
                        else if (cost[hi] < cost[lo])
                            pick = hi;
                        else
                            pick = (C - lo) < (hi - C) ? lo : hi;
                        if (cost[pick] < cost[C]) {
                            t = pick;
                            found = true;
                            break;
                        }
                    }
                    if (!found) {
                        t = C;
                        walk = false;
                    }
                }
            }
            if (walk) {
                // A cheap lane is no use if the way to it is taken. The walk stops short of the
                // first lane costing more than near, so from lane 1 to target 4 with lane 3 taken,
                // the plan becomes 2.
                i32 k = C;
                while (k != t) {
                    const i32 next = k + (t > k ? 1 : -1);
                    if (cost[next] > near) break;
                    k = next;
                }
                t = clamp_lane(k);
            }
        }

        // The plan, else the tactics.
        if (t != P) {
            // A plan moved by the costs skips the tactics, which run only when the wanted lane is
            // also the chosen one.
            set_plan(t);
        } else {
            const u32 player = m.u32(kPlayer);
            bool done = false;
            if ((fc & 0x200000u) != 0 && player != 0) {
                const i32 d = diff_46f990(car + kCourse, player + kCourse);
                // As a signed byte the missing hint 255 becomes -1, while real lanes keep their
                // value.
                const i8 hint = static_cast<i8>(h);
                u32 r = 0;
                // The place difference picks the tactic's arguments: below -2, from -2 to 4, and
                // from 5 to 9. Above 9 no tactic is asked for. Only a result of 1 counts as done;
                // otherwise the next tactics are tried.
                if (d < -2) {
                    r = tactic_4743b0(car, player, hint, 4, true, false, false);
                } else if (d <= 9) {
                    const double a = ahead_46e250(player, car).value;
                    if (d <= 4 && a > static_cast<double>(image_f32(kW)))
                        r = tactic_4743b0(car, player, hint, 4, true, false, true);
                    else if (d <= 4) {
                        const bool f = a <= 0.0 && a <= static_cast<double>(image_f32(kRoomRight));
                        r = tactic_4743b0(car, player, hint, 4, f, !f, false);
                    } else {
                        r = tactic_4743b0(car, player, hint, 2, true, false, false);
                    }
                }
                done = r == 1;
            }
            if (!done && (fc & 0x8020000u) == 0x8020000u) {
                const u32 slot = m.u32(car + kPartnerSlot);
                const u32 partner = slot < rec::kSlotCount ? m.u32(rec::work_of_slot(slot)) : 0;
                // racer_47a7c0 sets 0x40000 together with the partner slot. A partner that is
                // player driven is not followed, and the marked lanes are tried instead.
                if ((fc & 0x40000u) != 0 && partner != 0 && !player_driven(m, partner)) {
                    set_plan(sb(m, partner + kRacingLine));
                    done = true;
                } else if ((fc & 0x800000u) != 0 && valid_lane(C)) {
                    const i32 aim = h < 0x80 ? static_cast<i32>(h) : plan();
                    // Despite its name this accepts a lane that carries a mark, and racer_47a7c0
                    // marks lanes where a quicker car runs ahead. The search therefore looks for a
                    // car to follow.
                    auto free_lane = [&](i32 k) { return valid_lane(k) && m.f32(car + kMarks + 4 * k) != none; };
                    i32 found = -1;
                    if (C == aim) {
                        // The search goes outward from the current lane and tries the higher one
                        // first at each distance: with lanes 1 and 3 marked and the car in lane 2,
                        // lane 3 is chosen.
                        for (i32 k = 0; k <= 5 && found < 0; ++k) {
                            if (free_lane(C + k))
                                found = C + k;
                            else if (k != 0 && free_lane(C - k))
                                found = C - k;
                        }
                    } else {
                        const i32 dir = aim > C ? 1 : -1;
                        for (i32 k = C; valid_lane(k) && found < 0; k += dir)
                            if (free_lane(k)) found = k;
                        for (i32 k = C - dir; valid_lane(k) && found < 0; k -= dir)
                            if (free_lane(k)) found = k;
                    }
                    if (found >= 0) {
                        set_plan(found);
                        const i32 gap = C > found ? C - found : found - C;
                        // The rate grows with the number of lanes to cross; a gap of 0 leaves the
                        // base rate.
                        m.putf(car + kLineRate, static_cast<float>((X87(image_f32(0x628128)) *
                                                                        X87(static_cast<double>(gap)) +
                                                                    X87(image_f32(kE1)))
                                                                       .value));
                        done = true;
                    }
                }
            }
            if (!done && (fc & 0x200u) != 0 && player != 0) {
                const i32 d = diff_46f990(car + kCourse, player + kCourse);
                if (d >= -1 && d <= 7 && speed_of(m, car) > image_f32(0x5B43EC)) {
                    const double a = ahead_46e250(player, car).value;
                    // With d between -1 and 7, e runs from 9 down to 1, so the passing rate is
                    // strongest at the lowest d. The blocking case uses d + 8 instead and grows
                    // the other way.
                    const i32 e = 8 - d, pl = sb(m, player + kRacingLine);
                    const X87 closing = X87(speed_of(m, player)) - X87(speed_of(m, car));
                    auto rate = [&](i32 factor, i32 gap, u32 gain, u32 scale) {
                        const X87 g = X87(image_f32(0x628108)) * X87(static_cast<double>(factor)) *
                                          X87(static_cast<double>(gap < 0 ? -gap : gap)) * X87(m.f32(car + gain)) *
                                          X87(image_f32(scale)) +
                                      X87(image_f32(kE1));
                        m.putf(car + kLineRate, static_cast<float>(g.value));
                    };
                    auto bias = [&]() {
                        if (C == plan())
                            m.putf(car + kBias, static_cast<float>(
                                                    (X87(m.f32(player + kLeft)) - X87(m.f32(car + kLeft))).value));
                    };
                    if (a > static_cast<double>(image_f32(kW)) &&
                        static_cast<double>(image_f32(0x5B43E8)) < closing.value &&
                        closing.value < static_cast<double>(image_f32(0x628064))) {
                        // The plan has to be set first, because the rate's gap and the bias both
                        // read it. The bias applies only when the car is already in the planned
                        // lane.
                        set_plan(pl);
                        rate(e, C - plan(), kPassGain, kLanesPerUnit);
                        bias();
                        m.put32(car + kFlagsC, m.u32(car + kFlagsC) | 0x800u);
                        done = true;
                    } else if (a > static_cast<double>(image_f32(kRoomRight))) {
                        if ((fc & 0x400u) != 0) {
                            set_plan(pl);
                            rate(d + 8, C - plan(), kBlockGain, 0x6280F0);
                            m.put32(car + kFlagsC, m.u32(car + kFlagsC) | 0x4000u);
                            bias();
                        } else {
                            i32 next = pl + 1;
                            // From the player's own lane, the side is chosen by which of the two
                            // cars has the larger lateral value. The clamp then keeps a step past
                            // lane 0 or 5 on the course.
                            if (C == pl) next = m.f32(car + kLeft) > m.f32(player + kLeft) ? pl + 1 : pl - 1;
                            set_plan(clamp_lane(next));
                            rate(e, C - pl, kPassGain, kLanesPerUnit);
                            m.put32(car + kFlagsC, m.u32(car + kFlagsC) | 0x800u);
                        }
                        done = true;
                    }
                }
            }
            if (!done && h < 0x80 && race != 0 && (m.u8(race + 48) & 3u) == 3u) {
                ScratchBlock pts(*this, 64);
                const u32 p1 = pts.at, p2 = pts.at + 20, out = pts.at + 40;
                const u32 table = m.u8(car + kLineTable);
                if (preload_lane_476280(type, table, static_cast<u32>(s + 1), p1) != 255) {
                    const bool second = preload_lane_476280(type, table, static_cast<u32>(s + 2), p2) != 255;
                    {
                        // The points are moved through the branch matrix in a block of their own,
                        // so the matrix is popped before the lane offset is worked out.
                        PushedMatrix pushed(*this, call(kBranchMatrix, {type}));
                        point_40a7d0(p1, p1);
                        if (second) point_40a7d0(p2, p2);
                    }
                    if (second) {
                        // Blending the next two places by the car's fraction lets the aim slide
                        // along the line instead of jumping at each place; without a second point
                        // the first is used alone.
                        const float f = m.f32(car + rec::car::kFraction);
                        blend_40f180(out, p1, p2, f, static_cast<float>((X87(image_f32(kE1)) - X87(f)).value));
                    } else {
                        for (u32 i = 0; i < 12; i += 4) m.put32(out + i, m.u32(p1 + i));
                    }
                    const float o = lane_offset_479ba0(car + kCourse, out, m.u8(car + kSelector), m.u8(car + kLane));
                    if (o != none) m.putf(car + kBias, o);
                }
            }
        }

        // The sides of the fork.
        if (type == 1 && m.u32(car + kRoute) > 99) {
            // On the fork the plan is folded onto the car's own side: plan 1 on side 1 becomes 4,
            // and plan 4 on side 0 becomes 1. A negative plan is left alone.
            const u32 side = m.u8(car + kSideBits) & 3u;
            if (side == 1 && plan() >= 0 && plan() <= 2) set_plan(plan() + 3);
            if (side == 0 && plan() > 2) set_plan(plan() - 3);
        }
        // racer_47a7c0 sets flag 8 and the side offset when a car is close behind. A plan that
        // leads to that car's side is dropped, together with its bias, unless the car is changing.
        if ((flags() & 8u) != 0 && (m.u32(car + kFlagsC) & kChanging) == 0) {
            const float keep = m.f32(car + kSideOffset);
            if ((keep < 0.0f && C < plan()) || (keep >= 0.0f && plan() < C)) {
                set_plan(C);
                m.putf(car + kBias, 0.0f);
            }
        }
        to_ends = true;
    }

    if (to_ends) {
        // The lane ends of the course.
        auto end = [&](i32 lane, u32 bits) {
            set_plan(lane);
            set_flags((flags() & ~0x300000u) | bits);
            m.putf(car + kOffsetB, 0.0f);
            m.putf(car + kOffsetA, 0.0f);
        };
        // Near the ends of the course the plan is kept off certain lanes. On type 0 below position
        // 5, plans 0 and 1 become 2 and plans 4 and 5 become 3. On type 1 past 230 only the
        // outermost lanes move in, and below 5 the middle plans 2 and 3 move out to 1 and 4. A
        // plan that already fits leaves the end flags as they are; they are cleared elsewhere on
        // the course.
        if (type == 0 && s < 5) {
            if (plan() <= 1)
                end(2, 0x100000u);
            else if (plan() > 3)
                end(3, 0x200000u);
        } else if (type == 1 && s > 230) {
            if (plan() < 1)
                end(1, 0x100000u);
            else if (plan() > 4)
                end(4, 0x200000u);
        } else if (type == 1 && s < 5) {
            if (plan() == 3 || plan() == 2) {
                set_plan(plan() == 3 ? 4 : 1);
                m.putf(car + kOffsetA, 0.0f);
                set_flags(flags() | 0x80000u);
            }
        } else {
            set_flags(flags() & ~0x380000u);
        }
        if (type == 0) {
            // A merged plan is moved inward until it reaches a lane that is not merged. Lanes 2
            // and 3 end the loops, so they always finish.
            const u32 merges = m.u8(car + kMerges);
            auto merged = [&](i32 lane) { return valid_lane(lane) && ((merges >> (5 - lane)) & 1u) != 0; };
            while ((plan() == 0 || plan() == 1) && merged(plan())) set_plan(plan() + 1);
            while ((plan() == 4 || plan() == 5) && merged(plan())) set_plan(plan() - 1);
        }

        // One lane towards the plan.
        const i32 lane = sb(m, car + kLane), want = plan();
        if (want >= 0 && want != lane) {
            // A plan several lanes away takes several passes: from lane 1 to plan 4 the lane goes
            // 2, 3, 4. The side offset is measured against the new lane, so both are written
            // together, and without a valid offset neither changes.
            const i32 next = lane + (want > lane ? 1 : -1);
            const float o = lane_offset_479ba0(car + kCourse, car + kPos, m.u8(car + kSelector),
                                               static_cast<u32>(next) & 0xFFu);
            if (o != none) {
                m.putf(car + kSide, o);
                m.put8(car + kLane, static_cast<u8>(next));
            }
        }
    }
    // This runs on every path, so flag 0x10 stays set for as long as a branch plan is pending.
    if ((flags() & 2u) != 0) set_flags(flags() | 0x10u);
}

}  // namespace velora::platform::traffic_module

namespace velora::platform::traffic_module {

namespace {
namespace VLR_UNITY_ID {

// The bend table holds pairs of floats, the upper bound or start of a radius band and the speed
// that goes with it.
constexpr u32 kRacerRate = 0x5B40B0, kBendTable = 0x5B3F80;

}  // namespace VLR_UNITY_ID
}  // namespace

// Works out the racer's target speed and how hard to approach it, then hands both to the speed
// script. The steps mostly lower the target in turn, so their order matters: cruise pace, bend
// limit, cars ahead, player, then the floor and cap. w is the place of a record of signed 16-bit
// words. Side results such as the lane marks and partner slot are left for racer_lanes_47ad30.
void T::racer_47a7c0(u32 c, u32 w) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock frame(*this, 32);
    const u32 p = m.u32(kPlayer);
    const float I = image_f32(kE1), E = image_f32(kSpeedUnit);
    const float s = speed_of(m, c);
    float target = s;
    m.put8(c + kSoft, 0);
    m.put8(c + kHard, 0);
    m.put32(c + kHeld, 0);
    m.put32(c + kRateTable, kRacerRate);
    m.putf(c + kTarget, target);
    m.putf(c + kRate, I);
    float rate = I;
    const u32 race = m.u32(kCourseRecord);
    const float a = race != 0 && (m.u8(race + 48) & 3u) == 3u ? std::fabs(m.f32(c + 2996)) : std::fabs(m.f32(c + kLateral));
    const u32 k = m.u32(c + kType);
    const auto word = [&](u32 off) { return static_cast<float>(m.i16(w + off)); };
    const float v28 = E * word(28 + 2 * k);
    const u32 f = call(kCountdown, {});
    const X87 fx(static_cast<double>(f));
    auto cosine = [&](u32 phase, u32 period) {
        const X87 arg = X87(image_f32(0x5A29DC)) * (fx + X87(m.f32(c + phase))) / X87(m.f32(c + period));
        return X87(driving::x87_cos(arg));
    };
    // A slot number of 32 or more has no place in the table and gets the far distance, so such a
    // car counts as out of reach.
    auto pair = [&](u32 x, u32 y) {
        const u32 i = m.u32(x + kIndex), j = m.u32(y + kIndex);
        return i < 32 && j < 32 ? m.f32(rec::pair_entry(i, j)) : image_f32(0x6282CC);
    };

    if (m.u8(c + kRecovering) != 0 && m.i16(c + kHold) <= 0 && m.u8(kEntries) < 2) {
        m.put8(c + kHard, 0);
        m.put8(c + kSoft, 1);
        // The 0 is not final: the common end lifts it to the floor E * word(12) when that is
        // higher.
        target = 0.0f;
    } else if (p != 0 && ((m.u8(p + 752) & 2u) != 0 || sb(m, p + kLane) < 0)) {
        target = v28;
        rate = (m.u8(p + 752) & 2u) != 0 ? image_f32(0x628064) : image_f32(0x5B0068);
        // A car already above this pace keeps its speed and does not brake down to it.
        if (s > target) target = s;
    } else {
        // a. The tuned cruise speed and the race situation.
        target = v28 * m.f32(c + 2936) * m.f32(c + 3008);
        const u32 tuning = m.u32(rec::kRivalTuning);
        // The two tuning factors exclude each other, and the lead flag wins over the slow player.
        if (m.u32(rec::kLeadFlag) != 0)
            target = target * m.f32(tuning + 20);
        else if (p != 0 && image_f32(0x5B4408) > speed_of(m, p) && f > 1504)
            target = m.f32(tuning + 16) * target;
        // b. The speed class of the racer's record.
        const u32 record = m.u32(rec::kRacers) + 160u * static_cast<u32>(static_cast<i32>(sb(m, c + 3128)));
        // A record value of 0 gives a factor of 1 and leaves the target as it is.
        target = (image_f32(0x5B4328) * static_cast<float>(m.i32(record + 156)) * image_f32(0x6282E8) + 1.0f) * target;
        // c. The first wave.
        target = (X87(target) + X87(m.f32(c + 2940)) * (cosine(2948, 2944) - X87(I))).stored();
        // If the bend value falls in none of the table's bands, the limit stays equal to the
        // target and step e does nothing.
        float limit = target;
        // d. The bend limit.
        for (u32 i = 0; i < 5; ++i) {
            const float r0 = m.f32(kBendTable + 8 * i), r1 = m.f32(kBendTable + 8 * (i + 1));
            if (!(r0 <= a && a < r1)) continue;
            // Interpolates between two rows. With rows of 40 at 100 and 60 at 200, a value of 125
            // gives t = 0.75 and a speed of 0.25 * 60 + 0.75 * 40 = 45, before the car's own
            // factors and wave.
            const float t = (r1 - a) / (r1 - r0);
            limit = E * ((I - t) * m.f32(kBendTable + 8 * (i + 1) + 4) + t * m.f32(kBendTable + 8 * i + 4)) *
                    m.f32(c + 2952) * m.f32(c + 3008);
            limit = (X87(m.f32(c + 2956)) * cosine(2964, 2960) + X87(limit)).stored();
            break;
        }
        // e.
        if (target > limit) {
            target = limit;
            m.put8(c + kSoft, 0);
            m.put8(c + kHard, 1);
        }
        // f. Aside from a close car behind.
        m.putf(c + kSideOffset, 0.0f);
        m.put32(c + kFlagsB, m.u32(c + kFlagsB) & ~8u);
        const u32 b = m.u32(c + kBehind);
        if (b != 0 && !((m.u8(b + kFlagsA) & 1u) != 0 && (m.u32(c + kFlagsC) & 0x10600u) != 0) &&
            static_cast<double>(f) > static_cast<double>(image_f32(0x5B43C4)) && pair(c, b) < image_f32(0x628248)) {
            const float d = (X87(m.f32(c + kLeft)) - X87(m.f32(b + kLeft))).stored();
            const float width = image_f32(0x5B43C0);
            if (std::fabs(d) < width) {
                // The offset is the missing width, signed by the side this car is on. Taking the
                // width as 3, a lateral difference of 1 gives 2 and one of -1 gives -2; an exact 0
                // counts as the negative side.
                const float o = width - std::fabs(d);
                m.putf(c + kSideOffset, d > 0.0f ? o : -o);
                m.put32(c + kFlagsB, m.u32(c + kFlagsB) | 8u);
            }
        }
        // g. The pace behind the cars ahead.
        const u32 q1 = m.u32(c + kAhead);
        if (q1 != 0 && !((m.u8(q1 + kFlagsA) & 1u) != 0 && (m.u32(c + kFlagsC) & kChanging) != 0)) {
            m.putf(c + kTarget, target);
            // Both paces start from the same target and the lowest wins, so a slow second car
            // holds this one back even when the nearest is quick.
            const float x = pace_472b60(c, q1, target);
            const u32 q2 = m.u32(q1 + kAhead);
            const float y = q2 != 0 ? pace_472b60(c, q2, target) : target;
            if (x < target) target = x;
            if (y < target) target = y;
        }
        // h. Blocked by the player.
        bool blocked = false;
        if (p != 0) {
            const float mm = speed_of(m, p) * image_f32(0x5C403C);
            if (I < mm && mm < s) {
                const float d = std::fabs((X87(m.f32(c + kLeft)) - X87(m.f32(p + kLeft))).stored());
                const float z = (m.u32(c + kFlagsC) & 0x400u) != 0 ? 0.0f : image_f32(kW);
                if (image_f32(kBranchShift) > d && d > z) {
                    float q = dist_table(p, c);
                    if (q < image_f32(0x6282CC)) q = static_cast<float>(ahead_46e250(p, c).value);
                    if (image_f32(0x5B4458) < q && q < image_f32(kRoomRight)) {
                        target = mm * target;
                        m.put32(c + kFlagsC, m.u32(c + kFlagsC) | 0x40000u);
                        m.put32(c + 3132, m.u32(p + kIndex));
                        blocked = true;
                    }
                }
            }
        }
        if (!blocked) {
            // i. Following in the same lane.
            float F = I;
            const float h = (X87(static_cast<double>(m.i16(c + 354))) * X87(image_f32(0x628258))).stored();
            if ((m.u32(c + kFlagsC) & 0x20000u) != 0 && std::fabs(h) <= image_f32(0x6282B8)) {
                // Marks and their flag are rebuilt together, so the lane choice does not pick a
                // lane for a car that has gone.
                for (u32 l = 0; l < 6; ++l) m.putf(c + 3080 + 4 * l, image_f32(kNoLane));
                m.put32(c + kFlagsC, m.u32(c + kFlagsC) & ~0x800000u);
                u32 n = m.u32(c + kAhead);
                for (int i = 0; i < 23 && n != 0; ++i, n = m.u32(n + kAhead)) {
                    const float e = pair(c, n);
                    if (e > image_f32(0x628134)) break;
                    if ((m.u8(n + kFlagsA) & 1u) != 0) continue;
                    const float m2 = s * image_f32(0x5C403C);
                    if (I < m2 && m2 < speed_of(m, n)) {
                        // A car in nearly the same lateral place ends the walk whether or not it
                        // is far enough to follow. Quicker cars to the side only leave a mark with
                        // their distance, and a later one in the same lane replaces the earlier
                        // mark.
                        if (std::fabs((X87(m.f32(n + kLeft)) - X87(m.f32(c + kLeft))).stored()) < image_f32(0x628138)) {
                            if (e > image_f32(0x628244)) {
                                m.put32(c + kFlagsC, m.u32(c + kFlagsC) | 0x40000u);
                                m.put32(c + 3132, m.u32(n + kIndex));
                                F = m2;
                            }
                            break;
                        }
                        if (e > image_f32(0x6282B8)) {
                            const i32 lane = sb(m, n + kRacingLine);
                            if (valid_lane(lane)) m.putf(c + 3080 + 4 * static_cast<u32>(lane), e);
                            m.put32(c + kFlagsC, m.u32(c + kFlagsC) | 0x800000u);
                        }
                    }
                }
            }
            // j.
            target = F * target;
        }
    }

    // The common end: the least speed, else the top-speed cap.
    if (target < E * word(12)) {
        // The floor comes first and skips the cap, so it holds even where the cap would be lower.
        target = E * word(12);
    } else {
        const u32 v = m.u32(c + 692);
        const float cap = ((m.f32(v + 4940) - image_f32(0x5B4454)) * image_f32(0x5B4450) + image_f32(0x5B444C)) *
                          image_f32(0x5B4448) / (m.f32(v + 9272) * image_f32(0x5A460C));
        if (cap < target) target = cap;
    }
    // This factor comes after the floor and the cap, so the result is not checked against them
    // again.
    if ((m.u8(c + kTacticByte) & 1u) != 0) target = target * image_f32(0x628064);
    if (p != 0) {
        const i32 g = diff_46f990(c + kCourse, p + kCourse);
        if (g >= 0 && g < static_cast<i32>(m.i16(w + 4)) && s > target) {
            // This applies only when the car has to slow near the player. In another lane, or more
            // than 3 places off, the rate shrinks with the distance g, down to 0 at g = 0, and
            // never exceeds the base. In the same lane within 3 places, soft slowing replaces
            // hard.
            if (lanes_apart(c, p) > 0 || g > 3) {
                rate = rate * static_cast<float>(g) * image_f32(0x628194);
                if (rate > I) rate = I;
            } else {
                m.put8(c + kSoft, 1);
                m.put8(c + kHard, 0);
                rate = rate * image_f32(0x628128);
            }
        }
    }
    // The final target replaces the provisional one stored before the pace checks, and it must be
    // in the car before the script runs.
    m.putf(c + kTarget, target);
    m.putf(c + kRate, rate);
    script_472090(rate, kRacerRate, c + kHard, c);
}

}  // namespace velora::platform::traffic_module

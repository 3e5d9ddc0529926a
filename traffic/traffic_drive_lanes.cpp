// Lane choice and lane change of traffic and rival cars: the lane measures
// (coordinate, range, occupancy, distance ahead), the safety test of a
// target lane, the decision, the start and the frames of a change, the
// sidestep rule and the offset from the lane centre.
#include <stdexcept>

#include "bridge/pc_matrix_stack.h"
#include "runtime/service_hole.h"
#include "traffic/drive_words.h"
#include "traffic/frame_blocks.h"

namespace velora::platform::traffic_module {

namespace {
using drive::i8;
using drive::i16;
using drive::i32;
using driving::X87;
namespace VLR_UNITY_ID {
using namespace drive;
}  // namespace VLR_UNITY_ID
}  // namespace

namespace {
namespace VLR_UNITY_ID {

// Moves traffic and rival cars between lanes. decide_47dc10 picks a target lane, tests it with
// safe_471010 and the gap to the car ahead, and lets lane_right_470ab0 or lane_left_470a30 start a
// change by setting a direction flag and a countdown in the car's record. lane_change_4736d0 then
// advances that countdown by one step per call, blends the side offset, cancels the change if
// conditions turn, and stores the new lane at the end. The lane choice also reads the occupancy
// table, so lane_counts_46cc10 has to fill it beforehand. State that outlasts a call lives in race
// memory.
void put_probe(PcRaceMemory& m, u32 at, const driving::CourseProbe& v) {
    m.putf(at, v.x);
    m.putf(at + 4, v.y);
    m.putf(at + 8, v.z);
}

// On a narrow stretch of a branch the upper lanes sit one shift further in.
bool narrow_upper(T& t, u32 car, i32 lane) {
    PcRaceMemory& m = *t.memory;
    return m.u32(car + kBranchWord) != 0 && lane > 2 &&
           t.image_f32(kNarrow) > m.f32(car + kLeft) - m.f32(car + kRight);
}

// The lane number and the side offset stay as they are, so a car stopped halfway keeps the offset
// it has reached.
void cancel(PcRaceMemory& m, u32 car) {
    m.put32(car + kRest, 0);
    m.put16(car + kFrame, 0);
    m.put32(car + kFlagsD, m.u32(car + kFlagsD) & ~kChanging);
}

// In these modes decide_47dc10 starts nothing and lane_change_4736d0 drops a running change; both
// ask for variant 2 alone.
bool frozen_mode(T& t) {
    const u32 mode = t.call(kCalcMode, {});
    return mode == 2 || mode == 6 || mode == 11;
}

void start(T& t, u32 car, u32 direction) {
    PcRaceMemory& m = *t.memory;
    // The old direction bits are cleared before the new one is set, so a car does not carry both.
    // Total and rest start equal, which makes the progress fraction in lane_change_4736d0 begin at
    // 0.
    m.put32(car + kFlagsD, (m.u32(car + kFlagsD) & ~kChanging) | direction);
    m.put32(car + kRest, 180);
    m.put32(car + kTotal, 180);
    m.put16(car + kFrame, 0);
    // One word for the whole field of cars: a change by any car restarts the wait that
    // decide_47dc10 checks for types 3 and 4.
    m.put32(kSinceChange, 0);
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Adds the shift to the car's coordinate so that it can be compared with lane number times kW.
// safe_471010 does the same from the other side, by subtracting the shift from the target's
// coordinate.
float T::lane_pos(u32 car) {
    using namespace VLR_UNITY_ID;
    const float c = memory->f32(car + kLeft);
    if (narrow_upper(*this, car, sb(*memory, car + kLane))) return c + image_f32(kBranchShift);
    return c;
}

// On a branch the probe's branch number picks the half and the lane argument is ignored. On the
// main course an unsplit stretch gives 0 to 5, while on a split one lane 4, for example, gives 3
// to 5.
void T::lane_range(u32 pos, i8 lane, i8& lo, i8& hi) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    bool low = true;
    if (m.u32(pos + rec::probe::kCourseType) != 0) {
        low = m.u32(pos + rec::probe::kBranch) == 100;
    } else {
        const u32 v = call(kStageOf, {m.u32(pos + rec::probe::kStageKey)});
        if (call(kSplit, {v, m.u16(pos + rec::probe::kPosition)}) == 0) {
            lo = 0;
            hi = 5;
            return;
        }
        low = lane < 3;
    }
    lo = low ? 0 : 3;
    hi = low ? 2 : 5;
}

void T::lane_range_46d0c0(u32 car, u32 lo_at, u32 hi_at) {
    using namespace VLR_UNITY_ID;
    i8 lo = 0, hi = 0;
    lane_range(car + kCourse, sb(*memory, car + kLane), lo, hi);
    memory->put8(lo_at, static_cast<u8>(lo));
    memory->put8(hi_at, static_cast<u8>(hi));
}

void T::lane_counts_46cc10() {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    for (u32 i = 0; i < 12; i += 4) m.put32(kOccupancy + i, 0);
    for (u32 i = 0; i < rec::kCarCount; ++i) {
        // Entries are 60 bytes apart and begin with the address of the car's work.
        const u32 work = m.u32(kPlayer + 60 * i);
        const bool running = (m.u8(kEventState + i) & 3u) == 2;
        if (!running && (m.u32(work + kFlagsD) & 0x4000u) == 0) continue;
        if (m.u32(work + kBranchWord) != 0) continue;
        i32 lane = sb(m, work + kLane);
        if (lane > 5) lane -= 6;
        const u32 at = kOccupancy + static_cast<u32>(2 * lane);
        // The car's length class is added rather than 1, so a long vehicle makes its lane count as
        // busier. Lanes above 5 were folded back first, lane 7 onto lane 1.
        m.put16(at, static_cast<std::uint16_t>(m.u16(at) + m.u16(kLengthClass + 2 * m.u32(work + kType))));
    }
}

// The car's own lane counts on both sides. For lane 2 and counts 1, 0, 1, 2, 2, 0 the upper
// average is 5/4 and the lower 2/3, so the result is -1, towards the lower lanes. A tie gives 1.
// The lane must be 0 to 5, which keeps both divisors above zero.
i32 T::busier_4734c0(i8 lane) {
    using namespace VLR_UNITY_ID;
    i32 above = 0, below = 0;
    for (i32 k = lane; k <= 5; ++k) above += memory->u16(kOccupancy + static_cast<u32>(2 * k));
    for (i32 k = 0; k <= lane; ++k) below += memory->u16(kOccupancy + static_cast<u32>(2 * k));
    const float a = static_cast<float>(above) / static_cast<float>(6 - lane);
    const float b = static_cast<float>(below) / static_cast<float>(lane + 1);
    return a > b ? -1 : 1;
}

X87 T::ahead_46e250(u32 a, u32 b) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock block(*this, 64);
    const X87 dx = X87(m.f32(b + kPos)) - X87(m.f32(a + kPos));
    const X87 dy = X87(m.f32(b + kPos + 4)) - X87(m.f32(a + kPos + 4));
    const X87 dz = X87(m.f32(b + kPos + 8)) - X87(m.f32(a + kPos + 8));
    const X87 d = driving::x87_sqrt((dz * dz + dx * dx) + dy * dy);
    const i32 cls = m.u16(kLengthClass + 2 * m.u32(b + kType));
    // The straight distance is shortened by kNarrow for each class above 1, so class 3 takes off
    // two of them. Short results are returned at once, without looking at the car's direction.
    const X87 r = d - X87(image_f32(kNarrow)) * X87(cls - 1);
    if (r < X87(image_f32(0x62813C))) return r;

    const X87 k(image_f32(kAngle));
    const auto angle = [&](u32 at) { return (X87(m.i16(at)) * k).stored(); };
    driving::PcMatrixStack& stack = context->matrices;
    driving::pc_matrix_push_unit(stack);
    driving::CourseProbe turned;
    try {
        // The order y, x, z matters, since rotations about different axes do not commute.
        driving::pc_matrix_rotate_y(stack, angle(b + 46));
        driving::pc_matrix_rotate_x(stack, angle(b + 44));
        driving::pc_matrix_rotate_z(stack, angle(b + 48));
        turned = driving::pc_matrix_vector(stack, driving::CourseProbe{0.0f, 0.0f, image_f32(kM1)});
    } catch (...) {
        // The matrix stack is shared through the context, so it has to be popped on the failing
        // path as well as on the normal one.
        driving::pc_matrix_pop(stack);
        throw;
    }
    driving::pc_matrix_pop(stack);
    put_probe(m, block.at, turned);
    sub_40efa0(block.at + 16, b + kPos, a + kPos);
    scale_40f050(block.at + 16, block.at + 16, (X87(1.0f) / r).stored());
    return dot_40efd0(block.at, block.at + 16) * r;
}

// The table has 24 floats per row, with b choosing the row and a the column. Index 2 for b and 5
// for a reads entry 53, at byte 212.
float T::dist_table(u32 a, u32 b) {
    using namespace VLR_UNITY_ID;
    return memory->f32(kDistances + 4 * (memory->u32(b + kIndex) * 24 + memory->u32(a + kIndex)));
}

bool T::safe_471010(u32 car, i8 lane, u32 section, u32 speed) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock block(*this, 32);
    const float w = image_f32(kW);
    const i8 own = sb(m, car + kLane);
    float g = w * static_cast<float>(lane);
    if (narrow_upper(*this, car, own)) g = g - image_f32(kBranchShift);
    const float left = m.f32(car + kLeft);

    if (!rival_race(m, car)) {
        // A car in a closed lane must get out, so any open lane on the target's side is enough and
        // the cars around it are not examined.
        if (closed(m, section, own)) {
            i8 lo = 0, hi = 0;
            lane_range(car + kCourse, own, lo, hi);
            if (g > left) {
                for (i32 l = own + 1; l <= hi; ++l)
                    if (!closed(m, section, l)) return true;
            } else {
                for (i32 l = own - 1; l >= lo; --l)
                    if (!closed(m, section, l)) return true;
            }
            return false;
        }
        if (closed(m, section, lane)) return false;
    }

    float best = image_f32(kNone);
    const u32 player = m.u32(kPlayer);
    const float own_speed = speed_of(m, car);
    const bool branch = m.u32(car + kBranchWord) != 0;
    u32 u = m.u32(car + kBehind);
    for (int n = 0; u != 0 && n < kChainCars; ++n, u = m.u32(u + kBehind)) {
        // On a branch, cars in the other half are left out until the last 15 positions, from where
        // they count again.
        const bool passed = branch && sb(m, u + kLane) / 3 != own / 3 &&
                            m.i16(car + kIndexPos) < static_cast<i32>(end_43d470(m.u32(car + kBranchWord))) - 15;
        if (!passed) {
            const float k = (u == player || m.u32(car + kType) == 0) ? 1.0f : 0.0f;
            const X87 e = xabs(X87(g) - X87(m.f32(u + kLeft)));
            // The first test allows a width of kW for the player, or when this car is of type 0;
            // for other cars k is 0 and only an equal coordinate passes. The second asks that the
            // move would bring the two cars closer sideways.
            if (X87(k) * X87(w) >= e && e < xabs(X87(left) - X87(m.f32(u + kLeft)))) {
                const float t = ahead_46e250(u, car).stored();
                if (t < best && speed_of(m, u) > own_speed) best = t;
            }
        }
        if (u == player && !modes34(m)) break;
    }

    const float need = static_cast<float>(m.i16(speed + 8));
    u32 a = m.u32(car + kAhead);
    for (int n = 0; a != 0 && n < kChainCars; ++n, a = m.u32(a + kAhead)) {
        // Truncation turns the sideways distance into whole lanes, so anything but 0 means the car
        // ahead is not in the target lane.
        if (t64((xabs(X87(g) - X87(m.f32(a + kLeft))) * X87(image_f32(kLanesPerUnit))).value) != 0) continue;
        const float t = ahead_46e250(car, a).stored();
        if (t > need) break;
        if (best > t && own_speed > speed_of(m, a)) best = t;
    }
    // best holds the nearest faster car behind or slower car ahead. The change is refused when it
    // lies strictly between kW and the needed distance: with kW 3 and need 50, a best of 20
    // refuses and 60 does not.
    return !(w < best && best < need);
}

void T::decide_47dc10(u32 car, u32 section, u32 speed) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock block(*this, 64);
    const u32 p = block.at + 32;
    // Works on a copy of the course probe, because the trial lanes set below must not reach the
    // car's own probe.
    for (u32 i = 0; i < 16; i += 4) m.put32(p + i, m.u32(car + kCourse + i));
    const u32 player = m.u32(kPlayer);
    const u32 variant = m.u32(kVariant);

    if (variant == 2 && frozen_mode(*this)) return;
    const i32 f = diff_46f990(p, player + kCourse);
    if (f < m.i16(speed + 6) && (variant == 3 || variant == 4) && (call(kRaceState, {}) & 0xFEu) != 0) return;
    if (rival_race(m, car)) {
        if ((m.u32(car + kFlagsC) & 0x4000000u) == 0) racer_lanes_47ad30(car);
        return;
    }
    const i8 c = sb(m, car + kLane);
    i8 lo = 0, hi = 0;
    lane_range(p, c, lo, hi);

    if (closed(m, section, c)) {
        // The game's search never ends when every lane of the range is
        // closed; here it gives up after as many passes as could ever matter.
        i32 t = c > lo ? c - 1 : lo, u = c < hi ? c + 1 : hi;
        i32 target = -1;
        for (int pass = 0; pass < 513; ++pass) {
            const bool ft = !closed(m, section, t), fu = !closed(m, section, u);
            if (ft || fu) {
                if (ft && fu)
                    target = m.f32(player + kLeft) <= m.f32(car + kLeft) ? u : t;
                else
                    target = ft ? t : u;
                break;
            }
            if (t > lo) --t;
            if (u < hi) ++u;
        }
        if (target < 0) throw std::logic_error("race traffic: 471590 found no open lane (the original loops forever)");
        if (target > c)
            lane_right_470ab0(car, section);
        else
            lane_left_470a30(car, section);
        return;
    }

    const u32 type = m.u32(car + kType);
    const u32 behind = m.u32(car + kBehind);
    const i16 index = m.i16(car + kIndexPos);
    const auto behind_slow = [&] { return behind == player || speed_of(m, behind) < speed_of(m, car); };
    const auto p_lane = [&] { return static_cast<i32>(sb(m, p + rec::probe::kLane)); };
    const auto set_p_lane = [&](i32 l) { m.put8(p + rec::probe::kLane, static_cast<u8>(l)); };
    i32 o = p_lane();
    if (m.u32(p + rec::probe::kCourseType) != 0) {
        // Well inside a branch, a car of type 0 to 2 in the middle lane gives way to the player or
        // to a slower car behind: lane 1 aims for 2 and lane 4 for 5.
        if (index > 15 && index < static_cast<i32>(end_43d470(m.u32(p + rec::probe::kCourseType))) - 15 &&
            type < 3 && p_lane() % 3 == 1 && behind != 0 && behind_slow())
            o = m.u32(p + rec::probe::kBranch) == 100 ? 2 : 5;
    } else if (type == 6 && f > m.i16(speed + 6)) {
        const float w = (m.u32(car + kIndex) & 1u) != 0 ? image_f32(0x6280C0) : image_f32(0x628248);
        const float lat = m.f32(car + kLateral);
        if (std::fabs(lat) < image_f32(0x6282BC)) {
            if (lat < 0.0f && w <= m.f32(car + kLeft))
                set_p_lane(p_lane() - 1);
            else if (lat > 0.0f && m.f32(car + kRight) <= 0.0f - w)
                set_p_lane(p_lane() + 1);
        }
        o = p_lane();
    } else if (type == 6) {
        // A near car without a partner bit gets a trial lane away from the player. Otherwise the
        // car's own lane is rewritten at once, with no gradual change, and the trial lane stays as
        // it was.
        const bool near = f >= 0 && (m.u8(car + kPartnerByte) & 1u) == 0;
        const i32 lane = sb(m, car + kLane);
        if (m.f32(car + kLeft) <= m.f32(player + kLeft)) {
            if (near)
                set_p_lane(p_lane() - 1);
            else
                m.put8(car + kLane, static_cast<u8>(lane <= lo ? lane + 1 : lane - 1));
        } else {
            if (near)
                set_p_lane(p_lane() + 1);
            else
                m.put8(car + kLane, static_cast<u8>(lane < hi ? lane + 1 : lane - 1));
        }
        o = p_lane();
    } else if (behind != 0 && index > 15 && (type == 3 || type == 4) && behind_slow() && m.i32(kSinceChange) > 60 &&
               c >= 0) {
        if (busier_4734c0(c) == -1) {
            if (c != 0) o = p_lane() - 1;
        } else if (static_cast<u32>(c) < static_cast<u32>(static_cast<i32>(hi))) {
            o = p_lane() + 1;
        }
    }

    const i32 target = o < lo ? lo : (o > hi ? hi : o);
    const float w = image_f32(kW);
    m.putf(block.at, lane_pos(car));
    const X87 tc = X87(target) * X87(w);
    // A car within one kW of the target's coordinate needs no change. With kW 4, target 3 lies at
    // 12, and a car at 9 stays where it is.
    if (xabs(X87(m.f32(block.at)) - tc) <= X87(w)) return;
    const bool ok = safe_471010(car, static_cast<i8>(target), section, speed);
    float gap = image_f32(kNone);
    const u32 a = m.u32(car + kAhead);
    // The gap is measured just for a slower car ahead in the target lane; in other cases it keeps
    // the kNone value.
    if (a != 0 &&
        t64((xabs(tc - X87(lane_pos(a))) * X87(image_f32(kLanesPerUnit))).value) == 0 &&
        speed_of(m, car) > speed_of(m, a))
        gap = dist_40f140(car + kPos, a + kPos).stored();
    if (!(gap > static_cast<float>(m.i16(speed + 8)) && ok)) return;
    const X87 pos(lane_pos(car));
    if (pos < tc && image_f32(kRoomRight) > m.f32(car + kRight))
        lane_right_470ab0(car, section);
    else if (pos > tc && m.f32(car + kLeft) > w)
        lane_left_470a30(car, section);
}

void T::lane_right_470ab0(u32 car, u32 section) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    // A closed lane overrides the limit on the side offset, so the car can leave it from any
    // offset. Rival races ignore closed lanes here.
    if (m.f32(car + kSide) > image_f32(kM1) ||
        (!rival_race(m, car) && closed(m, section, sb(m, car + kLane))))
        start(*this, car, kToRight);
}

void T::lane_left_470a30(u32 car, u32 section) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    if (image_f32(kE1) > m.f32(car + kSide) ||
        (!rival_race(m, car) && closed(m, section, sb(m, car + kLane))))
        start(*this, car, kToLeft);
}

void T::lane_change_4736d0(u32 car, u32 section, u32 speed) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 variant = m.u32(kVariant);
    if (variant == 2) {
        if (frozen_mode(*this)) return cancel(m, car);
    } else if (call(kSession, {}, kSessionObject) != 0 && m.u32(kFreeze) != 0 &&
               (m.u32(car + kFlagsA) & 0x84000000u) == 0 && m.u8(car + kRecovering) == 0) {
        return cancel(m, car);
    }

    const i32 total = m.i32(car + kTotal), rest = m.i32(car + kRest);
    m.put16(car + kFrame, static_cast<std::uint16_t>(m.u16(car + kFrame) + 1));
    m.put32(car + kRest, static_cast<u32>(rest) - 1);
    // rest is the value before the decrement, so the first call after a start works with 0 and a
    // rest of 90 out of 180 gives 0.5. total must not be zero, which start ensures by setting it
    // to 180.
    const float c = static_cast<float>(static_cast<i32>(static_cast<u32>(total) - static_cast<u32>(rest))) /
                    static_cast<float>(total);
    const float e = c * (c * image_f32(0x5B43CC));
    const u32 flags = m.u32(car + kFlagsD);
    const i32 lane = sb(m, car + kLane);
    i32 next = lane;
    const float unit = image_f32(kE1);
    if ((flags & kToRight) != 0) {
        // The earlier offset fades with the remaining fraction while the quadratic term grows. The
        // left branch mirrors this by subtracting the term.
        m.putf(car + kSide, e + (unit - c) * m.f32(car + kSide));
        next = lane + 1 > 5 ? 5 : lane + 1;
    } else if ((flags & kToLeft) != 0) {
        m.putf(car + kSide, (unit - c) * m.f32(car + kSide) - e);
        next = lane - 1 < 0 ? 0 : lane - 1;
    }

    const bool skip = (variant == 2 && call(kCalcMode, {}) == 20) ||
                      (call(kSession, {}, kSessionObject) != 0 && m.u32(kSessionWord) != 0);
    if (!skip) {
        const bool exempt = rival_race(m, car);
        if (sb(m, car + kGiveUp) < 0) {
            if (!(m.u32(kSpawned) != 0 && !rival(m, car))) cancel(m, car);
        } else if (!exempt && closed(m, section, next)) {
            cancel(m, car);
        } else if (!exempt && closed(m, section, lane)) {
        } else {
            // Reached when both lanes are open or the race ignores closures. A car whose own lane
            // is closed passes by the tests below, so neither the player nor a partner stops it
            // from leaving.
            bool held = false;
            {
                ScratchBlock block(*this, 16);
                const u32 player = m.u32(kPlayer);
                const float w = image_f32(kW);
                float ln = w * static_cast<float>(next);
                if (narrow_upper(*this, car, lane)) ln = ln - image_f32(kBranchShift);
                if (sb(m, player + kLane) >= 0) {
                    const X87 d1 = X87(ln) - X87(m.f32(player + kLeft));
                    if (t64((xabs(d1) * X87(image_f32(kLanesPerUnit))).value) <= 1 &&
                        xabs(X87(m.f32(car + kLeft)) - X87(m.f32(player + kLeft))) > xabs(d1)) {
                        const float a = ahead_46e250(player, car).stored();
                        const float lim = exempt ? image_f32(0x628248) : static_cast<float>(m.i16(speed + 8));
                        if (w < a && a < lim) {
                            // Takes back this call's decrement, so the countdown stands still
                            // while the player is too close: 100 drops to 99 and returns to 100.
                            // The frame counter and the side offset have already moved on.
                            m.put32(car + kRest, m.u32(car + kRest) + 1);
                            held = true;
                        }
                    }
                }
            }
            if (!held) {
                if ((m.u8(car + kPartnerByte) & 1u) != 0) {
                    const u32 partner = m.u32(kEvents + 60 * m.u32(car + kPartner));
                    const float mine = m.f32(car + kLeft), theirs = m.f32(partner + kLeft);
                    // Cancels a change that leads towards the partner car; moving away from it is
                    // allowed.
                    if (((flags & kToLeft) != 0 && mine > theirs) || ((flags & kToRight) != 0 && theirs > mine))
                        cancel(m, car);
                } else if (m.u32(car + kBranchWord) == 0) {
                    if (m.i16(car + kIndexPos) < 10) cancel(m, car);
                } else if (m.i16(car + kIndexPos) >= static_cast<i32>(end_43d470(m.u32(car + kBranchWord))) - 5) {
                    // No change runs on in the last stretch of a branch: with an end of 100 it is
                    // dropped from position 95 on.
                    cancel(m, car);
                }
            }
        }
    }

    if (m.i32(car + kRest) > 0) return;
    // The flags are read again because a cancel above clears them. A cancelled change also arrives
    // here, with rest 0, and then keeps its old lane but still gets a new side offset.
    const u32 now = m.u32(car + kFlagsD);
    if ((now & kChanging) != 0) {
        m.put8(car + kLane, static_cast<u8>(next));
        m.put32(car + kFlagsD, now & ~kChanging);
    }
    m.put32(car + kRest, 0);
    m.put16(car + kFrame, 0);
    float side = offset_473620(car);
    if (!rival_race(m, car)) {
        if (side > image_f32(kW)) side = image_f32(kW);
        if (side < image_f32(kRoomRight)) side = image_f32(kRoomRight);
    }
    m.putf(car + kSide, side);
}

bool T::keep_473b90(u32 car) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock block(*this, 16);
    const float limit = image_f32(0x628100), neg = image_f32(kM1);
    float s12 = image_f32(0x6282CC);
    float h = 0.0f;
    const u32 g = m.u32(car + kAhead), b = m.u32(car + kBehind);
    if (g != 0) {
        // The table distance comes first, and the costlier measurement is made just for cars
        // nearer than the limit.
        h = dist_table(g, car);
        if (h < limit) h = ahead_46e250(car, g).stored();
        if (h < 0.0f) h = h * neg;
        s12 = h;
    }
    if (b != 0) {
        h = dist_table(b, car);
        if (h < limit) h = ahead_46e250(b, car).stored();
        if (h < 0.0f) h = h * neg;
    }
    u32 x = 0;
    if (b != 0 && h < s12)
        x = b;
    else if (g != 0)
        x = g;
    else
        return false;
    const float mine = m.f32(car + kLeft), theirs = m.f32(x + kLeft);
    if (!(h < image_f32(kW) && xabs(X87(mine) - X87(theirs)) < X87(image_f32(0x6280B0)))) return false;
    const float step = image_f32(0x628128);
    const float side = m.f32(car + kSide);
    if (mine > theirs) {
        // The side offset moves one step away from the neighbour. The limit is tested before the
        // step, so the stored offset can pass it by less than one step. The method answers true
        // for a close neighbour even when the limit blocks the step.
        if (side < image_f32(kE1)) m.putf(car + kSide, side + step);
    } else if (side > neg) {
        m.putf(car + kSide, side - step);
    }
    return true;
}

float T::offset_473620(u32 car) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock block(*this, 48);
    const u32 sample = block.at + 16, v = block.at;
    const u32 branch = m.u32(car + kBranchWord);
    // Without a road sample there is no lane centre to measure from, and the offset is 0.
    if (sample_470120(branch, m.u8(car + kSelector), m.u8(car + kLane),
                      static_cast<u32>(static_cast<i32>(m.i16(car + kIndexPos))), sample) == 0)
        return 0.0f;
    {
        PushedMatrix pushed(*this, call(kBranchMatrix, {branch}));
        put_probe(m, sample, driving::pc_matrix_point(context->matrices, vec(sample)));
    }
    sub_40efa0(v, car + kPos, sample);
    // Both angles are negated to undo the car's turn: 100 and 300 give -400. After that rotation
    // the x part of the vector from sample to car is the sideways offset.
    const i32 turn = -static_cast<i32>(m.i16(car + kSteer)) - static_cast<i32>(m.i16(car + 46));
    driving::PcMatrixStack& stack = context->matrices;
    driving::pc_matrix_push_unit(stack);
    driving::CourseProbe r;
    try {
        driving::pc_matrix_rotate_y(stack, (X87(turn) * X87(image_f32(kAngle))).stored());
        r = driving::pc_matrix_point(stack, vec(v));
    } catch (...) {
        driving::pc_matrix_pop(stack);
        throw;
    }
    driving::pc_matrix_pop(stack);
    return r.x;
}


}  // namespace velora::platform::traffic_module

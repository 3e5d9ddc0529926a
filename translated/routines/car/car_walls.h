// A car against the course's walls and ground: the height under a point with
// its two shifted retries, the body wall check that sends a car with nothing
// under it to the wrecker and one that reaches a wall to the wall response,
// and the wall response's three geometric steps: the push-out along the wall
// face, the weighted centre of the points on the wall's side, and the angle
// between a motion and the wall.
//
// Sums and products are x87 steps rounded to single precision in the order
// written; dot products, lengths and roots come from the vector library.
#pragma once

#include <string>
#include <utility>

#include "translated/routines/car/car_records.h"

namespace vlrx86::body {

namespace walls {
inline constexpr u32 kPush = 0x409EF0, kPop = 0x40A010, kLoad = 0x40A170, kRotationOf = 0x40A190;
inline constexpr u32 kCurrentMatrix = 0x40A0D0, kTurnY = 0x40A410, kPoint = 0x40A7D0, kToCar = 0x40A8A0;
inline constexpr u32 kSubtract = 0x40EFA0, kDot = 0x40EFD0, kSquare = 0x40F110;
inline constexpr u32 kSqrt = 0x449380, kAbs = 0x449390, kArcCos = 0x449340;
inline constexpr u32 kGround = 0x43EB60, kBranchGround = 0x43EEE0, kWrecker = 0x504900, kWallResponse = 0x5041B0;
inline constexpr u32 kSubtractFrom = 0x40EF70, kPlaceCurrent = 0x40A270;
inline constexpr u32 kRightAngle = 0x628260, kRetryShift = 0x628204;

// Wheels: the front axle's values in the parameter view, the rear's 76 on.
inline constexpr u32 kFrontRadius = 2888, kFrontTravel = 1216, kAxleStride = 76;
inline constexpr u32 kWheelCentre = 40, kWheelGround = 60, kGroundPoint = 1600;

// Ground face set-up.
inline constexpr u32 kMatrixPosition = 0x40A250, kRetriedGround = 0x518E10, kAttributes = 0x43D440;
inline constexpr u32 kCourseRun = 0x43D920, kRoadDirectionAt = 0x43D340, kCross = 0x40EFF0, kNormalise = 0x40EF00;
inline constexpr u32 kCoursePositions = 0x780228, kLift = 0x6281C0;
inline constexpr u32 kCoursePosition = 100, kReference = 448, kUnder = 560, kUnderFlags = 584;
inline constexpr u32 kReferenceWord = 604, kRoadDirection = 660;
inline constexpr u32 kWheelPolygon = 16, kWheelFlags = 20, kAboveFace = 1588;
inline constexpr u32 kSideBits = 0xC00;  // bits 10 and 11 of a polygon's attribute word

// Posture.
inline constexpr u32 kIdentityRotation = 0x40A0A0, kIntegerToFloat = 0x4493A0, kTurnX = 0x40A3E0, kTurnZ = 0x40A440;
inline constexpr u32 kStoreRotation = 0x40A100, kCorners = 0x43D1D0, kSine = 0x449360, kCosine = 0x449370;
inline constexpr u32 kInPlane = 0x40F280, kAngleToRadians = 0x6281D4, kForwardSpeed = 0x5E3034;
inline constexpr u32 kPoseRotation = 112, kBodyHeight = 608, kRideHeight = 548, kWheelTravel = 24;

// Wrecker: road infos of 100 bytes (+8 the road point, +20 its yaw), course
// places of 16.
inline constexpr u32 kRoadInfo = 0x43E3B0, kDistance = 0x40F140, kAdvancePlace = 0x46FE70, kTruncate = 0x4493B0;
inline constexpr u32 kRoadInfoChoice = 0x503780, kPosture = 0x503DD0, kDisplayMatrix = 0x4A2650;
inline constexpr u32 kWreckScale = 0x5E3048, kWreckCap = 0x5B4408, kPerSecond = 0x628110;
inline constexpr u32 kRoadInfoSize = 100, kPlaceSize = 16, kRoadPoint = 8, kRoadYaw = 20;
inline constexpr i32 kBothWaysUpTo = 40;
inline constexpr u32 kFirstWay = 100, kTargetSteps = 10;
inline constexpr u32 kStateBits = 8, kTargetReady = 0x40, kStateBit8 = 0x100, kStateWord = 752;
inline constexpr u32 kSpeedCopy = 376, kSpeedKeep = 3508, kDragWord = 540, kDragSource = 5624;
inline constexpr u32 kTargetWordA = 3432, kTargetWordB = 3434, kTargetPoint = 3436, kTargetYaw = 3448;
inline constexpr u32 kTargetPlace = 3452, kWheelTurnRate = 216;

// Point lists: a count, then points of 12 bytes; the wall steps take 1 to 32.
inline constexpr i32 kMostListed = 32;
inline constexpr u32 kMostHits = 12;  // the contact centre's hit table
inline u32 listed(i32 count) { return static_cast<u32>(count < 1 ? 1 : count > kMostListed ? kMostListed : count); }
inline u32 point_of(u32 list, u32 i) { return list + 4 + 12 * i; }

// Body wall check: eight contact records of 16 bytes on the routine's frame.
inline constexpr i32 kMostBodyPoints = 8;
inline constexpr u32 kRecordSize = 16;
inline constexpr u32 kPhysicalFlags = 580, kWallWord = 1648, kPointCount = 1676, kPoints = 1680;
inline constexpr u32 kWorkFlags = car::kFlags, kGroundFlags = 680, kExtraYaw = 744;
inline constexpr u32 kBranchCourse = 1, kWallContact = 0x20000, kExtraYawOn = 0x80000000u;
inline constexpr u32 kNothingUnder = 1, kKindOne = 2, kWallKinds = 0x10F4060;
inline constexpr u32 kQueryMode = 1024, kSecondKinds = 0xF00002;

// The single-precision result of an x87 step.
inline float single(velora::driving::X87 v) { return static_cast<float>(v.value); }
}  // namespace walls

// 0x502F80: the push-out. Points behind the face through A are marked; the
// deepest point behind the face through B moves the car out along the normal.
template <class S>
void F_502f80(Ctx<S>& k, kit::Ecx list, kit::Esi face, u32 physical, u32 mask_at, u32 depth_at) {
    using namespace walls;
    using velora::driving::X87;
    const u32 points = list, wall = face;
    kit::Locals v(k.c, 36);
    const u32 w = v.at(0), da = v.at(12), db = v.at(24);
    const u32 n = listed(static_cast<i32>(k.r32(points)));
    float least = 0.0f;
    u32 mask = 0;
    for (u32 i = 0; i < n; ++i) {
        k.external(kPoint, w, point_of(points, i));
        k.external(kSubtract, da, w, wall + 12);
        k.external(kSubtract, db, w, wall + 24);
        const double a = k.external_st0(kDot, da, wall);
        const double b = k.external_st0(kDot, db, wall);
        if (a < k.rf(car::kTiny)) mask |= 0x80000000u >> i;
        if (b < least) least = static_cast<float>(b);
    }
    const float depth = static_cast<float>(k.external_st0(kAbs, least));
    for (u32 j = 0; j < 3; ++j) {
        const u32 at = physical + car::kBodyPosition + 4 * j;
        k.wf(at, single(X87(depth) * X87(k.rf(wall + 4 * j)) + X87(k.rf(at))));
    }
    k.w32(mask_at, mask);
    k.wf(depth_at, depth);
}

// 0x5030F0: the centre, in car space, of the marked points on the wall's side
// of the car, each weighted by how far it lies on that side. EAX 1 when a
// point was kept. The hit table holds twelve: a thirteenth is refused.
template <class S>
u32 F_5030f0(Ctx<S>& k, kit::Eax list, u32 physical, u32 direction, u32 mask, u32 out) {
    using namespace walls;
    using velora::driving::X87;
    const u32 points = list;
    kit::Locals v(k.c, 12 + 8 * kMostHits);
    const u32 l = v.at(0), hits = v.at(12);
    k.external(kPush);
    k.template call<kRotationOf>(physical + car::kBodyMatrix);
    k.external(kToCar, l, direction);
    const u32 n = listed(static_cast<i32>(k.r32(points)));
    float sum = 0.0f;
    u32 kept = 0;
    for (u32 i = 0; i < n; ++i) {
        if (static_cast<i32>(mask << i) >= 0) continue;
        const float f = static_cast<float>(k.external_st0(kDot, point_of(points, i), l));
        if (!(f < k.rf(car::kTiny))) continue;
        if (kept == kMostHits) {
            k.external(kPop);
            kit::fault_text(k.c, k.x86,
                            "wall hit " + std::to_string(kept + 1) + " of " + std::to_string(n) +
                                " points is past the table of " + std::to_string(kMostHits));
        }
        k.w32(hits + 8 * kept, i);
        k.wf(hits + 8 * kept + 4, f);
        sum = single(X87(sum) + X87(f));
        ++kept;
    }
    if (kept == 0) {
        car::put3(k, out, 0.0f, 0.0f, 0.0f);
        k.external(kPop);
        return 0;
    }
    float s[3] = {0.0f, 0.0f, 0.0f};
    for (u32 h = 0; h < kept; ++h) {
        const u32 p = point_of(points, k.r32(hits + 8 * h));
        const X87 f(k.rf(hits + 8 * h + 4));
        for (u32 j = 0; j < 3; ++j) s[j] = single(X87(s[j]) + f * X87(k.rf(p + 4 * j)));
    }
    const X87 q = X87(k.rf(car::kUnit)) / X87(sum);
    car::put3(k, out, single(q * X87(s[0])), single(q * X87(s[1])), single(q * X87(s[2])));
    k.external(kPop);
    return 1;
}

// 0x5034C0: the impact angle, a right angle less the angle between the motion
// and the wall normal. A car at rest (or a motion that is not a number) takes
// the current matrix's forward axis as its motion. The arc cosine is the C
// runtime's.
template <class S>
float F_5034c0(Ctx<S>& k, kit::Esi motion, u32 normal) {
    using namespace walls;
    using velora::driving::X87;
    const u32 m = motion;
    kit::Locals v(k.c, 12);
    const u32 u = v.at(0);
    const double s = k.external_st0(kSquare, m);
    if (s > k.rf(car::kTiny)) {
        const double root = k.external_st0(kSqrt, static_cast<float>(s));
        const X87 q = X87(k.rf(car::kUnit)) / X87(root);
        car::put3(k, u, single(X87(k.rf(m)) * q), single(X87(k.rf(m + 4)) * q), single(X87(k.rf(m + 8)) * q));
    } else {
        const u32 current = k.external(kCurrentMatrix, 0u);
        car::move32(k, u, current + 32, 3);
    }
    const double c = k.external_st0(kDot, u, normal);
    const double a = k.external_st0(kAbs, static_cast<float>(c));
    const double angle = k.template call_st0<kArcCos>(static_cast<float>(a));
    return single(X87(k.rf(kRightAngle)) - X87(angle));
}

// 0x503780: the road info of a course place into `out`. On a secondary
// course near its start both ways of the place are tried and the one nearer
// the car is kept (the first way on a tie), the place rewritten to it.
template <class S>
void F_503780(Ctx<S>& k, kit::Eax car_work, kit::Ebx course_place, u32 out) {
    using namespace walls;
    const u32 work = car_work, place = course_place;
    kit::Locals v(k.c, 2 * kRoadInfoSize + 2 * kPlaceSize);
    const u32 a = v.at(0), b = v.at(kRoadInfoSize), first = v.at(2 * kRoadInfoSize),
              second = v.at(2 * kRoadInfoSize + kPlaceSize);
    const u32 reference = k.r32(work + kReference);
    if (k.r32(work + car::kPlace) == 0 || static_cast<std::int16_t>(k.r16(place + 8)) > kBothWaysUpTo) {
        k.external(kRoadInfo, a, place, reference);
    } else {
        car::move32(k, first, place, 4);
        k.w32(first + 4, kFirstWay);
        car::move32(k, second, place, 4);
        k.w32(second + 4, kFirstWay + 1);
        k.external(kRoadInfo, a, first, reference);
        k.external(kRoadInfo, b, second, reference);
        const float to_first = static_cast<float>(k.external_st0(kDistance, work + car::kPosition, a + 8));
        const double to_second = k.external_st0(kDistance, work + car::kPosition, b + 8);
        if (to_second < to_first) {
            k.copy(a, b, kRoadInfoSize);
            car::move32(k, place, second, 4);
        } else {
            car::move32(k, place, first, 4);
        }
    }
    k.copy(out, a, kRoadInfoSize);
}

// 0x503DD0: the posture after a re-placement. The rotation from the three
// angles goes to the pose and the body; the car is set on the ground under
// its position, its body axes stood on the face there with its heading, a
// small speed given along the forward axis and the suspension put at rest.
// The ground query's polygon goes to the corner query unchecked.
template <class S>
void F_503dd0(Ctx<S>& k, u32 work, u32 physical) {
    using namespace walls;
    using velora::driving::X87;
    kit::Locals v(k.c, 4 + 4 * 12 + 5 * 12);
    const u32 polygon = v.at(0), corners = v.at(4), a = v.at(52), b = v.at(64), n = v.at(76), fwd = v.at(88),
              right = v.at(100);
    k.external(kPush);
    (void)k.template call<kIdentityRotation>();
    const float units = k.rf(kAngleToRadians);
    for (const auto& [offset, turn] : {std::pair{car::kAngles + 2, kTurnY}, std::pair{car::kAngles, kTurnX},
                                      std::pair{car::kAngles + 4, kTurnZ}}) {
        const i32 angle = static_cast<std::int16_t>(k.r16(work + offset));
        const double f = k.external_st0(kIntegerToFloat, kit::Ecx{static_cast<u32>(angle)});
        k.external(turn, single(X87(f) * X87(units)));
    }
    k.external(kStoreRotation, work + kPoseRotation);
    k.external(kStoreRotation, physical + car::kBodyMatrix);

    const u32 type = k.external(kGround, kQueryMode, work + car::kPosition, polygon, 0u, 0u);
    car::move32(k, physical + kGroundPoint, work + car::kPosition, 3);
    car::move32(k, physical + car::kBodyPosition, work + car::kPosition, 3);
    const u32 view = k.r32(work + car::kParameters);
    k.wf(physical + car::kBodyPosition + 4,
         single(X87(k.rf(physical + car::kBodyPosition + 4)) + X87(k.rf(view + kBodyHeight))));

    const u32 p0 = corners, p1 = corners + 12, p2 = corners + 24, p3 = corners + 36;
    k.external(kCorners, k.r32(polygon), type, p0, p1, p2, p3);
    for (u32 j = 0; j < 3; ++j) {
        k.wf(a + 4 * j, single(X87(k.rf(p0 + 4 * j)) - X87(k.rf(p2 + 4 * j))));
        k.wf(b + 4 * j, single(X87(k.rf(p1 + 4 * j)) - X87(k.rf(p2 + 4 * j))));
    }
    k.external(kCross, n, b, a);
    k.external(kNormalise, n);
    car::move32(k, physical + car::kGroundNormal, n, 3);
    const float lift = k.rf(kLift);
    for (u32 j = 0; j < 3; ++j)
        k.wf(physical + kAboveFace + 4 * j,
             single(X87(k.rf(physical + kGroundPoint + 4 * j)) + X87(k.rf(n + 4 * j)) * X87(lift)));

    const i32 heading = static_cast<std::int16_t>(k.r16(work + car::kMoveHeading));
    const float theta = single(X87(heading) * X87(units));
    const float sine = static_cast<float>(k.external_st0(kSine, theta));
    const float cosine = static_cast<float>(k.external_st0(kCosine, theta));
    car::put3(k, fwd, sine, 0.0f, cosine);
    (void)k.template call<kInPlane>(fwd, fwd, n);
    k.external(kNormalise, fwd);
    k.external(kCross, right, n, fwd);
    car::move32(k, physical + car::kBodyMatrix, right, 3);
    car::move32(k, physical + car::kBodyMatrix + 16, n, 3);
    car::move32(k, physical + car::kBodyMatrix + 32, fwd, 3);
    const float speed = k.rf(kForwardSpeed);
    for (u32 j = 0; j < 3; ++j) k.wf(physical + car::kLinear + 4 * j, single(X87(k.rf(fwd + 4 * j)) * X87(speed)));

    const float ride = k.rf(physical + kRideHeight);
    const float front = single(X87(k.rf(view + kFrontRadius)) - X87(ride));
    const float rear = single(X87(k.rf(view + kFrontRadius + kAxleStride)) - X87(ride));
    const u32 first = k.r32(physical + car::kWheelAddresses);
    for (u32 i = 0; i < 4; ++i) {
        const u32 w = first + car::kWheelSize * i;
        const float h = i < 2 ? front : rear;
        k.wf(w + kWheelCentre, h);
        k.wf(w + car::kWheelBottom, -ride);
        k.wf(w + kWheelTravel, single(X87(k.rf(w + 8)) - X87(h)));
    }
    k.external(kPop);
}

// 0x504900: the wrecker. Argument 2 or more only prepares a target ten steps
// along the course; otherwise the car is put on the road at once, in the
// road's pose, with a speed blended from its own.
template <class S>
void F_504900(Ctx<S>& k, u32 work, u32 physical, u32 branch) {
    using namespace walls;
    using velora::driving::X87;
    kit::Locals v(k.c, kRoadInfoSize + kPlaceSize);
    const u32 info = v.at(0), place = v.at(kRoadInfoSize);
    const float to_angle = k.rf(car::kRadiansToAngle);
    if (static_cast<i32>(branch) >= 2) {
        car::move32(k, work + kTargetPlace, work + car::kPlace, 4);
        k.external(kAdvancePlace, work + kTargetPlace, kTargetSteps);
        k.template call<kRoadInfoChoice>(kit::Eax{work}, kit::Ebx{work + kTargetPlace}, info);
        k.w16(work + kTargetYaw,
              k.template call_pops<kTruncate>(single(X87(k.rf(info + kRoadYaw)) * X87(to_angle))));
        car::move32(k, work + kTargetPoint, info + kRoadPoint, 3);
        k.w32(work + kStateBits, (k.r32(work + kStateBits) | kTargetReady) & ~kStateBit8);
        k.w16(work + kTargetWordB, branch + 1);
        k.w16(work + kTargetWordA, branch + 1);
        return;
    }

    const float s0 = k.rf(work + car::kSpeed);
    const u32 code = (k.r32(work + kStateWord) >> 2) & 0x1F;
    float target = 0.0f;
    if (code == 2 || code == 5) {
        target = single(X87(s0) * X87(k.rf(kWreckScale)));
        if (target > k.rf(kWreckCap)) target = k.rf(kWreckCap);
    }
    const float speed = single(X87(target) + (X87(s0) - X87(target)) * X87(k.rf(work + kSpeedKeep)));
    k.wf(work + car::kSpeed, speed);
    k.wf(work + kSpeedCopy, speed);

    car::move32(k, place, work + car::kPlace, 4);
    k.template call<kRoadInfoChoice>(kit::Eax{work}, kit::Ebx{place}, info);
    const u32 yaw = k.template call_pops<kTruncate>(single(X87(k.rf(info + kRoadYaw)) * X87(to_angle))) & 0xFFFF;
    car::move32(k, work + car::kPosition, info + kRoadPoint, 3);
    car::move32(k, work + car::kPrevPosition, info + kRoadPoint, 3);
    k.w32(work + kStateBits, k.r32(work + kStateBits) & ~(kTargetReady | kStateBit8));
    const u32 pitch = (0u - k.r16(work + car::kAngles)) & 0xFFFF, roll = (0u - k.r16(work + car::kAngles + 4)) & 0xFFFF;
    k.w16(work + car::kAngles, pitch);
    k.w16(work + car::kPrevAngles, pitch);
    k.w16(work + car::kAngles + 4, roll);
    k.w16(work + car::kPrevAngles + 4, roll);
    k.w16(work + car::kAngles + 2, yaw);
    k.w16(work + car::kMoveHeading, yaw);
    k.w16(work + car::kPrevAngles + 2, yaw);

    const double whole = k.external_st0(kIntegerToFloat, kit::Ecx{static_cast<u32>(static_cast<i32>(static_cast<std::int16_t>(yaw)))});
    const float theta = single(X87(whole) * X87(k.rf(kAngleToRadians)));
    const double sine = k.external_st0(kSine, theta);
    const double cosine = k.external_st0(kCosine, theta);
    const float now = k.rf(work + car::kSpeed);
    k.wf(work + car::kVelocity, -single(X87(sine) * X87(now)));
    k.wf(work + car::kVelocity + 4, 0.0f);
    k.wf(work + car::kVelocity + 8, -single(X87(cosine) * X87(now)));
    for (const u32 o : {76u, 78u, 3396u, 3398u}) k.w16(work + o, 0);
    k.external(kDisplayMatrix, work);
    for (const u32 o : {car::kSpin, 192u, 204u}) car::put3(k, physical + o, 0.0f, 0.0f, 0.0f);
    k.template call<kPosture>(work, physical);

    const float per_second = k.rf(kPerSecond);
    for (u32 j = 0; j < 3; ++j)
        k.wf(physical + car::kLinear + 4 * j, single(X87(k.rf(work + car::kVelocity + 4 * j)) * X87(per_second)));
    const u32 view = k.r32(work + car::kParameters);
    k.w32(work + kDragWord, k.r32(view + kDragSource));
    for (u32 i = 0; i < 4; ++i) {
        const u32 w = k.r32(physical + car::kWheelAddresses + 4 * i);
        k.w16(w + car::kWheelSlip, 0);
        k.wf(w + car::kWheelGroundSpeed, single(X87(k.rf(work + car::kSpeed)) * X87(per_second)));
        const float radius = k.rf(view + kFrontRadius + kAxleStride * (i / 2));
        k.wf(w + kWheelTurnRate, single(X87(k.rf(w + car::kWheelGroundSpeed)) / X87(radius)));
    }
}

// 0x504CE0: the body wall check. Each body contact point is carried into the
// world and the ground under it asked for (the branch-course query when the
// car is on one); a car with nothing under any point goes to the wrecker at
// once, one touching a wall-like surface (not everywhere the kind-1 surface)
// to the wall response. The records are eight on the frame: a larger count
// is refused before anything is asked or changed.
template <class S>
void F_504ce0(Ctx<S>& k, u32 work, u32 physical) {
    using namespace walls;
    const i32 n = static_cast<i32>(k.r32(physical + kPointCount));
    if (n > kMostBodyPoints)
        kit::fault_text(k.c, k.x86,
                        "body contact count " + std::to_string(n) + " is past the " +
                            std::to_string(kMostBodyPoints) + " records");
    kit::Locals v(k.c, kMostBodyPoints * kRecordSize + 12);
    const u32 records = v.at(0), p = v.at(kMostBodyPoints * kRecordSize);
    k.external(kPush);
    k.external(kLoad, physical + car::kBodyMatrix);
    if (k.r32(work + kWorkFlags) & kExtraYawOn) k.external(kTurnY, k.rf(work + kExtraYaw));
    k.w32(physical + kPhysicalFlags, k.r32(physical + kPhysicalFlags) & ~0x38u);
    k.w32(work + kWorkFlags, k.r32(work + kWorkFlags) & ~kWallContact);
    u32 any = 0, all = 0xFFFFFFFFu;
    const u32 query = (k.r32(work + kWorkFlags) & kBranchCourse) ? kBranchGround : kGround;
    for (i32 i = 0; i < n; ++i) {
        const u32 r = records + kRecordSize * static_cast<u32>(i);
        k.external(kPoint, p, physical + kPoints + 12 * static_cast<u32>(i));
        k.w32(r + 12, k.external(query, 0u, p, r, r + 4, r + 8));
        any |= k.r32(r + 8);
        all &= k.r32(r + 8);
    }
    k.w32(work + kGroundFlags, any);
    if (all & kNothingUnder) {
        k.template call<kWrecker>(work, physical, 1u);
    } else if (!(all & kKindOne) && (any & kWallKinds) != 0) {
        k.external(kWallResponse, work, physical, records);
        k.w32(work + kWorkFlags, k.r32(work + kWorkFlags) | kWallContact);
    } else {
        k.w32(physical + kWallWord, 0);
    }
    k.external(kPop);
}

// 0x518E10: the ground under a point, tried again shifted along x, then along
// x and z, while the query finds nothing; the last query's answers are kept.
template <class S>
u32 F_518e10(Ctx<S>& k, u32 point, u32 polygon_at, u32 second_at, u32 flags_at) {
    using namespace walls;
    using velora::driving::X87;
    kit::Locals v(k.c, 20);
    const u32 q = v.at(0), polygon = v.at(12), flags = v.at(16);
    car::move32(k, q, point, 3);
    u32 type = k.external(kGround, kQueryMode, q, polygon, 0u, flags);
    for (u32 retry = 0; retry < 2 && (k.r32(flags) & kNothingUnder); ++retry) {
        const float shift = k.rf(kRetryShift);
        car::put3(k, q, single(X87(k.rf(point)) + X87(shift)), k.rf(point + 4),
                  retry == 0 ? k.rf(point + 8) : single(X87(k.rf(point + 8)) + X87(shift)));
        type = k.external(kGround, kQueryMode, q, polygon, 0u, flags);
    }
    k.w32(point + 4, k.r32(q + 4));
    if (polygon_at != 0) k.w32(polygon_at, k.r32(polygon));
    if (flags_at != 0) k.w32(flags_at, k.r32(flags));
    if (second_at != 0 && (k.r32(flags) & kSecondKinds) != 0) k.w32(second_at, k.r32(polygon));
    return type;
}

// 0x518FA0: the wheel contact check. A wheel whose bottom has sunk to the
// ground under it is raised onto it, unless the car lies face down; the
// wheels' off-ground bits are summed into the physical work's contact bits
// (bit 7 only on the run in which the car leaves the ground).
template <class S>
void F_518fa0(Ctx<S>& k, u32 work, u32 physical) {
    using namespace walls;
    using velora::driving::X87;
    kit::Locals v(k.c, 64 + 36);
    const u32 m = v.at(0), n = v.at(64), up = v.at(76), p = v.at(88);
    car::move32(k, n, physical + car::kGroundNormal, 3);
    k.external(kCurrentMatrix, m);
    car::move32(k, up, m + 16, 3);
    const float facing = static_cast<float>(k.external_st0(kDot, n, up));
    const u32 view = k.r32(work + car::kParameters);
    u32 all_off = 1, any_off = 0;
    for (u32 i = 0; i < 4; ++i) {
        const u32 w = k.r32(physical + car::kWheelAddresses + 4 * i);
        const float r = k.rf(view + kFrontRadius + kAxleStride * (i / 2));
        car::put3(k, p, k.rf(w + 4), single(X87(k.rf(w + kWheelCentre)) - X87(r)), k.rf(w + 12));
        k.external(kPoint, p, p);
        u32 flags = k.r32(w);
        const float ground = k.rf(w + kWheelGround), bottom = k.rf(p + 4);
        if (ground >= bottom && facing >= k.rf(car::kTiny)) {
            k.wf(w + kWheelCentre, single(X87(k.rf(w + kWheelCentre)) + (X87(ground) - X87(bottom))));
            flags &= ~1u;
        } else {
            flags |= 1u;
        }
        k.wf(w + car::kWheelBottom, single(X87(k.rf(w + kWheelCentre)) - X87(r)));
        k.w32(w, flags);
        car::move32(k, w + car::kWheelNormal, n, 3);
        all_off &= flags & 1;
        any_off |= flags & 1;
    }
    const u32 old = k.r32(physical + kPhysicalFlags);
    u32 bits = old & ~0x86u;
    if (any_off == 0) bits |= 0x2;
    if (all_off != 0) bits |= 0x4;
    if (all_off != 0 && (old & 0x4) == 0) bits |= 0x80;
    k.w32(physical + kPhysicalFlags, bits);
}

// 0x519170: the bump push. The deepest point any wheel's full travel reaches
// below the ground face moves the car out along the face normal, and the
// current matrix follows it (its translation set even when nothing moved).
template <class S>
void F_519170(Ctx<S>& k, u32 work, u32 physical) {
    using namespace walls;
    using velora::driving::X87;
    kit::Locals v(k.c, 48);
    const u32 n = v.at(0), g = v.at(12), p = v.at(24), moved = v.at(36);
    car::move32(k, n, physical + car::kGroundNormal, 3);
    car::move32(k, g, physical + kGroundPoint, 3);
    const u32 view = k.r32(work + car::kParameters);
    float depth = 0.0f;
    for (u32 i = 0; i < 4; ++i) {
        const u32 w = k.r32(physical + car::kWheelAddresses + 4 * i);
        const float r = k.rf(view + kFrontRadius + kAxleStride * (i / 2));
        const float s = k.rf(view + kFrontTravel + kAxleStride * (i / 2));
        car::put3(k, p, k.rf(w + 4), single(X87(k.rf(w + 8)) - (X87(r) + X87(s))), k.rf(w + 12));
        k.external(kPoint, p, p);
        k.external(kSubtractFrom, p, g);
        float d = static_cast<float>(-k.external_st0(kDot, p, n));
        if (d < k.rf(car::kTiny)) d = 0.0f;
        if (depth < d) depth = d;
    }
    for (u32 j = 0; j < 3; ++j) {
        const u32 at = physical + car::kBodyPosition + 4 * j;
        k.wf(at, single(X87(k.rf(at)) + X87(k.rf(n + 4 * j)) * X87(depth)));
    }
    car::move32(k, moved, physical + car::kBodyPosition, 3);
    k.external(kPlaceCurrent, moved);
}

// 0x519500: the ground face set-up, first step of the collision with the
// course. From the current matrix's position: the ground, polygon, course
// place and reference polygon under the car (kept as they were when nothing
// is under it), the ground under each wheel, the face the four wheel ground
// points span, and the road direction at the reference polygon.
template <class S>
void F_519500(Ctx<S>& k, u32 work, u32 physical) {
    using namespace walls;
    using velora::driving::X87;
    kit::Locals v(k.c, 4 * 12 + 5 * 4 + 4 * 12 + 3 * 12);
    const u32 b = v.at(0), q = v.at(12), polygon = v.at(24), second = v.at(28), flags = v.at(32), out1 = v.at(36),
              out2 = v.at(40), wheels = v.at(48), d1 = v.at(96), d2 = v.at(108), n = v.at(120);
    k.external(kMatrixPosition, b);
    car::move32(k, q, b, 3);
    k.w32(polygon, k.r32(work + kUnder));
    k.w32(second, k.r32(work + kReference));
    k.w32(flags, k.r32(work + kUnderFlags));
    const u32 old_type = k.r32(work + car::kPlace);
    const u32 type = k.template call<kRetriedGround>(q, polygon, second, flags);
    if (k.r32(flags) != kNothingUnder) {
        car::move32(k, b, q, 3);
        k.w32(work + kUnder, k.r32(polygon));
        k.w32(work + kReference, k.r32(second));
        k.w32(work + kUnderFlags, k.r32(flags));
        k.w32(work + car::kPlace, type);
    }

    const u32 course = k.r32(work + car::kPlace);
    const i32 under = static_cast<i32>(k.r32(work + kUnder));
    k.w16(work + kCoursePosition,
          under == -1 ? 0u : k.r16(k.r32(kCoursePositions + 4 * course) + 2 * static_cast<u32>(under)));

    if (k.r32(work + kUnder) == k.r32(work + kReference)) {
        k.w16(work + kReferenceWord, k.external(kAttributes, course, k.r32(work + kUnder)));
    } else {
        if (course != old_type) k.w32(work + kReference, 0);
        const u32 reference = k.r32(work + kReference);
        const i32 count = static_cast<i32>(k.external(kCourseRun, out1, out2, work + car::kPlace, reference));
        const u32 middle =
            count >= 1 ? static_cast<u32>((static_cast<i32>(k.r32(out1)) + static_cast<i32>(k.r32(out2))) / 2) : reference;
        const u32 a1 = k.external(kAttributes, course, k.r32(work + kUnder));
        const u32 a2 = k.external(kAttributes, course, middle);
        k.w16(work + kReferenceWord, (a2 & ~kSideBits) | (a1 & kSideBits));
        if ((a1 & kSideBits) == (a2 & kSideBits)) k.w32(work + kReference, middle);
    }

    car::move32(k, physical + kGroundPoint, b, 3);
    const u32 view = k.r32(work + car::kParameters);
    for (u32 i = 0; i < 4; ++i) {
        const u32 w = k.r32(physical + car::kWheelAddresses + 4 * i), g = wheels + 12 * i;
        const float r = k.rf(view + kFrontRadius + kAxleStride * (i / 2));
        car::put3(k, g, k.rf(w + 4), single(X87(k.rf(w + kWheelCentre)) - X87(r)), k.rf(w + 12));
        k.external(kPoint, g, g);
        (void)k.template call<kRetriedGround>(g, w + kWheelPolygon, 0u, w + kWheelFlags);
        k.w32(w + kWheelGround, k.r32(g + 4));
    }
    k.external(kSubtract, d1, wheels, wheels + 36);
    k.external(kSubtract, d2, wheels + 12, wheels + 24);
    k.external(kCross, n, d2, d1);
    k.external(kNormalise, n);
    car::move32(k, physical + car::kGroundNormal, n, 3);
    const float lift = k.rf(kLift);
    for (u32 j = 0; j < 3; ++j)
        k.wf(physical + kAboveFace + 4 * j, single(X87(k.rf(b + 4 * j)) + X87(k.rf(n + 4 * j)) * X87(lift)));
    k.w16(work + kRoadDirection,
          k.template call<kRoadDirectionAt>(k.r32(work + kReference), k.r32(work + car::kPlace)));
}

}  // namespace vlrx86::body

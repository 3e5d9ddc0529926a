// Kind 16, lane choice, on the road: the number sign, the sign display and
// its three set routines, the road surface point every placed race object
// stands on, and the lane posts.
#pragma once

#include <cstdint>

#include "translated/routines/events/lane_choice_puzzles.h"

namespace vlrx86::body {

namespace lchoice {
// The number sign's image words.
inline constexpr u32 kDigitStep = 0x5B43EC, kFarFrom = 0x5E5D94, kFarGrowth = 0x6281C0, kShiftWide = 0x5B005C,
                     kShiftNarrow = 0x5B4444, kFarLift = 0x6280B0, kSmallSize = 0x5E5D90, kCentreA = 0x628064,
                     kCentreB = 0x628088, kOverrideRaise = 0x5C4020, kDigits = 0x5E5D20,
                     kNegativeDigits = 0x5E5CF8;
inline constexpr u32 kPlateScene = 0x460019, kNegativePlateScene = 0x46000E;
// The sign display's image words.
inline constexpr u32 kViewWork = 0x79F574, kViewRight = 0x140, kSpread = 0x62813C, kSignHeight = 0x6281EC,
                     kNumberSize = 0x6282A4, kBobRateA = 0x5A91BC, kBobRateB = 0x6280C8, kAcross = 0x5E5CA8,
                     kRise = 0x5E5CCC, kPictures0 = 0x5E5C08, kPictures1 = 0x5E5C38, kPictures2 = 0x5E5C8C;
// Vector and drawing callees.
inline constexpr u32 kDistance = 0x40F140, kScaleVec = 0x40F050, kAddTo = 0x40EF10, kAddVec = 0x40EF40,
                     kNormalise = 0x40EF00, kSprite3d = 0x4295D0;
// The surface point's callees and image words.
inline constexpr u32 kMatrixZero = 0x44BEA0, kMatrixOther = 0x44BEC0, kToCourse = 0x40A7D0, kGroundHeight = 0x43ED20,
                     kDirectionIntoFrame = 0x40A8A0, kSampleStep = 0x628064, kNormalY = 0x628088,
                     kSurfaceLift = 0x6281C0;
// The lane posts' callees and image words.
inline constexpr u32 kRunGeometry = 0x43E570, kHalfSum = 0x40F180, kUnitVector = 0x40EEB0, kCross = 0x40EFF0,
                     kMatrixAngles = 0x449640, kSlotStates = 0x79FB68, kPostScale = 0x628064,
                     kSecondRunOffset = 0x628204;
inline constexpr u32 kPostSlots = 250, kPostRecordBytes = 40;
inline constexpr float kPostLift = 0.6f;  // 0x3F19999A
}  // namespace lchoice

// The 3D sprite of a sign's symbol.
template <class S>
void lc_sprite(Ctx<S>& k, u32 scene, u32 point, float size, float t, float last) {
    k.external(lchoice::kSprite3d, scene, point, 0xFFFFFFFFu, 0u, size, 0.0f, t, 1u, last);
}

// 0x50C1A0: a signed number of up to three digits as a row of 3D sprites
// along `direction`, centred on the sign's point, after a plate slot when
// asked; a far sign's digits grow and rise (and may shift sideways), and the
// moved point is written back. Returns the digit count.
template <class S>
u32 F_50c1a0(Ctx<S>& k, u32 self, u32 point, u32 direction, i32 shift, i32 number, float raise, float size,
             u32 plate, u32 plate_override) {
    using namespace lchoice;
    float s = size * k.rf(kDigitStep);
    const i32 m = number < 0 ? static_cast<i32>(0u - static_cast<u32>(number)) : number;
    i32 digits[3];
    u32 g;
    if (m < 10) {
        digits[0] = m, g = 1;
    } else if (m < 100) {
        digits[0] = m / 10, digits[1] = m % 10, g = 2;
    } else {
        digits[0] = m / 100, digits[1] = m % 100 / 10, digits[2] = m % 100 % 10, g = 3;
    }
    Locals l(k.c, 24);
    const u32 offset = l.at(0), q = l.at(12);
    const u32 car = k.r32(k.r32(self + revt::kOwner) + kCar);
    if (car != 0) {
        const float d = static_cast<float>(k.external_st0(kDistance, point, car + kCarPoint));
        if (d > k.rf(kFarFrom)) {
            float f = (d - k.rf(kFarFrom)) * k.rf(kFarGrowth);
            if (f > k.rf(kLaneSpan)) f = k.rf(kLaneSpan);
            float h = 0.0f;
            const float slots = static_cast<float>(static_cast<i32>(g) + (plate != 0 ? 1 : 0));
            if (shift == 2) h = slots * f * k.rf(kShiftWide);
            if (shift == 1) h = slots * f * k.rf(kShiftNarrow);
            k.external(kScaleVec, offset, direction, h);
            k.external(kAddTo, point, offset);
            const float r = f * k.rf(kFarLift);
            k.wf(point + 4, k.rf(point + 4) + r);
            if (k.rf(kSmallSize) > size) f = r;
            s = s * (f + k.rf(kLaneSpan));
        } else {
            s = s * k.rf(kLaneSpan);
        }
    }
    float width = static_cast<float>(g) * s;
    if (plate != 0) width = width + s;
    const float o = width * k.rf(kCentreA) - width * k.rf(kCentreB);
    u32 start = 0;
    if (plate_override != 0 || plate != 0) {
        k.external(kScaleVec, offset, direction, o);
        k.external(kVecDifference, q, point, offset);
        k.wf(q + 4, k.rf(q + 4) + k.rf(kCentreA));
        if (plate_override != 0)
            lc_sprite(k, kPlateScene, q, size, raise + k.rf(kOverrideRaise), 0.5f);
        else
            lc_sprite(k, number < 0 ? kNegativePlateScene : kPlateScene, q, size, raise, 0.5f);
        start = 1;
    }
    const u32 table = number < 0 ? kNegativeDigits : kDigits;
    for (u32 i = 0; i < g; ++i) {
        const float along = static_cast<float>(static_cast<i32>(i + start)) * s - o;
        k.external(kScaleVec, offset, direction, along);
        k.external(kAddVec, q, point, offset);
        k.wf(q + 4, k.rf(q + 4) + k.rf(kCentreA));
        lc_sprite(k, k.r32(table + 4 * static_cast<u32>(digits[i])), q, size, raise, 0.5f);
    }
    return g;
}

// Whether a symbol value lies within lo..hi.
inline bool lc_within(u32 v, i32 lo, i32 hi) {
    return static_cast<i32>(v) >= lo && static_cast<i32>(v) <= hi;
}

// 0x50DBE0: one sign near the player's car: its lanes side by side across the
// road (in each half inside a forked road window), each lane's `per_lane`
// symbols across the view, bobbing, drawn as pictures or number signs by the
// request's variant and the sign's set. A `per_lane` of 0 gives no lanes and
// draws nothing.
template <class S>
void F_50dbe0(Ctx<S>& k, u32 self, u32 entry, u32 sign, u32 per_lane) {
    using namespace lchoice;
    using X87 = velora::driving::X87;
    const u32 car = k.r32(k.r32(self + revt::kOwner) + kCar);
    const i32 c = lc_count16(k, car + kCarSample), at = lc_count16(k, sign + kSignSample);
    if (!(c - 2 <= at && at < c + 50)) return;
    const u32 stage = k.r32(k.r32(k.r32(kRaceArea) + kAreaStage));
    const u32 gate = k.external(kStageGate, stage, static_cast<u32>(at));
    const u32 passes = gate != 0 ? 2 : 1;
    Locals l(k.c, 56);
    const u32 axis = l.at(0), place = l.at(12), point = l.at(28), offset = l.at(40);
    const u32 view = k.r32(kViewWork) + kViewRight;
    k.wf(axis, k.rf(view));
    k.wf(axis + 4, k.rf(view + 0x10));
    k.wf(axis + 8, k.rf(view + 0x20));
    k.external(kNormalise, axis);
    if (per_lane == 0) return;
    const u32 variant = k.r32(k.r32(entry + kEntryData) + kVariant);
    const u32 set = k.r32(sign + kSetIndex);
    const float half = k.rf(kCentreA), road = k.rf(kLaneSpan), spread = k.rf(kSpread), height = k.rf(kSignHeight),
                number_size = k.rf(kNumberSize);
    auto lanes_now = [&] { return k.r8(sign + kSymbolCount) / per_lane; };
    const float d = road / static_cast<float>(lanes_now());
    for (u32 pass = 0; pass < passes; ++pass) {
        for (u32 lane = 0; lane < lanes_now(); ++lane) {
            for (u32 j = 0; j < per_lane; ++j) {
                const u32 v = k.r32(sign + 4 * (lane * per_lane + j));
                float p = d * static_cast<float>(static_cast<i32>(lane)) + d * half;
                if (p < half)
                    p = p - d * spread;
                else if (p > half)
                    p = p + d * spread;
                if (p < 0.0f) p = 0.0f;
                if (p > road) p = road;
                if (gate != 0) {
                    if (pass != 0) p = p + road;
                    p = p * half;
                }
                k.wf(place, p);
                k.w32(place + 4, static_cast<u32>(at));
                k.wf(place + 8, 0.0f);
                k.wf(place + 12, 0.0f);
                k.template method<0x520BD0>(place, point, 0u);
                const u32 cell = 4 * (3 * (per_lane - 1) + j);
                k.external(kScaleVec, offset, axis, k.rf(kAcross + cell));
                k.external(kAddTo, point, offset);
                k.wf(point + 4, k.rf(point + 4) + height);
                if (set == 1 || variant == 0 || variant == 1 || variant == 3 || variant == 4) {
                    const X87 angle = X87(static_cast<i32>(k.r32(self + kCycle))) * X87(k.rf(kBobRateA)) *
                                      X87(k.rf(kBobRateB));
                    k.wf(point + 4, (X87(k.rf(point + 4)) + X87(velora::driving::x87_sin(angle))).stored());
                }
                k.wf(point + 4, k.rf(point + 4) + k.rf(kRise + cell));
                const u32 tag = set == 0 ? 0 : lane + 1;
                const u32 first = k.r32(sign + 4 * j), second = k.r32(sign + 4 * (per_lane + j));
                auto picture = [&](u32 table, float size) { lc_sprite(k, k.r32(table + 4 * v), point, size, 0.0f, 0.2f); };
                auto number = [&](u32 shift, float size, u32 plate) {
                    k.template method<0x50C1A0>(self, point, axis, shift, v, 0.0f, size, plate, 0u);
                };
                if (set == 0) {
                    switch (variant) {
                    case 0: picture(kPictures0, 1.5f); break;
                    case 1: picture(kPictures1, 1.5f); break;
                    case 3:
                        k.wf(point + 4, k.rf(point + 4) + number_size);
                        number(0, number_size, 1);
                        break;
                    case 4:
                        if (static_cast<i32>(v) <= 4) picture(kPictures4, 1.3f);
                        break;
                    default: break;
                    }
                } else if (set == 1) {
                    switch (variant) {
                    case 0: picture(kPictures0, 1.5f); break;
                    case 1: picture(kPictures1, 1.5f); break;
                    case 2: picture(kPictures2, 1.5f); break;
                    case 3:
                        number(tag, lc_within(first, -9, 99) && lc_within(second, -9, 99) ? number_size : height,
                               static_cast<i32>(v) < 0 ? 1 : 0);
                        break;
                    case 4: number(tag, 3.5f, 0); break;
                    case 5:
                        number(tag,
                               static_cast<i32>(first) <= 99 && static_cast<i32>(second) <= 99 ? number_size : height,
                               0);
                        break;
                    case 6: number(tag, 3.0f, 0); break;
                    default: break;
                    }
                }
            }
        }
    }
}

// 0x50E460: the clue signs each as one lane of all its symbols, then the lane
// signs with as many symbols per lane as the clue sign of the same index.
template <class S>
void F_50e460(Ctx<S>& k, u32 self, u32 entry) {
    using namespace lchoice;
    const u32 data = k.r32(entry + kEntryData);
    for (i32 i = 0; i < lc_count16(k, data + kClueCount); ++i) {
        const u32 clue = lc_clue(self, static_cast<u32>(i));
        k.template method<0x50DBE0>(self, entry, clue, k.r8(clue + kSymbolCount));
    }
    for (i32 i = 0; i < lc_count16(k, data + kLaneCount); ++i)
        k.template method<0x50DBE0>(self, entry, lc_lane(self, static_cast<u32>(i)),
                                    k.r8(lc_clue(self, static_cast<u32>(i)) + kSymbolCount));
}

// 0x50E4E0: both sets, one symbol per lane.
template <class S>
void F_50e4e0(Ctx<S>& k, u32 self, u32 entry) {
    using namespace lchoice;
    const u32 data = k.r32(entry + kEntryData);
    for (i32 i = 0; i < lc_count16(k, data + kClueCount); ++i)
        k.template method<0x50DBE0>(self, entry, lc_clue(self, static_cast<u32>(i)), 1u);
    for (i32 i = 0; i < lc_count16(k, data + kLaneCount); ++i)
        k.template method<0x50DBE0>(self, entry, lc_lane(self, static_cast<u32>(i)), 1u);
}

// 0x50E9A0: the lane signs, one symbol per lane.
template <class S>
void F_50e9a0(Ctx<S>& k, u32 self, u32 entry) {
    using namespace lchoice;
    const u32 data = k.r32(entry + kEntryData);
    for (i32 i = 0; i < lc_count16(k, data + kLaneCount); ++i)
        k.template method<0x50DBE0>(self, entry, lc_lane(self, static_cast<u32>(i)), 1u);
}

// The course display matrix of a road selector.
template <class S>
u32 lc_display_matrix(Ctx<S>& k, u32 selector) {
    return selector != 0 ? k.external(lchoice::kMatrixOther) : k.external(lchoice::kMatrixZero);
}

// 0x520C30: the point where an object placed at a road position stands: the
// road point taken into course space, the ground sampled there and at two
// neighbours, the point lifted along the surface normal and returned (with
// the normal when asked) in the frame of the course display matrix.
template <class S>
void F_520c30(Ctx<S>& k, u32 self, u32 out_pos, u32 out_normal) {
    using namespace lchoice;
    Locals l(k.c, 36);
    const u32 p = l.at(0), q = l.at(12), n = l.at(24);
    k.template method<0x5209A0>(self, p, 0u);
    const u32 selector = k.r32(self + 0x0C);
    k.external(kPushMatrix, lc_display_matrix(k, selector));
    k.external(kToCourse, p, p);
    k.external(kPopMatrix);
    const float step = k.rf(kSampleStep), ny = k.rf(kNormalY), lift = k.rf(kSurfaceLift);
    const float px = k.rf(p), py = k.rf(p + 4), pz = k.rf(p + 8);
    auto height = [&](float x, float z) {
        k.wf(q, x);
        k.wf(q + 4, py);
        k.wf(q + 8, z);
        k.external(kGroundHeight, selector, 1024u, q, 0u, 0u, 0u);
        return k.rf(q + 4);
    };
    const float h0 = height(px, pz);
    k.wf(out_pos, k.rf(q));
    k.wf(out_pos + 4, h0);
    k.wf(out_pos + 8, k.rf(q + 8));
    const float s0 = h0 * step;
    const float s1 = height(px + step, pz) * step;
    const float h2 = height(px, pz + step);
    k.wf(n, s0 - s1);
    k.wf(n + 4, ny);
    k.wf(n + 8, s0 - h2 * step);
    k.external(kNormalise, n);
    k.external(kPushMatrix, lc_display_matrix(k, selector));
    for (u32 i = 0; i < 12; i += 4) k.wf(out_pos + i, k.rf(out_pos + i) + k.rf(n + i) * lift);
    k.external(kIntoFrame, out_pos, out_pos);
    if (out_normal != 0) k.external(kDirectionIntoFrame, out_normal, n);
    k.external(kPopMatrix);
}

// 0x50D600: posts at the bounds between a sign's lanes, road edges included,
// on `rows` road samples centred on the sign's, each opened as a course event
// in the first free event slot of 32 to 281 (two runs inside a forked road
// window). A sign without lanes gets no posts.
template <class S>
void F_50d600(Ctx<S>& k, u32 sign, i32 rows) {
    using namespace lchoice;
    const u32 stage = k.r32(k.r32(k.r32(kRaceArea) + kAreaStage));
    const i32 at = lc_count16(k, sign + kSignSample);
    const u32 gate = k.external(kStageGate, stage, static_cast<u32>(at));
    const u32 runs = gate != 0 ? 2 : 1;
    Locals l(k.c, 312);
    const u32 place = l.at(0), pos = l.at(16), up = l.at(28), lift = l.at(40), query = l.at(52), geometry = l.at(64),
              a = l.at(152), b = l.at(164), c = l.at(176), d = l.at(188), fwd = l.at(200), lat = l.at(212),
              up2 = l.at(224), matrix = l.at(236), angles = l.at(300);
    const float road = k.rf(kLaneSpan), scale = k.rf(kPostScale), offset = k.rf(kSecondRunOffset);
    for (u32 run = 0; run < runs; ++run) {
        for (i32 j = 0; j < rows; ++j) {
            const i32 sample = rows <= 1 ? at : at + j - rows / 2;
            const u32 n = k.r8(sign + kSymbolCount);
            if (n == 0) continue;
            const float step = road / static_cast<float>(n);
            for (u32 f = 0; f <= n; ++f) {
                float t = static_cast<float>(static_cast<i32>(f)) * step;
                if (gate != 0) {
                    if (run == 0) {
                        t = t * scale;
                    } else {
                        t = (t + road) * scale;
                        if (f == 0) t = t + offset;
                    }
                }
                k.wf(place, t);
                k.w32(place + 4, static_cast<u32>(sample));
                k.w32(place + 8, 0);
                k.w32(place + 12, 0);
                k.template method<0x520C30>(place, pos, up);
                k.external(kScaleVec, lift, up, kPostLift);
                k.external(kAddTo, pos, lift);
                k.w32(query, 0);
                k.w32(query + 4, 0);
                k.w32(query + 8, static_cast<u32>(sample) & 0xFFFF);
                k.external(kRunGeometry, geometry, query, 0xFFFFFFFFu);
                const u32 p1 = geometry + 0x24, p2 = geometry + 0x30, p3 = geometry + 0x3C, p4 = geometry + 0x48;
                k.external(kHalfSum, a, p1, 0.5f, p3, 0.5f);
                k.external(kHalfSum, b, p2, 0.5f, p4, 0.5f);
                k.external(kHalfSum, c, p1, 0.5f, p2, 0.5f);
                k.external(kHalfSum, d, p3, 0.5f, p4, 0.5f);
                k.external(kVecDifference, fwd, b, a);
                k.external(kVecDifference, lat, d, c);
                k.external_st0(kUnitVector, fwd);
                k.external_st0(kUnitVector, lat);
                k.external(kCross, up2, lat, fwd);
                for (u32 w = 0; w < 64; w += 4) k.w32(matrix + w, 0);
                for (u32 w = 0; w < 12; w += 4) {
                    k.w32(matrix + w, k.r32(fwd + w));
                    k.w32(matrix + 16 + w, k.r32(up2 + w));
                    k.w32(matrix + 32 + w, k.r32(lat + w));
                }
                k.external(kMatrixAngles, angles, matrix);
                for (u32 s = 0; s < kPostSlots; ++s) {
                    if ((k.r8(kSlotStates + s) & 3) != 0) continue;
                    const u32 records = k.template call<0x4F03E0>(0u);
                    if (records == 0) continue;
                    const u32 r = records + kPostRecordBytes * s;
                    k.w32(r + 0x24, 20);
                    k.w32(r + 0x1C, 2);
                    k.w32(r + 0x18, 6);
                    k.w32(r + 0x20, 1);
                    for (u32 w = 0; w < 12; w += 4) {
                        k.w32(r + w, k.r32(pos + w));
                        k.w32(r + 0x0C + w, k.r32(angles + w));
                    }
                    k.template call<0x4F0D70>(s, 0u);
                    break;
                }
            }
        }
    }
}

}  // namespace vlrx86::body

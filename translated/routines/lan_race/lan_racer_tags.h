// The navigation HUD's markers over the other players' cars of a LAN race:
// every nearby car the race camera sees gets a marker sprite that fades
// with distance and, close up, the player's name in the player's colour.
// Every draw is a call that the running display records.
#pragma once

#include <cstdint>

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace lan_tags {
inline constexpr u32 kSlotWorks = 0x799D18, kSlotSize = 60, kKinds = 0x79FB50, kCamera = 0x79F574, kLastSlot = 23;
// Car work and camera record.
inline constexpr u32 kSkipped = 0x08, kMatrix = 0xB0, kRouteIndex = 0x260, kKind = 0x324, kRecord = 0x1054,
                     kTagKind = 5, kReach = 50, kFactorX = 0xB0, kFactorY = 0xB4, kView = 0x140;
// Image constants.
inline constexpr u32 kNearest = 0x5B43F4, kLiftFactor = 0x5A4608, kLiftBase = 0x689208, kLiftLeast = 0x689204,
                     kCentreX = 0x6281C8, kCentreY = 0x6281CC, kFull = 0x62821C, kFadeFrom = 0x6282BC,
                     kFadeRate = 0x6281C0, kOne = 0x62806C, kTagFrom = 0x62810C, kTagFull = 0x6282CC,
                     kTagRate = 0x6280EC, kAlphaScale = 0x5A91B8, kMarkers = 0x5C6FA0, kTagFormat = 0x626468;
// Callees outside the set.
inline constexpr u32 kPushLoad = 0x409F90, kTransform = 0x40A7D0, kLoad = 0x40A170, kProject = 0x449940,
                     kPop = 0x40A010, kVisible = 0x4BABF0, kSprite = 0x429580, kFont = 0x42CA60, kScale = 0x42CC60,
                     kColour = 0x42CCA0, kPosition = 0x42CC00, kTextFlags = 0x42C360, kTextMode = 0x42CCB0,
                     kPrint = 0x42CDD0;
// Indexed by race record. The top byte of each entry stays clear because the text alpha is ORed
// into it.
inline constexpr u32 kNameColours[6] = {0xFF0000, 0xEFCC00, 0x191919, 0xFFFFFF, 0x3BC729, 0x29A0C7};

// Passes v on the x87 stack, where the called routine takes its operand, and reads the result back
// as signed.
template <class S>
i32 truncate(Ctx<S>& k, float v) {
    k.fld(v);
    return static_cast<i32>(k.template call_fpu<0x582194>());
}
}  // namespace lan_tags

// 0x4BB300: the markers and name tags over the LAN racers' cars.
template <class S>
u32 F_4bb300(Ctx<S>& k) {
    using namespace lan_tags;
    const u32 player = k.r32(kSlotWorks);
    const u32 camera = k.r32(kCamera);
    // The first car to pass all the tests sets the depth that later cars are ordered against.
    bool first = true;
    float first_depth = 0.0f;
    // The callees take the vector by address, so it needs 12 bytes of the program's own memory
    // rather than a C++ array.
    kit::Locals l(k.c, 12);
    const u32 p = l.at(0);
    u32 eax = 0;
    // Slot 0 is the player's own car, read above, so the walk starts at 1.
    for (u32 d = 1; d <= kLastSlot; ++d) {
        const u32 c = k.r32(kSlotWorks + kSlotSize * d);
        if ((k.r8(kKinds + d) & 3) != 2 || k.r32(c + kKind) != kTagKind || (k.r8(c + kSkipped) & 1) != 0) continue;
        // Both indices are widened before subtracting, so a car behind gives a negative
        // difference. Nothing wraps at the route's end: indices 3 and 1000 count as 997 apart.
        const i32 apart = static_cast<i32>(k.r16(player + kRouteIndex)) - static_cast<i32>(k.r16(c + kRouteIndex));
        if (apart < -static_cast<i32>(kReach) || apart > static_cast<i32>(kReach)) continue;
        // The car's origin, zero in its own space, goes through the car matrix, then the camera's
        // view and the projection, each step overwriting p. The pop comes before any further skip,
        // so the matrix push is always matched.
        for (u32 o = 0; o < 12; o += 4) k.wf(p + o, 0.0f);
        k.external(kPushLoad, c + kMatrix);
        k.external(kTransform, p, p);
        k.external(kLoad, camera + kView);
        (void)k.external_st0(kProject, k.rf(camera + kFactorX), k.rf(camera + kFactorY), p, p);
        k.external(kPop);
        const float z = k.rf(p + 8);
        if (z < k.rf(kNearest)) continue;
        if (k.external(kVisible, kit::Eax{camera}, kit::Ecx{c}) == 0) continue;
        // The height is worked out in whole units, held at the least value or above, then
        // subtracted from y.
        i32 h = static_cast<i32>(k.r32(kLiftBase)) - truncate(k, z * k.rf(kLiftFactor));
        if (h < static_cast<i32>(k.r32(kLiftLeast))) h = static_cast<i32>(k.r32(kLiftLeast));
        const float x = k.rf(p) + k.rf(kCentreX);
        const float y = k.rf(kCentreY) - k.rf(p + 4) - static_cast<float>(h);
        u32 order = 1;
        if (first) {
            first = false;
            first_depth = z;
        } else {
            // Depth is compared with the first car only: after a first z of -10, cars at -5 and -7
            // both get 2, while -20 or another -10 gets 0.
            order = z > first_depth ? 2 : 0;
        }
        const float o = -z;
        const float one = k.rf(kOne), full = k.rf(kFull);
        float a = full;
        // Far enough out this falls to zero or below, and the a > 0 test then drops the sprite.
        if (o > k.rf(kFadeFrom)) a = (one - (o - k.rf(kFadeFrom)) * k.rf(kFadeRate)) * full;
        float t = 0.0f;
        bool marker = true;
        if (o < k.rf(kTagFrom)) {
            if (o < k.rf(kTagFull)) {
                t = one;
                marker = false;
            } else {
                t = one - (o - k.rf(kTagFull)) * k.rf(kTagRate);
                // Replaces the distance fade, so marker and name cross over: with one at 1.0, a t
                // of 0.25 leaves the marker at three quarters of full.
                a = (one - t) * full;
            }
        }
        const u32 r = k.r32(c + kRecord);
        if (marker && a > 0.0f) eax = k.external(kSprite, k.r32(kMarkers + 4 * r), x, y, order, 0.0f, a);
        if (!(t > 0.0f)) continue;
        k.external(kFont, 9);
        k.external(kScale, 1.0f, 1.0f);
        const u32 alpha = static_cast<u32>(truncate(k, t * k.rf(kAlphaScale)));
        // The name colours hold the six race records alone.
        if (r >= 6) k.fail("LAN racer tag: race record index outside the six name colours");
        // The shift binds before the OR: alpha 128 with 0xFF0000 gives 0x80FF0000.
        k.external(kColour, kNameColours[r] | alpha << 24);
        k.external(kPosition, static_cast<u32>(truncate(k, x)), static_cast<u32>(truncate(k, y)));
        k.external(kTextFlags, 4);
        k.external(kTextMode, 0);
        k.external(kTextMode, order);
        const u32 name = k.template call<0x457A20>(r);
        eax = k.external(kPrint, kTagFormat, name);
    }
    // The result of the last sprite or print call, or 0 when nothing was drawn.
    return eax;
}

}  // namespace vlrx86::body

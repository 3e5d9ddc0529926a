// A car on screen from its model's part records: single objects under the
// car's fade words (a faded car draws with pass flag 1, or through the
// material override with its fade value), blinking lamps, part lists, the
// whole car at levels of detail 0 to 4 with its second body, and its shadow
// objects.
#pragma once

#include <bit>
#include <cstdint>

#include "translated/routines/car/car_records.h"

namespace vlrx86::body {

namespace draws {
inline constexpr u32 kDraw = 0x405360, kOverride = 0x4056D0, kPush = 0x409EF0, kPop = 0x40A010;
inline constexpr u32 kTranslate = 0x40A2D0, kMultiply = 0x40A220, kEnterMatrix = 0x409FD0, kLift = 0x40A290;
inline constexpr u32 kModelRecord = 0x4866C0;
inline constexpr u32 kPlainDraw = 0x4AD410, kColouredDraw = 0x4AD470, kBodyLamps = 0x4AD6C0, kSecondLamps = 0x4AD9D0;
inline constexpr u32 kBodyList = 0x4AD720, kSecondList = 0x4ADA30, kGivenParts = 0x4ADF00;
inline constexpr u32 kBodyExtra = 0x4AD4D0, kBodyAfterLamps = 0x4AD7E0, kBodyLast = 0x4AD880;
inline constexpr u32 kOverlayAfter = 0x4AD530, kSecondLast = 0x4AD8F0;

inline constexpr u32 kFadeMode = 0x842038, kFadeValue = 0x84203C, kFadeOn = 0x842040;
inline constexpr u32 kColourSets = 0x683980;
inline constexpr u32 kNone = 0xFFFFFFFFu;
inline constexpr float kLiftY = 0.1f;

// Car work.
inline constexpr u32 kState = 4, kStateParts = 0x300, kPartState = 56, kBodyMatrix = 240, kSecondMatrix = 3216;
inline constexpr u32 kOverlayGate = 712, kOverlayFade = 732;
inline constexpr u32 kBlink = 2896, kFade = 2920, kLampFlags = 3164, kFirstLamp = 0x200, kSecondLamp = 0x400;
inline constexpr u32 kBlinkPeriod = 30, kDarkUpTo = 15;

// Part records.
inline constexpr u32 kBodyObject = 0, kOverlay = 4, kBodyLampA = 24, kBodyLampB = 28, kBodyShadow = 152,
                     kBodyListAt = 156;
inline constexpr u32 kSecondOverlay = 16, kStatePartHeld = 20, kStatePartOn = 24, kSecondLampA = 28,
                     kSecondLampB = 32, kSecondShadow = 100, kSecondListAt = 104;
inline constexpr u32 kEntrySize = 16;

// One object under the fade words, read afresh: mode, then fade-on, then the value.
template <class S>
void object(Ctx<S>& k, u32 id, u32 colour_set, u32 colour) {
    if (k.r32(kFadeMode) == 0) {
        k.external(kDraw, id, 0u, 0u, colour_set, colour, 0u);
    } else if (k.r32(kFadeOn) == 0) {
        k.external(kDraw, id, 1u, 0u, colour_set, colour, 0u);
    } else {
        k.external(kOverride, id, k.r32(kFadeValue), colour_set, colour);
    }
}

// The colour set of the car's model and its colour number, sign-extended.
template <class S>
u32 colour_set(Ctx<S>& k, u32 work) {
    return k.r32(kColourSets + 4 * static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(k.r8(work + car::kModel)))));
}
template <class S>
u32 colour_of(Ctx<S>& k, u32 work) {
    return static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(k.r8(work + car::kColour))));
}

// The two lamps of a part record, blinking: both must be present, a flag
// must ask for one, and the counter modulo 30 must be past 15.
template <class S>
kit::Tail lamps(Ctx<S>& k, u32 record, u32 work, u32 first_at, u32 second_at) {
    const u32 first = k.r32(record + first_at), second = k.r32(record + second_at);
    if (first == kNone || second == kNone) return k.done(k.c.eax);
    if ((k.r32(work + kLampFlags) & (kFirstLamp | kSecondLamp)) == 0) return k.done(k.c.eax);
    if (k.r16(work + kBlink) % kBlinkPeriod <= kDarkUpTo) return k.done(k.c.eax);
    k.external(kPush);
    if (k.r32(work + kLampFlags) & kFirstLamp) (void)k.template call<kPlainDraw>(kit::Eax{first});
    if (k.r32(work + kLampFlags) & kSecondLamp) (void)k.template call<kPlainDraw>(kit::Eax{second});
    return k.template jump<kPop>();
}

// A part list: each entry's object at its offset, under its own level; the
// list address is read again for every entry. Coloured for the body's.
template <class S>
void part_list(Ctx<S>& k, u32 record, u32 list_at, u32 work, bool coloured) {
    const u32 list = k.r32(record + list_at);
    if (list == 0 || k.r32(list) == kNone) return;
    for (u32 at = 0;; at += kEntrySize) {
        const u32 entry = k.r32(record + list_at) + at;
        k.external(kPush);
        k.external(kTranslate, entry + 4);
        if (coloured)
            object(k, k.r32(entry), colour_set(k, work), colour_of(k, work));
        else
            object(k, k.r32(entry), 0u, kNone);
        k.external(kPop);
        if (k.r32(k.r32(record + list_at) + at + kEntrySize) == kNone) break;
    }
}

// The body's overlay: faded by the car's own level past the gate, whatever
// the fade words say.
template <class S>
void overlay(Ctx<S>& k, u32 work, u32 id) {
    if (k.rf(car::kTiny) < k.rf(work + kOverlayGate)) {
        float level = k.rf(car::kUnit) - k.rf(work + kOverlayFade);
        if (k.rf(car::kInflateLimit) >= level) level = k.rf(car::kInflateLimit);
        k.external(kOverride, id, std::bit_cast<u32>(level), 0u, kNone);
    } else {
        k.external(kDraw, id, 0u, 0u, 0u, kNone, 0u);
    }
}

template <class S>
void lift(Ctx<S>& k) {
    k.external(kLift, 0.0f, kLiftY, 0.0f);
}

// The part records of a level: the body's and the second body's (0 for
// none), each through the model record asked again.
struct Parts {
    u32 body, second;
};
template <class S>
Parts parts_of(Ctx<S>& k, u32 work, u32 level) {
    const auto model = [&] {
        return k.external(kModelRecord, static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(k.r8(work + car::kModel)))));
    };
    const u32 body = k.r32(k.r32(k.r32(model()) + 4 * level));
    const u32 second = k.r32(k.r32(k.r32(model()) + 4 * level) + 4);
    return {body, second};
}

// The whole car from its part records. Levels 0 and 1 add the part lists
// and the two routines after the overlay and the second body; level 0 lifts
// both overlays by 0.1.
template <class S>
kit::Tail whole_car(Ctx<S>& k, u32 work, u32 body, u32 second, u32 level) {
    const bool full = level <= 1, lifted = level == 0;
    const u32 set = colour_set(k, work);
    const auto coloured = [&](u32 id) {
        (void)k.template call<kColouredDraw>(kit::Edx{id}, kit::Ecx{set},
                                             kit::Eax{(k.c.eax & 0xFFFFFF00u) | k.r8(work + car::kColour)});
    };
    k.external(kEnterMatrix, work + kBodyMatrix);
    coloured(k.r32(body + kBodyObject));
    k.external(kBodyExtra, kit::Esi{work}, kit::Edi{body});
    (void)k.template call<kBodyLamps>(kit::Esi{body}, kit::Edi{work});
    if (full) (void)k.template call<kBodyList>(kit::Edi{body}, kit::Ebx{work});
    k.external(kBodyAfterLamps, kit::Esi{work}, body);
    k.external(kBodyLast, body);
    k.external(kPop);
    const u32 top = k.r32(body + kOverlay);
    if (top != kNone) {
        if (lifted) k.external(kPush), lift(k);
        overlay(k, work, top);
        if (lifted) k.external(kPop);
    }
    if (full) k.external(kOverlayAfter, kit::Eax{work}, kit::Esi{body});
    if (second == 0) return k.done(k.c.eax);

    k.external(kPush);
    k.external(kMultiply, work + kSecondMatrix);
    coloured(k.r32(second + kBodyObject));
    u32 part = kNone;
    if (static_cast<i32>(k.r32(work + kPartState)) > 0) part = k.r32(second + kStatePartOn);
    else if (k.r32(work + kState) & kStateParts) part = k.r32(second + kStatePartHeld);
    if (part != kNone) (void)k.template call<kPlainDraw>(kit::Eax{part});
    (void)k.template call<kSecondLamps>(kit::Esi{second}, kit::Edi{work});
    if (full) (void)k.template call<kSecondList>(kit::Edi{second});
    const u32 top2 = k.r32(second + kSecondOverlay);
    if (top2 != kNone) {
        if (lifted) k.external(kPush), lift(k);
        (void)k.template call<kPlainDraw>(kit::Eax{top2});
        if (lifted) k.external(kPop);
    }
    if (full) k.external(kSecondLast, kit::Eax{work}, kit::Esi{second});
    return k.template jump<kPop>();
}
}  // namespace draws

// 0x4AD1E0: the car's fade value in ST(0); EAX the argument.
template <class S>
float F_4ad1e0(Ctx<S>& k, u32 work) {
    k.c.eax = work;
    return k.rf(work + draws::kFade);
}

// 0x4AD410: one object, plain, under the fade words.
template <class S>
void F_4ad410(Ctx<S>& k, kit::Eax id) {
    draws::object(k, id, 0u, draws::kNone);
}

// 0x4AD470: one object in a colour (AL, sign-extended) of a colour set (ECX).
template <class S>
void F_4ad470(Ctx<S>& k, kit::Edx id, kit::Ecx set, kit::Eax colour) {
    draws::object(k, id, set, static_cast<u32>(static_cast<i32>(static_cast<std::int8_t>(static_cast<u32>(colour) & 0xFF))));
}

// 0x4AD6C0: the body's blinking lamps (record in ESI, car work in EDI).
template <class S>
kit::Tail F_4ad6c0(Ctx<S>& k, kit::Esi record, kit::Edi work) {
    return draws::lamps(k, record, work, draws::kBodyLampA, draws::kBodyLampB);
}

// 0x4AD9D0: the second body's blinking lamps.
template <class S>
kit::Tail F_4ad9d0(Ctx<S>& k, kit::Esi record, kit::Edi work) {
    return draws::lamps(k, record, work, draws::kSecondLampA, draws::kSecondLampB);
}

// 0x4AD720: the body's part list in the car's colours (record in EDI, car
// work in EBX).
template <class S>
void F_4ad720(Ctx<S>& k, kit::Edi record, kit::Ebx work) {
    draws::part_list(k, record, draws::kBodyListAt, work, true);
}

// 0x4ADA30: the second body's part list, plain.
template <class S>
void F_4ada30(Ctx<S>& k, kit::Edi record) {
    draws::part_list(k, record, draws::kSecondListAt, 0, false);
}

// 0x4ADBC0 and 0x4ADD80: the car at level of detail 0 and 1.
template <class S>
kit::Tail F_4adbc0(Ctx<S>& k, kit::Eax work) {
    const draws::Parts p = draws::parts_of(k, work, 0);
    return draws::whole_car(k, work, p.body, p.second, 0);
}
template <class S>
kit::Tail F_4add80(Ctx<S>& k, kit::Eax work) {
    const draws::Parts p = draws::parts_of(k, work, 1);
    return draws::whole_car(k, work, p.body, p.second, 1);
}

// 0x4ADF00: the car from given part records (levels 2 to 4): no part
// lists, no lifts, nothing after the overlay or the second body.
template <class S>
kit::Tail F_4adf00(Ctx<S>& k, kit::Ebx work, u32 body, u32 second) {
    return draws::whole_car(k, work, body, second, 2);
}

// 0x4AE030, 0x4AE070, 0x4AE0B0: the part records of levels 2, 3 and 4.
template <class S>
void F_4ae030(Ctx<S>& k, kit::Eax work) {
    const draws::Parts p = draws::parts_of(k, work, 2);
    (void)k.template call<draws::kGivenParts>(kit::Ebx{work}, p.body, p.second);
}
template <class S>
void F_4ae070(Ctx<S>& k, kit::Eax work) {
    const draws::Parts p = draws::parts_of(k, work, 3);
    (void)k.template call<draws::kGivenParts>(kit::Ebx{work}, p.body, p.second);
}
template <class S>
void F_4ae0b0(Ctx<S>& k, kit::Eax work) {
    const draws::Parts p = draws::parts_of(k, work, 4);
    (void)k.template call<draws::kGivenParts>(kit::Ebx{work}, p.body, p.second);
}

// 0x4AD380: the car's shadow objects, from level 0's part records whatever
// the car is drawn at; pass flag 1, the fade words unread.
template <class S>
kit::Tail F_4ad380(Ctx<S>& k, kit::Eax work) {
    using namespace draws;
    const Parts p = parts_of(k, work, 0);
    const u32 shadow = k.r32(p.body + kBodyShadow);
    if (shadow != kNone) k.external(kDraw, shadow, 1u, 0u, 0u, kNone, 0u);
    if (p.second == 0 || k.r32(p.second + kSecondShadow) == kNone) return k.done(k.c.eax);
    k.external(kPush);
    k.external(kMultiply, static_cast<u32>(work) + kSecondMatrix);
    k.external(kDraw, k.r32(p.second + kSecondShadow), 1u, 0u, 0u, kNone, 0u);
    return k.template jump<kPop>();
}

}  // namespace vlrx86::body
